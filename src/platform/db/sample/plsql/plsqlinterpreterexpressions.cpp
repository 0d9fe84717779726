#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

#include <algorithm>
#include <limits>

namespace sample::plsql::detail {

int Interpreter::compare(const QVariant& a, const QVariant& b)
{
    if (isInterval(a) || isInterval(b)) {
        const OraInterval x = intervalValue(a), y = intervalValue(b);
        if (x.yearMonth != y.yearMonth)
            throw oraRaised(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"));
        return x.amount < y.amount ? -1 : x.amount > y.amount ? 1 : 0;
    }
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
        const qint64 x = wholeOf(a), y = wholeOf(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isNumeric(a) || isNumeric(b)) {
        const QVariant x = toNumber(a), y = toNumber(b);
        if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong)
            return x.toLongLong() < y.toLongLong() ? -1 : x.toLongLong() > y.toLongLong() ? 1 : 0;
        const double dx = x.toDouble(), dy = y.toDouble();
        return dx < dy ? -1 : dx > dy ? 1 : 0;
    }
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        const QDateTime x =
            a.typeId() == QMetaType::QDateTime
                ? a.toDateTime()
                : convert(Value{a, {}, {}, {}}, scalarType(QStringLiteral("DATE"))).scalar.toDateTime();
        const QDateTime y =
            b.typeId() == QMetaType::QDateTime
                ? b.toDateTime()
                : convert(Value{b, {}, {}, {}}, scalarType(QStringLiteral("DATE"))).scalar.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool() ? 0 : (a.toBool() ? 1 : -1);
    const int c = textOf(a).compare(textOf(b));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void Interpreter::checkTextRoom(qint64 characters) const
{
    if (characters > kMaxPlsqlText && characters * qint64(sizeof(QChar)) > m_memoryLimit)
        throw oraRaised(1652, QStringLiteral("unable to extend temp segment by 128 in tablespace TEMP"));
}

void Interpreter::checkCollectionRoom(qint64 items) const
{
    if (items > m_memoryLimit / kElementBytes)
        throw OutOfSessionMemory(items * kElementBytes);
}

void Interpreter::checkMemoryRoom(const SessionMemory& memory, qint64 bytes) const
{
    if (memory.used + m_session.commandState().output.held + bytes > m_memoryLimit)
        throw OutOfSessionMemory(bytes);
}

qint64 ItemBytes(const CollectionData& c)
{
    qint64 bytes = 0;
    for (const auto& [key, item] : c.items)
        bytes += kItemBytes + HeldBytes(item) + (key.text.isEmpty() ? 0 : 2 * key.text.size());
    return bytes;
}

void Interpreter::countItems(CollectionData& c, qint64 delta)
{
    MemoryCharge& charge = c.charge;
    if (!charge.account) {
        if (delta < 0)
            return; // nothing of it counted yet
        delta += ItemBytes(c);
    }
    SessionMemory& memory = charge.account ? *charge.account : *m_state.memory;
    delta = std::max(delta, -charge.bytes);
    if (delta > 0)
        checkMemoryRoom(memory, delta);
    if (!charge.account)
        charge.account = m_state.memory;
    memory.used += delta;
    charge.bytes += delta;
}

void Interpreter::countCollections(const Value& v)
{
    if (v.record)
        for (const Value& field : v.record->values)
            countCollections(field);
    if (!v.collection || v.collection->charge.account)
        return;
    countItems(*v.collection, 0);
    const TypeP& element = v.collection->type ? v.collection->type->element : nullptr;
    if (!element || element->kind == Type::Kind::Record || element->kind == Type::Kind::Collection)
        for (const auto& [key, item] : v.collection->items)
            countCollections(item);
}

OraInterval Interpreter::intervalValue(const QVariant& v)
{
    if (isInterval(v))
        return v.value<OraInterval>();
    OraInterval out;
    guard([&] { out = IntervalOfText(textOf(v)); });
    return out;
}

OraInterval Interpreter::toInterval(const QVariant& v, const TypeP& type)
{
    OraInterval out = intervalValue(v);
    if (out.yearMonth != type->base.contains(QLatin1String("YEAR")))
        compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
    out.leading = type->precision > 0 ? type->precision : 2;
    const qint64 magnitude = out.amount < 0 ? -out.amount : out.amount;
    const qint64 leadingValue = out.yearMonth ? magnitude / 12 : magnitude / 86'400'000'000LL;
    if (QString::number(leadingValue).size() > out.leading)
        throw oraRaised(1873, QStringLiteral("the leading precision of the interval is too small"));
    return out;
}

Value Interpreter::intervalArithmetic(const QString& op, const QVariant& a, const QVariant& b)
{
    const bool plus = op == QLatin1String("+"), minus = op == QLatin1String("-");
    QVariant out;
    guard([&] {
        if (isInterval(a) && isInterval(b) && (plus || minus)) {
            out = QVariant::fromValue(
                IntervalSum(a.value<OraInterval>(), b.value<OraInterval>(), plus ? 1 : -1));
        } else if (a.typeId() == QMetaType::QDateTime && isInterval(b) && (plus || minus)) {
            out = AddInterval(a.toDateTime(), b.value<OraInterval>(), plus ? 1 : -1);
        } else if (isInterval(a) && b.typeId() == QMetaType::QDateTime && plus) {
            out = AddInterval(b.toDateTime(), a.value<OraInterval>(), 1);
        } else if (isInterval(a) && !isInterval(b) && b.typeId() != QMetaType::QDateTime &&
                   (op == QLatin1String("*") || op == QLatin1String("/"))) {
            out = QVariant::fromValue(
                IntervalScaled(a.value<OraInterval>(), toNumber(b).toDouble(), op == QLatin1String("/")));
        } else if (isInterval(b) && !isInterval(a) && a.typeId() != QMetaType::QDateTime &&
                   op == QLatin1String("*")) {
            out = QVariant::fromValue(IntervalScaled(b.value<OraInterval>(), toNumber(a).toDouble(), false));
        } else {
            throw OraError(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"));
        }
    });
    return scalar(out);
}

bool Interpreter::isTimestamp(const Expr& e, Scope* scope)
{
    if (e.kind == ExprKind::Literal)
        return e.literal.typeId() == QMetaType::QDateTime &&
               m_frame->unit->source.mid(e.pos, 9).toUpper() == QLatin1String("TIMESTAMP");
    if (e.kind != ExprKind::Path || e.path.size() != 1)
        return false;
    static const QStringList functions = {
        QStringLiteral("SYSTIMESTAMP"), QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP"),
        QStringLiteral("TO_TIMESTAMP"), QStringLiteral("TO_TIMESTAMP_TZ"),   QStringLiteral("FROM_TZ")};
    if (functions.contains(e.path[0].name))
        return true;
    if (e.path[0].hasArgs)
        return false;
    const Variable* v = findHead(e, scope);
    return v && v->type && v->type->base == QLatin1String("TIMESTAMP");
}

std::optional<Value> Interpreter::intervalFunction(const Segment& call, Scope* scope)
{
    const QString& name = call.name;
    const bool extract = name == QLatin1String("EXTRACT");
    const bool number = name == QLatin1String("NUMTODSINTERVAL") || name == QLatin1String("NUMTOYMINTERVAL");
    const bool text = name == QLatin1String("TO_DSINTERVAL") || name == QLatin1String("TO_YMINTERVAL");
    if (!call.hasArgs || !(extract || number || text))
        return std::nullopt;
    if (call.args.size() != (text ? 1u : 2u))
        wrongArguments(call.pos, name);
    std::vector<QVariant> args;
    for (const Arg& a : call.args)
        args.push_back(eval(*a.value, scope).scalar);
    for (const QVariant& a : args)
        if (!a.isValid())
            return Value();
    QVariant out;
    guard([&] {
        if (extract) {
            const QString field = args[0].toString();
            if (isInterval(args[1]))
                out = IntervalField(args[1].value<OraInterval>(), field);
            else if (args[1].typeId() == QMetaType::QDateTime)
                out = DateTimeField(args[1].toDateTime(), field, isTimestamp(*call.args[1].value, scope));
            else
                out = IntervalField(IntervalOfText(textOf(args[1])), field);
        } else if (number) {
            out = QVariant::fromValue(NumberToInterval(toNumber(args[0]).toDouble(), textOf(args[1]),
                                                       name == QLatin1String("NUMTOYMINTERVAL")));
        } else {
            OraInterval v = IntervalOfText(textOf(args[0]));
            if (v.yearMonth != (name == QLatin1String("TO_YMINTERVAL")))
                throw OraError(1867, QStringLiteral("the interval is invalid"));
            v.leading = 9;
            out = QVariant::fromValue(v);
        }
    });
    return scalar(out);
}

Value Interpreter::arithmetic(const QString& op, const QVariant& a, const QVariant& b)
{
    // Whole numbers, the loops' common case, without conversions.
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong && op.size() == 1) {
        const qint64 i = wholeOf(a), j = wholeOf(b);
        qint64 out = 0;
        switch (op[0].unicode()) {
        case u'+':
            if (!__builtin_add_overflow(i, j, &out))
                return scalar(out);
            break;
        case u'-':
            if (!__builtin_sub_overflow(i, j, &out))
                return scalar(out);
            break;
        case u'*':
            if (!__builtin_mul_overflow(i, j, &out))
                return scalar(out);
            break;
        default:
            break;
        }
    }
    if (op == QLatin1String("||")) {
        const QString left = a.isValid() ? textOf(a) : QString();
        const QString right = b.isValid() ? textOf(b) : QString();
        checkTextRoom(left.size() + right.size());
        const QString text = left + right;
        return scalar(text.isEmpty() ? QVariant() : QVariant(text));
    }
    if (!a.isValid() || !b.isValid())
        return Value();
    if (isInterval(a) || isInterval(b))
        return intervalArithmetic(op, a, b);
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime) {
        if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime &&
            op == QLatin1String("-"))
            return scalar(normalNumber(b.toDateTime().msecsTo(a.toDateTime()) / 86400000.0));
        const QDateTime d = a.typeId() == QMetaType::QDateTime ? a.toDateTime() : b.toDateTime();
        double days = toNumber(a.typeId() == QMetaType::QDateTime ? b : a).toDouble();
        if (op == QLatin1String("-"))
            days = -days;
        return scalar(d.addMSecs(static_cast<qint64>(std::llround(days * 86400000.0))));
    }
    const QVariant x = toNumber(a), y = toNumber(b);
    if (x.typeId() == QMetaType::LongLong && y.typeId() == QMetaType::LongLong) {
        const qint64 i = x.toLongLong(), j = y.toLongLong();
        qint64 out = 0;
        if (op == QLatin1String("+") && !__builtin_add_overflow(i, j, &out))
            return scalar(out);
        if (op == QLatin1String("-") && !__builtin_sub_overflow(i, j, &out))
            return scalar(out);
        if (op == QLatin1String("*") && !__builtin_mul_overflow(i, j, &out))
            return scalar(out);
        // The lowest integer divided by -1 is past the integers: the decimal way below.
        const bool wraps = i == std::numeric_limits<qint64>::min() && j == -1;
        if (op == QLatin1String("/")) {
            if (j == 0)
                throw oraRaised(1476, QStringLiteral("divisor is equal to zero"));
            if (!wraps && i % j == 0)
                return scalar(i / j);
        }
        if (op == QLatin1String("MOD"))
            return scalar(j == 0 ? i : wraps ? 0 : i % j);
    }
    const double i = x.toDouble(), j = y.toDouble();
    if (op == QLatin1String("+"))
        return scalar(normalNumber(i + j));
    if (op == QLatin1String("-"))
        return scalar(normalNumber(i - j));
    if (op == QLatin1String("*"))
        return scalar(normalNumber(i * j));
    if (op == QLatin1String("/")) {
        if (j == 0)
            throw oraRaised(1476, QStringLiteral("divisor is equal to zero"));
        return scalar(OraQuotient(i, j));
    }
    if (op == QLatin1String("**"))
        return scalar(normalNumber(std::pow(i, j)));
    if (op == QLatin1String("MOD"))
        return scalar(normalNumber(j == 0 ? i : i - j * std::floor(i / j)));
    unsupported(QStringLiteral("operator ") + op);
}

QVariant Interpreter::boolean(int v)
{
    return v < 0 ? QVariant() : QVariant(v == 1);
}

int Interpreter::tri(const Value& v)
{
    if (!v.scalar.isValid())
        return -1;
    if (v.scalar.typeId() != QMetaType::Bool)
        compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
    return v.scalar.toBool() ? 1 : 0;
}

bool Interpreter::compared(const QString& op, int c)
{
    if (op == QLatin1String("="))
        return c == 0;
    if (op == QLatin1String("<>"))
        return c != 0;
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String(">"))
        return c > 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    return c >= 0;
}

qint64 Interpreter::wholeOf(const QVariant& v)
{
    return *static_cast<const qint64*>(v.constData());
}

bool Interpreter::whole(const Expr& e, Scope* scope, qint64& out)
{
    qint64 a = 0, b = 0;
    switch (e.kind) {
    case ExprKind::Literal:
        if (e.literal.typeId() != QMetaType::LongLong)
            return false;
        out = wholeOf(e.literal);
        return true;
    case ExprKind::Path: {
        if (e.path.size() != 1)
            return false;
        const Segment& head = e.path[0];
        Variable* v = findHead(e, scope);
        if (!head.hasArgs) {
            if (!v || v->value.scalar.typeId() != QMetaType::LongLong)
                return false;
            out = wholeOf(v->value.scalar);
            return true;
        }
        const CallSite* site = v ? nullptr : knownSite(e);
        if (!site)
            return false;
        if (site->builtin == Builtin::Mod) {
            if (!whole(*head.args[0].value, scope, a) || !whole(*head.args[1].value, scope, b))
                return false;
            out = b == 0 ? a : b == -1 ? 0 : a % b;
            return true;
        }
        if (site->builtin == Builtin::Abs) {
            if (!whole(*head.args[0].value, scope, a) || a == std::numeric_limits<qint64>::min())
                return false;
            out = a < 0 ? -a : a;
            return true;
        }
        return false;
    }
    case ExprKind::Unary:
        if (!whole(*e.args[0], scope, a) || a == std::numeric_limits<qint64>::min())
            return false;
        out = e.op == QLatin1String("-") ? -a : a;
        return true;
    case ExprKind::Binary:
        if (e.op.size() != 1 || !whole(*e.args[0], scope, a) || !whole(*e.args[1], scope, b))
            return false;
        switch (e.op[0].unicode()) {
        case u'+':
            return !__builtin_add_overflow(a, b, &out);
        case u'-':
            return !__builtin_sub_overflow(a, b, &out);
        case u'*':
            return !__builtin_mul_overflow(a, b, &out);
        default:
            return false;
        }
    default:
        return false;
    }
}

Value Interpreter::eval(const Expr& e, Scope* scope)
{
    switch (e.kind) {
    case ExprKind::Literal:
        return scalar(e.literal);
    case ExprKind::Bind: {
        auto out = m_outBinds.find(e.op);
        if (out != m_outBinds.end())
            return scalar(out->second);
        for (const qzdb::BindVariable& b : m_binds)
            if (b.name.compare(e.op, Qt::CaseInsensitive) == 0) {
                const QVariant v = m_row < static_cast<int>(b.values.size()) ? b.values[m_row] : QVariant();
                if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                    return Value();
                return scalar(v);
            }
        throw oraRaised(1008, QStringLiteral("not all variables bound"));
    }
    case ExprKind::Path:
        return evalPath(e, scope);
    case ExprKind::Unary: {
        const Value v = eval(*e.args[0], scope);
        if (e.op == QLatin1String("+") || !v.scalar.isValid())
            return v;
        if (isInterval(v.scalar)) {
            OraInterval negated = v.scalar.value<OraInterval>();
            negated.amount = -negated.amount;
            negated.leading = 9;
            return scalar(QVariant::fromValue(negated));
        }
        const QVariant n = toNumber(v.scalar);
        if (n.typeId() == QMetaType::LongLong && n.toLongLong() != std::numeric_limits<qint64>::min())
            return scalar(-n.toLongLong());
        return scalar(normalNumber(-n.toDouble()));
    }
    case ExprKind::Binary: {
        qint64 x = 0;
        if (whole(e, scope, x))
            return scalar(QVariant::fromValue<qlonglong>(x));
        const QVariant a = eval(*e.args[0], scope).scalar, b = eval(*e.args[1], scope).scalar;
        if (e.op == QLatin1String("-") && a.typeId() == QMetaType::QDateTime &&
            b.typeId() == QMetaType::QDateTime &&
            (isTimestamp(*e.args[0], scope) || isTimestamp(*e.args[1], scope)))
            return scalar(QVariant::fromValue(TimestampDifference(a.toDateTime(), b.toDateTime())));
        return arithmetic(e.op, a, b);
    }
    case ExprKind::Compare: {
        qint64 x = 0, y = 0;
        if (whole(*e.args[0], scope, x) && whole(*e.args[1], scope, y))
            return scalar(compared(e.op, x < y ? -1 : x > y ? 1 : 0));
        const Value a = eval(*e.args[0], scope), b = eval(*e.args[1], scope);
        if (!a.scalar.isValid() || !b.scalar.isValid())
            return Value();
        return scalar(compared(e.op, compare(a.scalar, b.scalar)));
    }
    case ExprKind::And: {
        const int a = tri(eval(*e.args[0], scope));
        if (a == 0)
            return scalar(false);
        const int b = tri(eval(*e.args[1], scope));
        if (b == 0)
            return scalar(false);
        return scalar(boolean(a == 1 && b == 1 ? 1 : -1));
    }
    case ExprKind::Or: {
        const int a = tri(eval(*e.args[0], scope));
        if (a == 1)
            return scalar(true);
        const int b = tri(eval(*e.args[1], scope));
        if (b == 1)
            return scalar(true);
        return scalar(boolean(a == 0 && b == 0 ? 0 : -1));
    }
    case ExprKind::Not: {
        const int a = tri(eval(*e.args[0], scope));
        return scalar(boolean(a < 0 ? -1 : 1 - a));
    }
    case ExprKind::IsNull: {
        const Value v = eval(*e.args[0], scope);
        bool null = !v.scalar.isValid() && !(v.lob && !v.lob->freed);
        if (v.collection)
            null = v.collection->atomicNull;
        else if (v.record)
            null = false;
        return scalar(e.negated ? !null : null);
    }
    case ExprKind::Between: {
        const QVariant v = eval(*e.args[0], scope).scalar, lo = eval(*e.args[1], scope).scalar,
                       hi = eval(*e.args[2], scope).scalar;
        if (!v.isValid() || !lo.isValid() || !hi.isValid())
            return Value();
        const bool in = compare(v, lo) >= 0 && compare(v, hi) <= 0;
        return scalar(e.negated ? !in : in);
    }
    case ExprKind::In: {
        const QVariant v = eval(*e.args[0], scope).scalar;
        if (!v.isValid())
            return Value();
        bool sawNull = false;
        for (size_t i = 1; i < e.args.size(); ++i) {
            const QVariant item = eval(*e.args[i], scope).scalar;
            if (!item.isValid()) {
                sawNull = true;
                continue;
            }
            if (compare(v, item) == 0)
                return scalar(!e.negated);
        }
        return sawNull ? Value() : scalar(e.negated);
    }
    case ExprKind::Like: {
        const QVariant v = eval(*e.args[0], scope).scalar, p = eval(*e.args[1], scope).scalar;
        if (!v.isValid() || !p.isValid())
            return Value();
        QChar escape;
        if (e.args.size() > 2) {
            // As SQL's LIKE: a NULL escape gives NULL, and it is one character.
            const QVariant given = eval(*e.args[2], scope).scalar;
            if (!given.isValid())
                return Value();
            const QString text = textOf(given);
            if (text.size() != 1)
                throw oraRaised(1425,
                                QStringLiteral("escape character must be character string of length 1"));
            escape = text.front();
        }
        QString pattern;
        const QString pt = textOf(p);
        for (qsizetype i = 0; i < pt.size(); ++i) {
            const QChar ch = pt[i];
            if (!escape.isNull() && ch == escape && i + 1 < pt.size()) {
                pattern += QRegularExpression::escape(QString(pt[++i]));
            } else if (ch == QLatin1Char('%')) {
                pattern += QStringLiteral(".*");
            } else if (ch == QLatin1Char('_')) {
                pattern += QLatin1Char('.');
            } else {
                pattern += QRegularExpression::escape(QString(ch));
            }
        }
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                                    QRegularExpression::DotMatchesEverythingOption);
        const bool match = re.match(textOf(v)).hasMatch();
        return scalar(e.negated ? !match : match);
    }
    case ExprKind::Case: {
        size_t i = 0;
        QVariant operand;
        if (e.simpleCase)
            operand = eval(*e.args[i++], scope).scalar;
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < pairsEnd + 1 && i < pairsEnd; i += 2) {
            const Value w = eval(*e.args[i], scope);
            const bool hit = e.simpleCase
                                 ? operand.isValid() && w.scalar.isValid() && compare(operand, w.scalar) == 0
                                 : tri(w) == 1;
            if (hit)
                return eval(*e.args[i + 1], scope);
        }
        if (e.hasElse)
            return eval(*e.args.back(), scope);
        return Value();
    }
    case ExprKind::Attribute:
        return attribute(e, scope);
    case ExprKind::SqlCode:
        if (!m_haveCurrent)
            return scalar(qint64(0));
        return scalar(qint64(m_current.userId ? 1 : m_current.code == 1403 ? 100 : -m_current.code));
    case ExprKind::SqlErrm: {
        if (!e.args.empty()) {
            const qint64 code = plsInteger(eval(*e.args[0], scope).scalar).value_or(0);
            if (code == 0)
                return scalar(QStringLiteral("ORA-0000: normal, successful completion"));
            if (code == 100 || code == -1403)
                return scalar(QStringLiteral("ORA-01403: no data found"));
            return scalar(QStringLiteral("ORA-%1: Message %2 not found;  product=RDBMS; facility=ORA")
                              .arg(-code, 5, 10, QLatin1Char('0'))
                              .arg(-code));
        }
        if (!m_haveCurrent)
            return scalar(QStringLiteral("ORA-0000: normal, successful completion"));
        return scalar(m_current.message);
    }
    }
    return Value();
}

Value Interpreter::attribute(const Expr& e, Scope* scope)
{
    if (e.path.empty()) {
        // SQL%...
        if (e.op == QLatin1String("ROWCOUNT"))
            return m_sqlFound < 0 ? Value() : scalar(m_sqlRowCount);
        if (e.op == QLatin1String("FOUND"))
            return m_sqlFound < 0 ? Value() : scalar(m_sqlFound == 1);
        if (e.op == QLatin1String("NOTFOUND"))
            return m_sqlFound < 0 ? Value() : scalar(m_sqlFound == 0);
        if (e.op == QLatin1String("ISOPEN"))
            return scalar(false);
        if (e.op == QLatin1String("BULK_ROWCOUNT") || e.op == QLatin1String("BULK_EXCEPTIONS")) {
            const bool rows = e.op == QLatin1String("BULK_ROWCOUNT");
            Value table = rows ? m_bulk.rowCountTable() : m_bulk.exceptionTable();
            if (e.args.empty())
                return table;
            return applySteps(std::move(table),
                              rows ? BulkResults::rowCountType() : BulkResults::exceptionType(), *e.args[0],
                              0, scope);
        }
        unsupported(QStringLiteral("SQL%") + e.op);
    }
    Expr path;
    path.kind = ExprKind::Path;
    path.pos = e.pos;
    for (const Segment& s : e.path) {
        Segment copy;
        copy.name = s.name;
        copy.pos = s.pos;
        path.path.push_back(std::move(copy));
    }
    const Value v = evalPath(path, scope);
    if (!v.cursor)
        compileError(e.pos,
                     QStringLiteral("PLS-00324: cursor attribute may not be applied to non-cursor '%1'")
                         .arg(e.path[0].name));
    const CursorData& c = *v.cursor;
    if (e.op == QLatin1String("ISOPEN"))
        return scalar(c.open);
    if (!c.open)
        throw oraRaised(1001, QStringLiteral("invalid cursor"));
    if (e.op == QLatin1String("ROWCOUNT"))
        return scalar(c.rowCount);
    if (e.op == QLatin1String("FOUND"))
        return c.found < 0 ? Value() : scalar(c.found == 1);
    if (e.op == QLatin1String("NOTFOUND"))
        return c.found < 0 ? Value() : scalar(c.found == 0);
    unsupported(QStringLiteral("cursor attribute ") + e.op);
}

Value Interpreter::applySteps(Value v, TypeP type, const Expr& e, size_t i, Scope* scope)
{
    for (; i < e.path.size(); ++i) {
        const Segment& seg = e.path[i];
        if (!seg.name.isEmpty()) {
            if (v.collection || (type && type->kind == Type::Kind::Collection)) {
                return collectionMethod(v, type, seg, scope, false);
            }
            if (type && type->object) {
                const int f = fieldIndex(*type, seg.name);
                if (f < 0 || (seg.hasArgs && type->fields[f].second->kind != Type::Kind::Collection))
                    return methodCall(v, type, e, i, scope, true, false);
                if (!v.record) {
                    // An attribute of an atomically null object reads as NULL.
                    type = type->fields[f].second;
                    v = Value();
                    if (seg.hasArgs)
                        v = elementOf(v, type, seg, scope, type);
                    continue;
                }
            }
            if (!v.record)
                compileError(seg.pos,
                             QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
            const int f = v.record->field(seg.name);
            if (f < 0)
                compileError(seg.pos,
                             QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
            Value next = v.record->values[f];
            TypeP nextType;
            if (type && type->kind == Type::Kind::Record && f < static_cast<int>(type->fields.size()))
                nextType = type->fields[f].second;
            v = std::move(next);
            type = nextType;
        }
        if (seg.hasArgs)
            v = elementOf(v, type, seg, scope, type);
    }
    return v;
}

Value Interpreter::elementOf(const Value& v, const TypeP& type, const Segment& seg, Scope* scope,
                             TypeP& typeOut)
{
    if (!v.collection || !type || seg.args.size() != 1)
        compileError(
            seg.pos,
            QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(seg.name));
    if (v.collection->atomicNull)
        throw oraRaised(6531, QStringLiteral("Reference to uninitialized collection"));
    const Key key = keyOf(eval(*seg.args[0].value, scope), *type);
    auto it = v.collection->items.find(key);
    typeOut = type->element;
    if (it == v.collection->items.end()) {
        if (m_forallBinds && key.text.isEmpty())
            throw oraRaised(22160, QStringLiteral("element at index [%1] does not exist").arg(key.number));
        missingElement(*v.collection, *type, key);
    }
    return it->second;
}

void Interpreter::missingElement(const CollectionData& c, const Type& type, const Key& key)
{
    // An associative array's key not set, or a nested table's element deleted.
    if (type.collection == Declaration::Collection::IndexBy || (key.number >= 1 && key.number <= c.extent()))
        throw oraRaised(1403, QStringLiteral("no data found"));
    if (key.number < 1 || (type.limit > 0 && key.number > type.limit))
        throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
    throw oraRaised(6533, QStringLiteral("Subscript beyond count"));
}

Value Interpreter::collectionMethod(Value& v, const TypeP& type, const Segment& seg, Scope* scope,
                                    bool statement)
{
    CollectionData* c = v.collection.get();
    const TypeP& t = type ? type : c ? c->type : type;
    const QString& m = seg.name;
    if (!t)
        compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(m));
    if (auto fault = CheckCollectionCall(m, t->collection, seg.args.size(), statement))
        compileError(seg.pos, fault->text);
    // The argument counts are checked above.
    auto arg = [&](size_t k) { return eval(*seg.args[k].value, scope); };
    if (!c || c->atomicNull) {
        if (m == QLatin1String("EXISTS"))
            return scalar(false);
        throw oraRaised(6531, QStringLiteral("Reference to uninitialized collection"));
    }
    const bool nested = t->collection != Declaration::Collection::IndexBy;
    auto keyValue = [&](const Key& k) { return t->stringKey ? scalar(k.text) : scalar(k.number); };
    if (m == QLatin1String("COUNT"))
        return scalar(static_cast<qint64>(c->items.size()));
    if (m == QLatin1String("FIRST"))
        return c->items.empty() ? Value() : keyValue(c->items.begin()->first);
    if (m == QLatin1String("LAST"))
        return c->items.empty() ? Value() : keyValue(c->items.rbegin()->first);
    if (m == QLatin1String("LIMIT"))
        return t->collection == Declaration::Collection::Varray ? scalar(qint64(t->limit)) : Value();
    if (m == QLatin1String("EXISTS")) {
        const Value k = arg(0);
        if (!k.scalar.isValid())
            return scalar(false);
        return scalar(c->items.count(keyOf(k, *t)) > 0);
    }
    if (m == QLatin1String("NEXT") || m == QLatin1String("PRIOR")) {
        const Value k = arg(0);
        if (!k.scalar.isValid())
            return Value();
        const Key key = keyOf(k, *t);
        if (m == QLatin1String("NEXT")) {
            auto it = c->items.upper_bound(key);
            return it == c->items.end() ? Value() : keyValue(it->first);
        }
        auto it = c->items.lower_bound(key);
        if (it == c->items.begin())
            return Value();
        return keyValue(std::prev(it)->first);
    }
    // How many elements EXTEND or TRIM is for (one unless given; none for NULL). Far more than
    // a session may hold fails alike at any count, so the count is held within 2^40.
    const auto count = [&]() -> qint64 {
        if (seg.args.empty())
            return 1;
        const QVariant n = toNumber(arg(0).scalar);
        constexpr qint64 most = qint64(1) << 40;
        if (n.typeId() == QMetaType::LongLong)
            return std::clamp(n.toLongLong(), -most, most);
        const double d = n.toDouble();
        return std::isnan(d) ? 0 : std::llround(std::clamp(d, -double(most), double(most)));
    };
    // EXTEND and TRIM count the slots of deleted elements too.
    if (m == QLatin1String("EXTEND")) {
        const qint64 n = count();
        qint64 last = c->extent();
        if (t->collection == Declaration::Collection::Varray && last + n > t->limit)
            throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
        Value fill;
        if (seg.args.size() > 1) {
            const Key from = keyOf(arg(1), *t);
            const auto it = c->items.find(from);
            if (it == c->items.end())
                missingElement(*c, *t, from);
            fill = it->second;
        }
        if (n <= 0)
            return Value();
        checkCollectionRoom(static_cast<qint64>(c->items.size()) + n);
        countItems(*c, n * (kItemBytes + HeldBytes(fill)));
        for (qint64 k = 0; k < n; ++k)
            c->items.emplace(Key{++last, {}}, seg.args.size() > 1 ? fill.copy() : DefaultValue(t->element));
        return Value();
    }
    if (m == QLatin1String("TRIM")) {
        const qint64 n = count();
        const qint64 extent = c->extent();
        if (n > extent)
            throw oraRaised(6533, QStringLiteral("Subscript beyond count"));
        if (n <= 0)
            return Value();
        qint64 freed = 0;
        for (auto it = c->items.upper_bound(Key{extent - n, {}}); it != c->items.end();) {
            freed += kItemBytes + HeldBytes(it->second);
            it = c->items.erase(it);
        }
        c->placeholders = extent - n;
        countItems(*c, -freed);
        return Value();
    }
    // DELETE
    qint64 freed = 0;
    const auto erase = [&](std::map<Key, Value>::iterator it) {
        freed += kItemBytes + HeldBytes(it->second) + 2 * it->first.text.size();
        return c->items.erase(it);
    };
    if (seg.args.empty()) {
        c->items.clear();
        c->placeholders = 0;
        freed = c->charge.bytes;
    } else {
        if (nested)
            c->placeholders = c->extent();
        if (seg.args.size() == 1) {
            const Value k = arg(0);
            if (k.scalar.isValid())
                if (const auto it = c->items.find(keyOf(k, *t)); it != c->items.end())
                    erase(it);
        } else {
            const Value lo = arg(0), hi = arg(1);
            if (lo.scalar.isValid() && hi.scalar.isValid()) {
                const Key from = keyOf(lo, *t), to = keyOf(hi, *t);
                for (auto it = c->items.lower_bound(from); it != c->items.end() && !(to < it->first);)
                    it = erase(it);
            }
        }
    }
    countItems(*c, -freed);
    return Value();
}

Value Interpreter::evalPath(const Expr& e, Scope* scope)
{
    const Segment& head = e.path[0];
    if (m_updatedColumns && head.hasArgs && e.path.size() == 1 && head.args.size() == 1 &&
        head.name == QLatin1String("UPDATING")) {
        // UPDATING('COL'): the statement updates and sets that column.
        const QString column = textOf(eval(*head.args[0].value, scope).scalar);
        Value v;
        v.scalar = m_updatedColumns->contains(column) || m_updatedColumns->contains(column.toUpper());
        return v;
    }
    if (Variable* v = findHead(e, scope)) {
        if (e.path.size() == 1 && !head.hasArgs)
            return v->value; // the common case, without copies of the steps
        // A field of a record (a cursor loop's row): the field alone is copied.
        if (const Segment& step = e.path.size() == 2 ? e.path[1] : head;
            &step != &head && !head.hasArgs && !step.hasArgs && !step.name.isEmpty() && v->value.record &&
            !v->value.collection &&
            (!v->type || (!v->type->object && v->type->kind != Type::Kind::Collection)))
            if (const int f = v->value.record->field(step.name); f >= 0)
                return v->value.record->values[f];
        Value value = v->value;
        TypeP type = v->type;
        if (head.hasArgs) {
            if (type && type->kind == Type::Kind::Collection)
                value = elementOf(v->value, type, head, scope, type);
            else
                compileError(head.pos, QStringLiteral("PLS-00222: no function with name '%1' exists in this "
                                                      "scope")
                                           .arg(head.name));
        }
        // Methods that change the collection act on the variable itself.
        if (e.path.size() == 2 && v->value.collection && !e.path[1].name.isEmpty() && !head.hasArgs)
            return collectionMethod(v->value, v->type, e.path[1], scope, false);
        return applySteps(std::move(value), type, e, 1, scope);
    }
    if (Variable* self = findVar(scope, QStringLiteral("SELF"));
        self && self->type && self->type->object && self->value.record) {
        // An attribute of SELF inside a method.
        const int f = fieldIndex(*self->type, head.name);
        if (f >= 0) {
            TypeP type = self->type->fields[f].second;
            Value value = self->value.record->values[f];
            if (head.hasArgs)
                value = elementOf(value, type, head, scope, type);
            return applySteps(std::move(value), type, e, 1, scope);
        }
    }
    if (const CallSite* site = knownSite(e)) {
        if (site->builtin != Builtin::None)
            return builtinCall(e, site->builtin, scope);
        if (auto v = sqlFunction(e, scope))
            return *v;
    }
    return call(e, scope, true);
}

const CallSite* Interpreter::knownSite(const Expr& e)
{
    const CallSite* site = e.site.get();
    if (!site || site->epoch != m_session.database().catalogEpoch() ||
        site->schema != m_session.context().schema)
        return nullptr;
    return site;
}

Value Interpreter::builtinCall(const Expr& e, Builtin builtin, Scope* scope)
{
    const Segment& head = e.path[0];
    const size_t count = head.args.size();
    QVariant args[4];
    for (size_t i = 0; i < count; ++i) {
        Value v = eval(*head.args[i].value, scope);
        if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
            wrongArguments(head.pos, head.name);
        args[i] = std::move(v.scalar);
    }
    std::optional<QVariant> value;
    guard([&] { value = EvaluateBuiltin(builtin, args, count, m_session.context()); });
    if (value)
        return scalar(std::move(*value));
    return sqlFunctionOf(e, std::vector<QVariant>(args, args + count));
}

void Interpreter::callStatement(const Expr& e, Scope* scope)
{
    if (e.kind != ExprKind::Path)
        compileError(e.pos, QStringLiteral("PLS-00221: this is not a procedure or is undefined"));
    const Segment& head = e.path[0];
    if (Variable* v = findHead(e, scope)) {
        // t.EXTEND, t.DELETE(i), t.TRIM
        if (e.path.size() == 2 && v->value.collection && !head.hasArgs) {
            collectionMethod(v->value, v->type, e.path[1], scope, true);
            return;
        }
        // obj.proc(...): the object is SELF, IN OUT.
        if (e.path.size() >= 2 && !e.path.back().name.isEmpty()) {
            const size_t last = e.path.size() - 1;
            LRef target = lref(e, scope, last);
            if (target.type && target.type->object && target.value) {
                methodCall(*target.value, target.type, e, last, scope, false, true);
                return;
            }
        }
        compileError(e.pos,
                     QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(head.name));
    }
    call(e, scope, false);
}

} // namespace sample::plsql::detail
