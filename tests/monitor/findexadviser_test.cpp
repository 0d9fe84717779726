// The index adviser opened from the ツール menu on the sample database: the analysis fills both
// trees, the cost test shows the lower cost and leaves no index, a proposal is created through
// the DDL preview and then shows as existing, and the editor walks the SQL history.

#include "toolmenufixture.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "monitor/findexadviser.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzcodeassist.h"
#include "sqleditor/qzmemo.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace {

class IndexAdviserTest : public ToolMenuFixture
{
protected:
    void SetUp() override
    {
        ToolMenuFixture::SetUp();
        AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
        AppOption.PlanTableID = QStringLiteral("QZADV");
        AppOption.TempDir = work.path() + QLatin1Char('/');
        AppOption.SQLBuf = 10;
        AppOption.ShowDDL = true;
        SQLHistoryIndex.clear();
    }
    void TearDown() override
    {
        SQLHistoryIndex.clear();
        ToolMenuFixture::TearDown();
    }
    TfrmIndexAdviser* OpenAdviser(const QString& user)
    {
        own = OpenWindow(user);
        own->ExecuteSQL(
            QStringLiteral("CREATE TABLE ADV_T (ID NUMBER(6), CODE NUMBER(6), NOTE VARCHAR2(10))"));
        own->ExecuteSQL(QStringLiteral("CREATE INDEX ADV_T_ID ON ADV_T(ID)"));
        own->ExecuteSQL(QStringLiteral("BEGIN FOR I IN 1 .. 300 LOOP INSERT INTO ADV_T VALUES (I, MOD(I, "
                                       "50), 'N'); END LOOP; COMMIT; END;"));
        return OpenFromToolMenu<TfrmIndexAdviser>("actToolIndexAdviser");
    }
    static QStringList Tree(const QTreeWidget* tree)
    {
        QStringList lines;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* table = tree->topLevelItem(i);
            for (int j = 0; j < table->childCount(); ++j) {
                QTreeWidgetItem* node = table->child(j);
                lines << QStringList{table->text(0), node->text(0), node->text(1), node->text(2),
                                     node->text(3)}
                             .join(QLatin1Char('|'));
            }
        }
        return lines;
    }
    static void Analyse(TfrmIndexAdviser* w)
    {
        QAction* exec = w->Action(QStringLiteral("actExec"));
        EXPECT_TRUE(QTest::qWaitFor([exec] { return exec->isEnabled(); }));
        ClickTool(w, exec);
    }
    static void SelectProposal(TfrmIndexAdviser* w, int index)
    {
        QTreeWidgetItem* node = w->lstNewIndex()->topLevelItem(0)->child(index);
        w->lstNewIndex()->setFocus();
        Click(w->lstNewIndex(), node);
    }
    QStringList Indexes()
    {
        return Rows(
            QStringLiteral("QSADMIN"),
            QStringLiteral("SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_NAME = 'ADV_T' ORDER BY 1"));
    }

    QTemporaryDir work;
    TfrmObject* own = nullptr;
};

TEST_F(IndexAdviserTest, TheAnalysisFillsBothTreesAndTheCostTestLeavesNoIndex)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("インデックスアドバイザ - TEASHOP @ ") + identifier);
    w->txtSQL()->SetText(QStringLiteral("SELECT NOTE FROM ADV_T WHERE ID = 5 AND CODE = 7"));
    w->txtSQL()->SetModified(true);
    Analyse(w);
    EXPECT_EQ(Tree(w->lstIndex()), QStringList{QStringLiteral("ADV_T|ADV_T_ID|NONUNIQUE INDEX|ID|使用")});
    EXPECT_EQ(Tree(w->lstNewIndex()),
              (QStringList{QStringLiteral("ADV_T|IDX_ADV_T|NONUNIQUE INDEX|ID, CODE|未作成"),
                           QStringLiteral("ADV_T|IDX_ADV_T2|NONUNIQUE INDEX|CODE, ID|未作成")}));
    // The edited text became the newest history entry.
    EXPECT_EQ(SQLHistoryIndex.size(), 1);
    EXPECT_EQ(w->Log(), 0);

    // The cost test of the proposal for a column without an index.
    w->txtSQL()->SetText(QStringLiteral("SELECT NOTE FROM ADV_T WHERE CODE = 7"));
    Analyse(w);
    SelectProposal(w, 0);
    ASSERT_TRUE(w->Action(QStringLiteral("actTest"))->isEnabled());
    QStringList texts;
    {
        int answered = 0;
        ScriptedPrompter prompter(
            [&](QDialog& d) { return ScriptedPrompter::press(d, answered++ == 0 ? IDYES : IDOK); });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnTest")), Qt::LeftButton);
        texts = prompter.texts();
    }
    ASSERT_EQ(texts.size(), 2) << qPrintable(texts.join(QLatin1Char('\n')));
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("作成前と作成後でコストを比較します。")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("【テスト結果】")));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("結果      　] 　-"))) << qPrintable(texts[1]);
    EXPECT_EQ(Indexes(), QStringList{QStringLiteral("ADV_T_ID")});
}

TEST_F(IndexAdviserTest, ACreatedProposalShowsAsExisting)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->txtSQL()->SetText(QStringLiteral("SELECT NOTE FROM ADV_T WHERE CODE = 7"));
    Analyse(w);
    ASSERT_EQ(Tree(w->lstNewIndex()),
              QStringList{QStringLiteral("ADV_T|IDX_ADV_T|NONUNIQUE INDEX|CODE|未作成")});
    SelectProposal(w, 0);
    QString preview;
    const ScriptedPrompter prompter([&](QDialog& d) {
        auto* window = qobject_cast<TfrmDDLPreview*>(&d);
        EXPECT_NE(window, nullptr);
        if (!window)
            return 0;
        preview = window->txtLog()->Text();
        window->btnOK()->click();
        return window->result();
    });
    WorkExecutionWindow();
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnCreate")), Qt::LeftButton);
    EXPECT_TRUE(preview.contains(QStringLiteral("CREATE INDEX IDX_ADV_T"))) << qPrintable(preview);
    EXPECT_EQ(Indexes(), (QStringList{QStringLiteral("ADV_T_ID"), QStringLiteral("IDX_ADV_T")}));
    // The analysis ran again: the proposal is now the existing index.
    EXPECT_EQ(Tree(w->lstNewIndex()),
              QStringList{QStringLiteral("ADV_T|IDX_ADV_T|NONUNIQUE INDEX|CODE|作成済")});
    SelectProposal(w, 0);
    EXPECT_FALSE(w->Action(QStringLiteral("actCreate"))->isEnabled());
    EXPECT_FALSE(w->Action(QStringLiteral("actTest"))->isEnabled());
}

TEST_F(IndexAdviserTest, RefusalsLeaveTheTreesAlone)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    struct Case
    {
        QString Sql;
        QString Limit;
        QString Message;
    };
    const Case cases[] = {
        {QStringLiteral("SELECT * FROM ADV_T WHERE CODE = 1"), QStringLiteral("0"),
         QStringLiteral("作成するインデックス列の上限数は1以上の整数で入力して下さい。")},
        {QStringLiteral("INSERT INTO ADV_T (ID) VALUES (1)"), QStringLiteral("2"),
         QStringLiteral("この SQL を解析することが出来ません。")},
        {QStringLiteral("SELECT 1 FROM DUAL WHERE 1 = 1"), QStringLiteral("2"),
         QStringLiteral("対象のテーブルが見つかりません。\r\n(DUALは対象となりません。)")},
    };
    for (const Case& c : cases) {
        w->txtSQL()->SetText(c.Sql);
        w->txtColCount()->setText(c.Limit);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Analyse(w);
        EXPECT_EQ(prompter.texts(), QStringList{c.Message}) << qPrintable(c.Sql);
        EXPECT_EQ(Indexes(), QStringList{QStringLiteral("ADV_T_ID")});
    }
}

TEST_F(IndexAdviserTest, ABindVariableAsksForItsValueFirst)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    w->txtSQL()->SetText(QStringLiteral("SELECT NOTE FROM ADV_T WHERE CODE = :C"));
    Analyse(w);
    EXPECT_TRUE(w->grdParam()->isVisible());
    EXPECT_EQ(w->lstNewIndex()->topLevelItemCount(), 0);
    Analyse(w);
    EXPECT_EQ(Tree(w->lstNewIndex()),
              QStringList{QStringLiteral("ADV_T|IDX_ADV_T|NONUNIQUE INDEX|CODE|未作成")});
}

TEST_F(IndexAdviserTest, PrevAndNextWalkTheHistory)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    for (const QString& sql : {QStringLiteral("SELECT ID FROM ADV_T WHERE CODE = 1"),
                               QStringLiteral("SELECT ID FROM ADV_T WHERE NOTE = 'x'")}) {
        w->txtSQL()->SetText(sql);
        w->txtSQL()->SetModified(true);
        Analyse(w);
    }
    ClickTool(w, w->Action(QStringLiteral("actPrev")));
    EXPECT_EQ(w->txtSQL()->Text(), QStringLiteral("SELECT ID FROM ADV_T WHERE CODE = 1"));
    ClickTool(w, w->Action(QStringLiteral("actNext")));
    EXPECT_EQ(w->txtSQL()->Text(), QStringLiteral("SELECT ID FROM ADV_T WHERE NOTE = 'x'"));
    ClickTool(w, w->Action(QStringLiteral("actNext")));
    EXPECT_EQ(w->txtSQL()->Text(), QString());
    EXPECT_EQ(w->Log(), -1);
}

TEST_F(IndexAdviserTest, TwoAdvisersForOneConnection)
{
    TfrmIndexAdviser* first = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(first, nullptr);
    TfrmIndexAdviser* second = OpenFromToolMenu<TfrmIndexAdviser>("actToolIndexAdviser");
    EXPECT_NE(first, second);
    EXPECT_EQ(Windows<TfrmIndexAdviser>().size(), 2);
}

TEST_F(IndexAdviserTest, AStatementThatCannotBeExplainedHasItsFaultSelected)
{
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    const struct
    {
        const char* Sql;
        const char* Selected;
    } cases[] = {
        {"SELECT NOTE\r\n  FROM ADV_T\r\n WHERE NOPE = 7", "NOPE"},
        {"SELECT NOTE FROM ADV_T A, NO_SUCH_TABLE B\r\n WHERE A.ID = B.ID", "NO_SUCH_TABLE"},
    };
    for (const auto& c : cases) {
        w->txtSQL()->SetText(QString::fromUtf8(c.Sql));
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        Analyse(w);
        ASSERT_EQ(prompter.count(), 1) << c.Sql;
        EXPECT_TRUE(prompter.texts().value(0).startsWith(QStringLiteral("ORA-"))) << c.Sql;
        EXPECT_EQ(w->txtSQL()->SelText(), QString::fromUtf8(c.Selected)) << c.Sql;
    }
}

TEST_F(IndexAdviserTest, TheSqlBoxOffersCodeAssistOnTheWindowsConnection)
{
    AppOption.CodeAssist = true;
    TfrmIndexAdviser* w = OpenAdviser(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    TqzMemo* memo = w->txtSQL();
    memo->CodeAssistDelayShow = false;
    const QString statement = QStringLiteral("SELECT * FROM ADV_T A WHERE A.");
    memo->setFocus();
    memo->Lines()->SetText(statement);
    memo->SetSelIndex(0, static_cast<int>(statement.size()));
    QTest::simulateEvent(memo, true, Qt::Key_Control, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(memo, true, Qt::Key_Space, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(memo, false, Qt::Key_Space, Qt::ControlModifier, QString(), false);
    QTest::simulateEvent(memo, false, Qt::Key_Control, Qt::NoModifier, QString(), false);
    ASSERT_NE(memo->CodeAssist, nullptr);
    QStringList offered;
    for (int i = 0; i < memo->CodeAssist->topLevelItemCount(); ++i)
        offered << memo->CodeAssist->topLevelItem(i)->text(0);
    for (const char* column : {"ID", "CODE", "NOTE"})
        EXPECT_TRUE(offered.contains(QString::fromLatin1(column))) << offered.join(u',').toStdString();
}

} // namespace
