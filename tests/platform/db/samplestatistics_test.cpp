// Session statistics as the plan frame reads them from its background session: the counters
// of one session move with the statements it runs and are read from another session.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class Statistics : public SeedUsersFixture
{
protected:
    int sidOf(TqzConnection& c)
    {
        return rows(c, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0).toInt();
    }

    // Named counters of a session, read by the DBA's session.
    QHash<QString, qint64> counters(int sid)
    {
        QHash<QString, qint64> out;
        for (const QString& row :
             rows(*admin, QStringLiteral("SELECT N.NAME, S.VALUE FROM V$SESSTAT S, V$STATNAME N "
                                         "WHERE N.STATISTIC# = S.STATISTIC# AND S.SID = %1")
                              .arg(sid)))
            out.insert(row.section(QLatin1Char('|'), 0, 0), row.section(QLatin1Char('|'), 1).toLongLong());
        return out;
    }
};

} // namespace

TEST_F(Statistics, CountersOfOneSessionMoveAndAreReadFromAnother)
{
    const int sid = sidOf(*owner);
    const QHash<QString, qint64> before = counters(sid);
    ASSERT_TRUE(before.contains("execute count"));

    rows(*owner, "SELECT * FROM TEA_ORDER_LINE ORDER BY PRICE");
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID <= 3");
    exec(*owner, "COMMIT");
    const QHash<QString, qint64> after = counters(sid);

    struct Case
    {
        const char* name;
        qint64 delta; // -1: grew, by an amount SQLite's work decides
    };
    const Case cases[] = {
        {"execute count", 3},           {"user calls", -1},
        {"parse count (total)", 3},     {"user commits", 1},
        {"user rollbacks", 0},          {"db block changes", 6},
        {"sorts (memory)", 1},          {"session logical reads", -1},
        {"table scan rows gotten", -1}, {"redo size", 100 + 3 * (60 + 9 + 9)},
        {"logons current", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 delta = after.value(c.name) - before.value(c.name);
        if (c.delta < 0)
            EXPECT_GT(delta, 0);
        else
            EXPECT_EQ(delta, c.delta);
    }
    // The query's fetches are calls of their own, beyond its execution.
    EXPECT_GT(after.value("user calls") - before.value("user calls"), 3);
    EXPECT_EQ(after.value("SQL*Net roundtrips to/from client") -
                  before.value("SQL*Net roundtrips to/from client"),
              after.value("user calls") - before.value("user calls"));
    // The reading session's own counters moved, the observed one's did not.
    EXPECT_EQ(counters(sid).value("execute count"), after.value("execute count"));
}

// "table scan rows gotten" counts the rows full scans read, whatever the query returns; an
// index access and COUNT(*) answered from an index read none.
TEST_F(Statistics, TableScanRowsAreTheRowsFullScansRead)
{
    exec(*owner, "CREATE TABLE SCAN_HEAP (N NUMBER, NOTE VARCHAR2(10))");
    exec(*owner, "INSERT INTO SCAN_HEAP SELECT LEVEL, 'n' || LEVEL FROM DUAL CONNECT BY LEVEL <= 200");
    exec(*owner, "CREATE TABLE SCAN_KEYED (ID NUMBER PRIMARY KEY, NOTE VARCHAR2(10))");
    exec(*owner, "INSERT INTO SCAN_KEYED SELECT N, NOTE FROM SCAN_HEAP");
    exec(*owner, "CREATE TABLE SCAN_EMPTY (N NUMBER)");
    exec(*owner, "COMMIT");
    const int sid = sidOf(*owner);
    const auto gotten = [&] { return counters(sid).value("table scan rows gotten"); };
    struct Case
    {
        const char* sql;
        qint64 rows; // read by full scans
    };
    const Case cases[] = {
        {"SELECT * FROM SCAN_HEAP", 200},
        {"SELECT COUNT(*) FROM SCAN_HEAP", 200},
        {"SELECT NOTE FROM SCAN_HEAP WHERE N > 190", 200},
        {"SELECT MAX(N) FROM SCAN_HEAP", 200},
        {"SELECT N FROM SCAN_HEAP ORDER BY NOTE", 200},
        {"SELECT N FROM SCAN_HEAP WHERE ROWNUM <= 10", 10},
        {"SELECT COUNT(*) FROM SCAN_KEYED", 0},
        {"SELECT NOTE FROM SCAN_KEYED WHERE ID = 7", 0},
        {"SELECT COUNT(*) FROM SCAN_EMPTY", 0},
        {"SELECT * FROM SCAN_EMPTY", 0},
        {"UPDATE SCAN_HEAP SET NOTE = NOTE WHERE N < 0", 200},
        {"DELETE FROM SCAN_HEAP WHERE NOTE IS NULL", 200},
        {"UPDATE SCAN_KEYED SET NOTE = NOTE WHERE ID = 3", 0},
        {"INSERT INTO SCAN_EMPTY VALUES (1)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromUtf8(c.sql);
        const auto run = [&] {
            sql.startsWith(QLatin1String("SELECT")) ? void(rows(*owner, sql)) : void(exec(*owner, sql));
        };
        run(); // translated and cached first
        const qint64 before = gotten();
        run();
        EXPECT_EQ(gotten() - before, c.rows);
    }
    exec(*owner, "ROLLBACK");

    // Ten full scans of a 200-row table, in the session's counters and the instance's.
    const auto system = [&] {
        return rows(*admin, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'table scan rows gotten'")
            .value(0)
            .toLongLong();
    };
    const qint64 before = gotten();
    const qint64 systemBefore = system();
    for (int i = 0; i < 10; ++i)
        rows(*owner, "SELECT * FROM SCAN_HEAP WHERE NOTE LIKE 'x%'");
    EXPECT_EQ(gotten() - before, 2000);
    EXPECT_GE(system() - systemBefore, 2000);
}

TEST_F(Statistics, StatementsABlockRunsAreRecursiveCalls)
{
    const int sid = sidOf(*owner);
    const QHash<QString, qint64> before = counters(sid);
    exec(*owner, "BEGIN FOR R IN (SELECT CUSTOMER_ID FROM TEA_CUSTOMER WHERE CUSTOMER_ID <= 2) LOOP "
                 "UPDATE TEA_CUSTOMER SET POINTS = POINTS WHERE CUSTOMER_ID = R.CUSTOMER_ID; END LOOP; END;");
    const QHash<QString, qint64> after = counters(sid);
    const auto delta = [&](const char* name) { return after.value(name) - before.value(name); };
    EXPECT_EQ(delta("user calls"), 1);
    EXPECT_GE(delta("recursive calls"), 2);
    EXPECT_EQ(delta("execute count"), 1 + delta("recursive calls"));
    exec(*owner, "ROLLBACK");
}

TEST_F(Statistics, MyStatIsTheSessionItselfAndPlainUsersCannotRead)
{
    const int sid = sidOf(*admin);
    EXPECT_EQ(rows(*admin, "SELECT DISTINCT SID FROM V$MYSTAT"), QStringList{QString::number(sid)});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$STATNAME WHERE NAME IN ('session logical reads', "
                           "'consistent gets', 'sorts (memory)', 'execute count', 'user commits')"),
              QStringList{"5"});
    // The instance totals cover every session, ended ones too.
    const qint64 total =
        rows(*admin, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'logons cumulative'").value(0).toLongLong();
    EXPECT_GE(total, 3);
    for (const char* view : {"V$STATNAME", "V$SESSTAT", "V$MYSTAT", "V$SYSSTAT"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(error(*reader, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view))),
                  "ORA-00942: table or view does not exist");
    }
}
