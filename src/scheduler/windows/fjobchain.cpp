/*
 * Edits a scheduler chain on a definition page and lists its rules and steps on two further pages.
 * The constructor creates the shared actions first, then the pages whose buttons and signals use
 * them. The page in front decides what those actions work on: ActiveList and ActiveFind return its
 * list and find box, or null on the definition page. Lists are refilled from the database, not
 * patched in place, so deleting items, running the chain and changing attributes end in a reload.
 * The definition goes from a row through LoadRow into the controls, and Current and Saved read it
 * back as records.
 */
#include "scheduler/windows/fjobchain.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/chainsql.h"
#include "scheduler/windows/fjobchainrule.h"
#include "scheduler/windows/fjobchainstep.h"
#include "scheduler/windows/fjobchangeattr.h"
#include "scheduler/windows/fjobrunchain.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Image indexes for the rows of the two lists; ShowPageData also puts the matching one on the New
// action.
constexpr int kImageRule = 170;
constexpr int kImageStep = 171;

struct ListColumn
{
    // UTF-8 bytes, which SetColumns decodes with fromUtf8.
    const char* Caption;
    int Width;
    // A column that is not shown is left out rather than hidden, so the ones after it move left.
    // Code that fills the rows must apply the same condition.
    bool Shown;
};

// Empties the list and gives it the shown columns only. The column count is set from the filtered
// headers before the widths, because a width can be set only on a column that exists.
void SetColumns(TqzListView* list, const QList<ListColumn>& columns)
{
    QStringList headers;
    QList<int> widths;
    for (const ListColumn& column : columns) {
        if (!column.Shown)
            continue;
        headers << QString::fromUtf8(column.Caption);
        widths << column.Width;
    }
    list->clear();
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setHeaderLabels(headers);
    for (int i = 0; i < widths.size(); ++i)
        list->setColumnWidth(i, widths.at(i));
}

// "owner.name" when the name is not empty.
QString Qualified(TqzQuery& row, int owner, int name)
{
    // Without the name the owner is dropped too, so a step that has no such object gets an empty
    // cell instead of a lone "HR.". With owner "HR" and name "P1" the result is "HR.P1".
    const QString object = row.fields(name).asString();
    return object.isEmpty() ? QString() : row.fields(owner).asString() + QLatin1Char('.') + object;
}

// Finds the text anywhere in the name, ignoring case: "ep1" matches "STEP10". An empty text lets
// all names through. The filter runs on rows already fetched, so it does not shorten the query.
bool Matches(const QString& find, const QString& name)
{
    return find.isEmpty() || name.toUpper().contains(find.toUpper());
}

} // namespace

const TqzJobEditorKind& TfrmJobChain::Kind()
{
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid for the constructor and Create, which both use it.
    static const TqzJobEditorKind kind{
        {QStringLiteral("CHAIN"), otJobChain, QStringLiteral("JOBCHAIN"), 52700, QSize(620, 420), true},
        QStringLiteral("JOB CHAIN"),
        QStringLiteral("チェーン"),
        sqlSelChain};
    return kind;
}

TfrmJobChain* TfrmJobChain::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                   TOpenMode mode)
{
    return Open<TfrmJobChain>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobChain::TfrmJobChain(TfrmObject& owner)
    : TqzJobRecordEditor<TChainInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobChain"));
    auto* page = new QVBoxLayout(tabDefine());
    auto* grid = new QGridLayout;
    m_txtEvaluationInterval = Track(new TqzStrEdit(tabDefine()));
    m_txtEvaluationInterval->setObjectName(QStringLiteral("txtEvaluationInterval"));
    grid->addWidget(new QLabel(QStringLiteral("再評価間隔"), tabDefine()), 0, 0);
    grid->addWidget(m_txtEvaluationInterval, 0, 1);
    m_txtComment = Track(new TqzStrEdit(tabDefine()));
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    grid->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()), 1, 0);
    grid->addWidget(m_txtComment, 1, 1);
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    grid->addWidget(m_chkEnabled, 2, 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    page->addStretch(1);

    m_actlstDelete = NewAction(QStringLiteral("actlstDelete"), QStringLiteral("削除(&D)"),
                               QStringLiteral("選択中のオブジェクトを削除します。"), 41);
    connect(m_actlstDelete, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actlstDeleteExecute(); }); });
    // One action serves both lists: actNewExecute looks at the page in front to choose a rule or a
    // step, and ShowPageData changes the icon to match.
    m_actNew = NewAction(QStringLiteral("actNew"), QStringLiteral("新規(&N)"),
                         QStringLiteral("新しいオブジェクトを作成します。"), otJobChain);
    connect(m_actNew, &QAction::triggered, this, [this] { RunCommand(this, [this] { actNewExecute(); }); });
    m_actlstOpen = NewAction(QStringLiteral("actlstOpen"), QStringLiteral("開く(&O)"),
                             QStringLiteral("選択中のオブジェクトを開きます。"), 17);
    connect(m_actlstOpen, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actlstOpenExecute(); }); });
    // This menu also pops up as the context menu of the two lists, so the list commands added here
    // are reachable from both places.
    mnuObject()->addSeparator();
    mnuObject()->addAction(m_actNew);
    mnuObject()->addAction(m_actlstOpen);
    mnuObject()->addAction(m_actlstDelete);

    // BuildListPage connects its buttons to the New, Open and Delete actions, so these must exist
    // before this call. It also sets the find box and list members through its reference
    // parameters.
    m_tabRule = BuildListPage(QStringLiteral("Rule"), m_txtRuleFind, m_lstRule);
    AddPage(m_tabRule, QStringLiteral("ルール"));
    m_tabStep = BuildListPage(QStringLiteral("Step"), m_txtStepFind, m_lstStep);
    AddPage(m_tabStep, QStringLiteral("ステップ"));
    BuildRunActions();
}

// Builds a page with a find box, buttons and a list. The prefix goes into the object names: "Rule"
// gives tabRule, txtRuleFind, btnRuleNew and lstRule. Since find and list are references to the
// caller's members, those members are set as soon as the widgets are created here.
QWidget* TfrmJobChain::BuildListPage(const QString& prefix, TqzStrEdit*& find, TqzListView*& list)
{
    auto* page = new QWidget(pagObject());
    page->setObjectName(QStringLiteral("tab") + prefix);
    auto* bar = new QHBoxLayout;
    find = new TqzStrEdit(page);
    find->setObjectName(QStringLiteral("txt") + prefix + QStringLiteral("Find"));
    find->SetWantReturns(false);
    connect(find, &QLineEdit::returnPressed, this, [this] { RunCommand(this, [this] { FindExecute(); }); });
    auto* search = new QPushButton(QStringLiteral("検索"), page);
    search->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("Find"));
    connect(search, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { FindExecute(); }); });
    // The button triggers the action and follows its enabled state, so UpdateActions needs to
    // handle only the action. The lambda captures locals by reference and must not be kept beyond
    // this call.
    const auto button = [&](const QString& caption, const QString& name, QAction* action) {
        auto* b = new QPushButton(caption, page);
        b->setObjectName(QStringLiteral("btn") + prefix + name);
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, b, &QWidget::setEnabled);
        return b;
    };
    auto* drop = new QPushButton(QStringLiteral("削除"), page);
    drop->setObjectName(QStringLiteral("btn") + prefix + QStringLiteral("Delete"));
    connect(drop, &QPushButton::clicked, m_actlstDelete, &QAction::trigger);
    connect(m_actlstDelete, &QAction::enabledChanged, drop, &QWidget::setEnabled);
    bar->addWidget(find, 1);
    bar->addWidget(search);
    bar->addWidget(button(QStringLiteral("新規"), QStringLiteral("New"), m_actNew));
    bar->addWidget(drop);
    bar->addWidget(button(QStringLiteral("開く"), QStringLiteral("Open"), m_actlstOpen));

    list = new TqzListView(page);
    list->setObjectName(QStringLiteral("lst") + prefix);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // Sends the list's key presses to eventFilter, which recognises the list by comparing it with
    // the members.
    list->installEventFilter(this);
    // The context menu lambda runs long after this call, so it holds its own copy of the pointer.
    // The position arrives in viewport coordinates, hence the mapping through the viewport.
    TqzListView* shown = list;
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, shown](const QPoint& at) { mnuObject()->popup(shown->viewport()->mapToGlobal(at)); });
    // The Open and Delete actions depend on the selection, so each change of it must refresh them.
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TfrmJobChain::UpdateActions);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { actlstOpenExecute(); }); });

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(list, 1);
    return page;
}

// Gives the lists Delete and Enter as shortcuts for the delete and open commands. Returning true
// consumes the key, so the list does not handle it a second time. This path does not look at the
// enabled state of the actions; the commands cope with an empty selection themselves.
bool TfrmJobChain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_lstRule || watched == m_lstStep)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            RunCommand(this, [this] { actlstDeleteExecute(); });
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { actlstOpenExecute(); });
            return true;
        }
    }
    return TqzJobEditor::eventFilter(watched, event);
}

void TfrmJobChain::ChangedIsNew()
{
    TqzJobEditor::ChangedIsNew();
    // Rules and steps belong to a chain that exists.
    for (QWidget* page : {m_tabRule, m_tabStep}) {
        // The index is -1 when the tab widget does not hold the page, and such a page is skipped.
        const int index = pagObject()->indexOf(page);
        if (index >= 0)
            pagObject()->setTabVisible(index, !IsNew());
    }
}

void TfrmJobChain::UpdateActions()
{
    TqzJobEditor::UpdateActions();
    // The chain itself can be dropped only from the definition page. On the other pages deletion
    // means the selected items, through m_actlstDelete.
    actDelete()->setEnabled(!IsNew() && IsActive(tabDefine()));
    const TqzListView* list = ActiveList();
    m_actlstDelete->setEnabled(list && !list->selectedItems().isEmpty());
    m_actlstOpen->setEnabled(m_actlstDelete->isEnabled());
    // BuildRunActions creates this action and the attribute action at the end of the constructor,
    // after the lists are connected to this method, so both are tested for null. Running also
    // requires a chain that exists and has no unsaved edits.
    if (m_actRun)
        m_actRun->setEnabled(!Modified() && !IsNew());
    if (m_actlstChangeAttribute)
        m_actlstChangeAttribute->setEnabled(list && list == m_lstStep && !list->selectedItems().isEmpty());
}

// Returns null on the definition page, so callers must test the result before using it.
TqzListView* TfrmJobChain::ActiveList() const
{
    if (IsActive(m_tabRule))
        return m_lstRule;
    if (IsActive(m_tabStep))
        return m_lstStep;
    return nullptr;
}

TqzStrEdit* TfrmJobChain::ActiveFind() const
{
    if (IsActive(m_tabRule))
        return m_txtRuleFind;
    if (IsActive(m_tabStep))
        return m_txtStepFind;
    return nullptr;
}

void TfrmJobChain::InitControls()
{
    m_txtEvaluationInterval->clear();
    m_txtComment->clear();
    m_chkEnabled->setChecked(false);
}

// Reads the row by position, so a change to the order of the selected columns must be made here
// too. The enabled flag arrives as text, and anything other than exactly "TRUE" leaves the box
// unchecked.
void TfrmJobChain::LoadRow(TqzQuery& row)
{
    m_txtEvaluationInterval->setText(row.fields(2).asString());
    m_txtComment->setText(row.fields(3).asString());
    m_chkEnabled->setChecked(row.fields(4).asString() == QLatin1String("TRUE"));
}

// A new field of the definition must be added here and also in InitControls, LoadRow, Current and
// Saved, or it will be missed in one of those steps.
QList<QWidget*> TfrmJobChain::TrackedControls() const
{
    return {m_txtEvaluationInterval, m_txtComment, m_chkEnabled};
}

void TfrmJobChain::CheckCompile()
{
    if (IsBlankText(ObjectName()))
        Refuse(QStringLiteral("名前を入力して下さい。"), txtName());
    if (IsBlankText(Schema()))
        Refuse(QStringLiteral("スキーマ名を入力して下さい。"), cmbSchema());
    TqzJobEditor::CheckCompile();
}

// The chain as the controls show it now, unsaved edits included. Saved fills the same fields from
// the remembered values, so the two must be kept in step.
TChainInf TfrmJobChain::Current() const
{
    auto inf = NamedRecord<TChainInf>();
    inf.sEvaluationInterval = m_txtEvaluationInterval->text();
    inf.sComment = m_txtComment->text();
    inf.bEnabled = Checked(m_chkEnabled);
    return inf;
}

// The counterpart of Current: after an edit to the comment, Current holds the new text while this
// still holds the one last saved.
TChainInf TfrmJobChain::Saved() const
{
    auto inf = NamedRecord<TChainInf>();
    inf.sEvaluationInterval = m_txtEvaluationInterval->SaveValue();
    inf.sComment = m_txtComment->SaveValue();
    inf.bEnabled = SavedChecked(m_chkEnabled);
    return inf;
}

// Queries again whenever it is called for a rule or step page. UpdateActions comes last because
// the rebuild empties the list and with it the selection.
void TfrmJobChain::ShowPageData()
{
    if (IsActive(m_tabRule))
        RebuildRules();
    else if (IsActive(m_tabStep))
        RebuildSteps();
    if (IsActive(m_tabRule) || IsActive(m_tabStep))
        m_actNew->setIcon(TqzImageList::instance().Icon(IsActive(m_tabRule) ? kImageRule : kImageStep));
    UpdateActions();
}

// Refills the rule list, keeping only names that match the find box. The old rows are removed
// before the query is opened, so a database error leaves an empty or partial list together with
// the warning, not outdated rows.
void TfrmJobChain::RebuildRules()
{
    SetColumns(
        m_lstRule,
        {{"名前", 150, true}, {"条件", 150, true}, {"アクション", 150, true}, {"コメント", 150, true}});
    const QString find = m_txtRuleFind->text();
    try {
        TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelListRule, TJobStructure(), DBVerEx()),
                                                    {Schema(), ObjectName()});
        // Closes the query on every way out of the block, including an exception while rows are
        // read. It does not delete the query.
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{query};
        for (; !query->eof(); query->next()) {
            const QString name = query->fields(1).asString();
            if (!Matches(find, name))
                continue;
            auto* item = new QTreeWidgetItem(m_lstRule);
            item->setIcon(0, TqzImageList::instance().Icon(kImageRule));
            // Field 0 is not displayed, so list column 0 takes field 1, the name, and column 3
            // takes field 4. The delete and open commands rely on the name being in column 0.
            for (int column = 0; column < 4; ++column)
                item->setText(column, query->fields(column + 1).asString());
        }
    } catch (const EDatabaseError& e) {
        ShowPrivilegeWarning(e);
    }
    m_lstRule->Sort();
}

// Refills the step list like RebuildRules, but with columns that depend on the database version.
// At 11010000 six columns are shown; at 11020001 from112 holds and from11202 does not, which gives
// nine; above that all ten appear.
void TfrmJobChain::RebuildSteps()
{
    const int version = DBVerEx();
    const bool from112 = version > 11019999;
    const bool from11202 = version > 11020001;
    SetColumns(m_lstStep, {{"名前", 150, true},
                           {"プログラム名", 150, true},
                           {"イベント・スケジュール名", 200, true},
                           {"資格証明", 100, from112},
                           {"宛先", 100, from112},
                           {"スキップ", 100, true},
                           {"一時停止", 120, true},
                           {"一時停止:開始前", 120, from11202},
                           {"リカバリ時に再起動", 150, true},
                           {"失敗時に再起動", 150, from112}});
    const QString find = m_txtStepFind->text();
    try {
        TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelListStep, TJobStructure(), version),
                                                    {Schema(), ObjectName()});
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{query};
        for (; !query->eof(); query->next()) {
            const QString name = query->fields(1).asString();
            if (!Matches(find, name))
                continue;
            // The texts must be added in the order of the columns above and under the same version
            // conditions, or values end up under the wrong header. Field numbers stay fixed while
            // list columns move: field 9 lands in column 5 when from112 holds and in column 3
            // otherwise.
            QStringList texts{name, Qualified(*query, 2, 3), Qualified(*query, 4, 5)};
            if (from112)
                texts << Qualified(*query, 6, 7) << query->fields(8).asString();
            texts << query->fields(9).asString() << query->fields(10).asString();
            if (from11202)
                texts << query->fields(11).asString();
            texts << query->fields(12).asString();
            if (from112)
                texts << query->fields(13).asString();
            auto* item = new QTreeWidgetItem(m_lstStep);
            item->setIcon(0, TqzImageList::instance().Icon(kImageStep));
            for (int column = 0; column < texts.size(); ++column)
                item->setText(column, texts.at(column));
        }
    } catch (const EDatabaseError& e) {
        // Rows added before the error stay in the list and are still sorted below. Other exception
        // types pass through to the caller.
        ShowPrivilegeWarning(e);
    }
    m_lstStep->Sort();
}

// Runs for both the search button and Enter in the find box. The saved value of the box is the
// text last searched for, so repeating the same search does nothing.
void TfrmJobChain::FindExecute()
{
    TqzStrEdit* find = ActiveFind();
    if (!find)
        return;
    // Only a changed text queries the database again.
    if (find->text() != find->SaveValue())
        Reload(find);
    // Saved only after the reload, so if the reload throws, the text is not recorded as searched.
    find->Save();
}

// Drops all selected rules or steps with one statement after a confirmation in which No is the
// default button.
void TfrmJobChain::actlstDeleteExecute()
{
    TqzListView* list = ActiveList();
    // The Delete key reaches this method even when the action is disabled, so the selection is
    // tested again here.
    if (!list || list->selectedItems().isEmpty())
        return;
    // The message box receives the address of this variable and ticking the option sets it, so it
    // must outlive the call.
    bool force = false;
    const TqzCheckList checks{{QStringLiteral("FORCE オプション"), &force}};
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    {
        // The enclosing block ends the wait cursor before the closing message is shown.
        const TqzSqlWaitCursor wait;
        QStringList names;
        // Walking the rows from top to bottom gives the names in displayed order, which
        // selectedItems does not promise.
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list->topLevelItem(i);
            if (item->isSelected())
                names << item->text(0);
        }
        const QString statement =
            list == m_lstRule ? ChainDropRulesStatement(Schema(), ObjectName(), names, force, DBVerEx())
                              : ChainDropStepsStatement(Schema(), ObjectName(), names, force, DBVerEx());
        Owner().ExecuteSQL(statement);
    }
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    Reload(m_actlstDelete);
}

void TfrmJobChain::actNewExecute()
{
    // On the definition page neither branch below applies and nothing opens. The empty item name
    // stands where actlstOpenExecute passes the name of a selected row.
    if (!m_actNew->isEnabled())
        return;
    if (IsActive(m_tabRule))
        TqzChainItemEditor::OpenItemEditor<TfrmJobRule>(Owner(), Schema(), ObjectName(), QString(),
                                                        AppOption.OpenMode);
    else if (IsActive(m_tabStep))
        TqzChainItemEditor::OpenItemEditor<TfrmJobStep>(Owner(), Schema(), ObjectName(), QString(),
                                                        AppOption.OpenMode);
}

void TfrmJobChain::actlstOpenExecute()
{
    TqzListView* list = ActiveList();
    if (!list)
        return;
    // The selection is copied first because the loop below deselects each row as it goes, which
    // would change a selection read along the way.
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            items << list->topLevelItem(i);
    struct DefaultMessage
    {
        // Restores the main window's message however the walk ends: after the last item, on Escape
        // or by an exception.
        ~DefaultMessage()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } reset;
    // An editor already open comes to the front and its quiet stop ends the walk; the items
    // not opened stay selected.
    for (int done = 0; done < items.size() && !IsEscapePressed(); ++done) {
        // The first number counts the items already opened, so three selected rows report 0, 1 and
        // 2 out of 3.
        if (frmMain)
            frmMain->SetLoopMessage(done, static_cast<int>(items.size()));
        QTreeWidgetItem* item = items.at(done);
        if (list == m_lstRule)
            TqzChainItemEditor::OpenItemEditor<TfrmJobRule>(Owner(), Schema(), ObjectName(), item->text(0),
                                                            AppOption.OpenMode);
        else
            TqzChainItemEditor::OpenItemEditor<TfrmJobStep>(Owner(), Schema(), ObjectName(), item->text(0),
                                                            AppOption.OpenMode);
        // Reached only when the editor opened without an exception, so what remains selected is
        // what has not been opened yet.
        item->setSelected(false);
    }
}

void TfrmJobChain::BuildRunActions()
{
    m_actRun = NewAction(QStringLiteral("actRun"), QStringLiteral("実行(&R)"),
                         QStringLiteral("オブジェクトを実行します。"), 28);
    AddToolAction(m_actRun);
    // insertAction places Run directly before Delete, whereas the attribute action below goes to
    // the end of the menu.
    mnuObject()->insertAction(actDelete(), m_actRun);
    connect(m_actRun, &QAction::triggered, this, [this] { RunCommand(this, [this] { actRunExecute(); }); });
    m_actlstChangeAttribute =
        NewAction(QStringLiteral("actlstChangeAttribute"), QStringLiteral("属性変更(&C)"),
                  QStringLiteral("選択中のオブジェクトの属性を変更します。"), -1);
    mnuObject()->addAction(m_actlstChangeAttribute);
    connect(m_actlstChangeAttribute, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actlstChangeAttributeExecute(); }); });
}

void TfrmJobChain::actRunExecute()
{
    // The same condition as in UpdateActions. Returning here happens before the guard object
    // exists, so a refused run does not reload the editor.
    if (IsNew() || Modified())
        return;
    // Whatever the answer and the outcome, the editor shows the chain as it is now.
    struct Reloaded
    {
        TfrmJobChain* editor;
        ~Reloaded()
        {
            // A destructor is noexcept by default and this one may run while another exception is
            // unwinding, so a step added here must not let an exception out.
            RunCommand(editor, [this] { editor->Reload(editor->m_actRun); });
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } reloaded{this};
    RunChainFromEditor(this, Owner(), Schema(), ObjectName());
}

void TfrmJobChain::actlstChangeAttributeExecute()
{
    if (!IsActive(m_tabStep) || m_lstStep->selectedItems().isEmpty())
        return;
    // The names are copied as text before the dialog because the reload that follows rebuilds the
    // list and destroys its items.
    QStringList steps;
    for (int i = 0; i < m_lstStep->topLevelItemCount(); ++i)
        if (m_lstStep->topLevelItem(i)->isSelected())
            steps << m_lstStep->topLevelItem(i)->text(0);
    // Whatever the answer and the outcome, the list shows the steps as they are now.
    struct Reloaded
    {
        TfrmJobChain* editor;
        ~Reloaded()
        {
            RunCommand(editor, [this] { editor->Reload(editor->m_actlstChangeAttribute); });
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } reloaded{this};
    // The guard above is already in place, so the list is reloaded even when this call throws.
    ChangeChainStepAttribute(this, Owner(), Schema(), ObjectName(), steps);
}
