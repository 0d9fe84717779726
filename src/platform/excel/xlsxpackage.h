#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;
class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;

// One relationship of a part: what it points at and how.
struct XlsxRelation
{
    QString id;
    QString type;
    QString target; // as written: relative to the part's folder, or absolute from "/"
    bool external = false;
};

// The zip container of a workbook held in memory as named parts, in the order read. Parts
// the layer does not change are written back with exactly the bytes they came with.
class XlsxPackage
{
public:
    // Limits on what a workbook may unpack to, so a zip bomb ends in an error, not in a
    // machine out of memory.
    static constexpr qint64 MaxPartSize = 512LL * 1024 * 1024;
    static constexpr qint64 MaxTotalSize = 1024LL * 1024 * 1024;

    // Throws EExcelError: MissingFile, NotWorkbook or DamagedFile.
    static XlsxPackage read(const QString& path);

    // The workbook's file name for error messages; empty for a new workbook.
    const QString& source() const { return m_source; }
    void setSource(const QString& path) { m_source = path; }

    bool has(const QString& part) const { return m_parts.contains(part); }
    QByteArray part(const QString& part) const { return m_parts.value(part); }
    void setPart(const QString& part, const QByteArray& bytes);
    void removePart(const QString& part);
    const QStringList& partNames() const { return m_order; }
    // The first unused name of the pattern, whose "%1" counts up from 1.
    QString unusedName(const QString& pattern) const;

    // Zips the parts of `order` into `out` (open for writing, seekable); those in `streamed`
    // are written by their writers in place of their bytes. False when zipping fails.
    bool zipTo(QIODevice& out, const QStringList& order,
               const QHash<QString, std::function<bool(QIODevice&)>>& streamed) const;

    // "xl/_rels/workbook.xml.rels" for "xl/workbook.xml"; "_rels/.rels" for the package.
    static QString relationsPartOf(const QString& part);
    QList<XlsxRelation> relations(const QString& part) const;
    void setRelations(const QString& part, const QList<XlsxRelation>& relations);
    // The part a relationship of `fromPart` points at; empty when it leaves the package.
    static QString resolve(const QString& fromPart, const QString& target);

    QString contentTypeOf(const QString& part) const;
    void setContentTypeOverride(const QString& part, const QString& contentType);
    void removeContentTypeOverride(const QString& part);

    // An error about a broken part of this package.
    [[noreturn]] void throwDamaged(const QString& part, const QXmlStreamReader& reader) const;

private:
    QString m_source;
    QStringList m_order;
    QHash<QString, QByteArray> m_parts;
};

namespace XlsxXml {

inline constexpr char16_t PackageRelationshipsNs[] =
    u"http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char16_t ContentTypesNs[] = u"http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr char16_t MainNs[] = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char16_t RelationshipsNs[] =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char16_t XmlNs[] = u"http://www.w3.org/XML/1998/namespace";

// Reads the next token; a broken document or one with a document type declaration (which
// could define entities) is an error of the package. Returns false at the end.
bool next(QXmlStreamReader& reader, const XlsxPackage& package, const QString& part);

// Writes the reader's current token. Unlike QXmlStreamWriter::writeCurrentToken it keeps
// the document's own namespace prefixes (the default namespace stays the default) and its
// standalone declaration.
void copyToken(const QXmlStreamReader& reader, QXmlStreamWriter& writer);
// The text of a start tag ("<xf a=\"1\">") with the attribute set to the value, in place
// of its old value or added after the tag name.
QString withAttribute(QString startTag, const QString& name, const QString& value);

// Writes the reader's current start tag with other attributes.
void copyStartElement(const QXmlStreamReader& reader, QXmlStreamWriter& writer,
                      const QXmlStreamAttributes& attributes);

} // namespace XlsxXml
