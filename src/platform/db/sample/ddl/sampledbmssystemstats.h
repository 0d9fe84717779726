#pragma once

// DBMS_STATS's system statistics (SYS.AUX_STATS$): gathered over a workload between START
// and STOP from the instance's counters, or without one (NOWORKLOAD); deleted back to the
// defaults. Kept in SYS$CONFIG under "AUXSTATS:<SNAME>:<PNAME>"; a missing entry reads as
// the default.

#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace sample {

class SampleSession;

namespace ddl {

// One parameter of AUX_STATS$ as a new database holds it: PVAL1, or PVAL2 for the text ones.
struct AuxStat
{
    const char* sname;
    const char* pname;
    const char* value; // SQL text of the default (NULL, a number or a literal)
    bool text;         // the value is PVAL2
};
const std::vector<AuxStat>& AuxStatDefaults();

// GATHER_SYSTEM_STATS and DELETE_SYSTEM_STATS; false when the arguments do not fit.
bool CallSystemStats(SampleSession& session, const QString& procedure,
                     const std::vector<std::pair<QString, QVariant>>& args);

} // namespace ddl
} // namespace sample
