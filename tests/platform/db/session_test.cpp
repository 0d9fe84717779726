// Oracle's transaction model between sessions of one sample database.

#include "sampletestenv.h"

#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include "support/testenv.h"

#include "platform/folders/folders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

using namespace dbtest;

namespace {

class Sessions : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (ID NUMBER PRIMARY KEY, V VARCHAR2(10))");
        exec("INSERT INTO T VALUES (1, 'one')");
        exec("COMMIT");
        other = connect(QStringLiteral("SCOTT"));
    }
    void TearDown() override
    {
        other.reset();
        SampleFixture::TearDown();
    }

    std::unique_ptr<TqzConnection> other;
};

} // namespace

TEST_F(Sessions, PendingWorkIsInvisibleToOthersUntilCommit)
{
    exec("INSERT INTO T VALUES (2, 'two')");
    EXPECT_TRUE(main->inTransaction());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{"2"});
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM T"), QStringList{"1"});
    main->commit();
    EXPECT_FALSE(main->inTransaction());
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM T"), QStringList{"2"});
}

TEST_F(Sessions, RollbackUndoesDmlOnly)
{
    exec("INSERT INTO T VALUES (2, 'two')");
    exec("CREATE TABLE U (X NUMBER)"); // commits the pending insert first
    exec("INSERT INTO U VALUES (1)");
    exec("ROLLBACK");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{"2"});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM U"), QStringList{"0"});
    EXPECT_EQ(rows(*other, "SELECT COUNT(*) FROM T"), QStringList{"2"});
}

// A session keeps each text's translation and SQLite statement: run again, the same text
// still shows what others committed since, the catalog as it is now, and the tables it reads
// made again after a rollback took them away.
TEST_F(Sessions, RepeatedTextFollowsCommitsCatalogChangesAndRollbacks)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    EXPECT_EQ(rows(*other, count), QStringList{"1"});
    exec("INSERT INTO T VALUES (2, 'two')");
    EXPECT_EQ(rows(*other, count), QStringList{"1"});
    main->commit();
    EXPECT_EQ(rows(*other, count), QStringList{"2"});

    const QString dependencies =
        QStringLiteral("SELECT NAME || '>' || REFERENCED_NAME FROM ALL_DEPENDENCIES WHERE OWNER = 'SCOTT'");
    EXPECT_EQ(rows(*other, dependencies), QStringList{});
    exec("CREATE VIEW TV AS SELECT ID FROM T");
    EXPECT_EQ(rows(*other, dependencies), QStringList{"TV>T"});
    exec("DROP VIEW TV");
    EXPECT_EQ(rows(*other, dependencies), QStringList{});

    // The plan table is made inside the pending transaction, so the rollback drops it.
    const QString plans = QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE");
    exec("INSERT INTO T VALUES (3, 'three')");
    EXPECT_EQ(rows(plans), QStringList{"0"});
    main->rollback();
    EXPECT_EQ(rows(plans), QStringList{"0"});
    exec("EXPLAIN PLAN FOR SELECT * FROM T");
    EXPECT_NE(rows(plans), QStringList{"0"});
}

TEST_F(Sessions, FailingDdlStillCommitsPendingWork)
{
    exec("INSERT INTO T VALUES (3, 'three')");
    EXPECT_TRUE(error("CREATE TABLE T (X NUMBER)").startsWith("ORA-00955"));
    main->rollback();
    EXPECT_EQ(rows(*other, "SELECT V FROM T WHERE ID = 3"), QStringList{"three"});
}

TEST_F(Sessions, FailedStatementKeepsEarlierPendingWork)
{
    exec("INSERT INTO T VALUES (2, 'two')");
    EXPECT_TRUE(error("INSERT INTO T VALUES (1, 'dup')").startsWith("ORA-00001"));
    EXPECT_TRUE(main->inTransaction());
    main->commit();
    EXPECT_EQ(rows(*other, "SELECT ID FROM T ORDER BY ID"), QStringList({"1", "2"}));
}

TEST_F(Sessions, SecondWriterFailsAfterTheLockTimeout)
{
    database->setLockTimeout(200);
    exec("UPDATE T SET V = 'mine' WHERE ID = 1");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(error(*other, "INSERT INTO T VALUES (5, 'five')"),
              "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    EXPECT_GE(timer.elapsed(), 150);
    EXPECT_FALSE(other->inTransaction());
    // Readers do not wait for the writer.
    EXPECT_EQ(rows(*other, "SELECT V FROM T WHERE ID = 1"), QStringList{"one"});
    main->commit();
    EXPECT_EQ(exec(*other, "INSERT INTO T VALUES (5, 'five')"), 1);
    other->rollback();
}

TEST_F(Sessions, ForUpdateNowaitFailsAtOnce)
{
    database->setLockTimeout(5000);
    exec("DELETE FROM T WHERE ID = 1");
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(error(*other, "SELECT * FROM T FOR UPDATE NOWAIT").startsWith("ORA-00054"));
    EXPECT_LT(timer.elapsed(), 2000);
    main->rollback();
    EXPECT_EQ(rows(*other, "SELECT ID FROM T FOR UPDATE"), QStringList{"1"});
    EXPECT_TRUE(other->inTransaction());
    other->rollback();
}

TEST_F(Sessions, ClosingASessionRollsBack)
{
    exec(*other, "INSERT INTO T VALUES (7, 'seven')");
    other->close();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{"1"});
}

TEST_F(Sessions, MemoryDatabasesAreSharedByNameAndSeparateOtherwise)
{
    auto same = sample::SampleDatabase::open(identifier.toUpper());
    EXPECT_EQ(same.get(), database.get());
    auto separate = sample::SampleDatabase::open(identifier + QStringLiteral("x"));
    EXPECT_NE(separate.get(), database.get());
    separate->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
    TqzConnection conn;
    conn.setParam(QStringLiteral("User_Name"), QStringLiteral("scott"));
    conn.setParam(QStringLiteral("Password"), QStringLiteral("scott"));
    conn.setParam(QStringLiteral("Database"), identifier + QStringLiteral("x"));
    conn.open();
    EXPECT_TRUE(error(conn, "SELECT * FROM T").startsWith("ORA-00942"));
}

TEST_F(Sessions, FileDatabaseKeepsCommittedDataAcrossOpens)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/db/sample.db");
    QDir().mkpath(folders.root() + QStringLiteral("/db"));
    const QString id = QStringLiteral("sample:") + path;
    {
        auto db = sample::SampleDatabase::open(id);
        db->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
        TqzConnection conn;
        conn.setParam(QStringLiteral("User_Name"), QStringLiteral("SCOTT"));
        conn.setParam(QStringLiteral("Password"), QStringLiteral("scott"));
        conn.setParam(QStringLiteral("Database"), id);
        conn.open();
        exec(conn, "CREATE TABLE KEEP (X NUMBER)");
        exec(conn, "INSERT INTO KEEP VALUES (42)");
        exec(conn, "COMMIT");
        exec(conn, "INSERT INTO KEEP VALUES (43)"); // never committed
    }
    TqzConnection conn;
    conn.setParam(QStringLiteral("User_Name"), QStringLiteral("SCOTT"));
    conn.setParam(QStringLiteral("Password"), QStringLiteral("scott"));
    conn.setParam(QStringLiteral("Database"), id);
    conn.open();
    EXPECT_EQ(rows(conn, "SELECT X FROM KEEP"), QStringList{"42"});
}

TEST_F(Sessions, FileFromAnEarlierBuildGainsNewCatalogTables)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/old.db");
    const QString id = QStringLiteral("sample:") + path;
    sample::SampleDatabase::open(id)->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott"));
    // As an earlier build left it: without the directory and profile tables.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(raw, "DROP TABLE \"SYS$DIR\"; DROP TABLE \"SYS$PROFILE\"", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(raw);
    TqzConnection conn;
    conn.setParam(QStringLiteral("User_Name"), QStringLiteral("SCOTT"));
    conn.setParam(QStringLiteral("Password"), QStringLiteral("scott"));
    conn.setParam(QStringLiteral("Database"), id);
    conn.open();
    EXPECT_EQ(rows(conn, "SELECT COUNT(*) FROM ALL_DIRECTORIES"), QStringList{"0"});
    auto admin = std::make_unique<TqzConnection>();
    admin->setParam(QStringLiteral("User_Name"), QStringLiteral("QSADMIN"));
    admin->setParam(QStringLiteral("Password"), QStringLiteral("qsadmin"));
    admin->setParam(QStringLiteral("Database"), id);
    admin->open();
    EXPECT_EQ(rows(*admin, "SELECT COUNT(*) FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT'"), QStringList{"16"});
}

TEST_F(Sessions, KilledSessionReportsLossAndReconnectRestores)
{
    main->setAutoReconnect(true);
    int restored = 0;
    QObject::connect(main.get(), &TqzConnection::restored, [&] { ++restored; });
    sample::SampleSessionOf(main->session())->kill();
    EXPECT_EQ(rows("SELECT 1 FROM DUAL"), QStringList{"1"});
    EXPECT_EQ(restored, 1);

    // With work pending the call is not repeated: the error reaches the caller.
    exec("INSERT INTO T VALUES (8, 'eight')");
    sample::SampleSessionOf(main->session())->kill();
    EXPECT_TRUE(error("SELECT 1 FROM DUAL").startsWith("ORA-00028"));
    EXPECT_EQ(restored, 2);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{"1"});

    main->setAutoReconnect(false);
    sample::SampleSessionOf(main->session())->kill();
    EXPECT_TRUE(error("SELECT 1 FROM DUAL").startsWith("ORA-00028"));
    EXPECT_EQ(restored, 2);
}

TEST(SampleStorage, PlainIdentifierUsesTheDataFolder)
{
    TestEnv::TempFolders folders;
    const QString expected = Folders::dataDir() + QStringLiteral("/sample.db");
    ASSERT_FALSE(QFile::exists(expected));
    auto db = sample::SampleDatabase::open(QStringLiteral("sample:"));
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(db->uri(), QFileInfo(expected).canonicalFilePath());
    db.reset();
    auto again = sample::SampleDatabase::open(QStringLiteral("SAMPLE:"));
    EXPECT_FALSE(again->isMemory());
}

TEST(SampleStorage, RefusesAFileThatIsNotASampleDatabase)
{
    TestEnv::TempFolders folders;
    const QString path = folders.root() + QStringLiteral("/other.db");
    TestEnv::writeFile(path, QByteArray("not a database at all, just text that is long enough to matter"));
    try {
        sample::SampleDatabase::open(QStringLiteral("sample:") + path);
        ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith("ORA-01034: ORACLE not available")) << e.message().toStdString();
    }
    EXPECT_EQ(TestEnv::readFile(path),
              QByteArray("not a database at all, just text that is long enough to matter"));
}
