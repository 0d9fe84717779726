// Each row an INSERT adds takes a rowid no row of its table has had, when a PL/SQL loop inserts
// row by row among other writes of the table, after failed rows, and after a rollback to a
// savepoint that brings rows back.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class Rowids : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec(QStringLiteral("CREATE TABLE \"copy Rows\" (ID NUMBER, NAME VARCHAR2(5))"));
        exec(QStringLiteral("CREATE TABLE KEYED (ID NUMBER CONSTRAINT KEYED_PK PRIMARY KEY)"));
    }
    // "rows/distinct ROWIDs" of a table.
    QString tally(const QString& table)
    {
        return rows(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(DISTINCT ROWID) FROM %1").arg(table))
            .join(QLatin1Char(','));
    }
};

struct LoopCase
{
    const char* name;
    const char* block;
    const char* table;
    const char* tally; // rows/distinct ROWIDs afterwards
};

} // namespace

TEST_F(Rowids, RowByRowInsertsAmongOtherWritesAndFailuresKeepRowidsDistinct)
{
    const LoopCase cases[] = {
        // INSERT ... SELECT adds rows after the loop's last; a DELETE takes one away.
        {"other writes between",
         "BEGIN FOR i IN 1 .. 6 LOOP INSERT INTO \"copy Rows\" VALUES (i, 'a'); "
         "IF MOD(i, 2) = 0 THEN INSERT INTO \"copy Rows\" SELECT ID + 100, 'b' FROM \"copy Rows\" "
         "WHERE ID = i; END IF; IF i = 5 THEN DELETE FROM \"copy Rows\" WHERE ID = 104; END IF; "
         "END LOOP; :R := SQL%ROWCOUNT; END;",
         "\"copy Rows\"", "8/8"},
        {"rows too long for the column fail",
         "BEGIN FOR i IN 1 .. 6 LOOP BEGIN INSERT INTO \"copy Rows\" VALUES (i, "
         "CASE WHEN MOD(i, 3) = 0 THEN 'too long' ELSE 'ok' END); EXCEPTION WHEN OTHERS THEN NULL; END; "
         "END LOOP; :R := 0; END;",
         "\"copy Rows\"", "4/4"},
        {"duplicate keys fail",
         "BEGIN FOR i IN 1 .. 7 LOOP BEGIN INSERT INTO KEYED VALUES (MOD(i, 4)); "
         "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END; END LOOP; :R := 0; END;",
         "KEYED", "4/4"},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString block = QString::fromUtf8(c.block);
        EXPECT_EQ(blockResult(block), block.contains(QLatin1String("ROWCOUNT")) ? "1" : "0");
        EXPECT_EQ(tally(QString::fromUtf8(c.table)), QString::fromUtf8(c.tally));
        exec(QStringLiteral("ROLLBACK"));
    }
}

TEST_F(Rowids, ARowidOfAnUndoneOrDeletedRowFindsNoLaterRow)
{
    // :R counts the rows the ROWID read before the row went finds afterwards.
    const char* blocks[] = {
        "DECLARE r ROWID; BEGIN INSERT INTO \"copy Rows\" VALUES (1, 'a'); "
        "INSERT INTO \"copy Rows\" VALUES (2, 'b'); SELECT ROWID INTO r FROM \"copy Rows\" WHERE ID = 2; "
        "DELETE FROM \"copy Rows\" WHERE ID = 2; INSERT INTO \"copy Rows\" VALUES (3, 'c'); "
        "SELECT COUNT(*) INTO :R FROM \"copy Rows\" WHERE ROWID = r; END;",
        "DECLARE r ROWID; BEGIN INSERT INTO \"copy Rows\" VALUES (1, 'a'); SAVEPOINT s; "
        "INSERT INTO \"copy Rows\" VALUES (2, 'b'); SELECT ROWID INTO r FROM \"copy Rows\" WHERE ID = 2; "
        "ROLLBACK TO s; INSERT INTO \"copy Rows\" VALUES (3, 'c'); "
        "SELECT COUNT(*) INTO :R FROM \"copy Rows\" WHERE ROWID = r; END;",
    };
    for (const char* block : blocks) {
        SCOPED_TRACE(block);
        EXPECT_EQ(blockResult(QString::fromUtf8(block)), "0");
        EXPECT_EQ(tally(QStringLiteral("\"copy Rows\"")), "2/2");
        exec(QStringLiteral("ROLLBACK"));
    }
}

TEST_F(Rowids, RowsARollbackToASavepointBringsBackKeepTheirRowids)
{
    // The last rows, whose rowids SQLite gave (above any given out before), taken away by a
    // MERGE and brought back by the rollback while a row inserted meanwhile is undone (the
    // savepoint inside the transaction, after a first write).
    exec(QStringLiteral("INSERT INTO \"copy Rows\" SELECT LEVEL, 'm' FROM DUAL CONNECT BY LEVEL <= 2000"));
    exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(blockResult(QStringLiteral(
                  "BEGIN UPDATE \"copy Rows\" SET NAME = 'w' WHERE ID = 1; SAVEPOINT s; MERGE INTO \"copy "
                  "Rows\" t USING (SELECT 1999 ID FROM DUAL UNION ALL "
                  "SELECT 2000 FROM DUAL) n ON (t.ID = n.ID) WHEN MATCHED THEN UPDATE SET NAME = 'x' "
                  "DELETE WHERE t.ID >= 1999; INSERT INTO \"copy Rows\" VALUES (6, 'n'); ROLLBACK TO s; "
                  "INSERT INTO \"copy Rows\" VALUES (7, 'n'); INSERT INTO \"copy Rows\" VALUES (8, 'n'); "
                  ":R := 0; END;")),
              "0");
    EXPECT_EQ(tally(QStringLiteral("\"copy Rows\"")), "2002/2002");
    EXPECT_EQ(rows(QStringLiteral("SELECT ID FROM \"copy Rows\" WHERE NAME = 'n' ORDER BY ID")),
              QStringList({"7", "8"}));
}
