#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

// The control the main window's edit commands act on, and the moments their states change.
// It follows the keyboard focus, but not into a menu or another popup, which opens over the
// control the user works in; and while that control is an SQL editor, every change of the
// editor's text, selection or caret.
class TqzCommandFocus : public QObject
{
    Q_OBJECT

public:
    explicit TqzCommandFocus(QObject* parent = nullptr);

    // The control, or the focus widget when it has gone; null while only a popup has the focus.
    QWidget* Widget() const;

signals:
    // The control changed (at once), or its editor did (once per turn of the event loop).
    void Changed();

private:
    void FocusChanged(QWidget* now);

    QPointer<QWidget> m_widget;
    QMetaObject::Connection m_editor;
    QTimer m_editorChanged;
};
