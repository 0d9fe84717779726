#pragma once

// The database load test window: a number of sessions started one after another, each running
// the command list once on its own thread, sampled once a second for the sessions finished and
// the lock waits, with a chart, the system statistics gathered meanwhile, and the command list
// and the results written out. A test that ends, by its time or by 中止, stops the statements
// its sessions still run, and says it ended once none runs.

#include "browser/qztoolform.h"
#include "monitor/loadtest.h"

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QLineSeries;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class QToolButton;
class QWidget;
class TqzListView;
class TqzMemo;
class TqzNumEdit;
class TqzQuery;
class TqzStringGrid;

class TfrmDBTest : public TqzToolForm
{
    Q_OBJECT

public:
    static TfrmDBTest* ShowWindow(IObjectWindow* owner);
    ~TfrmDBTest() override;

    // Tests pace and sample a test on their own clock.
    void SetClock(const TLoadTestClock* clock);
    // Makes and starts one worker; tests make it fail.
    using TWorkerMaker = std::function<std::unique_ptr<TqzThread>(
        std::shared_ptr<TLoadTestState> state, TLoadTestHost host, TLoadTestSettings settings, int index)>;
    void SetWorkerMaker(TWorkerMaker maker);

    TqzNumEdit* txtSesCount() const { return m_txtSesCount; }
    QSpinBox* spnTime() const { return m_spnTime; }
    QButtonGroup* rdoUserID() const { return m_rdoUserID; }
    QLineEdit* txtUserID() const { return m_txtUserID; }
    QLineEdit* txtPassword() const { return m_txtPassword; }
    QCheckBox* chkError() const { return m_chkError; }
    TqzStringGrid* grdCommand() const { return m_grdCommand; }
    TqzMemo* txtLog() const { return m_txtLog; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    QProgressBar* pgsProc() const { return m_pgsProc; }
    QWidget* pnlExec() const { return m_pnlExec; }
    QTabWidget* pagMain() const { return m_pagMain; }
    QLineSeries* FinishedSeries() const { return m_serFinished; }
    QLineSeries* LockSeries() const { return m_serLock; }
    TqzListView* lstStat() const { return m_lstStat; }
    QTimer* TimerSession() const { return m_timerSession; }
    QTimer* TimerStat() const { return m_timerStat; }
    QMenu* popOutput() const;
    // Ended, and none of its sessions still runs.
    bool TestStopped() const { return m_pacer.Stopped() && !SessionsRunning(); }
    bool SessionsRunning() const { return m_state && m_state->Ended < m_state->Created; }
    bool TestCancelled() const { return m_pacer.Cancelled(); }
    int FinishedCount() const { return m_state ? m_state->Finished.load() : 0; }
    QString FirstError() const { return m_state ? m_state->FirstError() : QString(); }
    int WorkerCount() const { return static_cast<int>(m_workers.size()); }

    // The commands of the grid: column 1 of rows 1 to the last but one.
    QStringList Commands() const;
    void AddCommands(const QStringList& commands);

    void actExecExecute();
    void btnCancelClick();
    void TimerSessionTimer();
    void TimerStatTimer();
    void mnuOutputScript(const QString& fileName);
    void mnuOutputExcel(const QString& fileName);
    void LoadCommandFile(const QString& fileName);

protected:
    void Reload(QObject* sender) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TqzToolForm;
    explicit TfrmDBTest(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSettingsPage();
    QWidget* BuildResultsPage();
    void UpdateActions();
    void rdoUserIDClick();
    void Renumber();
    void EnsureInputRow();
    void SetRunning(bool running);
    bool DBAStats() const;
    bool DBALocks() const;
    qint64 GetTotalWait();
    void ShowProgress();
    void ShowSystemStats();
    void ReportError();
    void CreateWorker();
    // The test's time is up or it was cancelled: its sessions are stopped, then it ends.
    void StopSessions();
    void EndWhenStopped();
    void btnTraceClick();
    void SaveSettings();

    QAction* m_actExec = nullptr;
    QAction* m_actOutput = nullptr;
    QAction* m_mnuOutputScript = nullptr;
    QAction* m_mnuOutputExcel = nullptr;
    QTabWidget* m_pagMain = nullptr;
    QWidget* m_pagSetting = nullptr;
    TqzNumEdit* m_txtSesCount = nullptr;
    QSpinBox* m_spnTime = nullptr;
    QButtonGroup* m_rdoUserID = nullptr;
    QLineEdit* m_txtUserID = nullptr;
    QLineEdit* m_txtPassword = nullptr;
    QCheckBox* m_chkError = nullptr;
    TqzStringGrid* m_grdCommand = nullptr;
    QWidget* m_pnlExec = nullptr;
    TqzMemo* m_txtLog = nullptr;
    QPushButton* m_btnCancel = nullptr;
    QProgressBar* m_pgsProc = nullptr;
    QLineSeries* m_serFinished = nullptr;
    QLineSeries* m_serLock = nullptr;
    TqzListView* m_lstStat = nullptr;
    QTimer* m_timerSession = nullptr;
    QTimer* m_timerStat = nullptr;
    QTimer* m_timerStop = nullptr; // asks the sessions again while they still run
    TqzQuery* m_qryStat = nullptr;
    QList<QWidget*> m_lockedWhileRunning;
    QList<QWidget*> m_typedUserID; // the user and password boxes with their labels

    TLoadTestSystemClock m_systemClock;
    const TLoadTestClock* m_clock = &m_systemClock;
    TLoadTestPacer m_pacer{*m_clock};
    std::shared_ptr<TLoadTestState> m_state;
    TLoadTestSettings m_settings;
    std::vector<std::unique_ptr<TqzThread>> m_workers;
    qint64 m_baseLockWaits = 0;
    qint64 m_lockWaitDelta = 0;
    bool m_statsHidden = false;
    TWorkerMaker m_makeWorker;
    bool m_hasRun = false;
    bool m_stopping = false; // the test has ended; its sessions are being stopped
    bool m_shown = false;
};
