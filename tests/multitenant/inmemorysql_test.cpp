// The In-Memory window's text: sizes in exact decimal units, the usage percentage, the usage
// query on a container root, the parameter change and the cancellation statements.

#include "multitenant/inmemorysql.h"

#include "common/qzobjtype.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

TEST(InMemorySql, SizesAreDividedExactlyAndShownInTheUnitsPattern)
{
    struct Case
    {
        const char* Bytes;
        const char* Unit;
        const char* Shown;
    };
    const Case cases[] = {
        {"1536", "KB", "1.50"},
        {"1536", "B", "1,536"},
        {"", "KB", "0.00"},
        {"", "B", "0"},
        {"1572864", "MB", "1.50"},
        {"1073741824", "GB", "1.00"},
        {"1099511627776", "TB", "1.00"},
        {"213909504", "KB", "208,896.00"},
        {"1234567890123", "B", "1,234,567,890,123"},
        // 0.005 KB and more rounds up, less rounds down
        {"5", "KB", "0.00"},
        {"6", "KB", "0.01"},
        {"1048576", "unknown", "1,024.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatImSize(QString::fromLatin1(c.Bytes), GetSizeUnit(QString::fromLatin1(c.Unit))),
                  QString::fromLatin1(c.Shown))
            << c.Bytes << " " << c.Unit;
}

TEST(InMemorySql, UsageIsUsedOverAllocatedWithNoDivisionByZero)
{
    EXPECT_EQ(FormatImUsage("1", "3"), "33.33 %");
    EXPECT_EQ(FormatImUsage("2", "3"), "66.67 %");
    EXPECT_EQ(FormatImUsage("1179648", "264241152"), "0.45 %");
    EXPECT_EQ(FormatImUsage("10", "10"), "100.00 %");
    EXPECT_EQ(FormatImUsage("0", "0"), "0.00 %");
    EXPECT_EQ(FormatImUsage("", ""), "0.00 %");
}

TEST(InMemorySql, OnAContainerRootBothHalvesOfTheUsageQueryKeepToTheRoot)
{
    const QString root = InMemoryAreaSQL(true);
    EXPECT_EQ(root.count(" WHERE CON_ID IN (0,1)"), 2);
    EXPECT_TRUE(root.endsWith(" V$INMEMORY_AREA WHERE CON_ID IN (0,1) ORDER BY 1"));
    EXPECT_FALSE(InMemoryAreaSQL(false).contains("CON_ID"));
}

TEST(InMemorySql, ASegmentOfNoBytesHasNoRateInsteadOfAnError)
{
    EXPECT_TRUE(ImSegmentSQL(false).contains("100 - INMEMORY_SIZE / NULLIF(BYTES, 0) * 100"));
    EXPECT_TRUE(
        ImSegmentSQL(true).contains(" WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( :S_OBJ_NAME ) ORDER BY"));
    EXPECT_FALSE(ImSegmentSQL(false).contains(":S_OBJ_NAME"));
}

TEST(InMemorySql, SearchTextIsTrimmedAndKeepsItsWildcards)
{
    EXPECT_EQ(ImSearchValue("  \t "), QString());
    EXPECT_EQ(ImSearchValue(" AB_C "), "%AB_C%");
}

TEST(InMemorySql, ParameterChangeStatements)
{
    struct Case
    {
        const char* Name;
        const char* Value;
        const char* Type;
        const char* Modifiable;
        const char* Sql;
    };
    const Case cases[] = {
        {"inmemory_size", "2G", "6", "不可", "ALTER SYSTEM SET inmemory_size=2G SCOPE=SPFILE"},
        {"inmemory_max_populate_servers", "4", "3", "可能",
         "ALTER SYSTEM SET inmemory_max_populate_servers=4"},
        {"inmemory_query", "DISABLE", "2", "遅延", "ALTER SYSTEM SET inmemory_query='DISABLE' DEFERRED"},
        {"inmemory_query", "a'b", "2", "可能", "ALTER SYSTEM SET inmemory_query='a''b'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            ImParamChangeSQL(c.Name, QString::fromUtf8(c.Value), c.Type, QString::fromUtf8(c.Modifiable)),
            QString::fromUtf8(c.Sql))
            << c.Sql;
    EXPECT_TRUE(ImParamNeedsRestart("inmemory_size"));
    EXPECT_FALSE(ImParamNeedsRestart("INMEMORY_SIZE"));
    EXPECT_EQ(ImModifiableText("IMMEDIATE"), "可能");
    EXPECT_EQ(ImModifiableText("DEFERRED"), "遅延");
    EXPECT_EQ(ImModifiableText("FALSE"), "不可");
    EXPECT_EQ(ImModifiableText("TRUE"), "TRUE");
}

TEST(InMemorySql, CancellationStatementPerRowType)
{
    EXPECT_EQ(ImCancellationSQL(otTablespace, "", "USERS", "", false),
              "ALTER TABLESPACE USERS DEFAULT NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otTable, "APP", "T", "", false), "ALTER TABLE APP.T NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otTable, "APP", "T", "", true), "ALTER MATERIALIZED VIEW APP.T NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otMaterializedView, "APP", "MV", "", false),
              "ALTER MATERIALIZED VIEW APP.MV NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otTablePartition, "APP", "T", "P1", false),
              "ALTER TABLE APP.T MODIFY PARTITION P1 NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otTablePartition, "APP", "T", "P1", true),
              "ALTER MATERIALIZED VIEW APP.T MODIFY PARTITION P1 NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otTableSubpartition, "APP", "T", "SP1", false),
              "ALTER TABLE APP.T MODIFY SUBPARTITION SP1 NO INMEMORY");
    EXPECT_EQ(ImCancellationSQL(otIndex, "APP", "I", "", false), QString());
}

TEST(InMemorySql, HostileNamesAreQuotedInTheCancellation)
{
    for (const HostileName& h : kHostileNames) {
        const QString q = h.quoted();
        EXPECT_EQ(ImCancellationSQL(otTablePartition, h.name(), h.name(), h.name(), false),
                  "ALTER TABLE " + q + "." + q + " MODIFY PARTITION " + q + " NO INMEMORY")
            << h.Name;
        EXPECT_EQ(ImCancellationSQL(otTablespace, QString(), h.name(), QString(), false),
                  "ALTER TABLESPACE " + q + " DEFAULT NO INMEMORY")
            << h.Name;
    }
}
