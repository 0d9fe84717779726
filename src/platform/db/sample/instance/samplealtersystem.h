#pragma once

// ALTER SYSTEM statements that act on the instance's sessions: KILL SESSION and DISCONNECT
// SESSION.

#include <QString>

namespace sample {

class SampleSession;

// Whether a statement is one of these forms (by its first words).
bool IsInstanceAlterSystem(const QString& sql);
// Parses the statement and checks the right to run it (Oracle's errors).
void CheckInstanceAlterSystem(SampleSession& session, const QString& sql);
void ExecuteInstanceAlterSystem(SampleSession& session, const QString& sql);

} // namespace sample
