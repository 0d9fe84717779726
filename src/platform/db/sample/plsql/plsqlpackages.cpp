#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesession.h"

#include <algorithm>

namespace sample::plsql {

QString PackageCall::declaredBase(size_t i)
{
    const TypeP type = declaredType(i);
    return type ? type->base : QString();
}

PackageArguments::PackageArguments(PackageCall& call, std::initializer_list<const char*> names, size_t least)
    : m_call(call)
    , m_slots(names.size(), SIZE_MAX)
{
    std::vector<QString> known;
    for (const char* n : names)
        known.emplace_back(QLatin1String(n));
    for (size_t i = 0; i < call.count(); ++i) {
        const QString& name = call.argumentName(i);
        size_t at = i;
        if (!name.isEmpty()) {
            at = static_cast<size_t>(std::find(known.begin(), known.end(), name) - known.begin());
            if (at >= known.size())
                call.wrongArguments();
        }
        if (at >= m_slots.size() || m_slots[at] != SIZE_MAX)
            call.wrongArguments();
        m_slots[at] = i;
    }
    for (size_t i = 0; i < least; ++i)
        if (m_slots[i] == SIZE_MAX)
            call.wrongArguments();
}

Value ScalarValue(const QVariant& scalar)
{
    Value v;
    v.scalar = scalar;
    return v;
}

namespace {

struct BuiltinEntry
{
    QLatin1String name;
    PackageFunction call;
    PackageTypeFunction type = nullptr;
    PackageFunction set = nullptr; // "PACKAGE.VARIABLE := value"
};

// Oracle's packages, named alone or under SYS; a managed instance's own under its owner.
const BuiltinEntry* builtinEntry(SampleSession& session, const QString& owner, const QString& name)
{
    static const BuiltinEntry sys[] = {
        {QLatin1String("DBMS_LOB"), DbmsLob},
        {QLatin1String("DBMS_OUTPUT"), DbmsOutput},
        {QLatin1String("DBMS_STATS"), DbmsStats},
        {QLatin1String("DBMS_SYSTEM"), DbmsSystem},
        {QLatin1String("DBMS_SESSION"), DbmsSession},
        {QLatin1String("DBMS_LOCK"), DbmsLock},
        {QLatin1String("DBMS_DEBUG"), DbmsDebug, DbmsDebugType, DbmsDebugSet},
        {QLatin1String("DBMS_SCHEDULER"), DbmsScheduler},
        {QLatin1String("DBMS_CREDENTIAL"), DbmsCredential},
    };
    static const BuiltinEntry rdsadmin{QLatin1String("RDSADMIN_UTIL"), RdsadminUtil};
    if (owner.isEmpty() || owner == QLatin1String("SYS")) {
        for (const BuiltinEntry& b : sys)
            if (name == b.name)
                return &b;
        return nullptr;
    }
    // RDSADMIN exists on RDS only.
    if (owner == QLatin1String("RDSADMIN") && name == rdsadmin.name && session.database().knobs().rds)
        return &rdsadmin;
    return nullptr;
}

} // namespace

PackageFunction BuiltinPackage(SampleSession& session, const QString& owner, const QString& name)
{
    const BuiltinEntry* b = builtinEntry(session, owner, name);
    return b ? b->call : nullptr;
}

PackageFunction BuiltinPackageSetter(SampleSession& session, const QString& owner, const QString& name)
{
    const BuiltinEntry* b = builtinEntry(session, owner, name);
    return b ? b->set : nullptr;
}

TypeP BuiltinPackageType(SampleSession& session, const QString& owner, const QString& package,
                         const QString& name)
{
    const BuiltinEntry* b = builtinEntry(session, owner, package);
    return b && b->type ? b->type(name) : nullptr;
}

} // namespace sample::plsql
