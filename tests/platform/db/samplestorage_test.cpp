// Storage of the sample database: the recycle bin's FLASHBACK TABLE, tablespace quotas,
// tablespaces with their files and free space.

#include "sampletestenv.h"
#include "support/hostilenames.h"

using namespace dbtest;

namespace {

// Runs Oracle SQL against the sample database through the sessions admin, owner and reader, and
// checks the rows, error texts and catalog views that result. The statement helpers treat an empty
// error string as success, so a test compares against QString() where a statement must work.
// Longer scenarios go through steps(), which runs its cases in the given order as admin; later
// cases build on the tablespaces, tables and settings that earlier ones left behind. Tests that
// need another user's rights call the session helpers directly, or open a further session with
// connect(). Two tests change the undo mode of the shared database object, one its version, and
// one plants an error in it.
class Storage : public SeedUsersFixture
{
protected:
    // Runs each case as QSADMIN: a query gives its rows, any other statement succeeds, unless
    // the case names the start of its error.
    void steps(const std::vector<SqlCase>& cases)
    {
        // The checks in this loop do not stop it, so after one failed case the rest still run and
        // may fail merely because an earlier statement had no effect.
        for (const SqlCase& c : cases) {
            const QString sql = QString::fromUtf8(c.sql);
            // The test for a query is case-sensitive and looks at the first character, so a query
            // that starts with a blank, with WITH or in lower case would run as a plain statement
            // below. Its expected rows would then never be compared.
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

// Two tables of the same name are dropped, so the recycle bin holds two entries with one original
// name. The rows 1 and 2 tell them apart in each later check.
TEST_F(Storage, FlashbackRestoresTheChosenOfTwoDroppedTables)
{
    // The order matters: the table with row 1 is dropped first and the one with row 2 last, and
    // the restores below depend on that.
    for (const char* sql :
         {"CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (1)", "COMMIT", "DROP TABLE T_FB",
          "CREATE TABLE T_FB (A NUMBER)", "INSERT INTO T_FB VALUES (2)", "COMMIT", "DROP TABLE T_FB"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*owner, sql), QString());
    }
    // Sorting by DROPSCN puts the oldest drop first, so binned[0] is the system name of the table
    // that holds 1.
    const QStringList binned = rows(
        *owner, "SELECT OBJECT_NAME FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB' AND TYPE = 'TABLE' "
                "ORDER BY DROPSCN");
    // This has to be an ASSERT, because binned[0] is indexed next and must not be read from an
    // empty list.
    ASSERT_EQ(binned.size(), 2);
    // The first one dropped, by its BIN$ name, under a new name.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE \"" + binned[0] + "\" TO BEFORE DROP RENAME TO T_FB_OLD"),
              QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_OLD"), QStringList{"1"});
    // By the original name: the one dropped last.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB"), QStringList{"2"});
    // Both entries have left the bin, one restored under a new name and one under its own, so
    // nothing with this original name remains.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_RECYCLEBIN WHERE ORIGINAL_NAME = 'T_FB'"),
              QStringList{"0"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME IN ('T_FB', 'T_FB_OLD')"),
              QStringList{"2"});
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"), "ORA-38305: object not in RECYCLE BIN");
    // A name in use refuses the restore; another name takes it.
    exec(*owner, "DROP TABLE T_FB");
    // The new table has a column B instead of A. The later SELECT A can therefore succeed only on
    // the restored table, not on this one.
    exec(*owner, "CREATE TABLE T_FB (B NUMBER)");
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP"),
              "ORA-38312: original name is used by an existing object");
    // The refused attempt above must have left the entry in the bin, since the same table is
    // restored here. It is the one that was restored before and dropped again, hence row 2.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO BEFORE DROP RENAME TO T_FB_BACK"), QString());
    EXPECT_EQ(rows(*owner, "SELECT A FROM T_FB_BACK"), QStringList{"2"});
    // Another user's table needs its rights.
    exec(*owner, "DROP TABLE T_FB_BACK");
    // The reader is told about missing rights rather than a missing table, and the entry stays in
    // the bin for admin to restore in the next check.
    EXPECT_EQ(error(*reader, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*admin, "FLASHBACK TABLE TEASHOP.T_FB_BACK TO BEFORE DROP"), QString());
    // T_FB exists at this point, so the refusal is about the TO TIMESTAMP form itself and not
    // about a missing table.
    EXPECT_EQ(error(*owner, "FLASHBACK TABLE T_FB TO TIMESTAMP SYSDATE"),
              "ORA-03001: unimplemented feature (sample database: FLASHBACK TABLE TO TIMESTAMP)");
}

// Takes one user through the quota states in turn: 64K, unlimited, 0, and 0 overridden by a system
// privilege. The session stays open throughout, so each change made by admin has to reach a user
// who is already connected.
TEST_F(Storage, InsertsBeyondTheQuotaFail)
{
    exec(*admin, "CREATE USER U_Q IDENTIFIED BY u_q DEFAULT TABLESPACE USERS QUOTA 64K ON USERS");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO U_Q");
    auto user = connect("U_Q");
    exec(*user, "CREATE TABLE T_Q (A NUMBER)");
    // One 64 KB extent holds the first rows; rows that need a second exceed the quota.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 10"), QString());
    // The insert fails as a whole: the count that follows is still 10, with none of the 700 rows
    // kept and the earlier uncommitted rows untouched.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"),
              "ORA-01536: space quota exceeded for tablespace 'USERS'");
    EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM T_Q"), QStringList{"10"});
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA UNLIMITED ON USERS");
    // The same 700 rows that were refused under 64K now fit, which shows that the quota alone had
    // stopped them.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 700"), QString());
    exec(*user, "COMMIT");
    exec(*admin, "ALTER USER U_Q QUOTA 0 ON USERS");
    // A quota of 0 is treated as having none, so the error is ORA-01950 and not the ORA-01536 of a
    // quota that is used up. The table keeps the rows it already has; just the new one is refused.
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), "ORA-01950: no privileges on tablespace 'USERS'");
    // UNLIMITED TABLESPACE overrides the quota.
    exec(*admin, "GRANT UNLIMITED TABLESPACE TO U_Q");
    EXPECT_EQ(error(*user, "INSERT INTO T_Q VALUES (1)"), QString());
    exec(*user, "COMMIT");
    // The seed's owner has no limit on its tablespaces.
    EXPECT_EQ(error(*owner, "INSERT INTO TEA_SHOP (SHOP_CODE, NAME) VALUES ('Q001', 'q')"), QString());
}

// A user without a quota on a tablespace (nor UNLIMITED TABLESPACE) makes a table there, whose
// segment waits for its first row: that row is refused.
TEST_F(Storage, NoQuotaRefusesTheFirstRow)
{
    // The default tablespace USERS gets no quota while TEA_DATA gets 1M, so the same user has one
    // table whose rows are refused and one whose rows are accepted.
    exec(*admin, "CREATE USER U_NQ IDENTIFIED BY u_nq DEFAULT TABLESPACE USERS QUOTA 1M ON TEA_DATA");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO U_NQ");
    auto user = connect("U_NQ");
    EXPECT_EQ(error(*user, "CREATE TABLE T_NQ (A NUMBER)"), QString());
    EXPECT_EQ(error(*user, "CREATE TABLE T_Q (A NUMBER) TABLESPACE TEA_DATA"), QString());
    // A global temporary table keeps its rows in temporary space, which no quota governs, so its
    // insert below succeeds although the user has no quota on USERS.
    EXPECT_EQ(error(*user, "CREATE GLOBAL TEMPORARY TABLE T_GTT (A NUMBER)"), QString());
    // A null error means the statement must work. An insert that selects no rows and an update of
    // an empty table both pass, because neither needs space; it is the first stored row that is
    // refused, not the kind of statement.
    const struct
    {
        const char* sql;
        const char* error;
    } cases[] = {
        {"INSERT INTO T_NQ VALUES (1)", "ORA-01950: no privileges on tablespace 'USERS'"},
        {"INSERT INTO T_NQ SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 3",
         "ORA-01950: no privileges on tablespace 'USERS'"},
        {"INSERT INTO T_NQ SELECT 1 FROM DUAL WHERE 1 = 0", nullptr},
        {"UPDATE T_NQ SET A = 2", nullptr},
        {"INSERT INTO T_Q VALUES (1)", nullptr},
        {"INSERT INTO T_GTT VALUES (1)", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*user, c.sql), c.error ? QString::fromUtf8(c.error) : QString());
    }
    // The refused inserts left nothing behind, not even part of the three-row one.
    EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM T_NQ"), QStringList{"0"});
    exec(*user, "COMMIT");
    exec(*admin, "GRANT UNLIMITED TABLESPACE TO U_NQ");
    // The table made before the grant takes its first row now, without being created again and
    // without a new login.
    EXPECT_EQ(error(*user, "INSERT INTO T_NQ VALUES (1)"), QString());
    EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM T_NQ"), QStringList{"1"});
}

// Oracle keeps a quota in whole blocks, rounding up.
TEST_F(Storage, QuotasRoundUpToWholeBlocks)
{
    // With 8192-byte blocks, 100K is 102400 bytes or 12.5 blocks, so 13 blocks or 106496 bytes are
    // kept. In the same way 1 becomes 8192 and 8193 becomes 16384, while 10M is exactly 1280
    // blocks and stays as it is.
    const struct
    {
        const char* quota;
        const char* maxBytes;
    } cases[] = {
        {"100K", "106496"}, {"8K", "8192"}, {"1", "8192"}, {"8193", "16384"}, {"10M", "10485760"}, {"0", "0"},
    };
    exec(*admin, "CREATE USER U_RQ IDENTIFIED BY u_rq");
    // Each quota is set in both ways, by ALTER USER on a user who stays and by CREATE USER on one
    // made anew. U_RQ still has 10M when the last case sets 0, so that case also shows an existing
    // quota being removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quota);
        exec(*admin, QStringLiteral("ALTER USER U_RQ QUOTA %1 ON USERS").arg(QLatin1String(c.quota)));
        exec(*admin, QStringLiteral("CREATE USER U_RQ2 IDENTIFIED BY x QUOTA %1 ON USERS")
                         .arg(QLatin1String(c.quota)));
        for (const char* user : {"U_RQ", "U_RQ2"}) {
            const QString bytes = QString::fromLatin1(c.maxBytes);
            // MAX_BYTES and MAX_BLOCKS are compared together, so the two columns cannot drift
            // apart. For a quota of 0 the view must have no row at all, rather than a row with 0.
            EXPECT_EQ(
                rows(*admin, QStringLiteral("SELECT MAX_BYTES || ':' || MAX_BLOCKS * 8192 FROM DBA_TS_QUOTAS "
                                            "WHERE USERNAME = '%1' AND TABLESPACE_NAME = 'USERS'")
                                 .arg(QLatin1String(user))),
                bytes == QLatin1String("0") ? QStringList() : QStringList{bytes + ':' + bytes})
                << user;
        }
        // The next pass creates this user again, so it has to go first.
        exec(*admin, "DROP USER U_RQ2");
    }
}

// DROP TABLESPACE takes the dropped tables of the recycle bin with it.
TEST_F(Storage, DropTablespacePurgesItsRecycleBin)
{
    // T_ELSEWHERE lies in USERS and just its index in TS_BIN, yet both are expected to leave the
    // bin with the tablespace. T_KEEP is never dropped, so a live table is there when the plain
    // DROP is refused with ORA-01549. The quoted names hold a blank and an apostrophe, which the
    // purge must quote correctly; they sort after the upper-case names in the expected rows.
    steps({
        {"CREATE TABLESPACE TS_BIN DATAFILE '/u01/oradata/QSDEMO/ts_bin01.dbf' SIZE 10M", {}},
        {"CREATE TABLE TEASHOP.\"bin't\" (A NUMBER) TABLESPACE TS_BIN", {}},
        {"CREATE INDEX TEASHOP.\"bin ix\" ON TEASHOP.\"bin't\" (A) TABLESPACE TS_BIN", {}},
        {"CREATE TABLE TEASHOP.T_ELSEWHERE (A NUMBER) TABLESPACE USERS", {}},
        {"CREATE INDEX TEASHOP.T_ELSEWHERE_IX ON TEASHOP.T_ELSEWHERE (A) TABLESPACE TS_BIN", {}},
        {"CREATE TABLE TEASHOP.T_KEEP (A NUMBER) TABLESPACE TS_BIN", {}},
        {"DROP TABLE TEASHOP.\"bin't\"", {}},
        {"DROP TABLE TEASHOP.T_ELSEWHERE", {}},
        {"SELECT ORIGINAL_NAME FROM DBA_RECYCLEBIN WHERE OWNER = 'TEASHOP' AND ORIGINAL_NAME IN ("
         "'T_ELSEWHERE', 'T_ELSEWHERE_IX', 'bin ix', 'bin''t') ORDER BY 1",
         {"T_ELSEWHERE", "T_ELSEWHERE_IX", "bin ix", "bin't"}},
        {"DROP TABLESPACE TS_BIN", {}, "ORA-01549: tablespace not empty, use INCLUDING CONTENTS option"},
        {"DROP TABLESPACE TS_BIN INCLUDING CONTENTS AND DATAFILES", {}},
        {"SELECT COUNT(*) FROM DBA_RECYCLEBIN WHERE OWNER = 'TEASHOP' AND ORIGINAL_NAME IN ("
         "'T_ELSEWHERE', 'T_ELSEWHERE_IX', 'bin ix', 'bin''t')",
         {"0"}},
        {"SELECT COUNT(*) FROM DBA_TABLESPACES WHERE TABLESPACE_NAME = 'TS_BIN'", {"0"}},
        {"SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'T_KEEP'", {"0"}},
    });
}

// Follows tablespaces through creation, change, renaming and dropping, and reads the catalog back
// after the changes that should show there. Refused statements stand between the accepted ones, so
// the later reads also show that they changed nothing.
TEST_F(Storage, TablespacesAndTheirFilesAreCatalogRows)
{
    // One string holds all the attributes, so a statement that changes one of them by mistake
    // shows up even where the case is about another.
    const char* const tablespace =
        "SELECT STATUS || ':' || CONTENTS || ':' || LOGGING || ':' || ALLOCATION_TYPE || ':' "
        "|| SEGMENT_SPACE_MANAGEMENT || ':' || BIGFILE FROM DBA_TABLESPACES WHERE "
        "TABLESPACE_NAME = 'TS_NEW'";
    // INCREMENT_BY counts blocks while the other sizes are bytes: NEXT 1M is 1048576 / 8192 = 128.
    // A file without AUTOEXTEND reads NO:0:0.
    const char* const files =
        "SELECT FILE_NAME || ':' || BYTES || ':' || AUTOEXTENSIBLE || ':' || MAXBYTES || ':' || "
        "INCREMENT_BY FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'TS_NEW' ORDER BY FILE_ID";
    // The order carries state. LOGGING is set while the tablespace is read only and must survive
    // the later status changes, and TS_NEW is online again before RESIZE, so ORA-32773 comes from
    // its being a smallfile tablespace. TS_BIG grows to 2G, 2147483648 bytes, one more than a
    // signed 32-bit integer holds. After its renaming the data file must be found under TS_HUGE.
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
    // A missing right shows in two ways: a statement that changes storage reports insufficient
    // privileges, while a DBA view that the reader may not see is reported as not existing.
    EXPECT_EQ(error(*owner, "CREATE TABLESPACE TS_OWN DATAFILE '/x.dbf' SIZE 1M"),
              "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_DATA_FILES"),
              "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_FREE_SPACE"),
              "ORA-00942: table or view does not exist");
}

// Checks that free space and segment sizes add up as objects come and go. The 10M file offers
// 9437184 bytes when empty, which is 10485760 less 1M that is not available to segments.
TEST_F(Storage, FreeSpaceIsTheFileLessItsSegments)
{
    const char* const free = "SELECT SUM(BYTES) FROM DBA_FREE_SPACE WHERE TABLESPACE_NAME = 'TS_FS'";
    // SUM over no segments is null, so NVL turns the empty tablespace into 0. After the drop the
    // test counts rows of DBA_FREE_SPACE instead, since a sum would be null there too.
    const char* const used = "SELECT NVL(SUM(BYTES), 0) FROM DBA_SEGMENTS WHERE TABLESPACE_NAME = 'TS_FS'";
    // The table and its index take one 64 KB extent each although no row was inserted, so 131072
    // bytes are used and 9437184 - 131072 = 9306112 are left. The expected HEADER_FILE of 11 is a
    // literal, so it depends on how the sample database numbers its files.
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
    // Each pass uses the same file path and table name, so the DROP at its end must release both
    // before the next pass can create them again.
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        const QString ts = h.quoted();
        EXPECT_EQ(error(*admin, "CREATE TABLESPACE " + ts + " DATAFILE '/u01/oradata/QSDEMO/h.dbf' SIZE 1M"),
                  QString());
        EXPECT_EQ(error(*admin, "CREATE TABLE TEASHOP.T_H (A NUMBER) TABLESPACE " + ts), QString());
        // The lookup goes by file name, so the awkward name comes back as data, unquoted, and need
        // not be escaped in the query.
        EXPECT_EQ(
            rows(*admin,
                 "SELECT TABLESPACE_NAME FROM DBA_DATA_FILES WHERE FILE_NAME = '/u01/oradata/QSDEMO/h.dbf'"),
            QStringList{h.name()});
        EXPECT_EQ(error(*admin, "DROP TABLESPACE " + ts + " INCLUDING CONTENTS AND DATAFILES"), QString());
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE TABLE_NAME = 'T_H'"), QStringList{"0"});
    }
}

// Rollback segments can be managed by hand only when undo is manual, so the same kind of CREATE is
// refused first and accepted after the setting changes.
TEST_F(Storage, RollbackSegmentsUnderManualUndo)
{
    EXPECT_EQ(error(*admin, "CREATE ROLLBACK SEGMENT RBS_NEW TABLESPACE USERS"),
              "ORA-30019: Illegal rollback Segment operation in Automatic Undo mode");
    // The current settings are copied, changed in one field and set again, so the others keep
    // their values.
    sample::Knobs knobs = database->knobs();
    knobs.undoManagement = QStringLiteral("MANUAL");
    database->setKnobs(knobs);
    const char* const segment =
        "SELECT OWNER || ':' || TABLESPACE_NAME || ':' || STATUS || ':' || INITIAL_EXTENT || "
        "':' || FILE_ID FROM DBA_ROLLBACK_SEGS WHERE SEGMENT_NAME = 'RBS_NEW'";
    // A new segment starts OFFLINE and has to be brought online; while it is online, DROP is
    // refused with ORA-01545, so it goes offline again before it can be dropped. INITIAL 1M shows
    // as 1048576. The second CREATE omits PUBLIC and still collides, because the name alone must
    // be unique.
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

// DROP TABLESPACE removes several objects in one statement. An error is made to strike in the
// middle, and afterwards the segments, rows, file and recycle bin must look as they did before.
TEST_F(Storage, DropTablespaceFailingPartWayLeavesEverythingAsItWas)
{
    // The owner needs a quota on the new tablespace before the row can be inserted. That row, 7,
    // later shows that the table came back with its contents and not just its definition. The
    // index belongs to a table in another tablespace, so it has to be dropped by itself.
    steps({
        {"CREATE TABLESPACE TS_ATOM DATAFILE '/u01/oradata/QSDEMO/ts_atom01.dbf' SIZE 10M", {}},
        {"CREATE TABLE TEASHOP.\"it's\" (A NUMBER) TABLESPACE TS_ATOM", {}},
        {"ALTER USER TEASHOP QUOTA UNLIMITED ON TS_ATOM", {}},
        {"INSERT INTO TEASHOP.\"it's\" VALUES (7)", {}},
        {"COMMIT", {}},
        {"CREATE TABLE TEASHOP.\"a b\" (A NUMBER) TABLESPACE TS_ATOM", {}},
        {"CREATE INDEX TEASHOP.\"ix a\" ON TEASHOP.TEA_SHOP (NAME) TABLESPACE TS_ATOM", {}},
    });
    const QString segments = "SELECT SEGMENT_NAME || ':' || SEGMENT_TYPE FROM DBA_SEGMENTS WHERE "
                             "TABLESPACE_NAME = 'TS_ATOM' ORDER BY 1";
    // This snapshot is what the state after the failure is compared with. It is asserted first,
    // because comparing two empty lists would prove nothing.
    const QStringList before = rows(*admin, segments);
    ASSERT_EQ(before, QStringList({"a b:TABLE", "it's:TABLE", "ix a:INDEX"}));
    // The first table is gone when the second one's DROP fails.
    sample::InjectedError injected;
    // The pattern names a DROP TABLE that the test never issues itself; it is meant for the one
    // that DROP TABLESPACE runs for this table.
    injected.pattern = QStringLiteral("DROP TABLE \"TEASHOP\".\"a b\"");
    // The code is given without its leading zero and appears as ORA-01114 in the message.
    injected.code = 1114;
    injected.text = QStringLiteral("IO error writing block to file 11 (block # 130)");
    database->injectError(injected);
    EXPECT_EQ(error(*admin, "DROP TABLESPACE TS_ATOM INCLUDING CONTENTS AND DATAFILES"),
              "ORA-01114: IO error writing block to file 11 (block # 130)");
    EXPECT_EQ(rows(*admin, segments), before);
    EXPECT_EQ(rows(*admin, "SELECT A FROM TEASHOP.\"it's\""), QStringList{"7"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = 'TS_ATOM'"),
              QStringList{"1"});
    // The table that was already dropped must not be left in the recycle bin either, as an
    // ordinary DROP TABLE would leave it.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_RECYCLEBIN WHERE TS_NAME = 'TS_ATOM'"),
              QStringList{"0"});
    // The same statement now succeeds, so the planted error strikes once, and the failed attempt
    // left nothing that blocks a second one.
    EXPECT_EQ(error(*admin, "DROP TABLESPACE TS_ATOM INCLUDING CONTENTS AND DATAFILES"), QString());
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME IN "
                           "('it''s', 'a b')"),
              QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_INDEXES WHERE INDEX_NAME = 'ix a'"), QStringList{"0"});
}

// Changes files through ALTER DATABASE and checks that the DBA views, the V$ views and the SYS
// base tables agree on each result.
TEST_F(Storage, InstanceFileViewsFollowAlterDatabase)
{
    // Units differ between the columns: NEXT 2M reads as 256 blocks, MAXSIZE 1G as 1073741824
    // bytes in DBA_DATA_FILES but as 131072 blocks in SYS.FILEXT$. Switching AUTOEXTEND off
    // removes the FILEXT$ row. Plain OFFLINE is refused, while OFFLINE FOR DROP works and can
    // still be undone by ONLINE. Naming a data file after TEMPFILE gives ORA-01516, as an unknown
    // file does.
    steps({
        {"CREATE TABLESPACE TS_V DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' SIZE 10M", {}},
        {"CREATE TEMPORARY TABLESPACE TS_VT TEMPFILE '/u01/oradata/QSDEMO/ts_vt01.dbf' SIZE 20M", {}},
        {"SELECT D.STATUS || ':' || D.ENABLED || ':' || D.BYTES || ':' || D.BLOCK_SIZE || ':' || T.NAME "
         "FROM V$DATAFILE D JOIN V$TABLESPACE T ON T.TS# = D.TS# WHERE D.NAME = "
         "'/u01/oradata/QSDEMO/ts_v01.dbf'",
         {"ONLINE:READ WRITE:10485760:8192:TS_V"}},
        {"SELECT STATUS FROM V$DATAFILE WHERE FILE# = 1", {"SYSTEM"}},
        {"SELECT ENABLED FROM V$DATAFILE WHERE NAME LIKE '%tea_archive01.dbf'", {"READ ONLY"}},
        {"SELECT STATUS || ':' || ENABLED || ':' || BYTES FROM V$TEMPFILE WHERE NAME = "
         "'/u01/oradata/QSDEMO/ts_vt01.dbf'",
         {"ONLINE:READ WRITE:20971520"}},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' RESIZE 30M", {}},
        {"ALTER DATABASE QSDEMO DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' AUTOEXTEND ON NEXT 2M MAXSIZE 1G",
         {}},
        {"SELECT BYTES || ':' || AUTOEXTENSIBLE || ':' || MAXBYTES || ':' || INCREMENT_BY FROM "
         "DBA_DATA_FILES "
         "WHERE TABLESPACE_NAME = 'TS_V'",
         {"31457280:YES:1073741824:256"}},
        {"SELECT BYTES FROM V$DATAFILE WHERE NAME = '/u01/oradata/QSDEMO/ts_v01.dbf'", {"31457280"}},
        {"SELECT F.MAXEXTEND || ':' || F.INC FROM SYS.FILEXT$ F, DBA_DATA_FILES D WHERE D.FILE_ID = F.FILE# "
         "AND D.TABLESPACE_NAME = 'TS_V'",
         {"131072:256"}},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' AUTOEXTEND OFF", {}},
        {"SELECT COUNT(*) FROM SYS.FILEXT$ F, DBA_DATA_FILES D WHERE D.FILE_ID = F.FILE# AND "
         "D.TABLESPACE_NAME = 'TS_V'",
         {"0"}},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' OFFLINE",
         {},
         "ORA-01145: offline immediate disallowed unless media recovery enabled"},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' OFFLINE FOR DROP", {}},
        {"SELECT STATUS || ':' || ENABLED FROM V$DATAFILE WHERE NAME = '/u01/oradata/QSDEMO/ts_v01.dbf'",
         {"OFFLINE:DISABLED"}},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' ONLINE", {}},
        {"SELECT STATUS || ':' || ENABLED FROM V$DATAFILE WHERE NAME = '/u01/oradata/QSDEMO/ts_v01.dbf'",
         {"ONLINE:READ WRITE"}},
        {"ALTER DATABASE TEMPFILE '/u01/oradata/QSDEMO/ts_vt01.dbf' RESIZE 50M", {}},
        {"ALTER DATABASE TEMPFILE '/u01/oradata/QSDEMO/ts_vt01.dbf' OFFLINE", {}},
        {"SELECT STATUS || ':' || BYTES FROM V$TEMPFILE WHERE NAME = '/u01/oradata/QSDEMO/ts_vt01.dbf'",
         {"OFFLINE:52428800"}},
        {"SELECT STATUS FROM DBA_TEMP_FILES WHERE TABLESPACE_NAME = 'TS_VT'", {"OFFLINE"}},
        {"ALTER DATABASE TEMPFILE '/u01/oradata/QSDEMO/ts_vt01.dbf' ONLINE", {}},
        {"SELECT STATUS FROM DBA_TEMP_FILES WHERE TABLESPACE_NAME = 'TS_VT'", {"ONLINE"}},
        {"SELECT TABLESPACE_NAME || ':' || BYTES_USED FROM V$TEMP_EXTENT_POOL WHERE TABLESPACE_NAME = "
         "'TS_VT'",
         {"TS_VT:0"}},
        {"ALTER DATABASE DATAFILE 1 OFFLINE FOR DROP", {}, "ORA-01541"},
        {"ALTER DATABASE DATAFILE '/no/such.dbf' RESIZE 1M",
         {},
         "ORA-01516: nonexistent log file, data file, or temporary file \"/no/such.dbf\""},
        {"ALTER DATABASE DATAFILE 999 ONLINE",
         {},
         "ORA-01516: nonexistent log file, data file, or temporary file \"999\""},
        {"ALTER DATABASE TEMPFILE '/u01/oradata/QSDEMO/ts_v01.dbf' ONLINE", {}, "ORA-01516"},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' RESIZE 512K",
         {},
         "ORA-03297: file contains used data beyond requested RESIZE value"},
        {"ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_v01.dbf' END BACKUP", {}, "ORA-03001"},
        {"SELECT TS.NAME || ':' || TS.ONLINE$ || ':' || TS.CONTENTS$ || ':' || TS.BLOCKSIZE FROM SYS.TS$ TS "
         "WHERE TS.NAME IN ('TS_VT', 'TEA_ARCHIVE') ORDER BY 1",
         {"TEA_ARCHIVE:4:0:8192", "TS_VT:1:1:8192"}},
        // The rollback segment editor's query: only online segments have statistics.
        {"SELECT R.SEGMENT_NAME || ':' || NVL(V.OPTSIZE, 0) || ':' || V.RSSIZE || ':' || V.STATUS FROM "
         "DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE R.SEGMENT_NAME IN ('SYSTEM', 'RBS_OLD') AND "
         "R.SEGMENT_ID = V.USN(+) ORDER BY 1",
         {"RBS_OLD:0::", "SYSTEM:0:114688:ONLINE"}},
    });
    EXPECT_EQ(error(*owner, "ALTER DATABASE DATAFILE 1 RESIZE 900M"), "ORA-01031: insufficient privileges");
}

// A table or index in an offline tablespace, or in an offline file, cannot be read or written
// (ORA-00376 naming its file) until the tablespace is online again; what lies elsewhere works.
TEST_F(Storage, AnOfflineTablespacesRowsCannotBeReadOrWritten)
{
    // The new tablespaces are not covered by the owner's existing quotas, so without these grants
    // the inserts into T_OFF and the index on T_IX would have no space to use.
    steps({
        {"CREATE TABLESPACE TS_OFF DATAFILE '/u01/oradata/QSDEMO/ts_off01.dbf' SIZE 10M", {}},
        {"CREATE TABLESPACE TS_OFFIX DATAFILE '/u01/oradata/QSDEMO/ts_offix01.dbf' SIZE 10M", {}},
        {"ALTER USER TEASHOP QUOTA UNLIMITED ON TS_OFF QUOTA UNLIMITED ON TS_OFFIX", {}},
    });
    // T_IX lies outside both tablespaces and just its index on V is in TS_OFFIX, which separates
    // the effect of an offline index from that of an offline table. The setup runs as owner and
    // stops at the first failure, since the cases below need all of it.
    for (const char* sql :
         {"CREATE TABLE T_OFF (ID NUMBER PRIMARY KEY, V VARCHAR2(10)) TABLESPACE TS_OFF",
          "INSERT INTO T_OFF VALUES (1, 'a')", "INSERT INTO T_OFF VALUES (2, 'b')",
          "CREATE VIEW V_OFF AS SELECT V FROM T_OFF",
          "CREATE TABLE T_IX (ID NUMBER, V VARCHAR2(10), W NUMBER)", "INSERT INTO T_IX VALUES (1, 'a', 0)",
          "CREATE INDEX T_IX_V ON T_IX (V) TABLESPACE TS_OFFIX", "COMMIT"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*owner, sql), QString());
    }
    // Builds the full two-line message for a file. In the query, arg() replaces the %1 and leaves
    // the percent sign before it, so ts_off01.dbf is looked up as LIKE '%ts_off01.dbf'. A lambda
    // that returns a value cannot use ASSERT, so a missing file is reported by EXPECT and value(0)
    // yields an empty number instead of failing on the index.
    const auto fileError = [&](const char* file) {
        const QString id =
            rows(*admin, QStringLiteral("SELECT FILE_ID FROM DBA_DATA_FILES WHERE FILE_NAME LIKE '%%1'")
                             .arg(QLatin1String(file)))
                .value(0);
        EXPECT_FALSE(id.isEmpty()) << file;
        return QStringLiteral("ORA-00376: file %1 cannot be read at this time\nORA-01110: data file %1: "
                              "'/u01/oradata/QSDEMO/%2'")
            .arg(id, QLatin1String(file));
    };
    const QString table = fileError("ts_off01.dbf");
    const QString index = fileError("ts_offix01.dbf");
    struct Case
    {
        const char* sql;
        QString offline; // the error while the tablespaces are offline; empty: it works
    };
    // The table is reached directly, through a view, by a join and in a subquery, and each way
    // must name its file. Updating W leaves the index on V alone and works, while updating V,
    // inserting or deleting must write the index and fails with the index's file.
    const Case cases[] = {
        {"SELECT ID, V FROM T_OFF ORDER BY ID", table},
        {"SELECT V FROM T_OFF WHERE ID = 2", table},
        {"SELECT COUNT(*) FROM T_OFF", table},
        {"SELECT V FROM V_OFF", table},
        {"SELECT I.V FROM T_IX I JOIN T_OFF O ON O.ID = I.ID", table},
        {"SELECT ID FROM T_IX WHERE ID IN (SELECT ID FROM T_OFF)", table},
        {"INSERT INTO T_OFF VALUES (3, 'c')", table},
        {"UPDATE T_OFF SET V = 'x' WHERE ID = 1", table},
        {"DELETE FROM T_OFF WHERE ID = 2", table},
        // The table is online, its index is not: reading works, maintaining the index does not.
        {"SELECT V FROM T_IX", {}},
        {"UPDATE T_IX SET W = W + 1", {}},
        {"UPDATE T_IX SET V = 'y'", index},
        {"INSERT INTO T_IX VALUES (2, 'b', 0)", index},
        {"DELETE FROM T_IX", index},
    };
    // Each statement ran once before, so a translation kept from then is not used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString());
    }
    // Undoes the writes of the first run. Otherwise the second successful run would insert ID 3
    // again and break the primary key, and the rows compared later would differ.
    exec(*owner, "ROLLBACK");
    const QStringList before = rows(*owner, "SELECT ID || V FROM T_OFF ORDER BY ID");
    EXPECT_EQ(before, QStringList({"1a", "2b"}));

    // Runs all the cases against the error each expects while offline. It is used twice, once for
    // offline tablespaces and once for offline files. The rollback is needed because the update of
    // W succeeds even then.
    const auto offline = [&](const char* what) {
        SCOPED_TRACE(what);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), c.offline);
        }
        exec(*owner, "ROLLBACK");
    };
    exec(*admin, "ALTER TABLESPACE TS_OFF OFFLINE");
    // NORMAL is written out here and left out on the line above, so both spellings are covered and
    // must have the same effect.
    exec(*admin, "ALTER TABLESPACE TS_OFFIX OFFLINE NORMAL");
    offline("tablespaces offline");
    // The rights are checked before the file: a user who may not see the table learns neither that
    // it exists nor that its file is offline.
    EXPECT_EQ(error(*reader, "SELECT * FROM TEASHOP.T_OFF"), "ORA-00942: table or view does not exist");

    exec(*admin, "ALTER TABLESPACE TS_OFF ONLINE");
    exec(*admin, "ALTER TABLESPACE TS_OFFIX ONLINE");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString());
    }
    exec(*owner, "ROLLBACK");
    // Being offline must not cost any rows, so the list read before is expected again.
    EXPECT_EQ(rows(*owner, "SELECT ID || V FROM T_OFF ORDER BY ID"), before);

    // The files alone offline: the same.
    exec(*admin, "ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_off01.dbf' OFFLINE FOR DROP");
    exec(*admin, "ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_offix01.dbf' OFFLINE FOR DROP");
    offline("files offline");
    exec(*admin, "ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_off01.dbf' ONLINE");
    exec(*admin, "ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_offix01.dbf' ONLINE");
    EXPECT_EQ(rows(*owner, "SELECT ID || V FROM T_OFF ORDER BY ID"), before);
    // Deleting from T_IX has to maintain its index, so this shows that the index file can be
    // written again too.
    EXPECT_EQ(error(*owner, "DELETE FROM T_IX"), QString());
}

// A file is resized only while it can be written: by its tablespace (bigfile) or by its name.
TEST_F(Storage, AnOfflineFileIsNotResized)
{
    // A bigfile tablespace can be resized by its own name, the smallfile one only through its
    // file, so one of each is needed to cover both statements.
    steps({{"CREATE BIGFILE TABLESPACE TS_BIGOFF DATAFILE '/u01/oradata/QSDEMO/ts_bigoff.dbf' SIZE 1G", {}},
           {"CREATE TABLESPACE TS_SMALLOFF DATAFILE '/u01/oradata/QSDEMO/ts_smalloff.dbf' SIZE 10M", {}}});
    // Looks the number up by tablespace, so the expected messages do not depend on which numbers
    // the new files were given.
    const auto fileId = [&](const char* tablespace) {
        return rows(*admin, QStringLiteral("SELECT FILE_ID FROM DBA_DATA_FILES WHERE TABLESPACE_NAME = '%1'")
                                .arg(QLatin1String(tablespace)))
            .value(0);
    };
    const QString big = QStringLiteral("ORA-00376: file %1 cannot be read at this time\nORA-01110: data file "
                                       "%1: '/u01/oradata/QSDEMO/ts_bigoff.dbf'")
                            .arg(fileId("TS_BIGOFF"));
    const QString small =
        QStringLiteral("ORA-00376: file %1 cannot be read at this time\nORA-01110: data file "
                       "%1: '/u01/oradata/QSDEMO/ts_smalloff.dbf'")
            .arg(fileId("TS_SMALLOFF"));
    exec(*admin, "ALTER TABLESPACE TS_BIGOFF OFFLINE");
    exec(*admin, "ALTER TABLESPACE TS_SMALLOFF OFFLINE");
    // The two ways to resize the same file must give the same error, whether it is addressed
    // through the tablespace or by its path.
    EXPECT_EQ(error(*admin, "ALTER TABLESPACE TS_BIGOFF RESIZE 2G"), big);
    EXPECT_EQ(error(*admin, "ALTER DATABASE DATAFILE '/u01/oradata/QSDEMO/ts_bigoff.dbf' RESIZE 2G"), big);
    // By number, the error still names the file.
    EXPECT_EQ(error(*admin, "ALTER DATABASE DATAFILE " + fileId("TS_SMALLOFF") + " RESIZE 20M"), small);
    // The refused statements must not have stored the new sizes: 10M and 1G are still there. The
    // sort is by number, so the smaller file comes first.
    EXPECT_EQ(rows(*admin, "SELECT BYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME IN ('TS_BIGOFF', "
                           "'TS_SMALLOFF') ORDER BY 1"),
              QStringList({"10485760", "1073741824"}));
    exec(*admin, "ALTER TABLESPACE TS_BIGOFF ONLINE");
    exec(*admin, "ALTER TABLESPACE TS_SMALLOFF ONLINE");
    EXPECT_EQ(error(*admin, "ALTER TABLESPACE TS_BIGOFF RESIZE 2G"), QString());
    EXPECT_EQ(error(*admin, "ALTER DATABASE DATAFILE " + fileId("TS_SMALLOFF") + " RESIZE 20M"), QString());
    // Once online, the same statements take effect: 20M is 20971520 and 2G is 2147483648.
    EXPECT_EQ(rows(*admin, "SELECT BYTES FROM DBA_DATA_FILES WHERE TABLESPACE_NAME IN ('TS_BIGOFF', "
                           "'TS_SMALLOFF') ORDER BY 1"),
              QStringList({"20971520", "2147483648"}));
}

TEST_F(Storage, QuotasShowInTheBaseTablesAndViews)
{
    // T1 has no rows but is already charged one 64 KB extent, 8 blocks. The 10M quota is 1280
    // blocks, and -1 stands for unlimited in both bytes and blocks.
    steps({
        {"CREATE USER U_TSQ IDENTIFIED BY u_tsq QUOTA 10M ON USERS QUOTA UNLIMITED ON TEA_DATA", {}},
        {"GRANT CREATE SESSION TO U_TSQ", {}},
        {"CREATE TABLE U_TSQ.T1 (A NUMBER) TABLESPACE USERS", {}},
        {"SELECT TABLESPACE_NAME || ':' || BYTES || ':' || MAX_BYTES || ':' || BLOCKS || ':' || MAX_BLOCKS "
         "FROM DBA_TS_QUOTAS WHERE USERNAME = 'U_TSQ' ORDER BY 1",
         {"TEA_DATA:0:-1:0:-1", "USERS:65536:10485760:8:1280"}},
    });
    // SYS.TSQ$ identifies users by number, so the name is resolved first and the number is put
    // into the query below.
    const QString id = rows(*admin, "SELECT USER_ID FROM DBA_USERS WHERE USERNAME = 'U_TSQ'").value(0);
    // The user editor's quota query.
    EXPECT_EQ(rows(*admin, "SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * TS.BLOCKSIZE / 1024), "
                           "Q.BLOCKS * TS.BLOCKSIZE / 1024 FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 "
                           "AND TS.TS# = Q.TS#(+) AND " +
                               id + " = Q.USER#(+) ORDER BY TS.NAME"),
              QStringList({"SYSAUX|<null>|<null>", "SYSTEM|<null>|<null>", "TEA_ARCHIVE|<null>|<null>",
                           "TEA_DATA|-1|0", "TEA_INDEX|<null>|<null>", "TEMP|<null>|<null>",
                           "UNDOTBS1|<null>|<null>", "USERS|10240|64"}));
    auto user = connect("U_TSQ");
    EXPECT_EQ(rows(*user, "SELECT TABLESPACE_NAME || ':' || MAX_BYTES FROM USER_TS_QUOTAS ORDER BY 1"),
              QStringList({"TEA_DATA:-1", "USERS:10485760"}));
    // Setting the quota to 0 must remove the row, even where it was unlimited, and the user's open
    // session sees that at once.
    exec(*admin, "ALTER USER U_TSQ QUOTA 0 ON TEA_DATA");
    EXPECT_EQ(rows(*user, "SELECT TABLESPACE_NAME FROM USER_TS_QUOTAS"), QStringList{"USERS"});
}

TEST_F(Storage, InstanceAndBaseTableViewsNeedTheDictionary)
{
    // Runs the same count as both users: the reader is told that the object does not exist, while
    // admin can read it. The list mixes V$ views, SYS tables and a DBA view, so one way of naming
    // an object cannot escape the rule.
    for (const char* view : {"V$DATAFILE", "V$TEMPFILE", "V$TABLESPACE", "V$ROLLSTAT", "V$TEMP_EXTENT_POOL",
                             "SYS.TS$", "SYS.TSQ$", "SYS.FILEXT$", "DBA_TS_QUOTAS"}) {
        SCOPED_TRACE(view);
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(view);
        EXPECT_EQ(error(*reader, sql), "ORA-00942: table or view does not exist");
        EXPECT_EQ(error(*admin, sql), QString());
    }
    // There are eight tablespaces but seven data files, because temporary files are listed in
    // V$TEMPFILE instead. Both counts follow the sample database's initial contents and change
    // with them.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$DATAFILE"), QStringList{"7"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$TABLESPACE"), QStringList{"8"});
    // The USER_ view shows a user's own quotas, so it stays readable without dictionary rights.
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM USER_TS_QUOTAS"), QString());
    // The version is changed last, because it alters which views exist: V$TEMPFILE disappears for
    // admin too, while V$TABLESPACE remains.
    database->setVersion(QStringLiteral("8.0.6.0.0"));
    EXPECT_EQ(error(*admin, "SELECT COUNT(*) FROM V$TEMPFILE"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*admin, "SELECT COUNT(*) FROM V$TABLESPACE"), QString());
}

// Checks which statistics each DBMS_STATS call sets or clears, for a table and its index
// separately, and that ANALYZE acts on the same columns.
TEST_F(Storage, DbmsStatsGathersAndDeletesAsAnalyzeDoes)
{
    // The result is ":-" without statistics, since a null row count adds nothing to the string,
    // and "3:A" once the three rows have been analyzed. The date itself varies, so just its
    // presence is shown.
    const char* const table = "SELECT NUM_ROWS || ':' || NVL2(LAST_ANALYZED, 'A', '-') FROM DBA_TABLES WHERE "
                              "OWNER = 'TEASHOP' AND TABLE_NAME = 'it''s'";
    const char* const index =
        "SELECT NUM_ROWS || ':' || NVL2(LAST_ANALYZED, 'A', '-') FROM DBA_INDEXES WHERE "
        "OWNER = 'TEASHOP' AND INDEX_NAME = 'ix a'";
    // Each call starts from a known state, so its own reach is visible. Gathering for the table
    // covers the index too, unless CASCADE is FALSE; gathering for the index leaves the table
    // alone. Names in the arguments follow SQL rules: 'teashop' and 'no_such' are taken as upper
    // case, while "it's" needs its double quotes. Wrong arguments or an unknown procedure give
    // ORA-06550, a missing object ORA-20000.
    steps({
        {"CREATE TABLE TEASHOP.\"it's\" (A NUMBER, B VARCHAR2(10))", {}},
        {"INSERT INTO TEASHOP.\"it's\" SELECT LEVEL, 'x' FROM DUAL CONNECT BY LEVEL <= 3", {}},
        {"COMMIT", {}},
        {"CREATE INDEX TEASHOP.\"ix a\" ON TEASHOP.\"it's\" (A)", {}},
        {table, {":-"}},
        {"BEGIN DBMS_STATS.GATHER_TABLE_STATS(OWNNAME => 'TEASHOP', TABNAME => '\"it''s\"'); END;", {}},
        {table, {"3:A"}},
        {index, {"3:A"}},
        {"BEGIN DBMS_STATS.DELETE_TABLE_STATS('teashop', '\"it''s\"'); END;", {}},
        {table, {":-"}},
        {index, {":-"}},
        {"BEGIN DBMS_STATS.GATHER_INDEX_STATS(ownname => 'TEASHOP', indname => '\"ix a\"'); END;", {}},
        {index, {"3:A"}},
        {table, {":-"}},
        {"BEGIN DBMS_STATS.DELETE_INDEX_STATS('TEASHOP', '\"ix a\"'); END;", {}},
        {index, {":-"}},
        {"BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', '\"it''s\"', CASCADE => FALSE); END;", {}},
        {table, {"3:A"}},
        {index, {":-"}},
        {"BEGIN SYS.DBMS_STATS.DELETE_SCHEMA_STATS('TEASHOP'); END;", {}},
        {table, {":-"}},
        {"BEGIN SYS.DBMS_STATS.GATHER_SCHEMA_STATS(OWNNAME => 'TEASHOP'); END;", {}},
        {table, {"3:A"}},
        {index, {"3:A"}},
        {"SELECT NVL2(LAST_ANALYZED, 'A', '-') FROM DBA_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = "
         "'TEA_CUSTOMER'",
         {"A"}},
        {"BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', 'NO_SUCH'); END;",
         {},
         "ORA-20000: Unable to analyze TABLE \"TEASHOP\".\"NO_SUCH\", insufficient privileges or does not "
         "exist"},
        {"BEGIN DBMS_STATS.DELETE_TABLE_STATS('TEASHOP', 'no_such'); END;",
         {},
         "ORA-20000: TABLE \"TEASHOP\".\"NO_SUCH\" does not exist or insufficient privileges"},
        {"BEGIN DBMS_STATS.GATHER_INDEX_STATS('TEASHOP', 'NO_SUCH'); END;",
         {},
         "ORA-20000: Unable to analyze INDEX \"TEASHOP\".\"NO_SUCH\""},
        {"BEGIN DBMS_STATS.GATHER_SCHEMA_STATS('NO_SUCH_USER'); END;",
         {},
         "ORA-20000: Schema \"NO_SUCH_USER\" does not exist or insufficient privileges"},
        {"BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP'); END;", {}, "ORA-06550"},
        {"BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', 'X', NO_SUCH_ARG => 1); END;", {}, "ORA-06550"},
        {"BEGIN DBMS_STATS.NO_SUCH_CALL('TEASHOP'); END;", {}, "ORA-06550"},
        // ANALYZE lists chained rows of a table into a table that is there.
        {"ANALYZE TABLE TEASHOP.\"it's\" LIST CHAINED ROWS INTO TEASHOP.CHAINED_ROWS", {}},
        {"ANALYZE TABLE TEASHOP.\"it's\" LIST CHAINED ROWS INTO TEASHOP.NO_SUCH",
         {},
         "ORA-00942: table or view does not exist"},
        {"ANALYZE TABLE TEASHOP.\"it's\" DELETE STATISTICS", {}},
        {table, {":-"}},
        {"ANALYZE TABLE TEASHOP.\"it's\" ESTIMATE STATISTICS SAMPLE 10 PERCENT", {}},
        {table, {"3:A"}},
    });
    // Another's table needs ANALYZE ANY.
    EXPECT_TRUE(error(*reader, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', 'TEA_SHOP'); END;")
                    .startsWith("ORA-20000: Unable to analyze TABLE \"TEASHOP\".\"TEA_SHOP\""));
    // The same missing right gives a different error here: ANALYZE reports insufficient
    // privileges, while the package wraps it in its own ORA-20000 text.
    EXPECT_EQ(error(*reader, "ANALYZE TABLE TEASHOP.TEA_SHOP COMPUTE STATISTICS"),
              "ORA-01031: insufficient privileges");
    exec(*admin, "CREATE USER U_AN IDENTIFIED BY u_an");
    exec(*admin, "GRANT CREATE SESSION, ANALYZE ANY TO U_AN");
    auto analyst = connect("U_AN");
    // ANALYZE ANY is enough for both ways. The user was granted no right on the table itself.
    EXPECT_EQ(error(*analyst, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', 'TEA_SHOP'); END;"), QString());
    EXPECT_EQ(error(*analyst, "ANALYZE TABLE TEASHOP.TEA_SHOP DELETE STATISTICS"), QString());
}

TEST_F(Storage, DbmsStatsTakesHostileTableNames)
{
    for (const HostileName& h : kHostileNames) {
        // The list also holds names meant for other kinds of objects, and table statistics can be
        // gathered for tables alone.
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        ASSERT_EQ(error(*admin, HostileCreateStatement(h, QStringLiteral("TEASHOP"))), QString());
        // The name is quoted twice: double quotes keep its case and special characters, and
        // doubled apostrophes let it stand in a string literal. For it's the argument becomes
        // '"it''s"'.
        QString literal = "\"" + h.name() + "\"";
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        EXPECT_EQ(error(*admin, "BEGIN DBMS_STATS.GATHER_TABLE_STATS('TEASHOP', '" + literal + "'); END;"),
                  QString());
        // The dictionary stores the bare name, so this copy has its apostrophes doubled but no
        // double quotes around it.
        QString name = h.name();
        name.replace(QLatin1Char('\''), QLatin1String("''"));
        // The new table is empty, and "0:A" shows that it was analyzed all the same: zero rows is
        // a result, unlike the null of a table without statistics.
        EXPECT_EQ(
            rows(*admin, "SELECT NUM_ROWS || ':' || NVL2(LAST_ANALYZED, 'A', '-') FROM DBA_TABLES WHERE "
                         "OWNER = 'TEASHOP' AND TABLE_NAME = '" +
                             name + "'"),
            QStringList{"0:A"});
        EXPECT_EQ(error(*admin, "BEGIN DBMS_STATS.DELETE_TABLE_STATS('TEASHOP', '" + literal + "'); END;"),
                  QString());
    }
}

// Rollback segments must appear in DBA_SEGMENTS as well as in their own view. RBS_OLD is offline
// and has no V$ROLLSTAT row, so the outer join keeps it in the list and NVL shows its high-water
// size as 0.
TEST_F(Storage, RollbackSegmentsAreSegments)
{
    // The storage window's rollback segment list.
    EXPECT_EQ(
        rows(*admin, "SELECT A.SEGMENT_NAME, A.OWNER, A.TABLESPACE_NAME, B.BYTES, NVL(C.HWMSIZE, 0), "
                     "A.STATUS FROM DBA_ROLLBACK_SEGS A, DBA_SEGMENTS B, V$ROLLSTAT C WHERE "
                     "A.SEGMENT_NAME = B.SEGMENT_NAME AND B.SEGMENT_TYPE = 'ROLLBACK' AND "
                     "A.SEGMENT_ID = C.USN(+) ORDER BY 1"),
        QStringList({"RBS_OLD|SYS|SYSTEM|2097152|0|OFFLINE", "SYSTEM|SYS|SYSTEM|131072|114688|ONLINE"}));
    // Automatic undo segments are listed under their own segment type, so they stay out of the
    // ROLLBACK list above.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_SEGMENTS WHERE SEGMENT_TYPE = 'TYPE2 UNDO' AND "
                           "TABLESPACE_NAME = 'UNDOTBS1'"),
              QStringList{"10"});
}

// Sets the optimal size at creation and by ALTER, and reads it back from V$ROLLSTAT, which has a
// row for the segment only while it is online.
TEST_F(Storage, TheOptimalSizeOfAnOnlineRollbackSegmentShowsInRollstat)
{
    sample::Knobs knobs = database->knobs();
    knobs.undoManagement = QStringLiteral("MANUAL");
    database->setKnobs(knobs);
    // NVL gives 0 both for a segment without a V$ROLLSTAT row and for one without an optimal size,
    // so a 0 means "none set" only when the segment is online.
    const char* const optimal = "SELECT NVL(V.OPTSIZE, 0) FROM DBA_ROLLBACK_SEGS R, V$ROLLSTAT V WHERE "
                                "R.SEGMENT_NAME = 'RBS_OPT' AND R.SEGMENT_ID = V.USN(+)";
    // Setting 4M together with NEXT must show as 4194304, and OPTIMAL NULL must clear it. The size
    // is then set to 2M just before the drop, so that a value left behind would show as 2097152 in
    // the new segment of the same name instead of the expected 0.
    steps({
        {"CREATE ROLLBACK SEGMENT RBS_OPT TABLESPACE USERS STORAGE (INITIAL 64K OPTIMAL 1M)", {}},
        {optimal, {"0"}}, // offline: no V$ROLLSTAT row
        {"ALTER ROLLBACK SEGMENT RBS_OPT ONLINE", {}},
        {optimal, {"1048576"}},
        {"ALTER ROLLBACK SEGMENT RBS_OPT STORAGE ( NEXT 128K OPTIMAL 4M)", {}},
        {optimal, {"4194304"}},
        {"ALTER ROLLBACK SEGMENT RBS_OPT STORAGE( OPTIMAL NULL)", {}},
        {optimal, {"0"}},
        {"ALTER ROLLBACK SEGMENT RBS_OPT STORAGE(OPTIMAL 2M)", {}},
        {"ALTER ROLLBACK SEGMENT RBS_OPT OFFLINE", {}},
        {"DROP ROLLBACK SEGMENT RBS_OPT", {}},
        {"CREATE ROLLBACK SEGMENT RBS_OPT TABLESPACE USERS", {}},
        {"ALTER ROLLBACK SEGMENT RBS_OPT ONLINE", {}},
        {optimal, {"0"}}, // the dropped segment's optimal size went with it
    });
}
