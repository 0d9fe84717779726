#pragma once

// Scheduled runs: one scheduler thread per open database looks at its jobs every second and
// runs each enabled job when its NEXT_RUN_DATE comes, on the database clock (the fixed clock of
// tests too). A run is first claimed in the file in one transaction, for the session that runs
// it, so that no two threads or processes run a job twice for one due time. A file's runs go one
// after another; runs whose program died are still ended every second meanwhile. Every run,
// scheduled or started in the background, keeps its database open until it has ended: closing
// the last connection does not cut it.

#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

namespace sample {
class SampleDatabase;
class SampleSession;
} // namespace sample

namespace sample::scheduler {

// Whether this program runs the scheduled jobs of the database files it opens (true unless
// set). A command-line program, which may end at any moment, takes none from a file that other
// programs share, so that no run is cut because it merely passed; its private `sample:memory`
// databases run their own. Set at start.
void SetScheduledRunsOnFiles(bool take);

// Starts the database's scheduler thread if it has none and this program takes its scheduled
// runs, and makes it look at the jobs now.
void WakeScheduler(SampleDatabase& database);

// The job runs of this process that have not ended: scheduled runs, runs started in the
// background and RUN_JOB runs in a session's own call.
int JobRunsGoing();
// The program ends: no scheduled run starts any more, and with `stop` the runs going are
// broken, each logged STOPPED with ORA-01014 (the end of its program, not its own failure).
// A program that ends without having said so stops its runs as it exits.
void EndJobRuns(bool stop);

// Runs `work` on a thread of the scheduler's own with a session of `owner`, as a job slave
// runs a scheduled run, RUN_JOB(use_current_session => FALSE) and RUN_CHAIN: the caller does
// not wait. The run keeps `database` open until it has ended. The job's run row is written
// already; `work` failing before its run begins drops it. Returns a wait for the run's end.
std::function<void()> RunInBackground(std::shared_ptr<SampleDatabase> database, const QString& owner,
                                      qint64 jobId, std::function<void(SampleSession&)> work);

// Whether the calling thread is one of the scheduler's own runs (a scheduled run, RUN_JOB with
// use_current_session => FALSE, RUN_CHAIN), whose calls nobody waits on.
bool OnRunThread();

// Stops the database's scheduler thread and waits for it (the database is closing: no run of
// it goes on any more).
void StopScheduler(SampleDatabase* database);

// A program opening the database: one that takes the scheduled runs of files starts the
// thread for a file at once, so that it sees the jobs other programs make, enable, alter or
// import; a private memory database needs it only when it holds enabled jobs with a next run
// (its own calls wake it for later ones). Reads through `reader`, the database's own
// connection, rather than a new one that would parse the whole schema again.
void StartSchedulerAtOpen(SampleDatabase& database, sqlite3* reader);

// One look at the jobs on the calling thread: runs each job due by the database clock that
// it can claim. Returns the runs made. The scheduler thread calls it; so do tests, to step a
// fixed clock.
int RunDueJobs(SampleDatabase& database);

// Begins a write transaction on a connection of the scheduler's own, waiting for the file's
// write lock up to `timeoutMs` and only while `keepWaiting` holds (asked every few
// milliseconds): a logoff or a program's end never waits for a scheduler's lock wait.
// ORA-00054 when the lock was not had.
void BeginSchedulerWrite(sqlite3* db, int timeoutMs, const std::function<bool()>& keepWaiting);

// A claim made for the session that runs it (marked running in its slot first): the claim
// names the session, so that a run whose program dies after the claim is ended as a dead run
// (logged FAILED), never dropped without a word nor run twice.
struct ClaimFor
{
    qint64 sid = 0;
    QString started;             // the run's start, as the catalog keeps times
    std::function<bool()> still; // the run is still wanted: asked during the lock wait and
                                 // just before the claim commits (false: nothing is claimed)
    QString next;                // set by the claim: the next run it wrote
};

// Claims the run of a job due at `due` (its NEXT_RUN_DATE text) on a connection to the file,
// in one write transaction: true, with the job marked running and its next run moved on,
// when the job was still due and idle; false when another thread or process took it. The next
// run is counted in the zone `due` is written in.
bool ClaimRun(sqlite3* db, qint64 jobId, const QString& due, int timeoutMs, ClaimFor* session = nullptr);

} // namespace sample::scheduler
