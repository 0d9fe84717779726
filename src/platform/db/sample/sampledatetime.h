#pragma once

// Interval values and datetime arithmetic, shared by the SQL functions and the PL/SQL runner.
// An interval is held as one number: months (YEAR TO MONTH) or microseconds (DAY TO SECOND);
// its text form is Oracle's (+01-02, +02 03:04:05.000000).

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace sample {

struct OraInterval
{
    bool yearMonth = false;
    qint64 amount = 0; // months, or microseconds
    int leading = 9;   // digits of the leading field as printed
    int fraction = 6;  // digits of the seconds' fraction as printed (DAY TO SECOND)

    bool operator==(const OraInterval& o) const { return yearMonth == o.yearMonth && amount == o.amount; }
};

bool IsYearMonthText(const QString& text);
QString IntervalText(const OraInterval& value);
// The text form back (any number of leading digits); ORA-01867 for anything else.
OraInterval IntervalOfText(const QString& text);

// a + sign * b of one kind; ORA-30081 for a DAY TO SECOND with a YEAR TO MONTH.
OraInterval IntervalSum(const OraInterval& a, const OraInterval& b, int sign);
// value * factor, or value / factor (ORA-01476 for zero).
OraInterval IntervalScaled(const OraInterval& value, double factor, bool divide);
// EXTRACT(field FROM value); ORA-30076 for a field the kind lacks.
QVariant IntervalField(const OraInterval& value, const QString& field);
// EXTRACT(field FROM value) of a DATE (YEAR, MONTH, DAY) or a TIMESTAMP (HOUR, MINUTE, SECOND
// too); ORA-30076 for another field.
QVariant DateTimeField(const QDateTime& value, const QString& field, bool timestamp);
// NUMTOYMINTERVAL (yearMonth) and NUMTODSINTERVAL; ORA-01760 for another unit.
OraInterval NumberToInterval(double n, const QString& unit, bool yearMonth);

// A date or timestamp plus sign * interval. `micros` carries the microseconds below the
// millisecond in and out. ORA-01839 when months land on a day the month lacks.
QDateTime AddInterval(const QDateTime& value, const OraInterval& interval, int sign,
                      qint64* micros = nullptr);
// a - b as INTERVAL DAY(9) TO SECOND(6).
OraInterval TimestampDifference(const QDateTime& a, const QDateTime& b);

} // namespace sample

Q_DECLARE_METATYPE(sample::OraInterval)
