#include "browser/flogon.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsubdialogs.h"
#include "platform/db/oci/ocidriver.h"
#include "platform/settings/settingsstore.h"
#include "shell/cmdline.h"
#include "shell/fmain.h"
#include "startupprobe.h"

#include <QApplication>

#include <cstdio>

namespace {

void Print(std::FILE* stream, const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // The usage text needs no display: it is printed before the application connects to one.
    QStringList rawArguments;
    for (int i = 1; i < argc; ++i)
        rawArguments << QString::fromLocal8Bit(argv[i]);
    if (AsksForUsage(rawArguments)) {
        Print(stdout, CommandLineUsage());
        return 0;
    }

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
    TStartupProbe::InstallWhenAsked();
    int rc = 0;
    {
        // Qt has taken its own options (-platform, -style ...) out of the arguments by now.
        TfrmMain window(QApplication::arguments().mid(1));
        const QStringList unknown = window.CommandLine().Unknown;
        if (!unknown.isEmpty())
            Print(stderr, UnknownArgumentsMessage(unknown));
        SetPasswordStoreNoticeHandler(
            [](const QString& text) { ShowMessageBox(text, MB_OK | MB_ICONINFORMATION); });
        RegisterLogonDialog();
        window.FormCreate();
        window.show();

        const QString warning = SettingsStore::currentUser().takeLoadWarning();
        if (!warning.isEmpty())
            ShowMessageBox(warning, MB_OK | MB_ICONWARNING);
        ShowUnknownArgumentsNotice(&window, unknown);

        rc = QApplication::exec();
    }
    SetPasswordStoreNoticeHandler(nullptr);
    FinalizeCommonServices();
    SettingsStore::currentUser().flush();
    return rc;
}
