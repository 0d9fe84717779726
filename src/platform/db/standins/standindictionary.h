#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TqzConnection;

// What the export and import stand-ins ask the sample database.

// The rows of a query; binds :P1, :P2 ... take `values`.
std::vector<std::vector<QVariant>> StandInRows(TqzConnection& connection, const QString& sql,
                                               const QStringList& values = {});
// The rows of a query as texts (NULL as empty).
QList<QStringList> StandInTextRows(TqzConnection& connection, const QString& sql,
                                   const QStringList& values = {});

// The session's user as the dictionary holds it ("audit user" logged on as "\"audit user\"").
QString StandInUser(TqzConnection& connection);

// The identifier in double quotes, as the dictionary holds it.
QString StandInQuoted(const QString& name);

// Owners that a whole-database export leaves out: the database's own.
bool IsDatabaseOwnUser(const QString& user);

// Whether the session holds the DBA role, the owners of a whole-database export, the tables of
// the tablespaces.
bool StandInIsDba(TqzConnection& connection);
QStringList StandInAllOwners(TqzConnection& connection);
QList<QPair<QString, QString>> StandInTablesInTablespaces(TqzConnection& connection,
                                                          const QStringList& tablespaces);
