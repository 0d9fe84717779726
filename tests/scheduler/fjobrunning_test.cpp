// The commands on the running chain steps of the job run history window, on the sample
// database whose scheduler thread runs a chain job: its steps are listed with their states, the steps'
// attributes changed (the dialog's checks, one call for the target steps), a step stopped
// while the chain goes on, and the whole chain stopped for several selected rows of its job.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobchangeattr.h"
#include "scheduler/windows/fjobhistory.h"
#include "scheduler/windows/steppicker.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>

namespace {

std::string StdText(const QString& text)
{
    return text.toStdString();
}

using AttributeDialog = TfrmJobAttributeMsg;

class RunningStepsTest : public JobEditorTest
{
protected:
    void SetUp() override
    {
        JobEditorTest::SetUp();
        // Step W runs until it is stopped: it scans a table of 3000 rows again and again.
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("CREATE TABLE RS_RUNS (NOTE VARCHAR2(40))"),
             QStringLiteral("CREATE TABLE RS_PAD (N NUMBER)"),
             QStringLiteral(
                 "BEGIN FOR i IN 1 .. 3000 LOOP INSERT INTO RS_PAD VALUES (i); END LOOP; COMMIT; END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('RS_P_A', 'PLSQL_BLOCK', "
                            "'INSERT INTO RS_RUNS VALUES (''A'');', enabled => TRUE); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('RS_P_C', 'PLSQL_BLOCK', "
                            "'INSERT INTO RS_RUNS VALUES (''C'');', enabled => TRUE); END;"),
             QStringLiteral(
                 "BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('RS_P_W', 'PLSQL_BLOCK', 'DECLARE n NUMBER "
                 ":= 0; BEGIN LOOP SELECT COUNT(*) INTO n FROM RS_PAD WHERE N < 0; END LOOP; END;', "
                 "enabled => TRUE); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('RS_CHAIN'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RS_CHAIN', 'A', 'RS_P_A'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RS_CHAIN', 'W', 'RS_P_W'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RS_CHAIN', 'C', 'RS_P_C'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RS_CHAIN', 'TRUE', 'START A'); END;"),
             QStringLiteral(
                 "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RS_CHAIN', 'A SUCCEEDED', 'START W'); END;"),
             QStringLiteral(
                 "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RS_CHAIN', 'W COMPLETED', 'START C'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RS_CHAIN', 'C COMPLETED', 'END'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.ENABLE('RS_CHAIN'); END;")});
    }
    void TearDown() override
    {
        // A chain still running is stopped, so that the scheduler thread ends its run.
        if (Running())
            Execute(QStringLiteral("QSADMIN"),
                    {QStringLiteral("BEGIN DBMS_SCHEDULER.STOP_JOB('RS_JOB'); END;")});
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Running(); }, 30000)) << "the chain did not stop";
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CHAIN('RS_CHAIN', TRUE); END;"),
                 QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RS_P_A, RS_P_W, RS_P_C', TRUE); END;"),
                 QStringLiteral("DROP TABLE RS_RUNS"), QStringLiteral("DROP TABLE RS_PAD")});
        JobEditorTest::TearDown();
    }
    bool Running()
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS"))
                   .value(0) != QStringLiteral("0");
    }
    // Starts the chain's job on the scheduler's thread and opens the history window, which
    // is refreshed until it lists step W running.
    TfrmJobHistory* StartAndWatch()
    {
        Execute(
            QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_JOB(job_name => 'RS_JOB', job_type => 'CHAIN', "
                            "job_action => 'RS_CHAIN', start_date => SYSTIMESTAMP, enabled => TRUE); END;")});
        ClickTool(list, "actShowHist");
        TfrmJobHistory* history = Windows<TfrmJobHistory>().value(0);
        if (!history)
            return nullptr;
        const bool listed = QTest::qWaitFor(
            [&] {
                ClickTool(history, "actRefresh");
                return Item(history->lstRunning(), QStringLiteral("QSADMIN")) &&
                       States(history).contains(QStringLiteral("W|RUNNING"));
            },
            20000);
        EXPECT_TRUE(listed) << StdText(States(history).join(','));
        return listed ? history : nullptr;
    }
    static QStringList States(TfrmJobHistory* history)
    {
        QStringList states;
        for (int i = 0; i < history->lstRunning()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = history->lstRunning()->topLevelItem(i);
            states << row->text(3) + QLatin1Char('|') + row->text(5);
        }
        states.sort();
        return states;
    }
    static void SelectSteps(TfrmJobHistory* history, const QStringList& steps)
    {
        QTreeWidget* list = history->lstRunning();
        bool first = true;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (!steps.contains(item->text(3)))
                continue;
            list->scrollToItem(item);
            const QRect rect = list->visualItemRect(item);
            QTest::mouseClick(list->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier,
                              QPoint(rect.left() + 30, rect.center().y()));
            first = false;
        }
    }
    // Opens the window's menu over the running list and clicks the action.
    static void ClickHistoryMenu(TfrmJobHistory* history, const char* action)
    {
        QMenu* menu = history->mnuObject();
        menu->popup(history->lstRunning()->viewport()->mapToGlobal(QPoint(20, 20)));
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* a = history->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr);
        ASSERT_TRUE(a->isEnabled()) << action;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    }
    // The log of the chain's job: sub name (the step) and status, when the job has ended.
    QStringList FinishedLog()
    {
        QStringList log;
        QTest::qWaitFor(
            [&] {
                log = Rows(QStringLiteral("QSADMIN"),
                           QStringLiteral("SELECT NVL(JOB_SUBNAME, '-'), STATUS FROM USER_SCHEDULER_JOB_LOG "
                                          "WHERE JOB_NAME = 'RS_JOB' ORDER BY LOG_ID"));
                return log.contains(QStringLiteral("-|SUCCEEDED")) ||
                       log.contains(QStringLiteral("-|STOPPED"));
            },
            20000);
        return log;
    }
};

TEST_P(RunningStepsTest, TheRunningStepsOfAJobAreChangedInOneDialog)
{
    TfrmJobHistory* history = StartAndWatch();
    ASSERT_NE(history, nullptr);
    // Every step of the running chain is listed, C as not started yet.
    EXPECT_EQ(States(history), QStringList({"A|SUCCEEDED", "C|NOT_STARTED", "W|RUNNING"}));
    QAction* stopStep = history->findChild<QAction*>(QStringLiteral("actStopStep"));
    ASSERT_NE(stopStep, nullptr);
    EXPECT_FALSE(stopStep->isEnabled());

    // The attribute change: one dialog for the job, the selected steps as targets.
    SelectSteps(history, {"A", "W"});
    {
        int dialogs = 0;
        QString question;
        QStringList shown;
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* dialog = qobject_cast<AttributeDialog*>(&d);
            if (!dialog)
                return ScriptedPrompter::press(d, IDOK);
            ++dialogs;
            dialog->show();
            QApplication::processEvents();
            question = dialog->lblMsg()->text();
            for (int i = 0; i < 8; ++i)
                if (dialog->rdoChangeAttr(i)->isVisible())
                    shown << QString::number(i);
            EXPECT_TRUE(dialog->btnCancel()->isVisible());
            EXPECT_EQ(Captions(dialog->picker()->lstSelect()), QStringList({"A", "W"}));
            // FAILED needs a whole error number, whatever attribute is chosen.
            QTest::mouseClick(dialog->rdoChangeAttr(7), Qt::LeftButton, {}, QPoint(8, 8));
            EXPECT_TRUE(dialog->cmbAttrStateValue()->isVisible());
            dialog->cmbAttrStateValue()->setCurrentIndex(2);
            EXPECT_TRUE(dialog->txtErrorCode()->isVisible());
            QTest::mouseClick(dialog->btnYes(), Qt::LeftButton);
            Retype(dialog->txtErrorCode(), "1.5");
            QTest::mouseClick(dialog->btnYes(), Qt::LeftButton);
            QTest::mouseClick(dialog->rdoChangeAttr(0), Qt::LeftButton, {}, QPoint(8, 8));
            QTest::mouseClick(dialog->btnYes(), Qt::LeftButton);
            EXPECT_TRUE(dialog->isVisible());
            dialog->cmbAttrStateValue()->setCurrentIndex(1);
            QTest::mouseClick(dialog->btnYes(), Qt::LeftButton);
            return dialog->result();
        });
        ClickHistoryMenu(history, "actlstChangeAttribute");
        EXPECT_EQ(dialogs, 1);
        EXPECT_EQ(question, QStringLiteral("ジョブ「RS_JOB」の指定ステップの属性を変更しますか？"));
        EXPECT_EQ(shown.join(','), From(11020002) ? "0,1,2,3,4,7" : "0,1,3,4,7");
        const QString failed = QStringLiteral("状態にFAILEDを選択した場合はエラーコードを入力してください。");
        EXPECT_EQ(prompter.texts(),
                  QStringList({failed, failed, failed, "ジョブ「RS_JOB」の属性変更を実行しました。"}));
    }
}

TEST_P(RunningStepsTest, AStepsStateChangedInTheDialogIsTheRunningChains)
{
    TfrmJobHistory* history = StartAndWatch();
    ASSERT_NE(history, nullptr);
    SelectSteps(history, {"A"});
    {
        ScriptedPrompter prompter([&](QDialog& d) {
            auto* dialog = qobject_cast<AttributeDialog*>(&d);
            if (!dialog)
                return ScriptedPrompter::press(d, IDOK);
            dialog->show();
            QApplication::processEvents();
            QTest::mouseClick(dialog->rdoChangeAttr(7), Qt::LeftButton, {}, QPoint(8, 8));
            dialog->cmbAttrStateValue()->setCurrentIndex(2);
            Retype(dialog->txtErrorCode(), "20010");
            QTest::mouseClick(dialog->btnYes(), Qt::LeftButton);
            return dialog->result();
        });
        ClickHistoryMenu(history, "actlstChangeAttribute");
        EXPECT_EQ(prompter.texts(), QStringList({"ジョブ「RS_JOB」の属性変更を実行しました。"}));
    }
    // The list reloaded: A failed with the number given, W still running.
    EXPECT_EQ(States(history), QStringList({"A|FAILED", "C|NOT_STARTED", "W|RUNNING"}));
    EXPECT_EQ(
        Rows(QStringLiteral("QSADMIN"),
             QStringLiteral("SELECT ERROR_CODE FROM USER_SCHEDULER_RUNNING_CHAINS WHERE STEP_NAME = 'A'")),
        QStringList({"20010"}));
}

TEST_P(RunningStepsTest, StopChainStopsEachRunningJobOnce)
{
    TfrmJobHistory* history = StartAndWatch();
    ASSERT_NE(history, nullptr);
    SelectSteps(history, {"A", "W"});
    {
        // No first: nothing runs.
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        ClickHistoryMenu(history, "actStopChain");
    }
    EXPECT_EQ(history->lstRunning()->selectedItems().size(), 2);
    {
        ScriptedPrompter prompter(Yes());
        ClickHistoryMenu(history, "actStopChain");
        EXPECT_EQ(prompter.texts(), QStringList({"チェーンを停止しますか？"}));
    }
    // The two selected rows of the one job: the later one is deselected, the job stopped once.
    EXPECT_EQ(history->lstRunning()->selectedItems().size(), 0); // reloaded
    EXPECT_TRUE(FinishedLog().contains(QStringLiteral("-|STOPPED")));
}

TEST_P(RunningStepsTest, AStoppedStepEndsAndTheChainGoesOn)
{
    TfrmJobHistory* history = StartAndWatch();
    ASSERT_NE(history, nullptr);
    SelectSteps(history, {"W"});
    {
        ScriptedPrompter prompter(Yes({QStringLiteral("FORCE オプション")}));
        ClickHistoryMenu(history, "actStopStep");
        EXPECT_EQ(prompter.texts(), QStringList({"ステップを停止しますか？"}));
    }
    // W stopped; its rule "W COMPLETED" starts C, and the chain ends as usual.
    EXPECT_EQ(FinishedLog(), QStringList({"A|SUCCEEDED", "W|STOPPED", "C|SUCCEEDED", "-|SUCCEEDED"}));
    EXPECT_EQ(Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT NOTE FROM RS_RUNS ORDER BY NOTE")),
              QStringList({"A", "C"}));
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, RunningStepsTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
