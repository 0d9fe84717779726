#include "editors/schema/synonymmodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

constexpr int kTypesVersion = 80000;

} // namespace

QStringList SynonymTargetTypes(int dbVer)
{
    QStringList types{QStringLiteral("TABLE"), QStringLiteral("VIEW"), QStringLiteral("PROCEDURE"),
                      QStringLiteral("FUNCTION"), QStringLiteral("PACKAGE")};
    if (dbVer >= kTypesVersion)
        types << QStringLiteral("TYPE");
    types << QStringLiteral("SEQUENCE") << QStringLiteral("SYNONYM");
    return types;
}

TqzBoundQuery SynonymQuery(bool dbaMode, int dbVer, int ociVersion, const QString& owner, const QString& name)
{
    const QString head = QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM ") +
                         (dbaMode ? QStringLiteral("DBA_SYNONYMS") : QStringLiteral("ALL_SYNONYMS")) +
                         QStringLiteral(" WHERE OWNER = ");
    if (NamesAsLiterals(dbVer, ociVersion))
        return {head + QuoteLiteral(owner) + QStringLiteral(" AND SYNONYM_NAME = ") + QuoteLiteral(name), {}};
    return {head + QStringLiteral(":AOWNER AND SYNONYM_NAME = :ANAME"), {owner, name}};
}

QString SynonymTargetTypeQuery()
{
    return QStringLiteral(
        "SELECT OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :AOWNER AND OBJECT_NAME = :ANAME");
}

std::optional<TqzSynonymDef> LoadSynonym(TqzObjectSession& session, const QString& owner, const QString& name)
{
    const TqzBoundQuery bound = SynonymQuery(session.DBAMODE, session.DBVer, OCIVersion, owner, name);
    TqzQuery* query = session.OpenSQLWithParams(bound.Sql, bound.Params);
    std::optional<TqzSynonymDef> def;
    if (!query->eof()) {
        def.emplace();
        def->Public = owner == QLatin1String("PUBLIC");
        def->Owner = owner;
        def->Name = name;
        def->TableOwner = query->fields(0).asString();
        def->TableName = query->fields(1).asString();
        def->DBLink = query->fields(2).asString();
    }
    query->close();
    if (def)
        def->Type = LoadSynonymTargetType(session, def->TableOwner, def->TableName,
                                          SynonymTargetTypes(session.DBVer));
    return def;
}

QString LoadSynonymTargetType(TqzObjectSession& session, const QString& tableOwner, const QString& tableName,
                              const QStringList& types)
{
    TqzQuery* query = session.OpenSQLWithParams(SynonymTargetTypeQuery(), {tableOwner, tableName});
    QString type;
    for (; !query->eof(); query->next()) {
        const QString candidate = query->fields(0).asString();
        if (types.contains(candidate)) {
            type = candidate;
            break;
        }
    }
    query->close();
    return type;
}
