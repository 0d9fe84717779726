// The VIEW editor on TEASHOP.TEA_PRODUCT_V of the sample database in a main window, to look
// at under Xvfb; not run by CTest. Opens the view on its data page with a row limit and a
// sort entry, then shows its plan, its definition and its source. Writes a screenshot of each
// page into the folder given as first argument (default "."): view-data.png, view-plan.png,
// view-define.png and view-source.png. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at
// scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "editors/schema/fview.h"
#include "editors/schema/schemaeditors.h"
#include "editors/table/rwhere.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

namespace {

bool Shot(const QString& folder, const QString& name)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterSchemaEditors();
    const QString folder = QApplication::arguments().value(1, QStringLiteral("."));
    bool ok = true;
    {
        TfrmMain window({});
        window.FormCreate();
        AppOption.ShowWhereGrid = true;
        window.resize(1500, 900);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        auto* view = qobject_cast<TfrmView*>(objects->OpenObject(
            otView, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT_V"), omData, false, 6));
        if (!view)
            return 1;
        if (QMdiSubWindow* sub = window.SubWindowOf(view)) {
            sub->move(10, 10);
            sub->resize(1200, 720);
        }
        TqzStringGrid* where = view->fraWhere()->grdWhere();
        where->SetCells(wcSort, 5, QStringLiteral("1 desc"));
        where->SetCells(wcLower, 5, QStringLiteral("500"));
        const auto show = [view](QWidget* page) {
            RunCommand(view, [view, page] { view->pagObject()->setCurrentWidget(page); });
        };
        QTimer::singleShot(600, &window, [&] {
            RunCommand(view, [view] { view->pagObjectChange(); });
            QTimer::singleShot(400, &window, [&] {
                ok = Shot(folder, QStringLiteral("view-data.png")) && ok;
                show(view->tabExplan());
                QTimer::singleShot(400, &window, [&] {
                    ok = Shot(folder, QStringLiteral("view-plan.png")) && ok;
                    show(view->tabDefine());
                    QTimer::singleShot(400, &window, [&] {
                        ok = Shot(folder, QStringLiteral("view-define.png")) && ok;
                        show(view->tabSource());
                        QTimer::singleShot(400, &window, [&] {
                            ok = Shot(folder, QStringLiteral("view-source.png")) && ok;
                            QApplication::quit();
                        });
                    });
                });
            });
        });
        QApplication::exec();
    }
    UnregisterSchemaEditors();
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
