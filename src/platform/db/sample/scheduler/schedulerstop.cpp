#include "platform/db/sample/scheduler/schedulerstop.h"

#include "platform/db/sample/samplesession.h"

#include <QHash>
#include <QMutex>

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

bool InterruptJob(SampleDatabase& database, qint64 jobId)
{
    QMutexLocker lock(&runningMutex());
    SampleSession* session = running().value(Key(reinterpret_cast<quintptr>(&database), jobId));
    if (!session)
        return false;
    session->interrupt();
    return true;
}

} // namespace sample::scheduler
