// Dictionary views of storage: tablespaces and rollback segments.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::dictionary {

namespace {

const char* const tablespaces =
    R"(SELECT NAME AS TABLESPACE_NAME, BLOCK_SIZE, 65536 AS INITIAL_EXTENT, NULL AS NEXT_EXTENT,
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

} // namespace

void RegisterStorageViews(DictionaryRegistry& registry)
{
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
                .arg(QLatin1String(tablespaces), user, EnabledNamesSql(user));
        },
        false);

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
