#include "platform/db/qzconnection.h"

#include "platform/db/qzblockingcall.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzlogonahead.h"
#include "platform/db/qzquery.h"

#include <QMutex>

#include <chrono>
#include <future>
#include <optional>

bool UserQueryOpening = false;

namespace {

// A logon made on a worker thread before a connection asked for it.
struct LogonAhead
{
    qzdb::Driver* driver = nullptr;
    qzdb::ConnectParams params;
    std::future<std::unique_ptr<qzdb::Session>> session;
};

QMutex logonAheadMutex;
std::optional<LogonAhead> logonAhead;

std::optional<LogonAhead> takeLogonAhead()
{
    QMutexLocker lock(&logonAheadMutex);
    return std::exchange(logonAhead, std::nullopt);
}

// Waits for the worker and logs its session off; its error is of no interest any more.
void drop(LogonAhead& ahead)
{
    try {
        std::unique_ptr<qzdb::Session> session = ahead.session.get();
        session->disconnect();
    } catch (...) {
    }
}

} // namespace

QString ClientLibraryMessage()
{
    return QStringLiteral("OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているか、"
                          "OracleクライアントとQZのbit数が一致しているかご確認ください。");
}

TqzConnection::TqzConnection(QObject* parent)
    : QObject(parent)
{
}

TqzConnection::~TqzConnection()
{
    const auto queries = m_queries;
    for (TqzQuery* query : queries)
        query->setConnection(nullptr);
    try {
        close();
    } catch (...) {
        // Logging off an already broken session: nothing left to undo.
    }
}

QString TqzConnection::param(const QString& name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString& entry : m_params)
        if (entry.startsWith(prefix, Qt::CaseInsensitive))
            return entry.mid(prefix.size());
    return QString();
}

void TqzConnection::setParam(const QString& name, const QString& value)
{
    const QString prefix = name + QLatin1Char('=');
    for (QString& entry : m_params) {
        if (entry.startsWith(prefix, Qt::CaseInsensitive)) {
            entry = prefix + value;
            return;
        }
    }
    m_params.append(prefix + value);
}

qzdb::ConnectParams TqzConnection::connectParams() const
{
    qzdb::ConnectParams p;
    p.userName = param(QStringLiteral("User_Name"));
    p.password = param(QStringLiteral("Password"));
    p.database = param(QStringLiteral("Database"));
    const QString mode = param(QStringLiteral("AuthMode"));
    if (mode.compare(QLatin1String("SysDBA"), Qt::CaseInsensitive) == 0)
        p.authMode = qzdb::AuthMode::SysDba;
    else if (mode.compare(QLatin1String("SysOper"), Qt::CaseInsensitive) == 0)
        p.authMode = qzdb::AuthMode::SysOper;
    p.osAuthent = param(QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    p.characterSet = param(QStringLiteral("CharacterSet"));
    p.vendorLib = m_vendorLib;
    p.vendorHome = m_vendorHome;
    p.tnsAdmin = m_tnsAdmin;
    return p;
}

qzdb::Driver* TqzConnection::driver() const
{
    const QString name = qzdb::driverNameFor(param(QStringLiteral("Database")));
    qzdb::Driver* found = qzdb::findDriver(name);
    if (!found) {
        if (name == QLatin1String("oci"))
            throw EDatabaseError(0, ClientLibraryMessage(), EDatabaseError::Kind::ClientLibrary);
        throw EDatabaseError(0, QStringLiteral("Database driver \"%1\" is not available.").arg(name),
                             EDatabaseError::Kind::Layer);
    }
    return found;
}

void TqzConnection::open()
{
    if (m_session)
        return;
    m_logonWarning = {};
    m_logonFailed = true; // until the logon below succeeds
    qzdb::Driver* const sessionDriver = driver();
    const qzdb::ConnectParams params = connectParams();
    if (std::optional<LogonAhead> ahead = takeLogonAhead()) {
        if (ahead->driver == sessionDriver && sessionDriver->sameLogon(ahead->params, params))
            m_session = ahead->session.get();
        else
            drop(*ahead);
    }
    if (!m_session)
        m_session = sessionDriver->connect(params);
    m_logonFailed = false;
    m_logonWarning = m_session->logonWarning();
    emit afterConnect();
}

void TqzConnection::requireAutomaticLogon() const
{
    // An external logon ("/" or the operating system's user) takes no password.
    const bool external =
        param(QStringLiteral("User_Name")).isEmpty() ||
        param(QStringLiteral("OSAuthent")).compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    if (!m_logonFailed && (external || !param(QStringLiteral("Password")).isEmpty()))
        return;
    EDatabaseError error = EDatabaseError::ora(1012, QStringLiteral("not logged on"));
    error.setConnectionLost(true);
    throw error;
}

void TqzConnection::openForStatement()
{
    if (m_session)
        return;
    requireAutomaticLogon();
    open();
}

void TqzConnection::openAhead() const
{
    // A driver that is missing is told by open(), as without a logon ahead.
    qzdb::Driver* const sessionDriver =
        qzdb::findDriver(qzdb::driverNameFor(param(QStringLiteral("Database"))));
    if (!sessionDriver || !sessionDriver->logsOnAhead())
        return;
    dropLogonAhead();
    const qzdb::ConnectParams params = connectParams();
    LogonAhead ahead{sessionDriver, params, std::async(std::launch::async, [sessionDriver, params] {
                         return sessionDriver->connect(params);
                     })};
    QMutexLocker lock(&logonAheadMutex);
    logonAhead = std::move(ahead);
}

void TqzConnection::dropLogonAhead()
{
    if (std::optional<LogonAhead> ahead = takeLogonAhead())
        drop(*ahead);
}

bool LogonAheadEnded()
{
    QMutexLocker lock(&logonAheadMutex);
    return logonAhead && logonAhead->session.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void TqzConnection::releaseStatements()
{
    for (TqzQuery* query : std::as_const(m_queries))
        query->releaseStatement();
}

void TqzConnection::close()
{
    if (!m_session)
        return;
    releaseStatements();
    std::unique_ptr<qzdb::Session> session = std::move(m_session);
    RunShortCall(*this, [&session] { session->disconnect(); });
}

void TqzConnection::reconnect()
{
    requireAutomaticLogon();
    releaseStatements();
    if (m_session) {
        std::unique_ptr<qzdb::Session> old = std::move(m_session);
        try {
            old->disconnect();
        } catch (const EDatabaseError&) {
            // The old session is gone already.
        }
    }
    m_logonWarning = {};
    m_logonFailed = true; // until the logon below succeeds
    m_session = driver()->connect(connectParams());
    m_logonFailed = false;
    m_logonWarning = m_session->logonWarning();
    emit restored();
}

static qzdb::Session& requireSession(const std::unique_ptr<qzdb::Session>& session)
{
    if (!session)
        throw EDatabaseError(0, QStringLiteral("Connection is not open."), EDatabaseError::Kind::Layer);
    return *session;
}

void TqzConnection::commit()
{
    qzdb::Session& session = requireSession(m_session);
    RunBlockingCall(*this, [&session] { session.commit(); });
}

void TqzConnection::rollback()
{
    qzdb::Session& session = requireSession(m_session);
    RunBlockingCall(*this, [&session] { session.rollback(); });
}

bool TqzConnection::inTransaction() const
{
    return m_session && m_session->inTransaction();
}

void TqzConnection::breakExecution()
{
    if (m_session)
        m_session->breakExecution();
}

QString TqzConnection::serverVersion()
{
    qzdb::Session& session = requireSession(m_session);
    QString version;
    RunShortCall(*this, [&] { version = session.serverVersion(); });
    return version;
}

int TqzConnection::clientVersion() const
{
    const qzdb::Driver* found = qzdb::findDriver(qzdb::driverNameFor(param(QStringLiteral("Database"))));
    return found ? found->clientVersion() : 0;
}
