// Queries of the sample database read their rows as the caller fetches them, while an open
// query keeps showing the rows of the moment it opened.

#include "sampletestenv.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/samplecursor.h"
#include "platform/db/sample/samplefunctions.h"

using namespace dbtest;

namespace {

constexpr int Rows = 1000;

class Cursors : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (ID NUMBER, V VARCHAR2(10))");
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL(QStringLiteral("INSERT INTO T (ID, V) VALUES (:ID, :V)"));
        insert.setArraySize(Rows);
        for (int i = 0; i < Rows; ++i) {
            insert.params()[0].setValueAt(i, QVariant::fromValue<qlonglong>(i + 1));
            // The last row's V is no number.
            insert.params()[1].setValueAt(i, i + 1 == Rows ? QStringLiteral("x") : QString::number(i + 1));
        }
        insert.execute(Rows);
        main->commit();
    }

    static std::unique_ptr<qzdb::Statement> open(TqzConnection& connection, const QString& sql)
    {
        std::unique_ptr<qzdb::Statement> statement = connection.session()->createStatement();
        statement->prepare(sql);
        std::vector<qzdb::BindVariable> none;
        statement->execute(none);
        return statement;
    }

    // The first column of up to maxRows fetched rows, as text.
    static QStringList fetch(qzdb::Statement& statement, int maxRows)
    {
        std::vector<std::vector<QVariant>> rows;
        statement.fetch(rows, maxRows);
        QStringList out;
        for (const auto& row : rows)
            out << cellText(row.at(0));
        return out;
    }

    static QStringList fetchAll(qzdb::Statement& statement)
    {
        QStringList out;
        for (QStringList batch = fetch(statement, 100); !batch.isEmpty(); batch = fetch(statement, 100))
            out += batch;
        return out;
    }

    static QStringList ids(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QString::number(i);
        return out;
    }
};

} // namespace

TEST_F(Cursors, RowsAreReadAsTheyAreFetched)
{
    // An error in the last row comes with the fetch that reaches it, not with the open (the
    // rows come in the order they were inserted).
    auto statement = open(*main, "SELECT TO_NUMBER(V) FROM T");
    EXPECT_EQ(fetch(*statement, 500), ids(1, 500));
    EXPECT_EQ(fetch(*statement, 499), ids(501, 999));
    try {
        fetch(*statement, 1);
        FAIL() << "the bad row was fetched";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01722")));
    }
}

TEST_F(Cursors, AFetchThatMeetsAFailingRowGivesNoneOfItsRows)
{
    auto statement = open(*main, "SELECT TO_NUMBER(V) FROM T");
    EXPECT_EQ(fetch(*statement, 990), ids(1, 990));
    std::vector<std::vector<QVariant>> rows;
    EXPECT_THROW(statement->fetch(rows, 20), EDatabaseError);
    EXPECT_TRUE(rows.empty());
}

TEST_F(Cursors, OpenQueryKeepsItsRowsWhileItsSessionChangesThem)
{
    // %1 is a fresh copy of T per case. The query reads its table as it is fetched (no
    // sort): a write must not reach the rows still to come, by whatever road it takes.
    struct Case
    {
        const char* what;
        QStringList setup;  // run before the query opens
        QStringList during; // run after its first rows were fetched
        int expected;       // rows the query shows in all
        const char* query = "SELECT ID FROM %1";
    } cases[] = {
        {"delete", {}, {"DELETE FROM %1"}, Rows},
        {"update", {}, {"UPDATE %1 SET ID = ID + 5000"}, Rows},
        {"insert", {}, {"INSERT INTO %1 VALUES (5001, '1')"}, Rows},
        {"rollback", {"INSERT INTO %1 VALUES (5001, '1')"}, {"ROLLBACK"}, Rows + 1},
        {"commit", {"DELETE FROM %1 WHERE ID > 500"}, {"COMMIT"}, 500},
        {"drop", {}, {"DROP TABLE %1"}, Rows},
        {"ddl", {}, {"CREATE INDEX %1_ID ON %1 (ID)"}, Rows},
        {"another table, then the table",
         {"CREATE TABLE W%1 (N NUMBER)"},
         {"INSERT INTO W%1 VALUES (1)", "UPDATE W%1 SET N = 2", "DELETE FROM %1"},
         Rows},
        {"through a view",
         {"CREATE VIEW V%1 AS SELECT ID FROM %1 WHERE ID > 0"},
         {"DELETE FROM %1"},
         Rows,
         "SELECT ID FROM V%1"},
        {"a subquery of the query",
         {"CREATE TABLE W%1 (N NUMBER)"},
         {"INSERT INTO W%1 VALUES (1)"},
         Rows,
         "SELECT ID FROM %1 WHERE NOT EXISTS (SELECT 1 FROM W%1)"},
        {"a cascade from the parent",
         {"CREATE TABLE P%1 (ID NUMBER PRIMARY KEY)", "INSERT INTO P%1 SELECT ID FROM %1",
          "ALTER TABLE %1 ADD CONSTRAINT %1_FK FOREIGN KEY (ID) REFERENCES P%1 (ID) ON DELETE CASCADE"},
         {"DELETE FROM P%1"},
         Rows},
        {"set null from the parent",
         {"CREATE TABLE P%1 (ID NUMBER PRIMARY KEY)", "INSERT INTO P%1 SELECT ID FROM %1",
          "ALTER TABLE %1 ADD CONSTRAINT %1_FK FOREIGN KEY (ID) REFERENCES P%1 (ID) ON DELETE SET NULL"},
         {"DELETE FROM P%1 WHERE ID > 5"},
         Rows},
        {"a trigger of another table",
         {"CREATE TABLE W%1 (N NUMBER)",
          "CREATE TRIGGER W%1_T AFTER INSERT ON W%1 FOR EACH ROW BEGIN DELETE FROM %1; END;"},
         {"INSERT INTO W%1 VALUES (1)"},
         Rows},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString table = QStringLiteral("C%1").arg(++n);
        const auto named = [&](const QString& sql) {
            return QString(sql).replace(QLatin1String("%1"), table);
        };
        exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER, V VARCHAR2(10))").arg(table));
        exec(QStringLiteral("INSERT INTO %1 SELECT ID, V FROM T").arg(table));
        exec("COMMIT");
        for (const QString& sql : c.setup)
            exec(named(sql));
        auto statement = open(*main, named(QString::fromLatin1(c.query)));
        QStringList seen = fetch(*statement, 10);
        for (const QString& sql : c.during)
            exec(named(sql));
        seen += fetchAll(*statement);
        EXPECT_EQ(seen.size(), c.expected);
        EXPECT_EQ(seen.mid(0, 500), ids(1, 500));
        statement.reset();
        main->rollback();
    }
}

TEST_F(Cursors, OtherSessionsWriteWhileAQueryIsOpen)
{
    auto other = connect(QStringLiteral("SCOTT"));
    auto statement = open(*main, "SELECT ID FROM T ORDER BY ID");
    EXPECT_EQ(fetch(*statement, 10), ids(1, 10));
    exec(*other, "INSERT INTO T VALUES (5001, '1')");
    exec(*other, "COMMIT");
    EXPECT_EQ(fetchAll(*statement), ids(11, Rows));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{QString::number(Rows + 1)});
}

TEST_F(Cursors, ASessionWritesWhileItsQueryIsOpenAfterAnotherSessionCommitted)
{
    // The query's snapshot is older than the other session's commit: the write lock cannot
    // take it along, so the query reads the rest of its rows first and the write goes on.
    auto other = connect(QStringLiteral("SCOTT"));
    exec("CREATE TABLE W (N NUMBER)");
    auto statement = open(*main, "SELECT ID FROM T");
    EXPECT_EQ(fetch(*statement, 10), ids(1, 10));
    exec(*other, "INSERT INTO T VALUES (5001, '1')");
    exec(*other, "COMMIT");
    EXPECT_EQ(error("INSERT INTO W VALUES (1)"), QString());
    EXPECT_EQ(fetchAll(*statement), ids(11, Rows));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{QString::number(Rows + 1)});
    // While the other session holds the write lock, the write waits its turn as any does.
    main->commit();
    database->setLockTimeout(200);
    statement = open(*main, "SELECT ID FROM T");
    EXPECT_EQ(fetch(*statement, 10), ids(1, 10));
    exec(*other, "INSERT INTO T VALUES (5002, '1')");
    EXPECT_EQ(error("INSERT INTO W VALUES (2)").left(9), "ORA-00054");
    exec(*other, "ROLLBACK");
    EXPECT_EQ(error("INSERT INTO W VALUES (2)"), QString());
    EXPECT_EQ(fetchAll(*statement), ids(11, Rows) << QStringLiteral("5001"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM W"), QStringList{"2"});
}

TEST_F(Cursors, TwoQueriesOfOneTextReadSeparately)
{
    const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID <= 300 ORDER BY ID");
    auto first = open(*main, sql);
    auto second = open(*main, sql);
    EXPECT_EQ(fetch(*first, 100), ids(1, 100));
    EXPECT_EQ(fetch(*second, 200), ids(1, 200));
    EXPECT_EQ(fetchAll(*first), ids(101, 300));
    first.reset();
    EXPECT_EQ(fetchAll(*second), ids(201, 300));
    // And once more, from the statement the two handed back.
    auto third = open(*main, sql);
    EXPECT_EQ(fetchAll(*third).size(), 300);
}

TEST_F(Cursors, SysdateIsOneValueForTheWholeQuery)
{
    const QDateTime opened(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    database->setClock(opened);
    auto statement = open(*main, "SELECT SYSDATE FROM T");
    EXPECT_EQ(fetch(*statement, 1), QStringList{"2026-12-14 10:00:00"});
    database->setClock(opened.addDays(1));
    EXPECT_EQ(rows("SELECT SYSDATE FROM DUAL"), QStringList{"2026-12-15 10:00:00"});
    const QStringList rest = fetchAll(*statement);
    ASSERT_EQ(rest.size(), Rows - 1);
    EXPECT_EQ(rest.count(QStringLiteral("2026-12-14 10:00:00")), Rows - 1);
}

TEST_F(Cursors, SessionEndsWhileAQueryIsOpen)
{
    auto other = connect(QStringLiteral("SCOTT"));
    auto statement = open(*other, "SELECT ID FROM T ORDER BY ID");
    EXPECT_EQ(fetch(*statement, 5), ids(1, 5));
    other->close();
    try {
        fetch(*statement, 5);
        FAIL() << "rows came from a closed session";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-03114")));
    }
    statement->close();
    statement.reset();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM T"), QStringList{QString::number(Rows)});
}

TEST_F(Cursors, RowsReadAheadOutliveTheirSession)
{
    // The session's write reads the rest of the query ahead; the session then closes.
    auto other = connect(QStringLiteral("SCOTT"));
    auto statement = open(*other, "SELECT ID FROM T ORDER BY ID");
    EXPECT_EQ(fetch(*statement, 5), ids(1, 5));
    auto write = open(*other, "DELETE FROM T WHERE ID = 1");
    write.reset();
    other->close();
    EXPECT_EQ(fetchAll(*statement), ids(6, Rows));
    EXPECT_TRUE(fetch(*statement, 5).isEmpty());
    statement->close();
}

TEST(CanonicalDates, ReadFromBytesAsTheTextReaderReadsThem)
{
    // Whatever the byte reader takes, it reads as FromCanonical does; the rest it leaves.
    struct Case
    {
        const char* text;
        bool taken;
    } cases[] = {
        {"2026-12-14 10:30:15", true},    {"0001-01-01 00:00:00", true},
        {"2026-12-14 10:30:15.5", true},  {"2026-12-14 10:30:15.123456", true},
        {"2026-12-14 23:59:59.99", true}, {"2026-02-30 10:00:00", false}, // no such day
        {"2026-12-14 24:00:00", false},   {"2026-12-14T10:30:15", false},
        {"2026-12-14 10:30:15.", false},  {"2026-12-14 10:30", false},
        {"2026-12-14 10:30:1x", false},   {"+2026-12-14 10:30:15", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray bytes(c.text);
        const std::optional<QDateTime> read =
            sample::ReadCanonicalDateTime(bytes.constData(), int(bytes.size()));
        ASSERT_EQ(read.has_value(), c.taken);
        if (read) {
            EXPECT_EQ(*read, sample::FromCanonical(QString::fromLatin1(c.text)));
            EXPECT_EQ(read->timeSpec(), Qt::UTC);
        }
    }
}
