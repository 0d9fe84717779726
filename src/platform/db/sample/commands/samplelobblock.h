#pragma once

// The block older servers are sent to append a piece to a LOB column, matched as a fixed
// shape (blanks and case aside):
//   DECLARE LEN INTEGER := :a; BUFFER <type> := :b; CLOB_COL <lob type>;
//   BEGIN SELECT <column> INTO CLOB_COL FROM <table> WHERE ROWID = :c FOR UPDATE NOWAIT;
//   DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER); END;
// The row is locked and read through the table's own SELECT and written back through its own
// UPDATE, so that names, privileges and the transaction apply as to any statement.

#include "platform/db/sample/samplesession.h"

namespace sample {

bool IsLobAppendBlock(const QString& sql);
void RunLobAppendBlock(SampleSession& session, const QString& sql,
                       const std::vector<qzdb::BindVariable>& binds, int row);

} // namespace sample
