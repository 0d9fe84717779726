#include "platform/excel/xlsxstyles.h"

#include "platform/excel/xlsxpackage.h"

#include <QXmlStreamReader>

XlsxStyles::XlsxStyles(const XlsxPackage& package, const QString& part)
    : m_xml(QString::fromUtf8(package.part(part)))
{
    QXmlStreamReader reader(m_xml);
    qsizetype tokenBegin = 0;
    qsizetype xfBegin = -1;
    int depthInXfs = 0;
    while (XlsxXml::next(reader, package, part)) {
        const qsizetype tokenEnd = reader.characterOffset();
        if (reader.isStartElement()) {
            if (m_startTagBegin < 0 && reader.name() == u"cellXfs") {
                m_startTagBegin = tokenBegin;
                m_startTagEnd = tokenEnd;
                depthInXfs = 1;
            } else if (depthInXfs > 0) {
                if (++depthInXfs == 2 && reader.name() == u"xf") {
                    xfBegin = tokenBegin;
                    m_xfName = reader.qualifiedName().toString();
                    m_numberFormats.append(reader.attributes().value(QLatin1StringView("numFmtId")).toInt());
                }
            }
        } else if (reader.isEndElement() && depthInXfs > 0) {
            if (--depthInXfs == 1 && xfBegin >= 0) {
                m_xfs.append(m_xml.mid(xfBegin, tokenEnd - xfBegin));
                xfBegin = -1;
            } else if (depthInXfs == 0) {
                m_endTagBegin = tokenBegin;
            }
        }
        tokenBegin = tokenEnd;
    }
    // Cell 0 always has a format, so a part without one is broken.
    if (m_startTagBegin < 0 || m_endTagBegin < 0 || m_xfs.isEmpty())
        package.throwDamaged(part, reader);
}

int XlsxStyles::numberFormatOf(int format) const
{
    if (format < 0 || format >= m_numberFormats.size())
        return 0;
    return m_numberFormats[format];
}

int XlsxStyles::derive(int base, NumberFormat format)
{
    if (base < 0 || base >= m_numberFormats.size())
        base = 0;
    if (m_numberFormats[base] == format)
        return base;
    const qint64 key = qint64(base) << 8 | format;
    if (const auto found = m_derived.constFind(key); found != m_derived.constEnd())
        return *found;

    QString xf = m_xfs[base];
    const qsizetype tagEnd = xf.indexOf(u'>') + 1;
    QString startTag = xf.left(tagEnd);
    startTag = XlsxXml::withAttribute(startTag, QStringLiteral("numFmtId"), QString::number(format));
    startTag = XlsxXml::withAttribute(startTag, QStringLiteral("applyNumberFormat"), QStringLiteral("1"));
    xf.replace(0, tagEnd, startTag);

    const int index = int(m_xfs.size());
    m_xfs.append(xf);
    m_numberFormats.append(format);
    m_added.append(xf);
    m_derived.insert(key, index);
    return index;
}

QByteArray XlsxStyles::bytes() const
{
    if (m_added.isEmpty())
        return m_xml.toUtf8();
    QString startTag = m_xml.mid(m_startTagBegin, m_startTagEnd - m_startTagBegin);
    startTag = XlsxXml::withAttribute(startTag, QStringLiteral("count"), QString::number(m_xfs.size()));
    QString xml = m_xml.left(m_startTagBegin) + startTag;
    xml += m_xml.mid(m_startTagEnd, m_endTagBegin - m_startTagEnd);
    xml += m_added.join(QString());
    xml += m_xml.mid(m_endTagBegin);
    return xml.toUtf8();
}

QByteArray XlsxStyles::minimalXml()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"游ゴシック\"/><family val=\"3\"/>"
        "<charset val=\"128\"/><scheme val=\"minor\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}
