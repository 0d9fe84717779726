#pragma once

#include "editors/table/inmemoryratio.h"

#include <QList>
#include <QString>

#include <stdexcept>

// The estimate of how much of the In-Memory column store a table or materialized view takes,
// from the rows of the In-Memory frame's column grid and the estimate's inputs. Kept apart
// from the frame so the arithmetic can be checked without a window or a database.

// One column as the grid shows it: the use mark, the compression, the type and size texts.
struct TImEstimateColumn
{
    QString sUse;
    QString sComp;
    QString sType;
    QString sSize;
};

struct TImEstimateInput
{
    QList<TImEstimateColumn> Columns;
    bool bColumnLevel = false;  // column-level settings on: unchecked columns take no bytes
    QString sTableComp;         // the object-level compression text
    double eDataLenPercent = 0; // how full character values are, in percent of their length
    QString sRecCount;          // the assumed row count as typed
    qint64 nBlockSize = 8192;
    int nPctFree = 0;
    int nIniTrans = 0;
};

// The estimate cannot be made from its input (a row count that is not a whole number, a block
// without usable space).
class EImEstimateError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The bytes one row's columns take in the store.
qint64 GetColumnBytes(const TImEstimateInput& input, const TAryCompInfo& table);
// The estimated size in bytes; raises EImEstimateError when it cannot be made.
qint64 CalcImSize(const TImEstimateInput& input, const TAryCompInfo& table);
// The size text the frame shows for an estimate: small sizes are shown as the store's
// smallest allocations (1.12MB, 2.19MB, 4.25MB), larger ones through FormatImSize.
QString ImEstimateText(qint64 bytes);
