/*
 * Lets tests work the monitoring windows the way a user does, with mouse clicks on menus, tool
 * bars, tabs and list items. A test opens a window with OpenFromMenu, finds rows by their
 * displayed text with Item or Items, and passes them to Click or DoubleClick. Rows reads the
 * database separately, for comparison with what a window shows. The global options are copied in
 * SetUp and put back in TearDown, so a test may change them freely.
 */
#pragma once

// The main window with an object window on the sample database and the monitoring windows
// registered; the windows are opened through the main window's 管理 menu.

#include "browser/objectwindowfixture.h"

#include "browser/qzobjectsession.h"
#include "common/testprompter.h"
#include "monitor/monitorwindows.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

class MonitorWindowFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        // Copied before the windows are registered and the main window is shown, so the copies
        // hold the options as they were before the test touched them.
        savedOption = AppOption;
        savedTrace = TrcOption;
        RegisterMonitorWindows();
        ShowMainWindow();
    }
    void TearDown() override
    {
        // Put back before the base class tears down, the reverse of the order in SetUp.
        AppOption = savedOption;
        TrcOption = savedTrace;
        ObjectWindowFixture::TearDown();
    }

    // Clicks 管理 on the menu bar and then the entry of the action; the window it opened.
    template <class T> T* OpenFromMenu(const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* admin = main->Menu(QStringLiteral("mnuAdmin"));
        // A function that returns a value cannot use ASSERT, so the failure is recorded and null
        // returned; callers must check for it.
        EXPECT_NE(admin, nullptr);
        if (!admin)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(admin->menuAction()).center());
        // The entry can be clicked only once the popup is on screen.
        EXPECT_TRUE(QTest::qWaitFor([admin] { return admin->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        EXPECT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(admin, Qt::LeftButton, {}, admin->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<T*> found = Windows<T>();
        // Counts the windows of this type that were open before the click as well.
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The cast gives null for windows of another type, which are skipped.
    template <class T> QList<T*> Windows() const
    {
        QList<T*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                found << w;
        return found;
    }

    // The rows of a query on a new session of the user.
    QStringList Rows(const QString& user, const QString& sql)
    {
        auto session = Open(user);
        TqzQuery* query = session->OpenSQLWithParams(sql, {});
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList values;
            for (int i = 0; i < query->fieldCount(); ++i)
                values << query->fields(i).asString();
            // A row with the values 1 and 6 becomes 1|6.
            rows << values.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }

    // Right-aligned to eight characters: 12 gets six blanks in front.
    static QString SidCaption(int sid) { return QStringLiteral("%1").arg(sid, 8); }
    // Compares the whole text, padding included, and looks at top-level items only. The first
    // match wins; null if there is none.
    static QTreeWidgetItem* Item(const QTreeWidget* list, const QString& text, int column = 0)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == text)
                return list->topLevelItem(i);
        return nullptr;
    }
    static QList<QTreeWidgetItem*> Items(const QTreeWidget* list, const QString& text, int column = 0)
    {
        QList<QTreeWidgetItem*> found;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == text)
                found << list->topLevelItem(i);
        return found;
    }
    static QStringList Column(const QTreeWidget* list, int column)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    // A click inside the item's first column.
    static void Click(QTreeWidget* list, QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        // Ends this helper only; the calling test goes on after the failure.
        ASSERT_NE(item, nullptr);
        // The rectangle is in viewport coordinates, so an item scrolled out of view could not be
        // hit.
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), button, {}, QPoint(rect.left() + 20, rect.center().y()));
    }
    static void DoubleClick(QTreeWidget* list, QTreeWidgetItem* item)
    {
        ASSERT_NE(item, nullptr);
        list->scrollToItem(item);
        const QRect rect = list->visualItemRect(item);
        const QPoint at(rect.left() + 20, rect.center().y());
        // The plain click goes first, so whatever a click on the item triggers has happened before
        // the double click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    // Clicks the tool-bar button of the action.
    static void ClickTool(QWidget* window, QAction* action)
    {
        ASSERT_NE(action, nullptr);
        auto* bar = window->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        ASSERT_NE(bar, nullptr);
        // Null when the action has no button on this bar.
        QWidget* button = bar->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Clicks the tab of the page.
    static void ClickTab(QTabWidget* pages, int index)
    {
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }

    // Answers Yes to a question and OK to anything else.
    static int Agree(QDialog& d)
    {
        // The cast is unchecked: use this only where the dialog is a TqzMessageDialog. More than
        // one button is taken to mean a question.
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }

    TqzOption savedOption;
    TTrcOption savedTrace;
};
