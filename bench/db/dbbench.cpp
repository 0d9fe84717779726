// Speed of the data-access layer on the sample database: 100,000 single-row primary-key
// lookups, a 100,000-row fetch, and the engine's own cost per cached statement (text to
// SQLite statement) compared with SQLite's time for the same lookup. Last, the cached point
// query and a 10,000-row fetch next to an in-memory SQLite database holding the same rows,
// as ratios (goal: within 3x for the lookup and 1.5x for the fetch).
//
// Build: cmake --build <dir> --target dbbench; run: <dir>/bench/db/dbbench

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace {

constexpr int Rows = 100000;

double perCallMicros(qint64 nanos, int calls)
{
    return static_cast<double>(nanos) / 1000.0 / calls;
}

constexpr int FetchRows = 10000;
constexpr int FetchRounds = 20;

// The same ITEM rows in a plain in-memory SQLite database, for the ratios.
sqlite3* openRawItems()
{
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "CREATE TABLE ITEM (ID INTEGER PRIMARY KEY, NAME TEXT, PRICE REAL, MADE TEXT);"
                 "BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ITEM VALUES (?, ?, ?, '2026-12-14 10:00:00')", -1, &insert, nullptr);
    for (int i = 0; i < Rows; ++i) {
        const QByteArray name = QStringLiteral("item %1").arg(i).toUtf8();
        sqlite3_bind_int64(insert, 1, i);
        sqlite3_bind_text(insert, 2, name.constData(), name.size(), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 3, i * 0.25);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return db;
}

// Nanoseconds per lookup and per 10,000-row fetch on the raw database.
std::pair<qint64, qint64> timeRawItems(sqlite3* db, qint64& checksum)
{
    sqlite3_stmt* lookup = nullptr;
    sqlite3_prepare_v2(db, "SELECT NAME, PRICE FROM ITEM WHERE ID = ?", -1, &lookup, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Rows; ++i) {
        sqlite3_bind_int64(lookup, 1, (i * 7919) % Rows);
        while (sqlite3_step(lookup) == SQLITE_ROW)
            checksum += sqlite3_column_bytes(lookup, 0);
        sqlite3_reset(lookup);
    }
    const qint64 lookupNs = timer.nsecsElapsed() / Rows;
    sqlite3_finalize(lookup);

    sqlite3_stmt* fetch = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, NAME, PRICE, MADE FROM ITEM WHERE ID < ? ORDER BY ID", -1, &fetch,
                       nullptr);
    timer.restart();
    for (int round = 0; round < FetchRounds; ++round) {
        sqlite3_bind_int64(fetch, 1, FetchRows);
        while (sqlite3_step(fetch) == SQLITE_ROW) {
            checksum += sqlite3_column_int64(fetch, 0);
            checksum += sqlite3_column_bytes(fetch, 1);
            checksum += static_cast<qint64>(sqlite3_column_double(fetch, 2));
            checksum += sqlite3_column_bytes(fetch, 3);
        }
        sqlite3_reset(fetch);
    }
    const qint64 fetchNs = timer.nsecsElapsed() / FetchRounds;
    sqlite3_finalize(fetch);
    return {lookupNs, fetchNs};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:bench"));
    database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:bench"));
    connection.open();

    TqzQuery ddl;
    ddl.setConnection(&connection);
    ddl.setParamCreate(false);
    ddl.setSQL(QStringLiteral(
        "CREATE TABLE ITEM (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), PRICE NUMBER(8,2), MADE DATE)"));
    ddl.execSQL();

    QElapsedTimer timer;
    timer.start();
    TqzQuery insert;
    insert.setConnection(&connection);
    insert.setSQL(
        QStringLiteral("INSERT INTO ITEM (ID, NAME, PRICE, MADE) VALUES (:ID, :NAME, :PRICE, SYSDATE)"));
    insert.setArraySize(Rows);
    for (int i = 0; i < Rows; ++i) {
        insert.params()[0].setValueAt(i, QVariant::fromValue<qlonglong>(i));
        insert.params()[1].setValueAt(i, QStringLiteral("item %1").arg(i));
        insert.params()[2].setValueAt(i, i * 0.25);
    }
    insert.execute(Rows);
    connection.commit();
    const qint64 loadNs = timer.nsecsElapsed();
    std::printf("array insert of %d rows: %.1f ms (%.2f us per row)\n", Rows, loadNs / 1e6,
                perCallMicros(loadNs, Rows));

    // Single-row lookups through the layer, one query object, a parameter per call.
    TqzQuery lookup;
    lookup.setConnection(&connection);
    lookup.setSQL(QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID"));
    qint64 checksum = 0;
    timer.restart();
    for (int i = 0; i < Rows; ++i) {
        lookup.params()[0].setAsInteger((i * 7919) % Rows);
        lookup.open();
        checksum += lookup.fields(0).asString().size();
        lookup.close();
    }
    const qint64 lookupNs = timer.nsecsElapsed();
    std::printf("%d primary-key lookups: %.1f ms (%.2f us per statement)\n", Rows, lookupNs / 1e6,
                perCallMicros(lookupNs, Rows));

    // One query fetching every row.
    TqzQuery scan;
    scan.setConnection(&connection);
    scan.setParamCreate(false);
    scan.setRowsetSize(500);
    scan.setSQL(QStringLiteral("SELECT ID, NAME, PRICE, MADE FROM ITEM ORDER BY ID"));
    timer.restart();
    scan.open();
    int fetched = 0;
    while (!scan.eof()) {
        checksum += scan.fields(0).asInteger();
        ++fetched;
        scan.next();
    }
    const qint64 scanNs = timer.nsecsElapsed();
    std::printf("fetch of %d rows: %.1f ms (%.0f rows per second)\n", fetched, scanNs / 1e6,
                fetched / (scanNs / 1e9));

    // A 10,000-row fetch through the layer; the layer copies every column of each row, SQLite
    // alone below is asked for every column too.
    TqzQuery fetch;
    fetch.setConnection(&connection);
    fetch.setRowsetSize(500);
    fetch.setSQL(QStringLiteral("SELECT ID, NAME, PRICE, MADE FROM ITEM WHERE ID < :N ORDER BY ID"));
    timer.restart();
    for (int round = 0; round < FetchRounds; ++round) {
        fetch.params()[0].setAsInteger(FetchRows);
        fetch.open();
        while (!fetch.eof()) {
            checksum += fetch.fields(0).asInteger();
            fetch.next();
        }
        fetch.close();
    }
    const qint64 fetchNs = timer.nsecsElapsed() / FetchRounds;

    // One statement moving every primary key: the keys are checked once it has run.
    TqzQuery shift;
    shift.setConnection(&connection);
    shift.setParamCreate(false);
    shift.setSQL(QStringLiteral("UPDATE ITEM SET ID = ID + 1"));
    timer.restart();
    try {
        shift.execSQL();
        connection.commit();
        const qint64 shiftNs = timer.nsecsElapsed();
        std::printf("UPDATE of every primary key (ID = ID + 1): %.1f ms (%.2f us per row)\n", shiftNs / 1e6,
                    perCallMicros(shiftNs, Rows));
    } catch (const EDatabaseError& e) {
        std::printf("UPDATE of every primary key (ID = ID + 1): %s\n", e.message().toUtf8().constData());
    }

    // The engine's own work for a cached statement: the text-to-SQLite step on a hit.
    sample::SampleSession* session = sample::SampleSessionOf(connection.session());
    const QString text = QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID");
    timer.restart();
    for (int i = 0; i < Rows; ++i)
        checksum += session->translate(text)->binds.size();
    const qint64 cachedNs = timer.nsecsElapsed();
    std::printf("engine work per cached statement (lex, parse, resolve, emit cached by text): %.3f us "
                "(target < 20 us)\n",
                perCallMicros(cachedNs, Rows));

    // For scale: the full pipeline on a text the cache has not seen, and SQLite alone.
    constexpr int Fresh = 2000;
    timer.restart();
    for (int i = 0; i < Fresh; ++i)
        checksum += sample::Translate(QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = %1").arg(i),
                                      database.operator*(), session->context())
                        ->binds.size();
    const qint64 freshNs = timer.nsecsElapsed();
    std::printf("full pipeline on an uncached text: %.2f us per statement\n", perCallMicros(freshNs, Fresh));

    sqlite3_stmt* raw = nullptr;
    const auto translated = session->translate(text);
    if (qEnvironmentVariableIsSet("DBBENCH_PLAN")) {
        sqlite3_prepare_v2(session->connection(),
                           ("EXPLAIN QUERY PLAN " + translated->sql).toUtf8().constData(), -1, &raw, nullptr);
        while (sqlite3_step(raw) == SQLITE_ROW)
            std::printf("plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(raw, 3)));
        sqlite3_finalize(raw);
        std::printf("sql: %s\n", translated->sql.toUtf8().constData());
    }
    sqlite3_prepare_v2(session->connection(), translated->sql.toUtf8().constData(), -1, &raw, nullptr);
    timer.restart();
    for (int i = 0; i < Rows; ++i) {
        sqlite3_bind_int64(raw, 1, (i * 7919) % Rows);
        while (sqlite3_step(raw) == SQLITE_ROW)
            checksum += sqlite3_column_bytes(raw, 0);
        sqlite3_reset(raw);
    }
    const qint64 sqliteNs = timer.nsecsElapsed();
    sqlite3_finalize(raw);
    std::printf("SQLite alone for the same lookup: %.2f us per statement; layer and engine add %.2f us\n",
                perCallMicros(sqliteNs, Rows), perCallMicros(lookupNs - sqliteNs, Rows));

    sqlite3* rawItems = openRawItems();
    const auto [rawLookupNs, rawFetchNs] = timeRawItems(rawItems, checksum);
    sqlite3_close(rawItems);
    const double layerLookupNs = static_cast<double>(lookupNs) / Rows;
    std::printf("cached point query: %.2f us vs %.2f us in-memory SQLite: %.1fx (goal 3x)\n",
                layerLookupNs / 1000.0, rawLookupNs / 1000.0, layerLookupNs / rawLookupNs);
    std::printf("fetch of %d rows: %.2f ms vs %.2f ms in-memory SQLite: %.1fx (goal 1.5x)\n", FetchRows,
                fetchNs / 1e6, rawFetchNs / 1e6, static_cast<double>(fetchNs) / rawFetchNs);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
