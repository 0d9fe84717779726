// The queries on the scheduler views: one line each, the select items and clause pieces
// written as the windows that read them expect (same columns, same order in every version).

#include "scheduler/qzjobbuild.h"

#include "common/qzsub.h"

namespace {

class QueryText
{
public:
    explicit QueryText(const QString& first)
        : m_text(QStringLiteral(" SELECT ") + first)
    {
    }
    QueryText& Items(std::initializer_list<QString> items)
    {
        for (const QString& item : items)
            m_text += QStringLiteral(",       ") + item;
        return *this;
    }
    QueryText& Clauses(std::initializer_list<QString> clauses)
    {
        for (const QString& clause : clauses)
            m_text += QLatin1Char(' ') + clause;
        return *this;
    }
    // A piece joined with a comma alone (it carries its own blanks).
    QueryText& Comma(const QString& piece)
    {
        m_text += QLatin1Char(',') + piece;
        return *this;
    }
    QueryText& OrderBy(const QString& first)
    {
        return Clauses({QStringLiteral("ORDER"), QStringLiteral("BY     ") + first});
    }
    QString Text() const { return m_text; }

private:
    QString m_text;
};

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// The date as text in the fixed format, whatever the session's format.
QString DateText(const char* column)
{
    return QStringLiteral("TO_CHAR(%1, %2)").arg(S(column), QuoteLiteral(SchedulerDateMask()));
}

QString StepQuery(const TJobSQLContext& context, bool one)
{
    const bool v1120 = context.From(kVer1120);
    const QString credentialOwner = v1120 ? S("CREDENTIAL_OWNER") : S("'' AS CREDENTIAL_OWNER");
    const QString credentialName = v1120 ? S("CREDENTIAL_NAME") : S("'' AS CREDENTIAL_NAME");
    const QString destination = v1120 ? S("DESTINATION") : S("'' AS DESTINATION");
    const QString pauseBefore = context.From(kVer11202) ? S("PAUSE_BEFORE")
                                : v1120                 ? S("'FALSE' AS PAUSE_BEFORE")
                                                        : S("'' AS PAUSE_BEFORE");
    const QString restartOnFailure = v1120 ? S("RESTART_ON_FAILURE") : S("'' AS RESTART_ON_FAILURE");
    if (!one) {
        return QueryText(S("OWNER"))
            .Items({S("STEP_NAME"), S("PROGRAM_OWNER"), S("PROGRAM_NAME"), S("EVENT_SCHEDULE_OWNER"),
                    S("EVENT_SCHEDULE_NAME"), credentialOwner, credentialName, destination, S("SKIP"),
                    S("PAUSE"), pauseBefore, S("RESTART_ON_RECOVERY"), restartOnFailure})
            .Clauses({S("FROM   ALL_SCHEDULER_CHAIN_STEPS"), S("WHERE  OWNER      = :OWNER"),
                      S("AND    CHAIN_NAME = :CHAIN_NAME")})
            .Text();
    }
    return QueryText(S("OWNER"))
        .Items({S("CHAIN_NAME"), S("STEP_NAME"), credentialOwner, credentialName, destination, S("SKIP"),
                S("PAUSE"), pauseBefore, S("RESTART_ON_RECOVERY"), restartOnFailure, S("STEP_TYPE"),
                S("PROGRAM_OWNER"), S("PROGRAM_NAME"), S("EVENT_SCHEDULE_OWNER"), S("EVENT_SCHEDULE_NAME")})
        .Clauses({S("FROM   ALL_SCHEDULER_CHAIN_STEPS"), S("WHERE  OWNER      = :OWNER"),
                  S("AND    CHAIN_NAME = :CHAIN_NAME"), S("AND    STEP_NAME  = :STEP_NAME")})
        .Text();
}

QString ListCredentialsQuery(const TJobSQLContext& context)
{
    if (context.From(kVer12102))
        return QueryText(S("TAC.OWNER"))
            .Items({S("TAC.CREDENTIAL_NAME"), S("TAC.USERNAME"), S("TASC.DATABASE_ROLE"),
                    S("TAC.WINDOWS_DOMAIN"), S("TAC.ENABLED"), S("TAC.COMMENTS")})
            .Clauses({S("FROM   ALL_CREDENTIALS               TAC"),
                      S("LEFT JOIN ALL_SCHEDULER_CREDENTIALS  TASC"),
                      S(" ON  TAC.OWNER           = TASC.OWNER"),
                      S(" AND TAC.CREDENTIAL_NAME = TASC.CREDENTIAL_NAME"),
                      S("WHERE  TAC.OWNER         = :OWNER")})
            .Text();
    return QueryText(S("TASC.OWNER"))
        .Items({S("TASC.CREDENTIAL_NAME"), S("TASC.USERNAME"), S("TASC.DATABASE_ROLE"),
                S("TASC.WINDOWS_DOMAIN"), S("'FALSE'   AS ENABLED"), S("TASC.COMMENTS")})
        .Clauses({S("FROM   ALL_SCHEDULER_CREDENTIALS     TASC"), S("WHERE  OWNER             = :OWNER")})
        .Text();
}

// From 12.1.0.2 the credential's database role comes from the scheduler view, joined outer
// as in the list, so a credential the scheduler view lacks still loads.
QString CredentialsQuery(const TJobSQLContext& context)
{
    if (context.From(kVer12102))
        return QueryText(S("TCRE.OWNER"))
            .Items({S("TCRE.CREDENTIAL_NAME"), S("TCRE.USERNAME"), S("TSCHCRE.DATABASE_ROLE"),
                    S("TCRE.WINDOWS_DOMAIN"), S("TCRE.ENABLED"), S("TCRE.COMMENTS")})
            .Clauses({S("FROM   ALL_CREDENTIALS           TCRE"),
                      S("LEFT JOIN ALL_SCHEDULER_CREDENTIALS   TSCHCRE"),
                      S(" ON  TCRE.OWNER              = TSCHCRE.OWNER"),
                      S(" AND TCRE.CREDENTIAL_NAME    = TSCHCRE.CREDENTIAL_NAME"),
                      S("WHERE  TCRE.OWNER            = :OWNER"), S("AND    TCRE.CREDENTIAL_NAME  = :NAME")})
            .Text();
    return QueryText(S("OWNER"))
        .Items({S("CREDENTIAL_NAME"), S("USERNAME"), S("DATABASE_ROLE"), S("WINDOWS_DOMAIN"), S("NULL"),
                S("COMMENTS")})
        .Clauses({S("FROM   ALL_SCHEDULER_CREDENTIALS"), S("WHERE  OWNER                 = :OWNER"),
                  S("AND    CREDENTIAL_NAME       = :NAME")})
        .Text();
}

QString GroupListQuery()
{
    return QueryText(S("TASG.OWNER"))
        .Items({S("TASG.GROUP_NAME"), S("TASG.GROUP_TYPE"), S("TASGM.MEMBER_NAME"), S("TASG.ENABLED"),
                S("TASG.COMMENTS")})
        .Clauses({S("FROM   ALL_SCHEDULER_GROUPS  TASG"), S("LEFT JOIN ("), S(" SELECT  OWNER")})
        .Comma(S("         GROUP_NAME"))
        .Comma(S("         LISTAGG(MEMBER_NAME, ',') WITHIN GROUP (ORDER BY NULL) AS MEMBER_NAME"))
        .Clauses({S(" FROM    ALL_SCHEDULER_GROUP_MEMBERS"), S(" GROUP"), S(" BY      OWNER")})
        .Comma(S("         GROUP_NAME"))
        .Clauses({S(")  TASGM"), S(" ON  TASG.OWNER      = TASGM.OWNER"),
                  S(" AND TASG.GROUP_NAME = TASGM.GROUP_NAME"), S("WHERE  TASG.OWNER    = :OWNER")})
        .Text();
}

QString JobArgumentQuery()
{
    return QueryText(S("TJOB.OWNER"))
        .Items({S("TJOB.JOB_NAME"), S("TJOB.PROGRAM_OWNER"), S("TJOB.PROGRAM_NAME"), S("TJOB.JOB_TYPE"),
                S("TJOB.JOB_ACTION"), S("TJOBARG.ARGUMENT_NAME"), S("TJOBARG.ARGUMENT_POSITION"),
                S("TJOBARG.ARGUMENT_TYPE"), S("TJOBARG.VALUE"), S("TPRGARG.ARGUMENT_NAME"),
                S("TPRGARG.ARGUMENT_POSITION"), S("TPRGARG.ARGUMENT_TYPE"), S("TPRGARG.DEFAULT_VALUE")})
        .Clauses({S("FROM   ALL_SCHEDULER_JOBS              TJOB"),
                  S("LEFT JOIN ALL_SCHEDULER_JOB_ARGS       TJOBARG"),
                  S(" ON  TJOB.OWNER                = TJOBARG.OWNER"),
                  S(" AND TJOB.JOB_NAME             = TJOBARG.JOB_NAME"),
                  S("LEFT JOIN ALL_SCHEDULER_PROGRAM_ARGS   TPRGARG"),
                  S(" ON  TJOB.PROGRAM_OWNER        = TPRGARG.OWNER"),
                  S(" AND TJOB.PROGRAM_NAME         = TPRGARG.PROGRAM_NAME"),
                  S(" AND TJOBARG.ARGUMENT_POSITION = TPRGARG.ARGUMENT_POSITION"),
                  S("WHERE  TJOB.OWNER              = :OWNER"), S("AND    TJOB.JOB_NAME           = :NAME")})
        .OrderBy(S("TJOB.JOB_NAME"))
        .Items({S("TJOBARG.ARGUMENT_POSITION"), S("TPRGARG.ARGUMENT_POSITION")})
        .Text();
}

QString ProcedureArgumentQuery(const TJobSQLContext& context)
{
    QueryText query(S("TPRC.OWNER"));
    query
        .Items({S("TPRC.OBJECT_NAME"), S("TPRC.PROCEDURE_NAME"), S("TARG.ARGUMENT_NAME"), S("TARG.POSITION"),
                S("TARG.DATA_TYPE")})
        .Clauses({S("FROM   ALL_PROCEDURES                  TPRC"),
                  S("INNER JOIN ALL_ARGUMENTS                TARG"),
                  S(" ON  TPRC.OWNER                = TARG.OWNER"),
                  S(" AND TPRC.OBJECT_ID            = TARG.OBJECT_ID"),
                  S(" AND TPRC.SUBPROGRAM_ID        = TARG.SUBPROGRAM_ID"),
                  S("WHERE  TARG.POSITION           > 0"), S("AND    TPRC.OWNER              = :OWNER"),
                  S("AND    TPRC.OBJECT_NAME        = :NAME")});
    if (context.Job.ArgumentOption.bPackage)
        query.Clauses({S("AND    TPRC.PROCEDURE_NAME     = :PRCNAME")});
    if (context.Job.ArgumentOption.bPackage && context.Job.ArgumentOption.bFirstOverload)
        query.Clauses({S("AND    NVL(TO_NUMBER(TPRC.OVERLOAD), 0) = ("),
                       S("         SELECT MIN(NVL(TO_NUMBER(FPRC.OVERLOAD), 0))"),
                       S("         FROM   ALL_PROCEDURES FPRC"),
                       S("         WHERE  FPRC.OWNER          = :OWNER"),
                       S("         AND    FPRC.OBJECT_NAME    = :NAME"),
                       S("         AND    FPRC.PROCEDURE_NAME = :PRCNAME)")});
    return query.OrderBy(S("TPRC.OBJECT_NAME")).Items({S("TPRC.PROCEDURE_NAME"), S("TARG.POSITION")}).Text();
}

} // namespace

QString SelectSQL(const TJobSQLContext& context, TJobSQLType kind)
{
    const bool v1120 = context.From(kVer1120);
    const bool v11202 = context.From(kVer11202);
    const bool v12102 = context.From(kVer12102);
    switch (kind) {
    case sqlSelListJob:
        return QueryText(S("OWNER"))
            .Items({S("JOB_NAME"), v1120 ? S("JOB_STYLE") : S("'REGULAR' AS JOB_STYLE"), S("PROGRAM_OWNER"),
                    S("PROGRAM_NAME"), S("JOB_TYPE"), S("JOB_ACTION"), S("NUMBER_OF_ARGUMENTS"),
                    S("SCHEDULE_OWNER"), S("SCHEDULE_NAME"), S("START_DATE"), S("REPEAT_INTERVAL"),
                    S("END_DATE"), S("JOB_CLASS"), S("ENABLED"), S("AUTO_DROP"), S("STATE"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_JOBS"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListJobCls: {
        QueryText query(v12102 ? S("OWNER") : S("'SYS'     AS OWNER"));
        query
            .Items({S("JOB_CLASS_NAME"), S("RESOURCE_CONSUMER_GROUP"), S("SERVICE"), S("LOGGING_LEVEL"),
                    S("LOG_HISTORY"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_JOB_CLASSES")});
        if (v12102)
            query.Clauses({S("WHERE  OWNER = :OWNER")});
        return query.Text();
    }
    case sqlSelListProgram:
        return QueryText(S("OWNER"))
            .Items({S("PROGRAM_NAME"), S("PROGRAM_TYPE"), S("PROGRAM_ACTION"), S("NUMBER_OF_ARGUMENTS"),
                    S("ENABLED"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_PROGRAMS"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListSchedule:
        return QueryText(S("OWNER"))
            .Items({S("SCHEDULE_NAME"), S("SCHEDULE_TYPE"), S("START_DATE"), S("REPEAT_INTERVAL"),
                    S("END_DATE"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_SCHEDULES"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListCredentials:
        return ListCredentialsQuery(context);
    case sqlSelListFileWatcher:
        return QueryText(S("OWNER"))
            .Items({S("FILE_WATCHER_NAME"), S("DIRECTORY_PATH"), S("FILE_NAME"), S("CREDENTIAL_OWNER"),
                    S("CREDENTIAL_NAME"), S("DESTINATION_OWNER"), S("DESTINATION"), S("MIN_FILE_SIZE"),
                    S("STEADY_STATE_DURATION"), S("ENABLED"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_FILE_WATCHERS"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListDBConnect:
        return QueryText(S("OWNER"))
            .Items({S("DESTINATION_NAME"), S("CONNECT_INFO"), S("AGENT"), S("ENABLED"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_DB_DESTS"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListGroup:
        return GroupListQuery();
    case sqlSelListChain:
        return QueryText(S("OWNER"))
            .Items({S("CHAIN_NAME"), S("NUMBER_OF_RULES"), S("NUMBER_OF_STEPS"), S("EVALUATION_INTERVAL"),
                    S("USER_RULE_SET"), S("RULE_SET_OWNER"), S("RULE_SET_NAME"), S("ENABLED"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_CHAINS"), S("WHERE  OWNER = :OWNER")})
            .Text();
    case sqlSelListRule:
        return QueryText(S("OWNER"))
            .Items({S("RULE_NAME"), S("CONDITION"), S("ACTION"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_CHAIN_RULES"), S("WHERE  OWNER      = :OWNER"),
                      S("AND    CHAIN_NAME = :CHAIN_NAME")})
            .Text();
    case sqlSelListStep:
        return StepQuery(context, false);
    case sqlSelListJobRunning:
        return QueryText(S("OWNER"))
            .Items({S("JOB_NAME"), S("JOB_SUBNAME"), S("CHAIN_OWNER"), S("CHAIN_NAME"), S("STEP_NAME"),
                    S("STEP_JOB_SUBNAME"), S("STATE"), S("ERROR_CODE"), S("START_DATE"), S("END_DATE"),
                    S("DURATION"), S("PAUSE"), v11202 ? S("PAUSE_BEFORE") : S("'FALSE' AS PAUSE_BEFORE"),
                    S("SKIP"), S("RESTART_ON_RECOVERY"),
                    v1120 ? S("RESTART_ON_FAILURE") : S("'' AS RESTART_ON_FAILURE")})
            .Clauses({S("FROM   ALL_SCHEDULER_RUNNING_CHAINS")})
            .Text();
    case sqlSelListJobLog:
        return QueryText(S("l.OWNER"))
            .Items({S("l.JOB_NAME"), S("l.JOB_SUBNAME"), S("l.JOB_CLASS"), S("l.OPERATION"), S("l.STATUS"),
                    S("l.USER_NAME"), v1120 ? S("l.CREDENTIAL_NAME") : S("'' AS CREDENTIAL_NAME"),
                    v1120 ? S("l.DESTINATION") : S("'' AS DESTINATION"), S("d.ERROR#"), S("d.REQ_START_DATE"),
                    S("d.ACTUAL_START_DATE"), S("d.RUN_DURATION"), S("d.CPU_USED"), S("d.INSTANCE_ID"),
                    S("d.SESSION_ID")})
            .Clauses({S("FROM   ALL_SCHEDULER_JOB_LOG l"),
                      S("LEFT OUTER JOIN ALL_SCHEDULER_JOB_RUN_DETAILS d"), S("ON     l.LOG_ID = d.LOG_ID")})
            .Text();
    case sqlSelJob:
        return QueryText(S("OWNER"))
            .Items({S("JOB_NAME"),
                    v1120 ? S("JOB_STYLE") : S("'REGULAR' AS JOB_STYLE"),
                    S("PROGRAM_OWNER"),
                    S("PROGRAM_NAME"),
                    S("JOB_TYPE"),
                    S("JOB_ACTION"),
                    S("NUMBER_OF_ARGUMENTS"),
                    S("SCHEDULE_OWNER"),
                    S("SCHEDULE_NAME"),
                    S("SCHEDULE_TYPE"),
                    S("START_DATE"),
                    S("REPEAT_INTERVAL"),
                    S("EVENT_QUEUE_OWNER"),
                    S("EVENT_QUEUE_NAME"),
                    S("EVENT_QUEUE_AGENT"),
                    S("EVENT_CONDITION"),
                    v1120 ? S("FILE_WATCHER_OWNER") : S("'' AS FILE_WATCHER_OWNER"),
                    v1120 ? S("FILE_WATCHER_NAME") : S("'' AS FILE_WATCHER_NAME"),
                    S("END_DATE"),
                    S("JOB_CLASS"),
                    S("ENABLED"),
                    S("AUTO_DROP"),
                    S("NEXT_RUN_DATE"),
                    S("STATE"),
                    S("COMMENTS"),
                    DateText("START_DATE"),
                    DateText("END_DATE")})
            .Clauses({S("FROM   ALL_SCHEDULER_JOBS"), S("WHERE  OWNER     = :OWNER"),
                      S("AND    JOB_NAME  = :NAME")})
            .Text();
    case sqlSelJobArg:
        return JobArgumentQuery();
    case sqlSelJobArgDetail:
        return ProcedureArgumentQuery(context);
    case sqlSelJobCls: {
        QueryText query(v12102 ? S("OWNER") : S("'SYS'     AS OWNER"));
        query
            .Items({S("JOB_CLASS_NAME"), S("RESOURCE_CONSUMER_GROUP"), S("SERVICE"), S("LOGGING_LEVEL"),
                    S("LOG_HISTORY"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_JOB_CLASSES")});
        if (v12102)
            query.Clauses({S("WHERE  OWNER           = :OWNER"), S("AND    JOB_CLASS_NAME  = :NAME")});
        else
            query.Clauses({S("WHERE  JOB_CLASS_NAME  = :NAME")});
        return query.Text();
    }
    case sqlSelProgram:
        return QueryText(S("OWNER"))
            .Items({S("PROGRAM_NAME"), S("PROGRAM_TYPE"), S("PROGRAM_ACTION"), S("NUMBER_OF_ARGUMENTS"),
                    S("ENABLED"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_PROGRAMS"), S("WHERE  OWNER         = :OWNER"),
                      S("AND    PROGRAM_NAME  = :NAME")})
            .Text();
    case sqlSelProgramArg:
        return QueryText(S("OWNER"))
            .Items({S("PROGRAM_NAME"), S("ARGUMENT_NAME"), S("ARGUMENT_POSITION"), S("ARGUMENT_TYPE"),
                    S("DEFAULT_VALUE")})
            .Clauses({S("FROM   ALL_SCHEDULER_PROGRAM_ARGS"), S("WHERE  OWNER         = :OWNER"),
                      S("AND    PROGRAM_NAME  = :NAME")})
            .OrderBy(S("ARGUMENT_POSITION"))
            .Text();
    case sqlSelSchedule:
        return QueryText(S("OWNER"))
            .Items({S("SCHEDULE_NAME"), S("SCHEDULE_TYPE"), S("START_DATE"), S("REPEAT_INTERVAL"),
                    S("EVENT_QUEUE_OWNER"), S("EVENT_QUEUE_NAME"), S("EVENT_QUEUE_AGENT"),
                    S("EVENT_CONDITION"), S("FILE_WATCHER_OWNER"), S("FILE_WATCHER_NAME"), S("END_DATE"),
                    S("COMMENTS"), DateText("START_DATE"), DateText("END_DATE")})
            .Clauses({S("FROM   ALL_SCHEDULER_SCHEDULES"), S("WHERE  OWNER         = :OWNER"),
                      S("AND    SCHEDULE_NAME = :NAME")})
            .Text();
    case sqlSelCredentials:
        return CredentialsQuery(context);
    case sqlSelFileWatcher:
        return QueryText(S("OWNER"))
            .Items({S("FILE_WATCHER_NAME"), S("ENABLED"), S("DESTINATION_OWNER"), S("DESTINATION"),
                    S("DIRECTORY_PATH"), S("FILE_NAME"), S("CREDENTIAL_OWNER"), S("CREDENTIAL_NAME"),
                    S("MIN_FILE_SIZE"), S("STEADY_STATE_DURATION"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_FILE_WATCHERS"), S("WHERE  OWNER             = :OWNER"),
                      S("AND    FILE_WATCHER_NAME = :NAME")})
            .Text();
    case sqlSelDBConnect:
        return QueryText(S("TDES.OWNER"))
            // Agents have an owner from 12.1.0.2 only.
            .Items({S("TDES.DESTINATION_NAME"), S("TDES.CONNECT_INFO"),
                    v12102 ? S("NVL(TEX.OWNER, '')  AS AGENT_OWNER") : S("''       AS AGENT_OWNER"),
                    S("TDES.AGENT"), S("TDES.ENABLED"), S("TDES.COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_DB_DESTS            TDES"),
                      S("LEFT JOIN ALL_SCHEDULER_EXTERNAL_DESTS   TEX"),
                      S(" ON  TDES.AGENT              = TEX.DESTINATION_NAME"),
                      S("WHERE  TDES.OWNER            = :OWNER"), S("AND    TDES.DESTINATION_NAME = :NAME")})
            .Text();
    case sqlSelGroup:
        return QueryText(S("OWNER"))
            .Items({S("GROUP_NAME"), S("GROUP_TYPE"), S("ENABLED"), S("NUMBER_OF_MEMBERS"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_GROUPS"), S("WHERE  OWNER       = :OWNER"),
                      S("AND    GROUP_NAME  = :NAME")})
            .Text();
    case sqlSelGroupMember:
        return QueryText(S("OWNER"))
            .Items({S("GROUP_NAME"), S("MEMBER_NAME")})
            .Clauses({S("FROM   ALL_SCHEDULER_GROUP_MEMBERS"), S("WHERE  OWNER       = :OWNER"),
                      S("AND    GROUP_NAME  = :NAME")})
            .Text();
    case sqlSelChain:
        return QueryText(S("OWNER"))
            .Items({S("CHAIN_NAME"), S("EVALUATION_INTERVAL"), S("COMMENTS"), S("ENABLED")})
            .Clauses({S("FROM   ALL_SCHEDULER_CHAINS"), S("WHERE  OWNER      = :OWNER"),
                      S("AND    CHAIN_NAME = :NAME")})
            .Text();
    case sqlSelChainHistory:
        return QueryText(S("OWNER"))
            .Items({S("JOB_NAME"), S("JOB_SUBNAME"), S("CHAIN_OWNER"), S("CHAIN_NAME"), S("STEP_NAME"),
                    S("STATE"), S("ERROR_CODE"), S("START_DATE"), S("END_DATE"), S("DURATION"), S("PAUSE"),
                    S("PAUSE_BEFORE"), S("SKIP"), S("RESTART_ON_RECOVERY"), S("RESTART_ON_FAILURE")})
            .Clauses({S("FROM   ALL_SCHEDULER_RUNNING_CHAINS"), S("WHERE  CHAIN_OWNER = :OWNER"),
                      S("AND    CHAIN_NAME  = :NAME")})
            .Text();
    case sqlSelChainRule:
        return QueryText(S("RULE_OWNER"))
            .Items({S("RULE_NAME"), S("OWNER"), S("CHAIN_NAME"), S("CONDITION"), S("ACTION"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_CHAIN_RULES"), S("WHERE  OWNER      = :OWNER"),
                      S("AND    CHAIN_NAME = :CHAIN_NAME"), S("AND    RULE_NAME  = :RULE_NAME")})
            .Text();
    case sqlSelChainStep:
        return StepQuery(context, true);
    case sqlSelDBDests:
        return QueryText(S("OWNER"))
            .Items({S("DESTINATION_NAME"), S("CONNECT_INFO"), S("AGENT"), S("ENABLED"), S("REFS_ENABLED"),
                    S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_DB_DESTS")})
            .Text();
    case sqlSelExternalDests:
        return QueryText(v12102 ? S("OWNER") : S("NULL  AS OWNER"))
            .Items({S("DESTINATION_NAME"), S("HOSTNAME"), S("PORT"), S("IP_ADDRESS"), S("ENABLED"),
                    S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_EXTERNAL_DESTS")})
            .Text();
    case sqlSelWindows:
        return QueryText(v12102 ? S("OWNER") : S("NULL  AS OWNER"))
            .Items({S("WINDOW_NAME"), S("RESOURCE_PLAN"), S("SCHEDULE_OWNER"), S("SCHEDULE_NAME"),
                    S("SCHEDULE_TYPE"), S("START_DATE"), S("REPEAT_INTERVAL"), S("END_DATE"), S("DURATION"),
                    S("WINDOW_PRIORITY"), S("NEXT_START_DATE"), S("LAST_START_DATE"), S("ENABLED"),
                    S("ACTIVE"), S("MANUAL_OPEN_TIME"), S("MANUAL_DURATION"), S("COMMENTS")})
            .Clauses({S("FROM   ALL_SCHEDULER_WINDOWS")})
            .Text();
    default:
        break;
    }
    return {};
}
