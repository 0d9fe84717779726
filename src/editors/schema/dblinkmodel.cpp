#include "editors/schema/dblinkmodel.h"

#include "browser/qzobjectsession.h"
#include "platform/db/qzquery.h"

namespace {

const QString kPublic = QStringLiteral("PUBLIC");
constexpr int kLoadedPasswordLength = 10;

} // namespace

QString LoadedLinkPassword()
{
    return QString(kLoadedPasswordLength, QLatin1Char(' '));
}

QString DBLinkQuery(bool dbaMode)
{
    return QStringLiteral("SELECT USERNAME, HOST FROM ") +
           (dbaMode ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
           QStringLiteral(" WHERE OWNER = :OWNER AND DB_LINK = :NAME");
}

std::optional<TqzDBLinkDef> LoadDBLink(TqzObjectSession& session, const QString& owner, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(DBLinkQuery(session.DBAMODE), {owner, name});
    std::optional<TqzDBLinkDef> def;
    if (!query->eof()) {
        def.emplace();
        def->Public = owner == kPublic;
        def->Owner = owner;
        def->Name = name;
        def->User = query->fields(0).asString();
        def->Password = LoadedLinkPassword();
        def->Using = query->fields(1).asString();
    }
    query->close();
    return def;
}

QString LoadStoredLinkName(TqzObjectSession& session, const QString& owner, const QString& name)
{
    const QString sql = QStringLiteral("SELECT DB_LINK FROM ") +
                        (session.DBAMODE ? QStringLiteral("DBA_DB_LINKS") : QStringLiteral("ALL_DB_LINKS")) +
                        QStringLiteral(" WHERE OWNER = :OWNER");
    TqzQuery* query = session.OpenSQLWithParams(sql, {owner});
    // The server adds its domain to a name without one; an unquoted name is stored in upper
    // case. The exact name wins over one that only matches that way.
    QString found;
    int rank = 0;
    for (; !query->eof(); query->next()) {
        const QString stored = query->fields(0).asString();
        int match = 0;
        if (stored == name)
            match = 4;
        else if (stored == name.toUpper())
            match = 3;
        else if (stored.startsWith(name + QLatin1Char('.')))
            match = 2;
        else if (stored.startsWith(name.toUpper() + QLatin1Char('.')))
            match = 1;
        if (match > rank) {
            rank = match;
            found = stored;
        }
    }
    query->close();
    return found;
}
