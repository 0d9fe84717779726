/*
 * Copies a grid of texts to the clipboard or into an Excel workbook. Both ways read cells through
 * GridTexts, a row count, a column count and a function that gives the text of a cell, so they
 * need not know the widget behind it; ListTexts makes one from a tree list. ToClipboard and
 * ToExcel handle the questions, options and messages, and leave the work to ClipboardText and
 * WriteWorkbook. A StopTest is asked before each row and can end the loop early: the clipboard
 * then keeps the rows done so far, while the workbook is not saved at all.
 */
#include "grid/gridexport.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"
#include "shell/fmain.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

const QString kClipboardDone = QStringLiteral("クリップボードに出力しました。");

// Replaces only the pair CR LF, each by one blank; a lone CR or LF stays in the text.
QString OneLine(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

// Restores the default status message from its destructor, so it happens on leaving the scope by
// any route, an exception included.
struct DefMessageAtEnd
{
    ~DefMessageAtEnd()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

// With 3 of 10 rows done the line reports 3 completed and 7 unprocessed.
QString CountLine(const GridExportStatus& status)
{
    return QStringLiteral("\n（完了 %1 件／失敗 0 件／未処理 %2 件）")
        .arg(status.done)
        .arg(status.total - status.done);
}

// The loop's test: progress in the status bar, then Escape.
GridExport::StopTest EscapeTest(int total)
{
    // The total is captured by value because the function is called after EscapeTest has returned.
    return [total](int row) {
        if (frmMain)
            frmMain->SetLoopMessage(row, total);
        ProcessLoopEvents();
        return IsEscapePressed();
    };
}

// The rule's template for the file: first with the file's extension, then as given.
QString TemplateFor(const QString& templatePath, const QString& fileName)
{
    // For "forms/list.xls" and an output "out.xlsx" this tries "forms/list.xlsx", then
    // "forms/list.xls". An empty result, when neither is a file, makes StartBook begin with a
    // blank workbook.
    if (templatePath.isEmpty())
        return {};
    const QFileInfo form(templatePath);
    const QString suffix = QFileInfo(fileName).suffix();
    const QString sameKind = form.dir().filePath(form.completeBaseName() + QLatin1Char('.') + suffix);
    if (!suffix.isEmpty() && QFileInfo(sameKind).isFile())
        return sameKind;
    return form.isFile() ? templatePath : QString();
}

// The template's block (rows 3 to R + 2 under the two header rows) copied down once per
// further block of rows, then the block's columns with every row copied across.
void RepeatBlocks(ExcelWorkbook& book, int sheet, const GridTexts& grid, int blockRows, int blockCols)
{
    if (blockRows <= 0 || blockCols <= 0)
        return;
    // Rounds up the rows below the two header rows to whole blocks. With 12 rows and blocks of 4
    // this is (12 + 4 - 3) / 4 = 3, so the block at row 3 is copied to rows 7 and 11.
    const int downs = (grid.rows + blockRows - 3) / blockRows;
    QList<std::pair<int, int>> targets;
    for (int k = 1; k < downs; ++k)
        targets.append({k * blockRows + 3, 1});
    book.copyRange(sheet, ExcelRange{3, 1, blockRows + 2, blockCols + 2}, targets);
    const int acrosses = (grid.columns + blockCols - 3) / blockCols;
    targets.clear();
    for (int k = 1; k < acrosses; ++k)
        targets.append({1, k * blockCols + 3});
    // Must follow the copy downwards, since it takes the rows made there along. The first two
    // columns are not repeated. With 2 rows or fewer, downs can be 0, and the bound of 1 still
    // covers the template's own block.
    book.copyRange(sheet, ExcelRange{1, 3, qMax(1, downs) * blockRows + 2, blockCols + 2}, targets);
}

// The workbook the grid goes into.
ExcelWorkbook StartBook(const GridTexts& grid, const QString& fileName, const GridExcelRule& rule)
{
    // An existing file takes precedence over the template, and no blocks are repeated in it. If
    // the file does not exist yet, the template is used as usual.
    if (rule.writeOverExisting && QFileInfo::exists(fileName)) {
        // The layer never saves over the file it read: it reads a copy.
        const QTemporaryDir dir;
        const QString copy = dir.filePath(QFileInfo(fileName).fileName());
        if (!dir.isValid() || !QFile::copy(fileName, copy))
            throw EExcelError(
                EExcelError::Kind::MissingFile,
                QStringLiteral("%1 を読み込めません。").arg(QDir::toNativeSeparators(fileName)));
        // The temporary folder and the copy in it are deleted on return, after open has finished.
        return ExcelWorkbook::open(copy);
    }
    const QString form = TemplateFor(rule.templatePath, fileName);
    if (form.isEmpty())
        return ExcelWorkbook();
    ExcelWorkbook book = ExcelWorkbook::open(form);
    RepeatBlocks(book, book.activeSheet(), grid, rule.blockRows, rule.blockCols);
    return book;
}

} // namespace

namespace GridExport {

// Row 0 is the header and row r is top-level item r - 1; child items are not included. The
// function keeps a pointer to the list, so the result must not be used after the list is gone.
GridTexts ListTexts(const QTreeWidget& list, int firstColumn)
{
    const QTreeWidget* tree = &list;
    return GridTexts{list.topLevelItemCount() + 1, qMax(0, list.columnCount() - firstColumn),
                     [tree, firstColumn](int r, int c) {
                         const QTreeWidgetItem* item =
                             r == 0 ? tree->headerItem() : tree->topLevelItem(r - 1);
                         return item ? item->text(c + firstColumn) : QString();
                     }};
}

QString ClipboardText(const GridTexts& grid, QChar separator, const GridClipboardRule& rule, bool titles,
                      const StopTest& stop, GridExportStatus* status)
{
    // With a title row, wanting titles starts at row 0 whatever firstRow says, and not wanting
    // them skips at least row 0. Without one, firstRow alone decides.
    int first = qMax(0, rule.firstRow);
    if (rule.titleRow)
        first = titles ? 0 : qMax(first, 1);
    const bool quote = separator == QLatin1Char(',');
    GridExportStatus local;
    local.total = qMax(0, grid.rows - first);
    QString text;
    for (int r = first; r < grid.rows; ++r) {
        if (stop && stop(r)) {
            local.stopped = true;
            break;
        }
        for (int c = 0; c < grid.columns; ++c) {
            if (c > 0)
                text += separator;
            QString cell = rule.keepLineBreaks ? grid.text(r, c) : OneLine(grid.text(r, c));
            // Only comma-separated output is quoted, and only cells that need it: a"b becomes
            // "a""b", while plain text stays bare.
            if (quote && (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) ||
                          cell.contains(QLatin1Char('\r')) || cell.contains(QLatin1Char('\n'))))
                cell = QLatin1Char('"') + cell.replace(QLatin1String("\""), QLatin1String("\"\"")) +
                       QLatin1Char('"');
            text += cell;
        }
        text += QLatin1String("\r\n");
        ++local.done;
    }
    if (status)
        *status = local;
    return text;
}

GridExportStatus WriteWorkbook(const GridTexts& grid, const QString& fileName, const StopTest& stop,
                               const GridExcelRule& rule)
{
    GridExportStatus status;
    status.total = grid.rows;
    ExcelWorkbook book = StartBook(grid, fileName, rule);
    const int sheet = book.activeSheet();
    for (const auto& [column, width] : rule.columnWidths)
        book.setColumnWidth(sheet, column, width);
    for (int r = 0; r < grid.rows; ++r) {
        // Returns before save, so a stopped export leaves any existing file of that name as it
        // was.
        if (stop && stop(r)) {
            status.stopped = true;
            return status;
        }
        QList<ExcelValue> values;
        values.reserve(grid.columns);
        for (int c = 0; c < grid.columns; ++c)
            values.append(ExcelValue(OneLine(grid.text(r, c))));
        // The workbook counts rows and columns from 1, the grid from 0, so grid row 0 lands in row
        // 1.
        book.setRow(sheet, r + 1, 1, values);
        ++status.done;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
    return status;
}

bool ToClipboard(const GridTexts& grid, QWidget* window, const GridClipboardRule& rule)
{
    bool titles =
        rule.titleRow && (AppOption.PasteTitle == tmColumnName || AppOption.PasteTitle == tmComment);
    bool comma = AppOption.PasteColumn == 1;
    if (AppOption.PasteDialog) {
        // The check list holds pointers to the local flags, so the user's ticks arrive directly in
        // titles and comma. The heading check is offered only for a grid with a title row.
        TqzCheckList checks;
        if (rule.titleRow)
            checks.push_back({QStringLiteral("見出しを出力する"), &titles});
        checks.push_back({QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma});
        if (ShowCheckMessageBox(QStringLiteral("結果をクリップボードにコピーしますか？"),
                                MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return false;
    }
    // Reached only when the user has not declined, so a refused copy leaves the stored separator
    // unchanged. The heading choice applies to this copy only.
    AppOption.PasteColumn = comma ? 1 : 0;

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    GridExportStatus status;
    const QString text = ClipboardText(
        grid, comma ? QLatin1Char(',') : QLatin1Char('\t'), rule, titles,
        rule.escapeStops ? EscapeTest(qMax(0, grid.rows - rule.firstRow)) : StopTest(), &status);
    clipboard->setText(text);

    // A stopped copy always says how far it got.
    if (status.stopped) {
        DefMessageAtEnd end;
        ShowMessageBox(kClipboardDone + CountLine(status), MB_OK | MB_ICONWARNING);
    } else if (AppOption.PasteCompDialog) {
        DefMessageAtEnd end;
        ShowMessageBox(kClipboardDone, MB_OK | MB_ICONINFORMATION);
    } else if (frmMain) {
        frmMain->ShowMessage(kClipboardDone, window ? window->window() : nullptr);
    }
    return true;
}

// Returns true only for a saved workbook; a cancelled file dialog and a stopped export both give
// false. Exceptions from WriteWorkbook pass through to the caller.
bool ToExcel(QWidget* parent, const GridTexts& grid, const QString& stem, const GridExcelRule& rule)
{
    const QString fileName = AskExcelSaveFile(parent, AppOption.ExcelDir, stem);
    if (fileName.isEmpty())
        return false;

    GridExportStatus status;
    {
        // The inner scope ends the wait cursor object and restores the status bar before a message
        // box below opens.
        DefMessageAtEnd end;
        TqzSqlWaitCursor wait;
        status = WriteWorkbook(grid, fileName, rule.escapeStops ? EscapeTest(grid.rows) : StopTest(), rule);
    }
    if (status.stopped) {
        ShowMessageBox(QStringLiteral("出力を中断しました。ファイルは保存されていません。") +
                           CountLine(status),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowMessageBox(rule.doneText, MB_OK | MB_ICONINFORMATION);
    // The folder is remembered only after a successful save, with a trailing slash.
    if (rule.rememberFolder)
        AppOption.ExcelDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    return true;
}

} // namespace GridExport
