#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

// The SQL-wait cursor over the whole application for the life of the guard; the previous
// cursor returns on every path out. Without a GUI application (command-line tools, tests of
// plain code) it does nothing, nor while a TqzQuietWaitCursors lives, unless it is one that
// shows always.
class TqzSqlWaitCursor
{
public:
    enum class Shown {
        UnlessQuiet,
        Always,
    };

    explicit TqzSqlWaitCursor(Shown shown = Shown::UnlessQuiet)
        : m_active(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr &&
                   (shown == Shown::Always || QuietDepth() == 0))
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
    friend class TqzQuietWaitCursors;
    static int& QuietDepth()
    {
        static int depth = 0;
        return depth;
    }

    bool m_active;
};

// For work known to be short: while one lives, the guards above leave the cursor alone (the
// first wait cursor of a run loads the cursor theme, a cost worth saving when nothing waits).
// A call that turns out long still shows the cursor through the call runner, whose guard shows
// always. User-interface thread only.
class TqzQuietWaitCursors
{
public:
    TqzQuietWaitCursors() { ++TqzSqlWaitCursor::QuietDepth(); }
    ~TqzQuietWaitCursors() { --TqzSqlWaitCursor::QuietDepth(); }
    TqzQuietWaitCursors(const TqzQuietWaitCursors&) = delete;
    TqzQuietWaitCursors& operator=(const TqzQuietWaitCursors&) = delete;
};
