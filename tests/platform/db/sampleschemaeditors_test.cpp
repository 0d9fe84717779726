// Statements of the schema object editors that the sample database answers as the server
// does: privileges on sequences by version, DDL while another session holds changes.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledatabase.h"

using namespace dbtest;

namespace {

using SchemaEditorStatements = SampleFixture;

TEST_F(SchemaEditorStatements, KeepSequenceIsASequencePrivilegeFrom12Point1)
{
    exec("CREATE SEQUENCE S");
    database->setVersion(QStringLiteral("12.1.0.2.0"));
    exec("GRANT KEEP SEQUENCE, SELECT ON S TO READER");
    EXPECT_EQ(rows("SELECT PRIVILEGE FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'S' ORDER BY PRIVILEGE"),
              (QStringList{"KEEP SEQUENCE", "SELECT"}));
    exec("REVOKE KEEP SEQUENCE ON S FROM READER");
    EXPECT_EQ(rows("SELECT PRIVILEGE FROM USER_TAB_PRIVS WHERE TABLE_NAME = 'S'"), QStringList{"SELECT"});

    database->setVersion(QStringLiteral("11.2.0.4.0"));
    EXPECT_EQ(error("GRANT KEEP SEQUENCE ON S TO READER"),
              "ORA-02205: only SELECT and ALTER privileges are valid for sequences");
    // Other privileges stay refused at any version.
    database->setVersion(QStringLiteral("19.0.0.0.0"));
    EXPECT_EQ(error("GRANT EXECUTE ON S TO READER"),
              "ORA-02205: only SELECT and ALTER privileges are valid for sequences");
}

// DDL of the editors meets another session's uncommitted rows: it waits for the lock as DML
// does, then fails with ORA-00054 and changes nothing; once the rows are committed it runs.
TEST_F(SchemaEditorStatements, DdlWaitsForAnotherSessionsChangesThenFailsAsBusy)
{
    exec("CREATE TABLE T (N NUMBER)");
    std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("ADMIN"));
    database->setLockTimeout(100);
    exec("INSERT INTO T VALUES (1)");
    const std::vector<const char*> statements = {
        "CREATE USER NEWCOMER IDENTIFIED BY first1",
        "CREATE TABLE SCOTT.U (N NUMBER)",
        "GRANT SELECT ON SCOTT.T TO READER",
        "ALTER USER READER IDENTIFIED BY other1",
        "DROP USER READER CASCADE",
    };
    for (const char* sql : statements)
        EXPECT_EQ(error(*admin, sql).left(10), "ORA-00054:") << sql;
    // A user made by the database itself waits the same lock timeout.
    try {
        database->createUser(QStringLiteral("DIRECT"), QStringLiteral("direct"));
        ADD_FAILURE() << "a user was made while another session held the lock";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message().left(10), "ORA-00054:") << e.message().toStdString();
    }
    EXPECT_EQ(
        rows(*admin, "SELECT COUNT(*) FROM DBA_USERS WHERE USERNAME IN ('NEWCOMER', 'READER', 'DIRECT')"),
        QStringList{"1"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_TABLES WHERE OWNER = 'SCOTT' AND TABLE_NAME = 'U'"),
              QStringList{"0"});

    exec("COMMIT");
    for (const char* sql : statements)
        EXPECT_EQ(error(*admin, sql), "") << sql;
    EXPECT_EQ(rows(*admin, "SELECT USERNAME FROM DBA_USERS WHERE USERNAME IN ('NEWCOMER', 'READER')"),
              QStringList{"NEWCOMER"});
}

} // namespace
