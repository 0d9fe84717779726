// Speed of the object window's user command and object-list report on a large selection:
// tables of one schema on the sample database, all selected. Reports the time of a user
// command run once per table (one COMMENT statement each, then one query each) and of the
// object-list report of them all (two dictionary queries per table, one range assignment per
// sheet, the save).
//
// Build: cmake --build <dir> --target bench_objectreport
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/browser/bench_objectreport [tables]

#include "benchschema.h"

#include "browser/generatedentries.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/excel/excelworkbook.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    const int tables = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;

    const QTemporaryDir home;
    StartBenchRun(home);
    // The completion messages answer themselves.
    SetPrompter([](QDialog&) { return IDOK; });

    WriteFile(DataDir + QStringLiteral("USERCMD/comment.cmd"),
              "<QZDOC QZDOC-VERSION=\"2\"><USERCMD SEQ=\"1\" SHORTCUT=\"0\" DIALOG=\"0\" SQLWINDOW=\"0\" "
              "ERROR=\"0\" "
              "SQL=\"COMMENT ON TABLE &amp;OWNER.&amp;NAME IS 'bench'\"/></QZDOC>");
    // The same walk with a statement that changes nothing: what the run itself costs.
    WriteFile(DataDir + QStringLiteral("USERCMD/query.cmd"),
              "<QZDOC QZDOC-VERSION=\"2\"><USERCMD SEQ=\"2\" SHORTCUT=\"0\" DIALOG=\"0\" SQLWINDOW=\"0\" "
              "ERROR=\"0\" "
              "SQL=\"SELECT '&amp;NAME' FROM DUAL\"/></QZDOC>");
    WriteFile(DataDir + QStringLiteral("xlsdef/list.def"),
              "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"OBJECT\" OUTPUTTYPE=\"0\" XLSFILE=\"list.xlsx\" "
              "BODYTOP=\"3\" BODYCOUNT=\"1\"><HEADER NAME=\"OBJECTTYPE\" ROW=\"1\" COL=\"1\"/>"
              "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"OBJECTNAME\" ROW=\"1\" COL=\"2\"/>"
              "<BODY NAME=\"CDATE\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"UDATE\" ROW=\"1\" COL=\"4\"/>"
              "<BODY NAME=\"COMMENT\" ROW=\"1\" COL=\"5\"/></XLSDEF></QZDOC>");
    ExcelWorkbook templateBook;
    templateBook.setRow(0, 2, 1, {QStringLiteral("No"), QStringLiteral("名前"), QStringLiteral("作成日")});
    templateBook.save(DataDir + QStringLiteral("xlsdef/list.xlsx"));

    auto keep = sample::SampleDatabase::open(kBenchDatabase);
    SeedBenchSchema(tables);
    {
        TfrmMain main{QStringList{}};
        InstallObjectWindowEntries(main);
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

        QElapsedTimer timer;
        const QString output = home.filePath(QStringLiteral("out/list.xlsx"));
        for (int run = 0; run < 3; ++run) {
            window->lstObject()->selectAll();
            timer.start();
            main.Menu(QStringLiteral("mnuCommandMenu"))->actions().first()->trigger();
            const qint64 command = timer.nsecsElapsed();
            window->lstObject()->selectAll();
            timer.restart();
            main.Menu(QStringLiteral("mnuCommandMenu"))->actions().at(1)->trigger();
            const qint64 query = timer.nsecsElapsed();
            window->lstObject()->selectAll();
            timer.restart();
            const TfrmObject::TqzLoopCounts counts =
                window->WriteObjectListReport(QStringLiteral("list"), output);
            const qint64 report = timer.nsecsElapsed();
            std::printf("run %d: user command COMMENT %.1f ms (%.1f us each), SELECT %.1f ms (%.1f us each), "
                        "object-list report of %d tables %.1f ms (%.1f us each), %lld bytes\n",
                        run + 1, command / 1e6, command / 1e3 / std::max(tables, 1), query / 1e6,
                        query / 1e3 / std::max(tables, 1), counts.Done, report / 1e6,
                        report / 1e3 / std::max(counts.Done, 1),
                        static_cast<long long>(QFileInfo(output).size()));
        }
    }
    FinalizeCommonServices();
    return 0;
}
