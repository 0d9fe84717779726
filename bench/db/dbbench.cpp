// Speed of the data-access layer on the sample database: 100,000 single-row primary-key
// lookups, a 100,000-row fetch, and the engine's own cost per cached statement (text to
// SQLite statement) compared with SQLite's time for the same lookup.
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

namespace {

constexpr int Rows = 100000;

double perCallMicros(qint64 nanos, int calls)
{
    return static_cast<double>(nanos) / 1000.0 / calls;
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
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
