// The INDEX editor on the sample database in the main window, to look at under Xvfb; not run
// by CTest. The first argument chooses what is shown: "define" (TEA_ORDER_CUST_DATE_IX made
// invisible), "preview" (the same change compiled into the DDL preview), "storage", "source",
// "function" (a function-based index) or "new" (a new index on TEA_PRODUCT); the second names
// the PNG file written. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/table/findex.h"
#include "editors/table/tableeditors.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterTableEditors();
    const QStringList args = QApplication::arguments();
    const QString which = args.value(1, QStringLiteral("define"));
    const QString output = args.value(2, which + QStringLiteral(".png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (!objects)
            return 2;

        TfrmIndex* editor = nullptr;
        // Grabs the screen; the editor then closes without asking about its changes.
        const auto grab = [&] {
            if (!window.screen()->grabWindow(0).save(output))
                rc = 1;
            if (editor)
                editor->SetModified(false);
        };
        const QString name = which == QLatin1String("function") ? QStringLiteral("TEA_PRODUCT_UPPER_NAME_IX")
                                                                : QStringLiteral("TEA_ORDER_CUST_DATE_IX");
        if (which == QLatin1String("new")) {
            editor = TfrmIndex::Create(*objects, QStringLiteral("TEASHOP"), QString(), omDefine,
                                       QStringLiteral("TEA_PRODUCT"));
            editor->txtName()->setText(QStringLiteral("TEA_PRODUCT_NEW_IX"));
            editor->lstTabCol()->item(1)->setSelected(true);
            editor->lstTabCol()->item(3)->setSelected(true);
            editor->btnIns()->click();
        } else {
            editor = qobject_cast<TfrmIndex*>(
                objects->OpenObject(otIndex, QStringLiteral("TEASHOP"), name, omDefine));
        }
        if (!editor)
            return 3;
        QMdiSubWindow* sub = window.SubWindowOf(editor);
        window.MdiArea()->setActiveSubWindow(sub);
        sub->showMaximized();
        // The object window comes to the front once its tree is filled: the editor goes
        // before it again.
        QTimer::singleShot(300, &window, [&window, sub] {
            window.MdiArea()->setActiveSubWindow(sub);
            sub->showMaximized();
        });
        if (which == QLatin1String("define") || which == QLatin1String("preview"))
            editor->chkVisibility()->click();
        if (which == QLatin1String("storage"))
            editor->pagObject()->setCurrentWidget(editor->tabStorage());
        if (which == QLatin1String("source"))
            editor->pagObject()->setCurrentWidget(editor->tabSource());

        if (which == QLatin1String("preview")) {
            AppOption.ShowDDL = true;
            SetPrompter([&](QDialog& dialog) {
                dialog.show();
                QTimer::singleShot(600, &dialog, [&] {
                    grab();
                    dialog.reject();
                });
                return dialog.exec();
            });
            QTimer::singleShot(400, &window, [&] {
                editor->actCompile()->trigger();
                app.quit();
            });
        } else {
            QTimer::singleShot(800, &window, [&] {
                grab();
                app.quit();
            });
        }
        app.exec();
    }
    UnregisterTableEditors();
    FinalizeCommonServices();
    return rc;
}
