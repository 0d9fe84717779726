// DDL against the size of the schema: CREATE TABLE with a primary key and a comment, again
// and again into a new sample file, timed per block of 1,000, beside SQLite making the same
// tables in a file of its own (goal: 10,000 tables in under 60 s, each block within 2x the
// first). Beside the wall clock each block's processor time is shown: on a loaded machine the
// commits' disk flushes swamp the wall clock, and the processor time shows the growth.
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
#include <ctime>

namespace {

constexpr int Block = 1000;

// Processor time of the process so far, in milliseconds.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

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
    double cpuFirst = 0, cpuLast = 0, cpuWorst = 0, peerCpuFirst = 0, peerCpuLast = 0;
    for (int from = 0; from < tables; from += Block) {
        const int to = std::min(tables, from + Block);
        timer.restart();
        const double cpuStart = cpuMs();
        for (int i = from; i < to; ++i) {
            ddl.setSQL(createTable(i));
            ddl.execSQL();
            ddl.setSQL(comment(i));
            ddl.execSQL();
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        const double cpu = cpuMs() - cpuStart;
        timer.restart();
        const double peerCpuStart = cpuMs();
        for (int i = from; i < to; ++i) {
            const QByteArray sql =
                QStringLiteral("CREATE TABLE BENCH_T%1 (ID INTEGER PRIMARY KEY, NAME TEXT, "
                               "MADE TEXT)")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .toUtf8();
            sqlite3_exec(peer, sql.constData(), nullptr, nullptr, nullptr);
        }
        const double peerMs = timer.nsecsElapsed() / 1e6;
        const double peerCpu = cpuMs() - peerCpuStart;
        total += ms;
        peerTotal += peerMs;
        if (from == 0) {
            first = ms;
            peerFirst = peerMs;
            cpuFirst = cpu;
            peerCpuFirst = peerCpu;
        }
        last = ms;
        peerLast = peerMs;
        cpuLast = cpu;
        peerCpuLast = peerCpu;
        worst = std::max(worst, ms);
        cpuWorst = std::max(cpuWorst, cpu);
        std::printf(
            "tables %5d-%5d: %8.0f ms (%.2f ms each, cpu %6.0f ms), sqlite3 %6.0f ms (cpu %5.0f ms)\n",
            from + 1, to, ms, ms / (to - from), cpu, peerMs, peerCpu);
        std::fflush(stdout);
    }
    sqlite3_close(peer);
    std::printf("first block %.0f ms, last block %.0f ms (%.2fx); sqlite3 %.0f ms, %.0f ms (%.2fx)\n", first,
                last, last / first, peerFirst, peerLast, peerLast / peerFirst);
    std::printf(
        "cpu: first block %.0f ms, last block %.0f ms (%.2fx), slowest %.2fx; sqlite3 %.0f ms, %.0f ms "
        "(%.2fx)\n",
        cpuFirst, cpuLast, cpuLast / cpuFirst, cpuWorst / cpuFirst, peerCpuFirst, peerCpuLast,
        peerCpuLast / peerCpuFirst);
    std::printf("%d tables: %.1f s, sqlite3 %.1f s (%.0fx); slowest block %.2fx the first (goal 2x)\n",
                tables, total / 1000, peerTotal / 1000, total / peerTotal, worst / first);
    return 0;
}
