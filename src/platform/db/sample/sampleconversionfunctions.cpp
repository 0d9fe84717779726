/*
 * Converts values between text, numbers, dates, intervals and raw bytes by Oracle's rules and
 * offers the conversions to SQL as SQLite functions. Date pictures are split into elements by one
 * parser, which serves both printing and reading, so the two directions share one vocabulary. The
 * SQL functions fetch the session from the SQLite context when they need its default formats, time
 * zone or statement time, then pass the work to the C++ helpers. Assignment to a column goes
 * through one routine that switches on the column's type, converts, rounds, checks limits and sets
 * the SQLite result. A conversion that is refused throws an OraError carrying the Oracle error
 * number instead of returning a value.
 */
#include "platform/db/sample/samplefunctions_p.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzvaluetext.h"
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

namespace {

// Indexed by month minus one. The abbreviated names are the first three letters of these, both
// when printing and when reading.
const char* const monthNames[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                  "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Sunday comes first because the index is Qt's dayOfWeek() modulo 7: Monday is 1 and Sunday, 7,
// wraps to 0. The D element adds one to the same remainder, so Sunday prints as 1 and Saturday as
// 7.
const char* const dayNames[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// One piece of a date picture, either a named element or literal text. FM never becomes a piece of
// its own; it is recorded in the fill flag of the named elements that follow it.
struct FormatElement
{
    QString name; // upper-case element, or empty for literal text
    // Meaningful only while name is empty. It may itself be empty, when the picture holds two
    // quotes with nothing between them.
    QString literal;
    int caseMode = 0; // 0 upper, 1 capitalised, 2 lower
    bool fill = true; // padding on (FM toggles it off)
};

// Cuts a date picture into elements from left to right. Quoted text and single punctuation marks
// become literals and letters must start a known element; anything else raises error 1821,
// including an unclosed quote or a digit that is not part of an element name.
std::vector<FormatElement> parseDateFormat(const QString& format)
{
    // The first match wins, so a longer element has to stand before any element it starts with.
    // With DD ahead of DDD, the picture "DDD" would be read as DD followed by D. Keep that order
    // when adding one.
    static const char* const elements[] = {
        "SSSSS", "SYYYY", "YYYY", "RRRR", "MONTH", "HH24", "HH12", "A.M.", "P.M.", "FF1", "FF2", "FF3",
        "FF4",   "FF5",   "FF6",  "FF7",  "FF8",   "FF9",  "YYY",  "MON",  "DDD",  "DAY", "TZR", "TZH",
        "TZM",   "TZD",   "YY",   "RR",   "MM",    "DD",   "DY",   "HH",   "MI",   "SS",  "FF",  "AM",
        "PM",    "FM",    "WW",   "IW",   "CC",    "RM",   "Y",    "D",    "J",    "Q",   "W",   "X"};
    std::vector<FormatElement> out;
    // Padding state carried along the picture. FM flips it until the next FM: for 7 March
    // "FMDD-MM" prints "7-3", while "FMDD-FMMM" prints "7-03".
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
        // Elements such as A.M. and HH24 contain dots or digits, but they begin with a letter, so
        // they pass this test and are matched whole further down.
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
                    // The spelling in the picture sets the case of the printed name: "MONTH" gives
                    // MARCH, "Month" gives March and "month" gives march. Only the first two
                    // characters are looked at.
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

// Expects upper-case input, since mode 0 returns it untouched. Mode 1 lowers the whole name and
// raises its first letter again, so "MARCH" becomes "March".
QString applyCase(const QString& upper, int mode)
{
    if (mode == 0)
        return upper;
    const QString lower = upper.toLower();
    if (mode == 2)
        return lower;
    return lower.left(1).toUpper() + lower.mid(1);
}

// The width is a minimum, so a longer value is not cut. With width 2, the value 7 gives "07" when
// filling and "7" when not.
QString pad(int value, int width, bool fill)
{
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')) : QString::number(value);
}

} // namespace

// Prints a date and time by walking the parsed picture and appending the text of each element.
// fractionDigits is the number of fraction digits the value's type has: zero makes an FF element
// an error, and a bare FF prints that many digits.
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
        // Integer arithmetic picks the periods in this chain. The century rounds up, so 2000 gives
        // (2000 + 99) / 100 = 20 and 2001 gives 21. The quarter of April is (4 + 2) / 3 = 2. WW
        // counts blocks of seven days from 1 January whatever the weekday, so 8 January is in week
        // 2, whereas IW takes Qt's ISO week number.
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
            // Nine is the length of SEPTEMBER, the longest month name, so padded names keep later
            // columns aligned.
            out += el.fill ? m.leftJustified(9) : m;
        } else if (e == QLatin1String("RM")) {
            static const char* const roman[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                                "VII", "VIII", "IX",  "X",  "XI", "XII"};
            QString m = applyCase(QString::fromLatin1(roman[d.month() - 1]), el.caseMode);
            // Four is the length of VIII, the longest numeral in the table.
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
            // A twelve-hour clock has no hour 0: midnight and noon both leave remainder 0 and
            // print as 12, while 13 prints as 01.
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
            // A plain date is formatted with zero fraction digits and has no fraction to print, so
            // FF in its picture is refused.
            if (fractionDigits <= 0)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            // FF1 to FF9 have three characters and carry their own digit count; the bare FF has
            // two and falls back to the type's count.
            const int digits = e.size() == 3 ? e.at(2).digitValue() : fractionDigits;
            // Builds nine digits so that even FF9 can be cut from the left. 45 milliseconds become
            // "045000" plus "000", and FF3 takes "045" from that.
            const QString micro =
                QStringLiteral("%1").arg(t.msec() * 1000, 6, 10, QLatin1Char('0')) + QStringLiteral("000");
            out += micro.left(digits);
        } else if (e == QLatin1String("AM") || e == QLatin1String("PM"))
            out += applyCase(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), el.caseMode);
        else if (e == QLatin1String("A.M.") || e == QLatin1String("P.M."))
            out += applyCase(t.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), el.caseMode);
        else if (e == QLatin1String("X"))
            out += QLatin1Char('.');
        else if (e == QLatin1String("TZR") || e == QLatin1String("TZH") || e == QLatin1String("TZM") ||
                 e == QLatin1String("TZD")) {
            // Qt keeps an offset of zero as UTC; a region is carried as its zone.
            const bool region = value.timeSpec() == Qt::TimeZone;
            // Only a value with a UTC, fixed offset or region time spec has a zone to print. One
            // in local time is refused.
            if (value.timeSpec() != Qt::OffsetFromUTC && value.timeSpec() != Qt::UTC && !region)
                throw OraError(1821, QStringLiteral("date format not recognized"));
            const QString zone =
                region ? qzdb::RegionName(value.timeZone()) : OffsetText(value.offsetFromUtc());
            // The hour and minute elements are cut out of this text by position, which relies on a
            // sign, two hour digits, one separator and two minute digits: "+05:30" gives "+05" for
            // TZH and "30" for TZM.
            const QString offset = OffsetText(value.offsetFromUtc());
            if (e == QLatin1String("TZR"))
                out += zone;
            else if (e == QLatin1String("TZD"))
                out += ZoneAbbreviation(zone, value.toUTC());
            else if (e == QLatin1String("TZH"))
                out += offset.left(3);
            else
                out += offset.mid(4, 2);
        } else {
            // Each element in the parser's table has a branch above. One added to the table
            // without a branch here is reported as unrecognised when it is printed.
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
    }
    return out;
}

// Reads text by walking the picture's elements while one cursor moves through the input. Fields
// the picture does not mention keep their defaults, so reading "10:30" with HH24:MI on 17 May 2024
// gives 1 May 2024 10:30:00. The result is in UTC unless a zone was read. When parsed is given, it
// also receives the wall time, the microseconds and the zone name.
QDateTime ParseDateTime(const QString& input, const QString& format, const QDateTime& now,
                        ZonedTimestamp* parsed)
{
    // The year and month come from now, but the day starts at 1 and the time at midnight.
    int year = now.date().year(), month = now.date().month(), day = 1;
    int hour = 0, minute = 0, second = 0, micro = 0;
    bool pm = false, meridian = false, hour12 = false;
    QString zoneName;
    const int n = input.size();
    int i = 0;
    auto skipSpaces = [&] {
        while (i < n && input.at(i).isSpace())
            ++i;
    };
    // Reads at most maxDigits digits and accepts fewer, but not none. The limit lets fields follow
    // each other without separators: YYYYMMDD splits "20240517" into 2024, 05 and 17.
    auto readNumber = [&](int maxDigits) {
        skipSpaces();
        int start = i;
        bool negative = false;
        // A sign is taken only for fields of four digits or more. The shorter ones, such as months
        // and hours, therefore cannot come out negative, and their range checks need not look for
        // that.
        if (i < n && (input.at(i) == QLatin1Char('-') || input.at(i) == QLatin1Char('+')) && maxDigits >= 4) {
            negative = input.at(i) == QLatin1Char('-');
            ++i;
            // The digit count starts after the sign, so "-4712" still gets its four digits.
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
            // A blank in the picture asks for nothing: spaces have just been skipped, and none
            // need to be there.
            if (el.literal.trimmed().isEmpty())
                continue;
            // A punctuation mark in the input is used up whichever one it is, so "2024/05" fits
            // YYYY-MM. If a letter or digit stands there instead, a single punctuation mark in the
            // picture is passed over, but quoted text such as "T" must match, in either case.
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
            // A short year gets its century from the current year, with the halves of the century
            // deciding. In 2024, "99" first becomes 2099 and then steps back to 1999, while "24"
            // stays 2024. In 1975, "10" becomes 1910 and then 2010.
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
            // Up to four digits are read although the element names two, so a full year such as
            // "2024" is accepted and used unchanged.
            const int v = readNumber(4);
            if (i - start > 2) {
                year = v;
            } else if (e == QLatin1String("YY")) {
                // YY stays in the current century, where RR picks the nearer half: in 2024, "99"
                // is 2099 under YY and 1999 under RR.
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
            // The full name is tried before its first three letters. Otherwise "MARCH" would match
            // as "MAR" and leave "CH" for the next element. MON and MONTH both accept either form.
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
            // Only a coarse check, because the month or year may come later in the picture, as in
            // DD-MM-YYYY. The real length of the month is tested once all elements are read.
            if (day < 1 || day > 31)
                throw OraError(1847, QStringLiteral("day of month must be between 1 and last day of month"));
        } else if (e == QLatin1String("DY") || e == QLatin1String("DAY")) {
            skipSpaces();
            // The weekday's letters are stepped over and not compared with the date.
            while (i < n && input.at(i).isLetter())
                ++i;
        } else if (e == QLatin1String("HH24")) {
            hour = readNumber(2);
            if (hour > 23)
                throw OraError(1850, QStringLiteral("hour must be between 0 and 23"));
        } else if (e == QLatin1String("HH") || e == QLatin1String("HH12")) {
            hour = readNumber(2);
            // The shift to a 24-hour value waits until the loop is done, since the AM or PM mark
            // may stand before or after the hour.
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
            // Seconds since midnight set all three time fields: 3661 gives 1 hour, 1 minute and 1
            // second.
            const int s = readNumber(5);
            hour = s / 3600;
            minute = s % 3600 / 60;
            second = s % 60;
        } else if (e.startsWith(QLatin1String("FF"))) {
            const int start = i;
            // Up to nine digits are consumed whichever FF element is used, so that none are left
            // over to upset the next element.
            while (i < n && input.at(i).isDigit() && i - start < 9)
                ++i;
            // Digits are a fraction, so they are padded on the right: "5" means 500000
            // microseconds. Digits past the sixth are dropped, so "123456789" keeps 123456.
            micro = (input.mid(start, i - start) + QStringLiteral("000000")).left(6).toInt();
        } else if (e == QLatin1String("X")) {
            // The decimal point is optional in the input.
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
            // The dotted marks take four characters and the plain ones two. The whole "or" is the
            // condition of the choice, as it binds tighter than the question mark.
            i += rest.startsWith(QLatin1String("P.M.")) || rest.startsWith(QLatin1String("A.M.")) ? 4 : 2;
        } else if (e == QLatin1String("TZR") || e == QLatin1String("TZH")) {
            skipSpaces();
            int end = i;
            if (e == QLatin1String("TZH")) {
                if (end < n && (input.at(end) == QLatin1Char('+') || input.at(end) == QLatin1Char('-')))
                    ++end;
                // The sign counts towards the limit of three characters, which leaves two digits
                // for the hours in "+05".
                while (end < n && end - i < 3 && input.at(end).isDigit())
                    ++end;
            } else {
                // A region name or a full offset runs up to the next blank.
                while (end < n && !input.at(end).isSpace())
                    ++end;
            }
            const QString text = input.mid(i, end - i);
            // TZH alone is read with its minutes to come (TZM).
            zoneName = ZoneName(e == QLatin1String("TZH") ? text + QStringLiteral(":00") : text);
            i = end;
        } else if (e == QLatin1String("TZM")) {
            // Minutes can only complete an offset. With no zone read yet, or with a region name,
            // there is no signed hour to attach them to.
            if (!zoneName.startsWith(QLatin1Char('+')) && !zoneName.startsWith(QLatin1Char('-')))
                throw OraError(1857, QStringLiteral("not a valid time zone"));
            // Keeps the sign and hour from the first three characters and puts the minutes just
            // read in place of those assumed earlier.
            zoneName = ZoneName(zoneName.left(3) + QLatin1Char(':') + QString::number(readNumber(2)));
        } else if (e == QLatin1String("TZD")) {
            skipSpaces();
            // The abbreviation is stepped over and has no effect on the zone.
            while (i < n && input.at(i).isLetter())
                ++i;
        } else if (e == QLatin1String("J")) {
            // A Julian day number fixes the year, month and day together.
            const QDate j = QDate::fromJulianDay(readNumber(7));
            year = j.year();
            month = j.month();
            day = j.day();
        } else if (e == QLatin1String("DDD")) {
            const int doy = readNumber(3);
            // Counts from 1 January of the year known at this point in the picture. Day 60 adds 59
            // days, giving 29 February in 2024 and 1 March in 2023.
            const QDate j = QDate(year, 1, 1).addDays(doy - 1);
            month = j.month();
            day = j.day();
        } else {
            // Elements that can be printed but not read end here: YYY, Y, CC, Q, RM, WW, IW, W and
            // D.
            throw OraError(1821, QStringLiteral("date format not recognized"));
        }
    }
    skipSpaces();
    // Input left over after the last element is an error, not ignored.
    if (i < n)
        throw OraError(1830,
                       QStringLiteral("date format picture ends before converting entire input string"));
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13. A twelve-hour value with no mark counts
    // as AM.
    if (hour12 || meridian) {
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    if (year == 0 || year < -4712 || year > 9999)
        throw OraError(1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0"));
    // Built on day 1 so that the date is valid for any month and can be asked for its length. A
    // date such as 31 April is thus reported as an error and never reaches the QDate below.
    const QDate date(year, month, 1);
    if (day > date.daysInMonth())
        throw OraError(1839, QStringLiteral("date not valid for month specified"));
    // QTime holds milliseconds, so the last three digits of the microseconds are lost in the
    // returned value.
    const QDateTime result(QDate(year, month, day), QTime(hour, minute, second, micro / 1000), Qt::UTC);
    if (parsed) {
        // The wall time here has whole seconds only. The fraction goes into micros in full, so
        // callers that need microseconds should use this structure and not the return value.
        parsed->wall = QDateTime(result.date(), QTime(hour, minute, second), Qt::UTC);
        parsed->micros = micro;
        parsed->zone = zoneName;
    }
    // With a zone, the fields read are the wall time in that zone, and the value returned carries
    // the zone.
    if (!zoneName.isEmpty()) {
        ZonedTimestamp zoned;
        zoned.wall = result;
        zoned.zone = zoneName;
        return zoned.zoned();
    }
    return result;
}

// Prints a number by a picture of digit slots. The value is rounded to the picture's decimals, its
// digits are laid into the integer slots from the right, and the sign is put in last. 1234.5 with
// "9,999.00" gives " 1,234.50", the leading blank being the place of a minus.
QString FormatNumber(double value, const QString& formatIn)
{
    QString format = formatIn.toUpper();
    bool fm = false;
    if (format.startsWith(QLatin1String("FM"))) {
        fm = true;
        format = format.mid(2);
    }
    // TM, or FM with nothing after it, asks for the plain text of the number with no slots to
    // fill.
    if (format.isEmpty() || format == QLatin1String("TM") || format == QLatin1String("TM9"))
        return OraNumberText(value);
    // Pictures with these elements are refused by name before any sign is taken off, so they are
    // not mistaken for malformed ones.
    if (format.contains(QLatin1String("EEEE")) || format.contains(QLatin1Char('X')) ||
        format.contains(QLatin1Char('V')) || format.contains(QLatin1Char('L')) ||
        format.contains(QLatin1Char('C')) || format.contains(QLatin1Char('U')) ||
        format.contains(QLatin1String("RN")) || format.contains(QLatin1Char('B')))
        throw Unimplemented(QStringLiteral("number format ") + formatIn);
    bool leadingS = false, trailingS = false, trailingMI = false;
    // Takes at most one sign mark off the picture, so that what remains is digit slots and
    // separators.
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
    // Looked for after a leading S has been removed, so "S$99" is understood too.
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
    // The sign is taken from the rounded value: -0.001 under "99.99" rounds to zero and gets no
    // minus.
    const double rounded = decimalRound(value, decimals, false);
    const bool negative = rounded < 0;
    QString fixed = QString::number(std::fabs(rounded), 'f', decimals);
    QString intDigits = decimals > 0 ? fixed.left(fixed.indexOf(QLatin1Char('.'))) : fixed;
    const QString decDigits = decimals > 0 ? fixed.mid(fixed.indexOf(QLatin1Char('.')) + 1) : QString();
    // A lone zero before the point counts as no digit, so only a 0 slot prints it: 0.5 gives ".50"
    // under "99.99" and "0.50" under "90.99", apart from leading blanks.
    if (intDigits == QLatin1String("0"))
        intDigits.clear();
    const int intSlots =
        static_cast<int>(intFormat.count(QLatin1Char('9')) + intFormat.count(QLatin1Char('0')));
    // One column is added for the sign, unless the picture already spends characters on a sign
    // mark. 1234 does not fit "999" and gives four hash signs.
    const int width = static_cast<int>(formatIn.size()) + ((leadingS || trailingS || trailingMI) ? 0 : 1);
    if (intDigits.size() > intSlots)
        return QString(width, QLatin1Char('#'));
    // The leftmost 0 turns all slots from there to the right into printed zeros, so 7 under "0999"
    // gives "0007".
    const int firstZero = intFormat.indexOf(QLatin1Char('0'));
    QString intOut;
    int digitIndex = static_cast<int>(intDigits.size()) - 1;
    bool printedAny = false;
    for (int k = static_cast<int>(intFormat.size()) - 1; k >= 0; --k) {
        const QChar f = intFormat.at(k);
        if (f == QLatin1Char(',') || f == QLatin1Char('G')) {
            // A group separator shows only when something will be printed to its left: 123 under
            // "9,999" gets a blank there, but under "0,999" it becomes "0,123".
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
    // Either point mark in the picture prints as a dot, just as either group mark prints as a
    // comma.
    if (pointAt >= 0)
        decOut = QLatin1Char('.') + decDigits;
    QString body = intOut + decOut;
    // The sign goes right before the first printed character.
    int first = 0;
    while (first < body.size() && body.at(first) == QLatin1Char(' '))
        ++first;
    QString signText;
    // A blank holds the place of the minus for positive numbers when the picture has no sign mark
    // of its own. With a trailing mark nothing is put in front.
    if (leadingS)
        signText = negative ? QStringLiteral("-") : QStringLiteral("+");
    else if (!trailingS && !trailingMI)
        signText = negative ? QStringLiteral("-") : QStringLiteral(" ");
    // The dollar follows the sign, so -5 under "$99" reads "-$5" after its padding.
    if (dollar)
        signText += QLatin1Char('$');
    body.insert(first, signText);
    if (trailingS)
        body += negative ? QLatin1Char('-') : QLatin1Char('+');
    if (trailingMI)
        body += negative ? QLatin1Char('-') : QLatin1Char(' ');
    // FM drops the padding and also the blank that stood for a plus.
    if (fm)
        body = body.trimmed();
    return body;
}

namespace sqlfunctions {

// The text form of a blob is returned as it stands. Other values give the hex of their UTF-8
// bytes, so the text "AB" becomes "4142".
QString rawToHex(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        return textOf(v);
    return QString::fromLatin1(textOf(v).toUtf8().toHex().toUpper());
}

// Turns hex digits of either case into bytes. An odd count gets a zero in front, so "ABC" becomes
// the bytes 0A and BC. Empty text gives an empty array, and callers decide whether that means
// NULL.
QByteArray hexToRaw(const QString& hex)
{
    static const QString digits = QStringLiteral("0123456789ABCDEFabcdef");
    // QByteArray::fromHex skips characters that are not hex digits, so a bad one has to be caught
    // before the call.
    for (QChar c : hex)
        if (!digits.contains(c))
            throw OraError(1465, QStringLiteral("invalid hex number"));
    QString h = hex;
    if (h.size() % 2)
        h.prepend(QLatin1Char('0'));
    return QByteArray::fromHex(h.toLatin1());
}

} // namespace sqlfunctions

namespace {

// Assignment to a column: conversion to the column's type and Oracle's checks. The source kind
// is 0 text, 1 number, 2 date, 3 timestamp, 4 raw; the column's quoted name is read for errors.
void storeInColumn(sqlite3_context* ctx, sqlite3_value* value, sqlite3_value* columnName, int source,
                   qzdb::OraType type, int byteSize, int charLength, bool charSemantics, int precision,
                   int scale)
{
    // NULL passes for any column type, before the source kind or any limit is looked at.
    if (isNull(value))
        return sqlite3_result_null(ctx);
    SessionContext* session = sessionOf(ctx);
    using qzdb::OraType;
    // Plain ASCII text that fits a VARCHAR2 (each row of a long script): as many characters as
    // bytes, stored as it comes.
    if (source == 0 && (type == OraType::Varchar2 || type == OraType::NVarchar2) &&
        sqlite3_value_type(value) == SQLITE_TEXT) {
        // The text is asked for before its length, because fetching it may convert the value to
        // UTF-8 and the byte count must describe that form.
        const auto* bytes = sqlite3_value_text(value);
        const int size = sqlite3_value_bytes(value);
        const bool national = type == OraType::NVarchar2;
        // National types are always measured in characters. For ASCII both measures agree, so one
        // comparison with the byte count is enough.
        const int maximum = (charSemantics || national) ? charLength : byteSize;
        bool ascii = size > 0 && size <= maximum;
        // A zero byte, a byte from 0x80 up, an empty text or one that is too long all leave the
        // short path. The general code below then measures it properly, turns it into NULL or
        // raises the error.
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
        // Exactly one of these two holds the value, as told by integral. Whole numbers stay out of
        // the double, so large ones keep all their digits.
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
        // A scale of -127 skips both the rounding and the precision check, here and in the branch
        // below.
        if (type == OraType::Number && scale != -127 && scale >= 0 && integral) {
            // A whole number is checked exactly: through a double, 18 nines would round up
            // to 10^18 and be refused by NUMBER(18).
            if (precision > 0 && precision - scale <= 18) {
                // The limit is 10 to the number of digits allowed before the point: NUMBER(5,2)
                // takes whole numbers below 1000. With more than 18 such digits no test is needed,
                // since a 64-bit integer is always below 10^19.
                qint64 limit = 1;
                for (int i = 0; i < precision - scale; ++i)
                    limit *= 10;
                // Negating in unsigned arithmetic also works for the smallest 64-bit integer,
                // whose positive counterpart does not fit a signed one.
                const quint64 magnitude =
                    whole < 0 ? 0 - static_cast<quint64>(whole) : static_cast<quint64>(whole);
                if (magnitude >= static_cast<quint64>(limit))
                    throw OraError(
                        1438,
                        QStringLiteral("value larger than specified precision allowed for this column"));
            }
        } else if (type == OraType::Number && scale != -127) {
            // Rounding comes before the limit check, because it can add a digit: 999.996 in
            // NUMBER(5,2) becomes 1000.00 and is refused. A negative scale rounds left of the
            // point, so NUMBER(3,-2) has the limit 10^5.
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
    case OraType::TimestampTz:
    case OraType::TimestampLtz: {
        if (source == 1)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        const ZonedTimestamp zoned = zonedOf(value, session);
        // A column WITH TIME ZONE keeps the value's own zone, while one WITH LOCAL TIME ZONE is
        // first moved to the database zone.
        return resultText(
            ctx, ZonedText(type == OraType::TimestampTz ? zoned : AtZone(zoned, databaseZone(session))));
    }
    case OraType::Date:
    case OraType::Timestamp: {
        // A DATE bound as a date comes in the very form it is stored in.
        if (type == OraType::Date && source == 2 && isCanonicalDate(value))
            return sqlite3_result_value(ctx, value);
        QDateTime dt;
        // Dates and timestamps arrive in canonical text and need no picture. Other text is read
        // with the session's format for the column's type, and the statement's time supplies a
        // missing year or month.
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
        // Only text can become an interval; numbers and dates are refused before parsing.
        if (source != 0)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                    .arg(QLatin1String(expected),
                                         source == 1 ? QStringLiteral("NUMBER") : QStringLiteral("DATE")));
        OraInterval interval = IntervalOfText(textOf(value));
        // The text has been read as the other family of interval. Months and days do not convert
        // into each other, so this is an error.
        if (interval.yearMonth != yearMonth)
            throw OraError(
                932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                         .arg(QLatin1String(expected), yearMonth ? QStringLiteral("INTERVAL DAY TO SECOND")
                                                                 : QStringLiteral("INTERVAL YEAR TO MONTH")));
        if (!yearMonth && scale >= 0 && scale < 6) {
            // Seconds rounded to the column's fraction.
            qint64 unit = 1;
            // The amount is in microseconds, so the unit is 10 to the power 6 minus scale. For
            // scale 3 the unit is 1000, and 1234567 plus 500, divided and multiplied back, gives
            // 1235000.
            for (int i = scale; i < 6; ++i)
                unit *= 10;
            // The half takes the sign of the amount because division truncates towards zero.
            // Negative intervals then round as positive ones do.
            const qint64 half = interval.amount < 0 ? -unit / 2 : unit / 2;
            interval.amount = (interval.amount + half) / unit * unit;
        }
        // Without a declared precision the leading field gets 2 digits, and without a scale the
        // fraction gets 6.
        interval.leading = precision > 0 ? precision : 2;
        interval.fraction = scale >= 0 ? scale : 6;
        const qint64 magnitude = interval.amount < 0 ? -interval.amount : interval.amount;
        // The amount counts months or microseconds, so dividing by 12 or by one day's microseconds
        // gives the leading field. By default 1200 months, 100 years, is refused. The check must
        // follow the rounding, which can carry 99 days 23:59:59.9 up to 100 days.
        if (QString::number(yearMonth ? magnitude / 12 : magnitude / 86'400'000'000LL).size() >
            interval.leading)
            throw OraError(1873, QStringLiteral("the leading precision of the interval is too small"));
        return resultText(ctx, IntervalText(interval));
    }
    case OraType::Raw:
    case OraType::LongRaw:
    case OraType::Blob: {
        QByteArray bytes;
        // A blob is taken byte for byte; anything else has to be hex text. Only RAW has a size
        // limit to pass.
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
        // SQLite has to make its own copy, because the byte array is gone when this function
        // returns.
        return sqlite3_result_blob(ctx, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    }
    default: {
        // A text into a LOB column is stored as it comes: a long one is not copied through
        // a string of its own and back.
        if ((type == OraType::Clob || type == OraType::NClob || type == OraType::Long) && source != 2 &&
            source != 3 && sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) > 0)
            return sqlite3_result_value(ctx, value);
        QString text;
        // Dates become text in the session's format. The count of 0 makes a fraction element an
        // error for a date, while a timestamp may print up to six digits.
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
            // Counts code points, not the 16-bit units of QString, so a character stored as a
            // surrogate pair counts once.
            const qint64 chars = static_cast<qint64>(codePoints(text).size());
            const qint64 actual = (charSemantics || national) ? chars : text.toUtf8().size();
            const qint64 maximum = (charSemantics || national) ? charLength : byteSize;
            if (actual > maximum)
                throw valueTooLarge(column(), actual, maximum);
            if (type == OraType::Char || type == OraType::NChar) {
                // A blank is one character and also one byte, so the same difference fills the
                // column under either measure. A two-byte letter in a CHAR of 5 bytes gets 3
                // blanks.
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

// Registers the SQL functions on the connection. Those with a count of -1 take a varying number of
// arguments and look at argc to see whether a format was given. The converters answer a NULL value
// with NULL before they parse anything.
void sqlfunctions::registerConversionFunctions(sqlite3* db, SessionContext* s)
{
    // CAST to a character type: the value must fit (bytes, or characters with CHAR
    // semantics); CHAR pads with blanks.
    add(db, s, "ora_cast_text", 4, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        QString text = textOf(argv[0]);
        const int limit = sqlite3_value_int(argv[1]);
        const bool chars = sqlite3_value_int(argv[2]) != 0;
        // Counts code points or UTF-8 bytes according to the flag, so a character outside the
        // basic plane is one character but four bytes.
        const int size =
            chars ? static_cast<int>(text.toUcs4().size()) : static_cast<int>(text.toUtf8().size());
        if (size > limit)
            throw OraError(25137, QStringLiteral("Data value out of range"));
        // The size check above guarantees that the number of blanks is not negative.
        if (sqlite3_value_int(argv[3]) != 0)
            text += QString(limit - size, QLatin1Char(' '));
        resultText(ctx, text);
    });
    add(db, s, "ora_to_number", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        if (argc > 1) {
            // When a format is given, grouping commas and dollar signs are removed first, so
            // "$1,234.50" is parsed as "1234.50".
            QString text = textOf(argv[0]).trimmed();
            text.remove(QLatin1Char(','));
            text.remove(QLatin1Char('$'));
            return resultVariantNumber(ctx, ParseOraNumber(text));
        }
        resultVariantNumber(ctx, numberOf(argv[0]));
    });
    add(db, s, "ora_to_char_date", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        const QString text = textOf(argv[0]);
        // The length of the stored text tells the two types apart: more than 19 characters means a
        // timestamp. That choice sets both the default format and whether fraction elements are
        // allowed.
        const bool timestamp = text.size() > 19;
        const QDateTime dt = FromCanonical(text);
        QString fmt = argc > 1 && !isNull(argv[1])
                          ? textOf(argv[1])
                          : (timestamp ? session->nlsTimestampFormat : session->nlsDateFormat);
        // A format passed as NULL gives NULL. The session's format stands in only when the
        // argument is left out.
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
        // Without a format, integers and doubles are printed by separate overloads, so a 64-bit
        // integer does not go through a double.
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
        // Rebuilds the value from its date and time alone. If the format read a zone, the wall
        // time is kept and the zone dropped, without any shift.
        resultText(ctx, CanonicalTimestamp(QDateTime(dt.date(), dt.time(), Qt::UTC)));
    });
    // A TIMESTAMP WITH TIME ZONE keeps the zone it was given, else takes the session's.
    add(db, s, "ora_to_timestamp_tz", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
            return sqlite3_result_null(ctx);
        SessionContext* session = sessionOf(ctx);
        // The session's timestamp format is extended with a region element, so a zone written
        // after the timestamp is read as well.
        const QString fmt = argc > 1 ? textOf(argv[1]) : session->nlsTimestampFormat + QStringLiteral(" TZR");
        ZonedTimestamp parsed;
        // The returned value is not used, since the structure filled here keeps the full
        // microseconds and the zone name.
        ParseDateTime(textOf(argv[0]), fmt, session->statementTime, &parsed);
        if (parsed.zone.isEmpty())
            parsed.zone = session->timeZone;
        resultText(ctx, ZonedText(parsed));
    });
    // Implicit conversion of a character value to DATE (NLS format, canonical form kept).
    add(db, s, "ora_implicit_date", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultText(ctx, CanonicalDate(dateOf(argv[0], sessionOf(ctx))));
    });
    add(db, s, "ora_rawtohex", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        resultText(ctx, rawToHex(argv[0]));
    });
    add(db, s, "ora_hextoraw", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        // Empty bytes become NULL below, matching how a RAW column stores them.
        const QByteArray b = hexToRaw(textOf(argv[0]));
        if (b.isEmpty())
            return sqlite3_result_null(ctx);
        sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
    });
    // ora_store(value, source kind, type code, byte size, char length, char semantics,
    // precision, scale, quoted column name), and ora_store(value, StoreTarget packed, name).
    add(db, s, "ora_store", 9, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        storeInColumn(ctx, argv[0], argv[8], sqlite3_value_int(argv[1]),
                      static_cast<qzdb::OraType>(sqlite3_value_int(argv[2])), sqlite3_value_int(argv[3]),
                      sqlite3_value_int(argv[4]), sqlite3_value_int(argv[5]) != 0, sqlite3_value_int(argv[6]),
                      sqlite3_value_int(argv[7]));
    });
    // SQLite tells functions of one name apart by their argument count, so this form lives beside
    // the one above. It takes the whole column description from a single integer and then follows
    // the same path.
    add(db, s, "ora_store", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const std::optional<StoreTarget> target = StoreTarget::unpacked(sqlite3_value_int64(argv[1]));
        // An integer that does not unpack into a target raises an internal error, even when the
        // value to store is NULL.
        if (!target)
            throw OraError(600, QStringLiteral("internal error code, arguments: [ora_store], [target]"));
        storeInColumn(ctx, argv[0], argv[2], target->source, target->type, target->byteSize,
                      target->charLength, target->charSemantics, target->precision, target->scale);
    });
}

} // namespace sample
