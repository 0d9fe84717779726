// Copying two of TEASHOP's views and pasting them into QSADMIN's schema in an object window on
// the sample database, to look at under Xvfb; not run by CTest. The views' own script writer
// is not part of the program yet: a stand-in writes each view's CREATE statement from its
// dictionary text. Writes a screenshot of each DDL preview (cancelled, so nothing runs) into
// the folder given as first argument (default "."). Point QUILLSTONE_CONFIG_DIR and
// QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlistactions.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

bool Shot(const QString& folder, const QString& name)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

QTreeWidgetItem* Child(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterObjectListActions();
    TqzObjectEditor view;
    view.Script = [](TfrmObject& owner, const TqzScriptRequest& r, QIODevice& stream) {
        TqzQuery* q = owner.OpenSQLWithParams(
            QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :O AND VIEW_NAME = :N"),
            {r.Schema, r.ObjectName});
        const QString text = q->eof() ? QString() : q->fields(0).asString();
        q->close();
        const QString schema = r.NewSchema.isEmpty() ? r.Schema : r.NewSchema;
        const QString name = r.NewObjectName.isEmpty() ? r.ObjectName : r.NewObjectName;
        WriteScriptText(stream, QStringLiteral("CREATE OR REPLACE VIEW ") + QuoteIdentifier(schema) +
                                    QLatin1Char('.') + QuoteIdentifier(name) + QStringLiteral("\r\nAS\r\n") +
                                    text + QStringLiteral("\r\n/\r\n"));
    };
    TqzObjectEditors::Register(47, view);
    const QString folder = QApplication::arguments().value(1, QStringLiteral("."));
    bool ok = true;
    {
        TfrmMain window({});
        window.FormCreate();
        // The statements are shown before they run (the options are loaded by now).
        AppOption.ShowDDL = true;
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("QSADMIN");
        logon.Password = QStringLiteral("qsadmin");
        logon.Database = QStringLiteral("sample:memory");
        TfrmObject* objects = CreateObjectWindow(logon);
        if (QMdiSubWindow* sub = window.SubWindowOf(objects))
            sub->resize(1300, 700);
        QTreeWidgetItem* root = objects->lstTree()->topLevelItem(0);
        objects->lstTree()->setCurrentItem(
            Child(Child(root, QStringLiteral("TEASHOP")), QStringLiteral("VIEW")));
        objects->ShowObject(false);

        int previews = 0;
        // Answers the name prompts with the names offered, shoots and cancels each preview.
        QTimer answer;
        answer.setInterval(200);
        QObject::connect(&answer, &QTimer::timeout, &window, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto* preview = qobject_cast<TfrmDDLPreview*>(modal)) {
                ok = Shot(folder, QStringLiteral("paste-preview-%1.png").arg(++previews)) && ok;
                preview->reject();
                return;
            }
            for (QPushButton* button : modal->findChildren<QPushButton*>())
                if (button->text() == QStringLiteral("OK")) {
                    button->click();
                    return;
                }
        });
        QTimer::singleShot(800, &window, [&] {
            TqzListView* list = objects->lstObject();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QString name = list->topLevelItem(i)->text(0);
                list->topLevelItem(i)->setSelected(name == QLatin1String("TEA_PRODUCT_V") ||
                                                   name == QLatin1String("TEA_SHOP_LIST_V"));
            }
            objects->actCopyExecute();
            objects->lstTree()->setCurrentItem(Child(root, QStringLiteral("QSADMIN")));
            objects->ShowObject(false);
            answer.start();
            objects->actPasteExecute();
            answer.stop();
            ok = ok && previews == 2;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
