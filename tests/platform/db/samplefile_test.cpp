// A sample database file shared with other processes, and the files behind "sample:memory".

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/dictionary/samplecatalog.h"

#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <cstdio>

#include <sys/stat.h>

using namespace dbtest;

namespace {

// A sample file in a temporary folder, reached by this process and by quillstone-sql.
class SharedFile : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        path = folders.root() + QStringLiteral("/shared.db");
        identifier = QStringLiteral("sample:") + path; // for connect()
    }
    void TearDown() override
    {
        mine.reset();
        SampleFixture::TearDown();
    }

    // Runs a script in another process, as TEASHOP; returns its output.
    QString otherProcess(const QByteArray& script)
    {
        QProcess tool;
        tool.start(QStringLiteral(QS_SQL_TOOL),
                   {QStringLiteral("-S"), QStringLiteral("TEASHOP/teashop@") + identifier});
        EXPECT_TRUE(tool.waitForStarted());
        tool.write(script);
        tool.closeWriteChannel();
        EXPECT_TRUE(tool.waitForFinished(60000));
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    TestEnv::TempFolders folders;
    QString path;
    std::unique_ptr<TqzConnection> mine;
};

mode_t permissions(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

} // namespace

TEST_F(SharedFile, SchemaChangesOfAnotherProcessAreSeen)
{
    mine = connect(QStringLiteral("TEASHOP"));
    exec(*mine, "CREATE TABLE T1 (A NUMBER)");
    exec(*mine, "INSERT INTO T1 VALUES (1)");
    exec(*mine, "COMMIT");
    ASSERT_EQ(rows(*mine, "SELECT A FROM T1"), QStringList{"1"});

    const QString output = otherProcess(
        "DROP TABLE T1;\nCREATE TABLE T1 (B VARCHAR2(5));\nINSERT INTO T1 VALUES ('new');\nCOMMIT;\n");
    ASSERT_FALSE(output.contains(QLatin1String("ORA-"))) << output.toStdString();
    EXPECT_EQ(rows(*mine, "SELECT * FROM T1"), QStringList{"new"});
    exec(*mine, "INSERT INTO T1 VALUES ('mine')");
    exec(*mine, "COMMIT");
    EXPECT_EQ(rows(*mine, "SELECT B FROM T1 ORDER BY B"), (QStringList{"mine", "new"}));

    EXPECT_FALSE(otherProcess("DROP TABLE T1 PURGE;\n").contains(QLatin1String("ORA-")));
    EXPECT_TRUE(error(*mine, "SELECT * FROM T1").startsWith(QLatin1String("ORA-00942")));
    EXPECT_TRUE(error(*mine, "INSERT INTO T1 VALUES ('x')").startsWith(QLatin1String("ORA-00942")));
}

TEST_F(SharedFile, LogonDoesNotWaitForAnotherWritersPendingWork)
{
    // Made from the seed, then closed again.
    connect(QStringLiteral("TEASHOP")).reset();

    // Another connection holds uncommitted changes (and so the write lock).
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE \"SYS$CONFIG\" SET VALUE = VALUE", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    try {
        mine = connect(QStringLiteral("TEASHOP"));
        EXPECT_EQ(rows(*mine, "SELECT COUNT(*) FROM TEA_SHOP").size(), 1);
    } catch (const EDatabaseError& e) {
        ADD_FAILURE() << e.message().toStdString();
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
}

TEST_F(SharedFile, FileOfAnEarlierBuildGetsItsConstraintsEnforced)
{
    connect(QStringLiteral("TEASHOP")).reset();
    // As a build that did not enforce constraints left the file: no triggers behind them.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    QStringList triggers;
    sqlite3_stmt* find = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT name FROM sqlite_master WHERE type = 'trigger' AND name GLOB 'K$*'",
                                 -1, &find, nullptr),
              SQLITE_OK);
    while (sqlite3_step(find) == SQLITE_ROW)
        triggers << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find, 0)));
    sqlite3_finalize(find);
    ASSERT_FALSE(triggers.isEmpty());
    for (const QString& name : triggers)
        ASSERT_EQ(sqlite3_exec(db, ("DROP TRIGGER \"" + name.toUtf8() + "\"").constData(), nullptr, nullptr,
                               nullptr),
                  SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM \"SYS$CONFIG\" WHERE NAME = 'CONSTRAINT_TRIGGERS'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    mine = connect(QStringLiteral("TEASHOP"));
    EXPECT_EQ(error(*mine, "UPDATE TEA_ORDER SET STATUS = 'BOGUS' WHERE ORDER_ID = 1"),
              "ORA-02290: check constraint (TEASHOP.TEA_ORDER_STATUS_CK) violated");
    EXPECT_EQ(
        error(*mine, "DELETE FROM TEA_CUSTOMER WHERE CUSTOMER_ID = 61"),
        "ORA-02292: integrity constraint (TEASHOP.TEA_ORDER_CUSTOMER_FK) violated - child record found");
}

TEST_F(SharedFile, FileOfAnEarlierBuildIsUpgradedOnce)
{
    connect(QStringLiteral("TEASHOP")).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TABLE \"SYS$INDEX_STATS\"; DELETE FROM \"SYS$PROFILE\" WHERE "
                           "PROFILE = 'DEFAULT' AND RESOURCE_NAME = 'IDLE_TIME'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    mine = connect(QStringLiteral("QSADMIN"));
    EXPECT_EQ(rows(*mine, "SELECT \"LIMIT\" FROM DBA_PROFILES WHERE PROFILE = 'DEFAULT' AND "
                          "RESOURCE_NAME = 'IDLE_TIME'"),
              QStringList{"UNLIMITED"});
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'SYS$INDEX_STATS'", -1, &check,
                       nullptr);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(check, 0), 1);
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// The stored password hashes are part of the file: a file written by any build logs on with
// the passwords it was made with. The hashes here were computed outside the program.
TEST_F(SharedFile, StoredPasswordHashesKeepTheirMeaning)
{
    connect(QStringLiteral("TEASHOP")).reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE \"SYS$USER\" SET SALT = x'000102030405060708090a0b0c0d0e0f', HASH = "
                           "x'f5c21cc68400d5605c3613234a4a822c25bb80fdd5f2760f487074487ecbb581' "
                           "WHERE NAME = 'TEASHOP';"
                           "UPDATE \"SYS$USER\" SET SALT = x'101112131415161718191a1b1c1d1e1f', HASH = "
                           "x'38654e58aca90ef7aa0c8708cc07d406a4e1367509eb483bafedcb7735456a34' "
                           "WHERE NAME = 'TEAREAD'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    const auto logonError = [&](const QString& user, const QString& password) {
        TqzConnection connection;
        connection.setParam(QStringLiteral("User_Name"), user);
        connection.setParam(QStringLiteral("Password"), password);
        connection.setParam(QStringLiteral("Database"), identifier);
        try {
            connection.open();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    const QString denied = QStringLiteral("ORA-01017: invalid username/password; logon denied");
    EXPECT_EQ(logonError("TEASHOP", "teashop"), QString());
    EXPECT_EQ(logonError("TEASHOP", "teashop "), denied);
    // Salt, password and hash together longer than one block of the hash.
    EXPECT_EQ(logonError("TEAREAD", "パスワードが長いと一回では収まらない"), QString());
    EXPECT_EQ(logonError("TEAREAD", "tearead"), denied);
}

// A database lacking any one table of the catalog extension, or a row of the DEFAULT profile,
// is taken for a file of an earlier build; a complete one is not.
TEST(CatalogExtension, AnyMissingPartIsNoticed)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    const auto exec = [db](const QString& sql) {
        return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    };
    sample::EnsureCatalogExtension(db);
    EXPECT_FALSE(sample::CatalogExtensionMissing(db));

    QStringList tables;
    sqlite3_stmt* list = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr),
        SQLITE_OK);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    ASSERT_GT(tables.size(), 20);

    QStringList losses;
    for (const QString& table : tables)
        losses << QStringLiteral("DROP TABLE \"%1\"").arg(table);
    losses << QStringLiteral(
        "DELETE FROM \"SYS$PROFILE\" WHERE PROFILE = 'DEFAULT' AND RESOURCE_NAME = 'IDLE_TIME'");
    for (const QString& loss : losses) {
        SCOPED_TRACE(loss.toStdString());
        ASSERT_EQ(exec(QStringLiteral("SAVEPOINT loss; ") + loss), SQLITE_OK);
        EXPECT_TRUE(sample::CatalogExtensionMissing(db));
        ASSERT_EQ(exec(QStringLiteral("ROLLBACK TO loss; RELEASE loss")), SQLITE_OK);
        EXPECT_FALSE(sample::CatalogExtensionMissing(db));
    }
    sqlite3_close(db);
}

TEST(SampleMemoryFiles, LiveInTheRuntimeFolderReadableByTheOwnerOnly)
{
    TestEnv::TempFolders folders;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QString runtime = folders.root() + QStringLiteral("/run");
    QDir().mkpath(runtime);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:owner-only"));
    const QString file = database->uri();
    EXPECT_EQ(QFileInfo(file).absolutePath(), runtime + QStringLiteral("/quillstone-sample"));
    EXPECT_EQ(permissions(QFileInfo(file).absolutePath()), 0700u);
    EXPECT_EQ(permissions(file), 0600u);
    database->createUser(QStringLiteral("SCOTT"), QStringLiteral("scott")); // the WAL file appears
    EXPECT_EQ(permissions(file + QStringLiteral("-wal")), 0600u);

    database.reset();
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    qputenv("XDG_RUNTIME_DIR", saved);
}

TEST(SampleMemoryFiles, LeftoversOfDeadProcessesAreRemoved)
{
    // Run in a process of its own: leftovers are looked for once per process.
    if (qEnvironmentVariableIsSet("QS_LEFTOVER_CHILD")) {
        auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:after-a-crash"));
        std::printf("%s\n", qPrintable(database->uri()));
        std::fflush(stdout);
        return;
    }
    TestEnv::TempFolders folders;
    const QString runtime = folders.root() + QStringLiteral("/run");
    const QString folder = runtime + QStringLiteral("/quillstone-sample");
    QDir().mkpath(folder);

    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForFinished());
    const QString dead = QString::number(gone.processId() > 0 ? gone.processId() : 999999999);
    const QString live = QString::number(QCoreApplication::applicationPid());
    const QStringList planted = {dead + QStringLiteral("-1-0000abcd.db"),
                                 dead + QStringLiteral("-1-0000abcd.db-wal"),
                                 live + QStringLiteral("-7-0000abcd.db")};
    for (const QString& name : planted)
        TestEnv::writeFile(folder + QLatin1Char('/') + name, "x");

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QS_LEFTOVER_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SampleMemoryFiles.LeftoversOfDeadProcessesAreRemoved")});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0);

    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + planted[0]));
    EXPECT_FALSE(QFileInfo::exists(folder + QLatin1Char('/') + planted[1]));
    EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + planted[2])); // this process lives
    // The child's own file went with its last session.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{planted[2]});
}
