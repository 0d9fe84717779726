#pragma once

// The statements the object window runs on listed objects: dropping, renaming, index usage
// monitoring and constraint enabling. Every name goes through QuoteIdentifier, so a name can
// never change what the statement does.

#include <QString>

// The clauses a drop may add, as the confirmation offered them and the user ticked them.
struct TqzDropOptions
{
    bool Purge = false;
    bool IncludingTables = false;
    bool CascadeConstraints = false;
    bool Force = false;
};

// One listed object to drop: its type code, owner and caption; for a constraint also the
// name of its table. A partition's caption is the table or index name, "." and the partition.
struct TqzDropTarget
{
    int ObjectType = -1;
    QString Owner;
    QString Name;
    QString TableName;
};

// The statement dropping the object. Empty for a private database link of an owner other
// than `logonUser` (only its owner may drop it) and for types that cannot be dropped here.
QString DropStatement(const TqzDropTarget& target, const TqzDropOptions& options, const QString& logonUser);
// A private database link that belongs to someone other than the logon user.
bool IsForeignDatabaseLink(const TqzDropTarget& target, const QString& logonUser);
// The error says that the object does not exist (any more).
bool IsMissingObjectError(const QString& message);

// "RENAME old TO new" (tables, views, sequences and synonyms of the user's own schema).
QString RenameStatement(const QString& oldName, const QString& newName);
// Starts or stops the usage monitoring of an index of the logon user's schema.
QString IndexMonitoringStatement(const QString& indexName, bool start);
// Enables or disables a constraint on its table.
QString ConstraintEnableStatement(const QString& owner, const QString& table, const QString& constraint,
                                  bool noValidate);
QString ConstraintDisableStatement(const QString& owner, const QString& table, const QString& constraint,
                                   bool cascade);
