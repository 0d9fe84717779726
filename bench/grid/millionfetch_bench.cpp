// What Ctrl+End on the million-row result costs below the grid: the data set fetching every
// record of `SELECT A.N * 1000 + B.N AS ID, A.LABEL, B.LABEL AS LABEL2 FROM K A, K B` from
// the sample database, next to SQLite alone stepping the statement the sample engine makes of
// it, and for the floor SQLite alone stepping the same million rows stored in a plain table
// of an in-memory database, the cheapest million-row result SQLite can give. Times are the
// best of several runs (`--runs N`, default 5), as the machine is shared.
// Instruction counts, which hold however loaded it is, come from callgrind:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*stepAlone*'
//       --toggle-collect='*openAndLast*' <dir>/bench/grid/bench_millionfetch --runs 1
// (one command line)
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

// An in-memory database whose table T holds the million rows of the query as plain values.
sqlite3* storedMillionRows(sqlite3* source, const QByteArray& sql)
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE T (ID INTEGER, LABEL TEXT, LABEL2 TEXT); BEGIN", nullptr, nullptr,
                 nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T VALUES (?, ?, ?)", -1, &insert, nullptr);
    sqlite3_stmt* read = nullptr;
    sqlite3_prepare_v2(source, sql.constData(), -1, &read, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        sqlite3_bind_int64(insert, 1, sqlite3_column_int64(read, 0));
        for (int c = 1; c < 3; ++c)
            sqlite3_bind_text(insert, c + 1, reinterpret_cast<const char*>(sqlite3_column_text(read, c)),
                              sqlite3_column_bytes(read, c), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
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
    sqlite3* stored = storedMillionRows(session->connection(), translated);
    qint64 storedChecksum = 0;
    const double floor =
        measure(runs, [&] { storedChecksum = stepAlone(stored, "SELECT ID, LABEL, LABEL2 FROM T"); });
    sqlite3_close(stored);
    int records = 0;
    const double fetched = measure(runs, [&] { records = openAndLast(data.connection, data.sql); });
    std::printf("SQLite alone stepping the statement: %.1f ms (checksum %lld)\n", alone,
                static_cast<long long>(checksum));
    std::printf("SQLite alone stepping the rows stored in an in-memory table: %.1f ms (checksum %lld)\n",
                floor, static_cast<long long>(storedChecksum));
    std::printf("data set open and last, %d records fetched: %.1f ms, %.2fx SQLite alone "
                "(goal: Ctrl+End under 100 ms)\n",
                records, fetched, fetched / alone);
    std::printf("peak resident memory: %.1f MiB\n", bench::statusMiB("VmHWM:"));
    return 0;
}
