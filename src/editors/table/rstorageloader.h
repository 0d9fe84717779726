#pragma once

#include "editors/table/rstoragemodel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TqzQuery;

// Reads what the storage frame shows of an existing object from the data dictionary: the
// partitioning, partitions and subpartitions with their In-Memory settings, locality, the
// index organization and the cluster columns. The owner editor reads the object's own row;
// what this reads comes on top of it.

// Opens a dictionary query with its parameters (in the order of their first use in the text)
// and returns it positioned on the first row; the caller reads and closes it.
using TStorageQueryRunner = std::function<TqzQuery*(const QString& sql, const QStringList& params)>;

// The segment of the IOT top index, which stands for the table's own storage.
struct TStorageTopIndex
{
    TStorageSegment segment; // sizes in bytes, unit empty
    bool logging = true;
};

struct TStorageLoad
{
    TStorageType kind = ptNormal;
    QString partItem;
    std::vector<TStoragePartRow> partitions;
    QString subPartItem;
    std::vector<TStoragePartRow> subPartitions;
    // An index-organized table.
    bool mapping = false;
    bool overflow = false;
    QString pctThreshold;
    TStorageSegment overflowSegment; // sizes in bytes, unit empty
    std::optional<TStorageTopIndex> topIndex;
};

// What the owner has already written into the frame and which decides how the rest is read.
struct TStorageLoadRequest
{
    QString schema;
    QString objectName;
    QString tableName; // bound as :NAME; the log table for a materialized view log
    bool hasCluster = false;
    bool hasTablespace = true;
    bool isIOT = false;
    // For an index or constraint: the table it belongs to, for a local index's first rows.
    QString baseOwner;
    QString baseTable;
};

struct TStorageClusterColumn
{
    QString name;
    QString dataType;
    QString size;
};

class TStorageLoader
{
public:
    TStorageLoader(TStorageQueryRunner runner, int objType, int dbVer, int dbVerEx);

    // The storage kind, partitions and index organization of an existing object.
    TStorageLoad Load(const TStorageLoadRequest& request) const;
    // The partitioning of a table as a kind; ptNormal when it is not partitioned.
    TStorageType BaseStorageType(const QString& owner, const QString& table) const;
    // The partitions (and, for a composite base, subpartitions) of a table as the first rows
    // of a new local index on it: names and bounds only, all rows new.
    void LoadLocalPartitions(const QString& owner, const QString& table, TStorageType baseMode,
                             TStorageLoad& into) const;
    // The columns of a cluster, their sizes written for the session's length semantics.
    std::vector<TStorageClusterColumn> ClusterColumns(const QString& schema, const QString& cluster,
                                                      const QString& lengthSemantics) const;
    // The In-Memory settings of one partition (or of its subpartition when one is named).
    GTIMPTInf PartitionInMemory(const QString& schema, const QString& objectName, const QString& partition,
                                const QString& subpartition) const;

    // Dictionary texts, by the object type and versions given at construction.
    QString PartHeaderSql() const;
    QString PartitionSql() const;
    QString SubPartitionSql() const;
    static QString PartItemSql();
    static QString SubPartItemSql();
    static QString IdxPartSql();
    static QString IOTOverFlowSql();
    static QString IOTTypeSql();
    static QString IOTTopIndexSql();
    QString ColumnSql() const;

private:
    bool IsIndexLike() const;
    QString KeyColumns(const QString& sql, const QString& owner, const QString& name) const;
    void LoadPartitions(const TStorageLoadRequest& request, TStorageLoad& load) const;
    void LoadSubpartitions(const TStorageLoadRequest& request, TStorageLoad& load) const;
    void LoadIndexOrganization(const TStorageLoadRequest& request, TStorageLoad& load) const;
    std::optional<GTIMPTObjInf> InMemoryRecord(const QString& inmemory, const QString& schema,
                                               const QString& objectName, const QString& partition,
                                               const QString& subpartition) const;

    TStorageQueryRunner m_runner;
    int m_objType;
    int m_dbVer;
    int m_dbVerEx;
};
