#include "platform/db/qzsqlrunner.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzvaluetext.h"
#include "sqltext/lexer/sqllexer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace {

const QRegularExpression& blanks()
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    return spaces;
}

QString firstWord(const QString& line)
{
    return line.trimmed().section(blanks(), 0, 0).toUpper();
}

QString restOf(const QString& line)
{
    return line.trimmed().section(blanks(), 1);
}

// SQL*Plus commands by full name and shortest abbreviation.
struct CommandName
{
    const char* Name;
    int Shortest;
};

const CommandName kCommands[] = {{"DESCRIBE", 4},   {"CONNECT", 4},  {"COLUMN", 3}, {"SHOW", 3},
                                 {"SPOOL", 3},      {"START", 3},    {"PROMPT", 3}, {"EXECUTE", 4},
                                 {"REMARK", 3},     {"EXIT", 4},     {"QUIT", 4},   {"SET", 3},
                                 {"DEFINE", 3},     {"UNDEFINE", 5}, {"ACCEPT", 3}, {"WHENEVER", 8},
                                 {"DISCONNECT", 4}, {"VARIABLE", 3}, {"PRINT", 3}};

// SQL*Plus commands that this runner does not carry out.
const char* const kOtherCommands[] = {"APPEND",  "ARCHIVE",   "ATTRIBUTE", "BREAK",  "BTITLE",   "CHANGE",
                                      "CLEAR",   "COMPUTE",   "COPY",      "DEL",    "EDIT",     "GET",
                                      "HELP",    "HOST",      "INPUT",     "LIST",   "PASSWORD", "PAUSE",
                                      "RECOVER", "REPFOOTER", "REPHEADER", "RUN",    "SAVE",     "SHUTDOWN",
                                      "STARTUP", "STORE",     "TIMING",    "TTITLE", "XQUERY"};

// The full name of the SQL*Plus command a word names, or empty.
QString commandName(const QString& word)
{
    for (const CommandName& c : kCommands) {
        const QString name = QString::fromLatin1(c.Name);
        if (word.size() >= c.Shortest && name.startsWith(word))
            return name;
    }
    for (const char* other : kOtherCommands) {
        if (word == QLatin1String(other))
            return word;
    }
    return {};
}

// Calls `step` with each line of a text (without its "\n") until it returns false; false
// then. The lines are views: a long one is not copied.
template <class Step> bool forEachLine(const QString& text, Step step)
{
    for (qsizetype from = 0; from <= text.size();) {
        qsizetype end = text.indexOf(u'\n', from);
        if (end < 0)
            end = text.size();
        if (!step(QStringView(text).mid(from, end - from)))
            return false;
        from = end + 1;
    }
    return true;
}

// Words that begin a SQL statement or PL/SQL block.
bool isSqlStart(QStringView line)
{
    static const char* const words[] = {
        "SELECT",  "INSERT",    "UPDATE",  "DELETE",    "MERGE",        "CREATE",   "ALTER",   "DROP",
        "GRANT",   "REVOKE",    "COMMIT",  "ROLLBACK",  "SAVEPOINT",    "TRUNCATE", "COMMENT", "RENAME",
        "WITH",    "BEGIN",     "DECLARE", "CALL",      "EXPLAIN",      "LOCK",     "AUDIT",   "NOAUDIT",
        "ANALYZE", "FLASHBACK", "PURGE",   "ASSOCIATE", "DISASSOCIATE", "VALUES"};
    const QStringView trimmed = line.trimmed();
    // A bracketed query, a comment before a statement, a labelled PL/SQL block.
    if (trimmed.startsWith(u'(') || trimmed.startsWith(u"/*") || trimmed.startsWith(u"<<"))
        return true;
    // The leading word: the letters and "_", "$", "#" before anything else.
    qsizetype end = 0;
    while (end < trimmed.size()) {
        const char16_t c = trimmed.at(end).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$' || c == u'#'))
            break;
        ++end;
    }
    // Read for every line of a script: the word is folded in place, ASCII as it is.
    char word[16];
    if (end >= qsizetype(sizeof word))
        return false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = trimmed.at(i).unicode();
        word[i] = static_cast<char>(c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c);
    }
    const QLatin1StringView leading(word, end);
    for (const char* known : words)
        if (leading == QLatin1StringView(known))
            return true;
    if (leading != QLatin1StringView("SET"))
        return false;
    // SET TRANSACTION, SET ROLE and SET CONSTRAINT(S) are SQL; other SETs are SQL*Plus's.
    static const QRegularExpression sqlSet(QStringLiteral("^SET\\s+(TRANSACTION|ROLE|CONSTRAINTS?)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    return sqlSet.match(trimmed.toString()).hasMatch();
}

// A date and time in an Oracle format model (the elements NLS_DATE_FORMAT and
// NLS_TIMESTAMP_FORMAT use; others are written as they stand).
QString oracleDateText(const QDateTime& dt, const QString& format)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    static const char* const days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
    const QDate d = dt.date();
    const QTime t = dt.time();
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    int i = 0;
    const QString upper = format.toUpper();
    auto at = [&](const char* element) { return upper.mid(i).startsWith(QLatin1String(element)); };
    while (i < upper.size()) {
        if (upper.at(i) == QLatin1Char('"')) {
            const int end = upper.indexOf(QLatin1Char('"'), i + 1);
            out += format.mid(i + 1, (end < 0 ? upper.size() : end) - i - 1);
            i = end < 0 ? upper.size() : end + 1;
        } else if (at("YYYY") || at("RRRR")) {
            out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (at("YY") || at("RR")) {
            out += two(d.year() % 100);
            i += 2;
        } else if (at("MONTH")) {
            out += QLocale(QLocale::English).monthName(d.month()).toUpper().leftJustified(9);
            i += 5;
        } else if (at("MON")) {
            out += QLatin1String(months[d.month() - 1]);
            i += 3;
        } else if (at("MM")) {
            out += two(d.month());
            i += 2;
        } else if (at("DY")) {
            out += QLatin1String(days[d.dayOfWeek() - 1]);
            i += 2;
        } else if (at("DD")) {
            out += two(d.day());
            i += 2;
        } else if (at("HH24")) {
            out += two(t.hour());
            i += 4;
        } else if (at("HH12") || at("HH")) {
            out += two(t.hour() % 12 == 0 ? 12 : t.hour() % 12);
            i += at("HH12") ? 4 : 2;
        } else if (at("MI")) {
            out += two(t.minute());
            i += 2;
        } else if (at("SS")) {
            out += two(t.second());
            i += 2;
        } else if (at("FF")) {
            i += 2;
            int digits = 6;
            if (i < upper.size() && upper.at(i).isDigit() && upper.at(i) != QLatin1Char('0'))
                digits = upper.at(i++).digitValue();
            out += QStringLiteral("%1")
                       .arg(t.msec() * 1000, 6, 10, QLatin1Char('0'))
                       .leftJustified(digits, QLatin1Char('0'))
                       .left(digits);
        } else if (at("AM") || at("PM")) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 2;
        } else if (at("X")) {
            out += QLatin1Char('.');
            i += 1;
        } else if (at("TZR") || at("TZH") || at("TZM")) {
            // A region as its name, an offset as "+09:00".
            const int offset = dt.offsetFromUtc();
            const QString hours = QStringLiteral("%1%2")
                                      .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                      .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'));
            const QString minutes = two(std::abs(offset) % 3600 / 60);
            if (at("TZH"))
                out += hours;
            else if (at("TZM"))
                out += minutes;
            else if (dt.timeSpec() == Qt::TimeZone)
                out += qzdb::RegionName(dt.timeZone());
            else
                out += hours + QLatin1Char(':') + minutes;
            i += 3;
        } else {
            out += format.at(i);
            i += 1;
        }
    }
    return out;
}

// A decimal rounded to `digits` significant digits: its digits (no leading zero) and where
// the point goes (value = 0.DIGITS x 10^point). `exact` tells whether nothing was lost.
struct Decimal
{
    QString digits;
    int point = 0;
    bool exact = true;
};

Decimal roundedDecimal(Decimal d, int digits)
{
    if (digits < 0)
        digits = 0;
    if (d.digits.size() <= digits)
        return d;
    const bool up = d.digits.at(digits) >= QLatin1Char('5');
    QString kept = d.digits.left(digits);
    for (int i = digits; i < d.digits.size(); ++i)
        if (d.digits.at(i) != QLatin1Char('0'))
            d.exact = false;
    if (up) {
        int i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == QLatin1Char('9'))
            kept[i--] = QLatin1Char('0');
        if (i >= 0) {
            kept[i] = QChar(kept.at(i).unicode() + 1);
        } else {
            kept.prepend(QLatin1Char('1'));
            kept.chop(1);
            ++d.point;
        }
    }
    while (kept.endsWith(QLatin1Char('0')))
        kept.chop(1);
    d.digits = kept;
    return d;
}

// A number as SQL*Plus shows it in a column of NUMWIDTH characters (10 unless formatted):
// as it stands when it fits, else rounded, else in scientific notation (1.2346E+19).
QString sqlPlusNumber(const QString& plain, int width = 10)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?\\s*$"));
    const QRegularExpressionMatch m = number.match(plain);
    if (!m.hasMatch())
        return plain;
    const bool negative = m.captured(1) == QLatin1String("-");
    QString all = m.captured(2) + m.captured(3);
    int point = static_cast<int>(m.captured(2).size()) + m.captured(4).toInt();
    while (all.startsWith(QLatin1Char('0'))) {
        all.remove(0, 1);
        --point;
    }
    while (all.endsWith(QLatin1Char('0')))
        all.chop(1);
    if (all.isEmpty())
        return QStringLiteral("0");
    const int sign = negative ? 1 : 0;
    const Decimal value{all, point, true};

    // Fixed notation: the integer digits must fit; the fraction takes what is left.
    QString fixed;
    int fixedDigits = 0;
    bool fixedExact = false;
    if (sign + std::max(point, 0) <= width) {
        const int decimals = std::max(0, width - sign - std::max(point, 0) - 1);
        const Decimal r = roundedDecimal(value, point + decimals);
        if (!r.digits.isEmpty() && sign + std::max(r.point, 0) <= width) {
            const QString digits = r.digits;
            if (r.point <= 0)
                fixed = QLatin1Char('.') + QString(-r.point, QLatin1Char('0')) + digits;
            else if (digits.size() <= r.point)
                fixed = digits + QString(r.point - digits.size(), QLatin1Char('0'));
            else
                fixed = digits.left(r.point) + QLatin1Char('.') + digits.mid(r.point);
            fixedDigits = static_cast<int>(digits.size());
            fixedExact = r.exact;
        }
    }
    // Scientific notation: d.dddd E+xx in the same width.
    const int exponentDigits = std::abs(point - 1) >= 100 ? 3 : 2;
    const int mantissa = std::max(1, width - sign - 3 - exponentDigits);
    const Decimal r = roundedDecimal(value, mantissa);
    QString digits = r.digits.leftJustified(mantissa, QLatin1Char('0'));
    const int exponent = r.point - 1;
    QString scientific = digits.left(1) + (mantissa > 1 ? QLatin1Char('.') + digits.mid(1) : QString()) +
                         QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
                         QStringLiteral("%1").arg(std::abs(exponent), exponentDigits, 10, QLatin1Char('0'));
    QString shown = scientific;
    if (!fixed.isEmpty() && (fixedExact || fixedDigits >= mantissa))
        shown = fixed;
    return negative ? QLatin1Char('-') + shown : shown;
}

bool isNumeric(const TqzField& field);

QString valueText(const TqzField& field, const QString& dateFormat, const QString& timestampFormat)
{
    const QVariant v = field.value();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return oracleDateText(v.toDateTime(), field.oracleType() == qzdb::OraType::Date ? dateFormat
                                              : field.oracleType() == qzdb::OraType::TimestampTz
                                                  ? timestampFormat + QStringLiteral(" TZR")
                                                  : timestampFormat);
    case QMetaType::Double:
        // Fifteen significant digits: what a double holds of a decimal.
        return sqlPlusNumber(QString::number(v.toDouble(), 'g', 15));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        // Integers, and decimals kept as text beyond what a double holds.
        return isNumeric(field) ? sqlPlusNumber(v.toString()) : v.toString();
    }
}

bool isNumeric(const TqzField& field)
{
    const qzdb::OraType t = field.oracleType();
    return t == qzdb::OraType::Number || t == qzdb::OraType::Float || t == qzdb::OraType::BinaryDouble ||
           t == qzdb::OraType::BinaryFloat;
}

// A column of a user-defined type (an object): the sample database describes it as text of
// 4000 bytes, an Oracle client leaves it unmapped; neither size says how wide it prints.
bool isUserTypeColumn(const TqzField& field)
{
    const qzdb::ColumnInfo& info = field.columnInfo();
    if (info.type == qzdb::OraType::Unmappable)
        return true;
    if (!qzdb::isCharacterType(info.type) || info.typeName.isEmpty())
        return false;
    static const QStringList builtIn{QStringLiteral("VARCHAR2"), QStringLiteral("NVARCHAR2"),
                                     QStringLiteral("CHAR"),     QStringLiteral("NCHAR"),
                                     QStringLiteral("LONG"),     QStringLiteral("VARCHAR")};
    return !builtIn.contains(info.typeName.section(QLatin1Char('('), 0, 0).trimmed(), Qt::CaseInsensitive);
}

int displayWidth(const QString& text)
{
    int w = 0;
    for (const uint cp : text.toUcs4())
        w += (cp >= 0x1100 && (cp <= 0x115F || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                               (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                               (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6)))
                 ? 2
                 : 1;
    return w;
}

QString padRight(const QString& text, int width)
{
    return text + QString(std::max(0, width - displayWidth(text)), QLatin1Char(' '));
}

QString padLeft(const QString& text, int width)
{
    return QString(std::max(0, width - displayWidth(text)), QLatin1Char(' ')) + text;
}

QString trimEnd(QString line)
{
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QString plural(qint64 n, const char* verb)
{
    // Put together by hand: said after every statement of a long script.
    QString text = QString::number(n);
    text += n == 1 ? QLatin1String(" row ") : QLatin1String(" rows ");
    text += QLatin1String(verb);
    text += QLatin1Char('.');
    return text;
}

// What SQL*Plus says after a statement other than a query, DML or a transaction end, from
// its words: "Table created.", "Database link dropped.", "Table truncated.", "Grant
// succeeded." ... Empty for a statement it has no word of its own for.
// The kind, owner and name of the object a CREATE or ALTER of stored code names
// ("CREATE OR REPLACE PACKAGE BODY s.p", "ALTER TRIGGER t COMPILE"); none for other statements.
// `words` start at the kind: "PROCEDURE x", "PACKAGE BODY s.x".
std::optional<std::tuple<QString, QString, QString>> compiledObject(const QString& kindAndName)
{
    static const QRegularExpression shape(
        QStringLiteral(
            "^\\s*(PROCEDURE|FUNCTION|PACKAGE\\s+BODY|PACKAGE|TYPE\\s+BODY|TYPE|TRIGGER|VIEW|"
            "JAVA\\s+SOURCE)\\s+(?:(\"[^\"]+\"|[^\\s.(\"]+)\\s*\\.\\s*)?(\"[^\"]+\"|[^\\s.(;\"]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(kindAndName);
    if (!m.hasMatch())
        return std::nullopt;
    auto fold = [](const QString& name) {
        return name.startsWith(QLatin1Char('"')) ? name.mid(1, name.size() - 2) : name.toUpper();
    };
    QString type = m.captured(1).toUpper();
    type.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    const QString owner = m.captured(2).isEmpty() ? QString() : fold(m.captured(2));
    return std::make_tuple(type, owner, fold(m.captured(3)));
}

std::optional<std::tuple<QString, QString, QString>> compiledBy(const QString& statement)
{
    static const QRegularExpression create(
        QStringLiteral(
            "^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?(?:(?:NON)?EDITIONABLE\\s+)?(?:(?:NO)?FORCE\\s+)?"
            "(?:AND\\s+(?:RESOLVE|COMPILE)\\s+(?:NOFORCE\\s+)?)?"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression alter(QStringLiteral("^\\s*ALTER\\s+"),
                                          QRegularExpression::CaseInsensitiveOption);
    if (const auto m = create.match(statement); m.hasMatch())
        return compiledObject(statement.mid(m.capturedEnd()));
    if (const auto m = alter.match(statement);
        m.hasMatch() && statement.contains(QLatin1String("COMPILE"), Qt::CaseInsensitive)) {
        auto object = compiledObject(statement.mid(m.capturedEnd()));
        // ALTER PACKAGE p COMPILE BODY compiles the body.
        static const QRegularExpression body(QStringLiteral("\\bCOMPILE\\s+(?:DEBUG\\s+)?BODY\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (object && std::get<0>(*object) == QLatin1String("PACKAGE") && body.match(statement).hasMatch())
            std::get<0>(*object) = QStringLiteral("PACKAGE BODY");
        return object;
    }
    return std::nullopt;
}

QString statementFeedback(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s(;]+"));
    QStringList words = text.trimmed().toUpper().split(separators, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    const QString verb = words.takeFirst();
    static const QHash<QString, QString> fixed = {
        {QStringLiteral("GRANT"), QStringLiteral("Grant succeeded.")},
        {QStringLiteral("REVOKE"), QStringLiteral("Revoke succeeded.")},
        {QStringLiteral("COMMENT"), QStringLiteral("Comment created.")},
        {QStringLiteral("RENAME"), QStringLiteral("Table renamed.")},
        {QStringLiteral("SAVEPOINT"), QStringLiteral("Savepoint created.")},
        {QStringLiteral("LOCK"), QStringLiteral("Table(s) Locked.")},
        {QStringLiteral("EXPLAIN"), QStringLiteral("Explained.")},
        {QStringLiteral("FLASHBACK"), QStringLiteral("Flashback complete.")},
        {QStringLiteral("AUDIT"), QStringLiteral("Audit succeeded.")},
        {QStringLiteral("NOAUDIT"), QStringLiteral("Noaudit succeeded.")},
        {QStringLiteral("CALL"), QStringLiteral("Call completed.")}};
    if (fixed.contains(verb))
        return fixed.value(verb);
    if (verb == QLatin1String("SET") && !words.isEmpty()) {
        if (words.first() == QLatin1String("TRANSACTION"))
            return QStringLiteral("Transaction set.");
        if (words.first() == QLatin1String("ROLE"))
            return QStringLiteral("Role set.");
        if (words.first().startsWith(QLatin1String("CONSTRAINT")))
            return QStringLiteral("Constraint set.");
        return {};
    }
    static const QHash<QString, QString> done = {{QStringLiteral("CREATE"), QStringLiteral("created")},
                                                 {QStringLiteral("DROP"), QStringLiteral("dropped")},
                                                 {QStringLiteral("ALTER"), QStringLiteral("altered")},
                                                 {QStringLiteral("TRUNCATE"), QStringLiteral("truncated")},
                                                 {QStringLiteral("ANALYZE"), QStringLiteral("analyzed")},
                                                 {QStringLiteral("PURGE"), QStringLiteral("purged")}};
    if (!done.contains(verb))
        return {};
    // Words that qualify the object rather than name its kind.
    static const QStringList modifiers = {
        QStringLiteral("OR"),         QStringLiteral("REPLACE"),     QStringLiteral("FORCE"),
        QStringLiteral("NOFORCE"),    QStringLiteral("EDITIONABLE"), QStringLiteral("NONEDITIONABLE"),
        QStringLiteral("EDITIONING"), QStringLiteral("UNIQUE"),      QStringLiteral("BITMAP"),
        QStringLiteral("PUBLIC"),     QStringLiteral("GLOBAL"),      QStringLiteral("PRIVATE"),
        QStringLiteral("TEMPORARY"),  QStringLiteral("SHARED"),      QStringLiteral("BIGFILE"),
        QStringLiteral("SMALLFILE"),  QStringLiteral("UNDO")};
    while (!words.isEmpty() && modifiers.contains(words.first()))
        words.removeFirst();
    if (words.isEmpty())
        return {};
    static const std::pair<const char*, const char*> kinds[] = {
        {"DATABASE LINK", "Database link"},
        {"MATERIALIZED VIEW LOG", "Materialized view log"},
        {"MATERIALIZED VIEW", "Materialized view"},
        {"PACKAGE BODY", "Package body"},
        {"TYPE BODY", "Type body"},
        {"ROLLBACK SEGMENT", "Rollback segment"},
        {"DBA_RECYCLEBIN", "DBA Recyclebin"}};
    const QString rest = words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    QString object = words.first().left(1) + words.first().mid(1).toLower();
    for (const auto& [phrase, shown] : kinds) {
        if (rest.startsWith(QLatin1String(phrase) + QLatin1Char(' '))) {
            object = QString::fromLatin1(shown);
            break;
        }
    }
    return object + QLatin1Char(' ') + done.value(verb) + QLatin1Char('.');
}

// The width of an INTERVAL as printed: +DDDDDDDDD HH:MI:SS.FFFFFF or +YYYYYYYYY-MM, by its
// leading precision and fractional seconds. Its heading is never cut, as for numbers.
int intervalWidth(const qzdb::ColumnInfo& info)
{
    const int leading = info.precision > 0 ? info.precision : 2;
    if (info.type == qzdb::OraType::IntervalYM)
        return 1 + leading + 3;
    const int fraction = info.scale > 0 ? 1 + info.scale : 0;
    return 1 + leading + 9 + fraction;
}

// A quoted SQL*Plus argument ('text' or "text") without its quotes.
QString unquoted(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && (t.front() == QLatin1Char('\'') || t.front() == QLatin1Char('"')) &&
        t.back() == t.front())
        return t.mid(1, t.size() - 2);
    return t;
}

// The first argument of a command, a quoted one ('a b' or "a b") without its quotes; `rest`
// gets what follows it.
QString firstArgument(const QString& text, QString* rest = nullptr)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    QString argument;
    if (!t.isEmpty() && (t.front() == QLatin1Char('\'') || t.front() == QLatin1Char('"'))) {
        const qsizetype close = t.indexOf(t.front(), 1);
        end = close < 0 ? t.size() : close + 1;
        argument = t.mid(1, (close < 0 ? t.size() : close) - 1);
    } else {
        static const QRegularExpression space(QStringLiteral("\\s"));
        const qsizetype blank = t.indexOf(space);
        end = blank < 0 ? t.size() : blank;
        argument = t.left(end);
    }
    if (rest)
        *rest = t.mid(end).trimmed();
    return argument;
}

// The type of a column as DESCRIBE shows it.
QString describedType(const QString& type, qint64 length, const QVariant& precision, const QVariant& scale,
                      qint64 charLength, const QString& charUsed)
{
    if (type == QLatin1String("NUMBER")) {
        if (precision.isNull())
            return scale.isNull() || scale.toInt() != 0 ? type : QStringLiteral("NUMBER(38)");
        if (scale.isNull() || scale.toInt() == 0)
            return QStringLiteral("NUMBER(%1)").arg(precision.toInt());
        return QStringLiteral("NUMBER(%1,%2)").arg(precision.toInt()).arg(scale.toInt());
    }
    if (type == QLatin1String("FLOAT") && !precision.isNull())
        return QStringLiteral("FLOAT(%1)").arg(precision.toInt());
    if (type == QLatin1String("VARCHAR2") || type == QLatin1String("CHAR")) {
        if (charUsed == QLatin1String("C"))
            return QStringLiteral("%1(%2 CHAR)").arg(type).arg(charLength);
        return QStringLiteral("%1(%2)").arg(type).arg(length);
    }
    if (type == QLatin1String("NVARCHAR2") || type == QLatin1String("NCHAR"))
        return QStringLiteral("%1(%2)").arg(type).arg(charLength);
    if (type == QLatin1String("RAW"))
        return QStringLiteral("RAW(%1)").arg(length);
    return type;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Splitting

std::optional<TqzSqlSplitter::Piece> TqzSqlSplitter::feed(QStringView line)
{
    ++m_lineNo;
    if (line.endsWith(u'\r'))
        line.chop(1);
    const QStringView trimmed = line.trimmed();
    if (m_buffer.isEmpty()) {
        if (trimmed.isEmpty() || trimmed.startsWith(u"--"))
            return std::nullopt;
        if (trimmed == u"/")
            return std::nullopt; // nothing in the buffer to run again
        if (!isSqlStart(line))
            return Piece{trimmed.toString(), m_lineNo, true};
        m_startLine = m_lineNo;
    }
    if (trimmed == u"/")
        return finish();
    // The statement is held once: its lines are copied into the buffer, which becomes the
    // piece's text, so a long line (a long literal) is not copied again.
    if (m_buffer.isEmpty()) {
        m_buffer = line.toString();
    } else {
        m_buffer += u'\n';
        m_buffer += line;
    }
    // Only a line that ends with ";" can end a SQL statement; the lexer tells whether that ";"
    // stands outside literals, comments and PL/SQL blocks. Once the buffer is known to be a
    // block it waits for its "/" line without being read again.
    if (!m_plsql && trimmed.endsWith(u';')) {
        const qsizetype end = SqlStatementEnd(m_buffer, &m_plsql);
        // The ";" must be the line's last character: one before a comment ends nothing.
        qsizetype last = m_buffer.size() - 1;
        while (last >= 0 && m_buffer.at(last).isSpace())
            --last;
        if (end >= 0 && end == last) {
            m_buffer.truncate(end);
            m_plsql = false;
            return Piece{std::exchange(m_buffer, QString()), m_startLine, false};
        }
    }
    return std::nullopt;
}

std::optional<TqzSqlSplitter::Piece> TqzSqlSplitter::finish()
{
    QString text = std::exchange(m_buffer, QString());
    m_plsql = false;
    if (QStringView(text).trimmed().isEmpty())
        return std::nullopt;
    return Piece{std::move(text), m_startLine, false};
}

// ---------------------------------------------------------------------------------------
// Running

TqzSqlRunner::TqzSqlRunner(TqzConnection& connection)
    : m_connection(connection)
{
}

TqzSqlRunner::~TqzSqlRunner() = default;

std::vector<TqzSqlRunner::Piece> TqzSqlRunner::split(const QString& script)
{
    std::vector<Piece> pieces;
    TqzSqlSplitter splitter;
    forEachLine(script, [&](QStringView line) {
        if (auto piece = splitter.feed(line))
            pieces.push_back(std::move(*piece));
        return true;
    });
    if (auto piece = splitter.finish())
        pieces.push_back(*piece);
    return pieces;
}

int TqzSqlRunner::run(const QString& script, QTextStream& out)
{
    const int before = m_failures;
    if (!forEachLine(script, [&](QStringView line) { return feedLine(line, out); }))
        return m_failures - before;
    finishInput(out);
    return m_failures - before;
}

bool TqzSqlRunner::feedLine(QStringView line, QTextStream& out)
{
    if (m_exited)
        return false;
    if (auto piece = m_splitter.feed(line))
        runPiece(*piece, out);
    return !m_exited;
}

void TqzSqlRunner::finishInput(QTextStream& out)
{
    if (m_exited)
        return;
    if (auto piece = m_splitter.finish())
        runPiece(*piece, out);
    out.flush();
}

void TqzSqlRunner::runPiece(const Piece& given, QTextStream& out)
{
    // Substitution variables are replaced as text before the piece runs (not in REMARK).
    Piece piece = given;
    if (!piece.command || commandName(firstWord(piece.text)) != QLatin1String("REMARK")) {
        piece.text = m_substitution.substitute(
            given.text, [this, &out](const QString& prompt) { return ask(prompt, out); });
        if (!piece.command && m_verify && piece.text != given.text)
            write(out, SubstitutionVerifyText(given.text, piece.text));
    }
    bool ok = false;
    try {
        ok = piece.command ? runCommand(piece.text, out) : runStatement(piece, out);
    } catch (const std::exception& e) {
        // Whatever the piece met is its error: the input goes on as after any failed statement.
        const EDatabaseError error = InternalError(QStringLiteral("quillstone-sql"), e);
        write(out, QStringLiteral("ERROR:\n%1\n\n").arg(error.message()));
        sqlErrorOccurred(error.errorCode(), out);
    }
    if (!ok)
        ++m_failures;
    if (!m_spoolError.isEmpty()) {
        // A spool file that cannot take what was written (a full disk) is a failure of its
        // own; spooling stops rather than leaving a file cut short without a word.
        const QString path = m_spool ? m_spool->fileName() : QString();
        m_spool.reset();
        out << QStringLiteral("SP2-0308: cannot write spool file \"%1\": %2\n").arg(path, m_spoolError);
        m_spoolError.clear();
        ++m_failures;
        ++m_outputFailures;
    }
}

void TqzSqlRunner::endSession(QTextStream& out)
{
    if (m_spool)
        m_spool.reset();
    if (!m_connection.connected())
        return;
    try {
        if (m_exitRollback)
            m_connection.rollback();
        else
            m_connection.commit();
    } catch (const EDatabaseError& e) {
        out << "ERROR:\n" << e.message() << "\n\n";
        ++m_failures;
    }
    out.flush();
}

void TqzSqlRunner::write(QTextStream& out, const QString& text)
{
    out << text;
    if (m_spool && m_spoolError.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        if (m_spool->write(bytes) != bytes.size())
            m_spoolError = m_spool->errorString();
    }
}

void TqzSqlRunner::feedback(QTextStream& out, const QString& message)
{
    if (m_feedback > 0)
        write(out, QLatin1Char('\n') + message + QStringLiteral("\n\n"));
}

void TqzSqlRunner::noteSessionFormats(const QString& statement)
{
    static const QRegularExpression setting(
        QStringLiteral("\\b(NLS_DATE_FORMAT|NLS_TIMESTAMP_FORMAT)\\s*=\\s*'((?:[^']|'')*)'"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = setting.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        value.replace(QLatin1String("''"), QLatin1String("'"));
        (m.captured(1).toUpper() == QLatin1String("NLS_DATE_FORMAT") ? m_dateFormat : m_timestampFormat) =
            value;
    }
}

bool TqzSqlRunner::runStatement(const Piece& piece, QTextStream& out)
{
    if (!m_connection.connected()) {
        write(out, QStringLiteral("SP2-0640: Not connected\n"));
        return false;
    }
    auto owned = std::make_shared<TqzQuery>();
    TqzQuery& query = *owned;
    query.setConnection(&m_connection);
    query.setParamCreate(false);
    query.setSQL(piece.text);
    // VARIABLE binds: in/out values; a REFCURSOR receives the rows of the cursor opened for it.
    QStringList bound;
    bool cursorBound = false;
    // Only the script's VARIABLEs are bound: with none, the text is not searched for names.
    const QStringList names = m_variables.isEmpty() ? QStringList() : ParseParamNames(piece.text);
    for (const QString& name : names) {
        auto it = m_variables.find(name.toUpper());
        if (it == m_variables.end())
            continue;
        TqzParam& p = query.params().add(name);
        if (it->type == QLatin1String("REFCURSOR")) {
            p.setParamType(TParamType::ptOutput);
            p.setDataType(TFieldType::ftCursor);
            cursorBound = true;
        } else {
            p.setParamType(TParamType::ptInputOutput);
            p.setDataType(it->type == QLatin1String("NUMBER") ? TFieldType::ftFloat
                                                              : TFieldType::ftWideString);
            p.setValue(it->value);
        }
        bound << name;
    }
    auto keepValues = [&] {
        for (const QString& name : bound) {
            Variable& v = m_variables[name.toUpper()];
            if (v.type == QLatin1String("REFCURSOR"))
                v.cursor = query.fieldCount() > 0 ? owned : nullptr;
            else
                v.value = query.paramByName(name).value();
        }
    };
    try {
        const qzdb::StatementKind kind = query.commandKind();
        if (kind == qzdb::StatementKind::Select || kind == qzdb::StatementKind::SelectForLock) {
            query.open();
            query.fetchAll();
            printRows(query, out);
            printServerOutput(out);
            return true;
        }
        if (cursorBound) {
            query.open();
            keepValues();
            printServerOutput(out);
            feedback(out, QStringLiteral("PL/SQL procedure successfully completed."));
            return true;
        }
        query.execSQL();
        keepValues();
        const qint64 n = query.rowsAffected();
        // What the statement put into the server's buffer comes before its message.
        printServerOutput(out);
        switch (kind) {
        case qzdb::StatementKind::Insert:
            feedback(out, plural(n, "created"));
            break;
        case qzdb::StatementKind::Update:
            feedback(out, plural(n, "updated"));
            break;
        case qzdb::StatementKind::Delete:
            feedback(out, plural(n, "deleted"));
            break;
        case qzdb::StatementKind::Merge:
            feedback(out, plural(n, "merged"));
            break;
        case qzdb::StatementKind::Commit:
            feedback(out, QStringLiteral("Commit complete."));
            break;
        case qzdb::StatementKind::Rollback:
            feedback(out, QStringLiteral("Rollback complete."));
            break;
        default: {
            const QString upper = piece.text.trimmed().toUpper();
            if (kind == qzdb::StatementKind::Set && upper.startsWith(QLatin1String("ALTER")))
                noteSessionFormats(piece.text);
            QString message = statementFeedback(piece.text);
            if (const auto object = compiledBy(piece.text))
                m_lastCompiled =
                    CompiledObject{std::get<0>(*object), std::get<1>(*object), std::get<2>(*object)};
            if (query.warning().code == 24344 && (message.endsWith(QLatin1String(" created.")) ||
                                                  message.endsWith(QLatin1String(" altered.")))) {
                // A unit or FORCE view created invalid: SQL*Plus says so whatever FEEDBACK is.
                message.chop(1);
                write(out, QStringLiteral("\nWarning: %1 with compilation errors.\n\n").arg(message));
                break;
            }
            if (message.isEmpty())
                message = kind == qzdb::StatementKind::Execute
                              ? QStringLiteral("PL/SQL procedure successfully completed.")
                              : QStringLiteral("Statement processed.");
            feedback(out, message);
            break;
        }
        }
        return true;
    } catch (const EDatabaseError& e) {
        const int offset = e.errorOffset();
        int errorLine = 1;
        QString text;
        if (offset > 0) {
            const QString before = piece.text.left(offset - 1);
            errorLine = static_cast<int>(before.count(QLatin1Char('\n'))) + 1;
            const int lineStart = before.lastIndexOf(QLatin1Char('\n')) + 1;
            const QString line = piece.text.section(QLatin1Char('\n'), errorLine - 1, errorLine - 1);
            text += line + QLatin1Char('\n') + QString(offset - 1 - lineStart, QLatin1Char(' ')) +
                    QStringLiteral("*\n");
        }
        text += QStringLiteral("ERROR at line %1:\n%2\n\n").arg(errorLine).arg(e.message());
        write(out, text);
        printServerOutput(out);
        sqlErrorOccurred(e.errorCode(), out);
        return false;
    }
}

// A user-defined type's column is as wide as its heading and its widest value.
int TqzSqlRunner::userTypeWidth(TqzQuery& query, int column, const QString& heading) const
{
    int w = std::max(1, displayWidth(heading));
    for (query.first(); !query.eof(); query.next()) {
        const TqzField& f = query.fields(column);
        w = std::max(w,
                     displayWidth(f.isNull() ? m_nullText : valueText(f, m_dateFormat, m_timestampFormat)));
    }
    return w;
}

void TqzSqlRunner::printRows(TqzQuery& query, QTextStream& out)
{
    if (query.recordCount() == 0) {
        write(out, QStringLiteral("\nno rows selected\n\n"));
        return;
    }
    std::vector<int> widths;
    QStringList names;
    for (int c = 0; c < query.fieldCount(); ++c) {
        const TqzField& f = query.fields(c);
        const ColumnFormat format = m_columns.value(f.fieldName().toUpper());
        const QString name = format.heading.isEmpty() ? f.fieldName() : format.heading;
        int w;
        if (isNumeric(f))
            w = std::max(10, static_cast<int>(name.size()));
        else if (format.width > 0)
            w = format.width;
        else if (f.oracleType() == qzdb::OraType::Date)
            w = std::max(
                static_cast<int>(
                    oracleDateText(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59)), m_dateFormat).size()),
                static_cast<int>(name.size()));
        else if (f.oracleType() == qzdb::OraType::IntervalDS || f.oracleType() == qzdb::OraType::IntervalYM)
            w = std::max(intervalWidth(f.columnInfo()), static_cast<int>(name.size()));
        else if (qzdb::isLobType(f.oracleType()) || f.oracleType() == qzdb::OraType::Long)
            w = 80;
        else if (isUserTypeColumn(f))
            w = userTypeWidth(query, c, name);
        else
            w = std::max(1, f.columnInfo().byteSize);
        widths.push_back(w);
        names << name;
    }
    QString text = QStringLiteral("\n");
    if (m_heading && m_pageSize > 0) {
        QStringList heads, rules;
        for (int c = 0; c < query.fieldCount(); ++c) {
            const bool numeric = isNumeric(query.fields(c));
            const QString name = numeric ? names[c] : names[c].left(widths[c]);
            heads << (numeric ? padLeft(name, widths[c]) : padRight(name, widths[c]));
            rules << QString(widths[c], QLatin1Char('-'));
        }
        text += trimEnd(heads.join(QLatin1Char(' '))) + QLatin1Char('\n') + rules.join(QLatin1Char(' ')) +
                QLatin1Char('\n');
    }
    query.first();
    while (!query.eof()) {
        QStringList cells;
        for (int c = 0; c < query.fieldCount(); ++c) {
            const TqzField& f = query.fields(c);
            const QString value = f.isNull() ? m_nullText : valueText(f, m_dateFormat, m_timestampFormat);
            cells << (isNumeric(f) ? padLeft(value, widths[c]) : padRight(value, widths[c]));
        }
        text += trimEnd(cells.join(QLatin1Char(' '))) + QLatin1Char('\n');
        query.next();
    }
    const int n = query.recordCount();
    if (m_feedback > 0 && n >= m_feedback)
        text += QStringLiteral("\n%1 rows selected.\n").arg(n);
    write(out, text + QLatin1Char('\n'));
}

bool TqzSqlRunner::variable(const QString& arguments, QTextStream& out)
{
    static const QRegularExpression form(
        QStringLiteral(
            R"(^([A-Za-z][A-Za-z0-9_$#]*)(?:\s+(NUMBER|REFCURSOR|VARCHAR2|CHAR)\s*(?:\(\s*(\d+)\s*(?:CHAR|BYTE)?\s*\))?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = form.match(arguments.trimmed());
    if (!m.hasMatch()) {
        write(out, QStringLiteral("Usage: VAR[IABLE] [ <variable> [ NUMBER | CHAR | CHAR (n [CHAR|BYTE]) |\n"
                                  "                    VARCHAR2 (n [CHAR|BYTE]) | REFCURSOR ] ]\n"));
        return false;
    }
    const QString name = m.captured(1).toUpper();
    if (m.captured(2).isEmpty()) {
        const auto it = m_variables.constFind(name);
        if (it == m_variables.constEnd()) {
            write(out, QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.\n").arg(name));
            return false;
        }
        const QString type = it->size > 0 ? QStringLiteral("%1(%2)").arg(it->type).arg(it->size) : it->type;
        write(out, QStringLiteral("variable   %1\ndatatype   %2\n").arg(name, type));
        return true;
    }
    Variable v;
    v.type = m.captured(2).toUpper();
    if (v.type == QLatin1String("CHAR"))
        v.type = QStringLiteral("VARCHAR2");
    v.size = v.type == QLatin1String("VARCHAR2") ? (m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()) : 0;
    m_variables.insert(name, v);
    return true;
}

bool TqzSqlRunner::print(const QString& names, QTextStream& out)
{
    QStringList list =
        names.toUpper().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (QString& name : list)
        if (name.startsWith(QLatin1Char(':')))
            name = name.mid(1);
    if (list.isEmpty()) {
        list = m_variables.keys();
        list.sort();
    }
    bool ok = true;
    for (const QString& name : list) {
        auto it = m_variables.find(name);
        if (it == m_variables.end()) {
            write(out, QStringLiteral("SP2-0552: Bind variable \"%1\" not declared.\n").arg(name));
            ok = false;
            continue;
        }
        if (it->type == QLatin1String("REFCURSOR")) {
            // The rows are shown once; the cursor is then closed.
            if (!it->cursor) {
                write(out, QStringLiteral("SP2-0625: Error printing variable \"%1\"\n").arg(name));
                ok = false;
                continue;
            }
            const std::shared_ptr<TqzQuery> cursor = std::exchange(it->cursor, nullptr);
            cursor->fetchAll();
            printRows(*cursor, out);
            continue;
        }
        const bool number = it->type == QLatin1String("NUMBER");
        const int width = number ? std::max(10, static_cast<int>(name.size()))
                                 : std::max(it->size, static_cast<int>(name.size()));
        QString value = m_nullText;
        if (it->value.isValid() &&
            !(it->value.typeId() == QMetaType::QString && it->value.toString().isEmpty()))
            value = !number ? it->value.toString()
                    : it->value.typeId() == QMetaType::Double
                        ? sqlPlusNumber(QString::number(it->value.toDouble(), 'g', 15))
                        : sqlPlusNumber(it->value.toString());
        QString text = QStringLiteral("\n");
        if (m_heading)
            text += trimEnd(number ? padLeft(name, width) : padRight(name, width)) + QLatin1Char('\n') +
                    QString(width, QLatin1Char('-')) + QLatin1Char('\n');
        text += trimEnd(number ? padLeft(value, width) : padRight(value, width)) + QStringLiteral("\n\n");
        write(out, text);
    }
    return ok;
}

bool TqzSqlRunner::runCommand(const QString& line, QTextStream& out)
{
    if (line.startsWith(QLatin1String("@@")))
        return runScript(line.mid(2).trimmed(), true, out);
    if (line.startsWith(QLatin1Char('@')))
        return runScript(line.mid(1).trimmed(), false, out);
    // A command may end with ";" as in SQL*Plus (SET SERVEROUTPUT ON;), save the text of
    // PROMPT and REMARK, which is taken as it stands.
    QString bare = line.trimmed();
    if (bare.endsWith(QLatin1Char(';')))
        bare.chop(1);
    const QString word = firstWord(bare);
    const QString name = commandName(word);
    const bool literal = name == QLatin1String("REMARK") || name == QLatin1String("PROMPT");
    const QString rest = restOf(literal ? line : bare);
    if (name == QLatin1String("REMARK"))
        return true;
    if (name == QLatin1String("PROMPT")) {
        write(out, rest + QLatin1Char('\n'));
        return true;
    }
    if (name == QLatin1String("EXIT") || name == QLatin1String("QUIT")) {
        exit(rest);
        return true;
    }
    if (name == QLatin1String("DESCRIBE"))
        return describe(rest, out);
    if (name == QLatin1String("VARIABLE"))
        return variable(rest, out);
    if (name == QLatin1String("PRINT"))
        return print(rest, out);
    if (name == QLatin1String("CONNECT"))
        return connect(rest, out);
    if (name == QLatin1String("DISCONNECT")) {
        endSession(out);
        m_connection.close();
        write(out, QStringLiteral("Disconnected\n"));
        return true;
    }
    if (name == QLatin1String("SET"))
        return set(rest, out);
    if (name == QLatin1String("DEFINE"))
        return define(rest, out);
    if (name == QLatin1String("UNDEFINE"))
        return undefine(rest, out);
    if (name == QLatin1String("ACCEPT"))
        return accept(rest, out);
    if (name == QLatin1String("WHENEVER"))
        return whenever(rest, out);
    if (name == QLatin1String("COLUMN"))
        return column(rest, out);
    if (name == QLatin1String("SHOW"))
        return show(rest, out);
    if (name == QLatin1String("SPOOL"))
        return spool(rest, out);
    if (name == QLatin1String("START"))
        return runScript(rest, false, out);
    if (name == QLatin1String("EXECUTE")) {
        QString call = rest.trimmed();
        if (call.endsWith(QLatin1Char(';')))
            call.chop(1);
        return runStatement(Piece{QStringLiteral("BEGIN ") + call + QStringLiteral("; END;"), 1, false}, out);
    }
    if (!name.isEmpty()) {
        write(out, QStringLiteral("SP2-0042: %1 is not supported by quillstone-sql - rest of line ignored.\n")
                       .arg(name));
        return false;
    }
    // Neither SQL nor a command: said so, and only this line is dropped.
    const QString shown = line.size() > 10 ? line.left(10) + QStringLiteral("...") : line;
    write(out,
          QStringLiteral("SP2-0734: unknown command beginning \"%1\" - rest of line ignored.\n").arg(shown));
    return false;
}

void TqzSqlRunner::exit(const QString& arguments, int sqlCode)
{
    m_exited = true;
    for (const QString& word : arguments.toUpper().split(blanks(), Qt::SkipEmptyParts)) {
        bool isNumber = false;
        const int code = word.toInt(&isNumber);
        if (isNumber)
            m_exitCode = code;
        else if (word == QLatin1String("SQL.SQLCODE"))
            m_exitCode = sqlCode;
        else if (word == QLatin1String("SUCCESS"))
            m_exitCode = 0;
        else if (word == QLatin1String("FAILURE"))
            m_exitCode = 1;
        else if (word == QLatin1String("WARNING"))
            m_exitCode = 2;
        else if (word == QLatin1String("ROLLBACK"))
            m_exitRollback = true;
        else if (word == QLatin1String("COMMIT"))
            m_exitRollback = false;
    }
}

std::optional<QString> TqzSqlRunner::ask(const QString& prompt, QTextStream& out)
{
    out << prompt;
    out.flush();
    return m_readInput ? m_readInput() : std::nullopt;
}

bool TqzSqlRunner::validVariableName(const QString& name, QTextStream& out)
{
    if (TqzSubstitutionVariables::IsValidName(name))
        return true;
    write(out, QStringLiteral("SP2-0553: Illegal variable name \"%1\".\n").arg(name));
    return false;
}

bool TqzSqlRunner::define(const QString& arguments, QTextStream& out)
{
    const auto shown = [](const QString& name, const TqzSubstitutionVariables::Value& value) {
        return value.number
                   ? QStringLiteral("DEFINE %1 = %2 (NUMBER)\n").arg(padRight(name, 15), value.text)
                   : QStringLiteral("DEFINE %1 = \"%2\" (CHAR)\n").arg(padRight(name, 15), value.text);
    };
    const QString text = arguments.trimmed();
    if (text.isEmpty()) {
        for (const auto& [name, value] : m_substitution.all())
            write(out, shown(name, value));
        return true;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    const QString name = (equals < 0 ? text : text.left(equals)).trimmed();
    if (!validVariableName(name, out))
        return false;
    if (equals < 0) {
        const TqzSubstitutionVariables::Value* value = m_substitution.find(name);
        if (!value) {
            write(out, QStringLiteral("SP2-0135: symbol %1 is UNDEFINED\n").arg(name.toLower()));
            return false;
        }
        write(out, shown(name.toUpper(), *value));
        return true;
    }
    m_substitution.define(name, firstArgument(text.mid(equals + 1)));
    return true;
}

bool TqzSqlRunner::undefine(const QString& arguments, QTextStream& out)
{
    const QStringList names = arguments.split(blanks(), Qt::SkipEmptyParts);
    if (names.isEmpty()) {
        write(out, QStringLiteral("SP2-0045: * no variable names given\n"));
        return false;
    }
    for (const QString& name : names) {
        if (!validVariableName(name, out))
            return false;
        m_substitution.undefine(name);
    }
    return true;
}

bool TqzSqlRunner::accept(const QString& arguments, QTextStream& out)
{
    // ACCEPT variable [NUMBER | CHAR | BINARY_FLOAT | BINARY_DOUBLE] [FORMAT f] [DEFAULT d]
    //        [PROMPT text | NOPROMPT] [HIDE]
    QString rest;
    const QString name = firstArgument(arguments, &rest);
    if (!validVariableName(name, out))
        return false;
    const auto abbreviates = [](const QString& word, const char* full, int shortest) {
        return word.size() >= shortest && QString::fromLatin1(full).startsWith(word);
    };
    bool number = false;
    QString format;
    std::optional<QString> fallback;
    QString prompt;
    while (!rest.isEmpty()) {
        const QString word = firstArgument(rest, &rest).toUpper();
        if (abbreviates(word, "NUMBER", 3) || word == QLatin1String("BINARY_FLOAT") ||
            word == QLatin1String("BINARY_DOUBLE")) {
            number = true;
        } else if (word == QLatin1String("CHAR")) {
            number = false;
        } else if (abbreviates(word, "FORMAT", 3)) {
            format = firstArgument(rest, &rest);
        } else if (abbreviates(word, "DEFAULT", 3)) {
            fallback = firstArgument(rest, &rest);
        } else if (word == QLatin1String("PROMPT")) {
            prompt = firstArgument(rest, &rest);
        } else if (abbreviates(word, "NOPROMPT", 4)) {
            prompt = QStringLiteral("\n");
        } else if (word != QLatin1String("HIDE")) {
            write(out, QStringLiteral("SP2-0003: Ill-formed ACCEPT command starting as %1\n").arg(word));
            return false;
        }
    }
    static const QRegularExpression numberForm(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    static const QRegularExpression charForm(QStringLiteral("^[Aa](\\d+)$"));
    const QRegularExpressionMatch width = charForm.match(format);
    // An answer that does not fit is said, and asked for again until the input ends.
    while (true) {
        const std::optional<QString> answer = ask(prompt, out);
        QString value = answer.value_or(QString());
        if (value.isEmpty() && fallback)
            value = *fallback;
        QString refusal;
        if (number) {
            value = value.trimmed();
            if (!numberForm.match(value).hasMatch())
                refusal = QStringLiteral("SP2-0425: \"%1\" is not a valid NUMBER\n").arg(value);
        } else if (width.hasMatch() && value.size() > width.captured(1).toInt()) {
            refusal =
                QStringLiteral("SP2-0598: \"%1\" does not match input format \"%2\"\n").arg(value, format);
        }
        if (refusal.isEmpty()) {
            m_substitution.define(name, value, number);
            return true;
        }
        write(out, refusal);
        if (!answer)
            return false;
    }
}

bool TqzSqlRunner::whenever(const QString& arguments, QTextStream& out)
{
    QString rest;
    const QString condition = firstArgument(arguments, &rest).toUpper();
    const QString action = firstArgument(rest, &rest).toUpper();
    const QStringList words = rest.toUpper().split(blanks(), Qt::SkipEmptyParts);
    if (condition == QLatin1String("OSERROR")) {
        write(out, QStringLiteral("SP2-0042: WHENEVER OSERROR is not supported by quillstone-sql - rest of "
                                  "line ignored.\n"));
        return false;
    }
    bool valid = condition == QLatin1String("SQLERROR");
    if (valid && action == QLatin1String("EXIT")) {
        static const QRegularExpression code(
            QStringLiteral("^(SUCCESS|FAILURE|WARNING|SQL\\.SQLCODE|[+-]?\\d+|COMMIT|ROLLBACK)$"));
        for (const QString& word : words)
            valid = valid && code.match(word).hasMatch();
        if (valid)
            m_onSqlError = SqlErrorAction{true, rest, QString()};
    } else if (valid && action == QLatin1String("CONTINUE") && words.size() <= 1) {
        const QString then = words.value(0, QStringLiteral("NONE"));
        valid = then == QLatin1String("NONE") || then == QLatin1String("COMMIT") ||
                then == QLatin1String("ROLLBACK");
        if (valid)
            m_onSqlError = SqlErrorAction{false, QString(), then};
    } else {
        valid = false;
    }
    if (!valid) {
        write(out, QStringLiteral("SP2-0591: Usage: WHENEVER SQLERROR {CONTINUE [COMMIT|ROLLBACK|NONE] | "
                                  "EXIT [SUCCESS|FAILURE|WARNING|n|SQL.SQLCODE] [COMMIT|ROLLBACK]}\n"));
        return false;
    }
    return true;
}

void TqzSqlRunner::sqlErrorOccurred(int code, QTextStream& out)
{
    if (m_onSqlError.exit) {
        // The session then ends as EXIT ends it: committed unless ROLLBACK was asked for.
        exit(m_onSqlError.exitArguments, code);
        return;
    }
    if (m_onSqlError.continueWith == QLatin1String("NONE") || !m_connection.connected())
        return;
    try {
        if (m_onSqlError.continueWith == QLatin1String("ROLLBACK"))
            m_connection.rollback();
        else
            m_connection.commit();
    } catch (const EDatabaseError& e) {
        write(out, QStringLiteral("ERROR:\n%1\n\n").arg(e.message()));
    }
}

bool TqzSqlRunner::runScript(const QString& fileName, bool relative, QTextStream& out)
{
    QString path = firstArgument(fileName);
    if (path.isEmpty()) {
        write(out, QStringLiteral("SP2-1506: START, @ or @@ command has no arguments\n"));
        return false;
    }
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".sql");
    if (relative && !m_scriptDirs.isEmpty() && QFileInfo(path).isRelative())
        path = QDir(m_scriptDirs.last()).filePath(path);
    QFile file(path);
    if (qzdb::isOpenDatabaseFile(path) || !file.open(QIODevice::ReadOnly)) {
        write(out, QStringLiteral("SP2-0310: unable to open file \"%1\"\n").arg(path));
        return false;
    }
    const QString script = QString::fromUtf8(file.readAll());
    // The script's statements stand on their own: what the caller had begun waits for it.
    TqzSqlSplitter outer = std::exchange(m_splitter, TqzSqlSplitter());
    m_scriptDirs << QFileInfo(path).absolutePath();
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        if (!feedLine(line, out))
            break;
    }
    finishInput(out);
    m_scriptDirs.removeLast();
    m_splitter = outer;
    return true;
}

bool TqzSqlRunner::describe(const QString& name, QTextStream& out)
{
    if (!m_connection.connected()) {
        write(out, QStringLiteral("SP2-0640: Not connected\n"));
        return false;
    }
    QString target = name.trimmed();
    if (target.endsWith(QLatin1Char(';')))
        target.chop(1);
    target = target.trimmed();
    // [owner.]name, each part bare (upper-cased) or quoted (a dot or blank inside stays).
    QStringList parts = {QString()};
    for (const SqlToken& token : LexSql(target)) {
        const QStringView text = QStringView(target).mid(token.start, token.length);
        if (token.kind == SqlTokenKind::Operator && text == QLatin1String("."))
            parts << QString();
        else if (token.kind == SqlTokenKind::QuotedIdentifier)
            parts.last() += SqlQuotedValue(text);
        else
            parts.last() += text.toString().toUpper();
    }
    QString owner;
    QString object = parts.last();
    if (parts.size() == 2)
        owner = parts.first();
    else if (parts.size() > 2)
        object = target; // names nothing
    try {
        // The object the name stands for: the user's own, else a synonym's target.
        TqzQuery find;
        find.setConnection(&m_connection);
        if (owner.isEmpty()) {
            find.setSQL(QStringLiteral(
                "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME "
                "AND OWNER = USER AND OBJECT_TYPE IN ('TABLE', 'VIEW', 'SYNONYM')"));
        } else {
            find.setSQL(QStringLiteral(
                "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS WHERE OBJECT_NAME = :NAME "
                "AND OWNER = :OWNER AND OBJECT_TYPE IN ('TABLE', 'VIEW', 'SYNONYM')"));
            find.params().paramByName(QStringLiteral("OWNER")).setAsString(owner);
        }
        find.params().paramByName(QStringLiteral("NAME")).setAsString(object);
        find.open();
        QString foundOwner, foundName, foundType;
        if (!find.eof()) {
            foundOwner = find.fields(0).asString();
            foundName = find.fields(1).asString();
            foundType = find.fields(2).asString();
        }
        find.close();
        if (foundType.isEmpty() || foundType == QLatin1String("SYNONYM")) {
            TqzQuery synonym;
            synonym.setConnection(&m_connection);
            synonym.setSQL(
                QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE SYNONYM_NAME = :NAME "
                               "AND OWNER IN (:OWNER, 'PUBLIC') ORDER BY DECODE(OWNER, 'PUBLIC', 1, 0)"));
            synonym.params().paramByName(QStringLiteral("NAME")).setAsString(object);
            synonym.params()
                .paramByName(QStringLiteral("OWNER"))
                .setAsString(owner.isEmpty() ? m_connection.param(QStringLiteral("User_Name")).toUpper()
                                             : owner);
            synonym.open();
            if (!synonym.eof()) {
                foundOwner = synonym.fields(0).asString();
                foundName = synonym.fields(1).asString();
            } else if (foundType.isEmpty() && owner.isEmpty()) {
                foundName.clear();
            }
        }
        if (foundName.isEmpty()) {
            write(out, QStringLiteral("ERROR:\nORA-04043: object %1 does not exist\n\n").arg(target));
            return false;
        }

        TqzQuery columns;
        columns.setConnection(&m_connection);
        columns.setSQL(QStringLiteral(
            "SELECT COLUMN_NAME, NULLABLE, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, "
            "CHAR_USED FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID"));
        columns.params().paramByName(QStringLiteral("OWNER")).setAsString(foundOwner);
        columns.params().paramByName(QStringLiteral("NAME")).setAsString(foundName);
        columns.open();
        if (columns.eof()) {
            write(out, QStringLiteral("ERROR:\nORA-04043: object %1 does not exist\n\n").arg(target));
            return false;
        }
        // The widths SQL*Plus uses on an 80-column line.
        constexpr int nameWidth = 41, nullWidth = 8, typeWidth = 28;
        QString text = QLatin1Char(' ') + padRight(QStringLiteral("Name"), nameWidth) + QLatin1Char(' ') +
                       padRight(QStringLiteral("Null?"), nullWidth) + QStringLiteral(" Type\n");
        text += QLatin1Char(' ') + QString(nameWidth, QLatin1Char('-')) + QLatin1Char(' ') +
                QString(nullWidth, QLatin1Char('-')) + QLatin1Char(' ') +
                QString(typeWidth, QLatin1Char('-')) + QLatin1Char('\n');
        while (!columns.eof()) {
            const QString type = describedType(columns.fields(2).asString(), columns.fields(3).asInteger(),
                                               columns.fields(4).value(), columns.fields(5).value(),
                                               columns.fields(6).asInteger(), columns.fields(7).asString());
            const QString nullable =
                columns.fields(1).asString() == QLatin1String("N") ? QStringLiteral("NOT NULL") : QString();
            text += trimEnd(QLatin1Char(' ') + padRight(columns.fields(0).asString(), nameWidth) +
                            QLatin1Char(' ') + padRight(nullable, nullWidth) + QLatin1Char(' ') + type) +
                    QLatin1Char('\n');
            columns.next();
        }
        write(out, text + QLatin1Char('\n'));
        return true;
    } catch (const EDatabaseError& e) {
        write(out, QStringLiteral("ERROR:\n%1\n\n").arg(e.message()));
        return false;
    }
}

std::optional<TqzSqlPlusLogon> ParseSqlPlusLogon(const QString& text)
{
    QString logon = text.trimmed();
    TqzSqlPlusLogon parts;
    parts.authMode = QStringLiteral("Normal");
    static const QRegularExpression asMode(QStringLiteral("\\s+as\\s+(sysdba|sysoper)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = asMode.match(logon);
    if (m.hasMatch()) {
        parts.authMode = m.captured(1).compare(QLatin1String("sysdba"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("SysDBA")
                             : QStringLiteral("SysOper");
        logon = logon.left(m.capturedStart());
    }
    // A quoted user or password ("dev user"/"Mixed Pw") may hold "/", "@" and blanks.
    qsizetype at = -1, slash = -1, blank = -1;
    bool quoted = false;
    for (qsizetype i = 0; i < logon.size(); ++i) {
        const QChar c = logon.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('@'))
            at = i;
        else if (c == QLatin1Char('/') && slash < 0)
            slash = i;
        else if (c == QLatin1Char(' ') && blank < 0)
            blank = i;
    }
    if (at >= 0 && slash > at)
        slash = -1; // a "/" of the identifier (sample:/path/file.db), not of a password
    if (slash < 0) {
        // "user[@identifier]": the password is asked for.
        parts.user = at >= 0 ? logon.left(at) : logon;
        if (parts.user.isEmpty() || (blank >= 0 && blank < parts.user.size()))
            return std::nullopt;
        if (at >= 0)
            parts.database = logon.mid(at + 1);
        parts.passwordGiven = false;
        return parts;
    }
    if (slash == 0)
        return std::nullopt;
    parts.user = logon.left(slash);
    parts.password = at > slash ? logon.mid(slash + 1, at - slash - 1) : logon.mid(slash + 1);
    // SQL*Plus takes a quoted password without its quotes (a password cannot hold one).
    if (parts.password.size() >= 2 && parts.password.startsWith(QLatin1Char('"')) &&
        parts.password.endsWith(QLatin1Char('"')))
        parts.password = parts.password.mid(1, parts.password.size() - 2);
    if (at > slash)
        parts.database = logon.mid(at + 1);
    return parts;
}

bool TqzSqlRunner::connect(const QString& logonText, QTextStream& out)
{
    const std::optional<TqzSqlPlusLogon> logon = ParseSqlPlusLogon(logonText);
    // A script has no one to ask a password of.
    if (!logon || !logon->passwordGiven) {
        write(out, QStringLiteral(
                       "SP2-0306: Invalid option.\nUsage: CONN[ECT] username/password[@connect_identifier] "
                       "[AS SYSDBA|SYSOPER]\n"));
        return false;
    }
    // Connecting ends the present session as leaving does: its work is committed.
    endSession(out);
    m_connection.close();
    m_connection.setParam(QStringLiteral("User_Name"), logon->user);
    m_connection.setParam(QStringLiteral("Password"), logon->password);
    if (!logon->database.isEmpty())
        m_connection.setParam(QStringLiteral("Database"), logon->database);
    m_connection.setParam(QStringLiteral("AuthMode"), logon->authMode);
    try {
        m_connection.open();
    } catch (const EDatabaseError& e) {
        write(out, QStringLiteral("ERROR:\n%1\n\nWarning: You are no longer connected to ORACLE.\n")
                       .arg(e.message()));
        return false;
    }
    write(out, QStringLiteral("Connected.\n"));
    // The new session's buffer follows the setting, as SQL*Plus turns it on at each logon.
    if (m_serverOutput)
        applyServerOutput(out);
    return true;
}

void TqzSqlRunner::applyServerOutput(QTextStream& out)
{
    if (!m_connection.connected())
        return;
    TqzQuery query;
    query.setConnection(&m_connection);
    query.setParamCreate(false);
    query.setSQL(!m_serverOutput ? QStringLiteral("BEGIN DBMS_OUTPUT.DISABLE; END;")
                 : m_serverOutputSize > 0
                     ? QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(%1); END;").arg(m_serverOutputSize)
                     : QStringLiteral("BEGIN DBMS_OUTPUT.ENABLE(NULL); END;"));
    try {
        query.execSQL();
    } catch (const EDatabaseError& e) {
        write(out, QStringLiteral("%1\n").arg(e.message()));
    }
}

void TqzSqlRunner::printServerOutput(QTextStream& out)
{
    if (!m_serverOutput || !m_connection.connected())
        return;
    TqzQuery query;
    query.setConnection(&m_connection);
    query.setSQL(QStringLiteral("BEGIN DBMS_OUTPUT.GET_LINE(:LINE, :STATUS); END;"));
    query.paramByName(QStringLiteral("LINE")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("LINE")).setDataType(TFieldType::ftWideString);
    query.paramByName(QStringLiteral("STATUS")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("STATUS")).setDataType(TFieldType::ftFloat);
    QString text;
    try {
        while (true) {
            query.execSQL();
            if (query.paramByName(QStringLiteral("STATUS")).value().toInt() != 0)
                break;
            text += query.paramByName(QStringLiteral("LINE")).asString() + QLatin1Char('\n');
        }
    } catch (const EDatabaseError& e) {
        text += e.message() + QLatin1Char('\n');
    }
    if (!text.isEmpty())
        write(out, text);
}

bool TqzSqlRunner::set(const QString& options, QTextStream& out)
{
    const QString option = firstWord(options);
    const QString value = restOf(options);
    const QString upperValue = value.toUpper();
    const auto onOff = [&](bool& flag) {
        if (upperValue == QLatin1String("ON"))
            flag = true;
        else if (upperValue == QLatin1String("OFF"))
            flag = false;
        else
            return false;
        return true;
    };
    const auto number = [&](int& target, int minimum) {
        bool ok = false;
        const int n = value.toInt(&ok);
        if (!ok || n < minimum)
            return false;
        target = n;
        return true;
    };
    bool ok = true;
    if (QStringLiteral("FEEDBACK").startsWith(option) && option.size() >= 4) {
        if (upperValue == QLatin1String("ON"))
            m_feedback = 6;
        else if (upperValue == QLatin1String("OFF"))
            m_feedback = 0;
        else
            ok = number(m_feedback, 0);
    } else if (QStringLiteral("HEADING").startsWith(option) && option.size() >= 3) {
        ok = onOff(m_heading);
    } else if (QStringLiteral("VERIFY").startsWith(option) && option.size() >= 3) {
        ok = onOff(m_verify);
    } else if (QStringLiteral("DEFINE").startsWith(option) && option.size() >= 3) {
        // ON, OFF or the character that starts a reference (not a letter, digit or blank).
        // ON also brings back "&" as the character.
        bool on = m_substitution.enabled();
        if (onOff(on)) {
            m_substitution.setEnabled(on);
            if (on)
                m_substitution.setPrefix(QLatin1Char('&'));
        } else {
            const QString c = unquoted(value);
            ok = c.size() == 1 && !c.at(0).isLetterOrNumber() && !c.at(0).isSpace();
            if (ok) {
                m_substitution.setPrefix(c.at(0));
                m_substitution.setEnabled(true);
            }
        }
    } else if (QStringLiteral("PAGESIZE").startsWith(option) && option.size() >= 5) {
        ok = number(m_pageSize, 0);
    } else if (QStringLiteral("LINESIZE").startsWith(option) && option.size() >= 3) {
        ok = number(m_lineSize, 1);
    } else if (option == QLatin1String("NULL")) {
        m_nullText = unquoted(value);
    } else if (QStringLiteral("SERVEROUTPUT").startsWith(option) && option.size() >= 9) {
        // ON [SIZE {n | UNLIMITED}] [FORMAT ...] | OFF; the server's buffer follows.
        static const QRegularExpression form(
            QStringLiteral(R"(^(ON|OFF)(?:\s+SIZE\s+(\d+|UNL(?:IMITED)?))?(?:\s+FOR(?:MAT)?\s+(WRA(?:PPED)?|)"
                           R"(WOR(?:D_WRAPPED)?|TRU(?:NCATED)?))?$)"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = form.match(value.simplified());
        ok = m.hasMatch();
        if (ok) {
            m_serverOutput = m.captured(1).compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
            m_serverOutputSize = m.captured(2).toInt();
            // The format is kept for SHOW; lines are printed as they come in any of them.
            const QString format = m.captured(3).left(3).toUpper();
            m_serverOutputFormat = format == QLatin1String("WRA")   ? QStringLiteral("WRAPPED")
                                   : format == QLatin1String("TRU") ? QStringLiteral("TRUNCATED")
                                                                    : QStringLiteral("WORD_WRAPPED");
            applyServerOutput(out);
        }
    } else {
        // Settings that change nothing in this runner's output.
        static const QStringList quiet = {
            QStringLiteral("ECHO"),      QStringLiteral("TERMOUT"),    QStringLiteral("TERM"),
            QStringLiteral("TRIMSPOOL"), QStringLiteral("TRIMS"),      QStringLiteral("TRIMOUT"),
            QStringLiteral("TRIM"),      QStringLiteral("TIMING"),     QStringLiteral("TIMI"),
            QStringLiteral("SQLPROMPT"), QStringLiteral("SQLP"),       QStringLiteral("TAB"),
            QStringLiteral("WRAP"),      QStringLiteral("WRA"),        QStringLiteral("NEWPAGE"),
            QStringLiteral("NEWP"),      QStringLiteral("LONG"),       QStringLiteral("PAUSE"),
            QStringLiteral("SHOWMODE"),  QStringLiteral("EXITCOMMIT"), QStringLiteral("AUTOTRACE"),
            QStringLiteral("AUTOT")};
        if (!quiet.contains(option)) {
            write(out, QStringLiteral("SP2-0158: unknown SET option \"%1\"\n").arg(option));
            return false;
        }
    }
    if (!ok) {
        write(out, QStringLiteral("SP2-0268: %1 option not a valid value\n").arg(option.toLower()));
        return false;
    }
    return true;
}

bool TqzSqlRunner::column(const QString& arguments, QTextStream& out)
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QString name = arguments.section(spaces, 0, 0).toUpper();
    QString rest = arguments.section(spaces, 1);
    if (name.isEmpty())
        return true;
    ColumnFormat& format = m_columns[unquoted(name)];
    while (!rest.trimmed().isEmpty()) {
        const QString keyword = rest.section(spaces, 0, 0).toUpper();
        rest = rest.section(spaces, 1);
        if (keyword == QLatin1String("CLEAR") || keyword == QLatin1String("CLE")) {
            m_columns.remove(unquoted(name));
            return true;
        }
        // A quoted value may hold blanks.
        QString value;
        const QString trimmed = rest.trimmed();
        if (!trimmed.isEmpty() &&
            (trimmed.front() == QLatin1Char('\'') || trimmed.front() == QLatin1Char('"'))) {
            const qsizetype end = trimmed.indexOf(trimmed.front(), 1);
            value = trimmed.mid(1, end < 0 ? -1 : end - 1);
            rest = end < 0 ? QString() : trimmed.mid(end + 1).trimmed();
        } else {
            value = trimmed.section(spaces, 0, 0);
            rest = trimmed.section(spaces, 1);
        }
        if (keyword == QLatin1String("FORMAT") || keyword == QLatin1String("FOR") ||
            keyword == QLatin1String("FORMA")) {
            static const QRegularExpression textWidth(QStringLiteral("^[Aa](\\d+)$"));
            const QRegularExpressionMatch m = textWidth.match(value);
            if (!m.hasMatch()) {
                write(out, QStringLiteral("SP2-0042: COLUMN FORMAT %1 is not supported by quillstone-sql - "
                                          "option ignored.\n")
                               .arg(value));
                return false;
            }
            format.width = m.captured(1).toInt();
        } else if (keyword == QLatin1String("HEADING") || keyword == QLatin1String("HEA") ||
                   keyword == QLatin1String("HEAD")) {
            format.heading = value;
        } else {
            write(out,
                  QStringLiteral("SP2-0042: COLUMN %1 is not supported by quillstone-sql - option ignored.\n")
                      .arg(keyword));
            return false;
        }
    }
    return true;
}

bool TqzSqlRunner::show(const QString& option, QTextStream& out)
{
    const QString word = firstWord(option);
    if (word == QLatin1String("USER")) {
        write(out, QStringLiteral("USER is \"%1\"\n")
                       .arg(m_connection.param(QStringLiteral("User_Name")).toUpper()));
        return true;
    }
    if (QStringLiteral("FEEDBACK").startsWith(word) && word.size() >= 4) {
        write(out, m_feedback > 0 ? QStringLiteral("FEEDBACK ON for %1 or more rows\n").arg(m_feedback)
                                  : QStringLiteral("feedback OFF\n"));
        return true;
    }
    if (QStringLiteral("HEADING").startsWith(word) && word.size() >= 3) {
        write(out, m_heading ? QStringLiteral("heading ON\n") : QStringLiteral("heading OFF\n"));
        return true;
    }
    if (QStringLiteral("PAGESIZE").startsWith(word) && word.size() >= 5) {
        write(out, QStringLiteral("pagesize %1\n").arg(m_pageSize));
        return true;
    }
    if (QStringLiteral("LINESIZE").startsWith(word) && word.size() >= 3) {
        write(out, QStringLiteral("linesize %1\n").arg(m_lineSize));
        return true;
    }
    if (word == QLatin1String("NULL")) {
        write(out, QStringLiteral("null \"%1\"\n").arg(m_nullText));
        return true;
    }
    if (QStringLiteral("VERIFY").startsWith(word) && word.size() >= 3) {
        write(out, m_verify ? QStringLiteral("verify ON\n") : QStringLiteral("verify OFF\n"));
        return true;
    }
    if (QStringLiteral("DEFINE").startsWith(word) && word.size() >= 3) {
        const QChar c = m_substitution.prefix();
        write(out, m_substitution.enabled()
                       ? QStringLiteral("define \"%1\" (hex %2)\n").arg(c).arg(c.unicode(), 0, 16)
                       : QStringLiteral("define OFF\n"));
        return true;
    }
    if (QStringLiteral("SERVEROUTPUT").startsWith(word) && word.size() >= 9) {
        write(out, !m_serverOutput ? QStringLiteral("serveroutput OFF\n")
                                   : QStringLiteral("serveroutput ON SIZE %1 FORMAT %2\n")
                                         .arg(m_serverOutputSize > 0 ? QString::number(m_serverOutputSize)
                                                                     : QStringLiteral("UNLIMITED"),
                                              m_serverOutputFormat));
        return true;
    }
    if (QStringLiteral("ERRORS").startsWith(word) && word.size() >= 3) {
        // SHOW ERRORS [kind [schema.]name]: the object named, else the one last compiled.
        std::optional<CompiledObject> object = m_lastCompiled;
        const QString named = option.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 1);
        if (!named.isEmpty()) {
            const auto given = compiledObject(named);
            if (!given) {
                write(out, QStringLiteral("Usage: SHOW ERRORS [{ FUNCTION | PROCEDURE | PACKAGE |\n"
                                          "   PACKAGE BODY | TRIGGER | VIEW\n"
                                          "   | TYPE | TYPE BODY | DIMENSION\n"
                                          "   | JAVA SOURCE | JAVA CLASS } [schema.]name]\n"));
                return false;
            }
            object = CompiledObject{std::get<0>(*given), std::get<1>(*given), std::get<2>(*given)};
        }
        if (!object) {
            write(out, QStringLiteral("No errors.\n"));
            return true;
        }
        try {
            TqzQuery errors;
            errors.setConnection(&m_connection);
            errors.setSQL(QStringLiteral("SELECT NAME, TYPE, LINE, POSITION, TEXT FROM ALL_ERRORS "
                                         "WHERE OWNER = NVL(:OWNER, USER) AND NAME = :NAME AND TYPE = :TYPE "
                                         "ORDER BY LINE, POSITION, ATTRIBUTE, MESSAGE_NUMBER"));
            errors.paramByName(QStringLiteral("OWNER")).setAsString(object->owner);
            errors.paramByName(QStringLiteral("NAME")).setAsString(object->name);
            errors.paramByName(QStringLiteral("TYPE")).setAsString(object->type);
            errors.open();
            if (errors.eof()) {
                write(out, QStringLiteral("No errors.\n"));
                return true;
            }
            const QString shown =
                object->owner.isEmpty() ? object->name : object->owner + QLatin1Char('.') + object->name;
            QString text =
                QStringLiteral("Errors for %1 %2:\n\n").arg(object->type, shown) +
                QStringLiteral("LINE/COL ERROR\n-------- "
                               "-----------------------------------------------------------------\n");
            while (!errors.eof()) {
                text += padRight(QStringLiteral("%1/%2")
                                     .arg(errors.fields(2).asInteger())
                                     .arg(errors.fields(3).asInteger()),
                                 8) +
                        QLatin1Char(' ') + errors.fields(4).asString() + QLatin1Char('\n');
                errors.next();
            }
            write(out, text);
            return true;
        } catch (const EDatabaseError& e) {
            write(out, QStringLiteral("ERROR:\n%1\n\n").arg(e.message()));
            return false;
        }
    }
    write(
        out,
        QStringLiteral("SP2-0735: unknown SHOW option beginning \"%1...\"\n").arg(option.trimmed().left(10)));
    return false;
}

bool TqzSqlRunner::spool(const QString& arguments, QTextStream& out)
{
    QString rest;
    const QString target = firstArgument(arguments, &rest);
    const QString how = firstArgument(rest).toUpper();
    if (target.isEmpty()) {
        write(out, m_spool ? QStringLiteral("currently spooling to %1\n").arg(m_spool->fileName())
                           : QStringLiteral("not spooling currently\n"));
        return true;
    }
    if (target.compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0) {
        if (!m_spool) {
            write(out, QStringLiteral("not spooling currently\n"));
            return true;
        }
        m_spool.reset();
        return true;
    }
    QString path = target;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".lst");
    auto file = std::make_unique<QFile>(path);
    if (how == QLatin1String("CREATE") && file->exists()) {
        write(out, QStringLiteral("SP2-0771: File \"%1\" already exists.\n").arg(path));
        return false;
    }
    // Unbuffered: a write that fails is known at once, not when the file is closed.
    const QIODevice::OpenMode mode =
        QIODevice::Unbuffered | (how == QLatin1String("APPEND") || how == QLatin1String("APP")
                                     ? QIODevice::WriteOnly | QIODevice::Append
                                     : QIODevice::WriteOnly | QIODevice::Truncate);
    if (!qzdb::databaseFileWriteRefusal(path).isEmpty() || !file->open(mode)) {
        write(out, QStringLiteral("SP2-0606: Cannot create SPOOL file \"%1\"\n").arg(path));
        return false;
    }
    m_spool = std::move(file);
    return true;
}
