#pragma once

// The online redo log groups of the sample instance (V$LOG, V$LOGFILE): kept in the catalog so
// that every process on the file sees them; ALTER SYSTEM SWITCH LOGFILE and ALTER DATABASE
// ADD / DROP LOGFILE change them.

#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;

namespace sample {

class SampleSession;

struct LogGroup
{
    int group = 0;
    int thread = 1;
    qint64 sequence = 0;
    qint64 bytes = 0;
    QString status; // CURRENT, ACTIVE, INACTIVE, UNUSED
    qint64 firstChange = 0;
    QString firstTime; // database time, "YYYY-MM-DD HH24:MI:SS"; empty for an unused group
    QStringList members;
};

// The groups as the catalog on `db` holds them (the seed's three groups when none were changed).
std::vector<LogGroup> ReadRedoLogs(sqlite3* db);

// Runs ALTER SYSTEM SWITCH LOGFILE or ALTER DATABASE ADD / DROP LOGFILE [MEMBER] (already
// checked for the right to run it). `tokens` start after ALTER SYSTEM or ALTER DATABASE.
bool IsRedoLogStatement(const QString& sql);
void CheckRedoLogStatement(const QString& sql);
void ExecuteRedoLogStatement(SampleSession& session, const QString& sql);
// RDSADMIN.RDSADMIN_UTIL.ADD_LOGFILE(bytes), DROP_LOGFILE(group) and SWITCH_LOGFILE on RDS: the
// procedures pick the file (a new group after the highest) and need no ALTER DATABASE right.
// False when `procedure` is none of them.
bool ExecuteRdsLogfileCall(SampleSession& session, const QString& procedure, const QList<qint64>& arguments);

} // namespace sample
