#pragma once

#include "platform/db/qzfieldtype.h"

#include <QString>
#include <QVariant>

#include <vector>

class TqzConnection;
class TqzField;

// Writes one record of a result back to its table with bound values. The row is found by
// its ROWID when the result has a ROWID column, else by the old value of every column that
// can be compared (LOB and LONG columns cannot). A statement that finds no row raises: the
// record was changed or deleted meanwhile, and claiming success would lose the edit.
class TqzRecordWriter
{
public:
    // fields: the result's fields by value position.
    TqzRecordWriter(TqzConnection* connection, const QString& table, std::vector<const TqzField*> fields);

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
    QString whereClause(const std::vector<QVariant>& values, Statement& statement) const;
    qint64 run(const Statement& statement, QVariant* returnedRowId = nullptr);

    TqzConnection* m_connection; // not owned
    QString m_table;
    std::vector<const TqzField*> m_fields; // not owned
};
