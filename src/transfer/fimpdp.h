#pragma once

// The Data Pump import window: a dump in a directory object of the database imported through
// Oracle's impdp, whole, with its schemas remapped, or by tables, in the background or with
// the tool's output in the log page. "一覧" has impdp write the dump's DDL into an SQL file and
// lists the users and tables it creates for picking.

#include "transfer/qzimportform.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QTabWidget;
class TfrmObject;
class TqzStrEdit;

class TfrmImpdp : public TqzImportForm
{
    Q_OBJECT

public:
    // The window of the owner's connection; an open one of the same user and database is only
    // brought forward. Null without an owner.
    static TfrmImpdp* ShowWindow(TfrmObject* owner);

    QTabWidget* pagImpdp() const { return m_pagImpdp; }
    QComboBox* cmbDirObj() const { return m_cmbDirObj; }
    TqzStrEdit* txtImpdpFile() const { return m_txtImpdpFile; }

    // The key (directory, its folder and the file name) the dump's users and tables belong
    // to, empty unless that read ended.
    const QString& ImpdpBack() const { return m_impdpBack; }
    // Runs impdp for the dump's SQL file and reads it into the two lists; false when nothing
    // was read (impdp failed, the file is missing).
    bool ReadData();
    // Asks whether to list the dump, which may take long; true on Yes.
    bool ConfirmListing();

    void btnExecClick();
    void btnListClick() override;
    // Also another connection's dump directories.
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;
    // Also the table options, which a table import leaves off.
    void rdoModeClick() override;
    // Also the log's directory box.
    void chkLogClick() override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmImpdp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void EnableTableOptions();
    void chkInfoClick();
    void ExecuteImpdp();
    QString ListKey() const;
    QString DumpLogon() const;
    // Read the SQL file into the lists; false when it is missing, `complete` false when Escape
    // stopped the reading.
    bool ReadLocalFile(const QString& path, bool& complete);
    bool ReadManagedFile(const QString& folder, const QString& sqlFile, bool& complete);

    QTabWidget* m_pagImpdp = nullptr;
    TqzStrEdit* m_txtImpdpFile = nullptr;
    QComboBox* m_cmbDirObj = nullptr;
    TqzRadioGroup* m_rdoIgnore = nullptr;
    QCheckBox* m_chkInfo = nullptr;
    QComboBox* m_cmbInfoDirObj = nullptr;
    QComboBox* m_cmbLogDirObj = nullptr;
    TfrmObject* m_directoriesOf = nullptr;
    QString m_impdpBack;
};
