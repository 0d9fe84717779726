#include "admin/adminwindows.h"
#include "admin/fusrlist.h"
#include "browser/flogon.h"
#include "browser/fobject.h"
#include "browser/fobjectlistactions.h"
#include "browser/generatedentries.h"
#include "common/qzcallrunner.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "editors/schema/schemaeditors.h"
#include "editors/table/tableeditors.h"
#include "monitor/fdb.h"
#include "monitor/monitorwindows.h"
#include "multitenant/multitenantwindows.h"
#include "platform/db/oci/ocidriver.h"
#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/fonts/fontconfigahead.h"
#include "platform/settings/settingsstore.h"
#include "plsql/plsqleditors.h"
#include "scheduler/windows/jobwindows.h"
#include "shell/cmdline.h"
#include "shell/fmain.h"
#include "shell/qttranslations.h"
#include "shell/qzusermenu.h"
#include "shell/qzwinreg.h"
#include "sqleditor/ftemplate.h"
#include "sqlexec/fexecscr.h"
#include "sqlexec/fsql.h"
#include "startupprobe.h"
#include "tools/fcomment.h"
#include "tools/fcomp.h"
#include "tools/ffield.h"
#include "tools/fmatrix.h"
#include "tools/foption.h"
#include "tools/fusercommand.h"
#include "tools/fxlssetup.h"
#include "transfer/fsoption.h"
#include "transfer/transferwindows.h"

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

    // Work that needs no window is done on worker threads while the main window is built:
    // the fonts here, the command line's logon below.
    FontConfigurationAhead fontConfiguration;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillstone for Oracle"));
    QApplication::setApplicationVersion(QStringLiteral(QS_VERSION));
    QApplication::setOrganizationName(QStringLiteral("Harrowgate"));
    InstallQtTranslations(app);
    // The first window's texts are Japanese with Latin letters.
    const FontDatabaseAhead fontDatabase(fontConfiguration, QStringLiteral("ファイル(F) 表示 準備完了"));

    InitializeCommonServices();
    // Long database calls leave the windows painting; Escape stops them.
    const TqzGuiCallRunner databaseCallRunner;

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
    // Qt has taken its own options (-platform, -style ...) out of the arguments by now.
    const QStringList arguments = QApplication::arguments().mid(1);
    BlankLogonPasswords(argc, argv);
    StartLogonAhead(ParseCommandLine(arguments).LogonRequest());
    // The windows and editors register before the main window exists: each registration
    // would otherwise recompute its commands' enabling, which the window does once anyway.
    RegisterLogonDialog();
    RegisterObjectListActions();
    RegisterIndexFragment();
    RegisterSqlEditorWindows();
    RegisterSqlExecWindows();
    RegisterScriptRunner();
    RegisterSchemaEditors();
    RegisterTableEditors();
    RegisterPlsqlEditors();
    RegisterScriptOptionDialog();
    RegisterOptionDialog();
    RegisterUserCommandDialog();
    RegisterXLSSetupDialog();
    RegisterFieldBrowser();
    RegisterCompareWindow();
    RegisterCommentWindow();
    RegisterMatrixWindow();
    RegisterAdminWindows();
    RegisterAdminEditors();
    RegisterSchedulerWindows();
    RegisterTransferWindows();
    TfrmUserList::ExportUsers = ExportUsers;
    TfrmUserList::ExportdpUsers = ExportdpUsers;
    RegisterDatabaseWindow();
    RegisterMonitorWindows();
    RegisterMultitenantWindows();
    int rc = 0;
    {
        TfrmMain window(arguments);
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
        InstallObjectWindowEntries(window);
        window.FormCreate();
        window.show();

        ShowUnknownArgumentsNotice(&window, unknown);
        for (const QString& notice : TakeStartNotices() + TakeSkippedDefinitionNotices())
            ShowMessageBox(notice, MB_OK | MB_ICONWARNING);

        rc = QApplication::exec();
        // The one write of the settings at exit, while a failure can still be shown.
        SettingsStore::currentUser().flush();
    }
    TqzConnection::dropLogonAhead();
    SetSettingsWriteFailureHandler(nullptr);
    SetPasswordStoreNoticeHandler(nullptr);
    FinalizeCommonServices();
    return rc;
}
