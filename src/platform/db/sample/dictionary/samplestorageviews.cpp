// Dictionary views of storage: tablespaces, their files and free space, segments and rollback
// segments.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::dictionary {

namespace {

// Uniform extents are of the default 1 MB: the size a CREATE gives is not kept.
const char* const tablespaces =
    R"(SELECT NAME AS TABLESPACE_NAME, BLOCK_SIZE, 65536 AS INITIAL_EXTENT,
  CASE WHEN ALLOCATION_TYPE = 'UNIFORM' THEN 1048576 END AS NEXT_EXTENT,
  1 AS MIN_EXTENTS, 2147483645 AS MAX_EXTENTS, NULL AS PCT_INCREASE, 65536 AS MIN_EXTLEN, STATUS, CONTENTS, LOGGING,
  EXTENT_MANAGEMENT, ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT, 'NO' AS PLUGGED_IN, BIGFILE, DEF_INMEMORY,
  CASE WHEN DEF_INMEMORY = 'ENABLED' THEN 'NONE' END AS DEF_INMEMORY_PRIORITY,
  CASE WHEN DEF_INMEMORY = 'ENABLED' THEN 'AUTO' END AS DEF_INMEMORY_DISTRIBUTE,
  CASE WHEN DEF_INMEMORY = 'ENABLED' THEN 'FOR QUERY LOW' END AS DEF_INMEMORY_COMPRESSION,
  CASE WHEN DEF_INMEMORY = 'ENABLED' THEN 'NO DUPLICATE' END AS DEF_INMEMORY_DUPLICATE
  FROM "SYS$TS")";

const char* const inmemoryColumns =
    "DEF_INMEMORY V8 12.1.0.2, DEF_INMEMORY_PRIORITY V8 12.1.0.2, DEF_INMEMORY_DISTRIBUTE V15 12.1.0.2,"
    "DEF_INMEMORY_COMPRESSION V17 12.1.0.2, DEF_INMEMORY_DUPLICATE V13 12.1.0.2";

// The segments of the catalog's objects: tables (a partitioned one in its partitions, a
// clustered one in its cluster, an index-organized one in its key index), indexes, clusters
// the segment and index of each LOB column, and the rollback segments (undo ones in an undo
// tablespace). A segment is one 64 KB extent, or as many as the analysed rows (or a rollback
// segment's first extents) fill.
const char* const segments =
    R"(SELECT S.OWNER AS OWNER, S.SEGMENT_NAME AS SEGMENT_NAME, S.PARTITION_NAME AS PARTITION_NAME,
  S.SEGMENT_TYPE AS SEGMENT_TYPE, S.TABLESPACE_NAME AS TABLESPACE_NAME,
  coalesce((SELECT MIN(F.FILE_ID) FROM "SYS$DATAFILE" F WHERE F.TEMPORARY = 0 AND F.TABLESPACE_NAME = S.TABLESPACE_NAME),
    (SELECT TS_ID FROM "SYS$TS" WHERE NAME = S.TABLESPACE_NAME)) AS HEADER_FILE, 128 AS HEADER_BLOCK,
  S.EXTENTS * 65536 AS BYTES, S.EXTENTS * 8 AS BLOCKS, S.EXTENTS AS EXTENTS, S.INITIAL_EXTENT AS INITIAL_EXTENT,
  S.NEXT_EXTENT AS NEXT_EXTENT, S.MIN_EXTENTS AS MIN_EXTENTS, S.MAX_EXTENTS AS MAX_EXTENTS,
  S.PCT_INCREASE AS PCT_INCREASE, S.FREELISTS AS FREELISTS, S.FREELIST_GROUPS AS FREELIST_GROUPS,
  S.BUFFER_POOL AS BUFFER_POOL FROM (
SELECT O.OWNER, O.NAME AS SEGMENT_NAME, NULL AS PARTITION_NAME, 'TABLE' AS SEGMENT_TYPE,
  coalesce(T.TABLESPACE_NAME, 'USERS') AS TABLESPACE_NAME,
  max(1, (coalesce(T.NUM_ROWS, 0) * coalesce(T.AVG_ROW_LEN, 0) + 65535) / 65536) AS EXTENTS,
  coalesce(T.INITIAL_EXTENT, 65536) AS INITIAL_EXTENT, coalesce(T.NEXT_EXTENT, 1048576) AS NEXT_EXTENT,
  coalesce(T.MIN_EXTENTS, 1) AS MIN_EXTENTS, coalesce(T.MAX_EXTENTS, 2147483645) AS MAX_EXTENTS,
  TX.PCT_INCREASE, TX.FREELISTS, TX.FREELIST_GROUPS, coalesce(TX.BUFFER_POOL, 'DEFAULT') AS BUFFER_POOL
  FROM "SYS$OBJ" O JOIN "SYS$TAB" T ON T.OBJ_ID = O.OBJ_ID LEFT JOIN "SYS$TABX" TX ON TX.OBJ_ID = O.OBJ_ID
  WHERE O.TYPE = 'TABLE' AND O.SUBNAME IS NULL
    AND NOT EXISTS (SELECT 1 FROM "SYS$PARTTAB" P WHERE P.OBJ_ID = O.OBJ_ID)
    AND NOT EXISTS (SELECT 1 FROM "SYS$CLUSTERTAB" K WHERE K.TABLE_OBJ_ID = O.OBJ_ID)
    AND NOT EXISTS (SELECT 1 FROM "SYS$IOT" I WHERE I.OBJ_ID = O.OBJ_ID AND I.IOT_TYPE = 'IOT')
    AND NOT EXISTS (SELECT 1 FROM "SYS$TEMPTAB" G WHERE G.OBJ_ID = O.OBJ_ID)
UNION ALL
SELECT O.OWNER, O.NAME, NULL, 'CLUSTER', coalesce(T.TABLESPACE_NAME, K.TABLESPACE_NAME), 1,
  coalesce(T.INITIAL_EXTENT, 65536), coalesce(T.NEXT_EXTENT, 1048576), coalesce(T.MIN_EXTENTS, 1),
  coalesce(T.MAX_EXTENTS, 2147483645), TX.PCT_INCREASE, TX.FREELISTS, TX.FREELIST_GROUPS,
  coalesce(TX.BUFFER_POOL, 'DEFAULT')
  FROM "SYS$CLUSTER" K JOIN "SYS$OBJ" O ON O.OBJ_ID = K.OBJ_ID LEFT JOIN "SYS$TAB" T ON T.OBJ_ID = K.OBJ_ID
  LEFT JOIN "SYS$TABX" TX ON TX.OBJ_ID = K.OBJ_ID
UNION ALL
SELECT O.OWNER, O.NAME, NULL, CASE WHEN I.INDEX_TYPE = 'LOB' THEN 'LOBINDEX' ELSE 'INDEX' END,
  coalesce(I.TABLESPACE_NAME, 'USERS'), 1, 65536, 1048576, 1, 2147483645, NULL, NULL, NULL, 'DEFAULT'
  FROM "SYS$IND" I JOIN "SYS$OBJ" O ON O.OBJ_ID = I.OBJ_ID
  WHERE NOT EXISTS (SELECT 1 FROM "SYS$PART" P WHERE P.BASE_OBJ_ID = I.OBJ_ID)
    AND NOT EXISTS (SELECT 1 FROM "SYS$TEMPTAB" G WHERE G.OBJ_ID = I.TABLE_OBJ_ID)
UNION ALL
SELECT B.OWNER, B.NAME, O.SUBNAME, O.TYPE, coalesce(P.TABLESPACE_NAME, 'USERS'), 1, 8388608, 1048576, 1,
  2147483645, NULL, NULL, NULL, 'DEFAULT'
  FROM "SYS$PART" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID JOIN "SYS$OBJ" B ON B.OBJ_ID = P.BASE_OBJ_ID
  WHERE NOT EXISTS (SELECT 1 FROM "SYS$PART" Q WHERE Q.BASE_OBJ_ID = P.BASE_OBJ_ID AND Q.PARENT_NAME = O.SUBNAME)
UNION ALL
SELECT O.OWNER, coalesce(L.SEGMENT_NAME, printf('SYS_LOB%010dC%05d$$', O.OBJ_ID, C.COL_ID)), NULL, 'LOBSEGMENT',
  coalesce(L.TABLESPACE_NAME, T.TABLESPACE_NAME, 'USERS'), 1, 65536, 1048576, 1, 2147483645, NULL, NULL, NULL,
  'DEFAULT'
  FROM "SYS$COL" C JOIN "SYS$OBJ" O ON O.OBJ_ID = C.OBJ_ID AND O.TYPE = 'TABLE' AND O.SUBNAME IS NULL
  LEFT JOIN "SYS$TAB" T ON T.OBJ_ID = O.OBJ_ID
  LEFT JOIN "SYS$LOB" L ON L.OBJ_ID = C.OBJ_ID AND L.COLUMN_NAME = C.NAME
  WHERE C.DATA_TYPE IN ('CLOB', 'NCLOB', 'BLOB')
UNION ALL
SELECT O.OWNER, printf('SYS_IL%010dC%05d$$', O.OBJ_ID, C.COL_ID), NULL, 'LOBINDEX',
  coalesce((SELECT L.TABLESPACE_NAME FROM "SYS$LOB" L WHERE L.OBJ_ID = C.OBJ_ID AND L.COLUMN_NAME = C.NAME),
    T.TABLESPACE_NAME, 'USERS'), 1, 65536, 1048576, 1, 2147483645, NULL, NULL, NULL, 'DEFAULT'
  FROM "SYS$COL" C JOIN "SYS$OBJ" O ON O.OBJ_ID = C.OBJ_ID AND O.TYPE = 'TABLE' AND O.SUBNAME IS NULL
  LEFT JOIN "SYS$TAB" T ON T.OBJ_ID = O.OBJ_ID WHERE C.DATA_TYPE IN ('CLOB', 'NCLOB', 'BLOB')
UNION ALL
SELECT R.OWNER, R.SEGMENT_NAME, NULL, CASE WHEN T.CONTENTS = 'UNDO' THEN 'TYPE2 UNDO' ELSE 'ROLLBACK' END,
  R.TABLESPACE_NAME, max(1, (R.INITIAL_EXTENT + R.NEXT_EXTENT * (R.MIN_EXTENTS - 1) + 65535) / 65536),
  R.INITIAL_EXTENT, R.NEXT_EXTENT, R.MIN_EXTENTS, R.MAX_EXTENTS, R.PCT_INCREASE, NULL, NULL, 'DEFAULT'
  FROM "SYS$RBS" R LEFT JOIN "SYS$TS" T ON T.NAME = R.TABLESPACE_NAME) AS S)";

const char* const segmentColumns = "OWNER V128, SEGMENT_NAME V128, PARTITION_NAME V128, SEGMENT_TYPE V18, "
                                   "TABLESPACE_NAME V30, HEADER_FILE N,"
                                   "HEADER_BLOCK N, BYTES N, BLOCKS N, EXTENTS N, INITIAL_EXTENT N, "
                                   "NEXT_EXTENT N, MIN_EXTENTS N, MAX_EXTENTS N,"
                                   "PCT_INCREASE N, FREELISTS N, FREELIST_GROUPS N, BUFFER_POOL V7 8.0";

// The bytes each user's segments take in each tablespace, as DBA_SEGMENTS counts them.
const char* const usedBytes =
    R"(SELECT S.OWNER AS OWNER, S.TABLESPACE_NAME AS TABLESPACE_NAME, SUM(S.EXTENTS) * 65536 AS BYTES
  FROM (SELECT O.OWNER AS OWNER, coalesce(T.TABLESPACE_NAME, 'USERS') AS TABLESPACE_NAME,
      max(1, (coalesce(T.NUM_ROWS, 0) * coalesce(T.AVG_ROW_LEN, 0) + 65535) / 65536) AS EXTENTS
    FROM "SYS$OBJ" O JOIN "SYS$TAB" T ON T.OBJ_ID = O.OBJ_ID
    WHERE O.TYPE = 'TABLE' AND O.SUBNAME IS NULL
      AND NOT EXISTS (SELECT 1 FROM "SYS$PARTTAB" P WHERE P.OBJ_ID = O.OBJ_ID)
      AND NOT EXISTS (SELECT 1 FROM "SYS$TEMPTAB" G WHERE G.OBJ_ID = O.OBJ_ID)
    UNION ALL
    SELECT O.OWNER, coalesce(I.TABLESPACE_NAME, 'USERS'), 1 FROM "SYS$IND" I JOIN "SYS$OBJ" O ON O.OBJ_ID = I.OBJ_ID
    WHERE NOT EXISTS (SELECT 1 FROM "SYS$PART" P WHERE P.BASE_OBJ_ID = I.OBJ_ID)
      AND NOT EXISTS (SELECT 1 FROM "SYS$TEMPTAB" G WHERE G.OBJ_ID = I.TABLE_OBJ_ID)) AS S
  GROUP BY S.OWNER, S.TABLESPACE_NAME)";

// The quotas: a row per quota given (UNLIMITED: -1) or per tablespace holding a user's segments.
const char* const quotas = R"(SELECT Q.TABLESPACE_NAME AS TABLESPACE_NAME, Q.USERNAME AS USERNAME,
  coalesce(U.BYTES, 0) AS BYTES, Q.MAX_BYTES AS MAX_BYTES, coalesce(U.BYTES, 0) / 8192 AS BLOCKS,
  CASE WHEN Q.MAX_BYTES < 0 THEN -1 ELSE Q.MAX_BYTES / 8192 END AS MAX_BLOCKS, 'NO' AS DROPPED
  FROM "SYS$QUOTA" Q LEFT JOIN (%1) AS U ON U.OWNER = Q.USERNAME AND U.TABLESPACE_NAME = Q.TABLESPACE_NAME
  WHERE Q.MAX_BYTES <> 0 OR U.BYTES > 0)";

// The files as the instance sees them: status, access, size. A file of SYSTEM is SYSTEM; one
// taken offline (or of an offline tablespace) is OFFLINE and DISABLED; the files of a read-only
// tablespace are READ ONLY.
const char* const instanceFiles = R"(SELECT F.FILE_ID AS "FILE#", 1000 + F.FILE_ID AS "CREATION_CHANGE#",
  coalesce(F.CREATED, '2024-01-01 00:00:00') AS CREATION_TIME, T.TS_ID AS "TS#", F.FILE_ID AS "RFILE#",
  CASE WHEN coalesce(S.STATUS, T.STATUS) = 'OFFLINE' THEN 'OFFLINE' WHEN %2 AND T.NAME = 'SYSTEM' THEN 'SYSTEM'
    ELSE 'ONLINE' END AS STATUS,
  CASE WHEN coalesce(S.STATUS, T.STATUS) = 'OFFLINE' THEN 'DISABLED' WHEN T.STATUS = 'READ ONLY' THEN 'READ ONLY'
    ELSE 'READ WRITE' END AS ENABLED,
  F.BYTES AS BYTES, F.BYTES / T.BLOCK_SIZE AS BLOCKS, F.BYTES AS CREATE_BYTES, T.BLOCK_SIZE AS BLOCK_SIZE,
  F.FILE_NAME AS NAME, %3 AS CON_ID
  FROM "SYS$DATAFILE" F JOIN "SYS$TS" T ON T.NAME = F.TABLESPACE_NAME
  LEFT JOIN "SYS$FILESTATUS" S ON S.TEMPORARY = F.TEMPORARY AND S.FILE_ID = F.FILE_ID
  WHERE F.TEMPORARY = %1)";

// From the root the PDBs' files follow the root's own (QS_PDB_FILES is empty elsewhere).
QString withPdbFiles(const QString& rootFiles, int temporary, const SessionContext& s)
{
    if (s.containerId != 1)
        return rootFiles;
    return rootFiles + QStringLiteral(R"(
  UNION ALL SELECT P."FILE#", 1000 + P."FILE#", P.CREATION_TIME, P."TS#", P."FILE#" % 100,
  CASE WHEN P.TABLESPACE_NAME = 'SYSTEM' THEN 'SYSTEM' ELSE 'ONLINE' END, 'READ WRITE', P.BYTES,
  P.BYTES / P.BLOCK_SIZE, P.BYTES, P.BLOCK_SIZE, P.NAME, P."CON_ID" FROM QS_PDB_FILES P WHERE P.TEMPORARY = %1)")
                           .arg(temporary);
}

void RegisterFileViews(DictionaryRegistry& registry)
{
    const char* const fileColumns =
        "FILE# N, CREATION_CHANGE# N, CREATION_TIME D, TS# N, RFILE# N, STATUS V7, ENABLED V10, BYTES N, "
        "BLOCKS N, CREATE_BYTES N, BLOCK_SIZE N, NAME V513, CON_ID N 12.1";
    AddDynamicView(
        registry, "V$DATAFILE", fileColumns,
        [](SampleDatabase&, const SessionContext& s) {
            return withPdbFiles(
                QString::fromLatin1(instanceFiles).arg(0).arg(QStringLiteral("1")).arg(s.containerId), 0, s);
        },
        true);
    AddDynamicView(
        registry, "V$TEMPFILE", fileColumns,
        [](SampleDatabase&, const SessionContext& s) {
            return withPdbFiles(
                QString::fromLatin1(instanceFiles).arg(1).arg(QStringLiteral("0")).arg(s.containerId), 1, s);
        },
        true, "8.1");
    // The headers as the files hold them: the same files, with their tablespace's name.
    AddDynamicView(
        registry, "V$DATAFILE_HEADER",
        "FILE# N, STATUS V7, ERROR V18, FORMAT N, RECOVER V3, FUZZY V3, CREATION_CHANGE# N, CREATION_TIME D,"
        "TABLESPACE_NAME V30, TS# N, RFILE# N, CHECKPOINT_CHANGE# N, CHECKPOINT_TIME D, BYTES N, BLOCKS N,"
        "NAME V513, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       R"(SELECT F."FILE#" AS "FILE#", F.STATUS AS STATUS, NULL AS ERROR, 10 AS FORMAT,
  CASE WHEN F.STATUS = 'OFFLINE' THEN 'YES' ELSE 'NO' END AS RECOVER, 'NO' AS FUZZY,
  F."CREATION_CHANGE#" AS "CREATION_CHANGE#", F.CREATION_TIME AS CREATION_TIME,
  coalesce(T.NAME, PF.TABLESPACE_NAME) AS TABLESPACE_NAME,
  F."TS#" AS "TS#", F."RFILE#" AS "RFILE#", 2400000 AS "CHECKPOINT_CHANGE#", '2026-01-05 08:30:00' AS CHECKPOINT_TIME,
  F.BYTES AS BYTES, F.BLOCKS AS BLOCKS, F.NAME AS NAME, F.CON_ID AS CON_ID
  FROM (%1) AS F LEFT JOIN QS_PDB_FILES PF ON PF."FILE#" = F."FILE#"
  LEFT JOIN "SYS$TS" T ON T.TS_ID = F."TS#" AND PF."FILE#" IS NULL)")
                .arg(withPdbFiles(
                    QString::fromLatin1(instanceFiles).arg(0).arg(QStringLiteral("0")).arg(s.containerId), 0,
                    s));
        },
        true, "8.0");
    AddDynamicView(
        registry, "V$TABLESPACE",
        "TS# N, NAME V30, INCLUDED_IN_DATABASE_BACKUP V3 9.0, BIGFILE V3 10.0, FLASHBACK_ON V3 10.1, "
        "ENCRYPT_IN_BACKUP V3 10.2, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       R"(SELECT TS_ID AS "TS#", NAME, 'YES' AS INCLUDED_IN_DATABASE_BACKUP, BIGFILE,
  'YES' AS FLASHBACK_ON, NULL AS ENCRYPT_IN_BACKUP, %1 AS CON_ID FROM "SYS$TS"%2)")
                .arg(s.containerId)
                .arg(s.containerId != 1 ? QString() : QStringLiteral(R"(
  UNION ALL SELECT DISTINCT "TS#", TABLESPACE_NAME, 'YES', 'NO', 'YES', NULL, "CON_ID" FROM QS_PDB_FILES)"));
        },
        true, "8.0");
    // Temp files hold no sort extents between statements here: nothing is in use.
    AddDynamicView(
        registry, "V$TEMP_EXTENT_POOL",
        "TABLESPACE_NAME V30, FILE_ID N, EXTENTS_CACHED N, EXTENTS_USED N, BLOCKS_CACHED N, BLOCKS_USED N, "
        "BYTES_CACHED N, BYTES_USED N, RELATIVE_FNO N, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(R"(SELECT TABLESPACE_NAME, FILE_ID, 0 AS EXTENTS_CACHED, 0 AS EXTENTS_USED,
  0 AS BLOCKS_CACHED, 0 AS BLOCKS_USED, 0 AS BYTES_CACHED, 0 AS BYTES_USED, FILE_ID AS RELATIVE_FNO, %1 AS CON_ID
  FROM "SYS$DATAFILE" WHERE TEMPORARY = 1)")
                .arg(s.containerId);
        },
        true, "8.1");
    // The online rollback segments, idle: their extents as created, no waits.
    AddDynamicView(
        registry, "V$ROLLSTAT",
        "USN N, LATCH N, EXTENTS N, RSSIZE N, WRITES N, XACTS N, GETS N, WAITS N, OPTSIZE N, HWMSIZE N, "
        "SHRINKS N, WRAPS N, EXTENDS N, AVESHRINK N, AVEACTIVE N, STATUS V15, CUREXT N, CURBLK N, CON_ID N "
        "12.1",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(R"(SELECT SEGMENT_ID AS USN, 0 AS LATCH, MIN_EXTENTS AS EXTENTS,
  INITIAL_EXTENT + NEXT_EXTENT * (MIN_EXTENTS - 1) AS RSSIZE, 0 AS WRITES, 0 AS XACTS, 0 AS GETS, 0 AS WAITS,
  (SELECT O.OPTSIZE FROM "SYS$RBSOPT" O WHERE O.SEGMENT_NAME = R.SEGMENT_NAME) AS OPTSIZE,
  INITIAL_EXTENT + NEXT_EXTENT * (MIN_EXTENTS - 1) AS HWMSIZE, 0 AS SHRINKS, 0 AS WRAPS,
  0 AS EXTENDS, 0 AS AVESHRINK, 0 AS AVEACTIVE, STATUS, 0 AS CUREXT, 0 AS CURBLK, %1 AS CON_ID
  FROM "SYS$RBS" R WHERE STATUS = 'ONLINE')")
                .arg(s.containerId);
        },
        true);

    // The base tables of tablespaces, quotas and file extension.
    AddView(registry, "TS$", "TS# N, NAME V30, ONLINE$ N, CONTENTS$ N, BLOCKSIZE N, BIGFILE N 10.0",
            QStringLiteral(R"(SELECT TS_ID AS "TS#", NAME,
  CASE STATUS WHEN 'OFFLINE' THEN 2 WHEN 'READ ONLY' THEN 4 ELSE 1 END AS "ONLINE$",
  CASE CONTENTS WHEN 'TEMPORARY' THEN 1 ELSE 0 END AS "CONTENTS$", BLOCK_SIZE AS BLOCKSIZE,
  CASE BIGFILE WHEN 'YES' THEN 1 ELSE 0 END AS BIGFILE FROM "SYS$TS")"),
            true);
    AddView(
        registry, "TSQ$", "TS# N, USER# N, GRANTOR# N, BLOCKS N, MAXBLOCKS N",
        QStringLiteral(R"(SELECT T.TS_ID AS "TS#", U.USER_ID AS "USER#", 0 AS "GRANTOR#", Q.BLOCKS AS BLOCKS,
  Q.MAX_BLOCKS AS MAXBLOCKS FROM (%1) AS Q JOIN "SYS$TS" T ON T.NAME = Q.TABLESPACE_NAME
  JOIN "SYS$USER" U ON U.NAME = Q.USERNAME)")
            .arg(QString::fromLatin1(quotas).arg(QLatin1String(usedBytes))),
        true);
    AddView(registry, "FILEXT$", "FILE# N, MAXEXTEND N, INC N",
            QStringLiteral(R"(SELECT FILE_ID AS "FILE#", MAXBYTES / 8192 AS MAXEXTEND, INCREMENT_BY AS INC
  FROM "SYS$DATAFILE" WHERE TEMPORARY = 0 AND AUTOEXTENSIBLE = 'YES')"),
            true);

    const char* const quotaColumns = "TABLESPACE_NAME V30, USERNAME V128, BYTES N, MAX_BYTES N, BLOCKS N, "
                                     "MAX_BLOCKS N, DROPPED V3 10.0";
    AddView(registry, "DBA_TS_QUOTAS", quotaColumns,
            QString::fromLatin1(quotas).arg(QLatin1String(usedBytes)), true);
    AddDynamicView(
        registry, "USER_TS_QUOTAS",
        "TABLESPACE_NAME V30, BYTES N, MAX_BYTES N, BLOCKS N, MAX_BLOCKS N, DROPPED V3 10.0",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT TABLESPACE_NAME, BYTES, MAX_BYTES, BLOCKS, MAX_BLOCKS, DROPPED FROM (%1) "
                       "WHERE USERNAME = %2")
                .arg(QString::fromLatin1(quotas).arg(QLatin1String(usedBytes)), SqlLiteral(s.userName));
        },
        false);
}

} // namespace

void RegisterStorageViews(DictionaryRegistry& registry)
{
    AddView(registry, "DBA_SEGMENTS", segmentColumns, QString::fromLatin1(segments), true);
    AddDynamicView(
        registry, "USER_SEGMENTS",
        "SEGMENT_NAME V128, PARTITION_NAME V128, SEGMENT_TYPE V18, TABLESPACE_NAME V30, HEADER_FILE N,"
        "HEADER_BLOCK N, BYTES N, BLOCKS N, EXTENTS N, INITIAL_EXTENT N, NEXT_EXTENT N, MIN_EXTENTS N, "
        "MAX_EXTENTS N,"
        "PCT_INCREASE N, FREELISTS N, FREELIST_GROUPS N, BUFFER_POOL V7 8.0",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral("SELECT SEGMENT_NAME, PARTITION_NAME, SEGMENT_TYPE, TABLESPACE_NAME, "
                                  "HEADER_FILE, HEADER_BLOCK, "
                                  "BYTES, BLOCKS, EXTENTS, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, "
                                  "MAX_EXTENTS, PCT_INCREASE, "
                                  "FREELISTS, FREELIST_GROUPS, BUFFER_POOL FROM (%1) WHERE OWNER = %2")
                .arg(QLatin1String(segments), SqlLiteral(s.userName));
        },
        false);

    static const QByteArray dbaColumns =
        QByteArray("TABLESPACE_NAME V30, BLOCK_SIZE N, INITIAL_EXTENT N, NEXT_EXTENT N, MIN_EXTENTS N, "
                   "MAX_EXTENTS N,"
                   "PCT_INCREASE N, MIN_EXTLEN N, STATUS V9, CONTENTS V9, LOGGING V9, EXTENT_MANAGEMENT V10,"
                   "ALLOCATION_TYPE V9, SEGMENT_SPACE_MANAGEMENT V6, PLUGGED_IN V3, BIGFILE V3 10.0,") +
        inmemoryColumns;
    AddView(registry, "DBA_TABLESPACES", dbaColumns.constData(), QString::fromLatin1(tablespaces), true);
    // The current container's tablespaces.
    AddDynamicView(
        registry, "CDB_TABLESPACES", (dbaColumns + ", CON_ID N").constData(),
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral("SELECT *, %1 AS CON_ID FROM (%2)")
                .arg(s.containerId)
                .arg(QLatin1String(tablespaces));
        },
        true, "12.1");

    // The tablespaces the user may put segments in: a quota on them, or UNLIMITED TABLESPACE
    // (held directly or through an enabled role) for all of them.
    static const QByteArray userColumns =
        QByteArray("TABLESPACE_NAME V30, BLOCK_SIZE N, INITIAL_EXTENT N, NEXT_EXTENT N, MIN_EXTENTS N, "
                   "MAX_EXTENTS N,"
                   "PCT_INCREASE N, MIN_EXTLEN N, STATUS V9, CONTENTS V9, LOGGING V9, EXTENT_MANAGEMENT V10,"
                   "ALLOCATION_TYPE V9, SEGMENT_SPACE_MANAGEMENT V6, BIGFILE V3 10.0,") +
        inmemoryColumns;
    AddDynamicView(
        registry, "USER_TABLESPACES", userColumns.constData(),
        [](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            return QStringLiteral(
                       R"(SELECT TABLESPACE_NAME, BLOCK_SIZE, INITIAL_EXTENT, NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS,
  PCT_INCREASE, MIN_EXTLEN, STATUS, CONTENTS, LOGGING, EXTENT_MANAGEMENT, ALLOCATION_TYPE, SEGMENT_SPACE_MANAGEMENT,
  BIGFILE, DEF_INMEMORY, DEF_INMEMORY_PRIORITY, DEF_INMEMORY_DISTRIBUTE, DEF_INMEMORY_COMPRESSION,
  DEF_INMEMORY_DUPLICATE FROM (%1) AS T
  WHERE EXISTS (SELECT 1 FROM "SYS$QUOTA" Q WHERE Q.TABLESPACE_NAME = T.TABLESPACE_NAME AND Q.USERNAME = %2
                AND (Q.MAX_BYTES <> 0 OR Q.BYTES > 0))
     OR EXISTS (SELECT 1 FROM "SYS$SYSPRIV" P WHERE P.PRIVILEGE = 'UNLIMITED TABLESPACE' AND P.GRANTEE IN (%3)))")
                .arg(QLatin1String(tablespaces), user, EnabledNamesSql(s));
        },
        false);

    // Data files and temp files: catalog rows (8 KB blocks); MAXBYTES 0 unless autoextensible.
    static const char* const fileColumns =
        "FILE_NAME V513, FILE_ID N, TABLESPACE_NAME V30, BYTES N, BLOCKS N, STATUS V9, RELATIVE_FNO N, "
        "AUTOEXTENSIBLE V3, MAXBYTES N, MAXBLOCKS N, INCREMENT_BY N, USER_BYTES N, USER_BLOCKS N";
    static const QString files = QStringLiteral(
        R"(SELECT F.FILE_NAME AS FILE_NAME, F.FILE_ID AS FILE_ID, F.TABLESPACE_NAME AS TABLESPACE_NAME, F.BYTES AS BYTES,
  F.BYTES / 8192 AS BLOCKS, CASE WHEN F.TEMPORARY = 1 THEN coalesce((SELECT S.STATUS FROM "SYS$FILESTATUS" S
    WHERE S.TEMPORARY = 1 AND S.FILE_ID = F.FILE_ID), '%1') ELSE '%1' END AS STATUS, F.FILE_ID AS RELATIVE_FNO, F.AUTOEXTENSIBLE AS AUTOEXTENSIBLE,
  F.MAXBYTES AS MAXBYTES, F.MAXBYTES / 8192 AS MAXBLOCKS, F.INCREMENT_BY AS INCREMENT_BY,
  F.BYTES - 65536 AS USER_BYTES, F.BYTES / 8192 - 8 AS USER_BLOCKS
  FROM "SYS$DATAFILE" F WHERE F.TEMPORARY = %2)");
    AddView(registry, "DBA_DATA_FILES", fileColumns, files.arg(QStringLiteral("AVAILABLE")).arg(0), true);
    AddView(registry, "DBA_TEMP_FILES", fileColumns, files.arg(QStringLiteral("ONLINE")).arg(1), true);

    // Free space: each data file less the segments of its tablespace, which fill its first file
    // from block 128 on.
    AddView(
        registry, "DBA_FREE_SPACE",
        "TABLESPACE_NAME V30, FILE_ID N, BLOCK_ID N, BYTES N, BLOCKS N, RELATIVE_FNO N",
        QStringLiteral(
            R"(SELECT TABLESPACE_NAME, FILE_ID, BLOCK_ID, BYTES, BYTES / 8192 AS BLOCKS, FILE_ID AS RELATIVE_FNO
  FROM (SELECT F.TABLESPACE_NAME AS TABLESPACE_NAME, F.FILE_ID AS FILE_ID, 128 + U.USED / 8192 AS BLOCK_ID,
    F.BYTES - 1048576 - U.USED AS BYTES
    FROM "SYS$DATAFILE" F JOIN "SYS$TS" T ON T.NAME = F.TABLESPACE_NAME AND T.CONTENTS <> 'TEMPORARY'
    JOIN (SELECT G.FILE_ID AS FILE_ID, CASE WHEN G.FILE_ID = (SELECT MIN(H.FILE_ID) FROM "SYS$DATAFILE" H
            WHERE H.TEMPORARY = 0 AND H.TABLESPACE_NAME = G.TABLESPACE_NAME)
          THEN coalesce((SELECT SUM(S.BYTES) FROM (%1) AS S WHERE S.TABLESPACE_NAME = G.TABLESPACE_NAME), 0)
          ELSE 0 END AS USED
      FROM "SYS$DATAFILE" G WHERE G.TEMPORARY = 0) AS U ON U.FILE_ID = F.FILE_ID
    WHERE F.TEMPORARY = 0) WHERE BYTES > 0)")
            .arg(QLatin1String(segments)),
        true);

    RegisterFileViews(registry);

    AddView(registry, "DBA_ROLLBACK_SEGS",
            "SEGMENT_NAME V30, OWNER V6, TABLESPACE_NAME V30, SEGMENT_ID N, FILE_ID N, BLOCK_ID N, "
            "INITIAL_EXTENT N,"
            "NEXT_EXTENT N, MIN_EXTENTS N, MAX_EXTENTS N, PCT_INCREASE N, STATUS V16, INSTANCE_NUM V40, "
            "RELATIVE_FNO N",
            QStringLiteral(
                R"(SELECT SEGMENT_NAME, OWNER, TABLESPACE_NAME, SEGMENT_ID, FILE_ID, BLOCK_ID, INITIAL_EXTENT,
  NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, STATUS, NULL AS INSTANCE_NUM, FILE_ID AS RELATIVE_FNO
  FROM "SYS$RBS")"),
            true);
}

} // namespace sample::dictionary
