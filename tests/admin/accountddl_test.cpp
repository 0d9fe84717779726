// The user and role editors' statements as exact text: the create example of an OS user, the
// quota clause table, alter scripts holding only what changed, the privilege lines with the
// admin option taken away alone, passwords quoted with their case, hostile names quoted.

#include "admin/accountddl.h"
#include "common/qzsub.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"

#include <gtest/gtest.h>

namespace {

TqzGrantTick Tick(const char* name, bool granted, bool admin, bool wasGranted = false, bool wasAdmin = false)
{
    return {QString::fromUtf8(name), granted, admin, wasGranted, wasAdmin};
}

TEST(AccountDDL, QuotaClauses)
{
    struct Case
    {
        const char* Size;
        const char* Clause;
    } cases[] = {
        {"100", "QUOTA 100K ON USERS"},     {"UNLIMITED", "QUOTA UNLIMITED ON USERS"},
        {"0", "QUOTA 0 ON USERS"},          {"10M", "QUOTA 10M ON USERS"},
        {"10240", "QUOTA 10240K ON USERS"}, {"1.5", "QUOTA 1.5 ON USERS"},
        {"007", "QUOTA 007K ON USERS"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuotaClause(QString::fromLatin1(c.Size), QStringLiteral("USERS")),
                  QString::fromLatin1(c.Clause))
            << c.Size;
    EXPECT_EQ(QuotaClause(QStringLiteral("100"), QStringLiteral("user data")),
              QStringLiteral("QUOTA 100K ON \"user data\""));
}

TEST(AccountDDL, CreateScriptOfAnOsUserWithAQuotaAndARole)
{
    TqzUserDef def;
    def.Name = QStringLiteral("OPS$SCOTT");
    def.Auth = TqzUserAuth::External;
    def.DefaultTablespace = QStringLiteral("USERS");
    def.QuotaEditable = true;
    def.Quotas = {{QStringLiteral("SYSTEM"), QString(), QString()},
                  {QStringLiteral("USERS"), QStringLiteral("10240"), QString()}};
    QStringList lines = UserCreateLines(def);
    lines += GranteeCreateLines(def.Name, {Tick("CONNECT", true, false), Tick("DBA", false, false)}, {}, {});
    EXPECT_EQ(lines,
              (QStringList{"CREATE USER OPS$SCOTT", "IDENTIFIED EXTERNALLY", "DEFAULT TABLESPACE USERS",
                           "QUOTA 10240K ON USERS", "/", "GRANT \"CONNECT\" TO OPS$SCOTT", "/"}))
        << "CONNECT is a reserved word: quoted";
}

TEST(AccountDDL, CreateScriptWithEveryClauseAndNoQuotasUnderUnlimitedTablespace)
{
    TqzUserDef def;
    def.Name = QStringLiteral("new_user");
    def.Password = QStringLiteral("Secret1");
    def.DefaultTablespace = QStringLiteral("USERS");
    def.TemporaryTablespace = QStringLiteral("TEMP");
    def.Profile = QStringLiteral("TEA_STAFF");
    def.Lock = true;
    def.Expire = true;
    def.QuotaEditable = false;
    def.Quotas = {{QStringLiteral("USERS"), QStringLiteral("UNLIMITED"), QString()}};
    EXPECT_EQ(UserCreateLines(def),
              (QStringList{"CREATE USER \"new_user\"", "IDENTIFIED BY \"Secret1\"",
                           "DEFAULT TABLESPACE USERS", "TEMPORARY TABLESPACE TEMP", "PROFILE TEA_STAFF",
                           "ACCOUNT LOCK", "PASSWORD EXPIRE", "/"}));
    def.Auth = TqzUserAuth::Global;
    def.ExternalName = QStringLiteral("CN=it's me");
    EXPECT_EQ(UserCreateLines(def).at(1), QStringLiteral("IDENTIFIED GLOBALLY AS 'CN=it''s me'"));
}

TEST(AccountDDL, AlterScriptsHoldOnlyTheChangedClauses)
{
    TqzUserDef loaded;
    loaded.Name = QStringLiteral("TEASHOP");
    loaded.Password = kPasswordPlaceholder;
    loaded.DefaultTablespace = QStringLiteral("USERS");
    loaded.TemporaryTablespace = QStringLiteral("TEMP");
    loaded.Profile = QStringLiteral("DEFAULT");
    loaded.Lock = true;
    loaded.Expire = true;
    loaded.QuotaEditable = true;
    loaded.Quotas = {{QStringLiteral("SYSTEM"), QString(), QString()},
                     {QStringLiteral("USERS"), QStringLiteral("100"), QString()}};

    EXPECT_TRUE(UserAlterLines(loaded, loaded).isEmpty()) << "nothing changed";

    TqzUserDef now = loaded;
    now.Lock = false;
    now.Expire = false;  // cannot be undone: writes nothing
    now.Profile.clear(); // emptied: writes nothing
    now.Quotas[0].Size = QStringLiteral("10M");
    now.Quotas[1].Size.clear(); // cleared: writes nothing
    EXPECT_EQ(UserAlterLines(loaded, now),
              (QStringList{"ALTER USER TEASHOP", "ACCOUNT UNLOCK", "QUOTA 10M ON SYSTEM", "/"}));

    now = loaded;
    now.Password = QStringLiteral("n3w Pw");
    now.TemporaryTablespace = QStringLiteral("TEMP2");
    EXPECT_EQ(UserAlterLines(loaded, now), (QStringList{"ALTER USER TEASHOP", "IDENTIFIED BY \"n3w Pw\"",
                                                        "TEMPORARY TABLESPACE TEMP2", "/"}));

    now = loaded;
    now.Auth = TqzUserAuth::External;
    EXPECT_EQ(UserAlterLines(loaded, now), (QStringList{"ALTER USER TEASHOP", "IDENTIFIED EXTERNALLY", "/"}));
}

TEST(AccountDDL, RoleTicksOnlyGiveGrantAndRevokeLinesWithoutAlterUser)
{
    TqzUserDef loaded;
    loaded.Name = QStringLiteral("TEAREAD");
    QStringList lines = UserAlterLines(loaded, loaded);
    lines += GranteeAlterLines(
        loaded.Name,
        {Tick("CONNECT", true, false), Tick("TEASHOP_READER", false, false, true, false),
         Tick("TEASHOP_WRITER", true, true), Tick("RESOURCE", true, true, true, true)},
        {Tick("CREATE TABLE", true, false), Tick("CREATE SESSION", false, false, true, false)});
    EXPECT_EQ(lines,
              (QStringList{"GRANT \"CONNECT\" TO TEAREAD", "/", "REVOKE TEASHOP_READER FROM TEAREAD", "/",
                           "GRANT TEASHOP_WRITER TO TEAREAD WITH ADMIN OPTION", "/",
                           "GRANT CREATE TABLE TO TEAREAD", "/", "REVOKE CREATE SESSION FROM TEAREAD", "/"}));
}

TEST(AccountDDL, AnAdminOptionTakenAwayAloneIsRevokedAndTheGrantGivenAgain)
{
    // A plain GRANT would leave the admin option in place.
    EXPECT_EQ(GranteeAlterLines(QStringLiteral("R1"), {Tick("TEASHOP_READER", true, false, true, true)},
                                {Tick("CREATE VIEW", true, false, true, true)}),
              (QStringList{"REVOKE TEASHOP_READER FROM R1", "/", "GRANT TEASHOP_READER TO R1", "/",
                           "REVOKE CREATE VIEW FROM R1", "/", "GRANT CREATE VIEW TO R1", "/"}));
    // Admin added to a granted line: a grant with the option, no revoke.
    EXPECT_EQ(GranteeAlterLines(QStringLiteral("R1"), {Tick("TEASHOP_READER", true, true, true, false)}, {}),
              (QStringList{"GRANT TEASHOP_READER TO R1 WITH ADMIN OPTION", "/"}));
}

TEST(AccountDDL, ObjectPrivilegeLinesAndTheirGrantsAndRevokes)
{
    EXPECT_EQ(ObjPrivLineText("HR", "EMPLOYEES", "SELECT    ", ""), QStringLiteral("SELECT ON HR.EMPLOYEES"));
    EXPECT_EQ(ObjPrivLineText("SYS", "DATA_DIR", "READ      ", "DIRECTORY"),
              QStringLiteral("READ ON DIRECTORY DATA_DIR"));
    EXPECT_EQ(ObjPrivLineText("TEASHOP", "it's", "UPDATE    ", "TABLE"),
              QStringLiteral("UPDATE ON TEASHOP.\"it's\""));
    EXPECT_EQ(GranteeCreateLines(QStringLiteral("a b"), {}, {Tick("CREATE SESSION", true, true)},
                                 {{QStringLiteral("SELECT ON HR.EMPLOYEES"), true},
                                  {QStringLiteral("READ ON DIRECTORY DATA_DIR"), false}}),
              (QStringList{"GRANT CREATE SESSION TO \"a b\" WITH ADMIN OPTION", "/",
                           "GRANT SELECT ON HR.EMPLOYEES TO \"a b\" WITH GRANT OPTION", "/",
                           "GRANT READ ON DIRECTORY DATA_DIR TO \"a b\"", "/"}));
    EXPECT_EQ(
        ObjPrivRevokeStatement(QStringLiteral("SELECT ON HR.EMPLOYEES"), QStringLiteral("U"), false, true),
        QStringLiteral("REVOKE SELECT ON HR.EMPLOYEES FROM U FORCE"));
    EXPECT_EQ(ObjPrivRevokeStatement(QStringLiteral("REFERENCES ON HR.T"), QStringLiteral("U"), true, true),
              QStringLiteral("REVOKE REFERENCES ON HR.T FROM U CASCADE CONSTRAINTS FORCE"));
}

TEST(AccountDDL, RoleStatements)
{
    EXPECT_EQ(RoleCreateLines(QStringLiteral("R1"), TqzRoleAuth::None, QString()),
              (QStringList{"CREATE ROLE R1", "NOT IDENTIFIED", "/"}));
    // Kept as typed, in double quotes: never upper-cased, never bare.
    EXPECT_EQ(RoleCreateLines(QStringLiteral("R1"), TqzRoleAuth::Password, QStringLiteral("a-b c")),
              (QStringList{"CREATE ROLE R1", "IDENTIFIED BY \"a-b c\"", "/"}));
    EXPECT_EQ(RoleCreateLines(QStringLiteral("R1"), TqzRoleAuth::Global, QString()).at(1),
              QStringLiteral("IDENTIFIED GLOBALLY"));
    EXPECT_TRUE(RoleAlterLines(QStringLiteral("R1"), TqzRoleAuth::Password, TqzRoleAuth::Password, false,
                               kPasswordPlaceholder)
                    .isEmpty());
    EXPECT_EQ(
        RoleAlterLines(QStringLiteral("R1"), TqzRoleAuth::Password, TqzRoleAuth::External, false, QString()),
        (QStringList{"ALTER ROLE R1", "IDENTIFIED EXTERNALLY", "/"}));
    EXPECT_EQ(RoleAlterLines(QStringLiteral("R1"), TqzRoleAuth::Password, TqzRoleAuth::Password, true,
                             QStringLiteral("Pw2")),
              (QStringList{"ALTER ROLE R1", "IDENTIFIED BY \"Pw2\"", "/"}));
    EXPECT_EQ(RoleDropLines(QStringLiteral("r")), (QStringList{"DROP ROLE \"r\"", "/"}));
    EXPECT_EQ(UserDeleteStatement(QStringLiteral("U"), true), QStringLiteral("DROP USER U CASCADE"));
    EXPECT_EQ(UserDeleteStatement(QStringLiteral("U"), false), QStringLiteral("DROP USER U"));
}

TEST(AccountDDL, MissingPasswordsInATypedScript)
{
    struct Case
    {
        QStringList Lines;
        bool Missing;
    } cases[] = {
        {{"CREATE USER U", "IDENTIFIED BY \"          \"", "/"}, true},
        {{"CREATE USER U", "IDENTIFIED BY", "/"}, true},
        {{"CREATE ROLE R", "IDENTIFIED BY           ", "/"}, true},
        {{"CREATE USER U", "IDENTIFIED BY \"pw\"", "/"}, false},
        {{"CREATE USER U IDENTIFIED BY pw", "/"}, false},
        {{"CREATE USER U", "IDENTIFIED EXTERNALLY", "/"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasMissingPassword(c.Lines), c.Missing) << c.Lines.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(IsValidPassword(QStringLiteral("a\"b")));
    EXPECT_TRUE(IsBlankPassword(kPasswordPlaceholder));
}

TEST(AccountDDL, HostileNamesAreQuotedInEveryStatement)
{
    for (const HostileName& h : kHostileNames) {
        const QString q = h.quoted();
        TqzUserDef def;
        def.Name = h.name();
        def.Password = QStringLiteral("pw");
        def.DefaultTablespace = h.name();
        def.Profile = h.name();
        def.QuotaEditable = true;
        def.Quotas = {{h.name(), QStringLiteral("5"), QString()}};
        EXPECT_EQ(UserCreateLines(def),
                  (QStringList{"CREATE USER " + q, "IDENTIFIED BY \"pw\"", "DEFAULT TABLESPACE " + q,
                               "PROFILE " + q, "QUOTA 5K ON " + q, "/"}))
            << h.Name;
        EXPECT_EQ(UserDropLines(h.name()).first(), "DROP USER " + q);
        EXPECT_EQ(RoleCreateLines(h.name(), TqzRoleAuth::None, QString()).first(), "CREATE ROLE " + q);
        EXPECT_EQ(GranteeAlterLines(h.name(), {Tick(h.Name, true, false)}, {}).first(),
                  "GRANT " + q + " TO " + q);
        EXPECT_EQ(ObjPrivRevokeStatement(QStringLiteral("SELECT ON A.B"), h.name(), false, false),
                  "REVOKE SELECT ON A.B FROM " + q);
    }
}

} // namespace
