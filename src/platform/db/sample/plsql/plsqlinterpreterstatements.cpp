#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

namespace sample::plsql::detail {

Flow Interpreter::runBlockIn(const Block& block, Scope* parent)
{
    if (block.autonomousPos >= 0)
        return autonomousBlock(block, parent);
    return runBlockHere(block, parent);
}

Flow Interpreter::autonomousBlock(const Block& block, Scope* parent)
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
    inner.m_handlersAround = m_handlersAround;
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

Flow Interpreter::runBlockHere(const Block& block, Scope* parent)
{
    Scope scope;
    scope.parent = parent;
    scope.package = nullptr;
    scope.label = !block.label.isEmpty()         ? &block.label
                  : parent && parent->subprogram ? parent->label
                                                 : nullptr;
    struct Around
    {
        int& count;
        bool handles;
        ~Around()
        {
            if (handles)
                --count;
        }
    } around{m_handlersAround, !block.handlers.empty()};
    if (around.handles)
        ++m_handlersAround;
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

const ExceptionHandler* Interpreter::findHandler(const std::vector<ExceptionHandler>& handlers,
                                                 const Raised& r, Scope* scope)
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

bool Interpreter::matches(const QString& name, const Raised& r, Scope* scope)
{
    if (const ExceptionInfo* e = findException(scope, name))
        return (e->id && e->id == r.userId) || (e->code && e->code == r.code && !r.userId) ||
               (e->code && r.userId == 0 && e->code == r.code);
    const int code = predefinedCode(name);
    return code >= 0 && code == r.code && !r.userId;
}

const ExceptionInfo* Interpreter::findException(Scope* scope, const QString& name)
{
    const int dot = static_cast<int>(name.indexOf(QLatin1Char('.')));
    if (dot > 0) {
        if (PackageInstance* p = package(m_session.context().schema, name.left(dot), m_frame->pos, false)) {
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

Flow Interpreter::runList(const std::vector<StmtP>& list, Scope* scope)
{
    for (const StmtP& s : list) {
        const Flow flow = run(*s, scope);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

bool Interpreter::truth(const Value& v)
{
    if (!v.scalar.isValid())
        return false;
    if (v.scalar.typeId() != QMetaType::Bool)
        compileError(m_frame->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
    return v.scalar.toBool();
}

Flow Interpreter::queryLoop(const Stmt& s, Scope* scope)
{
    // Read a batch at a time, as Oracle prefetches a loop's rows: a large result is never
    // held whole, and a write in the body makes the session's cursor read the rest of the
    // rows of its open first.
    constexpr int kBatchRows = 100;
    std::shared_ptr<const CursorLobs> lobs;
    const std::unique_ptr<SampleCursor> source = openSource(*s.sql, scope, &lobs);
    // The rows' ROWIDs, when they come, follow their columns.
    const bool rowids = lobs && lobs->query;
    std::vector<qzdb::ColumnInfo> columns = source->columns();
    if (rowids && !columns.empty())
        columns.pop_back();
    Scope loop;
    loop.parent = scope;
    loop.label = s.label.isEmpty() ? nullptr : &s.label;
    Variable& var = loop.vars[s.name];
    var.type = recordOfColumns(columns);
    std::vector<std::vector<QVariant>> rows;
    size_t next = 0;
    Flow result = Flow::Normal;
    for (;;) {
        if (next == rows.size()) {
            rows.clear();
            next = 0;
            guard([&] { source->fetch(rows, kBatchRows); });
            if (rows.empty())
                break;
        }
        std::vector<QVariant>& row = rows[next++];
        QString rowid;
        if (rowids && !row.empty()) {
            rowid = row.back().toString();
            row.pop_back();
        }
        fillLoopRecord(var, row);
        if (lobs)
            noteRecordLobs(var.value, *var.type, nullptr,
                           [&](size_t column) { return lobs->locator(column, rowid); });
        if (cursorLoopEnds(s, runList(s.body, &loop), result))
            break;
    }
    return result;
}

void Interpreter::fillLoopRecord(Variable& record, std::vector<QVariant>& row)
{
    // The row's record is filled in place unless the body kept a hold of it.
    if (!record.value.record || record.value.record.use_count() != 1)
        record.value = DefaultValue(record.type);
    // A row is read once: its values move into the record.
    std::vector<Value>& values = record.value.record->values;
    for (size_t i = 0; i < row.size() && i < values.size(); ++i) {
        Value& field = values[i];
        field.scalar = std::move(row[i]);
        if (field.record || field.collection || field.cursor || field.lob)
            field = scalar(std::move(field.scalar));
    }
}

bool Interpreter::cursorLoopEnds(const Stmt& s, Flow flow, Flow& result)
{
    bool stop = false;
    if (!loopControl(flow, s.label, stop) || !stop)
        return false;
    result = flow == Flow::Exit && m_flowLabel.isEmpty() ? Flow::Normal : flow;
    return true;
}

bool Interpreter::loopControl(Flow flow, const QString& label, bool& stop)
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

Flow Interpreter::run(const Stmt& s, Scope* scope)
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
        // The bounds are PLS_INTEGER values.
        const std::optional<qint64> lowV = plsInteger(eval(*s.low, scope).scalar);
        const std::optional<qint64> highV = plsInteger(eval(*s.high, scope).scalar);
        if (!lowV || !highV)
            throw valueError(QString());
        const qint64 low = *lowV, high = *highV;
        Scope loop;
        loop.parent = scope;
        loop.label = s.label.isEmpty() ? nullptr : &s.label;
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
        if (insertedAtOnce(s, scope))
            return Flow::Normal;
        if (s.sql)
            return queryLoop(s, scope);
        const Expr& c = *s.value;
        Variable* v = c.path.size() == 1 ? findVar(scope, c.path[0].name) : nullptr;
        if (!v || !v->cursor)
            undeclared(c.path.empty() ? QString() : c.path[0].name, c.pos);
        openCursor(*v, c.path[0], scope);
        const std::shared_ptr<CursorData> cursor = v->value.cursor;
        Scope loop;
        loop.parent = scope;
        loop.label = s.label.isEmpty() ? nullptr : &s.label;
        Variable& var = loop.vars[s.name];
        var.type = recordOfColumns(cursor->columns);
        Flow result = Flow::Normal;
        while (cursor->open && cursor->next < cursor->rows.size()) {
            ++cursor->rowCount;
            cursor->found = 1;
            const size_t at = cursor->next++;
            fillLoopRecord(var, cursor->rows[at]);
            if (cursor->lobs)
                noteRecordLobs(var.value, *var.type, nullptr, [&](size_t column) {
                    return cursor->lobs->locator(column,
                                                 at < cursor->rowids.size() ? cursor->rowids[at] : QString());
                });
            if (cursorLoopEnds(s, runList(s.body, &loop), result))
                break;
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
            compileError(s.block->autonomousPos,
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
            compileError(s.pos, QStringLiteral("PLS-00629: PIPE statement cannot be used in non-pipelined "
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
            openQuery(*cursor, *s.sql, scope, true);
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
        transactionControl(QLatin1StringView("COMMIT"));
        guard([&] { m_session.commit(); });
        return Flow::Normal;
    case StmtKind::Rollback:
        transactionControl(QLatin1StringView("ROLLBACK"));
        guard([&] { m_session.rollback(); });
        return Flow::Normal;
    case StmtKind::Savepoint:
        transactionControl(QLatin1StringView("SET SAVEPOINT"));
        guard([&] { m_session.setSavepoint(s.name); });
        return Flow::Normal;
    case StmtKind::RollbackTo:
        transactionControl(QLatin1StringView("ROLLBACK"));
        guard([&] { m_session.rollbackToSavepoint(s.name); });
        return Flow::Normal;
    case StmtKind::Unsupported:
        unsupported(s.name);
    }
    return Flow::Normal;
}

void Interpreter::transactionControl(QLatin1StringView what)
{
    if (m_state.inTrigger > 0)
        throw oraRaised(4092, QStringLiteral("cannot %1 in a trigger").arg(what));
    if (m_state.inQuery > 0)
        throw oraRaised(14552,
                        QStringLiteral("cannot perform a DDL, commit or rollback inside a query or DML"));
}

void Interpreter::raise(const Stmt& s, Scope* scope)
{
    if (s.name.isEmpty()) {
        if (!m_haveCurrent)
            compileError(s.pos, QStringLiteral("PLS-00367: a RAISE statement with no exception name must be "
                                               "inside an exception handler"));
        Raised r = m_current;
        r.stack.clear();
        throw r;
    }
    if (const ExceptionInfo* e = findException(scope, s.name)) {
        if (e->code)
            throw oraRaised(e->code, e->code >= 20000 ? QString() : QStringLiteral("User-Defined Exception"));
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

void Interpreter::assign(const Expr& target, Value value, Scope* scope)
{
    // A variable of one of Oracle's packages (DBMS_DEBUG.DEFAULT_TIMEOUT)
    if (target.kind == ExprKind::Path && target.path.size() >= 2 && !target.path[0].hasArgs &&
        !findHead(target, scope) && builtinPackage(target, scope, false, &value))
        return;
    LRef ref = lref(target, scope);
    store(ref, std::move(value));
}

void Interpreter::store(const LRef& ref, Value value)
{
    if (!ref.bind.isEmpty()) {
        m_outBinds[ref.bind] = value.scalar.typeId() == qMetaTypeId<OraInterval>()
                                   ? QVariant(IntervalText(value.scalar.value<OraInterval>()))
                                   : value.scalar;
        if (value.cursor)
            m_cursorBinds[ref.bind] = value.cursor;
        return;
    }
    Value converted = convert(std::move(value), ref.type);
    if (ref.owner)
        countItems(*ref.owner, HeldBytes(converted) - HeldBytes(*ref.value));
    countCollections(converted);
    *ref.value = std::move(converted);
}

LRef Interpreter::lref(const Expr& e, Scope* scope, size_t stop)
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
        undeclared(e.path.size() >= 2 && !head.hasArgs && !e.path[1].hasArgs
                       ? head.name + QLatin1Char('.') + e.path[1].name
                       : head.name,
                   head.pos);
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
            // A nested table's element is set again only in the placeholder DELETE left.
            if (r.type->collection != Declaration::Collection::IndexBy &&
                (key.number < 1 || key.number > c->extent()))
                missingElement(*c, *r.type, key);
            checkCollectionRoom(static_cast<qint64>(c->items.size()) + 1);
            Value fresh = DefaultValue(r.type->element);
            countItems(*c, kItemBytes + HeldBytes(fresh) + 2 * key.text.size());
            it = c->items.emplace(key, std::move(fresh)).first;
        }
        r.owner = c;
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

bool Interpreter::namesVariable(const Expr& e, Scope* scope)
{
    if (e.kind != ExprKind::Path || e.path.empty())
        return false;
    if (findHead(e, scope))
        return true;
    const Segment& head = e.path[0];
    if (e.path.size() >= 2 && !head.hasArgs)
        if (PackageInstance* p = package(m_session.context().schema, head.name, head.pos, false))
            return p->scope.vars.count(e.path[1].name) > 0;
    const Variable* self = findVar(scope, QStringLiteral("SELF"));
    return self && self->type && self->type->object && self->value.record &&
           fieldIndex(*self->type, head.name) >= 0;
}

Key Interpreter::keyOf(const Value& v, const Type& type)
{
    if (!v.scalar.isValid())
        throw valueError(QStringLiteral("NULL index table key value"));
    if (type.stringKey)
        return Key{0, textOf(v.scalar)};
    return Key{*plsInteger(v.scalar), {}};
}

Value Interpreter::convert(Value v, const TypeP& type)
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
        // The stored form, as SQL hands dates over; a value with a zone keeps it.
        const ZonedTimestamp zoned = ReadZoned(s.toString(), QString());
        if (zoned.isValid() && !zoned.zone.isEmpty()) {
            s = zoned.zoned();
            return v;
        }
        const QDateTime canonical = FromCanonical(s.toString());
        if (canonical.isValid()) {
            s = canonical;
            return v;
        }
        try {
            const QDateTime dt =
                ParseDateTime(s.toString(),
                              type->base == QLatin1String("DATE") ? m_session.context().nlsDateFormat
                                                                  : m_session.context().nlsTimestampFormat,
                              m_session.database().now());
            s = dt;
        } catch (const EDatabaseError& e) {
            throw Raised{e.errorCode(), e.message(), 0, {}};
        }
    }
    return v;
}

QString Interpreter::textOf(const QVariant& v)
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
        compileError(m_frame->pos, QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                                  "'||'"));
    case QMetaType::QByteArray:
        return QString::fromLatin1(v.toByteArray().toHex().toUpper());
    default:
        return v.toString();
    }
}

} // namespace sample::plsql::detail
