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

namespace sqlfunctions {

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

} // namespace sqlfunctions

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

int OraRoundPlaces(double places)
{
    if (std::isnan(places))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(places), -1000.0, 1000.0));
}

qint64 OraWholeCount(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double most = 9007199254740992.0; // 2^53
    return static_cast<qint64>(std::clamp(std::trunc(value), -most, most));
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

[[noreturn]] void outOfRange(const QVariant& argument)
{
    throw OraError(1428, QStringLiteral("argument '%1' is out of range")
                             .arg(argument.typeId() == QMetaType::LongLong
                                      ? OraNumberText(static_cast<qint64>(argument.toLongLong()))
                                      : OraNumberText(argument.toDouble())));
}

// A computed result as NUMBER keeps it: 15 significant digits; beyond NUMBER's range ORA-01426.
QVariant computed(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e126)
        throw OraError(1426, QStringLiteral("numeric overflow"));
    return OraNumberValue(QString::number(value, 'g', 15).toDouble());
}

} // namespace

QVariant OraPower(const QVariant& base, const QVariant& exponent)
{
    if (!base.isValid() || !exponent.isValid())
        return QVariant();
    const double m = base.toDouble(), n = exponent.toDouble();
    if ((m < 0 && n != std::trunc(n)) || (m == 0 && n < 0))
        outOfRange(base);
    // Whole numbers exact while the product stays within 64 bits.
    if (base.typeId() == QMetaType::LongLong && exponent.typeId() == QMetaType::LongLong && n >= 0) {
        qint64 result = 1;
        qint64 factor = base.toLongLong();
        bool overflow = false;
        for (qint64 e = exponent.toLongLong(); e > 0 && !overflow; e >>= 1) {
            if (e & 1)
                overflow = __builtin_mul_overflow(result, factor, &result);
            if (e > 1 && !overflow)
                overflow = __builtin_mul_overflow(factor, factor, &factor);
        }
        if (!overflow)
            return QVariant::fromValue<qlonglong>(result);
    }
    return computed(std::pow(m, n));
}

QVariant OraSqrt(const QVariant& number)
{
    if (!number.isValid())
        return QVariant();
    if (number.toDouble() < 0)
        outOfRange(number);
    return computed(std::sqrt(number.toDouble()));
}

QVariant OraExp(const QVariant& number)
{
    if (!number.isValid())
        return QVariant();
    return computed(std::exp(number.toDouble()));
}

QVariant OraLn(const QVariant& number)
{
    if (!number.isValid())
        return QVariant();
    if (number.toDouble() <= 0)
        outOfRange(number);
    return computed(std::log(number.toDouble()));
}

QVariant OraLog(const QVariant& base, const QVariant& number)
{
    if (!base.isValid() || !number.isValid())
        return QVariant();
    if (base.toDouble() <= 0 || base.toDouble() == 1)
        outOfRange(base);
    if (number.toDouble() <= 0)
        outOfRange(number);
    return computed(std::log(number.toDouble()) / std::log(base.toDouble()));
}

QVariant OraBitand(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return QVariant();
    // Each argument truncated toward zero, then the bits of their two's complement.
    const auto whole = [](const QVariant& v) -> qint64 {
        if (v.typeId() == QMetaType::LongLong)
            return v.toLongLong();
        const double d = std::trunc(v.toDouble());
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            outOfRange(v);
        return static_cast<qint64>(d);
    };
    return QVariant::fromValue<qlonglong>(whole(a) & whole(b));
}

void sqlfunctions::registerNumericFunctions(sqlite3* db, SessionContext* s)
{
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
    auto roundFn = [](bool truncate) {
        return [truncate](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
                return sqlite3_result_null(ctx);
            const int places = argc > 1 ? OraRoundPlaces(doubleOf(argv[1])) : 0;
            resultVariantNumber(ctx, OraRound(numberOf(argv[0]), places, truncate));
        };
    };
    add(db, s, "ora_round", -1, true, roundFn(false));
    add(db, s, "ora_trunc", -1, true, roundFn(true));
    add(db, s, "ora_mod", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]) || isNull(argv[1]))
            return sqlite3_result_null(ctx);
        resultVariantNumber(ctx, OraMod(numberOf(argv[0]), numberOf(argv[1])));
    });
    const std::pair<const char*, QVariant (*)(const QVariant&)> unary[] = {
        {"ora_sqrt", OraSqrt}, {"ora_exp", OraExp}, {"ora_ln", OraLn}};
    for (const auto& [name, function] : unary) {
        add(db, s, name, 1, true, [function](sqlite3_context* ctx, int, sqlite3_value** argv) {
            resultVariantNumber(ctx, isNull(argv[0]) ? QVariant() : function(numberOf(argv[0])));
        });
    }
    const std::pair<const char*, QVariant (*)(const QVariant&, const QVariant&)> binary[] = {
        {"ora_power", OraPower}, {"ora_log", OraLog}, {"ora_bitand", OraBitand}};
    for (const auto& [name, function] : binary) {
        add(db, s, name, 2, true, [function](sqlite3_context* ctx, int, sqlite3_value** argv) {
            if (isNull(argv[0]) || isNull(argv[1]))
                return sqlite3_result_null(ctx);
            resultVariantNumber(ctx, function(numberOf(argv[0]), numberOf(argv[1])));
        });
    }
    add(db, s, "ora_sign", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (isNull(argv[0]))
            return sqlite3_result_null(ctx);
        const double d = doubleOf(argv[0]);
        sqlite3_result_int(ctx, d > 0 ? 1 : (d < 0 ? -1 : 0));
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
}

} // namespace sample
