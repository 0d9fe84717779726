#include "platform/db/sample/plan/sampleplanner.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesession.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace sample {

namespace {

// One operation of the tree before it is numbered.
struct Node
{
    PlanRow row;
    std::vector<std::unique_ptr<Node>> children;
};
using NodePtr = std::unique_ptr<Node>;

NodePtr node(const QString& operation, const QString& options = QString())
{
    auto n = std::make_unique<Node>();
    n->row.operation = operation;
    n->row.options = options;
    return n;
}

// A catalog read on the session's connection: one row of integers and texts.
class Query
{
public:
    Query(sqlite3* db, const QString& sql)
    {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
        }
    }
    ~Query() { sqlite3_finalize(m_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& bind(int i, const QString& v)
    {
        if (m_stmt) {
            const QByteArray u = v.toUtf8();
            sqlite3_bind_text(m_stmt, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    Query& bind(int i, qint64 v)
    {
        if (m_stmt)
            sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    bool next() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    QString text(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                 sqlite3_column_bytes(m_stmt, i));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

struct IndexInfo
{
    QString owner;
    QString name;
    bool unique = false;
    QStringList columns;
    QStringList expressions; // per column: the expression of a hidden column, else empty
};

// A row source of a query block: a table (or DUAL, a view) with what the plan needs.
struct Source
{
    QString alias; // the name its columns are qualified with
    QString owner;
    QString name;
    QString sqliteName;
    QStringList columns;
    qint64 rows = 0;
    qint64 rowBytes = 0;
    int instance = 0;
    std::vector<IndexInfo> indexes;
    enum class Kind { Table, Dual, UserView, DictionaryView, Subquery } kind = Kind::Table;
    QString viewText;
    const Select* subquery = nullptr;
};

bool isAggregate(const QString& name)
{
    static const QStringList names = {
        QStringLiteral("COUNT"),  QStringLiteral("SUM"),      QStringLiteral("AVG"),
        QStringLiteral("MIN"),    QStringLiteral("MAX"),      QStringLiteral("MEDIAN"),
        QStringLiteral("STDDEV"), QStringLiteral("VARIANCE"), QStringLiteral("LISTAGG")};
    return names.contains(name);
}

bool hasAggregate(const Expr* e)
{
    if (!e)
        return false;
    if (e->kind == ExprKind::Func && isAggregate(e->text))
        return true;
    if (e->kind == ExprKind::Subquery || e->kind == ExprKind::Exists || e->kind == ExprKind::InSelect)
        return false;
    for (const ExprPtr& a : e->args)
        if (hasAggregate(a.get()))
            return true;
    return false;
}

const Expr* unparen(const Expr* e)
{
    while (e && e->kind == ExprKind::Paren && !e->args.empty())
        e = e->args[0].get();
    return e;
}

void conjuncts(const Expr* e, std::vector<const Expr*>& out)
{
    e = unparen(e);
    if (!e)
        return;
    if (e->kind == ExprKind::And) {
        for (const ExprPtr& a : e->args)
            conjuncts(a.get(), out);
        return;
    }
    out.push_back(e);
}

class Planner
{
public:
    Planner(SampleSession& session, const QString& sql)
        : m_session(session)
        , m_sql(sql)
        , m_db(session.connection())
    {
    }

    NodePtr statement(const Statement& st)
    {
        switch (st.type) {
        case StatementType::Select: {
            NodePtr root = node(QStringLiteral("SELECT STATEMENT"));
            root->children.push_back(query(*st.select, m_session.context().schema));
            return finishRoot(std::move(root));
        }
        case StatementType::Insert: {
            NodePtr root = node(QStringLiteral("INSERT STATEMENT"));
            NodePtr load = node(QStringLiteral("LOAD TABLE CONVENTIONAL"));
            const Source target = resolve(*st.target, m_session.context().schema);
            describeObject(*load, target);
            load->row.cost = 1;
            load->row.cardinality = 1;
            if (st.select) {
                NodePtr sub = query(*st.select, m_session.context().schema);
                load->row.cost = sub->row.cost;
                load->row.cardinality = sub->row.cardinality;
                load->children.push_back(std::move(sub));
            }
            load->row.bytes = load->row.cardinality * target.rowBytes;
            root->children.push_back(std::move(load));
            return finishRoot(std::move(root));
        }
        case StatementType::Update:
        case StatementType::Delete: {
            const bool update = st.type == StatementType::Update;
            NodePtr root =
                node(update ? QStringLiteral("UPDATE STATEMENT") : QStringLiteral("DELETE STATEMENT"));
            NodePtr change = node(update ? QStringLiteral("UPDATE") : QStringLiteral("DELETE"));
            std::vector<Source> sources{resolve(*st.target, m_session.context().schema)};
            sources[0].instance = 1;
            describeObject(*change, sources[0]);
            std::vector<const Expr*> where;
            conjuncts(st.where.get(), where);
            NodePtr access =
                accessPath(sources, 0, where, update ? QStringLiteral("UPD$1") : QStringLiteral("DEL$1"));
            // Rows found by an index alone are changed straight from it.
            if (access->row.options == QLatin1String("BY INDEX ROWID") &&
                access->row.filterPredicates.isEmpty())
                access = std::move(access->children.front());
            change->row.cost = access->row.cost;
            change->row.cardinality = access->row.cardinality;
            change->row.bytes = access->row.bytes;
            change->children.push_back(std::move(access));
            root->children.push_back(std::move(change));
            return finishRoot(std::move(root));
        }
        default:
            throw Unimplemented(QStringLiteral("EXPLAIN PLAN of this statement"));
        }
    }

    // CREATE TABLE ... AS SELECT: the query's rows loaded into the new table.
    NodePtr createTableAsSelect(const QString& owner, const QString& table, const Select& sel)
    {
        NodePtr root = node(QStringLiteral("CREATE TABLE STATEMENT"));
        NodePtr load = node(QStringLiteral("LOAD AS SELECT"));
        load->row.objectOwner = owner;
        load->row.objectName = table;
        NodePtr sub = query(sel, m_session.context().schema);
        load->row.cost = sub->row.cost + 1;
        load->row.cardinality = sub->row.cardinality;
        load->row.bytes = sub->row.bytes;
        load->children.push_back(std::move(sub));
        root->children.push_back(std::move(load));
        return finishRoot(std::move(root));
    }

private:
    NodePtr finishRoot(NodePtr root)
    {
        const PlanRow& top = root->children.front()->row;
        root->row.cost = top.cost;
        root->row.cardinality = top.cardinality;
        root->row.bytes = top.bytes;
        root->row.optimizer = QStringLiteral("ALL_ROWS");
        return root;
    }

    // A query: a compound, a wrapped ORDER BY, or a query block.
    NodePtr query(const Select& sel, const QString& schema)
    {
        if (sel.setOp == QLatin1String("ORDER")) {
            NodePtr inner = query(*sel.left, schema);
            return sortOrderBy(std::move(inner));
        }
        if (!sel.setOp.isEmpty()) {
            NodePtr left = query(*sel.left, schema);
            NodePtr right = query(*sel.right, schema);
            NodePtr n;
            if (sel.setOp == QLatin1String("MINUS"))
                n = node(QStringLiteral("MINUS"));
            else if (sel.setOp == QLatin1String("INTERSECT"))
                n = node(QStringLiteral("INTERSECTION"));
            else
                n = node(QStringLiteral("UNION-ALL"));
            n->row.cost = left->row.cost + right->row.cost;
            n->row.cardinality = left->row.cardinality + right->row.cardinality;
            n->row.bytes = left->row.bytes + right->row.bytes;
            n->children.push_back(std::move(left));
            n->children.push_back(std::move(right));
            if (sel.setOp == QLatin1String("UNION")) {
                NodePtr unique = node(QStringLiteral("SORT"), QStringLiteral("UNIQUE"));
                copyFigures(*unique, *n, 1);
                unique->children.push_back(std::move(n));
                n = std::move(unique);
            }
            return n;
        }
        return block(sel, schema);
    }

    static void copyFigures(Node& to, const Node& from, qint64 extraCost)
    {
        to.row.cost = from.row.cost + extraCost;
        to.row.cardinality = from.row.cardinality;
        to.row.bytes = from.row.bytes;
    }

    NodePtr sortOrderBy(NodePtr inner)
    {
        NodePtr sort = node(QStringLiteral("SORT"), QStringLiteral("ORDER BY"));
        copyFigures(*sort, *inner, 1 + inner->row.cardinality / 100);
        sort->children.push_back(std::move(inner));
        return sort;
    }

    void flatten(const TableRef& ref, const QString& schema, std::vector<Source>& sources,
                 std::vector<const Expr*>& conditions)
    {
        if (ref.kind == TableRef::Kind::Join) {
            flatten(*ref.left, schema, sources, conditions);
            flatten(*ref.right, schema, sources, conditions);
            conjuncts(ref.on.get(), conditions);
            return;
        }
        sources.push_back(resolve(ref, schema));
        sources.back().instance = ++m_instance;
    }

    NodePtr block(const Select& sel, const QString& schema)
    {
        const QString qblock = QStringLiteral("SEL$%1").arg(++m_block);
        std::vector<Source> sources;
        std::vector<const Expr*> conditions;
        for (const auto& ref : sel.from)
            flatten(*ref, schema, sources, conditions);
        conjuncts(sel.where.get(), conditions);

        NodePtr plan;
        for (size_t i = 0; i < sources.size(); ++i) {
            if (i == 0) {
                plan = accessPath(sources, 0, conditions, qblock);
                continue;
            }
            plan = join(std::move(plan), sources, i, conditions, qblock);
        }
        if (!plan) {
            plan = node(QStringLiteral("FAST DUAL"));
            plan->row.cost = 2;
            plan->row.cardinality = 1;
        }

        bool aggregate = !sel.groupBy.empty() || hasAggregate(sel.having.get());
        for (const SelectItem& item : sel.items)
            aggregate = aggregate || hasAggregate(item.expr.get());
        if (aggregate) {
            NodePtr group = sel.groupBy.empty() ? node(QStringLiteral("SORT"), QStringLiteral("AGGREGATE"))
                                                : node(QStringLiteral("HASH"), QStringLiteral("GROUP BY"));
            copyFigures(*group, *plan, sel.groupBy.empty() ? 0 : 1);
            group->row.cardinality =
                sel.groupBy.empty() ? 1 : std::max<qint64>(1, plan->row.cardinality / 10);
            group->row.bytes =
                plan->row.cardinality ? plan->row.bytes / plan->row.cardinality * group->row.cardinality : 0;
            if (sel.having)
                group->row.filterPredicates = predicateText(*sel.having);
            group->children.push_back(std::move(plan));
            plan = std::move(group);
        } else if (sel.distinct) {
            NodePtr unique = node(QStringLiteral("HASH"), QStringLiteral("UNIQUE"));
            copyFigures(*unique, *plan, 1);
            unique->children.push_back(std::move(plan));
            plan = std::move(unique);
        }
        if (!sel.orderBy.empty())
            plan = sortOrderBy(std::move(plan));
        setBlock(*plan, qblock);
        return plan;
    }

    static void setBlock(Node& n, const QString& qblock)
    {
        if (n.row.queryBlock.isEmpty())
            n.row.queryBlock = qblock;
        for (const NodePtr& child : n.children)
            if (child->row.operation != QLatin1String("VIEW") || child->children.empty())
                setBlock(*child, qblock);
    }

    // --- names --------------------------------------------------------------------------

    Source resolve(const TableRef& ref, const QString& schema)
    {
        Source s;
        if (ref.kind == TableRef::Kind::Subquery) {
            s.kind = Source::Kind::Subquery;
            s.alias = ref.alias;
            s.subquery = ref.sub.get();
            return s;
        }
        s.alias = ref.alias.isEmpty() ? ref.name : ref.alias;
        QString owner = ref.schema.isEmpty() ? schema : ref.schema;
        QString name = ref.name;
        SampleDatabase& db = m_session.database();
        // Synonyms (private, then public) lead to their object, at most 10 links.
        for (int link = 0; link < 10; ++link) {
            if (db.findTable(owner, name) || db.findView(owner, name))
                break;
            std::optional<SynonymDef> syn = db.findSynonym(owner, name);
            if (!syn && ref.schema.isEmpty() && link == 0)
                syn = db.findSynonym(QStringLiteral("PUBLIC"), name);
            if (!syn || !syn->dbLink.isEmpty())
                break;
            owner = syn->tableOwner.isEmpty() ? owner : syn->tableOwner;
            name = syn->tableName;
        }
        // DUAL is found from every schema.
        if (ref.schema.isEmpty() && name == QLatin1String("DUAL") && !db.findTable(owner, name))
            owner = QStringLiteral("SYS");
        s.owner = owner;
        s.name = name;
        if (owner == QLatin1String("SYS") && name == QLatin1String("DUAL")) {
            s.kind = Source::Kind::Dual;
            return s;
        }
        if (auto view = db.findView(owner, name)) {
            s.kind = Source::Kind::UserView;
            s.viewText = view->text;
            return s;
        }
        std::shared_ptr<const TableDef> table = db.findTable(owner, name);
        if (!table || table->sqliteName.isEmpty()) {
            s.kind = Source::Kind::DictionaryView;
            s.owner = QStringLiteral("SYS");
            return s;
        }
        s.sqliteName = table->sqliteName;
        for (const ColumnDef& c : table->columns)
            s.columns << c.name;
        loadStatistics(s, table->objectId);
        loadIndexes(s, table->objectId);
        return s;
    }

    void loadStatistics(Source& s, qint64 objectId)
    {
        Query stats(m_db, QStringLiteral("SELECT NUM_ROWS, AVG_ROW_LEN FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
        stats.bind(1, objectId);
        if (stats.next() && !stats.isNull(0)) {
            s.rows = stats.integer(0);
            s.rowBytes = stats.integer(1);
        } else {
            Query count(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(SqliteQuote(s.sqliteName)));
            s.rows = count.next() ? count.integer(0) : 0;
        }
        if (s.rowBytes <= 0)
            s.rowBytes = 10 * std::max<qint64>(1, s.columns.size());
    }

    void loadIndexes(Source& s, qint64 objectId)
    {
        // Only what the optimizer may use: visible indexes that are not UNUSABLE.
        Query q(m_db,
                QStringLiteral("SELECT O.OWNER, O.NAME, I.UNIQUENESS, I.COLUMNS FROM \"SYS$IND\" I "
                               "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = I.OBJ_ID WHERE I.TABLE_OBJ_ID = ? "
                               "AND I.STATUS <> 'UNUSABLE' AND I.VISIBILITY = 'VISIBLE' ORDER BY O.NAME"));
        q.bind(1, objectId);
        while (q.next()) {
            IndexInfo index;
            index.owner = q.text(0);
            index.name = q.text(1);
            index.unique = q.text(2) == QLatin1String("UNIQUE");
            index.columns = q.text(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
            s.indexes.push_back(index);
        }
        for (IndexInfo& index : s.indexes) {
            for (const QString& column : index.columns) {
                Query h(m_db, QStringLiteral(
                                  "SELECT EXPRESSION FROM \"SYS$HIDDENCOL\" WHERE OBJ_ID = ? AND NAME = ?"));
                h.bind(1, objectId).bind(2, column);
                index.expressions << (h.next() ? h.text(0) : QString());
            }
        }
    }

    // --- predicates ---------------------------------------------------------------------

    // Whether a column reference names a column of source i.
    bool ofSource(const Expr& e, const std::vector<Source>& sources, size_t i) const
    {
        if (e.kind != ExprKind::Column || e.parts.isEmpty())
            return false;
        const Source& s = sources[i];
        const QString column = e.parts.last();
        if (e.parts.size() >= 2)
            return e.parts[e.parts.size() - 2] == s.alias && s.columns.contains(column);
        if (!s.columns.contains(column))
            return false;
        for (size_t j = 0; j < sources.size(); ++j)
            if (j != i && sources[j].columns.contains(column))
                return false; // ambiguous without a qualifier: not ours to claim
        return true;
    }

    // The sources (by index) whose columns an expression reads.
    void sourcesOf(const Expr* e, const std::vector<Source>& sources, QSet<size_t>& out) const
    {
        if (!e)
            return;
        if (e->kind == ExprKind::Column) {
            for (size_t i = 0; i < sources.size(); ++i)
                if (ofSource(*e, sources, i))
                    out.insert(i);
            return;
        }
        for (const ExprPtr& a : e->args)
            sourcesOf(a.get(), sources, out);
    }

    bool singleSource(const Expr* c, const std::vector<Source>& sources) const
    {
        QSet<size_t> used;
        sourcesOf(c, sources, used);
        return used.size() == 1;
    }

    // The text of an indexable expression: a column of the source, or a function of it
    // written as Oracle normalises index expressions (UPPER("NAME")).
    QString keyText(const Expr* e, const std::vector<Source>& sources, size_t i) const
    {
        e = unparen(e);
        if (!e)
            return QString();
        if (e->kind == ExprKind::Column)
            return ofSource(*e, sources, i) ? e->parts.last() : QString();
        if (e->kind == ExprKind::Func && !e->args.empty()) {
            QStringList args;
            for (const ExprPtr& a : e->args) {
                const QString inner = keyText(a.get(), sources, i);
                if (inner.isEmpty())
                    return QString();
                args << (unparen(a.get())->kind == ExprKind::Column
                             ? QLatin1Char('"') + inner + QLatin1Char('"')
                             : inner);
            }
            return e->text + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        return QString();
    }

    struct KeyUse
    {
        QString key; // column name or expression text
        bool equality = false;
        bool outer = false; // the value is a column of an earlier source (a join)
    };

    // How a conjunct restricts source i: a key compared with a value that does not depend on
    // source i itself (a constant, a bind, a column of an earlier source).
    std::optional<KeyUse> keyUse(const Expr* c, const std::vector<Source>& sources, size_t i) const
    {
        auto valueFor = [&](const Expr* v, bool& outer) {
            QSet<size_t> used;
            sourcesOf(v, sources, used);
            if (used.contains(i))
                return false;
            for (size_t j : used)
                if (j > i)
                    return false;
            outer = !used.isEmpty();
            return v->kind != ExprKind::Subquery;
        };
        KeyUse use;
        switch (c->kind) {
        case ExprKind::Compare: {
            if (c->text == QLatin1String("<>"))
                return std::nullopt;
            for (int side = 0; side < 2; ++side) {
                const QString key = keyText(c->args[side].get(), sources, i);
                if (!key.isEmpty() && valueFor(c->args[1 - side].get(), use.outer)) {
                    use.key = key;
                    use.equality = c->text == QLatin1String("=");
                    return use;
                }
            }
            return std::nullopt;
        }
        case ExprKind::InList:
        case ExprKind::Between:
        case ExprKind::Like: {
            if (c->negated)
                return std::nullopt;
            use.key = keyText(c->args[0].get(), sources, i);
            if (use.key.isEmpty())
                return std::nullopt;
            for (size_t a = 1; a < c->args.size(); ++a)
                if (!valueFor(c->args[a].get(), use.outer))
                    return std::nullopt;
            if (c->kind == ExprKind::Like) {
                const Expr* pattern = unparen(c->args[1].get());
                if (pattern->kind != ExprKind::String || pattern->text.startsWith(QLatin1Char('%')) ||
                    pattern->text.startsWith(QLatin1Char('_')))
                    return std::nullopt;
            }
            use.equality = c->kind == ExprKind::InList && c->args.size() == 2;
            return use;
        }
        default:
            return std::nullopt;
        }
    }

    QString render(const Expr* e) const
    {
        e = unparen(e);
        switch (e->kind) {
        case ExprKind::Column: {
            QStringList quoted;
            for (qsizetype k = std::max<qsizetype>(0, e->parts.size() - 2); k < e->parts.size(); ++k)
                quoted << QLatin1Char('"') + e->parts[k] + QLatin1Char('"');
            return quoted.join(QLatin1Char('.'));
        }
        case ExprKind::Compare:
            return render(e->args[0].get()) + e->text + render(e->args[1].get());
        case ExprKind::Between:
            return render(e->args[0].get()) + QStringLiteral(">=") + render(e->args[1].get()) +
                   QStringLiteral(" AND ") + render(e->args[0].get()) + QStringLiteral("<=") +
                   render(e->args[2].get());
        case ExprKind::Func: {
            QStringList args;
            for (const ExprPtr& a : e->args)
                args << render(a.get());
            return e->text + QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        default: {
            // Oracle's predicate text has no blanks outside literals.
            const QString raw = m_sql.mid(e->pos, e->end - e->pos);
            QString out;
            bool quoted = false;
            for (int k = 0; k < raw.size(); ++k) {
                const QChar ch = raw[k];
                if (ch == QLatin1Char('\''))
                    quoted = !quoted;
                if (!quoted && ch.isSpace()) {
                    // Keep one blank between words (IN, LIKE, AND ...).
                    if (!out.isEmpty() && out.back().isLetterOrNumber() && k + 1 < raw.size() &&
                        (raw[k + 1].isLetterOrNumber() || raw[k + 1] == QLatin1Char('\'')))
                        out += QLatin1Char(' ');
                    continue;
                }
                out += ch;
            }
            return out;
        }
        }
    }

    QString predicateText(const Expr& e) const { return render(&e); }

    QString joinTexts(const std::vector<const Expr*>& list) const
    {
        QStringList texts;
        for (const Expr* e : list)
            texts << render(e);
        return texts.join(QStringLiteral(" AND "));
    }

    // --- access paths -------------------------------------------------------------------

    void describeObject(Node& n, const Source& s)
    {
        n.row.objectOwner = s.owner;
        n.row.objectName = s.name;
        n.row.objectInstance = s.instance;
    }

    // The distinct values of a column of source i (at least 1); 0 when it cannot be counted.
    qint64 distinctValues(const Source& s, const QString& column)
    {
        if (s.sqliteName.isEmpty() || !s.columns.contains(column))
            return 0;
        const QString key = s.sqliteName + QLatin1Char('.') + column;
        if (const auto found = m_distinct.constFind(key); found != m_distinct.cend())
            return found.value();
        Query q(m_db, QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2")
                          .arg(SqliteQuote(column), SqliteQuote(s.sqliteName)));
        const qint64 n = std::max<qint64>(1, q.next() ? q.integer(0) : 1);
        m_distinct.insert(key, n);
        return n;
    }

    // The share of source i's rows a conjunct keeps, as the divisor of its row count: an
    // equality of a column (or a function of one column) with a value keeps one of its
    // distinct values, another equality a tenth, anything else a twentieth. The same
    // estimate whether the conjunct is an index's access or a filter of the rows read.
    qint64 divisor(const Expr* c, const std::vector<Source>& sources, size_t i)
    {
        const bool equal = c->kind == ExprKind::Compare && c->text == QLatin1String("=");
        const auto use = keyUse(c, sources, i);
        if (!use || !use->equality)
            return equal ? 10 : 20;
        QString column = use->key;
        if (!sources[i].columns.contains(column) && column.count(QLatin1Char('"')) == 2)
            column = column.section(QLatin1Char('"'), 1, 1);
        const qint64 distinct = distinctValues(sources[i], column);
        return distinct ? distinct : 10;
    }

    qint64 estimate(qint64 rows, const std::vector<const Expr*>& conjuncts,
                    const std::vector<Source>& sources, size_t i)
    {
        for (const Expr* c : conjuncts)
            rows /= divisor(c, sources, i);
        return std::max<qint64>(1, rows);
    }

    // The access to source i with the conjuncts that restrict it; conjuncts naming later
    // sources are left to later joins. `joinUsed` tells whether an index probes with a
    // column of an earlier source.
    NodePtr accessPath(const std::vector<Source>& sources, size_t i,
                       const std::vector<const Expr*>& conditions, const QString& qblock,
                       bool* joinUsed = nullptr)
    {
        const Source& s = sources[i];
        if (s.kind == Source::Kind::Dual) {
            NodePtr n = node(QStringLiteral("FAST DUAL"));
            n->row.cost = 2;
            n->row.cardinality = 1;
            return n;
        }
        if (s.kind == Source::Kind::Subquery || s.kind == Source::Kind::UserView ||
            s.kind == Source::Kind::DictionaryView) {
            NodePtr view = node(QStringLiteral("VIEW"));
            if (s.kind != Source::Kind::Subquery) {
                describeObject(*view, s);
                view->row.objectType = QStringLiteral("VIEW");
            }
            if (s.kind == Source::Kind::Subquery) {
                NodePtr sub = query(*s.subquery, m_session.context().schema);
                copyFigures(*view, *sub, 0);
                view->children.push_back(std::move(sub));
            } else if (s.kind == Source::Kind::UserView) {
                std::unique_ptr<Statement> parsed = ParseStatement(s.viewText);
                if (parsed->select) {
                    const QString saved = m_sql;
                    m_sql = s.viewText;
                    NodePtr sub = query(*parsed->select, s.owner);
                    m_sql = saved;
                    copyFigures(*view, *sub, 0);
                    view->children.push_back(std::move(sub));
                }
            } else {
                view->row.cost = 2;
                view->row.cardinality = 100;
                view->row.bytes = 100 * 100;
            }
            view->row.objectAlias = s.alias.isEmpty() ? QString() : s.alias + QLatin1Char('@') + qblock;
            return view;
        }

        std::vector<const Expr*> local; // conjuncts on this source alone or with earlier ones
        for (const Expr* c : conditions) {
            QSet<size_t> used;
            sourcesOf(c, sources, used);
            if (!used.contains(i))
                continue;
            bool later = false;
            for (size_t j : used)
                later = later || j > i;
            if (!later)
                local.push_back(c);
        }

        const qint64 fullCost = 2 + s.rows / 50;
        const qint64 height = s.rows > 1000 ? 2 : 1;
        // The cheapest index whose leading column the conjuncts compare with a value.
        const IndexInfo* best = nullptr;
        qint64 bestCost = 0, bestRows = 0;
        bool bestUnique = false, bestOuter = false;
        std::vector<const Expr*> bestAccess;
        for (const IndexInfo& index : s.indexes) {
            const QString lead =
                index.expressions.value(0).isEmpty() ? index.columns.value(0) : index.expressions.value(0);
            std::vector<const Expr*> access;
            bool outer = false;
            QSet<QString> equalKeys;
            for (const Expr* c : local) {
                const auto use = keyUse(c, sources, i);
                if (!use)
                    continue;
                const int k = static_cast<int>(index.columns.indexOf(use->key));
                const int e = static_cast<int>(index.expressions.indexOf(use->key));
                const int at = k >= 0 ? k : e;
                if (at < 0)
                    continue;
                if (use->key == lead)
                    outer = outer || use->outer;
                access.push_back(c);
                if (use->equality)
                    equalKeys.insert(use->key);
            }
            bool leads = false;
            for (const Expr* c : access)
                leads = leads || keyUse(c, sources, i)->key == lead;
            if (!leads)
                continue;
            bool uniqueScan = index.unique && equalKeys.size() >= index.columns.size();
            // A column of an earlier source narrows the rows of each probe; without a probe
            // such a conjunct is the join's.
            std::vector<const Expr*> narrowing;
            for (const Expr* c : access)
                if (outer || !keyUse(c, sources, i)->outer)
                    narrowing.push_back(c);
            const qint64 matches = uniqueScan ? 1 : estimate(s.rows, narrowing, sources, i);
            const qint64 cost = 1 + height + matches / 10;
            if (!best || cost < bestCost) {
                best = &index;
                bestCost = cost;
                bestRows = matches;
                bestUnique = uniqueScan;
                bestOuter = outer;
                bestAccess = access;
            }
        }

        // A unique lookup and a probe from a join always go through the index; a range scan
        // only when it is cheaper than reading the table.
        if (best && (bestUnique || bestOuter || bestCost <= fullCost)) {
            NodePtr scan = node(QStringLiteral("INDEX"),
                                bestUnique ? QStringLiteral("UNIQUE SCAN") : QStringLiteral("RANGE SCAN"));
            scan->row.objectOwner = best->owner;
            scan->row.objectName = best->name;
            scan->row.objectType = best->unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
            scan->row.searchColumns = 1;
            scan->row.cost = 1 + height + bestRows / 10;
            scan->row.cardinality = bestRows;
            scan->row.accessPredicates = joinTexts(bestAccess);
            NodePtr table = node(QStringLiteral("TABLE ACCESS"), QStringLiteral("BY INDEX ROWID"));
            describeObject(*table, s);
            table->row.objectType = QStringLiteral("TABLE");
            table->row.objectAlias = s.alias + QLatin1Char('@') + qblock;
            std::vector<const Expr*> filters;
            for (const Expr* c : local)
                if (std::find(bestAccess.begin(), bestAccess.end(), c) == bestAccess.end())
                    filters.push_back(c);
            // Without a probe a join condition is the join's, as it is over a full scan.
            std::vector<const Expr*> narrowing;
            for (const Expr* c : filters)
                if (bestOuter || singleSource(c, sources))
                    narrowing.push_back(c);
            table->row.cost = bestCost;
            table->row.cardinality = estimate(bestRows, narrowing, sources, i);
            table->row.bytes = table->row.cardinality * s.rowBytes;
            table->row.filterPredicates = joinTexts(filters);
            table->children.push_back(std::move(scan));
            if (joinUsed)
                *joinUsed = bestOuter;
            return table;
        }

        NodePtr full = node(QStringLiteral("TABLE ACCESS"), QStringLiteral("FULL"));
        describeObject(*full, s);
        full->row.objectType = QStringLiteral("TABLE");
        full->row.objectAlias = s.alias + QLatin1Char('@') + qblock;
        std::vector<const Expr*> filters;
        for (const Expr* c : local)
            if (singleSource(c, sources))
                filters.push_back(c); // join conditions belong to the join above
        full->row.cost = fullCost;
        full->row.cardinality = estimate(s.rows, filters, sources, i);
        full->row.bytes = full->row.cardinality * s.rowBytes;
        full->row.filterPredicates = joinTexts(filters);
        if (joinUsed)
            *joinUsed = false;
        return full;
    }

    // Source i joined to the plan of the sources before it: nested loops when an index of
    // source i can probe with their columns, else a hash join.
    NodePtr join(NodePtr outer, const std::vector<Source>& sources, size_t i,
                 const std::vector<const Expr*>& conditions, const QString& qblock)
    {
        bool probes = false;
        NodePtr inner = accessPath(sources, i, conditions, qblock, &probes);
        std::vector<const Expr*> joinConditions;
        for (const Expr* c : conditions) {
            QSet<size_t> used;
            sourcesOf(c, sources, used);
            if (used.contains(i) && used.size() > 1) {
                bool later = false;
                for (size_t j : used)
                    later = later || j > i;
                if (!later)
                    joinConditions.push_back(c);
            }
        }
        NodePtr n;
        if (probes) {
            n = node(QStringLiteral("NESTED LOOPS"));
            n->row.cost = outer->row.cost + outer->row.cardinality * inner->row.cost;
            n->row.cardinality = std::max<qint64>(1, outer->row.cardinality * inner->row.cardinality);
        } else {
            n = node(QStringLiteral("HASH JOIN"));
            n->row.cost = outer->row.cost + inner->row.cost + 1;
            n->row.cardinality = std::max(outer->row.cardinality, inner->row.cardinality);
            n->row.accessPredicates = joinTexts(joinConditions);
        }
        const qint64 outerWidth = outer->row.cardinality ? outer->row.bytes / outer->row.cardinality : 0;
        const qint64 innerWidth = inner->row.cardinality ? inner->row.bytes / inner->row.cardinality : 0;
        n->row.bytes = n->row.cardinality * (outerWidth + innerWidth);
        n->children.push_back(std::move(outer));
        n->children.push_back(std::move(inner));
        return n;
    }

    SampleSession& m_session;
    QString m_sql;
    sqlite3* m_db;
    int m_block = 0;
    int m_instance = 0;
    QHash<QString, qint64> m_distinct; // by "<sqlite table>.<column>"
};

void number(Node& n, int parentId, int depth, int position, std::vector<PlanRow>& out)
{
    PlanRow row = n.row;
    row.id = static_cast<int>(out.size());
    row.parentId = parentId;
    row.depth = depth;
    row.position = parentId < 0 ? static_cast<int>(row.cost) : position;
    out.push_back(row);
    int childPosition = 0;
    for (const NodePtr& child : n.children)
        number(*child, row.id, depth + 1, ++childPosition, out);
}

std::vector<PlanRow> numbered(Node& root)
{
    std::vector<PlanRow> rows;
    number(root, -1, 0, 0, rows);
    return rows;
}

} // namespace

std::vector<PlanRow> BuildCreateTablePlan(SampleSession& session, const QString& owner, const QString& table,
                                          const Select& query, const QString& sql)
{
    Planner planner(session, sql);
    return numbered(*planner.createTableAsSelect(owner, table, query));
}

std::vector<PlanRow> BuildPlan(SampleSession& session, const Statement& statement, const QString& sql)
{
    Planner planner(session, sql);
    return numbered(*planner.statement(statement));
}

} // namespace sample
