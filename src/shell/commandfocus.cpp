#include "shell/commandfocus.h"

#include "editor/heditor.h"
#include "shell/editcommands.h"
#include "shell/sqleditorcommands.h"

#include <QApplication>
#include <QWidget>

namespace {

bool InPopup(const QWidget* widget)
{
    return (widget->window()->windowFlags() & Qt::Popup) == Qt::Popup;
}

} // namespace

TqzCommandFocus::TqzCommandFocus(QObject* parent)
    : QObject(parent)
{
    m_editorChanged.setSingleShot(true);
    m_editorChanged.setInterval(0);
    connect(&m_editorChanged, &QTimer::timeout, this, &TqzCommandFocus::Changed);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
    if (QWidget* focus = QApplication::focusWidget())
        FocusChanged(focus);
}

QWidget* TqzCommandFocus::Widget() const
{
    if (m_widget && m_widget->isVisible())
        return m_widget;
    QWidget* focus = QApplication::focusWidget();
    return focus && !InPopup(focus) ? focus : nullptr;
}

void TqzCommandFocus::FocusChanged(QWidget* now)
{
    // A menu takes the focus while it is open; the commands still act on the control below it.
    if (now && InPopup(now))
        return;
    m_widget = now;
    disconnect(m_editor);
    m_editor = {};
    if (auto* commands = dynamic_cast<TqzSqlEditorCommands*>(TqzEditCommands(now).Editor()))
        m_editor = commands->ConnectStateChanged(this, [this] { m_editorChanged.start(); });
    emit Changed();
}
