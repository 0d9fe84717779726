#pragma once

#include "platform/db/sample/sampledatabase.h"

namespace sample::scheduler {

// Registers the ALL_, DBA_ and USER_SCHEDULER_* views and the credential views.
void RegisterSchedulerViews(DictionaryRegistry& registry);

} // namespace sample::scheduler
