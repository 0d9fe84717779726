// The export, import and loader windows over an object window of the sample
// database, each page in turn, to look at under Xvfb; not run by CTest. Writes the pictures
// into the folder given as first argument (default "."). Point QUILLSTONE_CONFIG_DIR and
// QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "transfer/fexp.h"
#include "transfer/fimp.h"
#include "transfer/floader.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTest>

namespace {

// Each page of the window's page control, one picture a page.
bool ShootPages(QWidget& window, QTabWidget& pages, const QString& folder, const QString& name)
{
    bool ok = true;
    for (int i = 0; i < pages.count(); ++i) {
        pages.setCurrentIndex(i);
        QTest::qWait(200);
        ok = window.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(i))) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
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

        TfrmExp* exp = TfrmExp::ShowWindow(objects, 1 /* users */, QStringLiteral("TEASHOP"));
        ok = exp && ShootPages(*exp, *exp->pagExp(), folder, QStringLiteral("exp")) && ok;
        TfrmImp* imp = TfrmImp::ShowWindow(objects);
        ok = imp && ShootPages(*imp, *imp->pagImp(), folder, QStringLiteral("imp")) && ok;
        TfrmLoader* loader = TfrmLoader::ShowWindow(objects, QString());
        ok = loader && ShootPages(*loader, *loader->pagLoader(), folder, QStringLiteral("loader")) && ok;
    }
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
