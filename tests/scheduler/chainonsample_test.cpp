// The chain editors' and dialogs' scripts on the sample database: a chain of three steps with
// its rules is made, changed, run from chosen steps and from mid-way, and seen in the run log.

#include "jobtestutil.h"
#include "sampletestenv.h"

#include "scheduler/windows/chainsql.h"

#include <gtest/gtest.h>

#include <thread>

using dbtest::SampleFixture;

namespace {

class ChainOnSample : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        database->setVersion(QStringLiteral("12.1.0.2.0"));
        admin = connect(QStringLiteral("ADMIN"));
        exec(*admin, QStringLiteral("GRANT CREATE JOB TO SCOTT"));
        main = connect(QStringLiteral("SCOTT"));
        exec("CREATE TABLE RUNS (N NUMBER, NOTE VARCHAR2(40))");
        for (const char* program : {"P_A", "P_B", "P_C"}) {
            const QString sql =
                QStringLiteral("BEGIN DBMS_SCHEDULER.CREATE_PROGRAM('%1', 'PLSQL_BLOCK', "
                               "'INSERT INTO RUNS VALUES (0, ''%1'');', enabled => TRUE); END;")
                    .arg(QLatin1String(program));
            ASSERT_EQ(S(error(sql)), "");
        }
    }
    void TearDown() override
    {
        admin.reset();
        SampleFixture::TearDown();
    }
    // A script as the execution window runs it: its blocks one by one, split at the "/" lines.
    QString run(const QString& script)
    {
        EXPECT_FALSE(script.trimmed().isEmpty());
        for (const QString& block : script.split(QStringLiteral("\r\n/\r\n"))) {
            const QString failure = error(block);
            if (!failure.isEmpty())
                return failure;
        }
        return {};
    }
    // What the chain's steps wrote, once the job slave running the chain has ended.
    QString notes()
    {
        while (rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_JOBS") != QStringList({"0"}))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const QStringList list = rows("SELECT NOTE FROM RUNS ORDER BY NOTE");
        exec("DELETE FROM RUNS");
        exec("COMMIT");
        return list.join(QLatin1Char(','));
    }
    TChainRuleInf rule(const char* name, const char* condition, const char* action)
    {
        TChainRuleInf r;
        r.sChainSchema = Q("SCOTT");
        r.sChainObject = Q("NIGHTLY");
        r.sObject = Q(name);
        r.sCondition = Q(condition);
        r.sAction = Q(action);
        return r;
    }
    std::unique_ptr<TqzConnection> admin;
};

TEST_F(ChainOnSample, AChainOfThreeStepsIsBuiltChangedAndRun)
{
    TChainInf chain;
    chain.sSchema = Q("SCOTT");
    chain.sObject = Q("NIGHTLY");
    chain.sComment = Q("nightly");
    chain.sEvaluationInterval = Q("0 0:10:0");
    chain.bEnabled = true;
    ASSERT_EQ(S(run(ChainCreateScript(chain, kNewest))), "");
    EXPECT_EQ(rows("SELECT ENABLED, COMMENTS FROM USER_SCHEDULER_CHAINS WHERE CHAIN_NAME = 'NIGHTLY'"),
              QStringList({"TRUE|nightly"}));

    for (const char* name : {"A", "B", "C"}) {
        TChainStepInf step;
        step.sChainSchema = Q("SCOTT");
        step.sChainObject = Q("NIGHTLY");
        step.sObject = Q(name);
        step.sStepType = Q("PROGRAM");
        step.sProgramSchema = Q("SCOTT");
        step.sProgramObject = QStringLiteral("P_") + Q(name);
        ASSERT_EQ(S(run(StepCreateScript(step, kNewest))), "") << name;
    }
    ASSERT_EQ(S(run(RuleCompileScript(rule("R_START", "TRUE", "START A"), false, kNewest))), "");
    ASSERT_EQ(S(run(RuleCompileScript(rule("R_NEXT", "A SUCCEEDED", "START C"), false, kNewest))), "");
    ASSERT_EQ(S(run(RuleCompileScript(rule("R_END", "C COMPLETED", "END"), false, kNewest))), "");
    // An existing rule is dropped and defined again with its new values.
    ASSERT_EQ(S(run(RuleCompileScript(rule("R_NEXT", "A SUCCEEDED", "START B, C"), true, kNewest))), "");
    EXPECT_EQ(rows("SELECT RULE_NAME, ACTION FROM USER_SCHEDULER_CHAIN_RULES WHERE RULE_NAME = 'R_NEXT'"),
              QStringList({"R_NEXT|START B, C"}));

    // Steps B and C skipped in one call; then not skipped again.
    ASSERT_EQ(S(error(ChainStepsAttributeStatement("SCOTT", "NIGHTLY", {"B", "C"}, TqzStepAttrChoice::Skip,
                                                   true, {}, {}, kNewest))),
              "");
    EXPECT_EQ(rows("SELECT STEP_NAME, SKIP FROM USER_SCHEDULER_CHAIN_STEPS ORDER BY STEP_NAME"),
              QStringList({"A|FALSE", "B|TRUE", "C|TRUE"}));
    ASSERT_EQ(S(error(ChainStepsAttributeStatement("SCOTT", "NIGHTLY", {"B", "C"}, TqzStepAttrChoice::Skip,
                                                   false, {}, {}, kNewest))),
              "");

    // Run as the rules say, then from chosen steps, then from mid-way.
    TRunChainOption option;
    option.sChainSchema = Q("SCOTT");
    option.sChainName = Q("NIGHTLY");
    option.bSpecify = true;
    option.sJobName = Q("J_NIGHTLY");
    ASSERT_EQ(S(error(RunChainStatement(option, kNewest))), "");
    EXPECT_EQ(S(notes()), "P_A,P_B,P_C");
    EXPECT_EQ(
        rows("SELECT JOB_NAME, JOB_SUBNAME, STATUS FROM USER_SCHEDULER_JOB_LOG WHERE JOB_SUBNAME IS NULL"),
        QStringList({"J_NIGHTLY|<null>|SUCCEEDED"}));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_RUNNING_CHAINS"), QStringList({"0"}));

    option.wStepInf = {{"C", "", 0}};
    option.sJobName.clear();
    ASSERT_EQ(S(error(RunChainStatement(option, kNewest))), "");
    EXPECT_EQ(S(notes()), "P_C");

    option.bSpecify = false;
    option.bMiddle = true;
    option.wStepInf = RunChainMiddleSteps({{"A", "SUCCEEDED", ""}, {"B", "FAILED", "20001"}, {"C", "", ""}});
    ASSERT_EQ(S(error(RunChainStatement(option, kNewest))), "");
    EXPECT_EQ(S(notes()), "P_C");

    // Two steps dropped in one block, then the chain.
    ASSERT_EQ(S(error(ChainDropStepsStatement("SCOTT", "NIGHTLY", {"B", "C"}, true, kNewest))), "");
    EXPECT_EQ(rows("SELECT STEP_NAME FROM USER_SCHEDULER_CHAIN_STEPS"), QStringList({"A"}));
    ASSERT_EQ(S(error(ChainDropRulesStatement("SCOTT", "NIGHTLY", {"R_NEXT", "R_END"}, false, kNewest))), "");
    EXPECT_EQ(rows("SELECT RULE_NAME FROM USER_SCHEDULER_CHAIN_RULES"), QStringList({"R_START"}));
    ASSERT_EQ(S(run(ChainDropScript("SCOTT", "NIGHTLY", true, kNewest))), "");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM USER_SCHEDULER_CHAINS"), QStringList({"0"}));
}

// From 11.2 a step's credential and destination are set by name; the flags stay Booleans.
TEST_F(ChainOnSample, StepCredentialAndDestinationAreSetByName)
{
    ASSERT_EQ(S(error("BEGIN DBMS_SCHEDULER.CREATE_CHAIN('NIGHTLY'); END;")), "");
    for (const char* name : {"A", "B"})
        ASSERT_EQ(
            S(error(QStringLiteral("BEGIN DBMS_SCHEDULER.DEFINE_CHAIN_STEP('NIGHTLY', '%1', 'P_%1'); END;")
                        .arg(QLatin1String(name)))),
            "");
    const auto steps = [this] {
        return rows(
            "SELECT STEP_NAME, NVL(CREDENTIAL_OWNER, '-'), NVL(CREDENTIAL_NAME, '-'), NVL(DESTINATION, "
            "'-') FROM USER_SCHEDULER_CHAIN_STEPS ORDER BY STEP_NAME");
    };
    ASSERT_EQ(
        S(error(ChainStepsAttributeStatement("SCOTT", "NIGHTLY", {"A", "B"}, TqzStepAttrChoice::Credential,
                                             false, "SCOTT", "BATCH_CRED", kNewest))),
        "");
    ASSERT_EQ(S(error(ChainStepsAttributeStatement("SCOTT", "NIGHTLY", {"B"}, TqzStepAttrChoice::Destination,
                                                   false, "SCOTT", "far dest", kNewest))),
              "");
    EXPECT_EQ(steps(), QStringList({"A|SCOTT|BATCH_CRED|-", "B|SCOTT|BATCH_CRED|\"SCOTT\".\"far dest\""}));
    // Emptied: the name goes.
    ASSERT_EQ(S(error(ChainStepsAttributeStatement("SCOTT", "NIGHTLY", {"A"}, TqzStepAttrChoice::Credential,
                                                   false, {}, {}, kNewest))),
              "");
    EXPECT_EQ(steps().value(0), QStringLiteral("A|-|-|-"));
    // A Boolean flag given as a name, or a name attribute before 11.2, is refused.
    EXPECT_TRUE(error("BEGIN DBMS_SCHEDULER.ALTER_CHAIN(CHAIN_NAME => 'NIGHTLY', STEP_NAME => 'A', "
                      "ATTRIBUTE => 'SKIP', CHAR_VALUE => 'TRUE'); END;")
                    .startsWith(QLatin1String("ORA-27469")));
    database->setVersion(QStringLiteral("11.1.0.7.0"));
    EXPECT_TRUE(error("BEGIN DBMS_SCHEDULER.ALTER_CHAIN(CHAIN_NAME => 'NIGHTLY', STEP_NAME => 'A', "
                      "ATTRIBUTE => 'CREDENTIAL_NAME', CHAR_VALUE => 'SCOTT.BATCH_CRED'); END;")
                    .startsWith(QLatin1String("ORA-27469")));
}

} // namespace
