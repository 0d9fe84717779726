// Unloading a table of the sample database into SQL*Loader files beside a plain read of the
// same query in the same run: the rows' throughput, and the peak memory, which must stay flat
// however many rows the table has (rows go to the file as they are fetched).
//
// Build: cmake --build <dir> --target bench_unload; run: <dir>/bench/transfer/bench_unload [rows]

#include "../db/benchlogon.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "processmemory.h"
#include "transfer/unload.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBatch = 1000;

void exec(TqzConnection& connection, const QString& sql)
{
    TqzQuery q;
    q.setConnection(&connection);
    q.setParamCreate(false);
    q.setSQL(sql);
    q.execSQL();
}

void fill(TqzConnection& connection, int rows)
{
    TqzQuery insert;
    insert.setConnection(&connection);
    insert.setSQL(QStringLiteral("INSERT INTO U VALUES (:A0, :A1, :A2, :A3, :A4)"));
    insert.setArraySize(kBatch);
    insert.params()[0].setDataType(TFieldType::ftLargeint);
    insert.params()[1].setDataType(TFieldType::ftWideString);
    insert.params()[2].setDataType(TFieldType::ftWideString);
    insert.params()[3].setDataType(TFieldType::ftFloat);
    insert.params()[4].setDataType(TFieldType::ftDateTime);
    const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    int slot = 0;
    for (int i = 0; i < rows; ++i) {
        insert.params()[0].setValueAt(slot, qlonglong(i + 1));
        insert.params()[1].setValueAt(slot, QStringLiteral("品名 %1, \"特選\"").arg(i));
        insert.params()[2].setValueAt(slot,
                                      i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("note %1").arg(i)));
        insert.params()[3].setValueAt(slot, (i % 10000) / 100.0);
        insert.params()[4].setValueAt(slot, start.addSecs(i));
        if (++slot == kBatch || i == rows - 1) {
            insert.execute(slot);
            exec(connection, QStringLiteral("COMMIT"));
            slot = 0;
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:unloadbench"));
    exec(connection, QStringLiteral("CREATE TABLE U (ID NUMBER(9), NAME VARCHAR2(40), NOTE VARCHAR2(40), "
                                    "PRICE NUMBER(8,2), AT DATE)"));
    fill(connection, rows);
    const QList<TUnloadColumn> columns = {{QStringLiteral("ID"), QStringLiteral("NUMBER"), false},
                                          {QStringLiteral("NAME"), QStringLiteral("VARCHAR2"), false},
                                          {QStringLiteral("NOTE"), QStringLiteral("VARCHAR2"), false},
                                          {QStringLiteral("PRICE"), QStringLiteral("NUMBER"), false},
                                          {QStringLiteral("AT"), QStringLiteral("DATE"), false}};
    const TUnloadPlan plan = BuildUnloadPlan(QStringLiteral("BENCH"), QStringLiteral("U"), columns, 2);

    // The peer: the same query read through a query of the same settings, each value as text.
    bench::resetPeak();
    QElapsedTimer clock;
    clock.start();
    qint64 read = 0;
    {
        TqzQuery query;
        query.setConnection(&connection);
        query.setRowsetSize(1000);
        query.setSQL(UnloadSelect(QStringLiteral("BENCH"), QStringLiteral("U"), plan));
        query.open();
        for (; !query.eof(); query.next(), ++read)
            for (int i = 0; i < query.fieldCount(); ++i)
                (void)query.fields(i).asString();
    }
    const double readSeconds = clock.nsecsElapsed() / 1e9;
    const double readPeak = bench::statusMiB("VmHWM:");

    QTemporaryDir folder;
    bench::resetPeak();
    const double before = bench::statusMiB("VmRSS:");
    clock.restart();
    const TUnloadCounts counts = WriteUnloadFiles(connection, folder.path(), 2, QStringLiteral("BENCH"),
                                                  QStringLiteral("U"), columns, true, true);
    const double unloadSeconds = clock.nsecsElapsed() / 1e9;
    const double peak = bench::statusMiB("VmHWM:");
    const qint64 bytes = QFileInfo(folder.path() + QStringLiteral("/BENCH.U.DAT")).size();

    std::printf("rows %d\n", rows);
    std::printf("plain read:  %.2f s, %.0f rows/s, peak %.1f MiB\n", readSeconds, read / readSeconds,
                readPeak);
    std::printf("unload:      %.2f s, %.0f rows/s, %.1f MiB written (rows %lld)\n", unloadSeconds,
                counts.Rows / unloadSeconds, bytes / 1048576.0, static_cast<long long>(counts.Rows));
    std::printf("ratio unload / plain read: %.2f\n", unloadSeconds / readSeconds);
    std::printf("unload peak memory: %.1f MiB (%.1f MiB before the run)\n", peak, before);
    return counts.Rows == rows ? 0 : 1;
}
