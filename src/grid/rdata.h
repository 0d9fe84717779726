#pragma once

// The data frame: runs one query of its host window and shows the result in the record grid
// or the transposed grid (one at a time, on one data source), sorts it by a title click,
// edits its records and computes column aggregates on the server.

#include "grid/qzdbgrid.h"
#include "grid/rdatahost.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"

#include <QWidget>

class QAction;
class QDateTimeEdit;
class QMenu;
class QToolBar;
class QToolButton;

// The text a data cell shows and where, by the type of its field.
struct TDataCellText
{
    QString text;
    bool isNull = false;
    bool rightAligned = false; // numbers that are not NULL
};
TDataCellText DataCellText(TqzField& field);

// The frame's aggregates: SQL function and the text shown after the quoted column name.
enum class TDataAggregate { Count, Sum, Average, Max, Min };

class TfraData : public QWidget
{
    Q_OBJECT

public:
    // The host outlives the frame.
    explicit TfraData(IDataFrameHost* host, QWidget* parent = nullptr);
    ~TfraData() override;

    // The statement as the host gave it; writing it forgets the chosen sort.
    const QString& SQL() const { return FSQL; }
    void setSQL(const QString& sql);
    // Owner "." table of the host's object ("SQL" in the SQL window).
    const QString& TableName() const { return FTableName; }
    void setTableName(const QString& name);
    // True while the record grid is shown; writing it does not switch the grids.
    bool GridType() const { return FGridType; }
    void setGridType(bool on) { FGridType = on; }
    // The chosen sort: 1-based column number as text (empty: none) and its direction.
    const QString& Sort() const { return FSort; }
    bool Desc() const { return FDesc; }

    // Builds the statement from SQL and the sort and sets the read-only state; the host
    // binds parameters afterwards.
    void Prepare();
    // Opens with the row limit of the editors' data pages. A refused statement is shown and
    // ends the caller quietly (EAbort).
    void Open();
    // The states that follow the query's open state (buttons, read-only fields, widths).
    void qryDataAfterOpenClose();
    // In the SQL window with the edit toggle down: a query of one table is made to select
    // its ROWID and gets that table to write to; any other stays without one.
    void useWritableForm();

    TqzQuery& qryData() { return m_qryData; }
    TqzQuery& qryLob() { return m_qryLob; }
    TqzDataSource& dsrTableData() { return m_dsrTableData; }
    TqzDBGridV* grdData1() const { return m_grdData1; }
    TqzDBGridH* grdData2() const { return m_grdData2; }
    // The grid shown.
    TqzAxisDBGrid& visibleGrid() const;

    QToolBar* tolLeft() const { return m_tolLeft; }
    QToolButton* btnUpdate() const { return m_btnUpdate; }
    QToolButton* btnGridType() const { return m_btnGridType; }
    QToolButton* btnExcel() const { return m_btnExcel; }
    QToolButton* btnCopy() const { return m_btnCopy; }
    QToolButton* btnCSV() const { return m_btnCSV; }
    QToolButton* btnIns() const { return m_btnIns; }
    QToolButton* btnDel() const { return m_btnDel; }
    QToolButton* btnFirst() const { return m_btnFirst; }
    QToolButton* btnPrev() const { return m_btnPrev; }
    QToolButton* btnNext() const { return m_btnNext; }
    QToolButton* btnLast() const { return m_btnLast; }
    QMenu* popRecord() const { return m_popRecord; }
    QMenu* popColumn() const { return m_popColumn; }
    QAction* mnuSort() const { return m_mnuSort; }
    QAction* mnuAggregate(TDataAggregate aggregate) const
    {
        return m_mnuAggregates[static_cast<int>(aggregate)];
    }
    QAction* mnuIns() const { return m_mnuIns; }
    QAction* mnuCopy() const { return m_mnuCopy; }
    QAction* mnuPaste() const { return m_mnuPaste; }
    QAction* mnuDel() const { return m_mnuDel; }
    QDateTimeEdit* dtpInputDate() const { return m_dtpInputDate; }

    // The record-grid column, or transposed-grid row, the column menu was last opened for.
    TColumn* SelectedColumn = nullptr;
    TRow* SelectedRow = nullptr;

    // User commands (also run by the buttons, menus and grid events).
    void grdData1TitleClick(TColumn* column);
    void grdData2TitleClick(TRow* row);
    void btnGridTypeClick();
    void btnUpdateClick();
    void btnFirstClick();
    void btnPrevClick();
    void btnNextClick();
    void btnLastClick();
    // The menu a grid offers at a point of it (mouse position in grid coordinates); null
    // for none.
    QMenu* PopupMenuAt(const TqzAxisDBGrid& grid, const QPoint& point) const;
    void popColumnPopup();
    void mnuSortClick();
    void ShowAggregate(TDataAggregate aggregate);

    // Record editing: insert, delete (asked first), copy and paste through the focused
    // control, and the cell editors behind a cell's edit button or a double click.
    void btnInsClick();
    void btnDelClick();
    void mnuCopyClick();
    void mnuPasteClick();
    void grdData1EditButtonClick();
    void dtpInputdateChange();
    void dtpInputDateCloseUp();
    // The data dictionary's type of a LOB column of the host's table ("CLOB" when unknown).
    QString LobColumnType(const QString& columnName);

    // Output of the whole result: to the clipboard as text, to a CSV file and to an Excel
    // workbook, each with its options (rdataexport.cpp).
    void btnCopyClick();
    void btnCSVClick();
    void btnExcelClick();

    // Draws a data cell of either grid: stripes, NULL mark, number alignment.
    void DrawDataCell(const TqzAxisDBGrid& grid, QPainter& painter, const QRect& rect, TqzField* field);

private:
    void buildToolBar();
    void buildMenus();
    void attachGrid(TqzAxisDBGrid& grid);
    void sortBy(TqzField* field);
    void setEditButtons(bool lobTypesOnly);
    void applyColumnWidths();
    void saveColumnWidths();
    // Posts a record being edited or inserted under the auto-commit bracket, as leaving it
    // does; a refusal raises and leaves it being edited.
    void postPendingEdit();
    void setGridsEditing(bool on);
    void closeData();
    void clearVisibleSelection();
    void navigate(void (TqzQuery::*move)());
    void runCommand(const std::function<void()>& command);
    void showGridMenu(TqzAxisDBGrid& grid, const QPoint& point);
    bool columnWidthsManaged();
    void reopenData();
    bool canWrite() const;
    void editString(TqzAxisDBGrid& grid, TqzField& field);
    void editDate(TqzAxisDBGrid& grid, TqzField& field);
    void editLob(TqzAxisDBGrid& grid, TqzField& field);
    void writeClobByStatements(TqzAxisDBGrid& grid, const QByteArray& stream, const QString& lobType);
    bool reloadForOutput(bool refresh);

    IDataFrameHost* m_host; // not owned
    QString FSQL;
    QString FTableName;
    QString m_writableRefusal; // why the SQL window's query cannot be made writable
    QString FSort;
    bool FDesc = false;
    bool FGridType = false;
    bool m_wasActive = false;
    bool m_pickerGeneralFormat = false; // the picker opened on an empty cell

    TqzQuery m_qryData;
    TqzQuery m_qryLob;
    TqzDataSource m_dsrTableData;
    TqzDBGridV* m_grdData1;
    TqzDBGridH* m_grdData2;
    QDateTimeEdit* m_dtpInputDate;
    QToolBar* m_tolLeft = nullptr;
    QToolButton* m_btnUpdate = nullptr;
    QToolButton* m_btnGridType = nullptr;
    QToolButton* m_btnExcel = nullptr;
    QToolButton* m_btnCopy = nullptr;
    QToolButton* m_btnCSV = nullptr;
    QToolButton* m_btnIns = nullptr;
    QToolButton* m_btnDel = nullptr;
    QToolButton* m_btnFirst = nullptr;
    QToolButton* m_btnPrev = nullptr;
    QToolButton* m_btnNext = nullptr;
    QToolButton* m_btnLast = nullptr;
    QMenu* m_popRecord = nullptr;
    QMenu* m_popColumn = nullptr;
    QAction* m_mnuSort = nullptr;
    QMenu* m_mnugroup = nullptr;
    QAction* m_mnuAggregates[5] = {};
    QAction* m_mnuIns = nullptr;
    QAction* m_mnuCopy = nullptr;
    QAction* m_mnuPaste = nullptr;
    QAction* m_mnuDel = nullptr;
};
