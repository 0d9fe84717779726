// DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(sid, serial#, sql_trace): SYS alone may run it.

#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

namespace sample::plsql {

Value DbmsSystem(PackageCall& call)
{
    SampleSession& session = call.session();
    if (session.context().userName != QLatin1String("SYS") ||
        call.member() != QLatin1String("SET_SQL_TRACE_IN_SESSION"))
        call.undeclared(QStringLiteral("DBMS_SYSTEM.") + call.member());
    if (call.count() != 3)
        call.wrongArguments();
    const QVariant sid = call.numberOf(call.argument(0).scalar);
    const QVariant serial = call.numberOf(call.argument(1).scalar);
    const QVariant on = call.argument(2).scalar;
    if (on.typeId() != QMetaType::Bool)
        call.wrongArguments();
    instance::SetSqlTraceInSession(session.database().registry(), sid.toInt(), serial.toInt(), on.toBool());
    return Value();
}

} // namespace sample::plsql
