#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"

#include <QApplication>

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
        SetPasswordStoreNoticeHandler([](const QString& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); });
        window.FormCreate();
        window.show();

        const QString warning = SettingsStore::currentUser().takeLoadWarning();
        if (!warning.isEmpty())
            ShowMessageBox(warning, MB_OK | MB_ICONWARNING);

        rc = QApplication::exec();
    }
    SetPasswordStoreNoticeHandler(nullptr);
    FinalizeCommonServices();
    SettingsStore::currentUser().flush();
    return rc;
}
