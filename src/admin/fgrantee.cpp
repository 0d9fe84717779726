/*
 * Shows and edits what one grantee holds, in three searchable panels: roles, system privileges and
 * object privileges. FillCandidates lists the names that can be ticked, LoadGrants ticks those the
 * dictionary reports for the name given by the Grantee callback, and Save records that state as
 * the baseline. Ticks then pairs each line's present state with the baseline by row number, and
 * CreateLines and AlterLines turn the pairs into statement text without running it. Object
 * privileges work differently: they can only be revoked here, and popRevokeClick does so on the
 * database at once. The calls therefore belong in the order fill, load, save, and refilling a list
 * makes the old baseline meaningless.
 */
#include "admin/fgrantee.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzchklst.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <deque>

namespace {

constexpr int kGranteeFindImage = 23;
// Keeps GRANTABLE as data on the item, so that ObjLines can read it back without relying on the
// red text colour.
constexpr int kGrantableData = Qt::UserRole + 1;

const QString kRoles = QStringLiteral("SELECT ROLE FROM DBA_ROLES ORDER BY ROLE");
const QString kSysPrivs = QStringLiteral("SELECT NAME FROM SYSTEM_PRIVILEGE_MAP ORDER BY NAME");
// LoadTicks reads this query and kUserSys by column position: 0 is the name to tick, 1 is the YES
// that sets the right-hand box. Both must keep that order.
const QString kUserRoles = QStringLiteral(
    "SELECT GRANTED_ROLE, ADMIN_OPTION FROM DBA_ROLE_PRIVS WHERE GRANTEE = :NAME ORDER BY GRANTED_ROLE");
const QString kUserSys = QStringLiteral(
    "SELECT PRIVILEGE, ADMIN_OPTION FROM DBA_SYS_PRIVS WHERE GRANTEE = :NAME ORDER BY PRIVILEGE");
// Used when DBVer is below 120100, where DBA_TAB_PRIVS has no TYPE column. The type is derived
// from the privilege instead: READ or WRITE gives DIRECTORY, anything else stays blank. The
// columns match kUserObj one for one, so ShowObjPrivs reads either result the same way.
const QString kUserObjOld = QStringLiteral("SELECT OWNER, TABLE_NAME, RPAD(PRIVILEGE, 10), GRANTABLE, CASE "
                                           "WHEN TRIM(PRIVILEGE) IN ('READ', 'WRITE') "
                                           "THEN 'DIRECTORY' ELSE '' END AS TYPE FROM DBA_TAB_PRIVS WHERE "
                                           "GRANTEE = :NAME ORDER BY OWNER, TABLE_NAME, "
                                           "PRIVILEGE");
const QString kUserObj =
    QStringLiteral("SELECT OWNER, TABLE_NAME, RPAD(PRIVILEGE, 10), GRANTABLE, TYPE FROM "
                   "DBA_TAB_PRIVS WHERE GRANTEE = :NAME ORDER BY OWNER, TABLE_NAME, PRIVILEGE");

// Closes the query however the reading ends.
struct GranteeQueryClose
{
    TqzQuery* query;
    ~GranteeQueryClose()
    {
        // The query is closed but not deleted, so this guard does not own it.
        if (query)
            query->close();
    }
};

// The line of the list whose text is the name as the dictionary holds it: "Mixed Role" and
// MIXED ROLE are two roles.
int FindGranteeLine(const QListWidget* list, const QString& name)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == name)
            return i;
    // Callers must test for -1, since a granted name need not be among the listed candidates.
    return -1;
}

} // namespace

TfraGrantee::TfraGrantee(TfrmObject& owner, QWidget* parent)
    : QWidget(parent)
    , m_owner(owner)
    , m_chkRole(new TqzCheckListBox)
    , m_chkSys(new TqzCheckListBox)
    , m_lstObj(new QListWidget)
{
    setObjectName(QStringLiteral("fraGrantee"));
    m_chkRole->setObjectName(QStringLiteral("chkRole"));
    m_chkSys->setObjectName(QStringLiteral("chkSys"));
    m_lstObj->setObjectName(QStringLiteral("lstObj"));
    m_lstObj->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Without a frame, and with the button colour as background, the lists blend into their
    // panels. The palette is a copy, so it has to be set back on the list.
    for (QListWidget* list :
         {static_cast<QListWidget*>(m_chkRole), static_cast<QListWidget*>(m_chkSys), m_lstObj}) {
        list->setFrameShape(QFrame::NoFrame);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        list->setPalette(palette);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // BuildPanel also sets the edit and button members passed to it, so the three calls must come
    // before the find connections below, which use those pointers.
    row->addWidget(BuildPanel("pnlRoleBack", QStringLiteral("ロール / Admin Option"), "RFind",
                              QStringLiteral("ロールを検索"), m_txtRFind, m_btnRFind, m_chkRole),
                   1);
    row->addWidget(BuildPanel("pnlSysBack", QStringLiteral("システム権限 / Admin Option"), "SFind",
                              QStringLiteral("システム権限を検索"), m_txtSFind, m_btnSFind, m_chkSys),
                   1);
    row->addWidget(BuildPanel("pnlObjBack", QStringLiteral("オブジェクト権限"), "OFind",
                              QStringLiteral("オブジェクト権限を検索"), m_txtOFind, m_btnOFind, m_lstObj),
                   1);

    // Either box can change the admin state, so the red marking is refreshed first and the
    // optional OnChange callback is told afterwards.
    const auto changed = [this](TqzCheckListBox* list) {
        Recolour(list);
        if (OnChange)
            OnChange();
    };
    for (TqzCheckListBox* list : {m_chkRole, m_chkSys}) {
        connect(list, &TqzCheckListBox::ClickCheckL, this, [list, changed] { changed(list); });
        connect(list, &TqzCheckListBox::ClickCheckR, this, [list, changed] { changed(list); });
    }
    connect(m_chkRole, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (item && OnOpenRole)
            OnOpenRole(item->text());
    });

    m_popObj = new QMenu(this);
    m_popObj->setObjectName(QStringLiteral("popObj"));
    m_popRevoke = m_popObj->addAction(QStringLiteral("取消(&R)"));
    m_popRevoke->setObjectName(QStringLiteral("popRevoke"));
    connect(m_popRevoke, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { popRevokeClick(); }); });
    m_lstObj->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstObj, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        m_popRevoke->setEnabled(true);
        m_popObj->popup(m_lstObj->viewport()->mapToGlobal(at));
    });
    m_lstObj->installEventFilter(this);

    // The tick lists and the plain object list need different search helpers, which checkList
    // selects. The button and the Enter key of a panel share the same search.
    const auto find = [this](QLineEdit* edit, QListWidget* list, bool checkList) {
        RunCommand(this, [edit, list, checkList] {
            if (checkList)
                FindInCheckListBox(edit, list);
            else
                FindInListBox(edit, list);
        });
    };
    connect(m_btnRFind, &QToolButton::clicked, this, [this, find] { find(m_txtRFind, m_chkRole, true); });
    connect(m_txtRFind, &QLineEdit::returnPressed, this, [this, find] { find(m_txtRFind, m_chkRole, true); });
    connect(m_btnSFind, &QToolButton::clicked, this, [this, find] { find(m_txtSFind, m_chkSys, true); });
    connect(m_txtSFind, &QLineEdit::returnPressed, this, [this, find] { find(m_txtSFind, m_chkSys, true); });
    connect(m_btnOFind, &QToolButton::clicked, this, [this, find] { find(m_txtOFind, m_lstObj, false); });
    connect(m_txtOFind, &QLineEdit::returnPressed, this, [this, find] { find(m_txtOFind, m_lstObj, false); });
}

// Builds a title bar with search field above the given list. The edit and button come back through
// the reference parameters, and findName "RFind" names them txtRFind and btnRFind. The list
// arrives without a parent and becomes a child of the panel when it is added to the layout.
QWidget* TfraGrantee::BuildPanel(const char* name, const QString& title, const char* findName,
                                 const QString& hint, QLineEdit*& edit, QToolButton*& button, QWidget* list)
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QString::fromLatin1(name));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* titleBar = new QWidget(panel);
    auto* titleRow = new QHBoxLayout(titleBar);
    titleRow->setContentsMargins(2, 1, 2, 1);
    auto* label = new QLabel(title, titleBar);
    label->setMinimumWidth(60);
    titleRow->addWidget(label);
    edit = new QLineEdit(titleBar);
    edit->setObjectName(QStringLiteral("txt") + QString::fromLatin1(findName));
    titleRow->addWidget(edit, 1);
    button = new QToolButton(titleBar);
    button->setObjectName(QStringLiteral("btn") + QString::fromLatin1(findName));
    button->setToolTip(hint);
    button->setIcon(TqzImageList::instance().Icon(kGranteeFindImage));
    titleRow->addWidget(button);
    column->addWidget(titleBar);
    column->addWidget(list, 1);
    return panel;
}

// Refilling drops the ticks along with the lines, so LoadGrants has to follow. Names are gathered
// first and added together; if reading fails midway, that list stays empty.
void TfraGrantee::FillCandidates()
{
    const auto fill = [this](QListWidget* list, const QString& sql) {
        list->clear();
        TqzQuery* query = m_owner.OpenSQL(sql);
        const GranteeQueryClose close{query};
        QStringList names;
        for (; !query->eof(); query->next())
            names << query->fields(0).asString();
        list->addItems(names);
    };
    fill(m_chkRole, kRoles);
    fill(m_chkSys, kSysPrivs);
}

// Clears both boxes on each line, then ticks what the query returns. For example, rows CONNECT/NO
// and DBA/YES leave CONNECT ticked on the left only, and DBA ticked on both sides and shown in
// red.
void TfraGrantee::LoadTicks(TqzCheckListBox* list, const QString& sql)
{
    for (int i = 0; i < list->count(); ++i) {
        list->SetCheckedR(i, false);
        list->SetCheckedL(i, false);
    }
    TqzQuery* query = m_owner.OpenSQLWithParams(sql, {Grantee ? Grantee() : QString()});
    const GranteeQueryClose close{query};
    // This loop only adds ticks, so if a name comes back twice, once with YES and once with NO,
    // the admin tick stays whatever the row order.
    for (; !query->eof(); query->next()) {
        const int line = FindGranteeLine(list, query->fields(0).asString());
        if (line < 0)
            continue;
        list->SetCheckedL(line, true);
        if (query->fields(1).asString() == QLatin1String("YES"))
            list->SetCheckedR(line, true);
    }
    Recolour(list);
}

// Takes no new baseline; until Save is called, the tick pairs still compare against the previous
// one.
void TfraGrantee::LoadGrants()
{
    LoadTicks(m_chkRole, kUserRoles);
    LoadTicks(m_chkSys, kUserSys);
    ShowObjPrivs();
}

// Rebuilds the list from the dictionary. The line text is more than display: popRevokeClick hands
// it to ObjPrivRevokeStatement as the only description of the grant, so its layout must stay one
// that function can read.
void TfraGrantee::ShowObjPrivs()
{
    TqzQuery* query = m_owner.OpenSQLWithParams(m_owner.DBVer() < 120100 ? kUserObjOld : kUserObj,
                                                {Grantee ? Grantee() : QString()});
    const GranteeQueryClose close{query};
    m_lstObj->clear();
    for (; !query->eof(); query->next()) {
        const bool grantable = query->fields(3).asString() == QLatin1String("YES");
        auto* item =
            new QListWidgetItem(ObjPrivLineText(query->fields(0).asString(), query->fields(1).asString(),
                                                query->fields(2).asString(), query->fields(4).asString()),
                                m_lstObj);
        item->setData(kGrantableData, grantable);
        if (grantable)
            item->setForeground(Qt::red);
    }
}

void TfraGrantee::Recolour(TqzCheckListBox* list)
{
    // An empty brush removes the red again and returns the line to the list's normal text colour.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setForeground(list->GetCheckedR(i) ? QBrush(Qt::red) : QBrush());
}

// Two baselines are taken together: the one inside each list, set by its own Save, and the pairs
// kept here for Ticks. Updating just one would let IsChanged and the generated statements
// disagree.
void TfraGrantee::Save()
{
    const auto take = [](TqzCheckListBox* list, QList<QPair<bool, bool>>& saved) {
        list->Save();
        saved.clear();
        for (int i = 0; i < list->count(); ++i)
            saved << qMakePair(list->GetCheckedL(i), list->GetCheckedR(i));
    };
    take(m_chkRole, m_savedRole);
    take(m_chkSys, m_savedSys);
}

bool TfraGrantee::IsChanged() const
{
    return m_chkRole->IsChanged() || m_chkSys->IsChanged();
}

// Ticks a system privilege from code. An unlisted name is ignored, and admin false leaves an
// existing admin tick in place.
void TfraGrantee::TickSys(const QString& privilege, bool admin)
{
    const int line = FindGranteeLine(m_chkSys, privilege);
    if (line < 0)
        return;
    m_chkSys->SetCheckedL(line, true);
    if (admin)
        m_chkSys->SetCheckedR(line, true);
    Recolour(m_chkSys);
}

// Answers from the current tick, which may not have been applied to the database yet.
bool TfraGrantee::IsSysGranted(const QString& privilege) const
{
    const int line = FindGranteeLine(m_chkSys, privilege);
    return line >= 0 && m_chkSys->GetCheckedL(line);
}

// Baseline entries are matched by row, not by name. A line saved as (true, true) whose right box
// is now cleared gives Granted and WasGranted true, Admin false and WasAdmin true: the grant stays
// and only the admin option has changed.
QList<TqzGrantTick> TfraGrantee::Ticks(const TqzCheckListBox* list, const QList<QPair<bool, bool>>& saved)
{
    QList<TqzGrantTick> ticks;
    for (int i = 0; i < list->count(); ++i) {
        TqzGrantTick t;
        t.Name = list->item(i)->text();
        t.Granted = list->GetCheckedL(i);
        t.Admin = list->GetCheckedR(i);
        // A line the baseline does not know was not granted.
        t.WasGranted = i < saved.size() && saved.at(i).first;
        t.WasAdmin = i < saved.size() && saved.at(i).second;
        ticks << t;
    }
    return ticks;
}

QList<TqzGrantTick> TfraGrantee::RoleTicks() const
{
    return Ticks(m_chkRole, m_savedRole);
}

QList<TqzGrantTick> TfraGrantee::SysTicks() const
{
    return Ticks(m_chkSys, m_savedSys);
}

QList<TqzObjPrivLine> TfraGrantee::ObjLines() const
{
    QList<TqzObjPrivLine> lines;
    for (int i = 0; i < m_lstObj->count(); ++i)
        lines << TqzObjPrivLine{m_lstObj->item(i)->text(), m_lstObj->item(i)->data(kGrantableData).toBool()};
    return lines;
}

QStringList TfraGrantee::CreateLines() const
{
    return GranteeCreateLines(Grantee ? Grantee() : QString(), RoleTicks(), SysTicks(), ObjLines());
}

// Object privileges are left out, unlike in CreateLines, because revoking them takes effect
// immediately and leaves nothing pending.
QStringList TfraGrantee::AlterLines() const
{
    return GranteeAlterLines(Grantee ? Grantee() : QString(), RoleTicks(), SysTicks());
}

void TfraGrantee::popRevokeClick()
{
    // These pointers are valid only until ShowObjPrivs clears the list, so the reload has to stay
    // after the loop.
    QList<QListWidgetItem*> selected;
    for (int i = 0; i < m_lstObj->count(); ++i)
        if (m_lstObj->item(i)->isSelected())
            selected << m_lstObj->item(i);
    if (selected.isEmpty())
        return;
    bool cascade = false;
    bool force = false;
    // The dialog writes its answers through these two addresses. They are asked once and apply to
    // all selected lines.
    const TqzCheckList checks{{QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade},
                              {QStringLiteral("FORCE オプション"), &force}};
    if (ShowCheckMessageBox(QStringLiteral("オブジェクト権限を取り消しますか？"), MB_YESNO | MB_ICONQUESTION,
                            checks) != IDYES)
        return;
    const QString grantee = Grantee ? Grantee() : QString();
    bool allDone = true;
    for (QListWidgetItem* item : selected) {
        const QString sql = ObjPrivRevokeStatement(item->text(), grantee, cascade, force);
        // The first failure is shown and ends the loop.
        if (!RunCommand(this, [&] {
                const TqzSqlWaitCursor wait;
                m_owner.ExecuteSQL(sql);
            })) {
            allDone = false;
            break;
        }
    }
    if (allDone)
        ShowMessageBox(QStringLiteral("権限を取り消しました。"), MB_OK | MB_ICONINFORMATION);
    // Reloads after a failure too, because earlier revokes may have succeeded: if the third of
    // five fails, the first two are already gone and the last two were not tried.
    ShowObjPrivs();
}

bool TfraGrantee::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstObj && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a plain Delete revokes; with a modifier such as Shift the key goes on to the base
        // class. A handled key is consumed even when nothing is selected.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            RunCommand(this, [this] { popRevokeClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
