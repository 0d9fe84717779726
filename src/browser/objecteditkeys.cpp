#include "browser/objecteditkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TqzWindowEditKeys::TqzWindowEditKeys(QWidget* window, QStringList actionNames)
    : QObject(window)
    , m_window(window)
    , m_actionNames(std::move(actionNames))
{
    window->installEventFilter(this);
}

QAction* TqzWindowEditKeys::Claiming(const QKeyEvent& event) const
{
    const QKeySequence key(event.keyCombination());
    for (QAction* action : m_window->actions()) {
        if (!m_actionNames.contains(action->objectName()) || !action->isEnabled())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut == key)
                return action;
    }
    return nullptr;
}

bool TqzWindowEditKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched == m_window) {
        // It arrives here only when no control inside the window took the key for itself.
        auto* key = static_cast<QKeyEvent*>(event);
        QAction* action = Claiming(*key);
        QWidget* focus = QApplication::focusWidget();
        if (!action || !focus)
            return false;
        // Taking the override keeps the key away from the shortcuts: it comes as a key press
        // to the focus widget, where it runs the action instead.
        key->accept();
        if (m_target)
            m_target->removeEventFilter(this);
        m_target = focus;
        m_pending = action;
        focus->installEventFilter(this);
        return true;
    }
    if (event->type() == QEvent::KeyPress && watched == m_target) {
        m_target->removeEventFilter(this);
        m_target = nullptr;
        QPointer<QAction> action = m_pending;
        m_pending = nullptr;
        if (!action || Claiming(*static_cast<QKeyEvent*>(event)) != action)
            return false;
        action->trigger();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
