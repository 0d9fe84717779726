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

// Whether `candidate` is a copy a re-create of the table named it (TableCopyName's form).
bool IsTableCopyName(const QString& truncatedName, const QString& candidate);

// CREATE TABLE schema.copy AS SELECT * FROM schema.table.
QStringList TableCopyLines(const QString& schema, const QString& table, const QString& copy);

// INSERT of the kept rows and COMMIT: each stored column (name, COLUMN_ID) goes to the first
// grid row loaded at that position that still has a name and is not virtual, under the row's
// present name. Nothing when no column is kept.
QStringList TableCopyBackLines(const QString& schema, const QString& table, const QString& copy,
                               const QList<QPair<QString, int>>& stored, const QList<TTableColumnRow>& rows);

// INSERT of every stored column (by name) from the copy back into a table created again as it
// was, and COMMIT. Nothing when no column is stored.
QStringList TableRestoreLines(const QString& schema, const QString& table, const QString& copy,
                              const QList<QPair<QString, int>>& stored);

// While it lives, script output names every object's schema: the statements of a re-create
// run on the editor's session, which may be another user's.
class TSchemaNamedScripts
{
public:
    TSchemaNamedScripts();
    ~TSchemaNamedScripts();
    TSchemaNamedScripts(const TSchemaNamedScripts&) = delete;
    TSchemaNamedScripts& operator=(const TSchemaNamedScripts&) = delete;

private:
    int m_owner;
};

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
