#pragma once

// Triggers that fire: DML on a table with enabled triggers runs row by row, its statement
// triggers around the statement and its row triggers around each row's write.

#include "platform/db/sample/samplesession.h"

#include <vector>

namespace sample::plsql {

struct Unit;

// What a trigger's action runs with: the rows as records under their REFERENCING names
// (none for a statement trigger) and the event. A BEFORE ROW action's changes to the new
// row come back in `newValues`; a WHEN condition's result in `when`.
struct TriggerAction
{
    QString trigger; // OWNER.NAME, as the error stack names it
    QString newName, oldName;
    std::vector<qzdb::ColumnInfo> columns;
    std::vector<QVariant> newValues, oldValues;
    bool inserting = false, updating = false, deleting = false;
    QStringList updatedColumns; // an UPDATE's SET columns, for UPDATING('col')
    bool when = false;
    int lineOffset = 0; // the trigger's stored lines above its block, for the debugger's lines
};

// ":NEW.x" becomes "NEW .x": the row records are variables of the action's outermost scope,
// each starting where its colon did, and every other offset stays where the source has it.
QString WithoutRecordColons(const QString& body, const QStringList& records);

// While it lives, the table of a DML statement is mutating to the PL/SQL the statement runs
// (its row triggers and the functions it calls): what reads or changes the table fails with
// ORA-04091. A single-row INSERT ... VALUES leaves it readable.
class MutatingScope
{
public:
    MutatingScope(SampleSession& session, const Translation& translation);
    ~MutatingScope();
    MutatingScope(const MutatingScope&) = delete;
    MutatingScope& operator=(const MutatingScope&) = delete;

private:
    SampleSession& m_session;
    bool m_pushed = false;
};

// Runs a trigger's action, parsed as a block (a WHEN condition is a block that sets SYS$WHEN).
// Errors leave with the trigger's ORA-06512 line and ORA-04088.
void RunTrigger(SampleSession& session, const Unit& unit, TriggerAction& action);

// The table's enabled triggers made invalid by a change of what they use compile again
// before its DML starts (outside the statement: a failing statement keeps what the compile
// found); one that does not compile stays invalid and fails when it should fire.
void RecompileInvalidTriggers(SampleSession& session, qint64 tableId);

// Runs an INSERT, UPDATE or DELETE whose translation has `triggerRows`, inside the statement's
// savepoint; the rows changed go to `result`. Throws the statement's error.
void RunTriggeredDml(SampleSession& session, const Translation& translation,
                     const std::vector<qzdb::BindVariable>& binds, int row, SampleSession::Result& result);

} // namespace sample::plsql
