#include "platform/db/sample/plsql/plsqldebug.h"

#include "platform/db/sample/samplesession.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <vector>

namespace sample::plsql::debug {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSlice = std::chrono::milliseconds(20);
constexpr int kDefaultTimeout = 3600; // DBMS_DEBUG's own default

struct Breakpoint
{
    int number = 0;
    int ns = 0;
    QString owner, name;
    int line = 0;
};

// What the debug session has the stopped target do on its thread.
struct Job
{
    std::function<void(Access&)> work;
    bool done = false;
};

// One target session and the debug session attached to it. Everything is guarded by `mutex`.
struct Channel
{
    std::mutex mutex;
    std::condition_variable changed;
    QString id;
    SampleSession* target = nullptr; // null once the target has closed
    bool debugOn = false;
    bool started = false;  // the current run has had its first event
    bool attached = false; // a debug session controls the target
    bool released = false; // one did and went away: the target runs on
    bool stopped = false;
    quint64 events = 0; // stops and run ends, counted
    RuntimeInfo info;   // the last stop or the end of the run
    bool resume = false;
    int resumeFlags = 0;
    int resumeDepth = 0;
    std::shared_ptr<Job> job;
    std::vector<Breakpoint> breakpoints;
    int nextBreakpoint = 1;
    int targetTimeout = kDefaultTimeout;
};

struct SessionRecord
{
    int timeout = kDefaultTimeout;
    std::shared_ptr<Channel> own;      // as a target
    std::shared_ptr<Channel> attached; // as a debug session
};

std::mutex g_registryMutex;
std::map<const SampleSession*, SessionRecord> g_sessions;
std::map<QString, std::weak_ptr<Channel>> g_ids;
std::atomic<int> g_debugging{0}; // targets with debugging on, so that others pay nothing
int g_nextId = 1;

SessionRecord& recordOf(const SampleSession& session)
{
    return g_sessions[&session];
}

std::shared_ptr<Channel> ownChannel(SampleSession& session)
{
    std::lock_guard lock(g_registryMutex);
    auto it = g_sessions.find(&session);
    return it == g_sessions.end() ? nullptr : it->second.own;
}

std::shared_ptr<Channel> attachedChannel(SampleSession& session, int* timeout = nullptr)
{
    std::lock_guard lock(g_registryMutex);
    auto it = g_sessions.find(&session);
    if (it == g_sessions.end())
        return nullptr;
    if (timeout)
        *timeout = it->second.timeout;
    return it->second.attached;
}

int timeoutOf(const SampleSession& session)
{
    std::lock_guard lock(g_registryMutex);
    auto it = g_sessions.find(&session);
    return it == g_sessions.end() ? kDefaultTimeout : it->second.timeout;
}

// The end of a run, as CONTINUE and SYNCHRONIZE report it. Called with the channel locked.
void finishRun(Channel& c)
{
    if (!c.started)
        return;
    c.started = false;
    c.stopped = false;
    c.info = RuntimeInfo{};
    c.info.terminated = 1;
    c.info.reason = ReasonKernelExit;
    ++c.events;
    c.changed.notify_all();
}

void setDebugOn(Channel& c, bool on)
{
    if (c.debugOn == on)
        return;
    c.debugOn = on;
    g_debugging += on ? 1 : -1;
    if (!on)
        finishRun(c);
}

bool shouldStop(const Channel& c, const Location& where, bool first, int& reason, int& breakpoint)
{
    breakpoint = 0;
    if (where.exception) {
        reason = ReasonException;
        return (c.resumeFlags & BreakException) != 0;
    }
    if (first) {
        reason = ReasonInterpreterStarting;
        return true;
    }
    for (const Breakpoint& b : c.breakpoints)
        if (b.line == where.line && b.name == where.name && b.owner == where.owner && b.ns == where.ns) {
            reason = ReasonBreakpoint;
            breakpoint = b.number;
            return true;
        }
    reason = where.depth > c.resumeDepth ? ReasonEnter : ReasonLine;
    switch (c.resumeFlags) {
    case BreakAnyCall:
        return true;
    case BreakNextLine:
        return where.depth <= c.resumeDepth;
    case BreakAnyReturn:
        return where.depth < c.resumeDepth;
    default:
        return false;
    }
}

// Waits, with the channel locked, until `done` holds or the session's timeout has passed.
template <typename Pred> bool waitFor(Channel& c, std::unique_lock<std::mutex>& lock, int seconds, Pred done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() >= deadline)
            return false;
        c.changed.wait_for(lock, kSlice);
    }
    return true;
}

// Has the stopped target run a job for the debug session; false when it did not stop or
// went on before running it.
bool runOnTarget(SampleSession& session, std::function<void(Access&)> work)
{
    int seconds = kDefaultTimeout;
    const std::shared_ptr<Channel> c = attachedChannel(session, &seconds);
    if (!c)
        return false;
    std::unique_lock lock(c->mutex);
    if (!c->stopped || c->job)
        return false;
    auto job = std::make_shared<Job>();
    job->work = std::move(work);
    c->job = job;
    c->changed.notify_all();
    waitFor(*c, lock, seconds, [&] { return job->done || !c->stopped || !c->target; });
    if (c->job == job)
        c->job.reset();
    return job->done;
}

} // namespace

// --- the target -----------------------------------------------------------------------------

QString Initialize(SampleSession& session)
{
    std::lock_guard lock(g_registryMutex);
    SessionRecord& r = recordOf(session);
    if (!r.own) {
        r.own = std::make_shared<Channel>();
        r.own->target = &session;
        r.own->id = QStringLiteral("%1%2")
                        .arg(session.context().sid, 4, 16, QLatin1Char('0'))
                        .arg(g_nextId++, 4, 16, QLatin1Char('0'))
                        .toUpper();
        g_ids[r.own->id] = r.own;
    }
    return r.own->id;
}

void DebugOn(SampleSession& session)
{
    Initialize(session);
    const std::shared_ptr<Channel> c = ownChannel(session);
    std::lock_guard lock(c->mutex);
    setDebugOn(*c, true);
    // Each run waits at its first line for a debug session, also after one has gone away.
    c->released = false;
}

void DebugOff(SampleSession& session)
{
    if (const std::shared_ptr<Channel> c = ownChannel(session)) {
        std::lock_guard lock(c->mutex);
        setDebugOn(*c, false);
    }
}

bool IsDebugging(SampleSession& session)
{
    if (g_debugging.load() == 0)
        return false;
    const std::shared_ptr<Channel> c = ownChannel(session);
    if (!c)
        return false;
    std::lock_guard lock(c->mutex);
    return c->debugOn;
}

void LineEvent(SampleSession& session, const Location& where, Access& access)
{
    const std::shared_ptr<Channel> c = ownChannel(session);
    if (!c)
        return;
    const int seconds = timeoutOf(session);
    std::unique_lock lock(c->mutex);
    if (!c->debugOn)
        return;
    const bool first = !c->started && !where.exception;
    if (!where.exception)
        c->started = true;
    if (!c->attached && c->released)
        return;
    // A broken or killed call raises to end the run: no stop holds it up.
    if (where.exception && (session.killed() || session.callBroken()))
        return;
    int reason = 0, breakpoint = 0;
    if (!shouldStop(*c, where, first, reason, breakpoint))
        return;
    c->info = RuntimeInfo{where.line, 0,        breakpoint, where.depth, where.interpreterDepth,
                          reason,     where.ns, where.name, where.owner, QString()};
    c->stopped = true;
    c->resume = false;
    ++c->events;
    c->changed.notify_all();
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        if (c->job && !c->job->done) {
            const std::shared_ptr<Job> job = c->job;
            lock.unlock();
            job->work(access);
            lock.lock();
            job->done = true;
            c->changed.notify_all();
            continue;
        }
        if (c->resume)
            break;
        // Released, timed out or killed: the target runs on without a debugger.
        if ((!c->attached && c->released) || session.killed() || Clock::now() >= deadline) {
            c->attached = false;
            c->released = true;
            break;
        }
        c->changed.wait_for(lock, kSlice);
    }
    c->resume = false;
    c->stopped = false;
    c->resumeDepth = where.depth;
    c->changed.notify_all();
}

void RunEnded(SampleSession& session)
{
    if (g_debugging.load() == 0)
        return;
    if (const std::shared_ptr<Channel> c = ownChannel(session)) {
        std::lock_guard lock(c->mutex);
        finishRun(*c);
    }
}

// --- either session -------------------------------------------------------------------------

void SetDefaultTimeout(SampleSession& session, int seconds)
{
    std::lock_guard lock(g_registryMutex);
    recordOf(session).timeout = std::max(0, seconds);
}

int DefaultTimeout(const SampleSession& session)
{
    return timeoutOf(session);
}

void SessionEnded(SampleSession& session)
{
    SessionRecord record;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_sessions.find(&session);
        if (it == g_sessions.end())
            return;
        record = std::move(it->second);
        g_sessions.erase(it);
        if (record.own)
            g_ids.erase(record.own->id);
    }
    if (record.attached) {
        std::lock_guard lock(record.attached->mutex);
        record.attached->attached = false;
        record.attached->released = true;
        record.attached->changed.notify_all();
    }
    if (record.own) {
        std::lock_guard lock(record.own->mutex);
        setDebugOn(*record.own, false);
        record.own->target = nullptr;
        record.own->changed.notify_all();
    }
}

// --- the debug session ----------------------------------------------------------------------

void AttachSession(SampleSession& session, const QString& id)
{
    std::shared_ptr<Channel> c;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_ids.find(id.trimmed().toUpper());
        if (it != g_ids.end())
            c = it->second.lock();
    }
    DetachSession(session);
    {
        std::lock_guard lock(g_registryMutex);
        recordOf(session).attached = c;
    }
    if (c) {
        std::lock_guard lock(c->mutex);
        c->attached = true;
        c->released = false;
        c->changed.notify_all();
    }
}

void DetachSession(SampleSession& session)
{
    std::shared_ptr<Channel> c;
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_sessions.find(&session);
        if (it != g_sessions.end())
            c = std::exchange(it->second.attached, nullptr);
    }
    if (c) {
        std::lock_guard lock(c->mutex);
        c->attached = false;
        c->released = true;
        c->changed.notify_all();
    }
}

int Synchronize(SampleSession& session, RuntimeInfo& info)
{
    int seconds = kDefaultTimeout;
    const std::shared_ptr<Channel> c = attachedChannel(session, &seconds);
    if (!c)
        return Timeout;
    std::unique_lock lock(c->mutex);
    if (!waitFor(*c, lock, seconds, [&] { return c->stopped || !c->target; }))
        return Timeout;
    info = c->info;
    return Success;
}

int Continue(SampleSession& session, int breakFlags, RuntimeInfo& info)
{
    int seconds = kDefaultTimeout;
    const std::shared_ptr<Channel> c = attachedChannel(session, &seconds);
    if (!c)
        return Timeout;
    std::unique_lock lock(c->mutex);
    if (!c->stopped) {
        // Not stopped: a run that has ended says so; else wait for the target's next stop.
        if (!c->started || !c->target) {
            info = c->info;
            info.terminated = 1;
            info.reason = ReasonKernelExit;
            return Success;
        }
        if (!waitFor(*c, lock, seconds, [&] { return c->stopped || !c->started || !c->target; }))
            return Timeout;
        if (!c->stopped) {
            info = c->info;
            return Success;
        }
    }
    const quint64 seen = c->events;
    c->resumeFlags = breakFlags;
    c->resume = true;
    c->changed.notify_all();
    if (!waitFor(*c, lock, seconds, [&] { return c->events != seen || !c->target; }))
        return Timeout;
    info = c->info;
    if (!c->target)
        info.terminated = 1;
    return Success;
}

int SetBreakpoint(SampleSession& session, int line, int& number)
{
    number = 0;
    const std::shared_ptr<Channel> c = attachedChannel(session);
    if (!c)
        return BadHandle;
    RuntimeInfo where;
    {
        std::lock_guard lock(c->mutex);
        if (!c->stopped || c->info.name.isEmpty())
            return BadHandle;
        where = c->info;
    }
    auto valid = std::make_shared<bool>(false);
    if (!runOnTarget(session, [valid, line](Access& a) { *valid = a.isStatementLine(line); }))
        return BadHandle;
    if (!*valid)
        return IllegalLine;
    std::lock_guard lock(c->mutex);
    for (const Breakpoint& b : c->breakpoints)
        if (b.line == line && b.name == where.name && b.owner == where.owner && b.ns == where.ns) {
            number = b.number;
            return Success;
        }
    number = c->nextBreakpoint++;
    c->breakpoints.push_back(Breakpoint{number, where.ns, where.owner, where.name, line});
    return Success;
}

int DeleteBreakpoint(SampleSession& session, int number)
{
    const std::shared_ptr<Channel> c = attachedChannel(session);
    if (!c)
        return NoSuchBreakpoint;
    std::lock_guard lock(c->mutex);
    for (auto it = c->breakpoints.begin(); it != c->breakpoints.end(); ++it)
        if (it->number == number) {
            c->breakpoints.erase(it);
            return Success;
        }
    return NoSuchBreakpoint;
}

QString ShowBreakpoints(SampleSession& session)
{
    const std::shared_ptr<Channel> c = attachedChannel(session);
    QStringList lines;
    if (c) {
        std::lock_guard lock(c->mutex);
        for (const Breakpoint& b : c->breakpoints)
            lines << QStringLiteral("%1. %2, Line %3").arg(b.number).arg(b.name).arg(b.line);
    }
    if (lines.isEmpty())
        return QStringLiteral("No breakpoints currently set");
    return lines.join(QLatin1Char('\n'));
}

int GetValue(SampleSession& session, const QString& name, int frame, QString& value)
{
    auto result = std::make_shared<std::pair<int, QString>>(BogusFrame, QString());
    if (!runOnTarget(session, [=](Access& a) { result->first = a.getValue(name, frame, result->second); }))
        return BogusFrame;
    value = result->second;
    return result->first;
}

int SetValue(SampleSession& session, int frame, const QString& assignment)
{
    auto result = std::make_shared<int>(BogusFrame);
    if (!runOnTarget(session, [=](Access& a) { *result = a.setValue(frame, assignment); }))
        return BogusFrame;
    return *result;
}

int GetPackageValue(SampleSession& session, int ns, const QString& owner, const QString& unit,
                    const QString& name, QString& value)
{
    auto result = std::make_shared<std::pair<int, QString>>(NoSuchObject, QString());
    if (!runOnTarget(session, [=](Access& a) {
            result->first = a.getPackageValue(ns, owner, unit, name, result->second);
        }))
        return NoSuchObject;
    value = result->second;
    return result->first;
}

int SetPackageValue(SampleSession& session, int ns, const QString& owner, const QString& unit,
                    const QString& assignment)
{
    auto result = std::make_shared<int>(NoSuchObject);
    if (!runOnTarget(session, [=](Access& a) { *result = a.setPackageValue(ns, owner, unit, assignment); }))
        return NoSuchObject;
    return *result;
}

} // namespace sample::plsql::debug
