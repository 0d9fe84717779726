// The SQL people type into an SQL window, answered as Oracle answers it: subquery factoring,
// analytic functions, hierarchical queries, the row limiting clause and ROWNUM. Each row is
// a statement and the rows it returns (in order) or the error it raises.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Queries : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE TEA (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20) NOT NULL, PRICE NUMBER(8,2), "
             "CAT VARCHAR2(10))");
        exec("INSERT INTO TEA VALUES (1, 'Gyokuro', 12.5, 'GREEN')");
        exec("INSERT INTO TEA VALUES (2, 'Sencha', 4, 'GREEN')");
        exec("INSERT INTO TEA VALUES (3, 'Assam', NULL, 'BLACK')");
        exec("INSERT INTO TEA VALUES (4, 'Matcha', 12.5, 'GREEN')");
        exec("INSERT INTO TEA VALUES (5, 'Darjeeling', 6, 'BLACK')");
        exec("CREATE TABLE CATEGORY (CAT VARCHAR2(10) PRIMARY KEY, LABEL VARCHAR2(30))");
        exec("INSERT INTO CATEGORY VALUES ('GREEN', '緑茶')");
        exec("INSERT INTO CATEGORY VALUES ('BLACK', '紅茶')");
        exec("INSERT INTO CATEGORY VALUES ('OOLONG', NULL)");
        // Two trees: A (B (D), C (F)) and E.
        exec("CREATE TABLE NODE (ID NUMBER PRIMARY KEY, PARENT NUMBER, NAME VARCHAR2(10))");
        exec("INSERT INTO NODE VALUES (1, NULL, 'A')");
        exec("INSERT INTO NODE VALUES (2, 1, 'B')");
        exec("INSERT INTO NODE VALUES (3, 1, 'C')");
        exec("INSERT INTO NODE VALUES (4, 2, 'D')");
        exec("INSERT INTO NODE VALUES (5, NULL, 'E')");
        exec("INSERT INTO NODE VALUES (6, 3, 'F')");
        // Each the other's parent.
        exec("CREATE TABLE LOOPY (ID NUMBER, PARENT NUMBER)");
        exec("INSERT INTO LOOPY VALUES (1, 2)");
        exec("INSERT INTO LOOPY VALUES (2, 1)");
        exec("COMMIT");
    }
};

} // namespace

TEST_F(Queries, SubqueryFactoring)
{
    expectCases({
        {"WITH G AS (SELECT ID, NAME FROM TEA WHERE CAT = 'GREEN') SELECT NAME FROM G ORDER BY ID",
         {"Gyokuro", "Sencha", "Matcha"}},
        {"WITH A AS (SELECT ID FROM TEA WHERE PRICE > 5), B AS (SELECT ID FROM A WHERE ID > 1) "
         "SELECT COUNT(*) FROM B",
         {"2"}},
        {"WITH X (A, B) AS (SELECT ID, NAME FROM TEA WHERE ID = 1) SELECT B, A FROM X", {"Gyokuro|1"}},
        {"WITH TEA AS (SELECT 7 ID FROM DUAL) SELECT ID FROM TEA", {"7"}},
        {"SELECT COUNT(*) FROM (WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X)", {"1"}},
        {"SELECT NAME FROM TEA WHERE ID IN (WITH X AS (SELECT 2 A FROM DUAL) SELECT A FROM X)", {"Sencha"}},
        {"WITH X AS (SELECT CAT, COUNT(*) N FROM TEA GROUP BY CAT) SELECT C.LABEL, X.N FROM X, CATEGORY C "
         "WHERE X.CAT = C.CAT ORDER BY X.N",
         {"紅茶|2", "緑茶|3"}},
        // Recursive, with its column list.
        {"WITH T (N, F) AS (SELECT 1, 1 FROM DUAL UNION ALL SELECT N + 1, F * (N + 1) FROM T WHERE N < 5) "
         "SELECT N, F FROM T ORDER BY N",
         {"1|1", "2|2", "3|6", "4|24", "5|120"}},
        {"WITH R (ID, NAME, DEPTH) AS (SELECT ID, NAME, 1 FROM NODE WHERE PARENT IS NULL UNION ALL "
         "SELECT N.ID, N.NAME, R.DEPTH + 1 FROM NODE N JOIN R ON N.PARENT = R.ID) "
         "SELECT NAME, DEPTH FROM R ORDER BY ID",
         {"A|1", "B|2", "C|2", "D|3", "E|1", "F|3"}},
        {"WITH X AS (SELECT 1 A FROM DUAL) SELECT * FROM X, X Y", {"1|1"}},
        {"WITH T AS (SELECT 1 N FROM DUAL UNION ALL SELECT N + 1 FROM T WHERE N < 3) SELECT N FROM T",
         {},
         "ORA-32039: recursive WITH clause must have column alias list"},
        {"WITH T (N) AS (SELECT 1 FROM DUAL UNION SELECT N + 1 FROM T WHERE N < 3) SELECT N FROM T",
         {},
         "ORA-32040: recursive WITH clause must use a UNION ALL operation"},
        {"WITH X (A, B) AS (SELECT 1 FROM DUAL) SELECT A FROM X",
         {},
         "ORA-32038: number of WITH clause column names does not match number of elements in select list"},
        {"WITH T (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT N FROM T) SELECT COUNT(*) FROM T",
         {},
         "ORA-32044: cycle detected while executing recursive WITH query"},
        {"WITH T (N) AS (SELECT 1 FROM DUAL UNION ALL SELECT 'x' FROM T) SELECT N FROM T", {}, "ORA-01790"},
        {"SELECT * FROM (WITH X AS (SELECT 1 A FROM DUAL) SELECT A FROM X), X", {}, "ORA-00942"},
    });
    exec("CREATE TABLE TEA2 (ID NUMBER, NAME VARCHAR2(20))");
    EXPECT_EQ(
        exec("INSERT INTO TEA2 WITH G AS (SELECT ID, NAME FROM TEA WHERE CAT = 'BLACK') SELECT * FROM G"), 2);
}

TEST_F(Queries, AnalyticFunctions)
{
    expectCases({
        {"SELECT NAME, ROW_NUMBER() OVER (ORDER BY PRICE DESC NULLS LAST, ID) FROM TEA ORDER BY ID",
         {"Gyokuro|1", "Sencha|4", "Assam|5", "Matcha|2", "Darjeeling|3"}},
        // Descending puts NULL first unless told otherwise.
        {"SELECT ID, RANK() OVER (ORDER BY PRICE DESC), DENSE_RANK() OVER (ORDER BY PRICE DESC) FROM TEA "
         "ORDER BY ID",
         {"1|2|2", "2|5|4", "3|1|1", "4|2|2", "5|4|3"}},
        {"SELECT ID, SUM(PRICE) OVER (PARTITION BY CAT), COUNT(*) OVER (PARTITION BY CAT) FROM TEA ORDER BY "
         "ID",
         {"1|29|3", "2|29|3", "3|6|2", "4|29|3", "5|6|2"}},
        {"SELECT ID, SUM(PRICE) OVER (ORDER BY ID) FROM TEA ORDER BY ID",
         {"1|12.5", "2|16.5", "3|16.5", "4|29", "5|35"}},
        {"SELECT ID, SUM(ID) OVER (ORDER BY ID ROWS BETWEEN 1 PRECEDING AND 1 FOLLOWING) FROM TEA ORDER BY "
         "ID",
         {"1|3", "2|6", "3|9", "4|12", "5|9"}},
        {"SELECT ID, COUNT(*) OVER (ORDER BY PRICE RANGE BETWEEN 2 PRECEDING AND CURRENT ROW) FROM TEA "
         "ORDER BY ID",
         {"1|2", "2|1", "3|1", "4|2", "5|2"}},
        {"SELECT ID, ROUND(AVG(PRICE) OVER (PARTITION BY CAT ORDER BY ID ROWS UNBOUNDED PRECEDING), 4), "
         "MAX(NAME) OVER (PARTITION BY CAT) FROM TEA ORDER BY ID",
         {"1|12.5|Sencha", "2|8.25|Sencha", "3|<null>|Darjeeling", "4|9.6667|Sencha", "5|6|Darjeeling"}},
        {"SELECT ID, LAG(NAME) OVER (ORDER BY ID), LEAD(ID, 2, 0) OVER (ORDER BY ID) FROM TEA ORDER BY ID",
         {"1|<null>|3", "2|Gyokuro|4", "3|Sencha|5", "4|Assam|0", "5|Matcha|0"}},
        {"SELECT ID, FIRST_VALUE(NAME) OVER (PARTITION BY CAT ORDER BY ID), LAST_VALUE(NAME) OVER "
         "(PARTITION BY CAT ORDER BY ID ROWS BETWEEN UNBOUNDED PRECEDING AND UNBOUNDED FOLLOWING) FROM TEA "
         "ORDER BY ID",
         {"1|Gyokuro|Matcha", "2|Gyokuro|Matcha", "3|Assam|Darjeeling", "4|Gyokuro|Matcha",
          "5|Assam|Darjeeling"}},
        {"SELECT ID, NTILE(2) OVER (ORDER BY ID) FROM TEA ORDER BY ID", {"1|1", "2|1", "3|1", "4|2", "5|2"}},
        {"SELECT ID, ROUND(RATIO_TO_REPORT(ID) OVER (), 4) FROM TEA WHERE ID <= 2 ORDER BY ID",
         {"1|0.3333", "2|0.6667"}},
        // Top n per group.
        {"SELECT CAT, NAME FROM (SELECT CAT, NAME, ROW_NUMBER() OVER (PARTITION BY CAT ORDER BY PRICE DESC "
         "NULLS LAST, ID) RN FROM TEA) WHERE RN = 1 ORDER BY CAT",
         {"BLACK|Darjeeling", "GREEN|Gyokuro"}},
        // Over the groups of a grouped query, and in its ORDER BY.
        {"SELECT CAT, COUNT(*), RANK() OVER (ORDER BY COUNT(*) DESC) FROM TEA GROUP BY CAT ORDER BY CAT",
         {"BLACK|2|2", "GREEN|3|1"}},
        {"SELECT NAME FROM TEA ORDER BY ROW_NUMBER() OVER (ORDER BY NAME DESC)",
         {"Sencha", "Matcha", "Gyokuro", "Darjeeling", "Assam"}},
        // ROWNUM numbers the rows before the analytic function sees them.
        {"SELECT ID, ROW_NUMBER() OVER (ORDER BY ID DESC) FROM TEA WHERE ROWNUM <= 2 ORDER BY ID",
         {"1|2", "2|1"}},
        {"SELECT ID FROM TEA WHERE ROW_NUMBER() OVER (ORDER BY ID) = 1",
         {},
         "ORA-30483: window  functions are not allowed here"},
        {"SELECT CAT FROM TEA GROUP BY ROW_NUMBER() OVER (ORDER BY ID)", {}, "ORA-30483"},
        {"SELECT ROW_NUMBER() FROM TEA", {}, "ORA-30484: missing window clause for this function"},
        {"SELECT ROW_NUMBER() OVER () FROM TEA",
         {},
         "ORA-30485: missing ORDER BY expression in the window clause"},
        {"SELECT CAT, SUM(PRICE) OVER () FROM TEA GROUP BY CAT", {}, "ORA-00979: not a GROUP BY expression"},
        {"SELECT COUNT(DISTINCT CAT) OVER () FROM TEA",
         {},
         "ORA-03001: unimplemented feature (sample database: DISTINCT in an analytic function)"},
    });
}

TEST_F(Queries, HierarchicalQueries)
{
    expectCases({
        // Depth first, children after their parent.
        {"SELECT LEVEL, NAME FROM NODE START WITH PARENT IS NULL CONNECT BY PRIOR ID = PARENT",
         {"1|A", "2|B", "3|D", "2|C", "3|F", "1|E"}},
        {"SELECT SYS_CONNECT_BY_PATH(NAME, '/') FROM NODE START WITH ID = 1 CONNECT BY PRIOR ID = PARENT "
         "ORDER BY 1",
         {"/A", "/A/B", "/A/B/D", "/A/C", "/A/C/F"}},
        {"SELECT NAME, CONNECT_BY_ROOT NAME, CONNECT_BY_ISLEAF, PRIOR NAME FROM NODE START WITH PARENT IS "
         "NULL "
         "CONNECT BY PRIOR ID = PARENT ORDER BY ID",
         {"A|A|0|<null>", "B|A|0|A", "C|A|0|A", "D|A|1|B", "E|E|1|<null>", "F|A|1|C"}},
        {"SELECT NAME FROM NODE START WITH PARENT IS NULL CONNECT BY PRIOR ID = PARENT ORDER SIBLINGS BY "
         "NAME "
         "DESC",
         {"E", "A", "C", "F", "B", "D"}},
        // PRIOR on either side; the condition read from the child's side.
        {"SELECT NAME FROM NODE START WITH ID = 4 CONNECT BY ID = PRIOR PARENT", {"D", "B", "A"}},
        // WHERE filters the hierarchy's rows, not the tree.
        {"SELECT NAME FROM NODE WHERE NAME <> 'B' START WITH ID = 1 CONNECT BY PRIOR ID = PARENT",
         {"A", "D", "C", "F"}},
        {"SELECT NAME FROM NODE START WITH ID = 1 CONNECT BY PRIOR ID = PARENT AND LEVEL <= 2",
         {"A", "B", "C"}},
        // Without START WITH every row starts a tree.
        {"SELECT COUNT(*) FROM NODE CONNECT BY PRIOR ID = PARENT", {"12"}},
        {"SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 4", {"1", "2", "3", "4"}},
        {"SELECT SUM(LEVEL) FROM DUAL CONNECT BY LEVEL <= 100", {"5050"}},
        // A join in WHERE joins before the hierarchy is built.
        {"SELECT N.NAME, T.NAME FROM NODE N, TEA T WHERE T.ID = N.ID START WITH N.ID = 1 "
         "CONNECT BY PRIOR N.ID = N.PARENT",
         {"A|Gyokuro", "B|Sencha", "D|Matcha", "C|Assam"}},
        // The shape of the plan table's query.
        {"SELECT LEVEL - 1, NAME FROM NODE WHERE NAME <> 'E' START WITH ID = 1 AND 1 = 1 "
         "CONNECT BY PRIOR ID = PARENT AND 1 = 1 ORDER BY ID",
         {"0|A", "1|B", "1|C", "2|D", "2|F"}},
        {"SELECT NAME, LEVEL FROM NODE START WITH ID = 1 CONNECT BY PRIOR ID = PARENT AND ROWNUM <= 3",
         {},
         "ORA-03001"},
        {"SELECT ID FROM LOOPY START WITH ID = 1 CONNECT BY PRIOR ID = PARENT",
         {},
         "ORA-01436: CONNECT BY loop in user data"},
        {"SELECT ID, CONNECT_BY_ISCYCLE, CONNECT_BY_ISLEAF FROM LOOPY START WITH ID = 1 "
         "CONNECT BY NOCYCLE PRIOR ID = PARENT",
         {"1|0|0", "2|1|1"}},
        // A hierarchy that never ends stops as Oracle's does when its memory runs out.
        {"SELECT COUNT(*) FROM DUAL CONNECT BY 1 = 1",
         {},
         "ORA-30009: Not enough memory for CONNECT BY operation"},
        {"SELECT LEVEL FROM DUAL", {}, "ORA-01788: CONNECT BY clause required in this query block"},
        {"SELECT ID FROM NODE START WITH ID = 1", {}, "ORA-01788"},
        {"SELECT PRIOR ID FROM NODE", {}, "ORA-01788"},
        {"SELECT SYS_CONNECT_BY_PATH(NAME, '/') FROM NODE",
         {},
         "ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here"},
        {"SELECT CONNECT_BY_ISCYCLE FROM NODE CONNECT BY PRIOR ID = PARENT",
         {},
         "ORA-30930: NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"},
        {"SELECT NAME FROM NODE ORDER SIBLINGS BY NAME",
         {},
         "ORA-30929: ORDER SIBLINGS BY clause not allowed here"},
        {"SELECT ID FROM NODE START WITH PRIOR ID = 1 CONNECT BY PRIOR ID = PARENT", {}, "ORA-00976"},
    });
}

TEST_F(Queries, RowLimitingClause)
{
    expectCases({
        {"SELECT ID FROM TEA ORDER BY ID FETCH FIRST 2 ROWS ONLY", {"1", "2"}},
        {"SELECT ID FROM TEA ORDER BY ID OFFSET 3 ROWS", {"4", "5"}},
        {"SELECT ID FROM TEA ORDER BY ID OFFSET 1 ROW FETCH NEXT 2 ROWS ONLY", {"2", "3"}},
        {"SELECT ID FROM TEA ORDER BY ID FETCH FIRST ROW ONLY", {"1"}},
        {"SELECT ID FROM (SELECT ID FROM TEA ORDER BY PRICE DESC NULLS LAST FETCH FIRST 1 ROWS WITH TIES) "
         "ORDER BY ID",
         {"1", "4"}},
        {"SELECT ID FROM TEA ORDER BY ID FETCH FIRST 50 PERCENT ROWS ONLY", {"1", "2", "3"}},
        {"SELECT ID FROM TEA ORDER BY ID FETCH FIRST 0 ROWS ONLY", {}},
        {"SELECT ID FROM TEA ORDER BY ID OFFSET -1 ROWS FETCH FIRST 1.9 ROWS ONLY", {"1"}},
        {"SELECT ID FROM TEA WHERE ID < 3 UNION ALL SELECT ID FROM TEA WHERE ID > 3 ORDER BY 1 DESC "
         "FETCH FIRST 3 ROWS ONLY",
         {"5", "4", "2"}},
        {"SELECT NAME FROM TEA WHERE ID IN (SELECT ID FROM TEA ORDER BY ID DESC FETCH FIRST 2 ROWS ONLY) "
         "ORDER BY ID",
         {"Matcha", "Darjeeling"}},
        {"SELECT DISTINCT CAT FROM TEA ORDER BY CAT FETCH FIRST 1 ROW ONLY", {"BLACK"}},
        {"SELECT CAT, COUNT(*) FROM TEA GROUP BY CAT ORDER BY COUNT(*) DESC FETCH FIRST 1 ROW ONLY",
         {"GREEN|3"}},
        {"SELECT (SELECT NAME FROM TEA ORDER BY ID DESC FETCH FIRST 1 ROW ONLY) FROM DUAL", {"Darjeeling"}},
        {"SELECT ID FROM TEA ORDER BY ID FETCH FIRST 2 ROWS", {}, "ORA-00933"},
    });
}

TEST_F(Queries, RownumIsNumberedBeforeSortingAndGrouping)
{
    expectCases({
        // One row per category from a scalar subquery, not ORA-01427.
        {"SELECT C.CAT, (SELECT T.NAME FROM TEA T WHERE T.CAT = C.CAT AND ROWNUM = 1) FROM CATEGORY C "
         "ORDER BY C.CAT",
         {"BLACK|Assam", "GREEN|Gyokuro", "OOLONG|<null>"}},
        {"SELECT (SELECT NAME FROM TEA WHERE CAT = 'GREEN') FROM DUAL",
         {},
         "ORA-01427: single-row subquery returns more than one row"},
        {"SELECT (SELECT COUNT(*) FROM TEA GROUP BY CAT) FROM DUAL", {}, "ORA-01427"},
        {"SELECT NAME FROM TEA WHERE ROWNUM > 1", {}},
        {"SELECT COUNT(*) FROM TEA WHERE ROWNUM >= 1", {"5"}},
        {"SELECT COUNT(*) FROM TEA WHERE ROWNUM <= 2", {"2"}},
        {"SELECT MAX(ID) FROM TEA WHERE ROWNUM < 3", {"2"}},
        {"SELECT ROWNUM, NAME FROM TEA WHERE ROWNUM <= 3 ORDER BY NAME",
         {"3|Assam", "1|Gyokuro", "2|Sencha"}},
        {"SELECT ID FROM TEA WHERE ROWNUM BETWEEN 1 AND 2", {"1", "2"}},
        {"SELECT ID FROM TEA WHERE ROWNUM BETWEEN 2 AND 3", {}},
        {"SELECT ID FROM TEA WHERE ROWNUM <> 3", {"1", "2"}},
        {"SELECT DISTINCT CAT FROM TEA WHERE ROWNUM <= 2", {"GREEN"}},
        {"SELECT ID FROM TEA WHERE ROWNUM <= NULL", {}},
        {"SELECT * FROM (SELECT NAME FROM TEA ORDER BY NAME) WHERE ROWNUM <= 2", {"Assam", "Darjeeling"}},
        {"SELECT ROWNUM R, NAME FROM TEA WHERE CAT = 'BLACK' ORDER BY R DESC", {"2|Darjeeling", "1|Assam"}},
        {"SELECT NAME FROM TEA WHERE ROWNUM + 1 = 2", {}, "ORA-03001"},
    });
}

TEST_F(Queries, SetOperatorsOrderByPosition)
{
    expectCases({
        {"SELECT NAME FROM TEA WHERE ID = 2 UNION SELECT LABEL FROM CATEGORY WHERE CAT = 'GREEN' ORDER BY 1",
         {"Sencha", "緑茶"}},
        {"SELECT ID, NAME FROM TEA WHERE ID < 3 UNION ALL SELECT ID, NAME FROM TEA WHERE ID = 5 ORDER BY 2 "
         "DESC",
         {"2|Sencha", "1|Gyokuro", "5|Darjeeling"}},
        {"SELECT CAT FROM TEA MINUS SELECT CAT FROM CATEGORY WHERE CAT = 'BLACK' ORDER BY CAT", {"GREEN"}},
        {"SELECT NAME FROM TEA UNION SELECT LABEL FROM CATEGORY ORDER BY 2",
         {},
         "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {"SELECT NAME FROM TEA UNION SELECT LABEL FROM CATEGORY ORDER BY -1",
         {},
         "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
    });
}

// A signed number in ORDER BY is a position too: below 1 it names no column.
TEST_F(Queries, OrderByASignedPosition)
{
    expectCases({
        {"SELECT NAME FROM TEA ORDER BY -0",
         {},
         "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {"SELECT NAME FROM TEA ORDER BY -1",
         {},
         "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {"SELECT ID, NAME FROM TEA WHERE ID < 3 ORDER BY +2 DESC", {"2|Sencha", "1|Gyokuro"}},
        // A number in brackets or signed twice is an expression: a constant, which orders nothing.
        {"SELECT ID FROM TEA WHERE ID < 3 ORDER BY -(1), ID DESC", {"2", "1"}},
        {"SELECT ID FROM TEA WHERE ID < 3 ORDER BY - - 7, (5), ID DESC", {"2", "1"}},
    });
}

// A parenthesis opening on a scalar subquery starts an expression when an operator follows the
// subquery, a query when a set operator or the closing parenthesis does.
TEST_F(Queries, ScalarSubqueriesAsOperands)
{
    expectCases({
        {"SELECT ((SELECT MAX(ID) FROM TEA) - (SELECT MIN(ID) FROM TEA)) FROM DUAL", {"4"}},
        {"SELECT ((SELECT PRICE FROM TEA WHERE ID = 1) * 2) D FROM DUAL", {"25"}},
        {"SELECT (((SELECT 5 FROM DUAL) - 1) * ((SELECT 3 FROM DUAL) + 1)) FROM DUAL", {"16"}},
        {"SELECT ((((SELECT 5 FROM DUAL)) || 'x')) FROM DUAL", {"5x"}},
        {"SELECT ((SELECT COUNT(*) FROM TEA) / (SELECT COUNT(*) FROM TEA WHERE CAT = 'BLACK')) * 2 FROM DUAL",
         {"5"}},
        {"SELECT ID FROM TEA WHERE ((SELECT COUNT(*) FROM CATEGORY) - ID) = 1", {"2"}},
        {"SELECT ID FROM TEA WHERE ID IN ((SELECT MIN(ID) FROM TEA) + 1, 5) ORDER BY ID", {"2", "5"}},
        // Correlated to the outer row.
        {"SELECT C.CAT, ((SELECT COUNT(*) FROM TEA T WHERE T.CAT = C.CAT) + 10) FROM CATEGORY C ORDER BY 1",
         {"BLACK|12", "GREEN|13", "OOLONG|10"}},
        {"SELECT NAME FROM TEA T WHERE ((SELECT MAX(PRICE) FROM TEA U WHERE U.CAT = T.CAT) - PRICE) = 0 "
         "ORDER BY ID",
         {"Gyokuro", "Matcha", "Darjeeling"}},
        // Queries in parentheses stay queries.
        {"SELECT ((SELECT 5 FROM DUAL)) FROM DUAL", {"5"}},
        {"SELECT ID FROM TEA WHERE ID IN ((SELECT 2 FROM DUAL) UNION (SELECT 4 FROM DUAL)) ORDER BY ID",
         {"2", "4"}},
        {"SELECT ((SELECT 5 FROM DUAL) UNION (SELECT 6 FROM DUAL)) FROM DUAL",
         {},
         "ORA-01427: single-row subquery returns more than one row"},
        {"SELECT ((SELECT 5 FROM DUAL) - ) FROM DUAL", {}, "ORA-00936: missing expression"},
    });
    // SQL inside PL/SQL.
    exec("CREATE TABLE R (N NUMBER)");
    exec("DECLARE V NUMBER := 3; W NUMBER; "
         "BEGIN SELECT ((SELECT V FROM DUAL) * (SELECT V + 1 FROM DUAL)) INTO W FROM DUAL; "
         "INSERT INTO R VALUES (((SELECT COUNT(*) FROM TEA) - W)); "
         "UPDATE R SET N = ((SELECT MAX(ID) FROM TEA) + N) WHERE N = ((SELECT 5 FROM DUAL) - 12); END;");
    EXPECT_EQ(rows("SELECT N FROM R"), QStringList{"-2"});
}

TEST_F(Queries, MergeUpdatesInsertsAndDeletes)
{
    exec("CREATE TABLE STOCK (ID NUMBER PRIMARY KEY, QTY NUMBER)");
    exec("INSERT INTO STOCK VALUES (1, 10)");
    exec("INSERT INTO STOCK VALUES (2, 20)");
    exec("INSERT INTO STOCK VALUES (3, 0)");
    // 1 and 3 updated (3 then deleted), 4 and 5 inserted; 5 stays although it would pass
    // DELETE WHERE: only updated rows are deleted.
    EXPECT_EQ(exec("MERGE INTO STOCK T USING (SELECT 1 ID, 5 Q FROM DUAL UNION ALL SELECT 3, -1 FROM DUAL "
                   "UNION ALL SELECT 4, 7 FROM DUAL UNION ALL SELECT 5, 0 FROM DUAL) S ON (T.ID = S.ID) "
                   "WHEN MATCHED THEN UPDATE SET T.QTY = T.QTY + S.Q DELETE WHERE T.QTY <= 0 "
                   "WHEN NOT MATCHED THEN INSERT (ID, QTY) VALUES (S.ID, S.Q)"),
              4);
    EXPECT_EQ(rows("SELECT ID, QTY FROM STOCK ORDER BY ID"), (QStringList{"1|15", "2|20", "4|7", "5|0"}));
    EXPECT_EQ(exec("MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = 0 "
                   "WHERE S.CAT = 'BLACK'"),
              1);
    EXPECT_EQ(rows("SELECT QTY FROM STOCK WHERE ID = 5"), QStringList{"0"});
    EXPECT_EQ(exec("MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES "
                   "(S.ID, 100) WHERE S.PRICE > 5"),
              0);
    EXPECT_EQ(exec("MERGE INTO STOCK USING TEA ON (STOCK.ID = TEA.ID) WHEN NOT MATCHED THEN INSERT VALUES "
                   "(TEA.ID, -TEA.ID)"),
              1);
    EXPECT_EQ(rows("SELECT QTY FROM STOCK WHERE ID = 3"), QStringList{"-3"});
    expectCases({
        {"MERGE INTO STOCK T USING (SELECT 1 ID FROM DUAL UNION ALL SELECT 1 FROM DUAL) S ON (T.ID = S.ID) "
         "WHEN MATCHED THEN UPDATE SET T.QTY = 1",
         {},
         "ORA-30926: unable to get a stable set of rows in the source tables"},
        {"MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.ID = 1",
         {},
         "ORA-38104: Columns referenced in the ON Clause cannot be updated: \"T\".\"ID\""},
        {"MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID) WHEN NOT MATCHED THEN INSERT VALUES (S.ID)",
         {},
         "ORA-00947: not enough values"},
        {"MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID)", {}, "ORA-00905: missing keyword"},
        {"MERGE INTO STOCK T USING TEA S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET T.QTY = S.NOPE",
         {},
         "ORA-00904: \"S\".\"NOPE\": invalid identifier"},
    });
    // A failed MERGE changes nothing.
    EXPECT_EQ(rows("SELECT COUNT(*), SUM(QTY) FROM STOCK"), QStringList{"5|39"});
}

TEST_F(Queries, MultitableInsert)
{
    exec("CREATE TABLE T1 (ID NUMBER)");
    exec("CREATE TABLE T2 (ID NUMBER, NAME VARCHAR2(20))");
    exec("CREATE TABLE T3 (ID NUMBER)");
    EXPECT_EQ(exec("INSERT ALL INTO T1 (ID) VALUES (ID) INTO T2 VALUES (ID, NAME) "
                   "SELECT ID, NAME FROM TEA WHERE ID <= 2"),
              4);
    EXPECT_EQ(rows("SELECT ID, NAME FROM T2 ORDER BY ID"), (QStringList{"1|Gyokuro", "2|Sencha"}));
    exec("ROLLBACK");
    EXPECT_EQ(exec("INSERT FIRST WHEN PRICE > 10 THEN INTO T1 (ID) VALUES (ID) "
                   "WHEN PRICE > 5 THEN INTO T2 (ID, NAME) VALUES (ID, NAME) "
                   "ELSE INTO T3 (ID) VALUES (ID) SELECT ID, NAME, PRICE FROM TEA"),
              5);
    EXPECT_EQ(rows("SELECT ID FROM T1 ORDER BY ID"), (QStringList{"1", "4"}));
    EXPECT_EQ(rows("SELECT ID FROM T2"), QStringList{"5"});
    EXPECT_EQ(rows("SELECT ID FROM T3 ORDER BY ID"), (QStringList{"2", "3"}));
    exec("ROLLBACK");
    EXPECT_EQ(exec("INSERT ALL WHEN PRICE > 5 THEN INTO T1 (ID) VALUES (ID) WHEN PRICE > 10 THEN INTO T1 "
                   "(ID) VALUES (ID + 100) SELECT ID, PRICE FROM TEA"),
              5);
    EXPECT_EQ(rows("SELECT ID FROM T1 ORDER BY ID"), (QStringList{"1", "4", "5", "101", "104"}));
    expectCases({
        {"INSERT FIRST INTO T1 VALUES (1) SELECT * FROM DUAL", {}, "ORA-00905"},
        {"INSERT ALL INTO T1 VALUES (1, 2) SELECT * FROM DUAL", {}, "ORA-00913: too many values"},
        {"INSERT ALL INTO T1 VALUES (1)", {}, "ORA-00928: missing SELECT keyword"},
    });
}

TEST_F(Queries, Listagg)
{
    expectCases({
        {"SELECT CAT, LISTAGG(NAME, ', ') WITHIN GROUP (ORDER BY NAME) FROM TEA GROUP BY CAT ORDER BY CAT",
         {"BLACK|Assam, Darjeeling", "GREEN|Gyokuro, Matcha, Sencha"}},
        // NULL keys last ascending, first descending; NULL values left out.
        {"SELECT LISTAGG(ID, '/') WITHIN GROUP (ORDER BY PRICE DESC, ID) FROM TEA", {"3/1/4/5/2"}},
        {"SELECT LISTAGG(ID, '/') WITHIN GROUP (ORDER BY PRICE, ID DESC) FROM TEA", {"2/5/4/1/3"}},
        {"SELECT LISTAGG(PRICE) WITHIN GROUP (ORDER BY ID) FROM TEA", {"12.5412.56"}},
        {"SELECT LISTAGG(NAME, ',') WITHIN GROUP (ORDER BY NULL) FROM TEA WHERE 1 = 0", {"<null>"}},
        {"SELECT LISTAGG(NAME, ',') FROM TEA", {}, "ORA-02000: missing WITHIN keyword"},
        {"SELECT CAT, LISTAGG(NAME) WITHIN GROUP (ORDER BY ID) FROM TEA", {}, "ORA-00937"},
        {"SELECT LISTAGG(RPAD('x', 3000, 'x'), ',') WITHIN GROUP (ORDER BY ID) FROM TEA",
         {},
         "ORA-01489: result of string concatenation is too large"},
    });
}

TEST_F(Queries, RegularExpressions)
{
    expectCases({
        {"SELECT NAME FROM TEA WHERE REGEXP_LIKE(NAME, '^[A-G]') ORDER BY ID",
         {"Gyokuro", "Assam", "Darjeeling"}},
        {"SELECT NAME FROM TEA WHERE REGEXP_LIKE(NAME, '^s', 'i')", {"Sencha"}},
        {"SELECT NAME FROM TEA WHERE NOT REGEXP_LIKE(NAME, 'a') ORDER BY ID", {"Gyokuro"}},
        {"SELECT REGEXP_SUBSTR('tea-2024-05', '[0-9]+'), REGEXP_SUBSTR('tea-2024-05', '[0-9]+', 1, 2), "
         "REGEXP_SUBSTR('tea-2024-05', '([a-z]+)-([0-9]+)', 1, 1, NULL, 2) FROM DUAL",
         {"2024|05|2024"}},
        {"SELECT REGEXP_SUBSTR('abc', 'x') FROM DUAL", {"<null>"}},
        {"SELECT REGEXP_INSTR('tea-2024-05', '[0-9]+'), REGEXP_INSTR('tea-2024-05', '[0-9]+', 1, 2, 1), "
         "REGEXP_INSTR('abc', 'x') FROM DUAL",
         {"5|12|0"}},
        {"SELECT REGEXP_REPLACE('a1b22c333', '[0-9]+', '#'), REGEXP_REPLACE('a1b22c333', '[0-9]+', '#', 1, "
         "2), "
         "REGEXP_REPLACE('John Smith', '(\\w+) (\\w+)', '\\2, \\1'), REGEXP_REPLACE('abc', 'abc') FROM DUAL",
         {"a#b#c#|a1b#c333|Smith, John|<null>"}},
        {"SELECT REGEXP_COUNT('banana', 'an'), REGEXP_COUNT('banana', 'A', 1, 'i'), REGEXP_COUNT('banana', "
         "'a', 3) "
         "FROM DUAL",
         {"2|3|2"}},
        {"SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b')", {"0"}},
        {"SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('a' || CHR(10) || 'b', 'a.b', 'n')", {"1"}},
        {"SELECT COUNT(*) FROM DUAL WHERE REGEXP_LIKE('x' || CHR(10) || 'b', '^b', 'm')", {"1"}},
        {"SELECT REGEXP_SUBSTR(NULL, 'a'), REGEXP_COUNT('abc', NULL) FROM DUAL", {"<null>|<null>"}},
        {"SELECT REGEXP_SUBSTR('abc', '(a') FROM DUAL",
         {},
         "ORA-12725: unmatched parentheses in regular expression"},
        {"SELECT REGEXP_SUBSTR('abc', '[a') FROM DUAL",
         {},
         "ORA-12726: unmatched bracket in regular expression"},
        {"SELECT REGEXP_SUBSTR('abc', 'a', 0) FROM DUAL", {}, "ORA-01428: argument '0' is out of range"},
        {"SELECT REGEXP_COUNT('abc', 'a', 1, 'q') FROM DUAL", {}, "ORA-01760: illegal argument for function"},
    });
}

TEST_F(Queries, RollupCubeAndGroupingSets)
{
    expectCases({
        {"SELECT CAT, SUM(PRICE), GROUPING(CAT) FROM TEA GROUP BY ROLLUP(CAT) ORDER BY CAT",
         {"BLACK|6|0", "GREEN|29|0", "<null>|35|1"}},
        {"SELECT COUNT(*) FROM (SELECT CAT, NAME, COUNT(*) FROM TEA GROUP BY ROLLUP(CAT, NAME))", {"8"}},
        {"SELECT COUNT(*) FROM (SELECT CAT, PRICE, COUNT(*) FROM TEA GROUP BY CUBE(CAT, PRICE))", {"11"}},
        {"SELECT COUNT(*) FROM (SELECT CAT, PRICE, COUNT(*) FROM TEA GROUP BY GROUPING SETS ((CAT), (PRICE), "
         "()))",
         {"7"}},
        {"SELECT CAT, GROUPING_ID(CAT), COUNT(*) FROM TEA GROUP BY CUBE(CAT) ORDER BY GROUPING_ID(CAT), CAT",
         {"BLACK|0|2", "GREEN|0|3", "<null>|1|5"}},
        {"SELECT CAT, PRICE, COUNT(*) FROM TEA GROUP BY CAT, ROLLUP(PRICE) ORDER BY CAT, PRICE, "
         "GROUPING(PRICE)",
         {"BLACK|6|1", "BLACK|<null>|1", "BLACK|<null>|2", "GREEN|4|1", "GREEN|12.5|2", "GREEN|<null>|3"}},
        {"SELECT CAT, COUNT(*) FROM TEA GROUP BY ROLLUP(CAT) HAVING GROUPING(CAT) = 1", {"<null>|5"}},
        {"SELECT DECODE(GROUPING(CAT), 1, 'ALL', CAT) C, MAX(NAME) FROM TEA GROUP BY ROLLUP(CAT) ORDER BY 1",
         {"ALL|Sencha", "BLACK|Darjeeling", "GREEN|Sencha"}},
        {"SELECT CAT, COUNT(*) FROM TEA GROUP BY ROLLUP(CAT) ORDER BY 2 DESC FETCH FIRST 1 ROW ONLY",
         {"<null>|5"}},
        {"SELECT NAME, COUNT(*) FROM TEA GROUP BY ROLLUP(CAT)", {}, "ORA-00979: not a GROUP BY expression"},
        {"SELECT GROUPING(CAT) FROM TEA",
         {},
         "ORA-30481: GROUPING function only supported with GROUP BY CUBE or ROLLUP"},
        {"SELECT CAT, GROUPING(NAME) FROM TEA GROUP BY ROLLUP(CAT)", {}, "ORA-00979"},
    });
}

TEST_F(Queries, IntervalsAndTimestampArithmetic)
{
    expectCases({
        {"SELECT INTERVAL '0 00:10:00' DAY TO SECOND FROM DUAL", {"+00 00:10:00.000000"}},
        {"SELECT INTERVAL '1-2' YEAR TO MONTH, INTERVAL '3' MONTH, INTERVAL '2' YEAR FROM DUAL",
         {"+01-02|+00-03|+02-00"}},
        {"SELECT INTERVAL '90' MINUTE, INTERVAL '1 2:03' DAY TO MINUTE, INTERVAL '30.5' SECOND FROM DUAL",
         {"+00 01:30:00.000000|+01 02:03:00.000000|+00 00:00:30.500000"}},
        {"SELECT INTERVAL '123' DAY(3) FROM DUAL", {"+123 00:00:00.000000"}},
        {"SELECT TIMESTAMP '2024-01-31 10:00:00' + INTERVAL '1' HOUR FROM DUAL", {"2024-01-31 11:00:00"}},
        {"SELECT TIMESTAMP '2024-03-01 00:00:00' - INTERVAL '1' SECOND FROM DUAL", {"2024-02-29 23:59:59"}},
        {"SELECT INTERVAL '2' DAY + DATE '2024-12-31' FROM DUAL", {"2025-01-02 00:00:00"}},
        {"SELECT DATE '2024-01-15' + INTERVAL '1-1' YEAR TO MONTH FROM DUAL", {"2025-02-15 00:00:00"}},
        {"SELECT SYSTIMESTAMP - INTERVAL '10' MINUTE FROM DUAL", {"2026-12-14 10:20:15"}},
        {"SELECT TIMESTAMP '2024-01-01 12:00:00' - TIMESTAMP '2024-01-01 10:30:00' FROM DUAL",
         {"+000000000 01:30:00.000000"}},
        {"SELECT COUNT(*) FROM DUAL WHERE TIMESTAMP '2024-01-01 12:00:00' - TIMESTAMP '2024-01-01 10:30:00' "
         "> "
         "INTERVAL '1' HOUR",
         {"1"}},
        {"SELECT COUNT(*) FROM DUAL WHERE INTERVAL '-1' DAY < INTERVAL '1' SECOND", {"1"}},
        {"SELECT INTERVAL '1' HOUR * 3, INTERVAL '1' DAY / 4, INTERVAL '1' HOUR + INTERVAL '30' MINUTE, "
         "-INTERVAL '1' MONTH FROM DUAL",
         {"+000000000 03:00:00.000000|+000000000 06:00:00.000000|+000000000 01:30:00.000000|-000000000-01"}},
        {"SELECT EXTRACT(HOUR FROM INTERVAL '1 2:03' DAY TO MINUTE), EXTRACT(YEAR FROM INTERVAL '3-4' YEAR "
         "TO "
         "MONTH), EXTRACT(SECOND FROM INTERVAL '30.5' SECOND) FROM DUAL",
         {"2|3|30.5"}},
        {"SELECT EXTRACT(MINUTE FROM TIMESTAMP '2024-01-01 10:45:30'), EXTRACT(YEAR FROM DATE '2024-05-01') "
         "FROM DUAL",
         {"45|2024"}},
        {"SELECT NUMTODSINTERVAL(90, 'MINUTE'), NUMTOYMINTERVAL(1.5, 'YEAR') FROM DUAL",
         {"+000000000 01:30:00.000000|+000000001-06"}},
        {"SELECT DATE '2024-01-31' + INTERVAL '1' MONTH FROM DUAL",
         {},
         "ORA-01839: date not valid for month specified"},
        {"SELECT INTERVAL '1 25:00' DAY TO MINUTE FROM DUAL", {}, "ORA-01850: hour must be between 0 and 23"},
        {"SELECT INTERVAL 'x' DAY FROM DUAL", {}, "ORA-01867: the interval is invalid"},
        {"SELECT INTERVAL '100' DAY FROM DUAL",
         {},
         "ORA-01873: the leading precision of the interval is too small"},
        {"SELECT INTERVAL '1' HOUR + 1 FROM DUAL",
         {},
         "ORA-30081: invalid data type for datetime/interval arithmetic"},
        {"SELECT INTERVAL '1' HOUR + INTERVAL '1' MONTH FROM DUAL", {}, "ORA-30081"},
        {"SELECT EXTRACT(YEAR FROM INTERVAL '1' HOUR) FROM DUAL",
         {},
         "ORA-30076: invalid extract field for extract source"},
    });
}

TEST_F(Queries, RowidFindsItsRowForUpdateAndDelete)
{
    const QStringList ids = rows("SELECT ROWID, T.ROWID FROM TEA T WHERE ID IN (2, 4) ORDER BY ID");
    ASSERT_EQ(ids.size(), 2);
    const QString sencha = ids[0].section(QLatin1Char('|'), 0, 0);
    const QString matcha = ids[1].section(QLatin1Char('|'), 0, 0);
    EXPECT_EQ(sencha.size(), 18);
    EXPECT_EQ(ids[0].section(QLatin1Char('|'), 1, 1), sencha);
    EXPECT_NE(sencha, matcha);
    // The same row keeps its ROWID; another table's ROWID finds nothing here.
    EXPECT_EQ(rows("SELECT ROWID FROM TEA WHERE ID = 2"), QStringList{sencha});
    EXPECT_EQ(rows("SELECT NAME FROM TEA WHERE ROWID = '" + matcha + "'"), QStringList{"Matcha"});
    const QString node = rows("SELECT ROWID FROM NODE WHERE ID = 1").value(0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TEA WHERE ROWID = '" + node + "'"), QStringList{"0"});

    TqzQuery update;
    update.setConnection(main.get());
    update.setSQL(QStringLiteral("UPDATE TEA SET PRICE = 5 WHERE ROWID = :R"));
    update.params()[0].setAsWideString(sencha);
    update.execSQL();
    EXPECT_EQ(update.rowsAffected(), 1);
    EXPECT_EQ(rows("SELECT PRICE FROM TEA WHERE ID = 2"), QStringList{"5"});
    EXPECT_EQ(exec("DELETE FROM TEA WHERE ROWID = '" + matcha + "'"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TEA WHERE ID = 4"), QStringList{"0"});
    expectCases({
        {"SELECT ROWID FROM TEA, NODE", {}, "ORA-00918: column ambiguously defined"},
        {"SELECT ROWID FROM (SELECT ID FROM TEA)", {}, "ORA-01445"},
        {"SELECT NAME FROM TEA WHERE ROWID = 'not a rowid'", {}, "ORA-01410: invalid ROWID"},
    });
}

TEST_F(Queries, RowLimitsTakeBinds)
{
    struct Limit
    {
        const char* sql;
        const char* bind;
        QStringList ids;
    };
    const Limit limits[] = {
        {"SELECT ID FROM TEA WHERE ROWNUM <= :N", "2", {"1", "2"}},
        {"SELECT ID FROM (SELECT ID FROM TEA ORDER BY ID DESC) WHERE ROWNUM < :N", "3", {"5", "4"}},
        {"SELECT ID FROM TEA WHERE ROWNUM <= :N", "", {}},
        {"SELECT ID FROM TEA ORDER BY ID OFFSET :N ROWS FETCH NEXT :N ROWS ONLY", "2", {"3", "4"}},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.sql);
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(QString::fromUtf8(limit.sql));
        query.params()[0].setAsWideString(QString::fromUtf8(limit.bind));
        query.open();
        QStringList ids;
        for (query.first(); !query.eof(); query.next())
            ids << query.fields(0).asString();
        EXPECT_EQ(ids, limit.ids);
    }
}

TEST_F(Queries, ReturningIntoFillsOutBinds)
{
    TqzQuery insert;
    insert.setConnection(main.get());
    insert.setSQL(QStringLiteral("INSERT INTO TEA (ID, NAME, PRICE) VALUES (9, 'Hojicha', 2.5) "
                                 "RETURNING ROWID, PRICE * 2 INTO :R, :P"));
    ASSERT_EQ(insert.params().count(), 2);
    insert.params()[0].setParamType(TParamType::ptOutput);
    insert.params()[1].setParamType(TParamType::ptOutput);
    insert.execSQL();
    EXPECT_EQ(insert.rowsAffected(), 1);
    const QString rowid = insert.params()[0].value().toString();
    EXPECT_EQ(rowid.size(), 18);
    EXPECT_EQ(insert.params()[1].value().toDouble(), 5.0);
    EXPECT_EQ(rows("SELECT NAME FROM TEA WHERE ROWID = '" + rowid + "'"), QStringList{"Hojicha"});

    TqzQuery update;
    update.setConnection(main.get());
    update.setSQL(QStringLiteral(
        "UPDATE TEA T SET PRICE = PRICE + 1 WHERE ID = 1 RETURNING T.NAME, PRICE INTO :N, :P"));
    update.params()[0].setParamType(TParamType::ptOutput);
    update.params()[1].setParamType(TParamType::ptOutput);
    update.execSQL();
    EXPECT_EQ(update.params()[0].value().toString(), QStringLiteral("Gyokuro"));
    EXPECT_EQ(update.params()[1].value().toDouble(), 13.5);

    expectCases({
        {"UPDATE TEA SET PRICE = 1 RETURNING ID INTO :X", {}, "ORA-01422"},
        {"DELETE FROM TEA WHERE ID = 1 RETURNING ID, NAME INTO :X", {}, "ORA-00947: not enough values"},
        {"INSERT INTO TEA SELECT * FROM TEA RETURNING ID INTO :X", {}, "ORA-03001"},
    });
    // The failed UPDATE changed nothing.
    EXPECT_EQ(rows("SELECT PRICE FROM TEA WHERE ID = 2"), QStringList{"4"});
}
