#include "platform/db/sample/samplefunctions_p.h"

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

using namespace sqlfunctions;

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

namespace sqlfunctions {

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

} // namespace sqlfunctions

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

namespace {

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

} // namespace

void sqlfunctions::registerDateFunctions(sqlite3* db, SessionContext* s)
{
    // The instant a date or timestamp names, as UTC text with nine fraction digits, which orders
    // as time does: by the zone its text ends with, else the session's.
    add(db, s, "ora_tz_instant", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const ZonedTimestamp zoned = ReadZoned(textOf(argv[0]), sessionOf(ctx)->timeZone);
        if (!zoned.isValid())
            return sqlite3_result_value(ctx, argv[0]);
        resultText(ctx, InstantText(zoned));
    });
    // TO_CHAR of a TIMESTAMP WITH TIME ZONE (the session's NLS format and TZR when none given).
    add(db, s, "ora_to_char_tz", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const ZonedTimestamp zoned = ReadZoned(textOf(argv[0]), session->timeZone);
        if (!zoned.isValid())
            return sqlite3_result_value(ctx, argv[0]);
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsTimestampFormat + QStringLiteral(" TZR");
        resultText(ctx, FormatDateTime(zoned.zoned(), fmt, 6));
    });
    // expr AT TIME ZONE zone (AT LOCAL: the session's zone).
    add(db, s, "ora_at_zone", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        resultText(ctx, ZonedText(AtZone(zonedOf(argv[0], session), ZoneName(textOf(argv[1])))));
    });
    add(db, s, "ora_sys_extract_utc", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const ZonedTimestamp utc = AtZone(zonedOf(argv[0], sessionOf(ctx)), QStringLiteral("+00:00"));
        resultText(ctx, ZonedText(utc).left(26));
    });
    // TZ_OFFSET(zone): its offset now; SESSIONTIMEZONE and DBTIMEZONE come in as their zones.
    add(db, s, "ora_tz_offset", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const QString zone = ZoneName(textOf(argv[0]));
        resultText(ctx, OffsetText(ZoneOffsetAt(zone, QDateTime::currentDateTimeUtc())));
    });
    // EXTRACT(TIMEZONE_HOUR | TIMEZONE_MINUTE | TIMEZONE_REGION | TIMEZONE_ABBR FROM value).
    add(db, s, "ora_extract_tz", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QString field = textOf(argv[0]);
        const ZonedTimestamp zoned = zonedOf(argv[1], sessionOf(ctx));
        const int offset = ZoneOffsetOfWall(zoned.zone, zoned.wall);
        if (field == QLatin1String("TIMEZONE_HOUR"))
            return sqlite3_result_int(ctx, offset / 3600);
        if (field == QLatin1String("TIMEZONE_MINUTE"))
            return sqlite3_result_int(ctx, offset % 3600 / 60);
        // A zone given as an offset has no region: UNKNOWN, as Oracle says.
        if (field == QLatin1String("TIMEZONE_REGION"))
            return resultText(ctx, IsRegion(zoned.zone) ? zoned.zone : QStringLiteral("UNKNOWN"));
        const QString abbreviation = ZoneAbbreviation(zoned.zone, zoned.instant());
        resultText(ctx, abbreviation.isEmpty() ? QStringLiteral("UNK") : abbreviation);
    });
    add(db, s, "ora_from_tz", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        ZonedTimestamp zoned = ReadZoned(textOf(argv[0]), QString());
        if (!zoned.isValid())
            zoned = ZonedOf(dateOf(argv[0], sessionOf(ctx)), -1, QString());
        zoned.zone = ZoneName(textOf(argv[1]));
        resultText(ctx, ZonedText(zoned));
    });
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
    add(db, s, "ora_sysdate", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        resultText(ctx, CanonicalDate(sessionOf(ctx)->statementTime));
    });
    // SYSTIMESTAMP in the database's zone, CURRENT_TIMESTAMP in the session's, LOCALTIMESTAMP the
    // latter's wall time.
    add(db, s, "ora_systimestamp", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
        const SessionContext* session = sessionOf(ctx);
        resultText(ctx, ZonedText(ZonedOf(session->statementTime, -1, databaseZone(session))));
    });
    const std::pair<const char*, bool> sessionTimes[] = {{"ora_current_timestamp", true},
                                                         {"ora_localtimestamp", false}};
    for (const auto& [name, zoned] : sessionTimes)
        add(db, s, name, 0, false, [zoned](sqlite3_context* ctx, int, sqlite3_value**) {
            const SessionContext* session = sessionOf(ctx);
            const QString text = ZonedText(
                AtZone(ZonedOf(session->statementTime, -1, databaseZone(session)), session->timeZone));
            resultText(ctx, zoned ? text : text.left(26));
        });
    add(db, s, "ora_sessiontimezone", 0, false,
        [](sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, sessionOf(ctx)->timeZone); });
    add(db, s, "ora_dbtimezone", 0, false,
        [](sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, databaseZone(sessionOf(ctx))); });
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
        // Values with a zone differ by their instants.
        SessionContext* session = sessionOf(ctx);
        auto instant = [session](sqlite3_value* v) {
            const ZonedTimestamp zoned = ReadZoned(textOf(v), session->timeZone);
            return zoned.isValid() ? zoned.instant() : dateOf(v, session);
        };
        resultText(ctx, IntervalText(TimestampDifference(instant(argv[0]), instant(argv[1]))));
    });
    add(db, s, "ora_add_months", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QDateTime dt = dateOf(argv[0], sessionOf(ctx));
        // Past a million months every date is out of range alike.
        const int months =
            static_cast<int>(std::clamp<qint64>(OraWholeCount(doubleOf(argv[1])), -1000000, 1000000));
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
    // A DATE or TIMESTAMP plus `sign` times an interval: ora_add_interval(datetime, interval,
    // sign, result is a DATE).
    add(db, s, "ora_add_interval", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        const QString text = textOf(argv[0]);
        const OraInterval interval = IntervalOfText(textOf(argv[1]));
        const bool date = sqlite3_value_int(argv[3]) != 0;
        // A value with a zone: the sum is reckoned on its instant, the zone stays.
        if (const ZonedTimestamp zoned = ReadZoned(text, QString());
            zoned.isValid() && !zoned.zone.isEmpty()) {
            qint64 below = zoned.micros % 1000;
            const QDateTime moved = AddInterval(zoned.zoned(), interval, sqlite3_value_int(argv[2]), &below);
            if (date)
                return resultText(ctx, CanonicalDate(moved));
            ZonedTimestamp out =
                ZonedOf(moved, moved.time().msec() * 1000 + static_cast<int>(below), QString());
            out.zone = zoned.zone;
            return resultText(ctx, ZonedText(out));
        }
        QDateTime dt = FromCanonical(text);
        if (!dt.isValid())
            dt = dateOf(argv[0], sessionOf(ctx));
        // Microseconds beyond QDateTime's milliseconds ride along.
        qint64 micros = text.size() > 23 && text.at(19) == QLatin1Char('.')
                            ? (text.mid(20, 6) + QStringLiteral("000000")).left(6).toLongLong() % 1000
                            : 0;
        dt = AddInterval(dt, interval, sqlite3_value_int(argv[2]), &micros);
        if (date)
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
}

} // namespace sample
