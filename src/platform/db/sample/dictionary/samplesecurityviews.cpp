// Dictionary views of users, roles and privileges.

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::dictionary {

void RegisterSecurityViews(DictionaryRegistry& registry)
{
    AddView(registry, "ALL_USERS", "USERNAME V128, USER_ID N, CREATED D",
            QStringLiteral(R"(SELECT NAME AS USERNAME, USER_ID, CREATED FROM "SYS$USER" WHERE IS_ROLE = 0)"),
            false);

    static const char* const userColumns =
        "USERNAME V128, USER_ID N, PASSWORD V4000, ACCOUNT_STATUS V32, LOCK_DATE D, EXPIRY_DATE D,"
        "DEFAULT_TABLESPACE V30, TEMPORARY_TABLESPACE V30, CREATED D, PROFILE V128, EXTERNAL_NAME V4000,"
        "AUTHENTICATION_TYPE V8 11.1";
    static const QString users = QStringLiteral(
        R"(SELECT U.NAME AS USERNAME, U.USER_ID AS USER_ID,
  CASE A.AUTHENTICATION WHEN 'EXTERNAL' THEN 'EXTERNAL' WHEN 'GLOBAL' THEN 'GLOBAL' END AS PASSWORD,
  U.ACCOUNT_STATUS AS ACCOUNT_STATUS,
  CASE WHEN instr(U.ACCOUNT_STATUS, 'LOCKED') > 0 THEN coalesce(D.LOCK_DATE, U.CREATED) END AS LOCK_DATE,
  CASE WHEN substr(U.ACCOUNT_STATUS, 1, 7) = 'EXPIRED' THEN coalesce(D.EXPIRY_DATE, U.CREATED) END AS EXPIRY_DATE,
  coalesce(X.DEFAULT_TABLESPACE, 'USERS') AS DEFAULT_TABLESPACE, coalesce(X.TEMPORARY_TABLESPACE, 'TEMP') AS TEMPORARY_TABLESPACE,
  U.CREATED AS CREATED, coalesce(X.PROFILE, 'DEFAULT') AS PROFILE, A.EXTERNAL_NAME AS EXTERNAL_NAME,
  coalesce(A.AUTHENTICATION, 'PASSWORD') AS AUTHENTICATION_TYPE
  FROM "SYS$USER" U LEFT JOIN "SYS$USERX" X ON X.NAME = U.NAME LEFT JOIN "SYS$USERDATE" D ON D.NAME = U.NAME
  LEFT JOIN "SYS$USERAUTH" A ON A.NAME = U.NAME
  WHERE U.IS_ROLE = 0)");
    AddView(registry, "DBA_USERS", userColumns, users, true);
    AddDynamicView(
        registry, "USER_USERS",
        "USERNAME V128, USER_ID N, ACCOUNT_STATUS V32, LOCK_DATE D, EXPIRY_DATE D, DEFAULT_TABLESPACE V30,"
        "TEMPORARY_TABLESPACE V30, CREATED D",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT USERNAME, USER_ID, ACCOUNT_STATUS, LOCK_DATE, EXPIRY_DATE, "
                       "DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, CREATED FROM (%1) WHERE USERNAME = %2")
                .arg(users, SqlLiteral(s.userName));
        },
        false);

    AddView(registry, "DBA_ROLES", "ROLE V128, PASSWORD_REQUIRED V8",
            QStringLiteral(R"(SELECT U.NAME AS ROLE, coalesce(X.PASSWORD_REQUIRED, 'NO') AS PASSWORD_REQUIRED
  FROM "SYS$USER" U LEFT JOIN "SYS$USERX" X ON X.NAME = U.NAME WHERE U.IS_ROLE = 1 AND U.NAME <> 'PUBLIC')"),
            true);

    // Direct grants only, as Oracle (the user's own and PUBLIC's).
    AddDynamicView(
        registry, "USER_ROLE_PRIVS",
        "USERNAME V128, GRANTED_ROLE V128, ADMIN_OPTION V3, DEFAULT_ROLE V3, OS_GRANTED V3",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(R"(SELECT GRANTEE AS USERNAME, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE,
  'NO' AS OS_GRANTED FROM "SYS$ROLEPRIV" WHERE GRANTEE IN (%1, 'PUBLIC'))")
                .arg(SqlLiteral(s.userName));
        },
        false);
    AddView(registry, "DBA_ROLE_PRIVS", "GRANTEE V128, GRANTED_ROLE V128, ADMIN_OPTION V3, DEFAULT_ROLE V3",
            QStringLiteral(R"(SELECT GRANTEE, GRANTED_ROLE, ADMIN_OPTION, DEFAULT_ROLE FROM "SYS$ROLEPRIV")"),
            true);
    AddView(registry, "DBA_SYS_PRIVS", "GRANTEE V128, PRIVILEGE V40, ADMIN_OPTION V3",
            QStringLiteral(R"(SELECT GRANTEE, PRIVILEGE, ADMIN_OPTION FROM "SYS$SYSPRIV")"), true);
    AddDynamicView(
        registry, "USER_SYS_PRIVS", "USERNAME V128, PRIVILEGE V40, ADMIN_OPTION V3",
        [](SampleDatabase&, const SessionContext& s) {
            return QStringLiteral(R"(SELECT GRANTEE AS USERNAME, PRIVILEGE, ADMIN_OPTION FROM "SYS$SYSPRIV"
  WHERE GRANTEE IN (%1, 'PUBLIC'))")
                .arg(SqlLiteral(s.userName));
        },
        false);

    // Object grants. TYPE (12.1) is the object's type.
    static const QString grants = QStringLiteral(
        R"(SELECT P.GRANTEE AS GRANTEE, O.OWNER AS OWNER, O.NAME AS TABLE_NAME, P.GRANTOR AS GRANTOR,
  P.PRIVILEGE AS PRIVILEGE, P.GRANTABLE AS GRANTABLE, 'NO' AS HIERARCHY, O.TYPE AS TYPE
  FROM "SYS$TABPRIV" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID)");
    AddView(registry, "DBA_TAB_PRIVS",
            "GRANTEE V128, OWNER V128, TABLE_NAME V128, GRANTOR V128, PRIVILEGE V40, GRANTABLE V3, HIERARCHY "
            "V3 9.0,"
            "TYPE V24 12.1",
            grants, true);
    AddDynamicView(
        registry, "ALL_TAB_PRIVS",
        "GRANTOR V128, GRANTEE V128, TABLE_SCHEMA V128, TABLE_NAME V128, PRIVILEGE V40, GRANTABLE V3,"
        "HIERARCHY V3 9.0, TYPE V24 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            return QStringLiteral(R"(SELECT G.GRANTOR, G.GRANTEE, G.OWNER AS TABLE_SCHEMA, G.TABLE_NAME,
  G.PRIVILEGE, G.GRANTABLE, G.HIERARCHY, G.TYPE FROM (%1) AS G
  WHERE G.GRANTOR = %2 OR G.OWNER = %2 OR G.GRANTEE IN (%3))")
                .arg(grants, user, EnabledNamesSql(s));
        },
        false);
    AddDynamicView(
        registry, "USER_TAB_PRIVS",
        "GRANTEE V128, OWNER V128, TABLE_NAME V128, GRANTOR V128, PRIVILEGE V40, GRANTABLE V3,"
        "HIERARCHY V3 9.0, TYPE V24 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            return QStringLiteral(
                       R"(SELECT * FROM (%1) AS G WHERE G.GRANTOR = %2 OR G.OWNER = %2 OR G.GRANTEE = %2)")
                .arg(grants, user);
        },
        false);

    // Column privileges, seen as the table privileges are.
    static const QString columnGrants = QStringLiteral(
        R"(SELECT P.GRANTEE AS GRANTEE, O.OWNER AS OWNER, O.NAME AS TABLE_NAME, P.COLUMN_NAME AS COLUMN_NAME,
  P.GRANTOR AS GRANTOR, P.PRIVILEGE AS PRIVILEGE, P.GRANTABLE AS GRANTABLE
  FROM "SYS$COLPRIV" P JOIN "SYS$OBJ" O ON O.OBJ_ID = P.OBJ_ID)");
    const char* columnPrivColumns = "GRANTEE V128, OWNER V128, TABLE_NAME V128, COLUMN_NAME V128, GRANTOR "
                                    "V128, PRIVILEGE V40, GRANTABLE V3";
    AddView(registry, "DBA_COL_PRIVS", columnPrivColumns, columnGrants, true);
    AddDynamicView(
        registry, "USER_COL_PRIVS", columnPrivColumns,
        [](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            return QStringLiteral(
                       R"(SELECT * FROM (%1) AS G WHERE G.GRANTOR = %2 OR G.OWNER = %2 OR G.GRANTEE = %2)")
                .arg(columnGrants, user);
        },
        false);
    AddDynamicView(
        registry, "ALL_COL_PRIVS",
        "GRANTOR V128, GRANTEE V128, TABLE_SCHEMA V128, TABLE_NAME V128, COLUMN_NAME V128, PRIVILEGE V40,"
        "GRANTABLE V3",
        [](SampleDatabase&, const SessionContext& s) {
            const QString user = SqlLiteral(s.userName);
            return QStringLiteral(
                       R"(SELECT G.GRANTOR, G.GRANTEE, G.OWNER AS TABLE_SCHEMA, G.TABLE_NAME, G.COLUMN_NAME,
  G.PRIVILEGE, G.GRANTABLE FROM (%1) AS G WHERE G.GRANTOR = %2 OR G.OWNER = %2 OR G.GRANTEE IN (%3))")
                .arg(columnGrants, user, EnabledNamesSql(s));
        },
        false);

    // The system privileges there are; PUBLIC reads it.
    std::vector<QStringList> privilegeRows;
    for (int i = 0; i < SystemPrivilegeCount; ++i)
        privilegeRows.push_back({QString::number(SystemPrivileges[i].number),
                                 Literal(QString::fromLatin1(SystemPrivileges[i].name)),
                                 QStringLiteral("0")});
    AddView(registry, "SYSTEM_PRIVILEGE_MAP", "PRIVILEGE N, NAME V40, PROPERTY N",
            Rows(privilegeRows,
                 {QStringLiteral("PRIVILEGE"), QStringLiteral("NAME"), QStringLiteral("PROPERTY")}),
            false);

    // The roles and system privileges the session has now (SET ROLE, default roles); the DBA
    // role holds every system privilege.
    AddDynamicView(
        registry, "SESSION_ROLES", "ROLE V128",
        [](SampleDatabase&, const SessionContext& s) {
            return EnabledRolesCte(s, SqlLiteral(s.userName)) +
                   QStringLiteral("SELECT N AS ROLE FROM \"$R\" WHERE N NOT IN (%1, 'PUBLIC')")
                       .arg(SqlLiteral(s.userName));
        },
        false);
    const QString privilegeNames = Rows(
        privilegeRows, {QStringLiteral("PRIVILEGE"), QStringLiteral("NAME"), QStringLiteral("PROPERTY")});
    AddDynamicView(
        registry, "SESSION_PRIVS", "PRIVILEGE V40",
        [privilegeNames](SampleDatabase&, const SessionContext& s) {
            return EnabledRolesCte(s, SqlLiteral(s.userName)) +
                   QStringLiteral(
                       "SELECT PRIVILEGE FROM \"SYS$SYSPRIV\" WHERE GRANTEE IN (SELECT N FROM \"$R\") "
                       "UNION SELECT M.NAME FROM (%1) AS M WHERE %2 OR EXISTS (SELECT 1 FROM \"$R\" "
                       "WHERE N = 'DBA')")
                       .arg(privilegeNames, s.sysdba ? QStringLiteral("1") : QStringLiteral("0"));
        },
        false);

    // The users the password file lists for SYSDBA and SYSOPER.
    AddView(registry, "V$PWFILE_USERS", "USERNAME V128, SYSDBA V5, SYSOPER V5, SYSASM V5 11.1",
            QStringLiteral(
                R"(SELECT NAME AS USERNAME, CASE WHEN SYSDBA = 1 THEN 'TRUE' ELSE 'FALSE' END AS SYSDBA,
  CASE WHEN SYSOPER = 1 THEN 'TRUE' ELSE 'FALSE' END AS SYSOPER, 'FALSE' AS SYSASM
  FROM "SYS$USER" WHERE IS_ROLE = 0 AND (SYSDBA = 1 OR SYSOPER = 1))"),
            true);

    // Profiles: every profile with all 16 resources; a resource the profile does not set
    // reads DEFAULT (the DEFAULT profile sets them all).
    std::vector<QStringList> resourceRows;
    for (int i = 0; i < 16; ++i)
        resourceRows.push_back({Literal(QString::fromLatin1(ProfileResources[i])), QString::number(i),
                                i < 9 ? QStringLiteral("'KERNEL'") : QStringLiteral("'PASSWORD'")});
    const QString resources =
        Rows(resourceRows,
             {QStringLiteral("RESOURCE_NAME"), QStringLiteral("RESOURCE#"), QStringLiteral("RESOURCE_TYPE")});
    AddView(
        registry, "DBA_PROFILES",
        "PROFILE V128, RESOURCE_NAME V32, RESOURCE_TYPE V8, LIMIT V128, COMMON V3 12.1",
        QStringLiteral(
            R"(SELECT P.PROFILE AS PROFILE, R.RESOURCE_NAME AS RESOURCE_NAME, R.RESOURCE_TYPE AS RESOURCE_TYPE,
  coalesce(L.LIMIT_VALUE, 'DEFAULT') AS "LIMIT", 'NO' AS COMMON
  FROM (SELECT DISTINCT PROFILE FROM "SYS$PROFILE") AS P CROSS JOIN (%1) AS R
  LEFT JOIN "SYS$PROFILE" L ON L.PROFILE = P.PROFILE AND L.RESOURCE_NAME = R.RESOURCE_NAME)")
            .arg(resources),
        true);
}

} // namespace sample::dictionary
