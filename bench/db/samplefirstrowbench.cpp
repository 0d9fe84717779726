// A large SELECT on the sample database: time to the first batch of a 1,000,000-row query
// and the memory the process gains while it reads every row in batches of 500 (goal: first
// rows under 50 ms, memory bounded by the batch, not by the result).
//
// Build: cmake --build <dir> --target samplefirstrowbench; run: <dir>/bench/db/samplefirstrowbench

#include "processmemory.h"

#include "benchlogon.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using bench::resetPeak;
using bench::statusMiB;

constexpr int Rows = 1000000;
constexpr int Batch = 500;

void run(TqzConnection& connection, const QString& sql)
{
    TqzQuery query;
    query.setConnection(&connection);
    query.setParamCreate(false);
    query.setSQL(sql);
    query.execSQL();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString identifier = QStringLiteral("sample:memory:firstrow");
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, identifier);

    // 1,000 rows by array insert, then doubled by INSERT ... SELECT up to a million.
    QElapsedTimer timer;
    timer.start();
    run(connection,
        QStringLiteral("CREATE TABLE ITEM (ID NUMBER(10), NAME VARCHAR2(40), PRICE NUMBER(8,2))"));
    TqzQuery insert;
    insert.setConnection(&connection);
    insert.setSQL(QStringLiteral("INSERT INTO ITEM (ID, NAME, PRICE) VALUES (:ID, :NAME, :PRICE)"));
    insert.setArraySize(1000);
    for (int i = 0; i < 1000; ++i) {
        insert.params()[0].setValueAt(i, QVariant::fromValue<qlonglong>(i));
        insert.params()[1].setValueAt(i, QStringLiteral("item %1").arg(i));
        insert.params()[2].setValueAt(i, i * 0.25);
    }
    insert.execute(1000);
    for (int count = 1000; count < Rows; count *= 2) {
        TqzQuery doubling;
        doubling.setConnection(&connection);
        doubling.setSQL(
            QStringLiteral("INSERT INTO ITEM (ID, NAME, PRICE) SELECT ID + :N, NAME, PRICE FROM ITEM "
                           "WHERE ID + :N < %1")
                .arg(Rows));
        doubling.params()[0].setAsInteger(count);
        doubling.execSQL();
    }
    connection.commit();
    std::printf("table of %d rows made in %.1f s\n", Rows, timer.nsecsElapsed() / 1e9);

    std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
    statement->prepare(QStringLiteral("SELECT ID, NAME, PRICE FROM ITEM"));
    std::vector<qzdb::BindVariable> none;
    std::vector<std::vector<QVariant>> rows;
    const double before = statusMiB("VmRSS:");
    resetPeak();
    timer.restart();
    statement->execute(none);
    statement->fetch(rows, Batch);
    const qint64 firstNs = timer.nsecsElapsed();
    qint64 total = static_cast<qint64>(rows.size());
    qint64 checksum = 0;
    for (;;) {
        for (const auto& row : rows)
            checksum += row[0].toLongLong();
        rows.clear();
        const int got = statement->fetch(rows, Batch);
        if (got == 0)
            break;
        total += got;
    }
    const qint64 allNs = timer.nsecsElapsed();
    const double peak = statusMiB("VmHWM:");
    statement->close();
    std::printf("first batch of %d rows: %.2f ms (goal < 50 ms)\n", Batch, firstNs / 1e6);
    std::printf("all %lld rows in batches of %d: %.2f s\n", static_cast<long long>(total), Batch,
                allNs / 1e9);
    std::printf("resident memory before the query %.1f MiB, peak while reading it %.1f MiB (+%.1f MiB)\n",
                before, peak, peak - before);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return total == Rows ? 0 : 1;
}
