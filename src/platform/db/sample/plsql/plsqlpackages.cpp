#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

namespace sample::plsql {

QString PackageCall::declaredBase(size_t i)
{
    const TypeP type = declaredType(i);
    return type ? type->base : QString();
}

Value ScalarValue(const QVariant& scalar)
{
    Value v;
    v.scalar = scalar;
    return v;
}

PackageFunction BuiltinPackage(SampleSession& session, const QString& owner, const QString& name)
{
    // Oracle's packages, named alone or under SYS.
    static const std::pair<QLatin1String, PackageFunction> sys[] = {
        {QLatin1String("DBMS_LOB"), DbmsLob},
        {QLatin1String("DBMS_OUTPUT"), DbmsOutput},
        {QLatin1String("DBMS_STATS"), DbmsStats},
        {QLatin1String("DBMS_SYSTEM"), DbmsSystem},
        {QLatin1String("DBMS_SESSION"), DbmsSession},
        {QLatin1String("DBMS_LOCK"), DbmsLock},
        {QLatin1String("DBMS_DEBUG"), DbmsDebug},
        {QLatin1String("DBMS_SCHEDULER"), DbmsScheduler},
        {QLatin1String("DBMS_CREDENTIAL"), DbmsCredential},
    };
    if (owner.isEmpty() || owner == QLatin1String("SYS")) {
        for (const auto& [package, function] : sys)
            if (name == package)
                return function;
        return nullptr;
    }
    // A managed instance's own package, under its owner's name.
    if (owner == QLatin1String("RDSADMIN") && name == QLatin1String("RDSADMIN_UTIL") &&
        session.database().knobs().rds)
        return RdsadminUtil;
    return nullptr;
}

} // namespace sample::plsql
