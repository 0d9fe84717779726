#pragma once

#include "platform/excel/excelvalue.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <map>
#include <optional>
#include <set>
#include <vector>

class XlsxPackage;
class XlsxStyles;

// One worksheet: the XML it was read with and the changes made since. A sheet without
// changes is saved with its original bytes; a changed one is streamed through again with
// the changes merged in, keeping every other element, attribute and cell format.
class XlsxSheet
{
public:
    explicit XlsxSheet(const QByteArray& xml);

    // Reads the sheet through once; throws EExcelError (DamagedFile) when it is broken, so
    // that a broken template is refused when opened, not halfway through a report.
    void check(const XlsxPackage& package, const QString& part) const;

    void setValue(int row, int column, const ExcelValue& value);
    void setColumnWidth(int column, double width);
    void setColumnTextFormat(int column);
    void setRangeTextFormat(const ExcelRange& range);
    bool isSelectedInOriginal() const;

    // The value written by this layer; nothing when the cell was not written.
    std::optional<ExcelValue> writtenValue(int row, int column) const;
    // The value the sheet was read with; shared texts come from `sharedStrings`.
    ExcelValue originalValue(int row, int column, const QStringList& sharedStrings,
                             const XlsxPackage& package, const QString& part) const;

    // `selected`: shown as a selected tab.
    bool isChanged(bool selected) const;
    // The bytes to save: the original ones when nothing changed.
    QByteArray bytes(XlsxStyles& styles, const XlsxPackage& package, const QString& part,
                     bool selected) const;

    // A new, empty worksheet, selected as a sheet is when it is added.
    static QByteArray emptyXml();

private:
    struct WrittenCell
    {
        int column;
        bool formatOnly; // only the text format reaches it; an existing value stays
        ExcelValue value;
    };
    using Row = std::vector<WrittenCell>;
    class Writer;

    void put(int row, const WrittenCell& cell);
    bool isTextFormatted(int row, int column) const;

    QByteArray m_xml;
    std::map<int, Row> m_rows;
    std::map<int, double> m_widths;
    std::set<int> m_textColumns;
    QList<ExcelRange> m_textRanges;
};
