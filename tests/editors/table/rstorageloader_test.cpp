#include "../../browser/browserfixture.h"

#include "storagefixture.h"

#include "common/qzobjtype.h"
#include "editors/table/rstorageloader.h"
#include "editors/table/rstoragesql.h"

#include <gtest/gtest.h>

namespace {

class StorageLoaderTest : public SampleLogonTest
{
protected:
    void OpenAt(const QString& version)
    {
        database->setVersion(version);
        session = Open(QStringLiteral("TEASHOP"));
    }

    TStorageLoader Loader(int objType) const
    {
        TqzObjectSession* s = session.get();
        return TStorageLoader(
            [s](const QString& sql, const QStringList& params) { return s->OpenSQLWithParams(sql, params); },
            objType, session->DBVer, session->DBVerEx);
    }

    TStorageLoad LoadTable(const QString& name, bool hasTablespace = true, bool isIOT = false) const
    {
        TStorageLoadRequest request;
        request.schema = QStringLiteral("TEASHOP");
        request.objectName = request.tableName = name;
        request.hasTablespace = hasTablespace;
        request.isIOT = isIOT;
        return Loader(otTable).Load(request);
    }

    static QStringList Column(const std::vector<TStoragePartRow>& rows, int col)
    {
        QStringList texts;
        for (const TStoragePartRow& row : rows)
            texts << row.Cell(col);
        return texts;
    }
    static QList<int> Tags(const std::vector<TStoragePartRow>& rows)
    {
        QList<int> tags;
        for (const TStoragePartRow& row : rows)
            tags << row.tag;
        return tags;
    }

    std::unique_ptr<TqzObjectSession> session;
};

const QStringList kSalesPartitions{"P2024", "P2025", "P2026", "PMAX", ""};

} // namespace

TEST_F(StorageLoaderTest, RangeHashTableAtTwoVersions)
{
    for (const char* version : {"19.0.0.0.0", "9.2.0.1.0"}) {
        SCOPED_TRACE(version);
        OpenAt(QString::fromLatin1(version));
        const TStorageLoad load = LoadTable(QStringLiteral("TEA_SALES"));
        EXPECT_EQ(load.kind, ptRangeHash);
        EXPECT_EQ(load.partItem, QStringLiteral("SOLD_ON"));
        EXPECT_EQ(Column(load.partitions, StoragePartCol::Name), kSalesPartitions);
        EXPECT_EQ(Tags(load.partitions), (QList<int>{1, 2, 3, 4, 0}));
        EXPECT_EQ(load.partitions[0].Cell(StoragePartCol::Bound),
                  QStringLiteral(
                      "TO_DATE(' 2025-01-01 00:00:00', 'SYYYY-MM-DD HH24:MI:SS', 'NLS_CALENDAR=GREGORIAN')"));
        EXPECT_EQ(load.partitions[3].Cell(StoragePartCol::Bound), QStringLiteral("MAXVALUE"));
        EXPECT_EQ(load.partitions[0].Cell(StoragePartCol::Tablespace), QStringLiteral("TEA_DATA"));
        EXPECT_EQ(load.partitions[0].Cell(StoragePartCol::InMemory), QStringLiteral("未使用"));
        ASSERT_TRUE(load.partitions[0].inMemory.has_value());
        EXPECT_FALSE(load.partitions[0].inMemory->tIMPTInf.bUsed);
        EXPECT_FALSE(load.partitions.back().inMemory.has_value());
        EXPECT_EQ(load.subPartItem, QStringLiteral("PRODUCT_ID"));
        // Two hash subpartitions per partition, in partition order, then the empty row.
        ASSERT_EQ(load.subPartitions.size(), 9u);
        EXPECT_EQ(Column(load.subPartitions, StorageSubCol::Partition),
                  (QStringList{"P2024", "P2024", "P2025", "P2025", "P2026", "P2026", "PMAX", "PMAX", ""}));
        EXPECT_EQ(Tags(load.subPartitions), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 0}));
        EXPECT_FALSE(load.subPartitions[0].IsCellBlank(StorageSubCol::Name));
    }
}

TEST_F(StorageLoaderTest, ListTableAtTwoVersions)
{
    for (const char* version : {"19.0.0.0.0", "9.2.0.1.0"}) {
        SCOPED_TRACE(version);
        OpenAt(QString::fromLatin1(version));
        const TStorageLoad load = LoadTable(QStringLiteral("TEA_PRICE_HISTORY"));
        EXPECT_EQ(load.kind, ptList);
        EXPECT_EQ(load.partItem, QStringLiteral("REGION"));
        EXPECT_EQ(Column(load.partitions, StoragePartCol::Name),
                  (QStringList{"P_KANTO", "P_KANSAI", "P_KYUSHU", "P_OTHER", ""}));
        EXPECT_EQ(load.partitions[0].Cell(StoragePartCol::Bound),
                  QStringLiteral("'東京都', '神奈川県', '埼玉県'"));
        EXPECT_EQ(load.partitions[3].Cell(StoragePartCol::Bound), QStringLiteral("DEFAULT"));
        EXPECT_EQ(load.subPartItem, QString());
        EXPECT_EQ(load.subPartitions.size(), 1u);
    }
}

TEST_F(StorageLoaderTest, LocalIndexShowsItsOwnPartitions)
{
    OpenAt(QStringLiteral("19.0.0.0.0"));
    TStorageLoadRequest request;
    request.schema = QStringLiteral("TEASHOP");
    request.objectName = request.tableName = QStringLiteral("TEA_SALES_SHOP_IX");
    request.baseOwner = QStringLiteral("TEASHOP");
    request.baseTable = QStringLiteral("TEA_SALES");
    const TStorageLoader loader = Loader(otIndex);
    EXPECT_EQ(loader.BaseStorageType(request.baseOwner, request.baseTable), ptRangeHash);
    const TStorageLoad load = loader.Load(request);
    EXPECT_EQ(load.kind, ptLocal);
    EXPECT_EQ(Column(load.partitions, StoragePartCol::Name), kSalesPartitions);
    // An index partition has no PCTUSED, FREELIST GROUPS or In-Memory setting.
    for (size_t r = 0; r + 1 < load.partitions.size(); ++r) {
        EXPECT_TRUE(load.partitions[r].IsCellBlank(StoragePartCol::PctUsed));
        EXPECT_TRUE(load.partitions[r].IsCellBlank(StoragePartCol::FreeListGroups));
        EXPECT_EQ(load.partitions[r].Cell(StoragePartCol::InMemory), QStringLiteral("未使用"));
        EXPECT_EQ(load.partitions[r].tag, static_cast<int>(r) + 1);
    }
}

TEST_F(StorageLoaderTest, LocalPartitionsOfANewIndexComeFromTheTable)
{
    OpenAt(QStringLiteral("19.0.0.0.0"));
    TStorageLoad load;
    Loader(otIndex).LoadLocalPartitions(QStringLiteral("TEASHOP"), QStringLiteral("TEA_SALES"), ptRangeHash,
                                        load);
    EXPECT_EQ(load.partItem, QStringLiteral("SOLD_ON"));
    // No extra empty row, every row new.
    EXPECT_EQ(Column(load.partitions, StoragePartCol::Name), kSalesPartitions.mid(0, 4));
    EXPECT_EQ(Tags(load.partitions), (QList<int>{0, 0, 0, 0}));
    EXPECT_TRUE(load.partitions[0].IsCellBlank(StoragePartCol::Tablespace));
    EXPECT_EQ(load.subPartitions.size(), 8u);
    EXPECT_EQ(load.subPartitions[7].Cell(StorageSubCol::Partition), QStringLiteral("PMAX"));
}

TEST_F(StorageLoaderTest, TablesWithoutTablespace)
{
    OpenAt(QStringLiteral("19.0.0.0.0"));
    session->ExecuteSQL(QStringLiteral("CREATE TABLE TEA_STOCK_IOT (PRODUCT_ID NUMBER(6) PRIMARY KEY, "
                                       "NOTE VARCHAR2(200)) ORGANIZATION INDEX TABLESPACE TEA_DATA "
                                       "PCTTHRESHOLD 20 OVERFLOW TABLESPACE USERS"));
    const TStorageLoad iot = LoadTable(QStringLiteral("TEA_STOCK_IOT"), false, true);
    EXPECT_EQ(iot.kind, ptIndexOrganized);
    EXPECT_TRUE(iot.overflow);
    EXPECT_FALSE(iot.mapping);
    EXPECT_EQ(iot.pctThreshold, QStringLiteral("20"));
    EXPECT_EQ(iot.overflowSegment.tablespace, QStringLiteral("USERS"));
    ASSERT_TRUE(iot.topIndex.has_value());
    EXPECT_EQ(iot.topIndex->segment.tablespace, QStringLiteral("TEA_DATA"));

    // No tablespace and no index organization: a temporary table from 8.1 on.
    EXPECT_EQ(LoadTable(QStringLiteral("TEA_CATEGORY"), false).kind, ptTemp);
    OpenAt(QStringLiteral("8.0.6.0.0"));
    EXPECT_EQ(LoadTable(QStringLiteral("TEA_CATEGORY"), false).kind, ptNormal);
}

// The generated CREATE runs on the database and the new table loads to the same rows.
TEST_F(StorageLoaderTest, GeneratedCreateRoundTrips)
{
    const QString salesColumns =
        QStringLiteral("(SALE_ID NUMBER(10), SOLD_ON DATE, SHOP_CODE CHAR(4), "
                       "PRODUCT_ID NUMBER(6), QUANTITY NUMBER(5), AMOUNT NUMBER(10,2))");
    const QString priceColumns = QStringLiteral(
        "(PRODUCT_ID NUMBER(6), REGION VARCHAR2(20 CHAR), VALID_FROM DATE, PRICE NUMBER(8,2))");
    const struct
    {
        const char* version;
        const char* table;
        QString columns;
    } cases[] = {
        {"11.2.0.4.0", "TEA_SALES", salesColumns},
        {"11.2.0.4.0", "TEA_PRICE_HISTORY", priceColumns},
        {"19.0.0.0.0", "TEA_SALES", salesColumns},
        {"19.0.0.0.0", "TEA_PRICE_HISTORY", priceColumns},
        {"19.0.0.0.0", "IM_SALES", QStringLiteral("(ID NUMBER, SOLD NUMBER(4))")},
    };
    int copies = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " " + c.table);
        OpenAt(QString::fromLatin1(c.version));
        if (QLatin1String(c.table) == QLatin1String("IM_SALES"))
            session->ExecuteSQL(QStringLiteral(
                "CREATE TABLE IM_SALES (ID NUMBER, SOLD NUMBER(4)) PARTITION BY RANGE (SOLD) SUBPARTITION BY "
                "HASH "
                "(ID) (PARTITION P1 VALUES LESS THAN (2025) INMEMORY PRIORITY HIGH (SUBPARTITION S1 INMEMORY "
                "MEMCOMPRESS FOR DML, SUBPARTITION S2), PARTITION P2 VALUES LESS THAN (MAXVALUE))"));
        const TStorageLoad load = LoadTable(QString::fromLatin1(c.table));
        TStorageState state;
        state.kindCaption = StorageTypeCaption(load.kind);
        state.page = TStoragePage::tabPartition;
        state.partItem = load.partItem;
        state.partitions = load.partitions;
        state.subPartItem = load.subPartItem;
        state.subPartitions = load.subPartitions;
        state.visible.logging = false;
        TStorageSqlContext context;
        context.objType = otTable;
        context.dbVerEx = session->DBVerEx;
        QStringList source;
        BuildStorageCreate(state, context, source);
        const QString copy = QString::fromLatin1(c.table) + QStringLiteral("_COPY%1").arg(++copies);
        session->ExecuteSQL(QStringLiteral("CREATE TABLE ") + copy + QLatin1Char(' ') + c.columns +
                            QLatin1Char('\n') + source.join(QLatin1Char('\n')));
        const TStorageLoad again = LoadTable(copy);
        EXPECT_EQ(again.kind, load.kind);
        EXPECT_EQ(again.partItem, load.partItem);
        EXPECT_EQ(again.subPartItem, load.subPartItem);
        ASSERT_EQ(again.partitions.size(), load.partitions.size());
        for (size_t r = 0; r < load.partitions.size(); ++r) {
            EXPECT_EQ(again.partitions[r].cells, load.partitions[r].cells) << r;
            EXPECT_EQ(again.partitions[r].inMemory.has_value(), load.partitions[r].inMemory.has_value()) << r;
            if (load.partitions[r].inMemory) {
                EXPECT_EQ(again.partitions[r].inMemory->tIMPTInf.sSQL,
                          load.partitions[r].inMemory->tIMPTInf.sSQL);
            }
        }
        ASSERT_EQ(again.subPartitions.size(), load.subPartitions.size());
        for (size_t r = 0; r < load.subPartitions.size(); ++r) {
            EXPECT_EQ(again.subPartitions[r].cells, load.subPartitions[r].cells) << r;
            if (load.subPartitions[r].inMemory) {
                EXPECT_EQ(again.subPartitions[r].inMemory->tIMPTInf.sSQL,
                          load.subPartitions[r].inMemory->tIMPTInf.sSQL);
            }
        }
    }
}

TEST_F(StorageLoaderTest, InMemorySettingsOfAPartition)
{
    OpenAt(QStringLiteral("19.0.0.0.0"));
    session->ExecuteSQL(
        QStringLiteral("CREATE TABLE IM_SALES (ID NUMBER, SOLD NUMBER(4)) PARTITION BY RANGE (SOLD) "
                       "(PARTITION P1 VALUES LESS THAN (2025) INMEMORY PRIORITY HIGH DUPLICATE, "
                       "PARTITION P2 VALUES LESS THAN (MAXVALUE))"));
    const TStorageLoad load = LoadTable(QStringLiteral("IM_SALES"));
    ASSERT_TRUE(load.partitions[0].inMemory.has_value());
    const GTIMPTInf& info = load.partitions[0].inMemory->tIMPTInf;
    EXPECT_TRUE(info.bUsed);
    EXPECT_FALSE(load.partitions[0].inMemory->bChanged);
    EXPECT_EQ(info.sPri, QStringLiteral("HIGH"));
    EXPECT_EQ(info.sSQL, QStringLiteral("INMEMORY\r\nMEMCOMPRESS FOR QUERY LOW\r\nPRIORITY HIGH\r\n"
                                        "DISTRIBUTE AUTO\r\nDUPLICATE"));
    EXPECT_EQ(load.partitions[0].Cell(StoragePartCol::InMemory), QStringLiteral("使用"));
    EXPECT_EQ(load.partitions[1].Cell(StoragePartCol::InMemory), QStringLiteral("未使用"));
}

TEST_F(StorageLoaderTest, ClusterColumns)
{
    OpenAt(QStringLiteral("19.0.0.0.0"));
    session->ExecuteSQL(
        QStringLiteral("CREATE CLUSTER TEA_NOTE_CLU (SHOP_CODE CHAR(4), NOTE_NO NUMBER(5,1))"));
    const auto columns = Loader(otTable).ClusterColumns(
        QStringLiteral("TEASHOP"), QStringLiteral("TEA_NOTE_CLU"), QStringLiteral("BYTE"));
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, QStringLiteral("SHOP_CODE"));
    EXPECT_EQ(columns[0].dataType, QStringLiteral("CHAR"));
    EXPECT_EQ(columns[0].size, QStringLiteral("4"));
    EXPECT_EQ(columns[1].size, QStringLiteral("5,1"));
}
