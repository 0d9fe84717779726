// Changing the partitions of a table: SPLIT PARTITION, RENAME [SUB]PARTITION, MODIFY
// [SUB]PARTITION (physical attributes, In-Memory, ADD and COALESCE SUBPARTITION, local index
// states), MOVE PARTITION with storage, TRUNCATE SUBPARTITION; read back through the
// dictionary views the storage frame reads.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class PartitionChanges : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE SALES (ID NUMBER CONSTRAINT SALES_PK PRIMARY KEY, SOLD DATE NOT NULL, AMOUNT "
             "NUMBER) "
             "PARTITION BY RANGE (SOLD) ("
             "PARTITION P2024 VALUES LESS THAN (DATE '2025-01-01') TABLESPACE TEA_ARCHIVE, "
             "PARTITION P2025 VALUES LESS THAN (DATE '2026-01-01'), "
             "PARTITION P2026 VALUES LESS THAN (DATE '2027-01-01'))");
        exec("CREATE INDEX SALES_SOLD_IX ON SALES (SOLD) LOCAL");
        exec("INSERT INTO SALES VALUES (1, DATE '2024-03-01', 10)");
        exec("INSERT INTO SALES VALUES (3, DATE '2025-01-01', 30)");
        exec("INSERT INTO SALES VALUES (4, DATE '2025-07-15', 40)");
        exec("INSERT INTO SALES VALUES (5, DATE '2026-12-14', 50)");
        exec("COMMIT");
    }

    QStringList partitions(const char* table)
    {
        return rows(
            QStringLiteral("SELECT PARTITION_NAME, PARTITION_POSITION, HIGH_VALUE, TABLESPACE_NAME "
                           "FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = '%1' ORDER BY PARTITION_POSITION")
                .arg(QLatin1String(table)));
    }
    QStringList localIndex(const char* index)
    {
        return rows(
            QStringLiteral("SELECT PARTITION_NAME, PARTITION_POSITION, STATUS FROM USER_IND_PARTITIONS "
                           "WHERE INDEX_NAME = '%1' ORDER BY PARTITION_POSITION")
                .arg(QLatin1String(index)));
    }
    QString globalStatus()
    {
        return rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'SALES_PK'").value(0);
    }
};

QString dateBound(const char* day)
{
    return QStringLiteral("TO_DATE(' %1 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')")
        .arg(QLatin1String(day));
}

} // namespace

TEST_F(PartitionChanges, SplitRangePartitionPutsTwoInItsPlace)
{
    exec("ALTER TABLE SALES SPLIT PARTITION P2025 AT (DATE '2025-07-01') INTO "
         "(PARTITION P2025H1, PARTITION P2025H2 TABLESPACE TEA_DATA PCTFREE 20)");
    EXPECT_EQ(partitions("SALES"), (QStringList{"P2024|1|" + dateBound("2025-01-01") + "|TEA_ARCHIVE",
                                                "P2025H1|2|" + dateBound("2025-07-01") + "|USERS",
                                                "P2025H2|3|" + dateBound("2026-01-01") + "|TEA_DATA",
                                                "P2026|4|" + dateBound("2027-01-01") + "|USERS"}));
    EXPECT_EQ(rows("SELECT PARTITION_NAME, PCT_FREE FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' "
                   "AND PARTITION_NAME LIKE 'P2025%' ORDER BY 1"),
              (QStringList{"P2025H1|10", "P2025H2|20"}));
    // Both halves hold rows: their local index partitions and the global index need rebuilding.
    EXPECT_EQ(localIndex("SALES_SOLD_IX"),
              (QStringList{"P2024|1|USABLE", "P2025H1|2|UNUSABLE", "P2025H2|3|UNUSABLE", "P2026|4|USABLE"}));
    EXPECT_EQ(globalStatus(), "UNUSABLE");
    // The rows follow their keys into the new partitions.
    exec("ALTER TABLE SALES TRUNCATE PARTITION P2025H1");
    EXPECT_EQ(rows("SELECT ID FROM SALES ORDER BY ID"), (QStringList{"1", "4", "5"}));
    // The unusable key refuses rows (ORA-01502) until it is rebuilt.
    EXPECT_TRUE(error("INSERT INTO SALES VALUES (6, DATE '2025-02-01', 60)").startsWith("ORA-01502"));
    exec("ALTER INDEX SALES_PK REBUILD");
    exec("INSERT INTO SALES VALUES (6, DATE '2025-02-01', 60)");
    exec("COMMIT");

    // Maintained indexes stay usable; without INTO the new partitions get generated names.
    exec("ALTER TABLE SALES SPLIT PARTITION P2026 AT (DATE '2026-06-01') UPDATE GLOBAL INDEXES");
    const QStringList split =
        rows("SELECT PARTITION_NAME FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' "
             "AND PARTITION_POSITION IN (4, 5) ORDER BY PARTITION_POSITION");
    ASSERT_EQ(split.size(), 2);
    EXPECT_TRUE(split[0].startsWith("SYS_P") && split[1].startsWith("SYS_P"))
        << split.join(',').toStdString();
    EXPECT_EQ(globalStatus(), "VALID");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_IND_PARTITIONS WHERE INDEX_NAME = 'SALES_SOLD_IX'"),
              QStringList{"5"});

    expectCases({
        {"ALTER TABLE SALES SPLIT PARTITION P2024 AT (DATE '2025-06-01')",
         {},
         "ORA-14080: partition cannot be split along the specified high bound"},
        {"ALTER TABLE SALES SPLIT PARTITION P2025H2 AT (DATE '2025-07-01')", {}, "ORA-14080"},
        {"ALTER TABLE SALES SPLIT PARTITION P2025H2 AT (DATE '2024-07-01')", {}, "ORA-14080"},
        {"ALTER TABLE SALES SPLIT PARTITION NOPE AT (DATE '2025-07-01')",
         {},
         "ORA-02149: Specified partition does not exist"},
        {"ALTER TABLE SALES SPLIT PARTITION P2025H2 VALUES ('A')",
         {},
         "ORA-14311: Expecting VALUES LESS THAN or AT clause"},
        {"ALTER TABLE SALES SPLIT PARTITION P2025H2 AT (DATE '2025-09-01') INTO (PARTITION P2024, PARTITION "
         "X)",
         {},
         "ORA-14013: duplicate partition name"},
        {"ALTER TABLE SALES SPLIT PARTITION P2025H2 AT (DATE '2025-09-01') INTO "
         "(PARTITION A VALUES LESS THAN (1), PARTITION B)",
         {},
         "ORA-14041"},
    });
    // A failed split leaves the table as it was.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES'"), QStringList{"5"});
}

TEST_F(PartitionChanges, SplitListPartitionAndTheDefaultOne)
{
    exec("CREATE TABLE PRICES (CODE VARCHAR2(10), REGION VARCHAR2(2)) PARTITION BY LIST (REGION) ("
         "PARTITION P_EAST VALUES ('KT', 'TH', 'OS'), PARTITION P_REST VALUES (DEFAULT))");
    exec("CREATE TABLE CARTS (ID NUMBER) PARTITION BY HASH (ID) (PARTITION C1, PARTITION C2)");
    exec("INSERT INTO PRICES VALUES ('A', 'TH')");
    exec("INSERT INTO PRICES VALUES ('B', 'KT')");
    exec("INSERT INTO PRICES VALUES ('C', 'ZZ')");
    exec("COMMIT");
    exec("ALTER TABLE PRICES SPLIT PARTITION P_EAST VALUES ('TH') INTO (PARTITION P_TH, PARTITION P_EAST)");
    exec("ALTER TABLE PRICES SPLIT PARTITION P_REST VALUES ('ZZ', 'YY') INTO (PARTITION P_Z, PARTITION "
         "P_REST)");
    EXPECT_EQ(partitions("PRICES"), (QStringList{"P_TH|1|'TH'|USERS", "P_EAST|2|'KT', 'OS'|USERS",
                                                 "P_Z|3|'ZZ', 'YY'|USERS", "P_REST|4|DEFAULT|USERS"}));
    exec("ALTER TABLE PRICES TRUNCATE PARTITION P_TH");
    exec("ALTER TABLE PRICES TRUNCATE PARTITION P_Z");
    EXPECT_EQ(rows("SELECT CODE FROM PRICES"), QStringList{"B"});
    expectCases({
        {"ALTER TABLE PRICES SPLIT PARTITION P_EAST VALUES ('XX')",
         {},
         "ORA-14313: Value 'XX' does not exist in partition P_EAST"},
        {"ALTER TABLE PRICES SPLIT PARTITION P_EAST VALUES ('KT', 'OS')",
         {},
         "ORA-14314: resulting List partition(s) must contain atleast 1 value"},
        {"ALTER TABLE PRICES SPLIT PARTITION P_REST VALUES ('KT')",
         {},
         "ORA-14312: Value 'KT' already exists in partition P_EAST"},
        {"ALTER TABLE PRICES SPLIT PARTITION P_EAST AT ('KT')",
         {},
         "ORA-14310: VALUES LESS THAN or AT clause cannot be used with List partitioned tables"},
        {"ALTER TABLE CARTS SPLIT PARTITION C1 AT (5)",
         {},
         "ORA-14255: table is not partitioned by Range, List, Composite Range or Composite List method"},
    });
}

TEST_F(PartitionChanges, RenamePartitionsAndSubpartitions)
{
    exec("ALTER TABLE SALES RENAME PARTITION P2024 TO P_OLD");
    EXPECT_EQ(partitions("SALES").value(0), "P_OLD|1|" + dateBound("2025-01-01") + "|TEA_ARCHIVE");
    // The local index partition of the same name follows, so dropping the partition takes it.
    EXPECT_EQ(localIndex("SALES_SOLD_IX").value(0), "P_OLD|1|USABLE");
    exec("ALTER TABLE SALES DROP PARTITION P_OLD");
    EXPECT_EQ(localIndex("SALES_SOLD_IX"), (QStringList{"P2025|1|USABLE", "P2026|2|USABLE"}));

    exec("CREATE TABLE ORDERS (ID NUMBER, SOLD DATE, SHOP NUMBER) PARTITION BY RANGE (SOLD) "
         "SUBPARTITION BY HASH (SHOP) (PARTITION O2025 VALUES LESS THAN (DATE '2026-01-01') "
         "(SUBPARTITION O2025_A, SUBPARTITION O2025_B))");
    exec("CREATE INDEX ORDERS_SHOP_IX ON ORDERS (SHOP) LOCAL");
    exec("ALTER TABLE ORDERS RENAME SUBPARTITION O2025_B TO O2025_Z");
    exec("ALTER TABLE ORDERS RENAME PARTITION O2025 TO \"O_2025\"");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, SUBPARTITION_NAME FROM USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = "
                   "'ORDERS' ORDER BY SUBPARTITION_POSITION"),
              (QStringList{"O_2025|O2025_A", "O_2025|O2025_Z"}));
    EXPECT_EQ(rows("SELECT PARTITION_NAME, SUBPARTITION_NAME FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = "
                   "'ORDERS_SHOP_IX' ORDER BY SUBPARTITION_POSITION"),
              (QStringList{"O_2025|O2025_A", "O_2025|O2025_Z"}));
    expectCases({
        {"ALTER TABLE SALES RENAME PARTITION NOPE TO X", {}, "ORA-02149: Specified partition does not exist"},
        {"ALTER TABLE SALES RENAME PARTITION P2025 TO P2026", {}, "ORA-14013: duplicate partition name"},
        {"ALTER TABLE ORDERS RENAME SUBPARTITION NOPE TO X", {}, "ORA-14251"},
        {"ALTER TABLE ORDERS RENAME SUBPARTITION O2025_A TO O2025_Z",
         {},
         "ORA-14159: duplicate subpartition name"},
    });
}

TEST_F(PartitionChanges, PhysicalAttributesOfPartitionsAsTheStorageFrameWritesThem)
{
    const QString attributes =
        "SELECT PARTITION_NAME, PCT_FREE, PCT_USED, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
        "NEXT_EXTENT, MIN_EXTENT, MAX_EXTENT, PCT_INCREASE, FREELISTS, FREELIST_GROUPS, "
        "LOGGING, BUFFER_POOL FROM USER_TAB_PARTITIONS WHERE TABLE_NAME = 'SALES' "
        "ORDER BY PARTITION_POSITION";
    exec("ALTER TABLE SALES MODIFY PARTITION \"P2025\"\r\n        PCTFREE 25\r\n        INITRANS 4\r\n"
         "        STORAGE( NEXT 128K MAXEXTENTS 50 PCTINCREASE 5 BUFFER_POOL KEEP)");
    exec("ALTER TABLE SALES MOVE PARTITION \"P2026\" STORAGE(FREELISTS 2 FREELIST GROUPS 3)");
    exec("ALTER TABLE SALES MOVE PARTITION \"P2024\" TABLESPACE \"TEA_DATA\" PCTUSED 60 NOLOGGING "
         "STORAGE(INITIAL 64K MINEXTENTS 2)");
    exec("ALTER TABLE SALES MOVE\r\nPARTITION \"P2026\"\r\n    INMEMORY MEMCOMPRESS FOR QUERY HIGH\r\n"
         "        PCTFREE 15");
    EXPECT_EQ(rows("SELECT INMEMORY, INMEMORY_COMPRESSION, PCT_FREE FROM USER_TAB_PARTITIONS WHERE "
                   "PARTITION_NAME = 'P2026'"),
              QStringList{"ENABLED|FOR QUERY HIGH|15"});
    exec("ALTER TABLE SALES MOVE PARTITION P2026 NO INMEMORY PCTFREE 10");
    EXPECT_EQ(rows(attributes),
              (QStringList{"P2024|10|60|1|255|65536|1048576|2|2147483645|0|1|1|NO|DEFAULT",
                           "P2025|25|40|4|255|8388608|131072|1|50|5|1|1|YES|KEEP",
                           "P2026|10|40|1|255|8388608|1048576|1|2147483645|0|2|3|YES|DEFAULT"}));
    EXPECT_EQ(rows("SELECT TABLESPACE_NAME FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'P2024'"),
              QStringList{"TEA_DATA"});

    // CREATE TABLE and ADD PARTITION keep the attributes they give a partition.
    exec(
        "CREATE TABLE LEDGER (Y NUMBER) PARTITION BY RANGE (Y) (PARTITION L1 VALUES LESS THAN (10) PCTFREE 5 "
        "STORAGE (INITIAL 1M BUFFER_POOL RECYCLE))");
    exec("ALTER TABLE LEDGER ADD PARTITION L2 VALUES LESS THAN (20) MAXTRANS 100");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, PCT_FREE, MAX_TRANS, INITIAL_EXTENT, BUFFER_POOL FROM "
                   "USER_TAB_PARTITIONS WHERE TABLE_NAME = 'LEDGER' ORDER BY PARTITION_POSITION"),
              (QStringList{"L1|5|255|1048576|RECYCLE", "L2|10|100|8388608|DEFAULT"}));

    // In-Memory of one partition, and the states of its local index partition.
    exec("ALTER TABLE SALES MODIFY PARTITION P2025 INMEMORY PRIORITY HIGH");
    exec("ALTER TABLE SALES MODIFY PARTITION P2026 UNUSABLE LOCAL INDEXES");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, INMEMORY, INMEMORY_PRIORITY FROM USER_TAB_PARTITIONS WHERE "
                   "TABLE_NAME = 'SALES' AND PARTITION_NAME IN ('P2025', 'P2026') ORDER BY 1"),
              (QStringList{"P2025|ENABLED|HIGH", "P2026|DISABLED|<null>"}));
    EXPECT_EQ(localIndex("SALES_SOLD_IX").value(2), "P2026|3|UNUSABLE");
    exec("ALTER TABLE SALES MODIFY PARTITION P2026 REBUILD UNUSABLE LOCAL INDEXES");
    EXPECT_EQ(localIndex("SALES_SOLD_IX").value(2), "P2026|3|USABLE");
    exec("ALTER TABLE SALES MODIFY PARTITION P2025 NO INMEMORY");
    EXPECT_EQ(rows("SELECT INMEMORY FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'P2025'"),
              QStringList{"DISABLED"});
    expectCases({
        {"ALTER TABLE SALES MODIFY PARTITION P2025 TABLESPACE USERS",
         {},
         "ORA-14020: this physical attribute may not be specified for a table partition"},
        {"ALTER TABLE SALES MODIFY PARTITION NOPE PCTFREE 5", {}, "ORA-02149"},
        {"ALTER TABLE SALES MODIFY PARTITION P2025 STORAGE (COLOR RED)", {}, "ORA-02143"},
        {"ALTER TABLE SALES MOVE PARTITION P2025 STORAGE (INITIAL 64K) TABLESPACE NOPE", {}, "ORA-00959"},
    });
    database->setVersion("12.1.0.1.0");
    EXPECT_TRUE(error("ALTER TABLE SALES MODIFY PARTITION P2025 INMEMORY").startsWith("ORA-00922"));
}

TEST_F(PartitionChanges, SubpartitionsAreAddedCoalescedAndTruncated)
{
    exec("CREATE TABLE ORDERS (ID NUMBER CONSTRAINT ORDERS_PK PRIMARY KEY, SOLD DATE, SHOP NUMBER) "
         "PARTITION BY RANGE (SOLD) SUBPARTITION BY HASH (SHOP) ("
         "PARTITION O2025 VALUES LESS THAN (DATE '2026-01-01') (SUBPARTITION O2025_A, SUBPARTITION O2025_B), "
         "PARTITION O2026 VALUES LESS THAN (DATE '2027-01-01') (SUBPARTITION O2026_A))");
    exec("CREATE INDEX ORDERS_SHOP_IX ON ORDERS (SHOP) LOCAL");
    exec("INSERT INTO ORDERS VALUES (1, DATE '2025-05-01', 7)");
    exec("INSERT INTO ORDERS VALUES (2, DATE '2026-05-01', 8)");
    exec("COMMIT");
    const QString subs =
        "SELECT PARTITION_NAME, SUBPARTITION_NAME, SUBPARTITION_POSITION, TABLESPACE_NAME FROM "
        "USER_TAB_SUBPARTITIONS WHERE TABLE_NAME = 'ORDERS' ORDER BY PARTITION_NAME, "
        "SUBPARTITION_POSITION";
    const QString indexSubs = "SELECT SUBPARTITION_NAME FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = "
                              "'ORDERS_SHOP_IX' AND PARTITION_NAME = 'O2025' ORDER BY SUBPARTITION_POSITION";

    exec("ALTER TABLE ORDERS MODIFY PARTITION O2025 ADD SUBPARTITION O2025_C TABLESPACE TEA_DATA UPDATE "
         "INDEXES");
    EXPECT_EQ(rows(subs), (QStringList{"O2025|O2025_A|1|USERS", "O2025|O2025_B|2|USERS",
                                       "O2025|O2025_C|3|TEA_DATA", "O2026|O2026_A|1|USERS"}));
    EXPECT_EQ(rows(indexSubs), (QStringList{"O2025_A", "O2025_B", "O2025_C"}));
    EXPECT_EQ(rows("SELECT SUBPARTITION_COUNT FROM USER_TAB_PARTITIONS WHERE PARTITION_NAME = 'O2025'"),
              QStringList{"3"});
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'ORDERS_PK'"), QStringList{"VALID"});

    exec("ALTER TABLE ORDERS MODIFY PARTITION O2025 COALESCE SUBPARTITION");
    EXPECT_EQ(rows(indexSubs), (QStringList{"O2025_A", "O2025_B"}));
    EXPECT_EQ(rows("SELECT STATUS FROM USER_INDEXES WHERE INDEX_NAME = 'ORDERS_PK'"),
              QStringList{"UNUSABLE"});
    EXPECT_EQ(rows("SELECT ID FROM ORDERS ORDER BY ID"), (QStringList{"1", "2"}));
    // A partition's only subpartition is the whole partition: truncating it empties that.
    exec("ALTER TABLE ORDERS TRUNCATE SUBPARTITION O2026_A");
    EXPECT_EQ(rows("SELECT ID FROM ORDERS"), QStringList{"1"});
    exec("ALTER TABLE ORDERS MODIFY PARTITION O2025 COALESCE SUBPARTITION UPDATE INDEXES");
    expectCases({
        {"ALTER TABLE ORDERS MODIFY PARTITION O2025 COALESCE SUBPARTITION",
         {},
         "ORA-14629: cannot drop the only subpartition of a partition"},
        {"ALTER TABLE SALES MODIFY PARTITION P2025 ADD SUBPARTITION X", {}, "ORA-14253"},
        {"ALTER TABLE ORDERS MODIFY PARTITION O2025 ADD SUBPARTITION O2026_A", {}, "ORA-14159"},
        {"ALTER TABLE ORDERS TRUNCATE SUBPARTITION NOPE", {}, "ORA-14251"},
    });
    exec("ALTER TABLE ORDERS TRUNCATE SUBPARTITION O2025_A");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ORDERS"), QStringList{"0"});
}
