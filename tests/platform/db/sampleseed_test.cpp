// The seed's dictionary against a checked-in summary, and Oracle's query semantics over
// the dictionary views.

#include "sampletestenv.h"

#include <QFile>
#include <QImage>

using namespace dbtest;

namespace {

// Checks the seeded sample schema through two connections: one as QSADMIN for DBA_ and ALL_ views
// across owners, one as TEASHOP for its own USER_ views and tables. The tests send SQL through
// rows(), which gives one string per result row with columns joined by '|' and NULL shown as
// <null>, and compare the list with literals in order. Expected counts are therefore tied to the
// seed's content. Connections are opened after the base set-up and released before the base
// tear-down, so neither outlives what the base class prepares.
class Seed : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        admin = connect(QStringLiteral("QSADMIN"));
        owner = connect(QStringLiteral("TEASHOP"));
    }
    void TearDown() override
    {
        admin.reset();
        owner.reset();
        SampleFixture::TearDown();
    }
    std::unique_ptr<TqzConnection> admin, owner;
};

} // namespace

// An interpreter change that alters the seed shows here; update the summary file when the
// change is meant.
TEST_F(Seed, DictionaryMatchesTheCheckedInSummary)
{
    QFile file(QStringLiteral(QS_SEED_SUMMARY));
    // ASSERT ends the test here, so an unreadable summary is reported as such and not as a
    // mismatch against an empty list.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Blank lines went in the split above and '#' lines go here, so the summary may be spaced and
    // annotated without affecting the comparison.
    expected.removeIf([](const QString& line) { return line.startsWith(QLatin1Char('#')); });
    // The ORDER BY matters because the lists are compared position by position; GROUP BY alone
    // promises no order.
    QStringList actual = rows(*admin, "SELECT OWNER, OBJECT_TYPE, STATUS, COUNT(*) FROM DBA_OBJECTS "
                                      "WHERE OWNER NOT IN ('SCOTT', 'READER', 'ADMIN') "
                                      "GROUP BY OWNER, OBJECT_TYPE, STATUS ORDER BY 1, 2, 3");
    // Each query selects its label as the first column, so a count arrives as "ROWS|n". These
    // lines must stand in the summary after the object lines and in this same sequence.
    actual
        << rows(*admin, "SELECT 'ROWS', COUNT(*) FROM TEASHOP.TEA_ORDER_LINE")
        << rows(*admin, "SELECT 'SALES', COUNT(*) FROM TEASHOP.TEA_SALES")
        << rows(*admin, "SELECT 'PRICE_HISTORY', COUNT(*) FROM TEASHOP.TEA_PRICE_HISTORY")
        << rows(*admin,
                "SELECT 'USERS', COUNT(*) FROM DBA_USERS WHERE USERNAME NOT IN ('SCOTT', 'READER', 'ADMIN')")
        << rows(*admin, "SELECT 'ROLES', COUNT(*) FROM DBA_ROLES")
        << rows(*admin, "SELECT 'RECYCLEBIN', COUNT(*) FROM DBA_RECYCLEBIN");
    // On a mismatch the message prints the actual list one entry per line, the same layout the
    // summary file uses.
    EXPECT_EQ(actual, expected) << actual.join('\n').toStdString();
}

TEST_F(Seed, DemonstrationUsersLogOnAsDocumented)
{
    for (const char* user : {"SYSTEM", "QSADMIN", "TEASHOP", "TEAREAD", "PERFSTAT"})
        EXPECT_NO_THROW(connect(QString::fromLatin1(user))) << user;
    EXPECT_NO_THROW(connect(QStringLiteral("QSADMIN"), QStringLiteral("SysDBA")));
    // Here the logon has to fail. ADD_FAILURE is reached only if connect() returns, and the catch
    // accepts only ORA-28000, Oracle's code for a locked account, so a refusal for another reason
    // also fails the test.
    try {
        connect(QStringLiteral("OLD_CLERK"));
        ADD_FAILURE() << "OLD_CLERK logged on";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-28000")) << e.message().toStdString();
    }
    EXPECT_EQ(
        rows(*owner,
             "SELECT USERNAME, ACCOUNT_STATUS, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE FROM USER_USERS"),
        QStringList{"TEASHOP|OPEN|TEA_DATA|TEMP"});
    // Only the row count is checked; the customer's name and kana can change in the seed without
    // breaking this.
    EXPECT_EQ(rows(*owner, "SELECT NAME, NAME_KANA FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 1").size(), 1);
    // Users are created at the database clock: the seed's fixed one, or the test's.
    EXPECT_EQ(
        rows(*admin,
             "SELECT USERNAME, CREATED FROM DBA_USERS WHERE USERNAME IN ('TEASHOP', 'SCOTT') ORDER BY 1"),
        (QStringList{"SCOTT|2026-12-14 10:30:15", "TEASHOP|2026-04-01 10:00:00"}));
}

TEST_F(Seed, ProductPictureIsAJpegInABlob)
{
    TqzQuery query;
    // The query borrows the fixture's connection. It is a local, so it is destroyed when the test
    // body ends, before TearDown resets owner.
    query.setConnection(owner.get());
    query.setSQL(
        QStringLiteral("SELECT PRODUCT_ID, PHOTO FROM TEA_PRODUCT WHERE PHOTO IS NOT NULL ORDER BY 1"));
    query.open();
    QStringList withPictures;
    for (; !query.eof(); query.next()) {
        withPictures << query.fields(0).asString();
        QImage image;
        // The picture needs its raw bytes, so the test reads the field itself instead of going
        // through rows(). ASSERT leaves the test at the first value that does not decode, since
        // its size would mean nothing.
        ASSERT_TRUE(image.loadFromData(query.fields(1).value().toByteArray(), "JPEG"));
        EXPECT_EQ(image.size(), QSize(8, 8));
    }
    // This also covers an empty result: with no rows the loop body never runs and its checks would
    // pass unnoticed.
    EXPECT_EQ(withPictures, (QStringList{"1", "2", "3"})) << "a few products have a picture";
    EXPECT_EQ(rows(*owner, "SELECT DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TEA_PRODUCT' AND "
                           "COLUMN_NAME = 'PHOTO'"),
              QStringList{"BLOB"});
}

// Oracle's semantics of queries over the dictionary: outer joins with and without matching
// rows, NULLs in conditions, ordering and grouping.
TEST_F(Seed, QueriesOverTheDictionaryFollowOracle)
{
    struct Case
    {
        const char* sql;
        // One string per row in result order, so a statement returning several rows needs an ORDER
        // BY.
        QStringList expected;
    };
    // Several cases depend on where a condition stands or on a partner case. In the first, the NOT
    // NULL test sits in the ON clause; in WHERE it would drop the CHAINED_ROWS row. The NOT IN
    // over DB_LINK gives 0 because that column holds NULLs, as the later grouping by DB_LINK
    // shows, while the same test over synonym table names gives 18. In the last, a NULL
    // SUBOBJECT_NAME makes DECODE return NULL, so the name appears without a trailing dot, and the
    // blank after '|' is DECODE's default for a status other than INVALID.
    const Case cases[] = {
        // Outer join: a row with a match and one without.
        {"SELECT T.TABLE_NAME, C.COMMENTS FROM USER_TABLES T LEFT JOIN USER_TAB_COMMENTS C "
         "ON C.TABLE_NAME = T.TABLE_NAME AND C.COMMENTS IS NOT NULL WHERE T.TABLE_NAME IN ('TEA_SHOP', "
         "'CHAINED_ROWS') ORDER BY 1",
         {"CHAINED_ROWS|<null>", QStringLiteral("TEA_SHOP|店舗")}},
        // No usage row for either index: NULLs, not missing rows.
        {"SELECT I.INDEX_NAME, NVL(U.USED, '(NULL)') FROM USER_INDEXES I LEFT OUTER JOIN USER_OBJECT_USAGE U "
         "ON U.INDEX_NAME = I.INDEX_NAME AND U.TABLE_NAME = I.TABLE_NAME WHERE I.TABLE_NAME = 'TEA_SHOP' "
         "ORDER BY 1",
         {"TEA_SHOP_PK|(NULL)", "TEA_SHOP_PREF_IX|(NULL)"}},
        // NULLs sort last ascending and first descending.
        {"SELECT TABLE_NAME, NUM_ROWS FROM USER_TABLES WHERE TABLE_NAME IN ('TEA_SHOP', 'TEA_CUSTOMER', "
         "'TEA_CATEGORY') "
         "ORDER BY NUM_ROWS",
         {"TEA_SHOP|6", "TEA_CATEGORY|8", "TEA_CUSTOMER|<null>"}},
        {"SELECT TABLE_NAME, NUM_ROWS FROM USER_TABLES WHERE TABLE_NAME IN ('TEA_SHOP', 'TEA_CUSTOMER', "
         "'TEA_CATEGORY') "
         "ORDER BY NUM_ROWS DESC",
         {"TEA_CUSTOMER|<null>", "TEA_CATEGORY|8", "TEA_SHOP|6"}},
        // COUNT(column) skips NULLs; '' is NULL, so "= ''" matches nothing.
        {"SELECT COUNT(*), COUNT(COMMENTS) FROM USER_COL_COMMENTS WHERE TABLE_NAME = 'TEA_PRODUCT'",
         {"11|4"}},
        {"SELECT COUNT(*) FROM USER_TAB_COMMENTS WHERE COMMENTS = ''", {"0"}},
        {"SELECT COUNT(*) FROM USER_TAB_COMMENTS WHERE COMMENTS IS NULL", {"8"}},
        // NOT IN over a list holding NULL is never true.
        {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME NOT IN (SELECT DB_LINK FROM ALL_SYNONYMS)",
         {"0"}},
        {"SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME NOT IN (SELECT TABLE_NAME FROM USER_SYNONYMS)",
         {"18"}},
        // Grouping, HAVING, and a NULL group sorted last.
        {"SELECT CONSTRAINT_TYPE, COUNT(*) FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'TEA_ORDER' GROUP BY "
         "CONSTRAINT_TYPE ORDER BY 1",
         {"C|4", "P|1", "R|2"}},
        {"SELECT TABLE_NAME FROM USER_INDEXES WHERE DROPPED = 'NO' GROUP BY TABLE_NAME HAVING COUNT(*) > 2 "
         "ORDER BY 1",
         {"TEA_CUSTOMER", "TEA_ORDER", "TEA_PRODUCT"}},
        {"SELECT DB_LINK, COUNT(*) FROM ALL_SYNONYMS WHERE OWNER IN ('TEASHOP', 'PUBLIC') GROUP BY DB_LINK "
         "ORDER BY 1",
         {"TEA_HQ_LINK|1", "<null>|2"}},
        // Aggregates over no rows: one row, COUNT 0 and NULL.
        {"SELECT COUNT(*), MAX(RNAME) FROM ALL_REFRESH WHERE ROWNER = 'TEAREAD'", {"0|<null>"}},
        // DECODE matches NULL with NULL; concatenation skips NULL.
        {"SELECT OBJECT_NAME || DECODE(SUBOBJECT_NAME, NULL, NULL, '.' || SUBOBJECT_NAME), DECODE(STATUS, "
         "'INVALID', '*', ' ') "
         "FROM USER_OBJECTS WHERE OBJECT_NAME IN ('TEA_OLD_PRICE_V', 'TEA_SHOP_LIST_V') ORDER BY 1",
         {"TEA_OLD_PRICE_V|*", "TEA_SHOP_LIST_V| "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The catch sits inside the loop, so a statement that raises an error is recorded under
        // its trace and the remaining cases still run.
        try {
            EXPECT_EQ(rows(*owner, QString::fromUtf8(c.sql)), c.expected);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
}

TEST_F(Seed, PartitionedTablesListTheirPartitions)
{
    // The upper bound of P2024. A range partition holds values strictly below its bound, so
    // 2025-01-01 itself belongs to P2025. The blank before the year is the sign position that
    // SYYYY asks for.
    const QString y2025 =
        QStringLiteral("TO_DATE(' 2025-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')");
    // Sorting by position and not by name keeps the defined order: P_KANTO comes first although
    // P_KANSAI precedes it alphabetically.
    EXPECT_EQ(
        rows(*admin,
             "SELECT TABLE_NAME, PARTITION_NAME, PARTITION_POSITION, SUBPARTITION_COUNT, TABLESPACE_NAME "
             "FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = 'TEASHOP' ORDER BY 1, 3"),
        (QStringList{"TEA_PRICE_HISTORY|P_KANTO|1|0|TEA_DATA", "TEA_PRICE_HISTORY|P_KANSAI|2|0|TEA_DATA",
                     "TEA_PRICE_HISTORY|P_KYUSHU|3|0|TEA_DATA", "TEA_PRICE_HISTORY|P_OTHER|4|0|TEA_DATA",
                     "TEA_SALES|P2024|1|2|TEA_DATA", "TEA_SALES|P2025|2|2|TEA_DATA",
                     "TEA_SALES|P2026|3|2|TEA_DATA", "TEA_SALES|PMAX|4|2|TEA_DATA"}));
    // The sort columns are not selected, so the values arrive as P_KYUSHU, P_OTHER, P2024, PMAX:
    // TEA_PRICE_HISTORY sorts before TEA_SALES, then position decides.
    EXPECT_EQ(rows(*owner, "SELECT HIGH_VALUE FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME IN ('P2024', "
                           "'PMAX', 'P_KYUSHU', 'P_OTHER') "
                           "ORDER BY TABLE_NAME, PARTITION_POSITION"),
              (QStringList{QStringLiteral("'福岡県', '鹿児島県'"), "DEFAULT", y2025, "MAXVALUE"}));
    EXPECT_EQ(rows(*owner, "SELECT TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT FROM "
                           "USER_PART_TABLES ORDER BY 1"),
              (QStringList{"TEA_PRICE_HISTORY|LIST|NONE|4", "TEA_SALES|RANGE|HASH|4"}));
    // The object list shows each partition as TABLE.PARTITION under its table's owner.
    EXPECT_EQ(
        rows(*admin,
             "SELECT A.OBJECT_NAME || '.' || A.SUBOBJECT_NAME FROM ALL_OBJECTS A WHERE A.OWNER = 'TEASHOP' "
             "AND A.OBJECT_TYPE = 'TABLE PARTITION' AND A.OBJECT_NAME = 'TEA_SALES' ORDER BY 1"),
        (QStringList{"TEA_SALES.P2024", "TEA_SALES.P2025", "TEA_SALES.P2026", "TEA_SALES.PMAX"}));
    // Four partitions with two hash subpartitions each give 8.
    EXPECT_EQ(
        rows(
            *admin,
            "SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_TYPE = 'TABLE SUBPARTITION' "
            "AND OBJECT_NAME = 'TEA_SALES'"),
        QStringList{"8"});
    EXPECT_EQ(rows(*owner, "SELECT INDEX_NAME, COUNT(*) FROM USER_IND_PARTITIONS GROUP BY INDEX_NAME"),
              QStringList{"TEA_SALES_SHOP_IX|4"});
    // A partitioned table reports a NULL tablespace because storage belongs to its partitions; the
    // plain TEA_SHOP names its own.
    EXPECT_EQ(rows(*owner, "SELECT TABLE_NAME, PARTITIONED, TABLESPACE_NAME FROM USER_TABLES "
                           "WHERE TABLE_NAME IN ('TEA_SALES', 'TEA_PRICE_HISTORY', 'TEA_SHOP') ORDER BY 1"),
              (QStringList{"TEA_PRICE_HISTORY|YES|<null>", "TEA_SALES|YES|<null>", "TEA_SHOP|NO|TEA_DATA"}));
    // The rows sit in their partitions: dropping one takes only its year.
    const QStringList before = rows(
        *owner,
        "SELECT COUNT(*) FROM TEA_SALES WHERE SOLD_ON < DATE '2025-01-01' OR SOLD_ON >= DATE '2026-01-01'");
    // This changes the table, so it has to follow the checks above that expect four partitions,
    // and the count of rows outside 2025 taken just before it.
    exec(*owner, "ALTER TABLE TEA_SALES DROP PARTITION P2025");
    // The total now has to equal the earlier count of rows outside 2025. A row with a NULL SOLD_ON
    // would upset this, as neither date condition would have counted it.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_SALES"), before);
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_SALES WHERE SOLD_ON >= DATE '2027-01-01'"),
              QStringList{"4"});
    // value(0) yields an empty string for an empty list and toInt() turns that into 0, so a
    // missing result fails the check instead of reading past the end.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_PRICE_HISTORY WHERE REGION IN ('静岡県', '北海道')")
                      .value(0)
                      .toInt() > 0,
              true);
}
