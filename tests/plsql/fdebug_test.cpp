// A debug run through the execution window on the sample database: the call runs on a worker
// thread of the main session, the debugger drives it from the background session; breakpoints
// from the margin, stepping in and out, the call stack and the variables read and changed,
// an abort that leaves both sessions usable, and the program closed while the debugger waits.

#include "sourcefixture.h"

#include "../support/qstringprint.h"
#include "../support/watchdog.h"
#include "common/qzcallrunner.h"
#include "common/qzlocalwait.h"
#include "editor/hestrings.h"
#include "grid/qzdbgrid.h"
#include "plsql/execparams.h"
#include "plsql/fdebug.h"
#include "plsql/fexecproc.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

const QStringList kFixture = {
    "CREATE OR REPLACE FUNCTION QS_DBG_TWICE(P NUMBER) RETURN NUMBER IS\n"
    "  R NUMBER;\n"
    "BEGIN\n"
    "  R := P * 2;\n"
    "  RETURN R;\n"
    "END;",
    "CREATE OR REPLACE PROCEDURE QS_DBG_CALC(A IN NUMBER, B OUT NUMBER) IS\n"
    "  T NUMBER NOT NULL := 0;\n"
    "BEGIN\n"
    "  T := A + 1;\n"
    "  T := QS_DBG_TWICE(T);\n"
    "  B := T + 7;\n"
    "END;",
};

class DebugRunTest : public SourceEditorFixture
{
protected:
    void SetUp() override
    {
        SourceEditorFixture::SetUp();
        for (const QString& statement : kFixture)
            w->ExecuteSQL(statement);
        AppOption.DebugDialog = false;
        AppOption.DebugCompile = false;
    }

    TfrmExecProc* OpenRunner(const QString& name = QStringLiteral("QS_DBG_CALC"),
                             const QStringList& folder = {QStringLiteral("TEASHOP")})
    {
        Select(w, folder);
        SelectItems(w, {name});
        w->mnuObjectClick();
        w->Action(QStringLiteral("actExec"))->trigger();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmExecProc*>(sub->widget()) : nullptr;
    }

    // Types the value of A and starts the debug run; the debugger opens stopped in the program.
    // Clicks the row of parameter A and types its value over what it held.
    static bool TypeA(TfrmExecProc* window, const QString& a)
    {
        QTreeWidgetItem* node = nullptr;
        const TqzParamOrder order(*window->lstParam());
        for (QTreeWidgetItem* n : order.Nodes())
            if (GetDisplayName(n) == QLatin1String("A"))
                node = n;
        if (!node)
            return false;
        TqzTreeView* tree = window->lstParam();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QTest::keyClick(window->txtParam(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->txtParam(), Qt::Key_Delete);
        QTest::keyClicks(window->txtParam(), a);
        return true;
    }
    TfrmDebug* StartDebug(TfrmExecProc* window, const QString& a)
    {
        if (!TypeA(window, a))
            return nullptr;
        EXPECT_TRUE(window->btnDebug()->isEnabled());
        QTest::mouseClick(window->btnDebug(), Qt::LeftButton);
        return window->Debugger();
    }

    static constexpr TRowMark rmLine = TRowMark(kCurrentLineMark);
    static constexpr TRowMark rmBreak = TRowMark(kBreakpointMark);
    static bool Marked(TfrmDebug* debug, int row, TRowMark mark)
    {
        return debug->txtSource()->GetListRowMarks(row) & RowMarkBit(mark);
    }
    static int MarkedRows(TfrmDebug* debug, TRowMark mark)
    {
        int count = 0;
        for (int r = 0; r < debug->txtSource()->ListCount(); ++r)
            count += Marked(debug, r, mark) ? 1 : 0;
        return count;
    }
    // Moves over the left margin of the row and clicks there.
    static void MarginClick(TfrmDebug* debug, int row)
    {
        TqzMemo* memo = debug->txtSource();
        const QPoint at(std::max(1, memo->LeftMargin() / 2), memo->PosFromChar(memo->LineIndex(row)).y() + 2);
        QMouseEvent move(QEvent::MouseMove, at, memo->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        ASSERT_EQ(memo->CursorState(), mcLeftMargin);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, at);
    }
    static void Trigger(TfrmDebug* debug, const char* action)
    {
        QAction* a = debug->action(QLatin1String(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    // The value column of the variable row (frame, name), or "-" without one.
    static QString Value(TfrmDebug* debug, const QString& frame, const QString& name)
    {
        TqzStringGrid* g = debug->grdVariable();
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->Cells(0, r) == frame && g->Cells(1, r) == name)
                return g->Cells(2, r);
        return QStringLiteral("-");
    }
    static int Row(TfrmDebug* debug, const QString& frame, const QString& name)
    {
        TqzStringGrid* g = debug->grdVariable();
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->Cells(0, r) == frame && g->Cells(1, r) == name)
                return r;
        return -1;
    }
    // Types frame and name into the grid's empty last row, as a user adds a watch; its value.
    static QString Watch(TfrmDebug* debug, const QString& frame, const QString& name)
    {
        TqzStringGrid* g = debug->grdVariable();
        const int row = g->RowCount() - 1;
        g->SetEditText(0, row, frame);
        g->SetEditText(1, row, name);
        return g->Cells(2, row);
    }
    static QStringList Log(TfrmDebug* debug)
    {
        QStringList lines;
        for (int r = 0; r < debug->txtLog()->ListCount(); ++r)
            lines << debug->txtLog()->GetLine(r, 1000);
        return lines;
    }
};

TEST_F(DebugRunTest, BreakpointStepInChangeAVariableStepOutAndContinue)
{
    TfrmExecProc* window = OpenRunner();
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    TfrmDebug* debug = StartDebug(window, "4");
    ASSERT_NE(debug, nullptr);
    EXPECT_TRUE(debug->isVisible());
    EXPECT_FALSE(main->isEnabled()) << "the main window waits for the run";
    EXPECT_FALSE(debug->tmrKeepAlive()->isActive()) << "keep-alive is off in the options";
    // Stopped on the program's first line, marked.
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_CALC");
    EXPECT_EQ(debug->RInfo().Line, 4);
    EXPECT_EQ(debug->txtSource()->ListCount(), 7);
    EXPECT_TRUE(Marked(debug, 3, rmLine));
    EXPECT_EQ(MarkedRows(debug, rmLine), 1);
    // The debugger's own marks, never the editor's numbered bookmarks.
    EXPECT_EQ(debug->txtSource()->GetListRowMarks(3) & (RowMarkBit(rm1) | RowMarkBit(rm2)), 0);
    // The popup copies and selects the source, then sets and clears breakpoints.
    QStringList popup;
    for (QAction* a : debug->txtSource()->actions())
        popup << a->text();
    EXPECT_EQ(popup, (QStringList{"コピー(&C)", "すべて選択(&L)", "", "ブレークポイントを追加",
                                  "ブレークポイントを解除"}));
    Trigger(debug, "actSelectAll");
    Trigger(debug, "actCopy");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("PROCEDURE QS_DBG_CALC"))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(Log(debug).contains("  TEASHOP.QS_DBG_CALC"));
    EXPECT_TRUE(Log(debug).contains("Line       : 4"));
    // The unit's variables, found by themselves, each once.
    EXPECT_EQ(Value(debug, "2", "A"), "4");
    EXPECT_EQ(Value(debug, "2", "T"), "0");
    EXPECT_EQ(Value(debug, "2", "B"), "(null)");

    // A breakpoint on line 5 from the margin; continuing stops there.
    MarginClick(debug, 4);
    EXPECT_TRUE(Marked(debug, 4, rmBreak));
    Trigger(debug, "actExec");
    EXPECT_EQ(debug->RInfo().Line, 5);
    EXPECT_EQ(debug->RInfo().Reason, 3);
    // The log's numbers carry their meaning.
    EXPECT_TRUE(Log(debug).contains("Reason     : 3 (ブレークポイント)"))
        << Log(debug).join('|').toStdString();
    EXPECT_TRUE(Log(debug).contains("Namespace  : 1 (パッケージ仕様部またはトップレベルのプログラム)"))
        << Log(debug).join('|').toStdString();
    EXPECT_FALSE(Marked(debug, 3, rmLine));
    EXPECT_TRUE(Marked(debug, 4, rmLine));
    EXPECT_EQ(Value(debug, "2", "T"), "5");

    // Into the function: its source, the call stack two deep, its variables.
    Trigger(debug, "actAnyCall");
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_TWICE");
    EXPECT_EQ(debug->Depth().Count(), 3);
    EXPECT_EQ(debug->txtSource()->GetLine(3, 100), "  R := P * 2;");
    EXPECT_EQ(MarkedRows(debug, rmBreak), 0) << "the breakpoint is the caller's";
    const QStringList log = Log(debug);
    EXPECT_EQ(log.mid(log.indexOf("<コールスタック情報>") + 1),
              (QStringList{"  TEASHOP.QS_DBG_CALC", "    TEASHOP.QS_DBG_TWICE"}));
    EXPECT_EQ(Value(debug, "3", "P"), "5");
    Trigger(debug, "actNextLine");
    EXPECT_EQ(Value(debug, "3", "R"), "10");
    // Change R: the function returns what the user set.
    const int r = Row(debug, "3", "R");
    ASSERT_GT(r, 0);
    debug->grdVariable()->SetEditText(2, r, "R - 3");
    EXPECT_EQ(Value(debug, "3", "R"), "7");
    // An IN parameter cannot be written: the message, and the value read back.
    debug->grdVariable()->SetEditText(2, Row(debug, "3", "P"), "1");
    EXPECT_EQ(ok.texts().value(0), "その変数に値を書き込むことはできません。");
    EXPECT_EQ(Value(debug, "3", "P"), "5");

    // Out to the caller: the frame-3 rows go, T holds the returned value.
    Trigger(debug, "actAnyReturn");
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_CALC");
    EXPECT_EQ(debug->RInfo().Line, 6);
    EXPECT_EQ(debug->Depth().Count(), 2);
    EXPECT_EQ(Row(debug, "3", "R"), -1);
    EXPECT_EQ(Value(debug, "2", "T"), "7");
    EXPECT_TRUE(Marked(debug, 4, rmBreak));
    // The margin clears the breakpoint again.
    MarginClick(debug, 4);
    EXPECT_FALSE(Marked(debug, 4, rmBreak));

    // Continue to the end: the window closes and the out value is listed.
    Trigger(debug, "actExec");
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_TRUE(ok.texts().contains("プログラムを実行しました。")) << ok.texts().join('|').toStdString();
    EXPECT_TRUE(window->txtOutput()->toPlainText().contains("B : 14"))
        << window->txtOutput()->toPlainText().toStdString();
}

TEST_F(DebugRunTest, AbortMidRunLeavesBothSessionsUsable)
{
    TfrmExecProc* window = OpenRunner();
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter yes([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    AppOption.KeepAliveEnabled = true;
    AppOption.KeepAliveInterval = 60;
    TfrmDebug* debug = StartDebug(window, "3");
    ASSERT_NE(debug, nullptr);
    ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_CALC");
    // A keep-alive tick while the target is stopped runs on the debug session and keeps the timer.
    ASSERT_TRUE(debug->tmrKeepAlive()->isActive());
    EXPECT_EQ(debug->tmrKeepAlive()->interval(), 60000);
    debug->tmrKeepAliveTimer();
    EXPECT_TRUE(debug->tmrKeepAlive()->isActive());
    MarginClick(debug, 5);
    ASSERT_TRUE(Marked(debug, 5, rmBreak));
    // Closing the window asks to end the debugging; Yes runs the program out.
    debug->close();
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_TRUE(yes.texts().contains("デバッグを終了しますか？"));
    // The run ends as finished, never with the debug error warning.
    EXPECT_EQ(yes.texts(), (QStringList{"デバッグを終了しますか？", "プログラムを実行しました。"}));
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_TRUE(main->isEnabled());
    // Both sessions answer, and the main one is no longer debugged.
    for (TqzConnection* c : {w->Session().dbsMain, w->Session().dbsBG}) {
        TqzQuery q;
        q.setConnection(c);
        q.setSQL(QStringLiteral("SELECT QS_DBG_TWICE(21) FROM DUAL"));
        q.open();
        EXPECT_EQ(q.fields(0).asWideString(), "42");
    }
    EXPECT_TRUE(window->txtOutput()->toPlainText().contains("B : 15"))
        << window->txtOutput()->toPlainText().toStdString();
}

// A procedure with a record, a collection and DML on a table with a trigger, which fails
// on a zero divisor; a package with state.
const QStringList kWork = {
    "CREATE TABLE QS_DBG_LOG (N NUMBER, NOTE VARCHAR2(20))",
    "CREATE OR REPLACE TRIGGER QS_DBG_TRG\n"
    "BEFORE INSERT ON QS_DBG_LOG\n"
    "FOR EACH ROW\n"
    "BEGIN\n"
    "  :NEW.NOTE := 'T' || :NEW.N;\n"
    "END;",
    "CREATE OR REPLACE PROCEDURE QS_DBG_WORK(A IN NUMBER) IS\n"
    "  TYPE T_ITEM IS RECORD (NAME VARCHAR2(20), QTY NUMBER);\n"
    "  TYPE T_LIST IS TABLE OF NUMBER INDEX BY BINARY_INTEGER;\n"
    "  V_ITEM T_ITEM;\n"
    "  V_LIST T_LIST;\n"
    "BEGIN\n"
    "  V_ITEM.NAME := 'TEA';\n"
    "  V_LIST(1) := 10;\n"
    "  V_LIST(2) := 20;\n"
    "  INSERT INTO QS_DBG_LOG (N) VALUES (A);\n"
    "  V_ITEM.QTY := 100 / A;\n"
    "END;",
    "CREATE OR REPLACE PACKAGE QS_DBG_PKG IS\n"
    "  G NUMBER := 0;\n"
    "  PROCEDURE BUMP(A IN NUMBER);\n"
    "END;",
    "CREATE OR REPLACE PACKAGE BODY QS_DBG_PKG IS\n"
    "  PROCEDURE BUMP(A IN NUMBER) IS\n"
    "  BEGIN\n"
    "    G := G + A;\n"
    "  END;\n"
    "END;",
};

class DebugSessionRunsTest : public DebugRunTest
{
protected:
    void SetUp() override
    {
        DebugRunTest::SetUp();
        for (const QString& statement : kWork)
            w->ExecuteSQL(statement);
    }
    static ScriptedPrompter::Answer YesOrOK()
    {
        return [](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        };
    }
    // The messages shown since `from`.
    static QStringList Since(const ScriptedPrompter& p, qsizetype from) { return p.texts().mid(from); }
};

TEST_F(DebugSessionRunsTest, EveryRunOfASessionStopsTriggersRecordsExceptionsAndAbort)
{
    TfrmExecProc* window = OpenRunner(QStringLiteral("QS_DBG_WORK"));
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter answer(YesOrOK());

    // Run 1: stops at its first line; a breakpoint, watched parts of a record and a
    // collection, then into the trigger.
    TfrmDebug* debug = StartDebug(window, "1");
    ASSERT_NE(debug, nullptr);
    ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_WORK");
    EXPECT_EQ(debug->RInfo().Line, 7);
    MarginClick(debug, 9);
    Trigger(debug, "actExec");
    EXPECT_EQ(debug->RInfo().Line, 10);
    EXPECT_EQ(debug->RInfo().Reason, 3);
    EXPECT_EQ(Watch(debug, "2", "V_ITEM.NAME"), "TEA");
    EXPECT_EQ(Watch(debug, "2", "V_ITEM.QTY"), "(null)");
    EXPECT_EQ(Watch(debug, "2", "V_LIST(2)"), "20");
    EXPECT_EQ(Watch(debug, "2", "V_LIST.COUNT"), "2");
    EXPECT_EQ(Watch(debug, "2", "V_LIST(7)"), QString::fromUtf8(kUnreadableValue));
    MarginClick(debug, 9);
    EXPECT_FALSE(Marked(debug, 9, rmBreak));
    // The trigger's lines are those of its stored source, from its TRIGGER line.
    Trigger(debug, "actAnyCall");
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_TRG");
    EXPECT_EQ(debug->RInfo().Line, 5);
    EXPECT_EQ(debug->txtSource()->GetLine(0, 100), "TRIGGER QS_DBG_TRG");
    EXPECT_EQ(debug->txtSource()->GetLine(4, 100), "  :NEW.NOTE := 'T' || :NEW.N;");
    EXPECT_TRUE(Marked(debug, 4, rmLine));
    // A breakpoint on the trigger's statement line is taken; on its BEGIN line it is not.
    MarginClick(debug, 3);
    EXPECT_TRUE(answer.texts().contains("この行にブレークポイントは設定できません。"));
    EXPECT_FALSE(Marked(debug, 3, rmBreak));
    Trigger(debug, "actExec");
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_EQ(answer.texts().last(), "プログラムを実行しました。");

    // Run 2 in the same session: stops at its first line again, then 実行 stops where the
    // exception is raised; the failure undoes the call's insert and is reported as one.
    qsizetype shown = answer.texts().size();
    debug = StartDebug(window, "0");
    ASSERT_NE(debug, nullptr);
    ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_WORK") << "the second run is not stopped";
    EXPECT_EQ(debug->RInfo().Line, 7);
    Trigger(debug, "actExec");
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_WORK");
    EXPECT_EQ(debug->RInfo().Line, 11);
    EXPECT_EQ(debug->RInfo().Reason, 11);
    EXPECT_TRUE(Log(debug).contains("Reason     : 11 (例外の発生)")) << Log(debug).join('|').toStdString();
    EXPECT_TRUE(Marked(debug, 10, rmLine));
    Trigger(debug, "actExec");
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_EQ(window->ExecStatus.load(), esEndError);
    const QStringList failure = Since(answer, shown);
    ASSERT_EQ(failure.size(), 1) << failure.join('|').toStdString();
    EXPECT_TRUE(failure.first().startsWith("ORA-01476")) << failure.first().toStdString();
    EXPECT_TRUE(failure.first().contains("ORA-06512: at \"TEASHOP.QS_DBG_WORK\", line 11"))
        << failure.first().toStdString();
    EXPECT_TRUE(window->txtOutput()->toPlainText().contains("ORA-01476"));
    // Run 1's row stays in the open transaction of the same session; run 2's is gone.
    EXPECT_TRUE(w->Session().dbsMain->connected());
    EXPECT_EQ(SourceEditorFixture::Value(QStringLiteral("SELECT COUNT(*) FROM QS_DBG_LOG")), "1");
    EXPECT_EQ(SourceEditorFixture::Value(QStringLiteral("SELECT NOTE FROM QS_DBG_LOG")), "T1");

    // Run 3: into the trigger, three deep, then the window's close ends the run.
    shown = answer.texts().size();
    debug = StartDebug(window, "2");
    ASSERT_NE(debug, nullptr);
    ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_WORK");
    MarginClick(debug, 9);
    Trigger(debug, "actExec");
    ASSERT_EQ(debug->RInfo().Line, 10);
    Trigger(debug, "actAnyCall");
    ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_TRG");
    EXPECT_EQ(debug->Depth().Count(), 3);
    debug->close();
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_EQ(Since(answer, shown), (QStringList{"デバッグを終了しますか？", "プログラムを実行しました。"}));
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_EQ(SourceEditorFixture::Value(QStringLiteral("SELECT COUNT(*) FROM QS_DBG_LOG")), "2");
}

// A debug run that never ends by itself: while the debugger waits for it, Escape or 終了 stops
// its call, and so does the kill of its session from another one; each ends the debug run with
// the call's error, and the window answers meanwhile.
TEST_F(DebugRunTest, AnEndlessRunIsEndedByEscapeItsEndButtonOrTheKillOfItsSession)
{
    w->ExecuteSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE QS_DBG_SPIN(A IN NUMBER) IS\n"
                                 "  N NUMBER := 0;\n"
                                 "BEGIN\n"
                                 "  LOOP\n"
                                 "    N := N + A;\n"
                                 "  END LOOP;\n"
                                 "END;"));
    const QString sid =
        SourceEditorFixture::Value(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    auto admin = Open(QStringLiteral("QSADMIN"));
    TfrmExecProc* window = OpenRunner(QStringLiteral("QS_DBG_SPIN"));
    ASSERT_NE(window, nullptr);
    const struct
    {
        const char* name;
        std::function<void(TfrmDebug*)> stop;
        const char* error;
        bool sessionKept;
    } cases[] = {
        {"Escape", [](TfrmDebug* debug) { QTest::keyClick(debug->txtSource(), Qt::Key_Escape); }, "ORA-01013",
         true},
        {"終了", [](TfrmDebug* debug) { debug->action(QStringLiteral("actAbort"))->trigger(); }, "ORA-01013",
         true},
        {"kill",
         [&](TfrmDebug*) {
             TqzQuery q;
             q.setConnection(admin->dbsMain);
             q.setSQL(QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = ") + sid);
             q.open();
             const QString serial = q.fields(0).asWideString();
             q.close();
             admin->ExecuteSQL(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(sid, serial));
         },
         "ORA-00028", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        TfrmDebug* debug = StartDebug(window, "1");
        ASSERT_NE(debug, nullptr);
        ASSERT_EQ(debug->RInfo().PRG_Name, "QS_DBG_SPIN");
        // 実行 runs into the loop; the window is alive while it waits, with only 終了 to click.
        bool waiting = false;
        bool onlyEnd = false;
        QTimer::singleShot(300, debug, [&] {
            waiting = debug->Waiting();
            onlyEnd = !debug->action(QStringLiteral("actNextLine"))->isEnabled() &&
                      debug->action(QStringLiteral("actAbort"))->isEnabled();
            c.stop(debug);
        });
        Trigger(debug, "actExec");
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(onlyEnd);
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->Debugger() == nullptr; }, 20000))
            << ok.texts().join('|').toStdString();
        EXPECT_TRUE(main->isEnabled());
        EXPECT_EQ(window->ExecStatus.load(), esEndError);
        ASSERT_EQ(ok.texts().size(), 1) << ok.texts().join('|').toStdString();
        EXPECT_TRUE(ok.texts().first().startsWith(QLatin1String(c.error)))
            << ok.texts().first().toStdString();
        EXPECT_EQ(w->Session().dbsMain->connected(), c.sessionKept);
        EXPECT_FALSE(window->DebugRunning());
    }
}

// A close of the program asked for while the debugger waits for its target: nothing goes under
// the waiting call. The close stops the target, and the program closes once the run has ended;
// Escape pressed meanwhile, or the target ending by itself at the same time, changes nothing.
class DebugCloseTest : public DebugRunTest
{
protected:
    void SetUp() override
    {
        DebugRunTest::SetUp();
        w->ExecuteSQL(QStringLiteral("CREATE TABLE QS_DBG_GO (N NUMBER)"));
        w->ExecuteSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE QS_DBG_UNTIL(A IN NUMBER) IS\n"
                                     "  N NUMBER := 0;\n"
                                     "BEGIN\n"
                                     "  LOOP\n"
                                     "    SELECT COUNT(*) INTO N FROM QS_DBG_GO;\n"
                                     "    EXIT WHEN N >= A;\n"
                                     "  END LOOP;\n"
                                     "END;"));
    }

    // Starts the debug run, stopped in the loop's procedure; 実行 runs into the loop, and while
    // the debugger waits, `request` asks for the close and `then` follows. The run must end, then
    // the main window close; the messages shown on the way.
    QStringList CloseWhileWaiting(const std::function<void(TfrmDebug*)>& request,
                                  const std::function<void(TfrmDebug*)>& then)
    {
        const QPointer<TfrmExecProc> window = OpenRunner(QStringLiteral("QS_DBG_UNTIL"));
        EXPECT_NE(window, nullptr);
        if (!window)
            return {};
        const ScriptedPrompter ok([this](QDialog& d) {
            boxesAbove << d.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
            return ScriptedPrompter::press(d, IDOK);
        });
        const QPointer<TfrmDebug> debug = StartDebug(window, "1");
        EXPECT_NE(debug, nullptr);
        if (!debug)
            return {};
        EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_UNTIL");
        bool waiting = false;
        bool deferred = false;
        QTimer::singleShot(300, debug, [&] {
            waiting = debug->Waiting();
            request(debug);
            // Nothing has closed: the debugger's call is still waited for.
            deferred =
                main->isVisible() && debug && debug->isVisible() && window && TqzLocalWait::ClosePending();
            then(debug);
        });
        Trigger(debug, "actExec");
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(deferred);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 20000))
            << ok.texts().join('|').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window && !debug; }, 20000));
        EXPECT_FALSE(TqzLocalWait::ClosePending());
        return ok.texts();
    }

    // The program's end asked for by `close` while the debugger is paused in the program, with
    // work left open on the main session: the messages shown, the settling answered No.
    QStringList EndProgramWhilePaused(const std::function<void()>& close)
    {
        const TqzGuiCallRunner runner;
        w->ExecuteSQL(QStringLiteral("INSERT INTO QS_DBG_GO VALUES (7)"));
        const QPointer<TfrmExecProc> window = OpenRunner();
        EXPECT_NE(window, nullptr);
        if (!window)
            return {};
        QStringList shown;
        bool runEndedFirst = true;
        const ScriptedPrompter answer([&](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            // The open work is settled once the debug run has ended, never under it.
            if (box.button(IDCANCEL))
                runEndedFirst = runEndedFirst && window && !window->Debugger() && !window->DebugRunning();
            shown << box.text();
            return ScriptedPrompter::press(d, box.button(IDNO) ? IDNO : IDOK);
        });
        const QPointer<TfrmDebug> debug = StartDebug(window, "3");
        EXPECT_NE(debug, nullptr);
        if (!debug)
            return {};
        EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_CALC");
        EXPECT_FALSE(debug->Waiting());
        close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 30000))
            << shown.join('|').toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window && !debug; }, 20000));
        EXPECT_TRUE(runEndedFirst);
        EXPECT_FALSE(TqzLocalWait::ClosePending());
        // Rolled back as answered: the row is not there for another session.
        auto other = Open(QStringLiteral("TEASHOP"));
        TqzQuery q;
        q.setConnection(other->dbsMain);
        q.setSQL(QStringLiteral("SELECT COUNT(*) FROM QS_DBG_GO"));
        q.open();
        EXPECT_EQ(q.fields(0).asInteger(), 0);
        return shown;
    }

    QList<bool> boxesAbove; // for each box, whether it stood above the windows that stay on top
};

TEST_F(DebugCloseTest, TheMainWindowsCloseButtonStopsTheRunThenEscapeAndTheProgramClosesAfterIt)
{
    const QStringList shown =
        CloseWhileWaiting([this](TfrmDebug*) { main->windowHandle()->close(); },
                          [](TfrmDebug* debug) { QTest::keyClick(debug->txtSource(), Qt::Key_Escape); });
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.first().startsWith(QLatin1String("ORA-01013"))) << shown.first().toStdString();
    // Shown while the debugger, which stays on top, is still there: the box stands above it.
    EXPECT_EQ(boxesAbove, QList<bool>{true});
}

// The debugger's own close while the target runs stops it; the window closes with the run.
TEST_F(DebugCloseTest, TheDebuggersCloseButtonWhileTheTargetRunsStopsItAndTheProgramStays)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "the debugger's close while its target runs");
    const QPointer<TfrmExecProc> window = OpenRunner(QStringLiteral("QS_DBG_UNTIL"));
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    const QPointer<TfrmDebug> debug = StartDebug(window, "1");
    ASSERT_NE(debug, nullptr);
    bool waiting = false;
    QTimer::singleShot(300, debug, [&] {
        waiting = debug->Waiting();
        debug->windowHandle()->close();
    });
    Trigger(debug, "actExec");
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !debug && !window->DebugRunning(); }, 20000));
    ASSERT_EQ(ok.texts().size(), 1) << ok.texts().join('|').toStdString();
    EXPECT_TRUE(ok.texts().first().startsWith(QLatin1String("ORA-01013")))
        << ok.texts().first().toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isEnabled());
    EXPECT_FALSE(TqzLocalWait::ClosePending());
}

// The program's end while the debugger is paused in the program: the debug run ends first (its
// target run out, as 終了 does), then the open work is settled and the program closes.
TEST_F(DebugCloseTest, TheMainWindowsCloseButtonWhilePausedEndsTheRunThenSettlesTheWork)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "the main window's close while paused");
    const QStringList shown = EndProgramWhilePaused([this] { main->windowHandle()->close(); });
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("プログラムを実行しました。"));
    EXPECT_TRUE(shown.last().contains(QStringLiteral("COMMIT されていない変更があります")))
        << shown.last().toStdString();
}

TEST_F(DebugCloseTest, FileExitWhilePausedEndsTheRunThenSettlesTheWork)
{
    const TestWatchdog watchdog(std::chrono::seconds(90), "ファイル → 終了 while paused");
    const QStringList shown =
        EndProgramWhilePaused([this] { main->Action(QStringLiteral("actFileExit"))->trigger(); });
    ASSERT_EQ(shown.size(), 2) << shown.join('|').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("プログラムを実行しました。"));
    EXPECT_TRUE(shown.last().contains(QStringLiteral("COMMIT されていない変更があります")))
        << shown.last().toStdString();
}

TEST_F(DebugCloseTest, TheExitCommandWhileTheTargetEndsByItselfClosesTheProgramAfterTheRun)
{
    auto admin = Open(QStringLiteral("TEASHOP"));
    const QStringList shown =
        CloseWhileWaiting([this](TfrmDebug*) { main->Action(QStringLiteral("actFileExit"))->trigger(); },
                          [&](TfrmDebug*) {
                              admin->ExecuteSQL(QStringLiteral("INSERT INTO QS_DBG_GO VALUES (1)"));
                              admin->ExecuteSQL(QStringLiteral("COMMIT"));
                          });
    // Whichever came first, the stop or the end, the run ended with its one message.
    ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.first().startsWith(QLatin1String("ORA-01013")) ||
                shown.first() == QLatin1String("プログラムを実行しました。"))
        << shown.first().toStdString();
}

// Cursors handed back by a function and by an OUT parameter.
const QStringList kCursors = {
    "CREATE TABLE QS_DBG_ITEM (N NUMBER, LABEL VARCHAR2(20))",
    "INSERT INTO QS_DBG_ITEM VALUES (1, 'one')",
    "INSERT INTO QS_DBG_ITEM VALUES (2, 'two')",
    "INSERT INTO QS_DBG_ITEM VALUES (3, 'three')",
    "COMMIT",
    "CREATE OR REPLACE PACKAGE QS_DBG_CUR IS\n"
    "  FUNCTION ITEMS(A IN NUMBER) RETURN SYS_REFCURSOR;\n"
    "  PROCEDURE OPEN_ITEMS(A IN NUMBER, P_ROWS OUT SYS_REFCURSOR);\n"
    "END;",
    "CREATE OR REPLACE PACKAGE BODY QS_DBG_CUR IS\n"
    "  FUNCTION ITEMS(A IN NUMBER) RETURN SYS_REFCURSOR IS\n"
    "    C SYS_REFCURSOR;\n"
    "  BEGIN\n"
    "    OPEN C FOR SELECT N, LABEL FROM QS_DBG_ITEM WHERE N <= A ORDER BY N;\n"
    "    RETURN C;\n"
    "  END;\n"
    "  PROCEDURE OPEN_ITEMS(A IN NUMBER, P_ROWS OUT SYS_REFCURSOR) IS\n"
    "  BEGIN\n"
    "    OPEN P_ROWS FOR SELECT N, LABEL FROM QS_DBG_ITEM WHERE N <= A ORDER BY N;\n"
    "    DBMS_OUTPUT.PUT_LINE('opened ' || A);\n"
    "  END;\n"
    "END;",
};

TEST_F(DebugRunTest, ADebugRunListsTheRowsOfACursorAsThePlainRunDoes)
{
    for (const QString& statement : kCursors)
        w->ExecuteSQL(statement);
    TfrmExecProc* window =
        OpenRunner(QStringLiteral("QS_DBG_CUR"), {QStringLiteral("TEASHOP"), QStringLiteral("PACKAGE")});
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    const struct
    {
        const char* subprogram;
        QStringList rows; // the cursor's lines in the output
    } cases[] = {
        {"ITEMS", {"RESULT :", "N\tLABEL", "1\tone", "2\ttwo"}},
        {"OPEN_ITEMS", {"P_ROWS :", "N\tLABEL", "1\tone", "2\ttwo"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subprogram);
        window->cmbObj()->setCurrentIndex(window->cmbObj()->findText(QLatin1String(c.subprogram)));
        TfrmDebug* debug = StartDebug(window, "2");
        ASSERT_NE(debug, nullptr);
        EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_CUR");
        Trigger(debug, "actExec");
        QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
        EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
        EXPECT_EQ(ok.texts().last(), "プログラムを実行しました。");
        const QString debugged = window->txtOutput()->toPlainText();
        EXPECT_TRUE(debugged.contains(c.rows.join('\n'))) << debugged.toStdString();
        EXPECT_TRUE(window->grdCursor()->isVisible());
        // The plain run of the same values lists the same.
        QTest::mouseClick(window->btnExec(), Qt::LeftButton);
        EXPECT_EQ(ok.texts().last(), "プログラムを実行しました。");
        EXPECT_EQ(window->txtOutput()->toPlainText(), debugged);
    }
}

TEST_F(DebugSessionRunsTest, RecompiledForDebugAfterAPlainRunOfThePackage)
{
    TfrmExecProc* window =
        OpenRunner(QStringLiteral("QS_DBG_PKG"), {QStringLiteral("TEASHOP"), QStringLiteral("PACKAGE")});
    ASSERT_NE(window, nullptr);
    const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    // A plain run gives the session the package's state.
    ASSERT_TRUE(TypeA(window, "1"));
    QTest::mouseClick(window->btnExec(), Qt::LeftButton);
    ASSERT_EQ(ok.texts(), QStringList{"プログラムを実行しました。"});
    // Recompiled with debug information, the debug run of the same session still runs.
    AppOption.DebugCompile = true;
    TfrmDebug* debug = StartDebug(window, "2");
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_PKG");
    EXPECT_EQ(debug->RInfo().Line, 4);
    Trigger(debug, "actExec");
    QTRY_VERIFY_WITH_TIMEOUT(window->Debugger() == nullptr, 20000);
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_EQ(ok.texts().mid(1), QStringList{"プログラムを実行しました。"});
}

} // namespace
