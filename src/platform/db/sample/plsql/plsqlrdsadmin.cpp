// RDSADMIN.RDSADMIN_UTIL of a managed instance: its master user's ways to make a directory,
// kill a session and manage the redo logs.

#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/samplealtersystem.h"
#include "platform/db/sample/instance/sampleredologs.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::plsql {

Value RdsadminUtil(PackageCall& call)
{
    SampleSession& session = call.session();
    const QString& name = call.member();
    if (name == QLatin1String("CREATE_DIRECTORY")) {
        if (call.count() != 1)
            call.wrongArguments();
        ddl::Cursor text(call.textOf(call.argument(0).scalar));
        const QString directory = text.name();
        text.expectEnd();
        ddl::CreateRdsDirectory(session, directory);
        return Value();
    }
    if (name == QLatin1String("KILL")) {
        if (call.count() != 2)
            call.wrongArguments();
        const QString sid = call.textOf(call.argument(0).scalar).trimmed();
        const QString serial = call.textOf(call.argument(1).scalar).trimmed();
        // Whole numbers only; anything else is an invalid session id.
        bool sidOk = false;
        bool serialOk = false;
        const int sidValue = sid.toInt(&sidOk);
        const int serialValue = serial.toInt(&serialOk);
        if (!sidOk || !serialOk)
            throw OraError(26, QStringLiteral("missing or invalid session ID"));
        KillSessionOnManagedInstance(session, sidValue, serialValue);
        return Value();
    }
    QList<qint64> numbers;
    for (size_t i = 0; i < call.count(); ++i)
        numbers << OraWholeCount(call.textOf(call.argument(i).scalar).toDouble());
    if (!ExecuteRdsLogfileCall(session, name, numbers))
        call.unsupported();
    return Value();
}

} // namespace sample::plsql
