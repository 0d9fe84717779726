// The scripts of the chain, rule and step editors and of the chain dialogs.

#include "jobtestutil.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "scheduler/windows/chainsql.h"
#include "scheduler/windows/runningsteps.h"
#include "support/hostilenames.h"

#include <gtest/gtest.h>

namespace {

// Checks the PL/SQL text built for scheduler chains, their rules and steps, and running chains,
// without opening a database connection. Each test hands plain structs or names to a script
// function and compares the returned string. The editor scripts span several lines and end in a
// line break, while the dialog statements put "BEGIN " and " END;" around their calls. Much of the
// expected text comes from Crlf and the attribute helpers, so those comparisons test how the
// pieces are put together and not the helpers' own text. The version argument decides which
// attributes appear, and the fixture sets the shared AppOption before every test because the
// expected names depend on it.
class ChainScripts : public testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }
};

// The name is fixed to BATCH.CH, so two chains built here can differ only in interval, comment and
// enabled flag. That lets the alter cases isolate one difference.
TChainInf Chain(const char* interval, const char* comment, bool enabled)
{
    TChainInf chain;
    chain.sSchema = Q("BATCH");
    chain.sObject = Q("CH");
    chain.sEvaluationInterval = Q(interval);
    chain.sComment = Q(comment);
    chain.bEnabled = enabled;
    return chain;
}

TEST_F(ChainScripts, ChainCreateThenEnableAndAlter)
{
    const QString created = ChainCreateScript(Chain("0 0:5:0", "c", true), kNewest);
    ASSERT_TRUE(created.startsWith(QStringLiteral("BEGIN\r\n"))) << S(created);
    ASSERT_TRUE(created.endsWith(QStringLiteral("END;\r\n"))) << S(created);
    // indexOf gives -1 for a call that is not there. The ASSERT_GE below has to come before the
    // order check, since an ENABLE at any position would be greater than -1 and pass without a
    // CREATE_CHAIN.
    const qsizetype create =
        created.indexOf(QStringLiteral("DBMS_SCHEDULER.CREATE_CHAIN("), 0, Qt::CaseInsensitive);
    const qsizetype enable = created.indexOf(QStringLiteral("DBMS_SCHEDULER.ENABLE("));
    ASSERT_GE(create, 0) << S(created);
    // The chain has to exist before it can be enabled, so the position of ENABLE must lie behind
    // that of CREATE_CHAIN.
    EXPECT_GT(enable, create) << S(created);
    EXPECT_TRUE(created.contains(QStringLiteral("INTERVAL '0 0:5:0' DAY TO SECOND"))) << S(created);
    // A chain that is not enabled gets no ENABLE call at all. The search text includes the opening
    // bracket so that it matches a call and not the word alone.
    EXPECT_FALSE(ChainCreateScript(Chain("", "", false), kNewest).contains(QStringLiteral("ENABLE(")))
        << S(created);

    // The interval rules: unchanged gives nothing, emptied resets to null, changed sets the literal.
    struct Case
    {
        const char* interval;
        QString expected;
    };
    const QList<Case> cases{
        {"0 0:5:0", QString()},
        {"", Crlf({"BEGIN", NullAttributeSQL("BATCH", "CH", saEVALUATION_INTERVAL), "END;"})},
        {"0 0:9:0",
         Crlf({"BEGIN",
               ExprAttributeSQL("BATCH", "CH", saEVALUATION_INTERVAL, "INTERVAL '0 0:9:0' DAY TO SECOND"),
               "END;"})},
    };
    // The first chain is the edited state and the second the stored one. Comment and flag are
    // equal on both sides, so whatever is in the script comes from the interval: "0 0:9:0" against
    // "0 0:5:0" gives one attribute call between BEGIN and END.
    for (const Case& c : cases)
        EXPECT_EQ(S(ChainAlterScript(Chain(c.interval, "c", true), Chain("0 0:5:0", "c", true), kNewest)),
                  S(c.expected))
            << c.interval;
    // Passing true for the third argument adds the force line. The name is one literal,
    // 'BATCH.CH', with schema and chain joined by a dot inside the quotes.
    EXPECT_EQ(S(ChainDropScript("BATCH", "CH", true, kNewest)),
              S(Crlf({"BEGIN", "DBMS_SCHEDULER.DROP_CHAIN(", " chain_name  => 'BATCH.CH'",
                      ",force       => TRUE", ");", "END;"})));
}

TEST_F(ChainScripts, SeveralStepsAndRulesAreDroppedInOneBlock)
{
    // The two step names cover both ways of writing a name. S1 can stand bare, but "s 2" has a
    // small letter and a blank, so it must keep its double quotes inside the literal: '"s 2"'.
    const QString steps = ChainDropStepsStatement("BATCH", "CH", {"S1", "s 2"}, true, kNewest);
    EXPECT_EQ(S(steps), S("BEGIN " +
                          Crlf({"DBMS_SCHEDULER.DROP_CHAIN_STEP(", "  chain_name => 'BATCH.CH'",
                                ", step_name  => 'S1'", ",force       => TRUE", ");",
                                "DBMS_SCHEDULER.DROP_CHAIN_STEP(", "  chain_name => 'BATCH.CH'",
                                ", step_name  => '\"s 2\"'", ",force       => TRUE", ");"}) +
                          " END;"));
    // One BEGIN means that both drops go to the server as a single block, not as one statement for
    // each step.
    EXPECT_EQ(steps.count(QStringLiteral("BEGIN")), 1);
    const QString rules = ChainDropRulesStatement("BATCH", "CH", {"R1", "R2"}, false, kNewest);
    EXPECT_EQ(rules.count(QStringLiteral("DROP_CHAIN_RULE(")), 2) << S(rules);
    EXPECT_FALSE(rules.contains(QStringLiteral("force"))) << S(rules);
    // With no steps the result is an empty string. A block with nothing between BEGIN and END
    // would not be valid PL/SQL.
    EXPECT_EQ(S(ChainDropStepsStatement("BATCH", "CH", {}, false, kNewest)), "");
}

TEST_F(ChainScripts, RuleIsDroppedThenDefinedAgain)
{
    TChainRuleInf rule;
    rule.sChainSchema = Q("BATCH");
    rule.sChainObject = Q("CH");
    rule.sObject = Q("R1");
    rule.sCondition = Q("TRUE");
    rule.sAction = Q("START S1");
    // The apostrophe tests the escaping of the comment: it's has to come out as 'it''s', or the
    // literal would end after "it".
    rule.sComment = Q("it's");
    const QString create = RuleCreateScript(rule, kNewest);
    EXPECT_EQ(create.count(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(")), 1) << S(create);
    EXPECT_TRUE(create.contains(QStringLiteral("'it''s'"))) << S(create);
    // The flag tells whether the rule is to be dropped first. With false the compile script equals
    // the create script; with true it is the drop script, a line with "/" that ends the first
    // block, and then the same create script.
    EXPECT_EQ(S(RuleCompileScript(rule, false, kNewest)), S(create));
    const QString drop = RuleDropScript(rule, false, kNewest);
    EXPECT_EQ(S(RuleCompileScript(rule, true, kNewest)), S(drop + "/\r\n" + create));
    EXPECT_FALSE(drop.contains(QStringLiteral("force"))) << S(drop);
    EXPECT_TRUE(RuleDropScript(rule, true, kNewest).contains(QStringLiteral("TRUE"))) << S(drop);
}

// A plain program step with no credential, no destination and no flag set here. The tests change
// single members of it, so a difference in the script can be traced to that member.
TChainStepInf Step()
{
    TChainStepInf step;
    step.sChainSchema = Q("BATCH");
    step.sChainObject = Q("CH");
    step.sObject = Q("S1");
    step.sStepType = Q("PROGRAM");
    step.sProgramSchema = Q("BATCH");
    step.sProgramObject = Q("P1");
    return step;
}

TEST_F(ChainScripts, StepCreateByVersion)
{
    // The versions lie around the two points where the attribute list grows. 11019999 has three
    // attributes, 11020001 adds RESTART_ON_FAILURE, and 11020002 also has PAUSE_BEFORE, which is
    // placed after PAUSE and not at the end.
    struct Case
    {
        int version;
        QStringList attributes;
    };
    const QList<Case> cases{
        {11019999, {"SKIP", "PAUSE", "RESTART_ON_RECOVERY"}},
        {11020001, {"SKIP", "PAUSE", "RESTART_ON_RECOVERY", "RESTART_ON_FAILURE"}},
        {11020002, {"SKIP", "PAUSE", "PAUSE_BEFORE", "RESTART_ON_RECOVERY", "RESTART_ON_FAILURE"}},
    };
    for (const Case& c : cases) {
        const QString script = StepCreateScript(Step(), c.version);
        EXPECT_TRUE(script.contains(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP("))) << S(script);
        QStringList attributes;
        // Collects the attribute names in script order. Splitting a line such as ",ATTRIBUTE =>
        // 'SKIP'" at the apostrophes makes field 1 the text between the first two, here SKIP. The
        // list comparison then checks order as well as content.
        for (const QString& line : script.split(QStringLiteral("\r\n")))
            if (line.startsWith(QStringLiteral(",ATTRIBUTE ")))
                attributes << line.section(u'\'', 1, 1);
        EXPECT_EQ(attributes, c.attributes) << c.version << S(script);
        EXPECT_FALSE(script.contains(QStringLiteral("CREDENTIAL"))) << S(script);
    }
    // Credential and destination are filled in but must not show up at 11019999. The same step at
    // kNewest has to name both, which proves that the version and not the data leaves them out.
    TChainStepInf step = Step();
    step.sCreObject = Q("CR");
    step.sDesSchema = Q("BATCH");
    step.sDesObject = Q("D1");
    EXPECT_FALSE(StepCreateScript(step, 11019999).contains(QStringLiteral("CREDENTIAL")))
        << S(StepCreateScript(step, 11019999));
    const QString full = StepCreateScript(step, kNewest);
    EXPECT_TRUE(full.contains(QStringLiteral("CREDENTIAL_NAME"))) << S(full);
    EXPECT_TRUE(full.contains(QStringLiteral("DESTINATION_NAME"))) << S(full);
    // The step type selects the procedure that is called: an event schedule is defined through
    // DEFINE_CHAIN_EVENT_STEP in place of DEFINE_CHAIN_STEP.
    step.sStepType = Q("EVENT_SCHEDULE");
    EXPECT_TRUE(StepCreateScript(step, kNewest).contains(QStringLiteral("DEFINE_CHAIN_EVENT_STEP(")));

    // An existing step changes its flags and credential only.
    TChainStepInf now = Step();
    // One flag differs from the stored step, so exactly one attribute call is expected. Two equal
    // steps give an empty script in the check after it.
    now.bPause = true;
    EXPECT_EQ(S(StepAlterScript(now, Step(), kNewest)),
              S("BEGIN\r\n" + Crlf({ChainStepAttributeSQL("BATCH", "CH", "S1", saPAUSE, "True", false)}) +
                "END;\r\n"));
    EXPECT_EQ(S(StepAlterScript(Step(), Step(), kNewest)), "");
    TChainStepInf withCredential = Step();
    withCredential.sCreObject = Q("CR");
    // The stored step has a credential and the edited one has none. Removing it must be written
    // out as NULL; leaving it out of the script would keep the old credential.
    EXPECT_TRUE(StepAlterScript(Step(), withCredential, kNewest).contains(QStringLiteral("NULL")))
        << S(StepAlterScript(Step(), withCredential, kNewest));
}

TEST_F(ChainScripts, DestinationSplit)
{
    struct Case
    {
        const char* destination;
        const char* owner;
        const char* name;
    };
    // A lone name has no owner. Quoted parts lose their outer quotes and a doubled quote inside
    // becomes a single one, so "my ""q""" gives my "q". A blank separates owner and name in OWNER
    // NAME but belongs to the name inside quotes, as in "a b".
    const QList<Case> cases{
        {"", "", ""},
        {"DEST1", "", "DEST1"},
        {"\"QS\".\"DEST1\"", "QS", "DEST1"},
        {"QS.DEST1", "QS", "DEST1"},
        {"\"QS\".\"a b\"", "QS", "a b"},
        {"\"my \"\"q\"\"\".\"D\"", "my \"q\"", "D"},
        {"\"社員\".\"宛先\"", "社員", "宛先"},
        {"OWNER NAME", "OWNER", "NAME"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitStepDestination(Q(c.destination)), (TqzStepDestination{Q(c.owner), Q(c.name)}))
            << c.destination;
}

TEST_F(ChainScripts, RunChainRowsAreChecked)
{
    // A grid row holds step name, state and error number. The expected row counts from 0 and the
    // column is 1 for the state and 2 for the number; row -1 with column 0 means that no fault was
    // found.
    struct Case
    {
        QList<TqzRunChainRow> rows;
        int row;
        int column;
    };
    const QString badState = QStringLiteral("異なる状態が指定されています。");
    const QString badNumber = QStringLiteral("エラー番号が数値ではありません。");
    // States are compared with case, so "succeeded" is refused. Without a state the number may
    // have a sign and one decimal point, so 1.5 passes. With FAILED the same 1.5 is refused, as
    // are an empty value and a lone minus sign.
    const QList<Case> cases{
        {{}, -1, 0},
        {{{"A", "SUCCEEDED", ""}, {"B", "", ""}, {"C", "FAILED", "1403"}}, -1, 0},
        {{{"A", "", "12"}, {"B", "", "-5"}, {"C", "", "1.5"}}, -1, 0},
        {{{"A", "SUCCEEDED", ""}, {"B", "STOPPED", ""}}, 1, 1},
        {{{"A", "succeeded", ""}}, 0, 1},
        {{{"A", "", "1..2"}}, 0, 2},
        {{{"A", "", "1-2-"}}, 0, 2},
        {{{"A", "", "12a"}}, 0, 2},
        // A failed step needs a whole error number.
        {{{"A", "FAILED", "1.5"}}, 0, 2},
        {{{"A", "FAILED", ""}}, 0, 2},
        {{{"A", "FAILED", "-"}}, 0, 2},
        {{{"A", "FAILED", "-20001"}}, -1, 0},
        // The first failing row stops the check.
        {{{"A", "", "x"}, {"B", "BAD", ""}}, 0, 2},
    };
    for (const Case& c : cases) {
        const TqzRunChainFault fault = CheckRunChainRows(c.rows);
        EXPECT_EQ(fault.Row, c.row);
        EXPECT_EQ(fault.Column, c.column);
        // The message is compared just for rows with a fault. The column alone decides which of
        // the two texts is expected.
        if (c.row >= 0) {
            EXPECT_EQ(S(fault.Message), S(c.column == 1 ? badState : badNumber));
        }
    }
}

TEST_F(ChainScripts, RunChainStatement)
{
    TRunChainOption option;
    option.sChainSchema = Q("BATCH");
    option.sChainName = Q("CH");
    // With bSpecify set, the step names become the START_STEPS list, joined by a comma and a blank
    // into one literal: 'A, B'.
    option.bSpecify = true;
    option.wStepInf = {{"A", "", 0}, {"B", "", 0}};
    EXPECT_EQ(S(RunChainStatement(option, kNewest)),
              S("BEGIN " +
                Crlf({"DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'BATCH.CH'",
                      ",START_STEPS     => 'A, B'", ");"}) +
                " END;"));

    // The other way to start a chain is from the middle, where steps are given states instead of a
    // start list. The job name is set here as well, which adds the JOB_NAME line missing from the
    // first statement.
    option.bSpecify = false;
    option.bMiddle = true;
    option.sJobName = Q("RUN1");
    // Of the four rows just A and C reach the statement, because B has a number but no state and D
    // has neither. State and number of C are joined into 'FAILED 1403'.
    option.wStepInf =
        RunChainMiddleSteps({{"A", "SUCCEEDED", ""}, {"B", "", "9"}, {"C", "FAILED", "1403"}, {"D", "", ""}});
    // The state list is passed through a variable, so this statement needs a DECLARE part ahead of
    // BEGIN and fills wStepList before RUN_CHAIN uses it.
    EXPECT_EQ(
        S(RunChainStatement(option, kNewest)),
        S("DECLARE wStepList sys.scheduler$_step_type_list; BEGIN " +
          Crlf({"wStepList := sys.scheduler$_step_type_list(", "sys.scheduler$_step_type('A', 'SUCCEEDED')",
                ", sys.scheduler$_step_type('C', 'FAILED 1403')", ");", "DBMS_SCHEDULER.RUN_CHAIN(",
                " CHAIN_NAME      => 'BATCH.CH'", ",STEP_STATE_LIST => wStepList",
                ",JOB_NAME        => 'RUN1'", ");"}) +
          " END;"));
}

TEST_F(ChainScripts, AlterChainNamesAllTargetSteps)
{
    // Both steps go into a single ALTER_CHAIN call as the list 'S1, S2', and the flag is written
    // as the text True. The check further down with one step and false expects False.
    const QString skip = ChainStepsAttributeStatement("BATCH", "CH", {"S1", "S2"}, TqzStepAttrChoice::Skip,
                                                      true, {}, {}, kNewest);
    EXPECT_EQ(S(skip),
              S("BEGIN " + Crlf({ChainStepAttributeSQL("BATCH", "CH", "S1, S2", saSKIP, "True", false)}) +
                " END;"));
    EXPECT_EQ(skip.count(QStringLiteral("ALTER_CHAIN(")), 1);
    const QString off = ChainStepsAttributeStatement(
        "BATCH", "CH", {"S1"}, TqzStepAttrChoice::RestartOnRecovery, false, {}, {}, kNewest);
    EXPECT_EQ(S(off),
              S("BEGIN " +
                Crlf({ChainStepAttributeSQL("BATCH", "CH", "S1", saRESTART_ON_RECOVERY, "False", false)}) +
                " END;"));
    // Not carried by the version: nothing to run.
    EXPECT_EQ(S(ChainStepsAttributeStatement("BATCH", "CH", {"S1"}, TqzStepAttrChoice::PauseBefore, true, {},
                                             {}, 11020001)),
              "");
    // For a credential the last two texts, owner and name, supply the value. The result is
    // searched for fragments and not compared as a whole.
    const QString credential = ChainStepsAttributeStatement(
        "BATCH", "CH", {"S1", "S2"}, TqzStepAttrChoice::Credential, false, "BATCH", "CR", kNewest);
    EXPECT_TRUE(credential.contains(QStringLiteral("'S1, S2'"))) << S(credential);
    EXPECT_TRUE(credential.contains(QStringLiteral("CR"))) << S(credential);
}

TEST_F(ChainScripts, HostileNamesStayNames)
{
    // A name passes two layers: it is quoted as an identifier first, and the result is then quoted
    // as a string literal. With s 2 that gives "s 2" and then '"s 2"'. The checks rebuild both
    // layers with h.quoted() and QuoteLiteral.
    for (const HostileName& h : kHostileNames) {
        const QString steps = ChainDropStepsStatement(h.name(), h.name(), {h.name()}, false, kNewest);
        EXPECT_TRUE(steps.contains(QuoteLiteral(h.quoted() + "." + h.quoted()))) << S(steps);
        EXPECT_TRUE(steps.contains(QStringLiteral("step_name  => ") + QuoteLiteral(h.quoted()))) << S(steps);

        // The second step, B, shows that names are quoted one by one before they are joined.
        // Quoting the joined list as a whole would turn two steps into one odd name.
        const QString attr = ChainStepsAttributeStatement(h.name(), h.name(), {h.name(), QStringLiteral("B")},
                                                          TqzStepAttrChoice::Pause, true, {}, {}, kNewest);
        EXPECT_TRUE(attr.contains(QuoteLiteral(h.quoted() + ", B"))) << S(attr);

        TRunChainOption option;
        option.sChainSchema = h.name();
        option.sChainName = h.name();
        option.bSpecify = true;
        option.sJobName = h.name();
        option.wStepInf = {{h.name(), "", 0}};
        const QString run = RunChainStatement(option, kNewest);
        EXPECT_TRUE(run.contains(QStringLiteral(",START_STEPS     => ") + QuoteLiteral(h.quoted())))
            << S(run);
        EXPECT_TRUE(run.contains(QStringLiteral(",JOB_NAME        => ") + QuoteLiteral(h.quoted())))
            << S(run);

        // The rule and step editors' definitions and step attributes.
        TChainRuleInf rule;
        rule.sChainSchema = rule.sChainObject = rule.sObject = h.name();
        rule.sCondition = QStringLiteral("TRUE");
        rule.sAction = QStringLiteral("END");
        const QString define = RuleCreateScript(rule, kNewest);
        EXPECT_TRUE(define.contains(QStringLiteral(", rule_name           => ") + QuoteLiteral(h.quoted())))
            << S(define);
        TChainStepInf step;
        step.sChainSchema = step.sChainObject = step.sObject = h.name();
        step.sStepType = QStringLiteral("PROGRAM");
        step.sProgramSchema = step.sProgramObject = h.name();
        const QString create = StepCreateScript(step, kNewest);
        // The script names the step twice, in its definition and in the attribute calls that
        // follow, so both places are checked for the quoted form.
        EXPECT_TRUE(create.contains(QStringLiteral(", step_name           => ") + QuoteLiteral(h.quoted())))
            << S(create);
        EXPECT_TRUE(create.contains(QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(h.quoted())))
            << S(create);
        // One flag has to differ from the stored step, because two equal steps would give an empty
        // script and leave no name to look at.
        TChainStepInf paused = step;
        paused.bPause = true;
        const QString alter = StepAlterScript(paused, step, kNewest);
        EXPECT_TRUE(alter.contains(QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(h.quoted())))
            << S(alter);

        // Builds the quoted form by hand, doubling inner quotes, and expects the split to give
        // back the raw name. This makes the split the exact reverse of the quoting.
        const QString wrapped = "\"" + QString(h.name()).replace("\"", "\"\"") + "\"";
        EXPECT_EQ(SplitStepDestination(wrapped + "." + wrapped), (TqzStepDestination{h.name(), h.name()}))
            << h.Name;
    }
}

TEST_F(ChainScripts, RunningChainsAndStepsAreStoppedInOneCall)
{
    // Two owners running jobs of the same name are two jobs.
    const QList<TqzRunningStep> rows{{"BATCH", "J1", "A", ""}, {"OTHER", "J1", "B", "J1_B_SUB"}};
    EXPECT_EQ(S(StopRunningChainsStatement(rows, false, kNewest)),
              S("BEGIN " +
                Crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'BATCH.J1, OTHER.J1'", ");"}) +
                " END;"));
    // A step is named after its job; the step job's sub name stands for it when there is one.
    EXPECT_EQ(S(StopRunningStepsStatement(rows, true, kNewest)),
              S("BEGIN " +
                Crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'BATCH.J1.A, OTHER.J1.J1_B_SUB'",
                      ",force             => TRUE", ");"}) +
                " END;"));
    // Owner, job and step are quoted separately, and the dots stay outside the double quotes. With
    // quotes around the whole, the dots would become part of one name.
    for (const HostileName& h : kHostileNames) {
        const QString text = StopRunningStepsStatement({{h.name(), h.name(), h.name(), ""}}, false, kNewest);
        EXPECT_TRUE(text.contains(QuoteLiteral(h.quoted() + "." + h.quoted() + "." + h.quoted()))) << S(text);
    }
}

TEST_F(ChainScripts, RunningStepAttributeNamesAllTargetSteps)
{
    const QString skip =
        RunningStepsAttributeStatement("BATCH", "J1", {"A", "B"}, TqzStepAttrChoice::Skip, true, {}, kNewest);
    EXPECT_EQ(skip.count(QStringLiteral("ALTER_RUNNING_CHAIN(")), 1) << S(skip);
    EXPECT_TRUE(skip.contains(QStringLiteral("JOB_NAME        =>  'BATCH.J1'"))) << S(skip);
    EXPECT_TRUE(skip.contains(QStringLiteral("STEP_NAME       =>  'A, B'"))) << S(skip);
    EXPECT_TRUE(skip.contains(QStringLiteral("'SKIP'"))) << S(skip);
    EXPECT_TRUE(skip.startsWith(QStringLiteral("BEGIN ")) && skip.endsWith(QStringLiteral(" END;")))
        << S(skip);

    // The state choice takes its value from the text argument, so 'FAILED 1403' must arrive as one
    // literal holding both state and error number.
    const QString state = RunningStepsAttributeStatement("BATCH", "J1", {"A"}, TqzStepAttrChoice::State,
                                                         false, "FAILED 1403", kNewest);
    EXPECT_EQ(state.count(QStringLiteral("ALTER_RUNNING_CHAIN(")), 1) << S(state);
    EXPECT_TRUE(state.contains(QStringLiteral("'STATE'"))) << S(state);
    EXPECT_TRUE(state.contains(QStringLiteral("'FAILED 1403'"))) << S(state);

    // Looking for 'SKIP' as well makes sure that choosing one attribute does not bring another
    // along.
    const QString pause =
        RunningStepsAttributeStatement("BATCH", "J1", {"A"}, TqzStepAttrChoice::Pause, false, {}, kNewest);
    EXPECT_TRUE(pause.contains(QStringLiteral("'PAUSE'")) && !pause.contains(QStringLiteral("'SKIP'")))
        << S(pause);
    // Not carried by the version, or not an attribute of a running chain: nothing to run.
    EXPECT_EQ(S(RunningStepsAttributeStatement("BATCH", "J1", {"A"}, TqzStepAttrChoice::PauseBefore, true, {},
                                               11020001)),
              "");
    EXPECT_EQ(S(RunningStepsAttributeStatement("BATCH", "J1", {"A"}, TqzStepAttrChoice::Credential, true, {},
                                               kNewest)),
              "");
    // The job literal holds owner and job joined by a dot, and the step literal holds a list
    // joined by commas. Both are checked, since each joins its quoted names in its own way.
    for (const HostileName& h : kHostileNames) {
        const QString text = RunningStepsAttributeStatement(h.name(), h.name(), {h.name(), "B"},
                                                            TqzStepAttrChoice::Skip, true, {}, kNewest);
        EXPECT_TRUE(text.contains(QuoteLiteral(h.quoted() + "." + h.quoted()))) << S(text);
        EXPECT_TRUE(text.contains(QuoteLiteral(h.quoted() + ", B"))) << S(text);
    }
}

} // namespace
