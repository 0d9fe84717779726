#pragma once

// A cluster as the dictionary holds it and as the cluster editor shows it: its kind, size,
// cache setting and key columns, the attributes of its segment for the storage page, and
// the tables stored in it.

#include "editors/schema/mviewstorage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class TfrmObject;

struct TqzClusterColumn
{
    QString Name;
    QString Type;
    QString Length; // the size text beside the type, e.g. "10" or "8,2"

    bool operator==(const TqzClusterColumn&) const = default;
};

struct TqzClusterDef
{
    bool Hash = false;
    QString HashKeys;
    QString HashIs;
    QString Size;     // the number of SIZE
    QString SizeUnit; // "TB", "GB", "MB", "KB", "B" or empty
    bool Cache = false;
    QList<TqzClusterColumn> Columns;

    bool operator==(const TqzClusterDef&) const = default;
};

struct TqzClusterLoad
{
    TqzClusterDef Def;
    QString KeySize; // KEY_SIZE in bytes, shown in the largest unit that divides it
    TqzSegmentAttrs Storage;
};

// One table column stored in the cluster.
struct TqzClusterTable
{
    QString Table;
    QString TableColumn;
    QString ClusterColumn;
};

// The data types a key column may have (the editor's pick list).
QStringList ClusterDataTypes(int dbVer);
// The types whose length can be given, and the ones that need it.
bool ClusterTypeHasLength(const QString& type);
bool ClusterTypeNeedsLength(const QString& type);

QString ClusterQuery(const TfrmObject& owner);
QString ClusterColumnQuery(const TfrmObject& owner);

// The cluster; nothing when there is none.
std::optional<TqzClusterLoad> LoadCluster(TfrmObject& owner, const QString& schema, const QString& name);

// The tables stored in the cluster: the user's own cluster from USER_CLU_COLUMNS, another
// schema's from DBA_CLU_COLUMNS in DBA mode, else none can be read.
QList<TqzClusterTable> LoadClusterTables(TfrmObject& owner, const QString& schema, const QString& name);
