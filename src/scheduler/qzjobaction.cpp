// Enable, disable, drop, run and stop: one call over the names of an array (chain rules and
// steps: one call each).

#include "scheduler/qzjobbuild.h"

#include "common/qzsub.h"

namespace {

class NameList
{
public:
    template <typename List> NameList& Add(const List& items)
    {
        for (const auto& item : items)
            Append(BareName(item.sSchema, item.sObject));
        return *this;
    }
    void Append(const QString& name)
    {
        if (!m_text.isEmpty())
            m_text += QStringLiteral(", ");
        m_text += name;
    }
    QString Literal() const { return QuoteLiteral(m_text); }

private:
    QString m_text;
};

QString SevenArrays(const TJobStructure& job)
{
    return NameList()
        .Add(job.JobInf)
        .Add(job.ProgramInf)
        .Add(job.CredentialsInf)
        .Add(job.FileWatcherInf)
        .Add(job.DBConnectInf)
        .Add(job.GroupInf)
        .Add(job.ChainInf)
        .Literal();
}

struct DropCall
{
    const char* head;
    const char* nameLine;
    const char* forceLine; // nullptr: the call takes no force
};

template <typename List> QString ListLiteral(const List& items)
{
    return NameList().Add(items).Literal();
}

// One call per rule or step, the chain qualified with its owner as in every other call.
template <typename List>
void DropChainParts(TJobSQLContext& context, const List& items, const char* head, const char* nameLine)
{
    for (const auto& item : items) {
        context.Lines << QLatin1String(head)
                      << QStringLiteral("  chain_name => ") + QuotedName(item.sChainSchema, item.sChainObject)
                      << QLatin1String(nameLine) + QuoteLiteral(QuoteIdentifier(item.sObject));
        if (context.Job.DropOption.bForce)
            context.Lines << QStringLiteral(",force       => TRUE");
        context.Lines << QStringLiteral(");");
    }
}

} // namespace

QString EnableSQL(TJobSQLContext& context)
{
    context.Lines = {QStringLiteral("DBMS_SCHEDULER.ENABLE("),
                     QStringLiteral(" name             => ") + SevenArrays(context.Job)};
    if (!context.Job.EnableOption.sCommit.isEmpty())
        context.Lines << QStringLiteral(",commit_semantics => ") +
                             QuoteLiteral(context.Job.EnableOption.sCommit);
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString EnableCredentialSQL(TJobSQLContext& context)
{
    context.Lines = {QStringLiteral("DBMS_CREDENTIAL.ENABLE_CREDENTIAL("),
                     QStringLiteral(" credential_name => ") + ListLiteral(context.Job.CredentialsInf),
                     QStringLiteral(");")};
    return context.Text();
}

QString DisableSQL(TJobSQLContext& context)
{
    const TDisableOption& option = context.Job.DisableOption;
    context.Lines = {QStringLiteral("DBMS_SCHEDULER.DISABLE("),
                     QStringLiteral(" name             => ") + SevenArrays(context.Job)};
    if (option.bForce)
        context.Lines << QStringLiteral(",force            => TRUE");
    if (!option.sCommit.isEmpty())
        context.Lines << QStringLiteral(",commit_semantics => ") + QuoteLiteral(option.sCommit);
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString DisableCredentialSQL(TJobSQLContext& context)
{
    context.Lines = {QStringLiteral("DBMS_CREDENTIAL.DISABLE_CREDENTIAL("),
                     QStringLiteral(" credential_name => ") + ListLiteral(context.Job.CredentialsInf)};
    if (context.Job.DisableOption.bForce)
        context.Lines << QStringLiteral(",force           => TRUE");
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString DropSQL(TJobSQLContext& context, TJobSQLType kind)
{
    const TJobStructure& job = context.Job;
    context.Lines.clear();
    DropCall call{};
    QString names;
    switch (kind) {
    case sqlDropJob:
        call = {"DBMS_SCHEDULER.DROP_JOB(", " job_name          => ", ",force             => TRUE"};
        names = ListLiteral(job.JobInf);
        break;
    case sqlDropJobCls:
        call = {"DBMS_SCHEDULER.DROP_JOB_CLASS(", " job_class_name => ", ",force          => TRUE"};
        names = ListLiteral(job.JobClassInf);
        break;
    case sqlDropProgram:
        call = {"DBMS_SCHEDULER.DROP_PROGRAM(", " program_name => ", ",force        => TRUE"};
        names = ListLiteral(job.ProgramInf);
        break;
    case sqlDropSchedule:
        call = {"DBMS_SCHEDULER.DROP_SCHEDULE(", " schedule_name => ", ",force         => TRUE"};
        names = ListLiteral(job.ScheduleInf);
        break;
    case sqlDropCredentials:
        call = {context.From(kVer12102) ? "DBMS_CREDENTIAL.DROP_CREDENTIAL("
                                        : "DBMS_SCHEDULER.DROP_CREDENTIAL(",
                " credential_name => ", ",force           => TRUE"};
        names = ListLiteral(job.CredentialsInf);
        break;
    case sqlDropFileWatcher:
        call = {"DBMS_SCHEDULER.DROP_FILE_WATCHER(", " file_watcher_name => ", ",force             => TRUE"};
        names = ListLiteral(job.FileWatcherInf);
        break;
    case sqlDropDBConnect:
        call = {"DBMS_SCHEDULER.DROP_DATABASE_DESTINATION(", " destination_name  => ", nullptr};
        names = ListLiteral(job.DBConnectInf);
        break;
    case sqlDropGroup:
        call = {"DBMS_SCHEDULER.DROP_GROUP(", " group_name  => ", ",force       => TRUE"};
        names = ListLiteral(job.GroupInf);
        break;
    case sqlDropChain:
        call = {"DBMS_SCHEDULER.DROP_CHAIN(", " chain_name  => ", ",force       => TRUE"};
        names = ListLiteral(job.ChainInf);
        break;
    case sqlDropChainRule:
        DropChainParts(context, job.ChainRuleInf, "DBMS_SCHEDULER.DROP_CHAIN_RULE(", ", rule_name  => ");
        return context.Text();
    case sqlDropChainStep:
        DropChainParts(context, job.ChainStepInf, "DBMS_SCHEDULER.DROP_CHAIN_STEP(", ", step_name  => ");
        return context.Text();
    default:
        return {};
    }
    context.Lines << QLatin1String(call.head) << QLatin1String(call.nameLine) + names;
    if (call.forceLine && job.DropOption.bForce)
        context.Lines << QLatin1String(call.forceLine);
    if (kind == sqlDropJob) {
        if (job.DropOption.bDefer)
            context.Lines << QStringLiteral(",defer             => TRUE");
        if (!job.DropOption.sCommit.isEmpty())
            context.Lines << QStringLiteral(",commit_semantics  => ") + QuoteLiteral(job.DropOption.sCommit);
    }
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString RunJobSQL(TJobSQLContext& context)
{
    context.Lines = {QStringLiteral("DBMS_SCHEDULER.RUN_JOB("),
                     QStringLiteral(" job_name            => ") + ListLiteral(context.Job.JobInf)};
    if (!context.Job.RunOption.bUseCurrent)
        context.Lines << QStringLiteral(",use_current_session => FALSE");
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString RunChainSQL(TJobSQLContext& context)
{
    const TRunChainOption& option = context.Job.RunChainOption;
    context.Lines.clear();
    const QString chain = BareName(option.sChainSchema, option.sChainName);
    const QString jobName = option.sJobName.isEmpty() ? QString() : QuoteIdentifier(option.sJobName);
    QStringList startSteps;
    if (option.bSpecify) {
        for (const TStepInf& step : option.wStepInf)
            startSteps << QuoteIdentifier(step.sStepName);
    } else if (option.bMiddle) {
        context.Lines << QStringLiteral("wStepList := sys.scheduler$_step_type_list(");
        bool first = true;
        for (const TStepInf& step : option.wStepInf) {
            const QString state =
                step.sState == QLatin1String("FAILED")
                    ? QuoteLiteral(step.sState + QLatin1Char(' ') + QString::number(step.iErrNo))
                    : QuoteLiteral(step.sState);
            context.Lines << (first ? QString() : QStringLiteral(", ")) +
                                 QStringLiteral("sys.scheduler$_step_type(") +
                                 QuoteLiteral(QuoteIdentifier(step.sStepName)) + QStringLiteral(", ") +
                                 state + QLatin1Char(')');
            first = false;
        }
        context.Lines << QStringLiteral(");");
    }
    context.Lines << QStringLiteral("DBMS_SCHEDULER.RUN_CHAIN(")
                  << QStringLiteral(" CHAIN_NAME      => ") + QuoteLiteral(chain);
    if (option.bSpecify) {
        const QString steps = startSteps.join(QStringLiteral(", "));
        context.Lines << (steps.isEmpty() ? QStringLiteral(",START_STEPS     => NULL")
                                          : QStringLiteral(",START_STEPS     => ") + QuoteLiteral(steps));
    }
    if (option.bMiddle)
        context.Lines << QStringLiteral(",STEP_STATE_LIST => wStepList");
    if (!jobName.isEmpty())
        context.Lines << QStringLiteral(",JOB_NAME        => ") + QuoteLiteral(jobName);
    context.Lines << QStringLiteral(");");
    return context.Text();
}

QString StopSQL(TJobSQLContext& context, TJobSQLType kind)
{
    const TJobStructure& job = context.Job;
    QString names;
    if (kind == sqlStopJob) {
        names = ListLiteral(job.JobInf);
    } else if (kind == sqlStopChain) {
        names = ListLiteral(job.ChainInf);
    } else {
        NameList list;
        for (const TChainStepInf& step : job.ChainStepInf)
            list.Append(BareName(step.sSchema, step.sJobObject) + QLatin1Char('.') +
                        QuoteIdentifier(step.sObject));
        names = list.Literal();
    }
    context.Lines = {QStringLiteral("DBMS_SCHEDULER.STOP_JOB("),
                     QStringLiteral(" job_name          => ") + names};
    if (job.StopOption.bForce)
        context.Lines << QStringLiteral(",force             => TRUE");
    if (!job.StopOption.sCommit.isEmpty())
        context.Lines << QStringLiteral(",commit_semantics  => ") + QuoteLiteral(job.StopOption.sCommit);
    context.Lines << QStringLiteral(");");
    return context.Text();
}
