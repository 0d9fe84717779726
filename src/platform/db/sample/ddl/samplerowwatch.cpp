/*
 * Collects, through SQLite's preupdate hook, the unique-key checks that row changes call for, and
 * adds up the bytes they write. For each change the hook queues a finished query with its values
 * or, where those cannot be read yet, the table and rowid; deletes are only counted. Once the rows
 * have changed, settle turns noted rowids into queries and stores the delete counts. Key
 * descriptions are cached by table until the catalog epoch moves, and should be prepared before
 * the rows change. Bulk appends can skip the queue and be tested together afterwards.
 */
#include "platform/db/sample/ddl/samplerowwatch.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampleerrors.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace sample {

namespace {

// Copies the data out, because SQLite's preupdate values are valid only during the hook while the
// queued checks run later.
QVariant valueOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(static_cast<qint64>(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    }
}

// Whether an UPDATE left a value as it was (a key not changed needs no check).
bool sameValue(sqlite3_value* a, sqlite3_value* b)
{
    // The type counts too: integer 1 and real 1.0 differ here, which costs no more than a needless
    // check. Text is compared by its bytes, so a change of case is a change.
    const int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b))
        return false;
    switch (type) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(a) == sqlite3_value_int64(b);
    case SQLITE_FLOAT:
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    default: {
        const void* x = type == SQLITE_BLOB ? sqlite3_value_blob(a) : sqlite3_value_text(a);
        const int size = sqlite3_value_bytes(a);
        const void* y = type == SQLITE_BLOB ? sqlite3_value_blob(b) : sqlite3_value_text(b);
        // The size is tested for 0 first because SQLite gives a null pointer for an empty blob,
        // which must not reach memcmp.
        return size == sqlite3_value_bytes(b) && (size == 0 || std::memcmp(x, y, size) == 0);
    }
    }
}

// The id of a table's SQLite name "O<id>"; 0 for any other table.
// The bytes a value takes in a row: a length byte and the data (numbers about as Oracle
// stores them).
qint64 storedBytes(sqlite3_value* value)
{
    // A null pointer is a side that does not exist, such as the old row of an insert, and adds
    // nothing. An SQL NULL still takes its length byte; the text 'abc' counts 4.
    if (!value)
        return 0;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return 1;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return 1 + 8;
    default:
        return 1 + sqlite3_value_bytes(value);
    }
}

// What a row change writes: the new row of an insert, the old row of a delete, the old and
// new values of the columns an update changes.
qint64 changedBytes(sqlite3* db, int op)
{
    qint64 bytes = 0;
    const int count = sqlite3_preupdate_count(db);
    for (int i = 0; i < count; ++i) {
        sqlite3_value* old = nullptr;
        sqlite3_value* now = nullptr;
        // SQLite defines the old row only for updates and deletes and the new row only for inserts
        // and updates, so the side that does not apply stays null.
        if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, i, &old) != SQLITE_OK)
            old = nullptr;
        if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, i, &now) != SQLITE_OK)
            now = nullptr;
        if (op == SQLITE_UPDATE && old && now && sameValue(old, now))
            continue;
        // An update from 'ab' to 'abcd' adds 3 + 5 = 8 bytes.
        bytes += storedBytes(old) + storedBytes(now);
    }
    return bytes;
}

// Reads "O123" as 123 and gives 0 for names that are not a capital O followed by digits alone,
// such as "O", "O12x" or "SYS$TAB".
qint64 tableIdOf(const char* name)
{
    if (name[0] != 'O' || name[1] == 0)
        return 0;
    qint64 id = 0;
    for (const char* p = name + 1; *p; ++p) {
        // The id is at most 2^58 before each step, so id * 10 + 9 still fits in a qint64; a longer
        // number is treated as no table id.
        if (*p < '0' || *p > '9' || id > (Q_INT64_C(1) << 58))
            return 0;
        id = id * 10 + (*p - '0');
    }
    return id;
}

// Rows sharing the key of ?1, ?2 ...: a key with a NULL part still matches its equal (as in
// Oracle, (1, NULL) twice is a duplicate; a key of NULLs only is never checked).
QString duplicateQuery(qint64 tableId, const QStringList& columns)
{
    QStringList terms;
    for (int i = 0; i < columns.size(); ++i)
        terms << QStringLiteral("%1 IS ?%2").arg(SqliteQuote(columns[i])).arg(i + 1);
    // The changed row is already in the table when the check runs and matches its own key, so
    // OFFSET 1 skips one match and a result means a second row. Parameters follow the order of the
    // key's columns.
    return QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1 OFFSET 1")
        .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)), terms.join(QStringLiteral(" AND ")));
}

// The first row from rowid ?1 on whose key (not all of it null) an earlier row has: what a check
// of each row as it came would have found first.
QString firstDuplicateQuery(qint64 tableId, const QStringList& columns)
{
    // With keys 5, 6, 7, 6, 5 in rowids 1 to 5 and ?1 = 3, rows 4 and 5 both repeat an earlier key
    // and the query returns 4.
    QStringList present;
    QStringList same;
    for (const QString& column : columns) {
        present << QStringLiteral("N.%1 IS NOT NULL").arg(SqliteQuote(column));
        same << QStringLiteral("E.%1 IS N.%1").arg(SqliteQuote(column));
    }
    const QString table = SqliteQuote(QStringLiteral("O%1").arg(tableId));
    // A join, not EXISTS: SQLite opens the key's index once, not for each row.
    return QStringLiteral(
               "SELECT N.rowid FROM %1 AS N JOIN %1 AS E ON %3 AND E.rowid < N.rowid WHERE N.rowid >= ?1 "
               "AND (%2) ORDER BY N.rowid LIMIT 1")
        .arg(table, present.join(QStringLiteral(" OR ")), same.join(QStringLiteral(" AND ")));
}

[[noreturn]] void failed(sqlite3* db)
{
    throw SqliteError(db, QStringLiteral("sample key check"));
}

} // namespace

RowWatch::RowWatch(sqlite3* db, SessionContext& context, const int& ddlDepth)
    : m_db(db)
    , m_context(context)
    , m_ddlDepth(ddlDepth)
{
    // The hook holds a bare pointer to this object, so the object must not move or die while
    // registered. SQLite keeps one preupdate hook for a connection, and this call replaces any
    // earlier one.
    sqlite3_preupdate_hook(m_db, &RowWatch::changed, this);
}

RowWatch::~RowWatch()
{
    // Finalizing null is a no-op in SQLite, so no test is needed when no delete was counted. The
    // connection must still be open here.
    sqlite3_finalize(m_countDeleted);
    sqlite3_preupdate_hook(m_db, nullptr, nullptr);
}

// Drops changes made during DDL, in tables not named O<id>, and in databases other than main and
// temp. Bytes are added before the key logic, so tables without keys and deferred appends count as
// well.
void RowWatch::changed(void* self, sqlite3*, int op, const char* schema, const char* table, long long,
                       long long newRowid)
{
    auto* watch = static_cast<RowWatch*>(self);
    if (watch->m_ddlDepth > 0)
        return;
    const qint64 tableId = tableIdOf(table);
    if (tableId == 0)
        return;
    const bool temporary = std::strcmp(schema, "temp") == 0;
    if (!temporary && std::strcmp(schema, "main") != 0)
        return;
    watch->m_context.changedBytes += changedBytes(watch->m_db, op);
    watch->rowChanged(op, temporary, tableId, newRowid);
}

void RowWatch::rowChanged(int op, bool temporary, qint64 tableId, long long newRowid)
{
    std::vector<KeyCheck>& checks = m_context.keyChecks;
    if (op == SQLITE_DELETE) {
        // In a Deleted entry the row field is a counter: 1000 deletes in a row from one table make
        // a single entry with row = 1000. An entry of another kind or table in between starts a
        // new one.
        if (!checks.empty() && checks.back().kind == KeyCheck::Kind::Deleted &&
            checks.back().tableId == tableId)
            ++checks.back().row;
        else
            checks.push_back({{}, {}, {}, KeyCheck::Kind::Deleted, tableId, 1, false});
        return;
    }
    if (tableId == m_deferred && op == SQLITE_INSERT && !temporary)
        return; // checked by firstDuplicate
    // Only the cache is asked, since load runs SQL on this connection and SQLite does not allow
    // that inside the hook. Tables not cached, or with a computed key column, are noted by rowid
    // for settle.
    const TableKeys* keys = known(tableId);
    if (!keys || keys->byRowid) {
        checks.push_back({{}, {}, {}, KeyCheck::Kind::Row, tableId, newRowid, temporary});
        return;
    }
    if (keys->keys.empty())
        return;
    const bool update = op == SQLITE_UPDATE;
    QVariantList values;
    values.reserve(keys->columns.size());
    // An insert starts with all columns marked as changed, so each of its keys qualifies; an
    // update marks only those whose value differs.
    std::vector<bool> changedColumns(keys->columns.size(), !update);
    // Here i is a position in keys->columns and keys->indexes[i] the SQLite column number. values
    // and changedColumns use the same positions, which key.positions refers to.
    for (size_t i = 0; i < keys->indexes.size(); ++i) {
        sqlite3_value* value = nullptr;
        if (sqlite3_preupdate_new(m_db, keys->indexes[i], &value) != SQLITE_OK || !value) {
            // Not readable here after all: the row is looked up at the end.
            checks.push_back({{}, {}, {}, KeyCheck::Kind::Row, tableId, newRowid, temporary});
            return;
        }
        values << valueOf(value);
        sqlite3_value* old = nullptr;
        if (update && sqlite3_preupdate_old(m_db, keys->indexes[i], &old) == SQLITE_OK && old)
            changedColumns[i] = !sameValue(old, value);
    }
    for (const UniqueKey& key : keys->keys) {
        bool present = false, changedKey = false;
        QVariantList keyValues;
        keyValues.reserve(static_cast<qsizetype>(key.positions.size()));
        for (int p : key.positions) {
            // A key needs one part that is not null and one that changed: setting (1, 2) to (1,
            // NULL) is checked, setting it to (NULL, NULL) is not.
            present = present || !values[p].isNull();
            changedKey = changedKey || changedColumns[p];
            keyValues << values[p];
        }
        if (present && changedKey)
            checks.push_back({key.query, key.error, std::move(keyValues)});
    }
}

const RowWatch::TableKeys* RowWatch::known(qint64 tableId) const
{
    // An outdated cache gives null just like a table never loaded; clearing it is left to load. A
    // returned pointer survives the loading of other tables but not that clearing.
    if (m_epoch != m_context.database->catalogEpoch())
        return nullptr;
    // A statement asks for its table several times, and each of its rows once more.
    if (tableId == m_lastTable.id)
        return m_lastTable.keys;
    const auto it = m_tables.constFind(tableId);
    if (it == m_tables.constEnd())
        return nullptr;
    m_lastTable = {tableId, it->get()};
    return m_lastTable.keys;
}

// Call it outside the hook and before the rows change; otherwise rowChanged does not find the
// table and each inserted or updated row has to be read back in resolveRow.
void RowWatch::prepare(qint64 tableId)
{
    if (!known(tableId))
        load(tableId);
}

const RowWatch::TableKeys& RowWatch::load(qint64 tableId)
{
    const quint64 epoch = m_context.database->catalogEpoch();
    // m_lastTable points into an entry of m_tables, so both must be emptied together.
    if (epoch != m_epoch) {
        m_tables.clear();
        m_lastTable = {};
        m_epoch = epoch;
    }
    if (const auto it = m_tables.constFind(tableId); it != m_tables.constEnd())
        return **it;
    auto keys = std::make_shared<TableKeys>();
    // The SQLite column numbers of the table's columns, and which are computed.
    QHash<QString, std::pair<int, bool>> columns;
    {
        ddl::Sql info(m_db, QStringLiteral("SELECT name, cid, hidden FROM pragma_table_xinfo(?, 'main')"));
        info.bind(1, QStringLiteral("O%1").arg(tableId));
        // In SQLite's table_xinfo, hidden is 2 or 3 for generated columns, which is what marks a
        // column as computed here.
        while (info.step())
            columns.insert(info.text(0), {static_cast<int>(info.integer(1)), info.integer(2) >= 2});
    }
    // The enforced unique indexes (behind a key or on their own) and the name ORA-00001 gives:
    // the key's constraint, else the index itself. Keys of a table in the recycle bin and
    // deferred keys are not checked by statements.
    ddl::Sql find(m_db, QStringLiteral(
                            "SELECT I.COLUMNS, COALESCE(C.OWNER, O.OWNER), COALESCE(C.NAME, O.NAME), "
                            "I.SQLITE_NAME FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O ON O.OBJ_ID = I.OBJ_ID "
                            "LEFT JOIN \"SYS$CONX\" X ON X.INDEX_OBJ_ID = I.OBJ_ID "
                            "LEFT JOIN \"SYS$CON\" C ON C.CON_ID = X.CON_ID "
                            "WHERE I.TABLE_OBJ_ID = ?1 AND I.UNIQUENESS = 'UNIQUE' "
                            "AND ?1 NOT IN (SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\") "
                            "AND NOT EXISTS (SELECT 1 FROM \"SYS$CONDEFER\" D WHERE D.CON_ID = X.CON_ID "
                            "AND D.DEFERRED = 'DEFERRED') "
                            "AND EXISTS (SELECT 1 FROM pragma_index_info(I.SQLITE_NAME)) ORDER BY I.OBJ_ID"));
    find.bind(1, tableId);
    // The joins return an index once for each constraint that uses it; only the first is kept, so
    // a key is not checked twice.
    QSet<QString> seen;
    while (find.step()) {
        const QStringList keyColumns = find.text(0).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (keyColumns.isEmpty() || seen.contains(find.text(3)))
            continue;
        seen.insert(find.text(3));
        UniqueKey key;
        bool readable = true;
        for (const QString& column : keyColumns) {
            const auto it = columns.constFind(column);
            if (it == columns.constEnd()) {
                readable = false;
                break;
            }
            // Keys share their columns: (A, B) and (B, C) give the columns A, B, C with positions
            // {0, 1} and {1, 2}, so B is read once for a row.
            int position = static_cast<int>(keys->columns.indexOf(column));
            if (position < 0) {
                position = static_cast<int>(keys->columns.size());
                keys->columns << column;
                keys->indexes.push_back(it->first);
            }
            // One computed column in a key sends the whole table, not just that key, through the
            // rowid lookup.
            keys->byRowid = keys->byRowid || it->second;
            key.positions.push_back(position);
        }
        if (!readable)
            continue;
        key.query = duplicateQuery(tableId, keyColumns);
        key.firstDuplicate = firstDuplicateQuery(tableId, keyColumns);
        key.error =
            QStringLiteral("ORA-00001: unique constraint (%1.%2) violated").arg(find.text(1), find.text(2));
        keys->keys.push_back(std::move(key));
    }
    find.reset();
    {
        // A temporary trigger can sit on a table of the main database, so both schema tables are
        // asked.
        ddl::Sql triggers(m_db,
                          QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND tbl_name "
                                         "= ?1 UNION ALL SELECT 1 FROM sqlite_temp_master WHERE "
                                         "type = 'trigger' AND tbl_name = ?1"));
        triggers.bind(1, QStringLiteral("O%1").arg(tableId));
        keys->sqliteTriggers = triggers.step();
    }
    const auto it = m_tables.insert(tableId, std::move(keys));
    return **it;
}

// Tells whether a step on this table may leave something to check. SQLite triggers count even
// without keys, as they can change rows of other tables. A table that is still unknown counts as
// yes.
bool RowWatch::checksAfterStep(qint64 tableId)
{
    prepare(tableId);
    const TableKeys* keys = known(tableId);
    return !keys || keys->byRowid || !keys->keys.empty() || keys->sqliteTriggers;
}

// Once this returns true, inserts into the main table queue no checks, and the caller must test
// them with firstDuplicate from the first appended rowid. On false the checks of each row go on.
// One table is deferred at a time; a second call replaces the first.
bool RowWatch::deferAppends(qint64 tableId)
{
    prepare(tableId);
    const TableKeys* keys = known(tableId);
    if (!keys || keys->byRowid)
        return false;
    m_deferred = tableId;
    return true;
}

std::optional<RowWatch::Duplicate> RowWatch::firstDuplicate(qint64 tableId, qint64 firstRowid)
{
    const TableKeys& keys = load(tableId);
    // Each key's query finds its own earliest repeated row, and the lowest rowid of them is
    // reported: hits at rows 12 and 9 give 9 with the second key's error.
    std::optional<Duplicate> first;
    for (const UniqueKey& key : keys.keys) {
        ddl::Sql find(m_db, key.firstDuplicate);
        find.bind(1, firstRowid);
        // A row whose several keys are taken fails on the first of them, as its own check would.
        if (find.step() && (!first || find.integer(0) < first->rowid))
            first = Duplicate{find.integer(0), key.error};
        find.reset();
    }
    return first;
}

std::vector<KeyCheck> RowWatch::settle(std::vector<KeyCheck> checks)
{
    const bool plain = std::all_of(checks.begin(), checks.end(),
                                   [](const KeyCheck& c) { return c.kind == KeyCheck::Kind::Query; });
    if (plain)
        return checks;
    std::vector<KeyCheck> out;
    out.reserve(checks.size());
    // Separate runs of deletes are summed by table, so each table costs one UPDATE.
    QHash<qint64, qint64> deleted;
    for (KeyCheck& check : checks) {
        switch (check.kind) {
        case KeyCheck::Kind::Query:
            out.push_back(std::move(check));
            break;
        case KeyCheck::Kind::Row:
            resolveRow(check, out);
            break;
        case KeyCheck::Kind::Deleted:
            deleted[check.tableId] += check.row;
            break;
        }
    }
    for (auto it = deleted.constBegin(); it != deleted.constEnd(); ++it)
        countDeleted(it.key(), it.value());
    return out;
}

// Reads the row as it stands now, when computed columns have their values and a row changed twice
// shows its last state. The old values are gone by then, so keys the update left alone are checked
// too.
void RowWatch::resolveRow(const KeyCheck& row, std::vector<KeyCheck>& into)
{
    const TableKeys& keys = load(row.tableId);
    if (keys.keys.empty())
        return;
    QStringList quoted;
    for (const QString& column : keys.columns)
        quoted << SqliteQuote(column);
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM %2.%3 WHERE rowid = ?")
            .arg(quoted.join(QStringLiteral(", ")), QLatin1String(row.temporary ? "temp" : "main"),
                 SqliteQuote(QStringLiteral("O%1").arg(row.tableId)))
            .toUtf8();
    sqlite3_stmt* read = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &read, nullptr) != SQLITE_OK)
        failed(m_db);
    sqlite3_bind_int64(read, 1, row.row);
    const int rc = sqlite3_step(read);
    // A row gone again before the end of the statement has no key to check.
    if (rc == SQLITE_ROW) {
        for (const UniqueKey& key : keys.keys) {
            QVariantList values;
            bool present = false;
            for (int p : key.positions) {
                // The SELECT lists keys.columns in order, so a key position is also the result
                // column number.
                values << valueOf(sqlite3_column_value(read, p));
                present = present || !values.last().isNull();
            }
            if (present)
                into.push_back({key.query, key.error, std::move(values)});
        }
    }
    // Finalized before the result is tested, so the statement is not leaked when failed throws.
    sqlite3_finalize(read);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failed(m_db);
}

// Adds the rows to each index of the table with a statement prepared on first use and kept until
// destruction. The UPDATE fires the hook as well, but SYS$IND is no O<id> name and is ignored
// there.
void RowWatch::countDeleted(qint64 tableId, qint64 rows)
{
    // Deleted keys stay in an index until it is rebuilt (INDEX_STATS.DEL_LF_ROWS).
    if (!m_countDeleted &&
        sqlite3_prepare_v2(m_db,
                           "UPDATE \"SYS$IND\" SET DEL_LF_ROWS = DEL_LF_ROWS + ?1 WHERE TABLE_OBJ_ID = ?2",
                           -1, &m_countDeleted, nullptr) != SQLITE_OK)
        failed(m_db);
    sqlite3_bind_int64(m_countDeleted, 1, rows);
    sqlite3_bind_int64(m_countDeleted, 2, tableId);
    const int rc = sqlite3_step(m_countDeleted);
    // Reset even after an error, because SQLite accepts new bindings only on a reset statement and
    // this one is used again.
    sqlite3_reset(m_countDeleted);
    if (rc != SQLITE_DONE)
        failed(m_db);
}

} // namespace sample
