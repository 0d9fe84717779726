// The In-Memory column store views: the column settings of In-Memory tables, their segments
// and units in the store and the store's two pools. Every In-Memory table counts as
// populated, each in one 1 MB unit and two 64 KB units; the store takes the inmemory_size the
// instance has in memory (ALTER SYSTEM moves it), and holds nothing when that is 0.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"

namespace sample::dictionary {

namespace {

constexpr qint64 kUnitBytes = 1048576;
constexpr qint64 kSmallUnitBytes = 2 * 65536;
// The pools' shares of inmemory_size (204 and 48 of 256 MB; the rest is the store's own).
const char* const largePoolShare = " * 204 / 256";
const char* const smallPoolShare = " * 48 / 256";
// The instance's inmemory_size as the statement runs: as ALTER SYSTEM set it, else 256M.
const char* const storeSize =
    R"((SELECT coalesce(max((SELECT CAST(NULLIF(SUBSTR(VALUE, 2), '') AS INTEGER) FROM "SYS$CONFIG"
  WHERE NAME = 'PARAMETER:inmemory_size')), 268435456)))";

// Tables in the store: their own INMEMORY, else their tablespace's default.
const char* const inMemoryTables =
    R"(SELECT O.OBJ_ID AS OBJ_ID, O.OWNER AS OWNER, O.NAME AS NAME, TS.NAME AS TABLESPACE_NAME, TS.TS_ID AS TS_ID,
  coalesce(T.NUM_ROWS, 0) AS NUM_ROWS,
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
  %3 AS CON_ID FROM (%1) M WHERE %4 > 0)")
                .arg(QLatin1String(inMemoryTables), number(kUnitBytes + kSmallUnitBytes),
                     number(containerId(db.knobs())), QLatin1String(storeSize));
        },
        true, "12.1.0.2");

    // One 1 MB unit per segment in the store.
    AddDynamicView(
        registry, "V$IM_HEADER",
        "OBJD N, TSN N, ALLOCATED_LEN N, NUM_ROWS N, NUM_COLS N, NUM_DISP_ROWS N, CON_ID N",
        [](SampleDatabase& db, const SessionContext&) {
            return QStringLiteral(R"(SELECT M.OBJ_ID AS OBJD, M.TS_ID AS TSN, %2 AS ALLOCATED_LEN,
  M.NUM_ROWS AS NUM_ROWS, (SELECT COUNT(*) FROM "SYS$COL" C WHERE C.OBJ_ID = M.OBJ_ID) AS NUM_COLS,
  M.NUM_ROWS AS NUM_DISP_ROWS, %3 AS CON_ID FROM (%1) M WHERE %4 > 0)")
                .arg(QLatin1String(inMemoryTables), number(kUnitBytes), number(containerId(db.knobs())),
                     QLatin1String(storeSize));
        },
        true, "12.1.0.2");

    // The root of a container database also sees the pools of its open PDB.
    AddDynamicView(
        registry, "V$INMEMORY_AREA", "POOL V26, ALLOC_BYTES N, USED_BYTES N, POPULATE_STATUS V26, CON_ID N",
        [](SampleDatabase& db, const SessionContext&) {
            const int container = containerId(db.knobs());
            const QString size = QLatin1String(storeSize);
            const QString count = QStringLiteral("(SELECT COUNT(*) FROM (%1) WHERE %2 > 0)")
                                      .arg(QLatin1String(inMemoryTables), size);
            const QString large = size + QLatin1String(largePoolShare);
            const QString small = size + QLatin1String(smallPoolShare);
            const auto used = [](const QString& n, qint64 unit, const QString& alloc) {
                return QStringLiteral("min(%1 * %2, %3)").arg(n).arg(unit).arg(alloc);
            };
            std::vector<QStringList> rows = {
                {QStringLiteral("'1MB POOL'"), large, used(count, kUnitBytes, large),
                 QStringLiteral("'DONE'"), number(container)},
                {QStringLiteral("'64KB POOL'"), small, used(count, kSmallUnitBytes, small),
                 QStringLiteral("'DONE'"), number(container)}};
            if (container == 1) {
                rows.push_back({QStringLiteral("'1MB POOL'"), large,
                                used(QStringLiteral("5"), kUnitBytes, large), QStringLiteral("'DONE'"),
                                QStringLiteral("3")});
                rows.push_back({QStringLiteral("'64KB POOL'"), small,
                                used(QStringLiteral("5"), kSmallUnitBytes, small), QStringLiteral("'DONE'"),
                                QStringLiteral("3")});
            }
            return Rows(rows,
                        {QStringLiteral("POOL"), QStringLiteral("ALLOC_BYTES"), QStringLiteral("USED_BYTES"),
                         QStringLiteral("POPULATE_STATUS"), QStringLiteral("CON_ID")});
        },
        true, "12.1.0.2");
}

} // namespace sample::dictionary
