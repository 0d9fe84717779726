// Built-in functions and operators in PL/SQL, which the runner computes itself: each
// expression gives in a block what the same expression gives in a query (values, NULLs,
// errors), and calls left to SQL or shadowed by the schema's own units resolve as they should.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"

using dbtest::SampleFixture;

namespace {

class SamplePlsqlBuiltins : public SampleFixture
{
protected:
    // The expression's value in a block (assigned to an out bind), as rows() shows a cell,
    // or the first line of its error.
    QString inBlock(const QString& expression)
    {
        return blockResult(QStringLiteral("BEGIN :R := %1; END;").arg(expression));
    }
    // The same expression in a query on DUAL.
    QString inQuery(const QString& expression)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(expression);
        const QString failure = error(sql);
        if (!failure.isEmpty())
            return failure.section(QLatin1Char('\n'), 0, 0);
        const QStringList cells = rows(sql);
        return cells.value(0);
    }
    // Both sides: the value or the error code (a block's error texts differ in their tails).
    static QString shown(const QString& result)
    {
        return result.startsWith(QLatin1String("ORA-")) ? result.left(9) : result;
    }
    void expectSame(const std::vector<const char*>& expressions)
    {
        for (const char* e : expressions) {
            const QString expression = QString::fromUtf8(e);
            const QString query = inQuery(expression);
            EXPECT_EQ(shown(inBlock(expression)), shown(query)) << e;
        }
    }
};

TEST_F(SamplePlsqlBuiltins, ArithmeticAndNumberFunctionsGiveWhatQueriesGive)
{
    expectSame({
        "7 + 5",
        "7 - 12",
        "6 * -7",
        "7 / 2",
        "1 / 3",
        "-7 / 2",
        "0.1 + 0.2",
        "123456789 * 1000",
        "MOD(17, 5)",
        "MOD(-17, 5)",
        "MOD(17, -5)",
        "MOD(17, 0)",
        "MOD(7.5, 2)",
        "MOD(-7.5, 2)",
        "MOD(NULL, 2)",
        "MOD(5, NULL)",
        "MOD('17', '5')",
        "MOD(9223372036854775807, 10)",
        "MOD(1e20, 7)",
        "MOD(7 * 1000003, 13)",
        "MOD(-9223372036854775807 - 1, -1)",
        "ROUND(2.5)",
        "ROUND(-2.5)",
        "ROUND(1234.5678, 2)",
        "ROUND(1234.5678, -2)",
        "ROUND(NULL)",
        "ROUND(2.5, NULL)",
        "ROUND(0.000123456, 5)",
        "ROUND(1e-10, 12)",
        "ROUND(15, -1)",
        "ROUND(2.567, 1.9)",
        "TRUNC(-2.7)",
        "TRUNC(1234.5678, 1)",
        "TRUNC(15, -1)",
        "TRUNC(1e20 / 3)",
        "TRUNC('3.9')",
        "ABS(-3.5)",
        "ABS(-7)",
        "ABS(NULL)",
        "ABS(0)",
        "ABS('-2')",
        "1 / 0",
        "MOD('x', 2)",
        "ROUND('1,5')",
    });
}

// POWER, SQRT, EXP, LN, LOG and BITAND: the same value in a query and in a block, NULL for a
// NULL argument, ORA-01428 naming the argument out of the function's domain.
TEST_F(SamplePlsqlBuiltins, PowerRootsLogarithmsAndBitandGiveOraclesValues)
{
    struct Case
    {
        const char* expression;
        const char* expected;
    };
    const Case cases[] = {
        {"POWER(2, 10)", "1024"},
        {"POWER(2, -2)", "0.25"},
        {"POWER(-2, 3)", "-8"},
        {"POWER(2.5, 2)", "6.25"},
        {"POWER(4, 0.5)", "2"},
        {"POWER(-2.5, 2)", "6.25"},
        {"POWER(3, 39)", "4052555153018976267"},
        {"POWER(0, 0)", "1"},
        {"POWER('3', '2')", "9"},
        {"POWER(-8, 1/3)", "ORA-01428: argument '-8' is out of range"},
        {"POWER(0, -1)", "ORA-01428: argument '0' is out of range"},
        {"POWER(10, 200)", "ORA-01426: numeric overflow"},
        {"POWER(NULL, 2)", "<null>"},
        {"POWER(2, NULL)", "<null>"},
        {"SQRT(16)", "4"},
        {"SQRT(2)", "1.4142135623731"},
        {"SQRT(0.25)", "0.5"},
        {"SQRT(0)", "0"},
        {"SQRT(-1)", "ORA-01428: argument '-1' is out of range"},
        {"SQRT(-0.5)", "ORA-01428: argument '-.5' is out of range"},
        {"SQRT(NULL)", "<null>"},
        {"EXP(0)", "1"},
        {"EXP(1)", "2.71828182845905"},
        {"EXP(-1)", "0.367879441171442"},
        {"EXP(1000)", "ORA-01426: numeric overflow"},
        {"EXP(NULL)", "<null>"},
        {"LN(1)", "0"},
        {"LN(EXP(2))", "2"},
        {"LN(10)", "2.30258509299405"},
        {"LN(0)", "ORA-01428: argument '0' is out of range"},
        {"LN(-3)", "ORA-01428: argument '-3' is out of range"},
        {"LN(NULL)", "<null>"},
        {"LOG(10, 100)", "2"},
        {"LOG(2, 8)", "3"},
        {"LOG(10, 0.001)", "-3"},
        {"LOG(2, 10)", "3.32192809488736"},
        {"LOG(0.5, 4)", "-2"},
        {"LOG(1, 10)", "ORA-01428: argument '1' is out of range"},
        {"LOG(0, 10)", "ORA-01428: argument '0' is out of range"},
        {"LOG(-2, 10)", "ORA-01428: argument '-2' is out of range"},
        {"LOG(10, 0)", "ORA-01428: argument '0' is out of range"},
        {"LOG(10, -5)", "ORA-01428: argument '-5' is out of range"},
        {"LOG(NULL, 10)", "<null>"},
        {"LOG(10, NULL)", "<null>"},
        {"BITAND(12, 10)", "8"},
        {"BITAND(-1, 255)", "255"},
        {"BITAND(-4, -6)", "-8"},
        {"BITAND(6.9, 3)", "2"},
        {"BITAND(-6.9, 7)", "2"},
        {"BITAND(0, 9223372036854775807)", "0"},
        {"BITAND(NULL, 1)", "<null>"},
        {"BITAND(1, NULL)", "<null>"},
        {"POWER('x', 2)", "ORA-01722: invalid number"},
    };
    for (const Case& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(inQuery(expression), expected) << c.expression;
        EXPECT_EQ(inBlock(expression).section(QLatin1Char('\n'), 0, 0), expected) << c.expression;
    }
}

// A SQL function the sample does not have is the same unimplemented feature in a block as in a
// query, not an undeclared name.
TEST_F(SamplePlsqlBuiltins, UnimplementedFunctionsAreNotUndeclaredNames)
{
    expectSame({"SOUNDEX('abc')", "NLS_UPPER('abc')"});
    EXPECT_TRUE(inBlock(QStringLiteral("SOUNDEX('abc')")).startsWith(QLatin1String("ORA-03001")));
}

TEST_F(SamplePlsqlBuiltins, TextFunctionsAndConversionsGiveWhatQueriesGive)
{
    expectSame({
        "TO_CHAR(1234.5)",
        "TO_CHAR(-0.5)",
        "TO_CHAR(1/3)",
        "TO_CHAR(1e20)",
        "TO_CHAR(123456789012)",
        "TO_CHAR(0)",
        "TO_CHAR(NULL)",
        "TO_CHAR('abc')",
        "TO_CHAR(1234.5, '0000000.00')",
        "TO_CHAR(1234.5, 'FM999,990.00')",
        "TO_CHAR(-42, '999')",
        "TO_CHAR(42, NULL)",
        "TO_CHAR(12345, '99')",
        "TO_CHAR(DATE '2024-03-05', 'YYYY/MM/DD')",
        "TO_CHAR(DATE '2024-03-05')",
        "TO_CHAR(TIMESTAMP '2024-03-05 10:11:12.5', 'HH24:MI:SS.FF3')",
        "TO_CHAR(DATE '2024-03-05', NULL)",
        "'a' || 'b'",
        "'a' || NULL",
        "NULL || NULL",
        "1 || 2",
        "'x' || 0.5",
        "'x' || -0.5",
        "'at ' || TO_CHAR(1000) || ': ' || TO_CHAR(6000)",
        "NVL(NULL, 5)",
        "NVL(3, 5)",
        "NVL('', 'e')",
        "NVL(NULL, NULL)",
        "NVL('a', 'b')",
        "SUBSTR('abcdef', 2, 3)",
        "SUBSTR('abcdef', -2)",
        "SUBSTR('abcdef', 0, 2)",
        "SUBSTR('abcdef', 7)",
        "SUBSTR('abcdef', 2, 0)",
        "SUBSTR('abcdef', 2, -1)",
        "SUBSTR(NULL, 1)",
        "SUBSTR('abc', NULL)",
        "SUBSTR(12345, 2, 2)",
        "SUBSTR('日本語テキスト', 2, 3)",
        "SUBSTR('abcdef', 2.9, 1.9)",
        "SUBSTR('abc', 'x')",
        "LENGTH('abc')",
        "LENGTH('')",
        "LENGTH(NULL)",
        "LENGTH(1234.5)",
        "LENGTH('日本語')",
        "LENGTH(-0.5)",
        "UPPER('abc')",
        "LOWER('ÀBC')",
        "UPPER(NULL)",
        "UPPER(12)",
        "LOWER(0.5)",
        "INSTR('hello', 'l')",
        "INSTR('hello', 'l', -1)",
        "INSTR('hello', 'l', 1, 2)",
        "INSTR('hello', 'z')",
        "INSTR('hello', 'l', 0)",
        "INSTR(NULL, 'a')",
        "INSTR('hello', NULL)",
        "INSTR('hello', 'l', 1, 0)",
        "INSTR('hello', 'l', -1, 2)",
        "INSTR(1231, 1, 2)",
    });
}

TEST_F(SamplePlsqlBuiltins, ComparisonsAndDatesGiveWhatQueriesGive)
{
    std::vector<QString> conditions = {
        "1 < 2",
        "'abc' < 'abd'",
        "NULL = NULL",
        "2 = 2.0",
        "'10' < '9'",
        "1 <> NULL",
        "-1 > -2",
        "MOD(13, 5) = 3",
        "LENGTH('ab') >= 2",
        "NVL(NULL, 1) = 1",
        "DATE '2024-01-01' < DATE '2024-01-02'",
    };
    std::vector<QByteArray> expressions;
    for (const QString& c : conditions)
        expressions.push_back(
            QStringLiteral("CASE WHEN %1 THEN 'T' WHEN NOT (%1) THEN 'F' ELSE 'N' END").arg(c).toUtf8());
    for (const char* e :
         {"DATE '2024-01-31' + 1", "DATE '2024-03-01' - DATE '2024-02-01'", "TRUNC(DATE '2024-03-17', 'MM')",
          "ROUND(DATE '2024-03-17')", "DATE '2024-01-01' + 0.5", "NVL(NULL, DATE '2024-01-01')",
          "TO_CHAR(DATE '2024-01-31' + 1, 'DD-MON-YYYY')"})
        expressions.emplace_back(e);
    std::vector<const char*> texts;
    for (const QByteArray& e : expressions)
        texts.push_back(e.constData());
    expectSame(texts);
}

// Whole-number arithmetic in assignments and conditions keeps the targets' rules (precision,
// scale, text, constants), MOD's and ABS's edge cases, NULL, and leaves a result beyond
// 64 bits to the general path instead of wrapping around.
TEST_F(SamplePlsqlBuiltins, WholeNumberArithmeticKeepsTheRules)
{
    struct Case
    {
        const char* block;
        const char* expected;
    };
    const Case cases[] = {
        {"DECLARE n NUMBER(3); BEGIN n := 999 + 1; :R := n; END;",
         "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
        {"DECLARE n NUMBER(3); BEGIN n := 998 + 1; :R := n; END;", "999"},
        {"DECLARE n NUMBER(6,2); BEGIN n := 1234 + 1; :R := n; END;", "1235"},
        {"DECLARE n NUMBER(6,2); BEGIN n := 9999 + 1; :R := n; END;",
         "ORA-06502: PL/SQL: numeric or value error: number precision too large"},
        {"DECLARE s VARCHAR2(10); BEGIN s := 7 * 6; :R := s || 'x'; END;", "42x"},
        {"DECLARE s VARCHAR2(1); BEGIN s := 7 * 6; :R := s; END;",
         "ORA-06502: PL/SQL: numeric or value error: character string buffer too small"},
        {"DECLARE n NUMBER := 9223372036854775807; BEGIN IF n * 2 > 0 AND n + n > n THEN :R := 'positive'; "
         "END IF; END;",
         "positive"},
        {"DECLARE n NUMBER := 0; BEGIN n := n + MOD(17, 0) + MOD(-17, 5) + MOD(17, -5) + ABS(-3) + "
         "MOD(-9223372036854775807 - 1, -1); :R := n; END;",
         "20"},
        {"DECLARE n NUMBER; BEGIN n := n + 1; :R := NVL(TO_CHAR(n), 'null'); END;", "null"},
        {"DECLARE n NUMBER := 2.5; BEGIN n := n * 2 + 1; :R := n; END;", "6"},
        {"DECLARE i PLS_INTEGER := 5; BEGIN i := -i * 3; :R := i; END;", "-15"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(blockResult(QString::fromUtf8(c.block)), QString::fromUtf8(c.expected)) << c.block;
    EXPECT_TRUE(blockResult(QStringLiteral("DECLARE c CONSTANT NUMBER := 1; BEGIN c := 1 + 1; :R := c; END;"))
                    .startsWith(QLatin1String("ORA-06550")));
}

// A call site that runs many times gives each run's own arguments' value, natively and through
// SQL (LPAD is left to SQL), and a site seeing dates, then timestamps, converts each its way.
TEST_F(SamplePlsqlBuiltins, CallSitesInLoopsTakeEachRunsArguments)
{
    TqzQuery query;
    query.setConnection(main.get());
    query.setSQL(QStringLiteral(
        "DECLARE s VARCHAR2(4000); n NUMBER := 0; BEGIN "
        "FOR i IN 1 .. 12 LOOP n := n + MOD(i * 7, 13); s := s || LPAD(TO_CHAR(MOD(i, 4)), 2, '0') || ','; "
        "END LOOP; "
        "FOR i IN 1 .. 2 LOOP s := s || TO_CHAR(TRUNC(CASE WHEN i = 1 THEN DATE '2024-03-17' "
        "ELSE TIMESTAMP '2024-05-20 10:00:00.5' END, 'MM'), 'YYYY-MM-DD') || ';'; END LOOP; "
        ":N := n; :S := s; END;"));
    query.paramByName(QStringLiteral("N")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("N")).setDataType(TFieldType::ftFloat);
    query.paramByName(QStringLiteral("S")).setParamType(TParamType::ptOutput);
    query.paramByName(QStringLiteral("S")).setDataType(TFieldType::ftWideString);
    query.execSQL();
    // 7, 1, 8, 2, 9, 3, 10, 4, 11, 5, 12, 6
    EXPECT_EQ(query.paramByName(QStringLiteral("N")).value().toLongLong(), 78);
    EXPECT_EQ(query.paramByName(QStringLiteral("S")).asString(),
              QStringLiteral("01,02,03,00,01,02,03,00,01,02,03,00,2024-03-01;2024-05-01;"));
}

// The schema's own function of a built-in's name takes over the name once it exists, for a
// block run before (its parsed calls remember how they resolved) as for a new one; a local
// function of the block does so from the start.
TEST_F(SamplePlsqlBuiltins, SchemaAndLocalFunctionsShadowBuiltins)
{
    const QString block = QStringLiteral("BEGIN :R := UPPER('abc') || MOD(7, 3); END;");
    auto run = [&] {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(block);
        query.paramByName(QStringLiteral("R")).setParamType(TParamType::ptOutput);
        query.paramByName(QStringLiteral("R")).setDataType(TFieldType::ftWideString);
        query.execSQL();
        return query.paramByName(QStringLiteral("R")).asString();
    };
    EXPECT_EQ(run(), QStringLiteral("ABC1"));
    exec(QStringLiteral("CREATE FUNCTION MOD(a NUMBER, b NUMBER) RETURN NUMBER IS BEGIN RETURN 42; END;"));
    EXPECT_EQ(run(), QStringLiteral("ABC42"));
    exec(QStringLiteral("DROP FUNCTION MOD"));
    EXPECT_EQ(run(), QStringLiteral("ABC1"));

    TqzQuery local;
    local.setConnection(main.get());
    local.setSQL(QStringLiteral("DECLARE FUNCTION UPPER(s VARCHAR2) RETURN VARCHAR2 IS BEGIN RETURN 'mine'; "
                                "END; BEGIN :R := UPPER('abc'); END;"));
    local.paramByName(QStringLiteral("R")).setParamType(TParamType::ptOutput);
    local.paramByName(QStringLiteral("R")).setDataType(TFieldType::ftWideString);
    local.execSQL();
    EXPECT_EQ(local.paramByName(QStringLiteral("R")).asString(), QStringLiteral("mine"));
}

} // namespace
