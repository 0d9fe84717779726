// Speed of the storage frame's model on a large partitioned table: 1000 range partitions
// with four list subpartitions each, every row with its attributes. Measures the CREATE
// clauses, the re-create decision and the ALTER statements after one partition was added
// and one renamed. Reports the mean time of each over a number of runs.
//
// Build: cmake --build <dir> --target bench_storage
// Run:   <dir>/bench/editors/bench_storage [runs]

#include "common/qzobjtype.h"
#include "editors/table/rstoragemodel.h"
#include "editors/table/rstoragesql.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Times run as a mean, after one untimed call that warms caches and allocations. The body is
// therefore executed runs + 1 times, and anything it appends to must be reset inside it. 40 ms
// over 20 runs prints 2.000 ms.
void Measure(const char* what, int runs, const std::function<void()>& run)
{
    run(); // warm
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        run();
    std::printf("%-52s %9.3f ms per run (%d runs)\n", what, double(timer.nsecsElapsed()) / 1e6 / runs, runs);
}

// Creates all cells up front as empty strings, so that callers can assign any column by its index
// without growing the list.
TStoragePartRow Row(int tag, int columns)
{
    TStoragePartRow row;
    row.tag = tag;
    row.cells = QStringList(columns, QString());
    return row;
}

// Builds the state as if loaded from a table: partitions and subpartitions in two flat lists,
// joined by the partition's name. Tags start at 1 in each list.
TStorageState LargeTable(int partitions, int subsPerPartition)
{
    TStorageState state;
    state.kindCaption = StorageTypeCaption(ptRangeList);
    state.page = TStoragePage::tabPartition;
    state.partItem = QStringLiteral("SOLD_ON");
    state.subPartItem = QStringLiteral("REGION");
    for (int p = 0; p < partitions; ++p) {
        TStoragePartRow row = Row(p + 1, StoragePartCol::Count);
        const QString name = QStringLiteral("P%1").arg(p, 5, 10, QLatin1Char('0'));
        row.cells[StoragePartCol::Name] = name;
        // Bounds rise with the partitions, as ranges need: 100 for the first, 100000 for the
        // thousandth.
        row.cells[StoragePartCol::Bound] = QString::number((p + 1) * 100);
        row.cells[StoragePartCol::PctFree] = QStringLiteral("10");
        row.cells[StoragePartCol::Tablespace] = QStringLiteral("TEA_DATA");
        row.cells[StoragePartCol::Initial] = QStringLiteral("64");
        row.cells[StoragePartCol::BufferPool] = QStringLiteral("DEFAULT");
        state.partitions.push_back(row);
        for (int s = 0; s < subsPerPartition; ++s) {
            // The tag runs on across partitions: with four subpartitions each, the second
            // partition's first one gets 5.
            TStoragePartRow sub = Row(static_cast<int>(state.subPartitions.size()) + 1, StorageSubCol::Count);
            sub.cells[StorageSubCol::Partition] = name;
            sub.cells[StorageSubCol::Name] = name + QStringLiteral("_S%1").arg(s);
            sub.cells[StorageSubCol::Bound] = QStringLiteral("'R%1'").arg(s);
            sub.cells[StorageSubCol::Tablespace] = QStringLiteral("USERS");
            state.subPartitions.push_back(sub);
        }
    }
    // Both lists end in an empty row with tag 0, so 1000 partitions take 1001 rows and their 4000
    // subpartitions 4001.
    state.partitions.push_back(Row(0, StoragePartCol::Count));
    state.subPartitions.push_back(Row(0, StorageSubCol::Count));
    return state;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    const TStorageState saved = LargeTable(1000, 4);
    TStorageState changed = saved;
    // Only the name changes. The row keeps its tag 11, which still ties it to the same row in the
    // saved state.
    changed.partitions[10].cells[StoragePartCol::Name] = QStringLiteral("RENAMED");
    // Tag 0 marks a row with no saved counterpart, since saved partitions count from 1.
    TStoragePartRow added = Row(0, StoragePartCol::Count);
    added.cells[StoragePartCol::Name] = QStringLiteral("PNEW");
    added.cells[StoragePartCol::Bound] = QStringLiteral("MAXVALUE");
    // Goes in before the empty closing row, which stays last. It follows all other partitions, as
    // a MAXVALUE bound must.
    changed.partitions.insert(changed.partitions.end() - 1, added);
    TStorageSqlContext context;
    context.objType = otTable;
    context.schema = QStringLiteral("TEASHOP");
    context.objectName = QStringLiteral("TEA_SALES");
    context.dbVerEx = 19000000;
    qsizetype lines = 0;
    Measure("CREATE clauses, 1000 partitions x 4 subpartitions", runs, [&] {
        // A new list for each run, so the line count taken from it is that of a single build.
        QStringList source;
        BuildStorageCreate(saved, context, source);
        lines = source.size();
    });
    bool create = true;
    Measure("re-create decision after an add and a rename", runs,
            [&] { create = StorageNeedsCreate(saved, changed); });
    QStringList alter;
    Measure("ALTER statements after an add and a rename", runs, [&] {
        // The list outlives the runs because its size is printed at the end; clearing it keeps the
        // statements of earlier runs out of that count.
        alter.clear();
        BuildStorageAlterP(saved, changed, context, alter);
    });
    // Printing the results shows what was measured and that each step produced something.
    std::printf("(%lld CREATE lines, re-create %s, %lld ALTER lines)\n", static_cast<long long>(lines),
                create ? "yes" : "no", static_cast<long long>(alter.size()));
    return 0;
}
