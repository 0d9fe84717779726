// 終了 on a tool window's tool bar closes the window with its frame in the main window: closing
// the window alone left an empty frame behind.

#include "adminfixture.h"

#include "admin/fdustbox.h"
#include "admin/fstorage.h"
#include "admin/fusrlist.h"

#include <QToolBar>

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

TEST_F(ToolWindowClose, ExitClosesTheFrameToo)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    ExitLeavesNoFrame<TfrmDustBox>("actAdminDustBox");
    ExitLeavesNoFrame<TfrmUserList>("actAdminUser");
    ExitLeavesNoFrame<TfrmStorage>("actAdminStorage");
}

} // namespace
