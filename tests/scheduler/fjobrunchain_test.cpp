// The run-chain dialog on the sample database at 11.2 and 12.1.0.2, from the job information
// window's Run on its chain tab and from the chain editor: a chain of three steps run as its
// rules say and seen in the run history, chosen steps, a start mid-way, the dialog's checks,
// and the job list's walk (No goes on, Cancel stops, a reload every time).

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobchain.h"
#include "scheduler/windows/fjobhistory.h"
#include "scheduler/windows/fjobrunchain.h"
#include "scheduler/windows/steppicker.h"
#include "shell/qzgrid.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Lets texts go into failure messages through << and be compared as std::string.
std::string S(const QString& text)
{
    return text.toStdString();
}

// The chains, programs and table are real objects of the QSADMIN schema, so a test that makes one
// must also put its drop statement into cleanup. The tests call MakeChain before anything else
// that touches the list.
class RunChainTest : public JobEditorTest
{
protected:
    // Runs the collected drops before the base class takes down its part. They go out in list
    // order, so whatever depends on something else must stand before it.
    void TearDown() override
    {
        Execute(QStringLiteral("QSADMIN"), cleanup);
        JobEditorTest::TearDown();
    }
    // A chain of three steps A, B, C, each writing its name into RC_RUNS, run A, then B,
    // then C by its rules.
    void MakeChain(const QString& chain)
    {
        // The quoted name ends up inside a PL/SQL string literal, so a single quote in it has to
        // be doubled: O'X becomes O''X there. Without that such a name would end the literal
        // early.
        const QString q = QuoteIdentifier(chain).replace(QLatin1Char('\''), QStringLiteral("''"));
        // An empty cleanup list marks the first call in a test. The table and the three programs
        // are shared by the test's chains, and a second CREATE TABLE RC_RUNS would fail. Adding to
        // cleanup before the first MakeChain would therefore skip their creation.
        if (cleanup.isEmpty()) {
            Execute(QStringLiteral("QSADMIN"), {QStringLiteral("CREATE TABLE RC_RUNS (NOTE VARCHAR2(40))")});
            // The program body is itself a string literal, hence the doubled quotes around the
            // note. For B this makes program RC_P_B, which inserts 'B'.
            for (const char* step : {"A", "B", "C"})
                Execute(QStringLiteral("QSADMIN"),
                        {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('RC_P_%1', 'PLSQL_BLOCK', "
                                        "'INSERT INTO RC_RUNS VALUES (''%1'');', enabled => TRUE); END;")
                             .arg(QLatin1String(step))});
            cleanup << QStringLiteral("DROP TABLE RC_RUNS");
            for (const char* step : {"A", "B", "C"})
                cleanup << QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RC_P_%1', TRUE); END;")
                               .arg(QLatin1String(step));
        }
        // The call order matters: the chain must exist before its steps, and the steps before the
        // rules that name them.
        QStringList statements{QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('%1'); END;").arg(q)};
        // The two-argument form of arg fills both places in one pass, so a %2 inside a chain name
        // is not taken for a placeholder. Step A becomes DEFINE_CHAIN_STEP(chain, 'A', 'RC_P_A').
        for (const char* step : {"A", "B", "C"})
            statements << QStringLiteral(
                              "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('%1', '%2', 'RC_P_%2'); END;")
                              .arg(q, QLatin1String(step));
        // The TRUE rule starts A at once. The last rule says COMPLETED and not SUCCEEDED, so the
        // chain ends even if C fails, and also when C was the one step started.
        for (const auto& [condition, action] : {std::pair{"TRUE", "START A"},
                                                {"A SUCCEEDED", "START B"},
                                                {"B SUCCEEDED", "START C"},
                                                {"C COMPLETED", "END"}})
            statements << QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('%1', '%2', '%3'); END;")
                              .arg(q, QLatin1String(condition), QLatin1String(action));
        // A chain is created disabled and cannot run until it is enabled, which comes last, when
        // its steps and rules are complete.
        statements << QStringLiteral("BEGIN DBMS_SCHEDULER.ENABLE('%1'); END;").arg(q);
        Execute(QStringLiteral("QSADMIN"), statements);
        // Prepending puts the drop ahead of the programs and the table the chain uses. TRUE forces
        // the drop even if jobs still point to the chain.
        cleanup.prepend(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CHAIN('%1', TRUE); END;").arg(q));
    }
    // The notes the steps wrote, in name order; then none.
    QString Runs()
    {
        // The steps write from scheduler job slaves and not from the test's own session, so the
        // wait has to come before the table is read.
        AwaitRuns();
        // Sorting by note makes the result stable but hides the running order: "A,B,C" proves that
        // each step ran once, not which came first.
        const QStringList notes =
            Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT NOTE FROM RC_RUNS ORDER BY NOTE"));
        // Emptying the table lets the next call report just the runs since this one, so a test can
        // check several runs in a row.
        Execute(QStringLiteral("QSADMIN"), {QStringLiteral("DELETE FROM RC_RUNS"), QStringLiteral("COMMIT")});
        return notes.join(QLatin1Char(','));
    }
    // Clicks near the left edge, because check boxes and radio buttons react on their indicator
    // and label and the middle of a wide one may miss both. A null button is a test failure, but
    // the assertion leaves this helper only, not the test.
    static void Click(QAbstractButton* button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }
    // Gives null when there is no child of that name; Click reports that as a failure.
    static QAbstractButton* Button(QWidget* dialog, const char* name)
    {
        return dialog->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    // Types a text into a grid cell through the cell editor.
    static void TypeCell(TqzStringGrid* grid, int col, int row, const QString& text)
    {
        // Column comes before row in the arguments, as in the grid's own calls. Row 0 is the
        // header, so step A is in row 1.
        grid->setFocus();
        grid->SetCurrentCell(col, row);
        QApplication::processEvents();
        // The editor is fetched after the events have run, so that the grid has had the chance to
        // open it on the new cell.
        TqzInplaceEditor* editor = grid->InplaceEditor();
        ASSERT_NE(editor, nullptr) << col << "," << row;
        // The old content is removed first, so an empty text clears the cell: keyClicks then types
        // nothing and Return commits the empty value.
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // Statements in the order TearDown runs them. Later objects are prepended, so a chain goes
    // before the programs it uses.
    QStringList cleanup;
};

using Dialog = TfrmJobRunMsg;

// Answers the run-chain dialogs with the handlers in turn and the message boxes with Yes / OK.
class DialogScript
{
public:
    using Handler = std::function<int(Dialog&)>;
    // The prompter's lambda uses the handlers, the counter and the messages through this.
    // m_prompter is declared last, so those members are built before it and destroyed after it.
    explicit DialogScript(QList<Handler> handlers)
        : m_handlers(std::move(handlers))
        , m_prompter([this](QDialog& d) {
            // The cast tells the run-chain dialog from a message box; whatever is not a run-chain
            // dialog goes to the branch below.
            if (auto* run = qobject_cast<Dialog*>(&d)) {
                // The dialog must really be shown before a handler runs, since handlers test
                // isVisible and click at positions inside laid-out widgets.
                run->show();
                QApplication::processEvents();
                // One dialog more than there are handlers fails the test and is answered with
                // Cancel, so that the command under test comes to its end.
                if (m_next >= m_handlers.size()) {
                    ADD_FAILURE() << "a run-chain dialog too many";
                    return int(IDCANCEL);
                }
                // The question is kept before the handler acts, so it is there whatever the answer
                // is.
                m_messages << run->lblMsg()->text();
                // The counter moves on before the handler's body starts.
                const int answer = m_handlers.at(m_next++)(*run);
                return answer;
            }
            // The cast is unchecked: a dialog of another kind, opened while a script is alive,
            // needs its own branch above this line.
            auto& box = static_cast<TqzMessageDialog&>(d);
            // Two or more buttons mean a question, answered Yes; a single button means a notice,
            // closed with OK.
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        })
    {
    }
    // Counts the dialogs that had a handler. One too many does not raise it but is a failure of
    // its own.
    int dialogs() const { return m_next; }
    QStringList questions() const { return m_messages; }
    QStringList texts() const
    {
        QStringList boxes = m_prompter.texts();
        return boxes;
    }

private:
    QList<Handler> m_handlers;
    int m_next = 0;
    QStringList m_messages;
    ScriptedPrompter m_prompter;
};

// Reads the result directly after the click, so the button has to close the dialog within it. When
// a check keeps the dialog open, the value returned is the one from before.
int Press(Dialog& d, QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    return d.result();
}

TEST_P(RunChainTest, AChainOfThreeStepsRunsFromTheListAndFinishesInTheHistory)
{
    // Walks the whole way from the list's run command over the dialog to the history window. The
    // job gets the name RC_JOB in the dialog so that its log rows can be found again.
    MakeChain(QStringLiteral("RC_NIGHT"));
    ShowTab(list, otJobChain);
    Select(list->List(otJobChain), {"RC_NIGHT"});
    {
        // Handlers return int, and gtest's ASSERT macros work only in functions returning void, so
        // the checks in here are EXPECTs.
        DialogScript script({[](Dialog& d) {
            EXPECT_EQ(d.windowTitle(), AppTitle());
            EXPECT_TRUE(d.rdoRunType(0)->isChecked());
            EXPECT_TRUE(d.pnlSpecify()->isVisible());
            EXPECT_FALSE(d.pnlMiddle()->isVisible());
            EXPECT_EQ(Captions(d.pnlSpecify()->lstAll()), QStringList({"A", "B", "C"}));
            EXPECT_TRUE(Captions(d.pnlSpecify()->lstSelect()).isEmpty());
            // Three steps in the grid under its header.
            EXPECT_EQ(d.grdSelect()->RowCount(), 4);
            // Cells takes the column first: column 0 holds the step name, and row 3 is the third
            // step.
            EXPECT_EQ(d.grdSelect()->Cells(0, 3), QStringLiteral("C"));
            Retype(d.txtJobName(), "RC_JOB");
            return Press(d, d.btnYes());
        }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 1);
        EXPECT_EQ(script.questions(), QStringList({"チェーン「RC_NIGHT」を実行しますか？"}));
        // Success shows nothing in the job list.
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(',').toStdString();
    }
    // Runs also serves as the wait for the chain, so it has to come before the history is
    // searched.
    EXPECT_EQ(S(Runs()), "A,B,C");

    // The run is in the history: the chain's job and its three steps, all succeeded.
    ClickTool(list, "actShowHist");
    auto* history = Windows<TfrmJobHistory>().value(0);
    ASSERT_NE(history, nullptr);
    QTabBar* tabs = history->pagObject()->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    for (QCheckBox* box : {history->chkReqFromDate(), history->chkReqToDate()})
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    Retype(history->findChild<QLineEdit*>(QStringLiteral("txtJobName")), "RC_JOB");
    QTest::mouseClick(history->findChild<QPushButton*>(QStringLiteral("btnFind")), Qt::LeftButton);
    QStringList runs;
    for (int i = 0; i < history->lstLog()->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = history->lstLog()->topLevelItem(i);
        // Joins job name, step and status. The chain job's own row has no step, which gives
        // "RC_JOB||SUCCEEDED".
        runs << row->text(1) + QLatin1Char('|') + row->text(2) + QLatin1Char('|') + row->text(5);
    }
    // Makes the comparison independent of the order of the log rows. The bar sorts after the
    // capital letters, so the row without a step comes last.
    runs.sort();
    EXPECT_EQ(runs, QStringList({"RC_JOB|A|SUCCEEDED", "RC_JOB|B|SUCCEEDED", "RC_JOB|C|SUCCEEDED",
                                 "RC_JOB||SUCCEEDED"}));
}

TEST_P(RunChainTest, TheJobNameIsUpperCasedAsTypedUnlessLowerCaseNamesAreAllowed)
{
    MakeChain(QStringLiteral("RC_CASE"));
    struct Case
    {
        bool Lower;
        const char* Expected;
    };
    // The same text is typed both times; the option alone decides whether "two_step_run" stays or
    // becomes "TWO_STEP_RUN".
    for (const Case& c : {Case{false, "TWO_STEP_RUN"}, Case{true, "two_step_run"}}) {
        // The option is set before the command opens the dialog, so the dialog already works under
        // it when the name is typed.
        AppOption.UseLowerName = c.Lower;
        ShowTab(list, otJobChain);
        Select(list->List(otJobChain), {"RC_CASE"});
        DialogScript script({[&c](Dialog& d) {
            Retype(d.txtJobName(), "two_step_run");
            EXPECT_EQ(d.txtJobName()->text(), QString::fromLatin1(c.Expected));
            return Press(d, d.btnYes());
        }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 1);
        EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(',').toStdString();
    }
    // The runs go on on job slaves after the dialog closes: their log rows come when they end.
    const QStringList wanted({"TWO_STEP_RUN", "two_step_run"});
    QStringList logged;
    // Asks at once, then every 10 ms, for 6000 tries at most: about a minute of waiting plus the
    // time of the queries. It stops as soon as both names are logged.
    for (int tries = 0; tries < 6000 && logged != wanted; ++tries) {
        if (tries > 0)
            QTest::qWait(10);
        // UPPER finds both spellings, and DISTINCT folds the log rows of a chain job and its steps
        // into one per name.
        logged = Rows(QStringLiteral("QSADMIN"),
                      QStringLiteral("SELECT DISTINCT JOB_NAME FROM USER_SCHEDULER_JOB_LOG WHERE "
                                     "UPPER(JOB_NAME) = 'TWO_STEP_RUN' ORDER BY 1"));
    }
    EXPECT_EQ(logged, wanted);
}

TEST_P(RunChainTest, TheListAsksEachChainNoGoesOnCancelStopsAndItReloadsEveryTime)
{
    MakeChain(QStringLiteral("RC_ONE"));
    MakeChain(QStringLiteral("RC_TWO"));
    MakeChain(QStringLiteral("RC_THREE"));
    ShowTab(list, otJobChain);
    TqzListView* chains = list->List(otJobChain);
    // A chain made while the dialogs ask shows after the command, whatever the answers.
    const auto makeLate = [this](const QString& name) {
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('%1'); END;").arg(name)});
        cleanup.prepend(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CHAIN('%1', TRUE); END;").arg(name));
    };

    Select(chains, {"RC_ONE", "RC_TWO"});
    {
        // No for RC_ONE must still bring up the question for RC_TWO, whose handler is the second
        // one.
        DialogScript script({[](Dialog& d) { return Press(d, d.btnNo()); },
                             [&](Dialog& d) {
                                 makeLate(QStringLiteral("RC_LATE1"));
                                 return Press(d, d.btnYes());
                             }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.questions(),
                  QStringList({"チェーン「RC_ONE」を実行しますか？", "チェーン「RC_TWO」を実行しますか？"}));
    }
    // One set of notes means one chain ran; had RC_ONE run too, the result would be "A,A,B,B,C,C".
    EXPECT_EQ(S(Runs()), "A,B,C");
    EXPECT_NE(Item(chains, QStringLiteral("RC_LATE1")), nullptr);

    // Cancel on the second of three runs the first only and asks nothing about the third.
    Select(chains, {"RC_ONE", "RC_THREE", "RC_TWO"});
    {
        // Two handlers for three selected chains: a question about RC_TWO would find none left and
        // fail the test.
        DialogScript script({[](Dialog& d) { return Press(d, d.btnYes()); },
                             [&](Dialog& d) {
                                 makeLate(QStringLiteral("RC_LATE2"));
                                 return Press(d, d.btnCancel());
                             }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 2);
        EXPECT_EQ(script.questions(), QStringList({"チェーン「RC_ONE」を実行しますか？",
                                                   "チェーン「RC_THREE」を実行しますか？"}));
    }
    EXPECT_EQ(S(Runs()), "A,B,C");
    EXPECT_NE(Item(chains, QStringLiteral("RC_LATE2")), nullptr);

    // The close box counts as Cancel; nothing runs and the list still reloads.
    Select(chains, {"RC_ONE", "RC_TWO"});
    {
        // Two chains are selected but there is one handler, so going on after the close box would
        // show as a failure.
        DialogScript script({[&](Dialog& d) {
            makeLate(QStringLiteral("RC_LATE3"));
            d.close();
            return d.result();
        }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 1);
    }
    EXPECT_EQ(S(Runs()), "");
    EXPECT_NE(Item(chains, QStringLiteral("RC_LATE3")), nullptr);

    // A failing run ends the walk after the reload, with its error.
    Select(chains, {"RC_ONE", "RC_TWO"});
    {
        // The second handler is there only so that a wrongly continued walk would be counted:
        // dialogs() would then be 2 instead of 1.
        DialogScript script({[&](Dialog& d) {
                                 makeLate(QStringLiteral("RC_LATE4"));
                                 // A job of that name exists already.
                                 Retype(d.txtJobName(), "RC_LATE4");
                                 Execute(QStringLiteral("QSADMIN"),
                                         {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('RC_LATE4', "
                                                         "'PLSQL_BLOCK', 'NULL;'); END;")});
                                 cleanup.prepend(
                                     QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RC_LATE4', TRUE); END;"));
                                 return Press(d, d.btnYes());
                             },
                             [](Dialog& d) { return Press(d, d.btnYes()); }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 1);
        // An assertion and not an expectation, because first() on an empty list is not allowed.
        ASSERT_EQ(script.texts().size(), 1);
        EXPECT_TRUE(script.texts().first().contains(QStringLiteral("ORA-27477")))
            << S(script.texts().first());
    }
    EXPECT_EQ(S(Runs()), "");
    EXPECT_NE(Item(chains, QStringLiteral("RC_LATE4")), nullptr);
}

TEST_P(RunChainTest, ChosenStepsMidwayStatesAndTheDialogsChecks)
{
    MakeChain(QStringLiteral("RC_NIGHT"));
    ShowTab(list, otJobChain);
    Select(list->List(otJobChain), {"RC_NIGHT"});
    // Chosen steps: B moved over and back, C and A chosen; the chain starts at them.
    {
        // Tries both ways of moving a step: button and Return to choose, Delete to give back. B is
        // chosen, C joins it, B returns to its place after A, and C alone is left to start.
        DialogScript script({[](Dialog& d) {
            TqzStepPicker* picker = d.pnlSpecify();
            Select(picker->lstAll(), {"B"});
            Click(Button(picker, "btnIns"));
            Select(picker->lstAll(), {"C"});
            QTest::keyClick(picker->lstAll(), Qt::Key_Return);
            EXPECT_EQ(Captions(picker->lstSelect()), QStringList({"B", "C"}));
            Select(picker->lstSelect(), {"B"});
            QTest::keyClick(picker->lstSelect(), Qt::Key_Delete);
            EXPECT_EQ(Captions(picker->lstAll()), QStringList({"A", "B"}));
            return Press(d, d.btnYes());
        }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.dialogs(), 1);
    }
    // Starting at C passes by the rules for A and B, and C's completion ends the chain, so one
    // note is written.
    EXPECT_EQ(S(Runs()), "C");

    // Mid-way: A succeeded, B failed with 1403; the rules start C only when B succeeded, so
    // nothing runs; then with B succeeded, C runs.
    const auto midway = [this](const QString& bState, const QString& bErrNo, const QString& expected) {
        Select(list->List(otJobChain), {"RC_NIGHT"});
        DialogScript script({[&](Dialog& d) {
            Click(d.rdoRunType(1));
            EXPECT_FALSE(d.pnlSpecify()->isVisible());
            EXPECT_TRUE(d.pnlMiddle()->isVisible());
            // Every state SUCCEEDED by the bulk button, then B and C as the case says.
            d.findChild<QComboBox*>(QStringLiteral("cmbState"))->setCurrentIndex(1);
            Click(Button(d.pnlMiddle(), "btnAllState"));
            // B is in row 2, its state in column 1 and its error number in column 2. The state is
            // typed in lower case to see the grid turn it into capitals.
            TypeCell(d.grdSelect(), 1, 2, bState);
            TypeCell(d.grdSelect(), 2, 2, bErrNo);
            // C's state is emptied again, because the bulk change marked it SUCCEEDED as well and
            // it would count as already run.
            TypeCell(d.grdSelect(), 1, 3, QString());
            EXPECT_EQ(d.grdSelect()->Cells(1, 1), QStringLiteral("SUCCEEDED"));
            EXPECT_EQ(d.grdSelect()->Cells(1, 2), bState.toUpper());
            return Press(d, d.btnYes());
        }});
        ClickMenu(list, "actRun");
        // The bulk question is the one box expected; a message from the dialog's checks or from a
        // failed run would make the list longer.
        EXPECT_EQ(script.texts(), QStringList({"状態の一括変更を行いますか？"}));
        EXPECT_EQ(S(Runs()), S(expected));
    };
    midway(QStringLiteral("failed"), QStringLiteral("1403"), QString());
    midway(QStringLiteral("succeeded"), QString(), QStringLiteral("C"));

    // The error-number bulk button fills that column of every step and leaves the states.
    {
        Select(list->List(otJobChain), {"RC_NIGHT"});
        QStringList states;
        QStringList errNos;
        DialogScript script({[&](Dialog& d) {
            Click(d.rdoRunType(1));
            auto* errNo = d.findChild<QLineEdit*>(QStringLiteral("txtErrNo"));
            EXPECT_NE(errNo, nullptr);
            // An EXPECT does not stop the handler, so the null case needs its own test before the
            // keys are sent.
            if (errNo)
                QTest::keyClicks(errNo, QStringLiteral("-5"));
            Click(Button(d.pnlMiddle(), "btnAllErrNo"));
            // The cells are copied while the dialog exists and compared after the command. Row 0
            // is skipped as the header.
            for (int row = 1; row < d.grdSelect()->RowCount(); ++row) {
                states << d.grdSelect()->Cells(1, row);
                errNos << d.grdSelect()->Cells(2, row);
            }
            return Press(d, d.btnNo());
        }});
        ClickMenu(list, "actRun");
        EXPECT_EQ(script.texts(), QStringList({"エラー番号の一括変更を行いますか？"}));
        EXPECT_EQ(states, QStringList({"", "", ""}));
        EXPECT_EQ(errNos, QStringList({"-5", "-5", "-5"}));
    }

    // The checks keep the dialog open: an unknown state, a broken number, FAILED without a
    // whole number (decided: the dialog requires it); 12, -5 and the empty text pass.
    struct Case
    {
        // Typed into B's row. A null Message means that the dialog accepts the pair and closes.
        const char* State;
        const char* ErrNo;
        const char* Message;
    };
    const Case cases[] = {
        {"STOPPED", "", "異なる状態が指定されています。"},
        {"SUCCEEDED", "1..2", "エラー番号が数値ではありません。"},
        {"", "1-2-", "エラー番号が数値ではありません。"},
        {"FAILED", "1.5", "エラー番号が数値ではありません。"},
        {"FAILED", "", "エラー番号が数値ではありません。"},
        {"FAILED", "-", "エラー番号が数値ではありません。"},
        {"", "12", nullptr},
        {"SUCCEEDED", "-5", nullptr},
        {"FAILED", "-5", nullptr},
    };
    for (const Case& c : cases) {
        Select(list->List(otJobChain), {"RC_NIGHT"});
        // -1 stands for a handler that never ran, so such a case cannot pass as a closed dialog or
        // a valid cell.
        int shown = -1;
        int row = -1;
        int col = -1;
        DialogScript script({[&](Dialog& d) {
            Click(d.rdoRunType(1));
            TypeCell(d.grdSelect(), 1, 2, QString::fromLatin1(c.State));
            TypeCell(d.grdSelect(), 2, 2, QString::fromLatin1(c.ErrNo));
            QTest::mouseClick(d.btnYes(), Qt::LeftButton);
            // Visibility directly after Yes tells the outcome: a refused entry keeps the dialog
            // open, an accepted one hides it.
            shown = d.isVisible() ? 1 : 0;
            row = d.grdSelect()->Row();
            col = d.grdSelect()->Col();
            // No is pressed last in every case, also after Yes has closed the dialog, so the
            // answer that reaches the list is No. That is why even the accepted entries start
            // nothing and Runs is empty after the loop.
            return Press(d, d.btnNo());
        }});
        ClickMenu(list, "actRun");
        const QString what = QStringLiteral("%1/%2").arg(QLatin1String(c.State), QLatin1String(c.ErrNo));
        if (c.Message) {
            EXPECT_EQ(script.texts(), QStringList({QString::fromUtf8(c.Message)})) << S(what);
            EXPECT_EQ(shown, 1) << S(what);
            // A refused entry also moves the grid to the offending cell: row 2 for B, column 1
            // when the message is about the state and column 2 when it is about the number.
            EXPECT_EQ(row, 2) << S(what);
            EXPECT_EQ(col, QString::fromUtf8(c.Message).startsWith(QStringLiteral("異なる")) ? 1 : 2)
                << S(what);
        } else {
            EXPECT_TRUE(script.texts().isEmpty()) << S(what);
            EXPECT_EQ(shown, 0) << S(what);
        }
    }
    EXPECT_EQ(S(Runs()), "");
}

TEST_P(RunChainTest, TheChainEditorRunsTellsTheOutcomeAndReloads)
{
    // The editor differs from the list in one way checked here: it also reports success in a
    // message box.
    MakeChain(QStringLiteral("RC_NIGHT"));
    auto* editor = OpenEditor<TfrmJobChain>(otJobChain, QStringLiteral("RC_NIGHT"));
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->actRun()->isEnabled());
    {
        DialogScript script({[](Dialog& d) {
            Select(d.pnlSpecify()->lstAll(), {"C"});
            Click(Button(d.pnlSpecify(), "btnIns"));
            return Press(d, d.btnYes());
        }});
        ClickTool(editor, "actRun");
        EXPECT_EQ(script.questions(), QStringList({"チェーン「RC_NIGHT」を実行しますか？"}));
        EXPECT_EQ(script.texts(),
                  QStringList(
                      {"ジョブチェーンを実行しました。\r\n実行状況はジョブ実行履歴画面でご確認ください。"}));
    }
    EXPECT_EQ(S(Runs()), "C");

    // A failing run is told, and the editor reloads: a comment set meanwhile shows.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB('RC_TAKEN', 'PLSQL_BLOCK', 'NULL;'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('RC_NIGHT', 'COMMENTS', 'changed'); END;")});
    // The job is created disabled and never runs; it just occupies the name, which makes the run
    // fail with ORA-27477.
    cleanup.prepend(QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_JOB('RC_TAKEN', TRUE); END;"));
    {
        DialogScript script({[](Dialog& d) {
            Retype(d.txtJobName(), "RC_TAKEN");
            return Press(d, d.btnYes());
        }});
        ClickTool(editor, "actRun");
        ASSERT_EQ(script.texts().size(), 1);
        EXPECT_TRUE(script.texts().first().startsWith(
            QStringLiteral("ジョブチェーンの実行に失敗しました。\r\nORA-27477")))
            << S(script.texts().first());
    }
    // The comment was changed in the database while the editor was open, so the new text can only
    // come from a reload.
    EXPECT_EQ(editor->txtComment()->text(), QStringLiteral("changed"));
    EXPECT_EQ(S(Runs()), "");

    // No runs nothing and still reloads.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.SET_ATTRIBUTE('RC_NIGHT', 'COMMENTS', 'again'); END;")});
    {
        DialogScript script({[](Dialog& d) { return Press(d, d.btnNo()); }});
        ClickTool(editor, "actRun");
        EXPECT_TRUE(script.texts().isEmpty());
    }
    // A text other than the earlier "changed" is needed, or a missing reload would go unnoticed.
    EXPECT_EQ(editor->txtComment()->text(), QStringLiteral("again"));
    EXPECT_EQ(S(Runs()), "");

    // A modified editor does not run.
    Retype(editor->txtComment(), "edited");
    EXPECT_FALSE(editor->actRun()->isEnabled());
}

// Chain names Oracle takes only quoted are run under their own name.
TEST_P(RunChainTest, HostileChainNamesRun)
{
    // The chains are all made before the tab is shown, so that the list holds them when it loads.
    // The same filter on the kind stands in both loops, so each chain selected below has been made
    // here.
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        MakeChain(h.name());
    }
    ShowTab(list, otJobChain);
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        Select(list->List(otJobChain), {h.name()});
        DialogScript script({[&](Dialog& d) {
            EXPECT_EQ(Captions(d.pnlSpecify()->lstAll()), QStringList({"A", "B", "C"})) << S(h.name());
            // Starting at C keeps each run to one step, and the expected note is a single "C" for
            // every name.
            Select(d.pnlSpecify()->lstAll(), {"C"});
            Click(Button(d.pnlSpecify(), "btnIns"));
            return Press(d, d.btnYes());
        }});
        ClickMenu(list, "actRun");
        EXPECT_TRUE(script.texts().isEmpty()) << S(h.name()) << S(script.texts().join(','));
        EXPECT_EQ(S(Runs()), "C") << S(h.name());
    }
}

// Runs every test of the class once for each entry of kSchedulerVersions.
INSTANTIATE_TEST_SUITE_P(SchedulerVersions, RunChainTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
