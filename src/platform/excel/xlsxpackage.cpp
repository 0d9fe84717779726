/*
 * Unpacks a workbook's zip container into named parts in memory, answers questions about its
 * relationships and content types, and zips parts back out. The zip work itself sits in a
 * separately loaded library whose functions are looked up by name when needed. Relationships and
 * content types are not cached: a query parses the bytes of the part that holds them, and a change
 * goes back through setPart(), so the next query sees it. The parsing loops here advance with
 * XlsxXml::next(), which turns malformed XML into a package error.
 */
#include "platform/excel/xlsxpackage.h"

#include "platform/excel/excelerror.h"
#include "platform/excel/zipmodule.h"
#include "platform/loader/programlibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The static is built on the first call and then shared, so nothing is set up until a workbook is
// read or written.
TProgramLibrary& zipLibrary()
{
    static TProgramLibrary library(QStringLiteral("qs_platform_excel_zip"), QStringLiteral(QS_ZIP_LIBRARY));
    return library;
}

// Callers get a usable pointer or an exception, never null. A failed lookup is reported with the
// library's own error text.
template <typename Fn> Fn zipFunction(const char* name)
{
    if (const Fn found = zipLibrary().Find<Fn>(name))
        return found;
    throw EExcelError(EExcelError::Kind::Unavailable, zipLibrary().ErrorText());
}

const QString kContentTypesPart = QStringLiteral("[Content_Types].xml");

// False both for a file with other content and for one that cannot be opened; read() has to tell
// these two apart.
bool looksLikeZip(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
}

// Runs the body between the start and the end of a standalone document. The bytes are complete
// only after writeEndDocument(), so they are returned from here and not handed to the body.
QByteArray xmlOf(const std::function<void(QXmlStreamWriter&)>& body)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument(QStringLiteral("1.0"), true);
    body(writer);
    writer.writeEndDocument();
    return bytes;
}

// Lists and not hashes, so that entries are written back in the order they were read, repeated
// ones included.
struct ContentTypes
{
    QList<std::pair<QString, QString>> defaults;  // extension, type
    QList<std::pair<QString, QString>> overrides; // "/part", type
};

// Takes Default and Override elements at whatever depth they appear and skips the rest. An
// attribute that is missing becomes an empty string.
ContentTypes readContentTypes(const XlsxPackage& package)
{
    ContentTypes types;
    QXmlStreamReader reader(package.part(kContentTypesPart));
    while (XlsxXml::next(reader, package, kContentTypesPart)) {
        if (!reader.isStartElement())
            continue;
        const auto attributes = reader.attributes();
        if (reader.name() == u"Default")
            types.defaults.append({attributes.value(QLatin1StringView("Extension")).toString(),
                                   attributes.value(QLatin1StringView("ContentType")).toString()});
        else if (reader.name() == u"Override")
            types.overrides.append({attributes.value(QLatin1StringView("PartName")).toString(),
                                    attributes.value(QLatin1StringView("ContentType")).toString()});
    }
    return types;
}

// Rebuilds the whole part from the two lists, defaults first, so nothing but these entries is
// carried over from the old bytes.
QByteArray contentTypesXml(const ContentTypes& types)
{
    return xmlOf([&](QXmlStreamWriter& writer) {
        // Must come before the start element: the declaration then lands on Types, and the
        // unprefixed children fall under it too.
        writer.writeDefaultNamespace(QString::fromUtf16(XlsxXml::ContentTypesNs));
        writer.writeStartElement(QStringLiteral("Types"));
        for (const auto& [extension, type] : types.defaults) {
            writer.writeEmptyElement(QStringLiteral("Default"));
            writer.writeAttribute(QStringLiteral("Extension"), extension);
            writer.writeAttribute(QStringLiteral("ContentType"), type);
        }
        for (const auto& [part, type] : types.overrides) {
            writer.writeEmptyElement(QStringLiteral("Override"));
            writer.writeAttribute(QStringLiteral("PartName"), part);
            writer.writeAttribute(QStringLiteral("ContentType"), type);
        }
        writer.writeEndElement();
    });
}

} // namespace

// The checks run from cheap to costly and decide which error the user sees: no such file, no zip,
// a zip that fails to unpack, and last a zip that is not a workbook.
XlsxPackage XlsxPackage::read(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        throw EExcelError::missingFile(path);
    if (!looksLikeZip(path)) {
        // looksLikeZip() gave no reason for its answer, so the file is opened once more: if that
        // fails the file counts as missing, otherwise its content is wrong.
        if (!QFile(path).open(QIODevice::ReadOnly))
            throw EExcelError::missingFile(path);
        throw EExcelError::notWorkbook(path);
    }
    const auto unzip = zipFunction<XlsxUnzipFunction>(XlsxUnzipName);
    XlsxPackage package;
    package.m_source = path;
    // Fills the name order and the parts together; the rest of the class relies on both holding
    // the same names. The size limits are passed along for the library to apply.
    if (!unzip(&path, MaxPartSize, MaxTotalSize, &package.m_order, &package.m_parts))
        throw EExcelError::damaged(path);
    if (!package.has(kContentTypesPart))
        throw EExcelError::notWorkbook(path);
    return package;
}

// A part that is replaced keeps its place in the order, and a new one goes to the end. The test
// has to come before the insert, which would make the name look known.
void XlsxPackage::setPart(const QString& part, const QByteArray& bytes)
{
    if (!m_parts.contains(part))
        m_order.append(part);
    m_parts.insert(part, bytes);
}

// Does nothing for an unknown name. The part's relationships and its content type entry stay, so
// the caller removes those separately.
void XlsxPackage::removePart(const QString& part)
{
    if (m_parts.remove(part))
        m_order.removeOne(part);
}

// Names are compared without regard to case, unlike in has(): with "xl/Sheet1.xml" present,
// "xl/sheet%1.xml" gives "xl/sheet2.xml". The pattern must contain "%1", or a taken name would
// keep the loop running forever. The name is not reserved, so a second call before setPart()
// returns the same one.
QString XlsxPackage::unusedName(const QString& pattern) const
{
    for (int n = 1;; ++n) {
        const QString name = pattern.arg(n);
        bool used = false;
        for (const QString& existing : m_order)
            used = used || existing.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

bool XlsxPackage::zipTo(QIODevice& out, const QStringList& order,
                        const QHash<QString, std::function<bool(QIODevice&)>>& streamed) const
{
    const auto zip = zipFunction<XlsxZipFunction>(XlsxZipName);
    return zip(&order, &m_parts, &streamed, &out);
}

QString XlsxPackage::relationsPartOf(const QString& part)
{
    // Without a slash this is -1, so the folder is empty and the whole string is the file name:
    // "a.xml" gives "_rels/a.xml.rels".
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QList<XlsxRelation> XlsxPackage::relations(const QString& part) const
{
    const QString relsPart = relationsPartOf(part);
    QList<XlsxRelation> list;
    // Having no relationships part is normal and means an empty list, not a damaged package.
    if (!has(relsPart))
        return list;
    QXmlStreamReader reader(this->part(relsPart));
    while (XlsxXml::next(reader, *this, relsPart)) {
        if (!reader.isStartElement() || reader.name() != u"Relationship")
            continue;
        const auto attributes = reader.attributes();
        list.append(
            {attributes.value(QLatin1StringView("Id")).toString(),
             attributes.value(QLatin1StringView("Type")).toString(),
             attributes.value(QLatin1StringView("Target")).toString(),
             attributes.value(QLatin1StringView("TargetMode")).compare(u"External", Qt::CaseInsensitive) ==
                 0});
    }
    return list;
}

// Replaces the whole list, creating the relationships part if there was none. An empty list still
// leaves a part with an empty root element.
void XlsxPackage::setRelations(const QString& part, const QList<XlsxRelation>& relations)
{
    setPart(relationsPartOf(part), xmlOf([&](QXmlStreamWriter& writer) {
                writer.writeDefaultNamespace(QString::fromUtf16(XlsxXml::PackageRelationshipsNs));
                writer.writeStartElement(QStringLiteral("Relationships"));
                for (const XlsxRelation& relation : relations) {
                    writer.writeEmptyElement(QStringLiteral("Relationship"));
                    writer.writeAttribute(QStringLiteral("Id"), relation.id);
                    writer.writeAttribute(QStringLiteral("Type"), relation.type);
                    writer.writeAttribute(QStringLiteral("Target"), relation.target);
                    // Internal is what relations() assumes when the attribute is absent, so it is
                    // written for external targets alone.
                    if (relation.external)
                        writer.writeAttribute(QStringLiteral("TargetMode"), QStringLiteral("External"));
                }
                writer.writeEndElement();
            }));
}

// Walks the target from the folder of fromPart: "../media/a.png" seen from
// "xl/worksheets/sheet1.xml" starts with xl, worksheets, drops worksheets and ends as
// "xl/media/a.png". A target with a leading slash starts from the root instead. The result has no
// leading slash, as part names here have none.
QString XlsxPackage::resolve(const QString& fromPart, const QString& target)
{
    // Decoded before the split, so an escaped slash separates segments and escaped dots count as
    // "..".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList segments;
    if (!decoded.startsWith(u'/'))
        segments = fromPart.left(fromPart.lastIndexOf(u'/') + 1).split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : decoded.split(u'/', Qt::SkipEmptyParts)) {
        if (segment == u"..") {
            if (segments.isEmpty())
                return {};
            segments.removeLast();
        } else if (segment != u".") {
            segments.append(segment);
        }
    }
    return segments.join(u'/');
}

// An override for the exact part wins over the default of its extension, and within a list the
// first match counts. Empty when neither list knows the part.
QString XlsxPackage::contentTypeOf(const QString& part) const
{
    const ContentTypes types = readContentTypes(*this);
    for (const auto& [name, type] : types.overrides) {
        if (name.compare(u'/' + part, Qt::CaseInsensitive) == 0)
            return type;
    }
    // "xl/media/image1.PNG" gives "PNG", which matches a default for "png" because case is
    // ignored.
    const QString extension = part.mid(part.lastIndexOf(u'.') + 1);
    for (const auto& [name, type] : types.defaults) {
        if (name.compare(extension, Qt::CaseInsensitive) == 0)
            return type;
    }
    return {};
}

// Appends without looking for an earlier entry, and contentTypeOf() returns the first match, so to
// change a type call removeContentTypeOverride() first.
void XlsxPackage::setContentTypeOverride(const QString& part, const QString& contentType)
{
    ContentTypes types = readContentTypes(*this);
    types.overrides.append({u'/' + part, contentType});
    setPart(kContentTypesPart, contentTypesXml(types));
}

void XlsxPackage::removeContentTypeOverride(const QString& part)
{
    ContentTypes types = readContentTypes(*this);
    const qsizetype removed = types.overrides.removeIf(
        [&](const auto& entry) { return entry.first.compare(u'/' + part, Qt::CaseInsensitive) == 0; });
    // Without a match the part is not rewritten and keeps its original bytes.
    if (removed > 0)
        setPart(kContentTypesPart, contentTypesXml(types));
}

void XlsxPackage::throwDamaged(const QString& part, const QXmlStreamReader& reader) const
{
    QString detail = part;
    // A refused document type declaration is no reader error, so in that case the message names
    // just the part.
    if (reader.hasError())
        detail += QStringLiteral(" (%1 行目: %2)").arg(reader.lineNumber()).arg(reader.errorString());
    throw EExcelError::damaged(m_source.isEmpty() ? QStringLiteral("ブック") : m_source, detail);
}

namespace XlsxXml {

bool next(QXmlStreamReader& reader, const XlsxPackage& package, const QString& part)
{
    const auto token = reader.readNext();
    // The reader accepts these tokens as well-formed, so they need a test of their own beside
    // hasError().
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        package.throwDamaged(part, reader);
    if (reader.hasError())
        package.throwDamaged(part, reader);
    return token != QXmlStreamReader::EndDocument;
}

} // namespace XlsxXml

namespace XlsxXml {

// Works on the raw text so the rest of the tag stays as it was. The value goes in between double
// quotes as given, so the caller must have escaped it. The whitespace required before the name
// keeps "s" from matching the end of "cs".
QString withAttribute(QString startTag, const QString& name, const QString& value)
{
    const QRegularExpression existing(
        QStringLiteral("(\\s%1\\s*=\\s*)(\"[^\"]*\"|'[^']*')").arg(QRegularExpression::escape(name)));
    const auto match = existing.match(startTag);
    // Group 2 is the old value with its quotes, so a single-quoted value becomes a double-quoted
    // one.
    if (match.hasMatch())
        return startTag.replace(match.capturedStart(2), match.capturedLength(2), u'"' + value + u'"');
    // Starts behind "<" and stops at a space, "/" or ">", so "<xf/>" becomes "<xf a=\"1\"/>" and
    // not a tag with text behind its slash.
    qsizetype nameEnd = 1;
    while (nameEnd < startTag.size() && !startTag[nameEnd].isSpace() && startTag[nameEnd] != u'/' &&
           startTag[nameEnd] != u'>')
        ++nameEnd;
    return startTag.insert(nameEnd, QStringLiteral(" %1=\"%2\"").arg(name, value));
}

// Leaves the element open: the caller may still add attributes and has to see that the end tag
// gets written.
void copyStartElement(const QXmlStreamReader& reader, QXmlStreamWriter& writer,
                      const QXmlStreamAttributes& attributes)
{
    // Declared before the element starts, the namespaces apply to it, so the writer uses
    // their prefixes instead of making up its own.
    for (const auto& declaration : reader.namespaceDeclarations()) {
        // The default namespace needs its own call, since writeNamespace() would make up a prefix
        // for an empty one.
        if (declaration.prefix().isEmpty())
            writer.writeDefaultNamespace(declaration.namespaceUri().toString());
        else
            writer.writeNamespace(declaration.namespaceUri().toString(), declaration.prefix().toString());
    }
    writer.writeStartElement(reader.namespaceUri().toString(), reader.name().toString());
    writer.writeAttributes(attributes);
}

void copyToken(const QXmlStreamReader& reader, QXmlStreamWriter& writer)
{
    if (reader.isStartDocument()) {
        // The version is empty when the document has no XML declaration, and the writer needs one.
        writer.writeStartDocument(reader.documentVersion().isEmpty() ? QStringLiteral("1.0")
                                                                     : reader.documentVersion().toString(),
                                  reader.isStandaloneDocument());
    } else if (reader.isStartElement()) {
        copyStartElement(reader, writer, reader.attributes());
    } else {
        writer.writeCurrentToken(reader);
    }
}

} // namespace XlsxXml
