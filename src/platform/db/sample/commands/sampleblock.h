#pragma once

// Anonymous PL/SQL blocks, every one run by the PL/SQL interpreter (plsql/plsqlinterpreter.h).

#include "platform/db/sample/samplesession.h"

namespace sample {

bool IsAnonymousBlock(const QString& sql);
// Parse errors of the block, as the server reports them when it compiles it.
void CheckAnonymousBlock(SampleSession& session, const QString& sql);
// Out binds (GET_LINE's line and status) come back in the result.
void RunAnonymousBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result);

} // namespace sample
