// The adviser on the sample database: a query on an unindexed column gets a proposal whose
// cost test shows a lower cost and leaves no index behind, also when the test fails midway;
// the analysis leaves the plan table and the user's pending rows as they were.

#include "monitor/indexadvicedb.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "sampletestenv.h"
#include "sessionobjectwindow.h"
#include "support/hostilenames.h"
#include "support/qstringprint.h"

using namespace dbtest;

namespace {

const QString kQuery = QStringLiteral("SELECT ID FROM TEST_ADV WHERE CODE = 7");

class AdviserOnSample : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        savedOption = AppOption;
        AppOption.PlanTable = QStringLiteral("PLAN_TABLE");
        AppOption.PlanTableID = QStringLiteral("QZADV");
        exec(QStringLiteral("CREATE TABLE TEST_ADV (ID NUMBER(6), CODE NUMBER(6))"));
        exec(QStringLiteral(
            "BEGIN FOR I IN 1 .. 400 LOOP INSERT INTO TEST_ADV VALUES (I, MOD(I, 100)); END LOOP; "
            "COMMIT; END;"));
        window = std::make_unique<SessionObjectWindow>(main.get(), QStringLiteral("SCOTT"));
    }
    void TearDown() override
    {
        window.reset();
        AppOption = savedOption;
        SampleFixture::TearDown();
    }

    TAdviceResult Analyse(const QString& sql)
    {
        window->ExecuteSQL(QStringLiteral("SAVEPOINT SV1"));
        EXPECT_TRUE(ExplainIntoPlanTable(*window, sql));
        const auto plan = PlanIndexes(*window);
        window->ExecuteSQL(QStringLiteral("ROLLBACK WORK TO SV1"));
        std::vector<TAdviceTable> tables;
        QStringList words;
        EXPECT_TRUE(ParseForAdvice({sql}, tables, words));
        TDbIndexDictionary dictionary(*window);
        return AnalyseIndexes(dictionary, tables, words, window->UserName(), 2, plan);
    }
    std::function<bool()> Explain()
    {
        return [this] { return ExplainIntoPlanTable(*window, kQuery); };
    }
    QStringList Indexes()
    {
        return rows(QStringLiteral("SELECT INDEX_NAME FROM USER_INDEXES WHERE TABLE_NAME = 'TEST_ADV'"));
    }

    TqzOption savedOption;
    std::unique_ptr<SessionObjectWindow> window;
};

TEST_F(AdviserOnSample, AProposalOnAnUnindexedColumnLowersTheCostAndLeavesNoIndex)
{
    const TAdviceResult result = Analyse(kQuery);
    ASSERT_EQ(result.Existing.size(), 1u);
    EXPECT_EQ(result.Existing[0].Children[0].Text, QStringLiteral("(インデックスがありません)"));
    ASSERT_EQ(result.Proposals.size(), 1u);
    ASSERT_EQ(result.Proposals[0].Children.size(), 1u);
    const TAdvNode& proposal = result.Proposals[0].Children[0];
    EXPECT_EQ(proposal.Text, QStringLiteral("IDX_TEST_ADV"));
    EXPECT_EQ(proposal.SubItems, (QStringList{"NONUNIQUE INDEX", "CODE", QStringLiteral("未作成")}));

    const TCostTestResult cost = RunCostTest(
        *window, {proposal.Text, result.Proposals[0].Target, proposal.SubItems.value(1)}, Explain());
    ASSERT_EQ(cost.Result, TCostTestResult::Done);
    EXPECT_LT(cost.After.toLongLong(), cost.Before.toLongLong())
        << qPrintable(cost.Before + QLatin1Char(' ') + cost.After);
    EXPECT_TRUE(window->Statements.contains(QStringLiteral("CREATE INDEX IDX_TEST_ADV ON TEST_ADV(CODE)")));
    EXPECT_TRUE(window->Statements.contains(QStringLiteral("DROP INDEX SCOTT.IDX_TEST_ADV")));
    EXPECT_TRUE(Indexes().isEmpty());
    EXPECT_TRUE(rows(QStringLiteral("SELECT COUNT(*) FROM PLAN_TABLE WHERE STATEMENT_ID = 'QZADV'")) ==
                QStringList{QStringLiteral("0")});
}

// A join whose driving table gets an index on both its conditions: the cost test shows the
// plan through the index as the cheaper one.
TEST_F(AdviserOnSample, AnIndexOnTheDrivingTableOfAJoinLowersTheCost)
{
    const QString sql =
        QStringLiteral("select o.order_id, c.name from teashop.tea_order o, teashop.tea_customer c "
                       "where o.customer_id = c.customer_id and o.staff_id = 3 and o.shop_code = 'TKY1'");
    std::unique_ptr<TqzConnection> teashop = connect(QStringLiteral("TEASHOP"));
    SessionObjectWindow shop(teashop.get(), QStringLiteral("TEASHOP"));
    const TCostTestResult cost = RunCostTest(
        shop,
        {QStringLiteral("IDX_TEA_ORDER"), QStringLiteral("TEA_ORDER"), QStringLiteral("STAFF_ID,SHOP_CODE")},
        [&] { return ExplainIntoPlanTable(shop, sql); });
    ASSERT_EQ(cost.Result, TCostTestResult::Done);
    EXPECT_LT(cost.After.toLongLong(), cost.Before.toLongLong())
        << qPrintable(cost.Before + QLatin1Char(' ') + cost.After);
    EXPECT_EQ(rows(*teashop,
                   QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE INDEX_NAME = 'IDX_TEA_ORDER'")),
              QStringList{QStringLiteral("0")});
}

TEST_F(AdviserOnSample, TheTestIndexIsDroppedWhenTheTestFailsMidway)
{
    const TCostTestRequest request{QStringLiteral("IDX_TEST_ADV"), QStringLiteral("TEST_ADV"),
                                   QStringLiteral("CODE")};
    // The plan after the index cannot be read: the error passes on, the index is gone.
    int costReads = 0;
    window->FailOn = [&costReads](const QString& sql) {
        return sql.startsWith(QLatin1String("SELECT MAX(COST)")) && ++costReads == 2;
    };
    EXPECT_THROW(RunCostTest(*window, request, Explain()), EDatabaseError);
    EXPECT_TRUE(Indexes().isEmpty());
    EXPECT_EQ(window->Statements.filter(QStringLiteral("DROP INDEX")).size(), 1);

    // The plan after the index cannot be made.
    window->FailOn = nullptr;
    int explains = 0;
    const TCostTestResult notAfter = RunCostTest(
        *window, request, [&] { return ++explains == 1 && ExplainIntoPlanTable(*window, kQuery); });
    EXPECT_EQ(notAfter.Result, TCostTestResult::NotExplainedAfter);
    EXPECT_TRUE(Indexes().isEmpty());

    // The second savepoint fails.
    int savepoints = 0;
    window->FailOn = [&savepoints](const QString& sql) {
        return sql == QLatin1String("SAVEPOINT SV1") && ++savepoints == 2;
    };
    EXPECT_THROW(RunCostTest(*window, request, Explain()), EDatabaseError);
    EXPECT_TRUE(Indexes().isEmpty());
}

TEST_F(AdviserOnSample, AFailingCreateRunsNothingFurther)
{
    exec(QStringLiteral("CREATE INDEX IDX_TEST_ADV ON TEST_ADV(ID)"));
    const TCostTestRequest request{QStringLiteral("IDX_TEST_ADV"), QStringLiteral("TEST_ADV"),
                                   QStringLiteral("CODE")};
    EXPECT_THROW(RunCostTest(*window, request, Explain()), EDatabaseError);
    // The index of that name that was there before is not the test's to drop.
    EXPECT_EQ(Indexes(), QStringList{QStringLiteral("IDX_TEST_ADV")});
    EXPECT_TRUE(window->Statements.filter(QStringLiteral("DROP INDEX")).isEmpty());
}

TEST_F(AdviserOnSample, TheAnalysisLeavesThePlanTableAndPendingRowsAsTheyWere)
{
    exec(QStringLiteral("INSERT INTO PLAN_TABLE (STATEMENT_ID, ID, OPERATION) VALUES ('QZADV', 0, 'MINE')"));
    exec(QStringLiteral("INSERT INTO TEST_ADV VALUES (9999, 7)"));
    Analyse(kQuery);
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERATION FROM PLAN_TABLE WHERE STATEMENT_ID = 'QZADV'")),
              QStringList{QStringLiteral("MINE")});
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TEST_ADV WHERE ID = 9999")),
              QStringList{QStringLiteral("1")});
    // Still pending: another session does not see it, and a rollback takes it away.
    auto other = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(rows(*other, QStringLiteral("SELECT COUNT(*) FROM SCOTT.TEST_ADV WHERE ID = 9999")),
              QStringList{QStringLiteral("0")});
    exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TEST_ADV WHERE ID = 9999")),
              QStringList{QStringLiteral("0")});
}

TEST_F(AdviserOnSample, HostileTableNamesAreProposedTestedAndLeftWithoutIndex)
{
    for (const QString& name : HostileNamesOf(HostileName::Table)) {
        SCOPED_TRACE(name.toStdString());
        const HostileName* h = nullptr;
        for (const HostileName& entry : kHostileNames)
            if (entry.name() == name)
                h = &entry;
        exec(HostileCreateStatement(*h, QStringLiteral("SCOTT")));
        exec(QStringLiteral("BEGIN FOR I IN 1 .. 200 LOOP INSERT INTO SCOTT.") + h->quoted() +
             QStringLiteral(" VALUES (I, 'N' || MOD(I, 40)); END LOOP; COMMIT; END;"));
        for (const QString& from : {h->quoted(), QStringLiteral("SCOTT.") + h->quoted()}) {
            const QString sql =
                QStringLiteral("SELECT ID FROM ") + from + QStringLiteral(" WHERE NOTE = 'N1'");
            const TAdviceResult result = Analyse(sql);
            if (result.Proposals.size() != 1u) {
                ADD_FAILURE() << qPrintable(sql);
                continue;
            }
            const TAdvNode& proposal = result.Proposals[0].Children.at(0);
            EXPECT_EQ(proposal.Text, QStringLiteral("IDX_") + name);
            EXPECT_EQ(proposal.SubItems.value(1), QStringLiteral("NOTE"));
            const TCostTestResult cost =
                RunCostTest(*window, {proposal.Text, result.Proposals[0].Target, proposal.SubItems.value(1)},
                            [&] { return ExplainIntoPlanTable(*window, sql); });
            EXPECT_EQ(cost.Result, TCostTestResult::Done) << qPrintable(sql);
            EXPECT_LT(cost.After.toLongLong(), cost.Before.toLongLong()) << qPrintable(sql);
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM USER_INDEXES WHERE TABLE_NAME = ") +
                           QuoteLiteral(name)),
                      QStringList{QStringLiteral("0")});
        }
    }
}

TEST_F(AdviserOnSample, AnUnusablePlanTableNameReachesNoStatement)
{
    AppOption.PlanTable = QStringLiteral("X; DROP TABLE TEST_ADV");
    EXPECT_FALSE(ExplainIntoPlanTable(*window, kQuery));
    EXPECT_TRUE(window->Statements.isEmpty());
    AppOption.PlanTable = QStringLiteral("NO_SUCH_PLAN");
    EXPECT_FALSE(ExplainIntoPlanTable(*window, kQuery));
}

} // namespace
