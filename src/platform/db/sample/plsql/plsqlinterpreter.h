#pragma once

// The PL/SQL runner of the sample database: anonymous blocks, stored procedures, functions
// and packages, run from their parsed trees on one session. Package state and the parsed
// units live with the session.

#include "platform/db/sample/samplesession.h"

struct sqlite3_value;
struct sqlite3_context;

namespace sample::plsql {

// Parse errors of a block, as the server reports them when it compiles it.
void CheckBlock(SampleSession& session, const QString& sql);

// Runs an anonymous block; the client's out and in/out binds come back in the result.
void RunBlock(SampleSession& session, const QString& sql, const std::vector<qzdb::BindVariable>& binds,
              int row, SampleSession::Result& result);

// Runs a stored function for a SQL statement (ora_plsql_call): OWNER.NAME or, with a
// package, OWNER.PACKAGE.NAME; dates arrive and leave in their stored text form. `names`:
// the arguments' names where the call names them (name => value), else empty.
QVariant CallStoredFunction(SampleSession& session, const QString& owner, const QString& package,
                            const QString& name, const std::vector<QVariant>& args,
                            const QStringList& names = {});

// Runs a stored function returning a collection for TABLE(f(...)): its elements as rows (an
// object's attributes as columns).
std::vector<std::vector<QVariant>> CallTableFunction(SampleSession& session, const QString& owner,
                                                     const QString& package, const QString& name,
                                                     const std::vector<QVariant>& args);

// Runs a member function of an object type for a SQL statement (ora_plsql_method) on the
// object `self` holds (sampleobjectvalue.h).
QVariant CallMemberFunction(SampleSession& session, const QString& owner, const QString& type,
                            const QString& method, const QString& self, const std::vector<QVariant>& args);

// Registers ora_plsql_call, ora_plsql_method and ora_plsql_rows on a session's connection.
void RegisterSqlCalls(sqlite3* db, SampleSession* session);
void RegisterObjectMethodCalls(sqlite3* db, SampleSession* session);

// A SQL function's argument as the interpreter takes it, and its result as SQL holds it
// (dates in their stored text form).
QVariant SqliteArgument(sqlite3_value* v);
void SqliteResult(sqlite3_context* ctx, const QVariant& v);

} // namespace sample::plsql
