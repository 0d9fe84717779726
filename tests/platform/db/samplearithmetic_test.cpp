// Integer arithmetic that SQLite does natively must give exactly what the sample database's
// own NUMBER arithmetic gives: each expression is run over NUMBER(p) columns and over plain
// NUMBER columns holding the same values, and the values (type and digits) must agree.

#include "sampletestenv.h"

#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include <QRegularExpression>

using namespace dbtest;

namespace {

class SampleArithmetic : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        // I*/J* are NUMBER(p) columns; P*/Q* plain NUMBER columns with the same values, which
        // the engine cannot bound and so computes its own way.
        exec("CREATE TABLE T (K NUMBER(2), I6 NUMBER(6), J6 NUMBER(6), I9 NUMBER(9), I18 NUMBER(18), "
             "J18 NUMBER(18), P6 NUMBER, Q6 NUMBER, P9 NUMBER, P18 NUMBER, Q18 NUMBER, D NUMBER(8,2))");
        const char* rows[] = {
            "1, 999999, 999999, 999999999, 999999999999999000, 999999999999999000, 999999, 999999, "
            "999999999, 999999999999999000, 999999999999999000, 1.25",
            "2, -999999, 1, -999999999, -999999999999999000, 1, -999999, 1, -999999999, "
            "-999999999999999000, 1, -0.5",
            "3, 0, -7, 0, 5, -3, 0, -7, 0, 5, -3, 0",
            "4, NULL, 3, NULL, NULL, 2, NULL, 3, NULL, NULL, 2, NULL",
            "5, 123456, 654321, 987654321, 123456789012345678, 9, 123456, 654321, 987654321, "
            "123456789012345678, 9, 99.99",
        };
        for (const char* values : rows)
            exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QLatin1String(values)));
        exec("COMMIT");
    }

    // Every value of the query's rows, as type name and text, rows in K order.
    QStringList typedRows(const QString& select)
    {
        TqzQuery query;
        query.setConnection(main.get());
        query.setSQL(QStringLiteral("SELECT %1 FROM T ORDER BY K").arg(select));
        query.open();
        QStringList out;
        for (; !query.eof(); query.next()) {
            const QVariant v = query.fields(0).value();
            out << QStringLiteral("%1 %2").arg(QLatin1String(v.metaType().name()), v.toString());
        }
        return out;
    }

    QString translated(const QString& select)
    {
        return sample::SampleSessionOf(main->session())
            ->translate(QStringLiteral("SELECT %1 FROM T").arg(select))
            ->sql;
    }
};

// The expression over bounded columns, and the same over plain NUMBER columns.
struct NativeCase
{
    const char* bounded;
    const char* plain;
};

} // namespace

TEST_F(SampleArithmetic, BoundedIntegersGiveTheExactResults)
{
    const NativeCase cases[] = {
        {"I6 + J6", "P6 + Q6"},
        {"I6 - J6", "P6 - Q6"},
        {"I6 * J6", "P6 * Q6"},
        {"I6 * 1000 + J6", "P6 * 1000 + Q6"},
        {"-(I6 - J6) * 7", "-(P6 - Q6) * 7"},
        {"I9 * I9", "P9 * P9"},                             // 18 digits: the largest native product
        {"I18 - J18 + 1", "P18 - Q18 + 1"},                 // 19 digits would not fit, stays exact
        {"I18 * J18", "P18 * Q18"},                         // 36 digits, beyond 64 bits
        {"I18 + I18 + I18 + I18", "P18 + P18 + P18 + P18"}, // beyond 64 bits through a sum
        {"I6 * 1000000000000", "P6 * 1000000000000"},
        {"I6 + NULL", "P6 + NULL"},
        {"I6 / J6", "P6 / Q6"},
        {"I6 * 2 / 4", "P6 * 2 / 4"},
        {"I6 + D", "P6 + D"},
        {"I6 * 0.5", "P6 * 0.5"},
        {"I6 + 1.5", "P6 + 1.5"},
    };
    for (const NativeCase& c : cases) {
        SCOPED_TRACE(c.bounded);
        const QStringList exact = typedRows(QLatin1String(c.plain));
        EXPECT_EQ(typedRows(QLatin1String(c.bounded)), exact);
        EXPECT_EQ(exact.size(), 5);
    }
}

TEST_F(SampleArithmetic, ResultsBeyond64BitsAndDivisionKeepOracleValues)
{
    expectCases({
        {"SELECT TO_CHAR(I18 * J18) FROM T WHERE K = 1", {"999999999999998000000000000001000000"}},
        {"SELECT TO_CHAR(I18 + I18 + I18 + I18 + I18 + I18 + I18 + I18 + I18 + I18) FROM T WHERE K = 1",
         {"9999999999999990000"}},
        {"SELECT I9 * I9 FROM T WHERE K = 2", {"999999998000000001"}},
        {"SELECT I6 * J6 + I6 FROM T WHERE K = 1", {"999999000000"}},
        {"SELECT J6 / 2, I6 + J6 FROM T WHERE K = 3", {"-3.5|-7"}},
        {"SELECT I6 / I6 FROM T WHERE K = 3", {}, "ORA-01476: divisor is equal to zero"},
        {"SELECT I6 * 2, I6 - 1 FROM T WHERE K = 4", {"<null>|<null>"}},
        {"SELECT COUNT(*) FROM T WHERE I6 * 1000 + J6 > 999999000", {"1"}},
        {"SELECT I6 + D FROM T WHERE K = 5", {"123555.99"}},
    });
}

// What the engine hands SQLite: native operators only where the result is sure to stay a
// 64-bit integer.
TEST_F(SampleArithmetic, NativeOperatorsOnlyWithinSixtyFourBits)
{
    const struct
    {
        const char* select;
        bool native;
    } cases[] = {
        {"I6 * 1000 + J6", true},  {"(I6 - J6) * -3", true},
        {"I9 * I9", true},         {"I18 + 1", false}, // 19 digits
        {"I9 * I9 * 10", false},                       // 19 digits
        {"I18 * J18", false},      {"P6 + 1", false},  // plain NUMBER: no bound
        {"I6 + D", false},                             // a fraction
        {"I6 + 1.5", false},       {"I6 / 2", false},  // division is a fraction
        {"I6 + :B", false},                            // a bind of any size
        {"NVL(I6, 0) + 1", false}, {"I6 + 9223372036854775807", false},
    };
    static const QRegularExpression arithmetic(QStringLiteral("ora_(add|sub|mul|div)\\("));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        EXPECT_EQ(!translated(QLatin1String(c.select)).contains(arithmetic), c.native);
    }
}

// A column of a subquery may hold more than its type says (a UNION ALL takes the first
// branch's type): only a table's own columns are bounded.
TEST_F(SampleArithmetic, DerivedColumnsAreNotBounded)
{
    EXPECT_EQ(rows("SELECT TO_CHAR(X.I6 * 100) FROM (SELECT I6 FROM T WHERE K = 5 UNION ALL "
                   "SELECT I18 FROM T WHERE K = 5) X ORDER BY 1"),
              (QStringList{"12345600", "12345678901234567800"}));
}

// The precision of a column is checked exactly for whole numbers, up to its last digit.
TEST_F(SampleArithmetic, WholeNumbersFillTheirPrecisionExactly)
{
    exec("CREATE TABLE W (N18 NUMBER(18), N3 NUMBER(3), N52 NUMBER(5,2))");
    const QString tooLarge =
        QStringLiteral("ORA-01438: value larger than specified precision allowed for this column");
    const struct
    {
        const char* insert;
        bool fits;
    } cases[] = {
        {"INSERT INTO W (N18) VALUES (999999999999999999)", true},
        {"INSERT INTO W (N18) VALUES (-999999999999999999)", true},
        {"INSERT INTO W (N18) VALUES (1000000000000000000)", false},
        {"INSERT INTO W (N3) VALUES (-999)", true},
        {"INSERT INTO W (N3) VALUES (1000)", false},
        {"INSERT INTO W (N52) VALUES (999)", true},
        {"INSERT INTO W (N52) VALUES (1000)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.insert);
        const QString got = error(QString::fromLatin1(c.insert));
        if (c.fits)
            EXPECT_EQ(got, QString());
        else
            EXPECT_TRUE(got.startsWith(tooLarge)) << got.toStdString();
    }
    EXPECT_EQ(rows("SELECT TO_CHAR(N18) FROM W WHERE N18 > 0"), QStringList{"999999999999999999"});
}
