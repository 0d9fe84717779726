#pragma once

// ALTER SYSTEM and ALTER DATABASE statements that act on the instance: KILL SESSION,
// DISCONNECT SESSION, SET and RESET of parameters, SWITCH LOGFILE, ADD and DROP LOGFILE.

#include <QString>

namespace sample {

class SampleSession;

// Whether a statement is one of these forms (by its first words).
bool IsInstanceAlterSystem(const QString& sql);
// Parses the statement and checks the right to run it (Oracle's errors).
void CheckInstanceAlterSystem(SampleSession& session, const QString& sql);
void ExecuteInstanceAlterSystem(SampleSession& session, const QString& sql);
// RDSADMIN.RDSADMIN_UTIL.KILL of a managed instance: the kill its master user may ask for.
void KillSessionOnManagedInstance(SampleSession& session, int sid, int serial);

} // namespace sample
