// The test-data generator beside array DML of the same rows made beforehand, in the same run:
// rows of a 10-column table into the sample database, with a commit every 500 rows. Goal: the
// generator within 1.5x of the plain inserts; its peak memory is printed beside.
//
// Build: cmake --build <dir> --target bench_datagen; run: <dir>/bench/transfer/bench_datagen [rows]

#include "../db/benchlogon.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "processmemory.h"
#include "transfer/datagenrun.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBatch = 500;

const char* const kTable = "(ID NUMBER(9) PRIMARY KEY, CODE VARCHAR2(12) NOT NULL, NAME VARCHAR2(30), "
                           "KANA VARCHAR2(20), PHONE VARCHAR2(20), QTY NUMBER(5), PRICE NUMBER(8,2), "
                           "STATUS VARCHAR2(5), AT DATE, NOTE VARCHAR2(40))";

void exec(TqzConnection& connection, const QString& sql)
{
    TqzQuery q;
    q.setConnection(&connection);
    q.setParamCreate(false);
    q.setSQL(sql);
    q.execSQL();
}

QList<TDataGenColumn> rules()
{
    QList<TDataGenColumn> c;
    const auto add = [&c](const char* name, const char* type, int length, int scale, int rule) {
        TDataGenColumn column;
        column.ColumnName = QString::fromLatin1(name);
        column.DataType = QString::fromLatin1(type);
        column.Length = length;
        column.Scale = scale;
        column.SetType = rule;
        c << column;
    };
    add("ID", "NUMBER", 9, 0, dgSequence);
    c.last().NumFrom = 1;
    c.last().Marume = 1;
    add("CODE", "VARCHAR2", 12, 0, dgSequence);
    c.last().NumFrom = 1;
    c.last().Marume = 1;
    c.last().StrFull = true;
    add("NAME", "VARCHAR2", 30, 0, dgRandomString);
    add("KANA", "VARCHAR2", 20, 0, dgRandomString);
    c.last().StrType = 2;
    add("PHONE", "VARCHAR2", 20, 0, dgRandomString);
    c.last().StrType = 6;
    add("QTY", "NUMBER", 5, 0, dgRandomNumber);
    add("PRICE", "NUMBER", 8, 2, dgRandomNumber);
    c.last().NumFrom = 100;
    c.last().NumTo = 5000;
    c.last().Marume = 10;
    add("STATUS", "VARCHAR2", 5, 0, dgChoice);
    c.last().Variable = QStringList{"NEW", "PAID", "SHIP"};
    add("AT", "DATE", 7, 0, dgRandomDate);
    c.last().DateFrom = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
    c.last().DateTo = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
    add("NOTE", "VARCHAR2", 40, 0, dgRandomString);
    c.last().NullPar = 20;
    return c;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    qzdb::registerSampleDriver();
    TqzConnection connection;
    const auto database = OpenBenchConnection(connection, QStringLiteral("sample:memory:datagenbench"));
    exec(connection, QStringLiteral("CREATE TABLE GEN ") + QLatin1String(kTable));
    exec(connection, QStringLiteral("CREATE TABLE PLAIN ") + QLatin1String(kTable));

    QList<TDataGenColumn> columns = rules();
    QVector<int> order;
    for (int i = 0; i < columns.size(); ++i)
        order << i;

    // The peer: the same kind of rows, made before the clock starts, sent as array DML.
    TDataGenRandom source(1);
    std::vector<QVector<QVariant>> made;
    made.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        made.push_back(GenerateRowValues(columns, order, i, {}, source));
    QElapsedTimer clock;
    clock.start();
    {
        TqzQuery insert;
        insert.setConnection(&connection);
        insert.setSQL(
            QStringLiteral("INSERT INTO PLAIN VALUES (:A0, :A1, :A2, :A3, :A4, :A5, :A6, :A7, :A8, :A9)"));
        insert.setArraySize(kBatch);
        for (int p = 0; p < insert.params().count(); ++p)
            insert.params()[p].setDataType(p == 8 ? TFieldType::ftDateTime : TFieldType::ftWideString);
        int slot = 0;
        for (int i = 0; i < rows; ++i) {
            for (int p = 0; p < 10; ++p)
                insert.params()[p].setValueAt(slot, made[static_cast<size_t>(i)].at(p));
            if (++slot == kBatch || i == rows - 1) {
                insert.execute(slot);
                exec(connection, QStringLiteral("COMMIT"));
                slot = 0;
            }
        }
    }
    const double plainSeconds = clock.nsecsElapsed() / 1e9;
    made.clear();
    made.shrink_to_fit();

    bench::resetPeak();
    const double before = bench::statusMiB("VmRSS:");
    TDataGenRandom random(2);
    TDataGenKeys keys;
    keys.Primary = QStringList{"ID"};
    TDataGenRunner runner(&connection, columns, order, keys, random);
    runner.Schema = QStringLiteral("BENCH");
    runner.Table = QStringLiteral("GEN");
    runner.CommitOption = kBatch;
    clock.restart();
    runner.RunInsertGeneration(rows);
    const double genSeconds = clock.nsecsElapsed() / 1e9;
    const double peak = bench::statusMiB("VmHWM:");

    std::printf("rows %d\n", rows);
    std::printf("array DML of made rows: %.2f s, %.0f rows/s\n", plainSeconds, rows / plainSeconds);
    std::printf("generator:              %.2f s, %.0f rows/s (written %lld)\n", genSeconds, rows / genSeconds,
                static_cast<long long>(runner.Total()));
    std::printf("ratio generator / array DML: %.2f (goal <= 1.5)\n", genSeconds / plainSeconds);
    std::printf("generator peak memory: %.1f MiB (%.1f MiB before the run)\n", peak, before);
    return runner.Total() == rows ? 0 : 1;
}
