#pragma once

#include "common/qzimptinf.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the storage and partitioning frame shows, kept apart from its widgets so that the
// checks, the re-create decision and the DDL builders work on plain values: the frame reads
// its controls into a TStorageState, keeps a copy when the object is loaded or applied, and
// hands both to the routines here.

enum TStorageType {
    ptNormal,
    ptRange,
    ptList,
    ptHash,
    ptRangeRange,
    ptRangeList,
    ptRangeHash,
    ptListRange,
    ptListList,
    ptListHash,
    ptLocal,
    ptCluster,
    ptTemp,
    ptIndexOrganized
};

inline constexpr int kStorageTypeCount = ptIndexOrganized + 1;
extern const char* const StorageTypeCaptions[kStorageTypeCount];

QString StorageTypeCaption(TStorageType type);
// The kind whose caption is the text; ptNormal for any other text.
TStorageType StorageTypeOfCaption(const QString& caption);
// The dictionary's PARTITIONING_TYPE and SUBPARTITIONING_TYPE as a kind (upper-cased and
// trimmed here).
TStorageType StorageTypeOfPartitioning(const QString& partitioningType, const QString& subpartitioningType);

bool IsSimplePartitioned(TStorageType type);
bool IsComposite(TStorageType type);
bool IsPartitioned(TStorageType type);
// Range partitions (simple or composite), list partitions (simple or composite).
bool IsRangeMethod(TStorageType type);
bool IsListMethod(TStorageType type);

// The pages of the frame, chosen by the storage kind.
enum class TStoragePage { tabDefault, tabPartition, tabCluster, tabTemporary };

// Columns of the partition grid and the subpartition grid.
namespace StoragePartCol {
inline constexpr int Name = 0, Bound = 1, PctFree = 2, PctUsed = 3, IniTrans = 4, MaxTrans = 5, InMemory = 6,
                     Tablespace = 7, Initial = 8, Next = 9, MinExtents = 10, MaxExtents = 11,
                     PctIncrease = 12, FreeLists = 13, FreeListGroups = 14, BufferPool = 15, Count = 16;
}
namespace StorageSubCol {
inline constexpr int Partition = 0, Name = 1, Bound = 2, InMemory = 3, Tablespace = 4, Count = 5;
}

// The In-Memory cell texts.
extern const char* const InMemoryUsedText;
extern const char* const InMemoryUnusedText;

// A size as its edit and unit box show it ("64" and "KB").
struct TStorageSize
{
    QString value;
    QString unit;

    bool IsNull() const { return value.trimmed().isEmpty(); }
    // The letter written after the number in DDL: T, G, M, K, or none for bytes.
    QString UnitLetter() const;
    // The size in bytes; none when the value is blank or not a number.
    std::optional<qint64> Bytes() const;
    // Sizes are compared by what they mean: 1024 KB is 1 MB.
    bool SameAs(const TStorageSize& other) const;
};

// The attributes of one segment: the default page, or the overflow segment of an
// index-organized table. Texts as typed.
struct TStorageSegment
{
    QString pctFree;
    QString pctUsed;
    QString trnInit;
    QString trnMax;
    QString tablespace;
    TStorageSize initial;
    TStorageSize next;
    QString minExtents;
    QString maxExtents;
    QString pctIncrease;
    QString freeLists;
    QString freeListGroups;
    QString bufferPool; // "KEEP", "RECYCLE", "DEFAULT" or empty
};

// One row of a partition grid: its cells, its position as loaded (0 for a row the user
// added) and, in the In-Memory column, the settings record.
struct TStoragePartRow
{
    int tag = 0;
    QStringList cells;
    std::optional<GTIMPTObjInf> inMemory;

    QString Cell(int col) const { return cells.value(col); }
    bool IsCellBlank(int col) const { return Cell(col).trimmed().isEmpty(); }
    bool IsBlank() const;
};

// Which controls are shown (their own visibility, whatever page is up): the builders write a
// clause only for a control the frame shows for the object and kind.
struct TStorageVisibility
{
    bool pctFree = true;
    bool pctUsed = true;
    bool trnInit = true;
    bool trnMax = true;
    bool tablespace = true;
    bool initial = true;
    bool next = true;
    bool minExtents = true;
    bool maxExtents = true;
    bool pctIncrease = true;
    bool freeLists = true;
    bool freeListGroups = true;
    bool bufferPool = true;
    bool cache = true;
    bool logging = true;
    bool rowMovement = true;
    bool compress = false;
    bool mapping = false;
    bool overflow = false;
    bool pctThreshold = false;
};

// Everything the frame shows. The partition lists hold the grid's data rows, the trailing
// empty row included.
struct TStorageState
{
    QString kindCaption;
    TStoragePage page = TStoragePage::tabDefault;
    bool cache = false;
    bool logging = true;
    bool rowMovement = false;
    bool compress = false;
    TStorageSegment segment;
    QString partItem;
    std::vector<TStoragePartRow> partitions;
    QString subPartItem;
    std::vector<TStoragePartRow> subPartitions;
    QString cluster;
    QStringList clusterColumns;
    bool onCommitTransaction = false;
    bool onCommitSession = false;
    bool mapping = false;
    bool overflow = false;
    QString pctThreshold;
    TStorageSegment overflowSegment;
    TStorageVisibility visible;

    TStorageType Kind() const { return StorageTypeOfCaption(kindCaption); }
};

// The grid rows differ in any cell text or in their number (tags and In-Memory records are
// not cells).
bool GridRowsChanged(const std::vector<TStoragePartRow>& saved, const std::vector<TStoragePartRow>& current);

// A field that a failed check points at.
enum class TStorageField {
    txtPartItem,
    grdPartition,
    txtSubPartItem,
    grdSubPartition,
    cmbCluster,
    txtPctThreshold
};

struct TStorageCheckFailure
{
    QString message;
    TStorageField field;
    int col = 0;
    int row = 0; // index into the grid's data rows
};

// The first setting the object cannot be created or changed with, or none.
std::optional<TStorageCheckFailure> CheckStorage(const TStorageState& state);

// True when the change from `saved` to `current` cannot be made by ALTER: the object has to
// be dropped and created again.
bool StorageNeedsCreate(const TStorageState& saved, const TStorageState& current);
