#pragma once

#include "platform/db/qzdbdriver.h"

namespace qzdb {

// Registers the driver of "sample:" connect identifiers as "sample" (static libraries drop
// self-registering objects, so a program calls this at start). Safe to call more than once.
void registerSampleDriver();

} // namespace qzdb

namespace sample {

class SampleDatabase;
class SampleSession;

// The driver of "sample:" connect identifiers.
qzdb::Driver* SampleDriver();

// The sample session behind a driver session of the sample driver (null for others).
SampleSession* SampleSessionOf(qzdb::Session* session);

} // namespace sample
