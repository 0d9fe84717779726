#pragma once

// A table of texts written to the clipboard or to a workbook, for windows that show their
// results in a grid or a list.

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class QTreeWidget;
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

// How a window's clipboard text is made. The defaults: cells joined by the separator, a CR LF
// inside a cell made one blank, Escape stopping the copy. With the comma, a value holding a
// comma, a double quote or a line break always goes in double quotes with its quotes doubled,
// so the columns stay apart when pasted.
struct GridClipboardRule
{
    // The rows before it are left out (a header row the copy skips).
    int firstRow = 0;
    // Row 0 holds the column titles, copied when headings are wanted: the option PasteTitle,
    // asked with "見出しを出力する" when the question is asked.
    bool titleRow = false;
    // A CR LF inside a value stays as it is.
    bool keepLineBreaks = false;
    bool escapeStops = true;
};

// How a window's workbook is written.
struct GridExcelRule
{
    // A workbook to start from, looked for first with the extension of the file written, then
    // as given; a new workbook when neither exists.
    QString templatePath;
    // The template's first block - two header rows and columns around blockRows data rows and
    // blockCols data columns - is copied down and then across until the grid fits. With 0 or
    // less the template is used as it stands.
    int blockRows = 0;
    int blockCols = 0;
    // A file already at the target is written over, its sheet kept, instead of starting anew.
    bool writeOverExisting = false;
    // Widths of sheet columns (from 1), in characters.
    QList<QPair<int, double>> columnWidths;
    QString doneText = QStringLiteral("ファイルに出力しました。");
    // The Excel folder option becomes the folder written to.
    bool rememberFolder = true;
    bool escapeStops = true;
};

namespace GridExport {

// Asked before each row; true stops the write there.
using StopTest = std::function<bool(int row)>;

// The list's column captions as row 0 and its rows below; the columns before firstColumn are
// left out.
GridTexts ListTexts(const QTreeWidget& list, int firstColumn = 0);

// The rows the rule copies as clipboard text: the cells joined by `separator` (nothing after
// the last cell), CR LF after each row. `titles` copies the title row of a rule that has one.
QString ClipboardText(const GridTexts& grid, QChar separator, const GridClipboardRule& rule, bool titles,
                      const StopTest& stop, GridExportStatus* status = nullptr);

// Writes every cell, cell (r, c) to sheet cell (r + 1, c + 1) of the active sheet (a CR LF
// in a cell made one blank), into the workbook the rule starts from, and saves it as
// fileName. The file is replaced only when every row was written; a stopped write leaves
// any old file as it was. Excel errors are raised (EExcelError).
GridExportStatus WriteWorkbook(const GridTexts& grid, const QString& fileName, const StopTest& stop,
                               const GridExcelRule& rule = {});

// The clipboard command: separator (and headings) from the options and the question when it
// is asked, the rows with progress in the status bar until Escape; the rows done go to the
// clipboard and the user is told, with the count line when Escape stopped it. False when the
// user declined.
bool ToClipboard(const GridTexts& grid, QWidget* window, const GridClipboardRule& rule = {});

// The Excel command: asks for the file (proposed: the Excel folder + stem, made unique),
// writes it and tells the user; after Escape the old file stays and the user is told that
// nothing was saved. False when nothing was written.
bool ToExcel(QWidget* parent, const GridTexts& grid, const QString& stem, const GridExcelRule& rule = {});

} // namespace GridExport
