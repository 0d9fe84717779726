/*
 * Connects the sequence, synonym and view editors to the registries of the object window. Each
 * object type gets a record of callbacks that forward a request to the static functions of its
 * form class, and views also get a pair of Excel report writers. Registration and removal go by
 * object type, so the two functions must cover the same types.
 */
#include "editors/schema/schemaeditors.h"

#include "browser/objecteditors.h"
#include "browser/objectreportwriters.h"
#include "common/qzobjtype.h"
#include "editors/schema/fseq.h"
#include "editors/schema/fsynonym.h"
#include "editors/schema/fview.h"
#include "editors/schema/viewreport.h"

// The callbacks capture nothing; all they need comes with the owner window and the request, so
// they can outlive this call.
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
    // Receives a general widget, so the cast guards the call: an editor of another class is
    // ignored.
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
    // Unlike the other two scripts, a view's takes a new schema and name from the request.
    view.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmView::GetScript(owner, request.Schema, request.ObjectName, stream, request.NewSchema,
                            request.NewObjectName);
    };
    TqzObjectEditors::Register(otView, std::move(view));
    TqzObjectReportWriter viewDocument;
    viewDocument.ExcelFile = WriteViewExcelFileInFolder;
    viewDocument.ExcelSheet = WriteViewExcelSheet;
    TqzObjectReportWriters::Register(otView, std::move(viewDocument));
}

// Views are in two registries and must be removed from both.
void UnregisterSchemaEditors()
{
    TqzObjectEditors::Unregister(otSequence);
    TqzObjectEditors::Unregister(otSynonym);
    TqzObjectEditors::Unregister(otView);
    TqzObjectReportWriters::Unregister(otView);
}
