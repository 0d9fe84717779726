// Views depend on the objects their queries name. Oracle marks them INVALID when one of those
// changes shape or goes away, and compiles them again when asked (ALTER VIEW ... COMPILE) or
// when a query reads them.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sample::ddl {

namespace {

using Name = std::pair<QString, QString>; // owner, name

struct ValidView
{
    qint64 id = 0;
    Name name;
    QSet<Name> reads; // as named, and what synonyms among them stand for
};

std::vector<ValidView> validViews(SampleSession& session, sqlite3* db)
{
    std::vector<ValidView> out;
    Sql find(db, QStringLiteral("SELECT O.OBJ_ID, O.OWNER, O.NAME, V.TEXT FROM \"SYS$OBJ\" O "
                                "JOIN \"SYS$VIEW\" V ON V.OBJ_ID = O.OBJ_ID "
                                "WHERE O.TYPE = 'VIEW' AND O.STATUS = 'VALID'"));
    while (find.step()) {
        ValidView view;
        view.id = find.integer(0);
        view.name = {find.text(1), find.text(2)};
        const auto names = session.database().viewNames().namesOf(view.id, find.text(3));
        if (!names)
            continue;
        for (const auto& [schema, name] : *names)
            view.reads.insert({schema.isEmpty() ? view.name.first : schema, name});
        out.push_back(std::move(view));
    }
    find.reset();
    // A name may be a synonym (the owner's own, or a public one for a name without schema).
    Sql synonym(db, QStringLiteral("SELECT S.TABLE_OWNER, S.TABLE_NAME FROM \"SYS$SYN\" S "
                                   "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = S.OBJ_ID "
                                   "WHERE O.NAME = ? AND O.OWNER IN (?, 'PUBLIC') AND S.DB_LINK IS NULL "
                                   "ORDER BY O.OWNER = 'PUBLIC'"));
    // Many views read the same names: each is looked up once.
    QHash<Name, std::optional<Name>> targets;
    for (ValidView& view : out) {
        const QSet<Name> named = view.reads;
        for (const Name& n : named) {
            auto target = targets.constFind(n);
            if (target == targets.constEnd()) {
                std::optional<Name> found;
                synonym.bind(1, n.second).bind(2, n.first);
                if (synonym.step())
                    found = Name{synonym.text(0).isEmpty() ? n.first : synonym.text(0), synonym.text(1)};
                synonym.reset();
                target = targets.insert(n, found);
            }
            if (target.value())
                view.reads.insert(*target.value());
        }
    }
    return out;
}

} // namespace

void InvalidateDependentViews(SampleSession& session, sqlite3* db, const QString& owner, const QString& name)
{
    std::vector<ValidView> views = validViews(session, db);
    QSet<Name> changed{{owner, name}};
    std::vector<Name> work{{owner, name}};
    std::vector<qint64> invalid;
    // Stored units and triggers name what they use in SYS$DEP; a body or trigger has no
    // dependents of its own (others depend on its package's heading).
    Sql units(db, QStringLiteral("SELECT DISTINCT O.OBJ_ID, O.OWNER, O.NAME, O.TYPE FROM \"SYS$DEP\" D "
                                 "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = D.OBJ_ID "
                                 "WHERE D.REF_OWNER = ? AND D.REF_NAME = ? AND O.STATUS = 'VALID' "
                                 "AND O.TYPE IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'PACKAGE BODY', "
                                 "'TYPE BODY', 'TRIGGER')"));
    QSet<qint64> marked;
    // What depends on an invalid object is invalid too, views and units alike.
    while (!work.empty()) {
        const Name n = work.back();
        work.pop_back();
        for (ValidView& view : views) {
            if (!view.id || !view.reads.contains(n))
                continue;
            invalid.push_back(view.id);
            if (!changed.contains(view.name)) {
                changed.insert(view.name);
                work.push_back(view.name);
            }
            view.id = 0;
        }
        units.bind(1, n.first).bind(2, n.second);
        std::vector<std::pair<Name, bool>> found;
        while (units.step()) {
            const qint64 id = units.integer(0);
            if (marked.contains(id))
                continue;
            marked.insert(id);
            invalid.push_back(id);
            const QString type = units.text(3);
            found.push_back({{units.text(1), units.text(2)},
                             !type.endsWith(QLatin1String(" BODY")) && type != QLatin1String("TRIGGER")});
        }
        units.reset();
        for (const auto& [unit, hasDependents] : found) {
            if (hasDependents && !changed.contains(unit)) {
                changed.insert(unit);
                work.push_back(unit);
            }
        }
    }
    Sql mark(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = 'INVALID' WHERE OBJ_ID = ?"));
    for (qint64 id : invalid) {
        mark.bind(1, id).run();
        mark.reset();
    }
}

} // namespace sample::ddl
