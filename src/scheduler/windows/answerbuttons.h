#pragma once

// The centred はい / いいえ / キャンセル row of the chain dialogs: はい runs the dialog's command,
// いいえ and キャンセル end the dialog with IDNO and IDCANCEL. No button is the default.

#include <QWidget>

#include <functional>

class QDialog;
class QPushButton;

class TqzAnswerButtons : public QWidget
{
public:
    TqzAnswerButtons(QDialog* dialog, std::function<void()> yes);

    QPushButton* btnYes() const { return m_btnYes; }
    QPushButton* btnNo() const { return m_btnNo; }
    QPushButton* btnCancel() const { return m_btnCancel; }

private:
    QPushButton* m_btnYes = nullptr;
    QPushButton* m_btnNo = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
