// The displayed-schemas dialog: the stored choice checked at the start, an empty choice
// refused, Cancel storing nothing, dropped users gone at the next save.

#include "objectwindowfixture.h"

#include "browser/fproject.h"
#include "common/testprompter.h"

#include <QListWidget>

namespace {

class ProjectDialogTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    bool HasSchema() const
    {
        TqzRegistry reg;
        if (!reg.OpenKeyReadOnly(TreeKey()))
            return false;
        const bool exists = reg.ValueExists(QStringLiteral("Schema"));
        reg.CloseKey();
        return exists;
    }
    QString Schema() const
    {
        TqzRegistry reg;
        if (!reg.OpenKeyReadOnly(TreeKey()))
            return QStringLiteral("<no key>");
        const QString value = reg.GetString(QStringLiteral("Schema"), QStringLiteral("<none>"));
        reg.CloseKey();
        return value;
    }
    static QStringList Checked(const QListWidget* list)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                names << list->item(i)->text();
        return names;
    }
    static void Check(QListWidget* list, const QString& name, bool checked)
    {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        found.first()->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }

    TfrmObject* w = nullptr;
};

} // namespace

TEST_F(ProjectDialogTest, TheStoredChoiceIsCheckedAndDroppedUsersDisappearOnSave)
{
    WriteTreeKey("Schema", "teashop\r\nGONE_USER\r\nPUBLIC\r\n");
    QStringList seen;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& project = static_cast<TfrmProject&>(dialog);
        EXPECT_EQ(dialog.windowTitle(), "表示ユーザー設定");
        QListWidget* list = project.chkUserList();
        EXPECT_EQ(list->item(list->count() - 1)->text(), "PUBLIC");
        seen = Checked(list);
        Check(list, "QSADMIN", true);
        project.btnOkClick();
        return dialog.result();
    });
    EXPECT_TRUE(TfrmProject::ShowWindow(*w));
    EXPECT_EQ(seen, (QStringList{"TEASHOP", "PUBLIC"}));
    EXPECT_EQ(Schema(), "QSADMIN\r\nTEASHOP\r\nPUBLIC\r\n");
}

TEST_F(ProjectDialogTest, AnEmptyChoiceIsRefusedAndTheDialogStaysOpen)
{
    int messages = 0;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        if (auto* project = qobject_cast<TfrmProject*>(&dialog)) {
            project->btnOkClick();
            EXPECT_EQ(project->result(), 0) << "still open";
            Check(project->chkUserList(), "SYSTEM", true);
            project->btnOkClick();
            return project->result();
        }
        ++messages;
        return IDOK;
    });
    EXPECT_TRUE(TfrmProject::ShowWindow(*w));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(prompter.texts(), QStringList{"所属するユーザーを最低一つは選択して下さい。"});
    EXPECT_EQ(Schema(), "SYSTEM\r\n");
}

TEST_F(ProjectDialogTest, CancelStoresNothingAndCreatesNoKey)
{
    ScriptedPrompter prompter([&](QDialog& dialog) {
        auto& project = static_cast<TfrmProject&>(dialog);
        Check(project.chkUserList(), "SYSTEM", true);
        project.btnCancelClick();
        return dialog.result();
    });
    EXPECT_FALSE(TfrmProject::ShowWindow(*w));
    EXPECT_FALSE(HasSchema());
    TqzRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(TreeKey())) << "the key was created";
}
