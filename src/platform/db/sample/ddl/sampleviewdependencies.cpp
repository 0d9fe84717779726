// Views depend on the objects their queries name. Oracle marks them INVALID when one of those
// changes shape or goes away, and compiles them again when asked (ALTER VIEW ... COMPILE) or
// when a query reads them.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include <QSet>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

using Name = std::pair<QString, QString>; // owner, name

void namesIn(const Select* s, const QString& viewOwner, QSet<Name>& out);

void namesIn(const Expr* e, const QString& viewOwner, QSet<Name>& out)
{
    if (!e)
        return;
    for (const auto& a : e->args)
        namesIn(a.get(), viewOwner, out);
    namesIn(e->sub.get(), viewOwner, out);
}

void namesIn(const TableRef* t, const QString& viewOwner, QSet<Name>& out)
{
    if (!t)
        return;
    if (t->kind == TableRef::Kind::Table && t->dbLink.isEmpty())
        out.insert({t->schema.isEmpty() ? viewOwner : t->schema, t->name});
    namesIn(t->sub.get(), viewOwner, out);
    namesIn(t->left.get(), viewOwner, out);
    namesIn(t->right.get(), viewOwner, out);
    namesIn(t->on.get(), viewOwner, out);
}

void namesIn(const Select* s, const QString& viewOwner, QSet<Name>& out)
{
    if (!s)
        return;
    namesIn(s->left.get(), viewOwner, out);
    namesIn(s->right.get(), viewOwner, out);
    for (const SelectItem& item : s->items)
        namesIn(item.expr.get(), viewOwner, out);
    for (const auto& t : s->from)
        namesIn(t.get(), viewOwner, out);
    namesIn(s->where.get(), viewOwner, out);
    for (const auto& g : s->groupBy)
        namesIn(g.get(), viewOwner, out);
    namesIn(s->having.get(), viewOwner, out);
    for (const OrderItem& o : s->orderBy)
        namesIn(o.expr.get(), viewOwner, out);
}

struct ValidView
{
    qint64 id = 0;
    Name name;
    QSet<Name> reads; // as named, and what synonyms among them stand for
};

std::vector<ValidView> validViews(sqlite3* db)
{
    std::vector<ValidView> out;
    Sql find(db, QStringLiteral("SELECT O.OBJ_ID, O.OWNER, O.NAME, V.TEXT FROM \"SYS$OBJ\" O "
                                "JOIN \"SYS$VIEW\" V ON V.OBJ_ID = O.OBJ_ID "
                                "WHERE O.TYPE = 'VIEW' AND O.STATUS = 'VALID'"));
    while (find.step()) {
        ValidView view;
        view.id = find.integer(0);
        view.name = {find.text(1), find.text(2)};
        try {
            const std::unique_ptr<Statement> statement = ParseStatement(find.text(3));
            namesIn(statement->select.get(), view.name.first, view.reads);
        } catch (const EDatabaseError&) {
            continue;
        }
        out.push_back(std::move(view));
    }
    find.reset();
    // A name may be a synonym (the owner's own, or a public one for a name without schema).
    Sql synonym(db, QStringLiteral("SELECT S.TABLE_OWNER, S.TABLE_NAME FROM \"SYS$SYN\" S "
                                   "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = S.OBJ_ID "
                                   "WHERE O.NAME = ? AND O.OWNER IN (?, 'PUBLIC') AND S.DB_LINK IS NULL "
                                   "ORDER BY O.OWNER = 'PUBLIC'"));
    for (ValidView& view : out) {
        const QSet<Name> named = view.reads;
        for (const Name& n : named) {
            synonym.bind(1, n.second).bind(2, n.first);
            if (synonym.step())
                view.reads.insert({synonym.text(0).isEmpty() ? n.first : synonym.text(0), synonym.text(1)});
            synonym.reset();
        }
    }
    return out;
}

} // namespace

void InvalidateDependentViews(sqlite3* db, const QString& owner, const QString& name)
{
    std::vector<ValidView> views = validViews(db);
    QSet<Name> changed{{owner, name}};
    std::vector<qint64> invalid;
    // Views over an invalid view are invalid too.
    for (bool more = true; more;) {
        more = false;
        for (ValidView& view : views) {
            if (!view.id || !view.reads.intersects(changed))
                continue;
            invalid.push_back(view.id);
            changed.insert(view.name);
            view.id = 0;
            more = true;
        }
    }
    Sql mark(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = 'INVALID' WHERE OBJ_ID = ?"));
    for (qint64 id : invalid) {
        mark.bind(1, id).run();
        mark.reset();
    }
}

} // namespace sample::ddl
