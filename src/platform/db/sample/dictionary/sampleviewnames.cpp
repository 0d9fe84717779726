#include "platform/db/sample/dictionary/sampleviewnames.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplesql.h"

#include <QSet>

namespace sample {

namespace {

class NameCollector
{
public:
    ViewNames names;

    void select(const Select* s)
    {
        if (!s)
            return;
        // A named subquery's tables are read by the view; its name is no object.
        for (const CommonTable& common : s->with) {
            m_common.insert(common.name);
            select(common.query.get());
        }
        select(s->left.get());
        select(s->right.get());
        for (const SelectItem& item : s->items)
            expr(item.expr.get());
        for (const auto& t : s->from)
            table(t.get());
        expr(s->where.get());
        for (const auto& g : s->groupBy)
            expr(g.get());
        expr(s->having.get());
        expr(s->startWith.get());
        expr(s->connectBy.get());
        for (const OrderItem& o : s->orderBy)
            expr(o.expr.get());
    }

private:
    QSet<QPair<QString, QString>> m_seen;
    QSet<QString> m_common;

    void expr(const Expr* e)
    {
        if (!e)
            return;
        for (const auto& a : e->args)
            expr(a.get());
        select(e->sub.get());
    }

    void table(const TableRef* t)
    {
        if (!t)
            return;
        // A remote object is no dependency.
        if (t->kind == TableRef::Kind::Table && t->dbLink.isEmpty() &&
            !(t->schema.isEmpty() && m_common.contains(t->name))) {
            const QPair<QString, QString> name{t->schema, t->name};
            if (!m_seen.contains(name)) {
                m_seen.insert(name);
                names.append(name);
            }
        }
        select(t->sub.get());
        table(t->left.get());
        table(t->right.get());
        expr(t->on.get());
    }
};

} // namespace

std::shared_ptr<const ViewNames> ParseViewNames(const QString& text)
{
    NameCollector collector;
    try {
        RunWithNestingRoom([&] { collector.select(ParseStatement(text)->select.get()); });
    } catch (const EDatabaseError&) {
        return nullptr;
    }
    return std::make_shared<const ViewNames>(std::move(collector.names));
}

std::shared_ptr<const ViewNames> ViewNamesCache::namesOf(qint64 viewId, const QString& text)
{
    {
        QMutexLocker lock(&m_mutex);
        if (auto it = m_views.constFind(viewId); it != m_views.constEnd() && it->text == text)
            return it->names;
    }
    // Parsed outside the lock: sessions of other threads go on meanwhile, and two that
    // parse the same text at once store the same names.
    auto names = ParseViewNames(text);
    QMutexLocker lock(&m_mutex);
    m_views.insert(viewId, Entry{text, names});
    return names;
}

void ViewNamesCache::keepOnly(const QSet<qint64>& viewIds)
{
    QMutexLocker lock(&m_mutex);
    m_views.removeIf([&](const auto& it) { return !viewIds.contains(it.key()); });
}

} // namespace sample
