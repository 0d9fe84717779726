#include "editors/schema/schemaeditors.h"

#include "browser/objecteditors.h"
#include "browser/objectreportwriters.h"
#include "common/qzobjtype.h"
#include "editors/schema/fdblink.h"
#include "editors/schema/fdirectory.h"
#include "editors/schema/fjava.h"
#include "editors/schema/flibrary.h"
#include "editors/schema/frefgroup.h"
#include "editors/schema/fcluster.h"
#include "editors/schema/fmview.h"
#include "editors/schema/fmvlog.h"
#include "editors/schema/fseq.h"
#include "editors/schema/fsynonym.h"
#include "editors/schema/fview.h"
#include "editors/schema/viewreport.h"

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

    TqzObjectEditor view;
    view.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmView::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                request.DefTopRecord);
    };
    view.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmView::GetScript(owner, request.Schema, request.ObjectName, stream, request.NewSchema,
                            request.NewObjectName);
    };
    TqzObjectEditors::Register(otView, std::move(view));
    TqzObjectReportWriter viewDocument;
    viewDocument.ExcelFile = WriteViewExcelFileInFolder;
    viewDocument.ExcelSheet = WriteViewExcelSheet;
    TqzObjectReportWriters::Register(otView, std::move(viewDocument));
    TqzObjectEditor link;
    link.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmDBLink::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    link.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmDBLink::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otDatabaseLink, std::move(link));

    // Directories belong to no schema.
    TqzObjectEditor directory;
    directory.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmDir::Create(owner, request.ObjectName, request.OpenMode);
    };
    directory.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmDir::GetScript(owner, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otDirectory, std::move(directory));

    TqzObjectEditor library;
    library.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmLibrary::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    library.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmLibrary::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otLibrary, std::move(library));

    // Script output writes nothing for Java classes and resources.
    TqzObjectEditor javaClass;
    javaClass.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmJavaC::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    TqzObjectEditors::Register(otJavaClass, std::move(javaClass));
    TqzObjectEditor javaResource;
    javaResource.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmJavaR::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    TqzObjectEditors::Register(otJavaResource, std::move(javaResource));

    TqzObjectEditor refreshGroup;
    refreshGroup.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmRefresh::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    refreshGroup.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmRefresh::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otRefreshGroup, std::move(refreshGroup));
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
    TqzObjectEditors::Unregister(otView);
    TqzObjectReportWriters::Unregister(otView);
    for (int type : {otDatabaseLink, otDirectory, otLibrary, otJavaClass, otJavaResource, otRefreshGroup})
        TqzObjectEditors::Unregister(type);
    TqzObjectEditors::Unregister(otMaterializedView);
    TqzObjectEditors::Unregister(otMaterializedViewLog);
    TqzObjectEditors::Unregister(otCluster);
}
