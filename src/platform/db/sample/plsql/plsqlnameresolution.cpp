#include "platform/db/sample/plsql/plsqlnameresolution.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampletranslator.h"

#include <QSet>

namespace sample::plsql {

bool PlainName(const Expr& e)
{
    if (e.kind != ExprKind::Path || e.path.empty())
        return false;
    for (const Segment& s : e.path)
        if (s.hasArgs || s.name.isEmpty())
            return false;
    return true;
}

// Each ORA-00904 at a held name binds that name and tries again; any other error leaves the
// rest to be bound as before, so that running the statement reports it.
std::set<size_t> NamesSqlCannotResolve(
    const std::function<QString(const std::set<size_t>& bound, std::vector<HeldName>& held)>& assemble,
    const std::function<void(const QString& text)>& translate)
{
    std::set<size_t> bound;
    for (;;) {
        std::vector<HeldName> held;
        const QString text = assemble(bound, held);
        if (held.empty())
            return bound;
        QSet<int> offsets;
        for (const HeldName& h : held)
            offsets.insert(h.offset);
        try {
            const HeldPlsqlNames names(std::move(offsets));
            translate(text);
            return bound;
        } catch (const EDatabaseError& e) {
            const HeldName* unresolved = nullptr;
            for (const HeldName& h : held)
                if (e.errorCode() == 904 && e.errorOffset() == h.offset + 1)
                    unresolved = &h;
            if (unresolved) {
                bound.insert(unresolved->candidate);
                continue;
            }
            for (const HeldName& h : held)
                bound.insert(h.candidate);
            return bound;
        }
    }
}

namespace {

// The names one scope declares: its variables (what a qualified name may reach) and the rest.
struct Names
{
    const QString* label = nullptr;
    QSet<QString> variables;
    QSet<QString> others;
};

class Qualifier
{
public:
    void unit(Unit& u)
    {
        // A package's own declarations: no label reaches them.
        Names top;
        declared(u.declarations, top);
        m_scopes.push_back(std::move(top));
        declarations(u.declarations);
        if (u.block)
            block(*u.block);
        if (u.subprogram)
            subprogram(*u.subprogram);
        m_scopes.pop_back();
    }

private:
    std::vector<Names> m_scopes;

    static void declared(const std::vector<Declaration>& list, Names& names)
    {
        for (const Declaration& d : list) {
            const bool variable = d.kind == Declaration::Kind::Variable ||
                                  d.kind == Declaration::Kind::Constant ||
                                  d.kind == Declaration::Kind::Cursor;
            (variable ? names.variables : names.others).insert(d.name);
        }
    }

    void declarations(std::vector<Declaration>& list)
    {
        for (Declaration& d : list) {
            if (d.value)
                expr(*d.value);
            if (d.query) {
                Names params;
                for (Parameter& p : d.parameters) {
                    params.variables.insert(p.name);
                    if (p.defaultValue)
                        expr(*p.defaultValue);
                }
                m_scopes.push_back(std::move(params));
                sql(*d.query);
                m_scopes.pop_back();
            }
            if (d.subprogram)
                subprogram(*d.subprogram);
        }
    }

    void subprogram(Subprogram& sub)
    {
        // The parameters and the body's declarations answer to the subprogram's name.
        Names names;
        names.label = &sub.name;
        for (Parameter& p : sub.parameters) {
            names.variables.insert(p.name);
            if (p.defaultValue)
                expr(*p.defaultValue);
        }
        if (!sub.block)
            return;
        declared(sub.block->declarations, names);
        m_scopes.push_back(std::move(names));
        body(*sub.block);
        m_scopes.pop_back();
    }

    void block(Block& b)
    {
        Names names;
        if (!b.label.isEmpty())
            names.label = &b.label;
        declared(b.declarations, names);
        m_scopes.push_back(std::move(names));
        body(b);
        m_scopes.pop_back();
    }

    void body(Block& b)
    {
        declarations(b.declarations);
        statements(b.body);
        for (ExceptionHandler& h : b.handlers)
            statements(h.body);
    }

    void statements(std::vector<StmtP>& list)
    {
        for (StmtP& s : list)
            statement(*s);
    }

    void statement(Stmt& s)
    {
        for (ExprP* e : {&s.target, &s.value, &s.caseOperand, &s.low, &s.high})
            if (*e)
                expr(**e);
        for (std::vector<ExprP>* list : {&s.conditions, &s.into, &s.returningInto, &s.usingArgs})
            for (ExprP& e : *list)
                expr(*e);
        if (s.sql)
            sql(*s.sql);
        for (std::vector<StmtP>& branch : s.branches)
            statements(branch);
        if (s.block)
            block(*s.block);
        if (s.body.empty())
            return;
        const bool loop = s.kind == StmtKind::Loop || s.kind == StmtKind::While ||
                          s.kind == StmtKind::ForRange || s.kind == StmtKind::ForCursor ||
                          s.kind == StmtKind::Forall;
        Names names;
        if (loop && !s.label.isEmpty())
            names.label = &s.label;
        if (loop && !s.name.isEmpty())
            names.variables.insert(s.name);
        m_scopes.push_back(std::move(names));
        statements(s.body);
        m_scopes.pop_back();
    }

    void sql(SqlText& text)
    {
        for (SqlText::Candidate& c : text.candidates)
            if (c.expr)
                expr(*c.expr);
    }

    void expr(Expr& e)
    {
        for (ExprP& a : e.args)
            if (a)
                expr(*a);
        for (Segment& seg : e.path)
            for (Arg& a : seg.args)
                if (a.value)
                    expr(*a.value);
        if (e.kind != ExprKind::Path || e.path.size() < 2 || e.path[0].hasArgs || e.path[0].name.isEmpty())
            return;
        const QString& head = e.path[0].name;
        const QString& name = e.path[1].name;
        for (auto s = m_scopes.rbegin(); s != m_scopes.rend(); ++s) {
            if (s->variables.contains(head) || s->others.contains(head))
                return; // a name of its own hides the label
            if (!s->label || *s->label != head)
                continue;
            if (s->others.contains(name))
                return; // a type, exception or subprogram: looked up as before
            e.qualifier = head;
            e.qualifiedDeclared = s->variables.contains(name);
            e.path.erase(e.path.begin());
            return;
        }
    }
};

} // namespace

void QualifyNames(Unit& unit)
{
    Qualifier().unit(unit);
}

} // namespace sample::plsql
