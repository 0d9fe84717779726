#pragma once

// Global temporary tables. The catalog's table "O<n>" stays empty; a session that names one
// gets a TEMP table of the same name, with copies of its indexes and triggers, which SQLite's
// name lookup finds before the main one: each session sees only its own rows.

#include <QtGlobal>

#include <vector>

namespace sample {

class SampleSession;

// Makes the session's copies of the tables a statement uses (again after a rollback that
// undid their creation).
void PrepareTemporaryTables(SampleSession& session, const std::vector<qint64>& tableIds);

// ON COMMIT DELETE ROWS: empties the session's copies of such tables as its transaction ends.
void ClearTransactionTemporaryTables(SampleSession& session);

// Drops the session's copy of a table that is dropped.
void DropTemporaryTableCopy(SampleSession& session, qint64 tableId);

} // namespace sample
