#pragma once

// The main window with an object window on the sample database and the administration
// windows registered; the windows are opened through the main window's 管理 menu.

#include "browser/objectwindowfixture.h"

#include "admin/adminwindows.h"
#include "common/testprompter.h"
#include "platform/db/qzquery.h"
#include "shell/qzcomctrls.h"

#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>

class AdminWindowFixture : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        RegisterAdminWindows();
        ShowMainWindow();
    }
    void TearDown() override
    {
        AppOption = savedOption;
        ObjectWindowFixture::TearDown();
    }

    // Clicks 管理 on the menu bar and then the entry of the action.
    void ClickAdminMenu(const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* admin = main->Menu(QStringLiteral("mnuAdmin"));
        ASSERT_NE(admin, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(admin->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([admin] { return admin->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(admin, Qt::LeftButton, {}, admin->actionGeometry(entry).center());
        QApplication::processEvents();
    }

    template <class T> QList<T*> Windows() const
    {
        QList<T*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                found << w;
        return found;
    }

    // Opens the window from the menu; it is the one of its class.
    template <class T> T* OpenFromMenu(const char* actionName)
    {
        ClickAdminMenu(actionName);
        const QList<T*> found = Windows<T>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }

    // The rows of a query on a session of the user.
    QStringList Rows(const QString& user, const QString& sql)
    {
        auto session = Open(user);
        TqzQuery* query = session->OpenSQLWithParams(sql, {});
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList values;
            for (int i = 0; i < query->fieldCount(); ++i)
                values << query->fields(i).asString();
            rows << values.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }
    void Execute(const QString& user, const QStringList& statements)
    {
        auto session = Open(user);
        for (const QString& sql : statements)
            session->ExecuteSQL(sql);
    }

    static QStringList Captions(const QTreeWidget* list)
    {
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }
    static QTreeWidgetItem* Item(const QTreeWidget* list, const QString& caption, int column = 0)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(column) == caption)
                return list->topLevelItem(i);
        return nullptr;
    }
    // Selects the items by clicking the first and Ctrl-clicking the others.
    static void Select(QTreeWidget* list, const QList<QTreeWidgetItem*>& items)
    {
        bool first = true;
        for (QTreeWidgetItem* item : items) {
            ASSERT_NE(item, nullptr);
            list->scrollToItem(item);
            // Inside the first column, whatever the width of the others.
            const QRect rect = list->visualItemRect(item);
            const QPoint at(rect.left() + 30, rect.center().y());
            QTest::mouseClick(list->viewport(), Qt::LeftButton,
                              first ? Qt::KeyboardModifiers{} : Qt::ControlModifier, at);
            first = false;
        }
    }

    TqzOption savedOption;
};
