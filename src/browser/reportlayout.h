#pragma once

// Where a report definition puts values on a sheet, for every report writer: the record
// height and body width, the rows of each detail record, the template's detail block
// repeated as often as the records need, and the body area filled in memory and written in
// one assignment.

#include "browser/reportdefinition.h"
#include "platform/excel/excelvalue.h"

#include <QList>

#include <functional>
#include <optional>

class ExcelWorkbook;

class TqzReportLayout
{
public:
    explicit TqzReportLayout(const TqzReportDefinition& definition);

    // R: the highest row of the detail items of both parts, at least 1.
    int RecordHeight() const { return m_height; }
    // W: the highest column of all items, at least 1.
    int Width() const { return m_width; }
    int BodyTop() const { return m_bodyTop; }
    int BodyCount() const { return m_bodyCount; }
    // The sheet row where record k (from 0) begins.
    int RecordRow(int record) const { return m_bodyTop + record * m_height; }
    // How often the template's block is copied below itself for that many records.
    int BlockCopies(int records) const;
    // Copies the template's block (the rows of BODYCOUNT records) below itself until it
    // holds the records: values, formats, formulas, merged cells and row heights.
    void RepeatBlock(ExcelWorkbook& book, int sheet, int records) const;

private:
    int m_height = 1;
    int m_width = 1;
    int m_bodyTop = 1;
    int m_bodyCount = 1;
};

// The body area, records × R rows by W columns, all empty at first.
class TqzReportBody
{
public:
    TqzReportBody(const TqzReportLayout& layout, int records);

    // The item's value for the record; an item off the area (row or column below 1) is
    // passed over.
    void Put(int record, const TqzReportItem& item, const ExcelValue& value);
    // Writes the whole area from the detail start, emptying the cells no item filled.
    void Write(ExcelWorkbook& book, int sheet) const;
    const QList<QList<ExcelValue>>& Rows() const { return m_rows; }

private:
    int m_height = 1;
    int m_bodyTop = 1;
    QList<QList<ExcelValue>> m_rows;
};

// The header block: whether the definition has a header item of the kind, and the header items
// written into their cells with the values the document has (an item off the sheet, row or
// column below 1, is passed over).
bool ReportHeaderUses(const TqzReportDefinition& definition, TqzRepData kind);
void WriteReportHeader(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                       const std::function<std::optional<ExcelValue>(TqzRepData)>& valueOf);

// The records of a table document: one per column, then one empty record, then the
// constraints and indexes in tree order with an empty record between runs of one kind.
struct TqzTableRecords
{
    int Count = 0;          // n = C + E
    QList<int> EntryRecord; // the record of each constraint or index entry
};
// columns: the table's columns; kinds: one key per constraint or index entry in tree order,
// a run of equal keys being one group. Columns count only when the definition has detail
// items, entries only when it has second detail items.
TqzTableRecords TableRecords(const TqzReportDefinition& definition, int columns, const QList<int>& kinds);
