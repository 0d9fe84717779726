// Logons to the sample database and the connection's choice of driver.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

// Opens connections to the sample database with chosen parameters and checks either the error a
// refused logon gives or the session an accepted one gets. The first fixture turns each attempt
// into a message, so a test compares one string per combination of user, password, mode and
// database. The second fixture prepares a logon with openAhead() and then opens a separate
// connection, comparing session numbers to see which of the two supplied the session. The prepared
// logon is shared through TqzConnection itself, not through a connection object, so those tests
// depend on the order of their calls.
class Logon : public SampleFixture
{
protected:
    // Returns the message of the refused logon, or an empty string when the logon succeeds. An
    // empty `database` stands for the fixture's sample identifier. The connection is local, so an
    // accepted session does not outlast the call.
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
    // Each account differs from the default options in one setting, so each expected code below
    // can come only from that setting.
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
    // SCOTT's password is right here, so the refusal is about the mode. ADMIN's wrong password
    // below gives ORA-01017 even with SysDBA, a mode that account may use.
    EXPECT_EQ(logonError("SCOTT", "scott", "SysDBA"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(logonError("SCOTT", "scott", "SysOper"), "ORA-01031: insufficient privileges");
    EXPECT_EQ(logonError("ADMIN", "wrong", "SysDBA"), denied);
    EXPECT_EQ(logonError("scott", "scott"), QString()); // unquoted names fold to upper case
    EXPECT_EQ(logonError("", ""), denied);
}

TEST_F(Logon, SysdbaSessionIsSys)
{
    // The privileged session reports SYS although ADMIN logged on. The same account in the default
    // mode keeps its own name, even while the first session is still open.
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
    // The expected text is the failure to load OCI.DLL, so this holds only where that library
    // cannot be loaded.
    const QString message = logonError("SCOTT", "scott", "Normal", "ORCL");
    EXPECT_EQ(message, "OCI.DLLの読込みに失敗しました。\r\nOracleクライアントがインストールされているか、"
                       "OracleクライアントとQZのbit数が一致しているかご確認ください。");
}

TEST_F(Logon, PrivilegesOnOtherSchemas)
{
    exec("CREATE TABLE PRIV_T (X NUMBER)");
    exec("INSERT INTO PRIV_T VALUES (1)");
    // The other sessions see only committed rows; without this ADMIN would read an empty table.
    exec("COMMIT");
    auto reader = connect(QStringLiteral("READER"));
    // A reader without rights is told that the table does not exist, while the DROP below is
    // refused for lack of privileges.
    EXPECT_TRUE(error(*reader, "SELECT * FROM SCOTT.PRIV_T").startsWith("ORA-00942"));
    EXPECT_TRUE(error(*reader, "DROP TABLE SCOTT.PRIV_T").startsWith("ORA-01031"));
    auto admin = connect(QStringLiteral("ADMIN"));
    EXPECT_EQ(rows(*admin, "SELECT X FROM SCOTT.PRIV_T"), QStringList{"1"});
}

namespace {

// Logons made ahead: the database numbers its sessions in logon order, so a session's SID
// tells whether a connection took over the one made ahead or logged on anew.
class LogonAhead : public SampleFixture
{
protected:
    void TearDown() override
    {
        // The prepared logon outlives the connection that asked for it, so it is dropped here,
        // before the base fixture's teardown, and cannot reach the next test.
        TqzConnection::dropLogonAhead();
        SampleFixture::TearDown();
    }

    // Only sets the parameters, leaving the caller to choose between openAhead() and open(). Two
    // calls with the same arguments give separate connections with equal logons.
    std::unique_ptr<TqzConnection> unopened(const QString& user, const QString& password,
                                            const QString& database = QString())
    {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), user);
        connection->setParam(QStringLiteral("Password"), password);
        connection->setParam(QStringLiteral("Database"), database.isEmpty() ? identifier : database);
        connection->setParam(QStringLiteral("AuthMode"), QStringLiteral("Normal"));
        return connection;
    }

    int sidOf(TqzConnection& connection)
    {
        // A result without rows gives 0, since value(0) is then an empty string.
        return rows(connection, "SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0).toInt();
    }

    // The SID the next logon gets: the one after a session opened now.
    int lastSid() { return sidOf(*connect(QStringLiteral("READER"))); }
};

} // namespace

TEST_F(LogonAhead, TheNextConnectionWithTheSameLogonTakesTheSessionOver)
{
    // Measuring uses up a number itself. If this gives 5, the session made ahead is 6 and the
    // final lastSid() gets 7; a fresh logon by `later` would have made them 7 and 8.
    const int before = lastSid();
    // The temporary connection is gone after this statement, yet its session stays available to
    // `later`.
    unopened("SCOTT", "scott")->openAhead();
    auto later = unopened("SCOTT", "scott");
    // What the driver does not read (the client library's place) does not tell logons apart.
    later->setVendorHome(QStringLiteral("/opt/oracle"));
    later->open();
    EXPECT_EQ(sidOf(*later), before + 1);
    EXPECT_EQ(rows(*later, "SELECT USER FROM DUAL"), QStringList{"SCOTT"});
    EXPECT_EQ(lastSid(), before + 2) << "a second session was made";
}

TEST_F(LogonAhead, AnotherLogonDropsTheSessionMadeAheadAndLogsOnItself)
{
    const int before = lastSid();
    unopened("SCOTT", "scott")->openAhead();
    auto reader = unopened("READER", "reader");
    reader->open();
    // With `before` at 5, the dropped session had 6, so READER gets 7 and the SCOTT logon below
    // gets 8.
    EXPECT_EQ(sidOf(*reader), before + 2);
    EXPECT_EQ(rows(*reader, "SELECT USER FROM DUAL"), QStringList{"READER"});
    // Nothing is kept ahead any more: the same logon as the dropped one makes a new session.
    auto scott = unopened("SCOTT", "scott");
    scott->open();
    EXPECT_EQ(sidOf(*scott), before + 3);
}

TEST_F(LogonAhead, TheErrorOfALogonMadeAheadReachesTheConnectionThatTakesIt)
{
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    // A refused logon must not throw here: nothing catches it, and the error is expected only from
    // open() below.
    unopened("SCOTT", "wrong")->openAhead();
    auto same = unopened("SCOTT", "wrong");
    try {
        same->open();
        // Reached only if open() returns normally; without it a logon that wrongly succeeds would
        // skip the message check unnoticed.
        ADD_FAILURE() << "the wrong password logged on";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), denied);
    }
    EXPECT_FALSE(same->connected());

    // A logon with other values does not see the error of the one made ahead.
    unopened("SCOTT", "wrong")->openAhead();
    auto corrected = unopened("SCOTT", "scott");
    EXPECT_NO_THROW(corrected->open());
    EXPECT_TRUE(corrected->connected());
}

TEST_F(LogonAhead, ADroppedLogonIsNotTakenAndAnOracleIdentifierIsNotLoggedOnAhead)
{
    const int before = lastSid();
    unopened("SCOTT", "scott")->openAhead();
    TqzConnection::dropLogonAhead();
    auto scott = unopened("SCOTT", "scott");
    scott->open();
    // The dropped session used before + 1, so that number here would mean it had been taken over
    // after all.
    EXPECT_EQ(sidOf(*scott), before + 2);

    // Without a client library nothing happens ahead; the logon itself says what is missing.
    auto oracle = unopened("SCOTT", "scott", QStringLiteral("ORCL"));
    // The same parameters are silent ahead and throw on open(), so a caller may prepare a logon
    // without knowing which driver the identifier leads to.
    EXPECT_NO_THROW(oracle->openAhead());
    EXPECT_THROW(oracle->open(), EDatabaseError);
}
