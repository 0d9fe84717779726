#include "platform/excel/excelworkbook.h"

#include "platform/excel/excelerror.h"
#include "platform/excel/formularefs.h"
#include "platform/excel/sheetname.h"
#include "platform/excel/xlsxpackage.h"
#include "platform/excel/xlsxrangecopy.h"
#include "platform/excel/xlsxsheet.h"
#include "platform/excel/xlsxstyles.h"
#include "platform/folders/wholefilesave.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>
#include <vector>

namespace {

const QString kOfficeDocument =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
const QString kWorksheetRelation =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString kStylesRelation =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles");
const QString kWorksheetType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
const QString kStylesType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
const QString kMainNs = QString::fromUtf16(XlsxXml::MainNs);
const QString kRelationshipsNs = QString::fromUtf16(XlsxXml::RelationshipsNs);

bool isType(const XlsxRelation& relation, QStringView kind)
{
    return relation.type.endsWith(u'/' + kind.toString());
}

struct SheetEntry
{
    QString name;
    QString part;
    QString relationId;
    QXmlStreamAttributes otherAttributes; // sheetId, state ...
    std::optional<XlsxSheet> worksheet;   // none for chart and dialog sheets
};

struct DefinedName
{
    QXmlStreamAttributes attributes; // all but localSheetId
    std::optional<int> localSheet;
    QString formula;
};

QByteArray newWorkbookPart()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<bookViews><workbookView activeTab=\"0\"/></bookViews>"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
}

} // namespace

class ExcelWorkbook::Data
{
public:
    XlsxPackage package;
    QString workbookPart;
    QString stylesPart;
    std::vector<SheetEntry> sheets;
    QList<DefinedName> names;
    int active = 0;
    bool structureChanged = false;
    bool sheetDeleted = false;
    bool recalculate = false; // a copy moved formulas, whose stored results are gone
    QString openedFrom;       // canonical path of the file read, never written to
    mutable std::optional<QStringList> sharedStrings;

    void load();
    void readWorkbookPart();
    QByteArray settled(int sheet);
    const SheetEntry& entry(int sheet) const;
    SheetEntry& entry(int sheet) { return const_cast<SheetEntry&>(std::as_const(*this).entry(sheet)); }
    XlsxSheet& worksheet(int sheet);
    QStringList namesExcept(int sheet) const;
    QString relationTarget(const QString& part) const;
    QString unusedRelationId() const;
    int nextSheetId() const;
    int insertEntry(SheetEntry entry, int before);
    QString duplicatePart(const QString& part);
    void renameCopiedTable(const QString& part);
    const QStringList& readSharedStrings() const;
    QByteArray workbookXml() const;
    void dropCalculationChain(XlsxPackage& out) const;
    void dropUnreachableParts(XlsxPackage& out) const;
};

void ExcelWorkbook::Data::load()
{
    for (const XlsxRelation& relation : package.relations(QString())) {
        if (isType(relation, u"officeDocument") && !relation.external)
            workbookPart = XlsxPackage::resolve(QString(), relation.target);
    }
    if (workbookPart.isEmpty() || !package.has(workbookPart))
        throw EExcelError::notWorkbook(package.source());
    QList<XlsxRelation> relations = package.relations(workbookPart);
    for (const XlsxRelation& relation : relations) {
        if (isType(relation, u"styles") && !relation.external)
            stylesPart = XlsxPackage::resolve(workbookPart, relation.target);
    }
    if (stylesPart.isEmpty() || !package.has(stylesPart)) {
        // Excel needs a style sheet for the formats the layer adds.
        stylesPart = package.unusedName(workbookPart.left(workbookPart.lastIndexOf(u'/') + 1) +
                                        QStringLiteral("styles%1.xml"));
        package.setPart(stylesPart, XlsxStyles::minimalXml());
        package.setContentTypeOverride(stylesPart, kStylesType);
        relations.append({unusedRelationId(), kStylesRelation, relationTarget(stylesPart), false});
        package.setRelations(workbookPart, relations);
    }
    // A broken style sheet is found now, not at saving.
    [[maybe_unused]] const XlsxStyles styles(package, stylesPart);
    readWorkbookPart();
    if (sheets.empty())
        throw EExcelError::notWorkbook(package.source());
    active = std::clamp(active, 0, int(sheets.size()) - 1);
}

void ExcelWorkbook::Data::readWorkbookPart()
{
    const QList<XlsxRelation> relations = package.relations(workbookPart);
    QXmlStreamReader reader(package.part(workbookPart));
    bool firstView = true;
    while (XlsxXml::next(reader, package, workbookPart)) {
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() == u"workbookView" && firstView) {
            active = attributes.value(QLatin1StringView("activeTab")).toInt();
            firstView = false;
        } else if (reader.name() == u"sheet") {
            SheetEntry sheet;
            for (const auto& attribute : attributes) {
                if (attribute.namespaceUri().isEmpty() && attribute.name() == u"name")
                    sheet.name = attribute.value().toString();
                else if (attribute.name() == u"id" && !attribute.namespaceUri().isEmpty())
                    sheet.relationId = attribute.value().toString();
                else
                    sheet.otherAttributes.append(attribute);
            }
            for (const XlsxRelation& relation : relations) {
                if (relation.id == sheet.relationId && !relation.external) {
                    sheet.part = XlsxPackage::resolve(workbookPart, relation.target);
                    if (isType(relation, u"worksheet")) {
                        if (!package.has(sheet.part))
                            package.throwDamaged(sheet.part, reader);
                        sheet.worksheet.emplace(package.part(sheet.part));
                        sheet.worksheet->check(package, sheet.part);
                    }
                }
            }
            if (sheet.part.isEmpty())
                package.throwDamaged(workbookPart, reader);
            sheets.push_back(std::move(sheet));
        } else if (reader.name() == u"definedName") {
            DefinedName name;
            for (const auto& attribute : attributes) {
                if (attribute.name() == u"localSheetId")
                    name.localSheet = attribute.value().toInt();
                else
                    name.attributes.append(attribute);
            }
            name.formula = reader.readElementText();
            names.append(name);
        }
    }
}

const SheetEntry& ExcelWorkbook::Data::entry(int sheet) const
{
    if (sheet < 0 || sheet >= int(sheets.size()))
        throw EExcelError::missingSheet(QString::number(sheet + 1));
    return sheets[sheet];
}

XlsxSheet& ExcelWorkbook::Data::worksheet(int sheet)
{
    SheetEntry& found = entry(sheet);
    if (!found.worksheet)
        throw EExcelError(EExcelError::Kind::MissingSheet,
                          QStringLiteral("シート %1 はワークシートではありません。").arg(found.name));
    return *found.worksheet;
}

// The sheet's XML with every change made so far written into it, so that an operation on
// the XML itself sees them; the formats those changes add go into the style sheet.
QByteArray ExcelWorkbook::Data::settled(int sheet)
{
    SheetEntry& found = entry(sheet);
    XlsxSheet& current = worksheet(sheet);
    const bool selected = current.isSelectedInOriginal();
    if (!current.isChanged(selected))
        return package.part(found.part);
    XlsxStyles styles(package, stylesPart);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!current.write(buffer, styles, package, found.part, selected))
        package.throwDamaged(found.part, QXmlStreamReader());
    if (styles.isChanged())
        package.setPart(stylesPart, styles.bytes());
    package.setPart(found.part, buffer.data());
    found.worksheet.emplace(buffer.data());
    return buffer.data();
}

QStringList ExcelWorkbook::Data::namesExcept(int sheet) const
{
    QStringList list;
    for (int i = 0; i < int(sheets.size()); ++i) {
        if (i != sheet)
            list.append(sheets[i].name);
    }
    return list;
}

QString ExcelWorkbook::Data::relationTarget(const QString& part) const
{
    const QString folder = workbookPart.left(workbookPart.lastIndexOf(u'/') + 1);
    return part.startsWith(folder) ? part.mid(folder.size()) : u'/' + part;
}

QString ExcelWorkbook::Data::unusedRelationId() const
{
    QSet<QString> used;
    for (const XlsxRelation& relation : package.relations(workbookPart))
        used.insert(relation.id);
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rId%1").arg(n);
        if (!used.contains(id))
            return id;
    }
}

int ExcelWorkbook::Data::nextSheetId() const
{
    int highest = 0;
    for (const SheetEntry& sheet : sheets)
        highest = std::max(highest, sheet.otherAttributes.value(QLatin1StringView("sheetId")).toInt());
    return highest + 1;
}

int ExcelWorkbook::Data::insertEntry(SheetEntry sheet, int before)
{
    if (before < 0 || before > int(sheets.size()))
        before = int(sheets.size());
    QList<XlsxRelation> relations = package.relations(workbookPart);
    sheet.relationId = unusedRelationId();
    relations.append({sheet.relationId, kWorksheetRelation, relationTarget(sheet.part), false});
    package.setRelations(workbookPart, relations);
    package.setContentTypeOverride(sheet.part, kWorksheetType);
    QXmlStreamAttributes attributes;
    attributes.append(QStringLiteral("sheetId"), QString::number(nextSheetId()));
    sheet.otherAttributes = attributes;
    sheets.insert(sheets.begin() + before, std::move(sheet));
    for (DefinedName& name : names) {
        if (name.localSheet && *name.localSheet >= before)
            ++*name.localSheet;
    }
    active = before;
    structureChanged = true;
    return before;
}

// A copy of a part a copied sheet refers to, beside the original and with the same
// relationships, so that the two sheets do not share it.
QString ExcelWorkbook::Data::duplicatePart(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    const qsizetype dot = part.lastIndexOf(u'.');
    QString stem = part.mid(slash + 1, (dot > slash ? dot : part.size()) - slash - 1);
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    const QString extension = dot > slash ? part.mid(dot) : QString();
    const QString copy = package.unusedName(part.left(slash + 1) + stem + QStringLiteral("%1") + extension);
    package.setPart(copy, package.part(part));
    const QString relations = XlsxPackage::relationsPartOf(part);
    if (package.has(relations))
        package.setPart(XlsxPackage::relationsPartOf(copy), package.part(relations));
    const QString type = package.contentTypeOf(part);
    if (!type.isEmpty() && package.contentTypeOf(copy) != type)
        package.setContentTypeOverride(copy, type);
    return copy;
}

// Table names and numbers are unique in a workbook, so a copied table gets new ones, as in
// Excel: the name with "_2" (or the next free number) appended.
void ExcelWorkbook::Data::renameCopiedTable(const QString& part)
{
    QSet<QString> names;
    int highest = 0;
    for (const SheetEntry& sheet : sheets) {
        for (const XlsxRelation& relation : package.relations(sheet.part)) {
            const QString table = XlsxPackage::resolve(sheet.part, relation.target);
            if (!isType(relation, u"table") || relation.external || !package.has(table))
                continue;
            QXmlStreamReader reader(package.part(table));
            while (XlsxXml::next(reader, package, table) && !reader.isStartElement()) {
            }
            const auto attributes = reader.attributes();
            highest = std::max(highest, attributes.value(QLatin1StringView("id")).toInt());
            names.insert(attributes.value(QLatin1StringView("name")).toString().toLower());
            names.insert(attributes.value(QLatin1StringView("displayName")).toString().toLower());
        }
    }
    QString xml = QString::fromUtf8(package.part(part));
    QXmlStreamReader reader(xml);
    qsizetype tagBegin = 0;
    while (XlsxXml::next(reader, package, part) && !reader.isStartElement())
        tagBegin = reader.characterOffset();
    const qsizetype tagEnd = reader.characterOffset();
    const QString base = reader.attributes().value(QLatin1StringView("displayName")).toString();
    int n = 2;
    while (names.contains(QStringLiteral("%1_%2").arg(base).arg(n).toLower()))
        ++n;
    const QString name = QStringLiteral("%1_%2").arg(base).arg(n);
    QString tag = xml.mid(tagBegin, tagEnd - tagBegin);
    tag = XlsxXml::withAttribute(tag, QStringLiteral("id"), QString::number(highest + 1));
    tag = XlsxXml::withAttribute(tag, QStringLiteral("name"), name);
    tag = XlsxXml::withAttribute(tag, QStringLiteral("displayName"), name);
    package.setPart(part, xml.replace(tagBegin, tagEnd - tagBegin, tag).toUtf8());
}

const QStringList& ExcelWorkbook::Data::readSharedStrings() const
{
    if (sharedStrings)
        return *sharedStrings;
    sharedStrings.emplace();
    for (const XlsxRelation& relation : package.relations(workbookPart)) {
        if (!isType(relation, u"sharedStrings") || relation.external)
            continue;
        const QString part = XlsxPackage::resolve(workbookPart, relation.target);
        QXmlStreamReader reader(package.part(part));
        QString text;
        int phonetic = 0;
        while (XlsxXml::next(reader, package, part)) {
            if (reader.isStartElement() && reader.name() == u"si")
                text.clear();
            else if (reader.isStartElement() && reader.name() == u"rPh")
                ++phonetic;
            else if (reader.isEndElement() && reader.name() == u"rPh")
                --phonetic;
            else if (reader.isStartElement() && reader.name() == u"t" && phonetic == 0)
                text += reader.readElementText();
            else if (reader.isEndElement() && reader.name() == u"si")
                sharedStrings->append(ExcelCells::unescapeText(text));
        }
    }
    return *sharedStrings;
}

QByteArray ExcelWorkbook::Data::workbookXml() const
{
    QXmlStreamReader reader(package.part(workbookPart));
    QByteArray out;
    QXmlStreamWriter writer(&out);
    const auto writeSheets = [&] {
        // Some writers declare the relationships prefix on each sheet element only; declared
        // here, it serves them all.
        writer.writeNamespace(kRelationshipsNs, QStringLiteral("r"));
        writer.writeStartElement(kMainNs, QStringLiteral("sheets"));
        for (const SheetEntry& sheet : sheets) {
            writer.writeEmptyElement(kMainNs, QStringLiteral("sheet"));
            writer.writeAttribute(QStringLiteral("name"), sheet.name);
            writer.writeAttributes(sheet.otherAttributes);
            writer.writeAttribute(kRelationshipsNs, QStringLiteral("id"), sheet.relationId);
        }
        writer.writeEndElement();
    };
    const auto writeNames = [&] {
        if (names.isEmpty())
            return;
        writer.writeStartElement(kMainNs, QStringLiteral("definedNames"));
        for (const DefinedName& name : names) {
            writer.writeStartElement(kMainNs, QStringLiteral("definedName"));
            writer.writeAttributes(name.attributes);
            if (name.localSheet)
                writer.writeAttribute(QStringLiteral("localSheetId"), QString::number(*name.localSheet));
            writer.writeCharacters(name.formula);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    };
    // Moved formulas have no stored results: Excel calculates them all when it opens the book.
    bool calculationDone = !recalculate;
    const auto writeCalculation = [&](const QXmlStreamAttributes& attributes) {
        writer.writeEmptyElement(kMainNs, QStringLiteral("calcPr"));
        for (const auto& attribute : attributes) {
            if (!attribute.namespaceUri().isEmpty() || attribute.name() != u"fullCalcOnLoad")
                writer.writeAttribute(attribute);
        }
        writer.writeAttribute(QStringLiteral("fullCalcOnLoad"), QStringLiteral("1"));
        calculationDone = true;
    };
    static const QStringList afterCalculation{
        QStringLiteral("oleSize"),        QStringLiteral("customWorkbookViews"),
        QStringLiteral("pivotCaches"),    QStringLiteral("smartTagPr"),
        QStringLiteral("smartTagTypes"),  QStringLiteral("webPublishing"),
        QStringLiteral("fileRecoveryPr"), QStringLiteral("webPublishObjects"),
        QStringLiteral("extLst")};
    int depth = 0;
    bool hasViews = false;
    while (XlsxXml::next(reader, package, workbookPart)) {
        if (!calculationDone &&
            ((reader.isStartElement() && depth == 1 && afterCalculation.contains(reader.name().toString())) ||
             (reader.isEndElement() && depth == 1)))
            writeCalculation({});
        if (reader.isStartElement()) {
            ++depth;
            const auto name = reader.name();
            if (depth == 2 && name == u"calcPr" && !calculationDone) {
                writeCalculation(reader.attributes());
                reader.skipCurrentElement();
                --depth;
                continue;
            } else if (depth == 2 && name == u"bookViews") {
                hasViews = true;
            } else if (depth == 2 && name == u"sheets") {
                if (!hasViews && active != 0) {
                    writer.writeStartElement(kMainNs, QStringLiteral("bookViews"));
                    writer.writeEmptyElement(kMainNs, QStringLiteral("workbookView"));
                    writer.writeAttribute(QStringLiteral("activeTab"), QString::number(active));
                    writer.writeEndElement();
                }
                writeSheets();
                reader.skipCurrentElement();
                --depth;
                continue;
            } else if (depth == 2 && name == u"definedNames") {
                writeNames();
                reader.skipCurrentElement();
                --depth;
                continue;
            } else if (depth == 3 && name == u"workbookView") {
                QXmlStreamAttributes kept;
                for (const auto& attribute : reader.attributes()) {
                    if (!attribute.namespaceUri().isEmpty() ||
                        (attribute.name() != u"activeTab" && attribute.name() != u"firstSheet"))
                        kept.append(attribute);
                }
                XlsxXml::copyStartElement(reader, writer, kept);
                writer.writeAttribute(QStringLiteral("activeTab"), QString::number(active));
                continue;
            }
        } else if (reader.isEndElement()) {
            --depth;
        }
        XlsxXml::copyToken(reader, writer);
    }
    return out;
}

void ExcelWorkbook::Data::dropCalculationChain(XlsxPackage& out) const
{
    // The chain lists the formula cells to recalculate; Excel rebuilds it, but refuses one
    // that names cells which no longer hold formulas.
    QList<XlsxRelation> relations = out.relations(workbookPart);
    for (qsizetype i = relations.size() - 1; i >= 0; --i) {
        if (!isType(relations[i], u"calcChain") || relations[i].external)
            continue;
        const QString part = XlsxPackage::resolve(workbookPart, relations[i].target);
        out.removePart(part);
        out.removeContentTypeOverride(part);
        relations.removeAt(i);
        out.setRelations(workbookPart, relations);
    }
}

void ExcelWorkbook::Data::dropUnreachableParts(XlsxPackage& out) const
{
    // After a sheet was deleted, the drawings, comments and the like that only it used.
    QSet<QString> reachable{QString()};
    QStringList pending{QString()};
    while (!pending.isEmpty()) {
        const QString part = pending.takeLast();
        for (const XlsxRelation& relation : out.relations(part)) {
            const QString target = XlsxPackage::resolve(part, relation.target);
            if (!relation.external && !target.isEmpty() && !reachable.contains(target)) {
                reachable.insert(target);
                pending.append(target);
            }
        }
    }
    const QStringList parts = out.partNames();
    for (const QString& part : parts) {
        if (part == u"[Content_Types].xml" || reachable.contains(part))
            continue;
        if (part.endsWith(u".rels")) {
            const qsizetype rels = part.lastIndexOf(QStringLiteral("_rels/"));
            const QString owner = part.left(rels) + part.mid(rels + 6).chopped(5);
            if (reachable.contains(owner) || owner.isEmpty())
                continue;
        }
        out.removePart(part);
        out.removeContentTypeOverride(part);
    }
}

ExcelWorkbook::ExcelWorkbook()
    : d(std::make_unique<Data>())
{
    XlsxPackage& package = d->package;
    package.setPart(
        QStringLiteral("[Content_Types].xml"),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                          "<Default Extension=\"rels\" ContentType=\"application/"
                          "vnd.openxmlformats-package.relationships+xml\"/>"
                          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                          "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                          "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                          "</Types>"));
    package.setRelations(
        QString(), {{QStringLiteral("rId1"), kOfficeDocument, QStringLiteral("xl/workbook.xml"), false}});
    package.setPart(QStringLiteral("xl/workbook.xml"), newWorkbookPart());
    package.setPart(QStringLiteral("xl/worksheets/sheet1.xml"), XlsxSheet::emptyXml());
    package.setContentTypeOverride(QStringLiteral("xl/worksheets/sheet1.xml"), kWorksheetType);
    package.setPart(QStringLiteral("xl/styles.xml"), XlsxStyles::minimalXml());
    package.setContentTypeOverride(QStringLiteral("xl/styles.xml"), kStylesType);
    package.setRelations(
        QStringLiteral("xl/workbook.xml"),
        {{QStringLiteral("rId1"), kWorksheetRelation, QStringLiteral("worksheets/sheet1.xml"), false},
         {QStringLiteral("rId2"), kStylesRelation, QStringLiteral("styles.xml"), false}});
    d->load();
}

ExcelWorkbook::ExcelWorkbook(std::unique_ptr<Data> data)
    : d(std::move(data))
{
}

ExcelWorkbook::ExcelWorkbook(ExcelWorkbook&&) noexcept = default;
ExcelWorkbook& ExcelWorkbook::operator=(ExcelWorkbook&&) noexcept = default;
ExcelWorkbook::~ExcelWorkbook() = default;

ExcelWorkbook ExcelWorkbook::open(const QString& path)
{
    auto data = std::make_unique<Data>();
    data->package = XlsxPackage::read(path);
    data->openedFrom = QFileInfo(path).canonicalFilePath();
    data->load();
    return ExcelWorkbook(std::move(data));
}

int ExcelWorkbook::sheetCount() const
{
    return int(d->sheets.size());
}

QStringList ExcelWorkbook::sheetNames() const
{
    return d->namesExcept(-1);
}

QString ExcelWorkbook::sheetName(int sheet) const
{
    return d->entry(sheet).name;
}

int ExcelWorkbook::findSheet(const QString& name) const
{
    for (int i = 0; i < sheetCount(); ++i) {
        if (d->sheets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ExcelWorkbook::sheetIndex(const QString& name) const
{
    const int index = findSheet(name);
    if (index < 0)
        throw EExcelError::missingSheet(name);
    return index;
}

int ExcelWorkbook::activeSheet() const
{
    return d->active;
}

void ExcelWorkbook::setActiveSheet(int sheet)
{
    d->entry(sheet);
    d->active = sheet;
    d->structureChanged = true;
}

int ExcelWorkbook::addSheet(const QString& name, int before)
{
    SheetNames::check(name, sheetNames());
    SheetEntry sheet;
    sheet.name = name;
    const QString folder = d->entry(0).part.left(d->entry(0).part.lastIndexOf(u'/') + 1);
    sheet.part = d->package.unusedName(folder + QStringLiteral("sheet%1.xml"));
    d->package.setPart(sheet.part, XlsxSheet::emptyXml());
    sheet.worksheet.emplace(XlsxSheet::emptyXml());
    return d->insertEntry(std::move(sheet), before);
}

int ExcelWorkbook::copySheet(int source, int before, const QString& name)
{
    d->worksheet(source);
    SheetNames::check(name, sheetNames());
    const SheetEntry original = d->entry(source);
    SheetEntry copy;
    copy.name = name;
    const QString folder = original.part.left(original.part.lastIndexOf(u'/') + 1);
    copy.part = d->package.unusedName(folder + QStringLiteral("sheet%1.xml"));
    d->package.setPart(copy.part, d->package.part(original.part));
    copy.worksheet = original.worksheet;

    QList<XlsxRelation> relations = d->package.relations(original.part);
    for (XlsxRelation& relation : relations) {
        // Pictures may be shared; drawings, comments and printer settings belong to one sheet.
        if (relation.external || isType(relation, u"image"))
            continue;
        const QString target = XlsxPackage::resolve(original.part, relation.target);
        if (!d->package.has(target))
            continue;
        const QString duplicate = d->duplicatePart(target);
        if (isType(relation, u"table"))
            d->renameCopiedTable(duplicate);
        relation.target = relation.target.left(relation.target.lastIndexOf(u'/') + 1) +
                          duplicate.mid(duplicate.lastIndexOf(u'/') + 1);
    }
    if (!relations.isEmpty())
        d->package.setRelations(copy.part, relations);

    if (before < 0 || before > sheetCount())
        before = sheetCount();
    const int index = d->insertEntry(std::move(copy), before);
    const int sourceNow = source >= before ? source + 1 : source;
    const QString replacement = FormulaRefs::quotedSheet(name);
    const QList<DefinedName> existing = d->names;
    for (const DefinedName& defined : existing) {
        if (defined.localSheet != sourceNow)
            continue;
        DefinedName own = defined;
        own.localSheet = index;
        own.formula = FormulaRefs::replaceSheet(defined.formula, original.name, replacement);
        d->names.append(own);
    }
    return index;
}

void ExcelWorkbook::renameSheet(int sheet, const QString& name)
{
    SheetEntry& entry = d->entry(sheet);
    SheetNames::check(name, d->namesExcept(sheet));
    for (DefinedName& defined : d->names)
        defined.formula =
            FormulaRefs::replaceSheet(defined.formula, entry.name, FormulaRefs::quotedSheet(name));
    entry.name = name;
    d->structureChanged = true;
}

void ExcelWorkbook::deleteSheet(int sheet)
{
    const SheetEntry entry = d->entry(sheet);
    if (sheetCount() == 1)
        throw EExcelError(
            EExcelError::Kind::LastSheet,
            QStringLiteral("ブックには少なくとも 1 枚のシートが必要なため、シート %1 は削除できません。")
                .arg(entry.name));
    QList<XlsxRelation> relations = d->package.relations(d->workbookPart);
    relations.removeIf([&](const XlsxRelation& relation) { return relation.id == entry.relationId; });
    d->package.setRelations(d->workbookPart, relations);
    d->sheets.erase(d->sheets.begin() + sheet);
    d->names.removeIf([&](const DefinedName& name) { return name.localSheet == sheet; });
    for (DefinedName& name : d->names) {
        if (name.localSheet && *name.localSheet > sheet)
            --*name.localSheet;
        name.formula = FormulaRefs::replaceSheet(name.formula, entry.name, QStringLiteral("#REF"));
    }
    if (d->active > sheet || d->active >= sheetCount())
        d->active = std::max(0, d->active - 1);
    d->structureChanged = true;
    d->sheetDeleted = true;
}

namespace {

void checkCell(int row, int column)
{
    if (row < 1 || row > ExcelMaxRow || column < 1 || column > ExcelMaxColumn)
        throw EExcelError(EExcelError::Kind::BadCell,
                          QStringLiteral("セル (行 %1, 列 %2) はシートの範囲外です。").arg(row).arg(column));
}

} // namespace

void ExcelWorkbook::setCell(int sheet, int row, int column, const ExcelValue& value)
{
    checkCell(row, column);
    d->worksheet(sheet).setValue(row, column, value);
}

void ExcelWorkbook::setRow(int sheet, int row, int firstColumn, const QList<ExcelValue>& values)
{
    setRange(sheet, row, firstColumn, {values});
}

void ExcelWorkbook::setRange(int sheet, int row, int column, const QList<QList<ExcelValue>>& rows)
{
    XlsxSheet& target = d->worksheet(sheet);
    qsizetype widest = 0;
    for (const auto& values : rows)
        widest = std::max(widest, values.size());
    if (rows.isEmpty() || widest == 0)
        return;
    checkCell(row, column);
    checkCell(row + int(rows.size()) - 1, column + int(widest) - 1);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const auto& values = rows[r];
        for (qsizetype c = 0; c < values.size(); ++c)
            target.setValue(row + int(r), column + int(c), values[c]);
    }
}

ExcelValue ExcelWorkbook::cell(int sheet, int row, int column) const
{
    checkCell(row, column);
    const SheetEntry& entry = d->entry(sheet);
    if (!entry.worksheet)
        return {};
    if (auto written = entry.worksheet->writtenValue(row, column))
        return *written;
    return entry.worksheet->originalValue(row, column, d->readSharedStrings(), d->package, entry.part);
}

void ExcelWorkbook::setColumnTextFormat(int sheet, int column)
{
    checkCell(1, column);
    d->worksheet(sheet).setColumnTextFormat(column);
}

void ExcelWorkbook::setRangeTextFormat(int sheet, const ExcelRange& range)
{
    checkCell(range.top, range.left);
    checkCell(range.bottom, range.right);
    d->worksheet(sheet).setRangeTextFormat(range);
}

void ExcelWorkbook::setColumnWidth(int sheet, int column, double width)
{
    checkCell(1, column);
    // Excel takes widths from 0 to 255 characters.
    d->worksheet(sheet).setColumnWidth(column, std::clamp(width, 0.0, 255.0));
}

void ExcelWorkbook::copyRange(int sheet, const ExcelRange& source, const QList<std::pair<int, int>>& targets)
{
    checkCell(source.top, source.left);
    checkCell(source.bottom, source.right);
    if (source.bottom < source.top || source.right < source.left)
        throw EExcelError(EExcelError::Kind::BadCell,
                          QStringLiteral("コピー元の範囲 %1 が正しくありません。")
                              .arg(ExcelCells::cellName(source.top, source.left)));
    for (const auto& [row, column] : targets) {
        checkCell(row, column);
        checkCell(row + source.bottom - source.top, column + source.right - source.left);
    }
    if (targets.isEmpty())
        return;
    const QByteArray xml = d->settled(sheet);
    const QString part = d->entry(sheet).part;
    bool formulasMoved = false;
    const QByteArray copied = XlsxRangeCopy(d->package, part).apply(xml, source, targets, &formulasMoved);
    d->package.setPart(part, copied);
    d->entry(sheet).worksheet.emplace(copied);
    if (formulasMoved) {
        d->recalculate = true;
        d->structureChanged = true;
    }
    d->sharedStrings.reset();
}

void ExcelWorkbook::copyRange(int sheet, const ExcelRange& source, int row, int column)
{
    copyRange(sheet, source, {{row, column}});
}

void ExcelWorkbook::copyRows(int sheet, int first, int last, const QList<int>& targetRows)
{
    QList<std::pair<int, int>> targets;
    for (const int row : targetRows)
        targets.append({row, 1});
    copyRange(sheet, {first, 1, last, ExcelMaxColumn}, targets);
}

void ExcelWorkbook::copyColumns(int sheet, int first, int last, const QList<int>& targetColumns)
{
    QList<std::pair<int, int>> targets;
    for (const int column : targetColumns)
        targets.append({1, column});
    copyRange(sheet, {1, first, ExcelMaxRow, last}, targets);
}

void ExcelWorkbook::save(const QString& path) const
{
    const QFileInfo target(path);
    const auto failed = [&](const QString& reason) {
        return EExcelError(
            EExcelError::Kind::SaveFailed,
            QStringLiteral("%1 の保存に失敗しました。\n%2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (!d->openedFrom.isEmpty() && target.canonicalFilePath() == d->openedFrom)
        throw failed(
            QStringLiteral("テンプレートのファイルには保存できません。別のファイル名を指定して下さい。"));

    XlsxPackage out = d->package;
    XlsxStyles styles(out, d->stylesPart);
    bool changed = d->structureChanged;
    // Changed sheets are written straight into the zip as they are made, never held whole.
    QHash<QString, std::function<bool(QIODevice&)>> streamed;
    for (int i = 0; i < sheetCount(); ++i) {
        const SheetEntry& entry = d->sheets[i];
        if (!entry.worksheet)
            continue;
        // Excel groups every selected tab, so a sheet that is not active loses the mark; the
        // active one keeps what it has (Excel selects it on opening either way).
        const bool selected = i == d->active && entry.worksheet->isSelectedInOriginal();
        if (!entry.worksheet->isChanged(selected))
            continue;
        changed = true;
        const XlsxSheet* sheet = &*entry.worksheet;
        const QString part = entry.part;
        streamed.insert(part, [sheet, part, selected, &styles, &out](QIODevice& file) {
            return sheet->write(file, styles, out, part, selected);
        });
    }
    if (d->structureChanged)
        out.setPart(d->workbookPart, d->workbookXml());
    if (changed)
        d->dropCalculationChain(out);
    if (d->sheetDeleted)
        d->dropUnreachableParts(out);
    QStringList order = out.partNames();
    if (!streamed.isEmpty()) {
        // The sheets add the formats of their dates and texts as they are written: the
        // styles follow them.
        order.removeAll(d->stylesPart);
        order.append(d->stylesPart);
        streamed.insert(d->stylesPart, [&](QIODevice& file) {
            const QByteArray bytes = styles.isChanged() ? styles.bytes() : out.part(d->stylesPart);
            return file.write(bytes) == bytes.size();
        });
    }

    if (!QDir().mkpath(target.absolutePath()))
        throw failed(QStringLiteral("フォルダ %1 を作成できません。")
                         .arg(QDir::toNativeSeparators(target.absolutePath())));
    QString error;
    if (!SaveWholeFileWith(
            path, SavedFileAccess::Keep, [&](QIODevice& file) { return out.zipTo(file, order, streamed); },
            &error))
        throw failed(error);
}
