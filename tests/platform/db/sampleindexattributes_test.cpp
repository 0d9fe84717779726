// Physical attributes of indexes as ALL_INDEXES and ALL_IND_PARTITIONS show them: CREATE
// INDEX clauses, the attributes ALTER INDEX changes by itself or by REBUILD, MODIFY and RENAME
// PARTITION, and the partition list of a LOCAL index.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class IndexAttributes : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE PLAIN (A NUMBER, B NUMBER)");
        exec("CREATE TABLE LEDGER (Y NUMBER(4), SHOP NUMBER, AMOUNT NUMBER) PARTITION BY RANGE (Y) "
             "SUBPARTITION BY HASH (SHOP) ("
             "PARTITION L2025 VALUES LESS THAN (2026) (SUBPARTITION L2025_A, SUBPARTITION L2025_B), "
             "PARTITION LMAX VALUES LESS THAN (MAXVALUE) (SUBPARTITION LMAX_A, SUBPARTITION LMAX_B))");
        exec("CREATE TABLE SALES (Y NUMBER(4), AMOUNT NUMBER) PARTITION BY RANGE (Y) ("
             "PARTITION S2024 VALUES LESS THAN (2025) TABLESPACE TEA_DATA, "
             "PARTITION S2025 VALUES LESS THAN (2026), PARTITION SMAX VALUES LESS THAN (MAXVALUE))");
    }

    QStringList attributes(const char* index)
    {
        return rows(
            QStringLiteral("SELECT TABLESPACE_NAME, PCT_FREE, INI_TRANS, MAX_TRANS, INITIAL_EXTENT, "
                           "NEXT_EXTENT, MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, FREELISTS, BUFFER_POOL, "
                           "LOGGING, DEGREE, STATUS FROM USER_INDEXES WHERE INDEX_NAME = '%1'")
                .arg(QLatin1String(index)));
    }

    QStringList partitions(const char* index)
    {
        return rows(
            QStringLiteral("SELECT PARTITION_NAME, PARTITION_POSITION, TABLESPACE_NAME, PCT_FREE, INI_TRANS, "
                           "MAX_TRANS, INITIAL_EXTENT, NEXT_EXTENT, BUFFER_POOL, STATUS "
                           "FROM USER_IND_PARTITIONS WHERE INDEX_NAME = '%1' ORDER BY PARTITION_POSITION")
                .arg(QLatin1String(index)));
    }
};

} // namespace

TEST_F(IndexAttributes, CreateIndexRecordsItsAttributes)
{
    exec("CREATE INDEX PLAIN_DEF_IX ON PLAIN (A)");
    EXPECT_EQ(attributes("PLAIN_DEF_IX"),
              QStringList{"USERS|10|2|255|65536|1048576|1|2147483645|<null>|<null>|DEFAULT|YES|1|VALID"});
    // The editors' layout: one clause per line.
    exec(
        "CREATE INDEX PLAIN_B_IX\nON PLAIN\n(B)\nPCTFREE 20\nINITRANS 4\nMAXTRANS 100\nTABLESPACE TEA_INDEX\n"
        "STORAGE (INITIAL 128K NEXT 256K MINEXTENTS 2 MAXEXTENTS 50 PCTINCREASE 5 FREELISTS 3 BUFFER_POOL "
        "KEEP)\n"
        "NOLOGGING\nPARALLEL 4\nVISIBLE");
    EXPECT_EQ(attributes("PLAIN_B_IX"),
              QStringList{"TEA_INDEX|20|4|100|131072|262144|2|50|5|3|KEEP|NO|4|VALID"});
    exec("CREATE INDEX PLAIN_AB_IX ON PLAIN (A, B) PARALLEL");
    EXPECT_EQ(rows("SELECT DEGREE FROM USER_INDEXES WHERE INDEX_NAME = 'PLAIN_AB_IX'"),
              QStringList{"DEFAULT"});
    // A dropped index's number taken by a new one brings none of its attributes.
    exec("DROP INDEX PLAIN_B_IX");
    exec("CREATE INDEX PLAIN_B2_IX ON PLAIN (B)");
    EXPECT_EQ(attributes("PLAIN_B2_IX"),
              QStringList{"USERS|10|2|255|65536|1048576|1|2147483645|<null>|<null>|DEFAULT|YES|1|VALID"});
}

TEST_F(IndexAttributes, AlterIndexChangesAttributesAndRebuildAlsoFreeSpaceAndTablespace)
{
    exec("CREATE INDEX PLAIN_IX ON PLAIN (A)");
    const std::vector<std::pair<const char*, const char*>> steps = {
        {"ALTER INDEX PLAIN_IX INITRANS 8",
         "USERS|10|8|255|65536|1048576|1|2147483645|<null>|<null>|DEFAULT|YES|1"},
        {"ALTER INDEX SCOTT.PLAIN_IX\nSTORAGE (NEXT 2M MAXEXTENTS UNLIMITED BUFFER_POOL RECYCLE)\nNOLOGGING",
         "USERS|10|8|255|65536|2097152|1|2147483645|<null>|<null>|RECYCLE|NO|1"},
        {"ALTER INDEX PLAIN_IX PARALLEL 2",
         "USERS|10|8|255|65536|2097152|1|2147483645|<null>|<null>|RECYCLE|NO|2"},
        {"ALTER INDEX PLAIN_IX NOPARALLEL LOGGING",
         "USERS|10|8|255|65536|2097152|1|2147483645|<null>|<null>|RECYCLE|YES|1"},
        {"ALTER INDEX PLAIN_IX REBUILD TABLESPACE TEA_INDEX PCTFREE 30 INITRANS 3 ONLINE",
         "TEA_INDEX|30|3|255|65536|2097152|1|2147483645|<null>|<null>|RECYCLE|YES|1"},
    };
    for (const auto& [sql, expected] : steps) {
        SCOPED_TRACE(sql);
        exec(QString::fromUtf8(sql));
        QStringList got = attributes("PLAIN_IX");
        ASSERT_EQ(got.size(), 1);
        EXPECT_EQ(got.first().section(QLatin1Char('|'), 0, 12), QString::fromUtf8(expected));
    }
    expectCases({
        // Oracle changes the free space and the tablespace of an index only by REBUILD.
        {"ALTER INDEX PLAIN_IX PCTFREE 20",
         {},
         "ORA-02243: invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
        {"ALTER INDEX PLAIN_IX INITRANS 4 PCTFREE 20",
         {},
         "ORA-02243: invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
        {"ALTER INDEX PLAIN_IX TABLESPACE USERS",
         {},
         "ORA-02243: invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"},
        {"ALTER INDEX PLAIN_IX REBUILD TABLESPACE NO_SUCH_TS",
         {},
         "ORA-00959: tablespace 'NO_SUCH_TS' does not exist"},
        {"ALTER INDEX NO_SUCH_IX INITRANS 4", {}, "ORA-01418: specified index does not exist"},
        {"SELECT INI_TRANS, PCT_FREE, TABLESPACE_NAME FROM USER_INDEXES WHERE INDEX_NAME = 'PLAIN_IX'",
         {"3|30|TEA_INDEX"}},
    });
    // UNUSABLE and REBUILD keep the recorded attributes.
    exec("ALTER INDEX PLAIN_IX UNUSABLE");
    EXPECT_EQ(rows("SELECT STATUS, INI_TRANS FROM USER_INDEXES WHERE INDEX_NAME = 'PLAIN_IX'"),
              QStringList{"UNUSABLE|3"});
    exec("ALTER INDEX PLAIN_IX REBUILD");
    EXPECT_EQ(rows("SELECT STATUS, INI_TRANS FROM USER_INDEXES WHERE INDEX_NAME = 'PLAIN_IX'"),
              QStringList{"VALID|3"});
}

TEST_F(IndexAttributes, ALocalIndexTakesNamesAndAttributesFromItsPartitionList)
{
    // The text the index editor writes for a local index.
    exec(
        "CREATE INDEX SALES_Y_IX\nON SALES\n(Y)\nLOCAL (\n    PARTITION I2024\n        TABLESPACE TEA_INDEX\n"
        "        PCTFREE 5\n        INITRANS 3,\n    PARTITION S2025,\n    PARTITION\n)\nVISIBLE");
    EXPECT_EQ(partitions("SALES_Y_IX"),
              (QStringList{"I2024|1|TEA_INDEX|5|3|255|8388608|1048576|DEFAULT|USABLE",
                           "S2025|2|USERS|10|2|255|8388608|1048576|DEFAULT|USABLE",
                           "SMAX|3|USERS|10|2|255|8388608|1048576|DEFAULT|USABLE"}));
    EXPECT_EQ(rows("SELECT LOCALITY, PARTITION_COUNT FROM USER_PART_INDEXES WHERE INDEX_NAME = 'SALES_Y_IX'"),
              QStringList{"LOCAL|3"});
    EXPECT_EQ(rows("SELECT SUBOBJECT_NAME FROM USER_OBJECTS WHERE OBJECT_NAME = 'SALES_Y_IX' AND "
                   "OBJECT_TYPE = 'INDEX PARTITION' ORDER BY 1"),
              (QStringList{"I2024", "S2025", "SMAX"}));

    // Names trade places with the table's: the first index partition (of L2025) is LMAX, its
    // subpartitions named in the list; the second keeps its table subpartitions' names.
    exec("CREATE INDEX LEDGER_IX ON LEDGER (AMOUNT) LOCAL (PARTITION LMAX (SUBPARTITION X1 TABLESPACE "
         "TEA_INDEX, "
         "SUBPARTITION X2), PARTITION L2025)");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, SUBPARTITION_NAME, SUBPARTITION_POSITION, TABLESPACE_NAME FROM "
                   "USER_IND_SUBPARTITIONS WHERE INDEX_NAME = 'LEDGER_IX' ORDER BY 1, 3"),
              (QStringList{"L2025|LMAX_A|1|USERS", "L2025|LMAX_B|2|USERS", "LMAX|X1|1|TEA_INDEX",
                           "LMAX|X2|2|USERS"}));
    EXPECT_EQ(rows("SELECT PARTITION_NAME, PARTITION_POSITION FROM USER_IND_PARTITIONS WHERE INDEX_NAME = "
                   "'LEDGER_IX' ORDER BY 2"),
              (QStringList{"LMAX|1", "L2025|2"}));

    expectCases({
        {"CREATE INDEX SALES_BAD_IX ON SALES (AMOUNT) LOCAL (PARTITION A, PARTITION B)",
         {},
         "ORA-14024: number of partitions of LOCAL index must equal that of the underlying table"},
        {"CREATE INDEX SALES_BAD_IX ON SALES (AMOUNT) LOCAL (PARTITION A, PARTITION A, PARTITION C)",
         {},
         "ORA-14013: duplicate partition name"},
        {"CREATE INDEX LEDGER_BAD_IX ON LEDGER (SHOP) LOCAL (PARTITION A (SUBPARTITION A1), PARTITION B)",
         {},
         "ORA-14186: number of sub-partitions of LOCAL index must equal that of the underlying table"},
        {"CREATE INDEX SALES_BAD_IX ON SALES (AMOUNT) LOCAL (PARTITION A TABLESPACE NO_SUCH_TS, PARTITION B, "
         "PARTITION C)",
         {},
         "ORA-00959: tablespace 'NO_SUCH_TS' does not exist"},
        {"CREATE INDEX PLAIN_BAD_IX ON PLAIN (A) LOCAL (PARTITION A)",
         {},
         "ORA-14016: underlying table of a LOCAL partitioned index must be partitioned"},
        {"SELECT COUNT(*) FROM USER_OBJECTS WHERE OBJECT_NAME LIKE '%BAD_IX'", {"0"}},
    });
}

TEST_F(IndexAttributes, PartitionsOfAnIndexAreModifiedRebuiltAndRenamed)
{
    exec("CREATE INDEX SALES_Y_IX ON SALES (Y) LOCAL");
    // The statements the index editor writes for changed partitions.
    exec("ALTER INDEX SCOTT.SALES_Y_IX MODIFY PARTITION S2025 INITRANS 6 STORAGE (NEXT 4M)");
    exec("ALTER INDEX SCOTT.SALES_Y_IX REBUILD PARTITION S2024 TABLESPACE TEA_INDEX PCTFREE 15 NOLOGGING");
    exec("ALTER INDEX SCOTT.SALES_Y_IX RENAME PARTITION SMAX TO S9999");
    exec("ALTER INDEX SCOTT.SALES_Y_IX MODIFY PARTITION S9999 UNUSABLE");
    EXPECT_EQ(partitions("SALES_Y_IX"),
              (QStringList{"S2024|1|TEA_INDEX|15|2|255|8388608|1048576|DEFAULT|USABLE",
                           "S2025|2|USERS|10|6|255|8388608|4194304|DEFAULT|USABLE",
                           "S9999|3|USERS|10|2|255|8388608|1048576|DEFAULT|UNUSABLE"}));
    exec("ALTER INDEX SALES_Y_IX REBUILD PARTITION S9999");
    EXPECT_EQ(rows("SELECT STATUS FROM USER_IND_PARTITIONS WHERE PARTITION_NAME = 'S9999'"),
              QStringList{"USABLE"});

    exec("CREATE INDEX LEDGER_IX ON LEDGER (AMOUNT) LOCAL");
    exec("ALTER INDEX LEDGER_IX RENAME PARTITION LMAX TO L9999");
    exec("ALTER INDEX LEDGER_IX RENAME SUBPARTITION LMAX_A TO L9999_A");
    EXPECT_EQ(rows("SELECT PARTITION_NAME, SUBPARTITION_NAME FROM USER_IND_SUBPARTITIONS WHERE INDEX_NAME = "
                   "'LEDGER_IX' AND PARTITION_NAME = 'L9999' ORDER BY 2"),
              (QStringList{"L9999|L9999_A", "L9999|LMAX_B"}));

    expectCases({
        {"ALTER INDEX SALES_Y_IX MODIFY PARTITION S2025 PCTFREE 5",
         {},
         "ORA-14050: invalid ALTER INDEX MODIFY PARTITION option"},
        {"ALTER INDEX SALES_Y_IX MODIFY PARTITION S2025 TABLESPACE USERS",
         {},
         "ORA-14050: invalid ALTER INDEX MODIFY PARTITION option"},
        {"ALTER INDEX SALES_Y_IX MODIFY PARTITION NOPE INITRANS 2",
         {},
         "ORA-02149: Specified partition does not exist"},
        {"ALTER INDEX SALES_Y_IX RENAME PARTITION S2025 TO S2024", {}, "ORA-14013: duplicate partition name"},
        {"ALTER INDEX SALES_Y_IX RENAME PARTITION NOPE TO X",
         {},
         "ORA-02149: Specified partition does not exist"},
        {"ALTER INDEX LEDGER_IX RENAME SUBPARTITION L2025_A TO LMAX_B",
         {},
         "ORA-14159: duplicate subpartition name"},
        {"ALTER INDEX NO_SUCH_IX MODIFY PARTITION S2025 INITRANS 2",
         {},
         "ORA-01418: specified index does not exist"},
    });
}
