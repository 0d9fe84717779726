#pragma once

// The record grid: one row per record of a data set, one column per field, a title row of
// captions and an indicator column at the left. It stores no values: it paints the records
// of its data link's record window, which holds exactly the rows that fit on the screen, so
// a result of any size costs one screen of records to show.

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgridcolumns.h"
#include "platform/db/qzquery.h"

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

class TqzDBGridV : public TqzCustomDBGrid
{
    Q_OBJECT

public:
    explicit TqzDBGridV(QWidget* parent = nullptr);
    ~TqzDBGridV() override;

    bool isTransposed() const override { return false; }

    TDBGridColumns& Columns() { return *m_columns; }
    void setOptions(TDBGridOptions options) override;

    // Raw columns count the indicator column, raw rows the title row.
    int IndicatorOffset() const { return m_indicatorOffset; }
    int TitleOffset() const { return m_titleOffset; }
    int RowCount() const { return m_rowCount; }
    int ColCount() const { return static_cast<int>(m_visibleColumns.size()) + m_indicatorOffset; }
    int Row() const { return m_row; }
    int Col() const { return m_col; }
    int ColWidths(int rawCol) const;
    int RowHeights(int rawRow) const;
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    // Data rows that fit completely below the title row.
    int VisibleRowCount() const;
    QRect GetCellRect(int rawCol, int rawRow) const;
    // The raw cell at a point; (-1, -1) outside every cell.
    QPoint MouseCoord(const QPoint& point) const;
    int RawToDataColumn(int rawCol) const { return rawCol - m_indicatorOffset; }

    int FieldCount() const;
    TqzField* GetFields(int fieldIndex) const;
    bool ValidFieldIndex(int fieldIndex) const { return GetFields(fieldIndex) != nullptr; }
    TqzField* SelectedField() const;
    void setSelectedField(TqzField* field);
    void setSelectedIndex(int dataColumn);
    TColumn* currentColumn() const;

    // The rectangular selection: selected records (SelectedRows) times the data columns
    // from ColStart to ColEnd, or every column while AllColumnsSelected.
    TBookmarkList& SelectedRows() const { return selectedRecords(); }
    int ColStart() const { return m_colStart; }
    int ColEnd() const { return m_colEnd; }
    void setColStart(int value) { m_colStart = value; }
    void setColEnd(int value) { m_colEnd = value; }
    QPoint SelectedCell() const { return m_selectedCell; }
    // The clipboard text of the selected records; copySelection puts it on the clipboard.
    QString SelectionText();
    void copySelection() override;

    // The key-down handling of the grid and of the keys its editor passes on, inside the
    // auto-commit bracket; errors of the data set propagate.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

    // Moves and record commands of the keyboard.
    void GoToColumn(int rawCol, int direction);
    void GoToNextRecord(bool select);
    void GoToPriorRecord(bool select);
    void TabToColumn(bool forward);
    void MoveWithSelection(bool select, int distance);
    void ClearRowSelection();
    bool ConfirmDelete();
    bool EditorMode() const;
    void setEditorMode(bool on);
    TDBGridInplaceEdit* InplaceEditor() const { return m_editor; }
    QScrollBar* verticalScrollBar() const { return m_vbar; }

    // Write the standard text of the column's field (or of the field) into the cell, for
    // drawing handlers.
    void DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int dataCol, TColumn& column,
                               TGridDrawState state);
    void DefaultDrawDataCell(QPainter& painter, const QRect& rect, TqzField* field, TGridDrawState state);
    // Whether the grid writes the cell texts itself before the drawing events.
    bool DefaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on) { m_defaultDrawing = on; }

    // Events; an unassigned one is skipped.
    std::function<void(QPainter&, const QRect&, TqzField*, TGridDrawState)> OnDrawDataCell; // default columns
    std::function<void(QPainter&, const QRect&, int dataCol, TColumn&, TGridDrawState)> OnDrawColumnCell;
    std::function<void(int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void()> OnColEnter;
    std::function<void()> OnColExit;
    std::function<void(TColumn*)> OnCellClick;
    std::function<void(TColumn*)> OnTitleClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnEditButtonClick;
    std::function<void(int fromDataCol, int toDataCol)> OnColumnMoved;

    // The base grid's hooks.
    void updateLayout() override;
    void invalidateItem(int dataIndex) override;
    void setItemPixelWidth(int dataIndex, int width) override;
    void invalidateCurrentRecord() override;
    void linkActiveChanged(bool active) override;
    void linkDataChanged() override;
    void linkEditingChanged() override;
    void linkRecordChanged(TqzField* field) override;
    void linkUpdateData() override;
    bool linkFocusField(TqzField* field) override;
    bool canEditModify() override;
    void gridKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    TGridItem* currentItem() const override { return currentColumn(); }
    TEditStyle editStyle() override;
    int editMaxLength() override;
    void editButtonClick() override;

protected:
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
    void rebuildLayout();
    void syncDefaultColumns();
    void applyColumnLayout();
    void measureRows();
    void SyncRowCount();
    void SyncCurrentRow();
    void SyncScrollBar();
    void syncHorizontalBar();
    void scrollColumnIntoView();
    void placeEditor();
    void showEditor();
    void hideEditor();
    void refreshEditor();
    void editorTextEdited(const QString& text);
    void vbarAction(int action);
    void vbarReleased();

    void moveColumn(int fromDataCol, int toDataCol);
    void handleErrors(const std::function<void()>& handler);
    void leaveGrid();
    void mousePress(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& point,
                    bool doubleClick);
    void columnMoved(Qt::KeyboardModifiers modifiers);
    bool takeFocus();
    bool multiSelect() const { return (options() & dgMultiSelect) != 0; }
    int firstDataColumn() const { return m_indicatorOffset; }
    int dataLeft() const;
    int dataWidth() const;
    int firstDataRowTop() const;

    void drawCell(QPainter& painter, int rawCol, int rawRow, const QRect& rect, TGridDrawState state);
    void drawIndicator(QPainter& painter, int dataRow, const QRect& rect);
    bool isCellHighlighted(TGridDrawState state) const;

    std::unique_ptr<TDBGridColumns> m_columns;
    std::vector<int> m_visibleColumns; // column index per data column
    std::vector<int> m_columnWidths;   // pixel width per data column
    QScrollBar* m_vbar;                // owned by the grid (child widget)
    QScrollBar* m_hbar;
    TDBGridInplaceEdit* m_editor;
    int m_indicatorOffset = 1;
    int m_titleOffset = 1;
    int m_rowCount = 2;
    int m_row = 1;
    int m_col = 1;
    int m_leftCol = 1; // first raw data column shown
    int m_selRow = -1;
    int m_defaultRowHeight = 18;
    int m_titleHeight = 18;
    int m_updateLock = 0;
    bool m_inColExit = false;
    bool m_editorShown = false;
    bool m_defaultDrawing = true;
    int m_colStart = 0;
    int m_colEnd = 0;
    bool m_selecting = false;
    TBookmark m_selectionAnchor;
    QPoint m_selectedCell{-1, -1};
    int m_resizeColumn = -1; // data column whose right border the mouse drags
    int m_dragColumn = -1;   // data column whose title the mouse pressed
    int m_resizeStartX = 0;
    int m_resizeStartWidth = 0;
    // The key or mouse press under way (-1 for the mouse): what the selection steps read as
    // the key state.
    Qt::KeyboardModifiers m_keyState;
    int m_keyInProgress = 0;
};
