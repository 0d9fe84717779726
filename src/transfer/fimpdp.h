#pragma once

// The Data Pump import window: a dump in a directory object of the database imported through
// Oracle's impdp, whole, with its schemas remapped, or by tables, in the background or with
// the tool's output in the log page. "一覧" has impdp write the dump's DDL into an SQL file and
// lists the users and tables it creates for picking.

#include "transfer/qztransferform.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TfrmObject;
class TqzImportTargets;
class TqzToolLogonBox;
class TqzTransferObjectsBox;
class TqzStrEdit;

class TfrmImpdp : public TqzTransferForm
{
    Q_OBJECT

public:
    // The window of the owner's connection; an open one of the same user and database is only
    // brought forward. Null without an owner.
    static TfrmImpdp* ShowWindow(TfrmObject* owner);

    QTabWidget* pagImpdp() const { return m_pagImpdp; }
    TqzRadioGroup* rdoMode() const { return m_rdoMode; }
    QComboBox* cmbDirObj() const { return m_cmbDirObj; }
    QListWidget* lstUser() const;
    QListWidget* lstTable() const;
    TqzImportTargets* targets() const { return m_targets; }
    TqzStrEdit* txtImpdpFile() const { return m_txtImpdpFile; }
    QCheckBox* chkIgnore() const { return m_chkIgnore; }
    QCheckBox* chkDestroy() const { return m_chkDestroy; }

    // What "一覧" last read: the dump's users, its tables (owner "." table), and the key
    // (directory, its folder and the file name) they belong to, empty unless that read ended.
    const QStringList& DumpUsers() const { return m_userList; }
    const QStringList& DumpTables() const { return m_tableList; }
    const QString& ImpdpBack() const { return m_impdpBack; }
    // Runs impdp for the dump's SQL file and reads it into the two lists; false when nothing
    // was read (impdp failed, the file is missing).
    bool ReadData();
    // Asks whether to list the dump, which may take long; true on Yes.
    bool ConfirmListing();

    void btnExecClick();
    void btnListClick();
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;
    QString NlsLangValue() const override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmImpdp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void rdoModeClick();
    void EnableTableOptions();
    void chkInfoClick();
    void chkLogClick();
    void ExecuteImpdp();
    QString ListKey() const;
    QString DumpLogon() const;
    // Read the SQL file into the lists; false when it is missing, `complete` false when Escape
    // stopped the reading.
    bool ReadLocalFile(const QString& path, bool& complete);
    bool ReadManagedFile(const QString& folder, const QString& sqlFile, bool& complete);

    QTabWidget* m_pagImpdp = nullptr;
    QWidget* m_tabSelect = nullptr;
    QWidget* m_tabOption = nullptr;
    TqzRadioGroup* m_rdoMode = nullptr;
    TqzStrEdit* m_txtImpdpFile = nullptr;
    QComboBox* m_cmbDirObj = nullptr;
    QPushButton* m_btnList = nullptr;
    TqzImportTargets* m_targets = nullptr;
    TqzToolLogonBox* m_logon = nullptr;
    TqzTransferObjectsBox* m_objects = nullptr;
    QCheckBox* m_chkBackground = nullptr;
    QCheckBox* m_chkDestroy = nullptr;
    QCheckBox* m_chkIgnore = nullptr;
    TqzRadioGroup* m_rdoIgnore = nullptr;
    QCheckBox* m_chkInfo = nullptr;
    QComboBox* m_cmbInfoDirObj = nullptr;
    QLineEdit* m_txtIndexFile = nullptr;
    QLineEdit* m_txtImpdpPgm = nullptr;
    QLineEdit* m_txtNLSLANG = nullptr;
    QCheckBox* m_chkLog = nullptr;
    QLineEdit* m_txtLogFile = nullptr;
    QComboBox* m_cmbLogDirObj = nullptr;
    TfrmObject* m_directoriesOf = nullptr;

    QStringList m_userList;
    QStringList m_tableList;
    QString m_impdpBack;
};
