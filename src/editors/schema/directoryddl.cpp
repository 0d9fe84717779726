#include "editors/schema/directoryddl.h"

#include "browser/qzobjectsession.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

const QString kHead =
    QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE OWNER = 'SYS' AND DIRECTORY_NAME = ");

} // namespace

TqzBoundQuery DirectoryQuery(int dbVer, int ociVersion, const QString& name)
{
    if (NamesAsLiterals(dbVer, ociVersion))
        return {kHead + QuoteLiteral(name), {}};
    return {kHead + QStringLiteral(":NAME"), {name}};
}

std::optional<QString> LoadDirectoryPath(TqzObjectSession& session, const QString& name)
{
    const TqzBoundQuery bound = DirectoryQuery(session.DBVer, OCIVersion, name);
    TqzQuery* query = session.OpenSQLWithParams(bound.Sql, bound.Params);
    std::optional<QString> path;
    if (!query->eof())
        path = query->fields(0).asString();
    query->close();
    return path;
}

QStringList DirectoryCreateLines(const QString& name, const QString& path, bool replace, bool rds)
{
    if (rds) {
        // The name goes into the call as the directory's identifier inside a string literal.
        return {QStringLiteral("BEGIN"),
                QStringLiteral("  RDSADMIN.RDSADMIN_UTIL.CREATE_DIRECTORY(") +
                    QuoteLiteral(QuoteIdentifier(name)) + QStringLiteral(");"),
                QStringLiteral("END;"), QStringLiteral("/")};
    }
    return {(replace ? QStringLiteral("CREATE OR REPLACE DIRECTORY ") : QStringLiteral("CREATE DIRECTORY ")) +
                QuoteIdentifier(name),
            QStringLiteral("AS ") + QuoteLiteral(path), QStringLiteral("/")};
}

QStringList DirectoryDropLines(const QString& name)
{
    return {QStringLiteral("DROP DIRECTORY ") + QuoteIdentifier(name), QStringLiteral("/")};
}
