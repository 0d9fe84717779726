/*
 * Shows how a segment is stored (plain, partitioned, clustered, temporary or index-organized) and
 * turns the user's edits into DDL. Init fits the list of kinds and the controls to the object type
 * and server version. ShowDefine then reads the dictionary through a TStorageLoader, and
 * cmbStorageTypeChange opens the page that suits the kind. Save takes the baseline that IsCreate
 * and the alter methods later compare with a fresh State(), so it has to follow the load. The
 * checks and the SQL text come from free functions that work on a TStorageState, so State() is the
 * one place where widgets become data for them. User edits are reported to the owner form through
 * MarkModified.
 */
#include "editors/table/rstorage.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/finmemory.h"
#include "editors/table/framehost.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Adapts the column picker to the FieldListDialog hook. It returns false when the window is not a
// TfrmObject, and true in all other cases, even if the user changed nothing; btnFieldClick
// therefore compares the column list before and after the call.
bool ShowFieldList(IObjectWindow* window, const QString& schema, const QString& table, QStringList& columns)
{
    auto* objectWindow = window ? dynamic_cast<TfrmObject*>(window->Window()) : nullptr;
    if (!objectWindow)
        return false;
    TfrmFieldList::ShowWindow(objectWindow, schema, table, columns);
    return true;
}

} // namespace

// Both dialogs are called through these static hooks and are tested before use. With
// InMemoryDialog empty, InMemoryUsable answers false and the In-Memory cells turn read-only; with
// FieldListDialog empty, btnFieldClick stops before it changes anything.
TfraStorage::TInMemoryDialog TfraStorage::InMemoryDialog = TfrmInmemory::ShowWindow;
TfraStorage::TFieldListDialog TfraStorage::FieldListDialog = ShowFieldList;

namespace {

const QStringList kUnits{QStringLiteral("TB"), QStringLiteral("GB"), QStringLiteral("MB"),
                         QStringLiteral("KB"), QStringLiteral("B")};
const QStringList kBufferPools{QStringLiteral("KEEP"), QStringLiteral("RECYCLE"), QStringLiteral("DEFAULT")};
// Compared with DBVerEx, not with DBVer: the two use different scales, as the DBVer limits in Init
// (80000, 90200, 110000) show. The value stands for server 12.1.0.2.
constexpr int kInMemoryVersion = 12010002;

TqzNumEdit* NumEdit(QWidget* parent, int width = 60)
{
    auto* edit = new TqzNumEdit(parent);
    edit->setFixedWidth(width);
    return edit;
}

// Index -1 leaves the unit blank, so an untouched size reads back as an empty unit instead of the
// first entry, "TB".
TqzComboBox* UnitBox(QWidget* parent)
{
    auto* box = new TqzComboBox(parent);
    box->addItems(kUnits);
    box->setCurrentIndex(-1);
    return box;
}

// Has to be editable: ShowSegment sets names that may not be in the list yet, because the list is
// read when it drops down, and ConnectChanges takes the box's lineEdit(). The cluster box is built
// here too for the same reasons.
TqzComboBox* TablespaceBox(QWidget* parent)
{
    auto* box = new TqzComboBox(parent);
    box->SetEditable(true);
    box->SetCharCase(TEditCharCase::ecUpperCase);
    box->setMinimumWidth(160);
    return box;
}

TqzComboBox* BufferPoolBox(QWidget* parent)
{
    auto* box = new TqzComboBox(parent);
    box->addItems(kBufferPools);
    box->setCurrentIndex(-1);
    return box;
}

// Asks for the widget's own hidden flag, not isVisible(). A control on a stack page that is not in
// front is invisible but not hidden, so with the partition page open txtPctFree still counts as
// shown, while a control hidden for this object type or version does not.
bool Shown(const QWidget* widget)
{
    return !widget->isHidden();
}

TStorageSize SizeOf(const TqzNumEdit* edit, const TqzComboBox* unit)
{
    return {edit->text(), unit->currentText()};
}

// A value outside KEEP, RECYCLE and DEFAULT makes findText return -1, which leaves the box blank.
// The match is exact and case-sensitive, so surrounding blanks have to be trimmed first.
void SetBufferPool(TqzComboBox* box, const QString& value)
{
    box->setCurrentIndex(box->findText(value.trimmed()));
}

} // namespace

// The controls must exist before ConnectChanges can wire them. Nothing is read from the server
// here; the object type, the names and the list of kinds arrive with Init, and the stored
// definition with ShowDefine.
TfraStorage::TfraStorage(TqzForm* owner)
    : QWidget(owner)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("fraStorage"));
    BuildControls();
    ConnectChanges();
    pagStorage->setCurrentWidget(tabDefault);
}

TfraStorage::~TfraStorage() = default;

// ---------------------------------------------------------------------------------------
// Controls

QWidget* TfraStorage::BuildDefaultPage()
{
    auto* page = new QWidget(pagStorage);
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [&](const QString& text) { return new QLabel(text, page); };

    cmbTBS = TablespaceBox(page);
    grid->addWidget(label(QStringLiteral("表領域")), row, 0);
    grid->addWidget(cmbTBS, row++, 1, 1, 4);

    txtPctFree = NumEdit(page);
    txtPctUsed = NumEdit(page);
    lblPctUsed = label(QStringLiteral("使用"));
    lblPctUsed2 = label(QStringLiteral("%"));
    grid->addWidget(label(QStringLiteral("領域用途")), row, 0);
    auto* pct = new QHBoxLayout;
    pct->addWidget(label(QStringLiteral("空き")));
    pct->addWidget(txtPctFree);
    pct->addWidget(label(QStringLiteral("%")));
    pct->addWidget(lblPctUsed);
    pct->addWidget(txtPctUsed);
    pct->addWidget(lblPctUsed2);
    pct->addStretch();
    grid->addLayout(pct, row++, 1, 1, 4);

    txtTrnInit = NumEdit(page);
    txtTrnMax = NumEdit(page);
    grid->addWidget(label(QStringLiteral("ﾄﾗﾝ数　初期")), row, 0);
    grid->addWidget(txtTrnInit, row, 1);
    grid->addWidget(label(QStringLiteral("最大")), row, 2);
    grid->addWidget(txtTrnMax, row++, 3);

    txtInit = NumEdit(page, 90);
    cmbInit = UnitBox(page);
    txtNext = NumEdit(page, 90);
    cmbNext = UnitBox(page);
    grid->addWidget(label(QStringLiteral("ｴｸｽﾃﾝﾄｻｲｽﾞ 初期")), row, 0);
    auto* init = new QHBoxLayout;
    init->addWidget(txtInit);
    init->addWidget(cmbInit);
    grid->addLayout(init, row, 1);
    grid->addWidget(label(QStringLiteral("追加")), row, 2);
    auto* next = new QHBoxLayout;
    next->addWidget(txtNext);
    next->addWidget(cmbNext);
    grid->addLayout(next, row++, 3);

    txtMin = NumEdit(page, 90);
    txtMax = NumEdit(page, 90);
    grid->addWidget(label(QStringLiteral("ｴｸｽﾃﾝﾄ数 初期")), row, 0);
    grid->addWidget(txtMin, row, 1);
    grid->addWidget(label(QStringLiteral("最大")), row, 2);
    grid->addWidget(txtMax, row++, 3);

    txtPctInc = NumEdit(page);
    grid->addWidget(label(QStringLiteral("増加率 %")), row, 0);
    grid->addWidget(txtPctInc, row++, 1);

    txtList = NumEdit(page);
    txtListG = NumEdit(page);
    lblList = label(QStringLiteral("空きﾘｽﾄ数"));
    lblListG = label(QStringLiteral("ｸﾞﾙｰﾌﾟ"));
    grid->addWidget(lblList, row, 0);
    grid->addWidget(txtList, row, 1);
    grid->addWidget(lblListG, row, 2);
    grid->addWidget(txtListG, row++, 3);

    lblBufPool = label(QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ"));
    cmbBufPool = BufferPoolBox(page);
    grid->addWidget(lblBufPool, row, 0);
    grid->addWidget(cmbBufPool, row++, 1, 1, 2);

    chkMapping = new TqzCheckBox(QStringLiteral("マッピング表"), page);
    lblPctThreshold = label(QStringLiteral("しきい値"));
    txtPctThreshold = NumEdit(page, 40);
    // Two characters limit the threshold to 99.
    txtPctThreshold->setMaxLength(2);
    txtPctThreshold->setEnabled(false);
    lblPctThreshold2 = label(QStringLiteral("%"));
    chkOverFlow = new TqzCheckBox(QStringLiteral("オーバーフロー記憶域あり"), page);
    auto* iot = new QHBoxLayout;
    iot->addWidget(chkMapping);
    iot->addWidget(chkOverFlow);
    iot->addWidget(lblPctThreshold);
    iot->addWidget(txtPctThreshold);
    iot->addWidget(lblPctThreshold2);
    iot->addStretch();
    grid->addLayout(iot, row++, 0, 1, 5);

    grpOverFlow = new QGroupBox(QStringLiteral("オーバフロー記憶域"), page);
    auto* over = new QGridLayout(grpOverFlow);
    cmbIOTTBS = TablespaceBox(grpOverFlow);
    txtIOTPctFree = NumEdit(grpOverFlow);
    txtIOTPctUsed = NumEdit(grpOverFlow);
    txtIOTTrnInit = NumEdit(grpOverFlow);
    txtIOTTrnMax = NumEdit(grpOverFlow);
    txtIOTInit = NumEdit(grpOverFlow, 90);
    cmbIOTInit = UnitBox(grpOverFlow);
    txtIOTNext = NumEdit(grpOverFlow, 90);
    cmbIOTNext = UnitBox(grpOverFlow);
    txtIOTMin = NumEdit(grpOverFlow, 90);
    txtIOTMax = NumEdit(grpOverFlow, 90);
    txtIOTPctInc = NumEdit(grpOverFlow);
    txtIOTList = NumEdit(grpOverFlow);
    txtIOTListG = NumEdit(grpOverFlow);
    cmbIOTBufPool = BufferPoolBox(grpOverFlow);
    // Wraps a number edit and its unit box into one widget, because the table below holds one
    // widget per caption. SetOverflowEnabled still reaches both, since findChildren searches
    // recursively.
    auto sized = [this](TqzNumEdit* edit, TqzComboBox* unit) {
        auto* box = new QWidget(grpOverFlow);
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(edit);
        layout->addWidget(unit);
        return box;
    };
    // Captions are narrow literals and are decoded with fromUtf8 below, so they have to be UTF-8
    // bytes in the built program.
    const std::vector<std::vector<std::pair<const char*, QWidget*>>> overflowRows = {
        {{"表領域", cmbIOTTBS}, {"空き %", txtIOTPctFree}, {"使用 %", txtIOTPctUsed}},
        {{"ﾄﾗﾝ数 初期", txtIOTTrnInit}, {"最大", txtIOTTrnMax}},
        {{"初期ｻｲｽﾞ", sized(txtIOTInit, cmbIOTInit)}, {"追加ｻｲｽﾞ", sized(txtIOTNext, cmbIOTNext)}},
        {{"ｴｸｽﾃﾝﾄ数 初期", txtIOTMin}, {"最大", txtIOTMax}, {"増加率 %", txtIOTPctInc}},
        {{"空きﾘｽﾄ数", txtIOTList}, {"ｸﾞﾙｰﾌﾟ", txtIOTListG}, {"ﾊﾞｯﾌｧﾌﾟｰﾙ", cmbIOTBufPool}},
    };
    // Pair c takes the grid columns c * 2 for the caption and c * 2 + 1 for the widget. The third
    // pair lands in columns 4 and 5, which is why column 6 gets the stretch.
    for (int r = 0; r < static_cast<int>(overflowRows.size()); ++r)
        for (int c = 0; c < static_cast<int>(overflowRows[r].size()); ++c) {
            over->addWidget(new QLabel(QString::fromUtf8(overflowRows[r][c].first), grpOverFlow), r, c * 2);
            over->addWidget(overflowRows[r][c].second, r, c * 2 + 1);
        }
    over->setColumnStretch(6, 1);
    grid->addWidget(grpOverFlow, row++, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    // After the last row++ the counter points one past the last used row. Stretching that empty
    // row pushes the controls to the top of the page.
    grid->setRowStretch(row, 1);
    auto* outer = new QVBoxLayout(page);
    outer->addLayout(grid);
    // The index organization controls start hidden, and cmbStorageTypeChange shows them when that
    // kind is chosen. State() reads the hidden flags, so they also tell the checks and the DDL
    // which fields count.
    for (QWidget* w : {static_cast<QWidget*>(chkMapping), static_cast<QWidget*>(chkOverFlow),
                       static_cast<QWidget*>(grpOverFlow), static_cast<QWidget*>(lblPctThreshold),
                       static_cast<QWidget*>(txtPctThreshold), static_cast<QWidget*>(lblPctThreshold2)})
        w->hide();
    SetOverflowEnabled(false);
    return page;
}

// Two rows are the smallest grid in use here: the header and one row to type into. FillGrid and
// btnPartDelClick keep to the same minimum.
TqzStringGrid* TfraStorage::BuildGrid(const QStringList& header)
{
    auto* grid = new TqzStringGrid(this);
    grid->SetColCount(header.size());
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetRowCount(2);
    grid->SetHeader(header);
    grid->verticalHeader()->setDefaultSectionSize(18);
    grid->SetOptions(goEditing | goAlwaysShowEditor);
    grid->SetGridMode(TqzGridEditorMode::geAccess);
    return grid;
}

QWidget* TfraStorage::BuildPartitionPage()
{
    auto* page = new QWidget(pagStorage);
    splPartition = new QSplitter(Qt::Vertical, page);
    // Builds one half of the splitter. The pointer parameters are references to the frame's
    // members and are filled in here; the click handlers capture just this and sub by value, so
    // they do not depend on those references after the call.
    auto side = [this](QWidget*& panel, TqzStrEdit*& key, QToolButton*& field, QToolButton*& ins,
                       QToolButton*& del, TqzStringGrid*& grid, const QStringList& header, bool sub) {
        panel = new QWidget(splPartition);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* head = new QHBoxLayout;
        head->addWidget(new QLabel(QStringLiteral(" 項目名"), panel));
        key = new TqzStrEdit(panel);
        key->SetCharCase(TEditCharCase::ecUpperCase);
        head->addWidget(key, 1);
        auto* bar = new QToolBar(panel);
        bar->setIconSize(QSize(16, 16));
        field = AddImageToolButton(bar, 12, QStringLiteral("項目一覧"));
        ins = AddImageToolButton(bar, 39, QStringLiteral("パーティションの追加"));
        del = AddImageToolButton(bar, 40, QStringLiteral("パーティションの削除"));
        head->addWidget(bar);
        layout->addLayout(head);
        grid = BuildGrid(header);
        grid->setObjectName(sub ? QStringLiteral("grdSubPartition") : QStringLiteral("grdPartition"));
        grid->setParent(panel);
        layout->addWidget(grid);
        connect(field, &QToolButton::clicked, this, [this, sub] { btnFieldClick(sub); });
        connect(ins, &QToolButton::clicked, this, [this, sub] { btnPartInsClick(sub); });
        connect(del, &QToolButton::clicked, this, [this, sub] { btnPartDelClick(sub); });
    };
    // The captions must follow the order of the StoragePartCol numbers, and those of the second
    // grid the order of StorageSubCol. FillGrid and ReadGrid copy cells by column number, so a
    // caption moved alone would label the wrong value.
    side(pnlPartition, txtPartItem, btnField, btnPartIns, btnPartDel, grdPartition,
         {QStringLiteral("パーティション名"), QStringLiteral("上限値"), QStringLiteral("PCTFREE"),
          QStringLiteral("PCTUSED"), QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"),
          QStringLiteral("IM列ストア"), QStringLiteral("表領域"), QStringLiteral("初期ｻｲｽﾞ"),
          QStringLiteral("追加ｻｲｽﾞ"), QStringLiteral("初期数"), QStringLiteral("最大数"),
          QStringLiteral("増加率"), QStringLiteral("空きﾘｽﾄ"), QStringLiteral("空きｸﾞﾙｰﾌﾟ"),
          QStringLiteral("ﾊﾞｯﾌｧﾌﾟｰﾙ")},
         false);
    side(pnlSubPartition, txtSubPartItem, btnSubField, btnSubPartIns, btnSubPartDel, grdSubPartition,
         {QStringLiteral("パーティション名"), QStringLiteral("サブパーティション名"),
          QStringLiteral("上限値"), QStringLiteral("IM列ストア"), QStringLiteral("表領域")},
         true);
    grdPartition->SetEditStyles(StoragePartCol::InMemory, TqzGridEditStyle::geEllipsis);
    grdPartition->SetEditStyles(StoragePartCol::Tablespace, TqzGridEditStyle::gePickList);
    grdPartition->SetEditStyles(StoragePartCol::BufferPool, TqzGridEditStyle::geDropList);
    grdSubPartition->SetEditStyles(StorageSubCol::Partition, TqzGridEditStyle::gePickList);
    grdSubPartition->SetEditStyles(StorageSubCol::Tablespace, TqzGridEditStyle::gePickList);
    grdSubPartition->SetEditStyles(StorageSubCol::InMemory, TqzGridEditStyle::geEllipsis);
    // Hidden until cmbStorageTypeChange meets a composite kind, or a local index on a composite
    // table.
    pnlSubPartition->hide();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splPartition);

    // Both grids share these callbacks. What may be edited is not stored in the grid but asked of
    // IsReadOnlyCell each time, because it changes with the storage kind.
    for (TqzStringGrid* grid : {grdPartition, grdSubPartition}) {
        const bool sub = grid == grdSubPartition;
        grid->OnSelectCell = [this](TqzStringGrid* g, int col, int, bool&) {
            // A read-only cell can be selected, but its editor stays closed.
            int options = g->Options();
            if (IsReadOnlyCell(g, col))
                options &= ~(goEditing | goAlwaysShowEditor);
            else
                options |= goEditing | goAlwaysShowEditor;
            // Options are set only when they differ, so moving between two editable cells leaves
            // the grid's options alone.
            if (options != g->Options())
                g->SetOptions(options);
        };
        // Greys out cells that cannot be edited. The fill covers the text already painted, so the
        // text is drawn again on top, and the one-pixel inset leaves the grid lines visible.
        grid->OnDrawCell = [this](TqzStringGrid* g, int col, int row, const QRect& rect, QStyle::State,
                                  QPainter* painter) {
            if (!IsReadOnlyCell(g, col))
                return;
            painter->fillRect(rect.adjusted(1, 1, -1, -1), palette().color(QPalette::Button));
            painter->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                              g->Cells(col, row));
        };
        grid->OnShowEditor = [this, sub](TqzStringGrid*, int col, int, TqzInplaceEditor* editor) {
            const int inMemoryCol = sub ? StorageSubCol::InMemory : StoragePartCol::InMemory;
            // The In-Memory column changes only through its dialog.
            editor->setReadOnly(col == inMemoryCol);
            const bool upper = !m_owner->UseLowerName() &&
                               (sub ? (col == StorageSubCol::Partition || col == StorageSubCol::Name)
                                    : col == StoragePartCol::Name);
            // Removes the receivers of textEdited before deciding on the new cell. Without this an
            // upper-casing handler from a name cell would still act in a column whose text must
            // keep its case, and repeated openings would add further handlers.
            QObject::disconnect(editor, &QLineEdit::textEdited, nullptr, nullptr);
            if (upper)
                QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& text) {
                    // setText moves the cursor to the end, so the position is put back; otherwise
                    // typing in the middle of a name would jump. It does not emit textEdited, so
                    // the handler does not call itself.
                    const QString up = text.toUpper();
                    if (up != text) {
                        const int pos = editor->cursorPosition();
                        editor->setText(up);
                        editor->setCursorPosition(pos);
                    }
                });
        };
        // Keeps a blank row at the end for the next entry. Typing in row 1 of a two-row grid
        // raises the count to 3, and in the partition grid an empty bound becomes MAXVALUE.
        // Clearing a cell adds no row.
        grid->OnSetEditText = [this, sub](TqzStringGrid* g, int, int row, const QString& value) {
            if (!value.isEmpty() && row == g->RowCount() - 1) {
                if (!sub && g->Cells(StoragePartCol::Bound, row).isEmpty())
                    g->SetCells(StoragePartCol::Bound, row, QStringLiteral("MAXVALUE"));
                g->SetRowCount(g->RowCount() + 1);
                // Column 0 carries the row's tag, which ReadGrid hands on in TStoragePartRow. Rows
                // added by the user get 0, here and in btnPartInsClick, where FillGrid stores the
                // tag that came with the loaded row.
                g->SetObjects(0, g->RowCount() - 1, 0);
            }
            if (g->IsChanged())
                MarkModified();
        };
        grid->OnEditButtonClick = [this](TqzStringGrid* g) { grdEditButtonClick(g); };
    }
    // Lists are built when a cell asks for them. Row 0 is the header and gets none, and without an
    // object window the tablespace list stays as it was passed in.
    grdPartition->OnGetPickListitems = [this](int col, int row, QStringList& items) {
        if (row < 1)
            return;
        if (col == StoragePartCol::Tablespace) {
            if (auto* window = FrameObjectWindow(m_owner))
                window->GetTBS(items);
        } else if (col == StoragePartCol::BufferPool) {
            items = kBufferPools;
        }
    };
    grdSubPartition->OnGetPickListitems = [this](int col, int row, QStringList& items) {
        if (row < 1)
            return;
        if (col == StorageSubCol::Partition) {
            // Offers the names now typed in the upper grid, including partitions not yet created.
            // Blank names and duplicates are left out.
            for (int r = 1; r < grdPartition->RowCount(); ++r) {
                const QString name = grdPartition->Cells(StoragePartCol::Name, r);
                if (!name.trimmed().isEmpty() && !items.contains(name))
                    items << name;
            }
        } else if (col == StorageSubCol::Tablespace) {
            if (auto* window = FrameObjectWindow(m_owner))
                window->GetTBS(items);
        }
    };
    return page;
}

// pagStorage has to be created before the two page builders run, since they take it as the parent
// of their page.
void TfraStorage::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlStorageType = new QWidget(this);
    auto* top = new QHBoxLayout(pnlStorageType);
    lblStorageType = new QLabel(QStringLiteral("格納方法"), pnlStorageType);
    cmbStorageType = new TqzComboBox(pnlStorageType);
    cmbStorageType->setMinimumWidth(220);
    chkCache = new TqzCheckBox(QStringLiteral("キャッシュ"), pnlStorageType);
    chkLogging = new TqzCheckBox(QStringLiteral("REDOに記録"), pnlStorageType);
    chkLogging->setChecked(true);
    chkRowMovement = new TqzCheckBox(QStringLiteral("行移動"), pnlStorageType);
    chkCompress = new TqzCheckBox(QStringLiteral("圧縮"), pnlStorageType);
    // Stays hidden until Init or cmbStorageTypeChange finds a table or materialized view on a
    // server that supports it.
    chkCompress->hide();
    top->addWidget(lblStorageType);
    top->addWidget(cmbStorageType);
    top->addWidget(chkCache);
    top->addWidget(chkLogging);
    top->addWidget(chkRowMovement);
    top->addWidget(chkCompress);
    top->addStretch();
    layout->addWidget(pnlStorageType);

    pagStorage = new QStackedWidget(this);
    tabDefault = BuildDefaultPage();
    tabPartition = BuildPartitionPage();

    tabCluster = new QWidget(pagStorage);
    auto* cluster = new QVBoxLayout(tabCluster);
    auto* clusterHead = new QHBoxLayout;
    lblCluster = new QLabel(QStringLiteral("クラスタ"), tabCluster);
    cmbCluster = TablespaceBox(tabCluster);
    clusterHead->addWidget(lblCluster);
    clusterHead->addWidget(cmbCluster);
    clusterHead->addStretch();
    cluster->addLayout(clusterHead);
    lstColumn = new QTreeWidget(tabCluster);
    lstColumn->setRootIsDecorated(false);
    lstColumn->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstColumn->setHeaderLabels(
        {QStringLiteral("項目名"), QStringLiteral("型"), QStringLiteral("長さ"), QString()});
    lstColumn->headerItem()->setTextAlignment(2, Qt::AlignRight);
    cluster->addWidget(lstColumn);

    tabTemporary = new QWidget(pagStorage);
    auto* temporary = new QVBoxLayout(tabTemporary);
    grpOnCommit = new QGroupBox(QStringLiteral("データ保持期間"), tabTemporary);
    auto* onCommit = new QVBoxLayout(grpOnCommit);
    rdoTransaction = new TqzRadioButton(QStringLiteral("コミット後にデータ削除"), grpOnCommit);
    rdoSession = new TqzRadioButton(QStringLiteral("セッション終了後にデータ削除"), grpOnCommit);
    onCommit->addWidget(rdoTransaction);
    onCommit->addWidget(rdoSession);
    temporary->addWidget(grpOnCommit);
    temporary->addStretch();

    for (QWidget* page : {tabDefault, tabPartition, tabCluster, tabTemporary})
        pagStorage->addWidget(page);
    layout->addWidget(pagStorage, 1);
}

// Uses signals that Qt sends for user actions only (activated, clicked, textEdited). Filling the
// controls from code therefore does not pass through these handlers, and code that changes
// something on the user's behalf has to call MarkModified itself.
void TfraStorage::ConnectChanges()
{
    // The true marks a choice by the user, which may discard the partitions. Loads call
    // cmbStorageTypeChange with false.
    connect(cmbStorageType, &QComboBox::activated, this, [this] { cmbStorageTypeChange(true); });
    for (TqzCheckBox* box : {chkCache, chkLogging, chkRowMovement, chkCompress, chkMapping})
        connect(box, &QCheckBox::clicked, this, &TfraStorage::OnChange);
    connect(chkOverFlow, &QCheckBox::clicked, this, &TfraStorage::chkOverFlowClick);
    for (TqzRadioButton* radio : {rdoTransaction, rdoSession})
        connect(radio, &QRadioButton::clicked, this, &TfraStorage::OnChange);
    for (TqzCustomEdit* edit : std::initializer_list<TqzCustomEdit*>{
             txtPctFree,   txtPctUsed,      txtTrnInit,    txtTrnMax,     txtInit,
             txtNext,      txtMin,          txtMax,        txtPctInc,     txtList,
             txtListG,     txtPctThreshold, txtIOTPctFree, txtIOTPctUsed, txtIOTTrnInit,
             txtIOTTrnMax, txtIOTInit,      txtIOTNext,    txtIOTMin,     txtIOTMax,
             txtIOTPctInc, txtIOTList,      txtIOTListG,   txtPartItem,   txtSubPartItem})
        connect(edit, &QLineEdit::textEdited, this, &TfraStorage::OnChange);
    for (TqzComboBox* box : {cmbTBS, cmbInit, cmbNext, cmbBufPool, cmbIOTTBS, cmbIOTInit, cmbIOTNext,
                             cmbIOTBufPool, cmbCluster}) {
        connect(box, &QComboBox::activated, this, &TfraStorage::OnChange);
        // An editable box has two ways to change: a pick from the list sends activated, typing
        // sends textEdited from its line edit.
        if (box->isEditable())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, &TfraStorage::OnChange);
    }
    // Tablespace and cluster lists are read when they drop down.
    for (TqzComboBox* box : {cmbTBS, cmbIOTTBS, cmbCluster})
        box->installEventFilter(this);
    connect(cmbCluster->lineEdit(), &QLineEdit::editingFinished, this, &TfraStorage::cmbClusterExit);
}

// ---------------------------------------------------------------------------------------
// The owner and its connection

IObjectWindow* TfraStorage::Window() const
{
    return m_owner ? m_owner->OwnerForm() : nullptr;
}

// Makes a new loader per call, so it works with the current object type. Without a window both
// versions count as 0.
TStorageLoader TfraStorage::Loader() const
{
    IObjectWindow* window = Window();
    return TStorageLoader(
        [window](const QString& sql, const QStringList& params) {
            return window->OpenSQLWithParams(sql, params);
        },
        m_objType, window ? window->DBVer() : 0, window ? window->DBVerEx() : 0);
}

// Gives the owner and name of the table an index or constraint belongs to. Other object types, and
// a frame whose BaseTable callback is not set, get two empty strings, so Init skips the search for
// a local kind.
std::pair<QString, QString> TfraStorage::BaseTableNames() const
{
    if ((m_objType == otIndex || m_objType == otConstraint) && BaseTable)
        return BaseTable();
    return {};
}

// Collects what the SQL builders need beyond the two states. It reads the owner's SourceMode and
// the global options at the moment of the call, so a change to them has to come first, as in
// GetSourceCreate.
TStorageSqlContext TfraStorage::SqlContext() const
{
    TStorageSqlContext context;
    context.objType = m_objType;
    context.schema = m_schema;
    context.objectName = m_objectName;
    context.baseMode = BaseMode;
    context.showMode = m_owner->SourceMode == smShow;
    context.showStorageSource = AppOption.ShowStorageSource;
    context.optPct = ScriptOption.Pct;
    context.optTrn = ScriptOption.Trn;
    context.optTBS = ScriptOption.TBS;
    context.optStorage = ScriptOption.Storage;
    context.optCacheLog = ScriptOption.CacheLog;
    context.dbVerEx = Window() ? Window()->DBVerEx() : 0;
    return context;
}

// Decides both whether an In-Memory cell is read-only and whether its button opens the dialog, so
// the two cannot disagree. Indexes, constraints, view logs and older servers get false.
bool TfraStorage::InMemoryUsable() const
{
    return Window() && Window()->DBVerEx() >= kInMemoryVersion &&
           (m_objType == otTable || m_objType == otMaterializedView) && InMemoryDialog;
}

void TfraStorage::MarkModified()
{
    if (m_owner)
        m_owner->OnChange();
}

// This list and OverflowControls must name matching controls in the same order, the order of the
// fields in TSegmentControls. That lets ReadSegment and ShowSegment serve both the main segment
// and the overflow segment. Many of the fields are number edits, so a swapped pair would still
// compile.
TfraStorage::TSegmentControls TfraStorage::SegmentControls() const
{
    return {cmbTBS,  txtPctFree, txtPctUsed, txtTrnInit, txtTrnMax, txtInit,  cmbInit,   txtNext,
            cmbNext, txtMin,     txtMax,     txtPctInc,  txtList,   txtListG, cmbBufPool};
}

TfraStorage::TSegmentControls TfraStorage::OverflowControls() const
{
    return {cmbIOTTBS,  txtIOTPctFree, txtIOTPctUsed, txtIOTTrnInit, txtIOTTrnMax,
            txtIOTInit, cmbIOTInit,    txtIOTNext,    cmbIOTNext,    txtIOTMin,
            txtIOTMax,  txtIOTPctInc,  txtIOTList,    txtIOTListG,   cmbIOTBufPool};
}

// The result follows the field order of TStorageSegment, where the tablespace comes fifth, after
// the transaction counts, while TSegmentControls starts with it. Values are passed on as typed
// text; CheckStorage judges them later.
TStorageSegment TfraStorage::ReadSegment(const TSegmentControls& c)
{
    return {c.pctFree->text(),          c.pctUsed->text(),           c.trnInit->text(),
            c.trnMax->text(),           c.tablespace->currentText(), SizeOf(c.initial, c.initialUnit),
            SizeOf(c.next, c.nextUnit), c.minExtents->text(),        c.maxExtents->text(),
            c.pctIncrease->text(),      c.freeLists->text(),         c.freeListGroups->text(),
            c.bufferPool->currentText()};
}

// Sizes come from the dictionary in bytes and show in the largest unit that divides them.
void TfraStorage::ShowSegment(const TSegmentControls& c, const TStorageSegment& segment)
{
    c.tablespace->setCurrentText(segment.tablespace);
    c.pctFree->setText(segment.pctFree);
    // An empty PCTUSED leaves the box as it is, unlike the other fields, which are overwritten
    // even with empty text.
    if (!segment.pctUsed.isEmpty())
        c.pctUsed->setText(segment.pctUsed);
    c.trnInit->setText(segment.trnInit);
    c.trnMax->setText(segment.trnMax);
    SetSizeEdit(segment.initial.value, c.initial, c.initialUnit);
    SetSizeEdit(segment.next.value, c.next, c.nextUnit);
    c.minExtents->setText(segment.minExtents);
    c.maxExtents->setText(segment.maxExtents);
    c.pctIncrease->setText(segment.pctIncrease);
    c.freeLists->setText(segment.freeLists);
    c.freeListGroups->setText(segment.freeListGroups);
    SetBufferPool(c.bufferPool, segment.bufferPool);
}

// ---------------------------------------------------------------------------------------
// Loading

void TfraStorage::Init(const QString& schema, const QString& objectName, bool newObj)
{
    m_schema = schema;
    m_objectName = objectName;
    TableName = objectName;
    m_newObj = newObj;
    // m_objType is negative until the first setup. Later calls stop here, so the list of kinds and
    // the hidden controls stay as they are and just the names and the new flag change.
    if (m_objType >= 0)
        return;
    m_objType = m_owner->ObjType();
    IObjectWindow* window = Window();
    const int dbVer = window ? window->DBVer() : 0;
    const int dbVerEx = window ? window->DBVerEx() : 0;

    QSignalBlocker block(cmbStorageType);
    cmbStorageType->clear();
    cmbStorageType->addItem(StorageTypeCaption(ptNormal));
    // Pairs a kind with the lowest DBVer that offers it. For a table at 90000 the list gets range,
    // list, hash, temporary, cluster and index-organized, but not range-list (90200) or
    // range-range (110000). Without a window the version is 0, so apart from the normal kind just
    // the cluster kind can remain.
    std::vector<std::pair<TStorageType, int>> kinds;
    switch (m_objType) {
    case otTable:
        kinds = {{ptRange, 80000},       {ptList, 90000},      {ptHash, 80100},
                 {ptRangeRange, 110000}, {ptRangeList, 90200}, {ptRangeHash, 90200},
                 {ptListRange, 110000},  {ptListList, 110000}, {ptListHash, 110000},
                 {ptTemp, 80100},        {ptCluster, 0},       {ptIndexOrganized, 80000}};
        break;
    case otIndex:
    case otConstraint:
        kinds = {{ptRange, 80000}, {ptHash, 80100}};
        break;
    case otMaterializedView:
        kinds = {{ptRange, 80000}, {ptHash, 80100}, {ptList, 90000}, {ptCluster, 0}};
        break;
    case otMaterializedViewLog:
        kinds = {{ptRange, 80000}, {ptHash, 80100}, {ptList, 90000}};
        break;
    default:
        break;
    }
    for (const auto& [kind, version] : kinds)
        if (dbVer >= version)
            cmbStorageType->addItem(StorageTypeCaption(kind));
    // The local kind is offered when the base table is itself partitioned. BaseMode is kept,
    // because cmbStorageTypeChange, ShowLocalPartInit and the SQL context need to know how the
    // table is divided.
    if (m_objType == otIndex || m_objType == otConstraint) {
        const auto [owner, table] = BaseTableNames();
        if (!owner.isEmpty() && !table.isEmpty()) {
            BaseMode = Loader().BaseStorageType(owner, table);
            if (IsPartitioned(BaseMode))
                cmbStorageType->addItem(StorageTypeCaption(ptLocal));
        }
    }
    cmbStorageType->setCurrentIndex(0);

    const bool tableOrView = m_objType == otTable || m_objType == otMaterializedView;
    if (m_objType == otTable)
        chkRowMovement->setVisible(dbVer >= 80100);
    if (tableOrView)
        chkCompress->setVisible(dbVerEx >= 9020003);
    if (m_objType == otIndex || m_objType == otConstraint) {
        // Hiding the PCTUSED controls is not enough, since cmbStorageTypeChange sets their
        // visibility again on each run. This flag keeps them hidden for indexes and constraints;
        // IsReadOnlyCell locks the matching grid column.
        m_pctUsedAllowed = false;
        for (QWidget* w : {static_cast<QWidget*>(chkCache), static_cast<QWidget*>(lblPctUsed),
                           static_cast<QWidget*>(txtPctUsed), static_cast<QWidget*>(lblPctUsed2),
                           static_cast<QWidget*>(chkRowMovement)})
            w->hide();
    }
    // Free lists and buffer pool are hidden for these types, and IsReadOnlyCell locks the same
    // three columns in the partition grid. The two places have to change together.
    if (m_objType == otMaterializedView || m_objType == otMaterializedViewLog) {
        for (QWidget* w :
             {static_cast<QWidget*>(lblList), static_cast<QWidget*>(txtList), static_cast<QWidget*>(lblListG),
              static_cast<QWidget*>(txtListG), static_cast<QWidget*>(lblBufPool),
              static_cast<QWidget*>(cmbBufPool), static_cast<QWidget*>(chkRowMovement)})
            w->hide();
        chkCache->setVisible(dbVer >= 80000);
    }
    // A cluster has just the normal kind in its list, so there is nothing to choose.
    if (m_objType == otCluster)
        pnlStorageType->hide();
    if (dbVer < 80000)
        for (QWidget* w : {static_cast<QWidget*>(lblBufPool), static_cast<QWidget*>(cmbBufPool),
                           static_cast<QWidget*>(chkLogging)})
            w->hide();
    if (dbVer < 70200)
        for (QWidget* w : {static_cast<QWidget*>(lblList), static_cast<QWidget*>(txtList),
                           static_cast<QWidget*>(lblListG), static_cast<QWidget*>(txtListG)})
            w->hide();
}

// Replaces the grid's contents, with rows[0] going to grid row 1 below the header. Three loaded
// rows give a row count of 4 and no rows give 2, which leaves one blank row to type into.
void TfraStorage::FillGrid(TqzStringGrid* grid, const std::vector<TStoragePartRow>& rows, int inMemoryCol)
{
    grid->Clear();
    grid->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->SetCells(c, r + 1, rows[r].Cell(c));
        grid->SetObjects(0, r + 1, rows[r].tag);
        // The In-Memory settings travel as an object behind the cell, while the cell text is just
        // the caption. A row without settings gets an invalid QVariant, so no record of an earlier
        // row can stay behind.
        grid->SetObjects(inMemoryCol, r + 1,
                         rows[r].inMemory ? QVariant::fromValue(*rows[r].inMemory) : QVariant());
    }
}

// Returns all rows below the header, blank ones included, so rows[i] is grid row i + 1.
// FocusFailure counts on this offset to find the cell again.
std::vector<TStoragePartRow> TfraStorage::ReadGrid(const TqzStringGrid* grid, int inMemoryCol) const
{
    std::vector<TStoragePartRow> rows;
    for (int r = 1; r < grid->RowCount(); ++r) {
        TStoragePartRow row;
        for (int c = 0; c < grid->ColCount(); ++c)
            row.cells << grid->Cells(c, r);
        // A missing tag is an invalid QVariant, and toInt turns that into 0, the same tag a new
        // row gets.
        row.tag = grid->Objects(0, r).toInt();
        const QVariant record = grid->Objects(inMemoryCol, r);
        if (record.canConvert<GTIMPTObjInf>())
            row.inMemory = record.value<GTIMPTObjInf>();
        rows.push_back(row);
    }
    return rows;
}

// Overwrites both key edits and both grids even when the load holds no partitions, so nothing of
// an earlier definition remains.
void TfraStorage::ApplyLoad(const TStorageLoad& load)
{
    // Key columns as the dictionary holds them: the edits upper-case only what is typed.
    txtPartItem->SetTextAsIs(load.partItem);
    FillGrid(grdPartition, load.partitions, StoragePartCol::InMemory);
    txtSubPartItem->SetTextAsIs(load.subPartItem);
    FillGrid(grdSubPartition, load.subPartitions, StorageSubCol::InMemory);
}

// Loads the stored definition, fills the controls it belongs to, then selects the kind and opens
// its page. The main segment controls are filled here for an index-organized table only.
// ClearPartitions calls this too, to bring the stored partitions back.
void TfraStorage::ShowDefine()
{
    TqzSqlWaitCursor wait;
    TStorageLoadRequest request;
    request.schema = m_schema;
    request.objectName = m_objectName;
    request.tableName = TableName;
    // These two flags come from the boxes, not from the dictionary, so what the cluster and
    // tablespace boxes hold at the time of the call affects how the object is loaded.
    request.hasCluster = !cmbCluster->currentText().trimmed().isEmpty();
    request.hasTablespace = !cmbTBS->currentText().trimmed().isEmpty();
    request.isIOT = isIOT;
    std::tie(request.baseOwner, request.baseTable) = BaseTableNames();
    const TStorageLoad load = Loader().Load(request);
    TStorageType kind = load.kind;
    ApplyLoad(load);
    if (kind == ptCluster)
        ShowClusterColumns();
    if (kind == ptIndexOrganized) {
        chkMapping->setChecked(load.mapping);
        chkOverFlow->setChecked(load.overflow);
        SetOverflowEnabled(load.overflow);
        if (load.overflow) {
            txtPctThreshold->setText(load.pctThreshold);
            ShowSegment(OverflowControls(), load.overflowSegment);
        }
        // When the load brings a top index, the main segment controls and the logging mark show
        // that index's attributes.
        if (load.topIndex) {
            ShowSegment(SegmentControls(), load.topIndex->segment);
            chkLogging->setChecked(load.topIndex->logging);
        }
    }
    // Init does not offer the temporary kind for indexes and constraints, so the caption is added
    // when the load reports it. The search first avoids a second entry when ShowDefine runs again.
    // The whole frame is then disabled, so such a definition can be read but not edited.
    if (kind == ptTemp && (m_objType == otIndex || m_objType == otConstraint)) {
        if (cmbStorageType->findText(StorageTypeCaption(ptTemp)) < 0)
            cmbStorageType->addItem(StorageTypeCaption(ptTemp));
        setEnabled(false);
    }
    {
        QSignalBlocker block(cmbStorageType);
        cmbStorageType->setCurrentIndex(cmbStorageType->findText(StorageTypeCaption(kind)));
    }
    // Has to run after the kind is selected, since it reads the box. With true it would clear the
    // partitions just loaded, and ClearPartitions could call ShowDefine again.
    cmbStorageTypeChange(false);
}

// Takes the partitions of the base table as the starting rows of a local index. For other kinds it
// does nothing. The subpartition grid is filled only if the table is composite; otherwise it keeps
// its contents, and cmbStorageTypeChange hides its panel.
void TfraStorage::ShowLocalPartInit()
{
    if (GetStorageType() != ptLocal)
        return;
    TqzSqlWaitCursor wait;
    const auto [owner, table] = BaseTableNames();
    TStorageLoad load;
    Loader().LoadLocalPartitions(owner, table, BaseMode, load);
    txtPartItem->SetTextAsIs(load.partItem);
    FillGrid(grdPartition, load.partitions, StoragePartCol::InMemory);
    txtSubPartItem->SetTextAsIs(load.subPartItem);
    if (IsComposite(BaseMode))
        FillGrid(grdSubPartition, load.subPartitions, StorageSubCol::InMemory);
}

void TfraStorage::ShowClusterColumns()
{
    // Marks the form as modified on the way out, even when one of the queries below ends in an
    // exception.
    struct TModifiedOnExit
    {
        TfraStorage* frame;
        ~TModifiedOnExit() { frame->MarkModified(); }
    } modified{this};
    // The query object is created on first use and kept for later calls.
    if (!qryLenSem)
        qryLenSem = m_owner->CreateQuery();
    const QString semantics = GetNLSLengthSemantics(qryLenSem);
    lstColumn->clear();
    // Remembered before the columns are read, so cmbClusterExit does not ask again for a name that
    // was already tried.
    m_clusterShown = cmbCluster->currentText();
    for (const TStorageClusterColumn& column : Loader().ClusterColumns(m_schema, m_clusterShown, semantics)) {
        auto* item = new QTreeWidgetItem(lstColumn, {column.name, column.dataType, column.size});
        item->setTextAlignment(2, Qt::AlignRight);
    }
}

// ---------------------------------------------------------------------------------------
// State, checks and DDL

TStorageType TfraStorage::GetStorageType() const
{
    return StorageTypeOfCaption(cmbStorageType->currentText());
}

// Takes a complete snapshot of the controls. Save keeps one as the baseline, and Check, IsCreate
// and the SQL methods take a new one, so a control missing here would be ignored by all of them.
TStorageState TfraStorage::State() const
{
    TStorageState s;
    s.kindCaption = cmbStorageType->currentText();
    QWidget* page = pagStorage->currentWidget();
    // The page is taken from the stack, so it is what cmbStorageTypeChange opened for the kind.
    // Anything but the three named pages counts as the default page.
    s.page = page == tabPartition   ? TStoragePage::tabPartition
             : page == tabCluster   ? TStoragePage::tabCluster
             : page == tabTemporary ? TStoragePage::tabTemporary
                                    : TStoragePage::tabDefault;
    s.cache = chkCache->isChecked();
    s.logging = chkLogging->isChecked();
    s.rowMovement = chkRowMovement->isChecked();
    s.compress = chkCompress->isChecked();
    s.segment = ReadSegment(SegmentControls());
    s.partItem = txtPartItem->text();
    s.partitions = ReadGrid(grdPartition, StoragePartCol::InMemory);
    s.subPartItem = txtSubPartItem->text();
    s.subPartitions = ReadGrid(grdSubPartition, StorageSubCol::InMemory);
    s.cluster = cmbCluster->currentText();
    for (int i = 0; i < lstColumn->topLevelItemCount(); ++i)
        s.clusterColumns << lstColumn->topLevelItem(i)->text(0);
    s.onCommitTransaction = rdoTransaction->isChecked();
    s.onCommitSession = rdoSession->isChecked();
    s.mapping = chkMapping->isChecked();
    s.overflow = chkOverFlow->isChecked();
    s.pctThreshold = txtPctThreshold->text();
    s.overflowSegment = ReadSegment(OverflowControls());
    // Records which controls apply to this object, so the functions that receive the state need no
    // widgets. A hidden control still hands over its value above; these flags tell that it is not
    // offered.
    TStorageVisibility& v = s.visible;
    v.pctFree = Shown(txtPctFree);
    v.pctUsed = Shown(txtPctUsed);
    v.trnInit = Shown(txtTrnInit);
    v.trnMax = Shown(txtTrnMax);
    v.tablespace = Shown(cmbTBS);
    v.initial = Shown(txtInit);
    v.next = Shown(txtNext);
    v.minExtents = Shown(txtMin);
    v.maxExtents = Shown(txtMax);
    v.pctIncrease = Shown(txtPctInc);
    v.freeLists = Shown(txtList);
    v.freeListGroups = Shown(txtListG);
    v.bufferPool = Shown(cmbBufPool);
    v.cache = Shown(chkCache);
    v.logging = Shown(chkLogging);
    v.rowMovement = Shown(chkRowMovement);
    v.compress = Shown(chkCompress);
    v.mapping = Shown(chkMapping);
    v.overflow = Shown(chkOverFlow);
    v.pctThreshold = Shown(txtPctThreshold);
    return s;
}

// Sets two baselines at once: the controls' own, which IsChanged uses in ClearPartitions and in
// the grid callback, and m_saved, which the DDL is compared with. A new control has to be added
// both here and in State(), or the two drift apart.
void TfraStorage::Save()
{
    for (TqzComboBox* box : {cmbStorageType, cmbTBS, cmbInit, cmbNext, cmbBufPool, cmbCluster, cmbIOTTBS,
                             cmbIOTInit, cmbIOTNext, cmbIOTBufPool})
        box->Save();
    for (TqzCheckBox* box : {chkCache, chkLogging, chkRowMovement, chkMapping, chkOverFlow, chkCompress})
        box->Save();
    for (TqzCustomEdit* edit : std::initializer_list<TqzCustomEdit*>{
             txtInit,       txtNext,       txtPctInc,      txtMin,          txtMax,
             txtPctFree,    txtPctUsed,    txtTrnInit,     txtTrnMax,       txtList,
             txtListG,      txtPartItem,   txtSubPartItem, txtPctThreshold, txtIOTPctFree,
             txtIOTPctUsed, txtIOTTrnInit, txtIOTTrnMax,   txtIOTInit,      txtIOTNext,
             txtIOTPctInc,  txtIOTMin,     txtIOTMax,      txtIOTList,      txtIOTListG})
        edit->Save();
    rdoTransaction->Save();
    rdoSession->Save();
    grdPartition->Save();
    grdSubPartition->Save();
    m_saved = State();
}

// Moves the focus to the control that CheckStorage complained about. Failure rows count from 0
// without the header, so row 0 is grid row 1, while the column number is used as it is.
void TfraStorage::FocusFailure(const TStorageCheckFailure& failure)
{
    switch (failure.field) {
    case TStorageField::txtPartItem:
        txtPartItem->setFocus();
        break;
    case TStorageField::txtSubPartItem:
        txtSubPartItem->setFocus();
        break;
    case TStorageField::cmbCluster:
        cmbCluster->setFocus();
        break;
    case TStorageField::txtPctThreshold:
        txtPctThreshold->setFocus();
        break;
    case TStorageField::grdPartition:
    case TStorageField::grdSubPartition: {
        TqzStringGrid* grid = failure.field == TStorageField::grdPartition ? grdPartition : grdSubPartition;
        grid->setFocus();
        grid->SetCurrentCell(failure.col, failure.row + 1);
        break;
    }
    }
}

// Returns quietly when the state is valid. Otherwise the message and the focus come first, because
// Abort() breaks off the caller's action.
void TfraStorage::Check()
{
    const auto failure = CheckStorage(State());
    if (!failure)
        return;
    ShowMessageBox(failure->message, MB_ICONWARNING);
    FocusFailure(*failure);
    Abort();
}

// Tells whether the change from the saved state calls for a new CREATE. The answer depends on
// m_saved, so it means something only after Save.
bool TfraStorage::IsCreate() const
{
    return StorageNeedsCreate(m_saved, State());
}

void TfraStorage::GetSourceCreate(QStringList& source)
{
    // Must come before SqlContext(), which turns SourceMode into showMode. The mode stays on
    // smShow after this method returns.
    if (AppOption.flgCallFromTbl)
        m_owner->SourceMode = smShow;
    TqzSqlWaitCursor wait;
    BuildStorageCreate(State(), SqlContext(), source);
}

// This and the next two methods pass the saved and the current state to different builders, and
// the lines are added to source. They leave the controls and the baseline alone, so they can be
// called repeatedly until Save moves the baseline.
void TfraStorage::GetSourceAlterN(QStringList& source) const
{
    TqzSqlWaitCursor wait;
    BuildStorageAlterN(m_saved, State(), SqlContext(), source);
}

void TfraStorage::GetSourceAlterP(QStringList& source) const
{
    TqzSqlWaitCursor wait;
    BuildStorageAlterP(m_saved, State(), SqlContext(), source);
}

void TfraStorage::GetSourceAlterM(QStringList& source, bool moveOnline) const
{
    TqzSqlWaitCursor wait;
    BuildStorageAlterM(m_saved, State(), SqlContext(), moveOnline, source);
}

// ---------------------------------------------------------------------------------------
// Interactive editing

void TfraStorage::ShowPage(QWidget* page)
{
    pagStorage->setCurrentWidget(page);
}

// Empties both keys and both grids when the user picks a partitioned or local kind, because bounds
// and names entered for one kind need not suit another.
void TfraStorage::ClearPartitions()
{
    txtPartItem->clear();
    grdPartition->Clear();
    txtSubPartItem->clear();
    grdSubPartition->Clear();
    // In-Memory records sit behind the cells, and ReadGrid picks them up by row. They are removed
    // explicitly so that a partition typed into the same row later does not inherit old settings.
    for (int r = 1; r < grdPartition->RowCount(); ++r)
        grdPartition->SetObjects(StoragePartCol::InMemory, r, QVariant());
    for (int r = 1; r < grdSubPartition->RowCount(); ++r)
        grdSubPartition->SetObjects(StorageSubCol::InMemory, r, QVariant());
    // Back at the stored kind, the stored partitions come back.
    if (!cmbStorageType->IsChanged() && !m_newObj)
        ShowDefine();
}

// Fits page, headers, enabled state and visibility to the selected kind. It first resets what a
// previous kind may have changed and then applies the exceptions of the new one, so the order
// matters. With byUser true it also discards the partitions entered so far.
void TfraStorage::cmbStorageTypeChange(bool byUser)
{
    IObjectWindow* window = Window();
    const int dbVer = window ? window->DBVer() : 0;
    const int dbVerEx = window ? window->DBVerEx() : 0;
    // The bound column may still carry the value list caption from the list kind, so the normal
    // caption is restored first.
    grdPartition->SetHeader([this] {
        QStringList header = grdPartition->Header();
        header[StoragePartCol::Bound] = QStringLiteral("上限値");
        return header;
    }());
    for (QWidget* w : {static_cast<QWidget*>(txtPartItem), static_cast<QWidget*>(btnPartIns),
                       static_cast<QWidget*>(btnPartDel), static_cast<QWidget*>(btnField),
                       static_cast<QWidget*>(btnSubField), static_cast<QWidget*>(txtSubPartItem),
                       static_cast<QWidget*>(btnSubPartIns), static_cast<QWidget*>(btnSubPartDel)})
        w->setEnabled(true);
    pnlSubPartition->hide();
    chkCompress->hide();
    const TStorageType kind = GetStorageType();
    if (byUser && (IsPartitioned(kind) || kind == ptLocal)) {
        ClearPartitions();
        // ClearPartitions may have run ShowDefine, which selects the kind found in the dictionary
        // and calls this method again with false. If that changed the kind, the inner call has
        // already arranged the page, and going on with the old kind would undo it.
        if (GetStorageType() != kind)
            return;
    }
    const bool iot = kind == ptIndexOrganized;
    for (QWidget* w : {static_cast<QWidget*>(chkMapping), static_cast<QWidget*>(chkOverFlow),
                       static_cast<QWidget*>(grpOverFlow), static_cast<QWidget*>(lblPctThreshold),
                       static_cast<QWidget*>(txtPctThreshold), static_cast<QWidget*>(lblPctThreshold2)})
        w->setVisible(iot);
    // The loop above showed the mapping box with the other index organization controls; it needs a
    // DBVer of at least 90000.
    if (iot)
        chkMapping->setVisible(dbVer >= 90000);
    // PCTUSED belongs to every heap segment: only the index organization hides it.
    for (QWidget* w : {static_cast<QWidget*>(lblPctUsed), static_cast<QWidget*>(txtPctUsed),
                       static_cast<QWidget*>(lblPctUsed2)})
        w->setVisible(m_pctUsedAllowed && !iot);
    const bool tableOrView = m_objType == otTable || m_objType == otMaterializedView;
    if (kind == ptNormal) {
        ShowPage(tabDefault);
        if (tableOrView)
            chkCompress->setVisible(dbVerEx >= 9020003);
    } else if (IsSimplePartitioned(kind) || IsComposite(kind) || kind == ptLocal) {
        ShowPage(tabPartition);
        if (kind == ptList) {
            QStringList header = grdPartition->Header();
            header[StoragePartCol::Bound] = QStringLiteral("値リスト");
            grdPartition->SetHeader(header);
        }
        // A local index has no composite kind of its own, so whether it has subpartitions follows
        // from how its base table is divided.
        const bool subShown = IsComposite(kind) || (kind == ptLocal && IsComposite(BaseMode));
        pnlSubPartition->setVisible(subShown);
        // QSplitter treats the sizes as relative weights when they do not fill it, so {1, 1} gives
        // both grids half the height.
        if (subShown)
            splPartition->setSizes({1, 1});
        if (kind == ptLocal) {
            // Loads the table's partitions only into an empty grid. After ShowDefine the index's
            // own partitions are already there, and reading the table's would overwrite them.
            if (grdPartition->Cells(StoragePartCol::Name, 1).trimmed().isEmpty())
                ShowLocalPartInit();
            // The partitions of a local index follow those of its table, so its keys cannot be
            // changed and rows cannot be added or deleted. Cells such as name and tablespace stay
            // editable.
            for (QWidget* w : {static_cast<QWidget*>(txtPartItem), static_cast<QWidget*>(btnPartIns),
                               static_cast<QWidget*>(btnPartDel), static_cast<QWidget*>(btnField)})
                w->setEnabled(false);
            if (subShown)
                for (QWidget* w :
                     {static_cast<QWidget*>(txtSubPartItem), static_cast<QWidget*>(btnSubPartIns),
                      static_cast<QWidget*>(btnSubPartDel), static_cast<QWidget*>(btnSubField)})
                    w->setEnabled(false);
        }
    } else if (kind == ptCluster) {
        ShowPage(tabCluster);
    } else if (kind == ptTemp) {
        ShowPage(tabTemporary);
    } else if (iot) {
        ShowPage(tabDefault);
        chkCache->hide();
        chkRowMovement->hide();
    }
    // Leaves the box alone for indexes and constraints, for which Init has hidden it for good.
    if (m_objType != otIndex && m_objType != otConstraint)
        chkCache->setVisible(!(m_objType == otTable && iot));
    chkRowMovement->setVisible(m_objType == otTable && !iot);
    // Has to follow ShowPage, since it asks which page is in front.
    chkLogging->setVisible(pagStorage->currentWidget() == tabDefault && dbVer >= 80000);
    // Which cells are grey depends on the kind, and a change of kind alone need not repaint them.
    grdPartition->viewport()->update();
    // Runs for loads as well, so ShowDefine also reports a modification to the owner form.
    MarkModified();
}

void TfraStorage::OnChange()
{
    MarkModified();
}

// The new row takes the place of the current one. Row 0 is the header, so the position is at least
// 1.
void TfraStorage::btnPartInsClick(bool sub)
{
    TqzStringGrid* grid = sub ? grdSubPartition : grdPartition;
    grid->setFocus();
    const int row = std::max(1, grid->Row());
    grid->InsertRow(row);
    grid->SetObjects(0, row, 0);
    MarkModified();
}

void TfraStorage::btnPartDelClick(bool sub)
{
    TqzStringGrid* grid = sub ? grdSubPartition : grdPartition;
    // Keeps the header and one row, so there is still a row to type into.
    if (grid->RowCount() > 2) {
        grid->setFocus();
        grid->DeleteRow(grid->Row());
    }
    MarkModified();
}

// Lets the user pick key columns in a dialog, starting from the names already in the edit. The
// text is written back only when the choice differs.
void TfraStorage::btnFieldClick(bool sub)
{
    TqzStrEdit* key = sub ? txtSubPartItem : txtPartItem;
    QStringList columns;
    // "A, B" becomes A and B. Splitting empty text gives one empty piece, and "A," gives an empty
    // last one; removing it hands the dialog an empty list in the first case and just A in the
    // second.
    for (const QString& piece : key->text().split(QLatin1Char(',')))
        columns << piece.trimmed();
    if (!columns.isEmpty() && columns.last().isEmpty())
        columns.removeLast();
    QString schema = m_schema;
    QString table = TableName;
    // The columns of an index or constraint key are those of its table, not of the object being
    // edited.
    if (m_objType == otIndex || m_objType == otConstraint)
        std::tie(schema, table) = BaseTableNames();
    const QStringList before = columns;
    if (!FieldListDialog || !FieldListDialog(Window(), schema, table, columns) || columns == before)
        return;
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QuoteIdentifier(column);
    const QString text = quoted.join(QStringLiteral(", "));
    // An empty selection leaves the old key in place. SetTextAsIs keeps the case of the quoted
    // names, and since text set by code sends no textEdited, the change is reported here.
    if (!text.isEmpty() && text != key->text()) {
        key->SetTextAsIs(text);
        MarkModified();
    }
}

// Refreshes the list just before it opens and keeps what was typed. Without an object window the
// old list stays.
void TfraStorage::cmbTBSDropDown(TqzComboBox* box)
{
    auto* window = FrameObjectWindow(m_owner);
    if (!window)
        return;
    QStringList names;
    window->GetTBS(names);
    box->SetItemsKeepingText(names);
}

void TfraStorage::cmbClusterDropDown()
{
    auto* window = FrameObjectWindow(m_owner);
    if (!window)
        return;
    QStringList names;
    window->GetObject(names, m_schema, QStringLiteral("CLUSTER"));
    cmbCluster->SetItemsKeepingText(names);
}

// editingFinished comes on Enter and on loss of focus, so the name is compared with the one last
// shown to avoid a second query. An empty box leaves the listed columns as they are.
void TfraStorage::cmbClusterExit()
{
    if (!cmbCluster->currentText().trimmed().isEmpty() && cmbCluster->currentText() != m_clusterShown)
        ShowClusterColumns();
}

// findChildren also returns the labels and the wrapper widgets, so the group is switched as a
// whole. The threshold edit lies outside the group and is switched separately.
void TfraStorage::SetOverflowEnabled(bool enabled)
{
    for (QWidget* w : grpOverFlow->findChildren<QWidget*>())
        w->setEnabled(enabled);
    txtPctThreshold->setEnabled(enabled);
}

void TfraStorage::chkOverFlowClick()
{
    SetOverflowEnabled(chkOverFlow->isChecked());
    MarkModified();
}

// The one rule for locked cells: the select, draw and edit callbacks rely on it. It reads the kind
// from the box, so the answer changes as soon as another kind is selected.
bool TfraStorage::IsReadOnlyCell(const TqzStringGrid* grid, int col) const
{
    const TStorageType kind = GetStorageType();
    // The using directive stays inside this block because both column namespaces have names such
    // as Bound and InMemory, with different numbers.
    if (grid == grdPartition) {
        using namespace StoragePartCol;
        if ((m_objType == otIndex || m_objType == otConstraint) && col == PctUsed)
            return true;
        if ((m_objType == otMaterializedView || m_objType == otMaterializedViewLog) &&
            (col == FreeLists || col == FreeListGroups || col == BufferPool))
            return true;
        // Hash partitions accept a name, an In-Memory setting and a tablespace; the other columns
        // are locked.
        if (kind == ptHash && col != Name && col != InMemory && col != Tablespace)
            return true;
        if (kind == ptLocal && col == Bound)
            return true;
        return col == InMemory && !InMemoryUsable();
    }
    using namespace StorageSubCol;
    // Hash subpartitions have no bounds, and those of a local index come from the table.
    if ((kind == ptRangeHash || kind == ptListHash || kind == ptLocal) && col == Bound)
        return true;
    return col == InMemory && !InMemoryUsable();
}

// Opens the In-Memory dialog for the current row and stores the result behind the cell. Nothing
// happens in another column, for an object type or server without the column store, or for a kind
// that lacks the level this grid stands for.
void TfraStorage::grdEditButtonClick(TqzStringGrid* grid)
{
    const bool sub = grid == grdSubPartition;
    const int col = sub ? StorageSubCol::InMemory : StoragePartCol::InMemory;
    const TStorageType kind = GetStorageType();
    if (grid->Col() != col || !InMemoryUsable() || !(sub ? IsComposite(kind) : IsPartitioned(kind)))
        return;
    const int row = grid->Row();
    // Column 0 holds the partition name in both grids; in the lower one it names the parent
    // partition.
    const QString partition = grid->Cells(0, row);
    const QString subpartition = sub ? grid->Cells(StorageSubCol::Name, row) : QString();
    GTIMPTObjInf record;
    const QVariant stored = grid->Objects(col, row);
    if (stored.canConvert<GTIMPTObjInf>())
        record = stored.value<GTIMPTObjInf>();
    // The dialog works on a local copy, so a false result leaves the stored settings and the cell
    // untouched.
    if (!InMemoryDialog(m_owner, m_objType, m_schema, m_objectName, partition, subpartition, m_owner->IsNew(),
                        record.tIMPTInf))
        return;
    // Marks the settings as edited in this frame, as opposed to those that came from the
    // dictionary.
    record.bChanged = true;
    grid->SetObjects(col, row, QVariant::fromValue(record));
    grid->SetCells(col, row,
                   QString::fromUtf8(record.tIMPTInf.bUsed ? InMemoryUsedText : InMemoryUnusedText));
    // The open cell editor shows the new text once the current cell is entered again.
    grid->SetCol(col - 1);
    grid->SetCol(col);
    MarkModified();
}

// Reads the tablespace and cluster names just before a list opens. The event is then passed on
// unchanged, so the box opens with the new list.
bool TfraStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) {
        // The mouse test comes first so that the cast to QKeyEvent is reached for key events only.
        // F4 and any key pressed with Alt count as opening the list; plain typing does not start a
        // query.
        const bool opens = event->type() == QEvent::MouseButtonPress ||
                           static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4 ||
                           (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier);
        if (opens) {
            if (watched == cmbTBS || watched == cmbIOTTBS)
                cmbTBSDropDown(static_cast<TqzComboBox*>(watched));
            else if (watched == cmbCluster)
                cmbClusterDropDown();
        }
    }
    return QWidget::eventFilter(watched, event);
}
