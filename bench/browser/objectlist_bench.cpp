// Speed of the object list: one schema of 10,000 tables on the sample database, listed in an
// object window of the main window, with the progress option on (rows shown while read) and
// off (one bulk update). Reports the time to the first rows on the screen and to the end of
// the fill, sort included. With --file the tables (each with a primary key and a comment) are
// made in a sample file, which is closed and opened again before it is listed. With
// --file=PATH a sample file already there is listed as it is (user BENCH, as the schema bench
// sampleschemabench leaves it in its folder), else the tables are made in it and it is kept.
//
// Build: cmake --build <dir> --target bench_objectlist
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/browser/bench_objectlist [--file[=PATH]] [tables]

#include "benchschema.h"

#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/fmain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QTemporaryDir home;
    bool file = arguments.removeAll(QStringLiteral("--file")) > 0;
    QString path = home.filePath(QStringLiteral("objects.db"));
    for (const QString& argument : QStringList(arguments))
        if (argument.startsWith(QLatin1String("--file="))) {
            file = true;
            path = argument.mid(7);
            arguments.removeAll(argument);
        }
    const bool made = file && QFileInfo::exists(path);
    const int tables = arguments.isEmpty() ? 10000 : arguments.first().toInt();

    StartBenchRun(home);
    const QString database = file ? QStringLiteral("sample:") + path : kBenchDatabase;

    QElapsedTimer timer;
    timer.start();
    auto keep = sample::SampleDatabase::open(database); // the database lives for the whole run
    if (made) {
        std::printf("the sample file %s as it is\n", qPrintable(path));
    } else {
        SeedBenchSchema(tables, database, file);
        std::printf("seeding %d tables%s: %.1f s\n", tables,
                    file ? " with keys and comments into a file" : "", timer.nsecsElapsed() / 1e9);
    }
    if (file) {
        keep.reset();
        timer.restart();
        keep = sample::SampleDatabase::open(database);
        std::printf("the file opened again: %.1f ms\n", timer.nsecsElapsed() / 1e6);
    }

    {
        TfrmMain main{QStringList{}};
        main.FormCreate();
        main.resize(1200, 800);
        main.show();
        timer.restart();
        TfrmObject* window = OpenBenchWindow(database);
        std::printf("object window open: %.1f ms\n", timer.nsecsElapsed() / 1e6);
        QTreeWidgetItem* folder = BenchTableFolder(window);
        if (!folder) {
            std::printf("no TABLE folder under BENCH\n");
            return 1;
        }

        for (bool progress : {true, false}) {
            AppOption.Progress = progress;
            for (int run = 0; run < 3; ++run) {
                {
                    const QSignalBlocker block(window->lstTree());
                    window->lstTree()->setCurrentItem(folder);
                }
                qint64 firstRows = -1;
                const QMetaObject::Connection watch = QObject::connect(
                    window->lstObject()->model(), &QAbstractItemModel::rowsInserted, window, [&] {
                        if (firstRows < 0)
                            firstRows = timer.nsecsElapsed();
                    });
                timer.restart();
                window->ShowObject(false);
                const qint64 total = timer.nsecsElapsed();
                QObject::disconnect(watch);
                std::printf(
                    "progress %s, run %d: %d rows, first rows after %.1f ms, complete after %.1f ms\n",
                    progress ? "on " : "off", run + 1, window->lstObject()->topLevelItemCount(),
                    firstRows / 1e6, total / 1e6);
            }
        }
    }
    FinalizeCommonServices();
    return 0;
}
