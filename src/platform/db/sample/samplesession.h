#pragma once

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/commands/samplecommandstate.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplerowlocks.h"
#include "platform/db/sample/samplesessiontext.h"
#include "platform/db/sample/sampletranslator.h"

#include <QByteArray>
#include <QHash>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sample {

class SampleCursor;
class RowWatch;
namespace instance {
class SessionPresence;
}

// One logon: its own SQLite connection, user, SID, NLS settings and transaction.
// Oracle's transaction model: nothing commits on its own; DML stays pending until COMMIT
// or ROLLBACK; DDL commits pending work first and then itself.
class SampleSession
{
public:
    SampleSession(std::shared_ptr<SampleDatabase> database, const LogonInfo& logon);
    ~SampleSession();
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    SampleDatabase& database() { return *m_database; }
    SessionContext& context() { return m_context; }
    sqlite3* connection() { return m_db; }
    // Its V$SESSTAT counters, moved by its calls.
    SessionStatistics::Counters& counters() { return *m_counters; }

    struct Result
    {
        std::vector<qzdb::ColumnInfo> columns;
        std::vector<std::vector<QVariant>> rows;
        qint64 rowsAffected = 0;
        std::vector<std::pair<QString, QVariant>> outValues; // out binds by name
        qzdb::ServerWarning warning;                         // a unit compiled with errors (ORA-24344)
    };

    // Parses, resolves and emits once per text (and schema and catalog state).
    std::shared_ptr<const Translation> translate(const QString& sql);
    // The same, for a caller that keeps the text between runs: while `held` is still valid
    // its entry serves without a lookup; otherwise `held` is refilled.
    std::shared_ptr<SessionText> translate(const QString& sql, HeldText& held);

    // Runs one statement with the values of execution row `row` of the binds. A query's
    // rows are all read into the result. `textBytes`: the text's UTF-8 size when the caller
    // keeps it (SessionText::textBytes), else it is measured.
    void execute(const QString& sql, const Translation& translation,
                 const std::vector<qzdb::BindVariable>& binds, int row, Result& result,
                 qint64 textBytes = -1);

    // Whether a DML statement is one SQLite step writing one row (INSERT ... VALUES into a table
    // without row triggers, RETURNING or PL/SQL calls): SQLite undoes it when the step fails.
    static bool stepIsStatement(const Translation& translation);
    // Whether executeArray takes the statement: DML without triggers, RETURNING or PL/SQL calls.
    static bool executesArray(const Translation& translation);
    // Array execution of such DML as one call: the statement is begun once and its rows run
    // inside one statement-level savepoint. `rowCounts` gets each row's count. A failing row
    // throws its error (its row index set) with the rows before it done and its own work undone.
    void executeArray(const QString& sql, const Translation& translation,
                      const std::vector<qzdb::BindVariable>& binds, int rows, std::vector<qint64>& rowCounts);

    // A row's bind value converted to its column's type once, then bound to each step.
    struct BoundValue
    {
        enum Kind { Null, Integer, Real, Text, Blob } kind = Null;
        qint64 integer = 0;
        double real = 0;
        QByteArray bytes;       // UTF-8 text or raw bytes
        bool nulInside = false; // a text holding U+0000 is bound by its size
    };

    // Opens a query (the first row is read at once, so that its errors come here); the
    // cursor reads the rest as it is fetched.
    std::unique_ptr<SampleCursor> open(const QString& sql, std::shared_ptr<const Translation> translation,
                                       const std::vector<qzdb::BindVariable>& binds);
    // The same for a text of the session's cache: its idle SQLite statement serves.
    std::unique_ptr<SampleCursor> open(const QString& sql, const std::shared_ptr<SessionText>& text,
                                       const std::vector<qzdb::BindVariable>& binds);

    void commit();
    void rollback();
    // A failed statement that began the transaction takes it back; the savepoints taken before
    // it began (a running block's undo point) still name that state and stay.
    void rollbackStartedTransaction();
    bool inTransaction() const { return m_inTransaction; }
    // The rows its transaction locked, for the LOB locators of those rows.
    RowLockLedger& rowLocks() { return m_rowLocks; }
    // Stops the statement running now (from any thread): its next step fails with
    // ORA-01013. Only that call: one that has not reached a step when it ends leaves the
    // request to be dropped by the next call's beginCall(), and a result left open on the
    // session reads on.
    void interrupt() { m_breakRequested.store(true, std::memory_order_relaxed); }
    void beginCall()
    {
        m_breakRequested.store(false, std::memory_order_relaxed);
        m_callBroken = false;
    }
    // For the PL/SQL interpreter, between its statements: whether the call has been broken.
    // Once it has, it stays so until the call ends, so that no exception handler of the
    // block goes on with it.
    bool callBroken()
    {
        if (m_breakRequested.load(std::memory_order_relaxed) && m_breakRequested.exchange(false))
            m_callBroken = true;
        return m_callBroken;
    }

    // Marks the session as ended from outside (its next call fails with ORA-00028 and its
    // transaction is rolled back).
    void kill();
    bool killed() const;
    // The error of a call of a killed session: ORA-00028 for the first, which rolls its work
    // back and takes it out of V$SESSION, ORA-01012 for the later ones.
    EDatabaseError killedError();
    // The call the driver made has ended (V$SESSION shows the session idle; a session killed
    // while the call ran gives its work up now).
    void endCall();
    // Held by the driver for each of its calls, so that a kill coming from another thread
    // rolls an idle session's work back at once and leaves a busy one's to the call's end.
    std::unique_lock<std::recursive_mutex> guardCall()
    {
        m_callsGuarded = true;
        return std::unique_lock(m_callMutex);
    }
    // The coming call runs a statement the driver has run before: its cursor is not parsed
    // again.
    void nextCallReexecutes() { m_reexecute = true; }
    // What the session shows of itself to every process on the database.
    instance::SessionPresence& presence() { return *m_presence; }
    // Its slot in the database's registry of sessions (null when every slot was taken).
    instance::SessionSlot* slot() const { return m_slot; }

    // SAVEPOINT and ROLLBACK TO (defined with the session's own statements). An unknown
    // savepoint gives ORA-01086.
    void setSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);
    // Forgets a savepoint and the ones after it, their work kept (a PL/SQL call's own).
    void releaseSavepoint(const QString& name);
    SessionCommandState& commandState() { return m_commandState; }

    // For the DDL interpreter: begin the DDL's own transaction (pending work is committed
    // by the caller first), then finish it. A DDL begun inside another (DROP USER ...
    // CASCADE drops each object by its own DDL) is part of the outer one's transaction: a
    // failure undoes that DDL alone, and the outer DDL's failure undoes them all.
    void beginDdl();
    void endDdl(bool success);
    // LOCK TABLE: the session takes the database's write lock now (one writer at a time).
    void lockTables(bool noWait) { beginWrite(noWait); }
    // A CREATE or ALTER ... COMPILE left its unit with compile errors: the statement still
    // succeeds, with Oracle's warning.
    void noteCompilationErrors() { m_compilationErrors = true; }

    // For DML run row by row (a table with triggers): the session's prepared statement of a
    // SQLite text, a statement's binds, and the Oracle error of SQLite's last failure.
    sqlite3_stmt* statement(const QString& sql) { return prepared(sql); }
    void bindStatement(sqlite3_stmt* stmt, const Translation& translation,
                       const std::vector<qzdb::BindVariable>& binds, int row)
    {
        bindValues(stmt, translation, binds, row);
    }
    EDatabaseError lastError(int rc, const Translation& translation) const
    {
        return mapError(rc, translation);
    }
    // Tables whose row triggers are running: a statement that reads or changes one fails
    // with ORA-04091.
    std::vector<std::shared_ptr<const TableDef>>& mutatingTables() { return m_mutating; }

private:
    friend class SampleCursor;
    // Requests of other sessions arrived in the slot (a break, a kill).
    void takeRequests();
    void beginStatement(const QString& sql, qint64 textBytes);
    std::unique_ptr<SampleCursor> openCursor(const QString& sql, qint64 textBytes,
                                             std::shared_ptr<const Translation> translation,
                                             std::shared_ptr<SessionText> text,
                                             const std::vector<qzdb::BindVariable>& binds);
    void noticeCatalogChanges();
    qint64 catalogVersion();
    // The instance's sql_trace from the catalog, when no session has told the instance yet.
    void readSystemSqlTrace();
    void detachCursors();
    // Before a write: the cursors still stepping SQLite read the rest of their rows first,
    // each but those whose query reads no table the write may change.
    void detachCursorsBefore(const Translation& write);
    const std::vector<qint64>* touchedTables(const Translation& translation);
    void cursorFinished(SampleCursor* cursor, SessionText* text, const QString& sql, sqlite3_stmt* stmt);
    sqlite3_stmt* checkOut(const QString& sql);
    void beginWrite(bool noWait);
    void runCached(const QString& sql);        // transaction-control statements
    void rollbackTo(const QString& savepoint); // ROLLBACK TO the savepoint (its name quoted)
    void saveSequencesOutsideTransaction();
    void markViewsValid(const std::vector<qint64>& views);
    void alterSession(const Statement& statement);
    // COMMIT_WAIT: NOWAIT commits without waiting for the log to reach the disk (the commits
    // outlive the process, not the machine); back to WAIT, the log goes to the disk at once.
    void setCommitNoWait(bool noWait);
    void syncLog();
    sqlite3_stmt* prepared(const QString& sql);
    void bindValues(sqlite3_stmt* stmt, const Translation& translation,
                    const std::vector<qzdb::BindVariable>& binds, int row);
    // One execution row of DML inside the statement's savepoint: its steps (row by row with
    // the table's triggers) and the checks after them. The failure, if any.
    std::optional<EDatabaseError>
    runDmlRow(const Translation& translation, const std::vector<BoundValue>& values,
              const std::vector<qzdb::BindVariable>& binds, int row, Result& result, bool quotaLimited = true,
              const QString* rowSql = nullptr, int rowsInStep = 1, qint64 newRowid = 0);
    // Rows row .. row + count - 1 of an array INSERT appended by one step of `sql` (see
    // AppendRowsSql), inside a savepoint of their own: false, with nothing of them left,
    // when a value or a row fails (the rows then run one by one and fail as they do).
    bool appendRows(const Translation& translation, const QString& sql,
                    const std::vector<qzdb::BindVariable>& binds,
                    const std::vector<const qzdb::BindVariable*>& resolved, int row, int count);
    // The multi-row text of an array INSERT's appended rows, and how many rows it takes
    // (0: none, the rows run one by one).
    std::pair<QString, int> appendRowsText(const Translation& translation);
    struct AppendRowsText
    {
        QString source; // the one-row text
        QString sql;
        int rows = 0;
    } m_appendRows;
    std::vector<BoundValue> m_rowsValues; // room for appendRows' values, kept between calls
    // The rowid the last INSERT of one row gave, while nothing can have taken a higher one: the
    // session holds the write lock (no other session or process writes until its transaction
    // ends) and no row of the connection changed since (SQLite's count of changes stands).
    // The next such INSERT into the table takes the one after it, with no look-up of the
    // highest. A rollback to a savepoint forgets it: rows deleted since come back.
    struct KnownRowid
    {
        qint64 table = 0; // none: 0
        qint64 rowid = 0;
        qint64 changes = 0; // sqlite3_total_changes64 after that INSERT
    } m_knownRowid;
    // The rowid for an INSERT of `translation` when known (else 0).
    qint64 knownNextRowid(const Translation& translation) const;
    // The highest rowid of a table (0 when it has none).
    qint64 highestRowid(const TableDef& table);
    // The highest rowid deleted from a table, as marked (MarkDeletedRowidsSql).
    qint64 deletedRowidMark(qint64 objectId);
    // Steps a kept statement of the session's own (BEGIN, COMMIT ...): SQLite's result.
    int stepCached(const QString& sql);
    EDatabaseError mapError(int rc, const Translation& translation) const;
    // The key checks the statement left; the first violation found.
    std::optional<EDatabaseError> checkKeys();
    std::unique_ptr<RowWatch> m_rowWatch;  // sees the rows the statements write
    std::vector<BoundValue> m_spareValues; // the converted binds' room, kept between statements

    std::shared_ptr<SampleDatabase> m_database;
    sqlite3* m_db = nullptr;
    SessionContext m_context;
    std::shared_ptr<SessionStatistics::Counters> m_counters;
    instance::SessionSlot* m_slot = nullptr;
    std::unique_ptr<instance::SessionPresence> m_presence;
    bool m_inTransaction = false;
    RowLockLedger m_rowLocks;
    bool m_commitNoWait = false;
    bool m_unsyncedCommits = false; // commits since the log last reached the disk
    int m_syncSetting = -1;         // the connection's own PRAGMA synchronous, once read
    bool m_compilationErrors = false;
    int m_ddlDepth = 0; // DDLs begun and not ended, the outer one first
    std::atomic<bool> m_killed{false};
    std::atomic<bool> m_breakRequested{false};
    bool m_callBroken = false; // a break stopped a step of the running call
    std::recursive_mutex m_callMutex;
    std::atomic<bool> m_callsGuarded{false};
    bool m_killNoticed = false;
    QHash<QString, sqlite3_stmt*> m_statements; // prepared and idle, by SQLite text
    // The texts prepared last and their statements (still in m_statements): an array's rows
    // find theirs without hashing the text again.
    struct RecentStatement
    {
        QString sql;
        sqlite3_stmt* stmt = nullptr;
    };
    std::array<RecentStatement, 2> m_recentStatements;
    void forgetRecentStatement(sqlite3_stmt* stmt);
    std::vector<SampleCursor*> m_cursors; // open queries still reading from SQLite
    // Makes the tables a text reads that exist only on demand (plan table, dependency views).
    void prepareFor(const SessionText& text);
    // Empties the cache of texts (their idle statements finalized) and starts a generation.
    void dropTranslations();
    QHash<QString, std::shared_ptr<SessionText>> m_translations;
    // Translations shared by the texts of one shape, by its key (none: the shape has none).
    void dropShapes();
    QHash<QString, std::shared_ptr<const Translation>> m_shapes;
    bool m_reexecute = false;
    quint64 m_translationGeneration = 1; // HeldText's 0 never matches
    quint64 m_translationEpoch = 0;
    qint64 m_dataVersion = -1; // PRAGMA data_version when the catalog was last checked
    QString m_translationSchema;
    SessionCommandState m_commandState;
    std::vector<std::shared_ptr<const TableDef>> m_mutating;
    void checkMutating(const Translation& translation) const;
};

// A database file made before constraints were enforced gets the triggers that enforce them
// once, at the first logon that can write.
void EnsureConstraintTriggers(SampleSession& session);

// The constraints declared INITIALLY DEFERRED, checked as the session's transaction commits:
// ORA-02091 with the constraint's own error when a row breaks one (the caller rolls back).
void CheckDeferredConstraints(SampleSession& session);

// Interprets a DDL statement on the session (pending work is committed first).
void ExecuteDdl(SampleSession& session, const Statement& statement);

// A column's type as CREATE TABLE declares it: the Oracle type, the SQLite column type,
// and whether the dictionary shows a precision and a scale. Throws Oracle's errors.
struct ColumnTypeInfo
{
    SqlType type;
    QString sqliteType;
    bool hasPrecision = false;
    bool hasScale = false;
};
ColumnTypeInfo ResolveColumnType(const ColumnDeclaration& column);

// ORA-01536 (or ORA-01950) when rows just added to a table take its owner past the quota on
// the table's tablespace.
std::optional<EDatabaseError> CheckQuota(SampleSession& session, const TableDef& table);
// Whether the owner of the statement's target table has a quota on its tablespace to check (it
// is not unlimited). Remembered in the translation while the catalog stays as it is.
bool HasQuotaLimit(SampleSession& session, const Translation& translation);

// Whether the statement's SQLite texts call PL/SQL.
bool CallsPlsql(const Translation& translation);

// The DDL interpreter of the dictionary module: whether it takes a statement (by its first
// words), and running it.
bool IsInterpretedDdl(const QString& sql);
void ExecuteInterpretedDdl(SampleSession& session, const QString& sql);

// SET ROLE: the roles the session has enabled from its next statement on (it commits nothing).
void SetRole(SampleSession& session, const QString& sql);

} // namespace sample
