/*
 * Resolves a dotted PL/SQL call path and runs what it names. Lookup goes from the nearest scope
 * outwards: local subprograms, types, built-in packages, the session's packages, stored
 * subprograms, then SQL functions; the first match wins and a path with no match ends in an error.
 * Overloads are ranked by how well the argument values suit the parameter types. Parsed units and
 * live package state sit in m_state under keys made from the catalog, so a recompiled object is
 * noticed at its next use. Functions without a native version run as a SELECT from DUAL, whose
 * text is kept at the call site.
 */
#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

namespace sample::plsql::detail {

// wantValue is true where the call stands in an expression and false where it is a statement. The
// order of the lookups is the name resolution rule: moving one changes which object hides another
// of the same name.
Value Interpreter::call(const Expr& e, Scope* scope, bool wantValue)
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
    // Without an argument list a schema type's name is no constructor call, so a bare NAME goes on
    // to the later lookups.
    if (head.hasArgs)
        if (TypeP t = schemaType(m_session.context().schema, head.name, 0))
            return construct(t, head, e, scope);
    // The second segment must carry a name: a segment without one only applies arguments to the
    // result before it, which cannot select a static method.
    if (e.path.size() >= 2 && !head.hasArgs && !e.path[1].name.isEmpty())
        if (TypeP t = schemaType(m_session.context().schema, head.name, 0); t && t->object)
            return staticCall(t, e, 1, scope, wantValue);
    // Built-in procedures
    if (head.name == QLatin1String("RAISE_APPLICATION_ERROR") && e.path.size() == 1) {
        // Every path through this ends in an exception, so control does not go on to the lookups
        // below.
        raiseApplicationError(head, scope);
    }
    if (auto v = builtinPackage(e, scope, wantValue))
        return *v;
    if (auto v = constructSchedulerStep(e, scope))
        return *v;
    const QString& schema = m_session.context().schema;
    // Package members: PKG.X, SCHEMA.PKG.X
    if (e.path.size() >= 2 && !head.hasArgs) {
        // With HR.PAY.RAISE, HR is first tried as a package of the current schema, with PAY as its
        // member at index 1. Only if there is no such package is HR taken as the owner and PAY as
        // the package, with RAISE at index 2.
        if (PackageInstance* p = package(schema, head.name, head.pos, false))
            return member(*p, e, 1, scope, wantValue);
        if (e.path.size() >= 3 && !e.path[1].hasArgs)
            if (PackageInstance* p = package(head.name, e.path[1].name, e.path[1].pos, false))
                return member(*p, e, 2, scope, wantValue);
    }
    // Stored procedures and functions: NAME, SCHEMA.NAME
    if (auto unit = storedSubprogram(schema, head.name, head.pos))
        return invoke({*unit}, head, e, 1, scope, wantValue, head.name);
    // For SCHEMA.NAME the arguments belong to the second segment, so that one is passed as the
    // call and the rest of the path starts at index 2.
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
    QStringList names;
    for (const Segment& s : e.path)
        if (!s.name.isEmpty())
            names << s.name;
    // Oracle's own packages beyond the sample database (RDSADMIN exists on RDS only).
    QString package = head.name;
    // SYS.DBMS_X.Y is judged by its second part, so the owner prefix does not turn an unsupported
    // package into an undeclared name.
    if (package == QLatin1String("SYS") && e.path.size() > 2)
        package = e.path[1].name;
    if (e.path.size() >= 2 &&
        (package.startsWith(QLatin1String("DBMS_")) || package.startsWith(QLatin1String("UTL_")) ||
         package == QLatin1String("STATSPACK") ||
         (package == QLatin1String("RDSADMIN") && m_session.database().knobs().rds)))
        unsupported(names.join(QLatin1Char('.')));
    undeclared(names.join(QLatin1Char('.')), head.pos);
}

// Gives no value when the path is not a sequence reference, pseudo-column or scalar SQL function;
// call() then reports the name. A scalar function is computed natively if the call site has a
// native version, else its arguments are evaluated here and handed to sqlFunctionOf().
std::optional<Value> Interpreter::sqlFunction(const Expr& e, Scope* scope)
{
    const Segment& head = e.path[0];
    static const QStringList pseudo = {QStringLiteral("SYSDATE"),        QStringLiteral("SYSTIMESTAMP"),
                                       QStringLiteral("USER"),           QStringLiteral("UID"),
                                       QStringLiteral("CURRENT_DATE"),   QStringLiteral("CURRENT_TIMESTAMP"),
                                       QStringLiteral("LOCALTIMESTAMP"), QStringLiteral("SESSIONTIMEZONE"),
                                       QStringLiteral("DBTIMEZONE")};
    if (e.path.size() == 2 && !head.hasArgs &&
        (e.path[1].name == QLatin1String("NEXTVAL") || e.path[1].name == QLatin1String("CURRVAL")))
        return sqlValue(
            e, QStringLiteral("SELECT %1.%2 FROM DUAL").arg(SqliteQuote(head.name), e.path[1].name), {});
    // Pseudo-columns match only without parentheses; they take no binds and run as SQL at each
    // evaluation.
    if (e.path.size() == 1 && !head.hasArgs && pseudo.contains(head.name))
        return sqlValue(e, QStringLiteral("SELECT %1 FROM DUAL").arg(head.name), {});
    if (e.path.size() != 1 || !head.hasArgs)
        return std::nullopt;
    const OracleFunction* f = FindOracleFunction(head.name);
    // A built-in the sample does not have is not an undeclared name: SQL's error, as a query gives it.
    if (f && f->kind == FunctionKind::Unimplemented)
        unsupported(QStringLiteral("function ") + head.name);
    if (!f || f->kind != FunctionKind::Scalar)
        return std::nullopt;
    // Named notation is not accepted for SQL functions, so such a call is left for the caller to
    // report.
    for (const Arg& a : head.args)
        if (!a.name.isEmpty())
            return std::nullopt;
    // The name resolves to the built-in here from now on (until the catalog changes).
    if (!e.site)
        e.site.reset(new CallSite);
    CallSite& site = *e.site;
    // What the site remembers holds for one catalog epoch and one schema. When either changes the
    // whole site is reset, SQL text included, because the name may now resolve to something else.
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
    // Only scalars that SQL can bind get through: records, collections, cursors and BOOLEAN values
    // are refused as wrong argument types. Native built-ins have already returned above and do not
    // meet this check.
    for (const Arg& a : head.args) {
        Value v = eval(*a.value, scope);
        if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
            wrongArguments(head.pos, head.name);
        args.push_back(std::move(v.scalar));
    }
    return sqlFunctionOf(e, args);
}

// Runs a SQL function over values already evaluated. The statement depends on the name and the
// kinds of the arguments, not on their values, so the site's text is reused while the kinds stay
// the same. A date and a number give the kinds "dv" and the arguments TO_DATE(:A1, 'YYYY-MM-DD
// HH24:MI:SS'), :A2.
Value Interpreter::sqlFunctionOf(const Expr& e, const std::vector<QVariant>& values)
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
            // A zone outranks a fraction, since the zoned format carries both. A value with no
            // milliseconds and no zone goes as a DATE; one at 12:30:00.250 goes as a TIMESTAMP, as
            // the DATE format has no place for the fraction.
            kinds += HasZone(dt) ? QLatin1Char('z') : fraction ? QLatin1Char('t') : QLatin1Char('d');
            binds.push_back(bindOf(QStringLiteral("A%1").arg(i + 1), DateTimeText(dt)));
            continue;
        }
        kinds += QLatin1Char('v');
        binds.push_back(bindOf(QStringLiteral("A%1").arg(i + 1), v));
    }
    CallSite* site = e.site.get();
    QString made;
    // The same call site can see different kinds on different passes, for instance a date with a
    // fraction after one without; the text must then be built again, or the format would not match
    // the bound text.
    if (!site || site->sql.isEmpty() || site->kinds != kinds) {
        QStringList args;
        for (qsizetype i = 0; i < kinds.size(); ++i) {
            if (kinds[i] == QLatin1Char('v')) {
                args << QStringLiteral(":A%1").arg(i + 1);
                continue;
            }
            const bool fraction = kinds[i] == QLatin1Char('t');
            if (kinds[i] == QLatin1Char('z')) {
                args << QStringLiteral("TO_TIMESTAMP_TZ(:A%1, 'YYYY-MM-DD HH24:MI:SS.FF6 TZR')").arg(i + 1);
                continue;
            }
            args << QStringLiteral("%1(:A%2, '%3')")
                        .arg(fraction ? QStringLiteral("TO_TIMESTAMP") : QStringLiteral("TO_DATE"))
                        .arg(i + 1)
                        .arg(fraction ? QStringLiteral("YYYY-MM-DD HH24:MI:SS.FF6")
                                      : QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
        }
        // AT TIME ZONE is an operator and REGEXP_LIKE a condition, so neither can be written as
        // NAME(args). The CASE has no ELSE: when the condition is unknown because of a NULL
        // argument the result stays NULL instead of becoming 0.
        made =
            head.name == QLatin1String("AT TIME ZONE")
                ? QStringLiteral("SELECT %1 AT TIME ZONE %2 FROM DUAL").arg(args.value(0), args.value(1))
            : head.name == QLatin1String("REGEXP_LIKE")
                ? QStringLiteral(
                      "SELECT CASE WHEN REGEXP_LIKE(%1) THEN 1 WHEN NOT REGEXP_LIKE(%1) THEN 0 END "
                      "FROM DUAL")
                      .arg(args.join(QStringLiteral(", ")))
                : QStringLiteral("SELECT %1(%2) FROM DUAL").arg(head.name, args.join(QStringLiteral(", ")));
        // A new text also needs an empty HeldText, since the old one belongs to the previous
        // statement. Without a site the text serves this call only.
        if (site) {
            site->kinds = kinds;
            site->sql = made;
            site->held = HeldText();
        }
    }
    return *sqlValue(e, site ? site->sql : made, binds);
}

// Runs a one-value query and always returns a value, which is why sqlFunctionOf() can dereference
// the result unchecked. No row, or a row without columns, gives NULL.
std::optional<Value> Interpreter::sqlValue(const Expr& e, const QString& sql,
                                           const std::vector<qzdb::BindVariable>& binds)
{
    SampleSession::Result r;
    CallSite* site = e.site.get();
    guard([&] {
        HeldText once;
        // The site's HeldText is used only for the site's own statement. Any other SQL gets a
        // local one that ends with this call, so the two cannot be mixed up.
        const auto t = m_session.translate(sql, site && site->sql == sql ? site->held : once);
        m_session.execute(sql, *t->translation, binds, 0, r);
    });
    QVariant value = r.rows.empty() || r.rows.front().empty() ? QVariant() : r.rows.front().front();
    // A condition in SQL, a BOOLEAN function in PL/SQL.
    if (e.path[0].name == QLatin1String("REGEXP_LIKE") && value.isValid())
        value = QVariant(value.toLongLong() != 0);
    return scalar(value);
}

// Builds an object or collection value from a constructor call, then applies the rest of the path
// to it, so that T(1, 2).attr works. The caller has already resolved the type.
Value Interpreter::construct(const TypeP& t, const Segment& head, const Expr& e, Scope* scope)
{
    if (t->kind == Type::Kind::Record && t->object) {
        // A constructor of the type's body the arguments fit, else the attribute one.
        std::vector<SubprogramRef> own = methods(*t, t->name, Subprogram::Method::Constructor);
        // Only the argument count is judged here; choosing between constructors that remain is
        // left to invoke().
        std::erase_if(own, [&](const SubprogramRef& c) { return !fitsByCount(*c.sub, head); });
        if (!own.empty()) {
            Value fresh = NewRecord(t);
            // fresh lives in this stack frame, so the pending SELF points to a valid object only
            // until invoke() returns. It must be set directly before the call that takes it up.
            m_pendingSelf = {&fresh, t};
            return invoke(own, head, e, 1, scope, true, t->name);
        }
        // The attribute constructor has no defaults: a type with three attributes takes exactly
        // three arguments, each converted to its attribute's type.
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
    // Checked before any argument is evaluated: a VARRAY(3) given four elements raises ORA-06532
    // without running their expressions.
    if (t->collection == Declaration::Collection::Varray && static_cast<int>(head.args.size()) > t->limit)
        throw oraRaised(6532, QStringLiteral("Subscript outside of limit"));
    Value v = DefaultValue(t);
    // An empty constructor T() makes an empty collection, which is not the same as a NULL one, so
    // the flag is cleared even when there are no elements.
    v.collection->atomicNull = false;
    // Subscripts start at 1: T('a', 'b') stores its elements under keys 1 and 2.
    qint64 k = 0;
    for (const Arg& a : head.args)
        v.collection->items.emplace(Key{++k, {}}, convert(eval(*a.value, scope), t->element));
    return applySteps(std::move(v), t, e, 1, scope);
}

void Interpreter::wrongArguments(int pos, const QString& name)
{
    compileError(pos,
                 QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
}

// Throws on every path. Both arguments are evaluated before the range check, so an error in the
// message expression comes ahead of ORA-21000. The third argument is counted but not evaluated.
void Interpreter::raiseApplicationError(const Segment& head, Scope* scope)
{
    if (head.args.size() < 2 || head.args.size() > 3)
        wrongArguments(head.pos, QStringLiteral("RAISE_APPLICATION_ERROR"));
    const qint64 code = toNumber(eval(*head.args[0].value, scope).scalar).toLongLong();
    const QString text = textOf(eval(*head.args[1].value, scope).scalar);
    // -20000 and -20999 are both allowed. The error is raised with the positive number, so -20001
    // becomes 20001.
    if (code > -20000 || code < -20999)
        throw oraRaised(21000, QStringLiteral("error number argument to raise_application_error of %1 is out "
                                              "of range")
                                   .arg(code));
    throw oraRaised(static_cast<int>(-code), text);
}

// Resolves segment i of the path as a member of an initialised package, variables before
// subprograms. Names not declared in the heading are treated as absent, so a private one gives
// PLS-00302 just like a misspelt one.
Value Interpreter::member(PackageInstance& p, const Expr& e, size_t i, Scope* scope, bool wantValue)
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

// Looks only at the heading's declarations; what the body declares alone is private to the
// package.
bool Interpreter::isPublic(const PackageInstance& p, const QString& name)
{
    for (const Declaration& d : p.heading->declarations)
        if (d.name == name)
            return true;
    return false;
}

// Picks the overload for a call; values[i] must be the evaluated call.args[i]. The result points
// into candidates, so that vector must outlive its use. With P(NUMBER) and P(VARCHAR2), a string
// argument scores 1 and 3, and the second is taken.
const SubprogramRef* Interpreter::choose(const std::vector<SubprogramRef>& candidates, const Segment& call,
                                         const std::vector<Value>& values, const QString& name)
{
    const SubprogramRef* best = nullptr;
    // Starting below zero lets a candidate with score 0 win, such as a call without arguments. As
    // only a higher score replaces the best, a tie goes to the earlier candidate.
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
            // A named argument is matched by parameter name, and an unknown name rules the
            // candidate out; a positional one keeps its own index.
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
        // Each parameter left without an argument needs a default, otherwise the candidate does
        // not fit.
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
    // The message names the subprogram alone: PKG.PROC is reported as PROC.
    if (!best)
        wrongArguments(call.pos, name.section(QLatin1Char('.'), -1));
    (void)fits;
    return best;
}

// Scores one argument against one parameter type: 3 for its own kind, 1 for a possible conversion
// or an undecided case, 0 for a poor match. A 0 does not exclude the candidate, it only ranks it
// lower.
int Interpreter::kindFits(const TypeRef& ref, const Value& v)
{
    const bool composite = v.record || v.collection;
    if (ref.kind == TypeRef::Kind::Named || ref.kind == TypeRef::Kind::RowTypeOf)
        return composite ? 3 : 0;
    if (composite)
        return 0;
    // A NULL has no kind, and a parameter type that is not a plain scalar is not resolved here, so
    // both count as neutral.
    if (ref.kind != TypeRef::Kind::Scalar || !v.scalar.isValid())
        return 1;
    const QString& b = ref.base;
    // The substring tests cover whole families: INT matches INTEGER and PLS_INTEGER, and CHAR
    // below matches VARCHAR2 and NVARCHAR2.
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

// Makes the text that tells one compiled state of an object from another: DDL time, status, line
// count and total length of the source, and compile stamp. Empty if the object is not in the
// catalog. Both caches compare it for equality only.
QString Interpreter::unitKey(qint64 id)
{
    // In SQLite a NULL operand makes the whole concatenation NULL. TOTAL gives 0.0 where SUM would
    // give NULL for an object without source, and COALESCE covers an object without a stamp.
    ddl::Sql q(m_session.connection(),
               QStringLiteral("SELECT O.LAST_DDL_TIME || '/' || O.STATUS || '/' || "
                              "(SELECT COUNT(*) || ':' || TOTAL(LENGTH(S.TEXT)) FROM \"SYS$SOURCE\" S "
                              "WHERE S.OBJ_ID = O.OBJ_ID) || '/' || "
                              "COALESCE((SELECT STAMP FROM \"SYS$COMPILED\" C WHERE C.OBJ_ID = O.OBJ_ID), 0) "
                              "FROM \"SYS$OBJ\" O WHERE O.OBJ_ID = ?"));
    q.bind(1, id);
    return q.step() ? q.text(0) : QString();
}

// Returns the parsed unit from the session's cache while its key still matches the catalog, else
// parses the stored source and replaces the entry. A source that does not parse is reported as an
// invalid object, not as a database error.
std::shared_ptr<Unit> Interpreter::loadUnit(const ddl::Object& object, Unit::Kind kind)
{
    const QString key = unitKey(object.id);
    auto it = m_state.units.find(object.id);
    if (it != m_state.units.end() && it->key == key)
        return it->unit;
    const QString source = StoredSource(m_session.connection(), object.id);
    std::shared_ptr<Unit> unit;
    try {
        unit = object.type == QLatin1String("TYPE BODY") ? ParseTypeBody(source) : ParseUnit(source, kind);
    } catch (const EDatabaseError&) {
        invalidUnit(object);
    }
    unit->owner = object.owner;
    unit->name = object.name;
    m_state.units.insert(object.id, SessionState::CachedUnit{key, unit});
    return unit;
}

// Throws on every path; loadUnit() and compiledAgain() rely on that and have no return after it.
// It reads m_frame, so a frame must be active. A frame without a name is an anonymous block, which
// gets the compile error instead of ORA-04063.
void Interpreter::invalidUnit(const ddl::Object& object)
{
    const QString kind = object.type.toLower();
    const QString full = QStringLiteral("%1.%2").arg(object.owner, object.name);
    // A block compiles against headings: an invalid body fails only when it is loaded.
    if (m_frame->name.isEmpty() && object.type != QLatin1String("PACKAGE BODY"))
        compileError(m_frame->pos, QStringLiteral("PLS-00905: object %1 is invalid").arg(full));
    throw oraRaised(4063, QStringLiteral("%1 \"%2\" has errors").arg(kind, full) +
                              QStringLiteral("\nORA-06508: PL/SQL: could not find program unit being called: "
                                             "\"%1\"")
                                  .arg(full));
}

// Tries one recompilation and reads the object again, since the status in hand is out of date
// afterwards. It returns a VALID object or throws, so callers may dereference the result
// unchecked.
std::optional<ddl::Object> Interpreter::compiledAgain(const ddl::Object& object)
{
    if (RecompileInvalidUnit(m_session, object.id))
        if (auto now = ddl::FindObject(m_session.connection(), object.owner, object.name, {object.type}))
            if (now->status == QLatin1String("VALID"))
                return now;
    invalidUnit(object);
}

// Callers treat a refusal like a missing object, so a user without EXECUTE gets the same outcome
// as for a name that does not exist.
bool Interpreter::mayExecute(const ddl::Object& unit)
{
    const SessionContext& c = m_session.context();
    if (unit.owner == c.userName || c.userName == QLatin1String("SYS") || c.isDba || c.sysdba)
        return true;
    return m_session.database().hasTablePrivilege(c, unit.id, QStringLiteral("EXECUTE"));
}

std::optional<SubprogramRef> Interpreter::storedSubprogram(const QString& owner, const QString& name, int pos)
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
    // This is a bare pointer. The entry loadUnit() keeps in m_state.units holds the unit after
    // this method returns, so that entry must stay while the reference is in use.
    ref.unit = unit.get();
    ref.unitName = QStringLiteral("%1.%2").arg(object->owner, object->name);
    return ref;
}

// Returns the session's instance of a package, creating and initialising it on first use. Null
// means there is no such package for this user, or that it is still being initialised.
PackageInstance* Interpreter::package(const QString& owner, const QString& name, int pos, bool required)
{
    (void)required;
    (void)pos;
    const QString full = owner + QLatin1Char('.') + name;
    auto found = m_state.packages.find(full);
    auto heading = ddl::FindObject(m_session.connection(), owner, name, {QStringLiteral("PACKAGE")});
    // A package that was dropped, or may no longer be executed, loses its session state here
    // without an error.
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
    // Heading and body both count: a change to either one alone makes the existing instance out of
    // date.
    const QString key = unitKey(heading->id) + QLatin1Char('|') + (body ? unitKey(body->id) : QString());
    if (found != m_state.packages.end()) {
        PackageInstance& p = *found->second;
        // While its initialisation runs an instance is registered but not ready, so a nested
        // lookup gets null instead of starting the initialisation a second time.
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
    // Registered before its declarations run, so that lookups made by them find this instance.
    // Moving the pointer leaves the object where it is, and p stays valid.
    m_state.packages[full] = std::move(instance);
    // Declarations of the heading and the body, then the body's initialisation.
    Frame frame{p.heading.get(), full, 0};
    Frame* caller = m_frame;
    m_frame = &frame;
    const FramePush pushed(m_state, frame);
    RunAs rights(m_session, p.heading.get());
    try {
        // The heading goes first because the body's declarations and initialisation block may use
        // what it declares.
        declare(p.heading->declarations, &p.scope, p.heading.get(), full);
        if (p.body) {
            // Error positions from here on are offsets in the body's source, so the frame must
            // name the body for lineOf() to give the right line.
            frame.unit = p.body.get();
            declare(p.body->declarations, &p.scope, p.body.get(), full);
            if (p.body->block)
                runBlockIn(*p.body->block, &p.scope);
        }
    } catch (Raised& r) {
        // The line is worked out before the erase, which destroys p and its hold on the units.
        // With the failed instance gone, the next reference starts the initialisation afresh.
        r.stack
            << QStringLiteral("ORA-06512: at \"%1\", line %2").arg(full).arg(frame.unit->lineOf(frame.pos));
        m_frame = caller;
        m_state.packages.erase(full);
        throw;
    }
    m_frame = caller;
    p.ready = true;
    return &p;
}

// Runs a member of a package implemented natively, or sets one when assigned is given. No value
// means the path does not name such a package member, and the caller goes on looking.
std::optional<Value> Interpreter::builtinPackage(const Expr& e, Scope* scope, bool wantValue,
                                                 const Value* assigned)
{
    // at is the index of the package name: 0 for DBMS_OUTPUT.PUT_LINE, 1 for
    // SYS.DBMS_OUTPUT.PUT_LINE. The member must be the last segment, so the path has exactly at +
    // 2 parts.
    const size_t at = e.path.size() == 3 && !e.path[0].hasArgs ? 1 : 0;
    if (e.path.size() != at + 2 || e.path[at].hasArgs)
        return std::nullopt;
    const QString owner = at ? e.path[0].name : QString();
    const PackageFunction f = assigned ? BuiltinPackageSetter(m_session, owner, e.path[at].name)
                                       : BuiltinPackage(m_session, owner, e.path[at].name);
    if (!f)
        return std::nullopt;
    // Gives the native function access to the call without showing it the interpreter. Arguments
    // are not evaluated ahead: each request for one evaluates its expression, so asking twice
    // repeats any side effects.
    struct Call final : PackageCall
    {
        Interpreter& self;
        const Expr& e;
        const Segment& segment;
        Scope* scope;
        bool value;
        const Value* given;
        Call(Interpreter& i, const Expr& ex, const Segment& s, Scope* sc, bool v, const Value* a)
            : self(i)
            , e(ex)
            , segment(s)
            , scope(sc)
            , value(v)
            , given(a)
        {
        }
        const QString& member() const override { return segment.name; }
        bool hasArguments() const override { return segment.hasArgs; }
        bool wantsValue() const override { return value; }
        size_t count() const override { return segment.args.size(); }
        const QString& argumentName(size_t i) const override { return segment.args[i].name; }
        Value argument(size_t i) override { return self.eval(*segment.args[i].value, scope); }
        // Null for a bind or an expression that is not a variable, as neither has a declared type
        // to give.
        TypeP declaredType(size_t i) override
        {
            const Expr& a = *segment.args[i].value;
            if (a.kind == ExprKind::Bind || !self.namesVariable(a, scope))
                return nullptr;
            return self.lref(a, scope).type;
        }
        void assign(size_t i, Value v) override { self.assign(*segment.args[i].value, std::move(v), scope); }
        SampleSession& session() override { return self.m_session; }
        QString textOf(const QVariant& scalar) override { return self.textOf(scalar); }
        QVariant numberOf(const QVariant& scalar) override { return toNumber(scalar); }
        // Only sets a flag: the packages are not dropped here, while the code that asked for it is
        // still running.
        void resetPackages() override { self.m_state.resetPackages = true; }
        void needMemory(qint64 bytes) override { self.checkMemoryRoom(*self.m_state.memory, bytes); }
        const Value* assigned() const override { return given; }
        void wrongArguments() override { self.wrongArguments(segment.pos, segment.name); }
        void wrongArguments(const QString& name) override { self.wrongArguments(segment.pos, name); }
        void undeclaredMember() override
        {
            self.compileError(segment.pos,
                              QStringLiteral("PLS-00302: component '%1' must be declared").arg(segment.name));
        }
        void undeclared(const QString& name) override { self.undeclared(name, e.path[0].pos); }
        void unsupported() override
        {
            QStringList names;
            for (const Segment& s : e.path)
                if (!s.name.isEmpty())
                    names << s.name;
            self.unsupported(names.join(QLatin1Char('.')));
        }
        void notProcedure() override
        {
            self.compileError(
                segment.pos,
                QStringLiteral("PLS-00221: '%1' is not a procedure or is undefined").arg(segment.name));
        }
        void notFunction() override
        {
            self.compileError(segment.pos,
                              QStringLiteral("PLS-00222: no function with name '%1' exists in this scope")
                                  .arg(segment.name));
        }
    } call(*this, e, e.path[at + 1], scope, wantValue, assigned);
    Value out;
    guard([&] { out = f(call); });
    return out;
}

} // namespace sample::plsql::detail
