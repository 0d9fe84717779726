#include "monitor/flock.h"

#include "browser/fobject.h"
#include "common/qzfiledialog.h"
#include "common/qzlistfill.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "monitor/ftrace.h"
#include "monitor/monitortext.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLockTitle = QStringLiteral("ロック情報");
constexpr int kLockHelpContext = 41100;
constexpr int kLockWindowIcon = 6;

constexpr int kLockStatusColumn = 1;
constexpr int kCommandColumn = 6;
constexpr int kTypeColumn = 9;
constexpr int kHeldColumn = 10;
constexpr int kRequestColumn = 11;
constexpr int kTimeColumn = 12;
constexpr int kBlockColumn = 13;

const QString kLockStatement = QStringLiteral(
    "SELECT A.SID, C.STATUS, C.USERNAME, C.OSUSER, C.PROGRAM, C.COMMAND, DECODE(A.TYPE, 'TM', B1.NAME, ''), "
    "DECODE(A.TYPE, 'TM', B2.USERNAME, ''), DECODE(A.TYPE, 'TX', '行ﾛｯｸ', 'TM', '表ﾛｯｸ', A.TYPE), "
    "DECODE(A.LMODE,  1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), "
    "DECODE(A.REQUEST,1, 'NULL', 2, '行共有', 3, '行排他', 4, '共有', 5, '共有行排他', 6, '排他', ''), "
    "A.CTIME, A.BLOCK FROM V$LOCK A, SYS.OBJ$ B1, DBA_USERS B2, V$SESSION C WHERE A.ID1 = B1.OBJ#(+) AND "
    "B1.OWNER# = B2.USER_ID(+) AND A.SID = C.SID");

void MarkRed(QTreeWidgetItem* item, int column)
{
    item->setForeground(column, QColor(Qt::red));
    item->setBackground(column, QColor(255, 208, 208));
}

const QString kFolderTitle = QStringLiteral("アラートログファイル格納フォルダの選択");

} // namespace

TfrmLock* TfrmLock::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmLock>(kLockTitle, owner, kLockWindowIcon, QSize(1100, 560));
}

TfrmLock::TfrmLock(IObjectWindow* owner)
    : TqzToolForm(kLockTitle, owner, QStringLiteral("LOCK"))
{
    setObjectName(QStringLiteral("frmLock"));
    setProperty("helpContext", kLockHelpContext);
    m_qryLock = CreateQuery();
    BuildControls();
    TqzForm::LoadWindowSize();
}

QToolButton* TfrmLock::OptionButton(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TfrmLock::BuildControls()
{
    QAction* refresh = NewAction("btnRollback", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    QAction* exit = NewAction("btnExit", "終了(&X)", "画面を閉じます。", 42);
    m_actTraceView =
        NewAction("actTraceView", "トレース表示(&V)", "選択したセッションのトレース結果を表示します。", -1);
    m_actTraceView->setToolTip(QStringLiteral("トレースの表示"));
    QAction* actSelectFolder = NewAction("actSelectFolder", "アラートログフォルダ選択(&Z)",
                                         "アラートログファイルが格納されているフォルダを選択します。", -1);
    actSelectFolder->setToolTip(QStringLiteral("アラートログフォルダ選択"));
    connect(refresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(exit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(m_actTraceView, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actTraceViewExecute(); }); });
    connect(actSelectFolder, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actSelectFolderExecute(); }); });

    QToolBar* tolCmd = CommandBar({refresh, exit});
    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    m_sessionKind.Add(*tolOption, "ユーザーセッションを表示", 11, this,
                      [this](QToolButton*) { Reload(this); });
    tolOption->addSeparator();
    m_btnDeadLock = AddToggleButton(*tolOption, "btnDeadLock", "デッドロック履歴を表示", 6, false);
    connect(m_btnDeadLock, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnDeadLockClick(); }); });

    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(tolOption);
    bar->addWidget(ConnectionPanel(), 1);

    m_lstLock = new TqzListView(this);
    m_lstLock->setObjectName(QStringLiteral("lstLock"));
    m_lstLock->SetRowSelect(true);
    m_lstLock->setRootIsDecorated(false);
    m_lstLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    struct Column
    {
        const char* Caption;
        int Width;
    };
    static const Column columns[] = {{"ｾｯｼｮﾝID", 70},       {"状態", 70},
                                     {"ｲﾝｽﾀﾝｽ名", 90},      {"ユーザー", 85},
                                     {"OSユーザー", 110},   {"実行プログラム", 120},
                                     {"実行コマンド", 110}, {"オブジェクト名", 140},
                                     {"所有者", 87},        {"タイプ", 66},
                                     {"保持ﾛｯｸ", 72},       {"要求ﾛｯｸ", 69},
                                     {"経過時間", 90},      {"", 0}};
    QStringList headers;
    for (const Column& column : columns)
        headers << QString::fromUtf8(column.Caption);
    m_lstLock->setHeaderLabels(headers);
    for (int i = 0; i < headers.size(); ++i)
        m_lstLock->setColumnWidth(i, columns[i].Width);
    m_lstLock->setColumnHidden(kBlockColumn, true);
    m_lstLock->SetColumnAlignment(kTimeColumn, Qt::AlignRight | Qt::AlignVCenter);

    m_pnlDeadLock = new QWidget(this);
    m_pnlDeadLock->setObjectName(QStringLiteral("pnlDeadLock"));
    m_lstDeadLock = new TqzListView(m_pnlDeadLock);
    m_lstDeadLock->setObjectName(QStringLiteral("lstDeadLock"));
    m_lstDeadLock->SetRowSelect(true);
    m_lstDeadLock->setRootIsDecorated(false);
    m_lstDeadLock->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstDeadLock->setMinimumHeight(30);
    m_lstDeadLock->setHeaderLabels(
        {QStringLiteral("デッドロック発生日時"), QStringLiteral("トレースファイル")});
    m_lstDeadLock->setColumnWidth(0, 200);
    m_lstDeadLock->setColumnWidth(1, 800);
    // The window's menu on the main window's menu bar while the window is in front.
    auto* mnuObject = new QMenu(QStringLiteral("ロック情報(&O)"), this);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addAction(m_actTraceView);
    mnuObject->addSeparator();
    mnuObject->addAction(actSelectFolder);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(mnuObject));

    auto* popDeadLock = new QMenu(this);
    popDeadLock->setObjectName(QStringLiteral("popDeadLock"));
    popDeadLock->addAction(m_actTraceView);
    popDeadLock->addSeparator();
    popDeadLock->addAction(actSelectFolder);
    m_lstDeadLock->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstDeadLock, &QWidget::customContextMenuRequested, this, [this, popDeadLock](const QPoint& at) {
        popDeadLock->popup(m_lstDeadLock->viewport()->mapToGlobal(at));
    });
    connect(m_lstDeadLock, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actTraceViewExecute(); }); });
    connect(m_lstDeadLock, &QTreeWidget::itemSelectionChanged, this, &TfrmLock::UpdateActions);
    auto* deadLockLayout = new QVBoxLayout(m_pnlDeadLock);
    deadLockLayout->setContentsMargins(0, 0, 0, 0);
    deadLockLayout->addWidget(m_lstDeadLock);

    auto* splLock = new QSplitter(Qt::Vertical, this);
    splLock->setObjectName(QStringLiteral("splLock"));
    splLock->addWidget(m_lstLock);
    splLock->addWidget(m_pnlDeadLock);
    splLock->setChildrenCollapsible(false);
    splLock->setStretchFactor(0, 2);
    splLock->setStretchFactor(1, 1);
    m_pnlDeadLock->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(splLock, 1);
    UpdateActions();
}

void TfrmLock::UpdateActions()
{
    m_actTraceView->setEnabled(!m_lstDeadLock->selectedItems().isEmpty());
}

void TfrmLock::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    QString sql = kLockStatement;
    if (const QString type = m_sessionKind.SessionType(); !type.isEmpty())
        sql += QStringLiteral(" AND C.TYPE = '") + type + QLatin1Char('\'');
    {
        const TqzListFill fill(m_lstLock, m_qryLock);
        m_lstLock->clear();
        try {
            TqzQuery* instance = owner->OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
            const QString instanceName = instance->eof() ? QString() : instance->fields(0).asString();
            instance->close();
            m_qryLock->setSQL(sql);
            for (m_qryLock->open(); !m_qryLock->eof(); m_qryLock->next()) {
                auto* item = new QTreeWidgetItem(m_lstLock);
                item->setText(0, QStringLiteral("%1").arg(m_qryLock->fields(0).asInteger(), 8));
                item->setText(1, m_qryLock->fields(1).asString());
                item->setText(2, instanceName);
                for (int i = 2; i <= 4; ++i)
                    item->setText(i + 1, m_qryLock->fields(i).asString());
                item->setText(kCommandColumn, CommandName(m_qryLock->fields(5).asInteger()));
                for (int i = 6; i <= 12; ++i)
                    item->setText(i + 1, m_qryLock->fields(i).asString());
                const bool own = item->text(0).trimmed().toInt() == owner->MYSID();
                if (own)
                    for (int i = 0; i < item->columnCount(); ++i)
                        item->setForeground(i, QColor(Qt::blue));
                // A lock that blocks another session, and a session that waits. The cell is
                // tinted too: a waiting session's held mode is often empty.
                if (item->text(kBlockColumn).trimmed() == QLatin1String("1"))
                    MarkRed(item, kTypeColumn);
                if (!item->text(kRequestColumn).isEmpty())
                    MarkRed(item, kHeldColumn);
            }
        } catch (const EDatabaseError& e) {
            ShowPrivilegeWarning(e);
        }
    }
    m_lstLock->Sort();
    if (m_pnlDeadLock->isVisibleTo(this))
        ShowDeadLockData();
}

void TfrmLock::btnDeadLockClick()
{
    const bool shown = m_pnlDeadLock->isVisibleTo(this);
    m_pnlDeadLock->setVisible(m_btnDeadLock->isChecked());
    // A third of the height for the history when it appears.
    if (!shown && m_pnlDeadLock->isVisibleTo(this))
        if (auto* splitter = qobject_cast<QSplitter*>(m_pnlDeadLock->parentWidget())) {
            const int total = splitter->height();
            splitter->setSizes({total - total / 3, total / 3});
        }
    if (m_pnlDeadLock->isVisibleTo(this))
        ShowDeadLockData();
}

QString TfrmLock::StoredFolder() const
{
    const IObjectWindow* owner = OwnerForm();
    if (!owner)
        return {};
    const QString database = owner->DatabaseName();
    for (const QString& entry : AppOption.AlertLogPas) {
        const int eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq) == database)
            return entry.mid(eq + 1);
    }
    return {};
}

void TfrmLock::StoreFolder(QString folder)
{
    const IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString database = owner->DatabaseName();
    const QString entry = database + QLatin1Char('=') + folder + QLatin1Char('/');
    for (QString& existing : AppOption.AlertLogPas) {
        if (existing.indexOf(QLatin1Char('=')) >= 0 &&
            existing.left(existing.indexOf(QLatin1Char('='))) == database) {
            existing = entry;
            return;
        }
    }
    AppOption.AlertLogPas << entry;
}

void TfrmLock::ShowDeadLockData()
{
    QString folder = StoredFolder();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = AskFolderName(this, kFolderTitle, folder);
        if (folder.isEmpty())
            return;
    }
    StoreFolder(folder);
    folder = StoredFolder();
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    m_lstDeadLock->setUpdatesEnabled(false);
    struct Restore
    {
        TfrmLock* w;
        ~Restore()
        {
            w->m_lstDeadLock->setUpdatesEnabled(true);
            w->UpdateActions();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore{this};
    m_lstDeadLock->clear();
    const QString stop = QStringLiteral("処理を中断します。");
    QList<TDeadLockItem> entries;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (IsEscapePressed()) {
            ShowMessageBox(stop, MB_OK | MB_ICONWARNING);
            return;
        }
        entries += ReadAlertLog(dir.filePath(name));
    }
    for (const TDeadLockItem& entry : entries) {
        if (IsEscapePressed()) {
            ShowMessageBox(stop, MB_OK | MB_ICONWARNING);
            return;
        }
        new QTreeWidgetItem(m_lstDeadLock, {entry.Date, entry.Path});
    }
}

void TfrmLock::actSelectFolderExecute()
{
    const QString folder = AskFolderName(this, kFolderTitle, StoredFolder());
    if (!folder.isEmpty())
        StoreFolder(folder);
}

void TfrmLock::actTraceViewExecute()
{
    const QList<QTreeWidgetItem*> selected = m_lstDeadLock->selectedItems();
    if (selected.isEmpty() || !Owner())
        return;
    TfrmTrace::ShowWindow(Owner(), selected.first()->text(1));
}
