// DDL against the size of the schema: CREATE TABLE with a primary key and a comment, again
// and again into a new sample file, timed per block of 1,000, beside SQLite making the same
// tables in a file of its own (goal: 10,000 tables in under 60 s, each block within 2x the
// first). Beside the wall clock each block's processor time is shown: on a loaded machine the
// commits' disk flushes swamp the wall clock, and the processor time shows the growth.
// A second SQLite file gets what the sample database makes in SQLite for each of these tables
// (a table and the plain index of its key, two schema changes): SQLite's own cost of a schema
// change grows with the objects already in its schema, the floor of the sample database's.
//
// Under callgrind each block's counts are dumped apart (callgrind.out.<pid>.<n>), so the
// instructions of one CREATE TABLE early and late can be compared.
//
// Build: cmake --build <dir> --target sampleschemabench
// Run:   <dir>/bench/db/sampleschemabench [tables [block [folder [tables already made]]]]

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_DUMP_STATS_AT(text)
#endif

#include <cstdio>
#include <ctime>

namespace {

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
    const int block = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1000;
    // With a folder the files stay there; a run given the number of tables a kept file holds
    // goes on adding to it (to profile the DDL of a large schema without making it again).
    const QTemporaryDir temporary;
    const QDir dir(argc > 3 ? QString::fromLocal8Bit(argv[3]) : temporary.path());
    const int start = argc > 4 ? std::atoi(argv[4]) : 0;
    const QString identifier = QStringLiteral("sample:") + dir.filePath(QStringLiteral("schema.db"));
    TqzConnection connection;
    std::shared_ptr<sample::SampleDatabase> database;
    if (start == 0) {
        database = OpenBenchConnection(connection, identifier);
    } else {
        database = sample::SampleDatabase::open(identifier);
        connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
        connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
        connection.setParam(QStringLiteral("Database"), identifier);
        connection.open();
    }
    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);

    sqlite3* peer = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("peer.db")).toUtf8().constData(), &peer);
    sqlite3_exec(peer, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3* keyed = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("keyed.db")).toUtf8().constData(), &keyed);
    sqlite3_exec(keyed, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);

    QElapsedTimer timer;
    double total = 0, peerTotal = 0, first = 0, worst = 0, last = 0, peerFirst = 0, peerLast = 0;
    double cpuFirst = 0, cpuLast = 0, cpuWorst = 0, peerCpuFirst = 0, peerCpuLast = 0;
    double keyedCpuFirst = 0, keyedCpuLast = 0;
    for (int from = start; from < start + tables; from += block) {
        const int to = std::min(start + tables, from + block);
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
        CALLGRIND_DUMP_STATS_AT(
            QStringLiteral("sample tables %1-%2").arg(from + 1).arg(to).toUtf8().constData());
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
        CALLGRIND_DUMP_STATS_AT(
            QStringLiteral("sqlite3 tables %1-%2").arg(from + 1).arg(to).toUtf8().constData());
        const double keyedCpuStart = cpuMs();
        for (int i = from; i < to; ++i) {
            const QByteArray sql =
                QStringLiteral("CREATE TABLE O%1 (ID INTEGER NOT NULL, NAME TEXT, MADE TEXT); "
                               "CREATE INDEX I%1 ON O%1(ID)")
                    .arg(i)
                    .toUtf8();
            sqlite3_exec(keyed, sql.constData(), nullptr, nullptr, nullptr);
        }
        const double keyedCpu = cpuMs() - keyedCpuStart;
        CALLGRIND_DUMP_STATS_AT(
            QStringLiteral("sqlite3 keyed tables %1-%2").arg(from + 1).arg(to).toUtf8().constData());
        total += ms;
        peerTotal += peerMs;
        if (from == start) {
            first = ms;
            peerFirst = peerMs;
            cpuFirst = cpu;
            peerCpuFirst = peerCpu;
            keyedCpuFirst = keyedCpu;
        }
        last = ms;
        peerLast = peerMs;
        cpuLast = cpu;
        peerCpuLast = peerCpu;
        keyedCpuLast = keyedCpu;
        worst = std::max(worst, ms);
        cpuWorst = std::max(cpuWorst, cpu);
        std::printf("tables %5d-%5d: %8.0f ms (%.2f ms each, cpu %6.0f ms), sqlite3 %6.0f ms (cpu %5.0f ms), "
                    "with key indexes cpu %5.0f ms\n",
                    from + 1, to, ms, ms / (to - from), cpu, peerMs, peerCpu, keyedCpu);
        std::fflush(stdout);
    }
    sqlite3_close(peer);
    sqlite3_close(keyed);
    std::printf("first block %.0f ms, last block %.0f ms (%.2fx); sqlite3 %.0f ms, %.0f ms (%.2fx)\n", first,
                last, last / first, peerFirst, peerLast, peerLast / peerFirst);
    std::printf(
        "cpu: first block %.0f ms, last block %.0f ms (%.2fx), slowest %.2fx; sqlite3 %.0f ms, %.0f ms "
        "(%.2fx)\n",
        cpuFirst, cpuLast, cpuLast / cpuFirst, cpuWorst / cpuFirst, peerCpuFirst, peerCpuLast,
        peerCpuLast / peerCpuFirst);
    std::printf("cpu of sqlite3 with key indexes: first block %.0f ms, last block %.0f ms (%.2fx)\n",
                keyedCpuFirst, keyedCpuLast, keyedCpuLast / keyedCpuFirst);
    std::printf("%d tables: %.1f s, sqlite3 %.1f s (%.0fx); slowest block %.2fx the first (goal 2x)\n",
                tables, total / 1000, peerTotal / 1000, total / peerTotal, worst / first);
    return 0;
}
