// The object window's reports: its copy of the main window's report menu, and the Excel
// reports of the selected objects (the object list, or the definition documents of tables
// and views in a workbook each or as the sheets of one workbook).

#include "browser/fobject.h"

#include "browser/generatedentries.h"
#include "browser/objectlistreport.h"
#include "browser/objectreportwriters.h"
#include "browser/reportdefinition.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "platform/excel/sheetname.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzdocfile.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidgetItem>

#include <optional>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kTypeColumn = 2;

// The report kinds, as the entries' data hold them; any other value (0) is the object list.
constexpr int kWorkbookPerObject = 1;
constexpr int kSheetPerObject = 2;

// The workbook layer writes .xlsx whatever extension the options name.
const QString kWorkbookExtension = QStringLiteral(".xlsx");

const char kDatesQuery[] =
    "SELECT TO_CHAR(CREATED, 'yyyy-mm-dd'), TO_CHAR(TO_DATE(TIMESTAMP, 'yyyy-mm-dd:hh24:mi:ss'), "
    "'yyyy-mm-dd') "
    "FROM ALL_OBJECTS WHERE OWNER = :OWNER AND OBJECT_NAME = :NAME AND OBJECT_TYPE = :TYPE";
const char kCommentQuery[] =
    "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME";

int ItemType(const QTreeWidgetItem& item)
{
    return item.data(kNameColumn, Qt::UserRole).toInt();
}

// The key by which the list selects an item again: owner, name and type.
QString ItemKey(const TqzListedObject& object)
{
    return object.Owner + QLatin1Char('\n') + object.Name + QLatin1Char('\n') + object.Type;
}

// The workbook a report of the name is written to, or empty when the user cancelled or
// gave no name.
QString AskReportFile(QWidget* parent, const QString& reportName)
{
    return AskExcelSaveFile(parent, AppOption.ExcelDir, CleanFileName(reportName));
}

// The folder the workbooks of a report go to, ending in "/"; empty when cancelled.
QString AskReportFolder(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("出力先を選択して下さい。"), AppOption.ExcelDir);
    PrepareFileDialog(dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setFileMode(QFileDialog::Directory);
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString folder = dialog.selectedFiles().first();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A workbook opened from the template, or a new one when there is none.
ExcelWorkbook OpenTemplate(const QString& templatePath)
{
    return templatePath.isEmpty() ? ExcelWorkbook() : ExcelWorkbook::open(templatePath);
}

void SaveWorkbook(const ExcelWorkbook& book, const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
}

// What a report did with the selection: the loop's counts and the types it cannot write.
struct TqzReportOutcome
{
    TfrmObject::TqzLoopCounts Counts;
    QStringList SkippedTypes;
};

void ShowReportOutcome(const QString& reportName, const TqzReportOutcome& outcome)
{
    const TfrmObject::TqzLoopCounts& c = outcome.Counts;
    const int unprocessed = c.Unprocessed + c.Pending;
    QString text = reportName + QStringLiteral(" の出力が完了しました。");
    const bool complete = c.Failed == 0 && unprocessed == 0;
    if (!complete)
        text = LoopOutcomeText(text, c.Done, c.Failed, unprocessed);
    if (!outcome.SkippedTypes.isEmpty())
        text += QStringLiteral("\r\nこのレポートに出力できないオブジェクトタイプ: ") +
                outcome.SkippedTypes.join(QStringLiteral(", "));
    ShowMessageBox(text, complete ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONWARNING);
}

// The writer of a table's or view's document, or null (the item is then left selected and
// its type named as skipped).
const TqzObjectReportWriter* DocumentWriter(const QTreeWidgetItem& item, TqzReportOutcome& outcome,
                                            bool sheet)
{
    const TqzObjectReportWriter* writer = TqzObjectReportWriters::Find(ItemType(item));
    if (writer && (sheet ? bool(writer->ExcelSheet) : bool(writer->ExcelFile)))
        return writer;
    const QString type = item.text(kTypeColumn);
    if (!outcome.SkippedTypes.contains(type))
        outcome.SkippedTypes << type;
    return nullptr;
}

bool IsDocumentType(int type)
{
    return type == otTable || type == otView;
}

} // namespace

void TfrmObject::SetReportList()
{
    CopyGeneratedEntries(*m_mnuReport, "mnuReportMenu", *this, [this](QAction& entry) {
        RunCommand(this, [this, &entry] { ReportClick(entry); });
    });
    mnuObjectClick();
}

void TfrmObject::ReportClick(QAction& sender)
{
    if (!sender.isVisible() || ListInUse() || SelectedObjectCount() == 0)
        return;
    const QString reportName = GeneratedEntryName(sender);
    const int kind = sender.data().toInt();
    const QString destination =
        kind == kWorkbookPerObject ? AskReportFolder(this) : AskReportFile(this, reportName);
    if (destination.isEmpty())
        return;

    TqzReportOutcome outcome;
    if (kind == kWorkbookPerObject) {
        outcome.Counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
            if (!IsDocumentType(ItemType(item)))
                return TqzLoopStep::Done;
            const TqzObjectReportWriter* writer = DocumentWriter(item, outcome, false);
            if (!writer)
                return TqzLoopStep::Pending;
            try {
                writer->ExcelFile(*this, reportName, item.text(kOwnerColumn), item.text(kNameColumn),
                                  destination);
            } catch (...) {
                // A document that cannot be written is passed over.
            }
            return TqzLoopStep::Done;
        });
    } else if (kind == kSheetPerObject) {
        TqzReportDefinition definition;
        try {
            definition = ReadReportDefinition(reportName);
        } catch (const EQzDocError& e) {
            ShowMessageBox(e.Message(), MB_OK | MB_ICONERROR);
            return;
        }
        ExcelWorkbook book = OpenTemplate(ReportTemplatePath(definition.XlsFile));
        const int templateSheet = book.activeSheet();
        const QString templateName = book.sheetName(templateSheet);
        outcome.Counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
            if (!IsDocumentType(ItemType(item)))
                return TqzLoopStep::Done;
            const TqzObjectReportWriter* writer = DocumentWriter(item, outcome, true);
            if (!writer)
                return TqzLoopStep::Pending;
            const QString owner = item.text(kOwnerColumn);
            const QString name = item.text(kNameColumn);
            try {
                const QString sheetName =
                    SheetNames::usable(CleanFileName(owner + QLatin1Char('.') + name), book.sheetNames());
                const int templateIndex = book.sheetIndex(templateName);
                const int sheet = book.copySheet(templateIndex, templateIndex, sheetName);
                writer->ExcelSheet(*this, reportName, owner, name, book, sheet);
            } catch (...) {
                // A document that cannot be written is passed over.
            }
            return TqzLoopStep::Done;
        });
        // The template sheet goes once a document took a copy of it.
        if (book.sheetCount() > 1)
            book.deleteSheet(book.sheetIndex(templateName));
        SaveWorkbook(book, destination);
    } else {
        outcome.Counts = WriteObjectListReport(reportName, destination);
    }
    ShowReportOutcome(reportName, outcome);
    AppOption.ExcelDir =
        kind == kWorkbookPerObject ? destination : QFileInfo(destination).absolutePath() + QLatin1Char('/');
}

TfrmObject::TqzLoopCounts TfrmObject::WriteObjectListReport(const QString& repName, const QString& fileName)
{
    TqzLoopCounts counts;
    const auto failAll = [this, &counts](const QString& message) {
        ShowMessageBox(message, MB_OK | MB_ICONERROR);
        counts.Failed = SelectedObjectCount();
        return counts;
    };
    TqzReportDefinition definition;
    try {
        definition = ReadReportDefinition(repName);
    } catch (const EQzDocError& e) {
        return failAll(e.Message());
    }
    if (!definition.LayoutComplete)
        return failAll(
            QzDocError(QzDocRefusalText(TqzDocRead::Status::Malformed), ReportDefinitionPath(repName))
                .Message());

    // The objects are taken in list order and unselected; partitions are passed over.
    QList<TqzListedObject> objects;
    counts = SelectionLoop(false, [&](QTreeWidgetItem& item) {
        const int type = ItemType(item);
        if (type != otTablePartition && type != otIndexPartition) {
            objects.append({item.text(kTypeColumn), item.text(kOwnerColumn), item.text(kNameColumn)});
        }
        return TqzLoopStep::Done;
    });
    const QList<TqzObjectGroup> groups = GroupListedObjects(objects);

    TqzObjectListReport report(definition, [this](const TqzListedObject& object, bool comment) {
        TqzObjectFacts facts;
        TqzQuery* query =
            OpenSQLWithParams(QString::fromLatin1(kDatesQuery), {object.Owner, object.Name, object.Type});
        if (!query->eof()) {
            facts.Created = query->fields(0).asString();
            const QString updated = query->fields(1).asString();
            if (updated != facts.Created)
                facts.Updated = updated;
        }
        query->close();
        if (comment) {
            query = OpenSQLWithParams(QString::fromLatin1(kCommentQuery), {object.Owner, object.Name});
            if (!query->eof())
                facts.Comment = query->fields(0).asString();
            query->close();
        }
        return facts;
    });
    const QString templatePath = ReportTemplatePath(definition.XlsFile);
    std::optional<ExcelWorkbook> book;
    try {
        book.emplace(OpenTemplate(templatePath));
        report.Write(*book, !templatePath.isEmpty(), groups);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        ShowMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
    }
    // What was written is kept, also after an error.
    bool saved = false;
    if (book) {
        try {
            SaveWorkbook(*book, fileName);
            saved = true;
        } catch (const std::exception& e) {
            ShowMessageBox(QString::fromUtf8(e.what()), MB_OK | MB_ICONERROR);
        }
    }

    // The objects of the groups not written are selected again.
    int written = saved ? report.WrittenObjects() : 0;
    QStringList notWritten;
    for (const TqzObjectGroup& group : groups) {
        for (const TqzListedObject& object : group.Objects) {
            if (written > 0) {
                --written;
                continue;
            }
            notWritten << ItemKey(object);
            ++counts.Failed;
            --counts.Done;
        }
    }
    ReselectItems(notWritten);
    if (frmMain)
        frmMain->SetDefMessage();
    return counts;
}
