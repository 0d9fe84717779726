// The data frame's output of its whole result: the clipboard, CSV files and Excel workbooks.

#include "grid/rdata.h"

#include "common/qzfiledialog.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "grid/fcsvsql.h"
#include "grid/fxlssql.h"
#include "grid/outputdialogparts.h"
#include "grid/rdataoutput.h"
#include "grid/rdataoutputcsv.h"
#include "platform/excel/excelerror.h"
#include "platform/excel/excelworkbook.h"
#include "shell/fmain.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

const QString kNoResult = QStringLiteral("SQL が結果を返しませんでした。");
const QString kCopied = QStringLiteral("クリップボードに出力しました。");
constexpr int kStatusEvery = 1024;
// The workbook layer writes .xlsx whatever extension the options name.
const QString kWorkbookExtension = QStringLiteral(".xlsx");

// The status line goes back to its default text however the output ends.
class StatusLineReset
{
public:
    StatusLineReset() = default;
    ~StatusLineReset()
    {
        if (frmMain && m_reset)
            frmMain->SetDefMessage();
    }
    StatusLineReset(const StatusLineReset&) = delete;
    StatusLineReset& operator=(const StatusLineReset&) = delete;
    void keep() { m_reset = false; }

private:
    bool m_reset = true;
};

void SetStatusHint()
{
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
}

// A file name part made from the frame's table name: characters a file name cannot hold go.
QString OutputFileStem(const QString& tableName)
{
    const QString stem = CleanFileName(tableName);
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        return QStringLiteral("_");
    return stem;
}

QString ThreeReasonMessage(const QString& fileName)
{
    return QFileInfo(fileName).fileName() +
           QStringLiteral(" の保存に失敗しました。次のいずれかの理由が考えられます。\r\n") +
           QStringLiteral("・ファイル名またはパスが存在しません。\r\n") +
           QStringLiteral("・ファイルが他のプログラムによって使用されています。\r\n") +
           QStringLiteral("・権限が不足しています。");
}

bool IsDateFieldType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp ||
           type == TFieldType::ftOraTimeStamp;
}

bool IsTextFormatType(TFieldType type)
{
    return IsOutputStringType(type) || type == TFieldType::ftBytes || type == TFieldType::ftVarBytes;
}

// A cell as Excel makes it of the pasted text: numbers and dates as such unless the column is
// formatted as text, line breaks as LF.
ExcelValue CellValue(TqzField& field, const QString& text)
{
    if (text.isEmpty())
        return std::monostate();
    const TFieldType type = field.dataType();
    if (IsNumericFieldType(type)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return number;
    } else if (IsDateFieldType(type) && !field.isNull()) {
        const QDateTime value = field.asDateTime();
        if (value.isValid() && ExcelCells::serialOf(value))
            return value.time() == QTime(0, 0) ? ExcelValue(value.date()) : ExcelValue(value);
    }
    QString cell = text;
    cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    cell.replace(u'\r', u'\n');
    return cell;
}

// The sheet the output goes to: of the template when there is one, else of a new workbook.
int PrepareSheet(ExcelWorkbook& book, const QString& sheetName, bool fromTemplate)
{
    const QString name = sheetName.left(31);
    int sheet = book.activeSheet();
    if (fromTemplate && !name.isEmpty()) {
        sheet = book.findSheet(name);
        if (sheet < 0)
            sheet = book.addSheet(name);
    } else if (!name.isEmpty() && book.sheetName(sheet).compare(name, Qt::CaseInsensitive) != 0) {
        book.renameSheet(sheet, name);
    }
    book.setActiveSheet(sheet);
    return sheet;
}

// The comments of the host's column list (table and view editors only).
QList<TDataHostColumn> CommentColumns(const IDataFrameHost& host)
{
    const TDataHostKind kind = host.DataHostKind();
    return kind == TDataHostKind::TableEditor || kind == TDataHostKind::ViewEditor ? host.ColumnFacts()
                                                                                   : QList<TDataHostColumn>();
}

QString HeadingLine(TqzQuery& query, const IDataFrameHost& host, TTitleMode mode, const QString& separator,
                    bool quoted)
{
    const QList<TDataHostColumn> columns = CommentColumns(host);
    QStringList headings;
    for (TqzField* field : OutputFields(query)) {
        const QString text = HeadingText(*field, mode, columns, THeadingLookup::ByPosition);
        headings << (quoted ? QuotedCsvText(text) : text);
    }
    return headings.join(separator);
}

} // namespace

bool TfraData::reloadForOutput(bool refresh)
{
    if (!m_qryData.active() || refresh)
        m_host->ReloadData();
    if (m_qryData.active())
        return true;
    ShowMessageBox(kNoResult, MB_OK | MB_ICONWARNING);
    return false;
}

// --- clipboard --------------------------------------------------------------------------------

void TfraData::btnCopyClick()
{
    if (!m_qryData.active())
        return;
    bool headings = AppOption.PasteTitle == tmColumnName || AppOption.PasteTitle == tmComment;
    bool comma = AppOption.PasteColumn == 1;
    if (AppOption.PasteDialog) {
        const TqzCheckList checks{{QStringLiteral("見出しを出力する"), &headings},
                                  {QStringLiteral("カンマ区切りにする(非チェック時はタブ区切り)"), &comma}};
        if (ShowCheckMessageBox(QStringLiteral("結果をクリップボードにコピーしますか？"),
                                MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
            return;
        AppOption.PasteColumn = comma ? 1 : 0;
    }
    const QString separator = comma ? QStringLiteral(",") : QStringLiteral("\t");
    StatusLineReset status;
    QString text;
    if (headings)
        text = HeadingLine(m_qryData, *m_host, AppOption.PasteTitle == tmComment ? tmComment : tmColumnName,
                           separator, false) +
               QStringLiteral("\r\n");
    SetStatusHint();
    TOutputProgress progress;
    {
        const TqzSqlWaitCursor cursor;
        const QList<TqzField*> fields = OutputFields(m_qryData);
        progress = WalkRecords(m_qryData, kStatusEvery, [&](int) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    text += separator;
                text += ClipboardValue(OutputValueText(*fields.at(i)), comma);
            }
            text += QStringLiteral("\r\n");
        });
    }
    QGuiApplication::clipboard()->setText(text);
    if (progress.stopped) {
        ShowMessageBox(kCopied + QStringLiteral("\r\n") + OutputCountLine(progress), MB_OK | MB_ICONWARNING);
    } else if (AppOption.PasteCompDialog) {
        ShowMessageBox(kCopied, MB_OK | MB_ICONINFORMATION);
    } else {
        status.keep();
        if (frmMain)
            frmMain->ShowMessage(kCopied, window());
    }
}

// --- CSV file ---------------------------------------------------------------------------------

void TfraData::btnCSVClick()
{
    if (!m_qryData.active())
        return;
    TfrmCSVSQL dialog(this);
    dialog.chkRefresh()->setEnabled(m_qryData.active());
    dialog.txtSaveFile()->setText(
        GetUniqueFileName(AppOption.CSVDir + OutputFileStem(FTableName) + QStringLiteral(".csv")));
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const QString fileName = dialog.FileName();
    const TTitleMode titles = dialog.TitleIndex();
    const TCsvQuotation quotation = dialog.Quotation();
    const QString lineBreak = dialog.LineBreak() == 1 ? QStringLiteral("\n") : QStringLiteral("\r\n");
    if (!reloadForOutput(dialog.Refresh()))
        return;

    StatusLineReset status;
    // Quoting mode 1 encloses string fields, except a table editor's TIMESTAMP columns.
    const QList<TqzField*> fields = OutputFields(m_qryData);
    QList<bool> quotable;
    const QList<TDataHostColumn> columns = m_host->DataHostKind() == TDataHostKind::TableEditor
                                               ? m_host->ColumnFacts()
                                               : QList<TDataHostColumn>();
    static const QRegularExpression timestamp(QStringLiteral("^TIMESTAMP"));
    for (TqzField* field : fields) {
        const int index = field->index();
        const bool isTimestamp =
            index >= 0 && index < columns.size() && timestamp.match(columns.at(index).dataType).hasMatch();
        quotable << (IsOutputStringType(field->dataType()) && !isTimestamp);
    }
    SetStatusHint();
    const TqzSqlWaitCursor cursor;
    TOutputProgress progress;
    try {
        TStreamTextFile file(fileName, GetFileEncoding());
        TCsvRecordWriter lines(file, fields, quotable, quotation, lineBreak);
        if (titles != tmNone)
            lines.writeLine(HeadingLine(m_qryData, *m_host, titles, QStringLiteral(","), true) + lineBreak);
        progress = WalkRecords(m_qryData, kStatusEvery, [&](int) { lines.writeRecord(m_qryData); });
        if (progress.stopped) {
            // The file dropped uncommitted: an existing one keeps its content.
            ShowMessageBox(QStringLiteral("CSVの出力を中止しました。ファイルは保存していません。\r\n") +
                               OutputCountLine(progress),
                           MB_OK | MB_ICONWARNING);
            return;
        }
        lines.flush();
        file.commit();
    } catch (const std::exception&) {
        ShowMessageBox(ThreeReasonMessage(fileName), MB_OK | MB_ICONERROR);
        return;
    }
    if (frmMain)
        frmMain->SetLoopMessage(progress.done, progress.total);
    ShowMessageBox(QStringLiteral("CSVを出力しました。"), MB_OK | MB_ICONINFORMATION);
}

// --- Excel workbook ---------------------------------------------------------------------------

void TfraData::btnExcelClick()
{
    const QString defaultName =
        GetUniqueFileName(AppOption.ExcelDir + OutputFileStem(FTableName) + kWorkbookExtension);
    QString fileName;
    QString sheetName;
    QString formFile;
    int row0 = 0;
    int col0 = 0;
    if (AppOption.ExcelDialog) {
        fileName = AskSaveFileName(
            this, {.Filter = ExcelFileFilter(), .Folder = AppOption.ExcelDir, .FileName = defaultName});
        if (fileName.isEmpty())
            return;
        if (!HasKnownFileExt(fileName))
            fileName += kWorkbookExtension;
        if (IsBlankFileName(fileName)) {
            ShowMessageBox(QStringLiteral("ファイル名を入力して下さい。"), MB_OK | MB_ICONWARNING);
            return;
        }
    } else {
        TfrmXlsSQL dialog(this);
        dialog.chkRefresh()->setEnabled(m_qryData.active());
        dialog.txtSaveFile()->setText(defaultName);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        fileName = dialog.FileName();
        sheetName = dialog.SheetName();
        formFile = dialog.FormFile();
        col0 = dialog.StartColumn();
        row0 = dialog.StartRow();
    }
    if (!reloadForOutput(AppOption.ExcelRefresh))
        return;
    const bool horizontal = AppOption.ExcelMode == 1;
    if (AppOption.ExcelExt.trimmed().toUpper() == QLatin1String(".XLS")) {
        // The old format's sheet has 256 columns.
        int records = 0;
        if (horizontal) {
            try {
                TqzQuery count;
                count.setConnection(m_qryData.connection());
                count.setParamCreate(false);
                count.setSQL(QStringLiteral("SELECT COUNT(*) FROM (") + FSQL.trimmed() + u')');
                count.open();
                records = static_cast<int>(count.fields(0).asInteger());
            } catch (const std::exception&) {
                records = 0;
            }
        }
        if ((!horizontal && m_qryData.fieldCount() >= 257) || (horizontal && records > 255)) {
            ShowMessageBox(QStringLiteral("Excelの最大列数を超えているため、出力できません。"),
                           MB_OK | MB_ICONWARNING);
            return;
        }
    }

    StatusLineReset status;
    const TqzSqlWaitCursor cursor;
    const bool fromTemplate = !formFile.trimmed().isEmpty() && QFileInfo::exists(formFile);
    ExcelWorkbook book = fromTemplate ? ExcelWorkbook::open(formFile) : ExcelWorkbook();
    const int sheet = PrepareSheet(book, sheetName, fromTemplate);

    const TTitleMode titles = AppOption.ExcelTitle;
    const bool headings = titles == tmColumnName || titles == tmComment;
    const QList<TDataHostColumn> columns = CommentColumns(*m_host);
    const QList<TqzField*> fields = OutputFields(m_qryData);
    if (horizontal)
        book.setColumnWidth(sheet, 1, 20);
    for (int i = 0; i < fields.size(); ++i) {
        TqzField& field = *fields.at(i);
        const QString heading = HeadingText(field, titles, columns, THeadingLookup::ByName);
        const bool textFormat = IsTextFormatType(field.dataType());
        if (horizontal) {
            if (headings)
                book.setCell(sheet, row0 + i + 1, col0 + 1, heading);
        } else {
            if (headings)
                book.setCell(sheet, row0 + 1, col0 + i + 1, heading);
            book.setColumnWidth(sheet, col0 + i + 1, qBound(1, field.displayWidth(), 255));
            if (textFormat)
                book.setColumnTextFormat(sheet, col0 + i + 1);
        }
    }
    const int first = headings ? 2 : 1;
    SetStatusHint();
    const TOutputProgress progress = WalkRecords(m_qryData, kStatusEvery, [&](int number) {
        QList<ExcelValue> values;
        values.reserve(fields.size());
        for (TqzField* field : fields)
            values << CellValue(*field, OutputValueText(*field));
        if (horizontal) {
            for (int j = 0; j < values.size(); ++j)
                if (!std::holds_alternative<std::monostate>(values.at(j)))
                    book.setCell(sheet, row0 + 1 + j, col0 + first + number, values.at(j));
        } else {
            book.setRow(sheet, row0 + first + number, col0 + 1, values);
        }
    });
    // A record per column: the rows of string fields hold text across the records.
    if (horizontal && progress.done > 0) {
        for (int i = 0; i < fields.size(); ++i)
            if (IsTextFormatType(fields.at(i)->dataType()))
                book.setRangeTextFormat(
                    sheet, {row0 + i + 1, col0 + first, row0 + i + 1, col0 + first + progress.done - 1});
    }
    if (progress.stopped) {
        ShowMessageBox(QStringLiteral("Excelファイルの出力を中止しました。ファイルは保存していません。\r\n") +
                           OutputCountLine(progress),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
    ShowMessageBox(QStringLiteral("ファイルに出力しました。"), MB_OK | MB_ICONINFORMATION);
}
