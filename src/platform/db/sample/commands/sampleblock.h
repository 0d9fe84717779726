#pragma once

// Anonymous PL/SQL blocks made of DBMS_OUTPUT calls (ENABLE, DISABLE, PUT, PUT_LINE,
// NEW_LINE, GET_LINE) and NULL, as the SQL window sends them before stored programs can
// run, the LOB append block of older servers (samplelobblock.h) and the cursor loop that
// fills a table from a query (samplecursorloopblock.h). A call of a package the
// database lacks (DBMS_DEBUG; RDSADMIN off RDS) fails as on the server, with ORA-06550 and
// PLS-00201; anything else in a block with ORA-03001.

#include "platform/db/sample/samplesession.h"

namespace sample {

bool IsAnonymousBlock(const QString& sql);
// Parse errors of the block, as the server reports them when it compiles it.
void CheckAnonymousBlock(SampleSession& session, const QString& sql);
// Out binds (GET_LINE's line and status) come back in the result.
void RunAnonymousBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result);

} // namespace sample
