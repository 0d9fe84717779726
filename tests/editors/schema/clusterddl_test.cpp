// The cluster editor's statements as exact text: CREATE of index and hash clusters with the
// padded key columns, the size-only ALTER, DROP and the delete options, and the key-column
// checks.

#include "editors/schema/clusterddl.h"

#include <gtest/gtest.h>

namespace {

TqzClusterDef HashCluster()
{
    TqzClusterDef def;
    def.Hash = true;
    def.HashKeys = "50";
    def.HashIs = "MOD(SHOP_NO, 50)";
    def.Size = "8";
    def.SizeUnit = "KB";
    def.Columns = {{"SHOP_NO", "NUMBER", "4"}, {"SHOP_CODE", "CHAR", "4"}};
    return def;
}

TEST(ClusterDDL, HashClusterWithSizeStorageAndCache)
{
    TqzClusterDef def = HashCluster();
    def.Cache = true;
    const QStringList lines = ClusterCreateLines(def, "S.C1", {"TABLESPACE USERS"}, true);
    const QStringList expected{
        "CREATE CLUSTER S.C1",
        "(",
        "    SHOP_NO                        NUMBER(4),",
        "    SHOP_CODE                      CHAR(4)",
        ")",
        "HASHKEYS 50 HASH IS MOD(SHOP_NO, 50)",
        "SIZE 8K",
        "TABLESPACE USERS",
        "CACHE",
        "/",
    };
    EXPECT_EQ(lines, expected);
}

TEST(ClusterDDL, IndexClusterWithoutSizeAndWithoutTheCacheClause)
{
    TqzClusterDef def;
    def.Columns = {{"ORDER_ID", "NUMBER", ""}, {"", "", ""}};
    EXPECT_EQ(ClusterCreateLines(def, "C2", {}, false),
              (QStringList{"CREATE CLUSTER C2", "(", "    ORDER_ID                       NUMBER", ")",
                           "INDEX", "/"}));
    def.Cache = false;
    EXPECT_EQ(ClusterCreateLines(def, "C2", {}, true).at(5), "NOCACHE");
}

TEST(ClusterDDL, ColumnNamePadding)
{
    // 31 display columns or more: exactly one blank; a double-width character counts twice.
    const QString longName(31, QLatin1Char('A'));
    EXPECT_EQ(ClusterColumnLine({longName, "DATE", ""}), "    " + longName + " DATE,");
    EXPECT_EQ(ClusterColumnLine({"店舗", "CHAR", "4"}), "    店舗" + QString(27, ' ') + "CHAR(4),");
}

TEST(ClusterDDL, SizeTexts)
{
    struct Case
    {
        const char* size;
        const char* unit;
        const char* expected;
    };
    const QList<Case> cases{{"8", "KB", "SIZE 8K"}, {"2", "MB", "SIZE 2M"},     {"1", "GB", "SIZE 1G"},
                            {"1", "TB", "SIZE 1T"}, {"1000", "B", "SIZE 1000"}, {"1000", "", "SIZE 1000"},
                            {"", "KB", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        TqzClusterDef def;
        def.Size = c.size;
        def.SizeUnit = c.unit;
        EXPECT_EQ(ClusterSizeText(def), c.expected);
    }
}

TEST(ClusterDDL, OnlyTheSizeChangedGivesThreeLines)
{
    const TqzClusterDef loaded = HashCluster();
    TqzClusterDef edited = loaded;
    edited.Size = "16";
    EXPECT_FALSE(ClusterNeedsCreate(loaded, edited));
    EXPECT_EQ(ClusterAlterLines(loaded, edited, {}, "S", "C1"),
              (QStringList{"ALTER CLUSTER S.C1", "SIZE 16K", "/"}));
    EXPECT_TRUE(ClusterAlterLines(loaded, loaded, {}, "S", "C1").isEmpty());
    EXPECT_EQ(ClusterAlterLines(loaded, loaded, {"PCTFREE 20"}, "S", "C1"),
              (QStringList{"ALTER CLUSTER S.C1", "PCTFREE 20", "/"}));
    // An emptied size writes nothing.
    edited.Size.clear();
    EXPECT_TRUE(ClusterAlterLines(loaded, edited, {}, "S", "C1").isEmpty());
}

TEST(ClusterDDL, KindKeysExpressionCacheAndColumnsReCreate)
{
    const TqzClusterDef loaded = HashCluster();
    const QList<std::function<void(TqzClusterDef&)>> changes{
        [](TqzClusterDef& d) { d.Hash = false; },
        [](TqzClusterDef& d) { d.HashKeys = "60"; },
        [](TqzClusterDef& d) { d.HashIs = "SHOP_NO"; },
        [](TqzClusterDef& d) { d.Cache = true; },
        [](TqzClusterDef& d) { d.Columns[1].Length = "8"; },
    };
    for (int i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        TqzClusterDef edited = loaded;
        changes.at(i)(edited);
        EXPECT_TRUE(ClusterNeedsCreate(loaded, edited));
    }
}

TEST(ClusterDDL, DropAndDeleteOptions)
{
    EXPECT_EQ(ClusterDropLines("S", "C1"), (QStringList{"DROP CLUSTER S.C1", "/"}));
    EXPECT_EQ(ClusterDeleteStatement("S", "C1", false, false), "DROP CLUSTER S.C1");
    EXPECT_EQ(ClusterDeleteStatement("S", "C1", true, false), "DROP CLUSTER S.C1 INCLUDING TABLES");
    EXPECT_EQ(ClusterDeleteStatement("S", "C1", true, true),
              "DROP CLUSTER S.C1 INCLUDING TABLES CASCADE CONSTRAINTS");
    // CASCADE CONSTRAINTS alone adds nothing.
    EXPECT_EQ(ClusterDeleteStatement("S", "C1", false, true), "DROP CLUSTER S.C1");
}

TEST(ClusterDDL, KeyColumnChecks)
{
    struct Case
    {
        const char* name;
        QList<TqzClusterColumn> rows;
        int row;
        int col;
        const char* message;
    };
    const QList<Case> cases{
        {"a type without a name",
         {{"A", "DATE", ""}, {"", "NUMBER", ""}},
         1,
         0,
         "列の名前を指定して下さい。"},
        {"a name without a type", {{"A", "", ""}}, 0, 1, "列の型を指定して下さい。"},
        {"VARCHAR2 without a length", {{"A", "VARCHAR2", ""}}, 0, 2, "列の長さを指定して下さい。"},
        {"RAW without a length", {{"A", "RAW", " "}}, 0, 2, "列の長さを指定して下さい。"},
        {"no column", {{"", "", ""}}, -1, 0, "クラスタキー列を１つ以上指定して下さい。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto fault = CheckClusterColumns(c.rows);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->Row, c.row);
        EXPECT_EQ(fault->Col, c.col);
        EXPECT_EQ(fault->Message, QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(CheckClusterColumns({{"A", "DATE", ""}, {"B", "NUMBER", ""}, {"", "", ""}}).has_value());
    EXPECT_TRUE(ClusterTypeHasLength("NUMBER"));
    EXPECT_FALSE(ClusterTypeHasLength("DATE"));
}

} // namespace
