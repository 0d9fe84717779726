#pragma once
// The loop that the commands on the selected rows share (blank indent and unindent, tab
// indent and unindent, line comments): each row's new text, the selection's ends and the
// caret following their text, and one replacement of the rows in the row list, so that the
// command is one undo step. It needs no window: the editor gives it the rows, the
// selection and the caret, and takes back the caret's column.

#include "editor/herows.h"
#include "editor/heselmodel.h"

#include <QString>

#include <functional>
#include <optional>

struct TRowRewrite
{
    // The new text of row R, nothing when the row stays as it is.
    std::function<std::optional<QString>(int R, const QString& Text)> NewRow;
    // Where a position in a rewritten row lands: its new display column, from the row's old
    // and new text and the position's old column and character index (the characters
    // before it).
    std::function<int(const QString& Old, const QString& New, int Col, int Chars)> MapColumn;
};

// Rows Top..Bottom (either may lie past the last row) replaced by Text in one edit.
void ReplaceRowRange(TEditorScreenStrings& List, int Top, int Bottom, const QString& Text);

// Rewrites rows First..Last as one edit when any of them changes. With a selection its start
// (on row First) and end (on row Last) follow their text; the caret too when it stands on
// one of the rows. Answers the caret's column afterwards.
int RewriteRows(TEditorScreenStrings& List, TEditorSelectionModel* Sel, int First, int Last,
                const TRowRewrite& Edit, int CaretRow, int CaretCol, int CaretChars);

// Runs Edit over the rows of a box selection (Edit changes its row in place and answers
// whether it did) and replaces them in one edit when any row changed.
void RewriteBoxRows(TEditorScreenStrings& List, const TEditorSelectionModel& Sel,
                    const std::function<bool(int R, QString& Row)>& Edit);
