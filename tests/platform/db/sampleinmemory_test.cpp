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

TEST_F(InMemoryViews, TheStoreFollowsInmemorySize)
{
    const QString pools = "SELECT POOL, ALLOC_BYTES FROM V$INMEMORY_AREA ORDER BY POOL";
    exec(*admin, "ALTER SYSTEM SET inmemory_size = 512M SCOPE = MEMORY");
    EXPECT_EQ(rows(*admin, pools), (QStringList{"1MB POOL|427819008", "64KB POOL|100663296"}));
    // Only the server parameter file: the instance keeps its store until it restarts.
    exec(*admin, "ALTER SYSTEM SET inmemory_size = 1G SCOPE = SPFILE");
    EXPECT_EQ(rows(*admin, pools), (QStringList{"1MB POOL|427819008", "64KB POOL|100663296"}));

    exec(*admin, "ALTER SYSTEM SET inmemory_size = 0 SCOPE = MEMORY");
    EXPECT_EQ(rows(*admin, "SELECT POOL, ALLOC_BYTES, USED_BYTES FROM V$INMEMORY_AREA ORDER BY POOL"),
              (QStringList{"1MB POOL|0|0", "64KB POOL|0|0"}));
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$IM_SEGMENTS"), QStringList{"0"});
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM V$IM_HEADER"), QStringList{"0"});
    exec(*admin, "ALTER SYSTEM RESET inmemory_size SCOPE = MEMORY");
    EXPECT_EQ(rows(*admin, pools), (QStringList{"1MB POOL|213909504", "64KB POOL|50331648"}));
}

TEST_F(InMemoryViews, HeadersShowTheUnitsOfEachSegment)
{
    // The In-Memory window's unit query.
    const QString units =
        " SELECT OBJ.OBJECT_NAME , OBJ.SUBOBJECT_NAME , OBJ.OWNER , OBJ.OBJECT_TYPE , TSP.NAME AS "
        "\"TSNAME\" , ALLOCATED_LEN , NUM_ROWS , NUM_COLS , PDB.NAME AS \"PDB_NAME\" FROM "
        "V$IM_HEADER I LEFT JOIN V$PDBS PDB ON I.CON_ID = PDB.CON_ID INNER JOIN CDB_OBJECTS OBJ "
        "ON I.OBJD   = OBJ.OBJECT_ID LEFT JOIN V$TABLESPACE TSP ON I.CON_ID = TSP.CON_ID AND "
        "I.TSN = TSP.TS# WHERE OBJ.OWNER = 'TEASHOP' AND OBJ.OBJECT_NAME = 'IM_T'";
    EXPECT_EQ(rows(*admin, units), QStringList{"IM_T|<null>|TEASHOP|TABLE|TEA_DATA|1048576|0|3|<null>"});
    exec(*owner, "ALTER TABLE IM_T NO INMEMORY");
    EXPECT_TRUE(rows(*admin, units).isEmpty());
    exec(*owner, "ALTER TABLE IM_T INMEMORY PRIORITY HIGH");
    EXPECT_EQ(rows(*admin, units).size(), 1);
    EXPECT_EQ(rows(*admin, "SELECT INMEMORY, INMEMORY_PRIORITY FROM DBA_TABLES WHERE OWNER = 'TEASHOP' AND "
                           "TABLE_NAME = 'IM_T'"),
              QStringList{"ENABLED|HIGH"});
    EXPECT_TRUE(error(*owner, "SELECT COUNT(*) FROM V$IM_HEADER").startsWith("ORA-00942"));
}

TEST_F(InMemoryViews, TheWindowsQueriesRunInEachKindOfDatabase)
{
    const QString segments =
        " SELECT SEGMENT_NAME AS \"OBJECT_NAME\" , PARTITION_NAME AS \"SUBOBJECT_NAME\" , OWNER , "
        "SEGMENT_TYPE AS "
        "\"OBJECT_TYPE\" , INMEMORY_PRIORITY , INMEMORY_COMPRESSION , NVL(TO_CHAR(100 - INMEMORY_SIZE / "
        "BYTES * "
        "100 , '9990.00'),'    0.00')  AS \"COMPRESS_RATE\" , NVL(INMEMORY_SIZE , 0) AS \"INMEMORY_SIZE\" , "
        "NVL(BYTES, 0) AS \"BYTES\" , NVL(BYTES_NOT_POPULATED, 0) AS \"BYTES_NOT_POPULATED\" , "
        "NVL(POPULATE_STATUS, 'NONE') AS \"POPULATE_STATUS\" , PDB.NAME AS \"PDB_NAME\" FROM V$IM_SEGMENTS "
        "IMS "
        "LEFT JOIN V$PDBS PDB ON IMS.CON_ID = PDB.CON_ID WHERE UPPER( SEGMENT_NAME ) LIKE UPPER( 'im_t' ) "
        "ORDER "
        "BY INMEMORY_SIZE DESC, OBJECT_TYPE ASC";
    const QString settings =
        " SELECT X.OBJECT_NAME , X.SUBOBJECT_NAME , X.OWNER , X.OBJECT_TYPE , X.INMEMORY_PRIORITY , "
        "X.INMEMORY_COMPRESSION , X.INMEMORY_DISTRIBUTE , X.INMEMORY_DUPLICATE , PDB.NAME AS \"PDB_NAME\" "
        "FROM ( "
        "SELECT ALO.OBJECT_NAME , ALO.SUBOBJECT_NAME , ALO.OWNER , ALO.OBJECT_TYPE , TBL.INMEMORY_PRIORITY , "
        "TBL.INMEMORY_COMPRESSION , TBL.INMEMORY_DISTRIBUTE , TBL.INMEMORY_DUPLICATE , TBL.CON_ID FROM "
        "CDB_TABLES "
        "TBL LEFT JOIN CDB_OBJECTS ALO ON  TBL.CON_ID = ALO.CON_ID AND TBL.OWNER = ALO.OWNER AND "
        "TBL.TABLE_NAME = "
        "ALO.OBJECT_NAME WHERE 0 = 0 AND TBL.INMEMORY = 'ENABLED' AND ALO.OBJECT_NAME NOT LIKE 'BIN$%' MINUS "
        "SELECT T.TABLE_NAME AS \"OBJECT_NAME\" , '' AS \"SUBOBJECT_NAME\" , T.OWNER AS \"OWNER\" , 'TABLE' "
        "AS "
        "\"OBJECT_TYPE\" , T.INMEMORY_PRIORITY , T.INMEMORY_COMPRESSION , T.INMEMORY_DISTRIBUTE , "
        "T.INMEMORY_DUPLICATE , T.CON_ID FROM CDB_TABLES T INNER JOIN CDB_MVIEWS MTV ON T.CON_ID = "
        "MTV.CON_ID AND "
        "T.OWNER = MTV.OWNER AND T.TABLE_NAME = MTV.MVIEW_NAME WHERE 0 = 0 AND T.INMEMORY = 'ENABLED' AND "
        "T.TABLE_NAME NOT LIKE 'BIN$%' UNION ALL SELECT TBS.TABLESPACE_NAME , '' AS \"SUBOBJECT_NAME\" , '' "
        "AS "
        "\"OWNER\" , 'TABLESPACE' AS \"OBJECT_TYPE\" , TBS.DEF_INMEMORY_PRIORITY , "
        "TBS.DEF_INMEMORY_COMPRESSION , "
        "TBS.DEF_INMEMORY_DISTRIBUTE , TBS.DEF_INMEMORY_DUPLICATE , TBS.CON_ID FROM CDB_TABLESPACES TBS "
        "WHERE 0 = "
        "0 AND TBS.DEF_INMEMORY = 'ENABLED' ) X LEFT JOIN V$PDBS PDB ON X.CON_ID = PDB.CON_ID WHERE UPPER( "
        "OBJECT_NAME ) LIKE UPPER( 'im_t' ) ORDER BY OBJECT_TYPE ASC, OBJECT_NAME ASC";
    struct Case
    {
        const char* container;
        const char* pdbName;
    };
    for (const Case& c : {Case{"none", "<null>"}, Case{"pdb", "QSPDB1"}}) {
        SCOPED_TRACE(c.container);
        sample::Knobs knobs = database->knobs();
        knobs.container = QString::fromLatin1(c.container);
        database->setKnobs(knobs);
        std::unique_ptr<TqzConnection> dba = connect(QStringLiteral("QSADMIN"));
        EXPECT_EQ(rows(*dba, segments),
                  QStringList{QStringLiteral("IM_T|<null>|TEASHOP|TABLE|NONE|FOR QUERY HIGH|-1700.00|1179648|"
                                             "65536|0|COMPLETED|%1")
                                  .arg(QLatin1String(c.pdbName))});
        EXPECT_EQ(
            rows(*dba, settings),
            QStringList{QStringLiteral("IM_T|<null>|TEASHOP|TABLE|NONE|FOR QUERY HIGH|AUTO|NO DUPLICATE|%1")
                            .arg(QLatin1String(c.pdbName))});
    }
}
