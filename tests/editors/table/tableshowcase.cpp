// The TABLE editor on TEASHOP.TEA_PRODUCT of the sample database, to look at under Xvfb; not
// run by CTest. The first argument chooses the stage ("define", "source", "storage",
// "preview": a column added and its ALTER in the preview, "applied": the same after the run,
// "maximised": opened while the object window is maximised, the whole main window pictured),
// the second names the PNG file written. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR
// at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/table/ftable.h"
#include "editors/table/tableeditors.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzgrid.h"

#include <QAction>
#include <QApplication>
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
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (!objects)
            return 2;
        // "maximised": the object window is maximised first; the editor opens as it is.
        const bool maximised = which == QLatin1String("maximised");
        if (maximised)
            window.SubWindowOf(objects)->showMaximized();
        AppOption.ShowDDL = which == QLatin1String("preview");
        AppOption.CloseDDL = true;
        auto* table = qobject_cast<TfrmTable*>(
            objects->OpenObject(otTable, QStringLiteral("TEASHOP"), QStringLiteral("TEA_PRODUCT"),
                                which == QLatin1String("source") ? omSource : omDefine));
        if (!table)
            return 3;
        QMdiSubWindow* sub = window.SubWindowOf(table);
        if (!maximised)
            sub->showMaximized();
        window.MdiArea()->setActiveSubWindow(sub);
        window.ActivateChild(table);
        // The editor's own window, whatever lies above it in the main window; the whole main
        // window when the editor opened maximised.
        const auto grab = [&] {
            if (maximised) {
                // The object window's late tree load brings it forward again.
                window.MdiArea()->setActiveSubWindow(sub);
                for (int i = 0; i < 20; ++i)
                    QApplication::processEvents();
            }
            if (!(maximised ? window.grab() : sub->grab()).save(output))
                rc = 1;
        };

        if (which == QLatin1String("storage"))
            table->pagObject()->setCurrentWidget(table->tabStorage());
        if (which == QLatin1String("preview") || which == QLatin1String("applied")) {
            SetPrompter([&](QDialog& dialog) {
                dialog.show();
                QTimer::singleShot(600, &dialog, [&] {
                    if (!dialog.grab().save(output))
                        rc = 1;
                    dialog.accept();
                });
                return dialog.exec();
            });
            QTimer::singleShot(400, &window, [&] {
                TqzStringGrid* grid = table->grdColumn();
                const int last = grid->RowCount() - 1;
                grid->SetCells(0, last, QStringLiteral("LEAF_GRADE"));
                grid->SetCells(1, last, QStringLiteral("VARCHAR2"));
                grid->SetCells(2, last, QStringLiteral("10"));
                grid->SetCells(5, last, QStringLiteral("等級"));
                grid->SetRowCount(last + 2);
                table->SetModified(true);
                table->UpdateActions();
                table->actCompile()->trigger();
                QTimer::singleShot(600, &window, [&] {
                    if (which == QLatin1String("applied"))
                        grab();
                    app.quit();
                });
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
