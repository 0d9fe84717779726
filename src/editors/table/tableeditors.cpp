/*
 * Connects the table, index, constraint and trigger editors with the object window by registering
 * callbacks under their object types. The callbacks merely pass parts of a request on to static
 * functions of the form classes, so registering opens nothing and reads nothing. Tables also get a
 * workbook writer and a hook that fetches the index storage of their keys from the constraint
 * editor, which spares the table form from calling that editor directly. Whatever is registered
 * here has its counterpart in UnregisterTableEditors, and the two must be changed together.
 */
#include "editors/table/tableeditors.h"

#include "browser/objecteditors.h"
#include "browser/objectreportwriters.h"
#include "common/qzobjtype.h"
#include "editors/table/fconstraint.h"
#include "editors/table/findex.h"
#include "editors/table/ftable.h"
#include "editors/table/ftrigger.h"
#include "editors/table/tabledata.h"
#include "shell/eabort.h"

// Each editor of this folder adds its entry here and its removal below.
void RegisterTableEditors()
{
    TqzObjectEditor table;
    // The adapters exist because the Create functions take different parts of the request: the
    // table wants the top record, the other three the table name.
    table.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmTable::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                 request.DefTopRecord);
    };
    // The table script gets the whole request, while the other scripts need just the schema and
    // the name.
    table.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmTable::GetScript(owner, request, stream);
    };
    // The object is moved into the registry, so its callbacks have to be set before this call.
    TqzObjectEditors::Register(otTable, std::move(table));
    TqzObjectReportWriter tableDocument;
    tableDocument.ExcelFile = TfrmTable::GetExcelFile;
    tableDocument.ExcelSheet = TfrmTable::GetExcelSheet;
    TqzObjectReportWriters::Register(otTable, std::move(tableDocument));
    TqzObjectEditor index;
    index.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmIndex::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                 request.TableName);
    };
    index.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmIndex::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otIndex, std::move(index));
    RegisterTableScriptParts();

    TqzObjectEditor constraint;
    // This Create takes no open mode, so the one in the request has no effect for constraints.
    constraint.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmConst::Create(owner, request.Schema, request.ObjectName, request.TableName);
    };
    constraint.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmConst::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otConstraint, std::move(constraint));
    // A table's CREATE text borrows the index storage of its keys from the constraint editor.
    TfrmTable::KeyStorageLines = [](TfrmObject& owner, TSourceMode mode, const QString& schema,
                                    const QString& name) {
        QStringList lines;
        // Only EAbort is swallowed, so that one key does not stop the whole CREATE text; any other
        // exception reaches the caller.
        try {
            TfrmConst::GetStorageScript(owner, mode, schema, name, lines);
        } catch (const EAbort&) {
            // A key that cannot be loaded writes no storage.
        }
        return lines;
    };

    TqzObjectEditor trigger;
    trigger.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmTrigger::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                   request.TableName);
    };
    trigger.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmTrigger::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otTrigger, std::move(trigger));
}

void UnregisterTableEditors()
{
    TqzObjectEditors::Unregister(otTable);
    TqzObjectReportWriters::Unregister(otTable);
    TqzObjectEditors::Unregister(otIndex);
    UnregisterTableScriptParts();
    TqzObjectEditors::Unregister(otConstraint);
    // The hook is a static member of TfrmTable and not an entry of a registry, so it has to be
    // cleared separately.
    TfrmTable::KeyStorageLines = nullptr;
    TqzObjectEditors::Unregister(otTrigger);
}
