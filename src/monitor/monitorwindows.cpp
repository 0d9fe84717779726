#include "monitor/monitorwindows.h"

#include "monitor/flock.h"
#include "monitor/fsession.h"
#include "shell/qzwinreg.h"

void RegisterMonitorWindows()
{
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    registry.RegisterCreator(QStringLiteral("TfrmSession"),
                             [](IObjectWindow* owner) { TfrmSession::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmLock"),
                             [](IObjectWindow* owner) { TfrmLock::ShowWindow(owner); });
}
