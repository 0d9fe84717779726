// Hierarchical queries (START WITH, CONNECT BY) as a recursive common table expression.
//
// The rows of the FROM clause (joined by the WHERE conditions that join two of its tables)
// are numbered once into a base table. The hierarchy starts with the base rows that pass
// START WITH and adds, level by level, the base rows that CONNECT BY ties to a row found
// on the level before; each hierarchy row carries its own columns, its parent's (PRIOR),
// LEVEL and the values of SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT along its path. The rows
// come depth first, siblings in ORDER SIBLINGS BY order, and are numbered so. The block then
// reads these rows, filtered by the rest of its WHERE.

#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

namespace {

// The nodes of one query block (its subqueries aside) that `wanted` picks.
void collect(const Expr& e, const std::function<bool(const Expr&)>& wanted, std::vector<const Expr*>& out)
{
    if (wanted(e)) {
        out.push_back(&e);
        return;
    }
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return;
    for (const auto& a : e.args)
        if (a)
            collect(*a, wanted, out);
}

std::vector<const Expr*> blockNodes(const Select& sel, const std::function<bool(const Expr&)>& wanted)
{
    std::vector<const Expr*> out;
    for (const SelectItem& item : sel.items)
        if (item.expr)
            collect(*item.expr, wanted, out);
    for (const Expr* e : {sel.where.get(), sel.having.get()})
        if (e)
            collect(*e, wanted, out);
    for (const OrderItem& item : sel.orderBy)
        collect(*item.expr, wanted, out);
    return out;
}

bool isPseudo(const Expr& e, const char* name)
{
    return e.kind == ExprKind::Pseudo && e.text == QLatin1String(name);
}

// Marks the row on the path of its parent: "\x1e" + key + "\x1e".
QString pathMark(const QString& key)
{
    return QStringLiteral("char(30) || %1 || char(30)").arg(key);
}

} // namespace

QString Translator::hierarchy(const Select& sel, Scope& scope, const QStringList& fromItems,
                              std::vector<const Expr*>& conjuncts, HierarchyValues& values, QString& order)
{
    const int n = ++m_subqueryCounter;
    const QString base = quoteName(QStringLiteral("$B%1").arg(n));
    const QString rows = quoteName(QStringLiteral("$H%1").arg(n));
    const QString parentRow = QStringLiteral("\"$P\"");
    const QString childRow = QStringLiteral("\"$C\"");

    // Conditions joining two tables of the FROM list join before the hierarchy is built;
    // the others filter its rows.
    QStringList joins;
    std::vector<const Expr*> filters;
    for (const Expr* c : conjuncts) {
        if (hasOuterMark(*c))
            throw Unimplemented(QStringLiteral("(+) in a hierarchical query"), c->pos + 1);
        QSet<int> marked, used;
        outerSources(*c, scope, marked, used);
        if (used.size() > 1 && !mentionsRownum(*c))
            joins << expr(*c, scope).sql;
        else
            filters.push_back(c);
    }
    conjuncts = filters;

    const QStringList carried = carriedColumns(scope);
    QStringList siblingKeys;
    if (sel.orderSiblings) {
        for (const OrderItem& item : sel.orderBy) {
            if (item.expr->kind == ExprKind::Number)
                throw Unimplemented(QStringLiteral("ORDER SIBLINGS BY position"), item.expr->pos + 1);
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
            siblingKeys << expr(*item.expr, scope).sql + (item.desc ? QStringLiteral(" DESC") : QString()) +
                               (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
        }
    }
    // A row that CONNECT BY reaches again along its own path is a loop; Oracle tells rows
    // apart by the values of the PRIOR operands (without PRIOR there is no loop to find).
    std::vector<const Expr*> priors;
    collect(
        *sel.connectBy,
        [](const Expr& e) { return e.kind == ExprKind::Unary && e.text == QLatin1String("PRIOR"); }, priors);
    QStringList keyParts;
    for (const Expr* p : priors)
        keyParts << QStringLiteral("quote(%1)").arg(expr(*p->args[0], scope).sql);
    const QString loopKey =
        keyParts.isEmpty() ? QStringLiteral("''") : keyParts.join(QStringLiteral(" || char(31) || "));
    QString baseSql =
        QStringLiteral("SELECT %1%2row_number() OVER (%3) AS \"$SO\", %4 AS \"$K\" FROM %5")
            .arg(carried.join(QStringLiteral(", ")), carried.isEmpty() ? QString() : QStringLiteral(", "),
                 siblingKeys.isEmpty() ? QString()
                                       : QStringLiteral("ORDER BY ") + siblingKeys.join(QStringLiteral(", ")),
                 loopKey, fromItems.join(QStringLiteral(", ")));
    if (!joins.isEmpty())
        baseSql += QStringLiteral(" WHERE ") + joins.join(QStringLiteral(" AND "));

    // The scope of the base rows under `alias`, PRIOR reading `prior` ("<n>.COL" or, on a
    // hierarchy row, its parent's "P<n>.COL").
    auto rowScope = [&](const QString& alias, const QString& prior, const QString& priorMark) {
        Scope s = scope;
        for (int i = 0; i < static_cast<int>(s.sources.size()); ++i) {
            Source& src = s.sources[i];
            src.emitAlias = alias;
            src.prefix = QString::number(i) + QLatin1Char('.');
            src.objectId = 0;
            src.priorAlias = prior;
            src.priorPrefix = prior.isEmpty() ? QString() : priorMark + src.prefix;
        }
        return s;
    };
    Scope start = rowScope(childRow, QString(), QString());
    Scope step = rowScope(childRow, parentRow, QString());

    HierarchyValues startValues;
    startValues.level = QStringLiteral("1");
    HierarchyValues stepValues;
    stepValues.level = QStringLiteral("(%1.\"$LEVEL\" + 1)").arg(parentRow);

    m_hierarchy = &startValues;
    const QString startWith = sel.startWith ? expr(*sel.startWith, start).sql : QString();
    m_hierarchy = &stepValues;
    const QString connect = expr(*sel.connectBy, step).sql;
    const QString loopCheck = QStringLiteral("instr(%1.\"$KP\", %2)")
                                  .arg(parentRow, pathMark(childRow + QStringLiteral(".\"$K\"")));

    // The values carried along each path.
    QStringList anchorValues, stepValuesSql;
    for (int i = 0; i < static_cast<int>(scope.sources.size()); ++i)
        for (const ColumnDef& c : scope.sources[i].columns) {
            const QString own = QString::number(i) + QLatin1Char('.') + c.name;
            anchorValues << QStringLiteral("NULL AS %1").arg(quoteName(QLatin1Char('P') + own));
            stepValuesSql << parentRow + QLatin1Char('.') + quoteName(own);
        }
    const std::vector<const Expr*> carriedNodes = blockNodes(sel, [](const Expr& e) {
        return (e.kind == ExprKind::Func && e.text == QLatin1String("SYS_CONNECT_BY_PATH")) ||
               (e.kind == ExprKind::Unary && e.text == QLatin1String("CONNECT_BY_ROOT"));
    });
    for (int k = 0; k < static_cast<int>(carriedNodes.size()); ++k) {
        const Expr& node = *carriedNodes[k];
        const QString column = quoteName(QStringLiteral("$V%1").arg(k));
        m_hierarchy = &startValues;
        Out result;
        if (node.kind == ExprKind::Func) {
            if (node.args.size() != 2)
                throw OraError(909, QStringLiteral("invalid number of arguments"), node.pos + 1);
            const Out separator = toText(expr(*node.args[1], start));
            const Out first = toText(expr(*node.args[0], start));
            m_hierarchy = &stepValues;
            const Out next = toText(expr(*node.args[0], step));
            anchorValues << QStringLiteral("ora_concat(%1, %2) AS %3").arg(separator.sql, first.sql, column);
            stepValuesSql << QStringLiteral("ora_concat(%1.%2, %3, %4)")
                                 .arg(parentRow, column, separator.sql, next.sql);
            result.type = SqlType::varchar2(4000);
        } else {
            const Out root = expr(*node.args[0], start);
            anchorValues << QStringLiteral("%1 AS %2").arg(root.sql, column);
            stepValuesSql << parentRow + QLatin1Char('.') + column;
            result.type = root.type;
        }
        result.sql = rows + QLatin1Char('.') + column;
        values.carried.insert(&node, result);
    }
    m_hierarchy = nullptr;

    QString stepCondition = QStringLiteral("%1 AND ora_recursion_guard(0)").arg(connect);
    if (!priors.empty())
        stepCondition = sel.noCycle ? QStringLiteral("%1 AND %2 = 0").arg(connect, loopCheck)
                                    : QStringLiteral("CASE WHEN %1 THEN ora_connect_by_loop(%2) ELSE 0 END")
                                          .arg(connect, loopCheck);

    // CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE: whether a hierarchy row has a child, one
    // outside its path or one on it.
    QStringList flags;
    const bool wantsLeaf =
        !blockNodes(sel, [](const Expr& e) { return isPseudo(e, "CONNECT_BY_ISLEAF"); }).empty();
    const bool wantsCycle =
        !blockNodes(sel, [](const Expr& e) { return isPseudo(e, "CONNECT_BY_ISCYCLE"); }).empty();
    if (wantsCycle && !sel.noCycle)
        throw OraError(30930,
                       QStringLiteral("NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"),
                       sel.pos + 1);
    if (wantsLeaf || wantsCycle) {
        Scope asParent = rowScope(childRow, rows, QString());
        HierarchyValues childValues;
        childValues.level = QStringLiteral("(%1.\"$LEVEL\" + 1)").arg(rows);
        m_hierarchy = &childValues;
        const QString childOf = expr(*sel.connectBy, asParent).sql;
        m_hierarchy = nullptr;
        const QString onPath =
            QStringLiteral("instr(%1.\"$KP\", %2)").arg(rows, pathMark(childRow + QStringLiteral(".\"$K\"")));
        const QString leafTest =
            priors.empty() || !sel.noCycle ? childOf : QStringLiteral("%1 AND %2 = 0").arg(childOf, onPath);
        flags << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3) AS \"$LEAF\"")
                     .arg(base, childRow, leafTest);
        flags << (priors.empty()
                      ? QStringLiteral("0 AS \"$CYCLE\"")
                      : QStringLiteral("EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3 AND %4 > 0) AS \"$CYCLE\"")
                            .arg(base, childRow, childOf, onPath));
        values.isLeaf = rows + QStringLiteral(".\"$LEAF\"");
        values.isCycle = rows + QStringLiteral(".\"$CYCLE\"");
    }

    // The path of loop keys grows with the depth: kept only where there are loops to find.
    const QString firstPath =
        priors.empty() ? QStringLiteral("''") : pathMark(childRow + QStringLiteral(".\"$K\""));
    const QString nextPath =
        priors.empty() ? QStringLiteral("''")
                       : QStringLiteral("%1.\"$KP\" || %2.\"$K\" || char(30)").arg(parentRow, childRow);
    const QString anchor = QStringLiteral("SELECT %1.*, %2, 1 AS \"$LEVEL\", %3 AS \"$KP\" FROM %4 AS %1%5")
                               .arg(childRow, anchorValues.join(QStringLiteral(", ")), firstPath, base,
                                    startWith.isEmpty() ? QString() : QStringLiteral(" WHERE ") + startWith);
    const QString recursive =
        QStringLiteral("SELECT %1.*, %2, %3.\"$LEVEL\" + 1, %7 FROM %4 AS %3 JOIN %5 AS %1 ON %6")
            .arg(childRow, stepValuesSql.join(QStringLiteral(", ")), parentRow, rows, base, stepCondition,
                 nextPath);
    // Taking the deepest row first, siblings in order, walks the trees depth first; the
    // rows are numbered as they come.
    const QString hierarchySql =
        QStringLiteral(
            "(WITH RECURSIVE %1 AS MATERIALIZED (%2), %3 AS (%4 UNION ALL %5 ORDER BY \"$LEVEL\" DESC, "
            "\"$SO\") SELECT %3.*, row_number() OVER () AS \"$KEY\"%6 FROM %3) AS %3")
            .arg(base, baseSql, rows, anchor, recursive,
                 flags.isEmpty() ? QString() : QStringLiteral(", ") + flags.join(QStringLiteral(", ")));

    Scope hierarchyRows = rowScope(rows, rows, QStringLiteral("P"));
    scope.sources = hierarchyRows.sources;
    values.level = rows + QStringLiteral(".\"$LEVEL\"");
    order = rows + QStringLiteral(".\"$KEY\"");
    return hierarchySql;
}

Out Translator::hierarchical(const Expr& e, Scope& scope)
{
    auto notHere = [&]() {
        return OraError(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."),
                        e.pos + 1);
    };
    if (!m_hierarchy) {
        if (e.kind == ExprKind::Pseudo || e.text == QLatin1String("PRIOR"))
            throw OraError(1788, QStringLiteral("CONNECT BY clause required in this query block"), e.pos + 1);
        if (e.kind == ExprKind::Func)
            throw OraError(30002, QStringLiteral("SYS_CONNECT_BY_PATH function is not allowed here"),
                           e.pos + 1);
        throw notHere();
    }
    Out o;
    if (e.kind == ExprKind::Pseudo) {
        o.sql = e.text == QLatin1String("LEVEL")               ? m_hierarchy->level
                : e.text == QLatin1String("CONNECT_BY_ISLEAF") ? m_hierarchy->isLeaf
                                                               : m_hierarchy->isCycle;
        if (o.sql.isEmpty())
            throw notHere();
        o.type = SqlType::number();
        return o;
    }
    if (e.text == QLatin1String("PRIOR")) {
        if (m_inPrior)
            throw notHere();
        m_inPrior = true;
        try {
            o = expr(*e.args[0], scope);
        } catch (...) {
            m_inPrior = false;
            throw;
        }
        m_inPrior = false;
        o.isLiteral = false;
        return o;
    }
    const auto found = m_hierarchy->carried.constFind(&e);
    if (found == m_hierarchy->carried.constEnd())
        throw notHere();
    return found.value();
}

} // namespace sample::translator
