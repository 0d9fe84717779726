/*
 * Holds the window logic for one cluster, from reading its definition to producing the SQL for it.
 * LoadDefine fills the controls from LoadCluster, and SaveControls then records that state as the
 * starting point, both in the controls and in m_loaded. Edited() reads the controls back into a
 * TqzClusterDef, from which the GetSource methods build their statements, the alter form by
 * comparing it with m_loaded. The key column grid keeps a heading at row 0 and an empty row at the
 * end, and the row commands rely on both. The grid must be built before column widths are loaded.
 */
#include "editors/schema/fcluster.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/rstorage.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Grid columns in display order; ccCount stays last because it serves as the column count and as
// the size of kDesignWidths.
enum ClusterCol { ccName, ccType, ccLength, ccCount };

// Edited() stores the chosen text itself in SizeUnit, so these strings are data for the statements
// and not just captions.
const QStringList kSizeUnits{QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                             QStringLiteral("KB"), QStringLiteral("B")};
// Starting widths in ClusterCol order; LoadWindowSize puts stored widths over them, and
// resizeEvent then fits the name column to the space left.
const int kDesignWidths[ccCount] = {294, 100, 100};

} // namespace

// The static is built on the first call and lives until the program ends, so the base class and
// the width settings can keep using the returned reference.
const TqzEditorKind& TfrmCluster::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("CLUSTER"), otCluster, QStringLiteral("CLUSTER"), 11400,
                                    QSize(702, 471)};
    return kind;
}

TfrmCluster* TfrmCluster::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                 TOpenMode mode)
{
    return Open<TfrmCluster>(EditorKind(), owner, schema, name, mode);
}

// Goes through a complete editor object, so a script comes from the same controls and
// GetSourceCreate as the window's own source. The pointer is handed to WriteScript and not kept
// here.
void TfrmCluster::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmCluster(owner), schema, name, stream);
}

TfrmCluster::TfrmCluster(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmCluster"));
    BuildDefinePage();
    BuildPages();
    // Runs last because the stored column widths are applied to the grid that BuildDefinePage
    // creates. The class name is spelled out since a virtual call made in a constructor goes no
    // further than this class.
    TfrmCluster::LoadWindowSize();
}

// Five plain inputs report edits through WatchChanges; the radio buttons and the grid are left out
// because rdoHashClick and grdColumnSetEditText call OnChange for them.
void TfrmCluster::BuildDefinePage()
{
    QWidget* page = tabDefine();
    const auto label = [page](const char* name, const QString& caption) {
        auto* lbl = new QLabel(caption, page);
        lbl->setObjectName(QString::fromLatin1(name));
        return lbl;
    };
    m_rdoIndex = new TqzRadioButton(QStringLiteral("索引"), page);
    m_rdoIndex->setObjectName(QStringLiteral("rdoIndex"));
    m_rdoIndex->setChecked(true);
    m_rdoHash = new TqzRadioButton(QStringLiteral("ハッシュ"), page);
    m_rdoHash->setObjectName(QStringLiteral("rdoHash"));
    // The clicked signal comes from the user and not from setChecked, so LoadDefine can set the
    // buttons without marking the window as changed.
    for (TqzRadioButton* button : {m_rdoIndex, m_rdoHash})
        connect(button, &QAbstractButton::clicked, this, &TfrmCluster::rdoHashClick);
    m_lblHashKey = label("lblHashKey", QStringLiteral("ハッシュキー値"));
    m_txtHashKey = new TqzNumEdit(page);
    m_txtHashKey->setObjectName(QStringLiteral("txtHashKey"));
    m_txtHashKey->SetNumbersOnly(true);
    m_lblHashis = label("lblHashis", QStringLiteral("ハッシュ関数"));
    m_txtHashis = new TqzStrEdit(page);
    m_txtHashis->setObjectName(QStringLiteral("txtHashis"));
    m_txtHashis->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtSize = new TqzNumEdit(page);
    m_txtSize->setObjectName(QStringLiteral("txtSize"));
    m_txtSize->SetNumbersOnly(true);
    m_cmbSize = new TqzComboBox(page);
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    m_cmbSize->addItems(kSizeUnits);
    // No unit is chosen at first, so Edited() gives an empty SizeUnit until the user or
    // SetSizeEdit picks one.
    m_cmbSize->setCurrentIndex(-1);
    m_chkCache = new TqzCheckBox(QStringLiteral("キャッシュ"), page);
    m_chkCache->setObjectName(QStringLiteral("chkCache"));
    for (QWidget* control : {static_cast<QWidget*>(m_txtHashKey), static_cast<QWidget*>(m_txtHashis),
                             static_cast<QWidget*>(m_txtSize), static_cast<QWidget*>(m_cmbSize),
                             static_cast<QWidget*>(m_chkCache)})
        WatchChanges(control);
    // Matches the index button checked above; LoadDefine sets this again for an existing cluster.
    EnableHashControls(false);

    auto* tools = new QToolBar(page);
    tools->setObjectName(QStringLiteral("tolColumn"));
    tools->setIconSize(QSize(16, 16));
    QToolButton* btnIns = AddImageToolButton(tools, 39, QStringLiteral("列の追加"));
    btnIns->setObjectName(QStringLiteral("btnIns"));
    connect(btnIns, &QToolButton::clicked, this, &TfrmCluster::btnInsClick);
    QToolButton* btnDel = AddImageToolButton(tools, 40, QStringLiteral("列の削除"));
    btnDel->setObjectName(QStringLiteral("btnDel"));
    connect(btnDel, &QToolButton::clicked, this, &TfrmCluster::btnDelClick);
    m_actColUp = new QAction(TqzImageList::instance().Icon(35), QStringLiteral("上へ移動"), this);
    m_actColUp->setObjectName(QStringLiteral("actColUp"));
    connect(m_actColUp, &QAction::triggered, this, &TfrmCluster::actColUpExecute);
    m_actColDown = new QAction(TqzImageList::instance().Icon(36), QStringLiteral("下へ移動"), this);
    m_actColDown->setObjectName(QStringLiteral("actColDown"));
    connect(m_actColDown, &QAction::triggered, this, &TfrmCluster::actColDownExecute);
    tools->addAction(m_actColUp);
    tools->addAction(m_actColDown);

    BuildGrid();

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    auto* kind = new QHBoxLayout;
    kind->addWidget(m_rdoIndex);
    kind->addWidget(m_rdoHash);
    kind->addSpacing(20);
    kind->addWidget(m_lblHashKey);
    kind->addWidget(m_txtHashKey);
    kind->addStretch(1);
    grid->addLayout(kind, 0, 0, 1, 2);
    grid->addWidget(m_lblHashis, 1, 0);
    grid->addWidget(m_txtHashis, 1, 1);
    auto* size = new QHBoxLayout;
    size->addWidget(m_txtSize);
    size->addWidget(m_cmbSize);
    size->addSpacing(20);
    size->addWidget(m_chkCache);
    size->addStretch(1);
    grid->addWidget(label("lblClusterSize", QStringLiteral("サイズ")), 2, 0);
    grid->addLayout(size, 2, 1);
    grid->addWidget(tools, 3, 0, 1, 2);
    grid->addWidget(m_grdColumn, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(4, 1);
}

// The grid's callbacks carry its rules: grdColumnSelectCell decides which cells can be edited, and
// grdColumnSetEditText keeps the length and the empty last row in step with what is typed.
void TfrmCluster::BuildGrid()
{
    m_grdColumn = new TqzStringGrid(tabDefine());
    m_grdColumn->setObjectName(QStringLiteral("grdColumn"));
    m_grdColumn->SetColCount(ccCount);
    m_grdColumn->SetFixedRows(1);
    m_grdColumn->SetFixedCols(0);
    // One heading row plus one empty row to type in, the smallest grid the other methods expect.
    m_grdColumn->SetRowCount(2);
    m_grdColumn->SetHeader(
        {QStringLiteral("クラスタキー列名"), QStringLiteral("型"), QStringLiteral("長さ")});
    for (int c = 0; c < ccCount; ++c)
        m_grdColumn->SetColWidths(c, kDesignWidths[c]);
    m_grdColumn->verticalHeader()->setDefaultSectionSize(18);
    m_grdColumn->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdColumn->SetEditStyles(ccType, TqzGridEditStyle::gePickList);
    m_grdColumn->SetOptions(goEditing | goAlwaysShowEditor);
    // The owner window supplies the types when the grid asks for them, so no list of types has to
    // be kept up to date here.
    m_grdColumn->OnGetPickListitems = [this](int, int, QStringList& items) {
        Owner().GetDataType(items, otCluster);
    };
    m_grdColumn->OnSelectCell = [this](TqzStringGrid*, int col, int row, bool&) {
        grdColumnSelectCell(col, row);
    };
    m_grdColumn->OnSetEditText = [this](TqzStringGrid*, int col, int row, const QString& value) {
        grdColumnSetEditText(col, row, value);
    };
    // The upperCase property marks an editor that is already connected, so showing it again does
    // not add a second handler. Nothing is connected when the user works with lower-case names.
    m_grdColumn->OnShowEditor = [this](TqzStringGrid*, int col, int, TqzInplaceEditor* editor) {
        if (!editor || UseLowerName() || (col != ccName && col != ccType) ||
            editor->property("upperCase").toBool())
            return;
        // Names and types are typed in upper case.
        editor->setProperty("upperCase", true);
        // textEdited is emitted for typing but not for setText, so the handler does not call
        // itself. setText moves the cursor to the end, hence the saved position: typing b inside
        // AC gives AbC, then ABC with the cursor still after the B.
        connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int cursor = editor->cursorPosition();
                editor->setText(upper);
                editor->setCursorPosition(cursor);
            }
        });
    };
}

void TfrmCluster::BuildPages()
{
    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    m_tabStorage = new QWidget;
    m_tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto* storageLayout = new QVBoxLayout(m_tabStorage);
    storageLayout->setContentsMargins(0, 0, 0, 0);
    // Moves the frame from the window to its page, so the page owns it and deletes it.
    m_fraStorage->setParent(m_tabStorage);
    storageLayout->addWidget(m_fraStorage);
    AddPage(m_tabStorage, QStringLiteral("領域情報"));

    m_tabTable = new QWidget;
    m_tabTable->setObjectName(QStringLiteral("tabTable"));
    m_lstTable = new TqzListView(m_tabTable);
    m_lstTable->setObjectName(QStringLiteral("lstTable"));
    m_lstTable->SetRowSelect(true);
    m_lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstTable->setHeaderLabels(
        {QStringLiteral("テーブル名"), QStringLiteral("テーブル列名"), QStringLiteral("クラスタ列名")});
    m_lstTable->setColumnWidth(0, 200);
    m_lstTable->setColumnWidth(1, 120);
    m_lstTable->setColumnWidth(2, 100);
    auto* tableLayout = new QVBoxLayout(m_tabTable);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->addWidget(m_lstTable);
    AddPage(m_tabTable, QStringLiteral("テーブル"));
}

// A cluster that has not been created yet has no tables to list.
QList<QWidget*> TfrmCluster::ExistingOnlyPages() const
{
    return TqzObjEditor::ExistingOnlyPages() << m_tabTable;
}

// The width is worked out here and not in resizeEvent: a form 702 wide gives 447, while one 300
// wide would give 45 and so gets the floor of 100.
void TfrmCluster::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    // The hash expression takes the width the form leaves.
    m_txtHashis->setMinimumWidth(std::max(100, width() - 255));
}

// Serves both buttons, so it reads the state of the hash button and does not depend on which one
// was clicked.
void TfrmCluster::rdoHashClick()
{
    EnableHashControls(m_rdoHash->isChecked());
    OnChange();
}

void TfrmCluster::EnableHashControls(bool hash)
{
    for (QWidget* control : {static_cast<QWidget*>(m_txtHashKey), static_cast<QWidget*>(m_lblHashKey),
                             static_cast<QWidget*>(m_txtHashis), static_cast<QWidget*>(m_lblHashis)})
        control->setEnabled(hash);
}

// Rows are the heading, the columns and one empty row: three columns make RowCount 5, with data in
// rows 1 to 3 and row 4 empty. The cell editor is closed first so that it does not stay open over
// cells being replaced.
void TfrmCluster::ShowColumns(const QList<TqzClusterColumn>& columns)
{
    m_grdColumn->SetEditorMode(false);
    m_grdColumn->SetRowCount(static_cast<int>(columns.size()) + 2);
    for (int r = 0; r < columns.size(); ++r) {
        m_grdColumn->SetCells(ccName, r + 1, columns.at(r).Name);
        m_grdColumn->SetCells(ccType, r + 1, columns.at(r).Type);
        m_grdColumn->SetCells(ccLength, r + 1, columns.at(r).Length);
    }
    // The last row may have held text before the row count changed, so it is cleared explicitly.
    const int last = m_grdColumn->RowCount() - 1;
    for (int c = 0; c < ccCount; ++c)
        m_grdColumn->SetCells(c, last, QString());
    m_grdColumn->SetCurrentCell(ccName, 1);
}

// Returns the rows below the heading, empty ones included, so list index r is always grid row r +
// 1. CheckCompile needs this to find the cell at fault.
QList<TqzClusterColumn> TfrmCluster::GridRows() const
{
    QList<TqzClusterColumn> rows;
    for (int r = 1; r < m_grdColumn->RowCount(); ++r)
        rows << TqzClusterColumn{m_grdColumn->Cells(ccName, r), m_grdColumn->Cells(ccType, r),
                                 m_grdColumn->Cells(ccLength, r)};
    return rows;
}

// Rows without a name are dropped, which removes the empty last row. Positions in Columns can
// therefore differ from grid rows, unlike those of GridRows().
TqzClusterDef TfrmCluster::Edited() const
{
    TqzClusterDef def;
    def.Hash = m_rdoHash->isChecked();
    def.HashKeys = m_txtHashKey->text();
    def.HashIs = m_txtHashis->text();
    def.Size = m_txtSize->text();
    def.SizeUnit = m_cmbSize->currentText();
    def.Cache = m_chkCache->isChecked();
    for (const TqzClusterColumn& row : GridRows())
        if (!row.Name.trimmed().isEmpty())
            def.Columns << row;
    return def;
}

// m_loaded is taken from the controls and not from the dictionary record, so GetSourceAlter
// compares two definitions written the same way. Call this only after all controls are filled, or
// the remaining loads would count as changes.
void TfrmCluster::SaveControls()
{
    m_rdoIndex->Save();
    m_rdoHash->Save();
    m_txtHashKey->Save();
    m_txtHashis->Save();
    m_txtSize->Save();
    m_cmbSize->Save();
    m_chkCache->Save();
    m_grdColumn->Save();
    m_loaded = Edited();
}

// Returns false when the cluster cannot be found, before any state is saved. For a new cluster the
// dictionary is not read, and the defaults set while building the page become the starting point.
bool TfrmCluster::LoadDefine()
{
    m_fraStorage->Init(Schema(), ObjectName(), IsNew());
    if (!IsNew()) {
        const std::optional<TqzClusterLoad> load = LoadCluster(Owner(), Schema(), ObjectName());
        if (!load)
            return false;
        const TqzClusterDef& def = load->Def;
        m_rdoIndex->setChecked(!def.Hash);
        m_rdoHash->setChecked(def.Hash);
        EnableHashControls(def.Hash);
        m_txtHashKey->setText(def.HashKeys);
        // As the dictionary holds it: the edit upper-cases only what is typed.
        m_txtHashis->SetTextAsIs(def.HashIs);
        // The size arrives as KeySize, outside Def, and is spread over the number and unit boxes;
        // SaveControls then picks up Size and SizeUnit from there.
        SetSizeEdit(load->KeySize, m_txtSize, m_cmbSize);
        m_chkCache->setChecked(def.Cache);
        ShowSegmentAttrs(*m_fraStorage, load->Storage);
        m_fraStorage->ShowDefine();
        ShowColumns(def.Columns);
    }
    SaveControls();
    m_fraStorage->Save();
    return true;
}

// The table list is queried when its page is shown and not in LoadDefine, so opening the editor
// does not wait for it.
void TfrmCluster::ShowPageData()
{
    if (IsActive(m_tabTable))
        ShowTables();
}

// Reads the list anew on each call. Repainting is off while the rows are added, so it must be
// switched on again at the end.
void TfrmCluster::ShowTables()
{
    const TqzSqlWaitCursor wait;
    m_lstTable->setUpdatesEnabled(false);
    m_lstTable->clear();
    for (const TqzClusterTable& table : LoadClusterTables(Owner(), Schema(), ObjectName())) {
        auto* item = new QTreeWidgetItem(m_lstTable);
        item->setText(0, table.Table);
        item->setText(1, table.TableColumn);
        item->setText(2, table.ClusterColumn);
        // Escape ends the loop but keeps the rows added so far, so the list may be partial.
        if (IsEscapePressed())
            break;
    }
    m_lstTable->sortItems(0, Qt::AscendingOrder);
    m_lstTable->setUpdatesEnabled(true);
}

// Lists the changes that call for a new CREATE. The size boxes are left out on purpose: a changed
// size, say from 1 KB to 2 KB, can be made by ALTER CLUSTER.
bool TfrmCluster::IsCreate() const
{
    return TqzObjEditor::IsCreate() || m_fraStorage->IsCreate() || m_rdoIndex->IsChanged() ||
           m_rdoHash->IsChanged() || m_txtHashKey->IsChanged() || m_txtHashis->IsChanged() ||
           m_chkCache->IsChanged() || m_grdColumn->IsChanged();
}

QList<QWidget*> TfrmCluster::DefinitionPages() const
{
    return {tabDefine(), m_tabStorage};
}

// Checks only the page in front, after the base class has made its own checks. On a column fault
// the user is placed on the cell before Abort() stops the compile.
void TfrmCluster::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    if (IsActive(tabDefine())) {
        if (const std::optional<TqzClusterColumnFault> fault = CheckClusterColumns(GridRows())) {
            ShowMessageBox(fault->Message, MB_OK | MB_ICONWARNING);
            m_grdColumn->setFocus();
            // Fault rows count from 0 without the heading, so Row 0 is grid row 1. A negative Row
            // means the fault belongs to no single cell.
            if (fault->Row >= 0)
                m_grdColumn->SetCurrentCell(fault->Col, fault->Row + 1);
            Abort();
        }
    }
    if (IsActive(m_tabStorage))
        m_fraStorage->Check();
}

// The storage frame writes its clauses first, and ClusterCreateLines works them into the
// statement.
void TfrmCluster::GetSourceCreate(QStringList& s)
{
    QStringList storage;
    m_fraStorage->GetSourceCreate(storage);
    // The cache setting is left out only when the source is made as text and the CacheLog option
    // is off.
    const bool withCache = SourceMode != smText || ScriptOption.CacheLog;
    s += ClusterCreateLines(Edited(), GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()), storage,
                            withCache);
}

// Compares the state saved by SaveControls with the present one; the storage frame works out its
// own changes and passes them in as lines.
void TfrmCluster::GetSourceAlter(QStringList& s)
{
    QStringList storage;
    m_fraStorage->GetSourceAlterN(storage);
    s += ClusterAlterLines(m_loaded, Edited(), storage, Schema(), ObjectName());
}

void TfrmCluster::GetSourceDrop(QStringList& s)
{
    s += ClusterDropLines(Schema(), ObjectName());
}

// Runs the drop directly, with options the user ticks, whereas GetSourceDrop writes a drop without
// asking for them. No is the default button, so a stray Enter does not delete the cluster.
void TfrmCluster::actDeleteExecute()
{
    if (IsNew())
        return;
    bool includingTables = false;
    bool cascade = false;
    const TqzCheckList checks{{QStringLiteral("INCLUDING TABLES オプション"), &includingTables},
                              {QStringLiteral("CASCADE CONSTRAINTS オプション"), &cascade}};
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    {
        // The inner block ends the wait cursor before the next message appears. If ExecuteSQL
        // throws, the success message and the closing below are skipped.
        const TqzSqlWaitCursor wait;
        Owner().ExecuteSQL(ClusterDeleteStatement(Schema(), ObjectName(), includingTables, cascade));
    }
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    // The object is gone, so pending edits are discarded before the window closes.
    SetModified(false);
    actExitExecute();
}

// A row is filled from left to right: the name is always open, the type opens once there is a
// name, and the length opens only for a type that takes one.
void TfrmCluster::grdColumnSelectCell(int col, int row)
{
    bool editable = col == ccName;
    if (col == ccType)
        editable = !m_grdColumn->Cells(ccName, row).trimmed().isEmpty();
    if (col == ccLength)
        editable = ClusterTypeHasLength(m_grdColumn->Cells(ccType, row));
    if (editable) {
        m_grdColumn->SetOptions(m_grdColumn->Options() | goEditing);
    } else {
        m_grdColumn->SetEditorMode(false);
        m_grdColumn->SetOptions(m_grdColumn->Options() & ~(goEditing | goAlwaysShowEditor));
    }
}

// Keeps two grid rules while the user types: a type without a length clears the length cell, and
// the last row stays empty. With RowCount 5, typing in row 4 makes it 6, so row 5 is the new empty
// row.
void TfrmCluster::grdColumnSetEditText(int col, int row, const QString& value)
{
    if (col == ccType && !ClusterTypeHasLength(value))
        m_grdColumn->SetCells(ccLength, row, QString());
    // Typing into the last row opens the next empty one.
    if (row == m_grdColumn->RowCount() - 1 && !value.isEmpty())
        m_grdColumn->SetRowCount(m_grdColumn->RowCount() + 1);
    if (Modified() || m_grdColumn->IsChanged())
        OnChange();
}

// The new row goes in at the current position and pushes that row down; the lower limit of 1 keeps
// it below the heading.
void TfrmCluster::btnInsClick()
{
    m_grdColumn->setFocus();
    const int row = std::max(1, m_grdColumn->Row());
    m_grdColumn->InsertRow(row);
    m_grdColumn->SetCurrentCell(ccName, row);
}

// Neither the heading nor the empty last row can be deleted, so there is always a row to type in.
void TfrmCluster::btnDelClick()
{
    const int row = m_grdColumn->Row();
    if (row < 1 || row >= m_grdColumn->RowCount() - 1)
        return;
    m_grdColumn->setFocus();
    m_grdColumn->SetEditorMode(false);
    m_grdColumn->DeleteRow(row);
    OnChange();
}

// Does no range check itself: callers must make sure that row and row + step are both column rows.
// The editor is closed first so it does not stay over a cell whose content moves, and the
// selection follows the row.
void TfrmCluster::MoveCurrentRow(int step)
{
    const int row = m_grdColumn->Row();
    m_grdColumn->SetEditorMode(false);
    m_grdColumn->MoveRow(row, row + step);
    m_grdColumn->SetCurrentCell(m_grdColumn->Col(), row + step);
    m_grdColumn->scrollTo(m_grdColumn->currentIndex());
    OnChange();
}

// Row 1 has nothing but the heading above it, and the last row must stay last. With RowCount 5,
// rows 2 and 3 can move up.
void TfrmCluster::actColUpExecute()
{
    const int row = m_grdColumn->Row();
    if (row >= 2 && row < m_grdColumn->RowCount() - 1)
        MoveCurrentRow(-1);
}

// The row below must also be a column, not the empty last row. With RowCount 5, rows 1 and 2 can
// move down.
void TfrmCluster::actColDownExecute()
{
    const int row = m_grdColumn->Row();
    if (row >= 1 && row < m_grdColumn->RowCount() - 2)
        MoveCurrentRow(1);
}

// Uses the same limits as actColUpExecute and actColDownExecute; change them together, or an
// enabled command would do nothing.
void TfrmCluster::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    if (!m_grdColumn)
        return;
    const int row = m_grdColumn->Row();
    const int count = m_grdColumn->RowCount();
    m_actColUp->setEnabled(row >= 2 && row < count - 1);
    m_actColDown->setEnabled(row >= 1 && row < count - 2);
}

// The present width is the fallback for each column, so without stored values the design widths
// remain. The keys are COL0 to COL2.
void TfrmCluster::LoadWindowSize()
{
    TqzObjEditor::LoadWindowSize();
    if (!m_grdColumn)
        return;
    for (int c = 0; c < ccCount; ++c)
        m_grdColumn->SetColWidths(c,
                                  GuiSettings::ReadInt(EditorKind().SizeKey, QStringLiteral("COL%1").arg(c),
                                                       m_grdColumn->columnWidth(c)));
}

// Writes the keys that LoadWindowSize reads, so the names and the column order must match.
void TfrmCluster::SaveWindowSize()
{
    TqzObjEditor::SaveWindowSize();
    for (int c = 0; c < ccCount; ++c)
        GuiSettings::WriteInt(EditorKind().SizeKey, QStringLiteral("COL%1").arg(c),
                              m_grdColumn->columnWidth(c));
}

// The guard covers a resize that arrives before BuildGrid has run.
void TfrmCluster::resizeEvent(QResizeEvent* event)
{
    TqzObjEditor::resizeEvent(event);
    if (!m_grdColumn)
        return;
    // The name column takes what the other two leave.
    const int rest = m_grdColumn->viewport()->width() - m_grdColumn->columnWidth(ccType) -
                     m_grdColumn->columnWidth(ccLength) - 2;
    // A viewport 500 wide with two columns of 100 leaves 298 for the name. At 60 or less the old
    // width stays and the grid may have to scroll.
    if (rest > 60)
        m_grdColumn->setColumnWidth(ccName, rest);
}
