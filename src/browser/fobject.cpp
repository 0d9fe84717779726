#include "browser/fobject.h"

#include "browser/fobjectlogon.h"
#include "common/qzcommondata.h"
#include "common/qzobjtype.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/cmdline.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzimages.h"
#include "shell/qzmessages.h"
#include "shell/settleevent.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int kObjectWindowIcon = 94;
constexpr int kTaskCaptionLimit = 12;
constexpr int kTaskCaptionKept = 10;

// The window's actions that take the shortcut of the main window's action of the same role.
const std::pair<const char*, const char*> kShortCuts[] = {
    {"actNew", "actNew"},
    {"actDelete", "actEditDelete"},
    {"actOpen", "actOpen"},
    {"actRename", "actRename"},
    {"actOpenDefine", "actOpenDefine"},
    {"actOpenSource", "actOpenSource"},
    {"actOpenData", "actOpenData"},
    {"actOpenDataTop", "actOpenDataTop"},
    {"actExec", "actExec"},
    {"actCompile", "actCompile"},
    {"actScript", "actScript"},
    {"actPrint", "actPrint"},
    {"actSynonym", "actSynonym"},
    {"actCross", "actCross"},
    {"actMatrix", "actMatrix"},
    {"actGrant", "actGrant"},
    {"actAnalyze", "actAnalyze"},
    {"actComment", "actComment"},
    {"actGrep", "actGrep"},
    {"actExport", "actExport"},
    {"actExportdp", "actExportdp"},
    {"actLoad", "actLoad"},
};

} // namespace

QString ObjectTaskCaption(const QString& user, const QString& database)
{
    const QString caption = user + QLatin1Char('@') + database;
    return caption.size() > kTaskCaptionLimit ? caption.left(kTaskCaptionKept) + QChar(0x2026) : caption;
}

// ---------------------------------------------------------------------------------------

TfrmObject::TfrmObject()
    : QWidget(nullptr)
    , m_session(new TqzObjectSession(this))
    , m_windowKey(TqzConectionMgr::NewWindowKey())
{
    setObjectName(QStringLiteral("frmObject"));
    setProperty("helpContext", 10100);
    setWindowIcon(TqzImageList::instance().Icon(kObjectWindowIcon));
    CreateControls();
    CreateActions();
}

TfrmObject::~TfrmObject()
{
    // Closing withdrew everything; a window freed with the main window only leaves the
    // registry (the selector and the task bar go with the main window).
    if (m_registered && ConectionMgr) {
        ConectionMgr->L_prcRemoveHandle(m_windowKey);
        ConectionMgr->L_prcRemoveConnection(m_connectionNo);
    }
    delete m_taskButton;
}

void TfrmObject::Create(const TqzObjectLogon& logon)
{
    // The text is this window's: whether the logon succeeds or fails, the default text of
    // the current connection replaces it.
    struct StatusGuard
    {
        TfrmObject* w;
        explicit StatusGuard(TfrmObject* window)
            : w(window)
        {
            if (frmMain)
                frmMain->ShowMessage(QStringLiteral("データベースに接続中です．．．"), w);
        }
        ~StatusGuard()
        {
            if (frmMain)
                frmMain->ReleaseMessage(w);
        }
    } status(this);

    setWindowTitle(QStringLiteral("オブジェクトリスト - ") + logon.UserID + QStringLiteral(" @ ") +
                   logon.Database);

    SetHeaderColour(logon.BackgroundColor);

    TqzObjectLogon effective = logon;
    if (effective.ForcedVersion <= 0)
        effective.ForcedVersion = ForcedDBVersion;
    m_session->Logon(effective);

    try {
        m_connectionNo = TqzConectionMgr::NewConnectionNo();
        if (ConectionMgr) {
            ConectionMgr->L_fncAddConnection(UserName(), DatabaseName(), logon.BackgroundColor,
                                             m_connectionNo, MYSID());
            m_registered = true;
            ConectionMgr->L_prcAddHandle(m_windowKey, m_connectionNo);
        }
        if (frmMain) {
            frmMain->AddChildWindow(this);
            show();
            m_listed = true;
            frmMain->AddConnection(this);
        }

        Disp = 0;
        if (AppRegistry.OpenKey(TreeKey(), false)) {
            Disp = AppRegistry.GetInteger(QStringLiteral("Disp"), 0);
            AppRegistry.CloseKey();
        }

        BuildContents();
        SetCommandList();
        SetReportList();
        SetShortCut();
        CreateTaskButton();
    } catch (...) {
        Unregister();
        m_session->CloseSessions();
        throw;
    }
}

QString TfrmObject::TreeKey() const
{
    return kSettingsRootKey.toString() + QStringLiteral("\\OBJECTTREE\\") + DatabaseName();
}

void TfrmObject::CreateTaskButton()
{
    if (!frmMain)
        return;
    m_taskButton = new TqzTaskButton(frmMain->tolTask());
    m_taskButton->setObjectName(QStringLiteral("taskButton%1").arg(m_windowKey));
    m_taskButton->setIcon(windowIcon());
    m_taskButton->SetCaption(ObjectTaskCaption(UserName(), DatabaseName()));
    m_taskButton->setToolTip(windowTitle());
    m_taskButton->SetTag(m_windowKey);
    frmMain->AddTaskButton(m_taskButton);
    connect(m_taskButton, &QToolButton::clicked, this, &TfrmObject::TaskButtonClick);
    if (auto* scroller = frmMain->findChild<QScrollArea*>(QStringLiteral("scrTask")))
        scroller->horizontalScrollBar()->setValue(scroller->horizontalScrollBar()->maximum());
}

void TfrmObject::TaskButtonClick()
{
    if (frmMain)
        frmMain->ActivateChild(this);
}

void TfrmObject::Unregister()
{
    if (m_registered && ConectionMgr) {
        ConectionMgr->L_prcRemoveHandle(m_windowKey);
        ConectionMgr->L_prcRemoveConnection(m_connectionNo);
    }
    m_registered = false;
    if (m_listed && frmMain) {
        m_listed = false;
        frmMain->RemoveConnection(this);
        frmMain->cmbDBName()->update();
    }
    m_listed = false;
    delete m_taskButton;
}

void TfrmObject::SetShortCut()
{
    if (!frmMain)
        return;
    for (const auto& [own, main] : kShortCuts) {
        QAction* target = findChild<QAction*>(QString::fromLatin1(own));
        QAction* source = frmMain->Action(QString::fromLatin1(main));
        if (target && source)
            target->setShortcuts(source->shortcuts());
    }
}

namespace {

// The main session has a transaction open, as the session itself says; false when it is not
// connected or cannot be asked (a lost session has nothing left to commit).
bool HasOpenTransaction(TqzConnection& session)
{
    if (!session.connected())
        return false;
    try {
        TqzQuery query;
        query.setConnection(&session);
        query.setParamCreate(false);
        query.setSQL(QStringLiteral("SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL"));
        query.open();
        const bool open = !query.eof() && !query.fields(0).isNull();
        query.close();
        return open;
    } catch (const EDatabaseError&) {
        return false;
    }
}

// Before the connection closes, its open work is committed or rolled back as the user answers
// once; false when the user keeps the connection (or the answer could not be carried out).
bool SettleOpenTransaction(TfrmObject& window)
{
    if (!HasOpenTransaction(*window.Session().dbsMain))
        return true;
    const int answer = ShowMessageBox(
        QStringLiteral("データベース [ %1 ] に COMMIT されていない変更があります。\n"
                       "COMMIT してから切断しますか？\n\n"
                       "はい: COMMIT して切断\nいいえ: ROLLBACK して切断\nキャンセル: 切断しない")
            .arg(window.ConnectionText()),
        MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer != IDYES && answer != IDNO)
        return false;
    try {
        window.ExecuteSQL(answer == IDYES ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    } catch (const EDatabaseError& e) {
        // The connection stays open: the work is not lost without the user knowing.
        ShowMessageBox(e.message(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

} // namespace

QList<QWidget*> TfrmObject::OwnedWindows() const
{
    QList<QWidget*> owned;
    if (!frmMain)
        return owned;
    for (QMdiSubWindow* sub : frmMain->MdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        auto* form = qobject_cast<TqzForm*>(sub->widget());
        if (form && form->OwnerForm() == static_cast<const IObjectWindow*>(this))
            owned << form;
    }
    return owned;
}

void TfrmObject::FormActivate()
{
    mnuObjectClick();
    if (frmMain)
        frmMain->SelectConnection(this);
    if (m_taskButton)
        m_taskButton->setChecked(true);
}

bool TfrmObject::FormCloseQuery()
{
    const QList<QWidget*> owned = OwnedWindows();
    for (auto it = owned.crbegin(); it != owned.crend(); ++it) {
        if (!static_cast<TqzForm*>(*it)->CloseQuery())
            return false;
    }
    return true;
}

void TfrmObject::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (frmMain)
        frmMain->ShowMessage(QString(), this);

    SaveWindowSize();
    SaveColumnWidths();
    if (!DatabaseName().isEmpty() && AppRegistry.OpenKey(TreeKey(), true)) {
        AppRegistry.WriteInteger(QStringLiteral("Disp"), Disp);
        AppRegistry.CloseKey();
    }

    // The windows of the connection go with it; they agreed to close already.
    if (frmMain) {
        for (QWidget* child : OwnedWindows()) {
            if (QMdiSubWindow* sub = frmMain->SubWindowOf(child))
                delete sub;
        }
    }

    m_session->CloseSessions();
    Unregister();
    // The copy buffer may name this window's objects: closing any object window empties it.
    CopiedObjects.clear();
    CopiedObjectsChanged();
}

bool TfrmObject::event(QEvent* event)
{
    if (event->type() == WM_RELOAD) {
        RunCommand(this, [this] { ShowObject(false); });
        return true;
    }
    if (event->type() == WM_OBJECTCHANGED) {
        // The tree lists the users; the list may show the object.
        const auto* change = static_cast<TqzObjectChangedEvent*>(event);
        if (change->Connection == this)
            RunCommand(this, [this, change] {
                if (change->ObjType == otUser)
                    ShowTree();
                ShowObject(false);
            });
        return true;
    }
    if (event->type() == TqzSettleTransactionEvent::Type()) {
        static_cast<TqzSettleTransactionEvent*>(event)->Refused = !m_closed && !SettleOpenTransaction(*this);
        return true;
    }
    return QWidget::event(event);
}

void TfrmObject::closeEvent(QCloseEvent* event)
{
    // At the program's end the main window has asked the windows and settled the work already.
    const bool asked = frmMain && frmMain->Closing();
    if (!m_closed && !asked && (!FormCloseQuery() || !SettleOpenTransaction(*this))) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TfrmObject::changeEvent(QEvent* event)
{
    // A caption changed after logon shows whole on the task button.
    if (event->type() == QEvent::WindowTitleChange && m_taskButton) {
        m_taskButton->setText(windowTitle());
        m_taskButton->setToolTip(windowTitle());
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------------

TfrmObject* CreateObjectWindow(const TqzObjectLogon& logon)
{
    auto* window = new TfrmObject;
    try {
        window->Create(logon);
    } catch (...) {
        QMdiSubWindow* sub = frmMain ? frmMain->SubWindowOf(window) : nullptr;
        if (sub)
            delete sub;
        else
            delete window;
        throw;
    }
    return window;
}
