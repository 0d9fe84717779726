#include "multitenant/multitenantwindows.h"

#include "multitenant/fcontainer.h"
#include "multitenant/finmemorymng.h"
#include "shell/qzwinreg.h"

void RegisterMultitenantWindows()
{
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmInMemoryMng"), [](IObjectWindow* owner) { TfrmInMemoryMng::ShowWindow(owner); });
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmContainer"), [](IObjectWindow* owner) { TfrmContainer::ShowWindow(owner); });
}
