#pragma once

// The scheduler's calendaring syntax: FREQ with INTERVAL, BYMONTH, BYMONTHDAY, BYDAY,
// BYHOUR, BYMINUTE and BYSECOND, evaluated in wall time.

#include <QDateTime>
#include <QString>

#include <optional>

namespace sample::scheduler {

struct Calendar
{
    enum class Freq { Yearly, Monthly, Weekly, Daily, Hourly, Minutely, Secondly };
    Freq freq = Freq::Daily;
    int interval = 1;
    QList<int> months, monthDays, weekDays, hours, minutes, seconds; // weekDays: 1 Monday .. 7 Sunday
};

// Parses a calendar string; nothing when the text is not one (ORA-27418 for the caller).
std::optional<Calendar> ParseCalendar(const QString& text);
// Whether a repeat interval is written in the calendaring syntax (starts with FREQ=).
bool IsCalendarText(const QString& text);

// The first time of the calendar, counted from `start`, that is later than `after` (or at
// `after` when `inclusive`); nothing when none comes within ten years.
std::optional<QDateTime> NextOccurrence(const Calendar& calendar, const QDateTime& start,
                                        const QDateTime& after, bool inclusive);

} // namespace sample::scheduler
