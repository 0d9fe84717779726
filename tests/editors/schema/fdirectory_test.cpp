// The DIRECTORY editor on the sample database: a directory without a schema, replaced with
// its new folder, created new, made through RDSADMIN on an Amazon RDS connection (dropped
// first from the source page), its privileges, delete and script output.

#include "editorfixture.h"

#include "platform/db/qzquery.h"

#include "editors/schema/fdirectory.h"
#include "editors/table/rgrant.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

namespace {

class DirectoryEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
    }
    TfrmDir* OpenDir(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmDir*>(w->OpenObject(otDirectory, QString(), name, mode));
    }
    QString StoredPath(const QString& name)
    {
        TqzQuery* q = w->OpenSQLWithParams(
            QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = :N"), {name});
        const QString path = q->eof() ? QStringLiteral("<none>") : q->fields(0).asString();
        q->close();
        return path;
    }
    void UseRds()
    {
        sample::Knobs knobs = database->knobs();
        knobs.rds = true;
        database->setKnobs(knobs);
        w->Session().G_nAcsPoint = 1;
    }

    TfrmObject* w = nullptr;
};

TEST_F(DirectoryEditorTest, AnExistingDirectoryIsReplacedWithItsNewFolder)
{
    TfrmDir* editor = OpenDir("TEA_EXPORT_DIR", omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabDefine()) << "always opens on the definition page";
    EXPECT_EQ(editor->windowTitle(), "DIRECTORY - TEA_EXPORT_DIR @ " + w->DatabaseName());
    EXPECT_EQ(editor->mnuObject()->title(), "DIRECTORY(&O)");
    EXPECT_FALSE(editor->cmbSchema()->isVisible());
    EXPECT_EQ(editor->txtDir()->text(), "/u01/app/oracle/tea_export");
    EXPECT_TRUE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabGrant())));
    // Opened again, the window comes forward.
    EXPECT_EQ(OpenDir("TEA_EXPORT_DIR"), nullptr);
    EXPECT_EQ(Editors<TfrmDir>().size(), 1);

    Retype(editor->txtDir(), QStringLiteral("/u01/Tea's"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE OR REPLACE DIRECTORY TEA_EXPORT_DIR", "AS '/u01/Tea''s'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(StoredPath("TEA_EXPORT_DIR"), "/u01/Tea's");
    EXPECT_EQ(editor->txtDir()->text(), "/u01/Tea's");
}

TEST_F(DirectoryEditorTest, ANewDirectoryNeedsItsFolder)
{
    w->actNewExecute(otDirectory);
    ASSERT_EQ(Editors<TfrmDir>().size(), 1);
    TfrmDir* editor = Editors<TfrmDir>().first();
    EXPECT_EQ(editor->windowTitle(), "DIRECTORY - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabGrant())));
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    Retype(editor->txtName(), QStringLiteral("TEA_IMPORT_DIR"));
    {
        const ScriptedPrompter warn([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"外部ディレクトリ名を入力して下さい。"});
    }
    Retype(editor->txtDir(), QStringLiteral("/u01/import"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE DIRECTORY TEA_IMPORT_DIR", "AS '/u01/import'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "DIRECTORY - TEA_IMPORT_DIR @ " + w->DatabaseName());
    EXPECT_EQ(StoredPath("TEA_IMPORT_DIR"), "/u01/import");
}

TEST_F(DirectoryEditorTest, OnAmazonRdsTheDirectoryIsMadeByItsNameAlone)
{
    UseRds();
    w->actNewExecute(otDirectory);
    ASSERT_EQ(Editors<TfrmDir>().size(), 1);
    TfrmDir* editor = Editors<TfrmDir>().first();
    EXPECT_FALSE(editor->txtDir()->isEnabled());
    EXPECT_FALSE(editor->libDir()->isEnabled());
    Retype(editor->txtName(), QStringLiteral("EXP_DIR"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"BEGIN", "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('EXP_DIR');", "END;", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_TRUE(StoredPath("EXP_DIR").startsWith("/rdsdbdata/userdirs/"));
    editor->actExit()->trigger();
    QApplication::processEvents();

    // An existing one shows its folder read-only; its source page drops it first.
    TfrmDir* existing = OpenDir("EXP_DIR");
    ASSERT_NE(existing, nullptr);
    EXPECT_TRUE(existing->txtDir()->isReadOnly());
    ShowPage(existing, existing->tabSource());
    EXPECT_EQ(existing->ActivePage(), existing->tabSource());
    EXPECT_EQ(existing->BuildScript(),
              (QStringList{"DROP DIRECTORY EXP_DIR", "/", "BEGIN",
                           "  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('EXP_DIR');", "END;", "/"}));
    existing->UpdateActions();
    existing->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_TRUE(StoredPath("EXP_DIR").startsWith("/rdsdbdata/userdirs/"));
    // Script output writes the block too.
    EXPECT_EQ(Script(w, otDirectory, "", "EXP_DIR"),
              "BEGIN\r\n  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY('EXP_DIR');\r\nEND;\r\n/\r\n");
}

TEST_F(DirectoryEditorTest, ThePrivilegesPageNamesTheObjectAsADirectory)
{
    TfrmDir* editor = OpenDir("TEA_EXPORT_DIR");
    ASSERT_NE(editor, nullptr);
    ShowPage(editor, editor->tabGrant());
    ASSERT_EQ(editor->ActivePage(), editor->tabGrant());
    TqzListView* list = editor->fraGrant()->lstGrant();
    QTreeWidgetItem* reader = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("TEASHOP_READER"))
            reader = list->topLevelItem(i);
    ASSERT_NE(reader, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(reader).center());
    TqzCheckListBox* boxes = editor->fraGrant()->chkGrant();
    ASSERT_EQ(boxes->count(), 2); // READ, WRITE
    const QRect write = boxes->visualItemRect(boxes->item(1));
    QTest::mouseClick(boxes->viewport(), Qt::LeftButton, {},
                      QPoint(write.left() + boxes->BoxColumnWidth() / 2, write.center().y()));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"GRANT WRITE ON DIRECTORY TEA_EXPORT_DIR TO TEASHOP_READER", "/"}));
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
}

TEST_F(DirectoryEditorTest, DeleteAndScriptOutput)
{
    ScriptOption.Owner = 0;
    EXPECT_EQ(Script(w, otDirectory, "", "TEA_EXPORT_DIR"),
              "CREATE OR REPLACE DIRECTORY TEA_EXPORT_DIR\r\nAS '/u01/app/oracle/tea_export'\r\n/\r\n");
    EXPECT_EQ(Script(w, otDirectory, "", "NO_SUCH_DIR"), "");
    TfrmDir* editor = OpenDir("TEA_EXPORT_DIR");
    ASSERT_NE(editor, nullptr);
    const ScriptedPrompter yes(PressYes());
    editor->actDelete()->trigger();
    EXPECT_EQ(yes.count(), 2);
    EXPECT_EQ(StoredPath("TEA_EXPORT_DIR"), "<none>");
}

} // namespace
