#include "platform/db/standins/standinsqlldr.h"

#include "platform/db/standins/sqlldrcontrol.h"
#include "platform/db/standins/sqlldrdates.h"
#include "platform/db/standins/sqlldrrecords.h"
#include "platform/db/standins/standincommandline.h"
#include "platform/db/standins/standinfiles.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/qzstandintool.h"
#include "platform/db/sample/sampledriver.h"
#include "sqltext/lexer/sqllexer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <limits>
#include <memory>

// sqlldr's command line: KEYWORD=value items only; quotes ' and " come off a value.
TStandInGrammar SqlldrGrammar()
{
    TStandInGrammar grammar;
    grammar.extraArgument = QStringLiteral("LRM-00112: multiple values not allowed for parameter '%1'");
    grammar.quotes = QStringLiteral("\"'");
    grammar.parFile = true;
    grammar.decode = DecodeLoaderText;
    grammar.trailer = QStringLiteral("\n\nSQL*Loader-100: Syntax error on command-line");
    return grammar;
}

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitWarning = 2;
constexpr int kExitFatal = 3;
constexpr qint64 kDirectBatch = 5000;

// A run that cannot go on: the exit code and the lines said.
struct LoaderStop
{
    int Code;
    QString Text;
};

// Names apart by blanks.
QStringList Words(const char* words)
{
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QStringList& KnownParameters()
{
    static const QStringList keys =
        Words("USERID CONTROL LOG BAD DATA DISCARD DISCARDMAX SKIP LOAD ERRORS ROWS BINDSIZE SILENT "
              "DIRECT PARFILE PARALLEL READSIZE COLUMNARRAYROWS STREAMSIZE DATE_CACHE MULTITHREADING "
              "SKIP_UNUSABLE_INDEXES SKIP_INDEX_MAINTENANCE");
    return keys;
}

// sqlldr's own parameters that this one does not do.
const QStringList& UnsupportedParameters()
{
    static const QStringList keys =
        Words("FILE EXTERNAL_TABLE RESUMABLE RESUMABLE_NAME RESUMABLE_TIMEOUT NO_INDEX_ERRORS TABLE "
              "DATE_FORMAT TIMESTAMP_FORMAT TERMINATED_BY ENCLOSED_BY OPTIONALLY_ENCLOSED_BY "
              "CHARACTERSET DEGREE_OF_PARALLELISM TRIM CSV NULLIF FIELD_NAMES DNFS_ENABLE "
              "DNFS_READBUFFERS SDF_PREFIX HELP EMPTY_LOBS_ARE_NULL DEFAULTS DIRECT_PATH_LOCK_WAIT "
              "PARTITION_MEMORY COMMIT_DISCONTINUED");
    return keys;
}

[[noreturn]] void SyntaxError(const QString& line)
{
    throw LoaderStop{kExitFailure, line + SqlldrGrammar().trailer};
}

// The parameters of the command line and the parameter files, later ones winning.
class Parameters
{
public:
    void Parse(const QStringList& arguments)
    {
        TStandInCommandLine commandLine(SqlldrGrammar());
        try {
            commandLine.Parse(arguments, [&](const TStandInItem& item) { Take(item); });
        } catch (const EStandInParams& e) {
            throw LoaderStop{kExitFailure, e.lines()};
        }
    }

    QString Value(const char* key) const { return m_values.value(QLatin1String(key)); }
    bool Has(const char* key) const { return m_values.contains(QLatin1String(key)); }
    void SetDefault(const QString& key, const QString& value)
    {
        if (!m_values.contains(key))
            m_values.insert(key, value);
    }

    std::optional<qint64> Number(const char* key) const
    {
        if (!Has(key))
            return std::nullopt;
        bool ok = false;
        const qint64 n = Value(key).toLongLong(&ok);
        if (!ok || n < 0)
            SyntaxError(QStringLiteral("LRM-00108: invalid positional parameter value '%1'").arg(Value(key)));
        return n;
    }
    bool Flag(const char* key) const
    {
        const QString v = Value(key).toUpper();
        if (v.isEmpty() || v == QLatin1String("FALSE") || v == QLatin1String("NO") || v == QLatin1String("N"))
            return false;
        if (v == QLatin1String("TRUE") || v == QLatin1String("YES") || v == QLatin1String("Y"))
            return true;
        SyntaxError(QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'")
                        .arg(Value(key), QLatin1String(key)));
    }

private:
    void Take(const TStandInItem& item)
    {
        const QString key = item.keyword.toUpper();
        if (UnsupportedParameters().contains(key))
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-100: parameter %1 is not supported by the "
                                            "sample database's sqlldr")
                                 .arg(key)};
        if (!KnownParameters().contains(key))
            SyntaxError(QStringLiteral("LRM-00101: unknown parameter name '%1'").arg(item.keyword));
        if (key == QLatin1String("USERID") && !item.fromFile)
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-100: USERID is not taken on the command line; "
                                            "give the logon on standard input")};
        m_values.insert(key, item.value);
    }

    QMap<QString, QString> m_values;
};

QString SqlName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString SqlLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// A file name with the extension added when it has none.
QString WithExtension(const QString& path, const char* extension)
{
    return QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.'))
               ? path + QLatin1Char('.') + QLatin1String(extension)
               : path;
}

QString StemWith(const QString& path, const char* extension)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('.') +
           QLatin1String(extension);
}

// The codec of the CHARACTERSET clause.
QByteArray CodecName(const QString& characterSet)
{
    const QString c = characterSet.toUpper();
    if (c.isEmpty() || c == QLatin1String("UTF8") || c == QLatin1String("AL32UTF8"))
        return "UTF-8";
    if (c.startsWith(QLatin1String("JA16SJIS")))
        return "Windows-31J";
    if (c == QLatin1String("JA16EUC") || c == QLatin1String("JA16EUCTILDE"))
        return "EUC-JP";
    if (c == QLatin1String("UTF16") || c == QLatin1String("AL16UTF16"))
        return "UTF-16BE";
    if (c == QLatin1String("AL16UTF16LE"))
        return "UTF-16LE";
    if (c == QLatin1String("WE8ISO8859P1") || c == QLatin1String("US7ASCII"))
        return "ISO-8859-1";
    if (c == QLatin1String("WE8MSWIN1252"))
        return "windows-1252";
    return {};
}

// The codec of the data file: a byte-order mark wins over the character set. The mark is
// taken from the file.
QByteArray DataCodec(QIODevice& data, const QByteArray& codec)
{
    const QByteArray head = data.peek(3);
    if (head.startsWith("\xEF\xBB\xBF")) {
        data.read(3);
        return "UTF-8";
    }
    if (head.startsWith("\xFF\xFE")) {
        data.read(2);
        return "UTF-16LE";
    }
    if (head.startsWith("\xFE\xFF")) {
        data.read(2);
        return "UTF-16BE";
    }
    return codec;
}

QString Plural(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

QString MethodName(TLoadMethod method)
{
    switch (method) {
    case TLoadMethod::Insert:
        return QStringLiteral("INSERT");
    case TLoadMethod::Append:
        return QStringLiteral("APPEND");
    case TLoadMethod::Replace:
        return QStringLiteral("REPLACE");
    case TLoadMethod::Truncate:
        return QStringLiteral("TRUNCATE");
    }
    return {};
}

QString TypeText(const TLoaderField& f)
{
    switch (f.Type) {
    case TLoaderFieldType::Char:
        return QStringLiteral("CHARACTER");
    case TLoaderFieldType::Integer:
        return QStringLiteral("INTEGER EXTERNAL");
    case TLoaderFieldType::Decimal:
        return QStringLiteral("DECIMAL EXTERNAL");
    case TLoaderFieldType::Float:
        return QStringLiteral("FLOAT EXTERNAL");
    case TLoaderFieldType::Date:
        return QStringLiteral("DATE ") + f.Mask;
    case TLoaderFieldType::Timestamp:
        return f.Timestamp + QLatin1Char(' ') + f.Mask;
    }
    return {};
}

// A table's load: its statement, the rows waiting for it, and its counts.
struct TableLoad
{
    explicit TableLoad(const TLoaderTable& table)
        : Table(&table)
        , Reader(table)
    {
    }

    const TLoaderTable* Table = nullptr;
    QString Target; // "OWNER"."NAME" in SQL
    TLoaderFieldReader Reader;
    // The waiting records' texts, where the params' values point; made before the statements
    // so that it outlives their params.
    TLoaderBatchText Batch;
    // An INSERT with the bind variables :B1, :B2, ... and the field each takes: its text, or
    // for a DATE field of a plain mask the value read here.
    struct Statement
    {
        struct Bind
        {
            int Field;
            bool Date;
            bool operator==(const Bind&) const = default;
        };
        std::unique_ptr<TqzQuery> Query;
        QList<Bind> Binds;
        std::vector<TqzParam*> Params;
        // Per bind the value being put into a row, reused: a text or a date is written into the
        // one it holds, and no variant is made for each value.
        std::vector<QVariant> Values;
    };
    // The general statement converts every value in the database. The quick one, made when
    // some DATE field has a plain mask, takes those dates read here and spares the database a
    // format to parse on each row; a batch with a date that cannot be read so goes through
    // the general one, whose TO_DATE says what is wrong with it.
    Statement General;
    std::optional<Statement> Quick;
    std::vector<std::optional<TLoaderDateMask>> DateMasks; // per field
    bool QuickFailed = false; // a date of the waiting rows could not be read here
    qint64 Pending = 0;
    QList<qint64> PendingRecords;
    std::vector<QStringView> PendingRows; // the waiting records' texts, held by Batch
    qint64 Loaded = 0;
    qint64 Rejected = 0;
    qint64 AllNull = 0;
};

class Loader
{
public:
    Loader(QTextStream& out)
        : m_out(out)
    {
    }

    int Run(const QStringList& arguments)
    {
        m_began = QDateTime::currentDateTime();
        m_clock.start();
        m_cpuStart = std::clock();
        try {
            m_params.Parse(arguments);
            Header(m_out);
            if (!m_params.Has("CONTROL"))
                throw LoaderStop{kExitFailure, QStringLiteral("SQL*Loader-100: CONTROL is missing")};
            ReadLogon();
            ReadControl();
            OpenFiles();
            Logon();
            PrepareTables();
            Load();
        } catch (const LoaderStop& stop) {
            // The rows of the saves before the stop go to the disk.
            if (m_connection.connected()) {
                try {
                    SetCommitWait(true);
                } catch (const EDatabaseError&) {
                }
            }
            m_out << stop.Text << "\n";
            if (m_log.isOpen()) {
                QTextStream log(&m_log);
                log << stop.Text << "\n";
            }
            m_out.flush();
            return stop.Code;
        }
        m_out.flush();
        return m_exitCode;
    }

private:
    void Header(QTextStream& s) const
    {
        s << "\nSQL*Loader: sample database stand-in on "
          << m_began.toString(QStringLiteral("ddd MMM d HH:mm:ss yyyy")) << "\n\n";
    }

    void ReadControl()
    {
        m_controlPath = WithExtension(m_params.Value("CONTROL"), "ctl");
        Refuse(m_controlPath, QStringLiteral("SQL*Loader-500: Unable to open file (%1)"));
        QFile file(m_controlPath);
        if (!file.open(QIODevice::ReadOnly))
            throw LoaderStop{kExitFailure, QStringLiteral("SQL*Loader-500: Unable to open file (%1)\n"
                                                          "SQL*Loader-553: file not found\n"
                                                          "SQL*Loader-509: System error: %2")
                                               .arg(m_controlPath, file.errorString())};
        if (const std::optional<TLoaderControlError> error = ParseLoaderControl(file.readAll(), m_control))
            throw LoaderStop{kExitFailure, QStringLiteral("SQL*Loader-350: Syntax error at line %1.\n%2")
                                               .arg(error->Line)
                                               .arg(error->Message)};
        // The control file's OPTIONS give what the command line left out.
        for (auto it = m_control.Options.cbegin(); it != m_control.Options.cend(); ++it) {
            static const QStringList allowed = {QStringLiteral("SKIP"),       QStringLiteral("LOAD"),
                                                QStringLiteral("ERRORS"),     QStringLiteral("ROWS"),
                                                QStringLiteral("DIRECT"),     QStringLiteral("BINDSIZE"),
                                                QStringLiteral("SILENT"),     QStringLiteral("READSIZE"),
                                                QStringLiteral("DISCARDMAX"), QStringLiteral("PARALLEL")};
            if (!allowed.contains(it.key()))
                throw LoaderStop{
                    kExitFailure,
                    QStringLiteral("SQL*Loader-350: Syntax error at line 1.\nIllegal OPTIONS keyword %1")
                        .arg(it.key())};
            m_params.SetDefault(it.key(), it.value());
        }
        m_direct = m_params.Flag("DIRECT");
        m_skip = m_params.Number("SKIP").value_or(0);
        m_loadMax = m_params.Number("LOAD");
        m_errors = m_params.Number("ERRORS").value_or(50);
        const std::optional<qint64> rows = m_params.Number("ROWS");
        if (m_direct) {
            // ROWS of a direct load is the rows between data saves.
            m_commitEvery = rows && *rows > 0 ? *rows : std::numeric_limits<qint64>::max();
            m_batch = std::min(kDirectBatch, m_commitEvery);
        } else {
            m_batch = rows && *rows > 0 ? *rows : 64;
            m_commitEvery = m_batch;
        }
        m_discardMax = m_params.Has("DISCARDMAX") ? m_params.Number("DISCARDMAX") : m_control.DiscardMax;
    }

    void OpenFiles()
    {
        const QString logPath = m_params.Has("LOG") ? WithExtension(m_params.Value("LOG"), "log")
                                                    : StemWith(m_controlPath, "log");
        m_inline = m_control.DataFile == QLatin1String("*") && !m_params.Has("DATA");
        if (m_control.DataFile.isEmpty() && !m_params.Has("DATA"))
            m_dataPath = StemWith(m_controlPath, "dat");
        else if (!m_inline)
            m_dataPath =
                WithExtension(m_params.Has("DATA") ? m_params.Value("DATA") : m_control.DataFile, "dat");
        const QString badName = m_params.Has("BAD") ? m_params.Value("BAD") : m_control.BadFile;
        m_badPath = !badName.isEmpty() ? WithExtension(badName, "bad")
                                       : StemWith(m_inline ? m_controlPath : m_dataPath, "bad");
        const QString discardName =
            m_params.Has("DISCARD") ? m_params.Value("DISCARD") : m_control.DiscardFile;
        if (!discardName.isEmpty())
            m_discardPath = WithExtension(discardName, "dsc");
        // Every file is checked before the first is opened.
        const QString cannotWrite = QStringLiteral("SQL*Loader-522: lfiopn failed for file (%1)");
        for (const QString& path : {logPath, m_badPath, m_discardPath})
            Refuse(path, cannotWrite);
        if (!m_inline)
            Refuse(m_dataPath, QStringLiteral("SQL*Loader-500: Unable to open file (%1)"));
        if (!OpenStandInOutput(m_log, logPath))
            throw LoaderStop{kExitFailure, cannotWrite.arg(logPath)};
        m_logPath = logPath;

        const QByteArray codec = CodecName(m_control.CharacterSet);
        if (codec.isEmpty() || !QStringDecoder(codec.constData()).isValid())
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-266: Unable to locate character set handle for %1.")
                                 .arg(m_control.CharacterSet)};
        if (m_inline) {
            m_codec = "UTF-8";
        } else {
            // Read as the load goes: the memory held does not grow with the file.
            m_dataFile.setFileName(m_dataPath);
            if (!m_dataFile.open(QIODevice::ReadOnly))
                throw LoaderStop{kExitFailure, QStringLiteral("SQL*Loader-500: Unable to open file (%1)\n"
                                                              "SQL*Loader-553: file not found\n"
                                                              "SQL*Loader-509: System error: %2")
                                                   .arg(m_dataPath, m_dataFile.errorString())};
            m_codec = DataCodec(m_dataFile, codec);
        }
    }

    // The logon (USERID, else standard input's first line, and the password on the next when
    // it has none), read before any file is opened: the database's own files are then known.
    void ReadLogon()
    {
        QString text = m_params.Value("USERID");
        QFile in;
        if (text.isEmpty()) {
            if (!in.open(stdin, QIODevice::ReadOnly))
                throw LoaderStop{kExitFailure, QStringLiteral("SQL*Loader-128: unable to begin a session")};
            text = QString::fromUtf8(in.readLine()).trimmed();
        }
        m_logon = ParseSqlPlusLogon(text);
        if (m_logon && !m_logon->passwordGiven) {
            if (!in.isOpen())
                in.open(stdin, QIODevice::ReadOnly);
            m_logon->password = QString::fromUtf8(in.readLine()).trimmed();
        }
        if (m_logon)
            m_database = m_logon->database.trimmed();
    }

    // Stops the run when `path` is one of the files of the database it loads into: `failure`
    // (%1: the file) and the reason.
    void Refuse(const QString& path, const QString& failure) const
    {
        if (path.isEmpty())
            return;
        if (const QString refusal = StandInFileRefusal(path, m_database); !refusal.isEmpty())
            throw LoaderStop{kExitFailure, failure.arg(path) + QLatin1Char('\n') + refusal};
    }

    void Logon()
    {
        const std::optional<TqzSqlPlusLogon>& logon = m_logon;
        if (!logon || logon->user.isEmpty() || logon->password.isEmpty())
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-128: unable to begin a session\n"
                                            "ORA-01017: invalid username/password; logon denied")};
        const QString& database = m_database;
        if (!database.startsWith(QLatin1String("sample:"), Qt::CaseInsensitive))
            throw LoaderStop{
                kExitFailure,
                QStringLiteral("SQL*Loader-128: unable to begin a session\n"
                               "This sqlldr loads into the sample database only (sample:...), not \"%1\".")
                    .arg(database)};
        if (IsSampleMemoryIdentifier(database))
            throw LoaderStop{
                kExitFailure,
                QStringLiteral("SQL*Loader-128: unable to begin a session\n"
                               "A sample database held in memory (%1) cannot be reached from another "
                               "process; load into a sample database file (sample:path).")
                    .arg(database)};
        m_connection.setParam(QStringLiteral("User_Name"), logon->user);
        m_connection.setParam(QStringLiteral("Password"), logon->password);
        m_connection.setParam(QStringLiteral("Database"), database);
        m_connection.setParam(QStringLiteral("AuthMode"), logon->authMode);
        m_connection.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));
        try {
            m_connection.open();
            // A save (ROWS) is a commit that does not wait for the disk: its rows outlive the
            // loader, and the last commit brings them all to the disk (see Commit).
            SetCommitWait(false);
        } catch (const EDatabaseError& e) {
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-128: unable to begin a session\n") + e.message()};
        }
    }

    void SetCommitWait(bool wait)
    {
        TqzQuery query;
        query.setConnection(&m_connection);
        query.setParamCreate(false);
        query.setSQL(wait ? QStringLiteral("ALTER SESSION SET COMMIT_WAIT = WAIT")
                          : QStringLiteral("ALTER SESSION SET COMMIT_WAIT = NOWAIT"));
        query.execSQL();
    }

    // The statement of each table, checked against the dictionary before anything is removed.
    void PrepareTables()
    {
        for (const TLoaderTable& table : m_control.Tables) {
            auto load = std::make_unique<TableLoad>(table);
            load->Target = table.Owner.isEmpty()
                               ? SqlName(table.Name)
                               : SqlName(table.Owner) + QLatin1Char('.') + SqlName(table.Name);
            load->DateMasks.resize(table.Fields.size());
            QStringList columns;
            QStringList general;
            QStringList quick;
            for (qsizetype i = 0; i < table.Fields.size(); ++i) {
                const TLoaderField& f = table.Fields.at(i);
                if (f.Type == TLoaderFieldType::Date && !f.Mask.isEmpty() && f.SqlString.isEmpty())
                    load->DateMasks[i] = TLoaderDateMask::FromMask(f.Mask);
                if (f.Filler)
                    continue;
                columns << SqlName(f.Name);
                general << ValueExpression(table, i, load->General, false, *load);
            }
            const bool quickDates = std::any_of(load->DateMasks.begin(), load->DateMasks.end(),
                                                [](const auto& m) { return m.has_value(); });
            if (quickDates) {
                load->Quick.emplace();
                for (qsizetype i = 0; i < table.Fields.size(); ++i)
                    if (!table.Fields.at(i).Filler)
                        quick << ValueExpression(table, i, *load->Quick, true, *load);
            }
            if (columns.isEmpty())
                throw LoaderStop{
                    kExitFailure,
                    QStringLiteral("SQL*Loader-925: Error while parsing the fields of table %1: no column "
                                   "to load")
                        .arg(table.DisplayName())};
            Describe(*load, columns);
            const QString head = QStringLiteral("INSERT INTO ") + load->Target + QStringLiteral(" (") +
                                 columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (");
            MakeStatement(load->General, head + general.join(QLatin1Char(',')) + QLatin1Char(')'));
            if (load->Quick)
                MakeStatement(*load->Quick, head + quick.join(QLatin1Char(',')) + QLatin1Char(')'));
            m_loads.push_back(std::move(load));
        }
        WriteLogHead();
        for (const auto& load : m_loads)
            Empty(*load);
    }

    void MakeStatement(TableLoad::Statement& statement, const QString& sql)
    {
        statement.Query = std::make_unique<TqzQuery>();
        statement.Query->setConnection(&m_connection);
        statement.Query->setParamCreate(true);
        try {
            statement.Query->setSQL(sql);
            statement.Query->setArraySize(static_cast<int>(m_batch));
            for (int b = 0; b < statement.Binds.size(); ++b) {
                TqzParam& param = statement.Query->paramByName(QStringLiteral("B%1").arg(b + 1));
                param.setDataType(statement.Binds.at(b).Date ? TFieldType::ftDateTime
                                                             : TFieldType::ftWideString);
                statement.Params.push_back(&param);
            }
            statement.Query->prepare();
        } catch (const EDatabaseError& e) {
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-925: Error while parsing a cursor (via ociparse)\n") +
                                 e.message()};
        }
        statement.Values.resize(statement.Params.size());
    }

    // The bind variable of a field, made once.
    static QString Bind(TableLoad::Statement& statement, int field, bool date = false)
    {
        const TableLoad::Statement::Bind source{field, date};
        qsizetype index = statement.Binds.indexOf(source);
        if (index < 0) {
            statement.Binds << source;
            index = statement.Binds.size() - 1;
        }
        return QStringLiteral(":B%1").arg(index + 1);
    }

    QString ValueExpression(const TLoaderTable& table, qsizetype i, TableLoad::Statement& statement,
                            bool quick, const TableLoad& load)
    {
        const TLoaderField& f = table.Fields.at(i);
        if (!f.SqlString.isEmpty())
            return SqlStringExpression(table, f, statement);
        if (quick && load.DateMasks[i])
            return Bind(statement, static_cast<int>(i), true);
        const QString bind = Bind(statement, static_cast<int>(i));
        if (f.Type == TLoaderFieldType::Date && !f.Mask.isEmpty())
            return QStringLiteral("TO_DATE(") + bind + QStringLiteral(", ") + SqlLiteral(f.Mask) +
                   QLatin1Char(')');
        if (f.Type == TLoaderFieldType::Timestamp) {
            const QString function = f.Timestamp.contains(QLatin1String("TIME ZONE"))
                                         ? QStringLiteral("TO_TIMESTAMP_TZ(")
                                         : QStringLiteral("TO_TIMESTAMP(");
            return function + bind +
                   (f.Mask.isEmpty() ? QString() : QStringLiteral(", ") + SqlLiteral(f.Mask)) +
                   QLatin1Char(')');
        }
        return bind;
    }

    // The column's SQL string with each ":field" made a bind variable of that field's value;
    // its comments are left out, so a "--" comment does not run on into the statement.
    QString SqlStringExpression(const TLoaderTable& table, const TLoaderField& f,
                                TableLoad::Statement& statement)
    {
        const QString& s = f.SqlString;
        const QList<SqlToken> tokens = LexSql(s);
        QString sql;
        for (qsizetype t = 0; t < tokens.size(); ++t) {
            const SqlToken& token = tokens.at(t);
            const QStringView text = QStringView(s).sliced(token.start, token.length);
            if (token.isComment()) {
                sql += QLatin1Char(' ');
                continue;
            }
            QString name;
            qsizetype end = token.end();
            if (token.kind == SqlTokenKind::Bind)
                name = text.sliced(1).toString().toUpper();
            else if (text == QLatin1String(":") && t + 1 < tokens.size() &&
                     tokens.at(t + 1).kind == SqlTokenKind::QuotedIdentifier &&
                     tokens.at(t + 1).start == end) {
                ++t;
                end = tokens.at(t).end();
                name = SqlQuotedValue(QStringView(s).sliced(tokens.at(t).start, tokens.at(t).length));
            }
            if (name.isEmpty()) {
                sql += text;
                continue;
            }
            int field = -1;
            for (qsizetype i = 0; i < table.Fields.size(); ++i)
                if (table.Fields.at(i).Name == name)
                    field = static_cast<int>(i);
            if (field < 0)
                throw LoaderStop{kExitFailure,
                                 QStringLiteral("SQL*Loader-291: Invalid bind variable %1 in SQL string "
                                                "for column %2.")
                                     .arg(s.mid(token.start, end - token.start), SqlName(f.Name))};
            sql += Bind(statement, field);
        }
        return QLatin1Char('(') + sql + QLatin1Char(')');
    }

    void Describe(const TableLoad& load, const QStringList& columns)
    {
        TqzQuery query;
        query.setConnection(&m_connection);
        query.setParamCreate(false);
        try {
            query.setSQL(QStringLiteral("SELECT * FROM ") + load.Target + QStringLiteral(" WHERE 1 = 0"));
            query.open();
            query.close();
        } catch (const EDatabaseError& e) {
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-941: Error during describe of table %1\n%2")
                                 .arg(load.Table->DisplayName(), e.message())};
        }
        for (const QString& column : columns) {
            try {
                query.setSQL(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + load.Target +
                             QStringLiteral(" WHERE 1 = 0"));
                query.open();
                query.close();
            } catch (const EDatabaseError&) {
                throw LoaderStop{kExitFailure,
                                 QStringLiteral("SQL*Loader-466: Column %1 does not exist in table %2.")
                                     .arg(column, load.Table->DisplayName())};
            }
        }
    }

    // What the load method asks of the table before the rows come.
    void Empty(const TableLoad& load)
    {
        TqzQuery query;
        query.setConnection(&m_connection);
        query.setParamCreate(false);
        try {
            switch (load.Table->Method) {
            case TLoadMethod::Append:
                break;
            case TLoadMethod::Insert:
                query.setSQL(QStringLiteral("SELECT 1 FROM ") + load.Target +
                             QStringLiteral(" WHERE ROWNUM = 1"));
                query.open();
                if (!query.eof())
                    throw LoaderStop{
                        kExitFailure,
                        QStringLiteral("SQL*Loader-601: For INSERT option, table must be empty.  Error "
                                       "on table %1")
                            .arg(load.Table->DisplayName())};
                query.close();
                break;
            case TLoadMethod::Replace:
                query.setSQL(QStringLiteral("DELETE FROM ") + load.Target);
                query.execSQL();
                break;
            case TLoadMethod::Truncate:
                query.setSQL(QStringLiteral("TRUNCATE TABLE ") + load.Target);
                query.execSQL();
                break;
            }
        } catch (const EDatabaseError& e) {
            m_connection.rollback();
            throw LoaderStop{
                kExitFailure,
                QStringLiteral("SQL*Loader-926: OCI error while executing %1 for table %2\n%3")
                    .arg(MethodName(load.Table->Method), load.Table->DisplayName(), e.message())};
        }
    }

    void WriteLogHead()
    {
        QTextStream log(&m_log);
        Header(log);
        log << "Control File:   " << m_controlPath << "\n";
        if (!m_control.CharacterSet.isEmpty())
            log << "Character Set " << m_control.CharacterSet << " specified for all input.\n";
        log << "\nData File:      " << (m_inline ? QStringLiteral("*") : m_dataPath) << "\n";
        log << "  Bad File:     " << m_badPath << "\n";
        log << "  Discard File: "
            << (m_discardPath.isEmpty() ? QStringLiteral(" none specified") : m_discardPath) << "\n \n";
        log << (m_discardMax ? QStringLiteral(" (Allow %1 discards)").arg(*m_discardMax)
                             : QStringLiteral(" (Allow all discards)"))
            << "\n\n";
        log << "Number to load: " << (m_loadMax ? QString::number(*m_loadMax) : QStringLiteral("ALL"))
            << "\n";
        log << "Number to skip: " << m_skip << "\n";
        log << "Errors allowed: " << m_errors << "\n";
        if (!m_direct)
            log << "Bind array:     " << m_batch << " rows\n";
        log << "Continuation:    none specified\n";
        log << "Path used:      " << (m_direct ? "Direct" : "Conventional") << "\n";
        for (const auto& load : m_loads) {
            const TLoaderTable& t = *load->Table;
            log << "\nTable " << t.DisplayName() << ", loaded from every logical record.\n";
            log << "Insert option in effect for this table: " << MethodName(t.Method) << "\n";
            if (t.TrailingNullCols)
                log << "TRAILING NULLCOLS option in effect\n";
            log << "\n   Column Name                  Position   Len  Term Encl Datatype\n";
            log << "------------------------------ ---------- ----- ---- ---- ---------------------\n";
            bool first = true;
            for (const TLoaderField& f : t.Fields) {
                const TLoaderDelimiter term = f.Terminator ? *f.Terminator : t.Terminator;
                const TLoaderDelimiter encl = f.Enclosure ? *f.Enclosure : t.Enclosure;
                const bool optional = f.Enclosure ? f.OptionallyEnclosed : t.OptionallyEnclosed;
                QString termText = term.Whitespace ? QStringLiteral("WHT") : term.Text;
                QString enclText = encl.IsSet() ? (optional ? QStringLiteral("O(") : QStringLiteral("(")) +
                                                      encl.Text + QLatin1Char(')')
                                                : QString();
                log << SqlName(f.Name).leftJustified(30) << " "
                    << (f.Constant ? QString() : (first ? QStringLiteral("FIRST") : QStringLiteral("NEXT")))
                           .rightJustified(10)
                    << " " << QStringLiteral("*").rightJustified(5) << " " << termText.rightJustified(4)
                    << " " << enclText.leftJustified(4) << " "
                    << (f.Constant ? QStringLiteral("CONSTANT")
                        : f.Filler ? QStringLiteral("CHARACTER (FILLER FIELD)")
                                   : TypeText(f))
                    << "\n";
                if (f.Constant)
                    log << "    Value is '" << *f.Constant << "'\n";
                if (f.NullIf)
                    log << "    NULL if " << (f.NullIf->Field) << (f.NullIf->NotEqual ? " != " : " = ")
                        << (f.NullIf->Blanks ? QStringLiteral("BLANKS") : SqlLiteral(f.NullIf->Value))
                        << "\n";
                if (!f.SqlString.isEmpty())
                    log << "    SQL string for column : \"" << f.SqlString << "\"\n";
                if (!f.Constant)
                    first = false;
            }
        }
        log << "\n";
    }

    // Writes the record to the bad or discard file, opening it on first use.
    void WriteRecord(QFile& file, const QString& path, QStringView record)
    {
        if (!file.isOpen() && !OpenStandInOutput(file, path))
            throw LoaderStop{kExitFailure,
                             QStringLiteral("SQL*Loader-522: lfiopn failed for file (%1)").arg(path)};
        QStringEncoder encoder(m_codec.constData());
        const QString end =
            m_control.RecordSeparator.isEmpty() ? QStringLiteral("\n") : m_control.RecordSeparator;
        const QByteArray bytes = encoder.encode(record.toString() + end);
        if (file.write(bytes) != bytes.size())
            throw LoaderStop{kExitFatal, QStringLiteral("SQL*Loader-522: write failed for file (%1): %2")
                                             .arg(path, file.errorString())};
    }

    void Reject(TableLoad& load, qint64 recordNumber, QStringView record, const QString& field,
                const QString& message)
    {
        ++load.Rejected;
        ++m_rejected;
        QTextStream log(&m_log);
        log << "Record " << recordNumber << ": Rejected - Error on table " << load.Table->DisplayName();
        if (!field.isEmpty())
            log << ", column " << SqlName(field);
        log << ".\n" << message << "\n\n";
        WriteRecord(m_bad, m_badPath, record);
    }

    bool ErrorsExceeded() const { return m_rejected > m_errors; }

    // Puts the values the table's reader read last into the statement's row: a text as a view
    // of the batch's text, a date of a plain mask as the date. False for a date that cannot be
    // read so.
    static bool Fill(TableLoad& load, TableLoad::Statement& statement, int row)
    {
        const std::vector<TLoaderValue>& values = load.Reader.Values();
        for (int b = 0; b < statement.Binds.size(); ++b) {
            const TableLoad::Statement::Bind source = statement.Binds.at(b);
            const TLoaderValue& v = values[source.Field];
            QVariant& value = statement.Values[b];
            if (!v) {
                value.clear();
            } else if (source.Date) {
                std::optional<QDateTime> date = load.DateMasks[source.Field]->Read(v.Text);
                if (!date)
                    return false;
                value.setValue(std::move(*date));
            } else {
                value.setValue(load.Batch.Text(v));
            }
            statement.Params[b]->setValueAt(row, value);
        }
        return true;
    }

    // Inserts the table's waiting rows; a refused row is rejected and the rows after it go on.
    void Flush(TableLoad& load)
    {
        const int count = static_cast<int>(load.Pending);
        TableLoad::Statement* statement = load.Quick ? &*load.Quick : &load.General;
        if (load.Quick && load.QuickFailed) {
            // The waiting rows read again, every value as text.
            statement = &load.General;
            for (int row = 0; row < count; ++row) {
                load.Reader.Read(load.PendingRows[row]);
                Fill(load, load.General, row);
            }
        }
        int offset = 0;
        while (offset < count && !ErrorsExceeded()) {
            try {
                statement->Query->execute(count - offset, offset);
                load.Loaded += count - offset;
                offset = count;
            } catch (const EDatabaseError& e) {
                const int failed = offset + std::max(0, e.rowIndex());
                if (e.rowIndex() < 0 && count - offset > 1)
                    throw LoaderStop{kExitFatal,
                                     QStringLiteral("SQL*Loader-704: Internal error: %1").arg(e.message())};
                load.Loaded += failed - offset;
                Reject(load, load.PendingRecords.at(failed), load.PendingRows[failed], QString(),
                       e.message());
                offset = failed + 1;
            }
        }
        // The rows of the batch after the one over the limit go nowhere: counted with those
        // the stop leaves unread.
        m_recordsNotRead = std::max<qint64>(m_recordsNotRead, count - offset);
        load.Pending = 0;
        load.QuickFailed = false;
        load.PendingRecords.clear();
        load.PendingRows.clear();
        load.Batch.Clear();
    }

    void FlushAll()
    {
        for (const auto& load : m_loads)
            Flush(*load);
    }

    // A save; the last one of the load waits for the disk.
    void Commit(qint64 records, bool last = false)
    {
        try {
            if (last)
                SetCommitWait(true);
            m_connection.commit();
        } catch (const EDatabaseError& e) {
            throw LoaderStop{kExitFatal,
                             QStringLiteral("SQL*Loader-2026: the load was aborted because SQL Loader cannot "
                                            "continue.\n") +
                                 e.message()};
        }
        if (!m_silentFeedback) {
            m_out << "Commit point reached - logical record count " << records << "\n";
            m_out.flush();
        }
    }

    void Load()
    {
        const QString silent = m_params.Value("SILENT").toUpper();
        m_silentFeedback =
            silent.contains(QLatin1String("FEEDBACK")) || silent.contains(QLatin1String("ALL"));
        m_out << "Path used:      " << (m_direct ? "Direct" : "Conventional") << "\n";
        const TLoaderTable* layout = m_control.Tables.isEmpty() ? nullptr : &m_control.Tables.first();
        TLoaderRecordSplitter splitter =
            m_inline ? TLoaderRecordSplitter(m_control.InlineData, m_control.RecordSeparator, layout)
                     : TLoaderRecordSplitter(m_dataFile, QStringDecoder(m_codec.constData()),
                                             m_control.RecordSeparator, layout);
        QStringView record;
        QStringView end;
        qint64 number = 0;
        qint64 read = 0;
        qint64 sinceCommit = 0;
        QString stopped;
        while (splitter.Next(record, end)) {
            ++number;
            if (number <= m_skip)
                continue;
            if (m_loadMax && read >= *m_loadMax)
                break;
            ++read;
            bool allNullEverywhere = true;
            for (const auto& load : m_loads) {
                const TLoaderTable& table = *load->Table;
                // Read from the batch's copy, which the params' values point into.
                const QStringView held = load->Batch.Hold(record);
                if (const std::optional<TLoaderFieldError> error = load->Reader.Read(held)) {
                    load->Batch.DropLast();
                    allNullEverywhere = false;
                    Reject(*load, number, record, error->Field, error->Message);
                    continue;
                }
                const std::vector<TLoaderValue>& values = load->Reader.Values();
                bool allNull = true;
                for (qsizetype i = 0; i < table.Fields.size(); ++i)
                    if (values[i] && !table.Fields.at(i).Constant)
                        allNull = false;
                if (allNull) {
                    load->Batch.DropLast();
                    ++load->AllNull;
                    continue;
                }
                allNullEverywhere = false;
                const int row = static_cast<int>(load->Pending);
                if (load->Quick) {
                    if (!load->QuickFailed && !Fill(*load, *load->Quick, row))
                        load->QuickFailed = true;
                } else {
                    Fill(*load, load->General, row);
                }
                ++load->Pending;
                load->PendingRecords << number;
                load->PendingRows.push_back(held);
            }
            if (allNullEverywhere) {
                ++m_discarded;
                if (!m_discardPath.isEmpty())
                    WriteRecord(m_discard, m_discardPath, record.toString());
                if (m_discardMax && m_discarded > *m_discardMax) {
                    stopped = QStringLiteral(
                        "MAXIMUM DISCARD COUNT EXCEEDED - Above statistics reflect partial run.");
                    break;
                }
            }
            ++sinceCommit;
            bool full = false;
            for (const auto& load : m_loads)
                full = full || load->Pending >= m_batch;
            if (full || ErrorsExceeded()) {
                FlushAll();
                if (sinceCommit >= m_commitEvery || ErrorsExceeded()) {
                    Commit(number);
                    sinceCommit = 0;
                }
            }
            if (ErrorsExceeded()) {
                stopped =
                    QStringLiteral("MAXIMUM ERROR COUNT EXCEEDED - Above statistics reflect partial run.");
                break;
            }
        }
        FlushAll();
        if (ErrorsExceeded() && stopped.isEmpty())
            stopped = QStringLiteral("MAXIMUM ERROR COUNT EXCEEDED - Above statistics reflect partial run.");
        Commit(number, true);
        m_recordsRead = read;
        m_recordsSkipped = std::min(number, m_skip);
        // A stopped load leaves records of the file unread, in no bad or discard file: counted,
        // so that the log says how many.
        if (stopped.isEmpty())
            m_recordsNotRead = 0;
        else
            while (splitter.Next(record, end))
                ++m_recordsNotRead;
        Finish(stopped);
    }

    void Finish(const QString& stopped)
    {
        QTextStream log(&m_log);
        if (!stopped.isEmpty())
            log << "\n" << stopped << "\n";
        for (const auto& load : m_loads) {
            const QString block =
                QStringLiteral("\nTable %1:\n  %2\n  %3\n  %4\n  %5\n")
                    .arg(load->Table->DisplayName(),
                         Plural(load->Loaded, "Row successfully loaded.", "Rows successfully loaded."),
                         Plural(load->Rejected, "Row not loaded due to data errors.",
                                "Rows not loaded due to data errors."),
                         Plural(0, "Row not loaded because all WHEN clauses were failed.",
                                "Rows not loaded because all WHEN clauses were failed."),
                         Plural(load->AllNull, "Row not loaded because all fields were null.",
                                "Rows not loaded because all fields were null."));
            log << block;
            m_out << QStringLiteral("\nTable %1:\n  %2\n")
                         .arg(load->Table->DisplayName(),
                              Plural(load->Loaded, "Row successfully loaded.", "Rows successfully loaded."));
        }
        log << "\n\nTotal logical records skipped:  " << QString::number(m_recordsSkipped).rightJustified(10)
            << "\n";
        log << "Total logical records read:     " << QString::number(m_recordsRead).rightJustified(10)
            << "\n";
        if (!stopped.isEmpty())
            log << "Total logical records not read: " << QString::number(m_recordsNotRead).rightJustified(10)
                << "\n";
        log << "Total logical records rejected: " << QString::number(m_rejected).rightJustified(10) << "\n";
        log << "Total logical records discarded:" << QString::number(m_discarded).rightJustified(10) << "\n";
        log << "\nRun began on " << m_began.toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy")) << "\n";
        log << "Run ended on "
            << QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM dd HH:mm:ss yyyy")) << "\n\n";
        auto clockText = [](qint64 ms) {
            return QStringLiteral("%1:%2:%3.%4")
                .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
                .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                .arg(ms % 1000 / 10, 2, 10, QLatin1Char('0'));
        };
        log << "Elapsed time was:     " << clockText(m_clock.elapsed()) << "\n";
        log << "CPU time was:         "
            << clockText(static_cast<qint64>(std::clock() - m_cpuStart) * 1000 / CLOCKS_PER_SEC) << "\n";
        log.flush();
        if (!stopped.isEmpty())
            m_out << "\n" << stopped << "\n";
        m_out << "\nCheck the log file:\n  " << m_logPath << "\nfor more information about the load.\n";
        m_exitCode = (m_rejected > 0 || m_discarded > 0 || !stopped.isEmpty()) ? kExitWarning : kExitSuccess;
        for (const auto& load : m_loads)
            if (load->AllNull > 0)
                m_exitCode = kExitWarning;
    }

    QTextStream& m_out;
    Parameters m_params;
    TLoaderControl m_control;
    TqzConnection m_connection;
    std::vector<std::unique_ptr<TableLoad>> m_loads;
    std::optional<TqzSqlPlusLogon> m_logon;
    QString m_database; // the logon's connect identifier
    QString m_controlPath, m_dataPath, m_badPath, m_discardPath, m_logPath;
    QFile m_log, m_bad, m_discard;
    QFile m_dataFile;
    QByteArray m_codec;
    bool m_inline = false;
    bool m_direct = false;
    bool m_silentFeedback = false;
    qint64 m_skip = 0;
    std::optional<qint64> m_loadMax;
    qint64 m_errors = 50;
    qint64 m_batch = 64;
    qint64 m_commitEvery = 64;
    std::optional<qint64> m_discardMax;
    qint64 m_rejected = 0;
    qint64 m_discarded = 0;
    qint64 m_recordsRead = 0;
    qint64 m_recordsSkipped = 0;
    // After a stop at ERRORS or DISCARDMAX: the records neither loaded nor written to a bad or
    // discard file, those of the last batch after the limit and those never read.
    qint64 m_recordsNotRead = 0;
    int m_exitCode = kExitSuccess;
    QDateTime m_began;
    QElapsedTimer m_clock;
    std::clock_t m_cpuStart = 0;
};

} // namespace

int RunSqlldr(const QStringList& arguments, QTextStream& err)
{
    // Like sqlldr, it says everything on standard output.
    Q_UNUSED(err);
    qzdb::registerSampleDriver();
    QTextStream out(stdout);
    Loader loader(out);
    return loader.Run(arguments);
}
