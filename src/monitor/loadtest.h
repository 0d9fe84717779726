#pragma once

// The database load test without its window: the state one test shares with its worker
// threads, the worker (one database session running the command list once), the pacing and
// sampling of a test against a clock, and the results written to a workbook.

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ExcelWorkbook;
class QObject;
class TqzConnection;

// The state of one window's tests, shared with its workers; it outlives them. Hand-overs run
// on the thread of the receiver (the window's) while the worker waits; once the window has
// detached, they are skipped and no worker waits any more. A test that ends (stopped by the
// user or by its time) stops its workers' running statements and lets them run no more.
class TLoadTestState
{
public:
    explicit TLoadTestState(QObject* receiver);

    std::atomic<int> Created{0};  // workers created in the current test
    std::atomic<int> Ended{0};    // workers that reported their end (receiver's thread)
    std::atomic<int> Finished{0}; // of those, the ones the test's end did not cut short

    // The first failure of the test; true for the one call that set it.
    bool SetFirstError(const QString& text);
    QString FirstError() const;
    void Reset(); // a new test: counters, first failure and stop

    // Runs work on the receiver's thread and waits for it; false when it did not run (the
    // window detached).
    bool HandOver(const std::function<void()>& work);
    // The window goes: no further hand-overs; running statements are asked to stop.
    void Detach();
    bool Detached() const;
    // The test ends: no worker starts another statement, running ones are asked to stop. Asked
    // again while workers still run, it stops a statement that was just starting the first time.
    void Stop();
    bool Stopping() const;

    // The open sessions of the workers, so that a stop or detach can stop their calls; false,
    // and not added, once the test is stopping.
    bool AddSession(TqzConnection* session);
    void RemoveSession(TqzConnection* session);

private:
    QPointer<QObject> m_receiver;
    mutable std::mutex m_mutex;
    std::condition_variable m_done;
    QString m_firstError;
    bool m_detached = false;
    bool m_stopping = false;
    std::vector<TqzConnection*> m_sessions;
};

// What a worker takes when it starts: the connection parameters and the command cells.
struct TLoadTestSettings
{
    QString DriverID;
    QString Database;
    QString UserName;
    QString Password;
    QString AuthMode;
    QStringList Commands; // column 1 of rows 1 to the last
};

// The receiver's side of the hand-overs: the error shown and the test cancelled, and the end
// counted. Both run on the receiver's thread.
struct TLoadTestHost
{
    std::function<void()> ReportError;
    std::function<void(int index)> ReportEnd;
};

// More active workers than this open their session on the receiver's thread.
inline constexpr int kLoadTestThreadOpens = 5;

// One session under test on its own thread: connects, runs every non-blank command in order
// until the test stops, records the test's first failure and reports its end.
class TqzThread
{
public:
    TqzThread(std::shared_ptr<TLoadTestState> state, TLoadTestHost host, TLoadTestSettings settings,
              int index);
    ~TqzThread(); // joins
    TqzThread(const TqzThread&) = delete;
    TqzThread& operator=(const TqzThread&) = delete;

    int Index() const { return m_index; }
    bool IsDone() const { return m_isDone; }
    void Join();

private:
    void Execute();
    void OpenConnection(TqzConnection& session);
    void ReportError();

    std::shared_ptr<TLoadTestState> m_state;
    TLoadTestHost m_host;
    TLoadTestSettings m_settings;
    int m_index;
    std::atomic<bool> m_isDone{false};
    std::thread m_thread;
};

// Milliseconds from a fixed start; tests give their own.
class TLoadTestClock
{
public:
    virtual ~TLoadTestClock() = default;
    virtual qint64 Tick() const = 0;
};

class TLoadTestSystemClock : public TLoadTestClock
{
public:
    qint64 Tick() const override;
};

// The pacing and sampling of one test: when a session is created, when sampling starts, the
// elapsed time, the sessions due by it and the end of the test.
class TLoadTestPacer
{
public:
    explicit TLoadTestPacer(const TLoadTestClock& clock)
        : m_clock(&clock)
    {
    }
    void SetClock(const TLoadTestClock& clock) { m_clock = &clock; }

    void Start(int sessions, int intervalSeconds);
    int Sessions() const { return m_sessions; }
    int IntervalSeconds() const { return m_interval; }
    int PacingIntervalMs() const { return m_interval > 0 ? m_interval * 1000 : 1; }

    // One pacing tick with that many workers created: true when one more is to be created.
    // Switches sampling on (with the first worker for an interval, after the last otherwise)
    // and pacing off once all exist.
    bool PacingTick(int workersCreated);
    bool PacingOn() const { return m_pacingOn; }
    bool SamplingOn() const { return m_samplingOn; }

    // One sample: the elapsed seconds at it. Completed() tells whether it ended the test.
    int SampleTick();
    bool Completed(); // due count reached: sampling off, stopped

    void Cancel();
    bool Stopped() const { return m_stopped; }
    bool Cancelled() const { return m_cancelled; }
    qint64 StartTick() const { return m_startTick; }
    int ElapsedSeconds() const;
    int DueCount() const;
    void Touch(); // the summary's time while running

private:
    const TLoadTestClock* m_clock;
    int m_sessions = 0;
    int m_interval = 0;
    bool m_pacingOn = false;
    bool m_samplingOn = false;
    bool m_stopped = false;
    bool m_cancelled = false;
    qint64 m_startTick = 0;
    qint64 m_lastTick = 0;
};

// The results of a finished test as the workbook shows them.
struct TLoadTestResult
{
    bool DBA = false;
    std::vector<std::pair<double, double>> Finished; // (seconds, sessions)
    std::vector<double> Locks;                       // one per point of Finished
    QStringList StatCaptions;                        // "統計情報", "値", "説明"
    std::vector<QStringList> Stats;                  // name, value, description
};

// Row 1 the captions, row i + 2 point i, and the statistics block from row n + 3 (n points).
void WriteLoadTestResult(ExcelWorkbook& book, int sheet, const TLoadTestResult& result);
