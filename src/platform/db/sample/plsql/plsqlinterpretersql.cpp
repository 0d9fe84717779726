#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

#include "platform/db/sample/commands/sampleblock.h"
#include "platform/db/sample/commands/samplesessioncommands.h"
#include "platform/db/sample/program/sampleplsqltext.h"

#include <algorithm>
#include <optional>

namespace sample::plsql::detail {

bool Interpreter::isPlsqlValue(const Expr& e, Scope* scope)
{
    if (e.kind == ExprKind::Bind)
        return true;
    if (e.kind != ExprKind::Path || e.path.empty())
        return false;
    const Segment& head = e.path[0];
    if (!e.qualifier.isEmpty()) {
        // Unknown there: SQL's to resolve (a table's alias of that name) or to report.
        const Variable* v = findQualified(scope, e.qualifier, head.name);
        return v && !v->cursor;
    }
    if (Variable* v = findVar(scope, head.name))
        return !v->cursor;
    if (e.path.size() >= 2 && !head.hasArgs && !e.path[1].hasArgs) {
        if (PackageInstance* p = package(m_session.context().schema, head.name, head.pos, false))
            return p->scope.vars.count(e.path[1].name) > 0;
    }
    return false;
}

QString Interpreter::packageFunctionInSql(const SqlText::Candidate& c, Scope* scope)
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

bool Interpreter::mayBeColumn(const Expr& e, Scope* scope)
{
    if (!PlainName(e))
        return false;
    if (e.path.size() > 1)
        return true;
    const Variable* v = findHead(e, scope);
    return v && v->type && v->type->kind == Type::Kind::Scalar;
}

void Interpreter::buildSql(SqlText& text, Scope* scope)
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
        // Not the session's cache: a text translated there before read its names without
        // the block's.
        [&](const QString& sql) { Translate(sql, m_session.database(), m_session.context()); });
    text.sql = assembleSql(text, scope, bound, held, binds, rowBinds);
    text.rowBinds = std::move(rowBinds);
    text.bindNames.clear();
    for (size_t i = 0; i < binds.size(); ++i)
        text.bindNames << QStringLiteral("B%1").arg(i + 1);
    text.binds = std::move(binds);
    text.built = true;
}

QString Interpreter::assembleSql(const SqlText& text, Scope* scope, const std::set<size_t>& bound,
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
                const size_t values = m_pendingReturning + (text.returningRowid ? 1 : 0);
                for (size_t k = 0; k < values; ++k)
                    names << QStringLiteral(":R%1").arg(++returning);
                if (text.returningRowid)
                    sql += QStringLiteral(", ROWID");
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
        const Variable* v =
            c.expr->path.size() == 1 && !c.expr->path[0].hasArgs ? findHead(*c.expr, scope) : nullptr;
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
        else if (v && v->type && v->type->object)
            // An object goes as its text, read back as a value of its type.
            sql += QStringLiteral("CAST(:B%1 AS %2.%3)")
                       .arg(binds.size())
                       .arg(SqliteQuote(v->type->owner), SqliteQuote(v->type->name));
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

qzdb::BindVariable Interpreter::bindOf(const QString& name, const QVariant& value)
{
    return BindOfValue(name, value);
}

void Interpreter::bindsOf(const SqlText& text, Scope* scope, std::vector<qzdb::BindVariable>& binds)
{
    binds.resize(text.binds.size());
    for (size_t i = 0; i < text.binds.size(); ++i) {
        Value v = eval(*text.binds[i], scope);
        const QString& name = text.bindNames[static_cast<qsizetype>(i)];
        if (v.collection && i < text.rowBinds.size() && text.rowBinds[i]) {
            SetBindValue(binds[i], name, QString::fromUtf8(RowsAsJson(CollectionRows(v))));
            continue;
        }
        if (const Expr& e = *text.binds[i];
            (v.record || v.isNull()) && e.kind == ExprKind::Path && e.path.size() == 1 && !e.path[0].hasArgs)
            if (const Variable* var = findHead(e, scope); var && var->type && var->type->object) {
                SetBindValue(binds[i], name, objectText(v, *var->type));
                continue;
            }
        if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
            compileError(text.binds[i]->pos, QStringLiteral("PLS-00382: expression is of wrong type"));
        SetBindValue(binds[i], name, std::move(v.scalar));
    }
}

namespace {

// The interpreter's spare bind vector, lent to one statement and given back as it ends: a
// statement run inside that one (by a trigger or a function) finds none and makes its own.
struct LentBinds
{
    std::vector<qzdb::BindVariable>& spare;
    std::vector<qzdb::BindVariable> binds = std::move(spare);
    ~LentBinds() { spare = std::move(binds); }
};

// A RETURNING value's column when it is a plain one (NAME or ALIAS.NAME), else empty.
QString ReturnedColumn(const sample::Expr& e)
{
    return e.kind == sample::ExprKind::Column && e.parts.size() <= 2 ? e.parts.last() : QString();
}

// The locator of a LOB value RETURNING gave: the changed row's column (the statement locked
// the row: `hold`), a temporary LOB for an expression's value.
LobLocator ReturnedLocator(const TableDef* target, const QString& column, const QString& rowid,
                           const RowHold& hold)
{
    LobLocator locator;
    if (column.isEmpty()) {
        locator.temporary = true;
    } else if (rowid.isEmpty() || !target) {
        locator.untraced = true;
    } else {
        locator =
            RowLobLocator(hold, SqliteQuote(target->owner) + QLatin1Char('.') + SqliteQuote(target->name),
                          SqliteQuote(column), rowid);
    }
    return locator;
}

// Rows that carry their ROWID after their columns (openTracingLobs): it moves to `rowids`.
void TakeRowids(const std::shared_ptr<const CursorLobs>& lobs, std::vector<qzdb::ColumnInfo>& columns,
                std::vector<std::vector<QVariant>>& rows, std::vector<QString>& rowids)
{
    rowids.clear();
    if (!lobs || !lobs->query || columns.empty())
        return;
    columns.pop_back();
    rowids.reserve(rows.size());
    for (std::vector<QVariant>& row : rows) {
        rowids.push_back(row.empty() ? QString() : row.back().toString());
        if (!row.empty())
            row.pop_back();
    }
}

void TakeRowids(CursorData& cursor)
{
    TakeRowids(cursor.lobs, cursor.columns, cursor.rows, cursor.rowids);
}

// The bind a dynamic statement's row ROWID comes back in.
const QString kRowidBind = QStringLiteral("QS$ROWID");

// A dynamic statement's text with ", ROWID" after its RETURNING values and the bind
// kRowidBind after their INTO binds; empty when it has no RETURNING ... INTO.
QString WithReturnedRowid(const QString& text)
{
    const std::vector<Token> tokens = Tokenize(text);
    size_t into = tokens.size();
    for (size_t k = 0; k + 1 < tokens.size(); ++k)
        if (tokens[k].is("INTO") && tokens[k + 1].kind == TokenKind::Bind)
            into = k;
    if (into == tokens.size())
        return QString();
    size_t last = into + 1;
    while (last + 2 < tokens.size() && tokens[last + 1].is(",") && tokens[last + 2].kind == TokenKind::Bind)
        last += 2;
    const int start = tokens[into].pos, end = tokens[last].end;
    return text.left(start) + QStringLiteral(", ROWID ") + text.mid(start, end - start) +
           QStringLiteral(", :") + kRowidBind + text.mid(end);
}

} // namespace

Value* Interpreter::lobVariable(const Expr& target, Scope* scope)
{
    if (target.kind != ExprKind::Path)
        return nullptr;
    const LRef ref = lref(target, scope);
    return ref.value && ref.type && ref.type->base.endsWith(QLatin1String("LOB")) ? ref.value : nullptr;
}

void Interpreter::traceReturnedLobs(SqlText& text, const std::vector<ExprP>& into, Scope* scope)
{
    if (std::none_of(into.begin(), into.end(),
                     [&](const ExprP& e) { return lobVariable(*e, scope) != nullptr; }))
        return;
    text.returningRowid = true;
    buildSql(text, scope);
    std::unique_ptr<Statement> parsed;
    try {
        const std::shared_ptr<const Translation> t = m_session.translate(text.sql, text.held)->translation;
        if (t->target && !t->target->sqliteName.isEmpty() && !t->insteadOf)
            parsed = ParseStatement(text.sql);
    } catch (const EDatabaseError&) {
        // Not a table's row (or not SQL at all): run as written, the error its own.
    }
    text.returningColumns.clear();
    if (!parsed || parsed->returning.size() != into.size() + 1) {
        text.returningRowid = false;
        text.built = false;
        return;
    }
    for (size_t i = 0; i < into.size(); ++i)
        text.returningColumns << ReturnedColumn(*parsed->returning[i]);
}

void Interpreter::runSql(const Stmt& s, Scope* scope)
{
    SqlText& text = *s.sql;
    m_pendingReturning = s.returningInto.size();
    if (!text.built && !s.returningInto.empty())
        traceReturnedLobs(text, s.returningInto, scope);
    buildSql(text, scope);
    LentBinds lent{m_spareBinds};
    std::vector<qzdb::BindVariable>& binds = lent.binds;
    bindsOf(text, scope, binds);
    const size_t returned = s.returningInto.size() + (text.returningRowid ? 1 : 0);
    for (size_t i = 0; i < returned; ++i) {
        qzdb::BindVariable b;
        b.name = QStringLiteral("R%1").arg(i + 1);
        b.direction = qzdb::BindDirection::Out;
        b.values = {QVariant()};
        binds.push_back(std::move(b));
    }
    SampleSession::Result r;
    const bool query = !s.into.empty();
    bool forUpdate = false;
    std::shared_ptr<const CursorLobs> lobs; // BULK COLLECT's rows come with their ROWIDs
    std::shared_ptr<const TableDef> target;
    try {
        const std::shared_ptr<SessionText> t = m_session.translate(text.sql, text.held);
        if (m_state.inQuery > 0 && t->translation->type != StatementType::Select)
            throw OraError(14551, QStringLiteral("cannot perform a DML operation inside a query"));
        CheckAutonomousWrite(m_state.autonomous, m_session, *t->translation);
        target = t->translation->target;
        forUpdate = t->translation->forUpdate;
        if (query && t->translation->type == StatementType::Select) {
            std::unique_ptr<SampleCursor> cursor =
                s.bulk ? openTracingLobs(text.sql, *t->translation, binds, lobs) : nullptr;
            if (!cursor)
                cursor = m_session.open(text.sql, t, binds);
            r.columns = cursor->columns();
            // Two rows tell TOO_MANY_ROWS; BULK COLLECT takes all.
            while (cursor->fetch(r.rows, s.bulk ? 1000 : 2) > 0 && (s.bulk || r.rows.size() < 2)) {
            }
        } else {
            m_session.execute(text.sql, *t->translation, binds, 0, r, t->textBytes);
        }
    } catch (const EDatabaseError& e) {
        throw Raised{e.errorCode(), e.message(), 0, {}};
    }
    if (query) {
        std::vector<QString> rowids;
        TakeRowids(lobs, r.columns, r.rows, rowids);
        fetchInto(s.into, s.bulk, r.rows, scope);
        if (lobs)
            noteBulkLobs(s.into, r.rows, scope, [&](size_t row, size_t column) {
                return lobs->locator(column, row < rowids.size() ? rowids[row] : QString());
            });
        if (!s.bulk) {
            const RowHold hold = HoldOf(m_session, forUpdate);
            noteLobLocators(s.into, r.rows.front(), scope, [&](size_t column) {
                LobLocator locator;
                guard(
                    [&] { locator = StoredLobLocator(m_session, text.sql, binds, r.columns, column, hold); });
                return locator;
            });
        }
        return;
    }
    setSqlAttributes(r.rowsAffected);
    std::vector<QVariant> values(returned);
    for (size_t i = 0; i < returned; ++i)
        for (const auto& [name, value] : r.outValues)
            if (name.compare(QStringLiteral("R%1").arg(i + 1), Qt::CaseInsensitive) == 0)
                values[i] = value;
    const QString rowid = text.returningRowid ? values.back().toString() : QString();
    values.resize(s.returningInto.size());
    for (size_t i = 0; i < values.size(); ++i)
        assign(*s.returningInto[i], scalar(values[i]), scope);
    if (!text.returningRowid)
        return;
    // The row INSERT or UPDATE changed is locked: its LOB columns are written through.
    const RowHold hold = HoldOf(m_session, true);
    noteLobLocators(s.returningInto, values, scope, [&](size_t i) {
        return ReturnedLocator(target.get(), text.returningColumns[static_cast<qsizetype>(i)], rowid, hold);
    });
}

void Interpreter::noteLobLocators(const std::vector<ExprP>& into, const std::vector<QVariant>& row,
                                  Scope* scope, const std::function<LobLocator(size_t)>& locate)
{
    if (into.size() == 1) {
        const LRef target = lref(*into[0], scope);
        if (target.value && target.value->record && target.type && target.type->kind == Type::Kind::Record &&
            !target.type->object) {
            noteRecordLobs(*target.value, *target.type, &row, locate);
            return;
        }
    }
    if (into.size() != row.size())
        return;
    for (size_t i = 0; i < into.size(); ++i) {
        if (!row[i].isValid())
            continue;
        if (Value* lob = lobVariable(*into[i], scope))
            lob->lob = std::make_shared<LobLocator>(locate(i));
    }
}

void Interpreter::noteBulkLobs(const std::vector<ExprP>& into, const std::vector<std::vector<QVariant>>& rows,
                               Scope* scope, const std::function<LobLocator(size_t, size_t)>& locate)
{
    for (size_t t = 0; t < into.size(); ++t) {
        const LRef target = lref(*into[t], scope);
        if (!target.value || !target.value->collection || !target.type || !target.type->element)
            continue;
        const Type& element = *target.type->element;
        for (auto& [key, item] : target.value->collection->items) {
            const size_t r = static_cast<size_t>(key.number - 1);
            if (key.number < 1 || r >= rows.size())
                continue;
            if (element.kind == Type::Kind::Record && into.size() == 1 && item.record)
                noteRecordLobs(item, element, &rows[r], [&](size_t column) { return locate(r, column); });
            else if (element.kind == Type::Kind::Scalar && element.base.endsWith(QLatin1String("LOB")) &&
                     t < rows[r].size() && rows[r][t].isValid())
                item.lob = std::make_shared<LobLocator>(locate(r, t));
        }
    }
}

void Interpreter::noteRecordLobs(Value& record, const Type& type, const std::vector<QVariant>* row,
                                 const std::function<LobLocator(size_t)>& locate)
{
    std::vector<Value>& fields = record.record->values;
    for (size_t i = 0; i < fields.size() && i < type.fields.size(); ++i) {
        const TypeP& field = type.fields[i].second;
        // An empty LOB's field may hold NULL: the row tells it from a NULL one.
        const bool given = row ? i < row->size() && (*row)[i].isValid() : fields[i].scalar.isValid();
        if (field && field->kind == Type::Kind::Scalar && field->base.endsWith(QLatin1String("LOB")) && given)
            fields[i].lob = std::make_shared<LobLocator>(locate(i));
    }
}

std::unique_ptr<SampleCursor> Interpreter::openTracingLobs(const QString& sql, const Translation& translation,
                                                           const std::vector<qzdb::BindVariable>& binds,
                                                           std::shared_ptr<const CursorLobs>& lobs)
{
    lobs.reset();
    const auto isLob = [](const qzdb::ColumnInfo& c) {
        return c.type == qzdb::OraType::Clob || c.type == qzdb::OraType::NClob ||
               c.type == qzdb::OraType::Blob;
    };
    if (translation.type != StatementType::Select ||
        std::none_of(translation.columns.begin(), translation.columns.end(), isLob))
        return nullptr;
    auto found = std::make_shared<CursorLobs>();
    found->query = OneTableQuery::Of(sql);
    found->columns = translation.columns;
    if (found->query)
        found->query->qualify(m_session, translation.columns);
    std::unique_ptr<SampleCursor> source;
    if (found->query) {
        std::shared_ptr<const Translation> traced;
        try {
            traced = m_session.translate(found->query->withRowid());
        } catch (const EDatabaseError&) {
            // Not as the shape looked: its values are not traced.
        }
        if (traced && traced->type == StatementType::Select &&
            traced->columns.size() == translation.columns.size() + 1)
            source = m_session.open(found->query->withRowid(), traced, binds);
        else
            found->query.reset();
    }
    // FOR UPDATE has locked the rows now.
    found->hold = HoldOf(m_session, translation.forUpdate);
    lobs = std::move(found);
    return source;
}

void Interpreter::forall(const Stmt& s, Scope* scope)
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
    // Bounds and indices are PLS_INTEGER values.
    auto bound = [&](const Expr& e) {
        const std::optional<qint64> v = plsInteger(eval(e, scope).scalar);
        if (!v)
            throw valueError(QString());
        return *v;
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
                const std::optional<qint64> v = plsInteger(value.scalar);
                if (!v)
                    throw valueError(QString());
                indices.push_back(*v);
            }
        }
        for (qint64 i : indices)
            execute(i);
    }
    finish();
    if (!m_bulk.failures.empty())
        throw oraRaised(24381, QStringLiteral("error(s) in array DML"));
}

void Interpreter::fetchInto(const std::vector<ExprP>& into, bool bulk,
                            const std::vector<std::vector<QVariant>>& rows, Scope* scope)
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

void Interpreter::setSqlAttributes(qint64 rows)
{
    m_sqlRowCount = rows;
    m_sqlFound = rows > 0 ? 1 : 0;
}

void Interpreter::intoTargets(const std::vector<ExprP>& into, const std::vector<QVariant>& row, Scope* scope)
{
    if (into.size() == 1) {
        LRef target = lref(*into[0], scope);
        if (target.type && target.type->object && row.size() == 1) {
            // An object column's text.
            store(target, row[0].isValid() ? objectValue(row[0].toString(), target.type) : Value());
            return;
        }
        if (target.type && target.type->kind == Type::Kind::Record) {
            Value rec = NewRecord(target.type);
            if (rec.record->values.size() != row.size())
                compileError(into[0]->pos, QStringLiteral("PLS-00494: coercion into multiple record targets "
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

void Interpreter::bulkInto(const std::vector<ExprP>& into, const std::vector<std::vector<QVariant>>& rows,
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

QString Interpreter::cursorSql(const Declaration& d, Scope* scope)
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

void Interpreter::openCursor(Variable& v, const Segment& call, Scope* scope)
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
            compileError(call.pos, QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                                  "'%1'")
                                       .arg(d.name));
        params.vars[p.name] = std::move(pv);
    }
    if (v.value.cursor->open)
        throw oraRaised(6511, QStringLiteral("PL/SQL: cursor already open"));
    v.value.cursor = std::make_shared<CursorData>();
    openQuery(*v.value.cursor, *d.query, &params, true);
}

std::unique_ptr<SampleCursor> Interpreter::openSource(SqlText& text, Scope* scope,
                                                      std::shared_ptr<const CursorLobs>* lobs)
{
    m_pendingReturning = 0;
    buildSql(text, scope);
    LentBinds lent{m_spareBinds};
    const std::vector<qzdb::BindVariable>& binds = lent.binds;
    bindsOf(text, scope, lent.binds);
    std::unique_ptr<SampleCursor> source;
    guard([&] {
        const std::shared_ptr<SessionText> t = m_session.translate(text.sql, text.held);
        CheckAutonomousWrite(m_state.autonomous, m_session, *t->translation);
        if (lobs)
            source = openTracingLobs(text.sql, *t->translation, binds, *lobs);
        if (!source)
            source = m_session.open(text.sql, t, binds);
    });
    return source;
}

void Interpreter::openQuery(CursorData& cursor, SqlText& text, Scope* scope, bool tracingLobs)
{
    std::shared_ptr<const CursorLobs> lobs;
    const std::unique_ptr<SampleCursor> source = openSource(text, scope, tracingLobs ? &lobs : nullptr);
    cursor.columns = source->columns();
    guard([&] {
        while (source->fetch(cursor.rows, 1000) > 0) {
        }
    });
    cursor.lobs = std::move(lobs);
    TakeRowids(cursor);
    cursor.open = true;
    cursor.next = 0;
    cursor.rowCount = 0;
    cursor.found = -1;
}

namespace {

// What a dynamic text is: it decides how its placeholders take the USING list and whether a
// trailing ";" is its own.
enum class DynamicText { Sql, Call, Block, StoredCode };

DynamicText dynamicTextOf(const QString& text)
{
    if (IsAnonymousBlock(text))
        return DynamicText::Block;
    if (CreatesStoredCode(text))
        return DynamicText::StoredCode;
    static const QRegularExpression call(QStringLiteral(R"(^\s*CALL\s)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return call.match(text).hasMatch() ? DynamicText::Call : DynamicText::Sql;
}

bool isPlsqlText(DynamicText kind)
{
    return kind == DynamicText::Block || kind == DynamicText::StoredCode;
}

// The placeholders of a dynamic text, in the order the USING list takes them. Each of a SQL
// statement's takes a value, a repeated name too: the repeats get fresh names in `text`. A
// block's or a CALL's name takes one, at its first place. A unit's code has none (":NEW" is
// its trigger's). Nothing for a block the scan cannot read: running it reports its error.
std::optional<QStringList> placeholdersOf(QString& text, DynamicText kind)
{
    if (kind == DynamicText::StoredCode)
        return QStringList();
    std::vector<Token> tokens;
    if (kind == DynamicText::Block) {
        try {
            tokens = Tokenize(LexablePlsql(text));
        } catch (const EDatabaseError&) {
            return std::nullopt;
        }
    } else {
        tokens = Tokenize(text);
    }
    std::set<QString> taken;
    for (const Token& t : tokens)
        if (t.kind == TokenKind::Bind)
            taken.insert(t.text.toUpper());
    QStringList names;
    std::set<QString> seen;
    std::vector<std::pair<const Token*, QString>> renamed;
    int fresh = 0;
    for (const Token& t : tokens) {
        if (t.kind != TokenKind::Bind)
            continue;
        QString name = t.text.toUpper();
        if (seen.insert(name).second) {
            names << name;
            continue;
        }
        if (kind != DynamicText::Sql)
            continue;
        do
            name = QStringLiteral("QS$%1").arg(++fresh);
        while (taken.count(name));
        renamed.emplace_back(&t, name);
        names << name;
    }
    for (auto it = renamed.rbegin(); it != renamed.rend(); ++it)
        text.replace(it->first->pos + 1, it->first->end - it->first->pos - 1, it->second);
    return names;
}

} // namespace

std::vector<qzdb::BindVariable> Interpreter::dynamicBinds(QString& text, const Stmt& s, Scope* scope,
                                                          std::vector<QString>& outNames)
{
    const std::optional<QStringList> found = placeholdersOf(text, dynamicTextOf(text));
    const QStringList names = found.value_or(QStringList());
    const qsizetype given = static_cast<qsizetype>(s.usingArgs.size() + s.returningInto.size());
    if (found && given < names.size())
        throw oraRaised(1008, QStringLiteral("not all variables bound"));
    if (found && given > names.size())
        throw oraRaised(1006, QStringLiteral("bind variable does not exist"));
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

void Interpreter::openDynamic(CursorData& cursor, const QString& query, const Stmt& s, Scope* scope)
{
    QString text = query;
    std::vector<QString> outNames;
    const std::vector<qzdb::BindVariable> binds = dynamicBinds(text, s, scope, outNames);
    guard([&] {
        const auto t = m_session.translate(text);
        if (t->type != StatementType::Select)
            throw OraError(6550, QStringLiteral("PLS-00455: cursor 'CURSOR' cannot be used in dynamic SQL "
                                                "OPEN statement"));
        std::shared_ptr<const CursorLobs> lobs;
        std::unique_ptr<SampleCursor> c = openTracingLobs(text, *t, binds, lobs);
        if (!c)
            c = m_session.open(text, t, binds);
        cursor.columns = c->columns();
        while (c->fetch(cursor.rows, 1000) > 0) {
        }
        cursor.lobs = std::move(lobs);
        TakeRowids(cursor);
    });
    cursor.open = true;
}

void Interpreter::refuseTransactionEnd(const QString& text, const Translation& t)
{
    // DDL commits before and after it runs: no trigger's to run either.
    const bool ddl =
        t.type == StatementType::Other &&
        (!IsSessionCommand(text) || text.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive));
    if (t.type == StatementType::Commit || ddl)
        throw OraError(4092, QStringLiteral("cannot COMMIT in a trigger"));
    if (t.type == StatementType::Rollback)
        throw OraError(4092, QStringLiteral("cannot ROLLBACK in a trigger"));
}

void Interpreter::executeImmediate(const Stmt& s, Scope* scope)
{
    QString text = textOf(eval(*s.value, scope).scalar).trimmed();
    if (text.isEmpty())
        throw oraRaised(900, QStringLiteral("invalid SQL statement"));
    // A trailing ";" belongs to PL/SQL only.
    if (text.endsWith(QLatin1Char(';')) && !isPlsqlText(dynamicTextOf(text)))
        throw oraRaised(911, QStringLiteral("invalid character"));
    std::vector<QString> outNames;
    std::vector<qzdb::BindVariable> binds = dynamicBinds(text, s, scope, outNames);
    // The variable an out bind goes to.
    auto targetOf = [&](size_t i) -> const Expr* {
        if (i < s.usingArgs.size())
            return s.usingArgs[i].get();
        return i - s.usingArgs.size() < s.returningInto.size() ? s.returningInto[i - s.usingArgs.size()].get()
                                                               : nullptr;
    };
    // RETURNING into LOB variables of a table's row: the text returns the row's ROWID too.
    std::unique_ptr<Statement> returned;
    std::shared_ptr<const TableDef> target;
    QString run = text;
    for (size_t i = 0; i < outNames.size() && !returned; ++i) {
        const Expr* e = outNames[i].isEmpty() ? nullptr : targetOf(i);
        if (!e || !lobVariable(*e, scope))
            continue;
        try {
            std::unique_ptr<Statement> parsed = ParseStatement(text);
            const QString withRowid = WithReturnedRowid(text);
            if (parsed->returning.empty() || withRowid.isEmpty())
                break;
            const auto t = m_session.translate(withRowid);
            if (!t->target || t->target->sqliteName.isEmpty() || t->insteadOf)
                break;
            run = withRowid;
            target = t->target;
            returned = std::move(parsed);
            qzdb::BindVariable b;
            b.name = kRowidBind;
            b.direction = qzdb::BindDirection::Out;
            b.values = {QVariant()};
            binds.push_back(std::move(b));
        } catch (const EDatabaseError&) {
            // Not a table's row (or not SQL at all): run as written, the error its own.
        }
    }
    SampleSession::Result r;
    guard([&] {
        const auto t = m_session.translate(run);
        // A block's own statements are checked as it runs them.
        if (m_state.inQuery > 0 && t->type != StatementType::Select && !IsAnonymousBlock(run))
            throw OraError(14551, QStringLiteral("cannot perform a DML operation inside a query"));
        if (m_state.inTrigger > 0)
            refuseTransactionEnd(run, *t);
        CheckAutonomousWrite(m_state.autonomous, m_session, *t);
        m_session.execute(run, *t, binds, 0, r);
    });
    // A unit created with errors stands; its creator learns of them as an exception.
    if (r.warning.code == 24344)
        throw oraRaised(24344, QStringLiteral("success with compilation error"));
    if (!s.into.empty()) {
        fetchInto(s.into, s.bulk, r.rows, scope);
        if (s.bulk) {
            // Their rows cannot be told: writing through them is refused rather than lost.
            const CursorLobs untraced;
            noteBulkLobs(s.into, r.rows, scope,
                         [&](size_t, size_t column) { return untraced.locator(column, {}); });
        } else {
            bool forUpdate = false;
            guard([&] { forUpdate = m_session.translate(run)->forUpdate; });
            const RowHold hold = HoldOf(m_session, forUpdate);
            noteLobLocators(s.into, r.rows.front(), scope, [&](size_t column) {
                LobLocator locator;
                guard([&] { locator = StoredLobLocator(m_session, run, binds, r.columns, column, hold); });
                return locator;
            });
        }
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
    if (!returned)
        return;
    const QString rowid = outValue(kRowidBind).toString();
    const RowHold hold = HoldOf(m_session, true);
    for (qsizetype k = 0; k < returned->returningInto.size(); ++k)
        for (size_t i = 0; i < outNames.size(); ++i) {
            const Expr* e = outNames[i] == returned->returningInto[k] ? targetOf(i) : nullptr;
            Value* lob = e && outValue(outNames[i]).isValid() ? lobVariable(*e, scope) : nullptr;
            if (lob)
                lob->lob = std::make_shared<LobLocator>(ReturnedLocator(
                    target.get(), ReturnedColumn(*returned->returning[static_cast<size_t>(k)]), rowid, hold));
        }
}

void Interpreter::fetch(const Stmt& s, Scope* scope)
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
        const size_t first = cursor.next;
        while (cursor.next < cursor.rows.size() && (limit < 0 || static_cast<qint64>(rows.size()) < limit))
            rows.push_back(cursor.rows[cursor.next++]);
        cursor.rowCount += static_cast<qint64>(rows.size());
        cursor.found = rows.empty() ? 0 : 1;
        bulkInto(s.into, rows, scope);
        if (cursor.lobs)
            noteBulkLobs(s.into, rows, scope, [&](size_t row, size_t column) {
                const size_t at = first + row;
                return cursor.lobs->locator(column,
                                            at < cursor.rowids.size() ? cursor.rowids[at] : QString());
            });
        return;
    }
    if (cursor.next >= cursor.rows.size()) {
        cursor.found = 0;
        return;
    }
    const size_t at = cursor.next++;
    const std::vector<QVariant> row = cursor.rows[at];
    ++cursor.rowCount;
    cursor.found = 1;
    intoTargets(s.into, row, scope);
    if (cursor.lobs)
        noteLobLocators(s.into, row, scope, [&](size_t column) {
            return cursor.lobs->locator(column, at < cursor.rowids.size() ? cursor.rowids[at] : QString());
        });
}

} // namespace sample::plsql::detail
