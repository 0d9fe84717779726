#pragma once

// A collection as the rows TABLE() reads from it: one row per element, an object's
// attributes as its columns (a NULL object a row of NULLs), else the element as COLUMN_VALUE.

#include "platform/db/sample/plsql/plsqlvalue.h"

#include <QByteArray>

namespace sample::plsql {

std::vector<std::vector<QVariant>> CollectionRows(const Value& collection);

// Rows as the JSON array of arrays SQL reads with json_each; dates in their stored text form.
QByteArray RowsAsJson(const std::vector<std::vector<QVariant>>& rows);

} // namespace sample::plsql
