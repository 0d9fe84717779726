#include "editor/heundo.h"

#include "editor/herows.h"

#include <algorithm>

TUndoData* TEditorUndoObj::NewUndoData()
{
    auto data = std::make_unique<TUndoData>();
    if (const TEditorClient* active = FList->ActiveClient()) {
        data->Row = active->Row();
        data->Col = active->Col();
    }
    FUndoList.push_back(std::move(data));
    if (int(FUndoList.size()) > FListMax)
        FUndoList.pop_front();
    if (!FRedoing)
        FRedoList.clear();
    return FUndoList.back().get();
}

void TEditorUndoObj::AddRedoData(const TUndoData& Data)
{
    auto data = std::make_unique<TUndoData>();
    data->DataRow = Data.DataRow;
    data->DeleteCount = Data.DeleteCount;
    data->RowAttribute = Data.RowAttribute;
    data->InsertStr = Data.InsertStr;
    if (const TEditorClient* active = FList->ActiveClient()) {
        data->Row = active->Row();
        data->Col = active->Col();
    }
    FRedoList.push_back(std::move(data));
}

void TEditorUndoObj::Clear()
{
    FUndoList.clear();
    FRedoList.clear();
}

void TEditorUndoObj::Undo()
{
    Replay(true);
}

void TEditorUndoObj::Redo()
{
    Replay(false);
}

void TEditorUndoObj::Replay(bool IsUndo)
{
    auto& list = IsUndo ? FUndoList : FRedoList;
    if (list.empty())
        return;
    // The record leaves its list before anything else can touch the lists.
    std::unique_ptr<TUndoData> D = std::move(list.back());
    list.pop_back();
    TEditorClient* active = FList->ActiveClient();
    if (active)
        active->CaretBeginUpdate();
    struct CaretGuard
    {
        TEditorClient* c;
        ~CaretGuard()
        {
            if (c)
                c->CaretEndUpdate();
        }
    } caretGuard{active};
    {
        FList->BeginUpdate();
        struct ListGuard
        {
            TEditorScreenStrings* l;
            ~ListGuard() { l->EndUpdate(); }
        } listGuard{FList};

        QString removed;
        int removedRows = 0;
        TRowAttribute removedAttribute = raInvalid;
        if (D->DeleteCount > 0)
            FList->ReadRows(D->DataRow, D->DeleteCount, removed, removedRows, removedAttribute);
        int putCount = 0;
        if (D->RowAttribute == raInvalid) {
            const TRowMarks marks = FList->DeleteRows(D->DataRow, removedRows);
            if (FList->Count() > 0) {
                const int target = std::min(D->DataRow, FList->Count() - 1);
                FList->SetRowMarks(target, FList->RowMarks(target) | marks);
            } else {
                FList->ExcludeRowMarks(marks);
            }
        } else {
            TEditorStringList rows;
            FList->TextToRows(D->InsertStr, rows);
            if (D->RowAttribute == raWrapped && rows.Count() > 1 &&
                rows.StringRef(rows.Count() - 1).isEmpty())
                rows.Delete(rows.Count() - 1);
            rows.SetRows(rows.Count() - 1, D->RowAttribute);
            putCount = rows.Count();
            FList->ReplaceRows(D->DataRow, removedRows, rows);
        }
        const int changed = FList->UpdateRowStates(D->DataRow, true);
        FList->SetDrawInfo(D->DataRow, removedRows, putCount, changed);

        TUndoData inverse;
        inverse.DataRow = D->DataRow;
        inverse.DeleteCount = putCount;
        inverse.RowAttribute = removedAttribute;
        inverse.InsertStr = removed;
        if (IsUndo) {
            AddRedoData(inverse);
        } else {
            FRedoing = true;
            struct RedoGuard
            {
                bool& f;
                ~RedoGuard() { f = false; }
            } redoGuard{FRedoing};
            TUndoData* u = NewUndoData();
            u->DataRow = inverse.DataRow;
            u->DeleteCount = inverse.DeleteCount;
            u->RowAttribute = inverse.RowAttribute;
            u->InsertStr = inverse.InsertStr;
        }
    }
    if (active) {
        active->SetRow(D->Row);
        active->SetCol(D->Col);
    }
}
