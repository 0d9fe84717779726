#pragma once

#include "platform/excel/excelvalue.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// An Excel workbook (.xlsx) in memory: made new or opened from a file (a template), changed
// through the operations below and saved to a file. The file it was opened from is never
// written to. Sheets are numbered from 0 in tab order; rows and columns from 1, as in Excel.
// Every failure raises EExcelError.
class ExcelWorkbook
{
public:
    // A new workbook with one empty sheet "Sheet1".
    ExcelWorkbook();
    // Opens an existing workbook; the file itself is only read.
    static ExcelWorkbook open(const QString& path);

    ExcelWorkbook(ExcelWorkbook&&) noexcept;
    ExcelWorkbook& operator=(ExcelWorkbook&&) noexcept;
    ~ExcelWorkbook();

    int sheetCount() const;
    QStringList sheetNames() const;
    QString sheetName(int sheet) const;
    // The sheet of that name, compared without regard to case; -1 when there is none.
    int findSheet(const QString& name) const;
    // Like findSheet, but a missing sheet is an error.
    int sheetIndex(const QString& name) const;

    // The sheet shown when the workbook opens; a template's own choice until changed.
    int activeSheet() const;
    void setActiveSheet(int sheet);

    // Adds an empty sheet before `before` (at the end when it is -1) and makes it active.
    int addSheet(const QString& name, int before = -1);
    // Copies a sheet (contents, formats, widths, its own defined names) before `before`
    // and makes the copy active. Returns the copy's number.
    int copySheet(int source, int before, const QString& name);
    void renameSheet(int sheet, const QString& name);
    // The last sheet of a workbook cannot be deleted.
    void deleteSheet(int sheet);

    void setCell(int sheet, int row, int column, const ExcelValue& value);
    void setRow(int sheet, int row, int firstColumn, const QList<ExcelValue>& values);
    // Rows of values from (row, column) on; rows may differ in length.
    void setRange(int sheet, int row, int column, const QList<QList<ExcelValue>>& rows);
    ExcelValue cell(int sheet, int row, int column) const;

    // Copies the cells of `source` to each target given by its top left cell, as Excel's
    // Copy and paste: formats, values and formulas (relative references moved, "#REF!" when
    // they leave the sheet), and the merged cells inside the source; merged cells a target
    // cuts into are split. Later targets win where targets overlap; the source is read as
    // the sheet stands before the first copy.
    void copyRange(int sheet, const ExcelRange& source, const QList<std::pair<int, int>>& targets);
    void copyRange(int sheet, const ExcelRange& source, int row, int column);
    // Whole rows first..last copied to start at each target row, with their heights and
    // row formats; whole columns likewise, with their widths and column formats.
    void copyRows(int sheet, int first, int last, const QList<int>& targetRows);
    void copyColumns(int sheet, int first, int last, const QList<int>& targetColumns);

    // The text format "@": values stay text when the user edits the cells in Excel.
    void setColumnTextFormat(int sheet, int column);
    void setRangeTextFormat(int sheet, const ExcelRange& range);
    // Width in characters, as Excel's ColumnWidth.
    void setColumnWidth(int sheet, int column, double width);

    // Writes the workbook to the file, replacing it only once every byte is written. The
    // file the workbook was opened from is refused.
    void save(const QString& path) const;

private:
    class Data;
    explicit ExcelWorkbook(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d;
};
