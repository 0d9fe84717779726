// The SQL window after a run of a three-statement script (two queries and an update) of the
// sample database, with its two result tabs; to look at under Xvfb, not run by CTest. Writes a
// screenshot of the main window to the file given as first argument (default sqlwindow.png).
// Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsql.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QString output = QApplication::arguments().value(1, QStringLiteral("sqlwindow.png"));
    int rc = 0;
    {
        TfrmMain main({});
        main.FormCreate();
        main.resize(1400, 900);
        main.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        CreateObjectWindow(logon);
        auto* window = new TfrmSQL(&main);
        QMdiSubWindow* sub = main.SubWindowOf(window);
        sub->resize(1250, 760);
        sub->move(40, 10);
        window->txtSQL()->Lines()->SetText(
            QStringLiteral("SELECT SHOP_CODE, NAME, PREFECTURE, OPENED_ON\r\n"
                           "  FROM TEA_SHOP\r\n"
                           " ORDER BY SHOP_CODE;\r\n"
                           "/\r\n"
                           "UPDATE TEA_SHOP SET PHONE = PHONE WHERE SHOP_CODE = 'TKY1'\r\n"
                           "/\r\n"
                           "SELECT * FROM TEA_STAFF"));
        window->txtSQL()->SetModified(true);
        // The update's message is answered with OK.
        SetPrompter([](QDialog& dialog) {
            if (auto* box = qobject_cast<TqzMessageDialog*>(&dialog))
                return box->buttonIds().front();
            return 0;
        });
        window->actExec()->setEnabled(true);
        window->actExec()->trigger();
        window->pagData()->setCurrentIndex(1);

        QTimer::singleShot(800, &main, [&] {
            if (!main.grab().save(output))
                rc = 1;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
