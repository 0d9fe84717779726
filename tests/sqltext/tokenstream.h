#pragma once

// The token-preservation property of the formatter: formatted text must lex to the same
// tokens as the text it came from. Only the case of names and keywords (and of a literal's
// N or Q), the line breaks inside comments and the blanks that end a line comment may differ.

#include <QString>
#include <QStringList>

// The tokens that carry meaning, each as text to compare: no whitespace, names, numbers and
// binds in upper case.
QStringList ComparableTokens(const QString& text);

// Empty when both texts lex to the same tokens, else where they first differ.
QString TokenStreamDifference(const QString& before, const QString& after);
