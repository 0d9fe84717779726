#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The SQL-wait cursor over the whole application for the life of the guard; the previous
// cursor returns on every path out. Without a GUI application (command-line tools, tests of
// plain code) it does nothing.
class TqzSqlWaitCursor
{
public:
    TqzSqlWaitCursor()
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_active)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TqzSqlWaitCursor()
    {
        if (m_active)
            QGuiApplication::restoreOverrideCursor();
    }
    TqzSqlWaitCursor(const TqzSqlWaitCursor&) = delete;
    TqzSqlWaitCursor& operator=(const TqzSqlWaitCursor&) = delete;

private:
    bool m_active;
};
