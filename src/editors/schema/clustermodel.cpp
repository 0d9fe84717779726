#include "editors/schema/clustermodel.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

QVariant Value(TqzQuery& query, int i)
{
    return query.fields(i).isNull() ? QVariant(QMetaType(QMetaType::QString))
                                    : QVariant(query.fields(i).asString());
}

} // namespace

QStringList ClusterDataTypes(int dbVer)
{
    QStringList types{QStringLiteral("CHAR"), QStringLiteral("VARCHAR2"), QStringLiteral("NUMBER"),
                      QStringLiteral("DATE"), QStringLiteral("FLOAT"),    QStringLiteral("MLSLABEL"),
                      QStringLiteral("RAW")};
    if (dbVer >= 80000)
        types << QStringLiteral("NCHAR") << QStringLiteral("NVARCHAR2");
    return types;
}

bool ClusterTypeHasLength(const QString& type)
{
    static const QStringList types{QStringLiteral("CHAR"),      QStringLiteral("FLOAT"),
                                   QStringLiteral("NCHAR"),     QStringLiteral("NUMBER"),
                                   QStringLiteral("NVARCHAR2"), QStringLiteral("RAW"),
                                   QStringLiteral("VARCHAR2")};
    return types.contains(type);
}

bool ClusterTypeNeedsLength(const QString& type)
{
    return type == QLatin1String("VARCHAR2") || type == QLatin1String("NVARCHAR2") ||
           type == QLatin1String("RAW");
}

QString ClusterQuery(const TfrmObject& owner)
{
    return QStringLiteral(
               "SELECT CLUSTER_TYPE, HASHKEYS, KEY_SIZE, CACHE, PCT_FREE, PCT_USED, INI_TRANS, "
               "MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, "
               "PCT_INCREASE, FREELISTS, FREELIST_GROUPS, ") +
           owner.VerStr(80000, QStringLiteral("BUFFER_POOL "), QStringLiteral("' ' BUFFER_POOL ")) +
           QStringLiteral("FROM ALL_CLUSTERS WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
}

QString ClusterColumnQuery(const TfrmObject& owner)
{
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
           owner.VerStr(90000, QStringLiteral("CHAR_LENGTH, "), QStringLiteral("DATA_LENGTH, ")) +
           owner.VerStr(90000, QStringLiteral("CHAR_USED "), QStringLiteral("'B' CHAR_USED ")) +
           QStringLiteral(
               "FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");
}

std::optional<TqzClusterLoad> LoadCluster(TfrmObject& owner, const QString& schema, const QString& name)
{
    TqzQuery* query = owner.OpenSQLWithParams(ClusterQuery(owner), {schema, name});
    if (query->eof()) {
        query->close();
        return std::nullopt;
    }
    const auto text = [query](int i) { return query->fields(i).asString().trimmed(); };
    TqzClusterLoad load;
    TqzClusterDef& def = load.Def;
    def.Hash = text(0) == QLatin1String("HASH");
    if (def.Hash)
        def.HashKeys = text(1);
    load.KeySize = text(2);
    def.Cache = text(3) == QLatin1String("Y");
    load.Storage.Segment = SegmentFromRow(*query, 4);
    load.Storage.Segment.freeLists = text(14);
    load.Storage.Segment.freeListGroups = text(15);
    load.Storage.Segment.bufferPool = text(16);
    query->close();

    if (def.Hash) {
        query =
            owner.OpenSQLWithParams(QStringLiteral("SELECT HASH_EXPRESSION FROM ALL_CLUSTER_HASH_EXPRESSIONS "
                                                   "WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME"),
                                    {schema, name});
        if (!query->eof())
            def.HashIs = ClientLongText(query->fields(0)).trimmed();
        query->close();
    }

    TqzQuery lengthSemantics;
    lengthSemantics.setConnection(owner.dbsMain());
    const QString semantics = GetNLSLengthSemantics(&lengthSemantics);
    query = owner.OpenSQLWithParams(ClusterColumnQuery(owner), {schema, name});
    for (; !query->eof(); query->next())
        def.Columns << TqzClusterColumn{text(0), text(1),
                                        FormatColumnSize(text(1), Value(*query, 2), Value(*query, 3),
                                                         Value(*query, 4), Value(*query, 5), text(6),
                                                         semantics)};
    query->close();
    return load;
}

QList<TqzClusterTable> LoadClusterTables(TfrmObject& owner, const QString& schema, const QString& name)
{
    QString sql;
    QStringList params;
    if (schema == owner.UserName()) {
        sql = QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM USER_CLU_COLUMNS "
                             "WHERE CLUSTER_NAME = :NAME");
        params = {name};
    } else if (owner.DBAMODE()) {
        sql = QStringLiteral("SELECT TABLE_NAME, TAB_COLUMN_NAME, CLU_COLUMN_NAME FROM DBA_CLU_COLUMNS "
                             "WHERE OWNER = :OWNER AND CLUSTER_NAME = :NAME");
        params = {schema, name};
    } else {
        return {};
    }
    QList<TqzClusterTable> tables;
    TqzQuery* query = owner.OpenSQLWithParams(sql, params);
    for (; !query->eof(); query->next())
        tables << TqzClusterTable{query->fields(0).asString(), query->fields(1).asString(),
                                  query->fields(2).asString()};
    query->close();
    return tables;
}
