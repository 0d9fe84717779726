// A query run again and again through one statement reuses its session's translation and
// SQLite statement: each run still shows what a fresh statement would (other sessions'
// commits, its own pending work, the catalog after DDL, the clock and the session's
// settings of that moment), and counts as a call of its own.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"
#include "platform/db/sample/stats/samplestatistics.h"

#include <functional>

using namespace dbtest;

namespace {

class StatementCache : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE T (ID NUMBER PRIMARY KEY, V VARCHAR2(10), D DATE)");
        exec("INSERT INTO T VALUES (1, 'one', DATE '2026-01-02')");
        exec("INSERT INTO T VALUES (2, 'two', DATE '2026-03-04')");
        exec("COMMIT");
        other = connect(QStringLiteral("SCOTT"));
    }

    void TearDown() override
    {
        other.reset();
        SampleFixture::TearDown();
    }

    // Every row of one run of the held query.
    static QStringList run(TqzQuery& query)
    {
        query.open();
        const QStringList rows = rowsOf(query);
        query.close();
        return rows;
    }

    std::unique_ptr<TqzConnection> other;
};

struct RerunCase
{
    const char* name;
    const char* sql;
    QStringList first;
    std::function<void()> between;
    QStringList second;
};

} // namespace

TEST_F(StatementCache, EachRunShowsTheStateOfItsOwnMoment)
{
    const QDateTime clock(QDate(2026, 12, 14), QTime(10, 30, 15), Qt::UTC);
    const std::vector<RerunCase> cases = {
        {"another session's commit",
         "SELECT V FROM T WHERE ID = 1",
         {"one"},
         [this] {
             exec(*other, "UPDATE T SET V = 'uno' WHERE ID = 1");
             exec(*other, "COMMIT");
         },
         {"uno"}},
        {"another session's pending work",
         "SELECT V FROM T WHERE ID = 1",
         {"uno"},
         [this] { exec(*other, "UPDATE T SET V = 'ichi' WHERE ID = 1"); },
         {"uno"}},
        {"that work rolled back",
         "SELECT V FROM T WHERE ID = 1",
         {"uno"},
         [this] { exec(*other, "ROLLBACK"); },
         {"uno"}},
        {"its own pending work",
         "SELECT COUNT(*) FROM T",
         {"2"},
         [this] { exec("INSERT INTO T VALUES (3, 'three', NULL)"); },
         {"3"}},
        {"its own rollback", "SELECT COUNT(*) FROM T", {"3"}, [this] { exec("ROLLBACK"); }, {"2"}},
        {"a column added",
         "SELECT * FROM T WHERE ID = 2",
         {"2|two|2026-03-04 00:00:00"},
         [this] { exec("ALTER TABLE T ADD (W NUMBER DEFAULT 7)"); },
         {"2|two|2026-03-04 00:00:00|7"}},
        {"the table made anew",
         "SELECT * FROM T WHERE ID = 2",
         {"2|two|2026-03-04 00:00:00|7"},
         [this] {
             exec("DROP TABLE T");
             exec("CREATE TABLE T (ID NUMBER PRIMARY KEY, NAME VARCHAR2(10))");
             exec("INSERT INTO T VALUES (2, 'deux')");
             exec("COMMIT");
         },
         {"2|deux"}},
        {"another session's DDL",
         "SELECT * FROM T WHERE ID = 2",
         {"2|deux"},
         [this] { exec(*other, "ALTER TABLE T ADD (EXTRA NUMBER)"); },
         {"2|deux|<null>"}},
        {"the clock set anew",
         "SELECT TO_CHAR(SYSDATE, 'YYYY-MM-DD HH24:MI:SS') FROM DUAL",
         {"2026-12-14 10:30:15"},
         [this, clock] { database->setClock(clock.addDays(1).addSecs(5)); },
         {"2026-12-15 10:30:20"}},
        {"the date format changed",
         "SELECT TO_CHAR(DATE '2026-05-06') FROM DUAL",
         {"26-05-06"},
         [this] { exec("ALTER SESSION SET NLS_DATE_FORMAT = 'DD.MM.YYYY'"); },
         {"06.05.2026"}},
        {"another current schema",
         "SELECT COUNT(*) FROM T",
         {"1"},
         [this] {
             const std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("ADMIN"));
             exec(*admin, "CREATE TABLE T (ID NUMBER)");
             exec(*admin, "GRANT SELECT ON T TO SCOTT");
             exec("ALTER SESSION SET CURRENT_SCHEMA = ADMIN");
         },
         {"0"}},
    };
    for (const RerunCase& c : cases) {
        SCOPED_TRACE(c.name);
        TqzQuery query;
        query.setConnection(main.get());
        query.setParamCreate(false);
        query.setSQL(QString::fromUtf8(c.sql));
        EXPECT_EQ(run(query), c.first);
        EXPECT_EQ(run(query), c.first); // the second run is the first served from the cache
        c.between();
        EXPECT_EQ(run(query), c.second);
    }
}

TEST_F(StatementCache, TwoOpenRunsOfOneTextEachReadTheirOwnRows)
{
    // The first statement still reads when the second opens: each has a SQLite statement.
    auto first = main->session()->createStatement();
    auto second = main->session()->createStatement();
    const QString sql = QStringLiteral("SELECT ID FROM T WHERE ID >= :LOW ORDER BY ID");
    std::vector<qzdb::BindVariable> low(1);
    low[0].name = QStringLiteral("LOW");
    low[0].values = {QVariant::fromValue<qlonglong>(1)};
    std::vector<qzdb::BindVariable> high = low;
    high[0].values = {QVariant::fromValue<qlonglong>(2)};
    auto ids = [](qzdb::Statement& statement) {
        std::vector<std::vector<QVariant>> rows;
        statement.fetch(rows, 10);
        QStringList out;
        for (const auto& row : rows)
            out << cellText(row.at(0));
        return out;
    };
    first->prepare(sql);
    second->prepare(sql);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        first->execute(low);
        second->execute(high);
        EXPECT_EQ(ids(*second), QStringList{"2"});
        EXPECT_EQ(ids(*first), (QStringList{"1", "2"}));
    }
}

TEST_F(StatementCache, AFirstRowNotYetFetchedKeepsTheMomentItOpened)
{
    // The open steps to the first row; the session's own write before the fetch must not
    // change it (nor the rows after it).
    auto statement = main->session()->createStatement();
    statement->prepare(QStringLiteral("SELECT V FROM T ORDER BY ID"));
    std::vector<qzdb::BindVariable> none;
    statement->execute(none);
    exec("UPDATE T SET V = 'changed'");
    std::vector<std::vector<QVariant>> fetched;
    statement->fetch(fetched, 10);
    ASSERT_EQ(fetched.size(), 2u);
    EXPECT_EQ(cellText(fetched[0][0]), "one");
    EXPECT_EQ(cellText(fetched[1][0]), "two");
    EXPECT_EQ(rows("SELECT V FROM T WHERE ID = 1"), QStringList{"changed"});
}

TEST_F(StatementCache, EveryRunCountsAsACallWithItsTextAndTheCursorIsParsedOnce)
{
    using S = sample::SessionStatistics;
    const int sid = sample::SampleSessionOf(main->session())->context().sid;
    const QString sql = QStringLiteral("SELECT V FROM T WHERE ID = 1 AND V <> 'ü'");
    TqzQuery query;
    query.setConnection(main.get());
    query.setParamCreate(false);
    query.setSQL(sql);
    run(query);
    const S::Values before = database->statistics().session(sid);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(run(query), QStringList{"one"});
    const S::Values after = database->statistics().session(sid);
    const qint64 textBytes = sql.toUtf8().size();
    EXPECT_EQ(after[S::ExecuteCount] - before[S::ExecuteCount], 3);
    // The prepared statement's cursor is not parsed again; each run fetches too, a call and a
    // roundtrip of its own.
    EXPECT_EQ(after[S::ParseCountTotal] - before[S::ParseCountTotal], 0);
    EXPECT_GE(after[S::UserCalls] - before[S::UserCalls], 6);
    EXPECT_EQ(after[S::Roundtrips] - before[S::Roundtrips], after[S::UserCalls] - before[S::UserCalls]);
    EXPECT_EQ(after[S::RecursiveCalls] - before[S::RecursiveCalls], 0);
    // Each execution sends its text; a fetch sends its request only.
    const qint64 fetches = after[S::UserCalls] - before[S::UserCalls] - 3;
    EXPECT_EQ(after[S::BytesReceived] - before[S::BytesReceived], 3 * (textBytes + 200) + fetches * 150);
    EXPECT_GE(after[S::ConsistentGets] - before[S::ConsistentGets], 3); // a block at least per run
}

// INSERTs that differ only in their literals share one translation with the literals bound,
// and each stores and refuses what its own text would.
TEST_F(StatementCache, InsertsOfOneShapeShareATranslationAndKeepTheirOwnLiterals)
{
    exec("CREATE TABLE S (ID NUMBER(20) PRIMARY KEY, NAME VARCHAR2(5), PRICE NUMBER(8,2))");
    const SqlCase cases[] = {
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (1, 'a', 1.5)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (2, 'it''s', 0.125)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (3, 'b', 12)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (4, '?1', 1e2)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (-9, 'w', .5)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (5, 'toolong', 1)",
         {},
         "ORA-12899: value too large for column \"SCOTT\".\"S\".\"NAME\" (actual: 7, maximum: 5)"},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (6, 'c', 'x')", {}, "ORA-01722: invalid number"},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (7, 'd', 1234567.5)", {}, "ORA-01438"},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (1, 'e', 1)", {}, "ORA-00001"},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (8, '', 2)", {}},
        // Up to the limit, in bytes: ASCII, and characters of two bytes each.
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (9, 'abcde', 3)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (12, '\xC3\xA9\xC3\xA9', 4)", {}},
        {"INSERT INTO S (ID, NAME, PRICE) VALUES (13, '\xC3\xA9\xC3\xA9\xC3\xA9', 4)",
         {},
         "ORA-12899: value too large for column \"SCOTT\".\"S\".\"NAME\" (actual: 6, maximum: 5)"},
        {"insert into S (ID, NAME, PRICE) values (14, 'f', 1)", {}},
        {"SELECT ID || '|' || NVL(NAME, '-') || '|' || PRICE FROM S ORDER BY ID",
         {"-9|w|.5", "1|a|1.5", "2|it's|.13", "3|b|12", "4|?1|100", "8|-|2", "9|abcde|3",
          "12|\xC3\xA9\xC3\xA9|4", "14|f|1"}},
    };
    for (const SqlCase& c : cases) {
        SCOPED_TRACE(c.sql);
        if (c.error) {
            EXPECT_TRUE(error(c.sql).startsWith(QString::fromUtf8(c.error))) << error(c.sql).toStdString();
        } else if (c.rows.isEmpty()) {
            EXPECT_EQ(error(c.sql), QString());
        } else {
            EXPECT_EQ(rows(c.sql), c.rows);
        }
    }
    // The texts share the SQLite text of their shape; only the literals differ.
    sample::SampleSession& session = *sample::SampleSessionOf(main->session());
    const auto one =
        session.translate(QStringLiteral("INSERT INTO S (ID, NAME, PRICE) VALUES (10, 'x', 1.25)"));
    const auto two =
        session.translate(QStringLiteral("INSERT INTO S (ID, NAME, PRICE) VALUES (11, 'y', 2.5)"));
    EXPECT_EQ(one->sql, two->sql);
    EXPECT_FALSE(one->sql.contains(QStringLiteral("'x'")));
    ASSERT_EQ(two->literals.size(), 3u);
    EXPECT_EQ(two->literals[1].toString(), "y");
}

// A table with a row trigger is written row by row from a query of the values: its INSERTs keep
// their own literals (no shared shape).
TEST_F(StatementCache, InsertsIntoATableWithARowTriggerKeepTheirLiterals)
{
    exec("CREATE TABLE ST (ID NUMBER, NAME VARCHAR2(5))");
    exec("CREATE TABLE ST_LOG (ID NUMBER, NAME VARCHAR2(5))");
    exec("CREATE OR REPLACE TRIGGER ST_AI AFTER INSERT ON ST FOR EACH ROW "
         "BEGIN INSERT INTO ST_LOG VALUES (:NEW.ID * 10, :NEW.NAME); END;");
    for (const char* sql : {"INSERT INTO ST VALUES (1, 'a')", "INSERT INTO ST VALUES (2, 'b')",
                            "INSERT INTO ST VALUES (3, 'c')"})
        EXPECT_EQ(error(sql), QString()) << sql;
    EXPECT_EQ(rows("SELECT ID || NAME FROM ST ORDER BY ID"), (QStringList{"1a", "2b", "3c"}));
    EXPECT_EQ(rows("SELECT ID || NAME FROM ST_LOG ORDER BY ID"), (QStringList{"10a", "20b", "30c"}));
}

// Only texts that differ in their lone literals share a translation: any other difference
// (columns, table, a literal's class, NULL, a literal inside an expression) keeps its own, and
// each text stores its own values.
TEST_F(StatementCache, TextsThatDifferInMoreThanLiteralsDoNotShare)
{
    exec("CREATE TABLE K1 (ID NUMBER, NAME VARCHAR2(10), N NUMBER)");
    exec("CREATE TABLE K2 (ID NUMBER, NAME VARCHAR2(10), N NUMBER)");
    struct Pair
    {
        const char* first;
        const char* second;
        bool shared;
    };
    const Pair pairs[] = {
        {"INSERT INTO K1 (ID, NAME, N) VALUES (1, 'a', 1)", "INSERT INTO K1 (ID, NAME, N) VALUES (2, 'b', 2)",
         true},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (3, 'c', 3)", "INSERT INTO K1 (ID, N, NAME) VALUES (4, 4, 'd')",
         false},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (5, 'e', 5)", "INSERT INTO K2 (ID, NAME, N) VALUES (6, 'f', 6)",
         false},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (7, 'g', 7)",
         "INSERT INTO K1 (ID, NAME, N) VALUES (8, 'h', '8')", false},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (9, 'i', 9)",
         "INSERT INTO K1 (ID, NAME, N) VALUES (10, '', 10)", false},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (11, UPPER('j'), 11)",
         "INSERT INTO K1 (ID, NAME, N) VALUES (12, UPPER('k'), 12)", false},
        {"INSERT INTO K1 (ID, NAME, N) VALUES (13, 'l', 1 + 12)",
         "INSERT INTO K1 (ID, NAME, N) VALUES (14, 'm', 2 + 12)", false},
    };
    sample::SampleSession& session = *sample::SampleSessionOf(main->session());
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.second);
        const auto one = session.translate(QString::fromUtf8(p.first));
        const auto two = session.translate(QString::fromUtf8(p.second));
        EXPECT_EQ(one->sql == two->sql && !one->literals.empty(), p.shared) << qPrintable(two->sql);
        EXPECT_EQ(error(p.first), QString());
        EXPECT_EQ(error(p.second), QString());
    }
    EXPECT_EQ(rows("SELECT ID || ':' || NVL(NAME, '-') || ':' || N FROM K1 ORDER BY ID"),
              (QStringList{"1:a:1", "2:b:2", "3:c:3", "4:d:4", "5:e:5", "7:g:7", "8:h:8", "9:i:9", "10:-:10",
                           "11:J:11", "12:K:12", "13:l:13", "14:m:14"}));
    EXPECT_EQ(rows("SELECT ID || ':' || NAME || ':' || N FROM K2"), QStringList{"6:f:6"});
}

// The first text of a shape takes the shape's translation: it refuses what its own text
// would, and a long literal (quotes and characters of several bytes in it) is stored whole.
TEST_F(StatementCache, TheFirstTextOfAShapeKeepsItsOwnErrorsAndLongLiterals)
{
    exec("CREATE TABLE F (ID NUMBER, NAME VARCHAR2(5), TEXT CLOB)");
    EXPECT_EQ(error("INSERT INTO F (ID, NAME) VALUES (1, 'toolong')"),
              "ORA-12899: value too large for column \"SCOTT\".\"F\".\"NAME\" (actual: 7, maximum: 5)");
    EXPECT_TRUE(error("INSERT INTO F (ID, NOPE) VALUES (1, 'x')").startsWith("ORA-00904"))
        << "missing column";
    EXPECT_TRUE(error("INSERT INTO NOWHERE (ID) VALUES (1)").startsWith("ORA-00942"));

    QString value;
    for (int i = 0; i < 20000; ++i)
        value += QStringLiteral("ab'漢字");
    QString literal = value;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    EXPECT_EQ(error(QStringLiteral("INSERT INTO F (ID, TEXT) VALUES (2, '%1')").arg(literal)), QString());
    EXPECT_EQ(rows("SELECT DBMS_LOB.GETLENGTH(TEXT) || ':' || SUBSTR(TEXT, 1, 10) FROM F WHERE ID = 2"),
              QStringList{QStringLiteral("100000:ab'漢字ab'漢字")});
    EXPECT_EQ(rows("SELECT TEXT FROM F WHERE ID = 2"), QStringList{value});

    // A literal without quotes inside is encoded straight from the text; a q'...' one is read
    // as written. Each stores its own value whole, first text of its shape or not.
    const QString plain = QStringLiteral("漢字 x").repeated(30000);
    struct Case
    {
        int id;
        QString literal;
        QString value;
    };
    const Case cases[] = {{3, QLatin1Char('\'') + plain + QLatin1Char('\''), plain},
                          {4, QStringLiteral("'短い'"), QStringLiteral("短い")},
                          {5, QStringLiteral("q'[it's]'"), QStringLiteral("it's")},
                          {6, QStringLiteral("'tail '''"), QStringLiteral("tail '")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(error(QStringLiteral("INSERT INTO F (ID, TEXT) VALUES (%1, %2)").arg(c.id).arg(c.literal)),
                  QString());
        EXPECT_EQ(rows(QStringLiteral("SELECT TEXT FROM F WHERE ID = %1").arg(c.id)), QStringList{c.value});
    }
}
