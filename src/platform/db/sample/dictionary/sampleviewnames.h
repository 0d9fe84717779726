#pragma once

// The tables, views and synonyms a view's query names, as written. Working them out means
// parsing the view's text, which a schema with many views cannot afford on every statement
// that reads the dependencies or every DDL that may invalidate views; the names depend on
// the text alone, so they are kept per text.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QSet>
#include <QString>

#include <memory>

namespace sample {

// (schema as written, empty when none; name), each once, in the order the query names them.
using ViewNames = QList<QPair<QString, QString>>;

class ViewNamesCache
{
public:
    // The names of a view's query; nullptr when the text does not parse. A view whose text
    // changed (CREATE OR REPLACE) is parsed again.
    std::shared_ptr<const ViewNames> namesOf(qint64 viewId, const QString& text);
    // Forgets the views not among these (dropped ones), after a look at every view.
    void keepOnly(const QSet<qint64>& viewIds);

private:
    struct Entry
    {
        QString text;
        std::shared_ptr<const ViewNames> names;
    };
    mutable QMutex m_mutex;
    QHash<qint64, Entry> m_views;
};

// The names of a query text without any cache; nullptr when it does not parse.
std::shared_ptr<const ViewNames> ParseViewNames(const QString& text);

} // namespace sample
