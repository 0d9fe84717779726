#pragma once

// Resolver and emitter: an Oracle statement becomes one SQLite statement with Oracle's
// names resolved against the catalog, Oracle types for every expression (the result
// metadata), implicit conversions made explicit and the ora_* functions in place of
// Oracle's.

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplesql.h"

#include <memory>
#include <vector>

namespace sample {

struct SessionContext;

struct BindSlot
{
    QString name;       // upper-cased bind name
    SqlType context;    // the type the value is converted to before binding
    bool typed = false; // false: bound as it comes
};

// A further SQLite statement of one Oracle statement (MERGE, multitable INSERT), run after
// the first in the same statement savepoint; the rows it changes count when `counted`.
struct SqlStep
{
    QString sql;
    bool counted = true;
};

// The binds a statement's slots took when it last ran: the names of all its binds, in order,
// and the bind of each slot.
struct BindMatch
{
    std::vector<QString> names;
    std::vector<size_t> bindOfSlot;
};

struct Translation
{
    StatementType type = StatementType::Select;
    qzdb::StatementKind kind = qzdb::StatementKind::Unknown;
    QString sql; // SQLite text (select and DML)
    // INSERT ... VALUES of a table: the same without the rowid ora_next_rowid gives, so that
    // SQLite gives the next one after the highest (an array's rows, see executeArray).
    QString appendSql;
    // The same INSERT ... VALUES (of a table of the file, one SQLite step) with the rowid as the
    // parameter kNewRowidParameter: for a session that knows the next rowid (SampleSession's
    // KnownRowid). Empty for any other statement.
    QString boundRowidSql;
    mutable int newRowidParameter = 0; // its parameter's number, once a session looked it up
    std::vector<SqlStep> followUps;    // run after sql, in order
    // RETURNING ... INTO: the bind each returned value goes to, and the values' types.
    QStringList returningInto;
    std::vector<qzdb::ColumnInfo> returningColumns;
    std::vector<BindSlot> binds;           // bind i is SQLite parameter i+1
    std::vector<qzdb::ColumnInfo> columns; // result description
    std::vector<QString> columnObjects;    // a query's: each column's object type (OWNER.NAME) or ""
    bool forUpdate = false;
    bool noWait = false;
    std::shared_ptr<const TableDef> target; // DML target, for error mapping
    std::shared_ptr<Statement> statement;   // DDL, interpreted at execution
    std::vector<qint64> recompiledViews;    // INVALID views that compiled when read
    std::vector<qint64> temporaryTables;    // global temporary tables the statement reads or writes
    // The literals of a text that shares its statement's shape: parameters after the binds.
    std::vector<QVariant> literals;
    // DML on a table with enabled triggers runs row by row: the query of the rows it works on
    // (UPDATE: rowid, then the values set; DELETE: rowid; INSERT: the values) and the columns
    // those values go to, by index.
    QString triggerRows;
    std::vector<int> triggerColumns;
    // RETURNING's values over the row's columns.
    QString triggerReturning;
    // INSERT, UPDATE or DELETE of a table without triggers: its rows query as `triggerRows`
    // would be. A statement too deep for SQLite in one piece reads its rows with it first and
    // writes them row by row, so that its subqueries, cut into parts, see the table as it was
    // when the statement began.
    QString snapshotRows;
    // MERGE that reads its rows first: `triggerRows` gives the matched rows (rowid, then the
    // values of `triggerColumns`), this the source rows nothing matched, as the values of
    // `mergeInsertColumns`; all are read before any is written.
    QString mergeInsertRows;
    std::vector<int> mergeInsertColumns;
    // DML on a view that its INSTEAD OF triggers do: `triggerRows` gives the old values of all
    // the view's columns (UPDATE, DELETE), then the new values of `triggerColumns`.
    bool insteadOf = false;
    // Whether the SQLite texts call PL/SQL (ora_plsql_call): -1 until a session first asks.
    mutable signed char callsPlsql = -1;
    // The users' tables a query reads or DML writes (as TableAccess holds them), once a session
    // asked (SampleSession::touchedTables): -1 not asked yet, 0 when they cannot be told.
    mutable signed char touchedKnown = -1;
    mutable std::vector<qint64> touchedTables;
    // Whether the target's owner has a quota to check, as of catalog epoch `quotaEpoch` (0: not
    // asked yet).
    mutable quint64 quotaEpoch = 0;
    mutable bool quotaLimited = false;
    mutable BindMatch lastBindMatch;
};

// Sets `boundRowidSql` from `sql` (call after `sql` changes).
void SetBoundRowidSql(Translation& translation);

// Translates one statement for a session. Throws EDatabaseError with Oracle's codes.
std::shared_ptr<Translation> Translate(const QString& sql, SampleDatabase& database,
                                       const SessionContext& session);

// A table's CHECK condition as SQLite text over one row named `rowAlias` (NEW in a
// trigger). Throws the errors of translating it.
QString TranslateRowCondition(const QString& condition, const TableDef& table, const QString& rowAlias,
                              SampleDatabase& database, const SessionContext& session);

// An expression over a table's columns, named bare (the expression of a generated column),
// as SQLite text, and its Oracle type.
struct RowExpression
{
    QString sql;
    SqlType type;
};
RowExpression TranslateRowExpression(const QString& expression, const TableDef& table,
                                     SampleDatabase& database, const SessionContext& session);

// SQLite's parser takes only so many nested levels: the expressions of a translation nested
// deeper are cut into parts run apart through ora_nested (see sampledeepexpressions.cpp).
void SplitDeepExpressions(Translation& translation);
// A condition or expression over a row, SQLite text, with its deep expressions cut out the same way.
QString SplitDeepExpressions(const QString& sql);
// A generated column's expression, SQLite text, with its deep expressions cut out into parts
// called as deterministic functions; as it is when it calls a function SQLite would not take
// in a generated column.
QString SplitDeepGeneratedExpression(const QString& sql);
// Registers ora_nested on a session's connection.
void RegisterNestedExpressions(sqlite3* db);
// An aggregate or window function of SQLite's or the sample's own, by its SQLite name.
bool IsGroupFunctionName(const QString& name);

// While one lives, names at these offsets of the text being translated are a PL/SQL block's
// own names: where no column takes one, it is ORA-00904 (the block binds it), never a stored
// function called without parentheses.
class HeldPlsqlNames
{
public:
    explicit HeldPlsqlNames(QSet<int> offsets);
    ~HeldPlsqlNames();
    HeldPlsqlNames(const HeldPlsqlNames&) = delete;
    HeldPlsqlNames& operator=(const HeldPlsqlNames&) = delete;

    static bool HeldAt(int offset);

private:
    QSet<int> m_offsets;
    const HeldPlsqlNames* m_outer;
};

} // namespace sample
