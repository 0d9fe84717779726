#include "storagefixture.h"

#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "editors/table/rstoragesql.h"

#include <gtest/gtest.h>

namespace {

QString Join(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

TStorageSqlContext Window(int objType = otTable)
{
    TStorageSqlContext context;
    context.objType = objType;
    context.schema = QStringLiteral("TEASHOP");
    context.objectName = QStringLiteral("TEA_SALES");
    context.dbVerEx = 19000000;
    return context;
}

TStorageSqlContext Script(int objType = otTable)
{
    TStorageSqlContext context = Window(objType);
    context.showMode = false;
    return context;
}

QString Create(const TStorageState& state, const TStorageSqlContext& context)
{
    QStringList source;
    BuildStorageCreate(state, context, source);
    return Join(source);
}

// A partitioned table whose cache, logging and row movement boxes are hidden, as the kind
// switch leaves them for a partitioned index.
TStorageState Partitioned(TStorageType kind, const QString& key, std::vector<TStoragePartRow> rows,
                          const QString& subKey = QString(), std::vector<TStoragePartRow> subRows = {})
{
    TStorageState state = PartitionedState(kind, key, std::move(rows), subKey, std::move(subRows));
    state.visible.cache = false;
    state.visible.logging = false;
    state.visible.rowMovement = false;
    return state;
}

TStorageState FilledDefault()
{
    TStorageState state = DefaultState();
    state.segment.pctFree = "10";
    state.segment.pctUsed = "40";
    state.segment.trnInit = "1";
    state.segment.trnMax = "255";
    state.segment.tablespace = "USERS";
    state.segment.initial = {"64", "KB"};
    state.segment.next = {"1", "MB"};
    state.logging = true;
    return state;
}

class StorageSqlTest : public ::testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }
};

} // namespace

TEST_F(StorageSqlTest, WindowWithStorageSourceOffWritesNothing)
{
    TStorageSqlContext context = Window();
    context.showStorageSource = false;
    EXPECT_EQ(Create(FilledDefault(), context), QString());
    EXPECT_EQ(Create(Partitioned(ptRange, "ID", {PartRow(1, "P1", "10")}), context), QString());
    QStringList alter{QStringLiteral("kept")};
    TStorageState changed = FilledDefault();
    changed.logging = false;
    BuildStorageAlterN(FilledDefault(), changed, context, alter);
    EXPECT_EQ(alter, QStringList{QStringLiteral("kept")});
}

TEST_F(StorageSqlTest, DefaultPageClausesInOrder)
{
    EXPECT_EQ(Create(FilledDefault(), Window()), QStringLiteral("PCTFREE 10\n"
                                                                "PCTUSED 40\n"
                                                                "MAXTRANS 255\n"
                                                                "TABLESPACE USERS\n"
                                                                "STORAGE(INITIAL 64K NEXT 1M)\n"
                                                                "NOCACHE\n"
                                                                "LOGGING"));
    TStorageState state = FilledDefault();
    state.segment.trnInit = "2";
    state.segment.initial = {};
    state.segment.minExtents = "1";
    state.segment.bufferPool = "KEEP";
    state.segment.tablespace = "tea data";
    state.visible.cache = false;
    state.rowMovement = true;
    state.visible.compress = true;
    state.compress = true;
    EXPECT_EQ(Create(state, Window()), QStringLiteral("PCTFREE 10\n"
                                                      "PCTUSED 40\n"
                                                      "INITRANS 2\n"
                                                      "MAXTRANS 255\n"
                                                      "TABLESPACE \"tea data\"\n"
                                                      "STORAGE( NEXT 1M MINEXTENTS 1 BUFFER_POOL KEEP)\n"
                                                      "LOGGING\n"
                                                      "ENABLE ROW MOVEMENT\n"
                                                      "COMPRESS"));
}

TEST_F(StorageSqlTest, ScriptOptionsGateTheClausesOfDdlOutput)
{
    struct Case
    {
        const char* name;
        bool pct, trn, tbs, storage, cacheLog;
        const char* expected;
    } cases[] = {
        {"all on", true, true, true, true, true,
         "PCTFREE 10\nPCTUSED 40\nMAXTRANS 255\nTABLESPACE USERS\nSTORAGE(INITIAL 64K NEXT "
         "1M)\nNOCACHE\nLOGGING"},
        {"no pct", false, true, true, true, true,
         "MAXTRANS 255\nTABLESPACE USERS\nSTORAGE(INITIAL 64K NEXT 1M)\nNOCACHE\nLOGGING"},
        {"no trn", true, false, true, true, true,
         "PCTFREE 10\nPCTUSED 40\nTABLESPACE USERS\nSTORAGE(INITIAL 64K NEXT 1M)\nNOCACHE\nLOGGING"},
        {"no tablespace", true, true, false, true, true,
         "PCTFREE 10\nPCTUSED 40\nMAXTRANS 255\nSTORAGE(INITIAL 64K NEXT 1M)\nNOCACHE\nLOGGING"},
        {"no storage", true, true, true, false, true,
         "PCTFREE 10\nPCTUSED 40\nMAXTRANS 255\nTABLESPACE USERS\nNOCACHE\nLOGGING"},
        {"no cache and logging", true, true, true, true, false,
         "PCTFREE 10\nPCTUSED 40\nMAXTRANS 255\nTABLESPACE USERS\nSTORAGE(INITIAL 64K NEXT 1M)"},
    };
    for (const Case& c : cases) {
        TStorageSqlContext context = Script();
        context.optPct = c.pct;
        context.optTrn = c.trn;
        context.optTBS = c.tbs;
        context.optStorage = c.storage;
        context.optCacheLog = c.cacheLog;
        EXPECT_EQ(Create(FilledDefault(), context), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST_F(StorageSqlTest, ClusterObjectsGetNoCacheOrLoggingClauses)
{
    EXPECT_EQ(Create(FilledDefault(), Window(otCluster)), QStringLiteral("PCTFREE 10\n"
                                                                         "PCTUSED 40\n"
                                                                         "MAXTRANS 255\n"
                                                                         "TABLESPACE USERS\n"
                                                                         "STORAGE(INITIAL 64K NEXT 1M)"));
}

TEST_F(StorageSqlTest, IndexOrganizedTable)
{
    TStorageState state = FilledDefault();
    state.kindCaption = StorageTypeCaption(ptIndexOrganized);
    state.visible.cache = false;
    state.visible.rowMovement = false;
    state.visible.mapping = state.visible.overflow = state.visible.pctThreshold = true;
    state.mapping = true;
    state.overflow = true;
    state.pctThreshold = "20";
    state.overflowSegment.tablespace = "TEA_DATA";
    state.overflowSegment.pctFree = "10";
    state.overflowSegment.pctUsed = "40";
    state.overflowSegment.trnInit = "1";
    state.overflowSegment.initial = {"1", "MB"};
    EXPECT_EQ(Create(state, Window()), QStringLiteral("ORGANIZATION INDEX\n"
                                                      "PCTFREE 10\n"
                                                      "MAXTRANS 255\n"
                                                      "TABLESPACE USERS\n"
                                                      "STORAGE(INITIAL 64K NEXT 1M)\n"
                                                      "LOGGING\n"
                                                      "MAPPING TABLE\n"
                                                      "PCTTHRESHOLD 20\n"
                                                      "OVERFLOW\n"
                                                      "PCTFREE 10\n"
                                                      "PCTUSED 40\n"
                                                      "TABLESPACE TEA_DATA\n"
                                                      "STORAGE(INITIAL 1M)"));
    // DDL output keeps the organization but none of the window-only clauses.
    EXPECT_EQ(Create(state, Script()), QStringLiteral("ORGANIZATION INDEX\n"
                                                      "PCTFREE 10\n"
                                                      "MAXTRANS 255\n"
                                                      "TABLESPACE USERS\n"
                                                      "STORAGE(INITIAL 64K NEXT 1M)\n"
                                                      "LOGGING"));
}

TEST_F(StorageSqlTest, RangePartitionsWithAttributes)
{
    TStorageState state = Partitioned(ptRange, "SOLD_ON",
                                      {PartRow(1, "P1", "10",
                                               {{StoragePartCol::PctFree, "10"},
                                                {StoragePartCol::IniTrans, "1"},
                                                {StoragePartCol::Tablespace, "USERS"},
                                                {StoragePartCol::Initial, "64"},
                                                {StoragePartCol::BufferPool, "DEFAULT"}}),
                                       PartRow(2, "P2", "MAXVALUE", {{StoragePartCol::Next, "1024"}})});
    state.visible.logging = true;
    state.logging = false;
    EXPECT_EQ(Create(state, Window()), QStringLiteral("NOLOGGING\n"
                                                      "PARTITION BY RANGE(SOLD_ON)\n"
                                                      "(\n"
                                                      "    PARTITION P1 VALUES LESS THAN (10)\n"
                                                      "        PCTFREE 10\n"
                                                      "        INITRANS 1\n"
                                                      "        TABLESPACE USERS\n"
                                                      "        STORAGE(INITIAL 64K BUFFER_POOL DEFAULT),\n"
                                                      "    PARTITION P2 VALUES LESS THAN (MAXVALUE)\n"
                                                      "        STORAGE( NEXT 1024K)\n"
                                                      ")"));
}

TEST_F(StorageSqlTest, ListPartitionsOfAnIndexAreGlobal)
{
    const TStorageState state = Partitioned(
        ptList, "REGION", {PartRow(1, "P_EAST", "'東京都', '埼玉県'"), PartRow(2, "p_other", "DEFAULT")});
    EXPECT_EQ(Create(state, Window(otIndex)),
              QStringLiteral("GLOBAL PARTITION BY LIST(REGION)\n"
                             "(\n"
                             "    PARTITION P_EAST VALUES ('東京都', '埼玉県'),\n"
                             "    PARTITION \"p_other\" VALUES (DEFAULT)\n"
                             ")"));
}

TEST_F(StorageSqlTest, CompositeSubpartitionListsMatchTheirPartitionExactly)
{
    const TStorageState state = Partitioned(
        ptRangeHash, "SOLD_ON", {PartRow(1, "P1", "10"), PartRow(2, "P2", "MAXVALUE")}, "PRODUCT_ID",
        {SubRow(1, "P1", "S1"), SubRow(2, "P1", "S2", "", "USERS"), SubRow(0, "p1", "S3")});
    EXPECT_EQ(Create(state, Window()), QStringLiteral("PARTITION BY RANGE(SOLD_ON)\n"
                                                      "SUBPARTITION BY HASH(PRODUCT_ID)\n"
                                                      "(\n"
                                                      "    PARTITION P1 VALUES LESS THAN (10)\n"
                                                      "        (\n"
                                                      "            SUBPARTITION S1,\r\n"
                                                      "            SUBPARTITION S2\r\n"
                                                      "                TABLESPACE USERS\n"
                                                      "        ),\n"
                                                      "    PARTITION P2 VALUES LESS THAN (MAXVALUE)\n"
                                                      ")"));
    // DDL output without the Storage option keeps the method but no subpartition list.
    TStorageSqlContext context = Script();
    context.optStorage = false;
    EXPECT_EQ(Create(state, context), QStringLiteral("PARTITION BY RANGE(SOLD_ON)\n"
                                                     "SUBPARTITION BY HASH(PRODUCT_ID)\n"
                                                     "(\n"
                                                     "    PARTITION P1 VALUES LESS THAN (10),\n"
                                                     "    PARTITION P2 VALUES LESS THAN (MAXVALUE)\n"
                                                     ")"));
}

TEST_F(StorageSqlTest, ListRangeSubpartitionsCarryTheirBounds)
{
    const TStorageState state =
        Partitioned(ptListRange, "REGION", {PartRow(1, "P1", "'A'")}, "D",
                    {SubRow(1, "P1", "S1", "100"), SubRow(2, "P1", "S2", "MAXVALUE")});
    EXPECT_EQ(Create(state, Window()),
              QStringLiteral("PARTITION BY LIST(REGION)\n"
                             "SUBPARTITION BY RANGE(D)\n"
                             "(\n"
                             "    PARTITION P1 VALUES ('A')\n"
                             "        (\n"
                             "            SUBPARTITION S1 VALUES LESS THAN (100),\r\n"
                             "            SUBPARTITION S2 VALUES LESS THAN (MAXVALUE)\n"
                             "        )\n"
                             ")"));
}

TEST_F(StorageSqlTest, HashPartitionsAndTheStorageOption)
{
    const TStorageState state = Partitioned(
        ptHash, "ID", {PartRow(1, "P1", "", {{StoragePartCol::Tablespace, "USERS"}}), PartRow(2, "P2")});
    EXPECT_EQ(Create(state, Window()), QStringLiteral("PARTITION BY HASH(ID)\n"
                                                      "(\n"
                                                      "    PARTITION P1\n"
                                                      "        TABLESPACE USERS,\n"
                                                      "    PARTITION P2\n"
                                                      ")"));
    TStorageSqlContext context = Script();
    context.optStorage = false;
    EXPECT_EQ(Create(state, context), QStringLiteral("PARTITION BY HASH(ID)\n"
                                                     "(\n"
                                                     "    PARTITION P1,\n"
                                                     "    PARTITION P2\n"
                                                     ")"));
}

TEST_F(StorageSqlTest, InMemoryLinesByVersion)
{
    TStoragePartRow used = PartRow(1, "P1", "10");
    used.inMemory = InMemory(true, "INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\n\r\nPRIORITY HIGH");
    TStoragePartRow unused = PartRow(2, "P2", "20");
    unused.inMemory = InMemory(false);
    const TStorageState state = Partitioned(ptRange, "ID", {used, unused});
    TStorageSqlContext context = Window();
    context.dbVerEx = 12010002;
    EXPECT_EQ(Create(state, context), QStringLiteral("PARTITION BY RANGE(ID)\n"
                                                     "(\n"
                                                     "    PARTITION P1 VALUES LESS THAN (10)\n"
                                                     "        INMEMORY\n"
                                                     "            MEMCOMPRESS FOR QUERY LOW\n"
                                                     "            PRIORITY HIGH,\n"
                                                     "    PARTITION P2 VALUES LESS THAN (20)\n"
                                                     "        NO INMEMORY\n"
                                                     ")"));
    context.dbVerEx = 12010001;
    EXPECT_EQ(Create(state, context), QStringLiteral("PARTITION BY RANGE(ID)\n"
                                                     "(\n"
                                                     "    PARTITION P1 VALUES LESS THAN (10)\n"
                                                     "        INMEMORY\n"
                                                     "            MEMCOMPRESS FOR QUERY LOW\n"
                                                     "            PRIORITY HIGH,\n"
                                                     "    PARTITION P2 VALUES LESS THAN (20)\n"
                                                     ")"));
}

TEST_F(StorageSqlTest, LocalIndexPartitions)
{
    const TStorageState state =
        Partitioned(ptLocal, "ID",
                    {PartRow(0, "P1", "10", {{StoragePartCol::Tablespace, "TEA_INDEX"}}), PartRow(0, "P2")},
                    "SUB", {SubRow(0, "P1", "S1", "", "USERS"), SubRow(0, "P1", "S2")});
    TStorageSqlContext context = Window(otIndex);
    context.baseMode = ptHash;
    EXPECT_EQ(Create(state, context), QStringLiteral("LOCAL (\n"
                                                     "    PARTITION P1,\n"
                                                     "    PARTITION P2\n"
                                                     ")"));
    context.baseMode = ptRangeHash;
    EXPECT_EQ(Create(state, context), QStringLiteral("LOCAL (\n"
                                                     "    PARTITION P1\n"
                                                     "        TABLESPACE TEA_INDEX\n"
                                                     "        (\n"
                                                     "            SUBPARTITION S1 TABLESPACE USERS,\r\n"
                                                     "            SUBPARTITION S2\n"
                                                     "        ),\n"
                                                     "    PARTITION P2\n"
                                                     ")"));
    // Without a named first row there is no LOCAL clause.
    EXPECT_EQ(Create(Partitioned(ptLocal, "ID", {}), context), QString());
}

TEST_F(StorageSqlTest, ClusterAndTemporaryPages)
{
    TStorageState cluster = DefaultState();
    cluster.page = TStoragePage::tabCluster;
    cluster.cluster = "TEA_SHOP_CLU";
    cluster.clusterColumns = QStringList{"SHOP_CODE", "Note"};
    cluster.rowMovement = true;
    EXPECT_EQ(Create(cluster, Script()), QStringLiteral("CLUSTER TEA_SHOP_CLU (SHOP_CODE, \"Note\")\n"
                                                        "ENABLE ROW MOVEMENT"));
    TStorageState temp = DefaultState();
    temp.page = TStoragePage::tabTemporary;
    temp.onCommitSession = true;
    EXPECT_EQ(Create(temp, Window()), QStringLiteral("ON COMMIT PRESERVE ROWS\n"
                                                     "NOCACHE\n"
                                                     "DISABLE ROW MOVEMENT"));
    temp.onCommitSession = false;
    temp.onCommitTransaction = true;
    temp.visible.cache = temp.visible.rowMovement = false;
    EXPECT_EQ(Create(temp, Window()), QStringLiteral("ON COMMIT DELETE ROWS"));
    EXPECT_EQ(Create(temp, Window(otMaterializedView)), QString());
}

TEST_F(StorageSqlTest, SplitInMemoryText)
{
    EXPECT_EQ(SplitInMemoryText(QStringLiteral("INMEMORY\r\n  \r\nMEMCOMPRESS FOR DML\r\nNO DUPLICATE")),
              (QStringList{"INMEMORY", "    MEMCOMPRESS FOR DML", "    NO DUPLICATE"}));
    EXPECT_EQ(SplitInMemoryText(QStringLiteral(" NO INMEMORY ")), QStringList{" NO INMEMORY "});
    EXPECT_EQ(SplitInMemoryText(QString()), QStringList());
}

// ---------------------------------------------------------------------------------------
// ALTER

namespace {

QString AlterN(const TStorageState& saved, const TStorageState& current, const TStorageSqlContext& context)
{
    QStringList source;
    BuildStorageAlterN(saved, current, context, source);
    return Join(source);
}

QString AlterP(const TStorageState& saved, const TStorageState& current, const TStorageSqlContext& context)
{
    QStringList source;
    BuildStorageAlterP(saved, current, context, source);
    return Join(source);
}

QString AlterM(const TStorageState& saved, const TStorageState& current, const TStorageSqlContext& context,
               bool online)
{
    QStringList source;
    BuildStorageAlterM(saved, current, context, online, source);
    return Join(source);
}

TStorageState RangeTable()
{
    return Partitioned(
        ptRange, "ID",
        {PartRow(1, "P1", "100", {{StoragePartCol::Tablespace, "USERS"}}), PartRow(2, "P2", "200")});
}

} // namespace

TEST_F(StorageSqlTest, AlterNWritesChangedAttributes)
{
    const TStorageState saved = FilledDefault();
    TStorageState current = saved;
    EXPECT_EQ(AlterN(saved, current, Window()), QString());
    current.segment.pctFree = "20";
    current.segment.trnMax = "";
    current.segment.next = {"2", "MB"};
    current.segment.pctIncrease = "0";
    current.segment.bufferPool = "RECYCLE";
    current.cache = true;
    current.logging = false;
    current.rowMovement = true;
    current.compress = true;
    EXPECT_EQ(AlterN(saved, current, Window()),
              QStringLiteral("PCTFREE 20\n"
                             "STORAGE( NEXT 2M PCTINCREASE 0 BUFFER_POOL RECYCLE)\n"
                             "CACHE\n"
                             "NOLOGGING\n"
                             "ENABLE ROW MOVEMENT\n"
                             "COMPRESS"));
}

TEST_F(StorageSqlTest, AlterNComparesSizesInBytes)
{
    const TStorageState saved = FilledDefault();
    TStorageState current = saved;
    current.segment.initial = {"65536", "B"};
    current.segment.next = {"1024", "KB"};
    EXPECT_EQ(AlterN(saved, current, Window()), QString());
    current.segment.initial = {"128", "KB"};
    EXPECT_EQ(AlterN(saved, current, Window()), QStringLiteral("STORAGE(INITIAL 128K)"));
}

TEST_F(StorageSqlTest, OnlyLoggingChangedOnAPartitionedTable)
{
    TStorageState saved = RangeTable();
    saved.visible.logging = true;
    TStorageState current = saved;
    current.logging = false;
    EXPECT_EQ(AlterN(saved, current, Window()), QStringLiteral("NOLOGGING"));
    EXPECT_EQ(AlterP(saved, current, Window()), QString());
}

TEST_F(StorageSqlTest, RenameThenMoveUnderTheNewName)
{
    const TStorageState saved = RangeTable();
    TStorageState current = saved;
    current.partitions[0].cells[StoragePartCol::Name] = "P9";
    current.partitions[0].cells[StoragePartCol::Tablespace] = "TEA_DATA";
    EXPECT_EQ(AlterP(saved, current, Window()),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES RENAME PARTITION P1 TO P9\n"
                             "/\n"
                             "ALTER TABLE TEASHOP.TEA_SALES MOVE PARTITION P9 TABLESPACE TEA_DATA\n"
                             "/"));
    TStorageSqlContext index = Window(otIndex);
    index.objectName = "TEA_SALES_IX";
    EXPECT_EQ(AlterP(saved, current, index),
              QStringLiteral("ALTER INDEX TEASHOP.TEA_SALES_IX RENAME PARTITION P1 TO P9\n"
                             "/\n"
                             "ALTER INDEX TEASHOP.TEA_SALES_IX REBUILD PARTITION P9 TABLESPACE TEA_DATA\n"
                             "/"));
}

TEST_F(StorageSqlTest, AlterPModifiesAttributesAndInMemory)
{
    const TStorageState saved = RangeTable();
    TStorageState current = saved;
    TStoragePartRow& p1 = current.partitions[0];
    p1.cells[StoragePartCol::PctFree] = "5";
    p1.cells[StoragePartCol::Initial] = "128";
    p1.cells[StoragePartCol::FreeLists] = "4";
    p1.inMemory = InMemory(true, "INMEMORY\r\nPRIORITY HIGH", true);
    current.partitions[1].inMemory = InMemory(false, QString(), true);
    EXPECT_EQ(AlterP(saved, current, Window()),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES MODIFY PARTITION P1\n"
                             "    INMEMORY\n"
                             "        PRIORITY HIGH\n"
                             "/\n"
                             "ALTER TABLE TEASHOP.TEA_SALES MOVE PARTITION P1 "
                             "STORAGE(FREELISTS 4)\n"
                             "/\n"
                             "ALTER TABLE TEASHOP.TEA_SALES MODIFY PARTITION P1\n"
                             "        PCTFREE 5\n"
                             "        STORAGE(INITIAL 128K)\n"
                             "/\n"
                             "ALTER TABLE TEASHOP.TEA_SALES MODIFY PARTITION P2 "
                             "NO INMEMORY\n"
                             "/"));
}

// An index partition takes PCTFREE only in a rebuild; its other attributes are modified.
TEST_F(StorageSqlTest, AlterPRebuildsAnIndexPartitionForPctFree)
{
    const TStorageState saved = RangeTable();
    TStorageSqlContext index = Window(otIndex);
    index.objectName = "TEA_SALES_IX";
    TStorageState current = saved;
    current.partitions[0].cells[StoragePartCol::PctFree] = "5";
    current.partitions[0].cells[StoragePartCol::Initial] = "128";
    current.partitions[1].cells[StoragePartCol::IniTrans] = "4";
    EXPECT_EQ(AlterP(saved, current, index),
              QStringLiteral("ALTER INDEX TEASHOP.TEA_SALES_IX REBUILD PARTITION P1\n"
                             "        PCTFREE 5\n"
                             "        STORAGE(INITIAL 128K)\n"
                             "/\n"
                             "ALTER INDEX TEASHOP.TEA_SALES_IX MODIFY PARTITION P2\n"
                             "        INITRANS 4\n"
                             "/"));
}

TEST_F(StorageSqlTest, AddedPartitions)
{
    const TStorageState saved = RangeTable();
    TStorageState current = saved;
    current.partitions.insert(current.partitions.end() - 1,
                              PartRow(0, "P3", "1000", {{StoragePartCol::Tablespace, "USERS"}}));
    EXPECT_EQ(AlterP(saved, current, Window()),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES ADD PARTITION P3 VALUES LESS THAN (1000)\n"
                             "        TABLESPACE USERS\n"
                             "/"));
    const TStorageState hashSaved = Partitioned(ptHash, "ID", {PartRow(1, "P1")});
    TStorageState hash = hashSaved;
    hash.partitions.insert(hash.partitions.end() - 1,
                           PartRow(0, "P2", "", {{StoragePartCol::PctFree, "10"}}));
    EXPECT_EQ(AlterP(hashSaved, hash, Window()),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES ADD PARTITION P2\n"
                             "        PCTFREE 10\n"
                             "/"));
    const TStorageState listSaved =
        Partitioned(ptListHash, "R", {PartRow(1, "P1", "'A'")}, "ID", {SubRow(1, "P1", "S1")});
    TStorageState list = listSaved;
    list.partitions.insert(list.partitions.end() - 1, PartRow(0, "P2", "'B'"));
    list.subPartitions.insert(list.subPartitions.end() - 1, SubRow(0, "P2", "S2"));
    list.subPartitions[1].inMemory = InMemory(false, QString(), true);
    EXPECT_EQ(AlterP(listSaved, list, Window()),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES ADD PARTITION P2 VALUES ('B')\n"
                             "        (\n"
                             "            SUBPARTITION S2\r\n"
                             "                NO INMEMORY\n"
                             "        )\n"
                             "/"));
}

TEST_F(StorageSqlTest, LocalIndexRowsWithoutAHeadLineAreLeftOut)
{
    const TStorageState saved = Partitioned(ptLocal, "ID", {PartRow(0, "P1", "10"), PartRow(0, "P2", "20")});
    TStorageState current = saved;
    current.partitions[0].cells[StoragePartCol::Tablespace] = "USERS";
    EXPECT_EQ(AlterP(saved, current, Window(otIndex)), QString());
}

TEST_F(StorageSqlTest, MaterializedViewLogStatementsNameTheMaster)
{
    const TStorageState saved = RangeTable();
    TStorageState current = saved;
    current.partitions[1].cells[StoragePartCol::Tablespace] = "USERS";
    TStorageSqlContext context = Window(otMaterializedViewLog);
    context.objectName = "TEA_ORDER";
    EXPECT_EQ(
        AlterP(saved, current, context),
        QStringLiteral("ALTER MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER MOVE PARTITION P2 TABLESPACE USERS\n"
                       "/"));
}

TEST_F(StorageSqlTest, MoveStatements)
{
    const TStorageState plain = FilledDefault();
    EXPECT_EQ(AlterM(plain, plain, Window(), true),
              QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES MOVE ONLINE"));
    TStorageState moved = plain;
    moved.segment.tablespace = "TEA_DATA";
    moved.segment.pctFree = "5";
    EXPECT_EQ(AlterM(plain, moved, Window(), false), QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES MOVE\n"
                                                                    "TABLESPACE TEA_DATA\n"
                                                                    "PCTFREE 5"));
    // The move line stays even where the window writes no storage clauses.
    TStorageSqlContext quiet = Window();
    quiet.showStorageSource = false;
    EXPECT_EQ(AlterM(plain, moved, quiet, false), QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES MOVE"));

    const TStorageState saved = RangeTable();
    EXPECT_EQ(AlterM(saved, saved, Window(), true), QString());
    TStorageState current = saved;
    current.partitions[0].cells[StoragePartCol::Tablespace] = "TEA_DATA";
    current.partitions[0].cells[StoragePartCol::Next] = "2048";
    current.partitions[0].inMemory = InMemory(false, QString(), true);
    EXPECT_EQ(AlterM(saved, current, Window(), false), QStringLiteral("ALTER TABLE TEASHOP.TEA_SALES MOVE\n"
                                                                      "PARTITION P1\n"
                                                                      " NO INMEMORY\n"
                                                                      "        TABLESPACE TEA_DATA\n"
                                                                      "        STORAGE( NEXT 2048K)\n"
                                                                      "/"));
}
