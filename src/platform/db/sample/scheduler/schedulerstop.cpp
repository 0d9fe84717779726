#include "platform/db/sample/scheduler/schedulerstop.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>

#include <optional>

namespace sample::scheduler {

namespace {

QMutex& runningMutex()
{
    static QMutex mutex;
    return mutex;
}

using Key = QPair<quintptr, qint64>;

QHash<Key, SampleSession*>& running()
{
    static QHash<Key, SampleSession*> sessions;
    return sessions;
}

} // namespace

RunningJob::RunningJob(qint64 jobId, SampleSession* session)
    : m_database(reinterpret_cast<quintptr>(&session->database()))
    , m_jobId(jobId)
{
    QMutexLocker lock(&runningMutex());
    running().insert(Key(m_database, jobId), session);
}

RunningJob::~RunningJob()
{
    QMutexLocker lock(&runningMutex());
    running().remove(Key(m_database, m_jobId));
}

RunMark::RunMark(qint64 jobId, SampleSession& session)
    : m_session(session)
    , m_jobId(jobId)
{
    if (instance::SessionSlot* slot = m_session.slot())
        m_session.database().registry().markRun(slot, m_jobId, true);
}

RunMark::~RunMark()
{
    if (instance::SessionSlot* slot = m_session.slot())
        m_session.database().registry().markRun(slot, m_jobId, false);
}

bool InterruptJob(SampleDatabase& database, qint64 jobId)
{
    QMutexLocker lock(&runningMutex());
    SampleSession* session = running().value(Key(reinterpret_cast<quintptr>(&database), jobId));
    if (!session)
        return false;
    session->interrupt();
    return true;
}

void InterruptJobs(SampleDatabase& database)
{
    QMutexLocker lock(&runningMutex());
    for (auto it = running().cbegin(); it != running().cend(); ++it)
        if (it.key().first == reinterpret_cast<quintptr>(&database))
            it.value()->interrupt();
}

std::vector<std::pair<const SampleDatabase*, qint64>> JobsRunningHere()
{
    QMutexLocker lock(&runningMutex());
    std::vector<std::pair<const SampleDatabase*, qint64>> jobs;
    for (auto it = running().cbegin(); it != running().cend(); ++it)
        jobs.emplace_back(reinterpret_cast<const SampleDatabase*>(it.key().first), it.key().second);
    return jobs;
}

namespace {

QSet<quintptr>& ending()
{
    static QSet<quintptr> databases;
    return databases;
}

QSet<quintptr>& stopping()
{
    static QSet<quintptr> databases;
    return databases;
}

} // namespace

void MarkEnding(const SampleDatabase& database, bool on)
{
    QMutexLocker lock(&runningMutex());
    const auto key = reinterpret_cast<quintptr>(&database);
    if (on) {
        ending().insert(key);
    } else {
        ending().remove(key);
        stopping().remove(key);
    }
}

bool Ending(const SampleDatabase& database)
{
    QMutexLocker lock(&runningMutex());
    return ending().contains(reinterpret_cast<quintptr>(&database));
}

void StopRunsForEnd(SampleDatabase& database)
{
    {
        QMutexLocker lock(&runningMutex());
        ending().insert(reinterpret_cast<quintptr>(&database));
        stopping().insert(reinterpret_cast<quintptr>(&database));
    }
    InterruptJobs(database);
}

bool StoppingForEnd(const SampleDatabase& database)
{
    QMutexLocker lock(&runningMutex());
    return stopping().contains(reinterpret_cast<quintptr>(&database));
}

void StopRun(SampleSession& caller, qint64 jobId)
{
    InterruptJob(caller.database(), jobId);
    const auto runningSid = [&]() -> std::optional<qint64> {
        ddl::Sql q(caller.connection(),
                   QStringLiteral("SELECT SESSION_ID FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ''"));
        q.bind(1, jobId);
        if (!q.step())
            return std::nullopt;
        return q.isNull(0) ? -1 : q.integer(0);
    };
    const std::optional<qint64> sid = runningSid();
    if (!sid || *sid == caller.context().sid)
        return;
    instance::InstanceRegistry& registry = caller.database().registry();
    if (instance::SessionSlot* slot = registry.liveSlot(static_cast<int>(*sid)))
        registry.requestBreak(slot);
    QElapsedTimer waited;
    waited.start();
    const qint64 limit = caller.database().knobs().lockTimeoutMs;
    while (runningSid()) {
        if (caller.callBroken())
            throw OraError(1013, QStringLiteral("user requested cancel of current operation"));
        if (waited.elapsed() >= limit)
            throw OraError(27365,
                           QStringLiteral("job has been notified to stop, but failed to do so immediately"));
        QThread::msleep(20);
    }
}

} // namespace sample::scheduler
