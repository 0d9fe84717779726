// Program units through the object window's copy and paste, which write them with the source
// editor's script: a package and its body pasted into another schema under a new name.

#include "sourcefixture.h"

#include "browser/fobjectlistactions.h"
#include "shell/fddlpreview.h"
#include "shell/qzcomctrls.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {

class PasteUnitTest : public SourceEditorFixture
{
protected:
    void SetUp() override
    {
        SourceEditorFixture::SetUp();
        RegisterObjectListActions();
        AppOption.ShowDDL = true;
        ScriptOption = TScriptOption{};
        ScriptOption.Owner = 2;
        admin = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(admin, nullptr);
        WorkExecutionWindow(true);
    }
    void TearDown() override
    {
        UnregisterObjectListActions();
        TfrmObject::CopiedObjects.clear();
        AppOption.ShowDDL = false;
        ScriptOption = TScriptOption{};
        SourceEditorFixture::TearDown();
    }

    TfrmObject* admin = nullptr;
};

TEST_F(PasteUnitTest, APackageAndItsBodyArePastedUnderANewName)
{
    Select(admin, {"TEASHOP"});
    SelectItems(admin, {"TEA_ORDER_PKG"});
    admin->Action("actCopy")->trigger();
    ASSERT_EQ(TfrmObject::CopiedObjects.size(), 2);
    Select(admin, {"QSADMIN"});
    QStringList previews;
    QStringList messages;
    ScriptedPrompter prompter([&](QDialog& dialog) -> int {
        if (auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog)) {
            previews
                << preview->txtLog()->Text().split(QRegularExpression(QStringLiteral("\\r?\\n"))).value(0);
            return QDialog::Accepted;
        }
        if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog)) {
            messages << box->text();
            return ScriptedPrompter::press(dialog, IDOK);
        }
        dialog.findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("ORDER_PKG2"));
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("OK"))
                button->click();
        return dialog.result();
    });
    admin->Action("actPaste")->trigger();
    EXPECT_EQ(previews, (QStringList{"CREATE OR REPLACE PACKAGE QSADMIN.ORDER_PKG2 AS",
                                     "CREATE OR REPLACE PACKAGE BODY QSADMIN.ORDER_PKG2 AS"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const QString sql =
        QStringLiteral("SELECT STATUS FROM ALL_OBJECTS WHERE OWNER = 'QSADMIN' AND OBJECT_NAME = "
                       "'ORDER_PKG2' AND OBJECT_TYPE = :T");
    // Both are created; they name TEASHOP's tables without their owner (TEA_PRODUCT.PRODUCT_ID%TYPE
    // in the heading), so in QSADMIN they compile with errors.
    TqzQuery* q = admin->OpenSQLWithParams(sql, {"PACKAGE"});
    EXPECT_EQ(q->eof() ? QString() : q->fields(0).asString(), "INVALID");
    q->close();
    q = admin->OpenSQLWithParams(sql, {"PACKAGE BODY"});
    EXPECT_EQ(q->eof() ? QString() : q->fields(0).asString(), "INVALID");
    q->close();
}

} // namespace
