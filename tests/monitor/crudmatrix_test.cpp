// The table access matrix's classification of plan rows, and its rows on the sample
// database's own plans.

#include "monitor/crudmatrix.h"

#include "common/qzoption.h"
#include "sampletestenv.h"
#include "sessionobjectwindow.h"
#include "support/qstringprint.h"

using namespace dbtest;

namespace {

QString Line(const TCrudRow& row)
{
    return QStringList{row.Table, row.C, row.R, row.U, row.D}.join(QLatin1Char('|'));
}

TEST(CrudTarget, TheTargetLosesSchemaQuotesAndCase)
{
    struct Case
    {
        const char* Sql;
        bool Create;
        const char* Table;
    };
    for (const Case& c : {Case{"INSERT INTO \"Sch\".\"Emp\" VALUES (1)", false, "EMP"},
                          Case{"insert into emp(a) values (1)", false, "EMP"},
                          Case{"INSERT INTO\r\n  scott.dept\r\nSELECT * FROM X", false, "DEPT"},
                          Case{"INSERT INTO \"a b\" VALUES (1)", false, "A B"},
                          Case{"CREATE TABLE T2 AS SELECT * FROM T", true, "T2"},
                          Case{"CREATE TABLE s.T3(ID NUMBER)", true, "T3"}})
        EXPECT_EQ(CrudTargetTable(QString::fromUtf8(c.Sql), c.Create), QString::fromUtf8(c.Table)) << c.Sql;
}

struct ClassifyCase
{
    const char* Name;
    std::vector<TCrudPlanRow> Plan;
    std::optional<QStringList> Filter;
    QStringList Expected;
};

class CrudClassify : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(CrudClassify, GivesTheRows)
{
    const ClassifyCase& c = GetParam();
    TCrudClassifier classifier(QStringLiteral("SCOTT"), c.Filter);
    QStringList lines;
    for (const TCrudPlanRow& row : c.Plan)
        if (std::optional<TCrudRow> made =
                classifier.Classify(row, QStringLiteral("INSERT INTO X.\"New\" VALUES (1)")))
            lines << Line(*made);
    EXPECT_EQ(lines, c.Expected) << c.Name;
}

const TCrudPlanRow kUpdateT{1, "UPDATE", "", "SCOTT", "T"};
const TCrudPlanRow kFullT{2, "TABLE ACCESS", "FULL", "SCOTT", "T"};
const TCrudPlanRow kIndexS{3, "TABLE ACCESS", "BY INDEX ROWID", "SCOTT", "S"};

INSTANTIATE_TEST_SUITE_P(
    Cases, CrudClassify,
    ::testing::Values(
        // The scan of the updated table is part of the update; another table read is not.
        ClassifyCase{"update",
                     {{0, "UPDATE STATEMENT", "", "", ""}, kUpdateT, kFullT, kIndexS},
                     {},
                     {"T|||*|", "S||*||"}},
        ClassifyCase{"delete",
                     {{0, "DELETE STATEMENT", "", "", ""}, {1, "DELETE", "", "SCOTT", "T"}, kFullT},
                     {},
                     {"T||||*"}},
        // A new statement forgets the changed table.
        ClassifyCase{"next statement",
                     {kUpdateT, {0, "SELECT STATEMENT", "", "", ""}, kFullT},
                     {},
                     {"T|||*|", "T||F||"}},
        ClassifyCase{"insert target", {{0, "INSERT STATEMENT", "", "", ""}}, {}, {"NEW|*|||"}},
        // A self-join reads twice.
        ClassifyCase{
            "self join", {{0, "SELECT STATEMENT", "", "", ""}, kFullT, kFullT}, {}, {"T||F||", "T||F||"}},
        ClassifyCase{"view", {{1, "VIEW", "", "SCOTT", "V"}, {1, "VIEW", "", "SCOTT", ""}}, {}, {"V||*||"}},
        // Other owners' steps and other operations add nothing.
        ClassifyCase{"other owner",
                     {{1, "TABLE ACCESS", "FULL", "HR", "T"}, {1, "INDEX", "RANGE SCAN", "SCOTT", "I"}},
                     {},
                     {}},
        ClassifyCase{
            "filter", {kFullT, kIndexS, {0, "INSERT STATEMENT", "", "", ""}}, QStringList{"s"}, {"S||*||"}}));

class CrudOnSample : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        savedOption = AppOption;
        AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
        AppOption.PlanTableID = QStringLiteral("QZCRUD");
        exec(QStringLiteral("CREATE TABLE T (ID NUMBER(6), CODE NUMBER(6))"));
        exec(QStringLiteral("CREATE TABLE S (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10))"));
        window = std::make_unique<SessionObjectWindow>(main.get(), QStringLiteral("SCOTT"));
    }
    void TearDown() override
    {
        window.reset();
        AppOption = savedOption;
        SampleFixture::TearDown();
    }
    QStringList Matrix(const QStringList& texts, std::optional<QStringList> filter = {})
    {
        TCrudClassifier classifier(QStringLiteral("SCOTT"), std::move(filter));
        std::vector<TCrudRow> rows;
        for (const QString& text : texts)
            EXPECT_TRUE(AddCrudRowsOfStatement(*window, text, classifier, rows));
        QStringList lines;
        for (const TCrudRow& row : rows)
            lines << Line(row);
        return lines;
    }

    TqzOption savedOption;
    std::unique_ptr<SessionObjectWindow> window;
};

TEST_F(CrudOnSample, ThePlansOfTheStatementsGiveTheMatrix)
{
    EXPECT_EQ(Matrix({QStringLiteral("UPDATE T SET CODE = 1 WHERE ID = 0")}), QStringList{"T|||*|"});
    EXPECT_EQ(Matrix({QStringLiteral("INSERT INTO \"SCOTT\".\"T\" (ID) VALUES (1)")}), QStringList{"T|*|||"});
    EXPECT_EQ(Matrix({QStringLiteral("SELECT * FROM T A, T B WHERE A.ID = B.CODE")}),
              (QStringList{"T||F||", "T||F||"}));
    EXPECT_EQ(Matrix({QStringLiteral("SELECT NAME FROM S WHERE ID = 1")}), QStringList{"S||*||"});
    EXPECT_EQ(Matrix({QStringLiteral("DELETE FROM S WHERE NAME = 'x'")}), QStringList{"S||||*"});
    // Only T ticked: statements on S add nothing; a statement that cannot be explained is passed over.
    EXPECT_EQ(Matrix({QStringLiteral("SELECT NAME FROM S"), QStringLiteral("SELECT * FROM NO_SUCH"),
                      QStringLiteral("SELECT ID FROM T")},
                     QStringList{"t"}),
              QStringList{"T||F||"});
}

TEST_F(CrudOnSample, PlanRowsAndPendingWorkStayAsTheyWere)
{
    exec(QStringLiteral("INSERT INTO T VALUES (5, 5)"));
    Matrix({QStringLiteral("SELECT ID FROM T")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'QZCRUD'")),
              QStringList{"0"});
    exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM T")), QStringList{"0"});
}

TEST_F(CrudOnSample, AnUnusablePlanTableStopsTheDisplay)
{
    AppOption.PlanTable = QStringLiteral("NO_SUCH_PLAN");
    TCrudClassifier classifier(QStringLiteral("SCOTT"), {});
    std::vector<TCrudRow> rows;
    EXPECT_FALSE(AddCrudRowsOfStatement(*window, QStringLiteral("SELECT ID FROM T"), classifier, rows));
    AppOption.PlanTable = QStringLiteral("PLAN_TABLE; DROP TABLE T");
    EXPECT_FALSE(AddCrudRowsOfStatement(*window, QStringLiteral("SELECT ID FROM T"), classifier, rows));
    EXPECT_TRUE(window->Statements.filter(QStringLiteral("DROP")).isEmpty());
    EXPECT_TRUE(rows.empty());
}

} // namespace
