#pragma once

#include "platform/db/qzfieldtype.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class TqzConnection;
class TqzField;
class TqzQuery;

// Writes one record of a result back to its table with bound values. The row is found by
// its ROWID (when the result has a ROWID column) and the old values of the primary key, or,
// without the whole key in the result, of every column that can be compared (LOB and LONG
// columns cannot): a ROWID alone may have passed to another row after a delete. A statement
// that finds no row raises, since the record was changed or deleted meanwhile; one that
// would reach more than one row changes nothing and raises too.
class TqzRecordWriter
{
public:
    // fields: the result's fields by value position.
    // keyColumns: the table's primary key columns (empty when it has none).
    TqzRecordWriter(TqzConnection* connection, const QString& table, std::vector<const TqzField*> fields,
                    QStringList keyColumns = {});

    // The primary key columns of a table given as SQL text ([schema.]name, each part quoted
    // or not), in key order; empty when it has none or the dictionary cannot tell.
    static QStringList primaryKeyColumns(TqzConnection* connection, const QString& table);

    // Inserts the assigned values (all NULL when none is); returns the new row's ROWID
    // when the result has a ROWID column.
    QVariant insert(const std::vector<QVariant>& values, const std::vector<bool>& assigned);
    // Writes the values that differ from the old ones.
    void update(const std::vector<QVariant>& oldValues, const std::vector<QVariant>& newValues);
    void remove(const std::vector<QVariant>& values);

    static QString quotedName(const QString& name);

private:
    struct Statement
    {
        QString sql;
        std::vector<std::pair<QString, const TqzField*>> binds;
        std::vector<QVariant> values;
    };
    int rowIdColumn() const;
    bool comparable(const TqzField* field) const;
    // The positions of the primary key's columns, empty unless the result holds them all.
    std::vector<size_t> keyPositions() const;
    // The condition that finds the record by its old values; bind names start "QZ_" + tag.
    QString whereClause(const std::vector<QVariant>& values, Statement& statement, const QString& tag) const;
    static void bindAll(TqzQuery& query, const Statement& statement);
    qint64 run(const Statement& statement, QVariant* returnedRowId = nullptr);
    // Completes and runs an UPDATE or DELETE that must reach exactly one row.
    void runOnOneRow(Statement& statement, const std::vector<QVariant>& oldValues, const QString& action);

    TqzConnection* m_connection; // not owned
    QString m_table;
    std::vector<const TqzField*> m_fields; // not owned
    QStringList m_keyColumns;
};
