#include "platform/db/sample/scheduler/schedulercatalog.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampledatabase.h"

namespace sample::scheduler {

using ddl::Sql;

QString SchedulerCatalogSql()
{
    return QStringLiteral(R"(
-- Scheduler objects' attributes as text; SUB is '' for the object itself.
CREATE TABLE IF NOT EXISTS "SYS$SCHEDATTR"(OBJ_ID INTEGER NOT NULL, SUB TEXT NOT NULL DEFAULT '',
    ATTR TEXT NOT NULL, VALUE TEXT, PRIMARY KEY(OBJ_ID, SUB, ATTR));
-- Arguments of programs (name, type, default) and of jobs (their values).
CREATE TABLE IF NOT EXISTS "SYS$SCHEDARG"(OBJ_ID INTEGER NOT NULL, POSITION INTEGER NOT NULL, NAME TEXT,
    TYPE TEXT, DEFAULT_VALUE TEXT, OUT_ARGUMENT TEXT DEFAULT 'FALSE', VALUE TEXT, HAS_VALUE INTEGER DEFAULT 0,
    PRIMARY KEY(OBJ_ID, POSITION));
-- The job log; DETAILS 1 for the rows that have run details.
CREATE TABLE IF NOT EXISTS "SYS$SCHEDLOG"(LOG_ID INTEGER PRIMARY KEY, LOG_DATE TEXT, OWNER TEXT, JOB_NAME TEXT,
    JOB_SUBNAME TEXT, JOB_CLASS TEXT, OPERATION TEXT, STATUS TEXT, USER_NAME TEXT, CREDENTIAL_NAME TEXT,
    DESTINATION TEXT, ADDITIONAL_INFO TEXT, ERROR_NO INTEGER, REQ_START_DATE TEXT, ACTUAL_START_DATE TEXT,
    RUN_DURATION TEXT, SESSION_ID TEXT, CPU_USED TEXT, OUTPUT TEXT, DETAILS INTEGER DEFAULT 0);
-- Jobs running now, and the steps of their chains (SUB the step's name).
CREATE TABLE IF NOT EXISTS "SYS$SCHEDRUN"(OBJ_ID INTEGER NOT NULL, SUB TEXT NOT NULL DEFAULT '', SESSION_ID INTEGER,
    START_DATE TEXT, END_DATE TEXT, STATE TEXT, ERROR_CODE INTEGER, STOP_REQUESTED INTEGER DEFAULT 0,
    PRIMARY KEY(OBJ_ID, SUB));
)");
}

namespace {

const Kind jobKind{"JOB", "job", false,
                   "JOB_TYPE,JOB_ACTION,NUMBER_OF_ARGUMENTS,PROGRAM_NAME,SCHEDULE_NAME,START_DATE,"
                   "REPEAT_INTERVAL,END_DATE,JOB_CLASS,AUTO_DROP,COMMENTS,LOGGING_LEVEL,CREDENTIAL_NAME,"
                   "DESTINATION_NAME,DESTINATION,MAX_RUNS,MAX_FAILURES,MAX_RUN_DURATION,JOB_PRIORITY,"
                   "SCHEDULE_LIMIT,RESTARTABLE,RAISE_EVENTS,STOP_ON_WINDOW_CLOSE,INSTANCE_STICKINESS,"
                   "JOB_WEIGHT,FOLLOW_DEFAULT_TIMEZONE,INSTANCE_ID,EVENT_SPEC,STORE_OUTPUT,"
                   "ALLOW_RUNS_IN_RESTRICTED_MODE,PARALLEL_INSTANCES,CONNECT_CREDENTIAL_NAME"};
const Kind programKind{"PROGRAM", "program", false,
                       "PROGRAM_TYPE,PROGRAM_ACTION,NUMBER_OF_ARGUMENTS,COMMENTS,DETACHED"};
const Kind scheduleKind{"SCHEDULE", "schedule", false,
                        "START_DATE,REPEAT_INTERVAL,END_DATE,COMMENTS,EVENT_SPEC"};
const Kind chainKind{"CHAIN", "chain", false, "RULE_SET_NAME,EVALUATION_INTERVAL,COMMENTS"};
const Kind jobClassKind{"JOB CLASS", "job class", true,
                        "RESOURCE_CONSUMER_GROUP,SERVICE,LOGGING_LEVEL,LOG_HISTORY,COMMENTS"};
const Kind credentialKind{"CREDENTIAL", "credential", false,
                          "USERNAME,PASSWORD,DATABASE_ROLE,WINDOWS_DOMAIN,COMMENTS"};
const Kind fileWatcherKind{"FILE WATCHER", "file watcher", false,
                           "DIRECTORY_PATH,FILE_NAME,CREDENTIAL_NAME,DESTINATION,MIN_FILE_SIZE,"
                           "STEADY_STATE_DURATION,COMMENTS"};
const Kind destinationKind{"DESTINATION", "destination", false, "AGENT,CONNECT_INFO,TNS_NAME,COMMENTS"};
const Kind groupKind{"SCHEDULER GROUP", "group", false, "COMMENTS"};
const Kind windowKind{
    "WINDOW", "window", true,
    "RESOURCE_PLAN,SCHEDULE_NAME,START_DATE,REPEAT_INTERVAL,END_DATE,DURATION,WINDOW_PRIORITY,"
    "COMMENTS"};

} // namespace

const Kind& JobKind()
{
    return jobKind;
}
const Kind& ProgramKind()
{
    return programKind;
}
const Kind& ScheduleKind()
{
    return scheduleKind;
}
const Kind& ChainKind()
{
    return chainKind;
}
const Kind& JobClassKind()
{
    return jobClassKind;
}
const Kind& CredentialKind()
{
    return credentialKind;
}
const Kind& FileWatcherKind()
{
    return fileWatcherKind;
}
const Kind& DestinationKind()
{
    return destinationKind;
}
const Kind& GroupKind()
{
    return groupKind;
}
const Kind& WindowKind()
{
    return windowKind;
}

const std::vector<const Kind*>& Kinds()
{
    static const std::vector<const Kind*> kinds = {
        &jobKind,        &programKind,     &scheduleKind,    &chainKind, &jobClassKind,
        &credentialKind, &fileWatcherKind, &destinationKind, &groupKind, &windowKind};
    return kinds;
}

const Kind* KindOf(const QString& objectType)
{
    for (const Kind* k : Kinds())
        if (objectType == QLatin1String(k->objectType))
            return k;
    return nullptr;
}

QStringList AttributeNames(const Kind& kind)
{
    return QString::fromLatin1(kind.attributes).split(QLatin1Char(','));
}

std::optional<QString> Attribute(sqlite3* db, qint64 id, const QString& attribute, const QString& sub)
{
    Sql q(db,
          QStringLiteral("SELECT VALUE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND SUB = ? AND ATTR = ?"));
    q.bind(1, id).bind(2, sub.isNull() ? QStringLiteral("") : sub).bind(3, attribute);
    if (!q.step())
        return std::nullopt;
    return q.isNull(0) ? QString() : q.text(0);
}

void SetAttribute(sqlite3* db, qint64 id, const QString& attribute, const QString& value, const QString& sub)
{
    Sql q(db, QStringLiteral(
                  "INSERT OR REPLACE INTO \"SYS$SCHEDATTR\"(OBJ_ID, SUB, ATTR, VALUE) VALUES(?, ?, ?, ?)"));
    q.bind(1, id).bind(2, sub.isNull() ? QStringLiteral("") : sub).bind(3, attribute);
    if (value.isNull())
        q.bindNull(4);
    else
        q.bind(4, value);
    q.run();
}

void DeleteObjectRows(sqlite3* db, qint64 id)
{
    for (const char* table : {"SYS$SCHEDATTR", "SYS$SCHEDARG", "SYS$SCHEDRUN"}) {
        Sql q(db, QStringLiteral("DELETE FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
        q.bind(1, id).run();
    }
}

QString QuotedName(const QString& owner, const QString& name)
{
    return SqliteQuote(owner) + QLatin1Char('.') + SqliteQuote(name);
}

QString PivotSql(const QStringList& attributes, const QString& subPrefix)
{
    QStringList columns;
    for (const QString& a : attributes)
        columns << QStringLiteral("MAX(CASE WHEN ATTR = '%1' THEN VALUE END) AS \"%1\"").arg(a);
    if (subPrefix.isEmpty())
        return QStringLiteral("SELECT OBJ_ID, %1 FROM \"SYS$SCHEDATTR\" WHERE SUB = '' GROUP BY OBJ_ID")
            .arg(columns.join(QStringLiteral(", ")));
    return QStringLiteral("SELECT OBJ_ID, substr(SUB, %1) AS SUBNAME, %4 FROM \"SYS$SCHEDATTR\" WHERE "
                          "substr(SUB, 1, %2) = '%3' GROUP BY OBJ_ID, SUB")
        .arg(subPrefix.size() + 1)
        .arg(subPrefix.size())
        .arg(subPrefix)
        .arg(columns.join(QStringLiteral(", ")));
}

} // namespace sample::scheduler
