#pragma once
// Find in one block of text: case folding, whole words and skipping of line breaks and
// blanks inside a match, forwards or backwards from a selection.

#include <QString>
#include <QtGlobal>

enum TSearchOption : quint16 {
    sfrDown = 1,
    sfrMatchCase = 2,
    sfrWholeWord = 4,
    sfrNoMatchZenkaku = 8,
    sfrReplace = 16,
    sfrReplaceAll = 32,
    sfrReplaceConfirm = 64,
    sfrIncludeCRLF = 128,
    sfrIncludeSpace = 256,
    sfrWholeFile = 512,
};
using TSearchOptions = quint16;

struct TSearchSelection
{
    int SelStart = 0;
    int SelLength = 0;
};

// The block ends at its first #0 or its end. On a match Sel becomes the matched span.
bool FindInBuffer(const QString& Buffer, TSearchSelection& Sel, const QString& SearchText,
                  TSearchOptions Options);
// The offset of the match, or -1.
int MatchInBuffer(const QString& Buffer, TSearchSelection& Sel, const QString& SearchText,
                  TSearchOptions Options);
bool IsSearchFoldChar(const QString& S);
bool IsSearchWordDelimiter(QChar C);
// The pinned byte-era rule of backward search without fullwidth matching: a halfwidth
// voiced mark (U+00DE, U+00DF) after one of these characters is stepped over with it.
bool IsVoicedMarkPair(QChar Prev, QChar C);
