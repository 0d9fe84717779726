#pragma once

// The tree of a PL/SQL unit or block, built once by the parser and run by the interpreter.
// Nodes keep the source offsets their errors and the ORA-06512 lines report.

#include "platform/db/sample/samplesession.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace sample::plsql {

struct Expr;
struct Stmt;
struct Block;
using ExprP = std::unique_ptr<Expr>;
using StmtP = std::unique_ptr<Stmt>;

// A type as written in a declaration; resolved when the declaration runs.
struct TypeRef
{
    enum class Kind { Scalar, Named, TypeOf, RowTypeOf };
    Kind kind = Kind::Scalar;
    QString base;     // NUMBER, VARCHAR2 ... (Scalar)
    QStringList path; // the name (Named, TypeOf, RowTypeOf)
    int length = -1, precision = -1, scale = -1;
    int pos = 0;
};

// One argument of a call: positional or name => value.
struct Arg
{
    QString name;
    ExprP value;
};

// One step of a name: `a`, `f(x)`, `.field`, `(i)`.
struct Segment
{
    QString name; // empty for a bare argument list: t(i)(j)
    bool hasArgs = false;
    std::vector<Arg> args;
    int pos = 0;
};

enum class ExprKind {
    Literal,
    Path,    // names, calls, elements, fields, methods
    Bind,    // :name of the client
    Unary,   // -, +
    Binary,  // + - * / ||
    Compare, // = <> < > <= >=
    And,
    Or,
    Not,
    IsNull,
    Between,
    In,
    Like,
    Case,
    Attribute, // cursor%FOUND ... SQL%ROWCOUNT
    SqlCode,
    SqlErrm,
};

// What the runner works out about a call the first time it runs it (plsqlinterpreter.cpp).
struct CallSite;
struct Variable;
struct CallSiteFree
{
    void operator()(CallSite* site) const;
};

struct Expr
{
    ExprKind kind = ExprKind::Literal;
    QVariant literal;
    QString op;                // operator; attribute name; bind name
    std::vector<Segment> path; // Path; Attribute's cursor (empty for SQL%)
    std::vector<ExprP> args;   // operands; CASE: [operand] when/then pairs [else]
    bool negated = false;      // NOT BETWEEN/IN/LIKE, IS NOT NULL
    bool simpleCase = false;   // CASE operand WHEN ...
    bool hasElse = false;
    int pos = 0;
    int end = 0;
    // A call of a built-in function: how it resolved, kept between runs while the catalog and
    // schema stay (the units of a session are its own).
    mutable std::unique_ptr<CallSite, CallSiteFree> site;
    // outer.x, proc.param: the block label or subprogram name that qualified the name (taken
    // out of `path`), and whether that block or subprogram declares the variable.
    QString qualifier;
    bool qualifiedDeclared = false;
    // A name's first step: the variable it found (or none) from the scope of that serial.
    mutable quint64 lookupScope = 0;
    mutable Variable* lookupVariable = nullptr;
};

// SQL text from the unit with the places where PL/SQL names may stand for binds.
struct SqlText
{
    int start = 0, end = 0; // source offsets of the statement
    struct Candidate
    {
        int start = 0, end = 0; // source offsets of the name (and its steps)
        int headEnd = 0;        // the end of its first name
        ExprP expr;             // the name as a PL/SQL expression
    };
    std::vector<Candidate> candidates;
    struct Cut
    {
        int start = 0, end = 0; // source offsets
        bool returning = false; // RETURNING's INTO: becomes INTO :R1, :R2 ...
    };
    std::vector<Cut> cuts; // INTO clauses taken out
    // RETURNING into LOB variables: the row's ROWID comes back after the values, and the
    // column each value is (empty for an expression), so that the variables write to the row.
    bool returningRowid = false;
    QStringList returningColumns;
    // Built at the first run (names resolve the same way every time).
    bool built = false;
    QString sql;
    std::vector<const Expr*> binds; // :B1, :B2 ... in order
    std::vector<bool> rowBinds;     // bound as the rows TABLE() reads
    QStringList bindNames;          // B1, B2 ...
    HeldText held;
};

struct ExceptionHandler
{
    QStringList names; // upper-case; OTHERS
    std::vector<StmtP> body;
};

struct Parameter
{
    QString name;
    enum class Mode { In, Out, InOut } mode = Mode::In;
    TypeRef type;
    ExprP defaultValue;
    int pos = 0;
};

struct Subprogram;

// A declaration of a block, unit or package.
struct Declaration
{
    enum class Kind {
        Variable,
        Constant,
        Exception,
        Pragma, // EXCEPTION_INIT
        Cursor,
        RecordType,
        CollectionType,
        RefCursorType,
        Subtype,
        Subprogram,
        Unsupported
    };
    Kind kind = Kind::Variable;
    QString name;
    TypeRef type; // variables, constants, subtypes; a collection's element type
    bool notNull = false;
    ExprP value; // default
    // Cursor
    std::vector<Parameter> parameters;
    std::unique_ptr<SqlText> query;
    // RecordType
    std::vector<std::pair<QString, TypeRef>> fields;
    // CollectionType
    enum class Collection { IndexBy, Nested, Varray } collection = Collection::IndexBy;
    bool stringKey = false;
    int limit = 0;
    // Pragma EXCEPTION_INIT(name, code)
    int code = 0;
    std::shared_ptr<Subprogram> subprogram;
    QString what; // Unsupported: the construct
    int pos = 0;
};

struct Block
{
    QString label;
    std::vector<Declaration> declarations;
    std::vector<StmtP> body;
    std::vector<ExceptionHandler> handlers;
    int pos = 0;
    QString endName; // END name; (empty when END stands alone)
    int endPos = 0;
    int endKeywordPos = 0;
    int autonomousPos = -1; // PRAGMA AUTONOMOUS_TRANSACTION among the declarations
};

struct Subprogram
{
    QString name;
    int namePos = 0;
    bool function = false;
    std::vector<Parameter> parameters;
    TypeRef returns;
    std::unique_ptr<Block> block; // null for a declaration only (package heading, forward)
    int pos = 0;
    bool invokerRights = false; // AUTHID CURRENT_USER (a standalone unit)
    bool pipelined = false;     // PIPELINED: its rows come from PIPE ROW
    // A method of an object type's body (SELF is IN for a member function, IN OUT for a
    // member procedure; a constructor returns SELF).
    enum class Method { None, Member, Static, Constructor } method = Method::None;
};

enum class StmtKind {
    Null,
    Assign,
    Call,
    If,
    Case,
    Loop,
    While,
    ForRange,
    ForCursor,
    Exit,
    Continue,
    Block,
    Return,
    Raise,
    Sql, // INSERT, UPDATE, DELETE, MERGE, LOCK; SELECT INTO
    Open,
    OpenFor,
    Fetch,
    Close,
    ExecuteImmediate,
    Commit,
    Rollback,
    Savepoint,
    RollbackTo,
    PipeRow,
    Forall, // FORALL name IN range | INDICES OF | VALUES OF: body holds the one DML statement
    Unsupported
};

struct Stmt
{
    StmtKind kind = StmtKind::Null;
    int pos = 0;
    QString label; // loops: <<label>>; EXIT/CONTINUE: the loop named
    QString name;  // RAISE name; FOR loop variable; savepoint; Unsupported: the construct
    ExprP target;  // Assign
    ExprP value;   // Assign, Call (a Path), WHEN of EXIT, RETURN value, OPEN cursor with args, dynamic text
    std::vector<ExprP> conditions;            // IF/ELSIF; CASE WHEN values
    std::vector<std::vector<StmtP>> branches; // IF/CASE: one per condition, then ELSE (if any)
    bool hasElse = false;
    ExprP caseOperand;
    ExprP low, high; // FOR i IN low .. high
    bool reverse = false;
    std::vector<StmtP> body;
    std::unique_ptr<Block> block;
    std::unique_ptr<SqlText> sql;     // static SQL; cursor FOR over a query; OPEN FOR a query
    std::vector<ExprP> into;          // SELECT/FETCH/EXECUTE IMMEDIATE INTO targets
    std::vector<ExprP> returningInto; // RETURNING INTO targets
    bool bulk = false;                // BULK COLLECT INTO
    std::vector<ExprP> usingArgs;     // EXECUTE IMMEDIATE / OPEN FOR USING
    std::vector<Parameter::Mode> usingModes;
    // FORALL: how its indices are given (value: the collection of INDICES OF or VALUES OF;
    // low and high: the range, or INDICES OF's BETWEEN bounds).
    enum class Bounds { Range, IndicesOf, ValuesOf } bounds = Bounds::Range;
    bool saveExceptions = false;
};

// A parsed unit: an anonymous block, a procedure, a function, a package heading or
// body. The source stays with it for the error texts.
struct Unit
{
    enum class Kind { Block, Procedure, Function, Package, PackageBody } kind = Kind::Block;
    QString owner, name; // empty for a block
    int namePos = 0;     // a package's name in its heading
    QString endName;     // a package's END name
    int endPos = 0;
    bool invokerRights = false; // AUTHID CURRENT_USER
    QString source;
    std::unique_ptr<Block> block;           // Block; the body's initialisation section
    std::shared_ptr<Subprogram> subprogram; // Procedure, Function
    std::vector<Declaration> declarations;  // Package, PackageBody
    int lineOf(int pos) const;
};

// "line L, column C:" and a line break, for the position in the text, as PL/SQL errors name it.
QString LineAndColumn(const QString& sql, int pos);

// Parses the source of a unit (as ALL_SOURCE holds it: from the kind keyword on) or of an
// anonymous block. Syntax errors leave as ORA-06550 with PLS-00103.
std::shared_ptr<Unit> ParseUnit(const QString& source, Unit::Kind kind);

} // namespace sample::plsql
