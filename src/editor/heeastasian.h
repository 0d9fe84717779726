#pragma once
// Character cells of East Asian text: width classes, combining marks and surrogates.

#include <QString>
#include <QtGlobal>

#include <vector>

enum TEastAsianWidth : quint8 {
    eaNeutral = 0,
    eaFullwidth = 1,
    eaHalfwidth = 2,
    eaWide = 3,
    eaNarrow = 4,
    eaAmbiguous = 5,
};

// Code points, ending with one 0 element (empty for an empty text).
using UCS4String = std::vector<quint32>;

bool IsDBCSCharset(quint8 Charset);
bool IsCJKLocale(quint32 LCID);
// The user's default locale as a Windows locale id, read once.
quint32 UserDefaultLocale();

// Unicode 5.1.0 classes; unlisted ideograph planes 2 and 3 are W, planes 15 and 16 N.
TEastAsianWidth GetEastAsianWidth(quint32 CodePoint);
bool IsCombiningChar(quint32 CodePoint);

inline bool IsHighSurrogate(QChar C)
{
    return C.unicode() >= 0xD800 && C.unicode() <= 0xDBFF;
}
inline bool IsLowSurrogate(QChar C)
{
    return C.unicode() >= 0xDC00 && C.unicode() <= 0xDFFF;
}

// 1 high, 2 low, 0 otherwise or outside the text. P is null-terminated; Index from 0.
int SurrogateKindAt(const QChar* P, int Index);
// The same with a 1-based index into S.
int SurrogateKindAtIndex(const QString& S, int Index);

UCS4String UTF16ToUCS4(const QString& S);
// Whether code point number Index (1-based) of S takes two cells.
bool IsWideCharAt(const QString& S, int Index, bool AmbiguousWide);
