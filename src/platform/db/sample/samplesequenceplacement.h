#pragma once

// Where a statement may name SEQUENCE.NEXTVAL and CURRVAL: the select list of a top-level
// query (no DISTINCT, GROUP BY, ORDER BY or set operator), the VALUES or the query of an
// INSERT and the SET of an UPDATE. Anywhere else Oracle refuses the statement with ORA-02287.

#include "platform/db/sample/samplesql.h"

namespace sample {

// Throws ORA-02287 (at the sequence's position) when the statement names a sequence value
// where Oracle does not take it.
void CheckSequencePlacement(const Statement& statement);
// The same for the query of a view, which takes no sequence value anywhere.
void CheckNoSequenceValue(const Select& query);
// Whether an expression names a sequence value (a column DEFAULT before 12.1 may not).
bool NamesSequenceValue(const Expr& e);

} // namespace sample
