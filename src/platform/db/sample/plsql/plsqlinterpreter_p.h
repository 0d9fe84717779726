#pragma once

// The PL/SQL runner's class and the state it keeps with a session, shared by the files that
// hold its methods.

#include "platform/db/sample/plsql/plsqlinterpreter.h"

#include "platform/db/sample/plsql/plsqlcollectionmethods.h"
#include "platform/db/sample/plsql/plsqlcollectionrows.h"
#include "platform/db/sample/plsql/plsqlobjecttypes.h"
#include "platform/db/sample/plsql/plsqltriggers.h"

#include "platform/db/sample/plsql/plsqlautonomous.h"
#include "platform/db/sample/plsql/plsqlbindvalue.h"
#include "platform/db/sample/plsql/plsqlbuiltins.h"
#include "platform/db/sample/plsql/plsqlbulk.h"
#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/plsql/plsqllocators.h"
#include "platform/db/sample/plsql/plsqlnameresolution.h"
#include "platform/db/sample/plsql/plsqlpackages.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/instance/samplealtersystem.h"
#include "platform/db/sample/instance/sampleredologs.h"
#include "platform/db/sample/instance/samplesessionpresence.h"
#include "platform/db/sample/plsql/plsqlvalue.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/sampledatetime.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctioncatalog.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>

namespace sample::plsql::detail {

// An exception in flight: Oracle's code and text, the user exception it is (0: none), and
// the ORA-06512 lines gathered as it leaves the frames.
struct Raised
{
    int code = 0;
    QString message; // "ORA-nnnnn: text" (may hold several lines)
    int userId = 0;
    QStringList stack;
    bool compile = false;  // a compile error: no ORA-06512 lines
    bool debugged = false; // a debug session has been told of it
};

Raised oraRaised(int code, const QString& text);
Raised OutOfSessionMemory(qint64 bytes);
Raised valueError(const QString& detail);
int predefinedCode(const QString& name);
bool isNumeric(const QVariant& v);
QVariant toNumber(const QVariant& v);
// A number as a PLS_INTEGER takes it, rounded: ORA-01426 past its range, none for NULL.
std::optional<qint64> plsInteger(const QVariant& v);
QVariant normalNumber(double d);

// The longest VARCHAR2 of PL/SQL, and what an element of a collection takes at least.
constexpr qint64 kMaxPlsqlText = 32767;
constexpr qint64 kElementBytes = 64;
// What an item of a collection takes before its value's text and fields: the map's node.
constexpr qint64 kItemBytes = qint64(sizeof(std::pair<const Key, Value>) + 4 * sizeof(void*));

// The bytes of a collection's items, as its charge counts them.
qint64 ItemBytes(const CollectionData& c);

// Each scope made has a serial of its own (never 0), by which a name's node remembers the
// variable it found from there.
quint64 nextScopeSerial();

} // namespace sample::plsql::detail

namespace sample::plsql {

// How the runner is made fast (the loop of a block runs its tree, never its text again):
// - a block or unit is parsed once per session (SessionState::blocks, units); the tree keeps
//   what each node means, and SQL inside it is built into its statement text once (SqlText),
//   whose session entry (translation and idle SQLite statement) is held between runs;
// - a value is a QVariant as the drivers carry it: NULL, qint64 for whole numbers (exact,
//   falling back to double beyond 64 bits), double, QString, QDateTime; arithmetic, ||,
//   comparisons and the common built-ins (NativeBuiltin) are computed on those values with the
//   same functions the SQL engine uses, so no statement runs for them;
// - a call of a built-in remembers how its name resolved (CallSite, on the tree's node) while
//   the catalog's epoch and the schema stay, so that the lookups of subprograms, types and
//   stored units run once per call site; a function left to SQL keeps its statement text and
//   the session's entry of it there, prepared once and run with new binds;
// - FORALL runs its one statement's text for every index: built and prepared once, only the
//   binds are evaluated again;
// - a SQL statement of the unit runs from its held entry (no translation, no prepare, its UTF-8
//   size counted once); its binds B1, B2 ... are evaluated into a vector the interpreter lends
//   from statement to statement (names and the room of values kept; a statement run inside it
//   by a trigger or a function makes its own), and the session converts them into the room its
//   last statement left; a bind that reads a record's field (r.ID) copies that field alone;
// - an INSERT of one row (no trigger, RETURNING or PL/SQL function in it) takes the rowid after
//   the last one the session gave the table while the session holds the write lock and no
//   other row of its connection changed (SampleSession::KnownRowid): the look-up of the table's
//   highest rowid runs for the first row of a transaction, not for every row;
// - a name is looked up once per scope that can hold it (Expr::lookupScope): a block without
//   declarations, made anew each time a loop runs it, is passed over;
// - a statement run again takes what its translation remembers: the bind each slot took (while
//   the binds' names are the same texts), its table's keys and quota check (while the catalog's
//   epoch stays), the number of its new rowid's parameter;
// - a cursor FOR loop over its own query takes the rows 100 at a time as it goes, read straight
//   into values, so a large result is never held whole. A write in the body that may change a
//   table the query reads (its views, constraints and key actions followed; SampleSession::
//   touchedTables) makes the session's cursor read the rest of the rows of its open first,
//   packed, as any open cursor of the session does; a write elsewhere leaves it stepping
//   SQLite, the write lock taking the query's snapshot along. The record takes each row's
//   values (moved, not copied) in place unless the body kept a hold of it. A loop over a
//   declared cursor reads its rows at the open; a loop whose body is only an INSERT ... VALUES
//   of the record's fields, binds and literals runs as one INSERT ... SELECT over the cursor's
//   query where no one could tell (plsqlloopinsert.cpp);
// - the checks for a kill or a cancel between statements are two relaxed atomic loads.
struct CallSite
{
    quint64 epoch = 0;
    QString schema;
    Builtin builtin = Builtin::None;
    // The SQL path: its text for the arguments' kinds it was made for (dates go in by a
    // conversion of their own), and the session's entry of that text.
    QString kinds;
    QString sql;
    HeldText held;
};

// --- session state ------------------------------------------------------------------------------

struct Scope;

struct SubprogramRef
{
    std::shared_ptr<Subprogram> sub;
    Scope* scope = nullptr; // where it is declared
    const Unit* unit = nullptr;
    QString unitName; // "OWNER.NAME" of the stored unit, empty in a block
};

struct ExceptionInfo
{
    int id = 0;
    int code = 0; // EXCEPTION_INIT
};

struct Variable
{
    Value value;
    TypeP type;
    bool constant = false;
    bool notNull = false;
    const Declaration* cursor = nullptr; // an explicit cursor
};

struct PackageInstance;
struct Scope;

struct Frame
{
    const Unit* unit = nullptr;
    QString name;           // "OWNER.NAME"; empty for the anonymous block
    int pos = 0;            // the statement running
    Scope* scope = nullptr; // the innermost scope of that statement (for the debugger)
    int lineOffset = 0;     // a trigger's: the stored source's lines above its block
};

struct Scope
{
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const quint64 serial = detail::nextScopeSerial();
    Scope* parent = nullptr;
    std::unordered_map<QString, Variable> vars;
    QHash<QString, TypeP> types;
    QHash<QString, ExceptionInfo> exceptions;
    QMultiHash<QString, SubprogramRef> subprograms;
    PackageInstance* package = nullptr;
    // What qualifies its names (outer.x): a block's or loop's label; a subprogram's name on
    // its parameters and on its body's declarations.
    const QString* label = nullptr;
    bool subprogram = false;
};

struct PackageInstance
{
    QString owner, name;
    qint64 specId = 0, bodyId = 0;
    QString key; // what the stored units looked like when the state was made
    std::shared_ptr<Unit> heading, body;
    Scope scope;
    bool hasState = false;
    bool ready = false;
};

class SessionState
{
public:
    std::map<QString, std::unique_ptr<PackageInstance>> packages;   // by "OWNER.NAME"
    std::map<QString, std::unique_ptr<PackageInstance>> typeBodies; // by "OWNER.NAME"
    struct CachedUnit
    {
        QString key;
        std::shared_ptr<Unit> unit;
    };
    QHash<qint64, CachedUnit> units;
    QHash<QString, std::shared_ptr<Unit>> blocks; // anonymous blocks by text
    int nextExceptionId = 1;
    int depth = 0;
    int inQuery = 0; // functions running for a SQL statement: no DML, no transaction control
    // Trigger actions running: no transaction control.
    int inTrigger = 0;
    int dynamicBlocks = 0; // blocks run by EXECUTE IMMEDIATE, one inside another
    // The frames of the calls running, the outermost first (DBMS_DEBUG's stack).
    std::vector<Frame*> frames;
    bool debugServing = false;   // a debug session's request runs: no line events
    bool resetPackages = false;  // DBMS_SESSION.RESET_PACKAGE: the state goes when the call ends
    TransactionChain autonomous; // the sessions of the autonomous transactions running
    // The collections of the session's values, counted against Knobs::sessionMemoryLimit.
    std::shared_ptr<SessionMemory> memory = std::make_shared<SessionMemory>();
};

} // namespace sample::plsql

namespace sample::plsql::detail {

// --- the interpreter ----------------------------------------------------------------------------

// Definer's rights: while a stored unit or a trigger runs, names resolve in its owner's schema
// and rights are its owner's (unless AUTHID CURRENT_USER); USER still names the user logged on.
class RunAs
{
public:
    RunAs(SampleSession& session, const Unit* unit)
        : m_context(session.context())
    {
        if (!unit || unit->owner.isEmpty() || unit->invokerRights ||
            (unit->owner == m_context.schema && unit->owner == m_context.userName))
            return;
        m_saved = m_context;
        m_active = true;
        session.database().takeOwnerRights(m_context, unit->owner);
    }
    ~RunAs()
    {
        if (!m_active)
            return;
        m_context.userName = m_saved.userName;
        m_context.schema = m_saved.schema;
        m_context.sessionUser = m_saved.sessionUser;
        m_context.isDba = m_saved.isDba;
        m_context.dictionary = m_saved.dictionary;
        m_context.sysdba = m_saved.sysdba;
        m_context.roleSet = m_saved.roleSet;
        m_context.roleList = m_saved.roleList;
    }
    RunAs(const RunAs&) = delete;
    RunAs& operator=(const RunAs&) = delete;

private:
    SessionContext& m_context;
    struct Saved
    {
        QString userName, schema, sessionUser;
        bool isDba = false, dictionary = false, sysdba = false;
        SessionContext::RoleSet roleSet = SessionContext::RoleSet::Default;
        QStringList roleList;
        Saved& operator=(const SessionContext& c)
        {
            userName = c.userName;
            schema = c.schema;
            sessionUser = c.sessionUser;
            isDba = c.isDba;
            dictionary = c.dictionary;
            sysdba = c.sysdba;
            roleSet = c.roleSet;
            roleList = c.roleList;
            return *this;
        }
    } m_saved;
    bool m_active = false;
};

enum class Flow { Normal, Exit, Continue, Return };

// A call's frame on the session's stack while it runs.
class FramePush
{
public:
    FramePush(SessionState& state, Frame& frame)
        : m_frames(state.frames)
    {
        m_frames.push_back(&frame);
    }
    ~FramePush() { m_frames.pop_back(); }
    FramePush(const FramePush&) = delete;
    FramePush& operator=(const FramePush&) = delete;

private:
    std::vector<Frame*>& m_frames;
};

// An assignment target.
struct LRef
{
    Value* value = nullptr;
    CollectionData* owner = nullptr; // the innermost collection holding the target
    TypeP type;
    QString bind; // a client bind
};

class Interpreter : public debug::Access
{
public:
    Interpreter(SampleSession& session, SessionState& state, const std::vector<qzdb::BindVariable>& binds,
                int row);

    // --- what a debug session reads and changes while the target waits ------------------------

    int getValue(const QString& name, int frame, QString& value) override;

    int setValue(int frame, const QString& assignment) override;

    int getPackageValue(int ns, const QString& owner, const QString& unit, const QString& name,
                        QString& value) override;

    int setPackageValue(int ns, const QString& owner, const QString& unit,
                        const QString& assignment) override;

    bool isStatementLine(int line) override;

    void runBlock(const Unit& unit, SampleSession::Result& result);

    // A stored function called by a SQL statement. NO_DATA_FOUND gives NULL, as on Oracle.
    // With `self`, the member function `name` of the object type OWNER.PACKAGENAME runs on the
    // object that text holds. An object returned leaves as its text.
    QVariant callFromSql(const QString& owner, const QString& packageName, const QString& name,
                         const std::vector<QVariant>& args, const QStringList& names,
                         std::vector<std::vector<QVariant>>* rows = nullptr, const QString* self = nullptr);
    // An object's text as SQL holds it (sampleobjectvalue.h), and back (plsqlsqlmethod.cpp).
    QVariant objectText(const Value& v, const Type& type);
    Value objectValue(const QString& text, const TypeP& type);

    // A trigger's action (or its WHEN condition) with the rows as records under their
    // REFERENCING names and INSERTING, UPDATING and DELETING set.
    void runTrigger(const Unit& unit, TriggerAction& action);

    static EDatabaseError toError(const Raised& r);

private:
    // --- the debugger's view ------------------------------------------------------------------

    // A line reached, or an exception raised at the statement running.
    void debugEvent(int pos, bool exception);

    // Frame 0 is the one running; 1 and up count from the outermost block, as the stack depth.
    Frame* frameAt(int frame);

    static QString debugName(const QString& name);

    int valueText(const Value& v, QString& value);

    // A part of a variable's name as a debug session gives it: ".field" (or ".COUNT") or
    // "(index)".
    struct NamePart
    {
        bool index = false;
        QString text;
    };

    // "name", "rec.field", "coll(i)", "coll.COUNT" and their mixtures; false for other text.
    static bool splitDebugName(const QString& name, QString& base, std::vector<NamePart>& parts);

    // The text of the part of a value the name parts lead to.
    int partText(const Value& root, const std::vector<NamePart>& parts, QString& value);

    PackageInstance* debugPackage(int ns, const QString& owner, const QString& unit, const QString& var);

    // "name := expression;" run in a frame's scope, with DBMS_DEBUG's codes for what fails.
    int assignFromDebugger(Scope* scope, const QString& assignment, PackageInstance* package);

    static void statementLines(const Unit& unit, std::set<int>& lines);

    template <typename F>
    static void stmtLines(const Unit& unit, const Stmt& s, std::set<int>& lines, F& block)
    {
        lines.insert(unit.lineOf(s.pos));
        for (const StmtP& c : s.body)
            stmtLines(unit, *c, lines, block);
        for (const auto& branch : s.branches)
            for (const StmtP& c : branch)
                stmtLines(unit, *c, lines, block);
        if (s.block)
            block(s.block.get(), block);
    }

    // --- scopes ---------------------------------------------------------------------------------

    // The variable a name's first step names, looked up once per scope it is evaluated in: a
    // scope's declarations are made before its statements run and a node is evaluated once
    // in them, so what the lookup found stays true while the scope lives.
    // The variable a name's first step is (through its qualifier: PLS-00302 when the label's
    // scope has none), or none.
    Variable* findHead(const Expr& e, Scope* scope);
    Variable* findQualified(Scope* scope, const QString& qualifier, const QString& name);

    Variable* findVar(Scope* scope, const QString& name);

    TypeP findType(Scope* scope, const QString& name);

    std::vector<SubprogramRef> findSubprograms(Scope* scope, const QString& name);

    [[noreturn]] void undeclared(const QString& name, int pos);

    [[noreturn]] void compileError(int pos, const QString& message);

    [[noreturn]] void unsupported(const QString& what);

    // --- types ----------------------------------------------------------------------------------

    TypeP scalarType(const QString& base, int length = -1, int precision = -1, int scale = -1);

    // A type of the schema: an object type as a record of its attributes, a collection type
    // as a nested table or VARRAY of its element. Null when there is none of that name.
    TypeP schemaType(const QString& owner, const QString& name, int depth);

    // An attribute's or element's type as its type declares it: NUMBER(5,2), VARCHAR2(10 CHAR),
    // another type of the schema.
    TypeP declaredType(const QString& owner, const QString& text, int depth);

    TypeP typeOfColumn(const qzdb::ColumnInfo& c);

    TypeP recordOfColumns(const std::vector<qzdb::ColumnInfo>& columns);

    std::vector<qzdb::ColumnInfo> describeQuery(const QString& sql);

    static QString quoted(const QStringList& path);

    // SYS.SCHEDULER$_STEP_TYPE (a step's name and state) and SYS.SCHEDULER$_STEP_TYPE_LIST (a
    // nested table of them), which RUN_CHAIN takes to start a chain in the middle.
    TypeP schedulerStepType(const QString& name);

    // SYS.SCHEDULER$_STEP_TYPE(name, state) and SYS.SCHEDULER$_STEP_TYPE_LIST(step, ...).
    std::optional<Value> constructSchedulerStep(const Expr& e, Scope* scope);

    TypeP resolveType(const TypeRef& ref, Scope* scope);

    // --- declarations ---------------------------------------------------------------------------

    void declare(const std::vector<Declaration>& list, Scope* scope, const Unit* unit,
                 const QString& unitName);

    // --- blocks and statements ------------------------------------------------------------------

    Flow runBlockIn(const Block& block, Scope* parent);

    // A block of PRAGMA AUTONOMOUS_TRANSACTION, run by a runner of its own on the
    // transaction's session; the caller's scopes, frames and package state serve it as they
    // are. Transaction control is its own, in a trigger or a query's function too.
    Flow autonomousBlock(const Block& block, Scope* parent);

    Flow runBlockHere(const Block& block, Scope* parent);

    const ExceptionHandler* findHandler(const std::vector<ExceptionHandler>& handlers, const Raised& r,
                                        Scope* scope);

    bool matches(const QString& name, const Raised& r, Scope* scope);

    const ExceptionInfo* findException(Scope* scope, const QString& name);

    Flow runList(const std::vector<StmtP>& list, Scope* scope);

    bool truth(const Value& v);

    // EXIT/CONTINUE leaving the loop named (or the innermost one).
    bool loopControl(Flow flow, const QString& label, bool& stop);

    Flow run(const Stmt& s, Scope* scope);

    // COMMIT, ROLLBACK, SET SAVEPOINT: refused in a trigger and in a query's functions.
    void transactionControl(QLatin1StringView what);

    template <typename F> void guard(F&& work)
    {
        try {
            work();
        } catch (const EDatabaseError& e) {
            throw Raised{e.errorCode(), e.message(), 0, {}};
        }
    }

    [[noreturn]] void raise(const Stmt& s, Scope* scope);

    // --- SQL ------------------------------------------------------------------------------------

    bool isPlsqlValue(const Expr& e, Scope* scope);

    // A call in SQL of a function the unit declares: a public one of its package by the
    // package's name; one declared only in a body or a block cannot be called from SQL.
    QString packageFunctionInSql(const SqlText::Candidate& c, Scope* scope);

    // A name SQL may take as a column: a scalar variable, a field, a package's variable.
    bool mayBeColumn(const Expr& e, Scope* scope);

    void buildSql(SqlText& text, Scope* scope);

    // A cursor FOR loop that only inserts a row per row of its query, run as one INSERT ...
    // SELECT; false when it must run row by row (plsqlloopinsert.cpp).
    bool insertedAtOnce(const Stmt& loop, Scope* scope);

    // The statement's text with its PL/SQL values as binds; a name that may be a column and is
    // not in `bound` stays as written, noted in `held`.
    QString assembleSql(const SqlText& text, Scope* scope, const std::set<size_t>& bound,
                        std::vector<HeldName>& held, std::vector<const Expr*>& binds,
                        std::vector<bool>& rowBinds);

    static qzdb::BindVariable bindOf(const QString& name, const QVariant& value);

    // The values of the statement's binds (B1, B2 ...) into `binds`, whose entries keep their
    // names and room from run to run.
    void bindsOf(const SqlText& text, Scope* scope, std::vector<qzdb::BindVariable>& binds);

    void runSql(const Stmt& s, Scope* scope);

    // The target's value when it is a LOB variable, else null.
    Value* lobVariable(const Expr& target, Scope* scope);
    // RETURNING into LOB variables, at the statement's first run: the values' columns, and the
    // ROWID returned after them where the statement changes a table's row (SqlText).
    void traceReturnedLobs(SqlText& text, const std::vector<ExprP>& into, Scope* scope);
    // LOB columns fetched or returned into LOB variables (or one record's fields): the locator
    // `locate` gives for the value's place in the row, so that DBMS_LOB writes back to it; an
    // empty LOB is not NULL.
    void noteLobLocators(const std::vector<ExprP>& into, const std::vector<QVariant>& row, Scope* scope,
                         const std::function<LobLocator(size_t)>& locate);
    // The same for the rows BULK COLLECT put into collections: `locate` takes the row's index.
    void noteBulkLobs(const std::vector<ExprP>& into, const std::vector<std::vector<QVariant>>& rows,
                      Scope* scope, const std::function<LobLocator(size_t, size_t)>& locate);
    // A record's LOB fields, just filled from a row (`row`, or the values the fields hold as
    // they came), get the locators of their places in it.
    static void noteRecordLobs(Value& record, const Type& type, const std::vector<QVariant>* row,
                               const std::function<LobLocator(size_t)>& locate);
    // A query that gives LOB columns, opened so that each of its rows carries its ROWID after its
    // columns when they are of one table's rows; `lobs` says where they are. Null (and `lobs`
    // null) when the query has no LOB column: it runs as written.
    std::unique_ptr<SampleCursor> openTracingLobs(const QString& sql, const Translation& translation,
                                                  const std::vector<qzdb::BindVariable>& binds,
                                                  std::shared_ptr<const CursorLobs>& lobs);

    // FORALL: the one DML statement run for each index, its text built and prepared once
    // (the statement's own cache) and its binds taken again for each. An execution that
    // fails undoes its own work alone; with SAVE EXCEPTIONS the rest still run and
    // ORA-24381 follows them.
    void forall(const Stmt& s, Scope* scope);

    // SELECT … INTO: exactly one row, or every row with BULK COLLECT.
    void fetchInto(const std::vector<ExprP>& into, bool bulk, const std::vector<std::vector<QVariant>>& rows,
                   Scope* scope);

    void setSqlAttributes(qint64 rows);

    void intoTargets(const std::vector<ExprP>& into, const std::vector<QVariant>& row, Scope* scope);

    void bulkInto(const std::vector<ExprP>& into, const std::vector<std::vector<QVariant>>& rows,
                  Scope* scope);

    QString cursorSql(const Declaration& d, Scope* scope);

    void openCursor(Variable& v, const Segment& call, Scope* scope);

    // `tracingLobs`: the rows' LOB values get locators as they are fetched (CursorData::lobs).
    void openQuery(CursorData& cursor, SqlText& text, Scope* scope, bool tracingLobs = false);
    // The query's open cursor on the session, its rows not yet read. With `lobs`, as
    // openTracingLobs opens it.
    std::unique_ptr<SampleCursor> openSource(SqlText& text, Scope* scope,
                                             std::shared_ptr<const CursorLobs>* lobs = nullptr);
    // A cursor FOR loop over its own query: the rows come as the loop takes them.
    Flow queryLoop(const Stmt& s, Scope* scope);
    // The loop's record filled with the row (moved from it); `record` made anew unless only
    // the loop holds it.
    void fillLoopRecord(Variable& record, std::vector<QVariant>& row);
    // Loop control after a cursor loop's body ran: whether the loop ends, and its flow.
    bool cursorLoopEnds(const Stmt& s, Flow flow, Flow& result);

    // Binds of a dynamic text: the USING values by position of its placeholders (a SQL
    // statement's repeated names renamed in `text`, each taking its own value).
    std::vector<qzdb::BindVariable> dynamicBinds(QString& text, const Stmt& s, Scope* scope,
                                                 std::vector<QString>& outNames);

    void openDynamic(CursorData& cursor, const QString& text, const Stmt& s, Scope* scope);

    void executeImmediate(const Stmt& s, Scope* scope);
    // ORA-04092 for a dynamic statement that would end the transaction of a trigger's DML.
    void refuseTransactionEnd(const QString& text, const Translation& t);

    void fetch(const Stmt& s, Scope* scope);

    // --- assignment -----------------------------------------------------------------------------

    void assign(const Expr& target, Value value, Scope* scope);

    void store(const LRef& ref, Value value);

    // The target a name gives; `stop`: the steps to follow (all when larger).
    LRef lref(const Expr& e, Scope* scope, size_t stop = SIZE_MAX);
    // Whether the name is one lref() takes (a variable, a package's variable, an attribute of
    // SELF) rather than a function's call.
    bool namesVariable(const Expr& e, Scope* scope);

    Key keyOf(const Value& v, const Type& type);

    // A value made to fit a type: conversions, NOT NULL, lengths and scales.
    Value convert(Value v, const TypeP& type);

    QString textOf(const QVariant& v);

    // --- expressions ----------------------------------------------------------------------------

    int compare(const QVariant& a, const QVariant& b);

    static Value scalar(QVariant v) { return Value{std::move(v), {}, {}, {}}; }

    // A text longer than any VARCHAR2 is a temporary LOB: one that would outgrow the session's
    // memory finds no more room in TEMP.
    void checkTextRoom(qint64 characters) const;

    // A collection is held in the session's memory: one that would outgrow it is refused
    // (each element taken at its smallest cost).
    void checkCollectionRoom(qint64 items) const;

    // ORA-04030 unless the session's total has room for `bytes` more: its values counted in
    // `memory` and its DBMS_OUTPUT buffer.
    void checkMemoryRoom(const SessionMemory& memory, qint64 bytes) const;
    // Changes what a collection's items are counted for by `delta` bytes; one not counted yet
    // is counted whole first. ORA-04030 when the session's values would pass its total.
    void countItems(CollectionData& c, qint64 delta);
    // Counts the collections of a value that are not counted yet (a copy, a constructor's, a
    // query's rows), before it is stored.
    void countCollections(const Value& v);

    // --- intervals ------------------------------------------------------------------------------

    static bool isInterval(const QVariant& v) { return v.typeId() == qMetaTypeId<OraInterval>(); }

    OraInterval intervalValue(const QVariant& v);

    // A value for an INTERVAL variable of the type: its kind, its leading precision.
    OraInterval toInterval(const QVariant& v, const TypeP& type);

    // Datetimes and numbers with intervals: the same rules as in SQL.
    Value intervalArithmetic(const QString& op, const QVariant& a, const QVariant& b);

    // Whether the expression is a TIMESTAMP (one minus another is an interval, not days).
    bool isTimestamp(const Expr& e, Scope* scope);

    // EXTRACT, NUMTODSINTERVAL, NUMTOYMINTERVAL, TO_DSINTERVAL, TO_YMINTERVAL on the values held.
    std::optional<Value> intervalFunction(const Segment& call, Scope* scope);

    Value arithmetic(const QString& op, const QVariant& a, const QVariant& b);

    static QVariant boolean(int v); // -1 NULL

    int tri(const Value& v);

    static bool compared(const QString& op, int c);

    static qint64 wholeOf(const QVariant& v); // v holds a qint64

    // Whole-number arithmetic without values in between, for the loops' common case:
    // literals and variables holding integers, + - *, unary minus, and MOD and ABS (built-ins
    // the call site resolved to) of them. False when a node or a value is of another kind or a
    // result would overflow; what it evaluated has no effects, so the general path starts over.
    bool whole(const Expr& e, Scope* scope, qint64& out);

    Value eval(const Expr& e, Scope* scope);

    Value attribute(const Expr& e, Scope* scope);

    // Steps after a value: fields, elements, collection methods.
    Value applySteps(Value v, TypeP type, const Expr& e, size_t i, Scope* scope);

    Value elementOf(const Value& v, const TypeP& type, const Segment& seg, Scope* scope, TypeP& typeOut);

    // A method of a collection; `statement` when it stands as a statement of its own.
    Value collectionMethod(Value& v, const TypeP& type, const Segment& seg, Scope* scope, bool statement);
    // The error of an element `key` that a collection does not have.
    [[noreturn]] void missingElement(const CollectionData& c, const Type& type, const Key& key);

    Value evalPath(const Expr& e, Scope* scope);

    // The call site's resolution when it still holds.
    const CallSite* knownSite(const Expr& e);

    // A built-in function's value, computed here when its arguments are of the kinds it takes,
    // else through SQL. The arguments are evaluated once.
    Value builtinCall(const Expr& e, Builtin builtin, Scope* scope);

    void callStatement(const Expr& e, Scope* scope);

    // --- calls ----------------------------------------------------------------------------------

    // A name that is not a variable: a subprogram of the block, the package or the schema, a
    // package member, a built-in, a type's constructor.
    Value call(const Expr& e, Scope* scope, bool wantValue);

    std::optional<Value> sqlFunction(const Expr& e, Scope* scope);

    // A built-in function through SQL, on its evaluated arguments. The text is made once per
    // call site (and kinds of arguments) and the session's entry of it held there.
    Value sqlFunctionOf(const Expr& e, const std::vector<QVariant>& values);

    // The one value of a query on DUAL; the call site's entry of the text serves when it has one.
    std::optional<Value> sqlValue(const Expr& e, const QString& sql,
                                  const std::vector<qzdb::BindVariable>& binds);

    Value construct(const TypeP& t, const Segment& head, const Expr& e, Scope* scope);

    [[noreturn]] void wrongArguments(int pos, const QString& name);

    [[noreturn]] void raiseApplicationError(const Segment& head, Scope* scope);

    Value member(PackageInstance& p, const Expr& e, size_t i, Scope* scope, bool wantValue);

    static bool isPublic(const PackageInstance& p, const QString& name);

    // Chooses the overload the arguments fit (count, names, then kinds of the values).
    const SubprogramRef* choose(const std::vector<SubprogramRef>& candidates, const Segment& call,
                                const std::vector<Value>& values, const QString& name);

    // How well a value suits a declared parameter type (higher is better).
    int kindFits(const TypeRef& ref, const Value& v);

    // --- object types ---------------------------------------------------------------------------

    static int fieldIndex(const Type& type, const QString& name);

    // The body of an object type with its methods declared in a scope of their own; null
    // when the type has no body.
    PackageInstance* typeBody(const Type& type);

    // The methods of one name and kind an object type's body declares.
    std::vector<SubprogramRef> methods(const Type& type, const QString& name, Subprogram::Method kind);

    // Whether a call's arguments can fill a subprogram's parameters (by number and name).
    static bool fitsByCount(const Subprogram& sub, const Segment& call);

    // obj.method(...): a member method of the object's type with the object as SELF; a member
    // procedure's changes to SELF go back to `self` when `writeBack`.
    Value methodCall(Value& self, const TypeP& type, const Expr& e, size_t i, Scope* scope, bool wantValue,
                     bool writeBack);

    // TYPE.method(...): a static method.
    Value staticCall(const TypeP& type, const Expr& e, size_t i, Scope* scope, bool wantValue);

    Value invoke(const std::vector<SubprogramRef>& candidates, const Segment& call, const Expr& e,
                 size_t next, Scope* scope, bool wantValue, const QString& name);

    // --- stored units ---------------------------------------------------------------------------

    // A stored unit's key: what changes when it is compiled again.
    QString unitKey(qint64 id);

    std::shared_ptr<Unit> loadUnit(const ddl::Object& object, Unit::Kind kind);

    [[noreturn]] void invalidUnit(const ddl::Object& object);

    // An invalid unit about to run: compiled again, or the error of a unit that cannot run.
    std::optional<ddl::Object> compiledAgain(const ddl::Object& object);

    // Another schema's unit runs for its owner, the DBA, or those granted EXECUTE on it; to
    // anyone else it is not there (PLS-00201, ORA-00904 in SQL).
    bool mayExecute(const ddl::Object& unit);

    std::optional<SubprogramRef> storedSubprogram(const QString& owner, const QString& name, int pos);

    PackageInstance* package(const QString& owner, const QString& name, int pos, bool required);

    // --- packages in their own files ---------------------------------------------------------------

    // [OWNER.]PACKAGE.MEMBER[(arguments)] of a package of the registry; nothing for other names.
    // PKG.MEMBER of one of Oracle's packages; `assigned`: the value of "PKG.VARIABLE := value".
    std::optional<Value> builtinPackage(const Expr& e, Scope* scope, bool wantValue,
                                        const Value* assigned = nullptr);

    SampleSession& m_session;
    SessionState& m_state;
    qint64 m_memoryLimit; // what one value of the run may take, in bytes
    const std::vector<qzdb::BindVariable>& m_binds;
    int m_row;
    bool m_debug = false; // the session runs under a debug session
    // Blocks with handlers the running statement is inside, callers' blocks included.
    int m_handlersAround = 0;
    Frame* m_frame = nullptr;
    std::map<QString, QVariant> m_outBinds;
    std::map<QString, std::shared_ptr<CursorData>> m_cursorBinds;
    QString m_flowLabel;
    Value m_returnValue;
    bool m_hasReturnValue = false;
    // The object the next call's member method runs on (set just before the call).
    struct PendingSelf
    {
        Value* value = nullptr;
        TypeP type;
    } m_pendingSelf;
    Raised m_current; // the exception a handler runs for
    bool m_haveCurrent = false;
    qint64 m_sqlRowCount = 0;
    BulkResults m_bulk;         // the last FORALL's
    bool m_forallBinds = false; // a FORALL's statement takes its binds: a missing element is ORA-22160
    int m_sqlFound = -1;
    size_t m_pendingReturning = 0;
    // The binds of the last statement run, lent to the next (see runSql).
    std::vector<qzdb::BindVariable> m_spareBinds;
    const QStringList* m_updatedColumns = nullptr; // a trigger's: the columns its statement sets
    std::vector<Value>* m_pipe = nullptr;          // the rows of the pipelined function running
};

} // namespace sample::plsql::detail
