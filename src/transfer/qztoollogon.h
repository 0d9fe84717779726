#pragma once

// The " 接続ユーザーID " group of the tool windows: the tool logs on as the connection's
// current user, or as a user and password given here.

#include <QWidget>

class QGridLayout;
class QLineEdit;
class TqzNumEdit;
class TqzRadioGroup;
class TqzToolPassword;

class TqzToolLogonBox : public QWidget
{
    Q_OBJECT

public:
    explicit TqzToolLogonBox(QWidget* parent);

    TqzRadioGroup* rdoUserID() const { return m_rdoUserID; }
    // A user given (the second choice).
    bool Given() const;
    QString UserID() const;
    QString Password() const;

    // The saved user (none: the current user's logon) and its password, asked of the store
    // for this box.
    void Load(const QString& userID, TqzToolPassword& password);
    void Store(QString& userID, TqzToolPassword& password) const;

    // The "バッファ長(バイト)" and "レコード長(バイト)" boxes beside the user and password.
    void AddRecordSizes(TqzNumEdit*& bufSize, TqzNumEdit*& recSize);

private:
    void rdoUserIDClick();

    QGridLayout* m_grid = nullptr;
    TqzRadioGroup* m_rdoUserID = nullptr;
    QLineEdit* m_txtUserID = nullptr;
    QLineEdit* m_txtPass = nullptr;
    QWidget* m_lblUserID = nullptr;
    QWidget* m_lblPass = nullptr;
};
