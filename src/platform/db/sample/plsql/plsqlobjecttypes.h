#pragma once

// Object type bodies: their text read as a package body, and which kind of method each
// subprogram of it is.

#include "platform/db/sample/plsql/plsqltree.h"

namespace sample::plsql {

// A type body as a package body, every offset kept: the words before a method's FUNCTION or
// PROCEDURE and a constructor's AS RESULT blanked.
QString TypeBodyAsPackageBody(const QString& source);

// Parses a type body and marks each subprogram MEMBER, STATIC or CONSTRUCTOR from the
// words of `source` before it.
std::shared_ptr<Unit> ParseTypeBody(const QString& source);

} // namespace sample::plsql
