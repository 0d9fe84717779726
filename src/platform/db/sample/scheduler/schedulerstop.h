#pragma once

// The sessions running scheduler jobs in this process, so that STOP_JOB can break the run.

#include <QtGlobal>

#include <utility>
#include <vector>

namespace sample {
class SampleDatabase;
class SampleSession;
} // namespace sample

namespace sample::scheduler {

// Registers a running job's session for as long as it lives.
class RunningJob
{
public:
    RunningJob(qint64 jobId, SampleSession* session);
    ~RunningJob();
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;

private:
    quintptr m_database;
    qint64 m_jobId;
};

// Marks a job's run in the slot of the session running it while it lives, so that other
// processes can tell a live run from one whose process died.
class RunMark
{
public:
    RunMark(qint64 jobId, SampleSession& session);
    ~RunMark();
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

private:
    SampleSession& m_session;
    qint64 m_jobId;
};

// Interrupts the session running the job in this process; false when none does.
bool InterruptJob(SampleDatabase& database, qint64 jobId);
// Interrupts every job run of the database in this process (it is closing).
void InterruptJobs(SampleDatabase& database);

// The jobs running in this process (each once), by database.
std::vector<std::pair<const SampleDatabase*, qint64>> JobsRunningHere();

// The database's runs in this process are ending with the program (or the database closes):
// no scheduled run starts any more, and a run broken now is logged as stopped by the end of
// its program rather than failed. Once they are also to stop, a run that begins is broken at
// once. A database opened afterwards is neither.
void MarkEnding(const SampleDatabase& database, bool ending);
bool Ending(const SampleDatabase& database);
// Marks the runs ending and to stop, and breaks those running.
void StopRunsForEnd(SampleDatabase& database);
bool StoppingForEnd(const SampleDatabase& database);

// STOP_JOB of a whole job whose stop is marked in the file: breaks the call of the session
// running it, in whichever process, and waits for the run to end (up to the lock timeout).
// ORA-27365 when it still runs then. A run of the caller's own session (a job stopping
// itself) is not waited for.
void StopRun(SampleSession& caller, qint64 jobId);

} // namespace sample::scheduler
