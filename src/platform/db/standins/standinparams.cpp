#include "platform/db/standins/standinparams.h"

#include "platform/db/standins/standinfiles.h"

#include "platform/db/qzcharset.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/qzstandintool.h"

#include <QTextStream>

#include <cstdio>

TStandInGrammar DumpToolGrammar(QStringList keywords, QStringList lists)
{
    TStandInGrammar grammar;
    grammar.positional = 1;
    grammar.positionalFirst = true;
    grammar.pieces = true;
    grammar.keywords = std::move(keywords);
    grammar.keywords << QStringLiteral("PARFILE") << QStringLiteral("USERID") << QStringLiteral("HELP");
    grammar.lists = std::move(lists);
    grammar.parFile = true;
    grammar.parFileDepth = 8;
    grammar.tooDeep = QStringLiteral("LRM-00109: could not open parameter file '%1'");
    grammar.fileError = QStringLiteral("\nLRM-00113: error when processing file '%1'");
    grammar.decode = DecodeStandInText;
    return grammar;
}

TStandInParams::TStandInParams(QStringList keywords, QStringList lists)
    : m_grammar(DumpToolGrammar(std::move(keywords), std::move(lists)))
{
}

void TStandInParams::Fail(const QString& line) const
{
    throw EStandInParams(line);
}

// A first argument without a keyword is the logon; a list's values add up, any other
// parameter's last value wins.
void TStandInParams::Parse(const QStringList& arguments)
{
    TStandInCommandLine commandLine(m_grammar);
    commandLine.Parse(arguments, [&](const TStandInItem& item) {
        const QString keyword = item.keyword.toUpper();
        if (m_grammar.lists.contains(keyword))
            m_values[keyword] += item.values;
        else
            m_values[keyword] = item.values;
    });
    const QString userId = QStringLiteral("USERID");
    if (!commandLine.Positional().isEmpty() && !m_values.contains(userId))
        m_values[userId] = {TStandInValue{{{commandLine.Positional().first(), true, false}}}};
}

QString TStandInParams::Text(const QString& keyword, const QString& fallback) const
{
    const QList<TStandInValue> values = m_values.value(keyword);
    return values.isEmpty() ? fallback : values.last().text();
}

bool TStandInParams::YesNo(const QString& keyword, bool fallback) const
{
    if (!Has(keyword))
        return fallback;
    const QString value = Text(keyword).trimmed().toUpper();
    if (value == QLatin1String("Y") || value == QLatin1String("YES") || value == QLatin1String("TRUE") ||
        value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("N") || value == QLatin1String("NO") || value == QLatin1String("FALSE") ||
        value == QLatin1String("0"))
        return false;
    Fail(QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'")
             .arg(StandInShown(value), keyword.toLower()));
}

QString TStandInParams::Choice(const QString& keyword, const QStringList& allowed,
                               const QString& fallback) const
{
    if (!Has(keyword))
        return fallback;
    const QString value = Text(keyword).trimmed().toUpper();
    if (!allowed.contains(value))
        Fail(QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'")
                 .arg(StandInShown(value), keyword.toLower()));
    return value;
}

QByteArray StandInCharset()
{
    return ToolCharsetOfNlsLang(qEnvironmentVariable("NLS_LANG"));
}

QString DecodeStandInText(const QByteArray& bytes)
{
    return DecodeInCharset(bytes, StandInCharset());
}

TStandInLog::TStandInLog(QTextStream& err)
    : m_err(err)
{
}

TStandInLog::~TStandInLog()
{
    m_err.flush();
}

bool TStandInLog::Open(const QString& path)
{
    return OpenStandInOutput(m_file, path);
}

void TStandInLog::Line(const QString& text)
{
    const QByteArray bytes = EncodeInCharset(text + QLatin1Char('\n'), StandInCharset());
    m_err.flush();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    if (m_file.isOpen())
        m_file.write(bytes);
}

void TStandInLog::Lines(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        Line(line);
}

QString StandInLogonText(const TStandInParams& params)
{
    if (params.Has(QStringLiteral("USERID")))
        return params.Text(QStringLiteral("USERID"));
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    QString line = DecodeStandInText(in.readLine());
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

bool OpenStandInConnection(TqzConnection& connection, const QString& logonText, const QString& prefix,
                           TStandInLog& log)
{
    const auto oracleError = [&](int code, const QString& text) {
        log.Line(QStringLiteral("%1-00056: ORACLE error %2 encountered").arg(prefix).arg(code));
        log.Line(text);
    };
    const std::optional<TqzSqlPlusLogon> logon = ParseSqlPlusLogon(logonText);
    if (!logon || !logon->passwordGiven || logon->password.isEmpty()) {
        oracleError(1017, QStringLiteral("ORA-01017: invalid username/password; logon denied"));
        return false;
    }
    const QString database = logon->database.trimmed();
    if (!database.startsWith(QLatin1String("sample:"), Qt::CaseInsensitive)) {
        oracleError(12154,
                    QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
        return false;
    }
    // "sample:memory[:NAME]" lives in the memory of the program that opened it: a database of
    // the same name here would be a fresh copy of the seed, not the user's.
    if (IsSampleMemoryIdentifier(database)) {
        oracleError(12154,
                    QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
        log.Line(
            QStringLiteral("(%1 is held in the memory of the program that opened it and cannot be reached "
                           "from another program; use a sample database file: sample: or sample:PATH)")
                .arg(database));
        return false;
    }
    connection.setParam(QStringLiteral("User_Name"), logon->user);
    connection.setParam(QStringLiteral("Password"), logon->password);
    connection.setParam(QStringLiteral("Database"), database);
    connection.setParam(QStringLiteral("AuthMode"), logon->authMode);
    connection.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));
    try {
        connection.open();
    } catch (const EDatabaseError& e) {
        const QString text = e.message();
        bool ok = false;
        const int code = text.mid(4, 5).toInt(&ok);
        oracleError(ok ? code : 0, text);
        return false;
    }
    return true;
}
