// Interval values on the sample database: literals, NUMTODSINTERVAL and NUMTOYMINTERVAL,
// arithmetic with dates and timestamps, EXTRACT and TO_CHAR give the same in a query and in a
// block; INTERVAL columns and variables keep their kind and precision.

#include "sampletestenv.h"

using dbtest::SampleFixture;

namespace {

class SampleIntervals : public SampleFixture
{
protected:
    // The expression in a query on DUAL: its value, or the first line of its error.
    QString inQuery(const QString& expression)
    {
        const QString sql = QStringLiteral("SELECT %1 FROM DUAL").arg(expression);
        const QString failure = error(sql);
        if (!failure.isEmpty())
            return failure.section(QLatin1Char('\n'), 0, 0);
        return rows(sql).value(0);
    }
};

struct ExpressionCase
{
    const char* expression;
    const char* expected; // the value, or the error's first line
};

TEST_F(SampleIntervals, ExpressionsGiveTheSameInQueriesAndBlocks)
{
    const std::vector<ExpressionCase> cases = {
        {"INTERVAL '1' DAY", "+01 00:00:00.000000"},
        {"INTERVAL '2 03:04:05' DAY TO SECOND", "+02 03:04:05.000000"},
        {"INTERVAL '1-2' YEAR TO MONTH", "+01-02"},
        {"INTERVAL '123' DAY(3)", "+123 00:00:00.000000"},
        {"NUMTODSINTERVAL(90, 'MINUTE')", "+000000000 01:30:00.000000"},
        {"NUMTODSINTERVAL(1.5, 'second')", "+000000000 00:00:01.500000"},
        {"NUMTOYMINTERVAL(1.5, 'YEAR')", "+000000001-06"},
        {"TO_CHAR(TIMESTAMP '2024-01-31 10:00:00' + INTERVAL '2 03:04:05' DAY TO SECOND, 'YYYY-MM-DD "
         "HH24:MI:SS')",
         "2024-02-02 13:04:05"},
        {"TO_CHAR(DATE '2024-03-01' - INTERVAL '1' SECOND, 'YYYY-MM-DD HH24:MI:SS')", "2024-02-29 23:59:59"},
        {"TO_CHAR(INTERVAL '2' DAY + DATE '2024-12-31', 'YYYY-MM-DD')", "2025-01-02"},
        {"TO_CHAR(DATE '2024-01-15' + INTERVAL '1-1' YEAR TO MONTH, 'YYYY-MM-DD')", "2025-02-15"},
        {"TIMESTAMP '2024-01-01 12:00:00' - TIMESTAMP '2024-01-01 10:30:00'", "+000000000 01:30:00.000000"},
        {"TIMESTAMP '2024-01-01 10:00:00' - TIMESTAMP '2024-01-03 12:00:00'", "-000000002 02:00:00.000000"},
        {"INTERVAL '1' HOUR * 3", "+000000000 03:00:00.000000"},
        {"2 * INTERVAL '1' MONTH", "+000000000-02"},
        {"INTERVAL '1' DAY / 4", "+000000000 06:00:00.000000"},
        {"INTERVAL '1' HOUR + INTERVAL '30' MINUTE", "+000000000 01:30:00.000000"},
        {"-INTERVAL '1' MONTH", "-000000000-01"},
        {"EXTRACT(HOUR FROM INTERVAL '1 2:03' DAY TO MINUTE)", "2"},
        {"EXTRACT(YEAR FROM INTERVAL '3-4' YEAR TO MONTH)", "3"},
        {"EXTRACT(SECOND FROM INTERVAL '30.5' SECOND)", "30.5"},
        {"EXTRACT(MONTH FROM DATE '2024-05-06')", "5"},
        {"EXTRACT(MINUTE FROM TIMESTAMP '2024-01-01 10:45:30')", "45"},
        {"TO_CHAR(INTERVAL '1-2' YEAR TO MONTH)", "+01-02"},
        {"CASE WHEN INTERVAL '-1' DAY < INTERVAL '1' SECOND THEN 'yes' ELSE 'no' END", "yes"},
        {"CASE WHEN TIMESTAMP '2024-01-01 12:00:00' - TIMESTAMP '2024-01-01 10:30:00' > INTERVAL '1' HOUR "
         "THEN 'yes' ELSE 'no' END",
         "yes"},
        // Errors as Oracle's.
        {"TO_CHAR(DATE '2024-01-31' + INTERVAL '1' MONTH)", "ORA-01839: date not valid for month specified"},
        {"INTERVAL '1' HOUR + 1", "ORA-30081: invalid data type for datetime/interval arithmetic"},
        {"INTERVAL '1' HOUR + INTERVAL '1' MONTH",
         "ORA-30081: invalid data type for datetime/interval arithmetic"},
        {"EXTRACT(YEAR FROM INTERVAL '1' HOUR)", "ORA-30076: invalid extract field for extract source"},
        {"EXTRACT(HOUR FROM DATE '2024-01-01')", "ORA-30076: invalid extract field for extract source"},
        {"NUMTODSINTERVAL(1, 'WEEK')", "ORA-01760: illegal argument for function"},
        {"INTERVAL '1' DAY / 0", "ORA-01476: divisor is equal to zero"},
    };
    for (const ExpressionCase& c : cases) {
        const QString expression = QString::fromUtf8(c.expression);
        EXPECT_EQ(inQuery(expression), QString::fromUtf8(c.expected)) << "query: " << c.expression;
        EXPECT_EQ(blockResult(QStringLiteral("BEGIN :R := %1; END;").arg(expression)),
                  QString::fromUtf8(c.expected))
            << "block: " << c.expression;
    }
}

TEST_F(SampleIntervals, ColumnsKeepTheirKindAndPrecision)
{
    exec("CREATE TABLE \"Wait times\" (ID NUMBER PRIMARY KEY, D INTERVAL DAY TO SECOND, "
         "Y INTERVAL YEAR TO MONTH, D3 INTERVAL DAY(3) TO SECOND(0))");
    exec("INSERT INTO \"Wait times\" VALUES (1, INTERVAL '1 02:00:00' DAY TO SECOND, INTERVAL '2-3' YEAR TO "
         "MONTH, INTERVAL '100 00:00:01.7' DAY(3) TO SECOND)");
    exec("INSERT INTO \"Wait times\" VALUES (2, NUMTODSINTERVAL(30, 'SECOND'), NUMTOYMINTERVAL(5, 'MONTH'), "
         "NULL)");
    expectCases({
        {"SELECT ID, D, Y, D3 FROM \"Wait times\" ORDER BY ID",
         {"1|+01 02:00:00.000000|+02-03|+100 00:00:02", "2|+00 00:00:30.000000|+00-05|<null>"}},
        {"SELECT ID FROM \"Wait times\" WHERE D > INTERVAL '1' MINUTE", {"1"}},
        {"SELECT TO_CHAR(DATE '2024-01-15' + Y, 'YYYY-MM-DD'), EXTRACT(HOUR FROM D) FROM \"Wait times\" "
         "WHERE ID = 1",
         {"2026-04-15|2"}},
        {"SELECT DATA_TYPE FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'Wait times' ORDER BY COLUMN_ID",
         {"NUMBER", "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL YEAR(2) TO MONTH",
          "INTERVAL DAY(3) TO SECOND(0)"}},
        // A value beyond the leading precision, or of the other kind, is refused.
        {"INSERT INTO \"Wait times\" (ID, D) VALUES (3, INTERVAL '100' DAY(3))",
         {},
         "ORA-01873: the leading precision of the interval is too small"},
        {"INSERT INTO \"Wait times\" (ID, D) VALUES (3, INTERVAL '1' YEAR)",
         {},
         "ORA-00932: inconsistent datatypes: expected INTERVAL DAY TO SECOND got INTERVAL YEAR TO MONTH"},
        {"INSERT INTO \"Wait times\" (ID, Y) VALUES (3, 5)",
         {},
         "ORA-00932: inconsistent datatypes: expected INTERVAL YEAR TO MONTH got NUMBER"},
        {"CREATE TABLE BAD_IV (D INTERVAL DAY(10) TO SECOND)",
         {},
         "ORA-30088: datetime/interval precision is out of range"},
    });
}

TEST_F(SampleIntervals, VariablesKeepTheirKindAndPrecision)
{
    exec("CREATE TABLE WAITS (ID NUMBER PRIMARY KEY, D INTERVAL DAY TO SECOND, Y INTERVAL YEAR TO MONTH)");
    exec("INSERT INTO WAITS VALUES (1, INTERVAL '1 02:00:00' DAY TO SECOND, INTERVAL '2-3' YEAR TO MONTH)");
    const std::vector<ExpressionCase> cases = {
        // Declared DAY(2): printed with two digits of days.
        {"DECLARE v INTERVAL DAY TO SECOND := NUMTODSINTERVAL(36, 'HOUR'); BEGIN :R := v; END;",
         "+01 12:00:00.000000"},
        {"DECLARE v INTERVAL DAY(4) TO SECOND := INTERVAL '3' DAY; BEGIN :R := TO_CHAR(v); END;",
         "+0003 00:00:00.000000"},
        {"DECLARE v INTERVAL YEAR TO MONTH := '1-6'; BEGIN v := v * 2; :R := v; END;", "+03-00"},
        // From columns and back, through %TYPE.
        {"DECLARE v WAITS.D%TYPE; w INTERVAL YEAR TO MONTH; BEGIN SELECT D, Y INTO v, w FROM WAITS WHERE ID "
         "= 1; "
         "v := v + INTERVAL '30' MINUTE; UPDATE WAITS SET D = v WHERE ID = 1; SELECT D INTO v FROM WAITS; "
         ":R := v || ' ' || EXTRACT(MONTH FROM w); END;",
         "+01 02:30:00.000000 3"},
        {"DECLARE t TIMESTAMP := TIMESTAMP '2024-01-01 00:00:00'; u TIMESTAMP := TIMESTAMP '2024-01-02 "
         "06:00:00'; "
         "BEGIN :R := u - t; END;",
         "+000000001 06:00:00.000000"},
        // DATE minus DATE stays a number of days.
        {"DECLARE d DATE := DATE '2024-01-03'; BEGIN :R := d - DATE '2024-01-01'; END;", "2"},
        {"DECLARE v INTERVAL DAY TO SECOND; BEGIN v := NUMTODSINTERVAL(100, 'DAY'); :R := v; END;",
         "ORA-01873: the leading precision of the interval is too small"},
        {"DECLARE v INTERVAL DAY TO SECOND; BEGIN v := INTERVAL '1' YEAR; :R := v; END;",
         "ORA-06550: line 1, column 41:"},
        {"DECLARE v INTERVAL DAY TO SECOND; BEGIN v := 'soon'; :R := v; END;",
         "ORA-01867: the interval is invalid"},
    };
    for (const ExpressionCase& c : cases)
        EXPECT_EQ(blockResult(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
    EXPECT_EQ(rows("SELECT D FROM WAITS"), QStringList({"+01 02:30:00.000000"}));
}

TEST_F(SampleIntervals, VariablesTakePartInDateArithmeticOfSql)
{
    exec("CREATE TABLE DUE (ID NUMBER, AT DATE, LAG INTERVAL DAY TO SECOND)");
    exec("INSERT INTO DUE VALUES (1, DATE '2026-01-31', INTERVAL '2' HOUR)");
    const std::vector<ExpressionCase> cases = {
        {"DECLARE v INTERVAL DAY TO SECOND := INTERVAL '1 06:00:00' DAY TO SECOND; d DATE; BEGIN "
         "SELECT AT + v INTO d FROM DUE; :R := TO_CHAR(d, 'YYYY-MM-DD HH24:MI'); END;",
         "2026-02-01 06:00"},
        {"DECLARE v INTERVAL YEAR TO MONTH := INTERVAL '1' MONTH; d DATE; BEGIN "
         "SELECT AT + v * 2 INTO d FROM DUE; :R := TO_CHAR(d, 'YYYY-MM-DD'); END;",
         "2026-03-31"},
        {"DECLARE v INTERVAL YEAR TO MONTH := INTERVAL '1' MONTH; d DATE; BEGIN "
         "SELECT AT + v INTO d FROM DUE; :R := TO_CHAR(d, 'YYYY-MM-DD'); END;",
         "ORA-01839: date not valid for month specified"},
        // Compared and added with an interval column; a NULL interval gives NULL.
        {"DECLARE v INTERVAL DAY TO SECOND := NUMTODSINTERVAL(90, 'MINUTE'); n NUMBER; BEGIN "
         "SELECT COUNT(*) INTO n FROM DUE WHERE LAG > v; :R := n; END;",
         "1"},
        {"DECLARE v INTERVAL DAY TO SECOND := INTERVAL '30' MINUTE; w INTERVAL DAY TO SECOND; BEGIN "
         "SELECT LAG + v INTO w FROM DUE; :R := w; END;",
         "+00 02:30:00.000000"},
        {"DECLARE v INTERVAL DAY TO SECOND; d DATE; BEGIN SELECT AT + v INTO d FROM DUE; "
         ":R := NVL(TO_CHAR(d), 'none'); END;",
         "none"},
        // The two kinds do not mix.
        {"DECLARE v INTERVAL YEAR TO MONTH := INTERVAL '1' YEAR; w INTERVAL DAY TO SECOND; BEGIN "
         "SELECT LAG + v INTO w FROM DUE; :R := w; END;",
         "ORA-30081: invalid data type for datetime/interval arithmetic"},
    };
    for (const ExpressionCase& c : cases)
        EXPECT_EQ(blockResult(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected))
            << c.expression;
    expectCases({
        {"SELECT TO_CHAR(DATE '2026-01-01' + CAST('+01 02:00:00' AS INTERVAL DAY TO SECOND), 'DD HH24') "
         "FROM DUAL",
         {"02 02"}},
        {"SELECT CAST('+01-02' AS INTERVAL YEAR TO MONTH) FROM DUAL", {"+01-02"}},
        {"SELECT CAST('+01-02' AS INTERVAL DAY TO SECOND) FROM DUAL",
         {},
         "ORA-01867: the interval is invalid"},
    });
}

} // namespace
