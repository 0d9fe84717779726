// Analytic functions: Oracle's OVER (PARTITION BY … ORDER BY … ROWS|RANGE …) onto SQLite's
// window functions, with Oracle's NULL ordering and result types.

#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

namespace {

// Functions that exist only with OVER, and whether they need its ORDER BY.
const QHash<QString, bool>& rankingFunctions()
{
    // The table is built once, on the first call, so the reference handed back stays valid. False
    // means only that ORDER BY isn't demanded: FIRST_VALUE and LAST_VALUE accept one, while
    // RATIO_TO_REPORT rejects it in its own branch of analytic().
    static const QHash<QString, bool> names = {{QStringLiteral("ROW_NUMBER"), true},
                                               {QStringLiteral("RANK"), true},
                                               {QStringLiteral("DENSE_RANK"), true},
                                               {QStringLiteral("NTILE"), true},
                                               {QStringLiteral("LAG"), true},
                                               {QStringLiteral("LEAD"), true},
                                               {QStringLiteral("CUME_DIST"), true},
                                               {QStringLiteral("PERCENT_RANK"), true},
                                               {QStringLiteral("FIRST_VALUE"), false},
                                               {QStringLiteral("LAST_VALUE"), false},
                                               {QStringLiteral("RATIO_TO_REPORT"), false}};
    return names;
}

bool isGroupFunction(const QString& name)
{
    // These names are also usable without OVER, so they stay out of the table above. The
    // comparison is case-sensitive and expects upper case.
    return name == QLatin1String("COUNT") || name == QLatin1String("SUM") || name == QLatin1String("AVG") ||
           name == QLatin1String("MIN") || name == QLatin1String("MAX");
}

} // namespace

// True for LAG, false for SUM, which can be a plain aggregate too. An unknown name also gives
// false.
bool IsAnalyticOnly(const QString& name)
{
    return rankingFunctions().contains(name);
}

// Builds the function call and the window clauses separately, then joins them as "core OVER
// (clauses)" and wraps the result where the type calls for it. The caller must pass an expression
// whose `over` is set, since it is dereferenced without a test.
Out Translator::analytic(const Expr& e, Scope& scope)
{
    const QString& name = e.text;
    const bool ranking = rankingFunctions().contains(name);
    // Past this check the name is in one of the two sets, which is what lets the last branch of
    // the chain below assume COUNT, SUM, AVG, MIN or MAX.
    if (!ranking && !isGroupFunction(name))
        throw Unimplemented(QStringLiteral("analytic function ") + name, e.pos + 1);
    if (!m_windowAllowed)
        throw OraError(30483, QStringLiteral("window  functions are not allowed here"), e.pos + 1);
    if (e.distinct)
        throw Unimplemented(QStringLiteral("DISTINCT in an analytic function"), e.pos + 1);
    const WindowSpec& w = *e.over;
    if (ranking && rankingFunctions().value(name) && w.orderBy.empty())
        throw OraError(30485, QStringLiteral("missing ORDER BY expression in the window clause"), e.pos + 1);

    // The arguments first: an analytic function inside one is not allowed either.
    const int argc = static_cast<int>(e.args.size());
    auto arity = [&](int least, int most) {
        if (argc < least || argc > most)
            throw OraError(909, QStringLiteral("invalid number of arguments"), e.pos + 1);
    };
    // Stays off while the arguments, partition keys, sort keys and frame offsets are translated,
    // so a nested analytic function in any of them raises 30483. It was necessarily true on entry,
    // so setting it back to true at the end restores the earlier state.
    m_windowAllowed = false;
    QStringList args;
    Out first;
    Out o;
    // Number is the default result; branches that return one of their argument's values replace it
    // with that argument's type.
    o.type = SqlType::number();
    QString core;
    if (name == QLatin1String("ROW_NUMBER") || name == QLatin1String("RANK") ||
        name == QLatin1String("DENSE_RANK") || name == QLatin1String("CUME_DIST") ||
        name == QLatin1String("PERCENT_RANK")) {
        arity(0, 0);
        core = name.toLower() + QStringLiteral("()");
    } else if (name == QLatin1String("NTILE")) {
        arity(1, 1);
        core = QStringLiteral("ntile(%1)").arg(toNumber(expr(*e.args[0], scope)).sql);
    } else if (name == QLatin1String("LAG") || name == QLatin1String("LEAD")) {
        arity(1, 3);
        first = expr(*e.args[0], scope);
        args << first.sql;
        if (argc > 1)
            args << toNumber(expr(*e.args[1], scope)).sql;
        // The default value is converted to the first argument's type, so the column has one type
        // whether or not the offset row exists.
        if (argc > 2)
            args << convertTo(expr(*e.args[2], scope), first.type).sql;
        core = QStringLiteral("%1(%2)").arg(name.toLower(), args.join(QStringLiteral(", ")));
        o.type = first.type;
        // Without a default, a row whose offset falls outside the partition yields NULL, even if
        // the argument itself can't be null.
        o.type.nullable = true;
    } else if (name == QLatin1String("FIRST_VALUE") || name == QLatin1String("LAST_VALUE")) {
        arity(1, 1);
        first = expr(*e.args[0], scope);
        core = QStringLiteral("%1(%2)").arg(name.toLower(), first.sql);
        o.type = first.type;
    } else if (name == QLatin1String("RATIO_TO_REPORT")) {
        arity(1, 1);
        if (!w.orderBy.empty())
            throw OraError(30487, QStringLiteral("ORDER BY not allowed here"), e.pos + 1);
        // Converted once and kept, because the same SQL serves as the summed value here and as the
        // numerator at the end.
        first = toNumber(expr(*e.args[0], scope));
        core = QStringLiteral("sum(%1)").arg(first.sql);
    } else {
        arity(1, 1);
        // Only COUNT takes a star; SUM(*) and the like raise 936.
        if (e.args[0]->kind == ExprKind::Star) {
            if (name != QLatin1String("COUNT"))
                throw OraError(936, QStringLiteral("missing expression"), e.pos + 1);
            core = QStringLiteral("count(*)");
        } else {
            first = expr(*e.args[0], scope);
            if (name == QLatin1String("SUM") || name == QLatin1String("AVG"))
                first = toNumber(first);
            core = QStringLiteral("%1(%2)").arg(name.toLower(), first.sql);
            if (name == QLatin1String("MIN") || name == QLatin1String("MAX")) {
                o.type = first.type;
                // A frame with no rows, or with nothing but NULLs, gives NULL.
                o.type.nullable = true;
            }
        }
    }

    // SQLite's grammar fixes the order: PARTITION BY, ORDER BY, then the frame. With none of them
    // the result is a valid "OVER ()".
    QStringList clauses;
    QStringList partition;
    for (const auto& p : w.partitionBy)
        partition << expr(*p, scope).sql;
    if (!partition.isEmpty())
        clauses << QStringLiteral("PARTITION BY ") + partition.join(QStringLiteral(", "));
    QStringList order;
    for (const OrderItem& item : w.orderBy) {
        const Out key = expr(*item.expr, scope);
        // An explicit NULLS FIRST is 1 and 0 means unspecified, where Oracle treats NULL as the
        // largest value. SQLite treats it as the smallest, so the placement is always written out:
        // a plain "x DESC" becomes "x DESC NULLS FIRST", and a plain "x" becomes "x NULLS LAST".
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
        order << key.sql + (item.desc ? QStringLiteral(" DESC") : QString()) +
                     (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }
    if (!order.isEmpty())
        clauses << QStringLiteral("ORDER BY ") + order.join(QStringLiteral(", "));
    // With no frame given, none is written and SQLite's default applies, which runs from the
    // partition start through the current row's peers.
    if (!w.frameUnits.isEmpty()) {
        auto bound = [&](const FrameBound& b) {
            using K = FrameBound::Kind;
            switch (b.kind) {
            case K::UnboundedPreceding:
                return QStringLiteral("UNBOUNDED PRECEDING");
            case K::UnboundedFollowing:
                return QStringLiteral("UNBOUNDED FOLLOWING");
            case K::CurrentRow:
                return QStringLiteral("CURRENT ROW");
            case K::Preceding:
            case K::Following:
                break;
            }
            // A RANGE offset is a distance measured on the sort key, so there must be exactly one.
            // Unbounded and current-row bounds have already returned and may go with several keys.
            if (w.frameUnits == QLatin1String("RANGE") && w.orderBy.size() != 1)
                throw OraError(30486, QStringLiteral("invalid window aggregation group in the window clause"),
                               e.pos + 1);
            const Out offset = toNumber(expr(*b.offset, scope));
            return offset.sql +
                   (b.kind == K::Preceding ? QStringLiteral(" PRECEDING") : QStringLiteral(" FOLLOWING"));
        };
        QString frame = w.frameUnits + QLatin1Char(' ');
        frame += w.frameBetween
                     ? QStringLiteral("BETWEEN %1 AND %2").arg(bound(w.frameStart), bound(w.frameEnd))
                     : bound(w.frameStart);
        clauses << frame;
    }
    m_windowAllowed = true;

    // The two-argument arg() substitutes both texts in one pass, so a "%1" inside the translated
    // SQL isn't taken for a placeholder.
    const QString window = QStringLiteral("%1 OVER (%2)").arg(core, clauses.join(QLatin1Char(' ')));
    // RATIO_TO_REPORT(x) OVER (PARTITION BY d) becomes ora_div(x, sum(x) OVER (PARTITION BY d)):
    // the row's own value over its partition's total.
    if (name == QLatin1String("RATIO_TO_REPORT"))
        o.sql = QStringLiteral("ora_div(%1, %2)").arg(first.sql, window);
    else if (o.type.isNumeric() && name != QLatin1String("ROW_NUMBER") && name != QLatin1String("RANK") &&
             name != QLatin1String("DENSE_RANK") && name != QLatin1String("NTILE") &&
             name != QLatin1String("COUNT"))
        o.sql = QStringLiteral("ora_num(%1)").arg(window);
    else
        o.sql = window;
    return o;
}

} // namespace sample::translator
