#pragma once

// Statements the session runs itself rather than through the SQL translator or the DDL
// interpreter: SAVEPOINT, ROLLBACK TO, EXPLAIN PLAN and the declarations of stored program
// units, and anonymous PL/SQL blocks. None of them commits pending work of its own.

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/sampletranslator.h"

#include <memory>
#include <vector>

namespace sample {

class SampleSession;

// Whether a statement is one of them (by its first words).
bool IsSessionCommand(const QString& sql);

// Whether a statement declares a stored unit with its code (a procedure, function, package,
// type, trigger or Java source): its ";" and ":" are the code's own.
bool CreatesStoredCode(const QString& sql);

// Checks a statement as parsing it would (EXPLAIN PLAN: the explained statement is parsed
// and resolved, with the errors running it would give). The translation carries the text.
std::shared_ptr<Translation> TranslateSessionCommand(SampleSession& session, const QString& sql);

// Out binds the statement sets come back in the result.
void ExecuteSessionCommand(SampleSession& session, const Translation& translation,
                           const std::vector<qzdb::BindVariable>& binds, int row,
                           SampleSession::Result& result);

// The session's own rows of the public plan table: a temporary table of the connection that
// stands in for SYS.PLAN_TABLE$, as Oracle's global temporary table does. Made when a
// statement names the plan table, not at logon: most sessions never explain anything.
bool NamesPlanTable(const QString& sql);
void PreparePlanTable(SampleSession& session);

} // namespace sample
