#pragma once

#include <QLineEdit>

// The hot-key control: shows the key combination typed into it and keeps it in the stored
// encoding of shortcuts (virtual key + 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt). A key with no
// modifier or Shift alone gets Alt, so that no shortcut takes a key that text needs;
// Backspace, Delete or Space alone clear it. Keys a menu cannot show are not taken.
class TqzHotKeyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TqzHotKeyEdit(QWidget* parent = nullptr);

    int HotKey() const { return m_hotKey; }
    // Any stored value is kept as it is, also one of a key this program cannot show.
    void SetHotKey(int value);

signals:
    // The user typed another combination.
    void HotKeyChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowHotKey();
    // The modifiers held while no key is chosen yet ("Ctrl + ").
    void ShowModifiers(Qt::KeyboardModifiers modifiers);

    int m_hotKey = 0;
};

// How the control shows a stored value: "なし" for none.
QString HotKeyText(int value);
