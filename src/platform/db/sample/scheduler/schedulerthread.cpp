#include "platform/db/sample/scheduler/schedulerthread.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"
#include "platform/db/sample/scheduler/schedulerrun.h"
#include "platform/db/sample/scheduler/schedulerstop.h"

#include <QDateTime>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace sample::scheduler {

using ddl::Sql;

namespace {

// A connection of the scheduler's own to the database file.
sqlite3* openConnection(SampleDatabase& database)
{
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(database.uri().toUtf8().constData(), &db, flags, database.vfs()) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // As a session's connection: a file another connection is checkpointing or writing is
    // waited for, not failed at once.
    sqlite3_busy_timeout(db, 10000);
    // Job bookkeeping is a write like any other: none after the process lost its lock.
    database.guardCommits(db);
    return db;
}

struct Due
{
    qint64 id;
    QString owner;
    QString next;
};

// The enabled jobs with a next run, in the order of its text.
std::vector<Due> enabledJobs(sqlite3* db)
{
    std::vector<Due> out;
    Sql q(db, QStringLiteral(
                  "SELECT O.OBJ_ID, O.OWNER, N.VALUE FROM \"SYS$OBJ\" O JOIN \"SYS$SCHEDATTR\" E ON "
                  "E.OBJ_ID = O.OBJ_ID AND E.SUB = '' AND E.ATTR = 'ENABLED' AND E.VALUE = 'TRUE' JOIN "
                  "\"SYS$SCHEDATTR\" N ON N.OBJ_ID = O.OBJ_ID AND N.SUB = '' AND N.ATTR = "
                  "'NEXT_RUN_DATE' AND N.VALUE IS NOT NULL WHERE O.TYPE = 'JOB' ORDER BY N.VALUE, O.OBJ_ID"));
    while (q.step())
        out.push_back({q.integer(0), q.text(1), q.text(2)});
    return out;
}

// The database clock now, as a UTC time.
QDateTime nowInstant(const SampleDatabase& database)
{
    return database.now().addSecs(-ZoneSeconds(database.knobs().timeZone));
}

// A cheap look at the jobs between passes, on a connection of its own: the earliest next run of
// the enabled jobs and the runs marked in the file, read again only when the file has changed
// (by any program: SQLite's data_version). A pass is due when that time has come or a marked
// run's program has died.
class Look
{
public:
    explicit Look(SampleDatabase& database)
        : m_database(database)
    {
    }
    ~Look() { sqlite3_close(m_db); }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    bool passDue()
    {
        if (!refresh())
            return false;
        return (m_earliest.isValid() && m_earliest <= nowInstant(m_database)) || runDied();
    }
    // Whether a run marked in the file has lost its program.
    bool runDied()
    {
        if (!refresh())
            return false;
        return std::any_of(m_runs.begin(), m_runs.end(), [this](const auto& run) {
            return !m_database.registry().runLive(run.second, run.first);
        });
    }
    sqlite3* connection() const { return m_db; }
    // A write on the look's own connection does not move the file's data_version: the next
    // look reads again.
    void forget() { m_version = -1; }

private:
    bool refresh()
    {
        if (!m_db && !(m_db = openConnection(m_database)))
            return false;
        Sql version(m_db, QStringLiteral("PRAGMA data_version"));
        const qint64 now = version.step() ? version.integer(0) : -1;
        version.reset();
        if (now != m_version || now < 0) {
            m_earliest = QDateTime();
            for (const Due& job : enabledJobs(m_db)) {
                const QDateTime at = InstantOf(job.next);
                if (at.isValid() && (!m_earliest.isValid() || at < m_earliest))
                    m_earliest = at;
            }
            m_runs = MarkedRuns(m_db);
            m_version = now;
        }
        return true;
    }

    SampleDatabase& m_database;
    sqlite3* m_db = nullptr;
    qint64 m_version = -1;
    QDateTime m_earliest;
    std::vector<std::pair<qint64, int>> m_runs;
};

// A run on a thread of the scheduler's own. The thread keeps a hold on the database until the
// run has ended and takes its entry away as it finishes.
struct BackgroundRun
{
    std::weak_ptr<SampleDatabase> database;
    const SampleDatabase* key = nullptr;
    qint64 jobId = 0;
    // Counted among the runs going: a scheduled run only once it is claimed.
    std::atomic<bool> counted{true};
    std::atomic<bool> done{false};
};

std::shared_ptr<std::mutex> passMutex(SampleDatabase& database);

class Worker
{
public:
    explicit Worker(SampleDatabase& database)
        : m_database(database)
        , m_thread([this] { loop(); })
        , m_watch([this] { watch(); })
    {
    }
    ~Worker()
    {
        requestStop();
        m_thread.join();
        m_watch.join();
    }
    void requestStop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
    }
    void wake()
    {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_wake.notify_all();
    }

private:
    void loop()
    {
        Look look(m_database);
        for (;;) {
            bool woken = false;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop || m_woken; });
                if (m_stop)
                    return;
                woken = m_woken;
                m_woken = false;
            }
            try {
                if (woken || look.passDue())
                    RunDueJobs(m_database);
            } catch (const EDatabaseError&) {
                // a busy file: the next look tries again
            } catch (const std::exception&) {
                // A slip outside any run (a run's own fault is its error): the thread lives
                // on, and the next look tries again.
            }
        }
    }

    // While a pass waits for its run (a file's runs go one after another), the look for runs
    // whose program died goes on every second, so that they are ended within seconds.
    void watch()
    {
        Look look(m_database);
        const std::shared_ptr<std::mutex> pass = passMutex(m_database);
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                if (m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop; }))
                    return;
            }
            if (pass->try_lock()) {
                // No pass: the thread's own look does this.
                pass->unlock();
                continue;
            }
            try {
                if (look.runDied()) {
                    EndDeadRuns(m_database, look.connection(), false);
                    look.forget();
                }
            } catch (const EDatabaseError&) {
                // a busy file: the next look tries again
            }
        }
    }

    SampleDatabase& m_database;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    bool m_woken = false;
    std::thread m_thread;
    std::thread m_watch;
};

struct Registry
{
    std::mutex mutex;
    std::map<SampleDatabase*, std::unique_ptr<Worker>> workers;
    std::vector<std::shared_ptr<BackgroundRun>> background;
    // One pass at a time per database: a test stepping the clock waits for the thread's pass.
    std::map<SampleDatabase*, std::shared_ptr<std::mutex>> passes;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::shared_ptr<std::mutex> passMutex(SampleDatabase& database)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& m = r.passes[&database];
    if (!m)
        m = std::make_shared<std::mutex>();
    return m;
}

// A program that ends with runs going, without having waited for them or stopped them, stops
// them as it exits: their threads end before the state they use goes.
void endRunsAtExit()
{
    EndJobRuns(true);
    for (;;) {
        {
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            if (r.background.empty())
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<Due> dueJobs(sqlite3* db, const QDateTime& nowInstant)
{
    std::vector<Due> out;
    for (Due& job : enabledJobs(db))
        if (InstantOf(job.next).isValid() && InstantOf(job.next) <= nowInstant)
            out.push_back(std::move(job));
    return out;
}

std::atomic<bool> scheduledRunsOnFiles{true};

thread_local bool runThread = false;

// What a run on a thread of its own does with its owner's session and a connection of the
// scheduler's own.
using RunWork = std::function<void(SampleSession&, sqlite3*, BackgroundRun&)>;

// Runs `work` on a thread of its own (RunInBackground). With `claimed`, the run's row is written
// already: a failure before the run begins drops it. Returns a wait for the run's end.
std::function<void()> startRun(std::shared_ptr<SampleDatabase> database, const QString& owner, qint64 jobId,
                               RunWork work, bool claimed = true)
{
    auto run = std::make_shared<BackgroundRun>();
    run->database = database;
    run->key = database.get();
    run->jobId = jobId;
    run->counted = claimed;
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.background.push_back(run);
    }
    // Once, after the state the exit's stop uses is made, so that it goes only after the stop.
    [[maybe_unused]] static const bool stopsAtExit = [&] {
        JobRunsGoing();
        StoppingForEnd(*database);
        return std::atexit(endRunsAtExit) == 0;
    }();
    std::thread([database = std::move(database), owner, jobId, work = std::move(work), run,
                 claimed]() mutable {
        runThread = true;
        sqlite3* db = openConnection(*database);
        try {
            if (!db)
                throw OraError(1034, QStringLiteral("ORACLE not available"));
            const std::unique_ptr<SampleSession> session = OwnerSession(*database, db, owner);
            work(*session, db, *run);
        } catch (const std::exception&) {
            // The run could not begin, or failed outside its action (whose faults are its
            // error): a row without its session goes and the job waits to be run again; one
            // with it is ended as a dead run's. The thread ends as always.
            try {
                if (db && claimed) {
                    Sql free(db, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND "
                                                "SESSION_ID IS NULL"));
                    free.bind(1, jobId).run();
                }
            } catch (const EDatabaseError&) {
                // a busy file: the row stays until the job is dropped
            }
        }
        sqlite3_close(db);
        // The end is told before the hold goes: the last hold closes the database, which
        // waits for its scheduler thread, which may be waiting for this end.
        run->done = true;
        run->done.notify_all();
        database.reset();
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        r.background.erase(std::find(r.background.begin(), r.background.end(), run));
    }).detach();
    return [run] { run->done.wait(false); };
}

// Takes away a claim made for session `sid` that did not become a run: its row goes and the
// job's state follows its schedule again. With `dueAgain`, the job is due again then (unless
// its next run was changed meanwhile), for the next look of this or another program. Waits for
// the write lock as long as the program goes on.
void dropClaim(SampleDatabase& database, sqlite3* db, qint64 jobId, const ClaimFor& claim,
               const std::optional<QString>& dueAgain)
{
    for (;;) {
        try {
            BeginSchedulerWrite(db, database.knobs().lockTimeoutMs,
                                [&database] { return !Ending(database); });
        } catch (const EDatabaseError& e) {
            if (e.errorCode() == 54 && !Ending(database))
                continue;
            throw;
        }
        break;
    }
    try {
        Sql gone(db, QStringLiteral(
                         "DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = '' AND SESSION_ID = ?"));
        gone.bind(1, jobId).bind(2, claim.sid).run();
        if (sqlite3_changes(db) > 0) {
            if (dueAgain &&
                Attribute(db, jobId, QStringLiteral("NEXT_RUN_DATE")).value_or(QString()) == claim.next)
                SetAttribute(db, jobId, QStringLiteral("NEXT_RUN_DATE"), *dueAgain);
            QString state = QStringLiteral("DISABLED");
            if (Attribute(db, jobId, QStringLiteral("ENABLED")).value_or(QString()) == QLatin1String("TRUE"))
                state = Attribute(db, jobId, QStringLiteral("NEXT_RUN_DATE")).value_or(QString()).isEmpty()
                            ? QStringLiteral("COMPLETED")
                            : QStringLiteral("SCHEDULED");
            SetAttribute(db, jobId, QStringLiteral("STATE"), state);
        }
        ExecSqlite(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// A scheduled run on a session of its owner's: claimed for the session, then run. Returns
// whether it ran. Nothing is claimed once no program but this run holds the database open
// (a logoff, a close) or the program ends: the job stays due for the next chance.
bool runScheduled(SampleSession& session, sqlite3* db, BackgroundRun& run, const Due& job)
{
    SampleDatabase& database = session.database();
    const std::weak_ptr<SampleDatabase> weak = database.weak_from_this();
    ClaimFor claim;
    claim.sid = session.context().sid;
    claim.started = TimestampText(database.now(), session.context().timeZone);
    claim.still = [&database, weak] { return !Ending(database) && weak.use_count() > 1; };
    // Marked before the claim names the session: the run is live from its claim on.
    const RunMark mark(job.id, session);
    if (!ClaimRun(db, job.id, job.next, database.knobs().lockTimeoutMs, &claim))
        return false;
    if (StoppingForEnd(database)) {
        // The program ends before the run began: the run is given back, not stopped.
        dropClaim(database, db, job.id, claim, job.next);
        return false;
    }
    run.counted = true;
    bool began = false;
    try {
        RunJob(session, job.id, true, job.next, {}, {}, &began);
    } catch (const EDatabaseError&) {
        // A run whose end could not be written keeps its row, and is ended as a dead run's.
        if (began)
            throw;
        // A run that cannot start (its owner's rights, a missing argument) drops its claim and
        // the job waits for its next time.
        dropClaim(database, db, job.id, claim, std::nullopt);
    }
    return true;
}

} // namespace

void BeginSchedulerWrite(sqlite3* db, int timeoutMs, const std::function<bool()>& keepWaiting)
{
    struct Wait
    {
        std::chrono::steady_clock::time_point deadline;
        const std::function<bool()>* keepWaiting;
    } wait{std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs), &keepWaiting};
    sqlite3_busy_handler(
        db,
        [](void* data, int) -> int {
            const auto* w = static_cast<Wait*>(data);
            const auto left = w->deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero() ||
                (*w->keepWaiting && !(*w->keepWaiting)()))
                return 0;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
            return 1;
        },
        &wait);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    if (rc != SQLITE_OK)
        throw SqliteError(db, QStringLiteral("scheduler"));
}

bool OnRunThread()
{
    return runThread;
}

void SetScheduledRunsOnFiles(bool take)
{
    scheduledRunsOnFiles = take;
}

void WakeScheduler(SampleDatabase& database)
{
    if ((!database.isMemory() && !scheduledRunsOnFiles) || Ending(database))
        return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& worker = r.workers[&database];
    if (!worker)
        worker = std::make_unique<Worker>(database);
    worker->wake();
}

std::function<void()> RunInBackground(std::shared_ptr<SampleDatabase> database, const QString& owner,
                                      qint64 jobId, std::function<void(SampleSession&)> work)
{
    return startRun(
        std::move(database), owner, jobId,
        [work = std::move(work)](SampleSession& session, sqlite3*, BackgroundRun&) { work(session); });
}

int JobRunsGoing()
{
    std::set<std::pair<const SampleDatabase*, qint64>> jobs;
    for (const auto& job : JobsRunningHere())
        jobs.insert(job);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // A run counts until its thread has let its database go; a scheduled one from its claim.
    for (const auto& run : r.background)
        if (run->counted)
            jobs.insert({run->key, run->jobId});
    return static_cast<int>(jobs.size());
}

void EndJobRuns(bool stop)
{
    const auto end = [stop](SampleDatabase& database) {
        if (stop)
            StopRunsForEnd(database);
        else
            MarkEnding(database, true);
    };
    std::set<SampleDatabase*> databases;
    for (const auto& job : JobsRunningHere())
        databases.insert(const_cast<SampleDatabase*>(job.first));
    std::vector<std::shared_ptr<SampleDatabase>> held;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // A database with a scheduler thread is open until StopScheduler takes the thread away.
        for (const auto& entry : r.workers) {
            end(*entry.first);
            databases.erase(entry.first);
        }
        for (const auto& run : r.background)
            if (auto database = run->database.lock())
                held.push_back(std::move(database));
    }
    for (const auto& database : held) {
        end(*database);
        databases.erase(database.get());
    }
    for (SampleDatabase* database : databases)
        end(*database);
}

void StopScheduler(SampleDatabase* database)
{
    // No run of the database goes on (each holds it open): only a pass may be looking, and it
    // starts no run once the database is ending.
    StopRunsForEnd(*database);
    std::unique_ptr<Worker> worker;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.workers.find(database);
        if (it != r.workers.end()) {
            worker = std::move(it->second);
            r.workers.erase(it);
        }
    }
    worker.reset(); // joins the thread outside the registry's lock
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.passes.erase(database);
    MarkEnding(*database, false);
}

void StartSchedulerAtOpen(SampleDatabase& database, sqlite3* reader)
{
    if (!database.isMemory()) {
        WakeScheduler(database);
        return;
    }
    if (!reader)
        return;
    bool jobs = false;
    try {
        Sql q(reader,
              QStringLiteral(
                  "SELECT 1 FROM \"SYS$SCHEDATTR\" WHERE SUB = '' AND ATTR = 'ENABLED' AND VALUE = "
                  "'TRUE' AND OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE TYPE = 'JOB') AND OBJ_ID IN "
                  "(SELECT OBJ_ID FROM \"SYS$SCHEDATTR\" WHERE SUB = '' AND ATTR = 'NEXT_RUN_DATE' AND "
                  "VALUE IS NOT NULL) LIMIT 1"));
        jobs = q.step();
    } catch (const EDatabaseError&) {
        // an older file without the scheduler catalog
    }
    if (jobs)
        WakeScheduler(database);
}

bool ClaimRun(sqlite3* db, qint64 jobId, const QString& due, int timeoutMs, ClaimFor* session)
{
    static const std::function<bool()> always;
    const std::function<bool()>& still = session && session->still ? session->still : always;
    BeginSchedulerWrite(db, timeoutMs, still);
    try {
        const bool dueStill =
            Attribute(db, jobId, QStringLiteral("NEXT_RUN_DATE")).value_or(QString()) == due &&
            Attribute(db, jobId, QStringLiteral("ENABLED")).value_or(QString()) == QLatin1String("TRUE");
        Sql running(db, QStringLiteral("SELECT 1 FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ''"));
        running.bind(1, jobId);
        const bool idle = !running.step();
        running.reset();
        if (!dueStill || !idle || (still && !still())) {
            ExecSqlite(db, QStringLiteral("ROLLBACK"));
            return false;
        }
        // The next time after this one, counted in the start date's zone.
        const QDateTime dueWall = WallTime(due);
        const QString dueZone = due.mid(27).trimmed();
        const QString next = NextRunDate(db, jobId, dueWall, dueWall, dueZone);
        SetAttribute(db, jobId, QStringLiteral("NEXT_RUN_DATE"), next);
        if (session) {
            // The run's row as its start writes it: a claim and a begun run are one.
            Sql mark(
                db, QStringLiteral("INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, SESSION_ID, START_DATE, STATE) "
                                   "VALUES(?, '', ?, ?, 'RUNNING')"));
            mark.bind(1, jobId).bind(2, session->sid).bind(3, session->started).run();
            SetAttribute(db, jobId, QStringLiteral("STATE"), QStringLiteral("RUNNING"));
            session->next = next;
        } else {
            Sql mark(db, QStringLiteral(
                             "INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, START_DATE, STATE) VALUES(?, '', ?, "
                             "'RUNNING')"));
            mark.bind(1, jobId).bind(2, due).run();
        }
        ExecSqlite(db, QStringLiteral("COMMIT"));
        return true;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

int RunDueJobs(SampleDatabase& database)
{
    if (Ending(database))
        return 0;
    // The database is open while the pass runs: it closes only after its scheduler thread ends.
    const std::weak_ptr<SampleDatabase> weak = database.weak_from_this();
    const auto pass = passMutex(database);
    std::lock_guard passLock(*pass);
    sqlite3* db = openConnection(database);
    if (!db)
        return 0;
    struct Closer
    {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    // Runs whose process died end first: their jobs may be due again.
    EndDeadRuns(database, db, false);
    int runs = 0;
    for (const Due& job : dueJobs(db, nowInstant(database))) {
        // A program that ends starts no more runs, not even those of this look.
        if (Ending(database))
            break;
        // The run holds the database from its claim to its end; a database closing already
        // claims nothing: its jobs wait for a program that has the file.
        std::shared_ptr<SampleDatabase> hold = weak.lock();
        if (!hold)
            break;
        // The runs of a pass go one after another.
        bool ran = false;
        startRun(
            std::move(hold), job.owner, job.id,
            [&ran, job](SampleSession& session, sqlite3* lookup, BackgroundRun& run) {
                ran = runScheduled(session, lookup, run, job);
            },
            false)();
        if (ran)
            ++runs;
    }
    return runs;
}

} // namespace sample::scheduler
