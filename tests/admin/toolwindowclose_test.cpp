// 終了 on a tool window's tool bar closes the window with its frame in the main window: closing
// the window alone left an empty frame behind. A first opening shows the whole tool bar and
// every column of the list.

#include "adminfixture.h"

#include "admin/fdustbox.h"
#include "admin/fstorage.h"
#include "admin/fusrlist.h"

#include <QHeaderView>
#include <QToolBar>
#include <QTreeWidget>

namespace {

class ToolWindowClose : public AdminWindowFixture
{
protected:
    template <class T> void ExitLeavesNoFrame(const char* menuAction)
    {
        SCOPED_TRACE(menuAction);
        T* window = OpenFromMenu<T>(menuAction);
        ASSERT_NE(window, nullptr);
        const QPointer<QMdiSubWindow> frame = main->SubWindowOf(window);
        ASSERT_FALSE(frame.isNull());
        const int before = int(main->MdiArea()->subWindowList().size());
        auto* bar = window->template findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        QWidget* button = bar->widgetForAction(window->Action(QStringLiteral("actExit")));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame.isNull(); }));
        EXPECT_EQ(main->MdiArea()->subWindowList().size(), before - 1);
    }
};

class ToolWindowFirstSize : public AdminWindowFixture
{
protected:
    template <class T, class List> void ShowsItAll(const char* menuAction, List list)
    {
        SCOPED_TRACE(menuAction);
        T* window = OpenFromMenu<T>(menuAction);
        ASSERT_NE(window, nullptr);
        QApplication::processEvents();
        auto* bar = window->template findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions()) {
            QWidget* button = bar->widgetForAction(action);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->isVisible()) << action->objectName().toStdString() << " behind the extension";
        }
        QTreeWidget* view = (window->*list)();
        ASSERT_NE(view, nullptr);
        // Every column, or as wide as the area allows.
        const QMdiSubWindow* frame = main->SubWindowOf(window);
        EXPECT_TRUE(view->header()->length() <= view->viewport()->width() ||
                    frame->width() >= main->MdiArea()->viewport()->width())
            << view->header()->length() << " " << view->viewport()->width() << " " << frame->width();
        main->SubWindowOf(window)->close();
        QApplication::processEvents();
    }
};

TEST_F(ToolWindowFirstSize, TheWholeToolBarAndTheColumnsShow)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    ShowsItAll<TfrmUserList>("actAdminUser", &TfrmUserList::lstObject);
    ShowsItAll<TfrmStorage>("actAdminStorage", &TfrmStorage::lstObject);
    ShowsItAll<TfrmDustBox>("actAdminDustBox", &TfrmDustBox::lstDustBox);
}

// Over a maximised window a tool window opens maximised over the whole area; restored, it
// has the first size that shows its whole tool bar.
TEST_F(ToolWindowFirstSize, OverAMaximisedWindowItOpensMaximised)
{
    main->resize(1500, 1150);
    TfrmObject* w = OpenWindow(QStringLiteral("QSADMIN"));
    MaximiseByTitle(w);
    auto* users = OpenFromMenu<TfrmUserList>("actAdminUser");
    ASSERT_NE(users, nullptr);
    ExpectFillsTheArea(users);
    auto* storage = OpenFromMenu<TfrmStorage>("actAdminStorage");
    ASSERT_NE(storage, nullptr);
    ExpectFillsTheArea(storage);

    main->SubWindowOf(storage)->showNormal();
    QApplication::processEvents();
    auto* bar = storage->findChild<QToolBar*>(QStringLiteral("tolCmd"));
    ASSERT_NE(bar, nullptr);
    for (QAction* action : bar->actions())
        EXPECT_TRUE(bar->widgetForAction(action)->isVisible()) << action->objectName().toStdString();
    EXPECT_LT(main->SubWindowOf(storage)->width(), main->MdiArea()->viewport()->width());
}

TEST_F(ToolWindowClose, ExitClosesTheFrameToo)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    ExitLeavesNoFrame<TfrmDustBox>("actAdminDustBox");
    ExitLeavesNoFrame<TfrmUserList>("actAdminUser");
    ExitLeavesNoFrame<TfrmStorage>("actAdminStorage");
}

} // namespace
