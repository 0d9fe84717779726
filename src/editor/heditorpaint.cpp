// Painting of the editor: rows in their colours, selection, hits, marks, the margin bars
// and the ruler. Everything is drawn inside paintEvent; operations that historically drew
// straight onto the window ask for a repaint of their rectangle when no paint is running.

#include "editor/heditor.h"
#include "editor/heeastasian.h"
#include "editor/heresources.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

namespace {

// Column offsets of every code unit of an expanded row text, consistent with its column
// code string: a double-width character takes two, each half of a surrogate pair as many
// as the character.
std::vector<int> ColumnTable(const TEditorRenderer& R, const QString& S)
{
    // One entry per code unit plus a final one holding the row's full width, so cols[i + 1] -
    // cols[i] is the width of unit i and the end of the text can be looked up like any other
    // index. For "a", a double-width character and "b" the table is 0, 1, 3, 4.
    std::vector<int> cols(size_t(S.size()) + 1, 0);
    int c = 0;
    for (qsizetype i = 0; i < S.size(); ++i) {
        cols[size_t(i)] = c;
        const QChar ch = S.at(i);
        if (ch.isLowSurrogate() && i > 0 && S.at(i - 1).isHighSurrogate())
            c += R.CellsAt(S, i - 1);
        else
            c += ch.isLowSurrogate() ? 1 : R.CellsAt(S, i);
    }
    cols[size_t(S.size())] = c;
    return cols;
}

} // namespace

// --- paint entry ---

void TEditor::paintEvent(QPaintEvent* Event)
{
    // FCanvas is set just for the length of this call. Other drawing methods test it to tell
    // whether a paint is running, so it has to go back to null on each way out, the exception path
    // included; otherwise they would draw through a pointer to a destroyed painter.
    QPainter p(viewport());
    FCanvas = &p;
    try {
        PaintRect(Event->rect());
        // The caret goes on last, because the row painting below it would otherwise cover it.
        if (FSystemCaret.Lit())
            FSystemCaret.Paint(p);
    } catch (...) {
        FCanvas = nullptr;
        throw;
    }
    FCanvas = nullptr;
}

void TEditor::PaintRect(const QRect& ARect)
{
    if (!Showing() || !FCanvas)
        return;
    QPainter& P = *FCanvas;
    const int T = TopMargin();
    const int L = LeftMargin();
    const int W = viewport()->width();
    const int H = viewport()->height();
    const int rh = RowHeight();
    const int cw = FFontWidth;
    const QRect rulerRect(L, 0, W - L, FRulerHeight);
    const QRect imageRect(0, T, FImagebarWidth, H - T);
    const QRect leftRect(FImagebar->Visible() ? FImagebarWidth : 0, T, FLeftbarWidth, H - T);
    const QRect textRect(L, T, W - L, H - T);
    // Decided here but drawn after the rows, whose fills could otherwise cover the line. Nothing
    // is drawn while an underline update is open or when the caret row is out of view.
    const bool underline =
        FMarks->Underline()->Visible() && FUnderlineUpdateCount == 0 && UnderlineTop(FRow) != -1;

    // Everything between the cells (row gaps, the strip below the last row) is background.
    P.fillRect(ARect, FColor);

    // The rectangle is widened to start on a whole column and a whole row. With T = 10, rh = 20
    // and a top of 57, (57 - 10) % 20 = 7 moves the top to 50, and the first row is FTopRow + 2.
    // The row count is rounded up, so a partly touched last row is painted too.
    QRect rect = ARect;
    rect.setLeft(std::max(L, L + ((rect.left() - L) / cw) * cw));
    rect.setTop(std::max(T, rect.top()));
    rect.setTop(rect.top() - (rect.top() - T) % rh);
    const int bottom = rect.bottom() + 1;
    const int rows = (bottom - rect.top() + rh - 1) / rh;
    const int first = FTopRow + (rect.top() - T) / rh;
    const int last = first + std::max(rows, 1) - 1;

    if (ARect.intersects(QRect(0, 0, L, T)))
        FMargins.DrawOrigin(P);
    if (FRuler->Visible() && ARect.intersects(rulerRect))
        PaintRuler();
    if (FLeftbar->Visible() && ARect.intersects(leftRect))
        PaintLeftbar(first, last);
    if (FImagebar->Visible() && ARect.intersects(imageRect))
        PaintImagebar(first, last);

    if (ARect.intersects(textRect)) {
        // The row rectangle covers the font height, not the full row pitch. The underline margin
        // is added while there is a selection or one is being cleared, so that the strip under the
        // text takes the selection colour and loses it again.
        const int rowHeight = FFontHeight + (SelectedData() || FSel.Clearing ? FMargin->Underline : 0);
        QRect rowRect(rect.left(), rect.top(), rect.right() - rect.left() + 1, rowHeight);
        // The x of column 0. It lies left of the text area once the view is scrolled sideways,
        // which is why the painter is clipped to textRect below: without the clip the text could
        // run into the left margin.
        const int X = L - FLeftScrollWidth;
        const std::unique_ptr<TFountainParser> parser = GetActiveFountain()->CreateParser();
        const bool selDraw = SelectedDraw();
        // The guesses serve this one paint. The scope guard drops them on return or exception, so
        // PaintRowState cannot pick up outdated guesses later.
        GuessPaintStates(first, last);
        const auto forget = qScopeGuard([this] { FGuessedStates.clear(); });
        P.save();
        P.setClipRect(textRect, Qt::IntersectClip);
        const TEditorMeasure m = Measure();
        for (int i = first; i <= last; ++i) {
            const int Y = rowRect.top();
            if (i < FList->Count()) {
                const QString S = ExpandTab(FList->StringRef(i), m);
                if (selDraw)
                    DrawRowParts(rowRect, X, Y, S, i, parser.get());
                else
                    DrawRow(rowRect, X, Y, S, i, parser.get());
                DrawSpaceMarks(S, X, Y);
                if (FMarks->TabMark()->Visible()) {
                    const QByteArray codes = ColumnCodes(i);
                    if (codes.contains('3'))
                        DrawTabArrows(X, Y, codes, selDraw && i >= FSel.Draw.Sr && i <= FSel.Draw.Er);
                }
            } else {
                P.fillRect(rowRect, FColor);
                // When the last row is not itself of kind raEof, the end mark stands alone on the
                // row after it; an empty document shows it on row 0. A last row of kind raEof gets
                // its mark from the row painters instead.
                const int n = FList->Count();
                if (FMarks->EofMark()->Visible() && i == n && (n == 0 || FList->Rows(n - 1) != raEof))
                    DrawEof(X, Y);
            }
            rowRect.translate(0, rh);
        }
        P.restore();
    }
    if (underline)
        DrawUnderline(FRow);
}

// --- rows ---

void TEditor::DrawTextRect(const QRect& Rect, int X, int Y, const QString& S, bool Opaque)
{
    if (!Showing() || !FCanvas)
        return;
    // Colours come from the painter's current brush and pen, so the caller has to set both before
    // the call.
    if (Opaque)
        FCanvas->fillRect(Rect, FCanvas->brush().color());
    const QStringView text = S.size() <= MaxColumns ? QStringView(S) : QStringView(S).left(MaxColumns);
    FRenderer.DrawText(*FCanvas, Rect, X, Y, text, FCanvas->pen().color(), 0, FCanvas->brush().color());
}

// Returns the 1-based position of the first match at or after Start, or 0 for no match and for
// empty input. A Start below 1 counts as 1. Ignoring case folds a to z and nothing else, so
// accented letters must match exactly. Searching "ab" in "xxAB" gives 3.
int TEditor::FindHit(const QString& Hit, const QString& Text, int Start, bool MatchCase)
{
    if (Hit.isEmpty() || Text.isEmpty())
        return 0;
    auto fold = [MatchCase](QChar c) {
        const ushort u = c.unicode();
        return (!MatchCase && u >= 'a' && u <= 'z') ? QChar(u - 32) : c;
    };
    const qsizetype n = Text.size();
    const qsizetype m = Hit.size();
    for (qsizetype i = std::max<qsizetype>(Start, 1); i <= n; ++i) {
        const QChar c = Text.at(i - 1);
        // A match may not begin on the second half of a surrogate pair, since the painters would
        // then split one character between two colours.
        if (c.isLowSurrogate() && i > 1 && Text.at(i - 2).isHighSurrogate())
            continue;
        // n - i + 1 units are left from position i; the test keeps the comparison loop below from
        // reading past the end of Text.
        if (fold(c) != fold(Hit.at(0)) || n - i + 1 < m)
            continue;
        qsizetype k = 1;
        while (k < m && fold(Text.at(i - 1 + k)) == fold(Hit.at(k)))
            ++k;
        if (k == m)
            return int(i);
    }
    return 0;
}

namespace {
// Geometry and colours that stay the same for all tokens of one row. X may lie left of Rect when
// the view is scrolled, because token positions are counted from column 0 and not from the
// rectangle.
struct TokenPaint
{
    QRect Rect; // the row rectangle, right edge at R
    int X = 0;  // x of column 0
    int Y = 0;
    bool Selected = false;
    QColor SelFg, SelBk;
};
} // namespace

// The token loop shared by the normal and the selected painter.
static void PaintTokens(TEditor& Ed, const TEditorRenderer& R, QPainter& P, const TokenPaint& TP,
                        const QString& Text, const QString& S, const std::vector<int>& Cols,
                        TFountainParser& Parser, const QString& HitText, const QColor& FontColor,
                        const QColor& EditorColor, const TEditorColor* HitColor, int& Drawn)
{
    const int cw = R.ColWidth();
    const int right = TP.Rect.right();
    // hitStart is 1-based and hitEnd is one past the hit, so in 0-based units the hit covers
    // hitStart - 1 up to, but not including, hitEnd - 1. With no hit both are 0 and the overlap
    // test below fails by itself.
    int hitStart = TEditor::FindHit(HitText, Text, 1, false);
    int hitEnd = hitStart >= 1 ? hitStart + int(HitText.size()) : hitStart;
    const int hitCols = ExpandTabLength(HitText, Ed.Measure());
    // Inside a selection the hit colours are swapped, so that a hit still stands out when the
    // selection itself is painted in the hit colours.
    const QColor hitFg = TP.Selected ? HitColor->BkColor() : HitColor->Color();
    const QColor hitBk = TP.Selected ? HitColor->Color() : HitColor->BkColor();
    for (;;) {
        if (Parser.NextToken() == tkEnd)
            break;
        // Text may carry the following wrapped row behind S. A token that starts at or after the
        // end of S belongs to that row and ends the loop, while one that starts in S may run on
        // past it.
        const int pos = Parser.SourcePos();
        if (pos >= S.size())
            break;
        const int len = std::min(Parser.TokenLength(), int(Text.size()) - pos);
        const TFountainColor* fc = Parser.TokenToFountainColor();
        const TFontStyles style = fc ? fc->Style() : 0;
        QColor fg = TP.Selected ? TP.SelFg : ColorOr(fc ? fc->Color() : QColor(), FontColor);
        const QColor bk = TP.Selected ? TP.SelBk : ColorOr(fc ? fc->BkColor() : QColor(), EditorColor);
        int x = TP.X + Cols[size_t(pos)] * cw;
        const int endCol = Cols[size_t(std::min<qsizetype>(pos + len, S.size()))];
        // Cols covers S alone, so units beyond its end are counted as one column each. For ten
        // narrow characters in S and a token at 8 of length 5, endCol is 10 and three more columns
        // are added, giving column 13.
        const int xEnd = TP.X + endCol * cw + (pos + len > S.size() ? (pos + len - int(S.size())) * cw : 0);
        if (TP.Selected && xEnd < TP.Rect.left())
            continue;
        if (x > right)
            break;
        // The caller has already filled the row, so a fill is needed just for a token whose
        // background differs from the editor's.
        if (!TP.Selected && bk != EditorColor)
            P.fillRect(QRect(x, TP.Rect.top(), xEnd - x, TP.Rect.height()).intersected(TP.Rect), bk);
        // Overlap of two half-open ranges, the token and the hit. Tokens without a hit are drawn
        // in one piece; the others go character by character, so that the colour can change inside
        // the token.
        const bool hit = hitStart < hitEnd && pos < hitEnd - 1 && hitStart - 1 < pos + len;
        if (!hit) {
            R.DrawText(P, TP.Rect, x, TP.Y, QStringView(Text).mid(pos, len), fg, style, bk);
        } else {
            for (int p = pos; p < pos + len; ++p) {
                const bool inHit = hitStart - 1 <= p && p < hitEnd - 1;
                // The background of the whole hit is filled once, at its first unit, before any of
                // its characters are drawn.
                if (inHit && p == hitStart - 1 && hitBk.isValid()) {
                    const QRect fill(x, TP.Rect.top(), hitCols * cw, TP.Rect.height());
                    P.fillRect(fill.intersected(TP.Rect), hitBk);
                }
                // A surrogate pair and the combining characters after it are drawn in one call, as
                // splitting them would break the glyph. The loop's own increment adds the last
                // unit, hence units - 1 at the end.
                int units = 1;
                if (Text.at(p).isHighSurrogate() && p + 1 < Text.size())
                    units = 2;
                while (p + units < pos + len && IsCombiningChar(Text.at(p + units).unicode()))
                    ++units;
                const QColor c = inHit ? ColorOr(hitFg, fg) : fg;
                R.DrawText(P, TP.Rect, x, TP.Y, QStringView(Text).mid(p, units), c, style, bk);
                const qsizetype next = std::min<qsizetype>(p + units, S.size());
                // The next x is looked up in the column table rather than taken from the drawn
                // glyph, which keeps the text on the column grid whatever the font's real advance
                // is.
                x = TP.X + Cols[size_t(next)] * cw + int(std::max<qsizetype>(0, p + units - S.size())) * cw;
                // hitEnd - 2 is the 0-based index of the hit's last unit. Once that is drawn, the
                // search goes on behind the hit, so hits do not overlap: "aa" in "aaaa" is found
                // at 1 and 3.
                if (p + units - 1 >= hitEnd - 2 && inHit) {
                    hitStart = TEditor::FindHit(HitText, Text, hitEnd, false);
                    hitEnd = hitStart >= 1 ? hitStart + int(HitText.size()) : hitStart;
                }
                p += units - 1;
            }
        }
        // Tells the caller how far the tokens reached; it draws the remainder of the row in plain
        // colours.
        Drawn = std::max(Drawn, pos + len);
        if (x > right)
            break;
    }
}

void TEditor::DrawRow(const QRect& Rect, int X, int Y, const QString& S0, int Index, TFountainParser* Parser)
{
    if (!Showing() || !FCanvas || Rect.isEmpty())
        return;
    QPainter& P = *FCanvas;
    QString S = S0;
    // Replaced one for one, so the length and all indexes stay the same. DrawSpaceMarks gets the
    // text before this step and can therefore still tell 0x1B from a real space.
    S.replace(QChar(0x1B), QLatin1Char(' '));
    const TRowAttributeData data = PaintRowState(Index);
    const TRowMarks marks = FList->RowMarks(Index);
    const bool m1 = marks & RowMarkBit(rm1);
    const bool m2 = marks & RowMarkBit(rm2);
    // The fill comes before all text drawing, and rows with one or both of these marks take the
    // mark's colour instead of the editor's.
    const QColor bk = m1 && m2 ? QColor(192, 192, 0)
                      : m1     ? QColor(Qt::yellow)
                      : m2     ? QColor(Qt::red)
                               : FColor;
    P.fillRect(Rect, bk);

    const int cw = FFontWidth;
    const int L = LeftMargin();
    const std::vector<int> cols = ColumnTable(FRenderer, S);
    const int Wd = std::min(cols.back(), MaxColumns);
    // Nothing of the row can show if its end, with five columns to spare, is still left of the
    // view. With Wd = 10 and 8 pixel columns that holds once the view is scrolled by more than 120
    // pixels. The background is already filled at this point.
    if ((Wd + 5) * cw < FLeftScrollWidth)
        return;
    // The x of column MaxColumns. Text and end marks are held left of it or at it, however long
    // the row is.
    const int x10000 = cw * MaxColumns + L - FLeftScrollWidth;
    int R = std::min(Rect.right() + 1, x10000);
    int drawn = 0;
    // A row carrying any mark skips the parser. drawn then stays 0, and the plain drawing further
    // down puts the whole row on the mark's background in the font colour.
    if (Wd > 0 && marks == 0) {
        QString text = S;
        // A token may be broken by the wrap, so the next row is appended for the parser to see it
        // whole. R is then cut back to this row's own last column, which keeps the borrowed text
        // from showing behind the row's end.
        if (WordWrap() && FList->Rows(Index) == raWrapped && Index < FList->Count() - 1) {
            QString next = ExpandTab(FList->StringRef(Index + 1), Measure());
            next.replace(QChar(0x1B), QLatin1Char(' '));
            text += next;
            R = std::min(R, X + Wd * cw);
        }
        Parser->NewData(text, data);
        TokenPaint tp;
        tp.Rect = QRect(Rect.left(), Rect.top(), std::max(0, R - Rect.left()), Rect.height());
        tp.X = X;
        tp.Y = Y;
        if (L <= MaxColumns)
            PaintTokens(*this, FRenderer, P, tp, text, S, cols, *Parser, FHitText, FFontColor, FColor,
                        FView->Colors()->Hit(), drawn);
    }
    if (drawn < S.size()) {
        const QRect plain(Rect.left(), Rect.top(), std::max(0, R - Rect.left()), Rect.height());
        FRenderer.DrawText(P, plain, X + cols[size_t(drawn)] * cw, Y, QStringView(S).mid(drawn), FFontColor,
                           0, bk);
    }
    DoDrawLine(Rect, X, Y, S, Index, false);

    // End-of-row mark.
    const bool cut = cols.back() > MaxColumns && std::any_of(cols.begin(), cols.end() - 1, [&](const int& c) {
                         // The lambda recovers the index from the element's address; leaving out
                         // the last element keeps k + 1 inside the table. A row counts as cut when
                         // one character straddles the limit, such as a double-width one that
                         // starts at MaxColumns - 1 and would end at MaxColumns + 1.
                         const size_t k = size_t(&c - cols.data());
                         return c < MaxColumns && cols[k + 1] > MaxColumns;
                     });
    const int xe = std::min(X + Wd * cw, x10000);
    if (xe <= Rect.right()) {
        // At most one mark is drawn, and a cut row takes precedence: with the hide mark switched
        // off it shows none of the others either.
        if (cut) {
            if (FMarks->HideMark()->Visible())
                DrawHideMark(xe, Y);
        } else if (FMarks->EofMark()->Visible() && Index == FList->Count() - 1 &&
                   FList->Rows(Index) == raEof) {
            DrawEof(xe, Y);
        } else if (FMarks->RetMark()->Visible() && FList->Rows(Index) == raCrlf) {
            DrawRetMark(xe, Y);
        } else if (FMarks->WrapMark()->Visible() && FList->Rows(Index) == raWrapped) {
            DrawWrapMark(xe, Y);
        }
    }
}

void TEditor::DrawSelectedRow(const QRect& Rect, int X, int Y, const QString& S0, int Index,
                              TFountainParser* Parser)
{
    if (!Showing() || !FCanvas || Rect.isEmpty())
        return;
    QPainter& P = *FCanvas;
    QString S = S0;
    S.replace(QChar(0x1B), QLatin1Char(' '));
    const TRowAttributeData data = PaintRowState(Index);
    // If the chosen colour pair is unset, the editor's font and background colours are swapped, so
    // a selection is visible even without configured colours. Row marks play no part here: the
    // selection colour covers them.
    const TEditorColor* sel = HitSelected() ? FView->Colors()->Hit() : FView->Colors()->Select();
    const QColor selBk = ColorOr(sel->BkColor(), FFontColor);
    const QColor selFg = ColorOr(sel->Color(), FColor);
    P.fillRect(Rect, selBk);
    const int cw = FFontWidth;
    const std::vector<int> cols = ColumnTable(FRenderer, S);
    const int Wd = std::min(cols.back(), MaxColumns);
    int drawn = 0;
    if (!S.isEmpty()) {
        // As in DrawRow, the next wrapped row is added so that a token broken by the wrap is
        // parsed in full.
        QString text = S;
        if (WordWrap() && FList->Rows(Index) == raWrapped && Index < FList->Count() - 1) {
            QString next = ExpandTab(FList->StringRef(Index + 1), Measure());
            next.replace(QChar(0x1B), QLatin1Char(' '));
            text += next;
        }
        Parser->NewData(text, data);
        TokenPaint tp;
        tp.Rect = Rect;
        tp.X = X;
        tp.Y = Y;
        tp.Selected = true;
        tp.SelFg = selFg;
        tp.SelBk = selBk;
        PaintTokens(*this, FRenderer, P, tp, text, S, cols, *Parser, FHitText, FFontColor, FColor,
                    FView->Colors()->Hit(), drawn);
        if (drawn < S.size())
            FRenderer.DrawText(P, Rect, X + cols[size_t(drawn)] * cw, Y, QStringView(S).mid(drawn), selFg, 0,
                               selBk);
    }
    DoDrawLine(Rect, X, Y, S, Index, true);
    const int xe = std::min(X + Wd * cw, cw * MaxColumns + LeftMargin() - FLeftScrollWidth);
    if (xe <= Rect.right()) {
        if (FMarks->EofMark()->Visible() && Index == FList->Count() - 1 && FList->Rows(Index) == raEof)
            DrawEof(xe, Y);
        else if (FMarks->RetMark()->Visible() && FList->Rows(Index) == raCrlf)
            DrawRetMarkSelected(xe, Y);
        else if (FMarks->WrapMark()->Visible() && FList->Rows(Index) == raWrapped)
            DrawWrapMarkSelected(xe, Y);
    }
}

TRowAttributeData TEditor::PaintRowState(int Index)
{
    // A guess takes precedence over the list while PaintRect holds guesses. For other rows, -2 in
    // Brackets makes the list bring its states up to this row first, so GetListData must come
    // after that step.
    if (Index >= FGuessedFirst && Index - FGuessedFirst < int(FGuessedStates.size()))
        return FGuessedStates[size_t(Index - FGuessedFirst)];
    if (FList->Brackets(Index) == -2)
        FList->UpdateRowStates(Index, false);
    return GetListData(Index);
}

// Rows far below the computed ones are painted at once from a guess, read from a little
// above them; the rows above are computed in the background and the view painted again.
void TEditor::GuessPaintStates(int First, int Last)
{
    FGuessedStates.clear();
    // Guessing starts when the first painted row lies at least LazyStateRows beyond the computed
    // end. Closer rows go through PaintRowState's exact path, where the wait is short.
    if (First - FList->ComputedEnd() < FList->LazyStateRows || First >= FList->Count())
        return;
    FGuessedFirst = First;
    FGuessedStates = FList->GuessRowStates(First, Last);
    // A running timer is left alone, because restarting it at each paint could keep pushing the
    // background work back while the user scrolls.
    if (!FStateTimer.isActive())
        FStateTimer.start();
}

void TEditor::CatchUpRowStates()
{
    // Slices of at most about 2 ms, so that a key never waits long behind them: chunks of
    // rows (well under a millisecond each) until the slice's time is used.
    constexpr int ChunkRows = 1024;
    // 1.5 ms, checked after each chunk, so a slice overruns by at most one chunk and stays near
    // the 2 ms named above.
    constexpr qint64 SliceNs = 1500000;
    if (FDestroying || FList->Count() == 0)
        return;
    QElapsedTimer slice;
    slice.start();
    do {
        // The target row is read afresh for each chunk, so scrolling in the meantime moves the
        // goal. A true result repaints the text and ends the work without starting the timer
        // again; otherwise the timer is restarted for another slice.
        if (FList->ComputeRowStatesAhead(FTopRow + FRowCount, ChunkRows)) {
            RepaintTextArea();
            return;
        }
    } while (slice.nsecsElapsed() < SliceNs);
    FStateTimer.start();
}

QRect TEditor::BoxPartRect(int Row, const QByteArray& Codes, int FromCol, int ToCol) const
{
    // Both columns are limited to the length of the row's code string, so a box reaching past the
    // row's end stops there. For 10 codes and columns 4 to 20 the part covers 4 to 10; for columns
    // 12 to 20 it has no width. The left margin bounds both edges when the view is scrolled.
    const int L = LeftMargin();
    const int f = std::min<int>(FromCol, int(Codes.size()));
    const int t = std::min<int>(ToCol, int(Codes.size()));
    const int left = std::max(L, L + f * FFontWidth - FLeftScrollWidth);
    const int right = std::max(L, L + t * FFontWidth - FLeftScrollWidth);
    const int top = TopMargin() + (Row - FTopRow) * RowHeight();
    return QRect(left, top, right - left, FFontHeight + FMargin->Underline);
}

void TEditor::DrawRowParts(const QRect& Rect, int X, int Y, const QString& S, int Index,
                           TFountainParser* Parser)
{
    const TSelectedPosition& sel = FSel.Draw;
    if (Index < sel.Sr || Index > sel.Er) {
        DrawRow(Rect, X, Y, S, Index, Parser);
        return;
    }
    const int L = LeftMargin();
    const int W = viewport()->width();
    // Each part gets the full row text and the same X, and just the rectangle differs. Tokens and
    // glyphs therefore sit at the same place on both sides of a selection edge. Parts outside the
    // rectangle being painted are skipped.
    auto part = [&](const QRect& r, bool selected) {
        const QRect c = r.intersected(Rect);
        if (c.isEmpty())
            return;
        if (selected)
            DrawSelectedRow(c, X, Y, S, Index, Parser);
        else
            DrawRow(c, X, Y, S, Index, Parser);
    };
    if (FSel.Mode == smBox) {
        const QByteArray codes = ColumnCodes(Index);
        const QRect before = BoxPartRect(Index, codes, 0, sel.Sc);
        const QRect inside = BoxPartRect(Index, codes, sel.Sc, sel.Ec);
        // Everything right of the box is normal, up to the window's edge.
        QRect after = BoxPartRect(Index, codes, sel.Ec, sel.Ec + FColCount);
        after.setRight(W);
        part(QRect(L, Rect.top(), before.right() - L + 1, Rect.height()), false);
        part(inside, true);
        // The width of W reaches past the window on purpose of simplicity in the arithmetic; part
        // cuts it down to Rect.
        part(QRect(inside.left() + inside.width(), Rect.top(), W, Rect.height()), false);
        Q_UNUSED(after);
        return;
    }
    // Start columns are inclusive and end columns exclusive, and columns scrolled off to the left
    // collapse onto the margin. With L = 40, 8 pixel columns, FTopCol = 0 and a selection from 3
    // to 7 in one row, the selected part runs from 64 up to 96.
    auto x = [&](int c) { return std::max(L, L + (c - FTopCol) * FFontWidth); };
    const int top = Rect.top();
    const int h = Rect.height();
    if (sel.Sr == sel.Er) {
        part(QRect(L, top, x(sel.Sc) - L, h), false);
        part(QRect(x(sel.Sc), top, x(sel.Ec) - x(sel.Sc), h), true);
        part(QRect(x(sel.Ec), top, W - x(sel.Ec), h), false);
    } else if (Index == sel.Sr) {
        part(QRect(L, top, x(sel.Sc) - L, h), false);
        part(QRect(x(sel.Sc), top, W - x(sel.Sc), h), true);
    } else if (Index == sel.Er) {
        part(QRect(L, top, x(sel.Ec) - L, h), true);
        part(QRect(x(sel.Ec), top, W - x(sel.Ec), h), false);
    } else {
        // Rows between the first and the last are selected over their whole width, including the
        // empty area behind the text.
        DrawSelectedRow(Rect, X, Y, S, Index, Parser);
    }
}

void TEditor::DrawSpaceMarks(const QString& S, int X, int Top)
{
    const bool semi = FMarks->SemiSpaceMark()->Visible();
    const bool wide = FMarks->SpaceMark()->Visible();
    if (!semi && !wide)
        return;
    // c is the column just after a narrow character, so a narrow space passes its right edge to
    // DrawSemiSpaceMark. A wide space passes the middle of its two cells, and the extra increment
    // then steps over the second one.
    int c = 1;
    const qsizetype n = std::min<qsizetype>(S.size(), MaxColumns);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = S.at(i);
        if (ch == QLatin1Char(' ')) {
            if (semi)
                DrawSemiSpaceMark(X + c * FFontWidth, Top);
        } else if (ch.unicode() == 0x3000) {
            if (wide)
                DrawSpaceMark(X + c * FFontWidth, Top);
            ++c;
        } else if (ch.unicode() != 0x1B && !ch.isLowSurrogate()) {
            c += FRenderer.CellsAt(S, i) - 1;
        }
        ++c;
    }
}

void TEditor::DrawTabArrows(int X, int Y, const QByteArray& Codes, bool IsSelected)
{
    // An arrow goes where a '2' is directly followed by a '3', so a run such as 2, 3, 3 at columns
    // 4 to 6 yields one arrow, at column 4. A '2' without a '3' behind it gets none.
    for (int k = 0; k + 1 < Codes.size(); ++k)
        if (Codes.at(k) == '2' && Codes.at(k + 1) == '3')
            DrawTabArrow(X + k * FFontWidth, Y, IsSelected);
}

// --- marks ---

QColor TEditor::SelectionMarkColor() const
{
    // The same choice and fallback as the text colour in DrawSelectedRow, so marks match the
    // selected text around them.
    const TEditorColor* c = HitSelected() ? FView->Colors()->Hit() : FView->Colors()->Select();
    return ColorOr(c->Color(), FColor);
}

namespace {
void Line(QPainter& P, int x1, int y1, int x2, int y2)
{
    P.drawLine(x1, y1, x2, y2);
}
} // namespace

void TEditor::DrawEof(int X, int Y)
{
    if (X < LeftMargin())
        return;
    const QRect r =
        QRect(X, Y, 6 * FFontWidth, FFontHeight)
            .intersected(QRect(LeftMargin(), TopMargin(), viewport()->width(), viewport()->height()));
    // Outside a paint the mark cannot be drawn directly; its visible area is invalidated, and the
    // next paint event draws it through PaintRect.
    if (!FCanvas) {
        viewport()->update(r);
        return;
    }
    FRenderer.DrawText(*FCanvas, r, X, Y, u"[EOF]", ColorOr(FMarks->EofMark()->Color(), FFontColor), 0,
                       FColor);
}

static void RetArrow(QPainter& P, const QColor& C, int X, int Y, int FontHeight, int ColWidth)
{
    // Sizes follow the font height, with a floor that keeps the arrow readable in small fonts. For
    // a height of 16 and a column width of 8, e is 2 and f is 3: the stem runs from Y + 4 to Y +
    // 12 at X + 4, and the arms end at Y + 9.
    const int e = std::max(1, FontHeight / 8);
    const int f = std::max(e, 3);
    const int x = X + ColWidth / 2;
    const int bottom = Y + FontHeight - 2 * e;
    P.save();
    P.setPen(QPen(C, 1));
    Line(P, x, Y + 2 * e, x, bottom);
    Line(P, x, bottom, x - f, bottom - f);
    Line(P, x, bottom, x + f, bottom - f);
    P.restore();
}

void TEditor::DrawRetMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    RetArrow(*FCanvas, ColorOr(FMarks->RetMark()->Color(), FFontColor), X, Y, FFontHeight, FFontWidth);
}

void TEditor::DrawRetMarkSelected(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    RetArrow(*FCanvas, SelectionMarkColor(), X, Y, FFontHeight, FFontWidth);
}

static void Chevron(QPainter& P, const QColor& C, int X, int Y, int FontHeight, int ColWidth, bool Left)
{
    // The arrow is centred on half the font height and stays near the right side of its cell. For
    // a width of 10 and a height of 16, c is 6, so the left-pointing form has its tip at X + 4, Y
    // + 8.
    const int c = std::max(2, ColWidth * 3 / 5);
    const int y = Y + FontHeight / 2;
    P.save();
    P.setPen(QPen(C, 1));
    if (Left) {
        const QPoint pts[3] = {{X + ColWidth, y - c}, {X + ColWidth - c, y}, {X + ColWidth + 1, y + c + 1}};
        P.drawPolyline(pts, 3);
    } else {
        const QPoint pts[3] = {
            {X + ColWidth - c, y - c}, {X + ColWidth, y}, {X + ColWidth - c - 1, y + c + 1}};
        P.drawPolyline(pts, 3);
    }
    P.restore();
}

void TEditor::DrawWrapMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    Chevron(*FCanvas, ColorOr(FMarks->WrapMark()->Color(), FFontColor), X, Y, FFontHeight, FFontWidth, true);
}

void TEditor::DrawWrapMarkSelected(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    Chevron(*FCanvas, SelectionMarkColor(), X, Y, FFontHeight, FFontWidth, true);
}

void TEditor::DrawHideMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    Chevron(*FCanvas, ColorOr(FMarks->HideMark()->Color(), FFontColor), X, Y, FFontHeight, FFontWidth, false);
}

void TEditor::DrawHideMarkSelected(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    Chevron(*FCanvas, SelectionMarkColor(), X, Y, FFontHeight, FFontWidth, false);
}

void TEditor::DrawTabArrow(int X, int Y, bool IsSelected)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    // A baseline within one cell, from X + 2 to its last pixel, with a single stroke rising to the
    // left from its right end.
    const int e = std::max(1, FFontHeight / 8);
    const int f = std::max(e, 3);
    const int y = Y + FFontHeight - 2 * e;
    QPainter& P = *FCanvas;
    P.save();
    P.setPen(QPen(IsSelected ? SelectionMarkColor() : ColorOr(FMarks->TabMark()->Color(), FFontColor), 1));
    Line(P, X + 2, y, X + FFontWidth - 1, y);
    Line(P, X + FFontWidth - 1, y, X + FFontWidth - f - 1, y - f);
    P.restore();
}

static void TabChevron(QPainter& P, const QColor& C, int X, int Y, int FontHeight, int ColWidth, int Tab)
{
    // X is the position behind the tab, and the mark goes Tab columns before it: with 8 pixel
    // columns and Tab = 4, an X of 72 puts it at 40.
    const int x = X - ColWidth * Tab;
    const int e = std::max(1, FontHeight / 8);
    const int e2 = std::max(1, ColWidth / 8);
    const int y = Y + FontHeight / 2;
    P.save();
    P.setPen(QPen(C, 1));
    const QPoint pts[3] = {{x, y - e}, {x + e2, y}, {x - e2, y + e}};
    P.drawPolyline(pts, 3);
    P.restore();
}

void TEditor::DrawTabMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    TabChevron(*FCanvas, FMarks->TabMark()->Color(), X, Y, FFontHeight, FFontWidth, FCaret->TabSpaceCount());
}

void TEditor::DrawTabMarkSelected(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    const TEditorColor* c = HitSelected() ? FView->Colors()->Hit() : FView->Colors()->Select();
    TabChevron(*FCanvas, c->Color(), X, Y, FFontHeight, FFontWidth, FCaret->TabSpaceCount());
}

static QPen DottedPen(const QColor& C)
{
    QPen pen(C, 1, Qt::CustomDashLine, Qt::SquareCap);
    // Dash lengths are in pen widths, here one pixel. The square cap lengthens a dash by half a
    // width at both ends, so 1 on and 2 off comes out as about 2 on and 1 off.
    pen.setDashPattern({1, 2});
    return pen;
}

void TEditor::DrawSemiSpaceMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    // X is the right edge of the space's cell, so the mark is built back from it. For a width of 8
    // and a height of 16 it is an open box from X - 7 to X - 1, with sides from Y + 8 to Y + 12.
    const int x = X + 1 - FFontWidth;
    const int h = std::max(1, FFontHeight / 4);
    const int y = Y + FFontHeight - 2 * h;
    QPainter& P = *FCanvas;
    P.save();
    P.setPen(DottedPen(FMarks->SemiSpaceMark()->Color()));
    Line(P, x, y, x, y + h);
    Line(P, x + FFontWidth - 2, y, x + FFontWidth - 2, y + h);
    Line(P, x, y + h, x + FFontWidth - 2, y + h);
    P.restore();
}

void TEditor::DrawSpaceMark(int X, int Y)
{
    if (X < LeftMargin() || !FCanvas)
        return;
    // X is the middle of the two cells of a wide space, so half a column to either side centres
    // the box.
    const int x = X - FFontWidth / 2;
    const int y = Y + FFontHeight / 4;
    QPainter& P = *FCanvas;
    P.save();
    P.setPen(DottedPen(FMarks->SpaceMark()->Color()));
    P.setBrush(Qt::NoBrush);
    P.drawRect(QRect(QPoint(x, y), QPoint(x + FFontWidth, y + FFontHeight / 2)));
    P.restore();
}

// --- caret-row underline ---

int TEditor::UnderlineTop(int ARow) const
{
    const int T = TopMargin();
    // The line sits directly under the row's font height. With T = 10, a row height of 20 and a
    // font height of 16, the top row gives 26, while the row above it gives 6 and so -1, meaning
    // out of view.
    const int y = T + (ARow - FTopRow) * RowHeight() + FFontHeight;
    if (y <= T || y > viewport()->height())
        return -1;
    return y;
}

void TEditor::BeginUnderlineUpdate()
{
    // Calls may nest, and just the outermost pair erases and redraws. The increment stands first
    // in the condition so that it happens even when the underline is hidden or text is selected;
    // otherwise the count would not match EndUnderlineUpdate.
    if (FUnderlineUpdateCount++ == 0 && FMarks->Underline()->Visible() && !SelectedData())
        EraseUnderline(FRow);
}

void TEditor::EndUnderlineUpdate()
{
    // The test for a positive count makes a surplus call harmless: the counter cannot fall below
    // zero.
    if (FUnderlineUpdateCount > 0 && --FUnderlineUpdateCount == 0 && FMarks->Underline()->Visible() &&
        !SelectedData())
        DrawUnderline(FRow);
}

void TEditor::DrawUnderline(int ARow)
{
    const int u = UnderlineTop(ARow);
    if (u == -1 || !FHandleCreated)
        return;
    if (!FCanvas) {
        viewport()->update(QRect(LeftMargin(), u, viewport()->width(), 1));
        return;
    }
    FCanvas->save();
    FCanvas->setPen(QPen(ColorOr(FMarks->Underline()->Color(), FFontColor), 1));
    FCanvas->drawLine(LeftMargin(), u, viewport()->width(), u);
    FCanvas->restore();
}

void TEditor::EraseUnderline(int ARow)
{
    const int u = UnderlineTop(ARow);
    if (u == -1 || !FHandleCreated)
        return;
    // Outside a paint, erasing is a repaint request for the line's strip. PaintRect refills the
    // background there and leaves the line out as long as an underline update is open.
    if (!FCanvas) {
        viewport()->update(QRect(LeftMargin(), u, viewport()->width(), 1));
        return;
    }
    FCanvas->save();
    FCanvas->setPen(QPen(FColor, 1));
    FCanvas->drawLine(LeftMargin(), u, viewport()->width(), u);
    FCanvas->restore();
}

// --- margins (drawn by the margin painter) ---

TMarginMetrics TEditor::MarginMetrics() const
{
    // A snapshot of the current geometry, taken anew for each call to the margin painter. The bar
    // pointers are borrowed from the editor, which keeps ownership, so the struct should not be
    // kept beyond the call.
    TMarginMetrics m;
    m.Imagebar = FImagebar.get();
    m.Leftbar = FLeftbar.get();
    m.Ruler = FRuler.get();
    m.Color = FColor;
    m.FontColor = FFontColor;
    m.ColWidth = FFontWidth;
    m.RowHeight = RowHeight();
    m.TopRow = FTopRow;
    m.TopCol = FTopCol;
    m.LeftMargin = LeftMargin();
    m.TopMargin = TopMargin();
    m.ImagebarWidth = FImagebarWidth;
    m.LeftbarWidth = FLeftbarWidth;
    m.LeftbarColumn = FLeftbarColumn;
    m.RulerHeight = FRulerHeight;
    // With word wrap on, the limit follows the wrap width rather than the editor's maximum.
    m.ColumnLimit = WordWrap() ? WrapOption()->WrapByte() : MaxColumns;
    return m;
}

void TEditor::PaintImagebar(int Row1, int Row2)
{
    if (!Showing() || !FCanvas)
        return;
    FMargins.DrawImagebar(*FCanvas, MarginMetrics(), *FList, Row1, Row2, FImageDigits, FImageMarks);
}

void TEditor::UpdateImagebarWidth()
{
    FImagebarWidth = FImagebar->Visible() ? FImagebar->LeftMargin() + FImagebar->DigitWidth() +
                                                FImagebar->MarkWidth() + FImagebar->RightMargin()
                                          : 0;
}

bool TEditor::UpdateLeftbarColumn()
{
    // The result is true when the number column changed while numbers are showing. Without a
    // window, bar or numbers, the configured column is restored and the result is false.
    const int old = FLeftbarColumn;
    if (!FHandleCreated || !FLeftbar->Visible() || !FLeftbar->ShowNumber()) {
        FLeftbarColumn = FLeftbar->Column();
        return false;
    }
    const int n = FList->Count();
    int highest =
        FLeftbar->ShowNumberMode() == nmLine ? FList->RowToLine(std::max(0, n - 1)) : std::max(0, n - 1);
    // One is added for counting from 1, and one more for the row after the last when the text does
    // not end in a raEof row. With 999 rows in row mode that makes 998, 999, 1000, so four digits
    // are reserved. The result is at least the configured column, but at most 8.
    if (!FLeftbar->ZeroBase())
        ++highest;
    if (n > 0 && FList->Rows(n - 1) != raEof)
        ++highest;
    const int digits = int(QString::number(highest).size());
    FLeftbarColumn = std::min(8, std::max(FLeftbar->Column(), digits));
    return FLeftbarColumn != old;
}

void TEditor::UpdateLeftbarWidth()
{
    // Reads FLeftbarColumn, so UpdateLeftbarColumn has to run first when the number of digits may
    // have changed.
    FLeftbarWidth = FLeftbar->Visible()
                        ? FLeftbarColumn * FFontWidth + FLeftbar->LeftMargin() + FLeftbar->RightMargin() + 2
                        : 0;
}

void TEditor::ScrollLeftbar(int OldWidth, int NewWidth)
{
    if (!FHandleCreated)
        return;
    const int x = FImagebar->Visible() ? FImagebarWidth : 0;
    // Pixels already on screen are shifted by the change in width, so the text need not be drawn
    // again. The image bar to the left stays put; the bar itself and the corner above are then
    // invalidated.
    viewport()->scroll(NewWidth - OldWidth, 0, QRect(x, 0, viewport()->width() - x, viewport()->height()));
    viewport()->update(QRect(x, 0, NewWidth, viewport()->height()));
    PaintOrigin();
    viewport()->update(QRect(0, 0, LeftMargin(), TopMargin()));
}

void TEditor::PaintLeftbarEdge()
{
    FMargins.PaintLeftbarEdge(MarginMetrics());
}

void TEditor::InvalidateLeftbar(int Row1, int Row2)
{
    if (!FHandleCreated)
        return;
    // The rows may come in either order and are limited to the visible range; if nothing of it is
    // left, no repaint is requested.
    const int a = std::max(std::min(Row1, Row2), FTopRow);
    const int b = std::min(std::max(Row1, Row2), FTopRow + FRowCount);
    if (b < a)
        return;
    const int x = FImagebar->Visible() ? FImagebarWidth : 0;
    const int T = TopMargin();
    viewport()->update(
        QRect(x, T + (a - FTopRow) * RowHeight(), FLeftbarWidth, (b - a) * RowHeight() + FFontHeight));
}

void TEditor::PaintLeftbar(int Row1, int Row2)
{
    if (!Showing() || !FCanvas)
        return;
    FMargins.DrawLeftbar(*FCanvas, MarginMetrics(), *FList, FRenderer, Row1, Row2);
}

void TEditor::PaintOrigin()
{
    if (!FHandleCreated)
        return;
    FMargins.PaintOrigin(MarginMetrics());
}

void TEditor::UpdateRulerHeight()
{
    FRulerHeight = FRuler->Visible() ? (FRuler->Edge() ? 11 : 10) : 0;
}

int TEditor::RulerBaseWidth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int sw = screen ? screen->size().width() : 1920;
    // The floor of 1 keeps the division below from failing on a zero width. The result is a whole
    // number of gauges and wider than the screen: 8 pixel columns with a range of 10 on a 1920
    // pixel screen give 80 * (24 + 2) = 2080.
    const int gauge = std::max(1, FFontWidth * FRuler->GaugeRange());
    return gauge * (sw / gauge + 2);
}

void TEditor::CreateMarginBitmaps()
{
    CreateRulerDigitMask();
    PaintRulerEdge();
}

void TEditor::FreeMarginBitmaps()
{
    FMargins.Free();
}

void TEditor::CreateRulerDigitMask()
{
    FMargins.CreateRulerDigitMask();
}

void TEditor::PaintRulerEdge()
{
    FMargins.PaintRulerEdge();
}

void TEditor::ColorRulerDigits()
{
    FMargins.ColorRulerDigits(MarginMetrics());
}

void TEditor::PaintRulerGauge()
{
    FMargins.PaintRulerGauge(MarginMetrics(), RulerBaseWidth());
}

void TEditor::SizeRulerBase()
{
    FMargins.SizeRulerBase(RulerBaseWidth(), FRulerHeight);
}

void TEditor::InitRuler()
{
    if (!FHandleCreated)
        return;
    // The height comes first, because both the metrics passed to the gauge and the size of the
    // base read FRulerHeight.
    UpdateRulerHeight();
    ColorRulerDigits();
    PaintRulerGauge();
    SizeRulerBase();
}

void TEditor::PaintRulerBase()
{
    FMargins.PaintRulerBase(MarginMetrics());
}

void TEditor::PaintRuler()
{
    if (!Showing() || !FCanvas)
        return;
    // The base is brought up to date before DrawRuler runs, and the caret column's mark goes on
    // top at the end.
    PaintRulerBase();
    FMargins.DrawRuler(*FCanvas, MarginMetrics(), viewport()->width());
    PaintRulerMark(FCol);
}

void TEditor::UpdateRulerMarkRect(int ACol)
{
    // The first pixel of the column's cell is left out, hence the offset of 1 and the width
    // reduced by 1.
    const int x = FFontWidth * (ACol - FTopCol) + LeftMargin() + 1;
    viewport()->update(QRect(x, 0, FFontWidth - 1, FRulerHeight));
}

void TEditor::PaintRulerMark(int ACol)
{
    if (!FHandleCreated || !FRuler->Visible() || ACol < FTopCol || ACol > FTopCol + FColCount)
        return;
    // Without a running paint the column is invalidated, and the mark appears when PaintRuler runs
    // for that area.
    if (!FCanvas) {
        UpdateRulerMarkRect(ACol);
        return;
    }
    FMargins.DrawRulerMark(*FCanvas, MarginMetrics(), ACol);
}

void TEditor::EraseRulerMark(int ACol)
{
    if (!FHandleCreated || !FRuler->Visible() || ACol < FTopCol || ACol > FTopCol + FColCount)
        return;
    // Erasing is a repaint request: PaintRuler redraws the ruler and marks FCol alone. FCol must
    // therefore hold the new column by the time that paint runs, or the old mark comes back.
    UpdateRulerMarkRect(ACol);
}
