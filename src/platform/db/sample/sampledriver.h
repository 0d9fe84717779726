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

// How much of a sample database file a session reads through a memory map (256 MiB unless
// set); the pages past it come through the session's own page cache. The mapped pages count
// in the process's memory: a program that goes through whole tables once keeps it flat with a
// small limit. Sessions opened afterwards take it.
void SetFileMapLimit(qint64 bytes);
qint64 FileMapLimit();

} // namespace sample
