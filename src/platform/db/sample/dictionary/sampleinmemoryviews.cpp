// The In-Memory column store views: the column settings of In-Memory tables, their segments
// in the store and the store's two pools. Every In-Memory table counts as populated, each in
// one 1 MB unit and two 64 KB units; the store has the inmemory_size of the parameter list.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"

namespace sample::dictionary {

namespace {

constexpr qint64 kUnitBytes = 1048576;
constexpr qint64 kSmallUnitBytes = 2 * 65536;
constexpr qint64 kLargePoolBytes = 213909504; // of inmemory_size 256M
constexpr qint64 kSmallPoolBytes = 50331648;

// Tables in the store: their own INMEMORY, else their tablespace's default.
const char* const inMemoryTables =
    R"(SELECT O.OBJ_ID AS OBJ_ID, O.OWNER AS OWNER, O.NAME AS NAME, TS.NAME AS TABLESPACE_NAME,
  coalesce(T.NUM_ROWS, 0) * coalesce(T.AVG_ROW_LEN, 0) AS DATA_BYTES,
  CASE WHEN TX.INMEMORY IS NOT NULL THEN TX.INMEMORY_PRIORITY ELSE 'NONE' END AS PRIORITY,
  CASE WHEN TX.INMEMORY IS NOT NULL THEN TX.INMEMORY_COMPRESSION ELSE 'FOR QUERY LOW' END AS COMPRESSION
  FROM "SYS$OBJ" O LEFT JOIN "SYS$TAB" T ON T.OBJ_ID = O.OBJ_ID LEFT JOIN "SYS$TABX" TX ON TX.OBJ_ID = O.OBJ_ID
  LEFT JOIN "SYS$TS" TS ON TS.NAME = coalesce(T.TABLESPACE_NAME,
    (SELECT DEFAULT_TABLESPACE FROM "SYS$USERX" WHERE NAME = O.OWNER), 'USERS')
  WHERE O.TYPE = 'TABLE' AND O.SUBNAME IS NULL
    AND coalesce(TX.INMEMORY, CASE WHEN TS.DEF_INMEMORY = 'ENABLED' THEN 'ENABLED' END) = 'ENABLED')";

// The container the session's rows belong to: 0 outside a container database.
int containerId(const Knobs& knobs)
{
    if (knobs.container == QLatin1String("root"))
        return 1;
    if (knobs.container == QLatin1String("pdb"))
        return 3;
    return 0;
}

QString number(qint64 n)
{
    return QString::number(n);
}

} // namespace

void RegisterInMemoryViews(DictionaryRegistry& registry)
{
    AddView(registry, "V$IM_COLUMN_LEVEL",
            "OWNER V128, OBJ_NUM N, TABLE_NAME V128, SEGMENT_COLUMN_ID N, COLUMN_NAME V128, "
            "INMEMORY_COMPRESSION V26",
            QStringLiteral(R"(SELECT M.OWNER AS OWNER, M.OBJ_ID AS OBJ_NUM, M.NAME AS TABLE_NAME,
  C.COL_ID AS SEGMENT_COLUMN_ID, C.NAME AS COLUMN_NAME, coalesce(IC.COMPRESSION, 'DEFAULT') AS INMEMORY_COMPRESSION
  FROM (%1) M JOIN "SYS$COL" C ON C.OBJ_ID = M.OBJ_ID
  LEFT JOIN "SYS$IMCOL" IC ON IC.OBJ_ID = C.OBJ_ID AND IC.COLUMN_NAME = C.NAME)")
                .arg(QLatin1String(inMemoryTables)),
            true, "12.1.0.2");

    AddDynamicView(
        registry, "V$IM_SEGMENTS",
        "OWNER V128, SEGMENT_NAME V128, PARTITION_NAME V128, SEGMENT_TYPE V18, TABLESPACE_NAME V30, "
        "INMEMORY_SIZE N,"
        "BYTES N, BYTES_NOT_POPULATED N, POPULATE_STATUS V9, INMEMORY_PRIORITY V8, INMEMORY_COMPRESSION V17,"
        "CON_ID N",
        [](SampleDatabase& db, const SessionContext&) {
            return QStringLiteral(R"(SELECT M.OWNER AS OWNER, M.NAME AS SEGMENT_NAME, NULL AS PARTITION_NAME,
  'TABLE' AS SEGMENT_TYPE, M.TABLESPACE_NAME AS TABLESPACE_NAME, %2 AS INMEMORY_SIZE,
  max(1, (M.DATA_BYTES + 65535) / 65536) * 65536 AS BYTES, 0 AS BYTES_NOT_POPULATED,
  'COMPLETED' AS POPULATE_STATUS, M.PRIORITY AS INMEMORY_PRIORITY, M.COMPRESSION AS INMEMORY_COMPRESSION,
  %3 AS CON_ID FROM (%1) M)")
                .arg(QLatin1String(inMemoryTables), number(kUnitBytes + kSmallUnitBytes),
                     number(containerId(db.knobs())));
        },
        true, "12.1.0.2");

    // The root of a container database also sees the pools of its open PDB.
    AddDynamicView(
        registry, "V$INMEMORY_AREA", "POOL V26, ALLOC_BYTES N, USED_BYTES N, POPULATE_STATUS V26, CON_ID N",
        [](SampleDatabase& db, const SessionContext&) {
            const int container = containerId(db.knobs());
            const QString count =
                QStringLiteral("(SELECT COUNT(*) FROM (%1))").arg(QLatin1String(inMemoryTables));
            std::vector<QStringList> rows = {{QStringLiteral("'1MB POOL'"), number(kLargePoolBytes),
                                              count + QStringLiteral(" * ") + number(kUnitBytes),
                                              QStringLiteral("'DONE'"), number(container)},
                                             {QStringLiteral("'64KB POOL'"), number(kSmallPoolBytes),
                                              count + QStringLiteral(" * ") + number(kSmallUnitBytes),
                                              QStringLiteral("'DONE'"), number(container)}};
            if (container == 1) {
                rows.push_back({QStringLiteral("'1MB POOL'"), number(kLargePoolBytes), number(5 * kUnitBytes),
                                QStringLiteral("'DONE'"), QStringLiteral("3")});
                rows.push_back({QStringLiteral("'64KB POOL'"), number(kSmallPoolBytes),
                                number(5 * kSmallUnitBytes), QStringLiteral("'DONE'"), QStringLiteral("3")});
            }
            return Rows(rows,
                        {QStringLiteral("POOL"), QStringLiteral("ALLOC_BYTES"), QStringLiteral("USED_BYTES"),
                         QStringLiteral("POPULATE_STATUS"), QStringLiteral("CON_ID")});
        },
        true, "12.1.0.2");
}

} // namespace sample::dictionary
