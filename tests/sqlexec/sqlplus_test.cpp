// The hand-over to SQL*Plus: the logon goes to a wrapper script readable by its owner only,
// never among the program's arguments. A stand-in SQL*Plus records what it was given.

#include "sqlwindowfixture.h"

#include "common/qzencoding.h"
#include "sqlexec/sqlplushandover.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <utility>

namespace {

// Checks how a logon and a script reach SQL*Plus, from the text built for it to a started process.
// The plain tests compare the CONNECT command, the wrapper's lines, the argument list and the
// program search with expected values. The fixture's test lets a recording shell script take the
// program's place, triggers the window's action and reads back the files that script leaves.
// NLS_LANG and the current wrapper belong to the whole process, so the fixture restores the one
// and removes the other.
TEST(SqlPlusLogon, ConnectCommands)
{
    // The fifth value picks the form of the logon: YES in upper or lower case gives a bare "/",
    // while No or an empty value gives user and password. A database containing <local>, even
    // inside a longer text as in x<local>y, leaves out the "@" part.
    const struct
    {
        TSqlPlusLogon logon;
        const char* command;
    } cases[] = {
        {{"SCOTT", "tiger", "ORCL", "Normal", "No"}, "CONNECT SCOTT/tiger@ORCL"},
        {{"SCOTT", "tiger", "<LOCAL>", "NORMAL", "No"}, "CONNECT SCOTT/tiger"},
        {{"SYS", "pw", "ORCL", "SysDBA", "No"}, "CONNECT SYS/pw@ORCL AS SYSDBA"},
        {{"OPS", "pw", "orcl", "sysoper", ""}, "CONNECT OPS/pw@orcl AS SYSOPER"},
        {{"", "", "ORCL", "Normal", "YES"}, "CONNECT /@ORCL"},
        {{"", "", "x<local>y", "SYSDBA", "yes"}, "CONNECT / AS SYSDBA"},
        // Parts holding what CONNECT reads as separators are quoted.
        {{"SCOTT", "p@ss/w rd", "ORCL", "Normal", "No"}, "CONNECT SCOTT/\"p@ss/w rd\"@ORCL"},
        {{"SCOTT", "a/b", "<LOCAL>", "Normal", "No"}, "CONNECT SCOTT/\"a/b\""},
        {{"A B", "x@y", "ORCL", "SYSDBA", "No"}, "CONNECT \"A B\"/\"x@y\"@ORCL AS SYSDBA"},
        {{"O'BRIEN", "pw", "ORCL", "Normal", "No"}, "CONNECT \"O'BRIEN\"/pw@ORCL"},
        {{"社員", "pw$#_1", "ORCL", "Normal", "No"}, "CONNECT 社員/pw$#_1@ORCL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SqlPlusConnectCommand(c.logon), QString::fromUtf8(c.command)) << c.command;

    const TSqlPlusLogon logon{"SCOTT", "tiger", "ORCL", "Normal", "No"};
    EXPECT_EQ(SqlPlusWrapperLines(logon, "/home/u/my work/SQLPLUS.SQL"),
              (QStringList{"CONNECT SCOTT/tiger@ORCL", "@\"/home/u/my work/SQLPLUS.SQL\""}));
    // Without a script path the wrapper ends after the logon, with no "@" line.
    EXPECT_EQ(SqlPlusWrapperLines(logon, QString()), QStringList{"CONNECT SCOTT/tiger@ORCL"});
    // "&" in any part would be taken for a substitution variable and asked for.
    for (const TSqlPlusLogon& amp : {TSqlPlusLogon{"SCOTT", "a&b", "ORCL", "Normal", "No"},
                                     TSqlPlusLogon{"R&D", "pw", "ORCL", "Normal", "No"},
                                     TSqlPlusLogon{"SCOTT", "pw", "db&&x", "Normal", "No"}})
        EXPECT_EQ(
            SqlPlusWrapperLines(amp, "/w/s.sql"),
            (QStringList{"SET DEFINE OFF", SqlPlusConnectCommand(amp), "SET DEFINE ON", "@\"/w/s.sql\""}));
    // The blank in the path needs no quotes here, because the path is one element of an argument
    // list; inside the wrapper it is part of a text line and is quoted.
    EXPECT_EQ(SqlPlusArguments("/w/a b.SQL"), (QStringList{"/nolog", "@/w/a b.SQL"}));
}

TEST(SqlPlusLogon, APartThatWouldEndItsLineOrQuoteIsRefusedBeforeAnythingStarts)
{
    const TestEnv::TempFolders folders;
    const QString savedTempDir = std::exchange(AppOption.TempDir, folders.root() + QStringLiteral("/work/"));
    const QString program = folders.root() + QStringLiteral("/never-started");
    // The line feed and the carriage return would end the CONNECT line early, and the double quote
    // would close a quoted part; quoting can't help with these, so the logon is refused with an
    // exception.
    for (const TSqlPlusLogon& logon : {TSqlPlusLogon{"SCOTT", "x\nHOST rm -rf ~", "ORCL", "Normal", "No"},
                                       TSqlPlusLogon{"SCOTT", "a\" \"b", "ORCL", "Normal", "No"},
                                       TSqlPlusLogon{"SCOTT\r", "pw", "ORCL", "Normal", "No"}}) {
        EXPECT_THROW(StartSqlPlus(program, {"SELECT 1 FROM DUAL;"}, logon), ETextFileError);
        EXPECT_TRUE(SqlPlusWrapperPath().isEmpty()) << "no wrapper written";
    }
    // This test has no fixture to reset the option. The checks above are EXPECT and not ASSERT, so
    // a failing one still gets here.
    AppOption.TempDir = savedTempDir;
}

TEST(SqlPlusProgram, FoundInTheBinFolderOfTheOracleHome)
{
    QTemporaryDir home;
    EXPECT_EQ(FindSQLPlusProgram(home.path()), QString());
    EXPECT_EQ(FindSQLPlusProgram(QString()), QString());
    QDir(home.path()).mkpath(QStringLiteral("bin"));
    // An empty file is enough to be found; only the folder without bin and the null path above
    // give an empty result.
    TestEnv::writeFile(home.filePath(QStringLiteral("bin/sqlplus")), "");
    EXPECT_EQ(FindSQLPlusProgram(home.path()), home.filePath(QStringLiteral("bin/sqlplus")));
}

class SqlPlusHandOver : public SqlWindowTest
{
protected:
    void SetUp() override
    {
        SqlWindowTest::SetUp();
        ASSERT_TRUE(tools.isValid());
        // An unset variable and an empty one both read as an empty value, so the flag keeps them
        // apart for TearDown. Both are read before the variable is removed.
        savedNlsLang = qgetenv("NLS_LANG");
        hadNlsLang = qEnvironmentVariableIsSet("NLS_LANG");
        qunsetenv("NLS_LANG");
        // The stand-in copies its wrapper away: the wrapper may be gone by the time the test
        // looks.
        const QByteArray rec = tools.path().toLocal8Bit();
        program = tools.filePath(QStringLiteral("bin/sqlplus"));
        QDir(tools.path()).mkpath(QStringLiteral("bin"));
        // The second argument is "@" and the wrapper's path, and ${w#@} takes the "@" off. The
        // arguments are written to argv.tmp and renamed to argv as the last step, so once argv
        // exists the other records are complete.
        TestEnv::writeFile(program,
                           "#!/bin/sh\n"
                           "rec='" +
                               rec +
                               "'\n"
                               "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/argv.tmp\"\n"
                               "printf '%s' \"${NLS_LANG-<unset>}\" > \"$rec/nls_lang\"\n"
                               "pwd > \"$rec/pwd\"\n"
                               "w=\"$2\"; cp \"${w#@}\" \"$rec/wrapper\"\n"
                               "stat -c %a \"${w#@}\" > \"$rec/wrapper_mode\"\n"
                               "mv \"$rec/argv.tmp\" \"$rec/argv\"\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Has to follow the base class's SetUp, which clears this option.
        AppOption.SQLPlus = program;
        owner = Logon(QStringLiteral("TEASHOP"));
        ASSERT_NE(owner, nullptr);
        window = OpenWindow();
    }
    void TearDown() override
    {
        // Goes first, while the work folder holding the wrapper still exists.
        RemoveSqlPlusWrapper();
        if (hadNlsLang)
            qputenv("NLS_LANG", savedNlsLang);
        else
            qunsetenv("NLS_LANG");
        SqlWindowTest::TearDown();
    }

    // Waits for the stand-in to finish.
    QStringList Arguments()
    {
        QElapsedTimer timer;
        timer.start();
        const QString path = tools.filePath(QStringLiteral("argv"));
        // The program runs as a separate process, so its result is polled for, ten seconds at the
        // most.
        while (!QFile::exists(path) && timer.elapsed() < 10000)
            QThread::msleep(10);
        const QStringList lines = QString::fromUtf8(Recorded("argv")).split(u'\n', Qt::SkipEmptyParts);
        // Removed so that the next call waits for the next hand-over instead of reading this one's
        // record again.
        QFile::remove(path);
        return lines;
    }
    QByteArray Recorded(const char* name) const
    {
        return TestEnv::readFile(tools.filePath(QString::fromLatin1(name)));
    }

    QTemporaryDir tools;
    QString program;
    QByteArray savedNlsLang;
    bool hadNlsLang = false;
    TfrmObject* owner = nullptr;
    TfrmSQL* window = nullptr;
};

TEST_F(SqlPlusHandOver, TheLogonGoesToAnOwnerOnlyWrapperAndTheScriptGetsItsSemicolon)
{
    EXPECT_TRUE(window->actSQLPlus()->isEnabled());
    SetText(*window, QStringLiteral("SELECT * FROM DUAL"));
    window->actSQLPlus()->trigger();
    const QStringList arguments = Arguments();
    ASSERT_EQ(arguments.size(), 2);
    EXPECT_EQ(arguments[0], QStringLiteral("/nolog"));
    EXPECT_TRUE(arguments[1].startsWith(u'@' + work)) << arguments[1].toStdString();
    // The password is the user name in lower case, so the case-sensitive search would not be set
    // off by TEASHOP itself.
    EXPECT_FALSE(arguments.join(u' ').contains(QStringLiteral("teashop")))
        << "no password among the arguments";

    const QString script = QFileInfo(work + QStringLiteral("SQLPLUS.SQL")).absoluteFilePath();
    // The database name holds colons, as in sample:memory:sqlwindow1, and still goes unquoted.
    EXPECT_EQ(Recorded("wrapper"),
              ("CONNECT TEASHOP/teashop@" + identifier + "\r\n@\"" + script + "\"\r\n").toUtf8());
    // Octal 600 is read and write (4 + 2) for the owner and nothing for group and others.
    EXPECT_EQ(Recorded("wrapper_mode").trimmed(), "600");
    EXPECT_EQ(TestEnv::readFile(script), "SELECT * FROM DUAL;\r\n");
    EXPECT_EQ(QFile::permissions(script) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(Recorded("nls_lang"), "JAPANESE_JAPAN.AL32UTF8") << "set for the child alone";
    EXPECT_FALSE(qEnvironmentVariableIsSet("NLS_LANG"));
    // The child is started in the folder of the program, not in the work folder.
    EXPECT_EQ(Recorded("pwd").trimmed(), QFileInfo(program).absolutePath().toLocal8Bit());

    // The next hand-over removes the last wrapper; a text ending in "/" gets no ";".
    const QString first = arguments[1].mid(1);
    // The text ends in a line break after the "/", so the slash has to be recognized as the last
    // line with content.
    SetText(*window, QStringLiteral("BEGIN NULL; END;\r\n/\r\n"));
    window->actSQLPlus()->trigger();
    const QStringList again = Arguments();
    ASSERT_EQ(again.size(), 2);
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_TRUE(TestEnv::readFile(script).startsWith("BEGIN NULL; END;\r\n/\r\n"));
    EXPECT_FALSE(TestEnv::readFile(script).contains("/;"));
    RemoveSqlPlusWrapper();
    EXPECT_FALSE(QFile::exists(again[1].mid(1)));
}

} // namespace
