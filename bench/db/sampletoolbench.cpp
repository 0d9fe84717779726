// The command-line tool on the sample database beside the sqlite3 command-line tool, in the
// same run: the start to the first answer on "sample:memory" (goal: under 100 ms), and a
// script of 100,000 INSERT lines that differ only in their literals (goal: within 3x).
//
// Build: cmake --build <dir> --target sampletoolbench; run: <dir>/bench/db/sampletoolbench [lines]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Wall time of one run of a program fed `input`, in ms; -1 when it fails.
double run(const QString& program, const QStringList& arguments, const QByteArray& input)
{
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

    // The start: one query and its answer.
    std::vector<double> ours, theirs;
    for (int i = 0; i < 7; ++i) {
        ours.push_back(run(tool, logon, "SELECT 1 FROM DUAL;\nEXIT\n"));
        theirs.push_back(run(sqlite, {QStringLiteral(":memory:")}, "SELECT 1;\n"));
    }
    const double start = median(ours), peer = median(theirs);
    std::printf("start to the first answer: quillstone-sql %.1f ms, sqlite3 %.1f ms (%.1fx)\n", start, peer,
                start / peer);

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
