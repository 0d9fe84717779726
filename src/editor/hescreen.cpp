/*
 * Repaints the changed rows of one editor and scrolls the rows below them by the difference
 * between inserted and deleted rows, falling back to a full repaint when that shift exceeds the
 * window.
 */
#include "editor/hescreen.h"

#include <cstdlib>

void TEditorScreen::UpdateScreen(const TEditorDrawInfo& Info)
{
    if (!Info.NeedUpdate)
        return;
    const int visible = FEditor->VisibleRowCount();
    const int moved = Info.Insert - Info.Delete;
    if (std::abs(moved) > visible) {
        // Scrolling would move more than the window shows.
        FEditor->RepaintTextArea();
        return;
    }
    // C is Start plus the larger of Insert and Invalid: Start 10, Insert 2, Invalid 5 gives 15.
    const int C = Info.Start + Info.Insert + IntMax(0, Info.Invalid - Info.Insert);
    const bool beyondLast = C > FEditor->ListCount() - 1;
    if (moved == 0) {
        FEditor->RepaintRows(Info.Start, beyondLast ? C + 1 : C - 1);
    } else {
        FEditor->RepaintRows(Info.Start, C - 1);
        if (FEditor->ImagebarVisible())
            FEditor->ScrollImagebarRows(C, moved);
        FEditor->ScrollTextRows(C, moved);
        if (beyondLast)
            FEditor->RepaintRows(C, C + 1);
    }
    if (!FEditor->LeftbarShowsNumbers())
        return;
    if (FEditor->ShowNumberMode() == nmRow &&
        (FEditor->TopRow() + visible < FEditor->ListCount() || moved == 0))
        return;
    FEditor->InvalidateLeftbar(C, Info.Start + visible);
}
