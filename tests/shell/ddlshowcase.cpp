// The road of a change through the DDL windows, to look at under Xvfb; not run by CTest. On
// the sample database, logged on as TEASHOP, the seed view TEA_PRODUCT_V is dropped and
// created again from its dictionary text, as a view editor would: the preview, then the
// execution window. Writes ddlpreview.png and ddlexec.png into the folder given as first
// argument (default: the current one). Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at
// scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void Settle(int ms)
{
    QEventLoop wait;
    QTimer::singleShot(ms, &wait, &QEventLoop::quit);
    wait.exec();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QString folder = QApplication::arguments().value(1, QDir::currentPath()) + QLatin1Char('/');

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1200, 800);
        window.show();
        AppOption.ShowDDL = true;
        AppOption.CloseDDL = false;

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        TfrmObject* objects = CreateObjectWindow(logon);
        Settle(300);

        TqzQuery* text = objects->OpenSQLWithParams(
            QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = 'TEASHOP' AND VIEW_NAME = :NAME"),
            {QStringLiteral("TEA_PRODUCT_V")});
        QStringList sql = {QStringLiteral("DROP VIEW TEASHOP.TEA_PRODUCT_V"), QStringLiteral("/"),
                           QStringLiteral("CREATE VIEW TEASHOP.TEA_PRODUCT_V AS")};
        sql += text->fields(0).asString().split(QLatin1Char('\n'));
        sql << QStringLiteral("/");

        SetPrompter([&](QDialog& dialog) {
            dialog.show();
            Settle(300);
            if (!dialog.grab().save(folder + QStringLiteral("ddlpreview.png")))
                rc = 1;
            dialog.accept();
            return static_cast<int>(QDialog::Accepted);
        });
        if (!TfrmDDLPreview::ShowWindow(sql, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_V")))
            rc = 1;
        SetPrompter({});

        QTimer::singleShot(600, &window, [&] {
            if (TfrmDDLExec* exec = TfrmDDLExec::Current()) {
                if (!exec->grab().save(folder + QStringLiteral("ddlexec.png")))
                    rc = 1;
                exec->close();
            }
        });
        const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(objects, sql);
        std::printf("blocks %d, failed %d, aborted %d\n", outcome.Blocks, outcome.Failed,
                    outcome.Aborted ? 1 : 0);
        if (!outcome.Succeeded())
            rc = 1;
    }
    FinalizeCommonServices();
    return rc;
}
