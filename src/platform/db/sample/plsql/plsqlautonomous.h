#pragma once

// PRAGMA AUTONOMOUS_TRANSACTION. The unit's statements run on a session of their own: a
// second connection to the database's file, with the caller's user, schema, NLS settings
// and DBMS_OUTPUT buffer, so that its COMMIT and ROLLBACK leave the caller's work alone and
// its reads see what is committed, never the caller's pending rows. Package state and the
// parsed units stay the caller's. The database has one writer at a time: while a caller
// below it holds pending changes, a statement of the autonomous transaction that needs the
// write lock would wait on its own caller, which is a deadlock (ORA-00060) at once.

#include "platform/db/sample/samplesession.h"

#include <memory>
#include <vector>

namespace sample::plsql {

class SessionState;

// The sessions of the autonomous transactions running, the client's own session first
// (empty while none runs).
using TransactionChain = std::vector<SampleSession*>;

class AutonomousTransaction
{
public:
    // Opens the transaction's session beside `caller` (the session the code ran on so far);
    // `state` is the caller's PL/SQL state, which the new session shares.
    AutonomousTransaction(SampleSession& caller, TransactionChain& chain,
                          const std::shared_ptr<SessionState>& state);
    // Rolls back what is still pending and closes the session, the caller's output handed back.
    ~AutonomousTransaction();
    AutonomousTransaction(const AutonomousTransaction&) = delete;
    AutonomousTransaction& operator=(const AutonomousTransaction&) = delete;

    SampleSession& session() { return *m_session; }
    // The unit has ended: a transaction still open is rolled back, with ORA-06519.
    void finish();

private:
    SampleSession& m_caller;
    TransactionChain& m_chain;
    std::unique_ptr<SampleSession> m_session;
};

// ORA-00060 when `session` runs an autonomous transaction and the statement would take the
// write lock that a caller below it holds.
void CheckAutonomousWrite(const TransactionChain& chain, SampleSession& session,
                          const Translation& translation);

} // namespace sample::plsql
