// The record grid and the transposed grid on a result of 1,000,000 rows on the sample
// database, shown on Qt's offscreen platform: Ctrl+End from the first screen to the last
// record, then Page Up back to the first record, each key followed by painting the whole
// grid (goal: under 100 ms per screen), and the resident memory along the way. Ctrl+End has
// to fetch the whole result to find its last record; for scale, the time SQLite alone takes
// to step through the same statement.
//
// Build: cmake --build <dir> --target bench_recordgrid; run: <dir>/bench/grid/bench_recordgrid

#include "millionrows.h"
#include "processmemory.h"

#include "grid/qzdbgrid.h"
#include "grid/qzdbgriddatalink.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::statusMiB;

// One key press and the repaint it causes, in milliseconds.
template <class Grid> double pressAndPaint(Grid& grid, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(&grid, key, modifiers);
    // Rendering into a pixmap runs the whole paint, exposed window or not.
    const QPixmap shown = grid.grab();
    Q_UNUSED(shown);
    return timer.nsecsElapsed() / 1e6;
}

// Milliseconds SQLite takes to step through every row of the statement the sample engine
// makes of the query, reading each column as the driver does.
double sqliteAlone(TqzConnection& connection, const QString& sql)
{
    sample::SampleSession* session = sample::SampleSessionOf(connection.session());
    const QByteArray translated = session->translate(sql)->sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(session->connection(), translated.constData(), -1, &stmt, nullptr);
    QElapsedTimer timer;
    timer.start();
    qint64 checksum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(stmt, 0);
        for (int c = 1; c < sqlite3_column_count(stmt); ++c)
            checksum += sqlite3_column_bytes(stmt, c);
    }
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_finalize(stmt);
    return checksum == 0 ? -1 : ms;
}

// Opens the result in a new grid of that kind and pages through it.
template <class Grid> void run(const char* name, bench::MillionRows& data)
{
    TqzQuery query;
    query.setConnection(&data.connection);
    query.setSQL(data.sql);
    query.setReadOnly(true);
    TqzDataSource source;
    source.setDataSet(&query);
    Grid grid;
    grid.setOptions(grid.options() | dgMultiSelect);
    grid.setDataSource(&source);
    grid.resize(1200, 800);
    grid.show();

    const double before = statusMiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    query.open();
    const QPixmap first = grid.grab();
    Q_UNUSED(first);
    const double openMs = timer.nsecsElapsed() / 1e6;
    const double afterOpen = statusMiB("VmRSS:");
    const int records = grid.VisibleRecordCount();

    const double endMs = pressAndPaint(grid, Qt::Key_End, Qt::ControlModifier);
    const double afterEnd = statusMiB("VmRSS:");
    const int held = query.recordCount();
    const double storeMiB = query.recordStore().memoryBytes() / 1048576.0;
    const bool spilled = query.recordStore().spilled();
    // A second Ctrl+End from the top, now that the records are held.
    pressAndPaint(grid, Qt::Key_Home, Qt::ControlModifier);
    const double endAgainMs = pressAndPaint(grid, Qt::Key_End, Qt::ControlModifier);

    std::vector<double> screens;
    timer.restart();
    while (query.recordIndex() > 0)
        screens.push_back(pressAndPaint(grid, Qt::Key_PageUp, Qt::NoModifier));
    const double backMs = timer.nsecsElapsed() / 1e6;
    const double afterBack = statusMiB("VmRSS:");
    const auto slow = std::count_if(screens.begin(), screens.end(), [](double ms) { return ms > 50; });
    std::sort(screens.begin(), screens.end());
    const double median = screens[screens.size() / 2];
    const double p99 = screens[screens.size() * 99 / 100];

    std::printf("%s 1200 x 800 px, %d records per screen, data link window %d records\n", name, records,
                grid.dataLink().bufferCount());
    std::printf("open and paint the first screen: %.1f ms\n", openMs);
    std::printf("Ctrl+End from the first screen (fetches all %d records) and paint: %.0f ms\n", held, endMs);
    std::printf("  for scale, SQLite alone stepping the same statement: %.0f ms\n",
                sqliteAlone(data.connection, data.sql));
    std::printf("  fetched records held in memory %.1f MiB, the rest in a temporary file: %s\n", storeMiB,
                spilled ? "yes" : "no");
    std::printf("Ctrl+End again, records held: %.2f ms\n", endAgainMs);
    std::printf("Page Up back to the first record: %zu screens in %.0f ms; per screen median %.3f ms, "
                "99th percentile %.3f ms, worst %.3f ms (goal < 100 ms)\n",
                screens.size(), backMs, median, p99, screens.back());
    std::printf("  screens over 50 ms: %lld\n", static_cast<long long>(slow));
    std::printf("resident memory: before opening %.1f MiB, after the first screen %.1f MiB, after Ctrl+End "
                "%.1f MiB, after paging back %.1f MiB\n",
                before, afterOpen, afterEnd, afterBack);
}

} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::MillionRows data(QStringLiteral("sample:memory:recordgrid"), QStringLiteral("ラベル %1"));
    run<TqzDBGridV>("record grid", data);
    run<TqzDBGridH>("transposed grid", data);
    return 0;
}
