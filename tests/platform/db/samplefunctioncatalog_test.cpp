// The catalogue of Oracle functions agrees with what the engine runs: every function it lists
// takes the arguments it lists, gives the type it lists, and refuses other argument counts.

#include "sampletestenv.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/samplefunctioncatalog.h"

using namespace dbtest;
using sample::ArgumentKind;
using sample::FunctionKind;
using sample::OracleFunction;
using sample::ResultKind;

namespace {

class FunctionCatalogue : public SampleFixture
{
protected:
    // A call with `count` arguments of the kinds the catalogue lists.
    static QString call(const OracleFunction& f, int count)
    {
        QStringList arguments;
        for (int i = 0; i < count; ++i) {
            const ArgumentKind kind = f.arguments.empty()
                                          ? ArgumentKind::AsIs
                                          : f.arguments[std::min<size_t>(i, f.arguments.size() - 1)];
            switch (kind) {
            case ArgumentKind::Number:
                // 2: in every number function's domain (LOG's base cannot be 1).
                arguments << QStringLiteral("2");
                break;
            case ArgumentKind::Date:
                arguments << QStringLiteral("TO_DATE('2024-01-31', 'YYYY-MM-DD')");
                break;
            case ArgumentKind::Text:
            case ArgumentKind::AsIs:
                arguments << QStringLiteral("'41'");
                break;
            }
        }
        return QStringLiteral("SELECT %1(%2) FROM DUAL").arg(f.name, arguments.join(QStringLiteral(", ")));
    }

    std::vector<qzdb::ColumnInfo> describe(const QString& sql)
    {
        std::unique_ptr<qzdb::Statement> statement = main->session()->createStatement();
        statement->prepare(sql);
        std::vector<qzdb::BindVariable> none;
        statement->execute(none);
        std::vector<std::vector<QVariant>> rows;
        EXPECT_EQ(statement->fetch(rows, 10), 1) << sql.toStdString();
        return statement->columns();
    }
};

} // namespace

TEST_F(FunctionCatalogue, PlainFunctionsRunWithTheirArgumentsAndGiveTheirType)
{
    int checked = 0;
    for (const OracleFunction& f : sample::OracleFunctions()) {
        // The regular expression functions take letters only as match parameters, and
        // REGEXP_LIKE is a condition: their own tests run them.
        if (f.sqliteFunction.isEmpty() || f.name.startsWith(QLatin1String("REGEXP_")))
            continue;
        const int most = f.maxArguments < 0 ? f.minArguments + 2 : f.maxArguments;
        for (int count = f.minArguments; count <= most; ++count) {
            const QString sql = call(f, count);
            SCOPED_TRACE(sql.toStdString());
            std::vector<qzdb::ColumnInfo> columns;
            try {
                columns = describe(sql);
            } catch (const EDatabaseError& e) {
                ADD_FAILURE() << e.message().toStdString();
                continue;
            }
            ASSERT_EQ(columns.size(), 1u);
            switch (f.result) {
            case ResultKind::Number:
                EXPECT_EQ(columns[0].type, qzdb::OraType::Number);
                break;
            case ResultKind::Date:
                EXPECT_EQ(columns[0].type, qzdb::OraType::Date);
                break;
            case ResultKind::Varchar2:
                EXPECT_EQ(columns[0].type, qzdb::OraType::Varchar2);
                EXPECT_EQ(columns[0].byteSize, f.resultSize);
                break;
            case ResultKind::Raw:
                EXPECT_EQ(columns[0].type, qzdb::OraType::Raw);
                EXPECT_EQ(columns[0].byteSize, f.resultSize);
                break;
            case ResultKind::FromArguments:
                ADD_FAILURE() << "a plain call without a result type";
                break;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

TEST_F(FunctionCatalogue, OtherArgumentCountsAreRefused)
{
    for (const OracleFunction& f : sample::OracleFunctions()) {
        // TRIM, CAST, EXTRACT and AT TIME ZONE have a syntax of their own ("TRIM(LEADING 'x' FROM
        // s)", "CAST(x AS type)", "EXTRACT(YEAR FROM d)", "t AT TIME ZONE 'UTC'").
        if (f.name == QLatin1String("TRIM") || f.name == QLatin1String("CAST") ||
            f.name == QLatin1String("EXTRACT") || f.name == QLatin1String("REGEXP_LIKE") ||
            f.name == QLatin1String("AT TIME ZONE"))
            continue;
        if (f.kind != FunctionKind::Scalar && f.kind != FunctionKind::Aggregate)
            continue;
        if (f.maxArguments >= 0) {
            const QString sql = call(f, f.maxArguments + 1);
            EXPECT_TRUE(error(sql).startsWith(QLatin1String("ORA-00909"))) << sql.toStdString();
        }
        if (f.minArguments > 0) {
            const QString sql = call(f, f.minArguments - 1);
            const char* expected = f.maxArguments < 0 ? "ORA-00938" : "ORA-00909";
            EXPECT_TRUE(error(sql).startsWith(QLatin1String(expected))) << sql.toStdString();
        }
    }
}

TEST_F(FunctionCatalogue, UnimplementedFunctionsSaySo)
{
    for (const OracleFunction& f : sample::OracleFunctions()) {
        if (f.kind != FunctionKind::Unimplemented && f.kind != FunctionKind::UnimplementedAggregate)
            continue;
        const QString what = f.kind == FunctionKind::Unimplemented ? QStringLiteral("function ")
                                                                   : QStringLiteral("aggregate ");
        EXPECT_EQ(
            error(QStringLiteral("SELECT %1(1) FROM DUAL").arg(f.name)),
            QStringLiteral("ORA-03001: unimplemented feature (sample database: %1%2)").arg(what, f.name));
    }
    EXPECT_EQ(error("SELECT NO_SUCH_FUNCTION(1) FROM DUAL"),
              "ORA-00904: \"NO_SUCH_FUNCTION\": invalid identifier");
    EXPECT_EQ(sample::FindOracleFunction(QStringLiteral("NO_SUCH_FUNCTION")), nullptr);
}
