#pragma once

// The definition document of a table in a workbook: the header values at the places the
// report definition gives, one record per column, then one per constraint or index (kinds
// apart by an empty record), on the layout every report writer shares.

#include "browser/reportdefinition.h"
#include "editors/table/tablemodel.h"
#include "platform/excel/excelvalue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class ExcelWorkbook;

struct TqzTableDocument
{
    // The header values the table has; an item without a value leaves its cell untouched.
    QMap<TqzRepData, ExcelValue> Header;
    QList<TTableColumnRow> Columns; // rows with a blank name are passed over
    QStringList Primary;            // the key's columns in key order
    // The In-Memory column items (from 12.1.0.2 on).
    bool InMemory = false;
    bool ColumnInMemory = false;
    QStringList ColumnCompression;  // per grid row, beside Columns
    QList<TTableConstNode> Entries; // the constraint panel's nodes in tree order
    // MONITORING, START_MONITORING, END_MONITORING and USED per entry; empty when unknown.
    QList<QStringList> Usage;
};

// Constraints, indexes and invisible indexes take a record; triggers do not.
bool IsDocumentEntry(const TTableConstNode& node);

// The value a detail item writes for a column (position from 1), or nothing for an item a
// table document does not know.
std::optional<ExcelValue> TableColumnValue(TqzRepData item, const TqzTableDocument& document, int row,
                                           int position);
// The value a second detail item writes for an entry (position from 1).
std::optional<ExcelValue> TableEntryValue(TqzRepData item, const TqzTableDocument& document, int entry,
                                          int position);

// Fills the sheet: the template block repeated for the records, the header items, then
// the body as one range (cells no item fills are emptied).
void WriteTableDocument(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                        const TqzTableDocument& document);
