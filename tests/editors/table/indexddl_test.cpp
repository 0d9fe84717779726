// The INDEX editor's statements as text: CREATE by kind and database version, ALTER with the
// visibility rule, DROP, and which changes need the index created again.

#include "editors/table/indexddl.h"

#include <gtest/gtest.h>

namespace {

TqzIndexDef TableIndex()
{
    TqzIndexDef def;
    def.TableOwner = QStringLiteral("TEASHOP");
    def.TableName = QStringLiteral("TEA_ORDER");
    def.Columns = QStringList{"CUSTOMER_ID", "ORDERED_AT"};
    return def;
}

const TqzIndexNames kNames{QStringLiteral("TEASHOP.TEA_ORDER_CUST_DATE_IX"), QStringLiteral("TEASHOP.")};
const QStringList kStorage{"TABLESPACE TEA_INDEX"};

struct CreateCase
{
    const char* name;
    TqzIndexDef def;
    int dbVer;
    QStringList expected;
};

TEST(IndexDdl, CreateByKindAndVersion)
{
    TqzIndexDef unique = TableIndex();
    unique.Unique = true;
    TqzIndexDef bitmapReverse = TableIndex();
    bitmapReverse.Bitmap = true;
    bitmapReverse.Reverse = true;
    bitmapReverse.Visible = false;
    TqzIndexDef lowerCase = TableIndex();
    lowerCase.Columns = QStringList{"Mixed", "SELECT"};
    // Check boxes left checked from another kind do not reach a cluster index.
    TqzIndexDef cluster = TableIndex();
    cluster.Kind = ikCluster;
    cluster.TableName = QStringLiteral("TEA_ORDER_CLU");
    cluster.Unique = cluster.Bitmap = cluster.Reverse = true;
    TqzIndexDef function = TableIndex();
    function.Kind = ikFunction;
    function.TableName = QStringLiteral("TEA_PRODUCT");
    function.Expressions = QStringList{"  UPPER(\"NAME\")\t", "", "\"CATEGORY_ID\" DESC"};
    function.Reverse = true;
    TqzIndexDef trailingComma = function;
    trailingComma.Reverse = false;
    trailingComma.Expressions =
        QStringList{"UPPER(\"NAME\"),", "   ", "LOWER(\"CODE\")", "ROUND(\"UNIT_PRICE\")"};

    const CreateCase cases[] = {
        {"plain, 19c",
         TableIndex(),
         190000,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER", "(CUSTOMER_ID, ORDERED_AT)",
          "TABLESPACE TEA_INDEX", "VISIBLE", "/"}},
        {"plain, 10g: no visibility",
         TableIndex(),
         100200,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER", "(CUSTOMER_ID, ORDERED_AT)",
          "TABLESPACE TEA_INDEX", "/"}},
        {"unique",
         unique,
         110000,
         {"CREATE UNIQUE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER",
          "(CUSTOMER_ID, ORDERED_AT)", "TABLESPACE TEA_INDEX", "VISIBLE", "/"}},
        {"bitmap, reverse, invisible",
         bitmapReverse,
         190000,
         {"CREATE BITMAP INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER",
          "(CUSTOMER_ID, ORDERED_AT) REVERSE", "TABLESPACE TEA_INDEX", "INVISIBLE", "/"}},
        {"quoted key columns",
         lowerCase,
         100000,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_ORDER", "(\"Mixed\", \"SELECT\")",
          "TABLESPACE TEA_INDEX", "/"}},
        {"cluster",
         cluster,
         190000,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON CLUSTER TEASHOP.TEA_ORDER_CLU",
          "TABLESPACE TEA_INDEX", "VISIBLE", "/"}},
        {"function, reverse",
         function,
         190000,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_PRODUCT",
          "(UPPER(\"NAME\"), \"CATEGORY_ID\" DESC) REVERSE", "TABLESPACE TEA_INDEX", "VISIBLE", "/"}},
        {"function, a line ending in a comma",
         trailingComma,
         90200,
         {"CREATE INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "ON TEASHOP.TEA_PRODUCT",
          "(UPPER(\"NAME\"),LOWER(\"CODE\"), ROUND(\"UNIT_PRICE\"))", "TABLESPACE TEA_INDEX", "/"}},
    };
    for (const CreateCase& c : cases)
        EXPECT_EQ(IndexCreateLines(c.def, kNames, kStorage, c.dbVer), c.expected) << c.name;
}

TEST(IndexDdl, NamesAndPrefixesAreTheCallers)
{
    TqzIndexDef def = TableIndex();
    def.TableName = QStringLiteral("tea order");
    const QStringList lines = IndexCreateLines(def, {QStringLiteral("\"ix\""), QString()}, {}, 80000);
    EXPECT_EQ(lines,
              (QStringList{"CREATE INDEX \"ix\"", "ON \"tea order\"", "(CUSTOMER_ID, ORDERED_AT)", "/"}));
}

TEST(IndexDdl, AlterWritesStorageOrVisibility)
{
    const QString schema = QStringLiteral("TEASHOP");
    const QString name = QStringLiteral("TEA_ORDER_CUST_DATE_IX");
    // No storage change: the visibility the box shows, changed or not.
    EXPECT_EQ(IndexAlterLines({}, {}, false, 190000, schema, name),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "INVISIBLE", "/"}));
    EXPECT_EQ(IndexAlterLines({}, {}, true, 110000, schema, name),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "VISIBLE", "/"}));
    // Before 11g there is nothing to alter.
    EXPECT_TRUE(IndexAlterLines({}, {}, false, 100200, schema, name).isEmpty());
    // Storage clauses go alone, without the visibility; PCTFREE only through a rebuild.
    EXPECT_EQ(IndexAlterLines({"INITRANS 4"}, {}, false, 190000, schema, name),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "INITRANS 4", "/"}));
    EXPECT_EQ(IndexAlterLines({"PCTFREE 20", "INITRANS 4"}, {}, false, 190000, schema, name),
              (QStringList{"ALTER INDEX TEASHOP.TEA_ORDER_CUST_DATE_IX", "REBUILD", "PCTFREE 20",
                           "INITRANS 4", "/"}));
    // Partition statements follow as they come.
    const QStringList partitions{"ALTER INDEX TEASHOP.TEA_SALES_SHOP_IX", "MODIFY PARTITION P1 PCTFREE 5",
                                 "/"};
    EXPECT_EQ(IndexAlterLines({}, partitions, true, 100200, schema, name), partitions);
    EXPECT_EQ(IndexAlterLines({}, {}, true, 190000, QStringLiteral("tea"), QStringLiteral("ix 1")),
              (QStringList{"ALTER INDEX \"tea\".\"ix 1\"", "VISIBLE", "/"}));
}

TEST(IndexDdl, DropQuotesBothNames)
{
    EXPECT_EQ(IndexDropLines(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER_STATUS_BIX")),
              (QStringList{"DROP INDEX TEASHOP.TEA_ORDER_STATUS_BIX", "/"}));
    EXPECT_EQ(IndexDropLines(QStringLiteral("a\"b"), QStringLiteral("x")),
              (QStringList{"DROP INDEX \"a\"\"b\".\"x\"", "/"}));
}

TEST(IndexDdl, EverythingButTheVisibilityNeedsACreate)
{
    const TqzIndexDef loaded = TableIndex();
    TqzIndexDef visibility = loaded;
    visibility.Visible = false;
    EXPECT_FALSE(IndexNeedsCreate(loaded, loaded));
    EXPECT_FALSE(IndexNeedsCreate(loaded, visibility));
    const std::function<void(TqzIndexDef&)> changes[] = {
        [](TqzIndexDef& d) { d.Kind = ikFunction; },
        [](TqzIndexDef& d) { d.Unique = true; },
        [](TqzIndexDef& d) { d.Bitmap = true; },
        [](TqzIndexDef& d) { d.Reverse = true; },
        [](TqzIndexDef& d) { d.TableOwner = QStringLiteral("QSADMIN"); },
        [](TqzIndexDef& d) { d.TableName = QStringLiteral("TEA_SHOP"); },
        [](TqzIndexDef& d) { d.Columns.swapItemsAt(0, 1); },
        [](TqzIndexDef& d) { d.Expressions << QStringLiteral("UPPER(\"X\")"); },
    };
    int i = 0;
    for (const auto& change : changes) {
        TqzIndexDef edited = loaded;
        change(edited);
        EXPECT_TRUE(IndexNeedsCreate(loaded, edited)) << "change " << i;
        ++i;
    }
}

} // namespace
