// Costs the SQL tools add to the sample database: a session's logon (its SQLite connection
// and functions; the private plan table is made only when a statement names it), an EXPLAIN
// PLAN of a two-table join with
// the plan table emptied first (what the plan frame runs per statement), and a read of
// V$SESSTAT joined to V$STATNAME from another session.
//
// Build: cmake --build <dir> --target sampleplanbench; run: <dir>/bench/db/sampleplanbench

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

double microsecondsPerRun(int runs, const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work();
    return timer.nsecsElapsed() / 1e3 / runs;
}

void run(sample::SampleSession& session, const QString& sql)
{
    sample::SampleSession::Result result;
    session.execute(sql, *session.translate(sql), {}, 0, result);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:planbench"));
    const sample::LogonInfo owner =
        database->logon(QStringLiteral("TEASHOP"), QStringLiteral("teashop"), qzdb::AuthMode::Normal);
    const sample::LogonInfo admin =
        database->logon(QStringLiteral("QSADMIN"), QStringLiteral("qsadmin"), qzdb::AuthMode::Normal);

    const double logon = microsecondsPerRun(200, [&] { sample::SampleSession session(database, owner); });
    std::printf("session logon (SQLite connection, functions): %.1f us\n", logon);
    std::fflush(stdout);

    sample::SampleSession session(database, owner);
    const QString explain =
        QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = 'VKQ' INTO PLAN_TABLE FOR SELECT O.ORDER_ID, L.PRICE "
                       "FROM TEA_ORDER O, "
                       "TEA_ORDER_LINE L WHERE L.ORDER_ID = O.ORDER_ID AND O.SHOP_CODE = 'TKY1'");
    // The first run makes the plan table; the timing shows the runs after it.
    const double plan = microsecondsPerRun(200, [&] {
        run(session, QStringLiteral("DELETE FROM PLAN_TABLE WHERE STATEMENT_ID = 'VKQ'"));
        run(session, explain);
        run(session, QStringLiteral("ROLLBACK"));
    });

    sample::SampleSession reader(database, admin);
    const QString sesstat = QStringLiteral("SELECT N.NAME, S.VALUE FROM V$SESSTAT S, V$STATNAME N "
                                           "WHERE N.STATISTIC# = S.STATISTIC# AND S.SID = %1")
                                .arg(session.context().sid);
    const double statistics = microsecondsPerRun(200, [&] { run(reader, sesstat); });

    std::printf("DELETE FROM PLAN_TABLE + EXPLAIN PLAN of a join + ROLLBACK: %.1f us\n", plan);
    std::printf("V$SESSTAT x V$STATNAME for one session, from another: %.1f us\n", statistics);
    return 0;
}
