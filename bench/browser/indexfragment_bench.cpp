// Speed of the fragmentation column and of the index rebuild: a schema of indexes on the
// sample database (each over 400 keys, a quarter of them deleted), listed in an object window
// with the column off and on, then all rebuilt at once. The column costs one validation and
// one query per listed index; reports the time per index.
//
// Build: cmake --build <dir> --target bench_indexfragment
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/browser/bench_indexfragment [indexes]

#include "benchschema.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    const int indexes = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    const QTemporaryDir home;
    StartBenchRun(home);
    RegisterIndexFragment();
    AppOption.ShowDDL = false;
    // The question and the completion message answer themselves.
    SetPrompter([](QDialog&) { return IDYES; });

    auto keep = sample::SampleDatabase::open(kBenchDatabase);
    SeedBenchSchema(indexes);
    {
        TfrmMain main{QStringList{}};
        main.FormCreate();
        main.resize(1200, 800);
        main.show();
        TfrmObject* window = OpenBenchWindow();
        for (int i = 0; i < indexes; ++i) {
            const QString table = QStringLiteral("BENCH_TABLE_%1").arg(i, 5, 10, QLatin1Char('0'));
            window->ExecuteSQL(QStringLiteral("CREATE INDEX %1_IX ON %1 (ID)").arg(table));
            window->ExecuteSQL(
                QStringLiteral("INSERT INTO %1 SELECT LEVEL, 'x' FROM DUAL CONNECT BY LEVEL <= 400")
                    .arg(table));
            window->ExecuteSQL(QStringLiteral("DELETE FROM %1 WHERE ID <= 100").arg(table));
        }
        window->ExecuteSQL(QStringLiteral("COMMIT"));
        QTreeWidgetItem* folder = BenchFolder(window, QStringLiteral("INDEX"));
        if (!folder) {
            std::printf("no INDEX folder under BENCH\n");
            return 1;
        }
        {
            const QSignalBlocker block(window->lstTree());
            window->lstTree()->setCurrentItem(folder);
        }
        QAction* column = window->btnShowFragment()->defaultAction();

        QElapsedTimer timer;
        for (int run = 0; run < 3; ++run) {
            column->setChecked(false);
            timer.start();
            window->ShowObject(false);
            const qint64 plain = timer.nsecsElapsed();
            column->setChecked(true);
            timer.restart();
            window->ShowObject(false);
            const qint64 measured = timer.nsecsElapsed();
            window->lstObject()->selectAll();
            timer.restart();
            window->Action(QStringLiteral("actIndexFragment"))->trigger();
            const qint64 rebuild = timer.nsecsElapsed();
            std::printf("run %d: %d indexes listed %.1f ms, with the column %.1f ms (%.2f ms each), "
                        "rebuilt %.1f ms (%.2f ms each)\n",
                        run + 1, window->ObjectCount(), plain / 1e6, measured / 1e6,
                        measured / 1e6 / std::max(indexes, 1), rebuild / 1e6,
                        rebuild / 1e6 / std::max(indexes, 1));
        }
    }
    FinalizeCommonServices();
    return 0;
}
