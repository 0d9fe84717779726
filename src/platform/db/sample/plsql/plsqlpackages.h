#pragma once

// Oracle's own packages that the PL/SQL runner carries out in their own files: each takes a
// call through PackageCall and gives the member's value (NULL for a procedure).

#include "platform/db/sample/plsql/plsqlvalue.h"

class SampleSession;

namespace sample::plsql {

// One call of a package member, as the runner hands it over.
class PackageCall
{
public:
    virtual ~PackageCall() = default;
    virtual const QString& member() const = 0;
    virtual bool hasArguments() const = 0; // "PKG.X()" or "PKG.X(a)" rather than "PKG.X"
    virtual size_t count() const = 0;
    virtual const QString& argumentName(size_t i) const = 0; // upper case; empty when positional
    virtual Value argument(size_t i) = 0;                    // evaluated
    virtual QString declaredBase(size_t i) = 0;              // a variable's base type ("CLOB")
    virtual void assign(size_t i, Value value) = 0;          // an OUT or IN OUT argument
    virtual SampleSession& session() = 0;
    [[noreturn]] virtual void wrongArguments() = 0;   // PLS-00306
    [[noreturn]] virtual void undeclaredMember() = 0; // PLS-00302
};

using PackageFunction = Value (*)(PackageCall& call);

// The package of that (upper-case) name, or null.
PackageFunction BuiltinPackage(const QString& name);

Value DbmsLob(PackageCall& call);

// What a LOB selected into a variable points at: the row of a single-table query, a temporary
// LOB for an expression, else a locator marked untraced (writing through it is refused).
LobLocator StoredLobLocator(SampleSession& session, const QString& sql,
                            const std::vector<qzdb::BindVariable>& binds, size_t column);

} // namespace sample::plsql
