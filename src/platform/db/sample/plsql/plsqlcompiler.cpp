#include "platform/db/sample/plsql/plsqlcompiler.h"
#include "platform/db/sample/plsql/plsqlcollectionmethods.h"
#include "platform/db/sample/plsql/plsqlnameresolution.h"

#include "platform/db/sample/plsql/plsqlobjecttypes.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/samplefunctioncatalog.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/samplesql.h"
#include "platform/db/sample/sampletranslator.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <optional>

namespace sample::plsql {

namespace {

using ddl::Sql;

// What a name in the unit stands for.
struct Symbol
{
    enum class Kind { Value, Constant, InParameter, Record, Cursor, Type, Exception, Subprogram, Label };
    Kind kind = Kind::Value;
    const Subprogram* sub = nullptr;
    // A cursor's columns, the fields of a record over them; none when its query could not be
    // described.
    std::optional<QStringList> fields;
    // A collection type, or a value of one, when the compiler knows its kind.
    std::optional<Declaration::Collection> collection;
};

struct CScope
{
    CScope* parent = nullptr;
    QMultiHash<QString, Symbol> names;
    void add(const QString& name, Symbol::Kind kind, const Subprogram* sub = nullptr,
             std::optional<QStringList> fields = std::nullopt,
             std::optional<Declaration::Collection> collection = std::nullopt)
    {
        names.insert(name, Symbol{kind, sub, std::move(fields), collection});
    }
};

// The first error of a statement or declaration; `sql` marks one of its SQL.
struct Fault
{
    int pos = 0;
    QString text;
    int number = 0;
    bool sql = false;
};

// A referenced stored unit as its source parses, or none when it does not.
struct Referenced
{
    ddl::Object object;
    std::shared_ptr<Unit> unit;
};

const QStringList& predefinedExceptions()
{
    static const QStringList names = {QStringLiteral("NO_DATA_FOUND"),
                                      QStringLiteral("TOO_MANY_ROWS"),
                                      QStringLiteral("ZERO_DIVIDE"),
                                      QStringLiteral("VALUE_ERROR"),
                                      QStringLiteral("INVALID_NUMBER"),
                                      QStringLiteral("DUP_VAL_ON_INDEX"),
                                      QStringLiteral("CURSOR_ALREADY_OPEN"),
                                      QStringLiteral("INVALID_CURSOR"),
                                      QStringLiteral("LOGIN_DENIED"),
                                      QStringLiteral("NOT_LOGGED_ON"),
                                      QStringLiteral("PROGRAM_ERROR"),
                                      QStringLiteral("STORAGE_ERROR"),
                                      QStringLiteral("TIMEOUT_ON_RESOURCE"),
                                      QStringLiteral("ROWTYPE_MISMATCH"),
                                      QStringLiteral("COLLECTION_IS_NULL"),
                                      QStringLiteral("SUBSCRIPT_BEYOND_COUNT"),
                                      QStringLiteral("SUBSCRIPT_OUTSIDE_LIMIT"),
                                      QStringLiteral("CASE_NOT_FOUND"),
                                      QStringLiteral("ACCESS_INTO_NULL"),
                                      QStringLiteral("SELF_IS_NULL"),
                                      QStringLiteral("SYS_INVALID_ROWID"),
                                      QStringLiteral("NO_DATA_NEEDED"),
                                      QStringLiteral("OTHERS")};
    return names;
}

// Names PL/SQL knows without a declaration: pseudo-columns, trigger predicates and the
// language's own procedures.
bool builtinName(const QString& name)
{
    static const QSet<QString> names = {QStringLiteral("RAISE_APPLICATION_ERROR"),
                                        QStringLiteral("SYSDATE"),
                                        QStringLiteral("SYSTIMESTAMP"),
                                        QStringLiteral("USER"),
                                        QStringLiteral("UID"),
                                        QStringLiteral("CURRENT_DATE"),
                                        QStringLiteral("CURRENT_TIMESTAMP"),
                                        QStringLiteral("LOCALTIMESTAMP"),
                                        QStringLiteral("SESSIONTIMEZONE"),
                                        QStringLiteral("DBTIMEZONE"),
                                        QStringLiteral("ROWNUM"),
                                        QStringLiteral("LEVEL"),
                                        QStringLiteral("INSERTING"),
                                        QStringLiteral("UPDATING"),
                                        QStringLiteral("DELETING"),
                                        QStringLiteral("STANDARD"),
                                        QStringLiteral("SYS"),
                                        QStringLiteral("SELF"),
                                        QStringLiteral("PRIOR"),
                                        QStringLiteral("ORA_SYSEVENT"),
                                        QStringLiteral("ORA_LOGIN_USER"),
                                        QStringLiteral("ORA_DICT_OBJ_NAME"),
                                        QStringLiteral("ORA_DICT_OBJ_OWNER"),
                                        QStringLiteral("ORA_DICT_OBJ_TYPE")};
    return names.contains(name) || name.startsWith(QLatin1String("DBMS_")) ||
           name.startsWith(QLatin1String("UTL_")) || name.startsWith(QLatin1String("OWA")) ||
           name == QLatin1String("HTP") || name == QLatin1String("HTF") ||
           name == QLatin1String("STATSPACK") || name == QLatin1String("RDSADMIN") ||
           FindOracleFunction(name) != nullptr;
}

class Compiler
{
public:
    Compiler(SampleSession& session, sqlite3* db, QString owner, const QString& source,
             const std::function<void(qint64)>& recompile)
        : m_session(session)
        , m_db(db)
        , m_owner(std::move(owner))
        , m_source(source)
        , m_recompile(recompile)
    {
    }

    std::vector<CompileError> compile(const QString& kind)
    {
        const Unit::Kind parseKind =
            kind == QLatin1String("PACKAGE") ? Unit::Kind::Package
            : kind == QLatin1String("PACKAGE BODY") || kind == QLatin1String("TYPE BODY")
                ? Unit::Kind::PackageBody
                : Unit::Kind::Procedure;
        std::shared_ptr<Unit> unit;
        try {
            unit = ParseUnit(m_source, parseKind);
        } catch (const EDatabaseError& e) {
            syntaxError(e.message());
            return m_errors;
        }
        m_unitName = unit->name;
        CScope top;
        if (kind == QLatin1String("TYPE BODY")) {
            // The methods see the type's attributes and SELF.
            top.add(QStringLiteral("SELF"), Symbol::Kind::Record);
            Sql attributes(m_db,
                           QStringLiteral("SELECT A.ATTR_NAME FROM \"SYS$TYPEATTR\" A JOIN \"SYS$OBJ\" O ON "
                                          "O.OBJ_ID = A.OBJ_ID WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = "
                                          "'TYPE'"));
            attributes.bind(1, m_owner).bind(2, unit->name);
            while (attributes.step())
                top.add(attributes.text(0), Symbol::Kind::Value);
            // The type declares every method: each sees the others, wherever the body has them.
            for (const Declaration& d : unit->declarations)
                if (d.kind == Declaration::Kind::Subprogram)
                    top.add(d.name, Symbol::Kind::Subprogram, d.subprogram.get());
        }
        if (unit->subprogram) {
            subprogram(*unit->subprogram, &top);
        } else if (unit->kind == Unit::Kind::Package) {
            declarations(unit->declarations, &top);
            endName(unit->endName, unit->endPos, unit->name, unit->namePos);
        } else {
            packageBody(*unit, &top);
        }
        return m_errors;
    }

    std::vector<CompileError> compileTrigger(const QStringList& records)
    {
        std::shared_ptr<Unit> unit;
        try {
            unit = ParseUnit(m_source, Unit::Kind::Block);
        } catch (const EDatabaseError& e) {
            syntaxError(e.message());
            return m_errors;
        }
        CScope top;
        for (const QString& r : records)
            top.add(r, Symbol::Kind::Record);
        block(*unit->block, &top);
        return m_errors;
    }

private:
    // --- errors ---------------------------------------------------------------------------------

    std::pair<int, int> lineColumn(int pos) const
    {
        pos = std::clamp(pos, 0, static_cast<int>(m_source.size()));
        const int line = static_cast<int>(m_source.left(pos).count(QLatin1Char('\n'))) + 1;
        const int lineStart =
            pos > 0 ? static_cast<int>(m_source.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1 : 0;
        return {line, pos - lineStart + 1};
    }

    void add(int pos, const QString& text, int number)
    {
        const auto [line, column] = lineColumn(pos);
        m_errors.push_back({line, column, text, number});
    }

    void add(const Fault& f, int statementPos, const char* ignored)
    {
        add(f.pos, f.text, f.number);
        if (!m_also.first.isEmpty())
            add(f.pos, m_also.first, m_also.second);
        m_also = {};
        add(statementPos,
            f.sql ? QStringLiteral("PL/SQL: SQL Statement ignored") : QString::fromLatin1(ignored), 0);
    }

    // The parser's "ORA-06550: line L, column C:" and the PLS message after it.
    void syntaxError(const QString& message)
    {
        static const QRegularExpression shape(
            QStringLiteral("line (\\d+), column (\\d+):\\n(PLS-(\\d+): .*)"),
            QRegularExpression::DotMatchesEverythingOption);
        const auto m = shape.match(message);
        if (!m.hasMatch()) {
            m_errors.push_back({1, 1, message, 0});
            return;
        }
        m_errors.push_back(
            {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3), m.captured(4).toInt()});
    }

    [[noreturn]] static void undeclared(const QString& name, int pos)
    {
        throw Fault{pos, QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name), 201};
    }

    // END name that is not the unit's or subprogram's own.
    void endName(const QString& end, int endPos, const QString& name, int namePos)
    {
        if (end.isEmpty() || end == name)
            return;
        const auto [line, column] = lineColumn(namePos);
        add(endPos,
            QStringLiteral("PLS-00113: END identifier '%1' must match '%2' at line %3, column %4")
                .arg(end, name)
                .arg(line)
                .arg(column),
            113);
    }

    // --- scopes ---------------------------------------------------------------------------------

    static QList<Symbol> lookup(CScope* scope, const QString& name)
    {
        for (CScope* s = scope; s; s = s->parent)
            if (s->names.contains(name))
                return s->names.values(name);
        return {};
    }

    // --- units and declarations -----------------------------------------------------------------

    void subprogram(const Subprogram& sub, CScope* scope)
    {
        CScope params;
        params.parent = scope;
        for (const Parameter& p : sub.parameters) {
            try {
                type(p.type, scope);
                if (p.defaultValue)
                    expr(*p.defaultValue, scope);
            } catch (const Fault& f) {
                add(f, p.pos, "PL/SQL: Item ignored");
            }
            params.add(p.name,
                       p.mode == Parameter::Mode::In ? Symbol::Kind::InParameter : Symbol::Kind::Value,
                       nullptr, std::nullopt, collectionOf(p.type, scope));
        }
        if (sub.function) {
            try {
                type(sub.returns, scope);
            } catch (const Fault& f) {
                add(f, sub.returns.pos, "PL/SQL: Item ignored");
            }
        }
        if (!sub.block)
            return;
        block(*sub.block, &params);
        endName(sub.block->endName, sub.block->endPos, sub.name, sub.namePos);
    }

    void packageBody(const Unit& body, CScope* top)
    {
        // The heading's declarations are the body's too; its subprograms must be defined.
        std::shared_ptr<Unit> heading;
        if (auto object = ddl::FindObject(m_db, m_owner, body.name, {QStringLiteral("PACKAGE")}))
            heading = parsed(*object, Unit::Kind::Package);
        CScope inner;
        inner.parent = top;
        if (heading) {
            declare(heading->declarations, top);
            for (const Declaration& d : heading->declarations)
                if (d.kind == Declaration::Kind::Subprogram && d.subprogram->function)
                    m_publicFunctions.insert(d.name);
        }
        declarations(body.declarations, &inner);
        if (body.block) {
            statements(body.block->body, &inner);
            for (const ExceptionHandler& h : body.block->handlers)
                statements(h.body, &inner);
        }
        if (heading) {
            for (const Declaration& d : heading->declarations) {
                if (d.kind != Declaration::Kind::Subprogram)
                    continue;
                bool defined = false;
                for (const Declaration& b : body.declarations)
                    defined =
                        defined || (b.kind == Declaration::Kind::Subprogram && b.name == d.name &&
                                    b.subprogram->block && sameParameters(*b.subprogram, *d.subprogram));
                if (defined)
                    continue;
                // The place is the heading's own: Oracle names the line of the declaration.
                const auto [line, column] = headingLineColumn(*heading, d.subprogram->namePos);
                m_errors.push_back({line, column,
                                    QStringLiteral("PLS-00323: subprogram or cursor '%1' is declared in a "
                                                   "package header and must be defined in the package "
                                                   "body")
                                        .arg(d.name),
                                    323});
            }
        }
        endName(body.endName, body.endPos, body.name, body.namePos);
    }

    static std::pair<int, int> headingLineColumn(const Unit& heading, int pos)
    {
        const QString& src = heading.source;
        const int line = static_cast<int>(src.left(pos).count(QLatin1Char('\n'))) + 1;
        const int lineStart = pos > 0 ? static_cast<int>(src.lastIndexOf(QLatin1Char('\n'), pos - 1)) + 1 : 0;
        return {line, pos - lineStart + 1};
    }

    static bool sameParameters(const Subprogram& a, const Subprogram& b)
    {
        if (a.parameters.size() != b.parameters.size() || a.function != b.function)
            return false;
        for (size_t i = 0; i < a.parameters.size(); ++i)
            if (a.parameters[i].name != b.parameters[i].name)
                return false;
        return true;
    }

    // Declarations already compiled elsewhere (the package heading of a body): names only.
    void declare(const std::vector<Declaration>& list, CScope* scope)
    {
        for (const Declaration& d : list)
            scope->add(d.name, symbolKind(d), d.subprogram.get(), std::nullopt, collectionOf(d, scope));
    }

    // The kind of collection a declaration declares or is of, when known here.
    std::optional<Declaration::Collection> collectionOf(const Declaration& d, CScope* scope)
    {
        if (d.kind == Declaration::Kind::CollectionType)
            return d.collection;
        if (d.kind == Declaration::Kind::Variable || d.kind == Declaration::Kind::Constant)
            return collectionOf(d.type, scope);
        return std::nullopt;
    }

    // A local collection type, a value's %TYPE, or a collection type of the schema.
    std::optional<Declaration::Collection> collectionOf(const TypeRef& t, CScope* scope)
    {
        if (t.path.isEmpty() || (t.kind != TypeRef::Kind::Named && t.kind != TypeRef::Kind::TypeOf))
            return std::nullopt;
        if (const QList<Symbol> found = lookup(scope, t.path.front()); !found.isEmpty())
            return t.path.size() == 1 ? found.front().collection : std::nullopt;
        if (t.kind != TypeRef::Kind::Named || t.path.size() > 2)
            return std::nullopt;
        std::optional<ddl::Object> object;
        if (t.path.size() == 1)
            object = resolve(m_owner, t.path.front());
        else if (m_session.database().userExists(t.path.front()))
            object = resolve(t.path.front(), t.path.back());
        if (!object || object->type != QLatin1String("TYPE"))
            return std::nullopt;
        Sql kind(m_db, QStringLiteral("SELECT COLL_TYPE FROM \"SYS$COLLTYPE\" WHERE OBJ_ID = ?"));
        kind.bind(1, object->id);
        if (!kind.step())
            return std::nullopt;
        return kind.text(0) == QLatin1String("VARYING ARRAY") ? Declaration::Collection::Varray
                                                              : Declaration::Collection::Nested;
    }

    static Symbol::Kind symbolKind(const Declaration& d)
    {
        switch (d.kind) {
        case Declaration::Kind::Constant:
            return Symbol::Kind::Constant;
        case Declaration::Kind::Exception:
            return Symbol::Kind::Exception;
        case Declaration::Kind::Cursor:
            return Symbol::Kind::Cursor;
        case Declaration::Kind::RecordType:
        case Declaration::Kind::CollectionType:
        case Declaration::Kind::RefCursorType:
        case Declaration::Kind::Subtype:
            return Symbol::Kind::Type;
        case Declaration::Kind::Subprogram:
            return Symbol::Kind::Subprogram;
        default:
            return Symbol::Kind::Value;
        }
    }

    void declarations(const std::vector<Declaration>& list, CScope* scope)
    {
        for (const Declaration& d : list) {
            std::optional<QStringList> fields;
            try {
                switch (d.kind) {
                case Declaration::Kind::Variable:
                case Declaration::Kind::Constant:
                case Declaration::Kind::Subtype:
                case Declaration::Kind::CollectionType:
                    type(d.type, scope);
                    if (d.value)
                        expr(*d.value, scope);
                    break;
                case Declaration::Kind::RecordType:
                    for (const auto& field : d.fields)
                        type(field.second, scope);
                    break;
                case Declaration::Kind::Cursor:
                    if (d.query) {
                        CScope params;
                        params.parent = scope;
                        for (const Parameter& p : d.parameters)
                            params.add(p.name, Symbol::Kind::InParameter);
                        fields = sql(*d.query, &params, 0);
                    }
                    break;
                default:
                    break;
                }
            } catch (const Fault& f) {
                add(f, d.pos, "PL/SQL: Item ignored");
            }
            scope->add(d.name, symbolKind(d), d.subprogram.get(), std::move(fields), collectionOf(d, scope));
            if (d.kind == Declaration::Kind::Subprogram)
                subprogram(*d.subprogram, scope);
        }
    }

    void type(const TypeRef& t, CScope* scope)
    {
        switch (t.kind) {
        case TypeRef::Kind::Scalar:
            return;
        case TypeRef::Kind::Named: {
            const QString& head = t.path.front();
            if (!lookup(scope, head).isEmpty() || builtinName(head))
                return;
            if (schemaObject(t.path, t.pos))
                return;
            undeclared(t.path.join(QLatin1Char('.')), t.pos);
        }
        case TypeRef::Kind::TypeOf:
        case TypeRef::Kind::RowTypeOf: {
            const QString& head = t.path.front();
            if (!lookup(scope, head).isEmpty() || builtinName(head))
                return;
            // TABLE.COLUMN%TYPE, TABLE%ROWTYPE, [SCHEMA.]... and package members.
            auto object = resolve(m_owner, head);
            size_t next = 1;
            if (!object && t.path.size() >= 2 && m_session.database().userExists(head)) {
                object = resolve(head, t.path[1]);
                next = 2;
            }
            if (!object)
                undeclared(t.path.join(QLatin1Char('.')), t.pos);
            if ((object->type == QLatin1String("TABLE") || object->type == QLatin1String("VIEW")) &&
                t.kind == TypeRef::Kind::TypeOf && next < static_cast<size_t>(t.path.size())) {
                const QString column = t.path[static_cast<int>(next)];
                if (!ddl::ColumnNames(m_db, object->id).contains(column))
                    throw Fault{
                        t.pos, QStringLiteral("PLS-00302: component '%1' must be declared").arg(column), 302};
            }
            return;
        }
        }
    }

    // --- blocks and statements ------------------------------------------------------------------

    void block(const Block& b, CScope* parent)
    {
        CScope scope;
        scope.parent = parent;
        if (!b.label.isEmpty())
            scope.add(b.label, Symbol::Kind::Label);
        declarations(b.declarations, &scope);
        statements(b.body, &scope);
        for (const ExceptionHandler& h : b.handlers)
            statements(h.body, &scope);
    }

    void statements(const std::vector<StmtP>& list, CScope* scope)
    {
        for (const StmtP& s : list)
            statement(*s, scope);
    }

    // Checks a statement's own parts; a fault there ignores the statement, but the
    // statements inside it are checked each on its own.
    template <typename F> void own(const Stmt& s, F&& check)
    {
        try {
            check();
        } catch (const Fault& f) {
            add(f, s.pos, "PL/SQL: Statement ignored");
        }
    }

    void statement(const Stmt& s, CScope* scope)
    {
        switch (s.kind) {
        case StmtKind::Assign:
            own(s, [&] {
                target(*s.target, scope);
                expr(*s.value, scope);
            });
            break;
        case StmtKind::Call:
            own(s, [&] {
                m_statementCall = s.value.get();
                expr(*s.value, scope);
                m_statementCall = nullptr;
            });
            break;
        case StmtKind::If:
        case StmtKind::Case:
            own(s, [&] {
                if (s.caseOperand)
                    expr(*s.caseOperand, scope);
                for (const ExprP& c : s.conditions)
                    expr(*c, scope);
            });
            for (const auto& branch : s.branches)
                statements(branch, scope);
            break;
        case StmtKind::Loop:
        case StmtKind::While:
        case StmtKind::ForRange:
        case StmtKind::ForCursor:
        case StmtKind::Forall: {
            CScope inner;
            inner.parent = scope;
            std::optional<QStringList> fields;
            own(s, [&] {
                if (s.value)
                    expr(*s.value, scope);
                if (s.low)
                    expr(*s.low, scope);
                if (s.high)
                    expr(*s.high, scope);
                if (s.sql)
                    fields = sql(*s.sql, scope, 0);
            });
            if (!s.label.isEmpty())
                inner.add(s.label, Symbol::Kind::Label);
            if (s.kind == StmtKind::ForRange || s.kind == StmtKind::Forall) {
                inner.add(s.name, Symbol::Kind::Constant);
            } else if (s.kind == StmtKind::ForCursor) {
                // FOR r IN c: the record has the declared cursor's columns.
                if (s.value && s.value->kind == ExprKind::Path && s.value->path.size() == 1 &&
                    s.value->qualifier.isEmpty()) {
                    const QList<Symbol> cursor = lookup(scope, s.value->path.front().name);
                    if (!cursor.isEmpty() && cursor.front().kind == Symbol::Kind::Cursor)
                        fields = cursor.front().fields;
                }
                inner.add(s.name, Symbol::Kind::Record, nullptr, std::move(fields));
            }
            statements(s.body, &inner);
            break;
        }
        case StmtKind::Exit:
        case StmtKind::Continue:
        case StmtKind::PipeRow:
        case StmtKind::Return:
            own(s, [&] {
                if (s.value)
                    expr(*s.value, scope);
            });
            break;
        case StmtKind::Block:
            block(*s.block, scope);
            break;
        case StmtKind::Raise:
            own(s, [&] { raise(s, scope); });
            break;
        case StmtKind::Sql:
            own(s, [&] {
                sql(*s.sql, scope, s.returningInto.size());
                for (const ExprP& e : s.into)
                    target(*e, scope);
                for (const ExprP& e : s.returningInto)
                    target(*e, scope);
            });
            break;
        case StmtKind::Open:
        case StmtKind::OpenFor:
        case StmtKind::Fetch:
        case StmtKind::Close:
        case StmtKind::ExecuteImmediate:
            own(s, [&] {
                if (s.value)
                    expr(*s.value, scope);
                if (s.sql)
                    sql(*s.sql, scope, 0);
                if (s.low)
                    expr(*s.low, scope);
                if (s.high)
                    expr(*s.high, scope);
                for (const ExprP& e : s.usingArgs)
                    expr(*e, scope);
                for (const ExprP& e : s.into)
                    target(*e, scope);
                for (const ExprP& e : s.returningInto)
                    target(*e, scope);
            });
            break;
        default:
            break;
        }
    }

    void raise(const Stmt& s, CScope* scope)
    {
        if (s.name.isEmpty() || s.name.contains(QLatin1Char('.')) ||
            predefinedExceptions().contains(s.name) || !lookup(scope, s.name).isEmpty())
            return;
        // The name follows RAISE.
        int pos = s.pos + 5;
        while (pos < m_source.size() && m_source[pos].isSpace())
            ++pos;
        undeclared(s.name, pos);
    }

    // An assignment or INTO target: a variable, never an IN parameter or a constant.
    void target(const Expr& e, CScope* scope)
    {
        if (e.kind != ExprKind::Path || e.path.empty()) {
            expr(e, scope);
            return;
        }
        const QList<Symbol> found = lookup(scope, e.path.front().name);
        if (!found.isEmpty() && (found.front().kind == Symbol::Kind::InParameter ||
                                 found.front().kind == Symbol::Kind::Constant)) {
            QStringList names;
            for (const Segment& seg : e.path)
                if (!seg.name.isEmpty())
                    names << seg.name;
            throw Fault{e.pos,
                        QStringLiteral("PLS-00363: expression '%1' cannot be used as an assignment target")
                            .arg(names.join(QLatin1Char('.'))),
                        363};
        }
        expr(e, scope);
    }

    // --- expressions ----------------------------------------------------------------------------

    void expr(const Expr& e, CScope* scope)
    {
        if (e.kind == ExprKind::Attribute) {
            // The arguments in the cursor's name and in the steps after SQL%BULK_...
            for (const Segment& seg : e.path)
                for (const Arg& a : seg.args)
                    expr(*a.value, scope);
            for (const ExprP& steps : e.args)
                for (const Segment& seg : steps->path)
                    for (const Arg& a : seg.args)
                        expr(*a.value, scope);
            return;
        }
        for (const ExprP& a : e.args)
            if (a)
                expr(*a, scope);
        if (e.kind == ExprKind::Path)
            path(e, scope);
    }

    void path(const Expr& e, CScope* scope)
    {
        for (const Segment& seg : e.path)
            for (const Arg& a : seg.args)
                expr(*a.value, scope);
        const Segment& head = e.path.front();
        if (head.name.isEmpty())
            return;
        if (!e.qualifier.isEmpty()) {
            if (!e.qualifiedDeclared)
                throw Fault{head.pos,
                            QStringLiteral("PLS-00302: component '%1' must be declared").arg(head.name), 302};
            return;
        }
        const QList<Symbol> found = lookup(scope, head.name);
        if (!found.isEmpty()) {
            // A cursor record's field it lacks.
            const Symbol& symbol = found.front();
            if (symbol.collection && symbol.kind != Symbol::Kind::Type && e.path.size() >= 2 &&
                !head.hasArgs && !e.path[1].name.isEmpty())
                collectionCall(*symbol.collection, e.path[1], &e == m_statementCall);
            if (symbol.kind == Symbol::Kind::Record && symbol.fields && e.path.size() >= 2 && !head.hasArgs &&
                !e.path[1].name.isEmpty() && !symbol.fields->contains(e.path[1].name))
                throw Fault{e.path[1].pos,
                            QStringLiteral("PLS-00302: component '%1' must be declared").arg(e.path[1].name),
                            302};
            std::vector<const Subprogram*> subs;
            for (const Symbol& s : found)
                if (s.kind == Symbol::Kind::Subprogram && s.sub)
                    subs.push_back(s.sub);
            if (!subs.empty())
                call(subs, head, head.name);
            return;
        }
        if (builtinName(head.name))
            return;
        QStringList names;
        for (const Segment& seg : e.path)
            if (!seg.name.isEmpty())
                names << seg.name;
        if (schemaPath(e))
            return;
        undeclared(names.join(QLatin1Char('.')), head.pos);
    }

    // A method of a collection, called as it may be on that kind of collection.
    static void collectionCall(Declaration::Collection kind, const Segment& seg, bool statement)
    {
        if (auto fault = CheckCollectionCall(seg.name, kind, seg.args.size(), statement))
            throw Fault{seg.pos, fault->text, fault->number};
    }

    // Whether the arguments fit one of the subprograms (count and names), else PLS-00306.
    static void call(const std::vector<const Subprogram*>& candidates, const Segment& seg,
                     const QString& name)
    {
        for (const Subprogram* sub : candidates) {
            const auto& params = sub->parameters;
            if (seg.args.size() > params.size())
                continue;
            std::vector<bool> given(params.size(), false);
            bool ok = true;
            for (size_t i = 0; i < seg.args.size() && ok; ++i) {
                size_t k = i;
                if (!seg.args[i].name.isEmpty()) {
                    k = params.size();
                    for (size_t j = 0; j < params.size(); ++j)
                        if (params[j].name == seg.args[i].name)
                            k = j;
                    if (k == params.size())
                        ok = false;
                }
                if (ok)
                    given[k] = true;
            }
            for (size_t j = 0; j < params.size() && ok; ++j)
                ok = given[j] || params[j].defaultValue;
            if (ok)
                return;
        }
        throw Fault{seg.pos,
                    QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name),
                    306};
    }

    // --- the schema -----------------------------------------------------------------------------

    // An object of the schema by name, through synonyms (the owner's, then public ones).
    std::optional<ddl::Object> resolve(const QString& owner, const QString& name)
    {
        QString o = owner, n = name;
        for (int links = 0; links < 10; ++links) {
            auto object = ddl::FindInNamespace(m_db, o, n, 1);
            if (!object && links == 0 && o == m_owner)
                object = ddl::FindInNamespace(m_db, QStringLiteral("PUBLIC"), n, 1);
            if (!object || object->type != QLatin1String("SYNONYM"))
                return object;
            Sql target(m_db, QStringLiteral("SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM \"SYS$SYN\" "
                                            "WHERE OBJ_ID = ?"));
            target.bind(1, object->id);
            if (!target.step() || !target.isNull(2))
                return object; // over a link: nothing to check here
            o = target.isNull(0) ? o : target.text(0);
            n = target.text(1);
        }
        return std::nullopt;
    }

    // A name whose first step(s) are an object of the schema: [SCHEMA.]UNIT(args),
    // [SCHEMA.]PACKAGE.MEMBER, SEQUENCE.NEXTVAL, a type's constructor.
    bool schemaPath(const Expr& e)
    {
        size_t at = 0;
        auto object = resolve(m_owner, e.path[0].name);
        if (!object && e.path.size() >= 2 && !e.path[0].hasArgs &&
            m_session.database().userExists(e.path[0].name)) {
            object = resolve(e.path[0].name, e.path[1].name);
            at = 1;
        }
        if (!object)
            return false;
        if (self(*object))
            return true;
        const Segment& seg = e.path[at];
        if (object->type == QLatin1String("PROCEDURE") || object->type == QLatin1String("FUNCTION")) {
            const Referenced r = referenced(*object, seg.pos);
            if (r.unit && r.unit->subprogram)
                call({r.unit->subprogram.get()}, seg, object->name);
            return true;
        }
        if (object->type == QLatin1String("PACKAGE") && at + 1 < e.path.size() && !seg.hasArgs) {
            const Referenced r = referenced(*object, seg.pos);
            if (!r.unit)
                return true;
            const Segment& member = e.path[at + 1];
            std::vector<const Subprogram*> subs;
            bool known = false;
            for (const Declaration& d : r.unit->declarations) {
                if (d.name != member.name)
                    continue;
                known = true;
                if (d.kind == Declaration::Kind::Subprogram)
                    subs.push_back(d.subprogram.get());
            }
            if (!known)
                throw Fault{member.pos,
                            QStringLiteral("PLS-00302: component '%1' must be declared").arg(member.name),
                            302};
            if (!subs.empty())
                call(subs, member, member.name);
            return true;
        }
        return true;
    }

    // The name's first steps as a schema object, for types (%TYPE, %ROWTYPE, PKG.T, T).
    bool schemaObject(const QStringList& path, int pos)
    {
        auto object = resolve(m_owner, path[0]);
        if (!object && path.size() >= 2 && m_session.database().userExists(path[0]))
            object = resolve(path[0], path[1]);
        if (!object)
            return false;
        if (object->type == QLatin1String("PACKAGE") && !self(*object))
            referenced(*object, pos);
        return true;
    }

    // The unit itself, or its package (named in its own heading or body).
    bool self(const ddl::Object& object) const
    {
        return object.owner == m_owner && object.name == m_unitName;
    }

    // A stored unit the code names: compiled again first when invalid; PLS-00905 when it
    // still is.
    Referenced referenced(const ddl::Object& object, int pos)
    {
        ddl::Object current = object;
        if (current.status != QLatin1String("VALID") && m_recompile) {
            m_recompile(current.id);
            if (auto again = ddl::FindObject(m_db, current.owner, current.name, {current.type}))
                current = *again;
        }
        if (current.status != QLatin1String("VALID"))
            throw Fault{pos,
                        QStringLiteral("PLS-00905: object %1.%2 is invalid").arg(current.owner, current.name),
                        905};
        return {current, parsed(current, current.type == QLatin1String("PACKAGE") ? Unit::Kind::Package
                                                                                  : Unit::Kind::Procedure)};
    }

    std::shared_ptr<Unit> parsed(const ddl::Object& object, Unit::Kind kind)
    {
        auto it = m_parsed.constFind(object.id);
        if (it != m_parsed.constEnd())
            return *it;
        std::shared_ptr<Unit> unit;
        try {
            unit = ParseUnit(StoredSource(m_db, object.id), kind);
        } catch (const EDatabaseError&) {
        }
        m_parsed.insert(object.id, unit);
        return unit;
    }

    // --- static SQL -----------------------------------------------------------------------------

    bool plsqlValue(const Expr& e, CScope* scope)
    {
        if (e.kind == ExprKind::Bind)
            return true;
        if (e.kind != ExprKind::Path || e.path.empty())
            return false;
        if (!e.qualifier.isEmpty())
            return e.qualifiedDeclared;
        const QList<Symbol> found = lookup(scope, e.path.front().name);
        if (!found.isEmpty())
            return found.front().kind != Symbol::Kind::Cursor && found.front().kind != Symbol::Kind::Type &&
                   found.front().kind != Symbol::Kind::Exception;
        return false;
    }

    // A call in SQL of a function the unit declares: a public one of the package is called by
    // the package's name; one declared only in the body or a block is not known to SQL.
    QString functionInSql(const Expr& e, CScope* scope)
    {
        if (e.kind != ExprKind::Path || e.path.empty() || !e.path[0].hasArgs || e.path[0].name.isEmpty())
            return QString();
        const Segment& head = e.path[0];
        const QList<Symbol> found = lookup(scope, head.name);
        bool function = false;
        for (const Symbol& s : found)
            function = function || (s.kind == Symbol::Kind::Subprogram && s.sub && s.sub->function);
        if (!function)
            return QString();
        if (m_publicFunctions.contains(head.name))
            return QStringLiteral("%1.%2.%3")
                .arg(SqliteQuote(m_owner), SqliteQuote(m_unitName), SqliteQuote(head.name));
        m_also = {QStringLiteral("PL/SQL: ORA-00904: : invalid identifier"), 904};
        throw Fault{head.pos,
                    QStringLiteral("PLS-00231: function '%1' may not be used in SQL").arg(head.name), 231,
                    true};
    }

    // A name SQL may take as a column: a scalar value's name or a dotted name.
    static bool mayBeColumn(const Expr& e, CScope* scope)
    {
        if (!PlainName(e))
            return false;
        if (e.path.size() > 1)
            return true;
        const QList<Symbol> found = lookup(scope, e.path.front().name);
        return !found.isEmpty() &&
               (found.front().kind == Symbol::Kind::Value || found.front().kind == Symbol::Kind::Constant ||
                found.front().kind == Symbol::Kind::InParameter);
    }

    // The statement's text with PL/SQL values as binds, except the names in `held`.
    void assemble(const SqlText& text, CScope* scope, size_t returning, const std::set<size_t>& bound,
                  std::vector<HeldName>& held, QString& out, std::vector<std::pair<int, int>>& map,
                  QSet<QString>& plsqlNames)
    {
        out.clear();
        map.clear();
        held.clear();
        plsqlNames.clear();
        auto copy = [&](int from, int to) {
            if (to <= from)
                return;
            map.emplace_back(static_cast<int>(out.size()), from);
            out += m_source.mid(from, to - from);
        };
        int at = text.start;
        size_t ci = 0, cut = 0;
        int binds = 0;
        auto nextStart = [&]() {
            const int a = ci < text.candidates.size() ? text.candidates[ci].start : INT_MAX;
            const int b = cut < text.cuts.size() ? text.cuts[cut].start : INT_MAX;
            return std::min({a, b, text.end});
        };
        while (at < text.end) {
            const int next = nextStart();
            copy(at, next);
            at = next;
            if (at >= text.end)
                break;
            if (cut < text.cuts.size() && text.cuts[cut].start == at) {
                const SqlText::Cut& c = text.cuts[cut++];
                map.emplace_back(static_cast<int>(out.size()), at);
                if (c.returning) {
                    QStringList names;
                    for (size_t k = 0; k < returning; ++k)
                        names << QStringLiteral(":R%1").arg(k + 1);
                    out += QStringLiteral(" INTO ") + names.join(QStringLiteral(", ")) + QLatin1Char(' ');
                } else {
                    out += QLatin1Char(' ');
                }
                at = c.end;
                while (ci < text.candidates.size() && text.candidates[ci].start < at)
                    ++ci;
                continue;
            }
            const SqlText::Candidate& c = text.candidates[ci++];
            if (const QString qualified = functionInSql(*c.expr, scope); !qualified.isEmpty()) {
                map.emplace_back(static_cast<int>(out.size()), at);
                out += qualified;
                map.emplace_back(static_cast<int>(out.size()), c.headEnd);
                at = c.headEnd;
                continue;
            }
            if (!plsqlValue(*c.expr, scope)) {
                if (c.expr->kind == ExprKind::Path && !lookup(scope, c.expr->path.front().name).isEmpty())
                    plsqlNames.insert(c.expr->path.front().name);
                const int upTo = nextStart();
                copy(at, upTo);
                at = upTo;
                continue;
            }
            if (const size_t index = ci - 1; !bound.count(index) && mayBeColumn(*c.expr, scope)) {
                // Left as written: SQL takes it as a column when a table has one of the name.
                int leading = 0;
                while (leading < out.size() && out[leading].isSpace())
                    ++leading;
                held.push_back({index, static_cast<int>(out.size()) - leading});
                copy(at, c.end);
                at = c.end;
                while (ci < text.candidates.size() && text.candidates[ci].start < at)
                    ++ci;
                continue;
            }
            map.emplace_back(static_cast<int>(out.size()), at);
            out += QStringLiteral(":B%1").arg(++binds);
            at = c.end;
            while (ci < text.candidates.size() && text.candidates[ci].start < at)
                ++ci;
        }
    }

    // The statement as the runner sends it (PL/SQL values as binds, INTO taken out), checked
    // by the SQL engine with the owner's names and rights for missing tables and columns and
    // for rights the owner lacks; a query's column names when the engine could describe it.
    std::optional<QStringList> sql(const SqlText& text, CScope* scope, size_t returning)
    {
        QString out;
        std::vector<std::pair<int, int>> map; // (offset in out, offset in the source)
        QSet<QString> plsqlNames;
        SessionContext context = m_session.context();
        m_session.database().takeOwnerRights(context, m_owner);
        std::vector<HeldName> held;
        const std::set<size_t> bound = NamesSqlCannotResolve(
            [&](const std::set<size_t>& b, std::vector<HeldName>& h) {
                assemble(text, scope, returning, b, h, out, map, plsqlNames);
                return out.trimmed();
            },
            [&](const QString& sql) { Translate(sql, m_session.database(), context); });
        assemble(text, scope, returning, bound, held, out, map, plsqlNames);
        try {
            const std::shared_ptr<Translation> translation =
                Translate(out.trimmed(), m_session.database(), context);
            if (translation->type != StatementType::Select || translation->columns.empty())
                return std::nullopt;
            QStringList columns;
            for (const qzdb::ColumnInfo& column : translation->columns)
                columns << column.name;
            return columns;
        } catch (const EDatabaseError& e) {
            if (e.errorCode() != 942 && e.errorCode() != 904 && e.errorCode() != 1031)
                return std::nullopt; // beyond what the compiler reports
            const QString message = e.message().section(QLatin1Char('\n'), 0, 0);
            if (e.errorCode() == 904) {
                // A subprogram of the unit named in SQL: the runner's to call, not a column.
                const QString name = message.section(QLatin1Char('"'), 1, 1);
                if (plsqlNames.contains(name))
                    return std::nullopt;
            }
            // The error's place in the source; the trimmed text starts at the first character.
            int leading = 0;
            while (leading < out.size() && out[leading].isSpace())
                ++leading;
            const int offset = e.errorOffset() > 0 ? e.errorOffset() - 1 + leading : 0;
            int pos = text.start;
            for (const auto& [o, s] : map)
                if (o <= offset)
                    pos = s + (offset - o);
            throw Fault{pos, QStringLiteral("PL/SQL: ") + message, e.errorCode(), true};
        }
    }

    SampleSession& m_session;
    sqlite3* m_db;
    QString m_owner;
    const QString& m_source;
    const std::function<void(qint64)>& m_recompile;
    QString m_unitName;
    QSet<QString> m_publicFunctions;       // a package body's: those its heading declares
    std::pair<QString, int> m_also;        // a second error at the place of the fault being thrown
    const Expr* m_statementCall = nullptr; // the call a statement makes, while it is checked
    std::vector<CompileError> m_errors;
    QHash<qint64, std::shared_ptr<Unit>> m_parsed;
};

} // namespace

std::vector<CompileError> CompileUnit(SampleSession& session, sqlite3* db, const QString& owner,
                                      const QString& source, const QString& kind,
                                      const std::function<void(qint64 objectId)>& recompile)
{
    const QString text = kind == QLatin1String("TYPE BODY") ? TypeBodyAsPackageBody(source) : source;
    Compiler compiler(session, db, owner, text, recompile);
    return compiler.compile(kind);
}

std::vector<CompileError> CompileTriggerAction(SampleSession& session, sqlite3* db, const QString& owner,
                                               const QString& source, const QStringList& records,
                                               const std::function<void(qint64 objectId)>& recompile)
{
    Compiler compiler(session, db, owner, source, recompile);
    return compiler.compileTrigger(records);
}

} // namespace sample::plsql
