#include "standindump.h"

#include "standinexp.h"
#include "standinparams.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/sampletimezone.h"
#include "sqltext/lexer/sqllexer.h"
#include "sqltext/lexer/sqlsecrets.h"

#include <QDateTime>
#include <QIODevice>
#include <QSet>
#include <QVarLengthArray>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Row = std::vector<QVariant>;
using qzdb::OraType;

constexpr int kBatchRows = 2000;
constexpr qsizetype kFlushBytes = 1 << 20;

// ---- values ---------------------------------------------------------------------------------

void AppendEscaped(QByteArray& out, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

QString Unescaped(QByteArrayView bytes)
{
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* slash =
        bytes.isEmpty()
            ? nullptr
            : static_cast<const char*>(std::memchr(begin, '\\', static_cast<size_t>(bytes.size())));
    if (!slash) // empty text is an empty string, not a null one
        return QString::fromUtf8(bytes.isNull() ? QByteArrayView("", 0) : bytes);
    QVarLengthArray<char, 256> out(bytes.size());
    char* to = out.data();
    const char* from = begin;
    while (slash) {
        const qsizetype plain = slash - from;
        std::memcpy(to, from, static_cast<size_t>(plain));
        to += plain;
        if (slash + 1 >= end) { // a lone backslash at the end stays
            *to++ = '\\';
            from = end;
            break;
        }
        const char next = slash[1];
        *to++ = next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        from = slash + 2;
        slash = static_cast<const char*>(std::memchr(from, '\\', static_cast<size_t>(end - from)));
    }
    std::memcpy(to, from, static_cast<size_t>(end - from));
    to += end - from;
    return QString::fromUtf8(out.data(), to - out.data());
}

// The code letter of a column's values; 0 for a kind the dump cannot carry.
char KindCode(OraType type)
{
    switch (type) {
    case OraType::Varchar2:
    case OraType::NVarchar2:
    case OraType::Char:
    case OraType::NChar:
    case OraType::Long:
        return 'S';
    case OraType::Clob:
    case OraType::NClob:
        return 'C';
    case OraType::Number:
    case OraType::Float:
        return 'N';
    case OraType::BinaryFloat:
    case OraType::BinaryDouble:
        return 'F';
    case OraType::Date:
        return 'D';
    case OraType::Timestamp:
        return 'T';
    case OraType::TimestampTz:
    case OraType::TimestampLtz:
        return 'Z';
    case OraType::IntervalYM:
        return 'Y';
    case OraType::IntervalDS:
        return 'I';
    case OraType::Raw:
    case OraType::LongRaw:
        return 'R';
    case OraType::Blob:
        return 'B';
    default:
        return 0;
    }
}

OraType BindType(char code)
{
    switch (code) {
    case 'C':
        return OraType::Clob;
    case 'N':
        return OraType::Number;
    case 'F':
        return OraType::BinaryDouble;
    case 'D':
        return OraType::Date;
    case 'T':
        return OraType::Timestamp;
    case 'Z':
        return OraType::TimestampTz;
    case 'Y':
        return OraType::IntervalYM;
    case 'I':
        return OraType::IntervalDS;
    case 'R':
        return OraType::Raw;
    case 'B':
        return OraType::Blob;
    default:
        return OraType::Varchar2;
    }
}

// "yyyy-MM-dd HH:mm:ss[.zzz]" of the value's own date and time.
void AppendStamp(QByteArray& out, const QDateTime& stamp, bool fraction)
{
    const QDate d = stamp.date();
    const QTime t = stamp.time();
    char text[32];
    const int n = fraction ? std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(),
                                           d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec())
                           : std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.year(),
                                           d.month(), d.day(), t.hour(), t.minute(), t.second());
    out.append(text, n);
}

void AppendValue(QByteArray& out, char code, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return;
    }
    switch (code) {
    case 'N':
    case 'F':
        if (value.typeId() == QMetaType::Double)
            out += QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        else
            out += value.toString().toLatin1();
        return;
    case 'D':
        AppendStamp(out, value.toDateTime(), false);
        return;
    case 'T':
        AppendStamp(out, value.toDateTime(), true);
        return;
    case 'Z': {
        const QDateTime stamp = value.toDateTime();
        AppendStamp(out, stamp, true);
        out += ' ';
        out += sample::OffsetText(stamp.offsetFromUtc()).toLatin1();
        return;
    }
    case 'R':
    case 'B':
        out += value.toByteArray().toHex();
        return;
    default:
        AppendEscaped(out, value.toString());
        return;
    }
}

int Digits(QByteArrayView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count && i < text.size(); ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "yyyy-MM-dd HH:mm:ss[.zzz]", read by position: no time zone is looked up for it.
std::pair<QDate, QTime> ParsedStamp(QByteArrayView text)
{
    const QDate date(Digits(text, 0, 4), Digits(text, 5, 2), Digits(text, 8, 2));
    const int ms = text.size() > 20 ? Digits(text, 20, 3) : 0;
    return {date, QTime(Digits(text, 11, 2), Digits(text, 14, 2), Digits(text, 17, 2), ms)};
}

// "[-]digits" of at most 18 digits: what QByteArrayView::toLongLong reads without overflow.
bool ReadShortInteger(QByteArrayView field, qlonglong& value)
{
    const char* p = field.data();
    const char* const end = p + field.size();
    const bool negative = p != end && *p == '-';
    p += negative;
    if (p == end || end - p > 18)
        return false;
    qlonglong whole = 0;
    for (; p != end; ++p) {
        const auto digit = static_cast<unsigned>(*p - '0');
        if (digit > 9)
            return false;
        whole = whole * 10 + digit;
    }
    value = negative ? -whole : whole;
    return true;
}

// "[-]digits[.digits][(e|E)[+|-]digits]" read by std::from_chars, correctly rounded like
// QByteArrayView::toDouble. Blanks, '+', inf, nan, zero and what under- or overflows are left to
// QByteArrayView::toDouble, which has its own answers for them. digits counts every digit.
bool ReadPlainDouble(QByteArrayView field, double& value, int& digits)
{
    const char* const begin = field.data();
    const char* const end = begin + field.size();
    const char* p = begin;
    digits = 0;
    const auto run = [&] {
        const char* const from = p;
        while (p != end && static_cast<unsigned>(*p - '0') <= 9)
            ++p;
        digits += static_cast<int>(p - from);
        return p != from;
    };
    if (p != end && *p == '-')
        ++p;
    if (!run())
        return false;
    if (p != end && *p == '.') {
        ++p;
        if (!run())
            return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (!run())
            return false;
    }
    if (p != end)
        return false;
    double d = 0;
    const std::from_chars_result r = std::from_chars(begin, end, d);
    if (r.ec != std::errc() || r.ptr != end || d == 0 || !std::isfinite(d))
        return false;
    value = d;
    return true;
}

bool AllDigits(QByteArrayView text, std::initializer_list<qsizetype> at)
{
    for (const qsizetype i : at)
        if (i >= text.size() || static_cast<unsigned>(text[i] - '0') > 9)
            return false;
    return true;
}

// "yyyy-MM-dd HH:mm:ss[.zzz]" as AppendStamp writes it.
bool StampReadable(QByteArrayView text)
{
    return (text.size() == 19 || text.size() == 23) &&
           AllDigits(text, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) && text[4] == '-' &&
           text[7] == '-' && text[10] == ' ' && text[13] == ':' && text[16] == ':' &&
           (text.size() == 19 || (text[19] == '.' && AllDigits(text, {20, 21, 22})));
}

// Whether a field holds a value of the column's kind as the export writes it; a text may hold
// anything.
bool ValueReadable(char code, QByteArrayView field)
{
    if (field.size() == 2 && field[0] == '\\' && field[1] == 'N')
        return true;
    switch (code) {
    case 'N':
    case 'F': {
        bool ok = false;
        (void)field.toDouble(&ok);
        if (ok)
            return true;
        // What QByteArrayView::toDouble does not take: far below the smallest double, and
        // BINARY_DOUBLE's own words.
        static const QList<QByteArray> words = {"inf", "-inf", "+inf", "nan"};
        if (words.contains(field.toByteArray().toLower()))
            return true;
        qsizetype digits = 0;
        for (const char c : field) {
            if (static_cast<unsigned>(c - '0') <= 9)
                ++digits;
            else if (!std::strchr("+-.eE ", c))
                return false;
        }
        return digits > 0;
    }
    case 'D':
    case 'T':
        return StampReadable(field);
    case 'Z': {
        const qsizetype blank = field.lastIndexOf(' ');
        const QByteArrayView offset = blank < 0 ? QByteArrayView() : field.sliced(blank + 1);
        return blank > 0 && StampReadable(field.first(blank)) && offset.size() == 6 &&
               (offset[0] == '+' || offset[0] == '-') && AllDigits(offset, {1, 2, 4, 5}) && offset[3] == ':';
    }
    case 'R':
    case 'B':
        if (field.size() % 2)
            return false;
        for (const char c : field)
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
        return true;
    default:
        return true;
    }
}

QVariant ParsedValue(char code, QByteArrayView field)
{
    if (field.size() == 2 && field[0] == '\\' && field[1] == 'N')
        return {};
    switch (code) {
    case 'N': {
        qlonglong shortWhole = 0;
        if (ReadShortInteger(field, shortWhole))
            return shortWhole;
        double plain = 0;
        int plainDigits = 0;
        if (ReadPlainDouble(field, plain, plainDigits) && plainDigits <= 15)
            return plain;
        bool ok = false;
        const qlonglong whole = field.toLongLong(&ok);
        if (ok)
            return whole;
        // More digits than a double keeps travel as text.
        int digits = 0;
        for (const char c : field)
            digits += c >= '0' && c <= '9';
        if (digits > 15)
            return QString::fromLatin1(field);
        return field.toDouble();
    }
    case 'F': {
        double plain = 0;
        int plainDigits = 0;
        if (ReadPlainDouble(field, plain, plainDigits))
            return plain;
        return field.toDouble();
    }
    case 'D':
    case 'T': {
        const auto [date, time] = ParsedStamp(field);
        return QDateTime(date, time, Qt::UTC);
    }
    case 'Z': {
        const qsizetype blank = field.lastIndexOf(' ');
        const auto [date, time] = ParsedStamp(field.first(blank));
        const QByteArrayView offset = field.sliced(blank + 1);
        const int sign = offset.startsWith('-') ? -1 : 1;
        const int seconds = sign * (Digits(offset, 1, 2) * 3600 + Digits(offset, 4, 2) * 60);
        return QDateTime(date, time, Qt::OffsetFromUTC, seconds);
    }
    case 'R':
    case 'B':
        return QByteArray::fromHex(field.toByteArray());
    default:
        return Unescaped(field);
    }
}

// ---- queries --------------------------------------------------------------------------------

std::vector<Row> Query(TqzConnection& connection, const QString& sql, const QStringList& values = {})
{
    std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
    statement->prepare(sql);
    std::vector<qzdb::BindVariable> binds;
    for (qsizetype i = 0; i < values.size(); ++i) {
        qzdb::BindVariable bind;
        bind.name = QStringLiteral("P%1").arg(i + 1);
        bind.values = {values[i]};
        binds.push_back(std::move(bind));
    }
    statement->setFetchLobs(true);
    statement->execute(binds);
    std::vector<Row> rows;
    while (statement->fetch(rows, 500) > 0) {
    }
    return rows;
}

QString Text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

// ---- the DDL of an owner's objects -------------------------------------------------------------

QString ColumnType(const Row& c)
{
    const QString type = Text(c[1]);
    const QString length = Text(c[2]);
    const QString precision = Text(c[3]);
    const QString scale = Text(c[4]);
    const QString charLength = Text(c[7]);
    const bool charUsed = Text(c[8]) == QLatin1String("C");
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR"))
        return type +
               (charUsed ? QStringLiteral("(%1 CHAR)").arg(charLength) : QStringLiteral("(%1)").arg(length));
    if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return type + QStringLiteral("(%1)").arg(charLength.isEmpty() ? length : charLength);
    if (type == QLatin1String("RAW"))
        return type + QStringLiteral("(%1)").arg(length);
    if (type == QLatin1String("NUMBER")) {
        if (precision.isEmpty())
            return scale == QLatin1String("0") ? QStringLiteral("NUMBER(*,0)") : QStringLiteral("NUMBER");
        return scale.isEmpty() || scale == QLatin1String("0")
                   ? QStringLiteral("NUMBER(%1)").arg(precision)
                   : QStringLiteral("NUMBER(%1,%2)").arg(precision, scale);
    }
    if (type == QLatin1String("FLOAT"))
        return precision.isEmpty() ? type : QStringLiteral("FLOAT(%1)").arg(precision);
    return type;
}

QString ColumnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << StandInQuoted(c);
    return quoted.join(QStringLiteral(", "));
}

// Whether a check condition is the column's NOT NULL.
QString NotNullColumn(const QString& condition)
{
    static const QString tail = QStringLiteral(" IS NOT NULL");
    const QString c = condition.trimmed();
    if (!c.endsWith(tail, Qt::CaseInsensitive))
        return {};
    QString column = c.left(c.size() - tail.size()).trimmed();
    if (column.startsWith(QLatin1Char('"')) && column.endsWith(QLatin1Char('"')) && column.size() >= 2)
        return column.mid(1, column.size() - 2);
    return column.toUpper();
}

struct DdlItem
{
    QString kind;
    QString sql;
};

struct TableDdl
{
    QString name;
    QString create;
    bool temporary = false;
    QList<DdlItem> after; // indexes, comments, grants
};

class OwnerDdl
{
public:
    OwnerDdl(TqzConnection& connection, const QString& owner)
        : m_c(connection)
        , m_owner(owner)
    {
    }

    // The tables (all, or those named) with their own DDL.
    QList<TableDdl> Tables(const QStringList& only, const TDumpExportOptions& o)
    {
        QSet<QString> skipped;
        for (const Row& r :
             Query(m_c, QStringLiteral("SELECT MVIEW_NAME FROM ALL_MVIEWS WHERE OWNER = :P1"), {m_owner}))
            skipped << Text(r[0]);
        const std::vector<Row> tables = Query(
            m_c,
            QStringLiteral(
                "SELECT T.TABLE_NAME, T.TEMPORARY, T.DURATION, T.IOT_TYPE, T.TABLESPACE_NAME, T.CLUSTER_NAME "
                "FROM ALL_TABLES T, ALL_OBJECTS O "
                "WHERE T.OWNER = :P1 AND O.OWNER = T.OWNER AND O.OBJECT_NAME = T.TABLE_NAME "
                "AND O.OBJECT_TYPE = 'TABLE' AND T.IOT_NAME IS NULL ORDER BY O.OBJECT_ID"),
            {m_owner});
        QList<TableDdl> result;
        for (const Row& t : tables) {
            const QString name = Text(t[0]);
            // Materialized views, their logs and what the recycle bin holds are not tables of their own.
            if (skipped.contains(name) || name.startsWith(QLatin1String("MLOG$_")) ||
                name.startsWith(QLatin1String("BIN$")) || name.startsWith(QLatin1String("RUPD$_")))
                continue;
            if (!only.isEmpty() && !only.contains(name))
                continue;
            TableDdl table;
            table.name = name;
            table.temporary = Text(t[1]) == QLatin1String("Y");
            table.create = CreateTable(name, table.temporary, Text(t[2]), o.Constraints);
            if (Text(t[3]) == QLatin1String("IOT"))
                table.create += QStringLiteral(" ORGANIZATION INDEX");
            else if (!Text(t[5]).isEmpty())
                table.create += ClusterClause(name, Text(t[5]));
            else if (!Text(t[4]).isEmpty())
                table.create += TablespaceClause(Text(t[4]));
            else
                table.create += PartitionClause(name);
            if (o.Indexes)
                table.after += Indexes(name);
            table.after += Comments(name);
            if (o.Grants)
                table.after += Grants(name);
            result << table;
        }
        return result;
    }

    QList<DdlItem> ForeignKeys(const QStringList& tables)
    {
        QList<DdlItem> items;
        const std::vector<Row> keys =
            Query(m_c,
                  QStringLiteral(
                      "SELECT C.CONSTRAINT_NAME, C.TABLE_NAME, C.R_OWNER, R.TABLE_NAME, C.DELETE_RULE, "
                      "C.STATUS, C.R_CONSTRAINT_NAME FROM ALL_CONSTRAINTS C, ALL_CONSTRAINTS R "
                      "WHERE C.OWNER = :P1 AND C.CONSTRAINT_TYPE = 'R' AND R.OWNER = C.R_OWNER "
                      "AND R.CONSTRAINT_NAME = C.R_CONSTRAINT_NAME ORDER BY C.TABLE_NAME, C.CONSTRAINT_NAME"),
                  {m_owner});
        for (const Row& k : keys) {
            const QString table = Text(k[1]);
            if (!tables.contains(table))
                continue;
            const QString rOwner = Text(k[2]);
            QString sql =
                QStringLiteral("ALTER TABLE %1 ADD%2 FOREIGN KEY (%3) REFERENCES %4%5 (%6)")
                    .arg(StandInQuoted(table), NameClause(Text(k[0])),
                         ColumnList(ConstraintColumns(m_owner, Text(k[0]))),
                         rOwner == m_owner ? QString() : StandInQuoted(rOwner) + QLatin1Char('.'),
                         StandInQuoted(Text(k[3])), ColumnList(ConstraintColumns(rOwner, Text(k[6]))));
            if (Text(k[4]) == QLatin1String("CASCADE"))
                sql += QStringLiteral(" ON DELETE CASCADE");
            else if (Text(k[4]) == QLatin1String("SET NULL"))
                sql += QStringLiteral(" ON DELETE SET NULL");
            if (Text(k[5]) == QLatin1String("DISABLED"))
                sql += QStringLiteral(" DISABLE");
            items << DdlItem{QStringLiteral("REF_CONSTRAINT"), sql};
        }
        return items;
    }

    // The sequences, with their grants when asked.
    QList<DdlItem> Sequences(bool grants)
    {
        QList<DdlItem> items;
        const std::vector<Row> rows = Query(
            m_c,
            QStringLiteral("SELECT SEQUENCE_NAME, TO_CHAR(MIN_VALUE), TO_CHAR(MAX_VALUE), "
                           "TO_CHAR(INCREMENT_BY), CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, TO_CHAR(LAST_NUMBER) "
                           "FROM ALL_SEQUENCES WHERE SEQUENCE_OWNER = :P1 ORDER BY SEQUENCE_NAME"),
            {m_owner});
        for (const Row& s : rows) {
            const qlonglong cache = s[6].toLongLong();
            items << DdlItem{
                QStringLiteral("SEQUENCE"),
                QStringLiteral("CREATE SEQUENCE %1 MINVALUE %2 MAXVALUE %3 INCREMENT BY %4 "
                               "START WITH %5 %6 %7 %8")
                    .arg(StandInQuoted(Text(s[0])), Text(s[1]), Text(s[2]), Text(s[3]), Text(s[7]),
                         cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
                         Text(s[4]) == QLatin1String("Y") ? QStringLiteral("CYCLE")
                                                          : QStringLiteral("NOCYCLE"),
                         Text(s[5]) == QLatin1String("Y") ? QStringLiteral("ORDER")
                                                          : QStringLiteral("NOORDER"))};
            if (grants)
                items += Grants(Text(s[0]));
        }
        return items;
    }

    // Views (with their comments) and stored program units in the order they were made, each
    // with its grants when asked; object types first.
    QList<DdlItem> Code(bool typesOnly, bool grants)
    {
        QList<DdlItem> items;
        const std::vector<Row> objects =
            Query(m_c,
                  QStringLiteral(
                      "SELECT OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OWNER = :P1 AND OBJECT_TYPE "
                      "IN ('VIEW', 'TYPE', 'TYPE BODY', 'PACKAGE', 'PACKAGE BODY', 'PROCEDURE', "
                      "'FUNCTION', 'TRIGGER', 'JAVA SOURCE') ORDER BY OBJECT_ID"),
                  {m_owner});
        for (const Row& o : objects) {
            const QString name = Text(o[0]);
            const QString type = Text(o[1]);
            if ((type == QLatin1String("TYPE")) != typesOnly)
                continue;
            if (type == QLatin1String("VIEW")) {
                const std::vector<Row> text = Query(
                    m_c, QStringLiteral("SELECT TEXT FROM ALL_VIEWS WHERE OWNER = :P1 AND VIEW_NAME = :P2"),
                    {m_owner, name});
                QString tail;
                for (const Row& k :
                     Query(m_c,
                           QStringLiteral("SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE OWNER = :P1 "
                                          "AND TABLE_NAME = :P2 AND CONSTRAINT_TYPE IN ('O', 'V')"),
                           {m_owner, name}))
                    tail = Text(k[0]) == QLatin1String("O") ? QStringLiteral(" WITH READ ONLY")
                                                            : QStringLiteral(" WITH CHECK OPTION");
                if (text.empty())
                    continue;
                items << DdlItem{QStringLiteral("VIEW"),
                                 QStringLiteral("CREATE OR REPLACE FORCE VIEW %1 AS %2%3")
                                     .arg(StandInQuoted(name), Text(text[0][0]), tail)};
                items += Comments(name);
                if (grants)
                    items += Grants(name);
                continue;
            }
            const std::vector<Row> lines = Query(
                m_c,
                QStringLiteral("SELECT TEXT FROM ALL_SOURCE WHERE OWNER = :P1 AND NAME = :P2 AND TYPE = :P3 "
                               "ORDER BY LINE"),
                {m_owner, name, type});
            QString source;
            for (const Row& l : lines)
                source += Text(l[0]);
            if (source.trimmed().isEmpty())
                continue;
            if (type == QLatin1String("JAVA SOURCE")) {
                items << DdlItem{QStringLiteral("JAVA_SOURCE"),
                                 QStringLiteral("CREATE OR REPLACE AND COMPILE JAVA SOURCE NAMED %1 AS\n%2")
                                     .arg(StandInQuoted(name), source)};
                if (grants)
                    items += Grants(name);
                continue;
            }
            items << DdlItem{typesOnly ? QStringLiteral("TYPE") : QStringLiteral("SOURCE"),
                             QStringLiteral("CREATE OR REPLACE ") + source};
            // A body's grants are those of its package or type.
            if (grants && !type.endsWith(QLatin1String(" BODY")))
                items += Grants(name);
        }
        return items;
    }

    // The clusters with their key columns and, for an index cluster, its index: before the
    // tables stored in them.
    QList<DdlItem> Clusters()
    {
        QList<DdlItem> items;
        const std::vector<Row> clusters = Query(
            m_c,
            QStringLiteral("SELECT C.CLUSTER_NAME, C.CLUSTER_TYPE, C.KEY_SIZE, C.HASHKEYS, "
                           "C.TABLESPACE_NAME, H.HASH_EXPRESSION FROM ALL_CLUSTERS C LEFT JOIN "
                           "ALL_CLUSTER_HASH_EXPRESSIONS H ON H.OWNER = C.OWNER AND "
                           "H.CLUSTER_NAME = C.CLUSTER_NAME WHERE C.OWNER = :P1 ORDER BY C.CLUSTER_NAME"),
            {m_owner});
        for (const Row& k : clusters) {
            const QString name = Text(k[0]);
            QStringList columns;
            for (const Row& c : ColumnRows(name))
                columns << StandInQuoted(Text(c[0])) + QLatin1Char(' ') + ColumnType(c);
            QString sql = QStringLiteral("CREATE CLUSTER %1 (%2)")
                              .arg(StandInQuoted(name), columns.join(QStringLiteral(", ")));
            if (!Text(k[2]).isEmpty())
                sql += QStringLiteral(" SIZE ") + Text(k[2]);
            if (Text(k[1]) == QLatin1String("HASH")) {
                sql += QStringLiteral(" HASHKEYS ") + Text(k[3]);
                if (!Text(k[5]).trimmed().isEmpty())
                    sql += QStringLiteral(" HASH IS ") + Text(k[5]).trimmed();
            }
            if (!Text(k[4]).isEmpty())
                sql += TablespaceClause(Text(k[4]));
            items << DdlItem{QStringLiteral("CLUSTER"), sql};
            for (const Row& i :
                 Query(m_c,
                       QStringLiteral("SELECT INDEX_NAME, TABLESPACE_NAME FROM ALL_INDEXES WHERE OWNER = :P1 "
                                      "AND TABLE_OWNER = :P1 AND TABLE_NAME = :P2 AND INDEX_TYPE = 'CLUSTER' "
                                      "ORDER BY INDEX_NAME"),
                       {m_owner, name}))
                items << DdlItem{QStringLiteral("CLUSTER"),
                                 QStringLiteral("CREATE INDEX %1 ON CLUSTER %2")
                                         .arg(StandInQuoted(Text(i[0])), StandInQuoted(name)) +
                                     (Text(i[1]).isEmpty() ? QString() : TablespaceClause(Text(i[1])))};
        }
        return items;
    }

    // The libraries, with their grants when asked.
    QList<DdlItem> Libraries(bool grants)
    {
        QList<DdlItem> items;
        for (const Row& l : Query(m_c,
                                  QStringLiteral("SELECT LIBRARY_NAME, FILE_SPEC FROM ALL_LIBRARIES WHERE "
                                                 "OWNER = :P1 ORDER BY LIBRARY_NAME"),
                                  {m_owner})) {
            items << DdlItem{QStringLiteral("LIBRARY"),
                             QStringLiteral("CREATE OR REPLACE LIBRARY %1 AS '%2'")
                                 .arg(StandInQuoted(Text(l[0])), Literal(Text(l[1])))};
            if (grants)
                items += Grants(Text(l[0]));
        }
        return items;
    }

    // The private synonyms. A target in the owner's own schema is written without it, so that
    // the copy's synonym names the copy's object.
    QList<DdlItem> Synonyms()
    {
        QList<DdlItem> items;
        for (const Row& r :
             Query(m_c,
                   QStringLiteral("SELECT SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM ALL_SYNONYMS "
                                  "WHERE OWNER = :P1 ORDER BY SYNONYM_NAME"),
                   {m_owner})) {
            const QString targetOwner = Text(r[1]);
            const QString link = Text(r[3]);
            QString target = StandInQuoted(Text(r[2]));
            if (!targetOwner.isEmpty() && (targetOwner != m_owner || !link.isEmpty()))
                target = StandInQuoted(targetOwner) + QLatin1Char('.') + target;
            if (!link.isEmpty())
                target += QLatin1Char('@') + StandInQuoted(link);
            items << DdlItem{
                QStringLiteral("SYNONYM"),
                QStringLiteral("CREATE SYNONYM %1 FOR %2").arg(StandInQuoted(Text(r[0])), target)};
        }
        return items;
    }

    // The materialized views, built anew from their queries, with their comments and grants:
    // after the tables and views they read.
    QList<DdlItem> MaterializedViews(bool grants)
    {
        QList<DdlItem> items;
        for (const Row& m :
             Query(m_c,
                   QStringLiteral(
                       "SELECT M.MVIEW_NAME, M.QUERY, M.REFRESH_MODE, M.REFRESH_METHOD, M.UPDATABLE, "
                       "M.REWRITE_ENABLED, T.TABLESPACE_NAME FROM ALL_MVIEWS M LEFT JOIN ALL_TABLES T "
                       "ON T.OWNER = M.OWNER AND T.TABLE_NAME = M.CONTAINER_NAME WHERE M.OWNER = :P1 "
                       "ORDER BY M.MVIEW_NAME"),
                   {m_owner})) {
            const QString name = Text(m[0]);
            QString sql = QStringLiteral("CREATE MATERIALIZED VIEW ") + StandInQuoted(name);
            if (!Text(m[6]).isEmpty())
                sql += TablespaceClause(Text(m[6]));
            sql += QStringLiteral(" BUILD IMMEDIATE");
            const QString method = Text(m[3]);
            if (method == QLatin1String("NEVER"))
                sql += QStringLiteral(" NEVER REFRESH");
            else if (!method.isEmpty())
                sql += QStringLiteral(" REFRESH ") + method +
                       (Text(m[2]) == QLatin1String("COMMIT") ? QStringLiteral(" ON COMMIT")
                                                              : QStringLiteral(" ON DEMAND"));
            if (Text(m[4]) == QLatin1String("Y"))
                sql += QStringLiteral(" FOR UPDATE");
            if (Text(m[5]) == QLatin1String("Y"))
                sql += QStringLiteral(" ENABLE QUERY REWRITE");
            items << DdlItem{QStringLiteral("MATERIALIZED_VIEW"), sql + QStringLiteral(" AS ") + Text(m[1])};
            items += Comments(name, QStringLiteral("MATERIALIZED VIEW"));
            if (grants)
                items += Grants(name);
        }
        return items;
    }

private:
    static QString TablespaceClause(const QString& tablespace)
    {
        return QStringLiteral(" TABLESPACE ") + StandInQuoted(tablespace);
    }

    // The partitioning of a partitioned table, after its columns: its default tablespace, the
    // keys, the hash subpartitions of each partition, and each partition with its bound.
    QString PartitionClause(const QString& table)
    {
        const std::vector<Row> kinds = Query(
            m_c,
            QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE, DEF_SUBPARTITION_COUNT, "
                           "DEF_TABLESPACE_NAME FROM ALL_PART_TABLES WHERE OWNER = :P1 AND TABLE_NAME = :P2"),
            {m_owner, table});
        if (kinds.empty())
            return {};
        const Row& kind = kinds.front();
        const auto keys = [&](const char* view) {
            QStringList columns;
            for (const Row& r :
                 Query(m_c,
                       QStringLiteral("SELECT COLUMN_NAME FROM %1 WHERE OWNER = :P1 AND NAME = :P2 "
                                      "AND OBJECT_TYPE = 'TABLE' ORDER BY COLUMN_POSITION")
                           .arg(QLatin1String(view)),
                       {m_owner, table}))
                columns << Text(r[0]);
            return ColumnList(columns);
        };
        const QString type = Text(kind[0]);
        QString sql = (Text(kind[3]).isEmpty() ? QString() : TablespaceClause(Text(kind[3]))) +
                      QStringLiteral(" PARTITION BY %1 (%2)").arg(type, keys("ALL_PART_KEY_COLUMNS"));
        const QString subType = Text(kind[1]);
        if (!subType.isEmpty() && subType != QLatin1String("NONE")) {
            sql += QStringLiteral(" SUBPARTITION BY %1 (%2)").arg(subType, keys("ALL_SUBPART_KEY_COLUMNS"));
            if (kind[2].toLongLong() > 0)
                sql += QStringLiteral(" SUBPARTITIONS ") + Text(kind[2]);
        }
        QStringList partitions;
        for (const Row& p : Query(
                 m_c,
                 QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE, TABLESPACE_NAME FROM ALL_TAB_PARTITIONS "
                                "WHERE TABLE_OWNER = :P1 AND TABLE_NAME = :P2 ORDER BY PARTITION_POSITION"),
                 {m_owner, table})) {
            QString partition = QStringLiteral("PARTITION ") + StandInQuoted(Text(p[0]));
            if (type == QLatin1String("RANGE"))
                partition += QStringLiteral(" VALUES LESS THAN (%1)").arg(Text(p[1]));
            else if (type == QLatin1String("LIST"))
                partition += QStringLiteral(" VALUES (%1)").arg(Text(p[1]));
            if (!Text(p[2]).isEmpty())
                partition += TablespaceClause(Text(p[2]));
            partitions << partition;
        }
        return sql + QStringLiteral(" (\n  ") + partitions.join(QStringLiteral(",\n  ")) +
               QStringLiteral("\n)");
    }

    // CLUSTER with the table's columns in the order of the cluster's key.
    QString ClusterClause(const QString& table, const QString& cluster)
    {
        if (m_dbaPrivs < 0)
            m_dbaPrivs = StandInIsDba(m_c) ? 1 : 0;
        // No ALL_ view of cluster columns: a DBA reads DBA_CLU_COLUMNS, the owner USER_CLU_COLUMNS.
        const QString columns =
            m_dbaPrivs
                ? QStringLiteral("(SELECT * FROM DBA_CLU_COLUMNS WHERE OWNER = :P1)")
                : QStringLiteral("(SELECT USER AS OWNER, U.* FROM USER_CLU_COLUMNS U WHERE USER = :P1)");
        QStringList names;
        for (const Row& r :
             Query(m_c,
                   QStringLiteral("SELECT C.TAB_COLUMN_NAME FROM %1 C, ALL_TAB_COLUMNS K WHERE "
                                  "C.TABLE_NAME = :P2 AND C.CLUSTER_NAME = :P3 AND K.OWNER = "
                                  "C.OWNER AND K.TABLE_NAME = C.CLUSTER_NAME AND K.COLUMN_NAME = "
                                  "C.CLU_COLUMN_NAME ORDER BY K.COLUMN_ID")
                       .arg(columns),
                   {m_owner, table, cluster}))
            names << Text(r[0]);
        return QStringLiteral(" CLUSTER %1 (%2)").arg(StandInQuoted(cluster), ColumnList(names));
    }

    std::vector<Row> ColumnRows(const QString& table)
    {
        return Query(m_c,
                     QStringLiteral(
                         "SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                         "DATA_DEFAULT, CHAR_LENGTH, CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :P1 "
                         "AND TABLE_NAME = :P2 ORDER BY COLUMN_ID"),
                     {m_owner, table});
    }

    static QString NameClause(const QString& name)
    {
        return name.startsWith(QLatin1String("SYS_C")) ? QString()
                                                       : QStringLiteral(" CONSTRAINT ") + StandInQuoted(name);
    }

    QStringList ConstraintColumns(const QString& owner, const QString& constraint)
    {
        QStringList columns;
        for (const Row& r :
             Query(m_c,
                   QStringLiteral(
                       "SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :P1 AND CONSTRAINT_NAME = :P2 "
                       "ORDER BY POSITION"),
                   {owner, constraint}))
            columns << Text(r[0]);
        return columns;
    }

    QString CreateTable(const QString& table, bool temporary, const QString& duration, bool constraints)
    {
        const std::vector<Row> columns = ColumnRows(table);
        // NOT NULL checks go with their columns; the others follow the columns.
        QHash<QString, QString> notNullNames;
        QStringList clauses;
        {
            const std::vector<Row> rows = Query(
                m_c,
                QStringLiteral("SELECT C.CONSTRAINT_NAME, C.CONSTRAINT_TYPE, C.SEARCH_CONDITION, C.STATUS, "
                               "I.TABLESPACE_NAME FROM ALL_CONSTRAINTS C LEFT JOIN ALL_INDEXES I ON "
                               "I.OWNER = C.OWNER AND I.INDEX_NAME = C.INDEX_NAME WHERE C.OWNER = :P1 AND "
                               "C.TABLE_NAME = :P2 AND C.CONSTRAINT_TYPE IN ('P', 'U', 'C') "
                               "ORDER BY C.CONSTRAINT_TYPE DESC, C.CONSTRAINT_NAME"),
                {m_owner, table});
            for (const Row& k : rows) {
                const QString name = Text(k[0]);
                const QString type = Text(k[1]);
                const QString disabled =
                    Text(k[3]) == QLatin1String("DISABLED") ? QStringLiteral(" DISABLE") : QString();
                if (type == QLatin1String("C")) {
                    // NOT NULL goes with its column, also without the other constraints.
                    const QString column = NotNullColumn(Text(k[2]));
                    if (!column.isEmpty() && disabled.isEmpty()) {
                        notNullNames.insert(column, name);
                        continue;
                    }
                    if (!constraints)
                        continue;
                    clauses << NameClause(name).trimmed() + QStringLiteral(" CHECK (") + Text(k[2]) +
                                   QLatin1Char(')') + disabled;
                } else if (constraints) {
                    clauses << NameClause(name).trimmed() +
                                   (type == QLatin1String("P") ? QStringLiteral(" PRIMARY KEY (")
                                                               : QStringLiteral(" UNIQUE (")) +
                                   ColumnList(ConstraintColumns(m_owner, name)) + QLatin1Char(')') +
                                   (Text(k[4]).isEmpty()
                                        ? QString()
                                        : QStringLiteral(" USING INDEX") + TablespaceClause(Text(k[4]))) +
                                   disabled;
                }
            }
        }
        QStringList lines;
        for (const Row& c : columns) {
            const QString name = Text(c[0]);
            QString line = StandInQuoted(name) + QLatin1Char(' ') + ColumnType(c);
            const QString defaultText = Text(c[6]).trimmed();
            if (!defaultText.isEmpty())
                line += QStringLiteral(" DEFAULT ") + defaultText;
            // A key's columns are NOT NULL by the key alone.
            if (Text(c[5]) == QLatin1String("N") && notNullNames.contains(name))
                line += NameClause(notNullNames.value(name)) + QStringLiteral(" NOT NULL");
            lines << line;
        }
        for (QString& clause : clauses)
            lines << clause.trimmed();
        QString sql =
            (temporary ? QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ") : QStringLiteral("CREATE TABLE ")) +
            StandInQuoted(table) + QStringLiteral(" (\n  ") + lines.join(QStringLiteral(",\n  ")) +
            QStringLiteral("\n)");
        if (temporary)
            sql += duration == QLatin1String("SYS$SESSION") ? QStringLiteral(" ON COMMIT PRESERVE ROWS")
                                                            : QStringLiteral(" ON COMMIT DELETE ROWS");
        return sql;
    }

    QList<DdlItem> Indexes(const QString& table)
    {
        QSet<QString> keyIndexes;
        for (const Row& r :
             Query(m_c,
                   QStringLiteral("SELECT INDEX_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :P1 AND "
                                  "TABLE_NAME = :P2 AND CONSTRAINT_TYPE IN ('P', 'U')"),
                   {m_owner, table}))
            keyIndexes << Text(r[0]);
        QList<DdlItem> items;
        const std::vector<Row> indexes =
            Query(m_c,
                  QStringLiteral(
                      "SELECT I.INDEX_NAME, I.INDEX_TYPE, I.UNIQUENESS, "
                      "COALESCE(I.TABLESPACE_NAME, P.DEF_TABLESPACE_NAME), P.LOCALITY FROM ALL_INDEXES I "
                      "LEFT JOIN ALL_PART_INDEXES P ON P.OWNER = I.OWNER AND P.INDEX_NAME = I.INDEX_NAME "
                      "WHERE I.OWNER = :P1 AND I.TABLE_OWNER = :P1 AND I.TABLE_NAME = :P2 "
                      "ORDER BY I.INDEX_NAME"),
                  {m_owner, table});
        for (const Row& i : indexes) {
            const QString name = Text(i[0]);
            const QString type = Text(i[1]);
            if (keyIndexes.contains(name) || type == QLatin1String("LOB") ||
                type.contains(QLatin1String("CLUSTER")) || type.contains(QLatin1String("DOMAIN")))
                continue;
            QHash<qlonglong, QString> expressions;
            for (const Row& e :
                 Query(m_c,
                       QStringLiteral("SELECT COLUMN_POSITION, COLUMN_EXPRESSION FROM "
                                      "ALL_IND_EXPRESSIONS WHERE INDEX_OWNER = :P1 AND INDEX_NAME = :P2"),
                       {m_owner, name}))
                expressions.insert(e[0].toLongLong(), Text(e[1]));
            QStringList columns;
            for (const Row& c :
                 Query(m_c,
                       QStringLiteral("SELECT COLUMN_NAME, COLUMN_POSITION, DESCEND FROM ALL_IND_COLUMNS "
                                      "WHERE INDEX_OWNER = :P1 AND INDEX_NAME = :P2 "
                                      "ORDER BY COLUMN_POSITION"),
                       {m_owner, name})) {
                const QString expression = expressions.value(c[1].toLongLong());
                columns << (expression.isEmpty() ? StandInQuoted(Text(c[0])) : expression) +
                               (Text(c[2]) == QLatin1String("DESC") ? QStringLiteral(" DESC") : QString());
            }
            QString kind = Text(i[2]) == QLatin1String("UNIQUE") ? QStringLiteral("UNIQUE ") : QString();
            if (type.startsWith(QLatin1String("BITMAP")))
                kind = QStringLiteral("BITMAP ");
            QString sql =
                QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(kind, StandInQuoted(name), StandInQuoted(table), columns.join(QStringLiteral(", ")));
            if (type.endsWith(QLatin1String("/REV")))
                sql += QStringLiteral(" REVERSE");
            if (!Text(i[3]).isEmpty())
                sql += TablespaceClause(Text(i[3]));
            if (Text(i[4]) == QLatin1String("LOCAL"))
                sql += QStringLiteral(" LOCAL");
            items << DdlItem{QStringLiteral("INDEX"), sql};
        }
        return items;
    }

    // The comments of a table (or of what `kind` names) and of its columns.
    QList<DdlItem> Comments(const QString& table, const QString& kind = QStringLiteral("TABLE"))
    {
        QList<DdlItem> items;
        for (const Row& r :
             Query(m_c,
                   QStringLiteral(
                       "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = :P1 AND TABLE_NAME = :P2"),
                   {m_owner, table}))
            if (!Text(r[0]).isEmpty())
                items << DdlItem{QStringLiteral("COMMENT"),
                                 QStringLiteral("COMMENT ON %1 %2 IS '%3'")
                                     .arg(kind, StandInQuoted(table), Literal(Text(r[0])))};
        for (const Row& r :
             Query(m_c,
                   QStringLiteral("SELECT COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = :P1 "
                                  "AND TABLE_NAME = :P2 ORDER BY COLUMN_NAME"),
                   {m_owner, table}))
            if (!Text(r[1]).isEmpty())
                items << DdlItem{
                    QStringLiteral("COMMENT"),
                    QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3'")
                        .arg(StandInQuoted(table), StandInQuoted(Text(r[0])), Literal(Text(r[1])))};
        return items;
    }

    // The owner's grants on the object. Another user's ALL_TAB_PRIVS leaves out the grants to
    // roles that user does not hold: a DBA reads DBA_TAB_PRIVS.
    QList<DdlItem> Grants(const QString& table)
    {
        if (m_dbaPrivs < 0)
            m_dbaPrivs = StandInIsDba(m_c) ? 1 : 0;
        QList<DdlItem> items;
        for (const Row& r : Query(
                 m_c,
                 m_dbaPrivs ? QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM DBA_TAB_PRIVS WHERE "
                                             "OWNER = :P1 AND TABLE_NAME = :P2 AND GRANTOR = :P1 "
                                             "ORDER BY GRANTEE, PRIVILEGE")
                            : QStringLiteral("SELECT PRIVILEGE, GRANTEE, GRANTABLE FROM ALL_TAB_PRIVS WHERE "
                                             "TABLE_SCHEMA = :P1 AND TABLE_NAME = :P2 AND GRANTOR = :P1 "
                                             "ORDER BY GRANTEE, PRIVILEGE"),
                 {m_owner, table}))
            items << DdlItem{QStringLiteral("GRANT"),
                             QStringLiteral("GRANT %1 ON %2 TO %3%4")
                                 .arg(Text(r[0]), StandInQuoted(table), StandInQuoted(Text(r[1])),
                                      Text(r[2]) == QLatin1String("YES")
                                          ? QStringLiteral(" WITH GRANT OPTION")
                                          : QString())};
        return items;
    }

    static QString Literal(const QString& text)
    {
        QString copy = text;
        return copy.replace(QLatin1Char('\''), QStringLiteral("''"));
    }

    TqzConnection& m_c;
    QString m_owner;
    int m_dbaPrivs = -1; // whether DBA_TAB_PRIVS is read; -1 until asked
};

// The database's own permanent tablespaces left out: each other one with its data files.
QStringList TablespaceStatements(TqzConnection& connection)
{
    QStringList statements;
    for (const Row& t :
         Query(connection,
               QStringLiteral("SELECT TABLESPACE_NAME, BIGFILE FROM DBA_TABLESPACES WHERE CONTENTS = "
                              "'PERMANENT' AND TABLESPACE_NAME NOT IN ('SYSTEM', 'SYSAUX') "
                              "ORDER BY TABLESPACE_NAME"))) {
        QStringList files;
        for (const Row& f :
             Query(connection,
                   QStringLiteral("SELECT FILE_NAME, TO_CHAR(BYTES), AUTOEXTENSIBLE, TO_CHAR(MAXBYTES) "
                                  "FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = :P1 ORDER BY FILE_ID"),
                   {Text(t[0])})) {
            QString file = QStringLiteral("'%1' SIZE %2")
                               .arg(Text(f[0]).replace(QLatin1Char('\''), QStringLiteral("''")), Text(f[1]));
            if (Text(f[2]) == QLatin1String("YES"))
                file += QStringLiteral(" AUTOEXTEND ON MAXSIZE ") + Text(f[3]);
            files << file;
        }
        if (files.isEmpty())
            continue;
        statements << QStringLiteral("CREATE %1TABLESPACE %2 DATAFILE %3")
                          .arg(Text(t[1]) == QLatin1String("YES") ? QStringLiteral("BIGFILE ") : QString(),
                               StandInQuoted(Text(t[0])), files.join(QStringLiteral(", ")));
    }
    return statements;
}

// The database links of an owner (PUBLIC: the public ones) as the statements that make them
// again, each password in the stored form IDENTIFIED BY VALUES takes. A link whose password
// the database does not hold cannot be made again: it is reported as a warning and left out.
QStringList LinkStatements(TqzConnection& connection, const QString& owner, const QString& user,
                           TStandInLog& log, const QString& prefix, TDumpCounts& counts)
{
    const bool isPublic = owner == QLatin1String("PUBLIC");
    // Another user's private links are in DBA_DB_LINKS only.
    const QString view =
        isPublic || owner == user ? QStringLiteral("ALL_DB_LINKS") : QStringLiteral("DBA_DB_LINKS");
    QStringList statements;
    for (const Row& l : Query(connection,
                              QStringLiteral("SELECT DB_LINK, USERNAME, HOST FROM %1 WHERE OWNER = :P1 "
                                             "ORDER BY DB_LINK")
                                  .arg(view),
                              {owner})) {
        const QString name = Text(l[0]);
        const QString remote = Text(l[1]);
        QString sql = QStringLiteral("CREATE %1DATABASE LINK %2")
                          .arg(isPublic ? QStringLiteral("PUBLIC ") : QString(), StandInQuoted(name));
        if (remote == QLatin1String("CURRENT_USER")) {
            sql += QStringLiteral(" CONNECT TO CURRENT_USER");
        } else if (!remote.isEmpty()) {
            sample::SampleSession* session = sample::SampleSessionOf(connection.session());
            const QString password = session ? sample::StoredLinkPassword(*session, owner, name) : QString();
            if (!sample::ddl::IsLinkPasswordValues(password)) {
                ++counts.Warnings;
                log.Line(
                    QStringLiteral("%1-00000: database link %2.%3: the database holds no password of it; "
                                   "the link is not exported")
                        .arg(prefix, StandInQuoted(owner), StandInQuoted(name)));
                continue;
            }
            sql += QStringLiteral(" CONNECT TO %1 IDENTIFIED BY VALUES '%2'")
                       .arg(StandInQuoted(remote), password);
        }
        const QString host = Text(l[2]);
        if (!host.isEmpty())
            sql += QStringLiteral(" USING '%1'")
                       .arg(QString(host).replace(QLatin1Char('\''), QStringLiteral("''")));
        statements << sql;
    }
    return statements;
}

// ---- writing ----------------------------------------------------------------------------------

class DumpWriter
{
public:
    explicit DumpWriter(QIODevice& out)
        : m_out(out)
    {
        m_buffer.reserve(2 * kFlushBytes);
    }
    ~DumpWriter() { Flush(); }
    DumpWriter(const DumpWriter&) = delete;
    DumpWriter& operator=(const DumpWriter&) = delete;

    QByteArray& Buffer() { return m_buffer; }
    void Line(const QString& text)
    {
        m_buffer += text.toUtf8();
        m_buffer += '\n';
        Spill();
    }
    void Ddl(const QString& kind, const QString& sql)
    {
        m_buffer += "DDL " + kind.toLatin1() + '\t';
        AppendEscaped(m_buffer, sql);
        m_buffer += '\n';
        Spill();
    }
    void Spill()
    {
        if (m_buffer.size() >= kFlushBytes)
            Flush();
    }
    void Flush()
    {
        if (m_buffer.isEmpty())
            return;
        if (m_out.write(m_buffer) != m_buffer.size())
            m_failed = true;
        m_buffer.truncate(0); // the room stays for the next block
    }
    bool Failed() const { return m_failed; }

private:
    QIODevice& m_out;
    QByteArray m_buffer;
    bool m_failed = false;
};

bool Excluded(const TDumpExportOptions& o, const QString& kind)
{
    return o.Exclude.contains(kind);
}

// The rows of a table; false when its columns cannot be carried (reported as a warning).
qint64 WriteRows(TqzConnection& connection, const QString& owner, const QString& table, DumpWriter& writer,
                 TStandInLog& log, const QString& prefix, TDumpCounts& counts, bool rows)
{
    std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
    statement->prepare(QStringLiteral("SELECT * FROM %1.%2").arg(StandInQuoted(owner), StandInQuoted(table)));
    statement->setFetchLobs(true);
    std::vector<qzdb::BindVariable> none;
    statement->execute(none);
    const std::vector<qzdb::ColumnInfo>& columns = statement->columns();
    std::vector<char> codes;
    QByteArray& out = writer.Buffer();
    out += "COLUMNS";
    for (const qzdb::ColumnInfo& c : columns) {
        const char code = KindCode(c.type);
        codes.push_back(code);
        out += '\t';
        out += code ? code : '?';
        AppendEscaped(out, c.name);
    }
    out += '\n';
    if (std::find(codes.begin(), codes.end(), 0) != codes.end()) {
        ++counts.Warnings;
        log.Line(QStringLiteral("%1-00000: table %2 has columns of a type the sample database cannot export; "
                                "its rows are not exported")
                     .arg(prefix, StandInQuoted(table)));
        return 0;
    }
    if (!rows)
        return 0;
    qint64 done = 0;
    std::vector<Row> batch;
    while (true) {
        batch.clear();
        if (statement->fetch(batch, kBatchRows) == 0)
            break;
        for (const Row& row : batch) {
            out += "ROW";
            for (size_t i = 0; i < row.size(); ++i) {
                out += '\t';
                AppendValue(out, codes[i], row[i]);
            }
            out += '\n';
        }
        done += static_cast<qint64>(batch.size());
        writer.Spill();
    }
    return done;
}

} // namespace

QString StandInQuoted(const QString& name)
{
    QString copy = name;
    return QLatin1Char('"') + copy.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString StandInUser(TqzConnection& connection)
{
    const std::vector<Row> rows = Query(connection, QStringLiteral("SELECT USER FROM DUAL"));
    return rows.empty() ? QString() : Text(rows.front()[0]);
}

QList<QStringList> StandInTextRows(TqzConnection& connection, const QString& sql, const QStringList& values)
{
    QList<QStringList> rows;
    for (const Row& row : Query(connection, sql, values)) {
        QStringList texts;
        for (const QVariant& v : row)
            texts << Text(v);
        rows << texts;
    }
    return rows;
}

bool WriteDump(TqzConnection& connection, const TDumpExportOptions& options, QIODevice& out, TStandInLog& log,
               const QString& prefix, TDumpCounts& counts)
{
    DumpWriter writer(out);
    const QString user = StandInUser(connection);
    // As exp's header: the number of the dump's character set before "EXPORT:".
    const int charset = OracleCharsetId(QStringLiteral("AL32UTF8"));
    writer.Buffer() += '\x03';
    writer.Buffer() += static_cast<char>(charset >> 8);
    writer.Buffer() += static_cast<char>(charset & 0xFF);
    writer.Line(QStringLiteral("EXPORT:V19.00.00"));
    writer.Line(QStringLiteral("D") + user);
    writer.Line(QStringLiteral("R") + options.Mode);

    // The owners in order, each with the tables asked for (empty: all of them).
    QStringList owners = options.Owners;
    QHash<QString, QStringList> onlyTables;
    for (const auto& [owner, table] : options.Tables) {
        const QString o = owner.isEmpty() ? user : owner;
        if (!owners.contains(o))
            owners << o;
        onlyTables[o] << table;
    }
    const bool tableMode = !options.Tables.isEmpty();
    const std::vector<Row> known = Query(connection, QStringLiteral("SELECT USERNAME FROM ALL_USERS"));
    QSet<QString> users;
    for (const Row& r : known)
        users << Text(r[0]);

    // A whole database: its tablespaces first, so that what is stored in them finds them.
    if (options.Mode == QLatin1String("ENTIRE") && !Excluded(options, QStringLiteral("TABLESPACE")))
        for (const QString& sql : TablespaceStatements(connection))
            writer.Ddl(QStringLiteral("TABLESPACE"), sql);
    // and its public database links, which belong to no owner.
    if (options.Mode == QLatin1String("ENTIRE") && !Excluded(options, QStringLiteral("DATABASE_LINK")))
        for (const QString& sql :
             LinkStatements(connection, QStringLiteral("PUBLIC"), user, log, prefix, counts))
            writer.Ddl(QStringLiteral("DATABASE_LINK"), sql);

    QList<QPair<QString, QList<DdlItem>>> deferred; // per owner: keys, views and code after all tables
    for (const QString& owner : owners) {
        if (!users.contains(owner)) {
            ++counts.Warnings;
            log.Line(QStringLiteral("%1-00011: %2 does not exist").arg(prefix, owner));
            continue;
        }
        writer.Line(QStringLiteral("CONNECT ") + owner);
        if (!tableMode && !options.DataPump)
            log.Line(QStringLiteral(". about to export %1's tables via Conventional Path ...").arg(owner));
        OwnerDdl ddl(connection, owner);
        if (!tableMode) {
            if (!Excluded(options, QStringLiteral("DATABASE_LINK")))
                for (const QString& sql : LinkStatements(connection, owner, user, log, prefix, counts))
                    writer.Ddl(QStringLiteral("DATABASE_LINK"), sql);
            if (!Excluded(options, QStringLiteral("SEQUENCE")))
                for (const DdlItem& item : ddl.Sequences(options.Grants))
                    if (!Excluded(options, item.kind))
                        writer.Ddl(item.kind, item.sql);
            if (!Excluded(options, QStringLiteral("TYPE")))
                for (const DdlItem& item : ddl.Code(true, options.Grants))
                    if (!Excluded(options, item.kind))
                        writer.Ddl(item.kind, item.sql);
            // What tables and code rest on: clusters, libraries.
            for (const DdlItem& item : ddl.Clusters() + (Excluded(options, QStringLiteral("LIBRARY"))
                                                             ? QList<DdlItem>()
                                                             : ddl.Libraries(options.Grants)))
                if (!Excluded(options, item.kind))
                    writer.Ddl(item.kind, item.sql);
        }
        const QStringList only = onlyTables.value(owner);
        const QList<TableDdl> tables = ddl.Tables(only, options);
        for (const QString& wanted : only)
            if (std::none_of(tables.begin(), tables.end(),
                             [&](const TableDdl& t) { return t.name == wanted; })) {
                ++counts.Warnings;
                log.Line(QStringLiteral("%1-00011: %2.%3 does not exist").arg(prefix, owner, wanted));
            }
        QStringList names;
        for (const TableDdl& table : tables) {
            names << table.name;
            writer.Line(QStringLiteral("TABLE \"") + table.name + QLatin1Char('"'));
            writer.Ddl(QStringLiteral("TABLE"), table.create);
            const qint64 rows = WriteRows(connection, owner, table.name, writer, log, prefix, counts,
                                          options.Rows && !table.temporary);
            writer.Line(QStringLiteral("ENDTABLE %1").arg(rows));
            for (const DdlItem& item : table.after)
                if (!Excluded(options, item.kind))
                    writer.Ddl(item.kind, item.sql);
            counts.Rows += rows;
            if (options.DataPump)
                log.Line(QStringLiteral(". . exported %1 %2 rows")
                             .arg((StandInQuoted(owner) + QLatin1Char('.') + StandInQuoted(table.name))
                                      .leftJustified(40),
                                  QString::number(rows).rightJustified(10)));
            else
                log.Line(QStringLiteral(". . exporting table %1 %2 rows exported")
                             .arg(table.name.leftJustified(30), QString::number(rows).rightJustified(10)));
        }
        QList<DdlItem> later;
        if (options.Constraints && !Excluded(options, QStringLiteral("CONSTRAINT")) &&
            !Excluded(options, QStringLiteral("REF_CONSTRAINT")))
            later += ddl.ForeignKeys(names);
        if (!tableMode)
            for (const DdlItem& item : ddl.Synonyms() + ddl.Code(false, options.Grants) +
                                           (Excluded(options, QStringLiteral("MATERIALIZED_VIEW"))
                                                ? QList<DdlItem>()
                                                : ddl.MaterializedViews(options.Grants)))
                if (!Excluded(options, item.kind) &&
                    !(item.kind == QLatin1String("SOURCE") && Excluded(options, QStringLiteral("PROCEDURE"))))
                    later << item;
        deferred << qMakePair(owner, later);
        if (writer.Failed())
            break;
    }
    for (const auto& [owner, items] : deferred) {
        if (items.isEmpty())
            continue;
        writer.Line(QStringLiteral("CONNECT ") + owner);
        for (const DdlItem& item : items)
            writer.Ddl(item.kind, item.sql);
    }
    writer.Line(QStringLiteral("EXIT"));
    writer.Flush();
    if (writer.Failed()) {
        ++counts.Errors;
        log.Line(QStringLiteral("%1-00002: error in writing to export file").arg(prefix));
        return false;
    }
    return true;
}

// ---- restoring --------------------------------------------------------------------------------

namespace {

// The first line: "EXPORT:" after the number of a UTF-8 character set (or, from an earlier
// stand-in, without one).
bool IsUtf8DumpHeader(const QByteArray& line)
{
    if (line.startsWith("EXPORT:"))
        return true;
    if (line.size() < 3 || line.mid(3, 7) != "EXPORT:")
        return false;
    const int id = (static_cast<uchar>(line[1]) << 8) | static_cast<uchar>(line[2]);
    const QString name = OracleCharsetName(id);
    return !name.isEmpty() && CodecOfOracleCharset(name) == "UTF-8";
}

// The lines of a dump, read from the device in large blocks; a line may be of any length.
class DumpLineReader
{
public:
    explicit DumpLineReader(QIODevice& in)
        : m_in(in)
    {
    }

    // The next line without its '\n'; false at the end. The line lives until the next call.
    // `complete`: the line ends with a '\n' (the last line of a cut file does not).
    bool Next(QByteArrayView& line, bool& complete)
    {
        complete = true;
        while (true) {
            const char* const begin = m_buffer.constData() + m_pos;
            const qsizetype left = m_buffer.size() - m_pos;
            if (const void* newline =
                    left > 0 ? std::memchr(begin, '\n', static_cast<size_t>(left)) : nullptr) {
                const qsizetype length = static_cast<const char*>(newline) - begin;
                line = QByteArrayView(begin, length);
                m_pos += length + 1;
                return true;
            }
            if (m_atEnd) {
                if (left == 0)
                    return false;
                line = QByteArrayView(begin, left);
                m_pos = m_buffer.size();
                complete = false;
                return true;
            }
            Fill();
        }
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;

    // Keeps the unfinished line at the front and reads a block after it.
    void Fill()
    {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + kBlock);
        const qint64 got = m_in.read(m_buffer.data() + kept, kBlock);
        m_buffer.resize(kept + (got > 0 ? got : 0));
        m_atEnd = got <= 0;
    }

    QIODevice& m_in;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
};

// The words of a statement, blanks and comments left out, read from the front.
class DdlWords
{
public:
    explicit DdlWords(const QString& sql)
        : m_sql(sql)
    {
        for (const SqlToken& t : LexSql(sql)) {
            m_whole = m_whole && !t.unterminated;
            if (!t.isTrivia())
                m_tokens << t;
        }
    }

    // No ";" outside literals and nothing left open: one statement.
    bool Single() const
    {
        return m_whole && std::none_of(m_tokens.begin(), m_tokens.end(), [&](const SqlToken& t) {
                   return t.kind == SqlTokenKind::Operator && Text(t) == QLatin1String(";");
               });
    }
    bool Whole() const { return m_whole; }
    bool End() const { return m_at == m_tokens.size(); }

    bool Word(const char* word)
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::Identifier ||
            Text(m_tokens[m_at]).compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        ++m_at;
        return true;
    }
    bool Op(const char* op)
    {
        if (!IsOp(op))
            return false;
        ++m_at;
        return true;
    }
    bool IsOp(const char* op) const
    {
        return !End() && m_tokens[m_at].kind == SqlTokenKind::Operator &&
               Text(m_tokens[m_at]) == QLatin1String(op);
    }
    // A name, as the dictionary holds it.
    bool Part(QString& name)
    {
        if (End())
            return false;
        const SqlToken& t = m_tokens[m_at];
        if (t.kind == SqlTokenKind::QuotedIdentifier)
            name = SqlQuotedValue(Text(t));
        else if (t.kind == SqlTokenKind::Identifier)
            name = Text(t).toString().toUpper();
        else
            return false;
        ++m_at;
        return true;
    }
    // A name of one part: the object is the current schema's.
    bool Name(QString& name) { return Part(name) && !IsOp("."); }
    bool Number()
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::Number)
            return false;
        ++m_at;
        return true;
    }
    bool String()
    {
        if (End() || m_tokens[m_at].kind != SqlTokenKind::String)
            return false;
        ++m_at;
        return true;
    }
    // "(" through its ")".
    bool Parens()
    {
        if (!IsOp("("))
            return false;
        int depth = 0;
        for (; m_at < m_tokens.size(); ++m_at) {
            if (IsOp("("))
                ++depth;
            else if (IsOp(")") && --depth == 0) {
                ++m_at;
                return true;
            }
        }
        return false;
    }
    // On to the word `word` outside parentheses, past it.
    bool SkipTo(const char* word)
    {
        int depth = 0;
        for (; m_at < m_tokens.size(); ++m_at) {
            if (IsOp("("))
                ++depth;
            else if (IsOp(")"))
                --depth;
            else if (depth == 0 && Word(word))
                return true;
        }
        return false;
    }

private:
    QStringView Text(const SqlToken& t) const { return QStringView(m_sql).sliced(t.start, t.length); }

    const QString& m_sql;
    QList<SqlToken> m_tokens;
    qsizetype m_at = 0;
    bool m_whole = true;
};

class Restorer
{
public:
    Restorer(TqzConnection& connection, const TDumpImportOptions& options, TStandInLog& log,
             const QString& prefix, TDumpCounts& counts)
        : m_c(connection)
        , m_o(options)
        , m_log(log)
        , m_prefix(prefix)
        , m_counts(counts)
    {
    }

    bool Run(QIODevice& in)
    {
        DumpLineReader reader(in);
        QByteArrayView line;
        bool complete = true;
        bool header = false;
        bool ended = false;
        while (reader.Next(line, complete)) {
            if (++m_line == 1) {
                header = IsUtf8DumpHeader(line.toByteArray());
                if (!header)
                    break;
                continue;
            }
            if (line == QByteArrayView("EXIT")) {
                ended = true;
                break;
            }
            if (!complete)
                break; // the file is cut inside this line: nothing of it is taken
            Take(line);
        }
        if (!header) { // an empty file has no header either
            ++m_counts.Errors;
            if (m_o.DataPump) {
                m_log.Line(QStringLiteral("ORA-39000: bad dump file"));
                m_log.Line(QStringLiteral("ORA-31619: invalid dump file"));
            } else
                m_log.Line(QStringLiteral("%1-00010: not a valid export file, header failed verification")
                               .arg(m_prefix));
            return false;
        }
        if (!ended) {
            EndedEarly();
            return false;
        }
        FinishTable();
        if (!m_o.SqlFile)
            m_c.commit();
        return true;
    }

private:
    void Take(QByteArrayView row)
    {
        if (row.startsWith("ROW\t") || row == QByteArrayView("ROW")) {
            if (!m_inRows) {
                Damaged(QStringLiteral("line %1: a row outside a table's rows").arg(m_line));
                return;
            }
            ++m_rowLines;
            if (m_rowsWanted)
                AddRow(row.size() > 3 ? row.sliced(4) : QByteArrayView(""));
            return;
        }
        if (!row.isValidUtf8()) {
            Damaged(QStringLiteral("line %1 holds bytes that are not AL32UTF8").arg(m_line));
            return;
        }
        const QByteArray line = row.toByteArray();
        if (line.startsWith("CONNECT ")) {
            FinishTable();
            m_owner = QString::fromUtf8(line.mid(8)).trimmed();
            m_target = m_o.Remap.value(m_owner, m_owner);
            m_ownerWanted = m_o.FromUsers.isEmpty() || m_o.FromUsers.contains(m_owner);
            if (m_ownerWanted && !m_o.SqlFile) {
                try {
                    Execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = ") + StandInQuoted(m_target));
                } catch (const EDatabaseError& e) {
                    Error(e.message());
                    m_ownerWanted = false;
                }
            }
            if (m_ownerWanted && !m_o.DataPump)
                m_log.Line(QStringLiteral(". importing %1's objects into %2").arg(m_owner, m_target));
            return;
        }
        if (line.startsWith("TABLE ")) {
            FinishTable();
            QByteArray name = line.mid(6);
            if (name.startsWith('"'))
                name.remove(0, 1);
            if (name.endsWith('"'))
                name.chop(1);
            m_table = QString::fromUtf8(name);
            m_objects[m_owner].insert(m_table);
            m_inTable = m_ownerWanted && (m_o.Tables.isEmpty() || m_o.Tables.contains(m_table));
            m_tableCreated = false;
            return;
        }
        if (line.startsWith("DDL ")) {
            const qsizetype tab = line.indexOf('\t');
            if (tab < 0) {
                Damaged(QStringLiteral("line %1: a DDL line without its statement").arg(m_line));
                return;
            }
            const QString kind = QString::fromLatin1(line.mid(4, tab - 4));
            const QString sql = Unescaped(QByteArrayView(line).sliced(tab + 1));
            Ddl(kind, sql);
            return;
        }
        if (line.startsWith("COLUMNS")) {
            if (m_inRows) {
                Damaged(QStringLiteral("line %1: a second list of columns for table %2")
                            .arg(m_line)
                            .arg(StandInQuoted(m_table)));
                DiscardRows();
                m_rowsWanted = false;
                return;
            }
            m_inRows = true;
            m_rowLines = 0;
            m_rowsRefused = 0;
            if (m_inTable)
                PrepareInsert(line);
            return;
        }
        if (line.startsWith("ENDTABLE")) {
            bool ok = false;
            const qint64 said = line.mid(8).trimmed().toLongLong(&ok);
            if (m_inRows && (!ok || said != m_rowLines)) {
                Damaged(QStringLiteral("table %1: the export file holds %2 rows where its end says %3")
                            .arg(StandInQuoted(m_table))
                            .arg(m_rowLines)
                            .arg(QString::fromUtf8(line.mid(8).trimmed())));
                DiscardRows();
            }
            FinishRows();
            m_inRows = false;
            return;
        }
        if (m_line <= 3 && (line.startsWith('D') || line.startsWith('R')))
            return; // the exporting user and what was chosen
        Damaged(QStringLiteral("line %1: %2").arg(m_line).arg(QString::fromUtf8(line.left(200))));
    }

    // A cut file: what was read of the table being loaded is not kept.
    void EndedEarly()
    {
        const bool loading = m_insert != nullptr;
        const QString table = StandInQuoted(m_target) + QLatin1Char('.') + StandInQuoted(m_table);
        const qint64 read = m_rows + m_pending;
        DiscardRows();
        ++m_counts.Errors;
        if (m_o.DataPump) {
            if (loading)
                m_log.Line(
                    QStringLiteral("ORA-31693: Table data object %1 failed to load/unload and is being "
                                   "skipped due to error:")
                        .arg(table));
            m_log.Line(QStringLiteral("ORA-39059: dump file set is incomplete"));
        } else
            m_log.Line(QStringLiteral("%1-00009: abnormal end of export file").arg(m_prefix));
        if (loading)
            m_log.Line(
                QStringLiteral(". . table %1: the export file ends within its rows; the %2 rows read of it "
                               "were rolled back")
                    .arg(table)
                    .arg(read));
    }

    // The table's rows read so far are rolled back; the rows after them are not inserted.
    void DiscardRows()
    {
        if (!m_insert)
            return;
        m_insert.reset();
        for (qzdb::BindVariable& b : m_binds)
            b.values.clear();
        m_pending = 0;
        m_rows = 0;
        m_c.rollback();
    }

    // A line or row the export does not write: reported, never taken.
    void Damaged(const QString& what)
    {
        ++m_counts.Errors;
        m_log.Line(
            m_o.DataPump
                ? QStringLiteral("ORA-39000: bad dump file")
                : QStringLiteral("%1-00008: unrecognized statement in the export file:").arg(m_prefix));
        m_log.Line(QStringLiteral("  ") + what);
    }

    // Whether the statement is one the export writes for its kind, for an object of the
    // schema it goes into; the name of an object it creates is added to the owner's.
    bool AsExported(const QString& kind, const QString& sql)
    {
        DdlWords w(sql);
        QSet<QString>& objects = m_objects[m_owner];
        QString name;
        QString other;
        const auto ours = [&](const QString& n) { return objects.contains(n); };
        const auto created = [&] {
            objects.insert(name);
            return true;
        };
        if (kind == QLatin1String("SOURCE") || kind == QLatin1String("TYPE")) {
            if (!w.Whole() || !w.Word("CREATE") || !w.Word("OR") || !w.Word("REPLACE"))
                return false;
            if (!w.Word("EDITIONABLE"))
                w.Word("NONEDITIONABLE");
            if (kind == QLatin1String("TYPE") || w.Word("TYPE")) {
                if (kind == QLatin1String("TYPE") && !w.Word("TYPE"))
                    return false;
                const bool body = w.Word("BODY");
                return w.Name(name) && (body ? ours(name) : created());
            }
            if (w.Word("PACKAGE")) {
                const bool body = w.Word("BODY");
                return w.Name(name) && (body ? ours(name) : created());
            }
            if (w.Word("PROCEDURE") || w.Word("FUNCTION"))
                return w.Name(name) && created();
            if (!w.Word("TRIGGER") || !w.Name(name) || !w.SkipTo("ON"))
                return false;
            // On a table of the schema, or on the schema; never on the database or another schema.
            if (w.Word("SCHEMA"))
                return created();
            if (w.Word("DATABASE") || !w.Part(other))
                return false;
            if (w.Op(".") && (other != m_target || !w.Part(other)))
                return false;
            return created();
        }
        if (kind == QLatin1String("JAVA_SOURCE"))
            // What follows AS is Java, not SQL.
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("AND") &&
                   w.Word("COMPILE") && w.Word("JAVA") && w.Word("SOURCE") && w.Word("NAMED") &&
                   w.Name(name) && w.Word("AS") && created();
        if (!w.Single())
            return false;
        const auto tablespace = [&] { return !w.Word("TABLESPACE") || w.Name(other); };
        if (kind == QLatin1String("TABLESPACE")) {
            if (!w.Word("CREATE"))
                return false;
            w.Word("BIGFILE");
            if (!w.Word("TABLESPACE") || !w.Name(name) || !w.Word("DATAFILE"))
                return false;
            do {
                if (!w.String() || !w.Word("SIZE") || !w.Number())
                    return false;
                if (w.Word("AUTOEXTEND") && (!w.Word("ON") || !w.Word("MAXSIZE") || !w.Number()))
                    return false;
            } while (w.Op(","));
            return w.End();
        }
        if (kind == QLatin1String("CLUSTER")) {
            if (!w.Word("CREATE"))
                return false;
            if (w.Word("INDEX"))
                return w.Name(name) && w.Word("ON") && w.Word("CLUSTER") && w.Name(other) && ours(other) &&
                       tablespace() && w.End() && created();
            if (!w.Word("CLUSTER") || !w.Name(name) || !w.Parens() || (w.Word("SIZE") && !w.Number()))
                return false;
            if (w.Word("HASHKEYS")) {
                if (!w.Number())
                    return false;
                // HASH IS a key column or a function of the key columns.
                if (w.Word("HASH") && (!w.Word("IS") || !w.Part(other) || (w.IsOp("(") && !w.Parens())))
                    return false;
            }
            return tablespace() && w.End() && created();
        }
        if (kind == QLatin1String("DATABASE_LINK")) {
            // A public link stands before the owners, a private one among its owner's objects.
            if (!w.Word("CREATE") || w.Word("PUBLIC") != m_owner.isEmpty() || !w.Word("DATABASE") ||
                !w.Word("LINK") || !w.Name(name))
                return false;
            if (w.Word("CONNECT") && (!w.Word("TO") || (!w.Word("CURRENT_USER") &&
                                                        (!w.Name(other) || !w.Word("IDENTIFIED") ||
                                                         !w.Word("BY") || !w.Word("VALUES") || !w.String()))))
                return false;
            return (!w.Word("USING") || w.String()) && w.End();
        }
        if (kind == QLatin1String("LIBRARY"))
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("LIBRARY") &&
                   w.Name(name) && w.Word("AS") && w.String() && w.End() && created();
        if (kind == QLatin1String("SYNONYM")) {
            if (!w.Word("CREATE") || !w.Word("SYNONYM") || !w.Name(name) || !w.Word("FOR") ||
                !w.Part(other) || (w.Op(".") && !w.Part(other)))
                return false;
            if (w.Op("@"))
                do {
                    if (!w.Part(other))
                        return false;
                } while (w.Op("."));
            return w.End() && created();
        }
        if (kind == QLatin1String("MATERIALIZED_VIEW")) {
            if (!w.Word("CREATE") || !w.Word("MATERIALIZED") || !w.Word("VIEW") || !w.Name(name))
                return false;
            static const char* const clauses[] = {"BUILD", "IMMEDIATE", "REFRESH", "FAST",   "COMPLETE",
                                                  "FORCE", "ON",        "DEMAND",  "COMMIT", "NEVER",
                                                  "FOR",   "UPDATE",    "ENABLE",  "QUERY",  "REWRITE"};
            while (!w.Word("AS")) {
                if (w.Word("TABLESPACE")) {
                    if (!w.Name(other))
                        return false;
                } else if (std::none_of(std::begin(clauses), std::end(clauses),
                                        [&](const char* word) { return w.Word(word); }))
                    return false;
            }
            return created();
        }
        if (kind == QLatin1String("SEQUENCE"))
            return w.Word("CREATE") && w.Word("SEQUENCE") && w.Name(name) && created();
        if (kind == QLatin1String("VIEW"))
            return w.Word("CREATE") && w.Word("OR") && w.Word("REPLACE") && w.Word("FORCE") &&
                   w.Word("VIEW") && w.Name(name) && w.Word("AS") && created();
        if (kind == QLatin1String("TABLE")) {
            if (!w.Word("CREATE") || (w.Word("GLOBAL") && !w.Word("TEMPORARY")) || !w.Word("TABLE") ||
                !w.Name(name) || name != m_table || !w.Parens())
                return false;
            if (w.Word("ON"))
                return w.Word("COMMIT") && (w.Word("PRESERVE") || w.Word("DELETE")) && w.Word("ROWS") &&
                       w.End();
            if (w.Word("CLUSTER"))
                return w.Name(other) && ours(other) && w.Parens() && w.End();
            if (!tablespace())
                return false;
            if (w.Word("PARTITION")) {
                if (!w.Word("BY") || !w.Part(other) || !w.Parens())
                    return false;
                if (w.Word("SUBPARTITION") && (!w.Word("BY") || !w.Part(other) || !w.Parens() ||
                                               (w.Word("SUBPARTITIONS") && !w.Number())))
                    return false;
                return w.Parens() && w.End();
            }
            return w.End() || (w.Word("ORGANIZATION") && w.Word("INDEX") && w.End());
        }
        if (kind == QLatin1String("INDEX")) {
            if (!w.Word("CREATE"))
                return false;
            if (!w.Word("UNIQUE"))
                w.Word("BITMAP");
            if (!w.Word("INDEX") || !w.Name(name) || !w.Word("ON") || !w.Name(other) || other != m_table ||
                !w.Parens())
                return false;
            w.Word("REVERSE");
            if (!tablespace())
                return false;
            w.Word("LOCAL");
            return w.End();
        }
        if (kind == QLatin1String("CONSTRAINT") || kind == QLatin1String("REF_CONSTRAINT")) {
            if (!w.Word("ALTER") || !w.Word("TABLE") || !w.Name(name) || !ours(name) || !w.Word("ADD"))
                return false;
            if (kind == QLatin1String("CONSTRAINT"))
                return true;
            if (w.Word("CONSTRAINT") && !w.Name(other))
                return false;
            if (!w.Word("FOREIGN") || !w.Word("KEY") || !w.Parens() || !w.Word("REFERENCES") ||
                !w.Part(other) || (w.Op(".") && !w.Part(other)) || !w.Parens())
                return false;
            if (w.Word("ON") &&
                !(w.Word("DELETE") && (w.Word("CASCADE") || (w.Word("SET") && w.Word("NULL")))))
                return false;
            w.Word("DISABLE");
            return w.End();
        }
        if (kind == QLatin1String("COMMENT")) {
            if (!w.Word("COMMENT") || !w.Word("ON"))
                return false;
            if (w.Word("TABLE") || (w.Word("MATERIALIZED") && w.Word("VIEW"))) {
                if (!w.Name(name))
                    return false;
            } else if (!w.Word("COLUMN") || !w.Part(name) || !w.Op(".") || !w.Name(other))
                return false;
            return ours(name) && w.Word("IS") && w.String() && w.End();
        }
        if (kind == QLatin1String("GRANT")) {
            if (!w.Word("GRANT"))
                return false;
            // Object privileges: words and commas up to ON.
            bool any = false;
            while (!w.Word("ON")) {
                if (!w.Part(other) && !w.Op(","))
                    return false;
                any = true;
            }
            if (!any || !w.Name(name) || !ours(name) || !w.Word("TO") || !w.Name(other))
                return false;
            return w.End() || (w.Word("WITH") && w.Word("GRANT") && w.Word("OPTION") && w.End());
        }
        return false;
    }

    void Ddl(const QString& kind, const QString& sql)
    {
        // Tablespaces and public database links come before the owners; a whole-database
        // import creates them.
        const bool tablespace = kind == QLatin1String("TABLESPACE");
        if (tablespace && !m_owner.isEmpty()) {
            Damaged(QStringLiteral("line %1: a tablespace among an owner's objects").arg(m_line));
            return;
        }
        const bool ownerless = tablespace || (kind == QLatin1String("DATABASE_LINK") && m_owner.isEmpty());
        if (ownerless ? !m_o.FromUsers.isEmpty() || !m_o.Tables.isEmpty() : !m_ownerWanted)
            return;
        if (!AsExported(kind, sql)) {
            Damaged(QStringLiteral("line %1: DDL %2 %3").arg(m_line).arg(kind, sql.left(300)));
            if (kind == QLatin1String("TABLE") && m_inTable) {
                m_tableSkipped = true; // its rows and what belongs to it are not imported
                m_rowsWanted = false;
            }
            return;
        }
        if (m_o.Exclude.contains(kind))
            return;
        if (m_o.DataOnly && !m_o.SqlFile) {
            // The rows go into the table there is.
            if (kind == QLatin1String("TABLE") && m_inTable) {
                m_tableSkipped = false;
                m_rowsWanted = m_o.Rows;
            }
            return;
        }
        const bool tableLevel = kind == QLatin1String("TABLE") || kind == QLatin1String("INDEX") ||
                                kind == QLatin1String("COMMENT") || kind == QLatin1String("GRANT");
        // Table mode: only the named tables and what belongs to them.
        if (!m_o.Tables.isEmpty() && (!tableLevel || !m_inTable) && kind != QLatin1String("REF_CONSTRAINT"))
            return;
        if (kind == QLatin1String("REF_CONSTRAINT") && !m_o.Tables.isEmpty() && !ForTable(sql))
            return;
        if ((kind == QLatin1String("INDEX") && !m_o.Indexes) ||
            ((kind == QLatin1String("REF_CONSTRAINT") || kind == QLatin1String("CONSTRAINT")) &&
             !m_o.Constraints) ||
            (kind == QLatin1String("GRANT") && !m_o.Grants))
            return;
        if (kind != QLatin1String("TABLE") && m_inTable && !m_tableCreated && m_tableSkipped)
            return; // a table left as it was keeps its own indexes and comments
        if (m_o.SqlFile) {
            WriteSql(kind, sql);
            if (kind == QLatin1String("TABLE"))
                m_tableCreated = true;
            return;
        }
        if (kind == QLatin1String("TABLE")) {
            CreateTable(sql);
            return;
        }
        try {
            if (kind == QLatin1String("DATABASE_LINK") && !m_owner.isEmpty())
                CreatePrivateLink(sql);
            else
                Execute(sql);
        } catch (const EDatabaseError& e) {
            // What exists already is kept as it is when the import was told to go on (IGNORE=Y)
            // or when its table was there before.
            // ORA-01543: the tablespace exists; ORA-02011: the database link does.
            const bool exists = e.errorCode() == 955 || e.errorCode() == 1543 || e.errorCode() == 2011;
            if (exists && (!m_o.ReportCreateErrors || m_tableExisted))
                return;
            if (exists && m_o.DataPump) {
                ++m_counts.Errors;
                m_log.Line(QStringLiteral("ORA-31684: Object type %1:%2 already exists")
                               .arg(kind, sql.section(QLatin1Char('"'), 1, 1)));
                return;
            }
            // Grants to users this database lacks and the like: the object stays without them.
            if (kind == QLatin1String("GRANT")) {
                ++m_counts.Warnings;
                m_log.Line(QStringLiteral("%1-00017: following statement failed with ORACLE error %2:")
                               .arg(m_prefix)
                               .arg(e.errorCode()));
                m_log.Line(QStringLiteral(" \"%1\"").arg(sql.left(200)));
                m_log.Line(e.message());
                return;
            }
            Failed(sql, e);
        }
    }

    bool ForTable(const QString& sql) const
    {
        return sql.startsWith(QStringLiteral("ALTER TABLE ") + StandInQuoted(m_table) + QLatin1Char(' ')) ||
               std::any_of(m_o.Tables.begin(), m_o.Tables.end(), [&](const QString& t) {
                   return sql.startsWith(QStringLiteral("ALTER TABLE ") + StandInQuoted(t) +
                                         QLatin1Char(' '));
               });
    }

    void WriteSql(const QString& kind, const QString& sql)
    {
        QString text = QStringLiteral("-- new object type path: %1\n").arg(kind);
        QString body = MaskSqlSecrets(sql, SqlSecretMask::Stars);
        // Object names qualified by their owner, as impdp writes them.
        if (kind == QLatin1String("TABLE")) {
            const QString head = QStringLiteral("CREATE TABLE ") + StandInQuoted(m_table);
            if (body.startsWith(head))
                body = QStringLiteral("CREATE TABLE ") + StandInQuoted(m_target) + QLatin1Char('.') +
                       StandInQuoted(m_table) + body.mid(head.size());
        }
        text += body;
        const bool code = kind == QLatin1String("SOURCE") || kind == QLatin1String("TYPE") ||
                          kind == QLatin1String("JAVA_SOURCE");
        text += code ? QStringLiteral("\n/\n") : QStringLiteral(";\n");
        m_o.SqlFile->write(text.toUtf8());
    }

    void CreateTable(const QString& sql)
    {
        m_tableSkipped = false;
        m_tableExisted = false;
        m_rowsWanted = m_o.Rows;
        try {
            Execute(sql);
            m_tableCreated = true;
            return;
        } catch (const EDatabaseError& e) {
            if (e.errorCode() != 955) {
                Failed(sql, e);
                m_tableSkipped = true;
                m_rowsWanted = false;
                return;
            }
            // The table is there already.
            m_tableExisted = true;
            const QString action = m_o.TableExists;
            const QString name = StandInQuoted(m_table);
            if (action == QLatin1String("SKIP")) {
                m_tableSkipped = true;
                m_rowsWanted = false;
                if (m_o.DataPump) {
                    ++m_counts.Errors;
                    m_log.Line(QStringLiteral(
                                   "ORA-39151: Table %1.%2 exists. All dependent metadata and data will be "
                                   "skipped due to table_exists_action of skip")
                                   .arg(StandInQuoted(m_target), name));
                } else if (m_o.ReportCreateErrors)
                    Failed(sql, e);
                else
                    m_log.Line(QStringLiteral(". . skipping table %1: it exists").arg(m_table));
                return;
            }
            try {
                if (action == QLatin1String("TRUNCATE"))
                    Execute(QStringLiteral("TRUNCATE TABLE ") + name);
                else if (action == QLatin1String("REPLACE")) {
                    Execute(QStringLiteral("DROP TABLE ") + name +
                            QStringLiteral(" CASCADE CONSTRAINTS PURGE"));
                    Execute(sql);
                    m_tableCreated = true;
                }
            } catch (const EDatabaseError& again) {
                Failed(sql, again);
                m_tableSkipped = true;
                m_rowsWanted = false;
            }
        }
    }

    void PrepareInsert(const QByteArray& line)
    {
        m_codes.clear();
        QStringList names;
        const QList<QByteArray> parts = line.split('\t');
        bool damaged = false;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            // Each column is its kind's letter and its name: an empty one is no column.
            damaged = damaged || parts[i].size() < 2;
            m_codes.push_back(parts[i].isEmpty() ? 'S' : parts[i].at(0));
            names << (parts[i].isEmpty() ? QString() : Unescaped(QByteArrayView(parts[i]).sliced(1)));
        }
        m_rows = 0;
        m_rejected = 0;
        if (damaged) {
            Error(QStringLiteral("%1-00009: abnormal end of export file").arg(m_prefix));
            m_rowsWanted = false;
            return;
        }
        if (!m_rowsWanted || m_o.SqlFile)
            return;
        if (std::find(m_codes.begin(), m_codes.end(), '?') != m_codes.end()) {
            m_rowsWanted = false;
            return;
        }
        QStringList binds;
        m_binds.clear();
        for (qsizetype i = 0; i < names.size(); ++i) {
            binds << QStringLiteral(":C%1").arg(i + 1);
            qzdb::BindVariable bind;
            bind.name = QStringLiteral("C%1").arg(i + 1);
            bind.type = BindType(m_codes[static_cast<size_t>(i)]);
            bind.values.reserve(kBatchRows);
            m_binds.push_back(std::move(bind));
        }
        m_insert = m_c.session()->createStatement();
        QStringList quoted;
        for (const QString& n : names)
            quoted << StandInQuoted(n);
        m_insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(StandInQuoted(m_table), quoted.join(QStringLiteral(", ")),
                                   binds.join(QStringLiteral(", "))));
        m_pending = 0;
    }

    void AddRow(QByteArrayView fields)
    {
        if (!m_insert)
            return;
        if (!fields.isValidUtf8()) {
            RefuseRow(QStringLiteral("holds bytes that are not AL32UTF8"));
            return;
        }
        // Each column's values hold the m_pending rows before this one.
        const size_t count = m_binds.size();
        size_t column = 0;
        const char* from = fields.data();
        const char* const end = from + fields.size();
        QString fault;
        while (true) {
            const char* tab =
                from != end
                    ? static_cast<const char*>(std::memchr(from, '\t', static_cast<size_t>(end - from)))
                    : nullptr;
            const char* const stop = tab ? tab : end;
            const QByteArrayView field(from, stop - from);
            if (column < count) {
                if (!ValueReadable(m_codes[column], field)) {
                    fault = QStringLiteral("cannot read its value of column %1").arg(column + 1);
                    break;
                }
                m_binds[column].values.push_back(ParsedValue(m_codes[column], field));
            }
            ++column;
            if (!tab)
                break;
            from = tab + 1;
        }
        if (fault.isEmpty() && column != count)
            fault = QStringLiteral("has %1 fields for %2 columns").arg(column).arg(count);
        if (!fault.isEmpty()) {
            for (size_t i = 0; i < qMin(column, count); ++i)
                m_binds[i].values.pop_back();
            RefuseRow(fault);
            return;
        }
        if (++m_pending >= kBatchRows)
            InsertPending();
    }

    // A row that cannot be read as the export wrote it is not inserted, never padded.
    void RefuseRow(const QString& fault)
    {
        ++m_rowsRefused;
        Damaged(QStringLiteral("row %1 of table %2 %3; the row is not imported")
                    .arg(m_rowLines)
                    .arg(StandInQuoted(m_table), fault));
    }

    // Array inserts; a row that fails is reported and the rest go on.
    void InsertPending()
    {
        int from = 0;
        int dropped = 0; // rows taken off the front of the values
        while (from < m_pending) {
            const int count = m_pending - from;
            // The rows not done yet, in place: the rows before them are not needed again.
            for (qzdb::BindVariable& b : m_binds)
                b.values.erase(b.values.begin(), b.values.begin() + (from - dropped));
            dropped = from;
            try {
                m_insert->execute(m_binds, count);
                m_rows += count;
                break;
            } catch (const EDatabaseError& e) {
                const int done = qMax(0, e.rowIndex());
                m_rows += done;
                ++m_rejected;
                ++m_counts.Errors;
                if (m_rejected <= 10) {
                    m_log.Line(QStringLiteral("%1-00019: row rejected due to ORACLE error %2")
                                   .arg(m_prefix)
                                   .arg(e.errorCode()));
                    m_log.Line(QStringLiteral("%1-00003: ORACLE error %2 encountered")
                                   .arg(m_prefix)
                                   .arg(e.errorCode()));
                    m_log.Line(e.message());
                }
                from += done + 1;
            }
        }
        for (qzdb::BindVariable& b : m_binds)
            b.values.clear();
        m_pending = 0;
    }

    void FinishRows()
    {
        if (!m_inTable)
            return;
        if (m_insert) {
            InsertPending();
            m_insert.reset();
            m_c.commit();
        }
        if (!m_o.SqlFile && !m_tableSkipped) {
            m_counts.Rows += m_rows;
            if (m_o.DataPump)
                m_log.Line(QStringLiteral(". . imported %1 %2 rows")
                               .arg((StandInQuoted(m_target) + QLatin1Char('.') + StandInQuoted(m_table))
                                        .leftJustified(40),
                                    QString::number(m_rows).rightJustified(10)));
            else
                m_log.Line(QStringLiteral(". . importing table %1 %2 rows imported")
                               .arg(StandInQuoted(m_table).leftJustified(30),
                                    QString::number(m_rows).rightJustified(10)));
        }
        m_rowsWanted = false;
    }

    void FinishTable()
    {
        if (m_insert)
            FinishRows();
        m_inTable = false;
        m_tableSkipped = false;
    }

    void Execute(const QString& sql)
    {
        std::unique_ptr<qzdb::Statement> statement = m_c.session()->createStatement();
        statement->prepare(sql);
        std::vector<qzdb::BindVariable> none;
        statement->execute(none);
    }

    // A private link is made in the schema of whoever creates it: in another schema than the
    // importer's, the owner creates it.
    void CreatePrivateLink(const QString& sql)
    {
        if (m_user.isEmpty())
            m_user = StandInUser(m_c);
        if (m_target == m_user) {
            Execute(sql);
            return;
        }
        sample::SampleSession* session = sample::SampleSessionOf(m_c.session());
        if (!session)
            throw EDatabaseError::ora(1031, QStringLiteral("insufficient privileges"));
        sample::RunDdlAsOwner(*session, m_target, sql);
    }

    void Failed(const QString& unmasked, const EDatabaseError& e)
    {
        const QString sql = MaskSqlSecrets(unmasked, SqlSecretMask::Stars);
        ++m_counts.Errors;
        if (m_o.DataPump) {
            m_log.Line(QStringLiteral("ORA-39083: Object failed to create with error:"));
            m_log.Line(e.message());
            m_log.Line(QStringLiteral("Failing sql is:"));
            m_log.Line(QString(sql).left(400).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return;
        }
        m_log.Line(QStringLiteral("%1-00017: following statement failed with ORACLE error %2:")
                       .arg(m_prefix)
                       .arg(e.errorCode()));
        m_log.Line(QStringLiteral(" \"%1\"").arg(sql.left(400).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        m_log.Line(e.message());
    }

    void Error(const QString& text)
    {
        ++m_counts.Errors;
        m_log.Line(text);
    }

    TqzConnection& m_c;
    const TDumpImportOptions& m_o;
    TStandInLog& m_log;
    QString m_prefix;
    TDumpCounts& m_counts;

    QString m_user; // the importing user, once asked
    QString m_owner;
    QString m_target;
    bool m_ownerWanted = false;
    QString m_table;
    bool m_inTable = false;
    bool m_tableCreated = false;
    bool m_tableSkipped = false;
    bool m_tableExisted = false;
    bool m_rowsWanted = false;
    bool m_inRows = false; // between a table's COLUMNS and its ENDTABLE
    qint64 m_line = 0;
    qint64 m_rowLines = 0; // the table's ROW lines so far
    qint64 m_rowsRefused = 0;
    QHash<QString, QSet<QString>> m_objects; // per owner of the dump: the objects it holds so far
    std::vector<char> m_codes;
    std::vector<qzdb::BindVariable> m_binds;
    std::unique_ptr<qzdb::Statement> m_insert;
    int m_pending = 0;
    qint64 m_rows = 0;
    qint64 m_rejected = 0;
};

} // namespace

bool RestoreDump(TqzConnection& connection, QIODevice& in, const TDumpImportOptions& options,
                 TStandInLog& log, const QString& prefix, TDumpCounts& counts)
{
    Restorer restorer(connection, options, log, prefix, counts);
    return restorer.Run(in);
}
