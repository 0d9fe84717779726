// DBMS_DEBUG as a block of the debugged session calls it: DEBUG_ON and DEBUG_OFF.

#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/plsql/plsqlpackages.h"

namespace sample::plsql {

Value DbmsDebug(PackageCall& call)
{
    if (!call.hasArguments() && !call.wantsValue()) {
        if (call.member() == QLatin1String("DEBUG_OFF")) {
            debug::DebugOff(call.session());
            return Value();
        }
        if (call.member() == QLatin1String("DEBUG_ON")) {
            debug::DebugOn(call.session());
            return Value();
        }
    }
    call.unsupported();
}

} // namespace sample::plsql
