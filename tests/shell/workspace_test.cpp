#include "shell/qzworkspace.h"

#include "common/qzreg.h"
#include "shell/fmain.h"

#include "fakeobjectwindow.h"
#include "shellfixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTest>

namespace {

TqzWorkSpace Entry(int type, const QString& name, const QString& schema, const QString& connect,
                   const QString& title = QString())
{
    TqzWorkSpace w;
    w.ObjectType = type;
    w.ObjectName = name;
    w.Schema = schema;
    w.Connect = connect;
    w.Title = title.isEmpty() ? name + QStringLiteral(" (") + schema + QLatin1Char(')') : title;
    return w;
}

QStringList Titles(const QTreeWidget* list)
{
    QStringList titles;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        titles << list->topLevelItem(i)->text(0);
    return titles;
}

class WorkSpaceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        WorkSpaces.clear();
        main = std::make_unique<TfrmMain>(QStringList());
        main->FormCreate();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        list = main->lstWorkSpace();
    }
    void TearDown() override
    {
        main.reset();
        ShellTest::TearDown();
    }

    // A connection window with an object list of (type, name, schema) rows, put into the
    // main window as its object window would.
    FakeObjectWindow* Open(const QString& user, const QString& database,
                           const QList<std::tuple<int, QString, QString>>& objects = {})
    {
        auto* w = new FakeObjectWindow(user, database);
        auto* objectList = new TqzListView(w);
        objectList->setObjectName(QStringLiteral("lstObject"));
        objectList->setColumnCount(2);
        objectList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const auto& [type, name, schema] : objects) {
            auto* item = new QTreeWidgetItem(objectList, {name, schema});
            item->setData(0, Qt::UserRole, type);
        }
        main->AddChildWindow(w)->show();
        main->AddConnection(w);
        return w;
    }
    static void SelectObjects(FakeObjectWindow* w, const QStringList& names)
    {
        auto* objectList = w->findChild<QTreeWidget*>(QStringLiteral("lstObject"));
        for (int i = 0; i < objectList->topLevelItemCount(); ++i)
            objectList->topLevelItem(i)->setSelected(names.contains(objectList->topLevelItem(i)->text(0)));
    }
    void Close(FakeObjectWindow* w)
    {
        // As the object window does when it closes: out of the selector, then gone.
        main->RemoveConnection(w);
        main->SubWindowOf(w)->close();
        QCoreApplication::processEvents();
    }
    void SelectRows(const QStringList& titles)
    {
        list->clearSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (titles.contains(item->text(0))) {
                item->setSelected(true);
                list->setCurrentItem(item, 0, QItemSelectionModel::Select);
            }
        }
    }
    QAction* PopupEntry(const char* name) const
    {
        return list->popWorkSpace()->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Opens the pop-up menu as a right click would, and returns its entry's state.
    bool PopupEnabled(const char* name)
    {
        list->popWorkSpace()->popup(list->mapToGlobal(QPoint(5, 5)));
        const bool enabled = PopupEntry(name)->isEnabled();
        list->popWorkSpace()->hide();
        return enabled;
    }

    std::unique_ptr<TfrmMain> main;
    TqzWorkSpaceList* list = nullptr;
};

TEST_F(WorkSpaceTest, SavedEntriesComeBackFromTheSettings)
{
    for (int i = 0; i < 12; ++i)
        WorkSpaces << Entry(45 + i % 3, QStringLiteral("T%1").arg(i), QStringLiteral("SCOTT"),
                            QStringLiteral("SCOTT @ ORCL"), QStringLiteral("題名 %1").arg(i));
    const QList<TqzWorkSpace> saved = WorkSpaces;
    SaveWorkSpace();
    WorkSpaces.clear();
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaces.size(), 12);
    // Entry i was saved under the name "i"; the settings give the names in their own order.
    TqzRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(kSettingsRootKey.toString() + QStringLiteral("\\WORKSPACE")));
    const QStringList names = registry.GetKeyNames();
    ASSERT_EQ(names.size(), 12);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const TqzWorkSpace& expected = saved.at(names.at(i).toInt());
        const TqzWorkSpace& loaded = WorkSpaces.at(i);
        EXPECT_TRUE(loaded.SameObject(expected));
        EXPECT_EQ(loaded.Title, expected.Title);
    }
    // Saving fewer entries leaves no old ones behind.
    WorkSpaces = saved.mid(0, 2);
    SaveWorkSpace();
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaces.size(), 2);

    // A stored entry without a type reads as a table.
    TqzRegistry entry;
    ASSERT_TRUE(entry.OpenKey(kSettingsRootKey.toString() + QStringLiteral("\\WORKSPACE\\0"), true));
    entry.DeleteValue(QStringLiteral("ObjectType"));
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaces.first().ObjectType, 45);
}

TEST_F(WorkSpaceTest, DroppedObjectsAreAddedOncePerConnection)
{
    const QList<std::tuple<int, QString, QString>> objects = {
        {45, QStringLiteral("EMP"), QStringLiteral("SCOTT")},
        {47, QStringLiteral("EMP_V"), QStringLiteral("SCOTT")},
        {51, QStringLiteral("RAISE"), QStringLiteral("SCOTT")}};
    FakeObjectWindow* orcl = Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"), objects);
    SelectObjects(orcl, {QStringLiteral("EMP"), QStringLiteral("RAISE")});
    list->AddObjects(*orcl);
    list->AddObjects(*orcl);
    EXPECT_EQ(Titles(list), QStringList({QStringLiteral("EMP (SCOTT)"), QStringLiteral("RAISE (SCOTT)")}));
    ASSERT_EQ(WorkSpaces.size(), 2);
    EXPECT_EQ(WorkSpaces.at(1).ObjectType, 51);
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("SCOTT @ ORCL"));

    // The same object of another database is another entry.
    FakeObjectWindow* test = Open(QStringLiteral("SCOTT"), QStringLiteral("TEST"), objects);
    SelectObjects(test, {QStringLiteral("EMP")});
    list->AddObjects(*test);
    EXPECT_EQ(WorkSpaces.size(), 3);
    EXPECT_EQ(list->topLevelItemCount(), 3);

    // Entries show only while their connection is open, and stay saved meanwhile.
    Close(orcl);
    EXPECT_EQ(Titles(list), QStringList({QStringLiteral("EMP (SCOTT)")}));
    EXPECT_EQ(list->topLevelItem(0)->text(3), QStringLiteral("SCOTT @ TEST"));
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaces.size(), 3);
    Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    EXPECT_EQ(list->topLevelItemCount(), 3);
}

TEST_F(WorkSpaceTest, AClosingWindowKeepsEntriesAnotherWindowOfItsConnectionShows)
{
    WorkSpaces << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"));
    SaveWorkSpace();
    FakeObjectWindow* first = Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    EXPECT_EQ(list->topLevelItemCount(), 1);
    Close(first);
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(WorkSpaceTest, RenamingChangesTheFirstMatchingEntryOnly)
{
    // Two entries with the same identifying values.
    WorkSpaces << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"),
                        "A")
               << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"),
                        "B");
    SaveWorkSpace();
    Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    SelectRows({QStringLiteral("B")});
    list->setFocus();
    PopupEntry("mnuWorkSpaceRename")->trigger();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    editor->insert(QStringLiteral("社員表"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor hands its text over through the event loop
    LoadWorkSpace();
    EXPECT_EQ(WorkSpaces.at(0).Title, QStringLiteral("社員表"));
    EXPECT_EQ(WorkSpaces.at(1).Title, QStringLiteral("B"));
    // The list is not rebuilt: the edited caption stands as typed.
    EXPECT_TRUE(Titles(list).contains(QStringLiteral("社員表")));
}

TEST_F(WorkSpaceTest, TheDeleteKeyRemovesTheSelectedEntries)
{
    WorkSpaces << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"))
               << Entry(45, QStringLiteral("DEPT"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"))
               << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ TEST"));
    SaveWorkSpace();
    Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    SelectRows({QStringLiteral("EMP (SCOTT)")});
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Titles(list), QStringList({QStringLiteral("DEPT (SCOTT)")}));
    LoadWorkSpace();
    ASSERT_EQ(WorkSpaces.size(), 2);
    EXPECT_EQ(WorkSpaces.at(1).Connect, QStringLiteral("SCOTT @ TEST"));
    // Nothing selected: still saved and rebuilt.
    list->clearSelection();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(list->topLevelItemCount(), 1);
}

TEST_F(WorkSpaceTest, OpeningAsksTheRowCountAndStopsOnCancel)
{
    for (const char* name : {"A_EMP", "B_DEPT", "C_BONUS"})
        WorkSpaces << Entry(45, QString::fromLatin1(name), QStringLiteral("SCOTT"),
                            QStringLiteral("SCOTT @ ORCL"));
    SaveWorkSpace();
    FakeObjectWindow* w = Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    AppOption.DefTopRecord = 100;
    SelectRows(Titles(list));
    int asked = 0;
    ScriptedPrompter prompter([&](QDialog& dialog) {
        ++asked;
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("Edit"));
        EXPECT_EQ(edit->text(), asked == 1 ? QStringLiteral("100") : QStringLiteral("25"));
        if (asked == 2)
            return int(QDialog::Rejected);
        edit->setText(QStringLiteral("25"));
        dialog.findChild<QCheckBox*>(QStringLiteral("Check0"))->setChecked(true);
        return int(QDialog::Accepted);
    });
    PopupEntry("mnuWorkSpaceOpenDataTop")->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(AppOption.DefTopRecord, 25);
    EXPECT_EQ(w->opened, QStringList({QStringLiteral("45 SCOTT.A_EMP mode 2 ref 1 top 25")}));
}

TEST_F(WorkSpaceTest, DoubleClickOpensWithTheOptionsModeAndTheMenuWithItsOwn)
{
    WorkSpaces << Entry(51, QStringLiteral("RAISE"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"))
               << Entry(45, QStringLiteral("GONE"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ TEST"));
    SaveWorkSpace();
    FakeObjectWindow* w = Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    AppOption.OpenMode = omSource;
    QTreeWidgetItem* item = list->topLevelItem(0);
    SelectRows({item->text(0)});
    const QRect rect = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    PopupEntry("mnuWorkSpaceOpenDefine")->trigger();
    EXPECT_EQ(w->opened, QStringList({QStringLiteral("51 SCOTT.RAISE mode 1 ref 1 top 0"),
                                      QStringLiteral("51 SCOTT.RAISE mode 0 ref 1 top 0")}));
}

TEST_F(WorkSpaceTest, ThePopupMenuFollowsTheSelectedObjectsType)
{
    WorkSpaces << Entry(45, QStringLiteral("EMP"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"))
               << Entry(51, QStringLiteral("RAISE"), QStringLiteral("SCOTT"), QStringLiteral("SCOTT @ ORCL"));
    SaveWorkSpace();
    Open(QStringLiteral("SCOTT"), QStringLiteral("ORCL"));
    list->clearSelection();
    EXPECT_FALSE(PopupEnabled("mnuWorkSpaceOpenDefine"));
    EXPECT_FALSE(PopupEnabled("mnuWorkSpaceDelete"));
    SelectRows({QStringLiteral("EMP (SCOTT)")});
    EXPECT_TRUE(PopupEnabled("mnuWorkSpaceOpenDefine"));
    EXPECT_TRUE(PopupEnabled("mnuWorkSpaceOpenData"));
    EXPECT_FALSE(PopupEnabled("mnuWorkSpaceExec"));
    SelectRows({QStringLiteral("RAISE (SCOTT)")});
    EXPECT_FALSE(PopupEnabled("mnuWorkSpaceOpenData"));
    // Running a program needs its window, which comes with the program editors.
    EXPECT_FALSE(PopupEnabled("mnuWorkSpaceExec"));
    QStringList executed;
    TqzWorkSpaceList::OpenExecWindow = [&](IObjectWindow& owner, const QString& schema, const QString& name,
                                           int type) {
        executed << owner.ConnectionText() + QLatin1Char(' ') + schema + QLatin1Char('.') + name +
                        QLatin1Char(' ') + QString::number(type);
    };
    EXPECT_TRUE(PopupEnabled("mnuWorkSpaceExec"));
    PopupEntry("mnuWorkSpaceExec")->trigger();
    TqzWorkSpaceList::OpenExecWindow = nullptr;
    EXPECT_EQ(executed, QStringList({QStringLiteral("SCOTT @ ORCL SCOTT.RAISE 51")}));
    // The current side and view style carry check marks.
    list->popWorkSpace()->popup(list->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(PopupEntry("mnuWorkSpaceBottom")->isChecked());
    EXPECT_TRUE(PopupEntry("mnuWorkSpaceSmallIcon")->isChecked());
    list->popWorkSpace()->hide();
}

TEST_F(WorkSpaceTest, TheListDocksShowsAndHidesAndKeepsItsLayout)
{
    auto* splitter = main->findChild<QSplitter*>(QStringLiteral("splWorkSpace"));
    ASSERT_NE(splitter, nullptr);
    QWidget* mdi = main->MdiArea();
    // At the bottom: below the MDI area, and so above the task bar.
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->indexOf(list), 1);
    EXPECT_GT(list->mapTo(main.get(), QPoint(0, 0)).y(), mdi->mapTo(main.get(), QPoint(0, 0)).y());
    EXPECT_LT(list->mapTo(main.get(), QPoint(0, 0)).y(),
              main->findChild<QWidget*>(QStringLiteral("scrTask"))->mapTo(main.get(), QPoint(0, 0)).y());
    PopupEntry("mnuWorkSpaceLeft")->trigger();
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->indexOf(list), 0);
    PopupEntry("mnuWorkSpaceTop")->trigger();
    EXPECT_EQ(splitter->orientation(), Qt::Vertical);
    EXPECT_EQ(splitter->indexOf(list), 0);
    PopupEntry("mnuWorkSpaceRight")->trigger();
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitter->indexOf(list), 1);
    PopupEntry("mnuWorkSpaceList")->trigger();
    EXPECT_EQ(list->ViewStyleKind(), TqzWorkSpaceList::vsReport);
    QAction* view = main->Action(QStringLiteral("mnuWorkSpace"));
    view->trigger();
    EXPECT_TRUE(list->isHidden());
    EXPECT_FALSE(view->isChecked());
    view->trigger();
    EXPECT_FALSE(list->isHidden());
    EXPECT_EQ(splitter->indexOf(list), 1);
    EXPECT_EQ(splitter->orientation(), Qt::Horizontal);

    main->SaveMainLayout();
    TfrmMain again({});
    again.FormCreate();
    again.LoadMainLayout();
    auto* splitterAgain = again.findChild<QSplitter*>(QStringLiteral("splWorkSpace"));
    EXPECT_EQ(splitterAgain->orientation(), Qt::Horizontal);
    EXPECT_EQ(splitterAgain->indexOf(again.lstWorkSpace()), 1);
    EXPECT_EQ(again.lstWorkSpace()->ViewStyleKind(), TqzWorkSpaceList::vsReport);
}

} // namespace
