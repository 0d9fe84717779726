#pragma once

// What puts a table back after a re-create that did not end (the program killed while its
// script ran): kept in the data folder, one owner-only file per database, schema and table,
// from before the first statement that drops anything until the script has ended. A later
// run finds it when the table is opened or listed.

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

struct TqzRebuildRecovery
{
    QString Database; // the logon's database, as the object window names it
    QString Schema;
    QString Table;
    QString Copy;                      // the copy that holds the rows; empty when none was kept
    QStringList Original;              // the table's CREATE script as it was
    QList<QPair<QString, int>> Stored; // its columns (name, COLUMN_ID)
    QStringList Dependents;            // indexes, triggers, other tables' keys, grants
};

// The file of a table's recovery.
QString RebuildRecoveryPath(const QString& database, const QString& schema, const QString& table);
// Writes the recovery, readable by its owner only, whole or not at all; false with the
// reason when it is not kept.
bool WriteRebuildRecovery(const TqzRebuildRecovery& recovery, QString& error);
// The recovery kept for the table; nothing when there is none or it cannot be read.
std::optional<TqzRebuildRecovery> ReadRebuildRecovery(const QString& database, const QString& schema,
                                                      const QString& table);
// Ends a recovery (the script ended, or the table was put back); false when the file stays.
bool RemoveRebuildRecovery(const QString& database, const QString& schema, const QString& table);
// The tables of the database with a recovery, as schema + "." + table.
QSet<QString> RebuildRecoveryTables(const QString& database);

// What the user reads of a recovery: the re-create did not end, what may be missing and where
// the rows are.
QString RebuildRecoveryNotice(const TqzRebuildRecovery& recovery, bool tableExists, bool copyExists);
