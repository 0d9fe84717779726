#include "plsql/plsqleditors.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "plsql/fexecproc.h"
#include "plsql/fsource.h"
#include "shell/qzworkspace.h"

namespace {

const int kSourceTypes[] = {otJavaSource,  otProcedure, otFunction, otPackage,
                            otPackageBody, otType,      otTypeBody};

} // namespace

void RegisterPlsqlEditors()
{
    for (const int type : kSourceTypes) {
        TqzObjectEditor source;
        source.Open = [type](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
            return TfrmSource::Create(owner, request.Schema, request.ObjectName, type, request.OpenMode);
        };
        source.Script = [type](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
            TfrmSource::GetScript(owner, request.Schema, request.ObjectName, type, stream);
        };
        TqzObjectEditors::Register(type, std::move(source));
    }
    // The run command of the object list, the workspace and the source editor.
    TqzWorkSpaceList::OpenExecWindow = [](IObjectWindow& owner, const QString& schema, const QString& name,
                                          int type) {
        if (auto* window = dynamic_cast<TfrmObject*>(owner.Window()))
            TfrmExecProc::Create(*window, schema, name, type);
    };
}

void UnregisterPlsqlEditors()
{
    for (const int type : kSourceTypes)
        TqzObjectEditors::Unregister(type);
    TqzWorkSpaceList::OpenExecWindow = nullptr;
}
