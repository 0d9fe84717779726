// The import dialog listing saved logons of earlier versions, to look at under Xvfb; not run by
// CTest. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_MACHINE_CONFIG_DIR at scratch folders: the
// earlier versions' logons and their uninstall keys are written there. Saves a screenshot of
// the dialog to the file given as first argument (default import.png).

#include "browser/fconnection.h"

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "platform/folders/folders.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    {
        SettingsStore machine(Folders::machineConfigDir() + QStringLiteral("/settings.json"),
                              SettingsStore::Access::ReadWrite);
        machine.createKey(
            QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quillstone"));
        machine.createKey(QStringLiteral(
            "\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\QUILLSTONE 8"));
        machine.flush();
    }
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());

    struct Row
    {
        const char* key;
        const char* user;
        const char* database;
    };
    const Row rows[] = {{"\\Software\\VKQ\\DATABASE\\A", "SYS", "PROD"},
                        {"\\Software\\VKQ\\DATABASE\\B", "SCOTT", "ORCL"},
                        {"\\Software\\Harrowgate\\QZ8\\DATABASE\\DB000", "TEASHOP", "sample:"},
                        {"\\Software\\Harrowgate\\QZ8\\DATABASE\\DB001", "HR", "PROD.EXAMPLE"}};
    for (const Row& row : rows) {
        TqzRegistry reg;
        reg.OpenKey(QString::fromLatin1(row.key), true);
        reg.WriteString(QStringLiteral("UserID"), QString::fromLatin1(row.user));
        reg.WriteString(QStringLiteral("Database"), QString::fromLatin1(row.database));
        reg.WriteString(QStringLiteral("Password"), ScramblePasswordText(QStringLiteral("secret")));
        reg.CloseKey();
    }

    int rc = 0;
    {
        TfrmConnection dialog;
        dialog.LoadWindowSize();
        dialog.ListOldLogons();
        for (int i : {1, 3})
            dialog.lstUserID()->topLevelItem(i)->setSelected(true);
        dialog.show();
        QTimer::singleShot(600, &dialog, [&] {
            if (!dialog.grab().save(QApplication::arguments().value(1, QStringLiteral("import.png"))))
                rc = 1;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
