// A cursor FOR loop over 100,000 rows that inserts each into another table, on the sample
// database, beside python3's sqlite3 doing the same row by row in the same run (goal: within
// 1.2 times): one query's rows read in turn, one INSERT with binds for each. Both tables are
// in memory. With an argument, that many rows.
//
// Build: cmake --build <dir> --target sampleplsqlcopybench;
// run: <dir>/bench/db/sampleplsqlcopybench [rows]

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "pythonpeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:plsqlcopybench"));
    RunTimed(connection, QStringLiteral("CREATE TABLE SRC (ID NUMBER, NAME VARCHAR2(30))"));
    RunTimed(connection, QStringLiteral("CREATE TABLE DST (ID NUMBER, NAME VARCHAR2(30))"));
    RunTimed(
        connection,
        QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP INSERT INTO SRC VALUES (i, 'row ' || i); END LOOP; END;")
            .arg(rows));
    RunTimed(connection, QStringLiteral("COMMIT"));

    const double plsql =
        RunTimed(connection, QStringLiteral("BEGIN FOR r IN (SELECT ID, NAME FROM SRC) LOOP "
                                            "INSERT INTO DST VALUES (r.ID, r.NAME); END LOOP; END;"));
    RunTimed(connection, QStringLiteral("COMMIT"));
    TqzQuery count;
    count.setConnection(&connection);
    count.setSQL(QStringLiteral("SELECT COUNT(*) FROM DST"));
    count.open();
    const qint64 copied = count.fields(0).asInteger();

    const PeerRun peer =
        RunPython(QStringLiteral("import sqlite3, time\n"
                                 "con = sqlite3.connect(':memory:')\n"
                                 "con.execute('CREATE TABLE src (id NUMBER, name VARCHAR2(30))')\n"
                                 "con.execute('CREATE TABLE dst (id NUMBER, name VARCHAR2(30))')\n"
                                 "con.executemany('INSERT INTO src VALUES (?, ?)',\n"
                                 "                ((i, 'row %d' % i) for i in range(1, %1 + 1)))\n"
                                 "con.commit()\n"
                                 "start = time.perf_counter()\n"
                                 "for id, name in con.execute('SELECT id, name FROM src'):\n"
                                 "    con.execute('INSERT INTO dst VALUES (?, ?)', (id, name))\n"
                                 "seconds = time.perf_counter() - start\n"
                                 "con.commit()\n"
                                 "print(seconds, con.execute('SELECT COUNT(*) FROM dst').fetchone()[0])\n")
                      .arg(rows));
    std::printf("PL/SQL cursor FOR loop inserting %d rows: %.3f s (%lld rows copied)\n", rows, plsql,
                static_cast<long long>(copied));
    if (peer.seconds < 0)
        return 1;
    std::printf("python3 sqlite3, row by row: %.3f s (%s rows copied)\n", peer.seconds,
                qPrintable(peer.rest));
    std::printf("PL/SQL / python3: %.2f (goal at most 1.2)\n", plsql / peer.seconds);
    return peer.rest == QString::number(copied) ? 0 : 1;
}
