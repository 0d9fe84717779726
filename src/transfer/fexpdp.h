#pragma once

// The Data Pump export window: the whole database, chosen users, tables or tablespaces of a
// connection exported with Oracle's expdp into a directory object of the database, in the
// background or with the tool's output in the log page.

#include "transfer/qzdumptoolform.h"

class QComboBox;
class QTabWidget;
class TfrmObject;
class TqzDualListPicker;
class TqzStrEdit;

class TfrmExpdp : public TqzDumpToolForm
{
    Q_OBJECT

public:
    // The window of the owner's connection with the method chosen and the lines of `item` (user
    // names, or owner "." table) chosen; an open one of the same user and database is only
    // brought forward, unchanged. Null without an owner.
    static TfrmExpdp* ShowWindow(TfrmObject* owner, int mode, const QString& item);

    QTabWidget* pagExpdp() const { return m_pagExpdp; }
    TqzRadioGroup* rdoMode() const { return m_rdoMode; }
    TqzDualListPicker* picker() const { return m_picker; }
    QComboBox* cmbDirObj() const { return m_cmbDirObj; }
    QComboBox* cmbLogDirObj() const { return m_cmbLogDirObj; }

    void btnExecClick();
    void rdoModeClick();
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;
    // Also the log's directory box.
    void chkLogClick() override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmExpdp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void ExecuteExpdp();

    QTabWidget* m_pagExpdp = nullptr;
    TqzRadioGroup* m_rdoMode = nullptr;
    QComboBox* m_cmbDirObj = nullptr;
    TqzStrEdit* m_txtExpdpFile = nullptr;
    TqzDualListPicker* m_picker = nullptr;
    QComboBox* m_cmbLogDirObj = nullptr;
    TfrmObject* m_directoriesOf = nullptr; // the connection the dump directories were read from
};
