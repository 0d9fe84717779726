#pragma once

// The compile step of a stored unit: the errors Oracle's PL/SQL compiler reports for its
// source, with their lines and positions, checked against the schema as it stands. The
// interpreter runs only units that passed it.

#include "platform/db/sample/plsql/plsqltree.h"
#include "platform/db/sample/program/sampleprogramunits.h"

#include <functional>

struct sqlite3;

namespace sample::plsql {

// Compiles a procedure, function, package or package body of `owner` from its source as
// ALL_SOURCE holds it (from the kind keyword on). No errors: the unit is valid. Units it
// names that are invalid are compiled again first, through `recompile`.
std::vector<CompileError> CompileUnit(SampleSession& session, sqlite3* db, const QString& owner,
                                      const QString& source, const QString& kind,
                                      const std::function<void(qint64 objectId)>& recompile);

// Compiles a trigger's action: `source` runs from the start of the line where the action
// starts (the header before it on that line blanked), with the colons of its row records
// taken out; `records` are the rows' REFERENCING names (none for a statement trigger).
std::vector<CompileError> CompileTriggerAction(SampleSession& session, sqlite3* db, const QString& owner,
                                               const QString& source, const QStringList& records,
                                               const std::function<void(qint64 objectId)>& recompile);

} // namespace sample::plsql
