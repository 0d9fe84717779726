/*
 * Lets a privileged session work on another schema's objects: it runs a DDL statement in a session
 * opened for the owner, and reads or builds the stored text of a database link's password. The two
 * session functions share one role test, which comes before the commit and before the password is
 * read; only an owner reading its own link skips it. The stored text is a fixed prefix followed by
 * hexadecimal, so the function that builds it and the one that recognises it must change together.
 */
#include "platform/db/sample/ddl/sampleownerddl.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/scheduler/schedulerrun.h"

#include <algorithm>
#include <iterator>

namespace sample {

namespace {

const QString kPrefix = QStringLiteral("06");

// The DBA role (or SYSDBA), or one of the roles, enabled in the session.
bool HoldsRole(SampleSession& session, const QString& role, const QString& dataPumpRole)
{
    const SessionContext& ctx = session.context();
    if (ctx.isDba || ctx.sysdba)
        return true;
    ddl::Sql held(session.connection(),
                  EnabledRolesCte(ctx, QStringLiteral("?1")) +
                      QStringLiteral("SELECT 1 FROM \"$R\" WHERE N IN ('DBA', ?2, ?3)"));
    // The query text numbers its parameters: ?1 is handed to the roles CTE for the user name, ?2
    // and ?3 are the two accepted roles.
    held.bind(1, ctx.userName).bind(2, role).bind(3, dataPumpRole);
    return held.step();
}

EDatabaseError Insufficient()
{
    return OraError(1031, QStringLiteral("insufficient privileges"));
}

} // namespace

void RunDdlAsOwner(SampleSession& importer, const QString& owner, const QString& statement)
{
    if (!HoldsRole(importer, QStringLiteral("IMP_FULL_DATABASE"),
                   QStringLiteral("DATAPUMP_IMP_FULL_DATABASE")))
        throw Insufficient();
    {
        // Only the first word is tested, and before the commit, so a rejected statement leaves the
        // importer's transaction open.
        ddl::Cursor c(statement);
        static const char* const words[] = {"CREATE", "ALTER", "DROP", "COMMENT", "GRANT", "REVOKE"};
        if (std::none_of(std::begin(words), std::end(words), [&](const char* w) { return c.at(w); }))
            throw OraError(900, QStringLiteral("invalid SQL statement"));
    }
    importer.commit();
    const std::unique_ptr<SampleSession> own =
        scheduler::OwnerSession(importer.database(), importer.connection(), owner);
    SampleSession::Result result;
    own->execute(statement, *own->translate(statement), {}, 0, result);
}

QString StoredLinkPassword(SampleSession& exporter, const QString& owner, const QString& link)
{
    if (owner != exporter.context().userName && !HoldsRole(exporter, QStringLiteral("EXP_FULL_DATABASE"),
                                                           QStringLiteral("DATAPUMP_EXP_FULL_DATABASE")))
        throw Insufficient();
    ddl::Sql find(exporter.connection(),
                  QStringLiteral("SELECT P.PASSWORDX FROM \"SYS$LINKPWD\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                                 "P.OBJ_ID WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 'DATABASE LINK'"));
    find.bind(1, owner).bind(2, link);
    // A link that does not exist gives the same empty string as one without a password.
    return find.step() ? find.text(0) : QString();
}

namespace ddl {

QString LinkPasswordValues(SampleDatabase& database, const QString& password)
{
    const auto [salt, hash] = database.passwordRecord(password);
    return kPrefix + QString::fromLatin1((salt + hash).toHex().toUpper());
}

bool IsLinkPasswordValues(const QString& text)
{
    // "06AB" passes; "06" has nothing after the prefix, "06A" has an odd length, and "06ab" fails
    // on its lower-case digits.
    if (!text.startsWith(kPrefix) || text.size() <= kPrefix.size() || text.size() % 2 != 0)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar ch) {
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
               (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
    });
}

} // namespace ddl

} // namespace sample
