// Version, NLS, instance, database, container and parameter views. Their
// rows come from the knobs and the session, fixed when a statement is translated (a knob
// change makes statements translate again).

#include "platform/db/sample/dictionary/samplecatalog.h"
#include "platform/db/sample/dictionary/sampledictionaryviews.h"
#include "platform/db/sample/dictionary/sampleparameters.h"
#include "platform/db/sample/instance/samplesqltrace.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

namespace sample::dictionary {

namespace {

const char* const startupTime = "2026-01-05 08:30:00";
const char* const databaseCreated = "2024-04-01 10:00:00";
const qint64 databaseId = 3141592653LL;

int major(const QString& version)
{
    return version.section(QLatin1Char('.'), 0, 0).toInt();
}

QString productName(const QString& version)
{
    const int m = major(version);
    if (m >= 18)
        return QStringLiteral("Oracle Database %1c Enterprise Edition").arg(m);
    if (m == 12)
        return QStringLiteral("Oracle Database 12c Enterprise Edition");
    if (m == 11 || m == 10)
        return QStringLiteral("Oracle Database %1g Enterprise Edition").arg(m);
    if (m == 9)
        return QStringLiteral("Oracle9i Enterprise Edition");
    return QStringLiteral("Oracle8i Enterprise Edition");
}

QString num(qint64 n)
{
    return QString::number(n);
}

std::vector<std::pair<const char*, QString>> SessionNlsValues(const SessionContext& s)
{
    return {{"NLS_LANGUAGE", QStringLiteral("AMERICAN")},
            {"NLS_TERRITORY", QStringLiteral("JAPAN")},
            {"NLS_CURRENCY", QStringLiteral("￥")},
            {"NLS_ISO_CURRENCY", QStringLiteral("JAPAN")},
            {"NLS_NUMERIC_CHARACTERS", QStringLiteral(".,")},
            {"NLS_CALENDAR", QStringLiteral("GREGORIAN")},
            {"NLS_DATE_FORMAT", s.nlsDateFormat},
            {"NLS_DATE_LANGUAGE", QStringLiteral("AMERICAN")},
            {"NLS_CHARACTERSET", QStringLiteral("AL32UTF8")},
            {"NLS_SORT", QStringLiteral("BINARY")},
            {"NLS_TIME_FORMAT", QStringLiteral("HH24:MI:SSXFF")},
            {"NLS_TIMESTAMP_FORMAT", s.nlsTimestampFormat},
            {"NLS_TIME_TZ_FORMAT", QStringLiteral("HH24:MI:SSXFF TZR")},
            {"NLS_TIMESTAMP_TZ_FORMAT", QStringLiteral("RR-MM-DD HH24:MI:SSXFF TZR")},
            {"NLS_DUAL_CURRENCY", QStringLiteral("￥")},
            {"NLS_NCHAR_CHARACTERSET", QStringLiteral("AL16UTF16")},
            {"NLS_COMP", QStringLiteral("BINARY")},
            {"NLS_LENGTH_SEMANTICS", s.nlsLengthSemantics},
            {"NLS_NCHAR_CONV_EXCP", QStringLiteral("FALSE")}};
}

struct Container
{
    QString name;
    int id;
    qint64 uid;
    QString openMode;
};

// The containers the knob shows: none in a non-CDB; the seed and two PDBs in the root;
// only the current one in a PDB.
std::vector<Container> containers(const Knobs& k)
{
    if (k.container == QLatin1String("root"))
        return {{QStringLiteral("PDB$SEED"), 2, 2718281828LL, QStringLiteral("READ ONLY")},
                {QStringLiteral("QSPDB1"), 3, 1618033988LL, QStringLiteral("READ WRITE")},
                {QStringLiteral("QSPDB2"), 4, 1414213562LL, QStringLiteral("MOUNTED")}};
    if (k.container == QLatin1String("pdb"))
        return {{QStringLiteral("QSPDB1"), 3, 1618033988LL, QStringLiteral("READ WRITE")}};
    return {};
}

struct Parameter
{
    const char* name;
    int type; // 1 boolean, 2 string, 3 integer, 6 big integer
    const char* value;
    const char* display;
    const char* sessionModifiable;
    const char* systemModifiable;
    const char* since;
    const char* description;
};

const Parameter parameters[] = {
    {"audit_trail", 2, "DB", "DB", "FALSE", "FALSE", "", "enable system auditing"},
    {"background_dump_dest", 2, "/u01/app/oracle/diag/rdbms/qsdemo/qsdemo/trace", nullptr, "FALSE",
     "IMMEDIATE", "", "Detached process dump directory"},
    {"compatible", 2, nullptr, nullptr, "FALSE", "FALSE", "",
     "Database will be completely compatible with this software version"},
    {"control_files", 2, "/u01/oradata/QSDEMO/control01.ctl, /u01/oradata/QSDEMO/control02.ctl", nullptr,
     "FALSE", "FALSE", "", "control file names list"},
    {"cursor_sharing", 2, "EXACT", "EXACT", "TRUE", "IMMEDIATE", "", "cursor sharing mode"},
    {"db_block_size", 3, "8192", "8192", "FALSE", "FALSE", "", "Size of database block in bytes"},
    {"db_cache_size", 6, "0", "0", "FALSE", "IMMEDIATE", "",
     "Size of DEFAULT buffer pool for standard block size buffers"},
    {"db_create_file_dest", 2, nullptr, nullptr, "TRUE", "IMMEDIATE", "", "default database location"},
    {"db_domain", 2, nullptr, nullptr, "FALSE", "FALSE", "",
     "directory part of global database name stored with CREATE DATABASE"},
    {"db_files", 3, "200", "200", "FALSE", "FALSE", "", "max allowable # db files"},
    {"db_name", 2, "QSDEMO", "QSDEMO", "FALSE", "FALSE", "", "database name specified in CREATE DATABASE"},
    {"db_recovery_file_dest", 2, "/u01/app/oracle/fast_recovery_area", nullptr, "FALSE", "IMMEDIATE", "10.1",
     "default database recovery file location"},
    {"diagnostic_dest", 2, "/u01/app/oracle", nullptr, "FALSE", "IMMEDIATE", "11.1",
     "diagnostic base directory"},
    {"enable_pluggable_database", 1, nullptr, nullptr, "FALSE", "FALSE", "12.1", "Enable Pluggable Database"},
    {"inmemory_size", 6, "268435456", "256M", "FALSE", "IMMEDIATE", "12.1.0.2",
     "size in bytes of in-memory area"},
    {"instance_name", 2, "qsdemo", "qsdemo", "FALSE", "FALSE", "", "instance name supported by the instance"},
    {"java_pool_size", 6, "0", "0", "FALSE", "IMMEDIATE", "", "size in bytes of java pool"},
    {"job_queue_processes", 3, "40", "40", "FALSE", "IMMEDIATE", "",
     "maximum number of job queue slave processes"},
    {"large_pool_size", 6, "0", "0", "FALSE", "IMMEDIATE", "", "size in bytes of large pool"},
    {"log_archive_dest_1", 2, nullptr, nullptr, "TRUE", "IMMEDIATE", "",
     "archival destination #1 text string"},
    {"log_buffer", 6, "7634944", "7456K", "FALSE", "FALSE", "", "redo circular buffer size"},
    {"memory_target", 6, "0", "0", "FALSE", "IMMEDIATE", "11.1", "Target size of Oracle SGA and PGA memory"},
    {"nls_date_format", 2, nullptr, nullptr, "TRUE", "FALSE", "", "NLS Oracle date format"},
    {"nls_language", 2, "AMERICAN", "AMERICAN", "TRUE", "FALSE", "", "NLS language name"},
    {"nls_length_semantics", 2, "BYTE", "BYTE", "TRUE", "IMMEDIATE", "9.0",
     "create columns using byte or char semantics by default"},
    {"nls_territory", 2, "JAPAN", "JAPAN", "TRUE", "FALSE", "", "NLS territory name"},
    {"open_cursors", 3, "300", "300", "FALSE", "IMMEDIATE", "", "max # cursors per session"},
    {"optimizer_mode", 2, "ALL_ROWS", "ALL_ROWS", "TRUE", "IMMEDIATE", "", "optimizer mode"},
    {"os_authent_prefix", 2, "ops$", "ops$", "FALSE", "FALSE", "", "prefix for auto-logon accounts"},
    {"pga_aggregate_target", 6, "536870912", "512M", "FALSE", "IMMEDIATE", "9.0",
     "Target size for the aggregate PGA memory consumed by the instance"},
    {"processes", 3, "300", "300", "FALSE", "FALSE", "", "user processes"},
    {"remote_login_passwordfile", 2, "EXCLUSIVE", "EXCLUSIVE", "FALSE", "FALSE", "",
     "password file usage parameter"},
    {"service_names", 2, "QSDEMO", "QSDEMO", "FALSE", "IMMEDIATE", "",
     "service names supported by the instance"},
    {"sessions", 3, "472", "472", "FALSE", "FALSE", "", "user and system sessions"},
    {"sga_target", 6, "1610612736", "1536M", "FALSE", "IMMEDIATE", "10.1", "Target size of SGA"},
    {"shared_pool_size", 6, "0", "0", "FALSE", "IMMEDIATE", "", "size in bytes of shared pool"},
    {"sql_trace", 1, "FALSE", "FALSE", "TRUE", "IMMEDIATE", "", "enable SQL trace"},
    {"statistics_level", 2, "TYPICAL", "TYPICAL", "TRUE", "IMMEDIATE", "9.2", "statistics level"},
    {"timed_statistics", 1, "TRUE", "TRUE", "TRUE", "IMMEDIATE", "", "maintain internal timing statistics"},
    {"undo_management", 2, nullptr, nullptr, "FALSE", "FALSE", "9.0",
     "instance runs in SYS auto-tuned undo mode if TRUE, else RBU mode"},
    {"undo_tablespace", 2, "UNDOTBS1", "UNDOTBS1", "FALSE", "IMMEDIATE", "9.0", "use/switch undo tablespace"},
    {"user_dump_dest", 2, "/u01/app/oracle/diag/rdbms/qsdemo/qsdemo/trace", nullptr, "FALSE", "IMMEDIATE", "",
     "User process dump directory"},
    // The memory page's and the advice dialogs' parameters, and one whose change is deferred.
    {"db_cache_advice", 2, "ON", "ON", "TRUE", "IMMEDIATE", "9.0", "Buffer cache sizing advisory"},
    {"memory_max_target", 6, "0", "0", "FALSE", "FALSE", "11.1", "Max size for Memory Target"},
    {"sort_area_size", 3, "65536", "65536", "TRUE", "DEFERRED", "", "size of in-memory sort work area"},
};

} // namespace

std::optional<SystemParameter> FindSystemParameter(const QString& name, const QString& version)
{
    for (const Parameter& p : parameters)
        if (name == QLatin1String(p.name) && VersionAtLeast(version, QString::fromLatin1(p.since)))
            return SystemParameter{p.type, QString::fromLatin1(p.systemModifiable)};
    return std::nullopt;
}

void RegisterInstanceViews(DictionaryRegistry& registry)
{
    AddDynamicView(
        registry, "PRODUCT_COMPONENT_VERSION", "PRODUCT V80, VERSION V80, VERSION_FULL V80 18.0, STATUS V80",
        [](SampleDatabase& db, const SessionContext&) {
            const Knobs k = db.knobs();
            // The program's fallback when the version cannot be read.
            if (k.versionUnreadable)
                throw OraError(942, QStringLiteral("table or view does not exist"));
            const QString v = Literal(k.version);
            std::vector<QStringList> rows;
            for (const QString& product :
                 {productName(k.version) + QLatin1Char(' '), QStringLiteral("PL/SQL "),
                  QStringLiteral("CORE "), QStringLiteral("TNS for Linux: "), QStringLiteral("NLSRTL ")})
                rows.push_back({Literal(product), v, v, QStringLiteral("'Production'")});
            return Rows(rows, {QStringLiteral("PRODUCT"), QStringLiteral("VERSION"),
                               QStringLiteral("VERSION_FULL"), QStringLiteral("STATUS")});
        },
        false);

    AddDynamicView(
        registry, "V$VERSION", "BANNER V80, BANNER_FULL V160 18.0, BANNER_LEGACY V80 18.0, CON_ID N 12.1",
        [](SampleDatabase& db, const SessionContext& s) {
            const QString v = db.knobs().version;
            const QStringList banners = {QStringLiteral("%1 Release %2 - Production").arg(productName(v), v),
                                         QStringLiteral("PL/SQL Release %1 - Production").arg(v),
                                         QStringLiteral("CORE\t%1\tProduction").arg(v),
                                         QStringLiteral("TNS for Linux: Version %1 - Production").arg(v),
                                         QStringLiteral("NLSRTL Version %1 - Production").arg(v)};
            std::vector<QStringList> rows;
            for (const QString& b : banners)
                rows.push_back({Literal(b), Literal(b), Literal(b), num(s.containerId)});
            return Rows(rows, {QStringLiteral("BANNER"), QStringLiteral("BANNER_FULL"),
                               QStringLiteral("BANNER_LEGACY"), QStringLiteral("CON_ID")});
        },
        false);

    AddDynamicView(
        registry, "V$INSTANCE",
        "INSTANCE_NUMBER N, INSTANCE_NAME V16, HOST_NAME V64, VERSION V17, STARTUP_TIME D, STATUS V12,"
        "DATABASE_STATUS V17, INSTANCE_ROLE V18, CON_ID N 12.1",
        [](SampleDatabase& db, const SessionContext& s) {
            return Rows({{QStringLiteral("1"), Literal(s.instanceName), QStringLiteral("'qsdemo-host'"),
                          Literal(db.knobs().version), Literal(QString::fromLatin1(startupTime)),
                          QStringLiteral("'OPEN'"), QStringLiteral("'ACTIVE'"),
                          QStringLiteral("'PRIMARY_INSTANCE'"), num(0)}},
                        {QStringLiteral("INSTANCE_NUMBER"), QStringLiteral("INSTANCE_NAME"),
                         QStringLiteral("HOST_NAME"), QStringLiteral("VERSION"),
                         QStringLiteral("STARTUP_TIME"), QStringLiteral("STATUS"),
                         QStringLiteral("DATABASE_STATUS"), QStringLiteral("INSTANCE_ROLE"),
                         QStringLiteral("CON_ID")});
        },
        true);

    AddDynamicView(
        registry, "V$DATABASE",
        "DBID N, NAME V9, CREATED D, LOG_MODE V12, OPEN_MODE V20, CDB V3 12.1, CON_ID N 12.1, CON_DBID N "
        "12.1",
        [](SampleDatabase& db, const SessionContext& s) {
            const Knobs k = db.knobs();
            const bool cdb = k.container == QLatin1String("root") || k.container == QLatin1String("pdb");
            // In a PDB, CON_DBID is the PDB's; in the root it matches no PDB.
            qint64 conDbid = databaseId;
            if (k.container == QLatin1String("pdb"))
                conDbid = containers(k).front().uid;
            return Rows(
                {{num(databaseId), Literal(s.dbName), Literal(QString::fromLatin1(databaseCreated)),
                  QStringLiteral("'NOARCHIVELOG'"), QStringLiteral("'READ WRITE'"),
                  cdb ? QStringLiteral("'YES'") : QStringLiteral("'NO'"), num(s.containerId), num(conDbid)}},
                {QStringLiteral("DBID"), QStringLiteral("NAME"), QStringLiteral("CREATED"),
                 QStringLiteral("LOG_MODE"), QStringLiteral("OPEN_MODE"), QStringLiteral("CDB"),
                 QStringLiteral("CON_ID"), QStringLiteral("CON_DBID")});
        },
        true);

    // The parameters before ALTER SYSTEM: their values from the knobs and the session.
    const auto startingRows = [](SampleDatabase& db, const SessionContext& s) {
        const Knobs k = db.knobs();
        std::vector<QStringList> rows;
        int number = 0;
        for (const Parameter& p : parameters) {
            ++number;
            if (!VersionAtLeast(k.version, QString::fromLatin1(p.since)))
                continue;
            const QString name = QString::fromLatin1(p.name);
            QString value = p.value ? QString::fromLatin1(p.value) : QString();
            if (name == QLatin1String("compatible"))
                value = k.version.section(QLatin1Char('.'), 0, 2);
            else if (name == QLatin1String("undo_management"))
                value = k.undoManagement;
            else if (name == QLatin1String("enable_pluggable_database"))
                value =
                    k.container == QLatin1String("none") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
            else if (name == QLatin1String("nls_date_format"))
                value = s.nlsDateFormat;
            else if (name == QLatin1String("user_dump_dest"))
                value = instance::TraceFolder(db);
            const QString display = p.display ? QString::fromLatin1(p.display) : value;
            const bool isDefault = !p.value || name == QLatin1String("sql_trace");
            rows.push_back({num(number), Literal(name), num(p.type),
                            Literal(value.isEmpty() ? QString() : value),
                            Literal(display.isEmpty() ? QString() : display),
                            isDefault ? QStringLiteral("'TRUE'") : QStringLiteral("'FALSE'"),
                            Literal(QString::fromLatin1(p.sessionModifiable)),
                            Literal(QString::fromLatin1(p.systemModifiable)),
                            Literal(QString::fromLatin1(p.description)), num(s.containerId)});
        }
        return Rows(rows,
                    {QStringLiteral("NUM"), QStringLiteral("NAME"), QStringLiteral("TYPE"),
                     QStringLiteral("VALUE"), QStringLiteral("DISPLAY_VALUE"), QStringLiteral("ISDEFAULT"),
                     QStringLiteral("ISSES_MODIFIABLE"), QStringLiteral("ISSYS_MODIFIABLE"),
                     QStringLiteral("DESCRIPTION"), QStringLiteral("CON_ID")});
    };
    // Values ALTER SYSTEM set in memory are read from the catalog as the statement runs.
    const auto parameterRows = [startingRows](SampleDatabase& db, const SessionContext& s) {
        return QStringLiteral(
                   "SELECT P.NUM, P.NAME, P.TYPE, CASE WHEN M.VALUE IS NULL THEN P.VALUE ELSE "
                   "NULLIF(SUBSTR(M.VALUE, 2), '') END AS VALUE, CASE WHEN M.VALUE IS NULL THEN "
                   "P.DISPLAY_VALUE "
                   "ELSE NULLIF(SUBSTR(D.VALUE, 2), '') END AS DISPLAY_VALUE, CASE WHEN M.VALUE IS NULL THEN "
                   "P.ISDEFAULT ELSE 'FALSE' END AS ISDEFAULT, P.ISSES_MODIFIABLE, P.ISSYS_MODIFIABLE, CASE "
                   "WHEN "
                   "M.VALUE IS NULL THEN 'FALSE' ELSE 'SYSTEM_MOD' END AS ISMODIFIED, P.DESCRIPTION, "
                   "P.CON_ID "
                   "FROM (%1) AS P LEFT JOIN \"SYS$CONFIG\" AS M ON M.NAME = 'PARAMETER:' || P.NAME "
                   "LEFT JOIN \"SYS$CONFIG\" AS D ON D.NAME = 'PARAMETER_DISPLAY:' || P.NAME")
            .arg(startingRows(db, s));
    };
    const char* parameterColumns =
        "NUM N, NAME V80, TYPE N, VALUE V4000, DISPLAY_VALUE V4000, ISDEFAULT V9, ISSES_MODIFIABLE V5,"
        "ISSYS_MODIFIABLE V9, ISMODIFIED V10, DESCRIPTION V255, CON_ID N 12.1";
    AddDynamicView(registry, "V$PARAMETER", parameterColumns, parameterRows, true);
    AddDynamicView(registry, "V$SYSTEM_PARAMETER", parameterColumns, parameterRows, true);

    // The server parameter file: the values given in it at creation, then those ALTER SYSTEM
    // wrote to it (a value, or "-" for one RESET took out).
    AddDynamicView(
        registry, "V$SPPARAMETER",
        "SID V80, NAME V80, TYPE V11, VALUE V255, DISPLAY_VALUE V255 10.1, ISSPECIFIED V6, ORDINAL N,"
        "UPDATE_COMMENT V255, CON_ID N 12.1",
        [startingRows](SampleDatabase& db, const SessionContext& s) {
            return QStringLiteral(
                       "SELECT '*' AS SID, P.NAME, CASE P.TYPE WHEN 1 THEN 'boolean' WHEN 2 THEN 'string' "
                       "WHEN "
                       "3 THEN 'integer' ELSE 'big integer' END AS TYPE, CASE WHEN F.VALUE IS NULL THEN "
                       "CASE WHEN P.ISDEFAULT = 'FALSE' THEN P.VALUE END WHEN F.VALUE = '-' THEN NULL ELSE "
                       "NULLIF(SUBSTR(F.VALUE, 2), '') END AS VALUE, CASE WHEN F.VALUE IS NULL THEN CASE "
                       "WHEN "
                       "P.ISDEFAULT = 'FALSE' THEN P.DISPLAY_VALUE END WHEN F.VALUE = '-' THEN NULL ELSE "
                       "NULLIF(SUBSTR(F.VALUE, 2), '') END AS DISPLAY_VALUE, CASE WHEN (F.VALUE IS NULL AND "
                       "P.ISDEFAULT = 'FALSE') OR F.VALUE LIKE '=%' THEN 'TRUE' ELSE 'FALSE' END AS "
                       "ISSPECIFIED, "
                       "CASE WHEN (F.VALUE IS NULL AND P.ISDEFAULT = 'FALSE') OR F.VALUE LIKE '=%' THEN 1 "
                       "ELSE 0 "
                       "END AS ORDINAL, C.VALUE AS UPDATE_COMMENT, P.CON_ID FROM (%1) AS P LEFT JOIN "
                       "\"SYS$CONFIG\" AS F ON F.NAME = 'SPPARAMETER:' || P.NAME LEFT JOIN \"SYS$CONFIG\" AS "
                       "C "
                       "ON C.NAME = 'SPPARAMETER_COMMENT:' || P.NAME")
                .arg(startingRows(db, s));
        },
        true);

    // Session NLS settings; the database's own in NLS_DATABASE_PARAMETERS.
    AddDynamicView(
        registry, "V$NLS_PARAMETERS", "PARAMETER V64, VALUE V64, CON_ID N 12.1",
        [](SampleDatabase&, const SessionContext& s) {
            std::vector<QStringList> rows;
            for (const auto& [name, value] : SessionNlsValues(s))
                rows.push_back({Literal(QString::fromLatin1(name)), Literal(value), num(s.containerId)});
            return Rows(rows,
                        {QStringLiteral("PARAMETER"), QStringLiteral("VALUE"), QStringLiteral("CON_ID")});
        },
        false);
    // The session's settings without the character sets, which only the database sets.
    AddDynamicView(
        registry, "NLS_SESSION_PARAMETERS", "PARAMETER V128, VALUE V64",
        [](SampleDatabase&, const SessionContext& s) {
            std::vector<QStringList> rows;
            for (const auto& [name, value] : SessionNlsValues(s))
                if (!QByteArray(name).endsWith("CHARACTERSET"))
                    rows.push_back({Literal(QString::fromLatin1(name)), Literal(value)});
            return Rows(rows, {QStringLiteral("PARAMETER"), QStringLiteral("VALUE")});
        },
        false);

    AddDynamicView(
        registry, "NLS_DATABASE_PARAMETERS", "PARAMETER V128, VALUE V64",
        [](SampleDatabase& db, const SessionContext&) {
            const std::vector<std::pair<const char*, QString>> values = {
                {"NLS_RDBMS_VERSION", db.knobs().version},
                {"NLS_NCHAR_CONV_EXCP", QStringLiteral("FALSE")},
                {"NLS_LENGTH_SEMANTICS", QStringLiteral("BYTE")},
                {"NLS_COMP", QStringLiteral("BINARY")},
                {"NLS_DUAL_CURRENCY", QStringLiteral("$")},
                {"NLS_TIMESTAMP_TZ_FORMAT", QStringLiteral("DD-MON-RR HH.MI.SSXFF AM TZR")},
                {"NLS_TIME_TZ_FORMAT", QStringLiteral("HH.MI.SSXFF AM TZR")},
                {"NLS_TIMESTAMP_FORMAT", QStringLiteral("DD-MON-RR HH.MI.SSXFF AM")},
                {"NLS_TIME_FORMAT", QStringLiteral("HH.MI.SSXFF AM")},
                {"NLS_SORT", QStringLiteral("BINARY")},
                {"NLS_DATE_LANGUAGE", QStringLiteral("AMERICAN")},
                {"NLS_DATE_FORMAT", QStringLiteral("DD-MON-RR")},
                {"NLS_CALENDAR", QStringLiteral("GREGORIAN")},
                {"NLS_NUMERIC_CHARACTERS", QStringLiteral(".,")},
                {"NLS_NCHAR_CHARACTERSET", QStringLiteral("AL16UTF16")},
                {"NLS_CHARACTERSET", QStringLiteral("AL32UTF8")},
                {"NLS_ISO_CURRENCY", QStringLiteral("AMERICA")},
                {"NLS_CURRENCY", QStringLiteral("$")},
                {"NLS_TERRITORY", QStringLiteral("AMERICA")},
                {"NLS_LANGUAGE", QStringLiteral("AMERICAN")}};
            std::vector<QStringList> rows;
            for (const auto& [name, value] : values)
                rows.push_back({Literal(QString::fromLatin1(name)), Literal(value)});
            return Rows(rows, {QStringLiteral("PARAMETER"), QStringLiteral("VALUE")});
        },
        false);
}

} // namespace sample::dictionary
