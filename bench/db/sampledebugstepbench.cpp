// A debugger's step on the sample database: the program's own CONTINUE (TqzDebugCalls, a
// next-line step with RUNTIME_INFO's fields into binds) while a second session runs a loop
// under DBMS_DEBUG, beside a block selecting as many binds from DUAL on the same session.
//
// Build: cmake --build <dir> --target sampledebugstepbench; run: <dir>/bench/db/sampledebugstepbench

#include "benchlogon.h"
#include "platform/db/sample/sampledriver.h"
#include "plsql/debugsession.h"

#include <QCoreApplication>

#include <cstdio>
#include <future>

namespace {

constexpr int Steps = 2000;

const char* const Peer =
    "BEGIN SELECT 0, 0, 0, 0, 0, 0, 0, 'A', 'B', 'C' INTO :RET, :LINE, :TERMINATED, "
    ":BREAKPOINT, :STACKDEPTH, :INTDEPTH, :REASON, :NAME, :OWNER, :DBLINK FROM DUAL; END;";

// Seconds for `count` runs of the peer block, its binds typed as the debugger types its own.
double peer(TqzConnection& connection, int count)
{
    TqzQuery q;
    q.setConnection(&connection);
    q.setSQL(QString::fromLatin1(Peer));
    for (int i = 0; i < q.params().count(); ++i) {
        TqzParam& p = q.params()[i];
        const bool text = p.name() == QLatin1String("NAME") || p.name() == QLatin1String("OWNER") ||
                          p.name() == QLatin1String("DBLINK");
        p.setParamType(TParamType::ptInputOutput);
        p.setDataType(text ? TFieldType::ftWideString : TFieldType::ftInteger);
        p.setSize(4000);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i)
        q.execSQL();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    TqzConnection target, debugger;
    const auto database = OpenBenchConnection(target, QStringLiteral("sample:memory:debugstepbench"));
    for (const char* name : {"User_Name", "Password", "Database"})
        debugger.setParam(QLatin1String(name), target.param(QLatin1String(name)));
    debugger.open();
    RunTimed(target, QStringLiteral("CREATE OR REPLACE PROCEDURE STEPS(N NUMBER) IS\n  X NUMBER := 0;\n"
                                    "BEGIN\n  FOR I IN 1 .. N LOOP\n    X := X + I;\n  END LOOP;\nEND;"));
    TqzQuery init;
    init.setConnection(&target);
    init.setSQL(QStringLiteral("BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;"));
    init.params()[0].setParamType(TParamType::ptInputOutput);
    init.params()[0].setDataType(TFieldType::ftWideString);
    init.params()[0].setSize(4000);
    init.execSQL();
    const QString id = init.params()[0].value().toString();
    RunTimed(target, QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
    RunTimed(target, QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
    auto run = std::async(std::launch::async, [&] {
        RunTimed(target, QStringLiteral("BEGIN STEPS(%1); DBMS_DEBUG.DEBUG_OFF; END;").arg(Steps * 2));
    });
    double steps = 0;
    {
        TqzDebugCalls calls(debugger, 2.4);
        if (calls.Attach(id, 20000) != 0) {
            std::fprintf(stderr, "the target did not start\n");
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Steps; ++i)
            calls.Continue(dfNextLine);
        steps = timer.nsecsElapsed() / 1e9;
        calls.Detach();
    }
    run.wait();
    const double block = peer(debugger, Steps);

    std::printf("%d debugger steps (CONTINUE with BREAK_NEXT_LINE): %.3f s, %.1f us a step\n", Steps, steps,
                steps / Steps * 1e6);
    std::printf("%d blocks selecting as many values from DUAL: %.3f s, %.1f us a block\n", Steps, block,
                block / Steps * 1e6);
    std::printf("step / block: %.2f\n", steps / block);
    return 0;
}
