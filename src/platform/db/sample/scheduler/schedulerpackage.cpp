#include "platform/db/sample/scheduler/schedulerpackage.h"

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/scheduler/schedulercalendar.h"
#include "platform/db/sample/scheduler/schedulercatalog.h"
#include "platform/db/sample/scheduler/schedulerrun.h"
#include "platform/db/sample/scheduler/schedulerstop.h"
#include "platform/db/sample/scheduler/schedulerthread.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace sample::scheduler {

using ddl::Sql;

namespace {

// --- arguments ---------------------------------------------------------------------------------

// One parameter of a procedure: its name, and whether a call must give it.
struct Parameter
{
    const char* name;
    bool required;
};

struct Signature
{
    const char* package;
    const char* procedure;
    std::vector<Parameter> parameters;
};

const std::vector<Signature>& signatures()
{
    static const std::vector<Signature> all = {
        {"DBMS_SCHEDULER",
         "CREATE_JOB",
         {{"JOB_NAME", true},
          {"JOB_TYPE", false},
          {"JOB_ACTION", false},
          {"NUMBER_OF_ARGUMENTS", false},
          {"START_DATE", false},
          {"REPEAT_INTERVAL", false},
          {"END_DATE", false},
          {"JOB_CLASS", false},
          {"ENABLED", false},
          {"AUTO_DROP", false},
          {"COMMENTS", false},
          {"CREDENTIAL_NAME", false},
          {"DESTINATION_NAME", false},
          {"PROGRAM_NAME", false},
          {"SCHEDULE_NAME", false},
          {"EVENT_CONDITION", false},
          {"QUEUE_SPEC", false},
          {"JOB_STYLE", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_PROGRAM",
         {{"PROGRAM_NAME", true},
          {"PROGRAM_TYPE", true},
          {"PROGRAM_ACTION", true},
          {"NUMBER_OF_ARGUMENTS", false},
          {"ENABLED", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "DEFINE_PROGRAM_ARGUMENT",
         {{"PROGRAM_NAME", true},
          {"ARGUMENT_POSITION", true},
          {"ARGUMENT_NAME", false},
          {"ARGUMENT_TYPE", true},
          {"DEFAULT_VALUE", false},
          {"OUT_ARGUMENT", false}}},
        {"DBMS_SCHEDULER",
         "DROP_PROGRAM_ARGUMENT",
         {{"PROGRAM_NAME", true}, {"ARGUMENT_POSITION", false}, {"ARGUMENT_NAME", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_SCHEDULE",
         {{"SCHEDULE_NAME", true},
          {"START_DATE", false},
          {"REPEAT_INTERVAL", true},
          {"END_DATE", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_EVENT_SCHEDULE",
         {{"SCHEDULE_NAME", true},
          {"START_DATE", false},
          {"EVENT_CONDITION", false},
          {"QUEUE_SPEC", true},
          {"END_DATE", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_JOB_CLASS",
         {{"JOB_CLASS_NAME", true},
          {"RESOURCE_CONSUMER_GROUP", false},
          {"SERVICE", false},
          {"LOGGING_LEVEL", false},
          {"LOG_HISTORY", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_CREDENTIAL",
         {{"CREDENTIAL_NAME", true},
          {"USERNAME", true},
          {"PASSWORD", true},
          {"DATABASE_ROLE", false},
          {"WINDOWS_DOMAIN", false},
          {"COMMENTS", false}}},
        {"DBMS_CREDENTIAL",
         "CREATE_CREDENTIAL",
         {{"CREDENTIAL_NAME", true},
          {"USERNAME", true},
          {"PASSWORD", true},
          {"DATABASE_ROLE", false},
          {"WINDOWS_DOMAIN", false},
          {"COMMENTS", false},
          {"ENABLED", false}}},
        {"DBMS_CREDENTIAL",
         "UPDATE_CREDENTIAL",
         {{"CREDENTIAL_NAME", true}, {"ATTRIBUTE", true}, {"VALUE", true}}},
        {"DBMS_CREDENTIAL", "DROP_CREDENTIAL", {{"CREDENTIAL_NAME", true}, {"FORCE", false}}},
        {"DBMS_CREDENTIAL", "ENABLE_CREDENTIAL", {{"CREDENTIAL_NAME", true}}},
        {"DBMS_CREDENTIAL", "DISABLE_CREDENTIAL", {{"CREDENTIAL_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_FILE_WATCHER",
         {{"FILE_WATCHER_NAME", true},
          {"DIRECTORY_PATH", true},
          {"FILE_NAME", true},
          {"CREDENTIAL_NAME", true},
          {"DESTINATION", false},
          {"MIN_FILE_SIZE", false},
          {"STEADY_STATE_DURATION", false},
          {"COMMENTS", false},
          {"ENABLED", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_DATABASE_DESTINATION",
         {{"DESTINATION_NAME", true}, {"AGENT", true}, {"TNS_NAME", true}, {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_GROUP",
         {{"GROUP_NAME", true}, {"GROUP_TYPE", true}, {"MEMBER", false}, {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_CHAIN",
         {{"CHAIN_NAME", true},
          {"RULE_SET_NAME", false},
          {"EVALUATION_INTERVAL", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "DEFINE_CHAIN_RULE",
         {{"CHAIN_NAME", true},
          {"CONDITION", true},
          {"ACTION", true},
          {"RULE_NAME", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "DEFINE_CHAIN_STEP",
         {{"CHAIN_NAME", true}, {"STEP_NAME", true}, {"PROGRAM_NAME", true}}},
        {"DBMS_SCHEDULER",
         "DEFINE_CHAIN_EVENT_STEP",
         {{"CHAIN_NAME", true},
          {"STEP_NAME", true},
          {"EVENT_SCHEDULE_NAME", false},
          {"EVENT_CONDITION", false},
          {"QUEUE_SPEC", false},
          {"TIMEOUT", false}}},
        {"DBMS_SCHEDULER",
         "ALTER_CHAIN",
         {{"CHAIN_NAME", true}, {"STEP_NAME", true}, {"ATTRIBUTE", true}, {"VALUE", true}}},
        // The step's credential or destination (11.2) as a name.
        {"DBMS_SCHEDULER",
         "ALTER_CHAIN",
         {{"CHAIN_NAME", true}, {"STEP_NAME", true}, {"ATTRIBUTE", true}, {"CHAR_VALUE", true}}},
        {"DBMS_SCHEDULER",
         "ALTER_RUNNING_CHAIN",
         {{"JOB_NAME", true}, {"STEP_NAME", true}, {"ATTRIBUTE", true}, {"VALUE", true}}},
        {"DBMS_SCHEDULER", "DROP_CHAIN_RULE", {{"CHAIN_NAME", true}, {"RULE_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_CHAIN_STEP", {{"CHAIN_NAME", true}, {"STEP_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER",
         "SET_ATTRIBUTE",
         {{"NAME", true}, {"ATTRIBUTE", true}, {"VALUE", true}, {"VALUE2", false}}},
        {"DBMS_SCHEDULER", "SET_ATTRIBUTE_NULL", {{"NAME", true}, {"ATTRIBUTE", true}}},
        {"DBMS_SCHEDULER",
         "SET_JOB_ARGUMENT_VALUE",
         {{"JOB_NAME", true},
          {"ARGUMENT_POSITION", false},
          {"ARGUMENT_VALUE", true},
          {"ARGUMENT_NAME", false}}},
        {"DBMS_SCHEDULER",
         "RESET_JOB_ARGUMENT_VALUE",
         {{"JOB_NAME", true}, {"ARGUMENT_POSITION", false}, {"ARGUMENT_NAME", false}}},
        {"DBMS_SCHEDULER", "ADD_GROUP_MEMBER", {{"GROUP_NAME", true}, {"MEMBER", true}}},
        {"DBMS_SCHEDULER", "REMOVE_GROUP_MEMBER", {{"GROUP_NAME", true}, {"MEMBER", true}}},
        {"DBMS_SCHEDULER", "ENABLE", {{"NAME", true}, {"COMMIT_SEMANTICS", false}}},
        {"DBMS_SCHEDULER", "DISABLE", {{"NAME", true}, {"FORCE", false}, {"COMMIT_SEMANTICS", false}}},
        {"DBMS_SCHEDULER",
         "DROP_JOB",
         {{"JOB_NAME", true}, {"FORCE", false}, {"DEFER", false}, {"COMMIT_SEMANTICS", false}}},
        {"DBMS_SCHEDULER", "DROP_PROGRAM", {{"PROGRAM_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_SCHEDULE", {{"SCHEDULE_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_JOB_CLASS", {{"JOB_CLASS_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_CHAIN", {{"CHAIN_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_CREDENTIAL", {{"CREDENTIAL_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_FILE_WATCHER", {{"FILE_WATCHER_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_DATABASE_DESTINATION", {{"DESTINATION_NAME", true}}},
        {"DBMS_SCHEDULER", "DROP_GROUP", {{"GROUP_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "DROP_WINDOW", {{"WINDOW_NAME", true}, {"FORCE", false}}},
        // Two overloads: on a named schedule, or with a schedule of its own.
        {"DBMS_SCHEDULER",
         "CREATE_WINDOW",
         {{"WINDOW_NAME", true},
          {"RESOURCE_PLAN", true},
          {"SCHEDULE_NAME", true},
          {"DURATION", true},
          {"WINDOW_PRIORITY", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER",
         "CREATE_WINDOW",
         {{"WINDOW_NAME", true},
          {"RESOURCE_PLAN", true},
          {"START_DATE", false},
          {"REPEAT_INTERVAL", true},
          {"END_DATE", false},
          {"DURATION", true},
          {"WINDOW_PRIORITY", false},
          {"COMMENTS", false}}},
        {"DBMS_SCHEDULER", "DROP_EVENT_SCHEDULE", {{"SCHEDULE_NAME", true}, {"FORCE", false}}},
        {"DBMS_SCHEDULER", "RUN_JOB", {{"JOB_NAME", true}, {"USE_CURRENT_SESSION", false}}},
        {"DBMS_SCHEDULER", "RUN_CHAIN", {{"CHAIN_NAME", true}, {"START_STEPS", true}, {"JOB_NAME", false}}},
        // Mid-chain: the steps' states as a list of sys.scheduler$_step_type (name, state).
        {"DBMS_SCHEDULER",
         "RUN_CHAIN",
         {{"CHAIN_NAME", true}, {"STEP_STATE_LIST", true}, {"JOB_NAME", false}}},
        {"DBMS_SCHEDULER", "STOP_JOB", {{"JOB_NAME", true}, {"FORCE", false}, {"COMMIT_SEMANTICS", false}}},
    };
    return all;
}

// The values of a call by parameter name (absent: not given).
class Values
{
public:
    bool has(const char* name) const { return m_values.count(QString::fromLatin1(name)) > 0; }
    QVariant value(const char* name) const
    {
        const auto it = m_values.find(QString::fromLatin1(name));
        return it == m_values.end() ? QVariant() : it->second;
    }
    bool isNull(const char* name) const
    {
        const QVariant v = value(name);
        return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
    }
    QString text(const char* name) const
    {
        const QVariant v = value(name);
        if (isNull(name))
            return QString();
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (v.typeId() == QMetaType::Double)
            return OraNumberText(v.toDouble());
        if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
            return QString::number(v.toLongLong());
        return v.toString();
    }
    bool boolean(const char* name, bool fallback) const
    {
        if (isNull(name))
            return fallback;
        const QVariant v = value(name);
        if (v.typeId() == QMetaType::Bool)
            return v.toBool();
        return v.toString().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    }
    std::map<QString, QVariant> m_values;
};

Values bindTo(const Signature* signature, const QString& procedure, const Arguments& arguments);

// The overload the arguments fit; a window's schedule is a name in one and dates in the other.
Values bindArguments(const QString& package, const QString& procedure, const Arguments& arguments)
{
    std::optional<WrongArguments> wrong;
    for (const Signature& s : signatures()) {
        if (package != QLatin1String(s.package) || procedure != QLatin1String(s.procedure))
            continue;
        try {
            Values values = bindTo(&s, procedure, arguments);
            if (values.has("SCHEDULE_NAME") && procedure == QLatin1String("CREATE_WINDOW") &&
                values.value("SCHEDULE_NAME").typeId() != QMetaType::QString)
                throw WrongArguments{procedure};
            // Only the step-state list is a list.
            for (const auto& [name, value] : values.m_values)
                if ((value.typeId() == QMetaType::QVariantList) != (name == QLatin1String("STEP_STATE_LIST")))
                    throw WrongArguments{procedure};
            return values;
        } catch (const WrongArguments& e) {
            wrong = e;
        }
    }
    throw wrong.value_or(WrongArguments{procedure});
}

Values bindTo(const Signature* signature, const QString& procedure, const Arguments& arguments)
{
    Values values;
    size_t position = 0;
    bool named = false;
    for (const auto& [name, value] : arguments) {
        QString key;
        if (name.isEmpty()) {
            if (named || position >= signature->parameters.size())
                throw WrongArguments{procedure};
            key = QString::fromLatin1(signature->parameters[position++].name);
        } else {
            named = true;
            key = name.toUpper();
            const bool known = std::any_of(signature->parameters.begin(), signature->parameters.end(),
                                           [&](const Parameter& p) { return key == QLatin1String(p.name); });
            if (!known || values.m_values.count(key))
                throw WrongArguments{procedure};
        }
        values.m_values[key] = value;
    }
    // The overloads by argument name: a text in the place of the position names the argument.
    const QString positionKey = QStringLiteral("ARGUMENT_POSITION");
    const auto at = values.m_values.find(positionKey);
    if (at != values.m_values.end() && at->second.typeId() == QMetaType::QString) {
        bool number = false;
        at->second.toString().trimmed().toDouble(&number);
        if (!number) {
            if (values.has("ARGUMENT_NAME"))
                throw WrongArguments{procedure};
            values.m_values[QStringLiteral("ARGUMENT_NAME")] = at->second;
            values.m_values.erase(positionKey);
        }
    }
    for (const Parameter& p : signature->parameters)
        if (p.required && !values.has(p.name))
            throw WrongArguments{procedure};
    return values;
}

// --- names and errors -------------------------------------------------------------------------

bool from12(SampleSession& session)
{
    return ddl::ServerAtLeast(session, "12.1");
}

QString quotedPair(SampleSession& session, const QString& owner, const QString& name)
{
    return from12(session) ? QStringLiteral("\"%1\".\"%2\"").arg(owner, name)
                           : QStringLiteral("\"%1.%2\"").arg(owner, name);
}

EDatabaseError unknown(SampleSession& session, const QString& owner, const QString& name, const Kind& kind)
{
    if (from12(session))
        return OraError(
            27475, QStringLiteral("unknown %1 \"%2\".\"%3\"").arg(QLatin1String(kind.word), owner, name));
    return OraError(27475,
                    QStringLiteral("\"%1.%2\" must be a %3").arg(owner, name, QLatin1String(kind.word)));
}

EDatabaseError missing(SampleSession& session, const QString& owner, const QString& name)
{
    return OraError(27476, QStringLiteral("%1 does not exist").arg(quotedPair(session, owner, name)));
}

EDatabaseError badValue(const QString& value, const QString& attribute)
{
    return OraError(27465, QStringLiteral("invalid value %1 for attribute %2").arg(value, attribute));
}

struct Name
{
    QString owner;
    QString name;
};

// An object name as the calls take it: [schema.]name, each part possibly quoted; the
// schema defaults to the current one (SYS for job classes and windows).
Name parseName(SampleSession& session, const QString& text, bool sysOwned = false)
{
    try {
        ddl::Cursor c(text);
        auto [schema, name] = c.qualified(27452);
        c.expectEnd();
        if (schema.isEmpty())
            schema = sysOwned ? QStringLiteral("SYS") : session.context().schema;
        ddl::CheckNameLength(session, name, 0);
        return {schema, name};
    } catch (const EDatabaseError&) {
        throw OraError(27452, QStringLiteral("%1 is an invalid name for a database object.").arg(text));
    }
}

// Splits at `separator` where it stands outside double quotes.
QStringList splitOutsideQuotes(const QString& text, QChar separator)
{
    QStringList out;
    QString item;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('"'))
            quoted = !quoted;
        if (ch == separator && !quoted) {
            out << item;
            item.clear();
            continue;
        }
        item += ch;
    }
    out << item;
    return out;
}

// The comma-separated names of ENABLE, DISABLE and the DROP_ calls.
std::vector<Name> parseNames(SampleSession& session, const QString& text, bool sysOwned = false)
{
    std::vector<Name> out;
    for (const QString& item : splitOutsideQuotes(text, QLatin1Char(',')))
        if (!item.trimmed().isEmpty())
            out.push_back(parseName(session, item.trimmed(), sysOwned));
    if (out.empty())
        throw OraError(27452, QStringLiteral("%1 is an invalid name for a database object.").arg(text));
    return out;
}

struct Found
{
    qint64 id = 0;
    QString owner;
    QString name;
    const Kind* kind = nullptr;
};

std::optional<Found> findAny(sqlite3* db, const Name& n)
{
    QStringList types;
    for (const Kind* k : Kinds())
        types << QString::fromLatin1(k->objectType);
    auto o = ddl::FindObject(db, n.owner, n.name, types);
    if (!o)
        return std::nullopt;
    return Found{o->id, o->owner, o->name, KindOf(o->type)};
}

// An object of one kind; ORA-27475 for a missing one or one of another kind.
Found require(SampleSession& session, const Name& n, const Kind& kind)
{
    auto o = ddl::FindObject(session.connection(), n.owner, n.name, {QString::fromLatin1(kind.objectType)});
    if (!o)
        throw unknown(session, n.owner, n.name, kind);
    return Found{o->id, o->owner, o->name, &kind};
}

// A job class or window named without a schema also resolves in SYS.
Name resolveSys(SampleSession& session, const QString& text)
{
    Name n = parseName(session, text);
    const auto o = ddl::FindObject(session.connection(), n.owner, n.name,
                                   {QStringLiteral("JOB CLASS"), QStringLiteral("WINDOW")});
    if (!o && !text.contains(QLatin1Char('.')))
        n.owner = QStringLiteral("SYS");
    return n;
}

// The rights to make or change an object of a schema: one's own with CREATE JOB, another's
// with CREATE ANY JOB; job classes and windows need MANAGE SCHEDULER.
void checkRights(SampleSession& session, const QString& owner, const Kind& kind)
{
    if (session.context().isDba)
        return;
    bool allowed = false;
    if (kind.sysOwned)
        allowed = ddl::HasSystemPrivilege(session, QStringLiteral("MANAGE SCHEDULER"));
    else if (owner == session.context().userName)
        allowed = ddl::HasSystemPrivilege(session, QStringLiteral("CREATE JOB")) ||
                  ddl::HasSystemPrivilege(session, QStringLiteral("CREATE ANY JOB"));
    else
        allowed = ddl::HasSystemPrivilege(session, QStringLiteral("CREATE ANY JOB"));
    if (!allowed)
        throw OraError(27486, QStringLiteral("insufficient privileges"));
}

// Makes the object row; ORA-27477 when the name is taken.
qint64 addObject(SampleSession& session, sqlite3* db, const Name& n, const Kind& kind)
{
    if (ddl::FindInNamespace(db, n.owner, n.name, 1))
        throw OraError(27477, QStringLiteral("%1 already exists").arg(quotedPair(session, n.owner, n.name)));
    return ddl::AddObject(session, n.owner, n.name, QString::fromLatin1(kind.objectType), 1);
}

// A date argument as catalog text: a timestamp with its zone, or a DATE in the session's zone.
QString dateText(SampleSession& session, const Values& v, const char* name)
{
    if (v.isNull(name))
        return QString();
    const QVariant value = v.value(name);
    const QString zone = session.context().timeZone;
    if (value.typeId() == QMetaType::QDateTime) {
        QDateTime dt = value.toDateTime();
        if (dt.timeSpec() == Qt::OffsetFromUTC) {
            const int offset = dt.offsetFromUtc();
            const QString z = QStringLiteral("%1%2:%3")
                                  .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                                  .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(std::abs(offset) / 60 % 60, 2, 10, QLatin1Char('0'));
            return TimestampText(QDateTime(dt.date(), dt.time(), Qt::UTC), z);
        }
        return TimestampText(QDateTime(dt.date(), dt.time(), Qt::UTC), zone);
    }
    const QString text = value.toString().trimmed();
    // Canonical text, with or without a zone.
    const QDateTime wall = WallTime(text);
    if (wall.isValid()) {
        static const QRegularExpression zoneAtEnd(QStringLiteral(R"(\s([+-]\d\d:\d\d)$)"));
        const auto m = zoneAtEnd.match(text);
        return TimestampText(wall, m.hasMatch() ? m.captured(1) : zone);
    }
    const QDateTime parsed =
        ParseDateTime(text, QStringLiteral("RR-MM-DD HH24:MI:SSXFF"), session.database().now());
    return TimestampText(parsed, zone);
}

void checkRepeatInterval(const QString& text)
{
    if (text.isEmpty())
        return;
    if (IsCalendarText(text) && !ParseCalendar(text))
        throw OraError(27418, QStringLiteral("syntax error in repeat interval or calendar"));
}

const QStringList& jobTypes()
{
    static const QStringList types = {QStringLiteral("PLSQL_BLOCK"),     QStringLiteral("STORED_PROCEDURE"),
                                      QStringLiteral("EXECUTABLE"),      QStringLiteral("CHAIN"),
                                      QStringLiteral("EXTERNAL_SCRIPT"), QStringLiteral("SQL_SCRIPT"),
                                      QStringLiteral("BACKUP_SCRIPT")};
    return types;
}

QString loggingLevel(const QString& text)
{
    static const QHash<QString, QString> levels = {
        {QStringLiteral("0"), QStringLiteral("OFF")},
        {QStringLiteral("32"), QStringLiteral("OFF")},
        {QStringLiteral("64"), QStringLiteral("RUNS")},
        {QStringLiteral("128"), QStringLiteral("FAILED RUNS")},
        {QStringLiteral("256"), QStringLiteral("FULL")},
        {QStringLiteral("OFF"), QStringLiteral("OFF")},
        {QStringLiteral("RUNS"), QStringLiteral("RUNS")},
        {QStringLiteral("FAILED RUNS"), QStringLiteral("FAILED RUNS")},
        {QStringLiteral("FULL"), QStringLiteral("FULL")}};
    const auto it = levels.find(text.toUpper());
    if (it == levels.end())
        throw badValue(text, QStringLiteral("LOGGING_LEVEL"));
    return *it;
}

QString windowPriority(const QString& text)
{
    const QString upper = text.toUpper();
    if (upper != QLatin1String("LOW") && upper != QLatin1String("HIGH"))
        throw badValue(text, QStringLiteral("WINDOW_PRIORITY"));
    return upper;
}

// --- windows -----------------------------------------------------------------------------------

// The next time an enabled window opens, by its schedule.
void scheduleWindow(SampleSession& session, sqlite3* db, qint64 id)
{
    const bool enabled =
        Attribute(db, id, QStringLiteral("ENABLED")).value_or(QString()) == QLatin1String("TRUE");
    SetAttribute(db, id, QStringLiteral("NEXT_START_DATE"),
                 enabled
                     ? NextRunDate(db, id, session.database().now(), QDateTime(), session.context().timeZone)
                     : QString());
}

// --- jobs --------------------------------------------------------------------------------------

// The enabled job's next run, its state, and the scheduler woken for it.
void scheduleJob(SampleSession& session, sqlite3* db, qint64 id)
{
    // Now as the statement's SYSTIMESTAMP gave it: a start date of SYSTIMESTAMP is not past.
    const QDateTime now = std::min(session.database().now(), session.context().statementTime);
    const QString next = NextRunDate(db, id, now, QDateTime(), session.context().timeZone);
    SetAttribute(db, id, QStringLiteral("NEXT_RUN_DATE"), next);
    // A job on events waits for its messages.
    const bool waits = ScheduleOf(db, id).event;
    SetAttribute(db, id, QStringLiteral("STATE"),
                 next.isEmpty() && !waits ? QStringLiteral("COMPLETED") : QStringLiteral("SCHEDULED"));
}

void checkJobComplete(SampleSession& session, sqlite3* db, const Found& job)
{
    const QString type = Attribute(db, job.id, QStringLiteral("JOB_TYPE")).value_or(QString());
    const QString programName = Attribute(db, job.id, QStringLiteral("PROGRAM_NAME")).value_or(QString());
    qint64 count =
        Attribute(db, job.id, QStringLiteral("NUMBER_OF_ARGUMENTS")).value_or(QString()).toLongLong();
    std::optional<qint64> program;
    if (!programName.isEmpty()) {
        const QString programOwner =
            Attribute(db, job.id, QStringLiteral("PROGRAM_OWNER")).value_or(QString());
        const auto p = ddl::FindObject(db, programOwner, programName, {QStringLiteral("PROGRAM")});
        if (!p)
            throw missing(session, programOwner, programName);
        if (Attribute(db, p->id, QStringLiteral("ENABLED")).value_or(QString()) != QLatin1String("TRUE"))
            throw OraError(27456, QStringLiteral("not all arguments of program \"%1.%2\" have been defined")
                                      .arg(programOwner, programName));
        program = p->id;
        count = Attribute(db, p->id, QStringLiteral("NUMBER_OF_ARGUMENTS")).value_or(QString()).toLongLong();
    } else if (type.isEmpty()) {
        throw OraError(27469, QStringLiteral("JOB_ACTION is not a valid job attribute"));
    }
    for (qint64 position = 1; position <= count; ++position) {
        Sql q(db, QStringLiteral(
                      "SELECT 1 FROM \"SYS$SCHEDARG\" WHERE POSITION = ? AND ((OBJ_ID = ? AND HAS_VALUE = 1) "
                      "OR (OBJ_ID = ? AND DEFAULT_VALUE IS NOT NULL))"));
        q.bind(1, position).bind(2, job.id).bind(3, program.value_or(-1));
        if (!q.step())
            throw OraError(27457, QStringLiteral("argument %1 of job %2 has no value")
                                      .arg(position)
                                      .arg(quotedPair(session, job.owner, job.name)));
    }
}

void enableObject(SampleSession& session, sqlite3* db, const Found& o)
{
    if (o.kind == &JobKind()) {
        checkJobComplete(session, db, o);
        SetAttribute(db, o.id, QStringLiteral("ENABLED"), QStringLiteral("TRUE"));
        scheduleJob(session, db, o.id);
        return;
    }
    if (o.kind == &ProgramKind()) {
        const qint64 count =
            Attribute(db, o.id, QStringLiteral("NUMBER_OF_ARGUMENTS")).value_or(QString()).toLongLong();
        Sql q(db, QStringLiteral("SELECT COUNT(*) FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND POSITION <= ?"));
        q.bind(1, o.id).bind(2, count);
        q.step();
        if (q.integer(0) < count)
            throw OraError(27456, QStringLiteral("not all arguments of program %1 have been defined")
                                      .arg(quotedPair(session, o.owner, o.name)));
    }
    if (o.kind == &ScheduleKind() || o.kind == &JobClassKind())
        throw OraError(27476, QStringLiteral("%1 does not exist").arg(quotedPair(session, o.owner, o.name)));
    SetAttribute(db, o.id, QStringLiteral("ENABLED"), QStringLiteral("TRUE"));
    if (o.kind == &WindowKind())
        scheduleWindow(session, db, o.id);
}

bool jobRunning(sqlite3* db, qint64 id)
{
    Sql q(db, QStringLiteral("SELECT 1 FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ''"));
    q.bind(1, id);
    return q.step();
}

// The jobs that use a program, schedule, job class or chain.
std::vector<qint64> dependentJobs(sqlite3* db, const Found& o)
{
    QString ownerAttr, nameAttr;
    if (o.kind == &ProgramKind())
        ownerAttr = QStringLiteral("PROGRAM_OWNER"), nameAttr = QStringLiteral("PROGRAM_NAME");
    else if (o.kind == &ScheduleKind())
        ownerAttr = QStringLiteral("SCHEDULE_OWNER"), nameAttr = QStringLiteral("SCHEDULE_NAME");
    else if (o.kind == &JobClassKind())
        nameAttr = QStringLiteral("JOB_CLASS");
    else
        return {};
    Sql q(db, QStringLiteral(
                  "SELECT N.OBJ_ID FROM \"SYS$SCHEDATTR\" N WHERE N.SUB = '' AND N.ATTR = ? AND N.VALUE = ? "
                  "AND (? IS NULL OR EXISTS (SELECT 1 FROM \"SYS$SCHEDATTR\" W WHERE W.OBJ_ID = N.OBJ_ID "
                  "AND W.SUB = '' AND W.ATTR = ? AND W.VALUE = ?))"));
    q.bind(1, nameAttr).bind(2, o.name);
    if (ownerAttr.isEmpty())
        q.bindNull(3).bindNull(4).bindNull(5);
    else
        q.bind(3, ownerAttr).bind(4, ownerAttr).bind(5, o.owner);
    std::vector<qint64> out;
    while (q.step())
        out.push_back(q.integer(0));
    return out;
}

// The chain a job of type CHAIN runs, as its action names it (without a schema: the job's).
std::optional<ddl::Object> chainOfJob(sqlite3* db, const QString& jobOwner, const QString& action)
{
    try {
        ddl::Cursor c(action);
        const auto [schema, chainName] = c.qualified();
        return ddl::FindObject(db, schema.isEmpty() ? jobOwner : schema, chainName,
                               {QStringLiteral("CHAIN")});
    } catch (const EDatabaseError&) {
        return std::nullopt;
    }
}

// The runs a forced drop of `o` stops first: of the job itself, of the jobs that run the
// program, or of the jobs that run the chain.
std::vector<qint64> runsUsing(sqlite3* db, const Found& o)
{
    std::vector<qint64> out;
    Sql q(db,
          QStringLiteral("SELECT R.OBJ_ID, O.OWNER FROM \"SYS$SCHEDRUN\" R JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                         "R.OBJ_ID WHERE R.SUB = ''"));
    while (q.step()) {
        const qint64 job = q.integer(0);
        const auto attr = [&](const char* name) {
            return Attribute(db, job, QString::fromLatin1(name)).value_or(QString());
        };
        bool uses = job == o.id;
        if (o.kind == &ProgramKind()) {
            uses = attr("PROGRAM_OWNER") == o.owner && attr("PROGRAM_NAME") == o.name;
        } else if (o.kind == &ChainKind() && attr("JOB_TYPE") == QLatin1String("CHAIN")) {
            const auto chain = chainOfJob(db, q.text(1), attr("JOB_ACTION"));
            uses = chain && chain->id == o.id;
        }
        if (uses)
            out.push_back(job);
    }
    return out;
}

void dropObject(sqlite3* db, qint64 id)
{
    DeleteObjectRows(db, id);
    Sql del(db, QStringLiteral("DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    del.bind(1, id).run();
}

// --- the calls ---------------------------------------------------------------------------------

class Calls
{
public:
    Calls(SampleSession& session, const QString& package, const QString& procedure, const Values& v)
        : m_session(session)
        , m_package(package)
        , m_procedure(procedure)
        , m_v(v)
    {
    }

    void run()
    {
        const QString& p = m_procedure;
        // Runs whose process died end before a call that looks at running jobs.
        if (p == QLatin1String("RUN_JOB") || p == QLatin1String("RUN_CHAIN") ||
            p == QLatin1String("STOP_JOB") || p == QLatin1String("DROP_JOB") ||
            p == QLatin1String("ALTER_RUNNING_CHAIN"))
            EndDeadRuns(m_session);
        if (p == QLatin1String("RUN_JOB"))
            return runJob();
        if (p == QLatin1String("RUN_CHAIN"))
            return runChain();
        if (p == QLatin1String("STOP_JOB"))
            return stopJob();
        checkPlsqlInterval();
        if (p == QLatin1String("DROP_JOB") || p == QLatin1String("DROP_PROGRAM") ||
            p == QLatin1String("DROP_CHAIN"))
            stopRunsBeforeDrop();
        // Every other call changes the catalog in a transaction of its own.
        ddl::InDdl(m_session, [&](sqlite3* db) {
            m_db = db;
            dispatch();
        });
        if (m_wake)
            WakeScheduler(m_session.database());
    }

private:
    QString text(const char* name) const { return m_v.text(name); }

    // A repeat interval written as a PL/SQL expression must give a date when it is set.
    void checkPlsqlInterval()
    {
        const QString& p = m_procedure;
        QString interval;
        if (p == QLatin1String("CREATE_JOB") || p == QLatin1String("CREATE_SCHEDULE") ||
            p == QLatin1String("CREATE_WINDOW"))
            interval = text("REPEAT_INTERVAL");
        else if (p == QLatin1String("SET_ATTRIBUTE") &&
                 text("ATTRIBUTE").compare(QLatin1String("REPEAT_INTERVAL"), Qt::CaseInsensitive) == 0)
            interval = text("VALUE");
        if (IsPlsqlInterval(interval))
            EvaluateInterval(m_session, interval);
    }
    Name name(const char* argument, bool sysOwned = false)
    {
        return parseName(m_session, text(argument), sysOwned);
    }
    void set(qint64 id, const char* attribute, const QString& value, const QString& sub = QString())
    {
        SetAttribute(m_db, id, QString::fromLatin1(attribute), value, sub);
    }
    QString get(qint64 id, const char* attribute, const QString& sub = QString())
    {
        return Attribute(m_db, id, QString::fromLatin1(attribute), sub).value_or(QString());
    }
    qint64 create(const Name& n, const Kind& kind)
    {
        checkRights(m_session, n.owner, kind);
        const qint64 id = addObject(m_session, m_db, n, kind);
        set(id, "COMMENTS", text("COMMENTS"));
        return id;
    }

    void dispatch()
    {
        const QString& p = m_procedure;
        if (p == QLatin1String("CREATE_JOB"))
            return createJob();
        if (p == QLatin1String("CREATE_PROGRAM"))
            return createProgram();
        if (p == QLatin1String("DEFINE_PROGRAM_ARGUMENT"))
            return defineProgramArgument();
        if (p == QLatin1String("DROP_PROGRAM_ARGUMENT"))
            return dropProgramArgument();
        if (p == QLatin1String("CREATE_SCHEDULE") || p == QLatin1String("CREATE_EVENT_SCHEDULE"))
            return createSchedule();
        if (p == QLatin1String("CREATE_JOB_CLASS"))
            return createJobClass();
        if (p == QLatin1String("CREATE_CREDENTIAL"))
            return createCredential();
        if (p == QLatin1String("UPDATE_CREDENTIAL"))
            return updateCredential();
        if (p == QLatin1String("ENABLE_CREDENTIAL") || p == QLatin1String("DISABLE_CREDENTIAL")) {
            const Found c = require(m_session, name("CREDENTIAL_NAME"), CredentialKind());
            return set(c.id, "ENABLED",
                       p.startsWith(QLatin1String("EN")) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        }
        if (p == QLatin1String("CREATE_FILE_WATCHER"))
            return createFileWatcher();
        if (p == QLatin1String("CREATE_DATABASE_DESTINATION"))
            return createDestination();
        if (p == QLatin1String("CREATE_GROUP"))
            return createGroup();
        if (p == QLatin1String("CREATE_WINDOW"))
            return createWindow();
        if (p == QLatin1String("ADD_GROUP_MEMBER") || p == QLatin1String("REMOVE_GROUP_MEMBER"))
            return groupMembers(p.startsWith(QLatin1String("ADD")));
        if (p == QLatin1String("CREATE_CHAIN"))
            return createChain();
        if (p == QLatin1String("DEFINE_CHAIN_RULE"))
            return defineChainRule();
        if (p == QLatin1String("DEFINE_CHAIN_STEP") || p == QLatin1String("DEFINE_CHAIN_EVENT_STEP"))
            return defineChainStep();
        if (p == QLatin1String("ALTER_CHAIN"))
            return alterChain();
        if (p == QLatin1String("ALTER_RUNNING_CHAIN"))
            return alterRunningChain();
        if (p == QLatin1String("DROP_CHAIN_RULE") || p == QLatin1String("DROP_CHAIN_STEP"))
            return dropChainPart(p == QLatin1String("DROP_CHAIN_RULE"));
        if (p == QLatin1String("SET_ATTRIBUTE") || p == QLatin1String("SET_ATTRIBUTE_NULL"))
            return setAttribute(p == QLatin1String("SET_ATTRIBUTE_NULL"));
        if (p == QLatin1String("SET_JOB_ARGUMENT_VALUE") || p == QLatin1String("RESET_JOB_ARGUMENT_VALUE"))
            return jobArgument(p.startsWith(QLatin1String("SET")));
        if (p == QLatin1String("ENABLE") || p == QLatin1String("DISABLE"))
            return enableDisable(p == QLatin1String("ENABLE"));
        if (p.startsWith(QLatin1String("DROP_")))
            return drop();
        throw WrongArguments{p};
    }

    void createJob()
    {
        const Name n = name("JOB_NAME");
        const bool program = !m_v.isNull("PROGRAM_NAME");
        const bool schedule = !m_v.isNull("SCHEDULE_NAME");
        if (program && (m_v.has("JOB_TYPE") || m_v.has("JOB_ACTION")))
            throw WrongArguments{m_procedure};
        if (!program && (m_v.isNull("JOB_TYPE") || m_v.isNull("JOB_ACTION")))
            throw WrongArguments{m_procedure};
        if (schedule && (m_v.has("START_DATE") || m_v.has("REPEAT_INTERVAL") || m_v.has("END_DATE")))
            throw WrongArguments{m_procedure};
        const QString type = text("JOB_TYPE").toUpper();
        if (!program && !jobTypes().contains(type))
            throw badValue(text("JOB_TYPE"), QStringLiteral("JOB_TYPE"));
        const QString repeat = text("REPEAT_INTERVAL");
        checkRepeatInterval(repeat);
        const QString jobClass =
            m_v.isNull("JOB_CLASS") ? QStringLiteral("DEFAULT_JOB_CLASS") : text("JOB_CLASS");
        const Name classRef = resolveSys(m_session, jobClass);
        if (classRef.name != QLatin1String("DEFAULT_JOB_CLASS") &&
            !ddl::FindObject(m_db, classRef.owner, classRef.name, {QStringLiteral("JOB CLASS")}))
            throw missing(m_session, classRef.owner, classRef.name);
        const qint64 id = create(n, JobKind());
        if (program) {
            const Name pn = name("PROGRAM_NAME");
            if (!ddl::FindObject(m_db, pn.owner, pn.name, {QStringLiteral("PROGRAM")}))
                throw missing(m_session, pn.owner, pn.name);
            set(id, "PROGRAM_OWNER", pn.owner);
            set(id, "PROGRAM_NAME", pn.name);
        } else {
            set(id, "JOB_TYPE", type);
            set(id, "JOB_ACTION", text("JOB_ACTION"));
            set(id, "NUMBER_OF_ARGUMENTS",
                m_v.isNull("NUMBER_OF_ARGUMENTS") ? QStringLiteral("0") : text("NUMBER_OF_ARGUMENTS"));
        }
        if (schedule) {
            const Name sn = name("SCHEDULE_NAME");
            if (!ddl::FindObject(m_db, sn.owner, sn.name, {QStringLiteral("SCHEDULE")}))
                throw missing(m_session, sn.owner, sn.name);
            set(id, "SCHEDULE_OWNER", sn.owner);
            set(id, "SCHEDULE_NAME", sn.name);
        }
        set(id, "START_DATE", dateText(m_session, m_v, "START_DATE"));
        set(id, "REPEAT_INTERVAL", repeat);
        set(id, "END_DATE", dateText(m_session, m_v, "END_DATE"));
        if (!m_v.isNull("QUEUE_SPEC"))
            set(id, "EVENT_SPEC", text("QUEUE_SPEC"));
        set(id, "EVENT_CONDITION", text("EVENT_CONDITION"));
        set(id, "JOB_CLASS", classRef.name);
        set(id, "AUTO_DROP",
            m_v.boolean("AUTO_DROP", true) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        set(id, "CREDENTIAL_NAME", text("CREDENTIAL_NAME"));
        set(id, "DESTINATION_NAME", text("DESTINATION_NAME"));
        set(id, "JOB_STYLE",
            m_v.isNull("JOB_STYLE") ? QStringLiteral("REGULAR") : text("JOB_STYLE").toUpper());
        set(id, "LOGGING_LEVEL", QStringLiteral("RUNS"));
        set(id, "RUN_COUNT", QStringLiteral("0"));
        set(id, "FAILURE_COUNT", QStringLiteral("0"));
        set(id, "ENABLED", QStringLiteral("FALSE"));
        set(id, "STATE", QStringLiteral("DISABLED"));
        if (m_v.boolean("ENABLED", false)) {
            enableObject(m_session, m_db, Found{id, n.owner, n.name, &JobKind()});
            m_wake = true;
        }
    }

    void createProgram()
    {
        const Name n = name("PROGRAM_NAME");
        const QString type = text("PROGRAM_TYPE").toUpper();
        if (!jobTypes().contains(type) || type == QLatin1String("CHAIN"))
            throw badValue(text("PROGRAM_TYPE"), QStringLiteral("PROGRAM_TYPE"));
        const qint64 count = m_v.isNull("NUMBER_OF_ARGUMENTS") ? 0 : text("NUMBER_OF_ARGUMENTS").toLongLong();
        if (count < 0 || count > 255)
            throw badValue(text("NUMBER_OF_ARGUMENTS"), QStringLiteral("NUMBER_OF_ARGUMENTS"));
        const qint64 id = create(n, ProgramKind());
        set(id, "PROGRAM_TYPE", type);
        set(id, "PROGRAM_ACTION", text("PROGRAM_ACTION"));
        set(id, "NUMBER_OF_ARGUMENTS", QString::number(count));
        set(id, "ENABLED", QStringLiteral("FALSE"));
        set(id, "DETACHED", QStringLiteral("FALSE"));
        if (m_v.boolean("ENABLED", false))
            enableObject(m_session, m_db, Found{id, n.owner, n.name, &ProgramKind()});
    }

    void defineProgramArgument()
    {
        const Found p = require(m_session, name("PROGRAM_NAME"), ProgramKind());
        checkRights(m_session, p.owner, ProgramKind());
        const qint64 position = text("ARGUMENT_POSITION").toLongLong();
        const qint64 count = get(p.id, "NUMBER_OF_ARGUMENTS").toLongLong();
        if (position < 1 || position > count)
            throw OraError(27459, QStringLiteral("A program argument position is out of range"));
        const QString argName =
            m_v.isNull("ARGUMENT_NAME") ? QString() : parseName(m_session, text("ARGUMENT_NAME")).name;
        if (!argName.isEmpty()) {
            Sql same(m_db,
                     QStringLiteral(
                         "SELECT 1 FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND NAME = ? AND POSITION <> ?"));
            same.bind(1, p.id).bind(2, argName).bind(3, position);
            if (same.step())
                throw OraError(
                    27477, QStringLiteral("%1 already exists").arg(quotedPair(m_session, p.owner, argName)));
        }
        Sql add(m_db,
                QStringLiteral(
                    "INSERT OR REPLACE INTO \"SYS$SCHEDARG\"(OBJ_ID, POSITION, NAME, TYPE, DEFAULT_VALUE, "
                    "OUT_ARGUMENT) VALUES(?, ?, ?, ?, ?, ?)"));
        add.bind(1, p.id).bind(2, position).bind(3, argName).bind(4, text("ARGUMENT_TYPE").toUpper());
        add.bind(5, text("DEFAULT_VALUE"))
            .bind(6, m_v.boolean("OUT_ARGUMENT", false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        add.run();
    }

    void dropProgramArgument()
    {
        const Found p = require(m_session, name("PROGRAM_NAME"), ProgramKind());
        Sql del(m_db, QStringLiteral(
                          "DELETE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND (POSITION = ? OR NAME = ?)"));
        del.bind(1, p.id).bind(2, m_v.isNull("ARGUMENT_POSITION") ? qint64(-1)
                                                                  : text("ARGUMENT_POSITION").toLongLong());
        del.bind(3,
                 m_v.isNull("ARGUMENT_NAME") ? QString() : parseName(m_session, text("ARGUMENT_NAME")).name)
            .run();
        if (sqlite3_changes(m_db) == 0)
            throw OraError(27476,
                           QStringLiteral("%1 does not exist")
                               .arg(quotedPair(m_session, p.owner,
                                               text("ARGUMENT_NAME").isEmpty() ? text("ARGUMENT_POSITION")
                                                                               : text("ARGUMENT_NAME"))));
    }

    void createSchedule()
    {
        const Name n = name("SCHEDULE_NAME");
        const QString repeat = text("REPEAT_INTERVAL");
        checkRepeatInterval(repeat);
        const qint64 id = create(n, ScheduleKind());
        set(id, "START_DATE", dateText(m_session, m_v, "START_DATE"));
        set(id, "REPEAT_INTERVAL", repeat);
        set(id, "END_DATE", dateText(m_session, m_v, "END_DATE"));
        if (m_procedure == QLatin1String("CREATE_EVENT_SCHEDULE")) {
            set(id, "EVENT_SPEC", text("QUEUE_SPEC"));
            set(id, "EVENT_CONDITION", text("EVENT_CONDITION"));
        }
    }

    void createJobClass()
    {
        const Name n = name("JOB_CLASS_NAME", true);
        const qint64 id = create(Name{QStringLiteral("SYS"), n.name}, JobClassKind());
        set(id, "RESOURCE_CONSUMER_GROUP", text("RESOURCE_CONSUMER_GROUP"));
        set(id, "SERVICE", text("SERVICE"));
        set(id, "LOGGING_LEVEL",
            m_v.isNull("LOGGING_LEVEL") ? QStringLiteral("RUNS") : loggingLevel(text("LOGGING_LEVEL")));
        if (!m_v.isNull("LOG_HISTORY")) {
            const qint64 days = text("LOG_HISTORY").toLongLong();
            if (days < 0 || days > 1000000)
                throw badValue(text("LOG_HISTORY"), QStringLiteral("LOG_HISTORY"));
            set(id, "LOG_HISTORY", QString::number(days));
        }
    }

    void storePassword(qint64 id, const QString& password)
    {
        // Only a salted hash: the sample never logs on anywhere with it.
        const auto [salt, hash] = m_session.database().passwordRecord(password);
        set(id, "PASSWORD", QString::fromLatin1(salt.toHex() + ':' + hash.toHex()));
    }

    void createCredential()
    {
        const Name n = name("CREDENTIAL_NAME");
        if (m_v.isNull("USERNAME"))
            throw badValue(QStringLiteral("NULL"), QStringLiteral("USERNAME"));
        const qint64 id = create(n, CredentialKind());
        set(id, "USERNAME", text("USERNAME"));
        storePassword(id, text("PASSWORD"));
        set(id, "DATABASE_ROLE", text("DATABASE_ROLE").toUpper());
        set(id, "WINDOWS_DOMAIN", text("WINDOWS_DOMAIN"));
        set(id, "ENABLED", m_v.boolean("ENABLED", true) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }

    void updateCredential()
    {
        const Found c = require(m_session, name("CREDENTIAL_NAME"), CredentialKind());
        const QString attribute = text("ATTRIBUTE").toUpper();
        if (attribute == QLatin1String("PASSWORD"))
            return storePassword(c.id, text("VALUE"));
        if (!AttributeNames(CredentialKind()).contains(attribute))
            throw OraError(27469,
                           QStringLiteral("%1 is not a valid credential attribute").arg(text("ATTRIBUTE")));
        set(c.id, attribute.toLatin1().constData(), text("VALUE"));
    }

    void createFileWatcher()
    {
        const Name n = name("FILE_WATCHER_NAME");
        const qint64 id = create(n, FileWatcherKind());
        set(id, "DIRECTORY_PATH", text("DIRECTORY_PATH"));
        set(id, "FILE_NAME", text("FILE_NAME"));
        const Name cred = name("CREDENTIAL_NAME");
        set(id, "CREDENTIAL_OWNER", cred.owner);
        set(id, "CREDENTIAL_NAME", cred.name);
        set(id, "DESTINATION", text("DESTINATION"));
        set(id, "MIN_FILE_SIZE", m_v.isNull("MIN_FILE_SIZE") ? QStringLiteral("0") : text("MIN_FILE_SIZE"));
        set(id, "STEADY_STATE_DURATION", text("STEADY_STATE_DURATION"));
        set(id, "ENABLED", m_v.boolean("ENABLED", true) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }

    void createDestination()
    {
        const Name n = name("DESTINATION_NAME");
        const qint64 id = create(n, DestinationKind());
        set(id, "AGENT", text("AGENT"));
        set(id, "CONNECT_INFO", text("TNS_NAME"));
        set(id, "ENABLED", QStringLiteral("TRUE"));
    }

    void createWindow()
    {
        const Name n{QStringLiteral("SYS"), name("WINDOW_NAME", true).name};
        if (m_v.isNull("DURATION"))
            throw badValue(QStringLiteral("NULL"), QStringLiteral("DURATION"));
        const QString priority =
            windowPriority(m_v.isNull("WINDOW_PRIORITY") ? QStringLiteral("LOW") : text("WINDOW_PRIORITY"));
        std::optional<Name> schedule;
        if (m_v.has("SCHEDULE_NAME")) {
            schedule = name("SCHEDULE_NAME");
            if (!ddl::FindObject(m_db, schedule->owner, schedule->name, {QStringLiteral("SCHEDULE")}))
                throw missing(m_session, schedule->owner, schedule->name);
        }
        const QString repeat = text("REPEAT_INTERVAL");
        checkRepeatInterval(repeat);
        const qint64 id = create(n, WindowKind());
        set(id, "RESOURCE_PLAN", text("RESOURCE_PLAN"));
        if (schedule) {
            set(id, "SCHEDULE_OWNER", schedule->owner);
            set(id, "SCHEDULE_NAME", schedule->name);
        } else {
            set(id, "START_DATE", dateText(m_session, m_v, "START_DATE"));
            set(id, "REPEAT_INTERVAL", repeat);
            set(id, "END_DATE", dateText(m_session, m_v, "END_DATE"));
        }
        set(id, "DURATION", text("DURATION"));
        set(id, "WINDOW_PRIORITY", priority);
        // Windows are enabled when they are made.
        set(id, "ENABLED", QStringLiteral("TRUE"));
        scheduleWindow(m_session, m_db, id);
    }

    void createGroup()
    {
        Name n = name("GROUP_NAME");
        const QString type = text("GROUP_TYPE").toUpper();
        if (type != QLatin1String("DB_DEST") && type != QLatin1String("EXTERNAL_DEST") &&
            type != QLatin1String("WINDOW"))
            throw badValue(text("GROUP_TYPE"), QStringLiteral("GROUP_TYPE"));
        // Window groups belong to SYS, as the windows do.
        if (type == QLatin1String("WINDOW")) {
            checkRights(m_session, QStringLiteral("SYS"), WindowKind());
            n.owner = QStringLiteral("SYS");
        }
        const qint64 id = create(n, GroupKind());
        set(id, "GROUP_TYPE", type);
        set(id, "ENABLED", QStringLiteral("TRUE"));
        if (!m_v.isNull("MEMBER"))
            addMembers(Found{id, n.owner, n.name, &GroupKind()}, text("MEMBER"), true);
    }

    void addMembers(const Found& group, const QString& list, bool add)
    {
        const bool windows = get(group.id, "GROUP_TYPE") == QLatin1String("WINDOW");
        for (QString member : splitOutsideQuotes(list, QLatin1Char(','))) {
            member = member.trimmed();
            if (member.isEmpty())
                continue;
            if (!windows && member.compare(QLatin1String("LOCAL"), Qt::CaseInsensitive) == 0) {
                member = QStringLiteral("LOCAL");
            } else if (windows) {
                // A window group's members are windows, which must exist.
                const Name m{QStringLiteral("SYS"), parseName(m_session, member, true).name};
                if (add && !ddl::FindObject(m_db, m.owner, m.name, {QStringLiteral("WINDOW")}))
                    throw missing(m_session, m.owner, m.name);
                member = QuotedName(m.owner, m.name);
            } else {
                // [credential@]destination, each a name that may be quoted.
                const QStringList parts = splitOutsideQuotes(member, QLatin1Char('@'));
                if (parts.size() > 2)
                    throw OraError(
                        27452, QStringLiteral("%1 is an invalid name for a database object.").arg(member));
                QStringList names;
                for (const QString& part : parts) {
                    const Name m = parseName(m_session, part.trimmed());
                    names << QuotedName(m.owner, m.name);
                }
                member = names.join(QLatin1Char('@'));
            }
            const QString sub = QStringLiteral("MEMBER:") + member;
            if (add) {
                // Members keep the order they were given in; one given again keeps its place.
                if (get(group.id, "MEMBER_NAME", sub).isEmpty()) {
                    Sql last(m_db,
                             QStringLiteral("SELECT COALESCE(MAX(CAST(VALUE AS INTEGER)), 0) FROM "
                                            "\"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND substr(SUB, 1, 7) = "
                                            "'MEMBER:' AND ATTR = 'POSITION'"));
                    last.bind(1, group.id).step();
                    set(group.id, "POSITION", QString::number(last.integer(0) + 1), sub);
                }
                set(group.id, "MEMBER_NAME", member, sub);
            } else {
                Sql del(m_db, QStringLiteral("DELETE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND SUB = ?"));
                del.bind(1, group.id).bind(2, sub).run();
                if (sqlite3_changes(m_db) == 0)
                    throw OraError(27476, QStringLiteral("\"%1\" does not exist").arg(member));
            }
        }
    }

    void groupMembers(bool add)
    {
        const Found g = require(m_session, name("GROUP_NAME"), GroupKind());
        addMembers(g, text("MEMBER"), add);
    }

    void createChain()
    {
        const Name n = name("CHAIN_NAME");
        const qint64 id = create(n, ChainKind());
        set(id, "RULE_SET_NAME", text("RULE_SET_NAME"));
        set(id, "EVALUATION_INTERVAL", text("EVALUATION_INTERVAL"));
        set(id, "ENABLED", QStringLiteral("FALSE"));
    }

    void defineChainStep()
    {
        const Found chain = require(m_session, name("CHAIN_NAME"), ChainKind());
        const QString step = parseName(m_session, text("STEP_NAME")).name;
        const QString sub = QStringLiteral("STEP:") + step;
        if (m_procedure == QLatin1String("DEFINE_CHAIN_STEP")) {
            const Name program = name("PROGRAM_NAME");
            const auto kind = ddl::FindObject(m_db, program.owner, program.name,
                                              {QStringLiteral("PROGRAM"), QStringLiteral("CHAIN")});
            set(chain.id, "STEP_TYPE",
                kind && kind->type == QLatin1String("CHAIN") ? QStringLiteral("SUBCHAIN")
                                                             : QStringLiteral("PROGRAM"),
                sub);
            set(chain.id, "PROGRAM_OWNER", program.owner, sub);
            set(chain.id, "PROGRAM_NAME", program.name, sub);
        } else {
            set(chain.id, "STEP_TYPE", QStringLiteral("EVENT_SCHEDULE"), sub);
            if (!m_v.isNull("EVENT_SCHEDULE_NAME")) {
                const Name schedule = name("EVENT_SCHEDULE_NAME");
                set(chain.id, "EVENT_SCHEDULE_OWNER", schedule.owner, sub);
                set(chain.id, "EVENT_SCHEDULE_NAME", schedule.name, sub);
            }
            set(chain.id, "TIMEOUT", text("TIMEOUT"), sub);
        }
        for (const char* flag :
             {"SKIP", "PAUSE", "PAUSE_BEFORE", "RESTART_ON_RECOVERY", "RESTART_ON_FAILURE"})
            if (get(chain.id, flag, sub).isEmpty())
                set(chain.id, flag, QStringLiteral("FALSE"), sub);
    }

    void defineChainRule()
    {
        const Found chain = require(m_session, name("CHAIN_NAME"), ChainKind());
        QString rule = m_v.isNull("RULE_NAME") ? QString() : parseName(m_session, text("RULE_NAME")).name;
        if (rule.isEmpty()) {
            Sql count(m_db, QStringLiteral("SELECT COUNT(*) FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND "
                                           "substr(SUB, 1, 5) = 'RULE:' AND ATTR = 'ACTION'"));
            count.bind(1, chain.id).step();
            rule = QStringLiteral("SCHED_RULE$%1").arg(count.integer(0) + 1);
        }
        const QString sub = QStringLiteral("RULE:") + rule;
        const QString action = text("ACTION").trimmed();
        const QString upper = action.toUpper();
        if (!upper.startsWith(QLatin1String("START")) && !upper.startsWith(QLatin1String("END")) &&
            !upper.startsWith(QLatin1String("STOP")))
            throw OraError(27452, QStringLiteral("%1 is an invalid name for a database object.").arg(action));
        set(chain.id, "CONDITION", text("CONDITION"), sub);
        set(chain.id, "ACTION", action, sub);
        set(chain.id, "COMMENTS", text("COMMENTS"), sub);
    }

    void alterChain()
    {
        const Found chain = require(m_session, name("CHAIN_NAME"), ChainKind());
        const QString attribute = text("ATTRIBUTE").toUpper();
        static const QStringList flags = {
            QStringLiteral("SKIP"), QStringLiteral("PAUSE"), QStringLiteral("PAUSE_BEFORE"),
            QStringLiteral("RESTART_ON_RECOVERY"), QStringLiteral("RESTART_ON_FAILURE")};
        const bool byName = m_v.has("CHAR_VALUE");
        const bool nameAttribute =
            attribute == QLatin1String("CREDENTIAL_NAME") || attribute == QLatin1String("DESTINATION_NAME");
        if (byName ? !nameAttribute || !ddl::ServerAtLeast(m_session, "11.2") : !flags.contains(attribute))
            throw OraError(27469,
                           QStringLiteral("%1 is not a valid chain step attribute").arg(text("ATTRIBUTE")));
        // A credential is held as owner and name, a destination as its quoted owner and name;
        // NULL clears them.
        Name named;
        if (byName && !m_v.isNull("CHAR_VALUE"))
            named = parseName(m_session, text("CHAR_VALUE"));
        for (const Name& step : parseNames(m_session, text("STEP_NAME"))) {
            const QString sub = QStringLiteral("STEP:") + step.name;
            if (get(chain.id, "STEP_TYPE", sub).isEmpty())
                throw OraError(
                    27476,
                    QStringLiteral("%1 does not exist").arg(quotedPair(m_session, chain.name, step.name)));
            if (!byName) {
                set(chain.id, attribute.toLatin1().constData(),
                    m_v.boolean("VALUE", false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), sub);
            } else if (attribute == QLatin1String("CREDENTIAL_NAME")) {
                set(chain.id, "CREDENTIAL_OWNER", named.owner, sub);
                set(chain.id, "CREDENTIAL_NAME", named.name, sub);
            } else {
                set(chain.id, "DESTINATION",
                    named.name.isEmpty() ? QString()
                                         : QStringLiteral("\"%1\".\"%2\"").arg(named.owner, named.name),
                    sub);
            }
        }
    }

    void alterRunningChain()
    {
        const Found job = require(m_session, name("JOB_NAME"), JobKind());
        if (!jobRunning(m_db, job.id))
            throw OraError(
                27478,
                QStringLiteral("job %1 is not running").arg(quotedPair(m_session, job.owner, job.name)));
        checkRights(m_session, job.owner, JobKind());
        const QString attribute = text("ATTRIBUTE").toUpper();
        const bool known =
            attribute == QLatin1String("STATE") || attribute == QLatin1String("PAUSE") ||
            attribute == QLatin1String("SKIP") || attribute == QLatin1String("RESTART_ON_RECOVERY") ||
            (attribute == QLatin1String("RESTART_ON_FAILURE") && ddl::ServerAtLeast(m_session, "11.2")) ||
            (attribute == QLatin1String("PAUSE_BEFORE") && ddl::ServerAtLeast(m_session, "11.2.0.2"));
        if (!known)
            throw OraError(27469,
                           QStringLiteral("%1 is not a valid chain step attribute").arg(text("ATTRIBUTE")));
        // The job's chain, named as the job's action names it.
        const QString action = get(job.id, "JOB_ACTION");
        const std::optional<ddl::Object> chain = chainOfJob(m_db, job.owner, action);
        if (!chain)
            throw OraError(27476, QStringLiteral("\"%1\" does not exist").arg(action));
        const qint64 chainId = chain->id;
        const QString chainName = chain->name;
        // The state: NOT_STARTED, SUCCEEDED or FAILED with an error number.
        QString state;
        int error = 0;
        if (attribute == QLatin1String("STATE")) {
            const QStringList words = text("VALUE").simplified().toUpper().split(QLatin1Char(' '));
            bool number = words.size() == 2;
            error = number ? words[1].toInt(&number) : 0;
            state = words[0];
            const bool valid = (words.size() == 1 && (state == QLatin1String("SUCCEEDED") ||
                                                      state == QLatin1String("NOT_STARTED") ||
                                                      state == QLatin1String("FAILED"))) ||
                               (state == QLatin1String("FAILED") && number);
            if (!valid)
                throw badValue(text("VALUE"), attribute);
        }
        for (const Name& step : parseNames(m_session, text("STEP_NAME"))) {
            if (get(chainId, "STEP_TYPE", QStringLiteral("STEP:") + step.name).isEmpty())
                throw OraError(
                    27476,
                    QStringLiteral("%1 does not exist").arg(quotedPair(m_session, chainName, step.name)));
            if (attribute != QLatin1String("STATE")) {
                // The running chain's own flags; the chain's definition stays as it is.
                set(job.id, attribute.toLatin1().constData(),
                    m_v.boolean("VALUE", false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"),
                    QStringLiteral("RUNNING:") + step.name);
                continue;
            }
            Sql now(m_db, QStringLiteral("SELECT STATE FROM \"SYS$SCHEDRUN\" WHERE OBJ_ID = ? AND SUB = ?"));
            now.bind(1, job.id).bind(2, step.name);
            if (now.step() && now.text(0) == QLatin1String("RUNNING"))
                throw OraError(
                    27433, QStringLiteral("cannot alter state of step %1 job %2 to %3")
                               .arg(step.name, quotedPair(m_session, job.owner, job.name), text("VALUE")));
            now.reset();
            // The chain's runner takes the state in before it evaluates the rules again.
            Sql put(m_db, QStringLiteral("INSERT INTO \"SYS$SCHEDRUN\"(OBJ_ID, SUB, STATE, ERROR_CODE) "
                                         "VALUES(?, ?, ?, ?) ON CONFLICT(OBJ_ID, SUB) DO UPDATE SET STATE = "
                                         "excluded.STATE, ERROR_CODE = excluded.ERROR_CODE"));
            put.bind(1, job.id).bind(2, step.name).bind(3, state).bind(4, static_cast<qint64>(error)).run();
        }
    }

    void dropChainPart(bool rule)
    {
        const Found chain = require(m_session, name("CHAIN_NAME"), ChainKind());
        for (const Name& part : parseNames(m_session, text(rule ? "RULE_NAME" : "STEP_NAME"))) {
            Sql del(m_db, QStringLiteral("DELETE FROM \"SYS$SCHEDATTR\" WHERE OBJ_ID = ? AND SUB = ?"));
            del.bind(1, chain.id)
                .bind(2, (rule ? QStringLiteral("RULE:") : QStringLiteral("STEP:")) + part.name)
                .run();
            if (sqlite3_changes(m_db) == 0)
                throw OraError(
                    27476,
                    QStringLiteral("%1 does not exist").arg(quotedPair(m_session, chain.owner, part.name)));
        }
    }

    Found findNamed(const Name& n)
    {
        auto o = findAny(m_db, n);
        if (!o && n.owner != QLatin1String("SYS"))
            o = findAny(m_db, Name{QStringLiteral("SYS"), n.name});
        if (!o || (o->owner == QLatin1String("SYS") && !o->kind->sysOwned && n.owner != QLatin1String("SYS")))
            throw missing(m_session, n.owner, n.name);
        return *o;
    }

    void setAttribute(bool toNull)
    {
        const Found o = findNamed(parseName(m_session, text("NAME")));
        checkRights(m_session, o.owner, *o.kind);
        const QString attribute = text("ATTRIBUTE").toUpper();
        if (!AttributeNames(*o.kind).contains(attribute))
            throw OraError(27469, QStringLiteral("%1 is not a valid %2 attribute")
                                      .arg(text("ATTRIBUTE"), QLatin1String(o.kind->word)));
        const QByteArray key = attribute.toLatin1();
        QString value = toNull ? QString() : text("VALUE");
        if (o.kind == &JobKind() && jobRunning(m_db, o.id) && attribute != QLatin1String("COMMENTS"))
            throw OraError(27478,
                           QStringLiteral("job %1 is running").arg(quotedPair(m_session, o.owner, o.name)));
        if (attribute == QLatin1String("START_DATE") || attribute == QLatin1String("END_DATE")) {
            Values v;
            v.m_values[QStringLiteral("VALUE")] = m_v.value("VALUE");
            value = toNull ? QString() : dateText(m_session, v, "VALUE");
        } else if (attribute == QLatin1String("REPEAT_INTERVAL")) {
            checkRepeatInterval(value);
        } else if (attribute == QLatin1String("JOB_TYPE") || attribute == QLatin1String("PROGRAM_TYPE")) {
            value = value.toUpper();
            if (!toNull && !jobTypes().contains(value))
                throw badValue(text("VALUE"), attribute);
        } else if (attribute == QLatin1String("WINDOW_PRIORITY")) {
            value = windowPriority(toNull ? QStringLiteral("LOW") : value);
        } else if (attribute == QLatin1String("LOGGING_LEVEL")) {
            value = toNull ? QStringLiteral("RUNS") : loggingLevel(value);
        } else if (attribute == QLatin1String("PASSWORD")) {
            if (toNull)
                throw badValue(QStringLiteral("NULL"), attribute);
            return storePassword(o.id, value);
        } else if (attribute == QLatin1String("AUTO_DROP") || attribute == QLatin1String("RESTARTABLE") ||
                   attribute == QLatin1String("DETACHED") ||
                   attribute == QLatin1String("STOP_ON_WINDOW_CLOSE")) {
            value = m_v.boolean("VALUE", false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (attribute == QLatin1String("NUMBER_OF_ARGUMENTS")) {
            // A job that runs a program takes the program's count: its own may be cleared.
            const qint64 n = value.toLongLong();
            if (toNull && o.kind == &JobKind())
                value = QString();
            else if (toNull || n < 0 || n > 255)
                throw badValue(text("VALUE"), attribute);
            else
                value = QString::number(n);
        } else if (attribute == QLatin1String("PROGRAM_NAME") ||
                   attribute == QLatin1String("SCHEDULE_NAME")) {
            if (!toNull) {
                const Name ref = parseName(m_session, value);
                const QString type = attribute == QLatin1String("PROGRAM_NAME") ? QStringLiteral("PROGRAM")
                                                                                : QStringLiteral("SCHEDULE");
                if (!ddl::FindObject(m_db, ref.owner, ref.name, {type}))
                    throw missing(m_session, ref.owner, ref.name);
                set(o.id, attribute == QLatin1String("PROGRAM_NAME") ? "PROGRAM_OWNER" : "SCHEDULE_OWNER",
                    ref.owner);
                value = ref.name;
            } else {
                set(o.id, attribute == QLatin1String("PROGRAM_NAME") ? "PROGRAM_OWNER" : "SCHEDULE_OWNER",
                    QString());
            }
        } else if (attribute == QLatin1String("JOB_CLASS")) {
            const Name ref = resolveSys(m_session, toNull ? QStringLiteral("DEFAULT_JOB_CLASS") : value);
            if (ref.name != QLatin1String("DEFAULT_JOB_CLASS") &&
                !ddl::FindObject(m_db, ref.owner, ref.name, {QStringLiteral("JOB CLASS")}))
                throw missing(m_session, ref.owner, ref.name);
            value = ref.name;
        } else if (attribute == QLatin1String("EVENT_SPEC")) {
            set(o.id, "EVENT_CONDITION", value);
            value = toNull ? QString() : m_v.text("VALUE2");
        }
        set(o.id, key.constData(), value);
        if (o.kind == &WindowKind() &&
            (attribute == QLatin1String("START_DATE") || attribute == QLatin1String("REPEAT_INTERVAL") ||
             attribute == QLatin1String("END_DATE") || attribute == QLatin1String("SCHEDULE_NAME")))
            scheduleWindow(m_session, m_db, o.id);
        // A change to an enabled job's schedule moves its next run.
        if (o.kind == &JobKind() && get(o.id, "ENABLED") == QLatin1String("TRUE")) {
            if (attribute == QLatin1String("START_DATE") || attribute == QLatin1String("REPEAT_INTERVAL") ||
                attribute == QLatin1String("END_DATE") || attribute == QLatin1String("SCHEDULE_NAME")) {
                scheduleJob(m_session, m_db, o.id);
                m_wake = true;
            }
        }
    }

    void jobArgument(bool setValue)
    {
        const Found job = require(m_session, name("JOB_NAME"), JobKind());
        checkRights(m_session, job.owner, JobKind());
        // Arguments of the job's program (by name or position), else the job's own count.
        qint64 source = job.id;
        const QString programName = get(job.id, "PROGRAM_NAME");
        if (!programName.isEmpty())
            if (const auto p = ddl::FindObject(m_db, get(job.id, "PROGRAM_OWNER"), programName,
                                               {QStringLiteral("PROGRAM")}))
                source = p->id;
        const qint64 count = get(source, "NUMBER_OF_ARGUMENTS").toLongLong();
        qint64 position = 0;
        QString argName, argType;
        if (!m_v.isNull("ARGUMENT_NAME")) {
            argName = parseName(m_session, text("ARGUMENT_NAME")).name;
            Sql q(m_db, QStringLiteral(
                            "SELECT POSITION, TYPE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND NAME = ?"));
            q.bind(1, source).bind(2, argName);
            if (source == job.id || !q.step())
                throw OraError(
                    27484, QStringLiteral("Argument names are not supported for jobs without a program."));
            position = q.integer(0);
            argType = q.text(1);
        } else if (!m_v.isNull("ARGUMENT_POSITION")) {
            position = text("ARGUMENT_POSITION").toLongLong();
            if (source != job.id) {
                Sql q(m_db, QStringLiteral(
                                "SELECT NAME, TYPE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND POSITION = ?"));
                q.bind(1, source).bind(2, position);
                if (q.step()) {
                    argName = q.isNull(0) ? QString() : q.text(0);
                    argType = q.text(1);
                }
            }
        } else {
            throw WrongArguments{m_procedure};
        }
        if (position < 1 || position > count)
            throw OraError(27454,
                           QStringLiteral("argument name and position for job \"%1.%2\" is out of range")
                               .arg(job.owner, job.name));
        if (!setValue) {
            Sql del(m_db, QStringLiteral("DELETE FROM \"SYS$SCHEDARG\" WHERE OBJ_ID = ? AND POSITION = ?"));
            del.bind(1, job.id).bind(2, position).run();
            return;
        }
        Sql add(m_db,
                QStringLiteral("INSERT OR REPLACE INTO \"SYS$SCHEDARG\"(OBJ_ID, POSITION, NAME, TYPE, VALUE, "
                               "HAS_VALUE) VALUES(?, ?, ?, ?, ?, 1)"));
        add.bind(1, job.id).bind(2, position).bind(3, argName);
        add.bind(4, argType.isEmpty() ? QStringLiteral("VARCHAR2") : argType)
            .bind(5, text("ARGUMENT_VALUE"))
            .run();
    }

    void enableDisable(bool enable)
    {
        for (const Name& n : parseNames(m_session, text("NAME"))) {
            const Found o = findNamed(n);
            checkRights(m_session, o.owner, *o.kind);
            if (enable) {
                enableObject(m_session, m_db, o);
                m_wake = m_wake || o.kind == &JobKind();
                continue;
            }
            if (o.kind == &JobKind()) {
                if (jobRunning(m_db, o.id) && !m_v.boolean("FORCE", false))
                    throw OraError(
                        27478,
                        QStringLiteral("job %1 is running").arg(quotedPair(m_session, o.owner, o.name)));
                set(o.id, "STATE", QStringLiteral("DISABLED"));
            } else if (o.kind == &ProgramKind() || o.kind == &ChainKind()) {
                const Found ref = o;
                if (!m_v.boolean("FORCE", false))
                    for (qint64 jobId : dependentJobs(m_db, ref))
                        if (get(jobId, "ENABLED") == QLatin1String("TRUE"))
                            throw OraError(
                                27479, QStringLiteral("Cannot disable %1 because other objects depend on it")
                                           .arg(quotedPair(m_session, o.owner, o.name)));
            }
            set(o.id, "ENABLED", QStringLiteral("FALSE"));
            if (o.kind == &WindowKind())
                scheduleWindow(m_session, m_db, o.id);
        }
    }

    // A forced drop stops the runs it would cut as STOP_JOB does, in whichever process they
    // run, and waits for their end (ORA-27365 when one does not end in time): the drop comes
    // after, in a transaction the runs' ends are not waiting for.
    void stopRunsBeforeDrop()
    {
        if (!m_v.boolean("FORCE", false))
            return;
        const Kind* kind = dropKind();
        std::vector<qint64> runs;
        for (const Name& n :
             parseNames(m_session, text(m_signatureFirst().toLatin1().constData()), kind->sysOwned)) {
            const Found o = require(m_session, n, *kind);
            checkRights(m_session, o.owner, *kind);
            for (qint64 job : runsUsing(m_session.connection(), o))
                if (std::find(runs.begin(), runs.end(), job) == runs.end())
                    runs.push_back(job);
        }
        if (runs.empty())
            return;
        m_session.commit();
        ddl::InDdl(m_session, [&](sqlite3* db) {
            for (qint64 job : runs) {
                Sql stop(db,
                         QStringLiteral(
                             "UPDATE \"SYS$SCHEDRUN\" SET STOP_REQUESTED = 1 WHERE OBJ_ID = ? AND SUB = ''"));
                stop.bind(1, job).run();
            }
        });
        for (qint64 job : runs)
            StopRun(m_session, job);
    }

    const Kind* dropKind() const
    {
        static const std::vector<std::pair<const char*, const Kind*>> drops = {
            {"DROP_JOB", &JobKind()},
            {"DROP_PROGRAM", &ProgramKind()},
            {"DROP_SCHEDULE", &ScheduleKind()},
            {"DROP_EVENT_SCHEDULE", &ScheduleKind()},
            {"DROP_JOB_CLASS", &JobClassKind()},
            {"DROP_CHAIN", &ChainKind()},
            {"DROP_CREDENTIAL", &CredentialKind()},
            {"DROP_FILE_WATCHER", &FileWatcherKind()},
            {"DROP_DATABASE_DESTINATION", &DestinationKind()},
            {"DROP_GROUP", &GroupKind()},
            {"DROP_WINDOW", &WindowKind()}};
        for (const auto& [call, k] : drops)
            if (m_procedure == QLatin1String(call))
                return k;
        throw WrongArguments{m_procedure};
    }

    void drop()
    {
        const Kind* kind = dropKind();
        const QString argument = m_signatureFirst();
        const bool force = m_v.boolean("FORCE", false);
        for (const Name& n : parseNames(m_session, text(argument.toLatin1().constData()), kind->sysOwned)) {
            const Found o = require(m_session, n, *kind);
            checkRights(m_session, o.owner, *kind);
            if (kind == &JobKind() && jobRunning(m_db, o.id)) {
                if (!force)
                    throw OraError(
                        27478,
                        QStringLiteral("job %1 is running").arg(quotedPair(m_session, o.owner, o.name)));
                InterruptJob(m_session.database(), o.id);
            }
            const std::vector<qint64> dependents = dependentJobs(m_db, o);
            if (!dependents.empty()) {
                if (!force)
                    throw OraError(27479, QStringLiteral("Cannot drop %1 because other objects depend on it")
                                              .arg(quotedPair(m_session, o.owner, o.name)));
                // Forced: the jobs that use it are disabled.
                for (qint64 jobId : dependents) {
                    set(jobId, "ENABLED", QStringLiteral("FALSE"));
                    set(jobId, "STATE", QStringLiteral("BROKEN"));
                }
            }
            dropObject(m_db, o.id);
        }
    }

    QString m_signatureFirst() const
    {
        for (const Signature& s : signatures())
            if (m_package == QLatin1String(s.package) && m_procedure == QLatin1String(s.procedure))
                return QString::fromLatin1(s.parameters.front().name);
        return QString();
    }

    void runJob()
    {
        const bool current = m_v.boolean("USE_CURRENT_SESSION", true);
        m_session.commit();
        std::vector<Found> jobs;
        for (const Name& n : parseNames(m_session, text("JOB_NAME"))) {
            const Found job = require(m_session, n, JobKind());
            checkRights(m_session, job.owner, JobKind());
            if (jobRunning(m_session.connection(), job.id))
                throw OraError(
                    27478,
                    QStringLiteral("job %1 is running").arg(quotedPair(m_session, job.owner, job.name)));
            jobs.push_back(job);
        }
        for (const Found& job : jobs) {
            // On a session of its own: a job slave runs it, the caller goes on.
            if (!current) {
                const qint64 id = job.id;
                StartJob(m_session, id, [id](SampleSession& slave) { RunJob(slave, id, false, QString()); });
                continue;
            }
            const RunOutcome outcome = RunJob(m_session, job.id, current, QString());
            // The caller's session hears of the failure of a run it made itself.
            if (current && outcome.failed)
                throw EDatabaseError(outcome.errorCode, outcome.errorText);
        }
    }

    // ORA-27432 for a step the chain does not have.
    void requireStep(const Found& chain, const QString& step)
    {
        if (!Attribute(m_session.connection(), chain.id, QStringLiteral("STEP_TYPE"),
                       QStringLiteral("STEP:") + step))
            throw OraError(27432, QStringLiteral("step \"%1\" does not exist for chain \"%2\".\"%3\"")
                                      .arg(step, chain.owner, chain.name));
    }

    void runChain()
    {
        const Found chain = require(m_session, name("CHAIN_NAME"), ChainKind());
        QStringList steps;
        StepStates states;
        if (m_v.has("STEP_STATE_LIST")) {
            for (const QVariant& row : m_v.value("STEP_STATE_LIST").toList()) {
                const QStringList fields = row.toStringList();
                if (fields.size() != 2)
                    throw WrongArguments{m_procedure};
                const QString step = parseName(m_session, fields[0]).name;
                const QStringList state = fields[1].simplified().toUpper().split(QLatin1Char(' '));
                bool number = state.size() == 2;
                const int error = number ? state[1].toInt(&number) : 0;
                const bool valid =
                    (state.size() == 1 &&
                     (state[0] == QLatin1String("SUCCEEDED") || state[0] == QLatin1String("STOPPED") ||
                      state[0] == QLatin1String("FAILED") || state[0] == QLatin1String("NOT_STARTED") ||
                      state[0] == QLatin1String("START"))) ||
                    (state[0] == QLatin1String("FAILED") && number);
                if (!valid)
                    throw badValue(fields[1], QStringLiteral("STEP_STATE_LIST"));
                requireStep(chain, step);
                if (state[0] == QLatin1String("START"))
                    steps << step;
                else
                    states.push_back({step, state[0], error});
            }
        } else if (!m_v.isNull("START_STEPS")) {
            for (const Name& s : parseNames(m_session, text("START_STEPS"))) {
                requireStep(chain, s.name);
                steps << s.name;
            }
        }
        Name jobName{chain.owner, QString()};
        if (!m_v.isNull("JOB_NAME"))
            jobName = name("JOB_NAME");
        qint64 jobId = 0;
        ddl::InDdl(m_session, [&](sqlite3* db) {
            m_db = db;
            if (jobName.name.isEmpty()) {
                Sql next(db, QStringLiteral("SELECT COALESCE(MAX(LOG_ID), 0) + 1 FROM \"SYS$SCHEDLOG\""));
                next.step();
                jobName.name = QStringLiteral("RUN_CHAIN$%1").arg(next.integer(0));
            }
            jobId = create(jobName, JobKind());
            set(jobId, "JOB_TYPE", QStringLiteral("CHAIN"));
            set(jobId, "JOB_ACTION", QuotedName(chain.owner, chain.name));
            set(jobId, "NUMBER_OF_ARGUMENTS", QStringLiteral("0"));
            set(jobId, "JOB_CLASS", QStringLiteral("DEFAULT_JOB_CLASS"));
            set(jobId, "AUTO_DROP", QStringLiteral("TRUE"));
            set(jobId, "ENABLED", QStringLiteral("FALSE"));
            set(jobId, "STATE", QStringLiteral("RUNNING"));
            set(jobId, "RUN_COUNT", QStringLiteral("0"));
            set(jobId, "FAILURE_COUNT", QStringLiteral("0"));
        });
        // A job slave runs the chain; the chain's job drops itself once its chain has ended.
        StartJob(m_session, jobId, [jobId, steps, states](SampleSession& slave) {
            try {
                RunJob(slave, jobId, true, QString(), steps, states);
            } catch (const EDatabaseError&) {
                // the run's own failure is in its log
            }
            ddl::InDdl(slave, [&](sqlite3* db) { dropObject(db, jobId); });
        });
    }

    void stopJob()
    {
        m_session.commit();
        // A job, or a running chain step as owner.job.step.
        std::vector<std::pair<Found, QString>> jobs;
        for (const QString& item : splitOutsideQuotes(text("JOB_NAME"), QLatin1Char(','))) {
            if (item.trimmed().isEmpty())
                continue;
            QString step;
            Name n;
            try {
                ddl::Cursor c(item.trimmed());
                const auto [schema, job] = c.qualified(27452);
                if (!c.atEnd()) {
                    c.expect(".");
                    step = c.name(27452);
                }
                c.expectEnd();
                n = {schema.isEmpty() ? m_session.context().schema : schema, job};
            } catch (const EDatabaseError&) {
                throw OraError(
                    27452,
                    QStringLiteral("%1 is an invalid name for a database object.").arg(item.trimmed()));
            }
            jobs.emplace_back(require(m_session, n, JobKind()), step);
        }
        if (jobs.empty())
            throw OraError(
                27452, QStringLiteral("%1 is an invalid name for a database object.").arg(text("JOB_NAME")));
        ddl::InDdl(m_session, [&](sqlite3* db) {
            for (const auto& [job, step] : jobs) {
                checkRights(m_session, job.owner, JobKind());
                if (!jobRunning(db, job.id))
                    throw OraError(27366, QStringLiteral("job %1 is not running")
                                              .arg(quotedPair(m_session, job.owner, job.name)));
                if (step.isEmpty()) {
                    Sql stop(db, QStringLiteral(
                                     "UPDATE \"SYS$SCHEDRUN\" SET STOP_REQUESTED = 1 WHERE OBJ_ID = ?"));
                    stop.bind(1, job.id).run();
                    continue;
                }
                Sql stop(db,
                         QStringLiteral("UPDATE \"SYS$SCHEDRUN\" SET STOP_REQUESTED = 1 WHERE OBJ_ID = ? AND "
                                        "SUB = ? AND STATE = 'RUNNING'"));
                stop.bind(1, job.id).bind(2, step).run();
                if (sqlite3_changes(db) == 0)
                    throw OraError(27366, QStringLiteral("job %1.%2 is not running")
                                              .arg(quotedPair(m_session, job.owner, job.name), step));
            }
        });
        for (const auto& [job, step] : jobs) {
            if (step.isEmpty())
                StopRun(m_session, job.id);
            else
                InterruptJob(m_session.database(), job.id);
        }
    }

    SampleSession& m_session;
    QString m_package;
    QString m_procedure;
    const Values& m_v;
    sqlite3* m_db = nullptr;
    bool m_wake = false;
};

} // namespace

bool HasProcedure(const QString& package, const QString& procedure)
{
    return std::any_of(signatures().begin(), signatures().end(), [&](const Signature& s) {
        return package == QLatin1String(s.package) && procedure == QLatin1String(s.procedure);
    });
}

bool HasPackage(SampleSession& session, const QString& package)
{
    if (package == QLatin1String("DBMS_SCHEDULER"))
        return ddl::ServerAtLeast(session, "10.1");
    if (package == QLatin1String("DBMS_CREDENTIAL"))
        return ddl::ServerAtLeast(session, "12.1.0.2");
    return false;
}

std::optional<QVariant> Constant(const QString& package, const QString& name)
{
    if (package != QLatin1String("DBMS_SCHEDULER"))
        return std::nullopt;
    static const QHash<QString, qint64> constants = {{QStringLiteral("LOGGING_OFF"), 32},
                                                     {QStringLiteral("LOGGING_RUNS"), 64},
                                                     {QStringLiteral("LOGGING_FAILED_RUNS"), 128},
                                                     {QStringLiteral("LOGGING_FULL"), 256}};
    const auto it = constants.find(name);
    if (it == constants.end())
        return std::nullopt;
    return QVariant(*it);
}

void Call(SampleSession& session, const QString& package, const QString& procedure,
          const Arguments& arguments)
{
    // DBMS_SCHEDULER.CREATE_CREDENTIAL came with 11.2.
    if (package == QLatin1String("DBMS_SCHEDULER") && procedure.contains(QLatin1String("CREDENTIAL")) &&
        !ddl::ServerAtLeast(session, "11.2"))
        throw WrongArguments{procedure};
    const Values values = bindArguments(package, procedure, arguments);
    Calls(session, package, procedure, values).run();
}

} // namespace sample::scheduler
