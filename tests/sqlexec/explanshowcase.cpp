// The execution plan frame in a child window of the main window, showing the plan and the
// statistics of a three-table join of the sample database; to look at under Xvfb, not run by
// CTest. Writes a screenshot of the main window to the file given as first argument (default
// explan.png); with a second argument, also one of the SQL history dialog (after a few runs of
// the history write rule) to that file. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at
// scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"
#include "sqlexec/fsqllog.h"
#include "sqlexec/rexplan.h"
#include "sqlexec/sqllogindex.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kJoin =
    QStringLiteral("SELECT O.ORDER_ID, P.NAME, L.QUANTITY\n"
                   "  FROM TEASHOP.TEA_ORDER O, TEASHOP.TEA_ORDER_LINE L, TEASHOP.TEA_PRODUCT P\n"
                   " WHERE L.ORDER_ID = O.ORDER_ID AND P.GRAMS = L.QUANTITY AND O.SHOP_CODE = 'TKY1'");

class PlanWindow : public TqzForm
{
public:
    explicit PlanWindow(QWidget* owner)
        : TqzForm(owner)
        , frame(new TfraExplan(this))
    {
        setWindowTitle(QStringLiteral("実行計画"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
    }
    TfraExplan* frame;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QStringList args = QApplication::arguments();
    const QString output = args.value(1, QStringLiteral("explan.png"));
    const QString logOutput = args.value(2);

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 900);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        TfrmObject* objects = CreateObjectWindow(logon);
        auto* plan = new PlanWindow(objects);
        plan->setAttribute(Qt::WA_DeleteOnClose);
        plan->resize(1250, 700);
        QMdiSubWindow* sub = plan->ShowChild();
        sub->resize(1250, 700);
        sub->move(40, 10);
        plan->frame->SetSQL(kJoin);
        RunCommand(plan, [&] { plan->frame->ShowData(); });
        if (QTreeWidgetItem* line = plan->frame->lstPlan()->topLevelItem(0))
            plan->frame->lstPlan()->setCurrentItem(line);

        QTimer::singleShot(800, &window, [&] {
            if (!window.grab().save(output))
                rc = 1;
            if (logOutput.isEmpty()) {
                QApplication::quit();
                return;
            }
            for (const QString& sql : {QStringLiteral("SELECT * FROM TEASHOP.TEA_SHOP"), kJoin,
                                       QStringLiteral("UPDATE TEASHOP.TEA_CUSTOMER\n   SET POINTS = 0")})
                RunCommand(plan, [&] { AddSQLHistory(sql.split(QLatin1Char('\n'))); });
            SetPrompter([&](QDialog& dialog) {
                dialog.show();
                if (auto* log = qobject_cast<TfrmSQLLog*>(&dialog)) {
                    log->lstSQL()->setCurrentItem(log->lstSQL()->topLevelItem(1));
                    QApplication::processEvents();
                    if (!log->grab().save(logOutput))
                        rc = 1;
                }
                return 0;
            });
            TfrmSQLLog::ShowWindow(plan);
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
