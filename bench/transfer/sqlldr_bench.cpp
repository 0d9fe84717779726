// The sample database's sqlldr loading a comma-separated file of 1,000,000 rows into a sample
// database file, beside the sqlite3 tool's .import of the same file into a plain SQLite table,
// in the same run (goal: at least 100,000 rows/s), and the peak memory of each (the loader reads
// the file as it goes: its memory does not grow with the file).
//
// Build: cmake --build <dir> --target bench_sqlldr; run: <dir>/bench/transfer/bench_sqlldr [rows]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Run
{
    double Seconds = -1;
    QByteArray Out;
    double PeakMiB = -1; // the highest resident size seen while it ran
};

// The process's resident high-water mark ("VmHWM:") in MiB; -1 once it is gone.
double PeakOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

Run RunTool(const QString& program, const QStringList& arguments, const QByteArray& input,
            const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    process.write(input);
    process.closeWriteChannel();
    const qint64 pid = process.processId();
    while (!process.waitForFinished(20)) {
        if (process.state() == QProcess::NotRunning)
            return run;
        run.PeakMiB = std::max(run.PeakMiB, PeakOf(pid));
    }
    run.Out += process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed (%d): %s\n", qPrintable(program), process.exitCode(),
                     run.Out.right(600).constData());
        return run;
    }
    run.Seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite.isEmpty()) {
        std::printf("sqlite3 command-line tool not found: no peer to compare with\n");
        return 1;
    }
    QTemporaryDir temp;
    const QString folder = temp.path();
    const QString identifier = QStringLiteral("sample:") + folder + QStringLiteral("/bench.db");
    const QByteArray logon = "TEASHOP/teashop@" + identifier.toUtf8() + "\n";

    // The same rows for both: a number, an enclosed text, a decimal and a date.
    {
        QFile data(folder + QStringLiteral("/rows.csv"));
        if (!data.open(QIODevice::WriteOnly))
            return 1;
        QByteArray chunk;
        for (int i = 1; i <= rows; ++i) {
            chunk += QByteArray::number(i) + ",\"item " + QByteArray::number(i) + ", boxed\"," +
                     QByteArray::number(i % 1000) + "." + QByteArray::number(i % 100) + ",2024-0" +
                     QByteArray::number(i % 9 + 1) + "-1" + QByteArray::number(i % 10) + " 12:34:56\n";
            if (chunk.size() > (1 << 20)) {
                data.write(chunk);
                chunk.clear();
            }
        }
        data.write(chunk);
    }
    const Run made =
        RunTool(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), QString::fromUtf8(logon.trimmed())},
                "CREATE TABLE BENCH_ROW (ID NUMBER(10), NAME VARCHAR2(40), PRICE NUMBER(8,2), SOLD "
                "DATE);\nEXIT\n",
                folder);
    if (made.Seconds < 0)
        return 1;
    QFile control(folder + QStringLiteral("/rows.ctl"));
    if (!control.open(QIODevice::WriteOnly))
        return 1;
    control.write("LOAD DATA\nINFILE 'rows.csv'\nAPPEND\nINTO TABLE TEASHOP.BENCH_ROW\n"
                  "FIELDS TERMINATED BY ',' OPTIONALLY ENCLOSED BY '\"'\n"
                  "(ID, NAME, PRICE, SOLD DATE \"YYYY-MM-DD HH24:MI:SS\")\n");
    control.close();

    const Run peer = RunTool(sqlite, {folder + QStringLiteral("/peer.db")},
                             "CREATE TABLE bench_row (id INTEGER, name TEXT, price NUMERIC, sold TEXT);\n"
                             ".import --csv rows.csv bench_row\nSELECT COUNT(*) FROM bench_row;\n",
                             folder);
    if (peer.Seconds < 0)
        return 1;
    std::printf("%d rows\n", rows);
    std::printf("sqlite3 .import:         %7.2f s  %9.0f rows/s  peak memory %.0f MiB\n", peer.Seconds,
                rows / peer.Seconds, peer.PeakMiB);
    const struct
    {
        const char* name;
        QStringList arguments;
    } modes[] = {
        {"sqlldr DIRECT=TRUE:     ", {QStringLiteral("DIRECT=TRUE")}},
        {"sqlldr ROWS=5000:       ", {QStringLiteral("ROWS=5000")}},
        {"sqlldr conventional(64):", {}},
        // The load window's defaults: a save every 64 rows, direct path too.
        {"sqlldr DIRECT ROWS=64:  ", {QStringLiteral("DIRECT=TRUE"), QStringLiteral("ROWS=64")}},
    };
    for (const auto& mode : modes) {
        // Each load into an empty table; the emptying is not timed.
        if (RunTool(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), QString::fromUtf8(logon.trimmed())},
                    "TRUNCATE TABLE BENCH_ROW;\nEXIT\n", folder)
                .Seconds < 0)
            return 1;
        const Run ours =
            RunTool(QStringLiteral(QS_SQLLDR),
                    QStringList{QStringLiteral("CONTROL=rows.ctl"), QStringLiteral("SILENT=FEEDBACK")} +
                        mode.arguments,
                    logon, folder);
        if (ours.Seconds < 0 || !ours.Out.contains(QByteArray::number(rows) + " Rows successfully loaded.")) {
            std::fprintf(stderr, "the load did not load every row: %s\n", ours.Out.right(600).constData());
            return 1;
        }
        std::printf("%s %7.2f s  %9.0f rows/s  (%.2fx the peer's time)  peak memory %.0f MiB\n", mode.name,
                    ours.Seconds, rows / ours.Seconds, ours.Seconds / peer.Seconds, ours.PeakMiB);
    }
    return 0;
}
