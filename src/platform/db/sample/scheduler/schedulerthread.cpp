#include "platform/db/sample/scheduler/schedulerthread.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"
#include "platform/db/sample/scheduler/schedulerrun.h"
#include "platform/db/sample/scheduler/schedulerstop.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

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
    return db;
}

class Worker
{
public:
    explicit Worker(SampleDatabase& database)
        : m_database(database)
        , m_thread([this] { loop(); })
    {
    }
    ~Worker()
    {
        requestStop();
        m_thread.join();
    }
    void requestStop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
    }
    bool finished() const { return m_finished; }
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
        struct Finished
        {
            std::atomic<bool>& flag;
            ~Finished() { flag = true; }
        } finished{m_finished};
        for (;;) {
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait_for(lock, std::chrono::seconds(1), [this] { return m_stop || m_woken; });
                if (m_stop)
                    return;
                m_woken = false;
            }
            try {
                RunDueJobs(m_database);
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
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// A run started by RUN_JOB(use_current_session => FALSE) or RUN_CHAIN.
struct BackgroundRun
{
    qint64 jobId = 0;
    std::atomic<bool> done{false};
    std::thread thread;
};

struct Registry
{
    std::mutex mutex;
    std::map<SampleDatabase*, std::unique_ptr<Worker>> workers;
    std::map<SampleDatabase*, std::vector<std::unique_ptr<BackgroundRun>>> background;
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

struct Due
{
    qint64 id;
    QString owner;
    QString next;
};

std::vector<Due> dueJobs(sqlite3* db, const QDateTime& nowInstant)
{
    std::vector<Due> out;
    Sql q(db, QStringLiteral(
                  "SELECT O.OBJ_ID, O.OWNER, N.VALUE FROM \"SYS$OBJ\" O JOIN \"SYS$SCHEDATTR\" E ON "
                  "E.OBJ_ID = O.OBJ_ID AND E.SUB = '' AND E.ATTR = 'ENABLED' AND E.VALUE = 'TRUE' JOIN "
                  "\"SYS$SCHEDATTR\" N ON N.OBJ_ID = O.OBJ_ID AND N.SUB = '' AND N.ATTR = "
                  "'NEXT_RUN_DATE' AND N.VALUE IS NOT NULL WHERE O.TYPE = 'JOB' ORDER BY N.VALUE, O.OBJ_ID"));
    while (q.step()) {
        const QString next = q.text(2);
        if (InstantOf(next).isValid() && InstantOf(next) <= nowInstant)
            out.push_back({q.integer(0), q.text(1), next});
    }
    return out;
}

std::atomic<bool> scheduledRunsOnFiles{true};

} // namespace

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

void RunInBackground(SampleDatabase& database, const QString& owner, qint64 jobId,
                     std::function<void(SampleSession&)> work)
{
    auto run = std::make_unique<BackgroundRun>();
    run->jobId = jobId;
    BackgroundRun* self = run.get();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto& runs = r.background[&database];
    // Runs that have ended are joined here.
    for (auto it = runs.begin(); it != runs.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = runs.erase(it);
        } else {
            ++it;
        }
    }
    run->thread = std::thread([&database, owner, jobId, work = std::move(work), self] {
        sqlite3* db = openConnection(database);
        try {
            if (!db)
                throw OraError(1034, QStringLiteral("ORACLE not available"));
            const std::unique_ptr<SampleSession> session = OwnerSession(database, db, owner);
            work(*session);
        } catch (const EDatabaseError&) {
            // The run could not begin: its row goes, the job waits to be run again.
            try {
                if (db) {
                    Sql free(db, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND "
                                                "SESSION_ID IS NULL"));
                    free.bind(1, jobId).run();
                }
            } catch (const EDatabaseError&) {
                // a busy file: the row stays until the job is dropped
            }
        }
        sqlite3_close(db);
        self->done = true;
    });
    runs.push_back(std::move(run));
}

int JobRunsGoing()
{
    std::set<std::pair<const SampleDatabase*, qint64>> jobs;
    for (const auto& job : JobsRunningHere())
        jobs.insert(job);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [database, runs] : r.background)
        for (const auto& run : runs)
            if (!run->done)
                jobs.insert({database, run->jobId});
    return static_cast<int>(jobs.size());
}

void EndJobRuns(bool stop)
{
    std::set<SampleDatabase*> databases;
    for (const auto& job : JobsRunningHere())
        databases.insert(const_cast<SampleDatabase*>(job.first));
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        for (const auto& entry : r.workers)
            databases.insert(entry.first);
        for (const auto& entry : r.background)
            databases.insert(entry.first);
    }
    for (SampleDatabase* database : databases) {
        if (stop)
            StopRunsForEnd(*database);
        else
            MarkEnding(*database, true);
    }
}

void StopScheduler(SampleDatabase* database)
{
    StopRunsForEnd(*database);
    std::unique_ptr<Worker> worker;
    std::vector<std::unique_ptr<BackgroundRun>> background;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.workers.find(database);
        if (it != r.workers.end()) {
            worker = std::move(it->second);
            r.workers.erase(it);
        }
        const auto runs = r.background.find(database);
        if (runs != r.background.end()) {
            background = std::move(runs->second);
            r.background.erase(runs);
        }
    }
    // Runs still going are broken, until their threads end: each ends as its break comes.
    if (worker)
        worker->requestStop();
    const auto ended = [&] {
        return (!worker || worker->finished()) &&
               std::all_of(background.begin(), background.end(),
                           [](const auto& run) { return run->done.load(); });
    };
    // A run marks its end in the file after its break: the break is asked again only now and
    // then, should one have been spent before the run took it.
    for (int round = 1; !ended(); ++round) {
        if (round % 100 == 0)
            InterruptJobs(*database);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (const auto& run : background)
        run->thread.join();
    worker.reset(); // joins the thread outside the registry's lock
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.passes.erase(database);
    MarkEnding(*database, false);
}

void StartSchedulerIfJobs(SampleDatabase& database, sqlite3* reader)
{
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

bool ClaimRun(sqlite3* db, qint64 jobId, const QString& due, int timeoutMs)
{
    BeginImmediate(db, timeoutMs, "scheduler");
    try {
        const bool still =
            Attribute(db, jobId, QStringLiteral("NEXT_RUN_DATE")).value_or(QString()) == due &&
            Attribute(db, jobId, QStringLiteral("ENABLED")).value_or(QString()) == QLatin1String("TRUE");
        Sql running(db, QStringLiteral("SELECT 1 FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ''"));
        running.bind(1, jobId);
        const bool idle = !running.step();
        running.reset();
        if (!still || !idle) {
            ExecSqlite(db, QStringLiteral("ROLLBACK"));
            return false;
        }
        // The next time after this one, counted in the start date's zone.
        const QDateTime dueWall = WallTime(due);
        const QString dueZone = due.mid(27).trimmed();
        SetAttribute(db, jobId, QStringLiteral("NEXT_RUN_DATE"),
                     NextRunDate(db, jobId, dueWall, dueWall, dueZone));
        Sql mark(db, QStringLiteral(
                         "INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, START_DATE, STATE) VALUES(?, '', ?, "
                         "'RUNNING')"));
        mark.bind(1, jobId).bind(2, due).run();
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
    const Knobs knobs = database.knobs();
    const QDateTime now = database.now().addSecs(-ZoneSeconds(knobs.timeZone));
    int runs = 0;
    for (const Due& job : dueJobs(db, now)) {
        // A program that ends starts no more runs, not even those of this look.
        if (Ending(database))
            break;
        if (!ClaimRun(db, job.id, job.next, knobs.lockTimeoutMs))
            continue;
        ++runs;
        try {
            const std::unique_ptr<SampleSession> session = OwnerSession(database, db, job.owner);
            RunJob(*session, job.id, true, job.next);
        } catch (const EDatabaseError&) {
            // The run could not start (its owner gone, a missing argument): the claim is
            // released and the job waits for its next time.
            Sql free(db, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ?"));
            free.bind(1, job.id).run();
        }
    }
    return runs;
}

} // namespace sample::scheduler
