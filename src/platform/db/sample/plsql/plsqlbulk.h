#pragma once

// What the last FORALL of a run left: SQL%BULK_ROWCOUNT and SQL%BULK_EXCEPTIONS.

#include "platform/db/sample/plsql/plsqlvalue.h"

#include <map>
#include <vector>

namespace sample::plsql {

struct BulkResults
{
    struct Failure
    {
        qint64 iteration = 0; // 1 for the first iteration run
        int code = 0;         // the Oracle error number, positive
    };
    std::map<qint64, qint64> rowCounts; // by the FORALL's index
    std::vector<Failure> failures;

    // SQL%BULK_ROWCOUNT: an index-by table of the rows each execution affected.
    Value rowCountTable() const;
    // SQL%BULK_EXCEPTIONS: records (ERROR_INDEX, ERROR_CODE) from 1 on.
    Value exceptionTable() const;
    static const TypeP& rowCountType();
    static const TypeP& exceptionType();
};

} // namespace sample::plsql
