#pragma once

// What each view depends on, for ALL_DEPENDENCIES and SYS.DEPENDENCY$: worked out from the
// views' stored text into a temporary table of the session whenever a statement names either,
// so that it always follows the views as they are now.

#include <QString>

namespace sample {

class SampleSession;

// Whether a statement's text names ALL_DEPENDENCIES or SYS.DEPENDENCY$ (decided once per text).
bool NamesViewDependencies(const QString& sql);
// Fills the session's table, unless it already holds the rows of the catalog as it is now.
void RefreshViewDependencies(SampleSession& session);

} // namespace sample
