// The LIBRARY editor and the JAVA CLASS and JAVA RESOURCE editors on the sample database:
// opened from the object list, a library replaced without a drop, new objects and the order
// of their checks, the Java objects the dictionary cannot give back, delete and script
// output.

#include "editorfixture.h"

#include "platform/db/qzquery.h"

#include "editors/schema/fjava.h"
#include "editors/schema/flibrary.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QMenu>
#include <QTabWidget>

namespace {

class LibraryEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        auto admin = Open(QStringLiteral("QSADMIN"));
        // The schema's owner may make libraries; one is there.
        admin->ExecuteSQL(QStringLiteral("GRANT CREATE LIBRARY TO TEASHOP"));
        admin->ExecuteSQL(QStringLiteral("CREATE LIBRARY TEASHOP.TEA_EXT AS '/opt/lib/tea_ext.so'"));
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    QString StoredFile(const QString& name)
    {
        TqzQuery* q = w->OpenSQLWithParams(
            QStringLiteral(
                "SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = 'TEASHOP' AND LIBRARY_NAME = :N"),
            {name});
        const QString file = q->eof() ? QStringLiteral("<none>") : q->fields(0).asString();
        q->close();
        return file;
    }

    TfrmObject* w = nullptr;
};

TEST_F(LibraryEditorTest, DoubleClickOpensTheLibraryWhichAChangeReplaces)
{
    DoubleClickObject(w, {"TEASHOP", "LIBRARY"}, "TEA_EXT");
    ASSERT_EQ(Editors<TfrmLibrary>().size(), 1);
    TfrmLibrary* editor = Editors<TfrmLibrary>().first();
    EXPECT_EQ(editor->windowTitle(), "LIBRARY - TEASHOP.TEA_EXT @ " + w->DatabaseName());
    EXPECT_EQ(editor->mnuObject()->title(), "LIBRARY(&O)");
    EXPECT_EQ(editor->txtFileName()->text(), "/opt/lib/tea_ext.so");

    Retype(editor->txtFileName(), QStringLiteral("/opt/lib/Tea's.so"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE OR REPLACE LIBRARY TEASHOP.TEA_EXT", "AS '/opt/lib/Tea''s.so'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(StoredFile("TEA_EXT"), "/opt/lib/Tea's.so");
}

TEST_F(LibraryEditorTest, ANewLibraryChecksNameThenFile)
{
    w->actNewExecute(otLibrary);
    ASSERT_EQ(Editors<TfrmLibrary>().size(), 1);
    TfrmLibrary* editor = Editors<TfrmLibrary>().first();
    EXPECT_EQ(editor->windowTitle(), "LIBRARY - 新規");
    // The privileges page stays for a new library; the source page does not.
    EXPECT_TRUE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabGrant())));
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabSource())));
    {
        // A file typed and taken away again: changed, yet blank.
        Retype(editor->txtFileName(), QStringLiteral("x"));
        Retype(editor->txtFileName(), QString());
        const ScriptedPrompter warn(PressOK());
        editor->UpdateActions();
        editor->actCompile()->trigger();
        Retype(editor->txtName(), QStringLiteral("TEA_NEW_LIB"));
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), (QStringList{"名前を入力して下さい。", "外部ファイル名を入力して下さい。"}));
    }
    Retype(editor->txtFileName(), QStringLiteral("/opt/lib/new.so"));
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE LIBRARY TEASHOP.TEA_NEW_LIB", "AS '/opt/lib/new.so'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(StoredFile("TEA_NEW_LIB"), "/opt/lib/new.so");
}

TEST_F(LibraryEditorTest, DeleteAndScriptOutput)
{
    ScriptOption.Owner = 2;
    EXPECT_EQ(Script(w, otLibrary, "TEASHOP", "TEA_EXT"),
              "CREATE OR REPLACE LIBRARY TEA_EXT\r\nAS '/opt/lib/tea_ext.so'\r\n/\r\n");
    ScriptOption.Owner = 0;
    EXPECT_EQ(Script(w, otLibrary, "TEASHOP", "TEA_EXT"),
              "CREATE OR REPLACE LIBRARY TEASHOP.TEA_EXT\r\nAS '/opt/lib/tea_ext.so'\r\n/\r\n");
    EXPECT_EQ(Script(w, otLibrary, "TEASHOP", "NO_SUCH"), "");

    auto* editor = qobject_cast<TfrmLibrary*>(w->OpenObject(otLibrary, "TEASHOP", "TEA_EXT", omDefine));
    ASSERT_NE(editor, nullptr);
    const ScriptedPrompter yes(PressYes());
    editor->actDelete()->trigger();
    EXPECT_EQ(yes.count(), 2);
    EXPECT_EQ(StoredFile("TEA_EXT"), "<none>");
}

TEST_F(LibraryEditorTest, JavaClassesAndResourcesCheckNameDirectoryThenFile)
{
    for (const int type : {otJavaClass, otJavaResource}) {
        SCOPED_TRACE(type);
        w->actNewExecute(type);
        auto* editor = qobject_cast<TfrmJavaObject*>(main->MdiArea()->activeSubWindow()->widget());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(),
                  (type == otJavaClass ? QStringLiteral("JAVA CLASS") : QStringLiteral("JAVA RESOURCE")) +
                      " - 新規");
        EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabGrant())));
        auto log = Record(editor);
        {
            Retype(editor->txtFileName(), QStringLiteral("x"));
            Retype(editor->txtFileName(), QString());
            const ScriptedPrompter warn(PressOK());
            editor->UpdateActions();
            editor->actCompile()->trigger();
            Retype(editor->txtName(), QStringLiteral("TEA_APP"));
            editor->actCompile()->trigger();
            Retype(editor->cmbDirectory()->lineEdit(), QStringLiteral("TEA_EXPORT_DIR"));
            editor->actCompile()->trigger();
            EXPECT_EQ(warn.texts(), (QStringList{"名前を入力して下さい。", "ディレクトリ名を入力して下さい。",
                                                 "外部ファイル名を入力して下さい。"}));
        }
        Retype(editor->txtFileName(), QStringLiteral("TeaApp's.class"));
        if (auto* javaClass = qobject_cast<TfrmJavaC*>(editor)) {
            javaClass->chkCompile()->click();
            EXPECT_EQ(editor->BuildScript(),
                      (QStringList{"CREATE AND COMPILE JAVA CLASS SCHEMA TEASHOP",
                                   "USING BFILE (TEA_EXPORT_DIR, 'TeaApp''s.class')", "/"}));
        } else {
            EXPECT_EQ(editor->BuildScript(),
                      (QStringList{"CREATE JAVA RESOURCE NAMED TEASHOP.TEA_APP",
                                   "USING BFILE (TEA_EXPORT_DIR, 'TeaApp''s.class')", "/"}));
        }
        // The object now exists, and the dictionary cannot give it back.
        const ScriptedPrompter reload(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(log->calls, (QStringList{"preview", "execute", "after"}));
        EXPECT_EQ(reload.texts(), QStringList{"定義情報を読み込めませんでした。"});
        EXPECT_FALSE(editor->IsNew());
    }
}

TEST_F(LibraryEditorTest, AnExistingJavaClassOpensUnreadAndAResourceDoesNotOpen)
{
    {
        const ScriptedPrompter error(PressOK());
        auto* javaClass = qobject_cast<TfrmJavaC*>(w->OpenObject(otJavaClass, "TEASHOP", "TEAAPP", omDefine));
        ASSERT_NE(javaClass, nullptr);
        EXPECT_EQ(error.texts(), QStringList{"定義情報を読み込めませんでした。"});
        EXPECT_EQ(javaClass->windowTitle(), "JAVA CLASS - TEASHOP.TEAAPP @ " + w->DatabaseName());
        EXPECT_EQ(javaClass->txtFileName()->text(), "");
        // A later reload reports the failure and keeps the window.
        javaClass->actRefresh()->trigger();
        EXPECT_EQ(error.texts().size(), 2);
        EXPECT_EQ(Editors<TfrmJavaC>().size(), 1);
        // Its script replaces the class, the compile box after OR REPLACE.
        Retype(javaClass->cmbDirectory()->lineEdit(), QStringLiteral("TEA_EXPORT_DIR"));
        Retype(javaClass->txtFileName(), QStringLiteral("TeaApp.class"));
        javaClass->chkCompile()->click();
        EXPECT_EQ(javaClass->BuildScript().first(),
                  "CREATE OR REPLACE AND COMPILE JAVA CLASS SCHEMA TEASHOP");
    }
    const ScriptedPrompter error(PressOK());
    EXPECT_EQ(w->OpenObject(otJavaResource, "TEASHOP", "app.properties", omDefine), nullptr);
    EXPECT_EQ(error.texts(), QStringList{"定義情報を読み込めませんでした。"});
    EXPECT_TRUE(Editors<TfrmJavaR>().isEmpty());
    // Script output writes nothing for either.
    EXPECT_EQ(Script(w, otJavaClass, "TEASHOP", "TEAAPP"), "");
}

} // namespace
