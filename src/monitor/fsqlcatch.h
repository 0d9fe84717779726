#pragma once

// "SQLキャッチ": the statements that the sessions of one database ran while SQL trace was on,
// with their execution counts and per-execution averages, read from the server's trace files.

#include "monitor/sessionkind.h"
#include "monitor/tracelistform.h"
#include "monitor/tracereader.h"

class QCheckBox;
class QRadioButton;
class QToolButton;
class TqzListView;

// The texts of the statement list's row for one statement: SID, COUNT, then CPU and ELAPSED in
// seconds, DISK, QUERY, CURRENT and ROWS, each per execution once there are two or more, then
// the text.
QStringList SQLCatchRowTexts(const TTraceItem& item);

class TfrmSQLCatch : public TqzTraceListForm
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
    QRadioButton* rdoAllSessions() const { return m_rdoAll; }
    QRadioButton* rdoChosenSessions() const { return m_rdoChosen; }
    QCheckBox* chkSummary() const { return m_chkSummary; }
    QToolButton* btnUser() const { return m_sessionKind.User; }
    QToolButton* btnBG() const { return m_sessionKind.BG; }

    void actIndexAdviserExecute();
    // The hint of the statement list: that of the column under the x position.
    void lstTraceMouseMove(int x);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmSQLCatch(IObjectWindow* owner);
    void BuildControls();
    void ShowSessionList();
    void ShowTraceList();

    TqzListView* m_lstSession = nullptr;
    TqzListView* m_lstTrace = nullptr;
    QRadioButton* m_rdoAll = nullptr;
    QRadioButton* m_rdoChosen = nullptr;
    QCheckBox* m_chkSummary = nullptr;
    TqzSessionKindButtons m_sessionKind;
};
