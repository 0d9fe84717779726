/*
 * Turns a date mask into per-character bounds and a table of where each number starts, then checks
 * and reads values against those alone. FromMask fills them once per mask. Read changes nothing in
 * the object, so one mask serves many values. Both give an empty result, not a partial one, for
 * whatever they do not cover.
 */
#include "platform/db/standins/sqlldrdates.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

std::optional<TLoaderDateMask> TLoaderDateMask::FromMask(const QString& mask)
{
    static const std::pair<const char*, Part> numbers[] = {{"YYYY", Year}, {"HH24", Hour}, {"MM", Month},
                                                           {"DD", Day},    {"MI", Minute}, {"SS", Second}};
    TLoaderDateMask result;
    const QString upper = mask.toUpper();
    qsizetype pos = 0;
    while (pos < upper.size()) {
        bool matched = false;
        for (const auto& [text, part] : numbers) {
            const QLatin1String word(text);
            if (QStringView(upper).mid(pos).startsWith(word)) {
                // A number given twice is refused, since m_at holds one place for each.
                if (result.m_at[part] >= 0)
                    return std::nullopt;
                // The place is counted in the value, not in the mask: HH24 is four characters of
                // the mask but two digits, so HH24:MI puts Minute at 3, not 5.
                result.m_at[part] = static_cast<qsizetype>(result.m_lowest.size());
                const size_t width = part == Year ? 4 : 2;
                result.m_lowest.insert(result.m_lowest.end(), width, u'0');
                result.m_highest.insert(result.m_highest.end(), width, u'9');
                pos += word.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const QChar c = upper.at(pos);
        if (!QStringLiteral(" -/:.,;").contains(c))
            return std::nullopt;
        result.m_lowest.push_back(c.unicode());
        result.m_highest.push_back(c.unicode());
        ++pos;
    }
    // The time parts may be missing, and Read then takes 0 for them; a date without year, month or
    // day is refused.
    if (result.m_at[Year] < 0 || result.m_at[Month] < 0 || result.m_at[Day] < 0)
        return std::nullopt;
    return result;
}

std::optional<QDateTime> TLoaderDateMask::Read(QStringView text) const
{
    const qsizetype length = static_cast<qsizetype>(m_lowest.size());
    if (text.size() != length)
        return std::nullopt;
    const char16_t* const chars = text.utf16();
    // Every character within its bounds: eight at a time where the machine has SSE2.
    qsizetype checked = 0;
#if defined(__SSE2__)
    if (length >= 8) {
        auto within = [&](qsizetype at) {
            auto load = [at](const char16_t* from) {
                return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
            };
            const __m128i c = load(chars);
            // Saturating subtraction leaves zero unless c is below the lowest or above the
            // highest: '/' (47) against a lowest of '0' (48) gives 1.
            const __m128i outside = _mm_or_si128(_mm_subs_epu16(load(m_lowest.data()), c),
                                                 _mm_subs_epu16(c, load(m_highest.data())));
            return _mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) == 0xFFFF;
        };
        for (; checked + 8 <= length; checked += 8)
            if (!within(checked))
                return std::nullopt;
        // The rest is checked by a block that overlaps the one before: ten characters are read as
        // 0 to 7, then 2 to 9.
        if (checked < length && !within(length - 8))
            return std::nullopt;
        checked = length;
    }
#endif
    for (; checked < length; ++checked)
        if (chars[checked] < m_lowest[checked] || chars[checked] > m_highest[checked])
            return std::nullopt;
    // Needs no test for digits, as the bounds have let nothing else through at these places.
    auto number = [&](Part part, int width, int absent) {
        if (m_at[part] < 0)
            return absent;
        int n = 0;
        for (const char16_t* c = chars + m_at[part]; c < chars + m_at[part] + width; ++c)
            n = n * 10 + (*c - u'0');
        return n;
    };
    const int year = number(Year, 4, 0);
    const int month = number(Month, 2, 1);
    const int day = number(Day, 2, 1);
    const int hour = number(Hour, 2, 0);
    const int minute = number(Minute, 2, 0);
    const int second = number(Second, 2, 0);
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested before it indexes kMonthDays.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kMonthDays[month - 1] + (month == 2 && QDate::isLeapYear(year) ? 1 : 0) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    // Days since 1970-01-01 in the proleptic Gregorian calendar, as QDate counts them.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // Years are counted from March, so a leap day comes last: 1970-01-01 has y 1969, era 4,
    // yearOfEra 369 and dayOfYear 306, which makes days 0.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const qint64 days =
        qint64(era) * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
    const qint64 seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}
