#include "admin/adminwindows.h"

#include "admin/fanalyze.h"
#include "admin/fdustbox.h"
#include "admin/fgrant.h"
#include "admin/fprofile.h"
#include "admin/frole.h"
#include "admin/frollback.h"
#include "admin/fstorage.h"
#include "admin/ftablespace.h"
#include "admin/fuser.h"
#include "admin/fusrlist.h"
#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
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
    // The object list's grant and statistics commands on its selected objects.
    TfrmObject::RegisterAction(QStringLiteral("actGrant"), [](TfrmObject& w) {
        if (w.SelectedObjectCount() > 0)
            TfrmGrant::Create(w);
    });
    TfrmObject::RegisterAction(QStringLiteral("actAnalyze"),
                               [](TfrmObject& w) { TfrmAnalyze::ShowWindow(w); });
}

void RegisterAdminEditors()
{
    // The object list, the users information window and the grant dialog open them by type.
    TqzObjectEditor user;
    user.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmUser::Create(owner, request.ObjectName, request.OpenMode);
    };
    user.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmUser::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otUser, std::move(user));
    TqzObjectEditor role;
    role.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmRole::Create(owner, request.ObjectName, request.OpenMode);
    };
    role.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmRole::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otRole, std::move(role));
    TqzObjectEditor tablespace;
    tablespace.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmTBS::Create(owner, request.ObjectName, request.OpenMode);
    };
    tablespace.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmTBS::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otTablespace, std::move(tablespace));
    TqzObjectEditor profile;
    profile.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmProfile::Create(owner, request.ObjectName, request.OpenMode);
    };
    profile.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmProfile::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otProfile, std::move(profile));
    TqzObjectEditor rbs;
    rbs.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmRBS::Create(owner, request.ObjectName, request.OpenMode);
    };
    rbs.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmRBS::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otRollbackSegment, std::move(rbs));
}

void UnregisterAdminEditors()
{
    TqzObjectEditors::Unregister(otUser);
    TqzObjectEditors::Unregister(otRole);
    TqzObjectEditors::Unregister(otTablespace);
    TqzObjectEditors::Unregister(otProfile);
    TqzObjectEditors::Unregister(otRollbackSegment);
}
