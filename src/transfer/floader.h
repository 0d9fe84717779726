#pragma once

// The SQL*Loader window: tables of a connection unloaded into control and data files
// ("DB→ファイル"), and a control file loaded through Oracle's sqlldr ("ファイル→DB") in the
// background or with the tool's output in the log page.

#include "transfer/qztransferform.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;
class TfrmObject;
class TqzToolLogonBox;
class TqzDualListPicker;
class TqzNumEdit;
class TqzStrEdit;

class TfrmLoader : public TqzTransferForm
{
    Q_OBJECT

public:
    // The window of the owner's connection with the lines of `item` (owner "." table) chosen
    // for unloading; an open one of the same user and database is only brought forward.
    static TfrmLoader* ShowWindow(TfrmObject* owner, const QString& item);

    QTabWidget* pagLoader() const { return m_pagLoader; }
    QWidget* tabUnload() const { return m_tabUnload; }
    QWidget* tabLoad() const { return m_tabLoad; }
    TqzDualListPicker* picker() const { return m_picker; }

    void btnExecClick();
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;
    QString NlsLangValue() const override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmLoader(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildUnloadPage();
    QWidget* BuildLoadPage();
    void OptionsToControls();
    void PutItems(const QString& item);
    void txtControlFileExit();
    void ExecUnload();
    void RunUnload();
    void ExecLoad();
    void RunLoad();

    QTabWidget* m_pagLoader = nullptr;
    QWidget* m_tabUnload = nullptr;
    QWidget* m_tabLoad = nullptr;
    TqzDualListPicker* m_picker = nullptr;
    TqzStrEdit* m_txtSaveDir = nullptr;
    QCheckBox* m_chkCtlFile = nullptr;
    QCheckBox* m_chkDataFile = nullptr;
    TqzStrEdit* m_txtControlFile = nullptr;
    TqzStrEdit* m_txtDataFile = nullptr;
    TqzStrEdit* m_txtLogFile = nullptr;
    TqzStrEdit* m_txtBadFile = nullptr;
    TqzStrEdit* m_txtDiscardFile = nullptr;
    TqzToolLogonBox* m_logon = nullptr;
    TqzNumEdit* m_txtDiscard = nullptr;
    TqzNumEdit* m_txtSkip = nullptr;
    TqzNumEdit* m_txtLoad = nullptr;
    TqzNumEdit* m_txtErrors = nullptr;
    TqzNumEdit* m_txtRows = nullptr;
    TqzNumEdit* m_txtBindSize = nullptr;
    QCheckBox* m_chkDirect = nullptr;
    QCheckBox* m_chkBackground = nullptr;
    TqzStrEdit* m_txtLoader = nullptr;
};
