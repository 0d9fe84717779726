#pragma once

// A synonym as the dictionary holds it and as the synonym editor shows it, with the lookup of
// the kind of object it stands for.

#include "editors/table/schemaquery.h"

#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

struct TqzSynonymDef
{
    bool Public = false;
    QString Owner; // "PUBLIC" for a public synonym
    QString Name;
    QString TableOwner;
    QString TableName;
    QString DBLink; // empty for a local target
    QString Type;   // the target's object type, empty when unknown

    bool operator==(const TqzSynonymDef&) const = default;
};

// The kinds of target the editor offers, in the order offered; TYPE from version 8.0.
QStringList SynonymTargetTypes(int dbVer);

// The synonym's target: from DBA_SYNONYMS for a DBA, else ALL_SYNONYMS. From database
// version 12.1, with a client of version 9 or later, owner and name stand in the text as
// literals instead of parameters.
TqzBoundQuery SynonymQuery(bool dbaMode, int dbVer, int ociVersion, const QString& owner,
                           const QString& name);
// The types of the objects of an owner and name, bound owner first.
QString SynonymTargetTypeQuery();

// The synonym with its target's type, the first type the target's rows give that `types`
// offers (empty when none does); nothing when there is no such synonym. The type is looked
// up locally even for a target behind a database link.
std::optional<TqzSynonymDef> LoadSynonym(TqzObjectSession& session, const QString& owner,
                                         const QString& name);
QString LoadSynonymTargetType(TqzObjectSession& session, const QString& tableOwner, const QString& tableName,
                              const QStringList& types);
