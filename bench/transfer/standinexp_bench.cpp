// The sample database's exp and imp on a table of 1,000,000 rows, beside the sqlite3
// command-line tool dumping and loading the SQLite table that holds the same rows, in the same
// run: rows per second each way (goal: at least 100,000 rows/s for the export and the import),
// and the engine's own INSERT ... SELECT of the rows, the bound of any import.
//
// Build: cmake --build <dir> --target standinexpbench; run: <dir>/bench/transfer/standinexpbench [rows]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Wall time of one run in ms; -1 when it fails.
double Run(const QString& program, const QStringList& arguments, const QByteArray& input,
           const QString& outputFile = QString())
{
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForStarted())
        return -1;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(1800000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().right(600).constData());
        return -1;
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    const QByteArray err = process.readAllStandardError();
    if (err.contains("ORA-") || err.contains("IMP-0") || err.contains("EXP-0"))
        std::fprintf(stderr, "%s reported: %s\n", qPrintable(program), err.right(600).constData());
    return ms;
}

QString SqlOutput(const QString& logon, const QByteArray& script)
{
    QProcess process;
    process.start(QStringLiteral(QS_SQL_TOOL), {QStringLiteral("-S"), logon});
    process.waitForStarted();
    process.write(script);
    process.closeWriteChannel();
    process.waitForFinished(1800000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("bench.db"));
    const QString identifier = QStringLiteral("sample:") + db;
    const QString owner = QStringLiteral("TEASHOP/teashop@") + identifier;
    const QString admin = QStringLiteral("QSADMIN/qsadmin@") + identifier;

    // The rows: a key, a text, a decimal and a date each.
    SqlOutput(admin,
              "CREATE USER BENCHCOPY IDENTIFIED BY benchcopy;\nGRANT CONNECT, RESOURCE TO BENCHCOPY;\n");
    QElapsedTimer fill;
    fill.start();
    const QString made = SqlOutput(
        owner,
        QStringLiteral("CREATE TABLE BIG (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), PRICE NUMBER(10,2), "
                       "MADE DATE);\nINSERT INTO BIG SELECT LEVEL, 'name ' || LEVEL, LEVEL / 100, DATE "
                       "'2020-01-01' + MOD(LEVEL, 1000) FROM DUAL CONNECT BY LEVEL <= %1;\nCOMMIT;\n"
                       "SELECT 'ROWS=' || COUNT(*) FROM BIG;\nSELECT 'OBJ=' || OBJECT_ID FROM USER_OBJECTS "
                       "WHERE OBJECT_NAME = 'BIG';\n")
            .arg(rows)
            .toUtf8());
    if (!made.contains(QStringLiteral("ROWS=%1").arg(rows))) {
        std::fprintf(stderr, "could not fill the table: %s\n", qPrintable(made.right(400)));
        return 1;
    }
    const double fillMs = fill.nsecsElapsed() / 1e6;
    const QString objectId = QRegularExpression(QStringLiteral("OBJ=(\\d+)")).match(made).captured(1);

    const QString dump = dir.filePath(QStringLiteral("big.dmp"));
    const double exportMs =
        Run(QStringLiteral(QS_TOOLS_DIR "/exp"),
            {QStringLiteral("FILE=") + dump, QStringLiteral("TABLES=BIG")}, (owner + "\n").toUtf8());
    const double importMs = Run(QStringLiteral(QS_TOOLS_DIR "/imp"),
                                {QStringLiteral("FILE=") + dump, QStringLiteral("FROMUSER=TEASHOP"),
                                 QStringLiteral("TOUSER=BENCHCOPY")},
                                (admin + "\n").toUtf8());
    const QString copied = SqlOutput(admin, "SELECT 'ROWS=' || COUNT(*) FROM BENCHCOPY.BIG;\n");
    if (!copied.contains(QStringLiteral("ROWS=%1").arg(rows)))
        std::fprintf(stderr, "the import did not bring every row: %s\n", qPrintable(copied.right(200)));

    // The peer: sqlite3 dumps the SQLite table that holds the rows and loads the dump anew.
    const QString sqliteDump = dir.filePath(QStringLiteral("big.sql"));
    const QString table = QStringLiteral("O") + objectId;
    const double peerDumpMs =
        Run(QStringLiteral("sqlite3"), {db, QStringLiteral(".dump \"%1\"").arg(table)}, {}, sqliteDump);
    QFile script(sqliteDump);
    script.open(QIODevice::ReadOnly);
    const QByteArray statements = script.readAll();
    if (statements.count("INSERT INTO") != rows)
        std::fprintf(stderr, "sqlite3 dumped %lld rows of %s, not %d\n",
                     static_cast<long long>(statements.count("INSERT INTO")), qPrintable(table), rows);
    const double peerLoadMs =
        Run(QStringLiteral("sqlite3"), {dir.filePath(QStringLiteral("peer.db"))}, statements);

    const auto perSecond = [rows](double ms) { return ms > 0 ? rows / (ms / 1000.0) : 0.0; };
    std::printf("rows: %d, dump file: %lld bytes\n", rows, static_cast<long long>(QFile(dump).size()));
    std::printf("exp           %9.0f ms  %9.0f rows/s   (goal: >= 100000)\n", exportMs, perSecond(exportMs));
    std::printf("sqlite3 .dump %9.0f ms  %9.0f rows/s   exp / sqlite3: %.2fx the time\n", peerDumpMs,
                perSecond(peerDumpMs), peerDumpMs > 0 ? exportMs / peerDumpMs : 0.0);
    std::printf(
        "the engine's own INSERT ... SELECT of the rows (with CREATE TABLE): %9.0f ms  %9.0f rows/s\n",
        fillMs, perSecond(fillMs));
    std::printf("imp           %9.0f ms  %9.0f rows/s   (goal: >= 100000)\n", importMs, perSecond(importMs));
    std::printf("sqlite3 load  %9.0f ms  %9.0f rows/s   imp / sqlite3: %.2fx the time\n", peerLoadMs,
                perSecond(peerLoadMs), peerLoadMs > 0 ? importMs / peerLoadMs : 0.0);
    return exportMs > 0 && importMs > 0 ? 0 : 1;
}
