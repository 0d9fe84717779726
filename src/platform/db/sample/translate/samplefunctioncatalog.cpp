/*
 * Translates calls to Oracle functions into SQL expressions for SQLite and works out the Oracle
 * type each result has. A catalogue table ties every function name to its argument limits and
 * argument kinds, and then either to a handler that builds the SQL itself or to the name of an
 * SQLite-side function with a fixed result kind. A handler gets a FunctionCall, asks it for
 * translated or raw arguments, converts them through the translator, and returns an Out holding
 * SQL text and type. Names listed as unimplemented have neither handler nor SQLite function. The
 * table is built on first use and never changes afterwards, so the name index can hold pointers
 * into it.
 */
#include "platform/db/sample/samplefunctioncatalog.h"

#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/translate/sampletranslator_p.h"

#include <QHash>
#include <QRegularExpression>

namespace sample {

using translator::FunctionCall;
using translator::Out;

namespace {

using A = ArgumentKind;
using qzdb::OraType;

// Oracle's functions with a result type of their own making, one translation each.

Out aggregate(FunctionCall& call)
{
    // The name picks the branch below, since one handler serves a dozen aggregates. Names that are
    // not COUNT, SUM, AVG, MIN or MAX end up in the "ora_" branch, so another aggregate registered
    // with this handler needs an engine function called ora_ plus its lower-case name.
    const QString& name = call.expr.text;
    const Expr& argument = call.argExpr(0);
    Out o;
    // The star is dealt with before call.arg(0), as it stands for rows and has no value to
    // translate. COUNT accepts it; SUM(*) and the like stop with ORA-00936.
    if (argument.kind == ExprKind::Star) {
        if (name != QLatin1String("COUNT"))
            throw OraError(936, QStringLiteral("missing expression"), call.expr.pos + 1);
        o.sql = QStringLiteral("count(*)");
        o.type = SqlType::number();
        // A count over no rows is 0, not NULL, so the result can be declared as not nullable.
        o.type.nullable = false;
        return o;
    }
    // The raw argument is searched before it is translated, so SUM(MAX(x)) is refused here with
    // ORA-00935 and does not reach SQLite as a nested aggregate.
    if (call.translator.hasAggregate(argument))
        throw OraError(935, QStringLiteral("group function is nested too deeply"), call.expr.pos + 1);
    Out a = call.arg(0);
    // Checked ahead of the branches on the name, so COUNT refuses a LONG, CLOB or BLOB argument
    // just as MIN does: LONG gives ORA-00997, the two others ORA-00932.
    if (a.type.type == OraType::Long || a.type.type == OraType::Clob || a.type.type == OraType::Blob)
        throw OraError(a.type.type == OraType::Long ? 997 : 932,
                       a.type.type == OraType::Long
                           ? QStringLiteral("illegal use of LONG datatype")
                           : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                       call.expr.pos + 1);
    // The trailing blank belongs to the keyword, so that "%1%2" reads "DISTINCT x" with it and
    // plain "x" without.
    const QString distinct = call.expr.distinct ? QStringLiteral("DISTINCT ") : QString();
    if (name == QLatin1String("COUNT")) {
        o.sql = QStringLiteral("count(%1%2)").arg(distinct, a.sql);
        o.type = SqlType::number();
        o.type.nullable = false;
    } else if (name == QLatin1String("SUM") || name == QLatin1String("AVG")) {
        // The argument becomes a number first, and ora_num takes the result of SQLite's own
        // aggregate. SUM(DISTINCT x) turns into ora_num(sum(DISTINCT x)), where x is already the
        // converted SQL.
        a = call.translator.toNumber(a);
        o.sql = QStringLiteral("ora_num(%1(%2%3))").arg(name.toLower(), distinct, a.sql);
        o.type = SqlType::number();
    } else if (name != QLatin1String("MIN") && name != QLatin1String("MAX")) {
        // MEDIAN and the statistics: functions of the engine's own (ora_median ...).
        if (name == QLatin1String("MEDIAN") && call.expr.distinct)
            throw OraError(30482, QStringLiteral("DISTINCT option not allowed for this function"),
                           call.expr.pos + 1);
        a = call.translator.toNumber(a);
        o.sql = QStringLiteral("ora_%1(%2%3)").arg(name.toLower(), distinct, a.sql);
        o.type = SqlType::number();
    } else if (a.type.type == OraType::TimestampTz || a.type.type == OraType::TimestampLtz) {
        // By instant: each value behind its instant's text (29 characters), which orders.
        o.sql =
            QStringLiteral("substr(%1(%2ora_tz_instant(%3) || %3), 30)").arg(name.toLower(), distinct, a.sql);
        o.type = a.type;
        // MIN and MAX over no rows give NULL, so the result is nullable even when the column they
        // read is declared NOT NULL.
        o.type.nullable = true;
    } else {
        o.sql = QStringLiteral("%1(%2%3)").arg(name.toLower(), distinct, a.sql);
        o.type = a.type;
        o.type.nullable = true;
    }
    return o;
}

// LISTAGG(value[, separator]) WITHIN GROUP (ORDER BY ...), at most 4000 bytes (ORA-01489).
Out listagg(FunctionCall& call)
{
    const Expr& e = call.expr;
    // The ORDER BY items drive the rest of the translation, so a call without WITHIN GROUP is
    // refused before any argument is looked at.
    if (e.withinGroup.empty())
        throw OraError(2000, QStringLiteral("missing WITHIN keyword"), e.pos + 1);
    if (e.distinct)
        throw Unimplemented(QStringLiteral("LISTAGG DISTINCT"), e.pos + 1);
    if (call.translator.hasAggregate(call.argExpr(0)))
        throw OraError(935, QStringLiteral("group function is nested too deeply"), e.pos + 1);
    // The argument list has a fixed head: the value, the separator (NULL when left out) and the
    // number of sort keys. Three arguments for each key follow, so the engine function needs the
    // count to know where the keys end. LISTAGG(n, ',') WITHIN GROUP (ORDER BY d DESC) has the
    // shape ora_listagg(n, ',', 1, d, 1, 1).
    QStringList args{call.translator.toText(call.arg(0)).sql,
                     call.count() > 1 ? call.translator.toText(call.arg(1)).sql : QStringLiteral("NULL"),
                     QString::number(e.withinGroup.size())};
    for (const OrderItem& item : e.withinGroup) {
        // Oracle sorts NULLs last when ascending and first when descending unless told otherwise.
        // A nulls value of 1 asks for first, 0 means nothing was written and follows the
        // direction, and other values give last. So a plain "d DESC" yields 1 and a plain "d"
        // yields 0.
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
        args << call.translator.expr(*item.expr, call.scope).sql << QString::number(item.desc ? 1 : 0)
             << QString::number(nullsFirst ? 1 : 0);
    }
    Out o;
    o.sql = QStringLiteral("ora_listagg(%1)").arg(args.join(QStringLiteral(", ")));
    o.type = SqlType::varchar2(4000);
    return o;
}

Out grouping(FunctionCall& call)
{
    // Hands over the whole expression with its scope instead of translated arguments; the
    // translator does the work for both GROUPING and GROUPING_ID.
    return call.translator.grouping(call.expr, call.scope);
}

Out nvl(FunctionCall& call)
{
    Out a = call.arg(0), b = call.arg(1);
    Out o;
    // A literal NULL has no type worth keeping, so the second argument then sets the result type.
    // Otherwise the first one does, and the second is converted to it: a number followed by a text
    // converts the text.
    if (a.isNullLiteral) {
        o = b;
    } else {
        b = call.translator.convertTo(b, a.type);
        o.type = a.type;
        // The result may be either value, so a character result must be as wide as the wider one:
        // sizes 2 and 5 give 5.
        if (o.type.isCharacter())
            o.type.byteSize = std::max(a.type.byteSize, b.type.byteSize);
    }
    // The two values may differ in length, so a fixed-length CHAR result is declared as VARCHAR2.
    if (o.type.type == OraType::Char)
        o.type.type = OraType::Varchar2;
    // Both fragments go in through a single arg() call. Filled in one after the other, a "%2"
    // within the first fragment, say from a string literal, would be taken for a placeholder.
    o.sql = QStringLiteral("coalesce(%1, %2)").arg(a.sql, b.sql);
    return o;
}

Out nvl2(FunctionCall& call)
{
    const Out a = call.arg(0);
    Out b = call.arg(1), c = call.arg(2);
    // The second argument sets the type and the third is converted to it. If the second is a
    // literal NULL, the third stays as it is and supplies the type instead. The first is tested
    // for NULL and has no part in the type.
    if (!b.isNullLiteral)
        c = call.translator.convertTo(c, b.type);
    Out o;
    o.sql = QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END").arg(a.sql, b.sql, c.sql);
    o.type = b.isNullLiteral ? c.type : b.type;
    return o;
}

Out nullif(FunctionCall& call)
{
    Out a = call.arg(0), b = call.arg(1);
    // coerce works on both operands in place, so the SQL and the result type below must be read
    // after it.
    call.translator.coerce(a, b);
    Out o;
    o.sql = QStringLiteral("nullif(%1, %2)").arg(a.sql, b.sql);
    o.type = a.type;
    return o;
}

Out coalesce(FunctionCall& call)
{
    QStringList parts;
    SqlType type;
    bool haveType = false;
    for (int i = 0; i < call.count(); ++i) {
        Out v = call.arg(i);
        // The first argument that is not a literal NULL fixes the type, and the later ones are
        // converted to it. Literal NULLs before it go in unchanged, so COALESCE(NULL, 1, '2') is a
        // number and only '2' gets converted.
        if (haveType) {
            v = call.translator.convertTo(v, type);
        } else if (!v.isNullLiteral) {
            type = v.type;
            haveType = true;
        }
        parts << v.sql;
    }
    Out o;
    // SQLite's coalesce needs at least two arguments, while the catalogue allows one here, so a
    // single argument is returned as it is.
    o.sql = call.count() == 1 ? parts.first()
                              : QStringLiteral("coalesce(%1)").arg(parts.join(QStringLiteral(", ")));
    // With nothing but literal NULLs there is no type to take over, and a zero-length VARCHAR2
    // stands in.
    o.type = haveType ? type : SqlType::varchar2(0);
    return o;
}

Out decode(FunctionCall& call)
{
    translator::Translator& t = call.translator;
    const int argc = call.count();
    Out x = call.arg(0);
    QString sql = QStringLiteral("CASE");
    SqlType resultType;
    bool haveType = false;
    // Every later result takes the type of the first non-NULL one.
    auto addResult = [&](Out& r) {
        // A literal NULL neither sets the result type nor needs converting, so in DECODE(x, 1,
        // NULL, 2, 5) the 5 decides.
        if (r.isNullLiteral)
            return;
        if (!haveType) {
            resultType = r.type;
            haveType = true;
            return;
        }
        // The result is changed in place, so callers must add its SQL to the text after this call,
        // not before. The type stays that of the first result and only its character size grows:
        // results of 1 and 3 bytes give 3.
        r = t.convertTo(r, resultType);
        if (resultType.isCharacter())
            resultType.byteSize = std::max(resultType.byteSize, r.type.byteSize);
    };
    // Arguments from 1 on are read in pairs of search value and result. With six arguments the
    // loop takes 1 and 2, then 3 and 4, and leaves i at 5, which is the default. With five it also
    // stops at 5, but nothing is left, so there is no ELSE and an unmatched value gives NULL.
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        Out s = call.arg(i);
        // Every pair starts from a fresh copy of the first argument, so a conversion made for one
        // search value does not carry over to the next. If exactly one side is numeric, the other
        // side becomes a number; otherwise coerceToCompare settles the pair. A literal NULL needs
        // no conversion.
        Out left = x;
        if (!s.isNullLiteral) {
            // Compared in the type of the first search value.
            if (s.type.isNumeric() && !left.type.isNumeric())
                left = t.toNumber(left);
            else if (!s.type.isNumeric() && left.type.isNumeric())
                s = t.toNumber(s);
            else
                t.coerceToCompare(left, s);
        }
        Out r = call.arg(i + 1);
        addResult(r);
        // SQLite's IS treats two NULLs as equal, as DECODE does. With "=" a NULL search value
        // would never match.
        sql += QStringLiteral(" WHEN %1 IS %2 THEN %3").arg(left.sql, s.sql, r.sql);
    }
    if (i < argc) {
        Out d = call.arg(i);
        addResult(d);
        sql += QStringLiteral(" ELSE ") + d.sql;
    }
    Out o;
    o.sql = sql + QStringLiteral(" END");
    o.type = haveType ? resultType : SqlType::varchar2(0);
    if (o.type.type == OraType::Char)
        o.type.type = OraType::Varchar2;
    return o;
}

Out greatestLeast(FunctionCall& call)
{
    const Out first = call.arg(0);
    QStringList parts{first.sql};
    // Kept apart from first.type: conversions below aim at the type of the first argument, while
    // this copy widens to the longest character argument and becomes the result type.
    SqlType type = first.type;
    for (int i = 1; i < call.count(); ++i) {
        const Out v = call.translator.convertTo(call.arg(i), first.type);
        if (type.isCharacter())
            type.byteSize = std::max(type.byteSize, v.type.byteSize);
        parts << v.sql;
    }
    if (type.type == OraType::Char)
        type.type = OraType::Varchar2;
    Out o;
    o.sql = QStringLiteral("ora_%1(%2)").arg(call.expr.text.toLower(), parts.join(QStringLiteral(", ")));
    o.type = type;
    return o;
}

// ", format" of a conversion function, or nothing.
QString formatArgument(FunctionCall& call)
{
    // The comma is part of the returned text, so callers can append it straight after the first
    // argument. Without a format they get an empty string and the engine function is called with
    // one argument.
    return call.count() > 1 ? QStringLiteral(", ") + call.translator.toText(call.arg(1)).sql : QString();
}

// The length of a string-literal argument, or -1.
int literalLength(const FunctionCall& call, int i)
{
    // A format that is computed, bound or not given has no length known at translation time.
    // Callers read the -1 as a sign to use a fixed size instead.
    if (call.count() <= i || call.argExpr(i).kind != ExprKind::String)
        return -1;
    return static_cast<int>(call.argExpr(i).text.size());
}

Out toChar(FunctionCall& call)
{
    const Out a = call.arg(0);
    const QString fmt = formatArgument(call);
    const int formatLength = literalLength(call, 1);
    Out o;
    // A bind variable is kept out of this branch even if its type is a datetime; unless its type
    // is numeric, it is treated as text below.
    if (a.type.isDatetime() && !a.isBind) {
        const bool zoned = a.type.type == OraType::TimestampTz || a.type.type == OraType::TimestampLtz;
        // WITH LOCAL TIME ZONE shows the time of the session's zone.
        const QString value = a.type.type == OraType::TimestampLtz
                                  ? QStringLiteral("ora_at_zone(%1, ora_sessiontimezone())").arg(a.sql)
                                  : a.sql;
        o.sql = QStringLiteral("%1(%2%3)")
                    .arg(zoned ? QStringLiteral("ora_to_char_tz") : QStringLiteral("ora_to_char_date"), value,
                         fmt);
        // The declared width is an estimate from the format: a literal of 10 characters such as
        // 'YYYY-MM-DD' gives 20, because an element can print longer than it is written. An empty
        // literal still gives 1, and an unknown format gives 75.
        o.type = SqlType::varchar2(formatLength >= 0 ? std::max(1, formatLength * 2) : 75);
    } else if (a.type.isNumeric()) {
        o.sql = QStringLiteral("ora_to_char_num(%1%2)").arg(a.sql, fmt);
        // One character more than the format, so '999.99' with its 6 characters gives 7, which
        // leaves room for the sign. Without a literal format the width is 40.
        o.type = SqlType::varchar2(formatLength >= 0 ? formatLength + 1 : 40);
    } else {
        // What arrives here is neither a datetime nor a number, and a format makes no sense for a
        // text. A bind variable is let through, as its real type is not settled at this point.
        if (call.count() > 1 && !a.isBind)
            throw OraError(1722, QStringLiteral("invalid number"), call.expr.pos + 1);
        o.sql = a.sql;
        // Character types keep their own size, but LOB and LONG types and bind variables are
        // declared as VARCHAR2(4000), because TO_CHAR returns a string and not a LOB.
        o.type = a.type.isCharacter() ? a.type : SqlType::varchar2(4000);
        if (o.type.type == OraType::Clob || o.type.type == OraType::NClob || o.type.type == OraType::Long ||
            a.isBind)
            o.type = SqlType::varchar2(4000);
    }
    return o;
}

Out toDate(FunctionCall& call)
{
    const Out a = call.translator.toText(call.arg(0));
    const QString fmt = formatArgument(call);
    const bool date = call.expr.text == QLatin1String("TO_DATE");
    Out o;
    o.sql = QStringLiteral("%1(%2%3)")
                .arg(date ? QStringLiteral("ora_to_date") : QStringLiteral("ora_to_timestamp"), a.sql, fmt);
    // The DATE type is the starting point, and TO_TIMESTAMP then overwrites the fields that
    // differ. The order matters, since the assignment replaces the whole type.
    o.type = SqlType::date();
    if (!date) {
        o.type.type = OraType::Timestamp;
        o.type.byteSize = 11;
        o.type.scale = 9;
    }
    return o;
}

// TO_TIMESTAMP_TZ(text[, format]), FROM_TZ(timestamp, zone) and value AT TIME ZONE zone: a
// TIMESTAMP WITH TIME ZONE, kept with its zone.
Out timestampTz(FunctionCall& call)
{
    Out o;
    // One handler serves three spellings. "AT TIME ZONE" is an operator in SQL, but the catalogue
    // lists it under that name like a function with two arguments. FROM_TZ and AT TIME ZONE take
    // their first argument untouched, while TO_TIMESTAMP_TZ needs it as text.
    if (call.expr.text == QLatin1String("FROM_TZ"))
        o.sql = QStringLiteral("ora_from_tz(%1, %2)")
                    .arg(call.arg(0).sql, call.translator.toText(call.arg(1)).sql);
    else if (call.expr.text == QLatin1String("AT TIME ZONE"))
        o.sql = QStringLiteral("ora_at_zone(%1, %2)")
                    .arg(call.arg(0).sql, call.translator.toText(call.arg(1)).sql);
    else
        o.sql = QStringLiteral("ora_to_timestamp_tz(%1%2)")
                    .arg(call.translator.toText(call.arg(0)).sql, formatArgument(call));
    o.type = SqlType::date();
    o.type.type = OraType::TimestampTz;
    o.type.byteSize = 13;
    o.type.scale = 9;
    return o;
}

Out toNumber(FunctionCall& call)
{
    Out a = call.arg(0);
    // A bind variable gets a character context of 4000 bytes, since TO_NUMBER reads a text. Other
    // arguments go to the engine function without being converted here.
    if (a.isBind)
        call.translator.setBindContext(a, SqlType::varchar2(4000));
    const QString fmt = formatArgument(call);
    Out o;
    o.sql = QStringLiteral("ora_to_number(%1%2)").arg(a.sql, fmt);
    o.type = SqlType::number();
    return o;
}

Out substr(FunctionCall& call)
{
    translator::Translator& t = call.translator;
    const Out s = t.toText(call.arg(0));
    QStringList parts{s.sql, t.toNumber(call.arg(1)).sql};
    // Starts from the size of the source, or 4000 if that is unknown, and can only shrink from
    // there: a part is never longer than the whole.
    int size = s.type.byteSize > 0 ? s.type.byteSize : 4000;
    if (call.count() > 2) {
        parts << t.toNumber(call.arg(2)).sql;
        if (call.argExpr(2).kind == ExprKind::Number) {
            // At most that many characters, of up to 4 bytes each (SUBSTRB: bytes).
            const int length = call.argExpr(2).text.toInt();
            // For a source of 100 bytes, SUBSTR(s, 1, 3) is declared with 12 bytes and SUBSTRB(s,
            // 1, 3) with 3. For a source of 10 bytes, SUBSTR(s, 1, 3) stays at 10, as 12 would be
            // more than there is.
            size = std::min(size, call.expr.text == QLatin1String("SUBSTRB") ? length : length * 4);
        }
    }
    Out o;
    o.sql = QStringLiteral("ora_%1(%2)").arg(call.expr.text.toLower(), parts.join(QStringLiteral(", ")));
    o.type = SqlType::varchar2(std::max(0, size));
    return o;
}

Out vsize(FunctionCall& call)
{
    const Out a = call.arg(0);
    Out o;
    // The kind of the source type is passed as a number beside the value. Dates are kept as text
    // in SQLite, so the value alone would not tell a DATE from a string.
    o.sql = QStringLiteral("ora_vsize(%1, %2)").arg(a.sql, QString::number(translator::sourceKind(a.type)));
    o.type = SqlType::number();
    return o;
}

Out pad(FunctionCall& call)
{
    translator::Translator& t = call.translator;
    QStringList parts{t.toText(call.arg(0)).sql, t.toNumber(call.arg(1)).sql};
    if (call.count() > 2)
        parts << t.toText(call.arg(2)).sql;
    Out o;
    o.sql = QStringLiteral("ora_%1(%2)").arg(call.expr.text.toLower(), parts.join(QStringLiteral(", ")));
    const Expr& length = call.argExpr(1);
    // The pad length is the result length when it is written as a number, up to the limit of 4000:
    // 10 gives VARCHAR2(10) and 5000 gives VARCHAR2(4000). A computed length gives 4000.
    o.type = SqlType::varchar2(length.kind == ExprKind::Number ? std::min(4000, length.text.toInt()) : 4000);
    return o;
}

Out sideTrim(FunctionCall& call)
{
    const Out s = call.translator.toText(call.arg(0));
    QStringList parts{s.sql};
    if (call.count() > 1)
        parts << call.translator.toText(call.arg(1)).sql;
    Out o;
    o.sql = QStringLiteral("ora_%1(%2)").arg(call.expr.text.toLower(), parts.join(QStringLiteral(", ")));
    // Trimming never lengthens a text, so the size of the source is an upper bound for the result.
    o.type = SqlType::varchar2(s.type.byteSize > 0 ? s.type.byteSize : 4000);
    return o;
}

// TRIM([LEADING|TRAILING|BOTH] [set] FROM s): the parser hands over (s, mode[, set]).
Out trim(FunctionCall& call)
{
    const Out s = call.translator.toText(call.arg(0));
    // The mode is read as raw text from the expression and not translated, as it is a keyword and
    // not a value. TRIM(s) has one argument and counts as BOTH, and without a set a single blank
    // is trimmed.
    const QString mode = call.count() >= 2 ? call.argExpr(1).text : QStringLiteral("BOTH");
    const QString set =
        call.count() >= 3 ? QStringLiteral("ora_trim_check(%1)").arg(call.translator.toText(call.arg(2)).sql)
                          : QStringLiteral("' '");
    // TRIM(LEADING '0' FROM s) has the shape ora_ltrim(s, ora_trim_check('0')), and TRIM(s)
    // becomes ora_btrim(s, ' '). Any mode other than LEADING and TRAILING trims both sides.
    const QString fn = mode == QLatin1String("LEADING")    ? QStringLiteral("ora_ltrim")
                       : mode == QLatin1String("TRAILING") ? QStringLiteral("ora_rtrim")
                                                           : QStringLiteral("ora_btrim");
    Out o;
    o.sql = QStringLiteral("%1(%2, %3)").arg(fn, s.sql, set);
    o.type = SqlType::varchar2(s.type.byteSize > 0 ? s.type.byteSize : 4000);
    return o;
}

Out caseChange(FunctionCall& call)
{
    const Out s = call.translator.toText(call.arg(0));
    Out o;
    o.sql = QStringLiteral("ora_%1(%2)").arg(call.expr.text.toLower(), s.sql);
    o.type = s.type.isCharacter() ? s.type : SqlType::varchar2(4000);
    return o;
}

// ROUND and TRUNC of a number, or of a date to a format's unit.
Out roundTrunc(FunctionCall& call)
{
    translator::Translator& t = call.translator;
    Out a = call.arg(0);
    const QString name = call.expr.text.toLower();
    Out o;
    // Here the second argument is a format and is read as text; further down it is a number of
    // places. The test must come before toNumber, which would otherwise be applied to the date. A
    // bind variable counts as a number whatever its type says.
    if (a.type.isDatetime() && !a.isBind) {
        o.sql = QStringLiteral("ora_%1_date(%2%3)").arg(name, a.sql, formatArgument(call));
        // The result is a DATE for timestamps as well, not the type of the argument.
        o.type = SqlType::date();
        return o;
    }
    a = t.toNumber(a);
    const QString places = call.count() > 1 ? QStringLiteral(", ") + t.toNumber(call.arg(1)).sql : QString();
    o.sql = QStringLiteral("ora_%1(%2%3)").arg(name, a.sql, places);
    o.type = SqlType::number();
    return o;
}

// The namespace and parameter only: the length argument changes nothing here.
Out sysContext(FunctionCall& call)
{
    Out o;
    o.sql = QStringLiteral("ora_sys_context(%1, %2)")
                .arg(call.translator.toText(call.arg(0)).sql, call.translator.toText(call.arg(1)).sql);
    o.type = SqlType::varchar2(256);
    return o;
}

// CAST(expr AS INTERVAL DAY TO SECOND | INTERVAL YEAR TO MONTH): an interval of that kind as is,
// a text read as one.
Out castToInterval(FunctionCall& call, bool yearMonth)
{
    Out o = call.arg(0);
    if (translator::isInterval(o.type)) {
        const QString ym = QStringLiteral("INTERVAL YEAR TO MONTH"),
                      ds = QStringLiteral("INTERVAL DAY TO SECOND");
        // An interval is not converted to the other kind: a day interval cast to YEAR TO MONTH
        // stops with ORA-00932, naming the wanted kind first and the given one second.
        if ((o.type.type == OraType::IntervalYM) != yearMonth)
            throw OraError(932,
                           QStringLiteral("inconsistent datatypes: expected %1 got %2")
                               .arg(yearMonth ? ym : ds, yearMonth ? ds : ym),
                           call.argExpr(0).pos + 1);
    } else {
        o.sql =
            QStringLiteral("ora_to_interval(%1, %2)")
                .arg(call.translator.toText(o).sql, yearMonth ? QStringLiteral("1") : QStringLiteral("0"));
    }
    o.type = translator::intervalType(yearMonth);
    // The result began as a copy of the argument, so its marks as a bind variable or literal have
    // to be cleared. Code that asks for them would otherwise treat the cast like the bare
    // argument.
    o.isBind = false;
    o.isLiteral = false;
    return o;
}

// CAST(expr AS type) to the scalar types a column can have; the value takes the type's
// scale, and a text must fit its length (ORA-25137), as on the server.
Out cast(FunctionCall& call)
{
    const Expr& typeText = call.argExpr(1);
    // Object types are tried first, since their names could also fit the pattern for scalar types
    // below. An empty answer means the text names no such type, and the cast goes on.
    if (std::optional<Out> object = call.translator.castToObject(call.arg(0), typeText.text))
        return *object;
    // Has to come before the pattern: "INTERVAL DAY TO SECOND" is four words and the pattern takes
    // two at most, so the cast would end as unimplemented.
    if (typeText.text.startsWith(QLatin1String("INTERVAL DAY")) ||
        typeText.text.startsWith(QLatin1String("INTERVAL YEAR")))
        return castToInterval(call, typeText.text.startsWith(QLatin1String("INTERVAL YEAR")));
    // Expects the type's tokens separated by single blanks. "NUMBER ( 10 , 2 )" yields the name
    // NUMBER, length 10 and scale 2; "VARCHAR2 ( 20 CHAR )" yields the name, length 20 and the
    // unit CHAR. The expression is static, so it is set up once.
    static const QRegularExpression shape(QStringLiteral(
        R"(^([A-Z_][A-Z_0-9]*(?: [A-Z_][A-Z_0-9]*)?)(?: \( (\d+)(?: , (-?\d+))?(?: (CHAR|BYTE))? \))?$)"));
    const QRegularExpressionMatch m = shape.match(typeText.text);
    if (!m.hasMatch())
        throw Unimplemented(QStringLiteral("CAST AS ") + typeText.text, typeText.pos + 1);
    ColumnDeclaration declared;
    declared.typeName =
        m.captured(1) == QLatin1String("DOUBLE PRECISION") ? QStringLiteral("FLOAT") : m.captured(1);
    declared.length = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    declared.scale = m.captured(3).isEmpty() ? -1 : m.captured(3).toInt();
    declared.charUnits = m.captured(4) == QLatin1String("CHAR");
    declared.pos = typeText.pos;
    // The same resolution as for a declared column, so a cast gets the sizes and scale a column of
    // that type would have.
    const SqlType target = ResolveColumnType(declared).type;
    translator::Translator& t = call.translator;
    Out v = call.arg(0);
    Out o;
    if (target.isNumeric()) {
        o = t.toNumber(v);
        // Only a NUMBER is rounded, and not if its resolved scale is -127. With a scale of 2, the
        // value 1.256 goes through ora_round(value, 2).
        if (target.type == OraType::Number && target.scale != -127)
            o.sql = QStringLiteral("ora_round(%1, %2)").arg(o.sql).arg(target.scale);
    } else if (target.type == OraType::Date || target.type == OraType::Timestamp) {
        if (v.type.isDatetime() && !v.isBind) {
            // Datetimes are text of a fixed layout, so a change between DATE and TIMESTAMP is a
            // cut or an addition. "2024-05-01 10:20:30.123456" cast to DATE keeps its first 19
            // characters, "2024-05-01 10:20:30"; a DATE cast to TIMESTAMP gets ".000000" added.
            o = v;
            if (target.type == OraType::Date && v.type.type != OraType::Date)
                o.sql = QStringLiteral("substr(%1, 1, 19)").arg(v.sql);
            else if (target.type == OraType::Timestamp && v.type.type == OraType::Date)
                o.sql = QStringLiteral("(%1 || '.000000')").arg(v.sql);
        } else {
            // Anything else, bind variables included, is first converted to a DATE, so a TIMESTAMP
            // target again needs the zero fraction added.
            o = t.convertTo(v, SqlType::date());
            if (target.type == OraType::Timestamp)
                o.sql = QStringLiteral("(%1 || '.000000')").arg(o.sql);
        }
    } else if (target.type == OraType::Varchar2 || target.type == OraType::NVarchar2 ||
               target.type == OraType::Char || target.type == OraType::NChar) {
        o = t.toText(v);
        // Tells ora_cast_text that the target has a fixed length. Its arguments are the text, the
        // length, 1 if that length counts characters or 0 for bytes, and 1 for CHAR and NCHAR or 0
        // for the varying types.
        const bool blank = target.type == OraType::Char || target.type == OraType::NChar;
        o.sql = QStringLiteral("ora_cast_text(%1, %2, %3, %4)")
                    .arg(o.sql)
                    .arg(target.charSemantics ? target.charLength : target.byteSize)
                    .arg(target.charSemantics ? 1 : 0)
                    .arg(blank ? 1 : 0);
    } else {
        throw Unimplemented(QStringLiteral("CAST AS ") + target.name(), typeText.pos + 1);
    }
    // Set after all branches, because toNumber, toText and convertTo leave their own type in the
    // result. The marks for bind variables and literals are cleared for the same reason: the value
    // is now an expression of the declared type.
    o.type = target;
    o.isBind = false;
    o.isLiteral = false;
    return o;
}

// SYS_EXTRACT_UTC(value): the TIMESTAMP of its instant in UTC; TZ_OFFSET(zone): "+09:00".
Out zoneFunction(FunctionCall& call)
{
    Out o;
    if (call.expr.text == QLatin1String("TZ_OFFSET")) {
        o.sql = QStringLiteral("ora_tz_offset(%1)").arg(call.translator.toText(call.arg(0)).sql);
        o.type = SqlType::varchar2(6);
        return o;
    }
    o.sql = QStringLiteral("ora_sys_extract_utc(%1)").arg(call.arg(0).sql);
    o.type = SqlType::date();
    o.type.type = OraType::Timestamp;
    o.type.byteSize = 11;
    o.type.scale = 6;
    return o;
}

// EXTRACT(field FROM datetime): YEAR, MONTH, DAY of a DATE; HOUR, MINUTE, SECOND of a
// TIMESTAMP too (a DATE has none: ORA-30076).
Out extract(FunctionCall& call)
{
    const QString field = call.argExpr(0).text;
    // The zone fields are taken out first, as they are not in the table of positions below and
    // need a value that still has its zone. TIMEZONE_HOUR and TIMEZONE_MINUTE are numbers, the
    // others text.
    if (field.startsWith(QLatin1String("TIMEZONE_"))) {
        const Out v = call.arg(1);
        if (v.type.type != OraType::TimestampTz && v.type.type != OraType::TimestampLtz)
            throw OraError(30076, QStringLiteral("invalid extract field for extract source"),
                           call.argExpr(0).pos + 1);
        Out o;
        o.sql = QStringLiteral("ora_extract_tz(%1, %2)").arg(translator::quoteLiteral(field), v.sql);
        o.type = field == QLatin1String("TIMEZONE_HOUR") || field == QLatin1String("TIMEZONE_MINUTE")
                     ? SqlType::number()
                     : SqlType::varchar2(64);
        return o;
    }
    // Start and length of each field in the text of a datetime, counted from 1 as substr does. In
    // "2024-05-01 10:20:30.123456" MONTH is at 6 with length 2, "05", and HOUR at 12, "10". A
    // change to the stored layout must be made here too.
    static const QHash<QString, std::pair<int, int>> places = {
        {QStringLiteral("YEAR"), {1, 4}},    {QStringLiteral("MONTH"), {6, 2}},
        {QStringLiteral("DAY"), {9, 2}},     {QStringLiteral("HOUR"), {12, 2}},
        {QStringLiteral("MINUTE"), {15, 2}}, {QStringLiteral("SECOND"), {18, 9}}};
    const auto place = places.constFind(field);
    if (place == places.constEnd())
        throw Unimplemented(QStringLiteral("EXTRACT ") + field, call.argExpr(0).pos + 1);
    Out v = call.arg(1);
    // Intervals are not stored in that layout, so they leave for their own engine function before
    // any substr is built. The field name has by then passed the table, which limits it to the six
    // listed.
    if (translator::isInterval(v.type)) {
        Out o;
        o.sql = QStringLiteral("ora_interval_extract(%1, %2)").arg(v.sql, translator::quoteLiteral(field));
        o.type = SqlType::number();
        return o;
    }
    // Text and other values are read as a DATE. The check for time fields below then applies to
    // them too, so EXTRACT(HOUR FROM ...) of a text ends in ORA-30076.
    if (!v.type.isDatetime())
        v = call.translator.convertTo(v, SqlType::date());
    // Fields of a value with a zone are those of its instant in UTC.
    if (v.type.type == OraType::TimestampTz || v.type.type == OraType::TimestampLtz)
        v.sql = QStringLiteral("ora_sys_extract_utc(%1)").arg(v.sql);
    // Positions above 10 lie past the date part, which means HOUR, MINUTE and SECOND.
    if (v.type.type == OraType::Date && place->first > 10)
        throw OraError(30076, QStringLiteral("invalid extract field for extract source"),
                       call.argExpr(0).pos + 1);
    Out o;
    // SECOND takes everything from position 18 on and reads it as REAL, so the fraction is kept:
    // "30.123456" gives 30.123456. The other fields are whole numbers, and the integer cast drops
    // a leading zero, so "05" gives 5.
    o.sql = field == QLatin1String("SECOND")
                ? QStringLiteral("ora_num(CAST(substr(%1, 18) AS REAL))").arg(v.sql)
                : QStringLiteral("CAST(substr(%1, %2, %3) AS INTEGER)")
                      .arg(v.sql)
                      .arg(place->first)
                      .arg(place->second);
    o.type = SqlType::number();
    return o;
}

// NUMTODSINTERVAL(n, 'DAY' | 'HOUR' | 'MINUTE' | 'SECOND'), NUMTOYMINTERVAL(n, 'YEAR' | 'MONTH').
Out numToInterval(FunctionCall& call)
{
    // The flag picks both the last argument, 1 for year-month and 0 for day-second, and the
    // matching result type. The two must agree.
    const bool yearMonth = call.expr.text == QLatin1String("NUMTOYMINTERVAL");
    Out o;
    o.sql = QStringLiteral("ora_numtointerval(%1, %2, %3)")
                .arg(call.translator.toNumber(call.arg(0)).sql, call.translator.toText(call.arg(1)).sql,
                     yearMonth ? QStringLiteral("1") : QStringLiteral("0"));
    o.type = translator::intervalType(yearMonth);
    return o;
}

// LOBs. An empty LOB is a zero-length value ('' or X''), which SQLite keeps apart from NULL.
SqlType lobType(OraType type)
{
    SqlType t;
    t.type = type;
    t.byteSize = 4000;
    return t;
}

bool isLob(const SqlType& type)
{
    return type.type == OraType::Clob || type.type == OraType::NClob || type.type == OraType::Blob;
}

Out emptyLob(FunctionCall& call)
{
    const bool clob = call.expr.text == QLatin1String("EMPTY_CLOB");
    Out o;
    o.sql = clob ? QStringLiteral("''") : QStringLiteral("X''");
    o.type = lobType(clob ? OraType::Clob : OraType::Blob);
    // An empty LOB is a value of length zero and not NULL, so the result is marked as not
    // nullable.
    o.type.nullable = false;
    return o;
}

Out toClob(FunctionCall& call)
{
    const Out a = call.arg(0);
    Out o;
    // Character LOBs keep their SQL unchanged. A BLOB is a LOB too, but it goes through toText
    // with the other types, because the result has to be character data.
    o.sql = isLob(a.type) && a.type.type != OraType::Blob ? a.sql : call.translator.toText(a).sql;
    o.type = lobType(OraType::Clob);
    return o;
}

// LENGTH of a LOB counts an empty LOB as 0; of anything else, as a character string.
Out length(FunctionCall& call)
{
    const Out a = call.arg(0);
    Out o;
    // The two engine functions differ on the empty value: Oracle takes an empty string for NULL,
    // but an empty LOB has length 0. The type known here decides which one is called, as SQLite
    // sees a text in both cases.
    o.sql = isLob(a.type) ? QStringLiteral("ora_lob_length(%1)").arg(a.sql)
                          : QStringLiteral("ora_length(%1)").arg(call.translator.toText(a).sql);
    o.type = SqlType::number();
    return o;
}

// A LOB argument stays as it is; anything else is taken as a character LOB.
Out lobArgument(FunctionCall& call, int i)
{
    const Out a = call.arg(i);
    return isLob(a.type) ? a : call.translator.toText(a);
}

Out lobGetLength(FunctionCall& call)
{
    Out o;
    o.sql = QStringLiteral("ora_lob_length(%1)").arg(lobArgument(call, 0).sql);
    o.type = SqlType::number();
    return o;
}

// The optional numeric argument i, or its default.
QString numberArgument(FunctionCall& call, int i, const char* fallback)
{
    // The fallback is pasted into the SQL as it stands, so it must be a valid SQL number.
    return call.count() > i ? call.translator.toNumber(call.arg(i)).sql : QString::fromLatin1(fallback);
}

Out lobSubstr(FunctionCall& call)
{
    const Out lob = lobArgument(call, 0);
    Out o;
    // DBMS_LOB.SUBSTR takes the amount before the offset, the reverse of SUBSTR. Left out, they
    // are 32767 and 1, so a call with the LOB alone reads from its start.
    o.sql = QStringLiteral("ora_lob_substr(%1, %2, %3)")
                .arg(lob.sql, numberArgument(call, 1, "32767"), numberArgument(call, 2, "1"));
    // A part of a BLOB is a RAW of up to 2000 bytes. The type is made from a VARCHAR2 of that
    // size, and the character length is reset because a RAW is counted in bytes.
    if (lob.type.type == OraType::Blob) {
        o.type = SqlType::varchar2(2000);
        o.type.type = OraType::Raw;
        o.type.charLength = 0;
    } else {
        o.type = SqlType::varchar2(4000);
    }
    return o;
}

Out lobInstr(FunctionCall& call)
{
    const Out lob = lobArgument(call, 0);
    Out pattern = call.arg(1);
    // A RAW pattern stays binary only when searched for in a BLOB. In every other pairing it
    // becomes text.
    if (lob.type.type != OraType::Blob || pattern.type.type != OraType::Raw)
        pattern = call.translator.toText(pattern);
    Out o;
    o.sql = QStringLiteral("ora_lob_instr(%1, %2, %3, %4)")
                .arg(lob.sql, pattern.sql, numberArgument(call, 2, "1"), numberArgument(call, 3, "1"));
    o.type = SqlType::number();
    return o;
}

OracleFunction special(const char* name, int minArguments, int maxArguments,
                       std::vector<ArgumentKind> arguments, Out (*translate)(FunctionCall&),
                       FunctionKind kind = FunctionKind::Scalar)
{
    // An entry with a handler. The handler decides the result type for each call, so the fields
    // for result kind, result size and SQLite function keep their defaults.
    OracleFunction f;
    f.name = QString::fromLatin1(name);
    f.kind = kind;
    f.minArguments = minArguments;
    f.maxArguments = maxArguments;
    f.arguments = std::move(arguments);
    f.translate = translate;
    return f;
}

OracleFunction plain(const char* name, int minArguments, int maxArguments,
                     std::vector<ArgumentKind> arguments, ResultKind result, const QString& sqliteFunction,
                     int resultSize = 0)
{
    // An entry without a handler, for functions whose result type does not depend on the
    // arguments. The SQLite function name and the result kind describe the whole translation, and
    // the translate field keeps its default.
    OracleFunction f;
    f.name = QString::fromLatin1(name);
    f.minArguments = minArguments;
    f.maxArguments = maxArguments;
    f.arguments = std::move(arguments);
    f.result = result;
    f.resultSize = resultSize;
    f.sqliteFunction = sqliteFunction;
    return f;
}

OracleFunction unimplemented(const char* name, FunctionKind kind = FunctionKind::Unimplemented)
{
    OracleFunction f;
    f.name = QString::fromLatin1(name);
    f.kind = kind;
    // No upper limit on arguments, so a call is not turned down for their number before it can be
    // reported as unimplemented.
    f.maxArguments = -1;
    return f;
}

std::vector<OracleFunction> catalogue()
{
    // As a maximum this means that any number of arguments is accepted, as COALESCE and DECODE
    // need.
    constexpr int Any = -1;
    // The list of argument kinds may be shorter than the number of arguments allowed: INSTR takes
    // up to four and lists three kinds, MOD takes two and lists one. AsIs is used where the
    // handler must see the argument's own type.
    std::vector<OracleFunction> f;
    // Aggregates.
    for (const char* name : {"COUNT", "SUM", "AVG", "MIN", "MAX", "MEDIAN", "STDDEV", "STDDEV_POP",
                             "STDDEV_SAMP", "VAR_POP", "VAR_SAMP", "VARIANCE"})
        f.push_back(special(name, 1, 1, {A::AsIs}, aggregate, FunctionKind::Aggregate));
    // Has a kind of its own, so that it is still known as an aggregate although it has no
    // translation.
    f.push_back(unimplemented("WM_CONCAT", FunctionKind::UnimplementedAggregate));

    f.push_back(special("LISTAGG", 1, 2, {A::AsIs}, listagg, FunctionKind::Aggregate));
    f.push_back(special("GROUPING", 1, 1, {A::AsIs}, grouping, FunctionKind::Aggregate));
    f.push_back(special("GROUPING_ID", 1, Any, {A::AsIs}, grouping, FunctionKind::Aggregate));

    // NULL handling and choices.
    f.push_back(special("NVL", 2, 2, {A::AsIs}, nvl));
    f.push_back(special("NVL2", 3, 3, {A::AsIs}, nvl2));
    f.push_back(special("NULLIF", 2, 2, {A::AsIs}, nullif));
    f.push_back(special("COALESCE", 1, Any, {A::AsIs}, coalesce));
    f.push_back(special("DECODE", 3, Any, {A::AsIs}, decode));
    f.push_back(special("GREATEST", 1, Any, {A::AsIs}, greatestLeast));
    f.push_back(special("LEAST", 1, Any, {A::AsIs}, greatestLeast));

    // Conversions.
    f.push_back(special("TO_CHAR", 1, 3, {A::AsIs, A::Text}, toChar));
    f.push_back(special("TO_NCHAR", 1, 3, {A::AsIs, A::Text}, toChar));
    f.push_back(special("TO_DATE", 1, 3, {A::Text}, toDate));
    f.push_back(special("TO_TIMESTAMP", 1, 3, {A::Text}, toDate));
    f.push_back(special("TO_TIMESTAMP_TZ", 1, 3, {A::Text}, timestampTz));
    f.push_back(special("FROM_TZ", 2, 2, {A::AsIs, A::Text}, timestampTz));
    f.push_back(special("AT TIME ZONE", 2, 2, {A::AsIs, A::Text}, timestampTz));
    f.push_back(special("SYS_EXTRACT_UTC", 1, 1, {A::AsIs}, zoneFunction));
    f.push_back(special("TZ_OFFSET", 1, 1, {A::Text}, zoneFunction));
    f.push_back(special("TO_NUMBER", 1, 3, {A::AsIs, A::Text}, toNumber));
    f.push_back(special("CAST", 2, 2, {A::AsIs, A::AsIs}, cast));
    f.push_back(special("EXTRACT", 2, 2, {A::AsIs, A::AsIs}, extract));
    f.push_back(special("NUMTODSINTERVAL", 2, 2, {A::Number, A::Text}, numToInterval));
    f.push_back(special("NUMTOYMINTERVAL", 2, 2, {A::Number, A::Text}, numToInterval));
    f.push_back(
        plain("RAWTOHEX", 1, 1, {A::AsIs}, ResultKind::Varchar2, QStringLiteral("ora_rawtohex"), 4000));
    f.push_back(plain("HEXTORAW", 1, 1, {A::Text}, ResultKind::Raw, QStringLiteral("ora_hextoraw"), 2000));

    // Characters.
    f.push_back(special("SUBSTR", 2, 3, {A::Text, A::Number}, substr));
    f.push_back(special("SUBSTRB", 2, 3, {A::Text, A::Number}, substr));
    f.push_back(
        plain("INSTR", 2, 4, {A::Text, A::Text, A::Number}, ResultKind::Number, QStringLiteral("ora_instr")));
    f.push_back(plain("INSTRB", 2, 4, {A::Text, A::Text, A::Number}, ResultKind::Number,
                      QStringLiteral("ora_instr")));
    f.push_back(special("LENGTH", 1, 1, {A::AsIs}, length));
    f.push_back(plain("LENGTHB", 1, 1, {A::Text}, ResultKind::Number, QStringLiteral("ora_lengthb")));
    f.push_back(special("VSIZE", 1, 1, {A::AsIs}, vsize));
    f.push_back(special("RPAD", 2, 3, {A::Text, A::Number, A::Text}, pad));
    f.push_back(special("LPAD", 2, 3, {A::Text, A::Number, A::Text}, pad));
    f.push_back(special("RTRIM", 1, 2, {A::Text}, sideTrim));
    f.push_back(special("LTRIM", 1, 2, {A::Text}, sideTrim));
    f.push_back(special("TRIM", 1, 3, {A::Text}, trim));
    f.push_back(special("UPPER", 1, 1, {A::Text}, caseChange));
    f.push_back(special("LOWER", 1, 1, {A::Text}, caseChange));
    f.push_back(special("INITCAP", 1, 1, {A::Text}, caseChange));
    f.push_back(plain("REPLACE", 2, 3, {A::Text}, ResultKind::Varchar2, QStringLiteral("ora_replace"), 4000));
    f.push_back(plain("CHR", 1, 1, {A::Number}, ResultKind::Varchar2, QStringLiteral("ora_chr"), 1));
    f.push_back(plain("ASCII", 1, 1, {A::Text}, ResultKind::Number, QStringLiteral("ora_ascii")));

    // Numbers.
    f.push_back(special("ROUND", 1, 2, {A::AsIs, A::Number}, roundTrunc));
    f.push_back(special("TRUNC", 1, 2, {A::AsIs, A::Number}, roundTrunc));
    f.push_back(plain("MOD", 2, 2, {A::Number}, ResultKind::Number, QStringLiteral("ora_mod")));
    // The engine functions follow the naming rule ora_ plus the lower-case name, so BITAND maps to
    // ora_bitand. A name added to this list needs a function registered under that name.
    for (const char* name : {"POWER", "LOG", "BITAND"})
        f.push_back(plain(name, 2, 2, {A::Number}, ResultKind::Number,
                          QStringLiteral("ora_") + QString::fromLatin1(name).toLower()));
    for (const char* name : {"ABS", "SIGN", "FLOOR", "CEIL", "SQRT", "EXP", "LN"})
        f.push_back(plain(name, 1, 1, {A::Number}, ResultKind::Number,
                          QStringLiteral("ora_") + QString::fromLatin1(name).toLower()));

    // Dates.
    f.push_back(
        plain("ADD_MONTHS", 2, 2, {A::Date, A::Number}, ResultKind::Date, QStringLiteral("ora_add_months")));
    f.push_back(plain("LAST_DAY", 1, 1, {A::Date}, ResultKind::Date, QStringLiteral("ora_last_day")));
    f.push_back(
        plain("MONTHS_BETWEEN", 2, 2, {A::Date}, ResultKind::Number, QStringLiteral("ora_months_between")));

    // Regular expressions.
    f.push_back(plain("REGEXP_LIKE", 2, 3, {A::Text}, ResultKind::Number, QStringLiteral("ora_regexp_like")));
    f.push_back(plain("REGEXP_SUBSTR", 2, 6, {A::Text, A::Text, A::Number, A::Number, A::Text, A::Number},
                      ResultKind::Varchar2, QStringLiteral("ora_regexp_substr"), 4000));
    f.push_back(plain("REGEXP_INSTR", 2, 7,
                      {A::Text, A::Text, A::Number, A::Number, A::Number, A::Text, A::Number},
                      ResultKind::Number, QStringLiteral("ora_regexp_instr")));
    f.push_back(plain("REGEXP_REPLACE", 2, 6, {A::Text, A::Text, A::Text, A::Number, A::Number, A::Text},
                      ResultKind::Varchar2, QStringLiteral("ora_regexp_replace"), 4000));
    f.push_back(plain("REGEXP_COUNT", 2, 4, {A::Text, A::Text, A::Number, A::Text}, ResultKind::Number,
                      QStringLiteral("ora_regexp_count")));

    // LOBs.
    f.push_back(special("EMPTY_CLOB", 0, 0, {A::AsIs}, emptyLob));
    f.push_back(special("EMPTY_BLOB", 0, 0, {A::AsIs}, emptyLob));
    f.push_back(special("TO_CLOB", 1, 1, {A::AsIs}, toClob));
    f.push_back(special("DBMS_LOB.GETLENGTH", 1, 1, {A::AsIs}, lobGetLength));
    f.push_back(special("DBMS_LOB.SUBSTR", 1, 3, {A::AsIs, A::Number}, lobSubstr));
    f.push_back(special("DBMS_LOB.INSTR", 2, 4, {A::AsIs, A::AsIs, A::Number}, lobInstr));

    // The session.
    f.push_back(special("SYS_CONTEXT", 2, 3, {A::Text}, sysContext));

    for (const char* name :
         {"NEXT_DAY", "TO_LOB",     "TO_MULTI_BYTE", "TO_SINGLE_BYTE", "SYS_GUID",   "USERENV",
          "DUMP",     "ORA_HASH",   "STANDARD_HASH", "XMLAGG",         "XMLELEMENT", "TRANSLATE",
          "SOUNDEX",  "CONVERT",    "UNISTR",        "ASCIISTR",       "NLS_UPPER",  "NLS_LOWER",
          "NLSSORT",  "NEW_TIME",   "ROWIDTOCHAR",   "CHARTOROWID",    "UTL_RAW",    "LNNVL",
          "COLLECT",  "CARDINALITY"})
        f.push_back(unimplemented(name));
    return f;
}

} // namespace

const std::vector<OracleFunction>& OracleFunctions()
{
    // Built on the first call and constant from then on. Other code may keep pointers to the
    // entries, because the vector is never resized after that.
    static const std::vector<OracleFunction> functions = catalogue();
    return functions;
}

const OracleFunction* FindOracleFunction(const QString& name)
{
    // Holds addresses of entries in the static table, which the first lookup builds if needed. A
    // name listed twice would resolve to its later entry, since insert replaces the value.
    static const QHash<QString, const OracleFunction*> byName = [] {
        QHash<QString, const OracleFunction*> map;
        for (const OracleFunction& f : OracleFunctions())
            map.insert(f.name, &f);
        return map;
    }();
    // The match is exact and the names are stored in upper case, so "substr" finds nothing while
    // "SUBSTR" does. An unknown name gives nullptr, which the caller has to check.
    return byName.value(name, nullptr);
}

} // namespace sample
