// The command-line tool on the sample database beside the sqlite3 command-line tool, in the
// same run: the start to the first answer on "sample:memory" (goal: under 100 ms), and a
// script of 100,000 INSERT lines that differ only in their literals (goal: within 3x).
// The starts are timed in turn, 20 of each (median, least, most), with the processor time
// each took beside the wall time: on a shared machine the wall time waits for a processor.
//
// Build: cmake --build <dir> --target sampletoolbench;
// run: <dir>/bench/db/sampletoolbench [lines [starts]]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

namespace {

// Processor time (user and system) of the children ended so far, in ms.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Wall time of one run of a program fed `input`, in ms; -1 when it fails. `cpuMs` gets the
// processor time it took.
double run(const QString& program, const QStringList& arguments, const QByteArray& input,
           double* cpuMs = nullptr)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(600000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return -1;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    if (cpuMs)
        *cpuMs = childrenCpuMs() - cpuBefore;
    const QByteArray out = process.readAllStandardOutput();
    if (out.contains("ORA-") || out.contains("SP2-") || out.contains("Error"))
        std::fprintf(stderr, "%s reported: %s\n", qPrintable(program), out.left(400).constData());
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

struct Spread
{
    double median, least, most;
};

Spread spread(const std::vector<double>& values)
{
    if (values.empty())
        return {-1, -1, -1};
    const auto [least, most] = std::minmax_element(values.begin(), values.end());
    return {median(values), *least, *most};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const QString tool = QStringLiteral(QS_SQL_TOOL);
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        std::printf("sqlite3 command-line tool not found: no peer to compare with\n");
        return 1;
    }
    const QStringList logon{QStringLiteral("-S"), QStringLiteral("teashop/teashop@sample:memory")};

    // The start: one query and its answer. The first start may build the seed image.
    const int starts = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    run(tool, logon, "SELECT 1 FROM DUAL;\nEXIT\n");
    std::vector<double> ours, theirs, oursCpu, theirsCpu;
    for (int i = 0; i < starts; ++i) {
        double cpu = 0;
        ours.push_back(run(tool, logon, "SELECT 1 FROM DUAL;\nEXIT\n", &cpu));
        oursCpu.push_back(cpu);
        theirs.push_back(run(sqlite, {QStringLiteral(":memory:")}, "SELECT 1;\n", &cpu));
        theirsCpu.push_back(cpu);
    }
    const Spread start = spread(ours), peer = spread(theirs);
    const Spread startCpu = spread(oursCpu), peerCpu = spread(theirsCpu);
    std::printf("start to the first answer, %d starts, ms median (least-most):\n", starts);
    std::printf("  quillstone-sql wall %.1f (%.1f-%.1f), processor %.1f (%.1f-%.1f)\n", start.median,
                start.least, start.most, startCpu.median, startCpu.least, startCpu.most);
    std::printf("  sqlite3        wall %.1f (%.1f-%.1f), processor %.1f (%.1f-%.1f)\n", peer.median,
                peer.least, peer.most, peerCpu.median, peerCpu.least, peerCpu.most);
    std::printf("  ratio of the medians: wall %.1fx, processor %.1fx\n", start.median / peer.median,
                startCpu.median / peerCpu.median);

    // The script: one table, `lines` INSERTs, one COMMIT.
    QByteArray oracle = "CREATE TABLE BENCH_ITEM (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), PRICE "
                        "NUMBER(8,2));\n";
    QByteArray plain =
        "BEGIN;\nCREATE TABLE BENCH_ITEM (ID INTEGER PRIMARY KEY, NAME TEXT, PRICE NUMERIC);\n";
    for (int i = 1; i <= lines; ++i) {
        const QByteArray values = QByteArray::number(i) + ", 'item " + QByteArray::number(i) + "', " +
                                  QByteArray::number(i % 1000) + "." + QByteArray::number(i % 100);
        oracle += "INSERT INTO BENCH_ITEM (ID, NAME, PRICE) VALUES (" + values + ");\n";
        plain += "INSERT INTO BENCH_ITEM (ID, NAME, PRICE) VALUES (" + values + ");\n";
    }
    oracle += "COMMIT;\nEXIT\n";
    plain += "COMMIT;\n";
    QTemporaryDir dir;
    const double script = run(tool, logon, oracle);
    const double scriptPeer = run(sqlite, {dir.filePath(QStringLiteral("peer.db"))}, plain);
    std::printf("%d-line INSERT script: quillstone-sql %.0f ms, sqlite3 %.0f ms (%.1fx; goal 3x)\n", lines,
                script, scriptPeer, script / scriptPeer);
    return 0;
}
