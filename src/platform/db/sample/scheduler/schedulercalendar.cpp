#include "platform/db/sample/scheduler/schedulercalendar.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace sample::scheduler {

namespace {

bool parseList(const QString& text, int low, int high, bool negative, QList<int>& out)
{
    for (const QString& item : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int v = item.trimmed().toInt(&ok);
        if (!ok || (v == 0 && low > 0) || v > high || v < (negative ? -high : low))
            return false;
        out << v;
    }
    std::sort(out.begin(), out.end());
    return true;
}

int weekDay(const QString& text)
{
    static const QStringList days = {QStringLiteral("MON"), QStringLiteral("TUE"), QStringLiteral("WED"),
                                     QStringLiteral("THU"), QStringLiteral("FRI"), QStringLiteral("SAT"),
                                     QStringLiteral("SUN")};
    return days.indexOf(text.trimmed().left(3)) + 1;
}

// Whole periods of the frequency between two instants' periods.
qint64 periodsBetween(Calendar::Freq freq, const QDateTime& from, const QDateTime& to)
{
    switch (freq) {
    case Calendar::Freq::Yearly:
        return to.date().year() - from.date().year();
    case Calendar::Freq::Monthly:
        return (to.date().year() - from.date().year()) * 12 + to.date().month() - from.date().month();
    case Calendar::Freq::Weekly: {
        const QDate a = from.date().addDays(1 - from.date().dayOfWeek());
        const QDate b = to.date().addDays(1 - to.date().dayOfWeek());
        return a.daysTo(b) / 7;
    }
    case Calendar::Freq::Daily:
        return from.date().daysTo(to.date());
    case Calendar::Freq::Hourly:
        return from.date().daysTo(to.date()) * 24 + to.time().hour() - from.time().hour();
    case Calendar::Freq::Minutely:
        return (from.date().daysTo(to.date()) * 24 + to.time().hour() - from.time().hour()) * 60 +
               to.time().minute() - from.time().minute();
    case Calendar::Freq::Secondly:
        return from.secsTo(to) + from.time().msec() / 1000; // whole seconds
    }
    return 0;
}

bool dayMatches(const Calendar& c, const QDate& day, const QDate& start)
{
    if (!c.months.isEmpty() && !c.months.contains(day.month()))
        return false;
    if (!c.monthDays.isEmpty()) {
        const int fromEnd = day.day() - day.daysInMonth() - 1; // -1 for the last day
        if (!c.monthDays.contains(day.day()) && !c.monthDays.contains(fromEnd))
            return false;
    }
    if (!c.weekDays.isEmpty() && !c.weekDays.contains(day.dayOfWeek()))
        return false;
    // Without a BY part for the day, the start date's day in its period.
    const bool dayGiven = !c.monthDays.isEmpty() || !c.weekDays.isEmpty();
    switch (c.freq) {
    case Calendar::Freq::Yearly:
        if (c.months.isEmpty() && !dayGiven)
            return day.month() == start.month() && day.day() == start.day();
        return dayGiven || day.day() == start.day();
    case Calendar::Freq::Monthly:
        return dayGiven || day.day() == start.day();
    case Calendar::Freq::Weekly:
        return dayGiven || day.dayOfWeek() == start.dayOfWeek();
    default:
        return true;
    }
}

} // namespace

bool IsCalendarText(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("FREQ"), Qt::CaseInsensitive);
}

std::optional<Calendar> ParseCalendar(const QString& text)
{
    Calendar c;
    bool haveFreq = false;
    for (QString part : text.toUpper().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            return std::nullopt;
        const QString key = part.left(eq).trimmed();
        const QString value = part.mid(eq + 1).trimmed();
        if (key == QLatin1String("FREQ")) {
            static const QStringList freqs = {QStringLiteral("YEARLY"),  QStringLiteral("MONTHLY"),
                                              QStringLiteral("WEEKLY"),  QStringLiteral("DAILY"),
                                              QStringLiteral("HOURLY"),  QStringLiteral("MINUTELY"),
                                              QStringLiteral("SECONDLY")};
            const int i = freqs.indexOf(value);
            if (i < 0)
                return std::nullopt;
            c.freq = static_cast<Calendar::Freq>(i);
            haveFreq = true;
        } else if (key == QLatin1String("INTERVAL")) {
            bool ok = false;
            c.interval = value.toInt(&ok);
            if (!ok || c.interval < 1 || c.interval > 99)
                return std::nullopt;
        } else if (key == QLatin1String("BYMONTH")) {
            static const QStringList names = {
                QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
                QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
                QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
            for (const QString& m : value.split(QLatin1Char(','))) {
                const int named = names.indexOf(m.trimmed().left(3)) + 1;
                bool ok = false;
                const int n = named > 0 ? named : m.trimmed().toInt(&ok);
                if ((named == 0 && !ok) || n < 1 || n > 12)
                    return std::nullopt;
                c.months << n;
            }
            std::sort(c.months.begin(), c.months.end());
        } else if (key == QLatin1String("BYMONTHDAY")) {
            if (!parseList(value, 1, 31, true, c.monthDays))
                return std::nullopt;
        } else if (key == QLatin1String("BYDAY")) {
            for (const QString& d : value.split(QLatin1Char(','))) {
                const int n = weekDay(d);
                if (n == 0 || d.trimmed().size() != 3)
                    return std::nullopt;
                c.weekDays << n;
            }
        } else if (key == QLatin1String("BYHOUR")) {
            if (!parseList(value, 0, 23, false, c.hours))
                return std::nullopt;
        } else if (key == QLatin1String("BYMINUTE")) {
            if (!parseList(value, 0, 59, false, c.minutes))
                return std::nullopt;
        } else if (key == QLatin1String("BYSECOND")) {
            if (!parseList(value, 0, 59, false, c.seconds))
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!haveFreq)
        return std::nullopt;
    return c;
}

std::optional<QDateTime> NextOccurrence(const Calendar& c, const QDateTime& startIn, const QDateTime& after,
                                        bool inclusive)
{
    const QDateTime start(startIn.date(),
                          QTime(startIn.time().hour(), startIn.time().minute(), startIn.time().second()),
                          Qt::UTC);
    const bool subDaily = c.freq >= Calendar::Freq::Hourly;
    auto range = [](const QList<int>& given, bool all, int count, int own) {
        QList<int> out = given;
        if (out.isEmpty()) {
            if (all)
                for (int i = 0; i < count; ++i)
                    out << i;
            else
                out << own;
        }
        return out;
    };
    const QList<int> hours = range(c.hours, c.freq >= Calendar::Freq::Hourly, 24, start.time().hour());
    const QList<int> minutes =
        range(c.minutes, c.freq >= Calendar::Freq::Minutely, 60, start.time().minute());
    const QList<int> seconds =
        range(c.seconds, c.freq == Calendar::Freq::Secondly, 60, start.time().second());
    QDate day = std::max(after.date(), start.date());
    const QDate last = day.addYears(10);
    for (; day <= last; day = day.addDays(1)) {
        if (!dayMatches(c, day, start.date()))
            continue;
        const QDateTime dayStart(day, QTime(0, 0), Qt::UTC);
        if (!subDaily && periodsBetween(c.freq, start, dayStart) % c.interval != 0)
            continue;
        for (int h : hours) {
            if (day == after.date() && h < after.time().hour())
                continue;
            for (int m : minutes) {
                if (day == after.date() && h == after.time().hour() && m < after.time().minute())
                    continue;
                for (int s : seconds) {
                    const QDateTime t(day, QTime(h, m, s), Qt::UTC);
                    if (t < start || t < after || (t == after && !inclusive))
                        continue;
                    if (subDaily && periodsBetween(c.freq, start, t) % c.interval != 0)
                        continue;
                    return t;
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace sample::scheduler
