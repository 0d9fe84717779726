#include "monitor/statementlistoutput.h"

#include "common/qzconst.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/excel/excelworkbook.h"
#include "shell/fmain.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTreeWidget>

namespace {

const QString kDone = QStringLiteral("クリップボードに出力しました。");

// A statement over several lines goes into one cell or one clipboard line.
QString OneLine(const QString& text)
{
    QString line = text;
    return line.replace(QLatin1String("\r\n"), QLatin1String(" "));
}

// In comma mode a value holding a comma, a quote or a line break is quoted, so that the
// columns stay apart.
QString ClipboardCell(const QString& text, bool comma)
{
    if (!comma || !(text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                    text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))))
        return text;
    QString quoted = text;
    return QLatin1Char('"') + quoted.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
}

struct DefMessageAtEnd
{
    ~DefMessageAtEnd()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

} // namespace

void StatementListToExcel(QWidget* parent, const QTreeWidget& list, const QString& stem, int firstColumn)
{
    const QString fileName = AskExcelSaveFile(parent, AppOption.ExcelDir, stem);
    if (fileName.isEmpty())
        return;

    DefMessageAtEnd end;
    TqzSqlWaitCursor wait;
    ExcelWorkbook book;
    const int sheet = book.activeSheet();
    const QTreeWidgetItem* header = list.headerItem();
    for (int c = firstColumn; c < list.columnCount(); ++c)
        book.setCell(sheet, 1, c - firstColumn + 1, ExcelValue(header->text(c)));
    for (int r = 0; r < list.topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = list.topLevelItem(r);
        for (int c = firstColumn; c < list.columnCount(); ++c)
            book.setCell(sheet, r + 2, c - firstColumn + 1, ExcelValue(OneLine(item->text(c))));
    }
    // The old file stays as it was unless the whole workbook is written.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
}

void StatementListToClipboard(const QTreeWidget& list)
{
    bool comma = AppOption.PasteColumn == 1;
    if (AppOption.PasteDialog) {
        const TqzCheckList checks{{QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
        if (ShowCheckMessageBox(QStringLiteral("結果をクリップボードにコピーしますか？"),
                                MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return;
    }
    AppOption.PasteColumn = comma ? 1 : 0;
    const QChar separator = comma ? QLatin1Char(',') : QLatin1Char('\t');

    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    const int total = list.topLevelItemCount();
    int done = 0;
    bool stopped = false;
    QString text;
    for (int r = 0; r < total; ++r) {
        if (frmMain)
            frmMain->SetLoopMessage(r, total);
        QCoreApplication::processEvents();
        if (IsEscapePressed()) {
            stopped = true;
            break;
        }
        const QTreeWidgetItem* item = list.topLevelItem(r);
        for (int c = 0; c < list.columnCount(); ++c) {
            if (c > 0)
                text += separator;
            text += ClipboardCell(OneLine(item->text(c)), comma);
        }
        text += QLatin1String("\r\n");
        ++done;
    }
    clipboard->setText(text);

    // A stopped copy always says how far it got.
    if (stopped) {
        DefMessageAtEnd end;
        ShowMessageBox(
            kDone + QStringLiteral("\n（完了 %1 件／失敗 0 件／未処理 %2 件）").arg(done).arg(total - done),
            MB_OK | MB_ICONWARNING);
    } else if (AppOption.PasteCompDialog) {
        DefMessageAtEnd end;
        ShowMessageBox(kDone, MB_OK | MB_ICONINFORMATION);
    } else if (frmMain) {
        frmMain->ShowMessage(kDone, list.window());
    }
}
