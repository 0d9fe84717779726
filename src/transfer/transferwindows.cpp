#include "transfer/transferwindows.h"

#include "browser/fobject.h"
#include "common/qzsubdialogs.h"
#include "shell/qzcomctrls.h"
#include "shell/qzwinreg.h"
#include "transfer/fexp.h"
#include "transfer/fexpdp.h"
#include "transfer/fimp.h"
#include "transfer/fimpdp.h"
#include "transfer/floader.h"
#include "transfer/toolparams.h"

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kDatabaseImage = 1;

// The object list's selected objects as owner "." name lines, in list order.
void ExportSelectedObjects(TfrmObject& window)
{
    QString items;
    TqzListView* list = window.lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            items += item->text(kOwnerColumn).trimmed() + QLatin1Char('.') +
                     item->text(kNameColumn).trimmed() + QStringLiteral("\r\n");
    }
    if (!items.isEmpty())
        TfrmExp::ShowWindow(&window, emTable, items);
}

// Data Pump needs the directories: a user who cannot read them is told so, as the 管理 menu
// does, and no window opens.
bool MayUseDataPump(TfrmObject& window)
{
    if (window.chkDirObjGrant())
        return true;
    ShowMessageBox(QStringLiteral("権限不足により機能を利用できません。"), MB_OK | MB_ICONWARNING);
    return false;
}

// The Data Pump export of the object list's selected objects; nothing without a selection.
void ExportdpSelectedObjects(TfrmObject& window)
{
    QString items;
    TqzListView* list = window.lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            items += item->text(kOwnerColumn).trimmed() + QLatin1Char('.') +
                     item->text(kNameColumn).trimmed() + QStringLiteral("\r\n");
    }
    if (!items.isEmpty() && MayUseDataPump(window))
        TfrmExpdp::ShowWindow(&window, emTable, items);
}

// The tree's database node exports the whole database through Data Pump, a user node that user.
void ExportdpTreeNode(TfrmObject& window)
{
    const QTreeWidgetItem* node = window.lstTree()->Selected();
    if (!node || !MayUseDataPump(window))
        return;
    if (node->data(0, Qt::UserRole).toInt() == kDatabaseImage)
        TfrmExpdp::ShowWindow(&window, emFull, QString());
    else
        TfrmExpdp::ShowWindow(&window, emUser, node->text(0));
}

// The loader window with the object list's selected objects chosen for unloading.
void LoadSelectedObjects(TfrmObject& window)
{
    QString items;
    TqzListView* list = window.lstObject();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->isSelected())
            items += item->text(kOwnerColumn).trimmed() + QLatin1Char('.') +
                     item->text(kNameColumn).trimmed() + QStringLiteral("\r\n");
    }
    TfrmLoader::ShowWindow(&window, items);
}

// The tree's database node exports the whole database, a user node that user.
void ExportTreeNode(TfrmObject& window)
{
    const QTreeWidgetItem* node = window.lstTree()->Selected();
    if (!node)
        return;
    if (node->data(0, Qt::UserRole).toInt() == kDatabaseImage)
        TfrmExp::ShowWindow(&window, emFull, QString());
    else
        TfrmExp::ShowWindow(&window, emUser, node->text(0));
}

} // namespace

void RegisterTransferWindows()
{
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    registry.RegisterCreator(QStringLiteral("TfrmExp"), [](IObjectWindow* owner) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner))
            TfrmExp::ShowWindow(window, emUser, window->UserName());
    });
    registry.RegisterCreator(QStringLiteral("TfrmImp"), [](IObjectWindow* owner) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner))
            TfrmImp::ShowWindow(window);
    });
    registry.RegisterCreator(QStringLiteral("TfrmLoader"), [](IObjectWindow* owner) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner))
            TfrmLoader::ShowWindow(window, QString());
    });
    registry.RegisterCreator(QStringLiteral("TfrmExpdp"), [](IObjectWindow* owner) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner))
            TfrmExpdp::ShowWindow(window, emUser, window->UserName());
    });
    registry.RegisterCreator(QStringLiteral("TfrmImpdp"), [](IObjectWindow* owner) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner))
            TfrmImpdp::ShowWindow(window);
    });
    TfrmObject::RegisterAction(QStringLiteral("actExportdp"), ExportdpSelectedObjects);
    TfrmObject::RegisterAction(QStringLiteral("actDBExportdp"), ExportdpTreeNode);
    TfrmObject::RegisterAction(QStringLiteral("actExport"), ExportSelectedObjects);
    TfrmObject::RegisterAction(QStringLiteral("actLoad"), LoadSelectedObjects);
    TfrmObject::RegisterAction(QStringLiteral("actDBExport"), ExportTreeNode);
}

void UnregisterTransferWindows()
{
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    registry.UnregisterCreator(QStringLiteral("TfrmExp"));
    registry.UnregisterCreator(QStringLiteral("TfrmImp"));
    registry.UnregisterCreator(QStringLiteral("TfrmLoader"));
    registry.UnregisterCreator(QStringLiteral("TfrmExpdp"));
    registry.UnregisterCreator(QStringLiteral("TfrmImpdp"));
    TfrmObject::UnregisterAction(QStringLiteral("actExportdp"));
    TfrmObject::UnregisterAction(QStringLiteral("actDBExportdp"));
    TfrmObject::UnregisterAction(QStringLiteral("actLoad"));
    TfrmObject::UnregisterAction(QStringLiteral("actExport"));
    TfrmObject::UnregisterAction(QStringLiteral("actDBExport"));
}

void ExportUsers(IObjectWindow* owner, const QString& users)
{
    if (auto* window = dynamic_cast<TfrmObject*>(owner))
        TfrmExp::ShowWindow(window, emUser, users);
}

void ExportdpUsers(IObjectWindow* owner, const QString& users)
{
    if (auto* window = dynamic_cast<TfrmObject*>(owner); window && MayUseDataPump(*window))
        TfrmExpdp::ShowWindow(window, emUser, users);
}
