// The seed's storage forms as the object editors read them (index-organized, temporary and
// clustered tables, clusters, the materialized view with its log and refresh group, triggers
// on chosen columns), and their DDL run back: dropped, created again from the seed's own
// statements, the dictionary answers the same.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/seed/sampleseed.h"

#include <QFile>

using namespace dbtest;

namespace {

class SeedObjects : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        owner = connect(QStringLiteral("TEASHOP"));
    }
    void TearDown() override
    {
        owner.reset();
        SampleFixture::TearDown();
    }

    // Every query's rows (or its error), each prefixed with its query, so that a difference
    // names its view.
    QStringList answers(const std::vector<const char*>& queries)
    {
        QStringList out;
        for (const char* query : queries) {
            const QString prefix = QString::fromUtf8(query).left(40) + QLatin1String(" => ");
            try {
                for (const QString& row : rows(*owner, QString::fromUtf8(query)))
                    out << prefix + row;
            } catch (const EDatabaseError& e) {
                out << prefix + e.message();
            }
        }
        return out;
    }

    std::unique_ptr<TqzConnection> owner;
};

// The statements of the seed script that start with one of the beginnings (blanks folded).
QStringList seedStatements(const QStringList& beginnings)
{
    QFile file(QStringLiteral(QS_SEED_DIR "/teashop_objects.sql"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    for (const QString& statement : sample::SplitScript(QString::fromUtf8(file.readAll()))) {
        const QString folded = statement.simplified();
        for (const QString& beginning : beginnings)
            if (folded.startsWith(beginning))
                out << statement;
    }
    return out;
}

} // namespace

TEST_F(SeedObjects, AnswerInTheViewsTheEditorsRead)
{
    const SqlCase cases[] = {
        // The trigger on two columns with its condition.
        {"SELECT TRIGGER_TYPE, TRIGGERING_EVENT, WHEN_CLAUSE, STATUS FROM USER_TRIGGERS "
         "WHERE TABLE_NAME IN ('TEA_ORDER', 'TEA_PRODUCT') ORDER BY TRIGGER_NAME",
         {"BEFORE EACH ROW|INSERT OR UPDATE|NEW.STATUS <> 'NEW'|ENABLED",
          "AFTER STATEMENT|DELETE|<null>|DISABLED"}},
        {"SELECT COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE FROM USER_TRIGGER_COLS "
         "WHERE TRIGGER_NAME = 'TEA_ORDER_BIU' ORDER BY COLUMN_NAME",
         {"SHOP_CODE|YES|NONE", "STATUS|YES|NEW IN OUT"}},
        // The materialized view, its master's log and the refresh group.
        {"SELECT CONTAINER_NAME, REFRESH_MODE, REFRESH_METHOD, UPDATABLE, TO_CHAR(LAST_REFRESH_DATE, "
         "'YYYY-MM-DD') FROM USER_MVIEWS",
         {"TEA_SALES_MONTHLY_MV|DEMAND|COMPLETE|N|2026-04-01"}},
        {"SELECT INMEMORY, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'TEA_SALES_MONTHLY_MV'",
         {"ENABLED|TEA_DATA"}},
        {"SELECT COUNT(*) FROM TEA_SALES_MONTHLY_MV", {"48"}},
        {"SELECT MASTER, LOG_TABLE, ROWIDS, PRIMARY_KEY, FILTER_COLUMNS, SEQUENCE, INCLUDE_NEW_VALUES "
         "FROM USER_MVIEW_LOGS",
         {"TEA_ORDER|MLOG$_TEA_ORDER|YES|YES|YES|NO|YES"}},
        {"SELECT RNAME, TO_CHAR(NEXT_DATE, 'YYYY-MM-DD HH24:MI'), INTERVAL, IMPLICIT_DESTROY FROM "
         "USER_REFRESH",
         {"TEA_NIGHTLY_RG|2026-04-02 02:00|TRUNC(SYSDATE) + 1 + 2/24|N"}},
        {"SELECT NAME, TYPE, RNAME FROM USER_REFRESH_CHILDREN",
         {"TEA_SALES_MONTHLY_MV|SNAPSHOT|TEA_NIGHTLY_RG"}},
        // A hash cluster and an index cluster, each holding a table.
        {"SELECT CLUSTER_NAME, CLUSTER_TYPE, KEY_SIZE, HASHKEYS, TABLESPACE_NAME FROM USER_CLUSTERS "
         "ORDER BY 1",
         {"TEA_ORDER_CLU|INDEX|1024|0|TEA_DATA", "TEA_SHOP_CLU|HASH|512|53|TEA_DATA"}},
        {"SELECT CLUSTER_NAME, CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS ORDER BY 1",
         {"TEA_ORDER_CLU|ORDER_ID|TEA_ORDER_MEMO|ORDER_ID",
          "TEA_SHOP_CLU|SHOP_CODE|TEA_SHOP_NOTE|SHOP_CODE"}},
        {"SELECT TABLE_NAME, CLUSTER_NAME FROM USER_TABLES WHERE CLUSTER_NAME IS NOT NULL ORDER BY 1",
         {"TEA_ORDER_MEMO|TEA_ORDER_CLU", "TEA_SHOP_NOTE|TEA_SHOP_CLU"}},
        {"SELECT INDEX_NAME, INDEX_TYPE, TABLE_NAME, TABLE_TYPE FROM USER_INDEXES WHERE INDEX_TYPE = "
         "'CLUSTER'",
         {"TEA_ORDER_CLU_IX|CLUSTER|TEA_ORDER_CLU|CLUSTER"}},
        // The index-organized table, its key index and its overflow segment.
        {"SELECT IOT_TYPE, IOT_NAME, TABLESPACE_NAME, PCT_FREE FROM USER_TABLES "
         "WHERE TABLE_NAME = 'TEA_STOCK' OR IOT_NAME = 'TEA_STOCK' ORDER BY IOT_TYPE",
         {"IOT|<null>|<null>|10", "IOT_OVERFLOW|TEA_STOCK|TEA_DATA|20"}},
        {"SELECT INDEX_NAME, INDEX_TYPE, PCT_THRESHOLD, INCLUDE_COLUMN FROM USER_INDEXES "
         "WHERE TABLE_NAME = 'TEA_STOCK'",
         {"TEA_STOCK_PK|IOT - TOP|20|3"}},
        {"SELECT COUNT(*), SUM(QUANTITY) FROM TEA_STOCK", {"36|882"}},
        // The global temporary table.
        {"SELECT TEMPORARY, DURATION, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'TEA_CART_TMP'",
         {"Y|SYS$SESSION|<null>"}},
    };
    for (const SqlCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(rows(*owner, QString::fromUtf8(c.sql)), c.rows);
    }
}

// Rows of the temporary table stay with the session that wrote them, past its COMMIT.
TEST_F(SeedObjects, TheCartKeepsEachSessionsRows)
{
    auto other = connect(QStringLiteral("TEASHOP"));
    exec(*owner, "INSERT INTO TEA_CART_TMP (CUSTOMER_ID, PRODUCT_ID) VALUES (1, 2)");
    exec(*owner, "COMMIT");
    EXPECT_EQ(rows(*owner, "SELECT CUSTOMER_ID, PRODUCT_ID, QUANTITY FROM TEA_CART_TMP"),
              QStringList{"1|2|1"});
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM TEA_CART_TMP"), QStringList{"0"});
}

TEST_F(SeedObjects, DdlRunsBackToTheSameDictionary)
{
    struct Unit
    {
        const char* name;
        std::vector<const char*> drop;
        QStringList beginnings; // of the seed statements that make it again
        std::vector<const char*> queries;
    };
    const Unit units[] = {
        {"index-organized table",
         {"DROP TABLE TEA_STOCK PURGE"},
         {"CREATE TABLE TEA_STOCK ", "COMMENT ON TABLE TEA_STOCK ", "INSERT INTO TEA_STOCK ",
          "UPDATE TEA_STOCK "},
         {"SELECT IOT_TYPE, IOT_NAME, TABLESPACE_NAME, PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = "
          "'TEA_STOCK' OR IOT_NAME = 'TEA_STOCK' ORDER BY 1",
          "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, CHAR_LENGTH, NULLABLE, DATA_DEFAULT "
          "FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TEA_STOCK' ORDER BY COLUMN_ID",
          "SELECT INDEX_NAME, INDEX_TYPE, UNIQUENESS, TABLESPACE_NAME, PCT_THRESHOLD, INCLUDE_COLUMN FROM "
          "USER_INDEXES WHERE TABLE_NAME = 'TEA_STOCK'",
          "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, INDEX_NAME FROM USER_CONSTRAINTS WHERE TABLE_NAME = "
          "'TEA_STOCK' AND CONSTRAINT_TYPE = 'P'",
          "SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'TEA_STOCK'",
          "SELECT COUNT(*), SUM(QUANTITY), COUNT(NOTE) FROM TEA_STOCK"}},
        {"global temporary table",
         {"DROP TABLE TEA_CART_TMP PURGE"},
         {"CREATE GLOBAL TEMPORARY TABLE TEA_CART_TMP ", "COMMENT ON TABLE TEA_CART_TMP "},
         {"SELECT TEMPORARY, DURATION, TABLESPACE_NAME, IOT_TYPE FROM USER_TABLES WHERE TABLE_NAME = "
          "'TEA_CART_TMP'",
          "SELECT COLUMN_NAME, DATA_TYPE, DATA_PRECISION, NULLABLE, DATA_DEFAULT FROM USER_TAB_COLUMNS "
          "WHERE TABLE_NAME = 'TEA_CART_TMP' ORDER BY COLUMN_ID",
          "SELECT COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'TEA_CART_TMP'"}},
        {"hash cluster and its table",
         {"DROP CLUSTER TEA_SHOP_CLU INCLUDING TABLES"},
         {"CREATE CLUSTER TEA_SHOP_CLU ", "CREATE TABLE TEA_SHOP_NOTE ", "COMMENT ON TABLE TEA_SHOP_NOTE ",
          "INSERT INTO TEA_SHOP_NOTE "},
         {"SELECT CLUSTER_TYPE, KEY_SIZE, HASHKEYS, TABLESPACE_NAME, PCT_FREE, INI_TRANS FROM USER_CLUSTERS "
          "WHERE CLUSTER_NAME = 'TEA_SHOP_CLU'",
          "SELECT HASH_EXPRESSION FROM USER_CLUSTER_HASH_EXPRESSIONS WHERE CLUSTER_NAME = 'TEA_SHOP_CLU'",
          "SELECT CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS WHERE CLUSTER_NAME = "
          "'TEA_SHOP_CLU'",
          "SELECT TABLE_NAME, CLUSTER_NAME, TABLESPACE_NAME FROM USER_TABLES WHERE CLUSTER_NAME = "
          "'TEA_SHOP_CLU'",
          "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME IN "
          "('TEA_SHOP_CLU', 'TEA_SHOP_NOTE') ORDER BY TABLE_NAME, COLUMN_ID",
          "SELECT CONSTRAINT_TYPE, DECODE(GENERATED, 'USER NAME', CONSTRAINT_NAME), COUNT(*) FROM "
          "USER_CONSTRAINTS WHERE TABLE_NAME = 'TEA_SHOP_NOTE' GROUP BY CONSTRAINT_TYPE, "
          "DECODE(GENERATED, 'USER NAME', CONSTRAINT_NAME) ORDER BY 1",
          "SELECT COUNT(*) FROM TEA_SHOP_NOTE"}},
        {"index cluster, its index and its table",
         {"DROP CLUSTER TEA_ORDER_CLU INCLUDING TABLES"},
         {"CREATE CLUSTER TEA_ORDER_CLU ", "CREATE INDEX TEA_ORDER_CLU_IX ", "CREATE TABLE TEA_ORDER_MEMO ",
          "INSERT INTO TEA_ORDER_MEMO "},
         {"SELECT CLUSTER_TYPE, KEY_SIZE, HASHKEYS, TABLESPACE_NAME FROM USER_CLUSTERS WHERE CLUSTER_NAME = "
          "'TEA_ORDER_CLU'",
          "SELECT INDEX_NAME, INDEX_TYPE, TABLE_NAME, TABLE_TYPE, TABLESPACE_NAME FROM USER_INDEXES WHERE "
          "TABLE_NAME = 'TEA_ORDER_CLU'",
          "SELECT CLU_COLUMN_NAME, TABLE_NAME, TAB_COLUMN_NAME FROM USER_CLU_COLUMNS WHERE CLUSTER_NAME = "
          "'TEA_ORDER_CLU'",
          "SELECT COUNT(*) FROM TEA_ORDER_MEMO"}},
        {"materialized view log",
         {"DROP MATERIALIZED VIEW LOG ON TEA_ORDER"},
         {"CREATE MATERIALIZED VIEW LOG ON TEA_ORDER "},
         {"SELECT MASTER, LOG_TABLE, ROWIDS, PRIMARY_KEY, OBJECT_ID, FILTER_COLUMNS, SEQUENCE, "
          "INCLUDE_NEW_VALUES FROM USER_MVIEW_LOGS",
          "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'MLOG$_TEA_ORDER' ORDER BY "
          "COLUMN_ID"}},
        {"materialized view in its refresh group",
         {"BEGIN DBMS_REFRESH.DESTROY('TEASHOP.TEA_NIGHTLY_RG'); END;",
          "DROP MATERIALIZED VIEW TEA_SALES_MONTHLY_MV"},
         {"CREATE MATERIALIZED VIEW TEA_SALES_MONTHLY_MV ", "COMMENT ON MATERIALIZED VIEW ",
          "BEGIN DBMS_REFRESH.MAKE("},
         {"SELECT MVIEW_NAME, CONTAINER_NAME, QUERY, REFRESH_MODE, REFRESH_METHOD, UPDATABLE, "
          "REWRITE_ENABLED FROM USER_MVIEWS",
          "SELECT INMEMORY, INMEMORY_PRIORITY, TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = "
          "'TEA_SALES_MONTHLY_MV'",
          "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'TEA_SALES_MONTHLY_MV' "
          "ORDER BY COLUMN_ID",
          "SELECT TABLE_TYPE, COMMENTS FROM USER_TAB_COMMENTS WHERE TABLE_NAME = 'TEA_SALES_MONTHLY_MV'",
          "SELECT RNAME, NEXT_DATE, INTERVAL, IMPLICIT_DESTROY, REFRESH_AFTER_ERRORS FROM USER_REFRESH",
          "SELECT NAME, TYPE, RNAME FROM USER_REFRESH_CHILDREN",
          "SELECT COUNT(*), SUM(AMOUNT) FROM TEA_SALES_MONTHLY_MV"}},
        {"triggers",
         {"DROP TRIGGER TEA_ORDER_BIU", "DROP TRIGGER TEA_PRODUCT_AUD"},
         {"CREATE OR REPLACE TRIGGER TEA_ORDER_BIU ", "CREATE OR REPLACE TRIGGER TEA_PRODUCT_AUD "},
         {"SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, TABLE_NAME, REFERENCING_NAMES, WHEN_CLAUSE, "
          "STATUS, DESCRIPTION, TRIGGER_BODY FROM USER_TRIGGERS ORDER BY 1",
          "SELECT TRIGGER_NAME, COLUMN_NAME, COLUMN_LIST, COLUMN_USAGE FROM USER_TRIGGER_COLS ORDER BY 1, 2",
          "SELECT NAME, LINE, TEXT FROM USER_SOURCE WHERE TYPE = 'TRIGGER' ORDER BY 1, 2"}},
    };
    for (const Unit& unit : units) {
        SCOPED_TRACE(unit.name);
        const QStringList before = answers(unit.queries);
        ASSERT_FALSE(before.isEmpty());
        const QStringList statements = seedStatements(unit.beginnings);
        ASSERT_GE(statements.size(), unit.beginnings.size()) << statements.join('\n').toStdString();
        for (const char* drop : unit.drop)
            EXPECT_EQ(error(*owner, QString::fromUtf8(drop)), "") << drop;
        EXPECT_NE(answers(unit.queries), before);
        for (const QString& statement : statements)
            EXPECT_EQ(error(*owner, statement), "") << statement.toStdString();
        exec(*owner, "COMMIT");
        EXPECT_EQ(answers(unit.queries), before);
    }
}
