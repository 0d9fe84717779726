#pragma once

// What each view depends on, for ALL_DEPENDENCIES and SYS.DEPENDENCY$: worked out from the
// views' stored text into a temporary table of the session whenever a statement names either,
// so that it always follows the views as they are now.

#include <QString>

namespace sample {

class SampleSession;

void RefreshViewDependencies(SampleSession& session, const QString& sql);

} // namespace sample
