// FORALL on the sample database: ranges, INDICES OF, VALUES OF, SAVE EXCEPTIONS and the
// attributes SQL%BULK_ROWCOUNT and SQL%BULK_EXCEPTIONS, through blocks as a client sends them.

#include "sampletestenv.h"

using dbtest::SampleFixture;

namespace {

// Runs PL/SQL blocks built around FORALL and checks what each leaves behind: its error text, the
// values it noted and the rows in T. SetUp makes a small schema for each test, and the tests pass
// lists of blocks to expectCases, which empties T and NOTES, runs a block, compares and rolls
// back. A block reads its SQL% attributes itself and hands them out through the NOTE procedure, so
// the expected notes are the attribute values joined into text. Cases share SRC and any stored
// units, so a case must not commit changes to them.
class SampleForall : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        // Each constraint here is a failure the cases provoke: a repeated ID gives ORA-00001, a
        // NULL name ORA-01400 and a name over five characters ORA-12899. The name T_PK appears in
        // an expected message, and 'three' only just fits the column, so changing either breaks
        // expectations.
        exec("CREATE TABLE T (ID NUMBER(4) CONSTRAINT T_PK PRIMARY KEY, NAME VARCHAR2(5) NOT NULL)");
        exec("CREATE TABLE SRC (ID NUMBER(4), NAME VARCHAR2(5))");
        exec("INSERT INTO SRC VALUES (1, 'a')");
        exec("INSERT INTO SRC VALUES (2, 'b')");
        // T refuses this NULL name, which lets an INSERT ... SELECT fail after it has already
        // written rows 1 and 2. The cursor case filters it out with NAME IS NOT NULL.
        exec("INSERT INTO SRC VALUES (3, NULL)");
        exec("CREATE TABLE NOTES (K NUMBER, V VARCHAR2(200))");
        // Numbers the notes from 1 so they can be read back in the order written. It works in the
        // caller's transaction, so the final ROLLBACK removes its rows too. Its own SELECT and
        // INSERT must leave the caller's SQL% attributes alone: the SAVE EXCEPTIONS case goes on
        // reading SQL%BULK_EXCEPTIONS after its first note.
        exec("CREATE OR REPLACE PROCEDURE NOTE(p VARCHAR2) IS n NUMBER; BEGIN "
             "SELECT NVL(MAX(K), 0) + 1 INTO n FROM NOTES; INSERT INTO NOTES VALUES (n, p); END;");
        // SRC's rows must be committed before the first case, since every case ends with a
        // ROLLBACK and later ones read SRC again.
        exec("COMMIT");
    }

    struct Case
    {
        const char* block;
        QStringList notes; // what the block wrote with NOTE, in order
        QStringList table; // T's rows afterwards, "ID|NAME" by ID
        // Null means the block must succeed; it is compared as an empty string.
        const char* error = nullptr;
    };
    void expectCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.block);
            // Emptying both tables and committing starts the block in a fresh transaction, so the
            // ROLLBACK at the end undoes the block's work and nothing else.
            exec("DELETE FROM T");
            exec("DELETE FROM NOTES");
            exec("COMMIT");
            // This call runs the block, so it has to come before the two reads. The whole message
            // is compared, including line and column numbers: moving a line break or adding a
            // space inside a block's text can change the expected error.
            EXPECT_EQ(error(QString::fromUtf8(c.block)), QString::fromUtf8(c.error ? c.error : ""));
            EXPECT_EQ(rows("SELECT V FROM NOTES ORDER BY K"), c.notes);
            EXPECT_EQ(rows("SELECT ID, NAME FROM T ORDER BY ID"), c.table);
            // Restores SRC as well as T. The VALUES OF case renames SRC's rows to 'one' and
            // 'three', and the later cursor case still expects to fetch 'a' and 'b'.
            exec("ROLLBACK");
        }
    }
};

TEST_F(SampleForall, IndicesFromRangesAndCollections)
{
    // In the sparse DELETE, BETWEEN skips index 1; index 3 removes IDs 1 to 3 and index 5 removes
    // 4 and 5, hence "5 3 2". In the VALUES OF case "112" is three numbers: one row for index 3,
    // one for index 1, and two counts in all. The batch loop leaves on an empty fetch before
    // names(1) is read, so it notes only "1a" and "1b".
    expectCases({
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t_ids; BEGIN "
         "FOR i IN 1..3 LOOP a(i) := i * 10; END LOOP; "
         "FORALL i IN 1..3 INSERT INTO T VALUES (a(i), 'n' || i); "
         "NOTE(SQL%ROWCOUNT || ' ' || SQL%BULK_ROWCOUNT(2) || ' ' || SQL%BULK_ROWCOUNT.COUNT); END;",
         {"3 1 3"},
         {"10|n1", "20|n2", "30|n3"}},
        // An empty range runs nothing.
        {"DECLARE n NUMBER := 0; BEGIN FORALL i IN 1..n INSERT INTO T VALUES (i, 'x'); "
         "NOTE(SQL%ROWCOUNT || ' ' || SQL%BULK_ROWCOUNT.COUNT); END;",
         {"0 0"},
         {}},
        // A sparse collection: its indices in order, within BETWEEN; the counts by index.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t_ids; BEGIN "
         "FOR i IN 1..5 LOOP INSERT INTO T VALUES (i, 'r' || i); END LOOP; "
         "a(1) := 1; a(3) := 3; a(5) := 5; "
         "FORALL i IN INDICES OF a BETWEEN 2 AND 5 DELETE FROM T WHERE ID <= a(i); "
         "NOTE(SQL%ROWCOUNT || ' ' || SQL%BULK_ROWCOUNT(3) || ' ' || SQL%BULK_ROWCOUNT(5) || ' ' || "
         "CASE WHEN SQL%BULK_ROWCOUNT.EXISTS(1) THEN 'ran 1' ELSE 'not 1' END); END;",
         {"5 3 2 not 1"},
         {}},
        {"DECLARE TYPE t_names IS TABLE OF VARCHAR2(5); n t_names := t_names('p', 'q', 'r'); BEGIN "
         "n.DELETE(2); FORALL i IN INDICES OF n INSERT INTO T VALUES (i, n(i)); END;",
         {},
         {"1|p", "3|r"}},
        // VALUES OF: the elements are the indices, in the order of their collection.
        {"DECLARE TYPE t_names IS TABLE OF VARCHAR2(5) INDEX BY PLS_INTEGER; "
         "TYPE t_pick IS TABLE OF PLS_INTEGER INDEX BY PLS_INTEGER; n t_names; p t_pick; BEGIN "
         "n(1) := 'one'; n(2) := 'two'; n(3) := 'three'; p(1) := 3; p(2) := 1; "
         "FORALL i IN VALUES OF p UPDATE SRC SET NAME = n(i) WHERE ID = i; "
         "FORALL i IN VALUES OF p INSERT INTO T SELECT ID, NAME FROM SRC WHERE ID = i; "
         "NOTE(SQL%BULK_ROWCOUNT(3) || SQL%BULK_ROWCOUNT(1) || SQL%BULK_ROWCOUNT.COUNT); END;",
         {"112"},
         {"1|one", "3|three"}},
        // Dynamic DML with USING, and MERGE.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids := t_ids(7, 8); BEGIN "
         "FORALL i IN a.FIRST..a.LAST EXECUTE IMMEDIATE 'INSERT INTO T VALUES (:1, :2)' USING a(i), 'd' || "
         "i; "
         "FORALL i IN 1..2 MERGE INTO T USING DUAL ON (T.ID = a(i)) "
         "WHEN MATCHED THEN UPDATE SET NAME = 'm' || i; "
         "NOTE(SQL%ROWCOUNT || ' ' || SQL%BULK_ROWCOUNT(1)); END;",
         {"2 1"},
         {"7|m1", "8|m2"}},
        // BULK COLLECT with LIMIT feeding FORALL in batches.
        {"DECLARE CURSOR c IS SELECT ID, NAME FROM SRC WHERE NAME IS NOT NULL ORDER BY ID; "
         "TYPE t_ids IS TABLE OF NUMBER; TYPE t_names IS TABLE OF VARCHAR2(5); ids t_ids; names t_names; "
         "BEGIN OPEN c; LOOP FETCH c BULK COLLECT INTO ids, names LIMIT 1; EXIT WHEN ids.COUNT = 0; "
         "FORALL i IN 1..ids.COUNT INSERT INTO T VALUES (ids(i) + 40, names(i)); "
         "NOTE(ids.COUNT || names(1)); END LOOP; CLOSE c; END;",
         {"1a", "1b"},
         {"41|a", "42|b"}},
    });
}

// A handled failure keeps the rows of the successful executions, because the block itself then
// ends normally; an unhandled one leaves T empty.
TEST_F(SampleForall, FailingExecutions)
{
    // In the five-row case, iterations 2, 4 and 5 fail on a duplicate, a NULL and a long name,
    // leaving a ROWCOUNT of 2. ERROR_CODE is positive, so it is negated for SQLERRM. With the
    // sparse indices 10, 20 and 30, the failure at 20 has ERROR_INDEX 2, while its row count is
    // still looked up under 20. In the INSERT ... SELECT case, the second execution writes 21 and
    // 22, then loses both when row 3 fails.
    expectCases({
        // Without SAVE EXCEPTIONS the first failure stops the statement: the executions before
        // it keep their work, the ones after it never run.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids := t_ids(1, 2, 2, 3); BEGIN "
         "FORALL i IN 1..4 INSERT INTO T VALUES (a(i), 'x'); "
         "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN "
         "NOTE(SQL%BULK_ROWCOUNT.COUNT || ' ' || SQL%BULK_EXCEPTIONS.COUNT || ' ' || SQLCODE); END;",
         {"2 0 -1"},
         {"1|x", "2|x"}},
        // SAVE EXCEPTIONS: the rest run, each failure is kept by its iteration, ORA-24381 follows.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; TYPE t_names IS TABLE OF VARCHAR2(20); "
         "a t_ids := t_ids(1, 1, 2, 3, 4); n t_names := t_names('a', 'b', 'c', NULL, 'toolongname'); "
         "e_bulk EXCEPTION; PRAGMA EXCEPTION_INIT(e_bulk, -24381); BEGIN "
         "FORALL i IN 1..5 SAVE EXCEPTIONS INSERT INTO T VALUES (a(i), n(i)); "
         "EXCEPTION WHEN e_bulk THEN NOTE(SQLERRM || ' ' || SQL%ROWCOUNT); "
         "FOR j IN 1..SQL%BULK_EXCEPTIONS.COUNT LOOP "
         "NOTE(SQL%BULK_EXCEPTIONS(j).ERROR_INDEX || ' ' || SQL%BULK_EXCEPTIONS(j).ERROR_CODE || ' ' || "
         "SQL%BULK_ROWCOUNT(SQL%BULK_EXCEPTIONS(j).ERROR_INDEX)); END LOOP; "
         "NOTE(SUBSTR(SQLERRM(-SQL%BULK_EXCEPTIONS(1).ERROR_CODE), 1, 9)); END;",
         {"ORA-24381: error(s) in array DML 2", "2 1 0", "4 1400 0", "5 12899 0", "ORA-00001"},
         {"1|a", "2|c"}},
        // ERROR_INDEX counts iterations, not the indices of a sparse collection.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t_ids; BEGIN "
         "a(10) := 5; a(20) := 5; a(30) := 6; "
         "FORALL i IN INDICES OF a SAVE EXCEPTIONS INSERT INTO T VALUES (a(i), 'k' || i); "
         "EXCEPTION WHEN OTHERS THEN NOTE(SQLCODE || ' ' || SQL%BULK_EXCEPTIONS(1).ERROR_INDEX || ' ' || "
         "SQL%BULK_ROWCOUNT(20) || SQL%BULK_ROWCOUNT(30)); END;",
         {"-24381 2 01"},
         {"5|k10", "6|k30"}},
        // A failing execution undoes its own rows alone, even those it wrote before failing.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; lim t_ids := t_ids(2, 3); BEGIN "
         "FORALL i IN 1..2 SAVE EXCEPTIONS INSERT INTO T SELECT ID + 10 * i, NAME FROM SRC WHERE ID <= "
         "lim(i); "
         "EXCEPTION WHEN OTHERS THEN NOTE(SQL%BULK_ROWCOUNT(1) || ' ' || SQL%BULK_ROWCOUNT(2) || ' ' || "
         "SQL%BULK_EXCEPTIONS(1).ERROR_CODE); END;",
         {"2 0 1400"},
         {"11|a", "12|b"}},
        // Unhandled, the block's work goes with it.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids := t_ids(1, 1); BEGIN\n"
         "FORALL i IN 1..2 SAVE EXCEPTIONS\n  INSERT INTO T VALUES (a(i), 'x');\nEND;",
         {},
         {},
         "ORA-24381: error(s) in array DML\nORA-06512: at line 2"},
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids := t_ids(1, 1); BEGIN\n"
         "FORALL i IN 1..2\n  INSERT INTO T VALUES (a(i), 'x');\nEND;",
         {},
         {},
         "ORA-00001: unique constraint (SCOTT.T_PK) violated\nORA-06512: at line 2"},
        // A range over a sparse collection stops at the first gap, saved or not.
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER; a t_ids; BEGIN "
         "a(1) := 1; a(3) := 3; FORALL i IN 1..3 INSERT INTO T VALUES (a(i), 'x'); END;",
         {},
         {},
         "ORA-22160: element at index [2] does not exist\nORA-06512: at line 1"},
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids := t_ids(1, 2, 3); BEGIN a.DELETE(2); "
         "FORALL i IN a.FIRST..a.LAST SAVE EXCEPTIONS INSERT INTO T VALUES (a(i), 'x'); "
         "EXCEPTION WHEN OTHERS THEN NOTE(SQLCODE || ' ' || SQL%BULK_ROWCOUNT.COUNT || ' ' || "
         "SQL%BULK_EXCEPTIONS.COUNT); END;",
         {"-22160 1 0"},
         {"1|x"}},
        {"DECLARE TYPE t_ids IS TABLE OF NUMBER; a t_ids; BEGIN "
         "FORALL i IN INDICES OF a INSERT INTO T VALUES (a(i), 'x'); END;",
         {},
         {},
         "ORA-06531: Reference to uninitialized collection\nORA-06512: at line 1"},
        {"BEGIN FORALL i IN 1..2 NULL; END;",
         {},
         {},
         "ORA-06550: line 1, column 24:\nPLS-00103: Encountered the symbol \"NULL\""},
        {"BEGIN FORALL i IN 1..2 SAVE INSERT INTO T VALUES (i, 'x'); END;",
         {},
         {},
         "ORA-06550: line 1, column 29:\nPLS-00103: Encountered the symbol \"INSERT\""},
    });
}

TEST_F(SampleForall, StoredUnitsCompileAndRunIt)
{
    // MOD(i, 3) yields just three different IDs, so a range of more than three numbers is bound to
    // hit T_PK.
    exec("CREATE OR REPLACE PROCEDURE LOAD_T(p_from NUMBER, p_to NUMBER) IS\n"
         "  TYPE t_ids IS TABLE OF NUMBER INDEX BY PLS_INTEGER;\n"
         "  ids t_ids;\n"
         "BEGIN\n"
         "  FOR i IN p_from..p_to LOOP ids(i) := MOD(i, 3); END LOOP;\n"
         "  FORALL i IN INDICES OF ids SAVE EXCEPTIONS INSERT INTO T VALUES (ids(i), 'p' || i);\n"
         "EXCEPTION WHEN OTHERS THEN\n"
         "  FOR j IN 1..SQL%BULK_EXCEPTIONS.COUNT LOOP\n"
         "    NOTE(SQL%BULK_EXCEPTIONS(j).ERROR_INDEX || ':' || SQL%BULK_EXCEPTIONS(j).ERROR_CODE);\n"
         "  END LOOP;\n"
         "END;");
    // Creating a unit that does not compile raises no error here, so the status has to be checked
    // separately.
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'LOAD_T'"), QStringList{"VALID"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_ERRORS WHERE NAME = 'LOAD_T'"), QStringList{"0"});
    // For 1 to 5 the IDs are 1, 2, 0, 1, 2, so iterations 4 and 5 collide, each with code 1. For 3
    // to 2 the collection stays empty, and INDICES OF then runs nothing and raises nothing.
    expectCases({
        {"BEGIN LOAD_T(1, 5); END;", {"4:1", "5:1"}, {"0|p3", "1|p1", "2|p2"}},
        {"BEGIN LOAD_T(3, 2); END;", {}, {}},
    });
    // The index lives in the statement alone.
    EXPECT_EQ(error("CREATE OR REPLACE PROCEDURE BAD_T IS BEGIN FORALL i IN 1..2 "
                    "INSERT INTO T VALUES (i, 'x'); i := 3; END;"),
              "");
    // The CREATE returned no error, yet the unit is invalid because i is unknown once the FORALL
    // statement has ended.
    EXPECT_EQ(rows("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'BAD_T'"), QStringList{"INVALID"});
}

} // namespace
