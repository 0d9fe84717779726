// The object window's menus: the object menu's entries and where it appears (list, main
// window's bar), which commands are shown and usable for the tree node, the selection, the
// database version and the copy buffer, the tree's menu, and the commands carried out
// elsewhere that stay disabled until they are registered.

#include "objectwindowfixture.h"

#include "common/qzobjtype.h"
#include "shell/qzwinreg.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// The commands another part of the program carries out.
const char* const kRegisteredCommands[] = {"actCopy",         "actPaste",           "actDelete",
                                           "actRename",       "actIndexFragment",   "actScript",
                                           "actPrint",        "actExport",          "actExportdp",
                                           "actLoad",         "actGrant",           "actCross",
                                           "actMatrix",       "actAnalyze",         "actComment",
                                           "actGrep",         "actIndexMonitoring", "actIndexNoMonitoring",
                                           "actConstEnable",  "actConstDisable",    "actSynonym",
                                           "actAddWorkSpace", "actDBExport",        "actDBExportdp"};

// Fixture for the menu tests. SetUp shows the main window and registers an editor for each object
// type; a test opens object windows, moves them to a node and item with Show, and reads the
// outcome with State or States. Editors, command handlers and the copy buffer are static and
// shared by all windows, so TearDown has to clear them, or one test would change the menus of the
// next.
class ObjectMenusTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        ShowMainWindow();
        // Script output asks its settings first; the dialog is not part of these tests.
        TfrmObject::ShowScriptOptionDialog = [](TfrmObject&, QString&, QString&) { return false; };
        for (int type = otTable; type <= otConstraint; ++type) {
            TqzObjectEditor editor;
            // The editor returns no window, so a command that reaches it opens nothing during
            // these tests.
            editor.Open = [](TfrmObject&, const TqzOpenRequest&) -> QWidget* { return nullptr; };
            TqzObjectEditors::Register(type, editor);
        }
    }
    void TearDown() override
    {
        // Undoes the registrations before the base class tears down. The command handlers hold a
        // pointer to this fixture and must not outlive it. The loop covers the same range of type
        // codes as SetUp, so the two have to be changed together.
        for (int type = otTable; type <= otConstraint; ++type)
            TqzObjectEditors::Unregister(type);
        for (const char* name : kRegisteredCommands)
            TfrmObject::UnregisterAction(QString::fromLatin1(name));
        TfrmObject::CopiedObjects.clear();
        TfrmObject::ShowScriptOptionDialog = nullptr;
        ObjectWindowFixture::TearDown();
    }

    void RegisterCommands()
    {
        // Each handler only writes its command's name to ran, which lets a test see what was
        // carried out and in which order. Capturing the bare pointer is fine because the names are
        // string literals.
        for (const char* name : kRegisteredCommands)
            TfrmObject::RegisterAction(QString::fromLatin1(name),
                                       [this, name](TfrmObject&) { ran << QString::fromLatin1(name); });
    }

    // Selects the tree node and the list item of that name (none for an empty name), then
    // lets the window recompute its menu as it does on a click.
    static void Show(TfrmObject* w, const QStringList& path, const QString& item)
    {
        // The tree comes first, because choosing a node decides what the list holds. The selection
        // is then cleared, so that an empty item name really leaves nothing selected.
        Select(w, path);
        w->lstObject()->clearSelection();
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* each = w->lstObject()->topLevelItem(i);
            if (each->text(0) == item) {
                // Qt keeps the current item and the selected items apart, so both are set, as a
                // click would do.
                w->lstObject()->setCurrentItem(each);
                each->setSelected(true);
            }
        }
        // Catches a name that is not in the list. A failed ASSERT leaves only this function, and
        // the calling test goes on with its own checks.
        ASSERT_EQ(w->lstObject()->selectedItems().size(), item.isEmpty() ? 0 : 1) << item.toStdString();
        // Sending the signal directly runs the window's update without popping up the menu, which
        // would wait for input.
        emit w->mnuObject()->aboutToShow();
    }

    // "name" for an enabled visible command, "-name" for a disabled one, "(name)" hidden.
    static QString State(TfrmObject* w, const char* name)
    {
        const QAction* a = w->Action(QString::fromLatin1(name));
        // Hidden is tested first, so a hidden command is reported as "(name)" whether it is
        // enabled or not.
        if (!a->isVisible())
            return QStringLiteral("(%1)").arg(QString::fromLatin1(name));
        return (a->isEnabled() ? QString() : QStringLiteral("-")) + QString::fromLatin1(name);
    }
    static QStringList States(TfrmObject* w, const QStringList& names)
    {
        QStringList states;
        // The Latin-1 copy is a temporary that lives until the end of this statement, long enough
        // for State to use the pointer.
        for (const QString& name : names)
            states << State(w, name.toLatin1().constData());
        return states;
    }

    // Gives the tests a real object name from the sample database without fixing it in the code,
    // or an empty string if the list is empty. It moves the tree selection as a side effect, so
    // callers choose their own node again afterwards.
    static QString FirstItem(TfrmObject* w, const QStringList& path)
    {
        Select(w, path);
        return w->lstObject()->topLevelItemCount() ? w->lstObject()->topLevelItem(0)->text(0) : QString();
    }

    // Names of the commands carried out through RegisterCommands, oldest first.
    QStringList ran;
};

} // namespace

TEST_F(ObjectMenusTest, TheObjectMenuHoldsEveryCommandInOrder)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    QStringList entries;
    // Turns the menu into a flat list of names: "-" for a separator, the menu's object name for a
    // submenu and the action's object name for the rest. The comparison below is exact, so a
    // command added to the menu or moved in it has to be entered here too.
    for (QAction* a : w->mnuObject()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-")
                    : a->menu()      ? a->menu()->objectName()
                                     : a->objectName());
    EXPECT_EQ(entries, (QStringList{"mnuNew1",
                                    "actNew",
                                    "-",
                                    "actCopy",
                                    "actPaste",
                                    "actDelete",
                                    "actRename",
                                    "-",
                                    "actOpenDefine",
                                    "actOpenData",
                                    "actOpenDataTop",
                                    "actOpenSource",
                                    "actIndexFragment",
                                    "-",
                                    "actScript",
                                    "mnuReport",
                                    "actPrint",
                                    "actExport",
                                    "actExportdp",
                                    "actLoad",
                                    "-",
                                    "actViewField",
                                    "actGrant",
                                    "actCross",
                                    "actMatrix",
                                    "actAnalyze",
                                    "actComment",
                                    "mnuCommand",
                                    "-",
                                    "actExec",
                                    "actCompile",
                                    "actIndexMonitoring",
                                    "actIndexNoMonitoring",
                                    "actConstEnable",
                                    "actConstDisable",
                                    "actSynonym",
                                    "actGrep",
                                    "actAddWorkSpace"}));
    QStringList news;
    // The submenu is found by its object name. Its size and its two ends are checked: 22 entries,
    // from actNewTable to actNewConst.
    for (QAction* a : w->mnuObject()->findChild<QMenu*>("mnuNew1")->actions())
        news << a->objectName();
    EXPECT_EQ(news.size(), 22);
    EXPECT_EQ(news.first(), "actNewTable");
    EXPECT_EQ(news.last(), "actNewConst");
    EXPECT_EQ(w->Action("actCopy")->text(), "コピー(&C)");
    EXPECT_EQ(w->Action("actPaste")->text(), "貼り付け(&V)");
    EXPECT_EQ(w->Action("actIndexFragment")->text(), "インデックスの断片化解消");
    // The copy keys are the main window's.
    EXPECT_EQ(w->Action("actCopy")->shortcut(), main->Action("actEditCopy")->shortcut());
    EXPECT_EQ(w->Action("actPaste")->shortcut(), main->Action("actEditPaste")->shortcut());
}

TEST_F(ObjectMenusTest, TheMainWindowsBarShowsTheMenuOfTheWindowInFront)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    main->ActivateChild(w);
    QStringList bar;
    for (QAction* a : main->menuBar()->actions())
        bar << a->text();
    const qsizetype at = bar.indexOf(QStringLiteral("オブジェクトリスト(&O)"));
    // The position must be at least 1: indexOf gives -1 when the menu is missing, and the next
    // check reads the entry before it. On failure the message shows the whole bar.
    ASSERT_GE(at, 1) << bar.join(' ').toStdString();
    EXPECT_EQ(bar.at(at - 1), "編集(&E)");
    EXPECT_EQ(bar.at(at + 1), "表示(&V)");
    EXPECT_EQ(bar.count(QStringLiteral("オブジェクトリスト(&O)")), 1);

    // A second window's menu takes the place of the first one's.
    TfrmObject* other = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(other, nullptr);
    main->ActivateChild(other);
    int menus = 0;
    // Both windows' menus carry the same caption, so the text cannot tell them apart. The menu
    // pointers are compared instead: the second window's must appear once and the first window's
    // not at all.
    for (QAction* a : main->menuBar()->actions())
        if (a->menu() == other->mnuObject())
            ++menus;
        else
            EXPECT_NE(a->menu(), w->mnuObject());
    EXPECT_EQ(menus, 1);
}

TEST_F(ObjectMenusTest, CommandsCarriedOutElsewhereStayDisabledUntilRegistered)
{
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    // A filled copy buffer and a selected table remove the other reasons for these commands to be
    // disabled, so what is left is the missing handler.
    TfrmObject::CopiedObjects.append({otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), {}});
    Show(w, {"TEASHOP", "TABLE"}, QStringLiteral("TEA_SHOP"));
    for (const char* name :
         {"actCopy", "actPaste", "actDelete", "actRename", "actScript", "actGrep", "actExportdp"})
        EXPECT_EQ(State(w, name), QStringLiteral("-") + name);

    RegisterCommands();
    // The states are worked out when the menu is about to show, so the window has to go through
    // that step again to notice the new handlers. It was opened before they were registered, which
    // must make no difference.
    emit w->mnuObject()->aboutToShow();
    for (const char* name :
         {"actCopy", "actPaste", "actDelete", "actRename", "actScript", "actGrep", "actExportdp"})
        EXPECT_EQ(State(w, name), name);
    // The registered handler runs for this window.
    w->Action("actScript")->trigger();
    w->Action("actDelete")->trigger();
    EXPECT_EQ(ran, (QStringList{"actScript", "actDelete"}));
}

TEST_F(ObjectMenusTest, EnablingByNodeAndSelection)
{
    // With handlers in place, a disabled command in the table below is due to the node or the
    // selection and not to a missing registration.
    RegisterCommands();
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    // The expected lists below follow this order, so a command inserted here needs an entry at the
    // same place in each of them.
    const QStringList watched{"actCopy",         "actRename",       "actScript",          "actComment",
                              "actExportdp",     "actCompile",      "actIndexMonitoring", "actConstEnable",
                              "actConstDisable", "actIndexFragment"};
    const QString someIndex = FirstItem(w, {"TEASHOP", "INDEX"});
    const QString someProcedure = FirstItem(w, {"TEASHOP", "PROCEDURE"});
    const QString someSequence = FirstItem(w, {"TEASHOP", "SEQUENCE"});
    const QString someView = FirstItem(w, {"TEASHOP", "VIEW"});
    const QString someConstraint = FirstItem(w, {"TEASHOP", "CONSTRAINT"});
    // An empty name would make Show select nothing, and the cases meant for a selected object
    // would then test an empty selection.
    ASSERT_FALSE(someIndex.isEmpty() || someProcedure.isEmpty() || someSequence.isEmpty() ||
                 someView.isEmpty() || someConstraint.isEmpty());

    // With nothing selected, the commands that stay visible are all disabled. With an object
    // selected, actRename is usable for the table, view and sequence but not for the procedure,
    // index or constraint, and actComment only for the procedure. Monitoring and constraint
    // commands are hidden unless an index or a constraint is selected. actIndexFragment stays
    // disabled throughout, even for a selected index.
    const struct
    {
        QStringList Path;
        QString Item;
        QStringList Expected;
    } cases[] = {
        {{"TEASHOP", "TABLE"},
         "TEA_SHOP",
         {"actCopy", "actRename", "actScript", "-actComment", "actExportdp", "actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "TABLE"},
         "",
         {"-actCopy", "-actRename", "-actScript", "-actComment", "-actExportdp", "-actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "VIEW"},
         someView,
         {"actCopy", "actRename", "actScript", "-actComment", "actExportdp", "actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "SEQUENCE"},
         someSequence,
         {"actCopy", "actRename", "actScript", "-actComment", "actExportdp", "actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "PROCEDURE"},
         someProcedure,
         {"actCopy", "-actRename", "actScript", "actComment", "actExportdp", "actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "INDEX"},
         someIndex,
         {"actCopy", "-actRename", "actScript", "-actComment", "actExportdp", "actCompile",
          "actIndexMonitoring", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "INDEX"},
         "",
         {"-actCopy", "-actRename", "-actScript", "-actComment", "-actExportdp", "-actCompile",
          "(actIndexMonitoring)", "(actConstEnable)", "(actConstDisable)", "-actIndexFragment"}},
        {{"TEASHOP", "CONSTRAINT"},
         someConstraint,
         {"actCopy", "-actRename", "actScript", "-actComment", "actExportdp", "actCompile",
          "(actIndexMonitoring)", "actConstEnable", "actConstDisable", "-actIndexFragment"}},
    };
    for (const auto& c : cases) {
        Show(w, c.Path, c.Item);
        EXPECT_EQ(States(w, watched), c.Expected)
            << c.Path.join('/').toStdString() << " " << c.Item.toStdString();
    }

    // Another user's table cannot be renamed from a window of this user.
    TfrmObject* admin = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(admin, nullptr);
    // The path names TEASHOP's table while the window is logged on as QSADMIN. Copying stays
    // possible, so the selection itself is valid and the owner is what blocks the renaming.
    Show(admin, {"TEASHOP", "TABLE"}, QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(State(admin, "actRename"), "-actRename");
    EXPECT_EQ(State(admin, "actCopy"), "actCopy");

    // A type folder offers one "新規作成" for its type; a user node the submenu of all types.
    QAction* submenu = w->mnuObject()->findChild<QMenu*>("mnuNew1")->menuAction();
    Show(w, {"TEASHOP", "SEQUENCE"}, QString());
    EXPECT_TRUE(w->Action("actNew")->isVisible());
    EXPECT_FALSE(submenu->isVisible());
    // The imageIndex property of actNew carries the type code, which shows which type the command
    // would create.
    EXPECT_EQ(w->Action("actNew")->property("imageIndex").toInt(), otSequence);
    Show(w, {"TEASHOP"}, QString());
    EXPECT_FALSE(w->Action("actNew")->isVisible());
    EXPECT_TRUE(submenu->isVisible());
    // Empty report and command menus are disabled.
    EXPECT_FALSE(w->mnuReport()->menuAction()->isEnabled());
    EXPECT_FALSE(w->mnuCommand()->menuAction()->isEnabled());
}

TEST_F(ObjectMenusTest, InTheOrderTypesAboveOwnersAUserNodeCreatesItsType)
{
    // Set before the window opens, so that its tree comes up with the type folders on top. The
    // path of type and then user used below exists only in that order.
    AppOption.TreeSort = 1;
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    Show(w, {"TABLE", "TEASHOP"}, QString());
    EXPECT_TRUE(w->Action("actNew")->isVisible());
    // The expected number is read from the user node's own data, so the test shows that the
    // command takes its type from the node under the folder.
    EXPECT_EQ(w->Action("actNew")->property("imageIndex").toInt(),
              Node(w, {"TABLE", "TEASHOP"})->data(0, Qt::UserRole).toInt());
}

TEST_F(ObjectMenusTest, EnablingByDatabaseVersion)
{
    RegisterCommands();
    const QStringList watched{"actNewTable", "actNewJavaS",       "actNewJavaC",   "actNewJavaR",
                              "actNewType",  "actNewTypeB",       "actNewLibrary", "actNewConst",
                              "actExportdp", "actIndexMonitoring"};
    // The version is passed to OpenWindow as a string. Going up the table, the Java commands
    // become usable at 8.1.7, actIndexMonitoring appears at 9.2 and actExportdp becomes usable at
    // 10.2. The commands for types, libraries, tables and constraints are usable at each version
    // listed.
    const struct
    {
        const char* Version;
        QStringList Expected;
    } cases[] = {
        {"8.0.5.0.0",
         {"actNewTable", "-actNewJavaS", "-actNewJavaC", "-actNewJavaR", "actNewType", "actNewTypeB",
          "actNewLibrary", "actNewConst", "-actExportdp", "(actIndexMonitoring)"}},
        {"8.1.7.0.0",
         {"actNewTable", "actNewJavaS", "actNewJavaC", "actNewJavaR", "actNewType", "actNewTypeB",
          "actNewLibrary", "actNewConst", "-actExportdp", "(actIndexMonitoring)"}},
        {"9.2.0.1.0",
         {"actNewTable", "actNewJavaS", "actNewJavaC", "actNewJavaR", "actNewType", "actNewTypeB",
          "actNewLibrary", "actNewConst", "-actExportdp", "actIndexMonitoring"}},
        {"10.2.0.1.0",
         {"actNewTable", "actNewJavaS", "actNewJavaC", "actNewJavaR", "actNewType", "actNewTypeB",
          "actNewLibrary", "actNewConst", "actExportdp", "actIndexMonitoring"}},
    };
    for (const auto& c : cases) {
        TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"), QString::fromLatin1(c.Version));
        ASSERT_NE(w, nullptr) << c.Version;
        // An index is selected for every version, so where actIndexMonitoring is hidden the cause
        // is the version and not an empty selection.
        const QString index = FirstItem(w, {"TEASHOP", "INDEX"});
        Show(w, {"TEASHOP", "INDEX"}, index);
        EXPECT_EQ(States(w, watched), c.Expected) << c.Version;
        // Makes the command visible before the tree menu is worked out again for the empty path;
        // the check that follows reads only whether it is enabled.
        w->Action("actDBExportdp")->setVisible(true);
        Select(w, {});
        w->popTreePopup();
        // 100000 is 10.0 in the short version number. 9.2 gives 90200 and stays below it, while
        // 10.2 gives 100200 and passes.
        EXPECT_EQ(w->Action("actDBExportdp")->isEnabled(), w->DBVer() >= 100000) << c.Version;
    }
}

TEST_F(ObjectMenusTest, PasteFollowsTheBufferInEveryWindow)
{
    RegisterCommands();
    TfrmObject* first = OpenWindow(QStringLiteral("TEASHOP"));
    TfrmObject* second = OpenWindow(QStringLiteral("QSADMIN"));
    // Both windows are checked before the loops use them. They belong to different users, which
    // shows that the buffer is not tied to one logon.
    ASSERT_TRUE(first && second);
    for (TfrmObject* w : {first, second}) {
        // Neither a node path nor an item is given, so the result follows from the buffer alone;
        // the handler for actPaste is already registered.
        Show(w, {}, QString());
        EXPECT_EQ(State(w, "actPaste"), "-actPaste");
    }
    // The buffer is static and neither window is told of the change. Each one picks it up the next
    // time its menu is about to show.
    TfrmObject::CopiedObjects.append({otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_SHOP"), {}});
    for (TfrmObject* w : {first, second}) {
        Show(w, {}, QString());
        EXPECT_EQ(State(w, "actPaste"), "actPaste");
    }
}

TEST_F(ObjectMenusTest, TheTreeMenuFollowsTheNode)
{
    RegisterCommands();
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    ASSERT_NE(w, nullptr);
    QStringList opened;
    // Replaces the real session window with an entry in opened. The function refers to local
    // variables of this test, so it may be called only while the test is running.
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmSession"), [&](IObjectWindow* owner) {
        opened << QStringLiteral("session %1").arg(owner == w);
    });
    QList<TqzLogonRequest> logons;
    // Keeps the logon request for the checks at the end and reports success, so no logon is
    // attempted.
    TqzWindowRegistry::instance().SetLogonLauncher([&](const TqzLogonRequest& r) {
        logons << r;
        return true;
    });
    const QStringList watched{"actLogon", "actNew", "actUser",     "actStorage",  "actSession",
                              "actLock",  "actJob", "actDatabase", "actDBExport", "actDBExportdp"};
    // Three kinds of node are covered: the empty path, another user, and a type folder. Of the
    // commands that open a window, actSession alone is usable at the empty path, and TfrmSession
    // is the one creator this test registers. The two database exports are offered at the empty
    // path and at a user but are hidden at a type folder.
    const struct
    {
        QStringList Path;
        QStringList Expected;
    } cases[] = {
        {{},
         {"(actLogon)", "(actNew)", "-actUser", "-actStorage", "actSession", "-actLock", "-actJob",
          "-actDatabase", "actDBExport", "actDBExportdp"}},
        {{"QSADMIN"},
         {"actLogon", "(actNew)", "(actUser)", "(actStorage)", "(actSession)", "(actLock)", "(actJob)",
          "(actDatabase)", "actDBExport", "actDBExportdp"}},
        {{"TEASHOP", "TABLE"},
         {"(actLogon)", "actNew", "(actUser)", "(actStorage)", "(actSession)", "(actLock)", "(actJob)",
          "(actDatabase)", "(actDBExport)", "(actDBExportdp)"}},
    };
    for (const auto& c : cases) {
        Select(w, c.Path);
        w->popTreePopup();
        EXPECT_EQ(States(w, watched), c.Expected) << c.Path.join('/').toStdString();
    }

    // The loop ended on a type folder, where actSession is hidden, so the tree goes back to the
    // empty path and the menu is worked out again before the command is triggered.
    Select(w, {});
    w->popTreePopup();
    w->Action("actSession")->trigger();
    // QString::arg writes the result of the comparison as a number, so "session 1" means that the
    // creator received this very window as its owner.
    EXPECT_EQ(opened, QStringList{"session 1"});
    Select(w, {"QSADMIN"});
    w->popTreePopup();
    w->Action("actLogon")->trigger();
    // Exactly one request must have arrived before first() is read. Its user comes from the chosen
    // node and its database from the window, and the password is left empty.
    ASSERT_EQ(logons.size(), 1);
    EXPECT_EQ(logons.first().UserID, "QSADMIN");
    EXPECT_EQ(logons.first().DBName, w->DatabaseName());
    EXPECT_TRUE(logons.first().Password.isEmpty());
}
