// Speed of the SQL history and the plan frame: writing a history entry into a full history
// (32 entries), listing the history in the list dialog, explaining a three-table join of the
// sample database into the plan tree, and the statistics run of a query over 380 rows (two
// reads of the statistics through the background session around it). Reports the mean time
// of each over a number of runs.
//
// Build: cmake --build <dir> --target bench_sqlexec
// Run:   QT_QPA_PLATFORM=offscreen <dir>/bench/sqlexec/bench_sqlexec [runs]

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/sqllogindex.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>
#include <functional>

namespace {

const QString kJoin = QStringLiteral(
    "SELECT O.ORDER_ID, P.NAME, L.QUANTITY FROM TEASHOP.TEA_ORDER O, TEASHOP.TEA_ORDER_LINE L, "
    "TEASHOP.TEA_PRODUCT P WHERE L.ORDER_ID = O.ORDER_ID AND P.GRAMS = L.QUANTITY AND O.SHOP_CODE = 'TKY1'");

void Measure(const char* what, int runs, const std::function<void()>& run)
{
    run(); // warm
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        run();
    std::printf("%-44s %9.3f ms per run (%d runs)\n", what, double(timer.nsecsElapsed()) / 1e6 / runs, runs);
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
        AppOption.TempDir = home.filePath(QStringLiteral("work")) + QLatin1Char('/');
        AppOption.SQLBuf = 32;
        const QStringList text{QStringLiteral("SELECT *"), QStringLiteral("  FROM TEASHOP.TEA_ORDER_LINE"),
                               QStringLiteral(" WHERE QUANTITY > 2")};
        for (int i = 0; i < 32; ++i)
            AddSQLHistory(text);
        Measure("history entry written (full history of 32)", runs, [&] { AddSQLHistory(text); });
        TfrmSQLLog dialog;
        Measure("history page listed (32 entries)", runs, [&] { dialog.FillSQLList(); });

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory:sqlexecbench");
        TfrmObject* window = CreateObjectWindow(logon);
        TqzForm host(window);
        auto* frame = new TfraExplan(&host);
        (new QVBoxLayout(&host))->addWidget(frame);
        frame->SetSQL(kJoin);
        Measure("plan of a three-table join shown", runs, [&] { frame->ShowPlan(); });
        frame->SetSQL(QStringLiteral("SELECT * FROM TEASHOP.TEA_ORDER_LINE"));
        Measure("statistics run of a 380-row query", runs, [&] { frame->ShowStat(); });
    }
    FinalizeCommonServices();
    return 0;
}
