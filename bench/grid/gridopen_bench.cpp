// A grid opening a query of 1,000,000 rows on the sample database: time until the grid's
// data link shows its first window of rows (goal: under 0.5 s), the records the query holds
// then, and the peak memory; then scrolling 10,000 rows down one row at a time; last, for
// comparison, the cost of fetching every row (the records beyond the query's memory budget
// go to a temporary file).
//
// Build: cmake --build <dir> --target bench_gridopen; run: <dir>/bench/grid/bench_gridopen

#include "millionrows.h"
#include "processmemory.h"

#include "grid/qzdbgridbase.h"
#include "grid/qzdbgriddatalink.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using bench::resetPeak;
using bench::statusMiB;

constexpr int VisibleRows = 40;

class BenchGrid : public TqzCustomDBGrid
{
public:
    bool isTransposed() const override { return false; }
    void linkActiveChanged(bool active) override
    {
        TqzCustomDBGrid::linkActiveChanged(active);
        if (active)
            dataLink().setBufferCount(VisibleRows);
    }
    // What painting reads: every field of every row in the window.
    qint64 readWindow()
    {
        qint64 sum = 0;
        TGridDataLink& link = dataLink();
        const int saved = link.activeRecord();
        for (int row = 0; row < link.recordCount(); ++row) {
            link.setActiveRecord(row);
            for (int f = 0; f < link.dataSet()->fieldCount(); ++f)
                sum += link.dataSet()->fields(f).asString().size();
        }
        link.setActiveRecord(saved);
        return sum;
    }
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MillionRows data(QStringLiteral("sample:memory:gridopen"), QStringLiteral("label %1"));

    TqzQuery query;
    query.setConnection(&data.connection);
    query.setSQL(data.sql);
    TqzDataSource source;
    source.setDataSet(&query);
    BenchGrid grid;
    grid.setDataSource(&source);

    const double before = statusMiB("VmRSS:");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    query.open();
    qint64 checksum = grid.readWindow();
    const qint64 openNs = timer.nsecsElapsed();
    const int heldAfterOpen = query.recordCount();

    timer.restart();
    for (int i = 0; i < 10000; ++i) {
        grid.dataLink().moveBy(1);
        checksum += grid.readWindow();
    }
    const qint64 scrollNs = timer.nsecsElapsed();
    const double peak = statusMiB("VmHWM:");
    const int heldAfterScrolling = query.recordCount();

    // For comparison: what fetching the whole result costs.
    timer.restart();
    query.last();
    const qint64 lastNs = timer.nsecsElapsed();
    const double peakAll = statusMiB("VmHWM:");

    std::printf("open and show the first %d rows of 1,000,000: %.2f ms (goal < 500 ms)\n", VisibleRows,
                openNs / 1e6);
    std::printf("records held after opening: %d; after scrolling 10,000 rows: %d\n", heldAfterOpen,
                heldAfterScrolling);
    std::printf("scrolling 10,000 rows one at a time, window re-read each step: %.1f ms (%.1f us per row)\n",
                scrollNs / 1e6, scrollNs / 1e3 / 10000);
    std::printf("resident memory before opening %.1f MiB, peak %.1f MiB (+%.1f MiB)\n", before, peak,
                peak - before);
    std::printf("for comparison, moving to the last record fetches all %d records: %.2f s, peak %.1f MiB\n",
                query.recordCount(), lastNs / 1e9, peakAll);
    std::printf("(checksum %lld)\n", static_cast<long long>(checksum));
    return heldAfterOpen < 1000000 ? 0 : 1;
}
