#pragma once

// The two record grids on one machinery (TqzAxisDBGrid): the record grid shows one row per
// record and one column per field, the transposed grid one column per record and one row per
// field. Each adds its field model (columns or rows), its typed events and names, and what
// it lays out and sizes differently.

#include "grid/qzdbgridaxis.h"

#include <functional>
#include <memory>

class TqzDBGridV : public TqzAxisDBGrid
{
    Q_OBJECT

public:
    explicit TqzDBGridV(QWidget* parent = nullptr);
    ~TqzDBGridV() override;

    TDBGridColumns& Columns() { return *m_columns; }

    // Data rows that fit completely below the title row.
    int VisibleRowCount() const { return VisibleRecordCount(); }
    int RawToDataColumn(int rawCol) const { return rawCol - IndicatorOffset(); }
    TColumn* currentColumn() const { return static_cast<TColumn*>(currentItem()); }

    // The rectangular selection: selected records (SelectedRows) times the data columns
    // from ColStart to ColEnd, or every column while AllColumnsSelected.
    TBookmarkList& SelectedRows() const { return selectedRecords(); }
    int ColStart() const { return fieldRangeStart(); }
    int ColEnd() const { return fieldRangeEnd(); }
    void setColStart(int value) { setFieldRangeStart(value); }
    void setColEnd(int value) { setFieldRangeEnd(value); }

    void GoToColumn(int rawCol, int direction) { GoToField(rawCol, direction); }
    void TabToColumn(bool forward) { TabToField(forward); }

    // Writes the standard text of the column's field into the cell, for drawing handlers.
    void DefaultDrawColumnCell(QPainter& painter, const QRect& rect, int dataCol, TColumn& column,
                               TGridDrawState state);

    std::function<void(QPainter&, const QRect&, int dataCol, TColumn&, TGridDrawState)> OnDrawColumnCell;
    std::function<void()> OnColEnter;
    std::function<void()> OnColExit;
    std::function<void(TColumn*)> OnCellClick;
    std::function<void(TColumn*)> OnTitleClick;
    std::function<void(int fromDataCol, int toDataCol)> OnColumnMoved;

    void setItemPixelWidth(int dataIndex, int width) override;

protected:
    TGridItems& items() const override { return *m_columns; }
    void layoutFieldLines(std::vector<int>& extents) override;
    bool isTabStop(int dataIndex) const override;
    void columnSized(int rawCol, int width) override;
    void fireDrawItemCell(QPainter& painter, const QRect& rect, int dataIndex, TGridItem& item,
                          TGridDrawState state) override;
    void fireFieldEnter() override;
    void fireFieldExit() override;
    void fireTitleClick(TGridItem* item) override;
    void fireCellClick(TGridItem* item) override;
    void fireItemMoved(int fromDataIndex, int toDataIndex) override;

private:
    std::unique_ptr<TDBGridColumns> m_columns;
};

class TqzDBGridH : public TqzAxisDBGrid
{
    Q_OBJECT

public:
    explicit TqzDBGridH(QWidget* parent = nullptr);
    ~TqzDBGridH() override;

    TDBGridRows& Rows() { return *m_rows; }

    int RawToDataRow(int rawRow) const { return rawRow - IndicatorOffset(); }
    // The pixel width of a raw column.
    int GetColWidth(int rawCol) const { return ColWidths(rawCol); }
    TRow* currentRow() const { return static_cast<TRow*>(currentItem()); }

    // The rectangular selection: selected records (SelectedCols) times the data rows from
    // RowStart to RowEnd, or every row while AllRowsSelected.
    TBookmarkList& SelectedCols() const { return selectedRecords(); }
    int RowStart() const { return fieldRangeStart(); }
    int RowEnd() const { return fieldRangeEnd(); }
    void setRowStart(int value) { setFieldRangeStart(value); }
    void setRowEnd(int value) { setFieldRangeEnd(value); }

    void GoToRow(int rawRow, int direction) { GoToField(rawRow, direction); }
    void TabToRow(bool forward) { TabToField(forward); }

    void DefaultDrawRowCell(QPainter& painter, const QRect& rect, int dataRow, TRow& row,
                            TGridDrawState state);

    std::function<void(QPainter&, const QRect&, int dataRow, TRow&, TGridDrawState)> OnDrawRowCell;
    std::function<void()> OnRowEnter;
    std::function<void()> OnRowExit;
    std::function<void(TRow*)> OnCellClick;
    std::function<void(TRow*)> OnTitleClick;
    std::function<void(int fromDataRow, int toDataRow)> OnRowMoved;

protected:
    TGridItems& items() const override { return *m_rows; }
    void layoutFieldLines(std::vector<int>& extents) override;
    bool isTabStop(int) const override { return true; }
    void columnSized(int rawCol, int width) override;
    void fireDrawItemCell(QPainter& painter, const QRect& rect, int dataIndex, TGridItem& item,
                          TGridDrawState state) override;
    void fireFieldEnter() override;
    void fireFieldExit() override;
    void fireTitleClick(TGridItem* item) override;
    void fireCellClick(TGridItem* item) override;
    void fireItemMoved(int fromDataIndex, int toDataIndex) override;

private:
    std::unique_ptr<TDBGridRows> m_rows;
};
