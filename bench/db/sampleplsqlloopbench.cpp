// A PL/SQL loop of 1,000,000 iterations on the sample database, beside python3 running the
// same loop in the same run (goal: within 2 times): each iteration adds MOD(i * 7, 13) to a
// NUMBER, and every 1,000th builds a text with || and TO_CHAR. Both print the sum, which must
// agree. With an argument, that many iterations.
//
// Build: cmake --build <dir> --target sampleplsqlloopbench;
// run: <dir>/bench/db/sampleplsqlloopbench [iterations]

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
    const int iterations = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:plsqlloopbench"));

    TqzQuery block;
    block.setConnection(&connection);
    block.setSQL(QStringLiteral("DECLARE n NUMBER := 0; s VARCHAR2(100); BEGIN "
                                "FOR i IN 1 .. %1 LOOP n := n + MOD(i * 7, 13); "
                                "IF MOD(i, 1000) = 0 THEN s := 'at ' || TO_CHAR(i) || ': ' || TO_CHAR(n); "
                                "END IF; END LOOP; :N := n; :S := s; END;")
                     .arg(iterations));
    block.paramByName(QStringLiteral("N")).setParamType(TParamType::ptOutput);
    block.paramByName(QStringLiteral("N")).setDataType(TFieldType::ftFloat);
    block.paramByName(QStringLiteral("S")).setParamType(TParamType::ptOutput);
    block.paramByName(QStringLiteral("S")).setDataType(TFieldType::ftWideString);
    QElapsedTimer timer;
    timer.start();
    block.execSQL();
    const double plsql = timer.nsecsElapsed() / 1e9;
    const QString sum = QString::number(block.paramByName(QStringLiteral("N")).value().toLongLong());

    const PeerRun peer = RunPython(QStringLiteral("import time\n"
                                                  "start = time.perf_counter()\n"
                                                  "n = 0\n"
                                                  "s = None\n"
                                                  "for i in range(1, %1 + 1):\n"
                                                  "    n = n + (i * 7) % 13\n"
                                                  "    if i % 1000 == 0:\n"
                                                  "        s = 'at ' + str(i) + ': ' + str(n)\n"
                                                  "print(time.perf_counter() - start, n)\n")
                                       .arg(iterations));
    std::printf("PL/SQL loop of %d iterations: %.3f s (sum %s, last text \"%s\")\n", iterations, plsql,
                qPrintable(sum), qPrintable(block.paramByName(QStringLiteral("S")).asString()));
    if (peer.seconds < 0)
        return 1;
    std::printf("python3, the same loop: %.3f s (sum %s)\n", peer.seconds, qPrintable(peer.rest));
    std::printf("PL/SQL / python3: %.2f (goal at most 2)\n", plsql / peer.seconds);
    return peer.rest == sum ? 0 : 1;
}
