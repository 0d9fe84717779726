// A debugger's step on the sample database: the CONTINUE block the program's debugger sends
// (BREAK_NEXT_LINE, RUNTIME_INFO's fields into binds) while a second session runs a loop under
// DBMS_DEBUG, beside a query on DUAL with as many output columns from the same session.
//
// Build: cmake --build <dir> --target sampledebugstepbench; run: <dir>/bench/db/sampledebugstepbench

#include "benchlogon.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>

#include <cstdio>
#include <future>

namespace {

constexpr int Steps = 2000;

const char* const Continue =
    "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n  RESULT BINARY_INTEGER;\nBEGIN\n"
    "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
    "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
    "  :LINE := RUNTIME_INFO.LINE#;\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\n"
    "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\n  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\n"
    "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\n  :REASON := RUNTIME_INFO.REASON;\n"
    "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
    "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\n  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\nEND;";

const char* const Peer = "BEGIN SELECT 0, 0, 0, 0, 0, 0, 0, 'A', 'B', 'C' INTO :RET, :LINE, :TERMINATED, "
                         ":BREAKPOINT, :STACKDEPTH, :INTDEPTH, :REASON, :NAME, :OWNER, :DBLINK FROM DUAL; END;";

// Every bind in/out, numbers except the names.
void bindAll(TqzQuery& q)
{
    for (int i = 0; i < q.params().count(); ++i) {
        TqzParam& p = q.params()[i];
        const bool text = p.name() == QLatin1String("NAME") || p.name() == QLatin1String("OWNER") ||
                          p.name() == QLatin1String("DBLINK");
        p.setParamType(TParamType::ptInputOutput);
        p.setDataType(text ? TFieldType::ftWideString : TFieldType::ftInteger);
        p.setSize(4000);
        p.setValue(p.name() == QLatin1String("FLAG") ? QVariant(32) : QVariant());
    }
}

QVariant scalar(TqzConnection& connection, const QString& sql)
{
    TqzQuery q;
    q.setConnection(&connection);
    q.setSQL(sql);
    bindAll(q);
    q.execSQL();
    return q.params()[0].value();
}

// Seconds for `count` runs of the statement on the session.
double timed(TqzConnection& connection, const char* sql, int count)
{
    TqzQuery q;
    q.setConnection(&connection);
    q.setSQL(QString::fromLatin1(sql));
    bindAll(q);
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
    const QString id = scalar(target, QStringLiteral("BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;")).toString();
    RunTimed(target, QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
    RunTimed(target, QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
    auto run = std::async(std::launch::async, [&] {
        RunTimed(target, QStringLiteral("BEGIN STEPS(%1); DBMS_DEBUG.DEBUG_OFF; END;").arg(Steps * 2));
    });
    RunTimed(debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION('%1'); END;").arg(id));
    scalar(debugger, QStringLiteral("DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
                                    "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\nEND;"));
    const double steps = timed(debugger, Continue, Steps);
    RunTimed(debugger, QStringLiteral("BEGIN DBMS_DEBUG.DETACH_SESSION; END;"));
    run.wait();
    const double peer = timed(debugger, Peer, Steps);

    std::printf("%d debugger steps (CONTINUE with BREAK_NEXT_LINE): %.3f s, %.1f us a step\n", Steps, steps,
                steps / Steps * 1e6);
    std::printf("%d blocks selecting as many values from DUAL: %.3f s, %.1f us a block\n", Steps, peer,
                peer / Steps * 1e6);
    std::printf("step / block: %.2f\n", steps / peer);
    return 0;
}
