#pragma once

// The trace window: one SQL trace file, raw and formatted by tkprof, with tkprof's options.
// It belongs to its object window and closes with it; one window per caption.

#include "shell/qzforms.h"

#include <functional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class TfrmObject;
class TqzNumEdit;
class TqzStrEdit;

class TfrmTrace : public TqzForm
{
    Q_OBJECT

public:
    // The window for the server trace file of a session.
    static TfrmTrace* ShowWindow(TfrmObject* owner, int sid, int serial);
    // The window for a given trace file.
    static TfrmTrace* ShowWindow(TfrmObject* owner, const QString& fileName);

    enum Page { tabLog, tabTKPROF, tabOption };

    QTabWidget* pagTrace() const { return m_pagTrace; }
    TqzStrEdit* txtTraceFile() const { return m_txtTraceFile; }
    TqzStrEdit* txtTracePgm() const { return m_txtTracePgm; }
    QPlainTextEdit* txtLog() const { return m_txtLog; }
    QPlainTextEdit* txtTKPROF() const { return m_txtTKPROF; }
    QCheckBox* chkTKPROF() const { return m_chkTKPROF; }
    QCheckBox* chkPlan() const { return m_chkPlan; }
    QCheckBox* chkAggregate() const { return m_chkAggregate; }
    QCheckBox* chkSys() const { return m_chkSys; }
    QRadioButton* rdoCurrentUser() const { return m_rdoCurrentUser; }
    QRadioButton* rdoSelectUser() const { return m_rdoSelectUser; }
    TqzStrEdit* txtUserID() const { return m_txtUserID; }
    TqzStrEdit* txtPass() const { return m_txtPass; }
    TqzStrEdit* txtPlanTable() const { return m_txtPlanTable; }
    TqzNumEdit* txtPrint() const { return m_txtPrint; }
    QListWidget* lstAll() const { return m_lstAll; }
    QListWidget* lstSelect() const { return m_lstSelect; }

    // The output file of the formatting: the work folder and the trace file's name as .prf.
    QString OutputFileName() const;

    void Reload(QObject* sender) override;
    // The page shown changed: the options are written back and the page is filled.
    void pagTraceChange();
    void btnInsClick();
    void btnDelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TfrmTrace(TfrmObject* owner, const QString& caption, const QString& taskCaption);
    static TfrmTrace* Open(TfrmObject* owner, const QString& caption, const QString& taskCaption,
                           const std::function<QString()>& traceFile);
    void BuildControls();
    void LoadOptions();
    void SaveOptions();
    void UpdateEnabled();
    void FindTKProf();
    bool LoadText(QPlainTextEdit* edit, const QString& fileName);
    void Format();
    void Warn(const QString& text, QWidget* focus);

    QTabWidget* m_pagTrace = nullptr;
    TqzStrEdit* m_txtTraceFile = nullptr;
    TqzStrEdit* m_txtTracePgm = nullptr;
    QPlainTextEdit* m_txtLog = nullptr;
    QPlainTextEdit* m_txtTKPROF = nullptr;
    QCheckBox* m_chkTKPROF = nullptr;
    QCheckBox* m_chkPlan = nullptr;
    QCheckBox* m_chkAggregate = nullptr;
    QCheckBox* m_chkSys = nullptr;
    QRadioButton* m_rdoCurrentUser = nullptr;
    QRadioButton* m_rdoSelectUser = nullptr;
    TqzStrEdit* m_txtUserID = nullptr;
    TqzStrEdit* m_txtPass = nullptr;
    TqzStrEdit* m_txtPlanTable = nullptr;
    TqzNumEdit* m_txtPrint = nullptr;
    QListWidget* m_lstAll = nullptr;
    QListWidget* m_lstSelect = nullptr;
    QList<QWidget*> m_withTK;
    QList<QWidget*> m_withPlan;
};
