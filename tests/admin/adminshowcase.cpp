// The main window with QSADMIN logged on to the sample database and one administration window
// opened from the 管理 menu, to look at under Xvfb; not run by CTest. Arguments: the screenshot
// file, then "users", "storage" or "dustbox". The storage window is shown for an 8.0 server,
// whose queries the sample database answers in full. Point QUILLSTONE_CONFIG_DIR and
// QUILLSTONE_DATA_DIR at scratch folders.

#include "admin/adminwindows.h"
#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterAdminWindows();
    const QStringList args = QApplication::arguments();
    const QString output = args.value(1, QStringLiteral("admin.png"));
    const QString which = args.value(2, QStringLiteral("users"));

    int rc = 0;
    {
        auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory"));
        if (which == QLatin1String("storage"))
            database->setVersion(QStringLiteral("8.0.6.0.0"));
        TfrmMain window({});
        window.FormCreate();
        window.resize(1250, 800);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (which == QLatin1String("dustbox")) {
            for (int n = 1; n <= 2; ++n) {
                objects->ExecuteSQL(QStringLiteral("CREATE TABLE TEASHOP.T_TWICE (N NUMBER)"));
                objects->ExecuteSQL(QStringLiteral("CREATE INDEX TEASHOP.T_TWICE_N ON TEASHOP.T_TWICE (N)"));
                objects->ExecuteSQL(QStringLiteral("DROP TABLE TEASHOP.T_TWICE"));
            }
        }
        const char* action = which == QLatin1String("storage")   ? "actAdminStorage"
                             : which == QLatin1String("dustbox") ? "actAdminDustBox"
                                                                 : "actAdminUser";
        window.Action(QString::fromLatin1(action))->trigger();
        if (QMdiSubWindow* sub = window.MdiArea()->activeSubWindow())
            sub->setGeometry(10, 10, 1150, 560);
        QTimer::singleShot(1000, &window, [&] {
            if (!window.grab().save(output))
                rc = 1;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
