// DDL against the size of the schema: CREATE TABLE with a primary key and a comment, again
// and again into a new sample file, timed per block of 1,000, beside SQLite making the same
// tables in a file of its own (goal: 10,000 tables in under 60 s, each block within 2x the
// first).
//
// Build: cmake --build <dir> --target sampleschemabench; run: <dir>/bench/db/sampleschemabench [tables]

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

constexpr int Block = 1000;

QString createTable(int i)
{
    return QStringLiteral("CREATE TABLE BENCH_T%1 (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), MADE DATE)")
        .arg(i, 5, 10, QLatin1Char('0'));
}

QString comment(int i)
{
    return QStringLiteral("COMMENT ON TABLE BENCH_T%1 IS 'table %1'").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const int tables = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    const QString identifier = QStringLiteral("sample:") + dir.filePath(QStringLiteral("schema.db"));
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, identifier);
    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);

    sqlite3* peer = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("peer.db")).toUtf8().constData(), &peer);
    sqlite3_exec(peer, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);

    QElapsedTimer timer;
    double total = 0, peerTotal = 0, first = 0, worst = 0, last = 0, peerFirst = 0, peerLast = 0;
    for (int from = 0; from < tables; from += Block) {
        const int to = std::min(tables, from + Block);
        timer.restart();
        for (int i = from; i < to; ++i) {
            ddl.setSQL(createTable(i));
            ddl.execSQL();
            ddl.setSQL(comment(i));
            ddl.execSQL();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        timer.restart();
        for (int i = from; i < to; ++i) {
            const QByteArray sql =
                QStringLiteral("CREATE TABLE BENCH_T%1 (ID INTEGER PRIMARY KEY, NAME TEXT, "
                               "MADE TEXT)")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .toUtf8();
            sqlite3_exec(peer, sql.constData(), nullptr, nullptr, nullptr);
        }
        const double peerMs = timer.nsecsElapsed() / 1e6;
        total += ms;
        peerTotal += peerMs;
        if (from == 0) {
            first = ms;
            peerFirst = peerMs;
        }
        last = ms;
        peerLast = peerMs;
        worst = std::max(worst, ms);
        std::printf("tables %5d-%5d: %8.0f ms (%.2f ms each), sqlite3 %6.0f ms\n", from + 1, to, ms,
                    ms / (to - from), peerMs);
        std::fflush(stdout);
    }
    sqlite3_close(peer);
    std::printf("first block %.0f ms, last block %.0f ms (%.2fx); sqlite3 %.0f ms, %.0f ms (%.2fx)\n", first,
                last, last / first, peerFirst, peerLast, peerLast / peerFirst);
    std::printf("%d tables: %.1f s, sqlite3 %.1f s (%.0fx); slowest block %.2fx the first (goal 2x)\n",
                tables, total / 1000, peerTotal / 1000, total / peerTotal, worst / first);
    return 0;
}
