#pragma once

// "トレース実行": switches SQL trace on or off for the whole instance or for chosen sessions,
// on the connection window's SYSDBA session, which it logs on and closes again.

#include "monitor/sessionkind.h"

#include <QDialog>

class QRadioButton;
class QPushButton;
class QToolButton;
class TfrmObject;
class TqzListView;

class TfrmTraceExec : public QDialog
{
    Q_OBJECT

public:
    // Mode 1 starts tracing, 2 stops it. A SYSDBA logon that does not succeed ends with a
    // quiet stop.
    static void ShowWindow(TfrmObject* owner, int execMode);

    QRadioButton* rdoTraceAll() const { return m_rdoTraceAll; }
    QRadioButton* rdoTraceSession() const { return m_rdoTraceSession; }
    QToolButton* btnUser() const { return m_sessionKind.User; }
    QToolButton* btnBG() const { return m_sessionKind.BG; }
    TqzListView* lstSession() const { return m_lstSession; }
    QPushButton* btnOk() const { return m_btnOk; }
    QPushButton* btnCancel() const { return m_btnCancel; }

    void btnOkClick();

private:
    TfrmTraceExec(TfrmObject* owner, int execMode);
    void ShowSessionList();

    TfrmObject* FOwner;
    int FExecMode;
    QRadioButton* m_rdoTraceAll = nullptr;
    QRadioButton* m_rdoTraceSession = nullptr;
    TqzSessionKindButtons m_sessionKind;
    TqzListView* m_lstSession = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
