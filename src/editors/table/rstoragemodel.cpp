#include "editors/table/rstoragemodel.h"

#include "common/qzsqlclause.h"

const char* const StorageTypeCaptions[kStorageTypeCount] = {
    "標準",
    "レンジパーティション",
    "リストパーティション",
    "ハッシュパーティション",
    "レンジ・レンジパーティション",
    "レンジ・リストパーティション",
    "レンジ・ハッシュパーティション",
    "リスト・レンジパーティション",
    "リスト・リストパーティション",
    "リスト・ハッシュパーティション",
    "ローカルパーティション",
    "クラスタ",
    "一時表",
    "索引構成表",
};

const char* const InMemoryUsedText = "使用";
const char* const InMemoryUnusedText = "未使用";

QString StorageTypeCaption(TStorageType type)
{
    return QString::fromUtf8(StorageTypeCaptions[type]);
}

TStorageType StorageTypeOfCaption(const QString& caption)
{
    for (int i = 0; i < kStorageTypeCount; ++i)
        if (caption == QString::fromUtf8(StorageTypeCaptions[i]))
            return static_cast<TStorageType>(i);
    return ptNormal;
}

TStorageType StorageTypeOfPartitioning(const QString& partitioningType, const QString& subpartitioningType)
{
    const QString part = partitioningType.trimmed().toUpper();
    const QString sub = subpartitioningType.trimmed().toUpper();
    if (part == QLatin1String("RANGE")) {
        if (sub == QLatin1String("RANGE"))
            return ptRangeRange;
        if (sub == QLatin1String("LIST"))
            return ptRangeList;
        if (sub == QLatin1String("HASH"))
            return ptRangeHash;
        return ptRange;
    }
    if (part == QLatin1String("LIST")) {
        if (sub == QLatin1String("RANGE"))
            return ptListRange;
        if (sub == QLatin1String("LIST"))
            return ptListList;
        if (sub == QLatin1String("HASH"))
            return ptListHash;
        return ptList;
    }
    if (part == QLatin1String("HASH"))
        return ptHash;
    return ptNormal;
}

bool IsSimplePartitioned(TStorageType type)
{
    return type == ptRange || type == ptList || type == ptHash;
}

bool IsComposite(TStorageType type)
{
    return type >= ptRangeRange && type <= ptListHash;
}

bool IsPartitioned(TStorageType type)
{
    return type >= ptRange && type <= ptListHash;
}

bool IsRangeMethod(TStorageType type)
{
    return type == ptRange || type == ptRangeRange || type == ptRangeList || type == ptRangeHash;
}

bool IsListMethod(TStorageType type)
{
    return type == ptList || type == ptListRange || type == ptListList || type == ptListHash;
}

// ---------------------------------------------------------------------------------------
// Sizes

namespace {

int UnitPower(const QString& unit)
{
    if (unit == QLatin1String("TB"))
        return 4;
    if (unit == QLatin1String("GB"))
        return 3;
    if (unit == QLatin1String("MB"))
        return 2;
    if (unit == QLatin1String("KB"))
        return 1;
    return 0;
}

} // namespace

QString TStorageSize::UnitLetter() const
{
    return SizeClauseLetter(unit);
}

std::optional<qint64> TStorageSize::Bytes() const
{
    bool ok = false;
    const qint64 number = value.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 bytes = number;
    for (int i = UnitPower(unit); i > 0; --i)
        bytes *= 1024;
    return bytes;
}

bool TStorageSize::SameAs(const TStorageSize& other) const
{
    if (IsNull() || other.IsNull())
        return IsNull() == other.IsNull();
    const auto mine = Bytes();
    const auto theirs = other.Bytes();
    if (mine && theirs)
        return *mine == *theirs;
    return value.trimmed() == other.value.trimmed() && unit == other.unit;
}

// ---------------------------------------------------------------------------------------
// Rows

bool TStoragePartRow::IsBlank() const
{
    for (const QString& cell : cells)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

bool GridRowsChanged(const std::vector<TStoragePartRow>& saved, const std::vector<TStoragePartRow>& current)
{
    if (saved.size() != current.size())
        return true;
    for (size_t i = 0; i < saved.size(); ++i) {
        const int columns = std::max(saved[i].cells.size(), current[i].cells.size());
        for (int c = 0; c < columns; ++c)
            if (saved[i].Cell(c) != current[i].Cell(c))
                return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// Check

namespace {

bool AnyCellFrom(const TStoragePartRow& row, int firstCol)
{
    for (int c = firstCol; c < row.cells.size(); ++c)
        if (!row.IsCellBlank(c))
            return true;
    return false;
}

TStorageCheckFailure Failure(const char* message, TStorageField field, int col = 0, int row = 0)
{
    return {QString::fromUtf8(message), field, col, row};
}

std::optional<TStorageCheckFailure> CheckPartitionPage(const TStorageState& state)
{
    const TStorageType kind = state.Kind();
    if (state.partItem.trimmed().isEmpty())
        return Failure("パーティション列名を指定して下さい。", TStorageField::txtPartItem);
    bool named = false;
    for (int r = 0; r < static_cast<int>(state.partitions.size()); ++r) {
        const TStoragePartRow& row = state.partitions[r];
        if (row.IsCellBlank(StoragePartCol::Name)) {
            if (AnyCellFrom(row, StoragePartCol::Name + 1))
                return Failure("パーティション名を指定して下さい。", TStorageField::grdPartition,
                               StoragePartCol::Name, r);
            continue;
        }
        named = true;
        if ((kind == ptRange || kind == ptList) && row.IsCellBlank(StoragePartCol::Bound))
            return Failure(kind == ptRange ? "上限値を指定して下さい。" : "値リストを指定して下さい。",
                           TStorageField::grdPartition, StoragePartCol::Bound, r);
    }
    if (!named)
        return Failure("パーティションを１つ以上指定して下さい。", TStorageField::grdPartition);
    if (!IsComposite(kind))
        return std::nullopt;
    if (state.subPartItem.trimmed().isEmpty())
        return Failure("サブパーティション列名を指定して下さい。", TStorageField::txtSubPartItem);
    const bool bounded =
        kind == ptRangeRange || kind == ptRangeList || kind == ptListRange || kind == ptListList;
    const bool rangeSub = kind == ptRangeRange || kind == ptListRange;
    for (int r = 0; r < static_cast<int>(state.subPartitions.size()); ++r) {
        const TStoragePartRow& row = state.subPartitions[r];
        if (row.IsCellBlank(StorageSubCol::Partition)) {
            if (AnyCellFrom(row, StorageSubCol::Partition + 1))
                return Failure("パーティション名を指定して下さい。", TStorageField::grdSubPartition,
                               StorageSubCol::Partition, r);
            continue;
        }
        if (row.IsCellBlank(StorageSubCol::Name)) {
            if (AnyCellFrom(row, StorageSubCol::Name + 1))
                return Failure("サブパーティション名を指定して下さい。", TStorageField::grdSubPartition,
                               StorageSubCol::Name, r);
            continue;
        }
        if (bounded && row.IsCellBlank(StorageSubCol::Bound))
            return Failure(rangeSub ? "上限値を指定して下さい。" : "値リストを指定して下さい。",
                           TStorageField::grdSubPartition, StorageSubCol::Bound, r);
    }
    return std::nullopt;
}

} // namespace

std::optional<TStorageCheckFailure> CheckStorage(const TStorageState& state)
{
    switch (state.page) {
    case TStoragePage::tabPartition:
        return CheckPartitionPage(state);
    case TStoragePage::tabCluster:
        if (state.cluster.trimmed().isEmpty())
            return Failure("クラスタを指定して下さい。", TStorageField::cmbCluster);
        return std::nullopt;
    case TStoragePage::tabDefault:
        if (state.Kind() == ptIndexOrganized && state.visible.pctThreshold &&
            !state.pctThreshold.trimmed().isEmpty()) {
            bool ok = false;
            const double value = state.pctThreshold.trimmed().toDouble(&ok);
            if (!ok || value < 1 || value > 50)
                return Failure("しきい値は1～50%の範囲で指定して下さい。", TStorageField::txtPctThreshold);
        }
        return std::nullopt;
    case TStoragePage::tabTemporary:
        return std::nullopt;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// IsCreate

namespace {

bool OverflowChanged(const TStorageSegment& a, const TStorageSegment& b)
{
    return a.tablespace != b.tablespace || a.pctFree != b.pctFree || a.pctUsed != b.pctUsed ||
           a.trnInit != b.trnInit || a.trnMax != b.trnMax || !a.initial.SameAs(b.initial) ||
           !a.next.SameAs(b.next) || a.pctIncrease != b.pctIncrease || a.minExtents != b.minExtents ||
           a.maxExtents != b.maxExtents || a.freeLists != b.freeLists ||
           a.freeListGroups != b.freeListGroups || a.bufferPool != b.bufferPool;
}

// Existing rows (tag not 0) must keep their order and the cells that ALTER cannot change;
// a row added anywhere is fine. The walk covers the data rows without the trailing one.
bool ExistingRowsDisturbed(const std::vector<TStoragePartRow>& saved,
                           const std::vector<TStoragePartRow>& current, std::initializer_list<int> fixedCols)
{
    int seen = 0;
    for (size_t r = 0; r + 1 < current.size(); ++r) {
        const TStoragePartRow& row = current[r];
        if (row.tag == 0)
            continue;
        if (row.tag != seen + 1)
            return true;
        for (int col : fixedCols) {
            const QString before = r < saved.size() ? saved[r].Cell(col) : QString();
            if (row.Cell(col) != before)
                return true;
        }
        ++seen;
    }
    return seen < static_cast<int>(saved.size()) - 1;
}

} // namespace

bool StorageNeedsCreate(const TStorageState& saved, const TStorageState& current)
{
    const TStorageSegment& s = saved.segment;
    const TStorageSegment& c = current.segment;
    if (saved.kindCaption != current.kindCaption || s.tablespace != c.tablespace ||
        !s.initial.SameAs(c.initial) || s.minExtents != c.minExtents || s.freeLists != c.freeLists ||
        s.freeListGroups != c.freeListGroups || saved.partItem != current.partItem ||
        saved.cluster != current.cluster || saved.subPartItem != current.subPartItem ||
        saved.onCommitTransaction != current.onCommitTransaction ||
        saved.onCommitSession != current.onCommitSession || saved.mapping != current.mapping ||
        saved.overflow != current.overflow || saved.pctThreshold != current.pctThreshold ||
        OverflowChanged(saved.overflowSegment, current.overflowSegment))
        return true;
    if (GridRowsChanged(saved.partitions, current.partitions) &&
        ExistingRowsDisturbed(saved.partitions, current.partitions, {StoragePartCol::Bound}))
        return true;
    // Both grids are looked at: a subpartition removed while a partition was added cannot be
    // made by ALTER either.
    if (GridRowsChanged(saved.subPartitions, current.subPartitions)) {
        if (current.subPartitions.size() < 2)
            return saved.subPartitions.size() > 1;
        return ExistingRowsDisturbed(saved.subPartitions, current.subPartitions,
                                     {StorageSubCol::Partition, StorageSubCol::Bound});
    }
    return false;
}
