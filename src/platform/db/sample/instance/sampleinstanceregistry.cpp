#include "platform/db/sample/instance/sampleinstanceregistry.h"

#include "platform/db/sample/samplefunctions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace sample::instance {

namespace {

constexpr char magic[16] = "QS-INSTANCE-4";
// Lock bytes lie past the data: one per slot, one for changes of the SQL area and one for the
// pending logon states.
constexpr off_t lockBase = 0x40000000;
constexpr off_t sqlLock = lockBase + SlotCount;
constexpr off_t accountsLock = sqlLock + 1;

// Locks of the open file description where the system has them: they belong to the
// registry's own descriptor, so no other descriptor of the file that this process opens and
// closes ends them, as it ends the process's POSIX locks.
std::atomic<bool> descriptionLocks{true};

int lockCall(int fd, int ofdCommand, int posixCommand, struct flock* lock)
{
#ifdef F_OFD_SETLK
    if (descriptionLocks.load(std::memory_order_relaxed)) {
        lock->l_pid = 0;
        const int rc = ::fcntl(fd, ofdCommand, lock);
        if (rc == 0 || errno != EINVAL)
            return rc;
        descriptionLocks.store(false, std::memory_order_relaxed); // a system without them
    }
#else
    Q_UNUSED(ofdCommand);
#endif
    return ::fcntl(fd, posixCommand, lock);
}

bool lockByte(int fd, off_t offset, short type, bool wait)
{
    struct flock lock
    {
    };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
#ifdef F_OFD_SETLK
    const int ofd = wait ? F_OFD_SETLKW : F_OFD_SETLK;
#else
    const int ofd = 0;
#endif
    return lockCall(fd, ofd, wait ? F_SETLKW : F_SETLK, &lock) == 0;
}

// Whether another process (or another descriptor) holds the byte.
bool heldElsewhere(int fd, off_t offset)
{
    struct flock lock
    {
    };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = 1;
#ifdef F_OFD_GETLK
    const int ofd = F_OFD_GETLK;
#else
    const int ofd = 0;
#endif
    if (lockCall(fd, ofd, F_GETLK, &lock) != 0)
        return true; // unknown: shown rather than hidden
    return lock.l_type != F_UNLCK;
}

void copyText(char* target, std::size_t size, const QString& text)
{
    // Each character takes a byte at least: the first `size` make more than the room, so a
    // long text is not converted whole.
    const QByteArray bytes = QStringView(text).left(static_cast<qsizetype>(size)).toUtf8();
    // Never a cut through a UTF-8 sequence.
    int n = std::min<int>(bytes.size(), static_cast<int>(size) - 1);
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(target, bytes.constData(), n);
    target[n] = '\0';
}

QString readText(const char* source, std::size_t size)
{
    return QString::fromUtf8(source, static_cast<qsizetype>(strnlen(source, size)));
}

QString programName()
{
    QString name = QCoreApplication::instance()
                       ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                       : QString();
    if (name.isEmpty())
        name = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    return name;
}

QString osUserName()
{
    if (const passwd* pw = ::getpwuid(::getuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString terminalName()
{
    const char* tty = ::ttyname(STDIN_FILENO);
    if (!tty)
        return QStringLiteral("unknown");
    QString name = QString::fromLocal8Bit(tty);
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    return name;
}

} // namespace

struct AccountEntry
{
    char user[132]; // empty: a free entry
    char baseStatus[36];
    qint64 baseFailed;
    char status[36];
    qint64 failed;
    char lockDate[36];
    char expiryDate[36];
};

struct InstanceRegistry::Area
{
    char magic[16];
    quint32 slotCount;
    quint32 sqlCount;
    std::atomic<qint64> transactionSeq;
    std::array<std::atomic<qint64>, SessionStatistics::Count> closed;
    SessionSlot sessions[SlotCount];
    SqlEntry sql[SqlEntryCount];
    std::atomic<qint64> rowLockWaits;
    std::atomic<qint64> rowLockMicros;
    SegmentEntry segments[SegmentCount];
    std::atomic<qint32> systemSqlTrace; // 0 unknown, 1 off, 2 on
    std::atomic<qint64> library[static_cast<int>(LibraryNamespace::Count)]
                               [static_cast<int>(LibraryStat::Count)];
    std::atomic<qint64> rowCache[static_cast<int>(RowCache::Count)][static_cast<int>(RowCacheStat::Count)];
    AccountEntry accounts[PendingAccountCount];
    std::atomic<qint32> accountCount;
};

QString SqlId(quint64 hash)
{
    static const char alphabet[] = "0123456789abcdfghjkmnpqrstuvwxyz";
    QString id(13, QLatin1Char('0'));
    for (int i = 12; i >= 0; --i) {
        id[i] = QLatin1Char(alphabet[hash & 31]);
        hash >>= 5;
    }
    return id;
}

qint64 HashValue(quint64 hash)
{
    return static_cast<qint64>(hash & 0xFFFFFFFFu);
}

quint64 HashSqlText(const QString& text)
{
    quint64 h = 14695981039346656037ull;
    for (const QChar c : text)
        h = (h ^ c.unicode()) * 1099511628211ull;
    return h ? h : 1;
}

qint64 NowMs()
{
    // The coarse clock: read on every call of every session, and milliseconds suffice.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<qint64>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::shared_ptr<InstanceRegistry> InstanceRegistry::open(const QString& databasePath)
{
    std::shared_ptr<InstanceRegistry> registry(new InstanceRegistry);
    registry->m_size = sizeof(Area);
    if (!databasePath.isEmpty()) {
        const QByteArray path = QFile::encodeName(databasePath + QStringLiteral("-instance"));
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // One process at a time sizes and marks a new file.
            lockByte(fd, 0, F_WRLCK, true);
            struct stat info
            {
            };
            bool ok = ::fstat(fd, &info) == 0;
            if (ok && info.st_size != static_cast<off_t>(registry->m_size)) {
                // A new file, or one of another layout that no process uses now.
                bool used = false;
                for (int i = 0; i < SlotCount && info.st_size > 0; ++i)
                    used = used || heldElsewhere(fd, lockBase + i);
                ok = !used && ::ftruncate(fd, 0) == 0 &&
                     ::ftruncate(fd, static_cast<off_t>(registry->m_size)) == 0;
            }
            void* memory = ok ? ::mmap(nullptr, registry->m_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                              : MAP_FAILED;
            if (memory != MAP_FAILED) {
                registry->m_area = std::launder(static_cast<Area*>(memory));
                registry->m_fd = fd;
                if (std::memcmp(registry->m_area->magic, magic, sizeof magic) != 0) {
                    registry->m_area->slotCount = SlotCount;
                    registry->m_area->sqlCount = SqlEntryCount;
                    std::memcpy(registry->m_area->magic, magic, sizeof magic);
                }
                lockByte(fd, 0, F_UNLCK, false);
                return registry;
            }
            lockByte(fd, 0, F_UNLCK, false);
            ::close(fd);
        }
    }
    // Pages the system gives zeroed when first touched.
    void* memory =
        ::mmap(nullptr, registry->m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    registry->m_area = std::launder(static_cast<Area*>(memory));
    return registry;
}

InstanceRegistry::~InstanceRegistry()
{
    if (m_watcher.joinable()) {
        {
            std::lock_guard lock(m_watchMutex);
            m_watchStop = true;
        }
        m_watchWake.notify_all();
        m_watcher.join();
    }
    ::munmap(m_area, m_size);
    if (m_fd >= 0)
        ::close(m_fd); // drops the process's slot locks
}

bool InstanceRegistry::live(int slot) const
{
    if (m_area->sessions[slot].used.load(std::memory_order_acquire) == 0)
        return false;
    // A killed session that has noticed it is gone, though its process still holds the slot.
    if (m_area->sessions[slot].killed.load(std::memory_order_relaxed) == static_cast<int>(Kill::Noticed))
        return false;
    if (m_fd < 0 || m_own.test(slot))
        return true;
    return heldElsewhere(m_fd, lockBase + slot);
}

void InstanceRegistry::fold(SessionSlot& slot)
{
    const SessionStatistics::Values values = slot.counters.values();
    for (int i = 0; i < SessionStatistics::Count; ++i)
        if (i != SessionStatistics::LogonsCurrent)
            m_area->closed[i].fetch_add(values[i], std::memory_order_relaxed);
}

SessionSlot* InstanceRegistry::enter(const SessionContext& who)
{
    static const QString program = programName();
    static const QString machine = QSysInfo::machineHostName();
    static const QString osUser = osUserName();
    static const QString terminal = terminalName();
    QMutexLocker lock(&m_mutex);
    // The slots after the last one taken first: a new session gets a new SID while there are
    // free ones, as the sessions before it had.
    for (int k = 0; k < SlotCount; ++k) {
        const int i = (m_next + k) % SlotCount;
        if (m_own.test(i))
            continue;
        SessionSlot& slot = m_area->sessions[i];
        if (m_fd >= 0) {
            if (!lockByte(m_fd, lockBase + i, F_WRLCK, false))
                continue;
        } else if (slot.used.load(std::memory_order_relaxed)) {
            continue;
        }
        // Counts of a session whose process ended without logging it off still count.
        if (slot.used.load(std::memory_order_relaxed))
            fold(slot);
        m_own.set(i);
        m_next = i + 1;
        const quint32 serial = slot.serial.load(std::memory_order_relaxed) + 1;
        std::memset(static_cast<void*>(&slot), 0, sizeof slot);
        slot.serial.store(serial, std::memory_order_relaxed);
        slot.pid = static_cast<qint32>(::getpid());
        slot.userId = who.userId;
        slot.logonMs = NowMs();
        slot.lastCallMs.store(slot.logonMs, std::memory_order_relaxed);
        copyText(slot.userName, sizeof slot.userName, who.userName);
        copyText(slot.schema, sizeof slot.schema, who.schema);
        copyText(slot.program, sizeof slot.program, program);
        copyText(slot.machine, sizeof slot.machine, machine);
        copyText(slot.osUser, sizeof slot.osUser, osUser);
        copyText(slot.terminal, sizeof slot.terminal, terminal);
        slot.containerId.store(who.containerId, std::memory_order_relaxed);
        slot.counters.add({{SessionStatistics::LogonsCumulative, 1}, {SessionStatistics::LogonsCurrent, 1}});
        countRowCache(RowCache::Users, RowCacheStat::Gets);
        slot.used.store(1, std::memory_order_release);
        return &slot;
    }
    return nullptr;
}

void InstanceRegistry::leave(SessionSlot* slot)
{
    if (!slot)
        return;
    QMutexLocker lock(&m_mutex);
    const int i = static_cast<int>(slot - m_area->sessions);
    fold(*slot);
    slot->used.store(0, std::memory_order_release);
    m_own.reset(i);
    if (m_fd >= 0)
        lockByte(m_fd, lockBase + i, F_UNLCK, false);
}

int InstanceRegistry::sidOf(const SessionSlot* slot) const
{
    return FirstSid + static_cast<int>(slot - m_area->sessions);
}

std::vector<SessionInfo> InstanceRegistry::sessions() const
{
    std::vector<SessionInfo> out;
    QMutexLocker lock(&m_mutex);
    for (int i = 0; i < SlotCount; ++i) {
        if (!live(i))
            continue;
        const SessionSlot& s = m_area->sessions[i];
        SessionInfo info;
        info.slot = i;
        info.sid = FirstSid + i;
        info.serial = static_cast<int>(s.serial.load(std::memory_order_relaxed));
        info.pid = s.pid;
        info.userId = s.userId;
        info.logonMs = s.logonMs;
        info.userName = readText(s.userName, sizeof s.userName);
        info.schema = readText(s.schema, sizeof s.schema);
        info.program = readText(s.program, sizeof s.program);
        info.machine = readText(s.machine, sizeof s.machine);
        info.osUser = readText(s.osUser, sizeof s.osUser);
        info.terminal = readText(s.terminal, sizeof s.terminal);
        info.active = s.active.load(std::memory_order_relaxed) != 0;
        info.killed = s.killed.load(std::memory_order_relaxed) == static_cast<int>(Kill::Marked);
        info.command = s.command.load(std::memory_order_relaxed);
        info.sqlHash = s.sqlHash.load(std::memory_order_relaxed);
        info.prevSqlHash = s.prevSqlHash.load(std::memory_order_relaxed);
        info.lastCallMs = s.lastCallMs.load(std::memory_order_relaxed);
        info.wait = static_cast<Wait>(s.wait.load(std::memory_order_relaxed));
        info.waitStartMs = s.waitStartMs.load(std::memory_order_relaxed);
        info.sqlTrace = s.sqlTrace.load(std::memory_order_relaxed) != 0;
        info.containerId = s.containerId.load(std::memory_order_relaxed);
        info.transactionMs = s.transactionMs.load(std::memory_order_relaxed);
        info.transactionSeq = s.transactionSeq.load(std::memory_order_relaxed);
        const int locks = std::min(s.tableLockCount.load(std::memory_order_relaxed), TableLockCount);
        for (int k = 0; k < locks; ++k)
            info.tableLocks.push_back(s.tableLocks[k].load(std::memory_order_relaxed));
        for (const auto& cursor : s.openCursors)
            if (const quint64 h = cursor.load(std::memory_order_relaxed))
                info.openCursors.push_back(h);
        for (const auto& object : s.accessed)
            if (const qint64 id = object.load(std::memory_order_relaxed))
                info.accessed.push_back(id);
        info.counters = s.counters.values();
        out.push_back(std::move(info));
    }
    return out;
}

SessionSlot* InstanceRegistry::liveSlot(int sid, int serial) const
{
    const int i = sid - FirstSid;
    if (i < 0 || i >= SlotCount)
        return nullptr;
    QMutexLocker lock(&m_mutex);
    if (!live(i))
        return nullptr;
    SessionSlot& slot = m_area->sessions[i];
    if (serial >= 0 && static_cast<int>(slot.serial.load(std::memory_order_relaxed)) != serial)
        return nullptr;
    return &slot;
}

void InstanceRegistry::attach(SessionSlot* slot, std::function<void()> handler)
{
    const int i = static_cast<int>(slot - m_area->sessions);
    {
        std::lock_guard lock(m_delivery);
        m_handlers[i] = std::move(handler);
        m_killDelivered.reset(i);
    }
    // Only other processes need the watcher: this one's requests are handed over at once.
    std::lock_guard lock(m_watchMutex);
    if (m_fd >= 0 && !m_watcher.joinable())
        m_watcher = std::thread([this] { watch(); });
}

void InstanceRegistry::detach(SessionSlot* slot)
{
    std::lock_guard lock(m_delivery);
    m_handlers[slot - m_area->sessions] = nullptr;
}

void InstanceRegistry::requestBreak(SessionSlot* slot)
{
    slot->breakRequested.store(1, std::memory_order_release);
    deliver(static_cast<int>(slot - m_area->sessions));
}

void InstanceRegistry::requestKill(SessionSlot* slot)
{
    qint32 none = static_cast<int>(Kill::None);
    slot->killed.compare_exchange_strong(none, static_cast<int>(Kill::Marked));
    deliver(static_cast<int>(slot - m_area->sessions));
}

void InstanceRegistry::markRun(SessionSlot* slot, qint64 jobId, bool running)
{
    for (std::atomic<qint64>& job : slot->runningJobs) {
        qint64 expected = running ? 0 : jobId;
        if (job.compare_exchange_strong(expected, running ? jobId : 0, std::memory_order_acq_rel))
            return;
    }
}

bool InstanceRegistry::runLive(int sid, qint64 jobId) const
{
    const int i = sid - FirstSid;
    if (i < 0 || i >= SlotCount)
        return true; // a run of a session without a slot: not judged
    QMutexLocker lock(&m_mutex);
    if (m_area->sessions[i].used.load(std::memory_order_acquire) == 0 ||
        (m_fd >= 0 && !m_own.test(i) && !heldElsewhere(m_fd, lockBase + i)))
        return false;
    for (const std::atomic<qint64>& job : m_area->sessions[i].runningJobs)
        if (job.load(std::memory_order_acquire) == jobId)
            return true;
    return false;
}

void InstanceRegistry::deliver(int only)
{
    std::lock_guard lock(m_delivery);
    for (int i = only < 0 ? 0 : only; i < (only < 0 ? SlotCount : only + 1); ++i) {
        if (!m_handlers[i])
            continue; // another process's session, or one without a handler
        const SessionSlot& slot = m_area->sessions[i];
        const bool kill = slot.killed.load(std::memory_order_relaxed) != static_cast<int>(Kill::None) &&
                          !m_killDelivered.test(i);
        if (kill)
            m_killDelivered.set(i);
        if (kill || slot.breakRequested.load(std::memory_order_acquire))
            m_handlers[i]();
    }
}

void InstanceRegistry::watch()
{
    std::unique_lock lock(m_watchMutex);
    while (!m_watchStop) {
        m_watchWake.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_watchStop; });
        lock.unlock();
        deliver();
        lock.lock();
    }
}

SqlEntry* InstanceRegistry::findSql(quint64 hash) const
{
    for (int probe = 0; probe < 16; ++probe) {
        SqlEntry& e = m_area->sql[(hash + probe) % SqlEntryCount];
        if (e.hash.load(std::memory_order_acquire) == hash && e.ready.load(std::memory_order_acquire))
            return &e;
    }
    return nullptr;
}

SqlEntry* InstanceRegistry::noteSql(const QString& text, quint64 hash, int commandType,
                                    const SessionContext& who, bool* loaded)
{
    if (loaded)
        *loaded = false;
    if (SqlEntry* found = findSql(hash))
        return found;
    QMutexLocker lock(&m_mutex);
    if (m_fd >= 0)
        lockByte(m_fd, sqlLock, F_WRLCK, true);
    SqlEntry* target = findSql(hash);
    if (!target) {
        // A free entry of the probe run, else the one used longest ago.
        for (int probe = 0; probe < 16; ++probe) {
            SqlEntry& e = m_area->sql[(hash + probe) % SqlEntryCount];
            if (e.hash.load(std::memory_order_relaxed) == 0) {
                target = &e;
                break;
            }
            if (!target || e.lastActiveMs.load(std::memory_order_relaxed) <
                               target->lastActiveMs.load(std::memory_order_relaxed))
                target = &e;
        }
        target->ready.store(0, std::memory_order_release);
        target->hash.store(0, std::memory_order_release);
        std::memset(static_cast<void*>(target), 0, sizeof *target);
        copyText(target->text, sizeof target->text, text);
        target->textBytes = static_cast<qint32>(strnlen(target->text, sizeof target->text));
        target->commandType = commandType;
        target->parsingUserId = who.userId;
        copyText(target->parsingSchema, sizeof target->parsingSchema, who.schema);
        target->firstLoadMs = NowMs();
        target->lastActiveMs.store(target->firstLoadMs, std::memory_order_relaxed);
        target->hash.store(hash, std::memory_order_release);
        target->ready.store(1, std::memory_order_release);
        if (loaded)
            *loaded = true;
    }
    if (m_fd >= 0)
        lockByte(m_fd, sqlLock, F_UNLCK, false);
    return target;
}

std::vector<SqlInfo> InstanceRegistry::statements() const
{
    std::vector<SqlInfo> out;
    for (int i = 0; i < SqlEntryCount; ++i) {
        const SqlEntry& e = m_area->sql[i];
        const quint64 hash = e.hash.load(std::memory_order_acquire);
        if (!hash || !e.ready.load(std::memory_order_acquire))
            continue;
        SqlInfo info;
        info.entry = i;
        info.hash = hash;
        info.text = readText(e.text, sizeof e.text);
        info.commandType = e.commandType;
        info.parsingUserId = e.parsingUserId;
        info.parsingSchema = readText(e.parsingSchema, sizeof e.parsingSchema);
        info.firstLoadMs = e.firstLoadMs;
        info.executions = e.executions.load(std::memory_order_relaxed);
        info.parseCalls = e.parseCalls.load(std::memory_order_relaxed);
        info.rowsProcessed = e.rowsProcessed.load(std::memory_order_relaxed);
        info.bufferGets = e.bufferGets.load(std::memory_order_relaxed);
        info.sorts = e.sorts.load(std::memory_order_relaxed);
        info.lastActiveMs = e.lastActiveMs.load(std::memory_order_relaxed);
        info.usersExecuting = e.usersExecuting.load(std::memory_order_relaxed);
        // Replaced while it was read: left out.
        if (e.hash.load(std::memory_order_acquire) != hash)
            continue;
        out.push_back(std::move(info));
    }
    return out;
}

SessionStatistics::Values InstanceRegistry::systemTotals() const
{
    SessionStatistics::Values totals{};
    for (int i = 0; i < SessionStatistics::Count; ++i)
        totals[i] = m_area->closed[i].load(std::memory_order_relaxed);
    for (const SessionInfo& s : sessions())
        for (int i = 0; i < SessionStatistics::Count; ++i)
            totals[i] += s.counters[i];
    return totals;
}

void InstanceRegistry::countLibrary(LibraryNamespace space, LibraryStat stat, qint64 delta)
{
    m_area->library[static_cast<int>(space)][static_cast<int>(stat)].fetch_add(delta,
                                                                               std::memory_order_relaxed);
}

qint64 InstanceRegistry::libraryValue(LibraryNamespace space, LibraryStat stat) const
{
    return m_area->library[static_cast<int>(space)][static_cast<int>(stat)].load(std::memory_order_relaxed);
}

void InstanceRegistry::countRowCache(RowCache cache, RowCacheStat stat, qint64 delta)
{
    m_area->rowCache[static_cast<int>(cache)][static_cast<int>(stat)].fetch_add(delta,
                                                                                std::memory_order_relaxed);
}

qint64 InstanceRegistry::rowCacheValue(RowCache cache, RowCacheStat stat) const
{
    return m_area->rowCache[static_cast<int>(cache)][static_cast<int>(stat)].load(std::memory_order_relaxed);
}

qint64 InstanceRegistry::nextTransaction()
{
    return m_area->transactionSeq.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {

quint64 segmentProbeStart(qint64 objectId)
{
    return static_cast<quint64>(objectId) * 0x9E3779B97F4A7C15ull >> 54;
}

} // namespace

void InstanceRegistry::countSegment(qint64 objectId, SegmentStat stat, qint64 delta)
{
    if (objectId <= 0 || delta == 0)
        return;
    // Open addressing from the id's hash; an entry is claimed once and never given back.
    const quint64 start = segmentProbeStart(objectId);
    for (int k = 0; k < SegmentCount; ++k) {
        SegmentEntry& e = m_area->segments[(start + k) % SegmentCount];
        qint64 id = e.objectId.load(std::memory_order_acquire);
        if (id == 0) {
            qint64 expected = 0;
            if (e.objectId.compare_exchange_strong(expected, objectId, std::memory_order_acq_rel))
                id = objectId;
            else
                id = expected;
        }
        if (id == objectId) {
            e.values[static_cast<int>(stat)].fetch_add(delta, std::memory_order_relaxed);
            return;
        }
    }
}

std::vector<std::pair<qint64, SegmentValues>> InstanceRegistry::segmentStatistics() const
{
    std::vector<std::pair<qint64, SegmentValues>> out;
    for (const SegmentEntry& e : m_area->segments) {
        const qint64 id = e.objectId.load(std::memory_order_acquire);
        if (!id)
            continue;
        SegmentValues values{};
        for (int i = 0; i < static_cast<int>(SegmentStat::Count); ++i)
            values[i] = e.values[i].load(std::memory_order_relaxed);
        out.emplace_back(id, values);
    }
    return out;
}

qint64 InstanceRegistry::segmentValue(qint64 objectId, SegmentStat stat) const
{
    const quint64 start = segmentProbeStart(objectId);
    for (int k = 0; k < SegmentCount; ++k) {
        const SegmentEntry& e = m_area->segments[(start + k) % SegmentCount];
        const qint64 id = e.objectId.load(std::memory_order_acquire);
        if (id == objectId)
            return e.values[static_cast<int>(stat)].load(std::memory_order_relaxed);
        if (id == 0)
            return 0;
    }
    return 0;
}

void InstanceRegistry::countRowLockWait(qint64 micros)
{
    m_area->rowLockWaits.fetch_add(1, std::memory_order_relaxed);
    m_area->rowLockMicros.fetch_add(micros, std::memory_order_relaxed);
}

std::pair<qint64, qint64> InstanceRegistry::rowLockWaits() const
{
    return {m_area->rowLockWaits.load(std::memory_order_relaxed),
            m_area->rowLockMicros.load(std::memory_order_relaxed)};
}

std::optional<bool> InstanceRegistry::systemSqlTrace() const
{
    const qint32 value = m_area->systemSqlTrace.load(std::memory_order_relaxed);
    if (value == 0)
        return std::nullopt;
    return value == 2;
}

void InstanceRegistry::setSystemSqlTrace(bool on)
{
    m_area->systemSqlTrace.store(on ? 2 : 1, std::memory_order_relaxed);
}

InstanceRegistry::AccountsGuard::AccountsGuard(InstanceRegistry& registry)
    : m_registry(registry)
{
    m_registry.m_accountsMutex.lock();
    if (m_registry.m_fd >= 0)
        lockByte(m_registry.m_fd, accountsLock, F_WRLCK, true);
}

InstanceRegistry::AccountsGuard::~AccountsGuard()
{
    if (m_registry.m_fd >= 0)
        lockByte(m_registry.m_fd, accountsLock, F_UNLCK, false);
    m_registry.m_accountsMutex.unlock();
}

namespace {

PendingAccount readAccount(const AccountEntry& e)
{
    return {.baseStatus = readText(e.baseStatus, sizeof e.baseStatus),
            .baseFailed = e.baseFailed,
            .status = readText(e.status, sizeof e.status),
            .failed = e.failed,
            .lockDate = readText(e.lockDate, sizeof e.lockDate),
            .expiryDate = readText(e.expiryDate, sizeof e.expiryDate)};
}

} // namespace

std::optional<PendingAccount> InstanceRegistry::pendingAccount(const QString& user) const
{
    for (const AccountEntry& e : m_area->accounts)
        if (e.user[0] != '\0' && readText(e.user, sizeof e.user) == user)
            return readAccount(e);
    return std::nullopt;
}

std::vector<std::pair<QString, PendingAccount>> InstanceRegistry::pendingAccounts() const
{
    std::vector<std::pair<QString, PendingAccount>> out;
    for (const AccountEntry& e : m_area->accounts)
        if (e.user[0] != '\0')
            out.emplace_back(readText(e.user, sizeof e.user), readAccount(e));
    return out;
}

bool InstanceRegistry::hasPendingAccounts() const
{
    return m_area->accountCount.load(std::memory_order_acquire) > 0;
}

bool InstanceRegistry::holdAccount(const QString& user, const PendingAccount& state)
{
    // A name too long for the entry would be cut and taken for another account.
    if (user.toUtf8().size() >= static_cast<qsizetype>(sizeof AccountEntry::user))
        return false;
    AccountEntry* target = nullptr;
    for (AccountEntry& e : m_area->accounts) {
        if (e.user[0] != '\0' && readText(e.user, sizeof e.user) == user) {
            target = &e;
            break;
        }
        if (!target && e.user[0] == '\0')
            target = &e;
    }
    if (!target)
        return false;
    if (target->user[0] == '\0')
        m_area->accountCount.fetch_add(1, std::memory_order_release);
    copyText(target->user, sizeof target->user, user);
    copyText(target->baseStatus, sizeof target->baseStatus, state.baseStatus);
    target->baseFailed = state.baseFailed;
    copyText(target->status, sizeof target->status, state.status);
    target->failed = state.failed;
    copyText(target->lockDate, sizeof target->lockDate, state.lockDate);
    copyText(target->expiryDate, sizeof target->expiryDate, state.expiryDate);
    return true;
}

void InstanceRegistry::dropAccount(const QString& user)
{
    for (AccountEntry& e : m_area->accounts)
        if (e.user[0] != '\0' && readText(e.user, sizeof e.user) == user) {
            std::memset(static_cast<void*>(&e), 0, sizeof e);
            m_area->accountCount.fetch_sub(1, std::memory_order_release);
        }
}

} // namespace sample::instance
