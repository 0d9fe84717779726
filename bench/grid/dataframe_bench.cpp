// The data frame over a query of 1,000,000 rows on the sample database: time from Prepare to
// the first window of rows shown by the record grid, time of a title-click sort (the server
// sorts; the frame fetches only what the grid shows), and the rewriting of a long statement
// with comments and an ORDER BY clause of its own.
//
// Build: cmake --build <dir> --target bench_dataframe; run: <dir>/bench/grid/bench_dataframe

#include "millionrows.h"
#include "processmemory.h"

#include "grid/rdata.h"
#include "grid/rdatasql.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

class BenchHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MillionRows data(QStringLiteral("sample:memory:dataframe"), QStringLiteral("label %1"));

    BenchHost host;
    TfraData frame(&host);
    frame.qryData().setConnection(&data.connection);
    frame.resize(1200, 800);
    frame.show();
    bench::resetPeak();

    QElapsedTimer timer;
    timer.start();
    frame.setSQL(data.sql + QStringLiteral(" -- a million rows\n"));
    frame.Prepare();
    frame.Open();
    QApplication::processEvents();
    const qint64 openMs = timer.elapsed();
    std::printf("open to first window: %lld ms, records held %d\n", openMs, frame.qryData().recordCount());

    timer.restart();
    frame.grdData1TitleClick(&frame.grdData1()->Columns().GetColumn(1));
    QApplication::processEvents();
    std::printf("title-click sort (LABEL): %lld ms, records held %d\n", timer.elapsed(),
                frame.qryData().recordCount());
    std::printf("peak memory: %.1f MiB\n", bench::statusMiB("VmHWM:"));

    QString statement;
    for (int i = 0; i < 5000; ++i)
        statement += QStringLiteral("SELECT '--%1' AS C%1 /* note */ FROM DUAL UNION ALL\n").arg(i);
    statement += QStringLiteral("SELECT 'x' FROM DUAL ORDER BY 1;");
    timer.restart();
    constexpr int rounds = 20;
    qsizetype size = 0;
    for (int i = 0; i < rounds; ++i)
        size += BuildDataStatement(statement, QStringLiteral("1"), true).size();
    std::printf("rewriting a 5,001-line statement with a sort: %.2f ms (%lld chars)\n",
                timer.nsecsElapsed() / 1e6 / rounds, static_cast<long long>(size / rounds));
    return 0;
}
