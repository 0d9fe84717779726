// The block that fills a table from a cursor loop, as the script name table window sends it.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class CursorLoop : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        exec(*owner, "CREATE TABLE NAMES (OWNER VARCHAR2(255), OBJECT_NAME VARCHAR2(255), "
                     "OBJECT_TYPE VARCHAR2(255), SCRIPT_NAME VARCHAR2(12))");
    }

    static QString block(const QString& cursor, const QString& values, bool innerBlock = true)
    {
        return QStringLiteral("DECLARE\n  CURSOR CDATA IS %1;\nBEGIN\n  FOR RDATA IN CDATA LOOP\n%2"
                              "      INSERT INTO NAMES\n        VALUES(%3);\n%4  END LOOP;\nEND;")
            .arg(cursor, innerBlock ? QStringLiteral("    BEGIN\n") : QString(), values,
                 innerBlock ? QStringLiteral("    END;\n") : QString());
    }
};

TEST_F(CursorLoop, EveryRowOfTheQueryBecomesARowOfTheTable)
{
    exec(*owner,
         block(
             "SELECT 'TEASHOP' OWNER, OBJECT_NAME, OBJECT_TYPE FROM USER_OBJECTS WHERE OBJECT_NAME "
             "LIKE 'TEA_O%' AND OBJECT_TYPE = 'TABLE'",
             "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, SUBSTR(RDATA.OBJECT_NAME, 1, 5) || '.SQL'"));
    EXPECT_EQ(
        rows(*owner, "SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM NAMES ORDER BY OBJECT_NAME"),
        rows(*owner, "SELECT 'TEASHOP', OBJECT_NAME, OBJECT_TYPE, SUBSTR(OBJECT_NAME, 1, 5) || '.SQL' "
                     "FROM USER_OBJECTS WHERE OBJECT_NAME LIKE 'TEA_O%' AND OBJECT_TYPE = 'TABLE' "
                     "ORDER BY OBJECT_NAME"));
    EXPECT_FALSE(rows(*owner, "SELECT * FROM NAMES").isEmpty());

    // Without the inner block, with the record's name in other case and text in quotes that
    // looks like a field.
    exec(*owner, "DELETE FROM NAMES");
    exec(*owner, block("SELECT OBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'TEA_PRODUCT'",
                       "'rdata.owner', rdata . OBJECT_NAME, 'X', 'P.SQL'", false));
    EXPECT_EQ(rows(*owner, "SELECT * FROM NAMES"), QStringList{"rdata.owner|TEA_PRODUCT|X|P.SQL"});
}

TEST_F(CursorLoop, AFailingRowLeavesNoRowOfTheBlock)
{
    const QString text = error(*owner, block("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS",
                                             "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, "
                                             "RDATA.OBJECT_NAME || '.SQL'"));
    EXPECT_TRUE(text.startsWith("ORA-12899")) << text.toStdString();
    EXPECT_TRUE(rows(*owner, "SELECT * FROM NAMES").isEmpty());
    EXPECT_TRUE(error(*reader, block("SELECT OWNER, OBJECT_NAME, OBJECT_TYPE FROM ALL_OBJECTS",
                                     "RDATA.OWNER, RDATA.OBJECT_NAME, RDATA.OBJECT_TYPE, 'X'"))
                    .startsWith("ORA-00942"))
        << "the table is another user's";
}

} // namespace
