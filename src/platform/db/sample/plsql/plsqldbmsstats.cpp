// DBMS_STATS: gathering and deleting statistics, carried out by the statistics' own code.

#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"

namespace sample::plsql {

Value DbmsStats(PackageCall& call)
{
    std::vector<std::pair<QString, QVariant>> args;
    for (size_t i = 0; i < call.count(); ++i)
        args.emplace_back(call.argumentName(i), call.argument(i).scalar);
    switch (ddl::CallDbmsStats(call.session(), call.member(), args)) {
    case ddl::DbmsStatsCall::Unknown:
        call.undeclaredMember();
    case ddl::DbmsStatsCall::WrongArguments:
        call.wrongArguments();
    case ddl::DbmsStatsCall::Done:
        break;
    }
    return Value();
}

} // namespace sample::plsql
