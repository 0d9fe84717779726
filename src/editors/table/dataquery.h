#pragma once

// The query of the table, view and materialized-view editors' data pages as pure text work:
// the condition rows typed into the condition grid, the free condition, the sort cells and
// the bind-variable rows become the page's SELECT. The condition panel (rwhere.h) keeps the
// rows in its grids and calls these; nothing here touches a widget or a connection.

#include "grid/rdatahost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class TqzParams;

// The columns of the condition grid, in grid order.
enum TConditionCol {
    wcName = 0,
    wcEqual = 1,
    wcNotEqual = 2,
    wcLower = 3, // column >= value
    wcUpper = 4, // column <= value
    wcLike = 5,
    wcSort = 6,
};
inline constexpr int kConditionColCount = 7;

// One row of the condition grid: the column name and the six texts typed for it. The values
// are SQL text of the user's own and go into the WHERE clause as typed.
struct TConditionRow
{
    std::array<QString, kConditionColCount> Cells;

    const QString& Name() const { return Cells[wcName]; }
    bool HasCondition() const; // a value in one of the columns = to LIKE (the sort cell alone is none)
};

// The condition rows for a new column list: one row per column in its order; a column that
// had a row before gets its texts back, any other gets empty ones, and rows of vanished
// columns are dropped. With autoQuote the values of character and date columns are quoted.
QList<TConditionRow> CarryOverConditions(const QList<TConditionRow>& previous,
                                         const QList<TDataHostColumn>& columns, TDataHostKind kind,
                                         bool autoQuote);
// One condition value as the automatic quoting leaves it for a column of dataType: a
// character value not yet starting with a quote becomes a literal; a date value too, unless
// it calls TO_DATE or TO_TIMESTAMP.
QString AutoQuoteCondition(const QString& value, const QString& dataType, TDataHostKind kind);

// The shown columns for a new column list: names that are no longer columns are removed;
// when none remains, every column in order.
QStringList PruneShownColumns(const QStringList& shown, const QList<TDataHostColumn>& columns);

// Whether the row-limit box holds an acceptable limit: empty (no limit) or a whole number
// other than 0.
bool IsValidRowLimit(const QString& text);

// The name enclosed in double quotes, inner double quotes doubled, whatever it looks like:
// the data pages write every selected column and the object this way.
QString EnclosedName(const QString& name);

struct TDataSelectRequest
{
    TDataHostKind Kind = TDataHostKind::TableEditor;
    QString Schema;
    QString Name;
    // The columns to select, in order, with their types as the editor's column list gives
    // them (an unknown type is empty).
    QList<TDataHostColumn> Columns;
    // The table editor's rows carry their ROWID for editing, except in the text copied to
    // the clipboard.
    bool WithRowId = false;
    // The table editor shows TIMESTAMP columns through TO_CHAR with this date format (the
    // display format option) and fractional seconds, WITH TIME ZONE ones with their zone,
    // and CLOB and NCLOB columns through
    // TO_CHAR when ClobToChar is set.
    QString DateFormat;
    bool ClobToChar = false;
    // The free condition; blank for none.
    QString FreeCondition;
};

// The data page's SELECT: the column list, FROM, the grid's conditions, the free condition
// and the grid's sort. Building it renumbers the sort cells of rows (see SortOrderClause).
QString BuildDataSelect(const TDataSelectRequest& request, QList<TConditionRow>& rows);
// " WHERE " and the conditions of the rows, each row's conditions in the order =, <>, LIKE,
// then BETWEEN when both bounds are given, else >= and <=; empty when no row has one.
QString ConditionWhereClause(const QList<TConditionRow>& rows);
// " ORDER BY " and the columns of the rows whose sort cell holds a number or DESC, by that
// number ("1 desc" before "2"); the sort cells of these rows are rewritten as their places
// ("1 DESC", "2"), every other non-blank sort cell is emptied. Empty when no row sorts.
QString SortOrderClause(QList<TConditionRow>& rows);

// One row of the bind-variable grid.
struct TBindRow
{
    QString Name;
    QString Value;
};

// Matches the rows to the query's parameter names by position: rows are added or dropped to
// one per parameter, and a row whose name differs from its parameter's takes that name with
// an empty value. True when anything changed, so the values must be asked for first.
bool MatchBindRows(QList<TBindRow>& rows, const QStringList& paramNames);
// Binds the values of the rows to the parameters, in order: input-output, wide string, size
// the value's length plus 1 but at least 255; a plain string for Oracle clients before 9.0.
void BindDataParams(TqzParams& params, const QList<TBindRow>& rows);
