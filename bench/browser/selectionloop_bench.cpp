// Speed of the object window's actions on a large selection: 10,000 tables of one schema on
// the sample database, all selected, worked through by the selection loop. Reports the time
// to open them all with an editor that does nothing (the loop itself: progress line, Escape
// test, unselecting) and to recompile them all (one status query per object; none is invalid,
// so no statement runs).
//
// Build: cmake --build <dir> --target bench_selectionloop
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/browser/bench_selectionloop [tables]

#include "benchschema.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    const int tables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;

    const QTemporaryDir home;
    StartBenchRun(home);
    // The question and the completion message answer themselves.
    SetPrompter([](QDialog&) { return IDYES; });

    auto keep = sample::SampleDatabase::open(kBenchDatabase);
    SeedBenchSchema(tables);
    {
        TfrmMain main{QStringList{}};
        main.FormCreate();
        main.resize(1200, 800);
        main.show();
        TfrmObject* window = OpenBenchWindow();
        QTreeWidgetItem* folder = BenchTableFolder(window);
        if (!folder) {
            std::printf("no TABLE folder under BENCH\n");
            return 1;
        }
        {
            const QSignalBlocker block(window->lstTree());
            window->lstTree()->setCurrentItem(folder);
        }
        window->ShowObject(false);
        int opened = 0;
        TqzObjectEditor editor;
        editor.Open = [&opened](TfrmObject&, const TqzOpenRequest&) -> QWidget* {
            ++opened;
            return nullptr;
        };
        TqzObjectEditors::Register(otTable, editor);

        QElapsedTimer timer;
        for (int run = 0; run < 3; ++run) {
            window->lstObject()->selectAll();
            opened = 0;
            timer.start();
            window->Action(QStringLiteral("actOpen"))->trigger();
            const qint64 open = timer.nsecsElapsed();
            window->lstObject()->selectAll();
            timer.restart();
            window->Action(QStringLiteral("actCompile"))->trigger();
            const qint64 compile = timer.nsecsElapsed();
            std::printf("run %d: open %d items %.1f ms (%.1f us each), recompile %.1f ms (%.1f us each)\n",
                        run + 1, opened, open / 1e6, open / 1e3 / std::max(opened, 1), compile / 1e6,
                        compile / 1e3 / std::max(tables, 1));
        }
        TqzObjectEditors::Unregister(otTable);
    }
    FinalizeCommonServices();
    return 0;
}
