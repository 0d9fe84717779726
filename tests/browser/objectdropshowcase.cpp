// Renaming a table in place and dropping it with PURGE in an object window on the sample
// database, to look at under Xvfb; not run by CTest. Writes five screenshots into the folder
// given as first argument (default "."): the caption being edited, the renamed table, the
// drop confirmation with PURGE ticked, the completion message and the list without the
// table. Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlistactions.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

bool Shot(const QString& folder, const char* name)
{
    return QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(QString::fromLatin1(name)));
}

void Key(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// The open message box: ticks the box of that caption, then presses the button.
void Answer(const QString& tick, int button)
{
    auto* box = qobject_cast<TqzMessageDialog*>(QApplication::activeModalWidget());
    if (!box)
        return;
    for (QCheckBox* check : box->checkBoxes())
        if (check->text() == tick)
            check->setChecked(true);
    if (QPushButton* b = box->button(button))
        b->click();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    RegisterObjectListActions();
    const QString folder = QApplication::arguments().value(1, QStringLiteral("."));
    bool ok = true;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 860);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        TfrmObject* objects = CreateObjectWindow(logon);
        if (QMdiSubWindow* sub = window.SubWindowOf(objects))
            sub->resize(1300, 700);
        objects->ExecuteSQL(QStringLiteral("CREATE TABLE TEA_DEMO (ID NUMBER)"));
        QTreeWidgetItem* root = objects->lstTree()->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == QLatin1String("TEASHOP"))
                for (int j = 0; j < root->child(i)->childCount(); ++j)
                    if (root->child(i)->child(j)->text(0) == QLatin1String("TABLE"))
                        objects->lstTree()->setCurrentItem(root->child(i)->child(j));
        TqzListView* list = objects->lstObject();

        QTimer::singleShot(800, &window, [&] {
            QTreeWidgetItem* demo = list->findItems(QStringLiteral("TEA_DEMO"), Qt::MatchExactly).value(0);
            list->setCurrentItem(demo);
            list->setFocus();
            Key(list, Qt::Key_F2);
            if (auto* editor = list->viewport()->findChild<QLineEdit*>())
                editor->setText(QStringLiteral("tea_renamed"));
            QTimer::singleShot(300, &window, [&] {
                ok = Shot(folder, "1-editing.png") && ok;
                if (auto* editor = list->viewport()->findChild<QLineEdit*>())
                    Key(editor, Qt::Key_Return);
                QTimer::singleShot(300, &window, [&] {
                    ok = Shot(folder, "2-renamed.png") && ok;
                    QTimer::singleShot(400, &window, [&] {
                        Answer(QStringLiteral("PURGE オプション"), -1);
                        QCoreApplication::processEvents();
                        ok = Shot(folder, "3-confirm.png") && ok;
                        Answer(QStringLiteral("PURGE オプション"), IDYES);
                        QTimer::singleShot(400, &window, [&] {
                            ok = Shot(folder, "4-done.png") && ok;
                            Answer(QString(), IDOK);
                            QTimer::singleShot(300, &window, [&] {
                                ok = Shot(folder, "5-after.png") && ok;
                                QApplication::quit();
                            });
                        });
                    });
                    Key(list, Qt::Key_Delete);
                });
            });
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return ok ? 0 : 1;
}
