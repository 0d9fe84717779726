#pragma once

// Oracle's own packages that the PL/SQL runner carries out, each in a file of its own: each
// takes a call through PackageCall and gives the member's value (NULL for a procedure).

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
    virtual bool wantsValue() const = 0;   // in an expression rather than a statement of its own
    virtual size_t count() const = 0;
    virtual const QString& argumentName(size_t i) const = 0; // upper case; empty when positional
    virtual Value argument(size_t i) = 0;                    // evaluated
    virtual TypeP declaredType(size_t i) = 0;                // a variable's type; null for others
    QString declaredBase(size_t i);                          // a variable's base type ("CLOB")
    virtual void assign(size_t i, Value value) = 0;          // an OUT or IN OUT argument
    virtual SampleSession& session() = 0;
    virtual QString textOf(const QVariant& scalar) = 0;    // as the runner shows it (NLS formats)
    virtual QVariant numberOf(const QVariant& scalar) = 0; // a NUMBER, or ORA-06502
    virtual void resetPackages() = 0;               // the session's package state goes when the call ends
    virtual const Value* assigned() const = 0;      // "PKG.VARIABLE := value": the value; else null
    [[noreturn]] virtual void wrongArguments() = 0; // PLS-00306
    [[noreturn]] virtual void wrongArguments(const QString& name) = 0; // PLS-00306 naming `name`
    [[noreturn]] virtual void undeclaredMember() = 0;                  // PLS-00302
    [[noreturn]] virtual void undeclared(const QString& name) = 0;     // PLS-00201
    [[noreturn]] virtual void unsupported() = 0;                       // ORA-03001 naming the call as written
    [[noreturn]] virtual void notProcedure() = 0; // PLS-00221: a function called as a statement
    [[noreturn]] virtual void notFunction() = 0;  // PLS-00222: a procedure in an expression
    // ORA-04030 unless the session's memory total (its PL/SQL values, its DBMS_OUTPUT buffer)
    // has room for `bytes` more.
    virtual void needMemory(qint64 bytes) = 0;
};

// The call's arguments by position, named ones put in their place; PLS-00306 for a name the
// member does not take, one given twice, or fewer than `least`.
class PackageArguments
{
public:
    PackageArguments(PackageCall& call, std::initializer_list<const char*> names, size_t least);

    bool given(size_t at) const { return m_slots[at] != SIZE_MAX; }
    Value value(size_t at) { return m_call.argument(m_slots[at]); }
    QVariant scalar(size_t at) { return given(at) ? value(at).scalar : QVariant(); }
    QString base(size_t at) { return m_call.declaredBase(m_slots[at]); }
    void assign(size_t at, Value v) { m_call.assign(m_slots[at], std::move(v)); }

protected:
    PackageCall& m_call;

private:
    std::vector<size_t> m_slots;
};

using PackageFunction = Value (*)(PackageCall& call);
// A type the package declares (a record of DBMS_DEBUG), by its upper-case name; null if none.
using PackageTypeFunction = TypeP (*)(const QString& name);

// The package of that (upper-case) name, or null. `owner`: the schema the call names, empty
// when it names none.
PackageFunction BuiltinPackage(SampleSession& session, const QString& owner, const QString& name);
// What sets the variables of such a package (the call's assigned() value), or null when it has none.
PackageFunction BuiltinPackageSetter(SampleSession& session, const QString& owner, const QString& name);
// PACKAGE.TYPE_NAME of such a package, or null.
TypeP BuiltinPackageType(SampleSession& session, const QString& owner, const QString& package,
                         const QString& name);

// A value holding a scalar.
Value ScalarValue(const QVariant& scalar);

Value DbmsLob(PackageCall& call);
Value DbmsOutput(PackageCall& call);
Value DbmsStats(PackageCall& call);
Value DbmsSystem(PackageCall& call);
Value DbmsSession(PackageCall& call); // RESET_PACKAGE, SLEEP
Value DbmsLock(PackageCall& call);    // SLEEP
Value DbmsDebug(PackageCall& call);
Value DbmsDebugSet(PackageCall& call);    // DEFAULT_TIMEOUT
TypeP DbmsDebugType(const QString& name); // PROGRAM_INFO, RUNTIME_INFO
// Whether a block does nothing but call DBMS_DEBUG (DEBUG_OFF, DEFAULT_TIMEOUT ...): the
// debugger's own calls, which a session under the debugger runs without stopping.
bool IsDebuggerBlock(const Block& block);
Value DbmsScheduler(PackageCall& call);
Value DbmsCredential(PackageCall& call);
Value RdsadminUtil(PackageCall& call);

} // namespace sample::plsql
