#pragma once

// The import window: an export dump imported through Oracle's imp, whole, by users (each
// optionally into another user) or by tables, in the background or with the tool's output in
// the log page. "一覧" lists the users and tables the dump holds for picking.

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
class TqzNumEdit;
class TqzStrEdit;

class TfrmImp : public TqzTransferForm
{
    Q_OBJECT

public:
    // The window of the owner's connection; an open one of the same user and database is only
    // brought forward. Null without an owner.
    static TfrmImp* ShowWindow(TfrmObject* owner);

    QTabWidget* pagImp() const { return m_pagImp; }
    TqzRadioGroup* rdoMode() const { return m_rdoMode; }
    QListWidget* lstUser() const;
    QListWidget* lstTable() const;
    TqzImportTargets* targets() const { return m_targets; }
    TqzStrEdit* txtImpFile() const { return m_txtImpFile; }

    // What "一覧" last read: the dump's users, its tables (owner "." table) and the file
    // name they came from (empty unless that read went to the end).
    const QStringList& DumpUsers() const { return m_userList; }
    const QStringList& DumpTables() const { return m_tableList; }
    const QString& ImpBack() const { return m_impBack; }
    // Reads the dump named in the file box into the two lists. Escape stops it after a block;
    // the lists then hold what was found so far.
    void ReadData();

    void btnExecClick();
    void btnListClick();
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;
    QString NlsLangValue() const override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmImp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void rdoModeClick();
    void chkLogClick();
    void ExecImport();

    QTabWidget* m_pagImp = nullptr;
    QWidget* m_tabSelect = nullptr;
    QWidget* m_tabOption = nullptr;
    TqzRadioGroup* m_rdoMode = nullptr;
    TqzStrEdit* m_txtImpFile = nullptr;
    QPushButton* m_btnList = nullptr;
    TqzImportTargets* m_targets = nullptr;
    TqzToolLogonBox* m_logon = nullptr;
    TqzNumEdit* m_txtBufSize = nullptr;
    TqzNumEdit* m_txtRecSize = nullptr;
    TqzTransferObjectsBox* m_objects = nullptr;
    TqzRadioGroup* m_rdoIncType = nullptr;
    QLineEdit* m_txtIndexFile = nullptr;
    QCheckBox* m_chkIgnore = nullptr;
    QCheckBox* m_chkCommit = nullptr;
    QCheckBox* m_chkDestroy = nullptr;
    QCheckBox* m_chkBackground = nullptr;
    QCheckBox* m_chkLog = nullptr;
    QLineEdit* m_txtLogFile = nullptr;
    QLineEdit* m_txtImpPgm = nullptr;
    QLineEdit* m_txtNLSLANG = nullptr;

    QStringList m_userList;
    QStringList m_tableList;
    QString m_impBack;
};
