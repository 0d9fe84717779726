#pragma once

// "SQLキャッチ": the statements that the sessions of one database ran while SQL trace was on,
// with their execution counts and per-execution averages, read from the server's trace files.

#include "browser/qztoolform.h"

#include "monitor/tracereader.h"

class QCheckBox;
class QDateEdit;
class QMenu;
class QRadioButton;
class QTimeEdit;
class QToolButton;
class TqzListView;

// The texts of the statement list's row for one statement: SID, COUNT, then CPU and ELAPSED in
// seconds, DISK, QUERY, CURRENT and ROWS, each per execution once there are two or more, then
// the text.
QStringList SQLCatchRowTexts(const TTraceItem& item);

class TfrmSQLCatch : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmSQLCatch* ShowWindow(IObjectWindow* owner);

    // Sent by the connection box (this): the session list; from anything else: the sessions
    // and then the statements.
    void Reload(QObject* sender) override;

    TqzListView* lstSession() const { return m_lstSession; }
    TqzListView* lstTrace() const { return m_lstTrace; }
    QDateEdit* dtpFromDate() const { return m_dtpFromDate; }
    QTimeEdit* dtpFromTime() const { return m_dtpFromTime; }
    QRadioButton* rdoAllSessions() const { return m_rdoAll; }
    QRadioButton* rdoChosenSessions() const { return m_rdoChosen; }
    QCheckBox* chkSummary() const { return m_chkSummary; }
    QToolButton* btnUser() const { return m_btnUser; }
    QToolButton* btnBG() const { return m_btnBG; }

    void actExplanExecute();
    void actSQLCopyExecute();
    void actIndexAdviserExecute();
    // The hint of the statement list: that of the column under the x position.
    void lstTraceMouseMove(int x);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmSQLCatch(IObjectWindow* owner);
    void BuildControls();
    void UpdateActions();
    void ShowSessionList();
    void ShowTraceList();
    void SessionButtonClick(QToolButton* clicked);
    QString SelectedSQL() const;

    TqzListView* m_lstSession = nullptr;
    TqzListView* m_lstTrace = nullptr;
    QDateEdit* m_dtpFromDate = nullptr;
    QTimeEdit* m_dtpFromTime = nullptr;
    QRadioButton* m_rdoAll = nullptr;
    QRadioButton* m_rdoChosen = nullptr;
    QCheckBox* m_chkSummary = nullptr;
    QToolButton* m_btnUser = nullptr;
    QToolButton* m_btnBG = nullptr;
    QMenu* m_popOutput = nullptr;
    QMenu* m_popTrace = nullptr;
};
