// Storage of the sample database: the recycle bin's FLASHBACK TABLE, tablespace quotas,
// tablespaces with their files and free space.

#include "sampletestenv.h"
#include "support/hostilenames.h"

using namespace dbtest;

namespace {

class Storage : public SeedUsersFixture
{
protected:
    // Runs each case as QSADMIN: a query gives its rows, any other statement succeeds, unless
    // the case names the start of its error.
    void steps(const std::vector<SqlCase>& cases)
    {
        for (const SqlCase& c : cases) {
            const QString sql = QString::fromUtf8(c.sql);
            if (c.error || sql.startsWith(QLatin1String("SELECT"))) {
                expectCases(*admin, {c});
                continue;
            }
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(error(*admin, sql), QString());
        }
    }
};

} // namespace

TEST_F(Storage, FlashbackRestoresTheChosenOfTwoDroppedTables)
{
    for (const char* sql :
         {"CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (1)", "COMMIT", "DROP TABLE T_FB",
          "CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (2)", "COMMIT", "DROP TABLE T_FB"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*owner, sql), QString());
    }
    const QStringList binned = rows(
        *owner, "SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB' AND TYPE = 'TABLE' "
                "ORDER BY DROPSCN");
    ASSERT_EQ(binned.size(), 2);
    // The first one dropped, by its BIN$ name, under a new name.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE \"" + binned[0] + "\" TO BEFORE DROP RENAME TO T_FB_OLD"),
              QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_OLD"), QStringList{"1"});
    // By the original name: the one dropped last.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB"), QStringList{"2"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB'"),
              QStringList{"0"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('T_FB', 'T_FB_OLD')"),
              QStringList{"2"});
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), "ORA-38305: object not in RECYCLE BIN");
    // A name in use refuses the restore; another name takes it.
    exec(*owner, "DROP TABLE T_FB");
    exec(*owner, "CREATE TABLE T_FB (B NUMBER)");
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"),
              "ORA-38312: original name is used by an existing object");
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP RENAME TO T_FB_BACK"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_BACK"), QStringList{"2"});
    // Another user's table needs its rights.
    exec(*owner, "DROP TABLE T_FB_BACK");
    EXPECT_EQ(error(*reader, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*admin, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"), QString());
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO TIMESTAMP SYSDATE"),
              "ORA-03001: unimplemented feature (sample database: FLASHBACK TABLE TO TIMESTAMP)");
}

TEST_F(Storage, InsertsBeyondTheQuotaFail)
{
    exec(*admin, "CREATE USER U_Q IDENTIFIED BY u_q DEFAULT TABLESPACE USERS QUOTA 64K ON USERS");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO U_Q");
    auto user = connect("U_Q");
    exec(*user, "CREATE TABLE T_Q (A NUMBER)");
    // One 64 KB extent holds the first rows; rows that need a second exceed the quota.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 10"), QString());
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"),
              "ORA-01536: space quota exceeded for tablespace 'USERS'");
    EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM T_Q"), QStringList{"10"});
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA UNLIMITED ON USERS");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"), QString());
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA 0 ON USERS");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), "ORA-01950: no privileges on tablespace 'USERS'");
    // UNLIMITED TABLESPACE overrides the quota.
    exec(*admin, "GRANT UNLIMITED TABLESPACE TO U_Q");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), QString());
    exec(*user, "COMMIT");
    // The seed's owner has no limit on its tablespaces.
    EXPECT_EQ(error(*owner, "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('Q001', 'q')"), QString());
}

TEST_F(Storage, TablespacesAndTheirFilesAreCatalogRows)
{
    const char* const tablespace =
        "SELECT STATUS || ':' || CONTENTS || ':' || LOGGING || ':' || ALLOCATION_TYPE || ':' "
        "|| SEGMENT_SPACE_MANAGEMENT || ':' || BIGFILE FROM DBA_TABLESPACES WHERE "
        "TABLESPACE_NAME = 'TS_NEW'";
    const char* const files =
        "SELECT FILE_NAME || ':' || BYTES || ':' || AUTOEXTENSIBLE || ':' || MAXBYTES || ':' || "
        "INCREMENT_BY FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'TS_NEW' ORDER BY FILE_ID";
    steps({
        {"CREATE TABLESPACE TS_NEW DATAFILE '/u01/oradata/QSDEMO/ts_new01.dbf' SIZE 10M AUTOEXTEND ON NEXT "
         "1M "
         "MAXSIZE 100M EXTENT MANAGEMENT LOCAL UNIFORM SIZE 1M SEGMENT SPACE MANAGEMENT MANUAL NOLOGGING",
         {}},
        {tablespace, {"ONLINE:PERMANENT:NOLOGGING:UNIFORM:MANUAL:NO"}},
        {files, {"/u01/oradata/QSDEMO/ts_new01.dbf:10485760:YES:104857600:128"}},
        {"ALTER TABLESPACE TS_NEW ADD DATAFILE '/u01/oradata/QSDEMO/ts_new02.dbf' SIZE 5M", {}},
        {files,
         {"/u01/oradata/QSDEMO/ts_new01.dbf:10485760:YES:104857600:128",
          "/u01/oradata/QSDEMO/ts_new02.dbf:5242880:NO:0:0"}},
        {"ALTER TABLESPACE TS_NEW ADD DATAFILE '/u01/oradata/QSDEMO/ts_new02.dbf' SIZE 5M", {}, "ORA-01537"},
        {"CREATE TABLESPACE TS_NEW DATAFILE '/x.dbf' SIZE 1M",
         {},
         "ORA-01543: tablespace 'TS_NEW' already exists"},
        {"CREATE TABLESPACE TS_NOFILE", {}, "ORA-02199"},
        {"CREATE TABLESPACE TS_NOSIZE DATAFILE '/u01/oradata/QSDEMO/nosize.dbf'", {}, "ORA-01119"},
        {"ALTER TABLESPACE TS_NEW READ ONLY", {}},
        {"ALTER TABLESPACE TS_NEW LOGGING", {}},
        {tablespace, {"READ ONLY:PERMANENT:LOGGING:UNIFORM:MANUAL:NO"}},
        {"ALTER TABLESPACE TS_NEW READ WRITE", {}},
        {"ALTER TABLESPACE TS_NEW OFFLINE NORMAL", {}},
        {tablespace, {"OFFLINE:PERMANENT:LOGGING:UNIFORM:MANUAL:NO"}},
        {"ALTER TABLESPACE TS_NEW ONLINE", {}},
        {"ALTER TABLESPACE TS_NEW RESIZE 20M", {}, "ORA-32773"},
        {"ALTER TABLESPACE SYSTEM OFFLINE", {}, "ORA-01541"},
        {"ALTER TABLESPACE NO_SUCH_TS ONLINE", {}, "ORA-00959: tablespace 'NO_SUCH_TS' does not exist"},
        {"CREATE TEMPORARY TABLESPACE TS_TMP TEMPFILE '/u01/oradata/QSDEMO/ts_tmp01.dbf' SIZE 20M", {}},
        {"SELECT TABLESPACE_NAME || ':' || BYTES FROM DBA_TEMP_FILES WHERE FILE_NAME LIKE '%ts_tmp01.dbf'",
         {"TS_TMP:20971520"}},
        {"SELECT CONTENTS FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'TS_TMP'", {"TEMPORARY"}},
        {"CREATE BIGFILE TABLESPACE TS_BIG DATAFILE '/u01/oradata/QSDEMO/ts_big.dbf' SIZE 1G", {}},
        {"ALTER TABLESPACE TS_BIG RESIZE 2G", {}},
        {"SELECT BYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'TS_BIG'", {"2147483648"}},
        {"ALTER TABLESPACE TS_BIG ADD DATAFILE '/u01/oradata/QSDEMO/ts_big2.dbf' SIZE 1M", {}, "ORA-32771"},
        {"ALTER TABLESPACE TS_BIG RENAME TO TS_HUGE", {}},
        {"SELECT COUNT(*) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'TS_HUGE'", {"1"}},
        {"DROP TABLESPACE TS_HUGE", {}},
        {"DROP TABLESPACE TS_TMP INCLUDING CONTENTS AND DATAFILES", {}},
        {"SELECT COUNT(*) FROM DBA_TABLESPACES WHERE TABLESPACE_NAME IN ('TS_HUGE', 'TS_TMP')", {"0"}},
        {"SELECT COUNT(*) FROM DBA_TEMP_FILES WHERE TABLESPACE_NAME = 'TS_TMP'", {"0"}},
        {"DROP TABLESPACE SYSTEM", {}, "ORA-01550"},
        {"DROP TABLESPACE NO_SUCH_TS", {}, "ORA-00959"},
    });
    EXPECT_EQ(error(*owner, "CREATE TABLESPACE TS_OWN DATAFILE '/x.dbf' SIZE 1M"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_DATA_FILES"),
              "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_FREE_SPACE"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Storage, FreeSpaceIsTheFileLessItsSegments)
{
    const char* const free = "SELECT SUM(BYTES) FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME = 'TS_FS'";
    const char* const used = "SELECT NVL(SUM(BYTES), 0) FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = 'TS_FS'";
    steps({
        {"CREATE TABLESPACE TS_FS DATAFILE '/u01/oradata/QSDEMO/ts_fs01.dbf' SIZE 10M", {}},
        {used, {"0"}},
        {free, {"9437184"}},
        {"CREATE TABLE TEASHOP.T_FS (A NUMBER) TABLESPACE TS_FS", {}},
        {"CREATE INDEX TEASHOP.T_FS_IX ON TEASHOP.T_FS (A) TABLESPACE TS_FS", {}},
        {used, {"131072"}},
        {free, {"9306112"}},
        {"SELECT DISTINCT HEADER_FILE FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = 'TS_FS'", {"11"}},
        {"DROP TABLESPACE TS_FS", {}, "ORA-01549: tablespace not empty, use INCLUDING CONTENTS option"},
        {"DROP TABLESPACE TS_FS INCLUDING CONTENTS", {}},
        {"SELECT COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME = 'T_FS'", {"0"}},
        {"SELECT COUNT(*) FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME = 'TS_FS'", {"0"}},
    });
}

TEST_F(Storage, HostileTablespaceNames)
{
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        const QString ts = h.quoted();
        EXPECT_EQ(error(*admin, "CREATE TABLESPACE " + ts + " DATAFILE '/u01/oradata/QSDEMO/h.dbf' SIZE 1M"),
                  QString());
        EXPECT_EQ(error(*admin, "CREATE TABLE TEASHOP.T_H (A NUMBER) TABLESPACE " + ts), QString());
        EXPECT_EQ(
            rows(*admin,
                 "SELECT TABLESPACE_NAME FROM DBA_DATA_FILES WHERE FILE_NAME = '/u01/oradata/QSDEMO/h.dbf'"),
            QStringList{h.name()});
        EXPECT_EQ(error(*admin, "DROP TABLESPACE " + ts + " INCLUDING CONTENTS AND DATAFILES"), QString());
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME = 'T_H'"), QStringList{"0"});
    }
}

TEST_F(Storage, RollbackSegmentsUnderManualUndo)
{
    EXPECT_EQ(error(*admin, "CREATE ROLLBACK SEGMENT RBS_NEW TABLESPACE USERS"),
              "ORA-30019: Illegal rollback Segment operation in Automatic Undo mode");
    sample::Knobs knobs = database->knobs();
    knobs.undoManagement = QStringLiteral("MANUAL");
    database->setKnobs(knobs);
    const char* const segment =
        "SELECT OWNER || ':' || TABLESPACE_NAME || ':' || STATUS || ':' || INITIAL_EXTENT || "
        "':' || FILE_ID FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS_NEW'";
    steps({
        {"CREATE PUBLIC ROLLBACK SEGMENT RBS_NEW TABLESPACE USERS STORAGE (INITIAL 1M NEXT 1M MINEXTENTS 2)",
         {}},
        {segment, {"PUBLIC:USERS:OFFLINE:1048576:7"}},
        {"CREATE ROLLBACK SEGMENT RBS_NEW", {}, "ORA-01535: rollback segment 'RBS_NEW' already exists"},
        {"CREATE ROLLBACK SEGMENT RBS_TMP TABLESPACE TEMP", {}, "ORA-30022"},
        {"ALTER ROLLBACK SEGMENT RBS_NEW ONLINE", {}},
        {segment, {"PUBLIC:USERS:ONLINE:1048576:7"}},
        {"DROP ROLLBACK SEGMENT RBS_NEW",
         {},
         "ORA-01545: rollback segment 'RBS_NEW' specified not available"},
        {"ALTER ROLLBACK SEGMENT RBS_NEW SHRINK TO 2M", {}},
        {"ALTER ROLLBACK SEGMENT RBS_NEW OFFLINE", {}},
        {"DROP ROLLBACK SEGMENT RBS_NEW", {}},
        {"SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS_NEW'", {"0"}},
        {"ALTER ROLLBACK SEGMENT NO_SUCH ONLINE", {}, "ORA-01534: rollback segment 'NO_SUCH' doesn't exist"},
    });
    EXPECT_EQ(error(*owner, "CREATE ROLLBACK SEGMENT RBS_OWN"), "ORA-01031: insufficient privileges");
}
