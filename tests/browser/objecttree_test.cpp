// The object window's tree of users and object types, its buttons and user choice, and the
// window layout it keeps, on the sample database.

#include "objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "platform/db/qzdberror.h"
#include "shell/qzstdctl.h"

#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// Opens object windows through the fixture and compares their tree, buttons and stored settings
// with expected values. Options in AppOption and registry values that shape the first tree are set
// before the window opens, because the tree is already built when the window is returned.
// FirstLevel and Children read one level back as texts, Node finds an item by its path, and
// TreeDump adds the number held under Qt::UserRole. That number is 1 for the root, 3 for the logon
// user, 2 for other users, and the type code for a folder. AppOption outlives a window, so the
// tests rely on SetUp resetting it.
class ObjectTreeTest : public ObjectWindowFixture
{
protected:
    // Every type folder, as the tree names them.
    static QStringList AllFolders()
    {
        QStringList names;
        // Relies on the type codes running without gaps from otTable to otConstraint, in the order
        // the tree shows its folders; a new type outside that range would be missed here.
        for (int code = otTable; code <= otConstraint; ++code)
            names << GetObjectTypeName(code);
        return names;
    }
};

// In alphabetical order, as the tree lists them. PUBLIC is left out because it comes after the
// sorted users and appears only under some settings, so tests append it where they expect it.
const QStringList kSeedUsers = {"OLD_CLERK", "PERFSTAT", "QSADMIN", "SYS", "SYSTEM", "TEAREAD", "TEASHOP"};

} // namespace

TEST_F(ObjectTreeTest, UsersFirstShowsEveryUserWithTheLogonUserOpenAndSelected)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    EXPECT_EQ(FirstLevel(w), kSeedUsers + QStringList{"PUBLIC"});
    // The root is expanded; of the users only the logon user, which is selected.
    // The instance name is not readable for this user.
    QString expected = identifier + " [1]\n";
    // The dump goes down only into expanded nodes, so TEASHOP alone brings folder lines. They are
    // indented by four spaces, and the bracket holds the type code.
    for (const QString& user : kSeedUsers) {
        expected += "  " + user + (user == "TEASHOP" ? " [3]\n" : " [2]\n");
        if (user == "TEASHOP")
            for (int code = otTable; code <= otConstraint; ++code)
                expected += QStringLiteral("    %1 [%2]\n").arg(GetObjectTypeName(code)).arg(code);
    }
    expected += "  PUBLIC [2]\n";
    EXPECT_EQ(TreeDump(w), expected);
    // PUBLIC and SYS are collapsed and show no folders in the dump above; Children reads them
    // whether expanded or not.
    EXPECT_EQ(Children(Node(w, {"PUBLIC"})), (QStringList{"SYNONYM", "DATABASE LINK"}));
    EXPECT_EQ(Children(Node(w, {"SYS"})), AllFolders());
    EXPECT_EQ(w->lstTree()->Selected(), Node(w, {"TEASHOP"}));
    // Selecting inside the rebuild does not build the list.
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
    EXPECT_EQ(w->lstObject()->topLevelItemCount(), 0);

    // A DBA reads it: the database node names the instance too.
    TfrmObject* dba = OpenWindow("QSADMIN");
    EXPECT_EQ(Node(dba, {})->text(0), identifier + "(qsdemo)");
    EXPECT_EQ(Node(dba, {"QSADMIN"})->data(0, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(Node(dba, {"TEASHOP"})->data(0, Qt::UserRole).toInt(), 2);
}

TEST_F(ObjectTreeTest, TypesFirstShowsUsersUnderEveryFolderAndSelectsTheDatabase)
{
    AppOption.TreeSort = 1;
    TfrmObject* w = OpenWindow("TEASHOP");
    EXPECT_TRUE(w->btnTree2()->isChecked());
    EXPECT_EQ(FirstLevel(w), AllFolders());
    // PUBLIC is missing even under SYNONYM here: with types first it must be named in the stored
    // Schema value, as the cases of DisplayedUsersRule show.
    for (const QString& folder : AllFolders())
        EXPECT_EQ(Children(Node(w, {folder})), kSeedUsers) << folder.toStdString();
    EXPECT_EQ(Node(w, {"VIEW", "TEASHOP"})->data(0, Qt::UserRole).toInt(), 3);
    EXPECT_EQ(Node(w, {"VIEW", "SYS"})->data(0, Qt::UserRole).toInt(), 2);
    EXPECT_EQ(Node(w, {"TRIGGER"})->data(0, Qt::UserRole).toInt(), otTrigger);
    EXPECT_EQ(w->lstTree()->Selected(), Node(w, {}));
}

TEST_F(ObjectTreeTest, DisplayedUsersRule)
{
    // One combination of stored values and tree order. Disp is 0 for all users, 1 for the logon
    // user only and 2 for the configured list; schema holds that list as names ending in CR LF.
    struct Case
    {
        const char* name;
        int disp;
        const char* schema; // nullptr: no value
        bool typesFirst;
        QStringList users;        // first level (users first) or under TABLE (types first)
        QStringList underSynonym; // types first: under SYNONYM
    };
    // The stored list does not set the order or the case: "TEASHOP, perfstat, PUBLIC" gives
    // PERFSTAT, TEASHOP, then PUBLIC last. With types first, PUBLIC goes only under the folders it
    // can have, so TABLE gets two users and SYNONYM three. The last case shows that a configured
    // PUBLIC counts even when Disp is 1.
    const Case cases[] = {
        {"logon user only", 1, nullptr, false, {"TEASHOP"}, {}},
        {"logon user only, types first", 1, nullptr, true, {"TEASHOP"}, {"TEASHOP"}},
        {"configured list",
         2,
         "TEASHOP\r\nperfstat\r\nPUBLIC\r\n",
         false,
         {"PERFSTAT", "TEASHOP", "PUBLIC"},
         {}},
        {"configured list, types first",
         2,
         "TEASHOP\r\nperfstat\r\nPUBLIC\r\n",
         true,
         {"PERFSTAT", "TEASHOP"},
         {"PERFSTAT", "TEASHOP", "PUBLIC"}},
        {"configured without PUBLIC", 2, "SYS\r\n", false, {"SYS"}, {}},
        {"nothing configured: all users, no PUBLIC", 2, nullptr, false, kSeedUsers, {}},
        {"types first, all users, no PUBLIC configured", 0, nullptr, true, kSeedUsers, kSeedUsers},
        {"types first, PUBLIC configured, logon user only",
         1,
         "PUBLIC\r\n",
         true,
         {"TEASHOP"},
         {"TEASHOP", "PUBLIC"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values are written for each case, since the key carries over from the case before;
        // without a schema an empty string replaces the earlier list.
        WriteTreeKey("Disp", c.disp);
        if (c.schema)
            WriteTreeKey("Schema", QString::fromUtf8(c.schema));
        else
            WriteTreeKey("Schema", QString());
        AppOption.TreeSort = c.typesFirst ? 1 : 0;
        TfrmObject* w = OpenWindow("TEASHOP");
        EXPECT_EQ(w->Disp, c.disp);
        EXPECT_EQ(w->cmbTree()->currentIndex(), c.disp);
        if (c.typesFirst) {
            EXPECT_EQ(Children(Node(w, {"TABLE"})), c.users);
            EXPECT_EQ(Children(Node(w, {"SYNONYM"})), c.underSynonym);
            // DATABASE LINK shares the expected users of SYNONYM, because these two are the
            // folders PUBLIC has.
            EXPECT_EQ(Children(Node(w, {"DATABASE LINK"})), c.underSynonym);
        } else {
            EXPECT_EQ(FirstLevel(w), c.users);
        }
        main->SubWindowOf(w)->close();
        // Runs the pending deferred deletions now, as no event loop runs between the cases; a
        // closed window is not left waiting while the next one opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ObjectTreeTest, PublicWithoutFoldersWhenSynonymsAndLinksAreHidden)
{
    AppOption.ShowSynonym = false;
    AppOption.ShowDBLink = false;
    TfrmObject* w = OpenWindow("TEASHOP");
    // The node itself must stay although both of its folders are hidden. The assertion also stops
    // the test before the next line would use a null node.
    ASSERT_NE(Node(w, {"PUBLIC"}), nullptr);
    EXPECT_EQ(Node(w, {"PUBLIC"})->childCount(), 0);
    EXPECT_FALSE(Children(Node(w, {"TEASHOP"})).contains("SYNONYM"));
}

TEST_F(ObjectTreeTest, LogonUserFirst)
{
    AppOption.UserFirst = true;
    TfrmObject* w = OpenWindow("TEASHOP");
    EXPECT_EQ(FirstLevel(w).mid(0, 3), (QStringList{"TEASHOP", "OLD_CLERK", "PERFSTAT"}));
    EXPECT_EQ(Node(w, {"TEASHOP"})->data(0, Qt::UserRole).toInt(), 3);
    // The logon user is moved to the front, not listed a second time at its alphabetical place.
    EXPECT_EQ(FirstLevel(w).count("TEASHOP"), 1);
}

TEST_F(ObjectTreeTest, OldVersionsHaveNoJavaTypeOrLibraryFolders)
{
    TqzObjectLogon logon = Logon("TEASHOP");
    // Must be set before the window is created, which is why the test builds its own logon instead
    // of calling OpenWindow.
    logon.ForcedVersion = 73400;
    TfrmObject* w = CreateObjectWindow(logon);
    QStringList expected = AllFolders();
    // Removing names from the full list keeps the order of the rest, so the comparison also checks
    // that the remaining folders do not move.
    for (const char* name : {"JAVA SOURCE", "JAVA CLASS", "JAVA RESOURCE", "TYPE", "TYPE BODY", "LIBRARY"})
        expected.removeAll(QString::fromLatin1(name));
    EXPECT_EQ(Children(Node(w, {"TEASHOP"})), expected);
}

TEST_F(ObjectTreeTest, OrderButtonsRebuildTheTreeAndSetTheProcessOption)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    w->btnTree2()->click();
    EXPECT_EQ(AppOption.TreeSort, 1);
    EXPECT_EQ(FirstLevel(w), AllFolders());
    // The tooltip follows the order: it speaks of choosing an object type while types are on the
    // first level, and of choosing a user after the switch back.
    EXPECT_EQ(w->btnLevel1()->toolTip(), "オブジェクトタイプ選択時にオブジェクト一覧を表示する");
    w->btnTree1()->click();
    EXPECT_EQ(AppOption.TreeSort, 0);
    EXPECT_EQ(FirstLevel(w), kSeedUsers + QStringList{"PUBLIC"});
    EXPECT_EQ(w->btnLevel1()->toolTip(), "ユーザー選択時にオブジェクト一覧を表示する");

    // The level buttons only change the options, read at the next list build.
    EXPECT_TRUE(w->btnLevel0()->isChecked());
    w->btnLevel0()->click();
    EXPECT_FALSE(AppOption.ShowLevel0);
    w->btnLevel1()->click();
    EXPECT_FALSE(AppOption.ShowLevel1);
    EXPECT_EQ(w->lstObject()->columnCount(), 0);
}

TEST_F(ObjectTreeTest, UserChoiceChangesDispAndAConfigurationCanBeCancelled)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    // Sets the index and then calls the handler itself, as a user's choice would. The count of one
    // dialog below depends on the handler running once per choice.
    const auto choose = [w](int index) {
        w->cmbTree()->setCurrentIndex(index);
        w->cmbTreeChange();
    };
    choose(1);
    EXPECT_EQ(w->Disp, 1);
    EXPECT_EQ(FirstLevel(w), QStringList{"TEASHOP"});

    int asked = 0;
    // Stands in for the dialog and returns false, as on Cancel. It captures locals by reference,
    // so it must not outlive the test; TearDown clears it before the main window goes.
    TfrmObject::ShowSchemaDialog = [&](TfrmObject& owner) {
        ++asked;
        EXPECT_EQ(&owner, w);
        return false;
    };
    choose(2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->Disp, 1);
    // The combo box already stood at 2 when the dialog was cancelled, so the window has to put it
    // back to match Disp.
    EXPECT_EQ(w->cmbTree()->currentIndex(), 1);
    EXPECT_EQ(FirstLevel(w), QStringList{"TEASHOP"});

    // Acts as an accepted dialog: it stores the new list before returning true, and the window
    // then builds its tree from that list.
    TfrmObject::ShowSchemaDialog = [&](TfrmObject&) {
        WriteTreeKey("Schema", "SYS\r\nSYSTEM\r\n");
        return true;
    };
    choose(2);
    EXPECT_EQ(w->Disp, 2);
    EXPECT_EQ(FirstLevel(w), (QStringList{"SYS", "SYSTEM"}));

    // Closing keeps the choice for the next window on this database.
    main->SubWindowOf(w)->close();
    TfrmObject* again = OpenWindow("TEASHOP");
    EXPECT_EQ(again->Disp, 2);
    EXPECT_EQ(again->cmbTree()->currentIndex(), 2);
}

TEST_F(ObjectTreeTest, AFailedUserQueryKeepsTheTree)
{
    TfrmObject* w = OpenWindow("TEASHOP");
    // Includes collapsed nodes, so a loss anywhere in the tree shows up. Expansion and selection
    // are not part of the text.
    const QString before = TreeDump(w, true);
    database->injectError(
        {QStringLiteral("FROM ALL_USERS"), 1089, 1, QStringLiteral("immediate shutdown in progress")});
    // The error must reach the caller, and the old nodes must still be there afterwards, so
    // ShowTree may not leave the tree emptied when its user query fails.
    EXPECT_THROW(w->ShowTree(), EDatabaseError);
    EXPECT_EQ(TreeDump(w, true), before);
}

TEST_F(ObjectTreeTest, WindowSizeAndTreeWidthAreRestoredAndSaved)
{
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(LayoutKey(), true));
        // The stored states used here are 0 for normal, 1 for minimized and 2 for maximized.
        reg.WriteInteger("WindowState", 1);
        reg.WriteInteger("Width", 700);
        reg.WriteInteger("Height", 450);
        reg.WriteInteger("TreeWidth", 10);
        reg.CloseKey();
    }
    main->show();
    TfrmObject* w = OpenWindow("TEASHOP");
    QMdiSubWindow* sub = main->SubWindowOf(w);
    // A stored minimized state opens normal; a tree narrower than the splitter allows is 30.
    EXPECT_FALSE(sub->isMinimized());
    EXPECT_EQ(sub->size(), QSize(700, 450));
    EXPECT_EQ(w->TreeWidth(), 30);

    sub->resize(760, 480);
    // The splitter is found by its object name, so renaming it breaks this line. The two sizes add
    // up to less than the 760 wide window, yet the tree must keep its 180.
    w->findChild<QSplitter*>("spl1")->setSizes({180, 500});
    sub->close();
    EXPECT_EQ(LayoutValue("WindowState"), 0);
    EXPECT_EQ(LayoutValue("Width"), 760);
    EXPECT_EQ(LayoutValue("Height"), 480);
    EXPECT_EQ(LayoutValue("TreeWidth"), 180);

    // The only window opens maximized when it was closed so; a maximized window keeps the
    // stored size.
    {
        TqzRegistry reg;
        ASSERT_TRUE(reg.OpenKey(LayoutKey(), true));
        // Only the state is changed; the size 760 by 480 and the tree width 180 remain from the
        // close above.
        reg.WriteInteger("WindowState", 2);
        reg.CloseKey();
    }
    TfrmObject* first = OpenWindow("TEASHOP");
    EXPECT_TRUE(main->SubWindowOf(first)->isMaximized());
    EXPECT_EQ(first->TreeWidth(), 180);
    main->SubWindowOf(first)->close();
    EXPECT_EQ(LayoutValue("WindowState"), 2);
    // Still the normal width, not that of the maximized window, so a later normal window gets a
    // usable size.
    EXPECT_EQ(LayoutValue("Width"), 760);

    // A window that is not the only one does not take the stored state, only the size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    TfrmObject* only = OpenWindow("TEASHOP");
    // The stored state is still 2, so this window is set to normal by hand. The second window then
    // opens beside a normal one, and its own state shows whether the stored value was ignored.
    main->SubWindowOf(only)->showNormal();
    TfrmObject* second = OpenWindow("TEASHOP");
    EXPECT_FALSE(main->SubWindowOf(second)->isMaximized());
    EXPECT_EQ(main->SubWindowOf(second)->size(), QSize(760, 480));
}
