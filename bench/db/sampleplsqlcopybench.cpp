// A cursor FOR loop over 100,000 rows that inserts each into another table, on the sample
// database, beside python3's sqlite3 doing the same row by row in the same run. Two loops: one
// whose body is the INSERT alone (it runs as one INSERT ... SELECT), and one whose body guards
// the INSERT with a handler, so it runs row by row: one query's rows read in turn, one INSERT
// with binds for each (goal: within 1.2 times python3's loop with try/except). Both tables are
// in memory. With an argument, that many rows; with a second argument "row-by-row", only that
// loop runs, without the peer (for instruction counts under callgrind).
//
// Build: cmake --build <dir> --target sampleplsqlcopybench;
// run: <dir>/bench/db/sampleplsqlcopybench [rows [row-by-row]]

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "pythonpeer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

struct Copy
{
    double seconds = 0;
    qint64 copied = 0;
};

// Empties DST, then copies SRC into it with the given loop body; the loop's seconds and the
// rows DST holds after it.
static Copy CopyOnce(TqzConnection& connection, const QString& body)
{
    RunTimed(connection, QStringLiteral("DELETE FROM DST"));
    RunTimed(connection, QStringLiteral("COMMIT"));
    Copy copy;
    copy.seconds = RunTimed(
        connection,
        QStringLiteral("BEGIN FOR r IN (SELECT ID, NAME FROM SRC) LOOP %1 END LOOP; END;").arg(body));
    RunTimed(connection, QStringLiteral("COMMIT"));
    TqzQuery count;
    count.setConnection(&connection);
    count.setSQL(QStringLiteral("SELECT COUNT(*) FROM DST"));
    count.open();
    copy.copied = count.fields(0).asInteger();
    return copy;
}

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

    const QString guardedBody = QStringLiteral("BEGIN INSERT INTO DST VALUES (r.ID, r.NAME); "
                                               "EXCEPTION WHEN DUP_VAL_ON_INDEX THEN NULL; END;");
    if (argc > 2 && QByteArray(argv[2]) == "row-by-row") {
        const Copy alone = CopyOnce(connection, guardedBody);
        std::printf("PL/SQL cursor FOR loop inserting %d rows, row by row: %.3f s (%lld rows copied)\n", rows,
                    alone.seconds, static_cast<long long>(alone.copied));
        return alone.copied == rows ? 0 : 1;
    }
    // The set path: a loop whose body is one INSERT of the row runs as one INSERT ... SELECT.
    const Copy set = CopyOnce(connection, QStringLiteral("INSERT INTO DST VALUES (r.ID, r.NAME);"));
    // The row-by-row path: a handler in the body keeps the loop row by row, same work per row.
    const Copy rowByRow = CopyOnce(connection, guardedBody);

    const PeerRun peer = RunPython(
        QStringLiteral("import sqlite3, time\n"
                       "con = sqlite3.connect(':memory:')\n"
                       "con.execute('CREATE TABLE src (id NUMBER, name VARCHAR2(30))')\n"
                       "con.execute('CREATE TABLE dst (id NUMBER, name VARCHAR2(30))')\n"
                       "con.executemany('INSERT INTO src VALUES (?, ?)',\n"
                       "                ((i, 'row %d' % i) for i in range(1, %1 + 1)))\n"
                       "con.commit()\n"
                       "def copy(guarded):\n"
                       "    con.execute('DELETE FROM dst')\n"
                       "    con.commit()\n"
                       "    start = time.perf_counter()\n"
                       "    for id, name in con.execute('SELECT id, name FROM src'):\n"
                       "        if guarded:\n"
                       "            try:\n"
                       "                con.execute('INSERT INTO dst VALUES (?, ?)', (id, name))\n"
                       "            except sqlite3.IntegrityError:\n"
                       "                pass\n"
                       "        else:\n"
                       "            con.execute('INSERT INTO dst VALUES (?, ?)', (id, name))\n"
                       "    seconds = time.perf_counter() - start\n"
                       "    con.commit()\n"
                       "    return seconds\n"
                       "plain = copy(False)\n"
                       "guarded = copy(True)\n"
                       "print(plain, guarded, con.execute('SELECT COUNT(*) FROM dst').fetchone()[0])\n")
            .arg(rows));
    std::printf("PL/SQL cursor FOR loop inserting %d rows, set path: %.3f s (%lld rows copied)\n", rows,
                set.seconds, static_cast<long long>(set.copied));
    std::printf("PL/SQL cursor FOR loop inserting %d rows, row by row: %.3f s (%lld rows copied)\n", rows,
                rowByRow.seconds, static_cast<long long>(rowByRow.copied));
    if (peer.seconds < 0)
        return 1;
    const QStringList rest = peer.rest.split(QLatin1Char(' '));
    const double guarded = rest.value(0).toDouble();
    std::printf("python3 sqlite3, row by row: %.3f s; with try/except: %.3f s (%s rows copied)\n",
                peer.seconds, guarded, qPrintable(rest.value(1)));
    std::printf("set path / python3: %.2f\n", set.seconds / peer.seconds);
    std::printf("row by row / python3 with try/except: %.2f (goal at most 1.2)\n",
                rowByRow.seconds / guarded);
    const QString expected = QString::number(rows);
    return rest.value(1) == expected && set.copied == rows && rowByRow.copied == rows ? 0 : 1;
}
