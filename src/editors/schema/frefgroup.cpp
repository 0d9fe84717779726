/*
 * Edits a refresh group as a schedule, a few options and two lists: the members and the views that
 * can still join. LoadDefine() fills the controls, the move buttons shift rows between the lists,
 * and Edited() and Members() read the result back when a script is needed. There is no ALTER path:
 * BuildScript() makes a new group, remakes an existing one from the definition page, or runs the
 * source page's text after a destroy, and ends with a commit. Refreshing the group at once is a
 * separate action that works on the stored group, so it is disabled while there are unsaved
 * changes.
 */
#include "editors/schema/frefgroup.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editors/schema/refgroupddl.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads the references back from the rows: column 0 is the owner and column 1 the name, the same
// order in which Fill() writes them.
QList<TqzMViewRef> ListRefs(const TqzListView* list)
{
    QList<TqzMViewRef> refs;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        refs << TqzMViewRef{list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1)};
    return refs;
}

} // namespace

const TqzEditorKind& TfrmRefresh::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("REFRESH GROUP"), otRefreshGroup,
                                    QStringLiteral("REFRESH"), 11800, QSize(656, 386)};
    return kind;
}

TfrmRefresh* TfrmRefresh::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                 TOpenMode mode)
{
    return Open<TfrmRefresh>(EditorKind(), owner, schema, name, mode);
}

void TfrmRefresh::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // The script is made straight from the dictionary, without building an editor. A group that is
    // not found ends the call before anything is written.
    const std::optional<TqzRefreshGroupDef> def = LoadRefreshGroup(owner.Session(), schema, name);
    if (!def)
        return;
    const QList<TqzMViewRef> members = LoadRefreshMembers(owner.Session(), schema, name);
    const TqzScriptNaming naming(owner);
    WriteEditorScript(stream, RefreshMakeLines(naming.Prefix(schema) + QuoteIdentifier(name), members, *def));
}

TfrmRefresh::TfrmRefresh(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmRefresh"));
    BuildDefinePage();
}

TqzListView* TfrmRefresh::NewList(const char* name, QWidget* parent)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setColumnCount(2);
    list->setHeaderLabels({QStringLiteral("所有者"), QStringLiteral("オブジェクト名")});
    list->setColumnWidth(0, 120);
    list->setColumnWidth(1, 160);
    // Several rows can be selected at once; MoveItems() then moves them together.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetRowSelect(true);
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sends the list's key presses through eventFilter(), where Enter and Delete become moves.
    list->installEventFilter(this);
    return list;
}

void TfrmRefresh::BuildDefinePage()
{
    m_actUpdate = NewAction(QStringLiteral("actUpdate"), QStringLiteral("更新(&U)"),
                            QStringLiteral("リフレッシュグループ中のスナップショットを更新します。"), 63);
    connect(m_actUpdate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actUpdateExecute(); }); });
    AddToolAction(m_actUpdate);
    // The one action serves both the toolbar and the object menu, so enabling it in
    // UpdateActions() covers both places.
    mnuObject()->insertAction(actDelete(), m_actUpdate);

    QWidget* page = tabDefine();
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 8);

    // Schedule and options, then the rollback segment.
    auto* top = new QHBoxLayout;
    auto* grpRefresh = new QGroupBox(QStringLiteral("更新方法"), page);
    grpRefresh->setObjectName(QStringLiteral("grpRefresh"));
    auto* refreshGrid = new QGridLayout(grpRefresh);
    m_txtStartDate = new TqzStrEdit(grpRefresh);
    m_txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    m_txtNextDate = new TqzStrEdit(grpRefresh);
    m_txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    m_chk1 = new TqzCheckBox(QStringLiteral("更新前にマスタ側へ変更を反映させる"), grpRefresh);
    m_chk1->setObjectName(QStringLiteral("chk1"));
    // This is the default for a new group, because LoadDefine() sets the options just for an
    // existing one. It is set before the controls are watched, so it does not count as a change.
    m_chk1->setChecked(true);
    m_chk2 = new TqzCheckBox(QStringLiteral("更新時にコンフリクトを無視する"), grpRefresh);
    m_chk2->setObjectName(QStringLiteral("chk2"));
    auto* lblStartDate = new QLabel(QStringLiteral("開始日時"), grpRefresh);
    lblStartDate->setObjectName(QStringLiteral("lblStartDate"));
    auto* lblNextDate = new QLabel(QStringLiteral("次回日時"), grpRefresh);
    lblNextDate->setObjectName(QStringLiteral("lblNextDate"));
    refreshGrid->addWidget(lblStartDate, 0, 0);
    refreshGrid->addWidget(m_txtStartDate, 0, 1);
    refreshGrid->addWidget(lblNextDate, 1, 0);
    refreshGrid->addWidget(m_txtNextDate, 1, 1);
    refreshGrid->addWidget(m_chk1, 2, 0, 1, 2);
    refreshGrid->addWidget(m_chk2, 3, 0, 1, 2);
    // The four controls are of different classes, hence the casts to a common pointer type for the
    // loop.
    for (QWidget* control : {static_cast<QWidget*>(m_txtStartDate), static_cast<QWidget*>(m_txtNextDate),
                             static_cast<QWidget*>(m_chk1), static_cast<QWidget*>(m_chk2)})
        WatchChanges(control);
    top->addWidget(grpRefresh, 3);

    auto* grp = new QGroupBox(QStringLiteral("ロールバックセグメント情報"), page);
    grp->setObjectName(QStringLiteral("grp"));
    auto* rbsRow = new QHBoxLayout(grp);
    auto* lblRBS = new QLabel(QStringLiteral("領域名"), grp);
    lblRBS->setObjectName(QStringLiteral("lblRBS"));
    m_cmbRBS = new TqzDropDownComboBox(grp);
    m_cmbRBS->setObjectName(QStringLiteral("cmbRBS"));
    m_cmbRBS->SetEditable(true);
    m_cmbRBS->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbRBS->OnDropDown = [this] { RunCommand(this, [this] { cmbRBSDropDown(); }); };
    WatchChanges(m_cmbRBS);
    rbsRow->addWidget(lblRBS);
    rbsRow->addWidget(m_cmbRBS, 1);
    top->addWidget(grp, 2, Qt::AlignTop);
    column->addLayout(top);

    // The members beside the views that can still join, with the move buttons between.
    auto* pnlBody2 = new QWidget(page);
    pnlBody2->setObjectName(QStringLiteral("pnlBody2"));
    auto* body = new QGridLayout(pnlBody2);
    body->setContentsMargins(0, 0, 0, 0);
    auto* lblIdxCol = new QLabel(QStringLiteral("従属マテリアライズドビュー"), pnlBody2);
    lblIdxCol->setObjectName(QStringLiteral("lblIdxCol"));
    auto* lblTabCol = new QLabel(QStringLiteral("利用可能マテリアライズドビュー"), pnlBody2);
    lblTabCol->setObjectName(QStringLiteral("lblTabCol"));
    m_lstChild = NewList("lstChild", pnlBody2);
    m_lstSnap = NewList("lstSnap", pnlBody2);
    // A double click moves the selected rows just as the buttons do: from the available views into
    // the group, and in the next line back out.
    connect(m_lstSnap, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(m_lstChild, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });

    auto* pnlFind = new QWidget(pnlBody2);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findRow = new QHBoxLayout(pnlFind);
    findRow->setContentsMargins(0, 0, 0, 0);
    m_txtFind = new QLineEdit(pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->installEventFilter(this);
    auto* findBar = new QToolBar(pnlFind);
    findBar->setIconSize(QSize(16, 16));
    m_btnFind = AddImageToolButton(findBar, 23, QStringLiteral("利用可能マテリアライズドビューを検索"));
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    connect(m_btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnFindClick(); }); });
    findRow->addWidget(m_txtFind, 1);
    findRow->addWidget(findBar);
    auto* snapTitle = new QHBoxLayout;
    snapTitle->addWidget(lblTabCol);
    snapTitle->addWidget(pnlFind, 1);

    auto* moves = new QToolBar(pnlBody2);
    moves->setObjectName(QStringLiteral("tolMove"));
    moves->setOrientation(Qt::Vertical);
    moves->setIconSize(QSize(16, 16));
    // Makes one move button and ties it to the given member function, so the four buttons below
    // differ just in image, hint, name and handler.
    const auto move = [this, moves](int image, const QString& hint, const char* name,
                                    void (TfrmRefresh::*slot)()) {
        QToolButton* button = AddImageToolButton(moves, image, hint);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QToolButton::clicked, this, [this, slot] { (this->*slot)(); });
        return button;
    };
    m_btnInsAll = move(31, QStringLiteral("全て追加"), "btnInsAll", &TfrmRefresh::btnInsAllClick);
    m_btnIns = move(32, QStringLiteral("追加"), "btnIns", &TfrmRefresh::btnInsClick);
    m_btnDel = move(33, QStringLiteral("削除"), "btnDel", &TfrmRefresh::btnDelClick);
    m_btnDelAll = move(34, QStringLiteral("全て削除"), "btnDelAll", &TfrmRefresh::btnDelAllClick);

    body->addWidget(lblIdxCol, 0, 0);
    body->addLayout(snapTitle, 0, 2);
    body->addWidget(m_lstChild, 1, 0);
    body->addWidget(moves, 1, 1, Qt::AlignCenter);
    body->addWidget(m_lstSnap, 1, 2);
    body->setColumnStretch(0, 1);
    body->setColumnStretch(2, 1);
    column->addWidget(pnlBody2, 1);
}

// Turns keys into the matching button actions for the two lists and the find box. Returning true
// stops the key there; other events go on to the base class.
bool TfrmRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The main Enter key and the one on the keypad have different codes, so both are accepted.
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_lstSnap && enter) {
            btnInsClick();
            return true;
        }
        // Delete here takes the selected views out of the member list on screen; the stored group
        // changes when the script is run.
        if (watched == m_lstChild && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
        if (watched == m_txtFind && enter) {
            // The edit itself does nothing with the Enter.
            RunCommand(this, [this] { btnFindClick(); });
            return true;
        }
    }
    return TqzObjEditor::eventFilter(watched, event);
}

// Replaces the whole content: clear() also deletes the old items, so pointers to them must not be
// kept across a call.
void TfrmRefresh::Fill(TqzListView* list, const QList<TqzMViewRef>& refs)
{
    list->clear();
    for (const TqzMViewRef& ref : refs)
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{ref.Owner, ref.Name}));
    list->Sort();
}

bool TfrmRefresh::LoadDefine()
{
    if (!IsNew()) {
        const std::optional<TqzRefreshGroupDef> def =
            LoadRefreshGroup(Owner().Session(), Schema(), ObjectName());
        // The group is gone or was never there; the controls and lists stay as they were.
        if (!def)
            return false;
        m_txtStartDate->setText(def->StartDate);
        m_txtNextDate->setText(def->Interval);
        m_cmbRBS->setCurrentText(def->RollbackSegment);
        m_chk1->setChecked(def->PushDeferredRpc);
        m_chk2->setChecked(def->RefreshAfterErrors);
    }
    // Runs for a new group as well, so the list of available views is filled before the group
    // exists.
    const QList<TqzMViewRef> members = LoadRefreshMembers(Owner().Session(), Schema(), ObjectName());
    const QSignalBlocker childUpdates(m_lstChild);
    const QSignalBlocker snapUpdates(m_lstSnap);
    // The members just read are passed along so that the available views are worked out against
    // them; both lists come from the same reading.
    Fill(m_lstSnap, AvailableSnapshots(LoadSnapshots(Owner().Session()), members));
    Fill(m_lstChild, members);
    // No baselines are saved here, unlike in an editor that can alter: BuildScript() writes the
    // group out as a whole and does not ask which field changed.
    return true;
}

// The mirror of LoadDefine(): each field is taken from the control it was shown in, with Interval
// living in the next-date box. The texts are passed on unchanged.
TqzRefreshGroupDef TfrmRefresh::Edited() const
{
    TqzRefreshGroupDef def;
    def.StartDate = m_txtStartDate->text();
    def.Interval = m_txtNextDate->text();
    def.RollbackSegment = m_cmbRBS->currentText();
    def.PushDeferredRpc = m_chk1->isChecked();
    def.RefreshAfterErrors = m_chk2->isChecked();
    return def;
}

QList<TqzMViewRef> TfrmRefresh::Members() const
{
    // Gives the members in the order of the list on screen, including moves not yet stored.
    return ListRefs(m_lstChild);
}

void TfrmRefresh::GetSourceCreate(QStringList& s)
{
    // The make helper takes one finished name, prefixed and quoted here, while the destroy helper
    // below takes the schema and the name as separate, unquoted values.
    s += RefreshMakeLines(GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()), Members(), Edited());
}

void TfrmRefresh::GetSourceDrop(QStringList& s)
{
    s += RefreshDestroyLines(Schema(), ObjectName());
}

void TfrmRefresh::GetSourceDelete(QStringList& s)
{
    // Deleted at once: the destroy is committed with it.
    s << RefreshDeleteStatement(Schema(), ObjectName()) << QStringLiteral("/");
}

// Chooses the statements by the active page. An existing group edited on the source page, for
// example, gives the destroy lines, the text of the page, then COMMIT and a slash; a new one gives
// the same without the destroy.
QStringList TfrmRefresh::BuildScript()
{
    QStringList s;
    // An emptied source runs nothing: the group is never destroyed without its MAKE.
    if (SourceEmptied())
        return s;
    if (IsActive(tabDefine())) {
        // A new group needs just its MAKE. For an existing one the remake helper gets the raw
        // schema and name as well as the quoted form, since it both removes the old group and
        // makes the new one.
        if (IsNew())
            GetSourceCreate(s);
        else
            s += RefreshRemakeLines(Schema(), ObjectName(),
                                    GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()), Members(),
                                    Edited());
    } else if (IsActive(tabSource())) {
        // The old group has to go first, because the text on the page makes a group again,
        // normally under the same name.
        if (!IsNew())
            GetSourceDrop(s);
        s += SourceLines();
    }
    // The package's changes take effect with the commit.
    s << QStringLiteral("COMMIT") << QStringLiteral("/");
    return s;
}

void TfrmRefresh::actUpdateExecute()
{
    // A disabled QAction does not fire from the toolbar or menu, but this method can also be
    // called directly; the test holds the same rule for such calls.
    if (!m_actUpdate->isEnabled())
        return;
    Owner().ExecuteSQL(RefreshNowStatement(Schema(), ObjectName()));
    // Reached when the statement has returned; an exception from it skips the message.
    ShowMessageBox(QStringLiteral("最新の情報に更新しました。"), MB_OK | MB_ICONINFORMATION);
}

// Moves the selected rows, or every row when all is set, from one list to the other. All four
// buttons, the double clicks and the list keys end up here.
void TfrmRefresh::MoveItems(TqzListView* from, TqzListView* to, bool all)
{
    const QSignalBlocker fromUpdates(from);
    const QSignalBlocker toUpdates(to);
    // Runs from the last row down because taking a row shifts those after it. With rows 1 and 2 of
    // four selected, 2 goes first and 1 keeps its place; counting upwards, old row 2 would slip to
    // 1 and be passed over.
    for (int i = from->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = from->topLevelItem(i);
        if (!all && !item->isSelected())
            continue;
        // takeTopLevelItem() releases the item and the other list takes ownership, so it is
        // neither copied nor freed.
        to->addTopLevelItem(from->takeTopLevelItem(i));
    }
    // The rows were appended in reverse order; sorting puts them in place among those already
    // there.
    to->Sort();
    // The lists are not among the watched controls, and their signals are blocked here anyway, so
    // the change has to be reported by hand.
    OnChange();
}

void TfrmRefresh::btnInsClick()
{
    MoveItems(m_lstSnap, m_lstChild, false);
}

void TfrmRefresh::btnDelClick()
{
    MoveItems(m_lstChild, m_lstSnap, false);
}

// Takes every available view into the group, including those not selected.
void TfrmRefresh::btnInsAllClick()
{
    MoveItems(m_lstSnap, m_lstChild, true);
}

void TfrmRefresh::btnDelAllClick()
{
    MoveItems(m_lstChild, m_lstSnap, true);
}

void TfrmRefresh::btnFindClick()
{
    FindInListView(m_txtFind, m_lstSnap);
}

void TfrmRefresh::cmbRBSDropDown()
{
    // The segments are read and sorted at each drop-down, not once when the window opens. The box
    // is editable, so a name can also be typed without this query.
    QStringList segments;
    Owner().GetRBS(segments);
    segments.sort();
    FillDropDown(m_cmbRBS, segments);
}

void TfrmRefresh::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    // The refresh runs against the group as stored, so it needs one that exists and has no pending
    // edits; otherwise the user would refresh something other than what the window shows.
    m_actUpdate->setEnabled(!IsNew() && !Modified());
}
