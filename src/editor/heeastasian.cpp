#include "editor/heeastasian.h"

#include <QLocale>

bool IsDBCSCharset(quint8 Charset)
{
    switch (Charset) {
    case 128:
    case 129:
    case 130:
    case 134:
    case 136:
        return true;
    default:
        return false;
    }
}

bool IsCJKLocale(quint32 LCID)
{
    switch (LCID) {
    case 1028:
    case 1041:
    case 1042:
    case 2052:
    case 3076:
    case 4100:
        return true;
    default:
        return false;
    }
}

static quint32 LocaleToLCID(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::Japanese:
        return 1041;
    case QLocale::Korean:
        return 1042;
    case QLocale::Chinese:
        switch (locale.territory()) {
        case QLocale::Taiwan:
            return 1028;
        case QLocale::HongKong:
            return 3076;
        case QLocale::Singapore:
            return 4100;
        default:
            return 2052;
        }
    default:
        return 1033; // anything else behaves as a Western locale
    }
}

quint32 UserDefaultLocale()
{
    static const quint32 lcid = LocaleToLCID(QLocale::system());
    return lcid;
}

bool IsCombiningChar(quint32 c)
{
    struct Range
    {
        quint32 lo, hi;
    };
    static constexpr Range ranges[] = {
        {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},   {0x05C1, 0x05C2},
        {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},   {0x064B, 0x065E},   {0x0670, 0x0670},
        {0x06D6, 0x06DC},   {0x06DE, 0x06E4},   {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},
        {0x0730, 0x074A},   {0x07A6, 0x07B0},   {0x07EB, 0x07F3},   {0x0901, 0x0903},   {0x093C, 0x093C},
        {0x093E, 0x094D},   {0x0951, 0x0954},   {0x0962, 0x0963},   {0x0981, 0x0983},   {0x09BC, 0x09BC},
        {0x09BE, 0x09C4},   {0x09C7, 0x09C8},   {0x09CB, 0x09CD},   {0x09D7, 0x09D7},   {0x09E2, 0x09E3},
        {0x0A01, 0x0A03},   {0x0A3C, 0x0A3C},   {0x0A3E, 0x0A42},   {0x0A47, 0x0A48},   {0x0A4B, 0x0A4D},
        {0x0A51, 0x0A51},   {0x0A70, 0x0A71},   {0x0A75, 0x0A75},   {0x0A81, 0x0A83},   {0x0ABC, 0x0ABC},
        {0x0ABE, 0x0AC5},   {0x0AC7, 0x0AC9},   {0x0ACB, 0x0ACD},   {0x0AE2, 0x0AE3},   {0x0B01, 0x0B03},
        {0x0B3C, 0x0B3C},   {0x0B3E, 0x0B44},   {0x0B47, 0x0B48},   {0x0B4B, 0x0B4D},   {0x0B56, 0x0B57},
        {0x0B62, 0x0B63},   {0x0B82, 0x0B82},   {0x0BBE, 0x0BC2},   {0x0BC6, 0x0BC8},   {0x0BCA, 0x0BCD},
        {0x0BD7, 0x0BD7},   {0x0C01, 0x0C03},   {0x0C3E, 0x0C44},   {0x0C46, 0x0C48},   {0x0C4A, 0x0C4D},
        {0x0C55, 0x0C56},   {0x0C62, 0x0C63},   {0x0C82, 0x0C83},   {0x0CBC, 0x0CBC},   {0x0CBE, 0x0CBE},
        {0x0CC0, 0x0CC4},   {0x0CC7, 0x0CC8},   {0x0CCA, 0x0CCD},   {0x0CD5, 0x0CD6},   {0x0CE2, 0x0CE3},
        {0x0D02, 0x0D03},   {0x0D3E, 0x0D44},   {0x0D46, 0x0D48},   {0x0D4A, 0x0D4D},   {0x0D57, 0x0D57},
        {0x0D62, 0x0D63},   {0x0D82, 0x0D83},   {0x0DCA, 0x0DCA},   {0x0DCF, 0x0DD4},   {0x0DD6, 0x0DD6},
        {0x0DD8, 0x0DDF},   {0x0DF2, 0x0DF3},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},
        {0x0EB1, 0x0EB1},   {0x0EB4, 0x0EB9},   {0x0EBB, 0x0EBC},   {0x0EC8, 0x0ECD},   {0x0F18, 0x0F19},
        {0x0F35, 0x0F35},   {0x0F37, 0x0F37},   {0x0F39, 0x0F39},   {0x0F3E, 0x0F3F},   {0x0F71, 0x0F84},
        {0x0F86, 0x0F87},   {0x0F90, 0x0F97},   {0x0F99, 0x0FBC},   {0x0FC6, 0x0FC6},   {0x102B, 0x103E},
        {0x1056, 0x1059},   {0x105E, 0x1060},   {0x1062, 0x1064},   {0x1067, 0x106D},   {0x1071, 0x1074},
        {0x1082, 0x108D},   {0x108F, 0x108F},   {0x135F, 0x135F},   {0x1712, 0x1714},   {0x1732, 0x1734},
        {0x1752, 0x1753},   {0x1772, 0x1773},   {0x17B6, 0x17D3},   {0x17DD, 0x17DD},   {0x180B, 0x180D},
        {0x18A9, 0x18A9},   {0x1920, 0x192B},   {0x1930, 0x193B},   {0x19B0, 0x19C0},   {0x19C8, 0x19C9},
        {0x1A17, 0x1A1B},   {0x1B00, 0x1B04},   {0x1B34, 0x1B44},   {0x1B6B, 0x1B73},   {0x1B80, 0x1B82},
        {0x1BA1, 0x1BAA},   {0x1C24, 0x1C37},   {0x1DC0, 0x1DE6},   {0x1DFE, 0x1DFF},   {0x20D0, 0x20F0},
        {0x2DE0, 0x2DFF},   {0x302A, 0x302F},   {0x3099, 0x309A},   {0xA66F, 0xA672},   {0xA67C, 0xA67D},
        {0xA802, 0xA802},   {0xA806, 0xA806},   {0xA80B, 0xA80B},   {0xA823, 0xA827},   {0xA880, 0xA881},
        {0xA8B4, 0xA8C4},   {0xA926, 0xA92D},   {0xA947, 0xA953},   {0xAA29, 0xAA36},   {0xAA43, 0xAA43},
        {0xAA4C, 0xAA4D},   {0xFB1E, 0xFB1E},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE26},   {0x101FD, 0x101FD},
        {0x10A01, 0x10A03}, {0x10A05, 0x10A06}, {0x10A0C, 0x10A0F}, {0x10A38, 0x10A3A}, {0x10A3F, 0x10A3F},
        {0x1D165, 0x1D169}, {0x1D16D, 0x1D172}, {0x1D17B, 0x1D182}, {0x1D185, 0x1D18B}, {0x1D1AA, 0x1D1AD},
        {0x1D242, 0x1D244}, {0xE0100, 0xE01EF},
    };
    if (c < 0x0300 || c > 0xE01EF)
        return false; // the common case: no comparison beyond these two
    // Bisection over the sorted ranges.
    int lo = 0, hi = int(std::size(ranges)) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (c < ranges[mid].lo)
            hi = mid - 1;
        else if (c > ranges[mid].hi)
            lo = mid + 1;
        else
            return true;
    }
    return false;
}

int SurrogateKindAt(const QChar* P, int Index)
{
    if (!P || Index < 0)
        return 0;
    for (int i = 0; i < Index; ++i)
        if (P[i].isNull())
            return 0; // Index lies beyond the text
    if (IsHighSurrogate(P[Index]))
        return 1;
    if (IsLowSurrogate(P[Index]))
        return 2;
    return 0;
}

int SurrogateKindAtIndex(const QString& S, int Index)
{
    if (Index < 1 || Index > S.size())
        return 0;
    const QChar c = S.at(Index - 1);
    return IsHighSurrogate(c) ? 1 : IsLowSurrogate(c) ? 2 : 0;
}

UCS4String UTF16ToUCS4(const QString& S)
{
    UCS4String result;
    if (S.isEmpty())
        return result;
    result.reserve(S.size() + 1);
    const int n = S.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = S.at(i);
        if (IsHighSurrogate(c)) {
            if (i + 1 < n && IsLowSurrogate(S.at(i + 1))) {
                result.push_back((quint32(c.unicode() & 0x3FF) << 10 | (S.at(i + 1).unicode() & 0x3FF)) +
                                 0x10000);
                ++i;
            }
        } else if (!IsLowSurrogate(c)) {
            result.push_back(c.unicode());
        }
    }
    result.push_back(0);
    return result;
}

bool IsWideCharAt(const QString& S, int Index, bool AmbiguousWide)
{
    if (S.isEmpty() || Index < 1)
        return false;
    const UCS4String cps = UTF16ToUCS4(S);
    if (Index > int(cps.size()) - 1)
        return false;
    switch (GetEastAsianWidth(cps[Index - 1])) {
    case eaFullwidth:
    case eaWide:
        return true;
    case eaAmbiguous:
        return AmbiguousWide;
    default:
        return false;
    }
}
