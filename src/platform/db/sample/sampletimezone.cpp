/*
 * Resolves time zone names, finds their offsets and converts between QDateTime, text and
 * ZonedTimestamp, which holds a wall time carried as UTC, its microseconds and a zone. A zone is
 * either a signed offset such as "+05:30" or a region name, and the first character decides which
 * path the offset functions take. User input therefore goes through ZoneName first, which gives
 * offsets the fixed layout that offsetSeconds reads by position. Conversions between zones go
 * through UTC: the wall time less its offset, then plus the new one.
 */
#include "platform/db/sample/sampletimezone.h"

#include "platform/db/qzvaluetext.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace sample {

namespace {

// The zone database's regions by upper-case name, read once.
const QHash<QString, QByteArray>& regions()
{
    // Built on first use and then only read; the language makes the initialisation of a local
    // static thread-safe.
    static const QHash<QString, QByteArray> byName = [] {
        QHash<QString, QByteArray> out;
        for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
            out.insert(QString::fromLatin1(id).toUpper(), id);
        return out;
    }();
    return byName;
}

// QTimeZone is costly to make: one per region, shared (its methods are const).
QTimeZone regionZone(const QString& zone)
{
    static QMutex mutex;
    static QHash<QString, QTimeZone> made;
    // Held until the zone is copied out, since an insert by another thread may move the hash's
    // entries.
    QMutexLocker lock(&mutex);
    auto it = made.find(zone);
    if (it == made.end())
        it = made.insert(zone, qzdb::RegionTimeZone(zone));
    return *it;
}

int offsetSeconds(const QString& zone)
{
    // Reads hours at 1-2 and minutes at 4-5, so the sign and both leading zeros must be there:
    // "-03:30" gives -(10800 + 1800) = -12600. An empty zone gives 0.
    return (QStringView(zone).mid(1, 2).toInt() * 3600 + QStringView(zone).mid(4, 2).toInt() * 60) *
           (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
}

} // namespace

QString ZoneName(const QString& text)
{
    const QString t = text.trimmed();
    // A leading digit means an offset without a sign, taken as positive: "5:30" becomes "+05:30".
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')) ||
        (!t.isEmpty() && t.at(0).isDigit())) {
        static const QRegularExpression shape(QStringLiteral(R"(^([+-]?)(\d{1,2}):(\d{1,2})$)"));
        const QRegularExpressionMatch m = shape.match(t);
        if (!m.hasMatch())
            throw OraError(1857, QStringLiteral("not a valid time zone"));
        const int hour = m.captured(2).toInt(), minute = m.captured(3).toInt();
        if (hour > 15)
            throw OraError(1874, QStringLiteral("time zone hour must be between -15 and 15"));
        if (minute > 59)
            throw OraError(1875, QStringLiteral("time zone minute must be between -59 and 59"));
        // The sign applies to the whole sum, not to the hour, so "-0:30" gives -1800 and keeps its
        // minus.
        const int seconds = (hour * 3600 + minute * 60) * (m.captured(1) == QLatin1String("-") ? -1 : 1);
        return OffsetText(seconds);
    }
    // Case does not matter in the lookup, and the database's own spelling is returned.
    const auto it = regions().constFind(t.toUpper());
    if (it != regions().constEnd())
        return QString::fromLatin1(*it);
    // Older names the database keeps as links (US/Eastern), spelled as the file is.
    if (!t.contains(QLatin1Char('/')) || !QTimeZone(t.toLatin1()).isValid())
        throw OraError(1882, QStringLiteral("timezone region not found"));
    return t;
}

bool IsRegion(const QString& zone)
{
    // An unsigned offset such as "5:30" would count as a region here, which is why ZoneName adds
    // the sign. An empty zone is no region and is handled as offset zero.
    return !zone.isEmpty() && zone.at(0) != QLatin1Char('+') && zone.at(0) != QLatin1Char('-');
}

QString OffsetText(int seconds)
{
    // Dividing the absolute value keeps hours and minutes positive; odd seconds are dropped, so
    // -19830 gives 330 minutes and "-05:30".
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

int ZoneOffsetAt(const QString& zone, const QDateTime& utc)
{
    if (!IsRegion(zone))
        return offsetSeconds(zone);
    return regionZone(zone).offsetFromUtc(utc);
}

int ZoneOffsetOfWall(const QString& zone, const QDateTime& wall)
{
    if (!IsRegion(zone))
        return offsetSeconds(zone);
    // The offset at the wall time read as UTC, then once more at the instant that gives: right
    // but for the hour a change of offset skips or repeats.
    const QTimeZone tz = regionZone(zone);
    const QDateTime utc(wall.date(), wall.time(), Qt::UTC);
    // For New York on 2024-03-10 at 04:00, just after the clocks went forward, 04:00 UTC still
    // gives -5 h; the second look, at 09:00 UTC, gives the right -4 h.
    const int first = tz.offsetFromUtc(utc);
    return tz.offsetFromUtc(utc.addSecs(-first));
}

QString ZoneAbbreviation(const QString& zone, const QDateTime& utc)
{
    if (!IsRegion(zone))
        return QString();
    return regionZone(zone).abbreviation(utc);
}

QDateTime ZonedTimestamp::instant() const
{
    // Digits below the millisecond are lost, as QDateTime cannot hold them. Adding under a second
    // to a whole-second wall time cannot wrap past midnight.
    return QDateTime(wall.date(), wall.time().addMSecs(micros / 1000), Qt::UTC)
        .addSecs(-ZoneOffsetOfWall(zone, wall));
}

QDateTime ZonedTimestamp::zoned() const
{
    const QDateTime at(wall.date(), wall.time().addMSecs(micros / 1000), Qt::UTC);
    // A region's offset depends on the date, so the instant is worked out first and then shown in
    // the region. A fixed offset can take the wall time as it is.
    if (IsRegion(zone))
        return at.addSecs(-ZoneOffsetOfWall(zone, wall)).toTimeZone(regionZone(zone));
    const int offset = offsetSeconds(zone);
    if (offset != 0)
        return QDateTime(at.date(), at.time(), Qt::OffsetFromUTC, offset);
    // Qt takes an offset of zero for UTC, which carries wall times: a zone of its own instead.
    static const QTimeZone zero(QByteArrayLiteral("+00:00"), 0, zone, zone);
    return QDateTime(at.date(), at.time(), zero);
}

ZonedTimestamp ReadZoned(const QString& text, const QString& zone)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^(\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d)(?:\.(\d{1,9}))?(?: (\S+))?$)"));
    const QRegularExpressionMatch m = shape.match(text);
    ZonedTimestamp out;
    if (!m.hasMatch())
        return out;
    // The pattern checks only the digits; a date such as 2024-02-30 fails here and gives the same
    // default value as text that does not match.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return out;
    out.wall = QDateTime(date, time, Qt::UTC);
    // Padding on the right makes the digits a fraction: "5" becomes 500000, while "123456789" is
    // cut to 123456.
    out.micros = (m.captured(7) + QStringLiteral("000000")).left(6).toInt();
    out.zone = m.captured(8).isEmpty() ? zone : m.captured(8);
    return out;
}

QString ZonedText(const ZonedTimestamp& value)
{
    // Padding on the left keeps the value of the fraction (500 is written .000500), so ReadZoned
    // gets the same microseconds back.
    return value.wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) +
           QStringLiteral("%1").arg(value.micros, 6, 10, QLatin1Char('0')) + QLatin1Char(' ') + value.zone;
}

ZonedTimestamp ZonedOf(const QDateTime& value, int micros, const QString& zone)
{
    ZonedTimestamp out;
    if (!value.isValid())
        return out;
    const QTime t = value.time();
    // The milliseconds are taken off the wall time so that the fraction lives in micros alone and
    // is not counted twice.
    out.wall = QDateTime(value.date(), QTime(t.hour(), t.minute(), t.second()), Qt::UTC);
    out.micros = micros >= 0 ? micros : t.msec() * 1000;
    // A zone or offset carried by the value wins over the argument, which serves UTC and local
    // values.
    if (value.timeSpec() == Qt::TimeZone)
        out.zone = qzdb::RegionName(value.timeZone());
    else if (value.timeSpec() == Qt::OffsetFromUTC)
        out.zone = OffsetText(value.offsetFromUtc());
    else
        out.zone = zone;
    return out;
}

ZonedTimestamp AtZone(const ZonedTimestamp& value, const QString& zone)
{
    if (!value.isValid())
        return value;
    // 10:00 at +02:00 is 08:00 UTC, which is 03:00 at -05:00. Offsets are whole seconds, so micros
    // carries over unchanged.
    const QDateTime utc = QDateTime(value.wall.date(), value.wall.time(), Qt::UTC)
                              .addSecs(-ZoneOffsetOfWall(value.zone, value.wall));
    ZonedTimestamp out;
    out.wall = utc.addSecs(ZoneOffsetAt(zone, utc));
    out.micros = value.micros;
    out.zone = zone;
    return out;
}

bool HasZone(const QDateTime& value)
{
    // Wall times are carried in UTC, also as Qt's UTC zone: that zone is no zone of a value's.
    return value.timeSpec() == Qt::OffsetFromUTC ||
           (value.timeSpec() == Qt::TimeZone && value.timeZone() != QTimeZone::utc());
}

QString DateTimeText(const QDateTime& value)
{
    // With -1 the fraction comes from the value's milliseconds. The empty zone goes unused, as
    // HasZone has made sure the value brings its own.
    if (HasZone(value))
        return ZonedText(ZonedOf(value, -1, QString()));
    const QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.time().msec() == 0)
        return text;
    return text + QStringLiteral(".%1000").arg(value.time().msec(), 3, 10, QLatin1Char('0'));
}

QString InstantText(const ZonedTimestamp& value)
{
    // In UTC at a fixed width, equal instants from different zones give equal text, and four-digit
    // years sort in order of time.
    const ZonedTimestamp utc = AtZone(value, QStringLiteral("+00:00"));
    return utc.wall.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.")) +
           QStringLiteral("%1").arg(utc.micros, 6, 10, QLatin1Char('0')) + QStringLiteral("000");
}

} // namespace sample
