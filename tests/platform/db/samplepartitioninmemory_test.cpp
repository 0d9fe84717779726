// The INMEMORY clause of single partitions and subpartitions, as the storage frame writes it
// into CREATE TABLE, read back through the partition views.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class PartitionInMemory : public SampleFixture
{
protected:
    void create()
    {
        exec("CREATE TABLE IM_SALES (ID NUMBER, SOLD NUMBER(4)) PARTITION BY RANGE (SOLD) "
             "SUBPARTITION BY HASH (ID) ("
             "PARTITION P1 VALUES LESS THAN (2025) INMEMORY MEMCOMPRESS FOR QUERY HIGH PRIORITY HIGH "
             "(SUBPARTITION S1 NO INMEMORY, SUBPARTITION S2 INMEMORY PRIORITY LOW TABLESPACE USERS), "
             "PARTITION P2 VALUES LESS THAN (MAXVALUE) NO INMEMORY)");
    }
};

} // namespace

TEST_F(PartitionInMemory, EachPartitionKeepsItsOwnClause)
{
    database->setVersion("19.0.0.0.0");
    create();
    EXPECT_EQ(rows("SELECT PARTITION_NAME, INMEMORY, INMEMORY_PRIORITY, INMEMORY_COMPRESSION FROM "
                   "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IM_SALES' ORDER BY PARTITION_POSITION"),
              (QStringList{"P1|ENABLED|HIGH|FOR QUERY HIGH", "P2|DISABLED|<null>|<null>"}));
    EXPECT_EQ(rows("SELECT SUBPARTITION_NAME, INMEMORY, INMEMORY_PRIORITY, TABLESPACE_NAME FROM "
                   "USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'IM_SALES' AND PARTITION_NAME = 'P1' "
                   "ORDER BY SUBPARTITION_POSITION"),
              (QStringList{"S1|DISABLED|<null>|USERS", "S2|ENABLED|LOW|USERS"}));
    // A partition added later takes its clause too; others still follow the table.
    exec("ALTER TABLE IM_SALES DROP PARTITION P2");
    exec("ALTER TABLE IM_SALES ADD PARTITION P3 VALUES LESS THAN (3000) INMEMORY");
    exec("ALTER TABLE IM_SALES ADD PARTITION P4 VALUES LESS THAN (4000)");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, INMEMORY FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'IM_SALES' "
                   "AND PARTITION_NAME IN ('P3', 'P4') ORDER BY PARTITION_POSITION"),
              (QStringList{"P3|ENABLED", "P4|DISABLED"}));
}

TEST_F(PartitionInMemory, OlderServersRefuseTheWord)
{
    database->setVersion("12.1.0.1.0");
    EXPECT_TRUE(error("CREATE TABLE IM_OLD (ID NUMBER) PARTITION BY HASH (ID) (PARTITION P1 NO INMEMORY)")
                    .startsWith("ORA-00922"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TABLES WHERE TABLE_NAME = 'IM_OLD'"), QStringList{"0"});
}
