#include "platform/db/sample/sampledatabase.h"

#include "platform/db/qzdbfiles.h"
#include "platform/db/qzstandintool.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/sampleaccounts.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletimezone.h"
#include "platform/db/sample/scheduler/schedulerthread.h"
#include "platform/folders/folders.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QLockFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QTimeZone>

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <future>
#include <limits>
#include <optional>

#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sample {

// --- SqlType --------------------------------------------------------------------------------

SqlType SqlType::number(int precision, int scale)
{
    SqlType t;
    t.type = qzdb::OraType::Number;
    t.byteSize = 22;
    t.precision = precision;
    t.scale = scale;
    return t;
}

SqlType SqlType::varchar2(int bytes)
{
    SqlType t;
    t.type = qzdb::OraType::Varchar2;
    t.byteSize = bytes;
    t.charLength = bytes;
    t.precision = 0;
    t.scale = 0;
    return t;
}

SqlType SqlType::charType(int chars)
{
    SqlType t = varchar2(chars);
    t.type = qzdb::OraType::Char;
    return t;
}

SqlType SqlType::date()
{
    SqlType t;
    t.type = qzdb::OraType::Date;
    t.byteSize = 7;
    t.precision = 0;
    t.scale = 0;
    return t;
}

bool SqlType::isNumeric() const
{
    return type == qzdb::OraType::Number || type == qzdb::OraType::Float ||
           type == qzdb::OraType::BinaryFloat || type == qzdb::OraType::BinaryDouble;
}

bool SqlType::isCharacter() const
{
    return qzdb::isCharacterType(type) || type == qzdb::OraType::Clob || type == qzdb::OraType::NClob ||
           type == qzdb::OraType::RowId;
}

bool SqlType::isDatetime() const
{
    return type == qzdb::OraType::Date || type == qzdb::OraType::Timestamp ||
           type == qzdb::OraType::TimestampTz || type == qzdb::OraType::TimestampLtz;
}

QString SqlType::name() const
{
    using qzdb::OraType;
    if (!object.isEmpty())
        return object.section(QLatin1Char('.'), 1);
    switch (type) {
    case OraType::Varchar2:
        return QStringLiteral("VARCHAR2");
    case OraType::NVarchar2:
        return QStringLiteral("NVARCHAR2");
    case OraType::Char:
        return QStringLiteral("CHAR");
    case OraType::NChar:
        return QStringLiteral("NCHAR");
    case OraType::Long:
        return QStringLiteral("LONG");
    case OraType::Number:
        return QStringLiteral("NUMBER");
    case OraType::Float:
        return QStringLiteral("FLOAT");
    case OraType::BinaryFloat:
        return QStringLiteral("BINARY_FLOAT");
    case OraType::BinaryDouble:
        return QStringLiteral("BINARY_DOUBLE");
    case OraType::Date:
        return QStringLiteral("DATE");
    case OraType::Timestamp:
        return QStringLiteral("TIMESTAMP(%1)").arg(scale < 0 ? 6 : scale);
    case OraType::TimestampTz:
        return QStringLiteral("TIMESTAMP(%1) WITH TIME ZONE").arg(scale < 0 ? 6 : scale);
    case OraType::TimestampLtz:
        return QStringLiteral("TIMESTAMP(%1) WITH LOCAL TIME ZONE").arg(scale < 0 ? 6 : scale);
    case OraType::IntervalYM:
        return QStringLiteral("INTERVAL YEAR(%1) TO MONTH").arg(precision > 0 ? precision : 2);
    case OraType::IntervalDS:
        return QStringLiteral("INTERVAL DAY(%1) TO SECOND(%2)")
            .arg(precision > 0 ? precision : 2)
            .arg(scale < 0 ? 6 : scale);
    case OraType::Raw:
        return QStringLiteral("RAW");
    case OraType::LongRaw:
        return QStringLiteral("LONG RAW");
    case OraType::Clob:
        return QStringLiteral("CLOB");
    case OraType::NClob:
        return QStringLiteral("NCLOB");
    case OraType::Blob:
        return QStringLiteral("BLOB");
    case OraType::BFile:
        return QStringLiteral("BFILE");
    case OraType::RowId:
        return QStringLiteral("ROWID");
    case OraType::Cursor:
        return QStringLiteral("REF CURSOR");
    case OraType::Unmappable:
        return QStringLiteral("UNDEFINED");
    }
    return QString();
}

int TableDef::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == name)
            return static_cast<int>(i);
    return -1;
}

// --- dictionary registry --------------------------------------------------------------------

namespace {

// The registry's one build, started by the first logon or the first use. Never destroyed: a
// pool thread may still be filling it while the process ends.
struct RegistryBuild
{
    std::once_flag started;
    std::promise<DictionaryRegistry*> promise;
    std::shared_future<DictionaryRegistry*> ready = promise.get_future().share();
    std::atomic<DictionaryRegistry*> built{nullptr};
};

RegistryBuild& registryBuild()
{
    static auto* build = new RegistryBuild;
    return *build;
}

} // namespace

void DictionaryRegistry::buildAhead()
{
    RegistryBuild& build = registryBuild();
    std::call_once(build.started, [&build] {
        const auto job = [&build] {
            try {
                auto* registry = new DictionaryRegistry;
                RegisterDictionaryViews(*registry);
                build.built = registry;
                build.promise.set_value(registry);
            } catch (...) {
                build.promise.set_exception(std::current_exception());
            }
        };
        // On a pool thread when one is free: the application waits for the pool's work on
        // its way out, before statics go.
        if (!QCoreApplication::instance() || !QThreadPool::globalInstance()->tryStart(job))
            job();
    });
}

DictionaryRegistry& DictionaryRegistry::instance()
{
    RegistryBuild& build = registryBuild();
    if (DictionaryRegistry* registry = build.built.load(std::memory_order_acquire))
        return *registry;
    buildAhead();
    return *std::shared_future<DictionaryRegistry*>(build.ready).get();
}

bool VersionAtLeast(const QString& version, const QString& since)
{
    if (since.isEmpty())
        return true;
    const QStringList a = version.split(QLatin1Char('.'));
    const QStringList b = since.split(QLatin1Char('.'));
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const int x = a.value(i).toInt(), y = b.value(i).toInt();
        if (x != y)
            return x > y;
    }
    return true;
}

void DictionaryRegistry::add(DictionaryView view)
{
    QMutexLocker lock(&m_mutex);
    const QString name = view.name;
    m_views.insert(name, std::make_shared<const DictionaryView>(std::move(view)));
}

std::shared_ptr<const DictionaryView> DictionaryRegistry::find(const QString& name) const
{
    QMutexLocker lock(&m_mutex);
    return m_views.value(name);
}

// --- SQLite helpers -------------------------------------------------------------------------

void ConfigureSqlite()
{
    static const bool configured = [] {
        // SQLITE_MISUSE once SQLite is initialized: then its defaults hold, which only cost time.
        return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    }();
    Q_UNUSED(configured);
}

void ExecSqlite(sqlite3* db, const QString& sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SqliteError(db, QStringLiteral("sample"));
}

EDatabaseError SqliteError(sqlite3* db, const QString& where)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (text.startsWith(QLatin1String("ORA-")))
        return OraErrorOfText(text);
    // SQLite's parser holds only so many nested levels of the translated text.
    if (text == QLatin1String("parser stack overflow") ||
        text.startsWith(QLatin1String("Expression tree is too large")))
        return OraError(3095, QStringLiteral("expression level is too deep"));
    // Only SampleDatabase::guardCommits sets a commit hook.
    if (sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_COMMITHOOK)
        return WriteLockLost();
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return OraError(54,
                        QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired"));
    // A break of the session's call stops whatever statement was stepping.
    if (primary == SQLITE_INTERRUPT)
        return UserCancel();
    return OraError(600, QStringLiteral("internal error code, arguments: [%1], [%2]").arg(where, text));
}

void BeginImmediate(sqlite3* db, int timeoutMs, const char* what)
{
    sqlite3_busy_timeout(db, timeoutMs);
    const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, 10000);
    if (rc != SQLITE_OK)
        throw SqliteError(db, QLatin1String(what));
}

QString SqliteQuote(const QString& identifier)
{
    QString out = identifier;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

namespace {

class Stmt
{
public:
    Stmt(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw SqliteError(db, QStringLiteral("sample"));
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    Stmt& bind(int i, const QString& v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(m_stmt, i, u.constData(), u.size(), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, qint64 v)
    {
        sqlite3_bind_int64(m_stmt, i, v);
        return *this;
    }
    Stmt& bind(int i, const QByteArray& v)
    {
        sqlite3_bind_blob(m_stmt, i, v.constData(), v.size(), SQLITE_TRANSIENT);
        return *this;
    }
    bool step()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        throw SqliteError(sqlite3_db_handle(m_stmt), QStringLiteral("sample"));
    }
    QString text(int i) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i)) : QString();
    }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    bool isNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    QByteArray blob(int i) const
    {
        const void* p = sqlite3_column_blob(m_stmt, i);
        return QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_stmt, i));
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

const char* const catalogSchema = R"(
CREATE TABLE "SYS$CONFIG"(NAME TEXT PRIMARY KEY, VALUE TEXT);
CREATE TABLE "SYS$USER"(USER_ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, SALT BLOB, HASH BLOB,
    ACCOUNT_STATUS TEXT NOT NULL DEFAULT 'OPEN', SYSDBA INTEGER NOT NULL DEFAULT 0,
    SYSOPER INTEGER NOT NULL DEFAULT 0, CREATED TEXT, IS_ROLE INTEGER NOT NULL DEFAULT 0);
CREATE TABLE "SYS$SYSPRIV"(GRANTEE TEXT NOT NULL, PRIVILEGE TEXT NOT NULL, ADMIN_OPTION TEXT DEFAULT 'NO',
    PRIMARY KEY(GRANTEE, PRIVILEGE));
CREATE TABLE "SYS$ROLEPRIV"(GRANTEE TEXT NOT NULL, GRANTED_ROLE TEXT NOT NULL, ADMIN_OPTION TEXT DEFAULT 'NO',
    DEFAULT_ROLE TEXT DEFAULT 'YES', PRIMARY KEY(GRANTEE, GRANTED_ROLE));
CREATE TABLE "SYS$OBJ"(OBJ_ID INTEGER PRIMARY KEY, OWNER TEXT NOT NULL, NAME TEXT NOT NULL, SUBNAME TEXT,
    TYPE TEXT NOT NULL, NAMESPACE INTEGER NOT NULL DEFAULT 1, CREATED TEXT, LAST_DDL_TIME TEXT,
    STATUS TEXT NOT NULL DEFAULT 'VALID');
CREATE UNIQUE INDEX "SYS$OBJ_NAME" ON "SYS$OBJ"(OWNER, NAME, NAMESPACE, SUBNAME);
CREATE TABLE "SYS$COL"(OBJ_ID INTEGER NOT NULL, COL_ID INTEGER NOT NULL, NAME TEXT NOT NULL,
    DATA_TYPE TEXT NOT NULL, TYPE_CODE INTEGER NOT NULL, DATA_LENGTH INTEGER, DATA_PRECISION INTEGER,
    DATA_SCALE INTEGER, CHAR_LENGTH INTEGER, CHAR_USED TEXT, NULLABLE TEXT NOT NULL DEFAULT 'Y',
    DATA_DEFAULT TEXT, PRIMARY KEY(OBJ_ID, COL_ID));
CREATE TABLE "SYS$CON"(CON_ID INTEGER PRIMARY KEY, OWNER TEXT NOT NULL, NAME TEXT NOT NULL, TYPE TEXT NOT NULL,
    OBJ_ID INTEGER NOT NULL, COLUMNS TEXT, SEARCH_CONDITION TEXT, STATUS TEXT DEFAULT 'ENABLED');
CREATE TABLE "SYS$TABPRIV"(OBJ_ID INTEGER NOT NULL, GRANTEE TEXT NOT NULL, PRIVILEGE TEXT NOT NULL,
    GRANTOR TEXT NOT NULL, GRANTABLE TEXT DEFAULT 'NO', PRIMARY KEY(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR));
INSERT INTO "SYS$CONFIG" VALUES('NEXT_CONSTRAINT', '10000');
INSERT INTO "SYS$CONFIG" VALUES('CONSTRAINT_TRIGGERS', '1');
INSERT INTO "SYS$CONFIG" VALUES('DEFERRED_UNIQUE_KEYS', '1');
INSERT INTO "SYS$CONFIG" VALUES('ROW_WATCH', '1');
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, SYSDBA, SYSOPER, CREATED) VALUES(0, 'SYS', 'OPEN', 1, 1, '2024-01-01 00:00:00');
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(1, 'PUBLIC', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(2, 'CONNECT', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(3, 'RESOURCE', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(4, 'DBA', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(5, 'SELECT_CATALOG_ROLE', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$USER"(USER_ID, NAME, ACCOUNT_STATUS, CREATED, IS_ROLE) VALUES(6, 'SCHEDULER_ADMIN', 'OPEN', '2024-01-01 00:00:00', 1);
INSERT INTO "SYS$ROLEPRIV"(GRANTEE, GRANTED_ROLE, ADMIN_OPTION) VALUES('DBA', 'SELECT_CATALOG_ROLE', 'YES');
INSERT INTO "SYS$ROLEPRIV"(GRANTEE, GRANTED_ROLE, ADMIN_OPTION) VALUES('DBA', 'SCHEDULER_ADMIN', 'YES');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('CONNECT', 'CREATE SESSION');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'CREATE SESSION');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'SELECT ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'INSERT ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'UPDATE ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'DELETE ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'CREATE ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'DROP ANY TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'SELECT ANY DICTIONARY');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('DBA', 'UNLIMITED TABLESPACE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE TABLE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE SEQUENCE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE PROCEDURE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE TRIGGER');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE TYPE');
INSERT INTO "SYS$SYSPRIV"(GRANTEE, PRIVILEGE) VALUES('RESOURCE', 'CREATE CLUSTER');
INSERT INTO "SYS$OBJ"(OBJ_ID, OWNER, NAME, TYPE, CREATED, LAST_DDL_TIME) VALUES(142, 'SYS', 'DUAL', 'TABLE', '2024-01-01 00:00:00', '2024-01-01 00:00:00');
INSERT INTO "SYS$COL"(OBJ_ID, COL_ID, NAME, DATA_TYPE, TYPE_CODE, DATA_LENGTH, CHAR_LENGTH, CHAR_USED, NULLABLE) VALUES(142, 1, 'DUMMY', 'VARCHAR2', 1, 1, 1, 'B', 'Y');
CREATE TABLE "O142"("DUMMY" TEXT);
INSERT INTO "O142" VALUES('X');
INSERT INTO "SYS$TABPRIV"(OBJ_ID, GRANTEE, PRIVILEGE, GRANTOR) VALUES(142, 'PUBLIC', 'SELECT', 'SYS');
)";

// SHA-256 of salt and password, then 2048 times of the previous hash, salt and password. One
// hasher and one buffer serve every round: the rounds then cost little more than the hashing.
QByteArray passwordHash(const QByteArray& salt, const QString& password)
{
    const QByteArray saltAndPassword = salt + password.toUtf8();
    QCryptographicHash hasher(QCryptographicHash::Sha256);
    hasher.addData(saltAndPassword);
    const qsizetype hashSize = hasher.resultView().size();
    QByteArray round(hashSize, Qt::Uninitialized);
    round += saltAndPassword;
    for (int i = 0; i < 2048; ++i) {
        std::memcpy(round.data(), hasher.resultView().data(), hashSize);
        hasher.reset();
        hasher.addData(round);
    }
    return hasher.result();
}

void configureConnection(sqlite3* db)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_exec(db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
}

} // namespace

const QByteArray& CatalogImage()
{
    ConfigureSqlite();
    static const QByteArray image = [] {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        configureConnection(db);
        ExecSqlite(db, QString::fromUtf8(catalogSchema));
        sqlite3_int64 size = 0;
        unsigned char* data = sqlite3_serialize(db, "main", &size, 0);
        QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
        sqlite3_free(data);
        sqlite3_close(db);
        return bytes;
    }();
    return image;
}

namespace {

void copySeedInto(sqlite3* target, const QByteArray& image)
{
    sqlite3* source = nullptr;
    sqlite3_open(":memory:", &source);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    memcpy(buffer, image.constData(), image.size());
    const int loaded = sqlite3_deserialize(source, "main", buffer, image.size(), image.size(),
                                           SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    int rc = loaded;
    if (loaded == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        rc = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
        if (backup)
            sqlite3_backup_finish(backup);
    }
    sqlite3_close(source);
    if (rc != SQLITE_DONE)
        throw OraError(1034, QStringLiteral("ORACLE not available (sample database image: %1)")
                                 .arg(QString::fromUtf8(sqlite3_errstr(rc))));
}

// Where the files of "sample:memory" databases live: the user's runtime folder, else the
// data folder; readable by the owner only.
QString memoryFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty() && QFileInfo(runtime).isDir()
                               ? runtime + QStringLiteral("/quillstone-sample")
                               : Folders::dataDir() + QStringLiteral("/sample-memory");
    if (!Folders::ensurePrivateDir(folder))
        throw OraError(1034, QStringLiteral("ORACLE not available (sample database folder %1)").arg(folder));
    return folder;
}

// The file a path names with every symbolic link on the way resolved, as SQLite resolves them
// to place its -wal and -shm files: the name everything kept beside the database goes by.
QString realFile(const QString& path)
{
    const QString resolved = qzdb::resolvedPath(path);
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

// SQLite keeps the -wal and -shm files beside the name it is given: under two hard-link names
// one file would be two databases, each writing over the other's commits.
void refuseOtherNames(const QString& file)
{
#ifdef Q_OS_UNIX
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(file).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink > 1)
        throw OraError(1034, QStringLiteral("ORACLE not available (sample database %1 has %2 hard-link "
                                            "names: its -wal and -shm files go by the name it is opened "
                                            "under, so it is opened under one name only; remove its other "
                                            "names, or open a copy of it)")
                                 .arg(file)
                                 .arg(info.st_nlink));
#else
    Q_UNUSED(file);
#endif
}

bool processAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

// Files of memory databases whose process is gone (it did not exit normally). Each file's
// name starts with the id of the process that made it.
void removeLeftovers(const QString& folder)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.db*")}, QDir::Files);
    for (const QString& name : files) {
        bool ok = false;
        const qint64 pid = name.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok && pid > 0 && pid != self && !processAlive(pid))
            QFile::remove(QDir(folder).filePath(name));
    }
}

QString newMemoryFile()
{
    const QString folder = memoryFolder();
    static std::once_flag cleaned;
    std::call_once(cleaned, [&] { removeLeftovers(folder); });
    static std::atomic<int> generation{0};
    const QString path = QDir(folder).filePath(
        QStringLiteral("%1-%2-%3.db")
            .arg(QString::number(QCoreApplication::applicationPid()), QString::number(++generation),
                 QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))));
    // Made empty with owner-only rights first: SQLite keeps them, and gives its journal
    // files the same.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw OraError(
            1034,
            QStringLiteral("ORACLE not available (sample database %1: %2)").arg(path, file.errorString()));
    return path;
}

QMutex openMutex;
QHash<QString, std::weak_ptr<SampleDatabase>>& openDatabases()
{
    static QHash<QString, std::weak_ptr<SampleDatabase>> map;
    return map;
}

} // namespace

// --- SampleDatabase -------------------------------------------------------------------------

QString MachineTimeZone()
{
    return OffsetText(QDateTime::currentDateTime().offsetFromUtc());
}

namespace {

// The zone's offset now, in seconds east of UTC.
qint64 ZoneOffsetSeconds(const QString& zone)
{
    return ZoneOffsetAt(zone, QDateTime::currentDateTimeUtc());
}

} // namespace

SampleDatabase::SampleDatabase(const QString& key, const QString& uri, bool memory)
    : m_key(key)
    , m_uri(uri)
    , m_memory(memory)
    , m_zoneOffset(ZoneOffsetSeconds(m_knobs.timeZone))
    , m_registry(instance::InstanceRegistry::open(memory ? QString() : uri))
{
    m_statistics.attach(m_registry);
}

SampleDatabase::~SampleDatabase()
{
    scheduler::StopScheduler(this);
    if (m_keeper)
        sqlite3_close(m_keeper);
#ifdef Q_OS_UNIX
    if (m_walIndexProbe >= 0)
        ::close(m_walIndexProbe);
#endif
    if (m_memory) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(m_uri + QLatin1String(suffix));
        QDir(m_uri + QStringLiteral("-trace")).removeRecursively(); // the SQL trace files
    }
}

std::shared_ptr<SampleDatabase> SampleDatabase::open(const QString& identifier)
{
    ConfigureSqlite();
    QString rest = identifier.trimmed().mid(7); // after "sample:"
    QString options;
    const int q = rest.indexOf(QLatin1Char('?'));
    if (q >= 0) {
        options = rest.mid(q + 1);
        rest = rest.left(q);
    }
    QString key;
    QString uri;
    bool memory = false;
    if (rest.compare(QLatin1String("memory"), Qt::CaseInsensitive) == 0 ||
        rest.startsWith(QLatin1String("memory:"), Qt::CaseInsensitive)) {
        memory = true;
        key = QStringLiteral("memory:") + rest.mid(7).toUpper();
    } else {
        if (rest.isEmpty())
            Folders::ensurePrivateDir(Folders::dataDir());
        // One database, one name: a link and the real file share the registry and the lock.
        uri = fileOf(identifier);
        key = QStringLiteral("file:") + uri;
    }

    // The image a new database is made from. The seed (built once per process, which takes
    // long) is made ready only when a database is to be made from it, and outside the lock:
    // building it opens a database itself. A file is first opened without it: most files
    // hold their database already.
    const QByteArray* image = nullptr;
    if (key.startsWith(QLatin1String("memory:$SEED")))
        image = &CatalogImage();
    else if (memory)
        image = &SeedImage();
    QMutexLocker lock(&openMutex);
    if (auto existing = openDatabases().value(key).lock())
        return existing;
    if (memory) {
        // A private file rather than SQLite's shared memory database: in the latter a
        // pending write blocks every reader, while Oracle's readers never wait.
        uri = newMemoryFile();
    }
    if (!memory)
        refuseOtherNames(uri);
    std::shared_ptr<SampleDatabase> db(new SampleDatabase(key, uri, memory));
    if (!db->initialize(image)) {
        // The file holds no database yet: the seed is built outside the lock, then the file
        // is opened again.
        db.reset();
        lock.unlock();
        image = &SeedImage();
        lock.relock();
        if (auto existing = openDatabases().value(key).lock())
            return existing;
        db.reset(new SampleDatabase(key, uri, memory));
        db->initialize(image);
    }
    for (const QString& option : options.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name = option.section(QLatin1Char('='), 0, 0).toLower();
        const QString value = option.section(QLatin1Char('='), 1);
        if (name == QLatin1String("version"))
            db->m_knobs.version = value;
        else if (name == QLatin1String("cdb"))
            db->m_knobs.container = value.toLower();
        else if (name == QLatin1String("rds"))
            db->m_knobs.rds = value == QLatin1String("1");
    }
    openDatabases().insert(key, db);
    if (!key.startsWith(QLatin1String("memory:$SEED")))
        scheduler::StartSchedulerAtOpen(*db, db->m_keeper);
    return db;
}

bool SampleDatabase::holdsFile(const QString& path)
{
    QList<QString> files;
    {
        QMutexLocker lock(&openMutex);
        for (const std::weak_ptr<SampleDatabase>& entry : std::as_const(openDatabases()))
            if (const auto database = entry.lock(); database && !database->m_uri.isEmpty())
                files << database->m_uri;
    }
    for (const QString& file : std::as_const(files))
        if (qzdb::isFileOfDatabase(path, file))
            return true;
    return false;
}

QString SampleDatabase::fileOf(const QString& identifier)
{
    if (IsSampleMemoryIdentifier(identifier))
        return {};
    const QString rest = identifier.trimmed().mid(7).section(QLatin1Char('?'), 0, 0); // after "sample:"
    return realFile(rest.isEmpty() ? Folders::dataDir() + QStringLiteral("/sample.db") : rest);
}

bool SampleDatabase::holdsWalWriteLock()
{
    if (m_writeLockLost.load())
        return false;
    if (probeWalWriteLock())
        return true;
    m_writeLockLost = true;
    return false;
}

void SampleDatabase::guardCommits(sqlite3* db)
{
    sqlite3_commit_hook(
        db, [](void* database) { return static_cast<SampleDatabase*>(database)->writeLockLost() ? 1 : 0; },
        this);
}

bool SampleDatabase::probeWalWriteLock()
{
#if defined(Q_OS_UNIX) && defined(F_OFD_GETLK)
    if (m_memory)
        return true;
    QMutexLocker lock(&m_probeMutex);
    const QByteArray walIndex = QFile::encodeName(m_uri + QStringLiteral("-shm"));
    if (m_walIndexProbe < 0) {
        m_walIndexProbe = ::open(walIndex.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        // A session that writes has the -shm file open: gone, another process removed it,
        // which it does only when it found no other process's lock on it. A probe that cannot
        // look cannot vouch for the lock either.
        if (m_walIndexProbe < 0)
            return false;
    }
    struct stat probed
    {
    };
    struct stat named
    {
    };
    // The descriptor is no longer this probe's (closed elsewhere in the process, which also
    // ended the locks): never closed again here, as its number may be another file's by now.
    if (::fstat(m_walIndexProbe, &probed) != 0) {
        m_walIndexProbe = -1;
        return false;
    }
    // Another file under its name: the one the process uses was removed.
    if (::stat(walIndex.constData(), &named) != 0 || probed.st_ino != named.st_ino ||
        probed.st_dev != named.st_dev)
        return false;
    // SQLite's WAL_WRITE_LOCK: the first of the lock bytes after the 120 bytes of the index
    // header. A lock of the open file description meets the process's own POSIX locks too.
    struct flock query
    {
    };
    query.l_type = F_WRLCK;
    query.l_whence = SEEK_SET;
    query.l_start = 120;
    query.l_len = 1;
    if (::fcntl(m_walIndexProbe, F_OFD_GETLK, &query) != 0)
        return false;
    return query.l_type != F_UNLCK && query.l_pid == ::getpid();
#else
    return true;
#endif
}

const char* SampleDatabase::vfs() const
{
#ifdef Q_OS_UNIX
    // A memory database's file is private to this process, so its connections need no locks
    // other processes can see: with "unix-excl" the process takes one lock on the file for
    // good and its connections lock one another in memory (the WAL index lives on the heap).
    // Otherwise every statement's read transaction costs file-locking system calls.
    if (m_memory)
        return "unix-excl";
#endif
    return nullptr;
}

bool SampleDatabase::initialize(const QByteArray* image)
{
    // A new memory database's file is still empty: the image is a database file as it
    // stands, so it is written in one go rather than copied in page by page.
    if (m_memory && image && QFileInfo(m_uri).size() == 0) {
        QFile file(m_uri);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(*image) != image->size())
            throw OraError(1034, QStringLiteral("ORACLE not available (sample database %1: %2)")
                                     .arg(m_uri, file.errorString()));
    }
    // A new file holds the users' password hashes: it is made empty with owner-only rights
    // first, which SQLite keeps and gives its journal files too.
    if (!m_memory && !QFileInfo::exists(m_uri)) {
        QFile file(m_uri);
        file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(m_uri.toUtf8().constData(), &m_keeper, flags, vfs()) != SQLITE_OK) {
        const QString text = m_keeper ? QString::fromUtf8(sqlite3_errmsg(m_keeper)) : QString();
        sqlite3_close(m_keeper);
        m_keeper = nullptr;
        throw OraError(1034,
                       QStringLiteral("ORACLE not available (sample database %1: %2)").arg(m_uri, text));
    }
    configureConnection(m_keeper);
    sqlite3_busy_timeout(m_keeper, 10000);
    // A memory database is a private temporary file gone with the process: no need to wait
    // for the disk, not even while the seed is copied in.
    if (m_memory)
        sqlite3_exec(m_keeper, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    // Whether the file holds the catalog, and whether it holds anything at all, read in one
    // statement: two reads could straddle another process's copy of the seed and see a file
    // without the catalog that is yet not empty.
    struct FileContents
    {
        bool catalog = false;
        bool anything = false;
    };
    const auto contents = [this] {
        try {
            Stmt check(m_keeper, "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE name = 'SYS$USER'), "
                                 "(SELECT COUNT(*) FROM sqlite_master)");
            check.step();
            return FileContents{check.integer(0) > 0, check.integer(1) > 0};
        } catch (const EDatabaseError&) {
            throw OraError(1034, QStringLiteral("ORACLE not available (%1: %2)")
                                     .arg(m_uri, QString::fromUtf8(sqlite3_errmsg(m_keeper))));
        }
    };
    FileContents found = contents();
    // Copying the seed replaces the whole file, so making a new file is exclusive between
    // processes: the one holding the lock copies, the others wait and then find the catalog.
    std::optional<QLockFile> making;
    if (!found.catalog && image && !m_memory) {
        making.emplace(m_uri + QLatin1String("-making.lock"));
        making->setStaleLockTime(0);
        if (!making->lock())
            throw OraError(
                1034, QStringLiteral("ORACLE not available (sample database %1: cannot lock)").arg(m_uri));
        found = contents();
    }
    const bool hasCatalog = found.catalog;
    if (!hasCatalog) {
        if (found.anything)
            throw OraError(1034,
                           QStringLiteral("ORACLE not available (%1 is not a sample database)").arg(m_uri));
        if (!image)
            return false;
        copySeedInto(m_keeper, *image);
    } else if (!m_memory && CatalogExtensionMissing(m_keeper)) {
        // A file made by an earlier build lacks catalog tables added since: its one-time
        // upgrade is a write like any other. Otherwise opening a file only reads, so that a
        // logon never waits for another process's pending work.
        upgradeCatalog();
    }
    sqlite3_exec(m_keeper, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (m_memory)
        sqlite3_exec(m_keeper, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    guardCommits(m_keeper);
    return true;
}

void SampleDatabase::upgradeCatalog()
{
    BeginImmediate(m_keeper, m_knobs.lockTimeoutMs, "sample upgrade");
    try {
        EnsureCatalogExtension(m_keeper);
        ExecSqlite(m_keeper, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_keeper, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void SampleDatabase::noteCatalogVersion(qint64 version)
{
    QMutexLocker lock(&m_mutex);
    if (version == m_catalogVersion)
        return;
    m_catalogVersion = version;
    m_epoch++;
}

Knobs SampleDatabase::knobs() const
{
    QMutexLocker lock(&m_mutex);
    return m_knobs;
}

void SampleDatabase::setKnobs(const Knobs& knobs)
{
    QMutexLocker lock(&m_mutex);
    m_knobs = knobs;
    m_zoneOffset = ZoneOffsetSeconds(m_knobs.timeZone);
    m_logging = m_knobs.statementLog;
    m_clockFixed = m_knobs.clock.has_value();
    m_epoch++;
}

void SampleDatabase::setVersion(const QString& version)
{
    QMutexLocker lock(&m_mutex);
    m_knobs.version = version;
    m_epoch++;
}

void SampleDatabase::setClock(const std::optional<QDateTime>& clock)
{
    QMutexLocker lock(&m_mutex);
    m_knobs.clock = clock;
    m_clockFixed = clock.has_value();
}

void SampleDatabase::setLockTimeout(int milliseconds)
{
    QMutexLocker lock(&m_mutex);
    m_knobs.lockTimeoutMs = milliseconds;
}

void SampleDatabase::injectError(const InjectedError& error)
{
    QMutexLocker lock(&m_mutex);
    m_injected.push_back(error);
    m_anyInjected = true;
}

std::optional<InjectedError> SampleDatabase::takeInjectedError(const QString& sql, bool lobFetch)
{
    if (!m_anyInjected.load(std::memory_order_acquire))
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    for (auto it = m_injected.begin(); it != m_injected.end(); ++it) {
        if (it->lobFetch == lobFetch && sql.contains(it->pattern, Qt::CaseInsensitive)) {
            InjectedError found = *it;
            if (--it->count <= 0)
                m_injected.erase(it);
            m_anyInjected = !m_injected.empty();
            return found;
        }
    }
    return std::nullopt;
}

void SampleDatabase::recordStatement(int sid, const QString& sql)
{
    if (!m_logging.load(std::memory_order_acquire))
        return;
    QMutexLocker lock(&m_mutex);
    if (m_knobs.statementLog)
        m_log << QStringLiteral("%1: %2").arg(sid).arg(sql);
}

QStringList SampleDatabase::statementLog() const
{
    QMutexLocker lock(&m_mutex);
    return m_log;
}

QDateTime SampleDatabase::now() const
{
    // Every statement asks: the zone's offset is worked out when the knobs change.
    if (m_clockFixed.load(std::memory_order_acquire)) {
        QMutexLocker lock(&m_mutex);
        if (m_knobs.clock)
            return *m_knobs.clock;
    }
    const qint64 offset = m_zoneOffset.load(std::memory_order_relaxed);
    // Wall time in the database's zone, carried without a zone.
    return QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() + offset * 1000, Qt::UTC);
}

QByteArray SampleDatabase::randomBytes(int count)
{
    QByteArray bytes(count, '\0');
    QMutexLocker lock(&m_randomMutex);
    QRandomGenerator* source = m_fixedRandom ? m_fixedRandom.get() : QRandomGenerator::system();
    for (char& b : bytes)
        b = static_cast<char>(source->bounded(256));
    return bytes;
}

void SampleDatabase::fixRandomness(quint32 seed)
{
    QMutexLocker lock(&m_randomMutex);
    m_fixedRandom = std::make_unique<QRandomGenerator>(seed);
}

void SampleDatabase::createUser(const QString& name, const QString& password, const UserOptions& options)
{
    // The database clock and the salt, taken before the lock.
    const QString created = now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QByteArray salt = randomBytes(16);
    QMutexLocker lock(&m_mutex);
    BeginImmediate(m_keeper, m_knobs.lockTimeoutMs, "sample create user");
    try {
        insertUserRows(m_keeper, name, salt, passwordHash(salt, password), created, options);
        ExecSqlite(m_keeper, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(m_keeper, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_epoch++;
}

void SampleDatabase::insertUser(sqlite3* db, const QString& name, const QString& password,
                                const UserOptions& options)
{
    const QByteArray salt = randomBytes(16);
    insertUserRows(db, name, salt, passwordHash(salt, password),
                   now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), options);
}

void SampleDatabase::insertUserRows(sqlite3* db, const QString& name, const QByteArray& salt,
                                    const QByteArray& hash, const QString& created,
                                    const UserOptions& options)
{
    QString status = QStringLiteral("OPEN");
    if (options.locked && options.expired)
        status = QStringLiteral("EXPIRED & LOCKED");
    else if (options.locked)
        status = QStringLiteral("LOCKED");
    else if (options.expired)
        status = QStringLiteral("EXPIRED");
    {
        Stmt exists(db, "SELECT 1 FROM \"SYS$USER\" WHERE NAME = ?");
        exists.bind(1, name);
        if (exists.step())
            throw OraError(
                1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name));
    }
    Stmt next(db, "SELECT MAX(USER_ID) + 1 FROM \"SYS$USER\"");
    next.step();
    const qint64 id = std::max<qint64>(100, next.integer(0));
    Stmt insert(
        db, "INSERT INTO \"SYS$USER\"(USER_ID, NAME, SALT, HASH, ACCOUNT_STATUS, SYSDBA, SYSOPER, CREATED) "
            "VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, id).bind(2, name).bind(3, salt).bind(4, hash).bind(5, status);
    insert.bind(6, qint64(options.sysdba ? 1 : 0)).bind(7, qint64(options.sysoper ? 1 : 0));
    insert.bind(8, created);
    insert.step();
    if (options.createSession) {
        Stmt grant(db, "INSERT INTO \"SYS$SYSPRIV\"(GRANTEE, PRIVILEGE) VALUES(?, 'CREATE SESSION')");
        grant.bind(1, name).step();
    }
    if (options.developer) {
        Stmt resource(db, "INSERT INTO \"SYS$ROLEPRIV\"(GRANTEE, GRANTED_ROLE) VALUES(?, 'RESOURCE')");
        resource.bind(1, name).step();
        for (const char* privilege :
             {"CREATE VIEW", "CREATE SYNONYM", "CREATE DATABASE LINK", "UNLIMITED TABLESPACE"}) {
            Stmt grant(db, "INSERT INTO \"SYS$SYSPRIV\"(GRANTEE, PRIVILEGE) VALUES(?, ?)");
            grant.bind(1, name).bind(2, QString::fromLatin1(privilege)).step();
        }
    }
    if (options.dba) {
        Stmt dba(db, "INSERT INTO \"SYS$ROLEPRIV\"(GRANTEE, GRANTED_ROLE) VALUES(?, 'DBA')");
        dba.bind(1, name).step();
    }
}

namespace {

// What a session holds through its user's grants and its enabled roles (PUBLIC's, nested
// roles): CREATE SESSION, the DBA role, and the dictionary (SELECT_CATALOG_ROLE or SELECT ANY
// DICTIONARY). The user is bound first.
QByteArray rightsQuery(const SessionContext& session)
{
    return (EnabledRolesCte(session, QStringLiteral("?1")) +
            QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = 'CREATE SESSION' AND "
                "GRANTEE IN (SELECT N FROM \"$R\")),"
                " (SELECT COUNT(*) FROM \"$R\" WHERE N = 'DBA'),"
                " (SELECT COUNT(*) FROM \"$R\" WHERE N = 'SELECT_CATALOG_ROLE')"
                " + (SELECT COUNT(*) FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = 'SELECT ANY DICTIONARY' "
                "AND GRANTEE IN (SELECT N FROM \"$R\"))"))
        .toUtf8();
}

} // namespace

std::pair<QByteArray, QByteArray> SampleDatabase::passwordRecord(const QString& password)
{
    const QByteArray salt = randomBytes(16);
    return {salt, passwordHash(salt, password)};
}

bool SampleDatabase::passwordMatches(const QByteArray& salt, const QByteArray& hash, const QString& password)
{
    return !hash.isEmpty() && passwordHash(salt, password) == hash;
}

LogonInfo SampleDatabase::logon(const QString& user, const QString& password, qzdb::AuthMode mode)
{
    const QDateTime at = now(); // the database clock, taken before the lock
    QMutexLocker lock(&m_mutex);
    const EDatabaseError denied = OraError(1017, QStringLiteral("invalid username/password; logon denied"));
    LogonInfo info;
    QByteArray salt, hash;
    QString status;
    bool sysdbaListed = false, sysoperListed = false;
    {
        Stmt find(m_keeper,
                  "SELECT USER_ID, NAME, SALT, HASH, ACCOUNT_STATUS, SYSDBA, SYSOPER FROM \"SYS$USER\" "
                  "WHERE NAME = ? AND IS_ROLE = 0");
        find.bind(1, user);
        if (!find.step() || find.isNull(3))
            throw denied;
        salt = find.blob(2);
        hash = find.blob(3);
        info.userId = find.integer(0);
        info.userName = find.text(1);
        sysdbaListed = find.integer(5) != 0;
        sysoperListed = find.integer(6) != 0;
        status = find.text(4);
    }
    // Failed attempts and the password's lifetime by the user's profile.
    const bool matches = passwordHash(salt, password) == hash;
    status =
        ApplyLogonRules(m_keeper, *m_registry, info.userName, matches, status, at, m_knobs.lockTimeoutMs);
    if (!matches)
        throw denied;
    if (mode == qzdb::AuthMode::SysDba || mode == qzdb::AuthMode::SysOper) {
        info.dictionary = mode == qzdb::AuthMode::SysDba;
        const bool listed = mode == qzdb::AuthMode::SysDba ? sysdbaListed : sysoperListed;
        if (!listed)
            throw OraError(1031, QStringLiteral("insufficient privileges"));
        if (status.contains(QLatin1String("LOCKED")))
            throw OraError(28000, QStringLiteral("the account is locked"));
        if (mode == qzdb::AuthMode::SysDba) {
            info.userId = 0;
            info.userName = QStringLiteral("SYS");
            info.sysdba = true;
            info.dba = true;
            info.dictionary = true;
        } else {
            info.userId = 1;
            info.userName = QStringLiteral("PUBLIC");
        }
        return info;
    }
    if (status.contains(QLatin1String("LOCKED")))
        throw OraError(28000, QStringLiteral("the account is locked"));
    if (status.contains(QLatin1String("EXPIRED")))
        throw OraError(28001, QStringLiteral("the password has expired"));
    // CREATE SESSION directly, or through a default role (nested roles included).
    const QByteArray rights = rightsQuery(SessionContext());
    Stmt priv(m_keeper, rights.constData());
    priv.bind(1, info.userName);
    priv.step();
    if (priv.integer(0) == 0 && info.userName != QLatin1String("SYS"))
        throw OraError(
            1045, QStringLiteral("user %1 lacks CREATE SESSION privilege; logon denied").arg(info.userName));
    info.dba = priv.integer(1) > 0 || info.userName == QLatin1String("SYS");
    info.dictionary = info.dba || priv.integer(2) > 0;
    return info;
}

void SampleDatabase::refreshRights(SessionContext& context)
{
    if (context.sysdba || context.userName == QLatin1String("SYS"))
        return;
    QMutexLocker lock(&m_mutex);
    const QByteArray rights = rightsQuery(context);
    Stmt priv(catalogReader(), rights.constData());
    priv.bind(1, context.userName);
    if (!priv.step())
        return;
    context.isDba = priv.integer(1) > 0;
    context.dictionary = context.isDba || priv.integer(2) > 0;
}

void SampleDatabase::takeOwnerRights(SessionContext& context, const QString& owner)
{
    if (context.sessionUser.isEmpty())
        context.sessionUser = context.userName;
    context.schema = owner;
    if (owner == context.userName && !context.sysdba)
        return;
    context.userName = owner;
    context.sysdba = false;
    context.roleSet = SessionContext::RoleSet::Default;
    context.roleList.clear();
    // SYS holds every right; any other owner only what its grants give it.
    context.isDba = owner == QLatin1String("SYS");
    context.dictionary = context.isDba;
    refreshRights(context);
}

std::shared_ptr<TableDef> LoadTableDef(sqlite3* db, qint64 objectId, const QString& owner,
                                       const QString& name)
{
    auto def = std::make_shared<TableDef>();
    def->objectId = objectId;
    def->owner = owner;
    def->name = name;
    def->sqliteName = QStringLiteral("O%1").arg(def->objectId);
    // A column of an object type (not a collection) holds the object's text.
    Stmt cols(db, "SELECT NAME, TYPE_CODE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, CHAR_LENGTH, CHAR_USED, "
                  "NULLABLE, DATA_DEFAULT, (SELECT T.TYPE_OWNER || '.' || T.TYPE_NAME FROM \"SYS$COLTYPE\" T "
                  "JOIN \"SYS$OBJ\" O ON O.OWNER = T.TYPE_OWNER AND O.NAME = T.TYPE_NAME AND O.TYPE = 'TYPE' "
                  "WHERE T.OBJ_ID = C.OBJ_ID AND T.NAME = C.NAME AND NOT EXISTS (SELECT 1 FROM "
                  "\"SYS$COLLTYPE\" L WHERE L.OBJ_ID = O.OBJ_ID)) FROM \"SYS$COL\" C WHERE C.OBJ_ID = ? "
                  "ORDER BY C.COL_ID");
    cols.bind(1, def->objectId);
    while (cols.step()) {
        ColumnDef c;
        c.name = cols.text(0);
        c.type.type = static_cast<qzdb::OraType>(cols.integer(1));
        c.type.byteSize = static_cast<int>(cols.integer(2));
        c.type.precision = cols.isNull(3) ? 0 : static_cast<int>(cols.integer(3));
        c.type.scale =
            cols.isNull(4)
                ? (c.type.type == qzdb::OraType::Number || c.type.type == qzdb::OraType::Float ? -127 : 0)
                : static_cast<int>(cols.integer(4));
        c.type.charLength = static_cast<int>(cols.integer(5));
        c.type.charSemantics = cols.text(6) == QLatin1String("C");
        c.type.nullable = cols.text(7) != QLatin1String("N");
        c.defaultText = cols.text(8);
        if (!cols.isNull(9)) {
            c.type.type = qzdb::OraType::Varchar2;
            c.type.byteSize = 4000;
            c.type.object = cols.text(9);
        }
        def->columns.push_back(c);
    }
    Stmt onNull(db, "SELECT NAME FROM \"SYS$DEFAULTONNULL\" WHERE OBJ_ID = ?");
    onNull.bind(1, def->objectId);
    while (onNull.step()) {
        const int index = def->columnIndex(onNull.text(0));
        if (index >= 0)
            def->columns[static_cast<size_t>(index)].defaultOnNull = true;
    }
    Stmt always(db, "SELECT NAME FROM \"SYS$IDENTITY\" WHERE OBJ_ID = ? AND GENERATION = 'ALWAYS'");
    always.bind(1, def->objectId);
    while (always.step()) {
        const int index = def->columnIndex(always.text(0));
        if (index >= 0)
            def->columns[static_cast<size_t>(index)].identityAlways = true;
    }
    Stmt temporary(db, "SELECT 1 FROM \"SYS$TEMPTAB\" WHERE OBJ_ID = ?");
    temporary.bind(1, def->objectId);
    def->temporary = temporary.step();
    Stmt triggers(db, "SELECT 1 FROM \"SYS$TRIGGER\" WHERE BASE_OBJ_ID = ? AND STATUS = 'ENABLED' "
                      "AND BASE_OBJECT_TYPE = 'TABLE' AND TRIGGER_TYPE NOT LIKE '%EVENT' LIMIT 1");
    triggers.bind(1, def->objectId);
    def->triggers = triggers.step();
    Stmt children(db,
                  "SELECT O.OWNER, O.NAME, C.COLUMNS, R.COLUMNS, X.DELETE_RULE FROM \"SYS$CON\" C "
                  "JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID JOIN \"SYS$CON\" R ON R.CON_ID = X.R_CON_ID "
                  "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = C.OBJ_ID WHERE R.OBJ_ID = ? AND C.TYPE = 'R' "
                  "AND C.STATUS = 'ENABLED' AND X.DELETE_RULE IN ('CASCADE', 'SET NULL') AND EXISTS "
                  "(SELECT 1 FROM \"SYS$TRIGGER\" T WHERE T.BASE_OBJ_ID = C.OBJ_ID AND T.STATUS = "
                  "'ENABLED' AND T.BASE_OBJECT_TYPE = 'TABLE' AND T.TRIGGER_TYPE NOT LIKE '%EVENT') "
                  "ORDER BY C.CON_ID");
    children.bind(1, def->objectId);
    while (children.step())
        def->triggeredChildren.push_back(
            {children.text(0), children.text(1), children.text(2).split(QLatin1Char(',')),
             children.text(3).split(QLatin1Char(',')), children.text(4) == QLatin1String("SET NULL")});
    Stmt keys(db, "SELECT NAME, COLUMNS FROM \"SYS$CON\" WHERE OBJ_ID = ? AND TYPE IN ('P', 'U')");
    keys.bind(1, def->objectId);
    while (keys.step())
        def->uniqueKeys.emplace_back(keys.text(0), keys.text(1).split(QLatin1Char(',')));
    // Unique indexes that are no constraint name themselves in ORA-00001 too.
    Stmt indexes(db, "SELECT O.NAME, I.COLUMNS FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O ON O.OBJ_ID = I.OBJ_ID "
                     "WHERE I.TABLE_OBJ_ID = ? AND I.UNIQUENESS = 'UNIQUE' AND I.STATUS = 'VALID'");
    indexes.bind(1, def->objectId);
    while (indexes.step())
        def->uniqueKeys.emplace_back(indexes.text(0), indexes.text(1).split(QLatin1Char(',')));
    Stmt unusable(db,
                  "SELECT O.OWNER, O.NAME, I.COLUMNS FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                  "I.OBJ_ID WHERE I.TABLE_OBJ_ID = ? AND I.UNIQUENESS = 'UNIQUE' AND I.STATUS = 'UNUSABLE'");
    unusable.bind(1, def->objectId);
    while (unusable.step())
        def->unusableUniqueIndexes.emplace_back(unusable.text(0) + QLatin1Char('.') + unusable.text(1),
                                                unusable.text(2).split(QLatin1Char(',')));
    // Segments are kept in the first file of their tablespace; a temporary table's rows and a
    // partitioned table's partitions lie elsewhere.
    static const char* const offlineFiles =
        "WITH OFFLINE_FILE(TS, ID, NAME) AS (SELECT F.TABLESPACE_NAME, F.FILE_ID, F.FILE_NAME FROM "
        "\"SYS$DATAFILE\" F JOIN \"SYS$TS\" TS ON TS.NAME = F.TABLESPACE_NAME WHERE F.TEMPORARY = 0 AND "
        "F.FILE_ID = (SELECT MIN(G.FILE_ID) FROM \"SYS$DATAFILE\" G WHERE G.TEMPORARY = 0 AND "
        "G.TABLESPACE_NAME = F.TABLESPACE_NAME) AND (TS.STATUS = 'OFFLINE' OR EXISTS (SELECT 1 FROM "
        "\"SYS$FILESTATUS\" S WHERE S.TEMPORARY = 0 AND S.FILE_ID = F.FILE_ID))) ";
    if (!def->temporary) {
        const QByteArray sql =
            QByteArray(offlineFiles) +
            "SELECT F.ID, F.NAME FROM OFFLINE_FILE F WHERE F.TS = coalesce((SELECT "
            "TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?1), (SELECT DEFAULT_TABLESPACE "
            "FROM \"SYS$USERX\" WHERE NAME = ?2), 'USERS') AND NOT EXISTS (SELECT 1 FROM "
            "\"SYS$PARTTAB\" WHERE OBJ_ID = ?1)";
        Stmt file(db, sql.constData());
        file.bind(1, def->objectId).bind(2, owner);
        if (file.step())
            def->offlineFile = {file.integer(0), file.text(1)};
    }
    const QByteArray indexSql =
        QByteArray(offlineFiles) +
        "SELECT F.ID, F.NAME, I.COLUMNS FROM \"SYS$IND\" I JOIN \"SYS$OBJ\" O ON O.OBJ_ID = I.OBJ_ID JOIN "
        "OFFLINE_FILE F ON F.TS = coalesce(I.TABLESPACE_NAME, (SELECT DEFAULT_TABLESPACE FROM \"SYS$USERX\" "
        "WHERE NAME = O.OWNER), 'USERS') WHERE I.TABLE_OBJ_ID = ?1";
    Stmt offlineIndexes(db, indexSql.constData());
    offlineIndexes.bind(1, def->objectId);
    while (offlineIndexes.step())
        def->offlineIndexes.emplace_back(
            TableDef::DataFile{offlineIndexes.integer(0), offlineIndexes.text(1)},
            offlineIndexes.text(2).split(QLatin1Char(',')));
    return def;
}

std::shared_ptr<const TableDef> SampleDatabase::findTable(const QString& owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    if (m_tableCacheEpoch != m_epoch.load()) {
        m_tableCache.clear();
        m_tableCacheEpoch = m_epoch.load();
    }
    const QString key = owner + QLatin1Char('.') + name;
    auto it = m_tableCache.constFind(key);
    if (it != m_tableCache.constEnd())
        return it.value();
    std::shared_ptr<TableDef> def;
    sqlite3* const db = catalogReader();
    Stmt find(
        db,
        "SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE OWNER = ? AND NAME = ? AND TYPE = 'TABLE' AND SUBNAME IS NULL");
    find.bind(1, owner).bind(2, name);
    if (find.step())
        def = LoadTableDef(db, find.integer(0), owner, name);
    m_tableCache.insert(key, def);
    return def;
}

bool SampleDatabase::userExists(const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(), "SELECT 1 FROM \"SYS$USER\" WHERE NAME = ?");
    find.bind(1, name);
    return find.step();
}

std::optional<SynonymDef> SampleDatabase::findSynonym(const QString& owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(),
              "SELECT S.TABLE_OWNER, S.TABLE_NAME, S.DB_LINK FROM \"SYS$OBJ\" O JOIN \"SYS$SYN\" S "
              "ON S.OBJ_ID = O.OBJ_ID "
              "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 'SYNONYM'");
    find.bind(1, owner).bind(2, name);
    if (!find.step())
        return std::nullopt;
    return SynonymDef{owner, name, find.text(0), find.text(1), find.text(2)};
}

std::vector<std::pair<QString, QString>>
SampleDatabase::tableFunctionColumns(const QString& owner, const QString& package, const QString& name)
{
    QString typeOwner, typeName;
    {
        QMutexLocker lock(&m_mutex);
        Stmt result(
            catalogReader(),
            package.isEmpty()
                ? "SELECT A.TYPE_OWNER, A.TYPE_NAME FROM \"SYS$OBJ\" O JOIN \"SYS$ARG\" A ON A.OBJ_ID = "
                  "O.OBJ_ID WHERE O.TYPE = 'FUNCTION' AND O.OWNER = ? AND O.NAME = ? AND A.POSITION = 0 "
                  "AND A.DATA_LEVEL = 0 AND A.DATA_TYPE IN ('TABLE', 'VARRAY') AND ? IS NOT NULL"
                : "SELECT A.TYPE_OWNER, A.TYPE_NAME FROM \"SYS$OBJ\" O JOIN \"SYS$PROC\" P ON P.OBJ_ID = "
                  "O.OBJ_ID JOIN \"SYS$ARG\" A ON A.OBJ_ID = O.OBJ_ID AND A.SUBPROGRAM_ID = P.SUBPROGRAM_ID "
                  "WHERE O.TYPE = 'PACKAGE' AND O.OWNER = ? AND O.NAME = ? AND P.PROCEDURE_NAME = ? AND "
                  "A.POSITION = 0 AND A.DATA_LEVEL = 0 AND A.DATA_TYPE IN ('TABLE', 'VARRAY')");
        result.bind(1, owner).bind(2, package.isEmpty() ? name : package).bind(3, name);
        if (!result.step())
            return {};
        typeOwner = result.text(0);
        typeName = result.text(1);
    }
    return collectionColumns(typeOwner, typeName);
}

std::vector<std::pair<QString, QString>> SampleDatabase::collectionColumns(const QString& typeOwner,
                                                                           const QString& typeName)
{
    QString elementType;
    {
        QMutexLocker lock(&m_mutex);
        Stmt element(catalogReader(),
                     "SELECT C.ELEM_TYPE FROM \"SYS$OBJ\" O JOIN \"SYS$COLLTYPE\" C ON C.OBJ_ID = "
                     "O.OBJ_ID WHERE O.TYPE = 'TYPE' AND O.OWNER = ? AND O.NAME = ?");
        element.bind(1, typeOwner).bind(2, typeName);
        if (!element.step())
            return {};
        elementType = element.text(0).trimmed();
    }
    QString elementOwner = typeOwner, elementName = elementType.toUpper();
    if (elementName.contains(QLatin1Char('.'))) {
        elementOwner = elementName.section(QLatin1Char('.'), 0, 0);
        elementName = elementName.section(QLatin1Char('.'), 1);
    }
    std::vector<std::pair<QString, QString>> out = objectAttributes(elementOwner, elementName);
    if (out.empty())
        out.emplace_back(QStringLiteral("COLUMN_VALUE"), elementType);
    return out;
}

bool SampleDatabase::hasInsteadOfTriggers(qint64 viewId)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(),
              "SELECT 1 FROM \"SYS$TRIGGER\" WHERE BASE_OBJ_ID = ? AND TRIGGER_TYPE = 'INSTEAD OF' "
              "AND STATUS = 'ENABLED' LIMIT 1");
    find.bind(1, viewId);
    return find.step();
}

bool SampleDatabase::linkExists(const QString& user, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    // A link named without its domain matches a stored name with one.
    Stmt find(catalogReader(),
              "SELECT 1 FROM \"SYS$OBJ\" WHERE TYPE = 'DATABASE LINK' AND OWNER IN (?, 'PUBLIC') "
              "AND (NAME = ? OR substr(NAME, 1, length(?) + 1) = ? || '.')");
    const QString upper = name.toUpper();
    find.bind(1, user).bind(2, upper).bind(3, upper).bind(4, upper);
    return find.step();
}

bool SampleDatabase::typeExists(const QString& owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(), "SELECT 1 FROM \"SYS$OBJ\" WHERE TYPE = 'TYPE' AND OWNER = ? AND NAME = ?");
    find.bind(1, owner).bind(2, name);
    return find.step();
}

std::vector<std::pair<QString, QString>> SampleDatabase::objectAttributes(const QString& owner,
                                                                          const QString& name)
{
    QMutexLocker lock(&m_mutex);
    std::vector<std::pair<QString, QString>> out;
    Stmt attributes(
        catalogReader(),
        "SELECT A.ATTR_NAME, A.ATTR_TYPE FROM \"SYS$OBJ\" O JOIN \"SYS$TYPEATTR\" A ON A.OBJ_ID = "
        "O.OBJ_ID WHERE O.TYPE = 'TYPE' AND O.OWNER = ? AND O.NAME = ? ORDER BY A.ATTR_NO");
    attributes.bind(1, owner).bind(2, name);
    while (attributes.step())
        out.emplace_back(attributes.text(0), attributes.text(1));
    return out;
}

QString SampleDatabase::memberFunctionType(const QString& owner, const QString& type, const QString& method)
{
    QMutexLocker lock(&m_mutex);
    Stmt lines(catalogReader(),
               "SELECT S.TEXT FROM \"SYS$OBJ\" O JOIN \"SYS$SOURCE\" S ON S.OBJ_ID = O.OBJ_ID "
               "WHERE O.TYPE = 'TYPE' AND O.OWNER = ? AND O.NAME = ? ORDER BY S.LINE");
    lines.bind(1, owner).bind(2, type);
    QString source;
    while (lines.step())
        source += lines.text(0);
    const QRegularExpression member(
        QStringLiteral(
            "\\bMEMBER\\s+FUNCTION\\s+\"?%1\"?(?:\\s*\\([^)]*\\))?\\s+RETURN\\s+([A-Za-z0-9_$#.\"]+)")
            .arg(QRegularExpression::escape(method)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = member.match(source);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

QString SampleDatabase::storedFunctionType(const QString& owner, const QString& package, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(),
              package.isEmpty()
                  ? "SELECT A.DATA_TYPE, A.TYPE_OWNER, A.TYPE_NAME FROM \"SYS$OBJ\" O JOIN \"SYS$ARG\" A ON "
                    "A.OBJ_ID = O.OBJ_ID "
                    "WHERE O.TYPE = 'FUNCTION' AND O.OWNER = ? AND O.NAME = ? AND A.POSITION = 0 "
                    "AND A.DATA_LEVEL = 0 AND ? IS NOT NULL"
                  : "SELECT A.DATA_TYPE, A.TYPE_OWNER, A.TYPE_NAME FROM \"SYS$OBJ\" O JOIN \"SYS$PROC\" P ON "
                    "P.OBJ_ID = O.OBJ_ID "
                    "JOIN \"SYS$ARG\" A ON A.OBJ_ID = O.OBJ_ID AND A.SUBPROGRAM_ID = P.SUBPROGRAM_ID "
                    "WHERE O.TYPE = 'PACKAGE' AND O.OWNER = ? AND O.NAME = ? AND P.PROCEDURE_NAME = ? "
                    "AND A.POSITION = 0 AND A.DATA_LEVEL = 0");
    find.bind(1, owner).bind(2, package.isEmpty() ? name : package).bind(3, name);
    if (!find.step())
        return QString();
    // An object type's result: OWNER.NAME.
    if (find.text(0) == QLatin1String("OBJECT") && !find.text(2).isEmpty())
        return find.text(1) + QLatin1Char('.') + find.text(2);
    return find.text(0);
}

namespace {

qint64 clampedNumber(const QString& text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    if (ok)
        return value;
    return text.startsWith(QLatin1Char('-')) ? std::numeric_limits<qint64>::min() / 2
                                             : std::numeric_limits<qint64>::max() / 2;
}

} // namespace

std::optional<SequenceDef> SampleDatabase::findSequence(const QString& owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    Stmt find(catalogReader(),
              "SELECT O.OBJ_ID, S.MIN_VALUE, S.MAX_VALUE, S.INCREMENT_BY, S.CYCLE_FLAG, S.CACHE_SIZE, "
              "S.LAST_NUMBER FROM \"SYS$OBJ\" O JOIN \"SYS$SEQ\" S ON S.OBJ_ID = O.OBJ_ID "
              "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 'SEQUENCE'");
    find.bind(1, owner).bind(2, name);
    if (!find.step())
        return std::nullopt;
    SequenceDef def;
    def.objectId = find.integer(0);
    def.owner = owner;
    def.name = name;
    def.minValue = clampedNumber(find.text(1));
    def.maxValue = clampedNumber(find.text(2));
    def.increment = find.integer(3);
    def.cycle = find.text(4) == QLatin1String("Y");
    def.cache = find.integer(5);
    def.lastNumber = clampedNumber(find.text(6));
    return def;
}

qint64 SampleDatabase::nextValue(qint64 objectId, const QString& owner, const QString& name)
{
    bool known = false;
    {
        QMutexLocker lock(&m_mutex);
        known = m_sequences.contains(objectId);
    }
    std::optional<SequenceDef> found;
    if (!known) {
        found = findSequence(owner, name);
        if (!found || found->objectId != objectId)
            throw OraError(2289, QStringLiteral("sequence does not exist"));
    }
    QMutexLocker lock(&m_mutex);
    auto it = m_sequences.find(objectId);
    if (it == m_sequences.end()) {
        SequenceState state;
        state.def = *found;
        state.next = found->lastNumber;
        state.written = found->lastNumber;
        it = m_sequences.insert(objectId, state);
    }
    SequenceState& state = it.value();
    const SequenceDef& sequence = state.def;
    const bool up = sequence.increment > 0;
    if (state.exhausted || (up ? state.next > sequence.maxValue : state.next < sequence.minValue)) {
        if (!sequence.cycle)
            throw OraError(8004, QStringLiteral("sequence %1.NEXTVAL %2 and cannot be instantiated")
                                     .arg(sequence.name, up ? QStringLiteral("exceeds MAXVALUE")
                                                            : QStringLiteral("goes below MINVALUE")));
        state.next = up ? sequence.minValue : sequence.maxValue;
        state.exhausted = false;
    }
    const qint64 value = state.next;
    // The step past the limit is not taken: the next call wraps or fails.
    if (up ? value > sequence.maxValue - sequence.increment : value < sequence.minValue - sequence.increment)
        state.exhausted = true;
    else
        state.next = value + sequence.increment;
    // Oracle writes LAST_NUMBER once per cache: the first value past the cached ones.
    if (state.highWater == 0 || (up ? value >= state.highWater : value <= state.highWater))
        state.highWater = value + sequence.increment * std::max<qint64>(1, sequence.cache);
    return value;
}

std::optional<qint64> SampleDatabase::forgetSequence(qint64 objectId)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sequences.find(objectId);
    if (it == m_sequences.end())
        return std::nullopt;
    const qint64 next = it->next;
    m_sequences.erase(it);
    return next;
}

bool SampleDatabase::hasUnsavedSequences() const
{
    QMutexLocker lock(&m_mutex);
    for (const SequenceState& state : m_sequences)
        if (state.highWater != 0 && state.highWater != state.written)
            return true;
    return false;
}

void SampleDatabase::saveSequences(sqlite3* db)
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_sequences.begin(); it != m_sequences.end(); ++it) {
        SequenceState& state = it.value();
        if (state.highWater == 0 || state.highWater == state.written)
            continue;
        Stmt save(db, "UPDATE \"SYS$SEQ\" SET LAST_NUMBER = ? WHERE OBJ_ID = ?");
        save.bind(1, QString::number(state.highWater)).bind(2, it.key());
        save.step();
        state.written = state.highWater;
    }
}

std::optional<UserViewDef> SampleDatabase::findView(const QString& owner, const QString& name)
{
    QMutexLocker lock(&m_mutex);
    sqlite3* const db = catalogReader();
    Stmt find(
        db, "SELECT O.OBJ_ID, O.STATUS, V.TEXT FROM \"SYS$OBJ\" O JOIN \"SYS$VIEW\" V ON V.OBJ_ID = O.OBJ_ID "
            "WHERE O.OWNER = ? AND O.NAME = ? AND O.TYPE = 'VIEW'");
    find.bind(1, owner).bind(2, name);
    if (!find.step())
        return std::nullopt;
    UserViewDef view;
    view.objectId = find.integer(0);
    view.owner = owner;
    view.name = name;
    view.valid = find.text(1) == QLatin1String("VALID");
    view.text = find.text(2);
    Stmt cols(db, "SELECT NAME FROM \"SYS$COL\" WHERE OBJ_ID = ? ORDER BY COL_ID");
    cols.bind(1, view.objectId);
    while (cols.step())
        view.columnNames << cols.text(0);
    return view;
}

bool SampleDatabase::hasTablePrivilege(const SessionContext& session, qint64 objectId,
                                       const QString& privilege)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray sql = (EnabledRolesCte(session, QStringLiteral("?1")) +
                            QStringLiteral("SELECT (SELECT COUNT(*) FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?2 "
                                           "AND PRIVILEGE = ?3 AND GRANTEE IN "
                                           "(SELECT N FROM \"$R\")),"
                                           " (SELECT COUNT(*) FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = ?4 AND "
                                           "GRANTEE IN (SELECT N FROM \"$R\")),"
                                           " (SELECT COUNT(*) FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?5 AND "
                                           "GRANTEE IN (SELECT N FROM \"$R\"))"))
                               .toUtf8();
    Stmt find(catalogReader(), sql.constData());
    find.bind(1, session.userName)
        .bind(2, objectId)
        .bind(3, privilege)
        .bind(4, privilege + QStringLiteral(" ANY TABLE"))
        .bind(5, objectId);
    find.step();
    return find.integer(0) > 0 || find.integer(1) > 0;
}

namespace {

// The session calling in on this thread, for catalog reads.
struct SessionConnection
{
    const SampleDatabase* database = nullptr;
    sqlite3* connection = nullptr;
};
thread_local SessionConnection callingSession;

} // namespace

SampleDatabase::SessionReads::SessionReads(SampleDatabase& database, sqlite3* connection)
    : m_previousDatabase(callingSession.database)
    , m_previousConnection(callingSession.connection)
{
    callingSession = {&database, connection};
}

SampleDatabase::SessionReads::~SessionReads()
{
    callingSession = {m_previousDatabase, m_previousConnection};
}

sqlite3* SampleDatabase::catalogReader() const
{
    // Inside a transaction (or a statement still stepping) the session would see its own
    // pending work or an older snapshot: the database's own connection reads then.
    if (callingSession.database == this && callingSession.connection &&
        sqlite3_txn_state(callingSession.connection, nullptr) == SQLITE_TXN_NONE)
        return callingSession.connection;
    return m_keeper;
}

void SampleDatabase::catalogChanged()
{
    m_epoch++;
}

qint64 SampleDatabase::nextObjectId(sqlite3* db)
{
    Stmt next(db, "SELECT MAX(OBJ_ID) + 1 FROM \"SYS$OBJ\"");
    next.step();
    return std::max<qint64>(70000, next.integer(0));
}

QString SampleDatabase::nextConstraintName(sqlite3* db)
{
    Stmt read(db, "SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = 'NEXT_CONSTRAINT'");
    read.step();
    const qint64 n = read.text(0).toLongLong();
    Stmt write(db, "UPDATE \"SYS$CONFIG\" SET VALUE = ? WHERE NAME = 'NEXT_CONSTRAINT'");
    write.bind(1, QString::number(n + 1)).step();
    return QStringLiteral("SYS_C%1").arg(n, 7, 10, QLatin1Char('0'));
}

instance::SessionSlot* SampleDatabase::sessionOpened(SessionContext& context)
{
    instance::SessionSlot* slot = m_registry->enter(context);
    if (!slot)
        throw OraError(18, QStringLiteral("maximum number of sessions exceeded"));
    context.sid = m_registry->sidOf(slot);
    context.serial = static_cast<int>(slot->serial.load(std::memory_order_relaxed));
    QMutexLocker lock(&m_mutex);
    m_sids << context.sid;
    m_sidUsers.insert(context.sid, context.userName);
    return slot;
}

void SampleDatabase::sessionClosed(int sid, instance::SessionSlot* slot)
{
    m_registry->leave(slot);
    QMutexLocker lock(&m_mutex);
    m_sids.removeAll(sid);
    m_sidUsers.remove(sid);
}

bool SampleDatabase::userConnected(const QString& user, int exceptSid) const
{
    QMutexLocker lock(&m_mutex);
    for (auto it = m_sidUsers.constBegin(); it != m_sidUsers.constEnd(); ++it)
        if (it.key() != exceptSid && it.value() == user)
            return true;
    return false;
}

int SampleDatabase::openSessions() const
{
    QMutexLocker lock(&m_mutex);
    return static_cast<int>(m_sids.size());
}

} // namespace sample
