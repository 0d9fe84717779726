#pragma once

#include "platform/db/sample/sampledatabase.h"

struct sqlite3;

namespace sample::scheduler {

// Registers the ALL_, DBA_ and USER_SCHEDULER_* views and the credential views.
void RegisterSchedulerViews(DictionaryRegistry& registry);

// The functions the views call on a session's connection: ora_job_run_live(session id, job),
// whether a run's session still runs it (false once its process died; a run not yet begun, with
// no session, counts as live), so that every reader sees a dead program's run as ended.
void RegisterSchedulerFunctions(sqlite3* db, SampleDatabase& database);

} // namespace sample::scheduler
