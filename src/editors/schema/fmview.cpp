/*
 * Edits a materialized view: its refresh settings and query, its rows, its storage, its grants and
 * its In-Memory settings. LoadDefine fills the controls and frames, then SaveControls and the
 * storage frame's Save record the state that later edits are compared with. IsCreate uses that
 * comparison to tell changes that need the view created again from those that GetSourceAlter can
 * write. CheckCompile must see valid input before either path, and it also fills the In-Memory
 * frame when its page is not the active one.
 */
#include "editors/schema/fmview.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/rgrant.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rstorage.h"
#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both limits are compared with DBVerEx. A connection reporting 12010002 passes the first and
// fails the second: it gets the In-Memory page, but neither the real-time box nor the
// statement-level button.
constexpr int kInMemoryVersion = 12010002;
constexpr int kOn122 = 12020001;

// Wraps a frame in a page of its own without margins. The page takes over the frame as its child,
// so the frame lives as long as the page; the page itself has no parent until AddPage receives it.
QWidget* FramePage(const char* name, QWidget* frame)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    frame->setParent(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return page;
}

} // namespace

const TqzEditorKind& TfrmMView::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("MATERIALIZED VIEW"), otMaterializedView,
                                    QStringLiteral("SNAP"), 11600, QSize(922, 426)};
    return kind;
}

TfrmMView* TfrmMView::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             int defTopRecord)
{
    // The record limit is handed to the condition frame through the callback, on the built editor,
    // rather than after Open has returned.
    return Open<TfrmMView>(EditorKind(), owner, schema, name, mode,
                           [&](TfrmMView& built) { built.m_fraWhere->SetDefTopRecord(defTopRecord); });
}

void TfrmMView::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // The storage and In-Memory clauses of the statement come out of the editor's frames, so a
    // script needs a built editor and not just the loaded definition.
    WriteScript(new TfrmMView(owner), schema, name, stream);
}

TfrmMView::TfrmMView(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmMView"));
    mnuObject()->setTitle(QStringLiteral("MATERIALIZED VIEW(&M)"));
    BuildDefinePage();
    BuildPages();
    // The controls are first set to an empty definition and then recorded, so a new view starts
    // with nothing counted as changed. Both calls need the pages built above.
    ShowDef(TqzMViewDef{});
    SaveControls();
}

TfrmMView::~TfrmMView()
{
    // The data frame asks its host while it goes, so it goes before the host part does.
    delete m_fraData;
    // Qt takes a deleted child out of its parent, so the splitter does not delete the frame a
    // second time.
    m_fraData = nullptr;
}

void TfrmMView::BuildDefinePage()
{
    m_actMVRefresh = NewAction(QStringLiteral("actMVRefresh"), QStringLiteral("更新(&F)"),
                               QStringLiteral("MATERIALIZED VIEWを更新します。"), 63);
    m_actMVRefresh->setToolTip(QStringLiteral("更新"));
    m_actMVRefresh->setProperty("hint", QStringLiteral("更新|MATERIALIZED VIEWを更新します。"));
    connect(m_actMVRefresh, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actMVRefreshExecute(); }); });

    auto* pnlRefresh = new QWidget(tabDefine());
    pnlRefresh->setObjectName(QStringLiteral("pnlRefresh"));
    const auto label = [pnlRefresh](const char* name, const QString& caption) {
        auto* lbl = new QLabel(caption, pnlRefresh);
        lbl->setObjectName(QString::fromLatin1(name));
        return lbl;
    };
    m_cmbType = new TqzComboBox(pnlRefresh);
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    // The order of the entries carries meaning: the index is stored as the definition's Method,
    // and RefreshStates takes index 1 for FAST. Inserting or sorting entries would change both.
    m_cmbType->addItems(
        {QStringLiteral("完全(COMPLETE)"), QStringLiteral("高速(FAST)"), QStringLiteral("強制(FORCE)")});
    m_cmbType->setMinimumWidth(160);

    // The three radio buttons share this parent, which is what makes them exclude one another.
    auto* modes = new QWidget(pnlRefresh);
    auto* modeRow = new QHBoxLayout(modes);
    modeRow->setContentsMargins(0, 0, 0, 0);
    m_rdoCommit = new TqzRadioButton(QStringLiteral("自動"), modes);
    m_rdoCommit->setObjectName(QStringLiteral("rdoCommit"));
    m_rdoDemand = new TqzRadioButton(QStringLiteral("手動"), modes);
    m_rdoDemand->setObjectName(QStringLiteral("rdoDemand"));
    m_rdoStatement = new TqzRadioButton(QStringLiteral("文レベル"), modes);
    m_rdoStatement->setObjectName(QStringLiteral("rdoStatement"));
    m_rdoStatement->setEnabled(false);
    m_chkUpdate = new TqzCheckBox(QStringLiteral("変更可能"), modes);
    m_chkUpdate->setObjectName(QStringLiteral("chkUpdate"));
    m_chkQueryComputation = new TqzCheckBox(QStringLiteral("リアルタイム"), modes);
    m_chkQueryComputation->setObjectName(QStringLiteral("chkQueryComputation"));
    for (QWidget* w : {static_cast<QWidget*>(m_rdoCommit), static_cast<QWidget*>(m_rdoDemand),
                       static_cast<QWidget*>(m_rdoStatement)})
        modeRow->addWidget(w);
    modeRow->addSpacing(24);
    modeRow->addWidget(m_chkUpdate);
    modeRow->addWidget(m_chkQueryComputation);
    modeRow->addStretch(1);

    m_txtStartDate = new TqzStrEdit(pnlRefresh);
    m_txtStartDate->setObjectName(QStringLiteral("txtStartDate"));
    m_txtNextDate = new TqzStrEdit(pnlRefresh);
    m_txtNextDate->setObjectName(QStringLiteral("txtNextDate"));
    m_btnRefresh = new QPushButton(m_actMVRefresh->icon(), m_actMVRefresh->text(), pnlRefresh);
    m_btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    m_btnRefresh->setToolTip(m_actMVRefresh->statusTip());
    // The button only triggers the action, so both run the same code. Its enabled state is copied
    // from the action in UpdateActions.
    connect(m_btnRefresh, &QPushButton::clicked, m_actMVRefresh, &QAction::trigger);

    auto* grid = new QGridLayout(pnlRefresh);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    grid->addWidget(label("lblType", QStringLiteral("更新方法")), 0, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_cmbType);
    typeRow->addStretch(1);
    typeRow->addWidget(m_btnRefresh);
    grid->addLayout(typeRow, 0, 1);
    grid->addWidget(label("lblMode", QStringLiteral("更新属性")), 1, 0);
    grid->addWidget(modes, 1, 1);
    grid->addWidget(label("lblStartDate", QStringLiteral("開始日時")), 2, 0);
    grid->addWidget(m_txtStartDate, 2, 1);
    grid->addWidget(label("lblNextDate", QStringLiteral("次回日時")), 3, 0);
    grid->addWidget(m_txtNextDate, 3, 1);
    grid->setColumnStretch(1, 1);

    m_fraQueryMemo = new TfraMemo(tabDefine());
    m_fraQueryMemo->setObjectName(QStringLiteral("fraQueryMemo"));
    // This is a plain callback and not a Qt signal, so a QSignalBlocker does not stop it by
    // itself. Testing the editor's own signalsBlocked() lets ShowDef fill the memo without the
    // text counting as an edit.
    m_fraQueryMemo->txtSQL()->OnChange = [this](TEditor*) {
        if (!signalsBlocked())
            RefreshChanged();
    };

    auto* column = new QVBoxLayout(tabDefine());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(pnlRefresh);
    column->addWidget(m_fraQueryMemo, 1);

    for (QWidget* control : {static_cast<QWidget*>(m_cmbType), static_cast<QWidget*>(m_rdoCommit),
                             static_cast<QWidget*>(m_rdoDemand), static_cast<QWidget*>(m_rdoStatement),
                             static_cast<QWidget*>(m_chkUpdate), static_cast<QWidget*>(m_chkQueryComputation),
                             static_cast<QWidget*>(m_txtStartDate), static_cast<QWidget*>(m_txtNextDate)})
        WatchChanges(control);
    // The activated and clicked signals come only from the user's actions, not from
    // setCurrentIndex or setChecked. Code that sets these controls must therefore call
    // RefreshStates itself, as ShowDef does.
    connect(m_cmbType, &QComboBox::activated, this, &TfrmMView::RefreshStates);
    for (TqzRadioButton* button : {m_rdoCommit, m_rdoDemand, m_rdoStatement})
        connect(button, &QAbstractButton::clicked, this, &TfrmMView::RefreshStates);
}

void TfrmMView::BuildPages()
{
    m_tabData = new QWidget;
    m_tabData->setObjectName(QStringLiteral("tabData"));
    auto* dataLayout = new QVBoxLayout(m_tabData);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    m_splWhere = new QSplitter(Qt::Vertical, m_tabData);
    m_splWhere->setObjectName(QStringLiteral("splWhere"));
    m_fraWhere = new TfraWhere(TDataHostKind::MViewEditor, m_splWhere);
    m_fraWhere->setObjectName(QStringLiteral("pnlWhere"));
    m_fraData = new TfraData(this, m_splWhere);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    // Both queries of the data frame run on the owner's main connection.
    m_fraData->qryData().setConnection(Owner().dbsMain());
    m_fraData->qryLob().setConnection(Owner().dbsMain());
    // The rows of a materialized view are never edited here.
    m_fraData->btnUpdate()->setChecked(false);
    m_fraData->btnUpdate()->setEnabled(false);
    m_splWhere->addWidget(m_fraWhere);
    m_splWhere->addWidget(m_fraData);
    dataLayout->addWidget(m_splWhere);
    m_fraWhere->OnExec = [this] { Reload(this); };
    m_fraWhere->OnFieldList = [this] {
        // The window receives the condition frame's own list of shown columns, and the reload
        // after it brings the rows in line with that list.
        TfrmFieldList::ShowWindow(&Owner(), Schema(), ObjectName(), m_fraWhere->FShowFld());
        Reload(this);
    };
    m_fraWhere->OnRun = [this] { RunCommand(this, [this] { pagObjectChange(); }); };
    AddPage(m_tabData, QStringLiteral("データ"));

    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    m_tabStorage = FramePage("tabStorage", m_fraStorage);
    AddPage(m_tabStorage, QStringLiteral("領域情報"));

    m_fraGrant = new TfraGrant;
    m_fraGrant->setObjectName(QStringLiteral("fraGrant"));
    m_tabGrant = FramePage("tabGrant", m_fraGrant);
    AddPage(m_tabGrant, QStringLiteral("権限"));
    // This editor builds its privileges page by hand, so the base has to be told which page it is.
    SetPrivilegesPage(m_tabGrant);

    m_fraInMemory = new TfraInMemory;
    m_fraInMemory->setObjectName(QStringLiteral("fraInMemory"));
    m_tabInMemory = FramePage("tabInMemory", m_fraInMemory);
    AddPage(m_tabInMemory, QStringLiteral("IM列ストア"));
}

QWidget* TfrmMView::OpeningPage(TOpenMode mode) const
{
    // The data and grant modes open on their own pages; any other mode is left to the base.
    if (mode == omData)
        return m_tabData;
    if (mode == omGrant)
        return m_tabGrant;
    return TqzObjEditor::OpeningPage(mode);
}

QList<QWidget*> TfrmMView::ExistingOnlyPages() const
{
    // A view that does not exist yet has neither rows nor grants to show.
    return TqzObjEditor::ExistingOnlyPages() << m_tabData << m_tabGrant;
}

void TfrmMView::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    const int dbVerEx = Owner().DBVerEx();
    // The page is hidden, not removed, so the frame still exists on older databases and the code
    // that calls it needs no version test.
    pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), dbVerEx >= kInMemoryVersion);
    m_chkQueryComputation->setVisible(dbVerEx >= kOn122);
    m_rdoStatement->setVisible(dbVerEx >= kOn122);
    m_fraWhere->SetObject(Schema(), ObjectName());
}

// Puts a definition into the refresh controls and the query memo. The two dates are not touched
// here: LoadDefine writes them itself after this call.
void TfrmMView::ShowDef(const TqzMViewDef& def)
{
    // A negative method stands for no known choice, and the list then keeps its present entry.
    if (def.Method >= 0)
        m_cmbType->setCurrentIndex(def.Method);
    // Qt ignores setChecked(false) on the checked button of an exclusive group; checking another
    // one clears it. Going from Commit to Demand, the first line has no effect and the second
    // moves the mark.
    m_rdoCommit->setChecked(def.Mode == TMViewMode::Commit);
    m_rdoDemand->setChecked(def.Mode == TMViewMode::Demand);
    m_rdoStatement->setChecked(def.Mode == TMViewMode::Statement);
    if (def.Mode == TMViewMode::None) {
        // A mode such as NEVER leaves all three clear.
        for (TqzRadioButton* button : {m_rdoCommit, m_rdoDemand, m_rdoStatement}) {
            // With no other button to check, the mark goes away only while the exclusion is
            // switched off. It is switched on again at once, so the user's next click behaves
            // normally.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    m_chkUpdate->setChecked(def.Updatable);
    m_chkQueryComputation->setChecked(def.QueryComputation);
    TqzMemo* memo = m_fraQueryMemo->txtSQL();
    // The blocker holds until the method ends and covers each change made to the memo below.
    const QSignalBlocker block(this);
    memo->Lines()->Clear();
    // Line ends are unified before the split: "A\r\nB" becomes the two lines A and B, with no
    // stray carriage return that would end up in the statement.
    if (!def.Query.isEmpty())
        memo->SetLines(QString(def.Query)
                           .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                           .split(QLatin1Char('\n')));
    // Without this, an undo could take the user back past the loaded query to an empty memo.
    memo->EmptyUndoBuffer();
    memo->SetRowCol(0, 0);
    RefreshStates();
}

// Records the present values as the unchanged state. It has to run after the controls are filled,
// or the loaded values themselves would count as edits and IsCreate would ask for a new view.
void TfrmMView::SaveControls()
{
    m_cmbType->Save();
    m_chkUpdate->Save();
    m_rdoCommit->Save();
    m_rdoDemand->Save();
    m_rdoStatement->Save();
    m_txtStartDate->Save();
    m_txtNextDate->Save();
    // The memo's text is kept as a plain copy, which IsCreate compares with QueryText().
    m_querySave = QueryText();
}

QString TfrmMView::QueryText() const
{
    QStringList lines;
    const TEditorStrings* text = m_fraQueryMemo->txtSQL()->Lines();
    for (int i = 0; i < text->Count(); ++i)
        lines << text->Get(i);
    // Saved and current text are both built by this join, so they compare equal as long as no line
    // has changed.
    return lines.join(QLatin1Char('\n'));
}

TqzMViewDef TfrmMView::Edited() const
{
    TqzMViewDef def;
    def.Method = m_cmbType->currentIndex();
    // With none of the three checked the mode is None, the counterpart of the case that ShowDef
    // handles apart.
    def.Mode = m_rdoCommit->isChecked()      ? TMViewMode::Commit
               : m_rdoDemand->isChecked()    ? TMViewMode::Demand
               : m_rdoStatement->isChecked() ? TMViewMode::Statement
                                             : TMViewMode::None;
    def.Updatable = m_chkUpdate->isChecked();
    def.QueryComputation = m_chkQueryComputation->isChecked();
    def.StartDate = m_txtStartDate->text();
    def.NextDate = m_txtNextDate->text();
    def.Query = QueryText();
    return def;
}

TqzMViewTextFormat TfrmMView::TextFormat() const
{
    TqzMViewTextFormat format;
    format.DBVerEx = Owner().DBVerEx();
    // An empty option leaves the default that the format object already carries.
    if (!AppOption.DateFormat.isEmpty())
        format.DateFormat = AppOption.DateFormat;
    if (!AppOption.TimeOracle.isEmpty())
        format.TimeOracle = AppOption.TimeOracle;
    return format;
}

void TfrmMView::RefreshStates()
{
    const bool demand = m_rdoDemand->isChecked();
    const bool scheduled = demand || m_rdoStatement->isChecked();
    m_txtStartDate->setEnabled(scheduled);
    m_txtNextDate->setEnabled(scheduled);
    // The real-time box can be used only with refresh on demand. Disabling it does not clear its
    // mark, so Edited still reports a checked box.
    m_chkQueryComputation->setEnabled(demand);
    const bool fast = m_cmbType->currentIndex() == 1;
    m_rdoStatement->setEnabled(fast);
    // Only a fast refresh can run at statement level.
    if (!fast && m_rdoStatement->isChecked())
        m_rdoCommit->setChecked(true);
    UpdateActions();
}

void TfrmMView::RefreshChanged()
{
    RefreshStates();
    OnChange();
}

bool TfrmMView::LoadDefine()
{
    // An open edit in the condition frame is closed first, before the load below replaces the
    // frame's columns.
    if (IsActive(m_tabData))
        m_fraWhere->EndConditionEdit();
    // The storage frame needs this for new and existing views alike, since its Save and its source
    // methods run for both.
    m_fraStorage->Init(Schema(), ObjectName(), IsNew());
    if (!IsNew()) {
        const std::optional<TqzMViewLoad> load = LoadMView(Owner(), Schema(), ObjectName());
        // Leaving here keeps the controls and the recorded state as they were before the load.
        if (!load)
            return false;
        TqzMViewDef def = load->Def;
        // Without a refresh group the two dates stay as they were.
        if (!load->HasSchedule) {
            def.StartDate = m_txtStartDate->text();
            def.NextDate = m_txtNextDate->text();
        }
        ShowDef(def);
        m_txtStartDate->setText(def.StartDate);
        m_txtNextDate->setText(def.NextDate);
        ShowSegmentAttrs(*m_fraStorage, load->Storage);
        m_fraStorage->ShowDefine();

        // The condition frame gets the view's columns in their dictionary order, with the third
        // part of each entry left empty.
        QList<TDataHostColumn> columns;
        TqzQuery* query = Owner().OpenSQLWithParams(
            QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND "
                           "TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID"),
            {Schema(), ObjectName()});
        for (; !query->eof(); query->next())
            columns << TDataHostColumn{query->fields(0).asString(), query->fields(1).asString(), QString()};
        query->close();
        m_fraWhere->SetColumns(columns);
    }
    // The fresh values become the new reference only now, after all of them have been shown.
    SaveControls();
    m_fraStorage->Save();
    RefreshStates();
    // The source text includes the In-Memory clauses, so the frame must be filled before that text
    // is built. Otherwise it waits until its page is shown or CheckCompile fills it.
    if (IsActive(tabSource()) || SourceMode == smText)
        ShowInMemory();
    return true;
}

void TfrmMView::ShowInMemory()
{
    GTIMPTInf settings;
    settings.bUsed = false;
    m_fraInMemory->ShowData(TObjectType::MVIEW, Schema(), ObjectName(), QString(), QString(), settings,
                            IsNew());
}

void TfrmMView::ShowPageData()
{
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
    if (IsActive(m_tabInMemory))
        ShowInMemory();
    // A new view has no rows to query, so the data page is left alone.
    if (IsActive(m_tabData) && !IsNew()) {
        m_fraWhere->SetObject(Schema(), ObjectName());
        m_fraWhere->ShowData(*m_fraData);
    }
}

// Decides whether the change needs the view to be created again. The dates and the real-time box
// are not in the list: if only the next date was edited, nothing here answers yes for it, and the
// change is left to GetSourceAlter.
bool TfrmMView::IsCreate() const
{
    return TqzObjEditor::IsCreate() || m_fraStorage->IsCreate() || m_cmbType->IsChanged() ||
           m_chkUpdate->IsChanged() || m_rdoCommit->IsChanged() || m_rdoDemand->IsChanged() ||
           m_rdoStatement->IsChanged() || QueryText() != m_querySave;
}

QList<QWidget*> TfrmMView::DefinitionPages() const
{
    return {tabDefine(), m_tabStorage, m_tabInMemory};
}

void TfrmMView::CheckDefinition()
{
    // A next date needs a start date. A blank start with "SYSDATE + 1" as next is refused, while
    // two blank fields pass as a view without a schedule.
    if (m_txtStartDate->text().trimmed().isEmpty() && !m_txtNextDate->text().trimmed().isEmpty())
        Refuse(QStringLiteral("開始日時が指定されていません。"), m_txtStartDate);
    if (QueryText().trimmed().isEmpty())
        Refuse(QStringLiteral("問合せを入力して下さい。"), m_fraQueryMemo->txtSQL());
}

void TfrmMView::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    if (IsActive(tabDefine()))
        CheckDefinition();
    if (IsActive(m_tabStorage))
        m_fraStorage->Check();
    // For a new view this part runs only when In-Memory settings were entered; for an existing one
    // it always runs.
    if (m_fraInMemory->IsChange() || !IsNew()) {
        // The frame must hold the current settings before it checks them.
        if (!IsActive(m_tabInMemory))
            ShowInMemory();
        m_fraInMemory->Check();
        // The definition is checked here even if another page is in front, because a new view with
        // In-Memory settings still needs its query.
        if (IsNew())
            CheckDefinition();
    }
}

void TfrmMView::GetSourceCreate(QStringList& s)
{
    // The In-Memory clauses as for a new object: a re-created view gets its settings again.
    m_fraInMemory->SetIsNewObj(true);
    m_fraInMemory->SetIsForce(true);
    if (!IsNew())
        m_fraInMemory->SetIsDropCreate(true);
    QStringList inMemory;
    try {
        m_fraInMemory->GetSource(inMemory);
    } catch (...) {
        // The switches are put back before the error goes on. Left set, they would make the next
        // GetSourceAlter, which uses the same frame, write its clauses as for a new object.
        m_fraInMemory->SetIsNewObj(IsNew());
        m_fraInMemory->SetIsForce(false);
        m_fraInMemory->SetIsDropCreate(false);
        throw;
    }
    m_fraInMemory->SetIsNewObj(IsNew());
    m_fraInMemory->SetIsForce(false);
    m_fraInMemory->SetIsDropCreate(false);
    QStringList storage;
    m_fraStorage->GetSourceCreate(storage);
    // The name is given quoted and with its schema prefix, while the clauses come from the two
    // lists gathered above.
    s += MViewCreateLines(Edited(), GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()), inMemory,
                          storage, TextFormat());
}

void TfrmMView::GetSourceAlter(QStringList& s)
{
    QStringList storage;
    m_fraStorage->GetSourceAlterN(storage);
    // A move is asked for only when the compression differs from the saved state: saved off and
    // now on gives Compress, the reverse gives NoCompress, and no difference leaves None.
    TMViewCompressMove move = TMViewCompressMove::None;
    const bool compress = m_fraStorage->State().compress;
    if (compress != m_fraStorage->SavedState().compress)
        move = compress ? TMViewCompressMove::Compress : TMViewCompressMove::NoCompress;
    s += MViewAlterLines(Edited(), storage, move, Schema(), ObjectName(), TextFormat());
    // The rest of the storage changes and the In-Memory changes are added after the view's own
    // ALTER lines, and that order is kept in the finished text.
    m_fraStorage->GetSourceAlterP(s);
    m_fraInMemory->GetSource(s);
}

void TfrmMView::GetSourceDrop(QStringList& s)
{
    s += MViewDropLines(Schema(), ObjectName());
}

void TfrmMView::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}

void TfrmMView::GetSourceGrant(QStringList& s)
{
    // Read now, before the drop runs: the privileges the view carries at this moment.
    QList<TqzGrantRow> rows = LoadObjectGrants(Owner().Session(), Schema(), ObjectName());
    // The grants are written for the name the editor holds, whatever name the rows were read with.
    for (TqzGrantRow& row : rows)
        row.TableName = ObjectName();
    s += GrantLines(rows, Schema(), true);
}

void TfrmMView::AfterCompile()
{
    // The compiled settings become the In-Memory frame's saved state, so they are not taken for
    // pending changes afterwards.
    m_fraInMemory->SetSave(true);
}

void TfrmMView::ResetShownColumns()
{
    m_fraWhere->FShowFld().clear();
}

void TfrmMView::actMVRefreshExecute()
{
    // The action's state is tested again because this method can also be called directly, past the
    // menu and the button.
    if (!m_actMVRefresh->isEnabled())
        return;
    Owner().ExecuteSQL(MViewRefreshBlock(Schema(), ObjectName()));
    // This line is reached only when the refresh call has returned, so an exception from it skips
    // the success message.
    ShowMessageBox(QStringLiteral("更新しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmMView::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    // Until BuildDefinePage has made the action there is nothing further to set, and the controls
    // read below may not exist either.
    if (!m_actMVRefresh)
        return;
    // On the data page the delete action is switched off, so it cannot be used on the view while
    // its rows are in front. This replaces the state the base has just set.
    actDelete()->setEnabled(!IsNew() && !IsActive(m_tabData));
    // A manual refresh needs an existing view in demand mode with no pending edits, as it acts on
    // the view in the database and not on what the controls show.
    m_actMVRefresh->setEnabled(m_rdoDemand->isChecked() && !Modified() && !IsNew());
    m_btnRefresh->setEnabled(m_actMVRefresh->isEnabled());
}

QString TfrmMView::RecordLimitText() const
{
    // The text is empty as long as the condition frame has not been built.
    return m_fraWhere ? m_fraWhere->RecordLimitText() : QString();
}

IObjectWindow* TfrmMView::ObjectWindow() const
{
    return &Owner();
}
