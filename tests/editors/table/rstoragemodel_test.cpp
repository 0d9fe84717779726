#include "storagefixture.h"

#include <gtest/gtest.h>

#include <functional>

TEST(StorageKinds, DictionaryPartitioningMapsToKinds)
{
    const struct
    {
        const char* part;
        const char* sub;
        TStorageType kind;
    } cases[] = {
        {"RANGE", "RANGE", ptRangeRange}, {"RANGE", "LIST", ptRangeList}, {"RANGE", "HASH", ptRangeHash},
        {"RANGE", "NONE", ptRange},       {" range ", "", ptRange},       {"LIST", "RANGE", ptListRange},
        {"LIST", "LIST", ptListList},     {"LIST", "HASH", ptListHash},   {"LIST", "NONE", ptList},
        {"HASH", "RANGE", ptHash},        {"SYSTEM", "NONE", ptNormal},   {"", "", ptNormal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StorageTypeOfPartitioning(QString::fromLatin1(c.part), QString::fromLatin1(c.sub)), c.kind)
            << c.part << "/" << c.sub;
}

TEST(StorageKinds, CaptionsNameTheKindsAndAnythingElseIsNormal)
{
    EXPECT_EQ(StorageTypeOfCaption(QStringLiteral("レンジ・ハッシュパーティション")), ptRangeHash);
    EXPECT_EQ(StorageTypeOfCaption(QStringLiteral("索引構成表")), ptIndexOrganized);
    EXPECT_EQ(StorageTypeOfCaption(QString()), ptNormal);
    EXPECT_EQ(StorageTypeOfCaption(QStringLiteral("unknown")), ptNormal);
    for (int i = 0; i < kStorageTypeCount; ++i)
        EXPECT_EQ(StorageTypeOfCaption(StorageTypeCaption(static_cast<TStorageType>(i))), i);
}

TEST(StorageSizes, BytesDecideSamenessNotTheUnit)
{
    EXPECT_TRUE((TStorageSize{"1024", "KB"}).SameAs({"1", "MB"}));
    EXPECT_TRUE((TStorageSize{"1048576", "B"}).SameAs({"1", "MB"}));
    EXPECT_FALSE((TStorageSize{"64", "KB"}).SameAs({"64", "MB"}));
    EXPECT_FALSE((TStorageSize{"64", "KB"}).SameAs({"", "KB"}));
    EXPECT_TRUE((TStorageSize{" ", "KB"}).SameAs({"", ""}));
    EXPECT_EQ((TStorageSize{"2", "TB"}).Bytes(), qint64(2) << 40);
    EXPECT_EQ((TStorageSize{"1", "GB"}).UnitLetter(), QStringLiteral("G"));
    EXPECT_EQ((TStorageSize{"1", "B"}).UnitLetter(), QString());
}

// ---------------------------------------------------------------------------------------
// Check

struct CheckCase
{
    const char* name;
    std::function<TStorageState()> state;
    const char* message; // nullptr: passes
    TStorageField field;
    int col;
    int row;
};

TEST(StorageCheck, RefusesIncompleteSettingsAndPointsAtTheField)
{
    const CheckCase cases[] = {
        {"no partition key", [] { return PartitionedState(ptRange, QString(), {PartRow(1, "P1", "10")}); },
         "パーティション列名を指定して下さい。", TStorageField::txtPartItem, 0, 0},
        {"a row without a name",
         [] {
             return PartitionedState(ptRange, "ID", {PartRow(1, "P1", "10"), PartRow(0, "", "20")});
         },
         "パーティション名を指定して下さい。", TStorageField::grdPartition, 0, 1},
        {"range bound missing", [] { return PartitionedState(ptRange, "ID", {PartRow(1, "P1", "")}); },
         "上限値を指定して下さい。", TStorageField::grdPartition, 1, 0},
        {"list values missing",
         [] {
             return PartitionedState(ptList, "REGION", {PartRow(1, "P1", "'A'"), PartRow(0, "P2", " ")});
         },
         "値リストを指定して下さい。", TStorageField::grdPartition, 1, 1},
        {"hash needs no bound", [] { return PartitionedState(ptHash, "ID", {PartRow(0, "P1")}); }, nullptr,
         TStorageField::grdPartition, 0, 0},
        {"no named partition", [] { return PartitionedState(ptHash, "ID", {}); },
         "パーティションを１つ以上指定して下さい。", TStorageField::grdPartition, 0, 0},
        {"composite without a subpartition key",
         [] { return PartitionedState(ptRangeHash, "D", {PartRow(1, "P1", "10")}); },
         "サブパーティション列名を指定して下さい。", TStorageField::txtSubPartItem, 0, 0},
        {"subpartition row without its partition",
         [] {
             return PartitionedState(ptRangeHash, "D", {PartRow(1, "P1", "10")}, "ID", {SubRow(0, "", "S1")});
         },
         "パーティション名を指定して下さい。", TStorageField::grdSubPartition, 0, 0},
        {"subpartition row without a name",
         [] {
             return PartitionedState(ptRangeHash, "D", {PartRow(1, "P1", "10")}, "ID",
                                     {SubRow(0, "P1", "S1"), SubRow(0, "P1", "", "", "USERS")});
         },
         "サブパーティション名を指定して下さい。", TStorageField::grdSubPartition, 1, 1},
        {"range subpartition bound missing",
         [] {
             return PartitionedState(ptListRange, "R", {PartRow(1, "P1", "'A'")}, "ID",
                                     {SubRow(0, "P1", "S1")});
         },
         "上限値を指定して下さい。", TStorageField::grdSubPartition, 2, 0},
        {"list subpartition values missing",
         [] {
             return PartitionedState(ptRangeList, "D", {PartRow(1, "P1", "10")}, "R",
                                     {SubRow(0, "P1", "S1")});
         },
         "値リストを指定して下さい。", TStorageField::grdSubPartition, 2, 0},
        {"hash subpartitions need no bound",
         [] {
             return PartitionedState(ptRangeHash, "D", {PartRow(1, "P1", "10")}, "ID",
                                     {SubRow(0, "P1", "S1")});
         },
         nullptr, TStorageField::grdSubPartition, 0, 0},
        {"cluster not named",
         [] {
             TStorageState s = DefaultState();
             s.page = TStoragePage::tabCluster;
             return s;
         },
         "クラスタを指定して下さい。", TStorageField::cmbCluster, 0, 0},
    };
    for (const CheckCase& c : cases) {
        const auto failure = CheckStorage(c.state());
        if (!c.message) {
            EXPECT_FALSE(failure.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.name;
        EXPECT_EQ(failure->message, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(failure->field, c.field) << c.name;
        EXPECT_EQ(failure->col, c.col) << c.name;
        EXPECT_EQ(failure->row, c.row) << c.name;
    }
}

TEST(StorageCheck, ThresholdOfAnIndexOrganizedTableIsOneToFifty)
{
    const struct
    {
        const char* value;
        bool refused;
    } cases[] = {{"0", true}, {"51", true}, {"1", false}, {"50", false}, {"", false}, {"  ", false}};
    for (const auto& c : cases) {
        TStorageState state = DefaultState();
        state.kindCaption = StorageTypeCaption(ptIndexOrganized);
        state.visible.pctThreshold = true;
        state.pctThreshold = QString::fromLatin1(c.value);
        const auto failure = CheckStorage(state);
        EXPECT_EQ(failure.has_value(), c.refused) << c.value;
        if (failure) {
            EXPECT_EQ(failure->message, QStringLiteral("しきい値は1～50%の範囲で指定して下さい。"));
            EXPECT_EQ(failure->field, TStorageField::txtPctThreshold);
        }
    }
}

// ---------------------------------------------------------------------------------------
// IsCreate

struct CreateCase
{
    const char* name;
    std::function<void(TStorageState&)> change;
    bool create;
};

TEST(StorageIsCreate, DefaultPageChanges)
{
    TStorageState saved = DefaultState();
    saved.segment.tablespace = "USERS";
    saved.segment.initial = {"64", "KB"};
    saved.segment.next = {"1", "MB"};
    saved.segment.pctFree = "10";
    saved.segment.minExtents = "1";
    const CreateCase cases[] = {
        {"nothing", [](TStorageState&) {}, false},
        {"tablespace", [](TStorageState& s) { s.segment.tablespace = "TEA_DATA"; }, true},
        {"initial value", [](TStorageState& s) { s.segment.initial.value = "128"; }, true},
        // The same size in another unit is no change; the same number in another unit is one.
        {"initial unit, same bytes",
         [](TStorageState& s) {
             s.segment.initial = {"65536", "B"};
         },
         false},
        {"initial unit, other bytes", [](TStorageState& s) { s.segment.initial.unit = "MB"; }, true},
        {"minextents", [](TStorageState& s) { s.segment.minExtents = "2"; }, true},
        {"freelists", [](TStorageState& s) { s.segment.freeLists = "2"; }, true},
        {"next is altered",
         [](TStorageState& s) {
             s.segment.next = {"2", "MB"};
         },
         false},
        {"pctfree is altered", [](TStorageState& s) { s.segment.pctFree = "20"; }, false},
        {"logging is altered", [](TStorageState& s) { s.logging = false; }, false},
        {"storage kind", [](TStorageState& s) { s.kindCaption = StorageTypeCaption(ptIndexOrganized); },
         true},
        {"cluster", [](TStorageState& s) { s.cluster = "C1"; }, true},
        {"on commit", [](TStorageState& s) { s.onCommitSession = true; }, true},
        {"overflow tablespace", [](TStorageState& s) { s.overflowSegment.tablespace = "USERS"; }, true},
        {"overflow initial, same bytes",
         [](TStorageState& s) {
             s.overflowSegment.initial = {"", "KB"};
         },
         false},
        {"threshold", [](TStorageState& s) { s.pctThreshold = "20"; }, true},
    };
    for (const CreateCase& c : cases) {
        TStorageState current = saved;
        c.change(current);
        EXPECT_EQ(StorageNeedsCreate(saved, current), c.create) << c.name;
    }
}

TEST(StorageIsCreate, PartitionGridChanges)
{
    const TStorageState saved = PartitionedState(
        ptRange, "ID", {PartRow(1, "P1", "10"), PartRow(2, "P2", "20"), PartRow(3, "P3", "30")}, "SUB",
        {SubRow(1, "P1", "S1"), SubRow(2, "P1", "S2"), SubRow(3, "P2", "S3")});
    const auto row = [](TStorageState& s, int index) -> TStoragePartRow& { return s.partitions[index]; };
    const CreateCase cases[] = {
        {"new partition at the end",
         [](TStorageState& s) { s.partitions.insert(s.partitions.end() - 1, PartRow(0, "P4", "40")); },
         false},
        {"new partition in the middle",
         [](TStorageState& s) { s.partitions.insert(s.partitions.begin() + 1, PartRow(0, "P15", "15")); },
         true},
        {"existing partition deleted", [](TStorageState& s) { s.partitions.erase(s.partitions.begin() + 1); },
         true},
        {"last existing partition deleted",
         [](TStorageState& s) { s.partitions.erase(s.partitions.begin() + 2); }, true},
        {"existing partitions swapped", [](TStorageState& s) { std::swap(s.partitions[0], s.partitions[1]); },
         true},
        {"existing bound edited", [&](TStorageState& s) { row(s, 1).cells[StoragePartCol::Bound] = "25"; },
         true},
        {"existing partition renamed",
         [&](TStorageState& s) { row(s, 1).cells[StoragePartCol::Name] = "P9"; }, false},
        {"tablespace of a partition",
         [&](TStorageState& s) { row(s, 2).cells[StoragePartCol::Tablespace] = "X"; }, false},
        {"new subpartition at the end",
         [](TStorageState& s) { s.subPartitions.insert(s.subPartitions.end() - 1, SubRow(0, "P3", "S4")); },
         false},
        {"subpartition deleted", [](TStorageState& s) { s.subPartitions.erase(s.subPartitions.begin()); },
         true},
        {"subpartition moved to another partition",
         [](TStorageState& s) { s.subPartitions[1].cells[StorageSubCol::Partition] = "P2"; }, true},
        {"subpartition renamed",
         [](TStorageState& s) { s.subPartitions[1].cells[StorageSubCol::Name] = "SX"; }, false},
        {"every subpartition deleted", [](TStorageState& s) { s.subPartitions = {EmptySubRow()}; }, true},
        // A partition added and a subpartition removed in the same edit still needs a re-create.
        {"partition added while a subpartition is deleted",
         [](TStorageState& s) {
             s.partitions.insert(s.partitions.end() - 1, PartRow(0, "P4", "40"));
             s.subPartitions.erase(s.subPartitions.begin());
         },
         true},
    };
    for (const CreateCase& c : cases) {
        TStorageState current = saved;
        c.change(current);
        EXPECT_EQ(StorageNeedsCreate(saved, current), c.create) << c.name;
    }
}
