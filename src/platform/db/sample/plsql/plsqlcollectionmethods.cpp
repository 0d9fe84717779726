#include "platform/db/sample/plsql/plsqlcollectionmethods.h"

namespace sample::plsql {

namespace {

struct CollectionMethod
{
    const char* name;
    bool function; // else a procedure
    size_t minArgs, maxArgs;
};

const CollectionMethod* findMethod(const QString& name)
{
    static const CollectionMethod methods[] = {
        {"COUNT", true, 0, 0},  {"FIRST", true, 0, 0},   {"LAST", true, 0, 0},  {"LIMIT", true, 0, 0},
        {"EXISTS", true, 1, 1}, {"NEXT", true, 1, 1},    {"PRIOR", true, 1, 1}, {"EXTEND", false, 0, 2},
        {"TRIM", false, 0, 1},  {"DELETE", false, 0, 2},
    };
    for (const CollectionMethod& m : methods)
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

bool takes(const CollectionMethod& method, Declaration::Collection kind, size_t args)
{
    if (args < method.minArgs || args > method.maxArgs)
        return false;
    const QLatin1String name(method.name);
    if (kind == Declaration::Collection::IndexBy)
        return name != QLatin1String("EXTEND") && name != QLatin1String("TRIM");
    if (kind == Declaration::Collection::Varray && name == QLatin1String("DELETE"))
        return args == 0;
    return true;
}

} // namespace

std::optional<CollectionCallFault> CheckCollectionCall(const QString& name, Declaration::Collection kind,
                                                       size_t args, bool statement)
{
    const CollectionMethod* method = findMethod(name);
    if (!method)
        return CollectionCallFault{302,
                                   QStringLiteral("PLS-00302: component '%1' must be declared").arg(name)};
    if (statement && method->function)
        return CollectionCallFault{
            221, QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(name)};
    if (!statement && !method->function)
        return CollectionCallFault{
            222, QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(name)};
    if (!takes(*method, kind, args))
        return CollectionCallFault{
            306, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name)};
    return std::nullopt;
}

} // namespace sample::plsql
