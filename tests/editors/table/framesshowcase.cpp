// The privileges page, the cross-reference page and the column picker on the sample database,
// each on an editor-like window in the main window, to look at under Xvfb; not run by CTest.
// The first argument chooses the window ("grant", "cross" or "fieldlist"), the second names the
// PNG file written. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzchklst.h"
#include "shell/qzcomctrls.h"
#include "shell/qzforms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class ShowcaseHost : public TqzForm
{
public:
    ShowcaseHost(TfrmObject* owner, int objectType, const QString& caption)
        : TqzForm(owner)
    {
        SetObjType(objectType);
        setWindowTitle(caption);
        new QVBoxLayout(this);
    }
    std::function<void()> OnReload;
    void Reload(QObject*) override
    {
        if (OnReload)
            OnReload();
    }
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QStringList args = QApplication::arguments();
    const QString which = args.value(1, QStringLiteral("grant"));
    const QString output = args.value(2, which + QStringLiteral(".png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (!objects)
            return 2;

        ShowcaseHost* host = nullptr;
        if (which == QLatin1String("grant")) {
            host = new ShowcaseHost(objects, otTable, QStringLiteral("TABLE - TEASHOP.TEA_PRODUCT"));
            auto* frame = new TfraGrant(host);
            host->layout()->addWidget(frame);
            host->OnReload = [frame] {
                frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"));
            };
            frame->rdoShowModeButtons()->button(1)->setChecked(true);
            host->OnReload();
            // Two grantees selected: SELECT is held by both, its grant option by one.
            for (const QString& name : {QStringLiteral("QSADMIN"), QStringLiteral("TEASHOP_READER")})
                for (QTreeWidgetItem* item : frame->lstGrant()->findItems(name, Qt::MatchExactly))
                    item->setSelected(true);
            frame->chkGrant()->ToggleL(3);
        } else if (which == QLatin1String("cross")) {
            objects->ExecuteSQL(
                QStringLiteral("CREATE OR REPLACE PROCEDURE TEASHOP.TEA_SHOW_TOTAL(P_ORDER_ID IN "
                               "NUMBER) IS V NUMBER; BEGIN V := "
                               "TEASHOP.TEA_ORDER_PKG.ORDER_TOTAL(P_ORDER_ID); END;"));
            host = new ShowcaseHost(objects, otTable, QStringLiteral("TABLE - TEASHOP.TEA_ORDER"));
            auto* frame = new TfraCross(host);
            host->layout()->addWidget(frame);
            frame->ShowData(QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER"));
        }
        if (host) {
            host->ShowChild()->showMaximized();
        }

        if (which == QLatin1String("fieldlist")) {
            SetPrompter([&](QDialog& dialog) {
                dialog.show();
                QTimer::singleShot(600, &dialog, [&] {
                    if (!dialog.screen()->grabWindow(0).save(output))
                        rc = 1;
                    dialog.reject();
                });
                return dialog.exec();
            });
            QTimer::singleShot(400, &window, [&] {
                QStringList list{QStringLiteral("NAME"), QStringLiteral("UNIT_PRICE"),
                                 QStringLiteral("ORIGIN")};
                TfrmFieldList::ShowWindow(objects, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"),
                                          list);
                app.quit();
            });
        } else {
            QTimer::singleShot(800, &window, [&] {
                if (!window.screen()->grabWindow(0).save(output))
                    rc = 1;
                app.quit();
            });
        }
        app.exec();
    }
    FinalizeCommonServices();
    return rc;
}
