// The views the monitoring windows read beside the session views: the segments' counters
// (V$SEGMENT_STATISTICS), the wait events and the waits made (V$EVENT_NAME, V$SYSTEM_EVENT)
// and the objects each session uses (V$ACCESS). Counters are read when the statement runs.

#include "platform/db/sample/ddl/sampledbmssystemstats.h"
#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/instance/samplepdbs.h"
#include "platform/db/sample/instance/samplewaitevents.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::dictionary {

namespace {

// V$SEGMENT_STATISTICS's statistics, by STATISTIC# (the order of instance::SegmentStat).
const char* const segmentStatistics[] = {"logical reads",          "buffer busy waits",
                                         "db block changes",       "physical reads",
                                         "physical writes",        "physical reads direct",
                                         "physical writes direct", "ITL waits",
                                         "row lock waits",         "space used",
                                         "segment scans"};

QString segmentStatisticNames()
{
    QStringList tuples;
    for (int i = 0; i < static_cast<int>(std::size(segmentStatistics)); ++i)
        tuples << QStringLiteral("(%1, %2)").arg(i).arg(Literal(QString::fromLatin1(segmentStatistics[i])));
    return QStringLiteral("(VALUES %1)").arg(tuples.join(QStringLiteral(", ")));
}

QString text(const char* value)
{
    return value ? Literal(QString::fromLatin1(value)) : QStringLiteral("NULL");
}

} // namespace

void RegisterMonitorViews(DictionaryRegistry& registry)
{
    // Every segment of DBA_SEGMENTS with its own object (tables, indexes, clusters,
    // partitions), once per statistic.
    AddDynamicView(
        registry, "V$SEGMENT_STATISTICS",
        "OWNER V128, OBJECT_NAME V128, SUBOBJECT_NAME V128, TABLESPACE_NAME V30, TS# N, OBJ# N, DATAOBJ# N,"
        "OBJECT_TYPE V18, STATISTIC_NAME V64, STATISTIC# N, VALUE N, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            const auto segments = DictionaryRegistry::instance().find(QStringLiteral("DBA_SEGMENTS"));
            return QStringLiteral(
                       R"(SELECT S.OWNER AS OWNER, S.SEGMENT_NAME AS OBJECT_NAME, S.PARTITION_NAME AS SUBOBJECT_NAME,
  S.TABLESPACE_NAME AS TABLESPACE_NAME, T.TS_ID AS "TS#", O.OBJ_ID AS "OBJ#", O.OBJ_ID AS "DATAOBJ#",
  S.SEGMENT_TYPE AS OBJECT_TYPE, N.column2 AS STATISTIC_NAME, N.column1 AS "STATISTIC#",
  ora_segment_stat(O.OBJ_ID, N.column1) AS VALUE, %2 AS CON_ID
  FROM (%1) AS S JOIN "SYS$OBJ" O ON O.OWNER = S.OWNER AND O.NAME = S.SEGMENT_NAME
    AND O.SUBNAME IS S.PARTITION_NAME AND O.TYPE = S.SEGMENT_TYPE
  LEFT JOIN "SYS$TS" T ON T.NAME = S.TABLESPACE_NAME CROSS JOIN %3 AS N)")
                .arg(segments->body, QString::number(s.containerId), segmentStatisticNames());
        },
        true, "9.2");

    AddDynamicView(
        registry, "V$EVENT_NAME",
        "EVENT# N, EVENT_ID N 10.1, NAME V64, PARAMETER1 V64, PARAMETER2 V64, PARAMETER3 V64,"
        "WAIT_CLASS_ID N 10.1, WAIT_CLASS# N 10.1, WAIT_CLASS V64 10.1, CON_ID N 12.1",
        [](SampleDatabase& db, const SessionContext&) {
            const QString version = db.knobs().version;
            std::vector<QStringList> rows;
            int number = 0;
            for (const instance::WaitEvent& e : instance::WaitEvents()) {
                const int eventNumber = number++;
                // The enqueue waits got their own names with 10.1; before, they were "enqueue".
                if (!VersionAtLeast(version, QString::fromLatin1(e.since)))
                    continue;
                rows.push_back({QString::number(eventNumber), QString::number(instance::EventId(e.name)),
                                text(e.name), text(e.parameter1), text(e.parameter2), text(e.parameter3),
                                QString::number(instance::WaitClassId(e.waitClass)),
                                QString::number(instance::WaitClassNumber(e.waitClass)), text(e.waitClass),
                                QStringLiteral("0")});
            }
            return Rows(rows, {QStringLiteral("EVENT#"), QStringLiteral("EVENT_ID"), QStringLiteral("NAME"),
                               QStringLiteral("PARAMETER1"), QStringLiteral("PARAMETER2"),
                               QStringLiteral("PARAMETER3"), QStringLiteral("WAIT_CLASS_ID"),
                               QStringLiteral("WAIT_CLASS#"), QStringLiteral("WAIT_CLASS"),
                               QStringLiteral("CON_ID")});
        },
        true);

    QStringList names;
    for (const ColumnDef& c : Columns(instance::views::systemEvent))
        names << SqliteQuote(c.name);
    AddView(registry, "V$SYSTEM_EVENT", instance::views::systemEvent,
            QStringLiteral("SELECT %1 FROM QS_SYSTEM_EVENT").arg(names.join(QStringLiteral(", "))), true);

    // The tables, views and units the statements of each session used, by their kind of object.
    AddView(registry, "V$ACCESS", "SID N, OWNER V128, OBJECT V1000, TYPE V24, CON_ID N 12.1",
            QStringLiteral(R"(SELECT A.SID AS SID, O.OWNER AS OWNER, O.NAME AS OBJECT, O.TYPE AS TYPE,
  A.CON_ID AS CON_ID FROM QS_ACCESS A JOIN "SYS$OBJ" O ON O.OBJ_ID = A.OBJ_ID)"),
            true);

    // The pluggable databases as the statement runs (DDL of any session changes them).
    AddView(registry, "V$PDBS",
            "CON_ID N, DBID N, CON_UID N, GUID V32, NAME V128, OPEN_MODE V10, RESTRICTED V3, OPEN_TIME D,"
            "CREATE_SCN N, TOTAL_SIZE N, BLOCK_SIZE N, RECOVERY_STATUS V8,"
            "SNAPSHOT_PARENT_CON_ID N 12.1.0.2",
            QStringLiteral(R"(SELECT "CON_ID", DBID, CON_UID, GUID, NAME, OPEN_MODE, RESTRICTED, OPEN_TIME,
  CREATE_SCN, TOTAL_SIZE, BLOCK_SIZE, RECOVERY_STATUS, SNAPSHOT_PARENT_CON_ID FROM QS_PDBS)"),
            true, "12.1");
    const char* const pdbColumns =
        "PDB_ID N, PDB_NAME V128, DBID N, CON_UID N, GUID V32, STATUS V10, CREATION_SCN N, "
        "LOGGING V9 12.1.0.2, FORCE_LOGGING V39 12.1.0.2, FORCE_NOLOGGING V3 12.2, APPLICATION_ROOT V3 12.2,"
        "APPLICATION_PDB V3 12.2, APPLICATION_SEED V3 12.2, IS_PROXY_PDB V3 12.2";
    const char* const pdbBody = R"(SELECT "CON_ID" AS PDB_ID, NAME AS PDB_NAME, DBID, CON_UID, GUID, STATUS,
  CREATE_SCN AS CREATION_SCN, LOGGING, FORCE_LOGGING, FORCE_NOLOGGING, 'NO' AS APPLICATION_ROOT,
  'NO' AS APPLICATION_PDB, 'NO' AS APPLICATION_SEED, IS_PROXY_PDB%1 FROM QS_PDBS)";
    AddView(registry, "DBA_PDBS", pdbColumns, QString::fromLatin1(pdbBody).arg(QString()), true, "12.1");
    AddView(registry, "CDB_PDBS", (QByteArray(pdbColumns) + ", CON_ID N").constData(),
            QString::fromLatin1(pdbBody).arg(QStringLiteral(", \"CON_ID\"")), true, "12.1");
    // The root and its PDBs from the root; the PDB itself from inside one.
    AddDynamicView(
        registry, "V$CONTAINERS",
        "CON_ID N, DBID N, CON_UID N, GUID V32, NAME V128, OPEN_MODE V10, RESTRICTED V3, OPEN_TIME D,"
        "CREATE_SCN N, TOTAL_SIZE N",
        [](SampleDatabase& db, const SessionContext& s) {
            const int current = instance::CurrentContainer(db.knobs(), s.containerId);
            // A database that is no container lists itself as container 0.
            if (current == 0)
                return QStringLiteral(
                    "SELECT 0 AS \"CON_ID\", 3141592653 AS DBID, 0 AS CON_UID, NULL AS GUID, 'QSDEMO' AS "
                    "NAME, "
                    "'READ WRITE' AS OPEN_MODE, 'NO' AS RESTRICTED, '2026-01-05 08:30:00' AS OPEN_TIME, "
                    "1 AS CREATE_SCN, 2147483648 AS TOTAL_SIZE");
            const QString root =
                current == 1 ? QStringLiteral(
                                   "SELECT 1 AS \"CON_ID\", 3141592653 AS DBID, 1 AS CON_UID, "
                                   "'00000000000000000000000000000001' AS GUID, 'CDB$ROOT' AS NAME, "
                                   "'READ WRITE' AS OPEN_MODE, 'NO' AS RESTRICTED, '2026-01-05 08:30:00' AS "
                                   "OPEN_TIME, 1 AS CREATE_SCN, %1 AS TOTAL_SIZE UNION ALL ")
                                   .arg(2147483648LL)
                             : QString();
            return root + QStringLiteral(R"(SELECT "CON_ID", DBID, CON_UID, GUID, NAME, OPEN_MODE, RESTRICTED,
  OPEN_TIME, CREATE_SCN, TOTAL_SIZE FROM QS_PDBS)");
        },
        true, "12.1");

    // The system statistics: each parameter's default unless DBMS_STATS stored a value.
    QStringList defaults;
    for (const ddl::AuxStat& a : ddl::AuxStatDefaults())
        defaults << QStringLiteral("(%1, %2, %3, %4)")
                        .arg(Literal(QString::fromLatin1(a.sname)), Literal(QString::fromLatin1(a.pname)),
                             QString::fromLatin1(a.value),
                             a.text ? QStringLiteral("1") : QStringLiteral("0"));
    AddView(registry, "AUX_STATS$", "SNAME V30, PNAME V30, PVAL1 N, PVAL2 V255",
            QStringLiteral(R"(SELECT D.column1 AS SNAME, D.column2 AS PNAME,
  CASE WHEN D.column4 = 1 THEN NULL WHEN C.NAME IS NULL THEN D.column3 ELSE CAST(C.VALUE AS REAL) END AS PVAL1,
  CASE WHEN D.column4 = 0 THEN NULL WHEN C.NAME IS NULL THEN D.column3 ELSE C.VALUE END AS PVAL2
  FROM (VALUES %1) AS D LEFT JOIN "SYS$CONFIG" C ON C.NAME = 'AUXSTATS:' || D.column1 || ':' || D.column2)")
                .arg(defaults.join(QStringLiteral(", "))),
            true);
}

} // namespace sample::dictionary
