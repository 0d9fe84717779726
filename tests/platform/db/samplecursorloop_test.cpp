// The block that fills a table from a cursor loop, as the script name table window sends it,
// and the loops that insert a row per row of a query, at once or row by row.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class CursorLoop : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        exec(*owner, "CREATE TABLE NAMES (OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), "
                     "OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(12))");
    }

    static QString block(const QString& cursor, const QString& values, bool innerBlock = true)
    {
        return QStringLiteral("DECLARE\n  CURSOR CDATA IS %1;\nBEGIN\n  FOR RDATA IN CDATA LOOP\n%2"
                              "      INSERT INTO NAMES\n        VALUES(%3);\n%4  END LOOP;\nEND;")
            .arg(cursor, innerBlock ? QStringLiteral("    BEGIN\n") : QString(), values,
                 innerBlock ? QStringLiteral("    END;\n") : QString());
    }
};

TEST_F(CursorLoop, EveryRowOfTheQueryBecomesARowOfTheTable)
{
    exec(*owner,
         block(
             "SELECT 'TEASHOP' OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME "
             "LIKE 'TEA_O%' AND OBJECT_TYPE = 'TABLE'",
             "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, SUBSTR(RDATA.OBJECT_NAME, 1, 5) || '.SQL'"));
    EXPECT_EQ(
        rows(*owner, "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM NAMES ORDER BY OBJECT_NAME"),
        rows(*owner, "SELECT 'TEASHOP', OBJECT_NAME, OBJECT_TYPE, SUBSTR(OBJECT_NAME, 1, 5) || '.SQL' "
                     "FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'TEA_O%' AND OBJECT_TYPE = 'TABLE' "
                     "ORDER BY OBJECT_NAME"));
    EXPECT_FALSE(rows(*owner, "SELECT * FROM NAMES").isEmpty());

    // Without the inner block, with the record's name in other case and text in quotes that
    // looks like a field.
    exec(*owner, "DELETE FROM NAMES");
    exec(*owner, block("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'TEA_PRODUCT'",
                       "'rdata.owner', rdata . OBJECT_NAME, 'X', 'P.SQL'", false));
    EXPECT_EQ(rows(*owner, "SELECT * FROM NAMES"), QStringList{"rdata.owner|TEA_PRODUCT|X|P.SQL"});
}

TEST_F(CursorLoop, AFailingRowLeavesNoRowOfTheBlock)
{
    const QString text = error(*owner, block("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS",
                                             "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, "
                                             "RDATA.OBJECT_NAME || '.SQL'"));
    EXPECT_TRUE(text.startsWith("ORA-12899")) << text.toStdString();
    EXPECT_TRUE(rows(*owner, "SELECT * FROM NAMES").isEmpty());
    EXPECT_TRUE(error(*reader, block("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS",
                                     "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, 'X'"))
                    .startsWith("ORA-00942"))
        << "the table is another user's";
}

// Each case starts from SRC ('a', 'bb', 'ccc', 'dddd'), an empty DST whose V takes three
// characters and an empty LOG; `check` shows DST and LOG after the block.
struct LoopCase
{
    const char* what;
    QStringList setup;
    QString block;
    QString error; // the start of the block's error; empty: it succeeds
    QStringList dst, log;
    QStringList drop = {};
};

class LoopInsert : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        exec(*owner, "CREATE TABLE SRC (V VARCHAR2(10))");
        exec(*owner, "BEGIN INSERT INTO SRC VALUES ('a'); INSERT INTO SRC VALUES ('bb'); "
                     "INSERT INTO SRC VALUES ('ccc'); INSERT INTO SRC VALUES ('dddd'); END;");
        exec(*owner, "COMMIT");
    }

    void expectLoops(const std::vector<LoopCase>& cases)
    {
        for (const LoopCase& c : cases) {
            SCOPED_TRACE(c.what);
            exec(*owner, "CREATE TABLE DST (V VARCHAR2(3))");
            exec(*owner, "CREATE TABLE LOG (N NUMBER)");
            for (const QString& sql : c.setup)
                exec(*owner, sql);
            const QString text = error(*owner, c.block);
            if (c.error.isEmpty())
                EXPECT_EQ(text, QString()) << text.toStdString();
            else
                EXPECT_TRUE(text.startsWith(c.error)) << text.toStdString();
            EXPECT_EQ(rows(*owner, "SELECT V FROM DST ORDER BY V"), c.dst);
            EXPECT_EQ(rows(*owner, "SELECT N FROM LOG ORDER BY N"), c.log);
            for (const QString& sql : c.drop)
                exec(*owner, sql);
            exec(*owner, "DROP TABLE DST");
            exec(*owner, "DROP TABLE LOG");
        }
    }
};

TEST_F(LoopInsert, RowsStatementCountAndErrorsAreThoseOfTheRowByRowLoop)
{
    expectLoops({
        {"a declared cursor, an inner block; SQL%ROWCOUNT of the last row; the cursor closed after",
         {},
         "DECLARE CURSOR c IS SELECT V FROM SRC WHERE LENGTH(V) < 4; n NUMBER; BEGIN FOR r IN c LOOP "
         "BEGIN INSERT INTO DST (V) VALUES (r.V); END; END LOOP; n := SQL%ROWCOUNT; "
         "INSERT INTO LOG VALUES (n); OPEN c; CLOSE c; END;",
         "",
         {"a", "bb", "ccc"},
         {"1"}},
        {"a variable, a literal and || beside the field",
         {},
         "DECLARE s VARCHAR2(1) := '!'; BEGIN FOR r IN (SELECT V FROM SRC WHERE LENGTH(V) < 3) LOOP "
         "INSERT INTO DST VALUES (r.V || s); END LOOP; END;",
         "",
         {"a!", "bb!"},
         {}},
        {"no rows: SQL%ROWCOUNT of the statement before",
         {},
         "DECLARE n NUMBER; BEGIN UPDATE SRC SET V = V; FOR r IN (SELECT V FROM SRC WHERE 1 = 0) "
         "LOOP INSERT INTO DST VALUES (r.V); END LOOP; n := SQL%ROWCOUNT; INSERT INTO LOG VALUES (n); "
         "END;",
         "",
         {},
         {"4"}},
        {"a failing row without a handler: its error, no row left",
         {},
         "BEGIN FOR r IN (SELECT V FROM SRC) LOOP INSERT INTO DST VALUES (r.V); END LOOP; END;",
         "ORA-12899: value too large for column \"TEASHOP\".\"DST\".\"V\" (actual: 4, maximum: 3)",
         {},
         {}},
        {"a failing row, handled by the block: the handler sees the rows before it",
         {},
         "BEGIN FOR r IN (SELECT V FROM SRC) LOOP INSERT INTO DST VALUES (r.V); END LOOP; "
         "EXCEPTION WHEN OTHERS THEN INSERT INTO LOG SELECT COUNT(*) FROM DST; END;",
         "",
         {"a", "bb", "ccc"},
         {"3"}},
        {"a failing row, handled by the caller's block: the handler sees the rows before it",
         {"CREATE PROCEDURE FILL AS BEGIN FOR r IN (SELECT V FROM SRC) LOOP INSERT INTO DST VALUES (r.V); "
          "END LOOP; END;"},
         "BEGIN FILL; EXCEPTION WHEN OTHERS THEN INSERT INTO LOG SELECT COUNT(*) FROM DST; END;",
         "",
         {"a", "bb", "ccc"},
         {"3"},
         {"DROP PROCEDURE FILL"}},
        {"the query fails: its error, no row left",
         {},
         "BEGIN INSERT INTO LOG VALUES (1); FOR r IN (SELECT V FROM SRC WHERE TO_NUMBER(V) > 0) LOOP "
         "INSERT INTO DST VALUES (r.V); END LOOP; END;",
         "ORA-01722",
         {},
         {}},
        {"a statement trigger on the table fires for each row",
         {"CREATE TRIGGER DST_COUNT BEFORE INSERT ON DST BEGIN INSERT INTO LOG VALUES (1); END;"},
         "BEGIN FOR r IN (SELECT V FROM SRC WHERE LENGTH(V) < 4) LOOP INSERT INTO DST VALUES (r.V); "
         "END LOOP; END;",
         "",
         {"a", "bb", "ccc"},
         {"1", "1", "1"}},
        {"the cursor reads the table it fills",
         {"INSERT INTO DST VALUES ('x')", "INSERT INTO DST VALUES ('y')"},
         "BEGIN FOR r IN (SELECT V FROM DST) LOOP INSERT INTO DST VALUES (r.V || 'z'); END LOOP; END;",
         "",
         {"x", "xz", "y", "yz"},
         {}},
        {"the cursor reads the table through a view",
         {"INSERT INTO DST VALUES ('x')", "CREATE VIEW DST_VIEW AS SELECT V FROM DST"},
         "BEGIN FOR r IN (SELECT V FROM DST_VIEW) LOOP INSERT INTO DST VALUES (r.V || 'z'); END LOOP; END;",
         "",
         {"x", "xz"},
         {},
         {"DROP VIEW DST_VIEW"}},
        {"a handler inside the loop takes the failing row only",
         {},
         "BEGIN FOR r IN (SELECT V FROM SRC) LOOP BEGIN INSERT INTO DST VALUES (r.V); EXCEPTION "
         "WHEN OTHERS THEN INSERT INTO LOG VALUES (LENGTH(r.V)); END; END LOOP; END;",
         "",
         {"a", "bb", "ccc"},
         {"4"}},
        {"the record named after the loop: a column SQL cannot find, no row left",
         {},
         "BEGIN FOR r IN (SELECT V FROM SRC WHERE LENGTH(V) < 4) LOOP INSERT INTO DST VALUES (r.V); "
         "END LOOP; INSERT INTO LOG VALUES (LENGTH(r.V)); END;",
         "ORA-00904: \"R\".\"V\": invalid identifier",
         {},
         {}},
    });
}

// A loop over more rows than one fetch brings (Oracle brings a loop's rows 100 at a time),
// row by row: the rows are those of the loop's start whatever the body writes, a failing
// row of the query stops the loop where the body stood, and the loop left early or after a
// COMMIT leaves the session able to go on.
TEST_F(LoopInsert, ALoopOverManyRowsTakesThemAFetchAtATime)
{
    exec(*owner, "CREATE TABLE MANY (N NUMBER, V VARCHAR2(10))");
    exec(*owner, "CREATE TABLE LOG (N NUMBER)");
    exec(*owner, "BEGIN FOR i IN 1 .. 250 LOOP INSERT INTO MANY VALUES (i, TO_CHAR(i)); END LOOP; END;");
    exec(*owner, "COMMIT");
    const QString guardedSelfCopy =
        "BEGIN FOR r IN (SELECT N, V FROM MANY) LOOP BEGIN INSERT INTO MANY VALUES (r.N + 1000, r.V); "
        "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END; END LOOP; END;";
    exec(*owner, guardedSelfCopy);
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*), SUM(N) FROM MANY"),
              QStringList{QString("500|%1").arg(2 * (250 * 251 / 2) + 250 * 1000)});
    exec(*owner, "ROLLBACK");

    // Row 150 is no number: the body ran for the first fetch's rows, the handler sees them.
    exec(*owner, "UPDATE MANY SET V = 'x' WHERE N = 150");
    exec(*owner, "BEGIN FOR r IN (SELECT N FROM MANY WHERE TO_NUMBER(V) > 0) LOOP "
                 "INSERT INTO LOG VALUES (r.N); NULL; END LOOP; "
                 "EXCEPTION WHEN INVALID_NUMBER THEN INSERT INTO LOG VALUES (-1); END;");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*), MIN(N), MAX(N) FROM LOG WHERE N > 0"), QStringList{"100|1|100"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM LOG WHERE N = -1"), QStringList{"1"});
    exec(*owner, "ROLLBACK");

    // Left at row 150; a COMMIT in the body; then DDL and another loop on the session.
    exec(*owner, "DECLARE n NUMBER := 0; BEGIN FOR r IN (SELECT N FROM MANY ORDER BY N) LOOP "
                 "n := n + 1; BEGIN INSERT INTO LOG VALUES (r.N); EXCEPTION WHEN OTHERS THEN NULL; END; "
                 "IF n = 120 THEN COMMIT; END IF; EXIT WHEN n = 150; END LOOP; END;");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*), MAX(N) FROM LOG"), QStringList{"150|150"});
    exec(*owner, "CREATE TABLE AFTER_LOOP (N NUMBER)");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM MANY"), QStringList{"250"});
    exec(*owner, "DROP TABLE AFTER_LOOP");
    exec(*owner, "DROP TABLE MANY");
    exec(*owner, "DROP TABLE LOG");
}

} // namespace
