/*
 * Lists the database's sessions and, for the selected one, fills whichever tab page is in front
 * with statistics, open cursors or objects in use. Reload refills the session list and restores
 * the selection, then pagSessionChange queries only the visible page; selecting a session or
 * turning a page ends in that same method. PrepareQueries chooses between joined statements and
 * simple ones with lookups, and the page methods read their fields according to that choice, so it
 * has to run first. The statistics rows survive from one call to the next so that increases can be
 * worked out, while the other two pages are rebuilt each time.
 */
#include "monitor/fsession.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzlistfill.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "monitor/ftrace.h"
#include "monitor/monitortext.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSessionTitle = QStringLiteral("セッション情報");
constexpr int kSessionHelpContext = 40900;
constexpr int kSessionWindowIcon = 5;
constexpr int kLockImage = 6;

// These indexes must follow the order of the captions given to SetColumns in BuildControls. The
// serial number, for example, is the ninth caption of the session list and so column 8.
constexpr int kStatusColumn = 1;
constexpr int kSerialColumn = 8;
constexpr int kStatValueColumn = 3;
constexpr int kStatIncreaseColumn = 4;
constexpr int kAccessOwnerColumn = 1;
constexpr int kAccessIdColumn = 2;
// Qt::UserRole itself is taken on column 0 of the object list by the object type code, so the lock
// mark uses the next role.
constexpr int kAccessLockRole = Qt::UserRole + 1;

// Reload reads these fields by position and may append a WHERE clause, so a new field belongs at
// the end of the select list and the text must not gain a WHERE of its own.
const QString kSessionColumns =
    QStringLiteral("SELECT SID, STATUS, USERNAME, SCHEMANAME, OSUSER, MACHINE, PROGRAM, SERIAL#, COMMAND "
                   "FROM V$SESSION");

struct Column
{
    const char* Caption;
    // A positive width is applied, 0 hides the column, and a negative one leaves the list's
    // default width.
    int Width;
};

// Sets the captions first, because the widths and hidden flags apply to columns that must already
// exist.
void SetColumns(TqzListView* list, std::initializer_list<Column> columns)
{
    QStringList headers;
    for (const Column& column : columns)
        headers << QString::fromUtf8(column.Caption);
    list->setHeaderLabels(headers);
    int i = 0;
    for (const Column& column : columns) {
        if (column.Width > 0)
            list->setColumnWidth(i, column.Width);
        else if (column.Width == 0)
            list->setColumnHidden(i, true);
        ++i;
    }
}

TqzListView* NewList(QWidget* parent, const char* name)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setRootIsDecorated(false);
    return list;
}

// Compares the whole text of column 0, padding included, so the caller has to pass the key exactly
// as it was formatted when the row was made. Returns nullptr when no row matches.
QTreeWidgetItem* FindCaption(const QTreeWidget* list, const QString& caption)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == caption)
            return list->topLevelItem(i);
    return nullptr;
}

// Groups the pieces of the cursors' texts, one row per key.
class CursorRows
{
public:
    explicit CursorRows(TqzListView* list)
        : m_list(list)
    {
    }
    // Only the previous key is remembered, so pieces with the same key must arrive one after the
    // other and in text order. Keys A, A, B give two rows, while A, B, A would give three. The
    // pieces "SELECT * FR" and "OM T" under one key become the single row "SELECT * FROM T".
    void Add(const QString& key, const QString& piece)
    {
        // The null test makes the first piece open a row whatever its key is, even one equal to
        // the still empty m_key.
        if (!m_last || key != m_key) {
            m_last = new QTreeWidgetItem(m_list, {piece});
            m_key = key;
        } else {
            m_last->setText(0, m_last->text(0) + piece);
        }
    }

private:
    TqzListView* m_list;
    // The row belongs to the list, so the list must not be cleared while this object is still
    // adding to it.
    QTreeWidgetItem* m_last = nullptr;
    QString m_key;
};

} // namespace

TfrmSession* TfrmSession::ShowWindow(IObjectWindow* owner)
{
    // Has to be asked before ShowTool, after which the window exists in either case. Only a newly
    // made window gets the stored list height; one already open keeps the splitter where the user
    // left it.
    const bool open = FindOpen<TfrmSession>(kSessionTitle, owner) != nullptr;
    auto* window = ShowTool<TfrmSession>(kSessionTitle, owner, kSessionWindowIcon, QSize(960, 600));
    if (window && !open)
        window->ApplyListHeight();
    return window;
}

TfrmSession::TfrmSession(IObjectWindow* owner)
    : TqzToolForm(kSessionTitle, owner, QStringLiteral("SESSION"))
{
    setObjectName(QStringLiteral("frmSession"));
    setProperty("helpContext", kSessionHelpContext);
    m_qrySession = CreateQuery();
    m_qryStat = CreateQuery();
    m_qryCursor = CreateQuery();
    m_qryAccess = CreateQuery();
    BuildControls();
    TqzForm::LoadWindowSize();
}

// Finds a button by its object name, such as btnLock, and returns nullptr when no tool button has
// that name.
QToolButton* TfrmSession::OptionButton(const QString& name) const
{
    return findChild<QToolButton*>(name);
}

void TfrmSession::BuildControls()
{
    QAction* actKill =
        NewAction("actKill", "切断(&D)", "選択中のセッションをデータベースより切断します。", 41);
    QAction* actTraceOn =
        NewAction("actTraceOn", "トレース開始(&S)", "選択中のセッションにトレースを行います。", -1);
    QAction* actTraceOff =
        NewAction("actTraceOff", "トレース終了(&E)", "選択したセッションのトレースを終了します。", -1);
    QAction* actTraceView =
        NewAction("actTraceView", "トレースの表示(&V)", "選択したセッションのトレース結果を表示します。", -1);
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    actTraceOn->setToolTip(QStringLiteral("トレース開始"));
    actTraceOff->setToolTip(QStringLiteral("トレース終了"));
    actTraceView->setToolTip(QStringLiteral("トレースの表示"));
    connect(actKill, &QAction::triggered, this, [this] { RunCommand(this, [this] { actKillExecute(); }); });
    connect(actTraceOn, &QAction::triggered, this, [this] { RunCommand(this, [this] { SetTrace(true); }); });
    connect(actTraceOff, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { SetTrace(false); }); });
    connect(actTraceView, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actTraceViewExecute(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    QToolBar* tolCmd = CommandBar({actKill, actRefresh, actExit});
    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    m_sessionKind.Add(*tolOption, "ユーザーセッションを表示", 11, this,
                      [this](QToolButton*) { Reload(this); });
    tolOption->addSeparator();
    m_btnLock = AddToggleButton(*tolOption, "btnLock", "表ロック状態を表示する", kLockImage, false);
    m_btnSys =
        AddToggleButton(*tolOption, "btnSys", "使用中オブジェクトにSYSオブジェクトも表示する", 1, false);
    m_btnPublic = AddToggleButton(*tolOption, "btnPublic", "使用中オブジェクトにPUBLICオブジェクトも表示する",
                                  26, false);
    // These options affect only the object page, so a click queries again only when that page
    // (index 2) is in front and a session is selected. Otherwise nothing is lost, because
    // ShowAccessData reads the buttons the next time it runs.
    for (QToolButton* button : {m_btnLock, m_btnSys, m_btnPublic})
        connect(button, &QToolButton::clicked, this, [this] {
            RunCommand(this, [this] {
                if (SelectedSession() && m_pagSession->currentIndex() == 2)
                    ShowAccessData();
            });
        });

    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(tolOption);
    bar->addWidget(ConnectionPanel(), 1);

    // The window's menu on the main window's menu bar while the window is in front.
    auto* mnuObject = new QMenu(QStringLiteral("セッション情報(&O)"), this);
    mnuObject->setObjectName(QStringLiteral("mnuObject"));
    mnuObject->addAction(actKill);
    mnuObject->addSeparator();
    mnuObject->addActions({actTraceOn, actTraceOff, actTraceView});
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(mnuObject));

    QMenu* popSession = new QMenu(this);
    popSession->setObjectName(QStringLiteral("popSession"));
    popSession->addAction(actKill);
    popSession->addSeparator();
    popSession->addActions({actTraceOn, actTraceOff, actTraceView});
    // UpdateActions enables and disables this set. Refresh and exit are left out because they work
    // without a selected session.
    m_sessionActions = {actKill, actTraceOn, actTraceOff, actTraceView};

    m_lstSession = NewList(this, "lstSession");
    SetColumns(m_lstSession, {{"ｾｯｼｮﾝID", 70},
                              {"状態", 70},
                              {"ｲﾝｽﾀﾝｽ名", 90},
                              {"ユーザー", 90},
                              {"スキーマ", 90},
                              {"OSユーザー", 90},
                              {"マシン名", 100},
                              {"実行プログラム", 120},
                              {"ｼﾘｱﾙNo.", 70},
                              {"実行コマンド", 200}});
    m_lstSession->SetColumnAlignment(kSerialColumn, Qt::AlignRight | Qt::AlignVCenter);
    m_lstSession->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstSession, &QWidget::customContextMenuRequested, this, [this, popSession](const QPoint& at) {
        popSession->popup(m_lstSession->viewport()->mapToGlobal(at));
    });
    // Each change of selection loads the visible page for the new session. Reload blocks this
    // signal while it refills the list and makes the same two calls itself afterwards.
    connect(m_lstSession, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateActions();
        RunCommand(this, [this] { pagSessionChange(); });
    });
    // Lets eventFilter see the Delete key on this list.
    m_lstSession->installEventFilter(this);

    // The order of the addTab calls below fixes the page numbers: 0 statistics, 1 cursors, 2
    // objects. pagSessionChange and the option buttons test these numbers, so a page inserted in
    // between means changing them too.
    m_pagSession = new QTabWidget(this);
    m_pagSession->setObjectName(QStringLiteral("pagSession"));
    m_pagSession->setTabPosition(QTabWidget::South);

    auto* tabStat = new QWidget(m_pagSession);
    tabStat->setObjectName(QStringLiteral("tabStat"));
    auto* pnlFind = new QHBoxLayout;
    pnlFind->setContentsMargins(2, 2, 2, 2);
    m_txtFind = new TqzStrEdit(tabStat);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFind->setMaximumWidth(240);
    m_txtFind->SetWantReturns(false); // Enter searches
    auto* btnFind = new QToolButton(tabStat);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setToolTip(QStringLiteral("検索"));
    btnFind->setIcon(TqzImageList::instance().Icon(23));
    // A search goes through the full Reload, so the session list is refreshed as well;
    // ShowStatData then notices the changed text and applies it.
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_txtFind, &QLineEdit::returnPressed, this,
            [this] { RunCommand(this, [this] { Reload(this); }); });
    pnlFind->addWidget(m_txtFind);
    pnlFind->addWidget(btnFind);
    pnlFind->addStretch(1);
    m_lstStat = NewList(tabStat, "lstStat");
    SetColumns(m_lstStat, {{"No.", 50}, {"CLASS", 50}, {"項目名", 320}, {"現在値", 100}, {"増分値", 100}});
    for (int column : {1, kStatValueColumn, kStatIncreaseColumn})
        m_lstStat->SetColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    auto* statLayout = new QVBoxLayout(tabStat);
    statLayout->setContentsMargins(0, 0, 0, 0);
    statLayout->addLayout(pnlFind);
    statLayout->addWidget(m_lstStat, 1);
    m_pagSession->addTab(tabStat, QStringLiteral("統計情報"));

    m_lstCursor = NewList(m_pagSession, "tabCursor");
    m_lstCursor->setObjectName(QStringLiteral("lstCursor"));
    m_lstCursor->setHeaderLabels({QStringLiteral("現在オープン中のカーソル")});
    m_lstCursor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstCursor->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popCursor = new QMenu(this);
    popCursor->setObjectName(QStringLiteral("popCursor"));
    QAction* mnuCopy = popCursor->addAction(QStringLiteral("コピー(&C)"));
    mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    connect(mnuCopy, &QAction::triggered, m_lstCursor, &TqzListView::CopyToClipboard);
    connect(m_lstCursor, &QWidget::customContextMenuRequested, this, [this, popCursor](const QPoint& at) {
        popCursor->popup(m_lstCursor->viewport()->mapToGlobal(at));
    });
    m_pagSession->addTab(m_lstCursor, QStringLiteral("カーソル"));

    m_lstAccess = NewList(m_pagSession, "lstAccess");
    // The width 0 hides OBJECT_ID. The column is still filled, because ShowAccessData compares it
    // with the ids of the locked tables.
    SetColumns(m_lstAccess, {{"現在使用中のオブジェクト", 180}, {"所有者", 120}, {"OBJECT_ID", 0}});
    QMenu* popAccess = new QMenu(this);
    popAccess->setObjectName(QStringLiteral("popAccess"));
    QAction* mnuOpen = popAccess->addAction(QStringLiteral("開く(&O)"));
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    connect(mnuOpen, &QAction::triggered, this, [this] { RunCommand(this, [this] { mnuOpenClick(); }); });
    m_lstAccess->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstAccess, &QWidget::customContextMenuRequested, this,
            [this, mnuOpen, popAccess](const QPoint& at) {
                // An item can be current without being selected, for instance after the selection
                // was removed. The entry is hidden then, under the same condition that makes
                // mnuOpenClick do nothing.
                mnuOpen->setVisible(m_lstAccess->currentItem() && m_lstAccess->currentItem()->isSelected());
                popAccess->popup(m_lstAccess->viewport()->mapToGlobal(at));
            });
    connect(m_lstAccess, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { mnuOpenClick(); }); });
    m_lstAccess->installEventFilter(this);
    m_pagSession->addTab(m_lstAccess, QStringLiteral("オブジェクト"));
    // Connected after the pages are added, because QTabWidget already emits currentChanged when
    // its first page goes in, at a time when the other lists do not exist yet.
    connect(m_pagSession, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { pagSessionChange(); }); });

    auto* spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->addWidget(m_lstSession);
    spl1->addWidget(m_pagSession);
    // Keeps the user from dragging either half down to nothing.
    spl1->setChildrenCollapsible(false);
    m_spl1 = spl1;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(spl1, 1);
    // No session is selected yet, so this starts the session commands off disabled.
    UpdateActions();
}

void TfrmSession::ApplyListHeight()
{
    // The list and the pages get their place from the window's current size first.
    if (layout())
        layout()->activate();
    // The handle takes part of the splitter's height, so only the rest can be shared between the
    // two halves.
    const int total = m_spl1->height() - m_spl1->handleWidth();
    const int kept = GuiSettings::ReadInt(SizeKey(), QStringLiteral("ListHeight"), total / 2);
    // A height stored from a larger window is cut so that the pages keep 40 pixels: with a total
    // of 500, a stored 700 becomes 460. With nothing stored, the default of half the total gives
    // 250 and 250.
    const int list = std::clamp(kept, m_lstSession->minimumSizeHint().height(), std::max(total - 40, 0));
    m_spl1->setSizes({list, total - list});
}

void TfrmSession::SaveWindowSize()
{
    TqzToolForm::SaveWindowSize();
    // Written under the same key and name that ApplyListHeight reads when the window is next
    // created.
    GuiSettings::WriteInt(SizeKey(), QStringLiteral("ListHeight"), m_lstSession->height());
}

// Handles Delete on the session list and Enter on the object list, including the one on the number
// pad. Returning true stops the list from handling the key as well; other events go on to the base
// class.
bool TfrmSession::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (watched == m_lstSession && key == Qt::Key_Delete) {
            RunCommand(this, [this] { actKillExecute(); });
            return true;
        }
        if (watched == m_lstAccess && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            RunCommand(this, [this] { mnuOpenClick(); });
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

// The returned item belongs to the list and is deleted when Reload clears it, so take the texts
// you need and do not keep the pointer across a reload. Returns nullptr when nothing is selected.
QTreeWidgetItem* TfrmSession::SelectedSession() const
{
    const QList<QTreeWidgetItem*> selected = m_lstSession->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

void TfrmSession::UpdateActions()
{
    const bool selected = SelectedSession() != nullptr;
    for (QAction* action : m_sessionActions)
        action->setEnabled(selected);
}

void TfrmSession::PrepareQueries()
{
    const TfrmObject* owner = Owner();
    const int version = owner ? owner->DBVer() : 0;
    // Versions from 90000 up to, but not including, 110000 use the simple statements: 102000 gives
    // false, 80100 and 112000 give true. Without an owner the version counts as 0, which also
    // gives true.
    m_joined = version >= 110000 || version < 90000;
    // Both forms sort by address and hash value so that the pieces of one cursor stay together, as
    // CursorRows requires. The joined form also sorts by PIECE, which puts the text itself in
    // order.
    m_qryCursor->setSQL(
        m_joined ? QStringLiteral("SELECT A.ADDRESS, A.HASH_VALUE, B.SQL_TEXT FROM V$OPEN_CURSOR A, "
                                  "V$SQLTEXT B WHERE A.SID = :SID AND A.ADDRESS = B.ADDRESS AND "
                                  "A.HASH_VALUE = B.HASH_VALUE ORDER BY B.ADDRESS, B.HASH_VALUE, "
                                  "B.COMMAND_TYPE, B.PIECE")
                 : QStringLiteral("SELECT ADDRESS, HASH_VALUE FROM V$OPEN_CURSOR WHERE SID = :SID "
                                  "ORDER BY ADDRESS, HASH_VALUE"));
    m_qryStat->setSQL(m_joined
                          ? QStringLiteral("SELECT A.STATISTIC#, B.CLASS, B.NAME, A.VALUE FROM V$SESSTAT A, "
                                           "V$STATNAME B WHERE A.SID = :SID AND A.STATISTIC# = B.STATISTIC#")
                          : QStringLiteral("SELECT STATISTIC#, VALUE FROM V$SESSTAT WHERE SID = :SID"));
    // The key ShowStatData builds contains a comma and is never empty, so clearing this makes its
    // next run with a selected session start from an empty list.
    m_statSid.clear();
}

void TfrmSession::Reload(QObject* /*sender*/)
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    // An empty statement means PrepareQueries has not run yet. It runs once, at the first reload
    // that has an owner, because the version is taken from there.
    if (m_qryStat->sql().isEmpty())
        PrepareQueries();
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    QString sql = kSessionColumns;
    // An empty type adds no condition, so sessions of every type are listed.
    if (const QString type = m_sessionKind.SessionType(); !type.isEmpty())
        sql += QStringLiteral(" WHERE TYPE = '") + type + QLatin1Char('\'');
    QTreeWidgetItem* selected = SelectedSession();
    // Copied as text because clear() below deletes the item itself.
    const QString remembered = selected ? selected->text(0) : QString();
    {
        // Clearing and reselecting would otherwise emit itemSelectionChanged and query the page in
        // the middle of the refill. It is declared before the fill guard, so it is released last,
        // at the end of this block and before the page is loaded once on purpose.
        const QSignalBlocker quiet(m_lstSession);
        const TqzListFill update(m_lstSession, m_qrySession);
        m_lstSession->clear();
        try {
            TqzQuery* instance = owner->OpenSQL(QStringLiteral("SELECT INSTANCE_NAME FROM V$INSTANCE"));
            // The instance name is the same for all rows, so it is read once and copied before the
            // query is closed; without a row it stays empty.
            const QString instanceName = instance->eof() ? QString() : instance->fields(0).asString();
            instance->close();
            m_qrySession->setSQL(sql);
            for (m_qrySession->open(); !m_qrySession->eof(); m_qrySession->next()) {
                auto* item = new QTreeWidgetItem(m_lstSession);
                // Pads the id on the left to eight characters: 42 is stored as six spaces and 42.
                // It therefore has to be trimmed before it is used as a number, while FindCaption
                // needs it with the padding.
                item->setText(0, QStringLiteral("%1").arg(m_qrySession->fields(0).asInteger(), 8));
                item->setText(1, m_qrySession->fields(1).asString());
                item->setText(2, instanceName);
                // The instance name occupies column 2 and has no field in the session query, so
                // from here on field i goes to column i + 1: USERNAME, field 2, lands in column 3.
                for (int i = 2; i <= 5; ++i)
                    item->setText(i + 1, m_qrySession->fields(i).asString());
                item->setText(7, ShortProgramName(m_qrySession->fields(6).asString()));
                item->setText(kSerialColumn, m_qrySession->fields(7).asString());
                item->setText(9, CommandName(m_qrySession->fields(8).asInteger()));
                // Comes after the last setText, because painting runs over the columns the item
                // holds so far.
                PaintSessionRow(item);
            }
        } catch (const EDatabaseError& e) {
            // Rows read before the error stay in the list, and the sort, the reselection and the
            // page update still follow.
            ShowPrivilegeWarning(e);
        }
        m_lstSession->Sort();
        // If the remembered session has ended, nothing is selected, and the calls after this block
        // then disable the commands and empty the visible page.
        if (QTreeWidgetItem* again = remembered.isEmpty() ? nullptr : FindCaption(m_lstSession, remembered)) {
            again->setSelected(true);
            m_lstSession->setCurrentItem(again);
        }
    }
    UpdateActions();
    pagSessionChange();
}

void TfrmSession::PaintSessionRow(QTreeWidgetItem* item)
{
    const TfrmObject* owner = Owner();
    // The window's own session is blue in all columns, and this takes precedence over the red of
    // an ACTIVE status.
    const bool own = owner && item->text(0).trimmed().toInt() == owner->MYSID();
    if (own) {
        for (int i = 0; i < item->columnCount(); ++i)
            item->setForeground(i, QColor(Qt::blue));
    } else if (item->text(kStatusColumn) == QLatin1String("ACTIVE")) {
        // The session id takes the colour of the status.
        item->setForeground(0, QColor(Qt::red));
        item->setForeground(kStatusColumn, QColor(Qt::red));
    }
}

void TfrmSession::pagSessionChange()
{
    switch (m_pagSession->currentIndex()) {
    case 0:
        ShowStatData();
        break;
    case 1:
        ShowCursorData();
        break;
    case 2:
        ShowAccessData();
        break;
    default:
        break;
    }
}

// Updates rows in place instead of rebuilding them, because the value still in the list is the
// base for the next increase. The list is emptied only when the session or the search text
// changes, or when no session is selected.
void TfrmSession::ShowStatData()
{
    QTreeWidgetItem* session = SelectedSession();
    TfrmObject* owner = Owner();
    if (!session || !owner) {
        // A session that ended (or none chosen) leaves no figures behind.
        m_lstStat->clear();
        m_statSid.clear();
        return;
    }
    const TqzSqlWaitCursor wait;
    const TqzListFill update(m_lstStat, m_qryStat);
    // The loop below only adds and updates rows, so rows that no longer match a new search text
    // would stay without this clearing.
    if (m_txtFind->IsChanged()) {
        m_lstStat->clear();
        m_txtFind->Save();
    }
    const QString sid = session->text(0).trimmed();
    // A new session under the same SID starts its own list.
    const QString shown = sid + QLatin1Char(',') + session->text(kSerialColumn);
    if (m_statSid != shown)
        m_lstStat->clear();
    m_statSid = shown;
    const QString find = m_txtFind->text().toUpper();
    try {
        OpenDictionaryQuery(*m_qryStat, m_qryStat->sql(), {{"SID", sid}});
        for (; !m_qryStat->eof(); m_qryStat->next()) {
            const qint64 number = m_qryStat->fields(0).asInteger();
            QString statClass;
            QString name;
            QString value;
            // The field positions depend on which statement PrepareQueries set: the joined one
            // delivers class and name along with the value, the simple one only number and value,
            // so class and name are looked up for each row.
            if (m_joined) {
                statClass = m_qryStat->fields(1).asString();
                name = m_qryStat->fields(2).asString();
                value = m_qryStat->fields(3).asString();
            } else {
                value = m_qryStat->fields(1).asString();
                TqzQuery* lookup = owner->OpenSQLWithParams(
                    QStringLiteral("SELECT CLASS, NAME FROM V$STATNAME WHERE STATISTIC# = :STATISTIC#"),
                    {QString::number(number)});
                if (!lookup->eof()) {
                    statClass = lookup->fields(0).asString();
                    name = lookup->fields(1).asString();
                }
                lookup->close();
            }
            // A statistic whose name was not found has an empty name, so it is left out as soon as
            // there is a search text.
            if (!find.isEmpty() && !name.toUpper().contains(find))
                continue;
            // Pads the number to four characters, so 7 becomes three spaces and 7. The search and
            // the new row must use this same form, or each look would add the statistic again.
            const QString key = QStringLiteral("%1").arg(number, 4);
            if (QTreeWidgetItem* item = FindCaption(m_lstStat, key)) {
                // The old value has to be read before it is overwritten below. If the list shows
                // 150 and the query returns 180, the increase is 30 and the next look counts from
                // 180.
                const qint64 increase = StatisticValue(value) - StatisticValue(item->text(kStatValueColumn));
                item->setText(kStatIncreaseColumn, QString::number(increase));
                item->setText(kStatValueColumn, value);
            } else {
                // At the first look there is nothing to compare with, so the full value also
                // stands as the increase.
                new QTreeWidgetItem(m_lstStat, {key, statClass, name, value, value});
            }
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
    m_lstStat->Sort();
}

void TfrmSession::ShowCursorData()
{
    const TqzSqlWaitCursor wait;
    const TqzListFill update(m_lstCursor, m_qryCursor);
    // Cleared before the checks, so that the page is empty when no session is selected.
    m_lstCursor->clear();
    QTreeWidgetItem* session = SelectedSession();
    TfrmObject* owner = Owner();
    if (!session || !owner)
        return;
    CursorRows rows(m_lstCursor);
    // The separator cannot occur in an address or a hash value.
    const QChar separator(0x1F);
    try {
        OpenDictionaryQuery(*m_qryCursor, m_qryCursor->sql(), {{"SID", session->text(0).trimmed()}});
        for (; !m_qryCursor->eof(); m_qryCursor->next()) {
            const QString key =
                m_qryCursor->fields(0).asString() + separator + m_qryCursor->fields(1).asString();
            // In the joined form each record is already one piece of text. In the simple form each
            // record is a cursor whose pieces are fetched below, and a cursor without pieces gets
            // no row.
            if (m_joined) {
                rows.Add(key, m_qryCursor->fields(2).asString());
                continue;
            }
            TqzQuery* pieces = owner->OpenSQLWithParams(
                QStringLiteral(
                    "SELECT SQL_TEXT SQL_TEXT FROM V$SQLTEXT WHERE HASH_VALUE = :HASH_VALUE ORDER BY "
                    "ADDRESS, HASH_VALUE, COMMAND_TYPE, PIECE"),
                {m_qryCursor->fields(1).asString()});
            for (; !pieces->eof(); pieces->next())
                rows.Add(key, pieces->fields(0).asString());
            pieces->close();
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
    m_lstCursor->resizeColumnToContents(0);
}

void TfrmSession::ShowAccessData()
{
    const TqzSqlWaitCursor wait;
    const TqzListFill update(m_lstAccess, m_qryAccess);
    m_lstAccess->clear();
    QTreeWidgetItem* session = SelectedSession();
    TfrmObject* owner = Owner();
    if (!session || !owner)
        return;
    // Both joined sources have an OWNER column, so the conditions added below need the alias; the
    // simple statement defines none.
    const QString prefix = m_joined ? QStringLiteral("A.") : QString();
    QString sql;
    // The simple statement selects OBJECT a second time in field 2 to fill the place, so its type
    // is in field 3. That is why the type is read from a different field depending on m_joined.
    if (!m_joined)
        sql = QStringLiteral("SELECT OBJECT, OWNER, OBJECT, TYPE FROM V$ACCESS WHERE SID = :SID");
    else if (owner->DBVer() < 70200)
        sql = QStringLiteral(
            "SELECT A.OBJECT, A.OWNER, B.OBJECT_TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B "
            "WHERE A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.SID = :SID");
    else
        sql = QStringLiteral(
            "SELECT A.OBJECT, A.OWNER, A.TYPE, B.OBJECT_ID FROM V$ACCESS A, ALL_OBJECTS B WHERE "
            "A.OWNER = B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.TYPE = B.OBJECT_TYPE AND "
            "A.SID = :SID");
    // Each statement above ends inside its WHERE clause, so a further AND can simply be appended.
    // A pressed button means its condition is left out.
    if (!m_btnPublic->isChecked())
        sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OWNER <> 'PUBLIC'");
    if (!m_btnSys->isChecked())
        sql += QStringLiteral(" AND ") + prefix + QStringLiteral("OWNER <> 'SYS'");
    try {
        OpenDictionaryQuery(*m_qryAccess, sql, {{"SID", session->text(0).trimmed()}});
        for (; !m_qryAccess->eof(); m_qryAccess->next()) {
            const QString name = m_qryAccess->fields(0).asString();
            const QString schema = m_qryAccess->fields(1).asString();
            const QString type = m_qryAccess->fields(2).asString();
            QString id;
            if (m_joined) {
                id = m_qryAccess->fields(3).asString();
            } else {
                TqzQuery* lookup = owner->OpenSQLWithParams(
                    QStringLiteral(
                        "SELECT OBJECT_ID FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME "
                        "AND OBJECT_TYPE = :TYPE"),
                    {schema, name, m_qryAccess->fields(3).asString()});
                const bool seen = !lookup->eof();
                id = seen ? lookup->fields(0).asString() : QString();
                lookup->close();
                // An object that ALL_OBJECTS does not show is skipped, just as the joined
                // statements drop it.
                if (!seen)
                    continue;
            }
            const int code = GetObjectTypeCode(m_joined ? type : m_qryAccess->fields(3).asString());
            auto* item = new QTreeWidgetItem(m_lstAccess, {name, schema, id});
            // mnuOpenClick reads this code back to know what kind of object to open.
            item->setData(0, Qt::UserRole, code);
            if (code >= 0)
                item->setIcon(0, TqzImageList::instance().Icon(code));
        }
        // In V$LOCK a TM lock carries the object id of the locked table in ID1, so the rows are
        // matched through the hidden id column.
        if (m_btnLock->isChecked()) {
            TqzQuery* locks = owner->OpenSQLWithParams(
                QStringLiteral("SELECT ID1 FROM V$LOCK WHERE SID = :SID AND TYPE = 'TM'"),
                {session->text(0)});
            QStringList ids;
            for (; !locks->eof(); locks->next())
                ids << locks->fields(0).asString().trimmed();
            locks->close();
            for (int i = 0; i < m_lstAccess->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = m_lstAccess->topLevelItem(i);
                if (!ids.contains(item->text(kAccessIdColumn).trimmed()))
                    continue;
                // The lock mark beside the owner: the list has no state images of its own.
                item->setData(0, kAccessLockRole, true);
                item->setIcon(kAccessOwnerColumn, TqzImageList::instance().Icon(kLockImage));
            }
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
}

// The caller must have checked that there is an owner. An error in the first attempt is dropped,
// while one from the SYSDBA logon or the second attempt goes on to the caller, so whatever the
// caller does next happens only after a success.
void TfrmSession::ExecuteWithSysDBAFallback(const QString& sql)
{
    TfrmObject* owner = Owner();
    try {
        owner->ExecuteSQL(sql);
        return;
    } catch (const EDatabaseError&) {
    }
    TqzObjectSession& session = owner->Session();
    // The destructor closes the SYSDBA connection on every way out. It is set up before the logon
    // so that it also runs when the logon or the statement throws.
    struct CloseTrace
    {
        TqzObjectSession& s;
        ~CloseTrace()
        {
            if (s.dbsTrace)
                s.dbsTrace->close();
        }
    } closeTrace{session};
    session.LogonSysDBA();
    session.qryExecTrace->setSQL(sql);
    session.qryExecTrace->execSQL();
}

void TfrmSession::actKillExecute()
{
    QTreeWidgetItem* item = SelectedSession();
    TfrmObject* owner = Owner();
    if (!item || !owner)
        return;
    if (ShowMessageBox(QStringLiteral("指定したセッションを切断しますか？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    const QString sid = item->text(0).trimmed();
    const QString serial = item->text(kSerialColumn).trimmed();
    // On Amazon RDS the session is ended through the RDSADMIN package, because ALTER SYSTEM KILL
    // SESSION is not available to users there. There is no second attempt as SYSDBA on this path.
    if (owner->G_nAcsPoint() != 0) {
        try {
            owner->ExecuteSQL(QStringLiteral("BEGIN RDSADMIN.RDSADMIN_UTIL.KILL( ") +
                              QString::number(sid.toLongLong()) + QLatin1Char(',') +
                              QString::number(serial.toLongLong()) + QStringLiteral(" ); END;"));
        } catch (const EDatabaseError& e) {
            QString text = e.message();
            // ORA-06550 is a PL/SQL compilation error. Together with the package name it suggests
            // that the database has no such package, so the message adds a hint about the
            // connection type chosen at login.
            if (text.contains(QLatin1String("ORA-06550")) && text.contains(QLatin1String("RDSADMIN")))
                text += QStringLiteral("\r\n\r\nログイン時の[接続先]コンボボックスの選択が「AMAZON RDS "
                                       "への接続」で接続されている可能性があります。");
            ShowMessageBox(text, MB_OK | MB_ICONERROR);
            return;
        }
    } else {
        // SID 42 with serial number 1001 gives KILL SESSION '42,1001', followed by IMMEDIATE from
        // version 80100 on. The serial number keeps the command from hitting a later session that
        // was given the same SID.
        ExecuteWithSysDBAFallback(QStringLiteral("ALTER SYSTEM KILL SESSION ") +
                                  QuoteLiteral(sid + QLatin1Char(',') + serial) +
                                  (owner->DBVer() >= 80100 ? QStringLiteral(" IMMEDIATE") : QString()));
    }
    Reload(this);
}

void TfrmSession::SetTrace(bool on)
{
    QTreeWidgetItem* item = SelectedSession();
    if (!item || !Owner())
        return;
    // Numbers only: the block is built from the list's texts.
    const qint64 sid = item->text(0).trimmed().toLongLong();
    const qint64 serial = item->text(kSerialColumn).trimmed().toLongLong();
    ExecuteWithSysDBAFallback(
        QStringLiteral("BEGIN SYS.DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(%1, %2, %3); END;")
            .arg(sid)
            .arg(serial)
            .arg(on ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
    // Reached only when the block ran, since a failure of both attempts leaves this method as an
    // exception.
    ShowMessageBox(on ? QStringLiteral("トレースを開始しました。")
                      : QStringLiteral("トレースを終了しました。"),
                   MB_OK | MB_ICONINFORMATION);
}

void TfrmSession::actTraceViewExecute()
{
    QTreeWidgetItem* item = SelectedSession();
    if (!item || !Owner())
        return;
    // Passes the SID and the serial number together, because a SID alone can be given to another
    // session later.
    TfrmTrace::ShowWindow(Owner(), item->text(0).trimmed().toInt(),
                          item->text(kSerialColumn).trimmed().toInt());
}

// Serves the context menu, a double click and the Enter key, so it checks the row itself instead
// of relying on the menu entry being hidden.
void TfrmSession::mnuOpenClick()
{
    QTreeWidgetItem* item = m_lstAccess->currentItem();
    TfrmObject* owner = Owner();
    if (!item || !item->isSelected() || !owner)
        return;
    owner->OpenObject(item->data(0, Qt::UserRole).toInt(), item->text(kAccessOwnerColumn), item->text(0),
                      AppOption.OpenMode, true, 0);
}
