#pragma once

// A collection as the rows TABLE() reads from it: one row per element, an object's
// attributes as its columns (a NULL object a row of NULLs), else the element as COLUMN_VALUE.

#include "platform/db/sample/plsql/plsqlvalue.h"

#include <QByteArray>

namespace sample {
struct SessionContext;
}

namespace sample::plsql {

std::vector<std::vector<QVariant>> CollectionRows(const Value& collection);

// Rows as the JSON array of arrays SQL reads with json_each; dates in their stored text form.
QByteArray RowsAsJson(const std::vector<std::vector<QVariant>>& rows);

// The number of the session's row shape of a collection type declared in PL/SQL (its
// columns as CollectionRows gives them), added when new.
size_t PlsqlRowShape(SessionContext& context, const Type& collection);

// Whether the name at `pos` of `source` is the operand of TABLE( ).
bool InsideTable(const QString& source, int pos);

} // namespace sample::plsql
