// The STATSPACK window's texts: level lists and snapshot blocks by version, the answer lines of
// the report, purge and truncate scripts, what SQL*Plus reads, and the report's item table.

#include "monitor/statspacksql.h"

#include "support/qstringprint.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

namespace {

// New levels are appended at the end of the list: LEVEL6 from 90100, LEVEL7 and LEVEL10 from
// 90200. The cases sit on these borders, with 90000 still showing the short list.
TEST(StatsPackLevels, FollowTheVersion)
{
    const struct
    {
        int DBVer;
        QStringList Names;
    } cases[] = {
        {81700, {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)")}},
        {90000, {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)")}},
        {90100, {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)"), QStringLiteral("LEVEL6")}},
        {90200,
         {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)"), QStringLiteral("LEVEL6"),
          QStringLiteral("LEVEL7"), QStringLiteral("LEVEL10")}},
        {190000,
         {QStringLiteral("LEVEL0"), QStringLiteral("LEVEL5 (既定値)"), QStringLiteral("LEVEL6"),
          QStringLiteral("LEVEL7"), QStringLiteral("LEVEL10")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatsPackLevelNames(c.DBVer), c.Names) << c.DBVer;
    // Translates a list position into the level number, for example position 3 into 7. No version
    // is needed, because each shorter list is the beginning of the longest one and positions keep
    // their meaning.
    const int levels[] = {0, 5, 6, 7, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(StatsPackLevel(i), levels[i]);
    // Positions outside the five entries, such as -1 for no selection, give -1, which can't be
    // confused with level 0.
    EXPECT_EQ(StatsPackLevel(5), -1);
    EXPECT_EQ(StatsPackLevel(-1), -1);
}

TEST(StatsPackSnapStatement, FunctionFromNineProcedureBefore)
{
    // PL/SQL does not accept a function call as a statement of its own, so from 90000 on the
    // result needs a variable to go into. The pair 90000 and 89999 pins the border.
    EXPECT_EQ(
        StatsPackSnapStatement(90000, 7),
        QStringLiteral("DECLARE\r\n    RET INTEGER;\r\nBEGIN\r\n    RET := statspack.snap(7);\r\nEND;\r\n"));
    EXPECT_EQ(StatsPackSnapStatement(89999, 0),
              QStringLiteral("BEGIN\r\n    statspack.snap(0);\r\nEND;\r\n"));
}

// The answers are the two snapshot ids, the report path and EXIT, in the order in which they are
// fed to the report script. Ids are compared as numbers: 12 and 7 come out as 7, 12, whereas a
// comparison as text would leave 12 in front.
TEST(StatsPackAnswers, ReportLinesLowerIdFirstPathByVersion)
{
    // The folder and the file name are joined with the platform's separator, so the expected path
    // is built with it too.
    const QString sep = QDir::separator();
    const struct
    {
        const char* First;
        const char* Second;
        const char* Report;
        int DBVer;
        // Used in the case before version 10, where it replaces the folder part of the report
        // path; the other cases leave it empty.
        const char* Folder;
        QStringList Lines; // empty: refused
    } cases[] = {
        {"12",
         "7",
         "/tmp/REPORT.LST",
         190000,
         "",
         {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("\"/tmp/REPORT.LST\""),
          QStringLiteral("EXIT")}},
        {"7",
         "12",
         "/tmp/my reports/r.lst",
         100000,
         "",
         {QStringLiteral("7"), QStringLiteral("12"), QStringLiteral("\"/tmp/my reports/r.lst\""),
          QStringLiteral("EXIT")}},
        // Before 10 the folder as given, then the file name, unquoted.
        {"3",
         "1",
         "/tmp/my reports/r.lst",
         90200,
         "/tmp/MYREPO~1",
         {QStringLiteral("1"), QStringLiteral("3"),
          QStringLiteral("/tmp/MYREPO~1") + sep + QStringLiteral("r.lst"), QStringLiteral("EXIT")}},
        // A name with a quote has it doubled inside the quotes.
        {"1",
         "2",
         "/tmp/a\"b.lst",
         190000,
         "",
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("\"/tmp/a\"\"b.lst\""),
          QStringLiteral("EXIT")}},
        {"5", "5", "/tmp/r.lst", 190000, "", {}},
        {"5", "x", "/tmp/r.lst", 190000, "", {}},
        {"", "5", "/tmp/r.lst", 190000, "", {}},
    };
    // Equal ids, an id that is not a number and an empty id yield no value at all, so a caller has
    // to test the optional before using the lines.
    for (const auto& c : cases) {
        const std::optional<QStringList> lines =
            StatsPackReportAnswers(QString::fromUtf8(c.First), QString::fromUtf8(c.Second),
                                   QString::fromUtf8(c.Report), c.DBVer, QString::fromUtf8(c.Folder));
        if (c.Lines.isEmpty())
            EXPECT_FALSE(lines.has_value()) << c.First << " " << c.Second;
        else
            EXPECT_EQ(lines.value_or(QStringList{}), c.Lines) << c.First << " " << c.Second << " " << c.DBVer;
    }
    // The id is given twice, as lower and upper end of the range, so that the purge covers this
    // one snapshot.
    EXPECT_EQ(StatsPackPurgeAnswers(QStringLiteral("12")),
              (QStringList{QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("EXIT")}));
    // The first line is empty, like pressing Return at a prompt; EXIT then ends the session.
    EXPECT_EQ(StatsPackTruncateAnswers(), (QStringList{QString(), QStringLiteral("EXIT")}));
}

TEST(StatsPackSqlPlusInput, ConnectScriptThenAnswers)
{
    // Line ends follow the platform on which the program runs.
    const QString end = QStringLiteral(
#ifdef Q_OS_WIN
        "\r\n"
#else
        "\n"
#endif
    );
    // The order matters: the connection comes first, then the script, then the lines that its
    // prompts read from the same input. The script path is quoted, so a folder name with blanks
    // stays in one piece. The last line is terminated like the others.
    EXPECT_EQ(StatsPackSqlPlusInput(QStringLiteral("CONNECT PERFSTAT/perfstat@DB"),
                                    QStringLiteral("/opt/oracle/rdbms/admin/sppurge.sql"),
                                    StatsPackPurgeAnswers(QStringLiteral("4"))),
              QStringLiteral("CONNECT PERFSTAT/perfstat@DB") + end +
                  QStringLiteral("@\"/opt/oracle/rdbms/admin/sppurge.sql\"") + end + QStringLiteral("4") +
                  end + QStringLiteral("4") + end + QStringLiteral("EXIT") + end);
}

TEST(StatsPackReportText, FormFeedsBecomeBlanks)
{
    // One blank replaces one form feed, and neighbours are not merged: the two between B and C
    // become two blanks, so the text keeps its length.
    EXPECT_EQ(StatsPackReportText(QStringLiteral("A\fB\f\fC")), QStringLiteral("A B  C"));
}

TEST(StatsPackItems, FiftyNamesTwentyFiveAlsoWithABlank)
{
    QStringList values;
    // Only one list is given old content; a size of 75 instead of 76 shows that it is cleared
    // before it is filled.
    QStringList descs{QStringLiteral("left over")};
    GetStatsPackItemDescTable(values, descs);
    ASSERT_EQ(values.size(), 75);
    ASSERT_EQ(descs.size(), 75);
    // A set drops duplicates, so its size of 50 at the end proves that the plain names differ from
    // each other. With the 25 names that start with a blank this makes up the 75 entries.
    QSet<QString> plain;
    int blank = 0;
    for (int i = 0; i < values.size(); ++i) {
        EXPECT_FALSE(descs.at(i).isEmpty()) << values.at(i).toStdString();
        if (values.at(i).startsWith(u' ')) {
            ++blank;
            // Beside its plain entry, with the same description.
            const QString name = values.at(i).mid(1);
            // The variant with the blank normally follows its plain entry directly; for this one
            // name it comes first, so the neighbour is sought on the other side. value() returns
            // an empty text for a position outside the list, so a misplaced entry fails the check
            // without a crash.
            const int beside = name == QLatin1String("IO Stat by Function - summary") ? i + 1 : i - 1;
            EXPECT_EQ(values.value(beside), name);
            EXPECT_EQ(descs.value(beside), descs.at(i));
        } else {
            plain.insert(values.at(i));
        }
    }
    EXPECT_EQ(plain.size(), 50);
    EXPECT_EQ(blank, 25);
    EXPECT_EQ(values.first(), QStringLiteral("DataBase"));
    EXPECT_EQ(values.last(), QStringLiteral(" init.ora Parameters"));
    // Looks a description up by its exact name. An unknown name gives position -1 and thus an
    // empty text, which fails the comparison.
    const auto desc = [&](const char* name) { return descs.value(values.indexOf(QString::fromUtf8(name))); };
    EXPECT_EQ(desc("DataBase"),
              QStringLiteral("インスタンス名やOracleバージョンなどの基本的な情報を表示します。"));
    EXPECT_EQ(
        desc("Load Profile"),
        QStringLiteral(
            "LoadProfileセクションから、システムの負荷特性が分かります。この項目の情報を定期的に記録し、"
            "\r\nシステム負荷の基準を策定することで、負荷変動を認識できます。"));
    EXPECT_EQ(desc("Top 5 Timed Events"),
              QStringLiteral(
                  "開始・終了スナップショット間で、特に待機時間が長かった待機イベントのTop5が表示され、\r\n"
                  "パフォーマンスにおけるボトルネックの確認を行うことができます。"));
    EXPECT_EQ(desc("Buffer Pool Advisory"),
              QStringLiteral(
                  "データベース・バッファ・キャッシュのサイズ設定に関するアドバイスを表示します。\r\n"
                  "SizeforEstimateのサイズに変更した際の、物理的な読込みブロック数の変化を表示します。"));
    // Both names of this section share one description. The blank at its end belongs to the
    // expected text.
    const QString efficiency = QStringLiteral(
        "バッファ・キャッシュ・ヒット率やライブラリ・キャッシュ・ヒット率などの計算結果を表示します。 ");
    EXPECT_EQ(desc("Instance Efficiency Indicators"), efficiency);
    EXPECT_EQ(desc("Instance Efficiency Percentages"), efficiency);
}

// The warning of an empty script field says where the script is looked for and whether it is
// there.
TEST(StatsPackNoScriptText, SaysWhereTheScriptIsLookedFor)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The blank in the folder name checks that the path is shown as it is, without quotes or
    // escapes.
    const QString home = dir.filePath(QStringLiteral("oracle home"));
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/rdbms/admin")));
    // An empty file is enough, since the warning depends on the script being there and not on its
    // content. The report script is deliberately not created.
    QFile script(home + QStringLiteral("/rdbms/admin/sppurge.sql"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    const QString first = QStringLiteral("使用するSQLファイルを指定してください。\r\n");
    // Three situations share the same first line: no home set, a home without the script, and a
    // home that has it. The last two name the full path, so the user can see where to look.
    const struct
    {
        QString Home;
        const char* Script;
        QString Text;
    } cases[] = {
        {QString(), "spreport.sql",
         first + QStringLiteral("spreport.sql は Oracle ホームの rdbms/admin で探しますが、Oracle "
                                "ホームが設定されていません。")},
        {home, "spreport.sql",
         first + QStringLiteral("spreport.sql が見つかりません: ") + home +
             QStringLiteral("/rdbms/admin/spreport.sql")},
        {home, "sppurge.sql",
         first + QStringLiteral("sppurge.sql は次の場所にあります: ") + home +
             QStringLiteral("/rdbms/admin/sppurge.sql")},
    };
    for (const auto& c : cases) {
        // Names the script in a failure message, since the comparison itself doesn't tell which
        // case was running.
        SCOPED_TRACE(c.Script);
        EXPECT_EQ(StatsPackNoScriptText(c.Home, QString::fromLatin1(c.Script)), c.Text);
        // The path is empty exactly when no home is set. It is also returned for a script that
        // does not exist, so a non-empty path doesn't mean that the file is there.
        EXPECT_EQ(StatsPackScriptPath(c.Home, QString::fromLatin1(c.Script)).isEmpty(), c.Home.isEmpty());
    }
}

} // namespace
