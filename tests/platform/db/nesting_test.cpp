// Deeply nested statements through the driver: the sample database refuses what is too deep
// with ORA-03095 and keeps running; statements of a sensible depth work as before.

#include "nestingtext.h"
#include "sampletestenv.h"

#include "platform/db/sample/samplesql.h"

#include <functional>

using namespace dbtest;

namespace {

const QString kTooDeep =
    QStringLiteral("ORA-03095: expression level is too deep, maximum %1").arg(sample::kMaxNestingDepth);

struct Shape
{
    const char* name;
    std::function<QString(int)> sql; // the statement with n levels
};

const Shape kParens{"parentheses",
                    [](int n) { return "SELECT " + times("(", n) + "1" + times(")", n) + " FROM DUAL"; }};
const Shape kNot{"NOT", [](int n) { return "SELECT 1 FROM DUAL WHERE " + times("NOT ", n) + "1 = 1"; }};
const Shape kMinus{"unary minus", [](int n) { return "SELECT " + times("- ", n) + "1 FROM DUAL"; }};
const Shape kSubqueries{"scalar subqueries", [](int n) {
                            return times("SELECT (", n) + "SELECT 1 FROM DUAL" + times(") FROM DUAL", n);
                        }};
const Shape kFunctions{"function calls", [](int n) {
                           return "SELECT " + times("NVL(", n) + "1" + times(", 2)", n) + " FROM DUAL";
                       }};
const Shape kInlineViews{"inline views", [](int n) {
                             return times("SELECT * FROM (", n) + "SELECT 1 X FROM DUAL" + times(")", n);
                         }};
const Shape kInSubqueries{"IN subqueries", [](int n) {
                              return times("SELECT 1 FROM DUAL WHERE 1 IN (", n) + "SELECT 1 FROM DUAL" +
                                     times(")", n);
                          }};
const Shape kCase{"CASE", [](int n) {
                      return "SELECT " + times("CASE WHEN 1 = 1 THEN ", n) + "1" + times(" END", n) +
                             " FROM DUAL";
                  }};
const Shape kPlus{"a + chain", [](int n) { return "SELECT 1" + times(" + 1", n) + " FROM DUAL"; }};
const Shape kUnion{"a UNION ALL chain",
                   [](int n) { return "SELECT 1 FROM DUAL" + times(" UNION ALL SELECT 1 FROM DUAL", n); }};
const Shape kJoins{"a join chain",
                   [](int n) { return "SELECT 1 FROM DUAL D0" + times(" CROSS JOIN DUAL", n); }};
const Shape kFromParens{"parenthesized FROM",
                        [](int n) { return "SELECT 1 FROM " + times("(", n) + "DUAL" + times(")", n); }};

class Nesting : public SampleFixture
{
protected:
    // The rows of `sql` with each of `binds` it names set.
    QStringList boundRows(const QString& sql, std::initializer_list<std::pair<const char*, int>> binds)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(sql);
        for (const auto& [name, value] : binds)
            if (TqzParam* p = query.findParam(QLatin1String(name)))
                p->setAsInteger(value);
        try {
            query.open();
        } catch (const EDatabaseError& x) {
            ADD_FAILURE() << sql.left(60).toStdString() << x.what();
            return QStringList();
        }
        return rowsOf(query);
    }
};

} // namespace

// Each of these overflowed the stack and ended the process.
TEST_F(Nesting, TooDeepIsRefusedWithOra03095)
{
    const struct
    {
        Shape shape;
        int levels;
    } cases[] = {
        {kParens, 8000},     {kNot, 100000},       {kMinus, 100000},      {kSubqueries, 5000},
        {kFunctions, 20000}, {kInlineViews, 5000}, {kInSubqueries, 5000}, {kCase, 20000},
        {kPlus, 100000},     {kUnion, 20000},      {kJoins, 20000},       {kFromParens, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape.name);
        EXPECT_TRUE(error(c.shape.sql(c.levels)).startsWith(kTooDeep));
    }
    // The session goes on.
    EXPECT_EQ(rows("SELECT 1 FROM DUAL"), QStringList{"1"});
}

TEST_F(Nesting, TooDeepInDmlIsRefused)
{
    exec("CREATE TABLE T (N NUMBER)");
    const QString deep = times("(", 8000) + "1" + times(")", 8000);
    EXPECT_TRUE(error("INSERT INTO T VALUES (" + deep + ")").startsWith(kTooDeep));
    EXPECT_TRUE(error("UPDATE T SET N = " + deep).startsWith(kTooDeep));
    EXPECT_TRUE(error("DELETE FROM T WHERE " + times("NOT ", 100000) + "N = 1").startsWith(kTooDeep));
    EXPECT_EQ(exec("INSERT INTO T VALUES (1)"), 1);
}

// The deepest statement the parser takes goes on through the translator: whatever SQLite
// then says of it, the answer is an error or a result, never a crash.
TEST_F(Nesting, TheLimitItselfIsSafe)
{
    for (const Shape& shape : {kParens, kNot, kMinus, kFunctions, kCase, kPlus}) {
        SCOPED_TRACE(shape.name);
        // The statement, its query block, the levels, and at most two more below them.
        const int levels = sample::kMaxNestingDepth - 4;
        EXPECT_FALSE(error(shape.sql(levels)).startsWith(kTooDeep));
        EXPECT_TRUE(error(shape.sql(levels + 4)).startsWith(kTooDeep));
    }
    for (const Shape& shape : {kSubqueries, kInlineViews, kInSubqueries}) {
        SCOPED_TRACE(shape.name);
        // Two levels of the tree per subquery.
        const int levels = sample::kMaxNestingDepth / 2 - 2;
        EXPECT_FALSE(error(shape.sql(levels)).startsWith(kTooDeep));
        EXPECT_TRUE(error(shape.sql(levels + 4)).startsWith(kTooDeep));
    }
}

// Inline views nested deeper than SQLite's own parser takes them run, in every place a query
// stands; what SQLite still cannot take is refused with ORA-03095, never an internal error.
TEST_F(Nesting, DeepInlineViewsRun)
{
    exec("CREATE TABLE T (N NUMBER)");
    const Shape aliased{"aliased inline views", [](int n) {
                            return times("SELECT V.X FROM (", n) + "SELECT 1 X FROM DUAL" + times(") V", n);
                        }};
    const Shape joined{"inline views joined at each level", [](int n) {
                           return times("SELECT A.X + B.Y X FROM (", n) + "SELECT 0 X FROM DUAL" +
                                  times(") A CROSS JOIN (SELECT 1 Y FROM DUAL) B", n);
                       }};
    const Shape named{"in a named query",
                      [](int n) { return "WITH W AS (" + kInlineViews.sql(n) + ") SELECT X FROM W"; }};
    const Shape scalar{"in a scalar subquery", [](int n) {
                           return "SELECT D.DUMMY, (" + times("SELECT X FROM (", n) +
                                  "SELECT D.DUMMY X FROM DUAL" + times(")", n) + ") FROM DUAL D";
                       }};
    const Shape ordered{"ordered and cut by ROWNUM", [](int n) {
                            return times("SELECT X FROM (", n) +
                                   "SELECT LEVEL X FROM DUAL CONNECT BY LEVEL <= 5 ORDER BY 1 DESC" +
                                   times(")", n) + " WHERE ROWNUM <= 2";
                        }};
    const Shape unions{"in branches of a UNION ALL",
                       [](int n) { return kInlineViews.sql(n) + " UNION ALL " + kInlineViews.sql(n / 2); }};
    const Shape inView{"with a WITH clause halfway", [](int n) {
                           return times("SELECT X FROM (", n / 2) + "WITH W AS (SELECT 1 X FROM DUAL) " +
                                  times("SELECT X FROM (", n / 2) + "SELECT X FROM W" + times(")", n);
                       }};
    struct Case
    {
        const Shape& shape;
        std::function<QStringList(int)> rows;
    };
    const Case cases[] = {
        {kInlineViews, [](int) { return QStringList{"1"}; }},
        {aliased, [](int) { return QStringList{"1"}; }},
        {joined, [](int n) { return QStringList{QString::number(n)}; }},
        {named, [](int) { return QStringList{"1"}; }},
        {scalar, [](int) { return QStringList{"X|X"}; }},
        {ordered,
         [](int) {
             return QStringList{"5", "4"};
         }},
        {unions,
         [](int) {
             return QStringList{"1", "1"};
         }},
        {inView, [](int) { return QStringList{"1"}; }},
    };
    // Two levels of the tree per inline view, each run whatever SQLite takes in one statement.
    for (const int depth : {40, 100, 200}) {
        const bool runs = 2 * depth < sample::kMaxNestingDepth;
        for (const Case& c : cases) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2 deep").arg(QLatin1String(c.shape.name)).arg(depth).toStdString());
            if (runs)
                EXPECT_EQ(rows(c.shape.sql(depth)), c.rows(depth));
            else
                EXPECT_TRUE(error(c.shape.sql(depth)).startsWith(kTooDeep))
                    << error(c.shape.sql(depth)).toStdString();
        }
        SCOPED_TRACE(depth);
        if (!runs) {
            EXPECT_TRUE(error("INSERT INTO T " + aliased.sql(depth)).startsWith(kTooDeep));
            EXPECT_TRUE(error("CREATE OR REPLACE VIEW DEEP AS " + aliased.sql(depth)).startsWith(kTooDeep));
            continue;
        }
        exec("INSERT INTO T " + aliased.sql(depth));
        EXPECT_EQ(exec("UPDATE T SET N = (" + joined.sql(depth) + ")"), 1);
        EXPECT_EQ(rows("SELECT N FROM T"), QStringList{QString::number(depth)});
        exec("DELETE FROM T");
        exec("CREATE OR REPLACE VIEW DEEP AS " + aliased.sql(depth));
        EXPECT_EQ(rows("SELECT X FROM DEEP"), QStringList{"1"});
    }
}

// Subqueries nested deeper than SQLite's parser takes in one statement run, correlated to
// levels far above too, and answer as the same shape a few levels deep does.
TEST_F(Nesting, DeepSubqueriesRun)
{
    exec("CREATE TABLE T (ID NUMBER, N NUMBER)");
    exec("CREATE TABLE U (ID NUMBER, M NUMBER)");
    for (const char* row : {"1, 10", "2, 20", "3, NULL", "4, 40", "5, 50"})
        exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QLatin1String(row)));
    for (const char* row : {"1, 10", "2, 99", "4, 40", "5, NULL"})
        exec(QStringLiteral("INSERT INTO U VALUES (%1)").arg(QLatin1String(row)));
    // Level k reads T Tk (%1), joined to the level above it (%2) by ID.
    const auto levels = [](int n, const char* outer, const char* inner, const char* innermost,
                           const char* end) {
        const auto level = [](const char* text, int k) {
            return QString::fromLatin1(text)
                .replace(QLatin1String("%1"), QString::number(k))
                .replace(QLatin1String("%2"), QString::number(k - 1));
        };
        QString sql;
        for (int k = 1; k < n; ++k)
            sql += level(outer, k);
        sql += level(innermost, n);
        for (int k = n - 1; k >= 1; --k)
            sql += level(inner, k);
        return sql + QLatin1String(end);
    };
    const Shape correlatedScalar{"correlated scalar subqueries", [&](int n) {
                                     return "SELECT T0.ID, " +
                                            levels(n, "(SELECT ", " FROM T T%1 WHERE T%1.ID = T%2.ID)",
                                                   "(SELECT T%1.N + T0.ID FROM T T%1 WHERE T%1.ID = T%2.ID)",
                                                   " FROM T T0 ORDER BY T0.ID");
                                 }};
    const Shape correlatedIn{
        "correlated IN subqueries", [&](int n) {
            return "SELECT T0.ID FROM T T0 WHERE T0.N IN " +
                   levels(n, "(SELECT T%1.N FROM T T%1 WHERE T%1.ID = T%2.ID AND T%1.N IN ", ")",
                          "(SELECT M FROM U WHERE U.ID = T%2.ID AND U.M = T0.N)", " ORDER BY 1");
        }};
    const Shape exists{"EXISTS", [&](int n) {
                           return "SELECT T0.ID FROM T T0 WHERE " +
                                  levels(n, "EXISTS (SELECT 1 FROM T T%1 WHERE T%1.ID = T%2.ID AND ", ")",
                                         "EXISTS (SELECT 1 FROM U WHERE U.ID = T%2.ID AND U.M = T0.N)",
                                         " ORDER BY 1");
                       }};
    const Shape notIn{
        "NOT IN over a NULL", [&](int n) {
            return "SELECT COUNT(*) FROM T S WHERE S.ID NOT IN (SELECT T0.N FROM T T0 WHERE T0.ID IN " +
                   levels(n, "(SELECT T%1.ID FROM T T%1 WHERE T%1.ID IN ", ")", "(SELECT T%1.ID FROM T T%1)",
                          ")");
        }};
    const Shape bound{"with a bind at the bottom", [](int n) {
                          return times("SELECT (", n) + "SELECT :B + ID FROM T WHERE ID = 2" +
                                 times(") FROM DUAL", n);
                      }};
    const Shape inSelectList{"IN in the select list", [](int n) {
                                 return "SELECT ID, CASE WHEN N IN " +
                                        times("(SELECT N FROM T WHERE N IN ", n) + "(SELECT M FROM U)" +
                                        times(")", n) + " THEN 'y' ELSE 'n' END FROM T ORDER BY ID";
                             }};
    const struct
    {
        const Shape& shape;
        QStringList rows;
    } cases[] = {
        {kSubqueries, {"1"}},
        {kInSubqueries, {"1"}},
        {correlatedScalar, {"1|11", "2|22", "3|<null>", "4|44", "5|55"}},
        {correlatedIn, {"1", "4"}},
        {exists, {"1", "4"}},
        {notIn, {"0"}},
        {bound, {"102"}},
        {inSelectList, {"1|y", "2|n", "3|n", "4|y", "5|n"}},
    };
    for (const auto& c : cases) {
        for (const int depth : {3, 40, 100}) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2 deep").arg(QLatin1String(c.shape.name)).arg(depth).toStdString());
            EXPECT_EQ(boundRows(c.shape.sql(depth), {{"B", 100}}), c.rows);
        }
    }
    // An error deep inside is the statement's error.
    EXPECT_TRUE(error(times("SELECT (", 60) + "SELECT ID FROM T" + times(") FROM DUAL", 60))
                    .startsWith("ORA-01427: single-row subquery returns more than one row"));
    // A deep MERGE reads its rows first, then writes them.
    EXPECT_EQ(exec("MERGE INTO T USING U ON (T.ID = U.ID) WHEN MATCHED THEN UPDATE SET N = 0 WHERE T.ID IN " +
                   times("(SELECT ID FROM T WHERE ID IN ", 60) + "(SELECT ID FROM U)" + times(")", 60)),
              4);
    EXPECT_EQ(rows("SELECT ID FROM T WHERE N = 0 ORDER BY ID"), (QStringList{"1", "2", "4", "5"}));
}

// Function calls nested deeper than SQLite's parser takes in one statement run, with column
// references and binds at every level, wherever an expression stands.
TEST_F(Nesting, DeepFunctionCallsRun)
{
    exec("CREATE TABLE T (ID NUMBER, N NUMBER, S VARCHAR2(40))");
    exec("INSERT INTO T VALUES (1, 5, 'a')");
    exec("INSERT INTO T VALUES (2, NULL, 'b')");
    exec("INSERT INTO T VALUES (3, 7, NULL)");
    // Each NVL level adds ID (":B" where the sum is still NULL); ABS levels keep the value.
    const auto deep = [](int levels, const QString& inner) {
        QString e = inner;
        for (int level = 1; level <= levels; ++level)
            e = level % 2 ? QStringLiteral("NVL(%1 + ID, :B)").arg(e) : QStringLiteral("ABS(%1)").arg(e);
        return e;
    };
    const int b = 100;
    // The value for a row of ID `id` and N `n` (NULL: -1).
    const auto value = [&](int levels, int id, int n) {
        const int adds = (levels + 1) / 2;
        return n >= 0 ? n + adds * id : b + (adds - 1) * id;
    };
    const auto bound = [&](const QString& sql) { return boundRows(sql, {{"B", b}}); };
    const auto boundExec = [&](const QString& sql) {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(sql);
        query.paramByName(QStringLiteral("B")).setAsInteger(b);
        try {
            query.execSQL();
        } catch (const EDatabaseError& x) {
            ADD_FAILURE() << sql.left(60).toStdString() << x.what();
            return qint64(-1);
        }
        return query.rowsAffected();
    };
    for (const int levels : {40, 100, 200, 500}) {
        SCOPED_TRACE(levels);
        const QString e = deep(levels, QStringLiteral("N"));
        const QString v1 = QString::number(value(levels, 1, 5)), v2 = QString::number(value(levels, 2, -1)),
                      v3 = QString::number(value(levels, 3, 7));
        EXPECT_EQ(bound("SELECT ID, " + e + " FROM T ORDER BY ID"),
                  (QStringList{"1|" + v1, "2|" + v2, "3|" + v3}));
        EXPECT_EQ(bound("SELECT ID FROM T WHERE " + e + " = " + v2), QStringList{"2"});
        const QStringList byValue = value(levels, 2, -1) > value(levels, 3, 7) ? QStringList{"2", "3", "1"}
                                                                               : QStringList{"3", "2", "1"};
        EXPECT_EQ(bound("SELECT ID FROM T ORDER BY " + e + " DESC"), byValue);
        EXPECT_EQ(boundExec("UPDATE T SET S = TO_CHAR(" + e + ") WHERE ID = 3"), 1);
        EXPECT_EQ(rows("SELECT S FROM T WHERE ID = 3"), QStringList{v3});
        // No columns in VALUES: ID is a bind there too.
        QString values = e;
        values.replace(QLatin1String("N + ID"), QLatin1String("NULL + :B"))
            .replace(QLatin1String("+ ID"), QLatin1String("+ 1"));
        EXPECT_EQ(boundExec("INSERT INTO T (ID, N) VALUES (4, " + values + ")"), 1);
        EXPECT_EQ(rows("SELECT N FROM T WHERE ID = 4"),
                  QStringList{QString::number(b + (levels + 1) / 2 - 1)});
        exec("DELETE FROM T WHERE ID = 4");
    }
    // Literals keep their text through the parts, quotes and private use characters too.
    const QString text = QStringLiteral("it's ") + QChar(0xE000) + QChar(0xE001) + QChar(0xF000) +
                         QChar(0xF8FE) + QChar(0xF8FF);
    QString literal = text;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    EXPECT_EQ(rows("SELECT " + times("NVL(", 60) + "'" + literal + "'" + times(", 'x')", 60) + " FROM DUAL"),
              QStringList{text});
    EXPECT_EQ(rows("SELECT ID FROM T WHERE " + times("NVL(", 60) + "S || '" + literal + "'" +
                   times(", 'x')", 60) + " = 'b" + literal + "'"),
              QStringList{"2"});
    // An error deep inside is the statement's error.
    EXPECT_TRUE(
        error("SELECT " + times("NVL(", 60) + "1 / (ID - 1)" + times(", 2)", 60) + " FROM T WHERE ID = 1")
            .startsWith("ORA-01476: divisor is equal to zero"));
}

// Expressions nested deeply around aggregate and window functions: the call stays in the
// statement and its value goes into the cut-out parts.
TEST_F(Nesting, DeepExpressionsAroundAggregatesRun)
{
    exec("CREATE TABLE G (K NUMBER, X NUMBER)");
    exec("INSERT INTO G VALUES (1, 1)");
    exec("INSERT INTO G VALUES (1, 2)");
    exec("INSERT INTO G VALUES (2, NULL)");
    // Each level adds 1; a NULL becomes 0 at the first.
    const auto deep = [](int levels, const QString& inner) {
        QString e = inner;
        for (int level = 0; level < levels; ++level)
            e = QStringLiteral("NVL(%1 + 1, 0)").arg(e);
        return e;
    };
    // The value of `levels` levels around a value (-1: NULL).
    const auto around = [](int levels, int v) { return QString::number(v < 0 ? levels - 1 : v + levels); };
    const auto bound = [&](const QString& sql) { return boundRows(sql, {{"B", 10}, {"C", 20}}); };
    struct Case
    {
        const char* aggregate;
        int first, second; // its value for K = 1 and K = 2 (-1: NULL)
    };
    const Case grouped[] = {
        {"SUM(X)", 3, -1},
        {"COUNT(*)", 2, 1},
        {"MAX(X)", 2, -1},
        {"COUNT(DISTINCT X)", 2, 0},
        // The same text twice, each with a bind of its own.
        {"SUM(X + :B) + SUM(X + :B)", 46, -1},
        {"SUM(X + :B) + SUM(X + :C)", 66, -1},
    };
    for (const int levels : {40, 100, 200}) {
        for (const Case& c : grouped) {
            SCOPED_TRACE(
                QStringLiteral("%1 around %2").arg(levels).arg(QLatin1String(c.aggregate)).toStdString());
            const QString e = deep(levels, QLatin1String(c.aggregate));
            EXPECT_EQ(bound("SELECT K, " + e + " FROM G GROUP BY K ORDER BY K"),
                      (QStringList{"1|" + around(levels, c.first), "2|" + around(levels, c.second)}));
            EXPECT_EQ(bound("SELECT K FROM G GROUP BY K HAVING " + e + " = " + around(levels, c.second)),
                      QStringList{"2"});
        }
        SCOPED_TRACE(levels);
        EXPECT_EQ(
            rows("SELECT K, " + deep(levels, "SUM(X) OVER (PARTITION BY K)") + " FROM G ORDER BY K, X"),
            (QStringList{"1|" + around(levels, 3), "1|" + around(levels, 3), "2|" + around(levels, -1)}));
        EXPECT_EQ(
            rows("SELECT K, " + deep(levels, "SUM(X) OVER (PARTITION BY K ORDER BY X)") +
                 " FROM G ORDER BY K, X"),
            (QStringList{"1|" + around(levels, 1), "1|" + around(levels, 3), "2|" + around(levels, -1)}));
        EXPECT_EQ(rows("SELECT " + deep(levels, "ROW_NUMBER() OVER (ORDER BY K DESC, X)") +
                       " FROM G ORDER BY K, X"),
                  (QStringList{around(levels, 2), around(levels, 3), around(levels, 1)}));
        // Deep expressions in the window itself.
        EXPECT_EQ(rows("SELECT K, X, SUM(X) OVER (PARTITION BY " + deep(levels, "K") + " ORDER BY " +
                       deep(levels, "X") + ") FROM G ORDER BY K, X"),
                  (QStringList{"1|1|1", "1|2|3", "2|<null>|<null>"}));
        EXPECT_EQ(
            rows("SELECT X, ROW_NUMBER() OVER (ORDER BY " + deep(levels, "X") + " DESC) FROM G ORDER BY 2"),
            (QStringList{"2|1", "1|2", "<null>|3"}));
        // The aggregate's own argument deep as well.
        EXPECT_EQ(rows("SELECT K, " + deep(levels, "SUM(" + deep(levels, "X") + ")") +
                       " FROM G GROUP BY K ORDER BY K"),
                  (QStringList{"1|" + QString::number(3 + 3 * levels), "2|" + around(levels, levels - 1)}));
    }
}

// A CHECK condition deeper than SQLite's parser takes is kept on INSERT and UPDATE.
TEST_F(Nesting, DeepCheckConditionsHold)
{
    // N, or 0 for NULL.
    const auto deep = [](const char* inner) { return times("NVL(", 100) + inner + times(", 0)", 100); };
    exec("CREATE TABLE C (N NUMBER CONSTRAINT C_POSITIVE CHECK (" + deep("N") + " > 0))");
    const char* violated = "ORA-02290: check constraint (SCOTT.C_POSITIVE) violated";
    EXPECT_EQ(exec("INSERT INTO C VALUES (5)"), 1);
    for (const char* sql :
         {"INSERT INTO C VALUES (-1)", "INSERT INTO C VALUES (NULL)", "UPDATE C SET N = -5"}) {
        SCOPED_TRACE(sql);
        EXPECT_TRUE(error(sql).startsWith(violated)) << error(sql).toStdString();
    }
    EXPECT_EQ(exec("UPDATE C SET N = 7"), 1);
    EXPECT_EQ(rows("SELECT N FROM C"), QStringList{"7"});
    // Added later, it checks the rows there are.
    EXPECT_TRUE(
        error("ALTER TABLE C ADD CONSTRAINT C_SMALL CHECK (" + deep("N") + " < 5)").startsWith("ORA-02293"));
    exec("ALTER TABLE C ADD CONSTRAINT C_SMALL CHECK (" + deep("N") + " < 10)");
    EXPECT_TRUE(
        error("UPDATE C SET N = 12").startsWith("ORA-02290: check constraint (SCOTT.C_SMALL) violated"));
    EXPECT_EQ(rows("SELECT N FROM C"), QStringList{"7"});
}

// A virtual column's expression deeper than SQLite's parser takes is worked out as its rows
// are read, made by CREATE TABLE and by ALTER TABLE ADD and MODIFY alike.
TEST_F(Nesting, DeepVirtualColumnsRun)
{
    // Each level adds 1; a NULL becomes 0 at the first.
    const auto deep = [](int levels, const QString& inner) {
        QString e = inner;
        for (int level = 0; level < levels; ++level)
            e = QStringLiteral("NVL(%1 + 1, 0)").arg(e);
        return e;
    };
    std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    for (const int levels : {40, 100}) {
        SCOPED_TRACE(levels);
        const QString l = QString::number(levels);
        exec("CREATE TABLE V (N NUMBER, S VARCHAR2(10), D AS (" + deep(levels, "N") + "))");
        exec("INSERT INTO V (N, S) VALUES (1, 'a')");
        exec("INSERT INTO V (N, S) VALUES (NULL, 'bc')");
        EXPECT_EQ(rows("SELECT S, D FROM V ORDER BY S"),
                  (QStringList{"a|" + QString::number(1 + levels), "bc|" + QString::number(levels - 1)}));
        EXPECT_EQ(exec("UPDATE V SET N = 5 WHERE S = 'bc'"), 1);
        EXPECT_EQ(rows("SELECT S FROM V WHERE D = " + QString::number(5 + levels)), QStringList{"bc"});
        exec("CREATE INDEX V_D ON V (D)");
        EXPECT_EQ(rows("SELECT S FROM V WHERE D > " + l + " ORDER BY D"), (QStringList{"a", "bc"}));
        exec("ALTER TABLE V ADD (E AS (" + deep(levels, "LENGTH(S)") + "))");
        EXPECT_EQ(rows("SELECT S, E FROM V ORDER BY S"),
                  (QStringList{"a|" + QString::number(1 + levels), "bc|" + QString::number(2 + levels)}));
        exec("ALTER TABLE V MODIFY (E AS (" + deep(levels, "N * 2") + "))");
        EXPECT_EQ(rows("SELECT S, E FROM V ORDER BY S"),
                  (QStringList{"a|" + QString::number(2 + levels), "bc|" + QString::number(10 + levels)}));
        EXPECT_TRUE(error("UPDATE V SET D = 1").startsWith("ORA-54017"));
        exec("COMMIT");
        EXPECT_EQ(rows(*other, "SELECT S, D, E FROM V ORDER BY S"),
                  (QStringList{"a|" + QString::number(1 + levels) + "|" + QString::number(2 + levels),
                               "bc|" + QString::number(5 + levels) + "|" + QString::number(10 + levels)}));
        exec("DROP TABLE V PURGE");
    }
    // A function SQLite would not take in the column itself goes into no part.
    exec("CREATE FUNCTION F (X NUMBER) RETURN NUMBER DETERMINISTIC IS BEGIN RETURN X; END;");
    const QString refused = error("CREATE TABLE W (N NUMBER, D AS (" + deep(100, "F(N)") + "))");
    EXPECT_TRUE(refused.startsWith("ORA-03095")) << refused.toStdString();
    EXPECT_TRUE(error("SELECT * FROM W").startsWith("ORA-00942"));
}

TEST_F(Nesting, SensibleDepthsStillWork)
{
    EXPECT_EQ(rows(kParens.sql(90)), QStringList{"1"});
    EXPECT_EQ(rows(kNot.sql(40)), QStringList{"1"});
    EXPECT_EQ(rows(kMinus.sql(40)), QStringList{"1"});
    EXPECT_EQ(rows(kSubqueries.sql(10)), QStringList{"1"});
    EXPECT_EQ(rows(kInlineViews.sql(10)), QStringList{"1"});
    EXPECT_EQ(rows(kFunctions.sql(30)), QStringList{"1"});
    EXPECT_EQ(rows("SELECT 'a'" + times(" || 'a'", 99) + " FROM DUAL"), QStringList{times("a", 100)});
    EXPECT_EQ(error(kUnion.sql(10)), QString());
}

// A chain of set operators is long, not deep: hundreds of blocks run, past SQLite's own
// limit of 500 terms in one compound, and the operators still apply left to right.
TEST_F(Nesting, LongSetOperatorChainsWork)
{
    const auto chain = [](int blocks, const char* op) {
        QStringList parts;
        for (int i = 1; i <= blocks; ++i)
            parts << QStringLiteral("SELECT %1 N FROM DUAL WHERE 1 = 1").arg(i);
        return parts.join(QLatin1String(" ") + QLatin1String(op) + QLatin1String(" "));
    };
    const struct
    {
        QString sql;
        QStringList rows;
    } cases[] = {
        {"SELECT COUNT(*), SUM(N) FROM (" + chain(21, "UNION ALL") + ")", {"21|231"}},
        {"SELECT COUNT(*), SUM(N) FROM (" + chain(300, "UNION ALL") + ")", {"300|45150"}},
        {"SELECT COUNT(*), SUM(N) FROM (" + chain(1300, "UNION") + ")", {"1300|845650"}},
        {chain(30, "UNION ALL") + " ORDER BY 1 DESC FETCH FIRST 2 ROWS ONLY", {"30", "29"}},
        {"SELECT N FROM (" + chain(12, "UNION ALL") + " MINUS SELECT 3 FROM DUAL) WHERE N < 5 ORDER BY N",
         {"1", "2", "4"}},
        // Left to right: (1 UNION 2) MINUS 1, then UNION ALL 2.
        {"SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL MINUS SELECT 1 FROM DUAL UNION ALL SELECT 2 FROM DUAL",
         {"2", "2"}},
        // Parentheses on the right keep their own order.
        {"SELECT 1 FROM DUAL UNION ALL (SELECT 1 FROM DUAL UNION SELECT 1 FROM DUAL)", {"1", "1"}},
        {"SELECT 1 FROM DUAL MINUS (SELECT 2 FROM DUAL MINUS SELECT 1 FROM DUAL)", {"1"}},
        {"(SELECT 1 FROM DUAL UNION ALL SELECT 1 FROM DUAL) UNION ALL SELECT 1 FROM DUAL", {"1", "1", "1"}},
        {"(SELECT 2 FROM DUAL UNION ALL SELECT 1 FROM DUAL ORDER BY 1) UNION ALL SELECT 3 FROM DUAL",
         {"1", "2", "3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql.left(120).toStdString());
        EXPECT_EQ(rows(c.sql), c.rows);
    }
    // A branch that does not match is named at its own place in the chain.
    EXPECT_TRUE(error(chain(40, "UNION ALL") + " UNION ALL SELECT 'x' FROM DUAL").startsWith("ORA-01790"));
    EXPECT_TRUE(error(chain(40, "UNION ALL") + " UNION ALL SELECT 1, 2 FROM DUAL").startsWith("ORA-01789"));
}

// Long lists of conditions are long, not deep. (SQLite's own limit of 1000 levels stops the
// top-level AND list of a WHERE clause, which goes to SQLite as one flat list, near 1000.)
TEST_F(Nesting, LongConditionListsWork)
{
    exec("CREATE TABLE T (N NUMBER)");
    exec("INSERT INTO T VALUES (7)");
    exec("INSERT INTO T VALUES (1200)");
    QStringList ors, ands;
    for (int i = 0; i < 500; ++i) {
        ors << QStringLiteral("N = %1").arg(i);
        ands << QStringLiteral("N <> %1").arg(i + 1000);
    }
    EXPECT_EQ(rows("SELECT N FROM T WHERE " + ors.join(" OR ")), QStringList{"7"});
    EXPECT_EQ(rows("SELECT N FROM T WHERE " + ands.join(" AND ")), QStringList{"7"});
    EXPECT_EQ(rows("SELECT N FROM T WHERE (" + ors.join(" OR ") + ") AND (" + ands.join(" AND ") + ")"),
              QStringList{"7"});
    EXPECT_EQ(rows("SELECT CASE WHEN " + ands.join(" AND ") + " THEN 'y' ELSE 'n' END FROM T ORDER BY N"),
              (QStringList{"y", "n"}));
    // An operand that is not a condition is still refused where it stands.
    EXPECT_TRUE(error("SELECT N FROM T WHERE N = 1 OR 2 OR N = 3").startsWith("ORA-00920"));
}

// LIKE walked its pattern recursively, one level per "%", and tried every split of the text
// for each: a long pattern overflowed the stack and a short one could take hours.
TEST_F(Nesting, LikePatternsWithManyWildcards)
{
    const struct
    {
        const char* text;
        const char* pattern;
        const char* matches;
    } cases[] = {
        {"abc", "a%c", "1"},
        {"abc", "%b%", "1"},
        {"abc", "a_c", "1"},
        {"ab", "a_c", "0"},
        {"aXbXc", "%X%X%", "1"},
        {"mississippi", "%iss%ipp%", "1"},
        {"mississippi", "%iss%ipx%", "0"},
        {"abab", "%ab", "1"},
        {"aab", "%a_b", "1"},
        {"abcabd", "%ab_", "1"},
        {"abcabd", "%abc", "0"},
        {"xyz", "x%%z", "1"},
        {"xyz", "%%%", "1"},
        {"xy", "x%y%", "1"},
        {"x", "x_%", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 LIKE %2").arg(c.text, c.pattern).toStdString());
        EXPECT_EQ(rows(QStringLiteral("SELECT CASE WHEN '%1' LIKE '%2' THEN 1 ELSE 0 END FROM DUAL")
                           .arg(c.text, c.pattern)),
                  QStringList{c.matches});
    }
    EXPECT_EQ(rows("SELECT CASE WHEN 'a%b' LIKE 'a\\%b' ESCAPE '\\' THEN 1 ELSE 0 END FROM DUAL"),
              QStringList{"1"});
    EXPECT_EQ(rows("SELECT CASE WHEN 'axb' LIKE 'a\\%b' ESCAPE '\\' THEN 1 ELSE 0 END FROM DUAL"),
              QStringList{"0"});
    EXPECT_EQ(rows("SELECT CASE WHEN 'q_%z' LIKE '%\\_\\%%' ESCAPE '\\' THEN 1 ELSE 0 END FROM DUAL"),
              QStringList{"1"});
    EXPECT_TRUE(error("SELECT 1 FROM DUAL WHERE 'a' LIKE '%a\\' ESCAPE '\\'").startsWith("ORA-01424"));

    // A pattern of 600,000 "%"s.
    const QString text = times("RPAD('a', 30000, 'a') || ", 39) + "RPAD('a', 30000, 'a')";
    const QString pattern = times("RPAD('%a', 30000, '%a') || ", 39) + "RPAD('%a', 30000, '%a')";
    EXPECT_EQ(rows("SELECT 1 FROM DUAL WHERE " + text + " LIKE " + pattern), QStringList{"1"});
    EXPECT_EQ(rows("SELECT 1 FROM DUAL WHERE RPAD('a', 40, 'a') LIKE '%a%a%a%a%a%a%a%a%a%a%b'"),
              QStringList{});
}

// A view is expanded below the statement that reads it, so the levels of views over views
// add up: each alone is shallow, together they are not.
TEST_F(Nesting, ViewsOverViewsAddUp)
{
    // Two levels per inline view: three eighths of the limit per view and a few more.
    auto over = [](const QString& view) {
        const int views = sample::kMaxNestingDepth * 3 / 16;
        return times("SELECT X FROM (", views) + "SELECT X FROM " + view + times(")", views);
    };
    exec("CREATE VIEW V0 AS SELECT 1 X FROM DUAL");
    exec("CREATE VIEW V1 AS " + over("V0"));
    exec("CREATE VIEW V2 AS " + over("V1"));
    EXPECT_EQ(rows("SELECT X FROM V1"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT X FROM V2"), QStringList{"1"});
    EXPECT_TRUE(error(over("V2")).startsWith(kTooDeep));
    EXPECT_EQ(rows("SELECT X FROM V1"), QStringList{"1"});
}
