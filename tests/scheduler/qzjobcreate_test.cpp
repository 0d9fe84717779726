// Creation statements.

#include "jobtestutil.h"

#include "common/qzoption.h"

#include <gtest/gtest.h>

namespace {

class JobCreate : public testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }

    static TJobInf BlockJob()
    {
        TJobInf job;
        job.sSchema = Q("BATCH");
        job.sObject = Q("NIGHTLY");
        job.wJobType = typPLSQL_BLOCK;
        job.wAction.wActionType = actPLSQL_BLOCK;
        job.wAction.sSQL = QStringList{"BEGIN", "  purge_log('x');", "END;"};
        job.wRunTimeType = rttREPEAT;
        job.sRepeat = Q("FREQ=DAILY");
        job.wJobStyle = styLIGHTWEIGHT;
        return job;
    }

    static QString Create(TJobSQLType kind, const TJobStructure& job, int version = kNewest)
    {
        return GetJobSQL(kind, job, version);
    }
};

TEST_F(JobCreate, ABlockJobWithARepeatInterval)
{
    TJobStructure job;
    job.JobInf << BlockJob();
    EXPECT_EQ(ChooseCreateJobVariant(job.JobInf[0]), 1);
    // No job_style, whatever the style; number_of_arguments also when 0.
    EXPECT_EQ(S(Create(sqlCreateJob, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'BATCH.NIGHTLY'",
                      ",job_type            => 'PLSQL_BLOCK'",
                      ",job_action          => 'BEGIN\r\n  purge_log(''x'');\r\nEND;'",
                      ",number_of_arguments => 0", ",repeat_interval     => 'FREQ=DAILY'",
                      ",enabled             => FALSE", ",auto_drop           => FALSE", ");"})));
    job.JobInf[0].sStDate = Q("SYSTIMESTAMP");
    job.JobInf[0].sEdDate = Q("SYSTIMESTAMP + 7");
    job.JobInf[0].sClsSchema = Q("SYS");
    job.JobInf[0].sClsObject = Q("my_class");
    job.JobInf[0].bAutoDrop = true;
    job.JobInf[0].sComment = Q("it's nightly");
    EXPECT_EQ(S(Create(sqlCreateJob, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'BATCH.NIGHTLY'",
                      ",job_type            => 'PLSQL_BLOCK'",
                      ",job_action          => 'BEGIN\r\n  purge_log(''x'');\r\nEND;'",
                      ",number_of_arguments => 0", ",start_date          => SYSTIMESTAMP",
                      ",repeat_interval     => 'FREQ=DAILY'", ",end_date            => SYSTIMESTAMP + 7",
                      ",job_class           => 'my_class'", ",enabled             => FALSE",
                      ",auto_drop           => TRUE", ",comments            => 'it''s nightly'", ");"})));
}

TEST_F(JobCreate, AProgramJobWithANamedSchedule)
{
    TJobStructure job;
    TJobInf inf;
    inf.sSchema = Q("BATCH");
    inf.sObject = Q("J");
    inf.wJobType = typSTORED_PROCEDURE;
    inf.wAction.wActionType = actSTORED_PROCEDURE;
    inf.sPgSchema = Q("BATCH");
    inf.sPgObject = Q("P");
    inf.sSchSchema = Q("BATCH");
    inf.sSchObject = Q("S");
    inf.sRepeat = Q("FREQ=HOURLY"); // the named schedule wins
    inf.wJobStyle = styLIGHTWEIGHT;
    job.JobInf << inf;
    EXPECT_EQ(ChooseCreateJobVariant(inf), 2);
    EXPECT_EQ(S(Create(sqlCreateJob, job, 11020001)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'BATCH.J'",
                      ",program_name        => 'BATCH.P'", ",schedule_name       => 'BATCH.S'",
                      ",enabled             => FALSE", ",auto_drop           => FALSE",
                      ",job_style           => 'LIGHTWEIGHT'", ");"})));
    job.JobInf[0].wJobStyle = styNONE;
    EXPECT_FALSE(Create(sqlCreateJob, job).contains(QStringLiteral("job_style")));
    job.JobInf[0].wJobStyle = styREGULAR;
    EXPECT_TRUE(Create(sqlCreateJob, job).contains(QStringLiteral(",job_style           => 'REGULAR'\r\n")));
    // Before version 10 there is no job style.
    EXPECT_FALSE(Create(sqlCreateJob, job, 9020000).contains(QStringLiteral("job_style")));
}

TEST_F(JobCreate, ChooseTheArgumentSet)
{
    struct Case
    {
        TJobType type;
        const char* procedure;
        const char* remote;
        const char* program;
        const char* schedule;
        const char* repeat;
        int variant;
    };
    const Case cases[] = {
        {typSTORED_PROCEDURE, "", "", "P", "S", "", 2},
        {typSTORED_PROCEDURE, "", "", "P", "", "", 6},
        {typSTORED_PROCEDURE, "", "", "P", "", "R", 3},
        {typSTORED_PROCEDURE, "", "", "", "S", "R", 0},
        {typSTORED_PROCEDURE, "", "", "", "", "", 0},
        {typSTORED_PROCEDURE, "X", "", "P", "S", "", 4},
        {typSTORED_PROCEDURE, "", "R", "P", "", "", 5},
        {typSTORED_PROCEDURE, "X", "", "", "", "R", 1},
        {typPLSQL_BLOCK, "", "", "P", "", "", 5},
        {typEXECUTABLE, "", "", "", "S", "R", 4},
        {typCHAIN, "", "", "", "", "R", 1},
    };
    for (const Case& c : cases) {
        TJobInf job;
        job.wJobType = c.type;
        job.wAction.sObject = Q(c.procedure);
        job.wAction.sRemote = Q(c.remote);
        job.sPgObject = Q(c.program);
        job.sSchObject = Q(c.schedule);
        job.sRepeat = Q(c.repeat);
        EXPECT_EQ(ChooseCreateJobVariant(job), c.variant)
            << c.type << c.procedure << c.remote << c.program << c.schedule << c.repeat;
    }
}

TEST_F(JobCreate, AnEventJobWithArgumentsEnabledLast)
{
    TJobStructure job;
    TJobInf inf;
    inf.sSchema = Q("BATCH");
    inf.sObject = Q("J");
    inf.wJobType = typSTORED_PROCEDURE;
    inf.wAction.wActionType = actSTORED_PROCEDURE;
    inf.wAction.sSchema = Q("BATCH");
    inf.wAction.sPackage = Q("PKG");
    inf.wAction.sObject = Q("run_it");
    inf.wRunTimeType = rttQUE;
    inf.sStDate = Q("SYSTIMESTAMP");
    inf.sCond = Q("tab.user_data.n > 1");
    inf.sQueSchema = Q("O");
    inf.sQueObject = Q("Q");
    inf.sQueAgent = Q("agent a");
    inf.bEnabled = true;
    inf.wArgument.iArgumentNum = 2;
    inf.wArgument.wDetails = {{1, "A", "VARCHAR2", "", "x"}, {2, "B", "NUMBER", "", "2"}};
    job.JobInf << inf;
    EXPECT_EQ(ChooseCreateJobVariant(inf), 5);
    EXPECT_EQ(S(Create(sqlCreateJob, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB(", " job_name            => 'BATCH.J'",
                      ",job_type            => 'STORED_PROCEDURE'",
                      ",job_action          => 'BATCH.PKG.\"run_it\"'", ",number_of_arguments => 2",
                      ",start_date          => SYSTIMESTAMP", ",event_condition     => 'tab.user_data.n > 1'",
                      ",queue_spec          => 'O.Q, \"agent a\"'", ",enabled             => FALSE",
                      ",auto_drop           => FALSE", ");", JobArgumentValueSQL("BATCH", "J", 1, "x"),
                      JobArgumentValueSQL("BATCH", "J", 2, "2"),
                      Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.J'", ");"})})));
    // Disabled: no ENABLE.
    job.JobInf[0].bEnabled = false;
    EXPECT_FALSE(Create(sqlCreateJob, job).contains(QStringLiteral("ENABLE(")));
    // A start date alone: no event lines.
    job.JobInf[0].wRunTimeType = rttONETIME;
    job.JobInf[0].sCond.clear();
    const QString oneTime = Create(sqlCreateJob, job);
    EXPECT_TRUE(oneTime.contains(QStringLiteral(",start_date          => SYSTIMESTAMP\r\n")));
    EXPECT_FALSE(oneTime.contains(QStringLiteral("event_condition")));
    EXPECT_FALSE(oneTime.contains(QStringLiteral("queue_spec")));
}

TEST_F(JobCreate, JobClass)
{
    TJobStructure job;
    TJobClassInf cls;
    cls.sSchema = Q("BATCH");
    cls.sObject = Q("CLS");
    cls.wLogLevel = lvLOGGING_FAILED_RUNS;
    cls.iLogHistory = 30;
    job.JobClassInf << cls;
    // Never with its owner; log_history and comments always.
    EXPECT_EQ(S(Create(sqlCreateJobCls, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB_CLASS(", " job_class_name          => 'CLS'",
                      ",logging_level           => DBMS_SCHEDULER.LOGGING_FAILED_RUNS",
                      ",log_history             => 30", ",comments                => ''", ");"})));
    job.JobClassInf[0].sResource = Q("LOW_GROUP");
    job.JobClassInf[0].sService = Q("svc");
    job.JobClassInf[0].sComment = Q("c");
    EXPECT_EQ(S(Create(sqlCreateJobCls, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_JOB_CLASS(", " job_class_name          => 'CLS'",
                      ",resource_consumer_group => 'LOW_GROUP'", ",service                 => 'svc'",
                      ",logging_level           => DBMS_SCHEDULER.LOGGING_FAILED_RUNS",
                      ",log_history             => 30", ",comments                => 'c'", ");"})));
}

TEST_F(JobCreate, Program)
{
    TJobStructure job;
    TProgramInf program;
    program.sSchema = Q("BATCH");
    program.sObject = Q("P");
    program.wJobType = typSTORED_PROCEDURE;
    program.wAction.wActionType = actSTORED_PROCEDURE;
    program.wAction.sSchema = Q("BATCH");
    program.wAction.sObject = Q("PROC");
    program.bEnabled = true;
    program.sComment = Q("c");
    program.wArgument.iArgumentNum = 2;
    program.wArgument.wDetails = {{1, "arg one", "VARCHAR2", "d", ""}, {2, "", "NUMBER", "", ""}};
    job.ProgramInf << program;
    EXPECT_EQ(
        S(Create(sqlCreateProgram, job)),
        S(Crlf({"DBMS_SCHEDULER.CREATE_PROGRAM(", " program_name        => 'BATCH.P'",
                ",program_type        => 'STORED_PROCEDURE'", ",program_action      => 'BATCH.PROC'",
                ",number_of_arguments => 2", ",enabled             => FALSE", ",comments            => 'c'",
                ");", DefineProgramArgumentSQL("BATCH", "P", "\"arg one\"", 1, "VARCHAR2", "d"),
                DefineProgramArgumentNoDefaultSQL("BATCH", "P", "", 2, "NUMBER"),
                Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.P'", ");"})})));
    // A chain program has neither type nor action text.
    job.ProgramInf[0].wJobType = typCHAIN;
    job.ProgramInf[0].wAction.wActionType = actCHAIN;
    const QString chain = Create(sqlCreateProgram, job);
    EXPECT_TRUE(
        chain.contains(QStringLiteral(",program_type        => ''\r\n,program_action      => ''\r\n")));
}

TEST_F(JobCreate, Schedules)
{
    TJobStructure job;
    TScheduleInf repeat;
    repeat.sSchema = Q("BATCH");
    repeat.sObject = Q("S1");
    repeat.wRunTimeType = rttREPEAT;
    repeat.sRepeat = Q("FREQ=WEEKLY");
    repeat.sStDate = Q("SYSTIMESTAMP");
    TScheduleInf watcher;
    watcher.sSchema = Q("BATCH");
    watcher.sObject = Q("S2");
    watcher.wRunTimeType = rttFILEWATCHER;
    watcher.sFWSchema = Q("BATCH");
    watcher.sFWObject = Q("FW");
    watcher.sEdDate = Q("SYSTIMESTAMP + 1");
    watcher.sComment = Q("c");
    TScheduleInf once;
    once.sObject = Q("S3");
    once.wRunTimeType = rttONETIME;
    job.ScheduleInf << repeat << once << watcher;
    EXPECT_EQ(S(Create(sqlCreateSchedule, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_SCHEDULE(", " schedule_name   => 'BATCH.S1'",
                      ",start_date      => SYSTIMESTAMP", ",repeat_interval => 'FREQ=WEEKLY'", ");",
                      "DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE(", " schedule_name   => 'BATCH.S2'",
                      ",queue_spec      => 'BATCH.FW'", ",end_date        => SYSTIMESTAMP + 1",
                      ",comments        => 'c'", ");"})));
    job.ScheduleInf = {once};
    EXPECT_EQ(S(Create(sqlCreateSchedule, job)), "");
}

TEST_F(JobCreate, CredentialsByVersion)
{
    TJobStructure job;
    TCredentialInf credential;
    credential.sSchema = Q("BATCH");
    credential.sObject = Q("C");
    credential.sUserName = Q("scott");
    credential.bEnabled = true;
    job.CredentialsInf << credential;
    EXPECT_EQ(S(Create(sqlCreateCredentials, job, 12010001)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_CREDENTIAL(", " credential_name => 'BATCH.C'",
                      ",username        => 'scott'", ",password        => NULL", ");"})));
    job.CredentialsInf[0].sPassword = Q("Ti'ger");
    job.CredentialsInf[0].sDBRole = Q("SYSDBA");
    job.CredentialsInf[0].sWinDomain = Q("DOM");
    job.CredentialsInf[0].sComment = Q("c");
    EXPECT_EQ(S(Create(sqlCreateCredentials, job, 12010002)),
              S(Crlf({"DBMS_CREDENTIAL.CREATE_CREDENTIAL(", " credential_name => 'BATCH.C'",
                      ",username        => 'scott'", ",password        => 'Ti''ger'",
                      ",database_role   => 'SYSDBA'", ",windows_domain  => 'DOM'", ",comments        => 'c'",
                      ",enabled         => TRUE", ");"})));
}

TEST_F(JobCreate, FileWatcher)
{
    TJobStructure job;
    TFileWatcherInf watcher;
    watcher.sSchema = Q("BATCH");
    watcher.sObject = Q("FW");
    watcher.sDirPath = Q("/data/in");
    watcher.sFile = Q("*.csv");
    watcher.sCreSchema = Q("BATCH");
    watcher.sCreObject = Q("C");
    watcher.iFileMinSize = 5000000000LL;
    watcher.sFilePeriod = Q("0 0:10:0");
    job.FileWatcherInf << watcher;
    EXPECT_EQ(S(Create(sqlCreateFileWatcher, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_FILE_WATCHER(", " file_watcher_name     => 'BATCH.FW'",
                      ",directory_path        => '/data/in'", ",file_name             => '*.csv'",
                      ",credential_name       => 'BATCH.C'", ",destination           => NULL",
                      ",min_file_size         => 5000000000",
                      ",steady_state_duration => INTERVAL '0 0:10:0' DAY TO SECOND",
                      ",comments              => NULL", ",enabled               => FALSE", ");"})));
    job.FileWatcherInf[0].bFilePeriodNull = true;
    job.FileWatcherInf[0].sDesSchema = Q("BATCH");
    job.FileWatcherInf[0].sDesObject = Q("D");
    const QString text = Create(sqlCreateFileWatcher, job);
    EXPECT_TRUE(text.contains(QStringLiteral(",steady_state_duration => NULL\r\n")));
    EXPECT_TRUE(text.contains(QStringLiteral(",destination           => 'BATCH.D'\r\n")));
}

TEST_F(JobCreate, DestinationsAndGroupsAreFollowedByEnableOrDisable)
{
    TJobStructure job;
    TDBConnectInf destination;
    destination.sSchema = Q("BATCH");
    destination.sObject = Q("D");
    destination.sAgtSchema = Q("SYS");
    destination.sAgtObject = Q("AGT");
    destination.sConnect = Q("orcl");
    job.DBConnectInf << destination;
    EXPECT_EQ(S(Create(sqlCreateDBConnect, job)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(", " destination_name  => 'BATCH.D'",
                      ",agent             => 'SYS.AGT'", ",tns_name          => 'orcl'",
                      ",comments          => NULL", ");",
                      Crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'BATCH.D'", ");"})})));

    TJobStructure groups;
    TGroupInf group;
    group.sSchema = Q("SYS");
    group.sObject = Q("G");
    group.sGroupType = Q("DB_DEST");
    group.bEnabled = true;
    group.sComment = Q("c");
    group.wMemberInf.iMemberNum = 2;
    group.wMemberInf.wDetails = {{"", "C1", "", "D1"}, {"", "", "", "D2"}};
    groups.GroupInf << group;
    EXPECT_EQ(S(Create(sqlCreateGroup, groups)),
              S(Crlf({"DBMS_SCHEDULER.CREATE_GROUP(", " group_name  => 'SYS.G'", ",group_type  => 'DB_DEST'",
                      ",member      => 'C1@D1,D2'", ",comments    => 'c'", ");",
                      Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'SYS.G'", ");"})})));
    groups.GroupInf[0].wMemberInf = {};
    EXPECT_TRUE(Create(sqlCreateGroup, groups).contains(QStringLiteral(",member      => NULL\r\n")));
}

TEST_F(JobCreate, ChainAndRule)
{
    TJobStructure job;
    TChainInf chain;
    chain.sSchema = Q("BATCH");
    chain.sObject = Q("CH");
    chain.sEvaluationInterval = Q("0 0:5:0");
    chain.sComment = Q("c");
    chain.bEnabled = true;
    job.ChainInf << chain;
    EXPECT_EQ(
        S(Create(sqlCreateChain, job)),
        S(Crlf({"DBMS_SCHEDULER.create_chain(", " chain_name          => 'BATCH.CH'",
                ",evaluation_interval => INTERVAL '0 0:5:0' DAY TO SECOND", ",comments            => 'c'",
                ");", Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.CH'", ");"})})));

    TJobStructure rules;
    TChainRuleInf rule;
    rule.sObject = Q("r1");
    rule.sChainSchema = Q("BATCH");
    rule.sChainObject = Q("CH");
    rule.sCondition = Q("S1 COMPLETED");
    rule.sAction = Q("START S2");
    rules.ChainRuleInf << rule;
    EXPECT_EQ(S(Create(sqlCreateChainRule, rules)),
              S(Crlf({"DBMS_SCHEDULER.DEFINE_CHAIN_RULE(", "  chain_name          => 'BATCH.CH'",
                      // A lower-case name as the dictionary holds it keeps its case.
                      ", rule_name           => '\"r1\"'", ", condition           => 'S1 COMPLETED'",
                      ", action              => 'START S2'", ");"})));
}

TEST_F(JobCreate, ChainStepAttributesByVersion)
{
    TJobStructure job;
    TChainStepInf step;
    step.sObject = Q("S1");
    step.sChainSchema = Q("BATCH");
    step.sChainObject = Q("CH");
    step.sStepType = Q("EVENT_SCHEDULE");
    step.sProgramSchema = Q("BATCH");
    step.sProgramObject = Q("EVS");
    step.sCreSchema = Q("BATCH");
    step.sCreObject = Q("C");
    step.sDesObject = Q("D");
    step.bSkip = true;
    job.ChainStepInf << step;
    const QStringList head{"DBMS_SCHEDULER.DEFINE_CHAIN_EVENT_STEP(", "  chain_name          => 'BATCH.CH'",
                           ", step_name           => 'S1'", ", event_schedule_name => 'BATCH.EVS'", ");"};
    auto attr = [](TSchedulerAttribute a, const char* value, bool text) {
        return ChainStepAttributeSQL("BATCH", "CH", "S1", a, Q(value), text);
    };
    EXPECT_EQ(
        S(Create(sqlCreateChainStep, job, 11020001)),
        S(Crlf(head + QStringList{attr(saSTEP_CREDENTIAL_NAME, "BATCH.C", true),
                                  attr(saDESTINATION_NAME, "D", true), attr(saSKIP, "True", false),
                                  attr(saPAUSE, "False", false), attr(saRESTART_ON_RECOVERY, "False", false),
                                  attr(saRESTART_ON_FAILURE, "False", false)})));
    EXPECT_EQ(S(Create(sqlCreateChainStep, job, 11019999)),
              S(Crlf(head + QStringList{attr(saSKIP, "True", false), attr(saPAUSE, "False", false),
                                        attr(saRESTART_ON_RECOVERY, "False", false)})));
    EXPECT_TRUE(Create(sqlCreateChainStep, job, 11020002).contains(attr(saPAUSE_BEFORE, "False", false)));
    job.ChainStepInf[0].sStepType = Q("PROGRAM");
    const QString program = Create(sqlCreateChainStep, job, kNewest);
    EXPECT_TRUE(program.startsWith(QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP(\r\n")));
    EXPECT_TRUE(program.contains(QStringLiteral(", program_name        => 'BATCH.EVS'\r\n")));
}

} // namespace
