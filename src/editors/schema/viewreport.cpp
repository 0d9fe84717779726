#include "editors/schema/viewreport.h"

#include "browser/fobject.h"
#include "browser/reportdefinition.h"
#include "browser/reportlayout.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "editors/schema/viewddl.h"
#include "editors/schema/viewdocument.h"
#include "editors/schema/viewmodel.h"
#include "editors/table/qzobjeditorrun.h"
#include "editors/table/rcross.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzcomctrls.h"
#include "shell/qzdocfile.h"
#include "shell/qzforms.h"
#include "shell/qzusermenu.h"

#include <QDir>
#include <QFileInfo>

namespace {

// What the script output reads of the view with the script options' naming.
struct TqzLoadedView
{
    TqzViewDefinition Definition;
    std::optional<QString> Text;
};

TqzLoadedView LoadView(TfrmObject& owner, const QString& schema, const QString& name)
{
    const TqzScriptNaming naming(owner);
    TqzForm probe(&owner);
    TqzQuery* lenSem = probe.CreateQuery();
    const QString semantics = GetNLSLengthSemantics(lenSem);
    TqzLoadedView view;
    view.Definition =
        LoadViewDefinition(owner.Session(), schema, name, semantics,
                           [&](const QString& typeOwner) { return naming.RefPrefix(typeOwner, schema); });
    view.Text = LoadViewText(owner.Session(), schema, name);
    return view;
}

// The sheet is laid out by the file's last layout element, as the table's.
TqzReportDefinition UsableDefinition(const QString& repName)
{
    TqzReportDefinition definition = ReadLastReportDefinition(repName);
    CheckViewDocumentDefinition(definition, ReportDefinitionPath(repName));
    return definition;
}

// A template named with a folder would let a definition open any file: only the name
// counts, looked up in the definition folder.
QString DefinitionFolderTemplate(const QString& xlsFile)
{
    const QString fileName =
        QFileInfo(QString(xlsFile).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    return ReportTemplatePath(fileName);
}

} // namespace

QStringList ViewScriptLines(TfrmObject& owner, const QString& schema, const QString& name,
                            const QString& newSchema, const QString& newName)
{
    const TqzLoadedView view = LoadView(owner, schema, name);
    if (!view.Text)
        return {};
    const bool copy = !newSchema.isEmpty() && !newName.isEmpty();
    const TqzScriptNaming naming(owner);
    TqzViewDDL ddl;
    ddl.Prefix = naming.Prefix(copy ? newSchema : schema);
    ddl.Name = copy ? newName : name;
    ddl.Force = ScriptOption.ViewForce;
    ddl.ColumnList = ScriptOption.ViewCol;
    ddl.Comment = view.Definition.Comment;
    for (const TqzViewColumn& column : view.Definition.Columns)
        ddl.Columns << TqzViewDDLColumn{column.Name, column.Comment, false};
    return ViewCreateLines(ddl, *view.Text);
}

QStringList ViewReportNames()
{
    return ReportNamesOfKind(rtView);
}

void WriteViewExcelSheet(TfrmObject& owner, const QString& repName, const QString& schema,
                         const QString& name, ExcelWorkbook& book, int sheet)
{
    const TqzReportDefinition definition = UsableDefinition(repName);
    const TqzLoadedView view = LoadView(owner, schema, name);
    TqzViewDocument document;
    document.Schema = schema;
    document.Name = name;
    document.Comment = view.Definition.Comment;
    document.Columns = view.Definition.Columns;
    if (ReportHeaderUses(definition, rtDDL))
        document.DDL = ViewScriptLines(owner, schema, name).join(QStringLiteral("\r\n"));
    if (ReportHeaderUses(definition, rtCross) || ReportHeaderUses(definition, rtCoverCross)) {
        // The frame works on an editor window of the view's type.
        TqzForm host(&owner);
        host.SetObjType(otView);
        auto* cross = new TfraCross(&host);
        cross->ShowData(schema, name);
        document.Cross = TfraCross::DocumentText(cross->lstTree1());
        document.CoverCross = TfraCross::DocumentText(cross->lstTree2());
    }
    WriteViewDocument(book, sheet, definition, document);
}

void WriteViewExcelFile(TfrmObject& owner, const QString& repName, const QString& schema, const QString& name,
                        const QString& fileName)
{
    UsableDefinition(repName);
    // The template is the first layout element's.
    const QString templatePath = DefinitionFolderTemplate(ReadReportDefinition(repName).XlsFile);
    ExcelWorkbook book = templatePath.isEmpty() ? ExcelWorkbook() : ExcelWorkbook::open(templatePath);
    WriteViewExcelSheet(owner, repName, schema, name, book, book.activeSheet());
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    book.save(fileName);
}

void WriteViewExcelFileInFolder(TfrmObject& owner, const QString& repName, const QString& schema,
                                const QString& name, const QString& folder)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // Written as .xlsx whatever extension the option keeps.
    WriteViewExcelFile(owner, repName, schema, name,
                       GetUniqueFileName(path + CleanFileName(name) + QStringLiteral(".xlsx")));
}
