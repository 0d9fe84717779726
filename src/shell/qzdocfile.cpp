#include "shell/qzdocfile.h"

#include "common/qzconst.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Deeper than any document this program writes; a deeper file is taken as malformed rather
// than read by a recursion without end.
constexpr int kMaxElementDepth = 64;

// The element the reader stands on, with its attributes and the elements below it; the
// reader is left on its end tag, or in error when the elements nest too deep.
TqzDocElement ReadElement(QXmlStreamReader& xml, int depth = 1)
{
    TqzDocElement element;
    element.Name = xml.name().toString();
    element.Attributes = xml.attributes();
    if (depth > kMaxElementDepth) {
        xml.raiseError(QStringLiteral("elements nested too deep"));
        return element;
    }
    while (xml.readNextStartElement())
        element.Children << ReadElement(xml, depth + 1);
    return element;
}

} // namespace

bool TqzDocElement::IntAttribute(const char* name, int& value) const
{
    const QStringView text = Attributes.value(QLatin1String(name));
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (ok)
        value = number;
    return ok;
}

int TqzDocElement::IntAttributeDef(const char* name, int fallback) const
{
    int value = fallback;
    return IntAttribute(name, value) ? value : fallback;
}

bool TqzDocElement::HasAttribute(const char* name) const
{
    return Attributes.hasAttribute(QLatin1String(name));
}

QString TqzDocElement::Attribute(const char* name) const
{
    return Attributes.value(QLatin1String(name)).toString();
}

namespace {

TqzDocRead ReadQzDocumentFrom(QIODevice& device, const QString& childName)
{
    TqzDocRead read;
    QXmlStreamReader xml(&device);
    if (!xml.readNextStartElement()) {
        read.DocStatus = TqzDocRead::Status::Malformed;
        return read;
    }
    bool refused = xml.name() != QLatin1String("QZDOC");
    if (!refused) {
        bool ok = false;
        double version = xml.attributes().value(QLatin1String("QZDOC-VERSION")).toDouble(&ok);
        if (!ok)
            version = DefaultDocVersion;
        refused = version > kQzDocVersion;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() == childName) {
            read.Elements << ReadElement(xml);
            if (!read.HasElement)
                read.Element = read.Elements.first();
            read.HasElement = true;
        } else {
            xml.skipCurrentElement();
        }
    }
    // Whatever follows the root must be well-formed too.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        read.DocStatus = TqzDocRead::Status::Malformed;
        read.HasElement = false;
        read.Element = {};
        read.Elements.clear();
        return read;
    }
    read.DocStatus = refused ? TqzDocRead::Status::Refused : TqzDocRead::Status::Accepted;
    if (refused) {
        read.HasElement = false;
        read.Element = {};
        read.Elements.clear();
    }
    return read;
}

} // namespace

TqzDocRead ReadQzDocument(const QString& path, const QString& childName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ReadQzDocumentFrom(file, childName);
}

TqzDocRead ReadQzDocumentBytes(const QByteArray& bytes, const QString& childName)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadQzDocumentFrom(buffer, childName);
}

QByteArray QzDocumentBytes(const QString& childName, const QList<QPair<QString, QString>>& attributes)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("QZDOC"));
    xml.writeAttribute(QStringLiteral("QZDOC-VERSION"), QStringLiteral("2"));
    xml.writeStartElement(childName);
    for (const auto& [name, value] : attributes)
        xml.writeAttribute(name, value);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

QString QzDocRefusalText(TqzDocRead::Status status)
{
    return status == TqzDocRead::Status::Refused
               ? QStringLiteral("このバージョンのファイルには対応していません。")
               : QStringLiteral("指定されたファイルの形式を認識できません。");
}

EQzDocError QzDocError(const QString& reason, const QString& path)
{
    return EQzDocError(reason + QStringLiteral("\r\n") + QDir::toNativeSeparators(path));
}
