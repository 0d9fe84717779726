#pragma once

// Where the LOB values a block reads from tables point: the row and column a locator writes
// to, and the lock this transaction holds on that row.

#include "platform/db/sample/plsql/plsqlvalue.h"

#include <optional>

namespace sample {
class SampleSession;
}

namespace sample::plsql {

// How a statement the session just ran had its rows: with their lock when it locked them
// (FOR UPDATE, DML), and in which transaction.
struct RowHold
{
    RowLockLedger::Lock lock;
    quint64 transaction = 0;
};
RowHold HoldOf(SampleSession& session, bool locksRows);

// A locator of a row's LOB column.
LobLocator RowLobLocator(const RowHold& hold, const QString& table, const QString& column,
                         const QString& rowid);

// A query of one table's rows (no join, set operator, grouping or hierarchy), whose LOB values
// can be traced to their rows.
class OneTableQuery
{
public:
    // None when the query is of another shape (or not a query at all).
    static std::optional<OneTableQuery> Of(const QString& sql);

    // Names the table by its owner and name as the session resolves it now (a stored unit's
    // schema and synonyms), so that the locators write to it wherever they are used.
    void qualify(SampleSession& session, const std::vector<qzdb::ColumnInfo>& columns);

    // The query with each row's ROWID after its own columns.
    const QString& withRowid() const { return m_withRowid; }
    // The query of its rows' ROWIDs alone.
    QString rowidQuery() const { return QStringLiteral("SELECT ROWID FROM ") + m_from; }
    // The locator of the value of the query's column `column` (of `columns`, its result's) in
    // the row of `rowid`: the row's column, a temporary LOB for an expression's value.
    LobLocator locator(const std::vector<qzdb::ColumnInfo>& columns, size_t column, const QString& rowid,
                       const RowHold& hold) const;

private:
    QString m_table;       // as the query names it
    QString m_from;        // the text from the table on
    QStringList m_columns; // each select item's column as written; empty for an expression
    bool m_star = false;   // SELECT * (or ALIAS.*): the result's columns are the table's
    QString m_withRowid;
};

// The locators of the LOB values of a cursor's rows: with a query of one table, each row's
// ROWID came after its columns; without, the values cannot be traced to their rows.
struct CursorLobs
{
    std::optional<OneTableQuery> query;
    std::vector<qzdb::ColumnInfo> columns; // the query's own, without the ROWID
    RowHold hold;                          // taken as the cursor opened

    LobLocator locator(size_t column, const QString& rowid) const;
};

// What a LOB selected into a variable points at: the row of a single-table query, a temporary
// LOB for an expression, else a locator marked untraced (writing through it is refused).
LobLocator StoredLobLocator(SampleSession& session, const QString& sql,
                            const std::vector<qzdb::BindVariable>& binds,
                            const std::vector<qzdb::ColumnInfo>& columns, size_t column, const RowHold& hold);

} // namespace sample::plsql
