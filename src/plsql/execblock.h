#pragma once

// The statement that runs the program of an execution window's parameter tree, from the
// tree's nodes as plain values (ExecNodes): a query over a table function, or an anonymous
// block that declares PL/SQL variables for what cannot be bound (BOOLEAN, records, tables,
// collections, objects), calls the program positionally and copies the results back into
// bind variables named by the nodes' absolute indexes.

#include "platform/db/qzfieldtype.h"
#include "plsql/execparams.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TqzQuery;

// The program a statement calls.
struct TqzExecTarget
{
    QString Schema;     // as the window shows it
    QString UserName;   // the session's user: the schema is left out when it is this one
    QString Program;    // procedure, function or package
    QString SubProgram; // the package's subprogram; empty for a standalone program
};

struct TqzExecBind
{
    QString Name;
    TParamType Direction = TParamType::ptInputOutput;
    TFieldType DataType = TFieldType::ftWideString;
    QVariant Value;
    int Size = 0;
};

struct TqzExecStatement
{
    QStringList Lines;
    bool CanOpen = false; // a table-function query, opened for its rows
    bool Debug = false;   // ends by switching debugging off
    std::vector<TqzExecBind> Binds;

    // Run by opening it, for rows: a table function's query, or a block whose REF CURSOR's
    // rows become its result.
    bool OpensRows() const;
};

// The program's name in the statement: [schema.]program[.subprogram].
QString ExecProgramName(const TqzExecTarget& target);

// Chooses the statement's shape and builds it with its binds. A date value that does not
// convert raises; nothing else of the values is checked.
TqzExecStatement MakeSQL(const std::vector<TqzExecNode>& nodes, const TqzExecTarget& target, bool debug);
// The anonymous block alone.
TqzExecStatement MakeBlock(const std::vector<TqzExecNode>& nodes, const TqzExecTarget& target, bool debug);

// Puts the statement's text into the query (replacing the text and the parameters) and sets
// the binds.
void ApplyExecStatement(TqzQuery& query, const TqzExecStatement& statement);
