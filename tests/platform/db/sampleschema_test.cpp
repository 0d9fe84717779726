// Synonyms in queries, and the dictionary of directories, types, partitioned tables,
// profiles, rollback segments and the tablespaces a user may use.

#include "sampletestenv.h"

#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

using namespace dbtest;

namespace {

// Runs SQL as several users of the sample database and compares the outcome, rows with their
// columns joined by a bar or an error text, with what Oracle answers. Calls to rows, exec and
// error without a session run as SCOTT; reader, owner and admin are sessions with other rights, so
// one query is often repeated under different users. The sessions share the database object and
// with it the catalog and the simulated version, so a test that lowers the version sets it back to
// 19 before it goes on. Rows that no statement can write go through catalog(), which bypasses the
// Oracle SQL layer.
class Schema : public SeedUsersFixture
{
protected:
    // Catalog rows that no statement of this stage writes (types, partitioned tables),
    // written as the DDL that makes them will write them.
    void catalog(const QString& sql)
    {
        // A separate SYS logon, used only for its SQLite connection. The session is local, so it
        // ends with this call and leaves the fixture's sessions alone.
        sample::LogonInfo sys;
        sys.userName = QStringLiteral("SYS");
        sys.dba = true;
        sample::SampleSession session(database, sys);
        char* message = nullptr;
        // sqlite3_exec runs every statement of a semicolon-separated string, which lets a caller
        // insert related rows in one call. The text is SQLite's SQL and names the catalog tables
        // directly. A failed ASSERT_EQ returns from this helper only, so the calling test still
        // runs on.
        ASSERT_EQ(sqlite3_exec(session.connection(), sql.toUtf8().constData(), nullptr, nullptr, &message),
                  SQLITE_OK)
            << (message ? message : "");
        // The rows were written past the sessions' own SQL, so the database is told of the change,
        // and only once the rows are in place.
        database->catalogChanged();
    }
};

} // namespace

// Expected values mostly come from the owner's query on the real table, so these checks do not
// depend on the seed's row counts.
TEST_F(Schema, SynonymsInFromReadTheirTargets)
{
    // TEAREAD's private synonyms and the public one, each over a table it may read.
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM TEA_PRODUCT"),
              rows(*owner, "SELECT COUNT(*) FROM TEA_PRODUCT"));
    EXPECT_EQ(rows(*reader, "SELECT NAME FROM TEA_SHOP WHERE SHOP_CODE = 'S001'"),
              rows(*owner, "SELECT NAME FROM TEA_SHOP WHERE SHOP_CODE = 'S001'"));
    // The column is qualified with the synonym's name, which has to work as a table name in the
    // select list as well.
    EXPECT_EQ(rows(*reader, "SELECT TEA_CATEGORY.NAME FROM TEA_CATEGORY WHERE CATEGORY_ID = 1"),
              QStringList{QStringLiteral("緑茶")});
    // A synonym over a view, the synonym qualified with its schema, and a join under an alias.
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM TEAREAD.TEA_PRODUCT_V"),
              rows(*owner, "SELECT COUNT(*) FROM TEA_PRODUCT_V"));
    // The count equals that of the products alone only if each product finds exactly one category,
    // so a row lost or doubled by the join would show.
    EXPECT_EQ(rows(*reader,
                   "SELECT COUNT(*) FROM TEA_PRODUCT P JOIN TEA_CATEGORY C ON C.CATEGORY_ID = P.CATEGORY_ID"),
              rows(*owner, "SELECT COUNT(*) FROM TEA_PRODUCT"));
    // Another user reaches the public synonym, not TEAREAD's private ones.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TEA_CATEGORY"), QStringList{"8"});
    // SCOTT gets the text for a missing table, so the error does not tell him that another user
    // has a synonym of this name.
    EXPECT_EQ(error("SELECT COUNT(*) FROM TEA_PRODUCT"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error("SELECT COUNT(*) FROM TEAREAD.TEA_PRODUCT"), "ORA-00942: table or view does not exist");
    // V$ views are public synonyms of SYS.V_$ views.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM SYS.V_$INSTANCE"), QStringList{"1"});
    // The reader may use this SYS view but not V_$INSTANCE, checked below, so access is decided
    // for each view and not for the schema as a whole.
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM SYS.V_$NLS_PARAMETERS"),
              rows(*reader, "SELECT COUNT(*) FROM V$NLS_PARAMETERS"));
    // The public synonym is V$INSTANCE. The name with the underscore belongs to the SYS view and
    // needs its schema, even for a session that may read it.
    EXPECT_EQ(error(*admin, "SELECT COUNT(*) FROM V_$INSTANCE"), "ORA-00942: table or view does not exist");
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM SYS.V_$INSTANCE"),
              "ORA-00942: table or view does not exist");
    // The column list follows the target.
    EXPECT_TRUE(error(*reader, "SELECT NOPE FROM TEA_SHOP").startsWith("ORA-00904"));
}

// Covers how a synonym is resolved step by step, and which error each kind of broken chain ends
// in.
TEST_F(Schema, SynonymErrorsFollowOracle)
{
    exec("CREATE TABLE T1 (A NUMBER)");
    exec("INSERT INTO T1 VALUES (1)");
    // Committed so that the ROLLBACK below takes back only the second row.
    exec("COMMIT");
    exec("CREATE SYNONYM S1 FOR T1");
    // A chain of two: S2 leads to S1, and S1 to T1. The checks read through S2 and write through
    // S1, so both must arrive at the same table.
    exec("CREATE SYNONYM S2 FOR S1");
    EXPECT_EQ(rows("SELECT A FROM S2"), QStringList{"1"});
    // DML goes through a synonym too.
    EXPECT_EQ(exec("INSERT INTO S1 VALUES (2)"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM S2"), QStringList{"2"});
    // Takes back the row with 2, leaving T1 with its committed row, before more DDL follows.
    exec("ROLLBACK");

    struct Case
    {
        const char* sql;
        const char* expected;
    };
    // Creating a synonym does not check its target. That is what allows GONE to name a missing
    // table and LOOP_A to name LOOP_B before it exists; the errors come when the synonym is used.
    exec("CREATE SYNONYM GONE FOR NO_SUCH_TABLE");
    exec("CREATE SYNONYM LOOP_A FOR LOOP_B");
    exec("CREATE SYNONYM LOOP_B FOR LOOP_A");
    // FAR names a link that does not exist, which gives ORA-02019. NEAR_T names one that does, so
    // its lookup gets further and fails on the connect string NEARDB with ORA-12154.
    exec("CREATE SYNONYM FAR FOR EMP@NO_SUCH_LINK");
    // The link's name has two parts. The DUAL@NEAR case gives only the first and still gets
    // ORA-12154, not ORA-02019, so the short form finds this link.
    exec("CREATE DATABASE LINK NEAR.LINK CONNECT TO X IDENTIFIED BY y USING 'NEARDB'");
    exec("CREATE SYNONYM NEAR_T FOR EMP@NEAR.LINK");
    exec("CREATE SYNONYM OTHER_T FOR TEASHOP.TEA_ORDER");
    const Case cases[] = {
        {"SELECT * FROM GONE", "ORA-00980: synonym translation is no longer valid"},
        {"SELECT * FROM LOOP_A", "ORA-01775: looping chain of synonyms"},
        {"SELECT * FROM FAR", "ORA-02019: connection description for remote database not found"},
        {"SELECT * FROM NEAR_T", "ORA-12154: TNS:could not resolve the connect identifier specified"},
        {"SELECT COUNT(*) FROM DUAL@NEAR",
         "ORA-12154: TNS:could not resolve the connect identifier specified"},
        // No privilege on the target: the object stays hidden.
        {"SELECT * FROM OTHER_T", "ORA-00942: table or view does not exist"},
    };
    // The statement is added to the message, as a failure in the loop would otherwise not tell
    // which case it was.
    for (const Case& c : cases)
        EXPECT_EQ(error(QString::fromLatin1(c.sql)), QString::fromLatin1(c.expected)) << c.sql;

    // Dropping the table leaves the synonym pointing nowhere.
    exec("DROP TABLE T1 PURGE");
    // S1 still exists here. The break is at the end of the chain, yet the error is the same as for
    // GONE, which points at nothing directly.
    EXPECT_EQ(error("SELECT * FROM S2"), "ORA-00980: synonym translation is no longer valid");
    // An object of the schema comes before a public synonym of the same name.
    exec("CREATE TABLE TEA_CATEGORY (X NUMBER)");
    // The new table is empty, so 0 shows that it was read; the public synonym would have given 8.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TEA_CATEGORY"), QStringList{"0"});
}

TEST_F(Schema, DirectoriesAndTheirGrants)
{
    // The seed's directories: all for a DBA, granted ones (directly or by role) otherwise.
    EXPECT_EQ(rows(*admin, "SELECT OWNER, DIRECTORY_NAME, DIRECTORY_PATH FROM DBA_DIRECTORIES ORDER BY 2"),
              (QStringList{"SYS|DATA_PUMP_DIR|/u01/app/oracle/admin/QSDEMO/dpdump/",
                           "SYS|TEA_EXPORT_DIR|/u01/app/oracle/tea_export"}));
    // The same two directories seen by three users: TEASHOP gets both, TEAREAD only the one its
    // reader role has READ on, and SCOTT, with no grant, an empty list instead of an error.
    EXPECT_EQ(rows(*owner, "SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"),
              (QStringList{"DATA_PUMP_DIR", "TEA_EXPORT_DIR"}));
    EXPECT_EQ(rows(*reader, "SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES ORDER BY 1"),
              QStringList{"TEA_EXPORT_DIR"});
    EXPECT_TRUE(rows("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES").isEmpty());
    // The privilege probe: a plain user cannot read DBA_DIRECTORIES.
    EXPECT_EQ(error(*owner, "SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES"),
              "ORA-00942: table or view does not exist");
    // Grants on directories are listed in the same view as those on tables, and the TYPE column
    // tells them apart.
    EXPECT_EQ(
        rows(*admin, "SELECT GRANTEE, PRIVILEGE, TYPE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'TEA_EXPORT_DIR' "
                     "ORDER BY 1, 2"),
        (QStringList{"TEASHOP|READ|DIRECTORY", "TEASHOP|WRITE|DIRECTORY", "TEASHOP_READER|READ|DIRECTORY"}));
    EXPECT_EQ(rows(*admin, "SELECT OWNER, OBJECT_TYPE FROM DBA_OBJECTS WHERE OBJECT_NAME = 'DATA_PUMP_DIR'"),
              QStringList{"SYS|DIRECTORY"});
    // ORIGIN_CON_ID from 12.1 only.
    database->setVersion("11.2.0.4.0");
    // The admin session was opened before the version changed, so the columns of a view follow the
    // version at the time of the query, not at logon.
    EXPECT_TRUE(error(*admin, "SELECT ORIGIN_CON_ID FROM DBA_DIRECTORIES").startsWith("ORA-00904"));
    database->setVersion("19.0.0.0.0");
    EXPECT_EQ(rows(*admin, "SELECT DISTINCT ORIGIN_CON_ID FROM DBA_DIRECTORIES"), QStringList{"0"});

    // CREATE, OR REPLACE, GRANT, REVOKE and DROP, read back through the views.
    EXPECT_EQ(error("CREATE DIRECTORY SCOTT_DIR AS '/tmp/scott'"), "ORA-01031: insufficient privileges");
    // Logs on as ADMIN because the grants checked below are recorded under the creator's name.
    auto sysadmin = connect("ADMIN");
    exec(*sysadmin, "CREATE DIRECTORY SCOTT_DIR AS '/tmp/scott'");
    EXPECT_EQ(error(*sysadmin, "CREATE DIRECTORY SCOTT_DIR AS '/tmp/other'"),
              "ORA-00955: name is already used by an existing object");
    // The path refused just above is accepted with OR REPLACE. SCOTT's query below reads
    // /tmp/other, which proves that the path was really changed.
    exec(*sysadmin, "CREATE OR REPLACE DIRECTORY SCOTT_DIR AS '/tmp/other'");
    // The creator holds READ and WRITE with the grant option.
    EXPECT_EQ(rows(*admin, "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE TABLE_NAME = "
                           "'SCOTT_DIR' ORDER BY 2"),
              (QStringList{"ADMIN|READ|YES", "ADMIN|WRITE|YES"}));
    // A grant on an object works in sessions already open: SCOTT sees the directory in his next
    // query, and after the REVOKE it is gone again without a new logon.
    exec(*sysadmin, "GRANT READ ON DIRECTORY SCOTT_DIR TO SCOTT");
    EXPECT_EQ(rows("SELECT DIRECTORY_NAME, DIRECTORY_PATH FROM ALL_DIRECTORIES"),
              QStringList{"SCOTT_DIR|/tmp/other"});
    // Directories have their own privileges, so a valid table privilege such as SELECT is refused
    // with an error of its own.
    EXPECT_EQ(error(*sysadmin, "GRANT SELECT ON DIRECTORY SCOTT_DIR TO SCOTT"),
              "ORA-22928: invalid privilege on directories");
    EXPECT_EQ(error(*sysadmin, "GRANT READ ON DIRECTORY NO_SUCH_DIR TO SCOTT"),
              "ORA-00942: table or view does not exist");
    exec(*sysadmin, "REVOKE READ ON DIRECTORY SCOTT_DIR FROM SCOTT");
    EXPECT_TRUE(rows("SELECT DIRECTORY_NAME FROM ALL_DIRECTORIES").isEmpty());
    exec(*sysadmin, "DROP DIRECTORY SCOTT_DIR");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = 'SCOTT_DIR'"),
              QStringList{"0"});
    // DROP must also remove the creator's READ and WRITE rows, which the REVOKE from SCOTT did not
    // touch.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'SCOTT_DIR'"),
              QStringList{"0"});
    EXPECT_EQ(error(*sysadmin, "DROP DIRECTORY SCOTT_DIR"), "ORA-04043: object SCOTT_DIR does not exist");
}

TEST_F(Schema, TypesListPredefinedAndUserTypes)
{
    // The data-type list asks for user types only: the seed's.
    EXPECT_EQ(rows(*owner, "SELECT OWNER, TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED='NO' ORDER BY 2"),
              (QStringList{"TEASHOP|TEA_CODE_VA", "TEASHOP|TEA_FLAVOR_T", "TEASHOP|TEA_NUM_TAB"}));
    // Predefined types belong to no schema: their OWNER is null, which rows() prints as <null>.
    EXPECT_EQ(rows(*owner, "SELECT OWNER, TYPE_NAME, TYPECODE, ATTRIBUTES FROM ALL_TYPES WHERE TYPE_NAME IN "
                           "('NUMBER', 'VARCHAR2') "
                           "ORDER BY 2"),
              (QStringList{"<null>|NUMBER|NUMBER|0", "<null>|VARCHAR2|VARCHAR2|0"}));
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM ALL_TYPES WHERE TYPE_NAME = 'BINARY_DOUBLE'"),
              QStringList{"1"});
    // BINARY_DOUBLE came with Oracle 10, so the list of predefined types has to shrink when the
    // version is 9.2.
    database->setVersion("9.2.0.8.0");
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM ALL_TYPES WHERE TYPE_NAME = 'BINARY_DOUBLE'"),
              QStringList{"0"});
    database->setVersion("19.0.0.0.0");

    // User types: own, granted, and all for a DBA; USER_TYPES without the predefined ones.
    exec("CREATE TYPE POINT_T");
    // The grant goes to a role, not to TEAREAD itself. The reader's open session already has that
    // role, so the type shows up for it without a new logon.
    exec(*owner, "GRANT EXECUTE ON TEA_FLAVOR_T TO TEASHOP_READER");
    // Only the object type has attributes and methods, 3 and 1 here, and is not final. The two
    // collections report 0 for both and count as final.
    EXPECT_EQ(rows(*owner, "SELECT OWNER, TYPE_NAME, TYPECODE, ATTRIBUTES, METHODS, FINAL FROM ALL_TYPES "
                           "WHERE PREDEFINED = 'NO' "
                           "ORDER BY 2"),
              (QStringList{"TEASHOP|TEA_CODE_VA|COLLECTION|0|0|YES", "TEASHOP|TEA_FLAVOR_T|OBJECT|3|1|NO",
                           "TEASHOP|TEA_NUM_TAB|COLLECTION|0|0|YES"}));
    EXPECT_EQ(rows(*reader, "SELECT OWNER || '.' || TYPE_NAME FROM ALL_TYPES WHERE PREDEFINED = 'NO'"),
              QStringList{"TEASHOP.TEA_FLAVOR_T"});
    // Four are the seed's three types plus SCOTT's POINT_T, which was created without a definition
    // and is listed all the same.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM ALL_TYPES WHERE PREDEFINED = 'NO'"), QStringList{"4"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TYPES WHERE OWNER = 'SCOTT'"), QStringList{"1"});
    // A type without its definition is only declared.
    EXPECT_EQ(rows("SELECT TYPE_NAME, TYPECODE, PREDEFINED, INCOMPLETE FROM USER_TYPES"),
              QStringList{"POINT_T|OBJECT|NO|YES"});
    // DISTINCT folds TEASHOP's types into one row, so a single NO means that each of them is
    // complete.
    EXPECT_EQ(rows(*owner, "SELECT DISTINCT INCOMPLETE FROM USER_TYPES"), QStringList{"NO"});
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_TYPES"), "ORA-00942: table or view does not exist");
}

TEST_F(Schema, PartitionedTablesCountTheirPartitions)
{
    // The seed's own partitioned tables.
    EXPECT_EQ(rows(*owner, "SELECT TABLE_NAME FROM USER_PART_TABLES ORDER BY 1"),
              (QStringList{"TEA_PRICE_HISTORY", "TEA_SALES"}));
    exec("CREATE TABLE SALES (Y NUMBER(4), AMOUNT NUMBER)");
    // The object number links all catalog rows inserted below. value(0) gives an empty string if
    // there is no row, and the ASSERT then stops the test before that ends up in the SQL.
    const QString id =
        rows(*admin, "SELECT OBJECT_ID FROM DBA_OBJECTS WHERE OWNER = 'SCOTT' AND OBJECT_NAME = 'SALES'")
            .value(0);
    ASSERT_FALSE(id.isEmpty());
    // One arg() call fills every %1, and SQLite does the additions. With an id of 500, P2025
    // becomes 501, PMAX 502 and the subpartition 503. Each SYS$PART row names the table as its
    // base; PARENT_NAME is NULL for a partition and holds P2025 for the subpartition, which tells
    // the two levels apart.
    catalog(QStringLiteral(
                "INSERT INTO \"SYS$PARTTAB\"(OBJ_ID, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, "
                "SUBPARTITIONING_KEY_COUNT, "
                "DEF_SUBPARTITION_COUNT) VALUES (%1, 'RANGE', 'HASH', 1, 4);"
                "INSERT INTO \"SYS$OBJ\"(OBJ_ID, OWNER, NAME, SUBNAME, TYPE) VALUES "
                "(%1 + 1, 'SCOTT', 'SALES', 'P2025', 'TABLE PARTITION'), (%1 + 2, 'SCOTT', 'SALES', 'PMAX', "
                "'TABLE PARTITION'),"
                "(%1 + 3, 'SCOTT', 'SALES', 'SYS_SUBP1', 'TABLE SUBPARTITION');"
                "INSERT INTO \"SYS$PART\"(OBJ_ID, BASE_OBJ_ID, PARENT_NAME, POSITION, HIGH_VALUE) VALUES "
                "(%1 + 1, %1, NULL, 1, '2026'), (%1 + 2, %1, NULL, 2, 'MAXVALUE'), (%1 + 3, %1, 'P2025', 1, "
                "NULL);")
                .arg(id));
    // PARTITION_COUNT is 2, for P2025 and PMAX: the subpartition also has the table as its base
    // but must not be counted. The 4 is the stored default, not a count of rows. The key count of
    // 1 and the status VALID were not inserted above, so they do not come from the test's values.
    EXPECT_EQ(rows("SELECT TABLE_NAME, PARTITIONING_TYPE, SUBPARTITIONING_TYPE, PARTITION_COUNT, "
                   "DEF_SUBPARTITION_COUNT, "
                   "PARTITIONING_KEY_COUNT, STATUS FROM USER_PART_TABLES"),
              QStringList{"SALES|RANGE|HASH|2|4|1|VALID"});
    EXPECT_EQ(
        rows(*admin,
             "SELECT OWNER, TABLE_NAME, DEF_TABLESPACE_NAME FROM ALL_PART_TABLES WHERE OWNER = 'SCOTT'"),
        QStringList{"SCOTT|SALES|USERS"});
    // ALL_ views leave out tables the user has no right to, so TEASHOP sees nothing of SCOTT's.
    EXPECT_TRUE(rows(*owner, "SELECT TABLE_NAME FROM ALL_PART_TABLES WHERE OWNER = 'SCOTT'").isEmpty());
    // A local index's subpartition.
    exec("CREATE INDEX SALES_Y_IX ON SALES (Y)");
    const QString index =
        rows("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = 'SALES_Y_IX'").value(0);
    // The index is an ordinary one, and only a subpartition is added to it. The view takes the
    // index name from NAME, the subpartition from SUBNAME and the partition from PARENT_NAME, so
    // no row for the index partition P2025 is needed.
    catalog(
        QStringLiteral(
            "INSERT INTO \"SYS$OBJ\"(OBJ_ID, OWNER, NAME, SUBNAME, TYPE, NAMESPACE) VALUES "
            "(%1 + 10, 'SCOTT', 'SALES_Y_IX', 'SYS_SUBP9', 'INDEX SUBPARTITION', 4);"
            "INSERT INTO \"SYS$PART\"(OBJ_ID, BASE_OBJ_ID, PARENT_NAME, POSITION, TABLESPACE_NAME) VALUES "
            "(%1 + 10, %1, 'P2025', 1, 'USERS');")
            .arg(index));
    EXPECT_EQ(rows("SELECT INDEX_NAME, PARTITION_NAME, SUBPARTITION_NAME, SUBPARTITION_POSITION, STATUS, "
                   "TABLESPACE_NAME "
                   "FROM USER_IND_SUBPARTITIONS"),
              QStringList{"SALES_Y_IX|P2025|SYS_SUBP9|1|USABLE|USERS"});
    // SUBPARTITIONING_TYPE from 9.2.
    database->setVersion("9.0.1.4.0");
    EXPECT_TRUE(error("SELECT SUBPARTITIONING_TYPE FROM USER_PART_TABLES").startsWith("ORA-00904"));
    database->setVersion("19.0.0.0.0");
    // Dropping the table takes its partitioning rows along.
    exec("DROP TABLE SALES PURGE");
    // Asked as admin through the DBA_ view, so that a row left behind could not be hidden by
    // missing rights.
    EXPECT_TRUE(rows(*admin, "SELECT TABLE_NAME FROM DBA_PART_TABLES WHERE OWNER = 'SCOTT'").isEmpty());
}

TEST_F(Schema, ProfilesListAllSixteenResources)
{
    EXPECT_EQ(rows(*admin, "SELECT DISTINCT PROFILE FROM DBA_PROFILES ORDER BY 1"),
              (QStringList{"DEFAULT", "TEA_STAFF"}));
    // The plain and the distinct count agree, so no resource is listed twice for a profile.
    // TEA_STAFF has all 16 too, although it sets only a few itself.
    EXPECT_EQ(rows(*admin, "SELECT PROFILE, COUNT(*), COUNT(DISTINCT RESOURCE_NAME) FROM DBA_PROFILES GROUP "
                           "BY PROFILE ORDER BY 1"),
              (QStringList{"DEFAULT|16|16", "TEA_STAFF|16|16"}));
    // The two kinds add up to the 16 resources: 9 + 7.
    EXPECT_EQ(rows(*admin, "SELECT RESOURCE_TYPE, COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' GROUP "
                           "BY RESOURCE_TYPE ORDER BY 1"),
              (QStringList{"KERNEL|9", "PASSWORD|7"}));
    // The seed's staff profile sets four limits; the others come from DEFAULT.
    EXPECT_EQ(rows(*admin, "SELECT RESOURCE_NAME, LIMIT FROM DBA_PROFILES WHERE PROFILE = 'TEA_STAFF' AND "
                           "LIMIT <> 'DEFAULT' "
                           "ORDER BY 1"),
              (QStringList{"FAILED_LOGIN_ATTEMPTS|5", "IDLE_TIME|30", "PASSWORD_LIFE_TIME|90",
                           "SESSIONS_PER_USER|3"}));
    // The order is by resource name: CPU_PER_CALL is UNLIMITED, FAILED_LOGIN_ATTEMPTS is 10 and
    // PASSWORD_VERIFY_FUNCTION is NULL. That last one is the word NULL as text; a real null would
    // print as <null>.
    EXPECT_EQ(
        rows(*admin,
             "SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' AND RESOURCE_NAME IN "
             "('FAILED_LOGIN_ATTEMPTS', 'CPU_PER_CALL', 'PASSWORD_VERIFY_FUNCTION') ORDER BY RESOURCE_NAME"),
        (QStringList{"UNLIMITED", "10", "NULL"}));
    EXPECT_EQ(rows(*admin, "SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'OLD_CLERK'"),
              QStringList{"TEA_STAFF"});
    auto sysadmin = connect("ADMIN");
    // The refused statement must not leave a user behind, or the CREATE USER with the same name
    // below would fail.
    EXPECT_EQ(error(*sysadmin, "CREATE USER CLERK IDENTIFIED BY clerk PROFILE NO_SUCH"),
              "ORA-02380: profile NO_SUCH does not exist");
    exec(*sysadmin, "CREATE USER CLERK IDENTIFIED BY clerk PROFILE TEA_STAFF");
    EXPECT_EQ(rows(*admin, "SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'CLERK'"),
              QStringList{"TEA_STAFF"});
    EXPECT_EQ(error(*owner, "SELECT DISTINCT PROFILE FROM DBA_PROFILES"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Schema, RollbackSegmentsOfTheSeed)
{
    // An underscore in LIKE matches any character, so it is escaped. The backslash is doubled for
    // C++, and the SQL receives '\_SYSSMU%'.
    EXPECT_EQ(rows(*admin, "SELECT SEGMENT_NAME, OWNER, TABLESPACE_NAME, STATUS FROM DBA_ROLLBACK_SEGS "
                           "WHERE SEGMENT_NAME NOT LIKE '\\_SYSSMU%' ESCAPE '\\' ORDER BY SEGMENT_ID"),
              (QStringList{"SYSTEM|SYS|SYSTEM|ONLINE", "RBS_OLD|SYS|SYSTEM|OFFLINE"}));
    // The aggregates fold the ten undo segments into one row. Unlike the two above, they belong to
    // PUBLIC and lie in UNDOTBS1.
    EXPECT_EQ(rows(*admin,
                   "SELECT COUNT(*), MIN(OWNER), MIN(TABLESPACE_NAME), MIN(STATUS) FROM DBA_ROLLBACK_SEGS "
                   "WHERE SEGMENT_NAME LIKE '\\_SYSSMU%$' ESCAPE '\\'"),
              QStringList{"10|PUBLIC|UNDOTBS1|ONLINE"});
    // The two queries above split the view without overlap: 2 + 10 = 12.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_ROLLBACK_SEGS"), QStringList{"12"});
    EXPECT_EQ(error(*reader, "SELECT SEGMENT_NAME FROM DBA_ROLLBACK_SEGS ORDER BY 1"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Schema, UserTablespacesFollowQuotasAndUnlimitedTablespace)
{
    // TEASHOP has quotas on its two tablespaces; TEAREAD none; PERFSTAT on SYSAUX.
    EXPECT_EQ(rows(*owner, "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"),
              (QStringList{"TEA_DATA", "TEA_INDEX"}));
    // A user without quotas gets an empty list, not an error, since USER_ views are open to
    // everyone.
    EXPECT_TRUE(rows(*reader, "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1").isEmpty());
    auto perfstat = connect("PERFSTAT");
    EXPECT_EQ(rows(*perfstat, "SELECT TABLESPACE_NAME, STATUS, CONTENTS FROM USER_TABLESPACES"),
              QStringList{"SYSAUX|ONLINE|PERMANENT"});
    // UNLIMITED TABLESPACE (the DBA role's, or granted) opens them all.
    const QStringList all = rows(*admin, "SELECT TABLESPACE_NAME FROM DBA_TABLESPACES ORDER BY 1");
    EXPECT_EQ(all.size(), 8);
    // The complete DBA_ list serves as the expected value, so names and order are compared as well
    // as the number.
    EXPECT_EQ(rows(*admin, "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"), all);
    EXPECT_EQ(rows(*admin, "SELECT STATUS, DEF_INMEMORY, DEF_INMEMORY_COMPRESSION FROM DBA_TABLESPACES "
                           "WHERE TABLESPACE_NAME = 'TEA_ARCHIVE'"),
              QStringList{"READ ONLY|ENABLED|FOR QUERY LOW"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*), MIN(CON_ID) FROM CDB_TABLESPACES"), QStringList{"8|0"});
    // CDB_ views came with container databases in 12.1, so under 11.2 the whole view is unknown,
    // not just a column.
    database->setVersion("11.2.0.4.0");
    EXPECT_EQ(error(*admin, "SELECT COUNT(*) FROM CDB_TABLESPACES"),
              "ORA-00942: table or view does not exist");
    database->setVersion("19.0.0.0.0");

    // CREATE USER records its quotas (a zero quota grants nothing).
    auto sysadmin = connect("ADMIN");
    // Of the three quotas, 10M on USERS and UNLIMITED on TEA_INDEX count. The 0 on TEA_DATA does
    // not, so CLERK's list below has two names.
    exec(*sysadmin, "CREATE USER CLERK IDENTIFIED BY clerk QUOTA 10M ON USERS QUOTA 0 ON TEA_DATA QUOTA "
                    "UNLIMITED ON TEA_INDEX");
    // A new user has no privileges at all and needs this one to log on.
    exec(*sysadmin, "GRANT CREATE SESSION TO CLERK");
    auto clerk = connect("CLERK");
    EXPECT_EQ(rows(*clerk, "SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1"),
              (QStringList{"TEA_INDEX", "USERS"}));
    // The clerk session opened earlier goes from two tablespaces to all 8, so the privilege is
    // looked up at each query and not fixed at logon.
    exec(*sysadmin, "GRANT UNLIMITED TABLESPACE TO CLERK");
    EXPECT_EQ(rows(*clerk, "SELECT COUNT(*) FROM USER_TABLESPACES"), QStringList{"8"});
    EXPECT_EQ(error(*sysadmin, "CREATE USER CLERK2 IDENTIFIED BY x QUOTA 1M ON NO_SUCH_TS"),
              "ORA-00959: tablespace 'NO_SUCH_TS' does not exist");
    // Only the DBA_ view needs the dictionary privilege.
    EXPECT_EQ(error(*clerk, "SELECT COUNT(*) FROM DBA_TABLESPACES"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Schema, DictionaryPrivilegeWithoutTheDbaRole)
{
    auto sysadmin = connect("ADMIN");
    // Two ways to the same access: SCOTT gets it by a role, READER by a system privilege. The loop
    // below expects the same of both.
    exec(*sysadmin, "GRANT SELECT_CATALOG_ROLE TO SCOTT");
    exec(*sysadmin, "GRANT SELECT ANY DICTIONARY TO READER");
    EXPECT_EQ(
        rows(
            *admin,
            "SELECT ROLE FROM DBA_ROLES WHERE ROLE IN ('SELECT_CATALOG_ROLE', 'SCHEDULER_ADMIN') ORDER BY 1"),
        (QStringList{"SCHEDULER_ADMIN", "SELECT_CATALOG_ROLE"}));
    // Roles and privileges count from the next logon.
    for (const char* user : {"SCOTT", "READER"}) {
        SCOPED_TRACE(user);
        // A new session is opened for each user, because the fixture's sessions date from before
        // the grants.
        auto c = connect(QString::fromLatin1(user));
        // An empty text means the statement ran without an error.
        EXPECT_EQ(error(*c, "SELECT COUNT(*) FROM DBA_OBJECTS"), "");
        EXPECT_EQ(error(*c, "SELECT COUNT(*) FROM V$SESSION"), "");
        // Still no DBA: ALL_ views keep to what the user may see (the table granted to
        // PUBLIC), other schemas stay closed.
        EXPECT_EQ(rows(*c, "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP'"),
                  QStringList{"TEA_CATEGORY"});
        EXPECT_EQ(error(*c, "SELECT COUNT(*) FROM TEASHOP.TEA_ORDER"),
                  "ORA-00942: table or view does not exist");
        // Confirms that the access above does not come from the DBA role.
        EXPECT_EQ(rows(*c, "SELECT COUNT(*) FROM USER_ROLE_PRIVS WHERE GRANTED_ROLE = 'DBA'"),
                  QStringList{"0"});
    }
    // The reader session belongs to TEAREAD, not to the user READER, and got neither grant, so the
    // DBA_ views stay hidden from it.
    EXPECT_EQ(error(*reader, "SELECT COUNT(*) FROM DBA_OBJECTS"), "ORA-00942: table or view does not exist");
}
