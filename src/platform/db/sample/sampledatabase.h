#pragma once

// The built-in sample database: an Oracle-like database held in SQLite. One SampleDatabase
// per file or memory image, shared by its sessions.

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/dictionary/sampleviewnames.h"
#include "platform/db/sample/stats/samplestatistics.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace sample {

struct SessionContext;
class SampleDatabase;
namespace instance {
class InstanceRegistry;
struct SessionSlot;
} // namespace instance

// The Oracle type of a column or an expression.
struct SqlType
{
    qzdb::OraType type = qzdb::OraType::Varchar2;
    int byteSize = 0;
    int charLength = 0;
    bool charSemantics = false;
    int precision = 0;
    int scale = -127; // plain NUMBER
    bool nullable = true;
    QString object; // "OWNER.NAME" of an object type: its values are held as sampleobjectvalue.h says

    static SqlType number(int precision = 0, int scale = -127);
    static SqlType varchar2(int bytes);
    static SqlType charType(int chars);
    static SqlType date();
    bool isNumeric() const;
    bool isCharacter() const; // VARCHAR2, CHAR and their national forms, LONG, CLOB
    bool isDatetime() const;
    QString name() const; // "VARCHAR2", "NUMBER", "TIMESTAMP(6)" ...
};

struct ColumnDef
{
    QString name;
    SqlType type;
    QString defaultText;
    bool defaultOnNull = false;  // an explicit NULL takes the default too
    QString since;               // dictionary columns: first server version having it
    bool identityAlways = false; // GENERATED ALWAYS AS IDENTITY: no value may be given
};

// A table (or anything the resolver reads like one: a dictionary view body).
struct TableDef
{
    qint64 objectId = 0;
    QString owner;
    QString name;
    QString sqliteName;     // "O<n>" for tables; empty for views
    QString body;           // SQLite text of a dictionary view, inlined as a subquery
    bool temporary = false; // a global temporary table: each session's rows in a TEMP table
    bool triggers = false;  // has enabled DML triggers: its DML runs row by row
    // Keys ON DELETE CASCADE or SET NULL of child tables with enabled DML triggers: a DELETE
    // runs row by row and changes those children through their triggers.
    struct TriggeredChild
    {
        QString owner, name;
        QStringList columns, parentColumns;
        bool setNull = false;
    };
    std::vector<TriggeredChild> triggeredChildren;
    std::vector<ColumnDef> columns;
    // Primary and unique keys: constraint name and its columns, for ORA-00001.
    std::vector<std::pair<QString, QStringList>> uniqueKeys;
    // Unique indexes left UNUSABLE ("OWNER"."NAME" and columns): DML that must maintain one
    // fails with ORA-01502 (SKIP_UNUSABLE_INDEXES skips only non-unique indexes).
    std::vector<std::pair<QString, QStringList>> unusableUniqueIndexes;
    // The data file of the rows when it cannot be read (it or its tablespace is offline): id 0
    // when it can. Indexes whose file cannot be read, with their columns: DML that must
    // maintain one fails with ORA-00376 too.
    struct DataFile
    {
        qint64 id = 0;
        QString name;
    };
    DataFile offlineFile;
    std::vector<std::pair<DataFile, QStringList>> offlineIndexes;
    int columnIndex(const QString& name) const;
};

// A table's definition as the catalog on `db` holds it (a DDL transaction reads its own
// changes through its connection).
std::shared_ptr<TableDef> LoadTableDef(sqlite3* db, qint64 objectId, const QString& owner,
                                       const QString& name);

// A view created by a user: its stored Oracle query and its column names.
struct UserViewDef
{
    qint64 objectId = 0;
    QString owner;
    QString name;
    QString text;
    bool valid = true;
    QStringList columnNames;
};

// A synonym of the catalog: its target as stored (owner empty for a remote object named
// without one).
struct SynonymDef
{
    QString owner;
    QString name;
    QString tableOwner;
    QString tableName;
    QString dbLink;
};

// A sequence of the catalog. Values past 64 bits are clamped (MAXVALUE's default is 28 nines).
struct SequenceDef
{
    qint64 objectId = 0;
    QString owner;
    QString name;
    qint64 minValue = 1;
    qint64 maxValue = 0;
    qint64 increment = 1;
    bool cycle = false;
    qint64 cache = 20;
    qint64 lastNumber = 1; // the next value not yet handed out, as the catalog keeps it
};

// A view of the data dictionary: Oracle name, columns with their types, a SQLite body
// over the catalog. Registered once per process; the resolver inlines it.
struct DictionaryView
{
    QString name; // ALL_USERS, V$VERSION ...
    std::vector<ColumnDef> columns;
    QString body;            // SQLite SELECT producing the columns in order
    bool privileged = false; // needs SELECT ANY DICTIONARY
    QString since;           // first server version having the view
    // Body that depends on the session or the knobs (the current user, the version ...);
    // may throw (a view the server would refuse). Used instead of body when set.
    std::function<QString(SampleDatabase&, const SessionContext&)> bodyFor;
};

// True when the dotted version text is at least `since` (empty: always).
bool VersionAtLeast(const QString& version, const QString& since);

class DictionaryRegistry
{
public:
    static DictionaryRegistry& instance(); // holds every standard view on first use
    // Starts making the standard views on a worker thread, when there is one to spare;
    // instance() waits for them.
    static void buildAhead();
    void add(DictionaryView view); // replaces a view of the same name
    std::shared_ptr<const DictionaryView> find(const QString& name) const;

private:
    mutable QMutex m_mutex;
    QHash<QString, std::shared_ptr<const DictionaryView>> m_views;
};

// Registers the standard dictionary views (the dictionary module defines it).
void RegisterDictionaryViews(DictionaryRegistry& registry);

// The image every new database starts from: the bare catalog, and the seed built from it
// once per process (the seed module defines SeedImage).
const QByteArray& CatalogImage();
const QByteArray& SeedImage();

struct UserOptions
{
    bool locked = false;
    bool expired = false;
    bool createSession = true;
    // A developer's own schema: the RESOURCE role, CREATE VIEW, SYNONYM and DATABASE LINK,
    // UNLIMITED TABLESPACE.
    bool developer = true;
    bool dba = false;    // holds the DBA role
    bool sysdba = false; // listed in the password file for SYSDBA
    bool sysoper = false;
};

struct LogonInfo
{
    qint64 userId = 0;
    QString userName;
    bool dba = false;
    bool sysdba = false;
    // SELECT ANY DICTIONARY or SELECT_CATALOG_ROLE (the DBA role has both): the DBA_ views
    // and the privileged V$ views.
    bool dictionary = false;
};

// The machine's own offset from UTC now, "+HH:MM": the zone of a database server's SYSDATE
// and, read from the client's TZ, of its sessions.
QString MachineTimeZone();

// Knobs that tests and manual use set per database.
struct Knobs
{
    QString version = QStringLiteral("19.0.0.0.0");
    bool versionUnreadable = false;
    QString container = QStringLiteral("none"); // none, root, pdb
    bool rds = false;
    std::optional<QDateTime> clock; // fixed wall clock (no time zone)
    QString timeZone = MachineTimeZone();
    int lockTimeoutMs = 10000;
    QString undoManagement = QStringLiteral("AUTO");
    bool statementLog = false;
    // What one session may hold of temporary LOBs and PL/SQL values (ORA-01652, ORA-04030).
    qint64 sessionMemoryLimit = qint64(512) << 20;
};

struct InjectedError
{
    QString pattern; // substring of the statement text (case-insensitive)
    int code = 0;
    int count = 1;
    QString text;
    // Raised by a query that fetches LOB values with its rows (ORA-22290 "too many open
    // LOBs"), not by one that leaves them to be read on demand.
    bool lobFetch = false;
};

// Job runs keep a hold on their database (weak_from_this), so that it closes only once they have ended.
class SampleDatabase : public std::enable_shared_from_this<SampleDatabase>
{
public:
    // Opens (or joins) the database of a connect identifier "sample:...". Throws
    // EDatabaseError when the file cannot be opened.
    static std::shared_ptr<SampleDatabase> open(const QString& identifier);
    // Whether `path` names one of the files a database open in this process keeps: the file,
    // its -wal, -shm, -journal and -instance files.
    static bool holdsFile(const QString& path);
    // The file of a connect identifier "sample:PATH" (or "sample:", the user's own), as open
    // takes it; empty for a database held in memory. The file is not opened.
    static QString fileOf(const QString& identifier);

    ~SampleDatabase();
    SampleDatabase(const SampleDatabase&) = delete;
    SampleDatabase& operator=(const SampleDatabase&) = delete;

    const QString& uri() const { return m_uri; }
    bool isMemory() const { return m_memory; }
    // The SQLite VFS every connection to the file opens it with (null: the default).
    const char* vfs() const;

    // Knobs: set them before or between statements.
    Knobs knobs() const;
    void setKnobs(const Knobs& knobs);
    void setVersion(const QString& version);
    void setClock(const std::optional<QDateTime>& clock);
    void setLockTimeout(int milliseconds);
    void injectError(const InjectedError& error);
    std::optional<InjectedError> takeInjectedError(const QString& sql, bool lobFetch = false);
    void recordStatement(int sid, const QString& sql);
    QStringList statementLog() const;
    QDateTime now() const; // the database clock, wall time in the database's zone
    // Random bytes for password salts and recycle-bin names: the system's, or a fixed sequence
    // once fixed (the seed is built so, and is then the same in every process).
    QByteArray randomBytes(int count);
    void fixRandomness(quint32 seed);

    // Users and logons.
    void createUser(const QString& name, const QString& password, const UserOptions& options = {});
    // The user's rows, written on `db` inside the caller's transaction (CREATE USER's DDL).
    void insertUser(sqlite3* db, const QString& name, const QString& password, const UserOptions& options);
    LogonInfo logon(const QString& user, const QString& password, qzdb::AuthMode mode);
    // A new salt and the password's salted hash, for a catalog row a DDL statement writes
    // (ALTER USER, role passwords); and whether a password matches a stored pair.
    std::pair<QByteArray, QByteArray> passwordRecord(const QString& password);
    // The DBA role and dictionary access the session's user holds now (a grant or revoke
    // takes effect on its next statement); a SYSDBA session keeps its own.
    void refreshRights(SessionContext& context);
    // The context acting for `owner`, as definer's rights have it (a stored unit, a trigger, a
    // materialized view's query): names resolve in its schema, the rights are its own through
    // its default roles; the user who logged on stays in sessionUser.
    void takeOwnerRights(SessionContext& context, const QString& owner);
    static bool passwordMatches(const QByteArray& salt, const QByteArray& hash, const QString& password);

    // Catalog, as the resolver sees it. Tables are cached per catalog epoch.
    std::shared_ptr<const TableDef> findTable(const QString& owner, const QString& name);
    std::optional<UserViewDef> findView(const QString& owner, const QString& name);
    bool userExists(const QString& name);
    std::optional<SynonymDef> findSynonym(const QString& owner, const QString& name);
    // A database link the user may use: its own or a public one.
    bool linkExists(const QString& user, const QString& name);
    // The columns of the rows a stored function's collection gives TABLE(f(...)): COLUMN_VALUE
    // for a scalar element, an object type's attributes; name and type as declared. Empty
    // when the function returns no collection type of the schema.
    std::vector<std::pair<QString, QString>>
    tableFunctionColumns(const QString& owner, const QString& package, const QString& name);
    // The same columns of a collection type of the schema; empty when there is no such type.
    std::vector<std::pair<QString, QString>> collectionColumns(const QString& owner, const QString& name);
    // Whether a view has enabled INSTEAD OF triggers (its DML is theirs).
    bool hasInsteadOfTriggers(qint64 viewId);
    // An object or collection type (its name used as a constructor).
    bool typeExists(const QString& owner, const QString& name);
    // An object type's attributes, name and declared type, in order; empty for a collection
    // type or no type.
    std::vector<std::pair<QString, QString>> objectAttributes(const QString& owner, const QString& name);
    // The declared return type of an object type's member function, as the CREATE TYPE
    // statement writes it; empty when the type declares no member function of that name.
    QString memberFunctionType(const QString& owner, const QString& type, const QString& method);
    // A stored function SQL may call (OWNER.NAME, or a package's OWNER.PACKAGE.NAME): the
    // DATA_TYPE of its result (OWNER.NAME of an object type), empty when there is no such function.
    QString storedFunctionType(const QString& owner, const QString& package, const QString& name);
    // An object privilege (or its ANY TABLE privilege) held by the session's user, PUBLIC or
    // a role the session has enabled.
    bool hasTablePrivilege(const SessionContext& session, qint64 objectId, const QString& privilege);
    std::optional<SequenceDef> findSequence(const QString& owner, const QString& name);
    // NEXTVAL: shared by every session and never undone by ROLLBACK. ORA-08004 past the
    // limit of a sequence that does not cycle.
    qint64 nextValue(qint64 objectId, const QString& owner, const QString& name);
    // ALTER SEQUENCE gives up what NEXTVAL keeps of a sequence: the value it would have handed
    // out next, or nothing when no session has drawn from the sequence since it was read.
    std::optional<qint64> forgetSequence(qint64 objectId);
    // Writes the high-water marks of the sequences used since the last call into the
    // catalog (LAST_NUMBER), on a connection inside its write transaction.
    void saveSequences(sqlite3* db);
    bool hasUnsavedSequences() const;
    quint64 catalogEpoch() const { return m_epoch.load(); }
    void catalogChanged();
    // What the views' queries name, parsed once per view text.
    ViewNamesCache& viewNames() { return m_viewNames; }
    // The catalog version a session read from the file (DDL of any process raises it): a
    // new one means cached definitions are stale.
    void noteCatalogVersion(qint64 version);
    // Whether this process still holds the write lock of the file's WAL, which a session holds
    // from its first write to its COMMIT. SQLite holds it as a POSIX lock of the process, and
    // closing any descriptor of the -shm file anywhere in the process ends it unnoticed, with
    // the process's other locks on the file. Once found lost it stays lost: what the process
    // writes after that may vanish without an error, so it writes nothing more (ORA-02091)
    // until this object is gone, that is until every session of the process on the file has
    // logged off, and the file is opened afresh.
    bool holdsWalWriteLock();
    bool writeLockLost() const { return m_writeLockLost.load(); }
    // Makes every commit on `db` (a connection to this database) fail with ORA-02091 once the
    // write lock was found lost.
    void guardCommits(sqlite3* db);

    // Object ids and generated constraint names (call inside the DDL transaction).
    qint64 nextObjectId(sqlite3* db);
    QString nextConstraintName(sqlite3* db);

    // While a session's call runs, the catalog reads of its thread go through the session's
    // own connection whenever that is in no transaction (it then reads what any connection
    // reads): SQLite parses its whole schema again on a connection after another one changed
    // it, so the database's own connection would pay that after every DDL.
    class SessionReads
    {
    public:
        SessionReads(SampleDatabase& database, sqlite3* connection);
        ~SessionReads();
        SessionReads(const SessionReads&) = delete;
        SessionReads& operator=(const SessionReads&) = delete;

    private:
        const SampleDatabase* m_previousDatabase;
        sqlite3* m_previousConnection;
    };

    // A new session: its SID and SERIAL# set in the context, and its slot of the instance's
    // sessions (ORA-00018 when every slot is taken).
    instance::SessionSlot* sessionOpened(SessionContext& context);
    void sessionClosed(int sid, instance::SessionSlot* slot);
    // Whether a session of this process other than `exceptSid` is logged on as `user`.
    bool userConnected(const QString& user, int exceptSid) const;
    int openSessions() const;
    // The counters of V$SESSTAT and V$SYSSTAT.
    SessionStatistics& statistics() { return m_statistics; }
    // The sessions of every process on the database, and the statements they ran.
    instance::InstanceRegistry& registry() { return *m_registry; }

private:
    void insertUserRows(sqlite3* db, const QString& name, const QByteArray& salt, const QByteArray& hash,
                        const QString& created, const UserOptions& options);
    SampleDatabase(const QString& key, const QString& uri, bool memory);
    // Opens the file, making it from image when it holds no database yet (the bare catalog
    // for the seed's own database, else the seed). False, with nothing made, when it would
    // need an image and has none.
    bool initialize(const QByteArray* image);
    void upgradeCatalog();
    bool probeWalWriteLock();
    // The connection catalog reads take: the calling session's while it is idle, else the
    // database's own.
    sqlite3* catalogReader() const;

    QString m_key;
    QString m_uri;
    bool m_memory;
    sqlite3* m_keeper = nullptr; // keeps a memory image alive and serves catalog reads
    mutable QMutex m_mutex;
    // A descriptor of the -shm file that asks for the lock table's view of it; kept open until
    // the database closes, as closing it would end the locks it looks at.
    int m_walIndexProbe = -1;
    QMutex m_probeMutex;
    std::atomic<bool> m_writeLockLost{false};
    QMutex m_randomMutex;
    std::unique_ptr<QRandomGenerator> m_fixedRandom;
    Knobs m_knobs;
    std::vector<InjectedError> m_injected;
    // What every statement asks, read without the mutex while nothing is set (written under it).
    std::atomic<bool> m_anyInjected{false};
    std::atomic<bool> m_logging{false};    // m_knobs.statementLog
    std::atomic<bool> m_clockFixed{false}; // m_knobs.clock
    std::atomic<qint64> m_zoneOffset{0};   // seconds, of m_knobs.timeZone
    QStringList m_log;
    std::atomic<quint64> m_epoch{1};
    qint64 m_catalogVersion = -1; // as last read from the file
    QHash<QString, std::shared_ptr<const TableDef>> m_tableCache;
    quint64 m_tableCacheEpoch = 0;
    struct SequenceState
    {
        SequenceDef def;
        qint64 next = 0;      // the value NEXTVAL gives next
        qint64 written = 0;   // LAST_NUMBER as last written
        qint64 highWater = 0; // LAST_NUMBER to write: past the values a cache would hold
        bool exhausted = false;
    };
    QHash<qint64, SequenceState> m_sequences;
    QList<int> m_sids;
    QHash<int, QString> m_sidUsers;
    std::shared_ptr<instance::InstanceRegistry> m_registry;
    SessionStatistics m_statistics;
    ViewNamesCache m_viewNames;
};

// SQLite helpers shared by the engine.
// Process-wide SQLite settings, made once before SQLite's first use (every way into the
// sample database passes here): no memory-statistics counting, whose global mutex every
// allocation of every connection would otherwise take. When other code of the process
// has started SQLite already, the settings stay SQLite's defaults and nothing else changes.
void ConfigureSqlite();
void ExecSqlite(sqlite3* db, const QString& sql);
// The error of db's last failed call: an ORA- text as it stands, a lock another session holds
// as ORA-00054, anything else as ORA-00600 with where and SQLite's message.
EDatabaseError SqliteError(sqlite3* db, const QString& where);
QString SqliteQuote(const QString& identifier); // "name" with quotes doubled
// Starts a write transaction, waiting up to timeoutMs for the lock (then ORA-00054).
void BeginImmediate(sqlite3* db, int timeoutMs, const char* what);

} // namespace sample
