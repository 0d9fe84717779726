// Speed of the privileges and cross-reference pages on a large dictionary of the sample
// database: the privileges page listing 2,000 users (every user, then only the 1,000 holding a
// privilege), and the cross-reference page of a table that 50 views read, each read by a
// further view (one query per node shown: 101 queries for the referenced-by tree).
//
// Build: cmake --build <dir> --target bench_editors_frames
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/editors/bench_editors_frames [users] [views]

#include "../browser/benchschema.h"

#include "common/qzobjtype.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median of five runs, in milliseconds.
double MedianMs(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // Sorting puts the middle one of the five at index 2, so a slow first run with cold caches
    // does not decide the result.
    std::sort(times.begin(), times.end());
    return times[2];
}

// Runs one statement that returns no rows, on a query object that lives only for this call.
void Exec(TqzConnection& connection, const QString& sql)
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
    QApplication app(argc, argv);
    // The driver is registered before anything opens a connection through it.
    qzdb::registerSampleDriver();
    const int users = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    const int views = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50;

    // Declared ahead of the windows, so the directory is removed only after they have been
    // destroyed at the end of main.
    const QTemporaryDir home;
    StartBenchRun(home);
    // Held until main returns; the users below are created directly through it rather than by SQL.
    auto keep = sample::SampleDatabase::open(kBenchDatabase);
    SeedBenchSchema(1);
    {
        // The seeding connection is confined to this block and gone before the main window is
        // built.
        TqzConnection bench;
        bench.setParam(QStringLiteral("User_Name"), QStringLiteral("BENCH"));
        bench.setParam(QStringLiteral("Password"), QStringLiteral("bench"));
        bench.setParam(QStringLiteral("Database"), kBenchDatabase);
        bench.open();
        for (int i = 0; i < users; ++i) {
            // Padded to five digits: user 7 becomes BENCH_USER_00007.
            const QString name = QStringLiteral("BENCH_USER_%1").arg(i, 5, 10, QLatin1Char('0'));
            keep->createUser(name, QStringLiteral("x"));
            // Every second user gets the privilege, so 2000 users give 1000 holders, and the two
            // display modes have different amounts to list.
            if (i % 2 == 0)
                Exec(bench, QStringLiteral("GRANT SELECT ON BENCH_TABLE_00000 TO ") + name);
        }
        for (int i = 0; i < views; ++i) {
            // Each V view must exist before the W view that reads it. With 50 views this makes 100
            // in two levels: V0 to V49 read the table, W0 to W49 read those.
            Exec(bench, QStringLiteral("CREATE VIEW BENCH_V%1 AS SELECT ID FROM BENCH_TABLE_00000").arg(i));
            Exec(bench, QStringLiteral("CREATE VIEW BENCH_W%1 AS SELECT ID FROM BENCH_V%1").arg(i));
        }
    }

    TfrmMain main{QStringList{}};
    main.FormCreate();
    TfrmObject* window = OpenBenchWindow();
    if (!window) {
        std::printf("no object window\n");
        return 1;
    }

    // The host carries the object type and is the page's parent, so it deletes the page when it
    // goes out of scope.
    TqzForm grantHost(window);
    grantHost.SetObjType(otTable);
    auto* grant = new TfraGrant(&grantHost);
    (new QVBoxLayout(&grantHost))->addWidget(grant);
    // Button 1 shows every grantee, button 0 only those holding a privilege.
    grant->rdoShowModeButtons()->button(1)->setChecked(true);
    const double all =
        MedianMs([&] { grant->ShowData(QStringLiteral("BENCH"), QStringLiteral("BENCH_TABLE_00000")); });
    // Has to be read before the mode changes, because the next ShowData fills the same list again.
    const int listed = grant->lstGrant()->topLevelItemCount();
    grant->rdoShowModeButtons()->button(0)->setChecked(true);
    const double granted =
        MedianMs([&] { grant->ShowData(QStringLiteral("BENCH"), QStringLiteral("BENCH_TABLE_00000")); });
    std::printf("privileges page, every grantee (%d listed): %.1f ms\n", listed, all);
    std::printf("privileges page, grantees holding one (%d listed): %.1f ms\n",
                grant->lstGrant()->topLevelItemCount(), granted);

    TqzForm crossHost(window);
    crossHost.SetObjType(otTable);
    auto* cross = new TfraCross(&crossHost);
    (new QVBoxLayout(&crossHost))->addWidget(cross);
    const double crossMs =
        MedianMs([&] { cross->ShowData(QStringLiteral("BENCH"), QStringLiteral("BENCH_TABLE_00000")); });
    // Counts the line breaks in the text form of the tree, after the timing, so building that text
    // costs the result nothing.
    const int nodes = static_cast<int>(TfraCross::TreeText(cross->lstTree2()).count(QLatin1Char('\n')));
    std::printf("cross-reference page, %d nodes referring to the table: %.1f ms\n", nodes, crossMs);
    return 0;
}
