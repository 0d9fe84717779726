// The In-Memory column store as the sample database keeps it: table and column clauses of
// CREATE and ALTER TABLE, and the V$ views that show the column settings, the segments in
// the store and the store's pools.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class InMemoryViews : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        exec(*owner,
             QStringLiteral("CREATE TABLE IM_T (A NUMBER, B VARCHAR2(10), C DATE) INMEMORY MEMCOMPRESS "
                            "FOR QUERY HIGH INMEMORY MEMCOMPRESS FOR CAPACITY LOW (B) NO INMEMORY (C)"));
    }
    QStringList columnLevel()
    {
        return rows(
            *admin,
            QStringLiteral("SELECT COLUMN_NAME, INMEMORY_COMPRESSION FROM V$IM_COLUMN_LEVEL "
                           "WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'IM_T' ORDER BY SEGMENT_COLUMN_ID"));
    }
    qint64 usedBytes()
    {
        return rows(*admin, QStringLiteral("SELECT SUM(USED_BYTES) FROM V$INMEMORY_AREA"))
            .value(0)
            .toLongLong();
    }
};

} // namespace

TEST_F(InMemoryViews, ColumnClausesSetTheColumnsAndLeaveTheTableClause)
{
    EXPECT_EQ(columnLevel(), (QStringList{"A|DEFAULT", "B|FOR CAPACITY LOW", "C|NO INMEMORY"}));
    EXPECT_EQ(rows(*owner, QStringLiteral("SELECT INMEMORY, INMEMORY_COMPRESSION FROM USER_TABLES "
                                          "WHERE TABLE_NAME = 'IM_T'")),
              QStringList{"ENABLED|FOR QUERY HIGH"});

    exec(*owner, QStringLiteral("ALTER TABLE IM_T\nINMEMORY\nPRIORITY HIGH\nINMEMORY NO MEMCOMPRESS(\"A\")"));
    exec(*owner, QStringLiteral("ALTER TABLE TEASHOP.IM_T INMEMORY (C)"));
    EXPECT_EQ(columnLevel(), (QStringList{"A|NO MEMCOMPRESS", "B|FOR CAPACITY LOW", "C|DEFAULT"}));
    EXPECT_EQ(rows(*owner, QStringLiteral("SELECT INMEMORY_PRIORITY, INMEMORY_COMPRESSION FROM USER_TABLES "
                                          "WHERE TABLE_NAME = 'IM_T'")),
              QStringList{"HIGH|FOR QUERY LOW"});
}

TEST_F(InMemoryViews, ColumnClauseNamesAnExistingColumn)
{
    EXPECT_TRUE(error(*owner, QStringLiteral("ALTER TABLE IM_T INMEMORY (NOPE)")).startsWith("ORA-00904"));
    EXPECT_EQ(columnLevel(), (QStringList{"A|DEFAULT", "B|FOR CAPACITY LOW", "C|NO INMEMORY"}));
}

TEST_F(InMemoryViews, TablesOutOfTheStoreHaveNoColumnsSegmentsOrUsage)
{
    const qint64 before = usedBytes();
    exec(*owner, QStringLiteral("ALTER TABLE IM_T NO INMEMORY"));
    EXPECT_TRUE(columnLevel().isEmpty());
    EXPECT_TRUE(
        rows(*admin, QStringLiteral("SELECT 1 FROM V$IM_SEGMENTS WHERE SEGMENT_NAME = 'IM_T'")).isEmpty());
    EXPECT_EQ(before - usedBytes(), 1048576 + 131072);
}

TEST_F(InMemoryViews, SegmentsShowTheTablesInTheStore)
{
    EXPECT_EQ(
        rows(*admin,
             QStringLiteral("SELECT SEGMENT_TYPE, INMEMORY_SIZE, POPULATE_STATUS, INMEMORY_COMPRESSION, "
                            "CON_ID FROM V$IM_SEGMENTS WHERE OWNER = 'TEASHOP' AND SEGMENT_NAME = 'IM_T'")),
        QStringList{"TABLE|1179648|COMPLETED|FOR QUERY HIGH|0"});
    EXPECT_EQ(
        rows(*admin, QStringLiteral("SELECT POOL, ALLOC_BYTES, CON_ID FROM V$INMEMORY_AREA ORDER BY POOL")),
        (QStringList{"1MB POOL|213909504|0", "64KB POOL|50331648|0"}));
}

TEST_F(InMemoryViews, TheViewsNeedThePrivilegeAndAServerWithTheStore)
{
    for (const char* view : {"V$IM_COLUMN_LEVEL", "V$IM_SEGMENTS", "V$INMEMORY_AREA"}) {
        SCOPED_TRACE(view);
        EXPECT_TRUE(error(*owner, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view)))
                        .startsWith("ORA-00942"));
    }
    sample::Knobs knobs = database->knobs();
    knobs.version = QStringLiteral("12.1.0.1.0");
    database->setKnobs(knobs);
    EXPECT_TRUE(
        error(*admin, QStringLiteral("SELECT COUNT(*) FROM V$IM_COLUMN_LEVEL")).startsWith("ORA-00942"));
}

TEST_F(InMemoryViews, TheRootOfAContainerDatabaseSeesThePoolsOfItsPdbToo)
{
    sample::Knobs knobs = database->knobs();
    knobs.container = QStringLiteral("root");
    database->setKnobs(knobs);
    EXPECT_EQ(rows(*admin,
                   QStringLiteral("SELECT CON_ID, COUNT(*) FROM V$INMEMORY_AREA GROUP BY CON_ID ORDER BY 1")),
              (QStringList{"1|2", "3|2"}));
}
