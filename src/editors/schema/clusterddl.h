#pragma once

// The statements of the cluster editor: pure text from the definition and the clauses of
// the storage frame, one clause a line, each statement followed by a line "/".

#include "editors/schema/clustermodel.h"

#include <QStringList>

#include <optional>

// Only the size and the storage attributes can be altered.
bool ClusterNeedsCreate(const TqzClusterDef& loaded, const TqzClusterDef& edited);

// "SIZE" with the number and the unit letter (none for bytes); empty without a number.
QString ClusterSizeText(const TqzClusterDef& def);

// One key column's line: four blanks, the quoted name padded to a display width of 31 (at
// least one blank after it), the type and its length in brackets, and a comma.
QString ClusterColumnLine(const TqzClusterColumn& column);

// CREATE CLUSTER with `qualifiedName` (the prefix the caller chose), the key columns, INDEX
// or the hash clauses, the size, the storage clauses given and, when `withCache`, CACHE or
// NOCACHE.
QStringList ClusterCreateLines(const TqzClusterDef& def, const QString& qualifiedName,
                               const QStringList& storage, bool withCache);
// ALTER CLUSTER with the size when it changed and the storage clauses given; nothing when
// neither.
QStringList ClusterAlterLines(const TqzClusterDef& loaded, const TqzClusterDef& edited,
                              const QStringList& storageAlter, const QString& schema, const QString& name);
QStringList ClusterDropLines(const QString& schema, const QString& name);
// The delete command's statement: INCLUDING TABLES, and CASCADE CONSTRAINTS only with it.
QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables,
                               bool cascade);

// The first key-column row (from 0) that a compile refuses, with its message and the column
// to focus (0 name, 1 type, 2 length); row -1 with the message when no column has a name.
struct TqzClusterColumnFault
{
    int Row = -1;
    int Col = 0;
    QString Message;
};
std::optional<TqzClusterColumnFault> CheckClusterColumns(const QList<TqzClusterColumn>& rows);
