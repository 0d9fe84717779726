#include "platform/db/sample/samplefunctions.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sample {

// --- canonical forms ------------------------------------------------------------------------

namespace {

// "yyyy-MM-dd HH:mm:ss" and, with fraction, ".zzz000" written directly: QDateTime::toString
// reads its format on every call. Years outside 1-9999 are left to it; gives the size written.
template <typename Char> qsizetype writeCanonical(QDate date, QTime time, bool fraction, Char* text)
{
    if (!date.isValid() || !time.isValid())
        return 0;
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    if (year < 1 || year > 9999)
        return 0;
    auto put = [text](int at, int number, int digits) {
        for (int i = digits - 1; i >= 0; --i, number /= 10)
            text[at + i] = static_cast<Char>('0' + number % 10);
    };
    put(0, year, 4);
    text[4] = '-';
    put(5, month, 2);
    text[7] = '-';
    put(8, day, 2);
    text[10] = ' ';
    put(11, time.hour(), 2);
    text[13] = ':';
    put(14, time.minute(), 2);
    text[16] = ':';
    put(17, time.second(), 2);
    if (!fraction)
        return 19;
    text[19] = '.';
    put(20, time.msec(), 3);
    put(23, 0, 3);
    return 26;
}

bool writeCanonical(const QDateTime& value, bool fraction, QString& out)
{
    if (!value.isValid())
        return false;
    char16_t text[26];
    const qsizetype size = writeCanonical(value.date(), value.time(), fraction, text);
    if (size == 0)
        return false;
    out = QString(reinterpret_cast<const QChar*>(text), size);
    return true;
}

} // namespace

void CanonicalDateTimeUtf8(QDate date, QTime time, bool fraction, QByteArray& out)
{
    char text[26];
    const qsizetype size = writeCanonical(date, time, fraction, text);
    if (size > 0) {
        out.resize(size);
        std::memcpy(out.data(), text, static_cast<size_t>(size));
        return;
    }
    const QDateTime value(date, time, Qt::UTC);
    out = (fraction ? CanonicalTimestamp(value) : CanonicalDate(value)).toUtf8();
}

QString CanonicalDate(const QDateTime& value)
{
    QString text;
    if (writeCanonical(value, false, text))
        return text;
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CanonicalTimestamp(const QDateTime& value)
{
    QString text;
    if (writeCanonical(value, true, text))
        return text;
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000");
}

namespace {

// A text "yyyy-MM-dd HH:mm:ss" of a valid date: what CanonicalDate gives back unchanged.
bool isCanonicalDate(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return false;
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(value));
    if (sqlite3_value_bytes(value) != 19)
        return false;
    for (int i = 0; i < 19; ++i) {
        const char expected = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (expected == '0' ? (t[i] < '0' || t[i] > '9') : t[i] != expected)
            return false;
    }
    auto number = [t](int at, int digits) {
        int n = 0;
        for (int i = 0; i < digits; ++i)
            n = n * 10 + (t[at + i] - '0');
        return n;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2)).isValid() && number(0, 4) >= 1 &&
           QTime(number(11, 2), number(14, 2), number(17, 2)).isValid();
}

} // namespace

QDateTime FromCanonical(const QString& text)
{
    if (text.size() < 19 || text.at(4) != QLatin1Char('-') || text.at(10) != QLatin1Char(' '))
        return QDateTime();
    const QDate date(text.mid(0, 4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    int msec = 0;
    if (text.size() > 20 && text.at(19) == QLatin1Char('.'))
        msec = (text.mid(20, 3) + QStringLiteral("000")).left(3).toInt();
    const QTime time(text.mid(11, 2).toInt(), text.mid(14, 2).toInt(), text.mid(17, 2).toInt(), msec);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// --- intervals ------------------------------------------------------------------------------

QString IntervalLiteral(const QString& text, const QString& from, const QString& to, int leading)
{
    static const QStringList dayFields = {QStringLiteral("DAY"), QStringLiteral("HOUR"),
                                          QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    const QString body = (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) ? t.mid(1) : t;
    auto invalid = []() { return OraError(1867, QStringLiteral("the interval is invalid")); };
    const QString last = to.isEmpty() ? from : to;
    if (from == QLatin1String("YEAR") || from == QLatin1String("MONTH")) {
        qint64 months = 0;
        static const QRegularExpression number(QStringLiteral(R"(^\d+$)"));
        if (from == QLatin1String("YEAR") && last == QLatin1String("MONTH")) {
            static const QRegularExpression shape(QStringLiteral(R"(^(\d+)-(\d+)$)"));
            const QRegularExpressionMatch m = shape.match(body);
            if (!m.hasMatch() || m.captured(2).toInt() > 11)
                throw invalid();
            months = m.captured(1).toLongLong() * 12 + m.captured(2).toLongLong();
        } else if (last == from && number.match(body).hasMatch()) {
            months = body.toLongLong() * (from == QLatin1String("YEAR") ? 12 : 1);
        } else {
            throw invalid();
        }
        if (QString::number(months / 12).size() > leading && from == QLatin1String("YEAR"))
            throw OraError(1873, QStringLiteral("the leading precision of the interval is too small"));
        return IntervalText(OraInterval{true, negative ? -months : months, leading});
    }
    const int first = static_cast<int>(dayFields.indexOf(from));
    const int end = static_cast<int>(dayFields.indexOf(last));
    if (first < 0 || end < first)
        throw invalid();
    // The fields in order, each after its separator: "D HH:MI:SS.f".
    static const QRegularExpression parts(
        QStringLiteral(R"(^(\d+)(?: (\d+))?(?::(\d+))?(?::(\d+))?(?:\.(\d+))?$)"));
    const QRegularExpressionMatch m = parts.match(body);
    if (!m.hasMatch())
        throw invalid();
    QStringList values;
    for (int i = 1; i <= 4; ++i)
        if (m.capturedStart(i) >= 0)
            values << m.captured(i);
    if (values.size() != end - first + 1 || (m.capturedStart(5) >= 0 && last != QLatin1String("SECOND")))
        throw invalid();
    // The separators must match the fields: a day is followed by a blank, the others by ":".
    if (first == 0 && end > 0 && m.capturedStart(2) < 0)
        throw invalid();
    if (first > 0 && m.capturedStart(2) >= 0)
        throw invalid();
    static const qint64 unit[] = {86'400'000'000LL, 3'600'000'000LL, 60'000'000LL, 1'000'000LL};
    static const qint64 limit[] = {0, 23, 59, 59};
    qint64 micros = 0;
    for (int i = 0; i < values.size(); ++i) {
        const qint64 v = values[i].toLongLong();
        if (i > 0 && v > limit[first + i])
            throw OraError(1850 + first + i - 1,
                           first + i == 1   ? QStringLiteral("hour must be between 0 and 23")
                           : first + i == 2 ? QStringLiteral("minutes must be between 0 and 59")
                                            : QStringLiteral("seconds must be between 0 and 59"));
        micros += v * unit[first + i];
    }
    if (m.capturedStart(5) >= 0)
        micros += (m.captured(5) + QStringLiteral("000000")).left(6).toLongLong();
    if (QString::number(micros / unit[first]).size() > leading)
        throw OraError(1873, QStringLiteral("the leading precision of the interval is too small"));
    return IntervalText(OraInterval{false, negative ? -micros : micros, first == 0 ? leading : 2});
}

// --- numbers --------------------------------------------------------------------------------

QString OraNumberText(qint64 value)
{
    return QString::number(value);
}

QString OraNumberText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    if (value == 0)
        return QStringLiteral("0");
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    QString s;
    if (magnitude >= 15) {
        s = QString::number(value, 'g', 15);
        if (s.contains(QLatin1Char('e'))) {
            // Oracle writes up to 40 digits in full.
            const double rounded = std::stod(s.toStdString());
            s = QString::number(rounded, 'f', 0);
        }
        return s;
    }
    const int decimals = std::max(0, 14 - magnitude);
    s = QString::number(value, 'f', std::min(decimals, 40));
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

// A plain decimal read without QString's general conversion: [+-]digits[.digits] of at most
// 15 significant digits is exact as an integer over a power of ten, so the one division gives
// the nearest double, as toDouble does; 18 digits without a point is an exact integer. Anything
// else is left to the general reading.
bool ReadPlainNumber(QStringView text, PlainNumber& out)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    quint64 mantissa = 0;
    int digits = 0;
    int significant = 0;
    int fraction = -1; // digits after the point; -1 no point
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && fraction < 0 && digits > 0) {
            fraction = 0;
            continue;
        }
        if (c < u'0' || c > u'9')
            return false;
        if (significant > 0 || c != u'0')
            ++significant;
        if (significant > 18)
            return false;
        mantissa = mantissa * 10 + (c - u'0');
        ++digits;
        if (fraction >= 0)
            ++fraction;
    }
    if (digits == 0 || fraction == 0)
        return false;
    if (fraction < 0) {
        const qint64 whole = static_cast<qint64>(mantissa);
        out.integral = true;
        out.integer = negative ? -whole : whole;
        return true;
    }
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (significant > 15 || fraction > 22)
        return false;
    const double value = static_cast<double>(mantissa) / powers[fraction];
    out.integral = false;
    out.real = negative ? -value : value;
    return true;
}

QVariant ParseOraNumber(const QString& input)
{
    PlainNumber plain;
    if (ReadPlainNumber(input, plain))
        return plain.integral ? QVariant::fromValue<qlonglong>(plain.integer) : QVariant(plain.real);
    const QString text = input.trimmed();
    bool ok = false;
    if (!text.isEmpty() && !text.contains(QLatin1Char('x'), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("inf"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("nan"), Qt::CaseInsensitive)) {
        const qint64 i = text.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qlonglong>(i);
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
    }
    throw OraError(1722, QStringLiteral("invalid number"));
}

namespace {

// std::pow(10.0, n), the common exponents looked up.
double powerOfTen(int n)
{
    static const auto powers = [] {
        std::array<double, 39> table{};
        for (int i = 0; i < static_cast<int>(table.size()); ++i)
            table[static_cast<size_t>(i)] = std::pow(10.0, i);
        return table;
    }();
    return n >= 0 && n < static_cast<int>(powers.size()) ? powers[static_cast<size_t>(n)] : std::pow(10.0, n);
}

// Rounds (or truncates) to n decimal places on the decimal value, half away from zero.
double decimalRound(double x, int n, bool truncate)
{
    if (!std::isfinite(x) || x == 0)
        return x;
    // A value that already is the double nearest to a decimal of at most n places (and 15
    // digits) stays as it is, which is what the rounding below gives it.
    if (n >= 0 && n <= 15) {
        const double scale = powerOfTen(n);
        const double scaled = std::nearbyint(x * scale);
        if (std::fabs(scaled) < 1e15 && scaled / scale == x)
            return x;
    }
    const QString e = QString::number(std::fabs(x), 'e', 14); // d.dddddddddddddde+XX
    const int ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    const int point = e.mid(ePos + 1).toInt() + 1; // digits before the decimal point
    const int keep = point + n;
    double result;
    if (keep >= static_cast<int>(digits.size()))
        return x;
    if (keep < 0) {
        result = 0;
    } else {
        qint64 kept = keep == 0 ? 0 : digits.left(keep).toLongLong();
        if (!truncate && digits.at(keep).digitValue() >= 5)
            ++kept;
        result = n >= 0 ? kept / std::pow(10.0, n) : kept * std::pow(10.0, -n);
        if (n >= 0) {
            // Re-read through text so that 1.01 is the double nearest to 1.01.
            result = QString::number(result, 'g', 15).toDouble();
        }
    }
    return x < 0 ? -result : result;
}

int displayWidth(uint cp)
{
    // East Asian wide and fullwidth characters take two columns.
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) || (cp >= 0xAC00 && cp <= 0xD7A3) ||
        (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
        (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

const char* const monthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* const dayNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

struct FormatElement
{
    QString name; // upper-case element, or empty for literal text
    QString literal;
    int caseMode = 0; // 0 upper, 1 capitalised, 2 lower
    bool fill = true; // padding on (FM toggles it off)
};

std::vector<FormatElement> parseDateFormat(const QString& format)
{
    static const char* const elements[] = {
        "SSSSS", "SYYYY", "YYYY", "RRRR", "MONTH", "HH24", "HH12", "A.M.", "P.M.", "FF1", "FF2", "FF3",
        "FF4",   "FF5",   "FF6",  "FF7",  "FF8",   "FF9",  "YYY",  "MON",  "DDD",  "DAY", "TZR", "TZH",
        "TZM",   "TZD",   "YY",   "RR",   "MM",    "DD",   "DY",   "HH",   "MI",   "SS",  "FF",  "AM",
        "PM",    "FM",    "WW",   "IW",   "CC",    "RM",   "Y",    "D",    "J",    "Q",   "W",   "X"};
    std::vector<FormatElement> out;
    bool fill = true;
    int i = 0;
    const int n = format.size();
    while (i < n) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"')) {
            const int close = format.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            FormatElement lit;
            lit.literal = format.mid(i + 1, close - i - 1);
            out.push_back(lit);
            i = close + 1;
            continue;
        }
        if (!c.isLetter()) {
            if (QStringLiteral("-/,.;: ").contains(c)) {
                FormatElement lit;
                lit.literal = QString(c);
                out.push_back(lit);
                ++i;
                continue;
            }
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
        bool matched = false;
        for (const char* element : elements) {
            const int len = static_cast<int>(strlen(element));
            if (format.mid(i, len).compare(QLatin1String(element), Qt::CaseInsensitive) == 0) {
                const QString name = QString::fromLatin1(element);
                if (name == QLatin1String("FM")) {
                    fill = !fill;
                } else {
                    FormatElement el;
                    el.name = name;
                    el.fill = fill;
                    const QString written = format.mid(i, len);
                    if (written.size() > 1 && written.at(0).isUpper() && written.at(1).isLower())
                        el.caseMode = 1;
                    else if (written.at(0).isLower())
                        el.caseMode = 2;
                    out.push_back(el);
                }
                i += len;
                matched = true;
                break;
            }
        }
        if (!matched)
            throw OraError(1821, QStringLiteral("date format not recognized"));
    }
    return out;
}

QString applyCase(const QString& upper, int mode)
{
    if (mode == 0)
        return upper;
    const QString lower = upper.toLower();
    if (mode == 2)
        return lower;
    return lower.left(1).toUpper() + lower.mid(1);
}

QString pad(int value, int width, bool fill)
{
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : QString::number(value);
}

} // namespace

QString FormatDateTime(const QDateTime& value, const QString& format, int fractionDigits)
{
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    for (const FormatElement& el : parseDateFormat(format)) {
        if (el.name.isEmpty()) {
            out += el.literal;
            continue;
        }
        const QString& e = el.name;
        if (e == QLatin1String("YYYY") || e == QLatin1String("RRRR") || e == QLatin1String("SYYYY"))
            out += pad(d.year(), 4, el.fill);
        else if (e == QLatin1String("YYY"))
            out += pad(d.year() % 1000, 3, el.fill);
        else if (e == QLatin1String("YY") || e == QLatin1String("RR"))
            out += pad(d.year() % 100, 2, el.fill);
        else if (e == QLatin1String("Y"))
            out += QString::number(d.year() % 10);
        else if (e == QLatin1String("CC"))
            out += pad((d.year() + 99) / 100, 2, el.fill);
        else if (e == QLatin1String("Q"))
            out += QString::number((d.month() + 2) / 3);
        else if (e == QLatin1String("MM"))
            out += pad(d.month(), 2, el.fill);
        else if (e == QLatin1String("MON"))
            out += applyCase(QString::fromLatin1(monthNames[d.month() - 1]).left(3), el.caseMode);
        else if (e == QLatin1String("MONTH")) {
            QString m = applyCase(QString::fromLatin1(monthNames[d.month() - 1]), el.caseMode);
            out += el.fill ? m.leftJustified(9) : m;
        } else if (e == QLatin1String("RM")) {
            static const char* const roman[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                                "VII", "VIII", "IX",  "X",  "XI", "XII"};
            QString m = applyCase(QString::fromLatin1(roman[d.month() - 1]), el.caseMode);
            out += el.fill ? m.leftJustified(4) : m;
        } else if (e == QLatin1String("DD"))
            out += pad(d.day(), 2, el.fill);
        else if (e == QLatin1String("DDD"))
            out += pad(d.dayOfYear(), 3, el.fill);
        else if (e == QLatin1String("D"))
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (e == QLatin1String("DY"))
            out += applyCase(QString::fromLatin1(dayNames[d.dayOfWeek() % 7]).left(3), el.caseMode);
        else if (e == QLatin1String("DAY")) {
            QString name = applyCase(QString::fromLatin1(dayNames[d.dayOfWeek() % 7]), el.caseMode);
            out += el.fill ? name.leftJustified(9) : name;
        } else if (e == QLatin1String("J"))
            out += QString::number(d.toJulianDay());
        else if (e == QLatin1String("WW"))
            out += pad((d.dayOfYear() - 1) / 7 + 1, 2, el.fill);
        else if (e == QLatin1String("IW"))
            out += pad(d.weekNumber(), 2, el.fill);
        else if (e == QLatin1String("W"))
            out += QString::number((d.day() - 1) / 7 + 1);
        else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            const int h = t.hour() % 12;
            out += pad(h == 0 ? 12 : h, 2, el.fill);
        } else if (e == QLatin1String("HH24"))
            out += pad(t.hour(), 2, el.fill);
        else if (e == QLatin1String("MI"))
            out += pad(t.minute(), 2, el.fill);
        else if (e == QLatin1String("SS"))
            out += pad(t.second(), 2, el.fill);
        else if (e == QLatin1String("SSSSS"))
            out += pad(t.msecsSinceStartOfDay() / 1000, 5, el.fill);
        else if (e.startsWith(QLatin1String("FF"))) {
            if (fractionDigits <= 0)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            const int digits = e.size() == 3 ? e.at(2).digitValue() : fractionDigits;
            const QString micro =
                QStringLiteral("%1").arg(t.msec() * 1000, 6, 10, QLatin1Char('0')) + QStringLiteral("000");
            out += micro.left(digits);
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            out += applyCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), el.caseMode);
        else if (e == QLatin1String("A.M.") || e == QLatin1String("P.M."))
            out += applyCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), el.caseMode);
        else if (e == QLatin1String("X"))
            out += QLatin1Char('.');
        else if (e == QLatin1String("TZR") || e == QLatin1String("TZH") || e == QLatin1String("TZM")) {
            // Qt keeps an offset of zero as UTC.
            if (value.timeSpec() != Qt::OffsetFromUTC && value.timeSpec() != Qt::UTC)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            const int offset = value.offsetFromUtc();
            const int a = std::abs(offset);
            const QString hh = QStringLiteral("%1%2")
                                   .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                   .arg(a / 3600, 2, 10, QLatin1Char('0'));
            const QString mm = QStringLiteral("%1").arg((a % 3600) / 60, 2, 10, QLatin1Char('0'));
            if (e == QLatin1String("TZR"))
                out += hh + QLatin1Char(':') + mm;
            else if (e == QLatin1String("TZH"))
                out += hh;
            else
                out += mm;
        } else {
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
    }
    return out;
}

QDateTime ParseDateTime(const QString& input, const QString& format, const QDateTime& now)
{
    int year = now.date().year(), month = now.date().month(), day = 1;
    int hour = 0, minute = 0, second = 0, micro = 0;
    bool pm = false, meridian = false, hour12 = false;
    int offsetSeconds = 0;
    bool hasOffset = false;
    const int n = input.size();
    int i = 0;
    auto skipSpaces = [&] {
        while (i < n && input.at(i).isSpace())
            ++i;
    };
    auto readNumber = [&](int maxDigits) {
        skipSpaces();
        int start = i;
        bool negative = false;
        if (i < n && (input.at(i) == QLatin1Char('-') || input.at(i) == QLatin1Char('+')) && maxDigits >= 4) {
            negative = input.at(i) == QLatin1Char('-');
            ++i;
            start = i;
        }
        while (i < n && i - start < maxDigits && input.at(i).isDigit())
            ++i;
        if (i == start)
            throw OraError(1858,
                           QStringLiteral("a non-numeric character was found where a numeric was expected"));
        const int v = input.mid(start, i - start).toInt();
        return negative ? -v : v;
    };
    for (const FormatElement& el : parseDateFormat(format)) {
        if (el.name.isEmpty()) {
            // Punctuation in the picture matches any punctuation (or none) in the input.
            skipSpaces();
            if (el.literal.trimmed().isEmpty())
                continue;
            if (i < n && !input.at(i).isLetterOrNumber()) {
                ++i;
            } else if (el.literal.size() > 1 || el.literal.at(0).isLetterOrNumber()) {
                if (input.mid(i, el.literal.size()).compare(el.literal, Qt::CaseInsensitive) != 0)
                    throw OraError(1861, QStringLiteral("literal does not match format string"));
                i += el.literal.size();
            }
            continue;
        }
        const QString& e = el.name;
        if (e == QLatin1String("YYYY") || e == QLatin1String("SYYYY") || e == QLatin1String("RRRR")) {
            const int start = i;
            year = readNumber(4);
            if (e == QLatin1String("RRRR") && i - start <= 2) {
                const int cur = now.date().year();
                year = (cur / 100) * 100 + year;
                if (year % 100 >= 50 && cur % 100 < 50)
                    year -= 100;
                else if (year % 100 < 50 && cur % 100 >= 50)
                    year += 100;
            }
        } else if (e == QLatin1String("YY") || e == QLatin1String("RR")) {
            skipSpaces();
            const int start = i;
            const int v = readNumber(4);
            if (i - start > 2) {
                year = v;
            } else if (e == QLatin1String("YY")) {
                year = (now.date().year() / 100) * 100 + v;
            } else {
                const int cur = now.date().year();
                year = (cur / 100) * 100 + v;
                if (v >= 50 && cur % 100 < 50)
                    year -= 100;
                else if (v < 50 && cur % 100 >= 50)
                    year += 100;
            }
        } else if (e == QLatin1String("MM")) {
            month = readNumber(2);
            if (month < 1 || month > 12)
                throw OraError(1843, QStringLiteral("not a valid month"));
        } else if (e == QLatin1String("MON") || e == QLatin1String("MONTH")) {
            skipSpaces();
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                const QString full = QString::fromLatin1(monthNames[m]);
                if (input.mid(i, full.size()).compare(full, Qt::CaseInsensitive) == 0) {
                    month = m + 1;
                    i += full.size();
                    found = true;
                } else if (input.mid(i, 3).compare(full.left(3), Qt::CaseInsensitive) == 0) {
                    month = m + 1;
                    i += 3;
                    found = true;
                }
            }
            if (!found)
                throw OraError(1843, QStringLiteral("not a valid month"));
        } else if (e == QLatin1String("DD")) {
            day = readNumber(2);
            if (day < 1 || day > 31)
                throw OraError(1847, QStringLiteral("day of month must be between 1 and last day of month"));
        } else if (e == QLatin1String("DY") || e == QLatin1String("DAY")) {
            skipSpaces();
            while (i < n && input.at(i).isLetter())
                ++i;
        } else if (e == QLatin1String("HH24")) {
            hour = readNumber(2);
            if (hour > 23)
                throw OraError(1850, QStringLiteral("hour must be between 0 and 23"));
        } else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            hour = readNumber(2);
            hour12 = true;
            if (hour < 1 || hour > 12)
                throw OraError(1849, QStringLiteral("hour must be between 1 and 12"));
        } else if (e == QLatin1String("MI")) {
            minute = readNumber(2);
            if (minute > 59)
                throw OraError(1851, QStringLiteral("minutes must be between 0 and 59"));
        } else if (e == QLatin1String("SS")) {
            second = readNumber(2);
            if (second > 59)
                throw OraError(1852, QStringLiteral("seconds must be between 0 and 59"));
        } else if (e == QLatin1String("SSSSS")) {
            const int s = readNumber(5);
            hour = s / 3600;
            minute = s % 3600 / 60;
            second = s % 60;
        } else if (e.startsWith(QLatin1String("FF"))) {
            const int start = i;
            while (i < n && input.at(i).isDigit() && i - start < 9)
                ++i;
            micro = (input.mid(start, i - start) + QStringLiteral("000000")).left(6).toInt();
        } else if (e == QLatin1String("X")) {
            if (i < n && input.at(i) == QLatin1Char('.'))
                ++i;
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM") || e == QLatin1String("A.M.") ||
                   e == QLatin1String("P.M.")) {
            skipSpaces();
            meridian = true;
            const QString rest = input.mid(i, 4).toUpper();
            if (rest.startsWith(QLatin1String("PM")) || rest.startsWith(QLatin1String("P.M.")))
                pm = true;
            else if (!(rest.startsWith(QLatin1String("AM")) || rest.startsWith(QLatin1String("A.M."))))
                throw OraError(1855, QStringLiteral("AM/A.M. or PM/P.M. required"));
            i += rest.startsWith(QLatin1String("P.M.")) || rest.startsWith(QLatin1String("A.M.")) ? 4 : 2;
        } else if (e == QLatin1String("TZR") || e == QLatin1String("TZH")) {
            skipSpaces();
            if (i < n && (input.at(i) == QLatin1Char('+') || input.at(i) == QLatin1Char('-'))) {
                const bool neg = input.at(i) == QLatin1Char('-');
                ++i;
                const int h = readNumber(2);
                int m = 0;
                if (e == QLatin1String("TZR") && i < n && input.at(i) == QLatin1Char(':')) {
                    ++i;
                    m = readNumber(2);
                }
                offsetSeconds = (h * 3600 + m * 60) * (neg ? -1 : 1);
                hasOffset = true;
            } else {
                throw OraError(1882, QStringLiteral("timezone region not found"));
            }
        } else if (e == QLatin1String("TZM")) {
            offsetSeconds += readNumber(2) * 60 * (offsetSeconds < 0 ? -1 : 1);
        } else if (e == QLatin1String("J")) {
            const QDate j = QDate::fromJulianDay(readNumber(7));
            year = j.year();
            month = j.month();
            day = j.day();
        } else if (e == QLatin1String("DDD")) {
            const int doy = readNumber(3);
            const QDate j = QDate(year, 1, 1).addDays(doy - 1);
            month = j.month();
            day = j.day();
        } else {
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
    }
    skipSpaces();
    if (i < n)
        throw OraError(1830,
                       QStringLiteral("date format picture ends before converting entire input string"));
    if (hour12 || meridian) {
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    if (year == 0 || year < -4712 || year > 9999)
        throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    const QDate date(year, month, 1);
    if (day > date.daysInMonth())
        throw OraError(1839, QStringLiteral("date not valid for month specified"));
    const QDateTime result(QDate(year, month, day), QTime(hour, minute, second, micro / 1000), Qt::UTC);
    if (hasOffset)
        return QDateTime(result.date(), result.time(), Qt::OffsetFromUTC, offsetSeconds);
    return result;
}

QString FormatNumber(double value, const QString& formatIn)
{
    QString format = formatIn.toUpper();
    bool fm = false;
    if (format.startsWith(QLatin1String("FM"))) {
        fm = true;
        format = format.mid(2);
    }
    if (format.isEmpty() || format == QLatin1String("TM") || format == QLatin1String("TM9"))
        return OraNumberText(value);
    if (format.contains(QLatin1String("EEEE")) || format.contains(QLatin1Char('X')) ||
        format.contains(QLatin1Char('V')) || format.contains(QLatin1Char('L')) ||
        format.contains(QLatin1Char('C')) || format.contains(QLatin1Char('U')) ||
        format.contains(QLatin1String("RN")) || format.contains(QLatin1Char('B')))
        throw Unimplemented(QStringLiteral("number format ") + formatIn);
    bool leadingS = false, trailingS = false, trailingMI = false;
    if (format.startsWith(QLatin1Char('S'))) {
        leadingS = true;
        format = format.mid(1);
    } else if (format.endsWith(QLatin1String("MI"))) {
        trailingMI = true;
        format.chop(2);
    } else if (format.endsWith(QLatin1Char('S'))) {
        trailingS = true;
        format.chop(1);
    }
    bool dollar = false;
    if (format.startsWith(QLatin1Char('$'))) {
        dollar = true;
        format = format.mid(1);
    }
    for (const QChar c : format)
        if (!QStringLiteral("90.,DG").contains(c))
            throw OraError(1481, QStringLiteral("invalid number format model"));
    int pointAt = format.indexOf(QLatin1Char('.'));
    if (pointAt < 0)
        pointAt = format.indexOf(QLatin1Char('D'));
    const QString intFormat = pointAt < 0 ? format : format.left(pointAt);
    const QString decFormat = pointAt < 0 ? QString() : format.mid(pointAt + 1);
    const int decimals =
        static_cast<int>(decFormat.count(QLatin1Char('9')) + decFormat.count(QLatin1Char('0')));
    const double rounded = decimalRound(value, decimals, false);
    const bool negative = rounded < 0;
    QString fixed = QString::number(std::fabs(rounded), 'f', decimals);
    QString intDigits = decimals > 0 ? fixed.left(fixed.indexOf(QLatin1Char('.'))) : fixed;
    const QString decDigits = decimals > 0 ? fixed.mid(fixed.indexOf(QLatin1Char('.')) + 1) : QString();
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    const int intSlots =
        static_cast<int>(intFormat.count(QLatin1Char('9')) + intFormat.count(QLatin1Char('0')));
    const int width = static_cast<int>(formatIn.size()) + ((leadingS || trailingS || trailingMI) ? 0 : 1);
    if (intDigits.size() > intSlots)
        return QString(width, QLatin1Char('#'));
    const int firstZero = intFormat.indexOf(QLatin1Char('0'));
    QString intOut;
    int digitIndex = static_cast<int>(intDigits.size()) - 1;
    bool printedAny = false;
    for (int k = static_cast<int>(intFormat.size()) - 1; k >= 0; --k) {
        const QChar f = intFormat.at(k);
        if (f == QLatin1Char(',') || f == QLatin1Char('G')) {
            intOut.prepend(digitIndex >= 0 || (firstZero >= 0 && k > firstZero) ? QLatin1Char(',')
                                                                                : QLatin1Char(' '));
            continue;
        }
        if (digitIndex >= 0) {
            intOut.prepend(intDigits.at(digitIndex--));
            printedAny = true;
        } else if (firstZero >= 0 && k >= firstZero) {
            intOut.prepend(QLatin1Char('0'));
            printedAny = true;
        } else {
            intOut.prepend(QLatin1Char(' '));
        }
    }
    Q_UNUSED(printedAny);
    QString decOut;
    if (pointAt >= 0)
        decOut = QLatin1Char('.') + decDigits;
    QString body = intOut + decOut;
    // The sign goes right before the first printed character.
    int first = 0;
    while (first < body.size() && body.at(first) == QLatin1Char(' '))
        ++first;
    QString signText;
    if (leadingS)
        signText = negative ? QStringLiteral("-") : QStringLiteral("+");
    else if (!trailingS && !trailingMI)
        signText = negative ? QStringLiteral("-") : QStringLiteral(" ");
    if (dollar)
        signText += QLatin1Char('$');
    body.insert(first, signText);
    if (trailingS)
        body += negative ? QLatin1Char('-') : QLatin1Char('+');
    if (trailingMI)
        body += negative ? QLatin1Char('-') : QLatin1Char(' ');
    if (fm)
        body = body.trimmed();
    return body;
}

// --- SQLite functions -----------------------------------------------------------------------

namespace {

// ORA-12899. The arguments go in at once: a column name may itself hold "%2".
EDatabaseError valueTooLarge(const QString& column, qint64 actual, qint64 maximum)
{
    return OraError(12899, QStringLiteral("value too large for column %1 (actual: %2, maximum: %3)")
                               .arg(column, QString::number(actual), QString::number(maximum)));
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

QString textOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return OraNumberText(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return OraNumberText(sqlite3_value_double(v));
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return QString::fromLatin1(b.toHex().toUpper());
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    }
}

// A number argument: integers stay integers.
QVariant numberOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant::fromValue<qlonglong>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return ParseOraNumber(textOf(v));
    }
}

double doubleOf(sqlite3_value* v)
{
    return numberOf(v).toDouble();
}

// Whole numbers beyond 64 bits, up to Oracle's 38 digits, are kept exact as decimal text;
// 128 bits hold every one of them.
using WideInteger = __int128;
constexpr int kWideDigits = 38;

std::optional<WideInteger> wideOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    static const QRegularExpression digits(QStringLiteral(R"(^\s*([+-]?)([0-9]{1,38})\s*$)"));
    const QRegularExpressionMatch m = digits.match(textOf(v));
    if (!m.hasMatch())
        return std::nullopt;
    WideInteger w = 0;
    for (const QChar d : m.capturedView(2))
        w = w * 10 + (d.unicode() - u'0');
    return m.captured(1) == QLatin1String("-") ? -w : w;
}

QString wideText(WideInteger w)
{
    const bool negative = w < 0;
    QString digits;
    do {
        const int d = static_cast<int>(w % 10);
        digits.prepend(QChar(u'0' + (negative ? -d : d)));
        w /= 10;
    } while (w != 0);
    return negative ? QLatin1Char('-') + digits : digits;
}

// An exact whole result: an integer within 64 bits, decimal text up to 38 digits, beyond
// that a double as Oracle rounds to 38 digits.
void resultWide(sqlite3_context* ctx, WideInteger w)
{
    if (w >= std::numeric_limits<qint64>::min() && w <= std::numeric_limits<qint64>::max())
        return sqlite3_result_int64(ctx, static_cast<qint64>(w));
    const QString text = wideText(w);
    if (text.size() - (w < 0 ? 1 : 0) <= kWideDigits) {
        const QByteArray u = text.toUtf8();
        return sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
    }
    sqlite3_result_double(ctx, static_cast<double>(w));
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray u = text.toUtf8();
    sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

} // namespace

QVariant OraNumberValue(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
        return QVariant::fromValue<qlonglong>(static_cast<qint64>(d));
    return QVariant(d);
}

QVariant OraQuotient(double a, double b)
{
    return OraNumberValue(QString::number(a / b, 'g', 15).toDouble());
}

QVariant OraMod(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return QVariant();
    if (b.toDouble() == 0)
        return a.typeId() == QMetaType::LongLong ? a : OraNumberValue(a.toDouble());
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        // LLONG_MIN % -1 overflows in C++; the remainder is 0.
        if (b.toLongLong() == -1)
            return QVariant::fromValue<qlonglong>(0);
        return QVariant::fromValue<qlonglong>(a.toLongLong() % b.toLongLong());
    }
    const double x = a.toDouble(), y = b.toDouble();
    return OraNumberValue(QString::number(x - y * std::trunc(x / y), 'g', 15).toDouble());
}

QVariant OraRound(const QVariant& number, int places, bool truncate)
{
    if (!number.isValid())
        return QVariant();
    if (number.typeId() == QMetaType::LongLong && places >= 0)
        return number;
    return OraNumberValue(decimalRound(number.toDouble(), places, truncate));
}

namespace {

void resultNumber(sqlite3_context* ctx, double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d));
    else
        sqlite3_result_double(ctx, d);
}

void resultVariantNumber(sqlite3_context* ctx, const QVariant& v)
{
    if (!v.isValid())
        sqlite3_result_null(ctx);
    else if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        resultNumber(ctx, v.toDouble());
}

// The offset of a zone written "+09:00", in seconds.
int zoneOffsetSeconds(const QString& zone)
{
    return (zone.mid(1, 2).toInt() * 3600 + zone.mid(4, 2).toInt() * 60) *
           (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
}

// A time given with an offset (`zoned`; UTC when the offset is 0) as the wall time of a zone
// ("+09:00"); a time without one is taken as that wall time already.

QDateTime sessionWall(const QDateTime& value, const QString& zone, bool zoned)
{
    if (!zoned)
        return QDateTime(value.date(), value.time(), Qt::UTC);
    const int target = zoneOffsetSeconds(zone);
    const QDateTime utc = QDateTime(value.date(), value.time(), Qt::UTC).addSecs(-value.offsetFromUtc());
    return utc.addSecs(target);
}

QDateTime dateOf(sqlite3_value* v, SessionContext* s)
{
    const QString text = textOf(v);
    QDateTime dt = FromCanonical(text);
    if (!dt.isValid())
        dt = ParseDateTime(text, s->nlsDateFormat, s->statementTime);
    return dt;
}

using Fn = std::function<void(sqlite3_context*, int, sqlite3_value**)>;

struct Registered
{
    Fn fn;
    SessionContext* context;
};

void trampoline(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* reg = static_cast<Registered*>(sqlite3_user_data(ctx));
    try {
        reg->fn(ctx, argc, argv);
    } catch (const EDatabaseError& e) {
        const QByteArray u = e.message().toUtf8();
        sqlite3_result_error(ctx, u.constData(), u.size());
    }
}

void destroyRegistered(void* p)
{
    delete static_cast<Registered*>(p);
}

// The highest rowid ora_next_rowid handed out, by database file and table: shared by the
// process's sessions, each keeping where its tables' entries lie (they stay where they are).
std::mutex& handedRowidGuard()
{
    static std::mutex guard;
    return guard;
}

qint64& handedRowidEntry(SessionContext& session, sqlite3* connection, qint64 object)
{
    static std::map<std::pair<std::string, qint64>, qint64> handed;
    if (session.handedRowidsOf != connection) {
        session.handedRowids.clear();
        session.handedRowidsOf = connection;
    }
    qint64*& entry = session.handedRowids[object];
    if (!entry) {
        const char* file = sqlite3_db_filename(connection, "main");
        entry = &handed[std::pair<std::string, qint64>(file ? file : "", object)];
    }
    return *entry;
}

// Functions read the session through the registration record.
SessionContext* sessionOf(sqlite3_context* ctx)
{
    return static_cast<Registered*>(sqlite3_user_data(ctx))->context;
}

void add(sqlite3* db, SessionContext* context, const char* name, int args, bool deterministic, Fn fn)
{
    int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
    if (deterministic)
        flags |= SQLITE_DETERMINISTIC;
    auto* reg = new Registered{std::move(fn), context};
    sqlite3_create_function_v2(db, name, args, flags, reg, trampoline, nullptr, nullptr, destroyRegistered);
}

std::vector<uint> codePoints(const QString& s)
{
    const QList<uint> list = s.toUcs4();
    return std::vector<uint>(list.begin(), list.end());
}

QString fromCodePoints(const std::vector<uint>& cps, size_t from, size_t count)
{
    QString out;
    for (size_t i = from; i < from + count && i < cps.size(); ++i)
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cps[i]), 1);
    return out;
}

} // namespace

QString OraSubstr(const QString& text, double position, std::optional<double> length)
{
    const std::vector<uint> cps = codePoints(text);
    qint64 pos = static_cast<qint64>(std::trunc(position));
    const qint64 len = static_cast<qint64>(cps.size());
    if (pos == 0)
        pos = 1;
    if (pos < 0)
        pos = len + pos + 1;
    if (pos < 1 || pos > len)
        return QString();
    const qint64 count = length ? static_cast<qint64>(std::trunc(*length)) : len;
    if (count < 1)
        return QString();
    return fromCodePoints(cps, static_cast<size_t>(pos - 1), static_cast<size_t>(std::min(count, len)));
}

qint64 OraInstr(const QString& text, const QString& part, qint64 pos, qint64 occurrence)
{
    if (pos == 0)
        return 0;
    if (occurrence < 1)
        throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(occurrence));
    const std::vector<uint> hay = codePoints(text);
    const std::vector<uint> needle = codePoints(part);
    const qint64 n = static_cast<qint64>(hay.size()), m = static_cast<qint64>(needle.size());
    auto matchAt = [&](qint64 i) {
        if (i < 0 || i + m > n)
            return false;
        for (qint64 k = 0; k < m; ++k)
            if (hay[i + k] != needle[k])
                return false;
        return true;
    };
    qint64 found = 0;
    if (pos > 0) {
        for (qint64 i = pos - 1; i < n; ++i)
            if (matchAt(i) && ++found == occurrence)
                return i + 1;
    } else {
        for (qint64 i = n + pos; i >= 0; --i)
            if (matchAt(i) && ++found == occurrence)
                return i + 1;
    }
    return 0;
}

namespace {

// Iterative, with one way back: on a mismatch after a "%", the "%" takes one more character
// and the rest of the pattern starts over. Later "%"s only need the latest one, so neither
// the stack nor the time grows with the number of "%"s in a pattern.
bool likeMatch(const std::vector<uint>& s, size_t si, const std::vector<uint>& p, size_t pi, uint escape)
{
    size_t resumePattern = 0, resumeText = 0;
    bool canResume = false;
    for (;;) {
        if (pi < p.size()) {
            uint c = p[pi];
            size_t width = 1;
            bool literal = false;
            if (escape && c == escape) {
                if (pi + 1 >= p.size())
                    throw OraError(
                        1424, QStringLiteral("missing or illegal character following the escape character"));
                c = p[pi + 1];
                width = 2;
                literal = true;
            }
            if (!literal && c == '%') {
                while (pi < p.size() && p[pi] == '%')
                    ++pi;
                resumePattern = pi;
                resumeText = si;
                canResume = true;
                continue;
            }
            if (si < s.size() && ((!literal && c == '_') || s[si] == c)) {
                pi += width;
                ++si;
                continue;
            }
        } else if (si == s.size()) {
            return true;
        }
        if (!canResume || resumeText >= s.size())
            return false;
        pi = resumePattern;
        si = ++resumeText;
    }
}

QString padText(const QString& s, qint64 width, const QString& padWith, bool left)
{
    if (width <= 0)
        return QString();
    const std::vector<uint> cps = codePoints(s);
    QString kept;
    qint64 used = 0;
    for (uint cp : cps) {
        const int w = displayWidth(cp);
        if (used + w > width)
            break;
        kept += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        used += w;
    }
    if (used >= width || padWith.isEmpty())
        return kept;
    const std::vector<uint> padCps = codePoints(padWith);
    QString fill;
    size_t k = 0;
    while (used < width) {
        const uint cp = padCps[k++ % padCps.size()];
        const int w = displayWidth(cp);
        if (used + w > width)
            break;
        fill += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        used += w;
    }
    return left ? fill + kept : kept + fill;
}

int numberVsize(double value)
{
    if (value == 0)
        return 1;
    QString digits = OraNumberText(std::fabs(value));
    int point = digits.indexOf(QLatin1Char('.'));
    QString intPart = point < 0 ? digits : digits.left(point);
    QString decPart = point < 0 ? QString() : digits.mid(point + 1);
    if (intPart.size() % 2)
        intPart.prepend(QLatin1Char('0'));
    if (decPart.size() % 2)
        decPart.append(QLatin1Char('0'));
    QString all = intPart + decPart;
    QStringList pairs;
    for (int i = 0; i < all.size(); i += 2)
        pairs << all.mid(i, 2);
    while (!pairs.isEmpty() && pairs.first() == QLatin1String("00"))
        pairs.removeFirst();
    while (!pairs.isEmpty() && pairs.last() == QLatin1String("00"))
        pairs.removeLast();
    int bytes = 1 + static_cast<int>(pairs.size());
    if (value < 0 && pairs.size() < 20)
        ++bytes;
    return bytes;
}

int compareValues(sqlite3_value* a, sqlite3_value* b)
{
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    if ((ta == SQLITE_INTEGER || ta == SQLITE_FLOAT) && (tb == SQLITE_INTEGER || tb == SQLITE_FLOAT)) {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    const QString x = textOf(a), y = textOf(b);
    return QString::compare(x, y, Qt::CaseSensitive);
}

QDateTime truncDate(const QDateTime& dt, const QString& fmt)
{
    const QString f = fmt.toUpper();
    const QDate d = dt.date();
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(d, QTime(0, 0), Qt::UTC);
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC);
    if (f == QLatin1String("YYYY") || f == QLatin1String("YY") || f == QLatin1String("YEAR") ||
        f == QLatin1String("Y") || f == QLatin1String("RR") || f == QLatin1String("RRRR"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0), Qt::UTC);
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return QDateTime(d, QTime(dt.time().hour(), 0), Qt::UTC);
    if (f == QLatin1String("MI"))
        return QDateTime(d, QTime(dt.time().hour(), dt.time().minute()), Qt::UTC);
    if (f == QLatin1String("Q"))
        return QDateTime(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0), Qt::UTC);
    throw OraError(1898, QStringLiteral("too many precision specifiers"));
}

QString rawToHex(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return textOf(v);
    return QString::fromLatin1(textOf(v).toUtf8().toHex().toUpper());
}

QByteArray hexToRaw(const QString& hex)
{
    static const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    for (QChar c : hex)
        if (!digits.contains(c))
            throw OraError(1465, QStringLiteral("invalid hex number"));
    QString h = hex;
    if (h.size() % 2)
        h.prepend(QLatin1Char('0'));
    return QByteArray::fromHex(h.toLatin1());
}

} // namespace

QVariant OraLobSubstr(const QVariant& lob, double amountIn, double offsetIn, qsizetype textBytes,
                      qsizetype rawBytes)
{
    const double amount = std::trunc(amountIn), offset = std::trunc(offsetIn);
    if (!lob.isValid() || amount < 1 || amount > 32767 || offset < 1)
        return QVariant();
    if (lob.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = lob.toByteArray();
        if (offset > bytes.size())
            return QVariant();
        const QByteArray piece =
            bytes.mid(static_cast<qsizetype>(offset) - 1, static_cast<qsizetype>(amount));
        if (piece.size() > rawBytes)
            throw OraError(6502,
                           QStringLiteral("PL/SQL: numeric or value error: raw variable length too long"));
        return piece;
    }
    const QString text = lob.toString();
    if (offset > text.size())
        return QVariant();
    const QString piece = text.mid(static_cast<qsizetype>(offset) - 1, static_cast<qsizetype>(amount));
    if (piece.toUtf8().size() > textBytes)
        throw OraError(6502,
                       QStringLiteral("PL/SQL: numeric or value error: character string buffer too small"));
    return piece;
}

QVariant OraLobInstr(const QVariant& lob, const QVariant& pattern, double offsetIn, double nthIn)
{
    const double offset = std::trunc(offsetIn), nth = std::trunc(nthIn);
    if (!lob.isValid() || !pattern.isValid() || offset < 1 || nth < 1)
        return QVariant();
    auto find = [&](const auto& whole, const auto& part) -> QVariant {
        if (part.isEmpty())
            return QVariant();
        qint64 from = static_cast<qint64>(std::min<double>(offset, whole.size() + 1.0)) - 1;
        for (qint64 found = 0;; ++from) {
            from = whole.indexOf(part, from);
            if (from < 0)
                return QVariant::fromValue<qlonglong>(0);
            if (++found == nth)
                return QVariant::fromValue<qlonglong>(from + 1);
        }
    };
    if (lob.typeId() == QMetaType::QByteArray)
        return find(lob.toByteArray(), pattern.typeId() == QMetaType::QByteArray
                                           ? pattern.toByteArray()
                                           : hexToRaw(pattern.toString()));
    return find(lob.toString(), pattern.toString());
}

namespace {

QVariant lobOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    return textOf(v);
}

void resultLob(sqlite3_context* ctx, const QVariant& v)
{
    if (v.typeId() == QMetaType::QByteArray) {
        const QByteArray b = v.toByteArray();
        return sqlite3_result_blob(ctx, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    if (v.typeId() == QMetaType::LongLong)
        return sqlite3_result_int64(ctx, v.toLongLong());
    resultText(ctx, v.toString());
}

} // namespace

namespace {

struct SingleState
{
    int rows;
    sqlite3_value* value;
};

void singleStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, sizeof(SingleState)));
    if (!state)
        return;
    if (++state->rows == 1)
        state->value = sqlite3_value_dup(argv[0]);
}

void singleFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->rows == 0)
        return sqlite3_result_null(ctx);
    if (state->rows > 1) {
        sqlite3_value_free(state->value);
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
        return;
    }
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
}

// Oracle's regular expressions (POSIX with Perl's extensions) in PCRE, with the match
// parameters: i and c case, n "." matches a newline, m "^" and "$" at each line, x blanks
// ignored. Compiled patterns are kept per thread.
QRegularExpression oracleRegex(const QString& pattern, const QString& parameters)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    bool caseless = false;
    for (const QChar c : parameters) {
        switch (c.unicode()) {
        case 'i':
            caseless = true;
            break;
        case 'c':
            caseless = false;
            break;
        case 'n':
            options |= QRegularExpression::DotMatchesEverythingOption;
            break;
        case 'm':
            options |= QRegularExpression::MultilineOption;
            break;
        case 'x':
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
            break;
        default:
            throw OraError(1760, QStringLiteral("illegal argument for function"));
        }
    }
    if (caseless)
        options |= QRegularExpression::CaseInsensitiveOption;
    thread_local QHash<QString, QRegularExpression> compiled;
    const QString key = QString::number(options) + QLatin1Char(':') + pattern;
    auto it = compiled.constFind(key);
    if (it != compiled.constEnd())
        return it.value();
    QRegularExpression re(pattern, options);
    if (!re.isValid()) {
        const QString why = re.errorString();
        if (why.contains(QLatin1String("parenthes")))
            throw OraError(12725, QStringLiteral("unmatched parentheses in regular expression"));
        if (why.contains(QLatin1String("]")) || why.contains(QLatin1String("class")))
            throw OraError(12726, QStringLiteral("unmatched bracket in regular expression"));
        if (why.contains(QLatin1String("reference")))
            throw OraError(12727, QStringLiteral("invalid back reference in regular expression"));
        throw OraError(12728, QStringLiteral("invalid range in regular expression"));
    }
    if (compiled.size() > 200)
        compiled.clear();
    compiled.insert(key, re);
    return re;
}

// A position or occurrence argument: a whole number of at least `least` (ORA-01428).
qint64 regexCount(sqlite3_value* v, qint64 least)
{
    const qint64 n = static_cast<qint64>(std::floor(doubleOf(v)));
    if (n < least)
        throw OraError(1428, QStringLiteral("argument '%1' is out of range").arg(textOf(v)));
    return n;
}

// The occurrence-th match at or after the 1-based position, or an invalid match.
QRegularExpressionMatch nthMatch(const QRegularExpression& re, const QString& text, qint64 position,
                                 qint64 occurrence)
{
    if (position > text.size())
        return {};
    QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
    QRegularExpressionMatch match;
    for (qint64 k = 0; k < occurrence; ++k) {
        if (!it.hasNext())
            return {};
        match = it.next();
    }
    return match;
}

// Oracle's replacement text: \1 .. \9 stand for the groups.
QString replacementFor(const QRegularExpressionMatch& m, const QString& replacement)
{
    QString out;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        if (c == QLatin1Char('\\') && i + 1 < replacement.size()) {
            const QChar next = replacement.at(i + 1);
            if (next.isDigit()) {
                out += m.captured(next.digitValue());
                ++i;
                continue;
            }
            if (next == QLatin1Char('\\')) {
                out += next;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

QString base64Digits(qint64 value, int digits)
{
    QString out(digits, QLatin1Char('A'));
    for (int i = digits - 1; i >= 0 && value > 0; --i) {
        out[i] = QLatin1Char(kBase64[value & 63]);
        value >>= 6;
    }
    return out;
}

// -1 when the text holds a character outside the alphabet.
qint64 fromBase64Digits(const QString& text)
{
    qint64 value = 0;
    for (const QChar c : text) {
        const char* at = c.unicode() < 128 ? std::strchr(kBase64, static_cast<char>(c.unicode())) : nullptr;
        if (!at || c.unicode() == 0)
            return -1;
        value = value * 64 + (at - kBase64);
    }
    return value;
}

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys): ora_listagg(value, separator,
// key count, then per key its value, descending, NULLs first). The rows are gathered and
// sorted at the end.
struct ListaggRow
{
    QString value;
    std::vector<sqlite3_value*> keys;
};

struct ListaggState
{
    QString separator;
    std::vector<bool> descending, nullsFirst;
    std::vector<ListaggRow> rows;
    ~ListaggState()
    {
        for (ListaggRow& row : rows)
            for (sqlite3_value* key : row.keys)
                sqlite3_value_free(key);
    }
};

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, sizeof(ListaggState*)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new ListaggState;
        (*slot)->separator = textOf(argv[1]);
        const int keys = sqlite3_value_int(argv[2]);
        for (int k = 0; k < keys; ++k) {
            (*slot)->descending.push_back(sqlite3_value_int(argv[4 + 3 * k]) != 0);
            (*slot)->nullsFirst.push_back(sqlite3_value_int(argv[5 + 3 * k]) != 0);
        }
    }
    if (isNull(argv[0]))
        return;
    ListaggRow row;
    row.value = textOf(argv[0]);
    for (int i = 3; i < argc; i += 3)
        row.keys.push_back(sqlite3_value_dup(argv[i]));
    (*slot)->rows.push_back(std::move(row));
}

void listaggFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<ListaggState> state(*slot);
    *slot = nullptr;
    std::stable_sort(state->rows.begin(), state->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
        for (size_t k = 0; k < a.keys.size(); ++k) {
            const bool na = sqlite3_value_type(a.keys[k]) == SQLITE_NULL;
            const bool nb = sqlite3_value_type(b.keys[k]) == SQLITE_NULL;
            if (na != nb)
                return na == state->nullsFirst[k];
            const int c = compareValues(a.keys[k], b.keys[k]);
            if (c != 0)
                return state->descending[k] ? c > 0 : c < 0;
        }
        return false;
    });
    if (state->rows.empty())
        return sqlite3_result_null(ctx);
    QStringList values;
    for (const ListaggRow& row : state->rows)
        values << row.value;
    const QString text = values.join(state->separator);
    if (text.toUtf8().size() > 4000) {
        sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too large", -1);
        return;
    }
    resultText(ctx, text);
}

// MEDIAN and the statistics aggregates of Oracle over the non-NULL values of a group: none
// gives NULL; the sample forms (VARIANCE, STDDEV) give 0 for one value, the _SAMP ones NULL.
enum class Statistic { Median, Variance, VarPop, VarSamp, Stddev, StddevPop, StddevSamp };

void statisticStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** slot = static_cast<std::vector<double>**>(sqlite3_aggregate_context(ctx, sizeof(void*)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot)
        *slot = new std::vector<double>;
    if (!isNull(argv[0]))
        (*slot)->push_back(doubleOf(argv[0]));
}

void statisticFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<std::vector<double>**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<std::vector<double>> values(*slot);
    *slot = nullptr;
    const size_t n = values->size();
    const auto kind = static_cast<Statistic>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    const bool sampleOnly = kind == Statistic::VarSamp || kind == Statistic::StddevSamp;
    if (n == 0 || (n == 1 && sampleOnly))
        return sqlite3_result_null(ctx);
    // Fifteen digits, as the other arithmetic of the engine keeps.
    auto result = [ctx](double d) { resultNumber(ctx, QString::number(d, 'g', 15).toDouble()); };
    if (kind == Statistic::Median) {
        std::sort(values->begin(), values->end());
        return result(n % 2 ? (*values)[n / 2] : ((*values)[n / 2 - 1] + (*values)[n / 2]) / 2);
    }
    double mean = 0;
    for (double v : *values)
        mean += v;
    mean /= static_cast<double>(n);
    double squares = 0;
    for (double v : *values)
        squares += (v - mean) * (v - mean);
    const bool population = kind == Statistic::VarPop || kind == Statistic::StddevPop;
    const double variance = n == 1 ? 0 : squares / static_cast<double>(population ? n : n - 1);
    const bool root =
        kind == Statistic::Stddev || kind == Statistic::StddevPop || kind == Statistic::StddevSamp;
    result(root ? std::sqrt(variance) : variance);
}

struct SampleAggregate
{
    const char* name;
    int args;
    void* data;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
};

void* statistic(Statistic kind)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(kind));
}

const SampleAggregate kSampleAggregates[] = {
    // A scalar subquery yields one row at most (ORA-01427 otherwise).
    {"ora_single", 1, nullptr, singleStep, singleFinal},
    {"ora_listagg", -1, nullptr, listaggStep, listaggFinal},
    {"ora_median", 1, statistic(Statistic::Median), statisticStep, statisticFinal},
    {"ora_variance", 1, statistic(Statistic::Variance), statisticStep, statisticFinal},
    {"ora_var_pop", 1, statistic(Statistic::VarPop), statisticStep, statisticFinal},
    {"ora_var_samp", 1, statistic(Statistic::VarSamp), statisticStep, statisticFinal},
    {"ora_stddev", 1, statistic(Statistic::Stddev), statisticStep, statisticFinal},
    {"ora_stddev_pop", 1, statistic(Statistic::StddevPop), statisticStep, statisticFinal},
    {"ora_stddev_samp", 1, statistic(Statistic::StddevSamp), statisticStep, statisticFinal},
};

} // namespace

bool IsSampleAggregateName(const QString& name)
{
    for (const SampleAggregate& a : kSampleAggregates)
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {

// Assignment to a column: conversion to the column's type and Oracle's checks. The source kind
// is 0 text, 1 number, 2 date, 3 timestamp, 4 raw; the column's quoted name is read for errors.
void storeInColumn(sqlite3_context* ctx, sqlite3_value* value, sqlite3_value* columnName, int source,
                   qzdb::OraType type, int byteSize, int charLength, bool charSemantics, int precision,
                   int scale)
{
    if (isNull(value))
        return sqlite3_result_null(ctx);
    SessionContext* session = sessionOf(ctx);
    using qzdb::OraType;
    // Plain ASCII text that fits a VARCHAR2 (each row of a long script): as many characters as
    // bytes, stored as it comes.
    if (source == 0 && (type == OraType::Varchar2 || type == OraType::NVarchar2) &&
        sqlite3_value_type(value) == SQLITE_TEXT) {
        const auto* bytes = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        const bool national = type == OraType::NVarchar2;
        const int maximum = (charSemantics || national) ? charLength : byteSize;
        bool ascii = size > 0 && size <= maximum;
        for (int i = 0; ascii && i < size; ++i)
            ascii = bytes[i] > 0 && bytes[i] < 0x80;
        if (ascii)
            return sqlite3_result_value(ctx, value);
    }
    // The column is named only by an error.
    const auto column = [&] { return textOf(columnName); };
    switch (type) {
    case OraType::Number:
    case OraType::Float:
    case OraType::BinaryDouble:
    case OraType::BinaryFloat: {
        if (source == 2 || source == 3)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
        // Integers and doubles as SQLite holds them; text read as TO_NUMBER reads it.
        bool integral = sqlite3_value_type(value) == SQLITE_INTEGER;
        qint64 whole = 0;
        double real = 0;
        if (integral) {
            whole = sqlite3_value_int64(value);
        } else if (sqlite3_value_type(value) == SQLITE_FLOAT) {
            real = sqlite3_value_double(value);
        } else {
            const QVariant n = numberOf(value);
            integral = n.typeId() == QMetaType::LongLong;
            if (integral)
                whole = n.toLongLong();
            else
                real = n.toDouble();
        }
        if (type == OraType::Number && scale != -127 && scale >= 0 && integral) {
            // A whole number is checked exactly: through a double, 18 nines would round up
            // to 10^18 and be refused by NUMBER(18).
            if (precision > 0 && precision - scale <= 18) {
                qint64 limit = 1;
                for (int i = 0; i < precision - scale; ++i)
                    limit *= 10;
                const quint64 magnitude =
                    whole < 0 ? 0 - static_cast<quint64>(whole) : static_cast<quint64>(whole);
                if (magnitude >= static_cast<quint64>(limit))
                    throw OraError(
                        1438,
                        QStringLiteral("value larger than specified precision allowed for this column"));
            }
        } else if (type == OraType::Number && scale != -127) {
            const double d = decimalRound(integral ? static_cast<double>(whole) : real, scale, false);
            if (precision > 0) {
                const double limit = powerOfTen(precision - scale);
                if (std::fabs(d) >= limit)
                    throw OraError(
                        1438,
                        QStringLiteral("value larger than specified precision allowed for this column"));
            }
            if (!integral || scale < 0) {
                integral = false;
                real = d;
            }
        }
        if (integral)
            return sqlite3_result_int64(ctx, whole);
        return resultNumber(ctx, real);
    }
    case OraType::Date:
    case OraType::Timestamp:
    case OraType::TimestampTz:
    case OraType::TimestampLtz: {
        // A DATE bound as a date comes in the very form it is stored in.
        if (type == OraType::Date && source == 2 && isCanonicalDate(value))
            return sqlite3_result_value(ctx, value);
        QDateTime dt;
        if (source == 2 || source == 3)
            dt = FromCanonical(textOf(value));
        else if (source == 1)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        else
            dt = ParseDateTime(textOf(value),
                               type == OraType::Date ? session->nlsDateFormat : session->nlsTimestampFormat,
                               session->statementTime);
        return resultText(ctx, type == OraType::Date ? CanonicalDate(dt) : CanonicalTimestamp(dt));
    }
    case OraType::IntervalDS:
    case OraType::IntervalYM: {
        const bool yearMonth = type == OraType::IntervalYM;
        const char* expected = yearMonth ? "INTERVAL YEAR TO MONTH" : "INTERVAL DAY TO SECOND";
        if (source != 0)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                    .arg(QLatin1String(expected),
                                         source == 1 ? QStringLiteral("NUMBER") : QStringLiteral("DATE")));
        OraInterval interval = IntervalOfText(textOf(value));
        if (interval.yearMonth != yearMonth)
            throw OraError(
                932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                         .arg(QLatin1String(expected), yearMonth ? QStringLiteral("INTERVAL DAY TO SECOND")
                                                                 : QStringLiteral("INTERVAL YEAR TO MONTH")));
        if (!yearMonth && scale >= 0 && scale < 6) {
            // Seconds rounded to the column's fraction.
            qint64 unit = 1;
            for (int i = scale; i < 6; ++i)
                unit *= 10;
            const qint64 half = interval.amount < 0 ? -unit / 2 : unit / 2;
            interval.amount = (interval.amount + half) / unit * unit;
        }
        interval.leading = precision > 0 ? precision : 2;
        interval.fraction = scale >= 0 ? scale : 6;
        const qint64 magnitude = interval.amount < 0 ? -interval.amount : interval.amount;
        if (QString::number(yearMonth ? magnitude / 12 : magnitude / 86'400'000'000LL).size() >
            interval.leading)
            throw OraError(1873, QStringLiteral("the leading precision of the interval is too small"));
        return resultText(ctx, IntervalText(interval));
    }
    case OraType::Raw:
    case OraType::LongRaw:
    case OraType::Blob: {
        QByteArray bytes;
        if (sqlite3_value_type(value) == SQLITE_BLOB)
            bytes =
                QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        else
            bytes = hexToRaw(textOf(value));
        if (type == OraType::Raw && bytes.size() > byteSize)
            throw valueTooLarge(column(), bytes.size(), byteSize);
        // An empty BLOB (EMPTY_BLOB()) stays apart from NULL.
        if (bytes.isEmpty() && type != OraType::Blob)
            return sqlite3_result_null(ctx);
        return sqlite3_result_blob(ctx, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        // A text into a LOB column is stored as it comes: a long one is not copied through
        // a string of its own and back.
        if ((type == OraType::Clob || type == OraType::NClob || type == OraType::Long) && source != 2 &&
            source != 3 && sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) > 0)
            return sqlite3_result_value(ctx, value);
        QString text;
        if (source == 2)
            text = FormatDateTime(FromCanonical(textOf(value)), session->nlsDateFormat, 0);
        else if (source == 3)
            text = FormatDateTime(FromCanonical(textOf(value)), session->nlsTimestampFormat, 6);
        else
            text = textOf(value);
        // '' never gets here as a literal or a bind (those are NULL): an empty text is an
        // empty CLOB, which stays apart from NULL.
        if (text.isEmpty() && (type == OraType::Clob || type == OraType::NClob))
            return sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
        if (text.isEmpty())
            return sqlite3_result_null(ctx);
        if (type == OraType::Varchar2 || type == OraType::NVarchar2 || type == OraType::Char ||
            type == OraType::NChar) {
            const bool national = type == OraType::NVarchar2 || type == OraType::NChar;
            const qint64 chars = static_cast<qint64>(codePoints(text).size());
            const qint64 actual = (charSemantics || national) ? chars : text.toUtf8().size();
            const qint64 maximum = (charSemantics || national) ? charLength : byteSize;
            if (actual > maximum)
                throw valueTooLarge(column(), actual, maximum);
            if (type == OraType::Char || type == OraType::NChar) {
                const qint64 room = maximum - actual;
                if (room > 0)
                    text += QString(room, QLatin1Char(' '));
            }
        }
        return resultText(ctx, text);
    }
    }
}

} // namespace

std::optional<qint64> StoreTarget::packed() const
{
    const int type = static_cast<int>(this->type);
    if (source < 0 || source > 7 || type < 0 || type > 255 || byteSize < 0 || byteSize >= (1 << 18) ||
        charLength < 0 || charLength >= (1 << 18) || precision < 0 || precision > 127 || scale < -127 ||
        scale > 128)
        return std::nullopt;
    quint64 bits = static_cast<quint64>(source);
    bits = bits << 8 | static_cast<quint64>(type);
    bits = bits << 18 | static_cast<quint64>(byteSize);
    bits = bits << 18 | static_cast<quint64>(charLength);
    bits = bits << 1 | (charSemantics ? 1U : 0U);
    bits = bits << 7 | static_cast<quint64>(precision);
    bits = bits << 8 | static_cast<quint64>(scale + 127);
    return static_cast<qint64>(bits);
}

std::optional<StoreTarget> StoreTarget::unpacked(qint64 packed)
{
    if (packed < 0)
        return std::nullopt;
    auto bits = static_cast<quint64>(packed);
    StoreTarget target;
    target.scale = static_cast<int>(bits & 0xFF) - 127;
    bits >>= 8;
    target.precision = static_cast<int>(bits & 0x7F);
    bits >>= 7;
    target.charSemantics = (bits & 1) != 0;
    bits >>= 1;
    target.charLength = static_cast<int>(bits & 0x3FFFF);
    bits >>= 18;
    target.byteSize = static_cast<int>(bits & 0x3FFFF);
    bits >>= 18;
    target.type = static_cast<qzdb::OraType>(bits & 0xFF);
    bits >>= 8;
    target.source = static_cast<int>(bits);
    return target;
}

qint64 HandedRowid(SessionContext& session, sqlite3* connection, qint64 object)
{
    const std::lock_guard<std::mutex> lock(handedRowidGuard());
    return handedRowidEntry(session, connection, object);
}

void NoteHandedRowid(SessionContext& session, sqlite3* connection, qint64 object, qint64 rowid)
{
    const std::lock_guard<std::mutex> lock(handedRowidGuard());
    qint64& last = handedRowidEntry(session, connection, object);
    last = std::max(last, rowid);
}

QString HighestRowidSql(qint64 object, const QString& quotedTable)
{
    return QStringLiteral("(SELECT max(coalesce(max(rowid), 0), coalesce((SELECT HIGHEST FROM "
                          "\"SYS$ROWIDMARK\" WHERE OBJ_ID = %1), 0)) FROM %2)")
        .arg(object)
        .arg(quotedTable);
}

QString MarkDeletedRowidsSql(qint64 object, const QString& quotedTable)
{
    return QStringLiteral("INSERT INTO \"SYS$ROWIDMARK\"(OBJ_ID, HIGHEST) SELECT %1, max(rowid) FROM %2 "
                          "WHERE rowid IS NOT NULL GROUP BY 1 ON CONFLICT(OBJ_ID) DO UPDATE SET "
                          "HIGHEST = max(HIGHEST, excluded.HIGHEST)")
        .arg(object)
        .arg(quotedTable);
}

void RegisterFunctions(sqlite3* db, SessionContext* s)
{
    // CAST to a character type: the value must fit (bytes, or characters with CHAR
    // semantics); CHAR pads with blanks.
    add(db, s, "ora_cast_text", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        QString text = textOf(argv[0]);
        const int limit = sqlite3_value_int(argv[1]);
        const bool chars = sqlite3_value_int(argv[2]) != 0;
        const int size =
            chars ? static_cast<int>(text.toUcs4().size()) : static_cast<int>(text.toUtf8().size());
        if (size > limit)
            throw OraError(25137, QStringLiteral("Data value out of range"));
        if (sqlite3_value_int(argv[3]) != 0)
            text += QString(limit - size, QLatin1Char(' '));
        resultText(ctx, text);
    });
    // Sequences: ora_nextval(id, owner, name), ora_currval(id, name).
    add(db, s, "ora_nextval", 3, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        const qint64 id = sqlite3_value_int64(argv[0]);
        const qint64 value = session->database->nextValue(id, textOf(argv[1]), textOf(argv[2]));
        session->currentValues.insert(id, value);
        sqlite3_result_int64(ctx, value);
    });
    add(db, s, "ora_currval", 2, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        const auto it = session->currentValues.constFind(sqlite3_value_int64(argv[0]));
        if (it == session->currentValues.constEnd())
            throw OraError(8002, QStringLiteral("sequence %1.CURRVAL is not yet defined in this session")
                                     .arg(textOf(argv[1])));
        sqlite3_result_int64(ctx, it.value());
    });
    // Called by the foreign-key triggers: the check waits for the end of the statement.
    add(db, s, "ora_key_check", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        KeyCheck check{textOf(argv[0]), textOf(argv[1]), {}};
        for (int i = 2; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL: // a part of a unique key
                check.values << QVariant();
                break;
            case SQLITE_INTEGER:
                check.values << QVariant(static_cast<qint64>(sqlite3_value_int64(argv[i])));
                break;
            case SQLITE_FLOAT:
                check.values << QVariant(sqlite3_value_double(argv[i]));
                break;
            case SQLITE_BLOB:
                check.values << QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(argv[i])),
                                                    sqlite3_value_bytes(argv[i])));
                break;
            default:
                check.values << QVariant(textOf(argv[i]));
            }
        }
        sessionOf(ctx)->keyChecks.push_back(std::move(check));
        sqlite3_result_null(ctx);
    });
    // String concatenation: NULL counts as empty; an empty result is NULL.
    add(db, s, "ora_concat", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        QString out;
        for (int i = 0; i < argc; ++i)
            out += textOf(argv[i]);
        resultText(ctx, out);
    });
    add(db, s, "ora_div", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const double b = doubleOf(argv[1]);
        if (b == 0)
            throw OraError(1476, QStringLiteral("divisor is equal to zero"));
        resultVariantNumber(ctx, OraQuotient(doubleOf(argv[0]), b));
    });
    add(db, s, "ora_num", 1, true,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) { resultVariantNumber(ctx, numberOf(argv[0])); });
    // + - * of NUMBER values: whole numbers exact to 38 digits, others in double precision.
    const std::pair<const char*, char> arithmetic[] = {{"ora_add", '+'}, {"ora_sub", '-'}, {"ora_mul", '*'}};
    for (const auto& [name, op] : arithmetic) {
        add(db, s, name, 2, true, [op](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (isNull(argv[0]) || isNull(argv[1]))
                return sqlite3_result_null(ctx);
            const std::optional<WideInteger> a = wideOf(argv[0]);
            const std::optional<WideInteger> b = wideOf(argv[1]);
            WideInteger w = 0;
            if (a && b &&
                !(op == '+'   ? __builtin_add_overflow(*a, *b, &w)
                  : op == '-' ? __builtin_sub_overflow(*a, *b, &w)
                              : __builtin_mul_overflow(*a, *b, &w)))
                return resultWide(ctx, w);
            const double x = doubleOf(argv[0]);
            const double y = doubleOf(argv[1]);
            resultNumber(ctx, op == '+' ? x + y : op == '-' ? x - y : x * y);
        });
    }
    // A NUMBER value as comparisons order it: a whole number kept as text becomes a number.
    add(db, s, "ora_num_order", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            return sqlite3_result_double(ctx, doubleOf(argv[0]));
        sqlite3_result_value(ctx, argv[0]);
    });
    add(db, s, "ora_to_number", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (argc > 1) {
            QString text = textOf(argv[0]).trimmed();
            text.remove(QLatin1Char(','));
            text.remove(QLatin1Char('$'));
            return resultVariantNumber(ctx, ParseOraNumber(text));
        }
        resultVariantNumber(ctx, numberOf(argv[0]));
    });
    // The instant a date or timestamp names, as UTC text with nine fraction digits, which orders
    // as time does: by the zone its text ends with, else the session's.
    add(db, s, "ora_tz_instant", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const QDateTime wall = FromCanonical(text);
        if (!wall.isValid())
            return resultText(ctx, text);
        static const QRegularExpression shape(QStringLiteral(R"(^.{19}(?:\.(\d+))?(?:\s([+-]\d\d:\d\d))?$)"));
        const auto m = shape.match(text);
        const QString zone =
            m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2) : sessionOf(ctx)->timeZone;
        const QString fraction = (m.hasMatch() ? m.captured(1) : QString()) + QStringLiteral("000000000");
        const QDateTime utc =
            QDateTime(wall.date(), QTime(wall.time().hour(), wall.time().minute(), wall.time().second()),
                      Qt::UTC)
                .addSecs(-zoneOffsetSeconds(zone));
        resultText(ctx, utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) + fraction.left(9));
    });
    // TO_CHAR of a date or timestamp (canonical text) with a format, or NLS when none.
    // A TIMESTAMP WITH TIME ZONE: its own zone when its text ends with one, else the session's.
    add(db, s, "ora_to_char_tz", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString text = textOf(argv[0]);
        const QDateTime wall = FromCanonical(text);
        if (!wall.isValid())
            return resultText(ctx, text);
        static const QRegularExpression zoneAtEnd(QStringLiteral(R"(\s([+-]\d\d:\d\d)$)"));
        const auto m = zoneAtEnd.match(text);
        const QString zone = m.hasMatch() ? m.captured(1) : session->timeZone;
        const int offset = zoneOffsetSeconds(zone);
        const QDateTime dt(wall.date(), wall.time(), Qt::OffsetFromUTC, offset);
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsTimestampFormat + QStringLiteral(" TZR");
        resultText(ctx, FormatDateTime(dt, fmt, 6));
    });
    add(db, s, "ora_to_char_date", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString text = textOf(argv[0]);
        const bool timestamp = text.size() > 19;
        const QDateTime dt = FromCanonical(text);
        QString fmt = argc > 1 && !isNull(argv[1])
                          ? textOf(argv[1])
                          : (timestamp ? session->nlsTimestampFormat : session->nlsDateFormat);
        if (argc > 1 && isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultText(ctx, FormatDateTime(dt, fmt, timestamp ? 6 : 0));
    });
    add(db, s, "ora_to_char_num", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        // A whole number kept as text beyond 64 bits (a sequence's limits, exact arithmetic)
        // keeps all its digits.
        if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            if (const std::optional<WideInteger> w = wideOf(argv[0]))
                return resultText(ctx, wideText(*w));
        const QVariant n = numberOf(argv[0]);
        if (argc == 1)
            return resultText(ctx, n.typeId() == QMetaType::LongLong
                                       ? OraNumberText(static_cast<qint64>(n.toLongLong()))
                                       : OraNumberText(n.toDouble()));
        resultText(ctx, FormatNumber(n.toDouble(), textOf(argv[1])));
    });
    add(db, s, "ora_to_date", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsDateFormat;
        resultText(ctx, CanonicalDate(ParseDateTime(textOf(argv[0]), fmt, session->statementTime)));
    });
    add(db, s, "ora_to_timestamp", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsTimestampFormat;
        const QDateTime dt = ParseDateTime(textOf(argv[0]), fmt, session->statementTime);
        resultText(ctx, CanonicalTimestamp(QDateTime(dt.date(), dt.time(), Qt::UTC)));
    });
    // TIMESTAMP WITH TIME ZONE values are kept as the wall time of the session's zone.
    add(db, s, "ora_to_timestamp_tz", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsTimestampFormat + QStringLiteral(" TZR");
        const QDateTime dt = ParseDateTime(textOf(argv[0]), fmt, session->statementTime);
        const bool zoned = fmt.contains(QLatin1String("TZ"), Qt::CaseInsensitive);
        resultText(ctx, CanonicalTimestamp(sessionWall(dt, session->timeZone, zoned)));
    });
    add(db, s, "ora_from_tz", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QDateTime wall = dateOf(argv[0], session);
        const QDateTime zoned = ParseDateTime(textOf(argv[1]), QStringLiteral("TZR"), wall);
        const QDateTime dt(wall.date(), wall.time(), Qt::OffsetFromUTC, zoned.offsetFromUtc());
        resultText(ctx, CanonicalTimestamp(sessionWall(dt, session->timeZone, true)));
    });
    // Implicit conversion of a character value to DATE (NLS format, canonical form kept).
    add(db, s, "ora_implicit_date", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultText(ctx, CanonicalDate(dateOf(argv[0], sessionOf(ctx))));
    });
    add(db, s, "ora_like", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
            return sqlite3_result_null(ctx);
        uint escape = 0;
        if (argc > 2) {
            const std::vector<uint> e = codePoints(textOf(argv[2]));
            if (e.size() != 1)
                throw OraError(1425, QStringLiteral("escape character must be character string of length 1"));
            escape = e[0];
        }
        sqlite3_result_int(
            ctx, likeMatch(codePoints(textOf(argv[0])), 0, codePoints(textOf(argv[1])), 0, escape) ? 1 : 0);
    });
    add(db, s, "ora_substr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultText(ctx, OraSubstr(textOf(argv[0]), doubleOf(argv[1]),
                                  argc > 2 ? std::optional<double>(doubleOf(argv[2])) : std::nullopt));
    });
    add(db, s, "ora_substrb", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const qint64 total = text.toUtf8().size();
        qint64 pos = static_cast<qint64>(std::trunc(doubleOf(argv[1])));
        if (pos == 0)
            pos = 1;
        if (pos < 0)
            pos = total + pos + 1;
        if (pos < 1 || pos > total)
            return sqlite3_result_null(ctx);
        qint64 count = argc > 2 ? static_cast<qint64>(std::trunc(doubleOf(argv[2]))) : total;
        if (count < 1)
            return sqlite3_result_null(ctx);
        const qint64 from = pos - 1, to = std::min(total, from + count);
        QString out;
        qint64 at = 0;
        for (uint cp : codePoints(text)) {
            const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            const qint64 size = ch.toUtf8().size();
            const qint64 start = at, end = at + size;
            at = end;
            if (end <= from || start >= to)
                continue;
            if (start >= from && end <= to)
                out += ch;
            else
                out += QLatin1Char(' '); // a character cut by the byte range
        }
        resultText(ctx, out);
    });
    add(db, s, "ora_instr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, OraInstr(textOf(argv[0]), textOf(argv[1]),
                                           argc > 2 ? static_cast<qint64>(doubleOf(argv[2])) : 1,
                                           argc > 3 ? static_cast<qint64>(doubleOf(argv[3])) : 1));
    });
    add(db, s, "ora_length", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, static_cast<qint64>(codePoints(textOf(argv[0])).size()));
    });
    add(db, s, "ora_lengthb", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).toUtf8().size());
    });
    // LOBs: an empty LOB ('' or X'') has length 0 and is not NULL. Character LOBs count
    // UTF-16 units, as Oracle's CLOB does.
    add(db, s, "ora_lob_length", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).size());
    });
    // DBMS_LOB.SUBSTR(lob, amount, offset): in SQL the piece must fit a VARCHAR2 (4000 bytes)
    // or a RAW (2000 bytes).
    add(db, s, "ora_lob_substr", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        for (int i = 0; i < 3; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultLob(ctx, OraLobSubstr(lobOf(argv[0]), doubleOf(argv[1]), doubleOf(argv[2]), 4000, 2000));
    });
    // DBMS_LOB.INSTR(lob, pattern, offset, nth): 0 when not found.
    add(db, s, "ora_lob_instr", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        for (int i = 0; i < 4; ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        resultLob(ctx, OraLobInstr(lobOf(argv[0]), lobOf(argv[1]), doubleOf(argv[2]), doubleOf(argv[3])));
    });
    // VSIZE: argument kind 0 text, 1 number, 2 date, 3 timestamp, 4 raw.
    add(db, s, "ora_vsize", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const int kind = sqlite3_value_int(argv[1]);
        if (kind == 1)
            return sqlite3_result_int(ctx, numberVsize(doubleOf(argv[0])));
        if (kind == 2)
            return sqlite3_result_int(ctx, 7);
        if (kind == 3)
            return sqlite3_result_int(ctx, 11);
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
        sqlite3_result_int64(ctx, textOf(argv[0]).toUtf8().size());
    });
    auto padFn = [](bool left) {
        return [left](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            for (int i = 0; i < argc; ++i)
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
            const QString padWith = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
            // No longer than Oracle's longest VARCHAR2: a width of 1e68 neither converts to
            // an integer nor fits in memory.
            const double width = std::clamp(std::trunc(doubleOf(argv[1])), 0.0, 32767.0);
            resultText(ctx, padText(textOf(argv[0]), static_cast<qint64>(width), padWith, left));
        };
    };
    add(db, s, "ora_rpad", -1, true, padFn(false));
    add(db, s, "ora_lpad", -1, true, padFn(true));
    auto trimFn = [](bool left, bool right) {
        return [left, right](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            for (int i = 0; i < argc; ++i)
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
            const std::vector<uint> cps = codePoints(textOf(argv[0]));
            const std::vector<uint> set = codePoints(argc > 1 ? textOf(argv[1]) : QStringLiteral(" "));
            auto inSet = [&](uint c) { return std::find(set.begin(), set.end(), c) != set.end(); };
            size_t from = 0, to = cps.size();
            if (left)
                while (from < to && inSet(cps[from]))
                    ++from;
            if (right)
                while (to > from && inSet(cps[to - 1]))
                    --to;
            resultText(ctx, fromCodePoints(cps, from, to - from));
        };
    };
    add(db, s, "ora_rtrim", -1, true, trimFn(false, true));
    add(db, s, "ora_ltrim", -1, true, trimFn(true, false));
    add(db, s, "ora_btrim", -1, true, trimFn(true, true));
    add(db, s, "ora_trim_check", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (!isNull(argv[0]) && codePoints(textOf(argv[0])).size() != 1)
            throw OraError(30001, QStringLiteral("trim set should have only one character"));
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        sqlite3_result_value(ctx, argv[0]);
    });
    add(db, s, "ora_upper", 1, true,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textOf(argv[0]).toUpper()); });
    add(db, s, "ora_lower", 1, true,
        [](sqlite3_context* ctx, int, sqlite3_value** argv) { resultText(ctx, textOf(argv[0]).toLower()); });
    add(db, s, "ora_initcap", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        QString t = textOf(argv[0]).toLower();
        bool start = true;
        for (QChar& c : t) {
            if (c.isLetterOrNumber()) {
                if (start)
                    c = c.toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(ctx, t);
    });
    add(db, s, "ora_replace", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        QString t = textOf(argv[0]);
        const QString from = textOf(argv[1]);
        const QString to = argc > 2 ? textOf(argv[2]) : QString();
        if (!from.isEmpty())
            t.replace(from, to);
        resultText(ctx, t);
    });
    auto extremeFn = [](bool greatest) {
        return [greatest](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            int best = 0;
            for (int i = 0; i < argc; ++i) {
                if (isNull(argv[i]))
                    return sqlite3_result_null(ctx);
                if (i > 0) {
                    const int c = compareValues(argv[i], argv[best]);
                    if ((greatest && c > 0) || (!greatest && c < 0))
                        best = i;
                }
            }
            sqlite3_result_value(ctx, argv[best]);
        };
    };
    add(db, s, "ora_greatest", -1, true, extremeFn(true));
    add(db, s, "ora_least", -1, true, extremeFn(false));
    auto roundFn = [](bool truncate) {
        return [truncate](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
                return sqlite3_result_null(ctx);
            const int places = argc > 1 ? static_cast<int>(std::trunc(doubleOf(argv[1]))) : 0;
            resultVariantNumber(ctx, OraRound(numberOf(argv[0]), places, truncate));
        };
    };
    add(db, s, "ora_round", -1, true, roundFn(false));
    add(db, s, "ora_trunc", -1, true, roundFn(true));
    auto dateRoundFn = [](bool truncate) {
        return [truncate](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
                return sqlite3_result_null(ctx);
            const QDateTime dt = dateOf(argv[0], sessionOf(ctx));
            const QString fmt = argc > 1 ? textOf(argv[1]) : QString();
            QDateTime result = truncDate(dt, fmt);
            if (!truncate) {
                const QString f = fmt.toUpper();
                if ((f.isEmpty() || f == QLatin1String("DD")) && dt.time().hour() >= 12)
                    result = result.addDays(1);
                else if ((f == QLatin1String("MM") || f == QLatin1String("MON")) && dt.date().day() >= 16)
                    result = result.addMonths(1);
                else if ((f == QLatin1String("YYYY") || f == QLatin1String("YEAR")) && dt.date().month() >= 7)
                    result = result.addYears(1);
            }
            resultText(ctx, CanonicalDate(result));
        };
    };
    add(db, s, "ora_round_date", -1, true, dateRoundFn(false));
    add(db, s, "ora_trunc_date", -1, true, dateRoundFn(true));
    add(db, s, "ora_mod", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultVariantNumber(ctx, OraMod(numberOf(argv[0]), numberOf(argv[1])));
    });
    add(db, s, "ora_sign", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const double d = doubleOf(argv[0]);
        sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
    });
    add(db, s, "ora_sysdate", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        resultText(ctx, CanonicalDate(sessionOf(ctx)->statementTime));
    });
    add(db, s, "ora_systimestamp", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        resultText(ctx, CanonicalTimestamp(sessionOf(ctx)->statementTime));
    });
    add(db, s, "ora_user", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        const SessionContext* s = sessionOf(ctx);
        resultText(ctx, s->sessionUser.isEmpty() ? s->userName : s->sessionUser);
    });
    // DBMS_TRANSACTION.LOCAL_TRANSACTION_ID: NULL unless the session has a transaction open.
    // The session's write transaction is the one SQLite transaction left open between
    // statements.
    add(db, s, "ora_local_transaction_id", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        if (sqlite3_get_autocommit(sqlite3_context_db_handle(ctx)))
            return sqlite3_result_null(ctx);
        resultText(ctx, QStringLiteral("%1.0.1").arg(sessionOf(ctx)->sid));
    });
    add(db, s, "ora_uid", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_result_int64(ctx, sessionOf(ctx)->userId);
    });
    add(db, s, "ora_sessiontimezone", 0, false,
        [](sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, sessionOf(ctx)->timeZone); });
    add(db, s, "ora_sys_context", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (argc < 2 || isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString ns = textOf(argv[0]).toUpper();
        const QString p = textOf(argv[1]).toUpper();
        if (ns != QLatin1String("USERENV"))
            return sqlite3_result_null(ctx);
        QString value;
        if (p == QLatin1String("SID"))
            value = QString::number(session->sid);
        else if (p == QLatin1String("SESSION_USER"))
            value = session->sessionUser.isEmpty() ? session->userName : session->sessionUser;
        else if (p == QLatin1String("CURRENT_USER"))
            value = session->userName;
        else if (p == QLatin1String("CURRENT_SCHEMA"))
            value = session->schema;
        else if (p == QLatin1String("SESSION_USERID") || p == QLatin1String("CURRENT_USERID") ||
                 p == QLatin1String("CURRENT_SCHEMAID"))
            value = QString::number(session->userId);
        else if (p == QLatin1String("DB_NAME") || p == QLatin1String("DB_UNIQUE_NAME"))
            value = session->dbName;
        else if (p == QLatin1String("INSTANCE_NAME"))
            value = session->instanceName;
        else if (p == QLatin1String("INSTANCE"))
            value = QStringLiteral("1");
        else if (p == QLatin1String("SERVICE_NAME"))
            value = session->dbName;
        else if (p == QLatin1String("HOST") || p == QLatin1String("SERVER_HOST") ||
                 p == QLatin1String("TERMINAL"))
            value = QSysInfo::machineHostName();
        else if (p == QLatin1String("OS_USER"))
            value = qEnvironmentVariable("USER", QStringLiteral("oracle"));
        else if (p == QLatin1String("ISDBA"))
            value = session->sysdba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else if (p == QLatin1String("CON_NAME"))
            value = session->containerName.isEmpty() ? session->dbName : session->containerName;
        else if (p == QLatin1String("CON_ID"))
            value = QString::number(session->containerId);
        else if (p == QLatin1String("SESSIONID") || p == QLatin1String("AUDSID"))
            value = QString::number(session->sid * 1000 + session->serial);
        else if (p == QLatin1String("LANGUAGE"))
            value = QStringLiteral("AMERICAN_JAPAN.AL32UTF8");
        else if (p == QLatin1String("LANG"))
            value = QStringLiteral("US");
        else if (p == QLatin1String("NLS_DATE_FORMAT"))
            value = session->nlsDateFormat;
        else if (p == QLatin1String("NLS_TERRITORY"))
            value = QStringLiteral("JAPAN");
        else if (p == QLatin1String("AUTHENTICATION_METHOD"))
            value = QStringLiteral("PASSWORD");
        else if (p == QLatin1String("IP_ADDRESS"))
            value = QStringLiteral("127.0.0.1");
        else if (p == QLatin1String("MODULE") || p == QLatin1String("ACTION") ||
                 p == QLatin1String("CLIENT_INFO") || p == QLatin1String("CLIENT_IDENTIFIER"))
            value = QString();
        else
            throw OraError(2003, QStringLiteral("invalid USERENV parameter"));
        resultText(ctx, value);
    });
    // Dates: canonical text in and out.
    add(db, s, "ora_date_add", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QDateTime dt = dateOf(argv[0], sessionOf(ctx));
        const qint64 seconds = std::llround(doubleOf(argv[1]) * 86400.0);
        resultText(ctx, CanonicalDate(dt.addSecs(seconds)));
    });
    add(db, s, "ora_date_diff", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const qint64 secs = dateOf(argv[1], session).secsTo(dateOf(argv[0], session));
        resultNumber(ctx, QString::number(secs / 86400.0, 'g', 15).toDouble());
    });
    // TIMESTAMP - TIMESTAMP: INTERVAL DAY(9) TO SECOND(6) as Oracle prints it
    // (+000000001 02:03:04.000000).
    add(db, s, "ora_timestamp_diff", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        resultText(ctx,
                   IntervalText(TimestampDifference(dateOf(argv[0], session), dateOf(argv[1], session))));
    });
    // An INTERVAL's length of time, for comparisons: seconds (DAY TO SECOND) or months (YEAR TO
    // MONTH) from its text (+000000001 02:03:04.000000, +01-06).
    add(db, s, "ora_interval_value", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const int kind = sqlite3_value_type(argv[0]);
        if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT)
            return sqlite3_result_value(ctx, argv[0]);
        static const QRegularExpression daySecond(
            QStringLiteral("^\\s*([+-]?)(\\d+) (\\d+):(\\d+):(\\d+(?:\\.\\d*)?)\\s*$"));
        static const QRegularExpression yearMonth(QStringLiteral("^\\s*([+-]?)(\\d+)-(\\d+)\\s*$"));
        const QString text = textOf(argv[0]);
        if (const auto m = daySecond.match(text); m.hasMatch()) {
            const double seconds = m.captured(2).toDouble() * 86400 + m.captured(3).toDouble() * 3600 +
                                   m.captured(4).toDouble() * 60 + m.captured(5).toDouble();
            return sqlite3_result_double(ctx, m.captured(1) == QLatin1String("-") ? -seconds : seconds);
        }
        if (const auto m = yearMonth.match(text); m.hasMatch()) {
            const qint64 months = m.captured(2).toLongLong() * 12 + m.captured(3).toLongLong();
            return sqlite3_result_int64(ctx, m.captured(1) == QLatin1String("-") ? -months : months);
        }
        throw OraError(1867, QStringLiteral("the interval is invalid"));
    });
    add(db, s, "ora_add_months", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QDateTime dt = dateOf(argv[0], sessionOf(ctx));
        const int months = static_cast<int>(std::trunc(doubleOf(argv[1])));
        QDate d = dt.date().addMonths(months);
        if (dt.date().day() == dt.date().daysInMonth())
            d = QDate(d.year(), d.month(), d.daysInMonth());
        resultText(ctx, CanonicalDate(QDateTime(d, dt.time(), Qt::UTC)));
    });
    add(db, s, "ora_last_day", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QDateTime dt = dateOf(argv[0], sessionOf(ctx));
        const QDate d(dt.date().year(), dt.date().month(), dt.date().daysInMonth());
        resultText(ctx, CanonicalDate(QDateTime(d, dt.time(), Qt::UTC)));
    });
    add(db, s, "ora_months_between", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QDateTime a = dateOf(argv[0], session), b = dateOf(argv[1], session);
        const int months = (a.date().year() - b.date().year()) * 12 + a.date().month() - b.date().month();
        const bool bothLast =
            a.date().day() == a.date().daysInMonth() && b.date().day() == b.date().daysInMonth();
        if (a.date().day() == b.date().day() || bothLast)
            return sqlite3_result_int(ctx, months);
        const double dayPart =
            (a.date().day() - b.date().day()) / 31.0 +
            (QTime(0, 0).secsTo(a.time()) - QTime(0, 0).secsTo(b.time())) / (86400.0 * 31.0);
        resultNumber(ctx, QString::number(months + dayPart, 'g', 15).toDouble());
    });
    add(db, s, "ora_rawtohex", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultText(ctx, rawToHex(argv[0]));
    });
    add(db, s, "ora_hextoraw", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QByteArray b = hexToRaw(textOf(argv[0]));
        if (b.isEmpty())
            return sqlite3_result_null(ctx);
        sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
    });
    add(db, s, "ora_chr", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const uint cp = static_cast<uint>(doubleOf(argv[0]));
        resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1));
    });
    add(db, s, "ora_ascii", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const std::vector<uint> cps = codePoints(textOf(argv[0]));
        sqlite3_result_int64(ctx, cps.empty() ? 0 : cps[0]);
    });
    add(db, s, "ora_floor", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultNumber(ctx, std::floor(doubleOf(argv[0])));
    });
    add(db, s, "ora_ceil", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultNumber(ctx, std::ceil(doubleOf(argv[0])));
    });
    add(db, s, "ora_abs", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultVariantNumber(ctx,
                            numberOf(argv[0]).typeId() == QMetaType::LongLong
                                ? QVariant::fromValue<qlonglong>(std::llabs(numberOf(argv[0]).toLongLong()))
                                : QVariant(std::fabs(doubleOf(argv[0]))));
    });
    for (const SampleAggregate& a : kSampleAggregates)
        sqlite3_create_function_v2(db, a.name, a.args, SQLITE_UTF8 | SQLITE_INNOCUOUS, a.data, nullptr,
                                   a.step, a.final, nullptr);
    // How many rows a query block keeps under its "ROWNUM op value" conditions, given as
    // (op, value) pairs; -1 for all. A row is numbered only once it passes, so the kept rows
    // are the first ones up to the first number a condition refuses.
    add(db, s, "ora_rownum_limit", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        constexpr double all = std::numeric_limits<double>::infinity();
        double keep = all;
        for (int i = 0; i + 1 < argc; i += 2) {
            const QString op = textOf(argv[i]);
            if (isNull(argv[i + 1])) {
                keep = 0;
                continue;
            }
            const double v = doubleOf(argv[i + 1]);
            double k = all;
            if (op == QLatin1String("<="))
                k = v < 1 ? 0 : std::floor(v);
            else if (op == QLatin1String("<"))
                k = v <= 1 ? 0 : std::ceil(v) - 1;
            else if (op == QLatin1String("="))
                k = v == 1 ? 1 : 0;
            else if (op == QLatin1String(">"))
                k = v < 1 ? all : 0;
            else if (op == QLatin1String(">="))
                k = v <= 1 ? all : 0;
            else if (op == QLatin1String("<>"))
                k = v == std::floor(v) && v >= 1 ? v - 1 : all;
            keep = std::min(keep, k);
        }
        sqlite3_result_int64(ctx, keep == all ? -1 : static_cast<qint64>(keep));
    });
    // OFFSET and FETCH counts: whole rows, none below zero or for NULL; a percentage of
    // `rows` rounds up.
    add(db, s, "ora_row_limit", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_int64(ctx, 0);
        double v = doubleOf(argv[0]);
        if (argc > 1)
            v = std::ceil(v * doubleOf(argv[1]) / 100.0 - 1e-9);
        sqlite3_result_int64(ctx, v <= 0 ? 0 : static_cast<qint64>(std::floor(v)));
    });
    // MERGE: each target row matched by one source row at most.
    add(db, s, "ora_merge_stable", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_int64(argv[0]) > 1)
            throw OraError(30926, QStringLiteral("unable to get a stable set of rows in the source tables"));
        sqlite3_result_int(ctx, 1);
    });
    // MERGE: the highest rowid of its target before its INSERT (kept with one argument, read
    // with none).
    add(db, s, "ora_merge_mark", -1, false, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        SessionContext* session = sessionOf(ctx);
        if (argc > 0)
            session->mergeMark = sqlite3_value_int64(argv[0]);
        sqlite3_result_int64(ctx, session->mergeMark);
    });
    // The rowid of a row inserted into the table `object` whose highest rowid is the second
    // argument: above it and above every rowid handed out before, so that the rowid of a
    // deleted row is not handed out again (SQLite would reuse the highest).
    add(db, s, "ora_next_rowid", 2, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const std::lock_guard<std::mutex> lock(handedRowidGuard());
        qint64& last =
            handedRowidEntry(*sessionOf(ctx), sqlite3_context_db_handle(ctx), sqlite3_value_int64(argv[0]));
        last = std::max(last, sqlite3_value_int64(argv[1])) + 1;
        sqlite3_result_int64(ctx, last);
    });
    // ROWID text: object id (6), file (3), block (6) and row (3) in Oracle's base 64.
    add(db, s, "ora_rowid", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const qint64 row = sqlite3_value_int64(argv[1]);
        resultText(ctx, base64Digits(sqlite3_value_int64(argv[0]), 6) + base64Digits(1, 3) +
                            base64Digits(row >> 12, 6) + base64Digits(row & 0xFFF, 3));
    });
    // The SQLite rowid a ROWID text stands for in the table `object`, or NULL (ORA-01410
    // when the text is no ROWID).
    add(db, s, "ora_rowid_decode", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const qint64 object = fromBase64Digits(text.mid(0, 6));
        const qint64 block = fromBase64Digits(text.mid(9, 6));
        const qint64 row = fromBase64Digits(text.mid(15, 3));
        if (text.size() != 18 || object < 0 || block < 0 || row < 0 || fromBase64Digits(text.mid(6, 3)) < 0)
            throw OraError(1410, QStringLiteral("invalid ROWID"));
        if (object != sqlite3_value_int64(argv[1]))
            return sqlite3_result_null(ctx);
        sqlite3_result_int64(ctx, (block << 12) | row);
    });
    // A recursive query that does not end: CONNECT BY with no PRIOR to find loops by
    // (ORA-30009, where Oracle runs out of memory), a recursive WITH whose rows repeat
    // (ORA-32044), stopped after a million rows of the statement.
    add(db, s, "ora_recursion_guard", 1, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        constexpr qint64 limit = 1'000'000;
        if (++sessionOf(ctx)->recursionRows > limit) {
            if (sqlite3_value_int(argv[0]) == 0)
                throw OraError(30009, QStringLiteral("Not enough memory for CONNECT BY operation"));
            throw OraError(32044, QStringLiteral("cycle detected while executing recursive WITH query"));
        }
        sqlite3_result_int(ctx, 1);
    });
    // A CONNECT BY step that reaches a row already on its path.
    add(db, s, "ora_connect_by_loop", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (sqlite3_value_int64(argv[0]) > 0)
            throw OraError(1436, QStringLiteral("CONNECT BY loop in user data"));
        sqlite3_result_int(ctx, 1);
    });
    // REGEXP_LIKE(text, pattern[, parameters])
    add(db, s, "ora_regexp_like", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 2 ? textOf(argv[2]) : QString());
        sqlite3_result_int(ctx, re.match(textOf(argv[0])).hasMatch() ? 1 : 0);
    });
    // REGEXP_SUBSTR(text, pattern[, position[, occurrence[, parameters[, group]]]])
    add(db, s, "ora_regexp_substr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]) && i != 4)
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 4 ? textOf(argv[4]) : QString());
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        const qint64 occurrence = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 group = argc > 5 ? regexCount(argv[5], 0) : 0;
        const QRegularExpressionMatch m = nthMatch(re, textOf(argv[0]), position, occurrence);
        if (!m.hasMatch() || group > re.captureCount())
            return sqlite3_result_null(ctx);
        resultText(ctx, m.captured(static_cast<int>(group)));
    });
    // REGEXP_INSTR(text, pattern[, position[, occurrence[, after[, parameters[, group]]]]])
    add(db, s, "ora_regexp_instr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i]) && i != 5)
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 5 ? textOf(argv[5]) : QString());
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        const qint64 occurrence = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 after = argc > 4 ? regexCount(argv[4], 0) : 0;
        const qint64 group = argc > 6 ? regexCount(argv[6], 0) : 0;
        const QRegularExpressionMatch m = nthMatch(re, textOf(argv[0]), position, occurrence);
        if (!m.hasMatch() || group > re.captureCount() || m.capturedStart(static_cast<int>(group)) < 0)
            return sqlite3_result_int64(ctx, 0);
        const int g = static_cast<int>(group);
        sqlite3_result_int64(ctx, (after > 0 ? m.capturedEnd(g) : m.capturedStart(g)) + 1);
    });
    // REGEXP_REPLACE(text, pattern[, replacement[, position[, occurrence[, parameters]]]]);
    // occurrence 0 replaces every match.
    add(db, s, "ora_regexp_replace", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        if (isNull(argv[1]))
            return resultText(ctx, text);
        for (int i = 3; i < std::min(argc, 5); ++i)
            if (isNull(argv[i]))
                return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 5 ? textOf(argv[5]) : QString());
        const QString replacement = argc > 2 ? textOf(argv[2]) : QString();
        const qint64 position = argc > 3 ? regexCount(argv[3], 1) : 1;
        const qint64 occurrence = argc > 4 ? regexCount(argv[4], 0) : 0;
        if (position > text.size())
            return resultText(ctx, text);
        QString out = text.left(position - 1);
        qsizetype done = position - 1;
        qint64 k = 0;
        QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            ++k;
            if (occurrence != 0 && k != occurrence)
                continue;
            out += text.mid(done, m.capturedStart() - done) + replacementFor(m, replacement);
            done = m.capturedEnd();
            if (occurrence != 0)
                break;
        }
        out += text.mid(done);
        resultText(ctx, out);
    });
    // REGEXP_COUNT(text, pattern[, position[, parameters]])
    add(db, s, "ora_regexp_count", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
            return sqlite3_result_null(ctx);
        const QRegularExpression re = oracleRegex(textOf(argv[1]), argc > 3 ? textOf(argv[3]) : QString());
        const QString text = textOf(argv[0]);
        const qint64 position = argc > 2 ? regexCount(argv[2], 1) : 1;
        qint64 count = 0;
        if (position <= text.size()) {
            QRegularExpressionMatchIterator it = re.globalMatch(text, position - 1);
            while (it.hasNext()) {
                it.next();
                ++count;
            }
        }
        sqlite3_result_int64(ctx, count);
    });
    // A DATE or TIMESTAMP plus `sign` times an interval: ora_add_interval(datetime, interval,
    // sign, result is a DATE).
    add(db, s, "ora_add_interval", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        QDateTime dt = FromCanonical(text);
        if (!dt.isValid())
            dt = dateOf(argv[0], sessionOf(ctx));
        // Microseconds beyond QDateTime's milliseconds ride along.
        qint64 micros = text.size() > 23 && text.at(19) == QLatin1Char('.')
                            ? (text.mid(20, 6) + QStringLiteral("000000")).left(6).toLongLong() % 1000
                            : 0;
        const OraInterval interval = IntervalOfText(textOf(argv[1]));
        dt = AddInterval(dt, interval, sqlite3_value_int(argv[2]), &micros);
        if (sqlite3_value_int(argv[3]) != 0)
            return resultText(ctx, CanonicalDate(dt));
        QString out = CanonicalTimestamp(dt);
        if (out.size() >= 26)
            out = out.left(23) + QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
        resultText(ctx, out);
    });
    // Interval + or - interval of the same kind: ora_interval_add(a, b, sign).
    add(db, s, "ora_interval_add", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultText(ctx,
                   IntervalText(IntervalSum(IntervalOfText(textOf(argv[0])), IntervalOfText(textOf(argv[1])),
                                            sqlite3_value_int(argv[2]))));
    });
    // Interval times a number, or divided by one: ora_interval_scale(interval, n, divide).
    add(db, s, "ora_interval_scale", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultText(ctx, IntervalText(IntervalScaled(IntervalOfText(textOf(argv[0])), doubleOf(argv[1]),
                                                    sqlite3_value_int(argv[2]) != 0)));
    });
    // An interval as one number (microseconds, or months), for comparisons.
    add(db, s, "ora_interval_value", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString a = textOf(argv[0]);
        sqlite3_result_int64(ctx, IntervalOfText(a).amount);
    });
    // EXTRACT(field FROM interval)
    add(db, s, "ora_interval_extract", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QVariant v = IntervalField(IntervalOfText(textOf(argv[0])), textOf(argv[1]));
        if (v.typeId() == QMetaType::Double)
            return resultNumber(ctx, v.toDouble());
        sqlite3_result_int64(ctx, v.toLongLong());
    });
    // CAST(text AS INTERVAL ...): ora_to_interval(text, yearMonth); the other kind is ORA-01867.
    add(db, s, "ora_to_interval", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const OraInterval v = IntervalOfText(textOf(argv[0]));
        if (v.yearMonth != (sqlite3_value_int(argv[1]) != 0))
            throw OraError(1867, QStringLiteral("the interval is invalid"));
        resultText(ctx, IntervalText(v));
    });
    // NUMTODSINTERVAL(n, unit), NUMTOYMINTERVAL(n, unit)
    add(db, s, "ora_numtointerval", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultText(ctx, IntervalText(NumberToInterval(doubleOf(argv[0]), textOf(argv[1]),
                                                      sqlite3_value_int(argv[2]) != 0)));
    });
    // ora_store(value, source kind, type code, byte size, char length, char semantics,
    // precision, scale, quoted column name), and ora_store(value, StoreTarget packed, name).
    add(db, s, "ora_store", 9, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        storeInColumn(ctx, argv[0], argv[8], sqlite3_value_int(argv[1]),
                      static_cast<qzdb::OraType>(sqlite3_value_int(argv[2])), sqlite3_value_int(argv[3]),
                      sqlite3_value_int(argv[4]), sqlite3_value_int(argv[5]) != 0, sqlite3_value_int(argv[6]),
                      sqlite3_value_int(argv[7]));
    });
    add(db, s, "ora_store", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const std::optional<StoreTarget> target = StoreTarget::unpacked(sqlite3_value_int64(argv[1]));
        if (!target)
            throw OraError(600, QStringLiteral("internal error code, arguments: [ora_store], [target]"));
        storeInColumn(ctx, argv[0], argv[2], target->source, target->type, target->byteSize,
                      target->charLength, target->charSemantics, target->precision, target->scale);
    });
}

} // namespace sample
