// Everyday statements: sequence NEXTVAL and CURRVAL, CAST, EXTRACT and TRUNCATE TABLE.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

using namespace dbtest;

namespace {

class Statements : public SeedUsersFixture
{
};

struct Case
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
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER WHERE ORDER_ID = TEA_ORDER_SEQ.CURRVAL"),
              QStringList{"1"});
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
    const Case cases[] = {
        {"SELECT NO_SUCH_SEQ.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
        // Another user's sequence without a privilege on it is not there for the reader.
        {"SELECT TEASHOP.TWO.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*reader, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    // A grant and a synonym make it reachable.
    exec(*owner, "GRANT SELECT ON ROUND_SEQ TO TEAREAD");
    exec(*admin, "CREATE SYNONYM TEAREAD.RS FOR TEASHOP.ROUND_SEQ");
    EXPECT_EQ(rows(*reader, "SELECT RS.NEXTVAL FROM DUAL"), QStringList{"2"});
    EXPECT_EQ(rows(*reader, "SELECT TEASHOP.ROUND_SEQ.CURRVAL FROM DUAL"), QStringList{"2"});
}

TEST_F(Statements, CastAndExtract)
{
    const Case cases[] = {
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
    for (const Case& c : cases) {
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
    const Case cases[] = {
        {"TRUNCATE TABLE TEA_SHOP",
         "ORA-02266: unique/primary keys in table referenced by enabled foreign keys"},
        {"TRUNCATE TABLE NO_SUCH_TABLE", "ORA-00942: table or view does not exist"},
    };
    for (const Case& c : cases) {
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
    const Case cases[] = {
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
    for (const Case& c : cases) {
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
    const Case cases[] = {
        {"CREATE TABLE BAD_COPY AS SELECT COUNT(*) FROM TEA_SHOP",
         "ORA-00998: must name this expression with a column alias"},
        {"CREATE TABLE BAD_COPY AS SELECT NAME, NAME FROM TEA_SHOP", "ORA-00957: duplicate column name"},
        {"CREATE TABLE BAD_COPY AS SELECT NOPE FROM TEA_SHOP", "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TABLE SHOP_COPY AS SELECT 1 X FROM DUAL",
         "ORA-00955: name is already used by an existing object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(error(*reader, "CREATE TABLE R_COPY AS SELECT 1 X FROM DUAL"),
              "ORA-01031: insufficient privileges");
}

TEST_F(Statements, AlterTableColumns)
{
    exec(*owner, "CREATE TABLE SHOP_COPY AS SELECT SHOP_CODE, NAME, OPENED_ON FROM TEA_SHOP");
    const QString columns =
        "SELECT COLUMN_NAME || ' ' || COLUMN_ID || ' ' || DATA_TYPE || ' ' || DATA_LENGTH || "
        "' ' || NULLABLE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'SHOP_COPY' ORDER BY COLUMN_ID";
    const Case steps[] = {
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
    for (const Case& c : steps) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(rows(*owner, columns), (QStringList{"SHOP_CODE 1 CHAR 4 Y", "NAME 2 VARCHAR2 40 Y",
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
