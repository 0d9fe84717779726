// The MATERIALIZED VIEW LOG editor in a main window on the sample database: the seed log of
// TEA_ORDER loaded with its marks and recorded columns (and with the key choice before 12.2),
// its CREATE text, a storage change altered, a move to another table, the log page, checks
// and delete.

#include "editorfixture.h"

#include "editors/schema/fmvlog.h"
#include "editors/table/rstorage.h"
#include "grid/qzdbgrid.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QListWidget>
#include <QTabWidget>

namespace {

class MViewLogEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // A failing statement would keep the execution window open: it is worked through.
        WorkExecutionWindow(true);
    }
    TfrmMViewlog* OpenLog(TfrmObject* window, const QString& table, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmMViewlog*>(
            window->OpenObject(otMaterializedViewLog, QStringLiteral("TEASHOP"), table, mode));
    }
    static QStringList Marks(TfrmMViewlog* editor)
    {
        QStringList marks;
        for (int i = 0; i < editor->chkKey()->count(); ++i)
            if (editor->chkKey()->item(i)->checkState() == Qt::Checked)
                marks << editor->chkKey()->item(i)->text();
        return marks;
    }
    QStringList Logs()
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        TqzQuery* query = session->OpenSQL(
            QStringLiteral("SELECT MASTER FROM DBA_MVIEW_LOGS WHERE LOG_OWNER = 'TEASHOP' ORDER BY MASTER"));
        QStringList masters;
        for (; !query->eof(); query->next())
            masters << query->fields(0).asString();
        query->close();
        return masters;
    }

    TfrmObject* w = nullptr;
};

TEST_F(MViewLogEditorTest, TheSeedLogLoadsItsMarksColumnsAndNewValues)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_ORDER @ " + w->DatabaseName());
    EXPECT_TRUE(editor->pnlName()->isHidden());
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_ORDER");
    EXPECT_TRUE(editor->cmbKey()->isHidden());
    EXPECT_EQ(Marks(editor), (QStringList{"PRIMARY KEY", "ROWID"}));
    EXPECT_EQ(editor->txtKeyColumn()->text(), "STATUS");
    EXPECT_TRUE(editor->chkNewValues()->isChecked());
    EXPECT_TRUE(editor->fraStorage()->TableName.startsWith("MLOG$_TEA_ORDER"));
    EXPECT_FALSE(editor->Modified());
    Shot(editor, "mvlog-define");

    const QString script =
        Script(w, otMaterializedViewLog, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER"));
    // Script output leaves out the schema of the login user's own table.
    EXPECT_TRUE(script.startsWith("CREATE MATERIALIZED VIEW LOG ON TEA_ORDER\r\n")) << script.toStdString();
    EXPECT_TRUE(script.contains("WITH PRIMARY KEY, ROWID\r\n(STATUS)\r\nINCLUDING NEW VALUES\r\n/\r\n"))
        << script.toStdString();
}

TEST_F(MViewLogEditorTest, Before122TheKeyIsOneChoice)
{
    TfrmObject* old = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("11.2.0.4.0"));
    TfrmMViewlog* editor = OpenLog(old, QStringLiteral("TEA_ORDER"), omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->cmbKey()->isHidden());
    EXPECT_TRUE(editor->chkKey()->isHidden());
    EXPECT_EQ(editor->cmbKey()->currentText(), "PRIMARY KEY, ROWID");
    const QString text = editor->fraMemo()->txtSQL()->Lines()->Text();
    EXPECT_TRUE(text.contains("WITH PRIMARY KEY, ROWID\r\n/")) << text.toStdString();
    EXPECT_FALSE(text.contains("NEW VALUES"));
}

TEST_F(MViewLogEditorTest, AStorageChangeIsAlteredAndAMarkReCreatesTheLog)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    editor->pagObject()->setCurrentWidget(editor->tabStorage());
    ASSERT_EQ(editor->ActivePage(), editor->tabStorage());
    Retype(editor->fraStorage()->txtPctFree, QStringLiteral("25"));
    EXPECT_TRUE(editor->Modified());
    const QStringList alter = editor->BuildScript();
    EXPECT_EQ(alter.first(), "ALTER MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER");
    EXPECT_TRUE(alter.contains("PCTFREE 25")) << alter.join('\n').toStdString();
    // The idle update enables the compile action.
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->fraStorage()->txtPctFree->text(), "25");

    editor->pagObject()->setCurrentWidget(editor->tabDefine());
    ASSERT_EQ(editor->ActivePage(), editor->tabDefine());
    QListWidgetItem* sequence = editor->chkKey()->item(lkSequence);
    const QRect rect = editor->chkKey()->visualItemRect(sequence);
    // A click on the box ticks it.
    QTest::mouseClick(editor->chkKey()->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 10, rect.center().y()));
    ASSERT_EQ(sequence->checkState(), Qt::Checked);
    EXPECT_TRUE(editor->Modified());
    const QStringList create = editor->BuildScript();
    ASSERT_GE(create.size(), 4);
    EXPECT_EQ(create.mid(0, 3), (QStringList{"DROP MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER", "/",
                                             "CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER"}));
    EXPECT_TRUE(create.contains("WITH PRIMARY KEY, ROWID, SEQUENCE")) << create.join('\n').toStdString();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Marks(editor), (QStringList{"PRIMARY KEY", "ROWID", "SEQUENCE"}));
}

TEST_F(MViewLogEditorTest, MovingTheLogToAnotherTableDropsTheOldOne)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_SHOP"));
    // TEA_SHOP has no STATUS column to record.
    Retype(editor->txtKeyColumn(), QString());
    EXPECT_TRUE(editor->Modified());
    const QStringList script = editor->BuildScript();
    EXPECT_EQ(script.mid(0, 3), (QStringList{"DROP MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER", "/",
                                             "CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_SHOP"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_SHOP @ " + w->DatabaseName());
    EXPECT_EQ(Logs(), QStringList{"TEA_SHOP"});
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_SHOP");
}

TEST_F(MViewLogEditorTest, TheLogPageShowsTheLoggedRows)
{
    w->ExecuteSQL(QStringLiteral("UPDATE TEASHOP.TEA_ORDER SET STATUS = 'PAID' WHERE ORDER_ID = 1"));
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"), omData);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabLog());
    ASSERT_TRUE(editor->qryLog()->active());
    editor->qryLog()->fetchAll();
    EXPECT_GE(editor->qryLog()->recordCount(), 1);
    Shot(editor, "mvlog-log");
    editor->UpdateActions();
    EXPECT_FALSE(editor->actDelete()->isEnabled());
}

TEST_F(MViewLogEditorTest, ANewLogNeedsOwnerAndTableThenIsCreated)
{
    auto* editor = qobject_cast<TfrmMViewlog*>(
        w->OpenObject(otMaterializedViewLog, QStringLiteral("TEASHOP"), QString(), omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - 新規");
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(Marks(editor), QStringList{"PRIMARY KEY"});
    Retype(editor->cmbTableOwner()->lineEdit(), QStringLiteral("teashop"));
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"テーブル名を入力して下さい。"});
    }
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("tea_product"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_PRODUCT", "NOCACHE", "LOGGING",
                           "WITH PRIMARY KEY", "EXCLUDING NEW VALUES", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_PRODUCT @ " + w->DatabaseName());
    EXPECT_EQ(Logs(), (QStringList{"TEA_ORDER", "TEA_PRODUCT"}));
}

TEST_F(MViewLogEditorTest, DeleteDropsTheLog)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    // Yes to the question, then the information's only button.
    const ScriptedPrompter prompter([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    editor->actDelete()->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_TRUE(Logs().isEmpty());
}

} // namespace
