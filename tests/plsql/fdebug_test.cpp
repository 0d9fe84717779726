// A debug run through the execution window on the sample database: the call runs on a worker
// thread of the main session, the debugger drives it from the background session; breakpoints
// from the margin, stepping in and out, the call stack and the variables read and changed,
// and an abort that leaves both sessions usable.

#include "sourcefixture.h"

#include "../support/qstringprint.h"
#include "editor/hestrings.h"
#include "plsql/execparams.h"
#include "plsql/fdebug.h"
#include "plsql/fexecproc.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>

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

    TfrmExecProc* OpenRunner()
    {
        Select(w, {"TEASHOP"});
        SelectItems(w, {"QS_DBG_CALC"});
        w->mnuObjectClick();
        w->Action(QStringLiteral("actExec"))->trigger();
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmExecProc*>(sub->widget()) : nullptr;
    }

    // Types the value of A and starts the debug run; the debugger opens stopped in the program.
    TfrmDebug* StartDebug(TfrmExecProc* window, const QString& a)
    {
        QTreeWidgetItem* node = nullptr;
        const TqzParamOrder order(*window->lstParam());
        for (QTreeWidgetItem* n : order.Nodes())
            if (GetDisplayName(n) == QLatin1String("A"))
                node = n;
        if (!node)
            return nullptr;
        TqzTreeView* tree = window->lstParam();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        QTest::keyClicks(window->txtParam(), a);
        EXPECT_TRUE(window->btnDebug()->isEnabled());
        QTest::mouseClick(window->btnDebug(), Qt::LeftButton);
        return window->Debugger();
    }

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
    EXPECT_TRUE(Marked(debug, 3, rm1));
    EXPECT_EQ(MarkedRows(debug, rm1), 1);
    EXPECT_TRUE(Log(debug).contains("  TEASHOP.QS_DBG_CALC"));
    EXPECT_TRUE(Log(debug).contains("Line       : 4"));
    // The unit's variables, found by themselves, each once.
    EXPECT_EQ(Value(debug, "2", "A"), "4");
    EXPECT_EQ(Value(debug, "2", "T"), "0");
    EXPECT_EQ(Value(debug, "2", "B"), "(null)");

    // A breakpoint on line 5 from the margin; continuing stops there.
    MarginClick(debug, 4);
    EXPECT_TRUE(Marked(debug, 4, rm2));
    Trigger(debug, "actExec");
    EXPECT_EQ(debug->RInfo().Line, 5);
    EXPECT_EQ(debug->RInfo().Reason, 3);
    EXPECT_FALSE(Marked(debug, 3, rm1));
    EXPECT_TRUE(Marked(debug, 4, rm1));
    EXPECT_EQ(Value(debug, "2", "T"), "5");

    // Into the function: its source, the call stack two deep, its variables.
    Trigger(debug, "actAnyCall");
    EXPECT_EQ(debug->RInfo().PRG_Name, "QS_DBG_TWICE");
    EXPECT_EQ(debug->Depth().Count(), 3);
    EXPECT_EQ(debug->txtSource()->GetLine(3, 100), "  R := P * 2;");
    EXPECT_EQ(MarkedRows(debug, rm2), 0) << "the breakpoint is the caller's";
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
    EXPECT_TRUE(Marked(debug, 4, rm2));
    // The margin clears the breakpoint again.
    MarginClick(debug, 4);
    EXPECT_FALSE(Marked(debug, 4, rm2));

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
    ASSERT_TRUE(Marked(debug, 5, rm2));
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

} // namespace
