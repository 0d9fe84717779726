/*
 * Turns numbers and date-times into text and reads zoned date-times back. The functions ending in
 * Chars write to the caller's buffer without a terminating zero and return the length; NumberText
 * and DateTimeText wrap them with a local buffer. When ShortGeneralText or DateTimeTextChars
 * returns 0, the caller falls back to Qt's own formatting. ZonedDateTimeText and
 * ZonedDateTimeFromText share the region names that RegionName and RegionTimeZone translate.
 */
#include "platform/db/qzvaluetext.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstring>

namespace qzdb {

namespace {

constexpr int kDigits = 15;

bool IsWholeNumber(double value)
{
    // Below 1e15 a whole value fits qint64 and has at most 15 digits, so writing it as an integer
    // loses nothing. Negative zero passes too and comes out as "0".
    return std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15;
}

// The "%.15g" form written from the shortest digits that read back as the value: for a normal
// double (17 significant digits) those, when 15 or fewer, are the value rounded to 15 digits,
// with no tie to break. Writes nothing and gives 0 for a value that needs more digits, or is
// subnormal, zero or not finite.
int ShortGeneralText(double value, char* out)
{
    // Subnormal numbers hold fewer digits than that: their shortest form can be shorter than
    // the 15-digit rounding.
    if (std::fpclassify(value) != FP_NORMAL)
        return 0;
    char scientific[32];
    const std::to_chars_result written =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
    if (written.ec != std::errc())
        return 0;
    const char* at = scientific;
    const char* end = written.ptr;
    const bool negative = *at == '-';
    if (negative)
        ++at;
    char digits[20];
    int count = 0;
    for (; at < end && *at != 'e'; ++at)
        if (*at != '.' && count < static_cast<int>(sizeof digits))
            digits[count++] = *at;
    // 0.1 + 0.2 stops here: its shortest form, 0.30000000000000004, has 17 digits.
    if (count > kDigits)
        return 0;
    // The exponent after "e" and its sign; to_chars writes no terminating zero.
    int exponent = 0;
    const bool negativeExponent = at + 1 < end && at[1] == '-';
    // at + 2 skips the "e" and the sign, which to_chars writes for positive exponents as well.
    for (const char* e = at + 2; e < end; ++e)
        exponent = exponent * 10 + (*e - '0');
    if (negativeExponent)
        exponent = -exponent;
    // These are the limits of "%.15g": 0.00012 has exponent -4 and is written out, 0.000012
    // becomes "1.2e-05".
    if (exponent < -4 || exponent >= kDigits) {
        // Exponent form: the shortest form is written that way already.
        const int size = static_cast<int>(end - scientific);
        std::memcpy(out, scientific, static_cast<size_t>(size));
        return size;
    }
    char* o = out;
    if (negative)
        *o++ = '-';
    if (exponent < 0) {
        *o++ = '0';
        *o++ = '.';
        // For 0.0025 the digits are "25" and the exponent is -3: the loop adds two zeros after
        // "0." and the digits follow.
        for (int i = -1; i > exponent; --i)
            *o++ = '0';
        std::memcpy(o, digits, static_cast<size_t>(count));
        o += count;
    } else {
        // For 12.5 the digits are "125" and the exponent is 1: two digits go before the point and
        // the remaining one after it. Where the digits run out before the point, zeros fill the
        // places.
        for (int i = 0; i <= exponent; ++i)
            *o++ = i < count ? digits[i] : '0';
        if (count > exponent + 1) {
            *o++ = '.';
            std::memcpy(o, digits + exponent + 1, static_cast<size_t>(count - exponent - 1));
            o += count - exponent - 1;
        }
    }
    return static_cast<int>(o - out);
}

// Takes 0 to 99 only; a larger value would give a first character beyond '9'.
char* TwoDigits(char* out, int value)
{
    *out++ = static_cast<char>('0' + value / 10);
    *out++ = static_cast<char>('0' + value % 10);
    return out;
}

} // namespace

QString NumberText(double value)
{
    char text[kValueTextChars];
    return QString::fromLatin1(text, NumberTextChars(value, text));
}

int NumberTextChars(double value, char* out)
{
    // Zero has to be caught here, because ShortGeneralText gives 0 for it.
    if (IsWholeNumber(value))
        return IntegerTextChars(static_cast<qint64>(value), out);
    if (const int size = ShortGeneralText(value, out))
        return size;
    // Rare: more than 15 digits to round (a tie is broken away from zero), or not finite.
    const QByteArray text = QString::number(value, 'g', kDigits).toLatin1();
    std::memcpy(out, text.constData(), static_cast<size_t>(text.size()));
    return static_cast<int>(text.size());
}

// The buffer must hold kValueTextChars characters, since that is the limit to_chars is given.
int IntegerTextChars(qint64 value, char* out)
{
    return static_cast<int>(std::to_chars(out, out + kValueTextChars, value).ptr - out);
}

QString DateTimeText(const QDateTime& value)
{
    char text[kValueTextChars];
    if (const int size = DateTimeTextChars(value, text))
        return QString::fromLatin1(text, size);
    // Reached for years outside 1000 to 9999 and for invalid values, which toString turns into an
    // empty text.
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("yyyy/MM/dd"));
    return value.toString(QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

int DateTimeTextChars(const QDateTime& value, char* out)
{
    const QDate date = value.date();
    const QTime time = value.time();
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    // Years of four digits; any other goes the way of QDateTime::toString.
    if (!date.isValid() || year < 1000 || year > 9999)
        return 0;
    char* o = out;
    // The year is written as two pairs, 2024 as 20 and 24, which is why it must have four digits.
    o = TwoDigits(o, year / 100);
    o = TwoDigits(o, year % 100);
    *o++ = '/';
    o = TwoDigits(o, month);
    *o++ = '/';
    o = TwoDigits(o, day);
    // Midnight leaves only the date. Milliseconds are never written but count in this comparison,
    // so half a second past midnight gives " 0:00:00".
    if (time == QTime(0, 0))
        return static_cast<int>(o - out);
    *o++ = ' ';
    const int hour = time.hour();
    // The hour has no leading zero, to match the "H" of the fallback format.
    if (hour >= 10)
        *o++ = static_cast<char>('0' + hour / 10);
    *o++ = static_cast<char>('0' + hour % 10);
    *o++ = ':';
    o = TwoDigits(o, time.minute());
    *o++ = ':';
    o = TwoDigits(o, time.second());
    return static_cast<int>(o - out);
}

QDateTime ZonedDateTimeFromText(const QString& text, const QDateTime& zoneOf)
{
    static const char* const formats[] = {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd H:mm:ss.zzz", "yyyy/MM/dd H:mm",
                                          "yyyy/MM/dd",         "yyyy-MM-dd H:mm:ss",     "yyyy-MM-dd"};
    const auto wallTime = [](const QString& part) {
        // fromString must match the whole text, so each layout, with or without seconds, needs its
        // own entry.
        for (const char* format : formats) {
            const QDateTime value = QDateTime::fromString(part, QString::fromLatin1(format));
            if (value.isValid())
                return value;
        }
        return QDateTime();
    };
    const auto inZoneOf = [](const QDateTime& wall, const QDateTime& zoned) {
        if (zoned.timeSpec() == Qt::TimeZone)
            return QDateTime(wall.date(), wall.time(), zoned.timeZone());
        // Any value without a named zone lends only its UTC offset, so no daylight-saving rule
        // applies to the result.
        return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, zoned.offsetFromUtc());
    };
    const QString trimmed = text.trimmed();
    // The text without a zone is tried first: in "2024/01/02 3:04:05" the last blank stands before
    // the time, not before a zone.
    if (const QDateTime value = wallTime(trimmed); value.isValid())
        return inZoneOf(value, zoneOf);
    // The zone after the last blank: "+09:00", "-03:30" or a region.
    const qsizetype blank = trimmed.lastIndexOf(u' ');
    if (blank < 0)
        return {};
    const QDateTime value = wallTime(trimmed.left(blank).trimmed());
    if (!value.isValid())
        return {};
    const QString name = trimmed.mid(blank + 1);
    static const QRegularExpression offset(QStringLiteral("^([+-])(\\d{1,2}):(\\d{2})$"));
    if (const QRegularExpressionMatch match = offset.match(name); match.hasMatch()) {
        // "-03:30" gives (3 * 60 + 30) * 60 = 12600 seconds, negated below.
        const int seconds = (match.captured(2).toInt() * 60 + match.captured(3).toInt()) * 60;
        return QDateTime(value.date(), value.time(), Qt::OffsetFromUTC,
                         match.captured(1) == u"-" ? -seconds : seconds);
    }
    const QTimeZone region = RegionTimeZone(name);
    // An unknown region gives an invalid QDateTime, as unreadable text does above.
    return region.isValid() ? QDateTime(value.date(), value.time(), region) : QDateTime();
}

namespace {

const QByteArray kUtcRegion = QByteArrayLiteral("Etc/UTC");

} // namespace

// The counterpart of RegionName: "UTC" in any case becomes the "Etc/UTC" id and is turned back
// there, so the name survives a round trip.
QTimeZone RegionTimeZone(const QString& region)
{
    return QTimeZone(region.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 ? kUtcRegion
                                                                                    : region.toLatin1());
}

QString RegionName(const QTimeZone& zone)
{
    const QByteArray id = zone.id();
    return id == kUtcRegion ? QStringLiteral("UTC") : QString::fromLatin1(id);
}

QString ZonedDateTimeText(const QDateTime& value)
{
    if (value.timeSpec() == Qt::TimeZone)
        return DateTimeText(value) + u' ' + RegionName(value.timeZone());
    // The sign is written separately, so the parts come from the absolute offset: 20700 seconds
    // are 345 minutes, written "+05:45".
    const int minutes = std::abs(value.offsetFromUtc()) / 60;
    return DateTimeText(value) + QStringLiteral(" %1%2:%3")
                                     .arg(value.offsetFromUtc() < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                     .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                     .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace qzdb
