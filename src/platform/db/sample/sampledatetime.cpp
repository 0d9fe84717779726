#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzvaluetext.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/sampletimezone.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace sample {

namespace {

// Code that reads a value as text (QVariant::toString) gets an interval's text form.
[[maybe_unused]] const bool intervalAsText =
    QMetaType::registerConverter<OraInterval, QString>(&IntervalText);

// A wall time (carried as UTC) as a time of the zone `like` has, kept as Qt carries it there.
QDateTime inZoneOf(const QDateTime& like, const QDateTime& wall)
{
    if (like.timeSpec() == Qt::OffsetFromUTC)
        return QDateTime(wall.date(), wall.time(), Qt::OffsetFromUTC, like.offsetFromUtc());
    if (like.timeSpec() == Qt::TimeZone)
        return QDateTime(wall.date(), wall.time(), like.timeZone());
    return QDateTime(wall.date(), wall.time(), like.timeSpec());
}

EDatabaseError invalidInterval()
{
    return OraError(1867, QStringLiteral("the interval is invalid"));
}

} // namespace

bool IsYearMonthText(const QString& text)
{
    return !text.contains(QLatin1Char(':')) && !text.contains(QLatin1Char(' '));
}

QString IntervalText(const OraInterval& value)
{
    const qint64 magnitude = value.amount < 0 ? -value.amount : value.amount;
    const QLatin1Char sign = value.amount < 0 ? QLatin1Char('-') : QLatin1Char('+');
    if (value.yearMonth)
        return QStringLiteral("%1%2-%3")
            .arg(sign)
            .arg(magnitude / 12, value.leading, 10, QLatin1Char('0'))
            .arg(magnitude % 12, 2, 10, QLatin1Char('0'));
    const qint64 seconds = magnitude / 1'000'000;
    const QString text = QStringLiteral("%1%2 %3:%4:%5")
                             .arg(sign)
                             .arg(seconds / 86400, value.leading, 10, QLatin1Char('0'))
                             .arg(seconds / 3600 % 24, 2, 10, QLatin1Char('0'))
                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (value.fraction <= 0)
        return text;
    return text + QLatin1Char('.') +
           QStringLiteral("%1")
               .arg(magnitude % 1'000'000, 6, 10, QLatin1Char('0'))
               .left(std::min(value.fraction, 6));
}

OraInterval IntervalOfText(const QString& input)
{
    const QString text = input.trimmed();
    OraInterval out;
    if (IsYearMonthText(text)) {
        static const QRegularExpression shape(QStringLiteral(R"(^([+-])?(\d+)-(\d+)$)"));
        const QRegularExpressionMatch m = shape.match(text);
        if (!m.hasMatch())
            throw invalidInterval();
        out.yearMonth = true;
        out.amount = m.captured(2).toLongLong() * 12 + m.captured(3).toLongLong();
        out.leading = static_cast<int>(m.captured(2).size());
        if (m.captured(1) == QLatin1String("-"))
            out.amount = -out.amount;
        return out;
    }
    static const QRegularExpression shape(QStringLiteral(R"(^([+-])?(\d+) (\d+):(\d+):(\d+)(?:\.(\d+))?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        throw invalidInterval();
    out.amount =
        ((m.captured(2).toLongLong() * 24 + m.captured(3).toLongLong()) * 60 + m.captured(4).toLongLong()) *
            60'000'000 +
        m.captured(5).toLongLong() * 1'000'000 +
        (m.captured(6) + QStringLiteral("000000")).left(6).toLongLong();
    out.leading = static_cast<int>(m.captured(2).size());
    if (m.captured(1) == QLatin1String("-"))
        out.amount = -out.amount;
    return out;
}

OraInterval IntervalSum(const OraInterval& a, const OraInterval& b, int sign)
{
    if (a.yearMonth != b.yearMonth)
        throw OraError(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"));
    OraInterval out;
    out.yearMonth = a.yearMonth;
    out.amount = a.amount + sign * b.amount;
    return out;
}

namespace {

// An interval's amount in its unit; past 64 bits no interval holds it.
qint64 intervalAmount(double amount)
{
    if (!(std::fabs(amount) < 9.2e18))
        throw OraError(1873, QStringLiteral("the leading precision of the interval is too small"));
    return static_cast<qint64>(amount);
}

} // namespace

OraInterval IntervalScaled(const OraInterval& value, double factor, bool divide)
{
    if (divide) {
        if (factor == 0)
            throw OraError(1476, QStringLiteral("divisor is equal to zero"));
        factor = 1 / factor;
    }
    OraInterval out;
    out.yearMonth = value.yearMonth;
    out.amount = value.yearMonth ? intervalAmount(std::trunc(double(value.amount) * factor))
                                 : intervalAmount(std::round(double(value.amount) * factor));
    return out;
}

QVariant IntervalField(const OraInterval& value, const QString& field)
{
    auto whole = [](qint64 n) { return QVariant::fromValue<qlonglong>(n); };
    if (value.yearMonth) {
        if (field == QLatin1String("YEAR"))
            return whole(value.amount / 12);
        if (field == QLatin1String("MONTH"))
            return whole(value.amount % 12);
    } else {
        const qint64 seconds = value.amount / 1'000'000;
        if (field == QLatin1String("DAY"))
            return whole(seconds / 86400);
        if (field == QLatin1String("HOUR"))
            return whole(seconds / 3600 % 24);
        if (field == QLatin1String("MINUTE"))
            return whole(seconds / 60 % 60);
        if (field == QLatin1String("SECOND")) {
            const qint64 micros = value.amount % 60'000'000;
            if (micros % 1'000'000 == 0)
                return whole(micros / 1'000'000);
            return static_cast<double>(micros) / 1e6;
        }
    }
    throw OraError(30076, QStringLiteral("invalid extract field for extract source"));
}

QVariant DateTimeField(const QDateTime& given, const QString& field, bool timestamp)
{
    auto whole = [](qint64 n) { return QVariant::fromValue<qlonglong>(n); };
    // A value with a zone: its fields are those of its instant in UTC, and it has zone fields.
    const bool zoned = HasZone(given);
    const QDateTime value = zoned ? given.toUTC() : given;
    if (zoned && field.startsWith(QLatin1String("TIMEZONE_"))) {
        const int offset = given.offsetFromUtc();
        if (field == QLatin1String("TIMEZONE_HOUR"))
            return whole(offset / 3600);
        if (field == QLatin1String("TIMEZONE_MINUTE"))
            return whole(offset % 3600 / 60);
        const bool region = IsRegion(ZonedOf(given, 0, QString()).zone);
        if (field == QLatin1String("TIMEZONE_REGION"))
            return region ? qzdb::RegionName(given.timeZone()) : QStringLiteral("UNKNOWN");
        if (field == QLatin1String("TIMEZONE_ABBR"))
            return region ? given.timeZone().abbreviation(given) : QStringLiteral("UNK");
    }
    if (field == QLatin1String("YEAR"))
        return whole(value.date().year());
    if (field == QLatin1String("MONTH"))
        return whole(value.date().month());
    if (field == QLatin1String("DAY"))
        return whole(value.date().day());
    if (timestamp) {
        if (field == QLatin1String("HOUR"))
            return whole(value.time().hour());
        if (field == QLatin1String("MINUTE"))
            return whole(value.time().minute());
        if (field == QLatin1String("SECOND")) {
            if (value.time().msec() == 0)
                return whole(value.time().second());
            return value.time().second() + value.time().msec() / 1000.0;
        }
    }
    throw OraError(30076, QStringLiteral("invalid extract field for extract source"));
}

OraInterval NumberToInterval(double n, const QString& unitIn, bool yearMonth)
{
    const QString unit = unitIn.trimmed().toUpper();
    OraInterval out;
    out.yearMonth = yearMonth;
    if (yearMonth) {
        if (unit == QLatin1String("YEAR"))
            out.amount = intervalAmount(std::trunc(n * 12));
        else if (unit == QLatin1String("MONTH"))
            out.amount = intervalAmount(std::trunc(n));
        else
            throw OraError(1760, QStringLiteral("illegal argument for function"));
        return out;
    }
    double micros = 0;
    if (unit == QLatin1String("DAY"))
        micros = 86'400e6;
    else if (unit == QLatin1String("HOUR"))
        micros = 3'600e6;
    else if (unit == QLatin1String("MINUTE"))
        micros = 60e6;
    else if (unit == QLatin1String("SECOND"))
        micros = 1e6;
    else
        throw OraError(1760, QStringLiteral("illegal argument for function"));
    out.amount = intervalAmount(std::round(n * micros));
    return out;
}

QDateTime AddInterval(const QDateTime& value, const OraInterval& interval, int sign, qint64* micros)
{
    if (interval.yearMonth) {
        // A value with a zone counts its months in UTC, as all its sums are, and takes the
        // offset its zone has at the instant reached.
        const bool zoned = HasZone(value);
        const QDateTime base = zoned ? value.toUTC() : value;
        const QDate d = base.date();
        const qint64 total = d.year() * 12LL + (d.month() - 1) + sign * interval.amount;
        const int year = static_cast<int>(total / 12), month = static_cast<int>(total % 12) + 1;
        if (d.day() > QDate(year, month, 1).daysInMonth())
            throw OraError(1839, QStringLiteral("date not valid for month specified"));
        const QDateTime wall(QDate(year, month, d.day()), base.time(), Qt::UTC);
        if (!zoned)
            return inZoneOf(value, wall);
        return value.timeSpec() == Qt::TimeZone ? wall.toTimeZone(value.timeZone())
                                                : wall.toOffsetFromUtc(value.offsetFromUtc());
    }
    const qint64 below = micros ? *micros : 0;
    const qint64 at = value.toMSecsSinceEpoch() * 1000 + below + sign * interval.amount;
    const qint64 msecs = at >= 0 ? at / 1000 : -((-at + 999) / 1000);
    if (micros)
        *micros = at - msecs * 1000;
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    // A wall time stays one; a value with a zone stays in it.
    if (value.timeSpec() == Qt::OffsetFromUTC)
        return utc.toOffsetFromUtc(value.offsetFromUtc());
    if (value.timeSpec() == Qt::TimeZone)
        return utc.toTimeZone(value.timeZone());
    return utc.toTimeSpec(value.timeSpec());
}

OraInterval TimestampDifference(const QDateTime& a, const QDateTime& b)
{
    OraInterval out;
    out.amount = b.msecsTo(a) * 1000;
    return out;
}

} // namespace sample
