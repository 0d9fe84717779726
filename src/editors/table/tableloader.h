#pragma once

// The table editor's dictionary reads: the table's row, its columns, the nodes of its
// constraint panel, its LOB storage and nested tables, and what a re-create needs to know
// (LONG columns, foreign keys of other tables, the columns as stored). Each statement's text
// follows the database version; owner and name are bound, or put in as literals
// (QuoteLiteral) where a version needs that, never pasted in raw.

#include "editors/table/tablemodel.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

class TqzQuery;

// Runs one dictionary statement with its values bound in order and returns the open query.
using TTableQueryRunner = std::function<TqzQuery*(const QString& sql, const QStringList& params)>;
// The prefix that names an object owned by `schema` from an object owned by `baseSchema`.
using TTableRefPrefix = std::function<QString(const QString& schema, const QString& baseSchema)>;

// The row of ALL_TABLES (or ALL_OBJECT_TABLES) and ALL_TAB_COMMENTS, by position: 0 comment,
// 1 cluster, 2 PCT_FREE, 3 PCT_USED, 4 INI_TRANS, 5 MAX_TRANS, 6 tablespace, 7 initial and
// 8 next extent, 9 min and 10 max extents, 11 PCT_INCREASE, 12 freelists, 13 freelist
// groups, 14 buffer pool, 15 logging, 16 cache, 17 duration, 18 temporary, 19 row
// movement, 20 IOT type, 21 compression. An object table's row carries its type's owner at
// 17 and name at 18, given also as typeSchema and typeName.
struct TTableHead
{
    QStringList values;
    QString typeSchema;
    QString typeName;

    QString Value(int i) const { return values.value(i); }
};

struct TTableLobStorage
{
    QString column, segment, tablespace, inRow, chunk, pctVersion, cache, logging;
    QString initial, next, minExtents, maxExtents, pctIncrease, freelists, freelistGroups, bufferPool;
    QString index;
};

struct TTableNested
{
    QString column;
    QString storageTable;
};

class TTableLoader
{
public:
    TTableLoader(TTableQueryRunner runner, int dbVer, int dbVerEx, bool dbaMode);

    // The statements as the version chooses them.
    QString TableQuery() const;
    QString ColumnQuery() const;
    QString ConstraintQuery() const;
    QString IndexQuery() const;
    QString LobStorageQuery() const;

    // The table's row: by parameters, then by literals, then as an object table the same two
    // ways (from 8.0). Nothing when the table is not found.
    std::optional<TTableHead> LoadHead(const QString& schema, const QString& name) const;
    // The column grid's rows in COLUMN_ID order, each with its place as loadedPos; `nested`
    // tells whether a column has a user-defined type. `semantics` is the session's
    // NLS_LENGTH_SEMANTICS.
    QList<TTableColumnRow> LoadColumns(const QString& schema, const QString& name, const QString& semantics,
                                       const TTableRefPrefix& refPrefix, bool& nested) const;
    TTableConstTree LoadConstTree(const QString& schema, const QString& name,
                                  const TTableRefPrefix& refPrefix) const;
    QList<TTableLobStorage> LoadLobStorage(const QString& schema, const QString& name) const;
    QList<TTableNested> LoadNested(const QString& schema, const QString& name) const;

    // Whether the stored table has a LONG or LONG RAW column.
    bool HasLongColumn(const QString& schema, const QString& name) const;
    // Owner and name of every foreign key of any table that refers to a key of this table.
    QList<QPair<QString, QString>> ReferencingForeignKeys(const QString& schema, const QString& name) const;
    // OWNER and INDEX_NAME of every index on the table but LOB indexes, a key's index included.
    QList<QPair<QString, QString>> TableIndexes(const QString& schema, const QString& name) const;
    // The schema's tables whose names begin with `prefix`.
    QStringList TablesStartingWith(const QString& schema, const QString& prefix) const;
    // COLUMN_NAME and COLUMN_ID of the stored columns that hold data (neither hidden nor
    // virtual, from 11.0).
    QList<QPair<QString, int>> StoredColumns(const QString& schema, const QString& name) const;

private:
    struct Row
    {
        QList<QVariant> values;
        QString Text(int i) const;
        QVariant Value(int i) const { return values.value(i); }
    };
    // Every row of a statement; the fields in `longFields` are decoded as LONG text.
    QList<Row> Rows(const QString& sql, const QStringList& params, const QList<int>& longFields = {}) const;
    QString Ver(int version, const QString& s1, const QString& s2) const;
    // Owner and name as literals in the text instead of bound values.
    bool UsesLiterals() const;
    QString KeyColumns(const QString& schema, const QString& name, const QString& constraint) const;
    QString IndexColumns(const QString& owner, const QString& index, bool functionBased) const;

    TTableQueryRunner m_runner;
    int m_dbVer;
    int m_dbVerEx;
    bool m_dbaMode;
};
