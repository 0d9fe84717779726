#include "editor/hemeasure.h"

#include "editor/heeastasian.h"

#include <algorithm>

TCharSet EditorDefaultDelimiters()
{
    TCharSet set;
    auto range = [&set](int lo, int hi) {
        for (int c = lo; c <= hi; ++c)
            set.set(size_t(c));
    };
    range(0x00, 0x2F);
    range(0x3A, 0x40);
    range(0x5B, 0x5E);
    range(0x60, 0x60);
    range(0x7B, 0x80);
    range(0xA0, 0xA5);
    range(0xFD, 0xFF);
    return set;
}

QByteArray ColumnCodeString(QStringView S, const TEditorMeasure& M)
{
    const int limit = M.WordWrap ? M.WrapByte + 3 : MaxColumns;
    const int tab = std::max(M.TabSpaceCount, 1);
    const int wrap = std::max(M.WrapByte, 1);
    const qsizetype n = S.size();
    // Written through a pointer into a buffer long enough for the worst case: one character
    // past the limit adds at most a tab's fillers or two codes.
    const qsizetype room = std::min<qsizetype>(n * std::max(tab, 2), limit + std::max(tab, 2)) + 2;
    QByteArray codes(room, Qt::Uninitialized);
    char* const out = codes.data();
    int size = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = S[i];
        quint32 cp = c.unicode();
        const bool pair = c.isHighSurrogate() && i + 1 < n && S[i + 1].isLowSurrogate();
        if (pair)
            cp = QChar::surrogateToUcs4(c, S[i + 1]);
        bool wide = false;
        if (cp >= 0x1100) { // nothing below is double-width or ambiguous-and-wide
            const TEastAsianWidth w = GetEastAsianWidth(cp);
            wide = w == eaFullwidth || w == eaWide || (w == eaAmbiguous && M.CjkFont);
        } else if (cp >= 0xA1 && M.CjkFont) {
            wide = GetEastAsianWidth(cp) == eaAmbiguous;
        }
        if (wide) {
            out[size++] = '4';
            out[size++] = '5';
        } else {
            const int own = size;
            out[size++] = c.unicode() <= 0xFF && M.Delimiters.test(c.unicode()) ? '2' : '1';
            if (c == QLatin1Char('\t')) {
                int fillers = tab - own % tab - 1;
                if (M.WordWrap)
                    fillers = std::min(fillers, wrap - own % wrap - 1);
                for (int k = 0; k < fillers; ++k)
                    out[size++] = '3';
            }
        }
        if (size >= limit) {
            codes.truncate(limit);
            return codes;
        }
        if (pair) {
            if (wide) {
                out[size++] = '4';
                out[size++] = '5';
            } else {
                out[size++] = '2';
            }
            ++i;
        }
    }
    codes.truncate(size);
    return codes;
}

int ExpandTabLength(QStringView S, const TEditorMeasure& M)
{
    // Plain narrow text needs no code string.
    bool plain = true;
    for (QChar c : S) {
        const ushort u = c.unicode();
        if (u == '\t' || u >= 0xA1) {
            plain = false;
            break;
        }
    }
    if (plain) {
        const int limit = M.WordWrap ? M.WrapByte + 3 : MaxColumns;
        return std::min(int(S.size()), limit);
    }
    return int(ColumnCodeString(S, M).size());
}

bool IsNarrowChar(const QString& S)
{
    if (S.size() != 1)
        return false;
    const ushort u = S.at(0).unicode();
    return (u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F);
}

QString ExpandTab(const QString& S, const TEditorMeasure& M)
{
    if (!S.contains(QLatin1Char('\t')))
        return S;
    QString out;
    int width = 0;
    for (int i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (c.unicode() >= 0xD800 && c.unicode() <= 0xDFFF) {
            out.append(c);
            width += 2;
            if (i + 1 < S.size()) {
                out.append(S.at(i + 1));
                width += 2;
                ++i;
            }
        } else if (c == QLatin1Char('\t')) {
            int n = M.TabSpaceCount - width % M.TabSpaceCount;
            if (M.WordWrap)
                n = std::min(n, M.WrapByte - width % M.WrapByte);
            out.append(QString(n, QChar(0x1B)));
            width += n;
        } else {
            out.append(c);
            const ushort u = c.unicode();
            width += (IsNarrowChar(QString(c)) || u == 10 || u == 13 || u == 0x1B) ? 1 : 2;
        }
    }
    return out;
}

int IndentWidth(const QString& S, const TEditorMeasure& M)
{
    if (S.isEmpty())
        return -1;
    int sum = 0;
    for (int i = 0; i < S.size(); ++i) {
        const QChar c = S.at(i);
        if (c == QLatin1Char(' ')) {
            ++sum;
        } else if (i + 1 < S.size() && IsWideBlankPair(c, S.at(i + 1))) {
            sum += 2;
            ++i;
        } else if (c == QLatin1Char('\t')) {
            int n = M.TabSpaceCount - sum % M.TabSpaceCount;
            if (M.WordWrap)
                n = std::min(n, M.WrapByte - sum % M.WrapByte);
            sum += n;
        } else {
            break;
        }
    }
    return sum;
}

static char CodeAt(const QByteArray& Codes, int Col)
{
    return Col >= 1 && Col <= Codes.size() ? Codes.at(Col - 1) : '\0';
}

int ColumnShift(const QByteArray& Codes, int Col)
{
    int shift = 0;
    for (int i = 1; i <= Col && i <= Codes.size(); ++i)
        if (Codes.at(i - 1) == '3')
            ++shift;
    for (int i = 1; i <= Col - 1 && i <= Codes.size(); ++i)
        if (Codes.at(i - 1) == '4')
            ++shift;
    return shift;
}

int ColumnToIndexUp(const QByteArray& Codes, int Col)
{
    if (CodeAt(Codes, Col) == '5')
        ++Col;
    else
        while (CodeAt(Codes, Col) == '3')
            ++Col;
    return Col - ColumnShift(Codes, Col);
}

int ColumnToIndexDown(const QByteArray& Codes, int Col)
{
    if (CodeAt(Codes, Col) == '4')
        ++Col;
    else
        while (Col > 1 && CodeAt(Codes, Col) == '3')
            --Col;
    return Col - ColumnShift(Codes, Col);
}

int ColumnToCharIndex(const QByteArray& Codes, int Col, int Len)
{
    if (CodeAt(Codes, Col + 1) == '5')
        --Col;
    while (Col > 0 && CodeAt(Codes, Col + 1) == '3')
        --Col;
    return std::min(Len, Col - ColumnShift(Codes, Col + 1));
}

QString RowString(const TRowAttributeStringList& Rows, int Index)
{
    return Index >= 0 && Index < Rows.Count() ? Rows.Get(Index) : QString();
}

TRowAttribute RowAttribute(const TRowAttributeStringList& Rows, int Index)
{
    return Index >= 0 && Index < Rows.Count() ? Rows.Rows(Index) : raEof;
}

int RowWidth(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int Index)
{
    return Index >= 0 && Index < Rows.Count() ? ExpandTabLength(Rows.StringRef(Index), M) : 0;
}

QString ExpandedRow(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int Index)
{
    return Index >= 0 && Index < Rows.Count() ? ExpandTab(Rows.Get(Index), M) : QString();
}

int ColToChar(const TRowAttributeStringList& Rows, const TEditorMeasure& M, int ARow, int ACol)
{
    if (ARow < 0 || ARow > Rows.Count() || ACol < 0)
        return -1;
    if (ARow == Rows.Count())
        return 0;
    const QString& text = Rows.StringRef(ARow);
    int index = ColumnToCharIndex(ColumnCodeString(text, M), ACol, int(text.size()));
    for (int r = ARow - 1; r >= 0 && Rows.Rows(r) == raWrapped; --r)
        index += int(Rows.StringRef(r).size());
    return index;
}

int GetLineNumberCount(const TRowAttributeStringList& Rows)
{
    if (Rows.Count() == 0)
        return 1;
    return Rows.Count() + (Rows.Rows(Rows.Count() - 1) != raEof ? 1 : 0);
}

int TextOffset(const TRowAttributeStringList& Rows, int Row, int CharIndex)
{
    int offset = Rows.TextCharsBefore(Row);
    if (Row >= 0 && Row < Rows.Count())
        offset += std::min(CharIndex, int(Rows.StringRef(Row).size()));
    return offset;
}

int GetTextLen(const TRowAttributeStringList& Rows)
{
    return Rows.TextCharsBefore(Rows.Count());
}

static int RowWorth(const TRowAttributeStringList& Rows, int r)
{
    const int len = int(Rows.StringRef(r).size());
    switch (Rows.Rows(r)) {
    case raCrlf:
        return len + 2;
    case raEof:
        return len + 1;
    default:
        return len;
    }
}

TRowPosition OffsetToPosition(const TRowAttributeStringList& Rows, int Offset)
{
    return AdvancePosition(Rows, {0, 0}, std::max(Offset, 0));
}

TRowPosition AdvancePosition(const TRowAttributeStringList& Rows, TRowPosition From, int Count)
{
    int remaining = Count;
    int start = From.CharIndex;
    int r = From.Row;
    // Whole blocks of rows are passed by their kept character counts.
    if (r >= 0 && r < Rows.Count()) {
        const int before = Rows.TextCharsBefore(r);
        int blockBefore = 0;
        const int blockStart = Rows.BlockStartForChars(before + start + remaining, blockBefore);
        if (blockStart > r) {
            remaining -= blockBefore - before - start;
            start = 0;
            r = blockStart;
        }
    }
    for (; r < Rows.Count(); ++r) {
        const int worth = RowWorth(Rows, r) - start;
        if (worth > remaining || Rows.Rows(r) == raEof)
            return {r, std::min(start + remaining, int(Rows.StringRef(r).size()))};
        remaining -= worth;
        start = 0;
    }
    return {Rows.Count(), 0};
}

static QString RowPart(const TRowAttributeStringList& Rows, int r, int from, int to)
{
    // Characters from..to-1 of row r, bounded by its length.
    const QString& s = Rows.StringRef(r);
    from = std::clamp(from, 0, int(s.size()));
    to = std::clamp(to, from, int(s.size()));
    return QString(s.constData() + from, to - from); // a copy of its own
}

static QString Selection(const TRowAttributeStringList& Rows, const TSelectedPosition& SelStr,
                         const TSelectedPosition& SelDraw, TEditorSelectionMode Mode, const TEditorMeasure& M,
                         int& Length)
{
    QString text;
    Length = 0;
    if (Rows.Count() == 0)
        return text;
    if (Mode == smBox) {
        for (int r = SelStr.Sr; r <= SelStr.Er && r < Rows.Count(); ++r) {
            const QByteArray codes = ColumnCodeString(Rows.StringRef(r), M);
            const int from = ColumnToIndexUp(codes, SelDraw.Sc + 1) - 1;
            const int to = ColumnToIndexDown(codes, SelDraw.Ec);
            const QString part = RowPart(Rows, r, from, to);
            text += part + QStringLiteral("\r\n");
            Length += int(part.size()) + 2;
        }
        return text;
    }
    if (SelStr.Sr == SelStr.Er) {
        text = RowPart(Rows, SelStr.Sr, SelStr.Sc, SelStr.Ec + 1);
        Length = int(text.size());
        return text;
    }
    for (int r = SelStr.Sr; r <= SelStr.Er && r < Rows.Count(); ++r) {
        if (r == SelStr.Er) {
            text += RowPart(Rows, r, 0, SelStr.Ec + 1);
            break;
        }
        text += RowPart(Rows, r, r == SelStr.Sr ? SelStr.Sc : 0, int(Rows.StringRef(r).size()));
        if (Rows.Rows(r) == raCrlf)
            text += QStringLiteral("\r\n");
    }
    Length = int(text.size());
    return text;
}

int SelectionLength(const TRowAttributeStringList& Rows, const TSelectedPosition& SelStr,
                    const TSelectedPosition& SelDraw, TEditorSelectionMode Mode, const TEditorMeasure& M)
{
    int length = 0;
    Selection(Rows, SelStr, SelDraw, Mode, M, length);
    return length;
}

QString SelectionText(const TRowAttributeStringList& Rows, const TSelectedPosition& SelStr,
                      const TSelectedPosition& SelDraw, TEditorSelectionMode Mode, const TEditorMeasure& M)
{
    int length = 0;
    return Selection(Rows, SelStr, SelDraw, Mode, M, length);
}

QString JoinRows(const TRowAttributeStringList& Rows)
{
    QString text;
    qsizetype total = 0;
    for (int r = 0; r < Rows.Count(); ++r)
        total += Rows.StringRef(r).size() + 2;
    text.reserve(total);
    for (int r = 0; r < Rows.Count(); ++r) {
        text += Rows.StringRef(r);
        if (Rows.Rows(r) == raCrlf)
            text += QStringLiteral("\r\n");
    }
    return text;
}
