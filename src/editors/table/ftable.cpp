/*
 * Shows a table in an editor window, writes its script and applies the user's changes to the
 * database. LoadDefine fills the controls from the dictionary and takes snapshots; the GetSource
 * methods later compare controls with snapshots, or read them whole, to make ALTER or CREATE text.
 * CompileTable picks between the two, and where the table must be dropped and created again it
 * hands the work to RunRebuild, which keeps the rows in a copy and a recovery note in case of
 * failure. A note still present at the next load is offered by OfferRecovery. The same class also
 * runs without a window, in text mode, to produce scripts.
 */
#include "editors/table/ftable.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "browser/objectgrant.h"
#include "browser/objectscripttext.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/qzobjeditorrun.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rstorage.h"
#include "editors/table/tableactions.h"
#include "editors/table/tablecolumngrid.h"
#include "editors/table/tablecommands.h"
#include "editors/table/tablecompile.h"
#include "editors/table/tableddl.h"
#include "shell/eabort.h"
#include "shell/fprint.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "transfer/fdatagen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Measured on the scale of DBVerEx(), not on that of DBVer(), whose limits in this file are
// numbers such as 80000 and 120000.
constexpr int kInMemoryVersion = 12010002;
const QString kSizeKey = QStringLiteral("TABLE");
const QString kConstHeight = QStringLiteral("ConstHeight");
const QString kScriptEditorKey = QStringLiteral("TABLE");

// The list is built at the first call, so code that registers an appender during static
// initialisation finds it ready.
QList<QPair<QString, TfrmTable::TScriptAppender>>& Appenders()
{
    static QList<QPair<QString, TfrmTable::TScriptAppender>> appenders;
    return appenders;
}

// Sets a flag for the length of a scope and clears it on every way out.
struct FlagScope
{
    bool& flag;
    explicit FlagScope(bool& f)
        : flag(f)
    {
        flag = true;
    }
    ~FlagScope() { flag = false; }
};

} // namespace

// May stay unset: GetSourceCreate tests it and then leaves the key storage callback of its input
// empty.
TfrmTable::TKeyStorageLines TfrmTable::KeyStorageLines;

const TqzEditorKind& TfrmTable::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("TABLE"), otTable, kSizeKey, 10200, QSize(900, 600)};
    return kind;
}

TfrmTable* TfrmTable::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             int defTopRecord)
{
    // The callback receives the built editor, so the row limit is in place before the two helpers
    // below are made. A limit of zero or less leaves the editor's own default.
    auto* editor = Open<TfrmTable>(EditorKind(), owner, schema, name, mode, [&](TfrmTable& built) {
        if (defTopRecord > 0)
            built.m_defTopRecord = defTopRecord;
        // Editors that GetScript and LoadedCreateLines construct directly do not pass through here
        // and have neither of these helpers.
        new TTableCommands(built); // the data page and the commands of a shown window
        new TTableColumnGrid(built);
    });
    editor->SetReportList();
    return editor;
}

void TfrmTable::AddScriptAppender(const QString& key, TScriptAppender appender)
{
    // Removing first keeps one entry per key. A key registered again moves to the end of the list,
    // and so its appender runs last.
    RemoveScriptAppender(key);
    Appenders() << qMakePair(key, std::move(appender));
}

void TfrmTable::RemoveScriptAppender(const QString& key)
{
    Appenders().removeIf([&key](const auto& entry) { return entry.first == key; });
}

// Loads the table into an editor that is never shown, writes its script to the stream and lets the
// registered appenders add theirs. The editor comes from the batch when one is kept there,
// otherwise it is built here and destroyed on return unless the batch takes it.
void TfrmTable::GetScript(TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream)
{
    // Building the editor costs more than loading it: a batch of scripts keeps one.
    TqzScriptBatch* batch = TqzScriptBatch::Of(owner);
    std::unique_ptr<TfrmTable> table;
    if (batch)
        table.reset(qobject_cast<TfrmTable*>(batch->Take(kScriptEditorKey).release()));
    if (table) {
        AppOption.flgCallFromTbl = false; // as building one does
    } else {
        table.reset(new TfrmTable(owner));
        table->SetObjType(otTable);
        table->PrepareQueries();
    }
    table->ShowName(request.Schema, request.ObjectName);
    // Both new names are needed for a copy. With a new schema but an empty new name the script is
    // written for the table itself. The three Copy fields are assigned on every call, because a
    // kept editor still carries those of the previous request.
    const bool copy = !request.NewSchema.isEmpty() && !request.NewObjectName.isEmpty();
    table->CopySchema = copy ? request.NewSchema : QString();
    table->CopyTable = copy ? request.NewObjectName : QString();
    table->CopyIndex = copy && request.Index;
    // Must be set before ShowDefine: in text mode LoadDefine opens no recovery or leftover
    // messages and loads the In-Memory settings at once.
    table->SourceMode = smText;
    try {
        table->ShowDefine();
    } catch (const EAbort&) {
        return; // no such table: nothing is written
    }
    WriteEditorScript(stream, table->SourceLines());
    // Appenders run in the order of registration, after the editor's own text, and see the editor
    // with the table still loaded.
    for (const auto& entry : Appenders())
        entry.second(*table, request, stream);
    // Reached only after a successful load. An editor whose load was aborted has already been
    // destroyed by the return above and is not kept for the next script.
    if (batch && table->LoadsLikeNew())
        batch->Keep(kScriptEditorKey, std::move(table));
}

bool TfrmTable::LoadsLikeNew() const
{
    // Only a plain heap table leaves every control as the next load expects it: other
    // kinds show or fill controls (partitions, overflow, cluster columns) that a load of a
    // plain table does not set back.
    return m_fraStorage->GetStorageType() == ptNormal && !m_nested && m_typeName.isEmpty();
}

TfrmTable::TfrmTable(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmTable"));
    BuildDefinePage();
    BuildPages();
    BuildDataGenerateAction();
    // Building any editor of this class clears the flag, so code that builds a second one in the
    // middle of a compile has to put the value back, as LoadedCreateLines does.
    AppOption.flgCallFromTbl = false;
}

void TfrmTable::BuildDataGenerateAction()
{
    m_actDataGenerate = NewAction(QStringLiteral("actDataGenerate"), QStringLiteral("生成(&W)"),
                                  QStringLiteral("テーブルデータを自動生成します。"), 103);
    connect(m_actDataGenerate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actDataGenerateExecute(); }); });
    AddToolAction(m_actDataGenerate);
    mnuObject()->addAction(m_actDataGenerate);
}

void TfrmTable::actDataGenerateExecute()
{
    // A table that has not been created yet cannot be filled, so the command ends without a
    // message.
    if (IsNew())
        return;
    TfrmDataGenerate::ShowWindow(Owner(), cmbSchema()->currentText(), txtName()->text());
}

TfrmTable::~TfrmTable() = default;

// ---------------------------------------------------------------------------------------
// Controls

void TfrmTable::BuildDefinePage()
{
    // Lays out the definition page: a strip with the comment field and tool bar on top, and under
    // it a vertical splitter with the column grid above and the tree of constraints, indexes and
    // triggers below.
    QWidget* page = tabDefine();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    m_pnlFieldTop = new QWidget(page);
    m_pnlFieldTop->setObjectName(QStringLiteral("pnlFieldTop"));
    auto* top = new QHBoxLayout(m_pnlFieldTop);
    top->setContentsMargins(0, 0, 0, 0);
    auto* lblComment = new QLabel(QStringLiteral("コメント"), m_pnlFieldTop);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    m_txtComment = new TqzStrEdit(m_pnlFieldTop);
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    WatchChanges(m_txtComment);
    m_toolBar1 = new QToolBar(m_pnlFieldTop);
    m_toolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar1->setIconSize(QSize(16, 16));
    m_pnlFind = new QWidget(m_pnlFieldTop);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(m_pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblComment);
    top->addWidget(m_txtComment, 1);
    top->addWidget(m_toolBar1);
    top->addWidget(m_pnlFind);
    layout->addWidget(m_pnlFieldTop);

    m_spl1 = new QSplitter(Qt::Vertical, page);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->setChildrenCollapsible(false);
    // Another pointer to the splitter, not a widget of its own.
    m_pnlDefine = m_spl1;

    m_grdColumn = new TqzStringGrid(m_spl1);
    m_grdColumn->setObjectName(QStringLiteral("grdColumn"));
    m_grdColumn->SetColCount(TableCol::Count);
    m_grdColumn->SetFixedRows(1);
    m_grdColumn->SetFixedCols(0);
    // One header row and one empty row. The grid keeps an empty last row for the next new column,
    // and ColumnRows, LoadedRows and GridTextSet count on it.
    m_grdColumn->SetRowCount(2);
    m_grdColumn->SetHeader({QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"),
                            QStringLiteral("必須"), QStringLiteral("省略時値"), QStringLiteral("コメント")});
    m_grdColumn->verticalHeader()->setDefaultSectionSize(18);
    m_grdColumn->SetOptions(goEditing | goAlwaysShowEditor);
    m_grdColumn->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdColumn->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grdColumn->SetEditStyles(TableCol::Type, TqzGridEditStyle::gePickList);
    m_grdColumn->SetEditStyles(TableCol::NotNull, TqzGridEditStyle::geCheckBox);
    m_grdColumn->SetEditStyles(TableCol::Default, TqzGridEditStyle::geEllipsis);
    m_grdColumn->SetEditStyles(TableCol::Comment, TqzGridEditStyle::geEllipsis);
    // Widths for the columns before the comment, 540 in all. The comment column gets what is left
    // over in FormResize.
    const int widths[] = {180, 100, 100, 60, 100};
    for (int c = 0; c < 5; ++c)
        m_grdColumn->SetColWidths(c, widths[c]);
    m_grdColumn->OnGetPickListitems = [this](int col, int, QStringList& items) {
        if (col != TableCol::Type)
            return;
        // Asked of the database once; kept for the window's life.
        if (m_dataTypes.isEmpty())
            Owner().GetDataType(m_dataTypes, ObjType());
        // An answer that came back empty is not remembered as such: the next opening of the list
        // asks the database again.
        items = m_dataTypes;
    };
    m_grdColumn->OnSetEditText = [this](TqzStringGrid*, int col, int row, const QString&) {
        GridTextSet(col, row);
    };

    m_pnlConst = new QWidget(m_spl1);
    m_pnlConst->setObjectName(QStringLiteral("pnlConst"));
    auto* constLayout = new QVBoxLayout(m_pnlConst);
    constLayout->setContentsMargins(0, 0, 0, 0);
    m_lstConst = new TqzTreeView(m_pnlConst);
    m_lstConst->setObjectName(QStringLiteral("lstConst"));
    m_lstConst->setColumnCount(4);
    m_lstConst->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("タイプ"),
                                 QStringLiteral("パラメータ"), QStringLiteral("状態")});
    m_lstConst->header()->setObjectName(QStringLiteral("hedConst"));
    m_lstConst->setColumnWidth(0, 180);
    m_lstConst->setColumnWidth(1, 120);
    m_lstConst->setColumnWidth(2, 497);
    m_lstConst->setColumnWidth(3, 80);
    m_popConst = new QMenu(m_lstConst);
    m_popConst->setObjectName(QStringLiteral("popConst"));
    m_lstConst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstConst, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The menu is created empty, and while it has no entries a right click opens nothing.
        if (!m_popConst->isEmpty())
            m_popConst->popup(m_lstConst->viewport()->mapToGlobal(pos));
    });
    constLayout->addWidget(m_lstConst);
    // Fixes the order in the splitter: grid at index 0, tree at index 1. The stretch factors below
    // and the sizes in ApplyConstHeight go by these indexes.
    m_spl1->addWidget(m_grdColumn);
    m_spl1->addWidget(m_pnlConst);
    m_spl1->setStretchFactor(0, 2);
    m_spl1->setStretchFactor(1, 1);
    connect(m_spl1, &QSplitter::splitterMoved, this, [this] { FormResize(); });
    layout->addWidget(m_spl1, 1);
    // The viewport can change its width while the window does not, for instance when a vertical
    // scroll bar appears, so its own resize events are watched in eventFilter.
    m_grdColumn->viewport()->installEventFilter(this);
}

void TfrmTable::BuildPages()
{
    // Wraps a frame in a tab page without margins and adds the page to the window. The tab becomes
    // the frame's parent and so its owner; a null frame gives an empty page.
    const auto page = [this](const char* name, QWidget* frame, const QString& caption) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        if (frame) {
            frame->setParent(tab);
            layout->addWidget(frame);
        }
        AddPage(tab, caption);
        return tab;
    };
    // The data page's content is made by the data page itself (OnShowData).
    m_tabData = page("tabData", nullptr, QStringLiteral("データ"));
    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    m_tabStorage = page("tabStorage", m_fraStorage, QStringLiteral("領域情報"));
    m_fraGrant = new TfraGrant;
    m_fraGrant->setObjectName(QStringLiteral("fraGrant"));
    m_tabGrant = page("tabGrant", m_fraGrant, QStringLiteral("権限"));
    SetPrivilegesPage(m_tabGrant);
    m_fraCross = new TfraCross;
    m_fraCross->setObjectName(QStringLiteral("fraCross"));
    m_tabCross = page("tabCross", m_fraCross, QStringLiteral("相関"));
    m_fraInMemory = new TfraInMemory;
    m_fraInMemory->setObjectName(QStringLiteral("fraInMemory"));
    m_tabInMemory = page("tabInMemory", m_fraInMemory, QStringLiteral("IM列ストア"));
    // The page is created on every server and merely hidden on older ones, so m_fraInMemory can be
    // used elsewhere without a null test.
    pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), Owner().DBVerEx() >= kInMemoryVersion);
}

// Modes without a page of their own open on the definition page.
QWidget* TfrmTable::OpeningPage(TOpenMode mode) const
{
    switch (mode) {
    case omSource:
        return tabSource();
    case omData:
        return m_tabData;
    case omCross:
        return m_tabCross;
    case omGrant:
        return m_tabGrant;
    default:
        return tabDefine();
    }
}

// The storage and In-Memory pages are not added here: their settings can be filled in before the
// table exists and go into its CREATE statement.
QList<QWidget*> TfrmTable::ExistingOnlyPages() const
{
    return TqzObjEditor::ExistingOnlyPages() << m_tabData << m_tabGrant << m_tabCross;
}

void TfrmTable::ChangedIsNew()
{
    // The base class goes first, so that the visibility set below for the In-Memory tab is the one
    // that stands.
    TqzObjEditor::ChangedIsNew();
    if (m_actDataGenerate)
        m_actDataGenerate->setEnabled(!IsNew());
    // The In-Memory page stays hidden on servers without the column store.
    pagObject()->setTabVisible(pagObject()->indexOf(m_tabInMemory), Owner().DBVerEx() >= kInMemoryVersion);
}

// Called for each edit of a cell. With two rows, text in row 1 meets 1 == 2 - 1 and the grid grows
// to three rows; text in an earlier row, or clearing a cell, adds none.
void TfrmTable::GridTextSet(int col, int row)
{
    // Any text in a cell of the empty last row makes the next empty row.
    if (row == m_grdColumn->RowCount() - 1 && !m_grdColumn->Cells(col, row).isEmpty())
        m_grdColumn->SetRowCount(m_grdColumn->RowCount() + 1);
    OnChange();
}

// ---------------------------------------------------------------------------------------
// Size and layout

void TfrmTable::FormResize()
{
    // Gives the comment column the width the others leave. With a viewport of 700 and the starting
    // widths it is 700 - 25 - 540 = 135. With 500 the rest is -65, and the column gets 120 and
    // runs past the edge.
    int rest = m_grdColumn->viewport()->width() - 25;
    for (int c = 0; c < TableCol::Comment; ++c)
        rest -= m_grdColumn->columnWidth(c);
    m_grdColumn->SetColWidths(TableCol::Comment, rest < 0 ? 120 : rest);
}

void TfrmTable::resizeEvent(QResizeEvent* event)
{
    TqzObjEditor::resizeEvent(event);
    FormResize();
}

void TfrmTable::showEvent(QShowEvent* event)
{
    TqzObjEditor::showEvent(event);
    // The split can be applied only once the splitter has its real height, which is at the first
    // show. Later shows skip this, so a split the user has moved is kept.
    if (!m_shown) {
        m_shown = true;
        ApplyConstHeight();
        FormResize();
    }
}

void TfrmTable::ApplyConstHeight()
{
    // Without a saved height the tree gets a third: a total of 600 gives sizes 400 and 200. A
    // saved height larger than the total would make the upper size negative, which the max
    // prevents.
    const int total = m_spl1->height();
    const int height = GuiSettings::ReadInt(kSizeKey, kConstHeight, total / 3);
    m_spl1->setSizes({std::max(0, total - height), height});
}

void TfrmTable::SaveWindowSize()
{
    TqzObjEditor::SaveWindowSize();
    // Stored under the same key as ApplyConstHeight reads, so the next window opens with this
    // split.
    GuiSettings::WriteInt(kSizeKey, kConstHeight, m_pnlConst->height());
}

bool TfrmTable::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it goes on to the base class and is not swallowed here.
    if (watched == m_grdColumn->viewport() && event->type() == QEvent::Resize)
        FormResize();
    return TqzObjEditor::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Loading

void TfrmTable::PrepareQueries()
{
    // The statements follow the version of the owner's database (TTableLoader).
}

// Builds a new loader at each call, with the versions of the connection as they are then. Its
// callback holds the owner and not this editor, so the connection window must outlive the loader.
TTableLoader TfrmTable::Loader() const
{
    TfrmObject* owner = &Owner();
    return TTableLoader([owner](const QString& sql,
                                const QStringList& params) { return owner->OpenSQLWithParams(sql, params); },
                        owner->DBVer(), owner->DBVerEx(), owner->DBAMODE());
}

// Fills the window for one table and returns false when the dictionary has no such table. A new
// table skips the queries and keeps its controls as Init left them. The snapshots are taken at the
// end; whatever fills a control after them counts as a change by the user.
bool TfrmTable::LoadDefine()
{
    m_nested = false;
    // Until LoadInMemory has run for this table, the In-Memory frame may still show another one,
    // and GetSourceCreate and GetSourceAlter leave its text out.
    m_inMemoryLoaded = false;
    // Only an object table has a type; a load finds out afresh.
    m_typeSchema.clear();
    m_typeName.clear();
    m_fraStorage->Init(Schema(), ObjectName(), IsNew());
    // A re-create that did not end is put back first, so that what stands then is shown.
    const bool recoveryOffered = !IsNew() && SourceMode != smText && OfferRecovery();
    if (!IsNew()) {
        const TTableLoader loader = Loader();
        const std::optional<TTableHead> head = loader.LoadHead(Schema(), ObjectName());
        if (!head)
            return false;
        m_typeSchema = head->typeSchema;
        m_typeName = head->typeName;
        ShowHead(*head);
        // The length semantics go to the loader together with the names, because the length of a
        // character column can be counted in bytes or in characters.
        const QString semantics = GetNLSLengthSemantics(CreateQuery());
        const TTableRefPrefix prefix = [this](const QString& schema, const QString& base) {
            return GetRefSchemaPrefix(schema, base);
        };
        ShowColumns(loader.LoadColumns(Schema(), ObjectName(), semantics, prefix, m_nested));
        if (OnColumnsLoaded)
            OnColumnsLoaded();
    }
    ShowConstTree();
    // From here on IsChanged, LoadedRows and the storage frame's saved state describe the table as
    // loaded. Saving before the controls are filled would make an untouched table look changed.
    m_txtComment->Save();
    m_fraStorage->Save();
    m_grdColumn->Save();
    // The CREATE text carries the In-Memory clauses, so they are read now where that text is
    // wanted at once. In other cases the frame is loaded when its page is opened or at compile.
    if (IsActive(tabSource()) || SourceMode == smText)
        LoadInMemory();
    // The recovery question already named the interrupted re-creation, so the user is not told a
    // second time about its copy.
    if (!IsNew() && SourceMode != smText && !recoveryOffered)
        WarnLeftoverCopy();
    return true;
}

// Returns true whenever a recovery note was found, whatever the user answered and whether or not
// the restore worked; false means that there was no note. LoadDefine reads the dictionary after
// this and so shows the restored table.
bool TfrmTable::OfferRecovery()
{
    const std::optional<TqzRebuildRecovery> recovery =
        ReadRebuildRecovery(Owner().DatabaseName(), Schema(), ObjectName());
    if (!recovery)
        return false;
    // A note without a copy name counts as complete: no rows were set aside, and the definition
    // alone can still be put back.
    const bool copyExists =
        recovery->Copy.isEmpty() || Loader().LoadHead(Schema(), recovery->Copy).has_value();
    const QString notice = RebuildRecoveryNotice(*recovery, TableExists(), copyExists);
    // "No" is the default button, and the note then stays and is offered again at the next load.
    if (!copyExists) {
        // Without the rows there is nothing to put back: the note can only be let go.
        if (ShowMessageBox(notice +
                               QStringLiteral("\r\n\r\n元に戻すことはできません。この記録を破棄しますか？"),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES)
            RemoveRebuildRecovery(Owner().DatabaseName(), Schema(), ObjectName());
        return true;
    }
    if (ShowMessageBox(
            notice + QStringLiteral("\r\n\r\n元の定義とデータに戻すスクリプトを表示します。実行しますか？"),
            MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return true;
    // Starts with a DROP when the table exists at this moment, in whatever state the failed run
    // left it.
    QStringList script = RestoreLines(*recovery);
    const TqzScriptTarget target{Schema(), ObjectName(), ObjType(), true};
    TqzDDLRunner& runner = DDLRunner();
    {
        // The script is shown whatever the preview option says.
        struct Restore
        {
            // The destructor puts the option back also on the early return and on an exception,
            // and before the script is executed.
            bool value;
            ~Restore() { AppOption.ShowDDL = value; }
        } restore{AppOption.ShowDDL};
        AppOption.ShowDDL = true;
        if (!runner.Preview(script, target))
            return true;
    }
    const QString table = QuoteIdentifier(Schema()) + QLatin1Char('.') + QuoteIdentifier(ObjectName());
    // Neither the note nor the copy is touched on this path; both are needed for the next attempt.
    if (!runner.Execute(script).Succeeded()) {
        ShowMessageBox(
            QStringLiteral("テーブル ") + table +
                QStringLiteral(" を元に戻せませんでした。\r\nテーブルを開き直すと、もう一度元に戻せます。"),
            MB_OK | MB_ICONWARNING);
        return true;
    }
    // The note goes before the copy. If dropping the copy fails, just a spare table remains; in
    // the other order a note could be left that names a copy which is gone.
    RemoveRebuildRecovery(Owner().DatabaseName(), Schema(), ObjectName());
    if (!recovery->Copy.isEmpty())
        DropCopy(recovery->Copy);
    ShowMessageBox(QStringLiteral("テーブル ") + table + QStringLiteral(" を元の定義とデータに戻しました。"),
                   MB_OK | MB_ICONINFORMATION);
    return true;
}

void TfrmTable::WarnLeftoverCopy()
{
    // Copies are named after the shortened table name, so the search uses the same shortening as
    // CompileTable does.
    const QString truncated = TruncateTmpTableName(ObjectName(), CreateQuery());
    // The prefix search also returns ordinary tables, as EMPLOYEES for EMP, which the name test
    // sorts out. Each real copy gets a message of its own.
    for (const QString& name : Loader().TablesStartingWith(Schema(), truncated)) {
        if (!IsTableCopyName(truncated, name))
            continue;
        ShowMessageBox(QStringLiteral("テーブル ") + QuoteIdentifier(Schema()) + QLatin1Char('.') +
                           QuoteIdentifier(ObjectName()) +
                           QStringLiteral(" の再作成が完了していない可能性があります。\r\n既存のデータは ") +
                           QuoteIdentifier(Schema()) + QLatin1Char('.') + QuoteIdentifier(name) +
                           QStringLiteral(" に退避されています。"),
                       MB_OK | MB_ICONWARNING);
    }
}

// Spreads one dictionary row over the controls. The numbers are positions in that row and must
// follow the column order of the loader's statement; a column inserted there shifts every later
// number here.
void TfrmTable::ShowHead(const TTableHead& head)
{
    m_txtComment->setText(head.Value(0));
    TfraStorage& st = *m_fraStorage;
    st.cmbCluster->setCurrentText(head.Value(1));
    st.txtPctFree->setText(head.Value(2));
    st.txtPctUsed->setText(head.Value(3));
    st.txtTrnInit->setText(head.Value(4));
    st.txtTrnMax->setText(head.Value(5));
    // As the dictionary holds it: the box upper-cases only what is typed.
    st.cmbTBS->SetCurrentTextAsIs(head.Value(6));
    SetSizeEdit(head.Value(7), st.txtInit, st.cmbInit);
    SetSizeEdit(head.Value(8), st.txtNext, st.cmbNext);
    st.txtMin->setText(head.Value(9));
    st.txtMax->setText(head.Value(10));
    st.txtPctInc->setText(head.Value(11));
    st.txtList->setText(head.Value(12));
    st.txtListG->setText(head.Value(13));
    // A value that is not in the list gives index -1, which leaves the box without a selection.
    st.cmbBufPool->setCurrentIndex(st.cmbBufPool->findText(head.Value(14)));
    st.chkLogging->setChecked(head.Value(15) == QLatin1String("YES"));
    // The value can come padded with blanks, so "    Y" must count as set.
    st.chkCache->setChecked(head.Value(16).trimmed() == QLatin1String("Y"));
    st.chkRowMovement->setChecked(head.Value(19) == QLatin1String("ENABLED"));
    st.isIOT = head.Value(20) == QLatin1String("IOT");
    // isHidden tells whether the box itself was hidden. isVisible would also be false in an editor
    // whose window is not shown, and a script would then lose the compression.
    if (!st.chkCompress->isHidden())
        st.chkCompress->setChecked(head.Value(21) == QLatin1String("ENABLED"));
    // Any other value, also the empty one of an ordinary table, selects the transaction button.
    const bool session = head.Value(17) == QLatin1String("SYS$SESSION");
    st.rdoSession->setChecked(session);
    st.rdoTransaction->setChecked(!session);
    // Comes last because the frame needs the values set above, isIOT among them.
    st.ShowDefine();
}

void TfrmTable::ShowColumns(const QList<TTableColumnRow>& columns)
{
    // Header, columns and one empty row: three columns give five rows, with data in rows 1 to 3
    // and row 4 left blank.
    m_grdColumn->SetRowCount(static_cast<int>(columns.size()) + 2);
    for (int r = 0; r < columns.size(); ++r) {
        for (int c = 0; c < TableCol::Count; ++c)
            m_grdColumn->SetCells(c, r + 1, columns.at(r).Cell(c));
        // The loaded position travels with the row, so a renamed or moved row can still be matched
        // with the column it came from. New rows carry 0.
        m_grdColumn->SetObjects(0, r + 1, columns.at(r).loadedPos);
    }
    const int last = m_grdColumn->RowCount() - 1;
    // The grid may have held another table before, so the last row can still contain old text and
    // an old position.
    for (int c = 0; c < TableCol::Count; ++c)
        m_grdColumn->SetCells(c, last, QString());
    m_grdColumn->SetObjects(0, last, 0);
    m_grdColumn->SetCurrentCell(0, 1);
}

// The tree is more than display: m_constTree also supplies the constraints for GetSourceCreate and
// the objects for DependentScripts, so calling this refreshes what they use.
void TfrmTable::ShowConstTree()
{
    if (IsNew()) {
        m_constTree = TTableConstTree{};
    } else {
        const TTableRefPrefix prefix = [this](const QString& schema, const QString& base) {
            return GetRefSchemaPrefix(schema, base);
        };
        m_constTree = Loader().LoadConstTree(Schema(), ObjectName(), prefix);
    }
    ShowConstNodes();
}

void TfrmTable::ShowConstNodes()
{
    // Painting is held back while the tree is rebuilt, and the last line of the method must switch
    // it on again.
    m_lstConst->setUpdatesEnabled(false);
    m_lstConst->clear();
    const TqzImageList& images = TqzImageList::instance();
    // Adds a group even when it has no nodes. The image number is also stored as user data, where
    // it tells the kind of a tree item apart from its caption.
    const auto group = [&](const QString& caption, int image, const QList<TTableConstNode>& nodes) {
        TqzTreeNode* root = m_lstConst->AddChild(nullptr, caption);
        root->setIcon(0, images.Icon(image));
        root->setData(0, Qt::UserRole, image);
        for (const TTableConstNode& node : nodes) {
            TqzTreeNode* item = m_lstConst->AddChild(root, node.name);
            item->setIcon(0, images.Icon(node.image));
            item->setData(0, Qt::UserRole, node.image);
            item->SetSubItems(node.subItems);
        }
        root->setExpanded(true);
    };
    group(QStringLiteral("CONSTRAINT"), TableImage::Constraint, m_constTree.constraints);
    group(QStringLiteral("INDEX"), TableImage::Index, m_constTree.indexes);
    group(QStringLiteral("TRIGGER"), TableImage::Trigger, m_constTree.triggers);
    // Names and kinds are never cut: those columns widen to their longest text. An editor
    // that only writes the script is never shown.
    for (const int column : {0, 1}) {
        if (SourceMode == smText)
            continue;
        // Measured before the resize, as the new width is the larger of the two: a column of 180
        // with 140 of text stays at 180, and with 230 of text it becomes 230.
        const int width = m_lstConst->columnWidth(column);
        m_lstConst->resizeColumnToContents(column);
        m_lstConst->setColumnWidth(column, std::max(width, m_lstConst->columnWidth(column)));
    }
    m_lstConst->scrollToTop();
    m_lstConst->setUpdatesEnabled(true);
}

void TfrmTable::LoadInMemory()
{
    // From now on the generated scripts include the In-Memory text.
    m_inMemoryLoaded = true;
    GTIMPTInf settings;
    settings.bUsed = false;
    m_fraInMemory->ShowData(TObjectType::TABLE, Schema(), ObjectName(), QString(), QString(), settings,
                            IsNew());
}

void TfrmTable::ShowPageData()
{
    // Loads just the page in front, as each of these costs queries. The others are filled when
    // they become active.
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
    if (IsActive(m_tabCross))
        m_fraCross->ShowData(Schema(), ObjectName());
    if (IsActive(m_tabInMemory))
        LoadInMemory();
    if (IsActive(m_tabData) && OnShowData)
        OnShowData();
}

QList<TTableColumnRow> TfrmTable::ColumnRows(bool withLast) const
{
    QList<TTableColumnRow> rows;
    // With five grid rows, end is 4 and rows 1 to 3 are returned; with the last row included end
    // is 5 and the empty row 4 comes too, so those who ask for it must accept a row without a
    // name.
    const int end = m_grdColumn->RowCount() - (withLast ? 0 : 1);
    for (int r = 1; r < end; ++r) {
        TTableColumnRow row;
        for (int c = 0; c < TableCol::Count; ++c)
            row.cells[c] = m_grdColumn->Cells(c, r);
        row.loadedPos = m_grdColumn->Objects(0, r).toInt();
        rows << row;
    }
    return rows;
}

QList<QStringList> TfrmTable::LoadedRows() const
{
    // Counterpart of ColumnRows for the state at load time. Positions start at 1 and the list at
    // 0, so the column loaded at position 3 is element 2.
    QList<QStringList> rows;
    // The snapshot's data rows, without its empty last row: row p holds the column loaded at p.
    for (int r = 1; r < m_grdColumn->SaveRowCount() - 1; ++r)
        rows << m_grdColumn->GetSaveRows(r);
    return rows;
}

QList<QStringList> TfrmTable::InMemoryColumnDefinitions() const
{
    QList<QStringList> rows;
    for (const TTableColumnRow& row : ColumnRows(true))
        rows << row.cells;
    return rows;
}

int TfrmTable::InMemoryPctFree() const
{
    bool ok = false;
    // An empty or non-numeric field falls back to 10, Oracle's default for PCTFREE.
    const int value = m_fraStorage->txtPctFree->text().toInt(&ok);
    return ok ? value : 10;
}

int TfrmTable::InMemoryIniTrans() const
{
    bool ok = false;
    // Falls back to 1, Oracle's default INITRANS for a table.
    const int value = m_fraStorage->txtTrnInit->text().toInt(&ok);
    return ok ? value : 1;
}

// ---------------------------------------------------------------------------------------
// Statements

bool TfrmTable::IsCreate() const
{
    // Decides between CREATE and ALTER. Apart from the base class and the storage frame, the
    // columns are compared with their loaded state, with regard to what the server version can
    // alter. On an existing table, true means drop and create again.
    if (TqzObjEditor::IsCreate() || m_fraStorage->IsCreate())
        return true;
    return TableColumnsNeedCreate(ColumnRows(), LoadedRows(), m_grdColumn->IsChanged(), Owner().DBVer());
}

// Gathers the controls and the last loaded dictionary data into one input and appends the CREATE
// text to s, which may already hold a DROP. While a copy is written, Schema() and ObjectName()
// return the copy's names, and the locals schema and name stay those of the table itself.
void TfrmTable::GetSourceCreate(QStringList& s)
{
    const TqzSqlWaitCursor wait;
    // A copy is written under its own schema and name; the controls get theirs back after.
    const QString schema = Schema();
    const QString name = ObjectName();
    const bool copyMode = !CopySchema.isEmpty() && !CopyTable.isEmpty();
    // Works from its destructor, so that an exception while the text is made cannot leave the
    // window under the name of the copy.
    struct Restore
    {
        TfrmTable& t;
        QString schema, name;
        bool active;
        ~Restore()
        {
            if (active) {
                t.ShowName(schema, name);
            }
        }
    } restore{*this, schema, name, copyMode};
    if (copyMode) {
        ShowName(CopySchema, CopyTable);
    }

    TTableCreateInput in;
    in.createName = GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName());
    if (!m_typeName.isEmpty())
        in.objectType = GetRefSchemaPrefix(m_typeSchema, Schema()) + QuoteIdentifier(m_typeName);
    const TStorageType kind = m_fraStorage->GetStorageType();
    in.temporary = kind == ptTemp;
    in.indexOrganized = kind == ptIndexOrganized;
    in.dbVer = Owner().DBVer();
    in.comment = m_txtComment->text();
    in.columns = ColumnRows(true);
    // As read by the last ShowConstTree; the dictionary is not asked again here.
    in.constraints = m_constTree.constraints;
    in.keyStorage = AppOption.ShowStorageSource || SourceMode == smText;
    if (KeyStorageLines) {
        // The keys are those of the table itself, also when a copy is written.
        TfrmObject* owner = &Owner();
        const TSourceMode mode = SourceMode;
        // Everything is captured by value: schema is the original one, and the callback does not
        // reach back into this editor.
        in.keyStorageLines = [owner, mode, schema](const QString& constraint) {
            return KeyStorageLines(*owner, mode, schema, constraint);
        };
    }
    in.copyMode = copyMode;
    in.copyIndex = CopyIndex;
    in.physicalClauses = SourceMode == smText || IsActive(tabSource());
    // LOB storage and nested tables came with Oracle 8, so older servers are not asked for them.
    if (in.physicalClauses && in.dbVer >= 80000) {
        // The LOB segments and nested tables are those of the table itself, also for a copy.
        const TTableLoader loader = Loader();
        in.lobs = loader.LoadLobStorage(schema, name);
        if (m_nested)
            in.nested = loader.LoadNested(schema, name);
    }
    // For this one call the frame is put into its new-object and forced states, to give the
    // settings a CREATE needs. They must be put back, since GetSourceAlter asks the same frame for
    // the statements of an existing table.
    if (m_inMemoryLoaded) {
        m_fraInMemory->SetIsNewObj(true);
        m_fraInMemory->SetIsForce(true);
        m_fraInMemory->GetSource(in.inMemoryLines);
        m_fraInMemory->SetIsNewObj(IsNew());
        m_fraInMemory->SetIsForce(false);
    }
    m_fraStorage->GetSourceCreate(in.storageLines);
    s += TableCreateLines(in);
}

// Appends the statements that turn the loaded table into the one now shown. Current and loaded
// columns both go into the input, and the loaded positions connect them; storage, partition,
// comment and In-Memory parts are added from their controls.
void TfrmTable::GetSourceAlter(QStringList& s)
{
    const TqzSqlWaitCursor wait;
    TTableAlterInput in;
    in.schema = Schema();
    in.name = ObjectName();
    in.createName = GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName());
    in.dbVer = Owner().DBVer();
    in.dbVerEx = Owner().DBVerEx();
    in.columns = ColumnRows(true);
    in.loaded = LoadedRows();
    m_fraStorage->GetSourceAlterN(in.storageClauses);
    const bool compress = m_fraStorage->chkCompress->isChecked();
    // The field has three states: 1 to switch compression on, 0 to switch it off, and its initial
    // value when the box is as it was loaded, in which case no clause is wanted.
    if (compress != m_fraStorage->SavedState().compress)
        in.compressChanged = compress ? 1 : 0;
    m_fraStorage->GetSourceAlterP(in.partitionStatements);
    in.commentChanged = m_txtComment->IsChanged();
    in.comment = m_txtComment->text();
    if (m_inMemoryLoaded)
        m_fraInMemory->GetSource(in.inMemoryStatements);
    s += TableAlterLines(in);
}

void TfrmTable::GetSourceDrop(QStringList& s)
{
    GetSourceDrop(s, false);
}

// With cascade the DROP also removes foreign keys of other tables that refer to this one.
// CompileTable asks for it when DependentScripts found something to create again.
void TfrmTable::GetSourceDrop(QStringList& s, bool cascade)
{
    s += TableDropLines(Schema(), ObjectName(), cascade, !GetPurgeClause().isEmpty());
}

// PURGE exists from Oracle 10 on, where a dropped table otherwise goes to the recycle bin. The
// text starts with a blank so that DropCopy can append it directly; other callers just test
// whether it is empty.
QString TfrmTable::GetPurgeClause() const
{
    return AppOption.PurgeTable && Owner().DBVer() >= 100000 ? QStringLiteral(" PURGE") : QString();
}

void TfrmTable::PrintProc()
{
    TfrmPrint::BeginPrint();
    // Ends the print job also when making the source fails. It is declared after BeginPrint, so a
    // job that could not begin is not ended.
    struct End
    {
        ~End() { TfrmPrint::EndPrint(); }
    } end;
    QStringList source;
    GetSourceCreate(source);
    TfrmPrint::PrintSource(Schema() + QLatin1Char('.') + ObjectName(), source, true);
}

void TfrmTable::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}

void TfrmTable::ResetShownColumns()
{
    if (OnResetShownColumns)
        OnResetShownColumns();
}

// ---------------------------------------------------------------------------------------
// Compile

void TfrmTable::CheckColumns()
{
    TqzStringGrid* grid = m_grdColumn;
    // Puts the cursor on the cell at fault before refusing. No return follows the calls below and
    // CompileTable receives no result, so Refuse has to leave by an exception.
    const auto refuse = [grid](const QString& message, int col, int row) {
        grid->SetCurrentCell(col, row);
        Refuse(message, grid);
    };
    bool anyName = false;
    for (int r = 1; r < grid->RowCount(); ++r) {
        // A row without a name is accepted when type, length, required mark and default are empty
        // too, as in the last row. It then does not count as a column.
        if (grid->GetIsNull(TableCol::Name, r)) {
            for (int c = TableCol::Type; c <= TableCol::Default; ++c)
                if (!grid->GetIsNull(c, r))
                    refuse(QStringLiteral("列の名前を指定して下さい。"), TableCol::Name, r);
            continue;
        }
        anyName = true;
        if (grid->GetIsNull(TableCol::Type, r))
            refuse(QStringLiteral("列の型を指定して下さい。"), TableCol::Type, r);
        const QString type = grid->Cells(TableCol::Type, r);
        // Oracle requires a length for these three types; CHAR, for example, has a default of 1
        // and is let through.
        if (grid->GetIsNull(TableCol::Size, r) &&
            (type == QLatin1String("VARCHAR2") || type == QLatin1String("NVARCHAR2") ||
             type == QLatin1String("RAW")))
            refuse(QStringLiteral("列の長さを指定して下さい。"), TableCol::Size, r);
    }
    if (!anyName)
        Refuse(QStringLiteral("項目列を１つ以上指定して下さい。"), grid);
}

bool TfrmTable::PageBuildsTable() const
{
    // On these pages the new table is made from the controls, so its columns are known and the
    // rows can be copied back. The text of the source page may define quite different ones.
    return IsActive(tabDefine()) || IsActive(m_tabStorage);
}

void TfrmTable::Compile(QObject* /*sender*/)
{
    RunCommand(this, [this] {
        // Stays set for the whole compile and is cleared also when a check or the user aborts it.
        FlagScope calledFromTable(AppOption.flgCallFromTbl);
        CompileTable();
    });
}

// Collects the scripts of the objects that a DROP of the table would take along. Nothing is
// executed here, so the abort for a missing script leaves the database as it was. hasDependents is
// set to true and never to false: the caller must start it at false.
QStringList TfrmTable::DependentScripts(bool& hasDependents)
{
    ShowConstTree();
    const QList<TTableDependent> dependents =
        TableDependents(m_constTree, Loader().ReferencingForeignKeys(Schema(), ObjectName()));
    QStringList lines;
    for (const TTableDependent& object : dependents) {
        hasDependents = true;
        const std::optional<QStringList> script = RegisteredScript(Owner(), object);
        // Dropping the table drops the object: without its script it would be lost.
        if (!script) {
            ShowMessageBox(DependentScriptMissingMessage(object), MB_OK | MB_ICONWARNING);
            Abort();
        }
        lines += *script;
        // A trigger's script creates it enabled; one that did not fire keeps not firing.
        if (object.disabled) {
            // The disabling statement follows the script that creates the trigger, since it needs
            // the trigger to exist.
            const TConstNode node{1, kTriggerImage, object.name, QStringLiteral("DISABLED"), object.owner};
            if (const std::optional<TConstCommand> disable =
                    ConstNodeCommand(TConstAction::Disable, node, Schema(), ObjectName()))
                lines << disable->Statement << QStringLiteral("/");
        }
    }
    return lines;
}

// Returns the CREATE script of the table as the dictionary holds it, read through a second editor
// so that unsaved edits in the open window do not get in. An empty list means that the table was
// not found or gave no text.
QStringList TfrmTable::LoadedCreateLines(TfrmObject& owner, const QString& schema, const QString& name)
{
    // Building an editor clears the flag of the compile that asks: it is set back after.
    const bool calledFromTable = AppOption.flgCallFromTbl;
    struct Restore
    {
        bool value;
        ~Restore() { AppOption.flgCallFromTbl = value; }
    } restore{calledFromTable};
    std::unique_ptr<TfrmTable> table(new TfrmTable(owner));
    table->SetObjType(otTable);
    table->PrepareQueries();
    table->ShowName(schema, name);
    table->SourceMode = smText;
    try {
        table->ShowDefine();
    } catch (const EAbort&) {
        return {};
    }
    QStringList lines = table->SourceLines();
    if (TrimWhiteSpace(lines.join(QStringLiteral("\r\n"))).isEmpty())
        return {};
    // The text ends its last statement without a "/" line.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // Other statements are appended to these lines, and without the closing line the last one here
    // would run into them. A text that already ends in "/" gets no second one.
    if (!lines.isEmpty() && lines.last().trimmed() != QLatin1String("/"))
        lines << QStringLiteral("/");
    return lines;
}

// A failure is reported and not passed on: by the time this is called the outcome for the table
// itself is settled, and the callers go on with their own clean-up and messages.
void TfrmTable::DropCopy(const QString& copy)
{
    try {
        Owner().ExecuteSQL(QStringLiteral("DROP TABLE ") + QuoteIdentifier(Schema()) + QLatin1Char('.') +
                           QuoteIdentifier(copy) + GetPurgeClause());
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("退避用のテーブル ") + QuoteIdentifier(Schema()) + QLatin1Char('.') +
                           QuoteIdentifier(copy) + QStringLiteral(" を削除できませんでした。"),
                       MB_OK | MB_ICONWARNING);
    }
}

void TfrmTable::ReloadPanels()
{
    // The edits stay; what the dictionary now holds is shown beside them.
    try {
        ShowConstTree();
        ShowPageData();
    } catch (const EAbort&) {
    }
}

QList<QPair<QString, QString>> TfrmTable::TableIndexes() const
{
    return Loader().TableIndexes(Schema(), ObjectName());
}

bool TfrmTable::TableExists() const
{
    // Asks the database each time, so RestoreLines gets the state after a failed run and not the
    // one at load.
    return Loader().LoadHead(Schema(), ObjectName()).has_value();
}

// Runs a drop-and-create in steps that can be taken back: copy the rows, write the recovery note,
// run the script, and on failure restore from the note. True means that the whole script
// succeeded; a cancelled preview gives false, and so does a failure after which the table was
// restored.
bool TfrmTable::RunRebuild(const QStringList& script, const TTableRebuild& rebuild,
                           const TqzScriptTarget& target)
{
    TqzDDLRunner& runner = DDLRunner();
    // The user sees copy and script as one text, but they run separately below, so that a failed
    // copy stops the work before the DROP.
    if (!runner.Preview(rebuild.copyLines + script, target))
        return false;
    runner.SaveBefore(target);
    // Taken while the window still describes the old table; the note and the restore below both
    // use this one object.
    const TqzRebuildRecovery recovery = RecoveryOf(rebuild);
    const auto endRecovery = [&] {
        RemoveRebuildRecovery(recovery.Database, recovery.Schema, recovery.Table);
    };
    const QString table = QuoteIdentifier(Schema()) + QLatin1Char('.') + QuoteIdentifier(ObjectName());
    const QString copyTable = QuoteIdentifier(Schema()) + QLatin1Char('.') + QuoteIdentifier(rebuild.copy);
    const bool copies = !rebuild.copy.isEmpty();
    // Returns false so that each failing path can end with one return statement.
    const auto fail = [this](const QString& message) {
        ShowMessageBox(message, MB_OK | MB_ICONWARNING);
        ReloadPanels();
        return false;
    };

    // The copy first: without it nothing else runs.
    if (copies) {
        QStringList lines = rebuild.copyLines;
        if (!runner.Execute(lines).Succeeded()) {
            // The table may have been created and then not filled, so its existence is checked
            // before it is dropped.
            if (Loader().LoadHead(Schema(), rebuild.copy))
                DropCopy(rebuild.copy);
            return fail(QStringLiteral("退避用のテーブルを作成できませんでした。\r\nテーブル ") + table +
                        QStringLiteral(" は変更されていません。"));
        }
    }

    // Before anything is dropped, what puts the table back is kept where a later run finds it.
    QString notKept;
    if (!WriteRebuildRecovery(recovery, notKept)) {
        // A partly written note must not remain, or the next load would offer to restore a table
        // that was not touched.
        endRecovery();
        if (copies)
            DropCopy(rebuild.copy);
        return fail(QStringLiteral("テーブルを元に戻すためのスクリプトを保存できませんでした。\r\n") +
                    notKept + QStringLiteral("\r\nテーブル ") + table +
                    QStringLiteral(" は変更されていません。"));
    }

    QStringList lines = script;
    const TqzDDLOutcome outcome = runner.Execute(lines);
    if (outcome.Succeeded()) {
        endRecovery();
        runner.SaveAfter(target);
        return true;
    }

    // Nothing ran, or only the DROP that failed: the table stands as it was.
    const bool dropFailed = outcome.FailedBlocks.contains(0);
    // Block 0 is the DROP. If it failed and no rows are copied, the CREATE cannot have replaced
    // the standing table. With a copy and further blocks, say four in all, the copy-back may have
    // added the rows a second time to the old table, so the code goes on to the full restore.
    if (outcome.Blocks == 0 || (dropFailed && (outcome.Blocks == 1 || !copies))) {
        endRecovery();
        if (copies)
            DropCopy(rebuild.copy);
        return fail(QStringLiteral("実行中にエラーが発生しました。\r\nテーブル ") + table +
                    QStringLiteral(" は変更されていません。"));
    }

    // The table is created again as it was and filled from the copy.
    QStringList restore = RestoreLines(recovery);
    // The note is removed only after the restore has succeeded. If it fails, note and copy both
    // stay, and OfferRecovery can try again when the table is next opened.
    if (runner.Execute(restore).Succeeded()) {
        endRecovery();
        if (copies) {
            DropCopy(rebuild.copy);
            return fail(QStringLiteral("テーブルの再作成に失敗しました。\r\nテーブル ") + table +
                        QStringLiteral(" は元の定義とデータに戻しました。"));
        }
        // No copy was made, so the table comes back empty, and the message has to say so.
        return fail(QStringLiteral("テーブルの再作成に失敗しました。\r\nテーブル ") + table +
                    QStringLiteral(" は元の定義に戻しましたが、データは失われました。"));
    }
    if (copies)
        return fail(QStringLiteral("テーブルの再作成に失敗し、元に戻すこともできませんでした。\r\n"
                                   "テーブル ") +
                    table + QStringLiteral(" は不完全な状態です。既存のデータは ") + copyTable +
                    QStringLiteral(" に退避されています。"));
    return fail(QStringLiteral("テーブルの再作成に失敗し、元に戻すこともできませんでした。\r\nテーブル ") +
                table + QStringLiteral(" は不完全な状態です。"));
}

TqzRebuildRecovery TfrmTable::RecoveryOf(const TTableRebuild& rebuild) const
{
    // Database, schema and table together are the key under which the note is written, found and
    // removed. The rest is all that a later session needs to restore without this window.
    TqzRebuildRecovery recovery;
    recovery.Database = Owner().DatabaseName();
    recovery.Schema = Schema();
    recovery.Table = ObjectName();
    recovery.Copy = rebuild.copy;
    recovery.Original = rebuild.original;
    recovery.Stored = rebuild.stored;
    recovery.Dependents = rebuild.dependents;
    return recovery;
}

QStringList TfrmTable::RestoreLines(const TqzRebuildRecovery& recovery) const
{
    // The order counts: drop what stands, create the original, fill it from the copy, then add
    // triggers, foreign keys and grants. Triggers created before the rows would fire for every row
    // put back.
    QStringList restore;
    if (TableExists())
        restore += TableDropLines(Schema(), ObjectName(), true, !GetPurgeClause().isEmpty());
    restore += recovery.Original;
    if (!recovery.Copy.isEmpty())
        restore += TableRestoreLines(Schema(), ObjectName(), recovery.Copy, recovery.Stored);
    restore += recovery.Dependents;
    return restore;
}

QStringList TfrmTable::CopyBackLines(const QString& copyName) const
{
    // Must be called before the script runs, while the dictionary still lists the old columns. The
    // grid rows carry the new names together with the loaded positions.
    return TableCopyBackLines(Schema(), ObjectName(), copyName,
                              Loader().StoredColumns(Schema(), ObjectName()), ColumnRows());
}

// Checks the input, builds the script for the page in front and runs it. An existing table that
// cannot be altered takes the path of dropping and creating; there, whatever is needed to put it
// back is collected first. Until the script is handed over at the end nothing is changed in the
// database, so each abort before that leaves the table alone.
void TfrmTable::CompileTable()
{
    // Comes before the checks, as leaving a control can still change its text.
    ExitActiveControl();
    CheckCompile();
    if (IsActive(tabDefine()))
        CheckColumns();
    if (IsActive(m_tabStorage))
        m_fraStorage->Check();
    // For an existing table the settings are loaded even if their page was never opened, which
    // also brings them into the generated text. When that page is in front it is not reloaded, and
    // what the user has set there is kept.
    if (m_fraInMemory->IsChange() || !IsNew()) {
        if (!IsActive(m_tabInMemory))
            LoadInMemory();
        m_fraInMemory->Check();
        if (IsNew())
            CheckColumns();
    }

    const int dbVer = Owner().DBVer();
    // Writes the quotes into the grid itself, so it must run before IsCreate and the GetSource
    // methods read the cells. A default of abc becomes 'abc'; 10, an already quoted text and an
    // empty cell stay as they are, and from Oracle 12 on so does an ON NULL default.
    if (AppOption.DefaultAutoQuote) {
        for (int r = 1; r < m_grdColumn->RowCount(); ++r) {
            const QString def = m_grdColumn->Cells(TableCol::Default, r);
            bool number = false;
            def.toDouble(&number);
            if (def.isEmpty() || def.startsWith(QLatin1Char('\'')) || number ||
                (dbVer >= 120000 && IsOnNullDefault(def)))
                continue;
            m_grdColumn->SetCells(TableCol::Default, r, QuoteLiteral(def));
        }
    }

    // An emptied source runs nothing: the table is never dropped without its CREATE.
    if (IsActive(tabSource()) && TrimWhiteSpace(SourceLines().join(QStringLiteral("\r\n"))).isEmpty()) {
        ShowMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), MB_OK | MB_ICONWARNING);
        EndCompile();
        return;
    }

    const bool temporary = m_fraStorage->GetStorageType() == ptTemp;
    const bool create = IsCreate();
    const bool recreate = !IsNew() && create;
    const bool keepData = AppOption.BackupData && recreate && !temporary;
    // Oracle cannot select a LONG column into a new table, so such rows cannot be set aside. With
    // the backup option on, keepData is then true and copies false, and the user is asked about
    // losing the rows.
    const bool hasLong = !IsNew() && Loader().HasLongColumn(Schema(), ObjectName());
    const bool copies = keepData && !hasLong;

    TTableRebuild rebuild;
    QStringList script;
    if (recreate) {
        // Everything that puts the table back is read before anything runs, with the
        // owner's schema named in every statement.
        const TSchemaNamedScripts named;
        bool hasDependents = false;
        // Also reloads m_constTree, so the CREATE made further down uses the constraints as they
        // are now.
        rebuild.dependents = DependentScripts(hasDependents);
        rebuild.dependents +=
            GrantLines(LoadObjectGrants(Owner().Session(), Schema(), ObjectName()), Schema(), true);
        rebuild.original = LoadedCreateLines(Owner(), Schema(), ObjectName());
        if (rebuild.original.isEmpty()) {
            ShowMessageBox(
                QStringLiteral("TABLE ") + Schema() + QLatin1Char('.') + ObjectName() +
                    QStringLiteral(" のスクリプトを作成できませんでした。\r\nテーブルの再作成を中止します。"),
                MB_OK | MB_ICONWARNING);
            Abort();
        }
        rebuild.stored = Loader().StoredColumns(Schema(), ObjectName());
        if (copies) {
            // The present time in the name keeps copies of repeated runs apart, and the shortened
            // table name lets WarnLeftoverCopy find them.
            rebuild.copy = TableCopyName(TruncateTmpTableName(ObjectName(), CreateQuery()),
                                         QDateTime::currentDateTime());
            rebuild.copyLines = TableCopyLines(Schema(), ObjectName(), rebuild.copy);
        }
        // The DROP must stay the first statement of the script, since RunRebuild recognises its
        // failure by block 0.
        GetSourceDrop(script, hasDependents);
    }

    // The pages not named here, such as data and cross references, add nothing to the script.
    if (PageBuildsTable() || IsActive(m_tabInMemory)) {
        if (create)
            GetSourceCreate(script);
        else
            GetSourceAlter(script);
    } else if (IsActive(m_tabGrant)) {
        GetSourcePrivileges(script);
    } else if (IsActive(tabSource())) {
        script += SourceLines();
    }

    // On a re-create the script already holds the DROP and is not empty here, which is why an
    // emptied source page has its own test further up.
    if (TrimWhiteSpace(script.join(QStringLiteral("\r\n"))).isEmpty()) {
        ShowMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), MB_OK | MB_ICONINFORMATION);
        EndCompile();
        return;
    }

    // Rows go back before the triggers and foreign keys exist, for the same reason as in
    // RestoreLines. From the other pages no rows are copied back.
    if (recreate) {
        if (copies && PageBuildsTable())
            script += CopyBackLines(rebuild.copy);
        script += rebuild.dependents;
    }

    const QString lostRows = QStringLiteral("テーブルを再作成する為、既存のデータは全て失われます。\r\n"
                                            "処理を続行しますか？");
    const auto ask = [](const QString& message) {
        // "No" is the default button, and any answer but Yes ends the compile with the edits still
        // in the window.
        if (ShowMessageBox(message, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            Abort();
    };
    // Asked when the rows will be lost: with the backup option off, or with a LONG column whatever
    // the option says. A temporary table without a LONG column is not asked about.
    if (recreate && ((!keepData && !hasLong && !temporary) || hasLong))
        ask(lostRows);
    if (copies && IsActive(tabSource()))
        ask(QStringLiteral(
            "ソース修正時には、既存のデータは別テーブルに退避され、再作成後のテーブルは空になります。\r\n"
            "処理を続行しますか？"));

    const TqzScriptTarget target{Schema(), ObjectName(), ObjType(), !IsNew()};
    if (!recreate) {
        switch (RunCompileScript(script, target, DDLRunner())) {
        case TqzCompileResult::Cancelled:
            // Returns without EndCompile, so the window keeps its edits and can be compiled again.
            return;
        case TqzCompileResult::Failed:
            // Some of the statements may have taken effect before the failure, so the tree and the
            // page in front are read again.
            ReloadPanels();
            return;
        case TqzCompileResult::NothingToRun:
        case TqzCompileResult::Applied:
            break;
        }
    } else if (!RunRebuild(script, rebuild, target)) {
        return;
    }
    if (copies) {
        const QString copyTable =
            QuoteIdentifier(Schema()) + QLatin1Char('.') + QuoteIdentifier(rebuild.copy);
        // On these pages the script has already put the rows back and the copy is of no more use.
        // Otherwise it holds the only rows left, so it is kept and the user is told its name.
        if (PageBuildsTable())
            DropCopy(rebuild.copy);
        else
            ShowMessageBox(QStringLiteral("既存のデータは ") + copyTable +
                               QStringLiteral(" に退避されています。"),
                           MB_OK | MB_ICONINFORMATION);
    }
    // Reached when the script was applied or there was nothing to run; cancelled and failed runs
    // have returned above without marking the settings as saved.
    m_fraInMemory->SetSave(true);
    EndCompile();
}
