#pragma once
// What the row list asks of the editors that show it. TEditor implements this; tests use
// a plain object. The first attached client is the main one: its settings are the ones the
// list measures, wraps and colours with.

#include <bitset>

class TFountain;

using TCharSet = std::bitset<256>;

class TEditorClient
{
public:
    virtual ~TEditorClient() = default;

    // Settings of the main client.
    virtual int TabSpaceCount() const = 0;
    virtual bool UsesCjkFont() const = 0;
    virtual TCharSet Delimiters() const = 0;
    virtual TFountain* ActiveFountain() const = 0;
    // Rows that fit on the screen (screen height div row height): the colouring state is
    // computed about twice this far below an edit.
    virtual int ScreenRows() const = 0;
    virtual bool InitBracketsFull() const { return false; }
    // While the editor's properties are being loaded, wrapping and colouring wait.
    virtual bool IsLoading() const { return false; }
    virtual bool IsDestroying() const { return false; }
    virtual bool HasFocus() const { return false; }

    // Caret and view.
    virtual int Row() const = 0;
    virtual int Col() const = 0;
    virtual void SetRow(int Value) = 0;
    virtual void SetCol(int Value) = 0;
    virtual int TopRow() const { return 0; }
    virtual void SetTopRow(int) {}
    virtual void CaretBeginUpdate() {}
    virtual void CaretEndUpdate() {}
    // Puts the caret on the character Index counted from the start of row Row (the index
    // may run on into the following rows, line breaks counting two).
    virtual void MoveCaretToIndex(int Row, int Index) = 0;

    // Selection.
    virtual bool SelectedData() const { return false; }
    virtual void CleanSelection() {}

    // Notifications: after a change of the rows, when a row's colouring state changed, and
    // when the whole text was replaced or rewrapped.
    virtual void DoChange() {}
    virtual void InvalidateRow(int) {}
    // The marks of a row changed: its background and its image bar cell are repainted.
    virtual void RowMarksChanged(int) {}
    virtual void RefreshClient() {}
    // Bracketing of a batch of line operations (hides the caret and its underline,
    // suspends redrawing).
    virtual void BeginLinesUpdate() {}
    virtual void EndLinesUpdate() {}
};
