// The SYNONYM editor on the sample database: loading public and private synonyms with their
// target's type, replacing a changed synonym (dropping it first on old servers), the open
// action, the checks, delete and script output.

#include "editorfixture.h"

#include "editors/schema/fsynonym.h"
#include "editors/schema/synonymmodel.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace {

class SynonymEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        TqzObjectEditors::Unregister(otTable);
        SchemaEditorFixture::TearDown();
    }
    TfrmSynonym* OpenSynonym(const QString& schema, const QString& name)
    {
        return qobject_cast<TfrmSynonym*>(w->OpenObject(otSynonym, schema, name, omDefine));
    }
    std::optional<TqzSynonymDef> Stored(const QString& schema, const QString& name)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        return LoadSynonym(*session, schema, name);
    }

    TfrmObject* w = nullptr;
};

TEST_F(SynonymEditorTest, APublicSynonymLoadsWithItsTargetAndType)
{
    TfrmSynonym* editor = OpenSynonym("PUBLIC", "TEA_CATEGORY");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - PUBLIC.TEA_CATEGORY @ " + w->DatabaseName());
    EXPECT_TRUE(editor->chkPublic()->isChecked());
    EXPECT_FALSE(editor->chkPublic()->isEnabled());
    EXPECT_EQ(editor->cmbSchema()->currentText(), "PUBLIC");
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_CATEGORY");
    EXPECT_EQ(editor->cmbType()->currentText(), "TABLE");
    EXPECT_EQ(editor->cmbDBLink()->currentText(), "");
    EXPECT_FALSE(editor->Modified());
    editor->UpdateActions();
    EXPECT_TRUE(editor->actOpen()->isEnabled());
    // The open action sits after the compile button and between compile and delete in the menu.
    const QList<QAction*> menu = editor->mnuObject()->actions();
    EXPECT_EQ(menu.indexOf(editor->actOpen()), menu.indexOf(editor->actCompile()) + 1);
    EXPECT_EQ(menu.indexOf(editor->actDelete()), menu.indexOf(editor->actOpen()) + 1);

    // Changed on a current server: replaced in one statement, never dropped first.
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_PRODUCT"));
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(editor->BuildScript(), (QStringList{"CREATE OR REPLACE PUBLIC SYNONYM TEA_CATEGORY",
                                                  " FOR TEASHOP.TEA_PRODUCT", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(editor->cmbSchema()->currentText(), "PUBLIC");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_PRODUCT");
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Stored("PUBLIC", "TEA_CATEGORY")->TableName, "TEA_PRODUCT");
}

TEST_F(SynonymEditorTest, ServersBefore9Point2DropTheSynonymFirst)
{
    // A second connection, to a server of that version.
    w = OpenWindow(QStringLiteral("QSADMIN"), QStringLiteral("9.0.1.0.0"));
    ASSERT_NE(w, nullptr);
    TfrmSynonym* editor = OpenSynonym("TEAREAD", "TEA_SHOP");
    ASSERT_NE(editor, nullptr);
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_PRODUCT_V"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"DROP SYNONYM TEAREAD.TEA_SHOP", "/", "CREATE SYNONYM TEAREAD.TEA_SHOP",
                           " FOR TEASHOP.TEA_PRODUCT_V", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Stored("TEAREAD", "TEA_SHOP")->TableName, "TEA_PRODUCT_V");
    EXPECT_EQ(editor->cmbType()->currentText(), "VIEW");
}

TEST_F(SynonymEditorTest, TheOpenActionOpensTheTargetUnlessItIsBehindALink)
{
    QStringList opened;
    TqzObjectEditor table;
    table.Open = [&opened](TfrmObject&, const TqzOpenRequest& r) -> QWidget* {
        opened << r.Schema + "." + r.ObjectName;
        return nullptr;
    };
    TqzObjectEditors::Register(otTable, table);
    TfrmSynonym* editor = OpenSynonym("TEAREAD", "TEA_PRODUCT");
    ASSERT_NE(editor, nullptr);
    editor->actOpen()->trigger();
    EXPECT_EQ(opened, QStringList{"TEASHOP.TEA_PRODUCT"});

    TfrmSynonym* linked = OpenSynonym("TEASHOP", "TEA_HQ_ORDERS");
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(linked->cmbDBLink()->currentText(), "TEA_HQ_LINK");
    const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    linked->actOpen()->trigger();
    EXPECT_EQ(
        warn.texts(),
        QStringList{
            "データベースリンクを使用したシノニムについては、\r\n参照オブジェクトを開くことは出来ません。"});
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(SynonymEditorTest, ANewSynonymNeedsItsTargetAndFollowsThePublicBox)
{
    w->actNewExecute(otSynonym);
    ASSERT_EQ(Editors<TfrmSynonym>().size(), 1);
    TfrmSynonym* editor = Editors<TfrmSynonym>().first();
    EXPECT_EQ(editor->windowTitle(), "SYNONYM - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));

    editor->chkPublic()->setFocus();
    QTest::keyClick(editor->chkPublic(), Qt::Key_Space);
    EXPECT_EQ(editor->cmbSchema()->currentText(), "PUBLIC");
    EXPECT_FALSE(editor->cmbSchema()->isEnabled());
    QTest::keyClick(editor->chkPublic(), Qt::Key_Space);
    EXPECT_EQ(editor->cmbSchema()->currentText(), "QSADMIN");
    EXPECT_TRUE(editor->cmbSchema()->isEnabled());

    Retype(editor->txtName(), QStringLiteral("QS_SHOP"));
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"オブジェクト名を入力して下さい。"});
    }
    editor->cmbTableOwner()->setCurrentText(QStringLiteral("TEASHOP"));
    editor->cmbTableName()->setCurrentText(QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE SYNONYM QSADMIN.QS_SHOP", " FOR TEASHOP.TEA_SHOP", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->cmbType()->currentText(), "TABLE");
    EXPECT_FALSE(editor->chkPublic()->isEnabled());
}

TEST_F(SynonymEditorTest, ASynonymForATableUnderAQuotedNameNamesItAsTheDictionaryHoldsIt)
{
    auto session = Open(QStringLiteral("QSADMIN"));
    int n = 0;
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString synonym = QStringLiteral("HOSTILE_SYN%1").arg(++n);
        session->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        const QStringList script{QStringLiteral("CREATE SYNONYM QSADMIN.") + synonym,
                                 QStringLiteral(" FOR TEASHOP.") + h.quoted(), QStringLiteral("/")};

        // A new synonym opened for the table.
        TfrmSynonym* added =
            TfrmSynonym::Create(*w, QStringLiteral("QSADMIN"), QString(), omDefine, QStringLiteral("TEASHOP"),
                                h.name(), QStringLiteral("TABLE"));
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(added->cmbTableName()->currentText(), h.name());
        Retype(added->txtName(), synonym);
        EXPECT_EQ(added->BuildScript(), script);
        added->actCompile()->trigger();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
        const std::optional<TqzSynonymDef> stored = Stored(QStringLiteral("QSADMIN"), synonym);
        ASSERT_TRUE(stored.has_value());
        EXPECT_EQ(stored->TableName, h.name());
        added->parentWidget()->close();

        // The synonym loaded again.
        TfrmSynonym* editor = OpenSynonym(QStringLiteral("QSADMIN"), synonym);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());
        EXPECT_EQ(editor->cmbType()->currentText(), "TABLE");
        EXPECT_FALSE(editor->Modified());
        editor->parentWidget()->close();
    }
}

TEST_F(SynonymEditorTest, DeleteDropsPublicAndPrivateSynonymsByTheirOwnWords)
{
    for (const auto& [schema, name] :
         {std::pair{"PUBLIC", "TEA_CATEGORY"}, std::pair{"TEAREAD", "TEA_SHOP"}}) {
        SCOPED_TRACE(name);
        TfrmSynonym* editor = OpenSynonym(schema, name);
        ASSERT_NE(editor, nullptr);
        const ScriptedPrompter yes([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(yes.count(), 2);
        EXPECT_FALSE(Stored(schema, name).has_value());
    }
}

TEST_F(SynonymEditorTest, ScriptOutputWritesTheCreateStatement)
{
    ScriptOption.Owner = 2;
    EXPECT_EQ(Script(w, otSynonym, "PUBLIC", "TEA_CATEGORY"),
              "CREATE PUBLIC SYNONYM TEA_CATEGORY\r\n FOR TEASHOP.TEA_CATEGORY\r\n/\r\n");
    EXPECT_EQ(Script(w, otSynonym, "TEASHOP", "TEA_HQ_ORDERS"),
              "CREATE SYNONYM TEA_HQ_ORDERS\r\n FOR HQ.ORDERS@TEA_HQ_LINK\r\n/\r\n");
    ScriptOption.Owner = 0;
    EXPECT_EQ(Script(w, otSynonym, "TEAREAD", "TEA_SHOP"),
              "CREATE SYNONYM TEAREAD.TEA_SHOP\r\n FOR TEASHOP.TEA_SHOP\r\n/\r\n");
    EXPECT_EQ(Script(w, otSynonym, "TEAREAD", "NO_SUCH"), "");
}

} // namespace
