#pragma once

// The machinery both record grids share, on either axis: the records of the data link's
// record window along one axis (rows of the record grid, columns of the transposed grid) and
// the fields along the other, a title line of captions before the records and an indicator
// line before the fields. Everything is kept in record lines and field lines; only the
// geometry, the scroll bars and the few places where the two grids behave differently ask
// the axis. It stores no values: it paints the records of its data link's window, which
// holds exactly the records that fit on the screen.

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgridcolumns.h"
#include "platform/db/qzquery.h"
#include "shell/editcommands.h"

#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QScrollBar;
class TDBGridInplaceEdit;

// Draw state of a cell.
enum TGridDrawStateFlag { gdSelected = 1, gdFocused = 2, gdFixed = 4 };
using TGridDrawState = int;

// Where the records of a grid go.
enum class TGridAxis { RecordsAsRows, RecordsAsColumns };

class TqzAxisDBGrid : public TqzCustomDBGrid, public TqzRecordGridSelection
{
    Q_OBJECT

public:
    TqzAxisDBGrid(TGridAxis axis, QWidget* parent);
    ~TqzAxisDBGrid() override;

    bool isTransposed() const override { return m_axis == TGridAxis::RecordsAsColumns; }
    void setOptions(TDBGridOptions options) override;

    // Raw lines count the indicator line (before the fields) and the title line (before
    // the records); in raw rows and columns they are swapped by the axis.
    int IndicatorOffset() const { return m_indicatorOffset; }
    int TitleOffset() const { return m_titleOffset; }
    int RowCount() const { return isTransposed() ? fieldLineCount() : m_recordLines; }
    int ColCount() const { return isTransposed() ? m_recordLines : fieldLineCount(); }
    int Row() const { return isTransposed() ? m_fieldLine : m_recordLine; }
    int Col() const { return isTransposed() ? m_recordLine : m_fieldLine; }
    int ColWidths(int rawCol) const;
    int RowHeights(int rawRow) const;
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    QRect GetCellRect(int rawCol, int rawRow) const;
    // The raw cell (column, row) at a point; (-1, -1) outside every cell.
    QPoint MouseCoord(const QPoint& point) const;
    // Records that fit completely beside the title line.
    int VisibleRecordCount() const;

    int FieldCount() const;
    TqzField* GetFields(int fieldIndex) const;
    bool ValidFieldIndex(int fieldIndex) const { return GetFields(fieldIndex) != nullptr; }
    TqzField* SelectedField() const;
    void setSelectedField(TqzField* field);
    void setSelectedIndex(int dataIndex);
    TGridItem* currentItem() const override;

    // The raw cell under the last mouse press.
    QPoint SelectedCell() const { return m_selectedCell; }
    // The clipboard text of the selected records; copySelection puts it on the clipboard.
    QString SelectionText();
    void copySelection() override;

    // The key-down handling of the grid and of the keys its editor passes on, inside the
    // auto-commit bracket; errors of the data set propagate.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

    void GoToNextRecord(bool select);
    void GoToPriorRecord(bool select);
    void MoveWithSelection(bool select, int distance);
    void ClearRowSelection();
    // Selects every record, and every field line as the selected range (the edit menu's
    // select all), with the hourglass shown.
    void SelectAllRecords() override;
    bool ConfirmDelete();
    bool EditorMode() const;
    void setEditorMode(bool on);
    TDBGridInplaceEdit* InplaceEditor() const { return m_editor; }
    QScrollBar* verticalScrollBar() const { return m_vbar; }
    QScrollBar* horizontalScrollBar() const { return m_hbar; }

    void DefaultDrawDataCell(QPainter& painter, const QRect& rect, TqzField* field, TGridDrawState state);
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on) { m_defaultDrawing = on; }

    // Events; an unassigned one is skipped.
    std::function<void(QPainter&, const QRect&, TqzField*, TGridDrawState)> OnDrawDataCell; // default items
    std::function<void(int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void()> OnDblClick;
    std::function<void()> OnEditButtonClick;

    // The base grid's hooks.
    void updateLayout() override;
    void invalidateItem(int dataIndex) override;
    void invalidateCurrentRecord() override;
    void linkActiveChanged(bool active) override;
    void linkDataChanged() override;
    void linkEditingChanged() override;
    void linkRecordChanged(TqzField* field) override;
    void linkUpdateData() override;
    bool linkFocusField(TqzField* field) override;
    bool canEditModify() override;
    void gridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    TEditStyle editStyle() override;
    int editMaxLength() override;
    void editButtonClick() override;

protected:
    // The field model of the concrete grid: its columns or its rows.
    virtual TGridItems& items() const = 0;
    // What the concrete grid lays out beyond the shared steps: the extent of every field
    // line, in data-index order, and the width of the title line of the transposed grid.
    virtual void layoutFieldLines(std::vector<int>& extents) = 0;
    // Whether a field line can take the focus by Tab.
    virtual bool isTabStop(int dataIndex) const = 0;
    // The typed events of the concrete grids.
    virtual void fireDrawItemCell(QPainter&, const QRect&, int /*dataIndex*/, TGridItem&, TGridDrawState) {}
    virtual void fireFieldEnter() {}
    virtual void fireFieldExit() {}
    virtual void fireTitleClick(TGridItem*) {}
    virtual void fireCellClick(TGridItem*) {}
    virtual void fireItemMoved(int /*fromDataIndex*/, int /*toDataIndex*/) {}
    // The user dragged the right edge of a raw column to a new width.
    virtual void columnSized(int rawCol, int width) = 0;

    // The field move: moves to a field line (clamped, skipping empty lines in the given
    // direction), fires the exit and enter events and runs the selection step.
    void GoToField(int fieldLine, int direction);
    void TabToField(bool forward);
    int currentFieldLine() const { return m_fieldLine; }
    int fieldLineCount() const { return static_cast<int>(m_visibleItems.size()) + m_indicatorOffset; }
    int firstDataField() const { return m_indicatorOffset; }
    TGridItem* visibleItem(int dataIndex) const;
    int visibleItemCount() const { return static_cast<int>(m_visibleItems.size()); }
    int titleLineWidth() const { return m_titleLineWidth; }
    void setTitleLineWidth(int width) { m_titleLineWidth = width; }
    // The field range of the rectangular selection, as data indices.
    int fieldRangeStart() const { return m_fieldStart; }
    int fieldRangeEnd() const { return m_fieldEnd; }
    void setFieldRangeStart(int value) { m_fieldStart = value; }
    void setFieldRangeEnd(int value) { m_fieldEnd = value; }
    // The whole-record flag of this grid's class.
    bool allFieldsSelected() const;
    void setAllFieldsSelected(bool on) const;
    void moveItem(int fromDataIndex, int toDataIndex);
    void handleErrors(const std::function<void()>& handler);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class PressScope;
    // A raw cell as (field line, record line).
    struct Lines
    {
        int field = -1;
        int record = -1;
    };
    Lines toLines(int rawCol, int rawRow) const;
    QPoint toRaw(int fieldLine, int recordLine) const;

    void rebuildLayout();
    void syncDefaultItems();
    void measureLines();
    void SyncRecordCount();
    void SyncCurrentRecord();
    void SyncScrollBar();
    void syncFieldBar();
    void scrollFieldIntoView();
    void stepFieldLine(int step);
    void placeEditor();
    void showEditor();
    void hideEditor();
    void refreshEditor();
    void editorTextEdited(const QString& text);
    void recordBarAction(int action);
    void recordBarReleased();
    QScrollBar* recordBar() const { return isTransposed() ? m_hbar : m_vbar; }
    QScrollBar* fieldBar() const { return isTransposed() ? m_vbar : m_hbar; }

    void leaveGrid();
    void mousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point,
                    bool doubleClick);
    bool sizingEdge(const QPoint& point, int& rawCol) const;
    void fieldMoved(Qt::KeyboardModifiers modifiers);
    bool takeFocus();
    bool multiSelect() const { return (options() & dgMultiSelect) != 0; }

    // Geometry along each screen axis.
    int fixedCols() const { return isTransposed() ? m_titleOffset : m_indicatorOffset; }
    int fixedRows() const { return isTransposed() ? m_indicatorOffset : m_titleOffset; }
    int leftCol() const { return isTransposed() ? m_titleOffset : m_firstField; }
    int topRow() const { return isTransposed() ? m_firstField : m_titleOffset; }
    int colPitch(int rawCol) const;
    int fixedWidth() const;
    int fixedHeight() const;
    int clientRight() const;
    int clientBottom() const;
    int fieldAxisRoom() const;
    int fieldPitch(int fieldLine) const;
    int fieldExtent(int fieldLine) const;

    void drawCell(QPainter& painter, int rawCol, int rawRow, const QRect& rect, TGridDrawState state);
    void drawIndicator(QPainter& painter, int dataRecord, const QRect& rect);
    bool isCellHighlighted(TGridDrawState state) const;

    TGridAxis m_axis;
    std::vector<int> m_visibleItems; // item index per data index
    std::vector<int> m_fieldExtents; // pixel extent per data index (width or height)
    QScrollBar* m_vbar;              // owned by the grid (child widget)
    QScrollBar* m_hbar;
    TDBGridInplaceEdit* m_editor;
    int m_indicatorOffset = 1;
    int m_titleOffset = 1;
    int m_recordLines = 2; // the title line and the records shown
    int m_recordLine = 1;  // current raw record line
    int m_fieldLine = 1;   // current raw field line
    int m_firstField = 1;  // first raw field line shown
    int m_selRecordLine = -1;
    int m_defaultRowHeight = 18;
    int m_titleHeight = 18;
    int m_titleLineWidth = 64; // the transposed grid's title column
    int m_updateLock = 0;
    bool m_inFieldExit = false;
    bool m_editorShown = false;
    bool m_forwardingKey = false; // a typed character on its way to the cell editor
    bool m_defaultDrawing = true;
    int m_fieldStart = 0;
    int m_fieldEnd = 0;
    bool m_selecting = false;
    TBookmark m_selectionAnchor;
    QPoint m_selectedCell{-1, -1};
    int m_resizeCol = -1; // raw column whose right edge the mouse drags
    int m_dragField = -1; // data index whose title the mouse pressed
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
    int m_resizeWidth = -1; // the dragged width while the drag lasts
    // The key or mouse press under way (-1 for the mouse): what the selection steps read as
    // the key state.
    Qt::KeyboardModifiers m_keyState;
    int m_keyInProgress = 0;
};
