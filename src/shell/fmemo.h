#pragma once

#include <QDialog>

class QPushButton;
class TEditor;

// A long string (an object comment, a long cell value) viewed or edited in a multi-line
// editor; the caller gets the text back when the user confirms.
class TfrmMemo : public QDialog
{
    Q_OBJECT

public:
    // The dialog's result; on OK `comment` receives the edited text. Read-only: only
    // "キャンセル" or the close box end it, and `comment` stays as it was.
    static int ShowWindow(QString& comment, bool readOnly);

    explicit TfrmMemo(QWidget* parent = nullptr);

    TEditor* txtComment() const { return m_txtComment; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

protected:
    bool event(QEvent* event) override;

private:
    TEditor* m_txtComment;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
};
