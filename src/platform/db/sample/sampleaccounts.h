#pragma once

// The password rules of a user's profile, applied as the user logs on: failed attempts lock
// the account for a time, and a password older than its lifetime (and grace time) expires.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace sample {

namespace instance {
class InstanceRegistry;
} // namespace instance

// One logon attempt of an existing user with a password that `matches` or not, at `now` (the
// database clock): an account whose timed lock has run out opens again; a wrong password
// counts against FAILED_LOGIN_ATTEMPTS and locks the account (LOCKED(TIMED)) at the limit; a
// right one clears the count and expires a password past PASSWORD_LIFE_TIME plus
// PASSWORD_GRACE_TIME (counted from when CREATE or ALTER USER set it). Returns the account status after the
// attempt. Runs its own write transaction on `db`, which has none open; it never waits for
// another session's transaction: while one holds the file, the new state waits in the
// instance registry, counts for every later logon of any process, and is written by the
// first logon of the account or the first new write transaction that finds the file free (a
// full registry makes it wait up to `lockTimeoutMs`).
QString ApplyLogonRules(sqlite3* db, instance::InstanceRegistry& registry, const QString& user, bool matches,
                        const QString& status, const QDateTime& now, int lockTimeoutMs);
// Writes the logon states waiting in the registry, before a session's write transaction, in
// one of their own on `db` (which has none open) that never waits: those attempts came first.
void WritePendingAccounts(sqlite3* db, instance::InstanceRegistry& registry);

} // namespace sample
