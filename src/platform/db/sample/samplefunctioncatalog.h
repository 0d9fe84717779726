#pragma once

// The one list of Oracle functions the sample database knows: name, arity, result type and
// how a call becomes SQLite. The translator looks every call up here. Functions that Oracle
// has and the sample database does not take are listed as well, so that they fail as
// unimplemented features instead of unknown names.

#include <QString>

#include <vector>

namespace sample {

namespace translator {
struct FunctionCall;
struct Out;
} // namespace translator

enum class FunctionKind {
    Scalar,
    Aggregate,
    Unimplemented,          // ORA-03001 "function NAME"
    UnimplementedAggregate, // ORA-03001 "aggregate NAME"
};

// What an argument is converted to before the call.
enum class ArgumentKind { Text, Number, Date, AsIs };

// The result type, when the function alone decides it.
enum class ResultKind { Number, Varchar2, Date, Raw, FromArguments };

struct OracleFunction
{
    QString name;
    FunctionKind kind = FunctionKind::Scalar;
    int minArguments = 0;
    int maxArguments = 0; // -1: no upper bound
    // Argument conversions in order; the last one covers any further arguments.
    std::vector<ArgumentKind> arguments;
    ResultKind result = ResultKind::FromArguments;
    int resultSize = 0; // VARCHAR2 and RAW results: the size in bytes
    // The SQLite function of a plain call: its converted arguments in order, the result as
    // described above. Empty when `translate` builds the call.
    QString sqliteFunction;
    translator::Out (*translate)(translator::FunctionCall& call) = nullptr;
};

// The function of an (unqualified, upper-case) name, or null when Oracle has no such function
// as far as the sample database knows.
const OracleFunction* FindOracleFunction(const QString& name);
const std::vector<OracleFunction>& OracleFunctions();

} // namespace sample
