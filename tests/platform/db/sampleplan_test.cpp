// EXPLAIN PLAN into the plan table, read back as the plan frame reads it (in ID order), and
// savepoints around it as the frame uses them.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class Plans : public SeedUsersFixture
{
protected:
    // The plan of a statement as an indented tree: operation, options, object, cost,
    // cardinality and the predicates.
    QStringList plan(TqzConnection& c, const QString& statement)
    {
        exec(c, "DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'VKQ'");
        exec(c, QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKQ' INTO PLAN_TABLE FOR ") + statement);
        return tree(c, QStringLiteral("VKQ"));
    }

    QStringList tree(TqzConnection& c, const QString& id)
    {
        QStringList out;
        const QStringList lines =
            rows(c, QStringLiteral(
                        "SELECT DEPTH, OPERATION, OPTIONS, OBJECT_NAME, COST, CARDINALITY, "
                        "ACCESS_PREDICATES, FILTER_PREDICATES FROM PLAN_TABLE WHERE STATEMENT_ID = '%1' "
                        "ORDER BY ID")
                        .arg(id));
        for (const QString& line : lines) {
            const QStringList f = line.split(QLatin1Char('|'));
            QString text = QString(f[0].toInt() * 2, QLatin1Char(' ')) + f[1];
            for (int i : {2, 3})
                if (f[i] != QLatin1String("<null>"))
                    text += QLatin1Char(' ') + f[i];
            text += QStringLiteral(" cost=%1 rows=%2").arg(f[4], f[5]);
            if (f[6] != QLatin1String("<null>"))
                text += QStringLiteral(" access(%1)").arg(f[6]);
            if (f[7] != QLatin1String("<null>"))
                text += QStringLiteral(" filter(%1)").arg(f[7]);
            out << text;
        }
        return out;
    }
};

} // namespace

TEST_F(Plans, TreesFollowTheIndexesAndThePredicates)
{
    struct Case
    {
        const char* name;
        const char* sql;
        QStringList expected;
    };
    const Case cases[] = {
        // A unique key compared with a constant: the unique scan and the row by its ROWID.
        {"point query by primary key",
         "SELECT NAME FROM TEA_PRODUCT WHERE PRODUCT_ID = 7",
         {"SELECT STATEMENT cost=2 rows=1", "  TABLE ACCESS BY INDEX ROWID TEA_PRODUCT cost=2 rows=1",
          "    INDEX UNIQUE SCAN TEA_PRODUCT_PK cost=2 rows=1 access(\"PRODUCT_ID\"=7)"}},
        // No index on the column: the whole table, the condition as a filter.
        {"full scan with a filter",
         "SELECT * FROM TEA_CUSTOMER WHERE POINTS > 100",
         {"SELECT STATEMENT cost=4 rows=6",
          "  TABLE ACCESS FULL TEA_CUSTOMER cost=4 rows=6 filter(\"POINTS\">100)"}},
        // The inner table's key index probed with the outer table's column.
        {"join probing an index",
         "SELECT O.ORDER_ID, L.PRICE FROM TEA_ORDER O, TEA_ORDER_LINE L "
         "WHERE L.ORDER_ID = O.ORDER_ID AND O.SHOP_CODE = 'TKY1'",
         {"SELECT STATEMENT cost=72 rows=66", "  NESTED LOOPS cost=72 rows=66",
          "    TABLE ACCESS FULL TEA_ORDER cost=6 rows=33 filter(\"O\".\"SHOP_CODE\"='TKY1')",
          "    TABLE ACCESS BY INDEX ROWID TEA_ORDER_LINE cost=2 rows=2",
          "      INDEX RANGE SCAN TEA_ORDER_LINE_PK cost=2 rows=2 "
          "access(\"L\".\"ORDER_ID\"=\"O\".\"ORDER_ID\")"}},
        // No index on either join column: a hash join of two full scans.
        {"hash join without an index",
         "SELECT L.ORDER_ID, P.NAME FROM TEA_ORDER_LINE L JOIN TEA_PRODUCT P ON P.GRAMS = L.QUANTITY",
         {"SELECT STATEMENT cost=12 rows=380",
          "  HASH JOIN cost=12 rows=380 access(\"P\".\"GRAMS\"=\"L\".\"QUANTITY\")",
          "    TABLE ACCESS FULL TEA_ORDER_LINE cost=9 rows=380",
          "    TABLE ACCESS FULL TEA_PRODUCT cost=2 rows=40"}},
        {"order by",
         "SELECT NAME FROM TEA_SHOP ORDER BY NAME",
         {"SELECT STATEMENT cost=3 rows=6", "  SORT ORDER BY cost=3 rows=6",
          "    TABLE ACCESS FULL TEA_SHOP cost=2 rows=6"}},
        {"group by",
         "SELECT SHOP_CODE, COUNT(*) FROM TEA_ORDER GROUP BY SHOP_CODE",
         {"SELECT STATEMENT cost=7 rows=20", "  HASH GROUP BY cost=7 rows=20",
          "    TABLE ACCESS FULL TEA_ORDER cost=6 rows=200"}},
        {"aggregate without groups",
         "SELECT COUNT(*) FROM TEA_SHOP",
         {"SELECT STATEMENT cost=2 rows=1", "  SORT AGGREGATE cost=2 rows=1",
          "    TABLE ACCESS FULL TEA_SHOP cost=2 rows=6"}},
        // The expression of a function-based index matches the condition's.
        {"function-based index",
         "SELECT PRODUCT_ID FROM TEA_PRODUCT WHERE UPPER(NAME) = 'X'",
         {"SELECT STATEMENT cost=2 rows=1", "  TABLE ACCESS BY INDEX ROWID TEA_PRODUCT cost=2 rows=1",
          "    INDEX RANGE SCAN TEA_PRODUCT_UPPER_NAME_IX cost=2 rows=1 access(UPPER(\"NAME\")='X')"}},
        {"an unusable index is not used",
         "SELECT NAME FROM TEA_SHOP WHERE PREFECTURE = 'X'",
         {"SELECT STATEMENT cost=2 rows=1",
          "  TABLE ACCESS FULL TEA_SHOP cost=2 rows=1 filter(\"PREFECTURE\"='X')"}},
        {"an invisible index is not used",
         "SELECT NAME FROM TEA_CUSTOMER WHERE NAME_KANA = 'X'",
         {"SELECT STATEMENT cost=4 rows=1",
          "  TABLE ACCESS FULL TEA_CUSTOMER cost=4 rows=1 filter(\"NAME_KANA\"='X')"}},
        // Rows of a DELETE come straight from the index.
        {"delete by key",
         "DELETE FROM TEA_ORDER WHERE ORDER_ID = :ID",
         {"DELETE STATEMENT cost=2 rows=1", "  DELETE TEA_ORDER cost=2 rows=1",
          "    INDEX UNIQUE SCAN TEA_ORDER_PK cost=2 rows=1 access(\"ORDER_ID\"=:ID)"}},
        {"a view over a join",
         "SELECT * FROM TEA_PRODUCT_V WHERE CATEGORY_NAME = 'X'",
         {"SELECT STATEMENT cost=82 rows=40", "  VIEW TEA_PRODUCT_V cost=82 rows=40",
          "    NESTED LOOPS cost=82 rows=40", "      TABLE ACCESS FULL TEA_PRODUCT cost=2 rows=40",
          "      TABLE ACCESS BY INDEX ROWID TEA_CATEGORY cost=2 rows=1",
          "        INDEX UNIQUE SCAN TEA_CATEGORY_PK cost=2 rows=1 "
          "access(\"C\".\"CATEGORY_ID\"=\"P\".\"CATEGORY_ID\")"}},
        {"insert of values",
         "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('X', 'Y')",
         {"INSERT STATEMENT cost=1 rows=1", "  LOAD TABLE CONVENTIONAL TEA_SHOP cost=1 rows=1"}},
        {"dual", "SELECT SYSDATE FROM DUAL", {"SELECT STATEMENT cost=2 rows=1", "  FAST DUAL cost=2 rows=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plan(*owner, QString::fromUtf8(c.sql)), c.expected);
    }
}

// The same conjuncts give the same rows whether an index reads them or a filter does, so the
// plan through a useful index costs less than the one without it.
TEST_F(Plans, AnIndexKeepsTheRowEstimateAndLowersTheCost)
{
    const char* const drivingJoin =
        "select o.order_id, c.name from teashop.tea_order o, teashop.tea_customer c "
        "where o.customer_id = c.customer_id and o.staff_id = 3 and o.shop_code = 'TKY1'";
    // The index reads the second table alone; the join condition is the hash join's.
    const char* const hashJoin = "select o.order_id, c.name from teashop.tea_customer c, teashop.tea_order o "
                                 "where o.staff_id = c.points and o.shop_code = 'TKY1'";
    const struct
    {
        const char* sql;
        const char* columns;
    } cases[] = {
        {drivingJoin, "STAFF_ID, SHOP_CODE"},
        {drivingJoin, "SHOP_CODE, STAFF_ID"},
        {drivingJoin, "STAFF_ID"},
        {hashJoin, "SHOP_CODE"},
    };
    const auto orderRows = [](const QStringList& tree) {
        for (const QString& line : tree)
            if (line.contains(QLatin1String("TABLE ACCESS")) && line.contains(QLatin1String(" TEA_ORDER ")))
                return line.section(QStringLiteral(" rows="), 1).section(QLatin1Char(' '), 0, 0);
        return QString();
    };
    const auto costOf = [](const QStringList& tree) {
        return tree.value(0).section(QStringLiteral("cost="), 1).section(QLatin1Char(' '), 0, 0).toLongLong();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 / %2").arg(QLatin1String(c.sql), QLatin1String(c.columns)).toStdString());
        const QStringList without = plan(*owner, QLatin1String(c.sql));
        ASSERT_FALSE(orderRows(without).isEmpty()) << without.join('\n').toStdString();
        exec(*owner,
             QStringLiteral("CREATE INDEX TEA_ORDER_TRY_IX ON TEA_ORDER (%1)").arg(QLatin1String(c.columns)));
        const QStringList with = plan(*owner, QLatin1String(c.sql));
        exec(*owner, "DROP INDEX TEA_ORDER_TRY_IX");
        EXPECT_TRUE(with.join('\n').contains(QLatin1String("INDEX RANGE SCAN TEA_ORDER_TRY_IX")))
            << with.join('\n').toStdString();
        EXPECT_EQ(orderRows(with), orderRows(without)) << with.join('\n').toStdString();
        EXPECT_LT(costOf(with), costOf(without)) << with.join('\n').toStdString() << '\n'
                                                 << without.join('\n').toStdString();
    }
}

TEST_F(Plans, CreateTableAsSelectLoadsTheQuerysRows)
{
    // The new table's load over the query's plan; nothing is created.
    EXPECT_EQ(plan(*owner, "CREATE TABLE SHOP_COPY (CODE, NAME) TABLESPACE TEA_DATA AS "
                           "SELECT SHOP_CODE, NAME FROM TEA_SHOP WHERE PREFECTURE = 'TOKYO'"),
              (QStringList{"CREATE TABLE STATEMENT cost=3 rows=1", "  LOAD AS SELECT SHOP_COPY cost=3 rows=1",
                           "    TABLE ACCESS FULL TEA_SHOP cost=2 rows=1 filter(\"PREFECTURE\"='TOKYO')"}));
    EXPECT_EQ(rows(*owner, "SELECT OBJECT_OWNER FROM PLAN_TABLE WHERE OPERATION = 'LOAD AS SELECT'"),
              QStringList{"TEASHOP"});
    EXPECT_EQ(error(*owner, "SELECT * FROM SHOP_COPY"), "ORA-00942: table or view does not exist");
}

TEST_F(Plans, PlanRowsBelongToTheSessionAndItsTransaction)
{
    database->setLockTimeout(200);
    // The frame's sequence: savepoint, explain, read, roll back to the savepoint.
    exec(*owner, "SAVEPOINT SV1");
    exec(*owner, "EXPLAIN PLAN SET STATEMENT_ID = 'VKQ' INTO PLAN_TABLE FOR SELECT * FROM TEA_SHOP");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'VKQ'"), QStringList{"2"});
    // Another session never sees them.
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"0"});
    exec(*owner, "ROLLBACK WORK TO SV1");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"0"});
    // The savepoint came before the first write: the transaction ended, nothing holds the
    // write lock.
    EXPECT_EQ(error(*admin, "UPDATE TEASHOP.TEA_SHOP SET PHONE = PHONE WHERE SHOP_CODE = 'TKY1'"), "");
    exec(*admin, "ROLLBACK");

    // Committed plan rows stay the session's own; the default statement id is NULL.
    exec(*owner, "EXPLAIN PLAN FOR SELECT 1 FROM DUAL");
    exec(*owner, "COMMIT");
    EXPECT_EQ(rows(*owner, "SELECT NVL(STATEMENT_ID, '-'), OPERATION FROM PLAN_TABLE ORDER BY ID"),
              (QStringList{"-|SELECT STATEMENT", "-|FAST DUAL"}));
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"0"});

    // A session whose first plan comes inside a transaction that is then rolled back keeps
    // its rows its own afterwards.
    exec(*admin, "UPDATE TEASHOP.TEA_SHOP SET PHONE = PHONE WHERE SHOP_CODE = 'TKY1'");
    exec(*admin, "EXPLAIN PLAN SET STATEMENT_ID = 'A' FOR SELECT * FROM TEASHOP.TEA_SHOP");
    exec(*admin, "ROLLBACK");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"0"});
    exec(*admin, "EXPLAIN PLAN SET STATEMENT_ID = 'A' FOR SELECT * FROM TEASHOP.TEA_SHOP");
    exec(*admin, "COMMIT");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"2"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'A'"), QStringList{"0"});
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM PLAN_TABLE"), QStringList{"0"});
}

TEST_F(Plans, ExplainChecksTheStatementAsRunningItWould)
{
    struct Case
    {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"EXPLAIN PLAN FOR SELECT * FROM NO_SUCH_TABLE", "ORA-00942: table or view does not exist"},
        {"EXPLAIN PLAN FOR SELECT NO_SUCH_COLUMN FROM TEA_SHOP",
         "ORA-00904: \"NO_SUCH_COLUMN\": invalid identifier"},
        {"EXPLAIN PLAN SELECT 1 FROM DUAL", "ORA-00905: missing keyword"},
        {"EXPLAIN PLAN SET STATEMENT_ID = 1 FOR SELECT 1 FROM DUAL", "ORA-01780: string literal required"},
        {"EXPLAIN PLAN INTO NO_PLAN FOR SELECT 1 FROM DUAL", "ORA-00942: table or view does not exist"},
        {"EXPLAIN PLAN FOR COMMIT",
         "ORA-03001: unimplemented feature (sample database: EXPLAIN PLAN of this statement)"},
        // CREATE TABLE ... AS SELECT: its name must be free and its query must resolve.
        {"EXPLAIN PLAN FOR CREATE TABLE TEA_SHOP AS SELECT * FROM TEA_SHOP",
         "ORA-00955: name is already used by an existing object"},
        {"EXPLAIN PLAN FOR CREATE TABLE SHOP_COPY AS SELECT * FROM NO_SUCH_TABLE",
         "ORA-00942: table or view does not exist"},
        {"EXPLAIN PLAN FOR CREATE TABLE TEASHOP.SHOP_COPY AS SELECT * FROM TEA_SHOP", ""},
        {"EXPLAIN PLAN FOR CREATE TABLE SYS.SHOP_COPY AS SELECT * FROM TEA_SHOP",
         "ORA-01031: insufficient privileges"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM PLAN_TABLE WHERE OPERATION <> 'CREATE TABLE STATEMENT' AND "
                           "PARENT_ID IS NULL"),
              QStringList{"0"});

    // A plan table of one's own takes the rows when named.
    exec(*owner,
         "CREATE TABLE MY_PLAN (STATEMENT_ID VARCHAR2(30), PLAN_ID NUMBER, TIMESTAMP DATE, "
         "OPERATION VARCHAR2(30), OPTIONS VARCHAR2(255), OBJECT_OWNER VARCHAR2(128), OBJECT_NAME "
         "VARCHAR2(128), "
         "OBJECT_ALIAS VARCHAR2(261), OBJECT_INSTANCE NUMBER, OBJECT_TYPE VARCHAR2(30), OPTIMIZER "
         "VARCHAR2(255), "
         "SEARCH_COLUMNS NUMBER, ID NUMBER, PARENT_ID NUMBER, DEPTH NUMBER, POSITION NUMBER, COST NUMBER, "
         "CARDINALITY NUMBER, BYTES NUMBER, CPU_COST NUMBER, IO_COST NUMBER, ACCESS_PREDICATES "
         "VARCHAR2(4000), "
         "FILTER_PREDICATES VARCHAR2(4000), QBLOCK_NAME VARCHAR2(128))");
    exec(*owner,
         "EXPLAIN PLAN SET STATEMENT_ID = 'MINE' INTO MY_PLAN FOR SELECT NAME FROM TEA_SHOP ORDER BY NAME");
    EXPECT_EQ(
        rows(*owner, "SELECT ID, NVL(TO_CHAR(PARENT_ID), '-'), POSITION, OPERATION, OPTIMIZER FROM MY_PLAN "
                     "ORDER BY ID"),
        (QStringList{"0|-|3|SELECT STATEMENT|ALL_ROWS", "1|0|1|SORT|<null>", "2|1|1|TABLE ACCESS|<null>"}));
}

TEST_F(Plans, SavepointsUndoOnlyWhatCameAfterThem)
{
    const QString phone = QStringLiteral("SELECT PHONE FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1'");
    const QStringList original = rows(*owner, phone);
    exec(*owner, "UPDATE TEA_SHOP SET PHONE = '1' WHERE SHOP_CODE = 'TKY1'");
    exec(*owner, "SAVEPOINT A");
    exec(*owner, "UPDATE TEA_SHOP SET PHONE = '2' WHERE SHOP_CODE = 'TKY1'");
    exec(*owner, "SAVEPOINT B");
    exec(*owner, "UPDATE TEA_SHOP SET PHONE = '3' WHERE SHOP_CODE = 'TKY1'");
    exec(*owner, "ROLLBACK TO SAVEPOINT B");
    EXPECT_EQ(rows(*owner, phone), QStringList{"2"});
    exec(*owner, "ROLLBACK WORK TO A");
    EXPECT_EQ(rows(*owner, phone), QStringList{"1"});
    // B came after A: it is gone; A stays.
    EXPECT_EQ(error(*owner, "ROLLBACK TO B"),
              "ORA-01086: savepoint 'B' never established in this session or is invalid");
    exec(*owner, "UPDATE TEA_SHOP SET PHONE = '4' WHERE SHOP_CODE = 'TKY1'");
    exec(*owner, "ROLLBACK TO A");
    EXPECT_EQ(rows(*owner, phone), QStringList{"1"});
    // The whole transaction: back to the original; its savepoints end with it.
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(rows(*owner, phone), original);
    EXPECT_EQ(error(*owner, "ROLLBACK TO A"),
              "ORA-01086: savepoint 'A' never established in this session or is invalid");
    EXPECT_EQ(error(*owner, "SAVEPOINT"), "ORA-00931: missing identifier");
}
