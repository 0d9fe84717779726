// The PL/SQL runner of the sample database: a loop of 1,000,000 iterations (an assignment,
// an addition and an IF), and 100,000 single-row INSERTs from a PL/SQL loop beside the same
// INSERTs through the data layer with one prepared statement (goal: within 2 times), and the
// same PL/SQL INSERTs into a table with one BEFORE ROW trigger.
//
// Build: cmake --build <dir> --target sampleplsqlbench; run: <dir>/bench/db/sampleplsqlbench

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

constexpr int LoopIterations = 1000000;
constexpr int Inserts = 100000;

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:plsqlbench"));
    RunTimed(connection, QStringLiteral("CREATE TABLE T1 (ID NUMBER, NAME VARCHAR2(30))"));
    RunTimed(connection, QStringLiteral("CREATE TABLE T2 (ID NUMBER, NAME VARCHAR2(30))"));

    const double loop =
        RunTimed(connection, QStringLiteral("DECLARE n NUMBER := 0; BEGIN FOR i IN 1 .. %1 LOOP "
                                            "n := n + i; IF n > 1000000 THEN n := 0; END IF; "
                                            "END LOOP; END;")
                                 .arg(LoopIterations));

    const double plsql =
        RunTimed(connection, QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP "
                                            "INSERT INTO T1 VALUES (i, 'row ' || i); END LOOP; END;")
                                 .arg(Inserts));
    RunTimed(connection, QStringLiteral("COMMIT"));

    RunTimed(connection, QStringLiteral("CREATE TABLE T3 (ID NUMBER, NAME VARCHAR2(30))"));
    RunTimed(connection, QStringLiteral("CREATE TRIGGER T3_BI BEFORE INSERT ON T3 FOR EACH ROW "
                                        "BEGIN :NEW.NAME := UPPER(:NEW.NAME); END;"));
    const double triggered =
        RunTimed(connection, QStringLiteral("BEGIN FOR i IN 1 .. %1 LOOP "
                                            "INSERT INTO T3 VALUES (i, 'row ' || i); END LOOP; END;")
                                 .arg(Inserts));
    RunTimed(connection, QStringLiteral("COMMIT"));

    QElapsedTimer timer;
    timer.start();
    TqzQuery insert;
    insert.setConnection(&connection);
    insert.setSQL(QStringLiteral("INSERT INTO T2 VALUES (:ID, :NAME)"));
    insert.prepare();
    for (int i = 1; i <= Inserts; ++i) {
        insert.paramByName(QStringLiteral("ID")).setValue(i);
        insert.paramByName(QStringLiteral("NAME")).setValue(QStringLiteral("row %1").arg(i));
        insert.execSQL();
    }
    const double layer = timer.nsecsElapsed() / 1e9;
    RunTimed(connection, QStringLiteral("COMMIT"));

    std::printf("PL/SQL loop of %d iterations: %.3f s (goal under 1 s)\n", LoopIterations, loop);
    std::printf("%d INSERTs from a PL/SQL loop: %.3f s\n", Inserts, plsql);
    std::printf("%d INSERTs through the data layer, one prepared statement: %.3f s\n", Inserts, layer);
    std::printf("PL/SQL / data layer: %.2f (goal at most 2)\n", plsql / layer);
    std::printf("%d INSERTs from a PL/SQL loop into a table with a row trigger: %.3f s (%.2f times "
                "the table without)\n",
                Inserts, triggered, triggered / plsql);
    return 0;
}
