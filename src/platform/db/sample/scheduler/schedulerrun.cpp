#include "platform/db/sample/scheduler/schedulerrun.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/plsql/plsqlinterpreter.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/scheduler/schedulercalendar.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"
#include "platform/db/sample/scheduler/schedulerstop.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <QHash>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <map>
#include <set>

#include <sqlite3.h>

namespace sample::scheduler {

using ddl::Sql;

QString TimestampText(const QDateTime& wall, const QString& zone)
{
    return wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000 ") + zone;
}

QDateTime WallTime(const QString& text)
{
    return FromCanonical(text.left(26));
}

qint64 ZoneSeconds(const QString& zone)
{
    if (zone.size() != 6 || (zone.at(0) != QLatin1Char('+') && zone.at(0) != QLatin1Char('-')))
        return 0;
    return (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60) *
           (zone.at(0) == QLatin1Char('-') ? -1 : 1);
}

QDateTime InstantOf(const QString& text)
{
    const QDateTime wall = WallTime(text);
    return wall.isValid() ? wall.addSecs(-ZoneSeconds(text.mid(27).trimmed())) : wall;
}

namespace {

QString attr(sqlite3* db, qint64 id, const char* name, const QString& sub = QString())
{
    return Attribute(db, id, QString::fromLatin1(name), sub).value_or(QString());
}

std::optional<qint64> objectId(sqlite3* db, const QString& owner, const QString& name, const char* type)
{
    const auto o = ddl::FindObject(db, owner, name, {QString::fromLatin1(type)});
    if (!o)
        return std::nullopt;
    return o->id;
}

// "+DD HH:MI:SS.FFFFFF" of a length of time in milliseconds.
QString durationText(qint64 ms)
{
    const qint64 s = ms / 1000;
    return QStringLiteral("+%1 %2:%3:%4.%5")
        .arg(s / 86400, 2, 10, QLatin1Char('0'))
        .arg(s / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'))
        .arg((ms % 1000) * 1000, 6, 10, QLatin1Char('0'));
}

// Whether a run failed because the break of its program's end stopped it (ORA-01013 once its
// runs are to stop), not on its own.
bool BrokenByEnd(const SampleDatabase& database, const RunOutcome& outcome)
{
    return outcome.failed && outcome.errorCode == 1013 && StoppingForEnd(database);
}

// A stored procedure's name from a job or program action, each part quoted, or nothing when
// the action is not a name.
std::optional<QString> procedureName(const QString& action)
{
    try {
        ddl::Cursor c(action);
        QStringList parts;
        do {
            parts << SqliteQuote(c.name());
        } while (c.accept("."));
        c.expectEnd();
        if (parts.size() > 3)
            return std::nullopt;
        return parts.join(QLatin1Char('.'));
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

struct Action
{
    QString type; // PLSQL_BLOCK, STORED_PROCEDURE, CHAIN, EXECUTABLE ...
    QString text;
    QStringList arguments; // values by position (NULL string for NULL)
    QString missing;       // position of an argument without a value
};

// The argument values of an action by position: the job's own where it set one (a chain step
// has no job of its own), else the program's default; the first position with neither is noted.
void fillArguments(sqlite3* db, Action& a, std::optional<qint64> job, std::optional<qint64> program,
                   qint64 count)
{
    for (qint64 position = 1; position <= count; ++position) {
        if (job) {
            Sql value(db,
                      QStringLiteral(
                          "SELECT VALUE, HAS_VALUE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND POSITION = ?"));
            value.bind(1, *job).bind(2, position);
            if (value.step() && value.integer(1) != 0) {
                a.arguments << (value.isNull(0) ? QString() : value.text(0));
                continue;
            }
        }
        if (program) {
            Sql def(db, QStringLiteral(
                            "SELECT DEFAULT_VALUE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND POSITION = ?"));
            def.bind(1, *program).bind(2, position);
            if (def.step() && !def.isNull(0)) {
                a.arguments << def.text(0);
                continue;
            }
        }
        if (a.missing.isEmpty())
            a.missing = QString::number(position);
        a.arguments << QString();
    }
}

// The job's action, from the job or its program, with its argument values.
Action actionOf(sqlite3* db, qint64 jobId)
{
    Action a;
    a.type = attr(db, jobId, "JOB_TYPE");
    a.text = attr(db, jobId, "JOB_ACTION");
    qint64 source = jobId;
    const QString programOwner = attr(db, jobId, "PROGRAM_OWNER");
    const QString programName = attr(db, jobId, "PROGRAM_NAME");
    std::optional<qint64> program;
    if (!programName.isEmpty()) {
        program = objectId(db, programOwner, programName, "PROGRAM");
        if (!program)
            throw OraError(27476, QStringLiteral("\"%1.%2\" does not exist").arg(programOwner, programName));
        a.type = attr(db, *program, "PROGRAM_TYPE");
        a.text = attr(db, *program, "PROGRAM_ACTION");
        source = *program;
    }
    fillArguments(db, a, jobId, program, attr(db, source, "NUMBER_OF_ARGUMENTS").toLongLong());
    return a;
}

struct Executed
{
    RunOutcome outcome;
    QString output;
};

// Runs a PL/SQL block or a stored procedure on a session whose call has begun; its work is
// committed when it succeeds and rolled back when it fails.
Executed execute(SampleSession& session, const Action& action, bool captureOutput)
{
    Executed done;
    QString block;
    std::vector<qzdb::BindVariable> binds;
    if (action.type == QLatin1String("PLSQL_BLOCK")) {
        block = QStringLiteral("BEGIN\n%1\nEND;").arg(action.text);
    } else if (action.type == QLatin1String("STORED_PROCEDURE")) {
        const auto name = procedureName(action.text);
        if (!name) {
            done.outcome = {true, 6550,
                            QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier '%1' must be "
                                           "declared")
                                .arg(action.text)};
            return done;
        }
        QStringList placeholders;
        for (int i = 0; i < action.arguments.size(); ++i) {
            qzdb::BindVariable b;
            b.name = QStringLiteral("A%1").arg(i + 1);
            b.values.push_back(action.arguments[i].isNull() ? QVariant() : QVariant(action.arguments[i]));
            binds.push_back(std::move(b));
            placeholders << QStringLiteral(":A%1").arg(i + 1);
        }
        block =
            placeholders.isEmpty()
                ? QStringLiteral("BEGIN %1; END;").arg(*name)
                : QStringLiteral("BEGIN %1(%2); END;").arg(*name, placeholders.join(QStringLiteral(", ")));
    } else {
        done.outcome = {true, 3001,
                        QStringLiteral("ORA-03001: unimplemented feature (sample database: job type %1)")
                            .arg(action.type)};
        return done;
    }
    SessionCommandState::Output saved;
    if (captureOutput) {
        saved = session.commandState().output;
        session.commandState().output = SessionCommandState::Output();
        session.commandState().output.enabled = true;
        session.commandState().output.limit = 0;
    }
    // The caller began the call: a stop asked for between the run's start and here must
    // stay asked for.
    try {
        session.context().statementTime = session.database().now();
        SampleSession::Result result;
        plsql::RunBlock(session, block, binds, 0, result);
        session.commit();
    } catch (const EDatabaseError& e) {
        done.outcome = {true, e.errorCode(), e.message()};
        try {
            session.rollback();
        } catch (const EDatabaseError&) {
        }
    }
    if (captureOutput) {
        QStringList lines = session.commandState().output.lines;
        if (!session.commandState().output.partial.isEmpty())
            lines << session.commandState().output.partial;
        done.output = lines.join(QLatin1Char('\n'));
        session.commandState().output = saved;
    }
    return done;
}

void writeLog(sqlite3* db, const QString& owner, const QString& job, const QString& subname,
              const QString& jobClass, const QString& user, const QString& status, const RunOutcome& outcome,
              const QString& due, const QString& started, const QString& ended, qint64 ms,
              const QString& sessionId, const QString& output, const QString& info)
{
    Sql log(
        db,
        QStringLiteral(
            "INSERT INTO \"SYS$SCHEDLOG\"(LOG_ID, LOG_DATE, OWNER, JOB_NAME, JOB_SUBNAME, JOB_CLASS, "
            "OPERATION, STATUS, USER_NAME, ADDITIONAL_INFO, ERROR_NO, REQ_START_DATE, ACTUAL_START_DATE, "
            "RUN_DURATION, SESSION_ID, CPU_USED, OUTPUT, DETAILS) VALUES((SELECT COALESCE(MAX(LOG_ID), 0) + "
            "1 FROM \"SYS$SCHEDLOG\"), ?, ?, ?, ?, ?, 'RUN', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"));
    log.bind(1, ended)
        .bind(2, owner)
        .bind(3, job)
        .bind(4, subname)
        .bind(5, jobClass)
        .bind(6, status)
        .bind(7, user);
    log.bind(8, info).bind(9, static_cast<qint64>(outcome.errorCode));
    log.bind(10, due.isEmpty() ? started : due).bind(11, started).bind(12, durationText(ms));
    log.bind(13, sessionId).bind(14, durationText(0)).bind(15, output.isEmpty() ? QString() : output).run();
}

} // namespace

std::unique_ptr<SampleSession> OwnerSession(SampleDatabase& database, sqlite3* lookup, const QString& owner)
{
    LogonInfo info;
    {
        Sql user(lookup, QStringLiteral("SELECT USER_ID FROM \"SYS$USER\" WHERE NAME = ?"));
        user.bind(1, owner);
        if (!user.step())
            throw OraError(1435, QStringLiteral("user does not exist"));
        info.userId = user.integer(0);
    }
    info.userName = owner;
    // Not an owner: whoever makes the session keeps the database open while it lives.
    std::shared_ptr<SampleDatabase> shared(std::shared_ptr<SampleDatabase>(), &database);
    auto session = std::make_unique<SampleSession>(shared, info);
    database.refreshRights(session->context());
    return session;
}

JobSchedule ScheduleOf(sqlite3* db, qint64 jobId)
{
    JobSchedule s;
    qint64 source = jobId;
    const QString scheduleName = attr(db, jobId, "SCHEDULE_NAME");
    if (!scheduleName.isEmpty()) {
        const auto schedule = objectId(db, attr(db, jobId, "SCHEDULE_OWNER"), scheduleName, "SCHEDULE");
        if (!schedule) {
            s.type = QStringLiteral("NAMED");
            return s;
        }
        source = *schedule;
    }
    s.start = attr(db, source, "START_DATE");
    s.repeat = attr(db, source, "REPEAT_INTERVAL");
    s.end = attr(db, source, "END_DATE");
    s.event = !attr(db, source, "EVENT_SPEC").isEmpty();
    if (!scheduleName.isEmpty())
        s.type = QStringLiteral("NAMED");
    else if (!attr(db, jobId, "EVENT_SPEC").isEmpty())
        s.type = QStringLiteral("EVENT");
    else if (!s.repeat.isEmpty())
        s.type = IsCalendarText(s.repeat) ? QStringLiteral("CALENDAR") : QStringLiteral("PLSQL");
    else if (!s.start.isEmpty())
        s.type = QStringLiteral("ONCE");
    else
        s.type = QStringLiteral("IMMEDIATE");
    return s;
}

namespace {

QDateTime wholeSecond(const QDateTime& t)
{
    return t.addMSecs(-t.time().msec());
}

} // namespace

QString NextRunDate(sqlite3* db, qint64 jobId, QDateTime now, const QDateTime& due, const QString& zone)
{
    const JobSchedule s = ScheduleOf(db, jobId);
    const QString startZone = s.start.isEmpty() ? zone : s.start.mid(27).trimmed();
    // The calendar counts in the wall time of the start date's zone.
    now = now.addSecs(ZoneSeconds(startZone) - ZoneSeconds(zone));
    const QDateTime start = s.start.isEmpty() ? now : WallTime(s.start);
    std::optional<QDateTime> next;
    if (!s.repeat.isEmpty() && IsCalendarText(s.repeat)) {
        if (const auto calendar = ParseCalendar(s.repeat))
            // The first time not yet past: from the start, or from now when the start has gone.
            // The calendar counts whole seconds: a start of now with a fraction of a second is
            // its first time, not a time just missed.
            next = due.isValid() ? NextOccurrence(*calendar, start, std::max(due, now), false)
                                 : NextOccurrence(*calendar, start, wholeSecond(std::max(start, now)), true);
    } else if (!due.isValid() && !s.event) {
        // once, at the start date or at once; a PL/SQL interval counts from its first run
        next = start;
    }
    if (!next)
        return QString();
    if (!s.end.isEmpty() && next->addSecs(-ZoneSeconds(startZone)) > InstantOf(s.end))
        return QString();
    return TimestampText(*next, startZone.isEmpty() ? zone : startZone);
}

bool IsPlsqlInterval(const QString& repeat)
{
    return !repeat.trimmed().isEmpty() && !IsCalendarText(repeat);
}

QString EvaluateInterval(SampleSession& session, const QString& expression)
{
    // The expression runs as a query of the session's user, as the server evaluates it for the
    // job's owner; the parentheses keep it one value.
    const QString sql =
        QStringLiteral("SELECT TO_CHAR((%1), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL").arg(expression);
    SampleSession::Result result;
    try {
        session.execute(sql, *session.translate(sql), {}, 0, result);
    } catch (const EDatabaseError&) {
        throw OraError(27465,
                       QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(expression));
    }
    if (result.rows.size() != 1 || result.rows.front().empty())
        throw OraError(27465,
                       QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(expression));
    const QVariant value = result.rows.front().front();
    if (value.isNull() || value.toString().isEmpty())
        return QString();
    const QDateTime wall = FromCanonical(value.toString());
    if (!wall.isValid())
        throw OraError(27465,
                       QStringLiteral("invalid value %1 for attribute REPEAT_INTERVAL").arg(expression));
    return TimestampText(wall, session.context().timeZone);
}

namespace {

// A job that can run: its owner, name and action (ORA-27475, ORA-27457 otherwise).
struct Runnable
{
    QString owner;
    QString name;
    Action action;
};

Runnable runnable(sqlite3* db, qint64 jobId)
{
    Runnable r;
    Sql q(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ? AND TYPE = 'JOB'"));
    q.bind(1, jobId);
    if (!q.step())
        throw OraError(27475, QStringLiteral("unknown job"));
    r.owner = q.text(0);
    r.name = q.text(1);
    q.reset();
    r.action = actionOf(db, jobId);
    if (!r.action.missing.isEmpty())
        throw OraError(27457, QStringLiteral("argument %1 of job \"%2.%3\" has no value")
                                  .arg(r.action.missing, r.owner, r.name));
    return r;
}

} // namespace

void StartJob(SampleSession& caller, qint64 jobId, std::function<void(SampleSession&)> run)
{
    const Runnable job = runnable(caller.connection(), jobId);
    const QString started = TimestampText(caller.database().now(), caller.context().timeZone);
    ddl::InDdl(caller, [&](sqlite3* d) {
        Sql row(
            d, QStringLiteral("INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, START_DATE, STATE) VALUES(?, '', ?, "
                              "'RUNNING')"));
        row.bind(1, jobId).bind(2, started).run();
        SetAttribute(d, jobId, QStringLiteral("STATE"), QStringLiteral("RUNNING"));
    });
    // The caller's session holds the database: the run takes a hold of its own.
    RunInBackground(caller.database().shared_from_this(), job.owner, jobId, std::move(run));
}

RunOutcome RunJob(SampleSession& caller, qint64 jobId, bool currentSession, const QString& due,
                  const QStringList& startSteps, const StepStates& states, bool* began)
{
    sqlite3* db = caller.connection();
    const Runnable job = runnable(db, jobId);
    const QString& owner = job.owner;
    const QString& name = job.name;
    const Action& action = job.action;
    const QString zone = caller.context().timeZone;
    const QDateTime startWall = caller.database().now();
    const QString started = TimestampText(startWall, zone);
    const QString jobClass = attr(db, jobId, "JOB_CLASS");

    std::unique_ptr<SampleSession> own;
    SampleSession* runner = &caller;
    if (!currentSession) {
        own = OwnerSession(caller.database(), caller.connection(), owner);
        runner = own.get();
    }
    const QString sessionId =
        QStringLiteral("%1,%2").arg(runner->context().sid).arg(runner->context().serial);
    // Marked in the runner's slot before its row names the session and until the row goes.
    const RunMark mark(jobId, *runner);
    // A stop asked for while the run was claimed and not yet begun stays asked for.
    bool stopAsked = false;
    // A scheduled run claimed for its session has its row and the job's state written with the
    // claim.
    bool claimed = false;
    if (!due.isEmpty()) {
        Sql row(db, QStringLiteral("SELECT 1 FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = '' AND "
                                   "SESSION_ID = ?"));
        row.bind(1, jobId).bind(2, static_cast<qint64>(runner->context().sid));
        claimed = row.step();
    }
    if (!claimed)
        ddl::InDdl(caller, [&](sqlite3* d) {
            Sql run(d,
                    QStringLiteral(
                        "INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, SESSION_ID, START_DATE, STATE) VALUES(?, "
                        "'', ?, ?, "
                        "'RUNNING') ON CONFLICT(OBJ_ID, SUB) DO UPDATE SET SESSION_ID = excluded.SESSION_ID, "
                        "START_DATE = excluded.START_DATE, STATE = 'RUNNING' RETURNING STOP_REQUESTED"));
            run.bind(1, jobId).bind(2, static_cast<qint64>(runner->context().sid)).bind(3, started);
            stopAsked = run.step() && !run.isNull(0) && run.integer(0) != 0;
            run.reset();
            SetAttribute(d, jobId, QStringLiteral("STATE"), QStringLiteral("RUNNING"));
        });

    Executed done;
    if (began)
        *began = true;
    {
        const RunningJob running(jobId, runner);
        // Asked before it was registered: by STOP_JOB (marked in the file before its break
        // comes, so read again now), or by the program's end.
        if (!stopAsked) {
            try {
                Sql stop(caller.connection(), QStringLiteral("SELECT STOP_REQUESTED FROM \"SYS$SCHEDRUN\" "
                                                             "WHERE OBJ_ID = ? AND SUB = ''"));
                stop.bind(1, jobId);
                stopAsked = stop.step() && !stop.isNull(0) && stop.integer(0) != 0;
            } catch (const EDatabaseError&) {
                stopAsked = true; // the break came and stopped the reading itself
            }
        }
        if (stopAsked || StoppingForEnd(caller.database()))
            runner->interrupt();
        if (action.type == QLatin1String("CHAIN")) {
            const auto chain = [&]() -> std::optional<qint64> {
                ddl::Cursor c(action.text);
                const auto [schema, chainName] = c.qualified();
                return objectId(db, schema.isEmpty() ? owner : schema, chainName, "CHAIN");
            }();
            if (!chain)
                done.outcome = {true, 27476,
                                QStringLiteral("ORA-27476: \"%1\" does not exist").arg(action.text)};
            else
                done.outcome =
                    RunChain(*runner, *chain, owner, name, jobId, startSteps, states, !due.isEmpty());
        } else {
            done = execute(*runner, action, !currentSession);
        }
    }
    // A run broken because its program ends is stopped by that end; one that failed on its
    // own, while its program waited for it or not, keeps its error.
    const bool programEnded = BrokenByEnd(caller.database(), done.outcome);
    // A break that stopped the run is spent: the run's end is written below.
    runner->beginCall();
    const QDateTime endWall = caller.database().now();
    const qint64 ms = startWall.msecsTo(endWall);

    // A PL/SQL repeat interval gives the next run when evaluated after this one.
    std::optional<QString> plsqlNext;
    bool plsqlFailed = false;
    if (!due.isEmpty()) {
        const JobSchedule schedule = ScheduleOf(db, jobId);
        if (IsPlsqlInterval(schedule.repeat)) {
            try {
                runner->context().statementTime = endWall;
                plsqlNext = EvaluateInterval(*runner, schedule.repeat);
                if (!plsqlNext->isEmpty() && !schedule.end.isEmpty() &&
                    InstantOf(*plsqlNext) > InstantOf(schedule.end))
                    plsqlNext = QString();
            } catch (const EDatabaseError&) {
                plsqlFailed = true;
            }
        }
    }

    bool stopped = false;
    const auto writeEnd = [&](sqlite3* d) {
        Sql stop(d,
                 QStringLiteral("SELECT STOP_REQUESTED FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ''"));
        stop.bind(1, jobId);
        stopped = stop.step() && stop.integer(0) != 0;
        stop.reset();
        Sql gone(d, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ?"));
        gone.bind(1, jobId).run();
        if (programEnded && !stopped)
            done.outcome = {true, 1014, QStringLiteral("ORA-01014: ORACLE shutdown in progress")};
        const QString status = stopped || programEnded ? QStringLiteral("STOPPED")
                                                       : (done.outcome.failed ? QStringLiteral("FAILED")
                                                                              : QStringLiteral("SUCCEEDED"));
        QString info = done.outcome.failed ? done.outcome.errorText : QString();
        if (stopped)
            info = QStringLiteral("REASON=\"Stop job called by user\"");
        else if (programEnded)
            info = QStringLiteral("REASON=\"%1\"").arg(done.outcome.errorText);
        writeLog(d, owner, name, QString(), jobClass, caller.context().userName, status, done.outcome, due,
                 started, TimestampText(endWall, zone), ms, sessionId, done.output, info);
        // RUN_JOB in the caller's session leaves the run counts as they were.
        if (!currentSession || !due.isEmpty()) {
            const qint64 runs = attr(d, jobId, "RUN_COUNT").toLongLong() + 1;
            SetAttribute(d, jobId, QStringLiteral("RUN_COUNT"), QString::number(runs));
            if (done.outcome.failed && !stopped && !programEnded)
                SetAttribute(d, jobId, QStringLiteral("FAILURE_COUNT"),
                             QString::number(attr(d, jobId, "FAILURE_COUNT").toLongLong() + 1));
        }
        SetAttribute(d, jobId, QStringLiteral("LAST_START_DATE"), started);
        SetAttribute(d, jobId, QStringLiteral("LAST_RUN_DURATION"), durationText(ms));
        const bool enabled = attr(d, jobId, "ENABLED") == QLatin1String("TRUE");
        QString state = enabled ? QStringLiteral("SCHEDULED") : QStringLiteral("DISABLED");
        if (!due.isEmpty()) {
            const QString next = plsqlNext ? *plsqlNext : NextRunDate(d, jobId, endWall, WallTime(due), zone);
            SetAttribute(d, jobId, QStringLiteral("NEXT_RUN_DATE"), next);
            if (next.isEmpty())
                state = QStringLiteral("COMPLETED");
            // An interval that no longer evaluates leaves the job broken, not completed.
            if (plsqlFailed) {
                state = QStringLiteral("BROKEN");
                SetAttribute(d, jobId, QStringLiteral("ENABLED"), QStringLiteral("FALSE"));
            }
        }
        SetAttribute(d, jobId, QStringLiteral("STATE"), state);
        // A job that will run no more goes when it drops itself; its log stays.
        if (state == QLatin1String("COMPLETED") && attr(d, jobId, "AUTO_DROP") == QLatin1String("TRUE")) {
            DeleteObjectRows(d, jobId);
            Sql drop(d, QStringLiteral("DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
            drop.bind(1, jobId).run();
        }
    };
    // The end of a run on a thread of the scheduler's own is written with its own outcome by
    // its own program: a write lock held past the lock timeout (by this program's own session
    // too) is waited for again while the program goes on, the run still marked live. A call
    // someone waits on fails after the lock timeout, as any write.
    for (;;) {
        try {
            ddl::InDdl(caller, writeEnd);
            break;
        } catch (const EDatabaseError& e) {
            if (e.errorCode() != 54 || !OnRunThread() || StoppingForEnd(caller.database()))
                throw;
        }
    }
    if (stopped)
        done.outcome = {
            true, 27370,
            QStringLiteral("ORA-27370: job slave failed to launch a job of type %1").arg(action.type)};
    return done.outcome;
}

namespace {

struct DeadRun
{
    qint64 jobId;
    qint64 sid;
    QString started;
};

// The runs marked in the file with their session, and when each started.
std::vector<DeadRun> markedRuns(sqlite3* db)
{
    std::vector<DeadRun> runs;
    Sql q(db, QStringLiteral("SELECT OBJ_ID, SESSION_ID, START_DATE FROM \"SYS$SCHEDRUN\" WHERE SUB = '' AND "
                             "SESSION_ID IS NOT NULL"));
    while (q.step())
        runs.push_back({q.integer(0), q.integer(1), q.text(2)});
    return runs;
}

std::vector<DeadRun> deadRuns(SampleDatabase& database, sqlite3* db)
{
    std::vector<DeadRun> dead;
    for (DeadRun& run : markedRuns(db))
        if (!database.registry().runLive(static_cast<int>(run.sid), run.jobId))
            dead.push_back(std::move(run));
    return dead;
}

void endDeadRun(SampleDatabase& database, sqlite3* db, const DeadRun& run)
{
    // Still the same run, and still without its session.
    Sql same(db,
             QStringLiteral("SELECT 1 FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = '' AND SESSION_ID = ? "
                            "AND START_DATE IS ?"));
    same.bind(1, run.jobId).bind(2, run.sid).bind(3, run.started);
    if (!same.step() || database.registry().runLive(static_cast<int>(run.sid), run.jobId))
        return;
    same.reset();
    Sql job(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    job.bind(1, run.jobId);
    const bool exists = job.step();
    const QString owner = exists ? job.text(0) : QString();
    const QString name = exists ? job.text(1) : QString();
    job.reset();
    Sql gone(db, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ?"));
    gone.bind(1, run.jobId).run();
    Sql flagsGone(db, QStringLiteral("DELETE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND substr(SUB, 1, 8) = "
                                     "'RUNNING:'"));
    flagsGone.bind(1, run.jobId).run();
    if (!exists)
        return;
    const QString zone = database.knobs().timeZone;
    const QDateTime endWall = database.now();
    const QDateTime startWall = WallTime(run.started);
    const qint64 ms = startWall.isValid() ? std::max<qint64>(0, startWall.msecsTo(endWall)) : 0;
    writeLog(db, owner, name, QString(), attr(db, run.jobId, "JOB_CLASS"), owner, QStringLiteral("FAILED"),
             RunOutcome{true, 0, QString()}, QString(), run.started, TimestampText(endWall, zone), ms,
             QString::number(run.sid), QString(),
             QStringLiteral("REASON=\"Job slave process was terminated\""));
    SetAttribute(db, run.jobId, QStringLiteral("RUN_COUNT"),
                 QString::number(attr(db, run.jobId, "RUN_COUNT").toLongLong() + 1));
    SetAttribute(db, run.jobId, QStringLiteral("FAILURE_COUNT"),
                 QString::number(attr(db, run.jobId, "FAILURE_COUNT").toLongLong() + 1));
    SetAttribute(db, run.jobId, QStringLiteral("LAST_START_DATE"), run.started);
    SetAttribute(db, run.jobId, QStringLiteral("LAST_RUN_DURATION"), durationText(ms));
    // Back to its schedule: the claim of a scheduled run moved its next run on already.
    QString state = QStringLiteral("DISABLED");
    if (attr(db, run.jobId, "ENABLED") == QLatin1String("TRUE"))
        state = attr(db, run.jobId, "NEXT_RUN_DATE").isEmpty() ? QStringLiteral("COMPLETED")
                                                               : QStringLiteral("SCHEDULED");
    SetAttribute(db, run.jobId, QStringLiteral("STATE"), state);
}

} // namespace

std::vector<std::pair<qint64, int>> MarkedRuns(sqlite3* db)
{
    std::vector<std::pair<qint64, int>> out;
    for (const DeadRun& run : markedRuns(db))
        out.emplace_back(run.jobId, static_cast<int>(run.sid));
    return out;
}

int EndDeadRuns(SampleDatabase& database, sqlite3* db, bool inTransaction)
{
    const std::vector<DeadRun> dead = deadRuns(database, db);
    if (dead.empty())
        return 0;
    // A logoff or the program's end does not wait for this look's lock wait.
    if (!inTransaction)
        BeginSchedulerWrite(db, database.knobs().lockTimeoutMs, [&database] { return !Ending(database); });
    try {
        for (const DeadRun& run : dead)
            endDeadRun(database, db, run);
        if (!inTransaction)
            ExecSqlite(db, QStringLiteral("COMMIT"));
    } catch (...) {
        if (!inTransaction)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return static_cast<int>(dead.size());
}

void EndDeadRuns(SampleSession& session)
{
    if (deadRuns(session.database(), session.connection()).empty())
        return;
    ddl::InDdl(session, [&](sqlite3* db) { EndDeadRuns(session.database(), db, true); });
}

// --- chains ----------------------------------------------------------------------------------

namespace {

struct StepState
{
    QString state = QStringLiteral("NOT_STARTED");
    int errorCode = 0;
};

// A step's flags: from the chain's definition, then as ALTER_RUNNING_CHAIN sets them.
// RESTART_ON_RECOVERY is kept and shown only: it concerns a database recovery, which the
// sample database never goes through.
struct StepFlags
{
    bool skip = false;
    bool pause = false;
    bool pauseBefore = false;
    bool restartOnFailure = false;
};

// A step that fails with RESTART_ON_FAILURE is run again, as the scheduler retries a job:
// up to six times, the first after a second and each later one after ten times the wait
// before it.
constexpr int kChainStepRetries = 6;

qint64 chainStepRetryDelaySeconds(int retry)
{
    qint64 seconds = 1;
    for (int i = 0; i < retry; ++i)
        seconds *= 10;
    return seconds;
}

bool completedStepState(const QString& state)
{
    return state == QLatin1String("SUCCEEDED") || state == QLatin1String("FAILED") ||
           state == QLatin1String("STOPPED");
}

// Evaluates a chain rule's condition: TRUE, FALSE, step SUCCEEDED|FAILED|STOPPED|COMPLETED,
// step NOT COMPLETED ..., step ERROR_CODE = n, step STATE = 'X', :step.state = 'X', with AND,
// OR, NOT and parentheses.
class Condition
{
public:
    Condition(const QString& text, const std::map<QString, StepState>& steps)
        : m_steps(steps)
    {
        static const QRegularExpression token(
            QStringLiteral(R"(\s*('[^']*'|"[^"]*"|[():=.]|<>|!=|[A-Za-z0-9_$#]+))"));
        int pos = 0;
        while (pos < text.size()) {
            const auto m = token.match(text, pos, QRegularExpression::NormalMatch,
                                       QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) {
                if (text.mid(pos).trimmed().isEmpty())
                    break;
                throw bad();
            }
            m_tokens << m.captured(1);
            pos = m.capturedEnd();
        }
    }

    bool evaluate()
    {
        const bool v = orExpr();
        if (m_i != m_tokens.size())
            throw bad();
        return v;
    }

private:
    static EDatabaseError bad() { return OraError(27435, QStringLiteral("chain job terminated abnormally")); }
    QString peek() const { return m_i < m_tokens.size() ? m_tokens[m_i].toUpper() : QString(); }
    QString take() { return m_i < m_tokens.size() ? m_tokens[m_i++] : QString(); }
    bool orExpr()
    {
        bool v = andExpr();
        while (peek() == QLatin1String("OR")) {
            take();
            v = andExpr() || v;
        }
        return v;
    }
    bool andExpr()
    {
        bool v = notExpr();
        while (peek() == QLatin1String("AND")) {
            take();
            v = notExpr() && v;
        }
        return v;
    }
    bool notExpr()
    {
        if (peek() == QLatin1String("NOT")) {
            take();
            return !notExpr();
        }
        return primary();
    }
    const StepState& step(QString name)
    {
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        else
            name = name.toUpper();
        const auto it = m_steps.find(name);
        if (it == m_steps.end())
            throw bad();
        return it->second;
    }
    bool primary()
    {
        if (peek() == QLatin1String("(")) {
            take();
            const bool v = orExpr();
            if (take() != QLatin1String(")"))
                throw bad();
            return v;
        }
        if (peek() == QLatin1String("TRUE")) {
            take();
            return true;
        }
        if (peek() == QLatin1String("FALSE")) {
            take();
            return false;
        }
        bool sqlForm = false;
        if (peek() == QLatin1String(":")) {
            take();
            sqlForm = true;
        }
        const StepState& s = step(take());
        if (sqlForm && take() != QLatin1String("."))
            throw bad();
        bool negate = false;
        if (peek() == QLatin1String("NOT")) {
            take();
            negate = true;
        }
        const QString what = take().toUpper();
        bool v = false;
        if (what == QLatin1String("SUCCEEDED") || what == QLatin1String("FAILED") ||
            what == QLatin1String("STOPPED")) {
            v = s.state == what;
        } else if (what == QLatin1String("COMPLETED")) {
            v = s.state == QLatin1String("SUCCEEDED") || s.state == QLatin1String("FAILED") ||
                s.state == QLatin1String("STOPPED");
        } else if (what == QLatin1String("STATE") || what == QLatin1String("ERROR_CODE")) {
            const QString op = take();
            QString value = take();
            bool equal = false;
            if (what == QLatin1String("STATE")) {
                if (value.startsWith(QLatin1Char('\'')))
                    value = value.mid(1, value.size() - 2);
                equal = s.state == value.toUpper();
            } else {
                equal = s.errorCode == value.toInt();
            }
            if (op == QLatin1String("="))
                v = equal;
            else if (op == QLatin1String("<>") || op == QLatin1String("!="))
                v = !equal;
            else
                throw bad();
        } else {
            throw bad();
        }
        return negate ? !v : v;
    }

    const std::map<QString, StepState>& m_steps;
    QStringList m_tokens;
    qsizetype m_i = 0;
};

} // namespace

namespace {

// Whether STOP_JOB asked to stop the chain step, and the whole job.
std::pair<bool, bool> stopRequests(sqlite3* db, qint64 jobId, const QString& step)
{
    Sql q(db, QStringLiteral(
                  "SELECT SUB, STOP_REQUESTED FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB IN ('', ?)"));
    q.bind(1, jobId).bind(2, step);
    bool stepStopped = false;
    bool jobStopped = false;
    while (q.step()) {
        const bool requested = !q.isNull(1) && q.integer(1) != 0;
        (q.text(0).isEmpty() ? jobStopped : stepStopped) = requested;
    }
    return {stepStopped, jobStopped};
}

} // namespace

RunOutcome RunChain(SampleSession& session, qint64 chainId, const QString& jobOwner, const QString& jobName,
                    qint64 jobId, const QStringList& startSteps, const StepStates& states, bool retriesWait)
{
    sqlite3* db = session.connection();
    std::map<QString, StepState> steps;
    std::map<QString, std::pair<QString, QString>> programs; // step → program owner, name
    std::map<QString, StepFlags> flags;
    std::vector<std::pair<QString, QString>> rules; // condition, action
    {
        Sql q(db, QStringLiteral("SELECT SUB, ATTR, VALUE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND SUB <> "
                                 "'' ORDER BY SUB"));
        q.bind(1, chainId);
        std::map<QString, std::map<QString, QString>> subs;
        while (q.step())
            subs[q.text(0)][q.text(1)] = q.isNull(2) ? QString() : q.text(2);
        for (const auto& [sub, values] : subs) {
            if (sub.startsWith(QLatin1String("STEP:"))) {
                const QString step = sub.mid(5);
                steps[step] = StepState();
                programs[step] = {
                    values.count(QStringLiteral("PROGRAM_OWNER")) ? values.at(QStringLiteral("PROGRAM_OWNER"))
                                                                  : QString(),
                    values.count(QStringLiteral("PROGRAM_NAME")) ? values.at(QStringLiteral("PROGRAM_NAME"))
                                                                 : QString()};
                const auto on = [&values](const char* flag) {
                    const auto it = values.find(QString::fromLatin1(flag));
                    return it != values.end() && it->second == QLatin1String("TRUE");
                };
                flags[step] = {on("SKIP"), on("PAUSE"), on("PAUSE_BEFORE"), on("RESTART_ON_FAILURE")};
            } else if (sub.startsWith(QLatin1String("RULE:"))) {
                rules.emplace_back(
                    values.count(QStringLiteral("CONDITION")) ? values.at(QStringLiteral("CONDITION"))
                                                              : QString(),
                    values.count(QStringLiteral("ACTION")) ? values.at(QStringLiteral("ACTION")) : QString());
            }
        }
    }
    // Steps named to start with or given a state must be steps of the chain.
    QStringList named = startSteps;
    for (const StepStateSetting& setting : states)
        named << setting.step;
    for (const QString& step : named) {
        if (steps.count(step))
            continue;
        Sql chain(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
        chain.bind(1, chainId);
        const QString owner = chain.step() ? chain.text(0) : QString();
        const QString name = owner.isEmpty() ? QString() : chain.text(1);
        return {true, 27432,
                QStringLiteral("ORA-27432: step \"%1\" does not exist for chain \"%2\".\"%3\"")
                    .arg(step, owner, name)};
    }
    // Started in the middle: the steps named stand as if they had run so.
    for (const StepStateSetting& setting : states) {
        steps[setting.step].state = setting.state;
        steps[setting.step].errorCode = setting.errorCode;
    }
    const QString zone = session.context().timeZone;
    // Writes a step's state where the running-chain views and ALTER_RUNNING_CHAIN see it: a
    // step gets its start date when it starts running and its end date when it completes.
    auto setRunning = [&](const QString& step, const StepState& s) {
        const QString now = TimestampText(session.database().now(), zone);
        ddl::InDdl(session, [&](sqlite3* d) {
            Sql run(d,
                    QStringLiteral(
                        "INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, SESSION_ID, START_DATE, END_DATE, STATE, "
                        "ERROR_CODE) VALUES(?, ?, ?, ?, ?, ?, ?) ON CONFLICT(OBJ_ID, SUB) DO UPDATE SET "
                        "SESSION_ID = excluded.SESSION_ID, START_DATE = coalesce(excluded.START_DATE, "
                        "START_DATE), END_DATE = excluded.END_DATE, STATE = excluded.STATE, ERROR_CODE = "
                        "excluded.ERROR_CODE, STOP_REQUESTED = 0"));
            run.bind(1, jobId).bind(2, step).bind(3, static_cast<qint64>(session.context().sid));
            if (s.state == QLatin1String("RUNNING"))
                run.bind(4, now);
            if (completedStepState(s.state))
                run.bind(5, now);
            run.bind(6, s.state).bind(7, static_cast<qint64>(s.errorCode)).run();
        });
    };
    // Every step of the running chain is listed, those not yet run as NOT_STARTED.
    for (const auto& [step, state] : steps)
        setRunning(step, state);
    RunOutcome outcome;
    std::vector<bool> fired(rules.size(), false);
    QStringList toStart = startSteps;
    std::set<QString> heldBefore;           // paused before they run
    std::map<QString, StepState> heldAfter; // paused after they ran, with their outcome
    std::map<QString, QDateTime> retries;   // failed steps to run again, at a time of the database clock
    std::map<QString, int> retried;         // the times each step has been run again
    // Takes in what ALTER_RUNNING_CHAIN changed: the flags of the running chain, the states
    // of its steps that are not running, and pauses taken away. Returns whether a step's state
    // changed.
    const auto takeChanges = [&]() {
        sqlite3* c = session.connection();
        {
            Sql q(c,
                  QStringLiteral("SELECT substr(SUB, 9), ATTR, VALUE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? "
                                 "AND substr(SUB, 1, 8) = 'RUNNING:'"));
            q.bind(1, jobId);
            while (q.step()) {
                const auto it = flags.find(q.text(0));
                if (it == flags.end())
                    continue;
                const bool on = !q.isNull(2) && q.text(2) == QLatin1String("TRUE");
                const QString flag = q.text(1);
                if (flag == QLatin1String("SKIP"))
                    it->second.skip = on;
                else if (flag == QLatin1String("PAUSE"))
                    it->second.pause = on;
                else if (flag == QLatin1String("PAUSE_BEFORE"))
                    it->second.pauseBefore = on;
                else if (flag == QLatin1String("RESTART_ON_FAILURE"))
                    it->second.restartOnFailure = on;
            }
        }
        bool changed = false;
        {
            Sql q(c,
                  QStringLiteral(
                      "SELECT SUB, STATE, ERROR_CODE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB <> ''"));
            q.bind(1, jobId);
            while (q.step()) {
                const auto it = steps.find(q.text(0));
                if (it == steps.end() || it->second.state == QLatin1String("RUNNING") || q.isNull(1))
                    continue;
                const QString state = q.text(1);
                const int code = static_cast<int>(q.integer(2));
                if (state == it->second.state && code == it->second.errorCode)
                    continue;
                it->second = {state, code};
                heldBefore.erase(it->first);
                heldAfter.erase(it->first);
                retries.erase(it->first);
                changed = true;
            }
        }
        for (auto i = heldBefore.begin(); i != heldBefore.end();) {
            if (flags[*i].pauseBefore) {
                ++i;
                continue;
            }
            steps[*i] = StepState();
            setRunning(*i, steps[*i]);
            toStart << *i;
            i = heldBefore.erase(i);
            changed = true;
        }
        for (auto i = heldAfter.begin(); i != heldAfter.end();) {
            if (flags[i->first].pause) {
                ++i;
                continue;
            }
            steps[i->first] = i->second;
            setRunning(i->first, i->second);
            i = heldAfter.erase(i);
            changed = true;
        }
        return changed;
    };
    // Steps to start with stand in for the rules that start the chain (those true before
    // any step has run): these never fire.
    if (!startSteps.isEmpty()) {
        std::map<QString, StepState> atStart;
        for (const auto& entry : steps)
            atStart[entry.first] = StepState();
        for (size_t i = 0; i < rules.size(); ++i) {
            try {
                fired[i] = Condition(rules[i].first, atStart).evaluate();
            } catch (const EDatabaseError&) {
                // A bad condition fails the chain when it is evaluated.
            }
        }
    }
    // Steps whose retry is due go to be started again (from their state RETRY SCHEDULED).
    const auto takeDueRetries = [&]() {
        const QDateTime now = session.database().now();
        bool due = false;
        for (auto i = retries.begin(); i != retries.end();) {
            if (i->second > now) {
                ++i;
                continue;
            }
            toStart << i->first;
            i = retries.erase(i);
            due = true;
        }
        return due;
    };
    bool chainStopped = false;
    bool programEnded = false; // a step broken because the program ends
    for (int round = 0; round < 1000 && !chainStopped; ++round) {
        takeChanges();
        takeDueRetries();
        if (toStart.isEmpty()) {
            bool ended = false;
            for (size_t i = 0; i < rules.size() && !ended; ++i) {
                if (fired[i] || !Condition(rules[i].first, steps).evaluate())
                    continue;
                fired[i] = true;
                ddl::Cursor action(rules[i].second);
                if (action.accept("START")) {
                    do {
                        const QString step = action.name();
                        if (!steps.count(step))
                            return {true, 27435,
                                    QStringLiteral("ORA-27435: chain job terminated abnormally")};
                        if (steps[step].state == QLatin1String("NOT_STARTED"))
                            toStart << step;
                    } while (action.accept(","));
                } else if (action.accept("END")) {
                    if (!action.atEnd()) {
                        const int code = action.integer().toInt();
                        if (code != 0)
                            outcome = {true, code,
                                       QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0'))};
                    }
                    ended = true;
                } else if (action.accept("STOP")) {
                    do {
                        const QString step = action.name();
                        steps[step].state = QStringLiteral("STOPPED");
                        setRunning(step, steps[step]);
                    } while (action.accept(","));
                }
            }
            if (ended || (toStart.isEmpty() && heldBefore.empty() && heldAfter.empty() && retries.empty()))
                break;
            if (toStart.isEmpty()) {
                // Paused steps and steps waiting for their retry hold the chain until
                // ALTER_RUNNING_CHAIN, STOP_JOB or the retry's time lets it go on.
                while (!chainStopped && !takeChanges() && !takeDueRetries()) {
                    QThread::msleep(50);
                    if (stopRequests(session.connection(), jobId, QString()).second || session.callBroken() ||
                        StoppingForEnd(session.database())) {
                        programEnded = StoppingForEnd(session.database());
                        session.beginCall();
                        chainStopped = true;
                    }
                }
                continue;
            }
        }
        const QStringList now = toStart;
        toStart.clear();
        for (const QString& step : now) {
            if (chainStopped)
                break;
            StepState& s = steps[step];
            // Changed while it waited to start. Only a due retry starts from RETRY SCHEDULED.
            if (s.state != QLatin1String("NOT_STARTED") && s.state != QLatin1String("RETRY SCHEDULED"))
                continue;
            const StepFlags f = flags[step];
            if (f.pauseBefore) {
                s.state = QStringLiteral("PAUSED");
                setRunning(step, s);
                heldBefore.insert(step);
                continue;
            }
            if (f.skip) {
                // A skipped step acts as if it had succeeded.
                s = {QStringLiteral("SUCCEEDED"), 0};
                setRunning(step, s);
                continue;
            }
            const QDateTime stepStart = session.database().now();
            s.state = QStringLiteral("RUNNING");
            setRunning(step, s);
            const auto& [programOwner, programName] = programs[step];
            const auto program = ddl::FindObject(db, programOwner, programName, {QStringLiteral("PROGRAM")});
            Executed done;
            if (!program) {
                done.outcome = {
                    true, 27476,
                    QStringLiteral("ORA-27476: \"%1.%2\" does not exist").arg(programOwner, programName)};
            } else {
                Action a;
                a.type = attr(db, program->id, "PROGRAM_TYPE");
                a.text = attr(db, program->id, "PROGRAM_ACTION");
                // A step passes no values: the program's defaults are its arguments.
                fillArguments(db, a, std::nullopt, program->id,
                              attr(db, program->id, "NUMBER_OF_ARGUMENTS").toLongLong());
                if (a.missing.isEmpty()) {
                    session.beginCall();
                    // A stop asked for before the step began (STOP_JOB marks it in the file
                    // before its break comes, or the program's end) stops it.
                    bool stop = StoppingForEnd(session.database());
                    try {
                        const auto [stepStop, jobStop] = stopRequests(session.connection(), jobId, step);
                        stop = stop || stepStop || jobStop;
                    } catch (const EDatabaseError&) {
                        stop = true; // the break came and stopped the reading itself
                    }
                    if (stop)
                        session.interrupt();
                    done = execute(session, a, false);
                } else {
                    done.outcome = {true, 27457,
                                    QStringLiteral("ORA-27457: argument %1 of program \"%2.%3\" has no value")
                                        .arg(a.missing, programOwner, programName)};
                }
            }
            s.state = done.outcome.failed ? QStringLiteral("FAILED") : QStringLiteral("SUCCEEDED");
            s.errorCode = done.outcome.errorCode;
            // STOP_JOB on the step, or on the whole job, stops the step; the job's stop ends
            // the chain after it.
            auto [stepStopped, jobStopped] = stopRequests(session.connection(), jobId, step);
            if (BrokenByEnd(session.database(), done.outcome))
                jobStopped = programEnded = true;
            if (stepStopped || jobStopped) {
                session.beginCall(); // the break may not have reached a statement
                s.state = QStringLiteral("STOPPED");
                s.errorCode = 0;
                done.outcome = {};
                chainStopped = chainStopped || jobStopped;
            }
            const StepState ran = s;
            const bool retry = retriesWait && s.state == QLatin1String("FAILED") &&
                               flags[step].restartOnFailure && retried[step] < kChainStepRetries;
            if (retry) {
                // Not completed yet: the rules wait for the step's last try.
                retries[step] = session.database().now().addSecs(chainStepRetryDelaySeconds(retried[step]));
                ++retried[step];
                s.state = QStringLiteral("RETRY SCHEDULED");
            } else if (flags[step].pause && s.state != QLatin1String("STOPPED")) {
                heldAfter[step] = s;
                s.state = QStringLiteral("PAUSED");
            }
            setRunning(step, s);
            const QDateTime at = session.database().now();
            ddl::InDdl(session, [&](sqlite3* d) {
                writeLog(d, jobOwner, jobName, step, QString(), session.context().userName, ran.state,
                         done.outcome, QString(), TimestampText(stepStart, zone), TimestampText(at, zone),
                         std::max<qint64>(0, stepStart.msecsTo(at)),
                         QStringLiteral("%1,%2").arg(session.context().sid).arg(session.context().serial),
                         QString(), done.outcome.errorText);
            });
        }
    }
    ddl::InDdl(session, [&](sqlite3* d) {
        Sql gone(d, QStringLiteral("DELETE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB <> ''"));
        gone.bind(1, jobId).run();
        Sql flagsGone(d,
                      QStringLiteral("DELETE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND substr(SUB, 1, 8) = "
                                     "'RUNNING:'"));
        flagsGone.bind(1, jobId).run();
    });
    if (programEnded)
        outcome = {true, 1013, QStringLiteral("ORA-01013: user requested cancel of current operation")};
    return outcome;
}

} // namespace sample::scheduler
