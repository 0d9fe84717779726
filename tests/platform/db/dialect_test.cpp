// Oracle's answers to the SQL the program sends, checked case by case on the sample
// database: each row is a statement and the rows it returns or the error it raises.

#include "sampletestenv.h"

using namespace dbtest;

namespace {

// A case holds a statement, the rows it returns and the error it raises, with nullptr where it
// must succeed. Columns of a row are joined by "|" and a NULL is written "<null>". An expected
// error may be just the code or the start of the message, where the rest does not matter.
class Dialect : public SampleFixture
{
protected:
    // The four teas are chosen for their gaps, and most expected results depend on them. Changing
    // a row here means working through the cases of every test again.
    void SetUp() override
    {
        SampleFixture::SetUp();
        // CODE is a fixed-length CHAR(4), so 'GY' is stored with two trailing blanks. The size of
        // PRICE decides which numbers are rounded and which are refused.
        exec("CREATE TABLE TEA (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20) NOT NULL, PRICE NUMBER(8,2), "
             "CAT VARCHAR2(10), CODE CHAR(4), MADE DATE)");
        exec("CREATE TABLE CATEGORY (CAT VARCHAR2(10) PRIMARY KEY, LABEL VARCHAR2(30))");
        // The only tea with a time of day in MADE, which the format cases need.
        exec("INSERT INTO TEA VALUES (1, 'Gyokuro', 12.5, 'GREEN', 'GY', TO_DATE('2024-05-01 08:00:00', "
             "'YYYY-MM-DD HH24:MI:SS'))");
        exec("INSERT INTO TEA VALUES (2, 'Sencha', 4, 'GREEN', 'SE', TO_DATE('2024-06-15', 'YYYY-MM-DD'))");
        // Has no price, code or date, so it is the row that shows how NULL behaves in sums,
        // ordering and comparisons.
        exec("INSERT INTO TEA VALUES (3, 'Assam', NULL, 'BLACK', NULL, NULL)");
        // Has no category, so inner joins drop it and grouping gives it a group of its own. Its
        // lower-case name tests case-sensitive matching and ordering.
        exec(
            "INSERT INTO TEA VALUES (4, 'genmaicha', 3.25, NULL, 'GE', TO_DATE('2023-12-31', 'YYYY-MM-DD'))");
        exec("INSERT INTO CATEGORY VALUES ('GREEN', '緑茶')");
        exec("INSERT INTO CATEGORY VALUES ('BLACK', '紅茶')");
        // No tea uses this category and it has no label, so it shows up in outer joins, MINUS and
        // NOT IN.
        exec("INSERT INTO CATEGORY VALUES ('OOLONG', NULL)");
        // Committed, so that tests which roll back return to exactly these rows.
        exec("COMMIT");
    }

    void run(const std::vector<SqlCase>& cases) { expectCases(cases); }
};

} // namespace

TEST_F(Dialect, DualAndLiterals)
{
    // Division is not integer division: 5 / 2 gives 2.5, and 10 / 4 * 2 runs from left to right to
    // 5. A number column prints with a leading zero, as 0.5. A SELECT without FROM is an error,
    // which is why DUAL exists. In q'[it's]' the brackets delimit the text, so the quote inside
    // needs no doubling. An alias may follow a literal without a blank, and ORDER_ is an ordinary
    // name although ORDER is reserved.
    run({
        {"SELECT 1 FROM DUAL", {"1"}, nullptr},
        {"SELECT DUMMY FROM DUAL", {"X"}, nullptr},
        {"SELECT * FROM SYS.DUAL", {"X"}, nullptr},
        {"select 'a' from dual", {"a"}, nullptr},
        {"SELECT 1", {}, "ORA-00923: FROM keyword not found where expected"},
        {"SELECT 2.0, .5, -.5, 5 / 2, 10 / 4 * 2 FROM DUAL", {"2|0.5|-0.5|2.5|5"}, nullptr},
        {"SELECT 1 / 0 FROM DUAL", {}, "ORA-01476: divisor is equal to zero"},
        {"SELECT q'[it's]', N'あ' FROM DUAL", {"it's|あ"}, nullptr},
        {"SELECT 'x'ORDER_ FROM DUAL", {"x"}, nullptr},
    });
}

TEST_F(Dialect, EmptyStringIsNull)
{
    // An empty string is NULL wherever it appears. NAME LIKE '' is therefore unknown for every row
    // and counts 0. NVL(CAT, '') leaves a NULL category NULL, so only the two GREEN rows compare
    // equal. SUBSTR starting at position 5 of a three-letter text finds nothing and gives NULL as
    // well, which UPPER passes on.
    run({
        {"SELECT COUNT(*) FROM DUAL WHERE '' IS NULL", {"1"}, nullptr},
        {"SELECT NVL('', 'E') FROM DUAL", {"E"}, nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE NAME LIKE ''", {"0"}, nullptr},
        {"SELECT '' AS INMEMORY FROM DUAL", {"<null>"}, nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE NVL(CAT, '') = 'GREEN'", {"2"}, nullptr},
        {"SELECT UPPER(SUBSTR('abc', 5)) FROM DUAL", {"<null>"}, nullptr},
    });
}

TEST_F(Dialect, Concatenation)
{
    // NULL adds nothing to a concatenation, and only when all parts are NULL is the result NULL. A
    // number turned into text has no leading zero: 'n', 5, .5 and -.5 join to "n5.5-.5", while the
    // same .5 selected as a number prints 0.5. A date is converted with the session's default
    // format, which shows two-digit years and no time.
    run({
        {"SELECT 'a' || NULL || 'b' FROM DUAL", {"ab"}, nullptr},
        {"SELECT NULL || '' FROM DUAL", {"<null>"}, nullptr},
        {"SELECT 'n' || 5 || .5 || -.5 FROM DUAL", {"n5.5-.5"}, nullptr},
        {"SELECT '.' || CAT FROM TEA WHERE ID = 4", {"."}, nullptr},
        {"SELECT NAME || '@' || MADE FROM TEA WHERE ID = 2", {"Sencha@24-06-15"}, nullptr},
    });
}

// DECODE treats two NULLs as equal, unlike the = operator, so it can be used to single out missing
// values. An argument left over after the pairs is the default, and without one an unmatched value
// gives NULL.
TEST_F(Dialect, DecodeAndNullFunctions)
{
    // SUM over a DECODE of 1 and 0 counts rows, here the two GREEN ones. GREATEST gives NULL as
    // soon as one argument is NULL. In the searched CASE, the tea without a price fails PRICE > 10
    // because the comparison is unknown, and then meets the IS NULL branch. With CAT missing in
    // row 4, NVL2 takes its last argument and COALESCE moves on to NAME.
    run({
        {"SELECT DECODE(NULL, NULL, 'null', 'other') FROM DUAL", {"null"}, nullptr},
        {"SELECT DECODE(2, 1, 'a', 2, 'b', 'c'), DECODE(9, 1, 'a', 'c'), DECODE(9, 1, 'a') FROM DUAL",
         {"b|c|<null>"},
         nullptr},
        {"SELECT DECODE(CAT, NULL, NULL, '.' || CAT) FROM TEA ORDER BY ID",
         {".GREEN", ".GREEN", ".BLACK", "<null>"},
         nullptr},
        {"SELECT SUM(DECODE(CAT, 'GREEN', 1, 0)) FROM TEA", {"2"}, nullptr},
        {"SELECT NVL(PRICE, 0), NVL(CODE, '(NULL)') FROM TEA WHERE ID = 3", {"0|(NULL)"}, nullptr},
        {"SELECT NVL2(CAT, 'y', 'n'), NULLIF(1, 1), NULLIF(1, 2) FROM TEA WHERE ID = 4",
         {"n|<null>|1"},
         nullptr},
        {"SELECT COALESCE(NULL, NULL, 3), COALESCE(CAT, NAME) FROM TEA WHERE ID = 4",
         {"3|genmaicha"},
         nullptr},
        {"SELECT GREATEST(1, 5, 3), LEAST('b', 'a', 'c'), GREATEST(1, NULL) FROM DUAL",
         {"5|a|<null>"},
         nullptr},
        {"SELECT GREATEST(MADE, TO_DATE('2024-01-01', 'YYYY-MM-DD')) FROM TEA WHERE ID = 4",
         {"2024-01-01 00:00:00"},
         nullptr},
        {"SELECT CASE WHEN PRICE > 10 THEN 'high' WHEN PRICE IS NULL THEN 'none' ELSE 'low' END FROM TEA "
         "ORDER BY ID",
         {"high", "low", "none", "low"},
         nullptr},
        {"SELECT CASE CAT WHEN 'GREEN' THEN 1 ELSE 0 END FROM TEA WHERE ID = 1", {"1"}, nullptr},
    });
}

// The sample database's clock stands still, so SYSDATE and SYSTIMESTAMP can be compared with fixed
// text here and in the tests below.
TEST_F(Dialect, ToCharAndToDate)
{
    // The fm prefix drops padding, which turns 08:00 into "8:0". A number format keeps one place
    // for the sign: '9990.00' has 7 characters and gives 8, so 1.5 gets four leading blanks. For
    // the same reason 12345 in '999' fills four places with "#". Bad dates fail by cause: month
    // 13, day 30 in February, a letter where a digit belongs, an unknown format element and input
    // left over each have their own code. Comparing MADE with text converts the text by the
    // default format, so unreadable text is an error and not a mismatch.
    run({
        {"SELECT TO_CHAR(MADE, 'YYYY-MM-DD:HH24:MI:SS'), TO_CHAR(MADE, 'yyyy-mm-dd') FROM TEA WHERE ID = 1",
         {"2024-05-01:08:00:00|2024-05-01"},
         nullptr},
        {"SELECT TO_CHAR(MADE, 'YYYY/MM/DD HH24:MI:SS'), TO_CHAR(MADE) FROM TEA WHERE ID = 1",
         {"2024/05/01 08:00:00|24-05-01"},
         nullptr},
        {"SELECT TO_CHAR(MADE, 'DD-MON-YYYY Day'), TO_CHAR(MADE, 'fmMonth DD, YYYY HH:MI AM') FROM TEA WHERE "
         "ID = 1",
         {"01-MAY-2024 Wednesday|May 1, 2024 8:0 AM"},
         nullptr},
        {"SELECT TO_CHAR(1.5, '9990.00'), TO_CHAR(.5), TO_CHAR(-.5), TO_CHAR(2) FROM DUAL",
         {"    1.50|.5|-.5|2"},
         nullptr},
        {"SELECT TO_CHAR(1234567.891, 'FM999,999,990.00'), TO_CHAR(12345, '999') FROM DUAL",
         {"1,234,567.89|####"},
         nullptr},
        {"SELECT TO_CHAR(SYSDATE, 'YYYY/MM/DD HH24:MI:SS') FROM DUAL", {"2026/12/14 10:30:15"}, nullptr},
        {"SELECT TO_CHAR(SYSTIMESTAMP, 'YYYY/MM/DD HH24:MI:SS.FF') FROM DUAL",
         {"2026/12/14 10:30:15.000000"},
         nullptr},
        {"SELECT TO_DATE('2024-01-02:03:04:05', 'yyyy-mm-dd:hh24:mi:ss') FROM DUAL",
         {"2024-01-02 03:04:05"},
         nullptr},
        {"SELECT TO_DATE('24-03-05') FROM DUAL", {"2024-03-05 00:00:00"}, nullptr},
        {"SELECT TO_DATE('2024-13-01', 'YYYY-MM-DD') FROM DUAL", {}, "ORA-01843: not a valid month"},
        {"SELECT TO_DATE('2024-02-30', 'YYYY-MM-DD') FROM DUAL", {}, "ORA-01839"},
        {"SELECT TO_DATE('x024', 'YYYY') FROM DUAL", {}, "ORA-01858"},
        {"SELECT TO_DATE('2024', 'QQQ') FROM DUAL", {}, "ORA-01821: date format not recognized"},
        {"SELECT TO_DATE('2024-01-01 12', 'YYYY-MM-DD') FROM DUAL", {}, "ORA-01830"},
        {"SELECT TO_NUMBER(' 12 ') + 1, TO_NUMBER('1,234', '9,999') FROM DUAL", {"13|1234"}, nullptr},
        {"SELECT TO_NUMBER('x') FROM DUAL", {}, "ORA-01722: invalid number"},
        {"SELECT COUNT(*) FROM TEA WHERE MADE > '24-01-01'", {"2"}, nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE MADE > 'garbage'", {}, "ORA-01858"},
    });
}

// Lengths are measured in three ways here: SUBSTRB, VSIZE and LENGTHB count bytes, LENGTH counts
// characters, and RPAD counts display columns. The character あ takes 3 bytes, 1 character and 2
// columns, so padding あい to 3 columns keeps あ and adds one blank.
TEST_F(Dialect, StringAndByteFunctions)
{
    // SUBSTR treats position 0 as 1, and a negative position counts from the end: -3 in 'abcdef'
    // starts at d. VSIZE of a number is its stored size, one byte plus one for each pair of
    // digits, so 123 takes 3 and 0 takes 1. RPAD also shortens: 'abc' to 2 gives "ab". Rounding
    // must work on decimal digits: 1.005 has no exact binary form and lies slightly below it, so
    // plain double arithmetic would give 1 and not 1.01. Halves round away from zero, TRUNC cuts
    // towards zero, and MOD by 0 returns the first argument.
    run({
        {"SELECT SUBSTRB('ABあい', 1, 4), SUBSTRB('ABC', 2), SUBSTR('abc', 0, 2), SUBSTR('abcdef', -3, 2) "
         "FROM DUAL",
         {"AB |BC|ab|de"},
         nullptr},
        {"SELECT VSIZE('あ'), VSIZE('abc'), VSIZE(123), VSIZE(0), LENGTHB('あa'), LENGTH('あa') FROM DUAL",
         {"3|3|3|1|4|2"},
         nullptr},
        {"SELECT RPAD('ab', 5, '*'), RPAD('abc', 2), LPAD('7', 3, '0'), RPAD('あい', 3) || '|' FROM DUAL",
         {"ab***|ab|007|あ |"},
         nullptr},
        {"SELECT INSTR('abcabc', 'b'), INSTR('abcabc', 'b', 3), INSTR('abcabc', 'b', 1, 2), INSTR('abc', "
         "'z') FROM DUAL",
         {"2|5|5|0"},
         nullptr},
        {"SELECT RTRIM('ab  '), LTRIM('xxab', 'x'), TRIM('  a  '), TRIM(LEADING '0' FROM '007') FROM DUAL",
         {"ab|ab|a|7"},
         nullptr},
        {"SELECT UPPER('aB'), LOWER('aB'), REPLACE('a-b-c', '-'), REPLACE('a-b', '-', '+') FROM DUAL",
         {"AB|ab|abc|a+b"},
         nullptr},
        {"SELECT RAWTOHEX('AB'), ROUND(1.005, 2), ROUND(-2.5), TRUNC(2.79, 1), MOD(5, 0), MOD(7, 3) FROM "
         "DUAL",
         {"4142|1.01|-3|2.7|5|1"},
         nullptr},
        // Values that already have no more places than asked, and values that must round.
        {"SELECT ROUND(123.45, 2), ROUND(2.675, 2), TRUNC(2.679, 2), ROUND(-1.005, 2), TRUNC(-7.25, 1), "
         "ROUND(1234567.891, 0) FROM DUAL",
         {"123.45|2.68|2.67|-1.01|-7.2|1234568"},
         nullptr},
    });
}

TEST_F(Dialect, SysContextAndSessionValues)
{
    // Date arithmetic counts in days, so adding 0.5 moves the clock by 12 hours, and subtracting
    // two dates gives a number and not a date. ADD_MONTHS stops at the end of a shorter month: one
    // month after 31 January is the last day of February. TRUNC with 'MM' goes back to midnight on
    // the first of the month. An unknown USERENV name is an error and not a NULL.
    run({
        {"SELECT SYS_CONTEXT('USERENV', 'SESSION_USER'), SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), USER FROM "
         "DUAL",
         {"SCOTT|SCOTT|SCOTT"},
         nullptr},
        {"SELECT SYS_CONTEXT('USERENV', 'ISDBA'), SYS_CONTEXT('USERENV', 'DB_NAME') FROM DUAL",
         {"FALSE|QSDEMO"},
         nullptr},
        {"SELECT SYS_CONTEXT('USERENV', 'NO_SUCH') FROM DUAL", {}, "ORA-02003: invalid USERENV parameter"},
        {"SELECT SYSDATE, SYSDATE - 1, SYSDATE + 0.5 FROM DUAL",
         {"2026-12-14 10:30:15|2026-12-13 10:30:15|2026-12-14 22:30:15"},
         nullptr},
        {"SELECT TO_DATE('2024-01-03', 'YYYY-MM-DD') - TO_DATE('2024-01-01', 'YYYY-MM-DD') FROM DUAL",
         {"2"},
         nullptr},
        {"SELECT ADD_MONTHS(TO_DATE('2024-01-31', 'YYYY-MM-DD'), 1), LAST_DAY(TO_DATE('2024-02-10', "
         "'YYYY-MM-DD')) FROM DUAL",
         {"2024-02-29 00:00:00|2024-02-29 00:00:00"},
         nullptr},
        {"SELECT TRUNC(TO_DATE('2024-05-17 13:00', 'YYYY-MM-DD HH24:MI'), 'MM') FROM DUAL",
         {"2024-05-01 00:00:00"},
         nullptr},
    });
    // The session number is not fixed like the values above, so only its sign is checked.
    const QStringList sid = rows("SELECT SYS_CONTEXT('USERENV', 'SID') USER_ID FROM DUAL");
    // first() needs a non-empty list, so a missing row ends the test here.
    ASSERT_EQ(sid.size(), 1);
    EXPECT_GT(sid.first().toInt(), 0);
}

// A NULL on either side of NOT IN makes the condition unknown. The tea without a category is
// therefore missing from CAT NOT IN ('GREEN'), a NULL in the list makes the count 0, and the
// subquery has to filter its NULLs out before OOLONG can be found.
TEST_F(Dialect, SetOperatorsJoinsAndSubqueries)
{
    // UNION removes duplicates and UNION ALL keeps them. The branches need the same number of
    // columns and matching types, but a bare NULL fits any type. NULLs sort last in ascending
    // order. COUNT(T.ID) skips the NULL that the outer join supplies, so OOLONG counts 0 where
    // COUNT(*) would give 1. A scalar subquery gives NULL for no row and an error for more than
    // one, and it may refer to the tables of the query around it.
    run({
        {"SELECT 1 FROM DUAL UNION ALL SELECT 1 FROM DUAL", {"1", "1"}, nullptr},
        {"SELECT 1 FROM DUAL UNION SELECT 1 FROM DUAL", {"1"}, nullptr},
        {"SELECT CAT FROM CATEGORY MINUS SELECT CAT FROM TEA ORDER BY 1", {"OOLONG"}, nullptr},
        {"SELECT CAT FROM CATEGORY INTERSECT SELECT CAT FROM TEA ORDER BY CAT DESC",
         {"GREEN", "BLACK"},
         nullptr},
        {"SELECT ID, NAME FROM TEA WHERE ID = 1 UNION ALL SELECT NULL, 'x' FROM DUAL UNION ALL SELECT 9, "
         "NULL FROM DUAL ORDER BY 1",
         {"1|Gyokuro", "9|<null>", "<null>|x"},
         nullptr},
        {"SELECT 1, 2 FROM DUAL UNION SELECT 1 FROM DUAL", {}, "ORA-01789"},
        {"SELECT 1 FROM DUAL UNION SELECT 'a' FROM DUAL", {}, "ORA-01790"},
        {"SELECT T.NAME, C.LABEL FROM TEA T INNER JOIN CATEGORY C ON T.CAT = C.CAT ORDER BY T.ID",
         {"Gyokuro|緑茶", "Sencha|緑茶", "Assam|紅茶"},
         nullptr},
        {"SELECT T.NAME, C.LABEL FROM TEA T LEFT OUTER JOIN CATEGORY C ON T.CAT = C.CAT WHERE T.ID IN (3, 4) "
         "ORDER BY T.ID",
         {"Assam|紅茶", "genmaicha|<null>"},
         nullptr},
        {"SELECT C.CAT, COUNT(T.ID) FROM CATEGORY C LEFT JOIN TEA T ON T.CAT = C.CAT GROUP BY C.CAT ORDER BY "
         "C.CAT",
         {"BLACK|1", "GREEN|2", "OOLONG|0"},
         nullptr},
        {"SELECT NAME, LABEL FROM TEA JOIN CATEGORY USING (CAT) WHERE CAT = 'BLACK'",
         {"Assam|紅茶"},
         nullptr},
        {"SELECT T.NAME FROM TEA T, CATEGORY C WHERE T.CAT = C.CAT AND C.LABEL = '紅茶'", {"Assam"}, nullptr},
        {"SELECT NAME FROM TEA WHERE CAT NOT IN ('GREEN') ORDER BY ID", {"Assam"}, nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE CAT NOT IN ('GREEN', NULL)", {"0"}, nullptr},
        {"SELECT CAT FROM CATEGORY WHERE CAT NOT IN (SELECT CAT FROM TEA WHERE CAT IS NOT NULL)",
         {"OOLONG"},
         nullptr},
        {"SELECT CAT FROM CATEGORY C WHERE EXISTS (SELECT 1 FROM TEA T WHERE T.CAT = C.CAT) ORDER BY 1",
         {"BLACK", "GREEN"},
         nullptr},
        {"SELECT NAME, (SELECT LABEL FROM CATEGORY C WHERE C.CAT = T.CAT) FROM TEA T WHERE ID = 1",
         {"Gyokuro|緑茶"},
         nullptr},
        {"SELECT (SELECT CAT FROM CATEGORY) FROM DUAL", {}, "ORA-01427"},
        {"SELECT (SELECT (SELECT MAX(LABEL) FROM CATEGORY C WHERE C.CAT = T.CAT) FROM TEA T WHERE T.ID = 3) "
         "FROM DUAL",
         {"紅茶"},
         nullptr},
        {"SELECT (SELECT NAME FROM TEA WHERE ID = 99) FROM DUAL", {"<null>"}, nullptr},
        {"SELECT X.N FROM (SELECT NAME N FROM TEA WHERE ID = 2) X", {"Sencha"}, nullptr},
        {"SELECT COUNT(*) FROM (SELECT * FROM TEA) WHERE 0 = 0", {"4"}, nullptr},
        {"SELECT DISTINCT CAT FROM TEA WHERE (CAT = 'GREEN' OR (ID > 2 AND NOT (ID = 4))) ORDER BY CAT",
         {"BLACK", "GREEN"},
         nullptr},
    });
}

// ROWNUM is given to a row as it passes the condition. With ROWNUM = 2 the first candidate is
// number 1 and fails, the next is again number 1, and so no row ever qualifies.
TEST_F(Dialect, RownumLimits)
{
    // To take the first rows in some order, the sorting has to sit in an inner query, since the
    // outer ROWNUM then counts rows that are already sorted. The limit works with <=, <, = 1 and
    // with its sides swapped, and also next to other conditions joined by AND.
    run({
        {"SELECT ID FROM (SELECT ID FROM TEA ORDER BY ID DESC) WHERE ROWNUM <= 2", {"4", "3"}, nullptr},
        {"SELECT ID FROM (SELECT ID FROM TEA ORDER BY ID) WHERE ROWNUM = 1", {"1"}, nullptr},
        {"SELECT ID FROM (SELECT ID FROM TEA ORDER BY ID) WHERE ROWNUM < 3 AND 0 = 0", {"1", "2"}, nullptr},
        {"SELECT COUNT(*) FROM (SELECT ID FROM TEA WHERE ROWNUM <= 3)", {"3"}, nullptr},
        {"SELECT ID FROM TEA WHERE ROWNUM = 2", {}, nullptr},
        {"SELECT ROWNUM, ID FROM (SELECT ID FROM TEA ORDER BY ID DESC) WHERE 2 >= ROWNUM",
         {"1|4", "2|3"},
         nullptr},
    });
    exec("CREATE TABLE TEA2 (ID NUMBER, NAME VARCHAR2(20))");
    // exec() returns the number of rows affected, so this also shows that the limit applies to the
    // source of an INSERT.
    EXPECT_EQ(exec("INSERT INTO TEA2 SELECT ID, NAME FROM TEA WHERE ROWNUM <= 2"), 2);
}

// The (+) stands on the side that may be missing, whose columns are then filled with NULL. It may
// be written with or without a blank before it, and on either side of the equals sign.
TEST_F(Dialect, OldStyleOuterJoins)
{
    // A (+) on a plain comparison makes it part of the join. T.PRICE(+) > 10 leaves GREEN with tea
    // 1 only, as 4 is too low, and still keeps BLACK and OOLONG with NULL. Without the mark both
    // would be filtered out. The mark is refused when combined with OR, when one table would be
    // outer-joined to two others, next to a JOIN clause, and in a select list.
    run({
        {"SELECT T.NAME, C.LABEL FROM TEA T, CATEGORY C WHERE T.CAT = C.CAT (+) ORDER BY T.ID",
         {"Gyokuro|緑茶", "Sencha|緑茶", "Assam|紅茶", "genmaicha|<null>"},
         nullptr},
        {"SELECT C.CAT, T.NAME FROM TEA T, CATEGORY C WHERE (T.CAT (+)= C.CAT) AND C.CAT = 'OOLONG'",
         {"OOLONG|<null>"},
         nullptr},
        {"SELECT C.CAT, T.ID FROM CATEGORY C, TEA T WHERE C.CAT = T.CAT(+) AND T.PRICE(+) > 10 ORDER BY "
         "C.CAT",
         {"BLACK|<null>", "GREEN|1", "OOLONG|<null>"},
         nullptr},
        {"SELECT A.ID, B.LABEL, X.ID FROM TEA A, CATEGORY B, TEA X WHERE A.CAT = B.CAT(+) AND B.CAT = "
         "X.CAT(+) "
         "AND A.ID = 3",
         {"3|紅茶|3"},
         nullptr},
        {"SELECT T.ID FROM TEA T, CATEGORY C WHERE T.CAT = C.CAT(+) OR T.ID = 1", {}, "ORA-01719"},
        {"SELECT T.ID FROM TEA T, CATEGORY C, TEA X WHERE C.CAT(+) = T.CAT AND C.LABEL(+) = X.NAME",
         {},
         "ORA-01417"},
        {"SELECT T.ID FROM TEA T JOIN CATEGORY C ON T.CAT = C.CAT, TEA X WHERE X.ID(+) = T.ID",
         {},
         "ORA-25156"},
        {"SELECT ID FROM TEA WHERE ID IN (SELECT C.CAT(+) FROM CATEGORY C)", {}, "ORA-01705"},
    });
}

// NULL counts as the largest value when sorting: it comes last in ascending and first in
// descending order unless NULLS FIRST says otherwise. Text sorts by character code, so every
// capital comes before "genmaicha".
TEST_F(Dialect, LikeAndOrdering)
{
    // LIKE distinguishes case, and after the ESCAPE character an underscore matches only itself,
    // so 'axb' no longer fits. CODE = 'GY' finds the stored 'GY  ' because a CHAR column is
    // compared with a literal regardless of trailing blanks. In ID = ' 2' the text is converted to
    // a number and not the number to text, so the blank does no harm.
    run({
        {"SELECT NAME FROM TEA WHERE NAME LIKE 'G%'", {"Gyokuro"}, nullptr},
        {"SELECT NAME FROM TEA WHERE NAME LIKE'g%'", {"genmaicha"}, nullptr},
        {"SELECT NAME FROM TEA WHERE NAME LIKE '_ssam'", {"Assam"}, nullptr},
        {"SELECT COUNT(*) FROM DUAL WHERE 'a_b' LIKE 'a\\_b' ESCAPE '\\'", {"1"}, nullptr},
        {"SELECT COUNT(*) FROM DUAL WHERE 'axb' LIKE 'a\\_b' ESCAPE '\\'", {"0"}, nullptr},
        {"SELECT PRICE FROM TEA ORDER BY PRICE", {"3.25", "4", "12.5", "<null>"}, nullptr},
        {"SELECT PRICE FROM TEA ORDER BY PRICE DESC", {"<null>", "12.5", "4", "3.25"}, nullptr},
        {"SELECT PRICE P FROM TEA ORDER BY P NULLS FIRST", {"<null>", "3.25", "4", "12.5"}, nullptr},
        {"SELECT NAME FROM TEA ORDER BY NAME", {"Assam", "Gyokuro", "Sencha", "genmaicha"}, nullptr},
        {"SELECT ID FROM TEA WHERE CODE = 'GY'", {"1"}, nullptr},
        {"SELECT ID FROM TEA WHERE ID = ' 2'", {"2"}, nullptr},
    });
}

// Rows without a category form one group of their own, and COUNT(DISTINCT CAT) leaves that NULL
// out, which gives 2 and not 3.
TEST_F(Dialect, GroupingAndAggregates)
{
    // Three prices count: 3.25, 4 and 12.5. Their average is 19.75 / 3 = 6.5833 and their median
    // 4. The population variance divides by 3 and the sample variance by 2, hence 17.5972 against
    // 26.3958. GREEN has an even number of prices, so its median is the mean of 4 and 12.5, or
    // 8.25, and its variance is 2 * 4.25² / 1 = 36.125. BLACK has no price at all, so its sum is
    // NULL and not 0. STDDEV accepts DISTINCT, while MEDIAN refuses it.
    run({
        {"SELECT CAT, COUNT(*), SUM(PRICE), MAX(NAME) FROM TEA GROUP BY CAT ORDER BY CAT",
         {"BLACK|1|<null>|Assam", "GREEN|2|16.5|Sencha", "<null>|1|3.25|genmaicha"},
         nullptr},
        {"SELECT COUNT(DISTINCT CAT), ROUND(AVG(PRICE), 4), MIN(MADE) FROM TEA",
         {"2|6.5833|2023-12-31 00:00:00"},
         nullptr},
        {"SELECT CAT, COUNT(*) FROM TEA GROUP BY CAT HAVING COUNT(*) > 1", {"GREEN|2"}, nullptr},
        {"SELECT CAT, NAME FROM TEA GROUP BY CAT", {}, "ORA-00979: not a GROUP BY expression"},
        {"SELECT NAME, COUNT(*) FROM TEA", {}, "ORA-00937: not a single-group group function"},
        {"SELECT UPPER(CAT), COUNT(*) FROM TEA GROUP BY UPPER(CAT) ORDER BY 1",
         {"BLACK|1", "GREEN|2", "<null>|1"},
         nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE COUNT(*) > 1", {}, "ORA-00934"},
        // MEDIAN and the statistics skip NULLs; one value has a sample variance of 0 but no
        // VAR_SAMP; no value gives NULL.
        {"SELECT MEDIAN(PRICE), ROUND(VARIANCE(PRICE), 4), ROUND(VAR_POP(PRICE), 4), ROUND(STDDEV(PRICE), "
         "4), "
         "ROUND(STDDEV_POP(PRICE), 4), ROUND(VAR_SAMP(PRICE), 4), ROUND(STDDEV_SAMP(PRICE), 4) FROM TEA",
         {"4|26.3958|17.5972|5.1377|4.1949|26.3958|5.1377"},
         nullptr},
        {"SELECT CAT, MEDIAN(PRICE), VARIANCE(PRICE), VAR_SAMP(PRICE), ROUND(STDDEV(DISTINCT PRICE), 4) FROM "
         "TEA "
         "GROUP BY CAT ORDER BY CAT",
         {"BLACK|<null>|<null>|<null>|<null>", "GREEN|8.25|36.125|36.125|6.0104", "<null>|3.25|0|<null>|0"},
         nullptr},
        {"SELECT MEDIAN(DISTINCT PRICE) FROM TEA",
         {},
         "ORA-30482: DISTINCT option not allowed for this function"},
    });
}

// These messages are compared closely because the program reads them. Unquoted names appear in
// upper case, while quoted ones keep their spelling, so "name" does not find the column NAME.
TEST_F(Dialect, ErrorsTheProgramReads)
{
    // A condition is not a value here, and the error depends on where the two are mixed up: 1 = 1
    // in a select list lacks its FROM, inside a function call it lacks the closing parenthesis,
    // and a bare value used as a condition lacks its operator. TRUE is read as a column name. A
    // closing semicolon is an invalid character, since it separates statements in client tools and
    // is not part of one. SELECT *, 1 and SELECT 1, * fail with different codes.
    run({
        {"SELECT XCOL FROM TEA", {}, "ORA-00904: \"XCOL\": invalid identifier"},
        {"SELECT T.XCOL FROM TEA T", {}, "ORA-00904: \"T\".\"XCOL\": invalid identifier"},
        {"SELECT \"name\" FROM TEA", {}, "ORA-00904: \"name\": invalid identifier"},
        {"SELECT \"abc\" FROM DUAL", {}, "ORA-00904: \"abc\": invalid identifier"},
        {"SELECT * FROM NO_SUCH_TABLE", {}, "ORA-00942: table or view does not exist"},
        {"SELECT * FROM READER.TEA", {}, "ORA-00942: table or view does not exist"},
        {"SELECT 1 FROM DUAL;", {}, "ORA-00911: invalid character"},
        {"SELECT 1 FROM DUAL SELECT 2 FROM DUAL", {}, "ORA-00933: SQL command not properly ended"},
        {"SELECT * FROM TEA LIMIT 1", {}, "ORA-00933"},
        {"SELECT `ID` FROM TEA", {}, "ORA-00911: invalid character"},
        {"SELECT ID FROM TEA WHERE ID IN ()", {}, "ORA-00936: missing expression"},
        {"SELECT ID FROM TEA WHERE ID == 1", {}, "ORA-00936"},
        {"SELECT CAT FROM TEA, CATEGORY", {}, "ORA-00918: column ambiguously defined"},
        {"SELECT 1 MODE FROM DUAL", {}, "ORA-00923: FROM keyword not found where expected"},
        {"SELECT NOSUCHFUNC(1) FROM DUAL", {}, "ORA-00904: \"NOSUCHFUNC\": invalid identifier"},
        {"SELECT (1 FROM DUAL", {}, "ORA-00907: missing right parenthesis"},
        {"SELEKT 1 FROM DUAL", {}, "ORA-00900: invalid SQL statement"},
        {"SELECT 'abc FROM DUAL", {}, "ORA-01756: quoted string not properly terminated"},
        {"SELECT ID FROM TEA T WHERE T.ID = TRUE", {}, "ORA-00904: \"TRUE\": invalid identifier"},
        {"SELECT IFNULL(NAME, 'x') FROM TEA", {}, "ORA-00904: \"IFNULL\": invalid identifier"},
        {"SELECT *, 1 FROM DUAL", {}, "ORA-00923: FROM keyword not found where expected"},
        {"SELECT ID FROM TEA WHERE 1", {}, "ORA-00920: invalid relational operator"},
        {"SELECT ID FROM TEA WHERE ID = 1 AND NAME", {}, "ORA-00920: invalid relational operator"},
        {"SELECT 1 = 1 FROM DUAL", {}, "ORA-00923: FROM keyword not found where expected"},
        {"SELECT NVL(1 = 1, 2) FROM DUAL", {}, "ORA-00907: missing right parenthesis"},
        {"SELECT CASE WHEN 1 THEN 2 END FROM DUAL", {}, "ORA-00920: invalid relational operator"},
        {"SELECT DISTINCT NAME FROM TEA ORDER BY ID", {}, "ORA-01791: not a SELECTed expression"},
        {"SELECT 1, * FROM DUAL", {}, "ORA-00936: missing expression"},
        {"SELECT ID FROM TEA GROUP BY ID HAVING", {}, "ORA-00936: missing expression"},
    });
}

// A construct the sample database does not implement must fail and name itself in parentheses, so
// that nobody takes a wrong result for Oracle's answer.
TEST_F(Dialect, UnsupportedConstructsFailNamingThem)
{
    // ROWNUM is accepted in simple limits but not under OR. The last two cases are not gaps of
    // this kind: an unknown database link has its own code, and SET belongs to a client tool and
    // is no SQL statement.
    run({
        {"SELECT * FROM TEA PIVOT (COUNT(*) FOR CAT IN ('GREEN'))",
         {},
         "ORA-03001: unimplemented feature (sample database: PIVOT)"},
        {"SELECT NAME FROM TEA WHERE ROWNUM <= 2 OR ID = 4",
         {},
         "ORA-03001: unimplemented feature (sample database: ROWNUM in this condition)"},
        {"SELECT SYS_GUID() FROM DUAL",
         {},
         "ORA-03001: unimplemented feature (sample database: function SYS_GUID)"},
        {"CREATE TABLE T2 (A NUMBER) PARTITION BY REFERENCE (T2_FK)",
         {},
         "ORA-03001: unimplemented feature (sample database: REFERENCE partitioning)"},
        {"SELECT * FROM TEA AS OF TIMESTAMP SYSDATE",
         {},
         "ORA-03001: unimplemented feature (sample database: flashback query)"},
        {"SELECT WM_CONCAT(NAME) FROM TEA",
         {},
         "ORA-03001: unimplemented feature (sample database: aggregate WM_CONCAT)"},
        {"SELECT COUNT(*) FROM DUAL@\"LINK\"", {}, "ORA-02019"},
        {"SET SERVEROUTPUT ON", {}, "ORA-00900: invalid SQL statement"},
    });
}

TEST_F(Dialect, DmlAndColumnChecks)
{
    // A refused statement changes nothing, so the counts further down still start from the four
    // teas. The name of the unique constraint is generated, so only its beginning is compared. The
    // empty string is refused as NULL. The long name has 25 characters against a limit of 20.
    // PRICE has 8 digits with 2 after the point, which leaves 6 before it, one too few for
    // 1234567.
    run({
        {"INSERT INTO TEA (ID, NAME) VALUES (1, 'dup')", {}, "ORA-00001: unique constraint (SCOTT.SYS_C"},
        {"INSERT INTO TEA (ID) VALUES (10)",
         {},
         "ORA-01400: cannot insert NULL into (\"SCOTT\".\"TEA\".\"NAME\")"},
        {"INSERT INTO TEA (ID, NAME) VALUES (10, '')", {}, "ORA-01400"},
        {"UPDATE TEA SET NAME = NULL WHERE ID = 1",
         {},
         "ORA-01407: cannot update (\"SCOTT\".\"TEA\".\"NAME\") to NULL"},
        {"INSERT INTO TEA (ID, NAME) VALUES (11, 'this name is far too long')",
         {},
         "ORA-12899: value too large for column \"SCOTT\".\"TEA\".\"NAME\" (actual: 25, maximum: 20)"},
        {"INSERT INTO TEA (ID, NAME, PRICE) VALUES (12, 'x', 1234567)", {}, "ORA-01438"},
        {"INSERT INTO TEA (ID, NAME, XCOL) VALUES (13, 'x', 1)",
         {},
         "ORA-00904: \"XCOL\": invalid identifier"},
        {"INSERT INTO TEA (ID, NAME) VALUES (14, 'x', 1)", {}, "ORA-00913: too many values"},
        {"INSERT INTO TEA (ID, NAME) VALUES (14)", {}, "ORA-00947: not enough values"},
        {"INSERT INTO TEA (ID, NAME) VALUES ('abc', 'x')", {}, "ORA-01722: invalid number"},
        {"INSERT INTO DUAL VALUES ('Y')", {}, "ORA-01031: insufficient privileges"},
        {"DELETE FROM NO_SUCH WHERE 1 = 1", {}, "ORA-00942"},
    });
    // Text is converted to the type of its column. Excess decimals are rounded, 7.125 to 7.13,
    // while excess digits before the point were an error above.
    EXPECT_EQ(exec("INSERT INTO TEA (ID, NAME, PRICE, MADE) VALUES (20, 'New', '7.125', '25-01-02')"), 1);
    EXPECT_EQ(rows("SELECT PRICE, MADE FROM TEA WHERE ID = 20"), QStringList{"7.13|2025-01-02 00:00:00"});
    // The two GREEN prices double from 12.5 and 4 to 25 and 8, which gives the 33 below.
    EXPECT_EQ(exec("UPDATE TEA T SET T.PRICE = T.PRICE * 2 WHERE T.CAT = 'GREEN'"), 2);
    EXPECT_EQ(rows("SELECT SUM(PRICE) FROM TEA WHERE CAT = 'GREEN'"), QStringList{"33"});
    // Builds the keys C1 and C2. None of the three original categories starts with C, so the
    // pattern finds and later deletes only these two.
    EXPECT_EQ(exec("INSERT INTO CATEGORY (CAT, LABEL) SELECT 'C' || ID, NAME FROM TEA WHERE ID < 3"), 2);
    EXPECT_EQ(rows("SELECT LABEL FROM CATEGORY WHERE CAT LIKE 'C%' ORDER BY CAT"),
              QStringList({"Gyokuro", "Sencha"}));
    EXPECT_EQ(exec("DELETE FROM CATEGORY WHERE CAT LIKE 'C%'"), 2);
    // The appended bar makes the two blanks visible that CHAR(4) adds to 'GY'.
    EXPECT_EQ(rows("SELECT CODE || '|' FROM TEA WHERE ID = 1"), QStringList{"GY  |"});
    exec("CREATE TABLE STAMP (T TIMESTAMP, D DATE)");
    exec("INSERT INTO STAMP VALUES (TO_TIMESTAMP('2024-01-02 03:04:05.123', 'YYYY-MM-DD HH24:MI:SS.FF'), "
         "TO_DATE('2024-01-02', 'YYYY-MM-DD'))");
    // FF3 asks for three fraction digits, whereas the default timestamp format writes six.
    EXPECT_EQ(rows("SELECT TO_CHAR(T, 'YYYY-MM-DD HH24:MI:SS.FF3'), TO_CHAR(T) FROM STAMP"),
              QStringList{"2024-01-02 03:04:05.123|24-01-02 03:04:05.123000"});
    // A date and a timestamp compare directly. T is later on the same day than D, which is at
    // midnight.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM STAMP WHERE D < SYSDATE AND T > D"), QStringList{"1"});
    // Values holding "%1"-like text are stored and measured as written.
    EXPECT_EQ(exec("INSERT INTO TEA (ID, NAME) VALUES (21, '%2 off')"), 1);
    EXPECT_EQ(exec("INSERT INTO TEA (ID, NAME) VALUES (22, 'a%1b')"), 1);
    // The sizes are 6 + 2 and 4 + 2 bytes. If such text passed through argument substitution, a
    // marker would be replaced and the size would change.
    EXPECT_EQ(rows("SELECT NAME, VSIZE(NAME || '%2') FROM TEA WHERE ID IN (21, 22) ORDER BY ID"),
              (QStringList{"%2 off|8", "a%1b|6"}));
}

// What a close asks before it ends a session: is a transaction open?
TEST_F(Dialect, LocalTransactionIdIsSetOnlyWhileATransactionIsOpen)
{
    // A name without parentheses that is no column: it has to be resolved as a package function.
    // It is accepted bare and with SYS in front, but not with another owner.
    const QString ask = "SELECT DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL";
    // Reading does not open a transaction, so the set-up's commit still holds and the query itself
    // does not change its own answer.
    EXPECT_EQ(rows(ask), QStringList{"<null>"});
    EXPECT_EQ(rows("SELECT SYS.DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL"), QStringList{"<null>"});
    exec("UPDATE TEA SET NAME = 'x' WHERE ID = 1");
    // The identifier is kept for comparison, as its value is not fixed. Asking twice must give the
    // same one.
    const QStringList first = rows(ask);
    ASSERT_EQ(first.size(), 1);
    EXPECT_NE(first.first(), "<null>");
    EXPECT_EQ(rows(ask), first); // the same transaction
    main->commit();
    EXPECT_EQ(rows(ask), QStringList{"<null>"});
    // A delete opens a transaction just as the update did, and a rollback ends it just as the
    // commit did.
    exec("DELETE FROM TEA WHERE ID = 1");
    EXPECT_NE(rows(ask).first(), "<null>");
    main->rollback();
    EXPECT_EQ(rows(ask), QStringList{"<null>"});
    // Any other name of the package is still an unknown identifier.
    EXPECT_THROW(rows("SELECT DBMS_TRANSACTION.OTHER_ID FROM DUAL"), EDatabaseError);
    EXPECT_THROW(rows("SELECT HR.DBMS_TRANSACTION.LOCAL_TRANSACTION_ID FROM DUAL"), EDatabaseError);
}

TEST_F(Dialect, AlterSessionChangesSessionState)
{
    // Opens a transaction, so that the check two lines on can tell whether ALTER SESSION ended it.
    exec("INSERT INTO TEA (ID, NAME) VALUES (50, 'x')");
    EXPECT_EQ(exec("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY/MM/DD HH24:MI:SS'"), 0);
    EXPECT_TRUE(main->inTransaction()); // ALTER SESSION does not commit
    // The new format works in both directions: TO_CHAR without a format writes it, and text
    // compared with a date is read by it. The refused settings come after these checks, each with
    // its own error: a bad format, an unknown parameter, a value that is not implemented and a
    // schema that does not exist.
    run({
        {"SELECT TO_CHAR(MADE) FROM TEA WHERE ID = 1", {"2024/05/01 08:00:00"}, nullptr},
        {"SELECT COUNT(*) FROM TEA WHERE MADE = '2024/06/15 00:00:00'", {"1"}, nullptr},
        {"SELECT SYS_CONTEXT('USERENV', 'NLS_DATE_FORMAT') FROM DUAL", {"YYYY/MM/DD HH24:MI:SS"}, nullptr},
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-ZZ'", {}, "ORA-01821: date format not recognized"},
        {"ALTER SESSION SET NO_SUCH_THING = 1", {}, "ORA-02248: invalid option for ALTER SESSION"},
        {"ALTER SESSION SET NLS_SORT = 'JAPANESE_M'",
         {},
         "ORA-03001: unimplemented feature (sample database: NLS_SORT = JAPANESE_M)"},
        {"ALTER SESSION SET CURRENT_SCHEMA = NOBODY", {}, "ORA-01435: user does not exist"},
    });
    // Removes tea 50, or the final count would be 5 and not 4.
    main->rollback();
    // Only the schema in which bare table names are looked up changes. The session still belongs
    // to SCOTT, which is why USER differs from CURRENT_SCHEMA below, and TEA is not found until
    // the schema is set back.
    exec("ALTER SESSION SET CURRENT_SCHEMA = READER");
    EXPECT_TRUE(error("SELECT * FROM TEA").startsWith("ORA-00942"));
    EXPECT_EQ(rows("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA'), USER FROM DUAL"),
              QStringList{"READER|SCOTT"});
    exec("ALTER SESSION SET CURRENT_SCHEMA = SCOTT");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM TEA"), QStringList{"4"});
}

TEST_F(Dialect, DropOfMissingObjectsGivesEachKindsCode)
{
    // Left uncommitted on purpose: whether it survives the rollback at the end shows if the
    // statements in between committed.
    exec("INSERT INTO CATEGORY VALUES ('X', 'pending')");
    // Tables and views share one code, and so do packages and procedures, while the other kinds
    // have their own. Some messages quote the name, with or without the schema, so they cannot be
    // handled as fixed text. READER exists, so dropping it fails for lack of privilege and not as
    // an unknown user.
    run({
        {"DROP TABLE NO_SUCH", {}, "ORA-00942: table or view does not exist"},
        {"DROP INDEX NO_SUCH", {}, "ORA-01418: specified index does not exist"},
        {"DROP VIEW NO_SUCH", {}, "ORA-00942: table or view does not exist"},
        {"DROP SEQUENCE NO_SUCH", {}, "ORA-02289: sequence does not exist"},
        {"DROP SYNONYM NO_SUCH", {}, "ORA-01434: private synonym to be dropped does not exist"},
        {"DROP PUBLIC SYNONYM NO_SUCH", {}, "ORA-01432: public synonym to be dropped does not exist"},
        {"DROP CLUSTER NO_SUCH INCLUDING TABLES", {}, "ORA-00943: cluster does not exist"},
        {"DROP TRIGGER SCOTT.NO_SUCH", {}, "ORA-04080: trigger 'NO_SUCH' does not exist"},
        {"DROP PACKAGE BODY NO_SUCH", {}, "ORA-04043: object NO_SUCH does not exist"},
        {"DROP PROCEDURE NO_SUCH", {}, "ORA-04043: object NO_SUCH does not exist"},
        {"DROP MATERIALIZED VIEW NO_SUCH",
         {},
         "ORA-12003: materialized view \"SCOTT\".\"NO_SUCH\" does not exist"},
        {"DROP MATERIALIZED VIEW LOG ON TEA",
         {},
         "ORA-12002: there is no materialized view log on table \"SCOTT\".\"TEA\""},
        {"DROP DATABASE LINK NO_SUCH", {}, "ORA-02024: database link not found"},
        {"DROP USER NO_SUCH CASCADE", {}, "ORA-01918: user 'NO_SUCH' does not exist"},
        {"DROP USER READER", {}, "ORA-01031: insufficient privileges"},
    });
    // Each DDL committed the pending row first.
    main->rollback();
    // The row is there although every DROP failed, so the commit happens before the statement is
    // carried out and does not depend on its success.
    EXPECT_EQ(rows("SELECT LABEL FROM CATEGORY WHERE CAT = 'X'"), QStringList{"pending"});
}

// Whole numbers beyond 64 bits stay exact to Oracle's 38 digits through + - * and TO_CHAR,
// and compare as numbers.
TEST_F(Dialect, WholeNumbersBeyond64BitsStayExact)
{
    // 9223372036854775807 is the largest signed 64-bit integer, so adding 1 would overflow there,
    // and a double keeps only about 16 digits. In double precision the difference
    // 12345678901234567890 - 12345678901234567000 would not come out as exactly 890. The case with
    // 38 nines sits at the upper limit of the exact range. TO_CHAR is used so that the digits are
    // compared as text and not rounded on the way out. As soon as a fraction takes part, ordinary
    // double arithmetic applies, and NULL still makes the whole result NULL.
    run({
        {"SELECT TO_CHAR(12345678901234567890 + 1) FROM DUAL", {"12345678901234567891"}, nullptr},
        {"SELECT TO_CHAR(9223372036854775807 + 1), TO_CHAR(-9223372036854775807 - 10) FROM DUAL",
         {"9223372036854775808|-9223372036854775817"},
         nullptr},
        {"SELECT TO_CHAR(123456789012345678 * 1000000000000) FROM DUAL",
         {"123456789012345678000000000000"},
         nullptr},
        {"SELECT TO_CHAR(99999999999999999999999999999999999999 - 1) FROM DUAL",
         {"99999999999999999999999999999999999998"},
         nullptr},
        {"SELECT 12345678901234567890 - 12345678901234567000 FROM DUAL", {"890"}, nullptr},
        {"SELECT COUNT(*) FROM DUAL WHERE -12345678901234567890 * 2 < 0 AND 12345678901234567890 > 9",
         {"1"},
         nullptr},
        // Fractions stay in double precision.
        {"SELECT 1.5 + 2, 7 - 10, 3 * 0.5, 2 + NULL FROM DUAL", {"3.5|-3|1.5|<null>"}, nullptr},
    });
}
