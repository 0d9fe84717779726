#include "editors/schema/synonymddl.h"

#include "common/qzsub.h"

namespace {

const QString kPublic = QStringLiteral("PUBLIC");
constexpr int kReplaceVersion = 90200;

} // namespace

bool ServerReplacesSynonyms(int dbVer)
{
    return dbVer >= kReplaceVersion;
}

QStringList SynonymCreateLines(const TqzSynonymDef& def, const QString& ownPrefix,
                               const QString& targetPrefix, bool orReplace)
{
    const QString create = orReplace ? QStringLiteral("CREATE OR REPLACE ") : QStringLiteral("CREATE ");
    const QString head = def.Public
                             ? create + QStringLiteral("PUBLIC SYNONYM ") + QuoteIdentifier(def.Name)
                             : create + QStringLiteral("SYNONYM ") + ownPrefix + QuoteIdentifier(def.Name);
    QString target = QStringLiteral(" FOR ") + targetPrefix + QuoteIdentifier(def.TableName);
    if (!TrimBlanksAndControls(def.DBLink).isEmpty())
        target += QLatin1Char('@') + QuoteLinkName(def.DBLink);
    return {head, target, QStringLiteral("/")};
}

QStringList SynonymDropLines(const QString& owner, const QString& name)
{
    const QString statement = owner == kPublic
                                  ? QStringLiteral("DROP PUBLIC SYNONYM ") + QuoteIdentifier(name)
                                  : QStringLiteral("DROP SYNONYM ") + QuoteIdentifier(owner) +
                                        QLatin1Char('.') + QuoteIdentifier(name);
    return {statement, QStringLiteral("/")};
}
