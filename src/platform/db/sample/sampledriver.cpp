#include "platform/db/sample/sampledriver.h"

#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulerthread.h"
#include "platform/db/sample/stats/samplesessioncounters.h"

#include <QCoreApplication>
#include <QMutex>

#include <algorithm>
#include <atomic>

namespace sample {

namespace {

class DriverStatement final : public qzdb::Statement
{
public:
    explicit DriverStatement(SampleSession* session)
        : m_session(session)
    {
    }
    ~DriverStatement() override { dropCursor(); }

    void prepare(const QString& sql) override
    {
        m_sql = sql;
        m_executed = false;
        m_kind = ClassifyStatement(sql);
        m_held = {};
        close();
    }

    qzdb::StatementKind kind() const override { return m_kind; }

    void execute(std::vector<qzdb::BindVariable>& binds, int arraySize) override
    {
        const auto call = m_session->guardCall();
        run(binds, arraySize);
    }

    void run(std::vector<qzdb::BindVariable>& binds, int arraySize)
    {
        m_session->beginCall();
        // Idle again when the call returns, however it ends.
        struct CallEnd
        {
            SampleSession* session;
            ~CallEnd() { session->endCall(); }
        } callEnd{m_session};
        if (std::exchange(m_executed, true))
            m_session->nextCallReexecutes();
        try {
            try {
                runStatement(binds, arraySize);
            } catch (const EDatabaseError&) {
                throw;
            } catch (const std::exception& e) {
                // A fault met on the statement (out of memory, a slip of the database's own):
                // the statement's error.
                close();
                throw StatementFault(e);
            }
        } catch (const EDatabaseError& e) {
            m_session->presence().callFailed(m_sql, e.errorCode());
            // A call ended by the kill of its session: the session is gone with it.
            if (m_session->killed())
                throw m_session->killedError();
            throw;
        }
    }

    void runStatement(std::vector<qzdb::BindVariable>& binds, int arraySize)
    {
        close();
        m_rowsAffected = 0;
        m_rowCounts.clear();
        m_warning = {};
        const std::shared_ptr<SessionText> text = m_session->translate(m_sql, m_held);
        const std::shared_ptr<const Translation>& translation = text->translation;
        if (translation->type == StatementType::Select) {
            if (arraySize > 1)
                throw OraError(1007, QStringLiteral("variable not in select list"));
            m_cursor = m_session->open(m_sql, text, binds);
            m_described = translation;
            if (m_fetchLobs && std::any_of(columns().begin(), columns().end(), [](const qzdb::ColumnInfo& c) {
                    return qzdb::isLobType(c.type);
                })) {
                if (auto injected = m_session->database().takeInjectedError(m_sql, true)) {
                    close();
                    throw OraError(injected->code,
                                   injected->text.isEmpty()
                                       ? QStringLiteral("error injected by the sample database")
                                       : injected->text);
                }
            }
            return;
        }
        if (arraySize > 1 && SampleSession::executesArray(*translation)) {
            // The rows in one call; the counts of the rows done before a failing one stay.
            try {
                m_session->executeArray(m_sql, *translation, binds, arraySize, m_rowCounts);
            } catch (const EDatabaseError&) {
                for (const qint64 count : m_rowCounts)
                    m_rowsAffected += count;
                throw;
            }
            for (const qint64 count : m_rowCounts)
                m_rowsAffected += count;
            return;
        }
        const int rows = std::max(1, arraySize);
        SampleSession::Result result;
        for (int row = 0; row < rows; ++row) {
            try {
                m_session->execute(m_sql, *translation, binds, row, result);
            } catch (EDatabaseError& e) {
                if (arraySize > 1)
                    e.setRowIndex(row);
                throw;
            }
            m_rowsAffected += result.rowsAffected;
            m_rowCounts.push_back(result.rowsAffected);
            m_warning = result.warning;
            copyOutValues(result, binds, row);
        }
        // A block that opened a REF CURSOR for an out bind: its rows are the result.
        if (!result.columns.empty()) {
            m_blockColumns = std::move(result.columns);
            m_blockRows = std::move(result.rows);
            m_blockNext = 0;
        }
    }

    const std::vector<qzdb::ColumnInfo>& columns() const override
    {
        return m_described ? m_described->columns : m_blockColumns;
    }

    int fetch(std::vector<std::vector<QVariant>>& rows, int maxRows) override
    {
        if (!m_cursor)
            return fetchBlockRows(rows, maxRows);
        // A fetch is a call of its own: a break that came after the last one is spent. A
        // PL/SQL block's fetches are not, so that a break stops the block.
        std::unique_lock<std::recursive_mutex> call;
        if (m_cursor->readsFromSession()) {
            call = m_session->guardCall();
            m_session->beginCall();
        }
        const size_t first = rows.size();
        const int taken = fetchCall([&] { return m_cursor->fetch(rows, maxRows); });
        if (!m_fetchLobs)
            deferLobs(rows, first);
        m_rowsAffected += taken;
        return taken;
    }

    int fetchPacked(qzdb::PackedRows& rows, int maxRows) override
    {
        // LOBs left with the statement get locators in place of their values: the general way.
        const bool deferred =
            !m_fetchLobs && std::any_of(columns().begin(), columns().end(),
                                        [](const qzdb::ColumnInfo& c) { return qzdb::isLobType(c.type); });
        if (!m_cursor || deferred)
            return qzdb::Statement::fetchPacked(rows, maxRows);
        std::unique_lock<std::recursive_mutex> call;
        if (m_cursor->readsFromSession()) {
            call = m_session->guardCall();
            m_session->beginCall();
        }
        const int taken = fetchCall([&] { return m_cursor->fetchPacked(rows, maxRows); });
        m_rowsAffected += taken;
        return taken;
    }

    qint64 rowsAffected() const override { return m_rowsAffected; }
    const std::vector<qint64>& rowCounts() const override { return m_rowCounts; }

    void setFetchLobs(bool on) override { m_fetchLobs = on; }

    QVariant readLob(const qzdb::LobLocator& locator) override
    {
        if (locator.id < 0 || locator.id >= static_cast<qint64>(m_lobs.size()))
            throw OraError(22275, QStringLiteral("invalid LOB locator specified"));
        return m_lobs[locator.id];
    }

    qzdb::ServerWarning warning() const override { return m_warning; }

    void close() override
    {
        dropCursor();
        m_described.reset();
        m_lobs.clear();
        m_blockColumns.clear();
        m_blockRows.clear();
    }

private:
    // A C++ exception other than a database error met in a call is the call's error: the
    // session lives on.
    template <typename Part> static auto faultsAsErrors(Part&& part) -> decltype(part())
    {
        try {
            return part();
        } catch (const EDatabaseError&) {
            throw;
        } catch (const std::exception& e) {
            throw StatementFault(e);
        }
    }

    // A cursor still reading gives its statement back to the session: a call of its own.
    void dropCursor()
    {
        if (m_cursor && m_cursor->readsFromSession()) {
            const auto call = m_session->guardCall();
            m_cursor.reset();
        }
        m_cursor.reset();
    }

    // A fetch of the open query, as the session's trace shows it.
    template <typename Fetch> int fetchCall(Fetch fetch)
    {
        // Rows a cursor read ahead may outlive its session: only a fetch that steps through the
        // session is one of its calls, traced and counted.
        if (!m_cursor->readsFromSession())
            return faultsAsErrors(fetch);
        instance::SessionPresence& presence = m_session->presence();
        presence.fetchBegun();
        int taken = 0;
        try {
            taken = faultsAsErrors(fetch);
        } catch (const EDatabaseError& e) {
            presence.fetchEnded(m_sql, 0, e.errorCode());
            CountFetch(*m_session, 0);
            throw;
        }
        presence.fetchEnded(m_sql, taken, 0);
        CountFetch(*m_session, taken);
        return taken;
    }

    int fetchBlockRows(std::vector<std::vector<QVariant>>& rows, int maxRows)
    {
        int taken = 0;
        while (taken < maxRows && m_blockNext < m_blockRows.size()) {
            rows.push_back(std::move(m_blockRows[m_blockNext++]));
            ++taken;
        }
        m_rowsAffected += taken;
        return taken;
    }

    static void copyOutValues(const SampleSession::Result& result, std::vector<qzdb::BindVariable>& binds,
                              int row)
    {
        for (const auto& [name, value] : result.outValues)
            for (qzdb::BindVariable& bind : binds)
                if (bind.direction != qzdb::BindDirection::In &&
                    bind.name.compare(name, Qt::CaseInsensitive) == 0) {
                    if (static_cast<int>(bind.values.size()) <= row)
                        bind.values.resize(row + 1);
                    bind.values[row] = value;
                }
    }

    // LOB values of the fetched rows stay with the statement; the rows get locators.
    void deferLobs(std::vector<std::vector<QVariant>>& rows, size_t first)
    {
        const std::vector<qzdb::ColumnInfo>& columns = this->columns();
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!qzdb::isLobType(columns[c].type))
                continue;
            for (size_t r = first; r < rows.size(); ++r) {
                QVariant& value = rows[r][c];
                if (!value.isValid())
                    continue;
                qzdb::LobLocator locator;
                locator.id = static_cast<qint64>(m_lobs.size());
                locator.type = columns[c].type;
                m_lobs.push_back(value);
                value = QVariant::fromValue(locator);
            }
        }
    }

    SampleSession* m_session;
    QString m_sql;
    HeldText m_held; // the session's entry of m_sql, kept from run to run
    qzdb::StatementKind m_kind = qzdb::StatementKind::Unknown;
    std::unique_ptr<SampleCursor> m_cursor;
    std::shared_ptr<const Translation> m_described; // the open query's: its columns
    std::vector<QVariant> m_lobs;
    // The rows of a REF CURSOR a block returned through an out bind.
    std::vector<qzdb::ColumnInfo> m_blockColumns;
    std::vector<std::vector<QVariant>> m_blockRows;
    size_t m_blockNext = 0;
    qint64 m_rowsAffected = 0;
    std::vector<qint64> m_rowCounts;
    qzdb::ServerWarning m_warning;
    bool m_fetchLobs = true;
    bool m_executed = false; // since the text was prepared
};

class Session final : public qzdb::Session
{
public:
    explicit Session(std::unique_ptr<SampleSession> session)
        : m_session(std::move(session))
    {
    }

    std::unique_ptr<qzdb::Statement> createStatement() override
    {
        require();
        return std::make_unique<DriverStatement>(m_session.get());
    }
    void commit() override
    {
        const auto call = guard();
        require().commit();
    }
    void rollback() override
    {
        const auto call = guard();
        require().rollback();
    }
    bool inTransaction() const override { return m_session && m_session->inTransaction(); }
    void breakExecution() override
    {
        if (m_session)
            m_session->interrupt();
    }
    QString serverVersion() override { return require().database().knobs().version; }
    bool isAlive() override { return m_session && !m_session->killed(); }
    void disconnect() override { m_session.reset(); }

    SampleSession* sample() const { return m_session.get(); }

private:
    std::unique_lock<std::recursive_mutex> guard()
    {
        return m_session ? m_session->guardCall() : std::unique_lock<std::recursive_mutex>();
    }
    SampleSession& require()
    {
        if (!m_session) {
            EDatabaseError e = OraError(3114, QStringLiteral("not connected to ORACLE"));
            e.setConnectionLost(true);
            throw e;
        }
        if (m_session->killed())
            throw m_session->killedError();
        return *m_session;
    }

    std::unique_ptr<SampleSession> m_session;
};

class Driver final : public qzdb::Driver
{
public:
    QString name() const override { return QStringLiteral("sample"); }
    int clientVersion() const override { return 190000000; }

    std::unique_ptr<qzdb::Session> connect(const qzdb::ConnectParams& params) override
    {
        if (params.osAuthent || params.userName.isEmpty())
            throw OraError(1017, QStringLiteral("invalid username/password; logon denied"));
        // In a windowed process the dictionary views are made from the first logon on, on a
        // worker thread while the database opens, rather than by the first statement that names
        // one: neither the user-interface thread nor a first statement that names none waits
        // for them. A command-line tool, which mostly names none, makes them at first use.
        if (const QCoreApplication* app = QCoreApplication::instance();
            app && app->inherits("QGuiApplication"))
            DictionaryRegistry::buildAhead();
        std::shared_ptr<SampleDatabase> database = SampleDatabase::open(params.database);
        // Unquoted user names fold to upper case; quoted ones keep their case.
        QString user = params.userName.trimmed();
        if (user.size() >= 2 && user.startsWith(QLatin1Char('"')) && user.endsWith(QLatin1Char('"')))
            user = user.mid(1, user.size() - 2);
        else
            user = user.toUpper();
        const LogonInfo logon = database->logon(user, params.password, params.authMode);
        return std::make_unique<Session>(std::make_unique<SampleSession>(database, logon));
    }

    // A logon here counts no failed attempts and needs no client library: one made ahead and
    // not used is simply logged off. The character set and client library location are not
    // read.
    bool logsOnAhead() const override { return true; }
    bool sameLogon(const qzdb::ConnectParams& made, const qzdb::ConnectParams& wanted) const override
    {
        return made.userName == wanted.userName && made.password == wanted.password &&
               made.database == wanted.database && made.authMode == wanted.authMode &&
               made.osAuthent == wanted.osAuthent;
    }

    int jobRunsGoing() const override { return scheduler::JobRunsGoing(); }
    void endJobRuns(bool stop) override { scheduler::EndJobRuns(stop); }
    bool holdsFile(const QString& path) const override { return SampleDatabase::holdsFile(path); }
    QString databaseFile(const QString& connectIdentifier) const override
    {
        return SampleDatabase::fileOf(connectIdentifier);
    }
};

} // namespace

namespace {

std::atomic<qint64> g_fileMapLimit{qint64(256) << 20};

} // namespace

void SetFileMapLimit(qint64 bytes)
{
    g_fileMapLimit.store(std::max<qint64>(bytes, 0), std::memory_order_relaxed);
}

qint64 FileMapLimit()
{
    return g_fileMapLimit.load(std::memory_order_relaxed);
}

qzdb::Driver* SampleDriver()
{
    static Driver driver;
    return &driver;
}

SampleSession* SampleSessionOf(qzdb::Session* session)
{
    auto* s = dynamic_cast<Session*>(session);
    return s ? s->sample() : nullptr;
}

} // namespace sample

void qzdb::registerSampleDriver()
{
    // Before anything else of the program can start SQLite.
    sample::ConfigureSqlite();
    qzdb::Driver* driver = sample::SampleDriver();
    registerDriver(driver->name(), driver);
}
