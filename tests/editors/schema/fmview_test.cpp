// The MATERIALIZED VIEW editor in a main window on the sample database: opened from the
// object list, loaded with its schedule, storage and query, its CREATE text, changes applied
// by ALTER or by re-creating it with its privileges, the refresh and delete commands, the
// data page and a new view.

#include "../table/shownfields.h"
#include "editorfixture.h"

#include "editors/schema/fmview.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rstorage.h"
#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QPushButton>
#include <QTabWidget>

namespace {

const QString kMView = QStringLiteral("TEA_SALES_MONTHLY_MV");

class MViewEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");
        AppOption.TimeFormat = QStringLiteral("HH:mm:ss");
        AppOption.TimeOracle = QStringLiteral("hh24:mi:ss");
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // A failing statement would keep the execution window open: it is worked through.
        WorkExecutionWindow(true);
    }
    TfrmMView* OpenMView(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmMView*>(
            w->OpenObject(otMaterializedView, QStringLiteral("TEASHOP"), name, mode));
    }
    static QString Query(TfrmMView* editor) { return editor->fraQueryMemo()->txtSQL()->Lines()->Text(); }
    static void TypeQuery(TfrmMView* editor, const QString& text)
    {
        TqzMemo* memo = editor->fraQueryMemo()->txtSQL();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, text);
    }
    QStringList Rows(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        TqzQuery* query = session->OpenSQL(sql);
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList row;
            for (int i = 0; i < query->fieldCount(); ++i)
                row << query->fields(i).asString();
            rows << row.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }

    TfrmObject* w = nullptr;
};

TEST_F(MViewEditorTest, DoubleClickOnTheSeedViewLoadsItsRefreshScheduleAndStorage)
{
    Select(w, {"TEASHOP", "MATERIALIZED VIEW"});
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == kMView)
            item = w->lstObject()->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    const QRect rect = w->lstObject()->visualItemRect(item);
    QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());

    ASSERT_EQ(Editors<TfrmMView>().size(), 1);
    TfrmMView* editor = Editors<TfrmMView>().first();
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW - TEASHOP." + kMView + " @ " + w->DatabaseName());
    EXPECT_EQ(editor->mnuObject()->title(), "MATERIALIZED VIEW(&M)");
    EXPECT_EQ(editor->cmbType()->currentIndex(), 0);
    EXPECT_TRUE(editor->rdoDemand()->isChecked());
    EXPECT_FALSE(editor->rdoCommit()->isChecked());
    EXPECT_FALSE(editor->chkUpdate()->isChecked());
    // The schedule comes from the refresh group that holds the view.
    EXPECT_EQ(editor->txtStartDate()->text(), "2026/04/02 02:00:00");
    EXPECT_EQ(editor->txtNextDate()->text(), "TRUNC(SYSDATE) + 1 + 2/24");
    EXPECT_TRUE(editor->txtStartDate()->isEnabled());
    EXPECT_TRUE(editor->chkQueryComputation()->isEnabled());
    // Statement level needs a fast refresh.
    EXPECT_FALSE(editor->rdoStatement()->isEnabled());
    EXPECT_TRUE(Query(editor).contains("SUM(AMOUNT)")) << Query(editor).toStdString();
    EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "TEA_DATA");
    EXPECT_FALSE(editor->Modified());
    editor->UpdateActions();
    EXPECT_TRUE(editor->actMVRefresh()->isEnabled());
    EXPECT_TRUE(editor->btnRefresh()->isEnabled());
    EXPECT_TRUE(editor->actDelete()->isEnabled());
    EXPECT_FALSE(editor->actCompile()->isEnabled());
    EXPECT_TRUE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabInMemory())));
    Shot(editor, "mview-define");
    editor->pagObject()->setCurrentWidget(editor->tabStorage());
    EXPECT_EQ(editor->ActivePage(), editor->tabStorage());
    Shot(editor, "mview-storage");
    editor->pagObject()->setCurrentWidget(editor->tabData());
    EXPECT_TRUE(editor->fraData()->qryData().active());
    Shot(editor, "mview-data");
    editor->pagObject()->setCurrentWidget(editor->tabDefine());

    // The same view again brings the open window forward.
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Editors<TfrmMView>().size(), 1);
}

TEST_F(MViewEditorTest, SourcePageAndScriptOutputWriteTheCreateStatement)
{
    TfrmMView* editor = OpenMView(kMView, omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    const QStringList lines = editor->fraSourceMemo()->txtSQL()->Lines()->Text().split("\r\n");
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines.first(), "CREATE MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV");
    const qsizetype refresh = lines.indexOf("REFRESH COMPLETE ON DEMAND");
    ASSERT_GT(refresh, 0) << lines.join('\n').toStdString();
    EXPECT_EQ(
        lines.at(refresh + 1),
        "START WITH TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd hh24:mi:ss') NEXT TRUNC(SYSDATE) + 1 + 2/24");
    EXPECT_EQ(lines.at(refresh + 2), "AS");
    EXPECT_TRUE(lines.contains("INMEMORY") || lines.join(' ').contains("INMEMORY"))
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.last().trimmed().isEmpty() ? lines.at(lines.size() - 2) : lines.last(), "/");

    const QString script = Script(w, otMaterializedView, QStringLiteral("TEASHOP"), kMView);
    EXPECT_TRUE(script.contains("REFRESH COMPLETE ON DEMAND\r\nSTART WITH TO_DATE('2026/04/02 02:00:00'"))
        << script.toStdString();
    EXPECT_TRUE(
        Script(w, otMaterializedView, QStringLiteral("TEASHOP"), QStringLiteral("NO_SUCH_MV")).isEmpty());
}

TEST_F(MViewEditorTest, ANewNextDateIsAlteredWithTheRestatedMode)
{
    TfrmMView* editor = OpenMView(kMView);
    ASSERT_NE(editor, nullptr);
    Retype(editor->txtNextDate(), QStringLiteral("SYSDATE + 7"));
    EXPECT_TRUE(editor->Modified());
    const QStringList script = editor->BuildScript();
    EXPECT_EQ(script.first(), "ALTER MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV");
    EXPECT_TRUE(script.contains("REFRESH  ON DEMAND"));
    EXPECT_TRUE(script.contains(
        "START WITH TO_DATE('2026/04/02 02:00:00', 'yyyy/MM/dd hh24:mi:ss') NEXT SYSDATE + 7"))
        << script.join('\n').toStdString();
    EXPECT_FALSE(script.join('\n').contains("DROP"));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->txtNextDate()->text(), "SYSDATE + 7");
}

TEST_F(MViewEditorTest, AnEditedQueryReCreatesTheViewAndGrantsItsPrivilegesAgain)
{
    w->ExecuteSQL(
        QStringLiteral("GRANT SELECT ON TEASHOP.TEA_SALES_MONTHLY_MV TO TEAREAD WITH GRANT OPTION"));
    TfrmMView* editor = OpenMView(kMView);
    ASSERT_NE(editor, nullptr);
    TypeQuery(editor, QStringLiteral(" HAVING COUNT(*) > 0"));
    EXPECT_TRUE(editor->Modified());
    const QStringList script = editor->BuildScript();
    ASSERT_GE(script.size(), 6);
    EXPECT_EQ(script.mid(0, 3), (QStringList{"DROP MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV", "/",
                                             "CREATE MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV"}));
    EXPECT_EQ(
        script.mid(script.size() - 2),
        (QStringList{"GRANT SELECT ON TEASHOP.TEA_SALES_MONTHLY_MV TO TEAREAD WITH GRANT OPTION", "/"}));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_TRUE(Query(editor).contains("HAVING COUNT(*) > 0")) << Query(editor).toStdString();
    EXPECT_EQ(Rows("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = 'TEASHOP' AND "
                   "TABLE_NAME = 'TEA_SALES_MONTHLY_MV'"),
              QStringList{"TEAREAD|SELECT|YES"});
}

TEST_F(MViewEditorTest, RefreshRunsOnDemandOnlyWithoutUnappliedChanges)
{
    TfrmMView* editor = OpenMView(kMView);
    ASSERT_NE(editor, nullptr);
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->btnRefresh()->click();
        EXPECT_EQ(prompter.texts(), QStringList{"更新しました。"});
    }
    EXPECT_FALSE(Rows("SELECT LAST_REFRESH_DATE FROM ALL_MVIEWS WHERE MVIEW_NAME = 'TEA_SALES_MONTHLY_MV'")
                     .first()
                     .isEmpty());
    QTest::mouseClick(editor->rdoCommit(), Qt::LeftButton);
    EXPECT_TRUE(editor->Modified());
    editor->UpdateActions();
    EXPECT_FALSE(editor->actMVRefresh()->isEnabled());
    EXPECT_FALSE(editor->txtStartDate()->isEnabled());
    EXPECT_FALSE(editor->chkQueryComputation()->isEnabled());
    // A new mode cannot be altered: the view is created again.
    EXPECT_EQ(editor->BuildScript().first(), "DROP MATERIALIZED VIEW TEASHOP.TEA_SALES_MONTHLY_MV");
}

TEST_F(MViewEditorTest, StatementLevelFollowsTheFastMethod)
{
    TfrmMView* editor = OpenMView(kMView);
    ASSERT_NE(editor, nullptr);
    editor->cmbType()->setFocus();
    QTest::keyClick(editor->cmbType(), Qt::Key_Down);
    EXPECT_EQ(editor->cmbType()->currentIndex(), 1);
    EXPECT_TRUE(editor->rdoStatement()->isEnabled());
    QTest::mouseClick(editor->rdoStatement(), Qt::LeftButton);
    EXPECT_TRUE(editor->rdoStatement()->isChecked());
    EXPECT_TRUE(editor->txtStartDate()->isEnabled());
    EXPECT_FALSE(editor->chkQueryComputation()->isEnabled());
    // Choosing COMPLETE while ON STATEMENT is selected switches the mode to ON COMMIT.
    QTest::keyClick(editor->cmbType(), Qt::Key_Up);
    EXPECT_EQ(editor->cmbType()->currentIndex(), 0);
    EXPECT_FALSE(editor->rdoStatement()->isEnabled());
    EXPECT_TRUE(editor->rdoCommit()->isChecked());
}

TEST_F(MViewEditorTest, VersionGatesHideInMemoryStatementLevelAndQueryComputation)
{
    TfrmObject* old = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("11.2.0.4.0"));
    ASSERT_NE(old, nullptr);
    auto* editor = qobject_cast<TfrmMView*>(old->OpenObject(otMaterializedView, "TEASHOP", kMView, omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabInMemory())));
    EXPECT_TRUE(editor->rdoStatement()->isHidden());
    EXPECT_TRUE(editor->chkQueryComputation()->isHidden());
    Retype(editor->txtNextDate(), QStringLiteral("SYSDATE + 2"));
    const QStringList script = editor->BuildScript();
    EXPECT_FALSE(script.join('\n').contains("QUERY COMPUTATION")) << script.join('\n').toStdString();
}

TEST_F(MViewEditorTest, TheDataPageShowsTheRows)
{
    TfrmMView* editor = OpenMView(kMView, omData);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabData());
    EXPECT_TRUE(editor->fraData()->qryData().active());
    EXPECT_EQ(editor->fraWhere()->Columns().size(), 4);
    EXPECT_TRUE(editor->fraData()->SQL().startsWith("SELECT \"SHOP_CODE\", \"SALES_MONTH\""))
        << editor->fraData()->SQL().toStdString();
    editor->UpdateActions();
    EXPECT_FALSE(editor->actDelete()->isEnabled());
    EXPECT_FALSE(editor->fraData()->btnUpdate()->isEnabled());
}

TEST_F(MViewEditorTest, AnAppliedCompileShowsEveryColumnAgain)
{
    TfrmMView* editor = OpenMView(kMView, omData);
    ASSERT_NE(editor, nullptr);
    ChooseShownColumns(editor->fraWhere(), {QStringLiteral("SALES_MONTH")});
    EXPECT_TRUE(editor->fraData()->SQL().startsWith("SELECT \"SALES_MONTH\" FROM"))
        << editor->fraData()->SQL().toStdString();

    ShowPage(editor, editor->tabDefine());
    Retype(editor->txtNextDate(), QStringLiteral("SYSDATE + 7"));
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    ShowPage(editor, editor->tabData());
    EXPECT_TRUE(editor->fraData()->SQL().startsWith("SELECT \"SHOP_CODE\", \"SALES_MONTH\""))
        << editor->fraData()->SQL().toStdString();
}

TEST_F(MViewEditorTest, ANewViewIsCheckedThenCreated)
{
    auto* editor =
        qobject_cast<TfrmMView*>(w->OpenObject(otMaterializedView, "TEASHOP", QString(), omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabData())));
    EXPECT_TRUE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabStorage())));
    EXPECT_TRUE(editor->rdoCommit()->isChecked());
    QTest::keyClicks(editor->txtName(), QStringLiteral("tea_shop_mv"));
    EXPECT_EQ(editor->txtName()->text(), "TEA_SHOP_MV");
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"問合せを入力して下さい。"});
    }
    TypeQuery(editor, QStringLiteral("SELECT SHOP_CODE, NAME FROM TEA_SHOP"));
    QTest::mouseClick(editor->rdoDemand(), Qt::LeftButton);
    Retype(editor->txtNextDate(), QStringLiteral("SYSDATE + 1"));
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"開始日時が指定されていません。"});
        EXPECT_TRUE(editor->txtStartDate()->hasFocus());
    }
    Retype(editor->txtStartDate(), QStringLiteral("SYSDATE"));
    // The storage page's clauses of a new segment come before the refresh line.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE MATERIALIZED VIEW TEASHOP.TEA_SHOP_MV", "NOCACHE", "LOGGING",
                           "REFRESH COMPLETE ON DEMAND", "START WITH SYSDATE NEXT SYSDATE + 1", "AS",
                           "SELECT SHOP_CODE, NAME FROM TEA_SHOP", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW - TEASHOP.TEA_SHOP_MV @ " + w->DatabaseName());
    EXPECT_EQ(Rows("SELECT REFRESH_MODE FROM ALL_MVIEWS WHERE MVIEW_NAME = 'TEA_SHOP_MV'"),
              QStringList{"DEMAND"});
}

TEST_F(MViewEditorTest, DeleteDropsTheView)
{
    TfrmMView* editor = OpenMView(kMView);
    ASSERT_NE(editor, nullptr);
    // Yes to the question, then the information's only button.
    const ScriptedPrompter prompter([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    editor->actDelete()->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_TRUE(
        Rows("SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE MVIEW_NAME = 'TEA_SALES_MONTHLY_MV'").isEmpty());
}

} // namespace

// An emptied source page runs nothing: the materialized view is never dropped alone.
TEST_F(MViewEditorTest, AnEmptiedSourceIsRefusedAndDropsNothing)
{
    const QString exists =
        "SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE OWNER = 'TEASHOP' AND MVIEW_NAME = '" + kMView + "'";
    ASSERT_EQ(Rows(exists), QStringList{kMView});
    TfrmMView* editor = OpenMView(kMView, omSource);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    editor->fraMemo()->txtSQL()->Lines()->Clear();
    editor->OnChange();
    auto log = Record(editor);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_EQ(Rows(exists), QStringList{kMView});
}
