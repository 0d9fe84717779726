/*
 * Runs Data Pump style exports and imports on the sample database, from the argument list to the
 * exit code. Both tools lean on one DataPumpRun, whose Begin has to succeed first: it parses the
 * parameters, connects and opens the log that the later steps share. RunExpdp and RunImpdp then
 * turn the parameters into an options structure, resolve the dump file through a directory object
 * and hand over to WriteDump or RestoreDump. A refusal writes its error lines to the log and ends
 * with 1, while Finish picks the exit code of a job that ran through.
 */
#include "platform/db/standins/standindatapump.h"

#include "platform/db/standins/standindictionary.h"
#include "platform/db/standins/standindump.h"
#include "platform/db/standins/standinexp.h"
#include "platform/db/standins/standinfiles.h"
#include "platform/db/standins/standinparams.h"

#include "platform/db/qzcharset.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledriver.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTextStream>

namespace {

// Data Pump's lines for a dump file it cannot take, before the reason.
QString BadDumpFile(const QString& reason)
{
    // The two general lines come first and the specific reason last. The reason is appended rather
    // than put in with arg(), so a percent sign in a file name within it stays as it is.
    return QStringLiteral("ORA-39001: invalid argument value\nORA-39000: bad dump file\n") + reason;
}

// A directory object's name: as written between backslash-quote pairs, else in upper case.
QString DirectoryName(const TStandInValue& value)
{
    // Plain double quotes do not keep the case here, only backslash-quote pairs do: dp_dir and
    // "dp_dir" both give DP_DIR, while \"dp_dir\" gives dp_dir. The result is compared with
    // DIRECTORY_NAME as it stands, so the case decides whether the folder is found.
    QString name;
    for (const TStandInValue::Piece& p : value.pieces)
        name += p.paired ? p.text : p.text.toUpper();
    return name.trimmed();
}

const QStringList kCommonKeywords{"DIRECTORY",
                                  "DUMPFILE",
                                  "LOGFILE",
                                  "NOLOGFILE",
                                  "CONTENT",
                                  "EXCLUDE",
                                  "INCLUDE",
                                  "SCHEMAS",
                                  "TABLES",
                                  "TABLESPACES",
                                  "FULL",
                                  "PARALLEL",
                                  "JOB_NAME",
                                  "STATUS",
                                  "VERSION",
                                  "ENCRYPTION_PASSWORD",
                                  "LOGTIME",
                                  "METRICS",
                                  "FLASHBACK_SCN",
                                  "FLASHBACK_TIME",
                                  "NETWORK_LINK",
                                  "KEEP_MASTER",
                                  "ABORT_STEP",
                                  "ACCESS_METHOD",
                                  "ATTACH",
                                  "CLUSTER",
                                  "DATA_OPTIONS",
                                  "ENCRYPTION",
                                  "ENCRYPTION_ALGORITHM",
                                  "ENCRYPTION_MODE",
                                  "QUERY",
                                  "REMAP_DATA",
                                  "SERVICE_NAME",
                                  "SOURCE_EDITION",
                                  "TRANSPORTABLE",
                                  "TRANSPORT_TABLESPACES",
                                  "VIEWS_AS_TABLES"};
// Built from kCommonKeywords at program start, so it has to stay below that list: constants of one
// source file are initialised from top to bottom. The same holds for kImpdpKeywords.
const QStringList kExpdpKeywords =
    kCommonKeywords +
    QStringList{"COMPRESSION",     "ESTIMATE", "ESTIMATE_ONLY",         "FILESIZE",
                "REUSE_DUMPFILES", "SAMPLE",   "COMPRESSION_ALGORITHM", "TRANSPORT_FULL_CHECK"};
const QStringList kImpdpKeywords =
    kCommonKeywords +
    QStringList{"REMAP_SCHEMA",        "REMAP_TABLE",           "REMAP_TABLESPACE", "REMAP_DATAFILE",
                "REUSE_DATAFILES",     "SKIP_UNUSABLE_INDEXES", "SQLFILE",          "STREAMS_CONFIGURATION",
                "TABLE_EXISTS_ACTION", "TARGET_EDITION",        "TRANSFORM",        "TRANSPORT_DATAFILES",
                "PARTITION_OPTIONS"};
// Keywords that may hold several values. The one list is passed for both tools, although the
// REMAP_ names and TRANSFORM are among impdp's keywords only.
const QStringList kLists{"DUMPFILE",    "EXCLUDE",      "INCLUDE",          "SCHEMAS",   "TABLES",
                         "TABLESPACES", "REMAP_SCHEMA", "REMAP_TABLESPACE", "TRANSFORM", "REMAP_TABLE"};

// The object kinds EXCLUDE takes, and the dump's kinds each stands for.
QStringList DumpKinds(const QString& objectType)
{
    // The lookup is exact, so the caller passes the type in upper case. Several types can share
    // one dump kind: excluding PROCEDURE drops SOURCE, and with it functions, packages and
    // triggers. CONSTRAINT covers foreign keys too, while REF_CONSTRAINT leaves the other
    // constraints in. The STATISTICS types map to an empty list, which means they are accepted but
    // filter nothing.
    static const QHash<QString, QStringList> kinds{
        {"GRANT", {"GRANT"}},
        {"OBJECT_GRANT", {"GRANT"}},
        {"INDEX", {"INDEX"}},
        {"CONSTRAINT", {"CONSTRAINT", "REF_CONSTRAINT"}},
        {"REF_CONSTRAINT", {"REF_CONSTRAINT"}},
        {"SEQUENCE", {"SEQUENCE"}},
        {"VIEW", {"VIEW"}},
        {"COMMENT", {"COMMENT"}},
        {"TYPE", {"TYPE"}},
        {"PROCEDURE", {"SOURCE"}},
        {"FUNCTION", {"SOURCE"}},
        {"PACKAGE", {"SOURCE"}},
        {"TRIGGER", {"SOURCE"}},
        {"TABLESPACE", {"TABLESPACE"}},
        {"CLUSTER", {"CLUSTER"}},
        {"LIBRARY", {"LIBRARY"}},
        {"JAVA_SOURCE", {"JAVA_SOURCE"}},
        {"SYNONYM", {"SYNONYM"}},
        {"DB_LINK", {"DATABASE_LINK"}},
        {"MATERIALIZED_VIEW", {"MATERIALIZED_VIEW"}},
        {"STATISTICS", {}},
        {"TABLE_STATISTICS", {}},
        {"INDEX_STATISTICS", {}},
    };
    // The "?" marks an unknown type and keeps it apart from a known one with an empty list.
    // ReadFilters looks for this mark to refuse the parameter, so it must not become the name of a
    // real kind.
    return kinds.value(objectType, {QStringLiteral("?")});
}

// The SQL file as impdp writes it, in the client's character set (NLS_LANG): the restore
// writes UTF-8, whole statements at a time.
class SqlFileInClientCharset : public QIODevice
{
public:
    // The file is held by reference and may still be closed at this point, but it has to be open
    // before the first write and has to outlive this device. The character set is settled here,
    // once for the whole file.
    explicit SqlFileInClientCharset(QFile& file)
        : m_file(file)
        , m_charset(StandInCharset())
    {
    }

protected:
    // A write-only device: a read reports an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        // The decoder is a member because it keeps state between calls: if one write ends in the
        // middle of a multi-byte UTF-8 character, the remaining bytes complete it at the next
        // write. A fresh decoder for each call would turn both halves into replacement characters.
        const QByteArray bytes = EncodeInCharset(m_utf8.decode(QByteArrayView(data, size)), m_charset);
        // QIODevice expects the number of input bytes consumed, not the number written to the
        // file, and the two can differ. A two-byte UTF-8 letter may become a single byte in the
        // client's set, yet 2 is returned. A short write to the file counts as a failure of the
        // whole block.
        return m_file.write(bytes) == bytes.size() ? size : -1;
    }

private:
    QFile& m_file;
    QByteArray m_charset;
    QStringDecoder m_utf8{QStringConverter::Utf8};
};

// The state one job carries between its steps: parameters, log, connection, user and default
// directory. Begin fills it in, and FilePath, ReadFilters and JobName rely on it, so they are
// called only after Begin has returned true.
class DataPumpRun
{
public:
    DataPumpRun(const QString& tool, QTextStream& err)
        : m_tool(tool)
        , m_log(err)
    {
    }

    // Parameters, log file and logon; false after reporting a failure.
    bool Begin(const QStringList& keywords, const QStringList& arguments)
    {
        // Parsed into a local object first, so m_params is set only when the whole command line
        // could be read.
        TStandInParams params(keywords, kLists);
        try {
            params.Parse(arguments);
        } catch (const EStandInParams& e) {
            // The normal banner comes further down, after parsing, so a parse failure has to write
            // it here for the error lines to follow it.
            m_log.Line(StandInBanner(m_tool));
            m_log.Line();
            m_log.Lines(e.lines());
            return false;
        }
        m_params = std::make_unique<TStandInParams>(params);
        // Files named without a directory object go where DIRECTORY says, else beside the
        // first dump file (so that a log needs no folder of its own), else DATA_PUMP_DIR.
        m_directory = QStringLiteral("DATA_PUMP_DIR");
        // DUMPFILE may name several files, but only the first one decides the default directory.
        // With DUMPFILE=dp:a.dmp and no DIRECTORY, m_directory becomes DP and export.log is looked
        // for there as well. An explicit DIRECTORY wins over this, and its last value counts.
        const QList<TStandInValue> dumps = m_params->Values(QStringLiteral("DUMPFILE"));
        TStandInValue dumpDirectory;
        TStandInValue dumpFile;
        if (m_params->Has(QStringLiteral("DIRECTORY")))
            m_directory = DirectoryName(m_params->Values(QStringLiteral("DIRECTORY")).last());
        else if (!dumps.isEmpty() && dumps.first().splitAtColon(dumpDirectory, dumpFile) &&
                 !dumpDirectory.pieces.isEmpty())
            m_directory = DirectoryName(dumpDirectory);
        m_log.Line(StandInBanner(m_tool));
        m_log.Line();
        // The driver is registered before the connection is opened, since the logon below goes to
        // the sample database.
        qzdb::registerSampleDriver();
        const QString logon = StandInLogonText(*m_params);
        m_database = StandInDatabaseOf(logon);
        if (!OpenStandInConnection(m_connection, logon, QStringLiteral("UDE"), m_log))
            return false;
        // The user is asked from the open connection rather than cut out of the logon text. Job
        // names, the default schema and the owner checks all use this value.
        m_user = StandInUser(m_connection);
        m_log.Line(QStringLiteral("Connected to: Oracle Database 19c (Quillstone sample database)"));
        // The log file is opened only now because FilePath needs the connection to look up the
        // directory object. Lines logged before this point, the banner among them, are written
        // before the file is open.
        if (!m_params->YesNo(QStringLiteral("NOLOGFILE"), false)) {
            const QList<TStandInValue> logs = m_params->Values(QStringLiteral("LOGFILE"));
            const QString log = m_tool == QLatin1String("Export") ? QStringLiteral("export.log")
                                                                  : QStringLiteral("import.log");
            // Without LOGFILE the tool's default name is wrapped as one quoted piece, so it takes
            // the same path through FilePath as a name given by the user and lands in m_directory.
            // With several values the last one counts.
            const QString path =
                FilePath(logs.isEmpty() ? TStandInValue{{{log, true, false}}} : logs.last(), true);
            if (path.isEmpty())
                return false;
            if (!m_log.Open(path)) {
                Invalid(QStringLiteral(
                    "ORA-39070: Unable to open the log file.\nORA-29283: invalid file operation: "
                    "unexpected \"LFI\" error (1509)[29437]"));
                return false;
            }
        }
        return true;
    }

    // The file of "[DIRECTORY:]name" in the folder of its directory object; empty after
    // reporting a failure.
    QString FilePath(const TStandInValue& value, bool log)
    {
        // The value starts out as a plain file name in m_directory, and only a directory before
        // the colon replaces both parts. For dp:Jan.dmp the directory is DP and the file Jan.dmp,
        // whose case is kept.
        QString text = value.text().trimmed();
        QString directory = m_directory;
        TStandInValue before;
        TStandInValue after;
        if (value.splitAtColon(before, after) && !before.pieces.isEmpty()) {
            directory = DirectoryName(before);
            text = after.text().trimmed();
        }
        // The file stays in the directory object's folder.
        if (text.isEmpty() || text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) ||
            text == QLatin1String("..")) {
            Invalid(BadDumpFile(QStringLiteral("ORA-39088: file name cannot contain a path")));
            return {};
        }
        // The folder stays empty when no row matches, and also when the query fails, because the
        // exception is swallowed. Both cases end in the same ORA-39087 refusal below. The name
        // goes in as a bind value, so quotes within it cannot change the statement.
        QString folder;
        try {
            folder =
                StandInTextRows(
                    m_connection,
                    QStringLiteral("SELECT DIRECTORY_PATH FROM ALL_DIRECTORIES WHERE DIRECTORY_NAME = :P1"),
                    {directory})
                    .value(0)
                    .value(0);
        } catch (const EDatabaseError&) {
        }
        if (folder.isEmpty()) {
            Invalid(QStringLiteral("ORA-39002: invalid operation\n%1ORA-39087: directory name %2 is invalid")
                        .arg(log ? QStringLiteral("ORA-39070: Unable to open the log file.\n") : QString(),
                             directory));
            return {};
        }
        // A directory object is only a database entry and its folder may be absent on disk, so
        // this is checked apart from the lookup. The `log` flag merely adds the ORA-39070 line to
        // the message.
        if (!QFileInfo(folder).isDir()) {
            Invalid(QStringLiteral(
                        "ORA-39002: invalid operation\n%1ORA-29283: invalid file operation: nonexistent "
                        "file or path [29434]")
                        .arg(log ? QStringLiteral("ORA-39070: Unable to open the log file.\n") : QString()));
            return {};
        }
        const QString path = QDir(folder).filePath(text);
        // The last check works on the finished path and also gets the logon's connect identifier.
        // A non-empty result is the refusal's own text, and an empty one lets the path through.
        if (const QString refusal = StandInFileRefusal(path, m_database); !refusal.isEmpty()) {
            Invalid(QStringLiteral("ORA-39002: invalid operation\n%1%2")
                        .arg(log ? QStringLiteral("ORA-39070: Unable to open the log file.\n") : QString(),
                             refusal));
            return {};
        }
        return path;
    }

    void Invalid(const QString& lines) { m_log.Lines(lines); }

    // EXCLUDE and CONTENT; false after reporting a bad value.
    bool ReadFilters(QStringList& exclude, bool& rows, bool& dataOnly)
    {
        // ALL gives rows without dataOnly, DATA_ONLY gives both, and METADATA_ONLY gives neither.
        // Case and surrounding blanks do not matter, and a missing CONTENT reads as ALL.
        const QString mode =
            m_params->Text(QStringLiteral("CONTENT"), QStringLiteral("ALL")).trimmed().toUpper();
        if (mode != QLatin1String("ALL") && mode != QLatin1String("DATA_ONLY") &&
            mode != QLatin1String("METADATA_ONLY")) {
            Invalid(QStringLiteral(
                        "ORA-39001: invalid argument value\nORA-39044: Metadata transform CONTENT has an "
                        "invalid value %1")
                        .arg(mode));
            return false;
        }
        rows = mode != QLatin1String("METADATA_ONLY");
        dataOnly = mode == QLatin1String("DATA_ONLY");
        // Kinds are appended to `exclude` as they come, so a kind can appear twice:
        // EXCLUDE=PROCEDURE,FUNCTION adds SOURCE two times. The callers only ask whether a kind is
        // contained. On a refusal the kinds read so far stay in the list, which is why the callers
        // stop at once on false.
        for (const TStandInValue& v : m_params->Values(QStringLiteral("EXCLUDE"))) {
            const QString type = v.text().trimmed().toUpper();
            const QStringList kinds = DumpKinds(type);
            if (kinds.contains(QLatin1String("?"))) {
                Invalid(
                    QStringLiteral("ORA-39001: invalid argument value\nORA-39041: Filter \"EXCLUDE\" either "
                                   "identifies all object types or no object types."));
                return false;
            }
            exclude += kinds;
        }
        // INCLUDE is a known keyword, so it passes the parser and is refused here with a message
        // of its own.
        if (m_params->Has(QStringLiteral("INCLUDE"))) {
            Invalid(QStringLiteral("ORA-39001: invalid argument value\nORA-39005: inconsistent arguments\n"
                                   "(the sample database's Data Pump takes EXCLUDE only)"));
            return false;
        }
        return true;
    }

    // Writes the closing lines and returns the exit code. The decision rests on counts.Errors
    // alone, so both callers add the warnings to it beforehand: 1 error and 2 warnings are
    // reported as 3 error(s). An empty `files`, as the import passes it, leaves out the dump file
    // block.
    int Finish(const TDumpCounts& counts, const QString& job, const QStringList& files)
    {
        if (!files.isEmpty()) {
            m_log.Line(QStringLiteral(
                "******************************************************************************"));
            m_log.Line(QStringLiteral("Dump file set for %1 is:").arg(job));
            for (const QString& file : files)
                m_log.Line(QStringLiteral("  ") + file);
        }
        // The C locale keeps the day and month names in English whatever the system's language is.
        const QString at =
            QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
        if (counts.Errors > 0) {
            m_log.Line(QStringLiteral("Job %1 completed with %2 error(s) at %3")
                           .arg(job)
                           .arg(counts.Errors)
                           .arg(at));
            return kStandInExitWithErrors;
        }
        m_log.Line(QStringLiteral("Job %1 successfully completed at %2").arg(job, at));
        return 0;
    }

    // For user SCOTT, kind EXPORT and mode SCHEMA this gives "SCOTT"."SYS_EXPORT_SCHEMA_01". The
    // number is fixed, so two runs of the same kind carry the same name.
    QString JobName(const QString& kind, const QString& mode) const
    {
        return QStringLiteral("\"%1\".\"SYS_%2_%3_01\"").arg(m_user, kind, mode);
    }

    // Valid only once Begin has parsed the arguments, since m_params is null until then.
    TStandInParams& Params() { return *m_params; }
    TqzConnection& Connection() { return m_connection; }
    TStandInLog& Log() { return m_log; }
    const QString& User() const { return m_user; }

private:
    QString m_tool;
    TStandInLog m_log;
    std::unique_ptr<TStandInParams> m_params;
    TqzConnection m_connection;
    QString m_user;
    // The directory object used for a file named without one; Begin sets it before the first
    // FilePath call.
    QString m_directory;
    QString m_database; // the logon's connect identifier
};

// The arguments as the job's first line shows them: the logon left out.
// The first DUMPFILE= (expdat.dmp without one) in its directory; empty after the error is told.
QString DumpFilePath(DataPumpRun& run, const TStandInParams& params)
{
    // The default name is wrapped as a quoted piece so that it goes through FilePath like a given
    // one. Further DUMPFILE values are not looked at.
    const QList<TStandInValue> dumps = params.Values(QStringLiteral("DUMPFILE"));
    return run.FilePath(dumps.isEmpty() ? TStandInValue{{{QStringLiteral("expdat.dmp"), true, false}}}
                                        : dumps.first(),
                        false);
}

QString Shown(const QStringList& arguments)
{
    // An argument without "=" is taken for the bare logon, and USERID= in either case is dropped
    // as well. From `scott/pw tables=emp` only `tables=emp` remains. The raw arguments are used,
    // so a parameter file appears as its PARFILE= item and not as its contents.
    QStringList shown;
    for (const QString& a : arguments)
        if (a.contains(QLatin1Char('=')) && !a.startsWith(QLatin1String("USERID"), Qt::CaseInsensitive))
            shown << a;
    return shown.join(QLatin1Char(' '));
}

// REMAP_SCHEMA's "from:to", each a user name bare, in double quotes or between
// backslash-quote pairs.
bool ReadRemap(const TStandInValue& value, QString& from, QString& to)
{
    // Both sides have to be present, so "scott:" and ":hr" give false. Bare names come out in
    // upper case, so scott:hr gives SCOTT and HR, while a name between backslash-quote pairs keeps
    // its case.
    TStandInValue source;
    TStandInValue target;
    if (!value.splitAtColon(source, target) || source.pieces.isEmpty() || target.pieces.isEmpty())
        return false;
    from = source.nameParts().join(QLatin1Char('.'));
    to = target.nameParts().join(QLatin1Char('.'));
    return !from.isEmpty() && !to.isEmpty();
}

} // namespace

int RunExpdp(const QStringList& arguments, QTextStream& err)
{
    DataPumpRun run(QStringLiteral("Export"), err);
    if (!run.Begin(kExpdpKeywords, arguments))
        return 1;
    TStandInParams& params = run.Params();
    TDumpExportOptions options;
    // Set before WriteDump sees the options, which serve more than one kind of export.
    options.DataPump = true;
    bool dataOnly = false;
    QString mode;
    try {
        if (!run.ReadFilters(options.Exclude, options.Rows, dataOnly))
            return 1;
        // These three flags repeat what is in Exclude, so they can be set only after ReadFilters
        // has filled it. REF_CONSTRAINT alone leaves Constraints true, because only CONSTRAINT
        // itself is looked for.
        options.Indexes = !options.Exclude.contains(QLatin1String("INDEX"));
        options.Constraints = !options.Exclude.contains(QLatin1String("CONSTRAINT"));
        options.Grants = !options.Exclude.contains(QLatin1String("GRANT"));
        const bool full = params.YesNo(QStringLiteral("FULL"), false);
        // FULL counts by its value and the others by their presence. FULL=N with SCHEMAS=hr adds
        // up to 1 and passes, while FULL=Y with TABLES=emp makes 2 and is refused. A sum of 0 is
        // allowed and means the user's own schema.
        const int modes = int(full) + int(params.Has(QStringLiteral("SCHEMAS"))) +
                          int(params.Has(QStringLiteral("TABLES"))) +
                          int(params.Has(QStringLiteral("TABLESPACES")));
        if (modes > 1) {
            run.Invalid(QStringLiteral("UDE-00010: multiple job modes requested, schema and tables."));
            return 1;
        }
        const bool dba = StandInIsDba(run.Connection());
        // These modes reach across owners, so the privilege is checked before the owner or table
        // lists are read from the database.
        if ((full || params.Has(QStringLiteral("TABLESPACES"))) && !dba) {
            run.Invalid(
                QStringLiteral("ORA-31631: privileges are required\nORA-39161: Full database jobs require "
                               "privileges"));
            return 1;
        }
        if (full) {
            mode = QStringLiteral("FULL");
            options.Mode = QStringLiteral("ENTIRE");
            options.Owners = StandInAllOwners(run.Connection());
        } else if (params.Has(QStringLiteral("TABLES"))) {
            mode = QStringLiteral("TABLE");
            options.Mode = QStringLiteral("TABLES");
            for (const TStandInValue& v : params.Values(QStringLiteral("TABLES"))) {
                // A bare name belongs to the logged-on user: emp becomes (SCOTT, EMP) for SCOTT,
                // and hr.emp becomes (HR, EMP).
                const QStringList parts = v.nameParts();
                options.Tables << qMakePair(parts.size() > 1 ? parts.first() : run.User(), parts.last());
            }
        } else if (params.Has(QStringLiteral("TABLESPACES"))) {
            mode = QStringLiteral("TABLESPACE");
            options.Mode = QStringLiteral("TABLES");
            QStringList tablespaces;
            for (const TStandInValue& v : params.Values(QStringLiteral("TABLESPACES")))
                tablespaces << v.nameParts().join(QLatin1Char('.'));
            // A tablespace export is turned into a table export: the tables are looked up here and
            // the dump is written in TABLES mode. Only `mode`, used for the job name, still says
            // TABLESPACE.
            options.Tables = StandInTablesInTablespaces(run.Connection(), tablespaces);
        } else {
            mode = QStringLiteral("SCHEMA");
            for (const TStandInValue& v : params.Values(QStringLiteral("SCHEMAS")))
                options.Owners << v.nameParts().join(QLatin1Char('.'));
            if (options.Owners.isEmpty())
                options.Owners << run.User();
        }
        // Owners can come from whole schemas or from single tables, so both are gathered before
        // the check. Without the DBA right one foreign owner refuses the whole job, before the
        // dump file is created.
        QStringList owners = options.Owners;
        for (const auto& [owner, table] : options.Tables)
            owners << owner;
        for (const QString& owner : owners)
            if (owner != run.User() && !dba) {
                run.Invalid(QStringLiteral("ORA-31631: privileges are required"));
                return 1;
            }
    } catch (const EStandInParams& e) {
        run.Invalid(e.lines());
        return 1;
    }

    const QString path = DumpFilePath(run, params);
    if (path.isEmpty())
        return 1;
    const QString job = run.JobName(QStringLiteral("EXPORT"), mode);
    QFile file;
    // The existence test has to come before OpenStandInOutput. Without REUSE_DUMPFILES=Y an
    // existing dump is kept and the job refused.
    if (QFileInfo::exists(path) && !params.YesNo(QStringLiteral("REUSE_DUMPFILES"), false)) {
        run.Invalid(BadDumpFile(
            QStringLiteral(
                "ORA-31641: unable to create dump file \"%1\"\nORA-27038: created file already exists")
                .arg(path)));
        return 1;
    }
    if (!OpenStandInOutput(file, path)) {
        run.Invalid(BadDumpFile(QStringLiteral("ORA-31641: unable to create dump file \"%1\"").arg(path)));
        return 1;
    }
    // The three texts go into one arg() call, which fills the places in a single pass. Chained
    // calls would also replace a %1 or %2 that stands in the user's own parameters. The asterisks
    // are fixed text, not the password's length.
    run.Log().Line(QStringLiteral("Starting %1:  %2/******** %3").arg(job, run.User(), Shown(arguments)));
    TDumpCounts counts;
    try {
        if (!WriteDump(run.Connection(), options, file, run.Log(), QStringLiteral("ORA"), counts))
            return 1;
    } catch (const EDatabaseError& e) {
        run.Invalid(e.message());
        return 1;
    }
    // Closed before the closing lines, so that buffered data reaches the disk before the log names
    // the file as the finished dump set.
    file.close();
    run.Log().Line(QStringLiteral("Master table %1 successfully loaded/unloaded").arg(job));
    counts.Errors += counts.Warnings;
    return run.Finish(counts, job, {path});
}

int RunImpdp(const QStringList& arguments, QTextStream& err)
{
    DataPumpRun run(QStringLiteral("Import"), err);
    if (!run.Begin(kImpdpKeywords, arguments))
        return 1;
    TStandInParams& params = run.Params();
    TDumpImportOptions options;
    options.DataPump = true;
    QFile sqlFile;
    // Both objects stand outside the try block because options.SqlFile points to sqlText, which
    // writes on into sqlFile, and RestoreDump uses them further down. sqlFile comes first so that
    // it is destroyed last.
    SqlFileInClientCharset sqlText(sqlFile);
    QString mode = QStringLiteral("FULL");
    try {
        if (!run.ReadFilters(options.Exclude, options.Rows, options.DataOnly))
            return 1;
        options.Indexes = !options.Exclude.contains(QLatin1String("INDEX"));
        options.Constraints = !options.Exclude.contains(QLatin1String("CONSTRAINT"));
        options.Grants = !options.Exclude.contains(QLatin1String("GRANT"));
        // The default depends on DataOnly, so ReadFilters has to run first. With CONTENT=DATA_ONLY
        // rows are meant for tables that exist already, so APPEND is the default; otherwise
        // existing tables are skipped.
        options.TableExists =
            params.Choice(QStringLiteral("TABLE_EXISTS_ACTION"),
                          {QStringLiteral("SKIP"), QStringLiteral("APPEND"), QStringLiteral("TRUNCATE"),
                           QStringLiteral("REPLACE")},
                          options.DataOnly ? QStringLiteral("APPEND") : QStringLiteral("SKIP"));
        for (const TStandInValue& v : params.Values(QStringLiteral("REMAP_SCHEMA"))) {
            QString from;
            QString to;
            if (!ReadRemap(v, from, to)) {
                run.Invalid(QStringLiteral("ORA-39001: invalid argument value\nORA-39046: Metadata remap "
                                           "REMAP_SCHEMA has already been specified."));
                return 1;
            }
            options.Remap.insert(from, to);
        }
        // Checked once after all the pairs are read, so a malformed pair is reported ahead of the
        // missing privilege.
        if (!options.Remap.isEmpty() && !StandInIsDba(run.Connection())) {
            run.Invalid(
                QStringLiteral("ORA-31631: privileges are required\nORA-39122: Unprivileged users may "
                               "not perform REMAP_SCHEMA remappings."));
            return 1;
        }
        if (params.Has(QStringLiteral("SCHEMAS"))) {
            mode = QStringLiteral("SCHEMA");
            for (const TStandInValue& v : params.Values(QStringLiteral("SCHEMAS")))
                options.FromUsers << v.nameParts().join(QLatin1Char('.'));
        }
        // SCHEMAS and TABLES may come together here, unlike in the export. Both add to the
        // filters, and the job name then says TABLE because this block runs last.
        if (params.Has(QStringLiteral("TABLES"))) {
            mode = QStringLiteral("TABLE");
            for (const TStandInValue& v : params.Values(QStringLiteral("TABLES"))) {
                const QStringList parts = v.nameParts();
                options.Tables << parts.last();
                const QString owner = parts.size() > 1 ? parts.first() : QString();
                // An owner is added once and kept apart from the table name:
                // TABLES=scott.emp,scott.dept gives the tables EMP and DEPT and a single SCOTT. A
                // bare table name adds no owner.
                if (!owner.isEmpty() && !options.FromUsers.contains(owner))
                    options.FromUsers << owner;
            }
        }
        if (params.Has(QStringLiteral("SQLFILE"))) {
            const QString path = run.FilePath(params.Values(QStringLiteral("SQLFILE")).last(), false);
            if (path.isEmpty())
                return 1;
            if (!OpenStandInOutput(sqlFile, path)) {
                run.Invalid(
                    BadDumpFile(QStringLiteral("ORA-31641: unable to create dump file \"%1\"").arg(path)));
                return 1;
            }
            // The wrapper is a device of its own and needs its own open() besides that of sqlFile,
            // or QIODevice would refuse the writes.
            sqlText.open(QIODevice::WriteOnly);
            options.SqlFile = &sqlText;
        }
    } catch (const EStandInParams& e) {
        run.Invalid(e.lines());
        return 1;
    }
    const QString path = DumpFilePath(run, params);
    if (path.isEmpty())
        return 1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        run.Invalid(
            BadDumpFile(QStringLiteral("ORA-31640: unable to open dump file \"%1\" for read").arg(path)));
        return 1;
    }
    // A set SqlFile changes the name's kind, so a full import into a script is called
    // SYS_SQL_FILE_FULL_01 instead of SYS_IMPORT_FULL_01.
    const QString job =
        run.JobName(options.SqlFile ? QStringLiteral("SQL_FILE") : QStringLiteral("IMPORT"), mode);
    run.Log().Line(QStringLiteral("Master table %1 successfully loaded/unloaded").arg(job));
    run.Log().Line(QStringLiteral("Starting %1:  %2/******** %3").arg(job, run.User(), Shown(arguments)));
    TDumpCounts counts;
    try {
        // A false result ends the run with 1 and no further line from here, while a database error
        // that gets this far is logged first. In both cases Finish is skipped, so no completion
        // line appears.
        if (!RestoreDump(run.Connection(), file, options, run.Log(), QStringLiteral("ORA"), counts))
            return 1;
    } catch (const EDatabaseError& e) {
        run.Invalid(e.message());
        return 1;
    }
    counts.Errors += counts.Warnings;
    return run.Finish(counts, job, {});
}
