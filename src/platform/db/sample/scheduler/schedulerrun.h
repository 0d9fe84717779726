#pragma once

// Running scheduler jobs: PLSQL_BLOCK and STORED_PROCEDURE actions (of the job or its
// program) through the PL/SQL runner, chains step by step, and the log and run-details rows
// of each run. Used by RUN_JOB, RUN_CHAIN and the scheduler thread.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

namespace sample {
class SampleDatabase;
class SampleSession;
} // namespace sample

namespace sample::scheduler {

// Timestamps as the scheduler catalog keeps them: "YYYY-MM-DD HH24:MI:SS.FF6 +HH:MM".
QString TimestampText(const QDateTime& wall, const QString& zone);
// The wall time of such a text (its zone ignored); invalid when the text is not one.
QDateTime WallTime(const QString& text);
// "+09:00" as seconds east of UTC (0 for another shape).
qint64 ZoneSeconds(const QString& zone);
// The instant of such a text, as a UTC time.
QDateTime InstantOf(const QString& text);

// A session of a job owner's own (no password: the scheduler logs on for it). The database
// must outlive it.
std::unique_ptr<SampleSession> OwnerSession(SampleDatabase& database, sqlite3* lookup, const QString& owner);

// The schedule a job follows: its own attributes or those of its named schedule.
struct JobSchedule
{
    QString type; // IMMEDIATE, ONCE, CALENDAR, PLSQL, EVENT, NAMED
    QString start, repeat, end;
    bool event = false; // runs on a queue's messages, never by the clock
};
JobSchedule ScheduleOf(sqlite3* db, qint64 jobId);

// NEXT_RUN_DATE of an enabled job at wall time `now` after a run due at `due` (none yet:
// invalid), as catalog text; empty when the job runs no more.
// `now` is wall time in `zone`; `due` wall time in the zone of the job's start date.
QString NextRunDate(sqlite3* db, qint64 jobId, QDateTime now, const QDateTime& due, const QString& zone);

// Whether a repeat interval is a PL/SQL expression (not the calendaring syntax).
bool IsPlsqlInterval(const QString& repeat);

// The time a PL/SQL repeat interval gives when evaluated on `session` now, as catalog text
// in the session's zone; empty when it gives NULL. Throws the expression's error, or
// ORA-27465 when it gives no date.
QString EvaluateInterval(SampleSession& session, const QString& expression);

struct RunOutcome
{
    bool failed = false;
    int errorCode = 0;
    QString errorText;
};

// Runs a job now. With `currentSession` the action runs on `caller` (its error is raised to
// it afterwards, as RUN_JOB does), otherwise on a session of the job owner's own. `due` is
// the requested start of a scheduled run (empty for RUN_JOB). Writes the log rows and the
// job's counters.
// A job of type CHAIN starts with `startSteps` (none: as its rules say).
// A chain step's state as RUN_CHAIN sets it before the chain goes on: SUCCEEDED, FAILED (with
// its error number), STOPPED or NOT_STARTED.
struct StepStateSetting
{
    QString step;
    QString state;
    int errorCode = 0;
};
using StepStates = std::vector<StepStateSetting>;

// `began`, when given, is set once the job's action starts: a failure after it is no failure to
// start.
RunOutcome RunJob(SampleSession& caller, qint64 jobId, bool currentSession, const QString& due,
                  const QStringList& startSteps = {}, const StepStates& states = {}, bool* began = nullptr);

// Starts a run of a job that the caller does not wait for (RUN_JOB with use_current_session
// FALSE, RUN_CHAIN): the job is checked and shown running at once, and `run` runs it on a
// thread of the scheduler's own (schedulerthread.h).
void StartJob(SampleSession& caller, qint64 jobId, std::function<void(SampleSession&)> run);

// The runs marked in the file with the session running them: (job, SID) each.
std::vector<std::pair<qint64, int>> MarkedRuns(sqlite3* db);

// Ends the runs whose session is gone with its process (killed, crashed): each is logged
// FAILED with the reason, its rows go and the job's state follows its schedule. `db` is in a
// write transaction (`inTransaction`) or not in one. Returns the runs ended.
int EndDeadRuns(SampleDatabase& database, sqlite3* db, bool inTransaction);
// The same before a scheduler call of the session that looks at running jobs: in a DDL
// transaction of its own, only when there is such a run.
void EndDeadRuns(SampleSession& session);

// Starts a chain for a job (RUN_CHAIN, or a job of type CHAIN) and runs its steps as its
// rules say until the chain ends. Failed steps with RESTART_ON_FAILURE wait for their retries
// only with `retriesWait` (a run of the scheduler thread): a run in the caller's call must not
// hold it for hours, so there such a step fails at once.
RunOutcome RunChain(SampleSession& session, qint64 chainId, const QString& jobOwner, const QString& jobName,
                    qint64 jobId, const QStringList& startSteps, const StepStates& states, bool retriesWait);

} // namespace sample::scheduler
