#pragma once

// Index fragmentation: the share of deleted leaf rows that validating an index's structure
// finds, the way the object list keeps and shows it, and the statements that rebuild an index
// whole or part by part.

#include <QString>
#include <QStringList>

#include <optional>

// The share of deleted leaf rows, truncated (not rounded) to two decimals: 29 of 100 gives
// 0.29, 1299 of 10000 gives 0.12. An index without leaf rows has none.
double FragmentRatio(double deletedLeafRows, double leafRows);

// The ratio as the list keeps it: its shortest decimal form with the process's decimal
// separator ("0.25"), and back; nothing for a text that is no number (a row whose index could
// not be measured).
QString FragmentRatioText(double ratio);
std::optional<double> ReadFragmentRatio(const QString& text);

// The percentage drawn beside the bar, and whether the bar is drawn in the warning colour:
// from `threshold` percent on.
int FragmentPercent(double ratio);
bool FragmentAtThreshold(double ratio, int threshold);

// How an index is rebuilt, by the partitioning types of the index (as the dictionary writes
// them; blanks and letter case do not matter): 0 as a whole, 1 to 3 partition by partition,
// 4 to 9 subpartition by subpartition.
int PartitionKind(const QString& partitioningType, const QString& subpartitioningType);
inline bool RebuiltByPartition(int kind)
{
    return kind >= 1 && kind <= 3;
}
inline bool RebuiltBySubpartition(int kind)
{
    return kind >= 4 && kind <= 9;
}

// The statements that rebuild one index, each followed by a line "/": the whole index, or
// each named (sub)partition of it in the order given. Names are quoted as needed; `online`
// adds " ONLINE" (after "REBUILD " for a whole index, so two blanks stand before it).
QStringList IndexRebuildStatements(const QString& owner, const QString& name, int kind,
                                   const QStringList& partitions, const QStringList& subpartitions,
                                   bool online);
