#include "scheduler/windows/jobwindows.h"

#include "common/qzobjtype.h"
#include "scheduler/windows/fjob.h"
#include "scheduler/windows/fjobchain.h"
#include "scheduler/windows/fjobclass.h"
#include "scheduler/windows/fjobcredentials.h"
#include "scheduler/windows/fjobdbconnect.h"
#include "scheduler/windows/fjobfilewatcher.h"
#include "scheduler/windows/fjobgroup.h"
#include "scheduler/windows/fjobhistory.h"
#include "scheduler/windows/fjoblist.h"
#include "scheduler/windows/fjobprogram.h"
#include "scheduler/windows/fjobschedule.h"
#include "shell/qzwinreg.h"

void RegisterSchedulerWindows()
{
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmJobList"), [](IObjectWindow* owner) { TfrmJobList::ShowWindow(owner); });
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmJobHistory"), [](IObjectWindow* owner) { TfrmJobHistory::ShowWindow(owner); });
    TqzJobEditors::Register(
        otJob, [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJob::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobClass,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobClass::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobProgram,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobProgram::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobSchedule,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobSchedule::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobCredentials,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobCredentials::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobFileWatcher,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobFileWatcher::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobDBConnect,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobDBConnect::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobChain,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobChain::Create(owner, schema, name, mode);
        });
    TqzJobEditors::Register(
        otJobGroup,
        [](TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode) -> QWidget* {
            return TfrmJobGroup::Create(owner, schema, name, mode);
        });
}

void UnregisterSchedulerWindows()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmJobList"));
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmJobHistory"));
    for (int type : {otJob, otJobClass, otJobProgram, otJobSchedule, otJobCredentials, otJobFileWatcher,
                     otJobDBConnect, otJobChain, otJobGroup})
        TqzJobEditors::Unregister(type);
}
