#pragma once

// Tables of SQLite's own kind (virtual, named without CREATE) whose rows are read from the
// instance registry each time a statement scans them: the sessions, locks, statements and
// cursors of every process on the database, as the V$ views show them.

struct sqlite3;

namespace sample {

class SampleSession;

void RegisterInstanceTables(sqlite3* db, SampleSession& session);

} // namespace sample
