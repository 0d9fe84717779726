// INSERT, UPDATE, DELETE and MERGE with subqueries nested deeper than SQLite's parser takes in one
// statement: every subquery sees the data as it was when the statement began, whatever the
// depth, and a statement that fails leaves nothing behind.

#include "nestingtext.h"
#include "sampletestenv.h"

#include <functional>

using namespace dbtest;

namespace {

// `query` as the innermost of `levels` scalar subqueries.
QString deepValue(int levels, const QString& query)
{
    return times("(SELECT ", levels - 1) + "(" + query + ")" + times(" FROM DUAL)", levels - 1);
}

// "IN (...)" of `levels` queries of IDs of T, the innermost `query`.
QString deepIn(int levels, const QString& query)
{
    return "IN " + times("(SELECT ID FROM T WHERE ID IN ", levels - 1) + "(" + query + ")" +
           times(")", levels - 1);
}

const int kDepths[] = {3, 40, 100};

class NestingWrites : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (ID NUMBER CONSTRAINT T_ID UNIQUE, N NUMBER)");
        reset();
    }

    // T as it starts: IDs 1 to 5, N ten times the ID.
    void reset()
    {
        exec("DELETE FROM T");
        for (int id = 1; id <= 5; ++id)
            exec(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(id).arg(id * 10));
    }

    QStringList table() { return rows("SELECT ID, N FROM T ORDER BY ID"); }

    const QStringList kStart{"1|10", "2|20", "3|30", "4|40", "5|50"};
};

} // namespace

// Each statement at each depth: the rows it changes and the table it leaves. The deep forms
// run their subqueries apart from the statement; the shallow one is SQLite's own answer.
TEST_F(NestingWrites, SubqueriesSeeTheTableAsTheStatementBegan)
{
    const struct
    {
        const char* name;
        std::function<QString(int)> sql;
        qint64 changed;
        QStringList after;
    } cases[] = {
        {"UPDATE from the whole table",
         [](int n) { return "UPDATE T SET N = " + deepValue(n, "SELECT SUM(N) FROM T"); },
         5,
         {"1|150", "2|150", "3|150", "4|150", "5|150"}},
        {"UPDATE from the other rows",
         [](int n) {
             return "UPDATE T SET N = " + deepValue(n, "SELECT SUM(U.N) FROM T U WHERE U.ID <> T.ID");
         },
         5,
         {"1|140", "2|130", "3|120", "4|110", "5|100"}},
        {"UPDATE of the rows above all before them",
         [](int n) {
             return "UPDATE T SET N = N + 100 WHERE N > " +
                    deepValue(n, "SELECT MAX(U.N) FROM T U WHERE U.ID < T.ID");
         },
         4,
         {"1|10", "2|120", "3|130", "4|140", "5|150"}},
        {"DELETE of the rows within ten of a count of those before them",
         [](int n) {
             return "DELETE FROM T WHERE N <= " +
                    deepValue(n, "SELECT COUNT(*) * 10 + 10 FROM T U WHERE U.ID < T.ID");
         },
         5,
         {}},
        {"UPDATE of the rows an IN picks",
         [](int n) {
             return "UPDATE T SET N = N + 1 WHERE ID " + deepIn(n, "SELECT ID FROM T WHERE N > 20");
         },
         3,
         {"1|10", "2|20", "3|31", "4|41", "5|51"}},
        {"UPDATE with an alias, WHERE and SET both deep",
         [](int n) {
             return "UPDATE T X SET X.N = " + deepValue(n, "SELECT MIN(N) FROM T WHERE N > X.N") +
                    " WHERE X.ID " + deepIn(n, "SELECT ID FROM T WHERE ID < 5");
         },
         4,
         {"1|20", "2|30", "3|40", "4|50", "5|50"}},
        {"DELETE of the smallest",
         [](int n) {
             return "DELETE FROM T WHERE N <= " + deepValue(n, "SELECT MIN(U.N) FROM T U WHERE U.ID <> T.ID");
         },
         1,
         {"2|20", "3|30", "4|40", "5|50"}},
        {"DELETE with EXISTS",
         [](int n) {
             return "DELETE FROM T WHERE EXISTS " + times("(SELECT 1 FROM DUAL WHERE EXISTS ", n - 1) +
                    "(SELECT 1 FROM T U WHERE U.N = T.N + 10)" + times(")", n - 1);
         },
         4,
         {"5|50"}},
        {"INSERT ... SELECT from the table itself",
         [](int n) {
             return "INSERT INTO T (ID, N) SELECT ID + 10, " + deepValue(n, "SELECT SUM(N) FROM T") +
                    " FROM T WHERE ID < 3";
         },
         2,
         {"1|10", "2|20", "3|30", "4|40", "5|50", "11|150", "12|150"}},
        {"INSERT ... VALUES",
         [](int n) {
             return "INSERT INTO T VALUES (" + deepValue(n, "SELECT MAX(ID) + 1 FROM T") + ", " +
                    deepValue(n, "SELECT COUNT(*) FROM T") + ")";
         },
         1,
         {"1|10", "2|20", "3|30", "4|40", "5|50", "6|5"}},
        {"nothing picked",
         [](int n) { return "UPDATE T SET N = 0 WHERE ID " + deepIn(n, "SELECT ID FROM T WHERE N > 99"); },
         0,
         {"1|10", "2|20", "3|30", "4|40", "5|50"}},
        // MERGE reads its matched rows, their new values and the rows it inserts before it writes:
        // the source's rows change as the matched rows do (IDs 4 and 5 match, only 6 is new).
        {"SET and INSERT values read the target, the source reads it too",
         [](int n) {
             return "MERGE INTO T USING (SELECT ID + 3 AS ID FROM T WHERE N < 35) S "
                    "ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET N = " +
                    deepValue(n, "SELECT SUM(N) FROM T") +
                    " - 200 WHEN NOT MATCHED THEN INSERT VALUES (S.ID, " +
                    deepValue(n, "SELECT COUNT(*) FROM T") + ")";
         },
         3,
         {"1|10", "2|20", "3|30", "4|-50", "5|-50", "6|5"}},
        {"deep values of the source row only",
         [](int n) {
             return "MERGE INTO T USING (SELECT 1 AS ID, 7 AS N FROM DUAL UNION ALL SELECT 6, 60 FROM DUAL) "
                    "S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET N = " +
                    deepValue(n, "SELECT S.N + 1 FROM DUAL") +
                    " WHEN NOT MATCHED THEN INSERT (ID, N) VALUES (S.ID, " +
                    deepValue(n, "SELECT S.N FROM DUAL") + ")";
         },
         2,
         {"1|8", "2|20", "3|30", "4|40", "5|50", "6|60"}},
        {"UPDATE WHERE over the target",
         [](int n) {
             return "MERGE INTO T USING T S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET N = T.N + 1 WHERE "
                    "T.N > " +
                    deepValue(n, "SELECT AVG(U.N) FROM T U");
         },
         2,
         {"1|10", "2|20", "3|30", "4|41", "5|51"}},
    };
    for (const auto& c : cases) {
        for (const int depth : kDepths) {
            SCOPED_TRACE(QStringLiteral("%1, %2 deep").arg(QLatin1String(c.name)).arg(depth).toStdString());
            reset();
            EXPECT_EQ(exec(c.sql(depth)), c.changed);
            EXPECT_EQ(table(), c.after);
        }
    }
}

// A deep statement that fails part way, or deep inside, leaves the table as it was and the
// transaction's earlier work in place.
TEST_F(NestingWrites, AFailingStatementLeavesTheTableAsItWas)
{
    const struct
    {
        const char* name;
        std::function<QString(int)> sql;
        const char* error;
    } cases[] = {
        // Row 4 takes ID 6; row 5 would too, as the statement began.
        {"a key taken by an earlier row",
         [](int n) {
             return "UPDATE T SET ID = " + deepValue(n, "SELECT MAX(ID) + 1 FROM T") + " WHERE ID >= 4";
         },
         "ORA-00001: unique constraint (SCOTT.T_ID) violated"},
        {"a subquery of more than one row",
         [](int n) { return "UPDATE T SET N = " + deepValue(n, "SELECT N FROM T WHERE N > 20"); },
         "ORA-01427: single-row subquery returns more than one row"},
        {"a division by zero deep inside",
         [](int n) { return "DELETE FROM T WHERE N = " + deepValue(n, "SELECT 1 / (MIN(N) - 11) FROM T"); },
         "ORA-01476: divisor is equal to zero"},
        {"rows inserted under one key",
         [](int n) {
             return "INSERT INTO T SELECT " + deepValue(n, "SELECT MAX(ID) + 1 FROM T") + ", N FROM T";
         },
         "ORA-00001: unique constraint (SCOTT.T_ID) violated"},
        {"a target row matched twice",
         [](int n) {
             return "MERGE INTO T USING (SELECT 2 AS ID FROM DUAL UNION ALL SELECT 2 FROM DUAL) S "
                    "ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET N = " +
                    deepValue(n, "SELECT MAX(N) FROM T");
         },
         "ORA-30926: unable to get a stable set of rows in the source tables"},
        {"a key inserted twice after the updates",
         [](int n) {
             return "MERGE INTO T USING (SELECT ID, N FROM T UNION ALL SELECT 9, 0 FROM DUAL UNION ALL "
                    "SELECT 9, 1 FROM DUAL) S ON (T.ID = S.ID) WHEN MATCHED THEN UPDATE SET N = " +
                    deepValue(n, "SELECT SUM(N) FROM T") + " WHEN NOT MATCHED THEN INSERT VALUES (S.ID, S.N)";
         },
         "ORA-00001: unique constraint (SCOTT.T_ID) violated"},
    };
    for (const auto& c : cases) {
        for (const int depth : kDepths) {
            SCOPED_TRACE(QStringLiteral("%1, %2 deep").arg(QLatin1String(c.name)).arg(depth).toStdString());
            reset();
            exec("COMMIT");
            exec("UPDATE T SET N = N + 1 WHERE ID = 1");
            const QString message = error(c.sql(depth));
            EXPECT_TRUE(message.startsWith(QLatin1String(c.error))) << message.toStdString();
            EXPECT_EQ(table(), (QStringList{"1|11", "2|20", "3|30", "4|40", "5|50"}));
            exec("ROLLBACK");
            EXPECT_EQ(table(), kStart);
        }
    }
}

// A scalar subquery whose value reads only the row around it counts its own rows.
TEST_F(NestingWrites, ScalarSubqueriesOfOuterValues)
{
    EXPECT_EQ(rows("SELECT ID, (SELECT T.ID + 1 FROM DUAL) FROM T WHERE ID < 3 ORDER BY ID"),
              (QStringList{"1|2", "2|3"}));
    EXPECT_EQ(
        rows("SELECT ID, (SELECT (SELECT MAX(U.N) FROM T U WHERE U.ID = T.ID) FROM DUAL) FROM T WHERE ID < 3 "
             "ORDER BY ID"),
        (QStringList{"1|10", "2|20"}));
    EXPECT_EQ(exec("UPDATE T SET N = (SELECT T.ID FROM DUAL) WHERE ID < 3"), 2);
    EXPECT_EQ(table(), (QStringList{"1|1", "2|2", "3|30", "4|40", "5|50"}));
    // Still one row at most.
    EXPECT_TRUE(error("SELECT (SELECT T.ID FROM T U) FROM T").startsWith("ORA-01427"));
}

// RETURNING and SQL%ROWCOUNT of a deep statement, in PL/SQL.
TEST_F(NestingWrites, ReturningAndRowCount)
{
    for (const int depth : kDepths) {
        SCOPED_TRACE(depth);
        reset();
        EXPECT_EQ(blockResult("DECLARE V NUMBER; BEGIN UPDATE T SET N = " +
                              deepValue(depth, "SELECT SUM(U.N) FROM T U WHERE U.ID <> T.ID") +
                              " WHERE ID = 2 RETURNING N INTO V; :R := V || '/' || SQL%ROWCOUNT; END;"),
                  "130/1");
        EXPECT_EQ(blockResult("DECLARE V NUMBER; BEGIN DELETE FROM T WHERE ID " +
                              deepIn(depth, "SELECT ID FROM T WHERE N = 30") +
                              " RETURNING N INTO V; :R := V || '/' || SQL%ROWCOUNT; END;"),
                  "30/1");
        EXPECT_EQ(blockResult("BEGIN UPDATE T SET N = N + 1 WHERE ID " + deepIn(depth, "SELECT ID FROM T") +
                              "; :R := SQL%ROWCOUNT; END;"),
                  "4");
        // More rows than RETURNING INTO takes: nothing changed.
        EXPECT_TRUE(blockResult("DECLARE V NUMBER; BEGIN UPDATE T SET N = " +
                                deepValue(depth, "SELECT 0 FROM DUAL") + " RETURNING N INTO V; :R := V; END;")
                        .startsWith("ORA-01422"));
        EXPECT_EQ(table(), (QStringList{"1|11", "2|131", "4|41", "5|51"}));
    }
}

// Row triggers fire for each row of a deep statement, and a constraint checked by SQLite
// holds row by row.
TEST_F(NestingWrites, TriggersAndChecksHold)
{
    exec("CREATE TABLE LOG (ID NUMBER, OLD_N NUMBER, NEW_N NUMBER)");
    exec("CREATE TRIGGER T_LOG AFTER UPDATE ON T FOR EACH ROW BEGIN INSERT INTO LOG VALUES (:NEW.ID, :OLD.N, "
         ":NEW.N); END;");
    exec("ALTER TABLE T ADD CONSTRAINT T_SMALL CHECK (N < 1000)");
    for (const int depth : kDepths) {
        SCOPED_TRACE(depth);
        reset();
        exec("DELETE FROM LOG");
        EXPECT_EQ(exec("UPDATE T SET N = " + deepValue(depth, "SELECT SUM(U.N) FROM T U WHERE U.ID <> T.ID") +
                       " WHERE ID > 3"),
                  2);
        EXPECT_EQ(rows("SELECT ID, OLD_N, NEW_N FROM LOG ORDER BY ID"),
                  (QStringList{"4|40|110", "5|50|100"}));
        EXPECT_TRUE(error("UPDATE T SET N = " + deepValue(depth, "SELECT SUM(N) * 5 FROM T"))
                        .startsWith("ORA-02290"));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM LOG"), QStringList{"2"});
    }
}

// Another session sees a deep statement's rows only once they are committed, and nothing of
// one that failed.
TEST_F(NestingWrites, AnotherSessionSeesCommittedRowsOnly)
{
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    exec("COMMIT");
    EXPECT_EQ(exec("UPDATE T SET N = " + deepValue(100, "SELECT SUM(U.N) FROM T U WHERE U.ID <> T.ID")), 5);
    EXPECT_EQ(rows(*other, "SELECT ID, N FROM T ORDER BY ID"), kStart);
    EXPECT_TRUE(
        error("UPDATE T SET ID = " + deepValue(100, "SELECT MAX(ID) + 1 FROM T")).startsWith("ORA-00001"));
    exec("COMMIT");
    const QStringList after{"1|140", "2|130", "3|120", "4|110", "5|100"};
    EXPECT_EQ(rows(*other, "SELECT ID, N FROM T ORDER BY ID"), after);
    // And it writes the same way.
    EXPECT_EQ(exec(*other, "DELETE FROM T WHERE N >= " + deepValue(100, "SELECT AVG(N) FROM T")), 3);
    exec(*other, "COMMIT");
    EXPECT_EQ(table(), (QStringList{"4|110", "5|100"}));
}
