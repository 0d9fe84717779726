#include "tools/hotkeyedit.h"

#include "shell/qzusermenu.h"

#include <QKeyEvent>

namespace {

QString ModifierText(Qt::KeyboardModifiers modifiers)
{
    QString text;
    if (modifiers & Qt::ControlModifier)
        text += QStringLiteral("Ctrl + ");
    if (modifiers & Qt::ShiftModifier)
        text += QStringLiteral("Shift + ");
    if (modifiers & Qt::AltModifier)
        text += QStringLiteral("Alt + ");
    return text;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
}

// The modifier a modifier key stands for: platforms differ in whether its own press and
// release carry it.
Qt::KeyboardModifiers ModifierOf(int key)
{
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

} // namespace

QString HotKeyText(int value)
{
    if (value == 0)
        return QStringLiteral("なし");
    const QKeySequence sequence = StoredShortCutToKeySequence(value);
    if (!sequence.isEmpty())
        return sequence.toString(QKeySequence::NativeText);
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

TqzHotKeyEdit::TqzHotKeyEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    // Read-only for typing, yet the caret and the focus frame show where keys go.
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
    ShowHotKey();
}

void TqzHotKeyEdit::SetHotKey(int value)
{
    m_hotKey = value;
    ShowHotKey();
}

void TqzHotKeyEdit::ShowHotKey()
{
    setText(HotKeyText(m_hotKey));
}

void TqzHotKeyEdit::ShowModifiers(Qt::KeyboardModifiers modifiers)
{
    const QString text = ModifierText(modifiers);
    if (text.isEmpty())
        ShowHotKey();
    else
        setText(text);
}

bool TqzHotKeyEdit::event(QEvent* event)
{
    // Every key but Tab comes here, also those that would work a shortcut elsewhere.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            event->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void TqzHotKeyEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier);
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    if (IsModifierKey(key)) {
        ShowModifiers(modifiers | ModifierOf(key));
        return;
    }
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if ((key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_Space) &&
        held == Qt::NoModifier) {
        if (m_hotKey != 0) {
            m_hotKey = 0;
            emit HotKeyChanged();
        }
        ShowHotKey();
        return;
    }
    Qt::KeyboardModifiers used = modifiers;
    if (held == Qt::NoModifier || held == Qt::ShiftModifier)
        used |= Qt::AltModifier;
    const int value = KeyToStoredShortCut(key, used);
    if (value == 0) {
        ShowHotKey();
        return;
    }
    if (value != m_hotKey) {
        m_hotKey = value;
        emit HotKeyChanged();
    }
    ShowHotKey();
}

void TqzHotKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (IsModifierKey(event->key())) {
        // The modifiers still held after this release.
        ShowModifiers(event->modifiers() & ~ModifierOf(event->key()));
    }
}
