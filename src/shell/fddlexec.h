#pragma once

#include "shell/ddlscript.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class IObjectWindow;
class QCheckBox;
class QPushButton;
class TEditor;

// Runs the statements of a change one block at a time on the owner's main session, logging
// each statement with its outcome. It can stop at the first error, and the user then goes on
// with the next block or ends the run. No other window takes input while it is open.
class TfrmDDLExec : public QWidget
{
    Q_OBJECT

public:
    // Runs `sql` (consumed from the front: after a stop it holds the lines not run) and
    // returns, with what the run came to, once the window has closed. Password operands show
    // masked in the log (MaskSecrets); the database gets the statements as built.
    static TqzDDLOutcome ShowWindow(IObjectWindow* owner, QStringList& sql);
    // Returns when no execution window is open.
    static void WaitProc();
    // Failed blocks of the latest run.
    static int ErrorCount();
    // The window of the run in progress, or null.
    static TfrmDDLExec* Current();

    TEditor* txtLog() const { return m_txtLog; }
    QCheckBox* chkErrorStop() const { return m_chkErrorStop; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    // The log as lines.
    QStringList LogLines() const { return m_log; }

    void btnOKClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmDDLExec(IObjectWindow* owner, QStringList& sql);
    ~TfrmDDLExec() override;

    void Run();
    // Adds lines to the log, then lets the pending events through unless told not to.
    void AppendLog(const QStringList& lines, bool processEvents = true);
    // May the window close? Asks while the run has not finished.
    bool FormCloseQuery();
    void FormClose();

    TEditor* m_txtLog;
    QCheckBox* m_chkErrorStop;
    QPushButton* m_btnOK;
    QPushButton* m_btnCancel;
    QPointer<QWidget> FOwner; // the object window; the run stops when it goes
    IObjectWindow* m_owner;
    QStringList& FSQL;
    QStringList m_log;
    bool FEndProc = false;
    bool m_finished = false; // every block has run
    TqzDDLOutcome m_outcome;
};
