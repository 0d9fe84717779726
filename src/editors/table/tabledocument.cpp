/*
 * Turns a loaded table into the cells of a report sheet. WriteTableDocument picks the grid rows
 * and panel entries that get a record, lets TableRecords say which record an entry lands in,
 * repeats the template block, writes the header and then collects the body values before they are
 * written together. The two value functions translate a report item into a value: nullopt puts
 * nothing, while an empty string is a value that is put. Rows and entries are addressed by their
 * index in the document's lists, but the printed sequence numbers count just those that are shown.
 */
#include "editors/table/tabledocument.h"

#include "browser/reportlayout.h"
#include "platform/excel/excelworkbook.h"

namespace {

// The size cell split at its first ",": length and scale.
QString SizePart(const QString& size, bool scale)
{
    // "10,2" gives the length "10" and the scale "2"; "10" has no comma, so it is all length and
    // the scale is empty.
    const qsizetype comma = size.indexOf(QLatin1Char(','));
    if (comma < 0)
        return scale ? QString() : size;
    return scale ? size.mid(comma + 1) : size.left(comma);
}

QList<int> VisibleColumns(const TqzTableDocument& document)
{
    // Grid indexes are returned, not copies of the rows, because ColumnCompression is looked up by
    // the same index. Names A, blank, B give 0 and 2.
    QList<int> rows;
    for (qsizetype i = 0; i < document.Columns.size(); ++i)
        if (!document.Columns.at(i).Cell(TableCol::Name).trimmed().isEmpty())
            rows << int(i);
    return rows;
}

} // namespace

bool IsDocumentEntry(const TTableConstNode& node)
{
    return node.image == TableImage::Constraint || node.image == TableImage::Index ||
           node.image == TableImage::InvisibleIndex;
}

std::optional<ExcelValue> TableColumnValue(TqzRepData item, const TqzTableDocument& document, int row,
                                           int position)
{
    // row must be a valid grid index, as at() does no range check in release builds; position is
    // the running number. With names A, blank, B, the column B comes with row 2 and position 2.
    const TTableColumnRow& column = document.Columns.at(row);
    switch (item) {
    case rtSeq:
        return double(position);
    case rtColumnName:
        return column.Cell(TableCol::Name);
    case rtDataType:
        return column.Cell(TableCol::Type);
    case rtDataLength:
        return SizePart(column.Cell(TableCol::Size), false);
    case rtDataScale:
        return SizePart(column.Cell(TableCol::Size), true);
    case rtNotNull:
        return column.NotNull() ? QStringLiteral("Y") : QString();
    case rtDefaultValue:
        return column.Cell(TableCol::Default);
    case rtComment:
        // Written as a string cell, so a leading "=" stays text as it is.
        return column.Cell(TableCol::Comment);
    case rtIsPrimaryKey: {
        // The name must match exactly, case included. The second column of the key writes 2, and a
        // column outside the key writes an empty string.
        const qsizetype key = document.Primary.indexOf(column.Cell(TableCol::Name));
        return key < 0 ? ExcelValue(QString()) : ExcelValue(double(key + 1));
    }
    case rtIMCOLUse:
        if (!document.InMemory)
            return std::nullopt;
        return document.ColumnInMemory ? QStringLiteral("Y") : QString();
    case rtIMCOLComp:
        if (!document.InMemory)
            return std::nullopt;
        // value() gives an empty string when the list is shorter than the grid.
        return document.ColumnCompression.value(row);
    default:
        return std::nullopt;
    }
}

std::optional<ExcelValue> TableEntryValue(TqzRepData item, const TqzTableDocument& document, int entry,
                                          int position)
{
    const TTableConstNode& node = document.Entries.at(entry);
    // Usage may be empty or shorter than Entries: value() then gives an empty list, and the
    // lookups below give empty strings.
    const QStringList usage = document.Usage.value(entry);
    switch (item) {
    case rtSeq:
        return double(position);
    case rtConstName:
        return node.name;
    case rtConstValue:
        return DocumentEntryText(node);
    case rtIndexStatus:
        return usage.value(0);
    case rtIndexMonStart:
        return usage.value(1);
    case rtIndexMonEnd:
        return usage.value(2);
    case rtIndexUsed:
        return usage.value(3);
    default:
        return std::nullopt;
    }
}

void WriteTableDocument(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                        const TqzTableDocument& document)
{
    const TqzReportLayout layout(definition);
    const QList<int> columns = VisibleColumns(document);
    QList<int> entries;
    QList<int> kinds;
    // The two lists grow together, so the position of a kind handed to TableRecords is also the
    // position in entries. Triggers are left out of both.
    for (qsizetype i = 0; i < document.Entries.size(); ++i) {
        if (IsDocumentEntry(document.Entries.at(i))) {
            entries << int(i);
            kinds << document.Entries.at(i).image;
        }
    }
    const TqzTableRecords records = TableRecords(definition, int(columns.size()), kinds);
    // The block is repeated before this function writes any value, so header and body values land
    // in the finished layout and are not copied along.
    layout.RepeatBlock(book, sheet, records.Count);

    WriteReportHeader(book, sheet, definition, [&document](TqzRepData kind) -> std::optional<ExcelValue> {
        const auto value = document.Header.constFind(kind);
        if (value == document.Header.constEnd())
            return std::nullopt;
        return *value;
    });

    TqzReportBody body(layout, records.Count);
    if (!definition.Body.isEmpty()) {
        for (qsizetype p = 0; p < columns.size(); ++p)
            for (const TqzReportItem& item : definition.Body)
                if (const auto value = TableColumnValue(item.Kind, document, columns.at(p), int(p) + 1))
                    body.Put(int(p), item, *value);
    }
    // A column's record is simply its position, but an entry's record comes from TableRecords,
    // which leaves room between the kinds.
    for (qsizetype e = 0; e < records.EntryRecord.size(); ++e)
        for (const TqzReportItem& item : definition.Body2)
            if (const auto value = TableEntryValue(item.Kind, document, entries.at(e), int(e) + 1))
                body.Put(records.EntryRecord.at(e), item, *value);
    body.Write(book, sheet);
}
