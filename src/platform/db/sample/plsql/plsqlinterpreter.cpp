#include "platform/db/sample/plsql/plsqlinterpreter.h"

#include "platform/db/sample/plsql/plsqlcollectionrows.h"
#include "platform/db/sample/plsql/plsqlobjecttypes.h"
#include "platform/db/sample/plsql/plsqltriggers.h"

#include "platform/db/sample/plsql/plsqlautonomous.h"
#include "platform/db/sample/plsql/plsqlbindvalue.h"
#include "platform/db/sample/plsql/plsqlbuiltins.h"
#include "platform/db/sample/plsql/plsqlbulk.h"
#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/plsql/plsqlnameresolution.h"
#include "platform/db/sample/plsql/plsqlpackages.h"
#include "platform/db/sample/plsql/plsqlsleep.h"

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
#include "platform/db/sample/scheduler/schedulerpackage.h"

#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <set>
#include <unordered_map>

namespace sample::plsql {

// --- values -------------------------------------------------------------------------------------

Type::Category Type::category() const
{
    if (m_category != Category::Unknown)
        return m_category;
    auto any = [&](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (base == QLatin1String(n))
                return true;
        return false;
    };
    if (kind != Kind::Scalar)
        m_category = Category::Other;
    else if (any({"INTEGER", "INT", "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "POSITIVE", "SIMPLE_INTEGER",
                  "SMALLINT"}) ||
             (base == QLatin1String("NUMBER") && precision > 0 && scale <= 0))
        m_category = Category::Integer;
    else if (any({"NUMBER", "FLOAT", "DECIMAL", "NUMERIC", "REAL", "DOUBLE"}) ||
             base.startsWith(QLatin1String("BINARY_")))
        m_category = Category::Number;
    else if (base.contains(QLatin1String("CHAR")) || base.endsWith(QLatin1String("CLOB")) ||
             any({"STRING", "LONG", "ROWID", "UROWID"}))
        m_category = Category::Text;
    else if (any({"DATE", "TIMESTAMP"}))
        m_category = Category::Date;
    else
        m_category = Category::Other;
    return m_category;
}

int RecordData::field(const QString& name) const
{
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<int>(i);
    return -1;
}

Value Value::copy() const
{
    Value v;
    v.scalar = scalar;
    v.cursor = cursor;
    if (record) {
        v.record = std::make_shared<RecordData>();
        v.record->names = record->names;
        for (const Value& f : record->values)
            v.record->values.push_back(f.copy());
    }
    if (collection) {
        v.collection = std::make_shared<CollectionData>();
        v.collection->type = collection->type;
        v.collection->atomicNull = collection->atomicNull;
        for (const auto& [k, item] : collection->items)
            v.collection->items.emplace(k, item.copy());
    }
    return v;
}

Value NewRecord(const TypeP& type)
{
    Value v;
    v.record = std::make_shared<RecordData>();
    for (const auto& [name, fieldType] : type->fields) {
        v.record->names.push_back(name);
        v.record->values.push_back(DefaultValue(fieldType));
    }
    return v;
}

Value DefaultValue(const TypeP& type)
{
    Value v;
    if (!type)
        return v;
    switch (type->kind) {
    case Type::Kind::Record:
        if (!type->object)
            v = NewRecord(type);
        break;
    case Type::Kind::Collection:
        v.collection = std::make_shared<CollectionData>();
        v.collection->type = type;
        v.collection->atomicNull = type->collection != Declaration::Collection::IndexBy;
        break;
    case Type::Kind::RefCursor:
        v.cursor = std::make_shared<CursorData>();
        break;
    default:
        break;
    }
    return v;
}

namespace {

// --- errors -------------------------------------------------------------------------------------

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

Raised oraRaised(int code, const QString& text)
{
    return Raised{code, QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text), 0, {}};
}

// ORA-04030 for a request of `bytes` the session cannot have.
Raised OutOfSessionMemory(qint64 bytes)
{
    return oraRaised(4030,
                     QStringLiteral("out of process memory when trying to allocate %1 bytes").arg(bytes));
}

// The longest VARCHAR2 of PL/SQL, and what an element of a collection takes at least.
constexpr qint64 kMaxPlsqlText = 32767;
constexpr qint64 kElementBytes = 64;

Raised valueError(const QString& detail)
{
    return oraRaised(6502, QStringLiteral("PL/SQL: numeric or value error") +
                               (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
}

struct Predefined
{
    const char* name;
    int code;
};
constexpr Predefined kPredefined[] = {{"NO_DATA_FOUND", 1403},
                                      {"TOO_MANY_ROWS", 1422},
                                      {"ZERO_DIVIDE", 1476},
                                      {"VALUE_ERROR", 6502},
                                      {"INVALID_NUMBER", 1722},
                                      {"DUP_VAL_ON_INDEX", 1},
                                      {"CURSOR_ALREADY_OPEN", 6511},
                                      {"INVALID_CURSOR", 1001},
                                      {"CASE_NOT_FOUND", 6592},
                                      {"SUBSCRIPT_BEYOND_COUNT", 6533},
                                      {"SUBSCRIPT_OUTSIDE_LIMIT", 6532},
                                      {"COLLECTION_IS_NULL", 6531},
                                      {"PROGRAM_ERROR", 6501},
                                      {"STORAGE_ERROR", 6500},
                                      {"LOGIN_DENIED", 1017},
                                      {"NOT_LOGGED_ON", 1012},
                                      {"TIMEOUT_ON_RESOURCE", 51},
                                      {"ROWTYPE_MISMATCH", 6504},
                                      {"ACCESS_INTO_NULL", 6530},
                                      {"SYS_INVALID_ROWID", 1410},
                                      {"SELF_IS_NULL", 30625}};

int predefinedCode(const QString& name)
{
    QString n = name;
    if (n.startsWith(QLatin1String("STANDARD.")))
        n = n.mid(9);
    for (const Predefined& p : kPredefined)
        if (n == QLatin1String(p.name))
            return p.code;
    return -1;
}

// --- conversions --------------------------------------------------------------------------------

bool isNumeric(const QVariant& v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int;
}

QVariant toNumber(const QVariant& v)
{
    if (!v.isValid() || isNumeric(v))
        return v.typeId() == QMetaType::Int ? QVariant(v.toLongLong()) : v;
    if (v.typeId() == QMetaType::QString) {
        try {
            return ParseOraNumber(v.toString().trimmed());
        } catch (const EDatabaseError&) {
            throw valueError(QStringLiteral("character to number conversion error"));
        }
    }
    if (v.typeId() == QMetaType::Bool)
        throw valueError(QString());
    throw valueError(QString());
}

// A double that is whole and fits becomes an integer, as the drivers carry numbers.
QVariant normalNumber(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QVariant(static_cast<qint64>(d));
    return QVariant(d);
}

} // namespace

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

void CallSiteFree::operator()(CallSite* site) const
{
    delete site;
}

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

// Each scope made has a serial of its own (never 0), by which a name's node remembers the
// variable it found from there.
namespace {
quint64 nextScopeSerial()
{
    static std::atomic<quint64> serials{0};
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}
} // namespace

struct Scope
{
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    const quint64 serial = nextScopeSerial();
    Scope* parent = nullptr;
    std::unordered_map<QString, Variable> vars;
    QHash<QString, TypeP> types;
    QHash<QString, ExceptionInfo> exceptions;
    QMultiHash<QString, SubprogramRef> subprograms;
    PackageInstance* package = nullptr;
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
    // The frames of the calls running, the outermost first (DBMS_DEBUG's stack).
    std::vector<Frame*> frames;
    bool debugServing = false;   // a debug session's request runs: no line events
    bool resetPackages = false;  // DBMS_SESSION.RESET_PACKAGE: the state goes when the call ends
    TransactionChain autonomous; // the sessions of the autonomous transactions running
};

namespace {

// --- the interpreter ----------------------------------------------------------------------------

// Definer's rights: while a stored unit runs, names resolve in its owner's schema and rights
// are its owner's (unless AUTHID CURRENT_USER); USER still names the user logged on.
class RunAs
{
public:
    RunAs(SampleSession& session, const Unit* unit)
        : m_context(session.context())
    {
        if (!unit || unit->owner.isEmpty() || unit->invokerRights || unit->owner == m_context.schema)
            return;
        m_saved = m_context;
        m_active = true;
        if (m_context.sessionUser.isEmpty())
            m_context.sessionUser = m_context.userName;
        m_context.schema = unit->owner;
        if (unit->owner != m_context.userName) {
            m_context.userName = unit->owner;
            m_context.sysdba = false;
            session.database().refreshRights(m_context);
        }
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
    }
    RunAs(const RunAs&) = delete;
    RunAs& operator=(const RunAs&) = delete;

private:
    SessionContext& m_context;
    struct Saved
    {
        QString userName, schema, sessionUser;
        bool isDba = false, dictionary = false, sysdba = false;
        Saved& operator=(const SessionContext& c)
        {
            userName = c.userName;
            schema = c.schema;
            sessionUser = c.sessionUser;
            isDba = c.isDba;
            dictionary = c.dictionary;
            sysdba = c.sysdba;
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
    TypeP type;
    QString bind; // a client bind
};

class Interpreter : public debug::Access
{
public:
    Interpreter(SampleSession& session, SessionState& state, const std::vector<qzdb::BindVariable>& binds,
                int row)
        : m_session(session)
        , m_state(state)
        , m_binds(binds)
        , m_row(row)
        , m_debug(debug::IsDebugging(session))
        , m_memoryLimit(session.database().knobs().sessionMemoryLimit)
    {
    }

    // --- what a debug session reads and changes while the target waits ------------------------

    int getValue(const QString& name, int frame, QString& value) override
    {
        Frame* f = frameAt(frame);
        if (!f)
            return debug::BogusFrame;
        QString base;
        std::vector<NamePart> parts;
        if (!splitDebugName(name, base, parts))
            return debug::NoSuchObject;
        Variable* v = f->scope ? findVar(f->scope, base) : nullptr;
        return v ? partText(v->value, parts, value) : debug::NoSuchObject;
    }

    int setValue(int frame, const QString& assignment) override
    {
        Frame* f = frameAt(frame);
        if (!f)
            return debug::BogusFrame;
        return f->scope ? assignFromDebugger(f->scope, assignment, {}) : debug::NoSuchObject;
    }

    int getPackageValue(int ns, const QString& owner, const QString& unit, const QString& name,
                        QString& value) override
    {
        const QString var = debugName(name);
        PackageInstance* p = debugPackage(ns, owner, unit, var);
        if (!p)
            return debug::NoSuchObject;
        auto it = p->scope.vars.find(var);
        return valueText(it->second.value, value);
    }

    int setPackageValue(int ns, const QString& owner, const QString& unit, const QString& assignment) override
    {
        const int assign = assignment.indexOf(QLatin1String(":="));
        if (assign <= 0)
            return debug::ValueMalformed;
        const QString var = debugName(assignment.left(assign).trimmed());
        PackageInstance* p = debugPackage(ns, owner, unit, var);
        if (!p)
            return debug::NoSuchObject;
        return assignFromDebugger(&p->scope, assignment, p);
    }

    bool isStatementLine(int line) override
    {
        const Unit* unit = m_state.frames.empty() ? nullptr : m_state.frames.back()->unit;
        if (!unit)
            return false;
        std::set<int> lines;
        statementLines(*unit, lines);
        return lines.count(line - m_state.frames.back()->lineOffset) > 0;
    }

    void runBlock(const Unit& unit, SampleSession::Result& result)
    {
        Frame frame{&unit, QString(), unit.block->pos};
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        Scope top;
        try {
            const Flow flow = runBlockIn(*unit.block, &top);
            (void)flow;
        } catch (Raised& r) {
            if (!r.compile)
                r.stack << QStringLiteral("ORA-06512: at line %1").arg(unit.lineOf(frame.pos));
            throw toError(r);
        }
        for (const auto& [name, value] : m_outBinds)
            result.outValues.emplace_back(name, value);
        // A REF CURSOR handed to an out bind: its rows go back as the call's result set.
        for (const qzdb::BindVariable& b : m_binds) {
            if (b.type != qzdb::OraType::Cursor || b.direction == qzdb::BindDirection::In)
                continue;
            auto it = m_cursorBinds.find(b.name.toUpper());
            if (it == m_cursorBinds.end() || !it->second->open)
                continue;
            CursorData& c = *it->second;
            result.columns = c.columns;
            result.rows.assign(c.rows.begin() + static_cast<qsizetype>(c.next), c.rows.end());
            c.open = false;
            break;
        }
    }

    // A stored function called by a SQL statement. NO_DATA_FOUND gives NULL, as on Oracle.
    QVariant callFromSql(const QString& owner, const QString& packageName, const QString& name,
                         const std::vector<QVariant>& args, const QStringList& names,
                         std::vector<std::vector<QVariant>>* rows = nullptr)
    {
        Unit unit;
        Frame frame{&unit, QString(), 0};
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        Scope scope;
        std::vector<SubprogramRef> subs;
        try {
            if (packageName.isEmpty()) {
                if (auto ref = storedSubprogram(owner, name, 0))
                    subs.push_back(*ref);
            } else if (PackageInstance* p = package(owner, packageName, 0, true)) {
                for (auto it = p->scope.subprograms.constFind(name);
                     it != p->scope.subprograms.constEnd() && it.key() == name; ++it)
                    subs.push_back(it.value());
            }
            if (subs.empty())
                throw oraRaised(904, QStringLiteral("\"%1\": invalid identifier").arg(name));
            Expr e;
            e.kind = ExprKind::Path;
            Segment call;
            call.name = name;
            call.hasArgs = true;
            for (const QVariant& v : args) {
                Arg a;
                a.name = names.value(static_cast<qsizetype>(call.args.size()));
                a.value = std::make_unique<Expr>();
                a.value->literal = v;
                call.args.push_back(std::move(a));
            }
            e.path.push_back(std::move(call));
            ++m_state.inQuery;
            struct Guard
            {
                int& n;
                ~Guard() { --n; }
            } guard{m_state.inQuery};
            const Value v = invoke(subs, e.path[0], e, 1, &scope, true, name);
            if (rows) {
                // TABLE(f(...)): each element a row, an object's attributes its columns.
                if (!v.collection)
                    throw oraRaised(902, QStringLiteral("invalid datatype"));
                *rows = CollectionRows(v);
                return QVariant();
            }
            if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
                throw oraRaised(902, QStringLiteral("invalid datatype"));
            return v.scalar;
        } catch (const Raised& r) {
            if (r.code == 1403 && !r.userId)
                return QVariant();
            // A call that does not compile, as SQL reports it: "ORA-06553: PLS-306: ...".
            static const QRegularExpression pls(QStringLiteral("PLS-0*(\\d+): ([^\\n]*)"));
            if (const auto m = pls.match(r.message); r.compile && m.hasMatch())
                throw EDatabaseError(
                    6553, QStringLiteral("ORA-06553: PLS-%1: %2").arg(m.captured(1), m.captured(2)));
            throw toError(r);
        }
    }

    // A trigger's action (or its WHEN condition) with the rows as records under their
    // REFERENCING names and INSERTING, UPDATING and DELETING set.
    void runTrigger(const Unit& unit, TriggerAction& action)
    {
        const QStringList* outerColumns = m_updatedColumns;
        m_updatedColumns = &action.updatedColumns;
        struct Restore
        {
            const QStringList*& slot;
            const QStringList* value;
            ~Restore() { slot = value; }
        } restore{m_updatedColumns, outerColumns};
        Frame frame{&unit, action.trigger, unit.block->pos};
        frame.lineOffset = action.lineOffset;
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        Scope top;
        auto boolean = [&](const QString& name, bool value) {
            Variable v;
            v.type = scalarType(QStringLiteral("BOOLEAN"));
            v.value.scalar = value;
            top.vars[name] = std::move(v);
        };
        boolean(QStringLiteral("INSERTING"), action.inserting);
        boolean(QStringLiteral("UPDATING"), action.updating);
        boolean(QStringLiteral("DELETING"), action.deleting);
        boolean(QStringLiteral("SYS$WHEN"), false);
        const TypeP rowType = action.newName.isEmpty() ? nullptr : recordOfColumns(action.columns);
        auto record = [&](const QString& name, const std::vector<QVariant>& values) {
            Variable v;
            v.type = rowType;
            v.value = DefaultValue(rowType);
            for (size_t i = 0; i < values.size() && i < rowType->fields.size(); ++i)
                v.value.record->values[i] = convert(Value{values[i], {}, {}, {}}, rowType->fields[i].second);
            top.vars[name] = std::move(v);
        };
        if (rowType) {
            record(action.oldName, action.oldValues);
            record(action.newName, action.newValues);
        }
        try {
            runBlockIn(*unit.block, &top);
        } catch (Raised& r) {
            if (!r.compile)
                r.stack << QStringLiteral("ORA-06512: at \"%1\", line %2")
                               .arg(action.trigger)
                               .arg(unit.lineOf(frame.pos));
            r.stack
                << QStringLiteral("ORA-04088: error during execution of trigger '%1'").arg(action.trigger);
            throw toError(r);
        }
        const Value& when = top.vars[QStringLiteral("SYS$WHEN")].value;
        action.when = when.scalar.typeId() == QMetaType::Bool && when.scalar.toBool();
        if (rowType) {
            const Value& row = top.vars[action.newName].value;
            for (size_t i = 0; i < action.newValues.size() && row.record && i < row.record->values.size();
                 ++i)
                action.newValues[i] = row.record->values[i].scalar;
        }
    }

    static EDatabaseError toError(const Raised& r)
    {
        QString text = r.message;
        int code = r.code;
        if (r.userId && r.code == 1) {
            code = 6510;
            text = QStringLiteral("ORA-06510: PL/SQL: unhandled user-defined exception");
        }
        for (const QString& line : r.stack)
            text += QLatin1Char('\n') + line;
        return EDatabaseError(code, text);
    }

private:
    // --- the debugger's view ------------------------------------------------------------------

    // A line reached, or an exception raised at the statement running.
    void debugEvent(int pos, bool exception)
    {
        debug::Location where;
        const Unit* unit = m_frame->unit;
        where.line = unit ? unit->lineOf(pos) + m_frame->lineOffset : 0;
        where.exception = exception;
        where.depth = static_cast<int>(m_state.frames.size());
        where.interpreterDepth = std::max(1, m_state.depth);
        if (unit && !unit->name.isEmpty()) {
            where.owner = unit->owner;
            where.name = unit->name;
            where.ns =
                unit->kind == Unit::Kind::PackageBody ? debug::NamespaceBody : debug::NamespaceTopLevel;
        } else if (!m_frame->name.isEmpty()) {
            // A trigger: "OWNER"."NAME" or OWNER.NAME.
            QString name = m_frame->name;
            name.remove(QLatin1Char('"'));
            const int dot = static_cast<int>(name.lastIndexOf(QLatin1Char('.')));
            where.owner = dot > 0 ? name.left(dot) : QString();
            where.name = name.mid(dot + 1);
            where.ns = debug::NamespaceTrigger;
        }
        debug::LineEvent(m_session, where, *this);
    }

    // Frame 0 is the one running; 1 and up count from the outermost block, as the stack depth.
    Frame* frameAt(int frame)
    {
        const int count = static_cast<int>(m_state.frames.size());
        if (frame == 0 && count > 0)
            return m_state.frames.back();
        if (frame < 1 || frame > count)
            return nullptr;
        return m_state.frames[static_cast<size_t>(frame - 1)];
    }

    static QString debugName(const QString& name)
    {
        const QString n = name.trimmed();
        if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
            return n.mid(1, n.size() - 2);
        return n.toUpper();
    }

    int valueText(const Value& v, QString& value)
    {
        if (v.collection)
            return debug::IndexedTable;
        if (v.record || v.cursor)
            return debug::UnknownType;
        if (!v.scalar.isValid() || v.scalar.isNull())
            return debug::NullValue;
        if (v.scalar.typeId() == QMetaType::Bool)
            value = v.scalar.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        else
            value = textOf(v.scalar);
        return debug::Success;
    }

    // A part of a variable's name as a debug session gives it: ".field" (or ".COUNT") or
    // "(index)".
    struct NamePart
    {
        bool index = false;
        QString text;
    };

    // "name", "rec.field", "coll(i)", "coll.COUNT" and their mixtures; false for other text.
    static bool splitDebugName(const QString& name, QString& base, std::vector<NamePart>& parts)
    {
        const QString n = name.trimmed();
        qsizetype i = 0;
        const auto identifier = [&](QString& out) {
            if (i < n.size() && n.at(i) == QLatin1Char('"')) {
                const qsizetype end = n.indexOf(QLatin1Char('"'), i + 1);
                if (end < 0)
                    return false;
                out = n.mid(i + 1, end - i - 1);
                i = end + 1;
                return !out.isEmpty();
            }
            const qsizetype start = i;
            while (i < n.size() && (n.at(i).isLetterOrNumber() || n.at(i) == QLatin1Char('_') ||
                                    n.at(i) == QLatin1Char('$') || n.at(i) == QLatin1Char('#')))
                ++i;
            out = n.mid(start, i - start).toUpper();
            return !out.isEmpty();
        };
        if (!identifier(base))
            return false;
        while (i < n.size()) {
            NamePart part;
            if (n.at(i) == QLatin1Char('.')) {
                ++i;
                if (!identifier(part.text))
                    return false;
            } else if (n.at(i) == QLatin1Char('(')) {
                const qsizetype end = n.indexOf(QLatin1Char(')'), i + 1);
                if (end < 0)
                    return false;
                part.index = true;
                part.text = n.mid(i + 1, end - i - 1).trimmed();
                if (part.text.size() >= 2 && part.text.startsWith(QLatin1Char('\'')) &&
                    part.text.endsWith(QLatin1Char('\'')))
                    part.text = part.text.mid(1, part.text.size() - 2)
                                    .replace(QStringLiteral("''"), QStringLiteral("'"));
                i = end + 1;
            } else {
                return false;
            }
            parts.push_back(part);
        }
        return true;
    }

    // The text of the part of a value the name parts lead to.
    int partText(const Value& root, const std::vector<NamePart>& parts, QString& value)
    {
        const Value* v = &root;
        for (size_t p = 0; p < parts.size(); ++p) {
            const NamePart& part = parts[p];
            if (!part.index && v->collection && part.text == QLatin1String("COUNT") &&
                p + 1 == parts.size()) {
                if (v->collection->atomicNull)
                    return debug::NullValue;
                value = QString::number(v->collection->items.size());
                return debug::Success;
            }
            if (!part.index && v->record) {
                const int field = v->record->field(part.text);
                if (field < 0)
                    return debug::NoSuchObject;
                v = &v->record->values[static_cast<size_t>(field)];
                continue;
            }
            if (part.index && v->collection) {
                Key key;
                const bool text = v->collection->type && v->collection->type->stringKey;
                bool ok = true;
                if (text)
                    key.text = part.text;
                else
                    key.number = part.text.toLongLong(&ok);
                if (!ok)
                    return debug::ValueMalformed;
                auto it = v->collection->items.find(key);
                if (it == v->collection->items.end())
                    return debug::NoSuchObject;
                v = &it->second;
                continue;
            }
            return debug::NoSuchObject;
        }
        return valueText(*v, value);
    }

    PackageInstance* debugPackage(int ns, const QString& owner, const QString& unit, const QString& var)
    {
        if (ns != debug::NamespaceTopLevel && ns != debug::NamespaceBody)
            return nullptr;
        const QString schema = owner.isEmpty() ? m_session.context().schema : debugName(owner);
        auto it = m_state.packages.find(schema + QLatin1Char('.') + debugName(unit));
        if (it == m_state.packages.end() || !it->second->ready)
            return nullptr;
        PackageInstance* p = it->second.get();
        if (p->scope.vars.find(var) == p->scope.vars.end())
            return nullptr;
        if (ns == debug::NamespaceTopLevel && !isPublic(*p, var))
            return nullptr;
        return p;
    }

    // "name := expression;" run in a frame's scope, with DBMS_DEBUG's codes for what fails.
    int assignFromDebugger(Scope* scope, const QString& assignment, PackageInstance* package)
    {
        const int assign = assignment.indexOf(QLatin1String(":="));
        if (assign <= 0)
            return debug::ValueMalformed;
        Variable* v = package ? &package->scope.vars[debugName(assignment.left(assign).trimmed())]
                              : findVar(scope, debugName(assignment.left(assign).trimmed()));
        if (!v)
            return debug::NoSuchObject;
        if (v->value.collection || v->value.record || v->value.cursor)
            return debug::NameIncomplete;
        if (v->constant)
            return debug::Unimplemented;
        QString expression = assignment.mid(assign + 2).trimmed();
        if (expression.endsWith(QLatin1Char(';')))
            expression.chop(1);
        std::shared_ptr<Unit> parsed;
        try {
            parsed =
                ParseUnit(QStringLiteral("BEGIN SYS$DEBUG := %1; END;").arg(expression), Unit::Kind::Block);
        } catch (const EDatabaseError&) {
            return debug::ValueMalformed;
        }
        if (!parsed->block || parsed->block->body.size() != 1 ||
            parsed->block->body[0]->kind != StmtKind::Assign)
            return debug::ValueMalformed;
        m_state.debugServing = true;
        struct Serving
        {
            bool& flag;
            ~Serving() { flag = false; }
        } serving{m_state.debugServing};
        Frame* frame = m_frame;
        try {
            Value value = convert(eval(*parsed->block->body[0]->value, scope), v->type);
            m_frame = frame;
            if (v->notNull && value.isNull())
                return debug::IllegalNull;
            v->value = std::move(value);
        } catch (const Raised&) {
            m_frame = frame;
            return debug::IllegalValue;
        } catch (const EDatabaseError&) {
            m_frame = frame;
            return debug::IllegalValue;
        }
        return debug::Success;
    }

    static void statementLines(const Unit& unit, std::set<int>& lines)
    {
        auto block = [&](const Block* b, auto& self) -> void {
            if (!b)
                return;
            for (const Declaration& d : b->declarations)
                if (d.subprogram)
                    self(d.subprogram->block.get(), self);
            for (const StmtP& s : b->body)
                stmtLines(unit, *s, lines, self);
            for (const ExceptionHandler& h : b->handlers)
                for (const StmtP& s : h.body)
                    stmtLines(unit, *s, lines, self);
        };
        block(unit.block.get(), block);
        if (unit.subprogram)
            block(unit.subprogram->block.get(), block);
        for (const Declaration& d : unit.declarations)
            if (d.subprogram)
                block(d.subprogram->block.get(), block);
    }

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
    Variable* findHead(const Expr& e, Scope* scope)
    {
        if (!scope)
            return findVar(scope, e.path[0].name);
        if (e.lookupScope == scope->serial)
            return e.lookupVariable;
        Variable* v = findVar(scope, e.path[0].name);
        e.lookupScope = scope->serial;
        e.lookupVariable = v;
        return v;
    }

    Variable* findVar(Scope* scope, const QString& name)
    {
        for (Scope* s = scope; s; s = s->parent) {
            auto it = s->vars.find(name);
            if (it != s->vars.end())
                return &it->second;
        }
        return nullptr;
    }

    TypeP findType(Scope* scope, const QString& name)
    {
        for (Scope* s = scope; s; s = s->parent) {
            auto it = s->types.constFind(name);
            if (it != s->types.constEnd())
                return *it;
        }
        return nullptr;
    }

    std::vector<SubprogramRef> findSubprograms(Scope* scope, const QString& name)
    {
        for (Scope* s = scope; s; s = s->parent) {
            if (s->subprograms.contains(name)) {
                std::vector<SubprogramRef> list;
                for (auto it = s->subprograms.constFind(name);
                     it != s->subprograms.constEnd() && it.key() == name; ++it)
                    list.push_back(it.value());
                return list;
            }
        }
        return {};
    }

    [[noreturn]] void undeclared(const QString& name, int pos)
    {
        const QString& src = m_frame->unit->source;
        Raised r =
            oraRaised(6550, LineAndColumn(src, pos) +
                                QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name) +
                                QStringLiteral("\nORA-06550: ") + LineAndColumn(src, m_frame->pos) +
                                QStringLiteral("PL/SQL: Statement ignored"));
        r.compile = true;
        throw r;
    }

    [[noreturn]] void compileError(int pos, const QString& message)
    {
        const QString& src = m_frame->unit->source;
        Raised r = oraRaised(6550, LineAndColumn(src, pos) + message + QStringLiteral("\nORA-06550: ") +
                                       LineAndColumn(src, m_frame->pos) +
                                       QStringLiteral("PL/SQL: Statement ignored"));
        r.compile = true;
        throw r;
    }

    [[noreturn]] void unsupported(const QString& what)
    {
        throw Raised{3001,
                     QStringLiteral("ORA-03001: unimplemented feature (sample database: %1)").arg(what),
                     0,
                     {},
                     true};
    }

    // --- types ----------------------------------------------------------------------------------

    TypeP scalarType(const QString& base, int length = -1, int precision = -1, int scale = -1)
    {
        auto t = std::make_shared<Type>();
        t->kind = base == QLatin1String("BOOLEAN")         ? Type::Kind::Boolean
                  : base == QLatin1String("SYS_REFCURSOR") ? Type::Kind::RefCursor
                                                           : Type::Kind::Scalar;
        t->base = base;
        t->name = base;
        t->length = length;
        t->precision = precision;
        t->scale = scale;
        return t;
    }

    // A type of the schema: an object type as a record of its attributes, a collection type
    // as a nested table or VARRAY of its element. Null when there is none of that name.
    TypeP schemaType(const QString& owner, const QString& name, int depth)
    {
        sqlite3* db = m_session.connection();
        const auto object = ddl::FindObject(db, owner, name, {QStringLiteral("TYPE")});
        if (!object || depth > 8)
            return nullptr;
        auto t = std::make_shared<Type>();
        t->name = object->name;
        t->owner = object->owner;
        ddl::Sql collection(db,
                            QStringLiteral("SELECT COLL_TYPE, UPPER_BOUND, ELEM_TYPE FROM \"SYS$COLLTYPE\" "
                                           "WHERE OBJ_ID = ?"));
        collection.bind(1, object->id);
        if (collection.step()) {
            t->kind = Type::Kind::Collection;
            const bool varray = collection.text(0) == QLatin1String("VARYING ARRAY");
            t->collection = varray ? Declaration::Collection::Varray : Declaration::Collection::Nested;
            t->limit = varray ? static_cast<int>(collection.integer(1)) : 0;
            t->element = declaredType(object->owner, collection.text(2), depth);
            return t;
        }
        t->kind = Type::Kind::Record;
        t->object = true;
        ddl::Sql attributes(
            db, QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE FROM \"SYS$TYPEATTR\" WHERE OBJ_ID = ? "
                               "ORDER BY ATTR_NO"));
        attributes.bind(1, object->id);
        while (attributes.step())
            t->fields.emplace_back(attributes.text(0),
                                   declaredType(object->owner, attributes.text(1), depth));
        return t;
    }

    // An attribute's or element's type as its type declares it: NUMBER(5,2), VARCHAR2(10 CHAR),
    // another type of the schema.
    TypeP declaredType(const QString& owner, const QString& text, int depth)
    {
        static const QRegularExpression shape(
            QStringLiteral("^\\s*([A-Za-z0-9_$#\".]+(?:\\s+[A-Za-z]+)*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?"
                           "\\d+))?[^)]*\\))?\\s*$"));
        const auto m = shape.match(text);
        const QString base = (m.hasMatch() ? m.captured(1) : text).trimmed().toUpper();
        const QStringList parts = QString(base).remove(QLatin1Char('"')).split(QLatin1Char('.'));
        if (TypeP t = schemaType(parts.size() == 2 ? parts[0] : owner, parts.last(), depth + 1))
            return t;
        const int size = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
        const bool numeric = base == QLatin1String("NUMBER") || base == QLatin1String("FLOAT");
        return scalarType(base, numeric ? -1 : size, numeric ? size : -1,
                          numeric && !m.captured(3).isEmpty() ? m.captured(3).toInt()
                                                              : (numeric && size > 0 ? 0 : -1));
    }

    TypeP typeOfColumn(const qzdb::ColumnInfo& c)
    {
        QString base = c.typeName.section(QLatin1Char('('), 0, 0);
        if (base.isEmpty())
            base = QStringLiteral("VARCHAR2");
        const bool text = qzdb::isCharacterType(c.type);
        return scalarType(base, text ? (c.charLength > 0 ? c.charLength : c.byteSize) : -1,
                          c.type == qzdb::OraType::Number && c.precision > 0 ? c.precision : -1,
                          c.type == qzdb::OraType::Number && c.precision > 0 ? c.scale : -1);
    }

    TypeP recordOfColumns(const std::vector<qzdb::ColumnInfo>& columns)
    {
        auto t = std::make_shared<Type>();
        t->kind = Type::Kind::Record;
        for (const qzdb::ColumnInfo& c : columns)
            t->fields.emplace_back(c.name, typeOfColumn(c));
        return t;
    }

    std::vector<qzdb::ColumnInfo> describeQuery(const QString& sql)
    {
        try {
            return m_session.translate(sql)->columns;
        } catch (const EDatabaseError& e) {
            throw Raised{e.errorCode(), e.message(), 0, {}};
        }
    }

    static QString quoted(const QStringList& path)
    {
        QStringList parts;
        for (const QString& p : path)
            parts << SqliteQuote(p);
        return parts.join(QLatin1Char('.'));
    }

    // SYS.SCHEDULER$_STEP_TYPE (a step's name and state) and SYS.SCHEDULER$_STEP_TYPE_LIST (a
    // nested table of them), which RUN_CHAIN takes to start a chain in the middle.
    TypeP schedulerStepType(const QString& name)
    {
        static const TypeP step = [] {
            auto t = std::make_shared<Type>();
            t->kind = Type::Kind::Record;
            t->name = QStringLiteral("SCHEDULER$_STEP_TYPE");
            for (const char* field : {"STEP_NAME", "STEP_TYPE"}) {
                auto f = std::make_shared<Type>();
                f->base = QStringLiteral("VARCHAR2");
                f->name = f->base;
                f->length = 261;
                t->fields.emplace_back(QString::fromLatin1(field), f);
            }
            return TypeP(t);
        }();
        static const TypeP list = [] {
            auto t = std::make_shared<Type>();
            t->kind = Type::Kind::Collection;
            t->name = QStringLiteral("SCHEDULER$_STEP_TYPE_LIST");
            t->collection = Declaration::Collection::Nested;
            t->element = step;
            return TypeP(t);
        }();
        if (name == QLatin1String("SCHEDULER$_STEP_TYPE"))
            return step;
        if (name == QLatin1String("SCHEDULER$_STEP_TYPE_LIST"))
            return list;
        return nullptr;
    }

    // SYS.SCHEDULER$_STEP_TYPE(name, state) and SYS.SCHEDULER$_STEP_TYPE_LIST(step, ...).
    std::optional<Value> constructSchedulerStep(const Expr& e, Scope* scope)
    {
        if (e.path.size() != 2 || e.path[0].name != QLatin1String("SYS") || e.path[0].hasArgs ||
            !e.path[1].hasArgs)
            return std::nullopt;
        const TypeP t = schedulerStepType(e.path[1].name);
        if (!t)
            return std::nullopt;
        const Segment& seg = e.path[1];
        Value v = t->kind == Type::Kind::Record ? NewRecord(t) : DefaultValue(t);
        if (t->kind == Type::Kind::Record) {
            if (seg.args.size() != t->fields.size())
                wrongArguments(seg.pos, seg.name);
            for (size_t i = 0; i < seg.args.size(); ++i)
                v.record->values[i] = convert(eval(*seg.args[i].value, scope), t->fields[i].second);
            return v;
        }
        v.collection->atomicNull = false;
        qint64 k = 0;
        for (const Arg& a : seg.args)
            v.collection->items.emplace(Key{++k, {}}, convert(eval(*a.value, scope), t->element));
        return v;
    }

    TypeP resolveType(const TypeRef& ref, Scope* scope)
    {
        switch (ref.kind) {
        case TypeRef::Kind::Scalar:
            return scalarType(ref.base, ref.length, ref.precision, ref.scale);
        case TypeRef::Kind::Named: {
            if (ref.path.size() == 1)
                if (TypeP t = findType(scope, ref.path[0]))
                    return t;
            if (ref.path.size() == 2)
                if (PackageInstance* p = package(m_session.context().schema, ref.path[0], ref.pos, false))
                    if (TypeP t = p->scope.types.value(ref.path[1]))
                        return t;
            if (ref.path.size() == 3)
                if (PackageInstance* p = package(ref.path[0], ref.path[1], ref.pos, false))
                    if (TypeP t = p->scope.types.value(ref.path[2]))
                        return t;
            if (ref.path.size() == 2 && ref.path[0] == QLatin1String("SYS"))
                if (TypeP t = schedulerStepType(ref.path[1]))
                    return t;
            if (ref.path.size() <= 2)
                if (TypeP t = schemaType(ref.path.size() == 2 ? ref.path[0] : m_session.context().schema,
                                         ref.path.last(), 0))
                    return t;
            undeclared(ref.path.join(QLatin1Char('.')), ref.pos);
        }
        case TypeRef::Kind::TypeOf: {
            // variable%TYPE, record.field%TYPE, table.column%TYPE, schema.table.column%TYPE
            if (Variable* v = findVar(scope, ref.path[0])) {
                TypeP t = v->type;
                for (int i = 1; i < ref.path.size() && t; ++i) {
                    TypeP next;
                    for (const auto& [name, ft] : t->fields)
                        if (name == ref.path[i])
                            next = ft;
                    t = next;
                }
                if (t)
                    return t;
            }
            if (ref.path.size() == 2)
                if (PackageInstance* p = package(m_session.context().schema, ref.path[0], ref.pos, false)) {
                    auto it = p->scope.vars.find(ref.path[1]);
                    if (it != p->scope.vars.end())
                        return it->second.type;
                }
            if (ref.path.size() >= 2) {
                const QStringList table = ref.path.mid(0, ref.path.size() - 1);
                try {
                    const auto columns = m_session
                                             .translate(QStringLiteral("SELECT %1 FROM %2")
                                                            .arg(SqliteQuote(ref.path.last()), quoted(table)))
                                             ->columns;
                    if (!columns.empty())
                        return typeOfColumn(columns.front());
                } catch (const EDatabaseError&) {
                }
            }
            undeclared(ref.path.join(QLatin1Char('.')), ref.pos);
        }
        case TypeRef::Kind::RowTypeOf: {
            if (ref.path.size() == 1)
                if (Variable* v = findVar(scope, ref.path[0]); v && v->cursor) {
                    const QString sql = cursorSql(*v->cursor, scope);
                    auto t = recordOfColumns(describeQuery(sql));
                    return t;
                }
            try {
                auto t = recordOfColumns(
                    m_session.translate(QStringLiteral("SELECT * FROM %1").arg(quoted(ref.path)))->columns);
                return t;
            } catch (const EDatabaseError&) {
            }
            undeclared(ref.path.join(QLatin1Char('.')), ref.pos);
        }
        }
        return nullptr;
    }

    // --- declarations ---------------------------------------------------------------------------

    void declare(const std::vector<Declaration>& list, Scope* scope, const Unit* unit,
                 const QString& unitName)
    {
        for (const Declaration& d : list) {
            m_frame->pos = d.pos;
            switch (d.kind) {
            case Declaration::Kind::Variable:
            case Declaration::Kind::Constant: {
                Variable v;
                v.type = resolveType(d.type, scope);
                v.constant = d.kind == Declaration::Kind::Constant;
                v.notNull = d.notNull;
                v.value = DefaultValue(v.type);
                if (d.value)
                    v.value = convert(eval(*d.value, scope), v.type);
                if ((v.notNull || v.constant) && !d.value)
                    compileError(d.pos, QStringLiteral("PLS-00218: a variable declared NOT NULL must have an "
                                                       "initialization assignment"));
                if (scope->package)
                    scope->package->hasState = true;
                scope->vars[d.name] = std::move(v);
                break;
            }
            case Declaration::Kind::Exception: {
                ExceptionInfo e;
                e.id = m_state.nextExceptionId++;
                scope->exceptions.insert(d.name, e);
                break;
            }
            case Declaration::Kind::Pragma:
                if (!d.name.isEmpty() && d.code != 0) {
                    auto it = scope->exceptions.find(d.name);
                    if (it == scope->exceptions.end())
                        undeclared(d.name, d.pos);
                    it->code = d.code < 0 ? -d.code : d.code;
                    if (d.code == 100)
                        it->code = 1403;
                }
                break;
            case Declaration::Kind::Cursor: {
                Variable v;
                v.cursor = &d;
                v.value.cursor = std::make_shared<CursorData>();
                scope->vars[d.name] = std::move(v);
                break;
            }
            case Declaration::Kind::RecordType: {
                auto t = std::make_shared<Type>();
                t->kind = Type::Kind::Record;
                t->name = d.name;
                for (const auto& [name, ref] : d.fields)
                    t->fields.emplace_back(name, resolveType(ref, scope));
                scope->types.insert(d.name, t);
                break;
            }
            case Declaration::Kind::CollectionType: {
                auto t = std::make_shared<Type>();
                t->kind = Type::Kind::Collection;
                t->name = d.name;
                t->element = resolveType(d.type, scope);
                t->collection = d.collection;
                t->stringKey = d.stringKey;
                t->limit = d.limit;
                scope->types.insert(d.name, t);
                break;
            }
            case Declaration::Kind::RefCursorType: {
                auto t = scalarType(QStringLiteral("SYS_REFCURSOR"));
                scope->types.insert(d.name, t);
                break;
            }
            case Declaration::Kind::Subtype:
                scope->types.insert(d.name, resolveType(d.type, scope));
                break;
            case Declaration::Kind::Subprogram: {
                // A body replaces the declaration of the same signature made before it.
                auto range = scope->subprograms.equal_range(d.name);
                bool replaced = false;
                for (auto it = range.first; it != range.second; ++it) {
                    if (!it->sub->block && it->sub->parameters.size() == d.subprogram->parameters.size() &&
                        it->sub->function == d.subprogram->function) {
                        bool same = true;
                        for (size_t i = 0; i < it->sub->parameters.size(); ++i)
                            same = same && it->sub->parameters[i].name == d.subprogram->parameters[i].name;
                        if (same && d.subprogram->block) {
                            it->sub = d.subprogram;
                            it->unit = unit;
                            it->unitName = unitName;
                            replaced = true;
                            break;
                        }
                    }
                }
                if (!replaced)
                    scope->subprograms.insert(d.name, SubprogramRef{d.subprogram, scope, unit, unitName});
                break;
            }
            case Declaration::Kind::Unsupported:
                unsupported(d.what);
            }
        }
    }

    // --- blocks and statements ------------------------------------------------------------------

    Flow runBlockIn(const Block& block, Scope* parent)
    {
        if (block.autonomousPos >= 0)
            return autonomousBlock(block, parent);
        return runBlockHere(block, parent);
    }

    // A block of PRAGMA AUTONOMOUS_TRANSACTION, run by a runner of its own on the
    // transaction's session; the caller's scopes, frames and package state serve it as they
    // are. Transaction control is its own, in a trigger or a query's function too.
    Flow autonomousBlock(const Block& block, Scope* parent)
    {
        std::optional<AutonomousTransaction> transaction;
        guard([&] { transaction.emplace(m_session, m_state.autonomous, m_session.commandState().plsql); });
        struct Levels
        {
            SessionState& state;
            int inTrigger = std::exchange(state.inTrigger, 0);
            int inQuery = std::exchange(state.inQuery, 0);
            ~Levels()
            {
                state.inTrigger = inTrigger;
                state.inQuery = inQuery;
            }
        } levels{m_state};
        Interpreter inner(transaction->session(), m_state, m_binds, m_row);
        inner.m_frame = m_frame;
        inner.m_pipe = m_pipe;
        inner.m_updatedColumns = m_updatedColumns;
        const Flow flow = inner.runBlockHere(block, parent);
        m_returnValue = std::move(inner.m_returnValue);
        m_hasReturnValue = inner.m_hasReturnValue;
        m_flowLabel = inner.m_flowLabel;
        for (auto& [name, value] : inner.m_outBinds)
            m_outBinds[name] = std::move(value);
        for (auto& [name, cursor] : inner.m_cursorBinds)
            m_cursorBinds[name] = std::move(cursor);
        m_frame->pos = block.endKeywordPos;
        guard([&] { transaction->finish(); });
        return flow;
    }

    Flow runBlockHere(const Block& block, Scope* parent)
    {
        Scope scope;
        scope.parent = parent;
        scope.package = nullptr;
        try {
            declare(block.declarations, &scope, m_frame->unit, m_frame->name);
            const Flow flow = runList(block.body, &scope);
            return flow;
        } catch (Raised& r) {
            if (m_debug && !m_state.debugServing && !r.compile && !r.debugged) {
                // The statement's inner scopes are gone: the debugger sees the block's.
                r.debugged = true;
                m_frame->scope = &scope;
                debugEvent(m_frame->pos, true);
            }
            if (block.handlers.empty())
                throw;
            // Handlers see the block's scope: an error raised in the declarations goes to the
            // enclosing block instead (as Oracle does), which the caller's handlers take.
            const ExceptionHandler* handler = findHandler(block.handlers, r, &scope);
            if (!handler)
                throw;
            Raised saved = m_current;
            m_current = r;
            m_current.stack.clear();
            m_haveCurrent = true;
            const Flow flow = runList(handler->body, &scope);
            m_current = saved;
            return flow;
        }
    }

    const ExceptionHandler* findHandler(const std::vector<ExceptionHandler>& handlers, const Raised& r,
                                        Scope* scope)
    {
        for (const ExceptionHandler& h : handlers)
            for (const QString& name : h.names) {
                if (name == QLatin1String("OTHERS"))
                    return &h;
                if (matches(name, r, scope))
                    return &h;
            }
        return nullptr;
    }

    bool matches(const QString& name, const Raised& r, Scope* scope)
    {
        if (const ExceptionInfo* e = findException(scope, name))
            return (e->id && e->id == r.userId) || (e->code && e->code == r.code && !r.userId) ||
                   (e->code && r.userId == 0 && e->code == r.code);
        const int code = predefinedCode(name);
        return code >= 0 && code == r.code && !r.userId;
    }

    const ExceptionInfo* findException(Scope* scope, const QString& name)
    {
        const int dot = static_cast<int>(name.indexOf(QLatin1Char('.')));
        if (dot > 0) {
            if (PackageInstance* p =
                    package(m_session.context().schema, name.left(dot), m_frame->pos, false)) {
                auto it = p->scope.exceptions.constFind(name.mid(dot + 1));
                if (it != p->scope.exceptions.constEnd())
                    return &*it;
            }
            return nullptr;
        }
        for (Scope* s = scope; s; s = s->parent) {
            auto it = s->exceptions.constFind(name);
            if (it != s->exceptions.constEnd())
                return &*it;
        }
        return nullptr;
    }

    Flow runList(const std::vector<StmtP>& list, Scope* scope)
    {
        for (const StmtP& s : list) {
            const Flow flow = run(*s, scope);
            if (flow != Flow::Normal)
                return flow;
        }
        return Flow::Normal;
    }

    bool truth(const Value& v)
    {
        if (!v.scalar.isValid())
            return false;
        if (v.scalar.typeId() != QMetaType::Bool)
            compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
        return v.scalar.toBool();
    }

    // EXIT/CONTINUE leaving the loop named (or the innermost one).
    bool loopControl(Flow flow, const QString& label, bool& stop)
    {
        stop = false;
        if (flow == Flow::Normal)
            return false;
        if (flow == Flow::Return) {
            stop = true;
            return true;
        }
        if (!m_flowLabel.isEmpty() && m_flowLabel != label) {
            stop = true; // for an outer loop
            return true;
        }
        m_flowLabel.clear();
        stop = flow == Flow::Exit;
        return true;
    }

    Flow run(const Stmt& s, Scope* scope)
    {
        m_frame->pos = s.pos;
        m_frame->scope = scope;
        // An autonomous transaction's session: a kill or a cancel comes to the client's.
        SampleSession& client = m_state.autonomous.empty() ? m_session : *m_state.autonomous.front();
        if (m_session.killed() || client.killed())
            throw oraRaised(28, QStringLiteral("your session has been killed"));
        if (m_session.callBroken() || (&client != &m_session && client.callBroken()))
            throw oraRaised(1013, QStringLiteral("user requested cancel of current operation"));
        if (m_debug && !m_state.debugServing)
            debugEvent(s.pos, false);
        switch (s.kind) {
        case StmtKind::Null:
            return Flow::Normal;
        case StmtKind::Assign: {
            // A whole number into a NUMBER or integer variable that takes it as it is.
            const Expr& target = *s.target;
            qint64 x = 0;
            if (target.kind == ExprKind::Path && target.path.size() == 1 && !target.path[0].hasArgs &&
                whole(*s.value, scope, x)) {
                Variable* var = findHead(target, scope);
                const Type* type = var ? var->type.get() : nullptr;
                if (type && !var->constant && type->kind == Type::Kind::Scalar && type->isNumber() &&
                    type->precision <= 0 && type->scale >= -1) {
                    var->value.scalar = QVariant::fromValue<qlonglong>(x);
                    return Flow::Normal;
                }
                assign(target, scalar(QVariant::fromValue<qlonglong>(x)), scope);
                return Flow::Normal;
            }
            Value v = eval(*s.value, scope);
            assign(*s.target, std::move(v), scope);
            return Flow::Normal;
        }
        case StmtKind::Call:
            callStatement(*s.value, scope);
            return Flow::Normal;
        case StmtKind::If:
            for (size_t i = 0; i < s.conditions.size(); ++i)
                if (truth(eval(*s.conditions[i], scope)))
                    return runList(s.branches[i], scope);
            if (s.hasElse)
                return runList(s.branches.back(), scope);
            return Flow::Normal;
        case StmtKind::Case: {
            Value operand;
            if (s.caseOperand)
                operand = eval(*s.caseOperand, scope);
            for (size_t i = 0; i < s.conditions.size(); ++i) {
                const Value w = eval(*s.conditions[i], scope);
                const bool hit = s.caseOperand ? compare(operand.scalar, w.scalar) == 0 &&
                                                     operand.scalar.isValid() && w.scalar.isValid()
                                               : truth(w);
                if (hit)
                    return runList(s.branches[i], scope);
            }
            if (s.hasElse)
                return runList(s.branches.back(), scope);
            throw oraRaised(6592, QStringLiteral("CASE not found while executing CASE statement"));
        }
        case StmtKind::Loop:
            for (;;) {
                const Flow flow = runList(s.body, scope);
                bool stop = false;
                if (loopControl(flow, s.label, stop) && stop)
                    return flow == Flow::Exit && m_flowLabel.isEmpty() ? Flow::Normal : flow;
            }
        case StmtKind::While:
            while (truth(eval(*s.value, scope))) {
                const Flow flow = runList(s.body, scope);
                bool stop = false;
                if (loopControl(flow, s.label, stop) && stop)
                    return flow == Flow::Exit && m_flowLabel.isEmpty() ? Flow::Normal : flow;
                m_frame->pos = s.pos;
            }
            return Flow::Normal;
        case StmtKind::ForRange: {
            const QVariant lowV = toNumber(eval(*s.low, scope).scalar);
            const QVariant highV = toNumber(eval(*s.high, scope).scalar);
            if (!lowV.isValid() || !highV.isValid())
                throw valueError(QString());
            const qint64 low = qRound64(lowV.toDouble()), high = qRound64(highV.toDouble());
            Scope loop;
            loop.parent = scope;
            Variable& var = loop.vars[s.name];
            var.type = scalarType(QStringLiteral("PLS_INTEGER"));
            var.constant = true;
            for (qint64 i = s.reverse ? high : low; s.reverse ? i >= low : i <= high; s.reverse ? --i : ++i) {
                var.value.scalar = QVariant(i);
                const Flow flow = runList(s.body, &loop);
                bool stop = false;
                if (loopControl(flow, s.label, stop) && stop)
                    return flow == Flow::Exit && m_flowLabel.isEmpty() ? Flow::Normal : flow;
            }
            return Flow::Normal;
        }
        case StmtKind::ForCursor: {
            std::shared_ptr<CursorData> cursor;
            if (s.sql) {
                cursor = std::make_shared<CursorData>();
                openQuery(*cursor, *s.sql, scope);
            } else {
                const Expr& c = *s.value;
                Variable* v = c.path.size() == 1 ? findVar(scope, c.path[0].name) : nullptr;
                if (!v || !v->cursor)
                    undeclared(c.path.empty() ? QString() : c.path[0].name, c.pos);
                openCursor(*v, c.path[0], scope);
                cursor = v->value.cursor;
            }
            Scope loop;
            loop.parent = scope;
            Variable& var = loop.vars[s.name];
            var.type = recordOfColumns(cursor->columns);
            Flow result = Flow::Normal;
            while (cursor->open && cursor->next < cursor->rows.size()) {
                // The row's record is filled in place unless the body kept a hold of it.
                if (!var.value.record || var.value.record.use_count() != 1)
                    var.value = DefaultValue(var.type);
                const auto& row = cursor->rows[cursor->next++];
                ++cursor->rowCount;
                cursor->found = 1;
                for (size_t i = 0; i < row.size() && i < var.value.record->values.size(); ++i)
                    var.value.record->values[i] = scalar(row[i]);
                const Flow flow = runList(s.body, &loop);
                bool stop = false;
                if (loopControl(flow, s.label, stop) && stop) {
                    result = flow == Flow::Exit && m_flowLabel.isEmpty() ? Flow::Normal : flow;
                    break;
                }
            }
            cursor->open = false;
            cursor->rows.clear();
            return result;
        }
        case StmtKind::Exit:
        case StmtKind::Continue:
            if (s.value && !truth(eval(*s.value, scope)))
                return Flow::Normal;
            m_flowLabel = s.label;
            return s.kind == StmtKind::Exit ? Flow::Exit : Flow::Continue;
        case StmtKind::Block: {
            if (s.block->autonomousPos >= 0)
                compileError(
                    s.block->autonomousPos,
                    QStringLiteral("PLS-00710: Pragma AUTONOMOUS_TRANSACTION cannot be specified here"));
            const Flow flow = runBlockIn(*s.block, scope);
            if ((flow == Flow::Exit || flow == Flow::Continue) && !m_flowLabel.isEmpty() &&
                m_flowLabel == s.block->label) {
                m_flowLabel.clear();
                return Flow::Normal;
            }
            return flow;
        }
        case StmtKind::PipeRow:
            if (!m_pipe)
                compileError(s.pos,
                             QStringLiteral("PLS-00629: PIPE statement cannot be used in non-pipelined "
                                            "functions"));
            m_pipe->push_back(eval(*s.value, scope).copy());
            return Flow::Normal;
        case StmtKind::Return:
            m_returnValue = s.value ? eval(*s.value, scope) : Value();
            m_hasReturnValue = static_cast<bool>(s.value);
            return Flow::Return;
        case StmtKind::Raise:
            raise(s, scope);
        case StmtKind::Sql:
            runSql(s, scope);
            return Flow::Normal;
        case StmtKind::Forall:
            forall(s, scope);
            return Flow::Normal;
        case StmtKind::Open: {
            const Expr& c = *s.value;
            Variable* v = c.path.size() == 1 ? findVar(scope, c.path[0].name) : nullptr;
            if (!v || !v->cursor)
                undeclared(c.path.empty() ? QString() : c.path[0].name, c.pos);
            if (v->value.cursor->open)
                throw oraRaised(6511, QStringLiteral("PL/SQL: cursor already open"));
            openCursor(*v, c.path[0], scope);
            return Flow::Normal;
        }
        case StmtKind::OpenFor: {
            LRef target = lref(*s.value, scope);
            if (target.bind.isEmpty() &&
                (!target.value || !target.type || target.type->kind != Type::Kind::RefCursor))
                compileError(s.value->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            auto cursor = std::make_shared<CursorData>();
            if (s.sql) {
                openQuery(*cursor, *s.sql, scope);
            } else {
                const QString text = textOf(eval(*s.low, scope).scalar);
                openDynamic(*cursor, text, s, scope);
            }
            if (!target.bind.isEmpty()) {
                Value v;
                v.cursor = cursor;
                store(target, std::move(v));
            } else {
                target.value->cursor = cursor;
            }
            return Flow::Normal;
        }
        case StmtKind::Fetch:
            fetch(s, scope);
            return Flow::Normal;
        case StmtKind::Close: {
            const Value v = eval(*s.value, scope);
            if (!v.cursor || !v.cursor->open)
                throw oraRaised(1001, QStringLiteral("invalid cursor"));
            v.cursor->open = false;
            v.cursor->rows.clear();
            return Flow::Normal;
        }
        case StmtKind::ExecuteImmediate:
            executeImmediate(s, scope);
            return Flow::Normal;
        case StmtKind::Commit:
            transactionControl();
            guard([&] { m_session.commit(); });
            return Flow::Normal;
        case StmtKind::Rollback:
            transactionControl();
            guard([&] { m_session.rollback(); });
            return Flow::Normal;
        case StmtKind::Savepoint:
            transactionControl();
            guard([&] { m_session.setSavepoint(s.name); });
            return Flow::Normal;
        case StmtKind::RollbackTo:
            transactionControl();
            guard([&] { m_session.rollbackToSavepoint(s.name); });
            return Flow::Normal;
        case StmtKind::Unsupported:
            unsupported(s.name);
        }
        return Flow::Normal;
    }

    void transactionControl()
    {
        if (m_state.inTrigger > 0)
            throw oraRaised(4092, QStringLiteral("cannot COMMIT or ROLLBACK in a trigger"));
        if (m_state.inQuery > 0)
            throw oraRaised(14552,
                            QStringLiteral("cannot perform a DDL, commit or rollback inside a query or DML"));
    }

    template <typename F> void guard(F&& work)
    {
        try {
            work();
        } catch (const EDatabaseError& e) {
            throw Raised{e.errorCode(), e.message(), 0, {}};
        }
    }

    [[noreturn]] void raise(const Stmt& s, Scope* scope)
    {
        if (s.name.isEmpty()) {
            if (!m_haveCurrent)
                compileError(s.pos,
                             QStringLiteral("PLS-00367: a RAISE statement with no exception name must be "
                                            "inside an exception handler"));
            Raised r = m_current;
            r.stack.clear();
            throw r;
        }
        if (const ExceptionInfo* e = findException(scope, s.name)) {
            if (e->code)
                throw oraRaised(e->code,
                                e->code >= 20000 ? QString() : QStringLiteral("User-Defined Exception"));
            throw Raised{1, QStringLiteral("User-Defined Exception"), e->id, {}};
        }
        const int code = predefinedCode(s.name);
        if (code < 0)
            undeclared(s.name, s.pos);
        static const QHash<int, QString> texts = {
            {1403, QStringLiteral("no data found")},
            {1422, QStringLiteral("exact fetch returns more than requested number of rows")},
            {1476, QStringLiteral("divisor is equal to zero")},
            {6502, QStringLiteral("PL/SQL: numeric or value error")},
            {1722, QStringLiteral("invalid number")},
            {1, QStringLiteral("unique constraint violated")},
            {6511, QStringLiteral("PL/SQL: cursor already open")},
            {1001, QStringLiteral("invalid cursor")},
            {6592, QStringLiteral("CASE not found while executing CASE statement")},
            {6533, QStringLiteral("Subscript beyond count")},
            {6532, QStringLiteral("Subscript outside of limit")},
            {6531, QStringLiteral("Reference to uninitialized collection")},
            {6501, QStringLiteral("PL/SQL: program error")},
            {6500, QStringLiteral("PL/SQL: storage error")},
            {6504, QStringLiteral("PL/SQL: Return types of Result Set variables or query do not match")},
            {6530, QStringLiteral("Reference to uninitialized composite")},
        };
        throw oraRaised(code, texts.value(code, QStringLiteral("PL/SQL: error")));
    }

    // --- SQL ------------------------------------------------------------------------------------

    bool isPlsqlValue(const Expr& e, Scope* scope)
    {
        if (e.kind == ExprKind::Bind)
            return true;
        if (e.kind != ExprKind::Path || e.path.empty())
            return false;
        const Segment& head = e.path[0];
        if (Variable* v = findVar(scope, head.name))
            return !v->cursor;
        if (e.path.size() >= 2 && !head.hasArgs && !e.path[1].hasArgs) {
            if (PackageInstance* p = package(m_session.context().schema, head.name, head.pos, false))
                return p->scope.vars.count(e.path[1].name) > 0;
        }
        return false;
    }

    // A call in SQL of a function the unit declares: a public one of its package by the
    // package's name; one declared only in a body or a block cannot be called from SQL.
    QString packageFunctionInSql(const SqlText::Candidate& c, Scope* scope)
    {
        const Expr& e = *c.expr;
        if (e.kind != ExprKind::Path || e.path.empty() || !e.path[0].hasArgs || e.path[0].name.isEmpty() ||
            findVar(scope, e.path[0].name))
            return QString();
        const Segment& head = e.path[0];
        const std::vector<SubprogramRef> subs = findSubprograms(scope, head.name);
        bool function = false;
        for (const SubprogramRef& r : subs)
            function = function || r.sub->function;
        if (!function)
            return QString();
        const PackageInstance* p = subs.front().scope ? subs.front().scope->package : nullptr;
        if (p && p->heading) {
            for (const Declaration& d : p->heading->declarations)
                if (d.kind == Declaration::Kind::Subprogram && d.name == head.name && d.subprogram->function)
                    return QStringLiteral("%1.%2.%3")
                        .arg(SqliteQuote(p->owner), SqliteQuote(p->name), SqliteQuote(head.name));
        }
        const QString& src = m_frame->unit->source;
        Raised r = oraRaised(
            6550, LineAndColumn(src, head.pos) +
                      QStringLiteral("PLS-00231: function '%1' may not be used in SQL\n").arg(head.name) +
                      QStringLiteral("ORA-06550: ") + LineAndColumn(src, head.pos) +
                      QStringLiteral("PL/SQL: ORA-00904: : invalid identifier\nORA-06550: ") +
                      LineAndColumn(src, m_frame->pos) + QStringLiteral("PL/SQL: SQL Statement ignored"));
        r.compile = true;
        throw r;
    }

    // A name SQL may take as a column: a scalar variable, a field, a package's variable.
    bool mayBeColumn(const Expr& e, Scope* scope)
    {
        if (!PlainName(e))
            return false;
        if (e.path.size() > 1)
            return true;
        const Variable* v = findVar(scope, e.path[0].name);
        return v && v->type && v->type->kind == Type::Kind::Scalar;
    }

    void buildSql(SqlText& text, Scope* scope)
    {
        if (text.built)
            return;
        std::vector<const Expr*> binds;
        std::vector<bool> rowBinds;
        std::vector<HeldName> held;
        const std::set<size_t> bound = NamesSqlCannotResolve(
            [&](const std::set<size_t>& b, std::vector<HeldName>& h) {
                return assembleSql(text, scope, b, h, binds, rowBinds);
            },
            [&](const QString& sql) { m_session.translate(sql); });
        text.sql = assembleSql(text, scope, bound, held, binds, rowBinds);
        text.rowBinds = std::move(rowBinds);
        text.bindNames.clear();
        for (size_t i = 0; i < binds.size(); ++i)
            text.bindNames << QStringLiteral("B%1").arg(i + 1);
        text.binds = std::move(binds);
        text.built = true;
    }

    // The statement's text with its PL/SQL values as binds; a name that may be a column and is
    // not in `bound` stays as written, noted in `held`.
    QString assembleSql(const SqlText& text, Scope* scope, const std::set<size_t>& bound,
                        std::vector<HeldName>& held, std::vector<const Expr*>& binds,
                        std::vector<bool>& rowBinds)
    {
        held.clear();
        binds.clear();
        rowBinds.clear();
        const QString& src = m_frame->unit->source;
        QString sql;
        int at = text.start;
        size_t ci = 0, cut = 0;
        int returning = 0;
        auto nextStart = [&]() {
            const int a = ci < text.candidates.size() ? text.candidates[ci].start : INT_MAX;
            const int b = cut < text.cuts.size() ? text.cuts[cut].start : INT_MAX;
            return std::min(a, b);
        };
        while (at < text.end) {
            const int next = std::min(nextStart(), text.end);
            sql += src.mid(at, next - at);
            at = next;
            if (at >= text.end)
                break;
            if (cut < text.cuts.size() && text.cuts[cut].start == at) {
                const SqlText::Cut& c = text.cuts[cut++];
                if (c.returning) {
                    QStringList names;
                    for (size_t k = 0; k < m_pendingReturning; ++k)
                        names << QStringLiteral(":R%1").arg(++returning);
                    sql += QStringLiteral(" INTO ") + names.join(QStringLiteral(", ")) + QLatin1Char(' ');
                } else {
                    sql += QLatin1Char(' ');
                }
                at = c.end;
                while (ci < text.candidates.size() && text.candidates[ci].start < at)
                    ++ci;
                continue;
            }
            const SqlText::Candidate& c = text.candidates[ci++];
            if (const QString qualified = packageFunctionInSql(c, scope); !qualified.isEmpty()) {
                // A function of the package: SQL calls it by its full name.
                sql += qualified;
                at = c.headEnd;
                continue;
            }
            if (!isPlsqlValue(*c.expr, scope)) {
                // A column, table or function: its text stays, names inside it are looked at.
                const int next = std::min(nextStart(), text.end);
                sql += src.mid(at, next - at);
                at = next;
                continue;
            }
            if (const size_t index = ci - 1; !bound.count(index) && mayBeColumn(*c.expr, scope)) {
                held.push_back({index, static_cast<int>(sql.size())});
                sql += src.mid(at, c.end - at);
                at = c.end;
                while (ci < text.candidates.size() && text.candidates[ci].start < at)
                    ++ci;
                continue;
            }
            binds.push_back(c.expr.get());
            // A collection of a schema type goes as its rows, which TABLE() reads.
            const Variable* v = c.expr->path.size() == 1 && !c.expr->path[0].hasArgs
                                    ? findVar(scope, c.expr->path[0].name)
                                    : nullptr;
            const bool collection = v && v->type && v->type->kind == Type::Kind::Collection;
            const bool declaredInPlsql = collection && v->type->owner.isEmpty();
            rowBinds.push_back(collection && (!declaredInPlsql || InsideTable(src, c.start)));
            if (collection && !declaredInPlsql)
                sql += QStringLiteral("CAST(:B%1 AS %2.%3)")
                           .arg(binds.size())
                           .arg(SqliteQuote(v->type->owner), SqliteQuote(v->type->name));
            else if (rowBinds.back())
                // A type of a package or block: its row shape goes with the session.
                sql += QStringLiteral("CAST(:B%1 AS \"$PLSQL\".\"R%2\")")
                           .arg(binds.size())
                           .arg(PlsqlRowShape(m_session.context(), *v->type));
            else if (v && v->type && v->type->kind == Type::Kind::Scalar &&
                     v->type->base.startsWith(QLatin1String("INTERVAL ")))
                // An interval goes as its text, read back as an interval of its kind.
                sql += QStringLiteral("CAST(:B%1 AS %2)")
                           .arg(binds.size())
                           .arg(v->type->base.startsWith(QLatin1String("INTERVAL YEAR"))
                                    ? QStringLiteral("INTERVAL YEAR TO MONTH")
                                    : QStringLiteral("INTERVAL DAY TO SECOND"));
            else
                sql += QStringLiteral(":B%1").arg(binds.size());
            at = c.end;
            while (ci < text.candidates.size() && text.candidates[ci].start < at)
                ++ci;
        }
        const QString trimmed = sql.trimmed();
        const int leading = static_cast<int>(sql.indexOf(trimmed));
        for (HeldName& h : held)
            h.offset -= leading;
        return trimmed;
    }

    static qzdb::BindVariable bindOf(const QString& name, const QVariant& value)
    {
        return BindOfValue(name, value);
    }

    std::vector<qzdb::BindVariable> bindsOf(const SqlText& text, Scope* scope)
    {
        std::vector<qzdb::BindVariable> binds;
        binds.reserve(text.binds.size());
        for (size_t i = 0; i < text.binds.size(); ++i) {
            const Value v = eval(*text.binds[i], scope);
            if (v.collection && i < text.rowBinds.size() && text.rowBinds[i]) {
                binds.push_back(bindOf(text.bindNames[static_cast<qsizetype>(i)],
                                       QString::fromUtf8(RowsAsJson(CollectionRows(v)))));
                continue;
            }
            if (v.record || v.collection || v.cursor)
                compileError(text.binds[i]->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            QVariant scalar = v.scalar;
            if (scalar.typeId() == QMetaType::Bool)
                compileError(text.binds[i]->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            binds.push_back(bindOf(text.bindNames[static_cast<qsizetype>(i)], scalar));
        }
        return binds;
    }

    void runSql(const Stmt& s, Scope* scope)
    {
        SqlText& text = *s.sql;
        m_pendingReturning = s.returningInto.size();
        buildSql(text, scope);
        std::vector<qzdb::BindVariable> binds = bindsOf(text, scope);
        for (size_t i = 0; i < s.returningInto.size(); ++i) {
            qzdb::BindVariable b;
            b.name = QStringLiteral("R%1").arg(i + 1);
            b.direction = qzdb::BindDirection::Out;
            b.values = {QVariant()};
            binds.push_back(std::move(b));
        }
        SampleSession::Result r;
        const bool query = !s.into.empty();
        try {
            const std::shared_ptr<SessionText> t = m_session.translate(text.sql, text.held);
            if (m_state.inQuery > 0 && t->translation->type != StatementType::Select)
                throw OraError(14551, QStringLiteral("cannot perform a DML operation inside a query"));
            CheckAutonomousWrite(m_state.autonomous, m_session, *t->translation);
            if (query && t->translation->type == StatementType::Select) {
                std::unique_ptr<SampleCursor> cursor = m_session.open(text.sql, t, binds);
                r.columns = cursor->columns();
                // Two rows tell TOO_MANY_ROWS; BULK COLLECT takes all.
                while (cursor->fetch(r.rows, s.bulk ? 1000 : 2) > 0 && (s.bulk || r.rows.size() < 2)) {
                }
            } else {
                m_session.execute(text.sql, *t->translation, binds, 0, r);
            }
        } catch (const EDatabaseError& e) {
            throw Raised{e.errorCode(), e.message(), 0, {}};
        }
        if (query) {
            fetchInto(s.into, s.bulk, r.rows, scope);
            if (!s.bulk)
                noteLobLocators(s.into, text.sql, binds, r.rows.front(), scope);
            return;
        }
        setSqlAttributes(r.rowsAffected);
        for (size_t i = 0; i < s.returningInto.size(); ++i) {
            QVariant v;
            for (const auto& [name, value] : r.outValues)
                if (name.compare(QStringLiteral("R%1").arg(i + 1), Qt::CaseInsensitive) == 0)
                    v = value;
            assign(*s.returningInto[i], Value{v, {}, {}, {}}, scope);
        }
    }

    // LOB columns fetched into LOB variables: a locator of their row, so that DBMS_LOB writes
    // back to it; an empty LOB is not NULL.
    void noteLobLocators(const std::vector<ExprP>& into, const QString& sql,
                         const std::vector<qzdb::BindVariable>& binds, const std::vector<QVariant>& row,
                         Scope* scope)
    {
        if (into.size() != row.size())
            return;
        for (size_t i = 0; i < into.size(); ++i) {
            if (!row[i].isValid() || into[i]->kind != ExprKind::Path)
                continue;
            const LRef ref = lref(*into[i], scope);
            if (!ref.value || !ref.type || !ref.type->base.endsWith(QLatin1String("LOB")))
                continue;
            LobLocator locator;
            guard([&] { locator = StoredLobLocator(m_session, sql, binds, i); });
            ref.value->lob = std::make_shared<LobLocator>(std::move(locator));
        }
    }

    // FORALL: the one DML statement run for each index, its text built and prepared once
    // (the statement's own cache) and its binds taken again for each. An execution that
    // fails undoes its own work alone; with SAVE EXCEPTIONS the rest still run and
    // ORA-24381 follows them.
    void forall(const Stmt& s, Scope* scope)
    {
        Scope loop;
        loop.parent = scope;
        Variable& var = loop.vars[s.name];
        var.type = scalarType(QStringLiteral("PLS_INTEGER"));
        var.constant = true;
        BulkResults results;
        qint64 total = 0, iteration = 0;
        const Stmt& dml = *s.body.front();
        // The statement's errors name the FORALL's line.
        auto finish = [&] {
            m_bulk = std::move(results);
            setSqlAttributes(total);
            m_frame->pos = s.pos;
        };
        auto execute = [&](qint64 index) {
            ++iteration;
            var.value.scalar = QVariant::fromValue<qlonglong>(index);
            try {
                const bool binding = std::exchange(m_forallBinds, true);
                struct Restore
                {
                    bool& flag;
                    bool saved;
                    ~Restore() { flag = saved; }
                } restore{m_forallBinds, binding};
                run(dml, &loop);
                results.rowCounts[index] = m_sqlRowCount;
                total += m_sqlRowCount;
            } catch (const Raised& r) {
                // A kill, a cancel or a missing element stops the statement whatever it saves.
                if (!s.saveExceptions || r.compile || r.code == 28 || r.code == 1013 || r.code == 22160) {
                    finish();
                    throw;
                }
                results.rowCounts[index] = 0;
                results.failures.push_back({iteration, r.code});
            }
        };
        auto bound = [&](const Expr& e) {
            const QVariant v = toNumber(eval(e, scope).scalar);
            if (!v.isValid())
                throw valueError(QString());
            return qRound64(v.toDouble());
        };
        if (s.bounds == Stmt::Bounds::Range) {
            const qint64 low = bound(*s.low), high = bound(*s.high);
            for (qint64 i = low; i <= high; ++i)
                execute(i);
        } else {
            const Value c = eval(*s.value, scope);
            if (!c.collection)
                compileError(s.value->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            if (c.collection->atomicNull)
                throw oraRaised(6531, QStringLiteral("Reference to uninitialized collection"));
            std::vector<qint64> indices;
            if (s.bounds == Stmt::Bounds::IndicesOf) {
                const bool between = s.low != nullptr;
                const qint64 low = between ? bound(*s.low) : 0, high = between ? bound(*s.high) : 0;
                for (const auto& [key, value] : c.collection->items)
                    if (!between || (key.number >= low && key.number <= high))
                        indices.push_back(key.number);
            } else {
                for (const auto& [key, value] : c.collection->items) {
                    const QVariant v = toNumber(value.scalar);
                    if (!v.isValid())
                        throw valueError(QString());
                    indices.push_back(qRound64(v.toDouble()));
                }
            }
            for (qint64 i : indices)
                execute(i);
        }
        finish();
        if (!m_bulk.failures.empty())
            throw oraRaised(24381, QStringLiteral("error(s) in array DML"));
    }

    // SELECT … INTO: exactly one row, or every row with BULK COLLECT.
    void fetchInto(const std::vector<ExprP>& into, bool bulk, const std::vector<std::vector<QVariant>>& rows,
                   Scope* scope)
    {
        if (bulk) {
            bulkInto(into, rows, scope);
            setSqlAttributes(static_cast<qint64>(rows.size()));
            return;
        }
        if (rows.empty())
            throw oraRaised(1403, QStringLiteral("no data found"));
        if (rows.size() > 1)
            throw oraRaised(1422, QStringLiteral("exact fetch returns more than requested number of rows"));
        intoTargets(into, rows.front(), scope);
        setSqlAttributes(1);
    }

    void setSqlAttributes(qint64 rows)
    {
        m_sqlRowCount = rows;
        m_sqlFound = rows > 0 ? 1 : 0;
    }

    void intoTargets(const std::vector<ExprP>& into, const std::vector<QVariant>& row, Scope* scope)
    {
        if (into.size() == 1) {
            LRef target = lref(*into[0], scope);
            if (target.type && target.type->kind == Type::Kind::Record) {
                Value rec = NewRecord(target.type);
                if (rec.record->values.size() != row.size())
                    compileError(into[0]->pos,
                                 QStringLiteral("PLS-00494: coercion into multiple record targets "
                                                "not supported"));
                for (size_t i = 0; i < row.size(); ++i)
                    rec.record->values[i] = convert(Value{row[i], {}, {}, {}}, target.type->fields[i].second);
                store(target, std::move(rec));
                return;
            }
        }
        if (into.size() != row.size())
            throw oraRaised(into.size() < row.size() ? 6550 : 6550,
                            LineAndColumn(m_frame->unit->source, m_frame->pos) +
                                QStringLiteral("PL/SQL: ORA-00947: not enough values"));
        for (size_t i = 0; i < into.size(); ++i)
            assign(*into[i], Value{row[i], {}, {}, {}}, scope);
    }

    void bulkInto(const std::vector<ExprP>& into, const std::vector<std::vector<QVariant>>& rows,
                  Scope* scope)
    {
        for (size_t t = 0; t < into.size(); ++t) {
            LRef target = lref(*into[t], scope);
            if (!target.type || target.type->kind != Type::Kind::Collection)
                compileError(into[t]->pos,
                             QStringLiteral("PLS-00497: cannot mix between single row and multi-row "
                                            "(BULK) in INTO list"));
            checkCollectionRoom(static_cast<qint64>(rows.size()));
            Value coll = DefaultValue(target.type);
            coll.collection->atomicNull = false;
            const TypeP& element = target.type->element;
            for (size_t r = 0; r < rows.size(); ++r) {
                Value item;
                if (element && element->kind == Type::Kind::Record && into.size() == 1) {
                    item = NewRecord(element);
                    for (size_t c = 0; c < rows[r].size() && c < item.record->values.size(); ++c)
                        item.record->values[c] =
                            convert(Value{rows[r][c], {}, {}, {}}, element->fields[c].second);
                } else {
                    item = convert(Value{t < rows[r].size() ? rows[r][t] : QVariant(), {}, {}, {}}, element);
                }
                coll.collection->items.emplace(Key{static_cast<qint64>(r + 1), {}}, std::move(item));
            }
            store(target, std::move(coll));
        }
    }

    QString cursorSql(const Declaration& d, Scope* scope)
    {
        Scope params;
        params.parent = scope;
        for (const Parameter& p : d.parameters) {
            Variable v;
            v.type = resolveType(p.type, scope);
            params.vars[p.name] = std::move(v);
        }
        buildSql(*d.query, &params);
        return d.query->sql;
    }

    void openCursor(Variable& v, const Segment& call, Scope* scope)
    {
        const Declaration& d = *v.cursor;
        Scope params;
        params.parent = scope;
        size_t position = 0;
        for (const Parameter& p : d.parameters) {
            Variable pv;
            pv.type = resolveType(p.type, scope);
            const Expr* given = nullptr;
            for (size_t i = 0; i < call.args.size(); ++i)
                if ((call.args[i].name.isEmpty() && i == position) || call.args[i].name == p.name)
                    given = call.args[i].value.get();
            ++position;
            if (given)
                pv.value = convert(eval(*given, scope), pv.type);
            else if (p.defaultValue)
                pv.value = convert(eval(*p.defaultValue, scope), pv.type);
            else
                compileError(call.pos,
                             QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                            "'%1'")
                                 .arg(d.name));
            params.vars[p.name] = std::move(pv);
        }
        if (v.value.cursor->open)
            throw oraRaised(6511, QStringLiteral("PL/SQL: cursor already open"));
        v.value.cursor = std::make_shared<CursorData>();
        openQuery(*v.value.cursor, *d.query, &params);
    }

    void openQuery(CursorData& cursor, SqlText& text, Scope* scope)
    {
        m_pendingReturning = 0;
        buildSql(text, scope);
        const std::vector<qzdb::BindVariable> binds = bindsOf(text, scope);
        guard([&] {
            const std::shared_ptr<SessionText> t = m_session.translate(text.sql, text.held);
            CheckAutonomousWrite(m_state.autonomous, m_session, *t->translation);
            std::unique_ptr<SampleCursor> c = m_session.open(text.sql, t, binds);
            cursor.columns = c->columns();
            while (c->fetch(cursor.rows, 1000) > 0) {
            }
        });
        cursor.open = true;
        cursor.next = 0;
        cursor.rowCount = 0;
        cursor.found = -1;
    }

    // Binds of a dynamic text: USING values by position of the distinct names.
    std::vector<qzdb::BindVariable> dynamicBinds(const QString& text, const Stmt& s, Scope* scope,
                                                 std::vector<QString>& outNames)
    {
        QStringList names;
        for (const Token& t : Tokenize(text))
            if (t.kind == TokenKind::Bind && !names.contains(t.text.toUpper()))
                names << t.text.toUpper();
        std::vector<qzdb::BindVariable> binds;
        if (static_cast<int>(s.usingArgs.size() + s.returningInto.size()) < names.size())
            throw oraRaised(1008, QStringLiteral("not all variables bound"));
        for (int i = 0; i < names.size(); ++i) {
            if (i < static_cast<int>(s.usingArgs.size())) {
                const Parameter::Mode mode = s.usingModes[i];
                QVariant v = mode == Parameter::Mode::Out ? QVariant() : eval(*s.usingArgs[i], scope).scalar;
                qzdb::BindVariable b = bindOf(names[i], v);
                if (mode != Parameter::Mode::In) {
                    b.direction =
                        mode == Parameter::Mode::Out ? qzdb::BindDirection::Out : qzdb::BindDirection::InOut;
                    outNames.push_back(names[i]);
                } else {
                    outNames.push_back(QString());
                }
                binds.push_back(std::move(b));
            } else {
                qzdb::BindVariable b;
                b.name = names[i];
                b.direction = qzdb::BindDirection::Out;
                b.values = {QVariant()};
                binds.push_back(std::move(b));
                outNames.push_back(names[i]);
            }
        }
        return binds;
    }

    void openDynamic(CursorData& cursor, const QString& text, const Stmt& s, Scope* scope)
    {
        std::vector<QString> outNames;
        const std::vector<qzdb::BindVariable> binds = dynamicBinds(text, s, scope, outNames);
        guard([&] {
            const auto t = m_session.translate(text);
            if (t->type != StatementType::Select)
                throw OraError(6550,
                               QStringLiteral("PLS-00455: cursor 'CURSOR' cannot be used in dynamic SQL "
                                              "OPEN statement"));
            std::unique_ptr<SampleCursor> c = m_session.open(text, t, binds);
            cursor.columns = c->columns();
            while (c->fetch(cursor.rows, 1000) > 0) {
            }
        });
        cursor.open = true;
    }

    void executeImmediate(const Stmt& s, Scope* scope)
    {
        QString text = textOf(eval(*s.value, scope).scalar).trimmed();
        if (text.isEmpty())
            throw oraRaised(900, QStringLiteral("invalid SQL statement"));
        // A trailing ";" belongs to a block only.
        const QString upper = text.left(8).toUpper();
        if (text.endsWith(QLatin1Char(';')) && !upper.startsWith(QLatin1String("BEGIN")) &&
            !upper.startsWith(QLatin1String("DECLARE")) && !upper.startsWith(QLatin1String("CREATE")))
            throw oraRaised(911, QStringLiteral("invalid character"));
        std::vector<QString> outNames;
        std::vector<qzdb::BindVariable> binds = dynamicBinds(text, s, scope, outNames);
        SampleSession::Result r;
        guard([&] {
            const auto t = m_session.translate(text);
            if (m_state.inQuery > 0 && t->type != StatementType::Select)
                throw OraError(14551, QStringLiteral("cannot perform a DML operation inside a query"));
            CheckAutonomousWrite(m_state.autonomous, m_session, *t);
            m_session.execute(text, *t, binds, 0, r);
        });
        if (!s.into.empty()) {
            fetchInto(s.into, s.bulk, r.rows, scope);
            return;
        }
        setSqlAttributes(r.rowsAffected);
        auto outValue = [&](const QString& name) {
            for (const auto& [n, value] : r.outValues)
                if (n.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            return QVariant();
        };
        size_t returning = 0;
        for (size_t i = 0; i < outNames.size(); ++i) {
            if (outNames[i].isEmpty())
                continue;
            if (i < s.usingArgs.size())
                assign(*s.usingArgs[i], Value{outValue(outNames[i]), {}, {}, {}}, scope);
            else if (returning < s.returningInto.size())
                assign(*s.returningInto[returning++], Value{outValue(outNames[i]), {}, {}, {}}, scope);
        }
    }

    void fetch(const Stmt& s, Scope* scope)
    {
        const Value c = eval(*s.value, scope);
        if (!c.cursor || !c.cursor->open)
            throw oraRaised(1001, QStringLiteral("invalid cursor"));
        CursorData& cursor = *c.cursor;
        if (s.bulk) {
            qint64 limit = -1;
            if (s.high)
                limit = toNumber(eval(*s.high, scope).scalar).toLongLong();
            std::vector<std::vector<QVariant>> rows;
            while (cursor.next < cursor.rows.size() &&
                   (limit < 0 || static_cast<qint64>(rows.size()) < limit))
                rows.push_back(cursor.rows[cursor.next++]);
            cursor.rowCount += static_cast<qint64>(rows.size());
            cursor.found = rows.empty() ? 0 : 1;
            bulkInto(s.into, rows, scope);
            return;
        }
        if (cursor.next >= cursor.rows.size()) {
            cursor.found = 0;
            return;
        }
        const std::vector<QVariant> row = cursor.rows[cursor.next++];
        ++cursor.rowCount;
        cursor.found = 1;
        intoTargets(s.into, row, scope);
    }

    // --- assignment -----------------------------------------------------------------------------

    void assign(const Expr& target, Value value, Scope* scope)
    {
        LRef ref = lref(target, scope);
        store(ref, std::move(value));
    }

    void store(const LRef& ref, Value value)
    {
        if (!ref.bind.isEmpty()) {
            m_outBinds[ref.bind] = value.scalar.typeId() == qMetaTypeId<OraInterval>()
                                       ? QVariant(IntervalText(value.scalar.value<OraInterval>()))
                                       : value.scalar;
            if (value.cursor)
                m_cursorBinds[ref.bind] = value.cursor;
            return;
        }
        *ref.value = convert(std::move(value), ref.type);
    }

    // The target a name gives; `stop`: the steps to follow (all when larger).
    LRef lref(const Expr& e, Scope* scope, size_t stop = SIZE_MAX)
    {
        if (e.kind == ExprKind::Bind) {
            LRef r;
            r.bind = e.op;
            return r;
        }
        if (e.kind != ExprKind::Path)
            compileError(m_frame->pos,
                         QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target")
                             .arg(m_frame->unit->source.mid(e.pos, e.end - e.pos)));
        LRef r;
        size_t i = 1;
        const Segment& head = e.path[0];
        Variable* var = findHead(e, scope);
        if (!var && e.path.size() >= 2) {
            PackageInstance* p = package(m_session.context().schema, head.name, head.pos, false);
            if (p) {
                auto it = p->scope.vars.find(e.path[1].name);
                if (it == p->scope.vars.end())
                    undeclared(head.name + QLatin1Char('.') + e.path[1].name, e.path[1].pos);
                var = &it->second;
                i = 2;
                if (head.hasArgs)
                    undeclared(head.name, head.pos);
            }
        }
        Variable* self = var ? nullptr : findVar(scope, QStringLiteral("SELF"));
        const int attribute = self && self->type && self->type->object && self->value.record
                                  ? fieldIndex(*self->type, head.name)
                                  : -1;
        if (!var && attribute < 0)
            undeclared(head.name, head.pos);
        if ((var ? var : self)->constant)
            compileError(e.pos,
                         QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target")
                             .arg(m_frame->unit->source.mid(e.pos, e.end - e.pos)));
        if (var) {
            r.value = &var->value;
            r.type = var->type;
        } else {
            // An attribute of SELF inside a method.
            r.value = &self->value.record->values[attribute];
            r.type = self->type->fields[attribute].second;
        }
        // t(i) on the head itself
        auto element = [&](const Segment& seg) {
            if (!r.type || r.type->kind != Type::Kind::Collection || seg.args.size() != 1)
                compileError(seg.pos,
                             QStringLiteral("PLS-00308: this construct is not allowed as the origin of an "
                                            "assignment"));
            CollectionData* c = r.value->collection.get();
            if (!c || c->atomicNull)
                throw oraRaised(6531, QStringLiteral("Reference to uninitialized collection"));
            const Key key = keyOf(eval(*seg.args[0].value, scope), *r.type);
            auto it = c->items.find(key);
            if (it == c->items.end()) {
                if (r.type->collection != Declaration::Collection::IndexBy) {
                    if (key.number < 1 || (r.type->limit > 0 && key.number > r.type->limit))
                        throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
                    throw oraRaised(6533, QStringLiteral("Subscript beyond count"));
                }
                checkCollectionRoom(static_cast<qint64>(c->items.size()) + 1);
                it = c->items.emplace(key, DefaultValue(r.type->element)).first;
            }
            r.value = &it->second;
            r.type = r.type->element;
        };
        if (head.hasArgs && i == 1)
            element(head);
        for (; i < std::min(stop, e.path.size()); ++i) {
            const Segment& seg = e.path[i];
            if (!seg.name.isEmpty()) {
                if (!r.type || r.type->kind != Type::Kind::Record)
                    undeclared(head.name + QLatin1Char('.') + seg.name, seg.pos);
                int f = -1;
                for (size_t k = 0; k < r.type->fields.size(); ++k)
                    if (r.type->fields[k].first == seg.name)
                        f = static_cast<int>(k);
                if (f < 0)
                    compileError(seg.pos,
                                 QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
                if (!r.value->record && r.type->object)
                    throw oraRaised(6530, QStringLiteral("Reference to uninitialized composite"));
                if (!r.value->record)
                    *r.value = DefaultValue(r.type);
                r.value = &r.value->record->values[f];
                r.type = r.type->fields[f].second;
            }
            if (seg.hasArgs)
                element(seg);
        }
        return r;
    }

    Key keyOf(const Value& v, const Type& type)
    {
        if (!v.scalar.isValid())
            throw valueError(QStringLiteral("NULL index table key value"));
        if (type.stringKey)
            return Key{0, textOf(v.scalar)};
        return Key{qRound64(toNumber(v.scalar).toDouble()), {}};
    }

    // A value made to fit a type: conversions, NOT NULL, lengths and scales.
    Value convert(Value v, const TypeP& type)
    {
        if (!type)
            return v;
        switch (type->kind) {
        case Type::Kind::Boolean:
            if (v.scalar.isValid() && v.scalar.typeId() != QMetaType::Bool)
                compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            return v;
        case Type::Kind::Record:
        case Type::Kind::Collection:
            if (v.isNull())
                return DefaultValue(type);
            if ((type->kind == Type::Kind::Record && !v.record) ||
                (type->kind == Type::Kind::Collection && !v.collection))
                compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            if (type->kind == Type::Kind::Record && v.record->names.size() != type->fields.size())
                compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
            if (type->kind == Type::Kind::Record) {
                Value out = v.copy();
                out.record->names.clear();
                for (size_t i = 0; i < type->fields.size(); ++i) {
                    out.record->names.push_back(type->fields[i].first);
                    out.record->values[i] = convert(std::move(out.record->values[i]), type->fields[i].second);
                }
                return out;
            }
            return v.copy();
        case Type::Kind::RefCursor:
            return v;
        case Type::Kind::Scalar:
            break;
        }
        if (v.record || v.collection || v.cursor)
            compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
        QVariant& s = v.scalar;
        if (!s.isValid())
            return v;
        if (s.typeId() == QMetaType::Bool)
            compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
        if (type->base.startsWith(QLatin1String("INTERVAL "))) {
            s = QVariant::fromValue(toInterval(s, type));
            return v;
        }
        if (type->isNumber()) {
            s = toNumber(s);
            if (type->isInteger() || type->scale >= 0) {
                const int scale = type->isInteger() && type->scale < 0 ? 0 : type->scale;
                if (s.typeId() == QMetaType::Double || scale < 0) {
                    const double factor = std::pow(10.0, scale);
                    const double d = std::round(s.toDouble() * factor) / factor;
                    s = normalNumber(d);
                }
                if (type->precision > 0) {
                    const double limit = std::pow(10.0, type->precision - std::max(scale, 0));
                    if (std::fabs(s.toDouble()) >= limit)
                        throw valueError(QStringLiteral("number precision too large"));
                }
            }
            return v;
        }
        if (type->isText()) {
            QString text = textOf(s);
            if (type->length > 0) {
                const bool chars = m_session.context().nlsLengthSemantics == QLatin1String("CHAR");
                const qint64 size = chars ? text.size() : text.toUtf8().size();
                if (size > type->length)
                    throw valueError(QStringLiteral("character string buffer too small"));
                if (type->base == QLatin1String("CHAR") || type->base == QLatin1String("NCHAR"))
                    text = text.leftJustified(static_cast<int>(type->length - (size - text.size())),
                                              QLatin1Char(' '));
            }
            s = text.isEmpty() ? QVariant() : QVariant(text);
            return v;
        }
        if (type->isDate() && s.typeId() == QMetaType::QString) {
            // The stored form, as SQL hands dates over.
            const QDateTime canonical = FromCanonical(s.toString());
            if (canonical.isValid()) {
                s = canonical;
                return v;
            }
            try {
                const QDateTime dt = ParseDateTime(s.toString(),
                                                   type->base == QLatin1String("DATE")
                                                       ? m_session.context().nlsDateFormat
                                                       : m_session.context().nlsTimestampFormat,
                                                   m_session.database().now());
                s = dt;
            } catch (const EDatabaseError& e) {
                throw Raised{e.errorCode(), e.message(), 0, {}};
            }
        }
        return v;
    }

    QString textOf(const QVariant& v)
    {
        if (v.typeId() == qMetaTypeId<OraInterval>())
            return IntervalText(v.value<OraInterval>());
        switch (v.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            return OraNumberText(v.toLongLong());
        case QMetaType::Double:
            return OraNumberText(v.toDouble());
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            const bool fraction = dt.time().msec() != 0;
            return FormatDateTime(dt, fraction ? m_session.context().nlsTimestampFormat
                                               : m_session.context().nlsDateFormat);
        }
        case QMetaType::Bool:
            compileError(m_frame->pos,
                         QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                        "'||'"));
        case QMetaType::QByteArray:
            return QString::fromLatin1(v.toByteArray().toHex().toUpper());
        default:
            return v.toString();
        }
    }

    // --- expressions ----------------------------------------------------------------------------

    int compare(const QVariant& a, const QVariant& b)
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

    static Value scalar(QVariant v) { return Value{std::move(v), {}, {}, {}}; }

    // A text longer than any VARCHAR2 is a temporary LOB: one that would outgrow the session's
    // memory finds no more room in TEMP.
    void checkTextRoom(qint64 characters) const
    {
        if (characters > kMaxPlsqlText && characters * qint64(sizeof(QChar)) > m_memoryLimit)
            throw oraRaised(1652, QStringLiteral("unable to extend temp segment by 128 in tablespace TEMP"));
    }

    // A collection is held in the session's memory: one that would outgrow it is refused
    // (each element taken at its smallest cost).
    void checkCollectionRoom(qint64 items) const
    {
        if (items > m_memoryLimit / kElementBytes)
            throw OutOfSessionMemory(items * kElementBytes);
    }

    // --- intervals ------------------------------------------------------------------------------

    static bool isInterval(const QVariant& v) { return v.typeId() == qMetaTypeId<OraInterval>(); }

    OraInterval intervalValue(const QVariant& v)
    {
        if (isInterval(v))
            return v.value<OraInterval>();
        OraInterval out;
        guard([&] { out = IntervalOfText(textOf(v)); });
        return out;
    }

    // A value for an INTERVAL variable of the type: its kind, its leading precision.
    OraInterval toInterval(const QVariant& v, const TypeP& type)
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

    // Datetimes and numbers with intervals: the same rules as in SQL.
    Value intervalArithmetic(const QString& op, const QVariant& a, const QVariant& b)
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
                out = QVariant::fromValue(
                    IntervalScaled(b.value<OraInterval>(), toNumber(a).toDouble(), false));
            } else {
                throw OraError(30081, QStringLiteral("invalid data type for datetime/interval arithmetic"));
            }
        });
        return scalar(out);
    }

    // Whether the expression is a TIMESTAMP (one minus another is an interval, not days).
    bool isTimestamp(const Expr& e, Scope* scope)
    {
        if (e.kind == ExprKind::Literal)
            return e.literal.typeId() == QMetaType::QDateTime &&
                   m_frame->unit->source.mid(e.pos, 9).toUpper() == QLatin1String("TIMESTAMP");
        if (e.kind != ExprKind::Path || e.path.size() != 1)
            return false;
        static const QStringList functions = {
            QStringLiteral("SYSTIMESTAMP"),    QStringLiteral("CURRENT_TIMESTAMP"),
            QStringLiteral("LOCALTIMESTAMP"),  QStringLiteral("TO_TIMESTAMP"),
            QStringLiteral("TO_TIMESTAMP_TZ"), QStringLiteral("FROM_TZ")};
        if (functions.contains(e.path[0].name))
            return true;
        if (e.path[0].hasArgs)
            return false;
        const Variable* v = findHead(e, scope);
        return v && v->type && v->type->base == QLatin1String("TIMESTAMP");
    }

    // EXTRACT, NUMTODSINTERVAL, NUMTOYMINTERVAL, TO_DSINTERVAL, TO_YMINTERVAL on the values held.
    std::optional<Value> intervalFunction(const Segment& call, Scope* scope)
    {
        const QString& name = call.name;
        const bool extract = name == QLatin1String("EXTRACT");
        const bool number =
            name == QLatin1String("NUMTODSINTERVAL") || name == QLatin1String("NUMTOYMINTERVAL");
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

    Value arithmetic(const QString& op, const QVariant& a, const QVariant& b)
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
            if (op == QLatin1String("/")) {
                if (j == 0)
                    throw oraRaised(1476, QStringLiteral("divisor is equal to zero"));
                if (i % j == 0)
                    return scalar(i / j);
            }
            if (op == QLatin1String("MOD"))
                return scalar(j == 0 ? i : i % j);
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

    static QVariant boolean(int v) // -1 NULL
    {
        return v < 0 ? QVariant() : QVariant(v == 1);
    }

    int tri(const Value& v)
    {
        if (!v.scalar.isValid())
            return -1;
        if (v.scalar.typeId() != QMetaType::Bool)
            compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
        return v.scalar.toBool() ? 1 : 0;
    }

    static bool compared(const QString& op, int c)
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

    static qint64 wholeOf(const QVariant& v) // v holds a qint64
    {
        return *static_cast<const qint64*>(v.constData());
    }

    // Whole-number arithmetic without values in between, for the loops' common case:
    // literals and variables holding integers, + - *, unary minus, and MOD and ABS (built-ins
    // the call site resolved to) of them. False when a node or a value is of another kind or a
    // result would overflow; what it evaluated has no effects, so the general path starts over.
    bool whole(const Expr& e, Scope* scope, qint64& out)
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

    Value eval(const Expr& e, Scope* scope)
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
                    const QVariant v =
                        m_row < static_cast<int>(b.values.size()) ? b.values[m_row] : QVariant();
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
            if (n.typeId() == QMetaType::LongLong)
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
            if (e.args.size() > 2)
                escape = textOf(eval(*e.args[2], scope).scalar).front();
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
                const bool hit =
                    e.simpleCase ? operand.isValid() && w.scalar.isValid() && compare(operand, w.scalar) == 0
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
                const qint64 code = toNumber(eval(*e.args[0], scope).scalar).toLongLong();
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

    Value attribute(const Expr& e, Scope* scope)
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
                                  rows ? BulkResults::rowCountType() : BulkResults::exceptionType(),
                                  *e.args[0], 0, scope);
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

    // Steps after a value: fields, elements, collection methods.
    Value applySteps(Value v, TypeP type, const Expr& e, size_t i, Scope* scope)
    {
        for (; i < e.path.size(); ++i) {
            const Segment& seg = e.path[i];
            if (!seg.name.isEmpty()) {
                if (v.collection || (type && type->kind == Type::Kind::Collection)) {
                    return collectionMethod(v, type, seg, scope, i + 1 < e.path.size());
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

    Value elementOf(const Value& v, const TypeP& type, const Segment& seg, Scope* scope, TypeP& typeOut)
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
                throw oraRaised(22160,
                                QStringLiteral("element at index [%1] does not exist").arg(key.number));
            if (type->collection == Declaration::Collection::IndexBy)
                throw oraRaised(1403, QStringLiteral("no data found"));
            if (key.number < 1 || (type->limit > 0 && key.number > type->limit))
                throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
            throw oraRaised(6533, QStringLiteral("Subscript beyond count"));
        }
        return it->second;
    }

    Value collectionMethod(Value& v, const TypeP& type, const Segment& seg, Scope* scope, bool more)
    {
        (void)more;
        CollectionData* c = v.collection.get();
        const QString& m = seg.name;
        auto arg = [&](size_t k) { return eval(*seg.args.at(k).value, scope); };
        if (!c || c->atomicNull) {
            if (m == QLatin1String("EXISTS"))
                return scalar(false);
            throw oraRaised(6531, QStringLiteral("Reference to uninitialized collection"));
        }
        auto keyValue = [&](const Key& k) { return type->stringKey ? scalar(k.text) : scalar(k.number); };
        if (m == QLatin1String("COUNT"))
            return scalar(static_cast<qint64>(c->items.size()));
        if (m == QLatin1String("FIRST"))
            return c->items.empty() ? Value() : keyValue(c->items.begin()->first);
        if (m == QLatin1String("LAST"))
            return c->items.empty() ? Value() : keyValue(c->items.rbegin()->first);
        if (m == QLatin1String("LIMIT"))
            return type->collection == Declaration::Collection::Varray ? scalar(qint64(type->limit))
                                                                       : Value();
        if (m == QLatin1String("EXISTS")) {
            const Value k = arg(0);
            if (!k.scalar.isValid())
                return scalar(false);
            return scalar(c->items.count(keyOf(k, *type)) > 0);
        }
        if (m == QLatin1String("NEXT") || m == QLatin1String("PRIOR")) {
            const Value k = arg(0);
            if (!k.scalar.isValid())
                return Value();
            const Key key = keyOf(k, *type);
            if (m == QLatin1String("NEXT")) {
                auto it = c->items.upper_bound(key);
                return it == c->items.end() ? Value() : keyValue(it->first);
            }
            auto it = c->items.lower_bound(key);
            if (it == c->items.begin())
                return Value();
            return keyValue(std::prev(it)->first);
        }
        if (m == QLatin1String("EXTEND")) {
            const qint64 n = seg.args.empty() ? 1 : toNumber(arg(0).scalar).toLongLong();
            qint64 last = c->items.empty() ? 0 : c->items.rbegin()->first.number;
            if (type->collection == Declaration::Collection::Varray && last + n > type->limit)
                throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
            if (n > 0)
                checkCollectionRoom(static_cast<qint64>(c->items.size()) + n);
            Value fill;
            if (seg.args.size() > 1)
                fill = c->items.at(Key{toNumber(arg(1).scalar).toLongLong(), {}});
            for (qint64 k = 0; k < n; ++k)
                c->items.emplace(Key{++last, {}},
                                 seg.args.size() > 1 ? fill.copy() : DefaultValue(type->element));
            return Value();
        }
        if (m == QLatin1String("TRIM")) {
            qint64 n = seg.args.empty() ? 1 : toNumber(arg(0).scalar).toLongLong();
            if (n > static_cast<qint64>(c->items.size()))
                throw oraRaised(6533, QStringLiteral("Subscript beyond count"));
            while (n-- > 0)
                c->items.erase(std::prev(c->items.end()));
            return Value();
        }
        if (m == QLatin1String("DELETE")) {
            if (seg.args.empty()) {
                c->items.clear();
            } else if (seg.args.size() == 1) {
                c->items.erase(keyOf(arg(0), *type));
            } else {
                const Key lo = keyOf(arg(0), *type), hi = keyOf(arg(1), *type);
                for (auto it = c->items.lower_bound(lo); it != c->items.end() && !(hi < it->first);)
                    it = c->items.erase(it);
            }
            return Value();
        }
        compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(m));
    }

    Value evalPath(const Expr& e, Scope* scope)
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
            Value value = v->value;
            TypeP type = v->type;
            if (head.hasArgs) {
                if (type && type->kind == Type::Kind::Collection)
                    value = elementOf(v->value, type, head, scope, type);
                else
                    compileError(head.pos,
                                 QStringLiteral("PLS-00222: no function with name '%1' exists in this "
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

    // The call site's resolution when it still holds.
    const CallSite* knownSite(const Expr& e)
    {
        const CallSite* site = e.site.get();
        if (!site || site->epoch != m_session.database().catalogEpoch() ||
            site->schema != m_session.context().schema)
            return nullptr;
        return site;
    }

    // A built-in function's value, computed here when its arguments are of the kinds it takes,
    // else through SQL. The arguments are evaluated once.
    Value builtinCall(const Expr& e, Builtin builtin, Scope* scope)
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

    void callStatement(const Expr& e, Scope* scope)
    {
        if (e.kind != ExprKind::Path)
            compileError(e.pos, QStringLiteral("PLS-00221: this is not a procedure or is undefined"));
        const Segment& head = e.path[0];
        if (Variable* v = findHead(e, scope)) {
            // t.EXTEND, t.DELETE(i), t.TRIM
            if (e.path.size() == 2 && v->value.collection && !head.hasArgs) {
                collectionMethod(v->value, v->type, e.path[1], scope, false);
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

    // --- calls ----------------------------------------------------------------------------------

    // A name that is not a variable: a subprogram of the block, the package or the schema, a
    // package member, a built-in, a type's constructor.
    Value call(const Expr& e, Scope* scope, bool wantValue)
    {
        const Segment& head = e.path[0];
        // Local and package-level subprograms
        std::vector<SubprogramRef> local = findSubprograms(scope, head.name);
        // Inside a type body its constructors are the type's.
        if (!local.empty() && local.front().sub->method == Subprogram::Method::Constructor)
            if (TypeP t = schemaType(local.front().unit->owner, head.name, 0))
                return construct(t, head, e, scope);
        if (!local.empty())
            return invoke(local, head, e, 1, scope, wantValue, head.name);
        // Types: collection constructors, and those of the schema's types
        if (TypeP t = findType(scope, head.name))
            return construct(t, head, e, scope);
        if (head.hasArgs)
            if (TypeP t = schemaType(m_session.context().schema, head.name, 0))
                return construct(t, head, e, scope);
        if (e.path.size() >= 2 && !head.hasArgs && !e.path[1].name.isEmpty())
            if (TypeP t = schemaType(m_session.context().schema, head.name, 0); t && t->object)
                return staticCall(t, e, 1, scope, wantValue);
        // Built-in procedures
        if (head.name == QLatin1String("RAISE_APPLICATION_ERROR") && e.path.size() == 1) {
            raiseApplicationError(head, scope);
        }
        if (e.path.size() >= 2 && head.name == QLatin1String("DBMS_OUTPUT") && !head.hasArgs)
            return dbmsOutput(e.path[1], scope);
        if (e.path.size() == 2 && head.name == QLatin1String("DBMS_STATS") && !head.hasArgs)
            return dbmsStats(e.path[1], scope);
        if (e.path.size() == 2 && !head.hasArgs)
            if (PackageFunction f = BuiltinPackage(head.name))
                return builtinPackage(f, e.path[1], scope);
        if (e.path.size() == 2 && head.name == QLatin1String("DBMS_SESSION") && !head.hasArgs &&
            e.path[1].name == QLatin1String("RESET_PACKAGE") && !e.path[1].hasArgs) {
            m_state.resetPackages = true;
            return Value();
        }
        if (e.path.size() == 3 && head.name == QLatin1String("SYS") && !head.hasArgs &&
            e.path[1].name == QLatin1String("DBMS_STATS") && !e.path[1].hasArgs)
            return dbmsStats(e.path[2], scope);
        if (auto traced = dbmsSystem(e, scope))
            return *traced;
        QString sleepPackage;
        if (const Segment* sleep = SleepCall(e.path, sleepPackage); sleep && !wantValue) {
            if (!HasSleep(m_session, sleepPackage))
                compileError(sleep->pos, QStringLiteral("PLS-00302: component 'SLEEP' must be declared"));
            if (sleep->args.size() != 1 ||
                (!sleep->args[0].name.isEmpty() && sleep->args[0].name != QLatin1String("SECONDS")))
                wrongArguments(sleep->pos, sleep->name);
            const QVariant seconds = toNumber(eval(*sleep->args[0].value, scope).scalar);
            guard([&] { Sleep(m_session, sleepPackage, seconds); });
            return Value();
        }
        if (e.path.size() >= 3 && head.name == QLatin1String("RDSADMIN") &&
            e.path[1].name == QLatin1String("RDSADMIN_UTIL") &&
            e.path[2].name == QLatin1String("CREATE_DIRECTORY") && m_session.database().knobs().rds) {
            if (e.path[2].args.size() != 1)
                wrongArguments(e.path[2].pos, QStringLiteral("CREATE_DIRECTORY"));
            const QString text = textOf(eval(*e.path[2].args[0].value, scope).scalar);
            guard([&] {
                ddl::Cursor name(text);
                const QString directory = name.name();
                name.expectEnd();
                ddl::CreateRdsDirectory(m_session, directory);
            });
            return Value();
        }
        if (e.path.size() == 3 && head.name == QLatin1String("RDSADMIN") &&
            e.path[1].name == QLatin1String("RDSADMIN_UTIL") && e.path[2].name != QLatin1String("KILL") &&
            m_session.database().knobs().rds) {
            QList<qint64> numbers;
            for (const auto& argument : e.path[2].args)
                numbers << static_cast<qint64>(textOf(eval(*argument.value, scope).scalar).toDouble());
            bool done = false;
            guard([&] { done = ExecuteRdsLogfileCall(m_session, e.path[2].name, numbers); });
            if (done)
                return Value();
        }
        // A managed instance's kill, which its master user runs instead of ALTER SYSTEM.
        if (e.path.size() >= 3 && head.name == QLatin1String("RDSADMIN") &&
            e.path[1].name == QLatin1String("RDSADMIN_UTIL") && e.path[2].name == QLatin1String("KILL") &&
            m_session.database().knobs().rds) {
            if (e.path[2].args.size() != 2)
                wrongArguments(e.path[2].pos, QStringLiteral("KILL"));
            const QString sid = textOf(eval(*e.path[2].args[0].value, scope).scalar).trimmed();
            const QString serial = textOf(eval(*e.path[2].args[1].value, scope).scalar).trimmed();
            guard([&] {
                // Whole numbers only; anything else is an invalid session id.
                bool sidOk = false;
                bool serialOk = false;
                const int sidValue = sid.toInt(&sidOk);
                const int serialValue = serial.toInt(&serialOk);
                if (!sidOk || !serialOk)
                    throw OraError(26, QStringLiteral("missing or invalid session ID"));
                KillSessionOnManagedInstance(m_session, sidValue, serialValue);
            });
            return Value();
        }
        if (auto v = schedulerCall(e, scope, wantValue))
            return *v;
        if (auto v = constructSchedulerStep(e, scope))
            return *v;
        const QString& schema = m_session.context().schema;
        // Package members: PKG.X, SCHEMA.PKG.X
        if (e.path.size() >= 2 && !head.hasArgs) {
            if (PackageInstance* p = package(schema, head.name, head.pos, false))
                return member(*p, e, 1, scope, wantValue);
            if (e.path.size() >= 3 && !e.path[1].hasArgs)
                if (PackageInstance* p = package(head.name, e.path[1].name, e.path[1].pos, false))
                    return member(*p, e, 2, scope, wantValue);
        }
        // Stored procedures and functions: NAME, SCHEMA.NAME
        if (auto unit = storedSubprogram(schema, head.name, head.pos))
            return invoke({*unit}, head, e, 1, scope, wantValue, head.name);
        if (e.path.size() >= 2 && !head.hasArgs)
            if (auto unit = storedSubprogram(head.name, e.path[1].name, e.path[1].pos))
                return invoke({*unit}, e.path[1], e, 2, scope, wantValue, e.path[1].name);
        if (e.path.size() == 1)
            if (auto v = intervalFunction(head, scope))
                return *v;
        // Built-in functions (the common ones computed here), SQL functions and pseudo-columns
        if (wantValue && e.path.size() <= 2)
            if (auto v = sqlFunction(e, scope))
                return *v;
        if (e.path.size() == 2 && head.name == QLatin1String("DBMS_DEBUG") && !head.hasArgs &&
            !e.path[1].hasArgs && !wantValue) {
            if (e.path[1].name == QLatin1String("DEBUG_OFF")) {
                debug::DebugOff(m_session);
                return Value();
            }
            if (e.path[1].name == QLatin1String("DEBUG_ON")) {
                debug::DebugOn(m_session);
                return Value();
            }
        }
        QStringList names;
        for (const Segment& s : e.path)
            if (!s.name.isEmpty())
                names << s.name;
        // Oracle's own packages beyond the sample database (RDSADMIN exists on RDS only).
        QString package = head.name;
        if (package == QLatin1String("SYS") && e.path.size() > 2)
            package = e.path[1].name;
        if (e.path.size() >= 2 &&
            (package.startsWith(QLatin1String("DBMS_")) || package.startsWith(QLatin1String("UTL_")) ||
             package == QLatin1String("STATSPACK") ||
             (package == QLatin1String("RDSADMIN") && m_session.database().knobs().rds)))
            unsupported(names.join(QLatin1Char('.')));
        undeclared(names.join(QLatin1Char('.')), head.pos);
    }

    std::optional<Value> sqlFunction(const Expr& e, Scope* scope)
    {
        const Segment& head = e.path[0];
        static const QStringList pseudo = {
            QStringLiteral("SYSDATE"),        QStringLiteral("SYSTIMESTAMP"),
            QStringLiteral("USER"),           QStringLiteral("UID"),
            QStringLiteral("CURRENT_DATE"),   QStringLiteral("CURRENT_TIMESTAMP"),
            QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("SESSIONTIMEZONE"),
            QStringLiteral("DBTIMEZONE")};
        if (e.path.size() == 2 && !head.hasArgs &&
            (e.path[1].name == QLatin1String("NEXTVAL") || e.path[1].name == QLatin1String("CURRVAL")))
            return sqlValue(
                e, QStringLiteral("SELECT %1.%2 FROM DUAL").arg(SqliteQuote(head.name), e.path[1].name), {});
        if (e.path.size() == 1 && !head.hasArgs && pseudo.contains(head.name))
            return sqlValue(e, QStringLiteral("SELECT %1 FROM DUAL").arg(head.name), {});
        if (e.path.size() != 1 || !head.hasArgs)
            return std::nullopt;
        const OracleFunction* f = FindOracleFunction(head.name);
        if (!f || f->kind != FunctionKind::Scalar)
            return std::nullopt;
        for (const Arg& a : head.args)
            if (!a.name.isEmpty())
                return std::nullopt;
        // The name resolves to the built-in here from now on (until the catalog changes).
        if (!e.site)
            e.site.reset(new CallSite);
        CallSite& site = *e.site;
        if (site.epoch != m_session.database().catalogEpoch() || site.schema != m_session.context().schema) {
            site = CallSite();
            site.epoch = m_session.database().catalogEpoch();
            site.schema = m_session.context().schema;
            site.builtin = NativeBuiltin(head.name, head.args.size());
        }
        if (site.builtin != Builtin::None)
            return builtinCall(e, site.builtin, scope);
        std::vector<QVariant> args;
        args.reserve(head.args.size());
        for (const Arg& a : head.args) {
            Value v = eval(*a.value, scope);
            if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
                wrongArguments(head.pos, head.name);
            args.push_back(std::move(v.scalar));
        }
        return sqlFunctionOf(e, args);
    }

    // A built-in function through SQL, on its evaluated arguments. The text is made once per
    // call site (and kinds of arguments) and the session's entry of it held there.
    Value sqlFunctionOf(const Expr& e, const std::vector<QVariant>& values)
    {
        const Segment& head = e.path[0];
        QString kinds;
        std::vector<qzdb::BindVariable> binds;
        binds.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            // Binds carry no type into the translation: dates go as their canonical text.
            if (v.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = v.toDateTime();
                const bool fraction = dt.time().msec() != 0;
                kinds += fraction ? QLatin1Char('t') : QLatin1Char('d');
                binds.push_back(bindOf(QStringLiteral("A%1").arg(i + 1),
                                       fraction ? CanonicalTimestamp(dt) : CanonicalDate(dt)));
                continue;
            }
            kinds += QLatin1Char('v');
            binds.push_back(bindOf(QStringLiteral("A%1").arg(i + 1), v));
        }
        CallSite* site = e.site.get();
        QString made;
        if (!site || site->sql.isEmpty() || site->kinds != kinds) {
            QStringList args;
            for (qsizetype i = 0; i < kinds.size(); ++i) {
                if (kinds[i] == QLatin1Char('v')) {
                    args << QStringLiteral(":A%1").arg(i + 1);
                    continue;
                }
                const bool fraction = kinds[i] == QLatin1Char('t');
                args << QStringLiteral("%1(:A%2, '%3')")
                            .arg(fraction ? QStringLiteral("TO_TIMESTAMP") : QStringLiteral("TO_DATE"))
                            .arg(i + 1)
                            .arg(fraction ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF6")
                                          : QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
            }
            made = head.name == QLatin1String("REGEXP_LIKE")
                       ? QStringLiteral(
                             "SELECT CASE WHEN REGEXP_LIKE(%1) THEN 1 WHEN NOT REGEXP_LIKE(%1) THEN 0 END "
                             "FROM DUAL")
                             .arg(args.join(QStringLiteral(", ")))
                       : QStringLiteral("SELECT %1(%2) FROM DUAL")
                             .arg(head.name, args.join(QStringLiteral(", ")));
            if (site) {
                site->kinds = kinds;
                site->sql = made;
                site->held = HeldText();
            }
        }
        return *sqlValue(e, site ? site->sql : made, binds);
    }

    // The one value of a query on DUAL; the call site's entry of the text serves when it has one.
    std::optional<Value> sqlValue(const Expr& e, const QString& sql,
                                  const std::vector<qzdb::BindVariable>& binds)
    {
        SampleSession::Result r;
        CallSite* site = e.site.get();
        guard([&] {
            HeldText once;
            const auto t = m_session.translate(sql, site && site->sql == sql ? site->held : once);
            m_session.execute(sql, *t->translation, binds, 0, r);
        });
        QVariant value = r.rows.empty() || r.rows.front().empty() ? QVariant() : r.rows.front().front();
        // A condition in SQL, a BOOLEAN function in PL/SQL.
        if (e.path[0].name == QLatin1String("REGEXP_LIKE") && value.isValid())
            value = QVariant(value.toLongLong() != 0);
        return scalar(value);
    }

    Value construct(const TypeP& t, const Segment& head, const Expr& e, Scope* scope)
    {
        if (t->kind == Type::Kind::Record && t->object) {
            // A constructor of the type's body the arguments fit, else the attribute one.
            std::vector<SubprogramRef> own = methods(*t, t->name, Subprogram::Method::Constructor);
            std::erase_if(own, [&](const SubprogramRef& c) { return !fitsByCount(*c.sub, head); });
            if (!own.empty()) {
                Value fresh = NewRecord(t);
                m_pendingSelf = {&fresh, t};
                return invoke(own, head, e, 1, scope, true, t->name);
            }
            if (head.args.size() != t->fields.size())
                wrongArguments(head.pos, head.name);
            Value v = NewRecord(t);
            for (size_t i = 0; i < head.args.size(); ++i)
                v.record->values[i] = convert(eval(*head.args[i].value, scope), t->fields[i].second);
            return applySteps(std::move(v), t, e, 1, scope);
        }
        if (t->kind != Type::Kind::Collection || t->collection == Declaration::Collection::IndexBy)
            compileError(
                head.pos,
                QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(head.name));
        if (t->collection == Declaration::Collection::Varray && static_cast<int>(head.args.size()) > t->limit)
            throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
        Value v = DefaultValue(t);
        v.collection->atomicNull = false;
        qint64 k = 0;
        for (const Arg& a : head.args)
            v.collection->items.emplace(Key{++k, {}}, convert(eval(*a.value, scope), t->element));
        return applySteps(std::move(v), t, e, 1, scope);
    }

    [[noreturn]] void wrongArguments(int pos, const QString& name)
    {
        compileError(
            pos, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
    }

    [[noreturn]] void raiseApplicationError(const Segment& head, Scope* scope)
    {
        if (head.args.size() < 2 || head.args.size() > 3)
            wrongArguments(head.pos, QStringLiteral("RAISE_APPLICATION_ERROR"));
        const qint64 code = toNumber(eval(*head.args[0].value, scope).scalar).toLongLong();
        const QString text = textOf(eval(*head.args[1].value, scope).scalar);
        if (code > -20000 || code < -20999)
            throw oraRaised(21000,
                            QStringLiteral("error number argument to raise_application_error of %1 is out "
                                           "of range")
                                .arg(code));
        throw oraRaised(static_cast<int>(-code), text);
    }

    Value member(PackageInstance& p, const Expr& e, size_t i, Scope* scope, bool wantValue)
    {
        const Segment& seg = e.path[i];
        auto var = p.scope.vars.find(seg.name);
        if (var != p.scope.vars.end() && isPublic(p, seg.name)) {
            Value v = var->second.value;
            TypeP type = var->second.type;
            // PKG.obj.proc(...): the package's object is SELF, IN OUT.
            if (!wantValue && !seg.hasArgs && i + 2 == e.path.size() && type && type->object &&
                !var->second.constant)
                return methodCall(var->second.value, type, e, i + 1, scope, false, true);
            if (seg.hasArgs)
                v = elementOf(var->second.value, type, seg, scope, type);
            return applySteps(std::move(v), type, e, i + 1, scope);
        }
        std::vector<SubprogramRef> subs;
        for (auto it = p.scope.subprograms.constFind(seg.name);
             it != p.scope.subprograms.constEnd() && it.key() == seg.name; ++it)
            if (isPublic(p, seg.name))
                subs.push_back(it.value());
        if (!subs.empty())
            return invoke(subs, seg, e, i + 1, scope, wantValue, p.name + QLatin1Char('.') + seg.name);
        compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
    }

    static bool isPublic(const PackageInstance& p, const QString& name)
    {
        for (const Declaration& d : p.heading->declarations)
            if (d.name == name)
                return true;
        return false;
    }

    // Chooses the overload the arguments fit (count, names, then kinds of the values).
    const SubprogramRef* choose(const std::vector<SubprogramRef>& candidates, const Segment& call,
                                const std::vector<Value>& values, const QString& name)
    {
        const SubprogramRef* best = nullptr;
        int bestScore = -1;
        int fits = 0;
        for (const SubprogramRef& c : candidates) {
            const auto& params = c.sub->parameters;
            if (call.args.size() > params.size())
                continue;
            std::vector<bool> given(params.size(), false);
            bool ok = true;
            int score = 0;
            for (size_t i = 0; i < call.args.size() && ok; ++i) {
                size_t k = i;
                if (!call.args[i].name.isEmpty()) {
                    k = params.size();
                    for (size_t j = 0; j < params.size(); ++j)
                        if (params[j].name == call.args[i].name)
                            k = j;
                    if (k == params.size()) {
                        ok = false;
                        break;
                    }
                }
                given[k] = true;
                score += kindFits(params[k].type, values[i]);
            }
            for (size_t j = 0; j < params.size() && ok; ++j)
                if (!given[j] && !params[j].defaultValue)
                    ok = false;
            if (!ok)
                continue;
            ++fits;
            if (score > bestScore) {
                bestScore = score;
                best = &c;
            }
        }
        if (!best)
            wrongArguments(call.pos, name.section(QLatin1Char('.'), -1));
        (void)fits;
        return best;
    }

    // How well a value suits a declared parameter type (higher is better).
    int kindFits(const TypeRef& ref, const Value& v)
    {
        const bool composite = v.record || v.collection;
        if (ref.kind == TypeRef::Kind::Named || ref.kind == TypeRef::Kind::RowTypeOf)
            return composite ? 3 : 0;
        if (composite)
            return 0;
        if (ref.kind != TypeRef::Kind::Scalar || !v.scalar.isValid())
            return 1;
        const QString& b = ref.base;
        const bool number = b.contains(QLatin1String("INT")) || b == QLatin1String("NUMBER") ||
                            b == QLatin1String("FLOAT") || b == QLatin1String("NATURAL") ||
                            b == QLatin1String("POSITIVE");
        const bool text = b.contains(QLatin1String("CHAR")) || b == QLatin1String("STRING") ||
                          b.endsWith(QLatin1String("CLOB"));
        switch (v.scalar.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Double:
            return number ? 3 : text ? 1 : 0;
        case QMetaType::QString:
            return text ? 3 : 1;
        case QMetaType::QDateTime:
            return b == QLatin1String("DATE") || b == QLatin1String("TIMESTAMP") ? 3 : 1;
        case QMetaType::Bool:
            return b == QLatin1String("BOOLEAN") ? 3 : 0;
        default:
            return 1;
        }
    }

    // --- object types ---------------------------------------------------------------------------

    static int fieldIndex(const Type& type, const QString& name)
    {
        for (size_t k = 0; k < type.fields.size(); ++k)
            if (type.fields[k].first == name)
                return static_cast<int>(k);
        return -1;
    }

    // The body of an object type with its methods declared in a scope of their own; null
    // when the type has no body.
    PackageInstance* typeBody(const Type& type)
    {
        auto body =
            ddl::FindObject(m_session.connection(), type.owner, type.name, {QStringLiteral("TYPE BODY")});
        if (!body)
            return nullptr;
        if (body->status != QLatin1String("VALID"))
            body = compiledAgain(*body);
        const QString full = type.owner + QLatin1Char('.') + type.name;
        const QString key = unitKey(body->id);
        std::unique_ptr<PackageInstance>& slot = m_state.typeBodies[full];
        if (slot && slot->key == key)
            return slot.get();
        auto instance = std::make_unique<PackageInstance>();
        instance->owner = type.owner;
        instance->name = type.name;
        instance->key = key;
        instance->body = loadUnit(*body, Unit::Kind::PackageBody);
        instance->heading = instance->body;
        Frame frame{instance->body.get(), full, 0};
        Frame* caller = m_frame;
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        try {
            declare(instance->body->declarations, &instance->scope, instance->body.get(), full);
        } catch (...) {
            m_frame = caller;
            throw;
        }
        m_frame = caller;
        instance->ready = true;
        slot = std::move(instance);
        return slot.get();
    }

    // The methods of one name and kind an object type's body declares.
    std::vector<SubprogramRef> methods(const Type& type, const QString& name, Subprogram::Method kind)
    {
        std::vector<SubprogramRef> out;
        if (PackageInstance* body = typeBody(type))
            for (auto it = body->scope.subprograms.constFind(name);
                 it != body->scope.subprograms.constEnd() && it.key() == name; ++it)
                if (it.value().sub->method == kind)
                    out.push_back(it.value());
        return out;
    }

    // Whether a call's arguments can fill a subprogram's parameters (by number and name).
    static bool fitsByCount(const Subprogram& sub, const Segment& call)
    {
        if (call.args.size() > sub.parameters.size())
            return false;
        std::vector<bool> given(sub.parameters.size(), false);
        for (size_t i = 0; i < call.args.size(); ++i) {
            size_t k = i;
            if (!call.args[i].name.isEmpty()) {
                k = sub.parameters.size();
                for (size_t j = 0; j < sub.parameters.size(); ++j)
                    if (sub.parameters[j].name == call.args[i].name)
                        k = j;
                if (k == sub.parameters.size())
                    return false;
            }
            given[k] = true;
        }
        for (size_t j = 0; j < sub.parameters.size(); ++j)
            if (!given[j] && !sub.parameters[j].defaultValue)
                return false;
        return true;
    }

    // obj.method(...): a member method of the object's type with the object as SELF; a member
    // procedure's changes to SELF go back to `self` when `writeBack`.
    Value methodCall(Value& self, const TypeP& type, const Expr& e, size_t i, Scope* scope, bool wantValue,
                     bool writeBack)
    {
        const Segment& seg = e.path[i];
        const std::vector<SubprogramRef> subs = methods(*type, seg.name, Subprogram::Method::Member);
        if (subs.empty())
            compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
        Value copy;
        m_pendingSelf = {writeBack ? &self : &(copy = self), type};
        return invoke(subs, seg, e, i + 1, scope, wantValue, type->name + QLatin1Char('.') + seg.name);
    }

    // TYPE.method(...): a static method.
    Value staticCall(const TypeP& type, const Expr& e, size_t i, Scope* scope, bool wantValue)
    {
        const Segment& seg = e.path[i];
        const std::vector<SubprogramRef> subs = methods(*type, seg.name, Subprogram::Method::Static);
        if (subs.empty())
            compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
        return invoke(subs, seg, e, i + 1, scope, wantValue, type->name + QLatin1Char('.') + seg.name);
    }

    Value invoke(const std::vector<SubprogramRef>& candidates, const Segment& call, const Expr& e,
                 size_t next, Scope* scope, bool wantValue, const QString& name)
    {
        // The object a method call names (its arguments may call other methods).
        const PendingSelf given = std::exchange(m_pendingSelf, PendingSelf{});
        // Argument values in the caller (OUT arguments are evaluated as targets later).
        std::vector<Value> values;
        values.reserve(call.args.size());
        for (const Arg& a : call.args) {
            if (a.value->kind == ExprKind::Path || a.value->kind == ExprKind::Bind) {
                try {
                    values.push_back(eval(*a.value, scope));
                } catch (const Raised& r) {
                    // an OUT argument's variable may well hold nothing yet; an index-by
                    // element not yet there reads as no data
                    if (r.code != 1403)
                        throw;
                    values.push_back(Value());
                }
            } else {
                values.push_back(eval(*a.value, scope));
            }
        }
        // A function and a procedure of one name and one parameter list: the call's kind picks.
        std::vector<SubprogramRef> sameKind;
        for (const SubprogramRef& c : candidates)
            if (c.sub->function == wantValue)
                sameKind.push_back(c);
        const SubprogramRef& picked =
            *choose(sameKind.empty() || sameKind.size() == candidates.size() ? candidates : sameKind, call,
                    values, name);
        const Subprogram& sub = *picked.sub;
        // A member method or constructor runs with SELF in a scope of its own: the object named,
        // or the caller's SELF when a method calls another by its name alone.
        Scope selfScope;
        SubprogramRef withSelf;
        Value* selfTarget = nullptr;
        TypeP selfType;
        const bool hasSelf =
            sub.method == Subprogram::Method::Member || sub.method == Subprogram::Method::Constructor;
        if (hasSelf) {
            if (given.value) {
                selfTarget = given.value;
                selfType = given.type;
            } else if (Variable* caller = findVar(scope, QStringLiteral("SELF")); caller && caller->type) {
                if (!sub.function && caller->constant)
                    compileError(call.pos, QStringLiteral("PLS-00363: expression 'SELF' cannot be used as an "
                                                          "assignment target"));
                selfTarget = &caller->value;
                selfType = caller->type;
            } else {
                compileError(call.pos,
                             QStringLiteral("PLS-00225: subprogram or cursor '%1' reference is out of scope")
                                 .arg(sub.name));
            }
            if (!selfTarget->record)
                throw oraRaised(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
            Variable& self = selfScope.vars[QStringLiteral("SELF")];
            self.type = selfType;
            self.value = selfTarget->copy();
            self.constant = sub.function && sub.method == Subprogram::Method::Member;
            selfScope.parent = picked.scope;
            withSelf = picked;
            withSelf.scope = &selfScope;
        }
        const SubprogramRef& ref = hasSelf ? withSelf : picked;
        if (wantValue && !sub.function)
            compileError(
                call.pos,
                QStringLiteral("PLS-00222: no function with name '%1' exists in this scope").arg(sub.name));
        if (!wantValue && sub.function)
            compileError(call.pos,
                         QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(sub.name));
        if (!sub.block)
            throw oraRaised(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1\"")
                                      .arg(ref.unitName.isEmpty() ? sub.name : ref.unitName));
        if (++m_state.depth > 200) {
            --m_state.depth;
            throw oraRaised(6500, QStringLiteral("PL/SQL: storage error"));
        }
        struct DepthGuard
        {
            int& d;
            ~DepthGuard() { --d; }
        } depthGuard{m_state.depth};

        // The callee's scope: parameters, then its own declarations.
        Scope params;
        params.parent = ref.scope;
        std::vector<std::pair<const Expr*, const Parameter*>> outs;
        for (size_t j = 0; j < sub.parameters.size(); ++j) {
            const Parameter& p = sub.parameters[j];
            const Expr* given = nullptr;
            const Value* value = nullptr;
            for (size_t i = 0; i < call.args.size(); ++i)
                if ((call.args[i].name.isEmpty() && i == j) || call.args[i].name == p.name) {
                    given = call.args[i].value.get();
                    value = &values[i];
                }
            Variable v;
            v.type = resolveType(p.type, ref.scope);
            v.constant = p.mode == Parameter::Mode::In;
            if (p.mode == Parameter::Mode::Out) {
                v.value = DefaultValue(v.type);
            } else if (value) {
                v.value = convert(value->copy(), v.type);
            } else {
                Frame* saved = m_frame;
                v.value = convert(eval(*p.defaultValue, &params), v.type);
                m_frame = saved;
            }
            if (p.mode != Parameter::Mode::In) {
                if (!given || (given->kind != ExprKind::Path && given->kind != ExprKind::Bind))
                    compileError(call.pos, QStringLiteral("PLS-00363: expression '%1' cannot be used as an "
                                                          "assignment target")
                                               .arg(given ? m_frame->unit->source.mid(given->pos,
                                                                                      given->end - given->pos)
                                                          : p.name));
                outs.emplace_back(given, &p);
            }
            params.vars[p.name] = std::move(v);
        }
        Frame frame{ref.unit, ref.unitName, sub.pos};
        Frame* caller = m_frame;
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        std::optional<RunAs> rights;
        if (!ref.unitName.isEmpty())
            rights.emplace(m_session, ref.unit);
        const bool savedHaveCurrent = m_haveCurrent;
        const Raised savedCurrent = m_current;
        m_haveCurrent = false;
        Value result;
        // A pipelined function's rows: what its PIPE ROW statements give.
        std::vector<Value> piped;
        struct PipeGuard
        {
            std::vector<Value>*& slot;
            std::vector<Value>* saved;
            ~PipeGuard() { slot = saved; }
        } pipeGuard{m_pipe, m_pipe};
        m_pipe = sub.pipelined ? &piped : nullptr;
        try {
            const Flow flow = runBlockIn(*sub.block, &params);
            if (sub.function && sub.pipelined) {
                const TypeP type = resolveType(sub.returns, ref.scope);
                result = DefaultValue(type);
                if (!result.collection)
                    compileError(sub.returns.pos, QStringLiteral("PLS-00630: pipelined functions must have a "
                                                                 "supported collection return type"));
                result.collection->atomicNull = false;
                qint64 key = 0;
                for (Value& v : piped)
                    result.collection->items[Key{++key, {}}] = convert(std::move(v), type->element);
                m_returnValue = Value();
                m_hasReturnValue = false;
            } else if (sub.method == Subprogram::Method::Constructor) {
                // RETURN; gives SELF as the constructor left it.
                result = selfScope.vars[QStringLiteral("SELF")].value;
                m_returnValue = Value();
                m_hasReturnValue = false;
            } else if (sub.function) {
                if (flow != Flow::Return || !m_hasReturnValue)
                    throw oraRaised(6503, QStringLiteral("PL/SQL: Function returned without value"));
                result = convert(std::move(m_returnValue), resolveType(sub.returns, ref.scope));
                m_returnValue = Value();
                m_hasReturnValue = false;
            }
        } catch (Raised& r) {
            if (r.compile)
                ;
            else if (ref.unit && !ref.unitName.isEmpty())
                r.stack << QStringLiteral("ORA-06512: at \"%1\", line %2")
                               .arg(ref.unitName)
                               .arg(ref.unit->lineOf(frame.pos));
            else if (ref.unit)
                r.stack << QStringLiteral("ORA-06512: at line %1").arg(ref.unit->lineOf(frame.pos));
            rights.reset();
            m_frame = caller;
            m_haveCurrent = savedHaveCurrent;
            m_current = savedCurrent;
            throw;
        }
        rights.reset();
        m_frame = caller;
        m_haveCurrent = savedHaveCurrent;
        m_current = savedCurrent;
        // OUT and IN OUT values go back to the caller's targets; a member procedure's SELF to
        // its object.
        for (const auto& [target, p] : outs)
            assign(*target, params.vars[p->name].value, scope);
        if (sub.method == Subprogram::Method::Member && !sub.function)
            *selfTarget = std::move(selfScope.vars[QStringLiteral("SELF")].value);
        if (!wantValue)
            return Value();
        TypeP rt =
            sub.method == Subprogram::Method::Constructor ? selfType : resolveType(sub.returns, ref.scope);
        return applySteps(std::move(result), rt, e, next, scope);
    }

    // --- stored units ---------------------------------------------------------------------------

    // A stored unit's key: what changes when it is compiled again.
    QString unitKey(qint64 id)
    {
        ddl::Sql q(
            m_session.connection(),
            QStringLiteral("SELECT O.LAST_DDL_TIME || '/' || O.STATUS || '/' || "
                           "(SELECT COUNT(*) || ':' || TOTAL(LENGTH(S.TEXT)) FROM \"SYS$SOURCE\" S "
                           "WHERE S.OBJ_ID = O.OBJ_ID) || '/' || "
                           "COALESCE((SELECT STAMP FROM \"SYS$COMPILED\" C WHERE C.OBJ_ID = O.OBJ_ID), 0) "
                           "FROM \"SYS$OBJ\" O WHERE O.OBJ_ID = ?"));
        q.bind(1, id);
        return q.step() ? q.text(0) : QString();
    }

    std::shared_ptr<Unit> loadUnit(const ddl::Object& object, Unit::Kind kind)
    {
        const QString key = unitKey(object.id);
        auto it = m_state.units.find(object.id);
        if (it != m_state.units.end() && it->key == key)
            return it->unit;
        const QString source = StoredSource(m_session.connection(), object.id);
        std::shared_ptr<Unit> unit;
        try {
            unit =
                object.type == QLatin1String("TYPE BODY") ? ParseTypeBody(source) : ParseUnit(source, kind);
        } catch (const EDatabaseError&) {
            invalidUnit(object);
        }
        unit->owner = object.owner;
        unit->name = object.name;
        m_state.units.insert(object.id, SessionState::CachedUnit{key, unit});
        return unit;
    }

    [[noreturn]] void invalidUnit(const ddl::Object& object)
    {
        const QString kind = object.type.toLower();
        const QString full = QStringLiteral("%1.%2").arg(object.owner, object.name);
        // A block compiles against headings: an invalid body fails only when it is loaded.
        if (m_frame->name.isEmpty() && object.type != QLatin1String("PACKAGE BODY"))
            compileError(m_frame->pos, QStringLiteral("PLS-00905: object %1 is invalid").arg(full));
        throw oraRaised(4063,
                        QStringLiteral("%1 \"%2\" has errors").arg(kind, full) +
                            QStringLiteral("\nORA-06508: PL/SQL: could not find program unit being called: "
                                           "\"%1\"")
                                .arg(full));
    }

    // An invalid unit about to run: compiled again, or the error of a unit that cannot run.
    std::optional<ddl::Object> compiledAgain(const ddl::Object& object)
    {
        if (RecompileInvalidUnit(m_session, object.id))
            if (auto now = ddl::FindObject(m_session.connection(), object.owner, object.name, {object.type}))
                if (now->status == QLatin1String("VALID"))
                    return now;
        invalidUnit(object);
    }

    // Another schema's unit runs for its owner, the DBA, or those granted EXECUTE on it; to
    // anyone else it is not there (PLS-00201, ORA-00904 in SQL).
    bool mayExecute(const ddl::Object& unit)
    {
        const SessionContext& c = m_session.context();
        if (unit.owner == c.userName || c.userName == QLatin1String("SYS") || c.isDba || c.sysdba)
            return true;
        return m_session.database().hasTablePrivilege(c, unit.id, QStringLiteral("EXECUTE"));
    }

    std::optional<SubprogramRef> storedSubprogram(const QString& owner, const QString& name, int pos)
    {
        (void)pos;
        auto object = ddl::FindObject(m_session.connection(), owner, name,
                                      {QStringLiteral("PROCEDURE"), QStringLiteral("FUNCTION")});
        if (!object || !mayExecute(*object))
            return std::nullopt;
        if (object->status != QLatin1String("VALID"))
            object = compiledAgain(*object);
        const auto unit = loadUnit(*object, Unit::Kind::Procedure);
        SubprogramRef ref;
        ref.sub = unit->subprogram;
        ref.scope = nullptr;
        ref.unit = unit.get();
        ref.unitName = QStringLiteral("%1.%2").arg(object->owner, object->name);
        return ref;
    }

    PackageInstance* package(const QString& owner, const QString& name, int pos, bool required)
    {
        (void)required;
        (void)pos;
        const QString full = owner + QLatin1Char('.') + name;
        auto found = m_state.packages.find(full);
        auto heading = ddl::FindObject(m_session.connection(), owner, name, {QStringLiteral("PACKAGE")});
        if (!heading || !mayExecute(*heading)) {
            if (found != m_state.packages.end())
                m_state.packages.erase(found);
            return nullptr;
        }
        auto body = ddl::FindObject(m_session.connection(), owner, name, {QStringLiteral("PACKAGE BODY")});
        // Invalid parts compile again before the state is judged (their compile changes it).
        if (heading->status != QLatin1String("VALID"))
            heading = compiledAgain(*heading);
        if (body && body->status != QLatin1String("VALID"))
            body = compiledAgain(*body);
        const QString key = unitKey(heading->id) + QLatin1Char('|') + (body ? unitKey(body->id) : QString());
        if (found != m_state.packages.end()) {
            PackageInstance& p = *found->second;
            if (p.key == key)
                return p.ready ? &p : nullptr;
            // Compiled again since this session made its state: the state is gone.
            const bool hadState = p.hasState && p.ready;
            m_state.packages.erase(found);
            if (hadState)
                throw oraRaised(4068,
                                QStringLiteral("existing state of packages has been discarded\n"
                                               "ORA-04061: existing state of package body \"%1\" has been "
                                               "invalidated\n"
                                               "ORA-04065: not executed, altered or dropped package body "
                                               "\"%1\"\n"
                                               "ORA-06508: PL/SQL: could not find program unit being called: "
                                               "\"%1\"")
                                    .arg(full));
        }
        if (heading->status != QLatin1String("VALID"))
            invalidUnit(*heading);
        if (body && body->status != QLatin1String("VALID"))
            invalidUnit(*body);
        auto instance = std::make_unique<PackageInstance>();
        PackageInstance& p = *instance;
        p.owner = owner;
        p.name = name;
        p.key = key;
        p.heading = loadUnit(*heading, Unit::Kind::Package);
        if (body) {
            p.body = loadUnit(*body, Unit::Kind::PackageBody);
            p.body->invokerRights = p.heading->invokerRights; // the body runs as its heading says
        }
        p.scope.package = &p;
        m_state.packages[full] = std::move(instance);
        // Declarations of the heading and the body, then the body's initialisation.
        Frame frame{p.heading.get(), full, 0};
        Frame* caller = m_frame;
        m_frame = &frame;
        const FramePush pushed(m_state, frame);
        RunAs rights(m_session, p.heading.get());
        try {
            declare(p.heading->declarations, &p.scope, p.heading.get(), full);
            if (p.body) {
                frame.unit = p.body.get();
                declare(p.body->declarations, &p.scope, p.body.get(), full);
                if (p.body->block)
                    runBlockIn(*p.body->block, &p.scope);
            }
        } catch (Raised& r) {
            r.stack << QStringLiteral("ORA-06512: at \"%1\", line %2")
                           .arg(full)
                           .arg(frame.unit->lineOf(frame.pos));
            m_frame = caller;
            m_state.packages.erase(full);
            throw;
        }
        m_frame = caller;
        p.ready = true;
        return &p;
    }

    // --- DBMS_SCHEDULER, DBMS_CREDENTIAL --------------------------------------------------------

    // [SYS.]PACKAGE.NAME[(arguments)] of the scheduler's packages; nothing for other names.
    std::optional<Value> schedulerCall(const Expr& e, Scope* scope, bool wantValue)
    {
        const size_t first =
            e.path.size() == 3 && e.path[0].name == QLatin1String("SYS") && !e.path[0].hasArgs;
        if (e.path.size() != first + 2 || e.path[first].hasArgs)
            return std::nullopt;
        const QString& package = e.path[first].name;
        if (package != QLatin1String("DBMS_SCHEDULER") && package != QLatin1String("DBMS_CREDENTIAL"))
            return std::nullopt;
        const Segment& call = e.path[first + 1];
        if (!scheduler::HasPackage(m_session, package))
            undeclared(package + QLatin1Char('.') + call.name, e.path[0].pos);
        if (!call.hasArgs && wantValue)
            if (auto constant = scheduler::Constant(package, call.name))
                return scalar(*constant);
        if (!scheduler::HasProcedure(package, call.name))
            compileError(call.pos,
                         QStringLiteral("PLS-00302: component '%1' must be declared").arg(call.name));
        scheduler::Arguments arguments;
        for (const Arg& a : call.args) {
            const Value v = eval(*a.value, scope);
            if (v.collection && !v.collection->atomicNull) {
                // A list of records (RUN_CHAIN's step states): each record's fields as texts.
                QVariantList rows;
                for (const auto& [key, item] : v.collection->items) {
                    if (!item.record)
                        wrongArguments(call.pos, call.name);
                    QStringList fields;
                    for (const Value& field : item.record->values)
                        fields << field.scalar.toString();
                    rows << QVariant(fields);
                }
                arguments.emplace_back(a.name, QVariant(rows));
                continue;
            }
            if (v.record || v.collection || v.cursor)
                wrongArguments(call.pos, call.name);
            arguments.emplace_back(a.name, v.scalar);
        }
        try {
            guard([&] { scheduler::Call(m_session, package, call.name, arguments); });
        } catch (const scheduler::WrongArguments& w) {
            wrongArguments(call.pos, w.procedure);
        }
        return Value();
    }

    // --- DBMS_SYSTEM ----------------------------------------------------------------------------

    // [SYS.]DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION(sid, serial#, sql_trace): SYS alone may run it.
    std::optional<Value> dbmsSystem(const Expr& e, Scope* scope)
    {
        const size_t at = e.path.size() == 3 && e.path[0].name == QLatin1String("SYS") ? 1 : 0;
        if (e.path.size() != at + 2 || e.path[at].name != QLatin1String("DBMS_SYSTEM") || e.path[at].hasArgs)
            return std::nullopt;
        const Segment& call = e.path[at + 1];
        if (m_session.context().userName != QLatin1String("SYS") ||
            call.name != QLatin1String("SET_SQL_TRACE_IN_SESSION"))
            undeclared(QStringLiteral("DBMS_SYSTEM.") + call.name, e.path[0].pos);
        if (call.args.size() != 3)
            wrongArguments(call.pos, call.name);
        const QVariant sid = toNumber(eval(*call.args[0].value, scope).scalar);
        const QVariant serial = toNumber(eval(*call.args[1].value, scope).scalar);
        const QVariant on = eval(*call.args[2].value, scope).scalar;
        if (on.typeId() != QMetaType::Bool)
            wrongArguments(call.pos, call.name);
        guard([&] {
            instance::SetSqlTraceInSession(m_session.database().registry(), sid.toInt(), serial.toInt(),
                                           on.toBool());
        });
        return Value();
    }

    // --- packages in their own files ---------------------------------------------------------------

    Value builtinPackage(PackageFunction f, const Segment& segment, Scope* scope)
    {
        struct Call final : PackageCall
        {
            Interpreter& self;
            const Segment& segment;
            Scope* scope;
            Call(Interpreter& i, const Segment& s, Scope* sc)
                : self(i)
                , segment(s)
                , scope(sc)
            {
            }
            const QString& member() const override { return segment.name; }
            bool hasArguments() const override { return segment.hasArgs; }
            size_t count() const override { return segment.args.size(); }
            const QString& argumentName(size_t i) const override { return segment.args[i].name; }
            Value argument(size_t i) override { return self.eval(*segment.args[i].value, scope); }
            QString declaredBase(size_t i) override
            {
                const Expr& e = *segment.args[i].value;
                if (e.kind != ExprKind::Path && e.kind != ExprKind::Bind)
                    return QString();
                const LRef ref = self.lref(e, scope);
                return ref.type ? ref.type->base : QString();
            }
            void assign(size_t i, Value value) override
            {
                self.assign(*segment.args[i].value, std::move(value), scope);
            }
            SampleSession& session() override { return self.m_session; }
            void wrongArguments() override { self.wrongArguments(segment.pos, segment.name); }
            void undeclaredMember() override
            {
                self.compileError(
                    segment.pos,
                    QStringLiteral("PLS-00302: component '%1' must be declared").arg(segment.name));
            }
        } call(*this, segment, scope);
        Value out;
        guard([&] { out = f(call); });
        return out;
    }

    // --- DBMS_OUTPUT ----------------------------------------------------------------------------

    Value dbmsOutput(const Segment& call, Scope* scope)
    {
        SessionCommandState::Output& out = m_session.commandState().output;
        const QString& name = call.name;
        auto argCount = [&](size_t low, size_t high) {
            if (call.args.size() < low || call.args.size() > high)
                wrongArguments(call.pos, name);
        };
        auto addLine = [&](const QString& line) {
            if (!out.enabled)
                return;
            const qint64 bytes = line.toUtf8().size();
            if (out.limit > 0 && out.used + bytes > out.limit)
                throw oraRaised(
                    20000, QStringLiteral("ORU-10027: buffer overflow, limit of %1 bytes").arg(out.limit));
            out.used += bytes;
            out.lines << line;
        };
        if (name == QLatin1String("ENABLE")) {
            argCount(0, 1);
            out.enabled = true;
            if (!call.args.empty()) {
                const QVariant size = toNumber(eval(*call.args[0].value, scope).scalar);
                // NULL is unlimited; Oracle keeps the size between 2,000 and 1,000,000 bytes.
                out.limit = size.isValid() ? std::clamp<qint64>(size.toLongLong(), 2000, 1000000) : 0;
            }
        } else if (name == QLatin1String("DISABLE")) {
            argCount(0, 0);
            out = SessionCommandState::Output();
        } else if (name == QLatin1String("PUT_LINE") || name == QLatin1String("PUT")) {
            argCount(1, 1);
            const Value v = eval(*call.args[0].value, scope);
            if (v.scalar.typeId() == QMetaType::Bool || v.record || v.collection)
                wrongArguments(call.pos, name);
            const QString text = v.scalar.isValid() ? textOf(v.scalar) : QString();
            if (!out.enabled)
                return Value();
            if (name == QLatin1String("PUT")) {
                out.partial += text;
                return Value();
            }
            addLine(out.partial + text);
            out.partial.clear();
        } else if (name == QLatin1String("NEW_LINE")) {
            argCount(0, 0);
            addLine(out.partial);
            out.partial.clear();
        } else if (name == QLatin1String("GET_LINE")) {
            argCount(2, 2);
            if (out.lines.isEmpty()) {
                assign(*call.args[0].value, Value(), scope);
                assign(*call.args[1].value, scalar(qint64(1)), scope);
            } else {
                const QString text = out.lines.takeFirst();
                out.used -= text.toUtf8().size();
                assign(*call.args[0].value, text.isEmpty() ? Value() : scalar(text), scope);
                assign(*call.args[1].value, scalar(qint64(0)), scope);
            }
        } else if (name == QLatin1String("GET_LINES")) {
            argCount(2, 2);
            LRef lines = lref(*call.args[0].value, scope);
            const qint64 wanted = toNumber(eval(*call.args[1].value, scope).scalar).toLongLong();
            if (!lines.type || lines.type->kind != Type::Kind::Collection)
                wrongArguments(call.pos, name);
            Value coll = DefaultValue(lines.type);
            coll.collection->atomicNull = false;
            qint64 n = 0;
            while (n < wanted && !out.lines.isEmpty()) {
                const QString text = out.lines.takeFirst();
                out.used -= text.toUtf8().size();
                coll.collection->items.emplace(Key{++n, {}}, text.isEmpty() ? Value() : scalar(text));
            }
            store(lines, std::move(coll));
            assign(*call.args[1].value, scalar(n), scope);
        } else {
            compileError(call.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(name));
        }
        return Value();
    }

    // --- DBMS_STATS -----------------------------------------------------------------------------

    Value dbmsStats(const Segment& call, Scope* scope)
    {
        std::vector<std::pair<QString, QVariant>> args;
        for (const Arg& arg : call.args)
            args.emplace_back(arg.name, eval(*arg.value, scope).scalar);
        ddl::DbmsStatsCall done = ddl::DbmsStatsCall::Done;
        guard([&] { done = ddl::CallDbmsStats(m_session, call.name, args); });
        if (done == ddl::DbmsStatsCall::Unknown)
            compileError(call.pos,
                         QStringLiteral("PLS-00302: component '%1' must be declared").arg(call.name));
        if (done == ddl::DbmsStatsCall::WrongArguments)
            wrongArguments(call.pos, call.name);
        return Value();
    }

    SampleSession& m_session;
    SessionState& m_state;
    qint64 m_memoryLimit; // what one value of the run may take, in bytes
    const std::vector<qzdb::BindVariable>& m_binds;
    int m_row;
    bool m_debug = false; // the session runs under a debug session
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
    const QStringList* m_updatedColumns = nullptr; // a trigger's: the columns its statement sets
    std::vector<Value>* m_pipe = nullptr;          // the rows of the pipelined function running
};

SessionState& stateOf(SampleSession& session)
{
    auto& slot = session.commandState().plsql;
    if (!slot)
        slot = std::make_shared<SessionState>();
    return *slot;
}

std::shared_ptr<Unit> parsedBlock(SampleSession& session, const QString& sql)
{
    SessionState& state = stateOf(session);
    auto it = state.blocks.constFind(sql);
    if (it != state.blocks.constEnd())
        return *it;
    auto unit = ParseUnit(sql, Unit::Kind::Block);
    if (state.blocks.size() > 200)
        state.blocks.clear();
    state.blocks.insert(sql, unit);
    return unit;
}

// One level of calls from SQL into PL/SQL, counted so that a function calling itself through
// a query ends in Oracle's storage error rather than a stack overflow.
// The outermost run of a session's PL/SQL: a debug session learns when it has ended.
class OuterRun
{
public:
    OuterRun(SampleSession& session, SessionState& state)
        : m_session(state.depth == 0 ? &session : nullptr)
        , m_state(state)
    {
    }
    ~OuterRun()
    {
        if (!m_session)
            return;
        debug::RunEnded(*m_session);
        // The packages' state goes once the call that asked for it has ended.
        if (m_state.resetPackages) {
            m_state.resetPackages = false;
            m_state.packages.clear();
        }
    }
    OuterRun(const OuterRun&) = delete;
    OuterRun& operator=(const OuterRun&) = delete;

private:
    SampleSession* m_session;
    SessionState& m_state;
};

class SqlCallDepth
{
public:
    explicit SqlCallDepth(SessionState& state)
        : m_depth(state.depth)
    {
        if (++m_depth > 200) {
            --m_depth;
            throw OraError(6500, QStringLiteral("PL/SQL: storage error"));
        }
    }
    ~SqlCallDepth() { --m_depth; }
    SqlCallDepth(const SqlCallDepth&) = delete;
    SqlCallDepth& operator=(const SqlCallDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

QVariant CallStoredFunction(SampleSession& session, const QString& owner, const QString& package,
                            const QString& name, const std::vector<QVariant>& args, const QStringList& names)
{
    static const std::vector<qzdb::BindVariable> noBinds;
    SessionState& state = stateOf(session);
    const OuterRun outer(session, state);
    const SqlCallDepth depth(state);
    Interpreter interpreter(session, state, noBinds, 0);
    return interpreter.callFromSql(owner, package, name, args, names);
}

std::vector<std::vector<QVariant>> CallTableFunction(SampleSession& session, const QString& owner,
                                                     const QString& package, const QString& name,
                                                     const std::vector<QVariant>& args)
{
    static const std::vector<qzdb::BindVariable> noBinds;
    SessionState& state = stateOf(session);
    const OuterRun outer(session, state);
    const SqlCallDepth depth(state);
    Interpreter interpreter(session, state, noBinds, 0);
    std::vector<std::vector<QVariant>> rows;
    interpreter.callFromSql(owner, package, name, args, {}, &rows);
    return rows;
}

void RunTrigger(SampleSession& session, const Unit& unit, TriggerAction& action)
{
    static const std::vector<qzdb::BindVariable> noBinds;
    SessionState& state = stateOf(session);
    // Triggers whose DML fires each other stop as Oracle's recursive SQL does.
    if (state.inTrigger >= 50)
        throw OraError(36, QStringLiteral("maximum number of recursive SQL levels (50) exceeded"));
    ++state.depth;
    ++state.inTrigger;
    struct Depth
    {
        SessionState& s;
        ~Depth()
        {
            --s.depth;
            --s.inTrigger;
        }
    } depth{state};
    Interpreter interpreter(session, state, noBinds, 0);
    interpreter.runTrigger(unit, action);
}

void CheckBlock(SampleSession& session, const QString& sql)
{
    parsedBlock(session, sql);
}

void RunBlock(SampleSession& session, const QString& sql, const std::vector<qzdb::BindVariable>& binds,
              int row, SampleSession::Result& result)
{
    const std::shared_ptr<Unit> unit = parsedBlock(session, sql);
    SessionState& state = stateOf(session);
    // The block's tree may be in use further up (a block running itself dynamically): a
    // copy of the parse serves the inner run.
    const std::shared_ptr<Unit> run = state.depth > 0 ? ParseUnit(sql, Unit::Kind::Block) : unit;
    const OuterRun outer(session, state);
    ++state.depth;
    struct Depth
    {
        int& d;
        ~Depth() { --d; }
    } depth{state.depth};
    // A call that fails leaves nothing of its work, as a failed statement on Oracle.
    const QString savepoint = QStringLiteral("SYS$PLSQL%1").arg(state.depth);
    session.setSavepoint(savepoint);
    Interpreter interpreter(session, state, binds, row);
    const auto undo = [&] {
        try {
            session.rollbackToSavepoint(savepoint);
        } catch (const EDatabaseError&) {
            // ended by the block's own COMMIT or ROLLBACK
        }
        session.releaseSavepoint(savepoint);
    };
    try {
        interpreter.runBlock(*run, result);
    } catch (const EDatabaseError&) {
        undo();
        throw;
    } catch (const std::bad_alloc&) {
        undo();
        throw OutOfProcessMemory();
    }
    session.releaseSavepoint(savepoint);
}

} // namespace sample::plsql
