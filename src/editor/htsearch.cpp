#include "editor/htsearch.h"

bool IsSearchWordDelimiter(QChar C)
{
    const ushort u = C.unicode();
    return u <= 0x2F || (u >= 0x3A && u <= 0x3E) || u == 0x40 || (u >= 0x5B && u <= 0x60);
}

bool IsSearchFoldChar(const QString& S)
{
    if (S.size() != 1)
        return false;
    const ushort u = S.at(0).unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return true;
    if ((u >= 0xFF21 && u <= 0xFF3A) || (u >= 0xFF41 && u <= 0xFF5A))
        return true;
    if ((u >= 0x0391 && u <= 0x03A9 && u != 0x03A2) || (u >= 0x03B1 && u <= 0x03C9 && u != 0x03C2))
        return true;
    if ((u >= 0x0410 && u <= 0x044F) || u == 0x0401 || u == 0x0451)
        return true;
    // Characters that upper-casing leaves alone: digits, blank, ASCII punctuation and the
    // halfwidth katakana punctuation.
    if (u >= 0x20 && u <= 0x7E)
        return true;
    return (u >= 0xFF61 && u <= 0xFF65) || u == 0xFF70 || u == 0xFF9E || u == 0xFF9F;
}

bool IsVoicedMarkPair(QChar Prev, QChar C)
{
    const ushort c = C.unicode();
    const ushort p = Prev.unicode();
    return (c == 0xDE || c == 0xDF) && (p == 0xB3 || (p >= 0xB6 && p <= 0xC4) || (p >= 0xCA && p <= 0xCE));
}

namespace {

struct Block
{
    const QChar* p;
    int n;
    QChar at(int i) const { return i >= 0 && i < n ? p[i] : QChar(0); }
};

bool IsWordChar(QChar c)
{
    return !IsSearchWordDelimiter(c);
}

bool NextWordStart(const Block& b, int& C, int& R, bool down)
{
    if (down) {
        if (IsWordChar(b.at(C)) && (C == 0 || IsSearchWordDelimiter(b.at(C - 1))))
            return true;
        while (R > 0 && C < b.n && IsWordChar(b.at(C))) {
            ++C;
            --R;
        }
        while (R > 0 && C < b.n && IsSearchWordDelimiter(b.at(C))) {
            ++C;
            --R;
        }
    } else {
        while (R > 0 && C > 0 && IsSearchWordDelimiter(b.at(C))) {
            --C;
            --R;
        }
        while (R > 0 && C > 0 && IsWordChar(b.at(C))) {
            --C;
            --R;
        }
        if (IsSearchWordDelimiter(b.at(C))) {
            ++C;
            ++R;
        }
    }
    return R >= 0;
}

} // namespace

int MatchInBuffer(const QString& Buffer, TSearchSelection& Sel, const QString& SearchText,
                  TSearchOptions Options)
{
    int N = int(Buffer.size());
    const int nul = int(Buffer.indexOf(QChar(0)));
    if (nul >= 0)
        N = nul;
    if (Sel.SelStart < 0 || Sel.SelStart > N || Sel.SelLength < 0)
        return -1;
    const Block b{Buffer.constData(), N};
    const bool matchCase = Options & sfrMatchCase;
    const bool zenkaku = Options & sfrNoMatchZenkaku;
    const bool down = Options & sfrDown;
    const bool wholeWord = Options & sfrWholeWord;
    const QString P = matchCase ? SearchText : SearchText.toUpper();
    const int M = int(P.size());

    int start;
    int R;
    if (down) {
        start = Sel.SelStart + Sel.SelLength;
        R = N - start - M;
        if (R < 0 || start + R > N)
            return -1;
    } else if (zenkaku) {
        start = Sel.SelStart;
        for (int k = 0; k < M; ++k) {
            --start;
            if (start > 0 && IsVoicedMarkPair(b.at(start - 1), b.at(start)))
                --start;
        }
        R = start;
    } else {
        start = Sel.SelStart - M;
        R = start;
    }
    if (start < 0 || start > N)
        return -1;

    int C = start;
    while (R >= 0) {
        if (wholeWord && R > 0 && !NextWordStart(b, C, R, down))
            return -1;
        if (R < 0)
            return -1;
        int i = 0, d = 0, j = 0;
        bool ok = true;
        while (j < M) {
            const QChar B = b.at(C + i + d);
            bool same;
            if (!matchCase && !zenkaku && IsSearchFoldChar(QString(B)))
                same = P.at(j) == B.toUpper();
            else
                same = P.at(j) == B;
            if (same && !B.isNull()) {
                ++i;
                ++j;
                continue;
            }
            if (i > 0 && (Options & sfrIncludeCRLF) && (B == QLatin1Char('\r') || B == QLatin1Char('\n'))) {
                ++d;
                continue;
            }
            if (i > 0 && (Options & sfrIncludeSpace)) {
                if (B == QLatin1Char('\t') || B == QLatin1Char(' ')) {
                    ++d;
                    continue;
                }
                if (B.unicode() == 0x30FB && b.at(C + i + d + 1) == QLatin1Char('@')) {
                    d += 2;
                    continue;
                }
            }
            ok = false;
            break;
        }
        // A whole word stands between delimiters (or the block's ends), also at the last
        // candidate position.
        if (ok && wholeWord &&
            (!IsSearchWordDelimiter(b.at(C + i + d)) || (C > 0 && !IsSearchWordDelimiter(b.at(C - 1)))))
            ok = false;
        if (ok) {
            Sel.SelLength = i + d;
            return C;
        }
        C += down ? 1 : -1;
        --R;
    }
    return -1;
}

bool FindInBuffer(const QString& Buffer, TSearchSelection& Sel, const QString& SearchText,
                  TSearchOptions Options)
{
    if (SearchText.isEmpty() || Buffer.isEmpty() || Buffer.at(0).isNull())
        return false;
    const int pos = MatchInBuffer(Buffer, Sel, SearchText, Options);
    if (pos < 0)
        return false;
    Sel.SelStart = pos;
    return true;
}
