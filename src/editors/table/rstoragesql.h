#pragma once

#include "editors/table/rstoragemodel.h"

#include <QStringList>

// The storage part of CREATE statements and the ALTER statements of storage changes, built
// from the frame's values alone. Clause builders append one clause per line and leave the
// statement head and its end to their caller; statement builders end each statement with a
// line holding only "/".

// Where the text goes and which clauses the script options let through.
struct TStorageSqlContext
{
    int objType = 0;
    QString schema;
    QString objectName;
    // The partitioning of the table an index belongs to.
    TStorageType baseMode = ptNormal;
    // A visible window (true) or DDL output (false).
    bool showMode = true;
    // In a window: whether storage clauses are written at all.
    bool showStorageSource = true;
    // In DDL output: the script options.
    bool optPct = true;
    bool optTrn = true;
    bool optTBS = true;
    bool optStorage = true;
    bool optCacheLog = true;
    int dbVerEx = 0;
};

// The In-Memory clause text of a record cut into lines: blank pieces dropped, INMEMORY and
// NO INMEMORY as they are, every other item indented by four blanks.
QStringList SplitInMemoryText(const QString& text);

// The storage clauses of a CREATE statement.
void BuildStorageCreate(const TStorageState& state, const TStorageSqlContext& context, QStringList& source);

// Clauses for changed object-level attributes, for the owner's own ALTER statement.
void BuildStorageAlterN(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, QStringList& source);
// Statements for changed, renamed and added partitions and subpartitions.
void BuildStorageAlterP(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, QStringList& source);
// ALTER TABLE ... MOVE statements that rebuild the segments with the settings shown.
void BuildStorageAlterM(const TStorageState& saved, const TStorageState& current,
                        const TStorageSqlContext& context, bool moveOnline, QStringList& source);
