#pragma once

// Fills the dependency matrix from the dictionary for the objects selected in an object
// window: who refers to them, what they refer to, or their columns by table.

#include "tools/matrixgrid.h"

#include <QList>
#include <QString>

#include <functional>

class TqzQuery;

enum class TMatrixPage {
    Referenced,  // "OBJECT＼被参照": columns are the objects that refer to a selected one
    Referencing, // "OBJECT＼参照": columns are the objects a selected one refers to
    Field,       // "項目＼表": rows are column name and data type, columns the objects
};

struct TMatrixObject
{
    QString Owner;
    QString Name;
    QString TypeName;
    int TypeCode = -1;
};

struct TMatrixSource
{
    // Both on: the dictionary base tables SYS.DEPENDENCY$, OBJ$ and USER$ instead of
    // ALL_DEPENDENCIES.
    bool DbaMode = false;
    bool BaseTables = false;
    int DBVer = 0;
};

// The statement of an object page; parameters by position: owner, name, type name.
QString MatrixObjectSQL(TMatrixPage page, bool baseTables);

// The probe for the base tables (no row is read).
QString MatrixBaseTableProbe();
// True when the session may read SYS.USER$; errors are swallowed.
bool CheckDbaTableAccess(TqzQuery& query);

// Rebuilds the grid for the page; `stop` is asked before each object (its index), true ends
// the walk there. Database errors pass to the caller with what was built so far finished.
// Returns false when stopped.
bool BuildMatrix(TMatrixGrid& grid, TMatrixPage page, const QList<TMatrixObject>& objects, TqzQuery& query,
                 const TMatrixSource& source, const std::function<bool(int index)>& stop);
