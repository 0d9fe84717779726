// The CHAIN editor on the sample database at 11.2 and 12.1.0.2, opened from the job
// information window: a chain created enabled and seen in the list, its rules and steps pages,
// the find that queries only on a changed text, and several steps dropped in one block.

#include "jobeditorfixture.h"

#include "scheduler/windows/fjobchain.h"

#include "support/qstringprint.h"

#include <QPushButton>

namespace {

// Drives the editor window with mouse and key events, then checks the outcome both in its widgets
// and in the ALL_SCHEDULER views. The queries go straight to the database, so a stale list in the
// window cannot hide a change that was not stored. The first test creates its chain through the
// editor, while the second gets one from MakeChain and does not rely on the editor's create path.
// Within a test each stage builds on the last, so the order of the blocks matters.
class ChainEditorTest : public JobEditorTest
{
protected:
    // The name goes into the query as given, so callers pass it in upper case, as Oracle stores
    // unquoted names. NVL puts '-' where a chain has no comment.
    QStringList Chain(const QString& name)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT ENABLED, NVL(COMMENTS, '-') FROM ALL_SCHEDULER_CHAINS "
                                   "WHERE OWNER = 'QSADMIN' AND CHAIN_NAME = '%1'")
                        .arg(name));
    }
    // The sort gives a fixed order, so callers can compare the whole list at once.
    QStringList Steps(const QString& chain)
    {
        return Rows(QStringLiteral("QSADMIN"),
                    QStringLiteral("SELECT STEP_NAME FROM ALL_SCHEDULER_CHAIN_STEPS "
                                   "WHERE OWNER = 'QSADMIN' AND CHAIN_NAME = '%1' ORDER BY STEP_NAME")
                        .arg(chain));
    }
    static bool TabShown(TfrmJobChain* editor, QWidget* page)
    {
        return editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(page));
    }
    // Clicks the centre of the tab itself instead of setting the current index, so the page opens
    // as it does for a user. The tab must be visible.
    static void ClickPage(TfrmJobChain* editor, QWidget* page)
    {
        QTabBar* bar = editor->pagObject()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(editor->pagObject()->indexOf(page)).center());
    }
    // A chain of three steps and one rule, made outside the editor.
    void MakeChain()
    {
        // The program comes first because every step names it.
        QStringList statements{QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('RT_PROG', 'PLSQL_BLOCK', "
                                              "'BEGIN NULL; END;', enabled => TRUE); END;"),
                               QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('RT_NIGHT'); END;")};
        for (const char* step : {"LOAD_A", "LOAD_B", "MERGE_C"})
            statements << QStringLiteral(
                              "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RT_NIGHT', '%1', 'RT_PROG'); END;")
                              .arg(QLatin1String(step));
        // The condition is the constant TRUE, so the rule needs no step to have finished before it
        // starts LOAD_A.
        statements << QStringLiteral(
            "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RT_NIGHT', 'TRUE', 'START LOAD_A', 'R_START'); END;");
        Execute(QStringLiteral("QSADMIN"), statements);
    }
};

TEST_P(ChainEditorTest, ANewChainIsCreatedEnabledAndThenShowsItsRulesAndSteps)
{
    auto* editor = NewEditor<TfrmJobChain>(otJobChain);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("CHAIN - 新規"));
    EXPECT_FALSE(TabShown(editor, editor->tabRule()));
    EXPECT_FALSE(TabShown(editor, editor->tabStep()));
    EXPECT_FALSE(editor->cmbSchema()->isEnabled());
    {
        ScriptedPrompter prompter(Yes());
        // Only the comment is filled in, so Apply must stop at the missing name and ask for it.
        Retype(editor->txtComment(), "x");
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"名前を入力して下さい。"}));
    }
    // Typed in lower case, yet the chain is looked up below as RT_CHAIN.
    Retype(editor->txtName(), "rt_chain");
    // In Oracle's day-to-second form this is 0 days, 0 hours, 10 minutes and 0 seconds.
    Retype(editor->txtEvaluationInterval(), "0 0:10:0");
    Retype(editor->txtComment(), "nightly");
    Tick(editor->chkEnabled());
    Apply(editor);
    EXPECT_EQ(Chain("RT_CHAIN"), QStringList({"TRUE|nightly"})) << Log().toStdString();
    // DBMS_SCHEDULER creates a chain disabled, so the log must show an enable as well as the
    // create.
    EXPECT_TRUE(Log().contains(QStringLiteral("CREATE_CHAIN"), Qt::CaseInsensitive)) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("ENABLE"), Qt::CaseInsensitive)) << Log().toStdString();
    // The same window has now turned from creating to editing, which brings up the two pages
    // hidden at the start.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_TRUE(TabShown(editor, editor->tabRule()));
    EXPECT_TRUE(TabShown(editor, editor->tabStep()));
    EXPECT_EQ(editor->txtComment()->text(), QStringLiteral("nightly"));
    EXPECT_TRUE(editor->chkEnabled()->isChecked());

    // The comment typed back to its old value: nothing to apply.
    Retype(editor->txtComment(), "other");
    Retype(editor->txtComment(), "nightly");
    {
        ScriptedPrompter prompter(Yes());
        Apply(editor);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }

    // The job list shows the new chain after its refresh.
    ShowTab(list, otJobChain);
    ClickTool(list, "actRefresh");
    EXPECT_TRUE(Captions(list->List(otJobChain)).contains(QStringLiteral("RT_CHAIN")))
        << Captions(list->List(otJobChain)).join(',').toStdString();
}

TEST_P(ChainEditorTest, TheStepsPageFindsByAnyPartAndDropsSelectedStepsInOneBlock)
{
    MakeChain();
    auto* editor = OpenEditor<TfrmJobChain>(otJobChain, QStringLiteral("RT_NIGHT"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(TabShown(editor, editor->tabStep()));
    ClickPage(editor, editor->tabRule());
    EXPECT_EQ(Captions(editor->lstRule()), QStringList({"R_START"}));
    ClickPage(editor, editor->tabStep());
    EXPECT_EQ(Captions(editor->lstStep()), QStringList({"LOAD_A", "LOAD_B", "MERGE_C"}));
    QStringList headers = Headers(editor->lstStep());
    // Comparing for equality checks both directions: the column must be present where From is true
    // and absent where it is false.
    EXPECT_EQ(headers.contains(QStringLiteral("一時停止:開始前")), From(11020002))
        << headers.join(',').toStdString();
    EXPECT_TRUE(headers.contains(QStringLiteral("失敗時に再起動")));
    // The step was defined with plain RT_PROG, but the list shows the program with its owner.
    EXPECT_EQ(editor->lstStep()->topLevelItem(0)->text(1), QStringLiteral("QSADMIN.RT_PROG"));

    // A lower-case fragment from the middle of the name.
    Retype(editor->txtStepFind(), "oad");
    QTest::keyClick(editor->txtStepFind(), Qt::Key_Return);
    EXPECT_EQ(Captions(editor->lstStep()), QStringList({"LOAD_A", "LOAD_B"}));
    // The same text again does not query: a step made meanwhile stays unseen.
    Execute(
        QStringLiteral("QSADMIN"),
        {QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('RT_NIGHT', 'LOAD_D', 'RT_PROG'); END;")});
    // LOAD_D also contains "oad", so its absence from the list shows that no query ran.
    QTest::keyClick(editor->txtStepFind(), Qt::Key_Return);
    EXPECT_EQ(Captions(editor->lstStep()), QStringList({"LOAD_A", "LOAD_B"}));
    // Empty text differs from "oad", so this find does query, and without a filter it brings in
    // LOAD_D too.
    Retype(editor->txtStepFind(), "");
    QTest::keyClick(editor->txtStepFind(), Qt::Key_Return);
    EXPECT_EQ(Captions(editor->lstStep()), QStringList({"LOAD_A", "LOAD_B", "LOAD_D", "MERGE_C"}));

    // Nothing is selected after the list is refilled, so the delete action starts disabled and
    // needs the selection below.
    EXPECT_FALSE(editor->actlstDelete()->isEnabled());
    Select(editor->lstStep(), {"LOAD_B", "LOAD_D"});
    ASSERT_TRUE(editor->actlstDelete()->isEnabled());
    {
        ScriptedPrompter prompter(Yes({QStringLiteral("FORCE オプション")}));
        QTest::keyClick(editor->lstStep(), Qt::Key_Delete);
        // Two steps are dropped, yet there is one question and one closing message.
        EXPECT_EQ(prompter.texts(),
                  QStringList({"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_EQ(Steps("RT_NIGHT"), QStringList({"LOAD_A", "MERGE_C"}));
    // No find or refresh is made here, so the editor must have updated the list after the drop.
    EXPECT_EQ(Captions(editor->lstStep()), QStringList({"LOAD_A", "MERGE_C"}));

    // The rules page drops through its own button, without FORCE.
    ClickPage(editor, editor->tabRule());
    Select(editor->lstRule(), {"R_START"});
    auto* drop = editor->tabRule()->findChild<QPushButton*>(QStringLiteral("btnRuleDelete"));
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(drop->isEnabled());
    {
        ScriptedPrompter prompter(Yes());
        QTest::mouseClick(drop, Qt::LeftButton);
        EXPECT_EQ(prompter.texts(),
                  QStringList({"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_TRUE(Captions(editor->lstRule()).isEmpty());
    EXPECT_TRUE(
        Rows(QStringLiteral("QSADMIN"), QStringLiteral("SELECT RULE_NAME FROM ALL_SCHEDULER_CHAIN_RULES "
                                                       "WHERE CHAIN_NAME = 'RT_NIGHT'"))
            .isEmpty());
    // The chain goes first because LOAD_A and MERGE_C still use RT_PROG. Both names must be free
    // again before MakeChain can create them for another run.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_CHAIN('RT_NIGHT', TRUE); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DROP_PROGRAM('RT_PROG'); END;")});
}

// Runs each test above once per value in kSchedulerVersions, so a TEST_P added to this fixture is
// covered for all of them.
INSTANTIATE_TEST_SUITE_P(SchedulerVersions, ChainEditorTest, ::testing::ValuesIn(kSchedulerVersions));

} // namespace
