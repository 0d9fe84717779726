/*
 * A table widget whose cells are addressed by (column, row) with an optional fixed row and column
 * counted in, while Qt keeps those two as headers outside the model. A delegate shifts between the
 * two numberings, creates the in-place editor and paints check columns, which have no editor. User
 * input goes from the editor or a check toggle through SetEditText, which runs the handlers around
 * the store; program writes through SetCells bypass them. Keys pressed in an editor are offered to
 * HandleKey first, which may store the text and pass the key on to the grid, and the grid mode
 * decides what Enter and the arrows do. Save takes a copy of all texts, and the change queries
 * compare the present cells with it.
 */
#include "shell/qzgrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace {

// Compares without regard to case for ASCII letters only; other characters must match exactly. An
// empty prefix matches everything.
bool asciiStartsWith(const QString& text, const QString& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        QChar a = text.at(i), b = prefix.at(i);
        if (a.unicode() < 128)
            a = a.toUpper();
        if (b.unicode() < 128)
            b = b.toUpper();
        if (a != b)
            return false;
    }
    return true;
}

bool isCheckStyle(TqzGridEditStyle style)
{
    return style == TqzGridEditStyle::geCheckBox || style == TqzGridEditStyle::geViewCheckBox;
}

// The drop-down list of a pick-list editor.
class PickListPopup : public QListWidget
{
public:
    // The editor is the parent, so the list is destroyed with it; the popup flag still makes the
    // list a window of its own, which may reach beyond the cell.
    explicit PickListPopup(TqzInplaceEditor* editor)
        : QListWidget(editor)
        , m_editor(editor)
    {
        setWindowFlags(Qt::Popup);
        setFocusPolicy(Qt::NoFocus);
        connect(this, &QListWidget::itemClicked, this, [this] { m_editor->CloseUp(true); });
    }

protected:
    // While the list is open it gets the keys. Enter and Escape are handled here and go no
    // further, so they close only the list and leave the editor open.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_editor->CloseUp(true);
            return;
        case Qt::Key_Escape:
            m_editor->CloseUp(false);
            return;
        default:
            QListWidget::keyPressEvent(event);
        }
    }

private:
    TqzInplaceEditor* m_editor;
};

// Links Qt's view to the grid. Model indexes start at the first data cell, so the fixed counts are
// added to get grid coordinates: with one fixed row and one fixed column, model cell (0, 0) is
// grid cell (1, 1).
class GridDelegate : public QStyledItemDelegate
{
public:
    explicit GridDelegate(TqzStringGrid* grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    int gridCol(const QModelIndex& index) const { return index.column() + m_grid->FixedCols(); }
    int gridRow(const QModelIndex& index) const { return index.row() + m_grid->FixedRows(); }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override
    {
        const int col = gridCol(index);
        TqzInplaceEditor::TEditStyle style = TqzInplaceEditor::TEditStyle::esSimple;
        switch (m_grid->GetEditStyles(col)) {
        case TqzGridEditStyle::geCheckBox:
        case TqzGridEditStyle::geViewCheckBox:
            // Without an editor the view cannot start editing here; check cells change through
            // toggleCurrentCheck and SetChecked.
            return nullptr;
        case TqzGridEditStyle::geEllipsis:
            style = TqzInplaceEditor::TEditStyle::esEllipsis;
            break;
        case TqzGridEditStyle::gePickList:
        case TqzGridEditStyle::geDropList:
            style = TqzInplaceEditor::TEditStyle::esPickList;
            break;
        case TqzGridEditStyle::geSimple:
            break;
        }
        auto* editor = new TqzInplaceEditor(m_grid, style, col, gridRow(index), parent);
        m_grid->editorCreated(editor);
        return editor;
    }

    void setEditorData(QWidget* w, const QModelIndex& index) const override
    {
        // The comparison with the cell still lets a text stored by other code reach an open
        // editor. Only an unchanged text is skipped, which keeps the user's caret and selection.
        auto* editor = static_cast<TqzInplaceEditor*>(w);
        // The view reloads an open editor after its own text was stored; that is no new cell.
        if (editor->property("loaded").toBool() && editor->text() == index.data().toString())
            return;
        editor->setProperty("loaded", true);
        const QString text = index.data().toString();
        editor->setText(text);
        // All selected with the caret in front, so a long text shows its beginning.
        editor->setSelection(static_cast<int>(text.size()), -static_cast<int>(text.size()));
        // Comes after the text is set, so that the OnShowEditor handler finds the editor already
        // filled.
        m_grid->showEditorContents(editor);
    }

    // Does not write to the model passed in: the grid's own store runs the before and after
    // handlers.
    void setModelData(QWidget* w, QAbstractItemModel*, const QModelIndex&) const override
    {
        static_cast<TqzInplaceEditor*>(w)->InputComplite();
    }

    // Sees a key before the line edit does and before the base class acts on Tab, Enter and
    // Escape. A key that both let through reaches HandleKey again in keyPressEvent; that is
    // harmless, since storing an unchanged text does nothing.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            if (auto* editor = qobject_cast<TqzInplaceEditor*>(object))
                if (editor->HandleKey(static_cast<QKeyEvent*>(event)))
                    return true;
        return QStyledItemDelegate::eventFilter(object, event);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int col = gridCol(index);
        if (!m_grid->isCheckColumn(col)) {
            QStyledItemDelegate::paint(painter, option, index);
            drawn(painter, option, index);
            return;
        }
        // Background and focus as for any cell, then the box in place of the text.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text removed the style draws just background, selection and focus; otherwise
        // the stored "1" would show behind the box.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        m_grid->DrawCheck(painter, col, gridRow(index), option.rect, true);
        drawn(painter, option, index);
    }

    // Runs last for check and text cells alike, so the handler paints over the finished cell.
    // Saving the painter keeps the handler's pen, brush or clipping from leaking into the next
    // cell.
    void drawn(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
    {
        if (m_grid->OnDrawCell) {
            painter->save();
            m_grid->OnDrawCell(m_grid, gridCol(index), gridRow(index), option.rect, option.state, painter);
            painter->restore();
        }
    }

private:
    TqzStringGrid* m_grid;
};

} // namespace

// ---- TqzInplaceEditor

TqzInplaceEditor::TqzInplaceEditor(TqzStringGrid* grid, TEditStyle style, int col, int row, QWidget* parent)
    : QLineEdit(parent)
    , m_grid(grid)
    , m_style(style)
    , m_col(col)
    , m_row(row)
{
    setFrame(false);
    setMaxLength(32767);
    if (style != TEditStyle::esSimple) {
        m_button = new QToolButton(this);
        m_button->setCursor(Qt::ArrowCursor);
        // A click on the button must leave the focus in the text; the same holds for the list's
        // button.
        m_button->setFocusPolicy(Qt::NoFocus);
        if (style == TEditStyle::esEllipsis) {
            m_button->setText(QStringLiteral("..."));
            connect(m_button, &QToolButton::clicked, this, [this] {
                if (m_grid->OnEditButtonClick)
                    m_grid->OnEditButtonClick(m_grid);
            });
        } else {
            m_button->setArrowType(Qt::DownArrow);
            m_list = new PickListPopup(this);
            m_list->hide();
            connect(m_button, &QToolButton::clicked, this, [this] {
                if (ListVisible())
                    CloseUp(false);
                else
                    DropDown();
            });
        }
    }
}

// The button sits at the right edge, as wide as the cell is high but at most 20 pixels, and the
// text margin keeps the text from running under it. An editor 100 wide and 24 high gets a button
// 20 wide at x = 80.
void TqzInplaceEditor::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    if (m_button) {
        const int w = std::min(height(), 20);
        m_button->setGeometry(width() - w, 0, w, height());
        setTextMargins(0, 0, w, 0);
    }
}

// The view selects the whole text with the caret at its end; a text longer than the cell
// would then show only its tail.
void TqzInplaceEditor::caretToFront()
{
    const int length = static_cast<int>(text().size());
    // Only a complete selection is turned round; a partial one, such as the proposed rest of a
    // completed item, stays as it is. For "abc" the call is setSelection(3, -3), which ends with
    // the caret at 0.
    if (length > 0 && selectedText().size() == length)
        setSelection(length, -length);
}

void TqzInplaceEditor::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    caretToFront();
}

void TqzInplaceEditor::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    caretToFront();
}

// Stores the text in the cell the editor was created for, not in the grid's current cell. The
// comparison makes repeated calls harmless: the handlers run only when the text really differs.
void TqzInplaceEditor::InputComplite()
{
    if (m_grid->Cells(m_col, m_row) != text())
        m_grid->SetEditText(m_col, m_row, text());
}

// The items are asked for anew at each use, so they may depend on the cell or on other cells.
// Without a handler the list is empty.
QStringList TqzInplaceEditor::PickListItems() const
{
    QStringList items;
    if (m_grid->OnGetPickListitems)
        m_grid->OnGetPickListitems(m_col, m_row, items);
    return items;
}

void TqzInplaceEditor::DropDown()
{
    if (!m_list)
        return;
    m_list->clear();
    m_list->addItems(PickListItems());
    // This match ignores case, so a text typed in another case still marks its item. When nothing
    // matches, no row is chosen and accepting may leave the text alone.
    const QList<QListWidgetItem*> current = m_list->findItems(text(), Qt::MatchFixedString);
    if (!current.isEmpty())
        m_list->setCurrentItem(current.first());
    // An empty list still gets the height of one row. DropDownRows() must be at least 1, because
    // std::clamp needs an upper bound not below the lower one.
    const int rows = std::clamp(m_list->count(), 1, DropDownRows());
    // The row hint is -1 for an empty list; the font height then takes its place.
    const int rowHeight = std::max(m_list->sizeHintForRow(0), fontMetrics().height());
    m_list->resize(std::max(width(), m_list->sizeHintForColumn(0) + 24),
                   rows * rowHeight + 2 * m_list->frameWidth());
    // The popup is a window, so its position must be in screen coordinates: its top left corner
    // goes to the editor's bottom left.
    m_list->move(mapToGlobal(QPoint(0, height())));
    m_list->show();
}

// Hides the list and, if accepted, puts the chosen item into the editor. The cell itself still
// holds the old text when OnSelectListItems runs; it changes when the editor is stored. A call
// with the list already hidden does nothing, so the handler cannot run twice for one choice.
void TqzInplaceEditor::CloseUp(bool accept)
{
    if (!m_list || !m_list->isVisible())
        return;
    m_list->hide();
    const int index = m_list->currentRow();
    if (accept && index >= 0) {
        setText(m_list->item(index)->text());
        selectAll();
        if (m_grid->OnSelectListItems)
            m_grid->OnSelectListItems(m_grid, m_col, m_row, index);
    }
    setFocus();
}

bool TqzInplaceEditor::ListVisible() const
{
    return m_list && m_list->isVisible();
}

// Returns true when the key is used up. In access mode the text is stored before the key can move
// the current cell, as the editor belongs to the old cell and is closed by the move.
bool TqzInplaceEditor::HandleKey(QKeyEvent* event)
{
    const TqzGridEditorMode mode = m_grid->GridMode();
    const bool access = mode == TqzGridEditorMode::geAccess;
    const int key = event->key();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (access)
            InputComplite();
        // False passes the key on to the delegate or the line edit. As access mode has stored the
        // text by now, Escape closes the editor there without bringing back the old text.
        return false;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (access)
            InputComplite();
        m_grid->GridKeyDown(event);
        return true;
    case Qt::Key_Down:
        // In access mode plain Down must stay free for moving to the next row, so the list needs
        // Alt+Down there. In the other modes Down alone opens it.
        if (m_style == TEditStyle::esPickList && (!access || (event->modifiers() & Qt::AltModifier))) {
            DropDown();
            return true;
        }
        if (access)
            InputComplite();
        m_grid->GridKeyDown(event);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The arrows leave the cell only while the text is empty or wholly selected, as it is
        // right after opening. Once the user has placed the caret, they move within the text.
        if (access &&
            (text().isEmpty() || (selectionStart() == 0 && selectedText().size() == text().size()))) {
            InputComplite();
            m_grid->GridKeyDown(event);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (access) {
            InputComplite();
            m_grid->GridKeyDown(event);
            return true;
        }
        // The grid closes the editor, which stores the text, and moves a row. Editors with a
        // button fall through to the base delegate instead, which stores and closes without
        // moving.
        if (mode == TqzGridEditorMode::geExcel && m_style == TEditStyle::esSimple) {
            m_grid->GridKeyDown(event);
            return true;
        }
        return false;
    default:
        break;
    }
    if (m_style == TEditStyle::esPickList && !event->text().isEmpty() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QChar c = event->text().at(0);
        // Control characters such as Backspace, and Delete with its code 0x7F, must reach the line
        // edit, or completion would put back what the user removes. A character that completes no
        // item is typed as usual.
        if (c.unicode() >= 32 && c != QChar(0x7F) && complete(event->text()))
            return true;
    }
    return false;
}

void TqzInplaceEditor::keyPressEvent(QKeyEvent* event)
{
    if (!HandleKey(event))
        QLineEdit::keyPressEvent(event);
}

// Extends the typed text to the first item that starts with it and selects the added part, so that
// the next key replaces it. With "TABLE" in the list, "t" gives "TABLE" with "ABLE" selected; "a"
// then makes the prefix "Ta", which matches again and leaves "BLE" selected. The item's spelling
// replaces the typed one.
bool TqzInplaceEditor::complete(const QString& typed)
{
    const QString prefix = (hasSelectedText() ? text().left(selectionStart()) : text()) + typed;
    for (const QString& item : PickListItems()) {
        if (asciiStartsWith(item, prefix)) {
            setText(item);
            setSelection(static_cast<int>(prefix.size()), static_cast<int>(item.size() - prefix.size()));
            return true;
        }
    }
    return false;
}

// In a pick-list editor a double click steps to the next item instead of selecting a word.
// OnSelectListItems is not called for this.
void TqzInplaceEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_style != TEditStyle::esPickList) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    const QStringList items = PickListItems();
    if (items.size() < 2)
        return;
    const qsizetype at = items.indexOf(text());
    // Wraps round at the end: with three items, index 2 gives 3 % 3 = 0. A text that is not in the
    // list has index -1 and so goes to the first item.
    setText(items.at((at + 1) % items.size()));
    selectAll();
}

// ---- TqzStringGrid

TqzStringGrid::TqzStringGrid(QWidget* parent)
    : QTableWidget(parent)
{
    // The view does not take ownership of a delegate; the grid is its parent and deletes it.
    setItemDelegate(new GridDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    setColumnCount(5);
    setRowCount(4);
    ensureHeaderItems();
    resizeStyles();
    applyEditTriggers();
    // Columns can also be added or removed through the base class or the model; these connections
    // keep the style list as long as the column count.
    connect(model(), &QAbstractItemModel::columnsInserted, this, [this] { resizeStyles(); });
    connect(model(), &QAbstractItemModel::columnsRemoved, this, [this] { resizeStyles(); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { halfPageScroll(verticalScrollBar(), action); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
            [this](int action) { halfPageScroll(horizontalScrollBar(), action); });
}

TqzStringGrid::~TqzStringGrid() = default;

int TqzStringGrid::RowCount() const
{
    return rowCount() + m_fixedRows;
}

// The count includes the fixed row: 5 with one fixed row makes 4 model rows. A count below the
// fixed rows leaves no data rows rather than a negative number.
void TqzStringGrid::SetRowCount(int count)
{
    setRowCount(std::max(0, count - m_fixedRows));
    ensureHeaderItems();
}

int TqzStringGrid::ColCount() const
{
    return columnCount() + m_fixedCols;
}

void TqzStringGrid::SetColCount(int count)
{
    setColumnCount(std::max(0, count - m_fixedCols));
    ensureHeaderItems();
    resizeStyles();
}

// Qt has one header line, so more than one fixed row is cut to one. The total is read before
// m_fixedRows changes and then set again, so RowCount() stays the same while the number of data
// rows shifts by one.
void TqzStringGrid::SetFixedRows(int count)
{
    count = std::clamp(count, 0, 1);
    if (count == m_fixedRows)
        return;
    const int rows = RowCount();
    const QStringList titles = Header();
    m_fixedRows = count;
    SetRowCount(rows);
    horizontalHeader()->setVisible(count > 0);
    if (count > 0)
        SetHeader(titles);
}

void TqzStringGrid::SetFixedCols(int count)
{
    count = std::clamp(count, 0, 1);
    if (count == m_fixedCols)
        return;
    const int cols = ColCount();
    m_fixedCols = count;
    SetColCount(cols);
    verticalHeader()->setVisible(count > 0);
}

// Qt numbers a header section that has no item; an empty item keeps the caption blank. Must run
// after every growth in rows or columns.
void TqzStringGrid::ensureHeaderItems()
{
    for (int c = 0; c < columnCount(); ++c)
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem(QString()));
    for (int r = 0; r < rowCount(); ++r)
        if (!verticalHeaderItem(r))
            setVerticalHeaderItem(r, new QTableWidgetItem(QString()));
}

// The list is indexed by grid column, the fixed one included. Existing entries keep their values
// and new columns start as simple text.
void TqzStringGrid::resizeStyles()
{
    m_editStyles.resize(static_cast<std::size_t>(std::max(0, ColCount())), TqzGridEditStyle::geSimple);
}

// Reads from one of four places: the corner text, the column header, the row header or a data
// item. With one fixed row and column, Cells(2, 0) is the caption of model column 1. Positions
// outside the grid and cells without an item give an empty string.
QString TqzStringGrid::Cells(int col, int row) const
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return QString();
    if (row < m_fixedRows && col < m_fixedCols)
        return m_corner;
    const QTableWidgetItem* cell = row < m_fixedRows   ? horizontalHeaderItem(qtCol(col))
                                   : col < m_fixedCols ? verticalHeaderItem(qtRow(row))
                                                       : item(qtRow(row), qtCol(col));
    return cell ? cell->text() : QString();
}

void TqzStringGrid::SetCells(int col, int row, const QString& text)
{
    if (col < 0 || row < 0 || col >= ColCount() || row >= RowCount())
        return;
    if (row < m_fixedRows && col < m_fixedCols) {
        m_corner = text;
        return;
    }
    if (row < m_fixedRows) {
        setHorizontalHeaderItem(qtCol(col), new QTableWidgetItem(text));
    } else if (col < m_fixedCols) {
        setVerticalHeaderItem(qtRow(row), new QTableWidgetItem(text));
    } else if (QTableWidgetItem* cell = item(qtRow(row), qtCol(col))) {
        // An existing item is changed, not replaced, because it also carries the value kept by
        // SetObjects.
        cell->setText(text);
    } else {
        setItem(qtRow(row), qtCol(col), new QTableWidgetItem(text));
    }
}

// Only data cells carry a value. A position past the end finds no item and gives an invalid
// QVariant.
QVariant TqzStringGrid::Objects(int col, int row) const
{
    if (row < m_fixedRows || col < m_fixedCols)
        return QVariant();
    const QTableWidgetItem* cell = item(qtRow(row), qtCol(col));
    return cell ? cell->data(Qt::UserRole) : QVariant();
}

void TqzStringGrid::SetObjects(int col, int row, const QVariant& value)
{
    if (row < m_fixedRows || col < m_fixedCols || row >= RowCount() || col >= ColCount())
        return;
    QTableWidgetItem* cell = item(qtRow(row), qtCol(col));
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(qtRow(row), qtCol(col), cell);
    }
    cell->setData(Qt::UserRole, value);
}

// Asks the OnSelectCell handler whether the cell may become current; a handler that leaves the
// flag alone allows it. Staying on the current cell and clicks outside the cells are not asked
// about.
bool TqzStringGrid::canSelect(const QModelIndex& index)
{
    if (!OnSelectCell || !index.isValid() || index == currentIndex())
        return true;
    bool can = true;
    OnSelectCell(this, index.column() + m_fixedCols, index.row() + m_fixedRows, can);
    return can;
}

// Covers moves by key; mousePressEvent and SetCurrentCell ask for theirs. A refused move returns
// the present cell, so nothing changes.
QModelIndex TqzStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex target = QTableWidget::moveCursor(action, modifiers);
    return canSelect(target) ? target : currentIndex();
}

// Gives the first data row when no cell is current, so the result alone does not prove that there
// is one; check currentIndex() where that matters.
int TqzStringGrid::Row() const
{
    return std::max(currentRow(), 0) + m_fixedRows;
}

int TqzStringGrid::Col() const
{
    return std::max(currentColumn(), 0) + m_fixedCols;
}

void TqzStringGrid::SetRow(int row)
{
    SetCurrentCell(Col(), row);
}

void TqzStringGrid::SetCol(int col)
{
    SetCurrentCell(col, Row());
}

// A target in the fixed area, outside the grid or refused by the handler is ignored silently, so
// read Row() and Col() back if the move must have happened.
void TqzStringGrid::SetCurrentCell(int col, int row)
{
    if (row >= m_fixedRows && col >= m_fixedCols && row < RowCount() && col < ColCount() &&
        canSelect(model()->index(qtRow(row), qtCol(col))))
        setCurrentCell(qtRow(row), qtCol(col));
}

void TqzStringGrid::SetOptions(int options)
{
    m_options = options;
    applyEditTriggers();
}

// These triggers govern only editing begun by the user. SetEditorMode starts it directly and
// therefore tests goEditing itself.
void TqzStringGrid::applyEditTriggers()
{
    setEditTriggers((m_options & goEditing)
                        ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed
                        : QAbstractItemView::NoEditTriggers);
}

bool TqzStringGrid::EditorMode() const
{
    return m_editor && state() == QAbstractItemView::EditingState;
}

void TqzStringGrid::SetEditorMode(bool on)
{
    if (on) {
        if (!EditorMode() && (m_options & goEditing) && !isCheckColumn(Col()))
            edit(currentIndex());
    } else if (EditorMode()) {
        // Storing must come before closing, which by itself discards the text. NoHint keeps the
        // view from moving to another cell afterwards.
        commitData(m_editor);
        closeEditor(m_editor, QAbstractItemDelegate::NoHint);
    }
}

void TqzStringGrid::SetColWidths(int col, int width)
{
    if (col >= m_fixedCols)
        setColumnWidth(qtCol(col), width);
    else
        verticalHeader()->setFixedWidth(width);
}

// Access mode keeps an editor open on the current cell, so it is opened at once if the grid has
// the focus; otherwise focusInEvent does it later.
void TqzStringGrid::SetGridMode(TqzGridEditorMode mode)
{
    if (mode == m_gridMode)
        return;
    m_gridMode = mode;
    if (mode == TqzGridEditorMode::geAccess) {
        m_options |= goAlwaysShowEditor;
        if (hasFocus() && currentIndex().isValid())
            SetEditorMode(true);
    } else {
        m_options &= ~goAlwaysShowEditor;
    }
}

void TqzStringGrid::SetFlatCheckBox(bool flat)
{
    if (flat == m_flatCheckBox)
        return;
    m_flatCheckBox = flat;
    viewport()->update();
}

QStringList TqzStringGrid::Header() const
{
    QStringList titles;
    if (m_fixedRows == 0)
        return titles;
    for (int c = 0; c < ColCount(); ++c)
        titles << Cells(c, 0);
    return titles;
}

void TqzStringGrid::SetHeader(const QStringList& titles)
{
    if (m_fixedRows == 0)
        return;
    for (int c = 0; c < std::min<int>(ColCount(), titles.size()); ++c)
        SetCells(c, 0, titles.at(c));
}

TqzGridEditStyle TqzStringGrid::GetEditStyles(int col) const
{
    if (col < 0 || col >= static_cast<int>(m_editStyles.size()))
        return TqzGridEditStyle::geSimple;
    return m_editStyles[static_cast<std::size_t>(col)];
}

void TqzStringGrid::SetEditStyles(int col, TqzGridEditStyle style)
{
    if (col < 0 || col >= static_cast<int>(m_editStyles.size()))
        return;
    m_editStyles[static_cast<std::size_t>(col)] = style;
    viewport()->update();
}

bool TqzStringGrid::isCheckColumn(int col) const
{
    return isCheckStyle(GetEditStyles(col));
}

bool TqzStringGrid::GetChecked(int col, int row) const
{
    return isCheckColumn(col) && Cells(col, row) == QLatin1String("1");
}

// Writes "1" or an empty text, so an unchecked cell also counts as null in GetIsNull. Going
// through SetEditText makes the handlers run as for typed text.
void TqzStringGrid::SetChecked(int col, int row, bool value)
{
    if (!isCheckColumn(col))
        return;
    SetEditText(col, row, value ? QStringLiteral("1") : QString());
}

bool TqzStringGrid::GetIsNull(int col, int row) const
{
    return Cells(col, row).trimmed().isEmpty();
}

// The order matters to the handlers: the first still finds the old text in the cell and gets the
// new one as argument, the second finds the new text stored.
void TqzStringGrid::SetEditText(int col, int row, const QString& value)
{
    if (OnBeforeSetEditText)
        OnBeforeSetEditText(this, col, row, value);
    SetCells(col, row, value);
    if (OnSetEditText)
        OnSetEditText(this, col, row, value);
}

void TqzStringGrid::DrawCheck(QPainter* painter, int col, int row, const QRect& rect, bool enabled) const
{
    const int w = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
    const int h = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.rect = QRect(rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - w) / 2, w, h);
    // initFrom copies the state of the whole grid; its focus and hover marks must not appear on
    // every box.
    opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange | QStyle::State_HasFocus |
                   QStyle::State_MouseOver);
    // 1 draws a checked box, 2 the partly checked one and anything else, text that is no number
    // included, an empty box.
    const int value = Cells(col, row).trimmed().toInt();
    opt.state |= value == 1 ? QStyle::State_On : value == 2 ? QStyle::State_NoChange : QStyle::State_Off;
    if (!enabled || !isEnabled()) {
        opt.state &= ~QStyle::State_Enabled;
        opt.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    painter->save();
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, painter, this);
    if (m_flatCheckBox) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(palette().color(QPalette::Base));
        // Two frames inside the box cover the style's raised border. A one-pixel pen draws a
        // rectangle one pixel larger than its size, hence the extra -1: a box 13 wide gets an
        // outer rectangle of 12, which covers exactly 13 pixels.
        painter->drawRect(opt.rect.adjusted(1, 1, -2, -2));
        painter->setPen(palette().color(QPalette::Dark));
        painter->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

// Headers stay, and one empty data row remains so that there is still a cell to stand on. The
// current cell is set again because clearing the contents resets the model.
void TqzStringGrid::Clear()
{
    setUpdatesEnabled(false);
    clearContents();
    SetRowCount(m_fixedRows + 1);
    SetCurrentCell(m_fixedCols, m_fixedRows);
    setUpdatesEnabled(true);
    viewport()->update();
}

void TqzStringGrid::InsertRow(int index)
{
    // An index beyond the end appends the row, and one in the fixed area inserts it before the
    // first data row.
    insertRow(std::clamp(qtRow(index), 0, rowCount()));
    ensureHeaderItems();
}

void TqzStringGrid::DeleteRow(int index)
{
    if (index < m_fixedRows || index >= RowCount())
        return;
    // An open editor keeps the row number it was created with, so its text must be stored before
    // the rows below move up. Editing resumes afterwards on the cell that is then current.
    const bool editing = EditorMode();
    if (editing)
        SetEditorMode(false);
    removeRow(qtRow(index));
    if (index < RowCount() - 1)
        SetRow(index);
    if (editing)
        SetEditorMode(true);
}

// Moves the items themselves, so the values from SetObjects and the row caption go along. takeItem
// hands them over to this method; without it removeRow would delete them.
void TqzStringGrid::MoveRow(int fromIndex, int toIndex)
{
    const int from = qtRow(fromIndex), to = qtRow(toIndex);
    if (from < 0 || to < 0 || from >= rowCount() || to >= rowCount() || from == to)
        return;
    QList<QTableWidgetItem*> cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << takeItem(from, c);
    QTableWidgetItem* header = takeVerticalHeaderItem(from);
    removeRow(from);
    // The row is inserted after the removal, so the target is the final position: moving row 0 of
    // A B C D to 2 leaves B C D, then B C A D.
    insertRow(to);
    for (int c = 0; c < columnCount(); ++c)
        if (cells.at(c))
            setItem(to, c, cells.at(c));
    setVerticalHeaderItem(to, header ? header : new QTableWidgetItem(QString()));
}

void TqzStringGrid::InsertCol(int index)
{
    const int at = std::clamp(qtCol(index), 0, columnCount());
    insertColumn(at);
    ensureHeaderItems();
    // The new column becomes the current one, unless the OnSelectCell handler refuses it.
    SetCol(at + m_fixedCols);
}

QStringList TqzStringGrid::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= RowCount())
        return texts;
    for (int c = 0; c < ColCount(); ++c)
        texts << Cells(c, row);
    return texts;
}

// The copy includes the fixed row and column, so a changed caption counts as a change too. It
// holds texts only, not the values from SetObjects.
void TqzStringGrid::Save()
{
    m_saveRowCount = RowCount();
    m_saveRows.assign(static_cast<std::size_t>(m_saveRowCount), QStringList());
    for (int r = 0; r < m_saveRowCount; ++r)
        m_saveRows[static_cast<std::size_t>(r)] = rowTexts(r);
}

bool TqzStringGrid::IsChanged() const
{
    if (RowCount() != m_saveRowCount)
        return true;
    for (int r = 0; r < m_saveRowCount; ++r)
        if (GetIsChangedRow(r))
            return true;
    return false;
}

// A position that was not saved reads as an empty text.
QString TqzStringGrid::GetSaveCells(int col, int row) const
{
    const QStringList saved = GetSaveRows(row);
    return col >= 0 && col < saved.size() ? saved.at(col) : QString();
}

QStringList TqzStringGrid::GetSaveRows(int row) const
{
    if (row < 0 || row >= m_saveRowCount)
        return QStringList();
    return m_saveRows[static_cast<std::size_t>(row)];
}

QStringList TqzStringGrid::GetSaveCols(int col) const
{
    QStringList texts;
    for (int r = 0; r < m_saveRowCount; ++r)
        texts << GetSaveCells(col, r);
    return texts;
}

// The whole row is compared as one joined text, so an added empty column shows as well: "a", "b"
// joins without a trailing break, while "a", "b", "" ends with one.
bool TqzStringGrid::GetIsChangedRow(int row) const
{
    const QString now = rowTexts(row).join(QLatin1String("\r\n"));
    const QString saved = GetSaveRows(row).join(QLatin1String("\r\n"));
    return now != saved;
}

bool TqzStringGrid::GetIsChangedCol(int col) const
{
    // Row 0 stands for the width of the whole copy, as all rows were saved with the same column
    // count. A column that was not there at that time counts as changed.
    if (RowCount() != m_saveRowCount || col < 0 || col >= ColCount() || col >= GetSaveRows(0).size())
        return true;
    for (int r = 0; r < m_saveRowCount; ++r)
        if (Cells(col, r) != GetSaveCells(col, r))
            return true;
    return false;
}

// An empty cell in a row or column added since Save counts as unchanged, because a position that
// was not saved also reads as empty.
bool TqzStringGrid::GetIsChangedCell(int col, int row) const
{
    return Cells(col, row) != GetSaveCells(col, row);
}

void TqzStringGrid::CopyToClipboard()
{
    if (!EditorMode())
        QApplication::clipboard()->setText(Cells(Col(), Row()));
}

// View-only check columns are left out here, so neither key nor mouse changes them. A cell holding
// 2 does not count as checked and therefore turns to 1.
void TqzStringGrid::toggleCurrentCheck()
{
    if (GetEditStyles(Col()) == TqzGridEditStyle::geCheckBox && currentIndex().isValid())
        SetChecked(Col(), Row(), !GetChecked(Col(), Row()));
}

void TqzStringGrid::GridKeyDown(QKeyEvent* event)
{
    keyPressEvent(event);
}

// Enter never reaches the base class: access mode goes one column right and stops at the last,
// Excel mode goes one row down or, with Shift, up, and normal mode opens or closes the editor.
void TqzStringGrid::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        switch (m_gridMode) {
        case TqzGridEditorMode::geAccess:
            if (Col() < ColCount() - 1)
                SetCol(Col() + 1);
            break;
        case TqzGridEditorMode::geExcel:
            if (GetEditStyles(Col()) == TqzGridEditStyle::geSimple) {
                // Closing first stores the text while the row is still the one that was edited.
                SetEditorMode(false);
                if (event->modifiers() & Qt::ShiftModifier) {
                    if (Row() > m_fixedRows)
                        SetRow(Row() - 1);
                } else if (Row() < RowCount() - 1) {
                    SetRow(Row() + 1);
                }
            }
            break;
        case TqzGridEditorMode::geNormal:
            if (EditorMode())
                SetEditorMode(false);
            else
                SetEditorMode(true);
            break;
        }
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        event->accept();
        return;
    }
    const QString typed = event->text();
    // Any printable ASCII character, from space to tilde, toggles a check cell. In a view-only
    // column the key changes nothing but is still used up, so it does not start the view's search
    // by typing.
    if (typed.size() == 1 && typed.at(0).unicode() >= 32 && typed.at(0).unicode() <= 126 &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && isCheckColumn(Col())) {
        toggleCurrentCheck();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TqzStringGrid::mousePressEvent(QMouseEvent* event)
{
    // A refused cell swallows the whole press, so neither the selection nor a check box changes.
    if (!canSelect(indexAt(event->pos())))
        return;
    QTableWidget::mousePressEvent(event);
    // The base class has already made the clicked cell current, so one click both selects a check
    // cell and toggles it.
    if (event->button() == Qt::LeftButton && indexAt(event->pos()) == currentIndex())
        toggleCurrentCheck();
}

// Qt sends the second press of a quick pair as a double click instead of a press. Toggling here
// makes each click count, so two quick clicks bring back the first state.
void TqzStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isCheckColumn(Col()) && indexAt(event->pos()) == currentIndex()) {
        if (event->button() == Qt::LeftButton)
            toggleCurrentCheck();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

void TqzStringGrid::focusInEvent(QFocusEvent* event)
{
    QTableWidget::focusInEvent(event);
    if (OnSelectCell && currentIndex().isValid()) {
        // The cell is already current, so this call only informs the handler and its answer has no
        // effect.
        bool ignored = true;
        OnSelectCell(this, Col(), Row(), ignored);
    }
    if (OnShowEditor && EditorMode())
        OnShowEditor(this, Col(), Row(), m_editor);
    if (m_gridMode == TqzGridEditorMode::geAccess && currentIndex().isValid())
        SetEditorMode(true);
}

// The base class runs first because it stores and closes the editor of the previous cell; only
// then can access mode open one on the new cell.
void TqzStringGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableWidget::currentChanged(current, previous);
    if (m_gridMode == TqzGridEditorMode::geAccess && current.isValid() && hasFocus())
        SetEditorMode(true);
}

void TqzStringGrid::showEditorContents(TqzInplaceEditor* editor)
{
    if (!OnShowEditor)
        return;
    OnShowEditor(this, editor->Col(), editor->Row(), editor);
    // The handler may have limited the text length; in a drop-list column the limit is lifted
    // again, so that it cannot cut off an item of the list.
    if (GetEditStyles(editor->Col()) == TqzGridEditStyle::geDropList)
        editor->setMaxLength(32767);
}

// Stores and closes an open editor, then turns editing off. It stays off, for the user and for
// SetEditorMode, until SetOptions sets goEditing again.
void TqzStringGrid::SearchEndEdit()
{
    SetEditorMode(false);
    SetOptions(m_options & ~goEditing);
}

// Qt emits the action when the slider has moved a full page but value() is still the old one, so
// the position can be replaced here. With a page of 10 and a value of 20, Qt's 30 becomes 25. The
// step is at least 1, or a page of 1 would not scroll.
void TqzStringGrid::halfPageScroll(QScrollBar* bar, int action)
{
    const int half = std::max(1, bar->pageStep() / 2);
    if (action == QAbstractSlider::SliderPageStepAdd)
        bar->setSliderPosition(std::min(bar->value() + half, bar->maximum()));
    else if (action == QAbstractSlider::SliderPageStepSub)
        bar->setSliderPosition(std::max(bar->value() - half, bar->minimum()));
}
