#pragma once

// Rows of an array INSERT ... VALUES appended by one SQLite step: the single row's text
// repeated as a multi-row VALUES, each row's parameters numbered after the row before.

#include <QString>

namespace sample {

// The text inserting `rows` rows for the one-row text `sql` ("INSERT INTO t (...) VALUES
// (...)") whose parameters are ?1 .. ?parameters; row r's ?n becomes ?(n + r * parameters).
// Empty when the text is not of that form (the rows then run one by one).
QString AppendRowsSql(const QString& sql, int parameters, int rows);

} // namespace sample
