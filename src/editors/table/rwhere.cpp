/*
 * Turns the user's entries in a condition grid, a free-text box and a row-limit box into one
 * SELECT and runs it in a data frame. GetSelectSQL gathers the grid rows and shown columns into a
 * request, BuildDataSelect makes the text, and the sort cells and the condition history are
 * written back. ShowData drives the frame in a fixed order: table name, SQL, Prepare,
 * ApplyBindVariables, Open. A refused row limit or bind values still to be entered leave that path
 * through Abort(). Visibility and height are settled in applyWhereLayout from the btnWhere check
 * state and the bind grid's hidden flag.
 */
#include "editors/table/rwhere.h"

#include "browser/objectlistquery.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The captions stand in the order of the cells in TConditionRow, because one column index
// addresses both the grid and Cells.
const QStringList kConditionHeader{QStringLiteral("項目名"),       QStringLiteral("＝(一致)"),
                                   QStringLiteral("＜＞(不一致)"), QStringLiteral("≦(下限値)"),
                                   QStringLiteral("≧(上限値)"),    QStringLiteral("LIKE(部分一致)"),
                                   QStringLiteral("ソート順序")};
// Same order as the captions. If kConditionColCount grows without a new width here, the missing
// entries become 0 and the column gets no width.
constexpr int kConditionWidths[kConditionColCount] = {200, 120, 120, 120, 120, 120, 80};
constexpr int kParamNameWidth = 120;

// Column 0 of both grids holds names: never edited, painted like a fixed cell.
void MakeNameColumnReadOnly(TqzStringGrid* grid)
{
    // Editing is an option of the whole grid, so it is switched with each selection: column 0
    // closes the editor and takes goEditing away, any other column puts it back.
    grid->OnSelectCell = [](TqzStringGrid* g, int col, int, bool&) {
        if (col == 0) {
            g->SetEditorMode(false);
            g->SetOptions(g->Options() & ~goEditing);
        } else {
            g->SetOptions(g->Options() | goEditing);
        }
    };
    grid->OnDrawCell = [](TqzStringGrid* g, int col, int row, const QRect& rect, QStyle::State,
                          QPainter* painter) {
        if (col != 0 || row < g->FixedRows())
            return;
        painter->fillRect(rect, g->palette().color(QPalette::Button));
        painter->setPen(g->palette().color(QPalette::WindowText));
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, g->Cells(col, row));
    };
}

QToolButton* AddButton(QToolBar* bar, const char* name, int image, const QString& hint)
{
    QToolButton* button = AddImageToolButton(bar, image, hint);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    return button;
}

} // namespace

// btnWhereClick is called by hand because setChecked does not emit clicked. It must stay last: the
// layout step uses the tool bar actions, both grids, their splitter and the condition box.
TfraWhere::TfraWhere(TDataHostKind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("pnlWhere"));
    setMinimumHeight(25);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    buildToolBar();
    layout->addWidget(m_tolField, 0, Qt::AlignTop);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    buildConditionBox();
    right->addWidget(m_pnlWhere3);
    buildGrids();
    right->addWidget(m_pnlWhere2, 1);
    layout->addLayout(right, 1);

    m_btnWhere->setChecked(AppOption.ShowWhereGrid);
    btnWhereClick();
}

void TfraWhere::buildToolBar()
{
    m_tolField = new QToolBar(this);
    m_tolField->setObjectName(QStringLiteral("tolField"));
    m_tolField->setOrientation(Qt::Vertical);
    m_tolField->setIconSize(QSize(16, 16));
    m_btnExec = AddButton(m_tolField, "btnExec", 28, QStringLiteral("データを表示"));
    m_btnField = AddButton(m_tolField, "btnField", 12, QStringLiteral("表示項目の指定"));
    m_btnWhere = AddButton(m_tolField, "btnWhere", 96, QStringLiteral("抽出条件・ソート順設定"));
    m_btnWhere->setCheckable(true);
    m_btnGrdWhereClear =
        AddButton(m_tolField, "btnGrdWhereClear", 117, QStringLiteral("抽出条件・ソート順設定クリア"));
    m_btnExecSQL = AddButton(m_tolField, "btnExecSQL", 10,
                             QStringLiteral("指定した条件のSELECT文をクリップボードに出力"));
    // A tool bar shows and hides its widgets through their actions.
    m_actGrdWhereClear = m_tolField->actions().at(3);
    m_actExecSQL = m_tolField->actions().at(4);

    // The callbacks are tested at click time, so the editor can assign them after construction; an
    // unassigned one makes the click do nothing.
    connect(m_btnExec, &QToolButton::clicked, this, [this] {
        if (OnExec)
            RunCommand(this, OnExec);
    });
    connect(m_btnField, &QToolButton::clicked, this, [this] {
        if (OnFieldList)
            RunCommand(this, OnFieldList);
    });
    connect(m_btnWhere, &QToolButton::clicked, this, &TfraWhere::btnWhereClick);
    connect(m_btnGrdWhereClear, &QToolButton::clicked, this, &TfraWhere::btnGrdWhereClearClick);
    // This goes through RunCommand as the callbacks do, since GetSelectSQL can leave through
    // Abort().
    connect(m_btnExecSQL, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnExecSQLClick(); }); });
}

void TfraWhere::buildConditionBox()
{
    m_pnlWhere3 = new QWidget(this);
    m_pnlWhere3->setObjectName(QStringLiteral("pnlWhere3"));
    auto* layout = new QHBoxLayout(m_pnlWhere3);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(5);
    auto* caption = new QLabel(QStringLiteral(" 条件"), m_pnlWhere3);
    caption->setFixedWidth(40);
    m_cmbWhere = new TqzComboBox(m_pnlWhere3);
    m_cmbWhere->setObjectName(QStringLiteral("cmbWhere"));
    m_cmbWhere->SetEditable(true);
    m_cmbWhere->SetWantReturns(false);
    m_cmbWhere->SetWantArrow(false);
    // The box adds no typed text to its list by itself; GetSelectSQL rebuilds the list from the
    // history instead.
    m_cmbWhere->setInsertPolicy(QComboBox::NoInsert);
    m_cmbWhere->setMaxVisibleItems(20);
    auto* lblRecord = new QLabel(QStringLiteral("表示件数"), m_pnlWhere3);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    m_txtRecord = new TqzNumEdit(m_pnlWhere3);
    m_txtRecord->setObjectName(QStringLiteral("txtRecord"));
    // Nine digits end at 999999999, which still fits a 32-bit int.
    m_txtRecord->setMaxLength(9);
    m_txtRecord->SetNumbersOnly(true);
    m_txtRecord->SetWantReturns(false);
    m_txtRecord->setFixedWidth(80);
    layout->addWidget(caption);
    layout->addWidget(m_cmbWhere, 1);
    layout->addSpacing(3);
    layout->addWidget(lblRecord);
    layout->addWidget(m_txtRecord);

    // Enter in the condition box runs the query and goes no further: the box would hand an
    // unused key back to its line edit, which would report it a second time.
    m_cmbWhere->lineEdit()->installEventFilter(this);
    connect(m_txtRecord, &QLineEdit::returnPressed, this, &TfraWhere::runFromKey);
}

void TfraWhere::buildGrids()
{
    m_pnlWhere2 = new QSplitter(Qt::Horizontal, this);
    m_pnlWhere2->setObjectName(QStringLiteral("pnlWhere2"));
    m_pnlWhere2->setChildrenCollapsible(false);

    m_grdWhere = new TqzStringGrid(m_pnlWhere2);
    m_grdWhere->setObjectName(QStringLiteral("grdWhere"));
    m_grdWhere->SetColCount(kConditionColCount);
    // Row 0 is the header, so two rows are the least that leave a data row; SetConditionRows keeps
    // the same minimum.
    m_grdWhere->SetRowCount(2);
    m_grdWhere->SetFixedCols(0);
    m_grdWhere->SetFixedRows(1);
    m_grdWhere->SetHeader(kConditionHeader);
    for (int col = 0; col < kConditionColCount; ++col)
        m_grdWhere->SetColWidths(col, kConditionWidths[col]);
    m_grdWhere->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdWhere->SetOptions(goEditing);
    MakeNameColumnReadOnly(m_grdWhere);

    m_grdParam = new TqzStringGrid(m_pnlWhere2);
    m_grdParam->setObjectName(QStringLiteral("grdParam"));
    m_grdParam->SetColCount(2);
    m_grdParam->SetRowCount(2);
    m_grdParam->SetFixedCols(0);
    m_grdParam->SetFixedRows(1);
    m_grdParam->SetHeader({QStringLiteral("バインド変数名"), QStringLiteral("値")});
    m_grdParam->SetColWidths(0, kParamNameWidth);
    m_grdParam->SetOptions(goEditing);
    MakeNameColumnReadOnly(m_grdParam);
    // The hidden flag also serves as state: ApplyBindVariables reads it as "not asked for values
    // yet", and applyWhereLayout keeps the splitter open while it is cleared.
    m_grdParam->hide();

    m_pnlWhere2->addWidget(m_grdWhere);
    m_pnlWhere2->addWidget(m_grdParam);
    m_pnlWhere2->setStretchFactor(0, 1);
    m_pnlWhere2->setStretchFactor(1, 0);
}

void TfraWhere::SetObject(const QString& schema, const QString& name)
{
    m_schema = schema;
    m_name = name;
    QStringList history;
    LoadWhereHistory(schema, name, history);
    const QSignalBlocker block(m_cmbWhere);
    m_cmbWhere->clear();
    m_cmbWhere->addItems(history);
    // Filling an empty combo box makes its first entry current. Without these two calls an old
    // condition would slip into the next SELECT.
    m_cmbWhere->setCurrentIndex(-1);
    m_cmbWhere->clearEditText();
}

void TfraWhere::SetColumns(const QList<TDataHostColumn>& columns)
{
    // A value still being typed belongs to the column it was typed for.
    EndConditionEdit();
    m_columns = columns;
    // ConditionRows() is evaluated as an argument, so the old conditions are read before
    // SetConditionRows clears the grid.
    SetConditionRows(CarryOverConditions(ConditionRows(), columns, m_kind, AppOption.WhereAutoQuote));
    m_showFld = PruneShownColumns(m_showFld, columns);
}

QList<TConditionRow> TfraWhere::ConditionRows() const
{
    QList<TConditionRow> rows;
    for (int row = 1; row < m_grdWhere->RowCount(); ++row) {
        TConditionRow condition;
        for (int col = 0; col < kConditionColCount; ++col)
            condition.Cells[col] = m_grdWhere->Cells(col, row);
        // The one empty row of a grid without columns is no condition.
        if (!condition.Name().isEmpty())
            rows << condition;
    }
    return rows;
}

void TfraWhere::SetConditionRows(const QList<TConditionRow>& rows)
{
    // An editor left open on the old rows would write its text into the new ones.
    EndConditionEdit();
    m_grdWhere->Clear();
    // The header takes one row and the grid never goes below two: 0 conditions give 2 rows, 1
    // gives 2, 5 give 6.
    m_grdWhere->SetRowCount(std::max<int>(2, static_cast<int>(rows.size()) + 1));
    for (int r = 0; r < rows.size(); ++r)
        for (int col = 0; col < kConditionColCount; ++col)
            m_grdWhere->SetCells(col, r + 1, rows.at(r).Cells[col]);
    // The cursor goes to a value column, as selecting column 0 would switch editing off.
    m_grdWhere->SetCurrentCell(wcEqual, 1);
}

void TfraWhere::EndConditionEdit()
{
    m_grdWhere->SetEditorMode(false);
}

// The text goes out as typed; GetSelectSQL is where it is checked.
QString TfraWhere::RecordLimitText() const
{
    return m_txtRecord->text();
}

void TfraWhere::SetDefTopRecord(int rows)
{
    if (rows > 0)
        m_txtRecord->SetValueInt(rows);
}

// Besides returning the text, a call rewrites the sort cells and may reorder and save the history,
// also when the text is only meant for the clipboard. The exits for a bad limit and for no shown
// columns come before any of that.
QString TfraWhere::GetSelectSQL(bool forClipboard)
{
    // The tool buttons take no focus, so a value being typed is still in the cell editor.
    EndConditionEdit();
    // The limit is not part of the request built below, but testing it here stops each caller
    // before it gets a statement.
    if (!IsValidRowLimit(m_txtRecord->text())) {
        ShowMessageBox(QStringLiteral("表示件数には1以上の整数を入力して下さい。"), MB_ICONWARNING);
        m_txtRecord->setFocus();
        Abort();
    }
    if (m_showFld.isEmpty())
        return QString();

    TDataSelectRequest request;
    request.Kind = m_kind;
    request.Schema = m_schema;
    request.Name = m_name;
    for (const QString& name : m_showFld) {
        // The columns keep the order of m_showFld. That list is handed out by reference through
        // FShowFld(), so a name missing from m_columns is possible; it is still selected, with its
        // other fields empty.
        const auto column = std::find_if(m_columns.begin(), m_columns.end(),
                                         [&](const TDataHostColumn& c) { return c.name == name; });
        request.Columns << (column != m_columns.end() ? *column
                                                      : TDataHostColumn{name, QString(), QString()});
    }
    request.WithRowId = m_kind == TDataHostKind::TableEditor && !forClipboard;
    request.DateFormat = AppOption.DateFormat;
    request.ClobToChar = AppOption.CLOB_TO_CHAR;
    request.FreeCondition = m_cmbWhere->currentText();

    QList<TConditionRow> rows = ConditionRows();
    const QString sql = BuildDataSelect(request, rows);
    // Only the sort cells change; the rows are the grid's named rows in order.
    qsizetype r = 0;
    // The two counters part at a nameless row: with grid rows A, empty, B the list holds A and B,
    // and grid row 3 takes list entry 1.
    for (int row = 1; row < m_grdWhere->RowCount() && r < rows.size(); ++row)
        if (!m_grdWhere->Cells(wcName, row).isEmpty())
            m_grdWhere->SetCells(wcSort, row, rows.at(r++).Cells[wcSort]);

    if (!m_cmbWhere->IsNull()) {
        QStringList history;
        for (int i = 0; i < m_cmbWhere->count(); ++i)
            history << m_cmbWhere->itemText(i);
        // The condition comes from the request, which took it before the box is cleared; clearing
        // wipes the edit line as well.
        history = ObjectFindHistory(history, request.FreeCondition);
        {
            const QSignalBlocker block(m_cmbWhere);
            m_cmbWhere->clear();
            m_cmbWhere->addItems(history);
            // This puts the condition just used back into the edit line.
            m_cmbWhere->setCurrentIndex(0);
        }
        SaveWhereHistory(m_schema, m_name, history);
    }
    return sql;
}

QList<TBindRow> TfraWhere::bindRows() const
{
    QList<TBindRow> rows;
    // Row 0 is the header. Before the first parameters arrive the grid holds one blank row, which
    // is returned as a pair with an empty name.
    for (int row = 1; row < m_grdParam->RowCount(); ++row)
        rows << TBindRow{m_grdParam->Cells(0, row), m_grdParam->Cells(1, row)};
    return rows;
}

void TfraWhere::ApplyBindVariables(TqzParams& params)
{
    if (params.isEmpty()) {
        m_grdParam->hide();
        return;
    }
    // A value still being typed counts.
    m_grdParam->SetEditorMode(false);
    bool changed = false;
    // isHidden() tells the grid's own flag, so a shown bind grid inside a hidden parent does not
    // count as hidden.
    if (m_grdParam->isHidden()) {
        const int total = m_pnlWhere2->width();
        // The bind grid gets a third: of 900 pixels the sizes are 600 and 300. With a frame width
        // of 1 the value column is then 300 - 2 - 120 - 1 = 177 wide; a narrow panel falls back to
        // 40.
        const int width = total / 3;
        m_pnlWhere2->setSizes({total - width, width});
        m_grdParam->SetColWidths(1, std::max(40, width - 2 * m_grdParam->frameWidth() - kParamNameWidth - 1));
        // A grid that was hidden stops for input even when its old rows match the names, so the
        // user sees the values before they are used.
        changed = true;
    }
    QStringList names;
    for (int i = 0; i < params.count(); ++i)
        names << params[i].name();
    QList<TBindRow> rows = bindRows();
    // MatchBindRows fits the rows to the parameter names in place, so the whole grid is refilled
    // from them below.
    if (MatchBindRows(rows, names))
        changed = true;
    m_grdParam->SetRowCount(static_cast<int>(rows.size()) + 1);
    m_grdParam->SetHeader({QStringLiteral("バインド変数名"), QStringLiteral("値")});
    for (int r = 0; r < rows.size(); ++r) {
        m_grdParam->SetCells(0, r + 1, rows.at(r).Name);
        m_grdParam->SetCells(1, r + 1, rows.at(r).Value);
    }
    m_grdParam->SetFixedRows(1);
    m_grdParam->show();
    // This has to follow show(), because the layout reads the bind grid's hidden flag. Passing
    // false keeps the divider where the user left it unless the panel was collapsed.
    applyWhereLayout(false);
    m_grdParam->SetCurrentCell(1, 1);
    // Made current while the grid had no width yet, the value column scrolled the names away.
    m_grdParam->horizontalScrollBar()->setValue(0);
    // The first run ends here with the query prepared but not opened. On the next run the grid is
    // shown already, and if the names match as well, the values are bound.
    if (changed) {
        if (frmMain)
            frmMain->ShowMessage(QStringLiteral("バインド変数値を入力して下さい。"), window());
        Abort();
    }
    BindDataParams(params, rows);
}

void TfraWhere::ShowData(TfraData& frame)
{
    // The guard acts on the early return below as well as after Open.
    const auto toFirstCell = qScopeGuard([this] { m_grdWhere->SetCurrentCell(1, 1); });
    frame.setTableName(m_schema + u'.' + m_name);
    frame.setSQL(GetSelectSQL());
    if (frame.SQL().isEmpty())
        return;
    // The parameters are read from the query after Prepare, and they need their values before
    // Open.
    frame.Prepare();
    ApplyBindVariables(frame.qryData().params());
    frame.Open();
}

void TfraWhere::btnWhereClick()
{
    applyWhereLayout(true);
}

void TfraWhere::btnGrdWhereClearClick()
{
    if (ShowMessageBox(QStringLiteral("抽出条件・ソート順をクリアしますか？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // An open cell editor would write its text back afterwards.
    EndConditionEdit();
    // The name column is left out: ConditionRows drops rows without a name, so clearing it would
    // lose the columns. The free condition and the row limit stay too.
    for (int row = 1; row < m_grdWhere->RowCount(); ++row)
        for (int col = wcEqual; col <= wcSort; ++col)
            m_grdWhere->SetCells(col, row, QString());
}

void TfraWhere::btnExecSQLClick()
{
    // A refused row limit ends inside GetSelectSQL, before the clipboard is touched.
    QApplication::clipboard()->setText(GetSelectSQL(true));
    ShowMessageBox(QStringLiteral("指定した条件のSELECT文を、\r\nクリップボードに出力しました。"),
                   MB_ICONINFORMATION);
}

bool TfraWhere::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_cmbWhere->lineEdit() && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Key_Return is the main key and Key_Enter the one on the keypad. Both are consumed even
        // when OnRun is not assigned.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            runFromKey();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfraWhere::runFromKey()
{
    if (OnRun)
        RunCommand(this, OnRun);
}

// The tallest of the condition line, the tool bar and 24 pixels wins: hints of 28 and 26 give 28.
// The result holds for one line only while the tool bar is horizontal.
int TfraWhere::collapsedHeight() const
{
    return std::max({24, m_pnlWhere3->sizeHint().height(), m_tolField->sizeHint().height()});
}

void TfraWhere::applyWhereLayout(bool resize)
{
    const bool down = m_btnWhere->isChecked();
    m_grdWhere->setVisible(down);
    m_actGrdWhereClear->setVisible(down);
    m_actExecSQL->setVisible(down);
    // The collapsed panel is one line high: its buttons stand in a row there, so the one that
    // opens the grid again stays in reach.
    // The bind grid stays reachable while the condition grid is hidden.
    const bool grids = down || !m_grdParam->isHidden();
    // This must be read before setVisible changes it; it tells a panel that opens now from one
    // that was open already.
    const bool wasCollapsed = m_pnlWhere2->isHidden();
    m_pnlWhere2->setVisible(grids);
    // The orientation is set before collapsedHeight() asks for the size hint, since a vertical bar
    // would report the height of its stacked buttons.
    m_tolField->setOrientation(grids ? Qt::Vertical : Qt::Horizontal);
    if (!grids) {
        setMaximumHeight(collapsedHeight());
        return;
    }
    // The cap from the collapsed state has to go first, or the splitter could not give the panel
    // more than one line.
    setMaximumHeight(QWIDGETSIZE_MAX);
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    // Without a splitter as parent only the visibility changes. An open panel keeps its size
    // unless the caller asks for a new one.
    if (!(resize || wasCollapsed) || !splitter || splitter->height() <= 0)
        return;
    // A third of the page, taken from the widget below (or above).
    QList<int> sizes = splitter->sizes();
    const int index = splitter->indexOf(this);
    if (index < 0 || sizes.size() < 2)
        return;
    // The neighbour below gives or takes the space, and the one above when the panel is last. With
    // a height of 900 and sizes 100 and 800, the total of 900 is split into 300 and 600; further
    // widgets keep their sizes.
    const int other = index + 1 < sizes.size() ? index + 1 : index - 1;
    const int total = sizes.at(index) + sizes.at(other);
    sizes[index] = splitter->height() / 3;
    sizes[other] = std::max(0, total - sizes.at(index));
    splitter->setSizes(sizes);
}

void TfraWhere::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The constructor laid the panel out before it was on screen, so the first show repeats it
    // with the splitter's height at that time. Later shows keep the user's divider.
    if (!m_laidOut) {
        m_laidOut = true;
        applyWhereLayout(true);
    }
}
