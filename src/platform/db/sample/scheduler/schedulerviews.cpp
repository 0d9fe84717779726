// Dictionary views of the scheduler: ALL_, DBA_ and USER_SCHEDULER_* over the scheduler
// catalog. No view shows a credential's password.

#include "platform/db/sample/scheduler/schedulerviews.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/instance/sampleinstanceregistry.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"

#include <QByteArray>

#include <sqlite3.h>

#include <deque>

namespace sample::scheduler {

using dictionary::AddFamily;
using dictionary::AddView;
using dictionary::Family;

namespace {

// View bodies are built once; the families keep pointers to their text.
const char* keep(const QString& text)
{
    static std::deque<QByteArray> texts;
    texts.push_back(text.toUtf8());
    return texts.back().constData();
}

// Objects of one type joined with their attributes (alias A).
QString objects(const char* type, const QStringList& attributes)
{
    return QStringLiteral("\"SYS$OBJ\" O LEFT JOIN (%1) A ON A.OBJ_ID = O.OBJ_ID WHERE O.TYPE = '%2'")
        .arg(PivotSql(attributes), QLatin1String(type));
}

// Sub-rows of objects of one type (alias S, SUBNAME the sub-row's name).
QString subRows(const char* type, const char* prefix, const QStringList& attributes)
{
    return QStringLiteral("\"SYS$OBJ\" O JOIN (%1) S ON S.OBJ_ID = O.OBJ_ID WHERE O.TYPE = '%2'")
        .arg(PivotSql(attributes, QString::fromLatin1(prefix)), QLatin1String(type));
}

const char* scheduleType =
    "CASE WHEN A.SCHEDULE_NAME IS NOT NULL THEN 'NAMED' WHEN A.EVENT_SPEC IS NOT NULL THEN 'EVENT' "
    "WHEN A.REPEAT_INTERVAL IS NOT NULL AND upper(ltrim(A.REPEAT_INTERVAL)) LIKE 'FREQ%' THEN 'CALENDAR' "
    "WHEN A.REPEAT_INTERVAL IS NOT NULL THEN 'PLSQL' WHEN A.START_DATE IS NOT NULL THEN 'ONCE' ELSE "
    "'IMMEDIATE' END";

// A job whose run's program died is back on its schedule (as the next scheduler call writes it).
const char* jobState =
    "CASE WHEN A.STATE = 'RUNNING' AND EXISTS (SELECT 1 FROM \"SYS$SCHEDRUN\" D WHERE D.OBJ_ID = O.OBJ_ID "
    "AND "
    "D.SUB = '') AND NOT EXISTS (SELECT 1 FROM \"SYS$SCHEDRUN\" L WHERE L.OBJ_ID = O.OBJ_ID AND L.SUB = '' "
    "AND ora_job_run_live(L.SESSION_ID, L.OBJ_ID)) THEN CASE WHEN A.ENABLED <> 'TRUE' THEN 'DISABLED' WHEN "
    "A.NEXT_RUN_DATE IS NULL THEN 'COMPLETED' ELSE 'SCHEDULED' END ELSE A.STATE END";

void runLive(sqlite3_context* context, int, sqlite3_value** argv)
{
    auto* database = static_cast<SampleDatabase*>(sqlite3_user_data(context));
    sqlite3_result_int(context,
                       sqlite3_value_type(argv[0]) == SQLITE_NULL ||
                           database->registry().runLive(static_cast<int>(sqlite3_value_int64(argv[0])),
                                                        sqlite3_value_int64(argv[1])));
}

} // namespace

void RegisterSchedulerFunctions(sqlite3* db, SampleDatabase& database)
{
    sqlite3_create_function_v2(db, "ora_job_run_live", 2, SQLITE_UTF8, &database, runLive, nullptr, nullptr,
                               nullptr);
}

void RegisterSchedulerViews(DictionaryRegistry& registry)
{
    // Holders of CREATE ANY JOB see every scheduler object in the ALL_ views.
    const auto addFamily = [&registry](Family family) {
        family.anyPrivilege = "CREATE ANY JOB";
        AddFamily(registry, family);
    };
    const QStringList jobAttributes = {QStringLiteral("JOB_STYLE"),
                                       QStringLiteral("PROGRAM_OWNER"),
                                       QStringLiteral("PROGRAM_NAME"),
                                       QStringLiteral("JOB_TYPE"),
                                       QStringLiteral("JOB_ACTION"),
                                       QStringLiteral("NUMBER_OF_ARGUMENTS"),
                                       QStringLiteral("SCHEDULE_OWNER"),
                                       QStringLiteral("SCHEDULE_NAME"),
                                       QStringLiteral("START_DATE"),
                                       QStringLiteral("REPEAT_INTERVAL"),
                                       QStringLiteral("EVENT_SPEC"),
                                       QStringLiteral("EVENT_CONDITION"),
                                       QStringLiteral("END_DATE"),
                                       QStringLiteral("JOB_CLASS"),
                                       QStringLiteral("ENABLED"),
                                       QStringLiteral("AUTO_DROP"),
                                       QStringLiteral("STATE"),
                                       QStringLiteral("RUN_COUNT"),
                                       QStringLiteral("FAILURE_COUNT"),
                                       QStringLiteral("LAST_START_DATE"),
                                       QStringLiteral("LAST_RUN_DURATION"),
                                       QStringLiteral("NEXT_RUN_DATE"),
                                       QStringLiteral("LOGGING_LEVEL"),
                                       QStringLiteral("COMMENTS"),
                                       QStringLiteral("CREDENTIAL_NAME"),
                                       QStringLiteral("DESTINATION_NAME"),
                                       QStringLiteral("MAX_RUNS"),
                                       QStringLiteral("MAX_FAILURES"),
                                       QStringLiteral("JOB_PRIORITY"),
                                       QStringLiteral("RESTARTABLE")};
    addFamily(
        {"SCHEDULER_JOBS",
         "OWNER V128, JOB_NAME V128, JOB_SUBNAME V128, JOB_STYLE V11 11.2, JOB_CREATOR V128, PROGRAM_OWNER "
         "V4000,"
         "PROGRAM_NAME V4000, JOB_TYPE V16, JOB_ACTION V4000, NUMBER_OF_ARGUMENTS N, SCHEDULE_OWNER V4000,"
         "SCHEDULE_NAME V4000, SCHEDULE_TYPE V12, START_DATE Z, REPEAT_INTERVAL V4000, EVENT_QUEUE_OWNER "
         "V128,"
         "EVENT_QUEUE_NAME V128, EVENT_QUEUE_AGENT V523, EVENT_CONDITION V4000, EVENT_RULE V261,"
         "FILE_WATCHER_OWNER V261 11.2, FILE_WATCHER_NAME V261 11.2, END_DATE Z, JOB_CLASS V128, ENABLED V5,"
         "AUTO_DROP V5, RESTARTABLE V5, STATE V15, JOB_PRIORITY N, RUN_COUNT N, MAX_RUNS N, FAILURE_COUNT N,"
         "MAX_FAILURES N, RETRY_COUNT N, LAST_START_DATE Z, LAST_RUN_DURATION I, NEXT_RUN_DATE Z,"
         "LOGGING_LEVEL V11, CREDENTIAL_OWNER V128 11.1, CREDENTIAL_NAME V128 11.1, DESTINATION_OWNER V128 "
         "11.2,"
         "DESTINATION V128 11.1, COMMENTS V240",
         "OWNER",
         keep(
             QStringLiteral(
                 "SELECT O.OWNER AS OWNER, O.NAME AS JOB_NAME, NULL AS JOB_SUBNAME, A.JOB_STYLE AS "
                 "JOB_STYLE, "
                 "O.OWNER AS JOB_CREATOR, A.PROGRAM_OWNER AS PROGRAM_OWNER, A.PROGRAM_NAME AS PROGRAM_NAME, "
                 "A.JOB_TYPE AS JOB_TYPE, A.JOB_ACTION AS JOB_ACTION, CAST(A.NUMBER_OF_ARGUMENTS AS INTEGER) "
                 "AS "
                 "NUMBER_OF_ARGUMENTS, A.SCHEDULE_OWNER AS SCHEDULE_OWNER, A.SCHEDULE_NAME AS SCHEDULE_NAME, "
                 "%1 AS SCHEDULE_TYPE, A.START_DATE AS START_DATE, A.REPEAT_INTERVAL AS REPEAT_INTERVAL, "
                 "NULL AS EVENT_QUEUE_OWNER, A.EVENT_SPEC AS EVENT_QUEUE_NAME, NULL AS EVENT_QUEUE_AGENT, "
                 "A.EVENT_CONDITION AS EVENT_CONDITION, NULL AS EVENT_RULE, NULL AS FILE_WATCHER_OWNER, "
                 "NULL AS FILE_WATCHER_NAME, A.END_DATE AS END_DATE, A.JOB_CLASS AS JOB_CLASS, A.ENABLED AS "
                 "ENABLED, A.AUTO_DROP AS AUTO_DROP, coalesce(A.RESTARTABLE, 'FALSE') AS RESTARTABLE, "
                 "%3 AS "
                 "STATE, CAST(coalesce(A.JOB_PRIORITY, 3) AS INTEGER) AS JOB_PRIORITY, CAST(A.RUN_COUNT AS "
                 "INTEGER) AS RUN_COUNT, CAST(A.MAX_RUNS AS INTEGER) AS MAX_RUNS, CAST(A.FAILURE_COUNT AS "
                 "INTEGER) "
                 "AS FAILURE_COUNT, CAST(A.MAX_FAILURES AS INTEGER) AS MAX_FAILURES, 0 AS RETRY_COUNT, "
                 "A.LAST_START_DATE AS LAST_START_DATE, A.LAST_RUN_DURATION AS LAST_RUN_DURATION, "
                 "A.NEXT_RUN_DATE AS NEXT_RUN_DATE, A.LOGGING_LEVEL AS LOGGING_LEVEL, CASE WHEN "
                 "A.CREDENTIAL_NAME IS NOT NULL THEN O.OWNER END AS CREDENTIAL_OWNER, A.CREDENTIAL_NAME AS "
                 "CREDENTIAL_NAME, NULL AS DESTINATION_OWNER, A.DESTINATION_NAME AS DESTINATION, A.COMMENTS "
                 "AS "
                 "COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %2")
                 .arg(QLatin1String(scheduleType), objects("JOB", jobAttributes), QLatin1String(jobState))),
         "$OBJ", "10.1"});

    addFamily(
        {"SCHEDULER_JOB_ARGS",
         "OWNER V128, JOB_NAME V128, ARGUMENT_NAME V128, ARGUMENT_POSITION N, ARGUMENT_TYPE V257, "
         "VALUE V4000, OUT_ARGUMENT V5",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS JOB_NAME, G.NAME AS ARGUMENT_NAME, G.POSITION AS ARGUMENT_POSITION,
  G.TYPE AS ARGUMENT_TYPE, G.VALUE AS VALUE, 'FALSE' AS OUT_ARGUMENT, O.OBJ_ID AS "$OBJ"
  FROM "SYS$SCHEDARG" G JOIN "SYS$OBJ" O ON O.OBJ_ID = G.OBJ_ID AND O.TYPE = 'JOB' WHERE G.HAS_VALUE = 1)",
         "$OBJ", "10.1"});

    addFamily(
        {"SCHEDULER_PROGRAMS",
         "OWNER V128, PROGRAM_NAME V128, PROGRAM_TYPE V16, PROGRAM_ACTION V4000, NUMBER_OF_ARGUMENTS N, "
         "ENABLED V5, DETACHED V5, COMMENTS V240",
         "OWNER",
         keep(
             QStringLiteral(
                 "SELECT O.OWNER AS OWNER, O.NAME AS PROGRAM_NAME, A.PROGRAM_TYPE AS PROGRAM_TYPE, "
                 "A.PROGRAM_ACTION AS PROGRAM_ACTION, CAST(A.NUMBER_OF_ARGUMENTS AS INTEGER) AS "
                 "NUMBER_OF_ARGUMENTS, A.ENABLED AS ENABLED, A.DETACHED AS DETACHED, A.COMMENTS AS COMMENTS, "
                 "O.OBJ_ID AS \"$OBJ\" FROM %1")
                 .arg(objects("PROGRAM", {QStringLiteral("PROGRAM_TYPE"), QStringLiteral("PROGRAM_ACTION"),
                                          QStringLiteral("NUMBER_OF_ARGUMENTS"), QStringLiteral("ENABLED"),
                                          QStringLiteral("DETACHED"), QStringLiteral("COMMENTS")}))),
         "$OBJ", "10.1"});

    addFamily(
        {"SCHEDULER_PROGRAM_ARGS",
         "OWNER V128, PROGRAM_NAME V128, ARGUMENT_NAME V128, ARGUMENT_POSITION N, ARGUMENT_TYPE V257, "
         "METADATA_ATTRIBUTE V19, DEFAULT_VALUE V4000, OUT_ARGUMENT V5",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS PROGRAM_NAME, G.NAME AS ARGUMENT_NAME, G.POSITION AS ARGUMENT_POSITION,
  G.TYPE AS ARGUMENT_TYPE, NULL AS METADATA_ATTRIBUTE, G.DEFAULT_VALUE AS DEFAULT_VALUE, G.OUT_ARGUMENT AS OUT_ARGUMENT,
  O.OBJ_ID AS "$OBJ" FROM "SYS$SCHEDARG" G JOIN "SYS$OBJ" O ON O.OBJ_ID = G.OBJ_ID AND O.TYPE = 'PROGRAM')",
         "$OBJ", "10.1"});

    addFamily(
        {"SCHEDULER_SCHEDULES",
         "OWNER V128, SCHEDULE_NAME V128, SCHEDULE_TYPE V12, START_DATE Z, REPEAT_INTERVAL V4000, "
         "EVENT_QUEUE_OWNER V128, EVENT_QUEUE_NAME V128, EVENT_QUEUE_AGENT V128, EVENT_CONDITION V4000, "
         "FILE_WATCHER_OWNER V261, FILE_WATCHER_NAME V261, END_DATE Z, COMMENTS V240",
         "OWNER",
         keep(QStringLiteral(
                  "SELECT O.OWNER AS OWNER, O.NAME AS SCHEDULE_NAME, CASE WHEN A.EVENT_SPEC IS NOT NULL THEN "
                  "'EVENT' "
                  "WHEN upper(ltrim(A.REPEAT_INTERVAL)) LIKE 'FREQ%' THEN 'CALENDAR' WHEN A.REPEAT_INTERVAL "
                  "IS NOT "
                  "NULL THEN 'PLSQL' ELSE 'ONCE' END AS SCHEDULE_TYPE, A.START_DATE AS START_DATE, "
                  "A.REPEAT_INTERVAL AS REPEAT_INTERVAL, "
                  // The queue given as "owner.queue[, agent]" in its three parts.
                  "CASE WHEN instr(A.EVENT_SPEC, '.') > 0 THEN replace(substr(A.EVENT_SPEC, 1, "
                  "instr(A.EVENT_SPEC, '.') - 1), '\"', '') END AS EVENT_QUEUE_OWNER, "
                  "replace(trim(CASE WHEN instr(A.EVENT_SPEC, ',') > 0 THEN substr(A.EVENT_SPEC, "
                  "instr(A.EVENT_SPEC, '.') + 1, instr(A.EVENT_SPEC, ',') - instr(A.EVENT_SPEC, '.') - 1) "
                  "ELSE substr(A.EVENT_SPEC, instr(A.EVENT_SPEC, '.') + 1) END), '\"', '') AS "
                  "EVENT_QUEUE_NAME, "
                  "CASE WHEN instr(A.EVENT_SPEC, ',') > 0 THEN trim(substr(A.EVENT_SPEC, "
                  "instr(A.EVENT_SPEC, ',') + 1)) END AS EVENT_QUEUE_AGENT, "
                  "A.EVENT_CONDITION AS EVENT_CONDITION, NULL AS "
                  "FILE_WATCHER_OWNER, NULL AS FILE_WATCHER_NAME, A.END_DATE AS END_DATE, A.COMMENTS AS "
                  "COMMENTS, "
                  "O.OBJ_ID AS \"$OBJ\" FROM %1")
                  .arg(objects("SCHEDULE", {QStringLiteral("START_DATE"), QStringLiteral("REPEAT_INTERVAL"),
                                            QStringLiteral("EVENT_SPEC"), QStringLiteral("EVENT_CONDITION"),
                                            QStringLiteral("END_DATE"), QStringLiteral("COMMENTS")}))),
         "$OBJ", "10.1"});

    // Job classes and windows belong to SYS and every user sees them.
    const QString classes =
        QStringLiteral(
            "SELECT O.OWNER AS OWNER, O.NAME AS JOB_CLASS_NAME, A.RESOURCE_CONSUMER_GROUP AS "
            "RESOURCE_CONSUMER_GROUP, A.SERVICE AS SERVICE, A.LOGGING_LEVEL AS LOGGING_LEVEL, "
            "CAST(A.LOG_HISTORY AS INTEGER) AS LOG_HISTORY, A.COMMENTS AS COMMENTS FROM %1 UNION ALL "
            "SELECT 'SYS', 'DEFAULT_JOB_CLASS', NULL, NULL, 'RUNS', NULL, 'The default class for jobs' "
            "WHERE NOT EXISTS (SELECT 1 FROM \"SYS$OBJ\" WHERE TYPE = 'JOB CLASS' AND NAME = "
            "'DEFAULT_JOB_CLASS')")
            .arg(objects("JOB CLASS", {QStringLiteral("RESOURCE_CONSUMER_GROUP"), QStringLiteral("SERVICE"),
                                       QStringLiteral("LOGGING_LEVEL"), QStringLiteral("LOG_HISTORY"),
                                       QStringLiteral("COMMENTS")}));
    const char* classColumns =
        "OWNER V128 12.1.0.2, JOB_CLASS_NAME V128, RESOURCE_CONSUMER_GROUP V128, SERVICE V64, "
        "LOGGING_LEVEL V11, LOG_HISTORY N, COMMENTS V240";
    AddView(registry, "ALL_SCHEDULER_JOB_CLASSES", classColumns, classes, false, "10.1");
    AddView(registry, "DBA_SCHEDULER_JOB_CLASSES", classColumns, classes, true, "10.1");

    const QString windows =
        QStringLiteral(
            "SELECT O.OWNER AS OWNER, O.NAME AS WINDOW_NAME, A.RESOURCE_PLAN AS RESOURCE_PLAN, "
            "A.SCHEDULE_OWNER AS SCHEDULE_OWNER, A.SCHEDULE_NAME AS SCHEDULE_NAME, CASE WHEN A.SCHEDULE_NAME "
            "IS NOT "
            "NULL THEN 'NAMED' WHEN A.REPEAT_INTERVAL IS NOT NULL THEN 'CALENDAR' ELSE 'ONCE' END AS "
            "SCHEDULE_TYPE, A.START_DATE AS START_DATE, A.REPEAT_INTERVAL AS REPEAT_INTERVAL, "
            "A.END_DATE AS END_DATE, A.DURATION AS DURATION, coalesce(A.WINDOW_PRIORITY, 'LOW') AS "
            "WINDOW_PRIORITY, A.NEXT_START_DATE AS NEXT_START_DATE, NULL AS LAST_START_DATE, "
            "coalesce(A.ENABLED, "
            "'TRUE') AS ENABLED, 'FALSE' AS ACTIVE, NULL AS MANUAL_OPEN_TIME, NULL AS MANUAL_DURATION, "
            "A.COMMENTS AS COMMENTS FROM %1")
            .arg(objects("WINDOW", {QStringLiteral("RESOURCE_PLAN"), QStringLiteral("SCHEDULE_OWNER"),
                                    QStringLiteral("SCHEDULE_NAME"), QStringLiteral("NEXT_START_DATE"),
                                    QStringLiteral("REPEAT_INTERVAL"), QStringLiteral("START_DATE"),
                                    QStringLiteral("END_DATE"), QStringLiteral("DURATION"),
                                    QStringLiteral("WINDOW_PRIORITY"), QStringLiteral("ENABLED"),
                                    QStringLiteral("COMMENTS")}));
    const char* windowColumns =
        "OWNER V128 12.1.0.2, WINDOW_NAME V128, RESOURCE_PLAN V128, SCHEDULE_OWNER V4000, SCHEDULE_NAME "
        "V4000, "
        "SCHEDULE_TYPE V8, START_DATE Z, REPEAT_INTERVAL V4000, END_DATE Z, DURATION I, WINDOW_PRIORITY V4, "
        "NEXT_START_DATE Z, LAST_START_DATE Z, ENABLED V5, ACTIVE V5, MANUAL_OPEN_TIME Z, MANUAL_DURATION I, "
        "COMMENTS V240";
    AddView(registry, "ALL_SCHEDULER_WINDOWS", windowColumns, windows, false, "10.1");
    AddView(registry, "DBA_SCHEDULER_WINDOWS", windowColumns, windows, true, "10.1");
    const char* windowGroupColumns =
        "WINDOW_GROUP_NAME V128, ENABLED V5, NUMBER_OF_WINDOWS N, NEXT_START_DATE V4000, "
        "COMMENTS V240";
    const QString windowGroups =
        QStringLiteral(
            "SELECT O.NAME AS WINDOW_GROUP_NAME, 'TRUE' AS ENABLED, (SELECT COUNT(*) FROM "
            "\"SYS$SCHEDATTR\" M WHERE M.OBJ_ID = O.OBJ_ID AND substr(M.SUB, 1, 7) = 'MEMBER:' AND "
            "M.ATTR = 'MEMBER_NAME') AS NUMBER_OF_WINDOWS, NULL AS NEXT_START_DATE, A.COMMENTS AS "
            "COMMENTS FROM %1 AND A.GROUP_TYPE = 'WINDOW'")
            .arg(objects("SCHEDULER GROUP", {QStringLiteral("GROUP_TYPE"), QStringLiteral("COMMENTS")}));
    AddView(registry, "ALL_SCHEDULER_WINDOW_GROUPS", windowGroupColumns, windowGroups, false, "10.1");
    AddView(registry, "DBA_SCHEDULER_WINDOW_GROUPS", windowGroupColumns, windowGroups, true, "10.1");

    const QStringList credentialAttributes = {QStringLiteral("USERNAME"), QStringLiteral("DATABASE_ROLE"),
                                              QStringLiteral("WINDOWS_DOMAIN"), QStringLiteral("ENABLED"),
                                              QStringLiteral("COMMENTS")};
    addFamily(
        {"SCHEDULER_CREDENTIALS",
         "OWNER V128, CREDENTIAL_NAME V128, USERNAME V128, DATABASE_ROLE V30, WINDOWS_DOMAIN V30, "
         "COMMENTS V240",
         "OWNER",
         keep(QStringLiteral("SELECT O.OWNER AS OWNER, O.NAME AS CREDENTIAL_NAME, A.USERNAME AS USERNAME, "
                             "A.DATABASE_ROLE AS DATABASE_ROLE, A.WINDOWS_DOMAIN AS WINDOWS_DOMAIN, "
                             "A.COMMENTS AS COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %1")
                  .arg(objects("CREDENTIAL", credentialAttributes))),
         "$OBJ", "11.1"});
    addFamily(
        {"CREDENTIALS",
         "OWNER V128, CREDENTIAL_NAME V128, USERNAME V128, WINDOWS_DOMAIN V30, COMMENTS V4000, ENABLED V5",
         "OWNER",
         keep(QStringLiteral(
                  "SELECT O.OWNER AS OWNER, O.NAME AS CREDENTIAL_NAME, A.USERNAME AS USERNAME, "
                  "A.WINDOWS_DOMAIN AS WINDOWS_DOMAIN, A.COMMENTS AS COMMENTS, A.ENABLED AS ENABLED, "
                  "O.OBJ_ID AS \"$OBJ\" FROM %1")
                  .arg(objects("CREDENTIAL", credentialAttributes))),
         "$OBJ", "12.1.0.2"});

    addFamily(
        {"SCHEDULER_FILE_WATCHERS",
         "OWNER V128, FILE_WATCHER_NAME V128, ENABLED V5, DESTINATION_OWNER V128, DESTINATION V128, "
         "DIRECTORY_PATH V4000, FILE_NAME V512, CREDENTIAL_OWNER V128, CREDENTIAL_NAME V128, "
         "MIN_FILE_SIZE N, STEADY_STATE_DURATION I, LAST_MODIFIED_TIME Z, COMMENTS V4000",
         "OWNER",
         keep(QStringLiteral(
                  "SELECT O.OWNER AS OWNER, O.NAME AS FILE_WATCHER_NAME, A.ENABLED AS ENABLED, CASE WHEN "
                  "A.DESTINATION IS NOT NULL THEN O.OWNER END AS DESTINATION_OWNER, A.DESTINATION AS "
                  "DESTINATION, A.DIRECTORY_PATH AS DIRECTORY_PATH, A.FILE_NAME AS FILE_NAME, "
                  "A.CREDENTIAL_OWNER AS CREDENTIAL_OWNER, A.CREDENTIAL_NAME AS CREDENTIAL_NAME, "
                  "CAST(A.MIN_FILE_SIZE AS INTEGER) AS MIN_FILE_SIZE, A.STEADY_STATE_DURATION AS "
                  "STEADY_STATE_DURATION, NULL AS LAST_MODIFIED_TIME, A.COMMENTS AS COMMENTS, O.OBJ_ID AS "
                  "\"$OBJ\" FROM %1")
                  .arg(objects("FILE WATCHER",
                               {QStringLiteral("ENABLED"), QStringLiteral("DESTINATION"),
                                QStringLiteral("DIRECTORY_PATH"), QStringLiteral("FILE_NAME"),
                                QStringLiteral("CREDENTIAL_OWNER"), QStringLiteral("CREDENTIAL_NAME"),
                                QStringLiteral("MIN_FILE_SIZE"), QStringLiteral("STEADY_STATE_DURATION"),
                                QStringLiteral("COMMENTS")}))),
         "$OBJ", "11.2"});

    addFamily(
        {"SCHEDULER_DB_DESTS",
         "OWNER V128, DESTINATION_NAME V128, CONNECT_INFO V4000, AGENT V128, ENABLED V5, REFS_ENABLED V5, "
         "COMMENTS V240",
         "OWNER",
         keep(QStringLiteral("SELECT O.OWNER AS OWNER, O.NAME AS DESTINATION_NAME, A.CONNECT_INFO AS "
                             "CONNECT_INFO, A.AGENT AS AGENT, A.ENABLED AS ENABLED, 'TRUE' AS REFS_ENABLED, "
                             "A.COMMENTS AS COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %1")
                  .arg(objects("DESTINATION", {QStringLiteral("CONNECT_INFO"), QStringLiteral("AGENT"),
                                               QStringLiteral("ENABLED"), QStringLiteral("COMMENTS")}))),
         "$OBJ", "11.2"});
    // External destinations come from agents registering, which the sample has none of.
    const char* externalColumns = "OWNER V128 12.1.0.2, DESTINATION_NAME V128, HOSTNAME V256, PORT N, "
                                  "IP_ADDRESS V64, ENABLED V5, COMMENTS V240";
    const QString externalBody = QStringLiteral("SELECT NULL AS OWNER, NULL AS DESTINATION_NAME, NULL AS "
                                                "HOSTNAME, NULL AS PORT, NULL AS IP_ADDRESS, NULL AS "
                                                "ENABLED, NULL AS COMMENTS WHERE 0");
    AddView(registry, "ALL_SCHEDULER_EXTERNAL_DESTS", externalColumns, externalBody, false, "11.2");
    AddView(registry, "DBA_SCHEDULER_EXTERNAL_DESTS", externalColumns, externalBody, true, "11.2");

    addFamily(
        {"SCHEDULER_GROUPS",
         "OWNER V128, GROUP_NAME V128, GROUP_TYPE V13, ENABLED V5, NUMBER_OF_MEMBERS N, COMMENTS V240",
         "OWNER",
         keep(QStringLiteral(
                  "SELECT O.OWNER AS OWNER, O.NAME AS GROUP_NAME, A.GROUP_TYPE AS GROUP_TYPE, "
                  "A.ENABLED AS ENABLED, (SELECT COUNT(*) FROM \"SYS$SCHEDATTR\" M WHERE M.OBJ_ID = "
                  "O.OBJ_ID AND substr(M.SUB, 1, 7) = 'MEMBER:' AND M.ATTR = 'MEMBER_NAME') AS "
                  "NUMBER_OF_MEMBERS, A.COMMENTS AS COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %1")
                  .arg(objects("SCHEDULER GROUP", {QStringLiteral("GROUP_TYPE"), QStringLiteral("ENABLED"),
                                                   QStringLiteral("COMMENTS")}))),
         "$OBJ", "11.2"});
    addFamily(
        {"SCHEDULER_GROUP_MEMBERS", "OWNER V128, GROUP_NAME V128, MEMBER_NAME V4000", "OWNER",
         // In the order the members were given.
         keep(QStringLiteral("SELECT O.OWNER AS OWNER, O.NAME AS GROUP_NAME, S.MEMBER_NAME AS MEMBER_NAME, "
                             "O.OBJ_ID AS \"$OBJ\" FROM %1 ORDER BY O.OBJ_ID, CAST(S.POSITION AS INTEGER)")
                  .arg(subRows("SCHEDULER GROUP",
                               "MEMBER:", {QStringLiteral("MEMBER_NAME"), QStringLiteral("POSITION")}))),
         "$OBJ", "11.2"});

    addFamily(
        {"SCHEDULER_CHAINS",
         "OWNER V128, CHAIN_NAME V128, RULE_SET_OWNER V128, RULE_SET_NAME V128, NUMBER_OF_RULES N, "
         "NUMBER_OF_STEPS N, ENABLED V5, EVALUATION_INTERVAL I, USER_RULE_SET V5, COMMENTS V240",
         "OWNER",
         keep(
             QStringLiteral(
                 "SELECT O.OWNER AS OWNER, O.NAME AS CHAIN_NAME, O.OWNER AS RULE_SET_OWNER, "
                 "coalesce(A.RULE_SET_NAME, 'SCHED_RULESET$' || O.OBJ_ID) AS RULE_SET_NAME, (SELECT "
                 "COUNT(*) FROM \"SYS$SCHEDATTR\" R WHERE R.OBJ_ID = O.OBJ_ID AND substr(R.SUB, 1, 5) = "
                 "'RULE:' AND R.ATTR = 'ACTION') AS NUMBER_OF_RULES, (SELECT COUNT(*) FROM \"SYS$SCHEDATTR\" "
                 "T WHERE T.OBJ_ID = O.OBJ_ID AND substr(T.SUB, 1, 5) = 'STEP:' AND T.ATTR = 'STEP_TYPE') AS "
                 "NUMBER_OF_STEPS, A.ENABLED AS ENABLED, A.EVALUATION_INTERVAL AS EVALUATION_INTERVAL, CASE "
                 "WHEN A.RULE_SET_NAME IS NULL THEN 'FALSE' ELSE 'TRUE' END AS USER_RULE_SET, A.COMMENTS "
                 "AS COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %1")
                 .arg(objects("CHAIN", {QStringLiteral("RULE_SET_NAME"), QStringLiteral("ENABLED"),
                                        QStringLiteral("EVALUATION_INTERVAL"), QStringLiteral("COMMENTS")}))),
         "$OBJ", "10.2"});
    addFamily({"SCHEDULER_CHAIN_RULES",
               "OWNER V128, CHAIN_NAME V128, RULE_OWNER V128, RULE_NAME V128, CONDITION V4000, ACTION V4000, "
               "COMMENTS V240",
               "OWNER",
               keep(QStringLiteral(
                        "SELECT O.OWNER AS OWNER, O.NAME AS CHAIN_NAME, O.OWNER AS RULE_OWNER, "
                        "S.SUBNAME AS RULE_NAME, S.CONDITION AS CONDITION, S.ACTION AS ACTION, S.COMMENTS "
                        "AS COMMENTS, O.OBJ_ID AS \"$OBJ\" FROM %1")
                        .arg(subRows("CHAIN", "RULE:",
                                     {QStringLiteral("CONDITION"), QStringLiteral("ACTION"),
                                      QStringLiteral("COMMENTS")}))),
               "$OBJ", "10.2"});
    addFamily(
        {"SCHEDULER_CHAIN_STEPS",
         "OWNER V128, CHAIN_NAME V128, STEP_NAME V128, PROGRAM_OWNER V261, PROGRAM_NAME V261, "
         "EVENT_SCHEDULE_OWNER V261, EVENT_SCHEDULE_NAME V261, EVENT_QUEUE_OWNER V128, "
         "EVENT_QUEUE_NAME V128, EVENT_QUEUE_AGENT V523, EVENT_CONDITION V4000, CREDENTIAL_OWNER V128 11.2, "
         "CREDENTIAL_NAME V128 11.2, DESTINATION V128 11.2, SKIP V5, PAUSE V5, PAUSE_BEFORE V5 11.2.0.2, "
         "RESTART_ON_RECOVERY V5, RESTART_ON_FAILURE V5 11.2, STEP_TYPE V14, TIMEOUT I",
         "OWNER",
         keep(
             QStringLiteral(
                 "SELECT O.OWNER AS OWNER, O.NAME AS CHAIN_NAME, S.SUBNAME AS STEP_NAME, S.PROGRAM_OWNER AS "
                 "PROGRAM_OWNER, S.PROGRAM_NAME AS PROGRAM_NAME, S.EVENT_SCHEDULE_OWNER AS "
                 "EVENT_SCHEDULE_OWNER, S.EVENT_SCHEDULE_NAME AS EVENT_SCHEDULE_NAME, NULL AS "
                 "EVENT_QUEUE_OWNER, NULL AS EVENT_QUEUE_NAME, NULL AS EVENT_QUEUE_AGENT, NULL AS "
                 "EVENT_CONDITION, S.CREDENTIAL_OWNER AS CREDENTIAL_OWNER, S.CREDENTIAL_NAME AS "
                 "CREDENTIAL_NAME, "
                 "S.DESTINATION AS DESTINATION, "
                 "S.SKIP AS SKIP, S.PAUSE AS PAUSE, S.PAUSE_BEFORE AS PAUSE_BEFORE, S.RESTART_ON_RECOVERY AS "
                 "RESTART_ON_RECOVERY, S.RESTART_ON_FAILURE AS RESTART_ON_FAILURE, S.STEP_TYPE AS STEP_TYPE, "
                 "S.TIMEOUT AS TIMEOUT, O.OBJ_ID AS \"$OBJ\" FROM %1")
                 .arg(subRows("CHAIN", "STEP:",
                              {QStringLiteral("PROGRAM_OWNER"), QStringLiteral("PROGRAM_NAME"),
                               QStringLiteral("EVENT_SCHEDULE_OWNER"), QStringLiteral("EVENT_SCHEDULE_NAME"),
                               QStringLiteral("SKIP"), QStringLiteral("PAUSE"),
                               QStringLiteral("PAUSE_BEFORE"), QStringLiteral("RESTART_ON_RECOVERY"),
                               QStringLiteral("RESTART_ON_FAILURE"), QStringLiteral("STEP_TYPE"),
                               QStringLiteral("TIMEOUT"), QStringLiteral("CREDENTIAL_OWNER"),
                               QStringLiteral("CREDENTIAL_NAME"), QStringLiteral("DESTINATION")}))),
         "$OBJ", "10.2"});

    addFamily(
        {"SCHEDULER_RUNNING_JOBS",
         "OWNER V128, JOB_NAME V128, JOB_SUBNAME V128, JOB_STYLE V11 11.2, DETACHED V5 11.1, SESSION_ID N, "
         "SLAVE_PROCESS_ID N, SLAVE_OS_PROCESS_ID V12, RUNNING_INSTANCE N, RESOURCE_CONSUMER_GROUP V32, "
         "ELAPSED_TIME I, CPU_USED I, DESTINATION_OWNER V128 11.2, DESTINATION V128 11.2, CREDENTIAL_OWNER "
         "V128 11.2, "
         "CREDENTIAL_NAME V128 11.2",
         "OWNER",
         R"(SELECT O.OWNER AS OWNER, O.NAME AS JOB_NAME, NULL AS JOB_SUBNAME, 'REGULAR' AS JOB_STYLE, 'FALSE' AS DETACHED,
  R.SESSION_ID AS SESSION_ID, NULL AS SLAVE_PROCESS_ID, NULL AS SLAVE_OS_PROCESS_ID, 1 AS RUNNING_INSTANCE,
  NULL AS RESOURCE_CONSUMER_GROUP, ora_timestamp_diff(ora_systimestamp(), R.START_DATE) AS ELAPSED_TIME, NULL AS CPU_USED, NULL AS DESTINATION_OWNER, NULL AS DESTINATION,
  NULL AS CREDENTIAL_OWNER, NULL AS CREDENTIAL_NAME, O.OBJ_ID AS "$OBJ"
  FROM "SYS$SCHEDRUN" R JOIN "SYS$OBJ" O ON O.OBJ_ID = R.OBJ_ID AND O.TYPE = 'JOB'
  WHERE R.SUB = '' AND ora_job_run_live(R.SESSION_ID, R.OBJ_ID))",
         "$OBJ", "10.1"});
    // A flag of a running chain's step: as ALTER_RUNNING_CHAIN set it, else as the chain has it.
    const auto runningFlag = [](const char* flag) {
        return QStringLiteral(
                   "coalesce((SELECT X.VALUE FROM \"SYS$SCHEDATTR\" X WHERE X.OBJ_ID = O.OBJ_ID AND "
                   "X.SUB = 'RUNNING:' || R.SUB AND X.ATTR = '%1'), (SELECT Y.VALUE FROM "
                   "\"SYS$SCHEDATTR\" Y WHERE Y.OBJ_ID = C.OBJ_ID AND Y.SUB = 'STEP:' || R.SUB AND "
                   "Y.ATTR = '%1'), 'FALSE')")
            .arg(QLatin1String(flag));
    };
    addFamily(
        {"SCHEDULER_RUNNING_CHAINS",
         "OWNER V128, JOB_NAME V128, JOB_SUBNAME V128, CHAIN_OWNER V128, CHAIN_NAME V128, STEP_NAME V128, "
         "STATE V15, ERROR_CODE N, COMPLETED V5, START_DATE Z, END_DATE Z, DURATION I, SKIP V5, PAUSE V5, "
         "PAUSE_BEFORE V5, RESTART_ON_RECOVERY V5, RESTART_ON_FAILURE V5, STEP_JOB_SUBNAME V128, "
         "STEP_JOB_LOG_ID N",
         "OWNER",
         keep(
             QString::fromLatin1(
                 R"(SELECT O.OWNER AS OWNER, O.NAME AS JOB_NAME, NULL AS JOB_SUBNAME, C.OWNER AS CHAIN_OWNER, C.NAME AS CHAIN_NAME,
  R.SUB AS STEP_NAME, R.STATE AS STATE, R.ERROR_CODE AS ERROR_CODE,
  CASE WHEN R.STATE IN ('SUCCEEDED', 'FAILED', 'STOPPED') THEN 'TRUE' ELSE 'FALSE' END AS COMPLETED,
  R.START_DATE AS START_DATE, R.END_DATE AS END_DATE, NULL AS DURATION, %1 AS SKIP, %2 AS PAUSE,
  %3 AS PAUSE_BEFORE, %4 AS RESTART_ON_RECOVERY, %5 AS RESTART_ON_FAILURE, NULL AS STEP_JOB_SUBNAME,
  NULL AS STEP_JOB_LOG_ID, O.OBJ_ID AS "$OBJ"
  FROM "SYS$SCHEDRUN" R JOIN "SYS$OBJ" O ON O.OBJ_ID = R.OBJ_ID AND O.TYPE = 'JOB'
  LEFT JOIN "SYS$SCHEDATTR" J ON J.OBJ_ID = O.OBJ_ID AND J.SUB = '' AND J.ATTR = 'JOB_ACTION'
  LEFT JOIN "SYS$OBJ" C ON C.TYPE = 'CHAIN' AND (('"' || C.OWNER || '"."' || C.NAME || '"') = J.VALUE OR
    (C.OWNER = O.OWNER AND C.NAME = upper(trim(J.VALUE))) OR C.OWNER || '.' || C.NAME = upper(trim(J.VALUE)))
  WHERE R.SUB <> '' AND ora_job_run_live(R.SESSION_ID, R.OBJ_ID))")
                 .arg(runningFlag("SKIP"), runningFlag("PAUSE"), runningFlag("PAUSE_BEFORE"),
                      runningFlag("RESTART_ON_RECOVERY"), runningFlag("RESTART_ON_FAILURE"))),
         "$OBJ", "10.2"});

    addFamily(
        {"SCHEDULER_JOB_LOG",
         "LOG_ID N, LOG_DATE Z, OWNER V128, JOB_NAME V261, JOB_SUBNAME V261, JOB_CLASS V128, OPERATION V30, "
         "STATUS V30, USER_NAME V128, CLIENT_ID V64, GLOBAL_UID V32, CREDENTIAL_OWNER V128 11.2, "
         "CREDENTIAL_NAME V128 11.2, DESTINATION_OWNER V128 11.2, DESTINATION V128 11.2, ADDITIONAL_INFO "
         "V4000",
         "OWNER",
         R"(SELECT L.LOG_ID AS LOG_ID, L.LOG_DATE AS LOG_DATE, L.OWNER AS OWNER, L.JOB_NAME AS JOB_NAME,
  L.JOB_SUBNAME AS JOB_SUBNAME, L.JOB_CLASS AS JOB_CLASS, L.OPERATION AS OPERATION, L.STATUS AS STATUS,
  L.USER_NAME AS USER_NAME, NULL AS CLIENT_ID, NULL AS GLOBAL_UID, NULL AS CREDENTIAL_OWNER,
  L.CREDENTIAL_NAME AS CREDENTIAL_NAME, NULL AS DESTINATION_OWNER, L.DESTINATION AS DESTINATION,
  L.ADDITIONAL_INFO AS ADDITIONAL_INFO FROM "SYS$SCHEDLOG" L)",
         nullptr, "10.1"});
    addFamily({"SCHEDULER_JOB_RUN_DETAILS",
               "LOG_ID N, LOG_DATE Z, OWNER V128, JOB_NAME V261, JOB_SUBNAME V261, STATUS V30, ERROR# N, "
               "REQ_START_DATE Z, ACTUAL_START_DATE Z, RUN_DURATION I, INSTANCE_ID N, SESSION_ID V128, "
               "SLAVE_PID V30, CPU_USED I, CREDENTIAL_OWNER V128 11.2, CREDENTIAL_NAME V128 11.2, "
               "DESTINATION_OWNER V128 11.2, DESTINATION V128 11.2, ADDITIONAL_INFO V4000, OUTPUT V4000 12.1",
               "OWNER",
               R"(SELECT L.LOG_ID AS LOG_ID, L.LOG_DATE AS LOG_DATE, L.OWNER AS OWNER, L.JOB_NAME AS JOB_NAME,
  L.JOB_SUBNAME AS JOB_SUBNAME, L.STATUS AS STATUS, L.ERROR_NO AS "ERROR#", L.REQ_START_DATE AS REQ_START_DATE,
  L.ACTUAL_START_DATE AS ACTUAL_START_DATE, L.RUN_DURATION AS RUN_DURATION, 1 AS INSTANCE_ID,
  L.SESSION_ID AS SESSION_ID, NULL AS SLAVE_PID, L.CPU_USED AS CPU_USED, NULL AS CREDENTIAL_OWNER,
  L.CREDENTIAL_NAME AS CREDENTIAL_NAME, NULL AS DESTINATION_OWNER, L.DESTINATION AS DESTINATION,
  L.ADDITIONAL_INFO AS ADDITIONAL_INFO, L.OUTPUT AS OUTPUT FROM "SYS$SCHEDLOG" L WHERE L.DETAILS = 1)",
               nullptr, "10.1"});

    // Notifications (e-mail on job events) are never set up in the sample: the views exist, empty.
    addFamily(
        {"SCHEDULER_NOTIFICATIONS",
         "OWNER V128, JOB_NAME V128, JOB_SUBNAME V128, RECIPIENT V4000, SENDER V4000, SUBJECT V4000, "
         "BODY V4000, FILTER_CONDITION V4000, EVENT V19, EVENT_FLAG N",
         "OWNER",
         R"(SELECT NULL AS OWNER, NULL AS JOB_NAME, NULL AS JOB_SUBNAME, NULL AS RECIPIENT, NULL AS SENDER,
  NULL AS SUBJECT, NULL AS BODY, NULL AS FILTER_CONDITION, NULL AS EVENT, NULL AS EVENT_FLAG WHERE 0)",
         nullptr, "11.2"});
}

} // namespace sample::scheduler
