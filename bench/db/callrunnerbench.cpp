// Cost of the program's database call runner for quick calls: the same point-query loop and
// 10,000-row fetch on the sample database, first straight (no runner, as console tools run),
// then with the runner installed (each driver call handed to its worker thread and waited
// for). Prints both and the cost per call.
//
// Build: cmake --build <dir> --target callrunnerbench; run: <dir>/bench/db/callrunnerbench

#include "common/qzcallrunner.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 10000;
constexpr int Lookups = 20000;
constexpr int FetchRounds = 20;

struct Figures
{
    double lookupMicros = 0; // per point query (open, read, close)
    double fetchMillis = 0;  // per 10,000-row fetch
};

Figures measure(TqzConnection& connection, qint64& checksum)
{
    Figures figures;
    TqzQuery lookup;
    lookup.setConnection(&connection);
    lookup.setSQL(QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID"));
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < Lookups; ++i) {
        lookup.params()[0].setAsInteger((i * 7919) % Rows);
        lookup.open();
        checksum += lookup.fields(0).asString().size();
        lookup.close();
    }
    figures.lookupMicros = timer.nsecsElapsed() / 1000.0 / Lookups;

    TqzQuery fetch;
    fetch.setConnection(&connection);
    fetch.setRowsetSize(50); // the layer's default batch: the most calls per row
    fetch.setSQL(QStringLiteral("SELECT ID, NAME, PRICE, MADE FROM ITEM ORDER BY ID"));
    timer.restart();
    for (int round = 0; round < FetchRounds; ++round) {
        fetch.open();
        while (!fetch.eof()) {
            checksum += fetch.fields(0).asInteger();
            fetch.next();
        }
        fetch.close();
    }
    figures.fetchMillis = timer.nsecsElapsed() / 1e6 / FetchRounds;
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:bench"));
    database->createUser(QStringLiteral("BENCH"), QStringLiteral("bench"));

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:bench"));
    connection.open();
    TqzQuery load;
    load.setConnection(&connection);
    load.setParamCreate(false);
    load.setSQL(QStringLiteral(
        "CREATE TABLE ITEM (ID NUMBER(10) PRIMARY KEY, NAME VARCHAR2(40), PRICE NUMBER(8,2), MADE DATE)"));
    load.execSQL();
    load.setSQL(QStringLiteral("INSERT INTO ITEM SELECT LEVEL - 1, 'item ' || LEVEL, LEVEL / 4, SYSDATE "
                               "FROM DUAL CONNECT BY LEVEL <= %1")
                    .arg(Rows));
    load.execSQL();
    connection.commit();

    qint64 checksum = 0;
    measure(connection, checksum); // warm-up: statement caches, allocator
    // Alternating rounds, the best of each kept: the machine's other work only slows a round.
    Figures straight{1e9, 1e9}, handed{1e9, 1e9};
    auto keepBest = [](Figures& best, const Figures& round) {
        best.lookupMicros = std::min(best.lookupMicros, round.lookupMicros);
        best.fetchMillis = std::min(best.fetchMillis, round.fetchMillis);
    };
    for (int round = 0; round < 5; ++round) {
        keepBest(straight, measure(connection, checksum));
        const TqzGuiCallRunner runner;
        keepBest(handed, measure(connection, checksum));
    }

    // A lookup hands one call to the worker (execute with the first fetch; the statement is
    // prepared in the first one only, the cursor's close runs here); a 10,000-row fetch in
    // batches of 50 hands over the execute and 200 fetches.
    std::printf("point query: %.2f us straight, %.2f us with the runner (+%.2f us)\n", straight.lookupMicros,
                handed.lookupMicros, handed.lookupMicros - straight.lookupMicros);
    std::printf("fetch of %d rows in batches of 50: %.2f ms straight, %.2f ms with the runner (+%.1f%%)\n",
                Rows, straight.fetchMillis, handed.fetchMillis,
                100.0 * (handed.fetchMillis - straight.fetchMillis) / straight.fetchMillis);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return 0;
}
