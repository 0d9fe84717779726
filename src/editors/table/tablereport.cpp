// The table editor's definition documents: the values of the loaded table laid out by a
// report definition of the TABLE type.

#include "browser/fobject.h"
#include "browser/reportdefinition.h"
#include "browser/reportlayout.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "editors/table/ftable.h"
#include "editors/table/qzobjeditorrun.h"
#include "editors/table/rcross.h"
#include "editors/table/rinmemory.h"
#include "editors/table/rstorage.h"
#include "editors/table/tabledocument.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzdocfile.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <memory>

namespace {

constexpr int kReportImage = 44;
// The first version with In-Memory settings.
constexpr int kInMemoryVersion = 12010002;

bool UsesUsage(const TqzReportDefinition& definition)
{
    return std::any_of(definition.Body2.begin(), definition.Body2.end(), [](const TqzReportItem& i) {
        return i.Kind == rtIndexStatus || i.Kind == rtIndexMonStart || i.Kind == rtIndexMonEnd ||
               i.Kind == rtIndexUsed;
    });
}

// A definition a table document can be written from: its detail start and count numbers.
// The sheet is laid out by the file's last layout element.
TqzReportDefinition UsableDefinition(const QString& repName)
{
    TqzReportDefinition definition = ReadLastReportDefinition(repName);
    if (!definition.LayoutComplete || definition.BodyTop < 1 || definition.BodyCount < 1)
        throw QzDocError(QzDocRefusalText(TqzDocRead::Status::Malformed), ReportDefinitionPath(repName));
    return definition;
}

// A template named with a folder would let a definition open any file: only the name
// counts, looked up in the definition folder.
QString DefinitionFolderTemplate(const QString& xlsFile)
{
    return ReportTemplatePath(
        QFileInfo(QString(xlsFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName());
}

void SaveDocument(ExcelWorkbook& book, const QString& fileName)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
}

} // namespace

TqzTableDocument TfrmTable::DocumentOf(const TqzReportDefinition& definition)
{
    TqzTableDocument document;
    const TStorageState storage = m_fraStorage->State();
    const TStorageSegment& segment = storage.segment;
    QMap<TqzRepData, ExcelValue>& h = document.Header;
    h[rtSchema] = Schema();
    h[rtComment] = m_txtComment->text();
    h[rtTableName] = ObjectName();
    h[rtStorageType] = storage.kindCaption;
    h[rtTableSpace] = segment.tablespace;
    h[rtLogging] = ExcelValue(storage.logging);
    h[rtPctFree] = segment.pctFree;
    h[rtPctUsed] = segment.pctUsed;
    h[rtIniTrans] = segment.trnInit;
    h[rtMaxTrans] = segment.trnMax;
    h[rtInitExtent] = segment.initial.value;
    h[rtNextExtent] = segment.next.value;
    h[rtPctIncrease] = segment.pctIncrease;
    h[rtMinExtent] = segment.minExtents;
    h[rtMaxExtent] = segment.maxExtents;
    h[rtFreeLists] = segment.freeLists;
    h[rtFreeGroup] = segment.freeListGroups;
    h[rtBufferPool] = segment.bufferPool;
    h[rtCache] = ExcelValue(storage.cache);
    h[rtPartitionKey] = storage.partItem;
    h[rtRowMovement] = ExcelValue(storage.rowMovement);
    if (ReportHeaderUses(definition, rtCross) || ReportHeaderUses(definition, rtCoverCross)) {
        m_fraCross->ShowData(Schema(), ObjectName());
        h[rtCross] = TfraCross::DocumentText(m_fraCross->lstTree1());
        h[rtCoverCross] = TfraCross::DocumentText(m_fraCross->lstTree2());
    }
    document.InMemory = Owner().DBVerEx() >= kInMemoryVersion;
    if (document.InMemory) {
        if (!m_inMemoryLoaded)
            LoadInMemory();
        h[rtIMTBLUse] = m_fraInMemory->chkTBLUse()->isChecked() ? QStringLiteral("●") : QString();
        h[rtIMTBLComp] = m_fraInMemory->cmbTBLComp()->currentText();
        h[rtIMTBLPriority] = m_fraInMemory->cmbTBLPriority()->currentText();
        h[rtIMTBLDistribute] = m_fraInMemory->cmbTBLDistribute()->currentText();
        h[rtIMTBLDuplicate] = m_fraInMemory->cmbTBLDuplicate()->currentText();
        document.ColumnInMemory = m_fraInMemory->chkCOLUse()->isChecked();
        const TqzStringGrid* grid = m_fraInMemory->grdColumn();
        for (int row = 1; row < grid->RowCount(); ++row)
            document.ColumnCompression << grid->Cells(2, row);
    }
    document.Columns = ColumnRows();
    document.Primary = FPrimary();
    document.Entries = m_constTree.constraints + m_constTree.indexes;
    if (UsesUsage(definition) && Schema().toUpper() == Owner().UserName().toUpper()) {
        const QString sql =
            QStringLiteral("SELECT MONITORING, START_MONITORING, END_MONITORING, USED FROM %1 "
                           "WHERE TABLE_NAME = :TABNAME AND INDEX_NAME = :IDXNAME")
                .arg(Owner().DBVer() < 120100 ? QStringLiteral("V$OBJECT_USAGE")
                                              : QStringLiteral("USER_OBJECT_USAGE"));
        for (const TTableConstNode& entry : document.Entries) {
            QStringList usage;
            if (IsDocumentEntry(entry)) {
                TqzQuery* query = Owner().OpenSQLWithParams(sql, {ObjectName(), entry.name});
                if (!query->eof())
                    for (int i = 0; i < 4; ++i)
                        usage << query->fields(i).asString();
                query->close();
            }
            document.Usage << usage;
        }
    }
    return document;
}

void TfrmTable::WriteExcelSheet(const QString& repName, ExcelWorkbook& book, int sheet)
{
    const TqzReportDefinition definition = UsableDefinition(repName);
    WriteTableDocument(book, sheet, definition, DocumentOf(definition));
}

void TfrmTable::WriteExcelFile(const QString& repName, const QString& fileName)
{
    const TqzReportDefinition definition = UsableDefinition(repName);
    // The template is the first layout element's.
    const QString templatePath = DefinitionFolderTemplate(ReadReportDefinition(repName).XlsFile);
    ExcelWorkbook book = templatePath.isEmpty() ? ExcelWorkbook() : ExcelWorkbook::open(templatePath);
    WriteTableDocument(book, book.activeSheet(), definition, DocumentOf(definition));
    SaveDocument(book, fileName);
}

std::unique_ptr<TfrmTable> TfrmTable::LoadHidden(TfrmObject& owner, const QString& schema,
                                                 const QString& name)
{
    std::unique_ptr<TfrmTable> table(new TfrmTable(owner));
    table->SetObjType(otTable);
    table->PrepareQueries();
    table->ShowName(schema, name);
    table->SourceMode = smText;
    table->ShowDefine();
    return table;
}

void TfrmTable::GetExcelFile(TfrmObject& owner, const QString& repName, const QString& schema,
                             const QString& name, const QString& folder)
{
    const std::unique_ptr<TfrmTable> table = LoadHidden(owner, schema, name);
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Written as .xlsx whatever extension the option keeps.
    table->WriteExcelFile(repName, GetUniqueFileName(path + CleanFileName(name) + QStringLiteral(".xlsx")));
}

void TfrmTable::GetExcelSheet(TfrmObject& owner, const QString& repName, const QString& schema,
                              const QString& name, ExcelWorkbook& book, int sheet)
{
    LoadHidden(owner, schema, name)->WriteExcelSheet(repName, book, sheet);
}

void TfrmTable::SetReportList()
{
    qDeleteAll(m_reportEntries);
    m_reportEntries.clear();
    QStringList names = ReportNamesOfKind(rtTable);
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        auto* entry = new QAction(name, mnuObject());
        entry->setIcon(TqzImageList::instance().Icon(kReportImage));
        entry->setEnabled(!IsNew());
        connect(entry, &QAction::triggered, this,
                [this, entry] { RunCommand(this, [this, entry] { ReportClick(*entry); }); });
        mnuObject()->addAction(entry);
        m_reportEntries << entry;
    }
}

void TfrmTable::ReportClick(QAction& entry)
{
    const QString repName = entry.text();
    if (repName.isEmpty())
        return;
    const QString fileName = AskExcelSaveFile(this, AppOption.ExcelDir, CleanFileName(ObjectName()));
    if (fileName.isEmpty())
        return;
    try {
        const TqzSqlWaitCursor wait;
        WriteExcelFile(repName, fileName);
    } catch (const EQzDocError& e) {
        ShowMessageBox(e.Message(), MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(QStringLiteral("ファイルが出力されました。"), MB_OK | MB_ICONINFORMATION);
    AppOption.ExcelDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}
