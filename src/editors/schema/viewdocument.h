#pragma once

// The definition document of a view in a workbook: its schema, name, comment, DDL and
// dependencies at the places the report definition gives, and one record per view column
// (position, name, type, length, scale, NOT NULL, default, comment) in the body rows. The
// template's body block is formatted for BODYCOUNT columns; more columns get copies of it
// below.

#include "browser/reportdefinition.h"
#include "editors/schema/viewmodel.h"
#include "platform/excel/excelvalue.h"

#include <QString>

#include <utility>

class ExcelWorkbook;

struct TqzViewDocument
{
    QString Schema;
    QString Name;
    QString Comment;
    QString Cross;      // the objects the view refers to, one per line
    QString CoverCross; // the objects that refer to the view
    QString DDL;        // the view's script, lines joined by CR LF
    QList<TqzViewColumn> Columns;
};

// A definition a view document can be written from: its layout element complete, at
// least one column record per block and every item on a real cell. Otherwise raises
// EQzDocError with the refusal message of an unreadable definition.
void CheckViewDocumentDefinition(const TqzReportDefinition& definition, const QString& path);

// The size text split at its first ",": length and scale ("10,2" gives 10 and 2; "20 CHAR"
// gives itself and nothing).
std::pair<QString, QString> SplitColumnSize(const QString& size);

// The value a header item writes, or nothing for an item a view document does not know.
std::optional<ExcelValue> ViewHeaderValue(TqzRepData item, const TqzViewDocument& document);
// The value a body item writes for one column (position from 1).
std::optional<ExcelValue> ViewBodyValue(TqzRepData item, const TqzViewColumn& column, int position);

// Fills the sheet: the template block copied for every further BODYCOUNT columns, the
// header items, then the body rows as one range (cells no body item fills are emptied).
void WriteViewDocument(ExcelWorkbook& book, int sheet, const TqzReportDefinition& definition,
                       const TqzViewDocument& document);
