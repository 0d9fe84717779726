// Alteration of jobs and of the other scheduler objects.

#include "jobtestutil.h"

#include "common/qzoption.h"

#include <gtest/gtest.h>

namespace {

const QString kEnable = Crlf({"DBMS_SCHEDULER.ENABLE(", " name             => 'BATCH.J'", ");"});
const QString kDisable = Crlf({"DBMS_SCHEDULER.DISABLE(", " name             => 'BATCH.J'", ");"});

class JobAlter : public testing::Test
{
protected:
    void SetUp() override { AppOption.UseLowerName = false; }

    static TJobInf RepeatJob()
    {
        TJobInf job;
        job.sSchema = Q("BATCH");
        job.sObject = Q("J");
        job.wJobType = typPLSQL_BLOCK;
        job.wAction.sSQL = QStringList{"BEGIN NULL; END;"};
        job.wRunTimeType = rttREPEAT;
        job.sRepeat = Q("FREQ=DAILY");
        job.sStDate = Q("SYSTIMESTAMP");
        job.sComment = Q("c");
        return job;
    }

    static QString AlterJob(const TJobInf& n, const TJobInf& o, TJobSQLType kind = sqlAlterJob)
    {
        TJobStructure job;
        job.JobInf << n;
        job.JobInfOld << o;
        return GetJobSQL(kind, job, kNewest);
    }
};

TEST_F(JobAlter, NothingChangedGivesNoText)
{
    TJobInf job = RepeatJob();
    EXPECT_EQ(S(AlterJob(job, job)), "");
    job.bEnabled = true;
    EXPECT_EQ(S(AlterJob(job, job)), "");
}

TEST_F(JobAlter, OnlyTheEnabledState)
{
    TJobInf o = RepeatJob();
    TJobInf n = o;
    n.bEnabled = true;
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({kEnable})));
    EXPECT_EQ(S(AlterJob(o, n)), S(Crlf({kDisable})));
}

TEST_F(JobAlter, OnlyTheComment)
{
    TJobInf o = RepeatJob();
    TJobInf n = o;
    n.sComment.clear();
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({TextAttributeSQL("BATCH", "J", saCOMMENTS, "")})));
    EXPECT_TRUE(AlterJob(n, o).contains(QStringLiteral(",VALUE     =>  ''\r\n")));
}

TEST_F(JobAlter, FromRepeatingToANamedSchedule)
{
    TJobInf o = RepeatJob();
    o.sEdDate = Q("SYSTIMESTAMP + 9");
    TJobInf n = o;
    n.wRunTimeType = rttSCHEDULE;
    n.sSchSchema = Q("BATCH");
    n.sSchObject = Q("S");
    // The old name is cleared even where the new one differs.
    n.sObject = Q("J2");
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({NullAttributeSQL("BATCH", "J", saREPEAT_INTERVAL),
                                         NullAttributeSQL("BATCH", "J", saSTART_DATE),
                                         NullAttributeSQL("BATCH", "J", saEND_DATE),
                                         TextAttributeSQL("BATCH", "J2", saSCHEDULE_NAME, "BATCH.S")})));
}

TEST_F(JobAlter, FromAQueueEventToOneStart)
{
    TJobInf o = RepeatJob();
    o.wRunTimeType = rttQUE;
    TJobInf n = o;
    n.wRunTimeType = rttONETIME;
    n.sStDate = Q("SYSTIMESTAMP + 1");
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({NullAttributeSQL("BATCH", "J", saSTART_DATE),
                                         NullAttributeSQL("BATCH", "J", saEND_DATE),
                                         NullAttributeSQL("BATCH", "J", saEVENT_SPEC),
                                         ExprAttributeSQL("BATCH", "J", saSTART_DATE, "SYSTIMESTAMP + 1")})));
}

QStringList ClearIfSet(const char* variable, const char* column, TSchedulerAttribute attribute)
{
    return {QStringLiteral("DECLARE  %1 SYS.ALL_SCHEDULER_JOBS.%2%TYPE;").arg(Q(variable), Q(column)),
            "   BEGIN",
            QStringLiteral("     SELECT %1 INTO %2 FROM SYS.ALL_SCHEDULER_JOBS WHERE OWNER = 'BATCH' AND "
                           "JOB_NAME = 'J';")
                .arg(Q(column), Q(variable)),
            QStringLiteral("     IF %1 IS NOT NULL THEN").arg(Q(variable)),
            NullAttributeSQL("BATCH", "J", attribute),
            "     END IF;",
            "   END;"};
}

TEST_F(JobAlter, FromABlockToAProgram)
{
    TJobInf o = RepeatJob();
    TJobInf n = o;
    n.wJobType = typSTORED_PROCEDURE;
    n.wAction = {};
    n.wAction.wActionType = actSTORED_PROCEDURE;
    n.sPgSchema = Q("BATCH");
    n.sPgObject = Q("P");
    n.bTypeChange = true;
    n.wArgument.iArgumentNum = 1;
    n.wArgument.wDetails = {{1, "", "", "", "v"}};
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf(ClearIfSet("vJobType", "JOB_TYPE", saJOB_TYPE) +
                                        ClearIfSet("vJobAction", "JOB_ACTION", saJOB_ACTION) +
                                        QStringList{NullAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS),
                                                    TextAttributeSQL("BATCH", "J", saPROGRAM_NAME, "BATCH.P"),
                                                    JobArgumentValueSQL("BATCH", "J", 1, "v")})));
}

TEST_F(JobAlter, FromAProgramToABlock)
{
    TJobInf o = RepeatJob();
    o.wJobType = typSTORED_PROCEDURE;
    o.sPgObject = Q("P");
    TJobInf n = RepeatJob();
    n.bTypeChange = true;
    const QStringList head = ClearIfSet("vPgNm", "PROGRAM_NAME", saPROGRAM_NAME) +
                             QStringList{TextAttributeSQL("BATCH", "J", saJOB_TYPE, "PLSQL_BLOCK"),
                                         IntAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS, 0)};
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf(head)));
    n.bActionChange = true;
    EXPECT_EQ(S(AlterJob(n, o)),
              S(Crlf(head + QStringList{TextAttributeSQL("BATCH", "J", saJOB_ACTION, "BEGIN NULL; END;")})));
}

TEST_F(JobAlter, ScriptActionsAreComparedAsWholeTexts)
{
    TJobInf o = RepeatJob();
    o.wJobType = typSQL_SCRIPT;
    o.wAction.wActionType = actSQL_SCRIPT;
    TJobInf n = o;
    EXPECT_EQ(S(AlterJob(n, o)), "");
    n.wAction.sSQL << QString();
    EXPECT_EQ(S(AlterJob(n, o)),
              S(Crlf({TextAttributeSQL("BATCH", "J", saJOB_ACTION, "BEGIN NULL; END;\r\n")})));
}

TEST_F(JobAlter, TheClassOwnerAloneIsNotCompared)
{
    TJobInf o = RepeatJob();
    o.sClsSchema = Q("SYS");
    o.sClsObject = Q("C");
    TJobInf n = o;
    n.sClsSchema = Q("BATCH");
    EXPECT_EQ(S(AlterJob(n, o)), "");
    n.sClsObject = Q("D");
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({TextAttributeSQL("BATCH", "J", saJOB_CLASS, "BATCH.D")})));
}

TEST_F(JobAlter, AGrownArgumentCountResetsFirstAndSetsAfterTheComments)
{
    TJobInf o = RepeatJob();
    o.wArgument.iArgumentNum = 2;
    o.wArgument.wDetails = {{1, "", "", "", "a"}, {2, "", "", "", "b"}};
    TJobInf n = o;
    n.bArgUpd = true;
    n.sComment = Q("new");
    n.wArgument.iArgumentNum = 3;
    n.wArgument.wDetails << TArgumentDetails{3, "", "", "", "c"};
    EXPECT_EQ(
        S(AlterJob(n, o)),
        S(Crlf({ResetJobArgumentValueSQL("BATCH", "J", 1), ResetJobArgumentValueSQL("BATCH", "J", 2),
                TextAttributeSQL("BATCH", "J", saCOMMENTS, "new"), JobArgumentValueSQL("BATCH", "J", 1, "a"),
                JobArgumentValueSQL("BATCH", "J", 2, "b"), JobArgumentValueSQL("BATCH", "J", 3, "c")})));
}

TEST_F(JobAlter, RewriteTheArguments)
{
    TJobInf o = RepeatJob();
    o.wArgument.iArgumentNum = 1;
    TJobInf n = o;
    n.wArgument.iArgumentNum = 1;
    n.wArgument.wDetails = {{1, "", "", "", "x"}};
    EXPECT_EQ(S(AlterJob(n, o, sqlAlterJobArg)),
              S(Crlf({ResetJobArgumentValueSQL("BATCH", "J", 1),
                      IntAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS, 1),
                      JobArgumentValueSQL("BATCH", "J", 1, "x")})));
    n.sPgObject = Q("P");
    EXPECT_EQ(S(AlterJob(n, o, sqlAlterJobArg)), S(Crlf({ResetJobArgumentValueSQL("BATCH", "J", 1),
                                                         JobArgumentValueSQL("BATCH", "J", 1, "x")})));
}

TEST_F(JobAlter, AnArgumentLeftToItsProgramsDefaultIsResetNeverSetEmpty)
{
    TJobInf o = RepeatJob();
    o.wJobType = typSTORED_PROCEDURE;
    o.wAction = {};
    o.wAction.wActionType = actSTORED_PROCEDURE;
    o.sPgSchema = Q("BATCH");
    o.sPgObject = Q("P");
    o.wArgument.iArgumentNum = 2;
    o.wArgument.wDetails.resize(2);
    TJobInf n = o;
    n.bArgUpd = true;
    n.wArgument.wDetails = {{1, "A", "NUMBER", "", "7"}, {2, "B", "NUMBER", "0.01", "", true}};
    // Values only: the default's position is reset, as it may hold a value of the job's.
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({JobArgumentValueSQL("BATCH", "J", 1, "7"),
                                         ResetJobArgumentValueSQL("BATCH", "J", 2)})));
    // Every old position reset first: the default's gets nothing more.
    n.bArgInit = true;
    EXPECT_EQ(S(AlterJob(n, o)),
              S(Crlf({ResetJobArgumentValueSQL("BATCH", "J", 1), ResetJobArgumentValueSQL("BATCH", "J", 2),
                      JobArgumentValueSQL("BATCH", "J", 1, "7")})));
    EXPECT_EQ(S(AlterJob(n, o, sqlAlterJobArg)),
              S(Crlf({ResetJobArgumentValueSQL("BATCH", "J", 1), ResetJobArgumentValueSQL("BATCH", "J", 2),
                      JobArgumentValueSQL("BATCH", "J", 1, "7")})));
    // A new job: no call for it at all.
    TJobStructure create;
    create.JobInf << n;
    const QString text = GetJobSQL(sqlCreateJob, create, kNewest);
    EXPECT_TRUE(text.contains(JobArgumentValueSQL("BATCH", "J", 1, "7"))) << S(text);
    EXPECT_FALSE(text.contains(QStringLiteral("ARGUMENT_POSITION =>  2"))) << S(text);
}

TEST_F(JobAlter, TimingAndAutoDrop)
{
    TJobInf o = RepeatJob();
    TJobInf n = o;
    n.sRepeat = Q("FREQ=HOURLY");
    n.sEdDate = Q("SYSTIMESTAMP + 2");
    n.bAutoDrop = true;
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({TextAttributeSQL("BATCH", "J", saREPEAT_INTERVAL, "FREQ=HOURLY"),
                                         ExprAttributeSQL("BATCH", "J", saEND_DATE, "SYSTIMESTAMP + 2"),
                                         BoolAttributeSQL("BATCH", "J", saAUTO_DROP, true)})));
    o.wRunTimeType = rttQUE;
    o.sQueSchema = Q("O");
    o.sQueObject = Q("Q");
    n = o;
    n.sQueAgent = Q("A");
    n.sCond = Q("x = 1");
    EXPECT_EQ(S(AlterJob(n, o)),
              S(Crlf({TextPairAttributeSQL("BATCH", "J", saEVENT_SPEC, "x = 1", "O.Q, A")})));
}

TEST_F(JobAlter, AnEmptiedEndDateIsClearedNotSetToNothing)
{
    TJobInf o = RepeatJob();
    o.sEdDate = Q("SYSTIMESTAMP + 2");
    TJobInf n = o;
    n.sEdDate.clear();
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({NullAttributeSQL("BATCH", "J", saEND_DATE)})));
    // A new timing without an end date has none to set.
    o = RepeatJob();
    o.wRunTimeType = rttONETIME;
    n = RepeatJob();
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({NullAttributeSQL("BATCH", "J", saSTART_DATE),
                                         TextAttributeSQL("BATCH", "J", saREPEAT_INTERVAL, "FREQ=DAILY"),
                                         ExprAttributeSQL("BATCH", "J", saSTART_DATE, "SYSTIMESTAMP")})));
}

TEST_F(JobAlter, AProcedureActionIsWrittenWithItsPackage)
{
    TJobInf o = RepeatJob();
    o.wJobType = typSTORED_PROCEDURE;
    o.wAction.wActionType = actSTORED_PROCEDURE;
    o.wAction.sSchema = Q("BATCH");
    o.wAction.sObject = Q("OLD_PROC");
    TJobInf n = o;
    n.wAction.sPackage = Q("PKG");
    n.wAction.sObject = Q("NEW_PROC");
    EXPECT_EQ(S(AlterJob(n, o)), S(Crlf({TextAttributeSQL("BATCH", "J", saJOB_ACTION, "BATCH.PKG.NEW_PROC"),
                                         IntAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS, 0)})));
}

// The other objects.

TEST_F(JobAlter, JobClass)
{
    TJobStructure job;
    TJobClassInf o;
    o.sSchema = Q("SYS");
    o.sObject = Q("C");
    o.sResource = Q("LOW");
    TJobClassInf n = o;
    job.JobClassInf << n;
    job.JobClassInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterJobCls, job, kNewest)), "");
    job.JobClassInf[0].sResource.clear();
    job.JobClassInf[0].wLogLevel = lvLOGGING_FULL;
    job.JobClassInf[0].iLogHistory = 9;
    job.JobClassInf[0].sService = Q("svc");
    EXPECT_EQ(S(GetJobSQL(sqlAlterJobCls, job, kNewest)),
              S(Crlf({NullAttributeSQL("SYS", "C", saRESOURCE_CONSUMER_GROUP),
                      TextAttributeSQL("SYS", "C", saSERVICE, "svc"),
                      ExprAttributeSQL("SYS", "C", saLOGGING_LEVEL, "DBMS_SCHEDULER.LOGGING_FULL"),
                      IntAttributeSQL("SYS", "C", saLOG_HISTORY, 9)})));
}

TEST_F(JobAlter, Program)
{
    TProgramInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("J"); // shares the expected ENABLE and DISABLE texts
    o.wJobType = typPLSQL_BLOCK;
    o.bEnabled = true;
    TJobStructure job;
    job.ProgramInf << o;
    job.ProgramInfOld << o;
    // An enabled program with nothing changed: its DISABLE and ENABLE are dropped again.
    EXPECT_EQ(S(GetJobSQL(sqlAlterProgram, job, kNewest)), "");
    job.ProgramInf[0].sComment = Q("c");
    EXPECT_EQ(S(GetJobSQL(sqlAlterProgram, job, kNewest)),
              S(Crlf({kDisable, TextAttributeSQL("BATCH", "J", saCOMMENTS, "c"), kEnable})));
    job.ProgramInfOld[0].bEnabled = false;
    job.ProgramInf[0].bEnabled = false;
    EXPECT_EQ(S(GetJobSQL(sqlAlterProgram, job, kNewest)),
              S(Crlf({TextAttributeSQL("BATCH", "J", saCOMMENTS, "c")})));

    // Three arguments down to one.
    job.ProgramInf[0].sComment.clear();
    job.ProgramInfOld[0].wArgument.iArgumentNum = 3;
    job.ProgramInf[0].bArgUpd = true;
    job.ProgramInf[0].wArgument.iArgumentNum = 1;
    job.ProgramInf[0].wArgument.wDetails = {{1, "a", "NUMBER", "", ""}};
    EXPECT_EQ(S(GetJobSQL(sqlAlterProgram, job, kNewest)),
              S(Crlf({DropProgramArgumentSQL("BATCH", "J", 1), DropProgramArgumentSQL("BATCH", "J", 2),
                      DropProgramArgumentSQL("BATCH", "J", 3),
                      IntAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS, 1),
                      DefineProgramArgumentNoDefaultSQL("BATCH", "J", "\"a\"", 1, "NUMBER")})));

    // A stored procedure with only bArgInit gets its action again.
    TProgramInf p = o;
    p.bEnabled = false;
    p.wJobType = typSTORED_PROCEDURE;
    p.wAction.wActionType = actSTORED_PROCEDURE;
    p.wAction.sSchema = Q("BATCH");
    p.wAction.sObject = Q("PROC");
    TJobStructure proc;
    proc.ProgramInfOld << p;
    p.bArgInit = true;
    proc.ProgramInf << p;
    EXPECT_EQ(S(GetJobSQL(sqlAlterProgram, proc, kNewest)),
              S(Crlf({TextAttributeSQL("BATCH", "J", saPROGRAM_ACTION, "BATCH.PROC"),
                      IntAttributeSQL("BATCH", "J", saNUMBER_OF_ARGUMENTS, 0)})));
}

TEST_F(JobAlter, Schedule)
{
    TScheduleInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("S");
    o.wRunTimeType = rttREPEAT;
    o.sRepeat = Q("FREQ=DAILY");
    TJobStructure job;
    job.ScheduleInf << o;
    job.ScheduleInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterSchedule, job, kNewest)), "");
    job.ScheduleInf[0].sRepeat.clear();
    EXPECT_EQ(S(GetJobSQL(sqlAlterSchedule, job, kNewest)),
              S(Crlf({NullAttributeSQL("BATCH", "S", saREPEAT_INTERVAL)})));
    // An event schedule turned into a repeating one without an interval.
    job.ScheduleInfOld[0].wRunTimeType = rttQUE;
    EXPECT_EQ(S(GetJobSQL(sqlAlterSchedule, job, kNewest)),
              S(Crlf({NullAttributeSQL("BATCH", "S", saEVENT_SPEC)})));
    // A repeating one with an empty interval turned into a queue event.
    job.ScheduleInfOld[0] = o;
    job.ScheduleInfOld[0].sRepeat.clear();
    job.ScheduleInf[0].wRunTimeType = rttQUE;
    job.ScheduleInf[0].sQueSchema = Q("O");
    job.ScheduleInf[0].sQueObject = Q("Q");
    job.ScheduleInf[0].sCond = Q("x = 1");
    EXPECT_EQ(S(GetJobSQL(sqlAlterSchedule, job, kNewest)),
              S(Crlf({TextAttributeSQL("BATCH", "S", saREPEAT_INTERVAL, "FREQ=YEARLY"),
                      TextPairAttributeSQL("BATCH", "S", saEVENT_SPEC, "x = 1", "O.Q")})));
    // Without a condition no EVENT_SPEC, even with a changed queue.
    job.ScheduleInfOld[0] = job.ScheduleInf[0];
    job.ScheduleInf[0].sCond.clear();
    job.ScheduleInf[0].sQueObject = Q("Q2");
    job.ScheduleInfOld[0].sCond.clear();
    EXPECT_EQ(S(GetJobSQL(sqlAlterSchedule, job, kNewest)), "");
}

TEST_F(JobAlter, CredentialByVersion)
{
    TCredentialInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("C");
    o.sPassword = Q("old");
    o.sDBRole = Q("SYSDBA");
    TCredentialInf n = o;
    n.sPassword.clear();
    n.sDBRole.clear();
    n.bEnabled = true;
    TJobStructure job;
    job.CredentialsInf << n;
    job.CredentialsInfOld << o;
    const QString enable =
        Crlf({"DBMS_CREDENTIAL.ENABLE_CREDENTIAL(", " credential_name => 'BATCH.C'", ");"});
    EXPECT_EQ(S(GetJobSQL(sqlAlterCredentials, job, 12010001)),
              S(Crlf({ExprAttributeSQL("BATCH", "C", saPASSWORD, "NULL"),
                      NullAttributeSQL("BATCH", "C", saDATABASE_ROLE), enable})));
    EXPECT_EQ(S(GetJobSQL(sqlAlterCredentials, job, 12010002)),
              S(Crlf({ExprCredentialAttributeSQL("BATCH", "C", saPASSWORD, "NULL"),
                      NullAttributeSQL("BATCH", "C", saDATABASE_ROLE), enable})));
    job.CredentialsInf[0] = o;
    job.CredentialsInf[0].sPassword = Q("new");
    job.CredentialsInf[0].sDBRole = Q("SYSOPER");
    job.CredentialsInf[0].sUserName = Q("u");
    EXPECT_EQ(S(GetJobSQL(sqlAlterCredentials, job, 12010002)),
              S(Crlf({TextCredentialAttributeSQL("BATCH", "C", saUSERNAME, "u"),
                      TextCredentialAttributeSQL("BATCH", "C", saPASSWORD, "new"),
                      TextAttributeSQL("BATCH", "C", saDATABASE_ROLE, "SYSOPER")})));
}

TEST_F(JobAlter, FileWatcher)
{
    TFileWatcherInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("J");
    o.sFilePeriod = Q("0 0:1:0");
    o.sDesObject = Q("D");
    TJobStructure job;
    job.FileWatcherInf << o;
    job.FileWatcherInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterFileWatcher, job, kNewest)), "");
    job.FileWatcherInf[0].bFilePeriodNull = true;
    job.FileWatcherInf[0].sDesObject.clear();
    job.FileWatcherInf[0].bEnabled = true;
    job.FileWatcherInf[0].sComment = Q("c");
    // The enabled state comes before the comment.
    EXPECT_EQ(S(GetJobSQL(sqlAlterFileWatcher, job, kNewest)),
              S(Crlf({NullAttributeSQL("BATCH", "J", saDESTINATION),
                      NullAttributeSQL("BATCH", "J", saSTEADY_STATE_DURATION), kEnable,
                      TextAttributeSQL("BATCH", "J", saCOMMENTS, "c")})));
    job.FileWatcherInf[0] = o;
    job.FileWatcherInf[0].sFilePeriod = Q("0 0:2:0");
    EXPECT_EQ(S(GetJobSQL(sqlAlterFileWatcher, job, kNewest)),
              S(Crlf({ExprAttributeSQL("BATCH", "J", saSTEADY_STATE_DURATION,
                                       "INTERVAL '0 0:2:0' DAY TO SECOND")})));
}

TEST_F(JobAlter, DestinationIsAlwaysDisabledAndEnabledAgain)
{
    TDBConnectInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("J");
    o.bEnabled = true;
    TJobStructure job;
    job.DBConnectInf << o;
    job.DBConnectInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterDBConnect, job, kNewest)), S(Crlf({kDisable, kEnable})));
    job.DBConnectInf[0].sConnect = Q("orcl");
    job.DBConnectInf[0].bEnabled = false;
    EXPECT_EQ(S(GetJobSQL(sqlAlterDBConnect, job, kNewest)),
              S(Crlf({kDisable, TextAttributeSQL("BATCH", "J", saCONNECT_INFO, "orcl")})));
}

TEST_F(JobAlter, GroupMembersAreReplacedInTwoCalls)
{
    TGroupInf o;
    o.sSchema = Q("SYS");
    o.sObject = Q("G");
    o.wMemberInf = {2, {{"", "", "", "A"}, {"", "", "", "B"}}};
    TGroupInf n = o;
    n.wMemberInf = {2, {{"", "", "", "B"}, {"", "", "", "C"}}};
    TJobStructure job;
    job.GroupInf << n;
    job.GroupInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterGroup, job, kNewest)),
              S(Crlf({RemoveGroupMemberSQL("SYS", "G", "A,B"), AddGroupMemberSQL("SYS", "G", "B,C")})));
    job.GroupInfOld[0].wMemberInf = {};
    EXPECT_EQ(S(GetJobSQL(sqlAlterGroup, job, kNewest)), S(Crlf({AddGroupMemberSQL("SYS", "G", "B,C")})));
    job.GroupInfOld[0] = n;
    EXPECT_EQ(S(GetJobSQL(sqlAlterGroup, job, kNewest)), "");
}

TEST_F(JobAlter, Chain)
{
    TChainInf o;
    o.sSchema = Q("BATCH");
    o.sObject = Q("J");
    o.sEvaluationInterval = Q("0 0:5:0");
    TJobStructure job;
    job.ChainInf << o;
    job.ChainInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterChain, job, kNewest)), "");
    job.ChainInf[0].sEvaluationInterval.clear();
    job.ChainInf[0].bEnabled = true;
    EXPECT_EQ(S(GetJobSQL(sqlAlterChain, job, kNewest)),
              S(Crlf({NullAttributeSQL("BATCH", "J", saEVALUATION_INTERVAL), kEnable})));
    job.ChainInf[0] = o;
    job.ChainInf[0].sEvaluationInterval = Q("0 0:9:0");
    EXPECT_EQ(
        S(GetJobSQL(sqlAlterChain, job, kNewest)),
        S(Crlf({ExprAttributeSQL("BATCH", "J", saEVALUATION_INTERVAL, "INTERVAL '0 0:9:0' DAY TO SECOND")})));
}

TEST_F(JobAlter, ChainStepsByVersion)
{
    TChainStepInf o;
    o.sObject = Q("S1");
    o.sChainSchema = Q("BATCH");
    o.sChainObject = Q("CH");
    TChainStepInf n = o;
    n.bSkip = true;
    n.sCreObject = Q("C");
    n.bPauseBefore = true;
    n.bRestartOnFailure = true;
    TJobStructure job;
    job.ChainStepInf << n;
    job.ChainStepInfOld << o;
    auto attr = [](TSchedulerAttribute a, const char* value, bool text) {
        return ChainStepAttributeSQL("BATCH", "CH", "S1", a, Q(value), text);
    };
    EXPECT_EQ(S(GetJobSQL(sqlAlterChainStep, job, 11019999)), S(Crlf({attr(saSKIP, "True", false)})));
    EXPECT_EQ(S(GetJobSQL(sqlAlterChainStep, job, 11020001)),
              S(Crlf({attr(saSTEP_CREDENTIAL_NAME, "C", true), attr(saSKIP, "True", false),
                      attr(saRESTART_ON_FAILURE, "True", false)})));
    EXPECT_EQ(S(GetJobSQL(sqlAlterChainStep, job, 11020002)),
              S(Crlf({attr(saSTEP_CREDENTIAL_NAME, "C", true), attr(saSKIP, "True", false),
                      attr(saPAUSE_BEFORE, "True", false), attr(saRESTART_ON_FAILURE, "True", false)})));
    job.ChainStepInf[0] = o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterChainStep, job, kNewest)), "");
}

TEST_F(JobAlter, RunningChainStepState)
{
    TChainStepInf o;
    o.sObject = Q("S1");
    o.sJobSchema = Q("BATCH");
    o.sJobObject = Q("J");
    o.sState = Q("RUNNING");
    TChainStepInf n = o;
    n.sState = Q("SUCCEEDED");
    TChainStepInf second = n;
    second.sObject = Q("S2");
    TJobStructure job;
    job.ChainStepInf << n << second;
    job.ChainStepInfOld << o;
    EXPECT_EQ(S(GetJobSQL(sqlAlterRunChainStep, job, kNewest)),
              S(Crlf({Crlf({"DBMS_SCHEDULER.ALTER_RUNNING_CHAIN(", " JOB_NAME        =>  'BATCH.J'",
                            ",STEP_NAME       =>  'S1, S2'", ",ATTRIBUTE       =>  'STATE'",
                            ",VALUE           =>  'SUCCEEDED'", ");"})})));
    EXPECT_EQ(S(GetJobSQL(sqlAlterRunChainStep, TJobStructure(), kNewest)), "");
}

} // namespace
