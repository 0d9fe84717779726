#include "monitor/loadtest.h"

#include "monitor/loadtestscript.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMetaObject>
#include <QObject>

#include <algorithm>

TLoadTestState::TLoadTestState(QObject* receiver)
    : m_receiver(receiver)
{
}

bool TLoadTestState::SetFirstError(const QString& text)
{
    std::lock_guard lock(m_mutex);
    if (!m_firstError.isEmpty())
        return false;
    m_firstError = text;
    return true;
}

QString TLoadTestState::FirstError() const
{
    std::lock_guard lock(m_mutex);
    return m_firstError;
}

void TLoadTestState::Reset()
{
    std::lock_guard lock(m_mutex);
    m_firstError.clear();
    m_stopping = false;
    Created = 0;
    Ended = 0;
    Finished = 0;
}

bool TLoadTestState::HandOver(const std::function<void()>& work)
{
    auto ran = std::make_shared<bool>(false);
    std::unique_lock lock(m_mutex);
    if (m_detached || !m_receiver)
        return false;
    QObject* receiver = m_receiver.data();
    lock.unlock();
    // The work is skipped when the window detached before it came to run; the waiting worker
    // is released by the detach.
    const bool posted = QMetaObject::invokeMethod(
        receiver,
        [this, work, ran] {
            {
                std::lock_guard guard(m_mutex);
                if (m_detached)
                    return;
            }
            work();
            std::lock_guard guard(m_mutex);
            *ran = true;
            m_done.notify_all();
        },
        Qt::QueuedConnection);
    lock.lock();
    if (!posted)
        return false;
    m_done.wait(lock, [&] { return *ran || m_detached; });
    return *ran;
}

void TLoadTestState::Detach()
{
    std::lock_guard lock(m_mutex);
    m_detached = true;
    for (TqzConnection* session : m_sessions)
        session->breakExecution();
    m_done.notify_all();
}

bool TLoadTestState::Detached() const
{
    std::lock_guard lock(m_mutex);
    return m_detached;
}

void TLoadTestState::Stop()
{
    std::lock_guard lock(m_mutex);
    m_stopping = true;
    for (TqzConnection* session : m_sessions)
        session->breakExecution();
}

bool TLoadTestState::Stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stopping || m_detached;
}

bool TLoadTestState::AddSession(TqzConnection* session)
{
    std::lock_guard lock(m_mutex);
    if (m_stopping || m_detached)
        return false;
    m_sessions.push_back(session);
    return true;
}

void TLoadTestState::RemoveSession(TqzConnection* session)
{
    std::lock_guard lock(m_mutex);
    m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), session), m_sessions.end());
}

TqzThread::TqzThread(std::shared_ptr<TLoadTestState> state, TLoadTestHost host, TLoadTestSettings settings,
                     int index)
    : m_state(std::move(state))
    , m_host(std::move(host))
    , m_settings(std::move(settings))
    , m_index(index)
{
    // Started only once every field is set.
    m_thread = std::thread([this] { Execute(); });
}

TqzThread::~TqzThread()
{
    Join();
}

void TqzThread::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TqzThread::OpenConnection(TqzConnection& session)
{
    const int active = m_state->Created - m_state->Ended;
    if (active > kLoadTestThreadOpens) {
        std::exception_ptr failure;
        const bool ran = m_state->HandOver([&] {
            try {
                session.open();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
        if (ran)
            return;
        if (m_state->Detached())
            throw EDatabaseError::ora(1013, QStringLiteral("user requested cancel of current operation"));
    }
    session.open();
}

void TqzThread::ReportError()
{
    if (m_host.ReportError)
        m_state->HandOver(m_host.ReportError);
}

void TqzThread::Execute()
{
    bool cut = false; // by the test's end, before the last command ran
    {
        TqzConnection session;
        session.setObjectName(QStringLiteral("SESSION%1").arg(m_index));
        session.setAutoCommit(true);
        bool listed = false;
        try {
            session.setParam(QStringLiteral("DriverID"), m_settings.DriverID);
            session.setParam(QStringLiteral("Database"), m_settings.Database);
            if (!m_settings.UserName.isEmpty())
                session.setParam(QStringLiteral("User_Name"), m_settings.UserName);
            session.setParam(QStringLiteral("Password"), m_settings.Password);
            if (!m_settings.AuthMode.isEmpty())
                session.setParam(QStringLiteral("AuthMode"), m_settings.AuthMode);
            if (m_state->Stopping())
                cut = true;
            else
                OpenConnection(session);
            // Listed once open: a stop breaks calls of an open session only.
            listed = !cut && m_state->AddSession(&session);
            cut = !listed;
        } catch (const EDatabaseError& e) {
            // A session that cannot connect is a failure of the test like a failing command.
            if (m_state->Stopping())
                cut = true;
            else if (m_state->SetFirstError(e.message()))
                ReportError();
        } catch (const std::exception& e) {
            if (m_state->Stopping())
                cut = true;
            else if (m_state->SetFirstError(QString::fromLocal8Bit(e.what())))
                ReportError();
        }
        if (listed) {
            TqzQuery qryExec;
            qryExec.setConnection(&session);
            qryExec.setParamCreate(false);
            for (int i = 0; i < m_settings.Commands.size(); ++i) {
                const QString& cell = m_settings.Commands[i];
                if (cell.trimmed().isEmpty())
                    continue;
                if (m_state->Stopping()) {
                    cut = true;
                    break;
                }
                try {
                    qryExec.close();
                    qryExec.setSQL(LoadTestStatementText(cell));
                    if (qryExec.commandKind() == qzdb::StatementKind::Select)
                        qryExec.open();
                    else
                        qryExec.execSQL();
                } catch (const EDatabaseError& e) {
                    // A statement the test's end stopped is no failure of the test.
                    if (m_state->Stopping()) {
                        cut = true;
                        break;
                    }
                    if (m_state->SetFirstError(
                            QStringLiteral("コマンドNO:%1\r\n%2").arg(i + 1).arg(e.message())))
                        ReportError();
                }
            }
            try {
                qryExec.close();
            } catch (...) {
            }
            m_state->RemoveSession(&session);
        }
        try {
            session.close();
        } catch (...) {
        }
    }
    m_state->HandOver([this, cut] {
        m_isDone = true;
        ++m_state->Ended;
        if (!cut)
            ++m_state->Finished;
        if (m_host.ReportEnd)
            m_host.ReportEnd(m_index);
    });
}

qint64 TLoadTestSystemClock::Tick() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Never 0, which stands for "not started".
    return timer.elapsed() + 1;
}

void TLoadTestPacer::Start(int sessions, int intervalSeconds)
{
    m_sessions = sessions;
    m_interval = std::max(0, intervalSeconds);
    m_pacingOn = true;
    m_samplingOn = false;
    m_stopped = false;
    m_cancelled = false;
    m_startTick = 0;
    m_lastTick = 0;
}

bool TLoadTestPacer::PacingTick(int workersCreated)
{
    if (!m_pacingOn)
        return false;
    if (workersCreated < m_sessions) {
        if (m_interval > 0 && m_startTick == 0 && workersCreated == 0) {
            m_samplingOn = true;
            m_startTick = m_clock->Tick();
        }
        return true;
    }
    if (m_startTick == 0)
        m_startTick = m_clock->Tick();
    // A test that already completed on an earlier sample is not sampled again.
    if (!m_stopped)
        m_samplingOn = true;
    m_pacingOn = false;
    return false;
}

int TLoadTestPacer::SampleTick()
{
    if (!m_stopped && !m_cancelled)
        m_lastTick = m_clock->Tick();
    return ElapsedSeconds();
}

bool TLoadTestPacer::Completed()
{
    if (m_stopped || DueCount() < m_sessions)
        return false;
    m_samplingOn = false;
    m_stopped = true;
    return true;
}

void TLoadTestPacer::Cancel()
{
    m_pacingOn = false;
    m_samplingOn = false;
    m_stopped = true;
    m_cancelled = true;
}

void TLoadTestPacer::Touch()
{
    m_lastTick = m_clock->Tick();
}

int TLoadTestPacer::ElapsedSeconds() const
{
    if (m_startTick <= 0 || m_lastTick < m_startTick)
        return 0;
    return static_cast<int>((m_lastTick - m_startTick) / 1000);
}

int TLoadTestPacer::DueCount() const
{
    if (m_interval == 0)
        return m_sessions;
    return std::min(m_sessions, ElapsedSeconds() / m_interval);
}

void WriteLoadTestResult(ExcelWorkbook& book, int sheet, const TLoadTestResult& result)
{
    const auto oneLine = [](QString text) {
        return text.replace(QLatin1String("\r\n"), QLatin1String(" "))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    book.setColumnWidth(sheet, 4, 100);
    book.setCell(sheet, 1, 1, ExcelValue(QStringLiteral("時間")));
    book.setCell(sheet, 1, 2, ExcelValue(QStringLiteral("処理数")));
    if (result.DBA)
        book.setCell(sheet, 1, 3, ExcelValue(QStringLiteral("ロック発生")));
    const int n = static_cast<int>(result.Finished.size());
    for (int i = 0; i < n; ++i) {
        book.setCell(sheet, i + 2, 1, ExcelValue(result.Finished[static_cast<size_t>(i)].first));
        book.setCell(sheet, i + 2, 2, ExcelValue(result.Finished[static_cast<size_t>(i)].second));
        if (result.DBA && i < static_cast<int>(result.Locks.size()))
            book.setCell(sheet, i + 2, 3, ExcelValue(result.Locks[static_cast<size_t>(i)]));
    }
    if (result.Stats.empty())
        return;
    for (int c = 0; c < result.StatCaptions.size() && c < 3; ++c)
        book.setCell(sheet, n + 3, c + 1, ExcelValue(oneLine(result.StatCaptions[c])));
    for (size_t i = 0; i < result.Stats.size(); ++i) {
        const QStringList& item = result.Stats[i];
        const int row = n + 4 + static_cast<int>(i);
        if (!item.isEmpty())
            book.setCell(sheet, row, 1, ExcelValue(oneLine(item[0])));
        for (int j = 1; j < item.size(); ++j)
            if (!item[j].isEmpty())
                book.setCell(sheet, row, j + 1, ExcelValue(oneLine(item[j])));
    }
}
