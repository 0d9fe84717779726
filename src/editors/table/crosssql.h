#pragma once

// The dictionary statements of the cross-reference page. Owner, name and type are always
// bound (:OWNER, :NAME or :TABLE_NAME, :TYPE), never put into the text.

#include <QString>

// Whether the dictionary base tables can be read: the statement opens for a user allowed to
// read SYS.USER$. It reads no column of the table, so no password hash leaves the server.
QString CrossDbaTableProbeSql();

// What depends on what, from the dictionary base tables, with the columns of
// ALL_DEPENDENCIES (OWNER, NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE)
// and every schema's objects.
QString CrossBaseTableDependencies();

// What the object refers to (REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, TYPE, NAME),
// its indexes among them when it is a table or cluster; from the base tables when
// `baseTables`, else from ALL_DEPENDENCIES.
QString CrossReferencesSql(bool baseTables);

// The distinct objects (OWNER, NAME, TYPE) that refer to the object.
QString CrossReferencedBySql(bool baseTables);

// Whether a package has a body (bound :OWNER, :NAME).
QString CrossPackageBodySql();
