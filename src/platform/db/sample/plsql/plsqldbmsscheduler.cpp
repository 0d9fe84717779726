// DBMS_SCHEDULER and DBMS_CREDENTIAL: the runner's arguments handed to the scheduler's
// package code.

#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/scheduler/schedulerpackage.h"

namespace sample::plsql {

namespace {

Value schedulerPackage(PackageCall& call, const QString& package)
{
    const QString& name = call.member();
    if (!scheduler::HasPackage(call.session(), package))
        call.undeclared(package + QLatin1Char('.') + name);
    if (!call.hasArguments() && call.wantsValue())
        if (auto constant = scheduler::Constant(package, name))
            return ScalarValue(*constant);
    if (!scheduler::HasProcedure(package, name))
        call.undeclaredMember();
    scheduler::Arguments arguments;
    for (size_t i = 0; i < call.count(); ++i) {
        const Value v = call.argument(i);
        if (v.collection && !v.collection->atomicNull) {
            // A list of records (RUN_CHAIN's step states): each record's fields as texts.
            QVariantList rows;
            for (const auto& [key, item] : v.collection->items) {
                if (!item.record)
                    call.wrongArguments();
                QStringList fields;
                for (const Value& field : item.record->values)
                    fields << field.scalar.toString();
                rows << QVariant(fields);
            }
            arguments.emplace_back(call.argumentName(i), QVariant(rows));
            continue;
        }
        if (v.record || v.collection || v.cursor)
            call.wrongArguments();
        arguments.emplace_back(call.argumentName(i), v.scalar);
    }
    try {
        scheduler::Call(call.session(), package, name, arguments);
    } catch (const scheduler::WrongArguments& w) {
        call.wrongArguments(w.procedure);
    }
    return Value();
}

} // namespace

Value DbmsScheduler(PackageCall& call)
{
    return schedulerPackage(call, QStringLiteral("DBMS_SCHEDULER"));
}

Value DbmsCredential(PackageCall& call)
{
    return schedulerPackage(call, QStringLiteral("DBMS_CREDENTIAL"));
}

} // namespace sample::plsql
