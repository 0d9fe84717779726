#include "editors/schema/schemaeditors.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "editors/schema/fcluster.h"
#include "editors/schema/fmview.h"
#include "editors/schema/fmvlog.h"
#include "editors/schema/fseq.h"
#include "editors/schema/fsynonym.h"

void RegisterSchemaEditors()
{
    TqzObjectEditor sequence;
    sequence.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmSeq::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    sequence.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmSeq::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otSequence, std::move(sequence));

    TqzObjectEditor synonym;
    synonym.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmSynonym::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    synonym.OpenReferenced = [](QWidget& editor) {
        if (auto* synonymEditor = qobject_cast<TfrmSynonym*>(&editor))
            synonymEditor->actOpenExecute();
    };
    synonym.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmSynonym::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otSynonym, std::move(synonym));

    TqzObjectEditor mview;
    mview.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmMView::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                 request.DefTopRecord);
    };
    mview.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmMView::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otMaterializedView, std::move(mview));

    TqzObjectEditor mviewLog;
    mviewLog.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmMViewlog::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    mviewLog.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmMViewlog::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otMaterializedViewLog, std::move(mviewLog));

    TqzObjectEditor cluster;
    cluster.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmCluster::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    cluster.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmCluster::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otCluster, std::move(cluster));
}

void UnregisterSchemaEditors()
{
    TqzObjectEditors::Unregister(otSequence);
    TqzObjectEditors::Unregister(otSynonym);
    TqzObjectEditors::Unregister(otMaterializedView);
    TqzObjectEditors::Unregister(otMaterializedViewLog);
    TqzObjectEditors::Unregister(otCluster);
}
