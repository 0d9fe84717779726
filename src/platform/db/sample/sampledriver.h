#pragma once

#include "platform/db/qzdbdriver.h"

namespace sample {

class SampleDatabase;
class SampleSession;

// The driver of "sample:" connect identifiers.
qzdb::Driver* SampleDriver();

// The sample session behind a driver session of the sample driver (null for others).
SampleSession* SampleSessionOf(qzdb::Session* session);

} // namespace sample
