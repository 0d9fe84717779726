#pragma once

// How a session's calls move its statistics (V$SESSTAT): one call per statement, the work
// SQLite reports for a finished query, the rows a DML statement changed.

#include <QString>
#include <QStringView>

struct sqlite3;
struct sqlite3_stmt;

namespace sample {

class SampleDatabase;
class SampleSession;

// The functions the statistics views read when their statement runs (their rows are never
// frozen into a cached translation): ora_stat_sid(x), the first live session id above x or
// NULL; ora_stat_value(sid, statistic#), a session's counter, or the instance's total for a
// NULL sid.
// A text's size in UTF-8, counted without converting it.
qint64 Utf8Size(QStringView text);

void RegisterStatisticsFunctions(sqlite3* db, SampleDatabase& database);

// A statement whose text is textBytes long in UTF-8 (see Utf8Size) runs: a call of the
// client (one run by a running statement is a recursive call), which parses it unless its
// cursor was parsed before.
void CountCall(SampleSession& session, qint64 textBytes, bool parse);
// A fetch call of the client that returned rows.
void CountFetch(SampleSession& session, qint64 rows);
// Before the statement is reset: the rows its full scans got, and its sorts.
void CountQueryWork(SampleSession& session, sqlite3_stmt* stmt);
// Before a DML statement is reset: the rows its full scans read.
void CountDmlScans(SampleSession& session, sqlite3_stmt* stmt);
void CountRowChanges(SampleSession& session, qint64 rows);
// The rows a DML statement changed in its target table (V$SEGMENT_STATISTICS).
void CountSegmentChanges(SampleSession& session, qint64 objectId, qint64 rows);

} // namespace sample
