#pragma once

#include <QStringList>
#include <QStringView>

// The built-in list of Oracle SQL and PL/SQL reserved words, keywords and built-in function
// names. The formatter decides keyword case by it, and it is the default word list that the
// SQL editors highlight.

inline constexpr int ReservedWordCount = 967;

// Appends the built-in words to the list in their fixed order (alphabetical, "_" before the
// letters). The list is not cleared first.
void FillReservedWords(QStringList& list);

// True when the word is one of the built-in words, compared without regard to case.
bool IsReservedWord(QStringView word);
