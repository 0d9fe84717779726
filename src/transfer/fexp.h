#pragma once

// The export window: the whole database, chosen users, tables or tablespaces of a connection
// exported with Oracle's exp, in the background or with the tool's output in the log page.

#include "transfer/qzdumptoolform.h"

class QCheckBox;
class QTabWidget;
class TfrmObject;
class TqzDualListPicker;
class TqzNumEdit;
class TqzStrEdit;

class TfrmExp : public TqzDumpToolForm
{
    Q_OBJECT

public:
    // The window of the owner's connection with the method chosen and the lines of `item` (user
    // names, or owner "." table) chosen; an open one of the same user and database is only
    // brought forward, unchanged. Null without an owner.
    static TfrmExp* ShowWindow(TfrmObject* owner, int mode, const QString& item);

    QTabWidget* pagExp() const { return m_pagExp; }
    TqzRadioGroup* rdoMode() const { return m_rdoMode; }
    TqzDualListPicker* picker() const { return m_picker; }
    QWidget* tabSelect() const { return m_tabSelect; }
    QWidget* tabOption() const { return m_tabOption; }

    void btnExecClick();
    void rdoModeClick();
    void Reload(QObject* sender) override;

protected:
    void ControlsToOptions() override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmExp(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSelectPage();
    QWidget* BuildOptionPage();
    void OptionsToControls();
    void SetDefaultTool();
    void ExecExport();

    QTabWidget* m_pagExp = nullptr;
    TqzRadioGroup* m_rdoMode = nullptr;
    TqzStrEdit* m_txtExpFile = nullptr;
    TqzDualListPicker* m_picker = nullptr;
    TqzNumEdit* m_txtBufSize = nullptr;
    TqzNumEdit* m_txtRecSize = nullptr;
    QCheckBox* m_chkCompress = nullptr;
    TqzRadioGroup* m_rdoIncType = nullptr;
    QCheckBox* m_chkConsistent = nullptr;
    TqzRadioGroup* m_rdoStatics = nullptr;
    QCheckBox* m_chkRecord = nullptr;
};
