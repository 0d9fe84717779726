#include "browser/flogon.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/db/oci/ocidriver.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/settings/settingsstore.h"
#include "shell/cmdline.h"
#include "shell/fmain.h"
#include "sqleditor/ftemplate.h"
#include "startupprobe.h"

#include <QApplication>
#include <QLabel>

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
    qzdb::registerSampleDriver();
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
        SetSettingsWriteFailureHandler([&window](const QString& text) {
            if (auto* line = window.findChild<QLabel*>(QStringLiteral("stsPanel2")))
                line->setText(text);
            ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        });
        RegisterLogonDialog();
        RegisterSqlEditorWindows();
        window.FormCreate();
        window.show();

        ShowUnknownArgumentsNotice(&window, unknown);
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
