#include "common/qzcallrunner.h"

#include "common/qzlocalwait.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzblockingcall.h"
#include "platform/db/qzconnection.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class TqzGuiCallRunner::Runner final : public TqzBlockingCallRunner
{
public:
    explicit Runner(std::chrono::milliseconds shortWait);
    ~Runner() override;

    void run(TqzConnection& connection, const std::function<void()>& call) override;
    void runShort(TqzConnection& connection, const std::function<void()>& call) override;
    bool inCall(const TqzConnection& connection) override;

    // Called by the input filter of the loop: stops the running call, if it still runs.
    void breakRunningCall();

private:
    void startWorker();
    void work();
    void waitInLoop(std::unique_lock<std::mutex>& lock);

    const std::chrono::milliseconds m_shortWait;
    std::mutex m_mutex;
    std::condition_variable m_jobReady; // the worker waits for a job or the end
    std::condition_variable m_jobDone;  // callers wait for the job's end
    std::thread m_worker;
    bool m_stopping = false;
    // The job handed to the worker; set and cleared by the user-interface thread.
    const std::function<void()>* m_job = nullptr;
    TqzConnection* m_jobConnection = nullptr;
    bool m_done = true;
    std::exception_ptr m_error;
    QEventLoop* m_loop = nullptr; // the local loop waiting for the job, when it waits there
    bool m_waiting = false;       // the user-interface thread waits for the job (user-interface thread only)
};

TqzGuiCallRunner::TqzGuiCallRunner(std::chrono::milliseconds shortWait)
    : m_runner(std::make_unique<Runner>(shortWait))
{
    SetBlockingCallRunner(m_runner.get());
}

TqzGuiCallRunner::~TqzGuiCallRunner()
{
    if (BlockingCallRunner() == m_runner.get())
        SetBlockingCallRunner(nullptr);
}

TqzGuiCallRunner::Runner::Runner(std::chrono::milliseconds shortWait)
    : m_shortWait(shortWait)
{
}

TqzGuiCallRunner::Runner::~Runner()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_jobReady.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TqzGuiCallRunner::Runner::startWorker()
{
    if (!m_worker.joinable())
        m_worker = std::thread([this] { work(); });
}

void TqzGuiCallRunner::Runner::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_jobReady.wait(lock, [this] { return m_stopping || (m_job && !m_done); });
        if (m_stopping)
            return;
        const std::function<void()>* job = m_job;
        lock.unlock();
        std::exception_ptr error;
        try {
            (*job)();
        } catch (...) {
            error = std::current_exception();
        }
        lock.lock();
        m_error = error;
        m_done = true;
        if (m_loop)
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_jobDone.notify_all();
    }
}

void TqzGuiCallRunner::Runner::run(TqzConnection& connection, const std::function<void()>& call)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Other threads, and calls made while one is waited for, run here: a second local loop
    // would let the user start a third.
    if (!app || QThread::currentThread() != app->thread() || m_waiting) {
        runShort(connection, call);
        return;
    }
    std::unique_lock lock(m_mutex);
    startWorker();
    m_job = &call;
    m_jobConnection = &connection;
    m_done = false;
    m_error = nullptr;
    m_waiting = true;
    m_jobReady.notify_one();
    if (!m_jobDone.wait_for(lock, m_shortWait, [this] { return m_done; }))
        waitInLoop(lock);
    m_waiting = false;
    m_job = nullptr;
    m_jobConnection = nullptr;
    const std::exception_ptr error = std::exchange(m_error, nullptr);
    lock.unlock();
    if (error)
        std::rethrow_exception(error);
}

void TqzGuiCallRunner::Runner::waitInLoop(std::unique_lock<std::mutex>& lock)
{
    QEventLoop loop;
    m_loop = &loop;
    lock.unlock();
    {
        // No input reaches a window meanwhile, a click or a key would start work on data that is
        // not there yet; Escape, or a window's close, stops the call.
        const TqzLocalWait wait([this] { breakRunningCall(); }, TqzLocalWait::Input::Blocked);
        const TqzSqlWaitCursor cursor(TqzSqlWaitCursor::Shown::Always);
        // The loop ends when the worker says so; an application quitting in between does not
        // end the call, so the loop is entered again until it has.
        for (;;) {
            loop.exec();
            std::lock_guard check(m_mutex);
            if (m_done)
                break;
        }
    }
    lock.lock();
    m_loop = nullptr;
}

void TqzGuiCallRunner::Runner::runShort(TqzConnection& connection, const std::function<void()>& call)
{
    {
        std::unique_lock lock(m_mutex);
        m_jobDone.wait(lock, [&] { return m_done || m_jobConnection != &connection; });
    }
    call();
}

bool TqzGuiCallRunner::Runner::inCall(const TqzConnection& connection)
{
    std::lock_guard lock(m_mutex);
    return !m_done && m_jobConnection == &connection;
}

void TqzGuiCallRunner::Runner::breakRunningCall()
{
    // Under the lock the worker takes to report the end: a break never reaches a call that has
    // been reported done (and would stop the session's next one).
    std::lock_guard lock(m_mutex);
    if (m_jobConnection && !m_done)
        m_jobConnection->breakExecution();
}
