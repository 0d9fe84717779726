#pragma once

// The monitoring fixture with the windows that the ツール menu opens.

#include "monitorfixture.h"

class ToolMenuFixture : public MonitorWindowFixture
{
protected:
    // Clicks ツール on the menu bar and then the entry of the action; the newest window of the
    // class.
    template <class T> T* OpenFromToolMenu(const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* tool = main->Menu(QStringLiteral("mnuTool"));
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(tool->menuAction()).center());
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        EXPECT_NE(entry, nullptr);
        if (!entry)
            return nullptr;
        EXPECT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->actionGeometry(entry).center());
        QApplication::processEvents();
        const QList<T*> found = Windows<T>();
        return found.isEmpty() ? nullptr : found.last();
    }

    QString Parameter(const QString& user, const char* name)
    {
        return Rows(
                   user,
                   QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = '%1'").arg(QLatin1String(name)))
            .value(0);
    }
};
