/*
 * Builds and drives an editor in which group members are picked from a list of available objects
 * into a list of chosen ones. The type combo steers the rest: TypeChanged switches the schema, the
 * credential boxes and both lists, so InitControls and LoadRow run it before they fill in other
 * values. The chosen list is itself the working state, which ChosenMembers reads back for Current,
 * while m_loaded keeps the members as read from the database for Saved. AlterText hands both
 * records to GroupAlterText. For a new window group CheckCompile may set a flag on which
 * AfterCompile closes the form.
 */
#include "scheduler/windows/fjobgroup.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/groupsql.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kWindow = QStringLiteral("WINDOW");
const QString kSys = QStringLiteral("SYS");

// The count is set first, so each column exists before its width is set, and surplus columns go
// when the list shrinks from four to two.
void SetColumns(TqzListView* list, const QList<std::pair<QString, int>>& columns)
{
    list->setColumnCount(int(columns.size()));
    QStringList headers;
    for (const auto& column : columns)
        headers << column.first;
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i)
        list->setColumnWidth(i, columns.at(i).second);
}

} // namespace

// Built on the first call and then shared: Create takes the Editor part from it and the
// constructor passes the whole object to the base class.
const TqzJobEditorKind& TfrmJobGroup::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("GROUP"), otJobGroup, QStringLiteral("JOBGROUP"), 52600, QSize(820, 560), true},
        QStringLiteral("GROUP"),
        QStringLiteral("グループ"),
        sqlSelGroup};
    return kind;
}

TfrmJobGroup* TfrmJobGroup::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                   TOpenMode mode)
{
    return Open<TfrmJobGroup>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobGroup::TfrmJobGroup(TfrmObject& owner)
    : TqzJobRecordEditor<TGroupInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobGroup"));
    QWidget* page = tabDefine();
    auto* column = new QVBoxLayout(page);
    auto* head = new QGridLayout;
    m_cmbType = Track(new TqzComboBox(page));
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    // The order matters: InitControls, and LoadRow for an unknown type, fall back to index 0,
    // DB_DEST. The items are added before the signal is connected, because filling an empty combo
    // changes its current text and would run TypeChanged while the lists are still null.
    m_cmbType->addItems({QStringLiteral("DB_DEST"), QStringLiteral("EXTERNAL_DEST"), kWindow});
    connect(m_cmbType, &QComboBox::currentTextChanged, this,
            [this] { RunCommand(this, [this] { TypeChanged(); }); });
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), page));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    m_txtComment = Track(new TqzStrEdit(page));
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    head->addWidget(new QLabel(QStringLiteral("タイプ"), page), 0, 0);
    head->addWidget(m_cmbType, 0, 1);
    head->addWidget(m_chkEnabled, 0, 2);
    head->addWidget(new QLabel(QStringLiteral("コメント"), page), 1, 0);
    head->addWidget(m_txtComment, 1, 1, 1, 3);
    head->setColumnStretch(3, 1);
    column->addLayout(head);

    auto* grpMembers = new QGroupBox(QStringLiteral("メンバー選択"), page);
    grpMembers->setObjectName(QStringLiteral("grpMembers"));
    auto* members = new QVBoxLayout(grpMembers);
    m_grpCredentials =
        new TqzSchemaObjectGroup(QStringLiteral("使用する資格証明"), "grpCredentials", "cmbCreSchema",
                                 "cmbCreObject", TqzSchemaObjectGroup::Layout::Row, grpMembers);
    cmbCreSchema()->OnDropDown = [this] {
        RunCommand(this, [this] { FillDropDown(cmbCreSchema(), SchedulerUserNames(Owner())); });
    };
    // The names are asked for each time the box drops down, with the schema shown at that moment,
    // so a changed schema is not answered from an earlier list.
    cmbCreObject()->OnDropDown = [this] {
        RunCommand(this, [this] {
            const TqzSqlWaitCursor wait;
            FillDropDown(cmbCreObject(), SchedulerObjectNames(Owner(), cmbCreSchema()->currentText(),
                                                              QStringLiteral("CREDENTIAL")));
        });
    };
    members->addWidget(m_grpCredentials);

    auto* body = new QGridLayout;
    m_lstAll = NewRowList("lstAll", grpMembers);
    SetColumns(m_lstAll, {{QStringLiteral("所有者"), 120}, {QStringLiteral("オブジェクト名"), 160}});
    m_lstSelect = NewRowList("lstSelect", grpMembers);
    m_lstAll->installEventFilter(this);
    m_lstSelect->installEventFilter(this);
    // The clicked item is not passed on: both handlers work on whatever rows are selected.
    connect(m_lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(m_lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    // Runs only during construction, so it may capture by reference. The click handler inside
    // outlives the constructor and therefore copies the edit and list pointers.
    const auto findRow = [&](const char* name, const char* button, TqzListView* list) {
        auto* row = new QHBoxLayout;
        auto* edit = new QLineEdit(grpMembers);
        edit->setObjectName(QString::fromLatin1(name));
        edit->installEventFilter(this);
        auto* bar = new QToolBar(grpMembers);
        bar->setIconSize(QSize(16, 16));
        QToolButton* find = AddImageToolButton(bar, 23, QStringLiteral("選択可能オブジェクトを検索"));
        find->setObjectName(QString::fromLatin1(button));
        connect(find, &QToolButton::clicked, this,
                [this, edit, list] { RunCommand(this, [edit, list] { FindInListView(edit, list); }); });
        row->addWidget(edit, 1);
        row->addWidget(bar);
        return std::pair{row, edit};
    };
    auto [allFind, txtAllFind] = findRow("txtAllFind", "btnAllFind", m_lstAll);
    auto [selFind, txtSelFind] = findRow("txtSelFind", "btnSelFind", m_lstSelect);
    m_txtAllFind = txtAllFind;
    m_txtSelFind = txtSelFind;
    const auto bar = [&](const char* name) {
        auto* b = new QToolBar(grpMembers);
        b->setObjectName(QString::fromLatin1(name));
        b->setOrientation(Qt::Vertical);
        b->setIconSize(QSize(16, 16));
        return b;
    };
    QToolBar* insDel = bar("tolInsDel");
    QToolBar* upDown = bar("tolUpDown");
    m_tolUpDown = upDown;
    // The slot arrives as a member function pointer and is copied into the click handler, so one
    // lambda serves all eight buttons.
    const auto button = [this](QToolBar* on, int image, const char* hint, const char* name,
                               void (TfrmJobGroup::*slot)()) {
        QToolButton* b = AddImageToolButton(on, image, QString::fromUtf8(hint));
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QToolButton::clicked, this,
                [this, slot] { RunCommand(this, [this, slot] { (this->*slot)(); }); });
    };
    button(insDel, 34, "全て追加", "btnInsAll", &TfrmJobGroup::btnInsAllClick);
    button(insDel, 33, "追加", "btnIns", &TfrmJobGroup::btnInsClick);
    button(insDel, 32, "削除", "btnDel", &TfrmJobGroup::btnDelClick);
    button(insDel, 31, "全て削除", "btnDelAll", &TfrmJobGroup::btnDelAllClick);
    button(upDown, 37, "1番上へ", "btnUpTop", &TfrmJobGroup::btnUpTopClick);
    button(upDown, 35, "上へ", "btnUp", &TfrmJobGroup::btnUpClick);
    button(upDown, 36, "下へ", "btnDown", &TfrmJobGroup::btnDownClick);
    button(upDown, 38, "1番下へ", "btnDownLast", &TfrmJobGroup::btnDownLastClick);
    body->addWidget(new QLabel(QStringLiteral("選択可能メンバー"), grpMembers), 0, 0);
    body->addWidget(new QLabel(QStringLiteral("選択済メンバー"), grpMembers), 0, 2);
    body->addLayout(allFind, 1, 0);
    body->addLayout(selFind, 1, 2);
    body->addWidget(m_lstAll, 2, 0);
    body->addWidget(insDel, 2, 1, Qt::AlignCenter);
    body->addWidget(m_lstSelect, 2, 2);
    body->addWidget(upDown, 2, 3, Qt::AlignCenter);
    // Extra width goes to the two list columns in equal shares; the button columns 1 and 3 keep
    // their own size.
    body->setColumnStretch(0, 1);
    body->setColumnStretch(2, 1);
    members->addLayout(body, 1);
    column->addWidget(grpMembers, 1);
}

bool TfrmJobGroup::IsWindowGroup() const
{
    return m_cmbType->currentText() == kWindow;
}

// Run by the combo's signal and called directly by InitControls and LoadRow. It ends by emptying
// both lists, so chosen members must be added after it, not before.
void TfrmJobGroup::TypeChanged()
{
    OnChange();
    // m_schema is what allows the way back: an editor opened in SCOTT shows SYS while WINDOW is
    // chosen and SCOTT again after a switch to DB_DEST.
    cmbSchema()->SetCurrentTextAsIs(IsWindowGroup() ? kSys : m_schema);
    // Rows of a window group have no credential columns, so there is nothing to choose here.
    m_grpCredentials->setVisible(!IsWindowGroup());
    const TqzSqlWaitCursor wait;
    SetMemberList();
}

// Refills the available list for the current type and drops the chosen rows, whose cells were laid
// out for the former type and would be misread under another column count.
void TfrmJobGroup::SetMemberList()
{
    const QSignalBlocker blockAll(m_lstAll);
    const QSignalBlocker blockSelect(m_lstSelect);
    m_lstAll->clear();
    m_lstSelect->clear();
    // This layout is a contract with AppendChosen and ChosenMembers: two cells per row for a
    // window group, four otherwise with the credential pair first. Change all three together.
    if (IsWindowGroup())
        SetColumns(m_lstSelect, {{QStringLiteral("所有者"), 120}, {QStringLiteral("オブジェクト名"), 160}});
    else
        SetColumns(m_lstSelect, {{QStringLiteral("資格証明所有者"), 120},
                                 {QStringLiteral("資格証明名"), 160},
                                 {QStringLiteral("所有者"), 120},
                                 {QStringLiteral("オブジェクト名"), 160}});
    const TqzGroupAvailableQuery available = GroupAvailableQuery(m_cmbType->currentText(), DBVerEx());
    // LOCAL has no owner, so its first cell stays empty. It is added before the query runs and
    // thus heads the list.
    if (available.HasLocal)
        m_lstAll->addTopLevelItem(new QTreeWidgetItem(QStringList{QString(), QStringLiteral("LOCAL")}));
    // The parameters must match the statement: a schema is passed only where HasOwner says that
    // the SQL expects one.
    TqzQuery* query =
        Owner().OpenSQLWithParams(available.Sql, available.HasOwner ? QStringList{Schema()} : QStringList());
    // Closes the query on each way out of the function, including an exception while the rows are
    // read.
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    for (; !query->eof(); query->next())
        m_lstAll->addTopLevelItem(
            new QTreeWidgetItem(QStringList{query->fields(0).asString(), query->fields(1).asString()}));
}

// Writes one member in the current column layout. For a window group the credential fields are
// dropped: {C1, C2, SYS, W1} becomes the two cells SYS and W1, so callers need not clear them.
void TfrmJobGroup::AppendChosen(const TMemberDetails& member)
{
    const QStringList cells =
        IsWindowGroup() ? QStringList{member.sSchema, member.sObject}
                        : QStringList{member.sCreSchema, member.sCreObject, member.sSchema, member.sObject};
    m_lstSelect->addTopLevelItem(new QTreeWidgetItem(cells));
}

// The reverse of AppendChosen: cells go back into fields by position, and the row order becomes
// the member order. An empty list gives a count of 0.
TMemberInf TfrmJobGroup::ChosenMembers() const
{
    TMemberInf members;
    for (int i = 0; i < m_lstSelect->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_lstSelect->topLevelItem(i);
        TMemberDetails member;
        if (IsWindowGroup()) {
            member.sSchema = row->text(0);
            member.sObject = row->text(1);
        } else {
            // Relies on the field order of TMemberDetails: credential schema, credential object,
            // schema, object.
            member = {row->text(0), row->text(1), row->text(2), row->text(3)};
        }
        members.wDetails << member;
    }
    members.iMemberNum = int(members.wDetails.size());
    return members;
}

// Copies rows and leaves them in the available list, so the same object can be added again, for
// instance with another credential. The credential boxes are read as they stand now and stamped on
// each row added.
void TfrmJobGroup::InsertRows(bool all)
{
    for (int i = 0; i < m_lstAll->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_lstAll->topLevelItem(i);
        if (!all && !row->isSelected())
            continue;
        AppendChosen(
            {cmbCreSchema()->currentText(), cmbCreObject()->currentText(), row->text(0), row->text(1)});
    }
    OnChange();
}

void TfrmJobGroup::btnInsAllClick()
{
    InsertRows(true);
}

void TfrmJobGroup::btnInsClick()
{
    InsertRows(false);
}

void TfrmJobGroup::btnDelClick()
{
    // Goes backwards because taking a row out shifts the later ones up. Going forwards with rows 1
    // and 2 selected, removing row 1 would move row 2 to index 1 and the loop would step past it.
    // The taken item belongs to the caller, hence the delete.
    for (int i = m_lstSelect->topLevelItemCount() - 1; i >= 0; --i)
        if (m_lstSelect->topLevelItem(i)->isSelected())
            delete m_lstSelect->takeTopLevelItem(i);
    OnChange();
}

void TfrmJobGroup::btnDelAllClick()
{
    m_lstSelect->clear();
    OnChange();
}

// Empties the list, then puts the rows back in the order the function returns, which lists old
// indexes by new position. With rows A, B, C, a result of {0, 2, 1} gives A, C, B. Each index must
// occur exactly once: a row left out would be in no list and owned by nobody.
void TfrmJobGroup::Reorder(QList<int> (*order)(const QList<bool>&))
{
    OnChange();
    const QSignalBlocker block(m_lstSelect);
    QList<QTreeWidgetItem*> rows;
    QList<bool> selected;
    while (m_lstSelect->topLevelItemCount() > 0) {
        QTreeWidgetItem* row = m_lstSelect->topLevelItem(0);
        // Read before the row is taken out, because an item outside a tree has no selection state.
        selected << row->isSelected();
        rows << m_lstSelect->takeTopLevelItem(0);
    }
    for (int i : order(selected)) {
        m_lstSelect->addTopLevelItem(rows.at(i));
        // The selection can be restored only once the row is back in the tree. It lets the user
        // press the same button repeatedly to keep moving a row.
        rows.at(i)->setSelected(selected.at(i));
    }
}

// The four move handlers differ only in the order function they give to Reorder.
void TfrmJobGroup::btnUpTopClick()
{
    Reorder(OrderToTop);
}

void TfrmJobGroup::btnUpClick()
{
    Reorder(OrderUp);
}

void TfrmJobGroup::btnDownClick()
{
    Reorder(OrderDown);
}

void TfrmJobGroup::btnDownLastClick()
{
    Reorder(OrderToBottom);
}

// Returning true consumes the key, so the widget and the form do not handle it a second time.
// Other events go on to the base class filter.
bool TfrmJobGroup::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == m_txtAllFind || watched == m_txtSelFind)) {
            // The cast is sound because watched has just been found equal to one of the two
            // QLineEdit pointers.
            auto* edit = static_cast<QLineEdit*>(watched);
            RunCommand(this,
                       [this, edit] { FindInListView(edit, edit == m_txtAllFind ? m_lstAll : m_lstSelect); });
            return true;
        }
        if (enter && watched == m_lstAll) {
            RunCommand(this, [this] { btnInsClick(); });
            return true;
        }
        if (key == Qt::Key_Delete && watched == m_lstSelect) {
            RunCommand(this, [this] { btnDelClick(); });
            return true;
        }
    }
    return TqzJobEditor::eventFilter(watched, event);
}

void TfrmJobGroup::InitControls()
{
    // Filled only while empty, so a later run keeps the first schema even if TypeChanged has since
    // put SYS in the box.
    if (m_schema.isEmpty())
        m_schema = Schema();
    m_loaded = {};
    {
        // Blocked so that TypeChanged does not run from the signal and again from the call below.
        // The direct call is needed because selecting an index that is already current emits
        // nothing.
        const QSignalBlocker block(m_cmbType);
        m_cmbType->setCurrentIndex(0);
    }
    TypeChanged();
    m_cmbType->setEnabled(IsNew());
    // The members of an existing group keep the database's order: only a new one is ordered.
    m_tolUpDown->setEnabled(IsNew());
    cmbCreSchema()->setCurrentText(QString());
    cmbCreObject()->setCurrentText(QString());
    m_txtAllFind->clear();
    m_txtSelFind->clear();
    m_txtComment->clear();
    m_chkEnabled->setChecked(false);
}

void TfrmJobGroup::LoadRow(TqzQuery& row)
{
    // The picker's and the members' queries run on the same session: the row is read first.
    const int index = m_cmbType->findText(row.fields(2).asString());
    const bool enabled = row.fields(3).asString() == QLatin1String("TRUE");
    const QString comment = row.fields(5).asString();
    {
        const QSignalBlocker block(m_cmbType);
        // findText gives -1 for a type the combo does not hold; qMax turns that into index 0.
        m_cmbType->setCurrentIndex(qMax(0, index));
    }
    // Must come before the members are read, since it clears the chosen list and sets its columns
    // for this type.
    TypeChanged();
    m_chkEnabled->setChecked(enabled);
    m_txtComment->setText(comment);
    TqzQuery* members = Owner().OpenSQLWithParams(GetJobSQL(sqlSelGroupMember, TJobStructure(), DBVerEx()),
                                                  {Schema(), ObjectName()});
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{members};
    for (; !members->eof(); members->next()) {
        // A row with a null member adds nothing, neither to the list nor to m_loaded.
        if (members->fields(2).isNull())
            continue;
        const TMemberDetails member = SplitMember(members->fields(2).asString());
        // Each member goes both to the list and to m_loaded, so Current and Saved start from the
        // same members in the same order.
        AppendChosen(member);
        m_loaded.wDetails << member;
    }
    m_loaded.iMemberNum = int(m_loaded.wDetails.size());
}

// The member lists are not among these; the handlers that edit them call OnChange themselves.
QList<QWidget*> TfrmJobGroup::TrackedControls() const
{
    return {m_cmbType, m_chkEnabled, m_txtComment};
}

void TfrmJobGroup::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    // Cleared on each attempt, so consent given for an earlier one does not close the form after
    // this one.
    m_closeAfterCreate = false;
    // A window group is created in SYS, which this editor does not show afterwards.
    if (IsNew() && IsWindowGroup() && m_schema != kSys) {
        // Any answer but Yes aborts before the flag is set. The question is skipped when the
        // editor was opened in SYS, as the form can then stay open.
        if (ShowMessageBox(QStringLiteral("ウィンドウ・グループはSYSスキーマで作成される為、\r\n"
                                          "作成後に画面を終了します。\r\n宜しいですか？"),
                           MB_YESNO | MB_ICONWARNING) != IDYES)
            Abort();
        m_closeAfterCreate = true;
    }
}

TGroupInf TfrmJobGroup::Current() const
{
    auto inf = NamedRecord<TGroupInf>();
    inf.sGroupType = m_cmbType->currentText();
    inf.wMemberInf = ChosenMembers();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

// The counterpart of Current, with the same fields taken from the saved values of the controls and
// from m_loaded. A field added to one belongs in the other too, or the comparison in
// GroupAlterText sees a difference that nobody made.
TGroupInf TfrmJobGroup::Saved() const
{
    auto old = NamedRecord<TGroupInf>();
    old.sGroupType = m_cmbType->SaveValue();
    old.wMemberInf = m_loaded;
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    return old;
}

QString TfrmJobGroup::AlterText()
{
    return GroupAlterText(Current(), Saved(), DBVerEx());
}

void TfrmJobGroup::AfterCompile()
{
    if (!m_closeAfterCreate)
        return;
    // The flag is cleared before the form exits, and the new and modified states are reset so that
    // the exit action finds neither set.
    m_closeAfterCreate = false;
    SetIsNew(false);
    SetModified(false);
    actExitExecute();
    // Leaves by exception, so the steps that would follow in the caller are not carried out on a
    // form that has just been told to exit.
    Abort();
}
