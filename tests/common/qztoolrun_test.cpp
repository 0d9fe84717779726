#include "common/qztoolrun.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qznlslang.h"

#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

// Collects the lines the runner passes on; OnLine lets a test react while the tool runs.
class LineCollector : public TqzToolOutput
{
public:
    void AddLine(const QString& line) override
    {
        lines << line;
        if (OnLine)
            OnLine(line);
    }
    QStringList lines;
    std::function<void(const QString&)> OnLine;
};

// A stand-in for an Oracle tool: a shell script that records its arguments, its NLS_LANG
// and its standard input in the folder it lives in, then runs the test's own commands.
class ToolRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedNlsLang = qgetenv("NLS_LANG");
        hadNlsLang = qEnvironmentVariableIsSet("NLS_LANG");
        qunsetenv("NLS_LANG");
    }
    void TearDown() override
    {
        if (hadNlsLang)
            qputenv("NLS_LANG", savedNlsLang);
        else
            qunsetenv("NLS_LANG");
    }

    QString makeTool(const QByteArray& body)
    {
        const QString path = dir.filePath(QStringLiteral("faketool"));
        const QByteArray record = dir.path().toLocal8Bit();
        TestEnv::writeFile(path, "#!/bin/sh\n"
                                 "rec='" +
                                     record +
                                     "'\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/argv\"\n"
                                     "printf '%s' \"${NLS_LANG-<unset>}\" > \"$rec/nls_lang\"\n"
                                     "cat > \"$rec/stdin\"\n"
                                     "waitfor() { n=0; while [ ! -e \"$rec/$1\" ]; do\n"
                                     "  n=$((n+1)); [ $n -gt 3000 ] && exit 99; sleep 0.01; done; }\n" +
                                     body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QByteArray recorded(const char* name) const
    {
        return TestEnv::readFile(dir.filePath(QString::fromLatin1(name)));
    }

    void touch(const QString& name) { TestEnv::writeFile(dir.filePath(name), ""); }

    QTemporaryDir dir;
    QByteArray savedNlsLang;
    bool hadNlsLang = false;
};

TEST_F(ToolRunnerTest, OutputArrivesLineByLineInTheOrderWritten)
{
    // The tool writes its next line only after the runner has passed on the previous one,
    // so the order does not depend on timing.
    const QString tool = makeTool("echo 'out 1'\n"
                                  "waitfor seen1\n"
                                  "echo 'err 2' >&2\n"
                                  "waitfor seen2\n"
                                  "printf 'out 3\\r\\nno line break'\n"
                                  "exit 3\n");
    LineCollector output;
    output.OnLine = [&](const QString& line) {
        if (line == QLatin1String("out 1"))
            touch(QStringLiteral("seen1"));
        if (line == QLatin1String("err 2"))
            touch(QStringLiteral("seen2"));
    };
    const TqzToolRunResult result = RunCommandLineTool(tool, {}, output, {});

    EXPECT_EQ(output.lines, (QStringList{QStringLiteral("out 1"), QStringLiteral("err 2"),
                                         QStringLiteral("out 3"), QStringLiteral("no line break")}));
    EXPECT_TRUE(result.Started);
    EXPECT_FALSE(result.Crashed);
    EXPECT_EQ(result.ExitCode, 3);
    EXPECT_FALSE(result.Succeeded());
}

TEST_F(ToolRunnerTest, ExitCodeDecidesSuccess)
{
    const struct
    {
        QByteArray body;
        int exitCode;
        bool crashed;
        bool succeeded;
    } cases[] = {
        {"echo done\nexit 0\n", 0, false, true},
        {"echo 'EXP-00056: ORACLE error 1017 encountered'\nexit 1\n", 1, false, false},
        {"kill -9 $$\n", -1, true, false},
    };
    for (const auto& c : cases) {
        LineCollector output;
        const TqzToolRunResult result = RunCommandLineTool(makeTool(c.body), {}, output, {});
        EXPECT_TRUE(result.Started) << c.body.constData();
        EXPECT_EQ(result.ExitCode, c.exitCode) << c.body.constData();
        EXPECT_EQ(result.Crashed, c.crashed) << c.body.constData();
        EXPECT_EQ(result.Succeeded(), c.succeeded) << c.body.constData();
    }
}

TEST_F(ToolRunnerTest, AToolThatCannotStartIsReportedAsNotStarted)
{
    LineCollector output;
    const TqzToolRunResult result =
        RunCommandLineTool(dir.filePath(QStringLiteral("no-such-tool")), {}, output, {});
    EXPECT_FALSE(result.Started);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_TRUE(output.lines.isEmpty());
}

TEST_F(ToolRunnerTest, ArgumentsReachTheToolUnchangedWithoutAShell)
{
    const QString tool = makeTool("exit 0\n");
    const QStringList arguments = {QStringLiteral("PARFILE=/tmp/my folder/exp.par"),
                                   QStringLiteral("$(touch pwned)"), QStringLiteral("a;b|c"),
                                   QStringLiteral("\"quoted\" 'single'"), QStringLiteral("日本語")};
    LineCollector output;
    RunCommandLineTool(tool, arguments, output, {});
    EXPECT_EQ(QString::fromUtf8(recorded("argv")), arguments.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
}

TEST_F(ToolRunnerTest, TheLogonGoesToStandardInputNeverToTheArguments)
{
    const QString tool = makeTool("exit 0\n");
    const QString logon = GetConnectString(QStringLiteral("scott"), QStringLiteral("S3cret!x"),
                                           QStringLiteral("orcl"), QStringLiteral("SysDBA"));
    LineCollector output;
    const TqzToolRunResult result =
        RunCommandLineTool(tool, {QStringLiteral("PARFILE=exp.par")}, output, {}, logon + QLatin1Char('\n'));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(recorded("stdin"), QByteArray("scott/S3cret!x@orcl AS SysDBA\n"));
    EXPECT_FALSE(recorded("argv").contains("S3cret"));

    // Without input the tool reads an empty, closed standard input and does not hang.
    RunCommandLineTool(tool, {}, output, {});
    EXPECT_EQ(recorded("stdin"), QByteArray());
}

TEST_F(ToolRunnerTest, AToolThatIgnoresItsInputDoesNotHurtTheProgram)
{
    const QString tool = dir.filePath(QStringLiteral("deaf"));
    TestEnv::writeFile(tool, "#!/bin/sh\necho bye\nexit 0\n");
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LineCollector output;
    const TqzToolRunResult result =
        RunCommandLineTool(tool, {}, output, {}, QString(4 * 1024 * 1024, QLatin1Char('x')));
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(output.lines, QStringList{QStringLiteral("bye")});
}

TEST_F(ToolRunnerTest, NlsLangIsSetForTheToolOnly)
{
    const QString tool = makeTool("exit 0\n");
    const struct
    {
        const char* own; // the program's own NLS_LANG, nullptr for none
        QString given;   // the runner's argument
        QByteArray seen; // what the tool sees
    } cases[] = {
        {nullptr, QStringLiteral("AMERICAN_AMERICA.AL32UTF8"), "AMERICAN_AMERICA.AL32UTF8"},
        {"JAPANESE_JAPAN.AL32UTF8", QStringLiteral("AMERICAN_AMERICA.UTF8"), "AMERICAN_AMERICA.UTF8"},
        {"JAPANESE_JAPAN.AL32UTF8", QStringLiteral("   "), "JAPANESE_JAPAN.AL32UTF8"},
        // With none anywhere the tool still learns the character set it is spoken to in.
        {nullptr, QString(), "JAPANESE_JAPAN.AL32UTF8"},
        // Set unchanged, blanks included, when it is not blank.
        {nullptr, QStringLiteral(" AMERICAN_AMERICA.UTF8"), " AMERICAN_AMERICA.UTF8"},
    };
    for (const auto& c : cases) {
        if (c.own)
            qputenv("NLS_LANG", c.own);
        else
            qunsetenv("NLS_LANG");
        LineCollector output;
        RunCommandLineTool(tool, {}, output, c.given);
        EXPECT_EQ(recorded("nls_lang"), c.seen) << c.given.toStdString();
        EXPECT_EQ(qgetenv("NLS_LANG"), QByteArray(c.own)) << "the program's own value is kept";
    }
}

TEST_F(ToolRunnerTest, TextIsInTheCharacterSetOfTheToolsNlsLang)
{
    // 日本語 in Shift_JIS, and a line cut in the middle of a character by the tool's writes.
    const QString tool = makeTool("printf '\\223\\372\\226'\n"
                                  "sleep 0.2\n"
                                  "printf '\\173\\214\\352\\n'\n");
    LineCollector output;
    RunCommandLineTool(tool, {}, output, QStringLiteral("JAPANESE_JAPAN.JA16SJISTILDE"),
                       QStringLiteral("ユーザー/パス@db\n"));
    EXPECT_EQ(output.lines, QStringList{QStringLiteral("日本語")});
    EXPECT_EQ(recorded("stdin"), QByteArray("\x83\x86\x81\x5b\x83\x55\x81\x5b/\x83\x70\x83\x58@db\n"));

    LineCollector utf8;
    RunCommandLineTool(makeTool("printf '\\346\\227\\245\\346\\234\\254\\n'\n"), {}, utf8, {});
    EXPECT_EQ(utf8.lines, QStringList{QStringLiteral("日本")}) << "AL32UTF8 is the default";
}

TEST(ToolCharset, FollowsTheCharacterSetOfNlsLang)
{
    const struct
    {
        const char* nlsLang;
        QByteArray charset;
    } cases[] = {
        {"JAPANESE_JAPAN.AL32UTF8", "UTF-8"},     {"AMERICAN_AMERICA.UTF8", "UTF-8"},
        {"JAPANESE_JAPAN.JA16SJIS", "Shift_JIS"}, {"japanese_japan.ja16sjistilde", "Shift_JIS"},
        {"JAPANESE_JAPAN.JA16EUC", "EUC-JP"},     {"JAPANESE_JAPAN", "UTF-8"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ToolCharsetOfNlsLang(QString::fromLatin1(c.nlsLang)), c.charset) << c.nlsLang;
}

TEST(ConnectString, AddsTheModeUnlessNormal)
{
    const struct
    {
        const char* mode;
        const char* text;
    } cases[] = {
        {"Normal", "scott/tiger@orcl"},
        {"NORMAL", "scott/tiger@orcl"},
        {"SysDBA", "scott/tiger@orcl AS SysDBA"},
        {"SysOper", "scott/tiger@orcl AS SysOper"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetConnectString(QStringLiteral("scott"), QStringLiteral("tiger"), QStringLiteral("orcl"),
                                   QString::fromLatin1(c.mode)),
                  QString::fromLatin1(c.text));

        // The logon's own parameters give the same text.
        TqzConnection connection;
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("scott"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("tiger"));
        connection.setParam(QStringLiteral("Database"), QStringLiteral("orcl"));
        connection.setParam(QStringLiteral("AuthMode"), QString::fromLatin1(c.mode));
        EXPECT_EQ(GetConnectString(connection), QString::fromLatin1(c.text));
    }
}

} // namespace
