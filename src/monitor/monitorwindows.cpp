#include "monitor/monitorwindows.h"

#include "monitor/fdbtest.h"
#include "monitor/findexadviser.h"
#include "monitor/flock.h"
#include "monitor/fperform.h"
#include "monitor/fsession.h"
#include "monitor/fsqlcatch.h"
#include "monitor/fsqlcrud.h"
#include "monitor/fstatspack.h"
#include "shell/qzforms.h"
#include "shell/qzwinreg.h"

void RegisterMonitorWindows()
{
    TqzWindowRegistry& registry = TqzWindowRegistry::instance();
    registry.RegisterCreator(QStringLiteral("TfrmSession"),
                             [](IObjectWindow* owner) { TfrmSession::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmLock"),
                             [](IObjectWindow* owner) { TfrmLock::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmPerform"),
                             [](IObjectWindow* owner) { TfrmPerform::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmDBTest"),
                             [](IObjectWindow* owner) { TfrmDBTest::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmPerform.AutoSave"),
                             [](IObjectWindow* owner) { TfrmPerform::AutoSave(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmIndexAdviser"),
                             [](IObjectWindow* owner) { TfrmIndexAdviser::Create(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmSQLCatch"),
                             [](IObjectWindow* owner) { TfrmSQLCatch::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmSQLCRUD"),
                             [](IObjectWindow* owner) { TfrmSQLCRUD::ShowWindow(owner); });
    registry.RegisterCreator(QStringLiteral("TfrmStatsPack"),
                             [](IObjectWindow* owner) { TfrmStatsPack::ShowWindow(owner); });
}
