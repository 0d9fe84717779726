#include "platform/db/sample/plsql/plsqlautonomous.h"

#include "platform/db/sample/sampleerrors.h"

#include <utility>

namespace sample::plsql {

namespace {

// Nested autonomous transactions each hold a connection: a unit calling itself without end
// stops here.
constexpr size_t kMaxAutonomousDepth = 32;

// What the autonomous session takes over from its caller's: who it runs as and how it
// shows values. Its SID, rowid entries and statement state stay its own.
void takeIdentity(SessionContext& to, const SessionContext& from)
{
    to.userName = from.userName;
    to.schema = from.schema;
    to.sessionUser = from.sessionUser;
    to.userId = from.userId;
    to.isDba = from.isDba;
    to.dictionary = from.dictionary;
    to.sysdba = from.sysdba;
    to.roleSet = from.roleSet;
    to.roleList = from.roleList;
    to.nlsDateFormat = from.nlsDateFormat;
    to.nlsTimestampFormat = from.nlsTimestampFormat;
    to.timeZone = from.timeZone;
    to.nlsLengthSemantics = from.nlsLengthSemantics;
    to.containerName = from.containerName;
    to.containerId = from.containerId;
    to.currentValues = from.currentValues;
}

bool takesWriteLock(const Translation& t)
{
    using Kind = qzdb::StatementKind;
    const bool dml = t.type == StatementType::Insert || t.type == StatementType::Update ||
                     t.type == StatementType::Delete || t.type == StatementType::Merge;
    const bool ddl = t.kind == Kind::Create || t.kind == Kind::Alter || t.kind == Kind::Drop;
    if (dml || ddl || t.forUpdate || t.kind == Kind::SelectForLock)
        return true;
    // LOCK TABLE waits for the lock (NOWAIT fails on its own with ORA-00054).
    if (t.statement) {
        const QString text = t.statement->text.simplified().toUpper();
        return text.startsWith(QLatin1String("LOCK ")) && !text.endsWith(QLatin1String(" NOWAIT"));
    }
    return false;
}

} // namespace

AutonomousTransaction::AutonomousTransaction(SampleSession& caller, TransactionChain& chain,
                                             const std::shared_ptr<SessionState>& state)
    : m_caller(caller)
    , m_chain(chain)
{
    if (chain.size() > kMaxAutonomousDepth)
        throw OraError(1574, QStringLiteral("maximum number of concurrent transactions exceeded"));
    const SessionContext& context = caller.context();
    LogonInfo logon;
    logon.userId = context.userId;
    logon.userName = context.sessionUser.isEmpty() ? context.userName : context.sessionUser;
    logon.dba = context.isDba;
    logon.sysdba = context.sysdba;
    logon.dictionary = context.dictionary;
    // The caller's session outlives this one: it keeps the database open.
    std::shared_ptr<SampleDatabase> database(std::shared_ptr<SampleDatabase>(), &caller.database());
    m_session = std::make_unique<SampleSession>(database, logon);
    takeIdentity(m_session->context(), context);
    m_session->commandState().plsql = state;
    std::swap(m_caller.commandState().output, m_session->commandState().output);
    if (m_chain.empty())
        m_chain.push_back(&m_caller);
    m_chain.push_back(m_session.get());
}

AutonomousTransaction::~AutonomousTransaction()
{
    m_chain.pop_back();
    if (m_chain.size() == 1)
        m_chain.clear();
    std::swap(m_caller.commandState().output, m_session->commandState().output);
    // Sequences' CURRVAL are the session's, whichever transaction took them.
    m_caller.context().currentValues = m_session->context().currentValues;
    m_session->commandState().plsql.reset();
    if (m_session->inTransaction()) {
        try {
            m_session->rollback();
        } catch (const EDatabaseError&) {
            // closing the session rolls back what is left
        }
    }
    m_session.reset();
}

void AutonomousTransaction::finish()
{
    if (!m_session->inTransaction())
        return;
    m_session->rollback();
    throw OraError(6519, QStringLiteral("active autonomous transaction detected and rolled back"));
}

void CheckAutonomousWrite(const TransactionChain& chain, SampleSession& session,
                          const Translation& translation)
{
    if (chain.empty() || session.inTransaction() || !takesWriteLock(translation))
        return;
    for (SampleSession* below : chain) {
        if (below == &session)
            return;
        if (below->inTransaction())
            throw OraError(60, QStringLiteral("deadlock detected while waiting for resource"));
    }
}

} // namespace sample::plsql
