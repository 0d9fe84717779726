/*
 * Maps an object type code to the statement that recompiles one object. The alter lambda puts the
 * quoted owner and name between a type keyword and a tail, and the switch chooses both. An empty
 * result means there is nothing to run, so callers have to test for it.
 */
#include "browser/objectcompile.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"

namespace {

constexpr int kTriggerCompileVersion = 70300;

} // namespace

QString CompileStatement(int objectType, const QString& owner, const QString& name, int dbVer)
{
    const QString object = QuoteIdentifier(owner) + QLatin1Char('.') + QuoteIdentifier(name);
    const auto alter = [&object](const char* kind, const char* tail) {
        return QStringLiteral("ALTER ") + QLatin1String(kind) + object + QLatin1String(tail);
    };
    switch (objectType) {
    case otView:
        return alter("VIEW ", " COMPILE");
    case otJavaSource:
        return alter("JAVA SOURCE ", " COMPILE");
    case otJavaClass:
        return alter("JAVA CLASS  ", " COMPILE");
    case otProcedure:
        return alter("PROCEDURE ", " COMPILE");
    case otFunction:
        return alter("FUNCTION ", " COMPILE");
    case otPackage:
        // A package and its body share the keyword PACKAGE, so only the tail tells them apart; the
        // same holds for a type and its body.
        return alter("PACKAGE ", " COMPILE PACKAGE");
    case otPackageBody:
        return alter("PACKAGE ", " COMPILE BODY");
    case otType:
        return alter("TYPE ", " COMPILE SPECIFICATION");
    case otTypeBody:
        return alter("TYPE ", " COMPILE BODY");
    case otTrigger:
        // A dbVer of 70300 already gets the statement; 70299 gets the empty string.
        return dbVer >= kTriggerCompileVersion ? alter("TRIGGER ", " COMPILE") : QString();
    case otSynonym:
        // A public synonym has no owner to name: PUBLIC.NAME would be a private synonym of a
        // user called PUBLIC.
        if (owner == QLatin1String("PUBLIC"))
            return QStringLiteral("ALTER PUBLIC SYNONYM ") + QuoteIdentifier(name) +
                   QStringLiteral(" COMPILE");
        return alter("SYNONYM ", " COMPILE");
    case otMaterializedView:
        return alter("MATERIALIZED VIEW ", " COMPILE");
    default:
        return QString();
    }
}
