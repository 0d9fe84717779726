#pragma once

// The target groups of the import windows: " 対象ユーザー指定 ", the dump's users each
// optionally imported into another user, and " 対象テーブル指定 ", the tables by name.

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class TqzStrEdit;
class TqzTransferForm;

class TqzImportTargets : public QWidget
{
    Q_OBJECT

public:
    // In `form`'s option page; a refused entry is the form's warning.
    TqzImportTargets(TqzTransferForm& form, QWidget* parent);

    QGroupBox* grpUser() const { return m_grpUser; }
    QGroupBox* grpTable() const { return m_grpTable; }
    QListWidget* lstUser() const { return m_lstUser; }
    QListWidget* lstTable() const { return m_lstTable; }

    // The import method (imFull, imUser, imTable): the groups it uses shown, both lists emptied.
    void SetMode(int mode);
    void Clear();
    // The saved lists (each entry followed by CR LF) into the lists, and back.
    void Load(const QString& users, const QString& tables);
    QString SavedUsers() const;
    QString SavedTables() const;
    QStringList Users() const;
    QStringList Tables() const;
    // The connection's users to import into; the chosen one stays when it is among them.
    void SetToUsers(const QStringList& users);

    void btnAddUserClick();
    void btnAddTableClick();

private:
    void lstUserClick();
    void cmbToUserChange();

    TqzTransferForm& m_form;
    QGroupBox* m_grpUser = nullptr;
    TqzStrEdit* m_txtFromUser = nullptr;
    QComboBox* m_cmbToUser = nullptr;
    QListWidget* m_lstUser = nullptr;
    QGroupBox* m_grpTable = nullptr;
    QPlainTextEdit* m_txtFromTable = nullptr;
    QListWidget* m_lstTable = nullptr;
};
