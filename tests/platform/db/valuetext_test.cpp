// The text of fetched values: whole numbers in full, others to 15 significant digits exactly as
// Qt's "%.15g" writes them, dates as "yyyy/MM/dd[ H:mm:ss]" exactly as QDateTime::toString
// writes that format; the QString and the character forms alike.

#include "platform/db/qzvaluetext.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The rule as fields have always written it.
QString ReferenceNumber(double value)
{
    // Every whole number below 1e15 fits a qint64 exactly, so 12.0 becomes "12" and -0.0 becomes
    // "0", as the cast drops the sign. 1e15 itself takes the other form and becomes "1e+15". The
    // finite test keeps infinities and NaN away from the cast, which is undefined for them.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'g', 15);
}

// The time is left out only at midnight to the millisecond: 00:00:00.001 still gets " 0:00:00", as
// H has no leading zero. An invalid value gives an empty string under either format.
QString ReferenceDateTime(const QDateTime& value)
{
    return value.toString(value.time() == QTime(0, 0) ? QStringLiteral("yyyy/MM/dd")
                                                      : QStringLiteral("yyyy/MM/dd H:mm:ss"));
}

void ExpectSameNumberText(double value)
{
    // The character form returns its length, and only that many characters are read, so the buffer
    // needs no terminator.
    const QString expected = ReferenceNumber(value);
    char chars[qzdb::kValueTextChars];
    const QString written = QString::fromLatin1(chars, qzdb::NumberTextChars(value, chars));
    // The value is logged with 17 significant digits, enough to restore the exact double that
    // failed.
    if (qzdb::NumberText(value) != expected || written != expected)
        ADD_FAILURE() << QString::number(value, 'g', 17).toStdString() << ": " << expected.toStdString()
                      << " expected, got " << qzdb::NumberText(value).toStdString() << " and "
                      << written.toStdString();
}

void ExpectSameDateTimeText(const QDateTime& value)
{
    SCOPED_TRACE(value.toString(Qt::ISODateWithMs).toStdString());
    const QString expected = ReferenceDateTime(value);
    EXPECT_EQ(qzdb::DateTimeText(value), expected);
    char chars[qzdb::kValueTextChars];
    // A size of zero means the character form left the value to the QString form, which has
    // already been compared.
    const int size = qzdb::DateTimeTextChars(value, chars);
    if (size > 0) {
        EXPECT_EQ(QString::fromLatin1(chars, size), expected);
    }
}

} // namespace

TEST(ValueText, NumbersAtTheEdgesOfTheFormsAndOfRounding)
{
    // 1e-4 is the last power of ten written without an exponent. 999999999999999.9 rounds up to
    // "1e+15", while 99999999999999.95 rounds to "100000000000000". 9007199254740993.0 is 2^53 +
    // 1, which no double holds, so it arrives as ...992.
    const double cases[] = {0.0,
                            -0.0,
                            12.5,
                            -0.5,
                            1.5e-7,
                            -1.5e-7,
                            1e-4,
                            1e-5,
                            0.0001234,
                            0.1,
                            0.3,
                            1.0 / 3,
                            2.0 / 3,
                            1e15,
                            -1e15,
                            1e16,
                            1e21,
                            1e100,
                            1e-300,
                            5e-324,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::min(),
                            999999999999999.9,
                            99999999999999.95,
                            123456789012345.6,
                            9007199254740993.0,
                            0.1 + 0.2,
                            1234.5678,
                            -100.25,
                            33110032036284.25, // halfway at the 15th digit: away from zero
                            -9255700530942.125,
                            4816087326172085.0,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double value : cases)
        ExpectSameNumberText(value);
}

TEST(ValueText, RandomNumbersOfEveryMagnitudeAndRoundedDecimals)
{
    std::mt19937_64 random(46);
    std::uniform_real_distribution<double> amounts(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) {
        // Any 64 bits form some double, so this reaches subnormals, infinities and NaN as well as
        // every exponent. The fixed seed repeats the same bit patterns in each run.
        const quint64 bits = random();
        double any = 0;
        std::memcpy(&any, &bits, sizeof any);
        ExpectSameNumberText(any);
        const double amount = amounts(random);
        ExpectSameNumberText(amount);
        ExpectSameNumberText(std::round(amount * 100) / 100);
        // Eighths are exact in binary and end in at most three decimals, such as .125, so their
        // text must come out without rounding.
        ExpectSameNumberText(std::round(amount) / 8);
    }
}

TEST(ValueText, IntegersInFull)
{
    // The two limits lie far beyond 2^53, so a detour through double would change their digits.
    // The lowest has no positive counterpart in qint64, so simply negating it would overflow.
    const qint64 cases[] = {
        0, 7, -7, 1000000, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (const qint64 value : cases) {
        char chars[qzdb::kValueTextChars];
        EXPECT_EQ(QByteArray(chars, qzdb::IntegerTextChars(value, chars)), QByteArray::number(value));
    }
}

TEST(ValueText, DatesWithAndWithoutTheirTimeInEveryKeeping)
{
    // The offset is in seconds, nine hours here. The 999 milliseconds are cut off, not rounded, so
    // that day ends as "23:59:59".
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::LocalTime),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0, 0, 1), Qt::LocalTime), // a millisecond past midnight
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58), Qt::LocalTime),
        QDateTime(QDate(2000, 1, 1), QTime(9, 5, 7), Qt::UTC),
        QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::OffsetFromUTC, 9 * 3600),
        QDateTime(QDate(1000, 1, 1), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        // Years beyond four digits go the slow way, with the same result.
        QDateTime(QDate(999, 3, 4), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(12345, 6, 7), QTime(0, 0), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime& value : cases)
        ExpectSameDateTimeText(value);
}
