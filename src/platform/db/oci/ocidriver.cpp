/*
 * Connects to Oracle through a client library chosen at run time and runs the session on top of
 * it. OciDriver finds and loads the library, then has a SessionCore log on and wraps it in an
 * OciSession. The core owns the handles and the logged-on state, and is shared by pointer with the
 * statements created from the session. Session calls first make sure the core is logged on, and
 * most pass their status to check, which turns a failure into an EDatabaseError and notes a lost
 * connection.
 */
#include "platform/db/oci/ocidriver.h"

#include "platform/db/oci/ociapi.h"
#include "platform/db/oci/ocilibrary.h"
#include "platform/db/oci/ocisession.h"
#include "platform/db/oci/ocivalues.h"
#include "platform/db/qzdbdriver.h"

#include <QMutex>

namespace qzdb {

namespace {
// Guards the locator slot. connect runs the locator while holding it, so a locator must not call
// setClientLibraryLocator: the mutex is not recursive and would deadlock.
QMutex locatorMutex;
ClientLibraryLocator& locatorSlot()
{
    static ClientLibraryLocator locator;
    return locator;
}
} // namespace

void setClientLibraryLocator(ClientLibraryLocator locator)
{
    QMutexLocker lock(&locatorMutex);
    locatorSlot() = std::move(locator);
}

QString ClientLibraryVersion::text() const
{
    // An unknown version gives an empty string, not 0.0.0.0.0; a known one reads like 19.3.0.0.0.
    if (!known)
        return {};
    return QStringLiteral("%1.%2.%3.%4.%5").arg(major).arg(minor).arg(update).arg(patch).arg(portUpdate);
}

// True means only that the library could be loaded. Without the version entry point the result is
// still true and version->known stays false.
bool readClientLibraryVersion(const QString& absolutePath, ClientLibraryVersion* version, QString* why)
{
    *version = ClientLibraryVersion();
    void* library = oci::clientLibrary(absolutePath, why);
    if (!library)
        return false;
    // Looked up directly instead of through loadApi, so the version can be read even from a client
    // that lacks other entry points the driver needs.
    const auto clientVersion =
        reinterpret_cast<oci::OCIClientVersion_t>(oci::librarySymbol(library, "OCIClientVersion"));
    if (clientVersion) {
        sword parts[5] = {};
        clientVersion(&parts[0], &parts[1], &parts[2], &parts[3], &parts[4]);
        version->known = true;
        version->major = parts[0];
        version->minor = parts[1];
        version->update = parts[2];
        version->patch = parts[3];
        version->portUpdate = parts[4];
    }
    return true;
}

namespace oci {

// ---- SessionCore

SessionCore::~SessionCore()
{
    // Must come first: ending the session and detaching still use the handles freed next.
    logoff();
    freeHandles();
}

// Reads the first record of the given handle. When no text can be had, the result has code 0 and
// kind Layer, which warning and isAlive rely on to tell it from an error of the server.
EDatabaseError SessionCore::error(sword status, void* handle, ub4 handleType) const
{
    if (status == INVALID_HANDLE || !handle)
        return EDatabaseError(0, QStringLiteral("The Oracle client reported an invalid handle."),
                              EDatabaseError::Kind::Layer);
    sb4 code = 0;
    QByteArray text(4096, '\0');
    const sword got = api->OCIErrorGet(handle, 1, nullptr, &code, reinterpret_cast<OraText*>(text.data()),
                                       ub4(text.size()), handleType);
    if (got != SUCCESS && got != SUCCESS_WITH_INFO)
        return EDatabaseError(0, QStringLiteral("The Oracle client reported an error without text."),
                              EDatabaseError::Kind::Layer);
    const ErrorText parsed = errorText(code, text);
    EDatabaseError result(parsed.code, parsed.message);
    result.setConnectionLost(isConnectionLost(parsed.code));
    return result;
}

ServerWarning SessionCore::warning(sword status, OCIError* errorHandle) const
{
    if (status != SUCCESS_WITH_INFO)
        return {};
    const EDatabaseError e = error(status, errorHandle, HTYPE_ERROR);
    if (e.kind() != EDatabaseError::Kind::Server)
        return {};
    return ServerWarning{e.errorCode(), e.message()};
}

void SessionCore::check(sword status, OCIError* errorHandle) const
{
    if (status == SUCCESS || status == SUCCESS_WITH_INFO)
        return;
    EDatabaseError e = error(status, errorHandle, HTYPE_ERROR);
    // Remembered so that logoff skips its rollback and isAlive answers without a ping. The cast is
    // needed because check is const.
    if (e.connectionLost())
        const_cast<SessionCore*>(this)->lost = true;
    throw e;
}

void SessionCore::requireLoggedOn() const
{
    if (!m_begun)
        throw EDatabaseError(0, QStringLiteral("ORA-03114: not connected to ORACLE"),
                             EDatabaseError::Kind::Layer);
}

// Each step depends on the one before: environment, handles, server, session. A throw can leave it
// half done; m_attached and m_begun record how far it got, so that the destructor undoes just that
// much.
void SessionCore::logon(const ConnectParams& params)
{
    sword status = api->OCIEnvNlsCreate(&env, THREADED, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                        CHARSET_AL32UTF8, CHARSET_AL32UTF8);
    if (status != SUCCESS) {
        // A failed create may still leave an environment handle, the only place to read the reason
        // from. Without one, the client itself is taken to be unusable.
        if (env)
            throw error(status, env, HTYPE_ENV);
        throw EDatabaseError(0, clientLibraryMessage(), EDatabaseError::Kind::ClientLibrary);
    }
    // Errors are read from the environment, since the error handle may not exist yet.
    auto alloc = [&](void** handle, ub4 type) {
        const sword s = api->OCIHandleAlloc(env, handle, type, 0, nullptr);
        if (s != SUCCESS)
            throw error(s, env, HTYPE_ENV);
    };
    alloc(reinterpret_cast<void**>(&err), HTYPE_ERROR);
    // A break arrives while another call is running, so it gets its own error handle and does not
    // disturb err.
    alloc(reinterpret_cast<void**>(&breakErr), HTYPE_ERROR);
    alloc(reinterpret_cast<void**>(&server), HTYPE_SERVER);
    alloc(reinterpret_cast<void**>(&svc), HTYPE_SVCCTX);
    alloc(reinterpret_cast<void**>(&session), HTYPE_SESSION);

    const QByteArray database = connectIdentifier(params).toUtf8();
    check(api->OCIServerAttach(server, err, reinterpret_cast<const OraText*>(database.constData()),
                               sb4(database.size()), DEFAULT));
    m_attached = true;
    // The server has to be set in the service context before OCISessionBegin, which reaches it
    // through svc. The size is 0 because the value is the handle itself.
    check(api->OCIAttrSet(svc, HTYPE_SVCCTX, server, 0, ATTR_SERVER, err));

    const ub4 credentials = sessionCredentials(params);
    if (credentials == CRED_RDBMS) {
        QByteArray user = params.userName.toUtf8();
        QByteArray password = params.password.toUtf8();
        check(api->OCIAttrSet(session, HTYPE_SESSION, user.data(), ub4(user.size()), ATTR_USERNAME, err));
        check(api->OCIAttrSet(session, HTYPE_SESSION, password.data(), ub4(password.size()), ATTR_PASSWORD,
                              err));
        // Blanks the UTF-8 copy made here; params.password is not touched.
        password.fill('\0');
    }
    const sword begun = api->OCISessionBegin(svc, err, session, credentials, sessionMode(params.authMode));
    // Taken before check, which drops the message of a successful call, and before the next call
    // reuses err. A password about to expire is reported this way.
    logonWarning = warning(begun, err);
    check(begun);
    m_begun = true;
    check(api->OCIAttrSet(svc, HTYPE_SVCCTX, session, 0, ATTR_SESSION, err));
}

// Can be called repeatedly: each flag is cleared once its step is undone, so disconnect followed
// by the destructors does nothing twice.
void SessionCore::logoff()
{
    // Errors are of no use here: the session is going either way.
    if (m_begun) {
        // A rollback over a lost connection cannot reach the server.
        if (!lost)
            api->OCITransRollback(svc, err, DEFAULT);
        api->OCISessionEnd(svc, err, session, DEFAULT);
        m_begun = false;
    }
    if (m_attached) {
        api->OCIServerDetach(server, err, DEFAULT);
        m_attached = false;
    }
    transactionGuess = false;
}

// The environment goes last because it is the parent of the others. Null handles are skipped,
// which covers a logon that failed early.
void SessionCore::freeHandles()
{
    auto release = [this](auto*& handle, ub4 type) {
        if (handle)
            api->OCIHandleFree(handle, type);
        handle = nullptr;
    };
    release(session, HTYPE_SESSION);
    release(svc, HTYPE_SVCCTX);
    release(server, HTYPE_SERVER);
    release(breakErr, HTYPE_ERROR);
    release(err, HTYPE_ERROR);
    release(env, HTYPE_ENV);
}

// ---- Session

namespace {

class OciSession final : public Session
{
public:
    explicit OciSession(std::shared_ptr<SessionCore> core)
        : m_core(std::move(core))
    {
    }
    // Logs off at once, even if others still share the core; the handles are freed only when the
    // last shared pointer goes.
    ~OciSession() override { m_core->logoff(); }

    std::unique_ptr<Statement> createStatement() override
    {
        m_core->requireLoggedOn();
        return createOciStatement(m_core);
    }

    void commit() override
    {
        m_core->requireLoggedOn();
        m_core->check(m_core->api->OCITransCommit(m_core->svc, m_core->err, DEFAULT));
        // Reached only if the commit succeeded; after a throw the guess stays as it was.
        m_core->transactionGuess = false;
    }

    void rollback() override
    {
        m_core->requireLoggedOn();
        m_core->check(m_core->api->OCITransRollback(m_core->svc, m_core->err, DEFAULT));
        m_core->transactionGuess = false;
    }

    bool inTransaction() const override
    {
        if (!m_core->loggedOn())
            return false;
        // Clients from 12.1 know; older ones refuse the attribute and we keep our own guess.
        boolean open = 0;
        const sword s = m_core->api->OCIAttrGet(m_core->session, HTYPE_SESSION, &open, nullptr,
                                                ATTR_TRANSACTION_IN_PROGRESS, m_core->err);
        if (s == SUCCESS)
            return open != 0;
        return m_core->transactionGuess;
    }

    // Meant to be called while another call is running on the session. It ignores the status and
    // does not throw.
    void breakExecution() override
    {
        if (m_core->loggedOn())
            m_core->api->OCIBreak(m_core->svc, m_core->breakErr);
    }

    QString serverVersion() override
    {
        m_core->requireLoggedOn();
        QByteArray banner(1024, '\0');
        ub4 release = 0;
        m_core->check(m_core->api->OCIServerRelease(m_core->svc, m_core->err,
                                                    reinterpret_cast<OraText*>(banner.data()),
                                                    ub4(banner.size()), ub1(HTYPE_SVCCTX), &release));
        // The text comes from the packed release number; the banner is not used.
        return releaseText(release);
    }

    bool isAlive() override
    {
        if (!m_core->loggedOn() || m_core->lost)
            return false;
        const sword s = m_core->api->OCIPing(m_core->svc, m_core->err, DEFAULT);
        // A failed ping does not always mean a dead session: a server error that is not a
        // connection loss still counts as alive. An error without server text counts as lost.
        if (s != SUCCESS && s != SUCCESS_WITH_INFO) {
            const EDatabaseError e = m_core->error(s, m_core->err, HTYPE_ERROR);
            if (e.connectionLost() || e.kind() != EDatabaseError::Kind::Server)
                m_core->lost = true;
        }
        return !m_core->lost;
    }

    void disconnect() override { m_core->logoff(); }

    ServerWarning logonWarning() const override { return m_core->logonWarning; }

private:
    std::shared_ptr<SessionCore> m_core;
};

class OciDriver final : public Driver
{
public:
    QString name() const override { return QStringLiteral("oci"); }

    // Gives 0 until a client has been loaded by connect, then the version of the one loaded last.
    int clientVersion() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_clientVersion;
    }

    std::unique_ptr<Session> connect(const ConnectParams& params) override
    {
        QString path = params.vendorLib;
        // A library named in the parameters wins over the locator. If both give nothing, loadApi
        // refuses the empty path and connect throws.
        if (path.isEmpty()) {
            QMutexLocker lock(&locatorMutex);
            if (locatorSlot())
                path = locatorSlot()();
        }
        QString why;
        const Api* api = loadApi(path, &why);
        if (!api)
            throw EDatabaseError(0, clientLibraryMessage(), EDatabaseError::Kind::ClientLibrary);
        sword major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
        api->OCIClientVersion(&major, &minor, &update, &patch, &portUpdate);
        {
            QMutexLocker lock(&m_mutex);
            m_clientVersion = versionNumber(major, minor, update, patch, portUpdate);
        }
        // The client reads its home and network configuration from the environment.
        if (!params.vendorHome.isEmpty())
            qputenv("ORACLE_HOME", params.vendorHome.toLocal8Bit());
        // Has to happen before logon creates the environment. These variables belong to the whole
        // process, so they stay set for later connections that leave the parameters empty.
        if (!params.tnsAdmin.isEmpty())
            qputenv("TNS_ADMIN", params.tnsAdmin.toLocal8Bit());

        // Built before logon, so that a throw there destroys the core and cleans up whatever was
        // already opened.
        auto core = std::make_shared<SessionCore>(api);
        core->logon(params);
        return std::make_unique<OciSession>(std::move(core));
    }

private:
    mutable QMutex m_mutex;
    int m_clientVersion = 0;
};

} // namespace
} // namespace oci

void registerOciDriver()
{
    // Static because the registry is given its address, which must stay valid after this function
    // returns.
    static oci::OciDriver driver;
    registerDriver(driver.name(), &driver);
}

} // namespace qzdb
