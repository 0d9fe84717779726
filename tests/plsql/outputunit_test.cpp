// The source editor's output menu on the sample database: the unit printed (into a PDF) and
// saved to a file, both of the stored text.

#include "sourcefixture.h"

#include "../shell/printtestutil.h"
#include "shell/fprint.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

namespace {

class SourceOutputTest : public SourceEditorFixture
{
protected:
    TfrmSource* OpenPackage()
    {
        return qobject_cast<TfrmSource*>(w->OpenObject(otPackage, "TEASHOP", "TEA_ORDER_PKG", omDefine));
    }
};

TEST_F(SourceOutputTest, PrintingPutsTheScriptOnPagesTitledWithTheUnit)
{
    TfrmSource* editor = OpenPackage();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->actPrint()->isEnabled());
    const QString pdf = folders.root() + "/unit.pdf";
    UsePdfPrinter(pdf);
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& print = dynamic_cast<TfrmPrint&>(dialog);
        print.txtOutputFile()->setText(pdf);
        print.btnOk()->click();
        return dialog.result();
    });
    editor->actPrint()->trigger();
    const QStringList pages = PdfPageTexts(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.first().contains("TEASHOP.TEA_ORDER_PKG"));
    EXPECT_TRUE(pages.first().contains("CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS"));
}

TEST_F(SourceOutputTest, SavingWritesTheTextAndRemembersTheFolder)
{
    TfrmSource* editor = OpenPackage();
    ASSERT_NE(editor, nullptr);
    const QString file = folders.root() + "/unit";
    QString offered;
    ScriptedPrompter prompter([&](QDialog& d) {
        if (auto* save = qobject_cast<QFileDialog*>(&d)) {
            auto* name = save->findChild<QLineEdit*>("fileNameEdit");
            offered = name ? name->text() : QString();
            save->selectFile(file);
            static_cast<QDialog*>(save)->accept();
            return save->result();
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    editor->actSave()->trigger();
    EXPECT_EQ(offered, "TEASHOP.TEA_ORDER_PKG.sql");
    EXPECT_EQ(prompter.texts(), QStringList{"スクリプトが出力されました。"});
    // The extension is added; the text is the editor's, in CR LF lines.
    const QString text = QString::fromUtf8(TestEnv::readFile(file + ".sql"));
    EXPECT_TRUE(text.startsWith("CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS\r\n"));
    EXPECT_TRUE(text.endsWith("END TEA_ORDER_PKG;\r\n/\r\n"));
    EXPECT_EQ(AppOption.FileDir, folders.root() + "/");
}

} // namespace
