#include "browser/reportlayout.h"

#include "platform/excel/excelworkbook.h"

#include <algorithm>

namespace {

int HighestRow(const QList<TqzReportItem>& items, int row)
{
    for (const TqzReportItem& item : items)
        row = std::max(row, item.Row);
    return row;
}

int HighestColumn(const QList<TqzReportItem>& items, int column)
{
    for (const TqzReportItem& item : items)
        column = std::max(column, item.Col);
    return column;
}

} // namespace

TqzReportLayout::TqzReportLayout(const TqzReportDefinition& definition)
    : m_height(HighestRow(definition.Body2, HighestRow(definition.Body, 1)))
    , m_width(HighestColumn(definition.Body2,
                            HighestColumn(definition.Body, HighestColumn(definition.Header, 1))))
    , m_bodyTop(std::max(definition.BodyTop, 1))
    , m_bodyCount(std::max(definition.BodyCount, 1))
{
}

int TqzReportLayout::BlockCopies(int records) const
{
    if (records <= 0)
        return 0;
    return (records + m_bodyCount - 1) / m_bodyCount - 1;
}

void TqzReportLayout::RepeatBlock(ExcelWorkbook& book, int sheet, int records) const
{
    const int blockRows = m_bodyCount * m_height;
    const int copies = BlockCopies(records);
    QList<int> targets;
    for (int s = 1; s <= copies; ++s)
        targets << m_bodyTop + s * blockRows;
    // Whole rows, so that the copies have the block's heights as well as its cells' formats.
    book.copyRows(sheet, m_bodyTop, m_bodyTop + blockRows - 1, targets);
}

TqzReportBody::TqzReportBody(const TqzReportLayout& layout, int records)
    : m_height(layout.RecordHeight())
    , m_bodyTop(layout.BodyTop())
    , m_rows(qsizetype(std::max(records, 0)) * layout.RecordHeight(), QList<ExcelValue>(layout.Width()))
{
}

void TqzReportBody::Put(int record, const TqzReportItem& item, const ExcelValue& value)
{
    if (item.Row < 1 || item.Col < 1)
        return;
    const qsizetype row = qsizetype(record) * m_height + item.Row - 1;
    if (row < 0 || row >= m_rows.size() || item.Col > m_rows.at(row).size())
        return;
    m_rows[row][item.Col - 1] = value;
}

void TqzReportBody::Write(ExcelWorkbook& book, int sheet) const
{
    if (!m_rows.isEmpty())
        book.setRange(sheet, m_bodyTop, 1, m_rows);
}

bool ReportHeaderUses(const TqzReportDefinition& definition, TqzRepData kind)
{
    return std::any_of(definition.Header.begin(), definition.Header.end(),
                       [kind](const TqzReportItem& item) { return item.Kind == kind; });
}

void WriteReportHeader(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                       const std::function<std::optional<ExcelValue>(TqzRepData)>& valueOf)
{
    for (const TqzReportItem& item : definition.Header)
        if (item.Row >= 1 && item.Col >= 1)
            if (const std::optional<ExcelValue> value = valueOf(item.Kind))
                book.setCell(sheet, item.Row, item.Col, *value);
}

TqzTableRecords TableRecords(const TqzReportDefinition& definition, int columns, const QList<int>& kinds)
{
    TqzTableRecords records;
    const int c = definition.Body.isEmpty() ? 0 : columns;
    records.Count = c;
    if (definition.Body2.isEmpty() || kinds.isEmpty())
        return records;
    int record = c; // the empty record after the columns
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        if (i > 0 && kinds.at(i) != kinds.at(i - 1))
            ++record; // the empty record between kinds
        records.EntryRecord << ++record;
    }
    records.Count = record + 1;
    return records;
}
