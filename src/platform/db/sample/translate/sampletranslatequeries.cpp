#include "platform/db/sample/translate/sampletranslator_p.h"

#include "platform/db/sample/samplefunctioncatalog.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>
#include <optional>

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

// Whether an expression is one value for the whole statement: literals and binds.
bool isConstant(const Expr& e)
{
    switch (e.kind) {
    case ExprKind::Number:
    case ExprKind::Bind:
    case ExprKind::Null:
        return true;
    case ExprKind::Unary:
    case ExprKind::Paren:
        return e.text != QLatin1String("PRIOR") && e.text != QLatin1String("CONNECT_BY_ROOT") &&
               isConstant(*e.args[0]);
    default:
        return false;
    }
}

// The operator seen from ROWNUM's side: "5 >= ROWNUM" is "ROWNUM <= 5".
QString mirrored(const QString& op)
{
    if (op == QLatin1String("<"))
        return QStringLiteral(">");
    if (op == QLatin1String(">"))
        return QStringLiteral("<");
    if (op == QLatin1String("<="))
        return QStringLiteral(">=");
    if (op == QLatin1String(">="))
        return QStringLiteral("<=");
    return op;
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

bool containsWindow(const Expr& e)
{
    if (e.over)
        return true;
    for (const auto& a : e.args)
        if (a && containsWindow(*a))
            return true;
    return false;
}

// An ORDER BY item that names a select-list position: a whole number, signed or not (a
// position below 1 is refused as any other out of range).
std::optional<int> orderPosition(const Expr& e)
{
    if (e.kind == ExprKind::Number)
        return e.text.toInt();
    if (e.kind == ExprKind::Unary && (e.text == QLatin1String("-") || e.text == QLatin1String("+")) &&
        e.args.size() == 1 && e.args[0]->kind == ExprKind::Number) {
        const int n = e.args[0]->text.toInt();
        return e.text == QLatin1String("-") ? -n : n;
    }
    return std::nullopt;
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

Source derivedSource(const QString& alias, const std::vector<qzdb::ColumnInfo>& columns,
                     const std::vector<SqlType>& types)
{
    Source s;
    s.alias = alias;
    s.emitAlias = quoteName(alias);
    for (size_t i = 0; i < columns.size(); ++i) {
        ColumnDef c;
        c.name = columns[i].name;
        c.type = types[i];
        s.columns.push_back(c);
    }
    return s;
}

QStringList carriedColumns(const Scope& scope)
{
    QStringList carried;
    for (int i = 0; i < static_cast<int>(scope.sources.size()); ++i)
        for (const ColumnDef& c : scope.sources[i].columns)
            carried << QStringLiteral("%1 AS %2")
                           .arg(scope.sources[i].ref(c.name),
                                quoteName(QString::number(i) + QLatin1Char('.') + c.name));
    return carried;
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

bool mentionsRownum(const Expr& e)
{
    if (isRownum(e))
        return true;
    for (const auto& a : e.args)
        if (a && mentionsRownum(*a))
            return true;
    return false;
}

bool Translator::hasAggregate(const Expr& e) const
{
    if (e.kind == ExprKind::Func && isAggregateCall(e) && !e.over)
        return true;
    for (const auto& a : e.args)
        if (a && hasAggregate(*a))
            return true;
    if (e.over) {
        for (const auto& p : e.over->partitionBy)
            if (hasAggregate(*p))
                return true;
        for (const OrderItem& o : e.over->orderBy)
            if (hasAggregate(*o.expr))
                return true;
    }
    return false;
}

void Translator::checkGrouped(const Expr& e, Scope& scope, const QSet<QString>& groups, bool grouped)
{
    if (e.kind == ExprKind::Func && isAggregateCall(e) && !e.over)
        return;
    if (e.over) {
        // An analytic function over a grouped query reads grouped values only.
        for (const auto& a : e.args)
            if (a && a->kind != ExprKind::Star)
                checkGrouped(*a, scope, groups, grouped);
        for (const auto& p : e.over->partitionBy)
            checkGrouped(*p, scope, groups, grouped);
        for (const OrderItem& o : e.over->orderBy)
            checkGrouped(*o.expr, scope, groups, grouped);
        return;
    }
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
        if (ref.schema.isEmpty()) {
            for (auto it = m_namedQueries.rbegin(); it != m_namedQueries.rend(); ++it) {
                if (it->name != ref.name)
                    continue;
                Source s;
                s.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
                s.emitAlias = quoteName(s.alias);
                s.columns = it->columns;
                scope.sources.push_back(s);
                return QStringLiteral("%1 AS %2").arg(quoteName(it->sqliteName), s.emitAlias);
            }
        }
        QString body;
        auto table = resolveTable(ref.schema, ref.name, ref.pos, QStringLiteral("SELECT"), &body);
        Source s;
        s.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
        s.schema = ref.alias.isEmpty() ? table->owner : QString();
        s.emitAlias = quoteName(s.alias);
        s.columns = table->columns;
        if (body.isEmpty() && !table->sqliteName.isEmpty())
            s.objectId = table->objectId;
        scope.sources.push_back(s);
        if (!body.isEmpty())
            return QStringLiteral("(%1) AS %2").arg(body, s.emitAlias);
        return QStringLiteral("%1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    }
    case TableRef::Kind::Subquery: {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*ref.sub, parent, &cols, &types, false);
        const Source s = derivedSource(
            ref.alias.isEmpty() ? QStringLiteral("$SQ%1").arg(++m_subqueryCounter) : ref.alias, cols, types);
        scope.sources.push_back(s);
        if (m_hoistedViews) {
            const QString name = quoteName(QStringLiteral("$V%1").arg(++m_subqueryCounter));
            const QString form = m_hoistedViews->materialized ? QStringLiteral("%1 AS MATERIALIZED (%2)")
                                                              : QStringLiteral("%1 AS (%2)");
            m_hoistedViews->views << form.arg(name, sub);
            return QStringLiteral("%1 AS %2").arg(name, s.emitAlias);
        }
        return QStringLiteral("(%1) AS %2").arg(sub, s.emitAlias);
    }
    case TableRef::Kind::TableFunction:
        return tableFunction(ref, scope);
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
                parts << QStringLiteral("%1 = %2").arg(leftSource->ref(col), rightSource.ref(col));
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
            // A table's ROWID (B.ROWID(+)) marks that table as a column of it would.
            if (name == QLatin1String("ROWID") && e.parts.size() == 2 && src.objectId != 0)
                (e.outerMark ? marked : unmarked).insert(i);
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

namespace {

bool namesTable(const Select& s, const QString& name);

bool namesTable(const Expr& e, const QString& name)
{
    if (e.sub && namesTable(*e.sub, name))
        return true;
    for (const auto& a : e.args)
        if (a && namesTable(*a, name))
            return true;
    return false;
}

bool namesTable(const TableRef& r, const QString& name)
{
    switch (r.kind) {
    case TableRef::Kind::Table:
        return r.schema.isEmpty() && r.dbLink.isEmpty() && r.name == name;
    case TableRef::Kind::Subquery:
        return namesTable(*r.sub, name);
    case TableRef::Kind::Join:
        return namesTable(*r.left, name) || namesTable(*r.right, name) || (r.on && namesTable(*r.on, name));
    case TableRef::Kind::TableFunction:
        return false;
    }
    return false;
}

// Whether a query reads the named query `name` anywhere (a recursive WITH member does).
bool namesTable(const Select& s, const QString& name)
{
    for (const CommonTable& t : s.with)
        if (namesTable(*t.query, name))
            return true;
    if ((s.left && namesTable(*s.left, name)) || (s.right && namesTable(*s.right, name)))
        return true;
    for (const auto& r : s.from)
        if (namesTable(*r, name))
            return true;
    for (const Expr* e : {s.where.get(), s.having.get(), s.startWith.get(), s.connectBy.get()})
        if (e && namesTable(*e, name))
            return true;
    for (const SelectItem& item : s.items)
        if (item.expr && namesTable(*item.expr, name))
            return true;
    return false;
}

// The columns of a named query: its alias list, or the labels of its select list.
std::vector<ColumnDef> namedColumns(const CommonTable& table, const std::vector<qzdb::ColumnInfo>& cols,
                                    const std::vector<SqlType>& types)
{
    if (!table.columns.isEmpty() && table.columns.size() != static_cast<qsizetype>(cols.size()))
        throw OraError(32038,
                       QStringLiteral("number of WITH clause column names does not match number of elements "
                                      "in select list"),
                       table.pos + 1);
    std::vector<ColumnDef> out;
    for (size_t i = 0; i < cols.size(); ++i) {
        ColumnDef c;
        c.name = table.columns.isEmpty() ? cols[i].name : table.columns[static_cast<qsizetype>(i)];
        c.type = types[i];
        out.push_back(c);
    }
    return out;
}

constexpr int kCompoundTermsPerLevel = 400;

// Inline views nested deeper than this move into the WITH clause of the query heading their
// chain: SQLite's parser takes a WITH list of any length but only about 15 nested subqueries.
constexpr int kInlineViewsInPlace = 4;
// SQLite merges a chain of views into one join of all their tables, and refuses a join of
// more than 64 tables: a longer chain keeps each view apart.
constexpr int kInlineViewsMerged = 30;

int inlineViewDepth(const Select& sel);

int inlineViewDepth(const TableRef& r)
{
    switch (r.kind) {
    case TableRef::Kind::Subquery:
        return 1 + inlineViewDepth(*r.sub);
    case TableRef::Kind::Join:
        return std::max(inlineViewDepth(*r.left), inlineViewDepth(*r.right));
    case TableRef::Kind::Table:
    case TableRef::Kind::TableFunction:
        return 0;
    }
    return 0;
}

// The longest chain of inline views in a query's FROM clauses, its branches' and its named
// queries' (not in its conditions: a subquery there heads its own chains).
int inlineViewDepth(const Select& sel)
{
    int depth = 0;
    const Select* s = &sel;
    for (;;) {
        for (const CommonTable& t : s->with)
            depth = std::max(depth, inlineViewDepth(*t.query));
        if (s->right)
            depth = std::max(depth, inlineViewDepth(*s->right));
        if (!s->left)
            break;
        s = s->left.get();
    }
    for (const auto& r : s->from)
        depth = std::max(depth, inlineViewDepth(*r));
    return depth;
}

// A branch of a compound query that SQLite takes only as a subquery.
QString branch(const Select& s, const QString& sql)
{
    if (!s.setOp.isEmpty() || !s.orderBy.empty() || !s.with.empty() || s.rowLimit)
        return QStringLiteral("SELECT * FROM (%1)").arg(sql);
    return sql;
}

void checkBranchTypes(const std::vector<qzdb::ColumnInfo>& leftCols, const std::vector<SqlType>& leftTypes,
                      const std::vector<qzdb::ColumnInfo>& rightCols, const std::vector<SqlType>& rightTypes,
                      int pos)
{
    if (leftCols.size() != rightCols.size())
        throw OraError(1789, QStringLiteral("query block has incorrect number of result columns"), pos + 1);
    for (size_t i = 0; i < leftTypes.size(); ++i) {
        if (leftCols[i].typeName.isEmpty() || rightCols[i].typeName.isEmpty())
            continue;
        const SqlType& a = leftTypes[i];
        const SqlType& b = rightTypes[i];
        if ((a.isNumeric() != b.isNumeric()) || (a.isDatetime() != b.isDatetime()))
            throw OraError(1790,
                           QStringLiteral("expression must have same datatype as corresponding expression"),
                           pos + 1);
    }
}

// What a SELECT-list item is called outside: its label, or its position when the caller
// reads the columns by position.
QString outputName(bool positional, int index, const QString& label)
{
    return positional ? QStringLiteral("$%1").arg(index + 1) : label;
}

} // namespace

QString Translator::query(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    // An inline view, a named query or a branch of a chain's query adds its inline views to
    // the head's list; a query with a WITH clause of its own (its views may read its named
    // queries) or in another scope (a subquery in a condition) heads its own chain.
    HoistedViews own{parent, {}};
    HoistedViews* const outer = m_hoistedViews;
    if (!outer || outer->parent != parent || !sel.with.empty()) {
        const int depth = inlineViewDepth(sel);
        m_hoistedViews = depth > kInlineViewsInPlace ? &own : nullptr;
        own.materialized = depth > kInlineViewsMerged;
    }
    const auto restore = qScopeGuard([this, outer] { m_hoistedViews = outer; });
    const size_t reach = m_namedQueries.size();
    QString with = sel.with.empty() ? QString() : withClause(sel, parent);
    const QString body = queryBody(sel, parent, columns, types, positional);
    m_namedQueries.resize(reach);
    if (!own.views.isEmpty())
        with = (with.isEmpty() ? QStringLiteral("WITH ") : with.chopped(1) + QStringLiteral(", ")) +
               own.views.join(QStringLiteral(", ")) + QLatin1Char(' ');
    return with + body;
}

QString Translator::withClause(const Select& sel, Scope* parent)
{
    QStringList definitions;
    bool recursive = false;
    for (const CommonTable& table : sel.with) {
        NamedQuery named;
        named.name = table.name;
        named.sqliteName = QStringLiteral("$W%1").arg(++m_subqueryCounter);
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        QString body;
        const Select& q = *table.query;
        if (namesTable(q, table.name)) {
            // Recursive: the first branch starts, the second reads the rows found so far.
            if (table.columns.isEmpty())
                throw OraError(32039, QStringLiteral("recursive WITH clause must have column alias list"),
                               table.pos + 1);
            if (q.setOp != QLatin1String("UNION ALL") || !q.with.empty() || namesTable(*q.left, table.name))
                throw OraError(32040, QStringLiteral("recursive WITH clause must use a UNION ALL operation"),
                               table.pos + 1);
            const QString anchor = query(*q.left, parent, &cols, &types, false);
            named.columns = namedColumns(table, cols, types);
            m_namedQueries.push_back(named);
            std::vector<qzdb::ColumnInfo> stepCols;
            std::vector<SqlType> stepTypes;
            m_recursiveStep = true;
            const QString step = query(*q.right, parent, &stepCols, &stepTypes, false);
            m_recursiveStep = false;
            checkBranchTypes(cols, types, stepCols, stepTypes, q.pos);
            body = QStringLiteral("%1 UNION ALL %2").arg(branch(*q.left, anchor), branch(*q.right, step));
            recursive = true;
        } else {
            body = query(q, parent, &cols, &types, false);
            named.columns = namedColumns(table, cols, types);
            m_namedQueries.push_back(named);
        }
        QStringList names;
        for (const ColumnDef& c : named.columns)
            names << quoteName(c.name);
        definitions << QStringLiteral("%1(%2) AS (%3)")
                           .arg(quoteName(named.sqliteName), names.join(QStringLiteral(", ")), body);
    }
    return QStringLiteral("WITH %1%2 ")
        .arg(recursive ? QStringLiteral("RECURSIVE ") : QString(), definitions.join(QStringLiteral(", ")));
}

QString Translator::rowLimit(const Select& sel, const QString& inner, const QStringList& keys,
                             const QStringList& names)
{
    // Rows are numbered in the query's order; OFFSET skips by that number, FETCH keeps by
    // it, or by rank WITH TIES, so that rows equal to the last one kept stay too.
    Scope none;
    auto count = [&](const Expr& e, bool percent) {
        const Out v = toNumber(expr(e, none));
        return percent ? QStringLiteral("ora_row_limit(%1, \"$CT\")").arg(v.sql)
                       : QStringLiteral("ora_row_limit(%1)").arg(v.sql);
    };
    const QString skip = sel.offset ? count(*sel.offset, false) : QStringLiteral("0");
    QString keep = QStringLiteral("\"$RN\" > %1").arg(skip);
    if (sel.fetch) {
        const bool ties = sel.withTies && !keys.isEmpty();
        keep += QStringLiteral(" AND %1 <= %2 + %3")
                    .arg(ties ? QStringLiteral("\"$RK\"") : QStringLiteral("\"$RN\""), skip,
                         count(*sel.fetch, sel.fetchPercent));
    }
    const QString window =
        keys.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << QStringLiteral("\"$%1\" AS %2").arg(i + 1).arg(quoteName(names[i]));
    return QStringLiteral("SELECT %1 FROM (SELECT *, row_number() OVER (%2) AS \"$RN\", rank() OVER (%2) AS "
                          "\"$RK\", count(*) OVER () AS \"$CT\" FROM (%3)) WHERE %4 ORDER BY \"$RN\"")
        .arg(out.join(QStringLiteral(", ")), window, inner, keep);
}

// ROLLUP, CUBE, GROUPING SETS: the block once per grouping set, each giving its ORDER BY
// keys as hidden columns, the branches joined by UNION ALL and ordered (and limited) outside.
QString Translator::groupingSets(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                                 std::vector<SqlType>* types, bool positional)
{
    QStringList branches;
    std::vector<qzdb::ColumnInfo> cols;
    std::vector<SqlType> tys;
    for (int k = 0; k < static_cast<int>(sel.groupingSets.size()); ++k) {
        std::vector<qzdb::ColumnInfo> branchCols;
        std::vector<SqlType> branchTypes;
        m_groupingSet = k;
        m_hiddenOrderKeys = true;
        branches << block(sel, parent, &branchCols, &branchTypes, true);
        if (k == 0) {
            cols = branchCols;
            tys = branchTypes;
        }
    }
    QStringList keys;
    if (!sel.orderSiblings) {
        for (int k = 0; k < static_cast<int>(sel.orderBy.size()); ++k) {
            const OrderItem& item = sel.orderBy[k];
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
            keys << QStringLiteral("\"$O%1\"%2 NULLS %3")
                        .arg(k + 1)
                        .arg(item.desc ? QStringLiteral(" DESC") : QString(),
                             nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
    }
    QStringList names;
    for (size_t i = 0; i < cols.size(); ++i)
        names << outputName(positional, static_cast<int>(i), cols[i].name);
    if (columns)
        *columns = cols;
    if (types)
        *types = tys;
    const QString all = branches.join(QStringLiteral(" UNION ALL "));
    if (sel.rowLimit)
        return rowLimit(sel, all, keys, names);
    QStringList out;
    for (int i = 0; i < names.size(); ++i)
        out << QStringLiteral("\"$%1\" AS %2").arg(i + 1).arg(quoteName(names[i]));
    return QStringLiteral("SELECT %1 FROM (%2)%3")
        .arg(out.join(QStringLiteral(", ")), all,
             keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", ")));
}

QString Translator::queryBody(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                              std::vector<SqlType>* types, bool positional)
{
    if (sel.setOp.isEmpty())
        return block(sel, parent, columns, types, positional);
    if (sel.setOp == QLatin1String("ORDER")) {
        // ORDER BY over a compound (or parenthesized) query: by position or by label; the
        // row limiting clause over it.
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> tys;
        const bool limited = sel.rowLimit;
        const QString inner = query(*sel.left, parent, &cols, &tys, positional || limited);
        QStringList order;
        for (const OrderItem& item : sel.orderBy) {
            int position = 0;
            if (const std::optional<int> given = orderPosition(*item.expr)) {
                position = *given;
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
                         .arg(limited ? quoteName(QStringLiteral("$%1").arg(position))
                                      : QString::number(position),
                              item.desc ? QStringLiteral(" DESC") : QString(),
                              nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
        }
        if (columns)
            *columns = cols;
        if (types)
            *types = tys;
        if (limited) {
            QStringList names;
            for (size_t i = 0; i < cols.size(); ++i)
                names << outputName(positional, static_cast<int>(i), cols[i].name);
            return rowLimit(sel, inner, order, names);
        }
        if (order.isEmpty())
            return QStringLiteral("SELECT * FROM (%1)").arg(inner);
        return QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(inner, order.join(QStringLiteral(", ")));
    }
    // The chain down the left side becomes one flat SQLite compound, walked without
    // recursion: neither the nesting of the text nor this walk grows with its length.
    std::vector<const Select*> chain = {&sel};
    while (chain.back()->continuesChain())
        chain.push_back(chain.back()->left.get());
    const Select* first = chain.back()->left.get();
    std::vector<qzdb::ColumnInfo> leftCols;
    std::vector<SqlType> leftTypes;
    QString out = branch(*first, query(*first, parent, &leftCols, &leftTypes, positional));
    int terms = 1;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Select& node = **it;
        std::vector<qzdb::ColumnInfo> rightCols;
        std::vector<SqlType> rightTypes;
        const QString right = query(*node.right, parent, &rightCols, &rightTypes, positional);
        checkBranchTypes(leftCols, leftTypes, rightCols, rightTypes, node.pos);
        for (size_t i = 0; i < leftTypes.size(); ++i) {
            if (leftTypes[i].isCharacter() && !leftCols[i].typeName.isEmpty() &&
                !rightCols[i].typeName.isEmpty()) {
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
        // SQLite takes at most 500 terms in one compound: longer chains continue over a
        // subquery holding the terms so far.
        if (terms == kCompoundTermsPerLevel) {
            out = QStringLiteral("SELECT * FROM (%1)").arg(out);
            terms = 1;
        }
        const QString op = node.setOp == QLatin1String("MINUS") ? QStringLiteral("EXCEPT") : node.setOp;
        out = QStringLiteral("%1 %2 %3").arg(out, op, branch(*node.right, right));
        ++terms;
    }
    if (columns)
        *columns = leftCols;
    if (types)
        *types = leftTypes;
    return out;
}

namespace {

// The state one query block sets for its own expressions, restored for the enclosing one.
class BlockState
{
public:
    BlockState(QString& rownum, bool& window, const HierarchyValues*& hierarchy, GroupingState& grouping)
        : m_rownum(rownum)
        , m_window(window)
        , m_hierarchy(hierarchy)
        , m_grouping(grouping)
        , m_savedRownum(rownum)
        , m_savedWindow(window)
        , m_savedHierarchy(hierarchy)
        , m_savedGrouping(grouping)
    {
        rownum.clear();
        window = false;
        hierarchy = nullptr;
        grouping = GroupingState();
    }
    ~BlockState()
    {
        m_rownum = m_savedRownum;
        m_window = m_savedWindow;
        m_hierarchy = m_savedHierarchy;
        m_grouping = m_savedGrouping;
    }
    BlockState(const BlockState&) = delete;
    BlockState& operator=(const BlockState&) = delete;

private:
    QString& m_rownum;
    bool& m_window;
    const HierarchyValues*& m_hierarchy;
    GroupingState& m_grouping;
    QString m_savedRownum;
    bool m_savedWindow;
    const HierarchyValues* m_savedHierarchy;
    GroupingState m_savedGrouping;
};

} // namespace

// "ROWNUM op constant" (either side, or ROWNUM BETWEEN a AND b): the arguments of
// ora_rownum_limit it adds. Oracle numbers a row only once it passes, so such a condition
// keeps a first run of rows: how many is known before the rows are read.
bool Translator::rownumBound(const Expr& e, Scope& scope, QStringList& bounds)
{
    auto add = [&](const QString& op, const Expr& value) {
        bounds << quoteLiteral(op) << toNumber(expr(value, scope)).sql;
    };
    if (e.kind == ExprKind::Paren)
        return rownumBound(*e.args[0], scope, bounds);
    if (e.kind == ExprKind::Between && !e.negated && isRownum(*e.args[0]) && isConstant(*e.args[1]) &&
        isConstant(*e.args[2])) {
        add(QStringLiteral(">="), *e.args[1]);
        add(QStringLiteral("<="), *e.args[2]);
        return true;
    }
    if (e.kind != ExprKind::Compare)
        return false;
    if (isRownum(*e.args[0]) && isConstant(*e.args[1])) {
        add(e.text, *e.args[1]);
        return true;
    }
    if (isRownum(*e.args[1]) && isConstant(*e.args[0])) {
        add(mirrored(e.text), *e.args[0]);
        return true;
    }
    return false;
}

QString Translator::block(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                          std::vector<SqlType>* types, bool positional)
{
    const int groupingSet = m_groupingSet;
    const bool hiddenOrderKeys = m_hiddenOrderKeys;
    m_groupingSet = -1;
    m_hiddenOrderKeys = false;
    if (!sel.groupingSets.empty() && groupingSet < 0)
        return groupingSets(sel, parent, columns, types, positional);
    const BlockState state(m_rownum, m_windowAllowed, m_hierarchy, m_grouping);
    const bool singleRow = m_singleRow;
    m_singleRow = false;
    const bool recursiveStep = m_recursiveStep;
    m_recursiveStep = false;
    Scope scope;
    scope.parent = parent;
    QStringList fromItems;
    bool ansiJoins = false;
    for (const auto& ref : sel.from) {
        fromItems << fromItem(*ref, scope, parent);
        ansiJoins = ansiJoins || ref->kind == TableRef::Kind::Join;
    }
    if (sel.orderSiblings && !sel.connectBy)
        throw OraError(30929, QStringLiteral("ORDER SIBLINGS BY clause not allowed here"), sel.pos + 1);
    if (sel.where && hasAggregate(*sel.where))
        throw OraError(934, QStringLiteral("group function is not allowed here"), sel.where->pos + 1);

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

    // A hierarchical query reads the rows of its hierarchy; its WHERE filters them.
    HierarchyValues hierarchyValues;
    QString hierarchyOrder;
    if (sel.connectBy) {
        fromItems = QStringList{hierarchy(sel, scope, fromItems, conjuncts, hierarchyValues, hierarchyOrder)};
        m_hierarchy = &hierarchyValues;
    }

    QStringList rownumBounds;
    QStringList conditions;
    // Oracle's (+): each condition marking a table moves into that table's LEFT JOIN.
    QHash<int, QStringList> outerConditions;
    QHash<int, QSet<int>> preserved;
    for (const Expr* c : conjuncts) {
        if (rownumBound(*c, scope, rownumBounds))
            continue;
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
    if (recursiveStep)
        conditions << QStringLiteral("ora_recursion_guard(1)");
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

    // ROWNUM numbers the rows that pass WHERE, before grouping, analytic functions and
    // ordering: with any of those, the numbered rows become a derived table first.
    bool aggregate = !sel.groupBy.empty() || sel.distinct || sel.having;
    bool windows = false;
    bool numbered = !rownumBounds.isEmpty() || (sel.having && mentionsRownum(*sel.having));
    for (const SelectItem& item : sel.items) {
        if (!item.expr)
            continue;
        aggregate = aggregate || hasAggregate(*item.expr);
        windows = windows || containsWindow(*item.expr);
        numbered = numbered || mentionsRownum(*item.expr);
    }
    for (const OrderItem& item : sel.orderBy)
        numbered = numbered || mentionsRownum(*item.expr);
    const QString rownumLimit =
        rownumBounds.isEmpty()
            ? QString()
            : QStringLiteral("ora_rownum_limit(%1)").arg(rownumBounds.join(QStringLiteral(", ")));
    QString where = conditions.join(QStringLiteral(" AND "));
    QString limit;
    bool rowsNumbered = false;
    QString rownum =
        QStringLiteral("row_number() OVER (%1)")
            .arg(hierarchyOrder.isEmpty() ? QString() : QStringLiteral("ORDER BY ") + hierarchyOrder);
    if (numbered && (aggregate || windows || !sel.orderBy.empty())) {
        if (sel.connectBy)
            throw Unimplemented(QStringLiteral("ROWNUM with ORDER BY, grouping or analytic functions in a "
                                               "hierarchical query"),
                                sel.pos + 1);
        const QStringList carried = carriedColumns(scope);
        const QString rows = quoteName(QStringLiteral("$R%1").arg(++m_subqueryCounter));
        from =
            QStringLiteral("(SELECT %1%2row_number() OVER () AS \"$RN\" FROM %3%4%5) AS %6")
                .arg(carried.join(QStringLiteral(", ")), carried.isEmpty() ? QString() : QStringLiteral(", "),
                     from, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
                     rownumLimit.isEmpty() ? QString() : QStringLiteral(" LIMIT ") + rownumLimit, rows);
        where.clear();
        for (int i = 0; i < static_cast<int>(scope.sources.size()); ++i) {
            Source& s = scope.sources[i];
            s.emitAlias = rows;
            s.prefix = QString::number(i) + QLatin1Char('.');
            s.objectId = 0;
        }
        rownum = rows + QStringLiteral(".\"$RN\"");
        rowsNumbered = true;
        m_rownum = rownum;
    } else if (!rownumLimit.isEmpty()) {
        limit = rownumLimit;
    }

    QSet<QString> groups;
    QStringList groupSql;
    QSet<QString> rolledUp;
    for (int i = 0; i < static_cast<int>(sel.groupBy.size()); ++i) {
        const ExprPtr& g = sel.groupBy[i];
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
        if (groupingSet >= 0 &&
            std::find(sel.groupingSets[groupingSet].begin(), sel.groupingSets[groupingSet].end(), i) ==
                sel.groupingSets[groupingSet].end()) {
            rolledUp.insert(o.sql);
        } else if (!groupSql.contains(o.sql)) {
            groupSql << o.sql;
        }
    }
    // From here on, the expressions this grouping set rolls up read NULL.
    for (const QString& present : std::as_const(groupSql))
        rolledUp.remove(present);
    m_grouping.on = !sel.groupBy.empty();
    m_grouping.present = QSet<QString>(groupSql.begin(), groupSql.end());
    m_grouping.rolledUp = rolledUp;
    if (!rolledUp.isEmpty())
        groups.insert(QStringLiteral("NULL"));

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
                    o.sql = s.ref(c.name);
                    o.type = c.type;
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
        m_rownum = rownum;
        m_windowAllowed = true;
        Out o = expr(*item.expr, scope);
        m_windowAllowed = false;
        // A column of the block itself holds the count to the block: an item of outer
        // values only would make ora_single an aggregate of the query around it.
        if (singleRow && !scope.sources.empty() && !scope.sources.front().columns.empty())
            o.sql = QStringLiteral("ora_single(%1, %2)")
                        .arg(o.sql, scope.sources.front().ref(scope.sources.front().columns.front().name));
        else if (singleRow)
            o.sql = QStringLiteral("ora_single(%1)").arg(o.sql);
        anyAggregate = anyAggregate || hasAggregate(*item.expr);
        const QString label = item.alias.isEmpty() ? item.label : item.alias;
        checkIdentifier(label.size() > 30 && item.alias.isEmpty() ? label.left(30) : label, item.pos);
        itemSql << o.sql;
        cols.push_back(describe(label, o));
        tys.push_back(o.type);
        labels << label;
    }
    // ROWNUM stands in the select list only, unless the rows were numbered first.
    m_rownum = rowsNumbered ? rownum : QString();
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

    // ORDER BY: each key as SQL of its own (the row limiting clause numbers by them) and as
    // it stands in the ORDER BY clause (a position where the query names one).
    QStringList order;
    QStringList keys;       // the key expressions
    QStringList directions; // " DESC NULLS FIRST" ...
    if (!sel.orderSiblings) {
        for (const OrderItem& item : sel.orderBy) {
            QString sql;
            QString key;
            SqlType keyType;
            if (const std::optional<int> given = orderPosition(*item.expr)) {
                const int position = *given;
                if (position < 1 || position > static_cast<int>(itemSql.size()))
                    throw OraError(
                        1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"),
                        item.expr->pos + 1);
                sql = QString::number(position);
                key = itemSql[position - 1];
                keyType = tys[position - 1];
            } else {
                int aliasPosition = 0;
                if (item.expr->kind == ExprKind::Column && item.expr->parts.size() == 1) {
                    for (int i = 0; i < static_cast<int>(sel.items.size()) && i < labels.size(); ++i)
                        if (!sel.items[i].alias.isEmpty() && sel.items[i].alias == item.expr->parts.first())
                            aliasPosition = i + 1;
                }
                if (aliasPosition > 0) {
                    sql = QString::number(aliasPosition);
                    key = itemSql[aliasPosition - 1];
                    keyType = tys[aliasPosition - 1];
                    const SqlType& t = tys[aliasPosition - 1];
                    if (t.type == OraType::Long)
                        throw OraError(997, QStringLiteral("illegal use of LONG datatype"),
                                       item.expr->pos + 1);
                } else {
                    m_windowAllowed = true;
                    const Out o = expr(*item.expr, scope);
                    m_windowAllowed = false;
                    if (o.type.type == OraType::Long)
                        throw OraError(997, QStringLiteral("illegal use of LONG datatype"),
                                       item.expr->pos + 1);
                    if (o.type.type == OraType::Clob || o.type.type == OraType::Blob ||
                        o.type.type == OraType::NClob)
                        throw OraError(932, QStringLiteral("inconsistent datatypes: expected - got LOB"),
                                       item.expr->pos + 1);
                    if (grouped || anyAggregate)
                        checkGrouped(*item.expr, scope, groups, grouped);
                    if (sel.distinct && !itemSql.contains(o.sql))
                        throw OraError(1791, QStringLiteral("not a SELECTed expression"), item.expr->pos + 1);
                    sql = o.sql;
                    key = o.sql;
                    keyType = o.type;
                    // A signed or bracketed whole number SQLite would take for a position is a
                    // constant here, as Oracle takes it.
                    static const QRegularExpression wholeNumber(QStringLiteral("^[-+()\\s]*\\d+[()\\s]*$"));
                    if (wholeNumber.match(sql).hasMatch())
                        sql = QStringLiteral("(0 + %1)").arg(sql);
                }
            }
            // TIMESTAMP WITH TIME ZONE values sort by the instant they name.
            if (keyType.type == OraType::TimestampTz || keyType.type == OraType::TimestampLtz) {
                key = QStringLiteral("ora_tz_instant(%1)").arg(key);
                sql = key;
            }
            const bool nullsFirst = item.nulls == 1 || (item.nulls == 0 && item.desc);
            const QString direction =
                (item.desc ? QStringLiteral(" DESC") : QString()) +
                (nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST"));
            order << sql + direction;
            keys << key;
            directions << direction;
        }
    }
    // A hierarchy comes depth first, each row's children after it (in ORDER SIBLINGS BY
    // order), unless the query orders its rows itself.
    if (!hierarchyOrder.isEmpty() && order.isEmpty() && !grouped && !anyAggregate) {
        order << hierarchyOrder;
        keys << hierarchyOrder;
        directions << QString();
    }

    auto assemble = [&](const QStringList& items, bool withOrder) {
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
        if (withOrder && !order.isEmpty())
            out += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
        if (!limit.isEmpty())
            out += QStringLiteral(" LIMIT ") + limit;
        return out;
    };
    if (columns)
        *columns = cols;
    if (types)
        *types = tys;
    if (sel.rowLimit || hiddenOrderKeys) {
        // The keys travel as hidden columns of the block; the row limit numbers by them.
        QStringList items;
        QStringList names;
        for (int i = 0; i < itemSql.size(); ++i) {
            items << itemSql[i] + QStringLiteral(" AS \"$%1\"").arg(i + 1);
            names << outputName(positional, i, labels[i]);
        }
        QStringList hiddenKeys;
        for (int k = 0; k < keys.size(); ++k) {
            items << keys[k] + QStringLiteral(" AS \"$O%1\"").arg(k + 1);
            hiddenKeys << QStringLiteral("\"$O%1\"").arg(k + 1) + directions[k];
        }
        if (hiddenOrderKeys)
            return assemble(items, false);
        return rowLimit(sel, assemble(items, false), hiddenKeys, names);
    }
    QStringList items;
    for (int i = 0; i < itemSql.size(); ++i)
        items << itemSql[i] + QStringLiteral(" AS ") + quoteName(outputName(positional, i, labels[i]));
    return assemble(items, true);
}

} // namespace sample::translator
