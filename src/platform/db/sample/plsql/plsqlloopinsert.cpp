// A cursor FOR loop whose body only inserts a row per row of its query:
//   FOR r IN c LOOP [BEGIN] INSERT INTO t [(columns)] VALUES (...); [END;] END LOOP;
// runs as the one statement INSERT INTO t [(columns)] SELECT ... FROM (<c's query>), where
// that cannot change what the loop does:
// - the values are the record's fields (of character or NUMBER columns), binds, other
//   variables and literals, with operators only: no column, call, sequence or subquery, so
//   each row's values are the same whichever way they are made;
// - the table has no enabled trigger, is not temporary, and the query neither reads it (by
//   any name or view: its SQLite text would name it) nor calls PL/SQL, nor orders its rows;
// - no handler inside the loop (the body is the INSERT, in a plain inner block at most), no
//   debug session stepping through it, not inside a query.
// - no handler around it, in its blocks or its callers': its error ends the block, whose
//   changes are undone whichever rows came before the failing one.
// A failure of the one statement leaves the table as it was (the statement is undone) and
// is the error of the loop's INSERT, or of its query when the query alone fails, as the loop
// meets them. A cancel or a kill stops it there.

#include "platform/db/sample/plsql/plsqlinterpreter_p.h"

namespace sample::plsql::detail {

namespace {

// The loop's one INSERT ... VALUES, or none.
const Stmt* OnlyInsert(const std::vector<StmtP>& body)
{
    if (body.size() != 1)
        return nullptr;
    const Stmt& s = *body.front();
    if (s.kind == StmtKind::Block) {
        const Block& b = *s.block;
        if (!b.declarations.empty() || !b.handlers.empty() || b.autonomousPos >= 0)
            return nullptr;
        return OnlyInsert(b.body);
    }
    if (s.kind != StmtKind::Sql || !s.sql || !s.into.empty() || !s.returningInto.empty() || s.bulk)
        return nullptr;
    return &s;
}

// Binds and literals joined by operators.
bool OnlyBindsAndLiterals(const sample::Expr& e)
{
    switch (e.kind) {
    case sample::ExprKind::Null:
    case sample::ExprKind::String:
    case sample::ExprKind::Number:
    case sample::ExprKind::Bind:
    case sample::ExprKind::Unary:
    case sample::ExprKind::Binary:
    case sample::ExprKind::Concat:
    case sample::ExprKind::Paren:
        break;
    default:
        return false;
    }
    if (e.sub || e.over)
        return false;
    return std::all_of(e.args.begin(), e.args.end(),
                       [](const ExprPtr& a) { return a && OnlyBindsAndLiterals(*a); });
}

bool CopiedAsIs(qzdb::OraType type)
{
    using qzdb::OraType;
    return type == OraType::Varchar2 || type == OraType::NVarchar2 || type == OraType::Char ||
           type == OraType::NChar || type == OraType::Number;
}

// The index of bind :Bn of a built statement.
int BindIndex(const Token& t)
{
    bool ok = false;
    const int n = t.text.mid(1).toInt(&ok);
    return ok && t.text.startsWith(QLatin1Char('B'), Qt::CaseInsensitive) ? n - 1 : -1;
}

struct NotAtOnce
{
};

} // namespace

bool Interpreter::insertedAtOnce(const Stmt& loop, Scope* scope)
{
    if (m_debug || m_state.inQuery > 0 || m_handlersAround > 0)
        return false;
    const Stmt* insert = OnlyInsert(loop.body);
    if (!insert)
        return false;
    SqlText* query = loop.sql.get();
    Variable* declared = nullptr;
    if (!query) {
        const Expr& c = *loop.value;
        if (c.path.size() != 1 || c.path[0].hasArgs)
            return false;
        declared = findVar(scope, c.path[0].name);
        if (!declared || !declared->cursor || !declared->cursor->parameters.empty() ||
            !declared->cursor->query || (declared->value.cursor && declared->value.cursor->open))
            return false;
        query = declared->cursor->query.get();
    }
    SqlText& values = *insert->sql;
    qint64 inserted = 0;
    bool executing = false;
    std::vector<qzdb::ColumnInfo> columns;
    try {
        m_pendingReturning = 0;
        buildSql(*query, scope);
        std::shared_ptr<const Translation> read;
        guard([&] { read = m_session.translate(query->sql, query->held)->translation; });
        if (read->type != StatementType::Select || CallsPlsql(*read) ||
            std::count(query->rowBinds.begin(), query->rowBinds.end(), true) > 0)
            return false;
        columns = read->columns;

        // The INSERT as the loop builds it, with the record in scope.
        Scope inLoop;
        inLoop.parent = scope;
        Variable& record = inLoop.vars[loop.name];
        record.type = recordOfColumns(columns);
        buildSql(values, &inLoop);
        if (std::count(values.rowBinds.begin(), values.rowBinds.end(), true) > 0)
            return false;
        std::unique_ptr<Statement> parsed;
        guard([&] { parsed = ParseStatement(values.sql); });
        if (parsed->type != StatementType::Insert || parsed->values.size() != 1 || parsed->select ||
            !parsed->returning.empty() || !parsed->intos.empty() || !parsed->target ||
            parsed->target->kind != TableRef::Kind::Table || !parsed->target->dbLink.isEmpty())
            return false;
        for (const ExprPtr& v : parsed->values.front())
            if (!OnlyBindsAndLiterals(*v))
                return false;
        std::unique_ptr<Statement> parsedQuery;
        guard([&] { parsedQuery = ParseStatement(query->sql); });
        if (!parsedQuery->select || !parsedQuery->select->orderBy.empty() || parsedQuery->select->rowLimit)
            return false;

        // The values between VALUES ( and the last ), the record's fields as the query's columns.
        const std::vector<Token> tokens = Tokenize(values.sql);
        size_t last = tokens.size();
        while (last > 0 && tokens[last - 1].kind == TokenKind::End)
            --last;
        size_t open = 0;
        while (open + 1 < last && !(tokens[open].is("VALUES") && tokens[open + 1].is("(")))
            ++open;
        if (open + 1 >= last || !tokens[last - 1].is(")"))
            return false;
        const int listStart = tokens[open + 1].end, listEnd = tokens[last - 1].pos;
        std::vector<qzdb::BindVariable> binds;
        QString list;
        int at = listStart;
        for (size_t i = open + 2; i + 1 < last; ++i) {
            const Token& t = tokens[i];
            if (t.kind != TokenKind::Bind)
                continue;
            const int index = BindIndex(t);
            if (index < 0 || index >= static_cast<int>(values.binds.size()))
                return false;
            const Expr& e = *values.binds[static_cast<size_t>(index)];
            list += values.sql.mid(at, t.pos - at);
            at = t.end;
            const bool ofRecord = e.kind == ExprKind::Path && !e.path.empty() && e.path[0].name == loop.name;
            if (ofRecord) {
                if (e.path.size() != 2 || e.path[0].hasArgs || e.path[1].hasArgs)
                    return false;
                const QString& field = e.path[1].name;
                int found = 0;
                for (const qzdb::ColumnInfo& c : columns)
                    if (c.name == field && (++found, !CopiedAsIs(c.type)))
                        return false;
                if (found != 1)
                    return false;
                list += QStringLiteral("\"$C\".") + SqliteQuote(field);
                continue;
            }
            // Anything else keeps its value through the loop: a bind or a variable.
            if (e.kind != ExprKind::Bind &&
                (e.kind != ExprKind::Path ||
                 std::any_of(e.path.begin(), e.path.end(), [](const Segment& s) { return s.hasArgs; })))
                return false;
            const Value v = eval(e, &inLoop);
            if (v.record || v.collection || v.cursor || v.scalar.typeId() == QMetaType::Bool)
                return false;
            const QString name = QStringLiteral("V%1").arg(binds.size() + 1);
            list += QLatin1Char(':') + name;
            binds.push_back(bindOf(name, v.scalar));
        }
        list += values.sql.mid(at, listEnd - at);

        // The query with its binds named apart.
        std::vector<qzdb::BindVariable> queryBinds;
        bindsOf(*query, scope, queryBinds);
        QString from;
        at = 0;
        for (const Token& t : Tokenize(query->sql)) {
            if (t.kind != TokenKind::Bind)
                continue;
            const int index = BindIndex(t);
            if (index < 0 || index >= static_cast<int>(queryBinds.size()))
                return false;
            from += query->sql.mid(at, t.pos - at) + QStringLiteral(":Q%1").arg(index + 1);
            at = t.end;
        }
        from += query->sql.mid(at);
        for (size_t i = 0; i < queryBinds.size(); ++i) {
            queryBinds[i].name = QStringLiteral("Q%1").arg(i + 1);
            binds.push_back(std::move(queryBinds[i]));
        }

        const QString sql = values.sql.left(tokens[open].pos) + QStringLiteral("SELECT ") + list +
                            QStringLiteral(" FROM (") + from + QStringLiteral(") \"$C\"");
        guard([&] {
            const std::shared_ptr<const Translation> t = m_session.translate(sql);
            if (t->type != StatementType::Insert || !t->target || t->target->triggers || t->insteadOf ||
                t->target->temporary || t->target->sqliteName.isEmpty() || CallsPlsql(*t) ||
                !t->triggerRows.isEmpty() || !read->temporaryTables.empty() ||
                read->sql.contains(SqliteQuote(t->target->sqliteName)))
                throw NotAtOnce();
            CheckAutonomousWrite(m_state.autonomous, m_session, *t);
            SampleSession::Result r;
            executing = true;
            m_session.execute(sql, *t, binds, 0, r);
            inserted = r.rowsAffected;
        });
    } catch (const NotAtOnce&) {
        return false;
    } catch (const Raised& r) {
        if (!executing)
            return false; // the loop meets it row by row, if at all
        // The loop reads its query's rows first: its error is the query's when that fails.
        m_frame->pos = loop.pos;
        if (r.code != 1013 && r.code != 28) {
            CursorData rows;
            openQuery(rows, *query, scope);
        }
        m_frame->pos = insert->pos;
        throw;
    }
    m_frame->pos = insert->pos;
    // What the loop leaves: SQL% of its last INSERT, the cursor closed after its rows.
    if (inserted > 0)
        setSqlAttributes(1);
    if (declared) {
        auto cursor = std::make_shared<CursorData>();
        cursor->columns = std::move(columns);
        cursor->rowCount = inserted;
        cursor->found = inserted > 0 ? 1 : -1;
        declared->value.cursor = std::move(cursor);
    }
    return true;
}

} // namespace sample::plsql::detail
