#pragma once
// The row list of an editor: the text as display rows with their attributes, colouring
// state and marks, the one edit primitive every change goes through, word wrap of the
// whole text and the notification of the editors that show it.

#include "editor/heclient.h"
#include "editor/hemeasure.h"
#include "editor/hestrings.h"
#include "editor/heundo.h"
#include "editor/hewrap.h"

#include <QByteArrayView>

class TFountainParser;

#include <memory>
#include <vector>

// The list class of the row list and of every temporary set of rows.
class TEditorStringList : public TRowAttributeStringList
{
};

// The last change: rows from Start, Delete of them replaced by Insert, Invalid rows whose
// colouring state changed.
struct TEditorDrawInfo
{
    int Start = 0;
    int Delete = 0;
    int Insert = 0;
    int Invalid = 0;
    bool NeedUpdate = false;
};

// Shared by the editors that show one text (split views): each holds it by shared_ptr, so
// it lives until the last of them lets it go.
class TEditorScreenStrings : public TEditorStringList
{
public:
    TEditorScreenStrings();
    ~TEditorScreenStrings() override;

    void AddClient(TEditorClient* Editor);
    void RemoveClient(TEditorClient* Editor);
    int ClientCount() const { return int(FClients.size()); }
    TEditorClient* MainClient() const { return FClients.empty() ? nullptr : FClients.front(); }
    // The focused client, else the main one.
    TEditorClient* ActiveClient() const;
    // How the main client measures columns, with the list's wrap settings.
    TEditorMeasure Measure() const;

    // Replaces Count rows from Index by S (which may hold line breaks); Count 0 inserts.
    void UpdateRows(int Index, int Count, const QString& S);
    void ReplaceRows(int Index, int Count, const TEditorStringList& Rows);
    TRowMarks DeleteRows(int Index, int Count);
    void AddRowBreak(int Index, QString& S) const;
    // RowCount -1 reads to the end of the logical line.
    void ReadRows(int Index, int RowCount, QString& S, int& Rows, TRowAttribute& LastAttribute) const;
    int LineStartRow(int Index) const;
    int LineEndRow(int Index) const;

    // With Notify (an edit or an undo step) a row this many rows or more below the computed
    // rows is left uncomputed: working out the state of every row above would cost as much
    // as the whole text, so the painter guesses and the rows are computed in the background.
    int UpdateRowStates(int Index, bool Notify);
    void InitRowStates();
    TRowAttributeData RowData(int Index) const;

    // Rows below ComputedEnd hold their colouring state; none at or beyond it does.
    int ComputedEnd() const { return FComputedEnd; }
    // How far below the computed rows an edit or a paint leaves the rows between to be
    // computed later rather than at once.
    int LazyStateRows = 16384;
    // Computes the state of at most MaxRows rows after the computed ones, stopping after
    // row Last; answers whether row Last is then computed.
    bool ComputeRowStatesAhead(int Last, int MaxRows);
    // The states of rows First..Last as the colouring finds them when the text is read from
    // the start of a logical line a little above First in the initial state: what the
    // painter shows until the rows above are computed. Nothing is stored.
    std::vector<TRowAttributeData> GuessRowStates(int First, int Last) const;

    void SetDrawInfo(int Start, int Delete, int Insert, int Invalid);
    const TEditorDrawInfo& DrawInfo() const { return FDrawInfo; }
    void IncludeRowMarks(TRowMarks Marks) { FValidRowMarks |= Marks; }
    void ExcludeRowMarks(TRowMarks Marks) { FValidRowMarks &= TRowMarks(~Marks); }
    TRowMarks ValidRowMarks() const { return FValidRowMarks; }
    // Stores the marks of a row, keeps the valid marks in step and tells every client.
    void ChangeRowMarks(int Index, TRowMarks Value);

    TEditorUndoObj* UndoObj() const { return FUndoObj.get(); }
    void Undo() { FUndoObj->Undo(); }
    void Redo() { FUndoObj->Redo(); }

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    TEditorWrapOption* WrapOption() const { return FWrapOption.get(); }
    void WrapAll();
    void UnwrapAll();
    virtual void TextToRows(const QString& S, TEditorStringList& Rows) const;
    virtual int WrapRowCount(const QString& S) const;

    void Clear() override;
    // Replaces the whole text without an undo step: raw rows, wrapped, states computed.
    void SetText(const QString& Text);
    // The same from UTF-8 bytes.
    void SetTextUtf8(QByteArrayView Text);

    // Logical lines: a line ends at every row that is not wrapped, and at the last row.
    int LineCount() const;
    int LineToRow(int Line) const;
    int RowToLine(int Row) const;

    void CleanClientSelections();
    void ResetClientCols();
    void RefreshClients();
    void AdjustClientRows();

protected:
    void SetUpdateState(bool Updating) override;

private:
    void ListChanged(TEditorObject* Sender);
    void WrapOptionChanged(TEditorObject* Sender);
    void AfterRewrap();
    // Every logical line cut anew into rows (wrapped or whole), row marks kept.
    void RebuildRows(bool Wrap);
    void AppendLine(std::vector<TheStringItem>& Line, bool Wrap, const TEditorMeasure& M);
    void AppendWrappedLine(const QString& Text, qsizetype Start, const QString& Line,
                           const TEditorMeasure& M);
    void StoreRowState(int Row, const TRowAttributeData& Data);
    bool SameRowState(int Row, const TRowAttributeData& Data) const;
    void ClearRowState(int Row);
    void MarkUncomputedFrom(int Row);
    void ShiftComputed(int Index, int Delta);
    TRowAttributeData InitialState() const;
    std::unique_ptr<TFountainParser> StateParser() const;

    std::vector<TEditorClient*> FClients;
    TEditorDrawInfo FDrawInfo;
    TRowMarks FValidRowMarks = 0;
    std::unique_ptr<TEditorUndoObj> FUndoObj;
    bool FWordWrap = false;
    std::unique_ptr<TEditorWrapOption> FWrapOption;
    // No row at or beyond this one holds a computed colouring state.
    int FComputedEnd = 0;
};
