#include "admin/adminwindows.h"

#include "admin/fdustbox.h"
#include "admin/fstorage.h"
#include "admin/fusrlist.h"
#include "shell/qzwinreg.h"

void RegisterAdminWindows()
{
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    registry.RegisterCreator(QStringLiteral("TfrmUserList"),
                             [](IObjectWindow* owner) { TfrmUserList::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmStorage"),
                             [](IObjectWindow* owner) { TfrmStorage::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmDustBox"),
                             [](IObjectWindow* owner) { TfrmDustBox::ShowWindow(owner); });
}
