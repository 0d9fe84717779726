#pragma once

// The text of the In-Memory information window: the queries of its lists, the size units, and
// the statements of its parameter change and In-Memory cancellation.

#include <QString>

// The divisor and the number of decimals of a size unit ("TB" .. "B"); an unknown text is "KB".
struct TImSizeUnit
{
    qint64 Divisor = 1024;
    int Decimals = 2;
};
TImSizeUnit GetSizeUnit(const QString& unit);

// A byte count as the database returns it (empty for NULL) in the unit, divided exactly:
// "#,##0.00", or "#,##0" for bytes. Half a unit of the last place rounds away from zero.
QString FormatImSize(const QString& bytes, const TImSizeUnit& unit);
// used ÷ allocated × 100 in "##0.00" followed by " %"; 0.00 when nothing is allocated.
QString FormatImUsage(const QString& used, const QString& allocated);

// The usage list: the total row and one row per pool; on a container root only the root's pools.
QString InMemoryAreaSQL(bool containerRoot);
QString InMemoryParamsSQL();
// The object pages; with search the condition on :S_OBJ_NAME.
QString ImSegmentSQL(bool search);
QString ImcuSQL(bool search);
QString ImObjectSQL(bool search);
// "%" + the search text + "%" as the value of :S_OBJ_NAME, or empty for no filter.
QString ImSearchValue(const QString& text);
// The modifiability as the list shows it.
QString ImModifiableText(const QString& issysModifiable);

// "ALTER SYSTEM SET name=value" with DEFERRED or SCOPE=SPFILE as the parameter needs; a string
// parameter (type "2") gets the value as a literal.
QString ImParamChangeSQL(const QString& name, const QString& value, const QString& type,
                         const QString& modifiable);
// Whether the change takes effect only after a restart.
bool ImParamNeedsRestart(const QString& name);

// The statement that takes the object of a row out of the column store, or empty for a type
// without one. name is the object (or tablespace) name, part the partition name.
QString ImCancellationSQL(int objectType, const QString& owner, const QString& name, const QString& part,
                          bool materializedView);
