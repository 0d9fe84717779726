// What Ctrl+End on the million-row result costs below the grid: the data set fetching every
// record of `SELECT A.N * 1000 + B.N AS ID, A.LABEL, B.LABEL AS LABEL2 FROM K A, K B` from
// the sample database, next to SQLite alone stepping the statement the sample engine makes of
// it. Times are the best of several runs (`--runs N`, default 5), as the machine is shared.
// Instruction counts, which hold however loaded it is, come from callgrind:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*stepAlone*' \
//       --toggle-collect='*openAndLast*' <dir>/bench/grid/bench_millionfetch --runs 1
//
// Build: cmake --build <dir> --target bench_millionfetch; run: <dir>/bench/grid/bench_millionfetch

#include "millionrows.h"
#include "processmemory.h"

#include "platform/db/qzquery.h"
#include "platform/db/sample/samplesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Best time in milliseconds of `runs` calls of `work`.
double measure(int runs, const std::function<void()>& work)
{
    double best = 1e300;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// Steps through every row of a statement, reading each column as the driver does.
__attribute__((noinline)) qint64 stepAlone(sqlite3* db, const QByteArray& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        return -1;
    qint64 checksum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(stmt, 0);
        for (int c = 1; c < sqlite3_column_count(stmt); ++c)
            checksum += sqlite3_column_bytes(stmt, c);
    }
    sqlite3_finalize(stmt);
    return checksum;
}

// Opens the query and moves to its last record; returns the record count.
__attribute__((noinline)) int openAndLast(TqzConnection& connection, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&connection);
    query.setSQL(sql);
    query.setReadOnly(true);
    query.open();
    query.last();
    return query.recordCount();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    bench::MillionRows data(QStringLiteral("sample:memory:millionfetch"), QStringLiteral("ラベル %1"));
    sample::SampleSession* session = sample::SampleSessionOf(data.connection.session());
    const QByteArray translated = session->translate(data.sql)->sql.toUtf8();
    std::printf("statement SQLite runs: %s\n", translated.constData());

    qint64 checksum = 0;
    const double alone = measure(runs, [&] { checksum = stepAlone(session->connection(), translated); });
    int records = 0;
    const double fetched = measure(runs, [&] { records = openAndLast(data.connection, data.sql); });
    std::printf("SQLite alone stepping the statement: %.1f ms (checksum %lld)\n", alone,
                static_cast<long long>(checksum));
    std::printf("data set open and last, %d records fetched: %.1f ms, %.2fx SQLite alone "
                "(goal: Ctrl+End under 100 ms)\n",
                records, fetched, fetched / alone);
    std::printf("peak resident memory: %.1f MiB\n", bench::statusMiB("VmHWM:"));
    return 0;
}
