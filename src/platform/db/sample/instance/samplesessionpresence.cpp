#include "platform/db/sample/instance/samplesessionpresence.h"

#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/instance/samplesqltrace.h"
#include "platform/db/sample/samplecaseless.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"

namespace sample::instance {

int CommandType(const QString& sql)
{
    using K = qzdb::StatementKind;
    switch (ClassifyStatement(sql)) {
    case K::Select:
    case K::SelectForLock:
    case K::SelectForUnlock:
        return 3;
    case K::Insert:
        return 2;
    case K::Update:
        return 6;
    case K::Delete:
        return 7;
    case K::Merge:
        return 189;
    case K::Create:
        return 1;
    case K::Alter:
        return 15;
    case K::Drop:
        return 12;
    case K::Commit:
        return 44;
    case K::Rollback:
        return 45;
    case K::StoredProc:
    case K::StoredProcWithCrs:
    case K::StoredProcNoCrs:
    case K::Execute:
        return 47;
    default:
        return 0;
    }
}

void SetSqlTraceInSession(InstanceRegistry& registry, int sid, int serial, bool on)
{
    SessionSlot* slot = registry.liveSlot(sid, serial);
    if (!slot)
        throw OraError(30, QStringLiteral("User session ID does not exist."));
    slot->sqlTrace.store(on ? 1 : 0, std::memory_order_relaxed);
}

SessionPresence::SessionPresence(SampleSession& session, InstanceRegistry& registry, SessionSlot* slot)
    : m_session(session)
    , m_registry(registry)
    , m_slot(slot)
{
}

SessionPresence::~SessionPresence() = default;

void SessionPresence::call(const QString& sql, bool parse)
{
    SessionSlot& s = *m_slot;
    const qint64 now = NowMs();
    bool loaded = false;
    // A statement run again in a loop comes as the very text it came as last time.
    const bool sameText = SameTextData(sql, m_lastText) || sql == m_lastText;
    if (!sameText || !m_entry || m_entry->hash.load(std::memory_order_relaxed) != m_lastHash) {
        m_lastText = sql;
        m_lastHash = HashSqlText(sql);
        m_lastCommand = CommandType(sql);
        m_entry =
            m_registry.noteSql(MaskedSqlText(sql), m_lastHash, m_lastCommand, m_session.context(), &loaded);
        // The session's cursors: the texts it ran lately, one entry each.
        bool open = false;
        for (const auto& cursor : s.openCursors)
            open = open || cursor.load(std::memory_order_relaxed) == m_lastHash;
        if (!open) {
            const int next = s.openCursorNext.load(std::memory_order_relaxed);
            s.openCursors[next % OpenCursorCount].store(m_lastHash, std::memory_order_relaxed);
            s.openCursorNext.store((next + 1) % OpenCursorCount, std::memory_order_relaxed);
        }
    }
    if (m_entry) {
        m_entry->executions.fetch_add(1, std::memory_order_relaxed);
        m_entry->parseCalls.fetch_add(1, std::memory_order_relaxed);
        m_entry->lastActiveMs.store(now, std::memory_order_relaxed);
    }
    countCaches(parse, loaded);
    const bool nested = s.active.load(std::memory_order_relaxed) != 0;
    if (!nested)
        m_callRows = 0;
    if (tracing()) {
        if (!m_trace)
            m_trace = std::make_unique<SqlTraceWriter>(m_session);
        m_trace->statement(sql, m_lastHash, m_lastCommand, nested);
    } else if (m_trace && !nested) {
        m_trace.reset();
    }
    s.command.store(m_lastCommand, std::memory_order_relaxed);
    s.sqlHash.store(m_lastHash, std::memory_order_relaxed);
    s.lastCallMs.store(now, std::memory_order_relaxed);
    s.active.store(1, std::memory_order_relaxed);
}

void SessionPresence::countCaches(bool parse, bool loaded)
{
    // A parse looks the text up in the library cache and the user in the dictionary cache; a
    // text not there is loaded (a miss), its objects looked up in the dictionary. Each run
    // pins the text.
    if (parse) {
        m_registry.countLibrary(LibraryNamespace::SqlArea, LibraryStat::Gets);
        if (!loaded)
            m_registry.countLibrary(LibraryNamespace::SqlArea, LibraryStat::GetHits);
        m_registry.countRowCache(RowCache::Users, RowCacheStat::Gets);
        if (loaded) {
            m_registry.countRowCache(RowCache::Objects, RowCacheStat::Gets);
            m_registry.countRowCache(RowCache::Objects, RowCacheStat::GetMisses);
        }
    }
    m_registry.countLibrary(LibraryNamespace::SqlArea, LibraryStat::Pins);
    if (!loaded)
        m_registry.countLibrary(LibraryNamespace::SqlArea, LibraryStat::PinHits);
    // DDL changes the dictionary and invalidates what depends on the object.
    if (m_lastCommand == 1 || m_lastCommand == 12 || m_lastCommand == 15) {
        m_registry.countRowCache(RowCache::Objects, RowCacheStat::Modifications);
        m_registry.countLibrary(LibraryNamespace::TableProcedure, LibraryStat::Invalidations);
    }
}

bool SessionPresence::inCall() const
{
    return m_slot->active.load(std::memory_order_relaxed) != 0;
}

bool SessionPresence::tracing() const
{
    return m_slot->sqlTrace.load(std::memory_order_relaxed) || m_registry.systemSqlTrace().value_or(false);
}

void SessionPresence::callFailed(const QString& sql, int code)
{
    if (m_slot->active.load(std::memory_order_relaxed)) {
        if (m_trace)
            m_trace->failed(code);
        return;
    }
    if (!tracing())
        return;
    if (!m_trace)
        m_trace = std::make_unique<SqlTraceWriter>(m_session);
    m_trace->parseError(sql, HashSqlText(sql), CommandType(sql), code);
}

void SessionPresence::fetchBegun()
{
    if (!m_trace)
        return;
    m_fetchStartUs = SqlTraceWriter::now();
    m_fetchCounters = m_session.counters().values();
}

void SessionPresence::fetchEnded(const QString& sql, qint64 rows, int error)
{
    if (m_trace && m_fetchStartUs)
        m_trace->fetch(HashSqlText(sql), rows, m_fetchStartUs, m_fetchCounters, error);
    m_fetchStartUs = 0;
}

void SessionPresence::callEnded()
{
    SessionSlot& s = *m_slot;
    if (!s.active.load(std::memory_order_relaxed))
        return;
    if (m_trace)
        m_trace->callEnded(m_callRows);
    s.active.store(0, std::memory_order_relaxed);
    s.command.store(0, std::memory_order_relaxed);
    s.prevSqlHash.store(s.sqlHash.load(std::memory_order_relaxed), std::memory_order_relaxed);
    s.sqlHash.store(0, std::memory_order_relaxed);
    s.lastCallMs.store(NowMs(), std::memory_order_relaxed);
}

void SessionPresence::rowsProcessed(qint64 rows)
{
    m_callRows += rows;
    if (m_entry)
        m_entry->rowsProcessed.fetch_add(rows, std::memory_order_relaxed);
}

void SessionPresence::work(qint64 bufferGets, qint64 sorts)
{
    if (!m_entry)
        return;
    m_entry->bufferGets.fetch_add(bufferGets, std::memory_order_relaxed);
    if (sorts)
        m_entry->sorts.fetch_add(sorts, std::memory_order_relaxed);
}

void SessionPresence::transactionBegun()
{
    m_slot->transactionSeq.store(m_registry.nextTransaction(), std::memory_order_relaxed);
    m_slot->transactionMs.store(NowMs(), std::memory_order_release);
}

void SessionPresence::transactionEnded()
{
    m_slot->transactionMs.store(0, std::memory_order_release);
    m_slot->tableLockCount.store(0, std::memory_order_relaxed);
}

void SessionPresence::tableLocked(qint64 objectId)
{
    SessionSlot& s = *m_slot;
    const int count = s.tableLockCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        if (s.tableLocks[i].load(std::memory_order_relaxed) == objectId)
            return;
    if (count >= TableLockCount)
        return;
    s.tableLocks[count].store(objectId, std::memory_order_relaxed);
    s.tableLockCount.store(count + 1, std::memory_order_release);
}

void SessionPresence::waitBegun()
{
    m_slot->waitStartMs.store(NowMs(), std::memory_order_relaxed);
}

void SessionPresence::waitContended()
{
    m_contendedMs = NowMs();
    // Shown waiting only now: a write that finds the lock free at its first try never waited,
    // and a wait that is seen is always counted when it ends.
    m_slot->wait.store(static_cast<int>(Wait::RowLock), std::memory_order_release);
    const int locks = m_slot->tableLockCount.load(std::memory_order_relaxed);
    if (locks > 0)
        m_registry.countSegment(m_slot->tableLocks[locks - 1].load(std::memory_order_relaxed),
                                SegmentStat::RowLockWaits, 1);
}

void SessionPresence::accessed(qint64 objectId)
{
    SessionSlot& s = *m_slot;
    for (const auto& object : s.accessed)
        if (object.load(std::memory_order_relaxed) == objectId)
            return;
    // The oldest gives way when the list is full.
    const int next = s.accessNext.load(std::memory_order_relaxed);
    s.accessed[next % AccessCount].store(objectId, std::memory_order_relaxed);
    s.accessNext.store((next + 1) % AccessCount, std::memory_order_relaxed);
}

void SessionPresence::waitEnded()
{
    if (m_contendedMs) {
        m_registry.countRowLockWait(std::max<qint64>(1, NowMs() - m_contendedMs) * 1000);
        m_contendedMs = 0;
    }
    m_slot->wait.store(static_cast<int>(Wait::None), std::memory_order_release);
    // A statement that gave up waiting holds no table lock.
    if (!m_slot->transactionMs.load(std::memory_order_relaxed))
        m_slot->tableLockCount.store(0, std::memory_order_relaxed);
}

bool SessionPresence::killed() const
{
    return m_slot->killed.load(std::memory_order_relaxed) != 0;
}

void SessionPresence::kill()
{
    m_slot->killed.store(1, std::memory_order_relaxed);
}

void SessionPresence::setSqlTrace(bool on)
{
    m_slot->sqlTrace.store(on ? 1 : 0, std::memory_order_relaxed);
}

} // namespace sample::instance
