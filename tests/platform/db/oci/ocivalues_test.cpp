/*
 * Checks the pure conversion helpers of the Oracle driver, then how the driver fails when its
 * client library cannot be loaded. Most tests walk a table of cases whose expected results are
 * written out by hand, and number and date cases go through both directions, so a decoder and an
 * encoder that share a mistake still fail against the fixed bytes. Small builders in the unnamed
 * namespace turn short literals into the buffers and column descriptions that the helpers take.
 * The loading test is the one that touches shared state: it registers the driver first, and its
 * fixture resets the library locator afterwards.
 */
#include "platform/db/oci/ocidriver.h"
#include "platform/db/oci/ocivalues.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace qzdb;
using namespace qzdb::oci;

namespace {

// Builds a length-prefixed number: byte 0 holds the count, the given bytes follow and zeros fill
// the rest up to kVarnumSize. {0xC2, 0x02} becomes 2, C2, 02, 0, 0 and so on. The list may hold at
// most kVarnumSize - 1 bytes, as nothing here checks the bound.
std::vector<ub1> varnumOf(std::initializer_list<int> bytes)
{
    std::vector<ub1> v(kVarnumSize, 0);
    v[0] = ub1(bytes.size());
    int i = 1;
    for (int b : bytes)
        v[size_t(i++)] = ub1(b);
    return v;
}

// The arguments are positional, so a row that needs a late one must spell out those before it; the
// bare 1 in the timestamp and interval rows fills the character set form. Fractional seconds
// precision comes before the leading field precision, so INTERVAL DAY(2) TO SECOND(6) is passed as
// 6, 2.
DescribedColumn D(const char* name, ub2 type, ub2 size, sb2 precision = 0, sb1 scale = 0,
                  ub1 form = SQLCS_IMPLICIT, bool charUsed = false, ub2 charSize = 0, bool nullable = true,
                  ub1 fs = 0, ub1 lf = 0, const char* typeName = "")
{
    DescribedColumn c;
    c.name = QString::fromUtf8(name);
    c.dataType = type;
    c.dataSize = size;
    c.precision = precision;
    c.scale = scale;
    c.charsetForm = form;
    c.charUsed = charUsed;
    c.charSize = charSize;
    c.nullable = nullable;
    c.fsPrecision = fs;
    c.lfPrecision = lf;
    c.objectTypeName = QString::fromUtf8(typeName);
    return c;
}

// Prints just the bytes that the length byte counts, so padding after the number never takes part
// in a comparison, while a wrong length shows up as a longer or shorter string. The number 100
// prints as "C2 02".
QString hex(const ub1* varnum)
{
    QByteArray bytes(reinterpret_cast<const char*>(varnum + 1), varnum[0]);
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Oracle's own internal bytes for these numbers.
TEST(OciNumber, DecodesAndEncodesOraclesInternalForm)
{
    // The first byte is sign and exponent, the rest are base-100 digits stored plus one. 123.45
    // splits into 1, 23, 45 and gives 02, 18, 2E after C2. For a negative number the exponent byte
    // is inverted (C2 becomes 3D), digits are stored as 101 minus the digit (64, 4E, 38), and 66
    // closes the number. 0.1 is ten hundredths, hence 0B and not 02.
    struct Case
    {
        const char* text;
        std::initializer_list<int> bytes;
    } cases[] = {
        {"0", {0x80}},
        {"1", {0xC1, 0x02}},
        {"-1", {0x3E, 0x64, 0x66}},
        {"100", {0xC2, 0x02}},
        {"123.45", {0xC2, 0x02, 0x18, 0x2E}},
        {"-123.45", {0x3D, 0x64, 0x4E, 0x38, 0x66}},
        {"0.01", {0xC0, 0x02}},
        {"0.1", {0xC0, 0x0B}},
        {"1.5", {0xC1, 0x02, 0x33}},
        {"1000000", {0xC4, 0x02}},
        {"-0.5", {0x3F, 0x33, 0x66}},
    };
    for (const Case& c : cases) {
        const std::vector<ub1> expected = varnumOf(c.bytes);
        EXPECT_EQ(varnumText(expected.data()), QLatin1String(c.text)) << c.text;
        ub1 encoded[kVarnumSize] = {};
        QString why;
        // A failed encoding ends the test here, since the byte comparison below would only report
        // a second, misleading difference.
        ASSERT_TRUE(encodeVarnum(QString::fromLatin1(c.text), encoded, &why)) << c.text;
        EXPECT_EQ(hex(encoded), hex(expected.data())) << c.text;
    }
}

TEST(OciNumber, ValuesKeepEveryDigit)
{
    struct Case
    {
        QVariant in;
        // The type expected back is picked from the number, not from the input's type: whole
        // numbers that fit 64 bits return as LongLong, and others as Double as long as no digit is
        // lost. 9223372036854775808 is one past the 64-bit limit and has too many digits for a
        // double, so it stays a string, whereas 1e30 has one significant digit and becomes a
        // Double.
        QMetaType::Type type;
        QString text;
    } cases[] = {
        {qlonglong(42), QMetaType::LongLong, QStringLiteral("42")},
        {qlonglong(-9223372036854775807LL - 1), QMetaType::LongLong, QStringLiteral("-9223372036854775808")},
        {qlonglong(9223372036854775807LL), QMetaType::LongLong, QStringLiteral("9223372036854775807")},
        {QStringLiteral("9223372036854775808"), QMetaType::QString, QStringLiteral("9223372036854775808")},
        {0.1, QMetaType::Double, QStringLiteral("0.1")},
        {-2.5e-7, QMetaType::Double, QStringLiteral("-0.00000025")},
        {1e30, QMetaType::Double, QStringLiteral("1000000000000000000000000000000")},
        {QStringLiteral("3.14159265358979323846264338327950288"), QMetaType::QString,
         QStringLiteral("3.14159265358979323846264338327950288")},
        {QStringLiteral("  12.50 "), QMetaType::Double, QStringLiteral("12.5")},
        {true, QMetaType::LongLong, QStringLiteral("1")},
        {QStringLiteral("1E+3"), QMetaType::LongLong, QStringLiteral("1000")},
    };
    for (const Case& c : cases) {
        ub1 encoded[kVarnumSize] = {};
        QString why;
        ASSERT_TRUE(encodeVarnum(c.in, encoded, &why)) << c.in.toString().toStdString();
        EXPECT_EQ(varnumText(encoded), c.text);
        // Reads from the encoded bytes alone, so the text "  12.50 " comes back as the Double 12.5
        // and true comes back as the integer 1.
        const QVariant out = varnumValue(encoded);
        EXPECT_EQ(out.typeId(), int(c.type)) << c.text.toStdString();
        // Doubles are compared as numbers because QVariant may print them with an exponent: 1e30
        // would not match its written-out text. The exact digits are already covered by the
        // varnumText check above.
        if (c.type == QMetaType::Double)
            EXPECT_DOUBLE_EQ(out.toDouble(), c.text.toDouble());
        else
            EXPECT_EQ(out.toString(), c.text);
    }
}

TEST(OciNumber, RoundsToFortyDigitsAndRefusesWhatIsNoNumber)
{
    ub1 encoded[kVarnumSize] = {};
    QString why;
    // The run of nines is longer than the precision kept, so rounding up has to carry through the
    // whole number and move it to a higher exponent.
    ASSERT_TRUE(
        encodeVarnum(QStringLiteral("0.99999999999999999999999999999999999999999999"), encoded, &why));
    EXPECT_EQ(varnumText(encoded), QStringLiteral("1"));
    // This has 43 digits. The first forty stay, and the last three, 123, round down to zeros that
    // keep the magnitude.
    ASSERT_TRUE(encodeVarnum(QStringLiteral("-1234567890123456789012345678901234567890123"), encoded, &why));
    EXPECT_EQ(varnumText(encoded), QStringLiteral("-1234567890123456789012345678901234567890000"));
    // Byte 0 counts the bytes after it, so a larger value would mean that the encoder wrote past
    // the end of the buffer.
    EXPECT_LE(encoded[0], kVarnumSize - 1);

    // A comma is not taken as a decimal separator and a lone sign is not read as zero. The reason
    // carries Oracle's own wording, so a caller can show it like a server error.
    for (const QVariant& bad : {QVariant(QStringLiteral("abc")), QVariant(QStringLiteral("1,5")),
                                QVariant(QStringLiteral("-")), QVariant(QStringLiteral(""))}) {
        EXPECT_FALSE(encodeVarnum(bad, encoded, &why));
        EXPECT_EQ(why, QStringLiteral("ORA-01722: invalid number"));
    }
    EXPECT_FALSE(encodeVarnum(qInf(), encoded, &why));
    // Well-formed text can still be too large for the format. That is reported as an overflow,
    // separate from the invalid number message above.
    EXPECT_FALSE(encodeVarnum(QStringLiteral("1e200"), encoded, &why));
    EXPECT_EQ(why, QStringLiteral("ORA-01426: numeric overflow"));
    // Malformed bytes are no number rather than a wrong one.
    const std::vector<ub1> broken = varnumOf({0xC1, 0xFF});
    // 0xFF would stand for the digit 254, beyond the 0 to 99 that a base-100 digit can hold. The
    // text form signals this with an empty string and the value form with an invalid QVariant, so
    // callers must test for those.
    EXPECT_TRUE(varnumText(broken.data()).isEmpty());
    EXPECT_FALSE(varnumValue(broken.data()).isValid());
}

TEST(OciDate, SevenBytesMapToWallClockTime)
{
    struct Case
    {
        // Century and year are stored plus 100, month and day as they are, and hour, minute and
        // second plus one. 120, 126 is 20 and 26, so 2026, and 11, 31, 6 is 10:30:05. Before year
        // 0 both parts go below 100: 53, 88 is -47 and -12, so -4712.
        ub1 bytes[7];
        QDate date;
        QTime time;
    } cases[] = {
        {{120, 126, 12, 14, 11, 31, 6}, QDate(2026, 12, 14), QTime(10, 30, 5)},
        {{119, 100, 1, 1, 1, 1, 1}, QDate(1900, 1, 1), QTime(0, 0, 0)},
        {{53, 88, 1, 1, 1, 1, 1}, QDate(-4712, 1, 1), QTime(0, 0, 0)},
        {{199, 199, 12, 31, 24, 60, 60}, QDate(9999, 12, 31), QTime(23, 59, 59)},
    };
    for (const Case& c : cases) {
        const QDateTime decoded = decodeDate(c.bytes);
        EXPECT_EQ(decoded.date(), c.date);
        EXPECT_EQ(decoded.time(), c.time);
        // UTC serves as a neutral carrier for wall clock time. It has no daylight saving gaps, so
        // a stored time cannot be shifted or turned invalid by the machine's own zone.
        EXPECT_EQ(decoded.timeSpec(), Qt::UTC);
        ub1 encoded[7] = {};
        encodeDate(QDateTime(c.date, c.time, Qt::UTC), encoded);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(encoded), 7),
                  QByteArray(reinterpret_cast<const char*>(c.bytes), 7));
    }
    // A value in another zone is stored as shown, not shifted.
    ub1 encoded[7] = {};
    // Converting to UTC first would store 17:30 on the 28th. The date and time fields are written
    // as they read, and the offset is dropped.
    encodeDate(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::OffsetFromUTC, 9 * 3600), encoded);
    EXPECT_EQ(decodeDate(encoded), QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC));
}

TEST(OciDescribe, MapsOracleTypesToColumns)
{
    // The same Oracle type code can give different columns. The national character set form turns
    // VARCHAR2 into NVARCHAR2 and CLOB into NCLOB, and a number of scale -127 is FLOAT with a
    // precision of 126 but plain NUMBER with a precision of 0. An object type reports its own type
    // name, or UNKNOWN when it has none.
    struct Case
    {
        DescribedColumn in;
        OraType type;
        const char* typeName;
        // Length in characters for the CHAR and VARCHAR2 families and 0 for the other types
        // listed. A 40-byte column declared as 10 characters gives 10. The NCHAR row has no
        // character size, so its 4 bytes are halved to 2.
        int charLength;
    } cases[] = {
        {D("A", SQLT_CHR, 40, 0, 0, SQLCS_IMPLICIT, true, 10, true), OraType::Varchar2, "VARCHAR2", 10},
        {D("A", SQLT_CHR, 20, 0, 0, SQLCS_IMPLICIT, false, 20, true), OraType::Varchar2, "VARCHAR2", 20},
        {D("A", SQLT_CHR, 20, 0, 0, SQLCS_NCHAR, true, 10, true), OraType::NVarchar2, "NVARCHAR2", 10},
        {D("A", SQLT_AFC, 3, 0, 0, SQLCS_IMPLICIT, false, 3, true), OraType::Char, "CHAR", 3},
        {D("A", SQLT_AFC, 4, 0, 0, SQLCS_NCHAR, true, 0, true), OraType::NChar, "NCHAR", 2},
        {D("A", SQLT_LNG, 0), OraType::Long, "LONG", 0},
        {D("A", SQLT_NUM, 22, 0, -127), OraType::Number, "NUMBER", 0},
        {D("A", SQLT_NUM, 22, 10, 2), OraType::Number, "NUMBER", 0},
        {D("A", SQLT_NUM, 22, 126, -127), OraType::Float, "FLOAT", 0},
        {D("A", SQLT_IBFLOAT, 4), OraType::BinaryFloat, "BINARY_FLOAT", 0},
        {D("A", SQLT_IBDOUBLE, 8), OraType::BinaryDouble, "BINARY_DOUBLE", 0},
        {D("A", SQLT_DAT, 7), OraType::Date, "DATE", 0},
        {D("A", SQLT_TIMESTAMP, 11, 0, 0, 1, false, 0, true, 6), OraType::Timestamp, "TIMESTAMP(6)", 0},
        {D("A", SQLT_TIMESTAMP_INTERNAL, 11, 0, 0, 1, false, 0, true, 3), OraType::Timestamp, "TIMESTAMP(3)",
         0},
        {D("A", SQLT_TIMESTAMP_TZ, 13, 0, 0, 1, false, 0, true, 6), OraType::TimestampTz,
         "TIMESTAMP(6) WITH TIME ZONE", 0},
        {D("A", SQLT_TIMESTAMP_LTZ, 11, 0, 0, 1, false, 0, true, 9), OraType::TimestampLtz,
         "TIMESTAMP(9) WITH LOCAL TIME ZONE", 0},
        {D("A", SQLT_INTERVAL_YM, 5, 0, 0, 1, false, 0, true, 0, 2), OraType::IntervalYM,
         "INTERVAL YEAR(2) TO MONTH", 0},
        {D("A", SQLT_INTERVAL_DS, 11, 0, 0, 1, false, 0, true, 6, 2), OraType::IntervalDS,
         "INTERVAL DAY(2) TO SECOND(6)", 0},
        {D("A", SQLT_BIN, 16), OraType::Raw, "RAW", 0},
        {D("A", SQLT_LBI, 0), OraType::LongRaw, "LONG RAW", 0},
        {D("A", SQLT_CLOB, 4000), OraType::Clob, "CLOB", 0},
        {D("A", SQLT_CLOB, 4000, 0, 0, SQLCS_NCHAR), OraType::NClob, "NCLOB", 0},
        {D("A", SQLT_BLOB, 4000), OraType::Blob, "BLOB", 0},
        {D("A", SQLT_BFILEE, 530), OraType::BFile, "BFILE", 0},
        {D("A", SQLT_RDD, 10), OraType::RowId, "ROWID", 0},
        {D("A", SQLT_UROWID, 4000), OraType::RowId, "UROWID", 0},
        {D("A", SQLT_RSET, 0), OraType::Cursor, "REF CURSOR", 0},
        {D("A", SQLT_NTY, 2000, 0, 0, 1, false, 0, true, 0, 0, "XMLTYPE"), OraType::Unmappable, "XMLTYPE", 0},
        {D("A", SQLT_REF, 0), OraType::Unmappable, "UNKNOWN", 0},
    };
    for (const Case& c : cases) {
        const ColumnInfo info = columnInfo(c.in);
        EXPECT_EQ(info.type, c.type) << c.typeName;
        EXPECT_EQ(info.typeName, QLatin1String(c.typeName));
        EXPECT_EQ(info.charLength, c.charLength) << c.typeName;
        // The byte size passes through unchanged even where the character length differs, as with
        // 40 bytes against 10 characters, so buffers can be sized from it.
        EXPECT_EQ(info.byteSize, c.in.dataSize) << c.typeName;
    }
    // The table above uses one name and nullable columns throughout, so name, precision, scale and
    // NOT NULL are checked on a column of their own.
    DescribedColumn number = D("SAL", SQLT_NUM, 22, 7, 2);
    number.nullable = false;
    const ColumnInfo info = columnInfo(number);
    EXPECT_EQ(info.name, QStringLiteral("SAL"));
    EXPECT_EQ(info.precision, 7);
    EXPECT_EQ(info.scale, 2);
    EXPECT_FALSE(info.nullable);
    EXPECT_TRUE(columnInfo(D("A", SQLT_CHR, 40, 0, 0, SQLCS_IMPLICIT, true, 10)).charSemantics);
}

TEST(OciPlaceholders, FindsNamesOutsideLiteralsAndComments)
{
    struct Case
    {
        QString sql;
        // Names are expected in order of appearance with repeats kept, so ":a, :a" gives two
        // entries. Quotes around a name are stripped. The colon of ":=" starts no name, a doubled
        // quote does not end a literal, a column called q opens no q-quote, and an unterminated
        // literal swallows the rest of the text.
        QStringList names;
    } cases[] = {
        {QStringLiteral("select * from emp where empno = :empno and ename = :Name"),
         {QStringLiteral("empno"), QStringLiteral("Name")}},
        {QStringLiteral("select :a, :a from dual"), {QStringLiteral("a"), QStringLiteral("a")}},
        // Fullwidth digits belong to the name; a fullwidth parenthesis or blank ends it.
        {QStringLiteral("select * from t where c = :値１２ and d = :p３）"),
         {QStringLiteral("値１２"), QStringLiteral("p３")}},
        {QStringLiteral("select :ｘ１　from dual"), {QStringLiteral("ｘ１")}},
        {QStringLiteral("where a=:b#1$x_y,:c"), {QStringLiteral("b#1$x_y"), QStringLiteral("c")}},
        {QStringLiteral(
             "select ':a', q'[ :b ]', Q'{:c}', nq'<:d>', \":e\" from t -- :f\n/* :g */ where x = :h"),
         {QStringLiteral("h")}},
        {QStringLiteral("select 'it''s :no' from t where y = :yes"), {QStringLiteral("yes")}},
        {QStringLiteral("begin :out := to_char(sysdate, 'HH24:MI:SS'); end;"), {QStringLiteral("out")}},
        {QStringLiteral("begin x := 1; end;"), {}},
        {QStringLiteral("select * from t where a = :\"Quoted Name\""), {QStringLiteral("Quoted Name")}},
        {QStringLiteral("select 1 from dual where :1 = :2"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("select q from t where a = :v"), {QStringLiteral("v")}},
        {QStringLiteral("select 'unterminated :a"), {}},
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const Placeholder& p : scanPlaceholders(c.sql)) {
            found << p.name;
            // The position must point at the colon itself, so that a caller can replace the
            // placeholder in the original text.
            EXPECT_EQ(c.sql.at(p.position), QLatin1Char(':'));
            // The span is tested for containing the name, not for equalling it, because it also
            // covers the colon and, for a quoted name, the quotes.
            EXPECT_TRUE(c.sql.mid(p.position, p.length).contains(p.name));
        }
        EXPECT_EQ(found, c.names) << c.sql.toStdString();
    }
    // These are the first and last fullwidth digits. The fullwidth colon comes directly after
    // them, so a range that is one too wide fails on the next checks.
    EXPECT_TRUE(isBindNameChar(QChar(0xFF10)));
    EXPECT_TRUE(isBindNameChar(QChar(0xFF19)));
    EXPECT_FALSE(isBindNameChar(QChar(0xFF1A))); // fullwidth colon
    EXPECT_FALSE(isBindNameChar(QChar(0x3000))); // ideographic space
    EXPECT_TRUE(isBindNameChar(QChar(0x3042)));  // hiragana a
}

TEST(OciStatementKind, FromOciTypeAndText)
{
    struct Case
    {
        ub2 type;
        const char* sql;
        StatementKind kind;
    } cases[] = {
        {STMT_SELECT, "select * from emp", StatementKind::Select},
        {STMT_SELECT, "select * from emp for update nowait", StatementKind::SelectForLock},
        {STMT_SELECT, "select 'for update' from dual -- for update", StatementKind::Select},
        {STMT_SELECT, "with x as (select 1 a from dual) select * from x", StatementKind::Select},
        {STMT_INSERT, "insert into t values (1)", StatementKind::Insert},
        {STMT_UPDATE, "update t set a = 1", StatementKind::Update},
        {STMT_DELETE, "delete t", StatementKind::Delete},
        {STMT_MERGE, "merge into t using s on (1=1)", StatementKind::Merge},
        {STMT_CREATE, "create table t (a number)", StatementKind::Create},
        {STMT_ALTER, "alter table t add b number", StatementKind::Alter},
        {STMT_DROP, "drop table t", StatementKind::Drop},
        {STMT_BEGIN, "begin null; end;", StatementKind::Execute},
        {STMT_DECLARE, "declare a number; begin null; end;", StatementKind::Execute},
        {STMT_CALL, "call p()", StatementKind::Execute},
        {STMT_UNKNOWN, "commit", StatementKind::Commit},
        {STMT_UNKNOWN, "  ROLLBACK", StatementKind::Rollback},
        {STMT_UNKNOWN, "rollback to savepoint a", StatementKind::Other},
        {STMT_UNKNOWN, "set transaction read only", StatementKind::StartTransaction},
        {STMT_UNKNOWN, "set role all", StatementKind::Set},
        {STMT_UNKNOWN, "truncate table t", StatementKind::Other},
        {STMT_UNKNOWN, "explain plan for select * from dual", StatementKind::Other},
        {STMT_UNKNOWN, "/* commit */ grant select on t to u", StatementKind::Other},
        {STMT_UNKNOWN, "", StatementKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statementKind(c.type, QString::fromUtf8(c.sql)), c.kind) << c.sql;
}

TEST(OciErrors, OraclesTextAndCode)
{
    struct Case
    {
        sb4 code;
        QByteArray raw;
        // Normally the code passed in, but when that is 0 the code is read from the text:
        // "ORA-01017: ..." gives 1017.
        int expectedCode;
        // Line ends at the end of the text are cut, both "\n" and "\r\n", while the break between
        // the ORA and PLS lines stays. With no text from Oracle, the message is built from the
        // code alone, as in "ORA-12154".
        const char* message;
    } cases[] = {
        {942, "ORA-00942: table or view does not exist\n", 942, "ORA-00942: table or view does not exist"},
        {6550, "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared\n", 6550,
         "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' must be declared"},
        {0, "ORA-01017: invalid username/password; logon denied\n\0garbage", 1017,
         "ORA-01017: invalid username/password; logon denied"},
        {12154, QByteArray(), 12154, "ORA-12154"},
        {1, "ORA-00001: 一意制約(SCOTT.PK_EMP)に反しています\r\n", 1,
         "ORA-00001: 一意制約(SCOTT.PK_EMP)に反しています"},
    };
    for (const Case& c : cases) {
        const ErrorText e = errorText(c.code, c.raw);
        EXPECT_EQ(e.code, c.expectedCode);
        EXPECT_EQ(e.message, QString::fromUtf8(c.message));
    }
    // Codes after which the session is gone and a new logon is needed.
    for (int code : {28, 1012, 3113, 3114, 3135, 12570})
        EXPECT_TRUE(isConnectionLost(code)) << code;
    // Ordinary errors must not count as a lost connection. 1013 is a cancelled call and 1017 a
    // refused logon, and neither means that an open session has dropped.
    for (int code : {0, 1, 942, 1013, 1017, 6550})
        EXPECT_FALSE(isConnectionLost(code)) << code;
}

TEST(OciVersions, NumbersAndReleaseText)
{
    // The parts are packed as decimal places, so versions compare as plain integers. 23, 5, 0, 24,
    // 7 is 230000000 + 500000 + 240 + 7, where the fourth part counts tens and the fifth counts
    // ones.
    EXPECT_EQ(versionNumber(19, 3, 0, 0, 0), 190300000);
    EXPECT_EQ(versionNumber(11, 2, 0, 4, 0), 110200040);
    EXPECT_EQ(versionNumber(23, 5, 0, 24, 7), 230500247);
    // The release is packed by bits, not decimal places: the top byte is the first part, so 0x13
    // is 19. The second part starts at bit 20 and the fourth at bit 8, as the two lines below
    // show.
    EXPECT_EQ(releaseText(0x13000000), QStringLiteral("19.0.0.0.0"));
    EXPECT_EQ(releaseText((12u << 24) | (1u << 20) | (2u << 8)), QStringLiteral("12.1.0.2.0"));
    EXPECT_EQ(releaseText((11u << 24) | (2u << 20) | (4u << 8)), QStringLiteral("11.2.0.4.0"));
}

TEST(OciLogon, ModesCredentialsAndConnectStrings)
{
    EXPECT_EQ(sessionMode(AuthMode::Normal), DEFAULT);
    EXPECT_EQ(sessionMode(AuthMode::SysDba), SYSDBA);
    EXPECT_EQ(sessionMode(AuthMode::SysOper), SYSOPER);

    ConnectParams p;
    p.userName = QStringLiteral("scott");
    p.password = QStringLiteral("tiger");
    EXPECT_EQ(sessionCredentials(p), CRED_RDBMS);
    // The user name and password are still set here, so this shows that the operating system logon
    // takes precedence over them.
    p.osAuthent = true;
    EXPECT_EQ(sessionCredentials(p), CRED_EXT);
    ConnectParams slash; // "/ as sysdba": no user, no password
    slash.authMode = AuthMode::SysDba;
    EXPECT_EQ(sessionCredentials(slash), CRED_EXT);

    // The line break and indent inside the descriptor are part of the identifier and must survive.
    // Only the blanks and line ends added around it in the loop below may be trimmed.
    const QString descriptor = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db1)(PORT=1521))\n"
                                              "  (CONNECT_DATA=(SERVICE_NAME=orclpdb1)))");
    for (const QString& identifier : {QStringLiteral("orcl"), QStringLiteral("db1:1521/orclpdb1"),
                                      QStringLiteral("//db1.example.com/orclpdb1:dedicated"), descriptor}) {
        p.database = QStringLiteral("  ") + identifier + QStringLiteral("\n");
        EXPECT_EQ(connectIdentifier(p), identifier);
    }
}

// The driver pointed at a client that is not there.
class OciLoading : public ::testing::Test
{
protected:
    // The locator is set through a free function and outlives a test. The one installed below
    // captures a local counter by reference, so it must be dropped before another test can call
    // it.
    void TearDown() override { setClientLibraryLocator({}); }

    // Returns void because ASSERT_NE and FAIL leave the function with a plain return. They end
    // this helper only, and the calling test carries on with its next step.
    static void expectClientLibraryMessage(const ConnectParams& params)
    {
        // The driver is found by name, so registerOciDriver must have run before this is called.
        Driver* driver = findDriver(QStringLiteral("oci"));
        ASSERT_NE(driver, nullptr);
        try {
            driver->connect(params);
            FAIL() << "connected without a client library";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.kind(), EDatabaseError::Kind::ClientLibrary);
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているか、"
                          "OracleクライアントとQZのbit数が一致しているかご確認ください。"));
            // Loading fails before Oracle is reached, so there is no ORA code to report. Callers
            // have to tell this error by its kind.
            EXPECT_EQ(e.errorCode(), 0);
        }
    }
};

TEST_F(OciLoading, MissingLibraryGivesTheClientLibraryMessage)
{
    registerOciDriver();
    // A fresh directory guarantees that the path below names no file, whatever client the machine
    // has installed. It is removed with its contents when the test ends.
    QTemporaryDir empty;
    ConnectParams params;
    params.userName = QStringLiteral("scott");
    params.password = QStringLiteral("tiger");
    params.database = QStringLiteral("orcl");
    params.vendorLib = empty.filePath(QStringLiteral("libclntsh.so"));
    expectClientLibraryMessage(params);

    // A file that is no library.
    QFile junk(params.vendorLib);
    // Without the file, the next attempt would repeat the missing library case and pass for the
    // wrong reason.
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library");
    // Closing flushes the text to disk, so the loader meets a file with content that is not a
    // library.
    junk.close();
    expectClientLibraryMessage(params);

    // Nothing named and no client discovery installed.
    params.vendorLib.clear();
    expectClientLibraryMessage(params);

    // The discovery's answer is used, and a relative name is never searched for.
    int asked = 0;
    setClientLibraryLocator([&] {
        ++asked;
        return QStringLiteral("libclntsh.so");
    });
    expectClientLibraryMessage(params);
    // One connect asks the locator once. It also shows that the failed attempts before it were not
    // remembered in a way that stops a new search.
    EXPECT_EQ(asked, 1);
    // With no library loaded, the client version reads as 0 and does not raise an error.
    EXPECT_EQ(findDriver(QStringLiteral("oci"))->clientVersion(), 0);
}
