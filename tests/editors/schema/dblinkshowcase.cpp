// The database link editor on the sample database with its DDL preview open, the typed
// password masked, to look at under Xvfb; not run by CTest. The argument names the PNG file
// written. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/schema/fdblink.h"
#include "editors/schema/schemaeditors.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterSchemaEditors();
    const QString output = QApplication::arguments().value(1, QStringLiteral("dblink.png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1200, 760);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (!objects)
            return 2;
        auto* editor = qobject_cast<TfrmDBLink*>(objects->OpenObject(
            otDatabaseLink, QStringLiteral("TEASHOP"), QStringLiteral("TEA_HQ_LINK"), omDefine));
        if (!editor)
            return 3;
        editor->txtPassword()->setText(QStringLiteral("Secret1"));
        editor->txtUsing()->setText(QStringLiteral("QSHQ2"));
        editor->OnChange();
        AppOption.ShowDDL = true;

        // The preview is shown over the editor, grabbed with it, then cancelled.
        SetPrompter([&](QDialog& dialog) {
            dialog.show();
            dialog.move(window.geometry().center() - QPoint(dialog.width() / 4, dialog.height() / 4));
            QTimer::singleShot(700, &dialog, [&] {
                if (!dialog.screen()->grabWindow(0).save(output))
                    rc = 1;
                dialog.reject();
            });
            return dialog.exec();
        });
        QTimer::singleShot(500, &window, [&] {
            editor->actCompile()->trigger();
            // Closed without the question about the changes.
            editor->SetModified(false);
            app.quit();
        });
        app.exec();
    }
    UnregisterSchemaEditors();
    FinalizeCommonServices();
    return rc;
}
