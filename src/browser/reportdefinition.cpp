#include "browser/reportdefinition.h"

#include "browser/sourcebackup.h"
#include "common/qzoption.h"
#include "shell/qzdocfile.h"
#include "shell/qzusermenu.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

TqzReportItem ReadItem(const TqzDocElement& element)
{
    TqzReportItem item;
    item.Row = element.IntAttributeDef("ROW", 0);
    item.Col = element.IntAttributeDef("COL", 0);
    item.Kind = static_cast<TqzRepData>(LookupRepDataCaption(element.Attribute("NAME"), 1));
    return item;
}

void WriteItems(QXmlStreamWriter& xml, const char* name, const QList<TqzReportItem>& items)
{
    for (const TqzReportItem& item : items) {
        xml.writeStartElement(QString::fromLatin1(name));
        xml.writeAttribute(QStringLiteral("NAME"), RepDataCaptions(item.Kind, 1));
        xml.writeAttribute(QStringLiteral("ROW"), QString::number(item.Row));
        xml.writeAttribute(QStringLiteral("COL"), QString::number(item.Col));
        xml.writeEndElement();
    }
}

} // namespace

TqzRepData TqzReportDefinition::Kind() const
{
    return static_cast<TqzRepData>(LookupRepDataCaption(Type, 1));
}

QString ReportDefinitionPath(const QString& reportName)
{
    return DataDir + QStringLiteral("xlsdef/") + BackupNamePart(reportName) + QStringLiteral(".def");
}

namespace {

TqzReportDefinition DefinitionOf(const TqzDocElement& layout)
{
    TqzReportDefinition definition;
    definition.Type = layout.Attribute("TYPE");
    definition.OutputType = layout.IntAttributeDef("OUTPUTTYPE", 0);
    definition.XlsFile = layout.Attribute("XLSFILE");
    definition.LayoutComplete = layout.IntAttribute("BODYTOP", definition.BodyTop) &&
                                layout.IntAttribute("BODYCOUNT", definition.BodyCount);
    for (const TqzDocElement& child : layout.Children) {
        if (child.Name == QLatin1String("HEADER"))
            definition.Header << ReadItem(child);
        else if (child.Name == QLatin1String("BODY"))
            definition.Body << ReadItem(child);
        else if (child.Name == QLatin1String("BODY2"))
            definition.Body2 << ReadItem(child);
    }
    return definition;
}

} // namespace

QList<TqzReportDefinition> ReadReportDefinitions(const QString& reportName)
{
    const QString path = ReportDefinitionPath(reportName);
    const TqzDocRead read = ReadQzDocument(path, QStringLiteral("XLSDEF"));
    if (!read.Accepted())
        throw QzDocError(QzDocRefusalText(read.DocStatus), path);
    QList<TqzReportDefinition> definitions;
    for (const TqzDocElement& layout : read.Elements)
        definitions << DefinitionOf(layout);
    return definitions;
}

TqzReportDefinition ReadReportDefinition(const QString& reportName)
{
    const QList<TqzReportDefinition> definitions = ReadReportDefinitions(reportName);
    return definitions.isEmpty() ? TqzReportDefinition() : definitions.first();
}

TqzReportDefinition ReadLastReportDefinition(const QString& reportName)
{
    const QList<TqzReportDefinition> definitions = ReadReportDefinitions(reportName);
    return definitions.isEmpty() ? TqzReportDefinition() : definitions.last();
}

QStringList ReportNamesOfKind(TqzRepData kind)
{
    QStringList names;
    for (const TqzReportEntry& entry : ReadReportEntries(DataDir + QStringLiteral("xlsdef"))) {
        const TqzDocRead read = ReadQzDocument(ReportDefinitionPath(entry.Name), QStringLiteral("XLSDEF"));
        if (read.Accepted() && read.HasElement &&
            LookupRepDataCaption(read.Element.Attribute("TYPE"), 1) == kind)
            names << entry.Name;
    }
    return names;
}

QByteArray ReportDefinitionBytes(const TqzReportDefinition& definition)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("QZDOC"));
    xml.writeAttribute(QStringLiteral("QZDOC-VERSION"), QStringLiteral("2"));
    xml.writeStartElement(QStringLiteral("XLSDEF"));
    xml.writeAttribute(QStringLiteral("XLSFILE"), definition.XlsFile);
    xml.writeAttribute(QStringLiteral("BODYTOP"), QString::number(definition.BodyTop));
    xml.writeAttribute(QStringLiteral("BODYCOUNT"), QString::number(definition.BodyCount));
    xml.writeAttribute(QStringLiteral("OUTPUTTYPE"), QString::number(definition.OutputType));
    xml.writeAttribute(QStringLiteral("TYPE"), definition.Type);
    WriteItems(xml, "HEADER", definition.Header);
    WriteItems(xml, "BODY", definition.Body);
    WriteItems(xml, "BODY2", definition.Body2);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

void SaveReportDefinition(const QString& reportName, const TqzReportDefinition& definition)
{
    const QString path = ReportDefinitionPath(reportName);
    QDir().mkpath(QFileInfo(path).absolutePath());
    WriteReportDefinitionFile(path, definition);
}

void WriteReportDefinitionFile(const QString& path, const TqzReportDefinition& definition)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ReportDefinitionBytes(definition)) < 0 ||
        !file.commit())
        throw std::runtime_error(
            (QDir::toNativeSeparators(path) + QStringLiteral("\r\n") + file.errorString()).toStdString());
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
