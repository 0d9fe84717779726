#pragma once

// DBMS_SCHEDULER and DBMS_CREDENTIAL for the PL/SQL runner: each call checks its arguments
// as Oracle does and changes the scheduler catalog in a transaction of its own (the calls
// commit, as on the server).

#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

namespace sample {
class SampleSession;
}

namespace sample::scheduler {

// The arguments of a call as the runner evaluated them: name (empty when positional) and
// value (NULL invalid, bool for BOOLEAN, numbers, text, QDateTime).
using Arguments = std::vector<std::pair<QString, QVariant>>;

// Whether the package exists on the session's server version (DBMS_SCHEDULER from 10.1,
// DBMS_CREDENTIAL from 12.1.0.2); the runner reports other names as undeclared.
bool HasPackage(SampleSession& session, const QString& package);

// Whether the package has a procedure of that name (else PLS-00302).
bool HasProcedure(const QString& package, const QString& procedure);

// A package constant (DBMS_SCHEDULER.LOGGING_RUNS ...), if the name is one.
std::optional<QVariant> Constant(const QString& package, const QString& name);

// Runs PACKAGE.PROCEDURE. Throws EDatabaseError with Oracle's error, or ORA-06550 with
// PLS-00306 when the arguments do not fit the procedure (`wrongArguments` names it).
void Call(SampleSession& session, const QString& package, const QString& procedure,
          const Arguments& arguments);

// Thrown for arguments that fit no form of the procedure; the runner reports PLS-00306.
struct WrongArguments
{
    QString procedure;
};

} // namespace sample::scheduler
