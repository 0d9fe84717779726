/*
 * Finds word limits in one display row by scanning outwards from a position until a delimiter. The
 * three scans share one delimiter set but exempt different characters from it: none for a double
 * click, the dot and double quote for a code-assist token, the double quote alone for the word a
 * candidate replaces.
 */
#include "sqleditor/qzmemowords.h"

namespace {

// Without a third argument b is the null character, which is not in the set, so only a is exempt.
bool IsDelimiterExcept(QChar c, QChar a, QChar b = QChar())
{
    return c != a && c != b && IsMemoDelimiter(c);
}

// Past the row's end a position holds an ordinary character.
QChar CharAt(const QString& row, int index)
{
    return index >= 0 && index < row.size() ? row.at(index) : QChar(u'x');
}

} // namespace

bool IsMemoDelimiter(QChar c)
{
    static const QString delimiters = QStringLiteral(" ()%;.,+-<>{}[]\"'\r\n\t");
    return delimiters.contains(c);
}

bool MemoWordAt(const QString& row, int index, TqzWordSpan& span)
{
    if (index <= 0 || row.isEmpty())
        return false;
    if (IsMemoDelimiter(CharAt(row, index - 1)))
        return false;
    // In "a bcd" with index 3 the scan starts at 2, stops at the blank before it and runs to 5:
    // Start 2, Length 3.
    int start = index - 1;
    while (start > 0 && !IsMemoDelimiter(CharAt(row, start - 1)))
        --start;
    int end = start;
    while (end < row.size() && !IsMemoDelimiter(row.at(end)))
        ++end;
    span.Start = start;
    span.Length = end - start;
    return true;
}

QString MemoCodeAssistToken(const QString& row, int caret)
{
    // The examined character is the one just before the caret.
    const int k = caret - 1;
    if (k < 0 || row.isEmpty() || k >= row.size())
        return {};
    const QChar l = row.at(k);
    const QChar p = k > 0 ? row.at(k - 1) : QChar(u' ');
    const QChar dot(u'.');
    if ((p.isSpace() || p.unicode() < 32) && l == dot)
        return QStringLiteral(".");
    if (row.contains(QLatin1String("csv"), Qt::CaseInsensitive) &&
        (p == QLatin1Char('"') || p == QLatin1Char('\'') || p == dot) && l == dot)
        return QStringLiteral(".");
    // A dot may end the token but a double quote may not, so right after a closing quote the token
    // is empty.
    if (l != dot && IsDelimiterExcept(l, dot))
        return {};
    // In "where emp.na" with the caret at 12 the scan passes the dot and stops at the blank:
    // "emp.na".
    int start = k;
    while (start > 0 && !IsDelimiterExcept(row.at(start - 1), dot, QLatin1Char('"')))
        --start;
    return row.mid(start, k - start + 1);
}

void MemoAcceptWordExtent(const QString& row, int caret, int& left, int& right)
{
    // The dot ends the word here, unlike in the token: in "emp.na" with the caret at 6, left is 2,
    // so the qualifier stays.
    const auto delimiter = [](QChar c) { return IsDelimiterExcept(c, QLatin1Char('"')); };
    const int at = std::min<int>(std::max(caret, 0), row.size());
    right = 0;
    while (at + right < row.size() && !delimiter(row.at(at + right)))
        ++right;
    left = 0;
    while (at - left > 0 && !delimiter(row.at(at - left - 1)))
        ++left;
}
