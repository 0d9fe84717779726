#include "platform/db/sample/stats/samplesessioncounters.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace sample {

namespace {

void statSid(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* database = static_cast<SampleDatabase*>(sqlite3_user_data(context));
    const qint64 after = sqlite3_value_int64(argv[0]);
    for (const auto& [sid, values] : database->statistics().sessions()) {
        Q_UNUSED(values);
        if (sid > after) {
            sqlite3_result_int64(context, sid);
            return;
        }
    }
    sqlite3_result_null(context);
}

void statValue(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* database = static_cast<SampleDatabase*>(sqlite3_user_data(context));
    const qint64 number = sqlite3_value_int64(argv[1]);
    const auto& defs = SessionStatistics::definitions();
    for (int i = 0; i < SessionStatistics::Count; ++i) {
        if (defs[i].number != number)
            continue;
        const SessionStatistics::Values values =
            sqlite3_value_type(argv[0]) == SQLITE_NULL
                ? database->statistics().system()
                : database->statistics().session(static_cast<int>(sqlite3_value_int64(argv[0])));
        sqlite3_result_int64(context, values[i]);
        return;
    }
    sqlite3_result_null(context);
}

// ora_segment_stat(object id, STATISTIC#): a segment's counter of V$SEGMENT_STATISTICS.
void segmentStat(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* database = static_cast<SampleDatabase*>(sqlite3_user_data(context));
    const qint64 number = sqlite3_value_int64(argv[1]);
    if (number < 0 || number >= static_cast<qint64>(instance::SegmentStat::Count)) {
        sqlite3_result_int64(context, 0);
        return;
    }
    sqlite3_result_int64(context,
                         database->registry().segmentValue(sqlite3_value_int64(argv[0]),
                                                           static_cast<instance::SegmentStat>(number)));
}

// The tables a translated statement names: its "O<n>" identifiers, each once.
std::vector<qint64> tablesNamed(const char* sql)
{
    std::vector<qint64> ids;
    if (!sql)
        return ids;
    for (const char* p = std::strstr(sql, "\"O"); p; p = std::strstr(p + 1, "\"O")) {
        const char* q = p + 2;
        qint64 id = 0;
        while (*q >= '0' && *q <= '9')
            id = id * 10 + (*q++ - '0');
        if (q > p + 2 && *q == '"' && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    return ids;
}

// The rows of the table whose b-tree the statement counts without stepping through it
// (COUNT(*) of a table without an index: Oracle reads it by a full scan), or 0. Its program
// says which: a Count of a cursor opened on a table rather than an index.
qint64 countedTableRows(sqlite3_stmt* stmt)
{
    const char* sql = sqlite3_sql(stmt);
    if (!sql || sqlite3_strlike("%COUNT(%", sql, 0) != 0 || sqlite3_strlike("% WHERE %", sql, 0) == 0)
        return 0;
    sqlite3* db = sqlite3_db_handle(stmt);
    struct Opened
    {
        qint64 cursor, root, schema;
        bool table;
    };
    try {
        std::vector<Opened> opened;
        std::optional<Opened> counted;
        ddl::Sql program(db, QStringLiteral("EXPLAIN ") + QString::fromUtf8(sql));
        while (!counted && program.step()) {
            const QString op = program.text(1);
            const qint64 cursor = program.integer(2);
            if (op == QLatin1String("OpenRead")) {
                // P4 is the table's column count, or an index's key description.
                opened.push_back({cursor, program.integer(3), program.integer(4),
                                  !program.text(5).startsWith(QLatin1String("k("))});
            } else if (op == QLatin1String("Count")) {
                for (const Opened& o : opened)
                    if (o.cursor == cursor && o.table)
                        counted = o;
                if (!counted)
                    return 0;
            }
        }
        const char* schema = counted ? sqlite3_db_name(db, static_cast<int>(counted->schema)) : nullptr;
        if (!schema)
            return 0;
        const QString quotedSchema = SqliteQuote(QString::fromUtf8(schema));
        ddl::Sql name(
            db, QStringLiteral("SELECT name FROM %1.sqlite_schema WHERE type = 'table' AND rootpage = ?")
                    .arg(quotedSchema));
        name.bind(1, counted->root);
        if (!name.step())
            return 0;
        ddl::Sql count(
            db, QStringLiteral("SELECT COUNT(*) FROM %1.%2").arg(quotedSchema, SqliteQuote(name.text(0))));
        return count.step() ? count.integer(0) : 0;
    } catch (const EDatabaseError&) {
        return 0; // counting never fails the query
    }
}

// The rows the statement's full scans stepped through. SQLite counts a scan's steps to a
// next row, not the first row it starts on, and apart the steps of scans that fill an
// automatic index (the full scan of a hash join on Oracle).
qint64 steppedScanRows(sqlite3_stmt* stmt)
{
    const qint64 steps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    const qint64 indexed = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_AUTOINDEX, 1);
    return steps + (steps > 0 ? 1 : 0) + indexed + (indexed > 0 ? 1 : 0);
}

// A statement uses a table: its definition is looked up in the dictionary cache and the
// table pinned in the library cache.
void countObjectUse(instance::InstanceRegistry& registry)
{
    registry.countRowCache(instance::RowCache::Objects, instance::RowCacheStat::Gets);
    registry.countLibrary(instance::LibraryNamespace::TableProcedure, instance::LibraryStat::Gets);
    registry.countLibrary(instance::LibraryNamespace::TableProcedure, instance::LibraryStat::GetHits);
    registry.countLibrary(instance::LibraryNamespace::TableProcedure, instance::LibraryStat::Pins);
    registry.countLibrary(instance::LibraryNamespace::TableProcedure, instance::LibraryStat::PinHits);
}

// ora_cache_stat(cache, row, column): a count of the library cache (cache 0: row = namespace,
// column = LibraryStat) or of the dictionary cache (cache 1: row = cache, column = RowCacheStat).
void cacheStat(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* database = static_cast<SampleDatabase*>(sqlite3_user_data(context));
    const qint64 cache = sqlite3_value_int64(argv[0]);
    const qint64 row = sqlite3_value_int64(argv[1]);
    const qint64 column = sqlite3_value_int64(argv[2]);
    const instance::InstanceRegistry& registry = database->registry();
    using namespace instance;
    if (cache == 0 && row >= 0 && row < static_cast<int>(LibraryNamespace::Count) && column >= 0 &&
        column < static_cast<int>(LibraryStat::Count)) {
        sqlite3_result_int64(context, registry.libraryValue(static_cast<LibraryNamespace>(row),
                                                            static_cast<LibraryStat>(column)));
        return;
    }
    if (cache == 1 && row >= 0 && row < static_cast<int>(RowCache::Count) && column >= 0 &&
        column < static_cast<int>(RowCacheStat::Count)) {
        sqlite3_result_int64(
            context, registry.rowCacheValue(static_cast<RowCache>(row), static_cast<RowCacheStat>(column)));
        return;
    }
    sqlite3_result_int64(context, 0);
}

} // namespace

qint64 Utf8Size(QStringView text)
{
    qint64 size = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        size += u < 0x80 ? 1 : u < 0x800 || c.isSurrogate() ? 2 : 3; // a pair makes 4
    }
    return size;
}

void RegisterStatisticsFunctions(sqlite3* db, SampleDatabase& database)
{
    sqlite3_create_function_v2(db, "ora_stat_sid", 1, SQLITE_UTF8, &database, statSid, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "ora_stat_value", 2, SQLITE_UTF8, &database, statValue, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "ora_segment_stat", 2, SQLITE_UTF8, &database, segmentStat, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_cache_stat", 3, SQLITE_UTF8, &database, cacheStat, nullptr, nullptr,
                               nullptr);
}

void CountCall(SampleSession& session, qint64 textBytes, bool parse)
{
    using S = SessionStatistics;
    if (session.presence().inCall()) {
        session.counters().add({{S::RecursiveCalls, 1},
                                {S::ExecuteCount, 1},
                                {S::ParseCountTotal, 1},
                                {S::OpenedCursorsCumulative, 1}});
        return;
    }
    session.counters().add({{S::UserCalls, 1},
                            {S::ExecuteCount, 1},
                            {S::ParseCountTotal, parse ? 1 : 0},
                            {S::OpenedCursorsCumulative, parse ? 1 : 0},
                            {S::Roundtrips, 1},
                            {S::BytesReceived, textBytes + 200},
                            {S::BytesSent, 250}});
}

void CountFetch(SampleSession& session, qint64 rows)
{
    using S = SessionStatistics;
    session.counters().add(
        {{S::UserCalls, 1}, {S::Roundtrips, 1}, {S::BytesReceived, 150}, {S::BytesSent, 100 + 20 * rows}});
}

void CountQueryWork(SampleSession& session, sqlite3_stmt* stmt)
{
    using S = SessionStatistics;
    // Rows read by full scans, plus one block for the statement's own access.
    qint64 scanned = steppedScanRows(stmt);
    if (scanned == 0)
        scanned = countedTableRows(stmt);
    const qint64 sorts = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
    const qint64 reads = 1 + scanned;
    session.counters().add({{S::ConsistentGets, reads},
                            {S::SessionLogicalReads, reads},
                            {S::TableScanRowsGotten, scanned},
                            {S::SortsMemory, sorts}});
    session.presence().work(reads, sorts);
    // The segments read: each gets the statement's reads, and a scan when it ran one.
    instance::InstanceRegistry& registry = session.presence().registry();
    for (const qint64 id : tablesNamed(sqlite3_sql(stmt))) {
        countObjectUse(registry);
        registry.countSegment(id, instance::SegmentStat::LogicalReads, reads);
        if (scanned)
            registry.countSegment(id, instance::SegmentStat::SegmentScans, 1);
        session.presence().accessed(id);
    }
}

void CountDmlScans(SampleSession& session, sqlite3_stmt* stmt)
{
    if (const qint64 rows = steppedScanRows(stmt))
        session.counters().add({{SessionStatistics::TableScanRowsGotten, rows}});
}

void CountSegmentChanges(SampleSession& session, qint64 objectId, qint64 rows)
{
    instance::InstanceRegistry& registry = session.presence().registry();
    countObjectUse(registry);
    registry.countSegment(objectId, instance::SegmentStat::LogicalReads, 1 + rows);
    registry.countSegment(objectId, instance::SegmentStat::DbBlockChanges, 2 * rows);
    session.presence().accessed(objectId);
}

void CountRowChanges(SampleSession& session, qint64 rows)
{
    using S = SessionStatistics;
    // Redo: the bytes the rows changed (row images and changed values) and a header per row
    // and per statement.
    const qint64 bytes = std::exchange(session.context().changedBytes, 0);
    session.counters().add({{S::DbBlockGets, rows},
                            {S::DbBlockChanges, 2 * rows},
                            {S::SessionLogicalReads, 1 + rows},
                            {S::ConsistentGets, 1},
                            {S::RedoSize, rows ? 100 + 60 * rows + bytes : 0}});
    session.presence().work(1 + rows, 0);
    session.presence().rowsProcessed(rows);
}

} // namespace sample
