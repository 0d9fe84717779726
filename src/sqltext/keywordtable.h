#pragma once
// Lookup of a word in a small table of upper-case ASCII keywords, without regard to case.

#include <QStringView>

#include <cstddef>
#include <cstring>

// The entry (with a `text` member) whose keyword is `word`, or null. Words that are not
// plain ASCII letters, or shorter than two, match nothing.
template <class Entry, std::size_t N> const Entry* FindKeyword(QStringView word, const Entry (&table)[N])
{
    constexpr qsizetype kLongest = 15;
    const qsizetype length = word.size();
    if (length < 2 || length > kLongest)
        return nullptr;
    char upper[kLongest + 1] = {};
    for (qsizetype i = 0; i < length; ++i) {
        char16_t c = word[i].unicode();
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
        else if (c < u'A' || c > u'Z')
            return nullptr;
        upper[i] = static_cast<char>(c);
    }
    for (const Entry& entry : table) {
        if (entry.text[0] == upper[0] && std::strcmp(entry.text, upper) == 0)
            return &entry;
    }
    return nullptr;
}
