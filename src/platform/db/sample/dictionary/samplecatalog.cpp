#include "platform/db/sample/dictionary/samplecatalog.h"

#include "platform/db/sample/sampledatabase.h"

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
CREATE TABLE IF NOT EXISTS "SYS$INDEX_STATS"(SID INTEGER NOT NULL, NAME TEXT NOT NULL, OWNER TEXT NOT NULL,
    HEIGHT INTEGER, BLOCKS INTEGER, LF_ROWS INTEGER, DEL_LF_ROWS INTEGER, PRIMARY KEY(SID));
)");
}

void EnsureCatalogExtension(sqlite3* db)
{
    ExecSqlite(db, CatalogExtensionSql());
    // The DEFAULT profile, as a new database has it.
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
                                              {"PASSWORD_LIFE_TIME", "180"},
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

// Names of the tables the extension makes, as its statements spell them. Read from the text,
// not by running it: this runs at every open of a sample file.
const QStringList& extensionTables()
{
    static const QStringList names = [] {
        const QString sql = CatalogExtensionSql();
        const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS \"");
        QStringList out;
        for (qsizetype at = sql.indexOf(create); at >= 0; at = sql.indexOf(create, at)) {
            at += create.size();
            const qsizetype end = sql.indexOf(QLatin1Char('"'), at);
            if (end < 0)
                break;
            out << sql.mid(at, end - at);
        }
        return out;
    }();
    return names;
}

} // namespace

bool CatalogExtensionMissing(sqlite3* db)
{
    // One statement: the extension's tables that exist, and the DEFAULT profile's rows (the
    // statement does not compile without the profile table).
    QStringList names;
    for (const QString& table : extensionTables())
        names << SqlLiteral(table);
    const QByteArray sql =
        QStringLiteral("SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND "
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

} // namespace sample
