/*
 * Checks FormatSQL in two ways: against exact expected layouts, and against the rule that the
 * output lexes to the tokens of the input. The table tests go through runCases, which applies both
 * checks to each case. Later tests drop the expected layouts and look only for lost or changed
 * tokens, first in scripts read from disk under each combination that everyOption builds, then in
 * random token sequences grown from a fixed seed, where the plain characters are compared as well.
 * The tests share constants and helpers but no changing state, so their order does not matter.
 */
#include "sqltext/qzformat.h"

#include "sqltext_testutil.h"
#include "tokenstream.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>

namespace {

// Puts CR LF between the rows and none at the end; a last empty row adds one, so {"END;", ""}
// becomes END; with a line break behind it. Expected results built this way also pin down whether
// the output ends with a break.
QString lines(std::initializer_list<const char*> rows)
{
    QStringList list;
    for (const char* row : rows)
        list << QString::fromUtf8(row);
    return list.join(QStringLiteral("\r\n"));
}

// The arguments have an order of their own: comma, AND, keyword alignment, items on one line,
// keyword case, item case. For the two case settings 0 is upper, 1 lower and 2 unchanged, so
// options(0, 0, 0, 0, 1, 2) lowers keywords and leaves items alone. Indent keeps its default of 4.
TqzFormatOption options(int commaPos = 0, int andPos = 0, int reservePos = 0, int itemReturn = 0,
                        int reserveTrans = 0, int itemTrans = 0)
{
    TqzFormatOption o;
    o.CommaPos = commaPos;
    o.AndPos = andPos;
    o.ReservePos = reservePos;
    o.ItemReturn = itemReturn;
    o.ReserveTrans = reserveTrans;
    o.ItemTrans = itemTrans;
    return o;
}

struct Case
{
    const char* name;
    QString in;
    TqzFormatOption opt;
    QString out;
};

// Formatted text lexes to the tokens it was made of.
void expectSameTokens(const QString& in, const QString& out)
{
    EXPECT_EQ(TokenStreamDifference(in, out), QString())
        << "[" << in.toStdString() << "]\n[" << out.toStdString() << "]";
}

// EXPECT lets the remaining cases run after a failure. The token check takes the actual output
// rather than c.out, so an expected text that itself lost a token is caught once the formatter
// matches it.
void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        const QString out = FormatSQL(c.in, c.opt);
        EXPECT_EQ(out, c.out) << c.name;
        expectSameTokens(c.in, out);
    }
}

// Every combination of the layout options, with two indentations.
std::vector<TqzFormatOption> everyOption()
{
    // 2 indentations times 16 switch settings times 9 pairs of case settings make 288 entries.
    // Each bit of bits sets one switch, and trans counts the pairs: 5 gives ReserveTrans 5 % 3 = 2
    // and ItemTrans 5 / 3 = 1.
    std::vector<TqzFormatOption> all;
    for (const int indent : {4, 2}) {
        for (int bits = 0; bits < 16; ++bits) {
            for (int trans = 0; trans < 9; ++trans) {
                TqzFormatOption o;
                o.Indent = indent;
                o.ItemReturn = bits & 1;
                o.ReservePos = (bits >> 1) & 1;
                o.CommaPos = (bits >> 2) & 1;
                o.AndPos = (bits >> 3) & 1;
                o.ReserveTrans = trans % 3;
                o.ItemTrans = trans / 3;
                all.push_back(o);
            }
        }
    }
    return all;
}

const QString kSelect = QStringLiteral("select a, b from t where x = 1 and y = 2 order by a");

// By default the first words of the clauses end in the sixth column, under the T of SELECT, and
// the names behind SELECT, FROM and WHERE start in the eighth. A leading comma stands in the
// seventh, so B lines up under A either way: behind six blanks and a comma, or behind seven
// blanks.
TEST(FormatSQL, QueryUnderEachOption)
{
    // Putting items on one line also keeps the conditions of WHERE together. With keywords
    // unchanged, GROUP BY and ORDER BY still come out in upper case, while from keeps the case it
    // was typed in.
    runCases({
        {"defaults", kSelect, TqzFormatOption(),
         lines({"SELECT A", "      ,B", "  FROM T", " WHERE X = 1", "   AND Y = 2", " ORDER BY A"})},
        {"comma and AND at the line end", kSelect, options(1, 1),
         lines({"SELECT A,", "       B", "  FROM T", " WHERE X = 1 AND", "       Y = 2", " ORDER BY A"})},
        {"keywords left-aligned", kSelect, options(0, 0, 1),
         lines({"SELECT A", "      ,B", "FROM   T", "WHERE  X = 1", "AND    Y = 2", "ORDER BY A"})},
        {"items on one line", kSelect, options(0, 0, 0, 1),
         lines({"SELECT A, B", "  FROM T", " WHERE X = 1 AND Y = 2", " ORDER BY A"})},
        {"keywords lower, items unchanged", QStringLiteral("select a, B from t"), options(0, 0, 0, 0, 1, 2),
         lines({"select a", "      ,B", "  from t"})},
        {"keywords unchanged, items lower", QStringLiteral("Select A, b From T"), options(0, 0, 0, 0, 2, 1),
         lines({"Select a", "      ,b", "  From t"})},
        {"fixed clause texts stay upper case when keywords are unchanged",
         QStringLiteral("select a from t group by a order by a"), options(0, 0, 0, 0, 2, 0),
         lines({"select A", "  from T", " GROUP BY A", " ORDER BY A"})},
        {"fixed clause texts follow lower case", QStringLiteral("insert into t (a) values (1)"),
         options(0, 0, 0, 0, 1, 0), lines({"insert into T", "       (A)", "values (1)"})},
    });
}

// Blanks are taken one by one outside a statement and as one within it; words are cased a few
// characters at a time, so long words with substitutions and letters beyond ASCII are the edges.
TEST(FormatSQL, RunsOfBlanksAndTheCaseOfLongWords)
{
    // Between x and y stand five characters, a space, a tab, a form feed, a vertical tab and a
    // space, and each becomes one space. A name behind && keeps its case, while tbl_Name next to
    // it is lowered.
    runCases({
        {"blanks outside a statement are kept", QStringLiteral("a   b"), TqzFormatOption(),
         QStringLiteral("A   B\r")},
        {"tabs, form feeds and vertical tabs count as blanks", QStringLiteral("x \t\f\v y"),
         TqzFormatOption(), QStringLiteral("X     Y\r")},
        {"runs of blanks in a query make one", QStringLiteral("SELECT a,   b    FROM   t   WHERE  x  =  1"),
         TqzFormatOption(), lines({"SELECT A", "      ,B", "  FROM T", " WHERE X = 1"})},
        {"runs of blanks in SET make one", QStringLiteral("UPDATE t SET   a  =  1"), TqzFormatOption(),
         lines({"UPDATE T", "   SET A = 1"})},
        {"blanks inside a block are kept", QStringLiteral("BEGIN   x   :=   1;   END;"), TqzFormatOption(),
         lines({"BEGIN", "    X   :=   1;   ", "END;"})},
        {"long words to lower case",
         QStringLiteral(
             "select &&sub_Name, abcdefgh&xyz, Straße, \u00C0BCD\u00E9fgh, \u24BCabcde from tbl_Name"),
         options(0, 0, 0, 0, 0, 1),
         lines({"SELECT &&sub_Name", "      ,abcdefgh&xyz", "      ,straße", "      ,\u00E0bcd\u00E9fgh",
                "      ,\u24BCabcde", "  FROM tbl_name"})},
        {"long words to upper case",
         QStringLiteral("SELECT &&SUB_NAME, ABCDEFGH&XYZ, \u00C0BCD\u00C9FGH, quoted_Name from TBL"),
         options(0, 0, 0, 0, 1, 0),
         lines({"select &&SUB_NAME", "      ,ABCDEFGH&XYZ", "      ,\u00C0BCD\u00C9FGH", "      ,QUOTED_NAME",
                "  from TBL"})},
    });
}

TEST(FormatSQL, DataManipulationStatements)
{
    // The AND of BETWEEN stays in its row and the next AND starts one, so the two have to be told
    // apart. A subquery starts again at the left margin instead of under its parenthesis. A comma
    // within a call has a blank only behind it in a SELECT list, NVL(A, 0), and on both sides in a
    // condition, F(X , 0). The comparison is exact, so blanks at the ends of expected rows count
    // too, as in "DELETE ".
    runCases({
        {"update", QStringLiteral("update t set a = 1, b = 2 where c = 3"), TqzFormatOption(),
         lines({"UPDATE T", "   SET A = 1", "      ,B = 2", " WHERE C = 3"})},
        {"insert", QStringLiteral("insert into t (a, b) values (1, 2)"), TqzFormatOption(),
         lines({"INSERT INTO T", "       (A", "       ,B)", "VALUES (1", "       ,2)"})},
        {"delete", QStringLiteral("delete from t where a = 1"), TqzFormatOption(),
         lines({"DELETE ", "  FROM T", " WHERE A = 1"})},
        {"functions and a condition with a comma",
         QStringLiteral("select nvl(a, 0) x, count(*) from t where f(x, 0) = 1"), TqzFormatOption(),
         lines({"SELECT NVL(A, 0) X", "      ,COUNT(*) ", "  FROM T", " WHERE F(X , 0) = 1"})},
        {"subquery starts a statement of its own",
         QStringLiteral("select a from t where b in (select c from u)"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T", " WHERE B IN(", "SELECT C", "  FROM U)"})},
        {"case branches", QStringLiteral("select a, case when b = 1 then 'x' else 'y' end c from t"),
         TqzFormatOption(),
         lines({"SELECT A", "      ,CASE ", "           WHEN B = 1 THEN 'x' ", "           ELSE 'y' ",
                "       END C", "  FROM T"})},
        {"left join stays on one clause line", QStringLiteral("select a from t1 left join t2 on t1.k = t2.k"),
         TqzFormatOption(), lines({"SELECT A", "  FROM T1", "  LEFT JOIN T2 ON T1.K = T2.K"})},
        {"inner join stays on one clause line",
         QStringLiteral("select a from t1 inner join t2 on t1.k = t2.k"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T1", " INNER JOIN T2 ON T1.K = T2.K"})},
        {"left outer join puts JOIN on a line of its own",
         QStringLiteral("select a from t1 left outer join t2 on t1.k = t2.k"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T1", "  LEFT OUTER", "  JOIN T2 ON T1.K = T2.K"})},
        {"operators", QStringLiteral("select a from t where a>=b and c<>d and e = -1"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T", " WHERE A >= B", "   AND C <> D", "   AND E = - 1"})},
        {"between keeps its AND", QStringLiteral("select a from t where a between 1 and 2 and b = 3"),
         TqzFormatOption(), lines({"SELECT A", "  FROM T", " WHERE A BETWEEN 1 AND 2", "   AND B = 3"})},
        {"statements end at a semicolon", QStringLiteral("select a from t; select b from u;"),
         TqzFormatOption(), lines({"SELECT A", "  FROM T; ", "SELECT B", "  FROM U;"})},
        {"for update", QStringLiteral("select a from t where k = 1 for update"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T", " WHERE K = 1", "   FOR UPDATE"})},
        {"union", QStringLiteral("select a from t union select b from u"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T", " UNION ", "SELECT B", "  FROM U"})},
    });
}

TEST(FormatSQL, PreviewSampleWithTheDefaults)
{
    const QString sample = QStringLiteral(
        "/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 "
        "WHERE S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND "
        "COL2 IS NOT NULL ORDER BY COL1, COL2 DESC; END;");
    expectSameTokens(sample, FormatSQL(sample, TqzFormatOption()));
    // The query inside BEGIN moves right by one indentation of 4, row by row: SELECT starts after
    // 4 blanks and FROM after 4 + 2. The ORDER BY list lines up under its own first item, behind
    // the longer keyword, so its comma comes after 13 blanks and not after 10.
    EXPECT_EQ(
        FormatSQL(sample, TqzFormatOption()),
        lines({"/* 表示サンプル */", "BEGIN", "    SELECT S01.COL01", "          ,S01.COL02",
               "      FROM SAMPLE01 S01", "          ,SMAPLE02 S02", "     WHERE S01.COL01 = S02.COL1",
               "       AND S01.COL2 IS NOT NULL", "     GROUP BY COL1", "    HAVING COL1 > 1",
               "       AND COL2 IS NOT NULL", "     ORDER BY COL1", "             ,COL2 DESC; ", "END;"}));
}

TEST(FormatSQL, ProcedureBlocksAreIndented)
{
    // The input is indented by 2 and the result by 4 for each level, so the old indentation is
    // dropped and not added to. The last, empty row gives the text a final line break, which must
    // come back.
    const QString procedure =
        lines({"CREATE OR REPLACE PROCEDURE p IS", "  v NUMBER;", "BEGIN", "  IF v > 1 THEN", "    v := 2;",
               "  ELSE", "    v := 3;", "  END IF;", "  FOR i IN 1..10 LOOP", "    NULL;", "  END LOOP;",
               "EXCEPTION", "  WHEN OTHERS THEN", "    NULL;", "END;", ""});
    expectSameTokens(procedure, FormatSQL(procedure, TqzFormatOption()));
    EXPECT_EQ(FormatSQL(procedure, TqzFormatOption()),
              lines({"CREATE OR REPLACE PROCEDURE P ", "IS", "    V NUMBER;", "BEGIN", "    IF V > 1 THEN",
                     "        V := 2;", "    ELSE", "        V := 3;", "    END IF; ",
                     "    FOR I IN 1..10 LOOP", "        NULL;", "    END LOOP; ", "EXCEPTION",
                     "    WHEN OTHERS THEN", "        NULL;", "END;", ""}));

    // The same text with bare line feeds is laid out the same way.
    QString bare = procedure;
    bare.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Comparing the two results with each other shows that the output has CR LF whichever break
    // came in.
    EXPECT_EQ(FormatSQL(bare, TqzFormatOption()), FormatSQL(procedure, TqzFormatOption()));

    TqzFormatOption two;
    two.Indent = 2;
    EXPECT_EQ(FormatSQL(lines({"BEGIN", "IF a THEN", "NULL;", "END IF;", "END;"}), two),
              lines({"BEGIN", "  IF A THEN", "    NULL;", "  END IF; ", "END;"}));
}

TEST(FormatSQL, BlockKeywordsOfPlsql)
{
    // ELSIF and ELSE step back one level and open it again behind them, and so does a second WHEN
    // in EXCEPTION. Declarations of the outer DECLARE stay at the margin, those of the nested one
    // go one level in. An IS raises the level for the package's procedure but not for a cursor,
    // whose query starts at the margin. In the package case the END rows outnumber the levels
    // opened, and the BEGIN behind them must still start at the margin.
    runCases({
        {"loops, branches on one line, a nested block and two handlers",
         QStringLiteral("DECLARE\n  v NUMBER;\nBEGIN\n  LOOP\n    EXIT WHEN v > 1;\n  END LOOP;\n"
                        "  WHILE v < 10 LOOP v := v + 1; END LOOP;\n"
                        "  IF a THEN x; ELSIF b THEN y; ELSE z; END IF;\n"
                        "  DECLARE\n    w NUMBER;\n  BEGIN\n    NULL;\n  END;\n"
                        "EXCEPTION\n  WHEN NO_DATA_FOUND THEN\n    NULL;\n  WHEN OTHERS THEN\n"
                        "    RAISE;\nEND;"),
         TqzFormatOption(),
         lines({"DECLARE",
                "V NUMBER;",
                "BEGIN",
                "    LOOP",
                "        EXIT WHEN V > 1;",
                "    END LOOP; ",
                "    WHILE V < 10 LOOP",
                "        V := V + 1; ",
                "    END LOOP; ",
                "    IF A THEN",
                "        X; ",
                "    ELSIF B THEN",
                "        Y; ",
                "    ELSE",
                "        Z; ",
                "    END IF; ",
                "    DECLARE",
                "        W NUMBER;",
                "    BEGIN",
                "        NULL;",
                "    END;",
                "EXCEPTION",
                "    WHEN NO_DATA_FOUND THEN",
                "        NULL;",
                "    WHEN OTHERS THEN",
                "        RAISE;",
                "END;"})},
        {"a cursor's IS does not open a block",
         QStringLiteral("DECLARE\nCURSOR c IS SELECT a FROM t;\nBEGIN\nNULL;\nEND;"), TqzFormatOption(),
         lines({"DECLARE", "CURSOR C IS ", "SELECT A", "  FROM T;", "BEGIN", "    NULL;", "END;"})},
        {"a statement inside a block is indented with it",
         QStringLiteral("begin update t set a = 1 where b = 2; end;"), TqzFormatOption(),
         lines({"BEGIN", "    UPDATE T", "       SET A = 1", "     WHERE B = 2; ", "END;"})},
        {"block keywords in lower case", QStringLiteral("BEGIN IF A THEN NULL; END IF; END;"),
         options(0, 0, 0, 0, 1, 0),
         lines({"begin", "    if A then", "        null; ", "    end if;", "end;"})},
        {"a package body that ends below level zero stays at the margin",
         lines({"CREATE PACKAGE BODY p IS", "PROCEDURE a IS", "BEGIN", "NULL;", "END;", "END;", "BEGIN",
                "NULL;", "END;"}),
         TqzFormatOption(),
         lines({"CREATE PACKAGE BODY P ", "IS", "    PROCEDURE A IS", "BEGIN", "    NULL;", "END;", "END;",
                "BEGIN", "    NULL;", "END;"})},
    });
}

TEST(FormatSQL, EdgesOfTheText)
{
    // PL/SQL text that ends on a word gets a lone carriage return, as END does here; with a
    // semicolon behind END, as in the block tests, there is none. Blank text gives an empty string
    // and not a row of blanks. A slash alone in its row ends the statement before it though no
    // semicolon does, so the second SELECT is laid out afresh.
    runCases({
        {"empty", QString(), TqzFormatOption(), QString()},
        {"blank", QStringLiteral("   "), TqzFormatOption(), QString()},
        {"a word at the end of PL/SQL text ends with a carriage return", QStringLiteral("begin null; end"),
         TqzFormatOption(), QStringLiteral("BEGIN\r\n    NULL; \r\nEND\r")},
        {"a slash line ends a statement", lines({"select a from t", "/", "select b from u"}),
         TqzFormatOption(), lines({"SELECT A", "  FROM T", "/", "SELECT B", "  FROM U"})},
    });
}

// The prefix of a literal does not belong to its content: n'x y' becomes N'x y'. In q'[it's]' the
// inner apostrophe does not close the literal, since its end is ]' and not a single quote.
TEST(FormatSQL, QuotedTextAndCommentsKeepTheirCaseAndContent)
{
    // A line feed inside a literal is part of its value, so turning it into CR LF would change the
    // data; in a comment it may be changed. An unclosed literal reaches to the end of the text, so
    // the from inside it starts no row. With commas at the row's end, the comma must go before the
    // comment, or it would be commented out.
    runCases({
        {"literal with keywords, tabs and line breaks",
         QStringLiteral("select 'a\tselect\r\n  from' x from t where y = 'Or  and'"), TqzFormatOption(),
         QStringLiteral("SELECT 'a\tselect\r\n  from' X\r\n  FROM T\r\n WHERE Y = 'Or  and'")},
        {"doubled quotes inside a literal", QStringLiteral("select 'it''s' from t"), TqzFormatOption(),
         lines({"SELECT 'it''s'", "  FROM T"})},
        {"quoted identifiers", QStringLiteral("select \"Mixed Case\".\"a b\" from \"Tab\" where \"k\"=1"),
         TqzFormatOption(), lines({"SELECT \"Mixed Case\".\"a b\"", "  FROM \"Tab\"", " WHERE \"k\" = 1"})},
        {"a prefixed literal stays attached", QStringLiteral("update t set a = n'x y' where b = q'[it's]'"),
         TqzFormatOption(), lines({"UPDATE T", "   SET A = N'x y'", " WHERE B = Q'[it's]'"})},
        {"line comment after an item", lines({"select a -- First Col", "     , b from t"}), TqzFormatOption(),
         lines({"SELECT A -- First Col", "      ,B", "  FROM T"})},
        {"block comment keeps select inside", QStringLiteral("select /* select From */ a from t"),
         TqzFormatOption(), lines({"SELECT /* select From */ A", "  FROM T"})},
        {"comment after a comma", lines({"select a, -- Note", "b from t"}), options(1),
         lines({"SELECT A, -- Note", "       B", "  FROM T"})},
        {"comment in a condition", lines({"select a from t where x = 1 -- Why", "and y = 2"}),
         TqzFormatOption(), lines({"SELECT A", "  FROM T", " WHERE X = 1 -- Why", "   AND Y = 2"})},
        {"an apostrophe in a comment does not start a literal", lines({"-- don't", "select 'abc' from t"}),
         TqzFormatOption(), lines({"-- don't", "SELECT 'abc'", "  FROM T"})},
        {"comment in PL/SQL text", lines({"begin -- Start Here", "null;", "end;"}), TqzFormatOption(),
         lines({"BEGIN", "    -- Start Here", "    NULL;", "END;"})},
        {"line breaks inside a comment become CR LF, inside a literal they stay",
         QStringLiteral("begin\n/* a\n   b */\nv := 'x\ny';\nend;"), TqzFormatOption(),
         QStringLiteral("BEGIN\r\n    /* a\r\n   b */\r\n    V := 'x\ny';\r\nEND;")},
        {"line comment at the very end", QStringLiteral("select a from t -- last\n"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T -- last"})},
        {"unclosed literal is copied to the end", QStringLiteral("select 'abc from t"), TqzFormatOption(),
         QStringLiteral("SELECT 'abc from t")},
    });
}

TEST(FormatSQL, LineCommentNeverSwallowsTheCodeAfterIt)
{
    // Whatever follows a line comment must land on a later line, or it would be commented out.
    const char* texts[] = {
        "select nvl(a -- c\n, 0) from t",
        "select a from t where x in (1 -- c\n, 2)",
        "update t set a = 1 -- c\n, b = 2",
        "insert into t (a) -- c\nvalues (1)",
        "select a -- c\nfrom t -- d\nwhere x = 1 -- e\nand y = 2 -- f\norder by a -- g\n, b",
    };
    // After -- a row may hold just the comment's single letter and blanks. A row such as "-- c ,
    // 0) FROM T" does not match, because code got behind the comment.
    const QRegularExpression commentOnly(QStringLiteral("^-- [a-g] *$"));
    for (const char* text : texts) {
        // Three settings but four combinations: AndPos takes the value of commaPos, so commas and
        // ANDs lead or trail together.
        for (int commaPos = 0; commaPos <= 1; ++commaPos) {
            for (int itemReturn = 0; itemReturn <= 1; ++itemReturn) {
                TqzFormatOption o;
                o.CommaPos = commaPos;
                o.ItemReturn = itemReturn;
                o.AndPos = commaPos;
                const QString out = FormatSQL(QString::fromUtf8(text), o);
                // Rows are parted by CR LF alone, so a comment followed by a bare line feed and
                // more code counts as one row and fails.
                for (const QString& line : out.split(QStringLiteral("\r\n"))) {
                    const qsizetype comment = line.indexOf(QStringLiteral("--"));
                    if (comment < 0)
                        continue;
                    EXPECT_TRUE(commentOnly.match(line.mid(comment)).hasMatch()) << text << "\n"
                                                                                 << out.toStdString();
                }
                // Every token of the input is still there, in order.
                expectSameTokens(QString::fromUtf8(text), out);
            }
        }
    }
}

// Blanks and line breaks carry meaning in these texts. Without its blank, - -1 would read as a
// line comment and hide the rest of the row, 1E and -5 would make one number, and n 'x' would
// become a national character literal. A1E is a name and takes no exponent, so A1E-1 may close up.
TEST(FormatSQL, NeverJoinsOrSplitsTokens)
{
    // A slash alone in a row ends a statement, and REM at the start of a row opens a comment in
    // SQL*Plus. So the slash of exception/ shares its row with REMARK, and rem := 1 stays behind
    // END IF;. A full stop right behind &b would end the variable's name, so a blank keeps them
    // apart. A real slash row, even one with blanks around it, keeps a row to itself.
    runCases({
        {"minus minus stays two operators", QStringLiteral("select a from t where line_no = quantity - -1"),
         TqzFormatOption(), lines({"SELECT A", "  FROM T", " WHERE LINE_NO = QUANTITY - - 1"})},
        {"minus minus in a list", QStringLiteral("select a - -1, b from t"), TqzFormatOption(),
         lines({"SELECT A - -1", "      ,B", "  FROM T"})},
        {"doubled quotes in SET and WHERE",
         QStringLiteral("update t set a = 'O''Neil', b = \"A\"\"B\" where c = 'O''Neil' and \"A\"\"B\" = 1"),
         TqzFormatOption(),
         lines({"UPDATE T", "   SET A = 'O''Neil'", "      ,B = \"A\"\"B\"", " WHERE C = 'O''Neil'",
                "   AND \"A\"\"B\" = 1"})},
        {"doubled quotes in HAVING", QStringLiteral("select a from t group by a having max(b) = 'O''Neil'"),
         TqzFormatOption(), lines({"SELECT A", "  FROM T", " GROUP BY A", "HAVING MAX(B) = 'O''Neil'"})},
        {"doubled quotes in a block", QStringLiteral("begin x := 'O''Neil'; y := \"A\"\"B\"; end;"),
         TqzFormatOption(), lines({"BEGIN", "    X := 'O''Neil'; Y := \"A\"\"B\"; ", "END;"})},
        {"WITHIN GROUP keeps its blank",
         QStringLiteral("select listagg(a, ',') within group (order by a) from t"), TqzFormatOption(),
         lines({"SELECT LISTAGG(A, ',') WITHIN GROUP (", " ORDER BY A) ", "  FROM T"})},
        {"ORDER SIBLINGS BY keeps its blank",
         QStringLiteral(
             "select e from emp start with mgr is null connect by prior empno = mgr order siblings by e"),
         TqzFormatOption(),
         lines({"SELECT E",
                "  FROM EMP START WITH MGR IS NULL CONNECT BY PRIOR EMPNO = MGR ORDER SIBLINGS BY E"})},
        {"a sign never becomes an exponent", QStringLiteral("select 1e\r-5, 2.5E\r+1, a1e\r-1 from t"),
         TqzFormatOption(), lines({"SELECT 1E -5", "      ,2.5E +1", "      ,A1E-1", "  FROM T"})},
        {"a word before a literal", QStringLiteral("select n 'x', q 'y' from t"), TqzFormatOption(),
         lines({"SELECT N 'x'", "      ,Q 'y'", "  FROM T"})},
        {"outer join mark", QStringLiteral("select a from t, u where t.k = u.k(+) and u.j ( + ) = 1"),
         TqzFormatOption(),
         lines({"SELECT A", "  FROM T", "      ,U", " WHERE T.K = U.K(+)", "   AND U.J(+ ) = 1"})},
        {"a case change never changes a name's length", QStringLiteral("select straße from t"),
         TqzFormatOption(), lines({"SELECT STRAßE", "  FROM T"})},
        {"a full stop never ends a substitution's name", QStringLiteral("select &b\r..c from t"),
         TqzFormatOption(), lines({"SELECT &b ..C", "  FROM T"})},
        {"substitution variables keep their case", QStringLiteral("select &col from &&tab..t"),
         TqzFormatOption(), lines({"SELECT &col", "  FROM &&tab..T"})},
        {"a slash within a line never becomes a line of its own", lines({"x;", "exception/", "remark y"}),
         TqzFormatOption(), lines({"X;", "EXCEPTION", "    /     REMARK Y\r"})},
        {"no line break puts a word REM at a command's start", QStringLiteral("end if; rem := 1"),
         TqzFormatOption(), QStringLiteral("END IF;  REM := 1\r")},
        {"a comment left open takes nothing behind it",
         QStringLiteral("begin\ndelete from t where k = 1 /* open\n"), TqzFormatOption(),
         QStringLiteral("BEGIN\r\n    DELETE \r\n      FROM T\r\n     WHERE K = 1 /* open\r\n")},
        {"a slash line at the very start, or with blanks around it",
         QStringLiteral("/\ndeclare\nx;\nrem y\n  /  \nrem z"), TqzFormatOption(),
         lines({"/", "DECLARE", "X;", "REM Y", "/  ", "rem z"})},
        {"REM lines stay lines of their own", lines({"rem note", "select a from t;", "REM it's done"}),
         TqzFormatOption(), lines({"rem note", "SELECT A", "  FROM T;", "REM it's done"})},
    });
}

TEST(FormatSQL, OperatorsAreNeverSplit)
{
    // Blanks around an operator depend on where it stands: a!=b and b>=1 are spaced out in
    // conditions, while a||b and v:=1 stay tight. Inside an operator no blank may come, whichever
    // clause it is in. The CASE in SET is laid out in rows like one in a SELECT list.
    runCases({
        {"not equal forms", QStringLiteral("select a from t where a!=b and c^=d and e<>f"), TqzFormatOption(),
         lines({"SELECT A", "  FROM T", " WHERE A != B", "   AND C ^= D", "   AND E <> F"})},
        {"named argument and concatenation",
         QStringLiteral("select f(p=>1)||'x' from t where g(p => 2) = a||b"), TqzFormatOption(),
         lines({"SELECT F(P=>1) ||'x'", "  FROM T", " WHERE G(P => 2) = A||B"})},
        {"assignment", lines({"begin", "v:=1;", "end;"}), TqzFormatOption(),
         lines({"BEGIN", "    V:=1;", "END;"})},
        {"set with comparison", QStringLiteral("update t set a = case when b>=1 then 1 end"),
         TqzFormatOption(),
         lines({"UPDATE T", "   SET A = CASE", "           WHEN B >= 1 THEN 1", "       END"})},
    });
}

} // namespace

namespace {

QString readMixedScript()
{
    // The macro has to be a string literal, since it is joined with the file name at compile time.
    // A file that cannot be opened gives an empty text, which the first corpus test refuses.
    QFile file(QStringLiteral(QS_SQLTEXT_TEST_DATA "/mixed_script.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Takes out what the formatter may change, blanks, line breaks and case, so that a text can be
// compared with its layout: "select A\r\n" and "SELECT a" both give SELECTA. toUpper turns one
// code unit into one, so ß stays ß and the length holds.
QString withoutWhiteSpace(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            compact += c.toUpper();
    }
    return compact;
}

QStringList corpus()
{
    QStringList texts{readMixedScript()};
    const QDir dir(QStringLiteral(QS_SQLTEXT_TEST_DATA "/corpus"));
    // Sorted by name, so a failure comes up at the same place on each run.
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            texts << QString::fromUtf8(file.readAll());
    }
    return texts;
}

TEST(FormatSQL, KeepsEveryTokenOfARealisticCorpusUnderEveryOption)
{
    const QStringList texts = corpus();
    // Guards against a wrong data path: without the directory, the list would hold the mixed
    // script alone and the loops would have little to check.
    ASSERT_GE(texts.size(), 4);
    for (const QString& text : texts) {
        ASSERT_FALSE(text.isEmpty());
        for (const TqzFormatOption& o : everyOption()) {
            const QString out = FormatSQL(text, o);
            const QString difference = TokenStreamDifference(text, out);
            ASSERT_EQ(difference, QString())
                << "options " << o.Indent << o.ItemReturn << o.ReservePos << o.CommaPos << o.AndPos
                << o.ReserveTrans << o.ItemTrans << "\n"
                << out.toStdString();
        }
    }
}

TEST(FormatSQL, EachStatementOfTheCorpusKeepsItsTokensOnItsOwn)
{
    // Statement by statement, so that a fault is not hidden by the layout of its neighbours.
    for (const QString& text : corpus()) {
        // Cuts behind a semicolon that ends a row and at a slash row, and drops both, so the
        // pieces come without their closing mark. A PL/SQL block is cut at its inner semicolons
        // too, which gives the formatter a BEGIN without its END and an END without its BEGIN.
        for (const QString& statement : text.split(QRegularExpression(QStringLiteral(";\\s*\\n|\\n/\\n")))) {
            for (const TqzFormatOption& o : everyOption())
                ASSERT_EQ(TokenStreamDifference(statement, FormatSQL(statement, o)), QString())
                    << statement.toStdString();
        }
    }
}

TEST(FormatSQL, ThePreviewLeavesTheOptionsItWasGivenAlone)
{
    // The defaults are those of the FORMAT settings.
    const TqzFormatOption defaults;
    EXPECT_EQ(defaults.Indent, 4);
    // Zero stands for upper case, commas and ANDs at the start of a row, right-aligned keywords
    // and one item in each row.
    EXPECT_EQ(defaults.ItemReturn + defaults.ReservePos + defaults.CommaPos + defaults.AndPos +
                  defaults.ReserveTrans + defaults.ItemTrans,
              0);

    const TqzFormatOption given = options(1, 1, 1, 1, 1, 1);
    // The copy is not const, so the call would still compile, and the change would show below, if
    // FormatSQL took its options by a reference it can write to.
    TqzFormatOption copy = given;
    FormatSQL(kSelect, copy);
    EXPECT_EQ(copy.CommaPos, 1);
    EXPECT_EQ(copy.ReserveTrans, 1);
    // Two layouts side by side: each call uses only its own options.
    EXPECT_EQ(FormatSQL(QStringLiteral("select a from t"), given), lines({"select a", "from   t"}));
    EXPECT_EQ(FormatSQL(QStringLiteral("select a from t"), TqzFormatOption()),
              lines({"SELECT A", "  FROM T"}));
}

} // namespace

namespace {

// Random token soup: keywords in every position, operators, quotes and comments left open,
// line breaks of both kinds.
QString randomText(std::uint32_t& seed, int tokens, bool comments)
{
    static const char* const vocabulary[] = {
        "select",
        "from",
        "where",
        "and",
        "or",
        "group",
        "order",
        "by",
        "having",
        "left",
        "right",
        "inner",
        "outer",
        "join",
        "on",
        "insert",
        "into",
        "values",
        "update",
        "set",
        "delete",
        "union",
        "for",
        "create",
        "declare",
        "begin",
        "is",
        "exception",
        "end",
        "if",
        "loop",
        "else",
        "elsif",
        "then",
        "while",
        "cursor",
        "when",
        "case",
        "between",
        "x",
        "t.col",
        "42",
        "n",
        "q",
        "(",
        ")",
        ",",
        ";",
        "*",
        "<",
        "=",
        ">",
        "!",
        "^",
        ":",
        "'",
        "\"",
        "'lit'",
        "\"Id\"",
        "q'[a'b]'",
        " ",
        "  ",
        "\t",
        "\n",
        "\r\n",
        "\n/\n",
        "||",
        "=>",
        ":=",
        "<>",
        "!=",
        // only with comments
        "-",
        "/",
        "--",
        "/*",
        "*/",
    };
    constexpr std::uint32_t all = sizeof(vocabulary) / sizeof(vocabulary[0]);
    const std::uint32_t count = comments ? all : all - 5;
    QString text;
    for (int i = 0; i < tokens; ++i) {
        // A linear congruential step in 32 bits; unsigned overflow wraps, so the sequence is the
        // same on each platform. The low bits of such a generator repeat after a short time, hence
        // the shift before the remainder. The seed belongs to the caller, so the next text goes on
        // from here.
        seed = seed * 1664525u + 1013904223u;
        text += QString::fromLatin1(vocabulary[(seed >> 8) % count]);
        seed = seed * 1664525u + 1013904223u;
        // About two tokens in three get no blank behind them and may run into the next: select and
        // from then make the one word selectfrom.
        if ((seed >> 12) % 3 == 0)
            text += u' ';
    }
    return text;
}

QString sortedCharacters(const QString& text)
{
    // Sorting keeps how often each character occurs and forgets where, so a comment that changed
    // places with an AND still compares equal.
    QString compact = withoutWhiteSpace(text);
    std::sort(compact.begin(), compact.end());
    return compact;
}

TEST(FormatSQL, RandomTextLosesNothingUnderAnyOption)
{
    // A fixed start makes each run the same, so a round named in a failure can be repeated. A
    // change to the vocabulary gives other texts for the same round.
    std::uint32_t seed = 20261214;
    for (int round = 0; round < 4000; ++round) {
        const bool comments = round % 2 == 1;
        const QString text = randomText(seed, 1 + round % 60, comments);
        TqzFormatOption o;
        // Indentation repeats after 5 rounds, comments and the four switches after 32, the two
        // case settings after 9. These periods share no factor, so 5 * 32 * 9 = 1440 rounds meet
        // each combination once, and 4000 rounds meet each at least twice. Bit 0 of the round is
        // taken by comments, so the switches start at bit 1.
        o.Indent = round % 5;
        o.ItemReturn = (round >> 1) & 1;
        o.ReservePos = (round >> 2) & 1;
        o.CommaPos = (round >> 3) & 1;
        o.AndPos = (round >> 4) & 1;
        o.ReserveTrans = round % 3;
        o.ItemTrans = (round / 3) % 3;
        const QString out = FormatSQL(text, o);
        // Without comments nothing moves; a comment may change places with the AND or OR
        // that it followed, but nothing is lost or added.
        ASSERT_EQ(TokenStreamDifference(text, out), QString())
            << "round " << round << "\n[" << text.toStdString() << "]\n[" << out.toStdString() << "]";
        if (comments) {
            ASSERT_EQ(sortedCharacters(out), sortedCharacters(text))
                << "round " << round << "\n[" << text.toStdString() << "]\n[" << out.toStdString() << "]";
        } else {
            ASSERT_EQ(withoutWhiteSpace(out), withoutWhiteSpace(text))
                << "round " << round << "\n[" << text.toStdString() << "]\n[" << out.toStdString() << "]";
        }
    }
}

} // namespace
