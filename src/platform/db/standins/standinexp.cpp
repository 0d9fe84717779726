#include "platform/db/standins/standinexp.h"

#include "platform/db/standins/standindictionary.h"
#include "platform/db/standins/standindump.h"
#include "platform/db/standins/standinfiles.h"
#include "platform/db/standins/standinparams.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledriver.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace {

QStringList Names(const QList<TStandInValue>& values)
{
    QStringList names;
    for (const TStandInValue& v : values)
        names << v.nameParts().join(QLatin1Char('.'));
    return names;
}

// A user name: quoted as written, bare in upper case.
QString UserName(const TStandInValue& value)
{
    return value.nameParts().join(QLatin1Char('.'));
}

const QStringList kExpKeywords{"BUFFER",
                               "FILE",
                               "COMPRESS",
                               "GRANTS",
                               "INDEXES",
                               "DIRECT",
                               "LOG",
                               "ROWS",
                               "CONSISTENT",
                               "FULL",
                               "OWNER",
                               "TABLES",
                               "RECORDLENGTH",
                               "INCTYPE",
                               "RECORD",
                               "TRIGGERS",
                               "STATISTICS",
                               "CONSTRAINTS",
                               "OBJECT_CONSISTENT",
                               "FEEDBACK",
                               "FILESIZE",
                               "QUERY",
                               "RESUMABLE",
                               "RESUMABLE_NAME",
                               "RESUMABLE_TIMEOUT",
                               "TABLESPACES",
                               "TTS_FULL_CHECK",
                               "VOLSIZE",
                               "FLASHBACK_SCN",
                               "FLASHBACK_TIME",
                               "TEMPLATE",
                               "TRANSPORT_TABLESPACE"};
// The dump file without FILE=.
const QString kExpDat = QStringLiteral("expdat.dmp");

const QStringList kExpLists{"FILE", "OWNER", "TABLES", "TABLESPACES"};

const QStringList kImpKeywords{"BUFFER",
                               "FILE",
                               "SHOW",
                               "IGNORE",
                               "GRANTS",
                               "INDEXES",
                               "ROWS",
                               "LOG",
                               "FULL",
                               "FROMUSER",
                               "TOUSER",
                               "TABLES",
                               "RECORDLENGTH",
                               "INCTYPE",
                               "COMMIT",
                               "CONSTRAINTS",
                               "DESTROY",
                               "INDEXFILE",
                               "SKIP_UNUSABLE_INDEXES",
                               "FEEDBACK",
                               "TOID_NOVALIDATE",
                               "FILESIZE",
                               "STATISTICS",
                               "RESUMABLE",
                               "RESUMABLE_NAME",
                               "RESUMABLE_TIMEOUT",
                               "COMPILE",
                               "STREAMS_CONFIGURATION",
                               "STREAMS_INSTANTIATION",
                               "DATAFILES",
                               "TABLESPACES",
                               "TRANSPORT_TABLESPACE",
                               "TTS_OWNERS",
                               "VOLSIZE",
                               "DATA_ONLY"};
const QStringList kImpLists{"FILE", "FROMUSER", "TOUSER", "TABLES", "TABLESPACES", "DATAFILES", "TTS_OWNERS"};

// A file a run of exp or imp opens: the parameter that names it, its name without one (empty:
// none) and the line of a failure to open it (%1: the file).
struct RunFile
{
    QString keyword;
    QString fallback;
    QString failure;
};

// One run of exp or imp: its parameters, log and connection.
class ClassicRun
{
public:
    ClassicRun(const QString& tool, const QString& prefix, QStringList keywords, QStringList lists,
               QTextStream& err)
        : m_tool(tool)
        , m_prefix(prefix)
        , log(err)
        , params(std::move(keywords), std::move(lists))
    {
    }

    // Parameters read, `files` checked, the log opened; the connection opened. Reports and
    // returns false on a failure.
    bool Begin(const QStringList& arguments, const QList<RunFile>& files)
    {
        try {
            params.Parse(arguments);
        } catch (const EStandInParams& e) {
            log.Line(StandInBanner(m_tool));
            log.Line();
            log.Lines(e.lines());
            log.Line(QStringLiteral("%1-00019: failed to process parameters, type '%2 HELP=Y' for help")
                         .arg(m_prefix, m_prefix));
            return Stopped();
        }
        // The logon comes first: no file is opened before the database's own are known.
        const QString logon = StandInLogonText(params);
        qzdb::registerSampleDriver();
        if (!CheckFiles(files, StandInDatabaseOf(logon)))
            return Stopped();
        if (params.Has(QStringLiteral("LOG")) && !log.Open(params.Text(QStringLiteral("LOG")))) {
            log.Line(QStringLiteral("%1-00002: failed to open %2 for write")
                         .arg(m_prefix, params.Text(QStringLiteral("LOG"))));
            return Stopped();
        }
        log.Line(StandInBanner(m_tool));
        log.Line();
        if (!OpenStandInConnection(connection, logon, m_prefix, log))
            return Stopped();
        log.Line(QStringLiteral("Connected to: Oracle Database 19c (Quillstone sample database)"));
        log.Line(QStringLiteral("%1 done in AL32UTF8 character set and AL16UTF16 NCHAR character set")
                     .arg(m_tool));
        return true;
    }

    // The line of the failure, then the end of the run; exit code 1.
    int Fail(const QString& line)
    {
        log.Line(line);
        Stopped();
        return 1;
    }

    // The end of a run that did its work; with warnings it exits kStandInExitWithErrors.
    int End(const TDumpCounts& counts)
    {
        if (counts.Warnings == 0 && counts.Errors == 0) {
            log.Line(QStringLiteral("%1 terminated successfully without warnings.").arg(m_tool));
            return 0;
        }
        log.Line(QStringLiteral("%1 terminated successfully with warnings.").arg(m_tool));
        return kStandInExitWithErrors;
    }

    const QString& Prefix() const { return m_prefix; }

private:
    // False after reporting a file among `files` that is one of the database's.
    bool CheckFiles(const QList<RunFile>& files, const QString& database)
    {
        for (const RunFile& file : files) {
            QStringList paths;
            for (const TStandInValue& value : params.Values(file.keyword))
                paths << value.text();
            if (paths.isEmpty() && !file.fallback.isEmpty())
                paths << file.fallback;
            for (const QString& path : std::as_const(paths))
                if (const QString refusal = StandInFileRefusal(path, database); !refusal.isEmpty()) {
                    log.Line(StandInBanner(m_tool));
                    log.Line();
                    log.Line(file.failure.arg(path));
                    log.Line(refusal);
                    return false;
                }
        }
        return true;
    }

    bool Stopped()
    {
        log.Line(QStringLiteral("%1-00000: %2 terminated unsuccessfully").arg(m_prefix, m_tool));
        return false;
    }

    QString m_tool;
    QString m_prefix;

public:
    TStandInLog log;
    TStandInParams params;
    TqzConnection connection;
};

} // namespace

QString StandInBanner(const QString& tool)
{
    return QStringLiteral("%1: Release 19.0.0.0.0 - Production on %2")
        .arg(tool,
             QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy")));
}

int RunExp(const QStringList& arguments, QTextStream& err)
{
    ClassicRun run(QStringLiteral("Export"), QStringLiteral("EXP"), kExpKeywords, kExpLists, err);
    if (!run.Begin(
            arguments,
            {{QStringLiteral("FILE"), kExpDat, QStringLiteral("EXP-00028: failed to open %1 for write")},
             {QStringLiteral("LOG"), {}, QStringLiteral("EXP-00002: failed to open %1 for write")}}))
        return 1;
    const auto fail = [&](const QString& line) { return run.Fail(line); };
    TStandInParams& params = run.params;
    TStandInLog& log = run.log;
    TqzConnection& connection = run.connection;

    TDumpExportOptions options;
    try {
        options.Rows = params.YesNo(QStringLiteral("ROWS"), true);
        options.Indexes = params.YesNo(QStringLiteral("INDEXES"), true);
        options.Constraints = params.YesNo(QStringLiteral("CONSTRAINTS"), true);
        options.Grants = params.YesNo(QStringLiteral("GRANTS"), true);
        const bool full = params.YesNo(QStringLiteral("FULL"), false);
        const int modes = int(full) + int(params.Has(QStringLiteral("OWNER"))) +
                          int(params.Has(QStringLiteral("TABLES"))) +
                          int(params.Has(QStringLiteral("TABLESPACES")));
        if (modes > 1)
            return fail(QStringLiteral("EXP-00026: conflicting modes specified"));
        const QString user = StandInUser(connection);
        const bool dba = StandInIsDba(connection);
        if (full) {
            if (!dba)
                return fail(
                    QStringLiteral("EXP-00023: must be a DBA to do Full Database or Tablespace export"));
            options.Mode = QStringLiteral("ENTIRE");
            options.Owners = StandInAllOwners(connection);
            log.Line(QStringLiteral("About to export the entire database ..."));
        } else if (params.Has(QStringLiteral("TABLES"))) {
            options.Mode = QStringLiteral("TABLES");
            for (const TStandInValue& v : params.Values(QStringLiteral("TABLES"))) {
                const QStringList parts = v.nameParts();
                const QString owner = parts.size() > 1 ? parts.first() : user;
                if (owner != user && !dba)
                    return fail(QStringLiteral("EXP-00032: Non-DBAs may not export other users"));
                options.Tables << qMakePair(owner, parts.last());
            }
            log.Line(QStringLiteral("About to export specified tables via Conventional Path ..."));
        } else if (params.Has(QStringLiteral("TABLESPACES"))) {
            if (!dba)
                return fail(
                    QStringLiteral("EXP-00023: must be a DBA to do Full Database or Tablespace export"));
            options.Mode = QStringLiteral("TABLES");
            options.Tables =
                StandInTablesInTablespaces(connection, Names(params.Values(QStringLiteral("TABLESPACES"))));
            log.Line(QStringLiteral("About to export selected tablespaces ..."));
        } else {
            for (const TStandInValue& v : params.Values(QStringLiteral("OWNER")))
                options.Owners << UserName(v);
            if (options.Owners.isEmpty())
                options.Owners << user;
            for (const QString& owner : options.Owners)
                if (owner != user && !dba)
                    return fail(QStringLiteral("EXP-00032: Non-DBAs may not export other users"));
            log.Line(QStringLiteral("About to export specified users ..."));
        }
    } catch (const EStandInParams& e) {
        return fail(e.lines());
    }

    const QString path = params.Text(QStringLiteral("FILE"), kExpDat);
    QFile file;
    if (!OpenStandInOutput(file, path)) {
        log.Line(QStringLiteral("EXP-00028: failed to open %1 for write").arg(path));
        return fail(QStringLiteral("EXP-00002: error in writing to export file"));
    }
    TDumpCounts counts;
    try {
        if (!WriteDump(connection, options, file, log, run.Prefix(), counts))
            return fail(QStringLiteral("EXP-00002: error in writing to export file"));
    } catch (const EDatabaseError& e) {
        log.Line(QStringLiteral("EXP-00056: ORACLE error %1 encountered").arg(e.errorCode()));
        return fail(e.message());
    }
    if (!file.flush()) {
        file.close();
        return fail(QStringLiteral("EXP-00002: error in writing to export file"));
    }
    file.close();
    return run.End(counts);
}

int RunImp(const QStringList& arguments, QTextStream& err)
{
    ClassicRun run(QStringLiteral("Import"), QStringLiteral("IMP"), kImpKeywords, kImpLists, err);
    if (!run.Begin(
            arguments,
            {{QStringLiteral("FILE"), kExpDat, QStringLiteral("IMP-00002: failed to open %1 for read")},
             {QStringLiteral("LOG"), {}, QStringLiteral("IMP-00002: failed to open %1 for write")},
             {QStringLiteral("INDEXFILE"), {}, QStringLiteral("IMP-00002: failed to open %1 for write")}}))
        return 1;
    const auto fail = [&](const QString& line) { return run.Fail(line); };
    TStandInParams& params = run.params;
    TStandInLog& log = run.log;
    TqzConnection& connection = run.connection;

    TDumpImportOptions options;
    QFile sqlFile;
    QBuffer shown;
    try {
        options.Rows = params.YesNo(QStringLiteral("ROWS"), true);
        options.Indexes = params.YesNo(QStringLiteral("INDEXES"), true);
        options.Constraints = params.YesNo(QStringLiteral("CONSTRAINTS"), true);
        options.Grants = params.YesNo(QStringLiteral("GRANTS"), true);
        const bool ignore = params.YesNo(QStringLiteral("IGNORE"), false);
        options.TableExists = ignore ? QStringLiteral("APPEND") : QStringLiteral("SKIP");
        options.ReportCreateErrors = !ignore;
        const bool full = params.YesNo(QStringLiteral("FULL"), false);
        const QList<TStandInValue> from = params.Values(QStringLiteral("FROMUSER"));
        const QList<TStandInValue> to = params.Values(QStringLiteral("TOUSER"));
        if (!full && from.isEmpty() && !params.Has(QStringLiteral("TABLES")))
            return fail(QStringLiteral(
                "IMP-00031: Must specify FULL=Y or provide FROMUSER/TOUSER or TABLES arguments"));
        if (full && (!from.isEmpty() || params.Has(QStringLiteral("TABLES"))))
            return fail(
                QStringLiteral("IMP-00024: Only one mode (TABLES, FROMUSER, or FULL) can be specified"));
        if (to.size() > from.size() && !from.isEmpty())
            return fail(QStringLiteral("IMP-00034: Warning: FromUser \"%1\" not found in export file")
                            .arg(UserName(to.last())));
        const QString user = StandInUser(connection);
        for (qsizetype i = 0; i < from.size(); ++i) {
            const QString source = UserName(from[i]);
            const QString target = i < to.size() ? UserName(to[i]) : source;
            options.FromUsers << source;
            options.Remap.insert(source, target);
            if (target != user && !StandInIsDba(connection))
                return fail(
                    QStringLiteral("IMP-00007: must be a DBA to import objects to another user's account"));
        }
        // Tables without FROMUSER are the user's own.
        for (const TStandInValue& v : params.Values(QStringLiteral("TABLES")))
            options.Tables << v.nameParts().last();
        if (from.isEmpty() && !full && !options.Tables.isEmpty())
            options.FromUsers << user;
        // INDEXFILE writes the DDL into its file, SHOW=Y into the log; neither imports.
        if (params.Has(QStringLiteral("INDEXFILE"))) {
            const QString index = params.Text(QStringLiteral("INDEXFILE"));
            if (!OpenStandInOutput(sqlFile, index))
                return fail(QStringLiteral("IMP-00002: failed to open %1 for write").arg(index));
            options.SqlFile = &sqlFile;
        } else if (params.YesNo(QStringLiteral("SHOW"), false)) {
            shown.open(QIODevice::WriteOnly);
            options.SqlFile = &shown;
        }
    } catch (const EStandInParams& e) {
        return fail(e.lines());
    }

    // Objects for a user the database lacks cannot be made: the run stops before it imports
    // anything, naming each such user.
    if (!options.SqlFile) {
        QStringList missing;
        for (const QString& source : options.FromUsers)
            if (const QString target = options.Remap.value(source, source);
                !missing.contains(target) &&
                StandInTextRows(connection, QStringLiteral("SELECT 1 FROM ALL_USERS WHERE USERNAME = :P1"),
                                {target})
                    .isEmpty())
                missing << target;
        if (!missing.isEmpty()) {
            for (const QString& target : missing) {
                log.Line(QStringLiteral("IMP-00003: ORACLE error 1435 encountered"));
                log.Line(QStringLiteral("ORA-01435: user does not exist"));
                log.Line(QStringLiteral("  TOUSER %1").arg(StandInQuoted(target)));
            }
            log.Line(QStringLiteral("IMP-00000: Import terminated unsuccessfully"));
            return 1;
        }
    }

    const QString path = params.Text(QStringLiteral("FILE"), kExpDat);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("IMP-00002: failed to open %1 for read").arg(path));
    log.Line();
    log.Line(QStringLiteral("Export file created by EXPORT:V19.00.00 via conventional path"));
    TDumpCounts counts;
    try {
        if (!RestoreDump(connection, file, options, log, run.Prefix(), counts)) {
            log.Line(QStringLiteral("IMP-00000: Import terminated unsuccessfully"));
            return 1;
        }
    } catch (const EDatabaseError& e) {
        log.Line(QStringLiteral("IMP-00003: ORACLE error %1 encountered").arg(e.errorCode()));
        return fail(e.message());
    }
    for (const QString& line : QString::fromUtf8(shown.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        log.Line(QStringLiteral(" ") + line);
    return run.End(counts);
}
