#pragma once

// The statements of the materialized view log editor: pure text, one clause a line, each
// statement followed by a line "/".

#include "editors/schema/mvlogmodel.h"

#include <QStringList>

// What the key clauses depend on: the database version.
struct TqzMViewLogVersion
{
    int DBVer = 0;
    int DBVerEx = 0;
};

// The key, the marks, the recorded columns and the new values cannot be altered.
bool MViewLogNeedsCreate(const TqzMViewLogDef& loaded, const TqzMViewLogDef& edited,
                         const TqzMViewLogVersion& v);

// CREATE MATERIALIZED VIEW LOG ON the table (`qualifiedTable` with the prefix the caller
// chose), the storage clauses given and what the log records.
QStringList MViewLogCreateLines(const TqzMViewLogDef& def, const QString& qualifiedTable,
                                const QStringList& storage, const TqzMViewLogVersion& v);
// ALTER MATERIALIZED VIEW LOG ON with the storage clauses given; nothing without one.
QStringList MViewLogAlterLines(const QString& owner, const QString& table, const QStringList& storageAlter);
// The log of the table the window was opened for.
QStringList MViewLogDropLines(const QString& owner, const QString& table);

// The log page's statements: every log row with the master row it stands for, and the plain
// log table when that cannot be read.
QString MViewLogRowsQuery(const QString& owner, const QString& logTable, const QString& table);
QString MViewLogPlainQuery(const QString& owner, const QString& logTable);
