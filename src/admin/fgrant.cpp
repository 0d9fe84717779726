#include "admin/fgrant.h"

#include "admin/frole.h"
#include "admin/fuser.h"
#include "browser/fobject.h"
#include "browser/qztoolform.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <deque>

namespace {

const QString kTitle = QStringLiteral("権限付与");
const QString kGrantSizeKey = QStringLiteral("GRANT");
constexpr int kHelpContext = 20800;
constexpr int kGrantWindowIcon = 91;
constexpr int kNameColumn = 0;
constexpr int kGrantOwnerColumn = 1;
constexpr int kFullPrivilegeRole = Qt::UserRole + 1;
constexpr int kTypeNameRole = Qt::UserRole + 2;

struct PrivilegeDef
{
    const char* Item;
    const char* Column; // of the held/grantable count query
    std::initializer_list<int> Types;
};

const PrivilegeDef kPrivileges[TfrmGrant::kPrivilegeCount] = {
    {"ALTER(定義変更権)", "ALT", {otTable, otSequence, otSynonym}},
    {"DELETE(データ削除権)", "DEL", {otTable, otView, otSynonym}},
    {"EXECUTE(プログラム実行権)",
     "EXE",
     {otProcedure, otFunction, otPackage, otPackageBody, otType, otTypeBody, otLibrary, otSynonym}},
    {"INDEX(索引作成権)", "IDX", {otTable, otSynonym}},
    {"INSERT(データ追加権)", "INS", {otTable, otView, otSynonym}},
    {"READ(ディレクトリ参照権)", "RED", {otDirectory}},
    {"REFERENCES(制約作成権)", "REF", {otTable, otSynonym}},
    {"SELECT(データ問合せ権)", "SEL", {otTable, otView, otSequence, otMaterializedView, otSynonym}},
    {"UPDATE(データ更新権)", "UPD", {otTable, otView, otSynonym}},
};

// Held and grantable counts of the nine privileges for one grantee on one object.
QString GranteeCountQuery(bool dbaMode)
{
    QStringList columns;
    for (int i = 0; i < TfrmGrant::kPrivilegeCount; ++i)
        columns << QStringLiteral("SUM(DECODE(PRIVILEGE, '%1', 1, 0)) %2")
                       .arg(TfrmGrant::PrivilegeName(i), QString::fromLatin1(kPrivileges[i].Column));
    for (int i = 0; i < TfrmGrant::kPrivilegeCount; ++i)
        columns << QStringLiteral("SUM(DECODE(GRANTABLE, 'YES', DECODE(PRIVILEGE, '%1', 1, 0), 0)) %2G")
                       .arg(TfrmGrant::PrivilegeName(i), QString::fromLatin1(kPrivileges[i].Column));
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
           (dbaMode
                ? QStringLiteral(" FROM DBA_TAB_PRIVS WHERE GRANTEE = :GRANTNAME AND OWNER = :OWNER AND "
                                 "TABLE_NAME = :TABNAME")
                : QStringLiteral(" FROM ALL_TAB_PRIVS WHERE GRANTEE = :GRANTNAME AND TABLE_SCHEMA = :OWNER "
                                 "AND TABLE_NAME = :TABNAME"));
}

// Every grant on one object, the privilege in full: a revoke names it as the server has it.
QString GrantListQuery(bool dbaMode)
{
    return dbaMode ? QStringLiteral(
                         "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = :OWNER "
                         "AND TABLE_NAME = :NAME")
                   : QStringLiteral("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                    "TABLE_SCHEMA = :OWNER AND TABLE_NAME = :NAME");
}

Qt::CheckState CountState(int count, int objects)
{
    if (count > 0 && count >= objects)
        return Qt::Checked;
    return count > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
}

bool IsNotGrantedByYou(const EDatabaseError& e)
{
    return e.errorCode() == 1927 || e.message().contains(QLatin1String("ORA-01927"));
}

} // namespace

QString TfrmGrant::PrivilegeName(int index)
{
    const QString item = QString::fromUtf8(kPrivileges[index].Item);
    return item.left(item.indexOf(QLatin1Char('('))).trimmed();
}

bool TfrmGrant::Applies(int index, int objectType)
{
    for (int type : kPrivileges[index].Types)
        if (type == objectType)
            return true;
    return false;
}

QString TfrmGrant::StatementObject(const TqzGrantObject& object)
{
    // A directory has no owner in a grant.
    if (object.ObjectType == otDirectory)
        return QStringLiteral("DIRECTORY ") + QuoteIdentifier(object.Name);
    return QuoteIdentifier(object.Schema) + QLatin1Char('.') + QuoteIdentifier(object.Name);
}

TfrmGrant* TfrmGrant::Create(TfrmObject& owner)
{
    if (auto* open = static_cast<TfrmGrant*>(
            FindOpenWindow(staticMetaObject, TqzToolForm::ToolCaption(kTitle, &owner))))
        return open;
    auto* window = new TfrmGrant(owner);
    try {
        window->CreateTaskButton();
        window->SetIconIndex(kGrantWindowIcon);
        window->SetTaskCaption(owner.ConnectionText());
        window->ShowUserList();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

TfrmGrant::TfrmGrant(TfrmObject& owner)
    : TqzForm(&owner, kGrantSizeKey)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("frmGrant"));
    setWindowTitle(TqzToolForm::ToolCaption(kTitle, &owner));
    setProperty("helpContext", kHelpContext);
    BuildControls();
    TqzForm::LoadWindowSize();
    if (frmMain)
        connect(frmMain->MdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
            // Every activation reads the object window's selection and the grants again.
            if (sub && sub->widget() == this)
                RunCommand(this, [this] {
                    GetObjectList();
                    ShowGrantList();
                });
        });
}

void TfrmGrant::BuildControls()
{
    const auto action = [this](const char* name, const QString& caption, const QString& hint, int image) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setStatusTip(hint);
        a->setIcon(TqzImageList::instance().Icon(image));
        a->setProperty("imageIndex", image);
        return a;
    };
    m_actExec = action("actExec", QStringLiteral("実行(&E)"), QStringLiteral("権限の付与を行います。"), 28);
    m_actExit = action("actExit", QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"), 42);
    connect(m_actExec, &QAction::triggered, this, [this] { Compile(m_actExec); });
    connect(m_actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    auto* menu = new QMenu(QStringLiteral("権限付与(&O)"), this);
    menu->setObjectName(QStringLiteral("mnuObject"));
    menu->addAction(m_actExec);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(menu));

    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->setIconSize(QSize(16, 16));
    tolCmd->addAction(m_actExec);
    tolCmd->addAction(m_actExit);

    const auto heading = [this](const QString& text, QWidget* body) {
        auto* panel = new QWidget(this);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        column->addWidget(new QLabel(text, panel));
        column->addWidget(body, 1);
        return panel;
    };
    m_lstUser = new TqzListView(this);
    m_lstUser->setObjectName(QStringLiteral("lstUser"));
    m_lstUser->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ")});
    m_lstUser->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstUser->setRootIsDecorated(false);
    m_lstUser->header()->resizeSection(1, 60);
    connect(m_lstUser, &QTreeWidget::itemSelectionChanged, this, [this] {
        RunCommand(this, [this] { lstUserClick(); });
        UpdateActions();
    });
    connect(m_lstUser, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { lstUserDblClick(); }); });

    m_chkGrant = new TqzCheckListBox(this);
    m_chkGrant->setObjectName(QStringLiteral("chkGrant"));
    for (const PrivilegeDef& def : kPrivileges)
        m_chkGrant->addItem(QString::fromUtf8(def.Item));
    connect(m_chkGrant, &TqzCheckListBox::ClickCheckL, this, [this] { SetModified(true); });
    connect(m_chkGrant, &TqzCheckListBox::ClickCheckR, this, [this] { SetModified(true); });

    m_lstGrant = new TqzListView(this);
    m_lstGrant->setObjectName(QStringLiteral("lstGrant"));
    m_lstGrant->setHeaderLabels({QStringLiteral("権限付与先"), QStringLiteral("権限名"),
                                 QStringLiteral("GRANT"), QStringLiteral("オブジェクト名")});
    m_lstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstGrant->setRootIsDecorated(false);
    m_lstGrant->header()->resizeSection(0, 140);
    m_lstGrant->header()->resizeSection(1, 120);
    m_lstGrant->header()->resizeSection(2, 124);
    m_lstGrant->setContextMenuPolicy(Qt::CustomContextMenu);
    m_popObj = new QMenu(this);
    m_popObj->setObjectName(QStringLiteral("popObj"));
    m_popRevoke = m_popObj->addAction(QStringLiteral("権限の取消(&R)"));
    m_popRevoke->setObjectName(QStringLiteral("popRevoke"));
    connect(m_popRevoke, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { popRevokeClick(); }); });
    connect(m_lstGrant, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popObj->popup(m_lstGrant->viewport()->mapToGlobal(at)); });
    m_lstGrant->installEventFilter(this);

    auto* top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(heading(QStringLiteral(" ユーザー一覧"), m_lstUser));
    top->addWidget(heading(QStringLiteral(" 権限一覧"), m_chkGrant));
    auto* body = new QSplitter(Qt::Vertical, this);
    body->addWidget(top);
    body->addWidget(heading(QStringLiteral(" 付与済みの権限"), m_lstGrant));
    body->setStretchFactor(0, 1);
    body->setStretchFactor(1, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tolCmd);
    column->addWidget(body, 1);
    resize(640, 520);
    UpdateActions();
}

bool TfrmGrant::eventFilter(QObject* watched, QEvent* e)
{
    // The Delete key in the grant list revokes the chosen grants.
    if (watched == m_lstGrant && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete && static_cast<QKeyEvent*>(e)->modifiers() == 0) {
        RunCommand(this, [this] { popRevokeClick(); });
        return true;
    }
    return TqzForm::eventFilter(watched, e);
}

void TfrmGrant::UpdateActions()
{
    m_actExec->setEnabled(!m_lstUser->selectedItems().isEmpty());
}

QString TfrmGrant::SelectedGrantee() const
{
    const QList<QTreeWidgetItem*> selected = m_lstUser->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TfrmGrant::ShowUserList()
{
    m_lstUser->clear();
    QStringList users;
    m_owner.GetUser(users, true);
    const QString me = m_owner.UserName();
    const auto add = [this](const QString& name, const QString& type, int icon) {
        auto* item = new QTreeWidgetItem(m_lstUser, {name, type});
        item->setIcon(0, TqzImageList::instance().Icon(icon));
        item->setData(0, Qt::UserRole, icon);
    };
    for (const QString& user : users)
        add(user, QStringLiteral("USER"), user == me ? otLoginUser : otUser);
    QStringList roles;
    m_owner.GetRole(roles);
    for (const QString& role : roles)
        add(role, QStringLiteral("ROLE"), otRole);
    m_lstUser->resizeColumnToContents(0);
}

void TfrmGrant::GetObjectList()
{
    m_items.clear();
    TqzListView* list = m_owner.lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            m_items << TqzGrantObject{item->text(kGrantOwnerColumn), item->text(kNameColumn),
                                      item->data(kNameColumn, Qt::UserRole).toInt()};
    }
}

void TfrmGrant::ShowGrantList()
{
    {
        const TqzSqlWaitCursor wait;
        m_lstGrant->clear();
        for (int i = 0; i < kPrivilegeCount; ++i) {
            m_chkGrant->SetStateL(i, Qt::Unchecked);
            m_chkGrant->SetStateR(i, Qt::Unchecked);
            m_chkGrant->SetItemEnabledL(i, false);
            m_chkGrant->SetItemEnabledR(i, false);
        }
        const QString sql = GrantListQuery(m_owner.DBAMODE());
        for (const TqzGrantObject& object : m_items) {
            TqzQuery* query = m_owner.OpenSQLWithParams(sql, {object.Schema, object.Name});
            try {
                for (; !query->eof(); query->next()) {
                    const QString privilege = query->fields(1).asString();
                    auto* row = new QTreeWidgetItem(m_lstGrant,
                                                    {query->fields(0).asString(), privilege,
                                                     query->fields(2).asString(), StatementObject(object)});
                    row->setData(0, kFullPrivilegeRole, privilege);
                    row->setData(0, kTypeNameRole, GetObjectTypeName(object.ObjectType));
                    row->setData(0, Qt::UserRole, object.ObjectType);
                }
            } catch (...) {
                query->close();
                throw;
            }
            query->close();
            // The boxes offered are those of every type selected.
            for (int i = 0; i < kPrivilegeCount; ++i)
                if (Applies(i, object.ObjectType))
                    m_chkGrant->SetItemEnabledL(i, true);
        }
        for (int i = 0; i < kPrivilegeCount; ++i)
            m_chkGrant->SetItemEnabledR(i, m_chkGrant->GetItemEnabledL(i));
        m_lstGrant->Sort();
        m_lstGrant->resizeColumnToContents(3);
    }
    lstUserClick();
}

void TfrmGrant::lstUserClick()
{
    const TqzSqlWaitCursor wait;
    const QString grantee = SelectedGrantee();
    if (grantee.isEmpty())
        return;
    int held[kPrivilegeCount] = {};
    int grantable[kPrivilegeCount] = {};
    const QString sql = GranteeCountQuery(m_owner.DBAMODE());
    for (const TqzGrantObject& object : m_items) {
        TqzQuery* query = m_owner.OpenSQLWithParams(sql, {grantee, object.Schema, object.Name});
        try {
            if (!query->eof())
                for (int i = 0; i < kPrivilegeCount; ++i) {
                    held[i] += query->fields(i).asString().toInt();
                    grantable[i] += query->fields(i + kPrivilegeCount).asString().toInt();
                }
        } catch (...) {
            query->close();
            throw;
        }
        query->close();
    }
    const int objects = static_cast<int>(m_items.size());
    for (int i = 0; i < kPrivilegeCount; ++i) {
        m_chkGrant->SetStateL(i, CountState(held[i], objects));
        m_chkGrant->SetStateR(i, CountState(grantable[i], objects));
    }
    m_chkGrant->Save();
    SetModified(false);
}

void TfrmGrant::Compile(QObject* /*sender*/)
{
    RunCommand(this, [this] { DoCompile(); });
}

void TfrmGrant::DoCompile()
{
    ExitActiveControl();
    const QString selected = SelectedGrantee();
    if (selected.isEmpty()) {
        ShowMessageBox(QStringLiteral("ユーザーを選択して下さい。"), MB_OK | MB_ICONWARNING);
        Abort();
    }
    if (ShowMessageBox(QStringLiteral("権限を付与しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString grantee = QuoteIdentifier(selected);
    const int total = static_cast<int>(m_items.size());
    {
        const TqzSqlWaitCursor wait;
        for (int k = 0; k < total; ++k) {
            if (IsEscapePressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(k + 1, total);
            const TqzGrantObject& object = m_items.at(k);
            const QString target = StatementObject(object);
            for (int i = 0; i < kPrivilegeCount; ++i) {
                if (!Applies(i, object.ObjectType) || !m_chkGrant->GetIsChangedLines(i) ||
                    !m_chkGrant->GetItemEnabledL(i))
                    continue;
                const QString sql =
                    m_chkGrant->GetStateL(i) == Qt::Checked
                        ? QStringLiteral("GRANT ") + PrivilegeName(i) + QStringLiteral(" ON ") + target +
                              QStringLiteral(" TO ") + grantee +
                              (m_chkGrant->GetStateR(i) == Qt::Checked ? QStringLiteral(" WITH GRANT OPTION")
                                                                       : QString())
                        : QStringLiteral("REVOKE ") + PrivilegeName(i) + QStringLiteral(" ON ") + target +
                              QStringLiteral(" FROM ") + grantee;
                try {
                    m_owner.ExecuteSQL(sql);
                } catch (const EDatabaseError& e) {
                    // A partial privilege cleared on an object where it was never granted.
                    if (!IsNotGrantedByYou(e))
                        throw;
                }
            }
        }
        if (frmMain)
            frmMain->SetDefMessage();
    }
    ShowGrantList();
    ShowMessageBox(QStringLiteral("権限を付与しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmGrant::popRevokeClick()
{
    const QList<QTreeWidgetItem*> rows = m_lstGrant->selectedItems();
    if (rows.isEmpty())
        return;
    std::deque<bool> ticks(2, false);
    TqzCheckList checks;
    checks.push_back({QStringLiteral("CASCADE CONSTRAINTS オプション"), &ticks[0]});
    checks.push_back({QStringLiteral("FORCE オプション"), &ticks[1]});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクト権限を取り消しますか？"), MB_YESNO | MB_ICONQUESTION,
                            checks) != IDYES)
        return;
    // In list order, first to last.
    QList<QTreeWidgetItem*> ordered;
    for (int i = 0; i < m_lstGrant->topLevelItemCount(); ++i)
        if (m_lstGrant->topLevelItem(i)->isSelected())
            ordered << m_lstGrant->topLevelItem(i);
    try {
        for (QTreeWidgetItem* row : ordered) {
            const QString sql = QStringLiteral("REVOKE ") + row->data(0, kFullPrivilegeRole).toString() +
                                QStringLiteral(" ON ") + row->text(3) + QStringLiteral(" FROM ") +
                                QuoteIdentifier(row->text(0)) +
                                (ticks[0] ? QStringLiteral(" CASCADE CONSTRAINTS") : QString()) +
                                (ticks[1] ? QStringLiteral(" FORCE") : QString());
            m_owner.ExecuteSQL(sql);
            delete row;
        }
    } catch (...) {
        // The list and the boxes show what the revokes before the failure left.
        ShowGrantList();
        throw;
    }
    // The boxes of the grantee follow what was revoked.
    ShowGrantList();
    ShowMessageBox(QStringLiteral("権限を取り消しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmGrant::lstUserDblClick()
{
    const QList<QTreeWidgetItem*> selected = m_lstUser->selectedItems();
    if (selected.isEmpty())
        return;
    const QTreeWidgetItem* item = selected.first();
    const int icon = item->data(0, Qt::UserRole).toInt();
    if (icon == otRole)
        m_owner.OpenObject(otRole, QString(), item->text(0), AppOption.OpenMode);
    else
        m_owner.OpenObject(otUser, QString(), item->text(0), AppOption.OpenMode);
}
