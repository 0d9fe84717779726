#pragma once

// The sessions of every process on one sample database and the statements they ran, in
// memory that all of them read: a side file beside the database, mapped by each process (a
// memory database, which only its own process reaches, keeps the same layout privately).
// A process holds a lock on one byte per session slot it uses; the system drops such locks
// when the process ends, so a slot left by a process that died shows no session and is
// taken again.

#include "platform/db/sample/stats/samplestatistics.h"

#include <QMutex>
#include <QString>

#include <array>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace sample {

struct SessionContext;

namespace instance {

constexpr int SlotCount = 256;
constexpr int SqlEntryCount = 512;
constexpr int SqlTextBytes = 2000;
constexpr int TableLockCount = 16;
constexpr int OpenCursorCount = 16;
constexpr int FirstSid = 20;
constexpr int AccessCount = 16;
constexpr int SegmentCount = 1024;
constexpr int RunningJobCount = 4;
constexpr int PendingAccountCount = 32;

// The statistics of V$SEGMENT_STATISTICS, by their STATISTIC#.
enum class SegmentStat : int {
    LogicalReads,
    BufferBusyWaits,
    DbBlockChanges,
    PhysicalReads,
    PhysicalWrites,
    PhysicalReadsDirect,
    PhysicalWritesDirect,
    ItlWaits,
    RowLockWaits,
    SpaceUsed,
    SegmentScans,
    Count
};
using SegmentValues = std::array<qint64, static_cast<int>(SegmentStat::Count)>;

// The namespaces of the library cache (V$LIBRARYCACHE) and their counts: a get is a lookup at
// a parse, a pin an execution; a miss loads the object.
enum class LibraryNamespace : int {
    SqlArea,
    TableProcedure,
    Body,
    Trigger,
    Index,
    Cluster,
    Pipe,
    JavaSource,
    Count
};
enum class LibraryStat : int { Gets, GetHits, Pins, PinHits, Reloads, Invalidations, Count };
// The caches of the dictionary cache (V$ROWCACHE) and their counts.
enum class RowCache : int {
    Objects,
    Users,
    Tablespaces,
    Segments,
    Sequences,
    HistogramDefs,
    RollbackSegments,
    Count
};
enum class RowCacheStat : int { Gets, GetMisses, Modifications, Count };

enum class Wait : int { None = 0, RowLock = 1 };
// A session killed: marked (its process rolls its work back and V$SESSION shows it KILLED),
// then noticed by its next call (it leaves V$SESSION).
enum class Kill : int { None = 0, Marked = 1, Noticed = 2 };

// One session as every process sees it. Text fields are written before the slot is marked
// used and do not change afterwards.
struct SessionSlot
{
    std::atomic<quint32> used;
    std::atomic<quint32> serial;
    qint32 pid;
    qint32 padding;
    qint64 userId;
    qint64 logonMs; // UTC milliseconds
    char userName[132];
    char schema[132];
    char program[64];
    char machine[64];
    char osUser[32];
    char terminal[32];
    std::atomic<qint32> active;
    std::atomic<qint32> command;
    std::atomic<quint64> sqlHash;
    std::atomic<quint64> prevSqlHash;
    std::atomic<qint64> lastCallMs;
    std::atomic<qint32> wait;
    std::atomic<qint32> killed;         // a Kill value
    std::atomic<qint32> breakRequested; // its running call is to stop
    std::atomic<qint64> waitStartMs;
    std::atomic<qint32> sqlTrace;
    std::atomic<qint32> containerId;
    std::atomic<qint64> transactionMs; // 0: no transaction
    std::atomic<qint64> transactionSeq;
    std::atomic<qint32> tableLockCount;
    std::atomic<qint32> openCursorNext;
    std::atomic<qint64> tableLocks[TableLockCount];
    std::atomic<quint64> openCursors[OpenCursorCount];
    std::atomic<qint32> accessNext;
    std::atomic<qint64> accessed[AccessCount];        // objects its statements used (V$ACCESS)
    std::atomic<qint64> runningJobs[RunningJobCount]; // scheduler jobs it runs (0: none)
    SessionStatistics::Counters counters;
};

// The counters of one segment, by object id (0: a free entry).
struct SegmentEntry
{
    std::atomic<qint64> objectId;
    std::atomic<qint64> values[static_cast<int>(SegmentStat::Count)];
};

// One statement text of the shared SQL area.
struct SqlEntry
{
    std::atomic<quint64> hash; // 0: empty
    std::atomic<quint32> ready;
    qint32 textBytes;
    qint32 commandType;
    qint32 padding;
    qint64 parsingUserId;
    qint64 firstLoadMs;
    char parsingSchema[132];
    std::atomic<qint64> executions;
    std::atomic<qint64> parseCalls;
    std::atomic<qint64> rowsProcessed;
    std::atomic<qint64> bufferGets;
    std::atomic<qint64> sorts;
    std::atomic<qint64> lastActiveMs;
    std::atomic<qint32> usersExecuting;
    char text[SqlTextBytes];
};

// A copy of one live session, read from the shared area.
struct SessionInfo
{
    int slot = 0;
    int sid = 0;
    int serial = 0;
    qint64 pid = 0;
    qint64 userId = 0;
    qint64 logonMs = 0;
    QString userName, schema, program, machine, osUser, terminal;
    bool active = false;
    bool killed = false;
    int command = 0;
    quint64 sqlHash = 0;
    quint64 prevSqlHash = 0;
    qint64 lastCallMs = 0;
    Wait wait = Wait::None;
    qint64 waitStartMs = 0;
    bool sqlTrace = false;
    int containerId = 0;
    qint64 transactionMs = 0;
    qint64 transactionSeq = 0;
    std::vector<qint64> tableLocks;
    std::vector<quint64> openCursors;
    std::vector<qint64> accessed;
    SessionStatistics::Values counters{};
};

struct SqlInfo
{
    int entry = 0;
    quint64 hash = 0;
    QString text;
    int commandType = 0;
    qint64 parsingUserId = 0;
    QString parsingSchema;
    qint64 firstLoadMs = 0;
    qint64 executions = 0;
    qint64 parseCalls = 0;
    qint64 rowsProcessed = 0;
    qint64 bufferGets = 0;
    qint64 sorts = 0;
    qint64 lastActiveMs = 0;
    int usersExecuting = 0;
};

// Oracle's forms of a statement's 64-bit hash: SQL_ID (13 characters) and HASH_VALUE.
QString SqlId(quint64 hash);
qint64 HashValue(quint64 hash);
quint64 HashSqlText(const QString& text);
qint64 NowMs();

// An account's logon state that a logon could not write into the database file at once,
// another session holding the file's write lock: the state it followed (`base`) and the new
// one. Dates are the catalog's text.
struct PendingAccount
{
    QString baseStatus;
    qint64 baseFailed = 0;
    QString status;
    qint64 failed = 0;
    QString lockDate;
    QString expiryDate;
};

class InstanceRegistry
{
public:
    // The registry of a database file (shared through "<file>-instance"), or a private one
    // for an empty path or when the side file cannot be used.
    static std::shared_ptr<InstanceRegistry> open(const QString& databasePath);
    ~InstanceRegistry();
    InstanceRegistry(const InstanceRegistry&) = delete;
    InstanceRegistry& operator=(const InstanceRegistry&) = delete;

    bool shared() const { return m_fd >= 0; }

    // A new session of this process: its slot (sid = FirstSid + slot), or null when every
    // slot is taken.
    SessionSlot* enter(const SessionContext& who);
    void leave(SessionSlot* slot);
    int sidOf(const SessionSlot* slot) const;

    // The live sessions of every process, by SID.
    std::vector<SessionInfo> sessions() const;
    // A live session's slot (of any process), for KILL SESSION and SQL trace requests.
    SessionSlot* liveSlot(int sid, int serial = -1) const;

    // Requests to a session from any process: a break of its running call, a kill. The
    // session's process takes them through the handler its session attached to the slot: at
    // once when it made the request itself, else on the registry's watcher thread within a
    // tenth of a second, whether the session is busy or idle.
    void attach(SessionSlot* slot, std::function<void()> handler);
    void detach(SessionSlot* slot);
    void requestBreak(SessionSlot* slot);
    void requestKill(SessionSlot* slot);

    // A job run marked in the slot of the session running it, for as long as it runs: a run
    // whose session is gone (its process died) is known by the missing mark.
    void markRun(SessionSlot* slot, qint64 jobId, bool running);
    bool runLive(int sid, qint64 jobId) const;

    // The entry of a statement text, added when missing (the oldest of its probe run gives
    // way when the area is full); `loaded` tells whether it was added now.
    SqlEntry* noteSql(const QString& text, quint64 hash, int commandType, const SessionContext& who,
                      bool* loaded = nullptr);
    SqlEntry* findSql(quint64 hash) const;
    std::vector<SqlInfo> statements() const;

    // Counters of the instance: of sessions that ended plus those of the live ones.
    SessionStatistics::Values systemTotals() const;
    // A new transaction number (V$LOCK's ID2 of a TX lock).
    qint64 nextTransaction();

    // Segment statistics of every process (an object's entry is made on its first count; when
    // the table is full, counts of further objects are dropped).
    void countSegment(qint64 objectId, SegmentStat stat, qint64 delta);
    std::vector<std::pair<qint64, SegmentValues>> segmentStatistics() const;
    qint64 segmentValue(qint64 objectId, SegmentStat stat) const;
    // The library and dictionary caches of every process (counted from the instance's start).
    void countLibrary(LibraryNamespace space, LibraryStat stat, qint64 delta = 1);
    qint64 libraryValue(LibraryNamespace space, LibraryStat stat) const;
    void countRowCache(RowCache cache, RowCacheStat stat, qint64 delta = 1);
    qint64 rowCacheValue(RowCache cache, RowCacheStat stat) const;
    // Waits for another session's transaction ("enq: TX - row lock contention"): how many,
    // and the microseconds spent in them.
    void countRowLockWait(qint64 micros);
    std::pair<qint64, qint64> rowLockWaits() const;
    // The instance's sql_trace (ALTER SYSTEM): every session traces while it is on. Unknown
    // until a session has read it from the catalog or a change has set it.
    std::optional<bool> systemSqlTrace() const;
    void setSystemSqlTrace(bool on);

    // Logon states not yet written (every process's), used under an AccountsGuard only: one
    // logon at a time reads, decides and writes an account's state.
    class AccountsGuard
    {
    public:
        explicit AccountsGuard(InstanceRegistry& registry);
        ~AccountsGuard();
        AccountsGuard(const AccountsGuard&) = delete;
        AccountsGuard& operator=(const AccountsGuard&) = delete;

    private:
        InstanceRegistry& m_registry;
    };
    std::optional<PendingAccount> pendingAccount(const QString& user) const;
    std::vector<std::pair<QString, PendingAccount>> pendingAccounts() const;
    // Read without the guard: whether any state waits.
    bool hasPendingAccounts() const;
    // False when every entry is taken.
    bool holdAccount(const QString& user, const PendingAccount& state);
    void dropAccount(const QString& user);

private:
    InstanceRegistry() = default;
    bool live(int slot) const;
    void fold(SessionSlot& slot);
    // Hands each own slot's waiting requests to its handler (all of them, or the one slot).
    void deliver(int only = -1);
    void watch();

    struct Area;
    Area* m_area = nullptr;
    std::size_t m_size = 0;
    int m_fd = -1;
    mutable QMutex m_mutex;
    QMutex m_accountsMutex;
    std::bitset<SlotCount> m_own;
    int m_next = 0; // where the search for a free slot starts
    // Handlers of the process's sessions by slot; m_delivery is held while one runs, so
    // that detach() waits for it.
    std::mutex m_delivery;
    std::array<std::function<void()>, SlotCount> m_handlers;
    std::bitset<SlotCount> m_killDelivered;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop = false;
    std::thread m_watcher;
};

} // namespace instance
} // namespace sample
