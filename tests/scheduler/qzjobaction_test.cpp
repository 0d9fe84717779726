// Enable, disable, drop, run and stop.

#include "jobtestutil.h"

#include "common/qzoption.h"

#include <gtest/gtest.h>

namespace {

class JobAction : public testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }

    template <typename T> static T Named(const char* owner, const char* name)
    {
        T item;
        item.sSchema = Q(owner);
        item.sObject = Q(name);
        return item;
    }
};

TEST_F(JobAction, DropJobsInOneCall)
{
    TJobStructure job;
    job.JobInf << Named<TJobInf>("BATCH", "A") << Named<TJobInf>("BATCH", "B");
    job.DropOption.bForce = true;
    EXPECT_EQ(S(GetJobSQL(sqlDropJob, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => 'BATCH.A, BATCH.B'",
                      ",force             => TRUE", ");"})));
    job.DropOption = {false, true, "ABSORB_ERRORS"};
    EXPECT_EQ(S(GetJobSQL(sqlDropJob, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => 'BATCH.A, BATCH.B'",
                      ",defer             => TRUE", ",commit_semantics  => 'ABSORB_ERRORS'", ");"})));
}

TEST_F(JobAction, DropsOfEveryKind)
{
    TJobStructure job;
    job.JobClassInf << Named<TJobClassInf>("SYS", "C");
    job.ProgramInf << Named<TProgramInf>("BATCH", "P");
    job.ScheduleInf << Named<TScheduleInf>("BATCH", "S");
    job.CredentialsInf << Named<TCredentialInf>("BATCH", "CR");
    job.FileWatcherInf << Named<TFileWatcherInf>("BATCH", "FW");
    job.DBConnectInf << Named<TDBConnectInf>("BATCH", "D");
    job.GroupInf << Named<TGroupInf>("SYS", "G");
    job.ChainInf << Named<TChainInf>("BATCH", "CH");
    // The defer and commit options belong to the job drop alone.
    job.DropOption = {true, true, "TRANSACTIONAL"};
    struct Case
    {
        TJobSQLType kind;
        int version;
        QStringList lines;
    };
    const QList<Case> cases{
        {sqlDropJobCls,
         kNewest,
         {"DBMS_SCHEDULER.DROP_JOB_CLASS(", " job_class_name => 'SYS.C'", ",force          => TRUE", ");"}},
        {sqlDropProgram,
         kNewest,
         {"DBMS_SCHEDULER.DROP_PROGRAM(", " program_name => 'BATCH.P'", ",force        => TRUE", ");"}},
        {sqlDropSchedule,
         kNewest,
         {"DBMS_SCHEDULER.DROP_SCHEDULE(", " schedule_name => 'BATCH.S'", ",force         => TRUE", ");"}},
        {sqlDropCredentials,
         12010001,
         {"DBMS_SCHEDULER.DROP_CREDENTIAL(", " credential_name => 'BATCH.CR'", ",force           => TRUE",
          ");"}},
        {sqlDropCredentials,
         12010002,
         {"DBMS_CREDENTIAL.DROP_CREDENTIAL(", " credential_name => 'BATCH.CR'", ",force           => TRUE",
          ");"}},
        {sqlDropFileWatcher,
         kNewest,
         {"DBMS_SCHEDULER.DROP_FILE_WATCHER(", " file_watcher_name => 'BATCH.FW'",
          ",force             => TRUE", ");"}},
        // Never a force line.
        {sqlDropDBConnect,
         kNewest,
         {"DBMS_SCHEDULER.DROP_DATABASE_DESTINATION(", " destination_name  => 'BATCH.D'", ");"}},
        {sqlDropGroup,
         kNewest,
         {"DBMS_SCHEDULER.DROP_GROUP(", " group_name  => 'SYS.G'", ",force       => TRUE", ");"}},
        {sqlDropChain,
         kNewest,
         {"DBMS_SCHEDULER.DROP_CHAIN(", " chain_name  => 'BATCH.CH'", ",force       => TRUE", ");"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", version " << c.version);
        EXPECT_EQ(S(GetJobSQL(c.kind, job, c.version)), S(Crlf(c.lines)));
    }
}

TEST_F(JobAction, ChainRulesAndStepsAreDroppedOneByOneOnTheChainOfTheirOwner)
{
    TJobStructure job;
    for (const char* name : {"S1", "S2"}) {
        TChainStepInf step = Named<TChainStepInf>("BATCH", name);
        step.sChainSchema = Q("BATCH");
        step.sChainObject = Q("CH");
        job.ChainStepInf << step;
    }
    TChainRuleInf rule = Named<TChainRuleInf>("BATCH", "R1");
    rule.sChainSchema = Q("OTHER");
    rule.sChainObject = Q("CH");
    job.ChainRuleInf << rule;
    // The chain goes with its owner, so another schema's chain of the same name is not meant.
    EXPECT_EQ(S(GetJobSQL(sqlDropChainStep, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DROP_CHAIN_STEP(", "  chain_name => 'BATCH.CH'", ", step_name  => 'S1'",
                      ");", "DBMS_SCHEDULER.DROP_CHAIN_STEP(", "  chain_name => 'BATCH.CH'",
                      ", step_name  => 'S2'", ");"})));
    job.DropOption.bForce = true;
    EXPECT_EQ(S(GetJobSQL(sqlDropChainRule, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DROP_CHAIN_RULE(", "  chain_name => 'OTHER.CH'", ", rule_name  => 'R1'",
                      ",force       => TRUE", ");"})));
    EXPECT_EQ(S(GetJobSQL(sqlDropChainRule, TJobStructure(), kNewest)), "");
    EXPECT_EQ(S(GetJobSQL(sqlDropChainStep, TJobStructure(), kNewest)), "");
}

TEST_F(JobAction, AnEmptyArrayNamesTheEmptyList)
{
    EXPECT_EQ(S(GetJobSQL(sqlDropJob, TJobStructure(), kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DROP_JOB(", " job_name          => ''", ");"})));
}

TEST_F(JobAction, RunJob)
{
    TJobStructure job;
    job.JobInf << Named<TJobInf>("BATCH", "J");
    EXPECT_EQ(S(GetJobSQL(sqlRunJob, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.RUN_JOB(", " job_name            => 'BATCH.J'",
                      ",use_current_session => FALSE", ");"})));
    job.RunOption.bUseCurrent = true;
    EXPECT_EQ(S(GetJobSQL(sqlRunJob, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.RUN_JOB(", " job_name            => 'BATCH.J'", ");"})));
}

TEST_F(JobAction, RunChain)
{
    TJobStructure job;
    job.RunChainOption.sChainSchema = Q("BATCH");
    job.RunChainOption.sChainName = Q("CH");
    job.RunChainOption.bSpecify = true;
    EXPECT_EQ(S(GetJobSQL(sqlRunChain, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'BATCH.CH'",
                      ",START_STEPS     => NULL", ");"})));
    job.RunChainOption.wStepInf = {{"S1", "", 0}, {"s2", "", 0}};
    job.RunChainOption.sJobName = Q("run1");
    EXPECT_EQ(S(GetJobSQL(sqlRunChain, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'BATCH.CH'",
                      ",START_STEPS     => 'S1, \"s2\"'", ",JOB_NAME        => '\"run1\"'", ");"})));
    job.RunChainOption.bSpecify = false;
    job.RunChainOption.bMiddle = true;
    job.RunChainOption.sJobName.clear();
    job.RunChainOption.wStepInf = {{"S1", "SUCCEEDED", 0}, {"S2", "FAILED", 1}, {"S3", "failed", 7}};
    EXPECT_EQ(
        S(GetJobSQL(sqlRunChain, job, kNewest)),
        S(Crlf({"wStepList := sys.scheduler$_step_type_list(", "sys.scheduler$_step_type('S1', 'SUCCEEDED')",
                ", sys.scheduler$_step_type('S2', 'FAILED 1')", ", sys.scheduler$_step_type('S3', 'failed')",
                ");", "DBMS_SCHEDULER.RUN_CHAIN(", " CHAIN_NAME      => 'BATCH.CH'",
                ",STEP_STATE_LIST => wStepList", ");"})));
}

TEST_F(JobAction, Stop)
{
    TJobStructure job;
    job.JobInf << Named<TJobInf>("BATCH", "J");
    job.ChainInf << Named<TChainInf>("BATCH", "CH");
    TChainStepInf step = Named<TChainStepInf>("BATCH", "S2");
    step.sJobObject = Q("J");
    job.ChainStepInf << step;
    EXPECT_EQ(S(GetJobSQL(sqlStopJob, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'BATCH.J'", ");"})));
    job.StopOption = {true, "STOP_ON_FIRST_ERROR"};
    EXPECT_EQ(S(GetJobSQL(sqlStopChain, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'BATCH.CH'",
                      ",force             => TRUE", ",commit_semantics  => 'STOP_ON_FIRST_ERROR'", ");"})));
    job.StopOption = {};
    EXPECT_EQ(S(GetJobSQL(sqlStopChainStep, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.STOP_JOB(", " job_name          => 'BATCH.J.S2'", ");"})));
}

TEST_F(JobAction, EnableAndDisable)
{
    TJobStructure job;
    job.ChainInf << Named<TChainInf>("BATCH", "CH");
    job.JobInf << Named<TJobInf>("BATCH", "lower");
    job.ScheduleInf << Named<TScheduleInf>("BATCH", "NEVER_LISTED");
    job.JobClassInf << Named<TJobClassInf>("SYS", "NEVER_LISTED");
    // Jobs first, then the chain; schedules and job classes never.
    EXPECT_EQ(S(GetJobSQL(sqlEnable, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.\"lower\", BATCH.CH'", ");"})));
    job.EnableOption.sCommit = Q("ABSORB_ERRORS");
    job.DisableOption = {true, "TRANSACTIONAL"};
    EXPECT_EQ(S(GetJobSQL(sqlEnable, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.\"lower\", BATCH.CH'",
                      ",commit_semantics => 'ABSORB_ERRORS'", ");"})));
    EXPECT_EQ(S(GetJobSQL(sqlDisable, job, kNewest)),
              S(Crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'BATCH.\"lower\", BATCH.CH'",
                      ",force            => TRUE", ",commit_semantics => 'TRANSACTIONAL'", ");"})));

    TJobStructure credentials;
    credentials.CredentialsInf << Named<TCredentialInf>("BATCH", "C1")
                               << Named<TCredentialInf>("BATCH", "C2");
    for (const int version : kVersions) {
        EXPECT_EQ(S(GetJobSQL(sqlEnableCredential, credentials, version)),
                  S(Crlf({"DBMS_CREDENTIAL.ENABLE_CREDENTIAL(", " credential_name => 'BATCH.C1, BATCH.C2'",
                          ");"})));
        EXPECT_EQ(S(GetJobSQL(sqlDisableCredential, credentials, version)),
                  S(Crlf({"DBMS_CREDENTIAL.DISABLE_CREDENTIAL(", " credential_name => 'BATCH.C1, BATCH.C2'",
                          ");"})));
    }
    credentials.DisableOption.bForce = true;
    EXPECT_EQ(S(GetJobSQL(sqlDisableCredential, credentials, kNewest)),
              S(Crlf({"DBMS_CREDENTIAL.DISABLE_CREDENTIAL(", " credential_name => 'BATCH.C1, BATCH.C2'",
                      ",force           => TRUE", ");"})));
}

} // namespace
