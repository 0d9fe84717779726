/*
 * Runs calls to subprograms, including the static, member and constructor methods of object types.
 * methodCall and staticCall gather candidates through methods, which loads the type body with
 * typeBody; invoke then evaluates the arguments, picks one candidate, builds its scope, runs its
 * block and hands the results back. The object a method works on travels from methodCall to invoke
 * in m_pendingSelf, so it has to be set right before that call. While a callee runs, invoke swaps
 * the current frame, current exception and pipe target, and puts the caller's back when it returns
 * or a Raised passes through.
 */
#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

namespace sample::plsql::detail {

// The comparison is exact, so the name must be in the case the type stores. The result also
// indexes a record's values, which run parallel to the type's fields; -1 means there is no such
// field.
int Interpreter::fieldIndex(const Type& type, const QString& name)
{
    for (size_t k = 0; k < type.fields.size(); ++k)
        if (type.fields[k].first == name)
            return static_cast<int>(k);
    return -1;
}

// Gives the loaded body of an object type, or null when it has none. Instances are cached in
// m_state.typeBodies by owner and name, and reused while the stored key equals the body's present
// key. The cache owns the instance, so the pointer must not be kept across a call that may replace
// it.
PackageInstance* Interpreter::typeBody(const Type& type)
{
    auto body = ddl::FindObject(m_session.connection(), type.owner, type.name, {QStringLiteral("TYPE BODY")});
    if (!body)
        return nullptr;
    // This comes before unitKey, so the key below describes the body as it stands after
    // recompiling.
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
    // declare writes positions to m_frame and reports errors against its unit, so this body needs
    // a frame of its own while its declarations run.
    Frame frame{instance->body.get(), full, 0};
    Frame* caller = m_frame;
    m_frame = &frame;
    const FramePush pushed(m_state, frame);
    try {
        declare(instance->body->declarations, &instance->scope, instance->body.get(), full);
    } catch (...) {
        // The frame is a local of this method; m_frame must not point to it once the exception has
        // left.
        m_frame = caller;
        throw;
    }
    m_frame = caller;
    instance->ready = true;
    // Stored only after declare has succeeded: a body that throws leaves the slot as it was, and
    // the next call loads it again.
    slot = std::move(instance);
    return slot.get();
}

// Collects the overloads of one name that have the wanted method kind. Entries with the same key
// are adjacent, so the loop ends at the first other key. A type without a body gives an empty
// list, which both callers report as an undeclared component.
std::vector<SubprogramRef> Interpreter::methods(const Type& type, const QString& name,
                                                Subprogram::Method kind)
{
    std::vector<SubprogramRef> out;
    if (PackageInstance* body = typeBody(type))
        for (auto it = body->scope.subprograms.constFind(name);
             it != body->scope.subprograms.constEnd() && it.key() == name; ++it)
            if (it.value().sub->method == kind)
                out.push_back(it.value());
    return out;
}

// Tells whether the arguments can fill the parameter list, without looking at types. For
// parameters a and b, where only b has a default, one positional argument fits, but a lone b => 1
// does not, because a stays unfilled.
bool Interpreter::fitsByCount(const Subprogram& sub, const Segment& call)
{
    // This also keeps the positional index k = i inside the given vector below.
    if (call.args.size() > sub.parameters.size())
        return false;
    std::vector<bool> given(sub.parameters.size(), false);
    for (size_t i = 0; i < call.args.size(); ++i) {
        size_t k = i;
        if (!call.args[i].name.isEmpty()) {
            // The parameter count, one past the last valid index, marks a named argument as not
            // found yet.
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

// Calls a member method on self. With writeBack the callee's final SELF is stored in self; without
// it, the store goes to a local that is dropped, so self keeps its value.
Value Interpreter::methodCall(Value& self, const TypeP& type, const Expr& e, size_t i, Scope* scope,
                              bool wantValue, bool writeBack)
{
    const Segment& seg = e.path[i];
    const std::vector<SubprogramRef> subs = methods(*type, seg.name, Subprogram::Method::Member);
    if (subs.empty())
        compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
    // m_pendingSelf may hold the address of this local, so it has to live until invoke returns.
    Value copy;
    m_pendingSelf = {writeBack ? &self : &(copy = self), type};
    return invoke(subs, seg, e, i + 1, scope, wantValue, type->name + QLatin1Char('.') + seg.name);
}

// Static methods have no SELF, so m_pendingSelf is not set here and invoke builds no SELF scope.
Value Interpreter::staticCall(const TypeP& type, const Expr& e, size_t i, Scope* scope, bool wantValue)
{
    const Segment& seg = e.path[i];
    const std::vector<SubprogramRef> subs = methods(*type, seg.name, Subprogram::Method::Static);
    if (subs.empty())
        compileError(seg.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(seg.name));
    return invoke(subs, seg, e, i + 1, scope, wantValue, type->name + QLatin1Char('.') + seg.name);
}

// Carries one call from its arguments to its final value. next is the first path segment after the
// call and is applied to a function's result; a procedure call gives an empty Value.
Value Interpreter::invoke(const std::vector<SubprogramRef>& candidates, const Segment& call, const Expr& e,
                          size_t next, Scope* scope, bool wantValue, const QString& name)
{
    // The object a method call names (its arguments may call other methods).
    const PendingSelf given = std::exchange(m_pendingSelf, PendingSelf{});
    // Argument values in the caller (OUT arguments are evaluated as targets later).
    std::vector<Value> values;
    values.reserve(call.args.size());
    for (const Arg& a : call.args) {
        // Parameter modes are unknown until an overload is chosen, so a path or bind is read as a
        // possible OUT target. Other expressions cannot be targets, and their errors pass through.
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
    // When no candidate has the wanted kind, the full list is used, so the kind checks further
    // down can report the mismatch.
    const SubprogramRef& picked = *choose(
        sameKind.empty() || sameKind.size() == candidates.size() ? candidates : sameKind, call, values, name);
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
            // SELF is constant inside a member function, so such a function may not pass it on to
            // a procedure, which could change it.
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
        // The callee works on a copy. The object itself changes only in the write-back at the end,
        // so a method that raises leaves it untouched.
        self.value = selfTarget->copy();
        self.constant = sub.function && sub.method == Subprogram::Method::Member;
        // Look-ups in the callee go from parameters to SELF to the scope that declared the method.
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
    // A subprogram that was declared without a body has no block; declare fills it in when the
    // body follows.
    if (!sub.block)
        throw oraRaised(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1\"")
                                  .arg(ref.unitName.isEmpty() ? sub.name : ref.unitName));
    // A depth of 200 still runs and 201 is refused. The count is taken back by hand there because
    // the guard does not exist yet.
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
    params.label = &sub.name;
    params.subprogram = true;
    std::vector<std::pair<const Expr*, const Parameter*>> outs;
    for (size_t j = 0; j < sub.parameters.size(); ++j) {
        const Parameter& p = sub.parameters[j];
        const Expr* given = nullptr;
        const Value* value = nullptr;
        // With parameters a, b and c, the call f(1, c => 3) gives a values[0] and c values[1], and
        // leaves b to its default.
        for (size_t i = 0; i < call.args.size(); ++i)
            if ((call.args[i].name.isEmpty() && i == j) || call.args[i].name == p.name) {
                given = call.args[i].value.get();
                value = &values[i];
            }
        Variable v;
        v.type = resolveType(p.type, ref.scope);
        v.constant = p.mode == Parameter::Mode::In;
        // An OUT parameter starts from its type's default whatever the argument held; the other
        // modes start from a converted copy of the argument.
        if (p.mode == Parameter::Mode::Out) {
            v.value = DefaultValue(v.type);
        } else if (value) {
            v.value = convert(value->copy(), v.type);
        } else {
            // A default is evaluated among the parameters bound so far and the declaring scope,
            // not in the caller's scope.
            Frame* saved = m_frame;
            v.value = convert(eval(*p.defaultValue, &params), v.type);
            m_frame = saved;
        }
        if (p.mode != Parameter::Mode::In) {
            // Only a path or a bind can take a value back, so a literal or an omitted argument is
            // refused here, before the body runs.
            if (!given || (given->kind != ExprKind::Path && given->kind != ExprKind::Bind))
                compileError(call.pos,
                             QStringLiteral("PLS-00363: expression '%1' cannot be used as an "
                                            "assignment target")
                                 .arg(given ? m_frame->unit->source.mid(given->pos, given->end - given->pos)
                                            : p.name));
            outs.emplace_back(given, &p);
        }
        params.vars[p.name] = std::move(v);
    }
    Frame frame{ref.unit, ref.unitName, sub.pos};
    Frame* caller = m_frame;
    m_frame = &frame;
    const FramePush pushed(m_state, frame);
    // Held only while the callee's block runs, and only for units that have a name.
    std::optional<RunAs> rights;
    if (!ref.unitName.isEmpty())
        rights.emplace(m_session, ref.unit);
    // The callee starts without a current exception. The caller's is saved, so a handler that
    // makes this call still has its own afterwards.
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
    // Null for an ordinary callee, so that it cannot add rows to a pipelined function further up
    // the call chain.
    m_pipe = sub.pipelined ? &piped : nullptr;
    try {
        const Flow flow = runBlockIn(*sub.block, &params);
        if (sub.function && sub.pipelined) {
            const TypeP type = resolveType(sub.returns, ref.scope);
            result = DefaultValue(type);
            if (!result.collection)
                compileError(sub.returns.pos, QStringLiteral("PLS-00630: pipelined functions must have a "
                                                             "supported collection return type"));
            // A function that pipes no rows gives an empty collection, not a null one. Rows are
            // keyed 1, 2, 3 in piping order.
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
            // Running off the end of the block and returning with no value set both lead to 6503.
            if (flow != Flow::Return || !m_hasReturnValue)
                throw oraRaised(6503, QStringLiteral("PL/SQL: Function returned without value"));
            result = convert(std::move(m_returnValue), resolveType(sub.returns, ref.scope));
            m_returnValue = Value();
            m_hasReturnValue = false;
        }
    } catch (Raised& r) {
        // Compile errors carry their positions in the message. Other errors gain one line per call
        // level as they pass outward, innermost first.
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
    // Restored before the assignments below, which must run with the caller's rights and frame.
    rights.reset();
    m_frame = caller;
    m_haveCurrent = savedHaveCurrent;
    m_current = savedCurrent;
    // OUT and IN OUT values go back to the caller's targets; a member procedure's SELF to
    // its object.
    for (const auto& [target, p] : outs)
        assign(*target, params.vars[p->name].value, scope);
    // A member function's SELF is constant, so only a procedure has changes to store.
    if (sub.method == Subprogram::Method::Member && !sub.function)
        *selfTarget = std::move(selfScope.vars[QStringLiteral("SELF")].value);
    if (!wantValue)
        return Value();
    TypeP rt = sub.method == Subprogram::Method::Constructor ? selfType : resolveType(sub.returns, ref.scope);
    return applySteps(std::move(result), rt, e, next, scope);
}

} // namespace sample::plsql::detail
