#include "scheduler/qzjob.h"

#include "common/qzsub.h"
#include "scheduler/qzjobbuild.h"

#include <array>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// In ordinal order; 4 and 65 give the same name.
const std::array<const char*, kSchedulerAttributeCount> kAttributeNames{
    "ALLOW_RUNS_IN_RESTRICTED_MODE",
    "AUTO_DROP",
    "COMMENTS",
    "CONNECT_CREDENTIAL_NAME",
    "CREDENTIAL_NAME",
    "DATABASE_ROLE",
    "DESTINATION",
    "DESTINATION_NAME",
    "END_DATE",
    "EVENT_SPEC",
    "FOLLOW_DEFAULT_TIMEZONE",
    "INSTANCE_ID",
    "INSTANCE_STICKINESS",
    "JOB_ACTION",
    "JOB_CLASS",
    "JOB_PRIORITY",
    "JOB_TYPE",
    "JOB_WEIGHT",
    "LOGGING_LEVEL",
    "MAX_FAILURES",
    "MAX_RUN_DURATION",
    "MAX_RUNS",
    "NUMBER_OF_ARGUMENTS",
    "PARALLEL_INSTANCES",
    "PROGRAM_NAME",
    "RAISE_EVENTS",
    "REPEAT_INTERVAL",
    "RESTARTABLE",
    "SCHEDULE_LIMIT",
    "SCHEDULE_NAME",
    "START_DATE",
    "STOP_ON_WINDOW_CLOSE",
    "STORE_OUTPUT",
    "JOB_ALL_EVENTS",
    "JOB_BROKEN",
    "JOB_CHAIN_STALLED",
    "JOB_COMPLETED",
    "JOB_DISABLED",
    "JOB_FAILED",
    "JOB_OVER_MAX_DUR",
    "JOB_RUN_COMPLETED",
    "JOB_SCH_LIM_REACHED",
    "JOB_STARTED",
    "JOB_STOPPED",
    "JOB_SUCCEEDED",
    "DETACHED",
    "PROGRAM_ACTION",
    "PROGRAM_TYPE",
    "DIRECTORY_PATH",
    "FILE_NAME",
    "MIN_FILE_SIZE",
    "STEADY_STATE_DURATION",
    "LOG_HISTORY",
    "RESOURCE_CONSUMER_GROUP",
    "SERVICE",
    "DURATION",
    "RESOURCE_PLAN",
    "WINDOW_PRIORITY",
    "EVALUATION_INTERVAL",
    "RULE_SET_NAME",
    "SKIP",
    "PAUSE",
    "PAUSE_BEFORE",
    "RESTART_ON_RECOVERY",
    "RESTART_ON_FAILURE",
    "CREDENTIAL_NAME",
    "STATE",
    "AGENT",
    "CONNECT_INFO",
    "ENABLED",
    "HOSTNAME",
    "PORT",
    "IP_ADDRESS",
    "GROUP_TYPE",
    "MEMBER_NAME",
    "NUMBER_OF_MEMBERS",
    "USERNAME",
    "PASSWORD",
    "WINDOWS_DOMAIN",
};

QString AttributeLiteral(TSchedulerAttribute attribute)
{
    return QuoteLiteral(GetSchedulerAttributeName(attribute));
}

// SET_ATTRIBUTE with the value as given.
QString SetAttribute(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                     const QString& valueLine)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE("),
                      QStringLiteral(" NAME      =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ATTRIBUTE =>  ") + AttributeLiteral(attribute), valueLine,
                      QStringLiteral(");")});
}

QString UpdateCredential(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         const QString& value)
{
    return LinesText({QStringLiteral("DBMS_CREDENTIAL.UPDATE_CREDENTIAL("),
                      QStringLiteral(" CREDENTIAL_NAME =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ATTRIBUTE       =>  ") + AttributeLiteral(attribute),
                      QStringLiteral(",VALUE           =>  ") + value, QStringLiteral(");")});
}

QString StepValueLine(const QString& value, bool isText)
{
    if (!isText)
        return QStringLiteral(",VALUE           =>  ") + value;
    if (value.isEmpty())
        return QStringLiteral(",CHAR_VALUE      =>  NULL");
    return QStringLiteral(",CHAR_VALUE      =>  ") + QuoteLiteral(value);
}

QString DefineProgramArgument(const QString& owner, const QString& name, const QString& argumentName,
                              int position, const QString& type, const QString* defaultValue)
{
    QStringList lines{QStringLiteral("DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT("),
                      QStringLiteral(" PROGRAM_NAME      =>  ") + QuotedName(owner, name)};
    if (argumentName.isEmpty())
        lines << QStringLiteral(",ARGUMENT_NAME     =>  NULL");
    else
        lines << QStringLiteral(",ARGUMENT_NAME     =>  ") + QuoteLiteral(argumentName);
    lines << QStringLiteral(",ARGUMENT_POSITION =>  ") + QString::number(position);
    lines << QStringLiteral(",ARGUMENT_TYPE     =>  ") + QuoteLiteral(type);
    if (defaultValue)
        lines << QStringLiteral(",DEFAULT_VALUE     =>  ") + QuoteLiteral(*defaultValue);
    lines << QStringLiteral(",OUT_ARGUMENT      =>  FALSE") << QStringLiteral(");");
    return LinesText(lines);
}

QString GroupMemberCall(const char* procedure, const QString& owner, const QString& name,
                        const QString& members)
{
    return LinesText({QLatin1String(procedure), QStringLiteral(" GROUP_NAME  =>  ") + QuotedName(owner, name),
                      QStringLiteral(",MEMBER      =>  ") + QuoteLiteral(members), QStringLiteral(");")});
}

// The builder of every kind; the queries build their line without the context's list.
QString Build(TJobSQLContext& context, TJobSQLType kind)
{
    switch (kind) {
    case sqlCreateJob:
        return CreateJobSQL(context);
    case sqlCreateJobCls:
        return CreateJobClassSQL(context);
    case sqlCreateProgram:
        return CreateProgramSQL(context);
    case sqlCreateSchedule:
        return CreateScheduleSQL(context);
    case sqlCreateCredentials:
        return CreateCredentialSQL(context);
    case sqlCreateFileWatcher:
        return CreateFileWatcherSQL(context);
    case sqlCreateDBConnect:
        return CreateDBConnectSQL(context);
    case sqlCreateGroup:
        return CreateGroupSQL(context);
    case sqlCreateChain:
        return CreateChainSQL(context);
    case sqlCreateChainRule:
        return CreateChainRuleSQL(context);
    case sqlCreateChainStep:
        return CreateChainStepSQL(context);
    case sqlAlterJob:
        return AlterJobSQL(context);
    case sqlAlterJobArg:
        return AlterJobArgSQL(context);
    case sqlAlterJobCls:
        return AlterJobClassSQL(context);
    case sqlAlterProgram:
        return AlterProgramSQL(context);
    case sqlAlterSchedule:
        return AlterScheduleSQL(context);
    case sqlAlterCredentials:
        return AlterCredentialSQL(context);
    case sqlAlterFileWatcher:
        return AlterFileWatcherSQL(context);
    case sqlAlterDBConnect:
        return AlterDBConnectSQL(context);
    case sqlAlterGroup:
        return AlterGroupSQL(context);
    case sqlAlterChain:
        return AlterChainSQL(context);
    case sqlAlterChainRule:
        return {}; // a chain rule is changed by dropping and defining it again
    case sqlAlterChainStep:
        return AlterChainStepSQL(context);
    case sqlAlterRunChainStep:
        return AlterRunChainStepSQL(context);
    case sqlDropJob:
    case sqlDropJobCls:
    case sqlDropProgram:
    case sqlDropSchedule:
    case sqlDropCredentials:
    case sqlDropFileWatcher:
    case sqlDropDBConnect:
    case sqlDropGroup:
    case sqlDropChain:
    case sqlDropChainRule:
    case sqlDropChainStep:
        return DropSQL(context, kind);
    case sqlRunJob:
        return RunJobSQL(context);
    case sqlRunChain:
        return RunChainSQL(context);
    case sqlStopJob:
    case sqlStopChain:
    case sqlStopChainStep:
        return StopSQL(context, kind);
    case sqlEnable:
        return EnableSQL(context);
    case sqlEnableCredential:
        return EnableCredentialSQL(context);
    case sqlDisable:
        return DisableSQL(context);
    case sqlDisableCredential:
        return DisableCredentialSQL(context);
    default:
        break;
    }
    return SelectSQL(context, kind);
}

} // namespace

QString TJobSQLContext::Text() const
{
    return LinesText(Lines);
}

QString LinesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + kLineBreak;
    return text;
}

QString ScriptText(const QStringList& lines)
{
    return lines.join(kLineBreak);
}

QString BareName(const QString& owner, const QString& name)
{
    return MakeQualifiedName(owner, name, true);
}

QString QuotedName(const QString& owner, const QString& name)
{
    return QuoteLiteral(BareName(owner, name));
}

QString StepBool(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString LiteralOrNull(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("NULL") : QuoteLiteral(value);
}

QString BoolWord(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString ActionText(const TActionInf& action, bool program)
{
    switch (action.wActionType) {
    case actPLSQL_BLOCK:
    case actEXTERNAL_SCRIPT:
    case actSQL_SCRIPT:
    case actBACKUP_SCRIPT:
        return ScriptText(action.sSQL);
    case actEXECUTABLE:
        return action.sFile;
    case actCHAIN:
        if (program)
            return {};
        break;
    case actSTORED_PROCEDURE:
        break;
    }
    if (action.sObject.isEmpty())
        return action.sRemote;
    return ProcedureName(action);
}

QString ProcedureName(const TActionInf& action)
{
    if (action.sPackage.isEmpty())
        return BareName(action.sSchema, action.sObject);
    const QString schema = BareName(QString(), action.sSchema);
    const QString procedure = BareName(action.sPackage, action.sObject);
    return schema.isEmpty() ? procedure : schema + QLatin1Char('.') + procedure;
}

namespace {

QString QueueSpecOf(TRunTimeType type, const QString& queSchema, const QString& queObject,
                    const QString& agent, const QString& fwSchema, const QString& fwObject)
{
    if (type == rttFILEWATCHER)
        return BareName(fwSchema, fwObject);
    if (type != rttQUE)
        return {};
    QString queueSpec = BareName(queSchema, queObject);
    if (!agent.isEmpty()) {
        if (!queueSpec.isEmpty())
            queueSpec += QStringLiteral(", ");
        queueSpec += QuoteIdentifier(agent);
    }
    return queueSpec;
}

} // namespace

QString QueueSpec(const TJobInf& job)
{
    return QueueSpecOf(job.wRunTimeType, job.sQueSchema, job.sQueObject, job.sQueAgent, job.sFWSchema,
                       job.sFWObject);
}

QString QueueSpec(const TScheduleInf& schedule)
{
    return QueueSpecOf(schedule.wRunTimeType, schedule.sQueSchema, schedule.sQueObject, schedule.sQueAgent,
                       schedule.sFWSchema, schedule.sFWObject);
}

QString LogLevelConstant(TJobLevel level)
{
    switch (level) {
    case lvLOGGING_OFF:
        return QStringLiteral("DBMS_SCHEDULER.LOGGING_OFF");
    case lvLOGGING_RUNS:
        return QStringLiteral("DBMS_SCHEDULER.LOGGING_RUNS");
    case lvLOGGING_FAILED_RUNS:
        return QStringLiteral("DBMS_SCHEDULER.LOGGING_FAILED_RUNS");
    case lvLOGGING_FULL:
        return QStringLiteral("DBMS_SCHEDULER.LOGGING_FULL");
    }
    return {};
}

QString GroupMemberList(const TMemberInf& members)
{
    QString list;
    for (int j = 0; j < members.iMemberNum && j < members.wDetails.size(); ++j) {
        const TMemberDetails& member = members.wDetails.at(j);
        if (j > 0)
            list += QLatin1Char(',');
        if (!member.sCreObject.isEmpty())
            list += BareName(member.sCreSchema, member.sCreObject) + QLatin1Char('@');
        list += BareName(member.sSchema, member.sObject);
    }
    return list;
}

void AddProgramArguments(QStringList& lines, const TProgramInf& program)
{
    const TArgumentInf& arguments = program.wArgument;
    for (int j = 0; j < arguments.iArgumentNum && j < arguments.wDetails.size(); ++j) {
        const TArgumentDetails& argument = arguments.wDetails.at(j);
        const QString name = argument.sName.isEmpty() ? QString() : QuoteIdentifier(argument.sName);
        if (argument.sDefault.isEmpty())
            lines << DefineProgramArgumentNoDefaultSQL(program.sSchema, program.sObject, name, argument.iPos,
                                                       argument.sType);
        else
            lines << DefineProgramArgumentSQL(program.sSchema, program.sObject, name, argument.iPos,
                                              argument.sType, argument.sDefault);
    }
}

namespace {

void AppendListBuilder(TJobSQLContext& context, QString (*builder)(TJobSQLContext&))
{
    const QStringList saved = context.Lines;
    const QString statement = builder(context);
    context.Lines = saved;
    context.Lines << statement;
}

} // namespace

void AppendEnable(TJobSQLContext& context)
{
    AppendListBuilder(context, EnableSQL);
}

void AppendDisable(TJobSQLContext& context)
{
    AppendListBuilder(context, DisableSQL);
}

void AppendEnableOrDisable(TJobSQLContext& context, bool enabled)
{
    if (enabled)
        AppendEnable(context);
    else
        AppendDisable(context);
}

void AppendEnableCredential(TJobSQLContext& context)
{
    AppendListBuilder(context, EnableCredentialSQL);
}

void AppendDisableCredential(TJobSQLContext& context)
{
    AppendListBuilder(context, DisableCredentialSQL);
}

QString GetJobSQL(TJobSQLType kind, TJobStructure job, int dbVerEx)
{
    TJobSQLContext context{std::move(job), dbVerEx, {}};
    return Build(context, kind);
}

QString GetSchedulerAttributeName(TSchedulerAttribute attribute)
{
    if (attribute < 0 || attribute >= kSchedulerAttributeCount)
        return {};
    return QString::fromLatin1(kAttributeNames[attribute]);
}

QString JobTypeText(TJobType type)
{
    switch (type) {
    case typPLSQL_BLOCK:
        return QStringLiteral("PLSQL_BLOCK");
    case typSTORED_PROCEDURE:
        return QStringLiteral("STORED_PROCEDURE");
    case typEXECUTABLE:
        return QStringLiteral("EXECUTABLE");
    case typCHAIN:
        return QStringLiteral("CHAIN");
    case typEXTERNAL_SCRIPT:
        return QStringLiteral("EXTERNAL_SCRIPT");
    case typSQL_SCRIPT:
        return QStringLiteral("SQL_SCRIPT");
    case typBACKUP_SCRIPT:
        return QStringLiteral("BACKUP_SCRIPT");
    }
    return {};
}

int ChooseCreateJobVariant(const TJobInf& job)
{
    const bool schedule = !job.sSchObject.isEmpty();
    const bool repeat = !job.sRepeat.isEmpty();
    const bool ownProcedure = !job.wAction.sObject.isEmpty() || !job.wAction.sRemote.isEmpty();
    if (job.wJobType == typSTORED_PROCEDURE && !ownProcedure) {
        if (job.sPgObject.isEmpty())
            return 0;
        return schedule ? 2 : (repeat ? 3 : 6);
    }
    return schedule ? 4 : (repeat ? 1 : 5);
}

QString SchedulerDateMask()
{
    return QStringLiteral("YYYY-MM-DD HH24:MI:SS TZR");
}

QString SchedulerDateExpression(const QString& dateText)
{
    return QStringLiteral("TO_TIMESTAMP_TZ(") + QuoteLiteral(dateText) + QLatin1Char(',') +
           QuoteLiteral(SchedulerDateMask()) + QLatin1Char(')');
}

QString BoolAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute, bool value)
{
    return SetAttribute(owner, name, attribute, QStringLiteral(",VALUE     =>  ") + BoolWord(value));
}

QString ExprAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         const QString& value)
{
    return SetAttribute(owner, name, attribute, QStringLiteral(",VALUE     =>  ") + value);
}

QString TextAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                         const QString& value)
{
    return SetAttribute(owner, name, attribute, QStringLiteral(",VALUE     =>  ") + QuoteLiteral(value));
}

QString TextPairAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                             const QString& value, const QString& value2)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE("),
                      QStringLiteral(" NAME      =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ATTRIBUTE =>  ") + AttributeLiteral(attribute),
                      QStringLiteral(",VALUE     =>  ") + QuoteLiteral(value),
                      QStringLiteral(",VALUE2    =>  ") + QuoteLiteral(value2), QStringLiteral(");")});
}

QString IntAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                        qint64 value)
{
    return SetAttribute(owner, name, attribute, QStringLiteral(",VALUE     =>  ") + QString::number(value));
}

QString NullAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.SET_ATTRIBUTE_NULL("),
                      QStringLiteral(" NAME      =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ATTRIBUTE =>  ") + AttributeLiteral(attribute), QStringLiteral(");")});
}

QString JobArgumentValueSQL(const QString& owner, const QString& name, int position, const QString& value)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE("),
                      QStringLiteral(" JOB_NAME          =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ARGUMENT_POSITION =>  ") + QString::number(position),
                      QStringLiteral(",ARGUMENT_VALUE    =>  ") + QuoteLiteral(value), QStringLiteral(");")});
}

QString ResetJobArgumentValueSQL(const QString& owner, const QString& name, int position)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.RESET_JOB_ARGUMENT_VALUE("),
                      QStringLiteral(" JOB_NAME          =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ARGUMENT_POSITION =>  ") + QString::number(position),
                      QStringLiteral(");")});
}

QStringList JobArgumentValueCalls(const QString& owner, const QString& name, const TArgumentInf& arguments,
                                  bool resetDefaults)
{
    QStringList calls;
    for (int j = 0; j < arguments.iArgumentNum && j < arguments.wDetails.size(); ++j) {
        const TArgumentDetails& argument = arguments.wDetails.at(j);
        if (!argument.bUseDefault)
            calls << JobArgumentValueSQL(owner, name, argument.iPos, argument.sValue);
        else if (resetDefaults)
            calls << ResetJobArgumentValueSQL(owner, name, argument.iPos);
    }
    return calls;
}

QString DefineProgramArgumentSQL(const QString& owner, const QString& name, const QString& argumentName,
                                 int position, const QString& type, const QString& defaultValue)
{
    return DefineProgramArgument(owner, name, argumentName, position, type, &defaultValue);
}

QString DefineProgramArgumentNoDefaultSQL(const QString& owner, const QString& name,
                                          const QString& argumentName, int position, const QString& type)
{
    return DefineProgramArgument(owner, name, argumentName, position, type, nullptr);
}

QString DropProgramArgumentSQL(const QString& owner, const QString& name, int position)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.DROP_PROGRAM_ARGUMENT("),
                      QStringLiteral(" PROGRAM_NAME      =>  ") + QuotedName(owner, name),
                      QStringLiteral(",ARGUMENT_POSITION =>  ") + QString::number(position),
                      QStringLiteral(");")});
}

QString ExprCredentialAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                                   const QString& value)
{
    return UpdateCredential(owner, name, attribute, value);
}

QString TextCredentialAttributeSQL(const QString& owner, const QString& name, TSchedulerAttribute attribute,
                                   const QString& value)
{
    return UpdateCredential(owner, name, attribute, QuoteLiteral(value));
}

QString ChainStepAttributeSQL(const QString& chainOwner, const QString& chainName, const QString& stepName,
                              TSchedulerAttribute attribute, const QString& value, bool isText)
{
    return LinesText({QStringLiteral("DBMS_SCHEDULER.ALTER_CHAIN("),
                      QStringLiteral(" CHAIN_NAME      =>  ") + QuotedName(chainOwner, chainName),
                      QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(stepName),
                      QStringLiteral(",ATTRIBUTE       =>  ") + AttributeLiteral(attribute),
                      StepValueLine(value, isText), QStringLiteral(");")});
}

QString RunningChainStepAttributeSQL(const TJobStructure& job, TSchedulerAttribute attribute,
                                     const QString& value, bool isText)
{
    QString jobName;
    QStringList steps;
    if (!job.ChainStepInf.isEmpty())
        jobName = BareName(job.ChainStepInf.first().sJobSchema, job.ChainStepInf.first().sJobObject);
    for (const TChainStepInf& step : job.ChainStepInf)
        steps << QuoteIdentifier(step.sObject);
    return LinesText(
        {QStringLiteral("DBMS_SCHEDULER.ALTER_RUNNING_CHAIN("),
         QStringLiteral(" JOB_NAME        =>  ") + QuoteLiteral(jobName),
         QStringLiteral(",STEP_NAME       =>  ") + QuoteLiteral(steps.join(QStringLiteral(", "))),
         QStringLiteral(",ATTRIBUTE       =>  ") + AttributeLiteral(attribute), StepValueLine(value, isText),
         QStringLiteral(");")});
}

QString AddGroupMemberSQL(const QString& owner, const QString& name, const QString& members)
{
    return GroupMemberCall("DBMS_SCHEDULER.ADD_GROUP_MEMBER(", owner, name, members);
}

QString RemoveGroupMemberSQL(const QString& owner, const QString& name, const QString& members)
{
    return GroupMemberCall("DBMS_SCHEDULER.REMOVE_GROUP_MEMBER(", owner, name, members);
}
