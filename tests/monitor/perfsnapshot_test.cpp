// The performance snapshots without the window: names, history, lines, placing the saved
// values, increments and when the automatic save asks.

#include "monitor/perfsnapshot.h"

#include "common/qzdatetime.h"
#include "common/qzencoding.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Follows a performance snapshot from list rows to a file and back, with each stage tested on its
// own. A page's kind, a cleaned database name and the time make a file name; rows become lines of
// key, tab and value; the files of one kind and database form the history. Saved values are then
// placed beside the rows with the same key, and ShowIncrements turns such columns into
// differences. Files go to a temporary folder made for the test. The automatic save is decided
// from a plain state, so no window or connection is needed.
void Touch(const QString& folder, const QString& name)
{
    TestEnv::writeFile(folder + QLatin1Char('/') + name, QByteArray());
}

} // namespace

TEST(PerfSnapshot, KindsAndFirstHistoryColumnsOfThePages)
{
    // The second argument matters only on the segment page, where 0, 1 and 2 select three
    // different kinds; here SysStat ignores its 2.
    EXPECT_EQ(SnapshotKind(TPerfPage::SysStat, 2), QStringLiteral("SYSSTAT"));
    EXPECT_EQ(SnapshotKind(TPerfPage::SGAStat, 0), QStringLiteral("SGASTAT"));
    EXPECT_EQ(SnapshotKind(TPerfPage::PGAStat, 0), QStringLiteral("PGASTAT"));
    EXPECT_EQ(SnapshotKind(TPerfPage::SegStat, 0), QStringLiteral("SEGSTAL"));
    EXPECT_EQ(SnapshotKind(TPerfPage::SegStat, 1), QStringLiteral("SEGSTSP"));
    EXPECT_EQ(SnapshotKind(TPerfPage::SegStat, 2), QStringLiteral("SEGSTOB"));
    // The history starts right after the current value. A SYSSTAT row has that value in column 3,
    // so its history begins at 4; SGASTAT and PGASTAT rows have it in 2, segment rows in 4.
    EXPECT_EQ(FirstHistoryColumn(TPerfPage::SysStat), 4);
    EXPECT_EQ(FirstHistoryColumn(TPerfPage::SGAStat), 3);
    EXPECT_EQ(FirstHistoryColumn(TPerfPage::PGAStat), 3);
    EXPECT_EQ(FirstHistoryColumn(TPerfPage::SegStat), 5);
}

TEST(PerfSnapshot, SecondAndThirdSaveInOneMinuteGetCounters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The 59 seconds do not reach the name, which ends in hour and minute, 0905. That is why
    // several saves in one minute collide.
    const QDateTime at(QDate(2026, 12, 16), QTime(9, 5, 59));
    const QString name = SnapshotFileName(QStringLiteral("SYSSTAT"), QStringLiteral("ORCL"), at);
    EXPECT_EQ(name, QStringLiteral("SYSSTATORCL202612160905.log"));
    QStringList written;
    for (int i = 0; i < 3; ++i) {
        // Each file must be written before the next name is asked for: a name counts as taken only
        // once its file exists. The first save gets the plain name, the next two get 01 and 02.
        const QString path = GetUniqueFileName(dir.path() + QLatin1Char('/') + name);
        WriteSnapshotFile(path, {QStringLiteral("a\t1")});
        written << QFileInfo(path).fileName();
    }
    EXPECT_EQ(written, (QStringList{QStringLiteral("SYSSTATORCL202612160905.log"),
                                    QStringLiteral("SYSSTATORCL20261216090501.log"),
                                    QStringLiteral("SYSSTATORCL20261216090502.log")}));
    // All three are the history, in the order of saving, each with a caption of its own.
    EXPECT_EQ(ListSnapshots(dir.path(), QStringLiteral("SYSSTAT"), QStringLiteral("ORCL")), written);
    // The 4 passed below is the length of ORCL. With the seven letters of the kind before it, the
    // time starts at index 11.
    QStringList captions;
    for (const QString& n : written)
        captions << FileNameToDate(n, 4);
    // The caption shows the counter plus one: the file ending in 01 was the second save, so it
    // reads (2).
    EXPECT_EQ(captions, (QStringList{QStringLiteral("26/12/16 09:05"), QStringLiteral("26/12/16 09:05 (2)"),
                                     QStringLiteral("26/12/16 09:05 (3)")}));
}

TEST(PerfSnapshot, HistoryTakesOnlyItsOwnExactNames)
{
    // After kind and database come twelve digits that must form a valid time, then possibly a
    // counter such as 01 or 123; 00 and 0a are refused. The ending may be in capitals, the kind
    // may not be in small letters. A file of database ORCL20 is kept out by the time check: read
    // as one of ORCL, its digits 20201812... would mean month 18 of 2020.
    const struct
    {
        const char* Name;
        bool Taken;
    } cases[] = {
        {"SYSSTATORCL201812121530.log", true},
        {"SYSSTATORCL20181212153001.log", true},
        {"SYSSTATORCL201812121530123.log", true},
        {"SYSSTATORCL201812121530.LOG", true},
        // Another database whose name begins with ORCL.
        {"SYSSTATORCL2201812121530.log", false},
        {"SYSSTATORCLX201812121530.log", false},
        {"SYSSTATORCL20201812121530.log", false},
        // Other kinds, other endings, no valid time.
        {"SGASTATORCL201812121530.log", false},
        {"SYSSTATORCL201812121530.log.bak", false},
        {"SYSSTATORCL201812121530.txt", false},
        {"SYSSTATORCL20181212153.log", false},
        {"SYSSTATORCL201813121530.log", false},
        {"SYSSTATORCL201812121590.log", false},
        {"SYSSTATORCL20181212153000.log", false},
        {"SYSSTATORCL2018121215300a.log", false},
        {"sysstatORCL201812121530.log", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSnapshotFileName(QString::fromLatin1(c.Name), QStringLiteral("SYSSTAT"),
                                     QStringLiteral("ORCL")),
                  c.Taken)
            << c.Name;
}

TEST(PerfSnapshot, HistoryIsListedInTheOrderOfSaving)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Created out of order on purpose, so that neither creation order nor chance gives the
    // expected list.
    for (const char* name :
         {"SYSSTATORCL20181212153002.log", "SYSSTATORCL201812121530.log", "SYSSTATORCL201712312359.log",
          "SYSSTATORCL20181212153001.log", "SYSSTATORCL2201812121530.log", "SGASTATORCL201812121530.log",
          "SYSSTATORCL201901010000.log", "SYSSTATORCL201812121530100.log", "SYSSTATORCL20181212153099.log"})
        Touch(dir.path(), QString::fromLatin1(name));
    // A folder whose name fits the pattern must not be listed as a snapshot.
    QDir(dir.path()).mkdir(QStringLiteral("SYSSTATORCL201812121531.log"));
    // Sorted by time first and then by counter as a number, with no counter before 01. Sorted as
    // plain text, counter 100 would come before 99.
    EXPECT_EQ(
        ListSnapshots(dir.path(), QStringLiteral("SYSSTAT"), QStringLiteral("ORCL")),
        (QStringList{
            QStringLiteral("SYSSTATORCL201712312359.log"), QStringLiteral("SYSSTATORCL201812121530.log"),
            QStringLiteral("SYSSTATORCL20181212153001.log"), QStringLiteral("SYSSTATORCL20181212153002.log"),
            QStringLiteral("SYSSTATORCL20181212153099.log"), QStringLiteral("SYSSTATORCL201812121530100.log"),
            QStringLiteral("SYSSTATORCL201901010000.log")}));
    // A folder that does not exist counts as an empty history, not as an error.
    EXPECT_TRUE(ListSnapshots(dir.path() + QStringLiteral("/missing"), QStringLiteral("SYSSTAT"),
                              QStringLiteral("ORCL"))
                    .isEmpty());
}

TEST(PerfSnapshot, HistoryColumnsAreTheNewestNewestFirst)
{
    // Given oldest first, the order in which ListSnapshots returns names.
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                            QStringLiteral("d")};
    EXPECT_EQ(HistoryColumnNames(names, 2), (QStringList{QStringLiteral("d"), QStringLiteral("c")}));
    // A limit above the number of names gives them all, without empty columns.
    EXPECT_EQ(HistoryColumnNames(names, 10), (QStringList{QStringLiteral("d"), QStringLiteral("c"),
                                                          QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_TRUE(HistoryColumnNames(names, 0).isEmpty());
    EXPECT_TRUE(HistoryColumnNames({}, 5).isEmpty());
}

TEST(PerfSnapshot, FileNameToDateReadsTheTimePart)
{
    EXPECT_EQ(FileNameToDate(QStringLiteral("SYSSTATORCL201812121530.log"), 4),
              QStringLiteral("18/12/12 15:30"));
    // Seven letters of the kind and twelve of samplememory put the time at index 19; the 01 after
    // it is the counter of a second save.
    EXPECT_EQ(FileNameToDate(QStringLiteral("SEGSTOBsamplememory20261216080701.log"), 12),
              QStringLiteral("26/12/16 08:07 (2)"));
    // Too short: shorter pieces, no failure.
    EXPECT_EQ(FileNameToDate(QStringLiteral("SYSSTATORCL2018"), 4), QStringLiteral("18// :"));
    // With nothing to read, just the separators of the date and time are left.
    EXPECT_EQ(FileNameToDate(QString(), 4), QStringLiteral("// :"));
}

TEST(PerfSnapshot, DatabasePartStaysInsideTheFolder)
{
    // The colon is dropped, not replaced, and so are the slashes in the next case.
    EXPECT_EQ(SnapshotDatabasePart(QStringLiteral("sample:memory")), QStringLiteral("samplememory"));
    EXPECT_EQ(SnapshotDatabasePart(QStringLiteral("//host:1521/orcl")), QStringLiteral("host1521orcl"));
    // When no character is left an underscore stands in, so the database part of the name is never
    // empty.
    EXPECT_EQ(SnapshotDatabasePart(QStringLiteral("/:*")), QStringLiteral("_"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/stat/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDateTime at(QDate(2026, 1, 2), QTime(3, 4));
    for (const QString& database :
         {QStringLiteral("../x"), QStringLiteral(".."), QStringLiteral("a/b"), QStringLiteral("X/Y")}) {
        const QString part = SnapshotDatabasePart(database);
        const QString path = folder + SnapshotFileName(QStringLiteral("PGASTAT"), part, at);
        WriteSnapshotFile(path, {});
        // A path separator left in the part would put the file into another folder, and this
        // comparison would show it.
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absolutePath()) << database.toStdString();
        // The files of the earlier names are still in the folder, so a single hit also shows that
        // this part does not match theirs.
        EXPECT_EQ(ListSnapshots(folder, QStringLiteral("PGASTAT"), part),
                  QStringList{QFileInfo(path).fileName()});
    }
    for (const HostileName& h : kHostileNames) {
        const QString part = SnapshotDatabasePart(h.name());
        const QString path = folder + SnapshotFileName(QStringLiteral("SGASTAT"), part, at);
        WriteSnapshotFile(path, {QStringLiteral("k\t1")});
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absolutePath()) << h.Name;
        // Asks only that the file just written is found; files left by earlier names may be listed
        // beside it.
        EXPECT_TRUE(
            ListSnapshots(folder, QStringLiteral("SGASTAT"), part).contains(QFileInfo(path).fileName()))
            << h.Name;
    }
}

TEST(PerfSnapshot, RowKeysAndLinesByKind)
{
    // The key is made of the columns that identify a statistic, joined without a separator, and
    // the value is the current one. For SYSSTAT these are columns 0 and 2: the class in column 1
    // is left out, and the history value 4000 is not written. The number keeps its leading blanks,
    // so "  12" and "consistent gets" give "  12consistent gets". The three segment kinds differ
    // in how much of the segment their rows fill in.
    const struct
    {
        const char* Kind;
        TStatRow Row;
        const char* Line;
    } cases[] = {
        {"SYSSTAT", {"  12", "CACHE SQL ", "consistent gets", "4711", "4000"}, "  12consistent gets\t4711"},
        {"SGASTAT", {"shared pool", "free memory", "104857600"}, "shared poolfree memory\t104857600"},
        {"SGASTAT", {"", "fixed_sga", "8898880"}, "fixed_sga\t8898880"},
        {"PGASTAT", {"", "global memory bound", "107374080"}, "global memory bound\t107374080"},
        {"SEGSTAL", {"", "", "", "logical reads", "123"}, "logical reads\t123"},
        {"SEGSTSP", {"", "", "USERS", "physical reads", "9"}, "USERSphysical reads\t9"},
        {"SEGSTOB",
         {"TEA.社員", "TABLE", "USERS", "row lock waits", "0"},
         "TEA.社員TABLEUSERSrow lock waits\t0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotLines(QString::fromLatin1(c.Kind), {c.Row}), QStringList{QString::fromUtf8(c.Line)})
            << c.Kind;
    // Split at the first tab only; later tabs stay in the value.
    EXPECT_EQ(SplitSnapshotLine(QStringLiteral("a\tb\tc")),
              std::make_pair(QStringLiteral("a"), QStringLiteral("b\tc")));
    // A line without a tab has an empty key, and its whole text becomes the value.
    EXPECT_EQ(SplitSnapshotLine(QStringLiteral("no tab")),
              std::make_pair(QString(), QStringLiteral("no tab")));
}

TEST(PerfSnapshot, FilesAreAnsiLinesEndingInCrLfAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SEGSTOBX202601020304.log"));
    WriteSnapshotFile(path, {QStringLiteral("TEA.社員TABLE\t5"), QStringLiteral("  12x\t7")});
    // 社員 takes two bytes a character here, not the three of UTF-8, so the file is in the Japanese
    // ANSI code page. The last line ends in CR LF as well.
    EXPECT_EQ(TestEnv::readFile(path), QByteArray("TEA.\x8E\xD0\x88\xF5TABLE\t5\r\n  12x\t7\r\n"));
    EXPECT_EQ(ReadSnapshotFile(path),
              (QStringList{QStringLiteral("TEA.社員TABLE\t5"), QStringLiteral("  12x\t7")}));
    // Neither the group nor others may read a snapshot file.
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A page without rows gives an empty file.
    WriteSnapshotFile(path, {});
    // Zero bytes, without even a line end; reading it back gives no lines instead of one empty
    // line.
    EXPECT_EQ(TestEnv::readFile(path), QByteArray());
    EXPECT_TRUE(ReadSnapshotFile(path).isEmpty());

    // A file another tool wrote with a byte-order mark.
    TestEnv::writeFile(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("社員\t1\r\n").toUtf8());
    // The mark decides the encoding and is not part of the first key. Read as ANSI, the text would
    // come out wrong.
    EXPECT_EQ(ReadSnapshotFile(path), QStringList{QStringLiteral("社員\t1")});
    // The 6 is the byte length of the three UTF-16 units k, tab and 2. They are copied in the
    // machine's own byte order, so they fit the little-endian mark only on a little-endian
    // machine. The line has no line end and must still be read.
    TestEnv::writeFile(path,
                       QByteArray("\xFF\xFE", 2) +
                           QByteArray(reinterpret_cast<const char*>(QStringLiteral("k\t2").utf16()), 6));
    EXPECT_EQ(ReadSnapshotFile(path), QStringList{QStringLiteral("k\t2")});
    // A missing file throws, unlike a missing folder in ListSnapshots: here the caller asked for
    // one particular file.
    EXPECT_THROW(ReadSnapshotFile(dir.filePath(QStringLiteral("missing.log"))), ETextFileError);
}

TEST(PerfSnapshot, SavedValuesGoToTheRowOfTheirKeyEvenWhenTheCountsAgree)
{
    // Same number of lines as rows, but the statistics came back in another order: each
    // value still lands beside its own statistic.
    TStatRows rows{{"   1", "", "logons", "10", ""}, {"   2", "", "user calls", "20", ""}};
    // The 4 is the column to fill. The first line carries the key of the second row, so going by
    // position would swap 7 and 18.
    PlaceSnapshotValues(rows, QStringLiteral("SYSSTAT"), 4,
                        {QStringLiteral("   2user calls\t18"), QStringLiteral("   1logons\t7")});
    EXPECT_EQ(rows[0][4], QStringLiteral("7"));
    EXPECT_EQ(rows[1][4], QStringLiteral("18"));

    // A line of a statistic the list no longer has is passed over; a row without a line
    // stays empty.
    TStatRows two{{"   1", "", "logons", "10", ""}, {"   3", "", "new one", "5", ""}};
    PlaceSnapshotValues(two, QStringLiteral("SYSSTAT"), 4,
                        {QStringLiteral("   9gone\t3"), QStringLiteral("   1logons\t4")});
    EXPECT_EQ(two[0][4], QStringLiteral("4"));
    EXPECT_EQ(two[1][4], QString());

    // Segments of one name (partitions) share a key: the lines go to those rows in order.
    TStatRows parts{{"T.P", "TABLE PARTITION", "USERS", "logical reads", "1", ""},
                    {"T.P", "TABLE PARTITION", "USERS", "logical reads", "2", ""},
                    {"T.Q", "TABLE", "USERS", "logical reads", "3", ""}};
    // T.P has two rows but three lines: 10 and 20 go to the rows from the top, and 99 has no row
    // left and is dropped. The T.Q line comes first and still finds the last row.
    PlaceSnapshotValues(parts, QStringLiteral("SEGSTOB"), 5,
                        {QStringLiteral("T.QTABLEUSERSlogical reads\t30"),
                         QStringLiteral("T.PTABLE PARTITIONUSERSlogical reads\t10"),
                         QStringLiteral("T.PTABLE PARTITIONUSERSlogical reads\t20"),
                         QStringLiteral("T.PTABLE PARTITIONUSERSlogical reads\t99")});
    EXPECT_EQ(parts[0][5], QStringLiteral("10"));
    EXPECT_EQ(parts[1][5], QStringLiteral("20"));
    EXPECT_EQ(parts[2][5], QStringLiteral("30"));
}

TEST(PerfSnapshot, IncrementsAreSixtyFourBitDifferencesWithMissingValuesAsZero)
{
    // current, newest, older, oldest
    TStatRows rows{
        {"   1", "", "a", "10000000000", "4294967296", "100", "40"},
        {"   2", "", "b", "25", "", "5", "1"},   // missing from the newest snapshot
        {"   3", "", "c", "7", "x", "2.5", "2"}, // not integers
        {"   4", "", "d", "3", "5", "5", ""},    // the counter went back; missing oldest
    };
    // Works on columns 3 up to but not including 7. Each value becomes its difference from the
    // next older one on its right, which must still hold its original number, and the oldest
    // column keeps its text.
    ShowIncrements(rows, 3, 7);
    // 10000000000 - 4294967296 = 5705032704, which does not fit in 32 bits. The oldest value, 40,
    // has nothing to be compared with and stays.
    EXPECT_EQ(rows[0].mid(3), (QStringList{"5705032704", "4294967196", "60", "40"}));
    // The missing value counts as 0 on both sides: 25 - 0 = 25, then 0 - 5 = -5.
    EXPECT_EQ(rows[1].mid(3), (QStringList{"25", "-5", "4", "1"}));
    // Both x and 2.5 count as 0, so the columns give 7 - 0, 0 - 0 and 0 - 2.
    EXPECT_EQ(rows[2].mid(3), (QStringList{"7", "0", "-2", "2"}));
    // A counter that went back gives a negative increment, 3 - 5 = -2. The missing oldest value
    // counts as 0 in 5 - 0, but its own cell stays empty.
    EXPECT_EQ(rows[3].mid(3), (QStringList{"-2", "0", "5", ""}));

    // Without history columns nothing changes.
    TStatRows alone{{"p", "free memory", "123"}};
    // The range covers the current value alone, which is then also the oldest and keeps its text.
    ShowIncrements(alone, 2, 3);
    EXPECT_EQ(alone[0], (QStringList{"p", "free memory", "123"}));
}

TEST(PerfSnapshot, AutomaticSaveDecisionTable)
{
    const QString ask = QStringLiteral("現在のパフォーマンス情報を保存しますか？");
    const QString first = QStringLiteral("パフォーマンス情報の自動保存設定が有効になっています。\r\n") + ask;
    const QString days = QStringLiteral("前回の自動保存から30日以上が経過しています。\r\n") + ask;
    // Counted in days, with the time of day as the fraction: .5 is noon.
    const double now = 46000.5;
    // The option, the connection and the DBA right must all be there before the interval counts.
    // The time since the last save must be more than the interval: 29.9 and exactly 30 days are
    // too short for 30, and 30.1 days are enough.
    const struct
    {
        const char* What;
        bool SaveOn, HasConnection, DBA;
        // 0 means never saved; such a save is due at once and is asked for with the first text,
        // not with the one about days.
        double Last;
        // With 0 a save is due as soon as any time has passed. The question is then the first text
        // even though there was an earlier save.
        int Day;
        // When false, a save that is due goes ahead without asking; one that is not due is still
        // skipped.
        bool Dialog;
        TAutoSaveStep Step;
        // Empty unless the step is Ask.
        QString Question;
    } cases[] = {
        {"option off", false, true, true, 0, 30, true, TAutoSaveStep::Skip, {}},
        {"no connection", true, false, true, 0, 30, true, TAutoSaveStep::Skip, {}},
        {"not a DBA", true, true, false, 0, 30, true, TAutoSaveStep::Skip, {}},
        {"interval not over", true, true, true, now - 29.9, 30, true, TAutoSaveStep::Skip, {}},
        {"exactly at the interval", true, true, true, now - 30, 30, true, TAutoSaveStep::Skip, {}},
        {"interval over", true, true, true, now - 30.1, 30, true, TAutoSaveStep::Ask, days},
        {"never saved", true, true, true, 0, 30, true, TAutoSaveStep::Ask, first},
        {"every time", true, true, true, now - 0.001, 0, true, TAutoSaveStep::Ask, first},
        {"saved this instant", true, true, true, now, 0, true, TAutoSaveStep::Skip, {}},
        {"without the question", true, true, true, 0, 30, false, TAutoSaveStep::Save, {}},
        {"without the question, not due", true, true, true, now - 1, 30, false, TAutoSaveStep::Skip, {}},
    };
    for (const auto& c : cases) {
        // A new state for each case, so nothing is left over from the one before.
        TAutoSaveState state;
        state.SaveOn = c.SaveOn;
        state.HasConnection = c.HasConnection;
        state.DBA = c.DBA;
        state.Now = now;
        state.LastAutoSave = c.Last;
        state.PerformDay = c.Day;
        state.PerformDialog = c.Dialog;
        const TAutoSaveDecision decision = DecideAutoSave(state);
        EXPECT_EQ(decision.Step, c.Step) << c.What;
        EXPECT_EQ(decision.Question, c.Question) << c.What;
    }
    // No and Cancel differ: No puts the save off, while Cancel also stops the window from closing.
    EXPECT_EQ(AutoSaveAnswer(IDYES), TAutoSaveAnswer::Save);
    EXPECT_EQ(AutoSaveAnswer(IDNO), TAutoSaveAnswer::Later);
    EXPECT_EQ(AutoSaveAnswer(IDCANCEL), TAutoSaveAnswer::StopClose);
}

TEST(PerfSnapshot, LocalTimeAsDaysSince1899)
{
    // Day 0 is midnight on 30 December 1899, so noon on the 31st is one and a half days later.
    EXPECT_DOUBLE_EQ(ToTDateTime(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), 1.5);
    // Six in the morning is a quarter of a day, hence the .25 after 46372 whole days.
    EXPECT_DOUBLE_EQ(ToTDateTime(QDateTime(QDate(2026, 12, 16), QTime(6, 0))), 46372.25);
}
