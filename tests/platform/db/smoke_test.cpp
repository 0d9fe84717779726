#include "sampletestenv.h"

using namespace dbtest;

class Smoke : public SampleFixture
{
};

TEST_F(Smoke, DualAndTables)
{
    EXPECT_EQ(rows("SELECT 1, 'A', USER FROM DUAL"), QStringList{"1|A|SCOTT"});
    exec("CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(10) NOT NULL, D DATE)");
    EXPECT_EQ(exec("INSERT INTO T VALUES (1, 'x', SYSDATE)"), 1);
    EXPECT_EQ(rows("SELECT ID, NAME, D FROM T"), QStringList{"1|x|2026-12-14 10:30:15"});
}
