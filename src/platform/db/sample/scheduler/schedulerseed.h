#pragma once

// The seed's run history: the log of the nights before the seed was made, as the job log and
// run-details views show it.

struct sqlite3;

namespace sample::scheduler {

// Writes the log rows of the seed's jobs (SUCCEEDED, FAILED and STOPPED runs).
void SeedRunHistory(sqlite3* db);

} // namespace sample::scheduler
