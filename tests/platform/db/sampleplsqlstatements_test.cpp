// Statements PL/SQL runs again and again: the rows a cursor FOR loop reads, the binds each run
// takes (also while a trigger or a function runs statements of its own), binds named in any case.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

using PlsqlStatements = SampleFixture;

TEST_F(PlsqlStatements, ACursorLoopCopiesEveryKindOfValueAsTheQueryGivesIt)
{
    exec("CREATE TABLE KINDS (N NUMBER, D NUMBER(10,2), T VARCHAR2(40), DT DATE, TS TIMESTAMP, R RAW(8), "
         "TZ TIMESTAMP WITH TIME ZONE)");
    exec("CREATE TABLE COPIED (N NUMBER, D NUMBER(10,2), T VARCHAR2(40), DT DATE, TS TIMESTAMP, R RAW(8), "
         "TZ TIMESTAMP WITH TIME ZONE)");
    exec("INSERT INTO KINDS VALUES (1, 2.5, 'ASCII', DATE '2024-02-29', TIMESTAMP '2024-01-02 03:04:05.678', "
         "HEXTORAW('00FF'), TIMESTAMP '2024-01-02 03:04:05 Asia/Tokyo')");
    exec("INSERT INTO KINDS VALUES (-9007199254740993, -0.01, '日本語の名前', DATE '1999-12-31', NULL, NULL, "
         "TIMESTAMP '2024-07-01 00:00:00 +05:30')");
    exec("INSERT INTO KINDS VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    exec("BEGIN FOR r IN (SELECT * FROM KINDS) LOOP "
         "INSERT INTO COPIED VALUES (r.N, r.D, r.T, r.DT, r.TS, r.R, r.TZ); END LOOP; END;");
    const QString all = QStringLiteral(
        "SELECT N, D, T, TO_CHAR(DT, 'YYYY-MM-DD HH24:MI:SS'), TO_CHAR(TS, 'YYYY-MM-DD HH24:MI:SS.FF3'), "
        "RAWTOHEX(R), TO_CHAR(TZ, 'YYYY-MM-DD HH24:MI:SS TZR') FROM %1 ORDER BY N NULLS LAST");
    const QStringList original = rows(all.arg(QStringLiteral("KINDS")));
    ASSERT_EQ(original.size(), 3);
    EXPECT_EQ(rows(all.arg(QStringLiteral("COPIED"))), original);
    // The same rows one by one through an explicit cursor, and one by SELECT INTO.
    exec("DELETE FROM COPIED");
    exec("DECLARE CURSOR c IS SELECT * FROM KINDS; r c%ROWTYPE; BEGIN OPEN c; LOOP FETCH c INTO r; "
         "EXIT WHEN c%NOTFOUND; INSERT INTO COPIED VALUES (r.N, r.D, r.T, r.DT, r.TS, r.R, r.TZ); END LOOP; "
         "CLOSE c; END;");
    EXPECT_EQ(rows(all.arg(QStringLiteral("COPIED"))), original);
    EXPECT_EQ(
        blockResult("DECLARE t VARCHAR2(40); BEGIN SELECT T INTO t FROM KINDS WHERE N < 0; :R := t; END;"),
        QStringLiteral("日本語の名前"));
}

// Each run of a statement takes its own values, while a trigger and a function called in the
// middle of it run statements with binds of their own.
TEST_F(PlsqlStatements, EachRunTakesItsOwnBindsAroundTriggersAndFunctions)
{
    exec("CREATE TABLE ITEMS (ID NUMBER, NAME VARCHAR2(40))");
    exec("CREATE TABLE AUDIT_LOG (ID NUMBER, NOTE VARCHAR2(40))");
    exec("CREATE OR REPLACE TRIGGER ITEMS_LOG BEFORE INSERT ON ITEMS FOR EACH ROW "
         "DECLARE k NUMBER := :NEW.ID * 10; BEGIN INSERT INTO AUDIT_LOG VALUES (k, 'made ' || :NEW.NAME); "
         "END;");
    exec("CREATE OR REPLACE FUNCTION COUNT_BELOW(p NUMBER) RETURN NUMBER IS n NUMBER; "
         "BEGIN SELECT COUNT(*) INTO n FROM AUDIT_LOG WHERE ID < p; RETURN n; END;");
    exec("DECLARE v NUMBER; BEGIN FOR i IN 1 .. 3 LOOP "
         "INSERT INTO ITEMS VALUES (i, 'item ' || i) RETURNING ID * 2 INTO v; "
         "UPDATE ITEMS SET NAME = NAME || '/' || v || '/' || COUNT_BELOW(i * 10 + 1) WHERE ID = i; "
         "END LOOP; END;");
    EXPECT_EQ(rows("SELECT ID, NAME FROM ITEMS ORDER BY ID"),
              QStringList({"1|item 1/2/1", "2|item 2/4/2", "3|item 3/6/3"}));
    EXPECT_EQ(rows("SELECT ID, NOTE FROM AUDIT_LOG ORDER BY ID"),
              QStringList({"10|made item 1", "20|made item 2", "30|made item 3"}));
}

TEST_F(PlsqlStatements, BindsAreFoundByTheirNamesInAnyCase)
{
    TqzQuery query;
    query.setConnection(main.get());
    // Names of one length that differ in one letter, in mixed case, and beyond ASCII.
    query.setSQL(QStringLiteral("SELECT :abc, :ABD, :aBe, :äö FROM DUAL"));
    ASSERT_EQ(query.params().count(), 4);
    const QStringList values = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                QStringLiteral("four")};
    for (int i = 0; i < values.size(); ++i)
        query.params()[i].setValue(values[i]);
    query.open();
    EXPECT_EQ(rowsOf(query), QStringList{values.join(QLatin1Char('|'))});
}

// A block that ends in an error leaves nothing of its work, also when a statement inside it
// failed first and was handled: that statement, the transaction's first write, must not take
// the block's own undo point with it.
TEST_F(PlsqlStatements, AFailedBlockLeavesNothingAfterAHandledFailure)
{
    exec("CREATE TABLE KEYED (N NUMBER(2) PRIMARY KEY, NOTE VARCHAR2(10))");
    exec("INSERT INTO KEYED VALUES (1, 'kept')");
    exec("COMMIT");
    const char* const firstWrites[] = {
        "INSERT INTO KEYED VALUES (1, 'again')", // undone by SQLite itself
        "UPDATE KEYED SET N = 100 WHERE N = 1",  // undone in a statement savepoint
        "INSERT INTO KEYED SELECT 1, 'again' FROM DUAL",
    };
    for (const char* first : firstWrites) {
        const QString block = QStringLiteral("BEGIN BEGIN %1; EXCEPTION WHEN OTHERS THEN NULL; END; "
                                             "INSERT INTO KEYED VALUES (2, 'lost'); "
                                             "INSERT INTO KEYED VALUES (1, 'again'); END;")
                                  .arg(QLatin1String(first));
        EXPECT_TRUE(error(block).startsWith(QLatin1String("ORA-00001"))) << first;
        EXPECT_EQ(rows("SELECT N, NOTE FROM KEYED ORDER BY N"), QStringList({"1|kept"})) << first;
        exec("ROLLBACK");
    }
    // Work of the transaction from before the block stays.
    exec("INSERT INTO KEYED VALUES (3, 'earlier')");
    EXPECT_TRUE(error("BEGIN BEGIN INSERT INTO KEYED VALUES (1, 'x'); EXCEPTION WHEN OTHERS THEN NULL; END; "
                      "INSERT INTO KEYED VALUES (4, 'lost'); INSERT INTO KEYED VALUES (3, 'x'); END;")
                    .startsWith(QLatin1String("ORA-00001")));
    EXPECT_EQ(rows("SELECT N, NOTE FROM KEYED ORDER BY N"), QStringList({"1|kept", "3|earlier"}));
}

} // namespace
