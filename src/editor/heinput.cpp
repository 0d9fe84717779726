// The editor's keyboard, mouse and input-method handling: the key map, typing with auto
// indent and back-space unindent, mouse selection and dragging, and the composition text.

#include "editor/heditor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>

namespace {
// A break is two UTF-16 units, which is why TypeReturn adds 2 when it works out the caret's offset
// after inserting one.
const QString CrLf = QStringLiteral("\r\n");

// Columns outside the row read as '0', so the loops below that step over '3' columns stop at
// either end of the row without their own bounds check.
char CodeAt(const QByteArray& Codes, int Col)
{
    return Col >= 0 && Col < Codes.size() ? Codes.at(Col) : '0';
}

// The character index of a column, not limited to the row's length: columns past the end
// count one character each.
int UnlimitedCharIndex(const QByteArray& Codes, int Col)
{
    // ColumnShift tells how far columns run ahead of characters up to and including Col. With a
    // shift of 3, column 10 belongs to character 7. The result can exceed the row's size, and
    // callers compare it with that size to detect a caret past the end.
    return Col - ColumnShift(Codes, Col + 1);
}

// The units of the character that holds unit K of S: a surrogate pair goes whole.
void CharacterAt(const QString& S, int& K, int& Length)
{
    // K must be a valid index into S, since S.at(K) is read without a check. An unpaired surrogate
    // counts as a character of one unit.
    Length = 1;
    // K may move back. With a letter at 0 and a pair at 1 and 2, K = 2 becomes 1 with Length 2.
    // Callers must therefore compute offsets from K after this call, not before.
    if (K > 0 && S.at(K).isLowSurrogate() && S.at(K - 1).isHighSurrogate()) {
        --K;
        Length = 2;
    } else if (S.at(K).isHighSurrogate() && K + 1 < S.size() && S.at(K + 1).isLowSurrogate()) {
        Length = 2;
    }
}

// The composition text of the input method, drawn over the text at the caret.
class TPreeditView : public QWidget
{
public:
    TPreeditView(QWidget* Parent, const TEditorRenderer& Renderer)
        : QWidget(Parent)
        , FRenderer(Renderer)
    {
        // Clicks on the composition text pass through to the viewport below, so the mouse still
        // places the caret there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QString Text;
    QColor Color;
    QColor BkColor;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), BkColor);
        FRenderer.DrawText(p, rect(), 0, 0, Text, Color, TFontStyles(), BkColor);
        // The dotted line marks the text as not yet committed; height() - 1 is the last pixel row
        // inside the widget.
        p.setPen(QPen(Color, 1, Qt::DotLine));
        p.drawLine(0, height() - 1, width(), height() - 1);
    }

private:
    // Held by reference, so the renderer must outlive this view.
    const TEditorRenderer& FRenderer;
};
} // namespace

// --- keys ---

bool TEditor::event(QEvent* Event)
{
    // Tab and Shift+Tab are the editor's own while it wants tabs, not focus moves.
    if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        // Qt reports Shift+Tab as Key_Backtab, so both codes are tested. With Ctrl or Alt held, or
        // when tabs are not wanted, the base class gets the key and may move the focus.
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && FWantTabs) {
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(Event);
}

// Sorts a key into one of three paths: movement, Delete and F6 go to KeyDown, the other editing
// keys to their Type functions, and whatever text remains to TypeText.
void TEditor::keyPressEvent(QKeyEvent* Event)
{
    const int key = Event->key();
    const Qt::KeyboardModifiers mods = Event->modifiers();
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    const bool alt = mods & Qt::AltModifier;
    // Accepted in advance; the branches that do not use the key call ignore() so that a parent
    // widget can still act on it.
    Event->accept();
    // While a selection may be dragged or the button is held, keys only steer the drag.
    if (FSelDragState != sdNone || FLeftButtonDown) {
        // With the button down but no drag running, keys are swallowed, so typing cannot change
        // the text under a mouse selection.
        if (FSelDragState != sdDragging)
            return;
        if (key == Qt::Key_Control)
            SetCursorState(mcDraggingCopy);
        else if (key == Qt::Key_Escape)
            CancelSelDrag();
        // The key goes on to KeyDown so that the arrow keys can move the caret, which marks the
        // drop point. Control and Escape match no case there and do nothing more.
        FKeyRepeat = Event->isAutoRepeat();
        KeyDown(key, mods);
        return;
    }
    FKeyRepeat = Event->isAutoRepeat();
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_F6:
        KeyDown(key, mods);
        return;
    case Qt::Key_Backspace:
        if (!ctrl && !alt)
            TypeBackspace();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!ctrl && !alt)
            TypeTab(shift || key == Qt::Key_Backtab);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ignoring the key lets a surrounding dialog use Enter, for instance for its default
        // button.
        if (!FWantReturns) {
            Event->ignore();
            return;
        }
        if (!ctrl && !alt)
            TypeReturn(shift);
        else if (ctrl && !alt)
            TypeText(QStringLiteral("\n")); // Ctrl+Enter is the line-feed character
        return;
    case Qt::Key_Space:
        // Ctrl+Space asks for code assistance; a plain space leaves the switch and is typed from
        // the event's text.
        if (ctrl && !alt) {
            DoCodeAssist();
            return;
        }
        break;
    default:
        break;
    }
    // Ctrl or Alt alone make commands, not characters (Ctrl+Alt is AltGr on some keyboards).
    // Of the control characters only the line feed is typed (Ctrl+J). A NUL is not: the row
    // list ends a text at a NUL, so the rest of the row would be lost.
    QString text = Event->text();
    const auto lineFeed = [](QChar c) { return c == QLatin1Char('\n'); };
    if (ctrl != alt)
        text.removeIf([&](QChar c) { return !lineFeed(c); });
    // This runs whatever the modifiers are: Escape, for example, carries U+001B as its text, which
    // is dropped here and leaves the key ignored below.
    text.removeIf([&](QChar c) { return c.unicode() < 32 && !lineFeed(c); });
    if (text.isEmpty()) {
        Event->ignore();
        return;
    }
    TypeText(text);
}

void TEditor::keyReleaseEvent(QKeyEvent* Event)
{
    if (FSelDragState != sdNone || FLeftButtonDown) {
        if (FSelDragState == sdDragging && Event->key() == Qt::Key_Control)
            SetCursorState(mcDragging);
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(Event);
    // A held key can produce release events marked as auto-repeat. Only the real release ends the
    // repeat state, otherwise the accelerated steps in KeyDown would be lost between repeats.
    if (!Event->isAutoRepeat()) {
        FKeyRepeat = false;
        if (FCompositionCanceled)
            UpdateImeWindow();
    }
}

// Works in a fixed order: unknown keys and the keys that do not move the caret return first, then
// the selection is prepared, the caret moves, and with Shift the selection is extended to the new
// position.
void TEditor::KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    const bool shift = Modifiers & Qt::ShiftModifier;
    const bool ctrl = Modifiers & Qt::ControlModifier;
    switch (Key) {
    case Qt::Key_Delete:
        if (!FReadOnly)
            DeleteKey();
        return;
    case Qt::Key_F6:
        DoCodeAssist();
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        break;
    default:
        return;
    }
    if (HitSelected() || (!shift && SelectedData()))
        CleanSelection();
    // This has to come before the caret moves, so that the selection is anchored at the old
    // position.
    if (shift && !Selected())
        StartSelection();
    const int n = FList->Count();
    switch (Key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int range = FKeyRepeat ? FSpeed->PageVerticalRangeAc : FSpeed->PageVerticalRange;
        // The integer division comes first: 30 visible rows give 29 / 2 = 14, and a range of 2
        // makes 28 rows, just under a full page.
        const int delta = (FRowCount - 1) / 2 * range;
        ScrollPage(Key == Qt::Key_PageUp ? -delta : delta);
        break;
    }
    case Qt::Key_End:
        if (ctrl)
            SetRow(n);
        // Uses FRow after a possible SetRow(n). Position n is one past the last row and has no
        // text, hence column 0.
        SetCol(FRow >= n ? 0 : RowWidth(FRow));
        break;
    case Qt::Key_Home:
        if (ctrl)
            SetRow(0);
        SetCol(0);
        break;
    case Qt::Key_Left:
        if (ctrl) {
            int r = FRow, c = FCol;
            // r and c are copies, so the caret stays put when there is no further token in that
            // direction.
            if (NextTokenPos(r, c, -1))
                SetRowCol(r, c);
        } else if (FCol == 0) {
            // Going back over a real line break depends on the NextLine option; going back over a
            // wrap does not, because both rows are parts of one line.
            if (FRow > 0 && (FCaret->NextLine || RowAttribute(FRow - 1) == raWrapped))
                SetRowCol(FRow - 1, RowWidth(FRow - 1));
        } else {
            SetCol(FCol - 1);
        }
        break;
    case Qt::Key_Right:
        if (ctrl) {
            int r = FRow, c = FCol;
            if (NextTokenPos(r, c, 1))
                SetRowCol(r, c);
        } else {
            const int old = FCol;
            SetCol(FCol + 1);
            // An unchanged column shows that SetCol could go no further right. The caret then
            // moves to the next row, under the same NextLine or wrap rule as for Left, unless this
            // is the end-of-file row.
            if (FCol == old && FRow < n && RowAttribute(FRow) != raEof &&
                (FCaret->NextLine || RowAttribute(FRow) == raWrapped))
                SetRowCol(FRow + 1, 0);
        }
        break;
    case Qt::Key_Up:
        if (FRow > 0) {
            // The larger step applies only while the key repeats and the caret is on the top
            // visible row, where each further step has to scroll.
            const int step = FKeyRepeat && FRow == FTopRow ? FSpeed->CaretVerticalAc : 1;
            if (ctrl) {
                SetTopRow(FTopRow - step);
                // Ctrl scrolls the view and leaves the caret alone until it falls off the bottom.
                // With top row 10, 20 visible rows and the caret on 29, scrolling to 9 makes 28
                // the last visible row, so the caret goes to 28.
                if (FRow > FTopRow + FRowCount - 1)
                    SetRow(FRow - step);
            } else {
                SetRow(FRow - step);
            }
        }
        break;
    case Qt::Key_Down: {
        // The condition holds on the last visible row: top row 10 with 20 rows gives 30, which
        // equals FRow + 1 for row 29.
        const int step = FKeyRepeat && FTopRow + FRowCount == FRow + 1 ? FSpeed->CaretVerticalAc : 1;
        if (ctrl) {
            SetTopRow(FTopRow + step);
            if (FRow < FTopRow)
                SetRow(FRow + step);
        } else if (FRow < n && RowAttribute(FRow) != raEof) {
            SetRow(FRow + step);
        }
        break;
    }
    default:
        break;
    }
    if (shift)
        ExtendSelection();
}

void TEditor::DoCodeAssist()
{
    int x = 0, y = 0;
    CaretPoint(x, y);
    if (OnCodeAssist)
        OnCodeAssist(this, QPoint(x, y));
}

// --- editing keys ---

void TEditor::DeleteKey()
{
    // Does not test FReadOnly itself; KeyDown does so before calling, and another caller would
    // have to do the same.
    if (Selected()) {
        DeleteSelection();
        return;
    }
    if (HitSelected())
        CleanSelection();
    const int n = FList->Count();
    if (FRow >= n)
        return;
    const QString row = FList->StringRef(FRow);
    const QByteArray codes = ColumnCodes(FRow);
    int col = FCol;
    // Inside the columns filled by a tab, go back to the tab's first column, so that the tab
    // itself is the character removed.
    while (col > 0 && CodeAt(codes, col) == '3')
        --col;
    int i = UnlimitedCharIndex(codes, col);
    // The edit may wrap rows anew, so the caret is kept as an offset from a base row: the row
    // above if it belongs to the same line, otherwise this row. For row 7 of a line starting at
    // row 4 the base is 6; for a line starting at 7 it is 7.
    const int base = std::max(FList->LineStartRow(FRow), FRow - 1);
    QString text;
    int count = 1;
    if (i < row.size()) {
        int len = 1;
        CharacterAt(row, i, len);
        text = row;
        text.remove(i, len);
        FList->AddRowBreak(FRow, text);
    } else if (FList->Rows(FRow) != raEof) {
        // The next row joins this one, the gap up to the caret filled with spaces.
        text = row + QString(i - row.size(), QLatin1Char(' '));
        // With 5 units in the row and i at 8, three spaces were added before the next row's text.
        // A count of 2 then replaces both rows with the joined one, which takes the ending of the
        // lower row.
        if (FRow + 1 < n) {
            text += FList->StringRef(FRow + 1);
            FList->AddRowBreak(FRow + 1, text);
            count = 2;
        }
    } else {
        return;
    }
    // Must be worked out before UpdateRows, while the rows still match FRow. CharacterAt may have
    // moved i to the start of a pair, and that is where the caret belongs.
    const int offset = RowColToOffset(base, FRow, 0) + i;
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    FList->UpdateRows(FRow, count, text);
    MoveCaretToIndex(base, offset);
}

void TEditor::TypeBackspace()
{
    if (FReadOnly)
        return;
    if (Selected()) {
        DeleteSelection();
        return;
    }
    const int n = FList->Count();
    // Without rows there is no text to remove, so only the caret moves.
    if (n == 0) {
        SetCol(FCol - 1);
        return;
    }
    if (HitSelected())
        CleanSelection();
    const TEditorMeasure m = Measure();
    const QString row = RowString(FRow);
    const QByteArray codes = ColumnCodes(FRow);
    const int width = int(codes.size());
    const bool inFiller = CodeAt(codes, FCol) == '3';
    const int i = UnlimitedCharIndex(codes, FCol);

    // In the filler of a tab that is the row's first character, i is 0, yet there is still that
    // tab to remove; hence the second test.
    if (i > 0 || inFiller) {
        const int indent = IndentWidth(row, m);
        // Unindenting applies when the row is empty or all indentation, or when the caret stands
        // exactly where the indentation ends. Elsewhere a single character is removed.
        if (FCaret->BackSpaceUnIndent && (row.isEmpty() || indent == width || FCol == indent)) {
            // Back to the indentation of the rows above.
            const int lineStart = FList->LineStartRow(FRow);
            int g = 0;
            // Climbs until a row gives a usable target. In earlier lines that is an indentation
            // left of the caret, zero included; in rows of the same line it must also be at least
            // 1. With the caret at 8 and rows above indented by 8, 8 and 4, g becomes 4. If row 0
            // is reached without a smaller value, g falls back to 0.
            for (int r = FRow - 1; r >= 0; --r) {
                g = std::max(0, IndentWidth(RowString(r), m));
                if (r == 0 || (r < lineStart && g < FCol) || (r >= lineStart && g >= 1 && g <= FCol - 1))
                    break;
            }
            if (g >= FCol)
                g = 0;
            // The target lies at or past the end of the text, so there is nothing to cut. In an
            // empty row with the caret at 8 and g = 4, only the caret moves.
            if (g >= width) {
                SetCol(g);
                return;
            }
            QString before;
            // Column g is the second half of a two-column character that starts at g - 1. A space
            // replaces its first half, so that the text kept is exactly g columns wide.
            if (CodeAt(codes, g) == '5') {
                before = row.left(UnlimitedCharIndex(codes, g - 1)) + QLatin1Char(' ');
            } else if (CodeAt(codes, g) == '3') {
                // Column g lies within a tab, which is replaced by spaces up to g. For a tab
                // starting at column 0 and g = 4, ts is 0 and four spaces are kept.
                int ts = g;
                while (ts > 0 && CodeAt(codes, ts) == '3')
                    --ts;
                before = row.left(UnlimitedCharIndex(codes, ts)) + QString(g - ts, QLatin1Char(' '));
            } else {
                before = row.left(UnlimitedCharIndex(codes, g));
            }
            QString after;
            if (inFiller) {
                // The caret splits a tab, so its columns to the right of the caret become spaces
                // and mid(i + 1) drops the tab itself. A tab over columns 0 to 7 with the caret at
                // 6 leaves two spaces.
                int end = FCol;
                while (CodeAt(codes, end) == '3')
                    ++end;
                after = QString(end - FCol, QLatin1Char(' ')) + row.mid(i + 1);
            } else {
                after = row.mid(i);
            }
            QString text = before + after;
            FList->AddRowBreak(FRow, text);
            CaretBeginUpdate();
            const auto done = qScopeGuard([this] { CaretEndUpdate(); });
            FList->UpdateRows(FRow, 1, text);
            // No offset is needed here, as the text before the caret was built to be g columns
            // wide.
            SetCol(g);
            return;
        }
        // The caret stands beyond the end of the text, so it steps left without an edit. When i
        // equals the size, the last character is removed below.
        if (i > row.size()) {
            SetCol(FCol - 1);
            return;
        }
        // In a filler column i is the tab itself; otherwise the character to remove is the one
        // before the caret.
        int k = inFiller ? i : i - 1;
        int len = 1;
        CharacterAt(row, k, len);
        const int base = std::max(FList->LineStartRow(FRow), FRow - 1);
        // Taken after CharacterAt, which may have moved k back to the first unit of a surrogate
        // pair.
        const int offset = RowColToOffset(base, FRow, 0) + k;
        QString text = row;
        text.remove(k, len);
        FList->AddRowBreak(FRow, text);
        CaretBeginUpdate();
        const auto done = qScopeGuard([this] { CaretEndUpdate(); });
        FList->UpdateRows(FRow, 1, text);
        MoveCaretToIndex(base, offset);
        return;
    }
    if (FRow == 0)
        return;
    // Join with the row above: a wrapped row loses its last character, a line its break.
    const int above = FRow - 1;
    QString kept = FList->StringRef(above);
    if (FList->Rows(above) == raWrapped && !kept.isEmpty()) {
        // Removes a surrogate pair whole, so that no half of it is left at the end of the row.
        int k = int(kept.size()) - 1;
        if (k > 0 && kept.at(k).isLowSurrogate() && kept.at(k - 1).isHighSurrogate())
            --k;
        kept.truncate(k);
    }
    // The joined text begins in the row above, so the base is taken one row further up within that
    // line.
    const int base = std::max(FList->LineStartRow(above), above - 1);
    const int offset = RowColToOffset(base, above, 0) + int(kept.size());
    CaretBeginUpdate();
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] {
        EndUnderlineUpdate();
        CaretEndUpdate();
    });
    // The caret can be on position n, past the last row. Then there is no lower row to append, and
    // the row above is rewritten without a break. Otherwise the joined text takes the ending of
    // the lower row, which is why AddRowBreak gets FRow.
    if (FRow < n) {
        QString text = kept + row;
        FList->AddRowBreak(FRow, text);
        FList->UpdateRows(above, 2, text);
    } else {
        FList->UpdateRows(above, 1, kept);
    }
    MoveCaretToIndex(base, offset);
}

void TEditor::TypeTab(bool Shift)
{
    if (FReadOnly || !FWantTabs)
        return;
    const int T = FCaret->TabSpaceCount();
    // Columns to the next tab stop: with T = 8 and column 10 it is 6, and exactly on a stop it is
    // a full 8.
    int n = T - FCol % T;
    if (WordWrap()) {
        const int wrap = WrapOption()->WrapByte();
        // Stops at the wrap column: with a wrap of 30, T = 8 and column 28, the distance of 4 to
        // the tab stop is cut to 2.
        n = std::min(n, wrap - FCol % wrap);
    }
    // Tested before the selection, so in overwrite mode Tab only moves the caret and never indents
    // selected rows.
    if (FOverWrite) {
        SetCol(FCol + n);
        return;
    }
    // Only a selection across several rows is indented or unindented. Within one row, Tab goes on
    // to the insertion below, with or without Shift.
    if (Selected() && FSel.Str.Sr != FSel.Str.Er) {
        if (Shift)
            SelTabUnIndent();
        else
            SelTabIndent();
        return;
    }
    // A hard tab is one character whatever n is; n matters only for spaces and for overwrite mode.
    PutStringToLine(FCaret->SoftTab ? QString(n, QLatin1Char(' ')) : QStringLiteral("\t"));
}

void TEditor::TypeReturn(bool Shift)
{
    if (FReadOnly)
        return;
    if (Selected()) {
        if (Shift)
            return;
        DeleteSelection();
    }
    if (HitSelected())
        CleanSelection();
    const int n = FList->Count();
    // Past the last row there is nothing to split. A count of 0 inserts a new empty row at n
    // without replacing one, and the caret goes to the position after it.
    if (FRow >= n) {
        CaretBeginUpdate();
        BeginUnderlineUpdate();
        const auto done = qScopeGuard([this] {
            EndUnderlineUpdate();
            CaretEndUpdate();
        });
        FList->UpdateRows(n, 0, CrLf);
        SetRow(n + 1);
        SetCol(0);
        return;
    }
    if (FOverWrite) {
        SetRow(FRow + 1);
        SetCol(0);
        return;
    }
    const TEditorMeasure m = Measure();
    const QString S = FList->StringRef(FRow);
    const int i = CaretCharIndex();
    const int h = FList->LineStartRow(FRow);
    int p = 0;
    if (FCaret->AutoIndent) {
        const QString first = FList->StringRef(h);
        // The indentation comes from the first row of the line, since a wrapped continuation row
        // does not show it.
        const int c = IndentWidth(first, m);
        if (c >= 1) {
            // With an indentation of 8 and the caret at column 3, p is 3: the other 5 columns move
            // down with the rest of the text, so the new line is again indented by 8 and not by
            // 13.
            p = FRow == h && FCol < c ? FCol : c;
        } else if (FCaret->PrevSpaceIndent && FRow == h && first.isEmpty()) {
            // The indentation of the nearest earlier line that is not empty.
            for (int r = h - 1; r >= 0; --r) {
                // Jumps to the first row of that line, so the loop's --r moves on to the line
                // before and wrapped rows are not examined one by one.
                r = FList->LineStartRow(r);
                if (!FList->StringRef(r).isEmpty()) {
                    p = std::max(0, IndentWidth(FList->StringRef(r), m));
                    break;
                }
            }
        }
    }
    const int T = FCaret->TabSpaceCount();
    // A width of 10 with T = 4 becomes two tabs and two spaces, or ten spaces without TabIndent.
    const QString indent = FCaret->TabIndent
                               ? QString(p / T, QLatin1Char('\t')) + QString(p % T, QLatin1Char(' '))
                               : QString(p, QLatin1Char(' '));
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    if (Shift) {
        // A new line above this one, indented like it.
        FList->UpdateRows(h, 0, indent + CrLf);
        // The caret needs a column, not a character count, and the indentation may contain tabs.
        SetRowCol(h, ExpandTabLength(indent, m));
        return;
    }
    const int base = std::max(h, FRow - 1);
    // The offset counts characters: 2 for CR LF, then the indentation's own length, in which a tab
    // counts as one. Like the base row, it is taken before the rows change.
    const int offset = RowColToOffset(base, FRow, FCol) + 2 + int(indent.size());
    QString text = S.left(i) + CrLf + indent + S.mid(i);
    FList->AddRowBreak(FRow, text);
    FList->UpdateRows(FRow, 1, text);
    MoveCaretToIndex(base, offset);
}

void TEditor::TypeText(const QString& Text)
{
    if (FReadOnly)
        return;
    if (FCompositionCanceled)
        UpdateImeWindow();
    // A typed line feed breaks the line as CR LF does, and the caret lands after the break.
    QString typed;
    for (const QChar c : Text) {
        // Looking at the end of the output keeps an existing CR LF intact: "a\nb" becomes a, CR,
        // LF, b, while "a\r\nb" is unchanged.
        if (c == QLatin1Char('\n') && !typed.endsWith(QLatin1Char('\r')))
            typed += QLatin1Char('\r');
        typed += c;
    }
    PutStringToLine(typed);
    // Only a single typed dot asks for assistance, not a longer text that happens to end in one.
    if (Text != QLatin1String(".") || !CodeAssistCallOfDot)
        return;
    if (CodeAssistDelayShow) {
        // Waits with the events running; a caret moved meanwhile cancels the request.
        const int row = FRow, col = FCol;
        // The delay is in milliseconds and capped at 10000, so a large setting cannot hold the
        // wait longer than about ten seconds.
        const qint64 wait = std::min(CodeAssistDelayTime, 10000);
        // The events run during the wait may delete the editor. The pointer turns null in that
        // case and has to be tested before any member is read.
        QPointer<TEditor> self(this);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() <= wait) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            if (!self || FRow != row || FCol != col)
                return;
            // Sleeping between rounds keeps the wait from taking up a whole processor core.
            QThread::msleep(1);
        }
    }
    DoCodeAssist();
}

// --- mouse ---

void TEditor::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        // Other buttons wait while the left one selects or drags.
        if (FSelDragState == sdNone && !FLeftButtonDown)
            QAbstractScrollArea::mousePressEvent(Event);
        return;
    }
    // From here until the release, the key, wheel and other-button handlers treat the mouse as
    // busy.
    FLeftButtonDown = true;
    const QPoint pos = Event->position().toPoint();
    int r = 0, c = 0;
    if (Event->modifiers() & Qt::ShiftModifier) {
        // The selection has to start at the old caret position, so this comes before the caret
        // moves to the click.
        if (!Selected())
            StartSelection();
        PosToRowCol(pos.x(), pos.y(), r, c, true);
        SetRowCol(r, c);
        ExtendSelection();
    } else {
        FMouseSelStartPos = pos;
        PosToRowCol(pos.x(), pos.y(), r, c, false);
        // A press inside the selection may be the start of a drag, so the selection is left alone
        // for now.
        if (CanSelDrag() && pos.x() > LeftMargin() && IsSelectedArea(r, c)) {
            SetRowCol(r, c);
            if (FCaret->SelDragMode == dmAutomatic)
                BeginSelDrag();
        } else {
            PosToRowCol(pos.x(), pos.y(), r, c, true);
            if (pos.x() < LeftMargin() && FCaret->RowSelect) {
                StartRowSelection(r);
            } else {
                // The caret moves first, so that the new selection is anchored at the click; both
                // changes share one caret update.
                CaretBeginUpdate();
                const auto done = qScopeGuard([this] { CaretEndUpdate(); });
                SetRowCol(r, c);
                StartSelection();
            }
        }
    }
    QAbstractScrollArea::mousePressEvent(Event);
}

void TEditor::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint pos = Event->position().toPoint();
    const int half = FFontWidth / 2;
    // Half a character width on either axis counts as movement: with a width of 8, that is 4
    // pixels. Smaller shakes during a click neither start a drag nor open a selection.
    const bool moved = std::abs(pos.x() - FMouseSelStartPos.x()) >= half ||
                       std::abs(pos.y() - FMouseSelStartPos.y()) >= half;
    int r = 0, c = 0;
    if (FLeftButtonDown) {
        if (FSelDragState == sdInit && moved)
            StartSelDragging(Event->modifiers() & Qt::ControlModifier);
        // Tested anew rather than as an else branch, so a move that has just started the drag also
        // places the drop point.
        if (FSelDragState == sdDragging) {
            // The caret marks the drop point.
            PosToRowCol(pos.x(), pos.y(), r, c, false);
            if (pos.y() < TopMargin())
                r = std::max(0, r - 1);
            SetRowCol(r, c);
        } else if (FSelDragState == sdNone) {
            PosToRowCol(pos.x(), pos.y(), r, c, true);
            if (pos.y() < TopMargin())
                r = std::max(0, r - 1);
            // A selection begun in the margin grows by whole rows and does not follow the column.
            if (FSel.RowSelecting) {
                ExtendRowSelection(r);
            } else {
                SetRowCol(r, c);
                // An existing selection follows the caret at once, while one merely prepared by
                // the press becomes active only after enough movement.
                if (SelectedData())
                    SelectionFromCaret();
                else if (FSel.State == sstInit && moved)
                    ActivateSelection();
            }
        }
    } else if (pos.x() < LeftMargin()) {
        SetCursorState(mcLeftMargin);
    } else if (pos.y() < TopMargin()) {
        SetCursorState(mcTopMargin);
    } else {
        // Without the button, moving the mouse only changes the cursor shape; the caret is not
        // touched.
        PosToRowCol(pos.x(), pos.y(), r, c, false);
        SetCursorState(CanSelDrag() && IsSelectedArea(r, c) ? mcInSel : mcClient);
    }
    QAbstractScrollArea::mouseMoveEvent(Event);
}

void TEditor::mouseReleaseEvent(QMouseEvent* Event)
{
    QAbstractScrollArea::mouseReleaseEvent(Event);
    if (Event->button() != Qt::LeftButton)
        return;
    FLeftButtonDown = false;
    // Ctrl is read at the release, so its state at that moment is what counts. The second argument
    // tells whether the button was released outside the viewport.
    if (FSelDragState == sdDragging)
        EndSelDrag(Event->modifiers() & Qt::ControlModifier,
                   !viewport()->rect().contains(Event->position().toPoint()));
    else if (FSelDragState == sdInit)
        CancelSelDrag();
    // Cleared on each left release, so the next move with the button down does not go on selecting
    // rows.
    FSel.RowSelecting = false;
}

void TEditor::wheelEvent(QWheelEvent* Event)
{
    // While the left button is down or a drag is pending, the wheel does nothing, so the rows do
    // not shift under the mouse.
    if (FSelDragState == sdNone && !FLeftButtonDown)
        QAbstractScrollArea::wheelEvent(Event);
}

void TEditor::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click selects the word at the caret (the first press
    // put the caret there) instead of starting a new selection.
    if (Event->button() == Qt::LeftButton && FSelDragState == sdNone) {
        // Qt sends this event in place of the second press, so the flag is set here; the release
        // that follows clears it as usual.
        FLeftButtonDown = true;
        SelectWordFromCaret();
        if (OnDblClick)
            OnDblClick(this);
    }
    Event->accept();
}

// --- input method ---

void TEditor::inputMethodEvent(QInputMethodEvent* Event)
{
    // A composed string goes in as one edit, like a typed character.
    if (!Event->commitString().isEmpty() && !FReadOnly && FSelDragState == sdNone)
        PutStringToLine(Event->commitString());
    // Comes after the commit, because one event can carry both texts and the new composition has
    // to be shown at the caret's new position.
    FPreeditText = Event->preeditString();
    UpdatePreedit();
    Event->accept();
}

// Shows the composition text at the caret. The view is created on first use as a child of the
// viewport, which then owns it, and later it is only hidden and shown again.
void TEditor::UpdatePreedit()
{
    if (FPreeditText.isEmpty()) {
        if (FPreeditView)
            FPreeditView->hide();
        return;
    }
    if (!FPreeditView)
        FPreeditView = new TPreeditView(viewport(), FRenderer);
    auto* view = static_cast<TPreeditView*>(FPreeditView);
    view->Text = FPreeditText;
    view->Color = FFontColor;
    view->BkColor = FColor;
    // Measured in columns, since wide characters take more than one; at least one column is used
    // below so that the view never has zero width.
    const int cols = ExpandTabLength(FPreeditText, Measure());
    // The position is relative to the scrolled view: column 12 with left column 4, a width of 8
    // and a margin of 10 gives x = 8 * 8 + 10 = 74.
    view->setGeometry((FCol - FTopCol) * FFontWidth + LeftMargin(),
                      TopMargin() + (FRow - FTopRow) * RowHeight(), std::max(1, cols) * FFontWidth,
                      FFontHeight);
    view->show();
    view->raise();
    // Text of the same width leaves the geometry unchanged and would cause no repaint by itself,
    // so one is requested.
    view->update();
}
