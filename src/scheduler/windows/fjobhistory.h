#pragma once

// The job run history window: the steps of the chains running now and the scheduler's job log
// with the run details, narrowed by a search panel, for one connection.

#include "browser/qztoolform.h"
#include "scheduler/windows/historysql.h"

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimeEdit;
class TqzDropDownComboBox;
class TqzListView;
class TqzNumEdit;

class TfrmJobHistory : public TqzToolForm
{
    Q_OBJECT

public:
    static TfrmJobHistory* ShowWindow(IObjectWindow* owner);

    QTabWidget* pagObject() const { return m_pagObject; }
    TqzListView* lstRunning() const { return m_lstRunning; }
    TqzListView* lstLog() const { return m_lstLog; }
    TqzDropDownComboBox* cmbFindSchema() const { return m_cmbFindSchema; }
    TqzNumEdit* txtRecord() const { return m_txtRecord; }
    QCheckBox* chkReqFromDate() const { return m_req.From; }
    QCheckBox* chkReqToDate() const { return m_req.To; }
    // The search panel's values.
    TqzHistorySearch Search() const;

    void Reload(QObject* sender) override;

    // The commands on the selected rows of the running list.
    QMenu* mnuObject() const { return m_mnuObject; }
    void actStopChainExecute();
    void actStopStepExecute();
    void actlstChangeAttributeExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmJobHistory(IObjectWindow* owner);
    struct DateGroup
    {
        QCheckBox* From = nullptr;
        QDateEdit* FromDate = nullptr;
        QTimeEdit* FromTime = nullptr;
        QCheckBox* To = nullptr;
        QDateEdit* ToDate = nullptr;
        QTimeEdit* ToTime = nullptr;
        QCheckBox* Null = nullptr;
    };
    QWidget* BuildSearch();
    QWidget* BuildDateGroup(const QString& title, const char* prefix, DateGroup& group);
    static void EnableDates(DateGroup& group);
    void BuildRunningCommands();
    void UpdateRunningActions();
    void FillList(TqzListView* list, const QList<TqzHistoryColumn>& columns, const QString& sql,
                  const QStringList& params, bool sort);

    QTabWidget* m_pagObject = nullptr;
    TqzListView* m_lstRunning = nullptr;
    TqzListView* m_lstLog = nullptr;
    TqzDropDownComboBox* m_cmbFindSchema = nullptr;
    QLineEdit* m_txtJobName = nullptr;
    QLineEdit* m_txtJobSubName = nullptr;
    QCheckBox* m_chkJobSubNameNull = nullptr;
    QCheckBox* m_chkStatusScceeded = nullptr;
    QCheckBox* m_chkStatusFailed = nullptr;
    QCheckBox* m_chkStatusStopped = nullptr;
    QLineEdit* m_txtError = nullptr;
    QCheckBox* m_chkErrorNull = nullptr;
    TqzNumEdit* m_txtRecord = nullptr;
    DateGroup m_req;
    DateGroup m_actual;
    QMenu* m_mnuObject = nullptr;
    QList<QAction*> m_runningActions;
};
