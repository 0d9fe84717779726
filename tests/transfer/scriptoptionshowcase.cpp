// The script output dialog over an object window of the sample database with two sequences
// selected, and the same dialog as options of the main window, to look at under Xvfb; not
// run by CTest. Writes two screenshots into the folder given as first argument (default
// "."). Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlistactions.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "transfer/fsoption.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTest>

namespace {

bool Shot(const QString& folder, const char* name)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterObjectListActions();
    RegisterScriptOptionDialog();
    const QString folder = QApplication::arguments().value(1, QStringLiteral("."));
    bool ok = true;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 900);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (QMdiSubWindow* sub = window.SubWindowOf(objects))
            sub->resize(1300, 760);
        ScriptOption.Path = QDir::tempPath() + QStringLiteral("/scripts/");
        ScriptOption.Grant = true;
        ScriptOption.NameTable = {objects->DatabaseName() + QStringLiteral("=SCRIPT_NAMES")};

        // Shows the dialog, takes the picture and cancels it.
        const char* picture = "h17-scriptoption.png";
        SetPrompter([&](QDialog& dialog) {
            dialog.show();
            QTest::qWait(300);
            ok = Shot(folder, picture) && ok;
            dialog.reject();
            return static_cast<int>(QDialog::Rejected);
        });
        // The sequences of TEASHOP, all selected.
        QTreeWidgetItem* root = objects->lstTree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == QStringLiteral("TEASHOP"))
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    if (root->child(i)->child(j)->text(0) == QStringLiteral("SEQUENCE"))
                        objects->lstTree()->setCurrentItem(root->child(i)->child(j));
        objects->ShowObject(false);
        objects->lstObject()->selectAll();
        objects->mnuObjectClick();
        objects->Action(QStringLiteral("actScript"))->trigger();

        picture = "h17-scriptoption-options.png";
        window.UpdateActions();
        window.Action(QStringLiteral("actToolScriptOption"))->trigger();
        SetPrompter({});
    }
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
