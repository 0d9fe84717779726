// libFuzzer target of the sample database: each input is one statement that goes through the
// whole pipeline (lexer, parser, translator, SQLite, the PL/SQL runner) on a memory database,
// as the program sends it. Any ORA error is a fine answer; a crash, a sanitizer report or a
// hang is not. A statement may rightly run without end (a PL/SQL loop): after a few seconds it
// is broken as a user breaks it, and only one that does not stop then is a hang.

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Session
{
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TqzConnection> connection;
};

Session& session()
{
    static Session s = [] {
        Session made;
        made.database = sample::SampleDatabase::open(QStringLiteral("sample:memory:fuzz"));
        made.database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
        made.connection = std::make_unique<TqzConnection>();
        made.connection->setParam(QStringLiteral("User_Name"), QStringLiteral("SCOTT"));
        made.connection->setParam(QStringLiteral("Password"), QStringLiteral("scott"));
        made.connection->setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:fuzz"));
        made.connection->setParam(QStringLiteral("AuthMode"), QStringLiteral("Normal"));
        made.connection->open();
        return made;
    }();
    return s;
}

// Breaks the running statement once it has run for longer than a statement should.
class Watchdog
{
public:
    explicit Watchdog(TqzConnection& connection)
        : m_connection(connection)
        , m_thread([this] { watch(); })
    {
        m_thread.detach();
    }
    void arm()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        m_armed = true;
        m_wake.notify_one();
    }
    void disarm()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_armed; });
            if (m_wake.wait_until(lock, m_deadline, [this] { return !m_armed; }))
                continue;
            m_armed = false;
            m_connection.breakExecution();
        }
    }

    TqzConnection& m_connection;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_armed = false;
    std::thread m_thread;
};

Watchdog& watchdog()
{
    // Never destroyed: its thread waits on it until the process ends.
    static Watchdog* w = new Watchdog(*session().connection);
    return *w;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    qzdb::registerSampleDriver();
    session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TqzConnection& connection = *session().connection;
    watchdog().arm();
    try {
        TqzQuery query;
        query.setConnection(&connection);
        query.setParamCreate(false);
        query.setSQL(sql);
        if (query.commandKind() == qzdb::StatementKind::Select) {
            query.open();
            // A few rows are enough to run the statement; a cross join of every table need
            // not be read to the end.
            for (int row = 0; row < 20 && !query.eof(); ++row)
                query.next();
        } else {
            query.execSQL();
        }
    } catch (const EDatabaseError&) {
    }
    watchdog().disarm();
    try {
        connection.rollback();
    } catch (const EDatabaseError&) {
    }
    return 0;
}
