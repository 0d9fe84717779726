#pragma once

// Quick checks of statement text that each statement passes through: a case-blind search for
// an ASCII word (Qt's case-insensitive search folds every character of the text), and whether
// two texts are one and the same.

#include <QString>
#include <QStringView>

namespace sample {

// Whether `text` holds `word` (ASCII, upper case) in any mix of cases.
inline bool ContainsCaseless(QStringView text, QLatin1String word)
{
    const qsizetype n = word.size();
    if (n == 0)
        return true;
    const char* w = word.data();
    const char16_t first = static_cast<unsigned char>(w[0]);
    const char16_t firstLower = first >= u'A' && first <= u'Z' ? static_cast<char16_t>(first + 32) : first;
    for (qsizetype i = 0; i + n <= text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != first && c != firstLower)
            continue;
        qsizetype k = 1;
        for (; k < n; ++k) {
            char16_t t = text[i + k].unicode();
            if (t >= u'a' && t <= u'z')
                t = static_cast<char16_t>(t - 32);
            if (t != static_cast<unsigned char>(w[k]))
                break;
        }
        if (k == n)
            return true;
    }
    return false;
}

// Whether two texts are the very same characters in memory, as a statement run again brings
// its text and its binds' names: no character is compared.
inline bool SameTextData(const QString& a, const QString& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace sample
