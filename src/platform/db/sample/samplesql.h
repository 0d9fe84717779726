#pragma once

// Lexer, syntax tree and parser of the Oracle SQL that the sample database takes.

#include "platform/db/qzdbdriver.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace sample {

enum class TokenKind { End, Ident, QuotedIdent, String, NString, Number, Bind, Op };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;   // identifiers folded to upper case; literals without quotes
    QString source; // the whole statement text (shared, not copied)
    int pos = 0;    // offset in the statement text
    int end = 0;    // offset after the token
    bool spaceBefore = false;

    bool is(const char* word) const; // unquoted identifier or operator equal to word
    // The token as written; made when asked for, so that a long literal is not held twice.
    QString raw() const { return source.mid(pos, end - pos); }
};

// Splits a statement. Comments (hints included) are dropped. Throws EDatabaseError on an
// unterminated literal or a character Oracle does not accept (ORA-00911).
std::vector<Token> Tokenize(const QString& sql);

// --- syntax tree ----------------------------------------------------------------------------

struct Select;
struct Expr;

struct OrderItem
{
    std::unique_ptr<Expr> expr;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

// One end of a ROWS or RANGE window.
struct FrameBound
{
    enum class Kind {
        UnboundedPreceding,
        Preceding,
        CurrentRow,
        Following,
        UnboundedFollowing
    } kind = Kind::CurrentRow;
    std::unique_ptr<Expr> offset; // n PRECEDING / n FOLLOWING
};

// OVER (...) of an analytic function.
struct WindowSpec
{
    std::vector<std::unique_ptr<Expr>> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frameUnits; // ROWS, RANGE, or empty for the default window
    FrameBound frameStart, frameEnd;
    bool frameBetween = false;
};

enum class ExprKind {
    Null,
    String,
    Number,
    Bind,
    Column,
    Star,
    Unary,
    Binary,
    Concat,
    Compare,
    And,
    Or,
    Not,
    Func,
    Case,
    InList,
    InSelect,
    Exists,
    Between,
    Like,
    IsNull,
    Subquery,
    DateLiteral,
    Pseudo,
    Paren
};

struct Expr
{
    ExprKind kind = ExprKind::Null;
    QString text;      // operator, function or pseudo-column name, literal text
    QStringList parts; // column reference parts (schema, table, column)
    std::vector<std::unique_ptr<Expr>> args;
    QStringList argNames;               // a call's argument names (name => value), "" if positional
    std::unique_ptr<Select> sub;        // subqueries
    std::unique_ptr<WindowSpec> over;   // analytic functions
    std::vector<OrderItem> withinGroup; // LISTAGG ... WITHIN GROUP (ORDER BY ...)
    bool distinct = false;              // aggregate DISTINCT
    bool negated = false;               // NOT IN, NOT LIKE, IS NOT NULL, NOT BETWEEN, NOT EXISTS
    bool outerMark = false;             // column followed by (+)
    bool hasElse = false;               // CASE
    bool simpleCase = false;            // CASE operand WHEN ...
    int pos = 0;
    int end = 0;
    int height = 1; // levels of the tree from here down, this node included
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem
{
    ExprPtr expr;  // null for * and t.*
    QString alias; // as written (folded unless quoted)
    bool star = false;
    QStringList starQualifier;
    QString label; // the column's label when there is no alias
    int pos = 0;
};

struct TableRef
{
    enum class Kind { Table, Subquery, Join, TableFunction } kind = Kind::Table;
    QString schema; // empty = current schema
    QString name;
    QString dbLink;
    QString alias;
    std::unique_ptr<Select> sub;
    std::unique_ptr<Expr> function; // TABLE(function(...))
    // Join
    QString joinType; // INNER, LEFT, RIGHT, FULL, CROSS
    bool natural = false;
    std::unique_ptr<TableRef> left, right;
    ExprPtr on;
    QStringList usingColumns;
    int pos = 0;
    int height = 1;
};

// One query of a WITH clause.
struct CommonTable
{
    QString name;
    QStringList columns; // the column alias list, if given
    std::unique_ptr<Select> query;
    int pos = 0;
};

struct Select
{
    std::vector<CommonTable> with; // WITH clause of this query
    // A compound query has setOp set and left/right; a query block has the rest.
    QString setOp; // UNION, UNION ALL, INTERSECT, MINUS
    std::unique_ptr<Select> left, right;
    bool parenthesized = false;

    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<TableRef>> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    // ROLLUP, CUBE, GROUPING SETS: the grouping sets as indexes into groupBy (empty: the
    // plain GROUP BY list is the one set).
    std::vector<std::vector<int>> groupingSets;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
    bool orderSiblings = false; // ORDER SIBLINGS BY of a hierarchical query
    // START WITH and CONNECT BY [NOCYCLE]
    ExprPtr startWith;
    ExprPtr connectBy;
    bool noCycle = false;
    // OFFSET n ROWS FETCH FIRST m [PERCENT] ROWS ONLY | WITH TIES
    bool rowLimit = false;
    ExprPtr offset;
    ExprPtr fetch; // null: no FETCH clause (all rows after the offset)
    bool fetchPercent = false;
    bool withTies = false;
    bool forUpdate = false;
    bool noWait = false;
    int pos = 0;
    int height = 1;
    int chainLength = 0; // set operators in the chain down the left side that ends here

    bool isCompound() const { return !setOp.isEmpty() && setOp != QLatin1String("ORDER"); }
    // Set operators of one level apply left to right: a compound whose left side is one
    // too continues the same chain, translated flat.
    bool continuesChain() const { return isCompound() && left->isCompound() && left->with.empty(); }
};

struct ColumnDeclaration
{
    QString name;
    QString typeName;       // VARCHAR2, NUMBER ...
    int length = -1;        // declared length (-1 none)
    bool charUnits = false; // (n CHAR)
    int precision = -1;
    int scale = -1;
    bool notNull = false;
    bool primaryKey = false;
    bool unique = false;
    ExprPtr defaultValue;
    QString defaultText;
    bool defaultOnNull = false; // DEFAULT ON NULL: an explicit NULL takes the default too
    QString virtualExpression;  // [GENERATED ALWAYS] AS (expression) [VIRTUAL]
    QString identity;           // an identity column's generation: "ALWAYS" or "BY DEFAULT"
    QString identityOptions;    // its sequence's options, as written between the parentheses
    int pos = 0;
};

struct SetClause
{
    QStringList columns; // one, or several for (a, b) = (SELECT ...)
    ExprPtr value;
    std::vector<int> positions;
};

enum class StatementType { Select, Insert, Update, Delete, Merge, Commit, Rollback, AlterSession, Other };

// One INTO of a multitable INSERT.
struct InsertInto
{
    std::unique_ptr<TableRef> target;
    QStringList columns;
    std::vector<int> columnPositions;
    std::vector<ExprPtr> values; // empty: the subquery's columns in order
    int when = -1;               // index of its WHEN condition; -1 unconditional or ELSE
    bool isElse = false;
};

struct Statement
{
    StatementType type = StatementType::Select;
    qzdb::StatementKind kind = qzdb::StatementKind::Unknown;
    std::unique_ptr<Select> select;
    std::unique_ptr<TableRef> target; // INSERT, UPDATE, DELETE
    QStringList insertColumns;
    std::vector<int> insertColumnPositions;
    std::vector<std::vector<ExprPtr>> values; // INSERT ... VALUES
    std::vector<SetClause> sets;              // UPDATE
    ExprPtr where;
    // MERGE INTO target USING source ON (mergeOn) WHEN MATCHED ... WHEN NOT MATCHED ...
    std::unique_ptr<TableRef> source;
    ExprPtr mergeOn;
    bool whenMatched = false;
    bool whenNotMatched = false;
    ExprPtr updateWhere, deleteWhere, insertWhere;
    // RETURNING expressions INTO binds (INSERT ... VALUES, UPDATE, DELETE)
    std::vector<ExprPtr> returning;
    QStringList returningInto;
    // INSERT ALL | FIRST
    std::vector<InsertInto> intos;
    std::vector<ExprPtr> insertWhens;
    bool insertFirst = false;
    std::vector<std::pair<QString, QString>> settings; // ALTER SESSION SET name = value
    QString text;                                      // interpreted DDL: the statement as written
    int height = 1;
};

// The deepest syntax tree the parser builds; deeper statements fail with ORA-03095.
// Everything that walks the tree recurses once or a few times per level: an ordinary
// thread's stack holds kShallowNestingDepth levels, and RunWithNestingRoom gives the
// walks a stack for the rest.
inline constexpr int kMaxNestingDepth = 1000;
inline constexpr int kShallowNestingDepth = 128;

// The longest chain of set operators on one level. The chain adds no height (it is
// translated flat) but the walks of the tree still recurse along it.
inline constexpr int kMaxChainLength = 4096;

// Levels of the limit taken by the statements being translated on this thread, while it
// lives. A view is parsed while a statement that reads it is being translated, and its tree
// hangs below that statement's: the view gets what is left.
class NestingInUse
{
public:
    explicit NestingInUse(int levels);
    ~NestingInUse();
    NestingInUse(const NestingInUse&) = delete;
    NestingInUse& operator=(const NestingInUse&) = delete;

private:
    int m_levels;
};

// Runs `work`, which parses statements and walks their trees, so that they may nest up to
// kMaxNestingDepth levels: on this thread while they stay within kShallowNestingDepth, else
// (ORA-03095 on this thread) once more on a thread whose stack holds the deepest. The
// caller waits; an error of `work` is thrown here.
void RunWithNestingRoom(const std::function<void()>& work);

// Parses one statement (a trailing ";" or any leftover text is an error, as on Oracle).
std::unique_ptr<Statement> ParseStatement(const QString& sql);

// Parses one expression (a column default, for example).
ExprPtr ParseExpression(const QString& text);

// Command kind of a statement for the data-access layer, from its first words; unknown
// words give Unknown, leaving the parse errors to execution.
qzdb::StatementKind ClassifyStatement(const QString& sql);

// Oracle's reserved words that cannot be names unless quoted.
bool IsReservedWord(const QString& upperWord);

} // namespace sample
