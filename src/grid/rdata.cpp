/*
 * Shows the result of a query in two grids over one data set, one with records as rows and one
 * with records as columns, and lets the user sort, edit, copy and total it. A run goes through
 * Prepare, which closes the old result and builds the statement, and then Open, which applies the
 * row limit and fetches. Binds have to be taken before Prepare and put back before Open, because a
 * new statement creates its parameters afresh. Opening and closing end in qryDataAfterOpenClose,
 * which brings buttons, menus, field flags and column widths into line with the data set. Edits of
 * large values, strings and dates start from one handler that picks the editor by field type.
 */
#include "grid/rdata.h"

#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "grid/flob.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgriddraw.h"
#include "grid/qzdbgridinplace.h"
#include "grid/qzlobstream.h"
#include "grid/rdatacolwidth.h"
#include "grid/rdatasql.h"
#include "platform/db/qzdberror.h"
#include "shell/eabort.h"
#include "shell/fmemo.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QToolBar>
#include <QToolButton>

#include <vector>

namespace {

// Sections of the column width file: the first holds a width per column caption, the second a
// single width stored under kAllColumns, since the transposed grid has one default width for its
// records.
const QString kColWidthV = QStringLiteral("COLWIDTH_V");
const QString kColWidthH = QStringLiteral("COLWIDTH_H");
const QString kAllColumns = QStringLiteral("(ALL)");
constexpr int kStripeColor = 0xCCFFFF; // as the colour value: blue CC, green FF, red FF

bool IsLobType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

// Fields whose cells offer an edit button: large values, strings and dates.
bool HasEditButton(TFieldType type)
{
    switch (type) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftDate:
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return true;
    default:
        return IsLobType(type);
    }
}

// Columns a title click cannot sort: the server cannot order by large text or bytes.
bool IsUnsortable(TFieldType type)
{
    return type == TFieldType::ftBlob || type == TFieldType::ftMemo || type == TFieldType::ftOraBlob ||
           type == TFieldType::ftOraClob || type == TFieldType::ftWideMemo;
}

bool IsNumberType(TFieldType type)
{
    return IsNumericFieldType(type);
}

// The bind values of a query by position, to carry them over a rebuild of its statement
// (which creates the parameters afresh).
struct ParamValue
{
    TFieldType dataType;
    QVariant value;
    TParamType paramType;
    int size;
};

// The values are copied out, so they outlive the setSQL call that replaces the parameters.
std::vector<ParamValue> TakeParams(TqzQuery& query)
{
    std::vector<ParamValue> values;
    for (int i = 0; i < query.params().count(); ++i) {
        const TqzParam& param = query.params()[i];
        values.push_back({param.dataType(), param.value(), param.paramType(), param.size()});
    }
    return values;
}

void RestoreParams(TqzQuery& query, const std::vector<ParamValue>& values)
{
    // Matching is by position and stops at the shorter side: with three saved values and two
    // parameters the third value is ignored, and with the numbers reversed the third parameter
    // keeps its fresh state.
    for (int i = 0; i < query.params().count() && i < static_cast<int>(values.size()); ++i) {
        TqzParam& param = query.params()[i];
        param.setDataType(values[i].dataType);
        param.setValue(values[i].value);
        param.setParamType(values[i].paramType);
        param.setSize(values[i].size);
    }
}

// Character columns sized by characters for the length of one open.
class UserQueryScope
{
public:
    // The flag is global and the destructor clears it whatever it held before, so an inner scope
    // would end the effect of an outer one. Clearing it in a destructor also covers an open that
    // throws.
    explicit UserQueryScope(bool on) { UserQueryOpening = on; }
    ~UserQueryScope() { UserQueryOpening = false; }
    UserQueryScope(const UserQueryScope&) = delete;
    UserQueryScope& operator=(const UserQueryScope&) = delete;
};

struct AggregateText
{
    const char* function;
    const char* message;
};

// Indexed by the value of TDataAggregate, so the order here has to match that enumeration and the
// captions in buildMenus. The messages are UTF-8 and are decoded when they are shown.
const AggregateText kAggregates[] = {
    {"COUNT", "列の件数 = "}, {"SUM", "列の合計 = "}, {"AVG", "列の平均 = "},
    {"MAX", "列の最大 = "},   {"MIN", "列の最小 = "},
};

} // namespace

// Gives the painter the text of a cell together with its null state and alignment, so that drawing
// needs no knowledge of field types. Numbers are the one group aligned to the right; types without
// a branch of their own fall back to CellFieldText.
TDataCellText DataCellText(TqzField& field)
{
    TDataCellText cell;
    cell.isNull = field.isNull();
    const TFieldType type = field.dataType();
    if (type == TFieldType::ftString || type == TFieldType::ftWideString) {
        cell.text = field.asWideString();
    } else if (IsNumberType(type)) {
        cell.text = field.asString();
        // The server's ".5" reads better with its leading zero.
        if (cell.text.startsWith(u'.'))
            cell.text.prepend(u'0');
        // A null number stays on the left, where the null marker is drawn.
        cell.rightAligned = !cell.isNull;
    } else if (type == TFieldType::ftMemo || type == TFieldType::ftOraClob ||
               type == TFieldType::ftWideMemo) {
        if (!cell.isNull)
            cell.text = field.asWideString();
    } else {
        cell.text = CellFieldText(field);
    }
    return cell;
}

TfraData::TfraData(IDataFrameHost* host, QWidget* parent)
    : QWidget(parent)
    , m_host(host)
    , m_grdData1(new TqzDBGridV(this))
    , m_grdData2(new TqzDBGridH(this))
    , m_dtpInputDate(new QDateTimeEdit(this))
{
    // Large values stay unread until Open turns fetching on, and Open turns it off again when the
    // server refuses too many of them.
    m_qryData.setFetchBlobs(false);
    m_dsrTableData.setDataSet(&m_qryData);
    m_dtpInputDate->hide();
    m_dtpInputDate->setCalendarPopup(true);
    // Leaving the date picker by Enter or by losing the focus both arrive here and put it away.
    connect(m_dtpInputDate, &QDateTimeEdit::editingFinished, this, [this] { dtpInputDateCloseUp(); });

    buildToolBar();
    buildMenus();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tolLeft);
    // Both grids sit in the layout with equal stretch, but one of them is hidden at a time, so the
    // visible one gets the whole width.
    layout->addWidget(m_grdData1, 1);
    layout->addWidget(m_grdData2, 1);

    attachGrid(*m_grdData1);
    attachGrid(*m_grdData2);
    m_grdData1->OnTitleClick = [this](TColumn* column) { runCommand([&] { grdData1TitleClick(column); }); };
    m_grdData2->OnTitleClick = [this](TRow* row) { runCommand([&] { grdData2TitleClick(row); }); };
    m_grdData1->OnDrawColumnCell = [this](QPainter& painter, const QRect& rect, int, TColumn& column,
                                          TGridDrawState) {
        DrawDataCell(*m_grdData1, painter, rect, column.Field());
    };
    m_grdData2->OnDrawRowCell = [this](QPainter& painter, const QRect& rect, int, TRow& row, TGridDrawState) {
        DrawDataCell(*m_grdData2, painter, rect, row.Field());
    };
    // A double click and the edit button lead to the same handler in either grid.
    for (TqzAxisDBGrid* grid :
         {static_cast<TqzAxisDBGrid*>(m_grdData1), static_cast<TqzAxisDBGrid*>(m_grdData2)}) {
        grid->OnEditButtonClick = [this] { runCommand([this] { grdData1EditButtonClick(); }); };
        grid->OnDblClick = [this] { runCommand([this] { grdData1EditButtonClick(); }); };
    }
    // stateChanged also comes when a record enters or leaves editing. Comparing with m_wasActive
    // lets through just the changes between open and closed.
    connect(&m_qryData, &TqzQuery::stateChanged, this, [this] {
        if (m_qryData.active() != m_wasActive)
            qryDataAfterOpenClose();
    });

    m_btnUpdate->setChecked(AppOption.UpdateMode);
    m_btnUpdate->setEnabled(true);
    // This call flips FGridType, so the direction shown first is the opposite of the field's
    // initial value. It also sets the visibility of both grids.
    btnGridTypeClick();
    qryDataAfterOpenClose();
}

TfraData::~TfraData()
{
    try {
        // The cancel has to come before closeData, which would otherwise post the pending edit.
        m_qryData.cancel(); // nothing is written while the frame goes away
        closeData();
    } catch (const std::exception&) {
        // A frame going away keeps its old widths when the file cannot be written.
    }
    // The grids are child widgets and are destroyed after the frame's own members, so they are
    // detached here while the data source still exists.
    m_grdData1->setDataSource(nullptr);
    m_grdData2->setDataSource(nullptr);
}

void TfraData::buildToolBar()
{
    m_tolLeft = new QToolBar(this);
    m_tolLeft->setOrientation(Qt::Vertical);
    m_tolLeft->setIconSize(QSize(16, 16));
    m_tolLeft->setFocusPolicy(Qt::StrongFocus);
    const auto addButton = [this](const QString& hint, int image, void (TfraData::*handler)()) {
        auto* button = new QToolButton(m_tolLeft);
        button->setToolTip(hint);
        button->setIcon(TqzImageList::instance().Icon(image));
        button->setAutoRaise(true);
        m_tolLeft->addWidget(button);
        // clicked arrives after a checkable button has changed, so btnUpdateClick already sees the
        // new mode in isChecked.
        connect(button, &QToolButton::clicked, this,
                [this, handler] { runCommand([&] { (this->*handler)(); }); });
        return button;
    };
    m_btnUpdate = addButton(QStringLiteral("結果を編集可能にする"), 88, &TfraData::btnUpdateClick);
    m_btnUpdate->setCheckable(true);
    m_btnGridType = addButton(QStringLiteral("出力方向変更"), 87, &TfraData::btnGridTypeClick);
    m_btnExcel = addButton(QStringLiteral("結果をExcelファイルに出力する"), 44, &TfraData::btnExcelClick);
    m_btnCopy = addButton(QStringLiteral("結果をクリップボードに出力する"), 21, &TfraData::btnCopyClick);
    m_btnCSV = addButton(QStringLiteral("結果をCSVファイルに出力する"), 173, &TfraData::btnCSVClick);
    // Shown where the image list has no picture for it.
    m_btnCSV->setText(QStringLiteral("CSV"));
    m_tolLeft->addSeparator();
    m_btnIns = addButton(QStringLiteral("レコードの挿入"), 39, &TfraData::btnInsClick);
    m_btnDel = addButton(QStringLiteral("レコードの削除"), 40, &TfraData::btnDelClick);
    m_tolLeft->addSeparator();
    m_btnFirst = addButton(QString(), 37, &TfraData::btnFirstClick);
    m_btnPrev = addButton(QString(), 35, &TfraData::btnPrevClick);
    m_btnNext = addButton(QString(), 36, &TfraData::btnNextClick);
    m_btnLast = addButton(QString(), 38, &TfraData::btnLastClick);
}

void TfraData::buildMenus()
{
    m_popColumn = new QMenu(this);
    m_mnuSort = m_popColumn->addAction(QStringLiteral("並び替え(&S)"));
    connect(m_mnuSort, &QAction::triggered, this, [this] { runCommand([this] { mnuSortClick(); }); });
    m_mnugroup = m_popColumn->addMenu(QStringLiteral("集計情報を表示(&T)"));
    // The position of a caption becomes the TDataAggregate value passed to ShowAggregate, so
    // reordering these means reordering kAggregates too.
    const char* captions[] = {"件数(&C)", "合計(&S)", "平均(&A)", "最大(&M)", "最小(&N)"};
    for (int i = 0; i < 5; ++i) {
        m_mnuAggregates[i] = m_mnugroup->addAction(QString::fromUtf8(captions[i]));
        const auto aggregate = static_cast<TDataAggregate>(i);
        connect(m_mnuAggregates[i], &QAction::triggered, this,
                [this, aggregate] { runCommand([&] { ShowAggregate(aggregate); }); });
    }
    // The column or row is settled as the menu opens, before one of its items can run and read
    // SelectedColumn or SelectedRow.
    connect(m_popColumn, &QMenu::aboutToShow, this, &TfraData::popColumnPopup);
    m_popRecord = new QMenu(this);
    const auto addRecordItem = [this](const QString& caption, void (TfraData::*handler)()) {
        QAction* item = m_popRecord->addAction(caption);
        connect(item, &QAction::triggered, this,
                [this, handler] { runCommand([&] { (this->*handler)(); }); });
        return item;
    };
    m_mnuIns = addRecordItem(QStringLiteral("レコードの挿入(&I)"), &TfraData::btnInsClick);
    m_mnuCopy = addRecordItem(QStringLiteral("レコードのコピー(&C)"), &TfraData::mnuCopyClick);
    m_mnuPaste = addRecordItem(QStringLiteral("レコードの貼り付け(&V)"), &TfraData::mnuPasteClick);
    m_mnuDel = addRecordItem(QStringLiteral("レコードの削除(&D)"), &TfraData::btnDelClick);
}

void TfraData::attachGrid(TqzAxisDBGrid& grid)
{
    grid.setOptions(dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator | dgColumnResize | dgColLines |
                    dgRowLines | dgTabs | dgConfirmDelete | dgCancelOnExit | dgMultiSelect);
    grid.setFont(QFont(QStringLiteral("ＭＳ ゴシック")));
    ApplyDisplayOptions(&grid);
    grid.setDataSource(&m_dsrTableData);
    grid.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&grid, &QWidget::customContextMenuRequested, this,
            [this, &grid](const QPoint& point) { showGridMenu(grid, point); });
}

void TfraData::runCommand(const std::function<void()>& command)
{
    RunCommand(this, command);
}

// FGridType true means records run down the page in m_grdData1; false means the transposed
// m_grdData2.
TqzAxisDBGrid& TfraData::visibleGrid() const
{
    if (FGridType)
        return *m_grdData1;
    return *m_grdData2;
}

// The sort key is a column position in the old statement and would point at some other column in a
// new one, so it is dropped together with the direction.
void TfraData::setSQL(const QString& sql)
{
    FSQL = sql;
    FSort.clear();
    FDesc = false;
}

// The dot must have something before it: "SCOTT.EMP" becomes the update table, while "EMP" and
// ".EMP" clear it. Hosts without data pages clear it too.
void TfraData::setTableName(const QString& name)
{
    FTableName = name;
    // Edited records go to the host's table; its owner and name are quoted, so a name in
    // lower case or with other characters still names that table.
    if (IsDataPageHost(m_host->DataHostKind()) && name.indexOf(u'.') > 0)
        m_qryData.setUpdateTableName(QuoteTableName(name));
    else
        m_qryData.setUpdateTableName(QString());
}

// --- prepare and open -------------------------------------------------------------------------

void TfraData::postPendingEdit()
{
    // Posts a record still being edited or inserted and does nothing in other states. A post the
    // server refuses leaves by exception, which stops the close, sort or mode change that called
    // this, so the user's input is not thrown away.
    const TDataSetState state = m_qryData.state();
    if (!m_qryData.active() || (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert))
        return;
    // The bracket has to be alive while the record is posted, so it is created before
    // checkBrowseMode and ends with the method.
    const TAutoCommitBracket bracket(m_qryData.connection());
    m_qryData.checkBrowseMode();
}

// The order matters: the edit is posted while the data set is open, and the widths are read while
// the grid still has the columns of this result. On a closed data set nothing happens, so calling
// it twice in a row does no extra work.
void TfraData::closeData()
{
    postPendingEdit();
    if (m_qryData.active()) {
        saveColumnWidths();
        m_qryData.close();
    }
}

// Leaves the data set closed with its statement ready; nothing is fetched until Open. The
// statement is built again from FSQL and the sort, so a row limit or a ROWID form added for the
// previous run does not pile up. A caller that needs the old binds takes them before this call.
void TfraData::Prepare()
{
    const TqzSqlWaitCursor cursor;
    closeData();
    // The SQL window sends a query without its final ";", and so do the frame's own re-runs.
    const bool sentWithoutSemicolon = m_host->DataHostKind() == TDataHostKind::SQLWindow;
    m_qryData.setSQL(
        BuildDataStatement(sentWithoutSemicolon ? TrimFinalSemicolon(FSQL) : FSQL, FSort, FDesc));
    // This works on the text just set, so it has to follow setSQL. It also reads the edit toggle,
    // as the read-only setting below does.
    useWritableForm();
    const bool readOnly = !m_btnUpdate->isChecked();
    m_qryData.setReadOnly(readOnly);
    setGridsEditing(!readOnly);
}

// Both grids are switched, including the hidden one, so a later change of direction keeps the same
// mode.
void TfraData::setGridsEditing(bool on)
{
    for (TqzAxisDBGrid* grid :
         {static_cast<TqzAxisDBGrid*>(m_grdData1), static_cast<TqzAxisDBGrid*>(m_grdData2)}) {
        if (!on) {
            grid->setOptions(grid->options() & ~(dgEditing | dgAlwaysShowEditor));
            // Turning editing off also puts away an editor that is already showing.
            grid->setEditorMode(false);
        } else {
            grid->setOptions(grid->options() | dgEditing | dgAlwaysShowEditor);
        }
    }
}

// For the SQL window, tries to turn the statement into one whose records can be written back. The
// update table and the refusal text are reset first, so neither survives from an earlier
// statement. If no writable form exists, the statement runs as it was, without an update table,
// and the reason waits in m_writableRefusal for btnUpdateClick to show.
void TfraData::useWritableForm()
{
    if (m_host->DataHostKind() != TDataHostKind::SQLWindow)
        return;
    m_qryData.setUpdateTableName(QString());
    m_writableRefusal.clear();
    if (!m_btnUpdate->isChecked())
        return;
    const std::optional<TWritableSelect> writable = MakeWritableSelect(m_qryData.sql(), &m_writableRefusal);
    if (!writable)
        return;
    const std::vector<ParamValue> binds = TakeParams(m_qryData);
    m_qryData.setSQL(writable->statement);
    RestoreParams(m_qryData, binds);
    m_qryData.setUpdateTableName(writable->table);
}

// Expects the statement from Prepare with its binds restored. The row limit is wrapped around the
// statement here, after the sort is in it, so the limit applies to the sorted records. Wrapping
// sets a new statement, hence the second saving and restoring of the binds.
void TfraData::Open()
{
    const TqzSqlWaitCursor cursor;
    const TDataHostKind kind = m_host->DataHostKind();
    const QString limit = IsDataPageHost(kind) ? m_host->RecordLimitText() : QString();
    if (!limit.isEmpty()) {
        const std::vector<ParamValue> binds = TakeParams(m_qryData);
        m_qryData.setSQL(WrapRowLimit(m_qryData.sql(), limit));
        RestoreParams(m_qryData, binds);
    }
    {
        // The scope covers the retry below as well, so character columns are sized the same way in
        // both attempts.
        const UserQueryScope sizing(IsDataPageHost(kind));
        m_qryData.setFetchBlobs(true);
        try {
            m_qryData.open();
        } catch (const EDatabaseError& error) {
            // ORA-22290 alone leads to a second attempt. After another error the message is shown
            // and Abort leaves by exception, so the steps after Open in the caller do not run.
            if (!error.message().contains(QStringLiteral("ORA-22290"))) {
                ShowMessageBox(error.message(), MB_ICONERROR);
                Abort();
            }
            // Too many LOBs open at once: read them when a cell asks instead.
            m_qryData.setFetchBlobs(false);
            m_qryData.refresh();
        }
    }
    // With no field marked as required, a record with an empty mandatory column can still be sent;
    // the server decides, and a default or a trigger there may fill the value.
    for (int i = 0; i < m_qryData.fieldCount(); ++i)
        m_qryData.fields(i).setRequired(false);
    // This can be the second run for one open, since the stateChanged handler calls the same
    // method. Its steps therefore have to give the same result when repeated.
    qryDataAfterOpenClose();
}

// Brings the controls into line with the data set. Reading and copying need an open result, while
// inserting, deleting and pasting also need one that can be modified. After a close it stops once
// the controls are disabled, since there are no fields to set up.
void TfraData::qryDataAfterOpenClose()
{
    const bool open = m_qryData.active();
    // Stored before the other steps, so a state change they cause is not taken for another opening
    // or closing.
    m_wasActive = open;
    const bool writable = open && m_qryData.canModify();
    for (QToolButton* button : {m_btnFirst, m_btnPrev, m_btnNext, m_btnLast, m_btnExcel, m_btnCopy, m_btnCSV})
        button->setEnabled(open);
    m_mnuSort->setEnabled(open);
    m_mnugroup->menuAction()->setEnabled(open);
    for (QAction* item : m_mnuAggregates)
        item->setEnabled(open);
    m_mnuCopy->setEnabled(open);
    m_btnIns->setEnabled(writable);
    m_btnDel->setEnabled(writable);
    m_mnuIns->setEnabled(writable);
    m_mnuDel->setEnabled(writable);
    m_mnuPaste->setEnabled(writable);
    if (!open)
        return;
    if (m_btnUpdate->isChecked() && !writable) {
        // The toggle never stays down over a result that cannot be written.
        m_btnUpdate->setChecked(false);
        m_qryData.setReadOnly(true);
        setGridsEditing(false);
    }
    const TDataHostKind kind = m_host->DataHostKind();
    // The table editor's query, and a writable one of the SQL window, append each record's
    // ROWID for their own use.
    const bool rowIdAdded = kind == TDataHostKind::TableEditor ||
                            (kind == TDataHostKind::SQLWindow && !m_qryData.updateTableName().isEmpty());
    // The ROWID is the last field. It is hidden rather than removed because writeClobByStatements
    // reads it from that position to find the row.
    if (rowIdAdded && m_qryData.fieldCount() > 0)
        m_qryData.fields(m_qryData.fieldCount() - 1).setVisible(false);
    for (int i = 0; i < m_qryData.fieldCount(); ++i) {
        TqzField& field = m_qryData.fields(i);
        const TFieldType type = field.dataType();
        // BLOB and CLOB fields can be written from the table editor alone; ftBytes fields are
        // read-only under every host.
        if (((type == TFieldType::ftOraBlob || type == TFieldType::ftOraClob) &&
             kind != TDataHostKind::TableEditor) ||
            type == TFieldType::ftBytes)
            field.setReadOnly(true);
    }
    applyColumnWidths();
    // Open or closed, the columns belong to the current result, so strings and dates are given
    // their buttons here as well as large values.
    setEditButtons(false);
}

// A result of 99 columns is handled in any case; from 100 on the Draw100ColOver option must be
// set. Loading and saving share this test, so widths that were not applied are not written back
// either.
bool TfraData::columnWidthsManaged()
{
    return m_grdData1->dataSource() && (m_grdData1->Columns().Count() <= 99 || AppOption.Draw100ColOver);
}

// A stored width wins even when it is above the cap. Otherwise the column keeps its width up to
// the cap: with a cap of 240 pixels, a column of 400 shrinks to 240 and one of 80 stays at 80. The
// cap is measured in the grid's font, for 30 characters when the option is zero or negative.
void TfraData::applyColumnWidths()
{
    if (!columnWidthsManaged())
        return;
    const int characters = AppOption.DataColWidthV > 0 ? AppOption.DataColWidthV : 30;
    const int cap = QFontMetrics(m_grdData1->font()).horizontalAdvance(QString(characters, u'A'));
    // Widths are remembered per table, so a host other than the table editor, or one without a
    // table name, gets the cap alone.
    const bool remembered = m_host->DataHostKind() == TDataHostKind::TableEditor && !FTableName.isEmpty();
    const TDataColumnWidthFile file(remembered ? TDataColumnWidthFile::PathOf(FTableName) : QString());
    TDBGridColumns& columns = m_grdData1->Columns();
    // The widths are set as one update instead of a separate one for each column.
    columns.BeginUpdate();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumn& column = columns.GetColumn(i);
        const int stored = remembered ? file.Width(kColWidthV, column.Title().caption()) : 0;
        column.SetWidth(stored > 0 ? stored : std::min(column.Width(), cap));
    }
    columns.EndUpdate();
    if (remembered) {
        const int width = file.Width(kColWidthH, kAllColumns);
        if (width > 0) {
            m_grdData2->setDefaultColWidth(width);
            m_grdData2->updateLayout();
        }
    }
}

// Called from closeData while the result is still open. The conditions mirror those of
// applyColumnWidths, and the captions used as keys here are the ones looked up there.
void TfraData::saveColumnWidths()
{
    if (m_host->DataHostKind() != TDataHostKind::TableEditor || FTableName.isEmpty() ||
        !columnWidthsManaged())
        return;
    TDataColumnWidthFile file(TDataColumnWidthFile::PathOf(FTableName));
    TDBGridColumns& columns = m_grdData1->Columns();
    for (int i = 0; i < columns.Count(); ++i) {
        TColumn& column = columns.GetColumn(i);
        file.SetWidth(kColWidthV, column.Title().caption(), column.Width());
    }
    file.SetWidth(kColWidthH, kAllColumns, m_grdData2->defaultColWidth());
    file.Save();
}

// This adds the ellipsis button and removes none: a column that does not match keeps its style.
// With lobTypesOnly set, strings and dates are passed over. Both grids are covered, so the hidden
// one is ready when the direction changes.
void TfraData::setEditButtons(bool lobTypesOnly)
{
    const auto style = [lobTypesOnly](TGridItem& item) {
        TqzField* field = item.Field();
        if (field && (lobTypesOnly ? IsLobType(field->dataType()) : HasEditButton(field->dataType())))
            item.setButtonStyle(TColumnButtonStyle::cbsEllipsis);
    };
    for (int i = 0; i < m_grdData1->Columns().Count(); ++i)
        style(m_grdData1->Columns().GetColumn(i));
    for (int i = 0; i < m_grdData2->Rows().Count(); ++i)
        style(m_grdData2->Rows().GetRow(i));
}

// --- sort, direction, edit toggle, navigation -------------------------------------------------

void TfraData::sortBy(TqzField* field)
{
    // Large text and bytes are turned away here, before the pending edit is posted or the query is
    // touched.
    if (!m_qryData.active() || !field || IsUnsortable(field->dataType()))
        return;
    // If the post fails, the sort key and direction are still unchanged and match the records on
    // the screen.
    postPendingEdit();
    // The field's place in the statement: the grid's order may have been changed by the user.
    const QString key = QString::number(field->valueIndex() + 1);
    // For a field with valueIndex 2 the key is "3". The first click sorts by it ascending, the
    // next click on the same title turns it descending, and a click on another title starts
    // ascending again.
    if (FSort == key) {
        FDesc = !FDesc;
    } else {
        FSort = key;
        FDesc = false;
    }
    // Taken before Prepare, which replaces the statement and with it the parameters.
    const std::vector<ParamValue> binds = TakeParams(m_qryData);
    Prepare();
    RestoreParams(m_qryData, binds);
    Open();
}

void TfraData::grdData1TitleClick(TColumn* column)
{
    if (column)
        sortBy(column->Field());
}

void TfraData::grdData2TitleClick(TRow* row)
{
    if (row)
        sortBy(row->Field());
}

// Neither the query nor the current record is touched: both grids read the same data source, so
// changing direction is a matter of which one is visible.
void TfraData::btnGridTypeClick()
{
    FGridType = !FGridType;
    m_grdData1->setVisible(FGridType);
    m_grdData2->setVisible(!FGridType);
    setEditButtons(true);
}

// Switching between reading and editing runs the query again, because the SQL window uses a
// different statement for each mode. The button has already changed when this starts.
void TfraData::btnUpdateClick()
{
    if (!m_qryData.active())
        return;
    const bool wanted = m_btnUpdate->isChecked();
    try {
        postPendingEdit();
    } catch (...) {
        // The button is set back by hand, since the click had already moved it, and the exception
        // goes on to runCommand.
        m_btnUpdate->setChecked(!wanted); // the edit stays, and so does the mode
        throw;
    }
    const std::vector<ParamValue> binds = TakeParams(m_qryData);
    closeData();
    Prepare();
    RestoreParams(m_qryData, binds);
    Open();
    // Open may already have raised the button over a result that cannot be written, so the test
    // uses the wish saved before the run and not the button's present state.
    if (wanted && !m_qryData.canModify()) {
        QString message = QStringLiteral("この結果セットには書き込み出来ません。");
        if (!m_writableRefusal.isEmpty())
            message += QStringLiteral("\r\n") + m_writableRefusal;
        ShowMessageBox(message, MB_ICONWARNING);
        m_btnUpdate->setChecked(false);
    }
}

// The marks belong to the visible grid, and btnDelClick reads them from there. Dropping them
// before a move or an insert keeps a later delete from acting on records marked earlier.
void TfraData::clearVisibleSelection()
{
    visibleGrid().selectedRecords().Clear();
}

// The four navigation buttons differ only in the member function they pass, so the check for an
// open result and the clearing of marks are kept in one place.
void TfraData::navigate(void (TqzQuery::*move)())
{
    if (!m_qryData.active())
        return;
    clearVisibleSelection();
    (m_qryData.*move)();
}

void TfraData::btnFirstClick()
{
    navigate(&TqzQuery::first);
}

void TfraData::btnPrevClick()
{
    navigate(&TqzQuery::prior);
}

void TfraData::btnNextClick()
{
    navigate(&TqzQuery::next);
}

void TfraData::btnLastClick()
{
    navigate(&TqzQuery::last);
}

// --- drawing ----------------------------------------------------------------------------------

void TfraData::DrawDataCell(const TqzAxisDBGrid& grid, QPainter& painter, const QRect& rect, TqzField* field)
{
    // A column without a field, or a data set without fields, is left unpainted.
    if (!field || m_qryData.fieldCount() == 0)
        return;
    // The grid hands over its colours in the painter: the brush holds the background and the pen
    // the text colour, including those of a selected cell. They are read before anything below
    // changes them.
    QColor background = painter.brush().color();
    QColor ink = painter.pen().color();
    // A selected record keeps the grid's colours, since the stripe would hide the selection.
    if (AppOption.AddStripe && !grid.selectedRecords().CurrentRowSelected()) {
        // While the grid paints a record other than the current one, readRecord gives its index; a
        // negative value means the current record is meant. Index 0 gives (0 + 1) % 2 = 1 and is
        // striped, index 1 gives 0 and is not.
        const int index = m_qryData.readRecord() >= 0 ? m_qryData.readRecord() : m_qryData.recordIndex();
        if ((index + 1) % 2 == 1) {
            // Red is in the low byte of the value, so 0xCCFFFF gives red FF, green FF and blue CC,
            // a light yellow.
            background = QColor(kStripeColor & 0xFF, (kStripeColor >> 8) & 0xFF, (kStripeColor >> 16) & 0xFF);
            ink = Qt::black;
        }
    }
    const TDataCellText cell = DataCellText(*field);
    QString text = cell.text;
    const QFontMetrics metrics(painter.font());
    int left = rect.left() + 2;
    // QRect::right() is the last pixel inside, hence the + 1. For a cell from 10 to 109 and a text
    // 30 wide, left is 109 + 1 - 30 - 2 = 78, which keeps two pixels free on the right.
    if (cell.rightAligned)
        left = rect.right() + 1 - metrics.horizontalAdvance(text) - 2;
    if (AppOption.ShowNull && cell.isNull) {
        text = QStringLiteral("(NULL)");
        ink = Qt::blue;
        left = rect.left() + 2;
    }
    // In the transposed grid a column mixes fields of different types, so DataShowMode can force
    // one side: 1 is left, 2 is right, and other values keep the alignment by type. This comes
    // after the null marker is chosen, so the width measured is that of the text really drawn.
    if (grid.isTransposed()) {
        if (AppOption.DataShowMode == 1)
            left = rect.left() + 2;
        else if (AppOption.DataShowMode == 2)
            left = rect.right() + 1 - metrics.horizontalAdvance(text) - 2;
    }
    painter.fillRect(rect, background);
    // The clip keeps long text out of the neighbouring cell, and the restore gives the grid back
    // its pen and clip for the next one.
    painter.save();
    painter.setClipRect(rect);
    painter.setPen(ink);
    painter.drawText(QPoint(left, rect.top() + 2 + metrics.ascent()), text);
    painter.restore();
}

// --- popup menus and aggregates ---------------------------------------------------------------

QMenu* TfraData::PopupMenuAt(const TqzAxisDBGrid& grid, const QPoint& point) const
{
    // The test-data generator's preview hides the edit toggle and offers no menus.
    if (m_btnUpdate->isHidden())
        return nullptr;
    // The record strip is tested before the title strip, so the corner where they meet opens the
    // record menu. With both offsets at 1, the strip on the left is 11 pixels wide and the one on
    // top 18 high. A point inside the data gives no menu.
    if (!grid.isTransposed()) {
        if (point.x() < grid.IndicatorOffset() + 10)
            return m_popRecord;
        if (point.y() < grid.TitleOffset() + 17)
            return m_popColumn;
        return nullptr;
    }
    // Transposed, the axes change places: the record strip runs along the top and the titles stand
    // in grid column 0, whose width the user can change, so it is read each time.
    if (point.y() < grid.IndicatorOffset() + 17)
        return m_popRecord;
    if (point.x() < grid.TitleOffset() + grid.ColWidths(0))
        return m_popColumn;
    return nullptr;
}

void TfraData::showGridMenu(TqzAxisDBGrid& grid, const QPoint& point)
{
    if (QMenu* menu = PopupMenuAt(grid, point))
        menu->popup(grid.mapToGlobal(point));
}

// The target is the column or row of the selected cell, not the point clicked. A position outside
// the data falls back to the first one, and an empty grid gives null, which the sort and aggregate
// handlers both accept.
void TfraData::popColumnPopup()
{
    if (FGridType) {
        const int data = m_grdData1->RawToDataColumn(m_grdData1->SelectedCell().x());
        TDBGridColumns& columns = m_grdData1->Columns();
        SelectedColumn = data >= 0 && data < columns.Count() ? &columns.GetColumn(data)
                         : columns.Count() > 0               ? &columns.GetColumn(0)
                                                             : nullptr;
    } else {
        const int data = m_grdData2->RawToDataRow(m_grdData2->SelectedCell().y());
        TDBGridRows& rows = m_grdData2->Rows();
        SelectedRow = data >= 0 && data < rows.Count() ? &rows.GetRow(data)
                      : rows.Count() > 0               ? &rows.GetRow(0)
                                                       : nullptr;
    }
}

// Sorting from the menu takes the same path as a click on the title, so choosing it twice for one
// column also reverses the direction.
void TfraData::mnuSortClick()
{
    if (FGridType)
        grdData1TitleClick(SelectedColumn);
    else
        grdData2TitleClick(SelectedRow);
}

// Runs the aggregate on the server in a query of its own, so the grid's records, position and
// pending edit are left alone.
void TfraData::ShowAggregate(TDataAggregate aggregate)
{
    TGridItem* item =
        FGridType ? static_cast<TGridItem*>(SelectedColumn) : static_cast<TGridItem*>(SelectedRow);
    TqzField* field = item ? item->Field() : nullptr;
    if (!field)
        return;
    const AggregateText& texts = kAggregates[static_cast<int>(aggregate)];
    const QString name = field->fieldName();
    TqzQuery query;
    query.setConnection(m_qryData.connection());
    // With parameter creation off, the text is taken as it stands and its colons create no
    // parameters.
    query.setParamCreate(false);
    // Built from FSQL, not from the statement in m_qryData, so the row limit and the added ROWID
    // are absent: a count covers the whole result even when the grid shows only its first records.
    query.setSQL(BuildAggregateStatement(QString::fromLatin1(texts.function), name, FSQL));
    try {
        query.open();
    } catch (const EDatabaseError&) {
        ShowMessageBox(QStringLiteral("集計情報を求めることができません。"), MB_ICONWARNING);
        return;
    }
    // COUNT returns 0 for an empty result, but SUM, AVG, MAX and MIN return NULL when there is no
    // value to work on, and that case ends here with the message.
    if (query.fieldCount() == 0 || query.eof() || query.fields(0).isNull()) {
        ShowMessageBox(QStringLiteral("レコードがありません"), MB_ICONWARNING);
        Abort();
    }
    ShowMessageBox(u'"' + name + u'"' + QString::fromUtf8(texts.message) + query.fields(0).asString(), MB_OK);
    query.close();
}

// --- record editing ---------------------------------------------------------------------------

namespace {

// The data set's controls hear nothing until the scope ends, however it ends.
class DisabledControls
{
public:
    explicit DisabledControls(TqzQuery& query)
        : m_query(query)
    {
        m_query.disableControls();
    }
    ~DisabledControls() { m_query.enableControls(); }
    DisabledControls(const DisabledControls&) = delete;
    DisabledControls& operator=(const DisabledControls&) = delete;

private:
    TqzQuery& m_query;
};

bool IsStringType(TFieldType type)
{
    return type == TFieldType::ftString || type == TFieldType::ftWideString;
}

bool IsDateType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp;
}

} // namespace

// The toggle is the user's choice and canModify is the data set's answer. Both are needed, since a
// result may be writable while the user only wants to look.
bool TfraData::canWrite() const
{
    return m_btnUpdate->isChecked() && m_qryData.canModify();
}

// Fetches the result again with the statement already in the query, so sort, limit and binds stay
// as they are and Prepare is not needed. The field flags have to be set again because the open is
// a new one.
void TfraData::reopenData()
{
    closeData();
    {
        const UserQueryScope sizing(IsDataPageHost(m_host->DataHostKind()));
        m_qryData.open();
    }
    for (int i = 0; i < m_qryData.fieldCount(); ++i)
        m_qryData.fields(i).setRequired(false);
    qryDataAfterOpenClose();
}

void TfraData::btnInsClick()
{
    if (!m_qryData.active())
        return;
    // Old marks would otherwise outlive the insert and still be the target of the delete button.
    clearVisibleSelection();
    m_qryData.insert();
}

// Deletes the marked records of the visible grid, or the current record when none is marked. The
// question comes before either path, and its cancel answer changes nothing.
void TfraData::btnDelClick()
{
    if (!m_qryData.active())
        return;
    if (ShowMessageBox(QStringLiteral("レコードを削除しますか？"), MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL)
        return;
    TBookmarkList& selected = visibleGrid().selectedRecords();
    if (selected.Count() == 0) {
        const TAutoCommitBracket bracket(m_qryData.connection());
        m_qryData.deleteRecord();
        return;
    }
    // The marks are copied first, so the loop does not depend on the grid's own list while the
    // data set moves and records disappear.
    std::vector<TBookmark> bookmarks;
    for (int i = 0; i < selected.Count(); ++i)
        bookmarks.push_back(selected.Items(i));
    {
        const TqzSqlWaitCursor cursor;
        const DisabledControls disabled(m_qryData);
        const TAutoCommitBracket bracket(m_qryData.connection());
        // Going backwards keeps the positions of the marks still to come: marks on records 2, 5
        // and 7 are handled as 7, 5, 2, and removing 7 moves neither of the others.
        for (auto bookmark = bookmarks.rbegin(); bookmark != bookmarks.rend(); ++bookmark) {
            m_qryData.gotoBookmark(*bookmark);
            m_qryData.deleteRecord();
        }
    }
    // Placed after the block on purpose: by now the commit bracket has ended and the controls
    // listen again, so the grids see the new result being opened.
    reopenData();
}

// The focus decides what is copied: the cell editor handles its own text, otherwise the grid
// copies its selection. If neither has the focus, nothing happens.
void TfraData::mnuCopyClick()
{
    QWidget* focused = QApplication::focusWidget();
    if (auto* editor = qobject_cast<TDBGridInplaceEdit*>(focused))
        editor->copyRequest();
    else if (auto* grid = qobject_cast<TqzCustomDBGrid*>(focused))
        grid->copySelection();
}

// Opening the editor has to come first, because the paste goes to the widget that then has the
// focus. When the grid opens no editor, as in read-only mode, the check fails and nothing is
// pasted.
void TfraData::mnuPasteClick()
{
    visibleGrid().setEditorMode(true);
    if (auto* editor = qobject_cast<TDBGridInplaceEdit*>(QApplication::focusWidget()))
        editor->pasteRequest();
}

// The three editors are called in turn and each one returns at once for a type that is not its
// own. Their type sets do not overlap, so at most one of them acts on a field.
void TfraData::grdData1EditButtonClick()
{
    if (!m_qryData.active())
        return;
    TqzAxisDBGrid& grid = visibleGrid();
    TqzField* field = grid.SelectedField();
    if (!field)
        return;
    editString(grid, *field);
    editDate(grid, *field);
    editLob(grid, *field);
}

void TfraData::editString(TqzAxisDBGrid& grid, TqzField& field)
{
    // The column must also carry the ellipsis button, so a string column whose button style was
    // changed is left to the grid's own editor.
    TGridItem* item = grid.currentItem();
    if (!IsStringType(field.dataType()) || !item || item->ButtonStyle() != TColumnButtonStyle::cbsEllipsis)
        return;
    // The grid's editor hands its pending text to the field as it loses the focus.
    m_tolLeft->setFocus();
    const bool readOnly = m_host->DataHostKind() == TDataHostKind::MViewEditor || !canWrite();
    QString text = field.asString();
    // The window changes text in place. Comparing it with the field keeps an unchanged value from
    // putting the record into edit state and causing a needless update.
    if (TfrmMemo::ShowWindow(text, readOnly) == QDialog::Accepted && text != field.asString()) {
        m_qryData.edit();
        field.setAsString(text);
    }
    grid.setFocus();
}

void TfraData::editDate(TqzAxisDBGrid& grid, TqzField& field)
{
    if (!IsDateType(field.dataType()) || m_host->DataHostKind() == TDataHostKind::MViewEditor || !canWrite())
        return;
    // The start value set below would otherwise count as a change by the user and be written to
    // the field. The signal is connected again once the picker is filled and showing.
    disconnect(m_dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, nullptr);
    const QPoint cell = grid.SelectedCell();
    const QRect rect = grid.GetCellRect(cell.x(), cell.y());
    // The cell's rectangle is in the grid's coordinates, while the picker is a child of the frame,
    // so the corner has to be mapped.
    const QPoint topLeft = grid.mapTo(this, rect.topLeft());
    m_dtpInputDate->setGeometry(topLeft.x() + 1, topLeft.y() + 1, grid.ColWidths(cell.x()) + 1,
                                rect.height() + 2);
    const QString text = field.asString().trimmed();
    const QString dateFormat = AppOption.DateFormat;
    const QString dateTimeFormat = dateFormat + u' ' + AppOption.TimeFormat;
    m_pickerGeneralFormat = text.isEmpty();
    if (m_pickerGeneralFormat) {
        // An empty cell starts on today at midnight in the general date-and-time form.
        m_dtpInputDate->setDisplayFormat(dateTimeFormat);
        m_dtpInputDate->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    } else {
        // The length of the shown text tells whether there is a time part: with a date format of
        // 10 characters, a text of 10 shows the date alone and one of 19 shows date and time.
        m_dtpInputDate->setDisplayFormat(text.size() > dateFormat.size() ? dateTimeFormat : dateFormat);
        m_dtpInputDate->setDateTime(field.asDateTime());
    }
    m_dtpInputDate->show();
    m_dtpInputDate->raise();
    connect(m_dtpInputDate, &QDateTimeEdit::dateTimeChanged, this,
            [this] { runCommand([this] { dtpInputdateChange(); }); });
    m_dtpInputDate->setFocus();
    // The calendar drops down from a press on the picker's arrow; no key opens it.
    QStyleOptionComboBox option;
    option.initFrom(m_dtpInputDate);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPointF arrow =
        m_dtpInputDate->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, m_dtpInputDate)
            .center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, m_dtpInputDate->mapToGlobal(arrow), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_dtpInputDate, &press);
}

// Each change goes straight into the field and leaves the record in edit state; it reaches the
// server when the record is posted. The data set has to be in edit state before the value is set.
void TfraData::dtpInputdateChange()
{
    if (!m_qryData.active())
        return;
    TqzField* field = visibleGrid().SelectedField();
    if (!field)
        return;
    m_qryData.edit();
    field->setValue(m_dtpInputDate->dateTime());
    // A cell that was empty starts in the date-and-time form; its first change switches the picker
    // to the date alone, once, because the flag is cleared here.
    if (m_pickerGeneralFormat) {
        m_pickerGeneralFormat = false;
        m_dtpInputDate->setDisplayFormat(AppOption.DateFormat);
    }
}

// editingFinished can come for Enter and again for the loss of focus, so a picker that is already
// hidden is ignored. Otherwise the focus would be pulled back to the grid a second time.
void TfraData::dtpInputDateCloseUp()
{
    if (!m_dtpInputDate->isVisible())
        return;
    disconnect(m_dtpInputDate, &QDateTimeEdit::dateTimeChanged, this, nullptr);
    m_dtpInputDate->hide();
    visibleGrid().setFocus();
}

// Asks the data dictionary for the column's real type, because the field type does not tell
// editLob whether it has a LONG, a CLOB or a BFILE. Hosts other than the table and view editors, a
// column that is not found and a failed query all give "CLOB".
QString TfraData::LobColumnType(const QString& columnName)
{
    const TDataHostKind kind = m_host->DataHostKind();
    if (kind != TDataHostKind::TableEditor && kind != TDataHostKind::ViewEditor)
        return QStringLiteral("CLOB");
    try {
        TqzQuery query;
        query.setConnection(m_qryLob.connection());
        // The values are listed in the order in which the parameters appear in the statement.
        // "SCOTT.EMP" gives owner SCOTT, table EMP and then the column; a name without a dot
        // leaves the owner out of both the statement and the list.
        const qsizetype dot = FTableName.indexOf(u'.');
        QStringList values;
        if (dot >= 0) {
            query.setSQL(
                QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE OWNER = :OWNER AND TABLE_NAME = "
                               ":TABLE_NAME AND COLUMN_NAME = :COLUMN_NAME"));
            values << FTableName.left(dot) << FTableName.mid(dot + 1);
        } else {
            query.setSQL(QStringLiteral("SELECT DATA_TYPE FROM ALL_TAB_COLS WHERE TABLE_NAME = :TABLE_NAME "
                                        "AND COLUMN_NAME = :COLUMN_NAME"));
            values << FTableName;
        }
        values << columnName;
        for (int i = 0; i < query.params().count(); ++i) {
            if (OCIVersion < 900000000)
                query.params()[i].setAsString(values.at(i));
            else
                query.params()[i].setAsWideString(values.at(i));
        }
        query.open();
        if (!query.eof())
            return query.fields(0).asString().toUpper();
    } catch (const std::exception&) {
        // Unknown columns are edited as CLOB.
    }
    return QStringLiteral("CLOB");
}

void TfraData::editLob(TqzAxisDBGrid& grid, TqzField& field)
{
    if (!IsLobType(field.dataType()))
        return;
    const QString lobType = LobColumnType(field.fieldName());
    const TDataHostKind kind = m_host->DataHostKind();
    // One reason is enough to open the window for reading only. A BFILE counts as one because its
    // content lies in a file outside the database.
    const bool readOnly = kind == TDataHostKind::SQLWindow || kind == TDataHostKind::ViewEditor ||
                          kind == TDataHostKind::MViewEditor || !canWrite() ||
                          lobType == QStringLiteral("BFILE");
    IObjectWindow* window = m_host->ObjectWindow();
    // Without an object window the version is 0, which keeps the value off the statement path
    // below and counts as older than 100000 for the byte order of a LONG.
    const int dbVer = window ? window->DBVer() : 0;
    const bool isLong = lobType == QStringLiteral("LONG");
    QByteArray stream;
    if (!TfrmLob::ShowWindow(&field, stream, readOnly, dbVer, isLong))
        return;
    // For a version 9 server a CLOB is written by separate statements instead of through the
    // field: 90200 takes this path, 100200 does not. The method ends here because the data set
    // must not write the value as well.
    if (dbVer >= 90000 && dbVer <= 99999 && lobType == QStringLiteral("CLOB")) {
        writeClobByStatements(grid, stream, lobType);
        return;
    }
    m_qryData.edit();
    // The byte order is big-endian just for LONG text from a server below version 10, and
    // little-endian for other text. For binary fields the flag has no effect.
    WriteLobStream(field, stream, isLong && dbVer < 100000);
}

// Writes the CLOB past the data set: the column is first set to an empty value, then the text is
// appended piece by piece, and the row is found by its ROWID. Running the append without the first
// step would add the new text to the old.
void TfraData::writeClobByStatements(TqzAxisDBGrid& grid, const QByteArray& stream, const QString& lobType)
{
    IObjectWindow* window = m_host->ObjectWindow();
    TGridItem* item = grid.currentItem();
    if (!window || !item || m_qryData.fieldCount() == 0)
        Abort();
    const QString column = QuoteIdentifier(item->Title().caption());
    const QString table = QuoteTableName(FTableName);
    // Relies on the ROWID being the last field, the one that qryDataAfterOpenClose hides. It is
    // read once, before the statements run.
    const QString rowId = m_qryData.fields(m_qryData.fieldCount() - 1).asString();
    // A helper, because the ROWID must be bound again after each setSQL, which creates new
    // parameters.
    const auto bindRowId = [this, &rowId] {
        TqzParam& param = m_qryLob.paramByName(QStringLiteral("c"));
        if (OCIVersion < 900000000)
            param.setAsString(rowId);
        else
            param.setAsWideString(rowId);
    };
    m_qryLob.setSQL(BuildEmptyClobStatement(table, column));
    bindRowId();
    m_qryLob.execSQL();
    m_qryLob.setSQL(BuildClobAppendBlock(table, column, lobType));
    for (const QString& piece : SplitClobPieces(stream)) {
        // The length is counted in UTF-16 units of this piece, not in bytes of the stream, and has
        // to be bound along with the text because the pieces can differ in length.
        m_qryLob.paramByName(QStringLiteral("a")).setAsInteger(piece.size());
        m_qryLob.paramByName(QStringLiteral("b")).setAsMemo(piece);
        bindRowId();
        m_qryLob.execSQL();
    }
    window->ExecuteSQL(QStringLiteral("COMMIT"));
    // The data set knows nothing of these statements and still holds the old value, so the host
    // has to load the data again for the new text to appear.
    m_host->ReloadData();
}
