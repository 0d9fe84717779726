/*
 * Converts between Oracle's C-level representations and Qt values: VARNUM and DATE buffers, column
 * descriptions, SQL text, error text, version numbers and logon options. The functions are
 * stateless; they work only on their arguments, and the static data they hold is fixed regular
 * expressions and tables. Numbers are unpacked to base-100 digits, rendered as exact decimal text,
 * and only then narrowed to an integer or a double, while encoding goes through decimal text in
 * the other direction. Placeholder scanning and statement classification both start from the text
 * with literals and comments blanked, whose offsets still match the original SQL.
 */
#include "platform/db/oci/ocivalues.h"

#include "platform/db/qzconnection.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qzdb::oci {

QString clientLibraryMessage()
{
    return ClientLibraryMessage();
}

QString unknownDataTypeMessage()
{
    return QStringLiteral("扱うことのできないデータ型が含まれています");
}

// ---- NUMBER

namespace {

// Base-100 mantissa and exponent: value = sign * sum(digits[i] * 100^(exponent - i)).
struct Base100
{
    bool negative = false;
    // Power of 100 carried by the first digit. 123.45 is held as digits 1, 23, 45 with exponent 1,
    // that is 1*100 + 23 + 45/100.
    int exponent = 0;
    std::vector<int> digits; // empty for zero
};

// Unpacks a length-prefixed NUMBER: one exponent byte, then one byte per base-100 digit. Returns
// false for a bad length, a missing mantissa or a digit out of range, and *out may then be partly
// filled. The caller passes a fresh Base100, since digits are appended rather than replaced.
bool readVarnum(const ub1* varnum, Base100* out)
{
    const int length = varnum[0];
    if (length < 1 || length > kVarnumSize - 1)
        return false;
    const ub1* bytes = varnum + 1;
    if (length == 1 && bytes[0] == 0x80)
        return true; // zero
    // The high bit of the exponent byte is set for positive numbers. Negative ones store the
    // exponent byte complemented and each digit as 101 - digit, which lets Oracle compare numbers
    // byte by byte.
    out->negative = !(bytes[0] & 0x80);
    int count = length - 1;
    if (out->negative) {
        out->exponent = (~bytes[0] & 0x7F) - 65;
        // A negative mantissa shorter than 20 digits ends in the marker byte 102. Left in place it
        // would decode as 101 - 102 = -1 and the range check would reject the whole number.
        if (count > 0 && bytes[count] == 102)
            --count;
    } else {
        out->exponent = (bytes[0] & 0x7F) - 65;
    }
    if (count < 1)
        return false; // the infinities have no mantissa
    for (int i = 1; i <= count; ++i) {
        // Positive digits are stored plus one. The two bytes 0xFF 0x65 for positive infinity
        // therefore give 101 - 1 = 100 and fail the range check below.
        const int digit = out->negative ? 101 - bytes[i] : bytes[i] - 1;
        if (digit < 0 || digit > 99)
            return false;
        out->digits.push_back(digit);
    }
    return true;
}

} // namespace

// Renders a NUMBER as plain decimal text without an exponent or rounding, so no digit is lost. An
// empty string means the buffer could not be decoded, and varnumValue relies on that to tell
// failure from zero, which is "0".
QString varnumText(const ub1* varnum)
{
    Base100 number;
    if (!readVarnum(varnum, &number))
        return {};
    if (number.digits.empty())
        return QStringLiteral("0");
    const int count = int(number.digits.size());
    // Powers outside the stored mantissa read as zero. This supplies the zeros that Oracle strips,
    // such as the last two in 100 (digit 1, exponent 1), and those between the point and the first
    // digit of a small fraction.
    auto digitAt = [&](int power) {
        const int index = number.exponent - power;
        return index >= 0 && index < count ? number.digits[size_t(index)] : 0;
    };
    QString integral;
    for (int power = number.exponent; power >= 0; --power)
        integral += QStringLiteral("%1").arg(digitAt(power), 2, 10, QLatin1Char('0'));
    QString fraction;
    // Runs down to the power of the last stored digit. 0.001 is the single digit 10 at exponent
    // -2, so the loop appends "00" and "10", and the trimming below leaves "001".
    for (int power = -1; power >= number.exponent - count + 1; --power)
        fraction += QStringLiteral("%1").arg(digitAt(power), 2, 10, QLatin1Char('0'));
    while (integral.startsWith(QLatin1Char('0')))
        integral.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integral.isEmpty())
        integral = QStringLiteral("0");
    QString text = number.negative ? QStringLiteral("-") : QString();
    text += integral;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return text;
}

// Picks the narrowest type that keeps the value: a 64-bit integer, then a double, then the decimal
// text itself. Callers must therefore expect a QString for long numbers, and an invalid QVariant
// when decoding fails.
QVariant varnumValue(const ub1* varnum)
{
    const QString text = varnumText(varnum);
    if (text.isEmpty())
        return {};
    if (!text.contains(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong integer = text.toLongLong(&ok);
        if (ok)
            return integer;
    }
    // Counts significant digits without sign, point or outer zeros. A whole number too large for
    // 64 bits can still qualify: 10^20 has one significant digit and becomes a double, while a
    // 25-digit integer with no trailing zeros stays text.
    QString significant = text;
    significant.remove(QLatin1Char('-')).remove(QLatin1Char('.'));
    while (significant.startsWith(QLatin1Char('0')))
        significant.remove(0, 1);
    while (significant.endsWith(QLatin1Char('0')))
        significant.chop(1);
    // Up to 15 significant decimal digits survive a round trip through a double.
    if (significant.size() <= 15)
        return text.toDouble();
    return text;
}

// Writes a length-prefixed NUMBER into varnum, which needs room for the length byte plus up to 21
// bytes. All input passes through decimal text, so numeric strings keep digits a double would
// lose. On failure it returns false, sets *error if given and leaves varnum untouched. An invalid
// QVariant turns into empty text and fails as an invalid number.
bool encodeVarnum(const QVariant& value, ub1* varnum, QString* error)
{
    QString text;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) {
            if (error)
                *error = QStringLiteral("ORA-01426: numeric overflow");
            return false;
        }
        // The shortest text that reads back as the same double, so 0.1 is stored as 0.1 and not
        // with its binary expansion.
        text = QString::number(d, 'g', QLocale::FloatingPointShortest);
        break;
    }
    // Handled apart because the text form of a bool is "true" or "false", which the number pattern
    // would refuse.
    case QMetaType::Bool:
        text = value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        break;
    default:
        text = value.toString().trimmed();
    }

    // Both digit runs are optional so that "5." and ".5" are accepted, which also lets an empty
    // string or a lone "." match; the length checks below reject those. At most four exponent
    // digits keep the later toInt within range.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,4}))?$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch() || (match.capturedLength(2) == 0 && match.capturedLength(3) == 0)) {
        if (error)
            *error = QStringLiteral("ORA-01722: invalid number");
        return false;
    }
    const bool negative = match.captured(1) == QLatin1String("-");
    QString digits = match.captured(2) + match.captured(3);
    // value = 0.digits * 10^point
    int point = int(match.capturedLength(2)) + match.captured(4).toInt();
    // Each leading zero removed shifts the point left to keep the value. For 0.001 the digits
    // "0001" with point 1 become "1" with point -2.
    while (digits.startsWith(QLatin1Char('0'))) {
        digits.remove(0, 1);
        --point;
    }
    while (digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits.isEmpty()) {
        varnum[0] = 1;
        varnum[1] = 0x80;
        return true;
    }
    // Base-100 digits must line up with the decimal point, so an odd point gets a leading zero.
    // 123.45 goes from "12345" with point 3 to "012345" with point 4, which splits into 01, 23,
    // 45. The test is against zero because an odd negative point gives a remainder of -1.
    if (point % 2 != 0) {
        digits.prepend(QLatin1Char('0'));
        ++point;
    }
    if (digits.size() % 2 != 0)
        digits += QLatin1Char('0');
    std::vector<int> groups;
    for (int i = 0; i < digits.size(); i += 2)
        groups.push_back(digits.mid(i, 2).toInt());
    int exponent = point / 2 - 1;
    if (groups.size() > 20) {
        // Round half up to the 20 base-100 digits NUMBER holds.
        bool carry = groups[20] >= 50;
        groups.resize(20);
        // The carry moves left through digits of 99, which turn to 0. If it passes the first one,
        // all twenty were 99: a new leading 1 is inserted and the exponent rises by one, so the
        // range checks have to come after this step.
        for (int i = 19; i >= 0 && carry; --i) {
            if (++groups[size_t(i)] == 100)
                groups[size_t(i)] = 0;
            else
                carry = false;
        }
        if (carry) {
            groups.insert(groups.begin(), 1);
            groups.resize(20);
            ++exponent;
        }
    }
    // Trailing zero digits, including those left by a carry, are dropped to keep the stored form
    // canonical. The first digit is nonzero, so at least one remains.
    while (!groups.empty() && groups.back() == 0)
        groups.pop_back();
    if (exponent > 62) {
        if (error)
            *error = QStringLiteral("ORA-01426: numeric overflow");
        return false;
    }
    if (exponent < -65) { // below NUMBER's smallest magnitude: zero, as Oracle rounds it
        varnum[0] = 1;
        varnum[1] = 0x80;
        return true;
    }
    // The range checks above keep exponent + 65 within 0 to 127, so it fits below the sign bit.
    // 123.45 is written as 4, 0xC2, 2, 24, 46, and -123.45 as 5, 0x3D, 100, 78, 56, 102.
    const ub1 exponentByte = ub1(0x80 | (exponent + 65));
    int length = 0;
    varnum[++length] = negative ? ub1(~exponentByte) : exponentByte;
    for (int group : groups)
        varnum[++length] = negative ? ub1(101 - group) : ub1(group + 1);
    // The marker is left out when all 20 digits are used, which holds the longest number to 21
    // bytes after the length.
    if (negative && groups.size() < 20)
        varnum[++length] = 102;
    varnum[0] = ub1(length);
    return true;
}

// ---- DATE

QDateTime decodeDate(const ub1* date)
{
    const int year = (int(date[0]) - 100) * 100 + (int(date[1]) - 100);
    return QDateTime(QDate(year, date[2], date[3]), QTime(date[4] - 1, date[5] - 1, date[6] - 1), Qt::UTC);
}

// Inverse of decodeDate for the seven bytes; fractions of a second are dropped.
void encodeDate(const QDateTime& value, ub1* date)
{
    // The wall-clock fields as they stand: Oracle's DATE has no time zone to convert to.
    const QDate day = value.date();
    const QTime time = value.time();
    const int year = day.year();
    // Splitting the magnitude and subtracting both parts keeps years before the common era
    // symmetric: -4712 gives 53 and 88, which decodeDate turns back into -4700 - 12.
    const int magnitude = std::abs(year);
    date[0] = ub1(year < 0 ? 100 - magnitude / 100 : 100 + magnitude / 100);
    date[1] = ub1(year < 0 ? 100 - magnitude % 100 : 100 + magnitude % 100);
    date[2] = ub1(day.month());
    date[3] = ub1(day.day());
    date[4] = ub1(time.hour() + 1);
    date[5] = ub1(time.minute() + 1);
    date[6] = ub1(time.second() + 1);
}

// ---- Described columns

ColumnInfo columnInfo(const DescribedColumn& column)
{
    ColumnInfo info;
    info.name = column.name;
    info.byteSize = column.dataSize;
    info.nullable = column.nullable;
    const bool national = column.charsetForm == SQLCS_NCHAR;
    const QString fs = QString::number(column.fsPrecision);
    switch (column.dataType) {
    case SQLT_CHR:
        info.type = national ? OraType::NVarchar2 : OraType::Varchar2;
        break;
    case SQLT_AFC:
        info.type = national ? OraType::NChar : OraType::Char;
        break;
    case SQLT_LNG:
        info.type = OraType::Long;
        info.typeName = QStringLiteral("LONG");
        break;
    case SQLT_NUM:
        info.precision = column.precision;
        info.scale = column.scale;
        // Oracle describes FLOAT as a NUMBER with scale -127 and a nonzero binary precision. An
        // unconstrained NUMBER has the same scale but precision 0, so both conditions are needed.
        if (column.scale == -127 && column.precision > 0) {
            info.type = OraType::Float;
            info.typeName = QStringLiteral("FLOAT");
        } else {
            info.type = OraType::Number;
            info.typeName = QStringLiteral("NUMBER");
        }
        break;
    case SQLT_IBFLOAT:
    case SQLT_BFLOAT:
        info.type = OraType::BinaryFloat;
        info.typeName = QStringLiteral("BINARY_FLOAT");
        break;
    case SQLT_IBDOUBLE:
    case SQLT_BDOUBLE:
        info.type = OraType::BinaryDouble;
        info.typeName = QStringLiteral("BINARY_DOUBLE");
        break;
    case SQLT_DAT:
        info.type = OraType::Date;
        info.typeName = QStringLiteral("DATE");
        break;
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_INTERNAL:
        info.type = OraType::Timestamp;
        info.typeName = QStringLiteral("TIMESTAMP(%1)").arg(fs);
        break;
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_TZ_INTERNAL:
        info.type = OraType::TimestampTz;
        info.typeName = QStringLiteral("TIMESTAMP(%1) WITH TIME ZONE").arg(fs);
        break;
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_TIMESTAMP_LTZ_INTERNAL:
        info.type = OraType::TimestampLtz;
        info.typeName = QStringLiteral("TIMESTAMP(%1) WITH LOCAL TIME ZONE").arg(fs);
        break;
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_YM_INTERNAL:
        info.type = OraType::IntervalYM;
        info.typeName = QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(column.lfPrecision);
        break;
    case SQLT_INTERVAL_DS:
    case SQLT_INTERVAL_DS_INTERNAL:
        info.type = OraType::IntervalDS;
        info.typeName = QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)").arg(column.lfPrecision).arg(fs);
        break;
    case SQLT_BIN:
        info.type = OraType::Raw;
        info.typeName = QStringLiteral("RAW");
        break;
    case SQLT_LBI:
        info.type = OraType::LongRaw;
        info.typeName = QStringLiteral("LONG RAW");
        break;
    case SQLT_CLOB:
        info.type = national ? OraType::NClob : OraType::Clob;
        info.typeName = national ? QStringLiteral("NCLOB") : QStringLiteral("CLOB");
        break;
    case SQLT_BLOB:
        info.type = OraType::Blob;
        info.typeName = QStringLiteral("BLOB");
        break;
    case SQLT_BFILEE:
        info.type = OraType::BFile;
        info.typeName = QStringLiteral("BFILE");
        break;
    case SQLT_RID:
    case SQLT_RDD:
        info.type = OraType::RowId;
        info.typeName = QStringLiteral("ROWID");
        break;
    case SQLT_UROWID:
        info.type = OraType::RowId;
        info.typeName = QStringLiteral("UROWID");
        break;
    case SQLT_RSET:
        info.type = OraType::Cursor;
        info.typeName = QStringLiteral("REF CURSOR");
        break;
    // Object types and other codes without a mapping keep their own name when the describe
    // supplied one.
    default:
        info.type = OraType::Unmappable;
        info.typeName = column.objectTypeName.isEmpty() ? QStringLiteral("UNKNOWN") : column.objectTypeName;
        break;
    }
    if (isCharacterType(info.type)) {
        if (info.typeName.isEmpty()) {
            static const char* const names[] = {"VARCHAR2", "NVARCHAR2", "CHAR", "NCHAR"};
            // NCHAR is the fallback index, so a further character type must set its typeName in
            // the switch or it will be labelled NCHAR.
            const int index = info.type == OraType::Varchar2    ? 0
                              : info.type == OraType::NVarchar2 ? 1
                              : info.type == OraType::Char      ? 2
                                                                : 3;
            info.typeName = QLatin1String(names[index]);
        }
        info.charSemantics = column.charUsed;
        info.charLength = column.charSize;
        // Without a reported character count the length is derived from bytes, at two bytes per
        // character for national types: 40 bytes give 20. LONG keeps 0.
        if (info.charLength == 0 && info.type != OraType::Long)
            info.charLength = isNationalType(info.type) ? column.dataSize / 2 : column.dataSize;
    }
    return info;
}

// ---- Statement text

bool isBindNameChar(QChar c)
{
    const ushort u = c.unicode();
    if (u < 128)
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '#' ||
               u == '$' || u == '_';
    return c.isLetter() || (u >= 0xFF10 && u <= 0xFF19);
}

namespace {
bool isWordChar(QChar c)
{
    return isBindNameChar(c);
}

QChar closingQuoteDelimiter(QChar open)
{
    switch (open.unicode()) {
    case '[':
        return QLatin1Char(']');
    case '{':
        return QLatin1Char('}');
    case '(':
        return QLatin1Char(')');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}
} // namespace

// Blanks comments and the contents of quotes with spaces, keeping length and line breaks, so an
// offset in the result is valid in sql. Quote characters themselves stay, and scanPlaceholders
// needs them to find the end of a quoted name. Going left to right, it ignores a "--" inside a
// literal and a quote inside a comment.
QString codeOnly(const QString& sql)
{
    QString out = sql;
    const int n = int(sql.size());
    auto blank = [&](int from, int to) {
        for (int k = std::max(from, 0); k < std::min(to, n); ++k)
            if (out[k] != QLatin1Char('\n'))
                out[k] = QLatin1Char(' ');
    };
    int i = 0;
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            int end = int(sql.indexOf(QLatin1Char('\n'), i));
            if (end < 0)
                end = n;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            int end = int(sql.indexOf(QLatin1String("*/"), i + 2));
            end = end < 0 ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == QLatin1Char('\'')) {
            // q'<delimiter>...<delimiter>' when the quote follows a lone q (or nq).
            const bool afterQ = i > 0 && (sql[i - 1] == QLatin1Char('q') || sql[i - 1] == QLatin1Char('Q'));
            bool quoteOperator = false;
            if (afterQ && next != QChar()) {
                const int before = i - 2;
                const bool nPrefix = before >= 0 &&
                                     (sql[before] == QLatin1Char('n') || sql[before] == QLatin1Char('N')) &&
                                     (before == 0 || !isWordChar(sql[before - 1]));
                // The q must not be the tail of a longer word. q'[it's]' and nq'[it's]' run to the
                // "]'" pair, whereas in seq'...' the quote opens an ordinary literal.
                quoteOperator = before < 0 || !isWordChar(sql[before]) || nPrefix;
            }
            int end;
            if (quoteOperator) {
                const QString closing = QString(closingQuoteDelimiter(next)) + QLatin1Char('\'');
                end = int(sql.indexOf(closing, i + 2));
                end = end < 0 ? n : end + 2;
            } else {
                end = i + 1;
                while (end < n) {
                    if (sql[end] == QLatin1Char('\'')) {
                        // A doubled quote is an escaped one, so the literal continues after it:
                        // 'it''s' is a single literal.
                        if (end + 1 < n && sql[end + 1] == QLatin1Char('\'')) {
                            end += 2;
                            continue;
                        }
                        break;
                    }
                    ++end;
                }
                end = std::min(end + 1, n);
            }
            blank(i + 1, end - 1);
            i = end;
        } else if (c == QLatin1Char('"')) {
            int end = int(sql.indexOf(QLatin1Char('"'), i + 1));
            end = end < 0 ? n : end + 1;
            blank(i + 1, end - 1);
            i = end;
        } else {
            ++i;
        }
    }
    return out;
}

// Lists placeholders in text order, one entry per occurrence, so a name used twice appears twice.
// Positions come from the blanked text, which hides the colon in '12:30', and names are cut from
// the original. An assignment ":=" is skipped because "=" cannot start a name.
std::vector<Placeholder> scanPlaceholders(const QString& sql)
{
    const QString code = codeOnly(sql);
    std::vector<Placeholder> result;
    const int n = int(code.size());
    for (int i = 0; i < n; ++i) {
        if (code[i] != QLatin1Char(':') || i + 1 >= n)
            continue;
        // "::" is no placeholder in Oracle, but a following name still is one.
        const QChar next = code[i + 1];
        if (next == QLatin1Char('"')) {
            const int end = int(code.indexOf(QLatin1Char('"'), i + 2));
            if (end < 0)
                break;
            // The length covers the colon and both quotes, while the name leaves them out: :"My
            // Id" has length 8 and the name My Id.
            result.push_back({i, end + 1 - i, sql.mid(i + 2, end - i - 2), true});
            i = end;
        } else if (isBindNameChar(next)) {
            int end = i + 1;
            while (end < n && isBindNameChar(code[end]))
                ++end;
            result.push_back({i, end - i, sql.mid(i + 1, end - i - 1), false});
            i = end - 1;
        }
    }
    return result;
}

// Trusts the OCI statement type where it is specific enough and reads the leading words otherwise.
// Using the blanked text keeps a FOR UPDATE inside a literal or comment from counting, and lets
// COMMIT be found behind a leading comment.
StatementKind statementKind(ub2 ociStatementType, const QString& sql)
{
    const QString code = codeOnly(sql);
    switch (ociStatementType) {
    case STMT_SELECT: {
        static const QRegularExpression forUpdate(QStringLiteral("\\bFOR\\s+UPDATE\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
        return forUpdate.match(code).hasMatch() ? StatementKind::SelectForLock : StatementKind::Select;
    }
    case STMT_UPDATE:
        return StatementKind::Update;
    case STMT_DELETE:
        return StatementKind::Delete;
    case STMT_INSERT:
        return StatementKind::Insert;
    case STMT_MERGE:
        return StatementKind::Merge;
    case STMT_CREATE:
        return StatementKind::Create;
    case STMT_DROP:
        return StatementKind::Drop;
    case STMT_ALTER:
        return StatementKind::Alter;
    case STMT_BEGIN:
    case STMT_DECLARE:
    case STMT_CALL:
        return StatementKind::Execute;
    default:
        break;
    }
    static const QRegularExpression firstWords(QStringLiteral("^[\\s(]*([A-Za-z]+)(?:\\s+([A-Za-z]+))?"));
    const auto match = firstWords.match(code);
    if (!match.hasMatch())
        return StatementKind::Unknown;
    const QString first = match.captured(1).toUpper();
    const QString second = match.captured(2).toUpper();
    if (first == QLatin1String("COMMIT"))
        return StatementKind::Commit;
    // ROLLBACK TO only returns to a savepoint and leaves the transaction open, so it must not be
    // reported as the end of one.
    if (first == QLatin1String("ROLLBACK"))
        return second == QLatin1String("TO") ? StatementKind::Other : StatementKind::Rollback;
    if (first == QLatin1String("SET"))
        return second == QLatin1String("TRANSACTION") ? StatementKind::StartTransaction : StatementKind::Set;
    return StatementKind::Other;
}

// ---- Errors

ErrorText errorText(sb4 code, const QByteArray& text)
{
    ErrorText result;
    result.code = code;
    QByteArray raw = text;
    const int nul = int(raw.indexOf('\0'));
    if (nul >= 0)
        raw.truncate(nul);
    result.message = QString::fromUtf8(raw);
    while (!result.message.isEmpty() && result.message.back().isSpace())
        result.message.chop(1);
    if (result.code == 0) {
        static const QRegularExpression prefix(QStringLiteral("^ORA-(\\d{5})"));
        const auto match = prefix.match(result.message);
        if (match.hasMatch())
            result.code = match.captured(1).toInt();
    }
    if (result.message.isEmpty())
        result.message = QStringLiteral("ORA-%1").arg(result.code, 5, 10, QLatin1Char('0'));
    return result;
}

// Matches ORA numbers without sign or prefix, as errorText yields them; 3113, end-of-file on
// communication channel, is typical.
bool isConnectionLost(int code)
{
    static const int lost[] = {28,    1012,  1033,  1034,  1089,  1092,  2396,  3113,  3114,  3135, 12153,
                               12514, 12528, 12537, 12541, 12547, 12570, 12571, 12583, 25408, 28547};
    return std::find(std::begin(lost), std::end(lost), code) != std::end(lost);
}

// ---- Versions

int versionNumber(int major, int minor, int update, int patch, int portUpdate)
{
    return major * 10000000 + std::clamp(minor, 0, 99) * 100000 + std::clamp(update, 0, 99) * 1000 +
           std::clamp(patch, 0, 99) * 10 + std::clamp(portUpdate, 0, 9);
}

// Splits the packed release into fields of 8, 4, 8, 4 and 8 bits from the top: 0x0C200100 reads
// 12.2.0.1.0.
QString releaseText(ub4 release)
{
    return QStringLiteral("%1.%2.%3.%4.%5")
        .arg((release >> 24) & 0xFF)
        .arg((release >> 20) & 0x0F)
        .arg((release >> 12) & 0xFF)
        .arg((release >> 8) & 0x0F)
        .arg(release & 0xFF);
}

// ---- Logon

ub4 sessionMode(AuthMode mode)
{
    switch (mode) {
    case AuthMode::SysDba:
        return SYSDBA;
    case AuthMode::SysOper:
        return SYSOPER;
    case AuthMode::Normal:
        break;
    }
    return DEFAULT;
}

// External credentials apply when asked for or when both name and password are empty. A name
// without a password still goes to database authentication.
ub4 sessionCredentials(const ConnectParams& params)
{
    return params.osAuthent || (params.userName.isEmpty() && params.password.isEmpty()) ? CRED_EXT
                                                                                        : CRED_RDBMS;
}

QString connectIdentifier(const ConnectParams& params)
{
    return params.database.trimmed();
}

} // namespace qzdb::oci
