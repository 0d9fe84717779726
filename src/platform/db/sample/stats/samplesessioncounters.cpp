#include "platform/db/sample/stats/samplesessioncounters.h"

#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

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
}

void CountCall(SampleSession& session, qint64 textBytes)
{
    using S = SessionStatistics;
    session.counters().add({{S::UserCalls, 1},
                            {S::ExecuteCount, 1},
                            {S::ParseCountTotal, 1},
                            {S::OpenedCursorsCumulative, 1},
                            {S::Roundtrips, 1},
                            {S::BytesReceived, textBytes + 200},
                            {S::BytesSent, 250}});
}

void CountQueryWork(SampleSession& session, sqlite3_stmt* stmt)
{
    using S = SessionStatistics;
    // Rows read by full scans, plus one block for the statement's own access.
    const qint64 scanned = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
    const qint64 sorts = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_SORT, 1);
    const qint64 reads = 1 + scanned;
    session.counters().add({{S::ConsistentGets, reads},
                            {S::SessionLogicalReads, reads},
                            {S::TableScanRowsGotten, scanned},
                            {S::SortsMemory, sorts}});
    session.presence().work(reads, sorts);
}

void CountRowChanges(SampleSession& session, qint64 rows)
{
    using S = SessionStatistics;
    session.counters().add({{S::DbBlockGets, rows},
                            {S::DbBlockChanges, 2 * rows},
                            {S::SessionLogicalReads, 1 + rows},
                            {S::ConsistentGets, 1},
                            {S::RedoSize, rows ? 100 + 150 * rows : 0}});
    session.presence().work(1 + rows, 0);
    session.presence().rowsProcessed(rows);
}

} // namespace sample
