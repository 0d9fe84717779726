#pragma once

// A table of texts written to the clipboard or to a workbook, for windows that show their
// results in a grid or a list.

#include <QString>

#include <functional>

class QWidget;

// The texts to write: rows × columns cells read through `text`.
struct GridTexts
{
    int rows = 0;
    int columns = 0;
    std::function<QString(int row, int column)> text;
};

// How far a write got: rows written of the rows asked for, and whether Escape stopped it.
struct GridExportStatus
{
    int done = 0;
    int total = 0;
    bool stopped = false;
};

namespace GridExport {

// Asked before each row; true stops the write there.
using StopTest = std::function<bool(int row)>;

// Rows firstRow.. as clipboard text: the cells joined by `separator` (nothing after the last
// cell, no quoting), CR LF after each row; a CR LF inside a cell becomes a blank.
QString ClipboardText(const GridTexts& grid, int firstRow, QChar separator, const StopTest& stop,
                      GridExportStatus* status = nullptr);

// Writes every cell, cell (r, c) to sheet cell (r + 1, c + 1) of the active sheet, into a new
// workbook, or into the workbook at templatePath when one is given, and saves it as
// fileName. The file is replaced only when every row was written; a stopped write leaves
// any old file as it was. Excel errors are raised (EExcelError).
GridExportStatus WriteWorkbook(const GridTexts& grid, const QString& fileName, const StopTest& stop,
                               const QString& templatePath = {});

// The clipboard command: separator from the options (and the question when it is asked),
// rows firstRow.. with progress in the status bar until Escape; the rows done go to the
// clipboard and the user is told, with the count line when Escape stopped it. False when the
// user declined.
bool ToClipboard(const GridTexts& grid, int firstRow, QWidget* window);

// The Excel command: asks for the file (proposed: the Excel folder + stem, made unique),
// writes it and tells the user; after Escape the old file stays and the user is told that
// nothing was saved. False when nothing was written.
bool ToExcel(QWidget* parent, const GridTexts& grid, const QString& stem, const QString& templatePath = {});

} // namespace GridExport
