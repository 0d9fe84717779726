// The cross-reference frame's dependency queries on a schema with many views: the views a
// table is referenced by (ALL_DEPENDENCIES), read again and again as the user moves from
// object to object, and once after each DDL (a new sequence), when the catalog changed; and
// a DROP TABLE, which looks through the views for those it leaves INVALID.
//
// Build: cmake --build <dir> --target sampledependencybench;
// run: <dir>/bench/db/sampledependencybench [views]

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

double millisecondsPerRun(int runs, const std::function<void(int)>& work)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        work(i);
    return timer.nsecsElapsed() / 1e6 / runs;
}

qint64 run(sample::SampleSession& session, const QString& sql)
{
    sample::SampleSession::Result result;
    session.execute(sql, *session.translate(sql), {}, 0, result);
    return static_cast<qint64>(result.rows.size());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int views = argc > 1 ? std::atoi(argv[1]) : 400;
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:dependencybench"));
    const sample::LogonInfo owner =
        database->logon(QStringLiteral("TEASHOP"), QStringLiteral("teashop"), qzdb::AuthMode::Normal);
    sample::SampleSession session(database, owner);
    // Views of the shape an application has: joins, a subquery, grouping.
    for (int i = 0; i < views; ++i)
        run(session, QStringLiteral("CREATE VIEW BENCH_V%1 AS SELECT P.PRODUCT_ID, P.NAME, C.NAME CATEGORY, "
                                    "(SELECT SUM(L.QUANTITY) FROM TEA_ORDER_LINE L WHERE L.PRODUCT_ID = "
                                    "P.PRODUCT_ID) SOLD FROM TEA_PRODUCT P JOIN TEA_CATEGORY C ON "
                                    "C.CATEGORY_ID = P.CATEGORY_ID WHERE P.UNIT_PRICE > %1")
                         .arg(i));

    const QString referencedBy =
        QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ALL_DEPENDENCIES WHERE REFERENCED_OWNER = "
                       "'TEASHOP' AND REFERENCED_NAME = 'TEA_PRODUCT' AND REFERENCED_TYPE = 'TABLE' "
                       "ORDER BY OWNER, NAME");
    qint64 found = run(session, referencedBy);
    const double again = millisecondsPerRun(50, [&](int) { found = run(session, referencedBy); });
    const double afterDdl = millisecondsPerRun(20, [&](int i) {
        run(session, QStringLiteral("CREATE SEQUENCE BENCH_S%1").arg(i));
        found = run(session, referencedBy);
    });
    const double ddlOnly = millisecondsPerRun(
        20, [&](int i) { run(session, QStringLiteral("CREATE SEQUENCE BENCH_T%1").arg(i)); });

    // Dropping a table looks for the views that read it, to mark them INVALID.
    const double dropTable = millisecondsPerRun(20, [&](int i) {
        run(session, QStringLiteral("CREATE TABLE BENCH_X%1 (ID NUMBER)").arg(i));
        run(session, QStringLiteral("DROP TABLE BENCH_X%1 PURGE").arg(i));
    });

    std::printf("%d views; objects referencing TEA_PRODUCT: %lld\n", views, static_cast<long long>(found));
    std::printf("ALL_DEPENDENCIES query, catalog unchanged: %.2f ms\n", again);
    std::printf("ALL_DEPENDENCIES query after a DDL: %.2f ms (the DDL alone: %.2f ms)\n", afterDdl - ddlOnly,
                ddlOnly);
    std::printf("CREATE TABLE + DROP TABLE (views checked for invalidation): %.2f ms\n", dropTable);
    return 0;
}
