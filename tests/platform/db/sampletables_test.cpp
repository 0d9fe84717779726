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
