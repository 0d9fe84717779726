#pragma once

// The sessions running scheduler jobs in this process, so that STOP_JOB can break the run.

#include <QtGlobal>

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

// Interrupts the session running the job in this process; false when none does.
bool InterruptJob(SampleDatabase& database, qint64 jobId);

} // namespace sample::scheduler
