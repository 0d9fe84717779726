#pragma once
// Undo and redo of the row list: one record per edit, holding the replaced rows as text.

#include "editor/hestrings.h"

#include <QString>

#include <deque>
#include <memory>

class TEditorScreenStrings;

struct TUndoData
{
    int Row = 0;
    int Col = 0;
    int DataRow = -1;
    // Rows from DataRow that a replay removes.
    int DeleteCount = 0;
    // The attribute of InsertStr's last row; raInvalid: nothing to put back.
    TRowAttribute RowAttribute = raInvalid;
    // Rows joined with CR LF after every raCrlf row.
    QString InsertStr;
};

class TEditorUndoObj
{
public:
    explicit TEditorUndoObj(TEditorScreenStrings* List)
        : FList(List)
    {
    }
    virtual ~TEditorUndoObj() = default;

    // A new record with the active client's caret, appended to the undo list; trims the
    // oldest beyond the bound and, unless a redo records it, empties the redo list.
    virtual TUndoData* NewUndoData();
    virtual bool CanRedo() const { return !FRedoList.empty(); }
    virtual bool CanUndo() const { return !FUndoList.empty(); }
    virtual void Redo();
    virtual void Undo();
    virtual void AddRedoData(const TUndoData& Data);
    virtual void Clear();

    int ListMax() const { return FListMax; }
    // Never below 64.
    void SetListMax(int Value) { FListMax = Value < 64 ? 64 : Value; }
    int UndoCount() const { return int(FUndoList.size()); }
    int RedoCount() const { return int(FRedoList.size()); }
    const TUndoData& UndoItem(int Index) const { return *FUndoList.at(size_t(Index)); }
    const TUndoData& RedoItem(int Index) const { return *FRedoList.at(size_t(Index)); }

private:
    void Replay(bool IsUndo);

    TEditorScreenStrings* FList;
    int FListMax = 64;
    bool FRedoing = false;
    std::deque<std::unique_ptr<TUndoData>> FRedoList;
    std::deque<std::unique_ptr<TUndoData>> FUndoList;
};
