/*
 * Runs the modal dialog that starts or stops SQL trace. ShowWindow sees to it that dbsTrace is
 * connected, builds the dialog, fills the session list and closes dbsTrace once the dialog is
 * gone. The sql_trace check, the session list and the trace commands share one query object,
 * qryExecTrace, so it is closed before it is given new SQL. The mode passed in decides the button
 * caption, when whole-instance tracing is offered, and whether TRUE or FALSE goes into the
 * statement.
 */
#include "monitor/ftraceexec.h"

#include "browser/flogon.h"
#include "browser/fobject.h"
#include "browser/qzobjectsession.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzhhelp.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTraceExecHelpContext = 51400;

} // namespace

// Without an owner nothing happens. A dbsTrace session that is already connected is used without a
// logon, and is closed at the end all the same.
void TfrmTraceExec::ShowWindow(TfrmObject* owner, int execMode)
{
    if (!owner)
        return;
    TqzObjectSession& session = owner->Session();
    if (!session.dbsTrace->connected()) {
        bool connected = false;
        if (session.dbsTrace->param(QStringLiteral("AuthMode")).toUpper() == QLatin1String("SYSDBA")) {
            connected = TfrmLogon::ShowWindowSysDBA(session, true, owner->G_nAcsPoint());
        } else {
            ShowMessageBox(QStringLiteral("トレース操作を行うには、SYSDBA で接続する必要があります。"),
                           MB_OK | MB_ICONWARNING);
            connected = TfrmLogon::ShowWindowSysDBA(session, false, owner->G_nAcsPoint());
        }
        // This leaves before closeTrace exists, so after a failed logon no dialog is built and
        // nothing is closed here.
        if (!connected)
            Abort();
    }
    // Every use logs on anew: the session goes when the dialog does.
    struct CloseTrace
    {
        TqzObjectSession& s;
        ~CloseTrace() { s.dbsTrace->close(); }
    } closeTrace{session};
    // Declared after closeTrace and so destroyed before it: the dialog is gone by the time
    // dbsTrace closes, also when an exception ends this method.
    TfrmTraceExec dialog(owner, execMode);
    dialog.ShowSessionList();
    RunModalDialog(dialog);
}

TfrmTraceExec::TfrmTraceExec(TfrmObject* owner, int execMode)
    : QDialog(frmMain)
    , FOwner(owner)
    , FExecMode(execMode)
{
    setObjectName(QStringLiteral("frmTraceExec"));
    setWindowTitle(QStringLiteral("トレース実行"));
    setProperty("helpContext", kTraceExecHelpContext);
    resize(700, 420);

    auto* top = new QHBoxLayout;
    m_rdoTraceAll = new QRadioButton(QStringLiteral("データベース全体に対してトレース"), this);
    m_rdoTraceAll->setObjectName(QStringLiteral("rdoTraceAll"));
    m_rdoTraceSession = new QRadioButton(QStringLiteral("個別のセッション毎にトレース"), this);
    m_rdoTraceSession->setObjectName(QStringLiteral("rdoTraceSession"));
    m_rdoTraceSession->setChecked(true);
    top->addWidget(m_rdoTraceAll);
    top->addWidget(m_rdoTraceSession);
    top->addStretch(1);
    auto* buttons = new QToolBar(this);
    // The handler fills m_lstSession, which is created further down, so it must not run before the
    // constructor is through.
    m_sessionKind.Add(*buttons, "ユーザーセッションを表示.", 5, this,
                      [this](QToolButton*) { ShowSessionList(); });
    top->addWidget(buttons);

    m_lstSession = new TqzListView(this);
    m_lstSession->setObjectName(QStringLiteral("lstSession"));
    m_lstSession->setSelectionMode(QAbstractItemView::ExtendedSelection);
    SetSessionListColumns(*m_lstSession);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_btnOk = new QPushButton(execMode == 1 ? QStringLiteral("開始(&S)") : QStringLiteral("停止(&E)"), this);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* btnHelp = new QPushButton(QStringLiteral("ヘルプ"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    bottom->addWidget(m_btnOk);
    bottom->addWidget(m_btnCancel);
    bottom->addWidget(btnHelp);
    connect(m_btnOk, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnOkClick(); }); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [] {
        if (frmMain) {
            bool callHelp = true;
            frmMain->HTMLHelp()->OnApplicationHelp(THTMLHelp::HELP_CONTEXT, kTraceExecHelpContext, callHelp);
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lstSession, 1);
    layout->addLayout(bottom);
}

// Runs when the dialog opens and again from the session-kind buttons, so the whole-instance choice
// follows the current value of sql_trace each time.
void TfrmTraceExec::ShowSessionList()
{
    const TqzSqlWaitCursor wait;
    TqzQuery* query = FOwner->Session().qryExecTrace;
    // Whole-instance tracing is offered where it can change something: to start while it is
    // off, to stop while it is on, and from 10.0 on.
    try {
        query->close();
        query->setSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'sql_trace'"));
        query->open();
        if (!query->eof()) {
            // With sql_trace at TRUE, mode 1 disables the choice and the stop mode enables it;
            // with any other value it is the other way round.
            const bool on = query->fields(0).asString() == QLatin1String("TRUE");
            m_rdoTraceAll->setEnabled(FExecMode == 1 ? !on : on);
        }
        query->close();
    } catch (const std::exception&) {
        // If the parameter cannot be read, only the whole-instance choice is withdrawn; the
        // session list below is still filled.
        query->close();
        m_rdoTraceAll->setEnabled(false);
    }
    if (FOwner->DBVer() < 100000)
        m_rdoTraceAll->setEnabled(false);
    // Disabling a radio button does not uncheck it, so the selection is moved to the choice that
    // is still open.
    if (!m_rdoTraceAll->isEnabled())
        m_rdoTraceSession->setChecked(true);

    // The list is read through the same query object, which is free again because both paths above
    // closed it.
    FillSessionList(
        *m_lstSession, m_sessionKind, FOwner->MYSID(),
        [query](const QString& sql) {
            query->setSQL(sql);
            query->open();
            return query;
        },
        [](QTreeWidgetItem&) {}, kPrivilegeNoInformation);
}

void TfrmTraceExec::btnOkClick()
{
    TqzQuery* query = FOwner->Session().qryExecTrace;
    const QString on = FExecMode == 1 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (m_rdoTraceAll->isChecked() && m_rdoTraceAll->isEnabled()) {
        query->close();
        query->setSQL(QStringLiteral("ALTER SYSTEM SET SQL_TRACE = ") + on);
        query->execSQL();
    } else {
        QList<QTreeWidgetItem*> rows;
        for (int i = 0; i < m_lstSession->topLevelItemCount(); ++i)
            if (m_lstSession->topLevelItem(i)->isSelected())
                rows << m_lstSession->topLevelItem(i);
        if (rows.isEmpty()) {
            ShowMessageBox(QStringLiteral("トレース操作を行うセッションを選択して下さい。"),
                           MB_OK | MB_ICONWARNING);
            Abort();
        }
        query->close();
        // Set ahead of the SQL text, because the loop below looks up SID and SERIAL by name and
        // needs both parameters to exist.
        query->setParamCreate(true);
        query->setSQL(QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(:SID, :SERIAL, ") + on +
                      QStringLiteral("); END;"));
        // The statement is set once; each selected row only binds its own SID and serial number
        // and runs it again.
        for (QTreeWidgetItem* row : rows) {
            query->paramByName(QStringLiteral("SID")).setAsWideString(row->text(0).trimmed());
            query->paramByName(QStringLiteral("SERIAL")).setAsWideString(row->text(kSessionSerialColumn));
            query->execSQL();
        }
    }
    ShowMessageBox(FExecMode == 1 ? QStringLiteral("トレースを開始しました。")
                                  : QStringLiteral("トレースを停止しました。"),
                   MB_OK | MB_ICONINFORMATION);
    // The dialog is accepted only after the commands have run; the Abort for an empty selection
    // leaves before this point.
    accept();
}
