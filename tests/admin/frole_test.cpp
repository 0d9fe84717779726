// The ROLE editor on the sample database as QSADMIN: a password role created with grants and
// read back, the password asked again before a grant, a switch to external authentication,
// the source page's placeholder refused with the role left intact, a role opened from the
// user editor's role list, delete.

#include "accounteditorfixture.h"

#include "admin/fusrlist.h"
#include "common/qzsub.h"

#include "support/qstringprint.h"

namespace {

class RoleEditorTest : public AccountEditorFixture
{
protected:
    void SetUp() override
    {
        AccountEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("QSADMIN"));
        ASSERT_NE(w, nullptr);
        // A run with an error waits for the user: it is closed, and its log kept.
        WorkExecutionWindow(true);
    }
    TfrmRole* OpenRole(const QString& name)
    {
        return qobject_cast<TfrmRole*>(w->OpenObject(otRole, QString(), name, omDefine));
    }
    QString Required(const QString& role)
    {
        const QStringList rows =
            Rows("QSADMIN", "SELECT PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE = " + QuoteLiteral(role));
        return rows.isEmpty() ? QString() : rows.first();
    }

    TfrmObject* w = nullptr;
};

TEST_F(RoleEditorTest, APasswordRoleIsCreatedWithGrantsChangedAndReadBack)
{
    TfrmRole* editor = OpenRole(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "ROLE - 新規");
    EXPECT_TRUE(editor->rdoPassNo()->isChecked());
    EXPECT_FALSE(editor->txtPassword1()->isEnabled());
    Retype(editor->txtName(), "rt_role");
    QTest::mouseClick(editor->rdoPassYes(), Qt::LeftButton, {},
                      QPoint(8, editor->rdoPassYes()->height() / 2));
    EXPECT_TRUE(editor->txtPassword1()->isEnabled());
    Retype(editor->txtPassword1(), "Role pw");
    Retype(editor->txtPassword2(), "Role pw");
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", true);
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE SESSION", false);
    EXPECT_EQ(editor->BuildScript(), (QStringList{"CREATE ROLE RT_ROLE", "IDENTIFIED BY \"Role pw\"", "/",
                                                  "GRANT TEASHOP_READER TO RT_ROLE WITH ADMIN OPTION", "/",
                                                  "GRANT CREATE SESSION TO RT_ROLE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Required("RT_ROLE"), "YES") << executionLog.join('\n').toStdString();
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "RT_ROLE"), QStringList{"TEASHOP_READER*"});
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "RT_ROLE"), QStringList{"CREATE SESSION"});
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "ROLE - RT_ROLE @ " + w->DatabaseName());
    EXPECT_TRUE(editor->rdoPassYes()->isChecked());
    EXPECT_EQ(editor->txtPassword1()->text(), kPasswordPlaceholder);
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkRole()), QStringList{"TEASHOP_READER*"});

    // A grant on the definition page asks for the password first.
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE VIEW", false);
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"パスワードを入力して下さい。"});
    }
    Retype(editor->txtPassword1(), "Role pw2");
    Retype(editor->txtPassword2(), "Role pw2");
    // The admin option taken away alone: revoked, then the plain grant.
    ClickBox(editor->fraGrantee()->chkRole(), "TEASHOP_READER", true);
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"ALTER ROLE RT_ROLE", "IDENTIFIED BY \"Role pw2\"", "/",
                           "REVOKE TEASHOP_READER FROM RT_ROLE", "/", "GRANT TEASHOP_READER TO RT_ROLE", "/",
                           "GRANT CREATE VIEW TO RT_ROLE", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "RT_ROLE"), QStringList{"TEASHOP_READER"});
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "RT_ROLE"),
              (QStringList{"CREATE SESSION", "CREATE VIEW"}));

    // External authentication: the sample database does not take it, and a failed run keeps
    // the edits for another try.
    QTest::mouseClick(editor->rdoExternally(), Qt::LeftButton, {},
                      QPoint(8, editor->rdoExternally()->height() / 2));
    EXPECT_EQ(editor->BuildScript(), (QStringList{"ALTER ROLE RT_ROLE", "IDENTIFIED EXTERNALLY", "/"}));
    executionLog.clear();
    editor->actCompile()->trigger();
    EXPECT_TRUE(executionLog.join('\n').contains("ORA-03001")) << executionLog.join('\n').toStdString();
    EXPECT_EQ(Required("RT_ROLE"), "YES");
    EXPECT_TRUE(editor->rdoExternally()->isChecked());
    EXPECT_TRUE(editor->Modified());
}

TEST_F(RoleEditorTest, TheSourcePagePlaceholderIsRefusedAndTheRoleStaysWithItsGrants)
{
    Execute("QSADMIN", {"CREATE ROLE PW_ROLE IDENTIFIED BY \"pw\"", "GRANT CREATE SESSION TO PW_ROLE",
                        "GRANT PW_ROLE TO TEAREAD"});
    TfrmRole* editor = qobject_cast<TfrmRole*>(w->OpenObject(otRole, QString(), "PW_ROLE", omSource));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    EXPECT_EQ(MemoLines(editor), (QStringList{"CREATE ROLE PW_ROLE", "IDENTIFIED BY \"          \"", "/",
                                              "GRANT CREATE SESSION TO PW_ROLE", "/"}));
    auto log = Record(editor);
    {
        const ScriptedPrompter warn(PressOK());
        editor->actCompile()->trigger();
        EXPECT_EQ(warn.texts(), QStringList{"パスワード（IDENTIFIED BY句）を入力してください。"});
    }
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_EQ(Required("PW_ROLE"), "YES");
    EXPECT_EQ(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "PW_ROLE"), QStringList{"CREATE SESSION"});
    EXPECT_EQ(Grants("DBA_ROLE_PRIVS", "GRANTED_ROLE", "TEAREAD").contains("PW_ROLE"), true);
}

TEST_F(RoleEditorTest, ADoubleClickInTheUserEditorsRoleListOpensTheRoleWhichCanBeDeleted)
{
    Execute("QSADMIN", {"CREATE ROLE \"it's role\"", "GRANT \"it's role\" TO TEAREAD"});
    TfrmUser* user = qobject_cast<TfrmUser*>(w->OpenObject(otUser, QString(), "TEAREAD", omDefine));
    ASSERT_NE(user, nullptr);
    TqzCheckListBox* roles = user->fraGrantee()->chkRole();
    const int line = Line(roles, "it's role");
    ASSERT_GE(line, 0);
    EXPECT_TRUE(roles->GetCheckedL(line));
    roles->scrollToItem(roles->item(line));
    const QRect rect = roles->visualItemRect(roles->item(line));
    const QPoint text(rect.left() + 2 * roles->BoxColumnWidth() + 20, rect.center().y());
    ASSERT_EQ(roles->itemAt(text), roles->item(line)) << roles->viewport()->width() << " " << text.x();
    QTest::mouseClick(roles->viewport(), Qt::LeftButton, {}, text);
    QTest::mouseDClick(roles->viewport(), Qt::LeftButton, {}, text);
    ASSERT_EQ(Editors<TfrmRole>().size(), 1);
    TfrmRole* editor = Editors<TfrmRole>().first();
    EXPECT_EQ(editor->windowTitle(), "ROLE - it's role @ " + w->DatabaseName());
    EXPECT_TRUE(editor->rdoPassNo()->isChecked());
    {
        const ScriptedPrompter answers([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actDelete()->trigger();
        EXPECT_EQ(answers.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    }
    EXPECT_TRUE(Required("it's role").isEmpty());
}

} // namespace

namespace {

TEST_F(RoleEditorTest, TheUsersInformationWindowsNewButtonOnTheRolesPageOpensANewRoleWhoseListsSearch)
{
    TfrmUserList* list = OpenFromMenu<TfrmUserList>("actAdminUser");
    ASSERT_NE(list, nullptr);
    QTabWidget* pages = list->pagUsrList();
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(2).center());
    ASSERT_EQ(pages->currentIndex(), 2);
    list->Action("actNew")->trigger();
    ASSERT_EQ(Editors<TfrmRole>().size(), 1);
    TfrmRole* editor = Editors<TfrmRole>().first();
    EXPECT_EQ(editor->windowTitle(), "ROLE - 新規");

    // Enter in a search box goes to the next line holding the text, in any case.
    TfraGrantee* panels = editor->fraGrantee();
    panels->txtRFind()->setFocus();
    QTest::keyClicks(panels->txtRFind(), "writer");
    QTest::keyClick(panels->txtRFind(), Qt::Key_Return);
    ASSERT_NE(panels->chkRole()->currentItem(), nullptr);
    EXPECT_EQ(panels->chkRole()->currentItem()->text(), "TEASHOP_WRITER");
    panels->txtSFind()->setFocus();
    QTest::keyClicks(panels->txtSFind(), "unlimited");
    QTest::keyClick(panels->txtSFind(), Qt::Key_Return);
    ASSERT_NE(panels->chkSys()->currentItem(), nullptr);
    EXPECT_EQ(panels->chkSys()->currentItem()->text(), "UNLIMITED TABLESPACE");
    EXPECT_TRUE(Ticked(panels->chkSys()).isEmpty()) << "a search ticks nothing";
}

} // namespace

namespace {

TEST_F(RoleEditorTest, LeavingAChangedPageAsksAndRevertAsksBeforeTheEditsGo)
{
    TfrmRole* editor = OpenRole("TEASHOP_READER");
    ASSERT_NE(editor, nullptr);
    ClickBox(editor->fraGrantee()->chkSys(), "CREATE VIEW", false);
    EXPECT_TRUE(editor->Modified());
    {
        const ScriptedPrompter cancel([](QDialog& d) { return ScriptedPrompter::press(d, IDCANCEL); });
        ShowPage(editor, editor->tabSource());
        EXPECT_EQ(cancel.texts(), QStringList{"情報が変更されています。コンパイルしますか？"});
    }
    EXPECT_EQ(editor->ActivePage(), editor->tabDefine());
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        editor->actRefresh()->trigger();
        EXPECT_EQ(no.texts(), QStringList{"全ての変更を取り消しますか？"});
    }
    EXPECT_EQ(Ticked(editor->fraGrantee()->chkSys()), QStringList{"CREATE VIEW"}) << "No keeps the edits";
    {
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        ShowPage(editor, editor->tabSource());
    }
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());
    EXPECT_FALSE(editor->Modified());
    EXPECT_FALSE(MemoLines(editor).join('\n').contains("CREATE VIEW")) << "reloaded from the dictionary";
    EXPECT_TRUE(Grants("DBA_SYS_PRIVS", "PRIVILEGE", "TEASHOP_READER").isEmpty());
}

} // namespace
