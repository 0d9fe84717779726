#pragma once

#include "platform/excel/excelvalue.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QIODevice;
class XlsxCellLog;
class XlsxPackage;
class XlsxStyles;

// One worksheet: the XML it was read with and the changes made since. A sheet without
// changes is saved with its original bytes; a changed one is streamed through again with
// the changes merged in, keeping every other element, attribute and cell format. Cells
// written in order below the others (as a report or an output fills a sheet) are kept in a
// cell log that moves to a temporary file as it grows.
class XlsxSheet
{
public:
    explicit XlsxSheet(const QByteArray& xml);
    XlsxSheet(const XlsxSheet& other);
    XlsxSheet& operator=(const XlsxSheet& other);
    XlsxSheet(XlsxSheet&&) noexcept;
    XlsxSheet& operator=(XlsxSheet&&) noexcept;
    ~XlsxSheet();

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
    // Writes the sheet to `out` as it is made: the original bytes when nothing changed.
    // False when `out` refuses them.
    bool write(QIODevice& out, XlsxStyles& styles, const XlsxPackage& package, const QString& part,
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
    class RowFeed;

    void put(int row, const WrittenCell& cell);
    void copyFrom(const XlsxSheet& other);
    bool isTextFormatted(int row, int column) const;

    QByteArray m_xml;
    std::map<int, Row> m_rows;
    // Cells that came in order below every row of m_rows; a cell of m_rows written later
    // takes the place of one here.
    std::unique_ptr<XlsxCellLog> m_log;
    std::map<int, double> m_widths;
    std::set<int> m_textColumns;
    QList<ExcelRange> m_textRanges;
};
