#include "platform/db/sample/dictionary/sampleviewdependencies.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/samplesession.h"

#include <QSet>

#include <sqlite3.h>

namespace sample {

namespace {

// The tables, views and synonyms a query names, as written (schema may be empty).
void collect(const Select* sel, QList<QPair<QString, QString>>& out);

void collect(const Expr* e, QList<QPair<QString, QString>>& out)
{
    if (!e)
        return;
    if (e->sub)
        collect(e->sub.get(), out);
    for (const ExprPtr& a : e->args)
        collect(a.get(), out);
}

void collect(const TableRef* ref, QList<QPair<QString, QString>>& out)
{
    if (!ref)
        return;
    switch (ref->kind) {
    case TableRef::Kind::Table:
        if (ref->dbLink.isEmpty())
            out.append({ref->schema, ref->name});
        return;
    case TableRef::Kind::Subquery:
        collect(ref->sub.get(), out);
        return;
    case TableRef::Kind::Join:
        collect(ref->left.get(), out);
        collect(ref->right.get(), out);
        collect(ref->on.get(), out);
        return;
    }
}

void collect(const Select* sel, QList<QPair<QString, QString>>& out)
{
    if (!sel)
        return;
    collect(sel->left.get(), out);
    collect(sel->right.get(), out);
    for (const auto& ref : sel->from)
        collect(ref.get(), out);
    for (const SelectItem& item : sel->items)
        collect(item.expr.get(), out);
    collect(sel->where.get(), out);
    collect(sel->having.get(), out);
}

} // namespace

void RefreshViewDependencies(SampleSession& session, const QString& sql)
{
    if (!sql.contains(QLatin1String("DEPENDENCIES"), Qt::CaseInsensitive) &&
        !sql.contains(QLatin1String("DEPENDENCY$"), Qt::CaseInsensitive))
        return;
    sqlite3* db = session.connection();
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
    for (const View& view : views) {
        std::unique_ptr<Statement> parsed;
        try {
            parsed = ParseStatement(view.text);
        } catch (const EDatabaseError&) {
            continue; // a view that does not parse depends on nothing it can name
        }
        QList<QPair<QString, QString>> names;
        collect(parsed->select.get(), names);
        QSet<QString> done;
        for (const auto& [schema, name] : names) {
            // Resolved in the view owner's schema: its own object, else a public synonym.
            std::optional<ddl::Object> object =
                ddl::FindInNamespace(db, schema.isEmpty() ? view.owner : schema, name, 1);
            if (!object && schema.isEmpty())
                object = ddl::FindObject(db, QStringLiteral("PUBLIC"), name, {QStringLiteral("SYNONYM")});
            if (!object || object->id == view.id)
                continue;
            const QString key = QString::number(object->id);
            if (done.contains(key))
                continue;
            done.insert(key);
            insert.bind(1, view.id).bind(2, object->owner).bind(3, object->name).bind(4, object->type);
            insert.run();
            insert.reset();
        }
    }
}

} // namespace sample
