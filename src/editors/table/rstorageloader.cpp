/*
 * Reads the storage settings of a table, index, constraint or materialized view from Oracle's
 * dictionary views and gathers them in one TStorageLoad. Load is the main path: it takes
 * partitions and subpartitions first, then index locality, and after that lets a cluster, index
 * organization or a temporary table settle the kind. The SQL texts are built apart from the
 * reading, and the readers pick fields by position, so a SELECT list and its reader must change
 * together. Each query is read to its end and closed before the next one is started, because the
 * runner may reuse one statement.
 */
#include "editors/table/rstorageloader.h"

#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

namespace {

// These thresholds are compared with m_dbVer, where 80100 stands for 8.1 just as 90200 does for
// 9.2.
constexpr int kVersion80 = 80000;
constexpr int kVersion81 = 80100;
// Subpartitions and the SUBPARTITIONING_TYPE column came with 9.2.
constexpr int kVersion92 = 90200;
// Compared with m_dbVerEx, which has more digits than m_dbVer; testing the one against a threshold
// of the other would give a wrong answer.
constexpr int kInMemoryVersion = 12010002;
// A setting with this text counts as not given, so PartitionInMemory writes no clause for it. It
// is decoded as UTF-8 before the comparison.
const char* const kUnspecified = "未指定";

// Reads every row of a query opened by the runner and closes it (the runner's queries may
// share one statement, so nothing stays open between calls).
template <typename RowReader> void ReadRows(TqzQuery* query, RowReader&& read)
{
    // A reader that throws must not leave the shared statement open, so the query is closed before
    // the exception goes on to the caller.
    try {
        // The query has to arrive open and on its first row. The reader only looks at the current
        // row; it must not advance the query or start another one through the runner.
        while (!query->eof()) {
            read(*query);
            query->next();
        }
    } catch (...) {
        query->close();
        throw;
    }
    query->close();
}

QString Text(TqzQuery& query, int field)
{
    return query.fields(field).asString();
}

// Pairs a size in bytes with its unit: "65536" becomes 65536 with "B", while a blank value gets an
// empty unit, so no unit stands without a number. The partition queries don't need this, as they
// divide by 1024 in SQL.
TStorageSize ByteSize(const QString& bytes)
{
    return {bytes, bytes.trimmed().isEmpty() ? QString() : QStringLiteral("B")};
}

// A row of a partition grid with `columns` empty cells.
TStoragePartRow BlankPartRow(int columns)
{
    // Tag 0 and the missing In-Memory record tell a blank row from one loaded by LoadPartitions or
    // LoadSubpartitions, whose tags start at 1.
    return TStoragePartRow{0, QStringList(columns, QString()), std::nullopt};
}

// Reads the rows of a partition grid, each of `columns` cells that `fill` sets; a grid without
// a row keeps one blank row.
template <typename Fill>
void ReadPartRows(TqzQuery* query, int columns, std::vector<TStoragePartRow>& rows, Fill fill)
{
    // Drops what an earlier load left, including its trailing blank row, so the new rows replace
    // the old ones instead of following them.
    rows.clear();
    ReadRows(query, [&](TqzQuery& q) {
        TStoragePartRow row = BlankPartRow(columns);
        fill(q, row.cells);
        rows.push_back(row);
    });
    if (rows.empty())
        rows.push_back(BlankPartRow(columns));
}

// The segment's attributes from consecutive fields from `first`: tablespace, PCTFREE,
// PCTUSED when the row has it, INITRANS, MAXTRANS, INITIAL, NEXT, MINEXTENTS, MAXEXTENTS,
// PCTINCREASE, FREELISTS, FREELIST GROUPS and BUFFER_POOL. Returns the field after them.
int ReadSegment(TqzQuery& q, int first, bool withPctUsed, TStorageSegment& s)
{
    // The count runs on from field to field, so one missing column shifts the rest. With first = 1
    // and PCTUSED present, fields 1 to 13 are read and 14 is returned; with first = 0 and no
    // PCTUSED, fields 0 to 11 are read and 12 is returned.
    int field = first;
    s.tablespace = Text(q, field++);
    s.pctFree = Text(q, field++);
    if (withPctUsed)
        s.pctUsed = Text(q, field++);
    s.trnInit = Text(q, field++);
    s.trnMax = Text(q, field++);
    s.initial = ByteSize(Text(q, field++));
    s.next = ByteSize(Text(q, field++));
    s.minExtents = Text(q, field++);
    s.maxExtents = Text(q, field++);
    s.pctIncrease = Text(q, field++);
    s.freeLists = Text(q, field++);
    s.freeListGroups = Text(q, field++);
    s.bufferPool = Text(q, field++);
    return field;
}

} // namespace

// The runner takes a SQL text with its parameter values and must return a query that is already
// open, since the reading code never opens one.
TStorageLoader::TStorageLoader(TStorageQueryRunner runner, int objType, int dbVer, int dbVerEx)
    : m_runner(std::move(runner))
    , m_objType(objType)
    , m_dbVer(dbVer)
    , m_dbVerEx(dbVerEx)
{
}

// A constraint is looked up through its index, so for both types the name in the request is
// matched against INDEX_NAME.
bool TStorageLoader::IsIndexLike() const
{
    return m_objType == otIndex || m_objType == otConstraint;
}

// ---------------------------------------------------------------------------------------
// Texts

QString TStorageLoader::PartHeaderSql() const
{
    // Both variants return the same two columns in the same order, so LoadPartitions can read them
    // without knowing which one ran.
    if (IsIndexLike())
        return QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_INDEXES "
                              "WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
    return QStringLiteral("SELECT PARTITIONING_TYPE, SUBPARTITIONING_TYPE FROM ALL_PART_TABLES "
                          "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
}

// The column order must equal that of StoragePartCol, because LoadPartitions copies field c into
// cell c. What a view lacks is therefore selected as a constant: ' ' for PCT_USED and
// FREELIST_GROUPS of an index, 'DISABLED' for INMEMORY. Extent sizes come out in kilobytes, so
// 65536 bytes reads as 64.
QString TStorageLoader::PartitionSql() const
{
    if (IsIndexLike())
        return QStringLiteral(
            "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, ' ' PCT_USED, INI_TRANS, MAX_TRANS, "
            "'DISABLED' INMEMORY, TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, "
            "MAX_EXTENT, PCT_INCREASE, FREELISTS, ' ' FREELIST_GROUPS, BUFFER_POOL FROM ALL_IND_PARTITIONS "
            "WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = :NAME ORDER BY PARTITION_POSITION");
    // Naming the INMEMORY column on a database without it would fail the whole query; the constant
    // keeps its position filled and makes InMemoryRecord skip its own query.
    const QString inmemory =
        m_dbVerEx >= kInMemoryVersion ? QStringLiteral("INMEMORY") : QStringLiteral("'DISABLED' INMEMORY");
    return QStringLiteral("SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, ") +
           inmemory +
           QStringLiteral(
               ", TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, "
               "MAX_EXTENT, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL FROM ALL_TAB_PARTITIONS "
               "WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY PARTITION_POSITION");
}

// The columns must follow StorageSubCol in the same way. The partition view is joined only for
// PARTITION_POSITION, which lists subpartitions in the order of their parents rather than by
// parent name. Each placeholder appears twice, but the caller passes one value per name.
QString TStorageLoader::SubPartitionSql() const
{
    if (IsIndexLike())
        return QStringLiteral(
            "SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, 'DISABLED' INMEMORY, "
            "B.TABLESPACE_NAME "
            "FROM ALL_IND_PARTITIONS A, ALL_IND_SUBPARTITIONS B "
            "WHERE A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER "
            "AND B.INDEX_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
            "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
    const QString inmemory =
        m_dbVerEx >= kInMemoryVersion ? QStringLiteral("B.INMEMORY") : QStringLiteral("'DISABLED' INMEMORY");
    return QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, ") + inmemory +
           QStringLiteral(", B.TABLESPACE_NAME FROM ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B "
                          "WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER "
                          "AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
                          "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION");
}

// The column position matters, since the order of the key columns is part of the partitioning
// definition and KeyColumns joins them as they arrive.
QString TStorageLoader::PartItemSql()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM SYS.ALL_PART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME "
        "ORDER BY COLUMN_POSITION");
}

QString TStorageLoader::SubPartItemSql()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM SYS.ALL_SUBPART_KEY_COLUMNS WHERE OWNER = :OWNER AND NAME = :NAME "
        "ORDER BY COLUMN_POSITION");
}

// Returns no row for a name that is not a partitioned index; Load then sees an empty locality and
// keeps the kind it has.
QString TStorageLoader::IdxPartSql()
{
    return QStringLiteral(
        "SELECT LOCALITY FROM ALL_PART_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME");
}

// PCT_THRESHOLD belongs to the top index and the remaining columns to the overflow table. From
// field 1 on they follow the order ReadSegment expects, PCT_USED included, with extents in bytes.
QString TStorageLoader::IOTOverFlowSql()
{
    return QStringLiteral(
        "SELECT A.PCT_THRESHOLD ,B.TABLESPACE_NAME ,B.PCT_FREE ,B.PCT_USED ,B.INI_TRANS ,B.MAX_TRANS "
        ",B.INITIAL_EXTENT ,B.NEXT_EXTENT ,B.MIN_EXTENTS ,B.MAX_EXTENTS ,B.PCT_INCREASE ,B.FREELISTS "
        ",B.FREELIST_GROUPS ,B.BUFFER_POOL FROM ALL_INDEXES A, ALL_TABLES B WHERE A.TABLE_NAME = B.IOT_NAME "
        "AND   B.OWNER      = :OWNER AND   B.IOT_NAME   = :NAME AND   A.INDEX_TYPE = 'IOT - TOP'");
}

// Searches by IOT_NAME, which is set on the companion tables of an index-organized table, not on
// the table itself. A table with neither overflow nor mapping gives no row.
QString TStorageLoader::IOTTypeSql()
{
    return QStringLiteral("SELECT IOT_TYPE FROM ALL_TABLES WHERE OWNER = :OWNER AND IOT_NAME = :NAME");
}

// There is no PCT_USED here, so ReadSegment has to be told so. LOGGING stands after the segment's
// columns, at the field number ReadSegment returns.
QString TStorageLoader::IOTTopIndexSql()
{
    return QStringLiteral(
        "SELECT TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
        "MAX_EXTENTS, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL, LOGGING FROM ALL_INDEXES "
        "WHERE OWNER = :OWNER AND TABLE_NAME = :NAME AND INDEX_TYPE = 'IOT - TOP'");
}

QString TStorageLoader::ColumnSql() const
{
    // Before version 9 the view has neither CHAR_LENGTH nor CHAR_USED. DATA_LENGTH and 'B' take
    // their places, so ClusterColumns finds the same seven fields on every version.
    const bool v9 = m_dbVer >= 90000;
    return QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
           (v9 ? QStringLiteral("CHAR_LENGTH, ") : QStringLiteral("DATA_LENGTH, ")) +
           (v9 ? QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED ")) +
           QStringLiteral(
               "FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID");
}

// ---------------------------------------------------------------------------------------
// Loading

QString TStorageLoader::KeyColumns(const QString& sql, const QString& owner, const QString& name) const
{
    // Quoted names are joined in key order, for example ID and REGION with a comma between them.
    // No rows give an empty text, which LoadPartitions takes as having no partition key.
    QStringList columns;
    ReadRows(m_runner(sql, {owner, name}), [&](TqzQuery& q) { columns << QuoteIdentifier(Text(q, 0)); });
    return columns.join(QStringLiteral(", "));
}

std::optional<GTIMPTObjInf> TStorageLoader::InMemoryRecord(const QString& inmemory, const QString& schema,
                                                           const QString& objectName,
                                                           const QString& partition,
                                                           const QString& subpartition) const
{
    // A record is returned in either case, and the callers rely on that when they dereference it.
    // Only ENABLED costs a further query, so this must not be called while another query is being
    // read.
    GTIMPTObjInf record;
    if (inmemory.trimmed() == QLatin1String("ENABLED")) {
        record.tIMPTInf = PartitionInMemory(schema, objectName, partition, subpartition);
        // Set after the assignment, which replaces the whole structure; PartitionInMemory does not
        // set this flag itself.
        record.tIMPTInf.bUsed = true;
    }
    return record;
}

void TStorageLoader::LoadPartitions(const TStorageLoadRequest& request, TStorageLoad& load) const
{
    using namespace StoragePartCol;
    // Version 8.0 skips this query, so there the kind follows from the key columns or partition
    // rows below.
    if (m_dbVer >= kVersion81) {
        ReadRows(m_runner(PartHeaderSql(), {request.schema, request.tableName}),
                 [&](TqzQuery& q) { load.kind = StorageTypeOfPartitioning(Text(q, 0), Text(q, 1)); });
    }
    load.partItem = KeyColumns(PartItemSql(), request.schema, request.tableName);
    // A partition key with a kind still ptNormal is taken as range partitioning; on 8.0, a key on
    // ID alone is enough to give ptRange.
    if (!load.partItem.isEmpty() && load.kind == ptNormal)
        load.kind = ptRange;
    // Records are read after the rows: the runner's queries share one statement.
    std::vector<QString> inmemory;
    ReadRows(m_runner(PartitionSql(), {request.schema, request.tableName}), [&](TqzQuery& q) {
        TStoragePartRow row;
        // HIGH_VALUE is a LONG column, so the bound goes through ClientLongText instead of being
        // read as plain text.
        for (int c = 0; c < Count; ++c)
            row.cells << (c == Bound ? ClientLongText(q.fields(c)) : Text(q, c));
        // Taken before the row is added, so the first partition gets tag 1 and the second tag 2.
        row.tag = static_cast<int>(load.partitions.size()) + 1;
        inmemory.push_back(row.cells[InMemory]);
        load.partitions.push_back(row);
    });
    // The inmemory list runs parallel to the rows, index by index. It keeps the dictionary's
    // value, while the cell is overwritten with the text the grid shows.
    for (size_t i = 0; i < load.partitions.size(); ++i) {
        TStoragePartRow& row = load.partitions[i];
        row.inMemory =
            InMemoryRecord(inmemory[i], request.schema, request.objectName, row.Cell(Name), QString());
        row.cells[InMemory] =
            QString::fromUtf8(row.inMemory->tIMPTInf.bUsed ? InMemoryUsedText : InMemoryUnusedText);
    }
    // This test must come before the blank row is added, or an object without partitions would
    // also become ptRange.
    if (!load.partitions.empty() && load.kind == ptNormal)
        load.kind = ptRange;
    // Two partitions thus give three rows, and none gives one. Load depends on it when it takes
    // the front row without asking whether there is one.
    load.partitions.push_back(BlankPartRow(Count));
}

void TStorageLoader::LoadSubpartitions(const TStorageLoadRequest& request, TStorageLoad& load) const
{
    using namespace StorageSubCol;
    // Works in two passes like LoadPartitions but leaves the kind alone, since the header query
    // has already settled it.
    load.subPartItem = KeyColumns(SubPartItemSql(), request.schema, request.tableName);
    std::vector<QString> inmemory;
    ReadRows(m_runner(SubPartitionSql(), {request.schema, request.tableName}), [&](TqzQuery& q) {
        TStoragePartRow row;
        for (int c = 0; c < Count; ++c)
            row.cells << (c == Bound ? ClientLongText(q.fields(c)) : Text(q, c));
        row.tag = static_cast<int>(load.subPartitions.size()) + 1;
        inmemory.push_back(row.cells[InMemory]);
        load.subPartitions.push_back(row);
    });
    for (size_t i = 0; i < load.subPartitions.size(); ++i) {
        TStoragePartRow& row = load.subPartitions[i];
        // With both names given, PartitionInMemory reads the subpartition view rather than the
        // partition view.
        row.inMemory = InMemoryRecord(inmemory[i], request.schema, request.objectName, row.Cell(Partition),
                                      row.Cell(Name));
        row.cells[InMemory] =
            QString::fromUtf8(row.inMemory->tIMPTInf.bUsed ? InMemoryUsedText : InMemoryUnusedText);
    }
    load.subPartitions.push_back(BlankPartRow(Count));
}

void TStorageLoader::LoadIndexOrganization(const TStorageLoadRequest& request, TStorageLoad& load) const
{
    // The types are collected first because the loop below may start the overflow query, which
    // must not happen while this one is open.
    QStringList types;
    ReadRows(m_runner(IOTTypeSql(), {request.schema, request.tableName}),
             [&](TqzQuery& q) { types << Text(q, 0).trimmed(); });
    for (const QString& type : types) {
        if (type == QLatin1String("IOT_MAPPING")) {
            load.mapping = true;
        } else if (type == QLatin1String("IOT_OVERFLOW")) {
            load.overflow = true;
            bool first = true;
            ReadRows(m_runner(IOTOverFlowSql(), {request.schema, request.tableName}), [&](TqzQuery& q) {
                // ReadRows has no early stop, so rows after the first are passed over and the
                // first one's values stay.
                if (!first)
                    return;
                first = false;
                load.pctThreshold = Text(q, 0);
                ReadSegment(q, 1, true, load.overflowSegment);
            });
        }
    }
    ReadRows(m_runner(IOTTopIndexSql(), {request.schema, request.tableName}), [&](TqzQuery& q) {
        // The optional doubles as the first-row flag: once it is filled, later rows are ignored.
        // It stays empty if there is no top index.
        if (load.topIndex)
            return;
        TStorageTopIndex top;
        const int next = ReadSegment(q, 0, false, top.segment);
        top.logging = Text(q, next).trimmed() == QLatin1String("YES");
        load.topIndex = top;
    });
}

TStorageLoad TStorageLoader::Load(const TStorageLoadRequest& request) const
{
    TStorageLoad load;
    // For an object type not listed here none of the steps below applies, and the load is returned
    // as it was constructed.
    const bool partitionable = m_objType == otTable || m_objType == otIndex ||
                               m_objType == otMaterializedView || m_objType == otMaterializedViewLog ||
                               m_objType == otConstraint;
    if (partitionable && m_dbVer >= kVersion80) {
        LoadPartitions(request, load);
        if (m_dbVer >= kVersion92)
            LoadSubpartitions(request, load);
        if (IsPartitioned(load.kind)) {
            QString locality;
            ReadRows(m_runner(IdxPartSql(), {request.schema, request.tableName}),
                     [&](TqzQuery& q) { locality = Text(q, 0).trimmed(); });
            // A local index follows its table's partitioning, so ptLocal replaces the kind found
            // before. If the index brought no partition names of its own, the front row is the
            // blank one and the base table's partitions are shown instead.
            if (locality == QLatin1String("LOCAL")) {
                load.kind = ptLocal;
                if (load.partitions.front().IsCellBlank(StoragePartCol::Name))
                    LoadLocalPartitions(request.baseOwner, request.baseTable,
                                        BaseStorageType(request.baseOwner, request.baseTable), load);
            }
        }
    }
    // Membership in a cluster overrides any kind found above, and it has to be set before the
    // tablespace test below, which leaves clustered objects out.
    if (partitionable && request.hasCluster)
        load.kind = ptCluster;
    // Partitioned, clustered, index-organized and temporary tables can all lack a tablespace of
    // their own. The first two are ruled out by kind and the third by isIOT, so what remains from
    // 8.1 on is taken as temporary; on 8.0 the kind stays unchanged.
    if (partitionable && !request.hasTablespace && !IsPartitioned(load.kind) && load.kind != ptLocal &&
        load.kind != ptCluster) {
        if (request.isIOT) {
            load.kind = ptIndexOrganized;
            LoadIndexOrganization(request, load);
        } else if (m_dbVer >= kVersion81) {
            load.kind = ptTemp;
        }
    }
    return load;
}

TStorageType TStorageLoader::BaseStorageType(const QString& owner, const QString& table) const
{
    // Without a full base table name there is nothing to look up, and no query is run. A table
    // that is not partitioned gives no row and so ends as ptNormal too.
    if (owner.isEmpty() || table.isEmpty())
        return ptNormal;
    // The blank constant keeps field 1 in place before 9.2, so the reader below needs no version
    // test.
    const QString sql = QStringLiteral("SELECT PARTITIONING_TYPE,") +
                        (m_dbVer >= kVersion92 ? QStringLiteral("SUBPARTITIONING_TYPE")
                                               : QStringLiteral("' ' SUBPARTITIONING_TYPE")) +
                        QStringLiteral(" FROM ALL_PART_TABLES WHERE OWNER = :OWNER AND TABLE_NAME = :NAME");
    TStorageType type = ptNormal;
    bool first = true;
    ReadRows(m_runner(sql, {owner, table}), [&](TqzQuery& q) {
        if (first)
            type = StorageTypeOfPartitioning(Text(q, 0), Text(q, 1));
        first = false;
    });
    return type;
}

void TStorageLoader::LoadLocalPartitions(const QString& owner, const QString& table, TStorageType baseMode,
                                         TStorageLoad& into) const
{
    // The key columns and rows of the base table replace those in the load; they are not merged
    // with them.
    into.partItem = KeyColumns(PartItemSql(), owner, table);
    ReadPartRows(m_runner(QStringLiteral(
                              "SELECT PARTITION_NAME, HIGH_VALUE, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, "
                              "TABLESPACE_NAME, INITIAL_EXTENT / 1024, NEXT_EXTENT / 1024, MIN_EXTENT, "
                              "MAX_EXTENT, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, BUFFER_POOL "
                              "FROM ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                              "ORDER BY PARTITION_POSITION"),
                          {owner, table}),
                 StoragePartCol::Count, into.partitions, [](TqzQuery& q, QStringList& cells) {
                     // Only name and bound are taken over; the other cells stay empty instead of
                     // showing the table's storage values as the index's. The numbers are
                     // positions in this SELECT, which has no INMEMORY column and so does not
                     // match StoragePartCol.
                     cells[StoragePartCol::Name] = Text(q, 0);
                     cells[StoragePartCol::Bound] = ClientLongText(q.fields(1));
                 });
    // Replaced even when the table is not composite; in that case the return below leaves the
    // subpartition rows as they were.
    into.subPartItem = KeyColumns(SubPartItemSql(), owner, table);
    if (!IsComposite(baseMode))
        return;
    ReadPartRows(
        m_runner(
            QStringLiteral("SELECT B.PARTITION_NAME, B.SUBPARTITION_NAME, B.HIGH_VALUE, B.TABLESPACE_NAME "
                           "FROM ALL_TAB_PARTITIONS A, ALL_TAB_SUBPARTITIONS B "
                           "WHERE A.TABLE_OWNER = :OWNER AND A.TABLE_NAME = :NAME AND B.TABLE_OWNER = :OWNER "
                           "AND B.TABLE_NAME = :NAME AND A.PARTITION_NAME = B.PARTITION_NAME "
                           "ORDER BY A.PARTITION_POSITION, B.SUBPARTITION_POSITION"),
            {owner, table}),
        StorageSubCol::Count, into.subPartitions, [](TqzQuery& q, QStringList& cells) {
            cells[StorageSubCol::Partition] = Text(q, 0);
            cells[StorageSubCol::Name] = Text(q, 1);
            cells[StorageSubCol::Bound] = ClientLongText(q.fields(2));
        });
}

std::vector<TStorageClusterColumn> TStorageLoader::ClusterColumns(const QString& schema,
                                                                  const QString& cluster,
                                                                  const QString& lengthSemantics) const
{
    std::vector<TStorageClusterColumn> columns;
    ReadRows(m_runner(ColumnSql(), {schema, cluster}), [&](TqzQuery& q) {
        // A null is passed on as an invalid QVariant, so FormatColumnSize can tell a missing
        // precision or scale from a real 0.
        const auto value = [&](int i) { return q.fields(i).isNull() ? QVariant() : q.fields(i).value(); };
        columns.push_back({Text(q, 0), Text(q, 1),
                           FormatColumnSize(Text(q, 1), value(2), value(3), value(4), value(5), Text(q, 6),
                                            lengthSemantics)});
    });
    return columns;
}

GTIMPTInf TStorageLoader::PartitionInMemory(const QString& schema, const QString& objectName,
                                            const QString& partition, const QString& subpartition) const
{
    QString sql = QStringLiteral("SELECT INMEMORY_COMPRESSION, INMEMORY_PRIORITY, INMEMORY_DISTRIBUTE, "
                                 "INMEMORY_DUPLICATE FROM ");
    // The values stand in the order of the placeholders in the text, so the subpartition is
    // appended last, together with its condition.
    QStringList params{schema, objectName, partition};
    if (subpartition.isEmpty()) {
        sql += QStringLiteral("ALL_TAB_PARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                              "AND PARTITION_NAME = :PTNAME");
    } else {
        sql += QStringLiteral("ALL_TAB_SUBPARTITIONS WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME "
                              "AND PARTITION_NAME = :PTNAME AND SUBPARTITION_NAME = :SUBPTNAME");
        params << subpartition;
    }
    GTIMPTInf info;
    // If no row comes back, the record keeps its initial values and no clause is built.
    ReadRows(m_runner(sql, params), [&](TqzQuery& q) {
        info.sComp = Text(q, 0);
        info.sPri = Text(q, 1);
        info.sDis = Text(q, 2);
        info.sDup = Text(q, 3);
        QStringList lines{QStringLiteral("INMEMORY")};
        // NO MEMCOMPRESS is a complete clause in itself, while other values need the keyword in
        // front: FOR QUERY LOW becomes MEMCOMPRESS FOR QUERY LOW.
        lines << (info.sComp == QLatin1String("NO MEMCOMPRESS")
                      ? info.sComp
                      : QStringLiteral("MEMCOMPRESS ") + info.sComp);
        const QString unspecified = QString::fromUtf8(kUnspecified);
        if (info.sPri != unspecified && !info.sPri.isEmpty())
            lines << QStringLiteral("PRIORITY ") + info.sPri;
        if (info.sDis != unspecified && !info.sDis.isEmpty())
            lines << QStringLiteral("DISTRIBUTE ") + info.sDis;
        // The duplicate setting already is the clause, so it gets no keyword. FOR QUERY LOW, HIGH,
        // AUTO and NO DUPLICATE give five lines: INMEMORY, MEMCOMPRESS FOR QUERY LOW, PRIORITY
        // HIGH, DISTRIBUTE AUTO and NO DUPLICATE.
        if (info.sDup != unspecified && !info.sDup.isEmpty())
            lines << info.sDup;
        info.sSQL = lines.join(QStringLiteral("\r\n"));
    });
    return info;
}
