#include "sqltext/format/formattext.h"

#include "sqltext/qzreserve.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace sqlformat {

namespace {

// A number that ends in "e" or "E" (1e, 1.5E, .5e, 1.e): a sign and digits behind it would make
// its exponent.
bool endsWithExponentMark(QStringView tail)
{
    qsizetype i = tail.size() - 1;
    if (i < 1 || (tail[i] != u'e' && tail[i] != u'E'))
        return false;
    --i;
    if (tail[i] == u'.')
        return i > 0 && isDigit(tail[i - 1].unicode());
    if (!isDigit(tail[i].unicode()))
        return false;
    while (i > 0 && isDigit(tail[i - 1].unicode()))
        --i;
    return i == 0 || !IsSqlIdentifierChar(tail[i - 1]);
}

// A SQL*Plus substitution (&name): a full stop behind it would end its name.
bool endsWithSubstitution(QStringView tail)
{
    qsizetype i = tail.size();
    while (i > 0 && IsSqlIdentifierChar(tail[i - 1]))
        --i;
    return i > 0 && i < tail.size() && tail[i - 1] == u'&';
}

} // namespace

void adviseHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}
// True when `next`, written right behind `tail` with nothing between, would not lex as the
// tokens they are now: two names would make one, "-" and "-" a comment, two literals one
// literal with a doubled quote, and so on.
Q_NEVER_INLINE bool wouldJoin(QStringView tail, QStringView next)
{
    if (tail.isEmpty() || next.isEmpty())
        return false;
    const char16_t a = tail.back().unicode();
    const char16_t b = next.front().unicode();
    if (isWhite(a) || isWhite(b))
        return false;
    if (unsigned((b | 0x20) - u'a') < 26u) // an ASCII letter runs only into a name, bind or substitution
        return a == u':' || a == u'&' || IsSqlIdentifierChar(QChar(a));
    if (IsSqlIdentifierChar(QChar(b)) && (IsSqlIdentifierChar(QChar(a)) || a == u':' || a == u'&'))
        return true; // names, numbers, binds, substitutions
    if (a == b && (a == u'\'' || a == u'"' || a == u'-' || a == u'|' || a == u'*' || a == u'.' || a == u'<' ||
                   a == u'>' || a == u'&'))
        return true;
    switch (b) {
    case u'=':
        return a == u'<' || a == u'>' || a == u'!' || a == u'^' || a == u'~' || a == u':';
    case u'>':
        return a == u'<' || a == u'=';
    case u'*':
        return a == u'/';
    case u'.':
        return isDigit(a) || endsWithSubstitution(tail); // 5. and &name.
    case u')':
        return a == u'+' && tail.size() >= 2 && tail[tail.size() - 2] == u'('; // (+)
    case u'+':
        if (a == u'(' && next.size() >= 2 && next[1] == u')')
            return true;
        return endsWithExponentMark(tail);
    case u'-':
        return endsWithExponentMark(tail);
    case u'\'': {
        // N'..', q'..', nq'..'
        qsizetype start = tail.size();
        while (start > 0 && IsSqlIdentifierChar(tail[start - 1]))
            --start;
        const QStringView word = tail.mid(start);
        return word.compare(u"n", Qt::CaseInsensitive) == 0 || word.compare(u"q", Qt::CaseInsensitive) == 0 ||
               word.compare(u"nq", Qt::CaseInsensitive) == 0;
    }
    default:
        break;
    }
    if (isDigit(b))
        return a == u'.'; // .5
    return false;
}
} // namespace sqlformat
