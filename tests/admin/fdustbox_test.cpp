// The recycle bin on the sample database, opened from the main window's menu: a user's own bin,
// the selected one of two dropped tables of one name restored, purge and emptying.

#include "adminfixture.h"

#include "admin/fdustbox.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"

#include <QToolBar>
#include <QToolButton>

namespace {

class DustBoxTest : public AdminWindowFixture
{
protected:
    TfrmDustBox* OpenBin() { return OpenFromMenu<TfrmDustBox>("actAdminDustBox"); }

    // Clicks the tool-bar button of the action.
    static void Click(TfrmDustBox* w, const char* action)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QWidget* button = bar->widgetForAction(w->Action(QString::fromLatin1(action)));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(DustBoxTest, TheSelectedOfTwoDroppedTablesOfOneNameIsRestored)
{
    Execute(QStringLiteral("TEASHOP"), {"CREATE TABLE T_TWICE (N NUMBER)", "INSERT INTO T_TWICE VALUES (1)",
                                        "COMMIT", "DROP TABLE T_TWICE"});
    const QStringList first =
        Rows("TEASHOP", "SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_TWICE'");
    ASSERT_EQ(first.size(), 1);
    Execute(QStringLiteral("TEASHOP"), {"CREATE TABLE T_TWICE (N NUMBER)", "INSERT INTO T_TWICE VALUES (2)",
                                        "COMMIT", "DROP TABLE T_TWICE"});

    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmDustBox* w = OpenBin();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ごみ箱 - TEASHOP @ ") + identifier);
    QList<QTreeWidgetItem*> twice;
    for (int i = 0; i < w->lstDustBox()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = w->lstDustBox()->topLevelItem(i);
        // A user's own bin: the owner is the logon user.
        EXPECT_EQ(item->text(1), QStringLiteral("TEASHOP"));
        if (item->text(0) == QLatin1String("T_TWICE"))
            twice << item;
    }
    ASSERT_EQ(twice.size(), 2);
    EXPECT_FALSE(w->Action(QStringLiteral("actFlashBack"))->isEnabled());
    Select(w->lstDustBox(), {Item(w->lstDustBox(), first.first(), 2)});
    ASSERT_TRUE(w->Action(QStringLiteral("actFlashBack"))->isEnabled());

    ScriptedPrompter prompter([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    });
    Click(w, "actFlashBack");
    EXPECT_EQ(prompter.texts(),
              QStringList({"オブジェクトを復元しますか？", "オブジェクトが復元されました。"}));
    // The first table came back with its row; the second stays in the bin.
    EXPECT_EQ(Rows("TEASHOP", "SELECT N FROM T_TWICE"), QStringList{"1"});
    QStringList left;
    for (int i = 0; i < w->lstDustBox()->topLevelItemCount(); ++i)
        if (w->lstDustBox()->topLevelItem(i)->text(0) == QLatin1String("T_TWICE"))
            left << w->lstDustBox()->topLevelItem(i)->text(2);
    EXPECT_EQ(left.size(), 1);
    EXPECT_FALSE(left.contains(first.first()));
}

TEST_F(DustBoxTest, PurgeRemovesTheSelectedTableAndEmptyingLeavesNothing)
{
    Execute(QStringLiteral("TEASHOP"), {"CREATE TABLE T_GONE (N NUMBER)", "DROP TABLE T_GONE"});
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmDustBox* w = OpenBin();
    ASSERT_NE(w, nullptr);
    Select(w->lstDustBox(), {Item(w->lstDustBox(), "T_GONE")});
    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        Click(w, "actPurge");
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("オブジェクトが削除されました。"));
    }
    EXPECT_EQ(Item(w->lstDustBox(), "T_GONE"), nullptr);
    EXPECT_TRUE(
        Rows("TEASHOP", "SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_GONE'").isEmpty());

    ASSERT_TRUE(w->Action(QStringLiteral("actAllPurge"))->isEnabled());
    const int entries = w->lstDustBox()->topLevelItemCount();
    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        w->popDustBox()->popup(w->mapToGlobal(QPoint(20, 60)));
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->popDustBox()->isVisible(); }));
        QTest::mouseClick(w->popDustBox(), Qt::LeftButton, {},
                          w->popDustBox()->actionGeometry(w->Action(QStringLiteral("actAllPurge"))).center());
        EXPECT_EQ(prompter.texts().last(),
                  QString::number(entries) + QStringLiteral(" 件のオブジェクトがごみ箱から削除されました。"));
    }
    EXPECT_EQ(w->lstDustBox()->topLevelItemCount(), 0);
    EXPECT_TRUE(Rows("TEASHOP", "SELECT OBJECT_NAME FROM USER_RECYCLEBIN").isEmpty());
    EXPECT_FALSE(w->Action(QStringLiteral("actAllPurge"))->isEnabled());
}

// A DBA sees every user's bin; emptying it on a normal session empties the DBA's own bin only,
// while a SYSDBA session empties the whole database's.
TEST_F(DustBoxTest, EmptyingTheBinFollowsTheLogonMode)
{
    Execute(QStringLiteral("TEASHOP"), {"CREATE TABLE T_SHOPS (N NUMBER)", "DROP TABLE T_SHOPS"});
    Execute(QStringLiteral("QSADMIN"), {"CREATE TABLE T_ADMINS (N NUMBER)", "DROP TABLE T_ADMINS"});
    const auto owners = [this] {
        return Rows("QSADMIN", "SELECT DISTINCT OWNER FROM DBA_RECYCLEBIN ORDER BY 1");
    };
    ASSERT_EQ(owners(), QStringList({"QSADMIN", "TEASHOP"}));
    const auto empty = [](TfrmDustBox* w) {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        w->Action(QStringLiteral("actAllPurge"))->trigger();
        return prompter.texts();
    };

    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmDustBox* w = OpenBin();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(Item(w->lstDustBox(), "T_SHOPS"), nullptr);
    EXPECT_EQ(Item(w->lstDustBox(), "T_SHOPS")->text(1), QStringLiteral("TEASHOP"));
    const int own = Rows("QSADMIN", "SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'QSADMIN'").size();
    const int others =
        Rows("QSADMIN", "SELECT OBJECT_NAME FROM DBA_RECYCLEBIN WHERE OWNER <> 'QSADMIN'").size();
    // The message counts what went and says that the other users' entries stay.
    EXPECT_EQ(empty(w).last(), QString::number(own) +
                                   QStringLiteral(" 件のオブジェクトがごみ箱から削除されました。\r\n"
                                                  "他のユーザーのオブジェクト ") +
                                   QString::number(others) + QStringLiteral(" 件はごみ箱に残っています。"));
    EXPECT_EQ(owners(), QStringList{"TEASHOP"});
    EXPECT_NE(Item(w->lstDustBox(), "T_SHOPS"), nullptr);
    EXPECT_EQ(w->lstDustBox()->topLevelItemCount(), others);

    TqzObjectLogon logon = Logon(QStringLiteral("QSADMIN"));
    logon.Mode = lmSysDBA;
    TfrmObject* sysdba = CreateObjectWindow(logon);
    ASSERT_NE(sysdba, nullptr);
    // Something in the bin of the session's own user, so that the window offers emptying.
    sysdba->ExecuteSQL(QStringLiteral("CREATE TABLE T_SYS (N NUMBER) TABLESPACE USERS"));
    sysdba->ExecuteSQL(QStringLiteral("DROP TABLE T_SYS"));
    TfrmDustBox* privileged = TfrmDustBox::ShowWindow(sysdba);
    ASSERT_NE(privileged, nullptr);
    ASSERT_NE(privileged, w);
    ASSERT_TRUE(privileged->Action(QStringLiteral("actAllPurge"))->isEnabled());
    const int all = Rows("QSADMIN", "SELECT OBJECT_NAME FROM DBA_RECYCLEBIN").size();
    EXPECT_EQ(empty(privileged).last(),
              QString::number(all) + QStringLiteral(" 件のオブジェクトがごみ箱から削除されました。"));
    EXPECT_TRUE(owners().isEmpty()) << owners().join(',').toStdString();
}

} // namespace
