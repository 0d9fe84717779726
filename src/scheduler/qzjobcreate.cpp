// Creation: per element of one "new" array, the creating call and what must follow it
// (argument values or definitions, step attributes, ENABLE or DISABLE).

#include "scheduler/qzjobbuild.h"

#include "common/qzsub.h"

#include <algorithm>

namespace {

bool In(int v, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), v) != set.end();
}

QString JobStyleText(TJobStyle style)
{
    switch (style) {
    case styREGULAR:
        return QStringLiteral("REGULAR");
    case styLIGHTWEIGHT:
        return QStringLiteral("LIGHTWEIGHT");
    case styNONE:
        break;
    }
    return {};
}

void AddCreateJob(TJobSQLContext& context, const TJobInf& job)
{
    QStringList& lines = context.Lines;
    const int v = ChooseCreateJobVariant(job);
    lines << QStringLiteral("DBMS_SCHEDULER.CREATE_JOB(")
          << QStringLiteral(" job_name            => ") + QuotedName(job.sSchema, job.sObject);
    const QString program = BareName(job.sPgSchema, job.sPgObject);
    if (In(v, {2, 3, 6}) && !program.isEmpty())
        lines << QStringLiteral(",program_name        => ") + QuoteLiteral(program);
    const QString schedule = BareName(job.sSchSchema, job.sSchObject);
    if (In(v, {2, 4}) && !schedule.isEmpty())
        lines << QStringLiteral(",schedule_name       => ") + QuoteLiteral(schedule);
    if (In(v, {1, 4, 5})) {
        const QString type = JobTypeText(job.wJobType);
        if (!type.isEmpty())
            lines << QStringLiteral(",job_type            => ") + QuoteLiteral(type);
        const QString action = ActionText(job.wAction, false);
        if (!action.isEmpty())
            lines << QStringLiteral(",job_action          => ") + QuoteLiteral(action);
        lines << QStringLiteral(",number_of_arguments => ") + QString::number(job.wArgument.iArgumentNum);
    }
    if (In(v, {1, 3, 5, 6}) && !job.sStDate.isEmpty())
        lines << QStringLiteral(",start_date          => ") + job.sStDate;
    if (In(v, {1, 3}) && !job.sRepeat.isEmpty())
        lines << QStringLiteral(",repeat_interval     => ") + QuoteLiteral(job.sRepeat);
    if (In(v, {5, 6})) {
        if (!job.sCond.isEmpty())
            lines << QStringLiteral(",event_condition     => ") + QuoteLiteral(job.sCond);
        const QString queue = QueueSpec(job);
        if (!queue.isEmpty())
            lines << QStringLiteral(",queue_spec          => ") + QuoteLiteral(queue);
    }
    if (In(v, {1, 3, 5, 6}) && !job.sEdDate.isEmpty())
        lines << QStringLiteral(",end_date            => ") + job.sEdDate;
    if (!job.sClsObject.isEmpty())
        lines << QStringLiteral(",job_class           => ") + QuoteLiteral(job.sClsObject);
    lines << QStringLiteral(",enabled             => FALSE")
          << QStringLiteral(",auto_drop           => ") + BoolWord(job.bAutoDrop);
    if (!job.sComment.isEmpty())
        lines << QStringLiteral(",comments            => ") + QuoteLiteral(job.sComment);
    const QString style = JobStyleText(job.wJobStyle);
    if (In(v, {2, 3}) && context.From(kVer10) && !style.isEmpty())
        lines << QStringLiteral(",job_style           => ") + QuoteLiteral(style);
    lines << QStringLiteral(");");
    lines << JobArgumentValueCalls(job.sSchema, job.sObject, job.wArgument, false);
    if (job.bEnabled)
        AppendEnable(context);
}

void AddStepAttribute(QStringList& lines, const TChainStepInf& step, TSchedulerAttribute attribute,
                      const QString& value, bool isText)
{
    // The step name is a list there: a name that needs quotes is written with them.
    lines << ChainStepAttributeSQL(step.sChainSchema, step.sChainObject, QuoteIdentifier(step.sObject),
                                   attribute, value, isText);
}

} // namespace

QString CreateJobSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    const TJobsInf jobs = context.Job.JobInf;
    for (const TJobInf& job : jobs)
        AddCreateJob(context, job);
    return context.Text();
}

QString CreateJobClassSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    for (const TJobClassInf& jobClass : context.Job.JobClassInf) {
        lines << QStringLiteral("DBMS_SCHEDULER.CREATE_JOB_CLASS(")
              << QStringLiteral(" job_class_name          => ") + QuotedName(QString(), jobClass.sObject);
        if (!jobClass.sResource.isEmpty())
            lines << QStringLiteral(",resource_consumer_group => ") + QuoteLiteral(jobClass.sResource);
        if (!jobClass.sService.isEmpty())
            lines << QStringLiteral(",service                 => ") + QuoteLiteral(jobClass.sService);
        const QString level = LogLevelConstant(jobClass.wLogLevel);
        if (!level.isEmpty())
            lines << QStringLiteral(",logging_level           => ") + level;
        lines << QStringLiteral(",log_history             => ") + QString::number(jobClass.iLogHistory)
              << QStringLiteral(",comments                => ") + QuoteLiteral(jobClass.sComment)
              << QStringLiteral(");");
    }
    return context.Text();
}

QString CreateProgramSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    const TProgramsInf programs = context.Job.ProgramInf;
    for (const TProgramInf& program : programs) {
        QStringList& lines = context.Lines;
        const QString type = program.wJobType == typCHAIN ? QString() : JobTypeText(program.wJobType);
        lines << QStringLiteral("DBMS_SCHEDULER.CREATE_PROGRAM(")
              << QStringLiteral(" program_name        => ") + QuotedName(program.sSchema, program.sObject)
              << QStringLiteral(",program_type        => ") + QuoteLiteral(type)
              << QStringLiteral(",program_action      => ") + QuoteLiteral(ActionText(program.wAction, true))
              << QStringLiteral(",number_of_arguments => ") + QString::number(program.wArgument.iArgumentNum)
              << QStringLiteral(",enabled             => FALSE");
        if (!program.sComment.isEmpty())
            lines << QStringLiteral(",comments            => ") + QuoteLiteral(program.sComment);
        lines << QStringLiteral(");");
        AddProgramArguments(lines, program);
        if (program.bEnabled)
            AppendEnable(context);
    }
    return context.Text();
}

QString CreateScheduleSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    for (const TScheduleInf& schedule : context.Job.ScheduleInf) {
        const bool repeat = schedule.wRunTimeType == rttREPEAT;
        if (!repeat && schedule.wRunTimeType != rttQUE && schedule.wRunTimeType != rttFILEWATCHER)
            continue;
        lines << (repeat ? QStringLiteral("DBMS_SCHEDULER.CREATE_SCHEDULE(")
                         : QStringLiteral("DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE("))
              << QStringLiteral(" schedule_name   => ") + QuotedName(schedule.sSchema, schedule.sObject);
        if (!schedule.sStDate.isEmpty())
            lines << QStringLiteral(",start_date      => ") + schedule.sStDate;
        if (repeat) {
            lines << QStringLiteral(",repeat_interval => ") + QuoteLiteral(schedule.sRepeat);
        } else {
            if (!schedule.sCond.isEmpty())
                lines << QStringLiteral(",event_condition => ") + QuoteLiteral(schedule.sCond);
            lines << QStringLiteral(",queue_spec      => ") + QuoteLiteral(QueueSpec(schedule));
        }
        if (!schedule.sEdDate.isEmpty())
            lines << QStringLiteral(",end_date        => ") + schedule.sEdDate;
        if (!schedule.sComment.isEmpty())
            lines << QStringLiteral(",comments        => ") + QuoteLiteral(schedule.sComment);
        lines << QStringLiteral(");");
    }
    return context.Text();
}

QString CreateCredentialSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    const bool v12102 = context.From(kVer12102);
    for (const TCredentialInf& credential : context.Job.CredentialsInf) {
        lines << (v12102 ? QStringLiteral("DBMS_CREDENTIAL.CREATE_CREDENTIAL(")
                         : QStringLiteral("DBMS_SCHEDULER.CREATE_CREDENTIAL("))
              << QStringLiteral(" credential_name => ") + QuotedName(credential.sSchema, credential.sObject)
              << QStringLiteral(",username        => ") + QuoteLiteral(credential.sUserName);
        lines << QStringLiteral(",password        => ") + LiteralOrNull(credential.sPassword);
        if (!credential.sDBRole.isEmpty())
            lines << QStringLiteral(",database_role   => ") + QuoteLiteral(credential.sDBRole);
        if (!credential.sWinDomain.isEmpty())
            lines << QStringLiteral(",windows_domain  => ") + QuoteLiteral(credential.sWinDomain);
        if (!credential.sComment.isEmpty())
            lines << QStringLiteral(",comments        => ") + QuoteLiteral(credential.sComment);
        if (v12102)
            lines << QStringLiteral(",enabled         => ") + BoolWord(credential.bEnabled);
        lines << QStringLiteral(");");
    }
    return context.Text();
}

QString CreateFileWatcherSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    for (const TFileWatcherInf& watcher : context.Job.FileWatcherInf) {
        lines << QStringLiteral("DBMS_SCHEDULER.CREATE_FILE_WATCHER(")
              << QStringLiteral(" file_watcher_name     => ") + QuotedName(watcher.sSchema, watcher.sObject)
              << QStringLiteral(",directory_path        => ") + QuoteLiteral(watcher.sDirPath)
              << QStringLiteral(",file_name             => ") + QuoteLiteral(watcher.sFile)
              << QStringLiteral(",credential_name       => ") +
                     QuotedName(watcher.sCreSchema, watcher.sCreObject);
        if (watcher.sDesObject.isEmpty())
            lines << QStringLiteral(",destination           => NULL");
        else
            lines << QStringLiteral(",destination           => ") +
                         QuotedName(watcher.sDesSchema, watcher.sDesObject);
        lines << QStringLiteral(",min_file_size         => ") + QString::number(watcher.iFileMinSize);
        if (watcher.bFilePeriodNull)
            lines << QStringLiteral(",steady_state_duration => NULL");
        else
            lines << QStringLiteral(",steady_state_duration => INTERVAL ") +
                         QuoteLiteral(watcher.sFilePeriod) + QStringLiteral(" DAY TO SECOND");
        lines << QStringLiteral(",comments              => ") + LiteralOrNull(watcher.sComment);
        lines << QStringLiteral(",enabled               => ") + BoolWord(watcher.bEnabled)
              << QStringLiteral(");");
    }
    return context.Text();
}

QString CreateDBConnectSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    const TDBConnectsInf destinations = context.Job.DBConnectInf;
    for (const TDBConnectInf& destination : destinations) {
        QStringList& lines = context.Lines;
        lines << QStringLiteral("DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(")
              << QStringLiteral(" destination_name  => ") +
                     QuotedName(destination.sSchema, destination.sObject)
              << QStringLiteral(",agent             => ") +
                     QuotedName(destination.sAgtSchema, destination.sAgtObject)
              << QStringLiteral(",tns_name          => ") + QuoteLiteral(destination.sConnect);
        lines << QStringLiteral(",comments          => ") + LiteralOrNull(destination.sComment);
        lines << QStringLiteral(");");
        AppendEnableOrDisable(context, destination.bEnabled);
    }
    return context.Text();
}

QString CreateGroupSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    const TGroupsInf groups = context.Job.GroupInf;
    for (const TGroupInf& group : groups) {
        QStringList& lines = context.Lines;
        const QString members = GroupMemberList(group.wMemberInf);
        lines << QStringLiteral("DBMS_SCHEDULER.CREATE_GROUP(")
              << QStringLiteral(" group_name  => ") + QuotedName(group.sSchema, group.sObject)
              << QStringLiteral(",group_type  => ") + QuoteLiteral(group.sGroupType);
        lines << QStringLiteral(",member      => ") + LiteralOrNull(members);
        lines << QStringLiteral(",comments    => ") + LiteralOrNull(group.sComment);
        lines << QStringLiteral(");");
        AppendEnableOrDisable(context, group.bEnabled);
    }
    return context.Text();
}

QString CreateChainSQL(TJobSQLContext& context)
{
    context.Lines.clear();
    const TChainsInf chains = context.Job.ChainInf;
    for (const TChainInf& chain : chains) {
        QStringList& lines = context.Lines;
        lines << QStringLiteral("DBMS_SCHEDULER.create_chain(")
              << QStringLiteral(" chain_name          => ") + QuotedName(chain.sSchema, chain.sObject);
        if (!chain.sEvaluationInterval.isEmpty())
            lines << QStringLiteral(",evaluation_interval => INTERVAL ") +
                         QuoteLiteral(chain.sEvaluationInterval) + QStringLiteral(" DAY TO SECOND");
        if (!chain.sComment.isEmpty())
            lines << QStringLiteral(",comments            => ") + QuoteLiteral(chain.sComment);
        lines << QStringLiteral(");");
        if (chain.bEnabled)
            AppendEnable(context);
    }
    return context.Text();
}

QString CreateChainRuleSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    for (const TChainRuleInf& rule : context.Job.ChainRuleInf) {
        lines << QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_RULE(");
        if (!rule.sChainObject.isEmpty())
            lines << QStringLiteral("  chain_name          => ") +
                         QuotedName(rule.sChainSchema, rule.sChainObject);
        if (!rule.sObject.isEmpty())
            lines << QStringLiteral(", rule_name           => ") +
                         QuoteLiteral(QuoteIdentifier(rule.sObject));
        if (!rule.sCondition.isEmpty())
            lines << QStringLiteral(", condition           => ") + QuoteLiteral(rule.sCondition);
        if (!rule.sAction.isEmpty())
            lines << QStringLiteral(", action              => ") + QuoteLiteral(rule.sAction);
        if (!rule.sComment.isEmpty())
            lines << QStringLiteral(", comments            => ") + QuoteLiteral(rule.sComment);
        lines << QStringLiteral(");");
    }
    return context.Text();
}

QString CreateChainStepSQL(TJobSQLContext& context)
{
    QStringList& lines = context.Lines;
    lines.clear();
    for (const TChainStepInf& step : context.Job.ChainStepInf) {
        const bool event = step.sStepType == QLatin1String("EVENT_SCHEDULE");
        lines << (event ? QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_EVENT_STEP(")
                        : QStringLiteral("DBMS_SCHEDULER.DEFINE_CHAIN_STEP("));
        if (!step.sChainObject.isEmpty())
            lines << QStringLiteral("  chain_name          => ") +
                         QuotedName(step.sChainSchema, step.sChainObject);
        if (!step.sObject.isEmpty())
            lines << QStringLiteral(", step_name           => ") +
                         QuoteLiteral(QuoteIdentifier(step.sObject));
        if (!step.sProgramObject.isEmpty())
            lines << (event ? QStringLiteral(", event_schedule_name => ")
                            : QStringLiteral(", program_name        => ")) +
                         QuotedName(step.sProgramSchema, step.sProgramObject);
        lines << QStringLiteral(");");
        if (context.From(kVer1120) && !step.sCreObject.isEmpty())
            AddStepAttribute(lines, step, saSTEP_CREDENTIAL_NAME, BareName(step.sCreSchema, step.sCreObject),
                             true);
        if (context.From(kVer1120) && !step.sDesObject.isEmpty())
            AddStepAttribute(lines, step, saDESTINATION_NAME, BareName(step.sDesSchema, step.sDesObject),
                             true);
        AddStepAttribute(lines, step, saSKIP, StepBool(step.bSkip), false);
        AddStepAttribute(lines, step, saPAUSE, StepBool(step.bPause), false);
        if (context.From(kVer11202))
            AddStepAttribute(lines, step, saPAUSE_BEFORE, StepBool(step.bPauseBefore), false);
        AddStepAttribute(lines, step, saRESTART_ON_RECOVERY, StepBool(step.bRestartOnRecovery), false);
        if (context.From(kVer1120))
            AddStepAttribute(lines, step, saRESTART_ON_FAILURE, StepBool(step.bRestartOnFailure), false);
    }
    return context.Text();
}
