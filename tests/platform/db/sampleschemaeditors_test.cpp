// Statements of the schema object editors that the sample database answers as the server
// does: privileges on sequences by version.

#include "sampletestenv.h"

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

} // namespace
