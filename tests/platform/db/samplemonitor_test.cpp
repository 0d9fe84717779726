// The views the monitoring windows read beside the session list: segment counters that move
// with the work done, the waits of the instance and their names, the objects a session uses
// and the data file headers, each with its version and its privilege.

#include "sampletestenv.h"

#include <atomic>
#include <thread>

using namespace dbtest;

namespace {

class Monitor : public SeedUsersFixture
{
protected:
    qint64 segmentValue(const char* table, const char* statistic)
    {
        return rows(*admin, QStringLiteral("SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE OWNER = 'TEASHOP' "
                                           "AND OBJECT_NAME = '%1' AND STATISTIC_NAME = '%2'")
                                .arg(QLatin1String(table), QLatin1String(statistic)))
            .value(0, QStringLiteral("-1"))
            .toLongLong();
    }
    // The load test's lock wait total.
    qint64 lockWaits()
    {
        return rows(*admin,
                    "SELECT SUM(TOTAL_WAITS) FROM V$SYSTEM_EVENT E, V$EVENT_NAME N WHERE E.EVENT = "
                    "N.NAME AND N.NAME IN ('enq: PW - flush prewarm buffers', 'enq: RO - contention', "
                    "'enq: RO - fast object reuse', 'enq: KO - fast object checkpoint', 'enq: TM - "
                    "contention', 'enq: TX - row lock contention')")
            .value(0)
            .toLongLong();
    }
    void setVersion(const char* version)
    {
        sample::Knobs knobs = database->knobs();
        knobs.version = QString::fromLatin1(version);
        database->setKnobs(knobs);
    }
};

} // namespace

TEST_F(Monitor, SegmentCountersMoveWithTheWorkDone)
{
    const qint64 reads = segmentValue("TEA_SHOP", "logical reads");
    const qint64 scans = segmentValue("TEA_SHOP", "segment scans");
    const qint64 changes = segmentValue("TEA_SHOP", "db block changes");
    ASSERT_GE(reads, 0);
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM TEA_SHOP WHERE NAME IS NOT NULL").size(), 1);
    EXPECT_GT(segmentValue("TEA_SHOP", "logical reads"), reads);
    EXPECT_EQ(segmentValue("TEA_SHOP", "segment scans"), scans + 1);
    EXPECT_EQ(segmentValue("TEA_SHOP", "db block changes"), changes);

    const qint64 updated = exec(*owner, "UPDATE TEA_SHOP SET NAME = NAME");
    ASSERT_GT(updated, 0);
    EXPECT_EQ(segmentValue("TEA_SHOP", "db block changes"), changes + 2 * updated);
    exec(*owner, "ROLLBACK");
    // Another table's counters stay where they were.
    EXPECT_EQ(segmentValue("TEA_CATEGORY", "db block changes"), 0);

    // The performance window's three groupings.
    const QString filter = "WHERE OWNER LIKE 'TEASHOP' AND OBJECT_NAME LIKE 'TEA_SHOP' AND TABLESPACE_NAME "
                           "LIKE '%' AND STATISTIC_NAME IN ('db block changes','segment scans') ";
    EXPECT_EQ(
        rows(*admin, "SELECT NULL NAME, NULL OBJECT_TYPE, NULL TABLESPACE_NAME, STATISTIC_NAME, "
                     "SUM(VALUE) FROM V$SEGMENT_STATISTICS " +
                         filter + "GROUP BY STATISTIC_NAME ORDER BY 4"),
        QStringList({QStringLiteral("<null>|<null>|<null>|db block changes|%1").arg(changes + 2 * updated),
                     QStringLiteral("<null>|<null>|<null>|segment scans|%1").arg(scans + 1)}));
    EXPECT_EQ(rows(*admin, "SELECT OWNER || '.' || OBJECT_NAME NAME, OBJECT_TYPE, TABLESPACE_NAME, "
                           "STATISTIC_NAME, VALUE FROM V$SEGMENT_STATISTICS " +
                               filter + "ORDER BY 4")
                  .value(1),
              QStringLiteral("TEASHOP.TEA_SHOP|TABLE|TEA_DATA|segment scans|%1").arg(scans + 1));
    // Every statistic is listed for each segment, indexes too.
    EXPECT_EQ(rows(*admin,
                   "SELECT COUNT(*) FROM V$SEGMENT_STATISTICS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME "
                   "= 'TEA_SHOP_PREF_IX' AND OBJECT_TYPE = 'INDEX'"),
              QStringList{"11"});
}

TEST_F(Monitor, ABlockedUpdateCountsARowLockWait)
{
    database->setLockTimeout(60000);
    const qint64 waits = lockWaits();
    const qint64 segmentWaits = segmentValue("TEA_CUSTOMER", "row lock waits");
    std::unique_ptr<TqzConnection> waiter = connect(QStringLiteral("QSADMIN"));
    const int waiterSid = rows(*waiter, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0).toInt();

    // A write that finds the lock free waits for nothing.
    exec(*owner, "UPDATE TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 1");
    EXPECT_EQ(lockWaits(), waits);

    std::thread blocked(
        [&] { exec(*waiter, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = 0 WHERE CUSTOMER_ID = 1"); });
    while (rows(*admin, QStringLiteral("SELECT 1 FROM V$LOCK WHERE SID = %1 AND REQUEST = 6").arg(waiterSid))
               .isEmpty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    exec(*owner, "COMMIT");
    blocked.join();
    exec(*waiter, "ROLLBACK");

    EXPECT_EQ(lockWaits(), waits + 1);
    EXPECT_EQ(segmentValue("TEA_CUSTOMER", "row lock waits"), segmentWaits + 1);
    EXPECT_EQ(rows(*admin, "SELECT WAIT_CLASS, TOTAL_WAITS, SIGN(TIME_WAITED_MICRO) FROM V$SYSTEM_EVENT "
                           "WHERE EVENT = 'enq: TX - row lock contention'"),
              QStringList{QStringLiteral("Application|%1|1").arg(waits + 1)});
    // Waits that follow the calls move with them.
    const QString roundTrips =
        "SELECT TOTAL_WAITS FROM V$SYSTEM_EVENT WHERE EVENT = 'SQL*Net message from client'";
    const qint64 before = rows(*admin, roundTrips).value(0).toLongLong();
    exec(*owner, "SELECT * FROM DUAL");
    EXPECT_GT(rows(*admin, roundTrips).value(0).toLongLong(), before);
}

TEST_F(Monitor, EventNamesFollowTheVersion)
{
    EXPECT_EQ(rows(*admin,
                   "SELECT PARAMETER1, PARAMETER2, PARAMETER3, WAIT_CLASS FROM V$EVENT_NAME WHERE NAME "
                   "= 'enq: TX - row lock contention'"),
              QStringList{"name|mode|usn<<16 | slot|sequence|Application"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$EVENT_NAME WHERE NAME LIKE 'enq: %'"), QStringList{"7"});
    setVersion("9.2.0.8.0");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$EVENT_NAME WHERE NAME LIKE 'enq: %'"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$EVENT_NAME WHERE NAME = 'enqueue'"), QStringList{"1"});
}

TEST_F(Monitor, AccessListsTheObjectsASessionUsed)
{
    const QString sid = rows(*owner, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    rows(*owner, "SELECT COUNT(*) FROM TEA_PRODUCT");
    exec(*owner, "UPDATE TEA_SHOP SET NAME = NAME WHERE 0 = 1");
    exec(*owner, "ROLLBACK");
    // The session window's query from 11.1.
    EXPECT_EQ(rows(*admin, "SELECT A.OBJECT, A.OWNER, A.TYPE FROM V$ACCESS A, ALL_OBJECTS B WHERE A.OWNER = "
                           "B.OWNER AND A.OBJECT = B.OBJECT_NAME AND A.TYPE = B.OBJECT_TYPE AND A.SID = " +
                               sid + " AND A.OWNER <> 'PUBLIC' AND A.OWNER <> 'SYS' ORDER BY 1"),
              QStringList({"TEA_PRODUCT|TEASHOP|TABLE", "TEA_SHOP|TEASHOP|TABLE"}));
    // Another session's list is its own: the admin has used DUAL only.
    const QString adminSid = rows(*admin, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0);
    EXPECT_EQ(rows(*admin, "SELECT OWNER || '.' || OBJECT, TYPE FROM V$ACCESS WHERE SID = " + adminSid),
              QStringList{"SYS.DUAL|TABLE"});
}

TEST_F(Monitor, DataFileHeadersJoinTheFilesOfTheirContainer)
{
    // The container window's data file query.
    const QStringList files =
        rows(*admin, "SELECT VDH.FILE# F_FILE_NO, VDH.NAME F_FILE_NAME, VDH.TABLESPACE_NAME F_TBS_NAME, "
                     "VDF.STATUS, VDF.ENABLED, VDF.BYTES F_FILE_SIZE FROM V$DATAFILE_HEADER VDH INNER JOIN "
                     "V$DATAFILE VDF ON VDH.CON_ID = VDF.CON_ID AND VDH.FILE# = VDF.FILE# ORDER BY 1");
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.size(), rows(*admin, "SELECT FILE_ID FROM DBA_DATA_FILES").size());
    EXPECT_TRUE(files[0].startsWith("1|/u01/oradata/QSDEMO/system01.dbf|SYSTEM|SYSTEM|READ WRITE|"))
        << files[0].toStdString();
    EXPECT_EQ(rows(*admin, "SELECT STATUS FROM V$DATAFILE_HEADER WHERE TABLESPACE_NAME = 'SYSTEM'"),
              QStringList{"ONLINE"});
}

TEST_F(Monitor, VersionsAndPrivileges)
{
    struct Case
    {
        const char* version;
        const char* sql;
        const char* error; // nullptr: runs
    };
    const Case cases[] = {
        {"19.0.0.0.0", "SELECT CON_ID FROM V$SEGMENT_STATISTICS WHERE ROWNUM = 1", nullptr},
        {"11.2.0.4.0", "SELECT CON_ID FROM V$SEGMENT_STATISTICS WHERE ROWNUM = 1", "ORA-00904"},
        {"9.2.0.8.0", "SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE ROWNUM = 1", nullptr},
        {"9.0.1.0.0", "SELECT VALUE FROM V$SEGMENT_STATISTICS WHERE ROWNUM = 1", "ORA-00942"},
        {"10.1.0.2.0", "SELECT WAIT_CLASS FROM V$SYSTEM_EVENT", nullptr},
        {"9.2.0.8.0", "SELECT WAIT_CLASS FROM V$SYSTEM_EVENT", "ORA-00904"},
        {"9.2.0.8.0", "SELECT EVENT, TOTAL_WAITS, TIME_WAITED FROM V$SYSTEM_EVENT", nullptr},
        {"9.2.0.8.0", "SELECT WAIT_CLASS FROM V$EVENT_NAME", "ORA-00904"},
        {"8.1.7.0.0", "SELECT OBJECT, OWNER, TYPE FROM V$ACCESS", nullptr},
        {"11.2.0.4.0", "SELECT CON_ID FROM V$ACCESS", "ORA-00904"},
        {"8.1.7.0.0", "SELECT TABLESPACE_NAME FROM V$DATAFILE_HEADER", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.sql);
        setVersion(c.version);
        const QString e = error(*admin, QString::fromLatin1(c.sql));
        if (c.error)
            EXPECT_TRUE(e.startsWith(QLatin1String(c.error))) << e.toStdString();
        else
            EXPECT_EQ(e, QString());
    }
    setVersion("19.0.0.0.0");
    for (const char* view :
         {"V$SEGMENT_STATISTICS", "V$SYSTEM_EVENT", "V$EVENT_NAME", "V$ACCESS", "V$DATAFILE_HEADER"}) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(error(*reader, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view)))
                        .startsWith("ORA-00942"));
    }
}

TEST_F(Monitor, SystemStatisticsAreGatheredOverAWorkloadAndDeleted)
{
    // The load test's steps, as a DBA runs them.
    const QString read =
        "SELECT PNAME, PVAL1, PVAL2 FROM SYS.AUX_STATS$ WHERE SNAME = 'SYSSTATS_MAIN' ORDER BY PNAME ";
    const QStringList defaults = rows(*admin, read);
    EXPECT_EQ(defaults.value(0), "CPUSPEED|<null>|<null>");
    EXPECT_EQ(defaults.value(1), "CPUSPEEDNW|2696.05568|<null>");
    EXPECT_EQ(rows(*admin, "SELECT PVAL2 FROM SYS.AUX_STATS$ WHERE PNAME = 'STATUS'"),
              QStringList{"COMPLETED"});

    EXPECT_EQ(error(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;"),
              "ORA-20000: Unable to gather system statistics: gathering not started\nORA-06512: at line 1");
    exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'START'); END;");
    EXPECT_EQ(rows(*admin, "SELECT PVAL2 FROM SYS.AUX_STATS$ WHERE PNAME = 'STATUS'"),
              QStringList{"MANUALGATHERING"});
    for (int i = 0; i < 20; ++i)
        rows(*owner, "SELECT COUNT(*) FROM TEA_ORDER_LINE");
    exec(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'STOP'); END;");
    const QStringList gathered = rows(*admin, read);
    for (const QString& row : gathered) {
        SCOPED_TRACE(row.toStdString());
        if (row.startsWith("SLAVETHR"))
            continue;
        EXPECT_FALSE(row.section('|', 1, 1) == "<null>");
        EXPECT_GT(row.section('|', 1, 1).toDouble(), 0);
    }
    EXPECT_EQ(rows(*admin, "SELECT PVAL2 FROM SYS.AUX_STATS$ WHERE PNAME = 'STATUS'"),
              QStringList{"COMPLETED"});
    // The statistics stay for every session; deleting brings the defaults back.
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SYSTEM"));
    EXPECT_EQ(rows(*other, read), gathered);
    exec(*admin, "BEGIN DBMS_STATS.DELETE_SYSTEM_STATS; END;");
    EXPECT_EQ(rows(*admin, read), defaults);

    EXPECT_EQ(error(*owner, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS('START'); END;"),
              "ORA-20000: Insufficient privileges\nORA-06512: at line 1");
    EXPECT_TRUE(error(*owner, "SELECT COUNT(*) FROM SYS.AUX_STATS$").startsWith("ORA-00942"));
    EXPECT_TRUE(error(*admin, "BEGIN DBMS_STATS.GATHER_SYSTEM_STATS(GATHERING_MODE => 'SOMETIMES'); END;")
                    .startsWith("ORA-20001"));
}

TEST_F(Monitor, StatspackSnapWritesASnapshotForPerfstat)
{
    std::unique_ptr<TqzConnection> perfstat = connect(QStringLiteral("PERFSTAT"));
    // The STATSPACK window's user check and list.
    const QString check =
        "SELECT * FROM (SELECT OBJECT_NAME A FROM USER_OBJECTS  WHERE (OBJECT_NAME = 'STATSPACK' "
        "AND OBJECT_TYPE = 'PACKAGE')),(SELECT OBJECT_NAME B FROM USER_OBJECTS  WHERE (OBJECT_NAME "
        "= 'STATS$SNAPSHOT' AND OBJECT_TYPE = 'TABLE'))";
    EXPECT_EQ(rows(*perfstat, check), QStringList{"STATSPACK|STATS$SNAPSHOT"});
    EXPECT_TRUE(rows(*owner, check).isEmpty());
    const QString list = "SELECT SNAP_ID, SNAP_TIME, SNAP_LEVEL FROM STATS$SNAPSHOT ORDER BY SNAP_ID";
    EXPECT_EQ(rows(*perfstat, list).size(), 3);

    // The window's block from 9.0, and the procedure form older servers get.
    exec(*perfstat, "DECLARE\r\n    RET INTEGER;\r\nBEGIN\r\n    RET := statspack.snap(7);\r\nEND;\r\n");
    exec(*perfstat, "BEGIN\r\n    statspack.snap(10);\r\nEND;\r\n");
    const QStringList snaps = rows(*perfstat, list);
    ASSERT_EQ(snaps.size(), 5);
    EXPECT_TRUE(snaps[3].startsWith("4|")) << snaps[3].toStdString();
    EXPECT_TRUE(snaps[3].endsWith("|7"));
    EXPECT_TRUE(snaps[4].startsWith("5|"));
    EXPECT_TRUE(snaps[4].endsWith("|10"));
    // Each snapshot keeps the instance's statistics as they stood, committed.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM PERFSTAT.STATS$SYSSTAT WHERE SNAP_ID = 4 AND NAME = 'user "
                           "commits'"),
              QStringList{"1"});
    EXPECT_GE(rows(*admin, "SELECT B.VALUE - A.VALUE FROM PERFSTAT.STATS$SYSSTAT A, PERFSTAT.STATS$SYSSTAT B "
                           "WHERE A.SNAP_ID = 4 AND B.SNAP_ID = 5 AND A.NAME = B.NAME AND A.NAME = 'execute "
                           "count'")
                  .value(0)
                  .toLongLong(),
              1);
}

TEST_F(Monitor, LoadTestSessionsRunOnThreadsOfOneProcess)
{
    // The load test's workers: each connects on its own thread and runs a three-statement
    // script; writers wait for each other's commits.
    database->setLockTimeout(120000);
    const QString points = "SELECT POINTS FROM TEASHOP.TEA_CUSTOMER WHERE CUSTOMER_ID = 1";
    const qint64 before = rows(*admin, points).value(0).toLongLong();
    const qint64 commitsBefore =
        rows(*admin, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'user commits'").value(0).toLongLong();
    constexpr int sessions = 10;
    constexpr int rounds = 15;
    std::vector<std::thread> workers;
    std::atomic<int> failures{0};
    for (int i = 0; i < sessions; ++i)
        workers.emplace_back([&] {
            try {
                std::unique_ptr<TqzConnection> c = connect(QStringLiteral("QSADMIN"));
                for (int r = 0; r < rounds; ++r) {
                    exec(*c, "UPDATE TEASHOP.TEA_CUSTOMER SET POINTS = POINTS + 1 WHERE CUSTOMER_ID = 1");
                    rows(*c, "SELECT COUNT(*) FROM TEASHOP.TEA_ORDER");
                    exec(*c, "COMMIT");
                }
            } catch (...) {
                ++failures;
            }
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(rows(*admin, points).value(0).toLongLong(), before + sessions * rounds);
    EXPECT_GE(rows(*admin, "SELECT VALUE FROM V$SYSSTAT WHERE NAME = 'user commits'").value(0).toLongLong(),
              commitsBefore + sessions * rounds);
    EXPECT_GE(segmentValue("TEA_CUSTOMER", "db block changes"), 2 * sessions * rounds);
}
