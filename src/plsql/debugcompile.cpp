#include "plsql/debugcompile.h"

#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <QSet>

#include <algorithm>

namespace {

QString keyOf(const TCompileObject& item)
{
    return item.sOwner + QLatin1Char('\x1f') + item.sName + QLatin1Char('\x1f') + item.sTypeName;
}

void collect(const TDependencyReader& read, const TCompileObject& item, TAryCompileObj& list,
             QSet<QString>& expanded)
{
    expanded.insert(keyOf(item));
    TAryCompileObj gathered;
    for (const QStringList& row : read(item)) {
        TCompileObject dep;
        dep.nRefLevel = item.nRefLevel + 1;
        dep.sOwner = row.value(0);
        dep.sName = row.value(1);
        dep.sTypeName = row.value(2);
        // A package's body is what runs; a body's own package header stays the header.
        const bool ownSpec = item.sTypeName == QLatin1String("PACKAGE BODY") && dep.sOwner == item.sOwner &&
                             dep.sName == item.sName;
        if (dep.sTypeName == QLatin1String("PACKAGE") && !ownSpec)
            dep.sTypeName = QStringLiteral("PACKAGE BODY");
        gathered.push_back(dep);
    }
    for (const TCompileObject& dep : gathered) {
        list.push_back(dep);
        if (!expanded.contains(keyOf(dep)))
            collect(read, dep, list, expanded);
    }
}

QString qualified(const TCompileObject& item)
{
    return QuoteIdentifier(item.sOwner) + QLatin1Char('.') + QuoteIdentifier(item.sName);
}

} // namespace

QString DependencySQL()
{
    return QStringLiteral("SELECT REFERENCED_OWNER , REFERENCED_NAME , REFERENCED_TYPE FROM ALL_DEPENDENCIES "
                          "WHERE 0 = 0 AND OWNER = :P_OWNER AND NAME = :P_NAME AND TYPE = :P_TYPE AND "
                          "REFERENCED_OWNER NOT IN('SYS', 'SYSTEM', 'SYSMAN', 'PUBLIC')");
}

TDependencyRows ReadDependencies(TqzQuery& query, const TCompileObject& item)
{
    query.close();
    query.setSQL(DependencySQL());
    const bool narrow = OCIVersion < 900000000;
    auto bind = [&](const char* name, const QString& value) {
        TqzParam& p = query.paramByName(QLatin1String(name));
        if (narrow)
            p.setAsString(value);
        else
            p.setAsWideString(value);
    };
    bind("P_OWNER", item.sOwner);
    bind("P_NAME", item.sName);
    bind("P_TYPE", item.sTypeName);
    TDependencyRows rows;
    query.open();
    while (!query.eof()) {
        rows.push_back({query.fields(0).asString(), query.fields(1).asString(), query.fields(2).asString()});
        query.next();
    }
    query.close();
    return rows;
}

void GetDependencies(const TDependencyReader& read, const TCompileObject& item, TAryCompileObj& list)
{
    QSet<QString> expanded;
    collect(read, item, list, expanded);
}

TAryCompileObj MakeCompileList(const TCompileObject& program, bool recompile, bool compileAll,
                               const TDependencyReader& read)
{
    TAryCompileObj list;
    if (!recompile && !compileAll)
        return list;
    TCompileObject first = program;
    first.nRefLevel = 0;
    first.sLinkName.clear();
    first.sDependency.clear();
    const bool package = first.sTypeName == QLatin1String("PACKAGE");
    if (package)
        first.sTypeName = QStringLiteral("PACKAGE BODY");
    list.push_back(first);
    if (compileAll) {
        GetDependencies(read, first, list);
    } else if (package) {
        TCompileObject header = first;
        header.nRefLevel = 1;
        header.sTypeName = QStringLiteral("PACKAGE");
        list.push_back(header);
    }
    return list;
}

QStringList CompileStatements(const TAryCompileObj& list, int dbVersion)
{
    int top = 0;
    for (const TCompileObject& item : list)
        top = std::max(top, item.nRefLevel);
    QStringList statements;
    for (int level = top; level >= 0; --level)
        for (const TCompileObject& item : list) {
            if (item.nRefLevel != level)
                continue;
            const QString o = qualified(item);
            const QString& type = item.sTypeName;
            auto both = [&](const QString& kind, const QString& plain, const QString& debug) {
                statements << QStringLiteral("ALTER %1 %2 COMPILE%3").arg(kind, o, plain);
                statements << QStringLiteral("ALTER %1 %2 COMPILE%3").arg(kind, o, debug);
            };
            if (type == QLatin1String("VIEW"))
                statements << QStringLiteral("ALTER VIEW %1 COMPILE").arg(o);
            else if (type == QLatin1String("JAVA SOURCE"))
                statements << QStringLiteral("ALTER JAVA SOURCE %1 COMPILE").arg(o);
            else if (type == QLatin1String("JAVA CLASS"))
                statements << QStringLiteral("ALTER JAVA CLASS  %1 COMPILE").arg(o);
            else if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION"))
                both(type, QString(), QStringLiteral(" DEBUG"));
            else if (type == QLatin1String("PACKAGE"))
                both(type, QStringLiteral(" PACKAGE"), QStringLiteral(" DEBUG"));
            else if (type == QLatin1String("PACKAGE BODY"))
                both(QStringLiteral("PACKAGE"), QStringLiteral(" BODY"), QStringLiteral(" DEBUG BODY"));
            else if (type == QLatin1String("TYPE"))
                both(type, QStringLiteral(" SPECIFICATION"), QStringLiteral(" DEBUG"));
            else if (type == QLatin1String("TYPE BODY"))
                both(QStringLiteral("TYPE"), QStringLiteral(" BODY"), QStringLiteral(" DEBUG BODY"));
            else if (type == QLatin1String("TRIGGER")) {
                if (dbVersion >= 70300)
                    statements << QStringLiteral("ALTER TRIGGER %1 COMPILE").arg(o);
                statements << QStringLiteral("ALTER TRIGGER %1 COMPILE DEBUG").arg(o);
            } else if (type == QLatin1String("SYNONYM"))
                statements << QStringLiteral("ALTER SYNONYM %1 COMPILE").arg(o);
            else if (type == QLatin1String("MATERIALIZED VIEW"))
                statements << QStringLiteral("ALTER MATERIALIZED VIEW %1 COMPILE").arg(o);
        }
    return statements;
}
