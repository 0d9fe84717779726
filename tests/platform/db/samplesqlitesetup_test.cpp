// SQLite's process-wide settings of the sample database: made before SQLite's first use when
// the program registers the sample driver first (the test program's main() does, as the
// program's own does), and harmless when other code of the process started SQLite before
// (the settings then stay SQLite's defaults). Built twice, one process per order, since
// SQLite takes its settings once per process.

#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// A query and a second session's view of an uncommitted change, through the layer; returns
// the memory SQLite counts as in use while the sessions are open.
sqlite3_int64 ExpectSampleDatabaseWorks()
{
    auto database = sample::SampleDatabase::open(QStringLiteral("sample:memory:setup"));
    database->createUser(QStringLiteral("SETUP"), QStringLiteral("setup"));
    auto connect = [] {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), QStringLiteral("SETUP"));
        connection->setParam(QStringLiteral("Password"), QStringLiteral("setup"));
        connection->setParam(QStringLiteral("Database"), QStringLiteral("sample:memory:setup"));
        connection->open();
        return connection;
    };
    auto writer = connect();
    auto reader = connect();
    auto run = [](TqzConnection& connection, const QString& sql) {
        TqzQuery query;
        query.setConnection(&connection);
        query.setParamCreate(false);
        query.setSQL(sql);
        if (query.commandKind() != qzdb::StatementKind::Select) {
            query.execSQL();
            return QString();
        }
        query.open();
        return query.fields(0).asString();
    };
    run(*writer, QStringLiteral("CREATE TABLE T (ID NUMBER PRIMARY KEY)"));
    run(*writer, QStringLiteral("INSERT INTO T VALUES (1)"));
    EXPECT_EQ(run(*writer, QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));
    EXPECT_EQ(run(*reader, QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("0"));
    writer->commit();
    EXPECT_EQ(run(*reader, QStringLiteral("SELECT COUNT(*) FROM T")), QStringLiteral("1"));
    return sqlite3_memory_used();
}

} // namespace

#ifdef QS_SQLITE_STARTED_FIRST

// Other code of the process starts SQLite before main() registers the sample driver.
const bool sqliteStartedFirst = sqlite3_initialize() == SQLITE_OK;

TEST(SqliteSetup, SqliteStartedByOtherCodeFirstKeepsItsDefaults)
{
    ASSERT_TRUE(sqliteStartedFirst);
    EXPECT_GT(ExpectSampleDatabaseWorks(), 0); // still counted, as SQLite's default
}

#else

TEST(SqliteSetup, TheSampleDriverSetsSqliteUpBeforeItsFirstUse)
{
    // No allocation is counted: the counting (and its global mutex) is off.
    EXPECT_EQ(ExpectSampleDatabaseWorks(), 0);
}

#endif
