// ALTER TABLE with several column clauses in one statement as the table editor writes them
// (MODIFY, MODIFY, ADD and physical attributes), DEFAULT ON NULL and DEFAULT NULL in MODIFY,
// and the LOB index clause of older releases.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class AlterColumns : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (ID NUMBER(6) NOT NULL, NOTE CLOB, QTY NUMBER(5), CODE VARCHAR2(10) DEFAULT "
             "'X')");
    }
    QStringList columns()
    {
        return rows("SELECT COLUMN_NAME, DATA_PRECISION, NULLABLE, DATA_DEFAULT, DEFAULT_ON_NULL FROM "
                    "USER_TAB_COLS WHERE TABLE_NAME = 'T' ORDER BY COLUMN_ID");
    }
};

} // namespace

TEST_F(AlterColumns, SeveralClausesRunInOrderWithTheTablesAttributes)
{
    exec("INSERT INTO T (ID, NOTE, QTY) VALUES (1, 'a', 3)");
    exec("ALTER TABLE T\nMODIFY(NOTE NOT NULL)\nMODIFY(QTY NUMBER(8) DEFAULT ON NULL 0)\n"
         "MODIFY(CODE VARCHAR2(10) DEFAULT NULL)\nADD(AMOUNT NUMBER(10,2) DEFAULT 0 NOT NULL)\nPCTFREE 20");
    EXPECT_EQ(columns(), (QStringList{"ID|6|N|<null>|NO", "NOTE|<null>|N|<null>|NO", "QTY|8|N|0|YES",
                                      "CODE|<null>|Y|NULL|NO", "AMOUNT|10|N|0|NO"}));
    EXPECT_EQ(rows("SELECT PCT_FREE FROM USER_TABLES WHERE TABLE_NAME = 'T'"), QStringList{"20"});
    // The row there took the new column's default; an explicit NULL takes the ON NULL default.
    exec("INSERT INTO T (ID, NOTE, QTY) VALUES (2, 'n', NULL)");
    EXPECT_EQ(rows("SELECT ID, QTY, AMOUNT FROM T ORDER BY ID"), (QStringList{"1|3|0", "2|0|0"}));
}

TEST_F(AlterColumns, AClauseThatDoesNotReadLeavesTheTableAsItWas)
{
    const QStringList before = columns();
    EXPECT_FALSE(error("ALTER TABLE T ADD (X NUMBER) MODIFY (QTY NUMBER(8)) NOSUCHWORD").isEmpty());
    EXPECT_EQ(columns(), before);
    // A tablespace belongs to MOVE, never to a column change.
    EXPECT_EQ(error("ALTER TABLE T ADD (Y NUMBER) TABLESPACE USERS").left(9), "ORA-14133");
}

TEST_F(AlterColumns, DefaultOnNullNeedsTwelveOneAndDefaultAloneDropsIt)
{
    exec("ALTER TABLE T MODIFY (QTY DEFAULT ON NULL 1)");
    EXPECT_EQ(columns().at(2), "QTY|5|N|1|YES");
    // A plain DEFAULT takes ON NULL away; the column stays NOT NULL.
    exec("ALTER TABLE T MODIFY (QTY DEFAULT 2)");
    EXPECT_EQ(columns().at(2), "QTY|5|N|2|NO");
    database->setVersion(QStringLiteral("11.2.0.4.0"));
    EXPECT_EQ(error("ALTER TABLE T MODIFY (QTY DEFAULT ON NULL 1)").left(9), "ORA-00936");
}

TEST_F(AlterColumns, TheLobIndexClauseIsReadAndTheIndexKeepsItsOwnName)
{
    exec("CREATE TABLE D (B CLOB) LOB (B) STORE AS D_B_SEG (TABLESPACE USERS CHUNK 8192 "
         "INDEX SYS_IL0001 (TABLESPACE USERS))");
    const QStringList lobs =
        rows("SELECT SEGMENT_NAME, TABLESPACE_NAME, CHUNK, INDEX_NAME FROM USER_LOBS WHERE TABLE_NAME = 'D'");
    ASSERT_EQ(lobs.size(), 1);
    EXPECT_TRUE(lobs.first().startsWith("D_B_SEG|USERS|8192|SYS_IL")) << lobs.first().toStdString();
    EXPECT_NE(lobs.first(), "D_B_SEG|USERS|8192|SYS_IL0001");
    exec("CREATE TABLE D2 (B CLOB) LOB (B) STORE AS (INDEX)");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_LOBS WHERE TABLE_NAME = 'D2'"), QStringList{"1"});
}

TEST_F(AlterColumns, AVirtualColumnTakesANewExpression)
{
    exec("CREATE TABLE V (A NUMBER, V AS (A+1))");
    exec("INSERT INTO V (A) VALUES (5)");
    exec("ALTER TABLE V MODIFY(V AS (A+2)) ADD(W AS (A*2))");
    EXPECT_EQ(
        rows("SELECT COLUMN_NAME, DATA_DEFAULT, VIRTUAL_COLUMN FROM USER_TAB_COLS WHERE TABLE_NAME = 'V' "
             "ORDER BY COLUMN_ID"),
        (QStringList{"A|<null>|NO", "V|\"A\"+2|YES", "W|\"A\"*2|YES"}));
    EXPECT_EQ(rows("SELECT A, V, W FROM V"), QStringList{"5|7|10"});
    // A stored column does not become a virtual one.
    EXPECT_FALSE(error("ALTER TABLE V MODIFY(A AS (W+1))").isEmpty());
    EXPECT_EQ(rows("SELECT A, V, W FROM V"), QStringList{"5|7|10"});
}

// A column's type changed in a table whose other declarations hold commas (a function's
// arguments, a literal) leaves those declarations whole.
TEST_F(AlterColumns, ATypeChangeKeepsDeclarationsWithCommas)
{
    exec("CREATE TABLE W (A NUMBER, R AS (ROUND(A, 1)), S VARCHAR2(10) DEFAULT 'a,b', N NUMBER(5))");
    exec("INSERT INTO W (A, N) VALUES (2.345, 7)");
    exec("ALTER TABLE W MODIFY (N NUMBER(8))");
    EXPECT_EQ(rows("SELECT A, R, S, N FROM W"), QStringList{"2.345|2.3|a,b|7"});
}
