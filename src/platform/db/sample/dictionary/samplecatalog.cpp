#include "platform/db/sample/dictionary/samplecatalog.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"

#include <QStringList>

#include <sqlite3.h>

#include <iterator>

namespace sample {

QString CatalogExtensionSql()
{
    // Values follow Oracle's defaults so that a row written with only its keys already
    // reads as Oracle would show it.
    return QStringLiteral(R"(
CREATE TABLE IF NOT EXISTS "SYS$TAB"(OBJ_ID INTEGER PRIMARY KEY, TABLESPACE_NAME TEXT,
    PCT_FREE INTEGER DEFAULT 10, PCT_USED INTEGER DEFAULT 40, INI_TRANS INTEGER DEFAULT 1,
    MAX_TRANS INTEGER DEFAULT 255, INITIAL_EXTENT INTEGER DEFAULT 65536, NEXT_EXTENT INTEGER DEFAULT 1048576,
    MIN_EXTENTS INTEGER DEFAULT 1, MAX_EXTENTS INTEGER DEFAULT 2147483645, LOGGING TEXT DEFAULT 'YES',
    NUM_ROWS INTEGER, AVG_ROW_LEN INTEGER, LAST_ANALYZED TEXT, CACHE TEXT DEFAULT 'N');
CREATE TABLE IF NOT EXISTS "SYS$IND"(OBJ_ID INTEGER PRIMARY KEY, TABLE_OBJ_ID INTEGER NOT NULL,
    INDEX_TYPE TEXT NOT NULL DEFAULT 'NORMAL', UNIQUENESS TEXT NOT NULL DEFAULT 'NONUNIQUE',
    COLUMNS TEXT NOT NULL, DESCEND TEXT, TABLESPACE_NAME TEXT, STATUS TEXT NOT NULL DEFAULT 'VALID',
    VISIBILITY TEXT NOT NULL DEFAULT 'VISIBLE', MONITORING TEXT, USED TEXT, START_MONITORING TEXT,
    END_MONITORING TEXT, NUM_ROWS INTEGER, LAST_ANALYZED TEXT, DEL_LF_ROWS INTEGER NOT NULL DEFAULT 0,
    SQLITE_NAME TEXT);
CREATE TABLE IF NOT EXISTS "SYS$CONX"(CON_ID INTEGER PRIMARY KEY, R_CON_ID INTEGER, DELETE_RULE TEXT,
    VALIDATED TEXT DEFAULT 'VALIDATED', INDEX_OBJ_ID INTEGER);
CREATE TABLE IF NOT EXISTS "SYS$COMMENT"(OBJ_ID INTEGER NOT NULL, COLUMN_NAME TEXT NOT NULL DEFAULT '',
    COMMENTS TEXT, PRIMARY KEY(OBJ_ID, COLUMN_NAME));
CREATE TABLE IF NOT EXISTS "SYS$VIEW"(OBJ_ID INTEGER PRIMARY KEY, TEXT TEXT NOT NULL, READ_ONLY TEXT DEFAULT 'N');
CREATE TABLE IF NOT EXISTS "SYS$SEQ"(OBJ_ID INTEGER PRIMARY KEY, MIN_VALUE TEXT NOT NULL, MAX_VALUE TEXT NOT NULL,
    INCREMENT_BY INTEGER NOT NULL, CYCLE_FLAG TEXT NOT NULL, ORDER_FLAG TEXT NOT NULL, CACHE_SIZE INTEGER NOT NULL,
    LAST_NUMBER TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS "SYS$SYN"(OBJ_ID INTEGER PRIMARY KEY, TABLE_OWNER TEXT, TABLE_NAME TEXT NOT NULL, DB_LINK TEXT);
CREATE TABLE IF NOT EXISTS "SYS$LINK"(OBJ_ID INTEGER PRIMARY KEY, USERNAME TEXT, HOST TEXT);
CREATE TABLE IF NOT EXISTS "SYS$LINKPWD"(OBJ_ID INTEGER PRIMARY KEY, PASSWORDX TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS "SYS$PART"(OBJ_ID INTEGER PRIMARY KEY, BASE_OBJ_ID INTEGER NOT NULL,
    PARENT_NAME TEXT, POSITION INTEGER NOT NULL, HIGH_VALUE TEXT, TABLESPACE_NAME TEXT, STATUS TEXT DEFAULT 'USABLE');
CREATE TABLE IF NOT EXISTS "SYS$RECYCLEBIN"(OBJ_ID INTEGER PRIMARY KEY, OWNER TEXT NOT NULL, OBJECT_NAME TEXT NOT NULL,
    ORIGINAL_NAME TEXT NOT NULL, OPERATION TEXT NOT NULL DEFAULT 'DROP', TYPE TEXT NOT NULL, TS_NAME TEXT,
    CREATETIME TEXT, DROPTIME TEXT, DROPSCN INTEGER, BASE_OBJECT INTEGER, CAN_UNDROP TEXT, CAN_PURGE TEXT DEFAULT 'YES',
    SPACE INTEGER DEFAULT 8);
CREATE TABLE IF NOT EXISTS "SYS$USERX"(NAME TEXT PRIMARY KEY, DEFAULT_TABLESPACE TEXT, TEMPORARY_TABLESPACE TEXT,
    PROFILE TEXT DEFAULT 'DEFAULT', PASSWORD_REQUIRED TEXT DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS "SYS$TS"(TS_ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE, BLOCK_SIZE INTEGER DEFAULT 8192,
    STATUS TEXT DEFAULT 'ONLINE', CONTENTS TEXT DEFAULT 'PERMANENT', LOGGING TEXT DEFAULT 'LOGGING',
    EXTENT_MANAGEMENT TEXT DEFAULT 'LOCAL', ALLOCATION_TYPE TEXT DEFAULT 'SYSTEM',
    SEGMENT_SPACE_MANAGEMENT TEXT DEFAULT 'AUTO', BIGFILE TEXT DEFAULT 'NO', DEF_INMEMORY TEXT DEFAULT 'DISABLED');
CREATE TABLE IF NOT EXISTS "SYS$REFRESH"(REFGROUP INTEGER PRIMARY KEY, ROWNER TEXT NOT NULL, RNAME TEXT NOT NULL,
    NEXT_DATE TEXT, INTERVAL TEXT, IMPLICIT_DESTROY TEXT DEFAULT 'N', BROKEN TEXT DEFAULT 'N', JOB INTEGER);
CREATE TABLE IF NOT EXISTS "SYS$TRIGGER"(OBJ_ID INTEGER PRIMARY KEY, BASE_OBJ_ID INTEGER, TRIGGER_TYPE TEXT,
    TRIGGERING_EVENT TEXT, BASE_OBJECT_TYPE TEXT, COLUMN_NAME TEXT, REFERENCING_NAMES TEXT, WHEN_CLAUSE TEXT,
    STATUS TEXT DEFAULT 'ENABLED', DESCRIPTION TEXT, ACTION_TYPE TEXT DEFAULT 'PL/SQL', TRIGGER_BODY TEXT);
CREATE TABLE IF NOT EXISTS "SYS$CLUSTER"(OBJ_ID INTEGER PRIMARY KEY, TABLESPACE_NAME TEXT, KEY_SIZE INTEGER,
    CLUSTER_TYPE TEXT DEFAULT 'INDEX', HASHKEYS INTEGER);
CREATE TABLE IF NOT EXISTS "SYS$MVIEW"(OBJ_ID INTEGER PRIMARY KEY, QUERY TEXT, UPDATABLE TEXT DEFAULT 'N',
    REFRESH_MODE TEXT DEFAULT 'DEMAND', REFRESH_METHOD TEXT DEFAULT 'FORCE', LAST_REFRESH_DATE TEXT,
    REWRITE_ENABLED TEXT DEFAULT 'N');
CREATE TABLE IF NOT EXISTS "SYS$MLOG"(LOG_OWNER TEXT NOT NULL, MASTER TEXT NOT NULL, LOG_TABLE TEXT NOT NULL,
    ROWIDS TEXT DEFAULT 'NO', PRIMARY_KEY TEXT DEFAULT 'YES', FILTER_COLUMNS TEXT DEFAULT 'NO', SEQUENCE TEXT DEFAULT 'NO',
    INCLUDE_NEW_VALUES TEXT DEFAULT 'NO', PRIMARY KEY(LOG_OWNER, MASTER));
CREATE TABLE IF NOT EXISTS "SYS$QUOTA"(USERNAME TEXT NOT NULL, TABLESPACE_NAME TEXT NOT NULL,
    MAX_BYTES INTEGER NOT NULL, BYTES INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(USERNAME, TABLESPACE_NAME));
CREATE TABLE IF NOT EXISTS "SYS$PROFILE"(PROFILE TEXT NOT NULL, RESOURCE_NAME TEXT NOT NULL, LIMIT_VALUE TEXT,
    PRIMARY KEY(PROFILE, RESOURCE_NAME));
CREATE TABLE IF NOT EXISTS "SYS$RBS"(SEGMENT_NAME TEXT PRIMARY KEY, OWNER TEXT NOT NULL DEFAULT 'PUBLIC',
    TABLESPACE_NAME TEXT NOT NULL, SEGMENT_ID INTEGER NOT NULL, FILE_ID INTEGER NOT NULL, BLOCK_ID INTEGER NOT NULL,
    INITIAL_EXTENT INTEGER DEFAULT 131072, NEXT_EXTENT INTEGER DEFAULT 65536, MIN_EXTENTS INTEGER DEFAULT 2,
    MAX_EXTENTS INTEGER DEFAULT 32765, PCT_INCREASE INTEGER DEFAULT 0, STATUS TEXT NOT NULL DEFAULT 'ONLINE');
CREATE TABLE IF NOT EXISTS "SYS$DIR"(OBJ_ID INTEGER PRIMARY KEY, PATH TEXT NOT NULL);
-- The pretend files of the directory objects that RDSADMIN.RDS_FILE_UTIL shows.
CREATE TABLE IF NOT EXISTS "SYS$RDSFILE"(DIRECTORY_NAME TEXT NOT NULL, FILENAME TEXT NOT NULL, TEXT TEXT NOT NULL,
    MTIME TEXT, PRIMARY KEY(DIRECTORY_NAME, FILENAME));
CREATE TABLE IF NOT EXISTS "SYS$PARTTAB"(OBJ_ID INTEGER PRIMARY KEY, PARTITIONING_TYPE TEXT NOT NULL,
    SUBPARTITIONING_TYPE TEXT NOT NULL DEFAULT 'NONE', PARTITIONING_KEY_COUNT INTEGER NOT NULL DEFAULT 1,
    SUBPARTITIONING_KEY_COUNT INTEGER NOT NULL DEFAULT 0, DEF_SUBPARTITION_COUNT INTEGER NOT NULL DEFAULT 0,
    DEF_TABLESPACE_NAME TEXT);
-- Which rows a range or list partition holds: a condition on the key written with ?K
-- for the key column, tried in partition order; NULL for MAXVALUE and DEFAULT.
CREATE TABLE IF NOT EXISTS "SYS$PARTBOUND"(OBJ_ID INTEGER PRIMARY KEY, BOUND TEXT);
-- The partitioning (P) and subpartitioning (S) key columns of a partitioned table.
CREATE TABLE IF NOT EXISTS "SYS$PARTKEY"(OBJ_ID INTEGER NOT NULL, KIND TEXT NOT NULL, POSITION INTEGER NOT NULL,
    COLUMN_NAME TEXT NOT NULL, PRIMARY KEY(OBJ_ID, KIND, POSITION));
-- A type's kind and counts; none for a type that is only declared (CREATE TYPE t;).
CREATE TABLE IF NOT EXISTS "SYS$TYPE"(OBJ_ID INTEGER PRIMARY KEY, TYPECODE TEXT NOT NULL DEFAULT 'OBJECT',
    ATTRIBUTES INTEGER NOT NULL DEFAULT 0, METHODS INTEGER NOT NULL DEFAULT 0, FINAL TEXT NOT NULL DEFAULT 'YES',
    INSTANTIABLE TEXT NOT NULL DEFAULT 'YES', SUPERTYPE_OWNER TEXT, SUPERTYPE_NAME TEXT);
-- Program units: their source lines, declared subprograms, arguments (one row per
-- argument and per field of a composite one) and what they depend on.
CREATE TABLE IF NOT EXISTS "SYS$SOURCE"(OBJ_ID INTEGER NOT NULL, LINE INTEGER NOT NULL, TEXT TEXT,
    PRIMARY KEY(OBJ_ID, LINE));
CREATE TABLE IF NOT EXISTS "SYS$PROC"(OBJ_ID INTEGER NOT NULL, SUBPROGRAM_ID INTEGER NOT NULL, PROCEDURE_NAME TEXT,
    OVERLOAD TEXT, PIPELINED TEXT NOT NULL DEFAULT 'NO', DETERMINISTIC TEXT NOT NULL DEFAULT 'NO',
    PRIMARY KEY(OBJ_ID, SUBPROGRAM_ID));
CREATE TABLE IF NOT EXISTS "SYS$ARG"(OBJ_ID INTEGER NOT NULL, SUBPROGRAM_ID INTEGER NOT NULL, SEQUENCE INTEGER NOT NULL,
    ARGUMENT_NAME TEXT, POSITION INTEGER NOT NULL, DATA_LEVEL INTEGER NOT NULL DEFAULT 0, DATA_TYPE TEXT,
    DEFAULT_VALUE TEXT, IN_OUT TEXT NOT NULL DEFAULT 'IN', DATA_LENGTH INTEGER, DATA_PRECISION INTEGER,
    DATA_SCALE INTEGER, TYPE_OWNER TEXT, TYPE_NAME TEXT, TYPE_SUBNAME TEXT, CHAR_USED TEXT,
    PRIMARY KEY(OBJ_ID, SUBPROGRAM_ID, SEQUENCE));
CREATE TABLE IF NOT EXISTS "SYS$DEP"(OBJ_ID INTEGER NOT NULL, REF_OWNER TEXT, REF_NAME TEXT NOT NULL,
    REF_TYPE TEXT NOT NULL, REF_LINK TEXT, DEPENDENCY_TYPE TEXT NOT NULL DEFAULT 'HARD');
-- Columns the table's own column list does not show: the hidden SYS_NC columns of
-- function-based indexes (never read by the resolver); and the expressions of virtual
-- columns, kept apart from the column's default, which an INSERT would apply.
CREATE TABLE IF NOT EXISTS "SYS$HIDDENCOL"(OBJ_ID INTEGER NOT NULL, NAME TEXT NOT NULL, INTERNAL_COLUMN_ID INTEGER NOT NULL,
    DATA_TYPE TEXT NOT NULL, DATA_LENGTH INTEGER, CHAR_LENGTH INTEGER, CHAR_USED TEXT, EXPRESSION TEXT NOT NULL,
    PRIMARY KEY(OBJ_ID, NAME));
CREATE TABLE IF NOT EXISTS "SYS$VIRTUALCOL"(OBJ_ID INTEGER NOT NULL, NAME TEXT NOT NULL, EXPRESSION TEXT NOT NULL,
    PRIMARY KEY(OBJ_ID, NAME));
-- Compile errors of program units and triggers (ALL_ERRORS); none when the unit is valid.
CREATE TABLE IF NOT EXISTS "SYS$ERROR"(OBJ_ID INTEGER NOT NULL, SEQUENCE INTEGER NOT NULL, LINE INTEGER NOT NULL,
    POSITION INTEGER NOT NULL, TEXT TEXT NOT NULL, ATTRIBUTE TEXT NOT NULL DEFAULT 'ERROR',
    MESSAGE_NUMBER INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(OBJ_ID, SEQUENCE));
-- Each compile of a stored unit takes the next stamp: a session holding a package's state
-- learns from it that the package was compiled again.
CREATE TABLE IF NOT EXISTS "SYS$COMPILED"(OBJ_ID INTEGER PRIMARY KEY, STAMP INTEGER NOT NULL);
-- Per table, the highest rowid of the rows deleted from it: a row inserted later, by any
-- process, gets a rowid above it, so that a ROWID read before the delete finds no new row.
CREATE TABLE IF NOT EXISTS "SYS$ROWIDMARK"(OBJ_ID INTEGER PRIMARY KEY, HIGHEST INTEGER NOT NULL);
-- The columns a trigger names: in UPDATE OF (COLUMN_LIST) or as :NEW/:OLD fields (COLUMN_USAGE).
CREATE TABLE IF NOT EXISTS "SYS$TRIGGERCOL"(OBJ_ID INTEGER NOT NULL, COLUMN_NAME TEXT NOT NULL,
    COLUMN_LIST TEXT NOT NULL DEFAULT 'NO', COLUMN_USAGE TEXT NOT NULL DEFAULT 'NONE', PRIMARY KEY(OBJ_ID, COLUMN_NAME));
-- Java objects: the file a class or resource was loaded from, the source a class was compiled from.
CREATE TABLE IF NOT EXISTS "SYS$JAVA"(OBJ_ID INTEGER PRIMARY KEY, SOURCE_OBJ_ID INTEGER, DIRECTORY TEXT, FILE_NAME TEXT);
CREATE TABLE IF NOT EXISTS "SYS$LIBRARY"(OBJ_ID INTEGER PRIMARY KEY, FILE_SPEC TEXT, DYNAMIC TEXT NOT NULL DEFAULT 'Y',
    AGENT TEXT);
-- Table attributes beyond SYS$TAB; NULL In-Memory values follow the tablespace's default.
CREATE TABLE IF NOT EXISTS "SYS$TABX"(OBJ_ID INTEGER PRIMARY KEY, PCT_INCREASE INTEGER, FREELISTS INTEGER,
    FREELIST_GROUPS INTEGER, BUFFER_POOL TEXT, COMPRESSION TEXT, ROW_MOVEMENT TEXT, INMEMORY TEXT,
    INMEMORY_PRIORITY TEXT, INMEMORY_DISTRIBUTE TEXT, INMEMORY_COMPRESSION TEXT, INMEMORY_DUPLICATE TEXT);
-- Column settings of the In-Memory column store (INMEMORY ... (col), NO INMEMORY (col)).
CREATE TABLE IF NOT EXISTS "SYS$IMCOL"(OBJ_ID INTEGER NOT NULL, COLUMN_NAME TEXT NOT NULL, COMPRESSION TEXT NOT NULL,
    PRIMARY KEY(OBJ_ID, COLUMN_NAME));
-- Materialized views beyond SYS$MVIEW: the container table, how it was built.
CREATE TABLE IF NOT EXISTS "SYS$MVIEWX"(OBJ_ID INTEGER PRIMARY KEY, CONTAINER_OBJ_ID INTEGER, BUILD_MODE TEXT,
    ON_QUERY_COMPUTATION TEXT NOT NULL DEFAULT 'N');
-- The members of refresh groups, and the options DBMS_REFRESH.MAKE gives a group.
CREATE TABLE IF NOT EXISTS "SYS$REFRESHCHILD"(REFGROUP INTEGER NOT NULL, OWNER TEXT NOT NULL, NAME TEXT NOT NULL,
    TYPE TEXT NOT NULL DEFAULT 'SNAPSHOT', PRIMARY KEY(OWNER, NAME, TYPE));
CREATE TABLE IF NOT EXISTS "SYS$REFRESHOPT"(REFGROUP INTEGER PRIMARY KEY, PUSH_DEFERRED_RPC TEXT,
    REFRESH_AFTER_ERRORS TEXT, ROLLBACK_SEG TEXT);
CREATE TABLE IF NOT EXISTS "SYS$MLOGX"(LOG_OWNER TEXT NOT NULL, MASTER TEXT NOT NULL, LOG_OBJ_ID INTEGER,
    OBJECT_ID TEXT NOT NULL DEFAULT 'NO', COMMIT_SCN_BASED TEXT NOT NULL DEFAULT 'NO', PRIMARY KEY(LOG_OWNER, MASTER));
-- Clusters beyond SYS$CLUSTER, and the tables in them with their cluster key columns.
CREATE TABLE IF NOT EXISTS "SYS$CLUSTERX"(OBJ_ID INTEGER PRIMARY KEY, HASH_EXPRESSION TEXT, SINGLE_TABLE TEXT);
CREATE TABLE IF NOT EXISTS "SYS$CLUSTERTAB"(TABLE_OBJ_ID INTEGER PRIMARY KEY, CLUSTER_OBJ_ID INTEGER NOT NULL,
    COLUMNS TEXT NOT NULL);
-- The INMEMORY clause a partition or subpartition was given itself (else it follows its table).
CREATE TABLE IF NOT EXISTS "SYS$PARTIM"(OBJ_ID INTEGER PRIMARY KEY, INMEMORY TEXT NOT NULL, INMEMORY_PRIORITY TEXT,
    INMEMORY_DISTRIBUTE TEXT, INMEMORY_COMPRESSION TEXT, INMEMORY_DUPLICATE TEXT);
-- The attributes of object types, in order, with their types as written.
CREATE TABLE IF NOT EXISTS "SYS$TYPEATTR"(OBJ_ID INTEGER NOT NULL, ATTR_NO INTEGER NOT NULL, ATTR_NAME TEXT NOT NULL,
    ATTR_TYPE TEXT NOT NULL, PRIMARY KEY(OBJ_ID, ATTR_NO));
-- Collection types: TABLE or VARYING ARRAY, a VARRAY's limit, the element's type as written.
CREATE TABLE IF NOT EXISTS "SYS$COLLTYPE"(OBJ_ID INTEGER PRIMARY KEY, COLL_TYPE TEXT NOT NULL, UPPER_BOUND INTEGER,
    ELEM_TYPE TEXT NOT NULL);
-- Object tables (CREATE TABLE ... OF type): the type of their rows.
CREATE TABLE IF NOT EXISTS "SYS$OBJTAB"(OBJ_ID INTEGER PRIMARY KEY, TYPE_OWNER TEXT NOT NULL, TYPE_NAME TEXT NOT NULL);
-- Physical attributes a partition was given (else Oracle's defaults for a partition).
CREATE TABLE IF NOT EXISTS "SYS$PARTPHYS"(OBJ_ID INTEGER PRIMARY KEY, PCT_FREE INTEGER, PCT_USED INTEGER,
    INI_TRANS INTEGER, MAX_TRANS INTEGER, INITIAL_EXTENT INTEGER, NEXT_EXTENT INTEGER, MIN_EXTENT INTEGER,
    MAX_EXTENT INTEGER, PCT_INCREASE INTEGER, FREELISTS INTEGER, FREELIST_GROUPS INTEGER, BUFFER_POOL TEXT,
    LOGGING TEXT);
-- Columns of user-defined types, and the storage tables of nested table columns.
CREATE TABLE IF NOT EXISTS "SYS$COLTYPE"(OBJ_ID INTEGER NOT NULL, NAME TEXT NOT NULL, TYPE_OWNER TEXT NOT NULL,
    TYPE_NAME TEXT NOT NULL, PRIMARY KEY(OBJ_ID, NAME));
CREATE TABLE IF NOT EXISTS "SYS$NESTED"(OBJ_ID INTEGER PRIMARY KEY, PARENT_OBJ_ID INTEGER NOT NULL,
    PARENT_COLUMN TEXT NOT NULL, TYPE_OWNER TEXT NOT NULL, TYPE_NAME TEXT NOT NULL, RETURN_TYPE TEXT NOT NULL);
-- Physical attributes an index was given (else Oracle's defaults for an index).
CREATE TABLE IF NOT EXISTS "SYS$INDPHYS"(OBJ_ID INTEGER PRIMARY KEY, PCT_FREE INTEGER, INI_TRANS INTEGER,
    MAX_TRANS INTEGER, INITIAL_EXTENT INTEGER, NEXT_EXTENT INTEGER, MIN_EXTENTS INTEGER, MAX_EXTENTS INTEGER,
    PCT_INCREASE INTEGER, FREELISTS INTEGER, FREELIST_GROUPS INTEGER, BUFFER_POOL TEXT, LOGGING TEXT, DEGREE TEXT);
-- Index-organized tables (IOT) and their overflow segments (IOT_OVERFLOW, IOT_OBJ_ID the table).
CREATE TABLE IF NOT EXISTS "SYS$IOT"(OBJ_ID INTEGER PRIMARY KEY, IOT_TYPE TEXT NOT NULL, IOT_OBJ_ID INTEGER,
    PCT_THRESHOLD INTEGER, INCLUDING_COLUMN TEXT);
-- Column privileges (GRANT INSERT | UPDATE | REFERENCES (columns) ON ...).
CREATE TABLE IF NOT EXISTS "SYS$COLPRIV"(OBJ_ID INTEGER NOT NULL, COLUMN_NAME TEXT NOT NULL, GRANTEE TEXT NOT NULL,
    PRIVILEGE TEXT NOT NULL, GRANTOR TEXT NOT NULL, GRANTABLE TEXT NOT NULL DEFAULT 'NO',
    PRIMARY KEY(OBJ_ID, COLUMN_NAME, GRANTEE, PRIVILEGE, GRANTOR));
-- Global temporary tables: how long a session's rows last (SYS$SESSION, SYS$TRANSACTION).
-- Deferrable constraints: DEFERRED (checked at COMMIT) or IMMEDIATE; none for the others.
CREATE TABLE IF NOT EXISTS "SYS$CONDEFER"(CON_ID INTEGER PRIMARY KEY, DEFERRED TEXT NOT NULL);
-- LOB storage given by LOB (column) STORE AS; a LOB column without a row takes the defaults.
CREATE TABLE IF NOT EXISTS "SYS$LOB"(OBJ_ID INTEGER NOT NULL, COLUMN_NAME TEXT NOT NULL, SEGMENT_NAME TEXT,
    TABLESPACE_NAME TEXT, IN_ROW TEXT, CHUNK INTEGER, PCTVERSION INTEGER, CACHE TEXT, LOGGING TEXT, SECUREFILE TEXT,
    PRIMARY KEY(OBJ_ID, COLUMN_NAME));
-- Columns declared DEFAULT ON NULL.
CREATE TABLE IF NOT EXISTS "SYS$DEFAULTONNULL"(OBJ_ID INTEGER NOT NULL, NAME TEXT NOT NULL, PRIMARY KEY(OBJ_ID, NAME));
-- Identity columns: how their values come and the sequence that gives them.
CREATE TABLE IF NOT EXISTS "SYS$IDENTITY"(OBJ_ID INTEGER NOT NULL, NAME TEXT NOT NULL, GENERATION TEXT NOT NULL,
    SEQ_OBJ_ID INTEGER NOT NULL, PRIMARY KEY(OBJ_ID, NAME));
-- Data files and temp files of the tablespaces: paths only, nothing exists on disk.
CREATE TABLE IF NOT EXISTS "SYS$DATAFILE"(TEMPORARY INTEGER NOT NULL, FILE_ID INTEGER NOT NULL, FILE_NAME TEXT NOT NULL,
    TABLESPACE_NAME TEXT NOT NULL, BYTES INTEGER NOT NULL, AUTOEXTENSIBLE TEXT NOT NULL DEFAULT 'NO',
    MAXBYTES INTEGER NOT NULL DEFAULT 0, INCREMENT_BY INTEGER NOT NULL DEFAULT 0, CREATED TEXT,
    PRIMARY KEY(TEMPORARY, FILE_ID));
-- Files taken offline by ALTER DATABASE DATAFILE|TEMPFILE ... OFFLINE (a file without a row is online).
CREATE TABLE IF NOT EXISTS "SYS$FILESTATUS"(TEMPORARY INTEGER NOT NULL, FILE_ID INTEGER NOT NULL, STATUS TEXT NOT NULL,
    PRIMARY KEY(TEMPORARY, FILE_ID));
-- How a user is identified (PASSWORD, EXTERNAL, GLOBAL), when its password was last set (none:
-- when the user was made) and the failed logons since its last good one.
CREATE TABLE IF NOT EXISTS "SYS$USERAUTH"(NAME TEXT PRIMARY KEY, AUTHENTICATION TEXT NOT NULL DEFAULT 'PASSWORD',
    EXTERNAL_NAME TEXT, PASSWORD_DATE TEXT, FAILED_LOGINS INTEGER NOT NULL DEFAULT 0);
-- When an account was locked and when its password expired (or expires) by ALTER USER.
CREATE TABLE IF NOT EXISTS "SYS$USERDATE"(NAME TEXT PRIMARY KEY, LOCK_DATE TEXT, EXPIRY_DATE TEXT);
CREATE TABLE IF NOT EXISTS "SYS$TEMPTAB"(OBJ_ID INTEGER PRIMARY KEY, DURATION TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS "SYS$INDEX_STATS"(SID INTEGER NOT NULL, NAME TEXT NOT NULL, OWNER TEXT NOT NULL,
    HEIGHT INTEGER, BLOCKS INTEGER, LF_ROWS INTEGER, DEL_LF_ROWS INTEGER, PRIMARY KEY(SID));
CREATE TABLE IF NOT EXISTS "SYS$RBSOPT"(SEGMENT_NAME TEXT PRIMARY KEY, OPTSIZE INTEGER);
-- The look-ups every DDL and every table load make by table: without these each one reads
-- the whole catalog table, a cost that grows with the schema.
CREATE INDEX IF NOT EXISTS "SYS$CON_OBJ" ON "SYS$CON"(OBJ_ID);
CREATE INDEX IF NOT EXISTS "SYS$CONX_REF" ON "SYS$CONX"(R_CON_ID);
CREATE INDEX IF NOT EXISTS "SYS$IND_TABLE" ON "SYS$IND"(TABLE_OBJ_ID);
CREATE INDEX IF NOT EXISTS "SYS$TRIGGER_BASE" ON "SYS$TRIGGER"(BASE_OBJ_ID);
)") + scheduler::SchedulerCatalogSql();
}

void EnsureCatalogExtension(sqlite3* db)
{
    ExecSqlite(db, CatalogExtensionSql());
    // The DEFAULT profile, as a new database has it, but for the passwords' lifetime: the
    // demonstration users' passwords (set when the seed was made) do not age.
    static const char* const defaults[][2] = {{"COMPOSITE_LIMIT", "UNLIMITED"},
                                              {"SESSIONS_PER_USER", "UNLIMITED"},
                                              {"CPU_PER_SESSION", "UNLIMITED"},
                                              {"CPU_PER_CALL", "UNLIMITED"},
                                              {"LOGICAL_READS_PER_SESSION", "UNLIMITED"},
                                              {"LOGICAL_READS_PER_CALL", "UNLIMITED"},
                                              {"IDLE_TIME", "UNLIMITED"},
                                              {"CONNECT_TIME", "UNLIMITED"},
                                              {"PRIVATE_SGA", "UNLIMITED"},
                                              {"FAILED_LOGIN_ATTEMPTS", "10"},
                                              {"PASSWORD_LIFE_TIME", "UNLIMITED"},
                                              {"PASSWORD_REUSE_TIME", "UNLIMITED"},
                                              {"PASSWORD_REUSE_MAX", "UNLIMITED"},
                                              {"PASSWORD_VERIFY_FUNCTION", "NULL"},
                                              {"PASSWORD_LOCK_TIME", "1"},
                                              {"PASSWORD_GRACE_TIME", "7"}};
    QStringList rows;
    for (const auto& d : defaults)
        rows << QStringLiteral("('DEFAULT', '%1', '%2')").arg(QLatin1String(d[0]), QLatin1String(d[1]));
    ExecSqlite(db, QStringLiteral(
                       "INSERT OR IGNORE INTO \"SYS$PROFILE\"(PROFILE, RESOURCE_NAME, LIMIT_VALUE) VALUES %1")
                       .arg(rows.join(QStringLiteral(", "))));
}

namespace {

// Names of the tables and indexes the extension makes, as its statements spell them. Read
// from the text, not by running it: this runs at every open of a sample file.
const QStringList& extensionTables()
{
    static const QStringList names = [] {
        const QString sql = CatalogExtensionSql();
        QStringList out;
        for (const QString& create : {QStringLiteral("CREATE TABLE IF NOT EXISTS \""),
                                      QStringLiteral("CREATE INDEX IF NOT EXISTS \"")}) {
            for (qsizetype at = sql.indexOf(create); at >= 0; at = sql.indexOf(create, at)) {
                at += create.size();
                const qsizetype end = sql.indexOf(QLatin1Char('"'), at);
                if (end < 0)
                    break;
                out << sql.mid(at, end - at);
            }
        }
        return out;
    }();
    return names;
}

} // namespace

bool CatalogExtensionMissing(sqlite3* db)
{
    // One statement: the extension's tables and indexes that exist, and the DEFAULT profile's rows (the
    // statement does not compile without the profile table).
    QStringList names;
    for (const QString& table : extensionTables())
        names << SqlLiteral(table);
    const QByteArray sql =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'index') AND "
                       "name IN (%1)), (SELECT COUNT(*) FROM \"SYS$PROFILE\" WHERE "
                       "PROFILE = 'DEFAULT')")
            .arg(names.join(QStringLiteral(", ")))
            .toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return true;
    }
    const bool complete = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == names.size() &&
                          sqlite3_column_int64(stmt, 1) >= static_cast<qint64>(std::size(ProfileResources));
    sqlite3_finalize(stmt);
    return !complete;
}

const char* const ProfileResources[16] = {"COMPOSITE_LIMIT",
                                          "SESSIONS_PER_USER",
                                          "CPU_PER_SESSION",
                                          "CPU_PER_CALL",
                                          "LOGICAL_READS_PER_SESSION",
                                          "LOGICAL_READS_PER_CALL",
                                          "IDLE_TIME",
                                          "CONNECT_TIME",
                                          "PRIVATE_SGA",
                                          "FAILED_LOGIN_ATTEMPTS",
                                          "PASSWORD_LIFE_TIME",
                                          "PASSWORD_REUSE_TIME",
                                          "PASSWORD_REUSE_MAX",
                                          "PASSWORD_VERIFY_FUNCTION",
                                          "PASSWORD_LOCK_TIME",
                                          "PASSWORD_GRACE_TIME"};

const SystemPrivilege SystemPrivileges[] = {
    {-3, "ALTER SYSTEM"},
    {-4, "AUDIT SYSTEM"},
    {-5, "CREATE SESSION"},
    {-6, "ALTER SESSION"},
    {-7, "RESTRICTED SESSION"},
    {-10, "CREATE TABLESPACE"},
    {-11, "ALTER TABLESPACE"},
    {-12, "MANAGE TABLESPACE"},
    {-13, "DROP TABLESPACE"},
    {-15, "UNLIMITED TABLESPACE"},
    {-20, "CREATE USER"},
    {-21, "BECOME USER"},
    {-22, "ALTER USER"},
    {-23, "DROP USER"},
    {-30, "CREATE ROLLBACK SEGMENT"},
    {-31, "ALTER ROLLBACK SEGMENT"},
    {-32, "DROP ROLLBACK SEGMENT"},
    {-40, "CREATE TABLE"},
    {-41, "CREATE ANY TABLE"},
    {-42, "ALTER ANY TABLE"},
    {-43, "BACKUP ANY TABLE"},
    {-44, "DROP ANY TABLE"},
    {-45, "LOCK ANY TABLE"},
    {-46, "COMMENT ANY TABLE"},
    {-47, "SELECT ANY TABLE"},
    {-48, "INSERT ANY TABLE"},
    {-49, "UPDATE ANY TABLE"},
    {-50, "DELETE ANY TABLE"},
    {-60, "CREATE CLUSTER"},
    {-61, "CREATE ANY CLUSTER"},
    {-62, "ALTER ANY CLUSTER"},
    {-63, "DROP ANY CLUSTER"},
    {-71, "CREATE ANY INDEX"},
    {-72, "ALTER ANY INDEX"},
    {-73, "DROP ANY INDEX"},
    {-80, "CREATE SYNONYM"},
    {-81, "CREATE ANY SYNONYM"},
    {-82, "DROP ANY SYNONYM"},
    {-83, "SYSDBA"},
    {-84, "SYSOPER"},
    {-85, "CREATE PUBLIC SYNONYM"},
    {-86, "DROP PUBLIC SYNONYM"},
    {-90, "CREATE VIEW"},
    {-91, "CREATE ANY VIEW"},
    {-92, "DROP ANY VIEW"},
    {-105, "CREATE SEQUENCE"},
    {-106, "CREATE ANY SEQUENCE"},
    {-107, "ALTER ANY SEQUENCE"},
    {-108, "DROP ANY SEQUENCE"},
    {-109, "SELECT ANY SEQUENCE"},
    {-115, "CREATE DATABASE LINK"},
    {-120, "CREATE PUBLIC DATABASE LINK"},
    {-121, "DROP PUBLIC DATABASE LINK"},
    {-125, "CREATE ROLE"},
    {-126, "DROP ANY ROLE"},
    {-127, "GRANT ANY ROLE"},
    {-128, "ALTER ANY ROLE"},
    {-130, "AUDIT ANY"},
    {-135, "ALTER DATABASE"},
    {-140, "CREATE PROCEDURE"},
    {-141, "CREATE ANY PROCEDURE"},
    {-142, "ALTER ANY PROCEDURE"},
    {-143, "DROP ANY PROCEDURE"},
    {-144, "EXECUTE ANY PROCEDURE"},
    {-151, "CREATE TRIGGER"},
    {-152, "CREATE ANY TRIGGER"},
    {-153, "ALTER ANY TRIGGER"},
    {-154, "DROP ANY TRIGGER"},
    {-160, "CREATE PROFILE"},
    {-161, "ALTER PROFILE"},
    {-162, "DROP PROFILE"},
    {-165, "ANALYZE ANY"},
    {-167, "GRANT ANY PRIVILEGE"},
    {-172, "CREATE MATERIALIZED VIEW"},
    {-173, "CREATE ANY MATERIALIZED VIEW"},
    {-174, "ALTER ANY MATERIALIZED VIEW"},
    {-175, "DROP ANY MATERIALIZED VIEW"},
    {-177, "CREATE ANY DIRECTORY"},
    {-178, "DROP ANY DIRECTORY"},
    {-180, "CREATE TYPE"},
    {-181, "CREATE ANY TYPE"},
    {-182, "ALTER ANY TYPE"},
    {-183, "DROP ANY TYPE"},
    {-184, "EXECUTE ANY TYPE"},
    {-189, "CREATE LIBRARY"},
    {-190, "CREATE ANY LIBRARY"},
    {-232, "ADMINISTER DATABASE TRIGGER"},
    {-237, "SELECT ANY DICTIONARY"},
    {-243, "FLASHBACK ANY TABLE"},
    {-244, "GRANT ANY OBJECT PRIVILEGE"},
    {-265, "CREATE JOB"},
    {-266, "CREATE ANY JOB"},
    {-269, "MANAGE SCHEDULER"},
};
const int SystemPrivilegeCount = static_cast<int>(std::size(SystemPrivileges));

bool IsSystemPrivilege(const QString& name)
{
    for (const SystemPrivilege& p : SystemPrivileges)
        if (name == QLatin1String(p.name))
            return true;
    return false;
}

QString SqlLiteral(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString EnabledNamesSql(const QString& userLiteral)
{
    return QStringLiteral("WITH RECURSIVE \"$R\"(N) AS (SELECT %1 UNION SELECT 'PUBLIC' UNION "
                          "SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" JOIN \"$R\" ON GRANTEE = \"$R\".N) "
                          "SELECT N FROM \"$R\"")
        .arg(userLiteral);
}

QString EnabledRolesCte(const SessionContext& session, const QString& userSql)
{
    using RoleSet = SessionContext::RoleSet;
    QStringList listed;
    for (const QString& role : session.roleList)
        listed << SqlLiteral(role);
    const QString list = listed.join(QStringLiteral(", "));
    QString direct, held;
    switch (session.roleSet) {
    case RoleSet::Default:
        direct = QStringLiteral("SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = %1 AND "
                                "DEFAULT_ROLE = 'YES'")
                     .arg(userSql);
        break;
    case RoleSet::AllExcept:
        direct = QStringLiteral("SELECT P.GRANTED_ROLE FROM \"SYS$ROLEPRIV\" P WHERE P.GRANTEE = %1 AND NOT "
                                "EXISTS (SELECT 1 FROM \"SYS$USERX\" X WHERE X.NAME = P.GRANTED_ROLE AND "
                                "X.PASSWORD_REQUIRED = 'YES')")
                     .arg(userSql);
        if (!list.isEmpty())
            direct += QStringLiteral(" AND P.GRANTED_ROLE NOT IN (%1)").arg(list);
        break;
    case RoleSet::Only:
        // The roles listed that the user still holds, directly or through its roles.
        held = QStringLiteral("\"$G\"(N) AS (SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" WHERE GRANTEE = %1 "
                              "UNION SELECT P.GRANTED_ROLE FROM \"SYS$ROLEPRIV\" P JOIN \"$G\" ON "
                              "P.GRANTEE = \"$G\".N), ")
                   .arg(userSql);
        direct = QStringLiteral("SELECT N FROM \"$G\" WHERE N IN (%1)").arg(list);
        break;
    case RoleSet::None:
        break;
    }
    if (!direct.isEmpty())
        direct = QStringLiteral(" UNION ") + direct;
    return QStringLiteral("WITH RECURSIVE %1\"$R\"(N) AS (SELECT %2 UNION SELECT 'PUBLIC'%3 UNION "
                          "SELECT P.GRANTED_ROLE FROM \"SYS$ROLEPRIV\" P JOIN \"$R\" ON P.GRANTEE = \"$R\".N "
                          "WHERE \"$R\".N <> %2) ")
        .arg(held, userSql, direct);
}

QString EnabledNamesSql(const SessionContext& session)
{
    return EnabledRolesCte(session, SqlLiteral(session.userName)) + QStringLiteral("SELECT N FROM \"$R\"");
}

} // namespace sample
