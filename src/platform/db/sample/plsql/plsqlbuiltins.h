#pragma once

// Oracle's built-in functions that the PL/SQL runner evaluates itself, on the values it holds,
// with the sample database's own number and text functions: no SQL statement runs for them.

#include "platform/db/sample/samplefunctions.h"

#include <QVariant>

#include <optional>

namespace sample::plsql {

enum class Builtin : quint8 {
    None,
    Mod,
    Round,
    Trunc,
    Abs,
    ToChar,
    Nvl,
    Substr,
    Length,
    Upper,
    Lower,
    Instr,
    Power,
    Sqrt,
    Exp,
    Ln,
    Log,
    Bitand
};

// The function of that name taking that many arguments, or None (the SQL path takes it).
Builtin NativeBuiltin(const QString& name, size_t arguments);

// The function's value; nothing when the values are of kinds left to the SQL path (a date to
// ROUND, a text with a number format ...). Throws the function's Oracle errors.
std::optional<QVariant> EvaluateBuiltin(Builtin function, const QVariant* args, size_t count,
                                        const SessionContext& context);

} // namespace sample::plsql
