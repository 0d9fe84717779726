#include "platform/db/standins/standindumpvalues.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampletimezone.h"

#include <QDateTime>

#include <charconv>
#include <cmath>
#include <cstring>

namespace dumpformat {

using qzdb::OraType;

// ---- values ---------------------------------------------------------------------------------

void AppendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

QString Unescaped(QByteArrayView bytes)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* slash =
        bytes.isEmpty()
            ? nullptr
            : static_cast<const char*>(std::memchr(begin, '\\', static_cast<size_t>(bytes.size())));
    if (!slash) // empty text is an empty string, not a null one
        return QString::fromUtf8(bytes.isNull() ? QByteArrayView("", 0) : bytes);
    QVarLengthArray<char, 256> out(bytes.size());
    char* to = out.data();
    const char* from = begin;
    while (slash) {
        const qsizetype plain = slash - from;
        std::memcpy(to, from, static_cast<size_t>(plain));
        to += plain;
        if (slash + 1 >= end) { // a lone backslash at the end stays
            *to++ = '\\';
            from = end;
            break;
        }
        const char next = slash[1];
        *to++ = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        from = slash + 2;
        slash = static_cast<const char*>(std::memchr(from, '\\', static_cast<size_t>(end - from)));
    }
    std::memcpy(to, from, static_cast<size_t>(end - from));
    to += end - from;
    return QString::fromUtf8(out.data(), to - out.data());
}

// The code letter of a column's values; 0 for a kind the dump cannot carry.
char KindCode(OraType type)
{
    switch (type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::Char:
    case OraType::NChar:
    case OraType::Long:
        return 'S';
    case OraType::Clob:
    case OraType::NClob:
        return 'C';
    case OraType::Number:
    case OraType::Float:
        return 'N';
    case OraType::BinaryFloat:
    case OraType::BinaryDouble:
        return 'F';
    case OraType::Date:
        return 'D';
    case OraType::Timestamp:
        return 'T';
    case OraType::TimestampTz:
    case OraType::TimestampLtz:
        return 'Z';
    case OraType::IntervalYM:
        return 'Y';
    case OraType::IntervalDS:
        return 'I';
    case OraType::Raw:
    case OraType::LongRaw:
        return 'R';
    case OraType::Blob:
        return 'B';
    default:
        return 0;
    }
}

OraType BindType(char code)
{
    switch (code) {
    case 'C':
        return OraType::Clob;
    case 'N':
        return OraType::Number;
    case 'F':
        return OraType::BinaryDouble;
    case 'D':
        return OraType::Date;
    case 'T':
        return OraType::Timestamp;
    case 'Z':
        return OraType::TimestampTz;
    case 'Y':
        return OraType::IntervalYM;
    case 'I':
        return OraType::IntervalDS;
    case 'R':
        return OraType::Raw;
    case 'B':
        return OraType::Blob;
    default:
        return OraType::Varchar2;
    }
}

// "yyyy-MM-dd HH:mm:ss[.zzz]" of the value's own date and time.
void AppendStamp(QByteArray& out, const QDateTime& stamp, bool fraction)
{
    const QDate d = stamp.date();
    const QTime t = stamp.time();
    char text[32];
    const int n = fraction ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(),
                                           d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec())
                           : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(),
                                           d.month(), d.day(), t.hour(), t.minute(), t.second());
    out.append(text, n);
}

void AppendValue(QByteArray& out, char code, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return;
    }
    switch (code) {
    case 'N':
    case 'F':
        if (value.typeId() == QMetaType::Double)
            out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += value.toString().toLatin1();
        return;
    case 'D':
        AppendStamp(out, value.toDateTime(), false);
        return;
    case 'T':
        AppendStamp(out, value.toDateTime(), true);
        return;
    case 'Z': {
        // A region stays a region (Asia/Tokyo), so that the copy keeps its changes of offset.
        const QDateTime stamp = value.toDateTime();
        AppendStamp(out, stamp, true);
        out += ' ';
        const QString zone = sample::ZonedOf(stamp, -1, QString()).zone;
        out += (sample::IsRegion(zone) ? zone : sample::OffsetText(stamp.offsetFromUtc())).toLatin1();
        return;
    }
    case 'R':
    case 'B':
        out += value.toByteArray().toHex();
        return;
    default:
        AppendEscaped(out, value.toString());
        return;
    }
}

int Digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count && i < text.size(); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "yyyy-MM-dd HH:mm:ss[.zzz]", read by position: no time zone is looked up for it.
std::pair<QDate, QTime> ParsedStamp(QByteArrayView text)
{
    const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
    const int ms = text.size() > 20 ? Digits(text, 20, 3) : 0;
    return {date, QTime(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2), ms)};
}

// "[-]digits" of at most 18 digits: what QByteArrayView::toLongLong reads without overflow.
bool ReadShortInteger(QByteArrayView field, qlonglong& value)
{
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    if (p == end || end - p > 18)
        return false;
    qlonglong whole = 0;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (digit > 9)
            return false;
        whole = whole * 10 + digit;
    }
    value = negative ? -whole : whole;
    return true;
}

// "[-]digits[.digits][(e|E)[+|-]digits]" read by std::from_chars, correctly rounded like
// QByteArrayView::toDouble. Blanks, '+', inf, nan, zero and what under- or overflows are left to
// QByteArrayView::toDouble, which has its own answers for them. digits counts every digit.
bool ReadPlainDouble(QByteArrayView field, double& value, int& digits)
{
    const char* const begin = field.data();
    const char* const end = begin + field.size();
    const char* p = begin;
    digits = 0;
    const auto run = [&] {
        const char* const from = p;
        while (p != end && static_cast<unsigned>(*p - '0') <= 9)
            ++p;
        digits += static_cast<int>(p - from);
        return p != from;
    };
    if (p != end && *p == '-')
        ++p;
    if (!run())
        return false;
    if (p != end && *p == '.') {
        ++p;
        if (!run())
            return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (!run())
            return false;
    }
    if (p != end)
        return false;
    double d = 0;
    const std::from_chars_result r = std::from_chars(begin, end, d);
    if (r.ec != std::errc() || r.ptr != end || d == 0 || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

bool AllDigits(QByteArrayView text, std::initializer_list<qsizetype> at)
{
    for (const qsizetype i : at)
        if (i >= text.size() || static_cast<unsigned>(text[i] - '0') > 9)
            return false;
    return true;
}

// A region of the zone database, as the export writes a zone that is not an offset.
bool IsKnownRegion(QByteArrayView zone)
{
    if (zone.isEmpty() || zone[0] == '+' || zone[0] == '-')
        return false;
    try {
        return sample::IsRegion(sample::ZoneName(QString::fromLatin1(zone)));
    } catch (const EDatabaseError&) {
        return false;
    }
}

// "yyyy-MM-dd HH:mm:ss[.zzz]" as AppendStamp writes it.
bool StampReadable(QByteArrayView text)
{
    return (text.size() == 19 || text.size() == 23) &&
           AllDigits(text, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) && text[4] == '-' &&
           text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':' &&
           (text.size() == 19 || (text[19] == '.' && AllDigits(text, {20, 21, 22})));
}

// Whether a field holds a value of the column's kind as the export writes it; a text may hold
// anything.
bool ValueReadable(char code, QByteArrayView field)
{
    if (field.size() == 2 && field[0] == '\\' && field[1] == 'N')
        return true;
    switch (code) {
    case 'N':
    case 'F': {
        bool ok = false;
        (void)field.toDouble(&ok);
        if (ok)
            return true;
        // What QByteArrayView::toDouble does not take: far below the smallest double, and
        // BINARY_DOUBLE's own words.
        static const QList<QByteArray> words = {"inf", "-inf", "+inf", "nan"};
        if (words.contains(field.toByteArray().toLower()))
            return true;
        qsizetype digits = 0;
        for (const char c : field) {
            if (static_cast<unsigned>(c - '0') <= 9)
                ++digits;
            else if (!std::strchr("+-.eE ", c))
                return false;
        }
        return digits > 0;
    }
    case 'D':
    case 'T':
        return StampReadable(field);
    case 'Z': {
        const qsizetype blank = field.lastIndexOf(' ');
        const QByteArrayView zone = blank < 0 ? QByteArrayView() : field.sliced(blank + 1);
        if (blank <= 0 || !StampReadable(field.first(blank)))
            return false;
        if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && AllDigits(zone, {1, 2, 4, 5}) &&
            zone[3] == ':')
            return true;
        return IsKnownRegion(zone);
    }
    case 'R':
    case 'B':
        if (field.size() % 2)
            return false;
        for (const char c : field)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    default:
        return true;
    }
}

QVariant ParsedValue(char code, QByteArrayView field)
{
    if (field.size() == 2 && field[0] == '\\' && field[1] == 'N')
        return {};
    switch (code) {
    case 'N': {
        qlonglong shortWhole = 0;
        if (ReadShortInteger(field, shortWhole))
            return shortWhole;
        double plain = 0;
        int plainDigits = 0;
        if (ReadPlainDouble(field, plain, plainDigits) && plainDigits <= 15)
            return plain;
        bool ok = false;
        const qlonglong whole = field.toLongLong(&ok);
        if (ok)
            return whole;
        // More digits than a double keeps travel as text.
        int digits = 0;
        for (const char c : field)
            digits += c >= '0' && c <= '9';
        if (digits > 15)
            return QString::fromLatin1(field);
        return field.toDouble();
    }
    case 'F': {
        double plain = 0;
        int plainDigits = 0;
        if (ReadPlainDouble(field, plain, plainDigits))
            return plain;
        return field.toDouble();
    }
    case 'D':
    case 'T': {
        const auto [date, time] = ParsedStamp(field);
        return QDateTime(date, time, Qt::UTC);
    }
    case 'Z': {
        const qsizetype blank = field.lastIndexOf(' ');
        const auto [date, time] = ParsedStamp(field.first(blank));
        const QByteArrayView offset = field.sliced(blank + 1);
        if (offset[0] != '+' && offset[0] != '-') {
            sample::ZonedTimestamp zoned;
            zoned.wall = QDateTime(date, QTime(time.hour(), time.minute(), time.second()), Qt::UTC);
            zoned.micros = time.msec() * 1000;
            zoned.zone = sample::ZoneName(QString::fromLatin1(offset));
            return zoned.zoned();
        }
        const int sign = offset.startsWith('-') ? -1 : 1;
        const int seconds = sign * (Digits(offset, 1, 2) * 3600 + Digits(offset, 4, 2) * 60);
        return QDateTime(date, time, Qt::OffsetFromUTC, seconds);
    }
    case 'R':
    case 'B':
        return QByteArray::fromHex(field.toByteArray());
    default:
        return Unescaped(field);
    }
}

} // namespace dumpformat
