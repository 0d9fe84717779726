#include "browser/reportdefinition.h"

#include "browser/sourcebackup.h"
#include "common/qzoption.h"
#include "shell/qzdocfile.h"

#include <QFileInfo>

#include <algorithm>

namespace {

TqzReportItem ReadItem(const TqzDocElement& element)
{
    TqzReportItem item;
    item.Row = element.IntAttributeDef("ROW", 0);
    item.Col = element.IntAttributeDef("COL", 0);
    item.Kind = static_cast<TqzRepData>(LookupRepDataCaption(element.Attribute("NAME"), 1));
    return item;
}

} // namespace

int TqzReportDefinition::RowsPerObject() const
{
    int rows = 1;
    for (const TqzReportItem& item : Body)
        rows = std::max(rows, item.Row);
    return rows;
}

int TqzReportDefinition::LastColumn() const
{
    int column = 1;
    for (const QList<TqzReportItem>* items : {&Header, &Body})
        for (const TqzReportItem& item : *items)
            column = std::max(column, item.Col);
    return column;
}

QString ReportDefinitionPath(const QString& reportName)
{
    return DataDir + QStringLiteral("xlsdef/") + BackupNamePart(reportName) + QStringLiteral(".def");
}

TqzReportDefinition ReadReportDefinition(const QString& reportName)
{
    const QString path = ReportDefinitionPath(reportName);
    const TqzDocRead read = ReadQzDocument(path, QStringLiteral("XLSDEF"));
    if (!read.Accepted())
        throw QzDocError(QzDocRefusalText(read.DocStatus), path);
    TqzReportDefinition definition;
    if (!read.HasElement)
        return definition;
    const TqzDocElement& layout = read.Element;
    definition.XlsFile = layout.Attribute("XLSFILE");
    definition.LayoutComplete = layout.IntAttribute("BODYTOP", definition.BodyTop) &&
                                layout.IntAttribute("BODYCOUNT", definition.BodyCount);
    for (const TqzDocElement& child : layout.Children) {
        if (child.Name == QLatin1String("HEADER"))
            definition.Header << ReadItem(child);
        else if (child.Name == QLatin1String("BODY"))
            definition.Body << ReadItem(child);
    }
    return definition;
}

QString ReportTemplatePath(const QString& xlsFile)
{
    if (xlsFile.trimmed().isEmpty())
        return {};
    QString path = xlsFile;
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
        path = DataDir + QStringLiteral("xlsdef/") + path;
    const QFileInfo named(path);
    const QFileInfo xlsx(named.path() + QLatin1Char('/') + named.completeBaseName() +
                         QStringLiteral(".xlsx"));
    if (xlsx.isFile())
        return xlsx.filePath();
    return named.isFile() ? named.filePath() : QString();
}
