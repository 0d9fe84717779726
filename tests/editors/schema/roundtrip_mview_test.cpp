// The materialized view, materialized view log and cluster editors' statements run on the
// sample database and read back through each editor's loader.

#include "roundtripfixture.h"

#include "editors/schema/clusterddl.h"
#include "editors/schema/clustermodel.h"
#include "editors/schema/mviewddl.h"
#include "editors/schema/mviewmodel.h"
#include "editors/schema/mvlogddl.h"
#include "editors/schema/mvlogmodel.h"

void PrintTo(const TqzMViewDef& d, std::ostream* os)
{
    *os << "method " << d.Method << " mode " << static_cast<int>(d.Mode) << " updatable " << d.Updatable
        << " computation " << d.QueryComputation << " start [" << d.StartDate.toStdString() << "] next ["
        << d.NextDate.toStdString() << "] query [" << d.Query.toStdString() << "]";
}
void PrintTo(const TqzMViewLogDef& d, std::ostream* os)
{
    *os << d.LogTable.toStdString() << " key " << d.Key << " marks";
    for (bool key : d.Keys)
        *os << " " << key;
    *os << " columns [" << d.KeyColumns.toStdString() << "] new values " << d.NewValues;
}
void PrintTo(const TqzClusterDef& d, std::ostream* os)
{
    *os << (d.Hash ? "hash " : "index ") << d.HashKeys.toStdString() << " is [" << d.HashIs.toStdString()
        << "] size " << d.Size.toStdString() << d.SizeUnit.toStdString() << " cache " << d.Cache;
    for (const TqzClusterColumn& c : d.Columns)
        *os << " " << c.Name.toStdString() << ":" << c.Type.toStdString() << ":" << c.Length.toStdString();
}

namespace {

const QString kQuery = QStringLiteral("SELECT A, B\nFROM TEASHOP.RT_T");

class MViewRoundTrip : public RoundTripFixture
{
protected:
    void SetUp() override
    {
        RoundTripFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        // The master of the golden cases' query "SELECT A, B FROM S.T", with a log for fast refresh.
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                        {"CREATE TABLE TEASHOP.RT_T (A NUMBER PRIMARY KEY, B VARCHAR2(10))", "/",
                         "INSERT INTO TEASHOP.RT_T VALUES (1, 'one')", "/", "COMMIT", "/"}));
    }
    static TqzMViewTextFormat Format(int dbVerEx = 19000000)
    {
        TqzMViewTextFormat format;
        format.DBVerEx = dbVerEx;
        return format;
    }
    static TqzMViewDef Def(int method, TMViewMode mode, const QString& start = QString(),
                           const QString& next = QString())
    {
        TqzMViewDef def;
        def.Method = method;
        def.Mode = mode;
        def.StartDate = start;
        def.NextDate = next;
        def.Query = kQuery;
        return def;
    }
    std::optional<TqzMViewLoad> Load(const QString& name)
    {
        return LoadMView(*w, QStringLiteral("TEASHOP"), name);
    }

    TfrmObject* w = nullptr;
};

TEST_F(MViewRoundTrip, CreateStatementsReadBackAsTheirDefinition)
{
    struct Case
    {
        const char* name;
        TqzMViewDef def;
        QStringList inMemory;
        QStringList storage;
        TqzMViewDef loaded;
    };
    TqzMViewDef computed = Def(2, TMViewMode::Demand);
    computed.Updatable = true;
    computed.QueryComputation = true;
    // ON COMMIT has no schedule: what the editor holds for one is not written.
    const TqzMViewDef commit = Def(0, TMViewMode::Commit, "2024/01/01", "SYSDATE + 1");
    const QList<Case> cases{
        {"fast on demand with a start and a next date",
         Def(1, TMViewMode::Demand, "2024/01/01 06:00:00", "SYSDATE + 1"),
         {},
         {},
         Def(1, TMViewMode::Demand, "2024/01/01 06:00:00", "SYSDATE + 1")},
        {"force, in memory, storage, for update, query computation",
         computed,
         {"INMEMORY"},
         {"PCTFREE 5", "TABLESPACE USERS"},
         computed},
        {"on commit", commit, {}, {}, Def(0, TMViewMode::Commit)},
        // A start expression reads back as the date it gave (the clock is fixed below).
        {"a start an hour from now",
         Def(2, TMViewMode::Demand, "SYSDATE + 1/24", "SYSDATE + 1"),
         {},
         {},
         Def(2, TMViewMode::Demand, "2026/04/01 11:00:00", "SYSDATE + 1")},
        {"a start at the next midnight",
         Def(2, TMViewMode::Demand, "trunc(sysdate)+1", "SYSDATE + 1"),
         {},
         {},
         Def(2, TMViewMode::Demand, "2026/04/02", "SYSDATE + 1")},
        // A quote typed into a start date ends in an invalid date, never in a second statement:
        // that golden case fails by design and is left out.
        // Without ON the server refreshes on demand.
        {"the method alone", Def(0, TMViewMode::None), {}, {}, Def(0, TMViewMode::Demand)},
    };
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), {"CREATE MATERIALIZED VIEW LOG ON TEASHOP.RT_T", "/"}));
    database->setClock(QDateTime(QDate(2026, 4, 1), QTime(10, 0)));
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("RT_MV%1").arg(++number);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                        MViewCreateLines(c.def, "TEASHOP." + name, c.inMemory, c.storage, Format())));
        const std::optional<TqzMViewLoad> loaded = Load(name);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->Def, c.loaded);
        if (!c.storage.isEmpty()) {
            EXPECT_EQ(loaded->Storage.Segment.pctFree, "5");
            EXPECT_EQ(loaded->Storage.Segment.tablespace, "USERS");
        }
    }
}

TEST_F(MViewRoundTrip, AltersReadBackAsTheEditedDefinition)
{
    struct Case
    {
        const char* name;
        TqzMViewDef before;
        TqzMViewDef edited;
        QStringList storage;
        TMViewCompressMove move;
        TqzMViewDef loaded;
        bool compressed;
    };
    TqzMViewDef computing = Def(0, TMViewMode::Demand, "", "");
    computing.QueryComputation = true;
    const QList<Case> cases{
        {"PCTFREE of an on-demand view with a start",
         Def(0, TMViewMode::Demand, "2024/01/01", "SYSDATE + 2"),
         Def(0, TMViewMode::Demand, "2024/01/01", "SYSDATE + 1"),
         {"PCTFREE 20"},
         TMViewCompressMove::None,
         Def(0, TMViewMode::Demand, "2024/01/01", "SYSDATE + 1"),
         false},
        {"an emptied next date",
         Def(0, TMViewMode::Demand, "2024/01/01 06:00:00", "SYSDATE + 1"),
         Def(0, TMViewMode::Demand, "2024/01/01 06:00:00", "  "),
         {},
         TMViewCompressMove::None,
         Def(0, TMViewMode::Demand, "2024/01/01 06:00:00", ""),
         false},
        {"query computation disabled, the schedule left alone",
         computing,
         Def(0, TMViewMode::Demand, "", ""),
         {},
         TMViewCompressMove::None,
         Def(0, TMViewMode::Demand, "", ""),
         false},
        {"compression off",
         Def(0, TMViewMode::Commit),
         Def(0, TMViewMode::Commit),
         {"NOCOMPRESS"},
         TMViewCompressMove::NoCompress,
         Def(0, TMViewMode::Commit),
         false},
        {"compression on",
         Def(0, TMViewMode::Commit),
         Def(0, TMViewMode::Commit),
         {"COMPRESS"},
         TMViewCompressMove::Compress,
         Def(0, TMViewMode::Commit),
         true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("RT_ALTER_MV%1").arg(++number);
        ASSERT_TRUE(
            Run(QStringLiteral("TEASHOP"), MViewCreateLines(c.before, "TEASHOP." + name, {}, {}, Format())));
        ASSERT_TRUE(
            Run(QStringLiteral("TEASHOP"),
                MViewAlterLines(c.edited, c.storage, c.move, QStringLiteral("TEASHOP"), name, Format())));
        const std::optional<TqzMViewLoad> loaded = Load(name);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->Def, c.loaded);
        EXPECT_EQ(loaded->Storage.Compress, c.compressed);
        if (c.storage == QStringList{"PCTFREE 20"}) {
            EXPECT_EQ(loaded->Storage.Segment.pctFree, "20");
        }
    }
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                    MViewDropLines(QStringLiteral("TEASHOP"), QStringLiteral("RT_ALTER_MV1"))));
    EXPECT_FALSE(Load(QStringLiteral("RT_ALTER_MV1")).has_value());
}

TEST_F(MViewRoundTrip, LogsReadBackWithTheirKeysColumnsAndNewValues)
{
    const TqzMViewLogVersion version{190000, 19000000};
    struct Case
    {
        const char* name;
        QList<TMViewLogKey> keys;
        QString columns;
        bool newValues;
        QList<TMViewLogKey> loadedKeys;
    };
    const QList<Case> cases{
        {"rowid and sequence, two columns, new values",
         {lkRowid, lkSequence},
         "A, B",
         true,
         {lkRowid, lkSequence}},
        // Without a WITH clause the server records the primary key.
        {"no mark", {}, QString(), false, {lkPrimaryKey}},
        {"primary key and commit SCN", {lkPrimaryKey, lkCommitScn}, "B", true, {lkPrimaryKey, lkCommitScn}},
        // WITH OBJECT ID needs an object table as master: left out with its golden line.
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TqzMViewLogDef def;
        for (TMViewLogKey key : c.keys)
            def.Keys[key] = true;
        def.KeyColumns = c.columns;
        def.NewValues = c.newValues;
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                        MViewLogCreateLines(def, "TEASHOP.RT_T", {"TABLESPACE USERS"}, version)));
        const std::optional<TqzMViewLogLoad> loaded =
            LoadMViewLog(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_T"));
        ASSERT_TRUE(loaded.has_value());
        TqzMViewLogDef expected = def;
        expected.Keys = QList<bool>(lkCount, false);
        for (TMViewLogKey key : c.loadedKeys)
            expected.Keys[key] = true;
        expected.LogTable = QStringLiteral("MLOG$_RT_T");
        expected.Key = -1;
        EXPECT_EQ(loaded->Def, expected);
        EXPECT_EQ(loaded->Storage.Segment.tablespace, "USERS");

        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), MViewLogAlterLines("TEASHOP", "RT_T", {"PCTFREE 20"})));
        EXPECT_EQ(
            LoadMViewLog(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_T"))->Storage.Segment.pctFree,
            "20");
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), MViewLogDropLines("TEASHOP", "RT_T")));
        EXPECT_FALSE(LoadMViewLog(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_T")).has_value());
    }
}

TEST_F(MViewRoundTrip, LogKeysBefore122ReadBackAsTheKeyChoice)
{
    w = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("11.2.0.4.0"));
    ASSERT_NE(w, nullptr);
    const TqzMViewLogVersion version{110200, 11020004};
    // No key at all is the primary key to the server.
    const QList<std::pair<int, int>> cases{{0, 0}, {1, 1}, {2, 2}, {-1, 0}};
    for (const auto& [key, loadedKey] : cases) {
        SCOPED_TRACE(key);
        TqzMViewLogDef def;
        def.Key = key;
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), MViewLogCreateLines(def, "TEASHOP.RT_T", {}, version)));
        const std::optional<TqzMViewLogLoad> loaded =
            LoadMViewLog(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_T"));
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->Def.Key, loadedKey);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), MViewLogDropLines("TEASHOP", "RT_T")));
    }
}

using ClusterRoundTrip = MViewRoundTrip;

TEST_F(ClusterRoundTrip, ClustersReadBackWithTheirKeyColumnsAndSize)
{
    // The loader gives the size in bytes; the window shows it in the largest unit.
    struct Case
    {
        const char* name;
        TqzClusterDef def;
        QStringList storage;
        bool cacheClause;
        QString keySize;
    };
    TqzClusterDef hash;
    hash.Hash = true;
    hash.HashKeys = "50";
    hash.HashIs = "MOD(SHOP_NO, 50)";
    hash.Size = "8";
    hash.SizeUnit = "KB";
    hash.Cache = true;
    hash.Columns = {{"SHOP_NO", "NUMBER", "4"}, {"SHOP_CODE", "CHAR", "4"}};
    TqzClusterDef index;
    index.Columns = {{"ORDER_ID", "NUMBER", ""}};
    TqzClusterDef padded;
    padded.Columns = {{QString(31, QLatin1Char('A')), "DATE", ""}, {"店舗", "CHAR", "4"}};
    const QList<Case> cases{
        {"hash cluster with size, storage and cache", hash, {"TABLESPACE USERS"}, true, "8192"},
        {"index cluster without size or cache clause", index, {}, false, ""},
        {"index cluster with NOCACHE", index, {}, true, ""},
        {"padded names: one of 31 characters, one of double-width characters", padded, {}, false, ""},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("RT_CLU%1").arg(++number);
        ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                        ClusterCreateLines(c.def, "TEASHOP." + name, c.storage, c.cacheClause)));
        const std::optional<TqzClusterLoad> loaded = LoadCluster(*w, QStringLiteral("TEASHOP"), name);
        ASSERT_TRUE(loaded.has_value());
        // The server rounds the number of hash keys up to a prime, and NUMBER(4) reads back
        // with its scale.
        TqzClusterDef expected = c.def;
        expected.Size.clear();
        expected.SizeUnit.clear();
        if (expected.Hash)
            expected.HashKeys = QStringLiteral("53");
        for (TqzClusterColumn& column : expected.Columns)
            if (column.Type == QLatin1String("NUMBER") && !column.Length.isEmpty())
                column.Length += QStringLiteral(",0");
        EXPECT_EQ(loaded->Def, expected);
        EXPECT_EQ(loaded->KeySize, c.keySize);
        if (!c.storage.isEmpty()) {
            EXPECT_EQ(loaded->Storage.Segment.tablespace, "USERS");
        }
    }

    // Only the size changed, then PCTFREE.
    TqzClusterDef edited = hash;
    edited.Size = "16";
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), ClusterAlterLines(hash, edited, {}, "TEASHOP", "RT_CLU1")));
    EXPECT_EQ(LoadCluster(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_CLU1"))->KeySize, "16384");
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"),
                    ClusterAlterLines(edited, edited, {"PCTFREE 20"}, "TEASHOP", "RT_CLU1")));
    EXPECT_EQ(LoadCluster(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_CLU1"))->Storage.Segment.pctFree,
              "20");
    ASSERT_TRUE(Run(QStringLiteral("TEASHOP"), ClusterDropLines("TEASHOP", "RT_CLU1")));
    EXPECT_FALSE(LoadCluster(*w, QStringLiteral("TEASHOP"), QStringLiteral("RT_CLU1")).has_value());
}

} // namespace
