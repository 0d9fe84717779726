#pragma once
// The selection of one editor as data, with the rules that need no window: its state and
// mode, its anchor, what it covers in characters (what is copied or deleted) and in display
// columns (what is painted), how it follows the caret and how its ends follow their text
// when a command rewrites the selected rows. The widget paints it and reports its changes.

#include "editor/hemeasure.h"
#include "editor/herows.h"

enum TEditorSelectionState : quint8 { sstNone, sstInit, sstSelected, sstHitSelected };

class TEditorSelectionModel
{
public:
    // Rows widths are measured in the list the selection lies in (not owned).
    explicit TEditorSelectionModel(const TEditorScreenStrings* List)
        : FList(List)
    {
    }
    void SetList(const TEditorScreenStrings* List) { FList = List; }

    TSelectedPosition Draw; // display columns, Ec exclusive
    TSelectedPosition Str;  // character indexes, Ec inclusive
    TSelectedPosition Old;  // Draw as last painted
    // A whole-row selection: the anchor row (Sr), the row last extended to (Er) and whether
    // the anchor is the text's last, unbroken row (Sc 1).
    TSelectedPosition Rows;
    TEditorSelectionMode Mode = smLine;
    TEditorSelectionState State = sstNone;
    // The anchor: row, character index and column.
    int StartRow = 0;
    int StartSi = 0;
    int StartCol = 0;
    // A removed selection is being repainted (its underline gap too).
    bool Clearing = false;
    bool RowSelecting = false;
    // The selection about to be activated is a search hit.
    bool HitSelecting = false;

    bool Selected() const { return State == sstSelected; }
    bool SelectedData() const { return State == sstSelected || State == sstHitSelected; }
    bool HitSelected() const { return State == sstHitSelected; }
    // Whether the selection is drawn: a hit only when hits are drawn as selections.
    bool SelectedDraw(bool HitsDrawn) const
    {
        return State == sstSelected || (State == sstHitSelected && HitsDrawn);
    }

    // An empty selection anchored at a caret position (sstInit).
    void Anchor(int Row, int CharIndex, int Col);
    // Both forms of the selection from the anchor to the caret.
    void FollowCaret(int Row, int CharIndex, int Col);
    // Nothing selected any more; the painted selection collapses onto the caret.
    void Collapse(int Row, int Col);
    // Whether a display position lies inside a real selection (a hit does not count).
    bool Contains(int Row, int Col) const;
    // The anchor lies before the caret.
    bool RunsForward() const;
    // The rows a line command works on: a selection that ends at the start of a row (Ec -1)
    // leaves that row out.
    void LineRows(int& First, int& Last) const;
    // The rows of a box selection that exist.
    void BoxRows(int& First, int& Last) const;
    // After the selected rows were rewritten: the start (on the first row) or the end (on the
    // last row) is put at a column of the new row text, whose column codes are given; the
    // anchor moves with the end it stands at.
    // Forward is RunsForward as it was before the rows changed.
    void MoveStart(int Col, const QByteArray& Codes, bool Forward);
    void MoveEnd(int Col, const QByteArray& Codes, bool Forward);

private:
    int RowWidth(int Row) const;

    const TEditorScreenStrings* FList;
};
