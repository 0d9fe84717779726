#pragma once

// DBMS_SESSION.SLEEP and DBMS_LOCK.SLEEP: the session waits until the time is up, or until
// its call is broken (ORA-01013) or it is killed (ORA-00028), whichever comes first.

#include "platform/db/sample/plsql/plsqltree.h"

#include <QVariant>

#include <vector>

namespace sample {
class SampleSession;
}

namespace sample::plsql {

// The SLEEP segment of [SYS.]DBMS_SESSION.SLEEP(...) or [SYS.]DBMS_LOCK.SLEEP(...), its
// package in `package`; null for any other name.
const Segment* SleepCall(const std::vector<Segment>& path, QString& package);

// Whether the session's server has the package's SLEEP (DBMS_SESSION's from 18c).
bool HasSleep(SampleSession& session, const QString& package);

// Sleeps `seconds` (a NUMBER, to hundredths). NULL, a negative time and, for DBMS_SESSION,
// more than an hour raise ORA-38148.
void Sleep(SampleSession& session, const QString& package, const QVariant& seconds);

} // namespace sample::plsql
