// The cached point query alone, small enough to run under callgrind: the same primary-key
// lookup through the layer, through SQLite on the session's own connection, and on an
// in-memory SQLite database holding the same rows. Each loop is a function of its own, so
// that instruction counts can be taken per loop on a loaded machine:
//
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*LayerLookups*'
//       --toggle-collect='*SessionSqliteLookups*' --toggle-collect='*RawLookups*'
//       <dir>/bench/db/pointquerybench 20000
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep Lookups
//
// Build: cmake --build <dir> --target pointquerybench. Argument: lookups per loop.

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Rows = 100000;
const char* const Lookup = "SELECT NAME, PRICE FROM ITEM WHERE ID = ?";

int keyOf(int i)
{
    return (i * 7919) % Rows;
}

__attribute__((noinline)) qint64 LayerLookups(TqzQuery& query, int count)
{
    qint64 checksum = 0;
    for (int i = 0; i < count; ++i) {
        query.params()[0].setAsInteger(keyOf(i));
        query.open();
        checksum += query.fields(0).asString().size();
        query.close();
    }
    return checksum;
}

// The loop of both SQLite-only measurements; `weight` keeps their two callers apart (a
// linker folding identical functions would merge their counts).
inline qint64 SqliteLookups(sqlite3_stmt* stmt, int count, int weight)
{
    qint64 checksum = 0;
    for (int i = 0; i < count; ++i) {
        sqlite3_bind_int64(stmt, 1, keyOf(i));
        while (sqlite3_step(stmt) == SQLITE_ROW)
            checksum += weight * sqlite3_column_bytes(stmt, 0);
        sqlite3_reset(stmt);
    }
    return checksum;
}

__attribute__((noinline)) qint64 SessionSqliteLookups(sqlite3_stmt* stmt, int count)
{
    return SqliteLookups(stmt, count, 2);
}

__attribute__((noinline)) qint64 RawLookups(sqlite3_stmt* stmt, int count)
{
    return SqliteLookups(stmt, count, 3);
}

sqlite3* openRawItems()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, NAME TEXT, PRICE REAL, MADE TEXT);"
                 "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I + 1 < 100000) "
                 "INSERT INTO ITEM SELECT I, 'item ' || I, I * 0.25, '2026-12-14 10:00:00' FROM N",
                 nullptr, nullptr, nullptr);
    return db;
}

void report(const char* what, qint64 nanos, int count)
{
    std::printf("%s: %.2f us per lookup\n", what, static_cast<double>(nanos) / 1000.0 / count);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : Rows;
    qzdb::registerSampleDriver();
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:pointquery"));
    database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:pointquery"));
    connection.open();
    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);
    ddl.setSQL(QStringLiteral(
        "CREATE TABLE ITEM (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), PRICE NUMBER(8,2), MADE DATE)"));
    ddl.execSQL();
    ddl.setSQL(
        QStringLiteral("INSERT INTO ITEM SELECT LEVEL - 1, 'item ' || (LEVEL - 1), (LEVEL - 1) * 0.25, "
                       "SYSDATE FROM DUAL CONNECT BY LEVEL <= 100000"));
    ddl.execSQL();
    connection.commit();

    TqzQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID"));
    qint64 checksum = LayerLookups(query, 100); // translation and statement cached
    QElapsedTimer timer;
    timer.start();
    checksum += LayerLookups(query, count);
    report("through the layer", timer.nsecsElapsed(), count);

    sample::SampleSession* session = sample::SampleSessionOf(connection.session());
    const auto translated = session->translate(QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID"));
    sqlite3_stmt* own = nullptr;
    sqlite3_prepare_v2(session->connection(), translated->sql.toUtf8().constData(), -1, &own, nullptr);
    timer.restart();
    checksum += SessionSqliteLookups(own, count);
    report("SQLite on the session's connection", timer.nsecsElapsed(), count);
    sqlite3_finalize(own);

    sqlite3* raw = openRawItems();
    sqlite3_stmt* rawLookup = nullptr;
    sqlite3_prepare_v2(raw, Lookup, -1, &rawLookup, nullptr);
    timer.restart();
    checksum += RawLookups(rawLookup, count);
    report("in-memory SQLite", timer.nsecsElapsed(), count);
    sqlite3_finalize(rawLookup);
    sqlite3_close(raw);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
