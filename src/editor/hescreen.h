#pragma once
// Turns the row list's record of the last change into repainting and scrolling of one
// editor, so that only changed rows are painted and the rest of the window is scrolled.

#include "editor/herows.h"
#include "editor/hesettings.h"

// The painting operations of an editor that the repaint object drives.
class TEditorScreenView
{
public:
    virtual ~TEditorScreenView() = default;
    // Whole rows that fit in the text area, the first visible row and the rows of the text.
    virtual int VisibleRowCount() const = 0;
    virtual int TopRow() const = 0;
    virtual int ListCount() const = 0;
    virtual bool ImagebarVisible() const = 0;
    // The line-number bar is visible and shows numbers.
    virtual bool LeftbarShowsNumbers() const = 0;
    virtual TEditorShowNumberMode ShowNumberMode() const = 0;

    // Invalidates and repaints at once everything below the top margin.
    virtual void RepaintTextArea() = 0;
    virtual void RepaintRows(int Row1, int Row2) = 0;
    virtual void ScrollImagebarRows(int Row, int Count) = 0;
    virtual void ScrollTextRows(int Row, int Count) = 0;
    virtual void InvalidateLeftbar(int Row1, int Row2) = 0;
};

class TEditorScreen
{
public:
    explicit TEditorScreen(TEditorScreenView* Editor)
        : FEditor(Editor)
    {
    }
    virtual ~TEditorScreen() = default;
    virtual void UpdateScreen(const TEditorDrawInfo& Info);

private:
    TEditorScreenView* FEditor;
};
