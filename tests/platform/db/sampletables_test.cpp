// Tables as the table editor writes and reads them: names, temporary tables, virtual columns,
// column defaults and the table's dependants in the recycle bin.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Tables : public SampleFixture
{
};

} // namespace

TEST_F(Tables, QuotedNamesKeepEveryCharacter)
{
    // A single quote inside a quoted name starts no literal: not in the name, not in the
    // messages of the constraints that name it.
    exec("CREATE TABLE \"a'b\" (\"x'y\" NUMBER CONSTRAINT \"k'1\" PRIMARY KEY, "
         "N NUMBER CONSTRAINT \"c'2\" CHECK (N > 0) CONSTRAINT \"n'3\" NOT NULL)");
    EXPECT_EQ(rows("SELECT TABLE_NAME FROM USER_TABLES"), QStringList{"a'b"});
    exec("CREATE SEQUENCE \"s\"\"'q\"");
    EXPECT_EQ(rows("SELECT SEQUENCE_NAME FROM USER_SEQUENCES"), QStringList{"s\"'q"});
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'a''b' ORDER BY COLUMN_ID"),
              (QStringList{"x'y", "N"}));
    EXPECT_EQ(rows("SELECT CONSTRAINT_NAME FROM USER_CONSTRAINTS ORDER BY 1"),
              (QStringList{"c'2", "k'1", "n'3"}));
    exec("INSERT INTO \"a'b\" VALUES (1, 1)");
    expectCases({
        {"INSERT INTO \"a'b\" VALUES (1, 2)", {}, "ORA-00001: unique constraint (SCOTT.k'1) violated"},
        {"INSERT INTO \"a'b\" VALUES (2, 0)", {}, "ORA-02290: check constraint (SCOTT.c'2) violated"},
        {"INSERT INTO \"a'b\" VALUES (3, NULL)",
         {},
         "ORA-01400: cannot insert NULL into (\"SCOTT\".\"a'b\".\"N\")"},
        {"SELECT \"x'y\" FROM \"a'b\"", {"1"}},
    });
}

TEST_F(Tables, TriggersFollowTheirTableIntoTheRecycleBin)
{
    exec("CREATE TABLE TT (X NUMBER)");
    exec("CREATE TRIGGER TT_BI BEFORE INSERT ON TT FOR EACH ROW BEGIN NULL; END;");
    exec("DROP TABLE TT");
    const QStringList bin =
        rows("SELECT OBJECT_NAME, ORIGINAL_NAME, TYPE, CAN_UNDROP FROM USER_RECYCLEBIN ORDER BY TYPE");
    ASSERT_EQ(bin.size(), 2);
    EXPECT_TRUE(bin[0].endsWith("|TT|TABLE|YES")) << bin[0].toStdString();
    EXPECT_TRUE(bin[1].endsWith("|TT_BI|TRIGGER|NO")) << bin[1].toStdString();
    // The trigger is listed under its BIN$ name, on the BIN$ table.
    EXPECT_EQ(rows("SELECT TRIGGER_NAME, TABLE_NAME FROM USER_TRIGGERS"),
              QStringList{bin[1].section('|', 0, 0) + "|" + bin[0].section('|', 0, 0)});
    EXPECT_TRUE(rows("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'TT_BI'").isEmpty());
    // The name is free again; purging the table takes its trigger.
    exec("CREATE TABLE TT2 (X NUMBER)");
    exec("CREATE TRIGGER TT_BI BEFORE INSERT ON TT2 FOR EACH ROW BEGIN NULL; END;");
    exec("PURGE RECYCLEBIN");
    EXPECT_EQ(rows("SELECT OBJECT_NAME, TYPE FROM USER_RECYCLEBIN"), QStringList{});
    EXPECT_EQ(rows("SELECT TRIGGER_NAME, TABLE_NAME FROM USER_TRIGGERS"), QStringList{"TT_BI|TT2"});
    EXPECT_TRUE(rows("SELECT OBJECT_NAME FROM USER_RECYCLEBIN").isEmpty());
}

TEST_F(Tables, GlobalTemporaryTablesKeepEachSessionsRows)
{
    exec("CREATE GLOBAL TEMPORARY TABLE CART_TMP (ID NUMBER PRIMARY KEY, ITEM VARCHAR2(20) NOT NULL) "
         "ON COMMIT PRESERVE ROWS");
    exec("CREATE GLOBAL TEMPORARY TABLE WORK_TMP (ID NUMBER)");
    EXPECT_EQ(
        rows("SELECT TABLE_NAME, TEMPORARY, DURATION, TABLESPACE_NAME, LOGGING FROM USER_TABLES ORDER BY 1"),
        (QStringList{"CART_TMP|Y|SYS$SESSION|<null>|NO", "WORK_TMP|Y|SYS$TRANSACTION|<null>|NO"}));
    EXPECT_EQ(rows("SELECT OBJECT_NAME, TEMPORARY FROM USER_OBJECTS WHERE OBJECT_TYPE = 'TABLE' ORDER BY 1"),
              (QStringList{"CART_TMP|Y", "WORK_TMP|Y"}));
    EXPECT_EQ(rows("SELECT INDEX_NAME, TEMPORARY, DURATION FROM USER_INDEXES").size(), 1);
    EXPECT_TRUE(rows("SELECT SEGMENT_NAME FROM USER_SEGMENTS").isEmpty());

    // Each session sees its own rows; the constraints hold in each. (One session writes at a
    // time: the sample database has one writer.)
    auto other = connect("SCOTT");
    exec(*other, "INSERT INTO CART_TMP VALUES (1, 'GYOKURO')");
    exec(*other, "COMMIT");
    exec("INSERT INTO CART_TMP VALUES (1, 'SENCHA')");
    exec("INSERT INTO WORK_TMP VALUES (7)");
    EXPECT_TRUE(error("INSERT INTO CART_TMP VALUES (1, 'MATCHA')").startsWith("ORA-00001"));
    EXPECT_TRUE(error("INSERT INTO CART_TMP (ID) VALUES (2)").startsWith("ORA-01400"));
    EXPECT_EQ(rows("SELECT ITEM FROM CART_TMP"), QStringList{"SENCHA"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WORK_TMP"), QStringList{"1"});
    EXPECT_EQ(rows(*other, "SELECT ITEM FROM CART_TMP"), QStringList{"GYOKURO"});
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM WORK_TMP"), QStringList{"0"});
    // ON COMMIT DELETE ROWS ends with the transaction; PRESERVE ROWS with the session.
    exec("COMMIT");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WORK_TMP"), QStringList{"0"});
    EXPECT_EQ(rows("SELECT ITEM FROM CART_TMP"), QStringList{"SENCHA"});
    exec("INSERT INTO WORK_TMP SELECT ID FROM CART_TMP");
    exec("ROLLBACK");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM WORK_TMP"), QStringList{"0"});
    other.reset();
    auto third = connect("SCOTT");
    EXPECT_EQ(rows(*third, "SELECT COUNT(*) FROM CART_TMP"), QStringList{"0"});

    // Not in the recycle bin when dropped; clauses a temporary table cannot have.
    exec("DROP TABLE WORK_TMP");
    EXPECT_TRUE(rows("SELECT OBJECT_NAME FROM USER_RECYCLEBIN").isEmpty());
    EXPECT_EQ(error("SELECT * FROM WORK_TMP"), "ORA-00942: table or view does not exist");
    expectCases({
        {"CREATE GLOBAL TEMPORARY TABLE T1 (ID NUMBER) PARTITION BY HASH (ID) PARTITIONS 2",
         {},
         "ORA-14451: unsupported feature with temporary table"},
        {"CREATE GLOBAL TEMPORARY TABLE T1 (ID NUMBER REFERENCES CART_TMP)",
         {},
         "ORA-14455: attempt to create referential integrity constraint on temporary table"},
    });
}

TEST_F(Tables, VirtualColumnsAreComputedFromTheRow)
{
    exec(
        "CREATE TABLE PRICE (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20), NET NUMBER(8,2), "
        "GROSS AS (ROUND(NET * 1.1, 2)), LABEL VARCHAR2(30) GENERATED ALWAYS AS (UPPER(NAME) || '!') VIRTUAL "
        "CONSTRAINT LABEL_CK CHECK (LABEL <> 'X!'))");
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, VIRTUAL_COLUMN, DATA_DEFAULT FROM USER_TAB_COLS "
             "WHERE TABLE_NAME = 'PRICE' AND COLUMN_ID > 3 ORDER BY COLUMN_ID"),
        (QStringList{"GROSS|NUMBER|22|YES|ROUND(\"NET\"*1.1,2)",
                     "LABEL|VARCHAR2|30|YES|UPPER(\"NAME\")||'!'"}));
    exec("INSERT INTO PRICE (ID, NAME, NET) VALUES (1, 'sencha', 100)");
    EXPECT_EQ(rows("SELECT GROSS, LABEL FROM PRICE"), QStringList{"110|SENCHA!"});
    exec("UPDATE PRICE SET NET = 200, NAME = 'matcha'");
    EXPECT_EQ(rows("SELECT GROSS, LABEL FROM PRICE WHERE GROSS > 150"), QStringList{"220|MATCHA!"});
    // Constraints see the computed value; a column added later is computed for the rows there.
    EXPECT_EQ(error("INSERT INTO PRICE (ID, NAME, NET) VALUES (2, 'x', 1)"),
              "ORA-02290: check constraint (SCOTT.LABEL_CK) violated");
    exec("ALTER TABLE PRICE ADD (DOUBLE_NET AS (NET * 2))");
    EXPECT_EQ(rows("SELECT DOUBLE_NET FROM PRICE"), QStringList{"400"});
    EXPECT_EQ(error("ALTER TABLE PRICE ADD (TAX AS (GROSS - NET))"),
              "ORA-54012: virtual column is referenced in a column expression");

    expectCases({
        {"INSERT INTO PRICE (ID, GROSS) VALUES (3, 1)", {}, "ORA-54013"},
        {"CREATE TABLE V1 (A NUMBER, B AS (A + SYSDATE))",
         {},
         "ORA-54002: only pure functions can be specified in a virtual column expression"},
        {"CREATE TABLE V1 (A NUMBER, B AS (NOPE + 1))", {}, "ORA-00904: \"NOPE\": invalid identifier"},
        {"CREATE TABLE V1 (A NUMBER, B AS (A + 1), C AS (B * 2))",
         {},
         "ORA-54012: virtual column is referenced in a column expression"},
        {"CREATE TABLE V1 (A NUMBER, B AS (A) DEFAULT 1)",
         {},
         "ORA-54025: Virtual Columns cannot have a default value"},
    });
    database->setVersion("10.2.0.5.0");
    expectCases({
        {"CREATE TABLE V1 (A NUMBER, B AS (A + 1))", {}, "ORA-00902: invalid datatype"},
        {"CREATE TABLE V1 (A NUMBER, B NUMBER AS (A + 1))", {}, "ORA-00907: missing right parenthesis"},
    });
}

TEST_F(Tables, DefaultOnNullReplacesAnExplicitNull)
{
    exec("CREATE TABLE ORDERS (ID NUMBER, STATUS VARCHAR2(10) DEFAULT ON NULL 'NEW', NOTE VARCHAR2(10) "
         "DEFAULT 'X')");
    exec("INSERT INTO ORDERS (ID, STATUS, NOTE) VALUES (1, NULL, NULL)");
    exec("INSERT INTO ORDERS (ID) VALUES (2)");
    exec("INSERT INTO ORDERS SELECT 3, NULL, 'Y' FROM DUAL");
    EXPECT_EQ(rows("SELECT ID, STATUS, NOTE FROM ORDERS ORDER BY ID"),
              (QStringList{"1|NEW|<null>", "2|NEW|X", "3|NEW|Y"}));
    // The column is NOT NULL, with a generated constraint; an UPDATE to NULL is refused.
    EXPECT_EQ(rows("SELECT COLUMN_NAME, NULLABLE, DEFAULT_ON_NULL, DATA_DEFAULT FROM USER_TAB_COLS "
                   "WHERE TABLE_NAME = 'ORDERS' ORDER BY COLUMN_ID"),
              (QStringList{"ID|Y|NO|<null>", "STATUS|N|YES|'NEW'", "NOTE|Y|NO|'X'"}));
    EXPECT_EQ(rows("SELECT SEARCH_CONDITION FROM USER_CONSTRAINTS WHERE TABLE_NAME = 'ORDERS'"),
              QStringList{"\"STATUS\" IS NOT NULL"});
    EXPECT_TRUE(error("UPDATE ORDERS SET STATUS = NULL").startsWith("ORA-01407"));
    exec("ALTER TABLE ORDERS ADD (KIND VARCHAR2(5) DEFAULT ON NULL 'A')");
    exec("INSERT INTO ORDERS (ID, KIND) VALUES (4, NULL)");
    EXPECT_EQ(rows("SELECT KIND FROM ORDERS ORDER BY ID"), (QStringList{"A", "A", "A", "A"}));
    database->setVersion("11.2.0.4.0");
    EXPECT_EQ(error("CREATE TABLE T2 (A NUMBER DEFAULT ON NULL 1)"), "ORA-00936: missing expression");
}

TEST_F(Tables, LobStorageClausesShowInAllLobs)
{
    exec("CREATE TABLE DOCS (ID NUMBER, BODY CLOB, PIC BLOB, NOTE CLOB) TABLESPACE TEA_DATA "
         "LOB (BODY) STORE AS DOCS_BODY_SEG (TABLESPACE TEA_ARCHIVE DISABLE STORAGE IN ROW CHUNK 16K "
         "PCTVERSION 20 CACHE READS NOLOGGING) LOB (PIC, NOTE) STORE AS SECUREFILE (CACHE)");
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, SEGMENT_NAME, TABLESPACE_NAME, IN_ROW, CHUNK, PCTVERSION, CACHE, LOGGING, "
             "SECUREFILE FROM USER_LOBS WHERE COLUMN_NAME = 'BODY'"),
        QStringList{"BODY|DOCS_BODY_SEG|TEA_ARCHIVE|NO|16384|20|CACHEREADS|NO|NO"});
    const QStringList others =
        rows("SELECT COLUMN_NAME, SEGMENT_NAME, TABLESPACE_NAME, IN_ROW, PCTVERSION, CACHE, "
             "SECUREFILE FROM USER_LOBS WHERE COLUMN_NAME <> 'BODY' ORDER BY 1");
    ASSERT_EQ(others.size(), 2);
    EXPECT_TRUE(others[0].startsWith("NOTE|SYS_LOB")) << others[0].toStdString();
    EXPECT_TRUE(others[1].endsWith("|TEA_DATA|YES|<null>|YES|YES")) << others[1].toStdString();
    EXPECT_EQ(
        rows("SELECT SEGMENT_TYPE, TABLESPACE_NAME FROM USER_SEGMENTS WHERE SEGMENT_NAME = 'DOCS_BODY_SEG'"),
        QStringList{"LOBSEGMENT|TEA_ARCHIVE"});
    expectCases({
        {"CREATE TABLE D2 (ID NUMBER, B CLOB) LOB (ID) STORE AS (CACHE)",
         {},
         "ORA-22853: invalid LOB storage option"},
        {"CREATE TABLE D2 (ID NUMBER, B CLOB) LOB (NOPE) STORE AS (CACHE)", {}, "ORA-00904: \"NOPE\""},
        {"CREATE TABLE D2 (ID NUMBER, B CLOB) LOB (B) STORE AS (TABLESPACE NOPE)", {}, "ORA-00959"},
    });
    // A column set unused is gone from every view, with its LOB storage.
    exec("ALTER TABLE DOCS SET UNUSED (NOTE)");
    exec("ALTER TABLE DOCS SET UNUSED COLUMN PIC CASCADE CONSTRAINTS");
    exec("ALTER TABLE DOCS DROP UNUSED COLUMNS");
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_TAB_COLS WHERE TABLE_NAME = 'DOCS' ORDER BY COLUMN_ID"),
              (QStringList{"ID", "BODY"}));
    EXPECT_EQ(rows("SELECT COLUMN_NAME FROM USER_LOBS"), QStringList{"BODY"});
    EXPECT_EQ(error("SELECT NOTE FROM DOCS"), "ORA-00904: \"NOTE\": invalid identifier");
}

TEST_F(Tables, AnalyzeClusterCoversItsTables)
{
    exec("CREATE CLUSTER SHOP_CLU (CODE CHAR(4)) SIZE 512");
    exec("CREATE INDEX SHOP_CLU_IX ON CLUSTER SHOP_CLU");
    exec("CREATE TABLE SHOP_A (CODE CHAR(4), NAME VARCHAR2(20)) CLUSTER SHOP_CLU (CODE)");
    exec("CREATE TABLE SHOP_B (CODE CHAR(4)) CLUSTER SHOP_CLU (CODE)");
    exec("CREATE TABLE CHAINED_ROWS (OWNER_NAME VARCHAR2(128), TABLE_NAME VARCHAR2(128), CLUSTER_NAME "
         "VARCHAR2(128), PARTITION_NAME VARCHAR2(128), SUBPARTITION_NAME VARCHAR2(128), HEAD_ROWID "
         "VARCHAR2(18), "
         "ANALYZE_TIMESTAMP DATE)");
    exec("INSERT INTO SHOP_A VALUES ('S001', 'TOKYO')");
    exec("INSERT INTO SHOP_A VALUES ('S002', 'OSAKA')");
    exec("COMMIT");
    exec("ANALYZE CLUSTER SHOP_CLU COMPUTE STATISTICS");
    EXPECT_EQ(rows("SELECT TABLE_NAME, NUM_ROWS, LAST_ANALYZED FROM USER_TABLES ORDER BY 1"),
              (QStringList{"CHAINED_ROWS|<null>|<null>", "SHOP_A|2|2026-12-14 10:30:15",
                           "SHOP_B|0|2026-12-14 10:30:15"}));
    exec("ANALYZE CLUSTER SHOP_CLU DELETE STATISTICS");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE NUM_ROWS IS NOT NULL"), QStringList{"0"});
    exec("ANALYZE CLUSTER SHOP_CLU ESTIMATE STATISTICS SAMPLE 20 PERCENT");
    exec("ANALYZE CLUSTER SHOP_CLU VALIDATE STRUCTURE CASCADE");
    exec("ANALYZE CLUSTER SHOP_CLU LIST CHAINED ROWS");
    expectCases({
        {"SELECT COUNT(*) FROM CHAINED_ROWS", {"0"}},
        {"ANALYZE CLUSTER SHOP_CLU LIST CHAINED ROWS INTO NO_SUCH_TABLE",
         {},
         "ORA-00942: table or view does not exist"},
        {"ANALYZE CLUSTER NO_SUCH_CLU COMPUTE STATISTICS", {}, "ORA-00943: cluster does not exist"},
    });
}
