#include "grid/qzdbgrid.h"

#include "common/qzoption.h"
#include "grid/qzdbgriddatalink.h"
#include "grid/qzdbgriddraw.h"
#include "grid/qzdbgridinplace.h"
#include "grid/qzdbgridrecordtext.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr int IndicatorWidth = 11;
constexpr int ResizeMargin = 3;

// Raises a counter for the length of a scope.
class CounterLock
{
public:
    explicit CounterLock(int& counter)
        : m_counter(counter)
    {
        ++m_counter;
    }
    ~CounterLock() { --m_counter; }
    CounterLock(const CounterLock&) = delete;
    CounterLock& operator=(const CounterLock&) = delete;

private:
    int& m_counter;
};

// Points the link's record window at one row and back, however the painting ends.
class ActiveRecordScope
{
public:
    ActiveRecordScope(TGridDataLink& link, int row)
        : m_link(link)
        , m_saved(link.activeRecord())
    {
        m_link.setActiveRecord(row);
    }
    ~ActiveRecordScope() { m_link.setActiveRecord(m_saved); }
    ActiveRecordScope(const ActiveRecordScope&) = delete;
    ActiveRecordScope& operator=(const ActiveRecordScope&) = delete;

private:
    TGridDataLink& m_link;
    int m_saved;
};

// Fields whose value the cell cannot edit as text.
bool IsBlobLikeType(TFieldType type)
{
    switch (type) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftOraBlob:
    case TFieldType::ftOraClob:
    case TFieldType::ftDataSet:
    case TFieldType::ftObject:
    case TFieldType::ftCursor:
        return true;
    default:
        return false;
    }
}

bool IsDateTimeType(TFieldType type)
{
    return type == TFieldType::ftDateTime || type == TFieldType::ftDate || type == TFieldType::ftTimeStamp ||
           type == TFieldType::ftOraTimeStamp;
}

} // namespace

// Records the key or mouse press under way for the selection steps, restored afterwards.
class TqzDBGridV::PressScope
{
public:
    PressScope(TqzDBGridV& grid, int key, Qt::KeyboardModifiers modifiers)
        : m_grid(grid)
        , m_key(grid.m_keyInProgress)
        , m_state(grid.m_keyState)
    {
        grid.m_keyInProgress = key;
        grid.m_keyState = modifiers;
    }
    ~PressScope()
    {
        m_grid.m_keyInProgress = m_key;
        m_grid.m_keyState = m_state;
    }
    PressScope(const PressScope&) = delete;
    PressScope& operator=(const PressScope&) = delete;

private:
    TqzDBGridV& m_grid;
    int m_key;
    Qt::KeyboardModifiers m_state;
};

void TqzDBGridV::handleErrors(const std::function<void()>& handler)
{
    // Qt cannot carry an exception out of an event handler: a failed post or delete ends
    // here, in the error box, after the handler has restored what it holds.
    try {
        handler();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(), QString::fromUtf8(error.what()));
    }
}

TqzDBGridV::TqzDBGridV(QWidget* parent)
    : TqzCustomDBGrid(parent)
    , m_columns(std::make_unique<TDBGridColumns>(this))
    , m_vbar(new QScrollBar(Qt::Vertical, this))
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
    , m_editor(new TDBGridInplaceEdit(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_vbar->setTracking(false);
    m_vbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->hide();
    connect(m_vbar, &QScrollBar::actionTriggered, this, &TqzDBGridV::vbarAction);
    connect(m_vbar, &QScrollBar::sliderReleased, this, &TqzDBGridV::vbarReleased);
    connect(m_hbar, &QScrollBar::valueChanged, this, [this](int value) {
        m_leftCol = m_indicatorOffset + value;
        placeEditor();
        update();
    });
    connect(m_editor, &QLineEdit::textEdited, this, &TqzDBGridV::editorTextEdited);
    m_editor->installEventFilter(this);
    updateLayout();
}

TqzDBGridV::~TqzDBGridV()
{
    // Leaving the data source notifies the grid, which still needs its editor and columns.
    setDataSource(nullptr);
}

void TqzDBGridV::setOptions(TDBGridOptions value)
{
    if (value & dgRowSelect)
        value &= ~(dgEditing | dgAlwaysShowEditor);
    const TDBGridOptions old = options();
    if (value == old)
        return;
    if ((old & dgMultiSelect) && !(value & dgMultiSelect))
        selectedRecords().Clear();
    TqzCustomDBGrid::setOptions(value);
    const TDBGridOptions layoutOptions = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator |
                                         dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection;
    if ((old ^ value) & layoutOptions)
        updateLayout();
}

// --- layout ---------------------------------------------------------------------------------

void TqzDBGridV::updateLayout()
{
    if (inLayout())
        return;
    beginLayout();
    m_columns->BeginUpdate();
    try {
        rebuildLayout();
    } catch (...) {
        m_columns->EndUpdate();
        abandonLayout();
        throw;
    }
    m_columns->EndUpdate();
    abandonLayout();
    if ((options() & dgAlwaysShowEditor) && dataLink().active())
        showEditor();
}

void TqzDBGridV::rebuildLayout()
{
    TGridDataLink& link = dataLink();
    m_indicatorOffset = (options() & dgIndicator) ? 1 : 0;
    link.ClearMapping();
    const bool customized = m_columns->State() == TDBGridColumnsState::csCustomized;
    if (link.active()) {
        TqzQuery* query = link.dataSet();
        link.setSparseMap(customized);
        if (customized) {
            for (int i = 0; i < m_columns->Count(); ++i)
                link.AddMapping(m_columns->GetColumn(i).FieldName());
        } else {
            for (int i = 0; i < query->fieldCount(); ++i)
                if (query->fields(i).visible())
                    link.AddMapping(query->fields(i).fullName());
        }
    }
    if (!customized)
        syncDefaultColumns();
    m_visibleColumns.clear();
    for (int i = 0; i < m_columns->Count(); ++i)
        if (m_columns->GetColumn(i).Showing())
            m_visibleColumns.push_back(i);
    m_titleOffset = (options() & dgTitles) ? 1 : 0;
    measureRows();
    applyColumnLayout();
    m_col = std::clamp(m_col, firstDataColumn(), std::max(ColCount() - 1, firstDataColumn()));
    m_leftCol = std::clamp(m_leftCol, firstDataColumn(), std::max(ColCount() - 1, firstDataColumn()));
    TqzCustomDBGrid::setSelectedIndex(m_col - m_indicatorOffset);
    // The horizontal bar takes its height from the rows.
    syncHorizontalBar();
    SyncRowCount();
    SyncCurrentRow();
    update();
}

void TqzDBGridV::syncDefaultColumns()
{
    // Default columns follow the mapped fields one to one. A moved field moves its column
    // (the column object stays: its caller may be running on it); another set of fields
    // builds the columns anew.
    TGridDataLink& link = dataLink();
    const int wanted = std::max(link.FieldCount(), 1);
    bool sameFields = m_columns->Count() == wanted;
    for (int i = 0; sameFields && i < link.FieldCount(); ++i) {
        bool found = false;
        for (int j = 0; j < m_columns->Count() && !found; ++j)
            found = m_columns->GetColumn(j).Field() == link.GetFields(i);
        sameFields = found;
    }
    if (sameFields && link.FieldCount() == 0)
        sameFields = m_columns->GetColumn(0).Field() == nullptr;
    if (!sameFields) {
        m_columns->Clear();
        for (int i = 0; i < wanted; ++i) {
            TColumn& column = m_columns->AddDefaultColumn();
            if (TqzField* field = link.GetFields(i))
                column.SetField(field);
        }
        return;
    }
    // Inside the layout lock moving a default column leaves its field where it is.
    for (int i = 0; i < link.FieldCount(); ++i)
        for (int j = i; j < m_columns->Count(); ++j)
            if (m_columns->GetColumn(j).Field() == link.GetFields(i)) {
                m_columns->GetColumn(j).setIndex(i);
                break;
            }
}

void TqzDBGridV::measureRows()
{
    // "Wg" spans the font's full height.
    m_defaultRowHeight = QFontMetrics(font()).height() + 3 + ((options() & dgRowLines) ? 1 : 0);
    int title = 0;
    for (int index : m_visibleColumns)
        title = std::max(title, QFontMetrics(m_columns->GetColumn(index).Title().font()).height() + 4);
    m_titleHeight = title > 0 ? title : QFontMetrics(titleFont()).height() + 4;
}

void TqzDBGridV::applyColumnLayout()
{
    m_columnWidths.clear();
    for (int index : m_visibleColumns) {
        TColumn& column = m_columns->GetColumn(index);
        TqzField* field = column.Field();
        if (field && IsDateTimeType(field->dataType()) && field->displayWidth() == 18)
            field->setDisplayWidth(
                static_cast<int>(AppOption.DateFormat.size() + 1 + AppOption.TimeFormat.size()));
        m_columnWidths.push_back(column.Width());
    }
}

int TqzDBGridV::ColWidths(int rawCol) const
{
    if (rawCol < m_indicatorOffset)
        return IndicatorWidth;
    const int data = rawCol - m_indicatorOffset;
    return data < static_cast<int>(m_columnWidths.size()) ? m_columnWidths[data] : 0;
}

int TqzDBGridV::RowHeights(int rawRow) const
{
    return rawRow < m_titleOffset ? m_titleHeight : m_defaultRowHeight;
}

int TqzDBGridV::dataLeft() const
{
    return m_indicatorOffset ? IndicatorWidth + ((options() & dgColLines) ? 1 : 0) : 0;
}

int TqzDBGridV::dataWidth() const
{
    return width() - (m_vbar->isVisible() ? m_vbar->width() : 0);
}

int TqzDBGridV::firstDataRowTop() const
{
    return m_titleOffset ? m_titleHeight : 0;
}

int TqzDBGridV::VisibleRowCount() const
{
    const int bottom = height() - (m_hbar->isVisible() ? m_hbar->height() : 0);
    return std::max(1, (bottom - firstDataRowTop()) / std::max(m_defaultRowHeight, 1));
}

QRect TqzDBGridV::GetCellRect(int rawCol, int rawRow) const
{
    const int lineWidth = (options() & dgColLines) ? 1 : 0;
    int x = 0;
    if (rawCol >= m_indicatorOffset) {
        if (rawCol < m_leftCol)
            return QRect();
        x = dataLeft();
        for (int c = m_leftCol; c < rawCol; ++c)
            x += ColWidths(c) + lineWidth;
    }
    const int y =
        rawRow < m_titleOffset ? 0 : firstDataRowTop() + (rawRow - m_titleOffset) * m_defaultRowHeight;
    const int h = RowHeights(rawRow) - ((rawRow >= m_titleOffset && (options() & dgRowLines)) ? 1 : 0);
    return QRect(x, y, ColWidths(rawCol), h);
}

QPoint TqzDBGridV::MouseCoord(const QPoint& point) const
{
    int row = -1;
    if (point.y() >= 0 && point.y() < firstDataRowTop())
        row = 0;
    else if (point.y() >= firstDataRowTop()) {
        const int data = (point.y() - firstDataRowTop()) / m_defaultRowHeight;
        if (data < m_rowCount - m_titleOffset)
            row = m_titleOffset + data;
    }
    int col = -1;
    if (m_indicatorOffset && point.x() >= 0 && point.x() < dataLeft())
        col = 0;
    else if (point.x() >= dataLeft() && point.x() < dataWidth()) {
        const int lineWidth = (options() & dgColLines) ? 1 : 0;
        int x = dataLeft();
        for (int c = m_leftCol; c < ColCount(); ++c) {
            x += ColWidths(c) + lineWidth;
            if (point.x() < x) {
                col = c;
                break;
            }
        }
    }
    if (row < 0 || col < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

int TqzDBGridV::FieldCount() const
{
    return dataLink().FieldCount();
}

TqzField* TqzDBGridV::GetFields(int fieldIndex) const
{
    return dataLink().GetFields(fieldIndex);
}

TColumn* TqzDBGridV::currentColumn() const
{
    const int data = m_col - m_indicatorOffset;
    if (data < 0 || data >= static_cast<int>(m_visibleColumns.size()))
        return nullptr;
    return &m_columns->GetColumn(m_visibleColumns[data]);
}

TqzField* TqzDBGridV::SelectedField() const
{
    TColumn* column = currentColumn();
    return column ? column->Field() : nullptr;
}

void TqzDBGridV::setSelectedField(TqzField* field)
{
    if (!field)
        return;
    for (int data = static_cast<int>(m_visibleColumns.size()) - 1; data >= 0; --data)
        if (m_columns->GetColumn(m_visibleColumns[data]).Field() == field) {
            GoToColumn(data + m_indicatorOffset, 0);
            return;
        }
}

void TqzDBGridV::setSelectedIndex(int dataColumn)
{
    GoToColumn(dataColumn + m_indicatorOffset, 0);
}

// --- synchronisation with the data link -------------------------------------------------------

void TqzDBGridV::SyncRowCount()
{
    TGridDataLink& link = dataLink();
    const int old = m_rowCount;
    TqzQuery* query = link.dataSet();
    if (link.active() && query && !query->isEmpty()) {
        const int visible = VisibleRowCount();
        if (link.bufferCount() != visible)
            link.setBufferCount(visible);
        m_rowCount = link.recordCount() + m_titleOffset;
        SyncCurrentRow();
    } else {
        m_rowCount = m_titleOffset + 1;
    }
    if (m_rowCount != old)
        update();
}

void TqzDBGridV::SyncCurrentRow()
{
    TGridDataLink& link = dataLink();
    if (!link.active())
        return;
    const int target = std::max(link.activeRecord(), 0) + m_titleOffset;
    if (target != m_row) {
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        m_row = target;
        placeEditor();
        if (m_editorShown)
            refreshEditor();
    }
    if (TqzField* field = SelectedField();
        field && field->displayText() != editText() && !link.isModified()) {
        setEditText(field->displayText());
        if (m_editorShown)
            refreshEditor();
    }
}

void TqzDBGridV::SyncScrollBar()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    const QSignalBlocker blocker(m_vbar);
    if (query->cursorExhausted()) {
        // The data set knows every record number.
        const int page = VisibleRowCount();
        m_vbar->setRange(1, std::max(query->recordCount(), 1));
        m_vbar->setPageStep(page);
        if (query->state() != TDataSetState::dsInsert)
            m_vbar->setValue(query->recNo());
    } else {
        m_vbar->setRange(0, 4);
        m_vbar->setPageStep(1);
        m_vbar->setValue(query->recordIndex() <= 0 ? 0 : query->eof() ? 4 : 2);
    }
}

void TqzDBGridV::syncHorizontalBar()
{
    const int lineWidth = (options() & dgColLines) ? 1 : 0;
    int total = dataLeft();
    for (int w : m_columnWidths)
        total += w + lineWidth;
    const int columns = static_cast<int>(m_columnWidths.size());
    const bool needed = total > dataWidth() && columns > 1;
    m_hbar->setVisible(needed);
    const QSignalBlocker blocker(m_hbar);
    m_hbar->setRange(0, needed ? columns - 1 : 0);
    m_hbar->setValue(m_leftCol - m_indicatorOffset);
    const int barWidth = m_vbar->sizeHint().width();
    m_vbar->setGeometry(width() - barWidth, 0, barWidth,
                        height() - (needed ? m_hbar->sizeHint().height() : 0));
    m_hbar->setGeometry(0, height() - m_hbar->sizeHint().height(), width() - barWidth,
                        m_hbar->sizeHint().height());
}

void TqzDBGridV::scrollColumnIntoView()
{
    if (m_col < m_leftCol) {
        m_leftCol = m_col;
    } else {
        const int lineWidth = (options() & dgColLines) ? 1 : 0;
        while (m_leftCol < m_col) {
            int right = dataLeft();
            for (int c = m_leftCol; c <= m_col; ++c)
                right += ColWidths(c) + lineWidth;
            if (right <= dataWidth())
                break;
            ++m_leftCol;
        }
    }
    const QSignalBlocker blocker(m_hbar);
    m_hbar->setValue(m_leftCol - m_indicatorOffset);
}

void TqzDBGridV::changeEvent(QEvent* event)
{
    TqzCustomDBGrid::changeEvent(event);
    // Row heights and default column widths follow the font.
    if (event->type() == QEvent::FontChange)
        updateLayout();
}

void TqzDBGridV::resizeEvent(QResizeEvent*)
{
    syncHorizontalBar();
    if (m_updateLock == 0)
        SyncRowCount();
    SyncScrollBar();
    placeEditor();
}

void TqzDBGridV::linkActiveChanged(bool active)
{
    if (!active)
        hideEditor();
    TqzCustomDBGrid::linkActiveChanged(active);
    updateLayout();
    SyncScrollBar();
    if (active && (options() & dgAlwaysShowEditor))
        showEditor();
}

void TqzDBGridV::linkDataChanged()
{
    SyncRowCount();
    SyncScrollBar();
    SyncCurrentRow();
    if (m_editorShown)
        refreshEditor();
    update();
}

void TqzDBGridV::linkEditingChanged()
{
    update(GetCellRect(0, m_selRow >= 0 ? m_selRow : m_row));
}

void TqzDBGridV::linkRecordChanged(TqzField* field)
{
    update();
    if (!field || field == SelectedField()) {
        TqzField* current = SelectedField();
        const QString text = current ? current->displayText() : QString();
        if (text != editText()) {
            setEditText(text);
            if (m_editorShown)
                refreshEditor();
        }
    }
}

void TqzDBGridV::linkUpdateData()
{
    if (TqzField* field = SelectedField())
        field->setAsString(editText());
}

bool TqzDBGridV::linkFocusField(TqzField* field)
{
    for (int data = 0; data < static_cast<int>(m_visibleColumns.size()); ++data)
        if (m_columns->GetColumn(m_visibleColumns[data]).Field() == field) {
            setFocus();
            GoToColumn(data + m_indicatorOffset, 0);
            return true;
        }
    return false;
}

void TqzDBGridV::invalidateItem(int)
{
    updateLayout();
}

void TqzDBGridV::setItemPixelWidth(int, int)
{
    updateLayout();
}

void TqzDBGridV::invalidateCurrentRecord()
{
    update();
}

// --- scrolling by the vertical bar -----------------------------------------------------------

bool TqzDBGridV::takeFocus()
{
    if (!hasFocus() && !m_editor->hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::OtherFocusReason);
    return true;
}

void TqzDBGridV::vbarAction(int action)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!takeFocus() || !link.active() || !query) {
        SyncScrollBar();
        return;
    }
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        link.moveBy(-(link.activeRecord() + 1));
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        link.moveBy(link.recordCount() - link.activeRecord());
        break;
    case QAbstractSlider::SliderPageStepSub:
        link.moveBy(-VisibleRowCount());
        break;
    case QAbstractSlider::SliderPageStepAdd:
        link.moveBy(VisibleRowCount());
        break;
    case QAbstractSlider::SliderToMinimum:
        query->first();
        break;
    case QAbstractSlider::SliderToMaximum:
        query->last();
        break;
    default:
        return; // thumb tracking moves nothing
    }
    SyncScrollBar();
}

void TqzDBGridV::vbarReleased()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    const int position = m_vbar->sliderPosition();
    if (query->cursorExhausted()) {
        if (position <= 1)
            query->first();
        else if (position >= query->recordCount())
            query->last();
        else
            query->moveTo(position - 1);
    } else {
        switch (position) {
        case 0:
            query->first();
            break;
        case 1:
            link.moveBy(-VisibleRowCount());
            break;
        case 3:
            link.moveBy(VisibleRowCount());
            break;
        case 4:
            query->last();
            break;
        default:
            break;
        }
    }
    SyncScrollBar();
}

// --- drawing ---------------------------------------------------------------------------------

void TqzDBGridV::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int lineWidth = (options() & dgColLines) ? 1 : 0;
    const int right = dataWidth();
    const int bottom = height() - (m_hbar->isVisible() ? m_hbar->height() : 0);
    const QColor lineColor = palette().color(QPalette::Mid);
    for (int rawRow = 0; rawRow < m_rowCount; ++rawRow) {
        QRect rowRect = GetCellRect(0, rawRow);
        if (rowRect.top() >= bottom)
            break;
        int x = 0;
        for (int rawCol = 0; rawCol < ColCount() && x < right; ++rawCol) {
            if (rawCol >= m_indicatorOffset && rawCol < m_leftCol)
                continue;
            const QRect cell = GetCellRect(rawCol, rawRow);
            x = cell.right() + 1 + lineWidth;
            TGridDrawState state = 0;
            if (rawCol < m_indicatorOffset || rawRow < m_titleOffset)
                state |= gdFixed;
            else if (rawCol == m_col && rawRow == m_row) {
                state |= gdSelected;
                if (hasFocus() || m_editor->hasFocus())
                    state |= gdFocused;
            }
            painter.save();
            painter.setClipRect(cell.intersected(QRect(0, 0, right, bottom)));
            drawCell(painter, rawCol, rawRow, cell, state);
            painter.restore();
            painter.setPen(lineColor);
            if (lineWidth)
                painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            if ((options() & dgRowLines) || rawRow < m_titleOffset)
                painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        }
    }
}

bool TqzDBGridV::isCellHighlighted(TGridDrawState state) const
{
    if (multiSelect() && dataLink().active())
        return selectedRecords().CurrentRowSelected();
    return ((state & gdSelected) || (options() & dgAlwaysShowSelection) || hasFocus()) &&
           (m_updateLock == 0 || (options() & dgRowSelect));
}

void TqzDBGridV::drawCell(QPainter& painter, int rawCol, int rawRow, const QRect& rect, TGridDrawState state)
{
    const int dataRow = rawRow - m_titleOffset;
    const int dataCol = rawCol - m_indicatorOffset;
    if (dataCol < 0) {
        painter.fillRect(rect, fixedColor());
        drawIndicator(painter, dataRow, rect);
        return;
    }
    if (dataCol >= static_cast<int>(m_visibleColumns.size()))
        return;
    TColumn& column = m_columns->GetColumn(m_visibleColumns[dataCol]);
    if (dataRow < 0) {
        painter.fillRect(rect, column.Title().color());
        painter.setFont(column.Title().font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setBrush(column.Title().color());
        PaintCellText(painter, rect, 2, 2, column.Title().caption(), column.Title().alignment(), false);
        return;
    }
    painter.setFont(column.Font());
    QColor brush = column.Color();
    QColor ink = palette().color(QPalette::Text);
    TGridDataLink& link = dataLink();
    if (!link.active() || dataRow >= link.recordCount()) {
        painter.fillRect(rect, brush);
        return;
    }
    const ActiveRecordScope scope(link, dataRow);
    if (isCellHighlighted(state) && (AllColumnsSelected || InSelectedRange(dataCol, m_colStart, m_colEnd))) {
        brush = palette().color(QPalette::Highlight);
        ink = palette().color(QPalette::HighlightedText);
    }
    if (!isEnabled())
        ink = palette().color(QPalette::Disabled, QPalette::Text);
    painter.fillRect(rect, brush);
    painter.setBrush(brush);
    painter.setPen(ink);
    if (m_defaultDrawing)
        DefaultDrawColumnCell(painter, rect, dataCol, column, state);
    if (OnDrawDataCell && m_columns->State() == TDBGridColumnsState::csDefault)
        OnDrawDataCell(painter, rect, column.Field(), state);
    if (OnDrawColumnCell)
        OnDrawColumnCell(painter, rect, dataCol, column, state);
    if (m_defaultDrawing && (state & gdSelected) &&
        ((options() & dgAlwaysShowSelection) || hasFocus() || m_editor->hasFocus()) &&
        !(options() & dgRowSelect) && m_updateLock == 0 && !m_editorShown) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TqzDBGridV::DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int, TColumn& column,
                                       TGridDrawState)
{
    TqzField* field = column.Field();
    PaintCellText(painter, rect, 2, 2, field ? field->displayText() : QString(), column.Alignment(), false);
}

void TqzDBGridV::DefaultDrawDataCell(QPainter& painter, const QRect& rect, TqzField* field, TGridDrawState)
{
    if (field)
        PaintCellText(painter, rect, 2, 2, field->displayText(), field->alignment(), false);
}

void TqzDBGridV::drawIndicator(QPainter& painter, int dataRow, const QRect& rect)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query || dataRow < 0)
        return;
    const bool current = dataRow == std::max(link.activeRecord(), 0);
    bool selected = false;
    if (multiSelect() && dataRow < link.recordCount()) {
        const ActiveRecordScope scope(link, dataRow);
        selected = selectedRecords().CurrentRowSelected();
    }
    if (!current && !selected)
        return;
    TIndicatorImage image = TIndicatorImage::iiArrow;
    if (current && query->state() == TDataSetState::dsEdit)
        image = TIndicatorImage::iiEdit;
    else if (current && query->state() == TDataSetState::dsInsert)
        image = TIndicatorImage::iiInsert;
    else if (selected)
        image = current ? TIndicatorImage::iiMultiArrow : TIndicatorImage::iiMultiDot;
    PaintIndicator(painter, rect, image);
    if (current)
        m_selRow = dataRow + m_titleOffset;
}

// --- the in-place editor ---------------------------------------------------------------------

bool TqzDBGridV::EditorMode() const
{
    return m_editorShown;
}

void TqzDBGridV::setEditorMode(bool on)
{
    on ? showEditor() : hideEditor();
}

void TqzDBGridV::showEditor()
{
    if (!(options() & dgEditing) || (options() & dgRowSelect) || inLayout() || !dataLink().active() ||
        !currentColumn())
        return;
    if (TqzField* field = SelectedField(); field && !dataLink().isModified()) {
        const TFieldType type = field->dataType();
        setEditText(type == TFieldType::ftMemo || type == TFieldType::ftWideMemo ? field->asString()
                                                                                 : field->displayText());
    }
    m_editorShown = true;
    refreshEditor();
    placeEditor();
    m_editor->show();
    if (hasFocus())
        m_editor->setFocus();
}

void TqzDBGridV::refreshEditor()
{
    // The whole text selected, as after showing: typing replaces it, Left and Right leave.
    m_editor->UpdateContents();
    m_editor->selectAll();
}

void TqzDBGridV::hideEditor()
{
    if (!m_editorShown)
        return;
    const bool hadFocus = m_editor->hasFocus();
    m_editorShown = false;
    m_editor->hide();
    if (hadFocus)
        setFocus();
}

void TqzDBGridV::placeEditor()
{
    if (!m_editor || !m_editorShown)
        return;
    const QRect cell = GetCellRect(m_col, m_row);
    if (cell.isEmpty() || cell.left() >= dataWidth()) {
        m_editor->hide();
        return;
    }
    m_editor->setGeometry(cell.adjusted(0, 0, 0, 0));
    m_editor->show();
}

void TqzDBGridV::editorTextEdited(const QString& text)
{
    if (!dataLink().isModified() && !canEditModify()) {
        m_editor->UpdateContents();
        return;
    }
    // Entering edit mode re-reads the record into the editor; the typed text wins.
    setEditText(text);
    if (m_editor->text() != text)
        m_editor->setText(text);
}

bool TqzDBGridV::canEditModify()
{
    TColumn* column = currentColumn();
    TqzField* field = column ? column->Field() : nullptr;
    if (!field || column->ReadOnly() || !field->canModify() || IsBlobLikeType(field->dataType()))
        return false;
    return TqzCustomDBGrid::canEditModify();
}

TEditStyle TqzDBGridV::editStyle()
{
    TColumn* column = currentColumn();
    if (!column)
        return TEditStyle::esSimple;
    switch (column->ButtonStyle()) {
    case TColumnButtonStyle::cbsEllipsis:
        return TEditStyle::esEllipsis;
    case TColumnButtonStyle::cbsNone:
        return TEditStyle::esSimple;
    case TColumnButtonStyle::cbsAuto:
        break;
    }
    if (!column->PickList().isEmpty() && !column->ReadOnly())
        return TEditStyle::esPickList;
    return TEditStyle::esSimple;
}

int TqzDBGridV::editMaxLength()
{
    TqzField* field = SelectedField();
    if (field && (field->dataType() == TFieldType::ftString || field->dataType() == TFieldType::ftWideString))
        return field->size();
    return 0;
}

void TqzDBGridV::editButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick();
}

void TqzDBGridV::focusOutEvent(QFocusEvent* event)
{
    TqzCustomDBGrid::focusOutEvent(event);
    update();
    QWidget* next = QApplication::focusWidget();
    if (next == m_editor || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    leaveGrid();
}

bool TqzDBGridV::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (QApplication::focusWidget() != this && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            leaveGrid();
    }
    return TqzCustomDBGrid::eventFilter(watched, event);
}

void TqzDBGridV::leaveGrid()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    try {
        if ((options() & dgCancelOnExit) && query->state() == TDataSetState::dsInsert && !query->modified() &&
            !link.isModified())
            query->cancel();
        else
            link.updateRecord();
    } catch (const std::exception& error) {
        // The cell keeps the focus until its value can be written.
        if (isEnabled() && isVisible())
            setFocus();
        QMessageBox::critical(this, QApplication::applicationDisplayName(), QString::fromUtf8(error.what()));
    }
}

// --- columns and selection -------------------------------------------------------------------

void TqzDBGridV::GoToColumn(int rawCol, int direction)
{
    dataLink().updateRecord();
    const int last = ColCount() - 1;
    int col = std::clamp(rawCol, firstDataColumn(), std::max(last, firstDataColumn()));
    if (direction != 0) {
        while (col >= firstDataColumn() && col <= last && ColWidths(col) <= 0)
            col += direction;
        if (col < firstDataColumn() || col > last)
            return;
    }
    if (col != m_col) {
        if (!m_inColExit) {
            const int before = m_col;
            m_inColExit = true;
            try {
                if (OnColExit)
                    OnColExit();
            } catch (...) {
                m_inColExit = false;
                throw;
            }
            m_inColExit = false;
            if (m_col != before)
                return;
        }
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        m_col = col;
        TqzCustomDBGrid::setSelectedIndex(m_col - m_indicatorOffset);
        scrollColumnIntoView();
        if (TqzField* field = SelectedField())
            setEditText(field->displayText());
        placeEditor();
        if (m_editorShown) {
            refreshEditor();
        }
        if (OnColEnter)
            OnColEnter();
    }
    columnMoved(m_keyInProgress ? m_keyState : QGuiApplication::keyboardModifiers());
}

void TqzDBGridV::columnMoved(Qt::KeyboardModifiers modifiers)
{
    const int data = m_col - m_indicatorOffset;
    const bool tab = m_keyInProgress == Qt::Key_Tab || m_keyInProgress == Qt::Key_Backtab;
    if (!(modifiers & Qt::ShiftModifier) || tab)
        m_colStart = m_colEnd = data;
    else
        m_colEnd = data;
    AllColumnsSelected = (modifiers & Qt::ControlModifier) != 0;
    if (dataLink().active() && !dataLink().dataSet()->isEmpty())
        selectedRecords().setCurrentRowSelected(!(modifiers & Qt::ControlModifier));
    update();
}

void TqzDBGridV::ClearRowSelection()
{
    if (!multiSelect())
        return;
    selectedRecords().Clear();
    m_selecting = false;
    update();
}

void TqzDBGridV::MoveWithSelection(bool select, int distance)
{
    const CounterLock lock(m_updateLock);
    TGridDataLink& link = dataLink();
    bool addAfter = false;
    if (multiSelect() && link.active()) {
        TqzQuery* query = link.dataSet();
        if (select && (m_keyState & Qt::ShiftModifier)) {
            if (!m_selecting) {
                m_selectionAnchor = query->bookmark();
                selectedRecords().setCurrentRowSelected(true);
                m_selecting = true;
                addAfter = true;
            } else {
                const int order = query->compareBookmarks(query->bookmark(), m_selectionAnchor);
                const int sign = order < 0 ? -1 : order > 0 ? 1 : 0;
                if (sign == -std::clamp(distance, -1, 1))
                    selectedRecords().setCurrentRowSelected(false);
                else
                    addAfter = true;
            }
        } else {
            ClearRowSelection();
        }
    }
    link.moveBy(distance);
    if (addAfter)
        selectedRecords().setCurrentRowSelected(true);
}

// --- records ---------------------------------------------------------------------------------

void TqzDBGridV::GoToNextRecord(bool select)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (query->state() == TDataSetState::dsInsert && !query->modified() && !link.isModified()) {
        if (link.eof() || query->recordIndex() == query->recordCount() - 1)
            return;
        query->cancel();
    } else {
        MoveWithSelection(select, 1);
    }
    if (link.eof() && query->canModify() && !link.readOnly() && !readOnly() && (options() & dgEditing))
        query->append();
}

void TqzDBGridV::GoToPriorRecord(bool select)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    const bool atEnd = query->recordIndex() == query->recordCount() - 1;
    if (query->state() == TDataSetState::dsInsert && !query->modified() && atEnd && !link.isModified())
        query->cancel();
    else
        MoveWithSelection(select, -1);
}

void TqzDBGridV::TabToColumn(bool forward)
{
    const CounterLock lock(m_updateLock);
    const int start = m_col;
    int col = m_col;
    const int last = ColCount() - 1;
    for (;;) {
        col += forward ? 1 : -1;
        if (col > last) {
            GoToNextRecord(false);
            col = firstDataColumn();
        } else if (col < firstDataColumn()) {
            GoToPriorRecord(false);
            col = last;
        }
        if (col == start)
            return;
        TColumn& column = m_columns->GetColumn(m_visibleColumns[col - m_indicatorOffset]);
        TqzField* field = column.Field();
        if (column.Showing() && !column.ReadOnly() && dataLink().active() && field && field->canModify()) {
            GoToColumn(col, 0);
            return;
        }
    }
}

bool TqzDBGridV::ConfirmDelete()
{
    if (!(options() & dgConfirmDelete))
        return true;
    const QString question = selectedRecords().Count() < 2
                                 ? QStringLiteral("レコードを削除しますか？")
                                 : QStringLiteral("選択されたレコードをすべて削除してよいですか？");
    return QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// --- keyboard --------------------------------------------------------------------------------

bool TqzDBGridV::focusNextPrevChild(bool)
{
    // Tab moves between cells.
    return false;
}

void TqzDBGridV::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    int key = event->key();
    if (key == Qt::Key_Backtab)
        key = Qt::Key_Tab;
    const bool handled = [&] {
        bool ok = false;
        handleErrors([&] {
            KeyDown(event->key() == Qt::Key_Backtab ? Qt::Key_Backtab : key, event->modifiers());
            ok = true;
        });
        return ok;
    }();
    if (handled && !event->text().isEmpty() && event->text()[0].isPrint() &&
        !(event->modifiers() & Qt::ControlModifier) && key != Qt::Key_Tab && key != Qt::Key_Escape &&
        key != Qt::Key_Return && key != Qt::Key_Enter) {
        // A typed character opens the editor with it.
        showEditor();
        if (m_editorShown) {
            m_editor->setFocus();
            m_editor->selectAll();
            QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
            QApplication::sendEvent(m_editor, &forwarded);
        }
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (handled && enter && !(options() & dgAlwaysShowEditor)) {
        // Enter has moved to the next column; without the always-shown editor it also
        // writes the pending cell and toggles the editor.
        handleErrors([&] {
            dataLink().updateRecord();
            setEditorMode(!EditorMode());
        });
    }
    event->accept();
}

void TqzDBGridV::gridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    handleErrors([&] { KeyDown(key, modifiers); });
}

void TqzDBGridV::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TqzQuery* query = dataLink().dataSet();
    const TAutoCommitBracket bracket(query ? query->connection() : nullptr);
    const PressScope press(*this, key, modifiers);

    if (OnKeyDown) {
        OnKeyDown(key, modifiers);
        if (key == 0)
            return;
    }
    TGridDataLink& link = dataLink();
    if (!link.active() || !query)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (ctrl) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            ClearRowSelection();
            link.moveBy(-link.activeRecord());
            break;
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            ClearRowSelection();
            link.moveBy(link.recordCount() - link.activeRecord() - 1);
            break;
        case Qt::Key_Left:
            GoToColumn(firstDataColumn(), 1);
            break;
        case Qt::Key_Right:
            GoToColumn(ColCount() - 1, -1);
            break;
        case Qt::Key_Home:
            ClearRowSelection();
            query->first();
            break;
        case Qt::Key_End:
            ClearRowSelection();
            query->last();
            break;
        case Qt::Key_Delete:
            if (!readOnly() && !query->isEmpty() && query->canModify() && !link.readOnly() &&
                ConfirmDelete()) {
                if (selectedRecords().Count() > 0)
                    selectedRecords().Delete();
                else
                    query->deleteRecord();
            }
            break;
        default:
            break;
        }
        return;
    }
    const bool rowSelect = options() & dgRowSelect;
    const bool oneColumn = ColCount() - m_indicatorOffset == 1;
    switch (key) {
    case Qt::Key_Up:
        GoToPriorRecord(true);
        break;
    case Qt::Key_Down:
        GoToNextRecord(true);
        break;
    case Qt::Key_Left:
        rowSelect ? GoToPriorRecord(false) : GoToColumn(m_col - 1, -1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        rowSelect ? GoToNextRecord(false) : GoToColumn(m_col + 1, 1);
        break;
    case Qt::Key_Home:
        if (oneColumn || rowSelect) {
            ClearRowSelection();
            query->first();
        } else {
            GoToColumn(firstDataColumn(), 1);
        }
        break;
    case Qt::Key_End:
        if (oneColumn || rowSelect) {
            ClearRowSelection();
            query->last();
        } else {
            GoToColumn(ColCount() - 1, -1);
        }
        break;
    case Qt::Key_PageDown:
        ClearRowSelection();
        link.moveBy(VisibleRowCount());
        break;
    case Qt::Key_PageUp:
        ClearRowSelection();
        link.moveBy(-VisibleRowCount());
        break;
    case Qt::Key_Insert:
        if (query->canModify() && !readOnly() && !link.readOnly() && (options() & dgEditing)) {
            ClearRowSelection();
            query->insert();
        }
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!(modifiers & Qt::AltModifier))
            TabToColumn(key == Qt::Key_Tab && !shift);
        break;
    case Qt::Key_Escape:
        link.Reset();
        if (TqzField* field = SelectedField())
            setEditText(field->displayText());
        if (m_editorShown)
            refreshEditor();
        ClearRowSelection();
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        break;
    case Qt::Key_F2:
        showEditor();
        break;
    default:
        break;
    }
}

void TqzDBGridV::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta != 0)
        handleErrors([&] { KeyDown(delta < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier); });
    event->accept();
}

// --- mouse -----------------------------------------------------------------------------------

void TqzDBGridV::mouseDoubleClickEvent(QMouseEvent* event)
{
    handleErrors([&] { mousePress(event->button(), event->modifiers(), event->position().toPoint(), true); });
}

void TqzDBGridV::mousePressEvent(QMouseEvent* event)
{
    handleErrors(
        [&] { mousePress(event->button(), event->modifiers(), event->position().toPoint(), false); });
}

void TqzDBGridV::mousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point,
                            bool doubleClick)
{
    TqzQuery* query = dataLink().dataSet();
    const TAutoCommitBracket bracket(query ? query->connection() : nullptr);
    const PressScope press(*this, -1, modifiers);

    if (button == Qt::RightButton && selectedRecords().Count() > 0 && point.x() < m_indicatorOffset + 10)
        return;
    if (!takeFocus())
        return;
    if (doubleClick && button == Qt::LeftButton) {
        if (OnDblClick)
            OnDblClick();
        return;
    }
    const QPoint cell = MouseCoord(point);
    // Column borders in the title row resize the column.
    if ((options() & dgColumnResize) && cell.y() == 0 && m_titleOffset && button == Qt::LeftButton) {
        const QRect rect = GetCellRect(cell.x(), 0);
        const int nearRight = std::abs(point.x() - (rect.right() + 1)) <= ResizeMargin ? cell.x() : -1;
        if (nearRight >= m_indicatorOffset) {
            dataLink().updateRecord();
            m_resizeColumn = nearRight - m_indicatorOffset;
            m_resizeStartX = point.x();
            m_resizeStartWidth = rect.width();
            return;
        }
    }
    m_selectedCell = cell;
    if (cell.x() < 0 && cell.y() < 0)
        return;
    if ((options() & dgColumnResize) && cell.y() >= 0 && cell.y() < m_titleOffset &&
        cell.x() >= m_indicatorOffset && button == Qt::LeftButton) {
        // A press on a title may start moving its column; the release decides.
        dataLink().updateRecord();
        m_dragColumn = cell.x() - m_indicatorOffset;
        return;
    }
    TGridDataLink& link = dataLink();
    if (!link.active() || cell.y() < m_titleOffset)
        return;
    bool showAfter = false;
    {
        const CounterLock lock(m_updateLock);
        link.updateRecord();
        const int oldRow = m_row;
        const int oldCol = m_col;
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        if (cell.y() != m_row)
            link.moveBy(cell.y() - m_row);
        if (cell.x() >= m_indicatorOffset)
            GoToColumn(cell.x(), 0);
        if (multiSelect()) {
            const bool onIndicator = cell.x() < m_indicatorOffset;
            m_selecting = false;
            if (modifiers & Qt::ControlModifier) {
                TBookmarkList& list = selectedRecords();
                list.setCurrentRowSelected(!list.CurrentRowSelected());
            } else if (modifiers & Qt::ShiftModifier) {
                selectedRecords().Clear();
                const int target = m_row;
                const int step = target >= oldRow ? 1 : -1;
                link.moveBy(oldRow - target);
                for (int row = oldRow;; row += step) {
                    selectedRecords().setCurrentRowSelected(true);
                    if (row == target)
                        break;
                    link.moveBy(step);
                }
                m_colEnd = m_col - m_indicatorOffset;
                AllColumnsSelected = onIndicator;
            } else {
                selectedRecords().Clear();
                if (onIndicator)
                    selectedRecords().setCurrentRowSelected(true);
                AllColumnsSelected = onIndicator;
            }
        }
        showAfter = (button == Qt::LeftButton && oldRow == m_row && oldCol == m_col && cell.x() == m_col) ||
                    (options() & dgAlwaysShowEditor);
    }
    if (showAfter)
        showEditor();
    else if (m_editorShown)
        refreshEditor();
    update();
}

void TqzDBGridV::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_resizeColumn >= 0) {
        const int width = std::max(m_resizeStartWidth + point.x() - m_resizeStartX, 1);
        if (m_resizeColumn < static_cast<int>(m_columnWidths.size())) {
            m_columnWidths[m_resizeColumn] = width;
            update();
        }
        return;
    }
    const QPoint cell = MouseCoord(point);
    bool border = false;
    if (cell.y() == 0 && m_titleOffset && cell.x() >= m_indicatorOffset && (options() & dgColumnResize))
        border = std::abs(point.x() - (GetCellRect(cell.x(), 0).right() + 1)) <= ResizeMargin;
    setCursor(border ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TqzDBGridV::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizeColumn >= 0) {
        const int data = m_resizeColumn;
        m_resizeColumn = -1;
        if (data < static_cast<int>(m_visibleColumns.size()))
            m_columns->GetColumn(m_visibleColumns[data]).SetWidth(m_columnWidths[data]);
        return;
    }
    const QPoint cell = MouseCoord(event->position().toPoint());
    const int dragged = std::exchange(m_dragColumn, -1);
    if (dragged >= 0 && cell.x() >= m_indicatorOffset && cell.x() - m_indicatorOffset != dragged) {
        moveColumn(dragged, cell.x() - m_indicatorOffset);
        return;
    }
    if (cell.x() < m_indicatorOffset || cell.y() < 0)
        return;
    if (event->button() == Qt::RightButton) {
        QMenu* menu = m_columns->GetColumn(m_visibleColumns[cell.x() - m_indicatorOffset]).PopupMenu();
        if (menu)
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    if (m_editorShown && m_editor->geometry().contains(event->position().toPoint()))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (cell.y() < m_titleOffset) {
        if (OnTitleClick)
            OnTitleClick(&m_columns->GetColumn(m_visibleColumns[cell.x() - m_indicatorOffset]));
    } else if (OnCellClick) {
        OnCellClick(currentColumn());
    }
}

void TqzDBGridV::moveColumn(int fromDataCol, int toDataCol)
{
    if (fromDataCol >= static_cast<int>(m_visibleColumns.size()) ||
        toDataCol >= static_cast<int>(m_visibleColumns.size()))
        return;
    TColumn& moving = m_columns->GetColumn(m_visibleColumns[fromDataCol]);
    TqzField* field = moving.Field();
    TqzField* target = m_columns->GetColumn(m_visibleColumns[toDataCol]).Field();
    if (m_columns->State() == TDBGridColumnsState::csDefault && field && target)
        field->setIndex(target->index()); // the default columns follow their fields
    else
        moving.setIndex(m_visibleColumns[toDataCol]);
    updateLayout();
    if (OnColumnMoved)
        OnColumnMoved(fromDataCol, toDataCol);
}

// --- copy ------------------------------------------------------------------------------------

QString TqzDBGridV::SelectionText()
{
    TqzQuery* query = dataLink().dataSet();
    TBookmarkList& selected = selectedRecords();
    if (!query || selected.Count() == 0)
        return QString();
    struct Bracket
    {
        TqzQuery* query;
        TBookmark saved;
        ~Bracket()
        {
            if (query->bookmarkValid(saved))
                query->gotoBookmark(saved);
            query->enableControls();
            QApplication::restoreOverrideCursor();
        }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    query->disableControls();
    const Bracket bracket{query, query->bookmark()};
    const int low = std::min(m_colStart, m_colEnd);
    QString text;
    const std::vector<TBookmark> bookmarks = [&] {
        std::vector<TBookmark> list;
        for (int i = 0; i < selected.Count(); ++i)
            list.push_back(selected.Items(i));
        return list;
    }();
    for (const TBookmark& bookmark : bookmarks) {
        query->gotoBookmark(bookmark);
        for (int j = 0; j < query->fieldCount(); ++j) {
            TqzField& field = query->fields(j);
            if (!field.visible())
                continue;
            if (!AllColumnsSelected && !InSelectedRange(j, m_colStart, m_colEnd))
                continue;
            if ((AllColumnsSelected && j > 0) || (!AllColumnsSelected && j > low))
                text += u'\t';
            const bool lob =
                field.dataType() == TFieldType::ftOraBlob || field.dataType() == TFieldType::ftOraClob;
            text += lob ? QString() : RecordTextValue(field.asString());
        }
        if (bookmarks.size() > 1)
            text += QStringLiteral("\r\n");
    }
    return text;
}

void TqzDBGridV::copySelection()
{
    if (selectedRecords().Count() == 0) {
        if (TqzField* field = SelectedField())
            QGuiApplication::clipboard()->setText(field->asString());
        return;
    }
    const QString text = SelectionText();
    QGuiApplication::clipboard()->setText(text);
}
