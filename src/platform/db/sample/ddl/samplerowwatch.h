#pragma once

// The rows a session's statements write, seen as SQLite writes them (its pre-update hook),
// in place of triggers on every table: a new or changed unique key leaves its check for the
// end of the statement, a deleted row counts towards the deleted keys of its table's indexes
// (INDEX_STATS.DEL_LF_ROWS). Nothing of this lives in SQLite's schema, so a table with a key
// costs its DDL no more than the table and its index.

#include "platform/db/sample/samplefunctions.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sample {

class RowWatch
{
public:
    // `ddlDepth` is the session's: rows a DDL moves are not the statement's.
    RowWatch(sqlite3* db, SessionContext& context, const int& ddlDepth);
    ~RowWatch();
    RowWatch(const RowWatch&) = delete;
    RowWatch& operator=(const RowWatch&) = delete;

    // Reads the unique keys of a table a statement is about to write, so that its rows are
    // checked as they come and need no look-up at the end.
    void prepare(qint64 tableId);

    // The checks of the statement with its rows looked up (Row) and its deleted rows counted
    // into the catalog (Deleted): what is left are queries. Throws Oracle's errors.
    std::vector<KeyCheck> settle(std::vector<KeyCheck> checks);

    // Whether a statement that writes the table may leave work after its SQLite step that
    // can still fail it (unique keys, SQLite triggers that leave key checks): such a statement
    // needs a savepoint of its own to undo its rows.
    bool checksAfterStep(qint64 tableId);

    // Rows about to be appended to a table (rowids rising in the order of the rows) whose unique
    // keys are checked together afterwards by firstDuplicate, not row by row. False (and rows
    // are checked one by one) when the keys are not read from the rows as they come.
    bool deferAppends(qint64 tableId);
    void stopDeferring() { m_deferred = 0; }
    // The first row appended from `firstRowid` on whose unique key a row before it has, and the
    // error its row by row check would give.
    struct Duplicate
    {
        qint64 rowid = 0;
        QString error;
    };
    std::optional<Duplicate> firstDuplicate(qint64 tableId, qint64 firstRowid);

private:
    // A unique key as the hook checks it: the positions of its columns among the columns read.
    struct UniqueKey
    {
        std::vector<int> positions;
        QString query; // a row when a second row has the key (?1, ?2 ... its values)
        QString error;
        QString firstDuplicate; // the rowid of the first row from ?1 on whose key a row before it has
    };
    struct TableKeys
    {
        std::vector<UniqueKey> keys;
        QStringList columns;         // the key columns, each once
        std::vector<int> indexes;    // their SQLite column numbers
        bool byRowid = false;        // the hook cannot read them (a generated column): look up the row
        bool sqliteTriggers = false; // SQLite triggers of its own (constraint checks)
    };

    static void changed(void* self, sqlite3* db, int op, const char* schema, const char* table,
                        long long oldRowid, long long newRowid);
    void rowChanged(int op, bool temporary, qint64 tableId, long long newRowid);
    const TableKeys* known(qint64 tableId) const;
    const TableKeys& load(qint64 tableId);
    void resolveRow(const KeyCheck& row, std::vector<KeyCheck>& into);
    void countDeleted(qint64 tableId, qint64 rows);

    sqlite3* m_db;
    SessionContext& m_context;
    const int& m_ddlDepth;
    QHash<qint64, std::shared_ptr<const TableKeys>> m_tables;
    // The table known() found last (its keys live in m_tables).
    struct LastTable
    {
        qint64 id = 0;
        const TableKeys* keys = nullptr;
    };
    mutable LastTable m_lastTable;
    quint64 m_epoch = 0; // the catalog's, when m_tables were read
    sqlite3_stmt* m_countDeleted = nullptr;
    qint64 m_deferred = 0; // the table whose appended rows firstDuplicate checks
};

} // namespace sample
