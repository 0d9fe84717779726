#include "browser/flogon.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/db/oci/ocidriver.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"

#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Harrowgate"));

    InitializeCommonServices();

    // Databases other than the sample one are reached through the installed Oracle client,
    // found by client discovery when a logon first needs it.
    qzdb::registerOciDriver();
    qzdb::setClientLibraryLocator([] {
        try {
            FindOracleClient();
        } catch (const EOracleClientError&) {
            // The driver reports the library it cannot load in its own words.
        }
        return OracleOCIPath;
    });
    int rc = 0;
    {
        TfrmMain window(QApplication::arguments().mid(1));
        SetPasswordStoreNoticeHandler(
            [](const QString& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); });
        SetSettingsWriteFailureHandler([&window](const QString& text) {
            if (auto* line = window.findChild<QLabel*>(QStringLiteral("stsPanel2")))
                line->setText(text);
            ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        });
        RegisterLogonDialog();
        window.FormCreate();
        window.show();

        for (const QString& notice : TakeStartNotices())
            ShowMessageBox(notice, MB_OK | MB_ICONWARNING);

        rc = QApplication::exec();
        // The one write of the settings at exit, while a failure can still be shown.
        SettingsStore::currentUser().flush();
    }
    SetSettingsWriteFailureHandler(nullptr);
    SetPasswordStoreNoticeHandler(nullptr);
    FinalizeCommonServices();
    return rc;
}
