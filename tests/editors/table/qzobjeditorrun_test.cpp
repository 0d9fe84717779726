// The compile sequence every object editor shares, driven by a fake runner: what runs, in
// which order, and where it stops; and the script writer of script output.

#include "editors/table/qzobjeditorrun.h"

#include "browser/objecteditors.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Notes each call; answers the preview and the run as told.
class FakeRunner : public TqzDDLRunner
{
public:
    bool previewAnswer = true;
    TqzDDLOutcome outcome{1, 0, false, {}};
    QStringList calls;
    QStringList ran;

    bool Preview(const QStringList& script, const TqzScriptTarget& target) override
    {
        calls
            << QStringLiteral("preview %1.%2 (%3 lines)").arg(target.Schema, target.Name).arg(script.size());
        return previewAnswer;
    }
    void SaveBefore(const TqzScriptTarget& target) override
    {
        calls << QStringLiteral("before %1").arg(target.ObjType);
    }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        calls << QStringLiteral("execute");
        ran = script;
        script.clear();
        return outcome;
    }
    void SaveAfter(const TqzScriptTarget& target) override
    {
        calls << QStringLiteral("after %1").arg(target.ObjType);
    }
};

const QStringList kScript{QStringLiteral("ALTER SEQUENCE S.Q"), QStringLiteral("CACHE 50"),
                          QStringLiteral("/")};

TEST(CompileSequence, StepsInOrderAndWhereEachOutcomeStops)
{
    struct Case
    {
        const char* name;
        QStringList script;
        bool existing;
        bool previewAnswer;
        TqzDDLOutcome outcome;
        TqzCompileResult result;
        QStringList calls;
    };
    const QString preview = QStringLiteral("preview S.Q (3 lines)");
    const QList<Case> cases{
        {"existing object: backups on both sides of the run",
         kScript,
         true,
         true,
         {1, 0, false, {}},
         TqzCompileResult::Applied,
         {preview, "before 58", "execute", "after 58"}},
        {"new object: nothing to back up before",
         kScript,
         false,
         true,
         {1, 0, false, {}},
         TqzCompileResult::Applied,
         {preview, "execute", "after 58"}},
        {"preview cancelled: nothing runs, nothing is backed up",
         kScript,
         true,
         false,
         {},
         TqzCompileResult::Cancelled,
         {preview}},
        {"a failing statement: no backup after",
         kScript,
         true,
         true,
         {2, 1, false, {1}},
         TqzCompileResult::Failed,
         {preview, "before 58", "execute"}},
        {"a run stopped by the user: no backup after",
         kScript,
         true,
         true,
         {1, 0, true, {}},
         TqzCompileResult::Failed,
         {preview, "before 58", "execute"}},
        {"blank lines only: nothing to run",
         {"", "  \t", "\r"},
         true,
         true,
         {},
         TqzCompileResult::NothingToRun,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeRunner runner;
        runner.previewAnswer = c.previewAnswer;
        runner.outcome = c.outcome;
        const TqzScriptTarget target{QStringLiteral("S"), QStringLiteral("Q"), 58, c.existing};
        EXPECT_EQ(RunCompileScript(c.script, target, runner), c.result);
        EXPECT_EQ(runner.calls, c.calls);
        if (c.calls.contains(QStringLiteral("execute"))) {
            EXPECT_EQ(runner.ran, c.script);
        }
    }
}

TEST(CompileSequence, ABackupFailureBeforeTheChangeStopsIt)
{
    class FailingBackup : public FakeRunner
    {
    public:
        void SaveBefore(const TqzScriptTarget&) override { throw std::runtime_error("disk full"); }
    } runner;
    EXPECT_THROW(RunCompileScript(kScript, {QStringLiteral("S"), QStringLiteral("Q"), 58, true}, runner),
                 std::runtime_error);
    EXPECT_FALSE(runner.calls.contains(QStringLiteral("execute")));
}

class EditorScriptTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = ScriptOption;
        savedEncoding = AppOption.Encoding;
    }
    void TearDown() override
    {
        ScriptOption = saved;
        AppOption.Encoding = savedEncoding;
    }
    TScriptOption saved;
    int savedEncoding = 0;
};

TEST_F(EditorScriptTest, MemoryGetsUtf16WithoutMarkAndFilesTheirEncoding)
{
    const QStringList lines{QStringLiteral("CREATE SEQUENCE \"順番\""), QString(), QStringLiteral("/")};
    ScriptOption.NullLine = false;
    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    WriteEditorScript(memory, lines);
    const QString expected = QStringLiteral("CREATE SEQUENCE \"順番\"\r\n\r\n/\r\n");
    EXPECT_EQ(memory.data(), TqzTextEncoding(TextEncodingKind::Utf16LE).encode(expected));
    EXPECT_FALSE(memory.data().startsWith("\xFF\xFE"));

    // Files take the text-file encoding (here the ANSI code page).
    AppOption.Encoding = 0;
    ScriptOption.NullLine = true;
    TqzFileBytes file;
    WriteEditorScript(file, lines);
    EXPECT_EQ(file.Bytes(), GetFileEncoding().encode(QStringLiteral("CREATE SEQUENCE \"順番\"\r\n/\r\n")));
    EXPECT_FALSE(file.Bytes().startsWith("\xEF\xBB\xBF"));
}

} // namespace
