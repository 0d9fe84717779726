/*
 * Lists the database's users, profiles and roles on three tabs and runs commands on the selected
 * rows. One find box and one list serve all three tabs: switching a tab moves them to the new page
 * and queries again. The page's icon number decides the query, the columns, the editor type and
 * which commands are enabled. Reload fills the list from the DBA views, applies the find text and
 * marks the logged-on user. The selection then feeds the open, script, delete, export and ALTER
 * USER commands, and UpdateActions must run after a change to the page, the rows or the selection.
 */
#include "admin/fusrlist.h"

#include "admin/adminscript.h"
#include "browser/fobject.h"
#include "common/qzlistfill.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kUserListTitle = QStringLiteral("ユーザー情報");
constexpr int kUserListHelpContext = 40100;
constexpr int kLockedUserIcon = 123;

// The ALTER USER actions of the users page.
struct AccountAction
{
    const char* Name;
    const char* Caption;
    const char* Hint;
    const char* Question;
    // Starts with a space because it is appended straight after the quoted user name. It is read
    // as Latin-1, so it must stay plain ASCII, while the question is read as UTF-8.
    const char* Clause;
};

// BuildControls makes one action per row and keeps them in m_accountActions, so a new row here
// gets its menu entry, its enabling rule and its confirmation without further code.
constexpr AccountAction kAccountActions[] = {
    {"actExpire", "パスワードを期限切れにする(&E)", "選択したユーザーのパスワードを期限切れにします。",
     "パスワードを期限切れにしますか？", " PASSWORD EXPIRE"},
    {"actLock", "ロック(&L)", "選択したユーザーのログインを禁止します。",
     "ユーザーアカウントをロックしますか？", " ACCOUNT LOCK"},
    {"actUnlock", "ロック解除(&U)", "選択したユーザーのログインを許可します。",
     "ユーザーアカウントのロックを解除しますか？", " ACCOUNT UNLOCK"},
};

// A list column as Reload sets it up. The columns must stand in the order of the query's select
// list, because cells are filled by field index.
struct TqzListColumn
{
    const char* Caption;
    int Width;
    bool Right;
};

// The name with enclosing double quotes removed (and doubled quotes inside made single).
QString UnquoteIdentifier(const QString& name)
{
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // With both present, "a""b" in its quotes becomes a"b.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// Upper case for the letters a to z only.
QString AsciiUpper(const QString& text)
{
    QString result = text;
    // Other characters, such as accented or full-width letters, stay as they are, so abé1 becomes
    // ABé1. Reload passes both the find text and the names through this, which makes the search
    // ignore case for a to z and nothing else.
    for (QChar& c : result)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    return result;
}

} // namespace

// Finds the listed name that belongs to the logon name, trying the strictest match first: exact,
// then upper case, then any case. For scott and a list holding SCOTT the exact search misses and
// the upper-case one returns SCOTT; a quoted "Scott" finds Scott even when SCOTT is listed too. An
// empty result means no match.
QString TfrmUserList::MatchLogonUser(const QString& userName, QStringList names)
{
    const QString name = UnquoteIdentifier(userName);
    // The binary searches need this order. The list is taken by value, so sorting leaves the
    // caller's copy alone.
    names.sort(Qt::CaseSensitive);
    if (std::binary_search(names.cbegin(), names.cend(), name))
        return name;
    const QString upper = name.toUpper();
    if (std::binary_search(names.cbegin(), names.cend(), upper))
        return upper;
    // The last resort for names that are neither exact nor upper case. If several differ only in
    // case, the first in sorted order wins.
    for (const QString& listed : names)
        if (listed.compare(name, Qt::CaseInsensitive) == 0)
            return listed;
    return QString();
}

// Empty until some other code assigns them; while a hook is empty its export action stays
// disabled. The menu handlers read the hook at the click, but the enabled state follows only at
// the next UpdateActions.
std::function<void(IObjectWindow* owner, const QString& users)> TfrmUserList::ExportUsers;
std::function<void(IObjectWindow* owner, const QString& users)> TfrmUserList::ExportdpUsers;

TfrmUserList* TfrmUserList::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmUserList>(kUserListTitle, owner, otLoginUser, QSize());
}

TfrmUserList::TfrmUserList(IObjectWindow* owner)
    : TqzToolForm(kUserListTitle, owner, QStringLiteral("USERLIST"))
{
    setObjectName(QStringLiteral("frmUserList"));
    setProperty("helpContext", kUserListHelpContext);
    // The query is created after the controls, so nothing in BuildControls may call Reload, which
    // uses it.
    BuildControls();
    m_qryObject = CreateQuery();
    m_qryObject->setObjectName(QStringLiteral("qryObject"));
    TqzForm::LoadWindowSize();
}

void TfrmUserList::BuildControls()
{
    m_actNew =
        NewAction("actNew", "新規(&N)", "新しいユーザー・プロファイル・ロールを作成します。", otLoginUser);
    m_actOpen = NewAction("actOpen", "開く(&O)", "選択中のユーザー・プロファイル・ロールを開きます。", 17);
    m_actScript =
        NewAction("actScript", "スクリプト出力(&S)", "選択したオブジェクトのスクリプトを出力します。", 18);
    m_actDelete = NewAction("actDelete", "削除(&D)", "選択中のオブジェクトを削除します。", 41);
    for (const AccountAction& account : kAccountActions) {
        QAction* action = NewAction(account.Name, account.Caption, account.Hint, -1);
        // The table row is captured by value; its pointers refer to string literals, which live as
        // long as the program.
        connect(action, &QAction::triggered, this, [this, action, account] {
            AccountStatement(*action, QString::fromUtf8(account.Question),
                             QString::fromLatin1(account.Clause));
        });
        m_accountActions << action;
    }
    m_actExport = NewAction("actExport", "エクスポート(&R)", "選択中のユーザーをエクスポートします。", 7);
    m_actExportdp =
        NewAction("actExportdp", "エクスポート DataPump(&F)", "選択中のユーザーをエクスポートします。", 124);
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);

    connect(m_actNew, &QAction::triggered, this, [this] {
        RunCommand(this, [this] {
            // The empty name asks for a new object. The type is taken at the click, so it follows
            // the page showing then.
            if (IObjectWindow* owner = OwnerForm(); owner && m_actNew->isEnabled())
                owner->OpenObject(EditorType(), QString(), QString(), omDefine);
        });
    });
    connect(m_actOpen, &QAction::triggered, this, [this] { RunCommand(this, [this] { actOpenExecute(); }); });
    connect(m_actScript, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actScriptExecute(); }); });
    connect(m_actDelete, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actDeleteExecute(); }); });
    connect(m_actExport, &QAction::triggered, this, [this] { ExportSelectedUsers(ExportUsers); });
    connect(m_actExportdp, &QAction::triggered, this, [this] { ExportSelectedUsers(ExportdpUsers); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    m_mnuObject = new QMenu(QStringLiteral("ユーザー情報(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuObject->addActions({m_actNew, m_actOpen, m_actScript, m_actDelete});
    m_mnuObject->addSeparator();
    m_mnuObject->addActions(m_accountActions);
    m_mnuObject->addSeparator();
    m_mnuObject->addActions({m_actExport, m_actExportdp});
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));

    QToolBar* tolCmd = CommandBar({m_actNew, m_actOpen, m_actDelete, actRefresh, actExit});
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    m_pagUsrList = new QTabWidget(this);
    m_pagUsrList->setObjectName(QStringLiteral("pagUsrList"));
    // The icon number stored on each page also identifies it: PageIcon reads it back and the other
    // methods branch on it. The tab order must match the hints in PlaceList.
    for (const auto& [name, caption, icon] :
         {std::tuple{"tabUser", "ユーザー", otLoginUser}, std::tuple{"tabProfile", "プロファイル", otProfile},
          std::tuple{"tabRole", "ロール", otRole}}) {
        auto* page = new QWidget(m_pagUsrList);
        page->setObjectName(QString::fromLatin1(name));
        page->setProperty("pageIcon", icon);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_pagUsrList->addTab(page, TqzImageList::instance().Icon(icon), QString::fromUtf8(caption));
    }

    m_pnlFind = new QWidget(this);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    m_txtFind = new TqzStrEdit(m_pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->installEventFilter(this);
    auto* tolFind = new QToolBar(m_pnlFind);
    tolFind->setObjectName(QStringLiteral("tolFind"));
    m_btnFind = new QToolButton(tolFind);
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    m_btnFind->setIcon(TqzImageList::instance().Icon(23));
    m_btnFind->setToolTip(QStringLiteral("検索"));
    tolFind->addWidget(m_btnFind);
    connect(m_btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnFindClick(); }); });
    auto* findLayout = new QHBoxLayout(m_pnlFind);
    findLayout->setContentsMargins(0, 2, 0, 2);
    findLayout->addWidget(m_txtFind, 1);
    findLayout->addWidget(tolFind);

    m_lstObject = new TqzListView(this);
    m_lstObject->setObjectName(QStringLiteral("lstObject"));
    m_lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstObject->SetRowSelect(true);
    m_lstObject->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstObject->installEventFilter(this);
    connect(m_lstObject, &QTreeWidget::itemDoubleClicked, this, [this] { m_actOpen->trigger(); });
    connect(m_lstObject, &QTreeWidget::itemSelectionChanged, this, &TfrmUserList::UpdateActions);
    // For a scroll area Qt gives the position in viewport coordinates, so the viewport does the
    // mapping and not the list itself.
    connect(m_lstObject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_mnuObject->popup(m_lstObject->viewport()->mapToGlobal(at)); });
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged, when the list and the query do not exist yet. The controls move before the
    // reload, so the new page holds the list while it fills.
    connect(m_pagUsrList, &QTabWidget::currentChanged, this, [this] {
        PlaceList();
        RunCommand(this, [this] { Reload(this); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagUsrList, 1);
    // The signal from the first tab was not connected yet, so the controls are put on the first
    // page by hand.
    PlaceList();
    UpdateActions();
}

int TfrmUserList::PageIcon() const
{
    QWidget* page = m_pagUsrList->currentWidget();
    return page ? page->property("pageIcon").toInt() : otLoginUser;
}

int TfrmUserList::EditorType() const
{
    const int icon = PageIcon();
    // The users page carries otLoginUser, which is an icon and not the type its editor is
    // registered under. For profiles and roles the two numbers are the same.
    return icon == otLoginUser ? otUser : icon;
}

void TfrmUserList::PlaceList()
{
    QWidget* page = m_pagUsrList->currentWidget();
    // The cast relies on BuildControls giving each page a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    // Adding a widget to a layout on another page reparents it and takes it out of its former
    // layout, so the same two widgets travel from tab to tab.
    layout->addWidget(m_pnlFind);
    layout->addWidget(m_lstObject, 1);
    static const char* const hints[] = {"ユーザー名を検索", "プロファイル名を検索", "ロール名を検索"};
    // The bounds keep the index inside the three hints, even for the -1 of a tab widget with no
    // current page.
    m_txtFind->setToolTip(QString::fromUtf8(hints[qBound(0, m_pagUsrList->currentIndex(), 2)]));
    setTabOrder(m_txtFind, m_lstObject);
    // Qt hides a widget when its parent changes, so both have to be shown again.
    m_pnlFind->show();
    m_lstObject->show();
}

// Sets the enabled state of the commands from the page, the selection, the server version and the
// installed editors and exporters. Several handlers test isEnabled before they act, so the rules
// here also guard the commands themselves.
void TfrmUserList::UpdateActions()
{
    IObjectWindow* owner = OwnerForm();
    const bool selected = !m_lstObject->selectedItems().isEmpty();
    const bool users = PageIcon() == otLoginUser;
    // Without an owner the version counts as 0, which fails both version limits below.
    const int version = owner ? owner->DBVer() : 0;
    // The editors open once their subsystem has installed them.
    const bool editor = owner && owner->HasObjectEditor(EditorType());
    m_actNew->setIcon(TqzImageList::instance().Icon(PageIcon()));
    m_actNew->setEnabled(editor);
    m_actOpen->setEnabled(editor && selected);
    m_actScript->setEnabled(selected);
    m_actDelete->setEnabled(selected);
    // The limit is the one Reload uses before it reads ACCOUNT_STATUS.
    const bool account = users && selected && version >= 80000;
    for (QAction* action : m_accountActions)
        action->setEnabled(account);
    m_actExport->setEnabled(users && selected && ExportUsers);
    m_actExportdp->setEnabled(users && selected && ExportdpUsers && version >= 100000);
}

bool TfrmUserList::ListsObjects(int objType) const
{
    // Takes object types, hence otUser and not otLoginUser. The answer covers all three tabs,
    // whichever is showing.
    return objType == otUser || objType == otProfile || objType == otRole;
}

void TfrmUserList::Reload(QObject* /*sender*/)
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    UpdateCaption();
    m_lstObject->clear();
    // setHeaderLabels adds columns but does not remove any. Going from the ten profile columns to
    // the two role columns would otherwise leave eight old ones behind.
    m_lstObject->setColumnCount(0);

    const int page = PageIcon();
    QString sql;
    std::vector<TqzListColumn> columns;
    if (page == otLoginUser) {
        // An older server gets a blank under the same column name, so the query still returns six
        // fields and the status stays the last one, where the icon test looks for it.
        sql =
            QStringLiteral("SELECT USERNAME, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, CREATED, ") +
            (owner->DBVer() >= 80000 ? QStringLiteral("ACCOUNT_STATUS ")
                                     : QStringLiteral("' ' ACCOUNT_STATUS")) +
            QStringLiteral(" FROM DBA_USERS");
        columns = {{"ユーザー名", 160, false},   {"省略時表領域", 140, false}, {"一時表領域", 140, false},
                   {"プロファイル", 100, false}, {"作成日時", 160, false},     {"状態", 80, false}};
    } else if (page == otProfile) {
        // DBA_PROFILES has a row per profile and resource, and this turns the rows into columns.
        // DECODE yields the limit on the row of its resource and an empty string, which Oracle
        // treats as null, on the others; MAX ignores nulls and so returns that one limit. The
        // resources must keep the order of the column captions.
        sql = QStringLiteral("SELECT PROFILE");
        for (const char* resource : {"SESSIONS_PER_USER", "CPU_PER_SESSION", "CONNECT_TIME", "IDLE_TIME",
                                     "LOGICAL_READS_PER_SESSION", "PRIVATE_SGA", "COMPOSITE_LIMIT",
                                     "CPU_PER_CALL", "LOGICAL_READS_PER_CALL"})
            sql += QStringLiteral(", MAX(DECODE(RESOURCE_NAME, '") +
                   (QString::fromLatin1(resource) + QStringLiteral("',")).leftJustified(28) +
                   QStringLiteral("LIMIT, ''))");
        sql += QStringLiteral(" FROM DBA_PROFILES GROUP BY PROFILE");
        columns = {{"プロファイル名", 160, false}, {"ｾｯｼｮﾝ/ﾕｰｻﾞｰ", 100, true}, {"CPU/ｾｯｼｮﾝ", 100, true},
                   {"接続時間", 100, true},        {"待機時間", 100, true},    {"読込/ｾｯｼｮﾝ", 100, true},
                   {"占有SGAｻｲｽﾞ", 100, true},     {"総ﾘｿｰｽｺｽﾄ", 100, true},   {"CPU/ｺｰﾙPGM", 100, true},
                   {"読込/ｺｰﾙPGM", 100, true}};
    } else {
        sql = QStringLiteral("SELECT ROLE, PASSWORD_REQUIRED FROM DBA_ROLES");
        columns = {{"ロール名", 160, false}, {"パスワード要求", 140, false}};
    }
    QStringList headers;
    for (const TqzListColumn& column : columns)
        headers << QString::fromUtf8(column.Caption);
    // This also creates the columns, so it has to come before the widths and alignments are set.
    m_lstObject->setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        m_lstObject->setColumnWidth(i, columns[i].Width);
        m_lstObject->SetColumnAlignment(i, columns[i].Right ? Qt::AlignRight | Qt::AlignVCenter
                                                            : Qt::AlignLeft | Qt::AlignVCenter);
    }

    const QString find = AsciiUpper(m_txtFind->text());
    QStringList names;
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    // Puts the status message and the actions back on every way out, including an exception that
    // the catch below does not take. It is declared before the fill object, so C++ destroys it
    // afterwards.
    struct Restore
    {
        TfrmUserList* w;
        ~Restore()
        {
            if (frmMain)
                frmMain->SetDefMessage();
            w->UpdateActions();
        }
    } restore{this};
    TqzListFill fill(m_lstObject, m_qryObject, !AppOption.Progress);
    const int itemIcon = page == otLoginUser ? otUser : page;
    try {
        m_qryObject->setSQL(sql);
        // Escape ends the fetch early; the rows read so far stay, and only their names take part
        // in the logon match.
        for (m_qryObject->open(); !m_qryObject->eof() && !IsEscapePressed(); m_qryObject->next()) {
            const QString name = m_qryObject->fields(0).asString();
            // Collected before the filter, so the logon match does not depend on the find text.
            names << name;
            if (AppOption.Progress)
                repaint();
            // The find text may stand anywhere in the name: ot finds SCOTT. An empty text lets all
            // names through.
            if (!find.isEmpty() && !AsciiUpper(name).contains(find))
                continue;
            auto* item = new QTreeWidgetItem(m_lstObject);
            item->setText(0, name);
            const int count = m_qryObject->fieldCount();
            for (int i = 1; i < count; ++i)
                item->setText(i, m_qryObject->fields(i).asString());
            // Any status other than exactly OPEN changes the icon, so a user who is EXPIRED gets
            // the same one as a locked user.
            int icon = itemIcon;
            if (page == otLoginUser && m_qryObject->fields(count - 1).asString() != QLatin1String("OPEN"))
                icon = kLockedUserIcon;
            item->setIcon(0, TqzImageList::instance().Icon(icon));
            item->setData(0, Qt::UserRole, icon);
        }
    } catch (const EDatabaseError& e) {
        // The error ends the fetch but not the method: rows already added stay and are still
        // sorted and marked.
        ShowPrivilegeWarning(e);
    }
    m_lstObject->Sort();
    // A status such as "EXPIRED & LOCKED" shows whole.
    if (page == otLoginUser) {
        const int status = static_cast<int>(columns.size()) - 1;
        m_lstObject->resizeColumnToContents(status);
        // The caption's width of 80 is the minimum: contents of 130 give 130, contents of 50 give
        // 80.
        m_lstObject->setColumnWidth(status, std::max(columns.back().Width, m_lstObject->columnWidth(status)));
    }

    const QString logon = MatchLogonUser(owner->UserName(), names);
    for (int i = 0; i < m_lstObject->topLevelItemCount() && !logon.isEmpty(); ++i) {
        QTreeWidgetItem* item = m_lstObject->topLevelItem(i);
        // Replaces the icon chosen from the status. If the find text hid the logon user, no row
        // matches and nothing is marked.
        if (item->text(0) == logon) {
            item->setIcon(0, TqzImageList::instance().Icon(otLoginUser));
            item->setData(0, Qt::UserRole, otLoginUser);
        }
    }
}

void TfrmUserList::btnFindClick()
{
    // Save comes after the reload, so an exception leaving Reload skips it.
    if (m_txtFind->IsChanged())
        Reload(this);
    m_txtFind->Save();
}

// Returning true consumes the key, so the list or box does not handle it as well. In the find box
// Enter counts with any modifier, in the list only without one.
bool TfrmUserList::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_txtFind && enter) {
            RunCommand(this, [this] { btnFindClick(); });
            return true;
        }
        if (watched == m_lstObject && enter && key->modifiers() == Qt::NoModifier) {
            // A disabled action ignores trigger, so the key obeys the same rules as the menu.
            m_actOpen->trigger();
            return true;
        }
        if (watched == m_lstObject && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            m_actDelete->trigger();
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmUserList::actOpenExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || !m_actOpen->isEnabled())
        return;
    const int type = EditorType();
    SelectionLoop(*m_lstObject, false, [&](QTreeWidgetItem& item) {
        // An editor already open for the entry comes to the front and ends the walk there.
        if (!owner->OpenObject(type, QString(), item.text(0), AppOption.OpenMode))
            Abort();
        return LoopStep::Done;
    });
}

void TfrmUserList::actScriptExecute()
{
    if (!m_actScript->isEnabled())
        return;
    const int page = PageIcon();
    const int type = page == otLoginUser ? otUser : page;
    AdminScriptOutput(*this, *m_lstObject, [&](const QTreeWidgetItem& item) {
        TqzAdminScriptItem script;
        script.ObjectType = type;
        script.TypeName = GetObjectTypeName(type);
        script.Name = item.text(0);
        // The grants on every object the user owns.
        const QString name = item.text(0);
        // The name is captured by value because the function is returned inside the script item
        // and outlives this callback and its locals.
        script.WriteGrants = [name](TfrmObject& window, QIODevice& stream) {
            WriteSchemaGrants(window, name, stream);
        };
        return script;
    });
}

void TfrmUserList::actDeleteExecute()
{
    if (!m_actDelete->isEnabled())
        return;
    const int page = PageIcon();
    bool cascade = false;
    std::vector<TqzCheckItem> checks;
    // Oracle's DROP ROLE has no CASCADE clause, so roles get no check box and the flag stays false
    // for them.
    if (page != otRole)
        checks.push_back({QStringLiteral("CASCADE オプション"), &cascade});
    const QString verb = page == otLoginUser ? QStringLiteral("DROP USER ")
                         : page == otProfile ? QStringLiteral("DROP PROFILE ")
                                             : QStringLiteral("DROP ROLE ");
    // The checks hold a pointer to cascade and the statement reads it by reference at the time it
    // is built, so the variable must live until the loop ends.
    DeleteLoop(*m_lstObject, checks, [&](const QTreeWidgetItem& item) {
        return verb + QuoteIdentifier(item.text(0)) + (cascade ? QStringLiteral(" CASCADE") : QString());
    });
    UpdateActions();
}

void TfrmUserList::ExportSelectedUsers(const std::function<void(IObjectWindow*, const QString&)>& exporter)
{
    RunCommand(this, [&] {
        QString users;
        // Walks the rows rather than selectedItems, so the names come in list order. Each name
        // ends with a line break: HR and SCOTT give HR\r\nSCOTT\r\n.
        for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i)
            if (QTreeWidgetItem* item = m_lstObject->topLevelItem(i); item->isSelected())
                users += item->text(0) + QStringLiteral("\r\n");
        if (exporter && PageIcon() == otLoginUser && !users.isEmpty())
            exporter(OwnerForm(), users);
    });
}

void TfrmUserList::AccountStatement(const QAction& action, const QString& question, const QString& clause)
{
    RunCommand(this, [&] {
        IObjectWindow* owner = OwnerForm();
        if (!owner || !action.isEnabled())
            return;
        // One question covers the whole selection, with No as the default button.
        if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        SelectionLoop(*m_lstObject, true, [&](QTreeWidgetItem& item) {
            // Each user gets a statement of its own, such as ALTER USER, the quoted name and
            // ACCOUNT LOCK. Oracle commits DDL at once, so users already changed stay changed if a
            // later one fails.
            owner->ExecuteSQL(QStringLiteral("ALTER USER ") + QuoteIdentifier(item.text(0)) + clause);
            return LoopStep::Done;
        });
        // Queries again so that the status column and the icons show the new state.
        Reload(this);
    });
}
