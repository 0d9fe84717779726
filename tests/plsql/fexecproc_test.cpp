// The stored program execution window on the sample database, opened from the object list
// and the source editor and driven by real clicks and keys: the parameter tree of a package's
// overloads, in, out and in/out values, BOOLEAN and CHAR results, a REF CURSOR's rows in the
// grid, DBMS_OUTPUT lines, a raised exception, hostile names, and the connection after the
// session of a debug run was killed.

#include "sourcefixture.h"

#include "../support/hostilenames.h"
#include "../support/qstringprint.h"
#include "common/qzsubdialogs.h"
#include "grid/qzdbgrid.h"
#include "platform/db/qzconnection.h"
#include "plsql/execblock.h"
#include "plsql/execparams.h"
#include "plsql/fdebug.h"
#include "plsql/fexecproc.h"
#include "scheduler/windows/fjoblist.h"
#include "scheduler/windows/jobwindows.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "sqlexec/fsql.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

const QStringList kFixture = {
    "CREATE TABLE QS_RUN_ITEM (N NUMBER(5), LABEL VARCHAR2(20))",
    "INSERT INTO QS_RUN_ITEM VALUES (1, 'item one')",
    "INSERT INTO QS_RUN_ITEM VALUES (2, 'item two')",
    "INSERT INTO QS_RUN_ITEM VALUES (3, 'item three')",
    "COMMIT",
    "CREATE OR REPLACE PACKAGE QS_RUN_PKG AS\n"
    "  PROCEDURE CALC(P_IN IN NUMBER, P_OUT OUT VARCHAR2, P_IO IN OUT NUMBER, P_CODE OUT CHAR,\n"
    "                 P_FLAG OUT BOOLEAN);\n"
    "  PROCEDURE CALC(P_TEXT IN VARCHAR2);\n"
    "  FUNCTION LIST_ITEMS(P_MAX IN NUMBER) RETURN SYS_REFCURSOR;\n"
    "  PROCEDURE OPEN_ITEMS(P_MAX IN NUMBER, P_ROWS OUT SYS_REFCURSOR);\n"
    "  PROCEDURE FAIL(P_CODE IN NUMBER);\n"
    "END QS_RUN_PKG;",
    "CREATE OR REPLACE PACKAGE BODY QS_RUN_PKG AS\n"
    "  PROCEDURE CALC(P_IN IN NUMBER, P_OUT OUT VARCHAR2, P_IO IN OUT NUMBER, P_CODE OUT CHAR,\n"
    "                 P_FLAG OUT BOOLEAN) IS\n"
    "  BEGIN\n"
    "    P_OUT := 'got ' || P_IN || '  ';\n"
    "    P_IO := P_IO * 2;\n"
    "    P_CODE := 'AB  ';\n"
    "    P_FLAG := P_IN > 0;\n"
    "    DBMS_OUTPUT.PUT_LINE('calc ' || P_IN);\n"
    "    DBMS_OUTPUT.PUT_LINE('done');\n"
    "  END CALC;\n"
    "  PROCEDURE CALC(P_TEXT IN VARCHAR2) IS\n"
    "  BEGIN\n"
    "    DBMS_OUTPUT.PUT_LINE('text ' || P_TEXT);\n"
    "  END CALC;\n"
    "  FUNCTION LIST_ITEMS(P_MAX IN NUMBER) RETURN SYS_REFCURSOR IS\n"
    "    C SYS_REFCURSOR;\n"
    "  BEGIN\n"
    "    OPEN C FOR SELECT N, LABEL FROM QS_RUN_ITEM WHERE N <= P_MAX ORDER BY N;\n"
    "    RETURN C;\n"
    "  END LIST_ITEMS;\n"
    "  PROCEDURE OPEN_ITEMS(P_MAX IN NUMBER, P_ROWS OUT SYS_REFCURSOR) IS\n"
    "  BEGIN\n"
    "    OPEN P_ROWS FOR SELECT N, LABEL FROM QS_RUN_ITEM WHERE N <= P_MAX ORDER BY N;\n"
    "    DBMS_OUTPUT.PUT_LINE('opened ' || P_MAX);\n"
    "  END OPEN_ITEMS;\n"
    "  PROCEDURE FAIL(P_CODE IN NUMBER) IS\n"
    "  BEGIN\n"
    "    DBMS_OUTPUT.PUT_LINE('before failure');\n"
    "    RAISE_APPLICATION_ERROR(-20001, 'boom ' || P_CODE);\n"
    "  END FAIL;\n"
    "END QS_RUN_PKG;",
    "CREATE OR REPLACE FUNCTION QS_RUN_TWICE(P_N IN NUMBER, P_ON IN BOOLEAN) RETURN NUMBER IS\n"
    "BEGIN\n"
    "  IF P_ON THEN RETURN P_N * 2; END IF;\n"
    "  RETURN P_N;\n"
    "END QS_RUN_TWICE;",
    "CREATE OR REPLACE TYPE QS_RUN_PT AS OBJECT (X NUMBER, Y VARCHAR2(10))",
    "CREATE OR REPLACE TYPE QS_RUN_VA AS VARRAY(3) OF NUMBER",
    "CREATE OR REPLACE PROCEDURE QS_RUN_SHAPE(P_PT IN OUT QS_RUN_PT, P_VA IN QS_RUN_VA) IS\n"
    "BEGIN\n"
    "  DBMS_OUTPUT.PUT_LINE('x ' || P_PT.X || ' second ' || P_VA(2));\n"
    "  P_PT.Y := 'y' || P_PT.X;\n"
    "END QS_RUN_SHAPE;",
    "CREATE OR REPLACE PROCEDURE QS_RUN_NOARGS IS\n"
    "BEGIN\n"
    "  DBMS_OUTPUT.PUT_LINE('no arguments');\n"
    "END QS_RUN_NOARGS;",
};

class ExecProcTest : public SourceEditorFixture
{
protected:
    void SetUp() override
    {
        SourceEditorFixture::SetUp();
        for (const QString& statement : kFixture)
            w->ExecuteSQL(statement);
    }

    TfrmExecProc* ActiveRunner() const
    {
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<TfrmExecProc*>(sub->widget()) : nullptr;
    }
    int RunnerCount() const
    {
        int count = 0;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            count += qobject_cast<TfrmExecProc*>(sub->widget()) ? 1 : 0;
        return count;
    }
    // Opens the window as the object list's run command does, for the item of that name.
    TfrmExecProc* RunFromList(const QString& name)
    {
        Select(w, {"TEASHOP"});
        SelectItems(w, {name});
        w->mnuObjectClick();
        QAction* run = w->Action(QStringLiteral("actExec"));
        EXPECT_TRUE(run->isEnabled());
        run->trigger();
        return ActiveRunner();
    }
    static QTreeWidgetItem* Param(TfrmExecProc* window, const QString& displayName)
    {
        const TqzParamOrder order(*window->lstParam());
        for (QTreeWidgetItem* node : order.Nodes())
            if (GetDisplayName(node) == displayName)
                return node;
        return nullptr;
    }
    // Clicks the node's row and types the value into the editor that opens over it.
    static void Type(TfrmExecProc* window, const QString& displayName, const QString& value)
    {
        QTreeWidgetItem* node = Param(window, displayName);
        ASSERT_NE(node, nullptr) << displayName.toStdString();
        TqzTreeView* tree = window->lstParam();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(tree->currentItem(), node);
        ASSERT_TRUE(window->txtParam()->isVisible());
        QTest::keyClick(window->txtParam(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->txtParam(), Qt::Key_Delete);
        QTest::keyClicks(window->txtParam(), value);
    }
    // Clicks 実行 and answers the messages; returns their texts.
    static QStringList Run(TfrmExecProc* window)
    {
        const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        QTest::mouseClick(window->btnExec(), Qt::LeftButton);
        return ok.texts();
    }
    static QStringList Output(TfrmExecProc* window)
    {
        return window->txtOutput()->toPlainText().split(QLatin1Char('\n'));
    }
    static QStringList Texts(const QTreeWidget* tree)
    {
        QStringList texts;
        const TqzParamOrder order(*tree);
        for (const QTreeWidgetItem* node : order.Nodes())
            texts << GetDisplayName(node) + QLatin1Char(' ') + NodeKind(node);
        return texts;
    }
};

TEST_F(ExecProcTest, PackageFromTheObjectListRunsWithInOutAndInOutValues)
{
    TfrmExecProc* window = RunFromList("QS_RUN_PKG");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "ストアドプログラム実行 - TEASHOP.QS_RUN_PKG @ " + w->DatabaseName());
    EXPECT_EQ(RunnerCount(), 1) << "the package and its body open one window";
    EXPECT_TRUE(window->btnDebug()->isEnabled()) << "DBMS_DEBUG 2.4 on a database above 8.0";
    EXPECT_TRUE(window->pnlObj()->isVisible());
    QStringList entries;
    for (int i = 0; i < window->cmbObj()->count(); ++i)
        entries << window->cmbObj()->itemText(i);
    EXPECT_EQ(entries, (QStringList{"CALC", "CALC", "FAIL", "LIST_ITEMS", "OPEN_ITEMS"}));
    EXPECT_EQ(window->SelectedOverload(), 1);
    EXPECT_EQ(Texts(window->lstParam()), (QStringList{"P_IN NUMBER", "P_OUT VARCHAR2", "P_IO NUMBER",
                                                      "P_CODE CHAR", "P_FLAG PL/SQL BOOLEAN"}));

    Type(window, "P_IN", "5");
    // Tab goes on to the next parameter and keeps the value typed.
    QTest::keyClick(window->txtParam(), Qt::Key_Tab);
    EXPECT_EQ(window->lstParam()->currentItem(), Param(window, "P_OUT"));
    EXPECT_EQ(NodeValue(Param(window, "P_IN")), "5");
    // Shift+Tab goes back, with the modifier pressed and released on its own.
    QTest::keyPress(window->txtParam(), Qt::Key_Shift);
    QTest::keyClick(window->txtParam(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyRelease(window->txtParam(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(window->lstParam()->currentItem(), Param(window, "P_IN"));
    EXPECT_EQ(window->txtParam()->text(), "5");
    QTest::keyClick(window->txtParam(), Qt::Key_Down);
    EXPECT_EQ(window->lstParam()->currentItem(), Param(window, "P_OUT"));
    Type(window, "P_IO", "21");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(window->ExecStatus.load(), esEndComplite);
    EXPECT_EQ(Output(window),
              (QStringList{"【 実行後パラメータ値 】", "P_IN : 5", "P_OUT : got 5  ", "P_IO : 42",
                           "P_CODE : AB", "P_FLAG : TRUE", "", "【 DBMS_OUTPUT 値 】", "calc 5", "done"}));
    EXPECT_FALSE(window->grdCursor()->isVisible());

    // The second overload: the tree is built again for it.
    window->cmbObj()->setCurrentIndex(1);
    EXPECT_EQ(window->SelectedOverload(), 2);
    EXPECT_EQ(Texts(window->lstParam()), QStringList{"P_TEXT VARCHAR2"});
    Type(window, "P_TEXT", "it's");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(Output(window).mid(1), (QStringList{"P_TEXT : it's", "", "【 DBMS_OUTPUT 値 】", "text it's"}));

    // Run again from the list: the open window comes to the front, no second one.
    window->lower();
    EXPECT_EQ(RunFromList("QS_RUN_PKG"), window);
    EXPECT_EQ(RunnerCount(), 1);
}

TEST_F(ExecProcTest, RefCursorRowsAreListedAndShownInTheGrid)
{
    TfrmExecProc* window = RunFromList("QS_RUN_PKG");
    ASSERT_NE(window, nullptr);
    window->cmbObj()->setCurrentIndex(window->cmbObj()->findText("LIST_ITEMS"));
    EXPECT_EQ(Texts(window->lstParam()), (QStringList{"RESULT REF CURSOR", "P_MAX NUMBER"}));
    Type(window, "P_MAX", "2");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(Output(window), (QStringList{"【 実行後パラメータ値 】", "RESULT :", "N\tLABEL", "1\titem one",
                                           "2\titem two", "", "P_MAX : 2", "", "【 DBMS_OUTPUT 値 】"}));
    ASSERT_TRUE(window->grdCursor()->isVisible());
    EXPECT_EQ(window->qryExec()->recordCount(), 2);

    // An OUT cursor parameter of a procedure, with its output lines.
    window->cmbObj()->setCurrentIndex(window->cmbObj()->findText("OPEN_ITEMS"));
    Type(window, "P_MAX", "3");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(Output(window),
              (QStringList{"【 実行後パラメータ値 】", "P_MAX : 3", "P_ROWS :", "N\tLABEL", "1\titem one",
                           "2\titem two", "3\titem three", "", "", "【 DBMS_OUTPUT 値 】", "opened 3"}));
    EXPECT_TRUE(window->grdCursor()->isVisible());
    EXPECT_EQ(window->qryExec()->recordCount(), 3);

    // Another subprogram chosen: the cursor's grid and rows are not its own.
    window->cmbObj()->setCurrentIndex(window->cmbObj()->findText("FAIL"));
    EXPECT_FALSE(window->grdCursor()->isVisible());
}

TEST_F(ExecProcTest, RaisedExceptionIsShownAndListedWithTheOutputBeforeIt)
{
    TfrmExecProc* window = RunFromList("QS_RUN_PKG");
    ASSERT_NE(window, nullptr);
    window->cmbObj()->setCurrentIndex(window->cmbObj()->findText("FAIL"));
    Type(window, "P_CODE", "7");
    const QStringList messages = Run(window);
    ASSERT_EQ(messages.size(), 1) << "the error alone, no completion message";
    EXPECT_TRUE(messages.first().startsWith("ORA-20001: boom 7")) << messages.first().toStdString();
    EXPECT_EQ(window->ExecStatus.load(), esEndError);
    const QStringList output = Output(window);
    EXPECT_EQ(output.mid(0, 5), (QStringList{"【 実行後パラメータ値 】", "P_CODE : 7", "",
                                             "【 DBMS_OUTPUT 値 】", "before failure"}));
    const qsizetype errors = output.indexOf("【 デバッグ実行エラー 】");
    ASSERT_GT(errors, 0);
    EXPECT_TRUE(output.value(errors + 1).startsWith("ORA-20001: boom 7"));
    EXPECT_TRUE(output.mid(errors).join('\n').contains("ORA-06512")) << output.join('\n').toStdString();
    // The running text goes with the run; the window in front has no count of objects.
    EXPECT_EQ(main->MessageText(), QString());

    // The next run starts clean.
    window->cmbObj()->setCurrentIndex(window->cmbObj()->findText("CALC"));
    Type(window, "P_IN", "-1");
    Type(window, "P_IO", "1");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_FALSE(window->txtOutput()->toPlainText().contains("デバッグ実行エラー"));
    EXPECT_TRUE(window->txtOutput()->toPlainText().contains("P_FLAG : FALSE"));
    EXPECT_EQ(main->MessageText(), QString());
}

TEST_F(ExecProcTest, StandaloneFunctionWithABooleanArgumentAndAProcedureWithout)
{
    TfrmExecProc* window = RunFromList("QS_RUN_TWICE");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->pnlObj()->isVisible());
    EXPECT_EQ(Texts(window->lstParam()), (QStringList{"RESULT NUMBER", "P_N NUMBER", "P_ON PL/SQL BOOLEAN"}));
    Type(window, "P_N", "4");
    Type(window, "P_ON", "true");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(Output(window).mid(0, 4),
              (QStringList{"【 実行後パラメータ値 】", "RESULT : 8", "P_N : 4", "P_ON : TRUE"}));
    // An empty BOOLEAN comes back NULL.
    Type(window, "P_ON", "");
    Run(window);
    EXPECT_EQ(Output(window).mid(1, 3), (QStringList{"RESULT : 4", "P_N : 4", "P_ON : (null)"}));

    TfrmExecProc* noArgs = RunFromList("QS_RUN_NOARGS");
    ASSERT_NE(noArgs, nullptr);
    ASSERT_NE(noArgs, window);
    EXPECT_EQ(noArgs->lstParam()->topLevelItemCount(), 0);
    EXPECT_EQ(Run(noArgs), QStringList{"プログラムを実行しました。"});
    EXPECT_EQ(Output(noArgs),
              (QStringList{"【 実行後パラメータ値 】", "", "【 DBMS_OUTPUT 値 】", "no arguments"}));
}

TEST_F(ExecProcTest, ObjectAndVarrayParametersFromTheDictionary)
{
    TfrmExecProc* window = RunFromList("QS_RUN_SHAPE");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Texts(window->lstParam()),
              (QStringList{"P_PT TEASHOP.QS_RUN_PT", "P_PT.X NUMBER", "P_PT.Y VARCHAR2(10)", "P_VA VARRAY",
                           "P_VA.1 NUMBER", "P_VA.2 NUMBER", "P_VA.3 NUMBER"}));
    // The object and the collection themselves take no value.
    TqzTreeView* tree = window->lstParam();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(Param(window, "P_PT")).center());
    EXPECT_FALSE(window->txtParam()->isVisible());
    Type(window, "P_PT.X", "4");
    Type(window, "P_VA.2", "7");
    QTest::keyClick(window->txtParam(), Qt::Key_Tab);
    // The statement a run sends (the sample database does not run schema types in PL/SQL).
    const TqzExecStatement statement =
        MakeSQL(ExecNodes(*tree), {"TEASHOP", "TEASHOP", "QS_RUN_SHAPE", {}}, false);
    EXPECT_EQ(statement.Lines, (QStringList{"DECLARE",
                                            "  A0 TEASHOP.QS_RUN_PT;",
                                            "  A3 QS_RUN_VA := QS_RUN_VA(",
                                            "    0,",
                                            "    0,",
                                            "    0",
                                            "  );",
                                            "BEGIN",
                                            "  A3(1) := NULL;",
                                            "  A3(2) := 7;",
                                            "  A3(3) := NULL;",
                                            "  A0 := TEASHOP.QS_RUN_PT(:1, :2);",
                                            "  QS_RUN_SHAPE",
                                            "  (",
                                            "    A0,",
                                            "    A3",
                                            "  );",
                                            "  :1 := A0.X;",
                                            "  :2 := A0.Y;",
                                            "END;"}));
}

TEST_F(ExecProcTest, AnotherSchemasProgramIsCalledWithItsSchema)
{
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    TfrmExecProc* window = TfrmExecProc::Create(*admin, "TEASHOP", "QS_RUN_TWICE", otFunction);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(),
              "ストアドプログラム実行 - TEASHOP.QS_RUN_TWICE @ " + admin->DatabaseName());
    Type(window, "P_N", "6");
    Type(window, "P_ON", "1");
    EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
    EXPECT_TRUE(window->qryExec()->sql().contains(":0 := TEASHOP.QS_RUN_TWICE"))
        << window->qryExec()->sql().toStdString();
    EXPECT_EQ(Output(window).value(1), "RESULT : 12");
}

TEST_F(ExecProcTest, SourceEditorRunButtonOpensTheWindow)
{
    auto* editor =
        qobject_cast<TfrmSource*>(w->OpenObject(otProcedure, "TEASHOP", "QS_RUN_NOARGS", omDefine));
    ASSERT_NE(editor, nullptr);
    editor->UpdateActions();
    ASSERT_TRUE(editor->actExec()->isEnabled());
    editor->actExec()->trigger();
    TfrmExecProc* window = ActiveRunner();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "ストアドプログラム実行 - TEASHOP.QS_RUN_NOARGS @ " + w->DatabaseName());
}

TEST_F(ExecProcTest, HostileProgramNamesRun)
{
    for (const HostileName& h : kHostileNames) {
        const QString name = h.name();
        SCOPED_TRACE(name.toStdString());
        w->ExecuteSQL("CREATE OR REPLACE PROCEDURE TEASHOP." + h.quoted() +
                      "(P_X IN NUMBER) IS\nBEGIN\n  DBMS_OUTPUT.PUT_LINE('ran ' || P_X);\nEND;");
        TfrmExecProc* window = TfrmExecProc::Create(*w, "TEASHOP", name, otProcedure);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(Texts(window->lstParam()), QStringList{"P_X NUMBER"});
        Type(window, "P_X", "3");
        EXPECT_EQ(Run(window), QStringList{"プログラムを実行しました。"});
        EXPECT_EQ(Output(window).last(), "ran 3");
        window->parentWidget()->close();
    }
}

TEST_F(ExecProcTest, OutputHeightIsKeptFromOneWindowToTheNext)
{
    TfrmExecProc* window = TfrmExecProc::Create(*w, "TEASHOP", "QS_RUN_NOARGS", otProcedure);
    ASSERT_NE(window, nullptr);
    auto* splitter = window->findChild<QSplitter*>("spl1");
    ASSERT_NE(splitter, nullptr);
    QList<int> sizes = splitter->sizes();
    const int total = sizes[0] + sizes[2];
    splitter->setSizes({total - 120, 0, 120});
    QApplication::processEvents();
    const int height = window->txtOutput()->height();
    window->parentWidget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(RunnerCount(), 0);
    EXPECT_EQ(GuiSettings::ReadInt("EXECPROC", "OutputHeight", -1), height);
    window = TfrmExecProc::Create(*w, "TEASHOP", "QS_RUN_NOARGS", otProcedure);
    ASSERT_NE(window, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(window->txtOutput()->height(), height);
}

// The kill of a debug run's session from another session leaves the connection as any killed
// session: every later call of the execution window, the SQL window and the job list is told
// that the session ended, and none logs on again. The account allows a single failed logon,
// so one wrong logon would lock it.
// 終了 closes the window with its frame, as its × does; ファイル → 終了 afterwards closes the
// program (an empty frame left behind made the main window's close crash).
TEST_F(ExecProcTest, TheExitButtonClosesTheFrameAndTheProgramEndsAfterIt)
{
    TfrmExecProc* window = RunFromList("QS_RUN_NOARGS");
    ASSERT_NE(window, nullptr);
    const QPointer<QMdiSubWindow> frame = main->SubWindowOf(window);
    ASSERT_FALSE(frame.isNull());
    const int before = int(main->MdiArea()->subWindowList().size());
    QTest::mouseClick(window->btnExit(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }));
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), before - 1);

    new TfrmSQL(main.get());
    QApplication::processEvents();
    const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
    main->Action(QStringLiteral("actFileExit"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }));
    EXPECT_TRUE(main->MdiArea()->subWindowList().isEmpty());
}

TEST_F(ExecProcTest, AKilledDebugRunEndsTheSessionWithoutAnotherLogon)
{
    w->ExecuteSQL(QStringLiteral("CREATE OR REPLACE PROCEDURE QS_RUN_SPIN(A IN NUMBER) IS\n"
                                 "  N NUMBER := 0;\n"
                                 "BEGIN\n"
                                 "  LOOP\n"
                                 "    N := N + A;\n"
                                 "  END LOOP;\n"
                                 "END;"));
    w->ExecuteSQL(QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'QS_RUN_JOB', job_type => "
                                 "'PLSQL_BLOCK', job_action => 'BEGIN NULL; END;'); END;"));
    auto admin = Open(QStringLiteral("QSADMIN"));
    admin->ExecuteSQL(QStringLiteral("CREATE PROFILE QS_ONE_TRY LIMIT FAILED_LOGIN_ATTEMPTS 1"));
    admin->ExecuteSQL(QStringLiteral("ALTER USER TEASHOP PROFILE QS_ONE_TRY"));
    auto adminValue = [&](const QString& sql) {
        TqzQuery* q = admin->OpenSQL(sql);
        const QString value = q->eof() ? QStringLiteral("<none>") : q->fields(0).asString();
        q->close();
        return value;
    };
    const QString sid = Value(QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL"));
    const QString kill =
        QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'")
            .arg(sid, adminValue(QStringLiteral("SELECT SERIAL# FROM V$SESSION WHERE SID = ") + sid));
    auto agree = [](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    };

    // The job list and the SQL window are open on the connection before the run.
    RegisterSchedulerWindows();
    struct Unregister
    {
        ~Unregister() { UnregisterSchedulerWindows(); }
    } unregister;
    main->Action(QStringLiteral("actAdminJob"))->trigger();
    QApplication::processEvents();
    TfrmJobList* jobs = nullptr;
    for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
        if (auto* found = qobject_cast<TfrmJobList*>(sub->widget()))
            jobs = found;
    ASSERT_NE(jobs, nullptr);
    QTreeWidget* jobList = jobs->List(otJob);
    const QList<QTreeWidgetItem*> job = jobList->findItems(QStringLiteral("QS_RUN_JOB"), Qt::MatchExactly);
    ASSERT_EQ(job.size(), 1);
    jobList->setCurrentItem(job.first());
    ASSERT_TRUE(jobs->findChild<QAction*>(QStringLiteral("actRun"))->isEnabled());
    auto* sqlWindow = new TfrmSQL(main.get());
    QApplication::processEvents();
    sqlWindow->txtSQL()->Lines()->SetText(QStringLiteral("SELECT 1 FROM DUAL"));
    sqlWindow->txtSQL()->SetModified(true);
    sqlWindow->actExecUpdate();
    ASSERT_TRUE(sqlWindow->actExec()->isEnabled());

    TfrmExecProc* window = RunFromList(QStringLiteral("QS_RUN_SPIN"));
    ASSERT_NE(window, nullptr);
    const qzdb::Session* const mainSession = w->Session().dbsMain->session();
    AppOption.DebugDialog = false;
    AppOption.DebugCompile = false;
    Type(window, "A", "1");
    QTest::mouseClick(window->btnDebug(), Qt::LeftButton);
    TfrmDebug* debug = window->Debugger();
    ASSERT_NE(debug, nullptr);
    {
        const ScriptedPrompter ok(agree);
        QTimer::singleShot(300, debug, [&] { admin->ExecuteSQL(kill); });
        debug->action(QStringLiteral("actExec"))->trigger();
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->Debugger() == nullptr; }, 20000))
            << ok.texts().join('|').toStdString();
        ASSERT_EQ(ok.texts().size(), 1) << ok.texts().join('|').toStdString();
        EXPECT_TRUE(ok.texts().first().startsWith("ORA-00028")) << ok.texts().first().toStdString();
    }

    const struct
    {
        const char* name;
        std::function<void()> run;
        QStringList questions;
    } calls[] = {
        {"execution window", [&] { QTest::mouseClick(window->btnExec(), Qt::LeftButton); }, {}},
        {"SQL window", [&] { sqlWindow->actExec()->trigger(); }, {}},
        {"job list",
         [&] {
             jobList->setCurrentItem(job.first());
             jobs->findChild<QAction*>(QStringLiteral("actRun"))->trigger();
         },
         {QStringLiteral("ジョブを実行しますか？")}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const ScriptedPrompter told(agree);
        call.run();
        QApplication::processEvents();
        const QStringList errors = told.texts().mid(call.questions.size());
        EXPECT_EQ(told.texts().mid(0, call.questions.size()), call.questions);
        ASSERT_FALSE(errors.isEmpty()) << told.texts().join('|').toStdString();
        for (const QString& error : errors)
            EXPECT_TRUE(error.startsWith("ORA-01012")) << error.toStdString();
    }
    // The killed session is the connection's still: nothing logged on in its place.
    EXPECT_TRUE(w->Session().dbsMain->connected());
    EXPECT_EQ(w->Session().dbsMain->session(), mainSession);
    EXPECT_EQ(adminValue(QStringLiteral("SELECT ACCOUNT_STATUS FROM DBA_USERS WHERE USERNAME = 'TEASHOP'")),
              "OPEN");
    EXPECT_NO_THROW(Open(QStringLiteral("TEASHOP")));
}

} // namespace
