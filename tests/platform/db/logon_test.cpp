// Logons to the sample database and the connection's choice of driver.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class Logon : public SampleFixture
{
protected:
    QString logonError(const QString& user, const QString& password,
                       const QString& mode = QStringLiteral("Normal"), const QString& database = QString())
    {
        TqzConnection conn;
        conn.setParam(QStringLiteral("User_Name"), user);
        conn.setParam(QStringLiteral("Password"), password);
        conn.setParam(QStringLiteral("Database"), database.isEmpty() ? identifier : database);
        conn.setParam(QStringLiteral("AuthMode"), mode);
        conn.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));
        try {
            conn.open();
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(conn.connected());
            return e.message();
        }
        return QString();
    }
};

} // namespace

TEST_F(Logon, FailuresCarryOraclesCodes)
{
    sample::UserOptions locked;
    locked.locked = true;
    database->createUser(QStringLiteral("LOCKED_USER"), QStringLiteral("pw"), locked);
    sample::UserOptions expired;
    expired.expired = true;
    database->createUser(QStringLiteral("OLD_USER"), QStringLiteral("pw"), expired);
    sample::UserOptions noSession;
    noSession.createSession = false;
    database->createUser(QStringLiteral("NOLOGIN"), QStringLiteral("pw"), noSession);

    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError("SCOTT", "wrong"), denied);
    EXPECT_EQ(logonError("SCOTT", "SCOTT"), denied); // passwords are case-sensitive
    EXPECT_EQ(logonError("NOBODY", "scott"), denied);
    EXPECT_EQ(logonError("LOCKED_USER", "bad"), denied); // a wrong password says nothing more
    EXPECT_EQ(logonError("LOCKED_USER", "pw"), "ORA-28000: the account is locked");
    EXPECT_EQ(logonError("OLD_USER", "pw"), "ORA-28001: the password has expired");
    EXPECT_EQ(logonError("NOLOGIN", "pw"),
              "ORA-01045: user NOLOGIN lacks CREATE SESSION privilege; logon denied");
    EXPECT_EQ(logonError("SCOTT", "scott", "SysDBA"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(logonError("SCOTT", "scott", "SysOper"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(logonError("ADMIN", "wrong", "SysDBA"), denied);
    EXPECT_EQ(logonError("scott", "scott"), QString()); // unquoted names fold to upper case
    EXPECT_EQ(logonError("", ""), denied);
}

TEST_F(Logon, SysdbaSessionIsSys)
{
    auto sys = connect(QStringLiteral("ADMIN"), QStringLiteral("SysDBA"));
    EXPECT_EQ(rows(*sys, "SELECT USER, SYS_CONTEXT('USERENV', 'ISDBA') FROM DUAL"), QStringList{"SYS|TRUE"});
    auto plain = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*plain, "SELECT USER, SYS_CONTEXT('USERENV', 'ISDBA') FROM DUAL"),
              QStringList{"ADMIN|FALSE"});
}

TEST_F(Logon, MatchesSampleIdentifierWithoutRegardToCase)
{
    EXPECT_EQ(logonError("SCOTT", "scott", "Normal", identifier.toUpper()), QString());
}

TEST_F(Logon, OtherIdentifiersNeedTheClientLibrary)
{
    const QString message = logonError("SCOTT", "scott", "Normal", "ORCL");
    EXPECT_EQ(message, "OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているか、"
                       "OracleクライアントとQZのbit数が一致しているかご確認ください。");
}

TEST_F(Logon, PrivilegesOnOtherSchemas)
{
    exec("CREATE TABLE PRIV_T (X NUMBER)");
    exec("INSERT INTO PRIV_T VALUES (1)");
    exec("COMMIT");
    auto reader = connect(QStringLiteral("READER"));
    EXPECT_TRUE(error(*reader, "SELECT * FROM SCOTT.PRIV_T").startsWith("ORA-00942"));
    EXPECT_TRUE(error(*reader, "DROP TABLE SCOTT.PRIV_T").startsWith("ORA-01031"));
    auto admin = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT X FROM SCOTT.PRIV_T"), QStringList{"1"});
}
