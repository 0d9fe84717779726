// Selections of the editor beyond anchoring and following the caret: whole-row selection,
// deleting and dragging the selected text, and the clipboard with its box marker.

#include "editor/heditor.h"
#include "editor/heresources.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QScopeGuard>

#include <algorithm>

namespace {
const QString CrLf = QStringLiteral("\r\n");

// The text as lines, split at CR, LF or CR LF; a final line break adds no empty line.
QStringList SplitLines(const QString& Text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar c = Text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << Text.mid(start, i - start);
        // A CR directly followed by LF counts as one break: "a\r\nb\n" gives a and b, and a lone
        // "\n" gives one empty line. Non-empty text therefore yields at least one line, and
        // SetSelTextBox relies on that for its row arithmetic.
        if (c == QLatin1Char('\r') && i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < Text.size())
        lines << Text.mid(start);
    return lines;
}

// S with spaces appended up to Length characters.
QString PadTo(QString S, qsizetype Length)
{
    if (S.size() < Length)
        S += QString(Length - S.size(), QLatin1Char(' '));
    return S;
}
} // namespace

QString TEditor::BoxMimeType()
{
    return BoxTypeClipboardFormat();
}

void TEditor::HitToSelected()
{
    if (FSel.State != sstHitSelected)
        return;
    // Draw.Ec is exclusive, so this column is the one just after the hit.
    if (FHitStyle == hsCaret)
        SetRowCol(FSel.Draw.Er, FSel.Draw.Ec);
    FSel.State = sstSelected;
}

// --- whole rows ---

void TEditor::StartRowSelection(int ARow)
{
    const int n = FList->Count();
    if (n == 0)
        return;
    // The value n is allowed and means the position below the last row. If the last row is raEof
    // nothing can follow it, so the click counts as that row.
    int r = std::clamp(ARow, 0, n);
    if (r == n && FList->Rows(n - 1) == raEof)
        r = n - 1;
    // An unbroken last row has no next row to end on. It is anchored at its end and selected back
    // to column 0, while any other row runs from its start to the start of the next.
    const bool eofRow = r < n && FList->Rows(r) == raEof;
    if (eofRow)
        SetRowCol(r, RowWidth(r));
    else
        SetRowCol(r, 0);
    StartSelection();
    if (eofRow)
        SetRowCol(r, 0);
    else
        SetRowCol(r + 1, 0);
    ActivateSelection();
    // Er is read from the caret while it still stands at the end of the selection; the caret
    // returns to the clicked row only afterwards. Sc 1 tells ExtendRowSelection that the anchor
    // already lies at the row's end.
    FSel.Rows = {r, FRow, eofRow ? 1 : 0, 0};
    SetRowCol(r, 0);
    FSel.RowSelecting = true;
}

void TEditor::ExtendRowSelection(int ARow)
{
    if (!FSel.RowSelecting)
        return;
    const int n = FList->Count();
    int r = std::clamp(ARow, 0, n);
    if (n > 0 && r == n && FList->Rows(n - 1) == raEof)
        r = n - 1;
    auto isEof = [&](int Row) { return Row < n && FList->Rows(Row) == raEof; };
    // The row first clicked stays selected: the anchor is its start when going down and the
    // start of the row below it when going up.
    auto reanchor = [this](int Row) {
        SetRowCol(Row, 0);
        StartSelection();
    };
    int targetRow = r;
    int targetCol = 0;
    // The old Er tells which way the selection ran, so the anchor moves only when the direction
    // turns. After a click on row 5 (Sr 5, Er 6), going up to 3 anchors at row 6 and selects rows
    // 3 to 5; going down to 7 then anchors at row 5 and ends at the start of row 8.
    if (r < FSel.Rows.Sr) {
        if (FSel.Rows.Sr < FSel.Rows.Er)
            reanchor(FSel.Rows.Sr + 1);
    } else {
        if (FSel.Rows.Er < FSel.Rows.Sr && FSel.Rows.Sc == 0)
            reanchor(FSel.Rows.Sr);
        if (!isEof(r))
            targetRow = r + 1;
        else if (FSel.Rows.Sc == 1)
            targetCol = 0;
        else
            targetCol = RowWidth(r);
    }
    // This has to follow any reanchoring, which moves the caret to the anchor.
    SetRowCol(targetRow, targetCol);
    FSel.Rows.Er = targetRow;
    ExtendSelection();
}

// --- dragging ---

bool TEditor::CanSelDrag() const
{
    return !FReadOnly && FSel.State == sstSelected && FSel.Mode == smLine && FCaret->SelMove;
}

void TEditor::BeginSelDrag()
{
    FSelDragState = sdInit;
}

void TEditor::StartSelDragging(bool CopyMode)
{
    // A drag runs from sdInit to sdDragging to sdNone; a call without a preceding BeginSelDrag
    // does nothing.
    if (FSelDragState != sdInit)
        return;
    FSelDragState = sdDragging;
    if (FCaret->AutoCursor && !FDragOverrideCursor) {
        // The drag cursors are application-wide, like a captured mouse's.
        QApplication::setOverrideCursor(viewport()->cursor());
        // Qt keeps override cursors on a stack, so the flag pairs the one push with the one
        // restore in RestoreDragCursor.
        FDragOverrideCursor = true;
    }
    SetCursorState(CopyMode ? mcDraggingCopy : mcDragging);
}

static void RestoreDragCursor(bool& Overridden)
{
    if (Overridden) {
        QApplication::restoreOverrideCursor();
        Overridden = false;
    }
}

void TEditor::EndSelDrag(bool CopyMode, bool Outside)
{
    if (FSelDragState != sdDragging)
        return;
    FSelDragState = sdNone;
    RestoreDragCursor(FDragOverrideCursor);
    SetCursorState(mcClient);
    // A drop outside or onto the selection itself changes no text and only removes the selection.
    if (Outside || IsSelectedArea(FRow, FCol))
        CleanSelection();
    else if (CopyMode)
        CopySelection(FRow, FCol);
    else
        MoveSelection(FRow, FCol);
}

void TEditor::CancelSelDrag()
{
    FSelDragState = sdNone;
    RestoreDragCursor(FDragOverrideCursor);
    SetCursorState(mcClient);
    CleanSelection();
}

void TEditor::CopySelection(int ARow, int ACol)
{
    if (!CanSelDrag() || IsSelectedArea(ARow, ACol)) {
        CleanSelection();
        return;
    }
    // The text is read before CleanSelection, since SelText depends on the selection.
    const QString text = SelText();
    CleanSelection();
    SetRowCol(ARow, ACol);
    SetSelTextBuf(text);
}

void TEditor::MoveSelection(int ARow, int ACol)
{
    if (!CanSelDrag() || IsSelectedArea(ARow, ACol)) {
        CleanSelection();
        return;
    }
    // The rows spanning the selection and the drop point are rebuilt as one text and replaced by
    // one UpdateRows call. Deleting and inserting separately would shift the position of whichever
    // came second.
    const QString T = SelText();
    const int n = FList->Count();
    const TSelectedPosition s = FSel.Str;
    const bool below = ARow > FSel.Draw.Sr;
    const int top = below ? FSel.Draw.Sr : ARow;
    const int bottom = below ? ARow : FSel.Draw.Er;
    // The caret is found again by its character offset from this row, because wrapping may cut the
    // rewritten rows differently. The base is at most one row above the first changed row and
    // stays within the same logical line.
    const int base = std::max(FList->LineStartRow(top), top - 1);

    auto rowText = [&](int Row) { return Row < n ? FList->StringRef(Row) : QString(); };
    auto withBreak = [&](int Row, QString S) {
        FList->AddRowBreak(Row, S);
        return S;
    };
    // The target row split at the drop column, padded with spaces when it is narrower.
    const QString target = rowText(ARow);
    const int width = RowWidth(ARow);
    QString before;
    QString after;
    if (width < ACol) {
        before = target + QString(ACol - width, QLatin1Char(' '));
        after = withBreak(ARow, QString());
    } else {
        const int t = ColumnToCharIndex(ColumnCodes(ARow), ACol, int(target.size()));
        before = target.left(t);
        after = withBreak(ARow, target.mid(t));
    }
    const QString rowS = rowText(s.Sr);
    const QString rowE = rowText(s.Er);
    const QString head = rowS.left(s.Sc);
    // Str.Ec is inclusive, so the remainder starts one character later; with Ec -1 the whole row
    // remains.
    const QString tail = withBreak(s.Er, rowE.mid(s.Ec + 1));
    auto wholeRows = [&](int From, int To) {
        QString text;
        for (int r = From; r <= To && r < n; ++r)
            text += withBreak(r, rowText(r));
        return text;
    };

    // The cases differ in where the drop lies: above the selection, left of it on its first row,
    // below it, or right of it on its last row. Each puts the moved text directly after the part
    // before the drop column.
    QString text;
    qsizetype caretIndex = 0; // in text: just after the moved text
    if (ARow < s.Sr) {
        text = before + T;
        caretIndex = text.size();
        text += after + wholeRows(ARow + 1, s.Sr - 1) + head + tail;
    } else if (ARow == s.Sr && ACol < FSel.Draw.Sc) {
        text = before + T;
        caretIndex = text.size();
        text += rowS.mid(before.size(), s.Sc - before.size()) + tail;
    } else if (ARow > s.Er) {
        text = head + tail + wholeRows(s.Er + 1, ARow - 1) + before + T;
        caretIndex = text.size();
        text += after;
    } else {
        // On the last row, right of the selection.
        text = head + before.mid(s.Ec + 1) + T;
        // Moving bc within abcdef to column 5 gives head a, before abcde and after f, so the text
        // becomes adebcf with caret index 5.
        caretIndex = text.size();
        text += after;
    }
    const int offset = RowColToOffset(base, top, 0) + int(caretIndex);
    // The drop row may lie just past the text, where nothing exists to replace: with n 5, top 3
    // and bottom 5, only rows 3 and 4 are counted.
    const int count = top > n - 1 ? 0 : bottom > n - 1 ? bottom - top : bottom - top + 1;

    CleanSelection();
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    FList->UpdateRows(top, count, text);
    MoveCaretToIndex(base, offset);
}

// --- deleting ---

void TEditor::SelectionRemainder(TEditorStringList& List) const
{
    List.Clear();
    if (!Selected())
        return;
    const int n = FList->Count();
    if (FSel.Mode == smBox) {
        for (int r = FSel.Draw.Sr; r <= FSel.Draw.Er; ++r) {
            const QString row = r < n ? FList->StringRef(r) : QString();
            const QByteArray codes = ColumnCodes(r);
            const int d = ColumnToIndexUp(codes, FSel.Draw.Sc + 1);
            const int e = ColumnToIndexDown(codes, FSel.Draw.Ec);
            // The maximum keeps the right part from starting before the left part ends, so no
            // character is doubled when the box covers none of the row.
            const int i = List.Add(row.left(d - 1) + row.mid(std::max(e, d - 1)));
            List.SetRows(i, RowAttribute(r));
            // The data of each remaining row is the 1-based character position where its selected
            // part began; SetSelTextBox inserts there.
            List.SetDatas(i, quintptr(d));
        }
        return;
    }
    // A line selection leaves a single row, the start of its first row joined to the end of its
    // last. Selecting characters 2 to 4 of abcdef leaves abf, with data 3.
    QString text = FSel.Str.Sr < n ? FList->StringRef(FSel.Str.Sr).left(FSel.Str.Sc) : QString();
    if (FSel.Str.Er < n)
        text += FList->StringRef(FSel.Str.Er).mid(FSel.Str.Ec + 1);
    const int i = List.Add(text);
    List.SetRows(i, RowAttribute(FSel.Str.Er));
    List.SetDatas(i, quintptr(FSel.Str.Sc + 1));
}

void TEditor::DeleteSelection()
{
    if (!FHandleCreated || !Selected())
        return;
    // Base, offset and remainder are all worked out from the selection and the old rows, so they
    // must be ready before CleanSelection and UpdateRows.
    const int base = std::max(FList->LineStartRow(FSel.Str.Sr), FSel.Str.Sr - 1);
    const int offset = RowColToOffset(base, FSel.Draw.Sr, FSel.Draw.Sc);
    const int first = FSel.Str.Sr;
    // A selection may end on the position below the last row, which is no row to replace.
    const int last = std::min(FSel.Str.Er, FList->Count() - 1);
    TEditorStringList rest;
    SelectionRemainder(rest);
    const QString text = JoinRows(rest);
    const bool rows = FSel.Draw.Sr != FSel.Draw.Er;
    if (rows) {
        CaretBeginUpdate();
        BeginUnderlineUpdate();
    }
    const auto done = qScopeGuard([this, rows] {
        if (rows) {
            EndUnderlineUpdate();
            CaretEndUpdate();
        }
    });
    CleanSelection();
    FList->UpdateRows(first, last - first + 1, text);
    MoveCaretToIndex(base, offset);
}

void TEditor::SelectAll()
{
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    SetSelStart(0);
    SetSelLength(GetTextLen(*FList));
}

int TEditor::GetSelTextBuf(QChar* Buffer, int BufSize) const
{
    if (!Buffer || BufSize <= 0)
        return 0;
    // BufSize includes the closing zero: a size of 5 takes at most 4 characters, and the result
    // does not count the zero.
    const QString text = SelText();
    const int n = std::min(int(text.size()), BufSize - 1);
    std::copy_n(text.constData(), n, Buffer);
    Buffer[n] = QChar(0);
    return n;
}

// --- clipboard ---

void TEditor::CopyToClipboard()
{
    if (!Selected())
        return;
    const QString text = SelText();
    auto* data = new QMimeData;
    data->setText(text);
    // The extra format marks the text as a box. Pasting tests only for its presence and takes the
    // content from the plain text.
    if (FSel.Mode == smBox)
        data->setData(BoxMimeType(), text.toUtf8());
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void TEditor::CutToClipboard()
{
    if (!Selected())
        return;
    CopyToClipboard();
    DeleteSelection();
}

void TEditor::PasteFromClipboard()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    const QString text = data->text();
    if (data->hasFormat(BoxMimeType()))
        SetSelTextBox(text);
    else
        SetSelTextBuf(text);
}

void TEditor::SetSelTextBox(const QString& Buffer)
{
    if (FReadOnly)
        return;
    if (Buffer.isEmpty()) {
        if (Selected())
            DeleteSelection();
        return;
    }
    const QStringList lines = SplitLines(Buffer);
    const int n = int(lines.size());
    const int count = FList->Count();
    const bool selected = Selected();
    // A 1-based column, to match the character positions used below.
    const int c0 = (selected ? FSel.Draw.Sc : FCol) + 1;
    TEditorStringList rows;
    int top = FRow;
    int next = FRow;
    int last = std::min(count - 1, top + n - 1);
    if (selected) {
        top = FSel.Str.Sr;
        next = FSel.Str.Er + 1;
        last = std::min(count - 1, std::max(top + n - 1, FSel.Str.Er));
        SelectionRemainder(rows);
    }
    // Each pasted line goes into the first source available: a row left by the selection, then an
    // existing row below, then a new row.
    const int reduced = rows.Count();
    // Puts L into row Index at 1-based character D, padding the row with spaces first.
    auto insertAt = [&rows](int Index, int D, const QString& L) {
        // With D 5 and the row ab, two spaces are added before L goes in at index 4.
        QString s = PadTo(rows.Get(Index), D - 1);
        s.insert(D - 1, L);
        rows.Put(Index, s);
    };
    int caretCol = FCol;
    for (int j = 0; j < n; ++j) {
        const QString& L = lines.at(j);
        int index = j;
        int d = 0;
        if (j < reduced) {
            d = int(rows.Datas(j));
            insertAt(j, d, L);
        } else if (next < count) {
            index = rows.Add(FList->StringRef(next));
            rows.SetRows(index, FList->Rows(next));
            d = ColumnToIndexUp(ColumnCodes(next), c0);
            insertAt(index, d, L);
            ++next;
        } else {
            // Below the end of the text the column is reached with spaces alone.
            index = rows.Add(QString(c0 - 1, QLatin1Char(' ')) + L);
            rows.SetRows(index, raEof);
            d = c0;
        }
        // Measured up to the end of the inserted text; the value from the last line places the
        // caret.
        caretCol = ExpandTabLength(QStringView(rows.StringRef(index)).left(d - 1 + L.size()), Measure());
    }
    // An raEof row may now have other rows after it and needs a real line break to stay separate
    // from them.
    for (int r = 0; r < rows.Count(); ++r)
        if (rows.Rows(r) == raEof)
            rows.SetRows(r, raCrlf);
    const QString text = JoinRows(rows);

    CaretBeginUpdate();
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] {
        EndUnderlineUpdate();
        CaretEndUpdate();
    });
    CleanSelection();
    FList->UpdateRows(top, top > count - 1 ? 0 : last - top + 1, text);
    // The caret ends on the row of the last pasted line, so a paste of 3 lines at row 4 leaves it
    // on row 6.
    SetRow(top + n - 1);
    SetCol(caretCol);
}
