#include "sqleditor/rpaletterefsearch.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/qzimages.h"

#include <iterator>

namespace {

// Seven items per branch, in this order of aliases.
const char* const kAliases[] = {"OBJ_TYPE",       "OBJ_SCHEMA",   "OBJ_NAME",   "REF_OBJ_TYPE",
                                "REF_OBJ_SCHEMA", "REF_OBJ_NAME", "REF_DB_LINK"};

QString SelectList(const QStringList& expressions)
{
    QString list;
    for (int i = 0; i < expressions.size(); ++i)
        list += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" , ")) + expressions.at(i) +
                QStringLiteral("  AS \"%1\"").arg(QLatin1String(kAliases[i]));
    return list;
}

} // namespace

QString RefSearchSQL(const QStringList& owners, const QString& searchText, bool from11)
{
    QStringList quoted;
    for (const QString& owner : owners)
        quoted << QuoteLiteral(owner);
    const QString ownerList = quoted.join(QLatin1Char(','));
    const QString pattern = QuoteLiteral((QStringLiteral("%") + searchText + QStringLiteral("%")).toUpper());

    QString sql;
    sql += QStringLiteral(" SELECT") +
           SelectList({QStringLiteral("type"), QStringLiteral("owner"), QStringLiteral("name"),
                       QStringLiteral("referenced_type"), QStringLiteral("referenced_owner"),
                       QStringLiteral("referenced_name"), QStringLiteral("referenced_link_name")}) +
           QStringLiteral(
               " FROM all_dependencies INNER JOIN all_users us ON us.username = owner WHERE owner IN (") +
           ownerList + QStringLiteral(") AND UPPER(name) LIKE ") + pattern;
    sql += QStringLiteral(" UNION ALL SELECT") +
           SelectList({QStringLiteral("'COLUMN'"), QStringLiteral("col.owner"),
                       QStringLiteral("col.column_name"), QStringLiteral("obj.object_type"),
                       QStringLiteral("col.owner"), QStringLiteral("col.table_name"), QStringLiteral("''")}) +
           QStringLiteral(" FROM") +
           (from11 ? QStringLiteral(" ALL_TAB_COLS COL") : QStringLiteral(" ALL_TAB_COLUMNS COL")) +
           QStringLiteral(
               " INNER JOIN all_users us ON us.username = owner INNER JOIN all_objects obj ON obj.owner = "
               "col.owner AND obj.object_name = col.table_name  WHERE col.owner IN (") +
           ownerList + QStringLiteral(") AND UPPER(column_name) LIKE ") + pattern;
    sql += QStringLiteral(" UNION ALL SELECT") +
           SelectList({QStringLiteral("'SYNONYM'"), QStringLiteral("syn.owner"),
                       QStringLiteral("syn.synonym_name"), QStringLiteral("obj.object_type"),
                       QStringLiteral("syn.table_owner"), QStringLiteral("syn.table_name"),
                       QStringLiteral("syn.db_link")}) +
           QStringLiteral(
               " FROM all_synonyms syn INNER JOIN all_users us ON us.username = table_owner INNER JOIN "
               "all_objects obj ON obj.owner = table_owner AND obj.object_name = table_name  WHERE "
               "syn.owner IN (") +
           ownerList + QStringLiteral(") AND UPPER(synonym_name) LIKE ") + pattern;
    sql += QStringLiteral(" ORDER BY 6");
    return sql;
}

QString ListSelectionText(const std::vector<TqzRefSearchHit>& hits, const QString& loginUser)
{
    QString text;
    for (const TqzRefSearchHit& hit : hits) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        if (!hit.RefSchema.isEmpty() && hit.RefSchema != loginUser)
            text += QuoteIdentifier(hit.RefSchema) + QLatin1Char('.') + QuoteIdentifier(hit.RefName);
        else
            text += QuoteIdentifier(hit.RefName);
        if (!hit.DbLink.isEmpty())
            text += QLatin1Char('@') + QuoteLinkName(hit.DbLink);
    }
    return text;
}

// ---------------------------------------------------------------------------------------

void TqzRefSearchModel::Clear()
{
    beginResetModel();
    if (m_query)
        m_query->close();
    m_query = nullptr;
    m_hits.clear();
    endResetModel();
}

bool TqzRefSearchModel::Start(TqzQuery& query)
{
    Clear();
    m_query = &query;
    try {
        query.open();
    } catch (...) {
        query.close();
        m_query = nullptr;
        throw;
    }
    const bool found = !query.eof();
    ReadRows(BatchSize);
    return found;
}

void TqzRefSearchModel::FetchAll()
{
    while (m_query)
        ReadRows(BatchSize);
}

void TqzRefSearchModel::ReadRows(int count)
{
    if (!m_query)
        return;
    std::vector<TqzRefSearchHit> rows;
    try {
        while (!m_query->eof() && static_cast<int>(rows.size()) < count) {
            TqzRefSearchHit hit;
            hit.ObjImage = GetObjectTypeCode(m_query->fieldByName(QStringLiteral("OBJ_TYPE")).asString());
            hit.ObjName = m_query->fieldByName(QStringLiteral("OBJ_NAME")).asString();
            hit.RefImage = GetObjectTypeCode(m_query->fieldByName(QStringLiteral("REF_OBJ_TYPE")).asString());
            hit.RefSchema = m_query->fieldByName(QStringLiteral("REF_OBJ_SCHEMA")).asString();
            hit.RefName = m_query->fieldByName(QStringLiteral("REF_OBJ_NAME")).asString();
            hit.DbLink = m_query->fieldByName(QStringLiteral("REF_DB_LINK")).asString();
            rows.push_back(std::move(hit));
            m_query->next();
        }
    } catch (...) {
        m_query->close();
        m_query = nullptr;
        throw;
    }
    if (m_query->eof()) {
        m_query->close();
        m_query = nullptr;
    }
    if (rows.empty())
        return;
    const int first = Count();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    std::move(rows.begin(), rows.end(), std::back_inserter(m_hits));
    endInsertRows();
}

bool TqzRefSearchModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_query;
}

void TqzRefSearchModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    // Called from inside the view: the error is handed on rather than thrown.
    try {
        ReadRows(BatchSize);
    } catch (const std::exception& e) {
        if (OnFetchError)
            OnFetchError(QString::fromUtf8(e.what()));
    }
}

int TqzRefSearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TqzRefSearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant TqzRefSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TqzRefSearchHit& hit = Hit(index.row());
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return index.column() == 0 ? hit.RefName : hit.ObjName;
    if (role == Qt::DecorationRole)
        return TqzImageList::instance().Icon(index.column() == 0 ? hit.RefImage : hit.ObjImage);
    return {};
}

QVariant TqzRefSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? QStringLiteral("親オブジェクト") : QStringLiteral("検索対象");
}

Qt::ItemFlags TqzRefSearchModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QMimeData* TqzRefSearchModel::mimeData(const QModelIndexList& indexes) const
{
    return OnMimeData ? OnMimeData(indexes) : nullptr;
}
