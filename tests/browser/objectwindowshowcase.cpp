// The main window with an object window on the sample database listing TEASHOP's tables, to
// look at under Xvfb; not run by CTest. Writes a screenshot of the main window to the file
// given as first argument (default objectwindow.png); a second argument "detail" turns the
// type-specific columns on; a third names the folder (TABLE, VIEW, ...) whose first object gets
// the object menu popped up over it, and the whole screen is saved ("schemas" saves the
// displayed-schemas dialog instead). A second argument "fragment" lists the indexes of the
// order tables with their fragmentation, after deleting order lines. Point
// QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "browser/fproject.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QStringList args = QApplication::arguments();
    const QString output = args.value(1, QStringLiteral("objectwindow.png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        AppOption.TreeData = args.value(2) == QLatin1String("detail");
        const bool fragment = args.value(2) == QLatin1String("fragment");
        AppOption.ShowFragment = fragment;
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        TfrmObject* objects = CreateObjectWindow(logon);
        if (QMdiSubWindow* sub = window.SubWindowOf(objects))
            sub->resize(1300, 700);

        if (fragment) {
            objects->ExecuteSQL(QStringLiteral("DELETE FROM TEA_ORDER_LINE WHERE LINE_NO > 1"));
            objects->ExecuteSQL(QStringLiteral("COMMIT"));
            objects->cmbFind()->setEditText(QStringLiteral("TEA_ORDER"));
        }
        // Click the TABLE folder of the logon user, as the user would.
        const QString folder = args.value(3, fragment ? QStringLiteral("INDEX") : QStringLiteral("TABLE"));
        QTreeWidgetItem* root = objects->lstTree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i) {
            QTreeWidgetItem* user = root->child(i);
            if (user->text(0) != QLatin1String("TEASHOP"))
                continue;
            for (int j = 0; j < user->childCount(); ++j)
                if (user->child(j)->text(0) == folder)
                    objects->lstTree()->setCurrentItem(user->child(j));
        }
        if (args.value(3) == QLatin1String("schemas")) {
            // The displayed-schemas dialog over the window, with the login user checked.
            auto* dialog = new TfrmProject(*objects);
            dialog->chkUserList()
                ->findItems(QStringLiteral("TEASHOP"), Qt::MatchExactly)
                .value(0)
                ->setCheckState(Qt::Checked);
            dialog->show();
            QTimer::singleShot(800, &window, [&, dialog] {
                if (!dialog->grab().save(output))
                    rc = 1;
                QApplication::quit();
            });
        }
        const bool popup = args.size() > 3;
        QTimer::singleShot(800, &window, [&] {
            if (args.value(3) == QLatin1String("schemas"))
                return;
            if (popup) {
                // The first object, selected and right-clicked.
                TqzListView* list = objects->lstObject();
                if (QTreeWidgetItem* item = list->topLevelItem(0)) {
                    list->setCurrentItem(item);
                    const QPoint at = list->visualItemRect(item).center();
                    emit list->customContextMenuRequested(at);
                }
                QTimer::singleShot(500, &window, [&] {
                    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(output))
                        rc = 1;
                    QApplication::quit();
                });
                return;
            }
            if (!window.grab().save(output))
                rc = 1;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
