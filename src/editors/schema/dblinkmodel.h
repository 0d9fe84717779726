#pragma once

// A database link as the dictionary holds it and as the database link editor shows it.

#include <QString>

#include <optional>

class TqzObjectSession;

struct TqzDBLinkDef
{
    bool Public = false;
    QString Owner; // "PUBLIC" for a public link
    QString Name;
    QString User;     // the remote user, "CURRENT_USER", or empty
    QString Password; // never in the dictionary: ten blanks for a loaded link
    QString Using;    // the connect string

    bool operator==(const TqzDBLinkDef&) const = default;
};

// What the password box shows for a link read from the dictionary.
QString LoadedLinkPassword();

// The link's user and host: from DBA_DB_LINKS for a DBA, else ALL_DB_LINKS.
QString DBLinkQuery(bool dbaMode);
// The link, or nothing when there is none of that owner and name.
std::optional<TqzDBLinkDef> LoadDBLink(TqzObjectSession& session, const QString& owner, const QString& name);
// The name under which the database stored a link created as `name`: the name itself, or the
// name followed by "." and the database's domain. Empty when the owner has no such link.
QString LoadStoredLinkName(TqzObjectSession& session, const QString& owner, const QString& name);
