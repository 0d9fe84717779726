#pragma once

// Stored triggers: CREATE [OR REPLACE] TRIGGER keeps the source and the ALL_TRIGGERS and
// ALL_TRIGGER_COLS rows, checks what the header names (table, columns, WHEN and :NEW/:OLD
// on row triggers only) and compiles the action: bad :NEW/:OLD fields and the errors of its
// code are compile errors (the trigger is stored INVALID).

#include <QString>

struct sqlite3;

namespace sample {

class SampleSession;

namespace ddl {
class Cursor;
}

void CreateTrigger(SampleSession& session, const QString& sql);

// ALTER TRIGGER ... COMPILE: built again from the stored source in the DDL under way.
void RecompileTrigger(SampleSession& session, sqlite3* db, qint64 objectId, const QString& owner);

// ALTER TRIGGER [schema.]name ENABLE | DISABLE | RENAME TO new (after the word TRIGGER).
void AlterTrigger(SampleSession& session, ddl::Cursor& c);

// ALTER TABLE ... ENABLE | DISABLE ALL TRIGGERS.
void SetTableTriggersStatus(sqlite3* db, qint64 tableId, bool enabled);

} // namespace sample
