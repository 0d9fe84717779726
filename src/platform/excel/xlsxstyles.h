#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class XlsxPackage;

// The cell formats of styles.xml. The layer only ever adds formats: a cell that gets the
// text format or a date keeps its font, fill, border and alignment, and gets a copy of its
// format with the number format changed. The existing formats stay byte for byte, so every
// cell of a template keeps its look.
class XlsxStyles
{
public:
    // Built-in number formats of Excel.
    enum NumberFormat { Text = 49, Date = 14, DateTime = 22 };

    // Reads the part; throws EExcelError (DamagedFile) when it is broken.
    XlsxStyles(const XlsxPackage& package, const QString& part);

    // The format like `base` but with the number format; `base` itself when it already has it.
    int derive(int base, NumberFormat format);
    int numberFormatOf(int format) const;

    bool isChanged() const { return !m_added.isEmpty(); }
    QByteArray bytes() const;

    // A styles part with the one default format, for a new workbook.
    static QByteArray minimalXml();

private:
    QString m_xml;
    qsizetype m_startTagBegin = -1; // <cellXfs ...>
    qsizetype m_startTagEnd = -1;
    qsizetype m_endTagBegin = -1; // </cellXfs>
    QString m_xfName;             // the qualified name the part uses for its formats
    QList<QString> m_xfs;
    QList<int> m_numberFormats;
    QList<QString> m_added;
    QHash<qint64, int> m_derived;
};
