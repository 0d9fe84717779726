#include "platform/db/sample/dictionary/sampleviewdependencies.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/samplecaseless.h"
#include "platform/db/sample/samplesession.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

namespace sample {

bool NamesViewDependencies(const QString& sql)
{
    return ContainsCaseless(sql, QLatin1String("DEPENDENCIES")) ||
           ContainsCaseless(sql, QLatin1String("DEPENDENCY$"));
}

void RefreshViewDependencies(SampleSession& session)
{
    // The rows follow from the catalog alone: a session fills its table again only after DDL.
    const quint64 epoch = session.database().catalogEpoch();
    SessionCommandState& state = session.commandState();
    if (state.viewDependencyEpoch == epoch)
        return;
    sqlite3* db = session.connection();
    // One write of the table for all its rows, not one per row (inside the session's
    // transaction when one is open).
    ExecSqlite(db, QStringLiteral("SAVEPOINT \"$VIEWDEP\""));
    // A fill that fails leaves the table as it was and no savepoint behind.
    struct Undo
    {
        sqlite3* db;
        bool done = false;
        ~Undo()
        {
            if (!done)
                sqlite3_exec(db, "ROLLBACK TO \"$VIEWDEP\"; RELEASE \"$VIEWDEP\"", nullptr, nullptr, nullptr);
        }
    } undo{db};
    ExecSqlite(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS \"SYS$VIEWDEP\"(OBJ_ID INTEGER NOT NULL, "
                                  "REF_OWNER TEXT, REF_NAME TEXT NOT NULL, REF_TYPE TEXT NOT NULL); "
                                  "DELETE FROM temp.\"SYS$VIEWDEP\""));
    struct View
    {
        qint64 id;
        QString owner;
        QString text;
    };
    std::vector<View> views;
    {
        ddl::Sql list(db, QStringLiteral("SELECT O.OBJ_ID, O.OWNER, V.TEXT FROM \"SYS$VIEW\" V "
                                         "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = V.OBJ_ID WHERE O.TYPE = 'VIEW'"));
        while (list.step())
            views.push_back({list.integer(0), list.text(1), list.text(2)});
    }
    ddl::Sql insert(db,
                    QStringLiteral("INSERT INTO temp.\"SYS$VIEWDEP\"(OBJ_ID, REF_OWNER, REF_NAME, REF_TYPE) "
                                   "VALUES(?, ?, ?, ?)"));
    QHash<QString, std::optional<ddl::Object>> resolved;
    QSet<qint64> viewIds;
    for (const View& view : views) {
        viewIds.insert(view.id);
        const auto names = session.database().viewNames().namesOf(view.id, view.text);
        if (!names)
            continue; // a view that does not parse depends on nothing it can name
        QSet<qint64> done;
        for (const auto& [schema, name] : *names) {
            // Resolved in the view owner's schema: its own object, else a public synonym. Many
            // views read the same tables: each name is looked up once per fill.
            const QString lookupOwner = schema.isEmpty() ? view.owner : schema;
            const QString key = lookupOwner + QLatin1Char('\n') + name + (schema.isEmpty() ? u'*' : u'.');
            auto known = resolved.constFind(key);
            if (known == resolved.constEnd()) {
                std::optional<ddl::Object> found = ddl::FindInNamespace(db, lookupOwner, name, 1);
                if (!found && schema.isEmpty())
                    found = ddl::FindObject(db, QStringLiteral("PUBLIC"), name, {QStringLiteral("SYNONYM")});
                known = resolved.insert(key, found);
            }
            const std::optional<ddl::Object>& object = known.value();
            if (!object || object->id == view.id)
                continue;
            if (done.contains(object->id))
                continue;
            done.insert(object->id);
            insert.bind(1, view.id).bind(2, object->owner).bind(3, object->name).bind(4, object->type);
            insert.run();
            insert.reset();
        }
    }
    insert.reset();
    ExecSqlite(db, QStringLiteral("RELEASE \"$VIEWDEP\""));
    undo.done = true;
    session.database().viewNames().keepOnly(viewIds);
    // Rows filled inside the session's transaction go if it rolls back: those are not kept.
    if (!session.inTransaction())
        state.viewDependencyEpoch = epoch;
}

} // namespace sample
