// The debugger's DBMS_DEBUG calls, depth list and breakpoint listing, and a scripted debug run
// on the sample database: the target on a worker thread of the main session, the debugger on
// the background session.

#include "../browser/browserfixture.h"
#include "../support/hostilenames.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "plsql/debugsession.h"

#include <future>

namespace {

// ParseBreakpoints turns the server's listing text into entries. A blank line and a numbered
// "unused" line give none, text after the line number such as "[x]" is ignored, and the "No
// breakpoints currently set" line ends the parse, so entry 9 after it is not read. That leaves
// three entries from this text.
TEST(DebugBreakpointListing, Lines)
{
    const TBreakpoints list = ParseBreakpoints(QStringLiteral("  1. DBG_CALC, Line 7\n\n"
                                                              "2. unused\n"
                                                              "3. PKG, Line 12 [x]\n"
                                                              "x. BAD, Line y\n"
                                                              "No breakpoints currently set\n"
                                                              "9. AFTER, Line 1"));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].nBreakpointNo, 1);
    EXPECT_EQ(list[0].sProgramName, "DBG_CALC");
    EXPECT_EQ(list[0].nLine, 6);
    EXPECT_EQ(list[1].nBreakpointNo, 3);
    EXPECT_EQ(list[1].sProgramName, "PKG");
    EXPECT_EQ(list[1].nLine, 11);
    // A line whose numbers cannot be read still yields an entry, with -1 for both the breakpoint
    // number and the line, so callers have to expect -1.
    EXPECT_EQ(list[2].nBreakpointNo, -1);
    EXPECT_EQ(list[2].nLine, -1);
    EXPECT_TRUE(ParseBreakpoints(QStringLiteral("No breakpoints currently set")).empty());
}

// Builds the runtime info of a stop with just the four fields the depth list is tested on.
// Namespace 1 is the default; 2 marks a package body.
TRInfo stop(int depth, const QString& owner, const QString& name, int ns = 1)
{
    TRInfo info;
    info.StackDepth = depth;
    info.PRG_Owner = owner;
    info.PRG_Name = name;
    info.PRG_Namespace = ns;
    return info;
}

TEST(DebugDepthList, FollowsTheStack)
{
    TDepthList list;
    // Depths count from 1 and Item() from 0, so depth n is found at Item(n - 1). The nameless
    // entry at depth 1 stands below the first unit.
    list.Add(1, QString(), QString());
    // Depth 2 -> a new unit; the same again changes nothing.
    EXPECT_TRUE(list.Update(stop(2, "S", "P")));
    EXPECT_FALSE(list.Update(stop(2, "S", "P")));
    // From 2 to 4: a placeholder at 3.
    EXPECT_TRUE(list.Update(stop(4, "S", "PK", 2)));
    // The jump from depth 2 to 4 still yields four entries, since the list has one for each depth:
    // Item(2), which is depth 3, gets the placeholder names, and the unit in namespace 2 at depth
    // 4 is what PackageBodies() reports.
    ASSERT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Item(2).FObjectName, "<不明>");
    EXPECT_EQ(list.Item(2).FSchema, "<不明>");
    EXPECT_EQ(list.PackageBodies(), QStringList{"S.PK"});
    // Back to 2: the deeper entries go and the top is made current.
    EXPECT_TRUE(list.Update(stop(2, "S", "P")));
    EXPECT_EQ(list.Count(), 2);
    // Same depth, another unit.
    EXPECT_TRUE(list.Update(stop(2, "S", "Q")));
    EXPECT_EQ(list.Item(1).FObjectName, "Q");
    // Two entries are left at this point, so index 5 is out of range. Bad indexes throw instead of
    // being ignored.
    EXPECT_THROW(list.Delete(5), std::out_of_range);
    EXPECT_THROW(list.Item(-1), std::out_of_range);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// DebugValueName quotes a part when it would not survive as a plain upper-case name, such as lower
// case or a space. Subscripts like (2) stay outside quotes, and a part that already has quotes is
// not quoted again.
TEST(DebugValueNames, EachNamePartQuotedOnItsOwn)
{
    const struct
    {
        const char* Typed;
        const char* Sent;
    } cases[] = {{"V_ITEM", "V_ITEM"},
                 {"V_ITEM.NAME", "V_ITEM.NAME"},
                 {"v_item.Name", "\"v_item\".\"Name\""},
                 {"V_LIST(2)", "V_LIST(2)"},
                 {"V_LIST.COUNT", "V_LIST.COUNT"},
                 {"V_RECS(1).QTY", "V_RECS(1).QTY"},
                 {"\"my rec\".F", "\"my rec\".F"},
                 {"a b", "\"a b\""}};
    for (const auto& c : cases)
        EXPECT_EQ(DebugValueName(QString::fromUtf8(c.Typed)), QString::fromUtf8(c.Sent)) << c.Typed;
}

// The flag changes the wording for dcUnimplemented. An empty message means there is nothing to
// report, which holds for dcNullValue as well as for dcSuccess.
TEST(DebugSetValueMessages, ByCode)
{
    EXPECT_EQ(SetValueMessage(dcIllegalNull, false),
              "変数はNOT NULLで指定されているため、NULLは設定できません。");
    EXPECT_EQ(SetValueMessage(dcUnimplemented, false), "その変数に値を書き込むことはできません。");
    EXPECT_EQ(SetValueMessage(dcUnimplemented, true), "その変数には値を設定できません。");
    EXPECT_TRUE(SetValueMessage(dcSuccess, false).isEmpty());
    EXPECT_TRUE(SetValueMessage(dcNullValue, false).isEmpty());
}

// The same numbers go through both functions because their meanings differ: 2 is a package body as
// a namespace and the interpreter start as a reason. A number without a known meaning, -1
// included, is shown bare.
TEST(DebugRuntimeInfoWords, NumbersCarryTheirMeaning)
{
    const struct
    {
        int Number;
        const char* Namespace;
        const char* Reason;
    } cases[] = {
        {0, "0 (カーソル)", "0 (なし)"},
        {1, "1 (パッケージ仕様部またはトップレベルのプログラム)", "1"},
        {2, "2 (パッケージ本体)", "2 (インタプリタの開始)"},
        {3, "3 (トリガー)", "3 (ブレークポイント)"},
        {6, "6", "6 (プログラムの呼び出し)"},
        {9, "9", "9 (次の行)"},
        {11, "11", "11 (例外の発生)"},
        {25, "25", "25 (カーネルの終了)"},
        {255, "255 (なし)", "255"},
        {-1, "-1", "-1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebugNamespaceText(c.Number), QString::fromUtf8(c.Namespace)) << c.Number;
        EXPECT_EQ(DebugReasonText(c.Number), QString::fromUtf8(c.Reason)) << c.Number;
    }
}

// DEBUG_OFF is called on both paths, so the session leaves debug mode whether DBG_CALC succeeds or
// raises. The handler passes the error text out through :QZ_DEBUG_ERROR, so a failure in the
// program does not surface as a failed execution.
const char* const kRunBlock = "BEGIN\n  DBG_CALC(:A, :B);\n  DBMS_DEBUG.DEBUG_OFF;\n"
                              "  EXCEPTION\n    WHEN OTHERS THEN\n      :QZ_DEBUG_ERROR := SQLERRM;\n"
                              "      DBMS_DEBUG.DEBUG_OFF;\nEND;";

class DebugCallsOnSample : public SampleLogonTest
{
protected:
    void SetUp() override
    {
        SampleLogonTest::SetUp();
        session = Open(QStringLiteral("TEASHOP"));
        session->OpenBackground();
        // The function and the package are created before DBG_CALC, which refers to both, so that
        // it compiles without errors.
        for (const char* sql : {"CREATE OR REPLACE FUNCTION DBG_TWICE(P NUMBER) RETURN NUMBER IS\n"
                                "  R NUMBER;\nBEGIN\n  R := P * 2;\n  RETURN R;\nEND;",
                                "CREATE OR REPLACE PACKAGE DBG_STATE IS\n  COUNTER NUMBER := 7;\nEND;",
                                "CREATE OR REPLACE PROCEDURE DBG_CALC(A IN NUMBER, B OUT NUMBER) IS\n"
                                "  T NUMBER NOT NULL := 0;\nBEGIN\n  T := A + 1;\n  T := DBG_TWICE(T);\n"
                                "  B := T + DBG_STATE.COUNTER;\nEND;"})
            session->ExecuteSQL(QString::fromUtf8(sql));
    }

    void TearDown() override
    {
        // The order matters. The debugger object works on the background connection and goes
        // first; closing that connection lets a stopped target run on; and the session may go only
        // after the worker has ended, because the worker uses its main connection. After
        // target.get() the future is no longer valid and the wait is skipped.
        calls.reset();
        if (target.valid()) {
            session->dbsBG->close(); // releases a target still stopped
            target.wait();
        }
        session.reset();
        SampleLogonTest::TearDown();
    }

    // Debug on for the main session and the block on a worker thread; the debugger attached.
    void start(int a)
    {
        // INITIALIZE returns the ID by which the other session attaches. It comes back through an
        // output bind, which needs its type and size set before the call.
        TqzQuery init;
        init.setConnection(session->dbsMain);
        init.setSQL(QStringLiteral("BEGIN\n  :RET := DBMS_DEBUG.INITIALIZE;\nEND;"));
        init.paramByName(QStringLiteral("RET")).setParamType(TParamType::ptOutput);
        init.paramByName(QStringLiteral("RET")).setDataType(TFieldType::ftWideString);
        init.paramByName(QStringLiteral("RET")).setSize(4000);
        init.execSQL();
        const QString serial = init.paramByName(QStringLiteral("RET")).asString();
        // The timeout is in seconds. It is a package variable and therefore belongs to the session
        // that sets it, here the main one.
        session->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEFAULT_TIMEOUT := 600; END;"));
        session->ExecuteSQL(QStringLiteral("BEGIN DBMS_DEBUG.DEBUG_ON; END;"));
        TqzConnection* main = session->dbsMain;
        // std::launch::async forces a real thread. A deferred task would not start before get(),
        // and Attach below would have no running target. The lambda captures the connection
        // pointer and the argument by value and does not touch the fixture.
        target = std::async(std::launch::async, [main, a] {
            TqzQuery q;
            q.setConnection(main);
            q.setSQL(QString::fromUtf8(kRunBlock));
            // Types are set for all three binds before execution. A and B are integers and the
            // error text is a string; A is the one that gets a value.
            for (int i = 0; i < q.params().count(); ++i) {
                TqzParam& p = q.params()[i];
                p.setParamType(TParamType::ptInputOutput);
                p.setDataType(p.name() == QLatin1String("QZ_DEBUG_ERROR") ? TFieldType::ftWideString
                                                                          : TFieldType::ftInteger);
                p.setSize(4000);
            }
            q.paramByName(QStringLiteral("A")).setValue(a);
            try {
                q.execSQL();
            } catch (const std::exception& e) {
                // A failure is returned as text, so get() gives a string to compare rather than
                // rethrowing in the test.
                return QStringLiteral("error ") + QString::fromUtf8(e.what());
            }
            return q.paramByName(QStringLiteral("B")).asString() + QLatin1Char('|') +
                   q.paramByName(QStringLiteral("QZ_DEBUG_ERROR")).asString();
        });
        calls = std::make_unique<TqzDebugCalls>(*session->dbsBG, 2.4);
        ASSERT_EQ(calls->Attach(serial, 65535), dcSuccess);
    }

    std::unique_ptr<TqzObjectSession> session;
    std::unique_ptr<TqzDebugCalls> calls;
    // Holds "B|error text" once the block has ended; a run without an error ends with the bar. The
    // destructor of a future from std::async waits for its thread, so the target must be released
    // before the fixture goes away.
    std::future<QString> target;
};

TEST_F(DebugCallsOnSample, AScriptedRun)
{
    start(4);
    TRInfo info = calls->Continue(dfAnyCall);
    EXPECT_EQ(info.PRG_Name, "DBG_CALC");
    EXPECT_EQ(info.PRG_Owner, "TEASHOP");
    // The anonymous block is at depth 1, so the procedure it calls is at 2 and DBG_TWICE at 3.
    // GetValue and SetValue take these depths as text.
    EXPECT_EQ(info.StackDepth, 2);
    EXPECT_EQ(info.Line, 4);
    // The unit's source, one row per line, and its variable names.
    const QStringList source = calls->Source(info.PRG_Owner, info.PRG_Name);
    ASSERT_EQ(source.size(), 7);
    EXPECT_EQ(source[3], "  T := A + 1;");
    EXPECT_TRUE(calls->VariableNames(info.PRG_Owner, info.PRG_Name).contains("T"));
    // Breakpoints: not on a declaration line; one on line 6, listed by the server.
    int number = 0;
    EXPECT_EQ(calls->SetBreakpoint(2, number), dcIllegalLine);
    ASSERT_EQ(calls->SetBreakpoint(6, number), dcSuccess);
    const TBreakpoints listed = calls->ShowBreakpoints();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].nBreakpointNo, number);
    EXPECT_EQ(listed[0].nLine, 5);
    // Over line 4, into the function on line 5.
    info = calls->Continue(dfNextLine);
    EXPECT_EQ(info.Line, 5);
    info = calls->Continue(dfAnyCall);
    EXPECT_EQ(info.PRG_Name, "DBG_TWICE");
    EXPECT_EQ(info.StackDepth, 3);
    // Read and change: a frame variable, an IN parameter, NOT NULL, a package variable.
    QString value;
    EXPECT_EQ(calls->GetValue("3", "P", value), dcSuccess);
    EXPECT_EQ(value, "5");
    // The stop is at the entry of DBG_TWICE, before R is assigned, so it reads as null: its own
    // return code plus the text "(null)".
    EXPECT_EQ(calls->GetValue("3", "R", value), dcNullValue);
    EXPECT_EQ(value, "(null)");
    // An unknown name replaces the earlier text in value with the fixed unreadable text, so no
    // stale value is left behind.
    EXPECT_EQ(calls->GetValue("3", "NOPE", value), 3);
    EXPECT_EQ(value, QString::fromUtf8(kUnreadableValue));
    EXPECT_EQ(calls->SetValue("3", "P", "1"), dcUnimplemented);
    // The text "(null)" stands for NULL when writing, too. T is declared NOT NULL, hence the
    // refusal.
    EXPECT_EQ(calls->SetValue("2", "T", "(null)"), dcIllegalNull);
    EXPECT_EQ(calls->SetValue("2", "T", "6"), dcSuccess);
    EXPECT_EQ(calls->GetValue(" 2 ", "T", value), dcSuccess);
    EXPECT_EQ(value, "6");
    // Out: the function returns 10 into T; the breakpoint on line 6 is where it stops.
    info = calls->Continue(dfAnyReturn);
    EXPECT_EQ(info.PRG_Name, "DBG_CALC");
    EXPECT_EQ(info.Line, 6);
    EXPECT_EQ(calls->GetValue("2", "T", value), dcSuccess);
    EXPECT_EQ(value, "10");
    info = calls->Continue(dfNextLine);
    EXPECT_EQ(calls->GetValue("TEASHOP.DBG_STATE", "COUNTER", value), dcSuccess);
    EXPECT_EQ(value, "7");
    // The new value is sent as a PL/SQL expression, not as a literal, so it can refer to the
    // variable itself.
    EXPECT_EQ(calls->SetValue("TEASHOP.DBG_STATE", "COUNTER", "COUNTER + 1"), dcSuccess);
    EXPECT_EQ(calls->DeleteBreakpoint(number), dcSuccess);
    EXPECT_TRUE(calls->ShowBreakpoints().empty());
    // Continue to the end.
    info = calls->Continue(dfBreakException);
    EXPECT_EQ(info.Terminated, 1);
    calls->Detach();
    EXPECT_EQ(target.get(), "17|");
}

TEST_F(DebugCallsOnSample, AbortLeavesBothSessionsUsable)
{
    start(3);
    ASSERT_EQ(calls->Continue(dfAnyCall).PRG_Name, "DBG_CALC");
    // The abort: run until the unit returns, twice.
    calls->Continue(dfAbortExecution);
    calls->Continue(dfAbortExecution);
    calls->Detach();
    // The program still ran to its end: (3 + 1) * 2 + 7 = 15, with no error text.
    EXPECT_EQ(target.get(), "15|");
    // The main session has to run a function again without stopping in it, and the background
    // session has to serve ordinary queries after detaching.
    for (TqzConnection* c : {session->dbsMain, session->dbsBG}) {
        TqzQuery q;
        q.setConnection(c);
        q.setSQL(QStringLiteral("SELECT DBG_TWICE(21) FROM DUAL"));
        q.open();
        EXPECT_EQ(q.fields(0).asWideString(), "42");
    }
}

TEST_F(DebugCallsOnSample, SourceAndVariablesOfUnitsWithHostileNames)
{
    // No target is started here: source and variable names are read through the background
    // connection alone.
    TqzDebugCalls bg(*session->dbsBG, 2.4);
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        session->ExecuteSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE TEASHOP.") + h.quoted() +
                            QStringLiteral(" IS\n  V NUMBER;\nBEGIN\n  V := 1;\nEND;"));
        // The DDL above needs the quoted form of the name, while the debugger calls take the name
        // as the dictionary holds it.
        const QStringList lines = bg.Source(QStringLiteral("TEASHOP"), h.name());
        ASSERT_EQ(lines.size(), 5);
        EXPECT_EQ(lines[3], "  V := 1;");
        EXPECT_TRUE(bg.VariableNames(QStringLiteral("TEASHOP"), h.name()).contains("V"));
        // A package frame of that name is looked up in every namespace and found in none.
        QString value;
        EXPECT_NE(bg.GetValue(QStringLiteral("TEASHOP.") + h.name(), QStringLiteral("V"), value), dcSuccess);
    }
}

} // namespace
