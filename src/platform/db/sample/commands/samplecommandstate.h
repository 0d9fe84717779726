#pragma once

// What a session keeps for the statements it runs itself: its savepoints, its DBMS_OUTPUT
// buffer and how to make its plan table.

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace sample {

namespace plsql {
class SessionState;
class TriggerCache;
} // namespace plsql

struct SessionCommandState
{
    struct Savepoint
    {
        QString name;
        // Taken inside the SQLite transaction; one taken before the first write is kept by
        // name only (rolling back to it ends the transaction).
        bool inTransaction = false;
        quint64 lockMark = 0; // RowLockLedger::mark() when taken
    };
    std::vector<Savepoint> savepoints;

    struct Output
    {
        bool enabled = false;
        qint64 limit = 20000; // bytes; 0 = unlimited
        qint64 used = 0;
        qint64 held = 0; // what the lines take in memory: counted in the session's PL/SQL total
        QStringList lines;
        QString partial; // PUT without NEW_LINE yet
    };
    Output output;

    // The statement that makes the session's own plan table, read from the catalog once.
    QString planTableDdl;
    bool planTableLooked = false;

    // The global temporary tables (ON COMMIT DELETE ROWS) whose rows end with the transaction.
    QSet<qint64> transactionTemporaryTables;

    // The catalog epoch the session's table of view dependencies was filled at (0: never).
    quint64 viewDependencyEpoch = 0;

    // PL/SQL: package state and the parsed units and blocks.
    std::shared_ptr<plsql::SessionState> plsql;
    // The triggers of the tables it writes, parsed.
    std::shared_ptr<plsql::TriggerCache> triggers;
};

} // namespace sample
