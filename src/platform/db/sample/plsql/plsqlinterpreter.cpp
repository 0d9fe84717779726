#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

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
        v.collection->placeholders = collection->placeholders;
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

qint64 HeldBytes(const Value& v)
{
    // A QString's or QByteArray's header besides its characters.
    constexpr qint64 header = 2 * sizeof(void*) + sizeof(qsizetype);
    qint64 bytes = 0;
    const int type = v.scalar.typeId();
    if (type == QMetaType::QString)
        bytes += header + 2 * static_cast<const QString*>(v.scalar.constData())->size();
    else if (type == QMetaType::QByteArray)
        bytes += header + static_cast<const QByteArray*>(v.scalar.constData())->size();
    if (v.record) {
        bytes += qint64(sizeof(RecordData)) + qint64(v.record->names.size()) * qint64(sizeof(QString));
        for (const Value& field : v.record->values)
            bytes += qint64(sizeof(Value)) + HeldBytes(field);
    }
    if (v.lob)
        bytes += qint64(sizeof(LobLocator));
    return bytes;
}

void CallSiteFree::operator()(CallSite* site) const
{
    delete site;
}

namespace detail {

// --- errors -------------------------------------------------------------------------------------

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

std::optional<qint64> plsInteger(const QVariant& v)
{
    const QVariant n = toNumber(v);
    if (!n.isValid())
        return std::nullopt;
    constexpr qint64 low = -2147483648LL, high = 2147483647LL;
    qint64 whole = 0;
    if (n.typeId() == QMetaType::LongLong) {
        whole = n.toLongLong();
    } else {
        const double d = n.toDouble();
        // NaN and infinities fail the test too.
        if (!(d > double(low) - 1.0 && d < double(high) + 1.0))
            throw oraRaised(1426, QStringLiteral("numeric overflow"));
        whole = std::llround(d);
    }
    if (whole < low || whole > high)
        throw oraRaised(1426, QStringLiteral("numeric overflow"));
    return whole;
}

// A double that is whole and fits becomes an integer, as the drivers carry numbers.
QVariant normalNumber(double d)
{
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QVariant(static_cast<qint64>(d));
    return QVariant(d);
}

quint64 nextScopeSerial()
{
    static std::atomic<quint64> serials{0};
    return serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

Interpreter::Interpreter(SampleSession& session, SessionState& state,
                         const std::vector<qzdb::BindVariable>& binds, int row)
    : m_session(session)
    , m_state(state)
    , m_binds(binds)
    , m_row(row)
    , m_debug(debug::IsDebugging(session))
    , m_memoryLimit(session.database().knobs().sessionMemoryLimit)
{
}

int Interpreter::getValue(const QString& name, int frame, QString& value)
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

int Interpreter::setValue(int frame, const QString& assignment)
{
    Frame* f = frameAt(frame);
    if (!f)
        return debug::BogusFrame;
    return f->scope ? assignFromDebugger(f->scope, assignment, {}) : debug::NoSuchObject;
}

int Interpreter::getPackageValue(int ns, const QString& owner, const QString& unit, const QString& name,
                                 QString& value)
{
    const QString var = debugName(name);
    PackageInstance* p = debugPackage(ns, owner, unit, var);
    if (!p)
        return debug::NoSuchObject;
    auto it = p->scope.vars.find(var);
    return valueText(it->second.value, value);
}

int Interpreter::setPackageValue(int ns, const QString& owner, const QString& unit, const QString& assignment)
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

bool Interpreter::isStatementLine(int line)
{
    const Unit* unit = m_state.frames.empty() ? nullptr : m_state.frames.back()->unit;
    if (!unit)
        return false;
    std::set<int> lines;
    statementLines(*unit, lines);
    return lines.count(line - m_state.frames.back()->lineOffset) > 0;
}

void Interpreter::runBlock(const Unit& unit, SampleSession::Result& result)
{
    if (m_debug && IsDebuggerBlock(*unit.block))
        m_debug = false;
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

QVariant Interpreter::callFromSql(const QString& owner, const QString& packageName, const QString& name,
                                  const std::vector<QVariant>& args, const QStringList& names,
                                  std::vector<std::vector<QVariant>>* rows, const QString* self)
{
    Unit unit;
    Frame frame{&unit, QString(), 0};
    m_frame = &frame;
    const FramePush pushed(m_state, frame);
    Scope scope;
    std::vector<SubprogramRef> subs;
    Value selfValue;
    TypeP selfType;
    try {
        if (self) {
            selfType = schemaType(owner, packageName, 0);
            if (selfType)
                subs = methods(*selfType, name, Subprogram::Method::Member);
            if (!subs.empty())
                selfValue = objectValue(*self, selfType);
        } else if (packageName.isEmpty()) {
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
        if (self)
            m_pendingSelf = {&selfValue, selfType};
        const Value v = invoke(subs, e.path[0], e, 1, &scope, true, name);
        if (rows) {
            // TABLE(f(...)): each element a row, an object's attributes its columns.
            if (!v.collection)
                throw oraRaised(902, QStringLiteral("invalid datatype"));
            *rows = CollectionRows(v);
            return QVariant();
        }
        if (v.record || (v.isNull() && !self && subs.front().sub->returns.kind == TypeRef::Kind::Named))
            if (const TypeP returns = resolveType(subs.front().sub->returns, subs.front().scope);
                returns && returns->object)
                return objectText(v, *returns);
        if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
            throw oraRaised(902, QStringLiteral("invalid datatype"));
        return v.scalar;
    } catch (const Raised& r) {
        if (r.code == 1403 && !r.userId)
            return QVariant();
        // A call that does not compile, as SQL reports it: "ORA-06553: PLS-306: ...".
        static const QRegularExpression pls(QStringLiteral("PLS-0*(\\d+): ([^\\n]*)"));
        if (const auto m = pls.match(r.message); r.compile && m.hasMatch())
            throw EDatabaseError(6553,
                                 QStringLiteral("ORA-06553: PLS-%1: %2").arg(m.captured(1), m.captured(2)));
        throw toError(r);
    }
}

namespace {

// CLOB or NCLOB.
bool isTextLob(const Type& type)
{
    return type.kind == Type::Kind::Scalar && type.base.endsWith(QLatin1String("CLOB"));
}

} // namespace

void Interpreter::runTrigger(const Unit& unit, TriggerAction& action)
{
    const RunAs rights(m_session, &unit);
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
        for (size_t i = 0; i < values.size() && i < rowType->fields.size(); ++i) {
            Value& field = v.value.record->values[i];
            field = convert(Value{values[i], {}, {}, {}}, rowType->fields[i].second);
            // An empty CLOB is not NULL: a locator of its own says so.
            if (values[i].isValid() && !field.scalar.isValid() && isTextLob(*rowType->fields[i].second))
                field.lob = std::make_shared<LobLocator>();
        }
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
        r.stack << QStringLiteral("ORA-04088: error during execution of trigger '%1'").arg(action.trigger);
        throw toError(r);
    }
    const Value& when = top.vars[QStringLiteral("SYS$WHEN")].value;
    action.when = when.scalar.typeId() == QMetaType::Bool && when.scalar.toBool();
    if (rowType) {
        const Value& row = top.vars[action.newName].value;
        for (size_t i = 0; i < action.newValues.size() && row.record && i < row.record->values.size(); ++i) {
            const Value& field = row.record->values[i];
            const bool emptyLob = !field.scalar.isValid() && field.lob && !field.lob->freed &&
                                  isTextLob(*rowType->fields[i].second);
            action.newValues[i] = emptyLob ? QVariant(QStringLiteral("")) : field.scalar;
        }
    }
}

EDatabaseError Interpreter::toError(const Raised& r)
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

void Interpreter::debugEvent(int pos, bool exception)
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
        where.ns = unit->kind == Unit::Kind::PackageBody ? debug::NamespaceBody : debug::NamespaceTopLevel;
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

Frame* Interpreter::frameAt(int frame)
{
    const int count = static_cast<int>(m_state.frames.size());
    if (frame == 0 && count > 0)
        return m_state.frames.back();
    if (frame < 1 || frame > count)
        return nullptr;
    return m_state.frames[static_cast<size_t>(frame - 1)];
}

QString Interpreter::debugName(const QString& name)
{
    const QString n = name.trimmed();
    if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
        return n.mid(1, n.size() - 2);
    return n.toUpper();
}

int Interpreter::valueText(const Value& v, QString& value)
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

bool Interpreter::splitDebugName(const QString& name, QString& base, std::vector<NamePart>& parts)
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
                part.text =
                    part.text.mid(1, part.text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            i = end + 1;
        } else {
            return false;
        }
        parts.push_back(part);
    }
    return true;
}

int Interpreter::partText(const Value& root, const std::vector<NamePart>& parts, QString& value)
{
    const Value* v = &root;
    for (size_t p = 0; p < parts.size(); ++p) {
        const NamePart& part = parts[p];
        if (!part.index && v->collection && part.text == QLatin1String("COUNT") && p + 1 == parts.size()) {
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

PackageInstance* Interpreter::debugPackage(int ns, const QString& owner, const QString& unit,
                                           const QString& var)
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

int Interpreter::assignFromDebugger(Scope* scope, const QString& assignment, PackageInstance* package)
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
        parsed = ParseUnit(QStringLiteral("BEGIN SYS$DEBUG := %1; END;").arg(expression), Unit::Kind::Block);
    } catch (const EDatabaseError&) {
        return debug::ValueMalformed;
    }
    if (!parsed->block || parsed->block->body.size() != 1 || parsed->block->body[0]->kind != StmtKind::Assign)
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

void Interpreter::statementLines(const Unit& unit, std::set<int>& lines)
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

} // namespace detail

namespace {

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
    detail::Interpreter interpreter(session, state, noBinds, 0);
    return interpreter.callFromSql(owner, package, name, args, names);
}

QVariant CallMemberFunction(SampleSession& session, const QString& owner, const QString& type,
                            const QString& method, const QString& self, const std::vector<QVariant>& args)
{
    static const std::vector<qzdb::BindVariable> noBinds;
    SessionState& state = stateOf(session);
    const OuterRun outer(session, state);
    const SqlCallDepth depth(state);
    detail::Interpreter interpreter(session, state, noBinds, 0);
    return interpreter.callFromSql(owner, type, method, args, {}, nullptr, &self);
}

std::vector<std::vector<QVariant>> CallTableFunction(SampleSession& session, const QString& owner,
                                                     const QString& package, const QString& name,
                                                     const std::vector<QVariant>& args)
{
    static const std::vector<qzdb::BindVariable> noBinds;
    SessionState& state = stateOf(session);
    const OuterRun outer(session, state);
    const SqlCallDepth depth(state);
    detail::Interpreter interpreter(session, state, noBinds, 0);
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
    detail::Interpreter interpreter(session, state, noBinds, 0);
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
    const SqlCallDepth depth(state);
    // Blocks that run blocks dynamically stop as Oracle's recursive SQL does.
    const bool dynamic = state.depth > 1;
    if (dynamic && state.dynamicBlocks >= 50)
        throw OraError(36, QStringLiteral("maximum number of recursive SQL levels (50) exceeded"));
    if (dynamic)
        ++state.dynamicBlocks;
    struct DynamicLevel
    {
        SessionState& s;
        bool counted;
        ~DynamicLevel()
        {
            if (counted)
                --s.dynamicBlocks;
        }
    } level{state, dynamic};
    // A call that fails leaves nothing of its work, as a failed statement on Oracle. A block a
    // query's function runs writes nothing, and a rollback would detach that very query.
    const bool undoable = state.inQuery == 0;
    const QString savepoint = QStringLiteral("SYS$PLSQL%1").arg(state.depth);
    if (undoable)
        session.setSavepoint(savepoint);
    detail::Interpreter interpreter(session, state, binds, row);
    const auto undo = [&] {
        if (!undoable)
            return;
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
    } catch (const std::exception& e) {
        undo();
        throw StatementFault(e);
    }
    if (undoable)
        session.releaseSavepoint(savepoint);
}

} // namespace sample::plsql
