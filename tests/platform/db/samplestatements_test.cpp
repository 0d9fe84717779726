// Everyday statements: sequence NEXTVAL and CURRVAL, CAST, EXTRACT and TRUNCATE TABLE.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

#include <QRegularExpression>

using namespace dbtest;

namespace {

class Statements : public SeedUsersFixture
{
};

struct StatementCase
{
    const char* sql;
    const char* expected; // a row (columns joined with "|") or an error text
};

} // namespace

TEST_F(Statements, SequencesInSelectInsertAndUpdate)
{
    // CURRVAL needs a NEXTVAL of the session first.
    EXPECT_EQ(error(*owner, "SELECT TEA_ORDER_SEQ.CURRVAL FROM DUAL"),
              "ORA-08002: sequence TEA_ORDER_SEQ.CURRVAL is not yet defined in this session");
    EXPECT_EQ(rows(*owner, "SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL"), QStringList{"1001"});
    EXPECT_EQ(rows(*owner, "SELECT TEASHOP.TEA_ORDER_SEQ.NEXTVAL, TEA_ORDER_SEQ.CURRVAL FROM DUAL"),
              QStringList{"1002|1002"});
    // One value per row, in INSERT ... VALUES and UPDATE.
    exec(*owner,
         "INSERT INTO TEA_ORDER (ORDER_ID, SHOP_CODE, ORDERED_AT) VALUES (TEA_ORDER_SEQ.NEXTVAL, 'TKY1', "
         "SYSTIMESTAMP)");
    EXPECT_EQ(rows(*owner, "SELECT MAX(ORDER_ID) FROM TEA_ORDER"), QStringList{"1003"});
    EXPECT_EQ(rows(*owner, "SELECT TEA_ORDER_SEQ.CURRVAL FROM DUAL"), QStringList{"1003"});
    EXPECT_EQ(
        exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = TEA_CUSTOMER_SEQ.NEXTVAL WHERE CUSTOMER_ID IN (1, 2)"),
        2);
    EXPECT_EQ(rows(*owner, "SELECT POINTS FROM TEA_CUSTOMER WHERE CUSTOMER_ID IN (1, 2) ORDER BY 1"),
              (QStringList{"201", "202"}));
    // ROLLBACK gives no value back; another session goes on from there and has its own CURRVAL.
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(rows(*owner, "SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL"), QStringList{"1004"});
    auto other = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(error(*other, "SELECT TEA_ORDER_SEQ.CURRVAL FROM DUAL"),
              "ORA-08002: sequence TEA_ORDER_SEQ.CURRVAL is not yet defined in this session");
    EXPECT_EQ(rows(*other, "SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL"), QStringList{"1005"});
    // The dictionary's LAST_NUMBER is past the cached values once committed.
    exec(*owner, "COMMIT");
    EXPECT_EQ(rows(*owner, "SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'TEA_ORDER_SEQ'"),
              QStringList{"1021"});
    exec(*owner, "CREATE SEQUENCE CLOSE_SEQ START WITH 10 CACHE 5");
    // One value per row however often a statement names NEXTVAL.
    EXPECT_EQ(rows(*owner, "SELECT CLOSE_SEQ.NEXTVAL, CLOSE_SEQ.NEXTVAL + 0 FROM TEA_SHOP WHERE ROWNUM <= 2"),
              (QStringList{"10|10", "11|11"}));
    // ... and when a session that only read values closes.
    auto reading = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(rows(*reading, "SELECT CLOSE_SEQ.NEXTVAL FROM DUAL"), QStringList{"12"});
    reading.reset();
    EXPECT_EQ(rows(*owner, "SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'CLOSE_SEQ'"),
              QStringList{"15"});
}

TEST_F(Statements, SequenceLimitsNamesAndPrivileges)
{
    exec(*owner, "CREATE SEQUENCE TWO MAXVALUE 2 NOCACHE");
    exec(*owner, "CREATE SEQUENCE ROUND_SEQ MINVALUE 1 MAXVALUE 2 CYCLE NOCACHE");
    EXPECT_EQ(rows(*owner, "SELECT TWO.NEXTVAL FROM DUAL"), QStringList{"1"});
    EXPECT_EQ(rows(*owner, "SELECT TWO.NEXTVAL FROM DUAL"), QStringList{"2"});
    EXPECT_EQ(error(*owner, "SELECT TWO.NEXTVAL FROM DUAL"),
              "ORA-08004: sequence TWO.NEXTVAL exceeds MAXVALUE and cannot be instantiated");
    QStringList cycled;
    for (int i = 0; i < 3; ++i)
        cycled << rows(*owner, "SELECT ROUND_SEQ.NEXTVAL FROM DUAL");
    EXPECT_EQ(cycled, (QStringList{"1", "2", "1"}));
    const StatementCase cases[] = {
        {"SELECT NO_SUCH_SEQ.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
        // Another user's sequence without a privilege on it is not there for the reader.
        {"SELECT TEASHOP.TWO.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    // A grant and a synonym make it reachable.
    exec(*owner, "GRANT SELECT ON ROUND_SEQ TO TEAREAD");
    exec(*admin, "CREATE SYNONYM TEAREAD.RS FOR TEASHOP.ROUND_SEQ");
    EXPECT_EQ(rows(*reader, "SELECT RS.NEXTVAL FROM DUAL"), QStringList{"2"});
    EXPECT_EQ(rows(*reader, "SELECT TEASHOP.ROUND_SEQ.CURRVAL FROM DUAL"), QStringList{"2"});
}

TEST_F(Statements, SequenceValuesOnlyWhereOracleTakesThem)
{
    exec(*owner, "CREATE TABLE SQ (ID NUMBER, N NUMBER)");
    exec(*owner, "SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL");
    const char* const refused = "ORA-02287: sequence number not allowed here";
    const StatementCase cases[] = {
        // Taken: a top-level select list, INSERT VALUES and its query, UPDATE SET.
        {"SELECT TEA_ORDER_SEQ.CURRVAL + 1, UPPER(TEA_ORDER_SEQ.CURRVAL) FROM DUAL", ""},
        {"INSERT INTO SQ VALUES (TEA_ORDER_SEQ.NEXTVAL, TEA_ORDER_SEQ.CURRVAL * 2)", ""},
        {"INSERT INTO SQ (ID) SELECT TEA_ORDER_SEQ.NEXTVAL FROM TEA_SHOP WHERE SHOP_CODE = 'TKY1'", ""},
        {"UPDATE SQ SET N = TEA_ORDER_SEQ.NEXTVAL", ""},
        // Refused: subqueries, WHERE, DISTINCT, GROUP BY, ORDER BY, set operators.
        {"SELECT (SELECT TEA_ORDER_SEQ.CURRVAL FROM DUAL) FROM DUAL", refused},
        {"SELECT * FROM (SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL)", refused},
        {"SELECT 1 FROM DUAL WHERE TEA_ORDER_SEQ.CURRVAL > 0", refused},
        {"SELECT DISTINCT TEA_ORDER_SEQ.NEXTVAL FROM DUAL", refused},
        {"SELECT TEA_ORDER_SEQ.NEXTVAL, COUNT(*) FROM TEA_SHOP GROUP BY SHOP_CODE", refused},
        {"SELECT TEA_ORDER_SEQ.NEXTVAL FROM TEA_SHOP ORDER BY SHOP_CODE", refused},
        {"SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL UNION ALL SELECT 1 FROM DUAL", refused},
        {"SELECT 1 FROM DUAL UNION SELECT TEA_ORDER_SEQ.CURRVAL FROM DUAL", refused},
        {"INSERT INTO SQ (ID) SELECT TEA_ORDER_SEQ.NEXTVAL FROM TEA_SHOP ORDER BY 1", refused},
        {"INSERT INTO SQ (ID) VALUES ((SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL))", refused},
        {"UPDATE SQ SET N = 1 WHERE ID = TEA_ORDER_SEQ.CURRVAL", refused},
        {"UPDATE SQ SET N = (SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL)", refused},
        {"DELETE FROM SQ WHERE ID = TEA_ORDER_SEQ.CURRVAL", refused},
        {"CREATE VIEW SQ_V AS SELECT TEA_ORDER_SEQ.NEXTVAL ID FROM DUAL", refused},
        // A column DEFAULT takes one from 12.1 on.
        {"CREATE TABLE SQ2 (ID NUMBER DEFAULT TEA_ORDER_SEQ.NEXTVAL, N NUMBER)", ""},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*), COUNT(DISTINCT N) FROM SQ"), QStringList{"2|2"});
    exec(*owner, "INSERT INTO SQ2 (N) VALUES (1)");
    EXPECT_EQ(rows(*owner, "SELECT ID - TEA_ORDER_SEQ.CURRVAL FROM SQ2"), QStringList{"0"});
    database->setVersion("11.2.0.4.0");
    const StatementCase old[] = {
        {"CREATE TABLE SQ3 (ID NUMBER DEFAULT TEA_ORDER_SEQ.NEXTVAL)", refused},
        {"ALTER TABLE SQ ADD (M NUMBER DEFAULT TEA_ORDER_SEQ.NEXTVAL)", refused},
        {"ALTER TABLE SQ MODIFY (N DEFAULT TEA_ORDER_SEQ.NEXTVAL)", refused},
        {"ALTER TABLE SQ MODIFY (N DEFAULT 5)", ""},
    };
    for (const StatementCase& c : old) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    database->setVersion("19.0.0.0.0");
}

TEST_F(Statements, CastAndExtract)
{
    const StatementCase cases[] = {
        {"SELECT CAST('12.345' AS NUMBER(5,2)) FROM DUAL", "12.35"},
        {"SELECT CAST(' 42 ' AS INTEGER) + 1 FROM DUAL", "43"},
        {"SELECT CAST(12 AS VARCHAR2(5)) || '|' FROM DUAL", "12|"},
        {"SELECT CAST('ab' AS CHAR(4)) || '|' FROM DUAL", "ab  |"},
        {"SELECT TO_CHAR(CAST('2024-05-06' AS DATE), 'YYYY/MM/DD') FROM DUAL", "2024/05/06"},
        {"SELECT TO_CHAR(CAST(TIMESTAMP '2024-05-06 07:08:09.5' AS DATE), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
         "2024-05-06 07:08:09"},
        {"SELECT CAST('abcdef' AS VARCHAR2(3)) FROM DUAL", "ORA-25137: Data value out of range"},
        {"SELECT CAST('x' AS NUMBER) FROM DUAL", "ORA-01722: invalid number"},
        {"SELECT CAST(1 AS NOSUCHTYPE) FROM DUAL", "ORA-00902: invalid datatype"},
        {"SELECT EXTRACT(YEAR FROM DATE '2024-05-06') FROM DUAL", "2024"},
        {"SELECT EXTRACT(MONTH FROM DATE '2024-05-06') FROM DUAL", "5"},
        {"SELECT EXTRACT(DAY FROM DATE '2024-05-06') FROM DUAL", "6"},
        {"SELECT EXTRACT(HOUR FROM TIMESTAMP '2024-05-06 07:08:09.5') FROM DUAL", "7"},
        {"SELECT EXTRACT(MINUTE FROM TIMESTAMP '2024-05-06 07:08:09.5') FROM DUAL", "8"},
        {"SELECT EXTRACT(SECOND FROM TIMESTAMP '2024-05-06 07:08:09.5') FROM DUAL", "9.5"},
        {"SELECT EXTRACT(YEAR FROM ORDERED_AT) FROM TEA_ORDER WHERE ORDER_ID = 1", "2025"},
        {"SELECT EXTRACT(HOUR FROM SYSDATE) FROM DUAL",
         "ORA-30076: invalid extract field for extract source"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1String("ORA-")))
            EXPECT_EQ(error(*owner, sql), expected);
        else
            EXPECT_EQ(rows(*owner, sql), QStringList{expected});
    }
}

TEST_F(Statements, TruncateTable)
{
    exec(*owner, "CREATE TABLE SCRATCH (A NUMBER, UP NUMBER)");
    exec(*owner, "INSERT INTO SCRATCH VALUES (1, NULL)");
    exec(*owner, "INSERT INTO SCRATCH VALUES (2, 1)");
    // TRUNCATE is DDL: it commits what is pending first, and a ROLLBACK brings nothing back.
    exec(*owner, "TRUNCATE TABLE SCRATCH");
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM SCRATCH"), QStringList{"0"});
    const StatementCase cases[] = {
        {"TRUNCATE TABLE TEA_SHOP",
         "ORA-02266: unique/primary keys in table referenced by enabled foreign keys"},
        {"TRUNCATE TABLE NO_SUCH_TABLE", "ORA-00942: table or view does not exist"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(error(*reader, "TRUNCATE TABLE TEASHOP.TEA_ORDER_LINE"), "ORA-01031: insufficient privileges");
    EXPECT_NE(rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER_LINE"), QStringList{"0"});
    EXPECT_EQ(error(*owner, "TRUNCATE TABLE TEA_ORDER_LINE"), "");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER_LINE"), QStringList{"0"});
}

TEST_F(Statements, TimestampDifferenceIsAnInterval)
{
    const StatementCase cases[] = {
        {"SELECT TIMESTAMP '2024-01-02 03:04:05' - TIMESTAMP '2024-01-01 01:01:01' FROM DUAL",
         "+000000001 02:03:04.000000"},
        {"SELECT TIMESTAMP '2024-01-01 01:01:01' - TIMESTAMP '2024-01-02 03:04:05.25' FROM DUAL",
         "-000000001 02:03:04.250000"},
        {"SELECT SYSTIMESTAMP - SYSTIMESTAMP FROM DUAL", "+000000000 00:00:00.000000"},
        // A DATE against a TIMESTAMP is a TIMESTAMP difference too; two DATEs give days.
        {"SELECT TIMESTAMP '2024-01-02 12:00:00' - DATE '2024-01-01' FROM DUAL",
         "+000000001 12:00:00.000000"},
        {"SELECT DATE '2024-01-02' - DATE '2024-01-01' FROM DUAL", "1"},
        {"SELECT (TIMESTAMP '2024-01-01 02:00:00' - TIMESTAMP '2024-01-01 01:00:00') * 2 FROM DUAL",
         "+000000000 02:00:00.000000"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const QString expected = QString::fromUtf8(c.expected);
        if (expected.startsWith(QLatin1String("ORA-")))
            EXPECT_EQ(error(*owner, sql), expected);
        else
            EXPECT_EQ(rows(*owner, sql), QStringList{expected});
    }
    TqzQuery query;
    query.setConnection(owner.get());
    query.setParamCreate(false);
    query.setSQL("SELECT TIMESTAMP '2024-01-02 03:04:05' - TIMESTAMP '2024-01-01 01:01:01' D FROM DUAL");
    query.open();
    EXPECT_EQ(query.fieldByName("D").dataType(), TFieldType::ftOraInterval);
}

TEST_F(Statements, IntervalsCompareByLength)
{
    // Text would put every negative interval after every positive one, and -3 days after -1.
    const QString minus1 = "(TIMESTAMP '2024-01-01 00:00:00' - TIMESTAMP '2024-01-02 00:00:00')";
    const QString minus3 = "(TIMESTAMP '2024-01-01 00:00:00' - TIMESTAMP '2024-01-04 00:00:00')";
    const QString plus2h = "(TIMESTAMP '2024-01-01 02:00:00' - TIMESTAMP '2024-01-01 00:00:00')";
    const QString plus1d = "(TIMESTAMP '2024-01-02 00:00:00' - TIMESTAMP '2024-01-01 00:00:00')";
    const std::pair<QString, const char*> cases[] = {
        {minus1 + " < " + plus2h, "1"},
        {minus3 + " < " + minus1, "1"},
        {minus1 + " > " + minus3, "1"},
        {plus2h + " < " + plus1d, "1"},
        {plus1d + " = " + plus1d, "1"},
        {plus2h + " BETWEEN " + minus3 + " AND " + plus1d, "1"},
        {minus1 + " IN (" + minus3 + ", " + minus1 + ")", "1"},
        {plus2h + " > " + plus1d, "0"},
    };
    for (const auto& [condition, expected] : cases) {
        SCOPED_TRACE(condition.toStdString());
        EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM DUAL WHERE " + condition), QStringList{expected});
    }
}

TEST_F(Statements, CreateTableAsSelect)
{
    EXPECT_EQ(error(*owner,
                    "CREATE TABLE SHOP_COPY TABLESPACE TEA_DATA AS "
                    "SELECT SHOP_CODE, NAME CALLED, OPENED_ON FROM TEA_SHOP WHERE SHOP_CODE LIKE 'T%'"),
              "");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM SHOP_COPY"),
              rows(*owner, "SELECT COUNT(*) FROM TEA_SHOP WHERE SHOP_CODE LIKE 'T%'"));
    EXPECT_EQ(rows(*owner, "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH FROM USER_TAB_COLUMNS "
                           "WHERE TABLE_NAME = 'SHOP_COPY' ORDER BY COLUMN_ID"),
              (QStringList{"SHOP_CODE|CHAR|4", "CALLED|VARCHAR2|40", "OPENED_ON|DATE|7"}));
    EXPECT_EQ(rows(*owner, "SELECT TABLESPACE_NAME FROM USER_TABLES WHERE TABLE_NAME = 'SHOP_COPY'"),
              QStringList{"TEA_DATA"});
    // CHAR keeps its blank padding in comparisons.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM SHOP_COPY WHERE SHOP_CODE = 'TKY1'"), QStringList{"1"});
    EXPECT_EQ(error(*owner, "CREATE TABLE N_COPY AS SELECT COUNT(*) N, MAX(UNIT_PRICE) P FROM TEA_PRODUCT"),
              "");
    EXPECT_EQ(rows(*owner, "SELECT N, P FROM N_COPY"),
              rows(*owner, "SELECT COUNT(*), MAX(UNIT_PRICE) FROM TEA_PRODUCT"));
    const StatementCase cases[] = {
        {"CREATE TABLE BAD_COPY AS SELECT COUNT(*) FROM TEA_SHOP",
         "ORA-00998: must name this expression with a column alias"},
        {"CREATE TABLE BAD_COPY AS SELECT NAME, NAME FROM TEA_SHOP", "ORA-00957: duplicate column name"},
        {"CREATE TABLE BAD_COPY AS SELECT NOPE FROM TEA_SHOP", "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TABLE SHOP_COPY AS SELECT 1 X FROM DUAL",
         "ORA-00955: name is already used by an existing object"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(error(*reader, "CREATE TABLE R_COPY AS SELECT 1 X FROM DUAL"),
              "ORA-01031: insufficient privileges");
}

TEST_F(Statements, CreateTableAsSelectCopiesNotNullAndTakesAColumnList)
{
    const QString nullable =
        "SELECT COLUMN_NAME || ' ' || NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = '%1' "
        "ORDER BY COLUMN_ID";
    const QString constraints = "SELECT CONSTRAINT_TYPE, SEARCH_CONDITION FROM USER_CONSTRAINTS "
                                "WHERE TABLE_NAME = '%1' ORDER BY CONSTRAINT_TYPE, CONSTRAINT_NAME";
    struct Copy
    {
        const char* sql;
        const char* table;
        QStringList columns;
        QStringList constraints;
    };
    // NOT NULL (declared, not the primary key's) goes with a column selected as it is.
    const Copy copies[] = {
        {"CREATE TABLE C1 AS SELECT SHOP_CODE, NAME, NAME || 'x' NAME2, PREFECTURE FROM TEA_SHOP",
         "C1",
         {"SHOP_CODE Y", "NAME N", "NAME2 Y", "PREFECTURE Y"},
         {"C|\"NAME\" IS NOT NULL"}},
        {"CREATE TABLE C2 AS SELECT S.NAME SHOP_NAME, S.* FROM TEA_SHOP S WHERE S.SHOP_CODE LIKE 'T%'",
         "C2",
         {"SHOP_NAME N", "SHOP_CODE Y", "NAME N", "PREFECTURE Y", "OPENED_ON Y", "PHONE Y"},
         {"C|\"SHOP_NAME\" IS NOT NULL", "C|\"NAME\" IS NOT NULL"}},
        {"CREATE TABLE C3 AS SELECT NAME FROM TEA_SHOP UNION SELECT NAME FROM TEA_STAFF",
         "C3",
         {"NAME Y"},
         {}},
        // A list of names (with constraints) in place of the query's labels.
        {"CREATE TABLE C4 (CODE, LABEL NOT NULL, N, CONSTRAINT C4_PK PRIMARY KEY (CODE)) AS "
         "SELECT SHOP_CODE, PREFECTURE || NAME, LENGTH(NAME) FROM TEA_SHOP",
         "C4",
         {"CODE N", "LABEL N", "N Y"},
         {"C|\"LABEL\" IS NOT NULL", "P|<null>"}},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.sql);
        ASSERT_EQ(error(*owner, QString::fromUtf8(c.sql)), "");
        EXPECT_EQ(rows(*owner, nullable.arg(QLatin1String(c.table))), c.columns);
        EXPECT_EQ(rows(*owner, constraints.arg(QLatin1String(c.table))), c.constraints);
    }
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM C4"), rows(*owner, "SELECT COUNT(*) FROM TEA_SHOP"));
    EXPECT_EQ(error(*owner, "INSERT INTO C2 (SHOP_NAME, SHOP_CODE, NAME) VALUES (NULL, 'X', 'x')"),
              "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"C2\".\"SHOP_NAME\")");
    EXPECT_EQ(error(*owner, "INSERT INTO C4 (CODE, LABEL) VALUES ('TKY1', 'x')"),
              "ORA-00001: unique constraint (TEASHOP.C4_PK) violated");
    const StatementCase cases[] = {
        {"CREATE TABLE C5 (A) AS SELECT 1 X, 2 Y FROM DUAL",
         "ORA-01730: invalid number of column names specified"},
        // The copied rows meet the constraints as rows being inserted.
        {"CREATE TABLE C5 (A, B CHECK (B > 5)) AS SELECT 1 X, 2 Y FROM DUAL",
         "ORA-02290: check constraint (TEASHOP.SYS_C0000000) violated"},
        {"CREATE TABLE C5 (A NOT NULL) AS SELECT NULLIF(1, 1) FROM DUAL",
         "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"C5\".\"A\")"},
        {"CREATE TABLE C5 (A PRIMARY KEY) AS SELECT 1 FROM TEA_SHOP",
         "ORA-00001: unique constraint (TEASHOP.SYS_C0000000) violated"},
        {"CREATE TABLE C5 (A CONSTRAINT C5_FK REFERENCES TEA_SHOP) AS SELECT 'NONE' FROM DUAL",
         "ORA-02291: integrity constraint (TEASHOP.C5_FK) violated - parent key not found"},
        {"CREATE TABLE C5 (A, A) AS SELECT 1 X, 2 Y FROM DUAL", "ORA-00957: duplicate column name"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(
            error(*owner, QString::fromUtf8(c.sql)).replace(QRegularExpression("SYS_C\\d+"), "SYS_C0000000"),
            QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'C5'"), QStringList{"0"});
}

TEST_F(Statements, AlterTableColumns)
{
    exec(*owner, "CREATE TABLE SHOP_COPY AS SELECT SHOP_CODE, NAME, OPENED_ON FROM TEA_SHOP");
    const QString columns =
        "SELECT COLUMN_NAME || ' ' || COLUMN_ID || ' ' || DATA_TYPE || ' ' || DATA_LENGTH || "
        "' ' || NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'SHOP_COPY' ORDER BY COLUMN_ID";
    const StatementCase steps[] = {
        // ADD: existing rows take the default; NOT NULL is enforced from then on.
        {"ALTER TABLE SHOP_COPY ADD (RANK NUMBER(3) DEFAULT 5 NOT NULL, NOTE VARCHAR2(10))", ""},
        {"INSERT INTO SHOP_COPY (SHOP_CODE, NAME, RANK) VALUES ('Z001', 'z', NULL)",
         "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"SHOP_COPY\".\"RANK\")"},
        {"ALTER TABLE SHOP_COPY ADD NEED NUMBER NOT NULL",
         "ORA-01758: table must be empty to add mandatory (NOT NULL) column"},
        {"ALTER TABLE SHOP_COPY ADD NOTE NUMBER", "ORA-01430: column being added already exists in table"},
        // RENAME COLUMN
        {"ALTER TABLE SHOP_COPY RENAME COLUMN NOTE TO REMARK", ""},
        {"ALTER TABLE SHOP_COPY RENAME COLUMN NOPE TO X", "ORA-00904: \"NOPE\": invalid identifier"},
        {"ALTER TABLE SHOP_COPY RENAME COLUMN REMARK TO NAME", "ORA-00957: duplicate column name"},
        // MODIFY
        {"ALTER TABLE SHOP_COPY MODIFY (REMARK VARCHAR2(20))", ""},
        {"ALTER TABLE SHOP_COPY MODIFY (NAME VARCHAR2(2))",
         "ORA-01441: cannot decrease column length because some value is too big"},
        {"ALTER TABLE SHOP_COPY MODIFY (NAME NUMBER)",
         "ORA-01439: column to be modified must be empty to change datatype"},
        {"ALTER TABLE SHOP_COPY MODIFY (REMARK NOT NULL)",
         "ORA-02296: cannot enable (TEASHOP.) - null values found"},
        {"ALTER TABLE SHOP_COPY MODIFY (RANK NULL)", ""},
        {"ALTER TABLE SHOP_COPY MODIFY (RANK NULL)",
         "ORA-01451: column to be modified to NULL cannot be modified to NULL"},
        {"INSERT INTO SHOP_COPY (SHOP_CODE, NAME, RANK) VALUES ('Z001', 'z', NULL)", ""},
        // DROP COLUMN
        {"ALTER TABLE SHOP_COPY DROP COLUMN OPENED_ON", ""},
        {"ALTER TABLE SHOP_COPY DROP COLUMN OPENED_ON", "ORA-00904: \"OPENED_ON\": invalid identifier"},
    };
    for (const StatementCase& c : steps) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rows(*owner, columns), (QStringList{"SHOP_CODE 1 CHAR 4 Y", "NAME 2 VARCHAR2 40 N",
                                                  "RANK 3 NUMBER 22 Y", "REMARK 4 VARCHAR2 20 Y"}));
    EXPECT_EQ(rows(*owner, "SELECT RANK FROM SHOP_COPY WHERE SHOP_CODE = 'TKY1'"), QStringList{"5"});

    // The constraints follow a renamed column, and go with a dropped one.
    exec(*owner, "ALTER TABLE TEA_ORDER RENAME COLUMN STATUS TO STATE");
    EXPECT_EQ(error(*owner, "UPDATE TEA_ORDER SET STATE = 'BAD' WHERE ORDER_ID = 1"),
              "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated");
    EXPECT_EQ(
        rows(*owner,
             "SELECT SEARCH_CONDITION FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'TEA_ORDER_STATUS_CK'"),
        QStringList{"STATE IN ('NEW', 'PAID', 'SHIPPED', 'CANCELLED')"});
    exec(*owner, "ALTER TABLE TEA_ORDER DROP COLUMN SHOP_CODE");
    EXPECT_EQ(
        rows(*owner, "SELECT COUNT(*) FROM USER_CONSTRAINTS WHERE CONSTRAINT_NAME = 'TEA_ORDER_SHOP_FK'"),
        QStringList{"0"});
    EXPECT_EQ(error(*owner, "ALTER TABLE TEA_ORDER_LINE DROP COLUMN ORDER_ID"),
              "ORA-12991: column is referenced in a multi-column constraint");
    EXPECT_EQ(error(*reader, "ALTER TABLE TEASHOP.TEA_ORDER ADD X NUMBER"),
              "ORA-01031: insufficient privileges");
}

TEST_F(Statements, AlterTableTypesNullsAndConstraints)
{
    for (const char* sql : {
             "CREATE TABLE PAR (ID NUMBER PRIMARY KEY)",
             "INSERT INTO PAR VALUES (1)",
             "CREATE TABLE K (ID NUMBER NOT NULL, CODE VARCHAR2(10), N NUMBER, E NUMBER)",
             "INSERT INTO K VALUES (1, 'a', 1, NULL)",
             "INSERT INTO K VALUES (2, 'a', 2, NULL)",
             "COMMIT",
         })
        exec(*owner, QString::fromUtf8(sql));
    const StatementCase steps[] = {
        // An empty column takes another kind of type, and stores as that type does.
        {"ALTER TABLE K MODIFY (E VARCHAR2(5))", ""},
        {"UPDATE K SET E = '007' WHERE ID = 1", ""},
        {"ALTER TABLE K MODIFY (E NUMBER)",
         "ORA-01439: column to be modified must be empty to change datatype"},
        // A column created NOT NULL takes NULL once modified.
        {"ALTER TABLE K MODIFY (ID NULL)", ""},
        {"INSERT INTO K (ID) VALUES (NULL)", ""},
        // New constraints check the rows already there; a failing one leaves nothing.
        {"ALTER TABLE K ADD CONSTRAINT K_PK PRIMARY KEY (ID)",
         "ORA-01449: column contains NULL values; cannot alter to NOT NULL"},
        {"DELETE FROM K WHERE ID IS NULL", ""},
        {"UPDATE K SET ID = 1", ""},
        {"ALTER TABLE K ADD CONSTRAINT K_PK PRIMARY KEY (ID)",
         "ORA-02437: cannot validate (TEASHOP.K_PK) - primary key violated"},
        {"UPDATE K SET ID = N", ""},
        {"ALTER TABLE K ADD CONSTRAINT K_PK PRIMARY KEY (ID)", ""},
        {"INSERT INTO K (ID) VALUES (NULL)", "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"K\".\"ID\")"},
        {"ALTER TABLE K ADD CONSTRAINT K_CODE_UK UNIQUE (CODE)",
         "ORA-02299: cannot validate (TEASHOP.K_CODE_UK) - duplicate keys found"},
        {"ALTER TABLE K ADD CONSTRAINT K_N_CK CHECK (N > 1)",
         "ORA-02293: cannot validate (TEASHOP.K_N_CK) - check constraint violated"},
        {"ALTER TABLE K ADD CONSTRAINT K_N_CK CHECK (N > 0)", ""},
        {"UPDATE K SET N = 0", "ORA-02290: check constraint (TEASHOP.K_N_CK) violated"},
        {"ALTER TABLE K ADD CONSTRAINT K_PAR_FK FOREIGN KEY (N) REFERENCES PAR",
         "ORA-02298: cannot validate (TEASHOP.K_PAR_FK) - parent keys not found"},
        {"ALTER TABLE K ADD CONSTRAINT K_PAR_FK FOREIGN KEY (N) REFERENCES PAR ENABLE NOVALIDATE", ""},
        {"UPDATE K SET N = 3 WHERE ID = 1",
         "ORA-02291: integrity constraint (TEASHOP.K_PAR_FK) violated - parent key not found"},
        {"ALTER TABLE K ADD CONSTRAINT K_PAR_FK UNIQUE (CODE)",
         "ORA-02264: name already used by an existing constraint"},
        {"ALTER TABLE K ADD UNIQUE (NOPE)", "ORA-00904: \"NOPE\": invalid identifier"},
        // Inline constraints of new columns.
        {"ALTER TABLE K ADD (W NUMBER DEFAULT 0 CONSTRAINT K_W_CK CHECK (W > 0))",
         "ORA-02293: cannot validate (TEASHOP.K_W_CK) - check constraint violated"},
        {"ALTER TABLE K ADD (X NUMBER CONSTRAINT K_X_UK UNIQUE, Y NUMBER CONSTRAINT K_Y_FK REFERENCES PAR "
         "ON DELETE CASCADE, Z NUMBER CONSTRAINT K_Z_CK CHECK (Z > 0))",
         ""},
        {"UPDATE K SET X = 7", "ORA-00001: unique constraint (TEASHOP.K_X_UK) violated"},
        {"UPDATE K SET Y = 2",
         "ORA-02291: integrity constraint (TEASHOP.K_Y_FK) violated - parent key not found"},
        {"UPDATE K SET Z = -1", "ORA-02290: check constraint (TEASHOP.K_Z_CK) violated"},
        {"UPDATE K SET Y = 1 WHERE ID = 2", ""},
        {"DELETE FROM PAR",
         "ORA-02292: integrity constraint (TEASHOP.K_PAR_FK) violated - child record found"},
    };
    for (const StatementCase& c : steps) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rows(*owner, "SELECT ID, E FROM K ORDER BY ID"), (QStringList{"1|007", "2|<null>"}));
    EXPECT_EQ(rows(*owner, "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, STATUS, VALIDATED FROM USER_CONSTRAINTS "
                           "WHERE TABLE_NAME = 'K' AND CONSTRAINT_NAME LIKE 'K%' ORDER BY 1"),
              (QStringList{"K_N_CK|C|ENABLED|VALIDATED", "K_PAR_FK|R|ENABLED|NOT VALIDATED",
                           "K_PK|P|ENABLED|VALIDATED", "K_X_UK|U|ENABLED|VALIDATED",
                           "K_Y_FK|R|ENABLED|VALIDATED", "K_Z_CK|C|ENABLED|VALIDATED"}));
    EXPECT_EQ(
        rows(*owner, "SELECT INDEX_NAME, UNIQUENESS FROM USER_INDEXES WHERE TABLE_NAME = 'K' ORDER BY 1"),
        (QStringList{"K_PK|UNIQUE", "K_X_UK|UNIQUE"}));
    EXPECT_EQ(rows(*owner,
                   "SELECT COLUMN_NAME, DATA_TYPE, NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'K' "
                   "ORDER BY COLUMN_ID"),
              (QStringList{"ID|NUMBER|N", "CODE|VARCHAR2|Y", "N|NUMBER|Y", "E|VARCHAR2|Y", "X|NUMBER|Y",
                           "Y|NUMBER|Y", "Z|NUMBER|Y"}));
}

TEST_F(Statements, DependentViewsTurnInvalidAndCompileAgain)
{
    for (const char* sql : {
             "CREATE TABLE BASE (ID NUMBER, NAME VARCHAR2(10))",
             "INSERT INTO BASE VALUES (1, 'one')",
             "COMMIT",
             "CREATE VIEW BASE_V AS SELECT ID, NAME FROM BASE",
             "CREATE VIEW BASE_VV AS SELECT ID FROM BASE_V",
             "CREATE SYNONYM BASE_S FOR BASE",
             "CREATE VIEW BASE_SV AS SELECT ID FROM BASE_S",
             "CREATE VIEW OTHER_V AS SELECT SHOP_CODE FROM TEA_SHOP",
         })
        exec(*owner, QString::fromUtf8(sql));
    const QString status = "SELECT OBJECT_NAME || ' ' || STATUS FROM USER_OBJECTS WHERE OBJECT_TYPE = 'VIEW' "
                           "AND OBJECT_NAME IN ('BASE_V', 'BASE_VV', 'BASE_SV', 'OTHER_V') ORDER BY 1";
    const QStringList valid = {"BASE_SV VALID", "BASE_V VALID", "BASE_VV VALID", "OTHER_V VALID"};
    const QStringList invalid = {"BASE_SV INVALID", "BASE_V INVALID", "BASE_VV INVALID", "OTHER_V VALID"};
    struct Step
    {
        const char* sql;
        QStringList after;
    };
    const Step steps[] = {
        // A new column leaves the views as they are; other changes make them (and views over
        // them, and views reading through a synonym) INVALID.
        {"ALTER TABLE BASE ADD (NOTE VARCHAR2(5))", valid},
        {"ALTER TABLE BASE MODIFY (NOTE VARCHAR2(8))", invalid},
        {"ALTER VIEW BASE_V COMPILE",
         {"BASE_SV INVALID", "BASE_V VALID", "BASE_VV INVALID", "OTHER_V VALID"}},
        // A query that reads an INVALID view compiles it (and the views under it) again.
        {"SELECT ID FROM BASE_VV", {"BASE_SV INVALID", "BASE_V VALID", "BASE_VV VALID", "OTHER_V VALID"}},
        {"SELECT * FROM BASE_SV", valid},
        {"ALTER TABLE BASE RENAME COLUMN NOTE TO REMARK", invalid},
        {"SELECT COUNT(*) FROM BASE_VV, BASE_SV", valid},
        {"ALTER TABLE BASE DROP COLUMN REMARK", invalid},
        {"ALTER VIEW BASE_VV COMPILE",
         {"BASE_SV INVALID", "BASE_V INVALID", "BASE_VV VALID", "OTHER_V VALID"}},
        {"SELECT * FROM BASE_V", {"BASE_SV INVALID", "BASE_V VALID", "BASE_VV VALID", "OTHER_V VALID"}},
        {"SELECT * FROM BASE_SV", valid},
        {"DROP TABLE BASE", invalid},
        // A view whose query no longer resolves stays INVALID and says so.
        {"ALTER VIEW BASE_V COMPILE", invalid},
        {"CREATE TABLE BASE (ID NUMBER, NAME VARCHAR2(10))", invalid},
        {"SELECT * FROM BASE_VV", {"BASE_SV INVALID", "BASE_V VALID", "BASE_VV VALID", "OTHER_V VALID"}},
        {"RENAME BASE TO BASE2", invalid},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(step.sql)), "");
        EXPECT_EQ(rows(*owner, status), step.after);
    }
    EXPECT_EQ(error(*owner, "SELECT * FROM BASE_V"), "ORA-04063: view \"TEASHOP.BASE_V\" has errors");
    EXPECT_EQ(rows(*owner, status), invalid);
    // Before 11.1 a new column made the views INVALID too.
    exec(*owner, "RENAME BASE2 TO BASE");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM BASE_VV, BASE_SV"), QStringList{"0"});
    database->setVersion("10.2.0.5.0");
    exec(*owner, "ALTER TABLE BASE ADD (NOTE VARCHAR2(5))");
    database->setVersion("19.0.0.0.0");
    EXPECT_EQ(rows(*owner, status), invalid);
}

TEST_F(Statements, CommitAfterNextvalNeverWaitsForAnotherWriter)
{
    database->setLockTimeout(200);
    // TEASHOP's main session holds the write lock with pending work.
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = 1");
    auto other = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(rows(*other, "SELECT TEA_ORDER_SEQ.NEXTVAL FROM DUAL"), QStringList{"1001"});
    EXPECT_EQ(error(*other, "COMMIT"), "");
    // The writer's COMMIT takes the high-water mark along.
    exec(*owner, "COMMIT");
    EXPECT_EQ(rows(*other, "SELECT LAST_NUMBER FROM USER_SEQUENCES WHERE SEQUENCE_NAME = 'TEA_ORDER_SEQ'"),
              QStringList{"1021"});
}
