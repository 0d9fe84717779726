#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QKeyEvent;
class QWidget;

// Some of a window's commands share their keys with the main window's edit commands (the
// object window's copy and paste of objects take the text copy and paste keys). Both would
// claim such a key, and a key claimed twice runs neither. While the focus is in the window,
// outside a text box (which keeps the keys for its own text), the window's enabled command
// takes the key; everywhere else, or while the command is disabled, the main window's does.
class TqzWindowEditKeys : public QObject
{
public:
    // Watches `window`; `actionNames` name its actions that take the keys.
    TqzWindowEditKeys(QWidget* window, QStringList actionNames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The enabled action of the window whose shortcut the key is, or null.
    QAction* Claiming(const QKeyEvent& event) const;

    QWidget* m_window;
    QStringList m_actionNames;
    // The key's press that is to run the action, on its way to the focus widget.
    QPointer<QWidget> m_target;
    QPointer<QAction> m_pending;
};
