#pragma once

// The block that fills a table with one row per row of a query, matched as a fixed shape
// (blanks and case aside):
//   DECLARE CURSOR c IS <query>;
//   BEGIN FOR r IN c LOOP [BEGIN] INSERT INTO <table> [(<columns>)] VALUES(<values>); [END;]
//   END LOOP; END;
// where the values name the cursor's columns as r.<column>. Without an exception handler the
// loop adds every row or, on the first error, none; it runs as the one statement
// INSERT INTO <table> [(<columns>)] SELECT <values> FROM (<query>), so that names,
// privileges, constraints and the transaction apply as to any statement.

#include "platform/db/sample/samplesession.h"

namespace sample {

bool IsCursorInsertLoopBlock(const QString& sql);
void RunCursorInsertLoopBlock(SampleSession& session, const QString& sql,
                              const std::vector<qzdb::BindVariable>& binds, int row);

} // namespace sample
