// The queries on the scheduler views, per database version.

#include "jobtestutil.h"

#include "common/qzoption.h"

#include <gtest/gtest.h>

namespace {

// A query as the windows read it: " SELECT " and the first item, the further items each after
// a comma and seven blanks, the clauses each after a blank.
QString Query(const QString& first, const QStringList& items, const QStringList& clauses)
{
    // The leading blank is part of the text that is compared, and SelectItems counts it when it
    // skips the first eight characters.
    QString text = QStringLiteral(" SELECT ") + first;
    // An empty item list adds nothing, so a single-column query needs no special case.
    // Query("OWNER", {"A"}, {"FROM   T"}) gives " SELECT OWNER,       A FROM   T".
    for (const QString& item : items)
        text += QStringLiteral(",       ") + item;
    // Only one blank is put before a clause. Padding inside a clause, and any second blank before
    // it, must therefore be written in the clause itself.
    for (const QString& clause : clauses)
        text += QLatin1Char(' ') + clause;
    return text;
}

// Asks GetJobSQL for a query with a job structure that is left at its defaults except for
// bPackage. The tests can thus treat the text as a function of kind, version and the package flag
// alone; the last test of this suite shows that filled-in names make no difference.
QString Sel(TJobSQLType kind, int version, bool package = false)
{
    TJobStructure job;
    job.ArgumentOption.bPackage = package;
    return GetJobSQL(kind, job, version);
}

// One row of the version table. Rows of the same kind must stand next to each other in ascending
// version order, because the range test takes a row's upper bound from the row directly after it.
struct QueryCase
{
    TJobSQLType kind;
    int fromVersion; // the text holds from this version on, up to the next row of the kind
    QString expected;
};

// First item of the chain step list. It stays the same in its three rows, while stepItems supplies
// the thirteen items that follow.
const QString kStepItemsHead = QStringLiteral("OWNER");

// Builds the expected texts of the queries that change with the version. The parts common to a
// query's rows are named once, and the lambdas take just the columns that differ, so two rows of a
// kind can't drift apart by accident. The boundaries in use are 11020000, 11020002 and 12010002.
QList<QueryCase> VersionedCases()
{
    // Texts are compared character by character, so this clause fits only the queries that put one
    // blank before the equals sign. Others pad the column name to line up with further conditions
    // and spell the clause out themselves.
    const QString owner = QStringLiteral("WHERE  OWNER = :OWNER");
    // The fifteen items after the job style. Both rows of the job list share them, so the style is
    // the one column that differs: a constant 'REGULAR' below 11020000, the real JOB_STYLE from
    // there on.
    const QStringList jobListTail{"PROGRAM_OWNER",       "PROGRAM_NAME",   "JOB_TYPE",      "JOB_ACTION",
                                  "NUMBER_OF_ARGUMENTS", "SCHEDULE_OWNER", "SCHEDULE_NAME", "START_DATE",
                                  "REPEAT_INTERVAL",     "END_DATE",       "JOB_CLASS",     "ENABLED",
                                  "AUTO_DROP",           "STATE",          "COMMENTS"};
    // Shared by the job class list and the query for a single class, in both version ranges. Only
    // the owner before these items changes, from the constant 'SYS' to the OWNER column at
    // 12010002.
    const QStringList jobClassItems{
        "JOB_CLASS_NAME", "RESOURCE_CONSUMER_GROUP", "SERVICE", "LOGGING_LEVEL", "LOG_HISTORY", "COMMENTS"};
    // A step is found through its chain, so the chain name is bound as :CHAIN_NAME here, not as
    // :NAME as in the queries for a single object.
    const QStringList stepClauses{"FROM   ALL_SCHEDULER_CHAIN_STEPS", "WHERE  OWNER      = :OWNER",
                                  "AND    CHAIN_NAME = :CHAIN_NAME"};
    // The parameters are the five columns that older versions replace by a constant with an alias.
    // The column keeps its place in the list either way, which the column order test relies on.
    // With the leading OWNER the list has fourteen items, the number checked further down.
    auto stepItems = [](const QString& cOwner, const QString& cName, const QString& dest,
                        const QString& pauseBefore, const QString& restart) {
        return QStringList{"STEP_NAME",
                           "PROGRAM_OWNER",
                           "PROGRAM_NAME",
                           "EVENT_SCHEDULE_OWNER",
                           "EVENT_SCHEDULE_NAME",
                           cOwner,
                           cName,
                           dest,
                           "SKIP",
                           "PAUSE",
                           pauseBefore,
                           "RESTART_ON_RECOVERY",
                           restart};
    };
    // Same five varying columns as in the step list, but in another order and with CHAIN_NAME and
    // STEP_TYPE added: the program and event schedule columns come last here. The two lists can't
    // be exchanged, since position decides which column is which.
    auto oneStepItems = [](const QString& cOwner, const QString& cName, const QString& dest,
                           const QString& pauseBefore, const QString& restart) {
        return QStringList{"CHAIN_NAME",
                           "STEP_NAME",
                           cOwner,
                           cName,
                           dest,
                           "SKIP",
                           "PAUSE",
                           pauseBefore,
                           "RESTART_ON_RECOVERY",
                           restart,
                           "STEP_TYPE",
                           "PROGRAM_OWNER",
                           "PROGRAM_NAME",
                           "EVENT_SCHEDULE_OWNER",
                           "EVENT_SCHEDULE_NAME"};
    };
    // The single step query narrows the list query by one more condition. Appending it to the
    // shared clauses keeps both on the same view and the same chain.
    const QStringList oneStepClauses = stepClauses + QStringList{"AND    STEP_NAME  = :STEP_NAME"};
    // Two columns vary, and they change at different versions: RESTART_ON_FAILURE is read from
    // 11020000 on, PAUSE_BEFORE from 11020002 on. That is why this query has three rows, the
    // middle one mixing a real column with a constant.
    auto running = [](const QString& pauseBefore, const QString& restart) {
        return QStringList{
            "JOB_NAME",  "JOB_SUBNAME", "CHAIN_OWNER",         "CHAIN_NAME", "STEP_NAME", "STEP_JOB_SUBNAME",
            "STATE",     "ERROR_CODE",  "START_DATE",          "END_DATE",   "DURATION",  "PAUSE",
            pauseBefore, "SKIP",        "RESTART_ON_RECOVERY", restart};
    };
    // The prefix l marks columns of the log entry and d those of the run details. The credential
    // and destination arguments carry their own prefix or alias, because the constants used below
    // 11020000 belong to neither table.
    auto jobLog = [](const QString& credential, const QString& destination) {
        return QStringList{
            "l.JOB_NAME",          "l.JOB_SUBNAME",  "l.JOB_CLASS", "l.OPERATION",   "l.STATUS",
            "l.USER_NAME",         credential,       destination,   "d.ERROR#",      "d.REQ_START_DATE",
            "d.ACTUAL_START_DATE", "d.RUN_DURATION", "d.CPU_USED",  "d.INSTANCE_ID", "d.SESSION_ID"};
    };
    // The outer join keeps log entries that have no run details; their d columns then come back as
    // null. An inner join would drop those entries from the list.
    const QStringList jobLogClauses{"FROM   ALL_SCHEDULER_JOB_LOG l",
                                    "LEFT OUTER JOIN ALL_SCHEDULER_JOB_RUN_DETAILS d",
                                    "ON     l.LOG_ID = d.LOG_ID"};
    // The comma inside TO_CHAR is followed by a single blank, not seven, so SelectItems doesn't
    // cut the expression in two.
    const QString startText = QStringLiteral("TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')");
    const QString endText = QStringLiteral("TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')");
    // The dates appear twice: as plain columns in the middle and as formatted text in the last two
    // places. Those two must stay at the end, start before end, because the date format test reads
    // them from the back of the list.
    auto job = [&](const QString& style, const QString& fwOwner, const QString& fwName) {
        return QStringList{"JOB_NAME",
                           style,
                           "PROGRAM_OWNER",
                           "PROGRAM_NAME",
                           "JOB_TYPE",
                           "JOB_ACTION",
                           "NUMBER_OF_ARGUMENTS",
                           "SCHEDULE_OWNER",
                           "SCHEDULE_NAME",
                           "SCHEDULE_TYPE",
                           "START_DATE",
                           "REPEAT_INTERVAL",
                           "EVENT_QUEUE_OWNER",
                           "EVENT_QUEUE_NAME",
                           "EVENT_QUEUE_AGENT",
                           "EVENT_CONDITION",
                           fwOwner,
                           fwName,
                           "END_DATE",
                           "JOB_CLASS",
                           "ENABLED",
                           "AUTO_DROP",
                           "NEXT_RUN_DATE",
                           "STATE",
                           "COMMENTS",
                           startText,
                           endText};
    };
    // A job is identified by owner and name together, and both arrive as bind variables.
    const QStringList jobClauses{"FROM   ALL_SCHEDULER_JOBS", "WHERE  OWNER     = :OWNER",
                                 "AND    JOB_NAME  = :NAME"};
    // The owner of the agent is the one item that depends on the version. It is a constant below
    // 12010002 and comes from the joined view, TEX, from there on.
    const auto dbConnect = [](const QString& agentOwner) {
        return QStringList{"TDES.DESTINATION_NAME", "TDES.CONNECT_INFO", agentOwner, "TDES.AGENT",
                           "TDES.ENABLED",          "TDES.COMMENTS"};
    };
    // The ON clause begins with a blank of its own, and Query adds another, so the text reads "TEX
    // ON  TDES.AGENT". The left join keeps a database destination whose agent has no row among the
    // external destinations. Both version ranges use these clauses, even though the older text
    // takes no column from TEX.
    const QStringList dbConnectClauses{
        "FROM   ALL_SCHEDULER_DB_DESTS            TDES", "LEFT JOIN ALL_SCHEDULER_EXTERNAL_DESTS   TEX",
        " ON  TDES.AGENT              = TEX.DESTINATION_NAME", "WHERE  TDES.OWNER            = :OWNER",
        "AND    TDES.DESTINATION_NAME = :NAME"};
    // Follows the owner item, which is NULL with an alias below 12010002 and the OWNER column from
    // there on. The query has no condition in either range.
    const QStringList extItems{"DESTINATION_NAME", "HOSTNAME", "PORT", "IP_ADDRESS", "ENABLED", "COMMENTS"};
    // As with the external destinations, only the owner before these seventeen items changes with
    // the version, and no condition limits the rows.
    const QStringList windowItems{"WINDOW_NAME",   "RESOURCE_PLAN",   "SCHEDULE_OWNER",   "SCHEDULE_NAME",
                                  "SCHEDULE_TYPE", "START_DATE",      "REPEAT_INTERVAL",  "END_DATE",
                                  "DURATION",      "WINDOW_PRIORITY", "NEXT_START_DATE",  "LAST_START_DATE",
                                  "ENABLED",       "ACTIVE",          "MANUAL_OPEN_TIME", "MANUAL_DURATION",
                                  "COMMENTS"};
    // The first row of a kind starts at 0, so no version is left without a text. For the step list
    // the rows start at 0, 11020000 and 11020002: version 11020001 gets the middle text, and
    // 11020002 already gets the last one. A new boundary goes in as a further row between its
    // neighbours of the same kind.
    return {
        {sqlSelListJob, 0,
         Query("OWNER", QStringList{"JOB_NAME", "'REGULAR' AS JOB_STYLE"} + jobListTail,
               {"FROM   ALL_SCHEDULER_JOBS", owner})},
        {sqlSelListJob, 11020000,
         Query("OWNER", QStringList{"JOB_NAME", "JOB_STYLE"} + jobListTail,
               {"FROM   ALL_SCHEDULER_JOBS", owner})},
        {sqlSelListJobCls, 0,
         Query("'SYS'     AS OWNER", jobClassItems, {"FROM   ALL_SCHEDULER_JOB_CLASSES"})},
        {sqlSelListJobCls, 12010002,
         Query("OWNER", jobClassItems, {"FROM   ALL_SCHEDULER_JOB_CLASSES", owner})},
        {sqlSelListCredentials, 0,
         Query("TASC.OWNER",
               {"TASC.CREDENTIAL_NAME", "TASC.USERNAME", "TASC.DATABASE_ROLE", "TASC.WINDOWS_DOMAIN",
                "'FALSE'   AS ENABLED", "TASC.COMMENTS"},
               {"FROM   ALL_SCHEDULER_CREDENTIALS     TASC", "WHERE  OWNER             = :OWNER"})},
        {sqlSelListCredentials, 12010002,
         Query("TAC.OWNER",
               {"TAC.CREDENTIAL_NAME", "TAC.USERNAME", "TASC.DATABASE_ROLE", "TAC.WINDOWS_DOMAIN",
                "TAC.ENABLED", "TAC.COMMENTS"},
               {"FROM   ALL_CREDENTIALS               TAC", "LEFT JOIN ALL_SCHEDULER_CREDENTIALS  TASC",
                " ON  TAC.OWNER           = TASC.OWNER", " AND TAC.CREDENTIAL_NAME = TASC.CREDENTIAL_NAME",
                "WHERE  TAC.OWNER         = :OWNER"})},
        {sqlSelListStep, 0,
         Query(kStepItemsHead,
               stepItems("'' AS CREDENTIAL_OWNER", "'' AS CREDENTIAL_NAME", "'' AS DESTINATION",
                         "'' AS PAUSE_BEFORE", "'' AS RESTART_ON_FAILURE"),
               stepClauses)},
        {sqlSelListStep, 11020000,
         Query(kStepItemsHead,
               stepItems("CREDENTIAL_OWNER", "CREDENTIAL_NAME", "DESTINATION", "'FALSE' AS PAUSE_BEFORE",
                         "RESTART_ON_FAILURE"),
               stepClauses)},
        {sqlSelListStep, 11020002,
         Query(kStepItemsHead,
               stepItems("CREDENTIAL_OWNER", "CREDENTIAL_NAME", "DESTINATION", "PAUSE_BEFORE",
                         "RESTART_ON_FAILURE"),
               stepClauses)},
        {sqlSelListJobRunning, 0,
         Query("OWNER", running("'FALSE' AS PAUSE_BEFORE", "'' AS RESTART_ON_FAILURE"),
               {"FROM   ALL_SCHEDULER_RUNNING_CHAINS"})},
        {sqlSelListJobRunning, 11020000,
         Query("OWNER", running("'FALSE' AS PAUSE_BEFORE", "RESTART_ON_FAILURE"),
               {"FROM   ALL_SCHEDULER_RUNNING_CHAINS"})},
        {sqlSelListJobRunning, 11020002,
         Query("OWNER", running("PAUSE_BEFORE", "RESTART_ON_FAILURE"),
               {"FROM   ALL_SCHEDULER_RUNNING_CHAINS"})},
        {sqlSelListJobLog, 0,
         Query("l.OWNER", jobLog("'' AS CREDENTIAL_NAME", "'' AS DESTINATION"), jobLogClauses)},
        {sqlSelListJobLog, 11020000,
         Query("l.OWNER", jobLog("l.CREDENTIAL_NAME", "l.DESTINATION"), jobLogClauses)},
        {sqlSelJob, 0,
         Query("OWNER", job("'REGULAR' AS JOB_STYLE", "'' AS FILE_WATCHER_OWNER", "'' AS FILE_WATCHER_NAME"),
               jobClauses)},
        {sqlSelJob, 11020000,
         Query("OWNER", job("JOB_STYLE", "FILE_WATCHER_OWNER", "FILE_WATCHER_NAME"), jobClauses)},
        // The agent's owner is read where Oracle has it.
        {sqlSelDBConnect, 0, Query("TDES.OWNER", dbConnect("''       AS AGENT_OWNER"), dbConnectClauses)},
        {sqlSelDBConnect, 12010002,
         Query("TDES.OWNER", dbConnect("NVL(TEX.OWNER, '')  AS AGENT_OWNER"), dbConnectClauses)},
        {sqlSelJobCls, 0,
         Query("'SYS'     AS OWNER", jobClassItems,
               {"FROM   ALL_SCHEDULER_JOB_CLASSES", "WHERE  JOB_CLASS_NAME  = :NAME"})},
        {sqlSelJobCls, 12010002,
         Query("OWNER", jobClassItems,
               {"FROM   ALL_SCHEDULER_JOB_CLASSES", "WHERE  OWNER           = :OWNER",
                "AND    JOB_CLASS_NAME  = :NAME"})},
        {sqlSelCredentials, 0,
         Query("OWNER",
               {"CREDENTIAL_NAME", "USERNAME", "DATABASE_ROLE", "WINDOWS_DOMAIN", "NULL", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_CREDENTIALS", "WHERE  OWNER                 = :OWNER",
                "AND    CREDENTIAL_NAME       = :NAME"})},
        // Joined outer as the list is, so a credential the scheduler view lacks still loads.
        {sqlSelCredentials, 12010002,
         Query("TCRE.OWNER",
               {"TCRE.CREDENTIAL_NAME", "TCRE.USERNAME", "TSCHCRE.DATABASE_ROLE", "TCRE.WINDOWS_DOMAIN",
                "TCRE.ENABLED", "TCRE.COMMENTS"},
               {"FROM   ALL_CREDENTIALS           TCRE", "LEFT JOIN ALL_SCHEDULER_CREDENTIALS   TSCHCRE",
                " ON  TCRE.OWNER              = TSCHCRE.OWNER",
                " AND TCRE.CREDENTIAL_NAME    = TSCHCRE.CREDENTIAL_NAME",
                "WHERE  TCRE.OWNER            = :OWNER", "AND    TCRE.CREDENTIAL_NAME  = :NAME"})},
        {sqlSelChainStep, 0,
         Query("OWNER",
               oneStepItems("'' AS CREDENTIAL_OWNER", "'' AS CREDENTIAL_NAME", "'' AS DESTINATION",
                            "'' AS PAUSE_BEFORE", "'' AS RESTART_ON_FAILURE"),
               oneStepClauses)},
        {sqlSelChainStep, 11020000,
         Query("OWNER",
               oneStepItems("CREDENTIAL_OWNER", "CREDENTIAL_NAME", "DESTINATION", "'FALSE' AS PAUSE_BEFORE",
                            "RESTART_ON_FAILURE"),
               oneStepClauses)},
        {sqlSelChainStep, 11020002,
         Query("OWNER",
               oneStepItems("CREDENTIAL_OWNER", "CREDENTIAL_NAME", "DESTINATION", "PAUSE_BEFORE",
                            "RESTART_ON_FAILURE"),
               oneStepClauses)},
        {sqlSelExternalDests, 0, Query("NULL  AS OWNER", extItems, {"FROM   ALL_SCHEDULER_EXTERNAL_DESTS"})},
        {sqlSelExternalDests, 12010002, Query("OWNER", extItems, {"FROM   ALL_SCHEDULER_EXTERNAL_DESTS"})},
        {sqlSelWindows, 0, Query("NULL  AS OWNER", windowItems, {"FROM   ALL_SCHEDULER_WINDOWS"})},
        {sqlSelWindows, 12010002, Query("OWNER", windowItems, {"FROM   ALL_SCHEDULER_WINDOWS"})},
    };
}

// The queries that are the same in every version.
QList<QPair<TJobSQLType, QString>> FixedCases()
{
    // Shared by the program query and its argument query, which both look up PROGRAM_NAME. The
    // argument query adds its ORDER BY after these conditions, as SQL requires.
    const QStringList nameClauses{"WHERE  OWNER         = :OWNER", "AND    PROGRAM_NAME  = :NAME"};
    // Query writes the item separator only in the select list. Where a sort has several columns,
    // as for the job arguments, the further ones are therefore appended after the call. The group
    // list is written out whole, because its nested select uses a wider spacing that Query doesn't
    // produce. The split "ORDER", "BY     ..." gives the single blank between the two words.
    return {
        {sqlSelListProgram, Query("OWNER",
                                  {"PROGRAM_NAME", "PROGRAM_TYPE", "PROGRAM_ACTION", "NUMBER_OF_ARGUMENTS",
                                   "ENABLED", "COMMENTS"},
                                  {"FROM   ALL_SCHEDULER_PROGRAMS", "WHERE  OWNER = :OWNER"})},
        {sqlSelListSchedule,
         Query("OWNER",
               {"SCHEDULE_NAME", "SCHEDULE_TYPE", "START_DATE", "REPEAT_INTERVAL", "END_DATE", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_SCHEDULES", "WHERE  OWNER = :OWNER"})},
        {sqlSelListFileWatcher, Query("OWNER",
                                      {"FILE_WATCHER_NAME", "DIRECTORY_PATH", "FILE_NAME", "CREDENTIAL_OWNER",
                                       "CREDENTIAL_NAME", "DESTINATION_OWNER", "DESTINATION", "MIN_FILE_SIZE",
                                       "STEADY_STATE_DURATION", "ENABLED", "COMMENTS"},
                                      {"FROM   ALL_SCHEDULER_FILE_WATCHERS", "WHERE  OWNER = :OWNER"})},
        {sqlSelListDBConnect,
         Query("OWNER", {"DESTINATION_NAME", "CONNECT_INFO", "AGENT", "ENABLED", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_DB_DESTS", "WHERE  OWNER = :OWNER"})},
        {sqlSelListGroup,
         Q(" SELECT TASG.OWNER,       TASG.GROUP_NAME,       TASG.GROUP_TYPE,       TASGM.MEMBER_NAME,       "
           "TASG.ENABLED,       TASG.COMMENTS FROM   ALL_SCHEDULER_GROUPS  TASG LEFT JOIN (  SELECT  OWNER,"
           "         GROUP_NAME,         LISTAGG(MEMBER_NAME, ',') WITHIN GROUP (ORDER BY NULL) AS "
           "MEMBER_NAME  "
           "FROM    ALL_SCHEDULER_GROUP_MEMBERS  GROUP  BY      OWNER,         GROUP_NAME )  TASGM  ON  "
           "TASG.OWNER      = TASGM.OWNER  AND TASG.GROUP_NAME = TASGM.GROUP_NAME WHERE  TASG.OWNER    = "
           ":OWNER")},
        {sqlSelListChain, Query("OWNER",
                                {"CHAIN_NAME", "NUMBER_OF_RULES", "NUMBER_OF_STEPS", "EVALUATION_INTERVAL",
                                 "USER_RULE_SET", "RULE_SET_OWNER", "RULE_SET_NAME", "ENABLED", "COMMENTS"},
                                {"FROM   ALL_SCHEDULER_CHAINS", "WHERE  OWNER = :OWNER"})},
        {sqlSelListRule, Query("OWNER", {"RULE_NAME", "CONDITION", "ACTION", "COMMENTS"},
                               {"FROM   ALL_SCHEDULER_CHAIN_RULES", "WHERE  OWNER      = :OWNER",
                                "AND    CHAIN_NAME = :CHAIN_NAME"})},
        {sqlSelJobArg,
         Query("TJOB.OWNER",
               {"TJOB.JOB_NAME", "TJOB.PROGRAM_OWNER", "TJOB.PROGRAM_NAME", "TJOB.JOB_TYPE",
                "TJOB.JOB_ACTION", "TJOBARG.ARGUMENT_NAME", "TJOBARG.ARGUMENT_POSITION",
                "TJOBARG.ARGUMENT_TYPE", "TJOBARG.VALUE", "TPRGARG.ARGUMENT_NAME",
                "TPRGARG.ARGUMENT_POSITION", "TPRGARG.ARGUMENT_TYPE", "TPRGARG.DEFAULT_VALUE"},
               {"FROM   ALL_SCHEDULER_JOBS              TJOB",
                "LEFT JOIN ALL_SCHEDULER_JOB_ARGS       TJOBARG",
                " ON  TJOB.OWNER                = TJOBARG.OWNER",
                " AND TJOB.JOB_NAME             = TJOBARG.JOB_NAME",
                "LEFT JOIN ALL_SCHEDULER_PROGRAM_ARGS   TPRGARG",
                " ON  TJOB.PROGRAM_OWNER        = TPRGARG.OWNER",
                " AND TJOB.PROGRAM_NAME         = TPRGARG.PROGRAM_NAME",
                " AND TJOBARG.ARGUMENT_POSITION = TPRGARG.ARGUMENT_POSITION",
                "WHERE  TJOB.OWNER              = :OWNER", "AND    TJOB.JOB_NAME           = :NAME", "ORDER",
                "BY     TJOB.JOB_NAME"}) +
             QStringLiteral(",       TJOBARG.ARGUMENT_POSITION,       TPRGARG.ARGUMENT_POSITION")},
        {sqlSelProgram, Query("OWNER",
                              {"PROGRAM_NAME", "PROGRAM_TYPE", "PROGRAM_ACTION", "NUMBER_OF_ARGUMENTS",
                               "ENABLED", "COMMENTS"},
                              QStringList{"FROM   ALL_SCHEDULER_PROGRAMS"} + nameClauses)},
        {sqlSelProgramArg,
         Query("OWNER",
               {"PROGRAM_NAME", "ARGUMENT_NAME", "ARGUMENT_POSITION", "ARGUMENT_TYPE", "DEFAULT_VALUE"},
               QStringList{"FROM   ALL_SCHEDULER_PROGRAM_ARGS"} + nameClauses +
                   QStringList{"ORDER", "BY     ARGUMENT_POSITION"})},
        {sqlSelSchedule, Query("OWNER",
                               {"SCHEDULE_NAME", "SCHEDULE_TYPE", "START_DATE", "REPEAT_INTERVAL",
                                "EVENT_QUEUE_OWNER", "EVENT_QUEUE_NAME", "EVENT_QUEUE_AGENT",
                                "EVENT_CONDITION", "FILE_WATCHER_OWNER", "FILE_WATCHER_NAME", "END_DATE",
                                "COMMENTS", "TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')",
                                "TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')"},
                               {"FROM   ALL_SCHEDULER_SCHEDULES", "WHERE  OWNER         = :OWNER",
                                "AND    SCHEDULE_NAME = :NAME"})},
        {sqlSelFileWatcher, Query("OWNER",
                                  {"FILE_WATCHER_NAME", "ENABLED", "DESTINATION_OWNER", "DESTINATION",
                                   "DIRECTORY_PATH", "FILE_NAME", "CREDENTIAL_OWNER", "CREDENTIAL_NAME",
                                   "MIN_FILE_SIZE", "STEADY_STATE_DURATION", "COMMENTS"},
                                  {"FROM   ALL_SCHEDULER_FILE_WATCHERS", "WHERE  OWNER             = :OWNER",
                                   "AND    FILE_WATCHER_NAME = :NAME"})},
        {sqlSelGroup,
         Query("OWNER", {"GROUP_NAME", "GROUP_TYPE", "ENABLED", "NUMBER_OF_MEMBERS", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_GROUPS", "WHERE  OWNER       = :OWNER", "AND    GROUP_NAME  = :NAME"})},
        {sqlSelGroupMember, Query("OWNER", {"GROUP_NAME", "MEMBER_NAME"},
                                  {"FROM   ALL_SCHEDULER_GROUP_MEMBERS", "WHERE  OWNER       = :OWNER",
                                   "AND    GROUP_NAME  = :NAME"})},
        {sqlSelChain,
         Query("OWNER", {"CHAIN_NAME", "EVALUATION_INTERVAL", "COMMENTS", "ENABLED"},
               {"FROM   ALL_SCHEDULER_CHAINS", "WHERE  OWNER      = :OWNER", "AND    CHAIN_NAME = :NAME"})},
        {sqlSelChainHistory, Query("OWNER",
                                   {"JOB_NAME", "JOB_SUBNAME", "CHAIN_OWNER", "CHAIN_NAME", "STEP_NAME",
                                    "STATE", "ERROR_CODE", "START_DATE", "END_DATE", "DURATION", "PAUSE",
                                    "PAUSE_BEFORE", "SKIP", "RESTART_ON_RECOVERY", "RESTART_ON_FAILURE"},
                                   {"FROM   ALL_SCHEDULER_RUNNING_CHAINS", "WHERE  CHAIN_OWNER = :OWNER",
                                    "AND    CHAIN_NAME  = :NAME"})},
        {sqlSelChainRule,
         Query("RULE_OWNER", {"RULE_NAME", "OWNER", "CHAIN_NAME", "CONDITION", "ACTION", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_CHAIN_RULES", "WHERE  OWNER      = :OWNER",
                "AND    CHAIN_NAME = :CHAIN_NAME", "AND    RULE_NAME  = :RULE_NAME"})},
        {sqlSelDBDests,
         Query("OWNER", {"DESTINATION_NAME", "CONNECT_INFO", "AGENT", "ENABLED", "REFS_ENABLED", "COMMENTS"},
               {"FROM   ALL_SCHEDULER_DB_DESTS"})},
    };
}

// The select list of a query: the text between SELECT and the first clause, split at the
// item separator.
QStringList SelectItems(const QString& query)
{
    // The first " FROM " ends the select list, so a FROM in a nested select further on doesn't
    // matter, nor do the separators in an ORDER BY.
    const qsizetype from = query.indexOf(QStringLiteral(" FROM "));
    // Eight is the length of " SELECT ". In " SELECT OWNER,       A FROM   T" the FROM is found at
    // 22, so 14 characters are taken from position 8, and the split gives "OWNER" and "A".
    // Splitting at the full separator leaves commas inside expressions such as TO_CHAR or NVL
    // alone.
    return query.mid(8, from - 8).split(QStringLiteral(",       "));
}

// The text is spelled out here without Query. The other expectations mostly come from that helper,
// so this test ties its blanks and commas to a literal; a wrong separator in Query would show up
// here.
TEST(JobQuery, TheProgramListIsWrittenExactlyAsTheWindowsReadIt)
{
    EXPECT_EQ(S(Sel(sqlSelListProgram, kNewest)),
              " SELECT OWNER,       PROGRAM_NAME,       PROGRAM_TYPE,       PROGRAM_ACTION,       "
              "NUMBER_OF_ARGUMENTS,       ENABLED,       COMMENTS FROM   ALL_SCHEDULER_PROGRAMS WHERE  OWNER "
              "= :OWNER");
}

// Turns the table into half-open ranges and compares the texts for the sample versions that fall
// into each. A boundary is tested on both sides only if kVersions holds a version just below it
// and one at or above it, so a new boundary may need new samples there.
TEST(JobQuery, EveryVersionGetsTheTextOfItsRange)
{
    const QList<QueryCase> cases = VersionedCases();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QueryCase& c = cases[i];
        // The next row bounds this one only if it is of the same kind; otherwise the range stays
        // open. The bound is exclusive, hence the + 1: with 100000000 as the limit, 99999999 still
        // belongs to the last row. The step list row from 11020000 ends before 11020002.
        const int upTo =
            (i + 1 < cases.size() && cases[i + 1].kind == c.kind) ? cases[i + 1].fromVersion : 99999999 + 1;
        for (const int version : kVersions) {
            // The lower bound is inclusive and the upper one exclusive, so a version belongs to
            // one row of its kind and is never compared with two texts.
            if (version < c.fromVersion || version >= upTo)
                continue;
            // The same assertion runs for many pairs, so the kind and version are added to the
            // failure message; the two texts alone wouldn't show which version was asked for.
            SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", version " << version);
            EXPECT_EQ(S(Sel(c.kind, version)), S(c.expected));
        }
    }
}

// The counterpart to the range test: a kind listed in FixedCases must have no version branch. If a
// query gains one, its row moves to VersionedCases, split by range.
TEST(JobQuery, TheOtherQueriesAreTheSameInEveryVersion)
{
    for (const auto& [kind, expected] : FixedCases()) {
        for (const int version : kVersions) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", version " << version);
            EXPECT_EQ(S(Sel(kind, version)), S(expected));
        }
        // The highest version number the range test allows for is asked for as well, so that a
        // text can't change above the newest sample unnoticed.
        EXPECT_EQ(S(Sel(kind, 99999999)), S(expected));
    }
}

TEST(JobQuery, AVersionKeepsTheColumnCountAndOrderOfEveryQuery)
{
    // Walks the enumeration by number, so the kinds must be numbered without gaps between these
    // two. A new kind is covered by this loop only if it is placed between them.
    for (int kind = sqlSelListJob; kind <= sqlSelWindows; ++kind) {
        // The newest text serves as the pattern because it has the real columns in the places
        // where older texts carry constants.
        const QStringList newest = SelectItems(Sel(TJobSQLType(kind), kNewest));
        for (const int version : kVersions) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << ", version " << version);
            const QStringList items = SelectItems(Sel(TJobSQLType(kind), version));
            // This has to be an ASSERT: it leaves the test on a mismatch, whereas the loop below
            // would otherwise index past the end of the shorter list.
            ASSERT_EQ(items.size(), newest.size());
            for (qsizetype i = 0; i < items.size(); ++i) {
                // A stand-in reads "<value> AS <column>" or names its column likewise.
                const QString& item = items[i];
                // Drops the table alias, so "TAC.ENABLED" becomes "ENABLED" and matches the older
                // "'FALSE'   AS ENABLED". An item without a dot stays whole.
                const QString column = newest[i].section(QLatin1Char('.'), -1);
                // Needed where the newest item is itself an expression. "NVL(TEX.OWNER, '')  AS
                // AGENT_OWNER" gives "AGENT_OWNER", which the older "''       AS AGENT_OWNER" ends
                // with; the cut at the last dot would give no usable name there.
                const QString alias = newest[i].section(QStringLiteral(" AS "), -1);
                EXPECT_TRUE(item == newest[i] || item.endsWith(QStringLiteral("AS ") + column) ||
                            item.endsWith(QStringLiteral("AS ") + alias) ||
                            item.section(QLatin1Char('.'), -1) == column || item == QLatin1String("NULL"))
                    << S(item) << " for " << S(newest[i]);
            }
        }
    }
}

// Samples the step list directly at its boundaries, independently of the versions in kVersions and
// of the table above.
TEST(JobQuery, TheChainStepListHasThreeTextsOfFourteenItems)
{
    // The last number below the first boundary. Together with 11020000 it shows that the change
    // happens at that very number.
    const QString below = Sel(sqlSelListStep, 11019999);
    const QString v1120 = Sel(sqlSelListStep, 11020000);
    // The last number before PAUSE_BEFORE is read as a real column. It must still give the same
    // text as 11020000, which the EXPECT_EQ below checks.
    const QString v11201 = Sel(sqlSelListStep, 11020001);
    const QString v11202 = Sel(sqlSelListStep, 11020002);
    EXPECT_NE(below, v1120);
    EXPECT_NE(v1120, v11202);
    EXPECT_NE(below, v11202);
    EXPECT_EQ(v1120, v11201);
    // The text for 11020001 is left out, since it has just been found equal to the one for
    // 11020000.
    for (const QString& text : {below, v1120, v11202})
        EXPECT_EQ(SelectItems(text).size(), 14);
}

// The caller must bind exactly the variables a text contains, so the flag has to decide whether
// :PRCNAME occurs at all. In ALL_PROCEDURES a standalone procedure is named by OBJECT_NAME and has
// no PROCEDURE_NAME, so the extra condition would find nothing for it.
TEST(JobQuery, TheProcedureNameIsBoundOnlyForAPackage)
{
    for (const int version : kVersions) {
        EXPECT_FALSE(Sel(sqlSelJobArgDetail, version).contains(QStringLiteral(":PRCNAME")));
        EXPECT_TRUE(Sel(sqlSelJobArgDetail, version, true).contains(QStringLiteral(":PRCNAME")));
    }
    // This kind is in neither table of expected texts, because its text depends on the package
    // flag; the full text is therefore checked here. The condition POSITION > 0 leaves out the
    // return value of a function, which Oracle lists at position 0.
    EXPECT_EQ(
        S(Sel(sqlSelJobArgDetail, kNewest, true)),
        " SELECT TPRC.OWNER,       TPRC.OBJECT_NAME,       TPRC.PROCEDURE_NAME,       TARG.ARGUMENT_NAME,    "
        "   "
        "TARG.POSITION,       TARG.DATA_TYPE FROM   ALL_PROCEDURES                  TPRC INNER JOIN "
        "ALL_ARGUMENTS                TARG  ON  TPRC.OWNER                = TARG.OWNER  AND TPRC.OBJECT_ID   "
        "   "
        "      = TARG.OBJECT_ID  AND TPRC.SUBPROGRAM_ID        = TARG.SUBPROGRAM_ID WHERE  TARG.POSITION     "
        "   "
        "   > 0 AND    TPRC.OWNER              = :OWNER AND    TPRC.OBJECT_NAME        = :NAME AND    "
        "TPRC.PROCEDURE_NAME     = :PRCNAME ORDER BY     TPRC.OBJECT_NAME,       TPRC.PROCEDURE_NAME,       "
        "TARG.POSITION");
    // The two texts may differ in this one condition and nothing else. The blank before AND is
    // removed along with it, so ":NAME" and "ORDER" are again separated by one blank.
    // PROCEDURE_NAME itself stays in the select list and in the sort.
    EXPECT_EQ(S(Sel(sqlSelJobArgDetail, kNewest, false)),
              S(Sel(sqlSelJobArgDetail, kNewest, true)
                    .remove(QStringLiteral(" AND    TPRC.PROCEDURE_NAME     = :PRCNAME"))));
}

// Below 12010002 the owner is the constant 'SYS', so there is nothing to filter by and nothing to
// bind.
TEST(JobQuery, TheJobClassListOfOldVersionsNeedsNoOwner)
{
    // A colon would mark a bind variable, so its absence means that the caller has no value to
    // supply. 12010001 is the last number before the boundary.
    EXPECT_FALSE(Sel(sqlSelListJobCls, 12010001).contains(QLatin1Char(':')));
    EXPECT_FALSE(Sel(sqlSelListJobCls, 12010001).contains(QStringLiteral("WHERE")));
    // From the boundary on the condition closes the text, and the caller has to supply :OWNER.
    EXPECT_TRUE(Sel(sqlSelListJobCls, 12010002).endsWith(QStringLiteral("WHERE  OWNER = :OWNER")));
}

// Checks the outer form of the texts for all kinds, including the one that is in neither table.
// SelectItems depends on this form too, since it cuts off a fixed " SELECT ".
TEST(JobQuery, EveryQueryIsOneLineBeginningWithABlank)
{
    for (int kind = sqlSelListJob; kind <= sqlSelWindows; ++kind) {
        for (const int version : kVersions) {
            const QString text = Sel(TJobSQLType(kind), version);
            SCOPED_TRACE(S(text));
            EXPECT_TRUE(text.startsWith(QStringLiteral(" SELECT ")));
            EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));
            // The semicolon is a terminator for interactive clients and not part of the statement.
            // It would also stand in the way of conditions appended at the end.
            EXPECT_FALSE(text.endsWith(QLatin1Char(';')));
        }
    }
    // The caller appends its own conditions to these two.
    for (const TJobSQLType kind : {sqlSelListJobLog, sqlSelListJobRunning})
        EXPECT_FALSE(Sel(kind, kNewest).contains(QStringLiteral("WHERE")));
}

TEST(JobQuery, LoadedDatesComeInOneFixedFormatThatTheirExpressionReadsBack)
{
    // Whatever the session's date format: the text of TO_CHAR with the mask goes whole into
    // an expression with the same mask.
    for (const TJobSQLType kind : {sqlSelJob, sqlSelSchedule}) {
        // Taking the last two places from the back keeps the check independent of how many columns
        // come before them, which differs between the job and the schedule.
        const QStringList items = SelectItems(Sel(kind, kNewest));
        EXPECT_EQ(S(items.at(items.size() - 2)), "TO_CHAR(START_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')");
        EXPECT_EQ(S(items.last()), "TO_CHAR(END_DATE, 'YYYY-MM-DD HH24:MI:SS TZR')");
    }
    // The text goes into the expression unchanged, time zone included, and the mask is the one
    // TO_CHAR uses in the queries. A loaded date can thus be written back without depending on a
    // session setting.
    EXPECT_EQ(S(SchedulerDateExpression(QStringLiteral("2026-04-02 02:00:00 +09:00"))),
              "TO_TIMESTAMP_TZ('2026-04-02 02:00:00 +09:00','YYYY-MM-DD HH24:MI:SS TZR')");
    // Only the quoting matters here, not whether the text is a date. The single quote is doubled,
    // "it's" becoming "it''s"; undoubled it would end the SQL literal early and leave the rest of
    // the text as SQL.
    EXPECT_EQ(S(SchedulerDateExpression(QStringLiteral("2026-04-02 02:00:00 it's"))),
              "TO_TIMESTAMP_TZ('2026-04-02 02:00:00 it''s','YYYY-MM-DD HH24:MI:SS TZR')");
}

TEST(JobQuery, TheQueriesNameNoObjectAndIgnoreTheStructure)
{
    // Names reach a query only through its bind variables.
    TJobStructure job = OneJob(QStringLiteral("BATCH"), QStringLiteral("it's"));
    // This option lives outside the test, so it is set explicitly and the result doesn't depend on
    // what ran before.
    AppOption.UseLowerName = false;
    // Compares a structure with names filled in against the empty one that Sel uses. A name pasted
    // into a text would make the two differ. The package flag has to be equal on both sides,
    // because it does change the argument detail query.
    for (int kind = sqlSelListJob; kind <= sqlSelWindows; ++kind)
        EXPECT_EQ(S(GetJobSQL(TJobSQLType(kind), job, kNewest)), S(Sel(TJobSQLType(kind), kNewest)));
}

} // namespace
