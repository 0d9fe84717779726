#pragma once

// The translator's insides, shared by its parts: expressions, queries, DML, functions and
// the dictionary (names resolved to tables, user views, synonyms and dictionary views). Not
// for use outside the engine.

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QHash>
#include <QSet>

namespace sample::translator {

using qzdb::OraType;

struct Source
{
    QString alias;  // name that qualifies its columns
    QString schema; // owner, for SCHEMA.TABLE.COLUMN
    QString emitAlias;
    // Where the columns are read when the rows come from a derived table that carries the
    // columns of several sources (ROWNUM numbering, hierarchical queries): "<n>.COL".
    QString prefix;
    // PRIOR COL in a hierarchical query: the parent row's column.
    QString priorAlias;
    QString priorPrefix;
    qint64 objectId = 0; // a table's: its rows have a ROWID
    std::vector<ColumnDef> columns;
    QSet<QString> hidden; // USING columns of the right side of a join

    QString ref(const QString& column) const;
};

struct Scope
{
    std::vector<Source> sources;
    Scope* parent = nullptr;
};

struct Out
{
    QString sql;
    SqlType type;
    bool isNullLiteral = false;
    bool isLiteral = false;
    bool isBind = false;
    bool wideNumber = false; // NUMBER arithmetic or literal whose value may be a whole number kept as text
    // An integer (or NULL) of at most this many digits, which SQLite's own integer arithmetic
    // takes exactly; 0 when not known. Trusted only where integerShape() holds.
    int integerDigits = 0;
    int bindIndex = -1;
    QString rowidOf; // a ROWID: the SQLite rowid it encodes ("alias".rowid)
    qint64 rowidObject = 0;
};

// A query name of a WITH clause in reach.
struct NamedQuery
{
    QString name;
    QString sqliteName;
    std::vector<ColumnDef> columns;
};

// What a hierarchical query block's own expressions read: LEVEL, the leaf and cycle flags,
// and the SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT values carried along each path.
struct HierarchyValues
{
    QString level;
    QString isLeaf;
    QString isCycle;
    QHash<const Expr*, Out> carried; // by the SYS_CONNECT_BY_PATH or CONNECT_BY_ROOT node
};

// The grouping set a query block is translated for: its grouping expressions (as SQL)
// present in the set and those rolled up (NULL in its rows).
struct GroupingState
{
    bool on = false; // GROUPING() may stand here
    QSet<QString> present;
    QSet<QString> rolledUp;
};

// Whether an expression marks a column with (+) / names ROWNUM (subqueries aside).
bool hasOuterMark(const Expr& e);
bool mentionsRownum(const Expr& e);
// ROW_NUMBER, RANK, LAG …: functions that exist only as analytic functions.
bool IsAnalyticOnly(const QString& name);
bool isInterval(const SqlType& t);
// The columns of a query's result as a source under `alias`.
Source derivedSource(const QString& alias, const std::vector<qzdb::ColumnInfo>& columns,
                     const std::vector<SqlType>& types);
// Every column of every source, as "<n>.COL" of a derived table that carries them.
QStringList carriedColumns(const Scope& scope);
// ORA-00913 / ORA-00947 when a row gives more or fewer values than there are columns.
void checkValueCount(size_t given, size_t wanted, int pos);
SqlType intervalType(bool yearMonth);

// Source kind of a value for ora_store: 0 text, 1 number, 2 date, 3 timestamp, 4 raw.
int sourceKind(const SqlType& t);
QString quoteLiteral(const QString& text);
QString quoteName(const QString& name);
// The text of ORA-00904 for a (possibly qualified) name: "A"."B": invalid identifier.
QString invalidIdentifier(const QStringList& parts);
// A column type as an object's attribute or a collection's element declares it.
SqlType DeclaredAttributeType(const QString& text);
// ORA-00932 unless the value may be stored where `target` is held (an object of the same
// type, or NULL); one side at least is an object.
void CheckObjectValue(const Out& value, const SqlType& target);

// Translates one statement; its parts live in one file per job (expressions, queries, DML,
// functions, dictionary). Not thread-safe: one translator per statement.
class Translator
{
public:
    Translator(SampleDatabase& db, const SessionContext& session)
        : m_db(db)
        , m_session(session)
    {
    }

    std::shared_ptr<Translation> run(const QString& sql);
    // A condition over one row of a table (constraint checks).
    QString rowCondition(const QString& condition, const TableDef& table, const QString& rowAlias);
    // An expression over one row's columns, named without a table (a generated column).
    Out rowExpression(const QString& expression, const TableDef& table);
    // An expression over one row, its columns under `emitAlias` (none: bare names).
    Out rowValue(const QString& text, const TableDef& table, const QString& emitAlias);

    // Expressions, for the function catalogue as well.
    Out expr(const Expr& e, Scope& scope);
    // GROUPING(expr) and GROUPING_ID(expr, ...).
    Out grouping(const Expr& e, Scope& scope);
    void coerce(Out& a, Out& b);
    // Values about to be compared: by instant when one of them is a TIMESTAMP WITH TIME ZONE
    // (byInstant), else as coerce makes them alike.
    void coerceToCompare(Out& a, Out& b);
    // When one of the values is a TIMESTAMP WITH TIME ZONE: each becomes the instant it names
    // (text that orders as time does) and true; else nothing changes and false.
    bool byInstant(const std::vector<Out*>& sides);
    Out convertTo(Out v, const SqlType& target);
    Out toText(Out v);
    Out toNumber(Out v);
    void setBindContext(Out& v, const SqlType& type);
    // CAST(value AS [owner.]type) of an object type: a bind (PL/SQL's object) takes the type,
    // any other value must be of it; nothing when the type is no object type.
    std::optional<Out> castToObject(Out v, const QString& typeText);
    bool hasAggregate(const Expr& e) const;

private:
    // Queries
    QString query(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                  std::vector<SqlType>* types, bool positional);
    QString queryBody(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                      std::vector<SqlType>* types, bool positional);
    QString withClause(const Select& sel, Scope* parent);
    QString groupingSets(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                         std::vector<SqlType>* types, bool positional);
    // Builds the rows of a hierarchical query block: returns its FROM item, rebinds the
    // scope's sources to it and keeps in `conjuncts` the conditions that filter it.
    QString hierarchy(const Select& sel, Scope& scope, const QStringList& fromItems,
                      std::vector<const Expr*>& conjuncts, HierarchyValues& values, QString& order);
    bool rownumBound(const Expr& e, Scope& scope, QStringList& bounds);
    QString rowLimit(const Select& sel, const QString& inner, const QStringList& keys,
                     const QStringList& names);
    Out analytic(const Expr& e, Scope& scope);
    Out hierarchical(const Expr& e, Scope& scope);
    QString block(const Select& sel, Scope* parent, std::vector<qzdb::ColumnInfo>* columns,
                  std::vector<SqlType>* types, bool positional);
    QString fromItem(const TableRef& ref, Scope& scope, Scope* parent);
    // TABLE(f(...)): the rows of the collection a stored function returns.
    QString tableFunction(const TableRef& ref, Scope& scope);
    QString rowsSource(const TableRef& ref, Scope& scope,
                       const std::vector<std::pair<QString, QString>>& columns, const QString& rows);
    void outerSources(const Expr& e, const Scope& scope, QSet<int>& marked, QSet<int>& unmarked) const;
    void checkGrouped(const Expr& e, Scope& scope, const QSet<QString>& groups, bool grouped);

    // Dictionary: what a name stands for
    std::shared_ptr<const TableDef> resolveTable(const QString& schema, const QString& name, int pos,
                                                 const QString& privilege, QString* body);
    std::shared_ptr<const TableDef> dictionaryView(const DictionaryView& view, int pos, QString* body);
    std::shared_ptr<const TableDef> userView(const UserViewDef& view, int pos, QString* body);
    void checkIdentifier(const QString& name, int pos) const;

    // Expressions
    Out exprNode(const Expr& e, Scope& scope);
    Out column(const Expr& e, Scope& scope);
    Out rowid(const Expr& e, Scope& scope);
    Out sequenceValue(const Expr& e); // S.NEXTVAL, S.CURRVAL
    Out function(const Expr& e, Scope& scope);
    // A call of a stored function (plsql/plsqlsqlcall.h); nothing when the name is none.
    std::optional<Out> storedFunction(const Expr& e, Scope& scope);
    // The SQL type of what a PL/SQL function of `owner` returns, by its declared type's name;
    // none when SQL takes no such value.
    std::optional<SqlType> plsqlResultType(const QString& owner, const QString& type);
    // Values of object types (sampletranslateobjects.cpp): a type's constructor, an attribute
    // through a table's alias (alias.column.attribute) and a member function's call (on
    // alias.column or a constructed object); nothing when the expression is none of these.
    std::optional<Out> objectConstructor(const Expr& e, Scope& scope);
    std::optional<Out> objectAttribute(const Expr& e, Scope& scope);
    std::optional<Out> objectMethod(const Expr& e, Scope& scope);
    // The value type of an object type of the schema; no object when it is none.
    SqlType objectType(const QString& owner, const QString& name);
    std::vector<std::pair<QString, SqlType>> attributesOf(const SqlType& object);
    Out compare(const QString& op, Out a, Out b);
    Out intervalArithmetic(const Expr& e, Out a, Out b);
    int bindSlot(const QString& name);

    // DML
    std::shared_ptr<Translation> insert(const Statement& st);
    std::shared_ptr<Translation> update(const Statement& st);
    std::shared_ptr<Translation> remove(const Statement& st);
    std::shared_ptr<Translation> merge(const Statement& st);
    std::shared_ptr<Translation> insertAll(const Statement& st);
    // INSERT INTO table (named columns, then the defaults of the others): the column list
    // and the default values, as ora_store calls.
    struct InsertShape
    {
        std::vector<int> targetColumns;
        QStringList names;
        QStringList defaults;
    };
    InsertShape insertShape(const TableDef& table, const QStringList& columns,
                            const std::vector<int>& positions);
    std::shared_ptr<const TableDef> dmlTarget(const TableRef& ref, const QString& privilege);
    // DML on a view with INSTEAD OF triggers: the rows it works on (old values, new values),
    // handed to its triggers; the view's query is `m_insteadOfBody`.
    std::shared_ptr<Translation> insteadOf(const Statement& st, const std::shared_ptr<const TableDef>& view);
    QString m_insteadOfBody;
    // " WHERE ..." of an UPDATE or DELETE on `table` (empty without one), ROWNUM bounds kept.
    QString dmlWhere(const Statement& st, const TableDef& table, Scope& scope);
    QString storeCall(const Out& value, const ColumnDef& column, const TableDef& table);
    // The value an INSERT stores in a column (DEFAULT ON NULL replaces a NULL).
    QString insertedValue(const Out& value, const ColumnDef& column, const TableDef& table);
    // The query of the rows an INSERT, UPDATE or DELETE on `table` works on: `triggerRows`
    // with triggers or when the rows must be read before any is written, else `snapshotRows`.
    void rowsQuery(const TableDef& table, const QString& rows, bool readFirst = false);
    // " RETURNING ..." over the modified row of `table`, with the INTO binds noted.
    QString returningClause(const Statement& st, const TableDef& table);
    // "COL = value" of each SET clause; ON-clause columns of a MERGE (`onColumns`) refused.
    QStringList setList(const std::vector<SetClause>& sets, const TableDef& table, Scope& scope,
                        const QSet<QString>& onColumns = {}, const QString& targetAlias = {});

    SampleDatabase& m_db;
    const SessionContext& m_session;
    std::shared_ptr<Translation> m_out;
    int m_subqueryCounter = 0;
    bool m_singleRow = false;                     // the next query block is a plain scalar subquery
    QString m_rownum;                             // what ROWNUM reads here; empty where it is not taken
    bool m_windowAllowed = false;                 // analytic functions may stand here
    bool m_inPrior = false;                       // translating the operand of PRIOR
    const HierarchyValues* m_hierarchy = nullptr; // of the hierarchical block being translated
    std::vector<NamedQuery> m_namedQueries;       // WITH clauses in reach, innermost last
    // Inline views moved into the WITH clause of the query heading their chain ("$V<n>" AS
    // (...)), and the scope that query reads from outside.
    struct HoistedViews
    {
        Scope* parent = nullptr;
        QStringList views;
        bool materialized = false; // each view made apart, never merged into its reader
    };
    HoistedViews* m_hoistedViews = nullptr; // of the chain being translated; null: views stay in place
    bool m_recursiveStep = false;           // the next query block is the recursive member of a WITH
    int m_groupingSet = -1;                 // the grouping set the next query block is for
    bool m_hiddenOrderKeys = false;         // the next query block gives its ORDER BY keys as "$O<n>"
    GroupingState m_grouping;               // of the query block being translated
    int m_aggregateDepth = 0;               // inside the arguments of a group function
    bool m_outerAllowed = false;            // translating the ON condition built from (+)
    QSet<qint64> m_sequencesAdvanced;       // NEXTVAL already taken by this statement
};

// One call of a catalogued function, as its translation sees it.
struct FunctionCall
{
    Translator& translator;
    const Expr& expr;
    Scope& scope;

    int count() const { return static_cast<int>(expr.args.size()); }
    const Expr& argExpr(int i) const { return *expr.args[i]; }
    Out arg(int i) { return translator.expr(*expr.args[i], scope); }
};

} // namespace sample::translator
