#include "grid/gridexport.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/excel/excelworkbook.h"
#include "shell/fmain.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

namespace {

const QString kClipboardDone = QStringLiteral("クリップボードに出力しました。");

QString OneLine(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

struct DefMessageAtEnd
{
    ~DefMessageAtEnd()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

QString CountLine(const GridExportStatus& status)
{
    return QStringLiteral("\n（完了 %1 件／失敗 0 件／未処理 %2 件）")
        .arg(status.done)
        .arg(status.total - status.done);
}

// The loop's test: progress in the status bar, then Escape.
GridExport::StopTest EscapeTest(int total)
{
    return [total](int row) {
        if (frmMain)
            frmMain->SetLoopMessage(row, total);
        QCoreApplication::processEvents();
        return IsEscapePressed();
    };
}

} // namespace

namespace GridExport {

QString ClipboardText(const GridTexts& grid, int firstRow, QChar separator, const StopTest& stop,
                      GridExportStatus* status)
{
    GridExportStatus local;
    local.total = qMax(0, grid.rows - firstRow);
    QString text;
    for (int r = qMax(0, firstRow); r < grid.rows; ++r) {
        if (stop && stop(r)) {
            local.stopped = true;
            break;
        }
        for (int c = 0; c < grid.columns; ++c) {
            if (c > 0)
                text += separator;
            text += OneLine(grid.text(r, c));
        }
        text += QLatin1String("\r\n");
        ++local.done;
    }
    if (status)
        *status = local;
    return text;
}

GridExportStatus WriteWorkbook(const GridTexts& grid, const QString& fileName, const StopTest& stop,
                               const QString& templatePath)
{
    GridExportStatus status;
    status.total = grid.rows;
    ExcelWorkbook book = templatePath.isEmpty() ? ExcelWorkbook() : ExcelWorkbook::open(templatePath);
    const int sheet = book.activeSheet();
    for (int r = 0; r < grid.rows; ++r) {
        if (stop && stop(r)) {
            status.stopped = true;
            return status;
        }
        QList<ExcelValue> values;
        values.reserve(grid.columns);
        for (int c = 0; c < grid.columns; ++c)
            values.append(ExcelValue(OneLine(grid.text(r, c))));
        book.setRow(sheet, r + 1, 1, values);
        ++status.done;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
    return status;
}

bool ToClipboard(const GridTexts& grid, int firstRow, QWidget* window)
{
    bool comma = AppOption.PasteColumn == 1;
    if (AppOption.PasteDialog) {
        const TqzCheckList checks{{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
        if (ShowCheckMessageBox(QStringLiteral("結果をクリップボードにコピーしますか？"),
                                MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return false;
    }
    AppOption.PasteColumn = comma ? 1 : 0;

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    GridExportStatus status;
    const QString text = ClipboardText(grid, firstRow, comma ? QLatin1Char(',') : QLatin1Char('\t'),
                                       EscapeTest(qMax(0, grid.rows - firstRow)), &status);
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

bool ToExcel(QWidget* parent, const GridTexts& grid, const QString& stem, const QString& templatePath)
{
    const QString fileName = AskExcelSaveFile(parent, AppOption.ExcelDir, stem);
    if (fileName.isEmpty())
        return false;

    GridExportStatus status;
    {
        DefMessageAtEnd end;
        TqzSqlWaitCursor wait;
        status = WriteWorkbook(grid, fileName, EscapeTest(grid.rows), templatePath);
    }
    if (status.stopped) {
        ShowMessageBox(QStringLiteral("出力を中断しました。ファイルは保存されていません。") +
                           CountLine(status),
                       MB_OK | MB_ICONWARNING);
        return false;
    }
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
    AppOption.ExcelDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    return true;
}

} // namespace GridExport
