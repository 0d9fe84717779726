/*
 * Checks the SQL statement parser, the comment stripper and the name/alias list that the parser
 * fills. Parser cases go through parse(), which calls ParseSQLStatement, catches its error and
 * turns the collected lists into strings with dump(), so expected values can be written as plain
 * text. The message argument also picks the mode: kStrict selects strict parsing, an empty string
 * the tolerant one, and a raised error is expected to carry the same text back. Stripper and list
 * tests call their subjects directly. The last test feeds pseudo-random token text to the parser
 * and the stripper and checks only rules that must hold for every input.
 */
#include "sqltext/qzparse.h"

#include "sqltext_testutil.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Used both as the switch to strict mode and as the expected error text, so a test can tell that
// the parser hands back the caller's own message and not one it made up.
const QString kStrict = QStringLiteral("この SQL は、SQLビルダ上に表示する事は出来ません。");

// (name, alias) pairs as "name|alias", one after the other separated by "; ".
QString dump(const TqzParseList& list)
{
    // The bar is written even when a part is missing: a table without an alias gives "t|", and an
    // INSERT value without a column name gives "|1".
    QStringList pairs;
    for (int i = 0; i < list.Count(); ++i)
        pairs << list.GetObjectName(i) + u'|' + list.GetAlias(i);
    // An empty list gives an empty string, while a pair with two empty parts would still show as
    // "|", so the two cannot be confused in an expected value.
    return pairs.join(QStringLiteral("; "));
}

QString dump(const QStringList& list)
{
    // The separator makes word boundaries visible: "TO_DATE; ('x')" is two words, "TO_DATE('x')"
    // would be one. A word may hold blanks and commas itself.
    return list.join(QStringLiteral("; "));
}

// Snapshot of one parser call with the lists already flattened to text. The message is only
// meaningful when raised is true.
struct Parsed
{
    // Stays sqltNone when the parser throws, because the assignment from its return value then
    // never takes place.
    TqzSQLType kind = sqltNone;
    QString select, tables, order, where, group, having, view;
    bool raised = false;
    QString message;
};

// Runs one statement in the chosen mode and never lets an ESQLParseError out, so a test can look
// at the error and at the lists side by side.
Parsed parse(const QString& sql, bool strict)
{
    TqzParseList select, tables, order;
    QStringList where, group, having;
    Parsed r;
    // A value that no test expects, so an empty view in the result proves that the parser cleared
    // the argument itself, also for statements that create no view.
    r.view = QStringLiteral("stale");
    try {
        // The lists and the view name are filled through references, so whatever was stored before
        // a throw is still there afterwards.
        r.kind = ParseSQLStatement(sql, select, tables, order, where, group, having,
                                   strict ? kStrict : QString(), r.view);
    } catch (const ESQLParseError& e) {
        // Only this error type counts as an expected refusal. An unrelated exception leaves
        // parse() and makes the running test fail.
        r.raised = true;
        r.message = e.message();
    }
    // Done after the catch and not inside the try, so that the lists are reported for a failed
    // parse as well.
    r.select = dump(select);
    r.tables = dump(tables);
    r.order = dump(order);
    r.where = dump(where);
    r.group = dump(group);
    r.having = dump(having);
    return r;
}

// Each row runs in strict mode and lists every output, the empty ones too, so text that ends up in
// the wrong list fails the row on both sides.
TEST(ParseSQLStatement, CollectsTheListsOfEachStatementKind)
{
    const struct
    {
        const char* sql;
        // The kind of the statement that was really read: EXPLAIN PLAN FOR SELECT counts as
        // sqltSelect, CREATE VIEW stays sqltCreateView although its SELECT fills the lists, and
        // COMMIT gives sqltNone.
        TqzSQLType kind;
        // Also carries the assignments of other statements. INSERT pairs column and value by
        // position, so (a, b) VALUES (1, 'x') gives "a|1; b|'x'"; UPDATE pairs column and
        // expression, as in "sal|sal * 2".
        const char* select;
        const char* tables;
        // The alias half holds the sort direction as written: "QTY DESC, a.n" gives "QTY|DESC;
        // a.n|", with nothing filled in when no direction is given.
        const char* order;
        // A flat list of words, not a tree. Operators split words even without blanks, so y<>2
        // gives "y; <>; 2", while a parenthesis with its content stays one word, as in "x; IN; (1,
        // 2)".
        const char* where;
        const char* group;
        // Split like the WHERE words, so COUNT(*) becomes "COUNT; (*)" here, whereas the select
        // list keeps it in one piece as "COUNT(*)".
        const char* having;
        const char* view;
    } cases[] = {
        {"SELECT a.col1 c1, b.col2 FROM emp a, dept b WHERE a.deptno = b.deptno ORDER BY c1 DESC", sqltSelect,
         "a.col1|c1; b.col2|", "emp|a; dept|b", "c1|DESC", "a.deptno; =; b.deptno", "", "", ""},
        {"SELECT COUNT(*) FROM t", sqltSelect, "COUNT(*)|", "t|", "", "", "", "", ""},
        {"SELECT NVL(a,0) x FROM t", sqltSelect, "NVL(a,0)|x", "t|", "", "", "", "", ""},
        {"INSERT INTO t (a, b) VALUES (1, 'x')", sqltInsert, "a|1; b|'x'", "t|", "", "", "", "", ""},
        {"INSERT INTO t VALUES (1, 2)", sqltInsert, "|1; |2", "t|", "", "", "", "", ""},
        {"UPDATE emp SET sal = sal * 2, comm = 0 WHERE empno = 1", sqltUpdate, "sal|sal * 2; comm|0", "emp|",
         "", "empno; =; 1", "", "", ""},
        {"DELETE FROM emp e WHERE e.x = 1", sqltDelete, "", "emp|e", "", "e.x; =; 1", "", "", ""},
        {"CREATE VIEW v AS SELECT a FROM t", sqltCreateView, "a|", "t|", "", "", "", "", "v"},
        {"SELECT * FROM a LEFT JOIN b ON a.k = b.k", sqltSelect, "*|", "a|; b|", "", "a.k; =; b.k", "", "",
         ""},
        // A second join after the first ON condition is read as condition words.
        {"SELECT * FROM a JOIN b ON a.k = b.k JOIN c ON c.k = a.k", sqltSelect, "*|", "a|; b|", "",
         "a.k; =; b.k; JOIN; c; ON; c.k; =; a.k", "", "", ""},
        {"SELECT a FROM t WHERE x IN (1, 2)", sqltSelect, "a|", "t|", "", "x; IN; (1, 2)", "", "", ""},
        {"SELECT d, COUNT(*) FROM t GROUP BY d, e HAVING COUNT(*) > 1 ORDER BY d", sqltSelect,
         "d|; COUNT(*)|", "t|", "d|", "", "d; e", "COUNT; (*); >; 1", ""},
        {"SELECT a FROM t WHERE x >= 'it''s' AND y<>2", sqltSelect, "a|", "t|", "",
         "x; >=; 'it''s'; AND; y; <>; 2", "", "", ""},
        // A literal is one word however it is quoted; a comment separates words like a blank.
        {"SELECT a FROM t WHERE x = q'[it's]' AND y = N'O''Neil' /* don't */ AND z = \"A\"\"B\"", sqltSelect,
         "a|", "t|", "", "x; =; q'[it's]'; AND; y; =; N'O''Neil'; AND; z; =; \"A\"\"B\"", "", "", ""},
        {"SELECT a FROM t WHERE t.k = u.k(+)", sqltSelect, "a|", "t|", "", "t.k; =; u.k; (+)", "", "", ""},
        {"COMMIT", sqltNone, "", "", "", "", "", "", ""},
        {"", sqltNone, "", "", "", "", "", "", ""},
        {"EXPLAIN PLAN FOR SELECT a FROM t", sqltSelect, "a|", "t|", "", "", "", "", ""},
        // Names, aliases and words keep their case and quotes.
        {"select \"Mixed Col\" x from \"My Tab\" m", sqltSelect, "\"Mixed Col\"|x", "\"My Tab\"|m", "", "",
         "", "", ""},
        // A quoted table name without an alias keeps its blanks.
        {"SELECT a FROM \"a b\" WHERE x = 1", sqltSelect, "a|", "\"a b\"|", "", "x; =; 1", "", "", ""},
        {"SELECT a FROM s.\"big tbl\", \"c d\" e", sqltSelect, "a|", "s.\"big tbl\"|; \"c d\"|e", "", "", "",
         "", ""},
        {"SELECT a FROM t\n/\nSELECT b FROM u", sqltSelect, "a|", "t|", "", "", "", "", ""},
        // Blanks and line breaks before a comma keep the alias in front of them.
        {"SELECT SUM(b.q) QTY\n      ,(b.p) \n  FROM t a\n      ,u b\n ORDER BY QTY DESC\n         ,a.n",
         sqltSelect, "SUM(b.q)|QTY; (b.p)|", "t|a; u|b", "QTY|DESC; a.n|", "", "", "", ""},
    };
    // One row has a line with a lone slash between two SELECTs and expects only the first one's
    // column and table: the slash ends the statement in this mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const Parsed r = parse(QString::fromUtf8(c.sql), true);
        EXPECT_FALSE(r.raised);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.select, QString::fromUtf8(c.select));
        EXPECT_EQ(r.tables, QString::fromUtf8(c.tables));
        EXPECT_EQ(r.order, QString::fromUtf8(c.order));
        EXPECT_EQ(r.where, QString::fromUtf8(c.where));
        EXPECT_EQ(r.group, QString::fromUtf8(c.group));
        EXPECT_EQ(r.having, QString::fromUtf8(c.having));
        EXPECT_EQ(r.view, QString::fromUtf8(c.view));
    }
}

// Every text is parsed in both modes, since what is refused may depend on the mode. A column list
// and a VALUES list of different length are refused whichever of the two is longer.
TEST(ParseSQLStatement, RaisesTheCallersMessageOnWhatItCannotTake)
{
    const struct
    {
        const char* sql;
        bool strictRaises;
        // Differs from strict in one row, the unclosed "SELECT (a FROM t", which tolerant mode
        // accepts. An unclosed quote or a closing parenthesis without an opening one is an error
        // in both.
        bool tolerantRaises;
    } cases[] = {
        {"SELECT a FROM t UNION SELECT b FROM u", true, true},
        {"SELECT a FROM t FOR UPDATE", true, true},
        {"SELECT 'abc FROM t", true, true},
        {"SELECT (a FROM t", true, false},
        {"SELECT a) FROM t", true, true},
        {"SELECT a FROM t WHERE x IN (1, 2)", false, false},
        {"SELECT a FROM t WHERE x = 1, y = 2", true, true},
        {"SELECT a WHERE x = 1", true, true},
        {"SELECT a FROM t ORDER BY a HAVING x > 1", true, true},
        {"INSERT INTO t (a, b) VALUES (1)", true, true},
        {"INSERT INTO t (a) VALUES (1, 2)", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        const Parsed strict = parse(QString::fromUtf8(c.sql), true);
        EXPECT_EQ(strict.raised, c.strictRaises);
        // EXPECT_EQ does not stop the test, so without this guard a row that failed to raise would
        // report a second, misleading mismatch on the message.
        if (strict.raised) {
            EXPECT_EQ(strict.message, kStrict);
        }
        const Parsed tolerant = parse(QString::fromUtf8(c.sql), false);
        EXPECT_EQ(tolerant.raised, c.tolerantRaises);
        if (tolerant.raised) {
            // The tolerant call passed an empty message, and the error has to bring back exactly
            // that instead of some default text.
            EXPECT_TRUE(tolerant.message.isEmpty());
        }
    }
}

// Strict mode serves as the reference here: the texts carry no expected lists, and the tolerant
// result only has to equal the strict one.
TEST(ParseSQLStatement, TolerantModeReadsParenthesesLikeStrictMode)
{
    // Commas, blanks and operators inside parentheses belong to the function call in both modes.
    const char* texts[] = {
        "SELECT NVL(a, 0) FROM t",
        "SELECT NVL(a, 0) x, COUNT(*) FROM t WHERE f(x, 0) = 1",
        "SELECT a FROM t WHERE d = TO_DATE('2023-01-01', 'YYYY-MM-DD')",
        "SELECT a FROM t WHERE f(1, 2) = g(b >= 1, 'x, y') AND c IN (1, 2, 3)",
        "UPDATE t SET a = NVL(b, 0), c = DECODE(d, 1, 'x', 'y') WHERE e = f(1, 2)",
        "SELECT ROW_NUMBER() OVER (PARTITION BY a ORDER BY b) rn FROM t GROUP BY SUBSTR(c, 1, 2)",
        "SELECT a FROM t /* it's, (a note) */ WHERE b = MOD(c, 2) -- isn't it\n",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const Parsed strict = parse(QString::fromUtf8(text), true);
        const Parsed tolerant = parse(QString::fromUtf8(text), false);
        EXPECT_FALSE(strict.raised);
        EXPECT_FALSE(tolerant.raised);
        EXPECT_EQ(tolerant.select, strict.select);
        EXPECT_EQ(tolerant.tables, strict.tables);
        EXPECT_EQ(tolerant.where, strict.where);
        EXPECT_EQ(tolerant.group, strict.group);
        EXPECT_EQ(tolerant.order, strict.order);
    }
    // Comparing the modes with each other would miss a mistake common to both, so two results are
    // also pinned to literal values: the call stays whole in the select list but is split from its
    // name in the WHERE words.
    EXPECT_EQ(parse(QStringLiteral("SELECT NVL(a, 0) FROM t"), false).select, QStringLiteral("NVL(a, 0)|"));
    EXPECT_EQ(
        parse(QStringLiteral("SELECT a FROM t WHERE d = TO_DATE('2023-01-01', 'YYYY-MM-DD')"), false).where,
        QStringLiteral("d; =; TO_DATE; ('2023-01-01', 'YYYY-MM-DD')"));
}

TEST(ParseSQLStatement, KeepsWhatWasCollectedBeforeAnError)
{
    // UNION is what raises. The column, table and condition lists gathered up to that word must
    // survive, and the z behind it must not show up in them.
    const Parsed r = parse(QStringLiteral("SELECT a x, b FROM t1, t2 WHERE c = 1 UNION SELECT z"), true);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.select, QStringLiteral("a|x; b|"));
    EXPECT_EQ(r.tables, QStringLiteral("t1|; t2|"));
    EXPECT_EQ(r.where, QStringLiteral("c; =; 1"));
}

TEST(ParseSQLStatement, TolerantModeParsesAnInnerStatementIntoTheSameLists)
{
    // The text breaks off in the middle of a name, "b.", with the parenthesis still open. Both
    // tables must be known even so, the outer one first.
    const Parsed inner =
        parse(QStringLiteral("SELECT * FROM t1 a WHERE a.k IN ( SELECT b.k FROM t2 b WHERE b."), false);
    EXPECT_FALSE(inner.raised);
    EXPECT_EQ(inner.kind, sqltSelect);
    EXPECT_EQ(inner.tables, QStringLiteral("t1|a; t2|b"));

    // Right behind the parenthesis, too, the inner statement is parsed on its own.
    const Parsed joined =
        parse(QStringLiteral("SELECT * FROM t1 a WHERE a.k IN (SELECT b.k FROM t2 b WHERE b."), false);
    EXPECT_FALSE(joined.raised);
    EXPECT_EQ(joined.tables, QStringLiteral("t1|a; t2|b"));
    // The opening parenthesis is a word of its own here, unlike the whole "(1, 2)" of a value
    // list, and the inner "b." does not appear among the outer condition words.
    EXPECT_EQ(joined.where, QStringLiteral("a.k; IN; ("));

    // A closed subquery gives its tables and aliases at its parenthesis, and the scan goes on
    // behind it to the next one.
    const struct
    {
        const char* name;
        const char* text;
        // Tables are expected in text order, outer before inner. In the row with "(q.j = 1))" the
        // plain pair inside the first subquery must not upset the search for its end, or t3 behind
        // it would be lost.
        const char* tables;
    } closed[] = {
        {"closed at once", "SELECT * FROM t1 a WHERE a.k IN (SELECT q. FROM t2 q)", "t1|a; t2|q"},
        {"text behind it", "SELECT * FROM t1 a WHERE a.k IN (SELECT q. FROM t2 q) AND a.j = 1 ORDER BY a.k",
         "t1|a; t2|q"},
        {"two of them",
         "SELECT * FROM t1 a WHERE a.k IN (SELECT q.k FROM t2 q WHERE (q.j = 1)) AND a.j IN "
         "(SELECT r. FROM t3 r)",
         "t1|a; t2|q; t3|r"},
        {"a function call inside", "SELECT * FROM t1 a WHERE a.k IN (SELECT NVL(q.k, 0) FROM t2 q)",
         "t1|a; t2|q"},
        {"nested",
         "SELECT * FROM t1 a WHERE a.k IN (SELECT q.k FROM t2 q WHERE q.j IN (SELECT r.j FROM t3 r))",
         "t1|a; t2|q; t3|r"},
    };
    for (const auto& c : closed) {
        SCOPED_TRACE(c.name);
        const Parsed r = parse(QString::fromUtf8(c.text), false);
        EXPECT_FALSE(r.raised);
        EXPECT_EQ(r.kind, sqltSelect);
        EXPECT_EQ(r.tables, QString::fromUtf8(c.tables));
    }
    // Strict mode still refuses a parenthesis that closes nothing.
    EXPECT_TRUE(parse(QStringLiteral("SELECT a) FROM t"), true).raised);

    // Strict mode does not look inside parentheses at all.
    const Parsed strict =
        parse(QStringLiteral("SELECT * FROM t1 a WHERE a.k IN ( SELECT b.k FROM t2 b )"), true);
    // The same kind of subquery as above is no error in strict mode, but its table t2 stays out of
    // the list.
    EXPECT_FALSE(strict.raised);
    EXPECT_EQ(strict.tables, QStringLiteral("t1|a"));
}

TEST(ParseSQLStatement, TolerantModeWalksALongScriptInOnePass)
{
    // Many statements one after the other: each is parsed into the same lists.
    QString script;
    // arg() replaces both %1 marks with the same number, so i = 5 gives "UPDATE t5 SET a = 1 WHERE
    // k = 5;" within its own BEGIN and END block.
    for (int i = 0; i < 2000; ++i)
        script += QStringLiteral("BEGIN\n  UPDATE t%1 SET a = 1 WHERE k = %1;\nEND;\n").arg(i);
    const Parsed r = parse(script, false);
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(r.kind, sqltUpdate);
    // Checking both ends of the list shows that reading starts with the first block and reaches
    // the last one, t1999, without spelling out 2000 names.
    EXPECT_TRUE(r.tables.startsWith(QStringLiteral("t0|; t1|; t2|")));
    EXPECT_TRUE(r.tables.endsWith(QStringLiteral("t1999|")));
}

TEST(ParseSQLStatement, ViewNameIsEmptiedOnEntry)
{
    const Parsed r = parse(QStringLiteral("SELECT a FROM t"), true);
    // parse() had set the view to "stale" before the call, so this fails if a plain SELECT leaves
    // the argument untouched.
    EXPECT_TRUE(r.view.isEmpty());
    const Parsed quoted = parse(QStringLiteral("CREATE VIEW \"MyView\" AS SELECT a FROM t"), true);
    EXPECT_EQ(quoted.kind, sqltCreateView);
    EXPECT_EQ(quoted.view, QStringLiteral("\"MyView\""));
    EXPECT_EQ(quoted.tables, QStringLiteral("t|"));
}

// ---------------------------------------------------------------------------------------------

TEST(StripSQLComments, RemovesCommentsAndRemarkLinesAtTheEnds)
{
    // Remark and blank lines stand at both ends, and a block comment opens on one line and closes
    // on the next, so six lines shrink to three.
    QStringList lines{QStringLiteral("REM x"),
                      QString(),
                      QStringLiteral("SELECT a -- c"),
                      QStringLiteral("FROM t /* x"),
                      QStringLiteral("y */ WHERE z = ';'"),
                      QStringLiteral("REMARK")};
    // The list is edited in place. Blanks in front of a removed comment stay, hence "SELECT a "
    // with its trailing blank in the expected lines.
    StripSQLComments(lines, false);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("SELECT a "), QStringLiteral("FROM t "),
                                  QStringLiteral(" WHERE z = ';'")}));
}

TEST(StripSQLComments, LineTable)
{
    const struct
    {
        QStringList in;
        // When true, everything from the first unquoted semicolon on is dropped, following lines
        // included: "SELECT 1; SELECT 2" and "SELECT 3" leave "SELECT 1". When false, semicolons
        // stay as they are.
        bool cut;
        QStringList out;
    } cases[] = {
        {{QStringLiteral("SELECT 1; SELECT 2"), QStringLiteral("SELECT 3")},
         true,
         {QStringLiteral("SELECT 1")}},
        {{QStringLiteral("SELECT 1; SELECT 2")}, false, {QStringLiteral("SELECT 1; SELECT 2")}},
        // Quoted text hides comment marks and semicolons.
        {{QStringLiteral("SELECT '--;/*' \"a--b\" FROM t -- x")},
         true,
         {QStringLiteral("SELECT '--;/*' \"a--b\" FROM t ")}},
        {{QStringLiteral("REMOVE x"), QStringLiteral("REM")}, false, {QStringLiteral("REMOVE x")}},
        {{QStringLiteral("\tremark\tsomething"), QStringLiteral("  rem"), QStringLiteral("x"),
          QStringLiteral("REM inside stays"), QString(), QStringLiteral("y"), QStringLiteral("REM")},
         false,
         {QStringLiteral("x"), QStringLiteral("REM inside stays"), QString(), QStringLiteral("y")}},
        {{QStringLiteral("a /* b */ c /* d */ e")}, false, {QStringLiteral("a  c  e")}},
        {{QStringLiteral("a /* b"), QStringLiteral("c"), QStringLiteral("d */ e")},
         false,
         {QStringLiteral("a "), QString(), QStringLiteral(" e")}},
        // A literal that runs over lines: its closing quote is counted once, so the comment
        // after it is still removed.
        {{QStringLiteral("SELECT 'ab"), QStringLiteral("cd' /* x */ FROM t -- y")},
         false,
         {QStringLiteral("SELECT 'ab"), QStringLiteral("cd'  FROM t ")}},
        {{QStringLiteral("  "), QStringLiteral("\t")}, true, {}},
        // A q-quoted literal hides its own quotes: the comment and the semicolon behind it go.
        {{QStringLiteral("SELECT q'[it's]' AS A FROM DUAL -- note")},
         false,
         {QStringLiteral("SELECT q'[it's]' AS A FROM DUAL ")}},
        {{QStringLiteral("SELECT q'{a;b}' AS A FROM DUAL; -- note"), QStringLiteral("SELECT 2 FROM DUAL")},
         true,
         {QStringLiteral("SELECT q'{a;b}' AS A FROM DUAL")}},
        {{QStringLiteral("SELECT 'O''Neil', \"A\"\"B\" -- x"), QStringLiteral("FROM t; y")},
         true,
         {QStringLiteral("SELECT 'O''Neil', \"A\"\"B\" "), QStringLiteral("FROM t")}},
    };
    for (const auto& c : cases) {
        // StripSQLComments changes its argument, and the rows are const, so each one works on a
        // copy. That also leaves the input intact for the failure text.
        QStringList lines = c.in;
        StripSQLComments(lines, c.cut);
        EXPECT_EQ(lines, c.out) << c.in.join(u'|').toStdString();
    }
}

// ---------------------------------------------------------------------------------------------

TEST(TqzParseList, KeepsPairsInInsertionOrderWithDuplicates)
{
    TqzParseList list;
    EXPECT_EQ(list.Add(QStringLiteral("emp"), QStringLiteral("e")), 0);
    EXPECT_EQ(list.Add(QStringLiteral("dept"), QString()), 1);
    EXPECT_EQ(list.Add(QStringLiteral("emp"), QStringLiteral("e")), 2);
    // Pushes dept from index 1 to 2 and the second emp from 2 to 3, which the lookups below rely
    // on.
    list.Insert(1, QStringLiteral("bonus"), QStringLiteral("b"));
    EXPECT_EQ(dump(list), QStringLiteral("emp|e; bonus|b; dept|; emp|e"));
    // The same pair also stands at index 3; the first match wins.
    EXPECT_EQ(list.IndexOf(QStringLiteral("emp"), QStringLiteral("e")), 0);
    // The comparison minds upper and lower case, and -1 means that nothing matched.
    EXPECT_EQ(list.IndexOf(QStringLiteral("EMP"), QStringLiteral("e")), -1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("dept"), QString()), 2);
    list.Delete(0);
    // With the first emp deleted, its duplicate has moved from index 3 to 2 and is now the one
    // found.
    EXPECT_EQ(list.IndexOf(QStringLiteral("emp"), QStringLiteral("e")), 2);
    list.SetObjectName(0, QStringLiteral("x"));
    list.SetAlias(0, QStringLiteral("y"));
    EXPECT_EQ(dump(list), QStringLiteral("x|y; dept|; emp|e"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clearing a filled list gives its storage back as well, not just the items.
    EXPECT_EQ(list.Capacity(), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);

    // Clearing a list without items leaves it as it is.
    list.SetCapacity(10);
    list.Clear();
    EXPECT_EQ(list.Capacity(), 10);
    EXPECT_EQ(list.Add(QStringLiteral("a"), QString()), 0);
}

// Capacity grows by 4 up to 12, by 16 up to 76, and from there by a quarter rounded down: 76 + 19
// = 95, then 95 + 23 = 118.
TEST(TqzParseList, GrowsByFourThenSixteenThenAQuarter)
{
    TqzParseList list;
    QList<int> capacities;
    // 200 items are enough to pass 183 and force the last listed step to 228, and too few to need
    // another one.
    for (int i = 0; i < 200; ++i) {
        list.Add(QString::number(i), QString());
        // Records a capacity only when it differs from the last one, which leaves the sequence of
        // growth steps.
        if (capacities.isEmpty() || capacities.last() != list.Capacity())
            capacities << list.Capacity();
    }
    EXPECT_EQ(capacities, (QList<int>{4, 8, 12, 28, 44, 60, 76, 95, 118, 147, 183, 228}));
    EXPECT_EQ(list.GetObjectName(199), QStringLiteral("199"));

    // A capacity below the count cuts the list: of 200 items the first ten remain, the last of
    // them being "9".
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity(), 10);
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.GetObjectName(9), QStringLiteral("9"));
}

TEST(TqzParseList, IndexOutsideTheListRaisesTheListIndexError)
{
    TqzParseList list;
    list.Add(QStringLiteral("a"), QString());
    // Runs one call and returns the text of the index error, or "no error" if it came back
    // normally, so a missing throw shows up as a plain string mismatch.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const EParseListIndexError& e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    // With one item stored, 1 is the first invalid index. The message ends with the offending
    // index in parentheses, negative ones included.
    EXPECT_EQ(message([&] { list.GetObjectName(1); }),
              QStringLiteral("リストのインデックスが範囲を超えています (1)"));
    EXPECT_EQ(message([&] { list.GetAlias(-1); }),
              QStringLiteral("リストのインデックスが範囲を超えています (-1)"));
    EXPECT_EQ(message([&] { list.SetAlias(5, QString()); }),
              QStringLiteral("リストのインデックスが範囲を超えています (5)"));
    EXPECT_EQ(message([&] { list.Delete(1); }),
              QStringLiteral("リストのインデックスが範囲を超えています (1)"));
    EXPECT_EQ(message([&] { list.Insert(2, QString(), QString()); }),
              QStringLiteral("リストのインデックスが範囲を超えています (2)"));
    // The failed calls, Delete and Insert among them, must have left the list unchanged.
    EXPECT_EQ(list.Count(), 1);
    // For Insert the index may equal the count, which appends; index 2 above was one too far.
    list.Insert(1, QStringLiteral("b"), QString());
    EXPECT_EQ(dump(list), QStringLiteral("a|; b|"));
}

} // namespace

namespace {

TEST(ParseSQLStatement, RandomTextEndsInAResultOrTheCallersError)
{
    // Holds lone quotes, parentheses and comment marks, so many texts are unbalanced. Blanks are
    // entries like the others, so words also run together, and the wide blank and the Japanese
    // character bring in text beyond ASCII.
    static const char* const vocabulary[] = {
        "select", "insert", "update", "delete", "create view", "from", "where", "group",  "order", "by",
        "having", "left",   "right",  "inner",  "outer",       "join", "on",    "set",    "into",  "values",
        "as",     "union",  "for",    "x",      "t.col",       "1",    "(",     ")",      ",",     ";",
        "'",      "\"",     "=",      "<",      ">",           "!",    "--",    "/*",     "*/",    "rem",
        "remark", " ",      " ",      "\t",     "\n",          "\r\n", "\n/\n", "\u3000", "表",
    };
    constexpr std::uint32_t count = sizeof(vocabulary) / sizeof(vocabulary[0]);
    // A fixed seed gives the same texts in every run, so a failure can be repeated.
    std::uint32_t seed = 7;
    const auto next = [&seed] {
        // Unsigned arithmetic wraps at 32 bits by definition. The low bits of such a generator
        // repeat in short cycles, so the lowest eight are shifted out before the value picks a
        // word.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // Lengths cycle from 1 to 50 tokens: round 0 gives 1, round 49 gives 50, round 50 starts
        // again at 1.
        const int tokens = 1 + round % 50;
        for (int i = 0; i < tokens; ++i)
            text += QString::fromUtf8(vocabulary[next() % count]);
        for (const bool strict : {true, false}) {
            const Parsed r = parse(text, strict);
            // Either outcome is fine for random text. What is checked is that an error carries the
            // caller's message and that no other exception type gets out.
            if (r.raised) {
                EXPECT_EQ(r.message, strict ? kStrict : QString()) << text.toStdString();
            }
        }
        for (const bool cut : {true, false}) {
            QStringList lines = text.split(u'\n');
            // Joined without a separator, so only characters inside the lines count and removed
            // lines cannot blur the comparison.
            const qsizetype before = lines.join(QString()).size();
            StripSQLComments(lines, cut);
            EXPECT_LE(lines.join(QString()).size(), before) << text.toStdString();
            // Without quotes every comment mark is gone.
            if (!text.contains(u'\'') && !text.contains(u'"')) {
                for (const QString& line : std::as_const(lines)) {
                    EXPECT_FALSE(line.contains(QStringLiteral("--")) || line.contains(QStringLiteral("/*")))
                        << "[" << line.toStdString() << "] of [" << text.toStdString() << "]";
                }
            }
        }
    }
}

} // namespace
