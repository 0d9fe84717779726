#pragma once

// The pieces of a table's re-create that keep its rows, its dependent objects and its
// privileges: the copy's name, the copy and copy-back statements, and the scripts of the
// indexes, triggers and foreign keys, which their own editors write.

#include "editors/table/tablemodel.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class TfrmObject;

// The copy of a table: the name's first 19 bytes (cut by the caller), "_" and the time as
// month, day, hour, minutes and seconds.
QString TableCopyName(const QString& truncatedName, const QDateTime& now);

// CREATE TABLE schema.copy AS SELECT * FROM schema.table.
QStringList TableCopyLines(const QString& schema, const QString& table, const QString& copy);

// INSERT of the kept rows and COMMIT: each stored column (name, COLUMN_ID) goes to the first
// grid row loaded at that position that still has a name and is not virtual, under the row's
// present name. Nothing when no column is kept.
QStringList TableCopyBackLines(const QString& schema, const QString& table, const QString& copy,
                               const QList<QPair<QString, int>>& stored, const QList<TTableColumnRow>& rows);

// A dependent object of a table that is dropped with it and must be created again.
struct TTableDependent
{
    int objType = 0;
    QString owner;
    QString name;
    bool disabled = false; // a trigger that does not fire
};

// The indexes and triggers of the constraint panel in panel order, then the foreign keys of
// other tables that refer to the table.
QList<TTableDependent> TableDependents(const TTableConstTree& tree,
                                       const QList<QPair<QString, QString>>& referencingKeys);

// The script of one object, written by the editor registered for its type; nothing when no
// editor writes that type, or when it failed or wrote nothing.
std::optional<QStringList> RegisteredScript(TfrmObject& owner, const TTableDependent& object);

// The warning when a dependent object's script cannot be built.
QString DependentScriptMissingMessage(const TTableDependent& object);
