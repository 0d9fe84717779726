#pragma once

// The handles of one logged-on session, shared by the session object and its statements so
// that no statement outlives the environment its handles belong to.

#include "platform/db/oci/ociapi.h"
#include "platform/db/qzdbdriver.h"

#include <atomic>
#include <memory>

namespace qzdb::oci {

class SessionCore
{
public:
    explicit SessionCore(const Api* api)
        : api(api)
    {
    }
    ~SessionCore();
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;

    void logon(const ConnectParams& params);
    // Rolls back, ends the session and detaches; handles stay until the core is destroyed.
    void logoff();
    bool loggedOn() const { return m_begun; }
    void requireLoggedOn() const;

    // Throws the error of a failed call (anything but success and success with info).
    void check(sword status) const { check(status, err); }
    void check(sword status, OCIError* errorHandle) const;
    EDatabaseError error(sword status, void* handle, ub4 handleType) const;
    // The warning of a call that returned success with info, read from its error handle
    // before any other call clears it; empty for other statuses.
    ServerWarning warning(sword status, OCIError* errorHandle) const;

    const Api* const api; // not owned: loaded libraries live for the process
    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCIError* breakErr = nullptr; // OCIBreak runs on another thread than the call it stops
    OCIServer* server = nullptr;
    OCISvcCtx* svc = nullptr;
    OCISession* session = nullptr;

    ServerWarning logonWarning;
    std::atomic<bool> lost{false};
    bool transactionGuess = false; // when the client cannot say whether one is open

private:
    void freeHandles();
    bool m_attached = false;
    bool m_begun = false;
};

std::unique_ptr<Statement> createOciStatement(std::shared_ptr<SessionCore> core);

} // namespace qzdb::oci
