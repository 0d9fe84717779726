#pragma once

#include <QString>

namespace sample {

// PL/SQL text the SQL lexer can read: "%" becomes "@" and ";" becomes "/" outside literals
// and comments, at the same positions.
QString LexablePlsql(const QString& sql);

} // namespace sample
