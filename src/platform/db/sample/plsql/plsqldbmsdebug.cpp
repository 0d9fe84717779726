// DBMS_DEBUG: the target session's INITIALIZE, DEBUG_ON and DEBUG_OFF; the debug session's
// calls that attach to a target and drive it; both sides' DEFAULT_TIMEOUT; the records
// PROGRAM_INFO and RUNTIME_INFO and the constants the calls take and give.

#include "platform/db/sample/plsql/plsqldebug.h"
#include "platform/db/sample/plsql/plsqlpackages.h"

#include <QHash>

namespace sample::plsql {

namespace {

TypeP fieldType(const char* base, int length = -1)
{
    auto t = std::make_shared<Type>();
    t->base = QLatin1String(base);
    t->name = t->base;
    t->length = length;
    return t;
}

TypeP packageRecord(const char* name, std::vector<std::pair<QString, TypeP>> fields)
{
    auto t = std::make_shared<Type>();
    t->kind = Type::Kind::Record;
    t->name = QLatin1String(name);
    t->fields = std::move(fields);
    return t;
}

// The fields in their declared order.
enum ProgramField { ProgramNamespace, ProgramName, ProgramOwner, ProgramDbLink };
enum RuntimeField {
    RuntimeLine,
    RuntimeTerminated,
    RuntimeBreakpoint,
    RuntimeStackDepth,
    RuntimeInterpreterDepth,
    RuntimeReason,
    RuntimeProgram
};

const TypeP& programInfo()
{
    static const TypeP t = [] {
        const TypeP integer = fieldType("BINARY_INTEGER");
        const TypeP name = fieldType("VARCHAR2", 128);
        return packageRecord("PROGRAM_INFO", {{QStringLiteral("NAMESPACE"), integer},
                                              {QStringLiteral("NAME"), name},
                                              {QStringLiteral("OWNER"), name},
                                              {QStringLiteral("DBLINK"), name},
                                              {QStringLiteral("LINE#"), integer},
                                              {QStringLiteral("LIBUNITTYPE"), integer},
                                              {QStringLiteral("ENTRYPOINTNAME"), name}});
    }();
    return t;
}

const TypeP& runtimeInfo()
{
    static const TypeP t = [] {
        const TypeP integer = fieldType("BINARY_INTEGER");
        return packageRecord("RUNTIME_INFO", {{QStringLiteral("LINE#"), integer},
                                              {QStringLiteral("TERMINATED"), integer},
                                              {QStringLiteral("BREAKPOINT"), integer},
                                              {QStringLiteral("STACKDEPTH"), integer},
                                              {QStringLiteral("INTERPRETERDEPTH"), integer},
                                              {QStringLiteral("REASON"), integer},
                                              {QStringLiteral("PROGRAM"), programInfo()}});
    }();
    return t;
}

// The package's constants: result codes, break flags, what a call reports, reasons, namespaces.
const QHash<QString, int>& debugConstants()
{
    static const QHash<QString, int> all = {
        {QStringLiteral("SUCCESS"), debug::Success},
        {QStringLiteral("ERROR_BOGUS_FRAME"), debug::BogusFrame},
        {QStringLiteral("ERROR_NO_SUCH_OBJECT"), debug::NoSuchObject},
        {QStringLiteral("ERROR_UNKNOWN_TYPE"), debug::UnknownType},
        {QStringLiteral("ERROR_ILLEGAL_VALUE"), debug::IllegalValue},
        {QStringLiteral("ERROR_ILLEGAL_NULL"), debug::IllegalNull},
        {QStringLiteral("ERROR_VALUE_MALFORMED"), debug::ValueMalformed},
        {QStringLiteral("ERROR_OTHER"), debug::Other},
        {QStringLiteral("ERROR_NAME_INCOMPLETE"), debug::NameIncomplete},
        {QStringLiteral("ERROR_ILLEGAL_LINE"), debug::IllegalLine},
        {QStringLiteral("ERROR_NO_SUCH_BREAKPT"), debug::NoSuchBreakpoint},
        {QStringLiteral("ERROR_BAD_HANDLE"), debug::BadHandle},
        {QStringLiteral("ERROR_UNIMPLEMENTED"), debug::Unimplemented},
        {QStringLiteral("ERROR_INDEXED_TABLE"), debug::IndexedTable},
        {QStringLiteral("ERROR_TIMEOUT"), debug::Timeout},
        {QStringLiteral("ERROR_NULLVALUE"), debug::NullValue},
        {QStringLiteral("BREAK_EXCEPTION"), debug::BreakException},
        {QStringLiteral("BREAK_ANY_CALL"), debug::BreakAnyCall},
        {QStringLiteral("BREAK_NEXT_LINE"), debug::BreakNextLine},
        {QStringLiteral("BREAK_ANY_RETURN"), debug::BreakAnyReturn},
        {QStringLiteral("INFO_GETSTACKDEPTH"), 2},
        {QStringLiteral("INFO_GETBREAKPOINT"), 4},
        {QStringLiteral("INFO_GETLINEINFO"), 8},
        {QStringLiteral("REASON_INTERPRETER_STARTING"), debug::ReasonInterpreterStarting},
        {QStringLiteral("REASON_BREAKPOINT"), debug::ReasonBreakpoint},
        {QStringLiteral("REASON_ENTER"), debug::ReasonEnter},
        {QStringLiteral("REASON_LINE"), debug::ReasonLine},
        {QStringLiteral("REASON_EXCEPTION"), debug::ReasonException},
        {QStringLiteral("REASON_KNL_EXIT"), debug::ReasonKernelExit},
        {QStringLiteral("NAMESPACE_CURSOR"), debug::NamespaceCursor},
        {QStringLiteral("NAMESPACE_PKGSPEC_OR_TOPLEVEL"), debug::NamespaceTopLevel},
        {QStringLiteral("NAMESPACE_PKG_BODY"), debug::NamespaceBody},
        {QStringLiteral("NAMESPACE_TRIGGER"), debug::NamespaceTrigger},
    };
    return all;
}

Value integerValue(qint64 n)
{
    return ScalarValue(QVariant::fromValue<qlonglong>(n));
}

// An empty text is NULL.
Value textOrNull(const QString& s)
{
    return s.isEmpty() ? Value() : ScalarValue(s);
}

Value runtimeValue(const debug::RuntimeInfo& info)
{
    Value v = NewRecord(runtimeInfo());
    std::vector<Value>& f = v.record->values;
    f[RuntimeLine] = integerValue(info.line);
    f[RuntimeTerminated] = integerValue(info.terminated);
    f[RuntimeBreakpoint] = integerValue(info.breakpoint);
    f[RuntimeStackDepth] = integerValue(info.stackDepth);
    f[RuntimeInterpreterDepth] = integerValue(info.interpreterDepth);
    f[RuntimeReason] = integerValue(info.reason);
    std::vector<Value>& p = f[RuntimeProgram].record->values;
    p[ProgramNamespace] = integerValue(info.ns);
    p[ProgramName] = textOrNull(info.name);
    p[ProgramOwner] = textOrNull(info.owner);
    p[ProgramDbLink] = textOrNull(info.dbLink);
    return v;
}

class DebugArguments : public PackageArguments
{
public:
    using PackageArguments::PackageArguments;

    // NULL is 0; text that is no number ORA-06502.
    int integer(size_t at)
    {
        const QVariant v = scalar(at);
        return v.isValid() ? m_call.numberOf(v).toInt() : 0;
    }
    QString text(size_t at)
    {
        const QVariant v = scalar(at);
        return v.isValid() ? m_call.textOf(v) : QString();
    }
    // A PROGRAM_INFO argument: its namespace, owner and name.
    struct Program
    {
        int ns = 0;
        QString owner, name;
    };
    Program program(size_t at)
    {
        const Value v = value(at);
        if (!v.record)
            m_call.wrongArguments();
        const auto field = [&](const char* name) {
            const int i = v.record->field(QLatin1String(name));
            if (i < 0)
                m_call.wrongArguments();
            return v.record->values[static_cast<size_t>(i)].scalar;
        };
        Program p;
        const QVariant ns = field("NAMESPACE");
        p.ns = ns.isValid() ? m_call.numberOf(ns).toInt() : 0;
        p.owner = field("OWNER").toString();
        p.name = field("NAME").toString();
        return p;
    }
};

// GET_VALUE and SET_VALUE take a frame number or, in their other form, a PROGRAM_INFO handle.
bool byHandle(PackageCall& call, size_t at)
{
    for (size_t i = 0; i < call.count(); ++i)
        if (call.argumentName(i) == QLatin1String("HANDLE"))
            return true;
    if (at >= call.count() || !call.argumentName(at).isEmpty())
        return false;
    const TypeP type = call.declaredType(at);
    return type && type->kind == Type::Kind::Record;
}

// [SYS.]DBMS_DEBUG.X
bool namesDbmsDebug(const ExprP& e)
{
    if (!e || e->kind != ExprKind::Path || e->path.size() < 2)
        return false;
    const size_t at = e->path.size() >= 3 && e->path[0].name == QLatin1String("SYS") ? 1 : 0;
    return e->path[at].name == QLatin1String("DBMS_DEBUG");
}

} // namespace

bool IsDebuggerBlock(const Block& block)
{
    if (block.body.empty() || !block.declarations.empty() || !block.handlers.empty())
        return false;
    for (const StmtP& s : block.body) {
        const bool call = s->kind == StmtKind::Call && namesDbmsDebug(s->value);
        const bool assign =
            s->kind == StmtKind::Assign && (namesDbmsDebug(s->target) || namesDbmsDebug(s->value));
        if (!call && !assign)
            return false;
    }
    return true;
}

TypeP DbmsDebugType(const QString& name)
{
    if (name == QLatin1String("PROGRAM_INFO"))
        return programInfo();
    if (name == QLatin1String("RUNTIME_INFO"))
        return runtimeInfo();
    return nullptr;
}

Value DbmsDebug(PackageCall& call)
{
    const QString& m = call.member();
    const auto is = [&](const char* name) { return m == QLatin1String(name); };
    SampleSession& session = call.session();
    const auto procedure = [&] {
        if (call.wantsValue())
            call.notFunction();
    };
    const auto function = [&] {
        if (!call.wantsValue())
            call.notProcedure();
    };
    if (!call.hasArguments()) {
        const auto c = debugConstants().constFind(m);
        if (c != debugConstants().constEnd() || is("DEFAULT_TIMEOUT")) {
            function();
            return integerValue(c != debugConstants().constEnd() ? *c : debug::DefaultTimeout(session));
        }
    }
    // The target session
    if (is("INITIALIZE")) {
        function();
        DebugArguments args(call, {"DEBUG_SESSION_ID", "DIAGNOSTICS"}, 0);
        if (args.scalar(0).isValid()) // an id of the caller's choosing
            call.unsupported();
        return ScalarValue(debug::Initialize(session));
    }
    if (is("DEBUG_ON")) {
        procedure();
        DebugArguments args(call, {"NO_CLIENT_SIDE_PLSQL_ENGINE", "IMMEDIATE"}, 0);
        if (args.scalar(1).toBool()) // debugging from within the running block
            call.unsupported();
        debug::DebugOn(session);
        return Value();
    }
    if (is("DEBUG_OFF")) {
        procedure();
        DebugArguments(call, {}, 0);
        debug::DebugOff(session);
        return Value();
    }
    if (is("PROBE_VERSION")) {
        procedure();
        DebugArguments args(call, {"MAJOR", "MINOR"}, 2);
        args.assign(0, integerValue(2));
        args.assign(1, integerValue(4));
        return Value();
    }
    // The debug session
    if (is("ATTACH_SESSION")) {
        procedure();
        DebugArguments args(call, {"DEBUG_SESSION_ID", "DIAGNOSTICS"}, 1);
        debug::AttachSession(session, args.text(0));
        return Value();
    }
    if (is("DETACH_SESSION")) {
        procedure();
        DebugArguments(call, {}, 0);
        debug::DetachSession(session);
        return Value();
    }
    if (is("SYNCHRONIZE")) {
        function();
        DebugArguments args(call, {"RUN_INFO", "INFO_REQUESTED"}, 1);
        debug::RuntimeInfo info;
        const int code = debug::Synchronize(session, info);
        args.assign(0, runtimeValue(info));
        return integerValue(code);
    }
    if (is("CONTINUE")) {
        function();
        DebugArguments args(call, {"RUN_INFO", "BREAKFLAGS", "INFO_REQUESTED"}, 2);
        debug::RuntimeInfo info;
        const int code = debug::Continue(session, args.integer(1), info);
        args.assign(0, runtimeValue(info));
        return integerValue(code);
    }
    if (is("SET_BREAKPOINT")) {
        function();
        // The breakpoint goes into the unit the target stands in.
        DebugArguments args(call, {"PROGRAM", "LINE#", "BREAKPOINT#", "FUZZY", "ITERATIONS"}, 3);
        int breakpoint = 0;
        const int code = debug::SetBreakpoint(session, args.integer(1), breakpoint);
        args.assign(2, integerValue(breakpoint));
        return integerValue(code);
    }
    if (is("DELETE_BREAKPOINT")) {
        function();
        DebugArguments args(call, {"BREAKPOINT"}, 1);
        return integerValue(debug::DeleteBreakpoint(session, args.integer(0)));
    }
    if (is("SHOW_BREAKPOINTS")) {
        procedure();
        DebugArguments args(call, {"LISTING"}, 1);
        args.assign(0, textOrNull(debug::ShowBreakpoints(session)));
        return Value();
    }
    if (is("GET_VALUE")) {
        function();
        QString value;
        int code = 0;
        if (byHandle(call, 1)) {
            DebugArguments args(call, {"VARIABLE_NAME", "HANDLE", "SCALAR_VALUE", "FORMAT"}, 3);
            const DebugArguments::Program p = args.program(1);
            code = debug::GetPackageValue(session, p.ns, p.owner, p.name, args.text(0), value);
            args.assign(2, textOrNull(value));
        } else {
            DebugArguments args(call, {"VARIABLE_NAME", "FRAME#", "SCALAR_VALUE", "FORMAT"}, 3);
            code = debug::GetValue(session, args.text(0), args.integer(1), value);
            args.assign(2, textOrNull(value));
        }
        return integerValue(code);
    }
    if (is("SET_VALUE")) {
        function();
        if (byHandle(call, 0)) {
            DebugArguments args(call, {"HANDLE", "ASSIGNMENT_STATEMENT"}, 2);
            const DebugArguments::Program p = args.program(0);
            return integerValue(debug::SetPackageValue(session, p.ns, p.owner, p.name, args.text(1)));
        }
        DebugArguments args(call, {"FRAME#", "ASSIGNMENT_STATEMENT"}, 2);
        return integerValue(debug::SetValue(session, args.integer(0), args.text(1)));
    }
    if (debugConstants().contains(m) || is("DEFAULT_TIMEOUT"))
        call.wrongArguments();
    call.undeclaredMember();
}

Value DbmsDebugSet(PackageCall& call)
{
    if (call.member() != QLatin1String("DEFAULT_TIMEOUT") || call.hasArguments())
        call.unsupported();
    const QVariant seconds = call.assigned()->scalar;
    debug::SetDefaultTimeout(call.session(), seconds.isValid() ? call.numberOf(seconds).toInt() : 0);
    return Value();
}

} // namespace sample::plsql
