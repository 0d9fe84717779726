#pragma once

#include <QString>

// The word and token rules of the SQL editor: what a double click selects, which token code
// assist completes and which word an accepted candidate replaces. Every position counts
// characters of one display row.

// Blank, ()%;.,+-<>{}[] both quotes, CR, LF and TAB.
bool IsMemoDelimiter(QChar c);

struct TqzWordSpan
{
    int Start = 0;
    int Length = 0;
};

// The word a double click at character index `index` selects: from the previous delimiter
// to the next one. None when the index is 0, the row is empty or the character just left of
// the index is a delimiter. A position past the row's end counts as an ordinary character.
bool MemoWordAt(const QString& row, int index, TqzWordSpan& span);

// The token before the caret that code assist completes, the caret standing at character
// index `caret`: qualified and quoted names stay whole, a token typed right after a dot ends
// with the dot, and a lone dot (after a blank, or in a CSV row after a quote or dot) is ".".
QString MemoCodeAssistToken(const QString& row, int caret);

// How many characters of the word around the caret lie left and right of it, for an accepted
// candidate to replace; the double quote counts as part of the word here.
void MemoAcceptWordExtent(const QString& row, int caret, int& left, int& right);
