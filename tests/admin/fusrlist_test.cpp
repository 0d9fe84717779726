// The users information window on the sample database, opened from the main window's menu:
// one window per connection, the find filter, the logon user's mark, the delete loop with a
// failure, script files from hostile names, and the window closing with its connection.

#include "adminfixture.h"

#include "admin/fusrlist.h"
#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include "support/hostilenames.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The tests below share a helper that opens the window through the menu action, as a user would,
// and one that reads a row's mark. They work against the real sample database, so users they
// create are found again by caption once the list has loaded.
class UserListTest : public AdminWindowFixture
{
protected:
    TfrmUserList* OpenList() { return OpenFromMenu<TfrmUserList>("actAdminUser"); }
    // The mark is read as the number kept under Qt::UserRole in column 0, not as a picture. A
    // missing row gives -1, so a failed lookup shows up as a mismatch in the caller's comparison
    // instead of a crash.
    static int Icon(const QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; }
};

// A logon name may be typed in any case or in double quotes, while the dictionary holds the exact
// name. "scott" has no exact match and is found as SCOTT in upper case; "MIXED2" fails both ways
// and falls through to mixed2 by ignoring case; "\"Mixed\"" loses its quotes first. A name that
// matches nothing gives an empty string.
TEST(UserListMatch, TheLogonUserIsFoundExactlyThenInUpperCaseThenIgnoringCase)
{
    const QStringList names{"SCOTT", "Mixed", "mixed2", "\"Q\"x"};
    struct Case
    {
        const char* Logon;
        const char* Expected;
    } cases[] = {
        {"SCOTT", "SCOTT"},   {"scott", "SCOTT"}, {"\"Mixed\"", "Mixed"}, {"MIXED", "Mixed"},
        {"MIXED2", "mixed2"}, {"nobody", ""},     {"\"SCOTT\"", "SCOTT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmUserList::MatchLogonUser(QString::fromUtf8(c.Logon), names),
                  QString::fromUtf8(c.Expected))
            << c.Logon;
}

TEST_F(UserListTest, OneWindowPerConnectionFilteredByTheFindBoxWithTheLogonUserMarked)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ユーザー情報 - QSADMIN @ ") + identifier);
    // The unfiltered captions are kept, because the expected result of the filter is worked out
    // from them further down.
    const QStringList all = Captions(w->lstObject());
    for (const char* user : {"SYS", "SYSTEM", "QSADMIN", "TEASHOP", "TEAREAD", "OLD_CLERK"})
        EXPECT_TRUE(all.contains(QString::fromLatin1(user))) << user;
    // QSADMIN is the user logged on here, so its row carries a mark of its own, while TEASHOP, an
    // ordinary open account, has the plain one.
    EXPECT_EQ(Icon(Item(w->lstObject(), "QSADMIN")), otLoginUser);
    EXPECT_EQ(Icon(Item(w->lstObject(), "TEASHOP")), otUser);
    EXPECT_EQ(Icon(Item(w->lstObject(), "OLD_CLERK")), 123); // expired and locked

    // Typed "sys" and Enter: every name holding those letters in any case.
    w->txtFind()->setFocus();
    QTest::keyClicks(w->txtFind(), QStringLiteral("sys"));
    QTest::keyClick(w->txtFind(), Qt::Key_Return);
    QStringList expected;
    // Built in the order of the unfiltered list, so the comparison below also fails if filtering
    // reorders the rows.
    for (const QString& name : all)
        if (name.toUpper().contains(QStringLiteral("SYS")))
            expected << name;
    EXPECT_EQ(Captions(w->lstObject()), expected);
    // Guards the comparison above, which two empty lists would satisfy as well.
    EXPECT_TRUE(expected.contains(QStringLiteral("SYS")) && expected.contains(QStringLiteral("SYSTEM")));

    // The filter holds for the other pages; the roles page lists the roles holding it.
    w->pagUsrList()->setCurrentIndex(2);
    // The header text proves that the page change has reloaded the list with roles before its
    // captions are checked.
    EXPECT_EQ(w->lstObject()->headerItem()->text(0), QStringLiteral("ロール名"));
    for (const QString& role : Captions(w->lstObject()))
        EXPECT_TRUE(role.toUpper().contains(QStringLiteral("SYS"))) << role.toStdString();

    // The menu again brings the open window forward.
    OpenList();
    EXPECT_EQ(Windows<TfrmUserList>().size(), 1);
    // The editors and the export windows are not installed: their commands stay disabled.
    EXPECT_FALSE(w->Action(QStringLiteral("actOpen"))->isEnabled());
    EXPECT_FALSE(w->Action(QStringLiteral("actExport"))->isEnabled());
}

// A status such as "EXPIRED & LOCKED" shows whole; the message line does not show the object
// window's count while the users window is in front.
TEST_F(UserListTest, TheStatusShowsWholeAndTheMessageLineIsNotTheObjectWindows)
{
    TfrmObject* objects = OpenWindow(QStringLiteral("QSADMIN"));
    // Puts a count into the message line first; without that, the empty message expected later
    // would prove nothing.
    ObjectWindowFixture::Select(objects, {"QSADMIN", "TABLE"});
    ASSERT_TRUE(main->MessageText().endsWith(QStringLiteral("個のオブジェクトがあります。")));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    const QTreeWidgetItem* clerk = Item(w->lstObject(), "OLD_CLERK");
    ASSERT_NE(clerk, nullptr);
    // The status is the last column, so its index is taken from the column count; the header check
    // that follows confirms it is the right one.
    const int column = w->lstObject()->columnCount() - 1;
    EXPECT_EQ(w->lstObject()->headerItem()->text(column), QStringLiteral("状態"));
    const QString status = clerk->text(column);
    EXPECT_TRUE(status.startsWith(QStringLiteral("EXPIRED"))) << status.toStdString();
    // Both sides are pixel widths. A column strictly wider than the text leaves room for the whole
    // status without an ellipsis.
    EXPECT_GT(w->lstObject()->columnWidth(column), w->lstObject()->fontMetrics().horizontalAdvance(status))
        << status.toStdString();
    EXPECT_EQ(main->MessageText(), QString());

    // The object window in front again shows its count.
    objects->TaskButton()->click();
    EXPECT_TRUE(main->MessageText().endsWith(QStringLiteral("個のオブジェクトがあります。")))
        << main->MessageText().toStdString();
}

TEST_F(UserListTest, TheDeleteLoopDropsTheOthersAndShowsTheErrorOfTheUserThatCannotBeDropped)
{
    // DEL_OWNER owns a table, and Oracle refuses to drop such a user without CASCADE (ORA-01922).
    // The other two own nothing and can go.
    Execute(QStringLiteral("QSADMIN"),
            {"CREATE USER DEL_ONE IDENTIFIED BY p1", "CREATE USER DEL_TWO IDENTIFIED BY p2",
             "CREATE USER DEL_OWNER IDENTIFIED BY p3", "CREATE TABLE DEL_OWNER.KEEP_ME (N NUMBER)"});
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    // Starts from false so that the true found after the run can only come from the box ticked in
    // the prompt.
    AppOption.DelErr = false;
    Select(w->lstObject(), {Item(w->lstObject(), "DEL_ONE"), Item(w->lstObject(), "DEL_OWNER"),
                            Item(w->lstObject(), "DEL_TWO")});
    ASSERT_EQ(w->lstObject()->selectedItems().size(), 3);

    // Called for each dialog that opens. The question is told from the error message by its text,
    // and any dialog other than the question is just acknowledged with OK.
    ScriptedPrompter prompter([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        if (box.text() == QStringLiteral("オブジェクトを削除しますか？")) {
            EXPECT_EQ(box.checkBoxes().size(), 2); // ignore errors, CASCADE
            // Ticks the first box alone. CASCADE stays clear, otherwise DEL_OWNER would be dropped
            // along with its table and there would be no failure to show.
            box.checkBoxes().at(0)->setChecked(true);
            return ScriptedPrompter::press(d, IDYES);
        }
        return ScriptedPrompter::press(d, IDOK);
    });
    w->lstObject()->setFocus();
    QTest::keyClick(w->lstObject(), Qt::Key_Delete);

    EXPECT_TRUE(AppOption.DelErr);
    // The underscore is a one-character wildcard in LIKE, so it is escaped to match literally. The
    // C++ literal doubles each backslash; the server sees 'DEL\_%' ESCAPE '\'.
    EXPECT_EQ(Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS WHERE USERNAME LIKE 'DEL\\_%' ESCAPE '\\'"),
              QStringList{"DEL_OWNER"});
    // The last one alone in the second pass: its error ends the action, no completion message.
    ASSERT_EQ(prompter.texts().size(), 2) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(prompter.texts().at(1).contains(QStringLiteral("ORA-01922")))
        << prompter.texts().at(1).toStdString();
    // The list must agree with the dictionary after the loop: the dropped users are gone, and the
    // one that failed is still there and selected, ready for another try.
    EXPECT_EQ(Captions(w->lstObject()).filter(QStringLiteral("DEL_")), QStringList{"DEL_OWNER"});
    EXPECT_TRUE(Item(w->lstObject(), "DEL_OWNER")->isSelected());
}

TEST_F(UserListTest, TwoUsersThatKeepFailingStaySelectedAndTheMessageCountsThem)
{
    // Both users own a table, so neither can be dropped without CASCADE and no pass of the loop
    // makes any progress.
    Execute(QStringLiteral("QSADMIN"),
            {"CREATE USER DEL_A IDENTIFIED BY p1", "CREATE TABLE DEL_A.KEEP_A (N NUMBER)",
             "CREATE USER DEL_B IDENTIFIED BY p2", "CREATE TABLE DEL_B.KEEP_B (N NUMBER)"});
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    // Errors are ignored from the start here, so the prompt below needs no box ticked.
    AppOption.DelErr = true;
    Select(w->lstObject(), {Item(w->lstObject(), "DEL_A"), Item(w->lstObject(), "DEL_B")});
    ScriptedPrompter prompter([](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        // A dialog with more than one button is the question and gets Yes; one with a single
        // button is the outcome and gets OK.
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    });
    w->lstObject()->setFocus();
    QTest::keyClick(w->lstObject(), Qt::Key_Delete);

    ASSERT_EQ(prompter.texts().size(), 2) << prompter.texts().join('\n').toStdString();
    const QString outcome = prompter.texts().at(1);
    // Two users selected and none dropped gives 0 completed, 2 failed and 0 not processed. The
    // counts follow the completion text, and the check after this one looks for the error listed
    // under the user's name.
    EXPECT_TRUE(outcome.startsWith(
        QStringLiteral("オブジェクトが削除されました。\r\n（完了 0 件／失敗 2 件／未処理 0 件）")))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(QStringLiteral("DEL_A: ORA-01922"))) << outcome.toStdString();
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
    EXPECT_TRUE(Item(w->lstObject(), "DEL_A")->isSelected());
    EXPECT_TRUE(Item(w->lstObject(), "DEL_B")->isSelected());
    // The server is asked as well, so the result does not rest on the window's own list.
    EXPECT_EQ(Rows("QSADMIN", "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME IN ('DEL_A', 'DEL_B')"),
              QStringList{"2"});
}

TEST_F(UserListTest, HostileUserNamesGiveScriptFilesInsideTheFolderAndDropByTheirQuotedNames)
{
    QStringList names;
    QStringList create;
    for (const HostileName& h : kHostileNames) {
        names << h.name();
        create << QStringLiteral("CREATE USER ") + h.quoted() + QStringLiteral(" IDENTIFIED BY pw");
    }
    // Valid as a quoted user name, but as a path component it means the parent folder, so it must
    // not reach the file system unchanged.
    names << QStringLiteral("..");
    create << QStringLiteral("CREATE USER \"..\" IDENTIFIED BY pw");
    Execute(QStringLiteral("QSADMIN"), create);

    // A stand-in for the user editor's script writer.
    TqzObjectEditor writer;
    // Writes the quoted name into the script, so that a file can later be traced to its user by
    // its content, whatever the file itself is called.
    writer.Script = [](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
        WriteScriptText(stream, QStringLiteral("CREATE USER ") + QuoteIdentifier(r.ObjectName) +
                                    QStringLiteral(" IDENTIFIED BY x;\r\n"));
    };
    TqzObjectEditors::Register(otUser, writer);
    struct Unregister
    {
        // A destructor does this because a failed ASSERT returns from the test at once; the
        // registration would otherwise stay in place for the tests that follow.
        ~Unregister() { TqzObjectEditors::Unregister(otUser); }
    } unregister;
    QTemporaryDir dir;
    // The chosen folder lies one level below the temporary one. A file that climbed out through
    // ".." would still land inside the temporary folder, where the search below finds it.
    const QString base = dir.path() + QStringLiteral("/out/");
    QDir().mkpath(base);
    // Takes the place of the options dialog: it supplies the path and returns true, as if the user
    // had confirmed.
    TfrmObject::ShowScriptOptionDialog = [&](TfrmObject&, QString& path, QString&) {
        path = base;
        return true;
    };
    // One file per object, placed in a folder for its type, and without grants, so the number of
    // files has to equal the number of users.
    ScriptOption.OneScript = false;
    ScriptOption.Dir = true;
    ScriptOption.Grant = false;

    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    QList<QTreeWidgetItem*> items;
    for (const QString& name : names)
        items << Item(w->lstObject(), name);
    Select(w->lstObject(), items);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->Action(QStringLiteral("actScript"))->trigger();
        ASSERT_EQ(prompter.texts(), QStringList{"スクリプトが出力されました。"});
    }
    // The hook refers to a local of this test, so it is cleared once the export is done, and the
    // options go back to their defaults for later tests.
    TfrmObject::ShowScriptOptionDialog = nullptr;
    ScriptOption = TScriptOption{};

    // One file per user, all in the USER folder below the chosen one, each holding its name.
    QStringList files;
    // Searches from the temporary folder, not from the chosen one, so that strays are counted too.
    // Hidden files are included because a name with a leading dot would be skipped otherwise.
    QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_EQ(files.size(), names.size()) << files.join('\n').toStdString();
    QString all;
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith(base + QStringLiteral("USER/"))) << file.toStdString();
        // The 5 is the length of "USER/". What remains must be a bare file name, since a further
        // slash would mean that a user name had created a subfolder.
        EXPECT_FALSE(file.mid(base.size() + 5).contains(QLatin1Char('/'))) << file.toStdString();
        all += QString::fromUtf8(TestEnv::readFile(file));
    }
    for (const QString& name : names)
        EXPECT_TRUE(all.contains(QStringLiteral("CREATE USER ") + QuoteIdentifier(name)))
            << name.toStdString();

    // Locked by their quoted names.
    items.clear();
    // Rows are looked up again before each command, so that no pointer has to survive a reload of
    // the list.
    for (const QString& name : names)
        items << Item(w->lstObject(), name);
    Select(w->lstObject(), items);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDYES); });
        w->Action(QStringLiteral("actLock"))->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"ユーザーアカウントをロックしますか？"});
    }
    // The same number marks the expired and locked OLD_CLERK in the sample data.
    for (const QString& name : names)
        EXPECT_EQ(Icon(Item(w->lstObject(), name)), 123) << name.toStdString();

    // Dropped by their quoted names, all of them.
    items.clear();
    for (const QString& name : names)
        items << Item(w->lstObject(), name);
    Select(w->lstObject(), items);
    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto& box = static_cast<TqzMessageDialog&>(d);
            return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
        });
        w->Action(QStringLiteral("actDelete"))->trigger();
        // Compared as a whole: when users fail, counts follow this sentence, so equality also
        // means that none did.
        EXPECT_EQ(prompter.texts().last(), QStringLiteral("オブジェクトが削除されました。"));
    }
    const QStringList left = Rows("QSADMIN", "SELECT USERNAME FROM DBA_USERS");
    for (const QString& name : names) {
        // Checked in the dictionary and in the window, since a row could vanish from the list
        // while the user still exists.
        EXPECT_FALSE(left.contains(name)) << name.toStdString();
        EXPECT_EQ(Item(w->lstObject(), name), nullptr) << name.toStdString();
    }
}

TEST_F(UserListTest, TheGrantsOnAUsersObjectsGoToTheOneGrantFileOfTheTypeFolder)
{
    TqzObjectEditor writer;
    writer.Script = [](TfrmObject&, const TqzScriptRequest& r, QIODevice& stream) {
        WriteScriptText(stream, QStringLiteral("CREATE USER ") + QuoteIdentifier(r.ObjectName) +
                                    QStringLiteral(";\r\n"));
    };
    TqzObjectEditors::Register(otUser, writer);
    struct Unregister
    {
        ~Unregister() { TqzObjectEditors::Unregister(otUser); }
    } unregister;
    QTemporaryDir dir;
    TfrmObject::ShowScriptOptionDialog = [&](TfrmObject&, QString& path, QString&) {
        path = dir.path() + QLatin1Char('/');
        return true;
    };
    ScriptOption.OneScript = false;
    ScriptOption.Dir = true;
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 2;
    ScriptOption.Owner = 0;

    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    // Two users are exported together, so that a grant file shared by the type folder can be told
    // from one file per user.
    Select(w->lstObject(), {Item(w->lstObject(), "TEASHOP"), Item(w->lstObject(), "TEAREAD")});
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->Action(QStringLiteral("actScript"))->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"スクリプトが出力されました。"});
    }
    TfrmObject::ShowScriptOptionDialog = nullptr;
    ScriptOption = TScriptOption{};
    // The whole content is compared, which shows that no grants were appended to the user's own
    // script. TEASHOP needs no quotes, being a plain upper-case name.
    EXPECT_EQ(QString::fromUtf8(TestEnv::readFile(dir.filePath("USER/TEASHOP.SQL"))),
              QStringLiteral("CREATE USER TEASHOP;\r\n"));
    const QString grants = QString::fromUtf8(TestEnv::readFile(dir.filePath("USER/_GRANT.SQL")));
    // The dictionary gives the expected number, so the test does not depend on how many grants the
    // sample schema has. It counts TEASHOP's objects alone, so a statement exported for TEAREAD's
    // would break the equality.
    const QStringList expected =
        Rows("QSADMIN", "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE OWNER = 'TEASHOP'");
    ASSERT_EQ(expected.size(), 1);
    // Without this, an export that wrote nothing would pass with 0 equal to 0.
    EXPECT_GT(expected.first().toInt(), 0);
    int statements = 0;
    for (const QString& line : grants.split(QStringLiteral("\r\n")))
        statements += line.startsWith(QStringLiteral("GRANT ")) ? 1 : 0;
    EXPECT_EQ(statements, expected.first().toInt()) << grants.toStdString();
    EXPECT_TRUE(grants.contains(QStringLiteral(" ON TEASHOP."))) << grants.toStdString();
}

// Only a read the server refuses for want of a privilege gives the privilege warning; any
// other failure of the read shows its own error.
TEST_F(UserListTest, AFailedReadGivesThePrivilegeWarningOnlyForAMissingPrivilege)
{
    // The window is opened before any error is injected, so its first load succeeds and the
    // failures below hit a refresh.
    OpenWindow(QStringLiteral("QSADMIN"));
    TfrmUserList* w = OpenList();
    ASSERT_NE(w, nullptr);
    const QString privilege = QStringLiteral("権限が不足している為、情報を表示する事が出来ません。");
    // ORA-00942 counts as a missing privilege as well, because Oracle reports a table the user may
    // not see as one that does not exist. The other two must appear with their code padded to five
    // digits, so 3113 becomes ORA-03113.
    const struct
    {
        int code;
        QString text;
        QString shown;
    } cases[] = {
        {942, QStringLiteral("table or view does not exist"), privilege},
        {1031, QStringLiteral("insufficient privileges"), privilege},
        {3113, QStringLiteral("end-of-file on communication channel"),
         QStringLiteral("ORA-03113: end-of-file on communication channel")},
        {1013, QStringLiteral("user requested cancel of current operation"),
         QStringLiteral("ORA-01013: user requested cancel of current operation")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        database->injectError({QStringLiteral(" FROM DBA_USERS"), c.code, 1, c.text});
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->Action(QStringLiteral("actRefresh"))->trigger();
        // Comparing the complete list of texts also rules out a second dialog, such as the
        // privilege warning followed by the error.
        EXPECT_EQ(prompter.texts(), QStringList{c.shown});
    }
    // A refresh with nothing injected must work silently again and fill the list, so an earlier
    // failure leaves no lasting effect on the window.
    ScriptedPrompter none([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    w->Action(QStringLiteral("actRefresh"))->trigger();
    EXPECT_TRUE(none.texts().isEmpty());
    EXPECT_TRUE(Item(w->lstObject(), "SYS") != nullptr);
}

TEST_F(UserListTest, TheWindowClosesWhenItsConnectionLogsOff)
{
    TfrmObject* teashop = OpenWindow(QStringLiteral("TEASHOP"));
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    // A QPointer turns null when its window is destroyed, which lets the test watch for that
    // without touching a dangling pointer.
    QPointer<TfrmUserList> w = OpenList();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cmbDBName()->count(), 2);
    // Switched to the other connection by keyboard: bound, captioned and loaded for it; its
    // user may not read DBA_USERS.
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        w->cmbDBName()->setFocus();
        // With two entries, Down from the first or Up from the second reaches the other one,
        // whichever order the box lists them in.
        QTest::keyClick(w->cmbDBName(), w->cmbDBName()->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("ユーザー情報 - TEASHOP @ ") + identifier);
        EXPECT_EQ(w->OwnerForm(), static_cast<IObjectWindow*>(teashop));
        // Checked before switching back, so the one warning is known to come from loading as
        // TEASHOP.
        EXPECT_EQ(prompter.texts(), QStringList{"権限が不足している為、情報を表示する事が出来ません。"});
        QTest::keyClick(w->cmbDBName(), w->cmbDBName()->currentIndex() == 0 ? Qt::Key_Down : Qt::Key_Up);
        EXPECT_EQ(w->OwnerForm(), static_cast<IObjectWindow*>(admin));
        EXPECT_TRUE(Item(w->lstObject(), "SYS") != nullptr);
    }
    // Another connection's logoff leaves it.
    main->SubWindowOf(teashop)->close();
    // Pending events are run first, so the window has to outlast the handling of the logoff and
    // not merely the call to close.
    QApplication::processEvents();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cmbDBName()->count(), 1);
    main->SubWindowOf(admin)->close();
    // Destruction may come later through the event loop, so the test waits for the pointer to turn
    // null instead of looking at it once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }));
}

} // namespace
