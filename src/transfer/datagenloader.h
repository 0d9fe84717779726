#pragma once

// The dictionary reads of the test-data generator: a table's columns as generator records,
// with the size text of the column list, and its keys and parent link.

#include "transfer/datagenmodel.h"

#include <QList>
#include <QString>

class TqzQuery;

// One column as the column list shows it besides its record.
struct TDataGenColumnRow
{
    TDataGenColumn Column;
    QString TypeText; // data type with its size, or "VIRTUAL"
};

// The dictionary query of a table's columns for a database version (as 120100).
QString DataGenColumnQuery(int dbVer);

// The columns of schema.table in column order. Database errors pass to the caller.
QList<TDataGenColumnRow> LoadDataGenColumns(TqzQuery& query, int dbVer, const QString& schema,
                                            const QString& table, const QString& semantics);

// The keys of schema.table and, when parentMode is still off, the parent link of its first
// one-column foreign key by constraint name (which turns parentMode on). parentOwner and
// parentTable take the parent of the last foreign key looked at.
TDataGenKeys LoadDataGenKeys(TqzQuery& query, int dbVer, const QString& schema, const QString& table,
                             bool& parentMode, QString& parentOwner, QString& parentTable);
