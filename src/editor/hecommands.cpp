// Editing commands of the editor: typing and inserting text, deleting rows, indenting,
// unindenting and commenting the selected rows, search, row marks, undo and redo. Each
// command builds the new text of the rows it touches and replaces them with one call of the
// row list's UpdateRows, so that it is one undo step.

#include "editor/heditor.h"
#include "editor/herowcommands.h"

#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString kCommentLeader = QStringLiteral("--");

// The search reads the text in chunks of whole rows at least this long.
constexpr int SearchChunkLength = 8192;

// The text less its leading characters up to U+0020.
QStringView TrimControls(QStringView S)
{
    qsizetype i = 0;
    while (i < S.size() && S.at(i).unicode() <= 0x20)
        ++i;
    return S.mid(i);
}

QString Spaces(int N)
{
    return QString(std::max(N, 0), QLatin1Char(' '));
}

// Pads S with spaces to Length characters.
QString PadTo(QString S, int Length)
{
    if (S.size() < Length)
        S += Spaces(Length - int(S.size()));
    return S;
}

// Whether S has an indentation blank at character index I: a tab, a space or the pinned pair.
bool BlankAt(const QString& S, int I)
{
    if (I < 0 || I >= S.size())
        return false;
    const QChar c = S.at(I);
    return c == QLatin1Char('\t') || c == QLatin1Char(' ') ||
           (I + 1 < S.size() && IsWideBlankPair(c, S.at(I + 1)));
}

// Columns taken by the blanks of S from character From on, the first of them at column
// StartCol: a space is one, the pinned pair two, a tab reaches the next tab stop.
int BlankRunWidth(const QString& S, int From, int StartCol, const TEditorMeasure& M)
{
    const int tab = std::max(M.TabSpaceCount, 1);
    int col = StartCol;
    for (int i = From; i < S.size();) {
        const QChar c = S.at(i);
        if (c == QLatin1Char(' ')) {
            ++col;
            ++i;
        } else if (i + 1 < S.size() && IsWideBlankPair(c, S.at(i + 1))) {
            col += 2;
            i += 2;
        } else if (c == QLatin1Char('\t')) {
            int n = tab - col % tab;
            if (M.WordWrap && M.WrapByte > 0)
                n = std::min(n, M.WrapByte - col % M.WrapByte);
            col += n;
            ++i;
        } else {
            break;
        }
    }
    return col - StartCol;
}

// 1-based character index of the box edge in a row for the one-blank box commands: a box
// edge inside a tab or on the second half of the pinned pair moves to its first character.
int BoxBlankEdge(const QString& Row, const QByteArray& Codes, int Sc)
{
    int e = Sc + 1;
    int f = ColumnToIndexUp(Codes, e);
    auto code = [&](int c) { return c >= 1 && c <= Codes.size() ? Codes.at(c - 1) : '\0'; };
    if (Codes.size() >= e) {
        if (code(e) == '3') {
            --f;
        } else if (code(e) == '5' && f - 3 >= 0 && f - 2 < Row.size() &&
                   IsWideBlankPair(Row.at(f - 3), Row.at(f - 2))) {
            f -= 2;
        }
    }
    return f;
}

} // namespace

// --- shared pieces ---

int TEditor::OffsetBaseRow(int ARow) const
{
    return std::max(FList->LineStartRow(ARow), ARow - 1);
}

int TEditor::ColumnCharIndex(int ARow, int ACol) const
{
    return ACol - ColumnShift(ColumnCodes(ARow), ACol + 1);
}

bool TEditor::RowIsWholeLine(int R) const
{
    return RowAttribute(R) != raWrapped && (R == 0 || RowAttribute(R - 1) != raWrapped);
}

bool TEditor::RowKeepsPlace(int R, int NewWidth) const
{
    if (!WordWrap())
        return true;
    return RowIsWholeLine(R) && NewWidth < WrapOption()->WrapByte();
}

void TEditor::FinishLineCommand(int First, int Last)
{
    // Only an empty selection goes: one that ends at the start of the next row is a whole row.
    if (First == Last && FSel.Str.Sr == FSel.Str.Er && FSel.Str.Sc == FSel.Str.Ec + 1) {
        CleanSelection();
        // A selection anchored by the command itself never became one.
        if (FSel.State == sstInit)
            FSel.State = sstNone;
    } else {
        FSel.Old = FSel.Draw;
    }
}

bool TEditor::PosToStrInfo(const QPoint& Pos, TEditorStrInfo& Info) const
{
    Info = TEditorStrInfo();
    if (FList->Count() == 0 || FFontWidth == 0 || Pos.x() < LeftMargin() || Pos.y() < TopMargin())
        return false;
    int row = 0, col = 0;
    PosToRowCol(Pos.x(), Pos.y(), row, col, true);
    if (row < 0 || row > FList->Count())
        return false;
    Info.Line = row;
    const QByteArray codes = ColumnCodes(row);
    if (col >= codes.size())
        return false;
    auto code = [&](int c) { return c >= 0 && c < codes.size() ? codes.at(c) : '\0'; };
    if (col >= 0) {
        if (code(col) == '5')
            --col;
        while (col > 0 && code(col) == '3')
            --col;
    }
    Info.CharIndex = std::min(int(RowString(row).size()), col - ColumnShift(codes, col + 1));
    return true;
}

// --- typing and inserting ---

void TEditor::PutStringToLine(const QString& Source)
{
    if (Source.isEmpty())
        return;
    int top = 0, bottom = 0, base = 0, offset = 0;
    QString text;
    if (Selected()) {
        top = FSel.Str.Sr;
        bottom = FSel.Str.Er;
        base = OffsetBaseRow(top);
        TEditorStringList rows;
        SelectionRemainder(rows);
        const int d = int(rows.Datas(0)) - 1;
        rows.Put(0, PadTo(rows.Get(0), d).insert(d, Source));
        text = JoinRows(rows);
        offset = RowColToOffset(base, top, 0) + d + int(Source.size());
    } else {
        top = bottom = FRow;
        base = OffsetBaseRow(FRow);
        const QString row = RowString(FRow);
        const int c = ColumnCharIndex(FRow, FCol);
        if (c >= row.size()) {
            text = PadTo(row, c) + Source;
        } else if (FOverWrite) {
            // The typed text covers as many columns as it has characters, running on into
            // the next rows of a wrapped line.
            int end = FCol + int(Source.size());
            int r = FRow;
            QByteArray codes = ColumnCodes(r);
            while (end > codes.size() && RowAttribute(r) == raWrapped && r + 1 < FList->Count()) {
                end -= int(codes.size());
                codes = ColumnCodes(++r);
            }
            const QString reached = RowString(r);
            const int t = end - ColumnShift(codes, end + 1);
            const bool halfWide = end < codes.size() && codes.at(end) == '5';
            text =
                row.left(c) + Source + (halfWide ? QStringLiteral(" ") + reached.mid(t + 1) : reached.mid(t));
            bottom = r;
        } else {
            text = row.left(c) + Source + row.mid(c);
        }
        FList->AddRowBreak(bottom, text);
        offset = RowColToOffset(base, FRow, 0) + c + int(Source.size());
    }
    CleanSelection();
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });
    ReplaceRowRange(*FList, top, bottom, text);
    MoveCaretToIndex(base, offset);
}

void TEditor::SetSelTextBuf(const QString& Buffer)
{
    if (FReadOnly)
        return;
    if (Buffer.isEmpty()) {
        if (Selected())
            DeleteSelection();
        else
            CleanSelection();
        return;
    }
    int top = 0, bottom = 0, base = 0, offset = 0;
    QString text;
    if (Selected()) {
        top = FSel.Str.Sr;
        bottom = FSel.Str.Er;
        base = OffsetBaseRow(top);
        TEditorStringList rows;
        SelectionRemainder(rows);
        if (rows.Count() == 0) {
            text = Buffer;
            offset = RowColToOffset(base, FSel.Draw.Sr, FSel.Draw.Sc);
        } else {
            const int d = int(rows.Datas(0)) - 1;
            rows.Put(0, PadTo(rows.Get(0), d).insert(d, Buffer));
            text = JoinRows(rows);
            offset = RowColToOffset(base, top, 0) + d;
        }
    } else {
        top = bottom = FRow;
        base = OffsetBaseRow(FRow);
        const QString row = RowString(FRow);
        const int c = ColumnCharIndex(FRow, FCol);
        text = PadTo(row.left(c), c) + Buffer + row.mid(c);
        FList->AddRowBreak(FRow, text);
        offset = RowColToOffset(base, FRow, 0) + c;
    }
    const bool breaks = text.contains(QLatin1Char('\r'));
    CaretBeginUpdate();
    if (breaks)
        BeginUnderlineUpdate();
    const auto done = qScopeGuard([this, breaks] {
        if (breaks)
            EndUnderlineUpdate();
        CaretEndUpdate();
    });
    CleanSelection();
    ReplaceRowRange(*FList, top, bottom, text);
    MoveCaretToIndex(base, offset + int(Buffer.size()));
}

void TEditor::DeleteRow(int Index)
{
    if (Index < 0 || Index >= FList->Count())
        return;
    CleanSelection();
    CaretBeginUpdate();
    BeginUnderlineUpdate();
    const auto done = qScopeGuard([this] {
        EndUnderlineUpdate();
        CaretEndUpdate();
    });
    FList->UpdateRows(Index, 1, QString());
    if (Index > 0 && RowAttribute(Index - 1) == raEof) {
        SetRow(Index - 1);
        SetCol(RowWidth(Index - 1));
    } else {
        SetRow(Index);
        SetCol(0);
    }
}

// --- indentation by one blank ---

void TEditor::SelIndent()
{
    if (Selected())
        ShiftIndent(1);
}

void TEditor::SelUnIndent()
{
    if (Selected())
        ShiftIndent(-1);
}

void TEditor::ShiftIndent(int Direction)
{
    const TEditorMeasure m = Measure();
    const bool indent = Direction > 0;
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });

    if (FSel.Mode == smBox) {
        RewriteBoxRows(*FList, FSel, [&](int r, QString& row) {
            const int f = BoxBlankEdge(row, ColumnCodeString(row, m), FSel.Draw.Sc);
            if (f < 1 || f > row.size())
                return false;
            const QString head = row.left(f - 1);
            const QString rest = row.mid(f - 1);
            const bool qualifies =
                indent ? RowKeepsPlace(r, ExpandTabLength(QString(head + QLatin1Char(' ') + rest), m))
                       : BlankAt(row, f - 1) && RowIsWholeLine(r);
            if (!qualifies)
                return false;
            const int n = BlankRunWidth(row, f - 1, ExpandTabLength(head, m), m);
            row = head + Spaces(n + Direction) + TrimLeadingBlanks(rest);
            return true;
        });
        return;
    }

    int first = 0, last = 0;
    FSel.LineRows(first, last);
    TRowRewrite edit;
    // The row with its indentation one blank wider or narrower; none when it stays.
    edit.NewRow = [&](int R, const QString& Row) -> std::optional<QString> {
        if (indent) {
            if (!RowKeepsPlace(R, ExpandTabLength(QString(QLatin1Char(' ') + Row), m)))
                return std::nullopt;
        } else if (!BlankAt(Row, 0) || RowAttribute(R) == raWrapped ||
                   (R > 0 && RowAttribute(R - 1) == raWrapped)) {
            return std::nullopt;
        }
        return Spaces(IndentWidth(Row, m) + Direction) + TrimLeadingBlanks(Row);
    };
    // A position keeps its text: the new indentation plus what stood before it past the old
    // one, never inside the indentation.
    edit.MapColumn = [&](const QString& Old, const QString& New, int, int Chars) {
        const QString ind = New.left(New.size() - TrimLeadingBlanks(Old).size());
        return std::max(int(ind.size()),
                        ExpandTabLength(QString(ind + TrimLeadingBlanks(Old.left(Chars))), m));
    };
    SetCol(RewriteRows(*FList, &FSel, first, last, edit, FRow, FCol, CaretCharIndex()));
    FinishLineCommand(first, last);
}

// --- indentation by one unit ---

void TEditor::SelTabIndent()
{
    if (!Selected())
        StartSelection();
    const TEditorMeasure m = Measure();
    const int tsc = FCaret->TabSpaceCount();
    const QString unit = FCaret->SoftTab ? Spaces(tsc) : QStringLiteral("\t");
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });

    if (FSel.Mode == smBox) {
        RewriteBoxRows(*FList, FSel, [&](int r, QString& row) {
            const int f = ColumnToIndexUp(ColumnCodeString(row, m), FSel.Draw.Sc + 1);
            if (f < 1 || f > row.size())
                return false;
            const QString newRow = row.left(f - 1) + unit + row.mid(f - 1);
            if (!RowKeepsPlace(r, ExpandTabLength(newRow, m)))
                return false;
            row = newRow;
            return true;
        });
        return;
    }

    int first = 0, last = 0;
    FSel.LineRows(first, last);
    TRowRewrite edit;
    edit.NewRow = [&](int R, const QString& Row) -> std::optional<QString> {
        if (!RowKeepsPlace(R, ExpandTabLength(Row, m) + tsc))
            return std::nullopt;
        return unit + Row;
    };
    // A position moves one unit right, and out of the new indentation.
    edit.MapColumn = [&](const QString& Old, const QString&, int Col, int) {
        return std::max(LeadingBlankWidth(ExpandTab(Old, m)) + tsc, Col + tsc);
    };
    SetCol(RewriteRows(*FList, &FSel, first, last, edit, FRow, FCol, CaretCharIndex()));
    FinishLineCommand(first, last);
}

void TEditor::SelTabUnIndent()
{
    if (!Selected())
        StartSelection();
    const TEditorMeasure m = Measure();
    const int tsc = FCaret->TabSpaceCount();
    const bool soft = FCaret->SoftTab;
    const int unitLength = soft ? tsc : 1;
    // Whether the text has the indentation unit at character index I.
    auto unitAt = [&](const QString& S, int I) {
        if (I < 0 || I >= S.size())
            return false;
        if (!soft)
            return S.at(I) == QLatin1Char('\t');
        return I + tsc <= S.size() && QStringView(S).mid(I, tsc) == Spaces(tsc);
    };
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });

    if (FSel.Mode == smBox) {
        RewriteBoxRows(*FList, FSel, [&](int r, QString& row) {
            const int f = ColumnToIndexUp(ColumnCodeString(row, m), FSel.Draw.Sc + 1);
            if (!unitAt(row, f - 1) || !RowIsWholeLine(r))
                return false;
            row.remove(f - 1, unitLength);
            return true;
        });
        return;
    }

    int first = 0, last = 0;
    FSel.LineRows(first, last);
    TRowRewrite edit;
    edit.NewRow = [&](int R, const QString& Row) -> std::optional<QString> {
        if (!unitAt(Row, 0) || !RowIsWholeLine(R))
            return std::nullopt;
        return Row.mid(unitLength);
    };
    // A position moves one unit left, but not into what is left of the indentation.
    edit.MapColumn = [&](const QString& Old, const QString&, int Col, int) {
        return std::max(IndentWidth(Old, m) - tsc, Col - tsc);
    };
    SetCol(RewriteRows(*FList, &FSel, first, last, edit, FRow, FCol, CaretCharIndex()));
    FinishLineCommand(first, last);
}

// --- line comments ---

void TEditor::SelCommentOut()
{
    const TEditorMeasure m = Measure();
    const int tsc = FCaret->TabSpaceCount();
    auto commented = [](QStringView S) { return TrimControls(S).startsWith(kCommentLeader); };
    CaretBeginUpdate();
    const auto done = qScopeGuard([this] { CaretEndUpdate(); });

    if (Selected() && FSel.Mode == smBox) {
        int first = 0, last = 0;
        FSel.BoxRows(first, last);
        std::vector<int> edges;
        bool uncomment = true;
        for (int r = first; r <= last; ++r) {
            const QString row = RowString(r);
            edges.push_back(ColumnToIndexUp(ColumnCodeString(row, m), FSel.Draw.Sc + 1));
            uncomment = uncomment &&
                        commented(QStringView(row).mid(std::min<qsizetype>(edges.back() - 1, row.size())));
        }
        RewriteBoxRows(*FList, FSel, [&](int r, QString& row) {
            const int e = edges[size_t(r - first)];
            const QString inserted = row.left(e - 1) + kCommentLeader + row.mid(e - 1);
            if (e < 1 || e > row.size() || !RowKeepsPlace(r, ExpandTabLength(inserted, m)))
                return false;
            if (!uncomment) {
                row = inserted;
                return true;
            }
            const int p = int(row.indexOf(kCommentLeader, e - 1));
            if (p < 0)
                return false;
            row.remove(p, 2);
            return true;
        });
        return;
    }

    const bool selected = Selected();
    int first = FRow, last = FRow;
    if (selected)
        FSel.LineRows(first, last);
    bool uncomment = true;
    for (int r = first; r <= last && uncomment; ++r)
        uncomment = commented(RowString(r));
    TRowRewrite edit;
    edit.NewRow = [&](int R, const QString& Row) -> std::optional<QString> {
        if (!RowKeepsPlace(R, ExpandTabLength(Row, m) + tsc))
            return std::nullopt;
        QString row = Row;
        if (uncomment)
            row.remove(row.indexOf(kCommentLeader), 2);
        else
            row.prepend(kCommentLeader);
        return row;
    };
    // The leader goes in at the row start or out where it stands; the selected text keeps
    // its place (a start at the row start stays there).
    edit.MapColumn = [&](const QString& Old, const QString& New, int, int Chars) {
        int c = Chars;
        const int p = uncomment ? int(Old.indexOf(kCommentLeader)) : 0;
        if (!uncomment && c > 0)
            c += 2;
        else if (uncomment && c > p)
            c = std::max(p, c - 2);
        return ExpandTabLength(QStringView(New).left(c), m);
    };
    // The caret keeps its column.
    RewriteRows(*FList, selected ? &FSel : nullptr, first, last, edit, -1, FCol, 0);
    if (selected)
        FinishLineCommand(first, last);
}

// --- search ---

bool TEditor::Search(const QString& SearchValue, TSearchOptions SearchOptions)
{
    const int n = FList->Count();
    if (n == 0 || SearchValue.isEmpty())
        return false;
    auto rowText = [this](int R) {
        QString s = FList->StringRef(R);
        FList->AddRowBreak(R, s);
        return s;
    };
    // Chunks of whole rows; consecutive chunks share a row, so that a match running over
    // the end of one chunk is found in the next.
    TSearchSelection sel;
    int chunkRow = 0;
    if (SearchOptions & sfrDown) {
        // The search goes on from the end of a selection or hit, which is then past.
        int row = SelectedData() ? FSel.Str.Er : FRow;
        int start = SelectedData() ? FSel.Str.Ec + 1 : CaretCharIndex();
        if (row >= n)
            return false;
        for (;;) {
            QString chunk;
            int r = row;
            do
                chunk += rowText(r++);
            while (r < n && chunk.size() < SearchChunkLength);
            sel = {start, 0};
            if (FindInBuffer(chunk, sel, SearchValue, SearchOptions)) {
                chunkRow = row;
                break;
            }
            if (r >= n)
                return false;
            row = r - row > 1 ? r - 1 : r;
            start = 0;
        }
    } else {
        int row = 0, start = 0;
        if (SelectedData()) {
            row = FSel.Str.Sr;
            start = FSel.Str.Sc;
        } else if (FRow >= n) {
            row = n - 1;
            start = int(rowText(row).size());
        } else {
            row = FRow;
            start = CaretCharIndex();
        }
        for (;;) {
            QString chunk = rowText(row);
            int top = row;
            while (top > 0 && chunk.size() < SearchChunkLength) {
                const QString above = rowText(--top);
                chunk.prepend(above);
                start += int(above.size());
            }
            sel = {start, 0};
            if (FindInBuffer(chunk, sel, SearchValue, SearchOptions)) {
                chunkRow = top;
                break;
            }
            if (top == 0)
                return false;
            row = row > top ? top : top - 1;
            start = int(rowText(row).size());
        }
    }
    CleanSelection();
    MoveCaretToIndex(chunkRow, sel.SelStart);
    SetHitSelLength(sel.SelLength);
    ScrollCaretIntoView();
    return true;
}

// --- row marks ---

void TEditor::PutRowMark(int Index, TRowMark Mark)
{
    // A bookmark stands on one row at most.
    if (Mark <= rm9) {
        for (int r = 0; r < FList->Count(); ++r) {
            const TRowMarks marks = FList->RowMarks(r);
            if (marks & RowMarkBit(Mark)) {
                SetListRowMarks(r, TRowMarks(marks & ~RowMarkBit(Mark)));
                break;
            }
        }
    }
    if (Index >= 0 && Index < FList->Count())
        SetListRowMarks(Index, TRowMarks(FList->RowMarks(Index) | RowMarkBit(Mark)));
}

void TEditor::DeleteRowMark(int Index, TRowMark Mark)
{
    if (Index >= 0 && Index < FList->Count())
        SetListRowMarks(Index, TRowMarks(FList->RowMarks(Index) & ~RowMarkBit(Mark)));
}

void TEditor::GotoRowMark(TRowMark Mark)
{
    for (int r = 0; r < FList->Count(); ++r) {
        if (FList->RowMarks(r) & RowMarkBit(Mark)) {
            if (r < FTopRow || r > FTopRow + FRowCount - 1)
                SetTopRow(r - FRowCount / 2);
            SetRow(r);
            return;
        }
    }
}

// --- undo ---

void TEditor::Undo()
{
    CleanSelection();
    FList->Undo();
}

void TEditor::Redo()
{
    CleanSelection();
    FList->Redo();
}

bool TEditor::CanUndo() const
{
    return FList->UndoObj()->CanUndo();
}

bool TEditor::CanRedo() const
{
    return FList->UndoObj()->CanRedo();
}
