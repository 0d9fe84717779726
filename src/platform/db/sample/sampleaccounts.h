#pragma once

// The password rules of a user's profile, applied as the user logs on: failed attempts lock
// the account for a time, and a password older than its lifetime (and grace time) expires.

#include <QDateTime>
#include <QString>

struct sqlite3;

namespace sample {

// One logon attempt of an existing user with a password that `matches` or not, at `now` (the
// database clock): an account whose timed lock has run out opens again; a wrong password
// counts against FAILED_LOGIN_ATTEMPTS and locks the account (LOCKED(TIMED)) at the limit; a
// right one clears the count and expires a password past PASSWORD_LIFE_TIME plus
// PASSWORD_GRACE_TIME (counted from when CREATE or ALTER USER set it). Returns the account status after the
// attempt. Runs its own write transaction on `db`, which has none open.
QString ApplyLogonRules(sqlite3* db, const QString& user, bool matches, const QString& status,
                        const QDateTime& now, int lockTimeoutMs);

} // namespace sample
