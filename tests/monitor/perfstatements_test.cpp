// What the performance window reads and shows: the I/O statement per grouping, the statistic
// classes, the search and the descriptions.

#include "monitor/perfstatements.h"

#include "support/qstringprint.h"

#include <gtest/gtest.h>

// The number given first chooses the grouping: 0 sums over all matching segments, 1 sums per
// tablespace, 2 lists single objects without a sum. Columns a grouping can't fill are selected as
// NULL, so each form returns the same five columns in the same order and a reader can go by
// position.
TEST(PerfStatements, SegmentStatementPerGroupingWithTheCheckedNames)
{
    const QStringList names{QStringLiteral("logical reads"), QStringLiteral("ITL waits")};
    // Shared tail of the three statements. Its last character is a blank because GROUP BY is
    // appended directly behind it.
    const QString filter =
        QStringLiteral("FROM V$SEGMENT_STATISTICS WHERE OWNER LIKE :OWNER AND OBJECT_NAME LIKE :NAME AND "
                       "TABLESPACE_NAME LIKE :TBS AND STATISTIC_NAME IN ('logical reads','ITL waits') ");
    EXPECT_EQ(SegmentStatisticsSQL(0, names),
              QStringLiteral(
                  "SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") +
                  filter + QStringLiteral("GROUP BY STATISTIC_NAME"));
    EXPECT_EQ(
        SegmentStatisticsSQL(1, names),
        QStringLiteral("SELECT NULL NAME, NULL OBJECT_TYPE, TABLESPACE_NAME, STATISTIC_NAME, SUM(VALUE) ") +
            filter + QStringLiteral("GROUP BY TABLESPACE_NAME, STATISTIC_NAME"));
    // Nothing is aggregated per object, so VALUE is read as it is and the text ends with the
    // filter, trailing blank included.
    EXPECT_EQ(SegmentStatisticsSQL(2, names),
              QStringLiteral("SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                             "STATISTIC_NAME, VALUE ") +
                  filter);
    // Without names the IN list would be empty, which is no valid SQL, so an empty text comes back
    // instead of a statement.
    EXPECT_EQ(SegmentStatisticsSQL(0, {}), QString());
    // A name is a literal whatever it holds.
    EXPECT_TRUE(SegmentStatisticsSQL(0, {QStringLiteral("it's")}).contains(QStringLiteral("IN ('it''s') ")));
    EXPECT_EQ(SegmentStatisticNames().size(), 11);
    EXPECT_EQ(SegmentStatisticNames().first(), QStringLiteral("logical reads"));
    EXPECT_EQ(SegmentStatisticNames().last(), QStringLiteral("row lock waits"));
}

TEST(PerfStatements, BlankFiltersMatchEverything)
{
    // A null or all-blank filter becomes a lone percent sign. Anything else passes through
    // untouched, so wildcards typed by the user keep working and outer blanks stay part of the
    // pattern.
    EXPECT_EQ(LikePattern(QString()), QStringLiteral("%"));
    EXPECT_EQ(LikePattern(QStringLiteral("  ")), QStringLiteral("%"));
    EXPECT_EQ(LikePattern(QStringLiteral("TEA_%")), QStringLiteral("TEA_%"));
    EXPECT_EQ(LikePattern(QStringLiteral(" A ")), QStringLiteral(" A "));
}

// The class is a bit mask, and the names are joined in ascending bit order, each followed by a
// blank. 72 is 8 + 64 and gives "CACHE SQL "; 256 lies above the eight known bits and gives
// nothing.
TEST(PerfStatements, ClassBitsAndNumbers)
{
    const struct
    {
        qint64 Class;
        const char* Text;
    } cases[] = {{0, ""},
                 {1, "USER "},
                 {2, "REDO "},
                 {4, "ENQ "},
                 {8, "CACHE "},
                 {16, "OS "},
                 {32, "ORAC "},
                 {64, "SQL "},
                 {128, "DEBUG "},
                 {72, "CACHE SQL "},
                 {255, "USER REDO ENQ CACHE OS ORAC SQL DEBUG "},
                 {256, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(StatClassText(c.Class), QString::fromLatin1(c.Text)) << c.Class;
    // Numbers are padded on the left to four characters; a longer one is not cut.
    EXPECT_EQ(StatisticNumberText(12), QStringLiteral("  12"));
    EXPECT_EQ(StatisticNumberText(12345), QStringLiteral("12345"));
}

TEST(PerfStatements, SearchFoldsOnlyAsciiLetters)
{
    // An empty search text matches, so an unused search field hides no row.
    EXPECT_TRUE(MatchesSearch(QStringLiteral("execute count"), QString()));
    EXPECT_TRUE(MatchesSearch(QStringLiteral("execute count"), QStringLiteral("EXECUTE")));
    EXPECT_TRUE(MatchesSearch(QStringLiteral("PX msg pool"), QStringLiteral("MSG")));
    EXPECT_FALSE(MatchesSearch(QStringLiteral("execute count"), QStringLiteral("LOGONS")));
    // Letters beyond ASCII keep their case.
    EXPECT_FALSE(MatchesSearch(QStringLiteral("café hits"), QStringLiteral("CAFÉ")));
    // The ASCII part CAF is folded while é is the same in both texts, so this matches although the
    // pair above does not.
    EXPECT_TRUE(MatchesSearch(QStringLiteral("café hits"), QStringLiteral("CAFé")));
    EXPECT_FALSE(MatchesSearch(QStringLiteral("ｅｘｅｃ"), QStringLiteral("ＥＸＥＣ")));
}

TEST(PerfStatements, DescriptionsOfWellKnownStatistics)
{
    // Both lists start with a leftover entry; 17 entries afterwards, with the expected first key,
    // show that the call replaces the contents rather than appending.
    QStringList keys{QStringLiteral("stale")};
    QStringList descriptions{QStringLiteral("stale")};
    GetItemDescTable(keys, descriptions);
    // A wrong size ends the test here, before first() and last() could be called on an empty list.
    ASSERT_EQ(keys.size(), 17);
    ASSERT_EQ(descriptions.size(), 17);
    EXPECT_EQ(keys.first(), QStringLiteral("consistent gets"));
    EXPECT_EQ(keys.last(), QStringLiteral("over allocation count"));
    // The key is found without regard to case.
    EXPECT_EQ(ItemDescription(keys, descriptions, QStringLiteral("Consistent Gets")),
              QStringLiteral("ブロックに対して読込み一貫性が要求された回数です。\r\n"
                             "この値はデータベース・バッファのヒット率の計算に使われます。\r\n"
                             "【ヒット率】 1 - (physical reads / (consistent gets + db block gets))"));
    EXPECT_EQ(ItemDescription(keys, descriptions, QStringLiteral("java pool free memory")),
              QStringLiteral("JAVAプールの空き容量サイズです。"));
    // The whole key has to match: "free memory" is the end of "java pool free memory" and still
    // yields an empty text.
    EXPECT_EQ(ItemDescription(keys, descriptions, QStringLiteral("free memory")), QString());
}
