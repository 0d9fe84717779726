// Speed of the query builder: the enabling test that runs before every event of the design
// surface (it compares the whole editor text with the text last written), writing the
// statement of a three-table design with twenty grid rows, and reading that statement back
// into a design (three tables read from the sample database's dictionary). Reports the mean
// time of each over a number of runs.
//
// Build: cmake --build <dir> --target bench_sqlbld
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/sqlexec/bench_sqlbld [runs]

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldpane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

void Measure(const char* what, int runs, const std::function<void()>& run)
{
    run(); // warm
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        run();
    std::printf("%-52s %9.3f ms per run (%d runs)\n", what, double(timer.nsecsElapsed()) / 1e6 / runs, runs);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    qzdb::registerSampleDriver();
    const int runs = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;

    QTemporaryDir home;
    qputenv("QUILLSTONE_CONFIG_DIR", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("QUILLSTONE_DATA_DIR", home.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("QUILLSTONE_DOCUMENTS_DIR", home.filePath(QStringLiteral("documents")).toLocal8Bit());
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    {
        TfrmMain main({});
        main.FormCreate();
        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory:sqlbldbench");
        TfrmObject* window = CreateObjectWindow(logon);
        TqzForm host(window);
        auto* pane = new TqzSQLBuildPane(&host);
        auto* memo = new TqzMemo(&host);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(pane);
        layout->addWidget(memo);
        pane->BindEditor(memo);
        pane->SetObjectWindow(window);
        host.resize(1000, 700);
        host.show();
        TqzSQLDesigner* design = pane->SQLDesign();
        TqzStringGrid* grid = pane->grdColumn();

        TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEA_SHOP"));
        TqzSQLBuildTable* order = design->AddTable(QStringLiteral("TEA_ORDER"));
        TqzSQLBuildTable* line = design->AddTable(QStringLiteral("TEA_ORDER_LINE"));
        (new TqzSQLBuildConnect(design, shop, order, QStringLiteral("SHOP_CODE"),
                                QStringLiteral("SHOP_CODE")))
            ->SetJoinType(jtLeftOuter);
        new TqzSQLBuildConnect(design, order, line, QStringLiteral("ORDER_ID"), QStringLiteral("ORDER_ID"));
        grid->SetRowCount(22);
        for (int row = 1; row <= 20; ++row) {
            grid->SetCells(0, row, QStringLiteral("c.QUANTITY + %1").arg(row));
            grid->SetCells(1, row, QStringLiteral("Q%1").arg(row));
            grid->SetCells(2, row, QStringLiteral("1"));
            grid->SetCells(5, row, row % 2 ? QStringLiteral("SUM") : QString());
            grid->SetCells(6, row, row % 3 ? QString() : QStringLiteral("> %1").arg(row));
        }
        Measure("statement of 3 tables, 2 joins, 20 rows written", runs, [&] { design->DesignToSQL(); });
        const QString statement = memo->Text();
        // Each run's text differs from the last one read, so that it is read again.
        bool odd = false;
        Measure("that statement read back into the design", runs, [&] {
            odd = !odd;
            memo->SetText(statement + (odd ? QStringLiteral(" ") : QStringLiteral("  ")));
            design->SQLToDesign();
        });

        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral("SELECT COLUMN_%1, 'some literal text' FROM TEA_ORDER_LINE WHERE X = %1")
                         .arg(i);
        memo->SetText(lines.join(QStringLiteral("\r\n")));
        Measure("enabling test before an event (5,000-line text)", runs,
                [&] { design->CheckTablesEnabled(); });
    }
    FinalizeCommonServices();
    return 0;
}
