// Unique keys and deleted-key counts kept by the session's row watch instead of SQLite
// triggers: no schema object beyond the table and its indexes, the same errors on every road
// a row takes into a table, and files of an earlier build brought over.

#include "sampletestenv.h"

#include "platform/db/sample/samplesession.h"

#include <sqlite3.h>

#include <functional>

using namespace dbtest;

namespace {

class RowWatch : public SeedUsersFixture
{
protected:
    // A raw look at SQLite through a session of its own.
    std::unique_ptr<sample::SampleSession> sysSession()
    {
        sample::LogonInfo sys;
        sys.userName = QStringLiteral("SYS");
        sys.dba = true;
        return std::make_unique<sample::SampleSession>(database, sys);
    }

    static QStringList column(sqlite3* db, const char* sql)
    {
        QStringList out;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return out;
    }

    QString sqliteTable(const QString& name)
    {
        const QStringList id =
            rows(*owner, QStringLiteral("SELECT OBJECT_ID FROM USER_OBJECTS WHERE OBJECT_NAME = '%1' "
                                        "AND OBJECT_TYPE = 'TABLE'")
                             .arg(name));
        return id.size() == 1 ? QStringLiteral("O") + id.first() : QString();
    }

    QString deletedKeys(const QString& index)
    {
        exec(*owner, QStringLiteral("ANALYZE INDEX %1 VALIDATE STRUCTURE").arg(index));
        const QStringList out = rows(*owner, "SELECT DEL_LF_ROWS FROM INDEX_STATS");
        return out.size() == 1 ? out.first() : out.join(QLatin1Char(','));
    }
};

struct RowWatchCase
{
    const char* sql;
    const char* error; // the start of its error; "" when the statement succeeds
};

void expectErrors(const std::function<QString(const QString&)>& run,
                  std::initializer_list<RowWatchCase> cases)
{
    for (const RowWatchCase& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString error = run(QString::fromUtf8(c.sql));
        if (*c.error)
            EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString();
        else
            EXPECT_EQ(error, QString());
    }
}

} // namespace

TEST_F(RowWatch, KeysAndIndexesMakeNoTriggers)
{
    exec(*owner,
         "CREATE TABLE W (A VARCHAR2(5), ID NUMBER CONSTRAINT W_PK PRIMARY KEY, B NUMBER CONSTRAINT W_B_UK "
         "UNIQUE)");
    exec(*owner, "CREATE INDEX W_A_IX ON W (A)");
    exec(*owner, "COMMENT ON TABLE W IS 'watched'");
    const QString table = sqliteTable(QStringLiteral("W"));
    ASSERT_FALSE(table.isEmpty());
    const auto session = sysSession();
    const QByteArray query = "SELECT type FROM sqlite_master WHERE tbl_name = '" + table.toUtf8() +
                             "' OR sql LIKE '%\"" + table.toUtf8() + "\"%' ORDER BY type";
    EXPECT_EQ(column(session->connection(), query.constData()),
              (QStringList{"index", "index", "index", "table"}));
    // The key sits after another column: its values are read from the right place.
    expectErrors(
        [&](const QString& sql) { return error(*owner, sql); },
        {
            {"INSERT INTO W VALUES ('a', 1, 10)", ""},
            {"INSERT INTO W VALUES ('a', 2, 20)", ""},
            {"INSERT INTO W VALUES ('b', 1, 30)", "ORA-00001: unique constraint (TEASHOP.W_PK) violated"},
            {"UPDATE W SET ID = ID + 1", ""},
            {"UPDATE W SET A = 'c'", ""},
            {"UPDATE W SET B = 10 WHERE ID = 3", "ORA-00001: unique constraint (TEASHOP.W_B_UK) violated"},
        });
}

// A row reaches a table the statement did not name (the second table of a multitable
// INSERT, a trigger's INSERT, a temporary table's copy): its keys are checked all the same.
TEST_F(RowWatch, KeysOfEveryTableAStatementWritesAreChecked)
{
    for (const char* sql : {
             "CREATE TABLE W1 (ID NUMBER CONSTRAINT W1_PK PRIMARY KEY)",
             "CREATE TABLE W2 (ID NUMBER, CODE VARCHAR2(5), CONSTRAINT W2_CODE_UK UNIQUE (CODE))",
             "CREATE TABLE W3 (ID NUMBER CONSTRAINT W3_PK PRIMARY KEY)",
             "CREATE TABLE W4 (ID NUMBER CONSTRAINT W4_PK PRIMARY KEY)",
             "CREATE OR REPLACE TRIGGER W3_AI AFTER INSERT ON W3 FOR EACH ROW "
             "BEGIN INSERT INTO W4 VALUES (MOD(:NEW.ID, 10)); END;",
             "CREATE GLOBAL TEMPORARY TABLE W_TMP (ID NUMBER CONSTRAINT W_TMP_PK PRIMARY KEY) "
             "ON COMMIT PRESERVE ROWS",
         })
        ASSERT_EQ(error(*owner, QString::fromUtf8(sql)), QString()) << sql;
    expectErrors([&](const QString& sql) { return error(*owner, sql); },
                 {
                     {"INSERT ALL INTO W1 VALUES (N) INTO W2 VALUES (N, 'k' || N) "
                      "SELECT LEVEL N FROM DUAL CONNECT BY LEVEL <= 3",
                      ""},
                     {"INSERT ALL INTO W1 VALUES (N) INTO W2 VALUES (N, 'k1') SELECT 10 N FROM DUAL",
                      "ORA-00001: unique constraint (TEASHOP.W2_CODE_UK) violated"},
                     {"INSERT INTO W3 VALUES (1)", ""},
                     {"INSERT INTO W3 VALUES (11)", "ORA-00001: unique constraint (TEASHOP.W4_PK) violated"},
                     {"INSERT INTO W_TMP VALUES (1)", ""},
                     {"INSERT INTO W_TMP SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 2",
                      "ORA-00001: unique constraint (TEASHOP.W_TMP_PK) violated"},
                 });
    // The failing statements left nothing behind.
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM W1"), QStringList{"3"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM W3"), QStringList{"1"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM W4"), QStringList{"1"});
    EXPECT_EQ(rows(*owner, "SELECT COUNT(*) FROM W_TMP"), QStringList{"1"});
    // Another session sees a key made after its first statement on the table.
    exec(*owner, "COMMIT");
    const auto other = connect(QStringLiteral("TEASHOP"));
    exec(*other, "INSERT INTO W2 VALUES (20, 'k20')");
    exec(*other, "ROLLBACK");
    exec(*owner, "ALTER TABLE W2 ADD CONSTRAINT W2_ID_UK UNIQUE (ID)");
    EXPECT_EQ(error(*other, "INSERT INTO W2 VALUES (1, 'new')"),
              "ORA-00001: unique constraint (TEASHOP.W2_ID_UK) violated");
    exec(*owner, "ALTER TABLE W2 DISABLE CONSTRAINT W2_ID_UK");
    EXPECT_EQ(error(*other, "INSERT INTO W2 VALUES (1, 'new')"), "");
}

// Deleted rows count towards their indexes' deleted keys once the statement succeeds; a
// failing statement and a rolled back transaction count nothing.
TEST_F(RowWatch, DeletedKeysCountWhatStatementsDeleted)
{
    for (const char* sql : {
             "CREATE TABLE DP (ID NUMBER CONSTRAINT DP_PK PRIMARY KEY)",
             "CREATE TABLE DC (ID NUMBER CONSTRAINT DC_PK PRIMARY KEY, P NUMBER REFERENCES DP)",
             "INSERT INTO DP SELECT LEVEL FROM DUAL CONNECT BY LEVEL <= 5",
             "INSERT INTO DC VALUES (1, 5)",
             "COMMIT",
         })
        ASSERT_EQ(error(*owner, QString::fromUtf8(sql)), QString()) << sql;
    EXPECT_EQ(deletedKeys(QStringLiteral("DP_PK")), "0");
    exec(*owner, "DELETE FROM DP WHERE ID <= 2");
    exec(*owner, "COMMIT");
    EXPECT_EQ(deletedKeys(QStringLiteral("DP_PK")), "2");
    EXPECT_TRUE(error(*owner, "DELETE FROM DP WHERE ID >= 4").startsWith("ORA-02292"));
    exec(*owner, "DELETE FROM DP WHERE ID = 3");
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(deletedKeys(QStringLiteral("DP_PK")), "2");
    exec(*owner, "DELETE FROM DC");
    exec(*owner, "DELETE FROM DP");
    exec(*owner, "COMMIT");
    EXPECT_EQ(deletedKeys(QStringLiteral("DP_PK")), "5");
    EXPECT_EQ(deletedKeys(QStringLiteral("DC_PK")), "1");
}

// A file of an earlier build kept its keys and deleted-key counts with triggers: the first
// logon that can write drops them, and each check and count then happens once.
TEST_F(RowWatch, TriggersOfAnEarlierBuildGo)
{
    exec(*owner, "CREATE TABLE OLD_T (ID NUMBER CONSTRAINT OLD_T_PK PRIMARY KEY)");
    exec(*owner, "INSERT INTO OLD_T VALUES (1)");
    exec(*owner, "INSERT INTO OLD_T VALUES (2)");
    exec(*owner, "COMMIT");
    const QString table = sqliteTable(QStringLiteral("OLD_T"));
    const QString id = table.mid(1);
    {
        const auto session = sysSession();
        sqlite3* db = session->connection();
        const QByteArray sql =
            QStringLiteral(
                "CREATE TRIGGER \"D%1\" AFTER DELETE ON \"%2\" BEGIN UPDATE \"SYS$IND\" SET DEL_LF_ROWS = "
                "DEL_LF_ROWS + 1 WHERE TABLE_OBJ_ID = %1; END;"
                "CREATE TRIGGER \"K$X%1$I\" AFTER INSERT ON \"%2\" BEGIN SELECT 1; END;"
                "DELETE FROM \"SYS$CONFIG\" WHERE NAME = 'ROW_WATCH';")
                .arg(id, table)
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
    }
    const auto session = sysSession();
    const QByteArray triggers =
        "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '" + table.toUtf8() + "'";
    EXPECT_EQ(column(session->connection(), triggers.constData()), QStringList{});
    EXPECT_EQ(column(session->connection(), "SELECT VALUE FROM \"SYS$CONFIG\" WHERE NAME = 'ROW_WATCH'"),
              QStringList{"1"});
    exec(*owner, "DELETE FROM OLD_T WHERE ID = 1");
    exec(*owner, "COMMIT");
    EXPECT_EQ(deletedKeys(QStringLiteral("OLD_T_PK")), "1");
    EXPECT_EQ(error(*owner, "INSERT INTO OLD_T VALUES (2)"),
              "ORA-00001: unique constraint (TEASHOP.OLD_T_PK) violated");
}
