// DBMS_DEBUG on the sample database: a target session runs a call on a thread of its own and
// waits at line events while a second session of the same database controls it with the
// blocks a debugger sends.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"
#include "support/testenv.h"

#include <future>
#include <map>

using dbtest::SampleFixture;

namespace {

// DBMS_DEBUG's codes and flags.
constexpr int kSuccess = 0, kBogusFrame = 1, kNoSuchObject = 3, kIllegalNull = 6, kValueMalformed = 7,
              kIllegalLine = 12, kNoSuchBreakpoint = 13, kBadHandle = 16, kUnimplemented = 17,
              kNullValue = 32;
constexpr int kBreakException = 2, kAnyCall = 12, kNextLine = 32, kAnyReturn = 512;

const char* const kContinue =
    "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\n  RESULT BINARY_INTEGER;\nBEGIN\n"
    "  :RET := DBMS_DEBUG.CONTINUE(RUNTIME_INFO, :FLAG, DBMS_DEBUG.INFO_GETSTACKDEPTH + "
    "DBMS_DEBUG.INFO_GETBREAKPOINT + DBMS_DEBUG.INFO_GETLINEINFO);\n"
    "  :LINE := RUNTIME_INFO.LINE#;\n  :TERMINATED := RUNTIME_INFO.TERMINATED;\n"
    "  :BREAKPOINT := RUNTIME_INFO.BREAKPOINT;\n  :STACKDEPTH := RUNTIME_INFO.STACKDEPTH;\n"
    "  :INTDEPTH := RUNTIME_INFO.INTERPRETERDEPTH;\n  :REASON := RUNTIME_INFO.REASON;\n"
    "  :NAMESPACE := RUNTIME_INFO.PROGRAM.NAMESPACE;\n  :NAME := RUNTIME_INFO.PROGRAM.NAME;\n"
    "  :OWNER := RUNTIME_INFO.PROGRAM.OWNER;\n  :DBLINK := RUNTIME_INFO.PROGRAM.DBLINK;\nEND;";

const char* const kRunBlock = "BEGIN\n  DBG_CALC(:A, :B);\n  DBMS_DEBUG.DEBUG_OFF;\n"
                              "  EXCEPTION\n    WHEN OTHERS THEN\n      :QZ_DEBUG_ERROR := SQLERRM;\n"
                              "      DBMS_DEBUG.DEBUG_OFF;\nEND;";

struct Stop
{
    int ret = -1, line = 0, terminated = 0, breakpoint = 0, depth = 0, reason = 0, ns = 0;
    QString name, owner;
};

class SampleDebug : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE OR REPLACE FUNCTION DBG_TWICE(P NUMBER) RETURN NUMBER IS\n"
             "  R NUMBER;\n"
             "BEGIN\n"
             "  R := P * 2;\n"
             "  RETURN R;\n"
             "END;");
        exec("CREATE OR REPLACE PACKAGE DBG_STATE IS\n  COUNTER NUMBER := 7;\nEND;");
        exec("CREATE OR REPLACE PROCEDURE DBG_CALC(A IN NUMBER, B OUT NUMBER) IS\n"
             "  T NUMBER NOT NULL := 0;\n"
             "  S VARCHAR2(10);\n"
             "BEGIN\n"
             "  T := A + 1;\n"
             "  T := DBG_TWICE(T);\n"
             "  B := T + DBG_STATE.COUNTER;\n"
             "  S := 'done';\n"
             "END;");
        debugger = connect(QStringLiteral("SCOTT"));
    }

    void TearDown() override
    {
        debugger.reset(); // releases a target still stopped
        if (target.valid())
            target.wait();
        SampleFixture::TearDown();
    }

    // A statement with typed binds: name -> (value, output?).
    std::map<QString, QVariant> run(TqzConnection& connection, const QString& sql,
                                    const std::map<QString, QVariant>& in = {})
    {
        TqzQuery q;
        q.setConnection(&connection);
        q.setSQL(sql);
        for (int i = 0; i < q.params().count(); ++i) {
            TqzParam& p = q.params()[i];
            auto it = in.find(p.name());
            p.setParamType(TParamType::ptInputOutput);
            const bool text = p.name() == QLatin1String("NAME") || p.name() == QLatin1String("OWNER") ||
                              p.name() == QLatin1String("DBLINK") || p.name() == QLatin1String("RET") ||
                              p.name() == QLatin1String("PVAR") || p.name() == QLatin1String("LISTING") ||
                              p.name() == QLatin1String("VALNAME") ||
                              p.name() == QLatin1String("STATEMENT") ||
                              p.name() == QLatin1String("OBJNAME") || p.name() == QLatin1String("SCHEMA") ||
                              p.name() == QLatin1String("QZ_DEBUG_ERROR");
            p.setDataType(text ? TFieldType::ftWideString : TFieldType::ftInteger);
            p.setSize(4000);
            p.setValue(it == in.end() ? QVariant() : it->second);
        }
        q.execSQL();
        std::map<QString, QVariant> out;
        for (int i = 0; i < q.params().count(); ++i)
            out[q.params()[i].name()] = q.params()[i].value();
        return out;
    }

    // Debug on for the main session, and the call running on a thread of its own.
    void startTarget(int a)
    {
        const auto init = run(*main, "BEGIN\n  :RET := DBMS_DEBUG.INITIALIZE;\nEND;");
        debugId = init.at("RET").toString();
        ASSERT_FALSE(debugId.isEmpty());
        exec("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 30; END;");
        exec("BEGIN DBMS_DEBUG.DEBUG_ON; END;");
        target = std::async(std::launch::async, [this, a] {
            try {
                return run(*main, kRunBlock, {{"A", a}});
            } catch (const std::exception& e) {
                return std::map<QString, QVariant>{{"ERROR", QString::fromUtf8(e.what())}};
            }
        });
    }

    void attach()
    {
        exec(*debugger, "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 10; END;");
        exec(*debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION('%1'); END;").arg(debugId));
        const auto sync = run(*debugger, "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
                                         "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\n"
                                         "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\nEND;");
        ASSERT_EQ(sync.at("RET").toInt(), kSuccess);
    }

    Stop step(int flag)
    {
        const auto r = run(*debugger, kContinue, {{"FLAG", flag}});
        Stop s;
        s.ret = r.at("RET").toInt();
        s.line = r.at("LINE").toInt();
        s.terminated = r.at("TERMINATED").toInt();
        s.breakpoint = r.at("BREAKPOINT").toInt();
        s.depth = r.at("STACKDEPTH").toInt();
        s.reason = r.at("REASON").toInt();
        s.ns = r.at("NAMESPACE").toInt();
        s.name = r.at("NAME").toString();
        s.owner = r.at("OWNER").toString();
        return s;
    }

    std::pair<int, QString> getValue(const QString& name, int frame)
    {
        const auto r = run(*debugger, "BEGIN\n  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, :FRAME, :PVAR);\nEND;",
                           {{"VALNAME", name}, {"FRAME", frame}});
        return {r.at("RET").toInt(), r.at("PVAR").toString()};
    }

    int setValue(int frame, const QString& statement)
    {
        return run(*debugger, "BEGIN\n   :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\nEND;",
                   {{"FRAME", frame}, {"STATEMENT", statement}})
            .at("RET")
            .toInt();
    }

    std::pair<int, int> setBreakpoint(int line)
    {
        const auto r = run(*debugger,
                           "DECLARE\n  PINFO DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n"
                           "  :RET := DBMS_DEBUG.SET_BREAKPOINT(PINFO, :LINENUM, :BREAK);\nEND;",
                           {{"LINENUM", line}});
        return {r.at("RET").toInt(), r.at("BREAK").toInt()};
    }

    QString listing()
    {
        return run(*debugger,
                   " DECLARE sListing  VARCHAR2(4000); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(sListing); "
                   ":LISTING := sListing; END;")
            .at("LISTING")
            .toString();
    }

    std::unique_ptr<TqzConnection> debugger;
    QString debugId;
    std::future<std::map<QString, QVariant>> target;
};

TEST_F(SampleDebug, ProbeVersionIsTwoPointFour)
{
    const auto r = run(*main, "BEGIN\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\nEND;");
    EXPECT_EQ(r.at("MAJOR").toInt(), 2);
    EXPECT_EQ(r.at("MINOR").toInt(), 4);
    // The same id for the session each time; another session has its own.
    const QString id = run(*main, "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;").at("RET").toString();
    EXPECT_EQ(run(*main, "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;").at("RET").toString(), id);
    EXPECT_NE(run(*debugger, "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;").at("RET").toString(), id);
}

// Each call the debugger makes is a block like any other, whatever its blanks and case, with
// the package's records, constants and DEFAULT_TIMEOUT; no target attached here.
TEST_F(SampleDebug, TheDebuggersBlocksRunAsAnyBlock)
{
    const QString id = run(*debugger, "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;").at("RET").toString();
    ASSERT_FALSE(id.isEmpty());
    struct Case
    {
        const char* sql;
        std::map<QString, QVariant> in;
        const char* out; // "NAME=value" pairs joined by ";" (the id as <id>), or the error's start
    };
    const Case cases[] = {
        {"BEGIN\n  :RET := DBMS_DEBUG.INITIALIZE;\nEND;", {}, "RET=<id>"},
        {"begin :ret:=dbms_debug.initialize; end;", {}, "RET=<id>"},
        {"BEGIN\n  DBMS_DEBUG.PROBE_VERSION(:MAJOR, :MINOR);\nEND;", {}, "MAJOR=2;MINOR=4"},
        {"BEGIN  DBMS_DEBUG.DEBUG_ON ;DBMS_DEBUG.DEBUG_OFF ;END ;", {}, ""},
        {"BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 7; :RET := DBMS_DEBUG.DEFAULT_TIMEOUT; END;", {}, "RET=7"},
        {"BEGIN SYS.DBMS_DEBUG.DEFAULT_TIMEOUT := :FRAME * 2; :RET := DBMS_DEBUG.DEFAULT_TIMEOUT; END;",
         {{"FRAME", 4}},
         "RET=8"},
        {"BEGIN DBMS_DEBUG.ATTACH_SESSION(:VALNAME); DBMS_DEBUG.DETACH_SESSION; END;",
         {{"VALNAME", "NOSUCHID"}},
         ""},
        // Not attached: CONTINUE and SYNCHRONIZE time out at once, RUNTIME_INFO stays empty.
        {kContinue, {{"FLAG", kNextLine}}, "RET=31;LINE=0;TERMINATED=0;NAME=;OWNER="},
        {"DECLARE r DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := DBMS_DEBUG.SYNCHRONIZE(r); END;", {}, "RET=31"},
        {" DECLARE sListing  VARCHAR2(4000); BEGIN DBMS_DEBUG.SHOW_BREAKPOINTS(sListing); :LISTING := "
         "sListing; END;",
         {},
         "LISTING=No breakpoints currently set"},
        {"BEGIN\n   :RET := DBMS_DEBUG.SET_VALUE(:FRAME, :STATEMENT);\nEND;",
         {{"FRAME", 0}, {"STATEMENT", "X := 1;"}},
         "RET=1"},
        {"BEGIN :RET := DBMS_DEBUG.GET_VALUE(variable_name => 'X', frame# => 0, scalar_value => :PVAR); END;",
         {},
         "RET=1;PVAR="},
        {"DECLARE p DBMS_DEBUG.PROGRAM_INFO; BEGIN p.NAME := 'NOPE'; :RET := DBMS_DEBUG.GET_VALUE('X', p, "
         ":PVAR); END;",
         {},
         "RET=3"},
        {"BEGIN :RET := DBMS_DEBUG.DELETE_BREAKPOINT(breakpoint => 99); END;", {}, "RET=13"},
        {"DECLARE p DBMS_DEBUG.PROGRAM_INFO; BEGIN :RET := DBMS_DEBUG.SET_BREAKPOINT(p, 3, :BREAK); END;",
         {},
         "RET=16;BREAK=0"},
        // The records and constants as PL/SQL sees them.
        {"DECLARE p DBMS_DEBUG.PROGRAM_INFO; r SYS.DBMS_DEBUG.RUNTIME_INFO; BEGIN p.LINE# := 3; p.OWNER := "
         "'SCOTT'; r.PROGRAM := p; :RET := r.PROGRAM.OWNER || r.PROGRAM.LINE#; END;",
         {},
         "RET=SCOTT3"},
        {"BEGIN :RET := DBMS_DEBUG.BREAK_ANY_RETURN + DBMS_DEBUG.ERROR_TIMEOUT + "
         "DBMS_DEBUG.INFO_GETLINEINFO; END;",
         {},
         "RET=551"},
        // Errors as PL/SQL gives them.
        {"BEGIN :RET := DBMS_DEBUG.INITIALIZE('X'); END;", {}, "ORA-03001"},
        {"BEGIN DBMS_DEBUG.INITIALIZE; END;", {}, "ORA-06550"},
        {"BEGIN :RET := DBMS_DEBUG.DEBUG_OFF; END;", {}, "ORA-06550"},
        {"BEGIN :RET := DBMS_DEBUG.DELETE_BREAKPOINT; END;", {}, "ORA-06550"},
        {"BEGIN DBMS_DEBUG.NO_SUCH_CALL; END;", {}, "ORA-06550"},
        {"DECLARE r DBMS_DEBUG.NO_SUCH_TYPE; BEGIN NULL; END;", {}, "ORA-06550"},
        {"BEGIN DBMS_DEBUG.SUCCESS := 1; END;", {}, "ORA-03001"},
        {"BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 'soon'; END;", {}, "ORA-06502"},
    };
    for (const Case& c : cases) {
        QString got;
        try {
            std::map<QString, QVariant> out;
            for (const auto& [name, value] : run(*debugger, QString::fromUtf8(c.sql), c.in))
                out[name.toUpper()] = value;
            QStringList pairs;
            for (const QString& pair : QString::fromUtf8(c.out).split(u';', Qt::SkipEmptyParts)) {
                const QString name = pair.section(u'=', 0, 0);
                pairs << name + u'=' + (out.count(name) ? out.at(name).toString() : QStringLiteral("<none>"));
            }
            got = pairs.join(u';');
        } catch (const std::exception& e) {
            got = QString::fromUtf8(e.what()).left(9);
        }
        EXPECT_EQ(got, QString::fromUtf8(c.out).replace(QLatin1String("<id>"), id)) << c.sql;
    }
    // Error texts that name what is wrong.
    EXPECT_TRUE(error(*debugger, "BEGIN DBMS_DEBUG.INITIALIZE; END;").contains("PLS-00221"));
    EXPECT_TRUE(error(*debugger, "BEGIN DBMS_DEBUG.NO_SUCH_CALL; END;").contains("PLS-00302"));
    EXPECT_TRUE(
        error(*debugger, "DECLARE r DBMS_DEBUG.NO_SUCH_TYPE; BEGIN NULL; END;").contains("PLS-00201"));
}

// The target's own DBMS_DEBUG calls (the DEBUG_OFF after a run) run through without a stop,
// even with a debug session attached and waiting for one.
TEST_F(SampleDebug, TheTargetsOwnDebugCallsDoNotStopIt)
{
    debugId = run(*main, "BEGIN :RET := DBMS_DEBUG.INITIALIZE; END;").at("RET").toString();
    exec("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 30; END;");
    exec("BEGIN DBMS_DEBUG.DEBUG_ON; END;");
    exec(*debugger, "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 5; END;");
    exec(*debugger, QStringLiteral("BEGIN DBMS_DEBUG.ATTACH_SESSION('%1'); END;").arg(debugId));
    target = std::async(std::launch::async, [this] {
        try {
            return run(*main, "BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 30; DBMS_DEBUG.DEBUG_OFF; END;");
        } catch (const std::exception& e) {
            return std::map<QString, QVariant>{{"ERROR", QString::fromUtf8(e.what())}};
        }
    });
    const auto sync = run(*debugger, "DECLARE r DBMS_DEBUG.RUNTIME_INFO; BEGIN :RET := "
                                     "DBMS_DEBUG.SYNCHRONIZE(r, 0); :LINE := r.LINE#; END;");
    EXPECT_EQ(sync.at("LINE").toInt(), 0); // no line the target stood at
    exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
    EXPECT_EQ(target.get().count("ERROR"), 0u);
    // Debugging is off: the next call runs without a debug session.
    EXPECT_EQ(rows("SELECT DBG_TWICE(3) FROM DUAL"), QStringList{"6"});
}

TEST_F(SampleDebug, TheNamesAUnitUsesForTheVariableList)
{
    const QStringList pieces =
        rows(*debugger, "SELECT PIECE FROM SYS.ORA_KGLR7_IDL_CHAR WHERE OWNER = 'SCOTT' AND "
                        "NAME = 'DBG_CALC' AND PART > 0");
    ASSERT_EQ(pieces.size(), 1);
    const QStringList names = pieces[0].split(QLatin1Char('"'), Qt::SkipEmptyParts);
    for (const char* name : {"DBG_CALC", "A", "B", "T", "S", "NUMBER", "DBG_TWICE", "DBG_STATE", "COUNTER"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    // No reserved words, nothing from string literals, each name once.
    for (const char* name : {"BEGIN", "END", "IS", "NULL", "done", "DONE"})
        EXPECT_FALSE(names.contains(QLatin1String(name))) << name;
    EXPECT_EQ(names.count(QStringLiteral("T")), 1);
}

TEST_F(SampleDebug, SteppingBreakpointsAndValuesThroughARun)
{
    startTarget(4);
    attach();
    // From the anonymous block into the procedure, as the debugger's first steps do.
    Stop s = step(kAnyCall);
    EXPECT_EQ(s.ret, kSuccess);
    EXPECT_EQ(s.name, "DBG_CALC");
    EXPECT_EQ(s.owner, "SCOTT");
    EXPECT_EQ(s.ns, 1);
    EXPECT_EQ(s.depth, 2);
    EXPECT_EQ(s.line, 5);
    // Breakpoints: a line without a statement is refused; one on line 7.
    EXPECT_EQ(setBreakpoint(4).first, kIllegalLine);
    const auto [code, number] = setBreakpoint(7);
    EXPECT_EQ(code, kSuccess);
    EXPECT_GT(number, 0);
    EXPECT_EQ(listing(), QStringLiteral("%1. DBG_CALC, Line 7").arg(number));
    // Step over line 5, then into the function on line 6.
    s = step(kNextLine);
    EXPECT_EQ(s.line, 6);
    EXPECT_EQ(getValue("T", 0), std::make_pair(kSuccess, QStringLiteral("5")));
    s = step(kAnyCall);
    EXPECT_EQ(s.name, "DBG_TWICE");
    EXPECT_EQ(s.depth, 3);
    EXPECT_EQ(s.line, 4);
    // Frames: 0 the one running, else by depth.
    EXPECT_EQ(getValue("P", 0), std::make_pair(kSuccess, QStringLiteral("5")));
    EXPECT_EQ(getValue("P", 3), std::make_pair(kSuccess, QStringLiteral("5")));
    EXPECT_EQ(getValue("T", 2), std::make_pair(kSuccess, QStringLiteral("5")));
    EXPECT_EQ(getValue("R", 3).first, kNullValue);
    EXPECT_EQ(getValue("NOPE", 3).first, kNoSuchObject);
    EXPECT_EQ(getValue("P", 9).first, kBogusFrame);
    // Change the argument: P is IN (a constant); R takes an expression of the frame.
    EXPECT_EQ(setValue(3, "P := 1;"), kUnimplemented);
    EXPECT_EQ(setValue(3, "R := P * 100;"), kSuccess);
    EXPECT_EQ(getValue("R", 3), std::make_pair(kSuccess, QStringLiteral("500")));
    EXPECT_EQ(setValue(2, "T := NULL;"), kIllegalNull);
    EXPECT_EQ(setValue(2, "T := ;"), kValueMalformed);
    EXPECT_EQ(setValue(2, "T := 6;"), kSuccess);
    // Step out: the function returns, line 6 ends and the caller stops on line 7.
    s = step(kAnyReturn);
    EXPECT_EQ(s.name, "DBG_CALC");
    EXPECT_EQ(s.depth, 2);
    EXPECT_EQ(s.line, 7);
    EXPECT_EQ(getValue("T", 2), std::make_pair(kSuccess, QStringLiteral("10")));
    // A package variable through its program handle: none before the package is first used.
    auto packageValue = [&] {
        const auto r =
            run(*debugger,
                "DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n  PHND.NAMESPACE := :NAMESPACE;\n"
                "  PHND.NAME := :OBJNAME;\n  PHND.OWNER := :SCHEMA;\n"
                "  :RET := DBMS_DEBUG.GET_VALUE(:VALNAME, PHND, :PVAR);\nEND;",
                {{"NAMESPACE", 1}, {"OBJNAME", "DBG_STATE"}, {"SCHEMA", "SCOTT"}, {"VALNAME", "COUNTER"}});
        return std::make_pair(r.at("RET").toInt(), r.at("PVAR").toString());
    };
    EXPECT_EQ(packageValue().first, kNoSuchObject);
    s = step(kNextLine);
    EXPECT_EQ(s.line, 8);
    EXPECT_EQ(packageValue(), std::make_pair(kSuccess, QStringLiteral("7")));
    const auto set = run(*debugger,
                         "DECLARE\n  PHND DBMS_DEBUG.PROGRAM_INFO;\nBEGIN\n  PHND.NAMESPACE := :NAMESPACE;\n"
                         "  PHND.NAME := :OBJNAME;\n  PHND.OWNER := :SCHEMA;\n"
                         "  :RET := DBMS_DEBUG.SET_VALUE(PHND, :STATEMENT);\nEND;",
                         {{"NAMESPACE", 1},
                          {"OBJNAME", "DBG_STATE"},
                          {"SCHEMA", "SCOTT"},
                          {"STATEMENT", "COUNTER := COUNTER - 4;"}});
    EXPECT_EQ(set.at("RET").toInt(), kSuccess);
    EXPECT_EQ(packageValue(), std::make_pair(kSuccess, QStringLiteral("3")));
    // Delete the breakpoint; a second delete finds none.
    auto del = [&] {
        return run(*debugger, "BEGIN\n  :RET := DBMS_DEBUG.DELETE_BREAKPOINT(:BREAK);\nEND;",
                   {{"BREAK", number}})
            .at("RET")
            .toInt();
    };
    EXPECT_EQ(del(), kSuccess);
    EXPECT_EQ(del(), kNoSuchBreakpoint);
    EXPECT_EQ(listing(), "No breakpoints currently set");
    // Continue to the end: the anonymous block's lines, then the run ends.
    s = step(kBreakException);
    EXPECT_EQ(s.ret, kSuccess);
    EXPECT_EQ(s.terminated, 1);
    exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
    const auto result = target.get();
    ASSERT_EQ(result.count("ERROR"), 0u) << result.at("ERROR").toString().toStdString();
    EXPECT_EQ(result.at("B").toInt(), 17); // T = 10 once DBG_TWICE returns, plus COUNTER 7
    EXPECT_TRUE(result.at("QZ_DEBUG_ERROR").toString().isEmpty());
    // Both sessions go on working, and the target is no longer debugged.
    EXPECT_EQ(rows("SELECT DBG_TWICE(2) FROM DUAL"), QStringList{"4"});
    EXPECT_EQ(rows(*debugger, "SELECT 1 FROM DUAL"), QStringList{"1"});
}

TEST_F(SampleDebug, BreakpointStopsARunThatContinues)
{
    startTarget(1);
    attach();
    Stop s = step(kAnyCall);
    ASSERT_EQ(s.name, "DBG_CALC");
    const auto bp = setBreakpoint(7);
    ASSERT_EQ(bp.first, kSuccess);
    s = step(kBreakException);
    EXPECT_EQ(s.line, 7);
    EXPECT_EQ(s.breakpoint, bp.second);
    EXPECT_EQ(s.reason, 3);
    s = step(kBreakException);
    EXPECT_EQ(s.terminated, 1);
    // A CONTINUE after the end answers at once.
    EXPECT_EQ(step(kNextLine).terminated, 1);
    const auto result = target.get();
    EXPECT_EQ(result.at("B").toInt(), 11);
}

TEST_F(SampleDebug, ADebugSessionThatGoesAwayReleasesTheTarget)
{
    startTarget(2);
    attach();
    ASSERT_EQ(step(kAnyCall).name, "DBG_CALC");
    ASSERT_EQ(setBreakpoint(6).first, kSuccess);
    // Closing the debug session mid-run: the target runs to its end without stopping.
    debugger.reset();
    const auto result = target.get();
    ASSERT_EQ(result.count("ERROR"), 0u) << result.at("ERROR").toString().toStdString();
    EXPECT_EQ(result.at("B").toInt(), 13);
    EXPECT_EQ(rows("SELECT 2 FROM DUAL"), QStringList{"2"});
}

TEST_F(SampleDebug, DetachMidRunLeavesBothSessionsUsable)
{
    startTarget(3);
    attach();
    ASSERT_EQ(step(kAnyCall).name, "DBG_CALC");
    // The debugger's abort: run until the unit returns, twice.
    step(kAnyReturn);
    step(kAnyReturn);
    exec(*debugger, "BEGIN DBMS_DEBUG.DETACH_SESSION; END;");
    const auto result = target.get();
    ASSERT_EQ(result.count("ERROR"), 0u) << result.at("ERROR").toString().toStdString();
    EXPECT_EQ(result.at("B").toInt(), 15);
    EXPECT_EQ(rows("SELECT 3 FROM DUAL"), QStringList{"3"});
    EXPECT_EQ(rows(*debugger, "SELECT 4 FROM DUAL"), QStringList{"4"});
    // Without a target, calls answer at once: SYNCHRONIZE times out, a breakpoint has no unit.
    exec(*debugger, "BEGIN DBMS_DEBUG.ATTACH_SESSION('NOSUCHID'); END;");
    EXPECT_EQ(run(*debugger, "DECLARE\n  RUNTIME_INFO DBMS_DEBUG.RUNTIME_INFO;\nBEGIN\n"
                             "  :RET := DBMS_DEBUG.SYNCHRONIZE(RUNTIME_INFO, 14);\n"
                             "  DBMS_DEBUG.DEFAULT_TIMEOUT := 600;\nEND;")
                  .at("RET")
                  .toInt(),
              31);
    EXPECT_EQ(setBreakpoint(5).first, kBadHandle);
}

TEST_F(SampleDebug, AKilledTargetEndsTheRunItWasStoppedIn)
{
    const QString sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    auto admin = connect(QStringLiteral("ADMIN"));
    const QString serial =
        rows(*admin, QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = %1").arg(sid)).value(0);
    startTarget(5);
    attach();
    ASSERT_EQ(step(kAnyCall).name, "DBG_CALC");
    exec(*admin, QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(sid, serial));
    // The stopped target goes on, fails at its next statement, and the debugger hears the end.
    EXPECT_EQ(step(kNextLine).terminated, 1);
    const auto result = target.get();
    ASSERT_EQ(result.count("ERROR"), 1u);
    EXPECT_TRUE(result.at("ERROR").toString().contains("ORA-00028"))
        << result.at("ERROR").toString().toStdString();
    EXPECT_EQ(rows(*debugger, "SELECT 5 FROM DUAL"), QStringList{"5"});
}

// A target whose call meets a C++ fault inside the database ends with ORA-00600 as with any
// error: the debugger hears the end, and both sessions go on.
TEST_F(SampleDebug, ATargetThatMeetsAFaultEndsWithItsErrorAndBothSessionsGoOn)
{
    const QString fault = QString::fromLatin1(TestEnv::kFaultText);
    exec(QStringLiteral(
             "CREATE OR REPLACE FUNCTION DBG_TWICE(P NUMBER) RETURN NUMBER IS\n"
             "  R NUMBER;\n"
             "BEGIN\n"
             "  EXECUTE IMMEDIATE 'SELECT COUNT(*) FROM DUAL WHERE ''%1' || '%2'' IS NULL' INTO R;\n"
             "  RETURN P * 2;\n"
             "END;")
             .arg(fault.left(7), fault.mid(7)));
    startTarget(6);
    attach();
    ASSERT_EQ(step(kAnyCall).name, "DBG_CALC");
    EXPECT_EQ(step(kBreakException).terminated, 1);
    const auto result = target.get();
    ASSERT_EQ(result.count("ERROR"), 1u);
    EXPECT_TRUE(result.at("ERROR").toString().startsWith(QLatin1String(TestEnv::kFaultError)))
        << result.at("ERROR").toString().toStdString();
    EXPECT_EQ(rows("SELECT 6 FROM DUAL"), QStringList{"6"});
    EXPECT_EQ(rows(*debugger, "SELECT 7 FROM DUAL"), QStringList{"7"});
}

} // namespace
