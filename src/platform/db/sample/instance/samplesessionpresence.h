#pragma once

// What one session shows of itself to every process on its database (V$SESSION, V$LOCK,
// V$SQL, V$OPEN_CURSOR): its calls, its transaction, its waits. Each move is a few stores
// into the session's slot; a statement's text is looked up only when it differs from the
// session's previous one.

#include "platform/db/sample/stats/samplestatistics.h"

#include <QString>

#include <memory>

namespace sample {

class SampleSession;

namespace instance {

class InstanceRegistry;
struct SessionSlot;
struct SqlEntry;
class SqlTraceWriter;

// DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION: a live session of any process (ORA-00030 when there
// is none with that SID and SERIAL#).
void SetSqlTraceInSession(InstanceRegistry& registry, int sid, int serial, bool on);

// V$SESSION.COMMAND and V$SQL.COMMAND_TYPE of a statement text.
int CommandType(const QString& sql);

class SessionPresence
{
public:
    SessionPresence(SampleSession& session, InstanceRegistry& registry, SessionSlot* slot);
    ~SessionPresence();
    SessionPresence(const SessionPresence&) = delete;
    SessionPresence& operator=(const SessionPresence&) = delete;

    SessionSlot& slot() { return *m_slot; }

    // A statement begins: parsed unless its cursor is run again.
    void call(const QString& sql, bool parse);
    // The call failed with ORA-code (before its statement was parsed, when call() was not
    // reached); callEnded() follows.
    void callFailed(const QString& sql, int code);
    void callEnded();
    // A call is running (a statement that begins now is run by it).
    bool inCall() const;
    // A fetch call of the cursor of sql, which returned rows (or failed with ORA-error).
    void fetchBegun();
    void fetchEnded(const QString& sql, qint64 rows, int error);
    // The work of the statement running now, for its entry of the SQL area.
    void rowsProcessed(qint64 rows);
    void work(qint64 bufferGets, qint64 sorts);

    void transactionBegun();
    void transactionEnded();
    void tableLocked(qint64 objectId);
    // A write begins to take the lock.
    void waitBegun();
    // The write lock was held by another session: the session shows the row lock wait, and
    // the wait counts as one when it ends.
    void waitContended();
    void waitEnded();
    // An object a statement of the session used (V$ACCESS, V$SEGMENT_STATISTICS).
    void accessed(qint64 objectId);
    InstanceRegistry& registry() { return m_registry; }

    bool killed() const;
    void kill();
    // SQL trace of the session (another session may set it through the slot).
    void setSqlTrace(bool on);

private:
    void countCaches(bool parse, bool loaded);
    SampleSession& m_session;
    InstanceRegistry& m_registry;
    SessionSlot* m_slot;
    QString m_lastText;
    quint64 m_lastHash = 0;
    int m_lastCommand = 0;
    SqlEntry* m_entry = nullptr;
    qint64 m_callRows = 0;
    qint64 m_contendedMs = 0; // when a contended wait began, 0 outside one
    std::unique_ptr<SqlTraceWriter> m_trace;
    qint64 m_fetchStartUs = 0;
    SessionStatistics::Values m_fetchCounters{};
    bool tracing() const;
};

} // namespace instance
} // namespace sample
