// The trigger editor on the sample database with a trigger whose body does not compile,
// compiled once so that its error is listed under the body, to look at under Xvfb; not run
// by CTest. The argument names the PNG file written. Point QUILLSTONE_CONFIG_DIR and
// QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "editors/table/ftrigger.h"
#include "editors/table/tableeditors.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterTableEditors();
    const QString output = QApplication::arguments().value(1, QStringLiteral("trigger.png"));
    AppOption.ShowDDL = false;
    // The compile's own message is answered at once; the list under the body stays.
    SetPrompter([](QDialog&) { return IDOK; });

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (!objects)
            return 2;
        auto* editor = qobject_cast<TfrmTrigger*>(
            objects->OpenObject(otTrigger, QStringLiteral("TEASHOP"), QString(), omDefine));
        if (!editor)
            return 3;
        editor->txtName()->setText(QStringLiteral("TEA_CUSTOMER_BI"));
        editor->cmbTableName()->setCurrentText(QStringLiteral("TEA_CUSTOMER"));
        editor->chkInsert()->click();
        editor->chkUpdate()->click();
        editor->txtUpdCol()->setText(QStringLiteral("NAME,EMAIL"));
        editor->chkRow()->click();
        editor->txtWhen()->setText(QStringLiteral("NEW.POINTS IS NULL"));
        editor->fraBodyMemo()->txtSQL()->SetLines(
            {QStringLiteral("BEGIN"), QStringLiteral("  :NEW.POINTS := 0;"),
             QStringLiteral("  :NEW.NAME_KANA := :NEW.NO_SUCH_NAME;"), QStringLiteral("END;")});
        editor->OnChange();
        if (QMdiSubWindow* sub = window.SubWindowOf(editor))
            sub->showMaximized();
        QTimer::singleShot(300, &window, [&] {
            editor->actCompile()->trigger();
            if (editor->lstError()->count() > 0)
                editor->lstError()->setCurrentRow(0);
        });
        QTimer::singleShot(1200, &window, [&] {
            if (!window.screen()->grabWindow(0).save(output))
                rc = 1;
            app.quit();
        });
        app.exec();
    }
    UnregisterTableEditors();
    return rc;
}
