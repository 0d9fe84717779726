#pragma once

// Small builders of storage frame states for the check, re-create and DDL tests.

#include "editors/table/rstoragemodel.h"
#include "support/qstringprint.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <ostream>
#include <utility>

// A partition row: name and bound, then the other cells by column.
inline TStoragePartRow PartRow(int tag, const QString& name, const QString& bound = QString(),
                               std::initializer_list<std::pair<int, QString>> cells = {})
{
    TStoragePartRow row;
    row.tag = tag;
    row.cells = QStringList(StoragePartCol::Count, QString());
    row.cells[StoragePartCol::Name] = name;
    row.cells[StoragePartCol::Bound] = bound;
    for (const auto& [col, text] : cells)
        row.cells[col] = text;
    return row;
}

inline TStoragePartRow SubRow(int tag, const QString& partition, const QString& name,
                              const QString& bound = QString(), const QString& tablespace = QString())
{
    TStoragePartRow row;
    row.tag = tag;
    row.cells = QStringList(StorageSubCol::Count, QString());
    row.cells[StorageSubCol::Partition] = partition;
    row.cells[StorageSubCol::Name] = name;
    row.cells[StorageSubCol::Bound] = bound;
    row.cells[StorageSubCol::Tablespace] = tablespace;
    return row;
}

inline TStoragePartRow EmptyPartRow()
{
    return PartRow(0, QString());
}

inline TStoragePartRow EmptySubRow()
{
    return SubRow(0, QString(), QString());
}

inline GTIMPTObjInf InMemory(bool used, const QString& sql = QString(), bool changed = false)
{
    GTIMPTObjInf record;
    record.bChanged = changed;
    record.tIMPTInf.bUsed = used;
    record.tIMPTInf.sSQL = sql;
    return record;
}

// A partitioned state of the kind with the rows given (the trailing empty row is added).
inline TStorageState PartitionedState(TStorageType kind, const QString& key,
                                      std::vector<TStoragePartRow> rows, const QString& subKey = QString(),
                                      std::vector<TStoragePartRow> subRows = {})
{
    TStorageState state;
    state.kindCaption = StorageTypeCaption(kind);
    state.page = TStoragePage::tabPartition;
    state.partItem = key;
    state.partitions = std::move(rows);
    state.partitions.push_back(EmptyPartRow());
    state.subPartItem = subKey;
    state.subPartitions = std::move(subRows);
    state.subPartitions.push_back(EmptySubRow());
    return state;
}

inline TStorageState DefaultState()
{
    TStorageState state;
    state.kindCaption = StorageTypeCaption(ptNormal);
    state.page = TStoragePage::tabDefault;
    return state;
}
