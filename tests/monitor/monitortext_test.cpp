// The texts the monitoring windows derive: command names, program names, statistic values, the
// deadlocks of an alert log and tkprof's arguments.

#include "monitor/monitortext.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

// Feeds literal input to the functions that turn raw database and log values into the text the
// monitoring windows show, and compares the results exactly. Most tests are tables whose rows are
// independent of each other. The alert log is tested twice, as lines in memory and as a file on
// disk. The tkprof tests first fix the form of a sort line and the code read back from it, then
// use such lines to build a full argument list.
TEST(MonitorText, CommandNamesByCode)
{
    // Code 0 gives an empty name, and a code without a name gives its number as text, negative
    // ones too: 77 gives "77" and -1 gives "-1". The blank at the end of the name for 74 is part
    // of the expected text.
    const struct
    {
        qint64 Code;
        const char* Name;
    } cases[] = {
        {0, ""},
        {1, "CREATE TABLE"},
        {3, "SELECT"},
        {6, "UPDATE"},
        {47, "PL/SQL EXECUTE"},
        {68, "DROP PROCEDURE"},
        {69, "DROP PROCEDURE"},
        {74, "CREATE MATERIALIZED VIEW "},
        {76, "DROP MATERIALIZED VIEW"},
        {77, "77"},
        {78, "78"},
        {79, "ALTER ROLE"},
        {80, "80"},
        {84, "84"},
        {85, "TRUNCATE TABLE"},
        {87, "87"},
        {89, "89"},
        {90, "90"},
        {99, "DROP PACKAGE BODY"},
        {100, "100"},
        {189, "189"},
        {-1, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandName(c.Code), QString::fromLatin1(c.Name)) << c.Code;
}

TEST(MonitorText, ProgramNamesLoseTheirPath)
{
    // The name starts after the last backslash, or after the drive colon when there is none. A
    // text with neither stays whole.
    EXPECT_EQ(ShortProgramName(QStringLiteral("C:\\Oracle\\bin\\sqlplus.exe")),
              QStringLiteral("sqlplus.exe"));
    EXPECT_EQ(ShortProgramName(QStringLiteral("D:sqlplus.exe")), QStringLiteral("sqlplus.exe"));
    EXPECT_EQ(ShortProgramName(QStringLiteral("oracle@host (PMON)")), QStringLiteral("oracle@host (PMON)"));
    EXPECT_EQ(ShortProgramName(QString()), QString());
}

TEST(MonitorText, StatisticValuesAreSixtyFourBit)
{
    // One more than the largest signed 32-bit number, so a narrower conversion would fail here.
    EXPECT_EQ(StatisticValue(QStringLiteral("2147483648")), Q_INT64_C(2147483648));
    EXPECT_EQ(StatisticValue(QStringLiteral("  12 ")), 12);
    // Text that is no number counts as 0, just like an empty value.
    EXPECT_EQ(StatisticValue(QStringLiteral("x")), 0);
    EXPECT_EQ(StatisticValue(QString()), 0);
}

TEST(MonitorText, DeadLocksOfAnAlertLog)
{
    // The date of a deadlock is the line directly above its message. Of the four ORA-00060 lines
    // the last does not count, as the match is case-sensitive, which leaves three.
    const QStringList lines = {
        QStringLiteral("ORA-00060: Deadlock detected. More info in file /u01/trace/orcl_ora_1.trc."),
        QStringLiteral("Mon Dec 14 10:00:00 2026"),
        QStringLiteral("ORA-00060: Deadlock detected. More info in file /u01/trace/orcl_ora_2.trc."),
        QStringLiteral("Thread 1 advanced to log sequence 5"),
        QStringLiteral("Tue Dec 15 11:00:00 2026"),
        QStringLiteral("ORA-00060: Deadlock detected."),
        QStringLiteral("ORA-00060: deadlock in lower case is not the message"),
    };
    const QList<TDeadLockItem> found = FindDeadLocks(lines);
    ASSERT_EQ(found.size(), 3);
    // The first line has no line before it: no date. The closing full stop is not part of the path.
    EXPECT_EQ(found[0].Date, QString());
    EXPECT_EQ(found[0].Path, QStringLiteral("/u01/trace/orcl_ora_1.trc"));
    EXPECT_EQ(found[1].Date, QStringLiteral("Mon Dec 14 10:00:00 2026"));
    EXPECT_EQ(found[1].Path, QStringLiteral("/u01/trace/orcl_ora_2.trc"));
    // A message without the file names none.
    EXPECT_EQ(found[2].Date, QStringLiteral("Tue Dec 15 11:00:00 2026"));
    EXPECT_EQ(found[2].Path, QString());
}

TEST(MonitorText, AnAlertLogThatCannotBeReadGivesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(ReadAlertLog(dir.filePath(QStringLiteral("missing.log"))).isEmpty());
    QFile file(dir.filePath(QStringLiteral("alert_orcl.log")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The literal is split after the mark because a hex escape takes in all hex digits that
    // follow; written in one piece, the 2026 would become part of the last escape. The mark must
    // not turn up in the date found.
    file.write("\xEF\xBB\xBF"
               "2026-12-14T10:00:00\n"
               "ORA-00060: Deadlock detected. More info in file /t/日本語_ora_9.trc.\n");
    // Closing writes out the buffered text before the file is read by name.
    file.close();
    const QList<TDeadLockItem> found = ReadAlertLog(file.fileName());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Date, QStringLiteral("2026-12-14T10:00:00"));
    EXPECT_EQ(found[0].Path, QStringLiteral("/t/日本語_ora_9.trc"));
}

TEST(MonitorText, SortLinesEndInTheirCodeInOneColumn)
{
    // Negative until the first line sets the column that the others must match.
    int column = -1;
    for (const TkprofSortKey& key : TkprofSortKeys()) {
        const QString line = TkprofSortLine(key);
        EXPECT_EQ(TkprofSortCode(line), QString::fromLatin1(key.Code));
        // The codes start in one display column (wide characters count two).
        int width = 0;
        // The code ends the line, so cutting off its length leaves the caption and its padding.
        const QString before = line.left(line.size() - int(qstrlen(key.Code)));
        // Characters below U+1100 and the half-width forms from U+FF61 to U+FF9F count one column,
        // the others two.
        for (const QChar c : before)
            width += (c.unicode() < 0x1100 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F)) ? 1 : 2;
        if (column < 0)
            column = width;
        EXPECT_EQ(width, column) << line.toStdString();
    }
    EXPECT_EQ(TkprofSortKeys().size(), 23);
}

TEST(MonitorText, TkprofArguments)
{
    TkprofRequest base;
    // The blank in the path needs no quoting, because each argument is its own list entry.
    base.TraceFile = QStringLiteral("/trace dir/orcl_ora_1.trc");
    base.OutputFile = QStringLiteral("/tmp/work/orcl_ora_1.prf");
    const struct
    {
        const char* Name;
        std::function<void(TkprofRequest&)> Change;
        QStringList Expected;
    } cases[] = {
        {"defaults", [](TkprofRequest&) {}, {"Aggregate=no", "sys=no"}},
        {"plan off passes neither explain nor table",
         [](TkprofRequest& r) {
             // Plan is left as it is by default, so the logon and the plan table must be ignored
             // although both are set.
             r.Logon = QStringLiteral("scott/tiger@orcl");
             r.PlanTable = QStringLiteral("SCOTT.PLAN_TABLE");
             r.Print = 5;
             r.Aggregate = true;
             r.Sys = true;
         },
         {"print=5", "Aggregate=yes", "sys=yes"}},
        {"plan with a quote in the logon",
         [](TkprofRequest& r) {
             r.Plan = true;
             // The logon is put in single quotes and a quote inside it is doubled: o'k becomes
             // o''k. The plan table loses its outer blanks.
             r.Logon = QStringLiteral("sys/o'k@orcl AS SysDBA");
             r.PlanTable = QStringLiteral(" SYS.PLAN_TABLE ");
         },
         {"explain='sys/o''k@orcl AS SysDBA'", "table=SYS.PLAN_TABLE", "Aggregate=no", "sys=no"}},
        {"print 0 passes nothing", [](TkprofRequest& r) { r.Print = 0; }, {"Aggregate=no", "sys=no"}},
        {"sort codes in list order",
         [](TkprofRequest& r) {
             // The codes are taken from the display lines and joined by commas into one argument.
             r.SortLines = {TkprofSortLine(TkprofSortKeys()[5]), TkprofSortLine(TkprofSortKeys()[8])};
         },
         {"Aggregate=no", "sys=no", "sort=PRSCU,EXECPU"}},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so no change carries over to the next.
        TkprofRequest request = base;
        c.Change(request);
        // The trace file and the output file come first, in that order, before any option.
        EXPECT_EQ(TkprofArguments(request), QStringList({base.TraceFile, base.OutputFile}) + c.Expected)
            << c.Name;
    }
}
