#include "editors/table/tableeditors.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "editors/table/findex.h"
#include "editors/table/ftable.h"
#include "editors/table/tabledata.h"

// Each editor of this folder adds its entry here and its removal below.
void RegisterTableEditors()
{
    TqzObjectEditor table;
    table.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmTable::Create(owner, request.Schema, request.ObjectName, request.OpenMode,
                                 request.DefTopRecord);
    };
    table.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmTable::GetScript(owner, request, stream);
    };
    TqzObjectEditors::Register(otTable, std::move(table));
    TqzObjectEditor index;
    index.Open = [](TfrmObject& owner, const TqzOpenRequest& request) -> QWidget* {
        return TfrmIndex::Create(owner, request.Schema, request.ObjectName, request.OpenMode);
    };
    index.Script = [](TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream) {
        TfrmIndex::GetScript(owner, request.Schema, request.ObjectName, stream);
    };
    TqzObjectEditors::Register(otIndex, std::move(index));
    RegisterTableScriptParts();
}

void UnregisterTableEditors()
{
    TqzObjectEditors::Unregister(otTable);
    TqzObjectEditors::Unregister(otIndex);
    UnregisterTableScriptParts();
}
