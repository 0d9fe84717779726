#include "common/qzoption.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Harrowgate"));

    InitializeCommonServices();
    int rc = 0;
    {
        TfrmMain window(QApplication::arguments().mid(1));
        SetPasswordStoreNoticeHandler([&window](const QString& text) {
            QMessageBox::information(&window, QApplication::applicationName(), text);
        });
        window.FormCreate();
        window.show();

        const QString warning = SettingsStore::currentUser().takeLoadWarning();
        if (!warning.isEmpty())
            QMessageBox::warning(&window, QApplication::applicationName(), warning);

        rc = QApplication::exec();
    }
    SetPasswordStoreNoticeHandler(nullptr);
    FinalizeCommonServices();
    SettingsStore::currentUser().flush();
    return rc;
}
