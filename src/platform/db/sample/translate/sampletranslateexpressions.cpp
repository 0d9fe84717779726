/*
 * Turns a parsed Oracle expression tree into SQLite SQL text. Translation is recursive: expr()
 * calls exprNode(), which translates a node's operands through expr() again and joins their SQL,
 * and each step returns an Out holding the SQL, its Oracle type and flags that steer the steps
 * above it. Before operands meet in an operator, the conversion helpers bring them to a common
 * type, mostly by wrapping a side in an ora_ function. Bind variables live in slots shared by the
 * whole statement and take their type from the first context that uses them. Names are looked up
 * from the innermost scope outwards, and Oracle's error numbers are thrown, usually with a
 * one-based position.
 */
#include "platform/db/sample/translate/sampletranslator_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sample::translator {

namespace {

// Whole numbers up to this many digits stay inside SQLite's 64-bit integers.
constexpr int NativeIntegerDigits = 18;

// Whether an expression is built only of integer literals, columns and + - * of them: the
// nodes whose translation sets Out::integerDigits, so no other translation's copy of an
// operand (a function returning its argument's Out with other SQL) can carry the count.
bool integerShape(const Expr& e)
{
    // Works on the tree, not on an Out, and recurses until it meets a leaf. Division is left out
    // because its result need not be whole.
    switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::Column:
        return true;
    case ExprKind::Paren:
        return integerShape(*e.args[0]);
    case ExprKind::Unary:
        return (e.text == QLatin1String("-") || e.text == QLatin1String("+")) && integerShape(*e.args[0]);
    case ExprKind::Binary:
        return (e.text == QLatin1String("+") || e.text == QLatin1String("-") ||
                e.text == QLatin1String("*")) &&
               integerShape(*e.args[0]) && integerShape(*e.args[1]);
    // Binds, functions, CASE and subqueries end up here, so one of them anywhere below the
    // operator sends the whole expression to the ora_ functions.
    default:
        return false;
    }
}

// Digits of the result of a + b, a - b or a * b of integers of those digits; 0 when it could
// leave SQLite's 64-bit integers (SQLite would go on in floating point) or an operand is not
// known to be such an integer.
int nativeResultDigits(const QString& op, int a, int b)
{
    if (a <= 0 || b <= 0)
        return 0;
    // A product has at most the digits of both factors together, a sum or difference one more than
    // the longer operand. Two 9-digit factors give 18 and stay native; 10 and 9 digits give 19 and
    // return 0. An 18-digit value plus 1 also gives 19, so it returns 0 although many such sums
    // would fit.
    const int digits = op == QLatin1String("*") ? a + b : std::max(a, b) + 1;
    return digits <= NativeIntegerDigits ? digits : 0;
}

} // namespace

int Translator::bindSlot(const QString& rawName)
{
    // Names are folded to upper case, so :id and :ID share one slot and one value. The returned
    // index counts from zero, while the placeholder in the SQL is that index plus one.
    const QString name = rawName.toUpper();
    for (size_t i = 0; i < m_out->binds.size(); ++i)
        if (m_out->binds[i].name == name)
            return static_cast<int>(i);
    BindSlot slot;
    slot.name = name;
    m_out->binds.push_back(slot);
    return static_cast<int>(m_out->binds.size()) - 1;
}

void Translator::setBindContext(Out& v, const SqlType& type)
{
    // Does nothing for an operand that is not a bind, so callers may pass one without testing it
    // first.
    if (!v.isBind)
        return;
    BindSlot& slot = m_out->binds[v.bindIndex];
    // The first context wins. If :x is first compared with a DATE column and later with a NUMBER
    // column, the slot stays DATE and the second use gets DATE back in v.type. Callers must
    // therefore read v.type afterwards and not assume that it is the type they asked for.
    if (!slot.typed) {
        slot.typed = true;
        slot.context = type;
    }
    v.type = slot.context;
}

Out Translator::toText(Out v)
{
    // A bind's SQL is never wrapped: the placeholder stays bare and the type is recorded in its
    // slot.
    if (v.isBind) {
        setBindContext(v, SqlType::varchar2(4000));
        return v;
    }
    if (v.type.isDatetime()) {
        v.sql = QStringLiteral("ora_to_char_date(%1)").arg(v.sql);
        v.type = SqlType::varchar2(v.type.type == OraType::Date ? 75 : 75);
    } else if (v.type.isNumeric()) {
        v.sql = QStringLiteral("ora_to_char_num(%1)").arg(v.sql);
        v.type = SqlType::varchar2(40);
    }
    // Types that are neither datetime nor numeric come back unchanged, LONG among them, which is
    // why Concat and Like test for LONG after calling this.
    return v;
}

Out Translator::toNumber(Out v)
{
    if (v.isBind) {
        setBindContext(v, SqlType::number());
        return v;
    }
    // A NULL literal needs no conversion, and leaving it bare keeps isNullLiteral truthful for the
    // checks that follow.
    if (v.isNullLiteral || v.type.isNumeric())
        return v;
    // Raised without a position, because only the operand is known here and not the expression
    // around it.
    if (v.type.isDatetime())
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"));
    // Text is converted when the statement runs, so text that is not a number fails at that point
    // and not during translation.
    v.sql = QStringLiteral("ora_to_number(%1)").arg(v.sql);
    v.type = SqlType::number();
    return v;
}

Out Translator::convertTo(Out v, const SqlType& target)
{
    // NULL fits any target and keeps its own type, so a caller can't rely on the result having the
    // target's type.
    if (v.isNullLiteral)
        return v;
    if (v.isBind) {
        setBindContext(v, target);
        return v;
    }
    // The target decides the route: numbers and text go to toNumber() and toText(), so the rules
    // for binds and errors stay in one place for each family.
    if (target.isNumeric())
        return toNumber(v);
    if (target.isDatetime()) {
        if (v.type.isDatetime())
            return v;
        if (v.type.isNumeric())
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected DATE got NUMBER"));
        // What is left at this point is neither datetime nor number, so it is read as date text
        // when the statement runs.
        v.sql = QStringLiteral("ora_implicit_date(%1)").arg(v.sql);
        v.type = SqlType::date();
        return v;
    }
    if (target.isCharacter())
        return toText(v);
    // Targets outside the three families have no conversion here, so the value passes through as
    // it is.
    return v;
}

void Translator::coerce(Out& a, Out& b)
{
    // A comparison with a NULL literal yields NULL whatever the other side's type, so neither side
    // is touched.
    if (a.isNullLiteral || b.isNullLiteral)
        return;
    // A lone bind takes the type of the other side and nothing is wrapped. Two binds pass both
    // tests and go on to the last block, where toNumber() or convertTo() hands the type of a typed
    // bind to the untyped one.
    if (a.isBind && !b.isBind) {
        setBindContext(a, b.type);
        return;
    }
    if (b.isBind && !a.isBind) {
        setBindContext(b, a.type);
        return;
    }
    // INTERVAL values compare by their length of time, not as their text.
    const auto interval = [](const Out& v) {
        return v.type.type == OraType::IntervalDS || v.type.type == OraType::IntervalYM;
    };
    if (interval(a) || interval(b)) {
        // A numeric side is skipped because it may be an interval that an earlier call has already
        // wrapped and retyped as NUMBER. Wrapping it again would apply ora_interval_value to a
        // plain number.
        for (Out* v : {&a, &b}) {
            if (v->type.isNumeric())
                continue;
            v->sql = QStringLiteral("ora_interval_value(%1)").arg(v->sql);
            v->type = SqlType::number();
        }
        return;
    }
    const bool lob = a.type.type == OraType::Clob || a.type.type == OraType::NClob ||
                     a.type.type == OraType::Blob || b.type.type == OraType::Clob ||
                     b.type.type == OraType::NClob || b.type.type == OraType::Blob;
    // Tested before the type families below, since those would let two LOBs through as needing no
    // conversion. A LOB beside a LONG therefore reports 932, not 997.
    if (lob)
        throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got LOB"));
    if (a.type.type == OraType::Long || b.type.type == OraType::Long)
        throw OraError(997, QStringLiteral("illegal use of LONG datatype"));
    // Numbers win over text and datetimes win over text, so the text side is the one converted: n
    // = '10' becomes n = ora_to_number('10'). A number beside a date goes to toNumber(), which
    // throws 932. Two sides of the same family stay as they are.
    if (a.type.isNumeric() && !b.type.isNumeric())
        b = toNumber(b);
    else if (b.type.isNumeric() && !a.type.isNumeric())
        a = toNumber(a);
    else if (a.type.isDatetime() && !b.type.isDatetime())
        b = convertTo(b, a.type);
    else if (b.type.isDatetime() && !a.type.isDatetime())
        a = convertTo(a, b.type);
}

bool Translator::byInstant(const std::vector<Out*>& sides)
{
    // The first side with a zone sets the type used for binds and text below. Without one the
    // function returns false and has changed nothing, so the caller can still use coerce().
    const Out* zoned = nullptr;
    for (const Out* side : sides)
        if (!side->isNullLiteral &&
            (side->type.type == OraType::TimestampTz || side->type.type == OraType::TimestampLtz)) {
            zoned = side;
            break;
        }
    if (!zoned)
        return false;
    // Two texts of one instant differ when their zones do: each side is compared as its
    // instant. A date without a zone, or text, names a time of the session's zone.
    const SqlType type = zoned->type;
    for (Out* side : sides) {
        // NULL stays bare, so it makes the comparison unknown as usual.
        if (side->isNullLiteral)
            continue;
        // A bind receives the zoned type, text is converted to a datetime, and a number fails in
        // convertTo() with 932. After this step the side can be handed to ora_tz_instant.
        if (side->isBind)
            setBindContext(*side, type);
        else if (!side->type.isDatetime())
            *side = convertTo(*side, type);
        side->sql = QStringLiteral("ora_tz_instant(%1)").arg(side->sql);
        // The SQL is now a function call, so it must no longer pass for a constant.
        side->isLiteral = false;
    }
    return true;
}

void Translator::coerceToCompare(Out& a, Out& b)
{
    // The two conversions exclude each other: coerce() runs when neither side carries a zone.
    if (!byInstant({&a, &b}))
        coerce(a, b);
}

Out Translator::compare(const QString& op, Out a, Out b)
{
    // Takes its operands by value, so the conversions below leave the caller's copies alone.
    // Intervals and ROWIDs have to be dealt with first, because the general path at the end would
    // compare them differently.
    if (isInterval(a.type) || isInterval(b.type)) {
        // Intervals compare by their length, not by their text.
        if (a.isBind)
            setBindContext(a, b.type);
        if (b.isBind)
            setBindContext(b, a.type);
        // The two interval kinds have no common length, as a month is not a fixed number of days,
        // so mixing them fails. A NULL literal is let through and gives an unknown result.
        if (!a.isNullLiteral && !b.isNullLiteral && a.type.type != b.type.type)
            throw OraError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                    .arg(a.type.name(), b.type.name()));
        Out r;
        r.sql = QStringLiteral("(ora_interval_value(%1) %2 ora_interval_value(%3))").arg(a.sql, op, b.sql);
        r.type = SqlType::number();
        return r;
    }
    // ROWID = value finds the row by its SQLite rowid.
    if (!b.rowidOf.isEmpty() && a.rowidOf.isEmpty())
        std::swap(a, b);
    // Comparing with the table's bare rowid lets SQLite find the row by key, where comparing
    // ora_rowid(...) text would compute it for row after row. For object 42 with alias t, ROWID =
    // :r becomes (t.rowid = ora_rowid_decode(?1, 42)). Two ROWIDs compared with each other skip
    // this branch.
    if (!a.rowidOf.isEmpty() && b.rowidOf.isEmpty() &&
        (op == QLatin1String("=") || op == QLatin1String("<>"))) {
        setBindContext(b, a.type);
        Out r;
        r.sql = QStringLiteral("(%1 %2 ora_rowid_decode(%3, %4))")
                    .arg(a.rowidOf, op, toText(b).sql, QString::number(a.rowidObject));
        r.type = SqlType::number();
        return r;
    }
    // The wrapping below has to follow the conversion, which may replace a side's SQL. Results of
    // ora_add and its relatives carry wideNumber too, so x + 0.5 > 3 becomes
    // (ora_num_order(ora_add(x, 0.5)) > 3).
    coerceToCompare(a, b);
    // A whole number beyond 64 bits is text: it compares as a number.
    for (Out* side : {&a, &b})
        if (side->wideNumber)
            side->sql = QStringLiteral("ora_num_order(%1)").arg(side->sql);
    Out r;
    r.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
    r.type = SqlType::number();
    return r;
}

bool isInterval(const SqlType& t)
{
    return t.type == OraType::IntervalDS || t.type == OraType::IntervalYM;
}

SqlType intervalType(bool yearMonth)
{
    // An interval travels as text, so the type starts as a VARCHAR2 wide enough for that text and
    // is then given the interval's own tag and sizes. The scale is the number of fractional second
    // digits, so it is 0 for the year-month kind.
    SqlType t = SqlType::varchar2(yearMonth ? 13 : 26);
    t.type = yearMonth ? OraType::IntervalYM : OraType::IntervalDS;
    t.charLength = 0;
    t.precision = yearMonth ? 2 : 2;
    t.scale = yearMonth ? 0 : 6;
    t.byteSize = yearMonth ? 5 : 11;
    return t;
}

// Datetime ± interval, interval ± interval, interval × number, interval ÷ number; anything
// else with an interval is ORA-30081.
Out Translator::intervalArithmetic(const Expr& e, Out a, Out b)
{
    // The caller guarantees that at least one operand is an interval, and the swaps below rely on
    // that to know which side is which.
    const QString& op = e.text;
    // Builds the error without throwing it, so each use still reads as a throw.
    auto invalid = [&]() {
        return OraError(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"),
                        e.pos + 1);
    };
    Out o;
    if (op == QLatin1String("+") || op == QLatin1String("-")) {
        const int sign = op == QLatin1String("+") ? 1 : -1;
        // Addition may be written either way round, so the interval is moved to b. Subtraction is
        // not turned round: an interval minus a date leaves the date in b and fails at the next
        // test.
        if (isInterval(a.type) && !isInterval(b.type) && op == QLatin1String("+"))
            std::swap(a, b);
        if (!isInterval(b.type))
            throw invalid();
        if (isInterval(a.type)) {
            if (a.type.type != b.type.type)
                throw invalid();
            // The sign is passed along as 1 or -1, so one function serves both operators and b's
            // text needs no change.
            o.sql = QStringLiteral("ora_interval_add(%1, %2, %3)").arg(a.sql, b.sql, QString::number(sign));
            o.type = a.type;
            return o;
        }
        // An untyped bind beside an interval is taken to be a DATE. A bind already typed as
        // something other than a datetime keeps that type and is refused by the next test.
        if (a.isBind)
            setBindContext(a, SqlType::date());
        if (!a.type.isDatetime())
            throw invalid();
        // The last argument is 1 for a plain DATE and 0 for the timestamp types, and the result
        // keeps the type of the datetime operand.
        o.sql = QStringLiteral("ora_add_interval(%1, %2, %3, %4)")
                    .arg(a.sql, b.sql, QString::number(sign),
                         a.type.type == OraType::Date ? QStringLiteral("1") : QStringLiteral("0"));
        o.type = a.type;
        return o;
    }
    // After this swap a is the interval in each valid case. A number divided by an interval is not
    // swapped, so it fails below, as does an interval multiplied by an interval.
    if (op == QLatin1String("*") && !isInterval(a.type))
        std::swap(a, b);
    if (isInterval(b.type) || !(op == QLatin1String("*") || op == QLatin1String("/")))
        throw invalid();
    b = toNumber(b);
    o.sql = QStringLiteral("ora_interval_scale(%1, %2, %3)")
                .arg(a.sql, b.sql, op == QLatin1String("/") ? QStringLiteral("1") : QStringLiteral("0"));
    o.type = a.type;
    return o;
}

// ROWID of a table's row: Oracle's 18-character form of the table's object id and the row's
// SQLite rowid, stable while the row lives.
Out Translator::rowid(const Expr& e, Scope& scope)
{
    // Searches one scope at a time and stops at the first that offers a source. Inside a scope the
    // loop runs on after a match, so an unqualified ROWID over two sources is reported as
    // ambiguous.
    const Source* found = nullptr;
    for (Scope* s = &scope; s && !found; s = s->parent) {
        for (const Source& src : s->sources) {
            if (e.parts.size() == 2 && src.alias != e.parts.first())
                continue;
            if (found)
                throw OraError(918, QStringLiteral("column ambiguously defined"), e.pos + 1);
            found = &src;
        }
    }
    if (!found)
        throw OraError(904, invalidIdentifier(e.parts), e.pos + 1);
    // An object id of 0 marks a source that has no table row to point to, such as a subquery.
    if (found->objectId == 0)
        throw OraError(
            1445,
            QStringLiteral("cannot select ROWID from, or sample, a join view without a key-preserved table"),
            e.pos + 1);
    // Keeps two forms: sql gives the 18-character text for output, while rowidOf and rowidObject
    // let compare() work on SQLite's own rowid.
    Out o;
    o.rowidOf =
        found->emitAlias.isEmpty() ? QStringLiteral("rowid") : found->emitAlias + QStringLiteral(".rowid");
    o.rowidObject = found->objectId;
    o.sql = QStringLiteral("ora_rowid(%1, %2)").arg(QString::number(found->objectId), o.rowidOf);
    o.type = SqlType::varchar2(18);
    o.type.type = OraType::RowId;
    o.type.nullable = false;
    return o;
}

Out Translator::sequenceValue(const Expr& e)
{
    // column() calls this with two or three parts, [schema.]name.NEXTVAL or CURRVAL, so the part
    // before the last is always the sequence name.
    const QStringList& parts = e.parts;
    const QString schema = parts.size() == 3 ? parts.first() : QString();
    const QString name = parts.at(parts.size() - 2);
    std::optional<SequenceDef> sequence =
        m_db.findSequence(schema.isEmpty() ? m_session.schema : schema, name);
    // Synonyms are tried only for a name without a schema, and one step deep. A synonym that
    // points over a database link is not followed and ends in the error below.
    if (!sequence && schema.isEmpty()) {
        // A private synonym, then a public one.
        std::optional<SynonymDef> synonym = m_db.findSynonym(m_session.schema, name);
        if (!synonym)
            synonym = m_db.findSynonym(QStringLiteral("PUBLIC"), name);
        if (synonym && synonym->dbLink.isEmpty())
            sequence = m_db.findSequence(synonym->tableOwner, synonym->tableName);
    }
    // A sequence the user may not read is dropped and gives the same error as a missing one, so
    // the message does not reveal that it exists.
    if (sequence && sequence->owner != m_session.userName && !m_session.isDba &&
        !m_db.hasTablePrivilege(m_session, sequence->objectId, QStringLiteral("SELECT")))
        sequence.reset();
    if (!sequence)
        throw OraError(2289, QStringLiteral("sequence does not exist"), e.pos + 1);
    Out o;
    o.type = SqlType::number();
    // A statement takes one value per row however often it names NEXTVAL: the first
    // reference advances the sequence, the others read that value back.
    if (parts.last() == QLatin1String("NEXTVAL") && !m_sequencesAdvanced.contains(sequence->objectId)) {
        // Remembered by object id, so a synonym and the real name count as one sequence. SELECT
        // s.NEXTVAL, s.NEXTVAL gives ora_nextval for the first and ora_currval for the second; the
        // order of translation decides which reference advances it.
        m_sequencesAdvanced.insert(sequence->objectId);
        o.sql = QStringLiteral("ora_nextval(%1, %2, %3)")
                    .arg(sequence->objectId)
                    .arg(quoteLiteral(sequence->owner), quoteLiteral(sequence->name));
    } else {
        o.sql =
            QStringLiteral("ora_currval(%1, %2)").arg(sequence->objectId).arg(quoteLiteral(sequence->name));
    }
    return o;
}

Out Translator::column(const Expr& e, Scope& scope)
{
    const QStringList& parts = e.parts;
    // A column reference has at most schema, table and column, so a longer name can only be a path
    // into an object's attributes.
    if (parts.size() > 3) {
        if (std::optional<Out> attribute = objectAttribute(e, scope))
            return *attribute;
        throw OraError(904, invalidIdentifier(parts), e.pos + 1);
    }
    const QString name = parts.last();
    // Pseudocolumns are taken before the sources are searched. NEXTVAL and CURRVAL need a
    // qualifier, so a plain column with one of those names can still be found below.
    if ((name == QLatin1String("NEXTVAL") || name == QLatin1String("CURRVAL")) && parts.size() >= 2)
        return sequenceValue(e);
    if (name == QLatin1String("ROWID") && parts.size() <= 2)
        return rowid(e, scope);
    checkIdentifier(name, e.pos);
    if (e.outerMark && !m_outerAllowed)
        throw OraError(1705, QStringLiteral("cannot specify an outer join on a correlation column"),
                       e.pos + 1);
    // The innermost scope with a match wins and hides the same name further out. Ambiguity is
    // therefore judged inside one scope and never between an inner and an outer query.
    for (Scope* s = &scope; s; s = s->parent) {
        const Source* found = nullptr;
        const ColumnDef* foundColumn = nullptr;
        for (const Source& src : s->sources) {
            if (parts.size() >= 2) {
                if (src.alias != parts.at(parts.size() - 2))
                    continue;
                if (parts.size() == 3 && src.schema != parts.first())
                    continue;
            } else if (src.hidden.contains(name)) {
                // Hidden columns are passed over for unqualified names, so they cause no
                // ambiguity, yet they can still be reached through the source's alias.
                continue;
            }
            for (const ColumnDef& c : src.columns) {
                if (c.name == name) {
                    if (found)
                        throw OraError(918, QStringLiteral("column ambiguously defined"), e.pos + 1);
                    found = &src;
                    foundColumn = &c;
                }
            }
        }
        if (found) {
            Out o;
            // PRIOR applies to columns of the query's own scope. A column of an enclosing query
            // takes the ordinary path even inside PRIOR.
            if (m_inPrior && s == &scope) {
                if (found->priorAlias.isEmpty())
                    throw OraError(976,
                                   QStringLiteral("Specified pseudocolumn or operator not allowed here."),
                                   e.pos + 1);
                o.sql = found->priorAlias + QLatin1Char('.') + quoteName(found->priorPrefix + name);
            } else {
                o.sql = found->ref(name);
                // A table's NUMBER(p) column holds integers: its values are rounded on the way
                // in and stored with numeric affinity.
                const SqlType& t = foundColumn->type;
                // The digit count is set just for sources with an object id, since a view or
                // subquery column may declare the type without a table enforcing it. A precision
                // above 18 leaves the count at 0, which sends arithmetic on the column to the ora_
                // functions.
                if (found->objectId != 0 && t.type == OraType::Number && t.scale == 0 && t.precision > 0 &&
                    t.precision <= NativeIntegerDigits)
                    o.integerDigits = t.precision;
            }
            o.type = foundColumn->type;
            return o;
        }
    }
    // The one package function called without parentheses that the program asks for.
    if (parts.size() >= 2 && name == QLatin1String("LOCAL_TRANSACTION_ID") &&
        parts.at(parts.size() - 2) == QLatin1String("DBMS_TRANSACTION") &&
        (parts.size() == 2 || parts.first() == QLatin1String("SYS"))) {
        Out o;
        o.sql = QStringLiteral("ora_local_transaction_id()");
        o.type = SqlType::varchar2(200);
        return o;
    }
    // These fallbacks run after the column search in all scopes, so a real column beats an
    // attribute or a stored function of the same name. A name that fits none of them is reported
    // as an invalid identifier.
    if (std::optional<Out> attribute = objectAttribute(e, scope))
        return *attribute;
    // A stored function called without parentheses, unless the name is a PL/SQL block's own.
    if (!HeldPlsqlNames::HeldAt(e.pos))
        if (std::optional<Out> call = storedFunction(e, scope))
            return *call;
    throw OraError(904, invalidIdentifier(parts), e.pos + 1);
}

Out Translator::expr(const Expr& e, Scope& scope)
{
    // The rolled-up test needs finished SQL because it compares text: a grouping expression and
    // its use elsewhere must translate to the same characters. Operands pass through here as well,
    // so with text column X rolled up, X || 'a' becomes ora_concat(NULL, 'a') and the rest of the
    // expression survives.
    Out o = exprNode(e, scope);
    // A grouping expression rolled up in this grouping set reads NULL (not inside a group
    // function, which reads the rows).
    if (!m_grouping.rolledUp.isEmpty() && m_aggregateDepth == 0 && !o.isLiteral && !o.isBind &&
        m_grouping.rolledUp.contains(o.sql)) {
        o.sql = QStringLiteral("NULL");
        o.type.nullable = true;
    }
    return o;
}

Out Translator::grouping(const Expr& e, Scope& scope)
{
    if (!m_grouping.on)
        throw OraError(30481, QStringLiteral("GROUPING function only supported with GROUP BY CUBE or ROLLUP"),
                       e.pos + 1);
    // GROUPING takes exactly one argument; the other name that reaches this code takes one or
    // more.
    if (e.args.empty() || (e.text == QLatin1String("GROUPING") && e.args.size() != 1))
        throw OraError(909, QStringLiteral("invalid number of arguments"), e.pos + 1);
    // Emptied while the arguments are translated, because expr() would otherwise turn a rolled-up
    // operand into NULL and the SQL would no longer match the saved set. The arguments themselves
    // go to exprNode() for the same reason.
    const QSet<QString> rolledUp = m_grouping.rolledUp;
    m_grouping.rolledUp.clear();
    qint64 bits = 0;
    for (const auto& a : e.args) {
        const Out v = exprNode(*a, scope);
        const bool rolled = rolledUp.contains(v.sql);
        if (!rolled && !m_grouping.present.contains(v.sql)) {
            m_grouping.rolledUp = rolledUp;
            throw OraError(979, QStringLiteral("not a GROUP BY expression"), a->pos + 1);
        }
        // The first argument ends up as the highest bit. With three arguments of which the first
        // and third are rolled up, bits goes 1, 2, 5.
        bits = bits * 2 + (rolled ? 1 : 0);
    }
    m_grouping.rolledUp = rolledUp;
    Out o;
    // The answer is fixed for the grouping set being translated, so it is written as a plain
    // number and costs nothing per row.
    o.sql = QString::number(bits);
    o.type = SqlType::number();
    o.type.nullable = false;
    return o;
}

Out Translator::exprNode(const Expr& e, Scope& scope)
{
    Out o;
    switch (e.kind) {
    case ExprKind::Null:
        o.sql = QStringLiteral("NULL");
        o.isNullLiteral = true;
        o.type = SqlType::varchar2(0);
        return o;
    case ExprKind::String: {
        // Oracle treats an empty string as NULL, so the literal must carry the same flag as the
        // NULL keyword.
        if (e.text.isEmpty()) {
            o.sql = QStringLiteral("NULL");
            o.isNullLiteral = true;
            o.type = SqlType::charType(0);
            return o;
        }
        o.sql = quoteLiteral(e.text);
        o.isLiteral = true;
        // The size counts UTF-8 bytes and charLength counts code points: 'é' has size 2 and length
        // 1. UTF-16 units would count a character outside the basic plane twice.
        o.type = SqlType::charType(static_cast<int>(e.text.toUtf8().size()));
        o.type.charLength = static_cast<int>(e.text.toUcs4().size());
        o.type.nullable = false;
        return o;
    }
    case ExprKind::Number: {
        bool isInt = false;
        // Success here means that the literal fits a signed 64-bit integer, whatever its digit
        // count: 9223372036854775807 takes the integer path, and one more takes the text path
        // below.
        const qint64 i = e.text.toLongLong(&isInt);
        o.sql = isInt ? QString::number(i) : OraNumberText(e.text.toDouble());
        static const QRegularExpression wide(QStringLiteral("^[0-9]{19,38}$"));
        if (!isInt && wide.match(e.text).hasMatch()) {
            // Beyond 64 bits a whole number stays exact as decimal text.
            o.sql = QLatin1Char('\'') + e.text + QLatin1Char('\'');
            o.wideNumber = true;
        } else if (!isInt) {
            // Seventeen significant digits are enough to restore a double exactly. The format
            // drops a trailing fraction of zero, so 5.0 comes out as 5 and gets its .0 back;
            // without it SQLite would read an integer.
            o.sql = QString::number(e.text.toDouble(), 'g', 17);
            if (!o.sql.contains(QLatin1Char('.')) && !o.sql.contains(QLatin1Char('e')))
                o.sql += QStringLiteral(".0");
        } else {
            // Counted on the normalised text, so 007 counts as one digit. A 19-digit literal gets
            // 19 here, which nativeResultDigits() then refuses.
            o.integerDigits = static_cast<int>(o.sql.size());
        }
        o.isLiteral = true;
        o.type = SqlType::number();
        o.type.nullable = false;
        return o;
    }
    case ExprKind::Bind: {
        // A name used twice gives the same ?N both times, so its value is supplied once. Until
        // some context types the slot, the bind counts as VARCHAR2(4000).
        o.bindIndex = bindSlot(e.text);
        o.sql = QStringLiteral("?%1").arg(o.bindIndex + 1);
        o.isBind = true;
        const BindSlot& slot = m_out->binds[o.bindIndex];
        o.type = slot.typed ? slot.context : SqlType::varchar2(4000);
        return o;
    }
    case ExprKind::Column:
        return column(e, scope);
    case ExprKind::Paren: {
        // Apart from isLiteral, the inner Out's flags are kept: (:b) is still a bind that can take
        // a type, and (x) keeps its digit count for native arithmetic.
        o = expr(*e.args[0], scope);
        // A pair around a pair adds nothing, and SQLite's parser is less deep than Oracle's.
        if (e.args[0]->kind != ExprKind::Paren)
            o.sql = QLatin1Char('(') + o.sql + QLatin1Char(')');
        o.isLiteral = false;
        return o;
    }
    case ExprKind::Star:
        throw OraError(936, QStringLiteral("missing expression"), e.pos + 1);
    case ExprKind::DateLiteral: {
        const QString kind = e.parts.value(0);
        // value() returns an empty string for a missing part, so an interval without the optional
        // parts needs no separate case, and its last number reads as 0.
        if (kind == QLatin1String("INTERVAL")) {
            const QString from = e.parts.value(1);
            // The leading field alone decides the kind: YEAR or MONTH gives a year-month interval,
            // anything else a day-second one.
            const bool yearMonth = from == QLatin1String("YEAR") || from == QLatin1String("MONTH");
            try {
                o.sql =
                    quoteLiteral(IntervalLiteral(e.text, from, e.parts.value(2), e.parts.value(3).toInt()));
            } catch (EDatabaseError& error) {
                // IntervalLiteral is not given the literal's position, so the offset is added here
                // and the same exception is passed on.
                error.setErrorOffset(e.pos + 1);
                throw;
            }
            o.type = intervalType(yearMonth);
            o.type.nullable = false;
            return o;
        }
        if (kind == QLatin1String("DATE")) {
            // The format is fixed by the literal's syntax and does not depend on the session's
            // date format.
            const QDateTime dt = ParseDateTime(e.text, QStringLiteral("YYYY-MM-DD"), m_session.statementTime);
            o.sql = quoteLiteral(CanonicalDate(dt));
            o.type = SqlType::date();
        } else {
            // TIMESTAMP 'yyyy-mm-dd hh24:mi:ss[.ff] [zone]': with a zone, a TIMESTAMP WITH TIME ZONE.
            const QString text = e.text.trimmed();
            // The zone starts after the second space. In '2024-01-02 03:04:05 +02:00' the spaces
            // are at 10 and 19, so the first 19 characters are the timestamp and the zone is read
            // from 20. With no second space the result is -1, which means no zone.
            const qsizetype zoneAt = text.indexOf(QLatin1Char(' '), text.indexOf(QLatin1Char(' ')) + 1);
            ZonedTimestamp parsed;
            try {
                ParseDateTime(zoneAt < 0 ? text : text.left(zoneAt),
                              QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF"), m_session.statementTime, &parsed);
                if (zoneAt >= 0)
                    parsed.zone = ZoneName(text.mid(zoneAt + 1));
            } catch (EDatabaseError& error) {
                error.setErrorOffset(e.pos + 1);
                throw;
            }
            // Without a zone the text is cut to 26 characters, the length of a date and time with
            // six fractional digits.
            o.sql = quoteLiteral(zoneAt < 0 ? ZonedText(parsed).left(26) : ZonedText(parsed));
            o.type = SqlType::date();
            o.type.type = zoneAt < 0 ? OraType::Timestamp : OraType::TimestampTz;
            o.type.byteSize = zoneAt < 0 ? 11 : 13;
            o.type.scale = 9;
        }
        return o;
    }
    case ExprKind::Pseudo: {
        const QString& p = e.text;
        if (p == QLatin1String("SYSDATE") || p == QLatin1String("CURRENT_DATE")) {
            o.sql = QStringLiteral("ora_sysdate()");
            o.type = SqlType::date();
        } else if (p == QLatin1String("SYSTIMESTAMP") || p == QLatin1String("CURRENT_TIMESTAMP")) {
            o.sql = p == QLatin1String("SYSTIMESTAMP") ? QStringLiteral("ora_systimestamp()")
                                                       : QStringLiteral("ora_current_timestamp()");
            // Starts from the DATE type so that it counts as a datetime, then changes the tag and
            // sizes.
            o.type = SqlType::date();
            o.type.type = OraType::TimestampTz;
            o.type.byteSize = 13;
            o.type.scale = 6;
        } else if (p == QLatin1String("LOCALTIMESTAMP")) {
            o.sql = QStringLiteral("ora_localtimestamp()");
            o.type = SqlType::date();
            o.type.type = OraType::Timestamp;
            o.type.byteSize = 11;
            o.type.scale = 6;
        } else if (p == QLatin1String("USER")) {
            o.sql = QStringLiteral("ora_user()");
            o.type = SqlType::varchar2(128);
        } else if (p == QLatin1String("UID")) {
            o.sql = QStringLiteral("ora_uid()");
            o.type = SqlType::number();
        } else if (p == QLatin1String("ROWNUM")) {
            // The surrounding query supplies the SQL for ROWNUM. Where it has set none there is no
            // row counter to read, so the use is refused instead of giving a wrong number.
            if (m_rownum.isEmpty())
                throw Unimplemented(QStringLiteral("ROWNUM in this position"), e.pos + 1);
            o.sql = m_rownum;
            o.type = SqlType::number();
        } else if (p == QLatin1String("LEVEL") || p == QLatin1String("CONNECT_BY_ISLEAF") ||
                   p == QLatin1String("CONNECT_BY_ISCYCLE")) {
            return hierarchical(e, scope);
        } else if (p == QLatin1String("SESSIONTIMEZONE") || p == QLatin1String("DBTIMEZONE")) {
            o.sql = p == QLatin1String("DBTIMEZONE") ? QStringLiteral("ora_dbtimezone()")
                                                     : QStringLiteral("ora_sessiontimezone()");
            o.type = SqlType::varchar2(75);
        } else {
            throw Unimplemented(p, e.pos + 1);
        }
        return o;
    }
    case ExprKind::Unary: {
        // These two read another row of the hierarchy, so the operand must not be translated as an
        // ordinary column first.
        if (e.text == QLatin1String("PRIOR") || e.text == QLatin1String("CONNECT_BY_ROOT"))
            return hierarchical(e, scope);
        o = expr(*e.args[0], scope);
        if (isInterval(o.type)) {
            // An interval is text, so SQLite's minus can't negate it; it is scaled by -1 instead.
            // A unary plus leaves it unchanged.
            if (e.text == QLatin1String("-"))
                o.sql = QStringLiteral("ora_interval_scale(%1, -1, 0)").arg(o.sql);
            o.isLiteral = false;
            return o;
        }
        o = toNumber(o);
        // The parentheses are needed: a minus applied twice would otherwise give --5, which SQL
        // reads as the start of a comment. The digit count stays valid, since negation adds no
        // digit.
        if (e.text == QLatin1String("-"))
            o.sql = QStringLiteral("(-%1)").arg(o.sql);
        o.isLiteral = false;
        return o;
    }
    case ExprKind::Binary: {
        Out a = expr(*e.args[0], scope);
        Out b = expr(*e.args[1], scope);
        const QString& op = e.text;
        if (isInterval(a.type) || isInterval(b.type))
            return intervalArithmetic(e, a, b);
        if ((op == QLatin1String("+") || op == QLatin1String("-")) &&
            (a.type.isDatetime() || b.type.isDatetime())) {
            // A bind is left out of this branch, so beside a date it is taken as a number of days:
            // d + :n becomes ora_date_add(d, ?1) and :n is typed NUMBER, unless its slot already
            // had a type.
            if (a.type.isDatetime() && b.type.isDatetime() && !a.isBind && !b.isBind) {
                if (op == QLatin1String("+"))
                    throw OraError(975, QStringLiteral("date + date not allowed"), e.pos + 1);
                // DATE - DATE is a number of days; with a TIMESTAMP it is an INTERVAL DAY TO
                // SECOND.
                if (a.type.type == OraType::Date && b.type.type == OraType::Date) {
                    o.sql = QStringLiteral("ora_date_diff(%1, %2)").arg(a.sql, b.sql);
                    o.type = SqlType::number();
                } else {
                    o.sql = QStringLiteral("ora_timestamp_diff(%1, %2)").arg(a.sql, b.sql);
                    o.type = SqlType::varchar2(26);
                    o.type.type = OraType::IntervalDS;
                    o.type.precision = 9;
                    o.type.scale = 6;
                    o.type.byteSize = 11;
                }
                return o;
            }
            // A number plus a date is turned round so that a holds the date. A number minus a date
            // has no meaning and fails.
            if (b.type.isDatetime() && !a.type.isDatetime()) {
                if (op == QLatin1String("-"))
                    throw OraError(932, QStringLiteral("inconsistent datatypes: expected NUMBER got DATE"),
                                   e.pos + 1);
                std::swap(a, b);
            }
            b = toNumber(b);
            // Subtraction adds the negated number, and the inner parentheses keep its minus apart
            // from one in the operand.
            o.sql = op == QLatin1String("+") ? QStringLiteral("ora_date_add(%1, %2)").arg(a.sql, b.sql)
                                             : QStringLiteral("ora_date_add(%1, -(%2))").arg(a.sql, b.sql);
            // The result is a DATE even when the left side is a TIMESTAMP, as in Oracle.
            o.type = SqlType::date();
            return o;
        }
        a = toNumber(a);
        b = toNumber(b);
        // Integers whose result stays within 64 bits: SQLite's own operator gives Oracle's
        // exact result without a function call per row.
        if (const int digits =
                integerShape(e) ? nativeResultDigits(op, a.integerDigits, b.integerDigits) : 0) {
            // With x as NUMBER(5), x + 1 becomes (x + 1) and carries 6 digits, so a further
            // operator around it can be judged in the same way.
            o.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op, b.sql);
            o.type = SqlType::number();
            o.integerDigits = digits;
            return o;
        }
        if (op == QLatin1String("/"))
            o.sql = QStringLiteral("ora_div(%1, %2)").arg(a.sql, b.sql);
        else
            o.sql = QStringLiteral("%1(%2, %3)")
                        .arg(op == QLatin1String("+")   ? QStringLiteral("ora_add")
                             : op == QLatin1String("-") ? QStringLiteral("ora_sub")
                                                        : QStringLiteral("ora_mul"),
                             a.sql, b.sql);
        o.type = SqlType::number();
        // These functions may return a number as decimal text, and the flag tells compare() to
        // order the result as a number and not as characters.
        o.wideNumber = true;
        return o;
    }
    case ExprKind::Concat: {
        QStringList parts;
        int size = 0;
        // Turns a || b || c into one ora_concat(a, b, c) call, which keeps long chains from
        // nesting deeply. A part in parentheses is not opened up and stays a call of its own.
        std::function<void(const Expr&)> flatten = [&](const Expr& x) {
            if (x.kind == ExprKind::Concat) {
                flatten(*x.args[0]);
                flatten(*x.args[1]);
                return;
            }
            Out v = toText(expr(x, scope));
            if (v.type.type == OraType::Long)
                throw OraError(997, QStringLiteral("illegal use of LONG datatype"), x.pos + 1);
            // Adds up the widest each part can be: a bind counts as 4000, and a number arrives
            // from toText() with 40. 'ab' || n gives 2 + 40 = 42. The sum is capped at 4000
            // afterwards.
            size += v.isBind ? 4000 : std::max(v.type.byteSize, v.type.isCharacter() ? 0 : 40);
            parts << v.sql;
        };
        flatten(e);
        o.sql = QStringLiteral("ora_concat(%1)").arg(parts.join(QStringLiteral(", ")));
        o.type = SqlType::varchar2(std::min(size, 4000));
        return o;
    }
    case ExprKind::Compare:
        return compare(e.text, expr(*e.args[0], scope), expr(*e.args[1], scope));
    case ExprKind::And:
    case ExprKind::Or: {
        // Conditions are typed as NUMBER because SQLite's truth values are 1, 0 and NULL. The
        // outer parentheses keep the tree's grouping whatever the precedence of the surrounding
        // operators.
        const Out a = expr(*e.args[0], scope);
        const Out b = expr(*e.args[1], scope);
        o.sql =
            QStringLiteral("(%1 %2 %3)")
                .arg(a.sql, e.kind == ExprKind::And ? QStringLiteral("AND") : QStringLiteral("OR"), b.sql);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Not:
        o.sql = QStringLiteral("(NOT %1)").arg(expr(*e.args[0], scope).sql);
        o.type = SqlType::number();
        return o;
    case ExprKind::IsNull: {
        const Out a = expr(*e.args[0], scope);
        o.sql = QStringLiteral("(%1 IS %2NULL)").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString());
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Like: {
        Out a = toText(expr(*e.args[0], scope));
        Out p = toText(expr(*e.args[1], scope));
        if (a.type.type == OraType::Long)
            throw OraError(997, QStringLiteral("illegal use of LONG datatype"), e.pos + 1);
        // Both operands go into one arg() call, which replaces the markers in a single pass.
        // Chained calls would take a %2 inside the first operand's text, common in LIKE patterns,
        // for a marker.
        QString call = QStringLiteral("ora_like(%1, %2").arg(a.sql, p.sql);
        if (e.args.size() > 2)
            call += QStringLiteral(", ") + toText(expr(*e.args[2], scope)).sql;
        call += QLatin1Char(')');
        // NOT stands around the whole call, so an unknown result stays unknown in the negated
        // form.
        o.sql = e.negated ? QStringLiteral("(NOT %1)").arg(call) : call;
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Between: {
        Out a = expr(*e.args[0], scope);
        Out lo = expr(*e.args[1], scope);
        Out hi = expr(*e.args[2], scope);
        if (!byInstant({&a, &lo, &hi})) {
            // coerce() may rewrite a's SQL and type, so the upper bound is matched with an
            // untouched copy and not with the outcome of the first conversion.
            Out a2 = a;
            coerce(a, lo);
            coerce(a2, hi);
        }
        o.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), lo.sql, hi.sql);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::InList: {
        Out a = expr(*e.args[0], scope);
        QStringList values;
        std::vector<Out> items;
        for (size_t i = 1; i < e.args.size(); ++i)
            items.push_back(expr(*e.args[i], scope));
        // The addresses are taken after all items have been added, because a growing vector moves
        // its elements and would leave these pointers dangling.
        std::vector<Out*> sides{&a};
        for (Out& v : items)
            sides.push_back(&v);
        const bool instants = byInstant(sides);
        for (size_t i = 0; i < items.size(); ++i) {
            // Each item is matched with a copy, and the left side as converted for the first item
            // becomes the one in the SQL. For an interval list the first round turns a into
            // ora_interval_value(a) of type NUMBER; later rounds see a number, leave it alone and
            // wrap just the item.
            Out left = a;
            Out& v = items[i];
            if (!instants)
                coerce(left, v);
            if (i == 0)
                a = left;
            values << v.sql;
        }
        o.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(),
                         values.join(QStringLiteral(", ")));
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::InSelect: {
        Out a = expr(*e.args[0], scope);
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        // Passing this scope as the parent lets the subquery refer to columns of the outer query.
        const QString sub = query(*e.sub, &scope, &cols, &tys, false);
        if (cols.size() > 1)
            throw OraError(913, QStringLiteral("too many values"), e.pos + 1);
        if (!tys.empty() && !cols[0].typeName.isEmpty()) {
            // Stands in for the subquery's column so that coerce() can convert the left side.
            // Whatever it does to the probe is thrown away, since the subquery's SQL is already
            // built.
            Out probe;
            probe.type = tys[0];
            probe.sql = QStringLiteral("x");
            Out left = a;
            coerce(left, probe);
            a = left;
        }
        o.sql =
            QStringLiteral("(%1 %2IN (%3))").arg(a.sql, e.negated ? QStringLiteral("NOT ") : QString(), sub);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Exists: {
        // No column details are asked for, because EXISTS depends on whether a row comes back and
        // not on what it holds.
        const QString sub = query(*e.sub, &scope, nullptr, nullptr, false);
        o.sql = QStringLiteral("(%1EXISTS (%2))").arg(e.negated ? QStringLiteral("NOT ") : QString(), sub);
        o.type = SqlType::number();
        return o;
    }
    case ExprKind::Subquery: {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        // One row at most, as Oracle requires of a scalar subquery. A plain block counts its
        // rows itself (one level of SQL less); a block whose rows are only known after its
        // row limits, grouping or hierarchy is counted from outside.
        const Select& s = *e.sub;
        const bool plainBlock = s.setOp.isEmpty() && s.with.empty() && s.groupBy.empty() && !s.distinct &&
                                !s.having && !s.rowLimit && !s.connectBy && s.items.size() == 1 &&
                                !s.items[0].star && !hasAggregate(*s.items[0].expr) &&
                                !mentionsRownum(*s.items[0].expr) && !(s.where && mentionsRownum(*s.where));
        // Has to be set before query(), which takes no argument for it.
        m_singleRow = plainBlock;
        const QString sub = query(s, &scope, &cols, &tys, !plainBlock);
        if (cols.size() != 1)
            throw OraError(913, QStringLiteral("too many values"), e.pos + 1);
        // The outer form reads the subquery's column as "$1", and query() was given true as its
        // last argument in just those cases.
        o.sql = plainBlock ? QStringLiteral("(%1)").arg(sub)
                           : QStringLiteral("(SELECT ora_single(\"$1\") FROM (%1))").arg(sub);
        o.type = tys[0];
        return o;
    }
    case ExprKind::Case: {
        QStringList parts;
        // The arguments are an optional operand, then WHEN and THEN in pairs, then an optional
        // ELSE. A simple CASE with two WHENs and an ELSE has six: operand 0, pairs 1-2 and 3-4,
        // ELSE 5. whenEnd is then 5, and i takes the values 1 and 3.
        size_t i = 0;
        Out operand;
        if (e.simpleCase)
            operand = expr(*e.args[i++], scope);
        const size_t whenEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
        SqlType resultType;
        bool haveType = false;
        std::vector<Out> results;
        QStringList conditions;
        for (; i + 1 < whenEnd + 1 && i < whenEnd; i += 2) {
            if (e.simpleCase) {
                // A simple CASE is written out as a searched one, so each WHEN can have its own
                // conversion. The operand is copied each time, since the conversion for one value
                // must not affect the next, and its SQL is repeated in each condition.
                Out left = operand;
                Out v = expr(*e.args[i], scope);
                coerceToCompare(left, v);
                conditions << QStringLiteral("%1 = %2").arg(left.sql, v.sql);
            } else {
                conditions << expr(*e.args[i], scope).sql;
            }
            results.push_back(expr(*e.args[i + 1], scope));
        }
        if (e.hasElse)
            results.push_back(expr(*e.args.back(), scope));
        // The first result that is not a NULL literal gives the type. If all are NULL the type
        // stays VARCHAR2(0), as for a bare NULL.
        for (const Out& r : results)
            if (!r.isNullLiteral && !haveType) {
                resultType = r.type;
                haveType = true;
            }
        QString sql = QStringLiteral("CASE");
        // Runs over the conditions, so the ELSE result, one entry past them, is appended
        // separately below.
        for (int k = 0; k < conditions.size(); ++k) {
            Out r = results[k];
            if (haveType && !r.isNullLiteral && (r.type.isNumeric() != resultType.isNumeric()))
                throw OraError(932,
                               QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                   .arg(resultType.name(), r.type.name()),
                               e.pos + 1);
            // The size grows to the widest character branch, so a longer later text is not
            // described as too short.
            if (r.type.isCharacter())
                resultType.byteSize = std::max(resultType.byteSize, r.type.byteSize);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(conditions[k], r.sql);
        }
        if (e.hasElse)
            sql += QStringLiteral(" ELSE ") + results.back().sql;
        sql += QStringLiteral(" END");
        o.sql = sql;
        o.type = haveType ? resultType : SqlType::varchar2(0);
        // The branches may differ in length and are not padded to a common one, so CHAR would
        // describe the result wrongly.
        if (o.type.type == OraType::Char)
            o.type.type = OraType::Varchar2;
        return o;
    }
    case ExprKind::Func:
        // Looks like a function but needs the path of the hierarchy, so it is caught before the
        // general function translation.
        if (e.text == QLatin1String("SYS_CONNECT_BY_PATH"))
            return hierarchical(e, scope);
        return function(e, scope);
    }
    return o;
}

} // namespace sample::translator

namespace sample {

namespace {
// Points to the innermost live HeldPlsqlNames of this thread, or is null when there is none. Being
// per thread, it lets translations on other threads run without seeing these names.
thread_local const HeldPlsqlNames* t_heldPlsqlNames = nullptr;
} // namespace

HeldPlsqlNames::HeldPlsqlNames(QSet<int> offsets)
    : m_offsets(std::move(offsets))
    , m_outer(t_heldPlsqlNames)
{
    // The previous object was saved in m_outer by the initialiser list, which runs before this
    // line overwrites the pointer. The objects thus form a stack.
    t_heldPlsqlNames = this;
}

HeldPlsqlNames::~HeldPlsqlNames()
{
    // Restores the enclosing object, so instances must be destroyed in the reverse order of their
    // creation, as local variables are. Any other order would leave the pointer on a dead object.
    t_heldPlsqlNames = m_outer;
}

bool HeldPlsqlNames::HeldAt(int offset)
{
    // Consults the innermost object alone, so offsets held by an outer one do not count while an
    // inner one lives. Offsets are compared with Expr::pos as it stands, without the 1 that error
    // positions add.
    return t_heldPlsqlNames && t_heldPlsqlNames->m_offsets.contains(offset);
}

} // namespace sample
