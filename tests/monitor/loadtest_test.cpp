// The load test's command text rules, its pacing and sampling on a fake clock, and the
// workbook of its results read back.

#include "monitor/loadtest.h"
#include "monitor/loadtestscript.h"

#include "common/qzencoding.h"
#include "platform/excel/excelworkbook.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the load test against exact expected values without opening a database session. The text
// tests pass literal commands, script lines and trace lines through the functions that clean,
// split and rewrite them. The pacing tests give a pacer a clock they move by hand; Simulate plays
// both timers by always jumping to whichever is due next, so minutes of pacing take no real time.
// A pacer has to be started before its ticks mean anything, and its worker count comes from the
// caller. The result test saves a workbook to a temporary folder and reads the cells from the
// reopened file.
TEST(LoadTestText, AFinalSlashThenAFinalSemicolonAreDroppedButABlockKeepsItsSemicolon)
{
    // The line end at the close of the sent text depends on the semicolon: a command that loses
    // one is sent bare, any other ends in CR LF. "SELECT 1 FROM DUAL;" followed by a slash line
    // therefore loses both and ends at DUAL. A blank after the slash or semicolon makes it no
    // longer final, and it stays.
    struct Case
    {
        const char* cell;
        const char* sent;
    } cases[] = {
        {"SELECT 1 FROM DUAL", "SELECT 1 FROM DUAL\r\n"},
        {"SELECT 1 FROM DUAL;", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL\r\n/", "SELECT 1 FROM DUAL\r\n"},
        {"SELECT 1 FROM DUAL;\r\n/", "SELECT 1 FROM DUAL"},
        {"SELECT 1 FROM DUAL; ", "SELECT 1 FROM DUAL; \r\n"},
        {"SELECT 1 FROM DUAL\r\n/ ", "SELECT 1 FROM DUAL\r\n/ \r\n"},
        // The code of a block ends in its ";".
        {"BEGIN NULL; END;", "BEGIN NULL; END;\r\n"},
        {"begin\r\n  null;\r\nend;\r\n/", "begin\r\n  null;\r\nend;\r\n"},
        {"DECLARE X NUMBER; BEGIN X := 1; END;", "DECLARE X NUMBER; BEGIN X := 1; END;\r\n"},
        {"-- note\r\nCREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;",
         "-- note\r\nCREATE OR REPLACE PROCEDURE P IS BEGIN NULL; END;\r\n"},
        {"CREATE TABLE T (A NUMBER);", "CREATE TABLE T (A NUMBER)"},
        {"CREATE OR REPLACE VIEW V AS SELECT 1 A FROM DUAL;",
         "CREATE OR REPLACE VIEW V AS SELECT 1 A FROM DUAL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadTestStatementText(QString::fromUtf8(c.cell)), QString::fromUtf8(c.sent)) << c.cell;
}

TEST(LoadTestText, ScriptLinesAreSplitAtSlashLines)
{
    // A slash line may have blanks around it. Blank lines inside a command are kept, so the second
    // command starts with a line end and finishes with the two blanks of the last line. The last
    // command needs no slash after it.
    EXPECT_EQ(LoadTestScriptCommands({"SELECT 1", "FROM DUAL;", " / ", "", "UPDATE T SET A = 1", "  "}),
              QStringList({"SELECT 1\r\nFROM DUAL;", "\r\nUPDATE T SET A = 1\r\n  "}));
    // Stretches between slashes that hold nothing but blank lines give no command.
    EXPECT_EQ(LoadTestScriptCommands({"/", "  ", "/", "/"}), QStringList());
    EXPECT_EQ(LoadTestScriptCommands({}), QStringList());
}

TEST(LoadTestText, TheScriptWrittenBackHasNoFinalSemicolonAndNoEmptyOrSlashOnlyCommand)
{
    // Surrounding blanks go too, so the semicolon of the first command is dropped although a blank
    // follows it. Each command that is left gets its own slash line, the last one included.
    EXPECT_EQ(LoadTestScriptLines({" SELECT 1 FROM DUAL; ", "/", "", "BEGIN NULL; END;"}),
              QStringList({"SELECT 1 FROM DUAL", "/", "BEGIN NULL; END;", "/"}));
    // Written and read again, the commands run as they did.
    const QStringList commands{"SELECT 1 FROM DUAL", "BEGIN\r\n  NULL;\r\nEND;"};
    // The round trip gives equal lists because these commands already have the form the writer
    // leaves: no outer blanks, and a final semicolon just on the block.
    EXPECT_EQ(LoadTestScriptCommands(LoadTestScriptLines(commands)), commands);
}

TEST(LoadTestText, EveryStatementBlockOfATraceFileIsOneCommand)
{
    // This line stands before the first separator and must not become a command.
    QStringList lines{"*** SESSION ID:(10.20) 2026-01-01 10:00:00.000"};
    for (int i = 0; i < 10; ++i)
        lines << "====================="
              << "PARSING IN CURSOR #1 len=18 dep=0"
              << "SELECT 1"
              << "FROM DUAL"
              << "END OF STMT"
              << "EXEC #1:c=0,e=1";
    // A separator without a cursor header after it starts no command, so the total is 10 + 0 + 1 =
    // 11.
    lines << "====================="
          << "not a cursor header"
          << "====================="
          << "PARSING IN CURSOR #2"
          << "SELECT 2 FROM DUAL"
          << "EXEC #2:c=0";
    const QStringList commands = LoadTestTraceCommands(lines);
    // Stops the test on a wrong count, because the lines below index up to 10.
    ASSERT_EQ(commands.size(), 11);
    EXPECT_EQ(commands[9], "SELECT 1\r\nFROM DUAL");
    // Without "END OF STMT" the statement runs to the end of the file.
    EXPECT_EQ(commands[10], "SELECT 2 FROM DUAL\r\nEXEC #2:c=0");
}

TEST(LoadTestText, FilesThatCannotBeReadGiveNoCommands)
{
    QTemporaryDir dir;
    // A missing file is not an error for the caller: no exception, just an empty list.
    EXPECT_TRUE(ReadLoadTestScriptFile(dir.filePath("missing.sql")).isEmpty());
    EXPECT_TRUE(ReadLoadTestTraceFile(dir.filePath("missing.trc")).isEmpty());
    const QString trace = dir.filePath("a.trc");
    // The é lies outside ASCII, so the statement comes back unchanged only if the reader decodes
    // the file as the UTF-8 it was saved in.
    SaveLinesToFile({"=====================", "PARSING IN CURSOR #3", "SELECT 'é' FROM DUAL", "END OF STMT"},
                    trace, TqzTextEncoding(TextEncodingKind::Utf8), true);
    EXPECT_EQ(ReadLoadTestTraceFile(trace), QStringList({"SELECT 'é' FROM DUAL"}));
}

// Time stands still until a test changes now. The pacer sees those changes, so the clock must be
// declared before the pacer and outlive it.
class FakeClock : public TLoadTestClock
{
public:
    qint64 Tick() const override { return now; }
    // Starts above zero so that a pacer counting from tick 0 instead of from its own start would
    // give wrong times.
    qint64 now = 5000;
};

// Runs the two timers of a test on the fake clock, each at its interval, and gives the time
// (ms after the start) at which each worker was created and the test completed.
struct PacedRun
{
    // Its size is also the number of workers created so far, which Simulate passes to the pacer.
    std::vector<qint64> created;
    // Stays -1 if the test never completes.
    qint64 completed = -1;
    int samples = 0;
};

PacedRun Simulate(int sessions, int interval)
{
    FakeClock clock;
    const qint64 start = clock.now;
    TLoadTestPacer pacer(clock);
    pacer.Start(sessions, interval);
    PacedRun run;
    // The first pacing tick comes one interval after the start, not at once.
    qint64 nextPace = start + pacer.PacingIntervalMs();
    // Negative means that the sampling timer is not running.
    qint64 nextSample = -1;
    // The step limit ends the loop for a pacer that never completes; completed is then still -1
    // and the caller's check fails.
    for (int step = 0; step < 100000 && run.completed < 0; ++step) {
        // When both timers are due at the same moment pacing goes first, and the sample follows in
        // the next step at the same clock time.
        const qint64 next =
            pacer.PacingOn() && (nextSample < 0 || nextPace <= nextSample) ? nextPace : nextSample;
        if (next < 0)
            break;
        clock.now = next;
        if (pacer.PacingOn() && next == nextPace) {
            // Remembered because a pacing tick can switch sampling on, and the first sample is due
            // one second after that change.
            const bool wasSampling = pacer.SamplingOn();
            if (pacer.PacingTick(static_cast<int>(run.created.size())))
                run.created.push_back(clock.now - start);
            if (!wasSampling && pacer.SamplingOn())
                nextSample = clock.now + 1000;
            nextPace = clock.now + pacer.PacingIntervalMs();
        } else {
            pacer.SampleTick();
            ++run.samples;
            if (pacer.Completed())
                run.completed = clock.now - start;
            nextSample = pacer.SamplingOn() ? clock.now + 1000 : -1;
        }
    }
    return run;
}

TEST(LoadTestPacing, WithoutIntervalAllSessionsStartOnSuccessiveTicksAndTheFirstSampleEndsTheTest)
{
    const PacedRun run = Simulate(10, 0);
    ASSERT_EQ(run.created.size(), 10u);
    // The first tick comes 1 ms after the start, hence i + 1.
    for (size_t i = 0; i < run.created.size(); ++i)
        EXPECT_EQ(run.created[i], static_cast<qint64>(i + 1));
    // Sampling starts on the eleventh tick; the first sample a second later ends the test.
    EXPECT_EQ(run.completed, 11 + 1000);
    EXPECT_EQ(run.samples, 1);
}

TEST(LoadTestPacing, WithAnIntervalSessionsFollowEachOtherAndTheTestEndsWhenAllAreDueByTime)
{
    // Workers start at 2, 4 and 6 seconds. Samples run from 3 to 8 seconds, which makes six, and
    // the last finds 6 / 2 = 3 sessions due, the full number.
    const PacedRun run = Simulate(3, 2);
    EXPECT_EQ(run.created, (std::vector<qint64>{2000, 4000, 6000}));
    // Six whole seconds after the first session started.
    EXPECT_EQ(run.completed, 8000);
    EXPECT_EQ(run.samples, 6);
}

TEST(LoadTestPacing, ElapsedAndDueCountsFollowTheClockAndACancelStopsThem)
{
    FakeClock clock;
    TLoadTestPacer pacer(clock);
    pacer.Start(4, 3);
    EXPECT_EQ(pacer.PacingIntervalMs(), 3000);
    EXPECT_TRUE(pacer.PacingTick(0));
    EXPECT_TRUE(pacer.SamplingOn());
    // 7999 ms count as 7 whole seconds, and 7 / 3 gives 2 of the 4 sessions due, so the test is
    // not complete yet.
    clock.now += 7999;
    EXPECT_EQ(pacer.SampleTick(), 7);
    EXPECT_EQ(pacer.DueCount(), 2);
    EXPECT_FALSE(pacer.Completed());
    // From here the elapsed time is frozen at 7, no worker may be created, and a cancelled test
    // does not count as completed.
    pacer.Cancel();
    clock.now += 60000;
    EXPECT_EQ(pacer.SampleTick(), 7) << "a stopped test's time stands still";
    EXPECT_FALSE(pacer.PacingTick(1));
    EXPECT_FALSE(pacer.Completed());
    EXPECT_TRUE(pacer.Cancelled());
}

TEST(LoadTestPacing, ATestCompletedBeforeTheLastSessionStartsIsNotSampledAgain)
{
    FakeClock clock;
    TLoadTestPacer pacer(clock);
    pacer.Start(2, 1);
    EXPECT_TRUE(pacer.PacingTick(0));
    // Two seconds at one session per second make both sessions due, although just one worker has
    // been created.
    clock.now += 2000;
    pacer.SampleTick();
    EXPECT_TRUE(pacer.Completed());
    // This late tick must end pacing without switching sampling on again, which would sample a
    // finished test.
    EXPECT_FALSE(pacer.PacingTick(2));
    EXPECT_FALSE(pacer.SamplingOn());
    EXPECT_FALSE(pacer.PacingOn());
}

TEST(LoadTestResult, PointsDbaColumnAndTheStatisticsBlockAfterAGapRow)
{
    struct Case
    {
        bool dba;
        bool stats;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        TLoadTestResult result;
        result.DBA = c.dba;
        // Pairs of elapsed time and processed count, written to rows 2 to 4 below the captions.
        result.Finished = {{0, 0}, {1, 4}, {2, 10}};
        // Matched to the points by position: the 3 belongs to the point at time 2. The values are
        // filled in both cases, but without dba the column stays blank, caption included.
        result.Locks = {0, 0, 3};
        // Also set when there are no statistics; the caption row must then be left out.
        result.StatCaptions = {"統計情報", "値", "説明"};
        if (c.stats)
            result.Stats = {{"CPUSPEED", "1200", "作業負荷がない場合の\r\n平均"}, {"MAXTHR", "", "最大"}};
        ExcelWorkbook book;
        WriteLoadTestResult(book, book.activeSheet(), result);
        QTemporaryDir dir;
        const QString path = dir.filePath("DBTEST.xlsx");
        book.save(path);
        // Reading the saved file back checks what reached the disk, not the book in memory.
        const ExcelWorkbook back = ExcelWorkbook::open(path);
        const int s = back.activeSheet();
        // Turns number and text cells alike into text, so the checks below do not tell 2 stored as
        // a number from "2" stored as text. Other cell contents read as empty.
        const auto text = [&](int r, int col) {
            const ExcelValue v = back.cell(s, r, col);
            if (const QString* t = std::get_if<QString>(&v))
                return *t;
            if (const double* d = std::get_if<double>(&v))
                return QString::number(*d);
            return QString();
        };
        EXPECT_EQ(text(1, 1), "時間");
        EXPECT_EQ(text(1, 2), "処理数");
        EXPECT_EQ(text(1, 3), c.dba ? "ロック発生" : "");
        EXPECT_EQ(text(4, 1), "2");
        EXPECT_EQ(text(4, 2), "10");
        EXPECT_EQ(text(4, 3), c.dba ? "3" : "");
        EXPECT_EQ(text(5, 1), "");
        EXPECT_EQ(text(6, 1), c.stats ? "統計情報" : "");
        EXPECT_EQ(text(6, 3), c.stats ? "説明" : "");
        EXPECT_EQ(text(7, 1), c.stats ? "CPUSPEED" : "");
        // The line break inside the description comes back as a single blank.
        EXPECT_EQ(text(7, 3), c.stats ? "作業負荷がない場合の 平均" : "");
        EXPECT_EQ(text(8, 2), "");
        EXPECT_EQ(text(8, 3), c.stats ? "最大" : "");
    }
}

} // namespace
