#pragma once

// The statements of the synonym editor: pure text, each statement followed by a line "/".

#include "editors/schema/synonymmodel.h"

#include <QString>
#include <QStringList>

// Servers from 9.2 on replace a synonym in one statement, so a changed synonym is never left
// dropped by a failing CREATE.
bool ServerReplacesSynonyms(int dbVer);

// CREATE [OR REPLACE] [PUBLIC] SYNONYM, the FOR clause on its own line beginning with a blank.
// `ownPrefix` and `targetPrefix` are the schema prefixes the caller chose for the synonym and
// for its target.
QStringList SynonymCreateLines(const TqzSynonymDef& def, const QString& ownPrefix,
                               const QString& targetPrefix, bool orReplace);
// DROP SYNONYM with its schema, or DROP PUBLIC SYNONYM for the owner PUBLIC.
QStringList SynonymDropLines(const QString& owner, const QString& name);
