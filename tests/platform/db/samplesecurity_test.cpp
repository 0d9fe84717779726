// Users, roles, profiles and grants of the sample database: each DDL form and the rows the
// dictionary then shows, the errors, logon rules and privileges taking effect.

#include "sampletestenv.h"
#include "support/hostilenames.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class Security : public SeedUsersFixture
{
protected:
    // A connection with the given password; null when the logon fails (its error in `why`).
    std::unique_ptr<TqzConnection> logon(const QString& user, const QString& password, QString* why = nullptr)
    {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), user);
        connection->setParam(QStringLiteral("Password"), password);
        connection->setParam(QStringLiteral("Database"), identifier);
        connection->setParam(QStringLiteral("AuthMode"), QStringLiteral("Normal"));
        try {
            connection->open();
        } catch (const EDatabaseError& e) {
            if (why)
                *why = e.message();
            return nullptr;
        }
        return connection;
    }
    // Runs each case: a query gives its rows, any other statement succeeds, unless the case
    // names the start of its error.
    void steps(TqzConnection& connection, const std::vector<SqlCase>& cases)
    {
        for (const SqlCase& c : cases) {
            const QString sql = QString::fromUtf8(c.sql);
            if (c.error || sql.startsWith(QLatin1String("SELECT"))) {
                expectCases(connection, {c});
                continue;
            }
            SCOPED_TRACE(c.sql);
            EXPECT_EQ(error(connection, sql), QString());
        }
    }
    // The error text of a logon ("" when it succeeds).
    QString logonError(const QString& user, const QString& password)
    {
        QString why;
        logon(user, password, &why);
        return why;
    }
};

} // namespace

TEST_F(Security, UserDdlShowsInTheDictionary)
{
    const char* const user = "SELECT ACCOUNT_STATUS, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, "
                             "NVL(PASSWORD, '-'), NVL2(LOCK_DATE, 'L', '-'), NVL2(EXPIRY_DATE, 'E', '-') "
                             "FROM DBA_USERS WHERE USERNAME = 'U_ONE'";
    steps(*admin, {
                      {"CREATE USER U_ONE IDENTIFIED BY \"Secret1\" DEFAULT TABLESPACE TEA_DATA "
                       "QUOTA 10M ON TEA_DATA QUOTA UNLIMITED ON USERS",
                       {}},
                      {user, {"OPEN|TEA_DATA|TEMP|DEFAULT|-|-|-"}},
                      {"ALTER USER U_ONE ACCOUNT LOCK", {}},
                      {user, {"LOCKED|TEA_DATA|TEMP|DEFAULT|-|L|-"}},
                      {"ALTER USER U_ONE PASSWORD EXPIRE", {}},
                      {user, {"EXPIRED & LOCKED|TEA_DATA|TEMP|DEFAULT|-|L|E"}},
                      {"ALTER USER U_ONE ACCOUNT UNLOCK IDENTIFIED BY \"Secret2\"", {}},
                      {user, {"OPEN|TEA_DATA|TEMP|DEFAULT|-|-|-"}},
                      {"ALTER USER U_ONE DEFAULT TABLESPACE USERS PROFILE TEA_STAFF", {}},
                      {user, {"OPEN|USERS|TEMP|TEA_STAFF|-|-|-"}},
                      {"ALTER USER U_ONE TEMPORARY TABLESPACE USERS",
                       {},
                       "ORA-12911: permanent tablespace cannot be temporary tablespace"},
                      {"ALTER USER U_ONE DEFAULT TABLESPACE TEMP",
                       {},
                       "ORA-12910: cannot specify temporary tablespace as default tablespace"},
                      {"ALTER USER U_ONE DEFAULT TABLESPACE NO_SUCH_TS",
                       {},
                       "ORA-00959: tablespace 'NO_SUCH_TS' does not exist"},
                      {"ALTER USER U_ONE PROFILE NO_SUCH_PROFILE",
                       {},
                       "ORA-02380: profile NO_SUCH_PROFILE does not exist"},
                      {"ALTER USER U_NOBODY ACCOUNT LOCK", {}, "ORA-01918: user 'U_NOBODY' does not exist"},
                      {"CREATE USER U_ONE IDENTIFIED BY x", {}, "ORA-01920"},
                      {"DROP USER U_ONE", {}},
                      {"SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_ONE'", {"0"}},
                      {"DROP USER U_ONE", {}, "ORA-01918: user 'U_ONE' does not exist"},
                  });
}

// CREATE USER checks its tablespaces as ALTER USER does; a refused CREATE USER leaves no
// part of the user, so that the same statement, corrected, then makes it.
TEST_F(Security, CreateUserIsOneStatementThatChecksItsTablespaces)
{
    const char* const count = "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_TS'";
    const struct
    {
        const char* sql;
        const char* error;
    } refused[] = {
        {"CREATE USER U_TS IDENTIFIED BY x DEFAULT TABLESPACE NOSUCH_TS",
         "ORA-00959: tablespace 'NOSUCH_TS' does not exist"},
        {"CREATE USER U_TS IDENTIFIED BY x TEMPORARY TABLESPACE NOSUCH_TS",
         "ORA-00959: tablespace 'NOSUCH_TS' does not exist"},
        {"CREATE USER U_TS IDENTIFIED BY x TEMPORARY TABLESPACE USERS",
         "ORA-12911: permanent tablespace cannot be temporary tablespace"},
        {"CREATE USER U_TS IDENTIFIED BY x DEFAULT TABLESPACE TEMP",
         "ORA-12910: cannot specify temporary tablespace as default tablespace"},
        {"CREATE USER U_TS IDENTIFIED BY x QUOTA 1M ON USERS QUOTA 1M ON NOSUCH_TS",
         "ORA-00959: tablespace 'NOSUCH_TS' does not exist"},
        {"CREATE USER U_TS IDENTIFIED BY x PROFILE NO_SUCH_PROFILE",
         "ORA-02380: profile NO_SUCH_PROFILE does not exist"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*admin, c.sql), c.error);
        EXPECT_EQ(rows(*admin, count), QStringList{"0"});
        EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TS_QUOTAS WHERE USERNAME = 'U_TS'"),
                  QStringList{"0"});
    }
    steps(*admin,
          {
              {"CREATE USER U_TS IDENTIFIED BY x DEFAULT TABLESPACE TEA_DATA TEMPORARY TABLESPACE TEMP "
               "QUOTA 1M ON TEA_DATA",
               {}},
              {"SELECT DEFAULT_TABLESPACE || ':' || TEMPORARY_TABLESPACE FROM DBA_USERS "
               "WHERE USERNAME = 'U_TS'",
               {"TEA_DATA:TEMP"}},
          });
}

// DDL commits the session's pending work first, then runs as one transaction: CREATE USER on
// a session with an uncommitted row neither waits for itself nor loses the row.
TEST_F(Security, CreateUserCommitsThePendingWorkFirst)
{
    exec(*admin, "CREATE TABLE QSADMIN.T_PENDING (A NUMBER)");
    exec(*admin, "INSERT INTO QSADMIN.T_PENDING VALUES (1)");
    EXPECT_EQ(error(*admin, "CREATE USER U_AFTER IDENTIFIED BY x QUOTA 1M ON USERS"), QString());
    exec(*admin, "ROLLBACK");
    EXPECT_EQ(rows(*admin, "SELECT A FROM QSADMIN.T_PENDING"), QStringList{"1"});
    EXPECT_EQ(rows(*reader, "SELECT COUNT(*) FROM ALL_USERS WHERE USERNAME = 'U_AFTER'"), QStringList{"1"});
}

// A name that is no system privilege is taken for a role's name, as Oracle does.
TEST_F(Security, GrantingAnUnknownRoleNamesTheRole)
{
    const struct
    {
        const char* sql;
        const char* error;
    } cases[] = {
        {"GRANT NO_SUCH_ROLE TO TEAREAD", "ORA-01919: role 'NO_SUCH_ROLE' does not exist"},
        {"GRANT CREATE SESSION, NO_SUCH_ROLE TO TEAREAD", "ORA-01919: role 'NO_SUCH_ROLE' does not exist"},
        {"REVOKE NO_SUCH_ROLE FROM TEAREAD", "ORA-01919: role 'NO_SUCH_ROLE' does not exist"},
        {"GRANT CREATE NOTHING TO TEAREAD", "ORA-00990: missing or invalid privilege"},
        {"GRANT SELECT TO TEAREAD", "ORA-00990: missing or invalid privilege"},
        {"GRANT TEASHOP_WRITER TO TEAREAD", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*admin, c.sql), c.error ? QString::fromUtf8(c.error) : QString());
    }
}

TEST_F(Security, PasswordsAreCheckedByHashAndChangeWithAlterUser)
{
    exec(*admin, "CREATE USER U_PW IDENTIFIED BY \"Secret1\"");
    exec(*admin, "GRANT CREATE SESSION TO U_PW");
    EXPECT_EQ(logonError("U_PW", "Secret1"), QString());
    EXPECT_TRUE(logonError("U_PW", "secret1").startsWith("ORA-01017"));
    exec(*admin, "ALTER USER U_PW IDENTIFIED BY \"Other2\"");
    EXPECT_TRUE(logonError("U_PW", "Secret1").startsWith("ORA-01017"));
    EXPECT_EQ(logonError("U_PW", "Other2"), QString());
    // A user changes its own password without ALTER USER, but nothing else.
    auto self = logon("U_PW", "Other2");
    ASSERT_TRUE(self);
    EXPECT_EQ(error(*self, "ALTER USER U_PW IDENTIFIED BY \"Third3\""), QString());
    EXPECT_EQ(error(*self, "ALTER USER U_PW ACCOUNT LOCK"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*self, "ALTER USER TEAREAD IDENTIFIED BY x"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(logonError("U_PW", "Third3"), QString());
    // No view shows a password.
    EXPECT_EQ(rows(*admin, "SELECT COUNT(PASSWORD) FROM DBA_USERS"), QStringList{"0"});
}

TEST_F(Security, LogonRulesFollowTheAccount)
{
    exec(*admin, "CREATE USER U_LOG IDENTIFIED BY u_log");
    EXPECT_EQ(logonError("U_LOG", "u_log"),
              "ORA-01045: user U_LOG lacks CREATE SESSION privilege; logon denied");
    exec(*admin, "GRANT CREATE SESSION TO U_LOG");
    EXPECT_EQ(logonError("U_LOG", "u_log"), QString());
    exec(*admin, "ALTER USER U_LOG ACCOUNT LOCK");
    EXPECT_EQ(logonError("U_LOG", "u_log"), "ORA-28000: the account is locked");
    exec(*admin, "ALTER USER U_LOG ACCOUNT UNLOCK PASSWORD EXPIRE");
    EXPECT_EQ(logonError("U_LOG", "u_log"), "ORA-28001: the password has expired");
    exec(*admin, "ALTER USER U_LOG IDENTIFIED BY u_log");
    EXPECT_EQ(logonError("U_LOG", "u_log"), QString());
    exec(*admin, "REVOKE CREATE SESSION FROM U_LOG");
    EXPECT_TRUE(logonError("U_LOG", "u_log").startsWith("ORA-01045"));
}

TEST_F(Security, GrantsAndRevokesTakeEffectOnTheNextStatement)
{
    exec(*admin, "CREATE USER U_DEV IDENTIFIED BY u_dev QUOTA UNLIMITED ON USERS");
    exec(*admin, "GRANT CREATE SESSION, CREATE TABLE TO U_DEV");
    auto dev = connect("U_DEV");
    EXPECT_EQ(error(*dev, "CREATE TABLE T1 (A NUMBER)"), QString());
    EXPECT_EQ(error(*dev, "SELECT COUNT(*) FROM DBA_USERS"), "ORA-00942: table or view does not exist");
    exec(*admin, "REVOKE CREATE TABLE FROM U_DEV");
    EXPECT_EQ(error(*dev, "CREATE TABLE T2 (A NUMBER)"), "ORA-01031: insufficient privileges");
    exec(*admin, "GRANT SELECT_CATALOG_ROLE TO U_DEV");
    EXPECT_EQ(rows(*dev, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_DEV'"), QStringList{"1"});
    exec(*admin, "REVOKE SELECT_CATALOG_ROLE FROM U_DEV");
    EXPECT_EQ(error(*dev, "SELECT COUNT(*) FROM DBA_USERS"), "ORA-00942: table or view does not exist");
    // Another's table: the object privilege or the ANY privilege.
    EXPECT_EQ(error(*dev, "SELECT COUNT(*) FROM TEASHOP.TEA_SHOP"),
              "ORA-00942: table or view does not exist");
    exec(*admin, "GRANT SELECT ANY TABLE TO U_DEV");
    EXPECT_EQ(error(*dev, "SELECT COUNT(*) FROM TEASHOP.TEA_SHOP"), QString());
    exec(*admin, "REVOKE SELECT ANY TABLE FROM U_DEV");
    EXPECT_EQ(error(*dev, "SELECT COUNT(*) FROM TEASHOP.TEA_SHOP"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Security, DbaRoleRevokedFromAUserEndsItsDbaRights)
{
    exec(*admin, "CREATE USER U_ADM IDENTIFIED BY u_adm");
    exec(*admin, "GRANT CREATE SESSION, DBA TO U_ADM");
    auto adm = connect("U_ADM");
    EXPECT_EQ(error(*adm, "CREATE TABLE TEASHOP.ADM_T (A NUMBER)"), QString());
    exec(*admin, "REVOKE DBA FROM U_ADM");
    EXPECT_EQ(error(*adm, "CREATE TABLE TEASHOP.ADM_T2 (A NUMBER)"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*adm, "SELECT COUNT(*) FROM DBA_USERS"), "ORA-00942: table or view does not exist");
}

TEST_F(Security, SystemPrivilegesAndRolesNeedTheAdminOption)
{
    steps(*admin,
          {
              {"CREATE USER U_A IDENTIFIED BY u_a", {}},
              {"CREATE USER U_B IDENTIFIED BY u_b", {}},
              {"GRANT CREATE SESSION TO U_A WITH ADMIN OPTION", {}},
              {"CREATE ROLE R_SEC", {}},
              {"GRANT R_SEC TO U_A", {}},
              {"GRANT TEASHOP_WRITER TO R_SEC", {}},
              {"GRANT R_SEC TO TEASHOP_WRITER", {}, "ORA-01934: circular role grant detected"},
              {"GRANT NO_SUCH_PRIVILEGE TO U_A", {}, "ORA-01919: role 'NO_SUCH_PRIVILEGE' does not exist"},
              {"GRANT CREATE SESSION TO NO_SUCH_USER",
               {},
               "ORA-01917: user or role 'NO_SUCH_USER' does not exist"},
              {"SELECT GRANTEE || ':' || PRIVILEGE || ':' || ADMIN_OPTION FROM DBA_SYS_PRIVS "
               "WHERE GRANTEE = 'U_A'",
               {"U_A:CREATE SESSION:YES"}},
              {"SELECT GRANTED_ROLE || ':' || ADMIN_OPTION || ':' || DEFAULT_ROLE FROM "
               "DBA_ROLE_PRIVS WHERE GRANTEE = 'U_A'",
               {"R_SEC:NO:YES"}},
          });
    auto a = connect("U_A");
    EXPECT_EQ(error(*a, "GRANT CREATE SESSION TO U_B"), QString());
    EXPECT_EQ(error(*a, "GRANT CREATE TABLE TO U_B"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*a, "GRANT R_SEC TO U_B"), "ORA-01932: ADMIN option not granted for role 'R_SEC'");
    exec(*admin, "GRANT R_SEC TO U_A WITH ADMIN OPTION");
    EXPECT_EQ(error(*a, "GRANT R_SEC TO U_B"), QString());
    EXPECT_EQ(error(*a, "REVOKE R_SEC FROM U_B"), QString());
    EXPECT_EQ(error(*a, "REVOKE R_SEC FROM U_B"), "ORA-01951: ROLE 'R_SEC' not granted to 'U_B'");
    // Default roles.
    exec(*admin, "GRANT TEASHOP_READER TO U_A");
    steps(*admin,
          {
              {"ALTER USER U_A DEFAULT ROLE R_SEC", {}},
              {"SELECT GRANTED_ROLE || ':' || DEFAULT_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = "
               "'U_A' ORDER BY 1",
               {"R_SEC:YES", "TEASHOP_READER:NO"}},
              {"ALTER USER U_A DEFAULT ROLE ALL EXCEPT R_SEC", {}},
              {"SELECT GRANTED_ROLE || ':' || DEFAULT_ROLE FROM DBA_ROLE_PRIVS WHERE GRANTEE = "
               "'U_A' ORDER BY 1",
               {"R_SEC:NO", "TEASHOP_READER:YES"}},
              {"ALTER USER U_A DEFAULT ROLE DBA", {}, "ORA-01955: DEFAULT ROLE 'DBA' not granted to user"},
          });
}

TEST_F(Security, RolesWithAndWithoutPasswords)
{
    const char* const role = "SELECT ROLE || ':' || PASSWORD_REQUIRED FROM DBA_ROLES WHERE ROLE LIKE 'R\\_%' "
                             "ESCAPE '\\' ORDER BY 1";
    steps(*admin, {
                      {"CREATE ROLE R_OPEN", {}},
                      {"CREATE ROLE R_PW IDENTIFIED BY \"RolePw1\"", {}},
                      {"CREATE ROLE R_OPEN", {}, "ORA-01921"},
                      {role, {"R_OPEN:NO", "R_PW:YES"}},
                      {"ALTER ROLE R_OPEN IDENTIFIED BY pw2", {}},
                      {"ALTER ROLE R_PW NOT IDENTIFIED", {}},
                      {role, {"R_OPEN:YES", "R_PW:NO"}},
                      {"GRANT SELECT ON TEASHOP.TEA_SHOP TO R_OPEN", {}},
                      {"GRANT CREATE TABLE TO R_OPEN", {}},
                      {"GRANT R_OPEN TO TEAREAD", {}},
                      {"DROP ROLE R_OPEN", {}},
                      {role, {"R_PW:NO"}},
                      {"SELECT COUNT(*) FROM DBA_ROLE_PRIVS WHERE GRANTED_ROLE = 'R_OPEN'", {"0"}},
                      {"SELECT COUNT(*) FROM DBA_SYS_PRIVS WHERE GRANTEE = 'R_OPEN'", {"0"}},
                      {"DROP ROLE R_OPEN", {}, "ORA-01919: role 'R_OPEN' does not exist"},
                      {"ALTER ROLE R_NONE NOT IDENTIFIED", {}, "ORA-01919: role 'R_NONE' does not exist"},
                  });
    EXPECT_EQ(error(*reader, "CREATE ROLE R_READER"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*reader, "DROP ROLE R_PW"), "ORA-01031: insufficient privileges");
}

TEST_F(Security, ProfilesHoldTheSixteenLimits)
{
    const char* const limits =
        "SELECT RESOURCE_NAME || '=' || LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P_TEST' "
        "AND RESOURCE_NAME IN ('SESSIONS_PER_USER', 'IDLE_TIME', 'PASSWORD_LIFE_TIME', "
        "'PASSWORD_LOCK_TIME', 'PASSWORD_VERIFY_FUNCTION') ORDER BY 1";
    steps(*admin,
          {
              {"CREATE PROFILE P_TEST LIMIT SESSIONS_PER_USER 2 PASSWORD_LIFE_TIME UNLIMITED "
               "PASSWORD_LOCK_TIME 1/24",
               {}},
              {"SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'P_TEST'", {"16"}},
              {limits,
               {"IDLE_TIME=DEFAULT", "PASSWORD_LIFE_TIME=UNLIMITED", "PASSWORD_LOCK_TIME=.0416",
                "PASSWORD_VERIFY_FUNCTION=DEFAULT", "SESSIONS_PER_USER=2"}},
              {"ALTER PROFILE P_TEST LIMIT IDLE_TIME 30 SESSIONS_PER_USER DEFAULT", {}},
              {limits,
               {"IDLE_TIME=30", "PASSWORD_LIFE_TIME=UNLIMITED", "PASSWORD_LOCK_TIME=.0416",
                "PASSWORD_VERIFY_FUNCTION=DEFAULT", "SESSIONS_PER_USER=DEFAULT"}},
              {"CREATE PROFILE P_TEST LIMIT IDLE_TIME 1", {}, "ORA-02379: profile P_TEST already exists"},
              {"CREATE PROFILE P_BAD LIMIT NO_SUCH_LIMIT 1", {}, "ORA-02376"},
              {"CREATE PROFILE P_BAD LIMIT IDLE_TIME -1", {}, "ORA-02377"},
              {"ALTER PROFILE P_NONE LIMIT IDLE_TIME 1", {}, "ORA-02380: profile P_NONE does not exist"},
              {"CREATE USER U_PROF IDENTIFIED BY x PROFILE P_TEST", {}},
              {"DROP PROFILE P_TEST",
               {},
               "ORA-02382: profile P_TEST has users assigned, cannot drop without CASCADE"},
              {"DROP PROFILE P_TEST CASCADE", {}},
              {"SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'U_PROF'", {"DEFAULT"}},
              {"SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'P_TEST'", {"0"}},
              {"DROP PROFILE DEFAULT", {}, "ORA-02381"},
              {"ALTER PROFILE DEFAULT LIMIT IDLE_TIME DEFAULT", {}, "ORA-02377"},
              {"ALTER PROFILE DEFAULT LIMIT IDLE_TIME 60", {}},
              {"SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' AND RESOURCE_NAME = "
               "'IDLE_TIME'",
               {"60"}},
              {"ALTER USER U_PROF PROFILE TEA_STAFF", {}},
              {"ALTER USER U_PROF PROFILE DEFAULT", {}},
              {"SELECT PROFILE FROM DBA_USERS WHERE USERNAME = 'U_PROF'", {"DEFAULT"}},
          });
    EXPECT_EQ(error(*owner, "CREATE PROFILE P_OWN LIMIT IDLE_TIME 1"), "ORA-01031: insufficient privileges");
}

TEST_F(Security, RevokingAnObjectPrivilegeTakesTheGrantsMadeWithIt)
{
    exec(*admin, "CREATE USER U_MID IDENTIFIED BY u_mid");
    exec(*admin, "CREATE USER U_END IDENTIFIED BY u_end");
    exec(*admin, "GRANT CREATE SESSION TO U_MID, U_END");
    exec(*owner, "GRANT SELECT ON TEA_SHOP TO U_MID WITH GRANT OPTION");
    auto mid = connect("U_MID");
    auto end = connect("U_END");
    EXPECT_EQ(error(*mid, "GRANT SELECT ON TEASHOP.TEA_SHOP TO U_END"), QString());
    EXPECT_EQ(error(*end, "SELECT COUNT(*) FROM TEASHOP.TEA_SHOP"), QString());
    EXPECT_EQ(rows(*admin, "SELECT GRANTEE || ':' || GRANTOR || ':' || GRANTABLE FROM DBA_TAB_PRIVS WHERE "
                           "TABLE_NAME = 'TEA_SHOP' AND GRANTEE IN ('U_MID', 'U_END') ORDER BY 1"),
              QStringList({"U_END:U_MID:NO", "U_MID:TEASHOP:YES"}));
    // Only the grantor revokes its grant.
    EXPECT_TRUE(error(*admin, "REVOKE SELECT ON TEASHOP.TEA_SHOP FROM U_END").startsWith("ORA-01927"));
    exec(*owner, "REVOKE SELECT ON TEA_SHOP FROM U_MID");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE TABLE_NAME = 'TEA_SHOP' AND GRANTEE IN "
                           "('U_MID', 'U_END')"),
              QStringList{"0"});
    EXPECT_EQ(error(*end, "SELECT COUNT(*) FROM TEASHOP.TEA_SHOP"),
              "ORA-00942: table or view does not exist");
}

TEST_F(Security, ADbasGrantOnAnotherUsersObjectIsRecordedAsTheOwners)
{
    exec(*admin, "CREATE USER U_DBAG IDENTIFIED BY u_dbag");
    exec(*admin, "CREATE USER U_NEXT IDENTIFIED BY u_next");
    exec(*admin, "GRANT CREATE SESSION TO U_DBAG, U_NEXT");
    // By GRANT ANY OBJECT PRIVILEGE: the owner is the grantor, of the columns' grants too.
    exec(*admin, "GRANT SELECT, UPDATE (PHONE) ON TEASHOP.TEA_SHOP TO U_DBAG WITH GRANT OPTION");
    // Holding the privilege with the grant option, the DBA grants as itself.
    exec(*admin, "GRANT SELECT ON TEASHOP.TEA_PRODUCT TO U_NEXT");
    auto mid = connect("U_DBAG");
    // A grantee passes it on as itself.
    exec(*mid, "GRANT SELECT ON TEASHOP.TEA_SHOP TO U_NEXT");
    const char* const grants = "SELECT GRANTEE, TABLE_NAME, GRANTOR, PRIVILEGE, GRANTABLE FROM %1 WHERE "
                               "GRANTEE IN ('U_DBAG', 'U_NEXT') ORDER BY 1, 2, 4";
    const QStringList expected{"U_DBAG|TEA_SHOP|TEASHOP|SELECT|YES", "U_NEXT|TEA_PRODUCT|QSADMIN|SELECT|NO",
                               "U_NEXT|TEA_SHOP|U_DBAG|SELECT|NO"};
    EXPECT_EQ(rows(*admin, QString::fromLatin1(grants).arg("DBA_TAB_PRIVS")), expected);
    // The owner sees the grants made on its objects in its name and by others.
    EXPECT_EQ(rows(*owner, QString::fromLatin1(grants).arg("USER_TAB_PRIVS")), expected);
    EXPECT_EQ(rows(*owner, QString::fromLatin1(grants).arg("ALL_TAB_PRIVS")), expected);
    EXPECT_EQ(rows(*mid, QString::fromLatin1(grants).arg("ALL_TAB_PRIVS")),
              (QStringList{"U_DBAG|TEA_SHOP|TEASHOP|SELECT|YES", "U_NEXT|TEA_SHOP|U_DBAG|SELECT|NO"}));
    EXPECT_EQ(rows(*admin,
                   "SELECT GRANTEE, COLUMN_NAME, GRANTOR, PRIVILEGE FROM DBA_COL_PRIVS WHERE GRANTEE = "
                   "'U_DBAG'"),
              QStringList{"U_DBAG|PHONE|TEASHOP|UPDATE"});
    // Granting the owner a privilege on its own object is a grant to itself.
    EXPECT_TRUE(error(*admin, "GRANT SELECT ON TEASHOP.TEA_SHOP TO TEASHOP").startsWith("ORA-01749"));

    // The DBA revokes what it granted in the owner's name, but not what a grantee passed on.
    exec(*admin, "GRANT INSERT ON TEASHOP.TEA_SHOP TO U_NEXT");
    EXPECT_EQ(error(*admin, "REVOKE INSERT ON TEASHOP.TEA_SHOP FROM U_NEXT"), QString());
    EXPECT_TRUE(error(*admin, "REVOKE SELECT ON TEASHOP.TEA_SHOP FROM U_NEXT").startsWith("ORA-01927"));
    exec(*admin, "REVOKE SELECT ON TEASHOP.TEA_PRODUCT FROM U_NEXT");
    // The owner revokes the DBA's grant, and with it the grant passed on and the column grant.
    EXPECT_EQ(error(*owner, "REVOKE SELECT, UPDATE ON TEA_SHOP FROM U_DBAG"), QString());
    EXPECT_EQ(rows(*admin, QString::fromLatin1(grants).arg("DBA_TAB_PRIVS")), QStringList{});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_COL_PRIVS WHERE GRANTEE = 'U_DBAG'"), QStringList{"0"});
    // A user without the grant option or DBA rights grants nothing.
    EXPECT_TRUE(error(*mid, "GRANT SELECT ON TEASHOP.TEA_SHOP TO U_NEXT").startsWith("ORA-01031"));
}

TEST_F(Security, DropUserCascadeTakesItsObjectsWithHostileNames)
{
    exec(*admin, "CREATE USER \"u drop\" IDENTIFIED BY x QUOTA UNLIMITED ON USERS");
    exec(*admin,
         "GRANT CREATE SESSION, CREATE TABLE, CREATE SEQUENCE, CREATE SYNONYM, CREATE VIEW TO \"u drop\"");
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.Name);
        ASSERT_EQ(error(*admin, HostileCreateStatement(h, QStringLiteral("\"u drop\""))), QString());
    }
    exec(*admin, "CREATE INDEX \"u drop\".\"ix a\" ON \"u drop\".\"a b\" (ID)");
    exec(*admin, "CREATE VIEW \"u drop\".\"v it's\" AS SELECT ID FROM \"u drop\".\"it's\"");
    exec(*admin, "DROP TABLE \"u drop\".\"SELECT\"");
    exec(*owner, "GRANT SELECT ON TEA_SHOP TO \"u drop\"");
    EXPECT_EQ(error(*admin, "DROP USER \"u drop\""), "ORA-01922: CASCADE must be specified to drop 'u drop'");
    EXPECT_EQ(error(*admin, "DROP USER \"u drop\" CASCADE"), QString());
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'u drop'"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_RECYCLEBIN WHERE OWNER = 'u drop'"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TAB_PRIVS WHERE GRANTEE = 'u drop'"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'u drop'"), QStringList{"0"});
    // The name is free again.
    EXPECT_EQ(error(*admin, "CREATE USER \"u drop\" IDENTIFIED BY x"), QString());
}

TEST_F(Security, HostileUserAndRoleNames)
{
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        const QString user = h.quoted();
        EXPECT_EQ(error(*admin, "CREATE USER " + user + " IDENTIFIED BY \"pw 1\""), QString());
        EXPECT_EQ(error(*admin, "GRANT CREATE SESSION TO " + user), QString());
        // A logon names it quoted, as its case and characters are kept.
        const QString logonName = QLatin1Char('"') + h.name() + QLatin1Char('"');
        EXPECT_EQ(logonError(logonName, "pw 1"), QString());
        EXPECT_EQ(error(*admin, "ALTER USER " + user + " ACCOUNT LOCK"), QString());
        EXPECT_EQ(logonError(logonName, "pw 1"), "ORA-28000: the account is locked");
        EXPECT_EQ(error(*admin, "CREATE ROLE \"r " + h.name() + "\""), QString());
        EXPECT_EQ(error(*admin, "GRANT \"r " + h.name() + "\" TO " + user), QString());
        EXPECT_EQ(error(*admin, "DROP ROLE \"r " + h.name() + "\""), QString());
        EXPECT_EQ(error(*admin, "DROP USER " + user), QString());
    }
}

TEST_F(Security, PrivilegedViewsFailForAPlainUser)
{
    for (const char* view : {"DBA_USERS", "DBA_ROLES", "DBA_SYS_PRIVS", "DBA_ROLE_PRIVS", "DBA_PROFILES",
                             "DBA_TAB_PRIVS", "V$PWFILE_USERS"}) {
        SCOPED_TRACE(view);
        EXPECT_EQ(error(*reader, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(view)),
                  "ORA-00942: table or view does not exist");
        EXPECT_EQ(error(*admin, QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(view)),
                  QString());
    }
    EXPECT_EQ(rows(*reader, "SELECT PRIVILEGE FROM SYSTEM_PRIVILEGE_MAP WHERE NAME = 'CREATE SESSION'"),
              QStringList{"-5"});
    EXPECT_EQ(rows(*admin, "SELECT USERNAME || ':' || SYSDBA FROM V$PWFILE_USERS ORDER BY 1"),
              QStringList({"ADMIN:TRUE", "QSADMIN:TRUE", "SYS:TRUE"}));
}

TEST_F(Security, SysdbaAndSysoperAreGrantedOnlyOnASysdbaSession)
{
    exec(*admin, "CREATE USER U_PWFILE IDENTIFIED BY u_pwfile");
    const auto listed = [this] {
        return rows(*admin, "SELECT USERNAME || ':' || SYSDBA || ':' || SYSOPER FROM V$PWFILE_USERS WHERE "
                            "USERNAME = 'U_PWFILE'");
    };
    // A DBA on a normal session may not.
    for (const char* sql : {"GRANT SYSDBA TO U_PWFILE", "GRANT SYSOPER TO U_PWFILE"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(error(*admin, QString::fromLatin1(sql)), "ORA-01031: insufficient privileges");
    }
    EXPECT_EQ(listed(), QStringList{});
    EXPECT_EQ(rows(*admin, "SELECT PRIVILEGE FROM DBA_SYS_PRIVS WHERE GRANTEE = 'U_PWFILE'"), QStringList{});
    // On a SYSDBA session it is granted, and only there revoked.
    auto sys = connect(QStringLiteral("QSADMIN"), QStringLiteral("SysDBA"));
    EXPECT_EQ(error(*sys, "GRANT SYSDBA TO U_PWFILE"), QString());
    EXPECT_EQ(listed(), QStringList{"U_PWFILE:TRUE:FALSE"});
    EXPECT_EQ(error(*admin, "REVOKE SYSDBA FROM U_PWFILE"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*sys, "REVOKE SYSDBA FROM U_PWFILE"), QString());
}

TEST_F(Security, DropUserCascadeFailingPartWayLeavesEverythingAsItWas)
{
    for (const char* sql :
         {"CREATE USER U_ATOM IDENTIFIED BY u_atom QUOTA UNLIMITED ON USERS",
          "GRANT CREATE SESSION TO U_ATOM", "CREATE TABLE U_ATOM.\"it's\" (A NUMBER)",
          "INSERT INTO U_ATOM.\"it's\" VALUES (7)", "COMMIT", "CREATE TABLE U_ATOM.\"a b\" (A NUMBER)",
          "CREATE INDEX U_ATOM.\"ix a\" ON U_ATOM.\"a b\" (A)",
          "CREATE VIEW U_ATOM.V_ATOM AS SELECT A FROM U_ATOM.\"it's\"", "CREATE SEQUENCE U_ATOM.S_ATOM",
          "CREATE TABLE U_ATOM.T_BINNED (A NUMBER)", "DROP TABLE U_ATOM.T_BINNED"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*admin, sql), QString());
    }
    const QString objects = "SELECT OBJECT_NAME || ':' || OBJECT_TYPE || ':' || STATUS FROM DBA_OBJECTS "
                            "WHERE OWNER = 'U_ATOM' ORDER BY 1";
    const QStringList before = rows(*admin, objects);
    ASSERT_EQ(before.size(), 6);
    // The tables and the view are gone when the sequence's DROP fails.
    sample::InjectedError injected;
    injected.pattern = QStringLiteral("DROP SEQUENCE");
    injected.code = 1114;
    injected.text = QStringLiteral("IO error writing block to file 4 (block # 130)");
    database->injectError(injected);
    EXPECT_EQ(error(*admin, "DROP USER U_ATOM CASCADE"),
              "ORA-01114: IO error writing block to file 4 (block # 130)");
    EXPECT_EQ(rows(*admin, objects), before);
    EXPECT_EQ(rows(*admin, "SELECT A FROM U_ATOM.V_ATOM"), QStringList{"7"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_RECYCLEBIN WHERE OWNER = 'U_ATOM'"), QStringList{"1"});
    EXPECT_EQ(rows(*admin, "SELECT PRIVILEGE FROM DBA_SYS_PRIVS WHERE GRANTEE = 'U_ATOM'"),
              QStringList{"CREATE SESSION"});
    EXPECT_TRUE(connect("U_ATOM"));
    // Nothing is left half done: the same DROP then takes everything.
    EXPECT_EQ(error(*admin, "DROP USER U_ATOM CASCADE"), QString());
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_OBJECTS WHERE OWNER = 'U_ATOM'"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_ATOM'"), QStringList{"0"});
}

TEST_F(Security, SetRoleEnablesRolesAndSessionViewsFollow)
{
    for (const char* sql :
         {"CREATE USER U_ROLE IDENTIFIED BY u_role", "GRANT CREATE SESSION TO U_ROLE", "CREATE ROLE R_CAT",
          "GRANT SELECT_CATALOG_ROLE TO R_CAT", "CREATE ROLE R_PW IDENTIFIED BY \"Role Pw\"",
          "GRANT CREATE TABLE TO R_PW", "GRANT R_CAT, R_PW TO U_ROLE", "CREATE ROLE R_NOT"}) {
        SCOPED_TRACE(sql);
        ASSERT_EQ(error(*admin, sql), QString());
    }
    const char* const roles = "SELECT ROLE FROM SESSION_ROLES ORDER BY 1";
    const char* const catalog = "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_ROLE'";
    auto user = connect("U_ROLE");
    steps(*user,
          {
              {roles, {"R_CAT", "R_PW", "SELECT_CATALOG_ROLE"}},
              {"SELECT PRIVILEGE FROM SESSION_PRIVS ORDER BY 1", {"CREATE SESSION", "CREATE TABLE"}},
              {"SET ROLE NONE", {}},
              {roles, {}},
              {"SELECT PRIVILEGE FROM SESSION_PRIVS", {"CREATE SESSION"}},
              {catalog, {}, "ORA-00942: table or view does not exist"},
              {"CREATE TABLE T_ROLE (A NUMBER)", {}, "ORA-01031: insufficient privileges"},
              {"SET ROLE R_CAT", {}},
              {roles, {"R_CAT", "SELECT_CATALOG_ROLE"}},
              {catalog, {"1"}},
              {"SET ROLE R_PW", {}, "ORA-01979: missing or invalid password for role 'R_PW'"},
              {"SET ROLE R_PW IDENTIFIED BY \"role pw\"",
               {},
               "ORA-01979: missing or invalid password for role 'R_PW'"},
              {roles, {"R_CAT", "SELECT_CATALOG_ROLE"}},
              {"SET ROLE R_PW IDENTIFIED BY \"Role Pw\"", {}},
              {roles, {"R_PW"}},
              {catalog, {}, "ORA-00942: table or view does not exist"},
              {"CREATE TABLE T_ROLE (A NUMBER)", {}},
              {"SET ROLE R_NOT", {}, "ORA-01924: role 'R_NOT' not granted or does not exist"},
              {"SET ROLE NO_SUCH_ROLE", {}, "ORA-01924: role 'NO_SUCH_ROLE' not granted or does not exist"},
              {"SET ROLE SELECT_CATALOG_ROLE", {}},
              {roles, {"SELECT_CATALOG_ROLE"}},
              // ALL leaves out the roles that need a password.
              {"SET ROLE ALL", {}},
              {roles, {"R_CAT", "SELECT_CATALOG_ROLE"}},
              {"SET ROLE ALL EXCEPT R_CAT", {}},
              {roles, {}},
              {"SET ROLE ALL EXCEPT R_NOT", {}, "ORA-01924: role 'R_NOT' not granted or does not exist"},
              {"SET ROLE R_CAT R_PW", {}, "ORA-00933"},
              {"SET ROLE R_CAT", {}},
          });
    // A revoked role leaves the session at its next statement.
    exec(*admin, "REVOKE R_CAT FROM U_ROLE");
    EXPECT_EQ(rows(*user, roles), QStringList());
    // Default roles are the ones a logon enables.
    exec(*admin, "GRANT R_CAT TO U_ROLE");
    exec(*admin, "ALTER USER U_ROLE DEFAULT ROLE R_PW");
    EXPECT_EQ(rows(*connect("U_ROLE"), roles), QStringList{"R_PW"});
    exec(*admin, "ALTER USER U_ROLE DEFAULT ROLE NONE");
    auto bare = connect("U_ROLE");
    EXPECT_EQ(rows(*bare, roles), QStringList());
    EXPECT_EQ(error(*bare, "CREATE TABLE T_ROLE2 (A NUMBER)"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(error(*bare, "SET ROLE ALL"), QString());
    EXPECT_EQ(rows(*bare, roles), QStringList({"R_CAT", "SELECT_CATALOG_ROLE"}));
}

TEST_F(Security, SetRoleWithHostileRoleNames)
{
    exec(*admin, "CREATE USER U_HROLE IDENTIFIED BY u_hrole");
    exec(*admin, "GRANT CREATE SESSION TO U_HROLE");
    auto user = connect("U_HROLE");
    for (const HostileName& h : kHostileNames) {
        if (h.name().contains(QLatin1Char('"')))
            continue; // Oracle names hold no double quote
        SCOPED_TRACE(h.Name);
        const QString role = "\"r " + h.name() + "\"";
        ASSERT_EQ(error(*admin, "CREATE ROLE " + role + " IDENTIFIED BY \"p w\""), QString());
        ASSERT_EQ(error(*admin, "GRANT SELECT_CATALOG_ROLE TO " + role), QString());
        ASSERT_EQ(error(*admin, "GRANT " + role + " TO U_HROLE"), QString());
        EXPECT_EQ(error(*user, "SET ROLE " + role + " IDENTIFIED BY \"p w\""), QString());
        EXPECT_EQ(rows(*user, "SELECT ROLE FROM SESSION_ROLES ORDER BY 1"),
                  QStringList({"SELECT_CATALOG_ROLE", "r " + h.name()}));
        EXPECT_EQ(rows(*user, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'U_HROLE'"), QStringList{"1"});
        EXPECT_EQ(error(*user, "SET ROLE ALL EXCEPT " + role), QString());
        EXPECT_EQ(error(*user, "SELECT COUNT(*) FROM DBA_USERS"), "ORA-00942: table or view does not exist");
        ASSERT_EQ(error(*admin, "DROP ROLE " + role), QString());
    }
}

TEST_F(Security, FailedLogonsLockAndOldPasswordsExpireByTheProfile)
{
    const QDateTime start(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC);
    exec(*admin, "CREATE PROFILE P_LOGON LIMIT FAILED_LOGIN_ATTEMPTS 3 PASSWORD_LOCK_TIME 1 "
                 "PASSWORD_LIFE_TIME 30 PASSWORD_GRACE_TIME 5");
    exec(*admin, "CREATE USER U_LIM IDENTIFIED BY u_lim PROFILE P_LOGON");
    exec(*admin, "GRANT CREATE SESSION TO U_LIM");
    const QString denied = "ORA-01017: invalid username/password; logon denied";
    const QString locked = "ORA-28000: the account is locked";
    const char* const status = "SELECT ACCOUNT_STATUS || ':' || NVL2(LOCK_DATE, 'L', '-') || ':' || "
                               "NVL(TO_CHAR(EXPIRY_DATE, 'YYYY-MM-DD'), '-') FROM DBA_USERS WHERE USERNAME = "
                               "'U_LIM'";
    // A good logon clears the count.
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "u_lim"), QString());
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(rows(*admin, status), QStringList{"LOCKED(TIMED):L:-"});
    EXPECT_EQ(logonError("U_LIM", "u_lim"), locked);
    // The lock ends after PASSWORD_LOCK_TIME (a day).
    database->setClock(start.addSecs(86400 - 60));
    EXPECT_EQ(logonError("U_LIM", "u_lim"), locked);
    database->setClock(start.addSecs(86400 + 60));
    EXPECT_EQ(logonError("U_LIM", "u_lim"), QString());
    EXPECT_EQ(rows(*admin, status), QStringList{"OPEN:-:-"});
    // ACCOUNT UNLOCK clears the count too.
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    exec(*admin, "ALTER USER U_LIM ACCOUNT LOCK");
    exec(*admin, "ALTER USER U_LIM ACCOUNT UNLOCK");
    EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "u_lim"), QString());
    // The password lives 30 days and 5 of grace from when it was set.
    database->setClock(start.addDays(35).addSecs(-60));
    EXPECT_EQ(logonError("U_LIM", "u_lim"), QString());
    database->setClock(start.addDays(35).addSecs(60));
    EXPECT_EQ(logonError("U_LIM", "u_lim"), "ORA-28001: the password has expired");
    EXPECT_EQ(rows(*admin, status), QStringList{"EXPIRED:-:2027-01-13"});
    exec(*admin, "ALTER USER U_LIM IDENTIFIED BY \"Fresh1\"");
    EXPECT_EQ(logonError("U_LIM", "Fresh1"), QString());
    // The demonstration users' passwords do not age; UNLIMITED attempts never lock.
    database->setClock(start.addDays(400));
    EXPECT_EQ(logonError("TEAREAD", "tearead"), QString());
    exec(*admin, "ALTER PROFILE P_LOGON LIMIT FAILED_LOGIN_ATTEMPTS UNLIMITED PASSWORD_LIFE_TIME UNLIMITED");
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(logonError("U_LIM", "bad"), denied);
    EXPECT_EQ(logonError("U_LIM", "Fresh1"), QString());
}

TEST_F(Security, ExternalAndGlobalUsersHaveNoPassword)
{
    const char* const users =
        "SELECT USERNAME || ':' || NVL(PASSWORD, '-') || ':' || NVL(EXTERNAL_NAME, '-') || "
        "':' || AUTHENTICATION_TYPE FROM DBA_USERS WHERE USERNAME LIKE 'OPS$%' ORDER BY 1";
    steps(*admin, {
                      {"CREATE USER OPS$CLERK IDENTIFIED EXTERNALLY", {}},
                      {"CREATE USER OPS$HQ IDENTIFIED GLOBALLY AS 'CN=hq,O=tea'", {}},
                      {"GRANT CREATE SESSION TO OPS$CLERK, OPS$HQ", {}},
                      {users, {"OPS$CLERK:EXTERNAL:-:EXTERNAL", "OPS$HQ:GLOBAL:CN=hq,O=tea:GLOBAL"}},
                      {"CREATE USER OPS$BAD IDENTIFIED GLOBALLY AS CN", {}, "ORA-01780"},
                      {"ALTER USER OPS$CLERK IDENTIFIED BY \"Pw1\"", {}},
                      {"ALTER USER OPS$HQ IDENTIFIED EXTERNALLY", {}},
                      {users, {"OPS$CLERK:-:-:PASSWORD", "OPS$HQ:EXTERNAL:-:EXTERNAL"}},
                  });
    // No password opens an external account here.
    EXPECT_EQ(logonError("OPS$HQ", ""), "ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError("OPS$CLERK", "Pw1"), QString());
}

TEST_F(Security, AUserConnectedElsewhereIsNotDropped)
{
    exec(*admin, "CREATE USER \"u conn\" IDENTIFIED BY u_conn");
    exec(*admin, "GRANT CREATE SESSION TO \"u conn\"");
    auto other = logon("\"u conn\"", "u_conn");
    ASSERT_TRUE(other);
    EXPECT_EQ(error(*admin, "DROP USER \"u conn\" CASCADE"),
              "ORA-01940: cannot drop a user that is currently connected");
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME = 'u conn'"), QStringList{"1"});
    other.reset();
    EXPECT_EQ(error(*admin, "DROP USER \"u conn\" CASCADE"), QString());
}

TEST_F(Security, PrivateSgaTakesASizeAndIsKeptInBytes)
{
    const char* const sga =
        "SELECT LIMIT FROM DBA_PROFILES WHERE PROFILE = 'P_SGA' AND RESOURCE_NAME = 'PRIVATE_SGA'";
    steps(*admin, {
                      {"CREATE PROFILE P_SGA LIMIT PRIVATE_SGA 10K", {}},
                      {sga, {"10240"}},
                      {"ALTER PROFILE P_SGA LIMIT PRIVATE_SGA 2M", {}},
                      {sga, {"2097152"}},
                      {"ALTER PROFILE P_SGA LIMIT PRIVATE_SGA 1000", {}},
                      {sga, {"1000"}},
                      {"ALTER PROFILE P_SGA LIMIT PRIVATE_SGA UNLIMITED", {}},
                      {sga, {"UNLIMITED"}},
                  });
}
