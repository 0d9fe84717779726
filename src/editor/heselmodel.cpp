/*
 * Keeps a selection in two parallel forms, character indexes and display columns, computed from
 * one anchor. Anchor must come first, as FollowCaret orders the stored anchor and the caret anew
 * at each call. The row queries read the result, and MoveStart and MoveEnd shift one end in both
 * forms after its row was rewritten.
 */
#include "editor/heselmodel.h"

#include <algorithm>

int TEditorSelectionModel::RowWidth(int Row) const
{
    if (Row < 0 || Row >= FList->Count())
        return 0;
    return ExpandTabLength(FList->StringRef(Row), FList->Measure());
}

void TEditorSelectionModel::Anchor(int Row, int CharIndex, int Col)
{
    State = sstInit;
    StartRow = Row;
    StartSi = CharIndex;
    // A box may start beyond the end of its row, a line selection may not.
    StartCol = Mode == smBox ? Col : std::min(Col, RowWidth(Row));
    Str = {Row, Row, CharIndex, CharIndex};
    Draw = {Row, Row, StartCol, StartCol};
    Old = Draw;
}

void TEditorSelectionModel::FollowCaret(int Row, int CharIndex, int Col)
{
    Str.Sr = std::min(StartRow, Row);
    Str.Er = std::max(StartRow, Row);
    // With the anchor at character 2 and the caret at 5, Str covers 2 to 4. Equal positions give
    // Ec one below Sc, which is empty.
    const bool anchorFirst = StartRow < Row || (StartRow == Row && StartSi < CharIndex);
    if (anchorFirst) {
        Str.Sc = StartSi;
        Str.Ec = CharIndex - 1;
    } else {
        Str.Sc = CharIndex;
        Str.Ec = StartSi - 1;
    }
    Draw.Sr = Str.Sr;
    Draw.Er = Str.Er;
    if (Mode == smBox) {
        Draw.Sc = std::min(StartCol, Col);
        Draw.Ec = std::max(StartCol, Col);
    } else if (StartRow == Row) {
        const int w = RowWidth(Row);
        Draw.Sc = std::min({StartCol, Col, w});
        Draw.Ec = std::min(std::max(StartCol, Col), w);
    } else if (StartRow < Row) {
        Draw.Sc = std::min(StartCol, RowWidth(StartRow));
        Draw.Ec = std::min(Col, RowWidth(Row));
    } else {
        Draw.Sc = std::min(Col, RowWidth(Row));
        Draw.Ec = std::min(StartCol, RowWidth(StartRow));
    }
}

void TEditorSelectionModel::Collapse(int Row, int Col)
{
    State = sstNone;
    Old = Draw = {Row, Row, Col, Col};
}

bool TEditorSelectionModel::Contains(int Row, int Col) const
{
    if (!Selected() || Row < Draw.Sr || Row > Draw.Er)
        return false;
    // The box may be wider than this row; columns past its text do not count.
    if (Mode == smBox)
        return Col >= Draw.Sc && Col < std::min(Draw.Ec, RowWidth(Row));
    if (Draw.Sr == Draw.Er)
        return Col >= Draw.Sc && Col < Draw.Ec;
    if (Row == Draw.Sr)
        return Col >= Draw.Sc;
    if (Row == Draw.Er)
        return Col < Draw.Ec;
    return true;
}

bool TEditorSelectionModel::RunsForward() const
{
    return StartRow < Str.Er || (StartRow == Str.Er && StartCol < Draw.Ec);
}

void TEditorSelectionModel::LineRows(int& First, int& Last) const
{
    First = Str.Sr;
    // Rows 3 to 6 with Ec -1 give 3 to 5; First is the lower limit.
    Last = Str.Ec == -1 ? std::max(First, Str.Er - 1) : Str.Er;
}

void TEditorSelectionModel::BoxRows(int& First, int& Last) const
{
    First = Draw.Sr;
    Last = std::min(FList->Count() - 1, Draw.Er);
}

void TEditorSelectionModel::MoveStart(int Col, const QByteArray& Codes, bool Forward)
{
    Draw.Sc = Col;
    // ColumnShift turns the display column into a character index, as the two can differ.
    Str.Sc = Col - ColumnShift(Codes, Col + 1);
    if (Forward) {
        StartSi = Str.Sc;
        StartCol = Draw.Sc;
    }
}

void TEditorSelectionModel::MoveEnd(int Col, const QByteArray& Codes, bool Forward)
{
    Draw.Ec = Col;
    // One less than the index at Col, because Str.Ec is inclusive; the anchor index adds it back.
    Str.Ec = Col - ColumnShift(Codes, Col + 1) - 1;
    if (!Forward) {
        StartSi = Str.Ec + 1;
        StartCol = Draw.Ec;
    }
}
