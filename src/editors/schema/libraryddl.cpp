#include "editors/schema/libraryddl.h"

#include "browser/qzobjectsession.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

TqzBoundQuery LibraryQuery(int dbVer, int ociVersion, const QString& owner, const QString& name)
{
    const QString head = QStringLiteral("SELECT FILE_SPEC FROM ALL_LIBRARIES WHERE OWNER = ");
    if (NamesAsLiterals(dbVer, ociVersion))
        return {head + QuoteLiteral(owner) + QStringLiteral(" AND LIBRARY_NAME = ") + QuoteLiteral(name), {}};
    return {head + QStringLiteral(":OWNER AND LIBRARY_NAME = :NAME"), {owner, name}};
}

std::optional<QString> LoadLibraryFile(TqzObjectSession& session, const QString& owner, const QString& name)
{
    const TqzBoundQuery bound = LibraryQuery(session.DBVer, OCIVersion, owner, name);
    TqzQuery* query = session.OpenSQLWithParams(bound.Sql, bound.Params);
    std::optional<QString> file;
    if (!query->eof())
        file = query->fields(0).asString();
    query->close();
    return file;
}

QStringList LibraryCreateLines(const QString& prefix, const QString& name, const QString& filePath,
                               bool replace)
{
    return {(replace ? QStringLiteral("CREATE OR REPLACE LIBRARY ") : QStringLiteral("CREATE LIBRARY ")) +
                prefix + QuoteIdentifier(name),
            QStringLiteral("AS ") + QuoteLiteral(filePath), QStringLiteral("/")};
}

QStringList LibraryDropLines(const QString& owner, const QString& name)
{
    return {QStringLiteral("DROP LIBRARY ") + QuoteIdentifier(owner) + QLatin1Char('.') +
                QuoteIdentifier(name),
            QStringLiteral("/")};
}
