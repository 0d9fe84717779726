/*
 * Resolves names and types for the interpreter and carries out declaration lists. Variable, type
 * and subprogram look-ups walk from the given scope through its parents, so the innermost
 * declaration wins. resolveType turns a written type reference into a Type, trying scopes,
 * packages and stored types in a fixed order, and derives column types from a translated query.
 * declare uses it to fill a scope in source order, so a declaration can build on those before it.
 * Errors raised through undeclared and compileError take their source text from m_frame, which
 * must be set by then.
 */
#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

namespace sample::plsql::detail {

// Finds the variable named by the first path segment and remembers the answer in the expression,
// under the serial of the scope searched. A miss is remembered too, as null. This relies on
// serials being distinct and on a Variable staying at its address while its scope lives.
Variable* Interpreter::findHead(const Expr& e, Scope* scope)
{
    // Qualified names skip the remembered answer and never give null: a failed look-up is a
    // compile error.
    if (!e.qualifier.isEmpty()) {
        Variable* v = e.qualifiedDeclared ? findQualified(scope, e.qualifier, e.path[0].name) : nullptr;
        if (!v)
            compileError(e.path[0].pos,
                         QStringLiteral("PLS-00302: component '%1' must be declared").arg(e.path[0].name));
        return v;
    }
    if (!scope)
        return findVar(scope, e.path[0].name);
    if (e.lookupScope == scope->serial)
        return e.lookupVariable;
    // A scope without variables (a block with no declarations, made anew each time a loop
    // runs it) cannot hold the name: the look-up is remembered for the first scope that can.
    Scope* from = scope;
    // The outermost scope ends the walk even when it is empty, so from is never null.
    while (from->vars.empty() && from->parent)
        from = from->parent;
    if (from != scope && e.lookupScope == from->serial)
        return e.lookupVariable;
    Variable* v = findVar(from, e.path[0].name);
    e.lookupScope = from->serial;
    e.lookupVariable = v;
    return v;
}

// A null scope is accepted and, like an unknown name, gives null. The result points into the
// scope's own vars and must not outlive that scope.
Variable* Interpreter::findVar(Scope* scope, const QString& name)
{
    for (Scope* s = scope; s; s = s->parent) {
        auto it = s->vars.find(name);
        if (it != s->vars.end())
            return &it->second;
    }
    return nullptr;
}

// A scope whose label matches but which lacks the name does not end the search; one further out
// with the same label may still answer. invoke labels a callee's parameter scope with the
// subprogram's name, which lets a body write proc.param for its own parameter.
Variable* Interpreter::findQualified(Scope* scope, const QString& qualifier, const QString& name)
{
    for (Scope* s = scope; s; s = s->parent) {
        if (!s->label || *s->label != qualifier)
            continue;
        auto it = s->vars.find(name);
        if (it != s->vars.end())
            return &it->second;
    }
    return nullptr;
}

// Null means that no enclosing scope declares the type; resolveType then goes on to packages and
// stored types.
TypeP Interpreter::findType(Scope* scope, const QString& name)
{
    for (Scope* s = scope; s; s = s->parent) {
        auto it = s->types.constFind(name);
        if (it != s->types.constEnd())
            return *it;
    }
    return nullptr;
}

// Gives the overloads of the nearest scope that has the name, without merging in those further
// out. An inner subprogram thus hides all outer ones of its name, whatever their parameters.
std::vector<SubprogramRef> Interpreter::findSubprograms(Scope* scope, const QString& name)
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

// Always throws. The message holds two positions: the name itself, then the place m_frame has
// reached. Setting compile keeps invoke from adding call lines to the error.
void Interpreter::undeclared(const QString& name, int pos)
{
    const QString& src = m_frame->unit->source;
    Raised r = oraRaised(6550, LineAndColumn(src, pos) +
                                   QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name) +
                                   QStringLiteral("\nORA-06550: ") + LineAndColumn(src, m_frame->pos) +
                                   QStringLiteral("PL/SQL: Statement ignored"));
    r.compile = true;
    throw r;
}

// Same layout as undeclared, with the message, PLS code included, supplied by the caller. It never
// returns, and callers count on that: the code after a failed check runs as if the check had
// passed.
void Interpreter::compileError(int pos, const QString& message)
{
    const QString& src = m_frame->unit->source;
    Raised r =
        oraRaised(6550, LineAndColumn(src, pos) + message + QStringLiteral("\nORA-06550: ") +
                            LineAndColumn(src, m_frame->pos) + QStringLiteral("PL/SQL: Statement ignored"));
    r.compile = true;
    throw r;
}

void Interpreter::unsupported(const QString& what)
{
    throw Raised{3001,
                 QStringLiteral("ORA-03001: unimplemented feature (sample database: %1)").arg(what),
                 0,
                 {},
                 true};
}

// Builds a new Type on each call. declaredType and typeOfColumn pass -1 for a length, precision or
// scale that is not given.
TypeP Interpreter::scalarType(const QString& base, int length, int precision, int scale)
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

// Builds a Type from the stored definition, or gives null when there is none. Element and
// attribute types come back here through declaredType with depth + 1, so a type that refers to
// itself ends: at depth 9 the null makes declaredType settle for a scalar.
TypeP Interpreter::schemaType(const QString& owner, const QString& name, int depth)
{
    sqlite3* db = m_session.connection();
    const auto object = ddl::FindObject(db, owner, name, {QStringLiteral("TYPE")});
    if (!object || depth > 8)
        return nullptr;
    auto t = std::make_shared<Type>();
    t->name = object->name;
    t->owner = object->owner;
    ddl::Sql collection(db, QStringLiteral("SELECT COLL_TYPE, UPPER_BOUND, ELEM_TYPE FROM \"SYS$COLLTYPE\" "
                                           "WHERE OBJ_ID = ?"));
    collection.bind(1, object->id);
    // A row here makes the type a collection; without one it is taken as an object type, even if
    // it turns out to have no attributes.
    if (collection.step()) {
        t->kind = Type::Kind::Collection;
        const bool varray = collection.text(0) == QLatin1String("VARYING ARRAY");
        t->collection = varray ? Declaration::Collection::Varray : Declaration::Collection::Nested;
        // The stored bound counts only for a varray; a nested table gets 0.
        t->limit = varray ? static_cast<int>(collection.integer(1)) : 0;
        t->element = declaredType(object->owner, collection.text(2), depth);
        return t;
    }
    t->kind = Type::Kind::Record;
    t->object = true;
    // The order by ATTR_NO matters, since a field's position is also the position of its value in
    // a record.
    ddl::Sql attributes(db,
                        QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE FROM \"SYS$TYPEATTR\" WHERE OBJ_ID = ? "
                                       "ORDER BY ATTR_NO"));
    attributes.bind(1, object->id);
    while (attributes.step())
        t->fields.emplace_back(attributes.text(0), declaredType(object->owner, attributes.text(1), depth));
    return t;
}

// Turns type text into a Type, preferring a stored type of that name over a scalar. NUMBER(10,2)
// gives precision 10 and scale 2, NUMBER(10) gives scale 0, plain NUMBER leaves both at -1, and
// VARCHAR2(30 CHAR) gives length 30.
TypeP Interpreter::declaredType(const QString& owner, const QString& text, int depth)
{
    // Captures the name, which may be several words, then the first number and an optional second
    // one that may be negative. Text of another shape is used whole as the name, with no size.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*([A-Za-z0-9_$#\".]+(?:\\s+[A-Za-z]+)*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(-?"
                       "\\d+))?[^)]*\\))?\\s*$"));
    const auto m = shape.match(text);
    const QString base = (m.hasMatch() ? m.captured(1) : text).trimmed().toUpper();
    const QStringList parts = QString(base).remove(QLatin1Char('"')).split(QLatin1Char('.'));
    // A two-part name brings its own owner; otherwise the owner of the type being loaded is
    // assumed.
    if (TypeP t = schemaType(parts.size() == 2 ? parts[0] : owner, parts.last(), depth + 1))
        return t;
    const int size = m.captured(2).isEmpty() ? -1 : m.captured(2).toInt();
    const bool numeric = base == QLatin1String("NUMBER") || base == QLatin1String("FLOAT");
    return scalarType(base, numeric ? -1 : size, numeric ? size : -1,
                      numeric && !m.captured(3).isEmpty() ? m.captured(3).toInt()
                                                          : (numeric && size > 0 ? 0 : -1));
}

// The base is the type name up to its parenthesis. A character column takes its length in
// characters if that is positive, otherwise in bytes; a number without a precision leaves
// precision and scale at -1.
TypeP Interpreter::typeOfColumn(const qzdb::ColumnInfo& c)
{
    QString base = c.typeName.section(QLatin1Char('('), 0, 0);
    if (base.isEmpty())
        base = QStringLiteral("VARCHAR2");
    const bool text = qzdb::isCharacterType(c.type);
    return scalarType(base, text ? (c.charLength > 0 ? c.charLength : c.byteSize) : -1,
                      c.type == qzdb::OraType::Number && c.precision > 0 ? c.precision : -1,
                      c.type == qzdb::OraType::Number && c.precision > 0 ? c.scale : -1);
}

// Fields keep the order of the columns. Columns of the same name are both kept, and a search by
// name such as fieldIndex finds the first.
TypeP Interpreter::recordOfColumns(const std::vector<qzdb::ColumnInfo>& columns)
{
    auto t = std::make_shared<Type>();
    t->kind = Type::Kind::Record;
    for (const qzdb::ColumnInfo& c : columns)
        t->fields.emplace_back(c.name, typeOfColumn(c));
    return t;
}

// Turns a database error into a Raised, the type invoke catches to add its call line and restore
// the caller's state.
std::vector<qzdb::ColumnInfo> Interpreter::describeQuery(const QString& sql)
{
    try {
        return m_session.translate(sql)->columns;
    } catch (const EDatabaseError& e) {
        throw Raised{e.errorCode(), e.message(), 0, {}};
    }
}

// Each part is quoted by itself and the dots are added afterwards; quoting the joined text would
// make one name of schema and table.
QString Interpreter::quoted(const QStringList& path)
{
    QStringList parts;
    for (const QString& p : path)
        parts << SqliteQuote(p);
    return parts.join(QLatin1Char('.'));
}

// Both types are built once and shared by all callers, so they must not be modified. Any other
// name gives null.
TypeP Interpreter::schedulerStepType(const QString& name)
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
    // Must come after step, whose value its element type takes.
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

// Handles constructor calls such as SYS.SCHEDULER$_STEP_TYPE(a, b) and those of the list type. An
// empty optional means the expression is something else; no argument has been evaluated by then.
std::optional<Value> Interpreter::constructSchedulerStep(const Expr& e, Scope* scope)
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
        // Argument i goes to field i, so the counts have to agree before the loop indexes both.
        if (seg.args.size() != t->fields.size())
            wrongArguments(seg.pos, seg.name);
        for (size_t i = 0; i < seg.args.size(); ++i)
            v.record->values[i] = convert(eval(*seg.args[i].value, scope), t->fields[i].second);
        return v;
    }
    // A constructor call gives a collection that is not null, even with no arguments; its elements
    // are keyed from 1.
    v.collection->atomicNull = false;
    qint64 k = 0;
    for (const Arg& a : seg.args)
        v.collection->items.emplace(Key{++k, {}}, convert(eval(*a.value, scope), t->element));
    return v;
}

// Gives a Type or throws for an unknown name. For a named type, one part is a type in scope or in
// the current schema, two parts are package.type or owner.type, and three are owner.package.type.
TypeP Interpreter::resolveType(const TypeRef& ref, Scope* scope)
{
    switch (ref.kind) {
    case TypeRef::Kind::Scalar:
        return scalarType(ref.base, ref.length, ref.precision, ref.scale);
    case TypeRef::Kind::Named: {
        if (ref.path.size() == 1)
            if (TypeP t = findType(scope, ref.path[0]))
                return t;
        // In both the two-part and the three-part form, the package is the last part but one.
        if (ref.path.size() == 2 || ref.path.size() == 3)
            if (TypeP t = BuiltinPackageType(m_session, ref.path.size() == 3 ? ref.path[0] : QString(),
                                             ref.path[ref.path.size() - 2], ref.path.last()))
                return t;
        // Reading the first part as a package comes before reading it as an owner, so a package
        // type of the current schema wins over a stored type of a like-named owner.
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
        // This throws, so control does not run on into the next case.
        undeclared(ref.path.join(QLatin1Char('.')), ref.pos);
    }
    case TypeRef::Kind::TypeOf: {
        // variable%TYPE, record.field%TYPE, table.column%TYPE, schema.table.column%TYPE
        if (Variable* v = findVar(scope, ref.path[0])) {
            TypeP t = v->type;
            // For r.a.b%TYPE this goes from the type of r to that of a, then b. An unknown field
            // leaves t null, and the package and table readings below are tried instead.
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
            // The last part is the column and the rest is the table: hr.emp.sal asks for sal from
            // hr.emp.
            const QStringList table = ref.path.mid(0, ref.path.size() - 1);
            // A database error is dropped here because undeclared below reports the name instead.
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
                // An error in the cursor's own query is raised as it is by describeQuery, whereas
                // a failed table look-up below ends in undeclared.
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

// Fills scope from the list, evaluating initial values on the way, so m_frame must be set; its pos
// follows each declaration. The list has to outlive the scope, because a cursor variable keeps the
// address of its Declaration. If one declaration throws, those before it stay in the scope.
void Interpreter::declare(const std::vector<Declaration>& list, Scope* scope, const Unit* unit,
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
            // Evaluated before the name enters the scope, so in x NUMBER := x the right-hand x is
            // one from an outer scope.
            if (d.value)
                v.value = convert(eval(*d.value, scope), v.type);
            if ((v.notNull || v.constant) && !d.value)
                compileError(d.pos, QStringLiteral("PLS-00218: a variable declared NOT NULL must have an "
                                                   "initialization assignment"));
            // Variables and constants mark a package as having state; cursors, types and
            // exceptions do not.
            if (scope->package)
                scope->package->hasState = true;
            scope->vars[d.name] = std::move(v);
            break;
        }
        case Declaration::Kind::Exception: {
            ExceptionInfo e;
            // The running number keeps exceptions of the same name in different scopes apart.
            e.id = m_state.nextExceptionId++;
            scope->exceptions.insert(d.name, e);
            break;
        }
        case Declaration::Kind::Pragma:
            if (!d.name.isEmpty() && d.code != 0) {
                auto it = scope->exceptions.find(d.name);
                if (it == scope->exceptions.end())
                    undeclared(d.name, d.pos);
                // Codes are kept positive, so -20001 is stored as 20001. 100 becomes 1403, the
                // no-data code that invoke also tests for.
                it->code = d.code < 0 ? -d.code : d.code;
                if (d.code == 100)
                    it->code = 1403;
            }
            break;
        case Declaration::Kind::Cursor: {
            Variable v;
            v.cursor = &d;
            // Each run of the declaration makes fresh cursor state; the query stays with the
            // Declaration.
            v.value.cursor = std::make_shared<CursorData>();
            scope->vars[d.name] = std::move(v);
            break;
        }
        case Declaration::Kind::RecordType: {
            auto t = std::make_shared<Type>();
            t->kind = Type::Kind::Record;
            t->name = d.name;
            // Field types are resolved before the record's name is inserted, so a field can use
            // only types already known. Collection elements below follow the same order.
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
                // A waiting declaration matches when it has no block yet and agrees in kind,
                // parameter count and parameter names in order. Parameter types are not compared.
                if (!it->sub->block && it->sub->parameters.size() == d.subprogram->parameters.size() &&
                    it->sub->function == d.subprogram->function) {
                    bool same = true;
                    for (size_t i = 0; i < it->sub->parameters.size(); ++i)
                        same = same && it->sub->parameters[i].name == d.subprogram->parameters[i].name;
                    if (same && d.subprogram->block) {
                        // Changing the entry in place keeps a single candidate for the call. The
                        // unit changes with it, since the body may come from another unit than the
                        // declaration, and error lines are computed from that unit's source.
                        it->sub = d.subprogram;
                        it->unit = unit;
                        it->unitName = unitName;
                        replaced = true;
                        break;
                    }
                }
            }
            // Reached by a first declaration, a body that had none before it, and a further
            // overload.
            if (!replaced)
                scope->subprograms.insert(d.name, SubprogramRef{d.subprogram, scope, unit, unitName});
            break;
        }
        case Declaration::Kind::Unsupported:
            unsupported(d.what);
        }
    }
}

} // namespace sample::plsql::detail
