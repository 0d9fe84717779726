// A DML statement that fails undoes its own rows and nothing else, whichever road its row takes:
// one SQLite step into a table with nothing acting after the row, or a savepoint of the
// statement's own where unique keys, constraint triggers or quotas act after it.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

class StatementUndo : public SeedUsersFixture
{
protected:
    QString count(const char* table)
    {
        const QStringList out =
            rows(*owner, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)));
        return out.size() == 1 ? out.first() : out.join(QLatin1Char(','));
    }
};

struct UndoCase
{
    const char* table;
    const char* setup; // committed first (may be null)
    const char* good;  // a row that goes in
    const char* bad;   // a row the table refuses
    const char* error; // the start of its error
};

} // namespace

TEST_F(StatementUndo, AFailedInsertUndoesOnlyItsOwnRow)
{
    for (const char* sql : {
             "CREATE TABLE \"plain Rows\" (ID NUMBER(3), NAME VARCHAR2(5))",
             "CREATE TABLE KEYED (ID NUMBER CONSTRAINT KEYED_PK PRIMARY KEY)",
             "CREATE TABLE CHILD (ID NUMBER, PARENT_ID NUMBER CONSTRAINT CHILD_FK REFERENCES KEYED)",
             "CREATE TABLE CHECKED (ID NUMBER CONSTRAINT CHECKED_POSITIVE CHECK (ID > 0))",
             "CREATE TABLE NAMED (ID NUMBER, NAME VARCHAR2(5) NOT NULL)",
         })
        ASSERT_EQ(error(*owner, QString::fromUtf8(sql)), QString()) << sql;
    const UndoCase cases[] = {
        {"\"plain Rows\"", nullptr, "INSERT INTO \"plain Rows\" VALUES (1, 'a')",
         "INSERT INTO \"plain Rows\" VALUES (1000, 'b')", "ORA-01438: value larger than specified precision"},
        {"\"plain Rows\"", nullptr, "INSERT INTO \"plain Rows\" (ID, NAME) VALUES (2, 'b')",
         "INSERT INTO \"plain Rows\" (NAME, ID) VALUES ('longer', 3)",
         "ORA-12899: value too large for column"},
        {"\"plain Rows\"", nullptr, "INSERT INTO \"plain Rows\" VALUES (3, 'c')",
         "INSERT INTO \"plain Rows\" VALUES (TO_NUMBER('x'), 'c')", "ORA-01722: invalid number"},
        // Rows of a query: the second one fails after the first went in.
        {"\"plain Rows\"", nullptr, "INSERT INTO \"plain Rows\" VALUES (4, 'd')",
         "INSERT INTO \"plain Rows\" SELECT LEVEL * 500, 'e' FROM DUAL CONNECT BY LEVEL <= 3",
         "ORA-01438: value larger than specified precision"},
        {"KEYED", "INSERT INTO KEYED VALUES (1)", "INSERT INTO KEYED VALUES (2)",
         "INSERT INTO KEYED VALUES (1)", "ORA-00001: unique constraint (TEASHOP.KEYED_PK) violated"},
        {"CHILD", nullptr, "INSERT INTO CHILD VALUES (1, 1)", "INSERT INTO CHILD VALUES (2, 99)",
         "ORA-02291: integrity constraint (TEASHOP.CHILD_FK) violated - parent key not found"},
        {"CHECKED", nullptr, "INSERT INTO CHECKED VALUES (1)", "INSERT INTO CHECKED VALUES (-1)",
         "ORA-02290: check constraint (TEASHOP.CHECKED_POSITIVE) violated"},
        {"NAMED", nullptr, "INSERT INTO NAMED VALUES (1, 'a')", "INSERT INTO NAMED VALUES (2, NULL)",
         "ORA-01400: cannot insert NULL into (\"TEASHOP\".\"NAMED\".\"NAME\")"},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.bad);
        if (c.setup)
            exec(*owner, QString::fromUtf8(c.setup));
        exec(*owner, "COMMIT");
        const QString before = count(c.table);
        // The first statement of a transaction: nothing of it stays.
        EXPECT_TRUE(error(*owner, QString::fromUtf8(c.bad)).startsWith(QString::fromUtf8(c.error)))
            << error(*owner, QString::fromUtf8(c.bad)).toStdString();
        EXPECT_EQ(count(c.table), before);
        // After earlier work of the transaction: that work stays, still pending.
        exec(*owner, QString::fromUtf8(c.good));
        EXPECT_TRUE(error(*owner, QString::fromUtf8(c.bad)).startsWith(QString::fromUtf8(c.error)));
        EXPECT_EQ(count(c.table), QString::number(before.toInt() + 1));
        exec(*owner, "ROLLBACK");
        EXPECT_EQ(count(c.table), before);
    }
}

// Inside PL/SQL: a handler takes the failed INSERT's error; the block's other rows stay.
TEST_F(StatementUndo, AHandledFailureInABlockKeepsTheBlocksOtherRows)
{
    exec(*owner, "CREATE TABLE KEPT (ID NUMBER(3), NAME VARCHAR2(5))");
    exec(*owner, "DECLARE code VARCHAR2(5); "
                 "BEGIN "
                 "  FOR i IN 1 .. 4 LOOP "
                 "    BEGIN "
                 "      INSERT INTO KEPT VALUES (i, CASE WHEN i = 2 THEN 'too long' ELSE 'r' || i END); "
                 "    EXCEPTION WHEN OTHERS THEN "
                 "      code := SUBSTR(SQLERRM, 1, 5); "
                 "      INSERT INTO KEPT VALUES (i * 100, code); "
                 "    END; "
                 "  END LOOP; "
                 "END;");
    EXPECT_EQ(rows(*owner, "SELECT ID || ':' || NAME FROM KEPT ORDER BY ID"),
              (QStringList{"1:r1", "3:r3", "4:r4", "200:ORA-1"}));
    exec(*owner, "ROLLBACK");
    EXPECT_EQ(count("KEPT"), "0");
}
