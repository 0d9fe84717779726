#include "shell/qzstsbar.h"

#include <QEvent>

TqzStatusBar::TqzStatusBar(QWidget* parent)
    : QStatusBar(parent)
{
    watchWindow();
}

bool TqzStatusBar::ExecuteAction(QAction*)
{
    return false;
}

void TqzStatusBar::watchWindow()
{
    QWidget* w = window();
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w != this ? w : nullptr;
    if (m_window)
        m_window->installEventFilter(this);
}

bool TqzStatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        watchWindow();
    return QStatusBar::event(event);
}

bool TqzStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // The main window would write every hint into its status bar.
    if (watched == m_window && event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::eventFilter(watched, event);
}
