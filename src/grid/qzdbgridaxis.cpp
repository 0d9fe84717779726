/*
 * Draws and operates a data-bound grid whose records run down as rows or across as columns.
 * rebuildLayout maps fields to items, lists the showing ones and measures them; the Sync methods
 * then fit the link's record buffer and the scroll bars to the window. Keys and mouse end in
 * record moves through the link or field moves through GoToField, and the link's change notices
 * bring editor and picture up to date. Most code thinks in field lines and record lines; toLines
 * and toRaw convert between these and raw columns and rows.
 */
#include "grid/qzdbgridaxis.h"

#include "common/qzoption.h"
#include "common/qzwaitcursor.h"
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
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace {

constexpr int IndicatorWidth = 11;
// Pixels to either side of a column's edge within which a press starts a resize.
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
    // A reference, so the counter must outlive the lock. Nested locks add up, and the count is 0
    // again only when the outermost one ends.
    int& m_counter;
};

// Points the link's record window at one record and back, however the painting ends.
class ActiveRecordScope
{
public:
    ActiveRecordScope(TGridDataLink& link, int record)
        : m_link(link)
        , m_saved(link.activeRecord())
    {
        // The old record was read in the initializer, before this line moves the window; nested
        // scopes therefore unwind correctly.
        m_link.setActiveRecord(record);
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
    // canEditModify asks this: a type listed here refuses typed text even where the field itself
    // may be modified.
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

} // namespace

// Records the key or mouse press under way for the selection steps, restored afterwards.
class TqzAxisDBGrid::PressScope
{
public:
    // A mouse press passes key -1: being nonzero, it makes GoToField use the stored modifiers
    // instead of asking the keyboard. Keeping the old pair lets a press handled inside another
    // press return to the outer one's state.
    PressScope(TqzAxisDBGrid& grid, int key, Qt::KeyboardModifiers modifiers)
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
    TqzAxisDBGrid& m_grid;
    int m_key;
    Qt::KeyboardModifiers m_state;
};

// Shows a std::exception as a message and returns normally, so the caller goes on. A caller that
// must know whether the handler finished sets a flag as the handler's last step, as keyPressEvent
// does.
void TqzAxisDBGrid::handleErrors(const std::function<void()>& handler)
{
    // Qt cannot carry an exception out of an event handler: a failed post or delete ends
    // here, in the error box, after the handler has restored what it holds.
    try {
        handler();
    } catch (const std::exception& error) {
        QMessageBox::critical(this, QApplication::applicationDisplayName(), QString::fromUtf8(error.what()));
    }
}

TqzAxisDBGrid::TqzAxisDBGrid(TGridAxis axis, QWidget* parent)
    : TqzCustomDBGrid(parent)
    , m_axis(axis)
    , m_vbar(new QScrollBar(Qt::Vertical, this))
    , m_hbar(new QScrollBar(Qt::Horizontal, this))
    , m_editor(new TDBGridInplaceEdit(this))
{
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole widget itself, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held, and the resize cursor would not
    // appear over a column edge.
    setMouseTracking(true);
    // The record bar moves the data set; the field bar scrolls the fields shown.
    recordBar()->setTracking(false);
    // A bar that took the focus would make the grid lose it, and leaveGrid would then write the
    // pending cell just because the user scrolled.
    m_vbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->setFocusPolicy(Qt::NoFocus);
    fieldBar()->hide();
    // actionTriggered comes from the user's steps and not from setValue, so setting the bar in
    // SyncScrollBar cannot move records.
    connect(recordBar(), &QScrollBar::actionTriggered, this, &TqzAxisDBGrid::recordBarAction);
    connect(recordBar(), &QScrollBar::sliderReleased, this, &TqzAxisDBGrid::recordBarReleased);
    connect(fieldBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_firstField = m_indicatorOffset + value;
        placeEditor();
        update();
    });
    connect(m_editor, &QLineEdit::textEdited, this, &TqzAxisDBGrid::editorTextEdited);
    // Lets eventFilter see the editor lose the focus, which the grid's own focusOutEvent does not
    // report.
    m_editor->installEventFilter(this);
}

TqzAxisDBGrid::~TqzAxisDBGrid() = default;

void TqzAxisDBGrid::setOptions(TDBGridOptions value)
{
    // Row selection and editing exclude each other. The editing flags are dropped before the
    // comparison with the old options, so asking for them again while dgRowSelect is set counts as
    // no change.
    if (value & dgRowSelect)
        value &= ~(dgEditing | dgAlwaysShowEditor);
    const TDBGridOptions old = options();
    if (value == old)
        return;
    // Cleared here because ClearRowSelection does nothing once multi-select is off, and bookmarks
    // left behind would still be used by copy and delete.
    if ((old & dgMultiSelect) && !(value & dgMultiSelect))
        selectedRecords().Clear();
    TqzCustomDBGrid::setOptions(value);
    const TDBGridOptions layoutOptions = dgEditing | dgAlwaysShowEditor | dgTitles | dgIndicator |
                                         dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection;
    // The exclusive or leaves just the flags that changed; a change outside this mask, such as
    // dgMultiSelect alone, needs no new layout.
    if ((old ^ value) & layoutOptions)
        updateLayout();
}

bool TqzAxisDBGrid::allFieldsSelected() const
{
    return isTransposed() ? AllRowsSelected : AllColumnsSelected;
}

void TqzAxisDBGrid::setAllFieldsSelected(bool on) const
{
    (isTransposed() ? AllRowsSelected : AllColumnsSelected) = on;
}

TqzAxisDBGrid::Lines TqzAxisDBGrid::toLines(int rawCol, int rawRow) const
{
    return isTransposed() ? Lines{rawRow, rawCol} : Lines{rawCol, rawRow};
}

QPoint TqzAxisDBGrid::toRaw(int fieldLine, int recordLine) const
{
    return isTransposed() ? QPoint(recordLine, fieldLine) : QPoint(fieldLine, recordLine);
}

TGridItem* TqzAxisDBGrid::visibleItem(int dataIndex) const
{
    // dataIndex counts showing items, and m_visibleItems turns it into a place in the full list:
    // with item 1 hidden, dataIndex 1 gives item 2. An index outside the list gives null, which
    // callers test for.
    if (dataIndex < 0 || dataIndex >= visibleItemCount())
        return nullptr;
    return &items().item(m_visibleItems[dataIndex]);
}

// --- layout ---------------------------------------------------------------------------------

void TqzAxisDBGrid::updateLayout()
{
    // A call during a layout is dropped. Otherwise an item changed by rebuildLayout could come
    // back through invalidateItem and start the layout again inside itself.
    if (inLayout())
        return;
    beginLayout();
    items().BeginUpdate();
    // The update and the layout state are closed on failure too; left open, they would make
    // inLayout() turn away later layouts.
    try {
        rebuildLayout();
    } catch (...) {
        items().EndUpdate();
        abandonLayout();
        throw;
    }
    items().EndUpdate();
    abandonLayout();
    // showEditor refuses during a layout, so the always-shown editor can come up only after the
    // layout has ended.
    if ((options() & dgAlwaysShowEditor) && dataLink().active())
        showEditor();
}

// The order of steps matters: the mapping feeds the default items, the items feed the list of
// showing ones, that list feeds the measuring, and the current and first field are clamped before
// the bars and records are synchronised.
void TqzAxisDBGrid::rebuildLayout()
{
    TGridDataLink& link = dataLink();
    m_indicatorOffset = (options() & dgIndicator) ? 1 : 0;
    link.ClearMapping();
    const bool customized = items().State() == TDBGridColumnsState::csCustomized;
    if (link.active()) {
        TqzQuery* query = link.dataSet();
        link.setSparseMap(customized);
        // Customized items are mapped by their own field names in item order, hidden items
        // included. Default items instead follow the data set's visible fields in the data set's
        // order.
        if (customized) {
            for (int i = 0; i < items().Count(); ++i)
                link.AddMapping(items().item(i).FieldName());
        } else {
            for (int i = 0; i < query->fieldCount(); ++i)
                if (query->fields(i).visible())
                    link.AddMapping(query->fields(i).fullName());
        }
    }
    if (!customized)
        syncDefaultItems();
    m_visibleItems.clear();
    for (int i = 0; i < items().Count(); ++i)
        if (items().item(i).Showing())
            m_visibleItems.push_back(i);
    m_titleOffset = (options() & dgTitles) ? 1 : 0;
    // Must precede layoutFieldLines, because the transposed grid fills its extents with the row
    // height set here.
    measureLines();
    m_fieldExtents.clear();
    layoutFieldLines(m_fieldExtents);
    // Never below firstDataField(), so the clamps get a valid range even when no item shows. A
    // current field beyond a shortened list falls back to the last one.
    const int lastField = std::max(fieldLineCount() - 1, firstDataField());
    m_fieldLine = std::clamp(m_fieldLine, firstDataField(), lastField);
    m_firstField = std::clamp(m_firstField, firstDataField(), lastField);
    // The base class is called directly because this class's own setSelectedIndex goes through
    // GoToField, which would write the pending cell and could fire field events in the middle of a
    // layout.
    TqzCustomDBGrid::setSelectedIndex(m_fieldLine - m_indicatorOffset);
    // The bars share the corner, so their geometry comes first.
    syncFieldBar();
    SyncRecordCount();
    SyncCurrentRecord();
    update();
}

void TqzAxisDBGrid::syncDefaultItems()
{
    // Default items follow the mapped fields one to one. A moved field moves its item
    // (the item object stays: its caller may be running on it); another set of fields
    // builds the items anew.
    TGridDataLink& link = dataLink();
    TGridItems& list = items();
    // One item is kept even without mapped fields, so the grid still has a field line to draw.
    const int wanted = std::max(link.FieldCount(), 1);
    // Only the set of fields is compared, not its order: the same fields in a new order pass this
    // test and are sorted at the end.
    bool sameFields = list.Count() == wanted;
    for (int i = 0; sameFields && i < link.FieldCount(); ++i) {
        bool found = false;
        for (int j = 0; j < list.Count() && !found; ++j)
            found = list.item(j).Field() == link.GetFields(i);
        sameFields = found;
    }
    // Without mapped fields the loop compared nothing, so a lone item still holding a former field
    // must be caught here and built anew.
    if (sameFields && link.FieldCount() == 0)
        sameFields = list.item(0).Field() == nullptr;
    if (!sameFields) {
        list.Clear();
        for (int i = 0; i < wanted; ++i) {
            TGridItem& item = list.AddDefault();
            if (TqzField* field = link.GetFields(i))
                item.SetField(field);
        }
        return;
    }
    // Inside the layout lock moving a default item leaves its field where it is.
    for (int i = 0; i < link.FieldCount(); ++i)
        for (int j = i; j < list.Count(); ++j)
            if (list.item(j).Field() == link.GetFields(i)) {
                // Places before i are already settled, so the search starts at i. For wanted
                // fields C, A, B and items A, B, C, moving C to 0 gives C, A, B, and the next two
                // rounds find their items in place.
                list.item(j).setIndex(i);
                break;
            }
}

void TqzAxisDBGrid::measureLines()
{
    // "Wg" spans the font's full height.
    m_defaultRowHeight = QFontMetrics(font()).height() + 3 + ((options() & dgRowLines) ? 1 : 0);
    // The title line takes the tallest title font among the showing items plus 4 pixels, so a font
    // height of 15 gives 19. With no item showing, the grid's title font decides.
    int title = 0;
    for (int index : m_visibleItems)
        title = std::max(title, QFontMetrics(items().item(index).Title().font()).height() + 4);
    m_titleHeight = title > 0 ? title : QFontMetrics(titleFont()).height() + 4;
}

// --- geometry -------------------------------------------------------------------------------

int TqzAxisDBGrid::ColWidths(int rawCol) const
{
    // During a drag the trial width replaces the stored one. It stays -1 until the first mouse
    // move, so a press alone changes nothing on screen.
    if (rawCol == m_resizeCol && m_resizeWidth >= 0)
        return m_resizeWidth;
    // In the transposed grid a raw column is either the title column or a record, and all records
    // share one width.
    if (isTransposed())
        return rawCol < m_titleOffset ? m_titleLineWidth : defaultColWidth();
    if (rawCol < m_indicatorOffset)
        return IndicatorWidth;
    // The extents hold data columns only: with an indicator, raw column 3 reads entry 2. A column
    // beyond the list has width 0.
    const int data = rawCol - m_indicatorOffset;
    return data < static_cast<int>(m_fieldExtents.size()) ? m_fieldExtents[data] : 0;
}

int TqzAxisDBGrid::RowHeights(int rawRow) const
{
    // The fixed row is the record grid's title row or the transposed grid's indicator row; both
    // take the title height.
    return rawRow < fixedRows() ? m_titleHeight : m_defaultRowHeight;
}

// The step from one column's left edge to the next: a width of 64 with column lines takes 65. Data
// rows need no such method, since m_defaultRowHeight already includes the row line.
int TqzAxisDBGrid::colPitch(int rawCol) const
{
    return ColWidths(rawCol) + ((options() & dgColLines) ? 1 : 0);
}

int TqzAxisDBGrid::fixedWidth() const
{
    int width = 0;
    for (int c = 0; c < fixedCols(); ++c)
        width += colPitch(c);
    return width;
}

int TqzAxisDBGrid::fixedHeight() const
{
    int height = 0;
    for (int r = 0; r < fixedRows(); ++r)
        height += RowHeights(r);
    return height;
}

int TqzAxisDBGrid::clientRight() const
{
    // isVisible() is also false while the grid itself is not shown; the full width counts then.
    return width() - (m_vbar->isVisible() ? m_vbar->width() : 0);
}

int TqzAxisDBGrid::clientBottom() const
{
    return height() - (m_hbar->isVisible() ? m_hbar->height() : 0);
}

int TqzAxisDBGrid::fieldAxisRoom() const
{
    return isTransposed() ? clientBottom() : clientRight();
}

int TqzAxisDBGrid::fieldPitch(int fieldLine) const
{
    return isTransposed() ? RowHeights(fieldLine) : colPitch(fieldLine);
}

// Leaves the column line out, unlike fieldPitch, so a column of width 0 gives 0 here even with
// lines on. GoToField relies on that to skip such fields.
int TqzAxisDBGrid::fieldExtent(int fieldLine) const
{
    return isTransposed() ? RowHeights(fieldLine) : ColWidths(fieldLine);
}

int TqzAxisDBGrid::VisibleRecordCount() const
{
    if (isTransposed()) {
        // The lower bound of 1 keeps the division valid for a width of 0.
        const int pitch = std::max(defaultColWidth() + ((options() & dgColLines) ? 1 : 0), 1);
        return std::max(1, (clientRight() - fixedWidth()) / pitch);
    }
    // The division drops a row that fits only partly: 205 pixels of room at 20 a row give 10. At
    // least 1 is returned however small the window, so the link is never asked for an empty
    // buffer.
    return std::max(1, (clientBottom() - fixedHeight()) / std::max(m_defaultRowHeight, 1));
}

// Fixed lines are laid out from the window's edge, scrolled ones from the end of the fixed band. A
// line scrolled off before the first shown gives an empty rectangle; a line beyond the far edge
// still gets a real one, so callers compare it with clientRight() and clientBottom().
QRect TqzAxisDBGrid::GetCellRect(int rawCol, int rawRow) const
{
    int x = 0;
    if (rawCol < fixedCols()) {
        for (int c = 0; c < rawCol; ++c)
            x += colPitch(c);
    } else {
        if (rawCol < leftCol())
            return QRect();
        x = fixedWidth();
        // With a fixed width of 12, leftCol() 3 and a pitch of 51, column 5 starts at 12 + 51 + 51
        // = 114.
        for (int c = leftCol(); c < rawCol; ++c)
            x += colPitch(c);
    }
    int y = 0;
    if (rawRow < fixedRows()) {
        for (int r = 0; r < rawRow; ++r)
            y += RowHeights(r);
    } else {
        if (rawRow < topRow())
            return QRect();
        y = fixedHeight();
        for (int r = topRow(); r < rawRow; ++r)
            y += RowHeights(r);
    }
    // A data row's height includes its line, which is taken off here; the width never had it. The
    // lines thus lie just outside the rectangle, where paintEvent draws them.
    const int h = RowHeights(rawRow) - ((rawRow >= fixedRows() && (options() & dgRowLines)) ? 1 : 0);
    return QRect(x, y, ColWidths(rawCol), h);
}

// The reverse of GetCellRect: heights and pitches are added up until they pass the point, so a
// point on a column line belongs to the column before it. If either direction misses, both results
// are -1, and testing one of them is enough.
QPoint TqzAxisDBGrid::MouseCoord(const QPoint& point) const
{
    int row = -1;
    if (point.y() >= 0) {
        int y = 0;
        for (int r = 0; r < fixedRows() && row < 0; ++r) {
            y += RowHeights(r);
            if (point.y() < y)
                row = r;
        }
        for (int r = topRow(); r < RowCount() && row < 0; ++r) {
            y += RowHeights(r);
            if (point.y() < y)
                row = r;
        }
    }
    int col = -1;
    if (point.x() >= 0 && point.x() < clientRight()) {
        int x = 0;
        for (int c = 0; c < fixedCols() && col < 0; ++c) {
            x += colPitch(c);
            if (point.x() < x)
                col = c;
        }
        for (int c = leftCol(); c < ColCount() && col < 0; ++c) {
            x += colPitch(c);
            if (point.x() < x)
                col = c;
        }
    }
    if (row < 0 || col < 0)
        return QPoint(-1, -1);
    return QPoint(col, row);
}

int TqzAxisDBGrid::FieldCount() const
{
    return dataLink().FieldCount();
}

TqzField* TqzAxisDBGrid::GetFields(int fieldIndex) const
{
    return dataLink().GetFields(fieldIndex);
}

TGridItem* TqzAxisDBGrid::currentItem() const
{
    return visibleItem(m_fieldLine - m_indicatorOffset);
}

TqzField* TqzAxisDBGrid::SelectedField() const
{
    TGridItem* item = currentItem();
    return item ? item->Field() : nullptr;
}

void TqzAxisDBGrid::setSelectedField(TqzField* field)
{
    if (!field)
        return;
    // Searched from the end, so of two items showing the same field the later one is chosen.
    for (int data = visibleItemCount() - 1; data >= 0; --data)
        if (visibleItem(data)->Field() == field) {
            GoToField(data + m_indicatorOffset, 0);
            return;
        }
}

void TqzAxisDBGrid::setSelectedIndex(int dataIndex)
{
    GoToField(dataIndex + m_indicatorOffset, 0);
}

// --- synchronisation with the data link -------------------------------------------------------

void TqzAxisDBGrid::SyncRecordCount()
{
    TGridDataLink& link = dataLink();
    const int old = m_recordLines;
    TqzQuery* query = link.dataSet();
    if (link.active() && query && !query->isEmpty()) {
        // The link buffers as many records as fit the window, and its size is touched only when
        // that number changes.
        const int visible = VisibleRecordCount();
        if (link.bufferCount() != visible)
            link.setBufferCount(visible);
        // The title line counts too: 8 buffered records with titles make 9 lines.
        m_recordLines = link.recordCount() + m_titleOffset;
        SyncCurrentRecord();
    } else {
        // An inactive or empty data set still leaves one record line beside the title.
        m_recordLines = m_titleOffset + 1;
    }
    if (m_recordLines != old)
        update();
}

void TqzAxisDBGrid::SyncCurrentRecord()
{
    TGridDataLink& link = dataLink();
    if (!link.active())
        return;
    // A negative active record counts as the first one.
    const int target = std::max(link.activeRecord(), 0) + m_titleOffset;
    if (target != m_recordLine) {
        // The editor belonged to the line just left, so it closes; an always-shown one is moved
        // along and reloaded instead.
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        m_recordLine = target;
        placeEditor();
        if (m_editorShown)
            refreshEditor();
    }
    // Runs even when the line is unchanged, because scrolling can bring another record under the
    // same line. While the link holds a pending change the text is left alone, or typing not yet
    // written would be lost.
    if (TqzField* field = SelectedField();
        field && CellFieldText(*field) != editText() && !link.isModified()) {
        setEditText(CellFieldText(*field));
        if (m_editorShown)
            refreshEditor();
    }
}

void TqzAxisDBGrid::SyncScrollBar()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    QScrollBar* bar = recordBar();
    const QSignalBlocker blocker(bar);
    if (query->cursorExhausted()) {
        // The data set knows every record number.
        bar->setRange(1, std::max(query->recordCount(), 1));
        bar->setPageStep(VisibleRecordCount());
        // During an insert the thumb stays where it was.
        if (query->state() != TDataSetState::dsInsert)
            bar->setValue(query->recNo());
    } else {
        // The number of records is not known yet, so five positions stand for the whole: 0 at the
        // start, 4 at the end and 2 for anywhere between. recordBarReleased reads 1 and 3 as a
        // page back and a page on.
        bar->setRange(0, 4);
        bar->setPageStep(1);
        bar->setValue(query->recordIndex() <= 0 ? 0 : query->eof() ? 4 : 2);
    }
}

void TqzAxisDBGrid::syncFieldBar()
{
    const int barWidth = m_vbar->sizeHint().width();
    const int barHeight = m_hbar->sizeHint().height();
    // The record bar is always shown, so the room for the fields does not depend on the
    // field bar.
    const int room = isTransposed() ? height() - barHeight : width() - barWidth;
    int total = isTransposed() ? fixedHeight() : fixedWidth();
    for (int line = firstDataField(); line < fieldLineCount(); ++line)
        total += fieldPitch(line);
    // A lone field has nothing to scroll to, so it gets no bar even when it is larger than the
    // room.
    const bool needed = total > room && visibleItemCount() > 1;
    QScrollBar* bar = fieldBar();
    bar->setVisible(needed);
    {
        // setRange may cut the bar's value down, and the valueChanged handler would then overwrite
        // m_firstField before the next line has used it.
        const QSignalBlocker blocker(bar);
        bar->setRange(0, needed ? visibleItemCount() - 1 : 0);
        bar->setValue(m_firstField - m_indicatorOffset);
    }
    const bool vbarShown = !isTransposed() || needed;
    const bool hbarShown = isTransposed() || needed;
    // Each bar ends before the corner when the other one is shown, so they never overlap.
    m_vbar->setGeometry(width() - barWidth, 0, barWidth, height() - (hbarShown ? barHeight : 0));
    m_hbar->setGeometry(0, height() - barHeight, width() - (vbarShown ? barWidth : 0), barHeight);
}

void TqzAxisDBGrid::scrollFieldIntoView()
{
    if (m_fieldLine < m_firstField) {
        m_firstField = m_fieldLine;
    } else {
        const int start = isTransposed() ? fixedHeight() : fixedWidth();
        // Fields are dropped from the front until the current one ends inside the room. With 12
        // fixed pixels, pitches of 100, a room of 320, first field 1 and current field 4, the end
        // lies at 412, then at 312, and the first field becomes 2. A field larger than the room
        // ends up first.
        while (m_firstField < m_fieldLine) {
            int far = start;
            for (int line = m_firstField; line <= m_fieldLine; ++line)
                far += fieldPitch(line);
            if (far <= fieldAxisRoom())
                break;
            ++m_firstField;
        }
    }
    // m_firstField is already set and the callers place the editor themselves, so the bar must not
    // answer with its own update.
    const QSignalBlocker blocker(fieldBar());
    fieldBar()->setValue(m_firstField - m_indicatorOffset);
}

void TqzAxisDBGrid::changeEvent(QEvent* event)
{
    TqzCustomDBGrid::changeEvent(event);
    // Line heights and default widths follow the font.
    if (event->type() == QEvent::FontChange)
        updateLayout();
}

void TqzAxisDBGrid::resizeEvent(QResizeEvent*)
{
    // The bars come first: the number of visible records depends on the room they leave.
    syncFieldBar();
    // A raised lock means a move of several steps is under way, which counts in record lines;
    // changing the buffer size then could shift those lines beneath it.
    if (m_updateLock == 0)
        SyncRecordCount();
    SyncScrollBar();
    placeEditor();
}

void TqzAxisDBGrid::linkActiveChanged(bool active)
{
    if (!active)
        hideEditor();
    TqzCustomDBGrid::linkActiveChanged(active);
    updateLayout();
    SyncScrollBar();
    if (active && (options() & dgAlwaysShowEditor))
        showEditor();
}

void TqzAxisDBGrid::linkDataChanged()
{
    SyncRecordCount();
    SyncScrollBar();
    SyncCurrentRecord();
    if (m_editorShown)
        refreshEditor();
    update();
}

void TqzAxisDBGrid::linkEditingChanged()
{
    const QPoint raw = toRaw(0, m_selRecordLine >= 0 ? m_selRecordLine : m_recordLine);
    update(GetCellRect(raw.x(), raw.y()));
}

void TqzAxisDBGrid::linkRecordChanged(TqzField* field)
{
    update();
    // No field means that any value of the record may have changed, so the current cell is checked
    // as well.
    if (!field || field == SelectedField()) {
        TqzField* current = SelectedField();
        const QString text = current ? CellFieldText(*current) : QString();
        // Equal text is left alone, because refreshEditor selects the whole text and would disturb
        // the caret of someone typing.
        if (text != editText()) {
            setEditText(text);
            if (m_editorShown)
                refreshEditor();
        }
    }
}

void TqzAxisDBGrid::linkUpdateData()
{
    // The counterpart of editorTextEdited: the text kept there by setEditText goes into the field
    // here.
    if (TqzField* field = SelectedField())
        field->setAsString(editText());
}

bool TqzAxisDBGrid::linkFocusField(TqzField* field)
{
    for (int data = 0; data < visibleItemCount(); ++data)
        if (visibleItem(data)->Field() == field) {
            setFocus();
            GoToField(data + m_indicatorOffset, 0);
            return true;
        }
    return false;
}

// The index is not used: one item's change can alter which items show, their widths and the title
// height, so everything is laid out again.
void TqzAxisDBGrid::invalidateItem(int)
{
    updateLayout();
}

void TqzAxisDBGrid::invalidateCurrentRecord()
{
    update();
}

// --- scrolling by the record bar -------------------------------------------------------------

bool TqzAxisDBGrid::takeFocus()
{
    // Focus in the editor counts as the grid's own and is not taken away from it.
    if (!hasFocus() && !m_editor->hasFocus() && focusPolicy() != Qt::NoFocus && isEnabled())
        setFocus(Qt::OtherFocusReason);
    return true;
}

void TqzAxisDBGrid::recordBarAction(int action)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!takeFocus() || !link.active() || !query) {
        SyncScrollBar();
        return;
    }
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        // Goes to the record just before the window, so that the view scrolls at once: from
        // buffered record 3 it moves by -4. The step the other way goes from record 3 of 10 by +7,
        // one past the last buffered record.
        link.moveBy(-(link.activeRecord() + 1));
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        link.moveBy(link.recordCount() - link.activeRecord());
        break;
    case QAbstractSlider::SliderPageStepSub:
        link.moveBy(-VisibleRecordCount());
        break;
    case QAbstractSlider::SliderPageStepAdd:
        link.moveBy(VisibleRecordCount());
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

void TqzAxisDBGrid::recordBarReleased()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    // With tracking off, value() still holds the old position when this signal arrives;
    // sliderPosition() tells where the thumb was dropped.
    const int position = recordBar()->sliderPosition();
    if (query->cursorExhausted()) {
        // The bar counts records from 1 and moveTo from 0, so position 5 calls moveTo(4). Both
        // ends go through first() and last().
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
            link.moveBy(-VisibleRecordCount());
            break;
        case 3:
            link.moveBy(VisibleRecordCount());
            break;
        case 4:
            query->last();
            break;
        // Position 2 is the resting place in the middle and moves nothing.
        default:
            break;
        }
    }
    SyncScrollBar();
}

// --- drawing ---------------------------------------------------------------------------------

void TqzAxisDBGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int lineWidth = (options() & dgColLines) ? 1 : 0;
    const int right = clientRight();
    const int bottom = clientBottom();
    const QColor lineColor = palette().color(QPalette::Mid);
    // The fixed lines, then the scrolled ones from the first shown.
    const auto nextLine = [](int line, int fixed, int first) { return line + 1 == fixed ? first : line + 1; };
    // With one fixed row and topRow() 4 the rows run 0, 4, 5 and on; without fixed rows the walk
    // starts at topRow(). The columns follow the same pattern, and both loops stop at the edge of
    // the room the bars leave.
    for (int rawRow = fixedRows() > 0 ? 0 : topRow(); rawRow < RowCount();
         rawRow = nextLine(rawRow, fixedRows(), topRow())) {
        if (GetCellRect(0, rawRow).top() >= bottom)
            break;
        for (int rawCol = fixedCols() > 0 ? 0 : leftCol(); rawCol < ColCount();
             rawCol = nextLine(rawCol, fixedCols(), leftCol())) {
            const QRect cell = GetCellRect(rawCol, rawRow);
            if (cell.left() >= right)
                break;
            TGridDrawState state = 0;
            if (rawCol < fixedCols() || rawRow < fixedRows())
                state |= gdFixed;
            else if (rawCol == Col() && rawRow == Row()) {
                state |= gdSelected;
                if (hasFocus() || m_editor->hasFocus())
                    state |= gdFocused;
            }
            painter.save();
            // The clip and the saved state keep what a draw handler paints or sets within its own
            // cell. The grid lines lie outside the cell, so they are drawn after the restore.
            painter.setClipRect(cell.intersected(QRect(0, 0, right, bottom)));
            drawCell(painter, rawCol, rawRow, cell, state);
            painter.restore();
            painter.setPen(lineColor);
            if (lineWidth)
                painter.drawLine(cell.right() + 1, cell.top(), cell.right() + 1, cell.bottom() + 1);
            if ((options() & dgRowLines) || rawRow < fixedRows())
                painter.drawLine(cell.left(), cell.bottom() + 1, cell.right() + 1, cell.bottom() + 1);
        }
    }
}

bool TqzAxisDBGrid::isCellHighlighted(TGridDrawState state) const
{
    // Tests whichever record the link has active, so this must be called while drawCell's scope
    // points the link at the cell's record.
    if (multiSelect() && dataLink().active())
        return selectedRecords().CurrentRowSelected();
    return ((state & gdSelected) || (options() & dgAlwaysShowSelection) || hasFocus()) &&
           (m_updateLock == 0 || (options() & dgRowSelect));
}

void TqzAxisDBGrid::drawCell(QPainter& painter, int rawCol, int rawRow, const QRect& rect,
                             TGridDrawState state)
{
    const Lines lines = toLines(rawCol, rawRow);
    const int dataRecord = lines.record - m_titleOffset;
    const int dataField = lines.field - m_indicatorOffset;
    // Tested before the record, so the corner where title and indicator meet comes here too;
    // drawIndicator paints no figure for its negative record.
    if (dataField < 0) {
        painter.fillRect(rect, fixedColor());
        drawIndicator(painter, dataRecord, rect);
        return;
    }
    TGridItem* item = visibleItem(dataField);
    if (!item)
        return;
    if (dataRecord < 0) {
        painter.fillRect(rect, item->Title().color());
        painter.setFont(item->Title().font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setBrush(item->Title().color());
        PaintCellText(painter, rect, 2, 2, item->Title().caption(), item->Title().alignment(), false);
        return;
    }
    painter.setFont(item->Font());
    QColor brush = item->Color();
    QColor ink = palette().color(QPalette::Text);
    TGridDataLink& link = dataLink();
    // A line beyond the buffered records is only filled, and the scope below is never pointed at a
    // record that is not there.
    if (!link.active() || dataRecord >= link.recordCount()) {
        painter.fillRect(rect, brush);
        return;
    }
    // Fields answer for the link's active record, so from here to the end of the method their
    // texts and the selection test belong to this cell's record.
    const ActiveRecordScope scope(link, dataRecord);
    if (isCellHighlighted(state) &&
        (allFieldsSelected() || InSelectedRange(dataField, m_fieldStart, m_fieldEnd))) {
        brush = palette().color(QPalette::Highlight);
        ink = palette().color(QPalette::HighlightedText);
    }
    // Comes after the highlight, so a disabled grid shows its dimmed ink on selected cells as
    // well.
    if (!isEnabled())
        ink = palette().color(QPalette::Disabled, QPalette::Text);
    painter.fillRect(rect, brush);
    painter.setBrush(brush);
    painter.setPen(ink);
    if (m_defaultDrawing) {
        TqzField* field = item->Field();
        PaintCellText(painter, rect, 2, 2, field ? CellFieldText(*field) : QString(), item->Alignment(),
                      false);
    }
    // Handlers run after the standard text and can paint over it. This one is asked only while the
    // items are the default ones; the typed event after it does not depend on that.
    if (OnDrawDataCell && items().State() == TDBGridColumnsState::csDefault)
        OnDrawDataCell(painter, rect, item->Field(), state);
    fireDrawItemCell(painter, rect, dataField, *item, state);
    // The dotted frame marks the current cell. It is left out while the editor covers that cell,
    // with row selection, and during moves of several steps.
    if (m_defaultDrawing && (state & gdSelected) &&
        ((options() & dgAlwaysShowSelection) || hasFocus() || m_editor->hasFocus()) &&
        !(options() & dgRowSelect) && m_updateLock == 0 && !m_editorShown) {
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom edges just outside a rectangle's size, so it
        // is made one pixel smaller.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

void TqzAxisDBGrid::DefaultDrawDataCell(QPainter& painter, const QRect& rect, TqzField* field, TGridDrawState)
{
    if (field)
        PaintCellText(painter, rect, 2, 2, CellFieldText(*field), field->alignment(), false);
}

void TqzAxisDBGrid::drawIndicator(QPainter& painter, int dataRecord, const QRect& rect)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query || dataRecord < 0)
        return;
    const bool current = dataRecord == std::max(link.activeRecord(), 0);
    bool selected = false;
    if (multiSelect() && dataRecord < link.recordCount()) {
        // The window moves to this line just for the test; the scope ends before the figure is
        // chosen.
        const ActiveRecordScope scope(link, dataRecord);
        selected = selectedRecords().CurrentRowSelected();
    }
    if (!current && !selected)
        return;
    // For the current record, editing and inserting outrank the selection, so a selected record
    // being edited shows the edit figure.
    TIndicatorImage image = TIndicatorImage::iiArrow;
    if (current && query->state() == TDataSetState::dsEdit)
        image = TIndicatorImage::iiEdit;
    else if (current && query->state() == TDataSetState::dsInsert)
        image = TIndicatorImage::iiInsert;
    else if (selected)
        image = current ? TIndicatorImage::iiMultiArrow : TIndicatorImage::iiMultiDot;
    // The transposed grid's figures lie on their side, pointing at the record below.
    PaintIndicator(painter, rect, image, isTransposed());
    // Kept for linkEditingChanged, which repaints this cell when the edit state changes.
    if (current)
        m_selRecordLine = dataRecord + m_titleOffset;
}

// --- the in-place editor ---------------------------------------------------------------------

bool TqzAxisDBGrid::EditorMode() const
{
    return m_editorShown;
}

void TqzAxisDBGrid::setEditorMode(bool on)
{
    on ? showEditor() : hideEditor();
}

void TqzAxisDBGrid::showEditor()
{
    // Refuses without a message, so callers look at m_editorShown afterwards to learn whether the
    // editor came up.
    if (!(options() & dgEditing) || (options() & dgRowSelect) || inLayout() || !dataLink().active() ||
        !currentItem())
        return;
    // The text is reloaded only while the link holds no pending change; otherwise showing the
    // editor would undo what was typed. Memo fields load their full value instead of the short
    // cell text.
    if (TqzField* field = SelectedField(); field && !dataLink().isModified()) {
        const TFieldType type = field->dataType();
        setEditText(type == TFieldType::ftMemo || type == TFieldType::ftWideMemo ? field->asString()
                                                                                 : CellFieldText(*field));
    }
    // Set before placeEditor, which does nothing while this flag is false.
    m_editorShown = true;
    refreshEditor();
    placeEditor();
    m_editor->show();
    // Focus passes on only from the grid itself, so an always-shown editor does not pull it away
    // from another control.
    if (hasFocus())
        m_editor->setFocus();
}

void TqzAxisDBGrid::refreshEditor()
{
    // The whole text selected, as after showing: typing replaces it, Left and Right leave.
    m_editor->UpdateContents();
    m_editor->selectAll();
}

void TqzAxisDBGrid::hideEditor()
{
    if (!m_editorShown)
        return;
    // Asked before hide(), because hiding a focused widget takes its focus away and the answer
    // would then be no.
    const bool hadFocus = m_editor->hasFocus();
    m_editorShown = false;
    m_editor->hide();
    if (hadFocus)
        setFocus();
}

void TqzAxisDBGrid::placeEditor()
{
    if (!m_editor || !m_editorShown)
        return;
    const QRect cell = GetCellRect(Col(), Row());
    // A cell scrolled out of view hides the editor but leaves m_editorShown set, so the editor
    // returns with the next placement that finds the cell in view.
    if (cell.isEmpty() || cell.left() >= clientRight() || cell.top() >= clientBottom()) {
        m_editor->hide();
        return;
    }
    m_editor->setGeometry(cell);
    m_editor->show();
}

void TqzAxisDBGrid::editorTextEdited(const QString& text)
{
    // The first change to an unmodified cell asks for edit mode. If that is refused, the editor is
    // reloaded and the typed text is gone.
    if (!dataLink().isModified() && !canEditModify()) {
        m_editor->UpdateContents();
        return;
    }
    // Entering edit mode re-reads the record into the editor; the typed text wins.
    setEditText(text);
    // setText does not emit textEdited, so this cannot call itself. An equal text is not set
    // again, which leaves the caret where it is.
    if (m_editor->text() != text)
        m_editor->setText(text);
}

bool TqzAxisDBGrid::canEditModify()
{
    TGridItem* item = currentItem();
    TqzField* field = item ? item->Field() : nullptr;
    // These refusals come before the base class is asked, so a read-only item or a field without
    // text editing never gets that far.
    if (!field || item->ReadOnly() || !field->canModify() || IsBlobLikeType(field->dataType()))
        return false;
    return TqzCustomDBGrid::canEditModify();
}

TEditStyle TqzAxisDBGrid::editStyle()
{
    TGridItem* item = currentItem();
    if (!item)
        return TEditStyle::esSimple;
    // cbsAuto leaves the switch, and the pick list decides; a read-only item gets no list.
    switch (item->ButtonStyle()) {
    case TColumnButtonStyle::cbsEllipsis:
        return TEditStyle::esEllipsis;
    case TColumnButtonStyle::cbsNone:
        return TEditStyle::esSimple;
    case TColumnButtonStyle::cbsAuto:
        break;
    }
    if (!item->PickList().isEmpty() && !item->ReadOnly())
        return TEditStyle::esPickList;
    return TEditStyle::esSimple;
}

int TqzAxisDBGrid::editMaxLength()
{
    TqzField* field = SelectedField();
    if (field && (field->dataType() == TFieldType::ftString || field->dataType() == TFieldType::ftWideString))
        return field->size();
    return 0;
}

void TqzAxisDBGrid::editButtonClick()
{
    if (OnEditButtonClick)
        OnEditButtonClick();
}

void TqzAxisDBGrid::focusOutEvent(QFocusEvent* event)
{
    TqzCustomDBGrid::focusOutEvent(event);
    update();
    QWidget* next = QApplication::focusWidget();
    // Focus moving to the editor stays inside the grid, and a popup or a switch to another window
    // is only a passing loss. Any other loss ends the visit and calls leaveGrid.
    if (next == m_editor || event->reason() == Qt::PopupFocusReason ||
        event->reason() == Qt::ActiveWindowFocusReason)
        return;
    leaveGrid();
}

bool TqzAxisDBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The mirror of focusOutEvent: focus going from the editor back to the grid is not
        // leaving.
        if (QApplication::focusWidget() != this && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            leaveGrid();
    }
    return TqzCustomDBGrid::eventFilter(watched, event);
}

void TqzAxisDBGrid::leaveGrid()
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    if (!link.active() || !query)
        return;
    try {
        // With dgCancelOnExit, a new record nobody has touched is dropped on leaving; in all other
        // cases the pending cell is written.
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

// --- fields and selection --------------------------------------------------------------------

void TqzAxisDBGrid::GoToField(int fieldLine, int direction)
{
    // The pending cell is written first, so an exception here leaves the current field where it
    // was.
    dataLink().updateRecord();
    const int last = fieldLineCount() - 1;
    int line = std::clamp(fieldLine, firstDataField(), std::max(last, firstDataField()));
    if (direction != 0) {
        // A direction steps over fields without extent: going to field 3 with direction 1 lands on
        // 4 when 3 has width 0. If no field is left that way, nothing changes. Direction 0 takes
        // the line as given.
        while (line >= firstDataField() && line <= last && fieldExtent(line) <= 0)
            line += direction;
        if (line < firstDataField() || line > last)
            return;
    }
    if (line != m_fieldLine) {
        // The exit handler may change the field itself. The flag stops the event from firing again
        // for that inner move, and if the handler did change the line, the move that started it
        // gives way.
        if (!m_inFieldExit) {
            const int before = m_fieldLine;
            m_inFieldExit = true;
            try {
                fireFieldExit();
            } catch (...) {
                m_inFieldExit = false;
                throw;
            }
            m_inFieldExit = false;
            if (m_fieldLine != before)
                return;
        }
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        m_fieldLine = line;
        TqzCustomDBGrid::setSelectedIndex(m_fieldLine - m_indicatorOffset);
        scrollFieldIntoView();
        // The edit text has to become the new field's before the editor is placed and refreshed.
        if (TqzField* field = SelectedField())
            setEditText(CellFieldText(*field));
        placeEditor();
        if (m_editorShown)
            refreshEditor();
        fireFieldEnter();
    }
    // Reached even when the line did not change, so pressing with Shift or Ctrl on the current
    // cell still sets the selection. A call from outside a key or press asks the keyboard for its
    // modifiers.
    fieldMoved(m_keyInProgress ? m_keyState : QGuiApplication::keyboardModifiers());
}

void TqzAxisDBGrid::fieldMoved(Qt::KeyboardModifiers modifiers)
{
    const int data = m_fieldLine - m_indicatorOffset;
    const bool tab = m_keyInProgress == Qt::Key_Tab || m_keyInProgress == Qt::Key_Backtab;
    const bool ctrl = (modifiers & Qt::ControlModifier) != 0;
    // A move without Shift starts a new range at the current field; with Shift only the end moves,
    // so two steps from field 2 give 2 to 4. Tab always starts anew, since Shift only turns its
    // direction.
    if (!(modifiers & Qt::ShiftModifier) || tab)
        m_fieldStart = data;
    m_fieldEnd = data;
    setAllFieldsSelected(ctrl);
    // The record grid leaves the current record out while Ctrl is held; the transposed
    // grid always counts it selected.
    if (dataLink().active() && !dataLink().dataSet()->isEmpty())
        selectedRecords().setCurrentRowSelected(isTransposed() || !ctrl);
    update();
}

void TqzAxisDBGrid::stepFieldLine(int step)
{
    // The current field moves as the plain grid moves its current cell: no events, no
    // change of the field range.
    const int last = fieldLineCount() - 1;
    const int line = std::clamp(m_fieldLine + step, firstDataField(), std::max(last, firstDataField()));
    if (line == m_fieldLine)
        return;
    m_fieldLine = line;
    TqzCustomDBGrid::setSelectedIndex(m_fieldLine - m_indicatorOffset);
    scrollFieldIntoView();
    // Unlike GoToField, this does not write the pending cell, so a changed text must not be
    // replaced here.
    if (TqzField* field = SelectedField(); field && !dataLink().isModified())
        setEditText(CellFieldText(*field));
    placeEditor();
    if (m_editorShown)
        refreshEditor();
    update();
}

void TqzAxisDBGrid::ClearRowSelection()
{
    if (!multiSelect())
        return;
    selectedRecords().Clear();
    // Makes the next Shift move start from a new anchor.
    m_selecting = false;
    update();
}

void TqzAxisDBGrid::SelectAllRecords()
{
    TqzQuery* query = dataLink().dataSet();
    if (!query || !query->active())
        return;
    const TqzSqlWaitCursor cursor;
    {
        const TAutoCommitBracket bracket(query->connection());
        selectedRecords().SelectAll();
    }
    // The range from 0 to FieldCount() spans every mapped field; its end lies one past the last
    // index.
    setFieldRangeStart(0);
    setFieldRangeEnd(FieldCount());
    update();
}

void TqzAxisDBGrid::MoveWithSelection(bool select, int distance)
{
    const CounterLock lock(m_updateLock);
    TGridDataLink& link = dataLink();
    bool addAfter = false;
    if (multiSelect() && link.active()) {
        TqzQuery* query = link.dataSet();
        // m_keyState holds the modifiers that PressScope recorded for the key under way, so the
        // caller need not pass them.
        if (select && (m_keyState & Qt::ShiftModifier)) {
            if (!m_selecting) {
                // The first Shift step fixes the anchor at the record being left and selects it;
                // the record reached is added after the move.
                m_selectionAnchor = query->bookmark();
                selectedRecords().setCurrentRowSelected(true);
                m_selecting = true;
                addAfter = true;
            } else {
                // The sign tells on which side of the anchor the current record lies. Moving back
                // toward the anchor deselects the record being left; moving away, or starting on
                // it, adds the record reached. With the anchor at 5 and the cursor at 7, a step of
                // -1 drops 7 and a step of +1 adds 8.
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
    // setCurrentRowSelected acts on the current record, so the new one can be selected only after
    // the link has moved.
    if (addAfter)
        selectedRecords().setCurrentRowSelected(true);
}

void TqzAxisDBGrid::moveItem(int fromDataIndex, int toDataIndex)
{
    TGridItem* moving = visibleItem(fromDataIndex);
    TGridItem* target = visibleItem(toDataIndex);
    if (!moving || !target)
        return;
    // Both fields are read before anything moves. For default items the field changes place, and
    // the layout below makes the items follow through syncDefaultItems; customized items change
    // place themselves.
    TqzField* field = moving->Field();
    TqzField* targetField = target->Field();
    if (items().State() == TDBGridColumnsState::csDefault && field && targetField)
        field->setIndex(targetField->index()); // the default items follow their fields
    else
        moving->setIndex(m_visibleItems[toDataIndex]);
    // Laid out before the event, so the handler sees the new order.
    updateLayout();
    fireItemMoved(fromDataIndex, toDataIndex);
}

// --- records ---------------------------------------------------------------------------------

void TqzAxisDBGrid::GoToNextRecord(bool select)
{
    TGridDataLink& link = dataLink();
    // Used without a null test: the link must have a data set, which KeyDown checks before it
    // comes here.
    TqzQuery* query = link.dataSet();
    // Moving on from a new record nobody has touched cancels it. If it is already the last one,
    // nothing happens, so repeated Down keys do not cancel and append in turn.
    if (query->state() == TDataSetState::dsInsert && !query->modified() && !link.isModified()) {
        if (link.eof() || query->recordIndex() == query->recordCount() - 1)
            return;
        query->cancel();
    } else {
        MoveWithSelection(select, 1);
    }
    // Having run past the end, an editable grid opens a new record there; each of the read-only
    // settings is enough to prevent it.
    if (link.eof() && query->canModify() && !link.readOnly() && !readOnly() && (options() & dgEditing))
        query->append();
}

void TqzAxisDBGrid::GoToPriorRecord(bool select)
{
    TGridDataLink& link = dataLink();
    TqzQuery* query = link.dataSet();
    // Up from an untouched new record at the end only cancels it, with no further move; anywhere
    // else the move is made.
    const bool atEnd = query->recordIndex() == query->recordCount() - 1;
    if (query->state() == TDataSetState::dsInsert && !query->modified() && atEnd && !link.isModified())
        query->cancel();
    else
        MoveWithSelection(select, -1);
}

void TqzAxisDBGrid::TabToField(bool forward)
{
    const CounterLock lock(m_updateLock);
    const int start = m_fieldLine;
    int line = m_fieldLine;
    const int last = fieldLineCount() - 1;
    // Runs along the fields and over the ends into the next or previous record: going forward from
    // the last field, it changes the record and goes on at the first data field. Coming back to
    // the starting field ends the search, so a grid without any tab stop cannot loop forever.
    for (;;) {
        line += forward ? 1 : -1;
        if (line > last) {
            GoToNextRecord(false);
            line = firstDataField();
        } else if (line < firstDataField()) {
            GoToPriorRecord(false);
            line = last;
        }
        if (line == start)
            return;
        if (isTabStop(line - m_indicatorOffset)) {
            GoToField(line, 0);
            return;
        }
    }
}

bool TqzAxisDBGrid::ConfirmDelete()
{
    if (!(options() & dgConfirmDelete))
        return true;
    // Below two selected records the question speaks of one, which also suits an empty selection,
    // where KeyDown deletes the current record.
    const QString question = selectedRecords().Count() < 2
                                 ? QStringLiteral("レコードを削除しますか？")
                                 : QStringLiteral("選択されたレコードをすべて削除してよいですか？");
    return QMessageBox::question(this, QApplication::applicationDisplayName(), question,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

// --- keyboard --------------------------------------------------------------------------------

bool TqzAxisDBGrid::focusNextPrevChild(bool)
{
    // Tab moves between cells.
    return false;
}

void TqzAxisDBGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    const int key = event->key();
    // Stays false when KeyDown throws, so after an error the key neither opens the editor nor
    // writes the cell.
    bool handled = false;
    handleErrors([&] {
        KeyDown(key, event->modifiers());
        handled = true;
    });
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (handled && !event->text().isEmpty() && event->text()[0].isPrint() &&
        !(event->modifiers() & Qt::ControlModifier) && key != Qt::Key_Tab && key != Qt::Key_Backtab &&
        key != Qt::Key_Escape && !enter) {
        // A typed character opens the editor with it.
        showEditor();
        // showEditor may have refused, for instance in a grid without dgEditing; the character is
        // dropped then.
        if (m_editorShown && !m_forwardingKey) {
            m_editor->setFocus();
            // With the whole text selected, the forwarded character replaces the old value.
            m_editor->selectAll();
            // A read-only editor ignores the character and Qt hands it back up to the grid.
            m_forwardingKey = true;
            QKeyEvent forwarded(QEvent::KeyPress, event->key(), event->modifiers(), event->text());
            QApplication::sendEvent(m_editor, &forwarded);
            m_forwardingKey = false;
        }
    }
    if (handled && enter && !(options() & dgAlwaysShowEditor)) {
        // Enter has moved to the next field; without the always-shown editor it also
        // writes the pending cell and toggles the editor.
        handleErrors([&] {
            dataLink().updateRecord();
            setEditorMode(!EditorMode());
        });
    }
    // Accepted even when nothing was done with it, so the key does not travel on to the parent
    // widget.
    event->accept();
}

void TqzAxisDBGrid::gridKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    handleErrors([&] { KeyDown(key, modifiers); });
}

void TqzAxisDBGrid::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    TqzQuery* query = dataLink().dataSet();
    const TAutoCommitBracket bracket(query ? query->connection() : nullptr);
    // Set before OnKeyDown, so moves made by the handler see this key and its modifiers.
    const PressScope press(*this, key, modifiers);

    if (OnKeyDown) {
        OnKeyDown(key, modifiers);
        // A key that is 0 at this point ends the processing before any record or field moves.
        if (key == 0)
            return;
    }
    TGridDataLink& link = dataLink();
    if (!link.active() || !query)
        return;
    // Keys along the record axis move records, keys along the field axis move fields.
    const bool transposed = isTransposed();
    const int priorRecordKey = transposed ? Qt::Key_Left : Qt::Key_Up;
    const int nextRecordKey = transposed ? Qt::Key_Right : Qt::Key_Down;
    const int priorFieldKey = transposed ? Qt::Key_Up : Qt::Key_Left;
    const int nextFieldKey = transposed ? Qt::Key_Down : Qt::Key_Right;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Every Ctrl combination ends in this block, so Ctrl with Tab or Insert never reaches the
    // plain keys below.
    if (ctrl) {
        // The record grid's page keys jump like its record keys and clear the selection; the
        // transposed grid's only clear it, and its record jumps keep it.
        if (key == priorRecordKey || (!transposed && key == Qt::Key_PageUp)) {
            if (!transposed)
                ClearRowSelection();
            // Goes to the first buffered record, not the first of the data set: from 3 it moves by
            // -3.
            link.moveBy(-link.activeRecord());
        } else if (key == nextRecordKey || (!transposed && key == Qt::Key_PageDown)) {
            if (!transposed)
                ClearRowSelection();
            // Goes to the last buffered record: from 3 of 10 it moves by 10 - 3 - 1 = 6.
            link.moveBy(link.recordCount() - link.activeRecord() - 1);
        } else if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            ClearRowSelection();
        } else if (key == priorFieldKey) {
            if (transposed)
                ClearRowSelection();
            // Starts at the outermost field and looks inward past fields without extent; the
            // opposite jump starts at the last field with direction -1.
            GoToField(firstDataField(), 1);
        } else if (key == nextFieldKey) {
            if (transposed)
                ClearRowSelection();
            GoToField(fieldLineCount() - 1, -1);
        } else if (key == Qt::Key_Home) {
            ClearRowSelection();
            query->first();
        } else if (key == Qt::Key_End) {
            ClearRowSelection();
            query->last();
        } else if (key == Qt::Key_Delete) {
            if (!readOnly() && !query->isEmpty() && query->canModify() && !link.readOnly() &&
                ConfirmDelete()) {
                // Selected records are deleted together; without a selection it is the current
                // record.
                if (selectedRecords().Count() > 0)
                    selectedRecords().Delete();
                else
                    query->deleteRecord();
            }
        }
        return;
    }
    const bool rowSelect = options() & dgRowSelect;
    const bool oneField = visibleItemCount() == 1;
    if (key == priorRecordKey) {
        // Passing true lets Shift extend the selection. The field keys under row selection pass
        // false below, which clears it.
        GoToPriorRecord(true);
    } else if (key == nextRecordKey) {
        GoToNextRecord(true);
    } else if (key == priorFieldKey) {
        rowSelect ? GoToPriorRecord(false) : GoToField(m_fieldLine - 1, -1);
    } else if (key == nextFieldKey || key == Qt::Key_Return || key == Qt::Key_Enter) {
        rowSelect ? GoToNextRecord(false) : GoToField(m_fieldLine + 1, 1);
    } else {
        switch (key) {
        case Qt::Key_Home:
            // With a single field or with row selection there is no field to jump to, so Home and
            // End go to the ends of the data set.
            if (oneField || rowSelect) {
                ClearRowSelection();
                query->first();
            } else {
                GoToField(firstDataField(), 1);
            }
            break;
        case Qt::Key_End:
            if (oneField || rowSelect) {
                ClearRowSelection();
                query->last();
            } else {
                GoToField(fieldLineCount() - 1, -1);
            }
            break;
        case Qt::Key_PageDown:
            ClearRowSelection();
            link.moveBy(VisibleRecordCount());
            break;
        case Qt::Key_PageUp:
            ClearRowSelection();
            link.moveBy(-VisibleRecordCount());
            break;
        case Qt::Key_Insert:
            if (query->canModify() && !readOnly() && !link.readOnly() && (options() & dgEditing)) {
                ClearRowSelection();
                query->insert();
            }
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            // Only Tab without Shift goes forward; Shift with Tab can arrive as Key_Backtab, which
            // goes back as well.
            if (!(modifiers & Qt::AltModifier))
                TabToField(key == Qt::Key_Tab && !shift);
            break;
        case Qt::Key_Escape:
            link.Reset();
            // Read after the link's reset, so the editor shows the field's value again and not the
            // abandoned text.
            if (TqzField* field = SelectedField())
                setEditText(CellFieldText(*field));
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
}

void TqzAxisDBGrid::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120, positive when turned away from the user. In the transposed grid
    // -240 moves two field lines on, and a small delta such as 40 still moves one back. The record
    // grid takes one step per event whatever the size.
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        // The record grid turns a notch into Down or Up; the transposed grid leaves the
        // wheel to the plain grid, which moves the current field line only.
        if (isTransposed())
            stepFieldLine(-delta / 120 != 0 ? -delta / 120 : (delta < 0 ? 1 : -1));
        else
            handleErrors([&] { KeyDown(delta < 0 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier); });
    }
    event->accept();
}

// --- mouse -----------------------------------------------------------------------------------

void TqzAxisDBGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so mousePress has to be told that it is a
    // double click.
    handleErrors([&] { mousePress(event->button(), event->modifiers(), event->position().toPoint(), true); });
}

void TqzAxisDBGrid::mousePressEvent(QMouseEvent* event)
{
    handleErrors(
        [&] { mousePress(event->button(), event->modifiers(), event->position().toPoint(), false); });
}

bool TqzAxisDBGrid::sizingEdge(const QPoint& point, int& rawCol) const
{
    // Column edges in the fixed rows: the record grid's titles, where each data column has
    // its own width; the transposed grid's indicator row, where the title column's edge
    // can be dragged too.
    if (!(options() & dgColumnResize) || fixedRows() == 0)
        return false;
    const QPoint cell = MouseCoord(point);
    if (cell.y() < 0 || cell.y() >= fixedRows())
        return false;
    const int firstSizable = isTransposed() ? 0 : m_indicatorOffset;
    if (cell.x() < firstSizable)
        return false;
    const QRect rect = GetCellRect(cell.x(), cell.y());
    // right() + 1 is the pixel just after the cell, where the column line lies; the distance is
    // taken from there. rawCol is written only when the edge is hit.
    if (std::abs(point.x() - (rect.right() + 1)) > ResizeMargin)
        return false;
    rawCol = cell.x();
    return true;
}

void TqzAxisDBGrid::mousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point,
                               bool doubleClick)
{
    TqzQuery* query = dataLink().dataSet();
    const TAutoCommitBracket bracket(query ? query->connection() : nullptr);
    const PressScope press(*this, -1, modifiers);

    // A right press in the indicator band keeps the record selection for the record menu.
    const bool inIndicatorBand =
        isTransposed() ? point.y() < m_indicatorOffset + 17 : point.x() < m_indicatorOffset + 10;
    if (button == Qt::RightButton && selectedRecords().Count() > 0 && inIndicatorBand)
        return;
    if (!takeFocus())
        return;
    if (doubleClick && button == Qt::LeftButton) {
        if (OnDblClick)
            OnDblClick();
        return;
    }
    int sizedCol = -1;
    if (button == Qt::LeftButton && sizingEdge(point, sizedCol)) {
        // Written before the drag state is set: if this throws, m_resizeCol stays -1 and no drag
        // begins.
        dataLink().updateRecord();
        m_resizeCol = sizedCol;
        m_resizeStartX = point.x();
        m_resizeStartWidth = ColWidths(sizedCol);
        return;
    }
    const QPoint cell = MouseCoord(point);
    m_selectedCell = cell;
    if (cell.x() < 0 && cell.y() < 0)
        return;
    const Lines lines = toLines(cell.x(), cell.y());
    if ((options() & dgColumnResize) && lines.record < m_titleOffset && lines.field >= m_indicatorOffset &&
        button == Qt::LeftButton) {
        // A press on a record grid's title may start moving its column; the release decides.
        dataLink().updateRecord();
        // A transposed grid leaves m_dragField at -1, so its release never moves an item.
        if (!isTransposed())
            m_dragField = lines.field - m_indicatorOffset;
        return;
    }
    TGridDataLink& link = dataLink();
    if (!link.active() || lines.record < m_titleOffset)
        return;
    bool showAfter = false;
    {
        const CounterLock lock(m_updateLock);
        link.updateRecord();
        // Kept from before the moves: the Shift selection starts at the old line, and the editor
        // opens only if the press did not change the cell.
        const int oldRecord = m_recordLine;
        const int oldField = m_fieldLine;
        if (!(options() & dgAlwaysShowEditor))
            hideEditor();
        if (lines.record != m_recordLine)
            link.moveBy(lines.record - m_recordLine);
        const bool onIndicator = lines.field < m_indicatorOffset;
        if (!onIndicator)
            GoToField(lines.field, 0);
        if (multiSelect()) {
            m_selecting = false;
            TBookmarkList& list = selectedRecords();
            if (modifiers & Qt::ControlModifier) {
                list.setCurrentRowSelected(!list.CurrentRowSelected());
            } else if (modifiers & Qt::ShiftModifier) {
                list.Clear();
                const int target = m_recordLine;
                const int step = target >= oldRecord ? 1 : -1;
                link.moveBy(oldRecord - target);
                for (int line = oldRecord;; line += step) {
                    list.setCurrentRowSelected(true);
                    if (line == target)
                        break;
                    link.moveBy(step);
                }
                // Only the end of the field range is set; its start stays with the last press or
                // move made without Shift.
                m_fieldEnd = m_fieldLine - m_indicatorOffset;
                setAllFieldsSelected(onIndicator);
            } else {
                // GoToField may just have selected the record, and clearing afterwards undoes
                // that. A plain press on a cell thus leaves no record selected and copy takes that
                // one cell, while a press on the indicator selects the whole record.
                list.Clear();
                if (onIndicator)
                    list.setCurrentRowSelected(true);
                setAllFieldsSelected(onIndicator);
            }
        }
        // The first press on a cell only goes there; a second one on the same cell opens the
        // editor.
        showAfter = (button == Qt::LeftButton && oldRecord == m_recordLine && oldField == m_fieldLine &&
                     lines.field == m_fieldLine) ||
                    (options() & dgAlwaysShowEditor);
    }
    if (showAfter)
        showEditor();
    else if (m_editorShown)
        refreshEditor();
    update();
}

void TqzAxisDBGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_resizeCol >= 0) {
        // At least 1 pixel remains, because a width of 0 would make the field one that GoToField
        // skips.
        m_resizeWidth = std::max(m_resizeStartWidth + point.x() - m_resizeStartX, 1);
        update();
        return;
    }
    int col = -1;
    setCursor(sizingEdge(point, col) ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void TqzAxisDBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizeCol >= 0) {
        // Both values are reset before columnSized runs, so the layout it starts reads stored
        // widths and not the trial width, and an error cannot leave a drag hanging.
        const int col = std::exchange(m_resizeCol, -1);
        const int width = std::exchange(m_resizeWidth, -1);
        // -1 means that the mouse never moved after the press, and the width stays as it is.
        if (width >= 0)
            handleErrors([&] { columnSized(col, width); });
        update();
        return;
    }
    const QPoint cell = MouseCoord(event->position().toPoint());
    const Lines lines = toLines(cell.x(), cell.y());
    // Reset whatever happens next. Released over another field the column moves there; released
    // over its own, the press goes on as a title click.
    const int dragged = std::exchange(m_dragField, -1);
    if (dragged >= 0 && cell.x() >= 0 && lines.field >= m_indicatorOffset &&
        lines.field - m_indicatorOffset != dragged) {
        moveItem(dragged, lines.field - m_indicatorOffset);
        return;
    }
    if (cell.x() < 0 || lines.field < m_indicatorOffset)
        return;
    TGridItem* item = visibleItem(lines.field - m_indicatorOffset);
    if (event->button() == Qt::RightButton) {
        if (QMenu* menu = item ? item->PopupMenu() : nullptr)
            menu->popup(event->globalPosition().toPoint());
        return;
    }
    // With the editor under the pointer, the release belongs to editing and is not reported as a
    // click on a cell.
    if (m_editorShown && m_editor->geometry().contains(event->position().toPoint()))
        return;
    if (event->button() != Qt::LeftButton)
        return;
    if (lines.record < m_titleOffset)
        fireTitleClick(item);
    else
        fireCellClick(currentItem());
}

// --- copy ------------------------------------------------------------------------------------

QString TqzAxisDBGrid::SelectionText()
{
    TqzQuery* query = dataLink().dataSet();
    TBookmarkList& selected = selectedRecords();
    if (!query || selected.Count() == 0)
        return QString();
    // Its destructor also runs when reading a field throws. It returns to the saved record while
    // the controls are still disabled, so the grid does not follow the cursor on its way back.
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
    const bool all = allFieldsSelected();
    const int low = std::min(m_fieldStart, m_fieldEnd);
    // The bookmarks are copied first, so the loop does not depend on the selection list while the
    // cursor moves through the data set.
    std::vector<TBookmark> bookmarks;
    for (int i = 0; i < selected.Count(); ++i)
        bookmarks.push_back(selected.Items(i));
    // One line per record whichever way the grid shows them.
    QString text;
    for (const TBookmark& bookmark : bookmarks) {
        query->gotoBookmark(bookmark);
        for (int j = 0; j < query->fieldCount(); ++j) {
            TqzField& field = query->fields(j);
            if (!field.visible())
                continue;
            if (!all && !InSelectedRange(j, m_fieldStart, m_fieldEnd))
                continue;
            if ((all && j > 0) || (!all && j > low))
                text += u'\t';
            const bool lob =
                field.dataType() == TFieldType::ftOraBlob || field.dataType() == TFieldType::ftOraClob;
            // A large object leaves its place empty instead of being skipped, so the columns after
            // it stay aligned.
            text += lob ? QString() : RecordTextValue(CellFieldText(field));
        }
        // A single record gets no line break, which suits pasting into one line; with several,
        // each line ends in CR LF, the last one too.
        if (bookmarks.size() > 1)
            text += QStringLiteral("\r\n");
    }
    return text;
}

void TqzAxisDBGrid::copySelection()
{
    // Without selected records the current cell's text is copied; if there is no current field
    // either, the clipboard keeps what it holds.
    if (selectedRecords().Count() == 0) {
        if (TqzField* field = SelectedField())
            QGuiApplication::clipboard()->setText(CellFieldText(*field));
        return;
    }
    QGuiApplication::clipboard()->setText(SelectionText());
}
