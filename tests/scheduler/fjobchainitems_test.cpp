// The RULE and STEP editors on the sample database, opened from the CHAIN editor's rule and
// step pages: a chain of three steps and three rules built through the editors and run; a
// rule whose new definition fails is defined again as it was; a step's flags and credential
// altered where changed; the version gates; the target lists; names only quotes can write.

#include "jobeditorfixture.h"

#include "common/qzsub.h"
#include "scheduler/windows/fjobchain.h"
#include "scheduler/windows/fjobchainrule.h"
#include "scheduler/windows/fjobchainstep.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <QGroupBox>
#include <QPushButton>

namespace {

class ChainItemEditorTest : public JobEditorTest
{
protected:
    static void ClickPage(TfrmJobChain* editor, QWidget* page)
    {
        QTabBar* bar = editor->pagObject()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(editor->pagObject()->indexOf(page)).center());
        ASSERT_EQ(editor->ActivePage(), page);
    }
    // The window in front, as the command that opened it leaves it.
    template <class T> T* Front() const
    {
        QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
        return sub ? qobject_cast<T*>(sub->widget()) : nullptr;
    }
    // Clicks the page's button "新規" or "開く" of the chain editor.
    template <class T> T* PageButton(QWidget* page, const char* button)
    {
        auto* b = page->findChild<QPushButton*>(QString::fromLatin1(button));
        EXPECT_NE(b, nullptr) << button;
        if (!b)
            return nullptr;
        EXPECT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
        return Front<T>();
    }
    static void Choose(QComboBox* box, const QString& item)
    {
        const int index = box->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        box->setCurrentIndex(index);
    }
    // The items a name box offers once dropped down.
    static QStringList DroppedItems(QComboBox* box)
    {
        box->showPopup();
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        box->hidePopup();
        return items;
    }
    static void Close(TqzObjEditor* editor) { ClickTool(editor, "actExit"); }

    QStringList Query(const QString& sql) { return Rows(QStringLiteral("QSADMIN"), sql); }
    QStringList Rules(const QString& chain)
    {
        return Query(QStringLiteral("SELECT RULE_NAME, CONDITION, ACTION, NVL(COMMENTS, '-') FROM "
                                    "ALL_SCHEDULER_CHAIN_RULES WHERE OWNER = 'QSADMIN' AND CHAIN_NAME = %1 "
                                    "ORDER BY RULE_NAME")
                         .arg(QuoteLiteral(chain)));
    }
    QStringList Steps(const QString& chain)
    {
        return Query(QStringLiteral("SELECT STEP_NAME, STEP_TYPE, PROGRAM_NAME, SKIP, PAUSE, "
                                    "RESTART_ON_RECOVERY FROM ALL_SCHEDULER_CHAIN_STEPS WHERE OWNER = "
                                    "'QSADMIN' AND CHAIN_NAME = %1 ORDER BY STEP_NAME")
                         .arg(QuoteLiteral(chain)));
    }
    void MakePrograms()
    {
        Execute(QStringLiteral("QSADMIN"), {QStringLiteral("CREATE TABLE RT_RUNS (NOTE VARCHAR2(20))")});
        QStringList statements;
        for (const char* program : {"RT_P1", "RT_P2", "RT_P3"})
            statements << QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', "
                                         "'INSERT INTO RT_RUNS VALUES (''%1'');', enabled => TRUE); END;")
                              .arg(QLatin1String(program));
        Execute(QStringLiteral("QSADMIN"), statements);
    }
    // A chain of one step and one rule, made outside the editors.
    void MakeChain(const QString& chain)
    {
        Execute(QStringLiteral("QSADMIN"),
                {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN(%1); END;").arg(QuoteLiteral(chain)),
                 QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP(%1, 'S1', 'RT_P1'); END;")
                     .arg(QuoteLiteral(chain)),
                 QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE(%1, 'TRUE', 'START S1', 'R1', "
                                "'first'); END;")
                     .arg(QuoteLiteral(chain))});
    }
    TfrmJobChain* OpenChain(const QString& chain)
    {
        ShowTab(list, otJobChain);
        ClickTool(list, "actRefresh");
        return OpenEditor<TfrmJobChain>(otJobChain, chain);
    }
    // Opens the rule or step of the chain editor's page through its list.
    template <class T> T* OpenItem(TfrmJobChain* chain, QWidget* page, QTreeWidget* list, const QString& name)
    {
        ClickPage(chain, page);
        Select(list, {name});
        QTest::keyClick(list, Qt::Key_Return);
        return Front<T>();
    }
};

TEST_P(ChainItemEditorTest, AChainOfThreeStepsAndRulesIsBuiltThroughTheEditorsAndRuns)
{
    MakePrograms();
    auto* chain = NewEditor<TfrmJobChain>(otJobChain);
    ASSERT_NE(chain, nullptr);
    Retype(chain->txtName(), "rt_flow");
    Tick(chain->chkEnabled());
    Apply(chain);
    ASSERT_FALSE(chain->IsNew()) << Log().toStdString();

    ClickPage(chain, chain->tabStep());
    for (const char* name : {"S1", "S2", "S3"}) {
        auto* step = PageButton<TfrmJobStep>(chain->tabStep(), "btnStepNew");
        ASSERT_NE(step, nullptr) << name;
        EXPECT_EQ(step->windowTitle(), QStringLiteral("STEP - 新規"));
        EXPECT_EQ(step->txtChainName()->text(), QStringLiteral("RT_FLOW"));
        EXPECT_FALSE(step->txtChainName()->isEnabled());
        EXPECT_FALSE(step->cmbSchema()->isEnabled());
        Retype(step->txtName(), QString::fromLatin1(name).toLower());
        {
            // The target is asked for by its group's caption.
            ScriptedPrompter prompter(Yes());
            Apply(step);
            EXPECT_EQ(prompter.texts(), QStringList({"プログラム のスキーマを入力して下さい。"}));
        }
        Retype(step->cmbProgramSchema(), "qsadmin");
        Retype(step->cmbProgramObject(), QStringLiteral("rt_p") + QString::fromLatin1(name).mid(1));
        Apply(step);
        EXPECT_FALSE(step->IsNew()) << Log().toStdString();
        EXPECT_EQ(step->windowTitle(), QStringLiteral("STEP - QSADMIN.RT_FLOW.") + QString::fromLatin1(name) +
                                           QStringLiteral(" @ ") + window->DatabaseName());
        Close(step);
    }
    EXPECT_EQ(Steps("RT_FLOW"),
              QStringList({"S1|PROGRAM|RT_P1|FALSE|FALSE|FALSE", "S2|PROGRAM|RT_P2|FALSE|FALSE|FALSE",
                           "S3|PROGRAM|RT_P3|FALSE|FALSE|FALSE"}));

    ClickPage(chain, chain->tabRule());
    struct
    {
        const char* Name;
        const char* Condition;
        const char* Action;
    } const rules[] = {{"R_START", "TRUE", "START S1"},
                       {"R_NEXT", "S1 SUCCEEDED", "START S2, S3"},
                       {"R_END", "S2 COMPLETED AND S3 COMPLETED", "END"}};
    for (const auto& r : rules) {
        auto* rule = PageButton<TfrmJobRule>(chain->tabRule(), "btnRuleNew");
        ASSERT_NE(rule, nullptr) << r.Name;
        EXPECT_EQ(rule->windowTitle(), QStringLiteral("RULE - 新規"));
        Retype(rule->txtName(), QString::fromLatin1(r.Name));
        {
            ScriptedPrompter prompter(Yes());
            Apply(rule);
            EXPECT_EQ(prompter.texts(), QStringList({"条件を入力して下さい。"}));
        }
        Retype(rule->txtCondition(), QString::fromLatin1(r.Condition));
        Retype(rule->txtAction(), QString::fromLatin1(r.Action));
        Apply(rule);
        EXPECT_FALSE(rule->IsNew()) << Log().toStdString();
        // A new rule is only defined: nothing is dropped.
        EXPECT_FALSE(Log().contains(QStringLiteral("DROP_CHAIN_RULE"), Qt::CaseInsensitive))
            << Log().toStdString();
        Close(rule);
    }
    EXPECT_EQ(Rules("RT_FLOW"),
              QStringList({"R_END|S2 COMPLETED AND S3 COMPLETED|END|-", "R_NEXT|S1 SUCCEEDED|START S2, S3|-",
                           "R_START|TRUE|START S1|-"}));
    // The chain editor's list shows them after its reload.
    ClickTool(chain, "actRefresh");
    EXPECT_EQ(Captions(chain->lstRule()), QStringList({"R_END", "R_NEXT", "R_START"}));

    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.RUN_CHAIN('RT_FLOW', 'S1', 'RT_FLOW_JOB'); END;")});
    AwaitRuns();
    EXPECT_EQ(Query(QStringLiteral("SELECT NOTE FROM RT_RUNS ORDER BY NOTE")),
              QStringList({"RT_P1", "RT_P2", "RT_P3"}));
    EXPECT_EQ(Query(QStringLiteral("SELECT STATUS FROM ALL_SCHEDULER_JOB_LOG WHERE JOB_NAME = 'RT_FLOW_JOB' "
                                   "AND JOB_SUBNAME IS NULL")),
              QStringList({"SUCCEEDED"}));
}

TEST_P(ChainItemEditorTest, ARuleWhoseNewDefinitionFailsIsDefinedAgainAsItWas)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_FAIL"));
    auto* chain = OpenChain(QStringLiteral("RT_FAIL"));
    ASSERT_NE(chain, nullptr);
    auto* rule = OpenItem<TfrmJobRule>(chain, chain->tabRule(), chain->lstRule(), QStringLiteral("R1"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->windowTitle(), QStringLiteral("RULE - QSADMIN.RT_FAIL.R1 @ ") + window->DatabaseName());
    EXPECT_FALSE(rule->txtName()->isEnabled());
    EXPECT_EQ(rule->txtCondition()->text(), QStringLiteral("TRUE"));
    EXPECT_EQ(rule->txtComment()->text(), QStringLiteral("first"));

    // A changed comment drops the rule without FORCE and defines it whole.
    Retype(rule->txtComment(), "second");
    Apply(rule);
    EXPECT_EQ(Rules("RT_FAIL"), QStringList({"R1|TRUE|START S1|second"})) << Log().toStdString();
    const QString log = Log();
    EXPECT_LT(log.indexOf(QStringLiteral("DROP_CHAIN_RULE")),
              log.lastIndexOf(QStringLiteral("DEFINE_CHAIN_RULE")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("force"), Qt::CaseInsensitive)) << log.toStdString();

    // An action the database refuses: the drop went through, the old rule is defined again.
    Retype(rule->txtCondition(), "S1 SUCCEEDED");
    Retype(rule->txtAction(), "LAUNCH S1");
    {
        ScriptedPrompter prompter(Yes());
        Apply(rule);
        EXPECT_EQ(prompter.texts(),
                  QStringList({"ルールの定義に失敗したため、元のルールを定義し直しました。\r\nルール "
                               "QSADMIN.RT_FAIL.R1 は変更前の定義のままです。"}));
    }
    EXPECT_EQ(Rules("RT_FAIL"), QStringList({"R1|TRUE|START S1|second"})) << Log().toStdString();
    EXPECT_TRUE(Log().contains(QStringLiteral("ORA-27452"))) << Log().toStdString();
    EXPECT_EQ(rule->txtCondition()->text(), QStringLiteral("TRUE"));
    EXPECT_EQ(rule->txtAction()->text(), QStringLiteral("START S1"));
    EXPECT_FALSE(rule->IsNew());
    EXPECT_FALSE(rule->Modified());

    // Deleted with FORCE; the window closes.
    {
        ScriptedPrompter prompter(Yes({QStringLiteral("FORCE オプション")}));
        ClickTool(rule, "actDelete");
        EXPECT_EQ(prompter.texts(), QStringList({"ルールを削除しますか？", "ルールが削除されました。"}));
    }
    EXPECT_TRUE(Rules("RT_FAIL").isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(Windows<TfrmJobRule>().isEmpty());
}

// Passes the first script to the execution window and fails every later one unrun.
class FailAfterFirstRun : public TqzDDLRunner
{
public:
    explicit FailAfterFirstRun(TfrmObject& owner)
        : m_real(owner)
    {
    }
    bool Preview(const QStringList& script, const TqzScriptTarget& target) override
    {
        return m_real.Preview(script, target);
    }
    void SaveBefore(const TqzScriptTarget& target) override { m_real.SaveBefore(target); }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        if (m_runs++ == 0)
            return m_real.Execute(script);
        TqzDDLOutcome outcome;
        outcome.Blocks = 1;
        outcome.Failed = 1;
        outcome.FailedBlocks = {0};
        return outcome;
    }
    void SaveAfter(const TqzScriptTarget& target) override { m_real.SaveAfter(target); }

private:
    TqzWindowDDLRunner m_real;
    int m_runs = 0;
};

TEST_P(ChainItemEditorTest, ARuleLostWithItsOldDefinitionStaysInTheEditorAsANewRule)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_LOST"));
    auto* chain = OpenChain(QStringLiteral("RT_LOST"));
    ASSERT_NE(chain, nullptr);
    auto* rule = OpenItem<TfrmJobRule>(chain, chain->tabRule(), chain->lstRule(), QStringLiteral("R1"));
    ASSERT_NE(rule, nullptr);
    rule->SetDDLRunner(std::make_unique<FailAfterFirstRun>(*window));
    Retype(rule->txtAction(), "LAUNCH S1");
    {
        ScriptedPrompter prompter(Yes());
        Apply(rule);
        EXPECT_EQ(
            prompter.texts(),
            QStringList({"ルールの定義に失敗し、元のルールも定義し直せませんでした。\r\nルール "
                         "QSADMIN.RT_LOST.R1 は削除されたままです。画面には変更前の定義を表示しています。"}));
    }
    EXPECT_TRUE(Rules("RT_LOST").isEmpty());
    EXPECT_TRUE(rule->IsNew());
    EXPECT_EQ(rule->windowTitle(), QStringLiteral("RULE - 新規"));
    EXPECT_EQ(rule->txtAction()->text(), QStringLiteral("START S1"));
    // Applying again defines the old rule, without a drop of what is not there.
    rule->SetDDLRunner(std::make_unique<TqzWindowDDLRunner>(*window));
    ASSERT_TRUE(rule->actCompile()->isEnabled());
    Apply(rule);
    EXPECT_EQ(Rules("RT_LOST"), QStringList({"R1|TRUE|START S1|first"})) << Log().toStdString();
    EXPECT_FALSE(rule->IsNew());
}

TEST_P(ChainItemEditorTest, AStepIsAlteredOnlyWhereItChanged)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_ALTER"));
    Execute(
        QStringLiteral("QSADMIN"),
        {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE('RT_EV', SYSTIMESTAMP, "
                        "'tab.user_data.event_name = ''GO''', 'QSADMIN.RT_QUEUE'); END;"),
         QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_EVENT_STEP('RT_ALTER', 'S_EV', 'RT_EV'); END;")});
    auto* chain = OpenChain(QStringLiteral("RT_ALTER"));
    ASSERT_NE(chain, nullptr);

    // An event-schedule step opens with its type and target fixed.
    auto* event = OpenItem<TfrmJobStep>(chain, chain->tabStep(), chain->lstStep(), QStringLiteral("S_EV"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->cmbStepType()->currentText(), QStringLiteral("イベント・スケジュール"));
    EXPECT_EQ(event->grpProgram()->title(), QStringLiteral("イベント・スケジュール"));
    EXPECT_EQ(event->cmbProgramObject()->currentText(), QStringLiteral("RT_EV"));
    EXPECT_FALSE(event->cmbStepType()->isEnabled());
    EXPECT_FALSE(event->cmbProgramSchema()->isEnabled());
    EXPECT_FALSE(event->cmbProgramObject()->isEnabled());
    Close(event);

    auto* step = OpenItem<TfrmJobStep>(chain, chain->tabStep(), chain->lstStep(), QStringLiteral("S1"));
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->cmbProgramObject()->currentText(), QStringLiteral("RT_P1"));
    // Checked and unchecked again: nothing to change.
    Tick(step->chkPause());
    Tick(step->chkPause());
    {
        ScriptedPrompter prompter(Yes());
        Apply(step);
        EXPECT_EQ(prompter.texts(), QStringList({"変更箇所が見つかりませんでした。"}));
    }
    executionLog.clear();
    Tick(step->chkPause());
    Apply(step);
    EXPECT_EQ(Steps("RT_ALTER"),
              QStringList({"S1|PROGRAM|RT_P1|FALSE|TRUE|FALSE", "S_EV|EVENT_SCHEDULE||FALSE|FALSE|FALSE"}))
        << Log().toStdString();
    EXPECT_EQ(Log().count(QStringLiteral("ALTER_CHAIN"), Qt::CaseInsensitive), 1) << Log().toStdString();
    EXPECT_TRUE(step->chkPause()->isChecked());

    // A credential set and then cleared.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CREDENTIAL('RT_CRED', 'scott', 'tiger'); END;")});
    Retype(step->cmbCreSchema(), "QSADMIN");
    EXPECT_EQ(DroppedItems(step->cmbCreObject()), QStringList({"RT_CRED"}));
    Retype(step->cmbCreObject(), "RT_CRED");
    Apply(step);
    EXPECT_EQ(Query(QStringLiteral("SELECT CREDENTIAL_OWNER, CREDENTIAL_NAME FROM ALL_SCHEDULER_CHAIN_STEPS "
                                   "WHERE CHAIN_NAME = 'RT_ALTER' AND STEP_NAME = 'S1'")),
              QStringList({"QSADMIN|RT_CRED"}))
        << Log().toStdString();
    executionLog.clear();
    Retype(step->cmbCreObject(), "");
    Apply(step);
    EXPECT_TRUE(Log().contains(QStringLiteral("CREDENTIAL_NAME"))) << Log().toStdString();
    EXPECT_EQ(Query(QStringLiteral("SELECT NVL(CREDENTIAL_NAME, '-') FROM ALL_SCHEDULER_CHAIN_STEPS "
                                   "WHERE CHAIN_NAME = 'RT_ALTER' AND STEP_NAME = 'S1'")),
              QStringList({"-"}));

    // A destination is stored as quoted owner and name and read back into its two boxes.
    Retype(step->cmbDesSchema(), "QSADMIN");
    Retype(step->cmbDesObject(), "RT_DEST");
    Apply(step);
    EXPECT_EQ(Query(QStringLiteral("SELECT DESTINATION FROM ALL_SCHEDULER_CHAIN_STEPS "
                                   "WHERE CHAIN_NAME = 'RT_ALTER' AND STEP_NAME = 'S1'")),
              QStringList({"\"QSADMIN\".\"RT_DEST\""}))
        << Log().toStdString();
    EXPECT_EQ(step->cmbDesSchema()->currentText(), QStringLiteral("QSADMIN"));
    EXPECT_EQ(step->cmbDesObject()->currentText(), QStringLiteral("RT_DEST"));
    EXPECT_FALSE(step->Modified());

    // A change made elsewhere shows after 戻す.
    Execute(QStringLiteral("QSADMIN"), {QStringLiteral("BEGIN DBMS_SCHEDULER.ALTER_CHAIN('RT_ALTER', 'S1', "
                                                       "'SKIP', TRUE); END;")});
    ClickTool(step, "actRefresh");
    EXPECT_TRUE(step->chkSkip()->isChecked());

    // Deleted with FORCE from the editor.
    {
        ScriptedPrompter prompter(Yes({QStringLiteral("FORCE オプション")}));
        ClickTool(step, "actDelete");
        EXPECT_EQ(prompter.texts(), QStringList({"ステップを削除しますか？", "ステップが削除されました。"}));
    }
    EXPECT_EQ(Steps("RT_ALTER"), QStringList({"S_EV|EVENT_SCHEDULE||FALSE|FALSE|FALSE"}));
}

TEST_P(ChainItemEditorTest, TheTargetListOffersTheChainsOfTheOwnerButTheEditedOne)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_MAIN"));
    MakeChain(QStringLiteral("RT_SUB"));
    auto* chain = OpenChain(QStringLiteral("RT_MAIN"));
    ASSERT_NE(chain, nullptr);
    ClickPage(chain, chain->tabStep());
    auto* step = PageButton<TfrmJobStep>(chain->tabStep(), "btnStepNew");
    ASSERT_NE(step, nullptr);
    // No owner lists nothing; "%" widens the owner.
    EXPECT_TRUE(DroppedItems(step->cmbProgramObject()).isEmpty());
    Retype(step->cmbProgramSchema(), "QSADMIN");
    EXPECT_EQ(DroppedItems(step->cmbProgramObject()), QStringList({"RT_P1", "RT_P2", "RT_P3"}));
    Choose(step->cmbStepType(), QStringLiteral("チェーン"));
    EXPECT_EQ(step->grpProgram()->title(), QStringLiteral("チェーン"));
    EXPECT_TRUE(step->Modified());
    EXPECT_EQ(DroppedItems(step->cmbProgramObject()), QStringList({"RT_SUB"}));
    // Event steps are offered event schedules only.
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE('RT_EV', SYSTIMESTAMP, "
                            "'tab.user_data.event_name = ''GO''', 'QSADMIN.RT_QUEUE'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_SCHEDULE('RT_CAL', repeat_interval => "
                            "'FREQ=DAILY'); END;")});
    Choose(step->cmbStepType(), QStringLiteral("イベント・スケジュール"));
    EXPECT_EQ(DroppedItems(step->cmbProgramObject()), QStringList({"RT_EV"}));
    Choose(step->cmbStepType(), QStringLiteral("チェーン"));
    EXPECT_TRUE(DroppedItems(step->cmbProgramSchema()).contains(QStringLiteral("PUBLIC")));

    Retype(step->txtName(), "S_SUB");
    Retype(step->cmbProgramObject(), "RT_SUB");
    {
        ScriptedPrompter prompter(Yes());
        Apply(step);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
    }
    EXPECT_EQ(Query(QStringLiteral("SELECT STEP_TYPE, PROGRAM_NAME FROM ALL_SCHEDULER_CHAIN_STEPS WHERE "
                                   "CHAIN_NAME = 'RT_MAIN' AND STEP_NAME = 'S_SUB'")),
              QStringList({"SUBCHAIN|RT_SUB"}))
        << Log().toStdString();
}

TEST_P(ChainItemEditorTest, RulesAndStepsOfNamesOnlyQuotesCanWriteAreOpenedChangedAndDropped)
{
    MakePrograms();
    const QString chainName = QStringLiteral("rt chain 夜");
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('\"rt chain 夜\"'); END;")});
    QStringList statements;
    for (const HostileName& h : kHostileNames) {
        const QString quoted = QuoteLiteral(h.quoted());
        statements << QStringLiteral(
                          "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('\"rt chain 夜\"', %1, 'RT_P1'); END;")
                          .arg(quoted)
                   << QStringLiteral(
                          "BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('\"rt chain 夜\"', 'TRUE', 'END', %1); "
                          "END;")
                          .arg(quoted);
    }
    Execute(QStringLiteral("QSADMIN"), statements);
    auto* chain = OpenChain(chainName);
    ASSERT_NE(chain, nullptr);
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        auto* step = OpenItem<TfrmJobStep>(chain, chain->tabStep(), chain->lstStep(), h.name());
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->txtName()->text(), h.name());
        Tick(step->chkSkip());
        Apply(step);
        EXPECT_TRUE(step->chkSkip()->isChecked()) << Log().toStdString();
        {
            ScriptedPrompter prompter(Yes());
            ClickTool(step, "actDelete");
        }
        auto* rule = OpenItem<TfrmJobRule>(chain, chain->tabRule(), chain->lstRule(), h.name());
        ASSERT_NE(rule, nullptr);
        Retype(rule->txtComment(), "c");
        Apply(rule);
        EXPECT_EQ(rule->txtComment()->text(), QStringLiteral("c")) << Log().toStdString();
        {
            ScriptedPrompter prompter(Yes());
            ClickTool(rule, "actDelete");
        }
    }
    EXPECT_TRUE(Steps(chainName).isEmpty());
    EXPECT_TRUE(Rules(chainName).isEmpty());
}

TEST_P(ChainItemEditorTest, OpeningSeveralRulesStopsAtOneAlreadyOpen)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_OPEN"));
    Execute(QStringLiteral("QSADMIN"),
            {QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RT_OPEN', 'TRUE', 'END', 'R2'); END;"),
             QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_RULE('RT_OPEN', 'TRUE', 'END', 'R3'); END;")});
    auto* chain = OpenChain(QStringLiteral("RT_OPEN"));
    ASSERT_NE(chain, nullptr);
    auto* second = OpenItem<TfrmJobRule>(chain, chain->tabRule(), chain->lstRule(), QStringLiteral("R2"));
    ASSERT_NE(second, nullptr);
    main->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(chain->parentWidget()));
    Select(chain->lstRule(), {"R1", "R2", "R3"});
    chain->lstRule()->setFocus();
    QTest::keyClick(chain->lstRule(), Qt::Key_Return);
    EXPECT_EQ(Windows<TfrmJobRule>().size(), 2);
    EXPECT_EQ(Front<TfrmJobRule>(), second);
    QStringList selected;
    for (QTreeWidgetItem* item : chain->lstRule()->selectedItems())
        selected << item->text(0);
    selected.sort();
    EXPECT_EQ(selected, QStringList({"R2", "R3"}));
}

INSTANTIATE_TEST_SUITE_P(SchedulerVersions, ChainItemEditorTest, ::testing::ValuesIn(kSchedulerVersions));

// The step editor's version gates, on 11.1, 11.2.0.1 and 12.1.0.2.
class StepVersionTest : public ChainItemEditorTest
{
};

TEST_P(StepVersionTest, ANewStepWithNoFlagSetSetsEachFlagTheVersionKnows)
{
    MakePrograms();
    MakeChain(QStringLiteral("RT_VER"));
    auto* chain = OpenChain(QStringLiteral("RT_VER"));
    ASSERT_NE(chain, nullptr);
    ClickPage(chain, chain->tabStep());
    auto* step = PageButton<TfrmJobStep>(chain->tabStep(), "btnStepNew");
    ASSERT_NE(step, nullptr);
    const bool from112 = From(11020000);
    const bool from11202 = From(11020002);
    EXPECT_EQ(step->grpCredential()->isVisibleTo(step), from112);
    EXPECT_EQ(step->grpDestination()->isVisibleTo(step), from112);
    EXPECT_EQ(step->chkRestartOnFailure()->isVisibleTo(step), from112);
    EXPECT_EQ(step->chkPauseBefore()->isVisibleTo(step), from11202);

    Retype(step->txtName(), "S_NEW");
    Retype(step->cmbProgramSchema(), "QSADMIN");
    Retype(step->cmbProgramObject(), "RT_P2");
    executionLog.clear();
    Apply(step);
    const QString log = Log();
    for (const auto& [attribute, shown] :
         {std::pair{"'SKIP'", true}, std::pair{"'PAUSE'", true}, std::pair{"'PAUSE_BEFORE'", from11202},
          std::pair{"'RESTART_ON_RECOVERY'", true}, std::pair{"'RESTART_ON_FAILURE'", from112}})
        EXPECT_EQ(log.contains(QLatin1String(attribute), Qt::CaseInsensitive), shown) << attribute << "\n"
                                                                                      << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("CREDENTIAL"), Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DESTINATION"), Qt::CaseInsensitive)) << log.toStdString();
    EXPECT_EQ(Steps("RT_VER"),
              QStringList({"S1|PROGRAM|RT_P1|FALSE|FALSE|FALSE", "S_NEW|PROGRAM|RT_P2|FALSE|FALSE|FALSE"}));
}

inline const SchedulerVersion kStepVersions[] = {
    {"11.1.0.7.0", 11010007}, {"11.2.0.1.0", 11020001}, {"12.1.0.2.0", 12010002}};
INSTANTIATE_TEST_SUITE_P(StepVersions, StepVersionTest, ::testing::ValuesIn(kStepVersions));

} // namespace
