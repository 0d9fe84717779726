// The options dialog opened from the main window's tool menu, one screenshot per page, to
// look at under Xvfb; not run by CTest. Writes the pictures into the folder given as first
// argument (default "."). Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch
// folders.

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "tools/foption.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterOptionDialog();
    const QString folder = QApplication::arguments().value(1, QStringLiteral("."));
    bool ok = true;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1000, 700);
        window.show();
        // With the SQL builder's group, the page is at its fullest.
        AppOption.ShowSqlBuilder = QApplication::arguments().value(2) != QStringLiteral("nobuilder");
        SetPrompter([&](QDialog& d) {
            auto& dialog = static_cast<TfrmOption&>(d);
            dialog.show();
            QTest::qWait(300);
            for (int i = 0; i < dialog.pagOption()->count(); ++i) {
                dialog.pagOption()->setCurrentIndex(i);
                QTest::qWait(150);
                const QString name = QStringLiteral("option-%1-%2.png")
                                         .arg(i + 1, 2, 10, QLatin1Char('0'))
                                         .arg(dialog.pagOption()->widget(i)->objectName());
                ok = QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name)) && ok;
            }
            dialog.reject();
            return static_cast<int>(QDialog::Rejected);
        });
        window.UpdateActions();
        window.Action(QStringLiteral("actToolOption"))->trigger();
        SetPrompter({});
    }
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
