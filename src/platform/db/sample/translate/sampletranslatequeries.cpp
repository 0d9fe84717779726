#include "platform/db/sample/translate/sampletranslator_p.h"

#include "platform/db/sample/samplefunctioncatalog.h"

#include <cmath>

namespace sample::translator {

namespace {

bool isAggregateCall(const Expr& e)
{
    if (e.kind != ExprKind::Func)
        return false;
    const OracleFunction* f = FindOracleFunction(e.text);
    return f && f->kind == FunctionKind::Aggregate;
}

bool isRownum(const Expr& e)
{
    return e.kind == ExprKind::Pseudo && e.text == QLatin1String("ROWNUM");
}

// "ROWNUM <= n", "ROWNUM < n", "ROWNUM = 1" (either side): the row limit, or -1.
qint64 rownumLimit(const Expr& e)
{
    if (e.kind != ExprKind::Compare)
        return -1;
    const Expr* a = e.args[0].get();
    const Expr* b = e.args[1].get();
    QString op = e.text;
    if (isRownum(*b) && !isRownum(*a)) {
        std::swap(a, b);
        if (op == QLatin1String("<"))
            op = QStringLiteral(">");
        else if (op == QLatin1String(">"))
            op = QStringLiteral("<");
        else if (op == QLatin1String("<="))
            op = QStringLiteral(">=");
        else if (op == QLatin1String(">="))
            op = QStringLiteral("<=");
    }
    if (!isRownum(*a) || b->kind != ExprKind::Number)
        return -1;
    bool ok = false;
    const double n = b->text.toDouble(&ok);
    if (!ok)
        return -1;
    if (op == QLatin1String("<="))
        return n < 1 ? 0 : static_cast<qint64>(std::floor(n));
    if (op == QLatin1String("<"))
        return n <= 1 ? 0 : static_cast<qint64>(std::ceil(n)) - 1;
    if (op == QLatin1String("="))
        return n == 1 ? 1 : 0; // no row is ever numbered 2 without a row 1
    return -1;
}

bool hasOuterMark(const Expr& e)
{
    if (e.kind == ExprKind::Column && e.outerMark)
        return true;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InSelect)
        return e.kind == ExprKind::InSelect && hasOuterMark(*e.args[0]);
    for (const auto& a : e.args)
        if (a && hasOuterMark(*a))
            return true;
    return false;
}

bool markedUnderOr(const Expr& e, bool under)
{
    if (e.kind == ExprKind::Column)
        return under && e.outerMark;
    const bool next =
        under || e.kind == ExprKind::Or || e.kind == ExprKind::InList || e.kind == ExprKind::InSelect;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return false;
    for (const auto& a : e.args)
        if (a && markedUnderOr(*a, next))
            return true;
    return false;
}

bool mentionsRownum(const Expr& e)
{
    if (isRownum(e))
        return true;
    for (const auto& a : e.args)
        if (a && mentionsRownum(*a))
            return true;
    return false;
}

qzdb::ColumnInfo describe(const QString& name, const Out& o)
{
    qzdb::ColumnInfo c;
    c.name = name;
    c.type = o.type.type;
    c.typeName = o.isNullLiteral ? QString() : o.type.name();
    c.byteSize = o.type.byteSize;
    c.charLength = o.type.isCharacter() ? o.type.charLength : 0;
    c.charSemantics = o.type.charSemantics;
    c.precision = o.type.precision;
    c.scale = o.type.scale;
    c.nullable = o.type.nullable;
    if (o.isNullLiteral) {
        c.type = OraType::Varchar2;
        c.byteSize = 0;
    }
    return c;
}

} // namespace

bool Translator::hasAggregate(const Expr& e) const
{
    if (e.kind == ExprKind::Func && isAggregateCall(e))
        return true;
    for (const auto& a : e.args)
        if (a && hasAggregate(*a))
            return true;
    return false;
}

void Translator::checkGrouped(const Expr& e, Scope& scope, const QSet<QString>& groups, bool grouped)
{
    if (e.kind == ExprKind::Func && isAggregateCall(e))
        return;
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists || e.kind == ExprKind::InSelect) {
        if (e.kind == ExprKind::InSelect)
            checkGrouped(*e.args[0], scope, groups, grouped);
        return;
    }
    if (grouped && e.kind != ExprKind::Number && e.kind != ExprKind::String && e.kind != ExprKind::Null &&
        e.kind != ExprKind::Bind) {
        const Out o = expr(e, scope);
        if (groups.contains(o.sql))
            return;
    }
    if (e.kind == ExprKind::Column) {
        // Only columns of this query block count; outer references are constants here.
        bool local = false;
        const QString name = e.parts.last();
        for (const Source& s : scope.sources) {
            if (e.parts.size() >= 2 && s.alias != e.parts.at(e.parts.size() - 2))
                continue;
            for (const ColumnDef& c : s.columns)
                if (c.name == name)
                    local = true;
        }
        if (local) {
            if (grouped)
                throw OraError(979, QStringLiteral("not a GROUP BY expression"), e.pos + 1);
            throw OraError(937, QStringLiteral("not a single-group group function"), e.pos + 1);
        }
        return;
    }
    for (const auto& a : e.args)
        if (a)
            checkGrouped(*a, scope, groups, grouped);
}

QString Translator::fromItem(const TableRef& ref, Scope& scope, Scope* parent)
{
    switch (ref.kind) {
    case TableRef::Kind::Table: {
        if (!ref.dbLink.isEmpty()) {
            // Nothing remote is reachable: a known link fails on its connect identifier.
            if (m_db.linkExists(m_session.userName, ref.dbLink))
                throw OraError(12154,
                               QStringLiteral("TNS:could not resolve the connect identifier specified"),
                               ref.pos + 1);
            throw OraError(2019, QStringLiteral("connection description for remote database not found"),
                           ref.pos + 1);
        }
        QString body;
        auto table = resolveTable(ref.schema, ref.name, ref.pos, QStringLiteral("SELECT"), &body);
        Source s;
        s.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
        s.schema = ref.alias.isEmpty() ? table->owner : QString();
        s.emitAlias = quoteName(s.alias);
        s.columns = table->columns;
        scope.sources.push_back(s);
        if (!body.isEmpty())
            return QStringLiteral("(%1) AS %2").arg(body, s.emitAlias);
        return QStringLiteral("%1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    }
    case TableRef::Kind::Subquery: {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*ref.sub, parent, &cols, &types, false);
        Source s;
        s.alias = ref.alias.isEmpty() ? QStringLiteral("$SQ%1").arg(++m_subqueryCounter) : ref.alias;
        s.emitAlias = quoteName(s.alias);
        for (size_t i = 0; i < cols.size(); ++i) {
            ColumnDef c;
            c.name = cols[i].name;
            c.type = types[i];
            s.columns.push_back(c);
        }
        scope.sources.push_back(s);
        return QStringLiteral("(%1) AS %2").arg(sub, s.emitAlias);
    }
    case TableRef::Kind::Join: {
        const QString left = fromItem(*ref.left, scope, parent);
        const size_t leftEnd = scope.sources.size();
        const QString right = fromItem(*ref.right, scope, parent);
        QString condition;
        if (ref.on) {
            Out on = expr(*ref.on, scope);
            condition = QStringLiteral(" ON ") + on.sql;
        } else if (!ref.usingColumns.isEmpty()) {
            QStringList parts;
            Source& rightSource = scope.sources.back();
            for (const QString& col : ref.usingColumns) {
                const Source* leftSource = nullptr;
                for (size_t i = 0; i < leftEnd; ++i)
                    for (const ColumnDef& c : scope.sources[i].columns)
                        if (c.name == col && !scope.sources[i].hidden.contains(col))
                            leftSource = &scope.sources[i];
                bool inRight = false;
                for (const ColumnDef& c : rightSource.columns)
                    inRight = inRight || c.name == col;
                if (!leftSource || !inRight)
                    throw OraError(904, invalidIdentifier({col}), ref.pos + 1);
                parts << QStringLiteral("%1.%2 = %3.%2")
                             .arg(leftSource->emitAlias, quoteName(col), rightSource.emitAlias);
                rightSource.hidden.insert(col);
            }
            condition = QStringLiteral(" ON ") + parts.join(QStringLiteral(" AND "));
        }
        const QString type = ref.joinType == QLatin1String("INNER") ? QStringLiteral("JOIN")
                                                                    : ref.joinType + QStringLiteral(" JOIN");
        return QStringLiteral("%1 %2 %3%4").arg(left, type, right, condition);
    }
    }
    return QString();
}

void Translator::outerSources(const Expr& e, const Scope& scope, QSet<int>& marked, QSet<int>& unmarked) const
{
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return;
    if (e.kind == ExprKind::Column) {
        const QString name = e.parts.last();
        for (int i = 0; i < static_cast<int>(scope.sources.size()); ++i) {
            const Source& src = scope.sources[i];
            if (e.parts.size() >= 2 && src.alias != e.parts.at(e.parts.size() - 2))
                continue;
            for (const ColumnDef& c : src.columns)
                if (c.name == name)
                    (e.outerMark ? marked : unmarked).insert(i);
        }
        return;
    }
    for (const auto& a : e.args)
        if (a)
            outerSources(*a, scope, marked, unmarked);
}

QString Translator::query(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    if (sel.setOp.isEmpty())
        return block(sel, parent, columns, types, positional);
    if (sel.setOp == QLatin1String("ORDER")) {
        // ORDER BY over a compound (or parenthesized) query: by position or by label.
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        const QString inner = query(*sel.left, parent, &cols, &tys, positional);
        QStringList order;
        for (const OrderItem& item : sel.orderBy) {
            int position = 0;
            if (item.expr->kind == ExprKind::Number) {
                position = item.expr->text.toInt();
            } else if (item.expr->kind == ExprKind::Column && item.expr->parts.size() == 1) {
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].name == item.expr->parts.first()) {
                        position = static_cast<int>(i) + 1;
                        break;
                    }
            }
            if (position < 1 || position > static_cast<int>(cols.size()))
                throw OraError(1785,
                               QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                               item.expr->pos + 1);
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
            order << QStringLiteral("%1%2 NULLS %3")
                         .arg(position)
                         .arg(item.desc ? QStringLiteral(" DESC") : QString(),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        if (columns)
            *columns = cols;
        if (types)
            *types = tys;
        return QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(inner, order.join(QStringLiteral(", ")));
    }
    std::vector<qzdb::ColumnInfo> leftCols, rightCols;
    std::vector<SqlType> leftTypes, rightTypes;
    QString left = query(*sel.left, parent, &leftCols, &leftTypes, positional);
    QString right = query(*sel.right, parent, &rightCols, &rightTypes, positional);
    if (leftCols.size() != rightCols.size())
        throw OraError(1789, QStringLiteral("query block has incorrect number of result columns"),
                       sel.pos + 1);
    for (size_t i = 0; i < leftTypes.size(); ++i) {
        const SqlType& a = leftTypes[i];
        const SqlType& b = rightTypes[i];
        const bool aNull = leftCols[i].typeName.isEmpty(), bNull = rightCols[i].typeName.isEmpty();
        if (aNull || bNull)
            continue;
        const bool mismatch = (a.isNumeric() != b.isNumeric()) || (a.isDatetime() != b.isDatetime());
        if (mismatch)
            throw OraError(1790,
                           QStringLiteral("expression must have same datatype as corresponding expression"),
                           sel.pos + 1);
        if (a.isCharacter()) {
            leftCols[i].byteSize = std::max(leftCols[i].byteSize, rightCols[i].byteSize);
            leftCols[i].charLength = std::max(leftCols[i].charLength, rightCols[i].charLength);
            leftTypes[i].byteSize = leftCols[i].byteSize;
            leftTypes[i].charLength = leftCols[i].charLength;
        }
    }
    for (size_t i = 0; i < leftCols.size(); ++i) {
        if (leftCols[i].typeName.isEmpty() && !rightCols[i].typeName.isEmpty()) {
            const QString name = leftCols[i].name;
            leftCols[i] = rightCols[i];
            leftCols[i].name = name;
            leftTypes[i] = rightTypes[i];
        }
    }
    auto wrap = [](const Select& s, const QString& sql) {
        if (!s.setOp.isEmpty() || !s.orderBy.empty())
            return QStringLiteral("SELECT * FROM (%1)").arg(sql);
        return sql;
    };
    const QString op = sel.setOp == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : sel.setOp;
    if (columns)
        *columns = leftCols;
    if (types)
        *types = leftTypes;
    return QStringLiteral("%1 %2 %3").arg(wrap(*sel.left, left), op, wrap(*sel.right, right));
}

QString Translator::block(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    const bool singleRow = m_singleRow;
    m_singleRow = false;
    Scope scope;
    scope.parent = parent;
    QStringList fromItems;
    bool ansiJoins = false;
    for (const auto& ref : sel.from) {
        fromItems << fromItem(*ref, scope, parent);
        ansiJoins = ansiJoins || ref->kind == TableRef::Kind::Join;
    }

    if (sel.where && hasAggregate(*sel.where))
        throw OraError(934, QStringLiteral("group function is not allowed here"), sel.where->pos + 1);
    // Top-level ROWNUM limits become LIMIT; they count rows before grouping and sorting,
    // which SQLite's LIMIT does not, so those combinations are refused.
    qint64 limit = -1;
    QStringList conditions;
    std::vector<const Expr*> conjuncts;
    std::function<void(const Expr&)> split = [&](const Expr& x) {
        if (x.kind == ExprKind::And) {
            split(*x.args[0]);
            split(*x.args[1]);
        } else {
            conjuncts.push_back(&x);
        }
    };
    if (sel.where)
        split(*sel.where);
    // Oracle's (+): each condition marking a table moves into that table's LEFT JOIN.
    QHash<int, QStringList> outerConditions;
    QHash<int, QSet<int>> preserved;
    for (const Expr* c : conjuncts) {
        const qint64 n = rownumLimit(*c);
        if (n >= 0) {
            limit = limit < 0 ? n : std::min(limit, n);
            continue;
        }
        if (mentionsRownum(*c))
            throw Unimplemented(QStringLiteral("ROWNUM in this condition"), c->pos + 1);
        if (hasOuterMark(*c)) {
            if (ansiJoins)
                throw OraError(25156,
                               QStringLiteral("old style outer join (+) cannot be used with ANSI joins"),
                               c->pos + 1);
            if (markedUnderOr(*c, false))
                throw OraError(1719,
                               QStringLiteral("outer join operator (+) not allowed in operand of OR or IN"),
                               c->pos + 1);
            QSet<int> marked, unmarked;
            outerSources(*c, scope, marked, unmarked);
            if (marked.size() != 1)
                throw OraError(1468, QStringLiteral("a predicate may reference only one outer-joined table"),
                               c->pos + 1);
            const int t = *marked.begin();
            unmarked.remove(t);
            m_outerAllowed = true;
            const QString sql = expr(*c, scope).sql;
            m_outerAllowed = false;
            outerConditions[t] << sql;
            preserved[t].unite(unmarked);
            continue;
        }
        conditions << expr(*c, scope).sql;
    }
    QString from;
    {
        const int count = static_cast<int>(fromItems.size());
        std::vector<int> order;
        std::vector<bool> placed(count, false);
        for (int i = 0; i < count; ++i) {
            if (!outerConditions.contains(i)) {
                order.push_back(i);
                placed[i] = true;
            }
        }
        for (auto it = preserved.constBegin(); it != preserved.constEnd(); ++it)
            if (it.value().size() > 1)
                throw OraError(1417, QStringLiteral("a table may be outer joined to at most one other table"),
                               sel.pos + 1);
        bool progress = true;
        while (order.size() < static_cast<size_t>(count) && progress) {
            progress = false;
            for (int i = 0; i < count; ++i) {
                if (placed[i])
                    continue;
                const QSet<int>& needs = preserved.value(i);
                bool ready = true;
                for (int n : needs)
                    ready = ready && placed[n];
                if (ready) {
                    order.push_back(i);
                    placed[i] = true;
                    progress = true;
                }
            }
        }
        if (order.size() < static_cast<size_t>(count))
            throw OraError(1416, QStringLiteral("two tables cannot be outer-joined to each other"),
                           sel.pos + 1);
        for (size_t k = 0; k < order.size(); ++k) {
            const int i = order[k];
            if (k == 0) {
                from = fromItems[i];
                // A first table only outer joined to constants is filtered as usual.
                conditions << outerConditions.value(i);
            } else if (outerConditions.contains(i)) {
                from += QStringLiteral(" LEFT JOIN %1 ON %2")
                            .arg(fromItems[i], outerConditions.value(i).join(QStringLiteral(" AND ")));
            } else {
                from += QStringLiteral(", ") + fromItems[i];
            }
        }
    }
    if (limit >= 0) {
        bool aggregate = !sel.groupBy.empty() || sel.distinct || sel.having;
        for (const SelectItem& item : sel.items)
            aggregate = aggregate || (item.expr && hasAggregate(*item.expr));
        if (aggregate || !sel.orderBy.empty())
            throw Unimplemented(
                QStringLiteral("ROWNUM with ORDER BY, DISTINCT or grouping in the same query block"),
                sel.pos + 1);
    }
    const QString where = conditions.join(QStringLiteral(" AND "));

    QSet<QString> groups;
    QStringList groupSql;
    for (const auto& g : sel.groupBy) {
        if (hasAggregate(*g))
            throw OraError(934, QStringLiteral("group function is not allowed here"), g->pos + 1);
        const Out o = expr(*g, scope);
        if (o.type.type == OraType::Long || o.type.type == OraType::Clob || o.type.type == OraType::Blob)
            throw OraError(o.type.type == OraType::Long ? 997 : 932,
                           o.type.type == OraType::Long
                               ? QStringLiteral("illegal use of LONG datatype")
                               : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                           g->pos + 1);
        groups.insert(o.sql);
        groupSql << o.sql;
    }

    QStringList items;
    QStringList itemSql;
    std::vector<qzdb::ColumnInfo> cols;
    std::vector<SqlType> tys;
    QStringList labels;
    bool anyAggregate = false;
    for (const SelectItem& item : sel.items) {
        if (item.star) {
            bool matched = false;
            for (const Source& s : scope.sources) {
                if (!item.starQualifier.isEmpty()) {
                    const QString q = item.starQualifier.last();
                    if (s.alias != q)
                        continue;
                    if (item.starQualifier.size() == 2 && s.schema != item.starQualifier.first())
                        continue;
                }
                matched = true;
                for (const ColumnDef& c : s.columns) {
                    if (item.starQualifier.isEmpty() && s.hidden.contains(c.name))
                        continue;
                    Out o;
                    o.sql = s.emitAlias + QLatin1Char('.') + quoteName(c.name);
                    o.type = c.type;
                    const QString alias = positional ? QStringLiteral("$%1").arg(items.size() + 1) : c.name;
                    items << o.sql + QStringLiteral(" AS ") + quoteName(alias);
                    itemSql << o.sql;
                    cols.push_back(describe(c.name, o));
                    tys.push_back(c.type);
                    labels << c.name;
                }
            }
            if (!matched)
                throw OraError(904, invalidIdentifier(item.starQualifier), item.pos + 1);
            continue;
        }
        m_rownumAllowed = true;
        Out o = expr(*item.expr, scope);
        m_rownumAllowed = false;
        if (singleRow)
            o.sql = QStringLiteral("ora_single(%1)").arg(o.sql);
        anyAggregate = anyAggregate || hasAggregate(*item.expr);
        const QString label = item.alias.isEmpty() ? item.label : item.alias;
        checkIdentifier(label.size() > 30 && item.alias.isEmpty() ? label.left(30) : label, item.pos);
        const QString alias = positional ? QStringLiteral("$%1").arg(items.size() + 1) : label;
        items << o.sql + QStringLiteral(" AS ") + quoteName(alias);
        itemSql << o.sql;
        cols.push_back(describe(label, o));
        tys.push_back(o.type);
        labels << label;
    }
    const bool grouped = !sel.groupBy.empty();
    QString having;
    if (sel.having) {
        having = expr(*sel.having, scope).sql;
        anyAggregate = anyAggregate || hasAggregate(*sel.having);
    }
    if (grouped || anyAggregate) {
        for (const SelectItem& item : sel.items) {
            if (item.star) {
                if (!scope.sources.empty())
                    throw OraError(grouped ? 979 : 937,
                                   grouped ? QStringLiteral("not a GROUP BY expression")
                                           : QStringLiteral("not a single-group group function"),
                                   item.pos + 1);
                continue;
            }
            checkGrouped(*item.expr, scope, groups, grouped);
        }
        if (sel.having)
            checkGrouped(*sel.having, scope, groups, grouped);
    }
    if (sel.distinct)
        for (const SqlType& t : tys)
            if (t.type == OraType::Long || t.type == OraType::Clob || t.type == OraType::Blob ||
                t.type == OraType::NClob)
                throw OraError(t.type == OraType::Long ? 997 : 932,
                               t.type == OraType::Long
                                   ? QStringLiteral("illegal use of LONG datatype")
                                   : QStringLiteral("inconsistent datatypes: expected - got LOB"),
                               sel.pos + 1);

    QStringList order;
    for (const OrderItem& item : sel.orderBy) {
        QString sql;
        if (item.expr->kind == ExprKind::Number) {
            const int position = item.expr->text.toInt();
            if (position < 1 || position > static_cast<int>(items.size()))
                throw OraError(1785,
                               QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                               item.expr->pos + 1);
            sql = QString::number(position);
        } else {
            int aliasPosition = 0;
            if (item.expr->kind == ExprKind::Column && item.expr->parts.size() == 1) {
                for (int i = 0; i < static_cast<int>(sel.items.size()) && i < labels.size(); ++i)
                    if (!sel.items[i].alias.isEmpty() && sel.items[i].alias == item.expr->parts.first())
                        aliasPosition = i + 1;
            }
            if (aliasPosition > 0) {
                sql = QString::number(aliasPosition);
                const SqlType& t = tys[aliasPosition - 1];
                if (t.type == OraType::Long)
                    throw OraError(997, QStringLiteral("illegal use of LONG datatype"), item.expr->pos + 1);
            } else {
                const Out o = expr(*item.expr, scope);
                if (o.type.type == OraType::Long)
                    throw OraError(997, QStringLiteral("illegal use of LONG datatype"), item.expr->pos + 1);
                if (o.type.type == OraType::Clob || o.type.type == OraType::Blob ||
                    o.type.type == OraType::NClob)
                    throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got LOB"),
                                   item.expr->pos + 1);
                if (grouped || anyAggregate)
                    checkGrouped(*item.expr, scope, groups, grouped);
                if (sel.distinct && !itemSql.contains(o.sql))
                    throw OraError(1791, QStringLiteral("not a SELECTed expression"), item.expr->pos + 1);
                sql = o.sql;
            }
        }
        const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
        order << sql + (item.desc ? QStringLiteral(" DESC") : QString()) +
                     (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
    }

    QString out = QStringLiteral("SELECT ");
    if (sel.distinct)
        out += QStringLiteral("DISTINCT ");
    out += items.join(QStringLiteral(", "));
    out += QStringLiteral(" FROM ") + from;
    if (!where.isEmpty())
        out += QStringLiteral(" WHERE ") + where;
    if (!groupSql.isEmpty())
        out += QStringLiteral(" GROUP BY ") + groupSql.join(QStringLiteral(", "));
    if (!having.isEmpty())
        out += QStringLiteral(" HAVING ") + having;
    if (!order.isEmpty())
        out += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limit >= 0)
        out += QStringLiteral(" LIMIT %1").arg(limit);
    if (columns)
        *columns = cols;
    if (types)
        *types = tys;
    return out;
}

} // namespace sample::translator
