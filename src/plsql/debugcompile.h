#pragma once

// The objects a debug run compiles with debug information before it starts, and the
// statements that compile them: the program alone (a package's header before its
// body) or the program with everything it depends on, the deepest dependencies first.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TqzQuery;

struct TCompileObject
{
    int nRefLevel = 0; // 0 the program itself, one more per dependency step
    QString sOwner;
    QString sName;
    QString sTypeName; // the Oracle object type name, such as PACKAGE BODY
    QString sLinkName;
    QString sDependency;
};
using TAryCompileObj = std::vector<TCompileObject>;

// The objects one object references: REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE per row.
using TDependencyRows = std::vector<QStringList>;
using TDependencyReader = std::function<TDependencyRows(const TCompileObject& item)>;

// The query of an object's dependencies (binds P_OWNER, P_NAME, P_TYPE).
QString DependencySQL();
// Runs DependencySQL for the item on the query's connection.
TDependencyRows ReadDependencies(TqzQuery& query, const TCompileObject& item);

// Appends Item's dependencies, one level deeper, each followed by its own. An object whose
// dependencies are already listed is listed again but not expanded, so cycles end.
void GetDependencies(const TDependencyReader& read, const TCompileObject& item, TAryCompileObj& list);

// The compile list for a debug run; empty when neither choice is on.
TAryCompileObj MakeCompileList(const TCompileObject& program, bool recompile, bool compileAll,
                               const TDependencyReader& read);

// The statements, from the deepest level up to 0 and in list order within a level: each
// object's plain statement, then its debug statement. `dbVersion` as 70300 for 7.3.
QStringList CompileStatements(const TAryCompileObj& list, int dbVersion);
