#include "platform/db/standins/standinparams.h"

#include "platform/db/qzcharset.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/qzstandintool.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int kMaxParFileDepth = 8;

bool IsParamSpace(QChar c)
{
    return c.isSpace();
}

// Ends a bare piece of a value.
bool EndsBare(QChar c)
{
    return IsParamSpace(c) || c == u',' || c == u'(' || c == u')' || c == u'"' || c == u'=';
}

QString Shown(const QString& text)
{
    return text.size() > 40 ? text.left(40) : text;
}

} // namespace

QString TStandInValue::text() const
{
    QString all;
    for (const Piece& p : pieces)
        all += p.text;
    return all;
}

QStringList TStandInValue::nameParts() const
{
    QStringList parts{QString()};
    for (const Piece& p : pieces) {
        if (p.paired) {
            parts.last() += p.text;
            continue;
        }
        const QStringList split = p.text.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < split.size(); ++i) {
            if (i > 0)
                parts << QString();
            parts.last() += p.quoted ? split[i] : split[i].toUpper();
        }
    }
    return parts;
}

bool TStandInValue::splitAtColon(TStandInValue& before, TStandInValue& after) const
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const qsizetype colon = p.paired ? -1 : p.text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        before.pieces = pieces.mid(0, i);
        after.pieces = pieces.mid(i + 1);
        if (colon > 0)
            before.pieces << Piece{p.text.left(colon), p.quoted, false};
        if (colon + 1 < p.text.size())
            after.pieces.prepend(Piece{p.text.mid(colon + 1), p.quoted, false});
        return true;
    }
    return false;
}

TStandInParams::TStandInParams(const QString& tool, QStringList keywords, QStringList lists)
    : m_tool(tool)
    , m_keywords(std::move(keywords))
    , m_lists(std::move(lists))
{
    m_keywords << QStringLiteral("PARFILE") << QStringLiteral("USERID") << QStringLiteral("HELP");
}

void TStandInParams::Fail(const QString& line) const
{
    throw EStandInParams(line);
}

void TStandInParams::Parse(const QStringList& arguments)
{
    // Each argument is one piece of the command line; a first one without "=" is the logon.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (i == 0 && !argument.contains(QLatin1Char('=')) && !argument.isEmpty()) {
            TStandInValue logon;
            logon.pieces << TStandInValue::Piece{argument, true, false};
            m_values[QStringLiteral("USERID")] = {logon};
            continue;
        }
        // One argument is one value, blanks and all (a path under "Program Files"), unless it
        // is written as a list or quoted.
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
        if (equals > 0 && !value.isEmpty() && !value.contains(QLatin1Char('(')) &&
            !value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"'))) {
            const QString keyword = argument.left(equals).trimmed().toUpper();
            if (!m_keywords.contains(keyword))
                Fail(QStringLiteral("LRM-00101: unknown parameter name '%1'")
                         .arg(Shown(argument.left(equals))));
            TStandInValue single;
            single.pieces << TStandInValue::Piece{value, false, false};
            if (keyword == QLatin1String("PARFILE"))
                ReadParFile(value);
            else if (m_lists.contains(keyword))
                m_values[keyword] << single;
            else
                m_values[keyword] = {single};
            continue;
        }
        ParseText(argument, false);
    }
}

void TStandInParams::ReadParFile(const QString& path)
{
    QFile file(path);
    if (m_parFileDepth >= kMaxParFileDepth || !file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("LRM-00109: could not open parameter file '%1'").arg(path));
    ++m_parFileDepth;
    try {
        ParseText(DecodeStandInText(file.readAll()), true);
    } catch (const EStandInParams& e) {
        --m_parFileDepth;
        throw EStandInParams(e.lines() +
                             QStringLiteral("\nLRM-00113: error when processing file '%1'").arg(path));
    }
    --m_parFileDepth;
}

void TStandInParams::ParseText(const QString& text, bool fromFile)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    const auto skipBlanks = [&] {
        while (pos < size) {
            if (IsParamSpace(text[pos])) {
                ++pos;
            } else if (fromFile && text[pos] == u'#') {
                while (pos < size && text[pos] != u'\n')
                    ++pos;
            } else {
                break;
            }
        }
    };
    // One value: quoted and bare pieces up to a blank, "," or ")".
    const auto readValue = [&](const QString& keyword) {
        TStandInValue value;
        while (pos < size) {
            const QChar c = text[pos];
            if (c == u'\\' && pos + 1 < size && text[pos + 1] == u'"') {
                const qsizetype end = text.indexOf(QStringLiteral("\\\""), pos + 2);
                if (end < 0)
                    Fail(QStringLiteral("LRM-00116: syntax error at '%1' following '%2='")
                             .arg(Shown(text.mid(pos)), keyword));
                value.pieces << TStandInValue::Piece{text.mid(pos + 2, end - pos - 2), true, true};
                pos = end + 2;
            } else if (c == u'"') {
                const qsizetype end = text.indexOf(QLatin1Char('"'), pos + 1);
                if (end < 0)
                    Fail(QStringLiteral("LRM-00116: syntax error at '%1' following '%2='")
                             .arg(Shown(text.mid(pos)), keyword));
                value.pieces << TStandInValue::Piece{text.mid(pos + 1, end - pos - 1), true, false};
                pos = end + 1;
            } else if (EndsBare(c)) {
                break;
            } else {
                const qsizetype start = pos;
                while (pos < size && !EndsBare(text[pos]) &&
                       !(text[pos] == u'\\' && pos + 1 < size && text[pos + 1] == u'"'))
                    ++pos;
                value.pieces << TStandInValue::Piece{text.mid(start, pos - start), false, false};
            }
        }
        if (value.pieces.isEmpty())
            Fail(QStringLiteral("LRM-00116: syntax error at '%1' following '%2='")
                     .arg(Shown(text.mid(pos, 1)), keyword));
        return value;
    };

    while (true) {
        skipBlanks();
        if (pos >= size)
            return;
        const qsizetype start = pos;
        while (pos < size && !IsParamSpace(text[pos]) && text[pos] != u'=' && text[pos] != u'(' &&
               text[pos] != u')' && text[pos] != u',')
            ++pos;
        const QString word = text.mid(start, pos - start);
        skipBlanks();
        if (word.isEmpty() || pos >= size || text[pos] != u'=')
            Fail(QStringLiteral("LRM-00108: invalid positional parameter value '%1'")
                     .arg(Shown(word.isEmpty() ? text.mid(start, 1) : word)));
        const QString keyword = word.toUpper();
        if (!m_keywords.contains(keyword))
            Fail(QStringLiteral("LRM-00101: unknown parameter name '%1'").arg(Shown(word)));
        ++pos;
        skipBlanks();
        QList<TStandInValue> values;
        if (pos < size && text[pos] == u'(') {
            ++pos;
            while (true) {
                skipBlanks();
                if (pos >= size)
                    Fail(QStringLiteral("LRM-00116: syntax error at 'end of file' following '%1='")
                             .arg(keyword));
                if (text[pos] == u')') {
                    ++pos;
                    break;
                }
                if (text[pos] == u',') {
                    ++pos;
                    continue;
                }
                values << readValue(keyword);
            }
        } else {
            values << readValue(keyword);
            while (pos < size && text[pos] == u',') {
                ++pos;
                values << readValue(keyword);
            }
        }
        if (values.size() > 1 && !m_lists.contains(keyword))
            Fail(QStringLiteral("LRM-00112: multiple values not allowed for parameter '%1'")
                     .arg(keyword.toLower()));
        if (keyword == QLatin1String("PARFILE")) {
            ReadParFile(values.first().text());
            continue;
        }
        if (m_lists.contains(keyword))
            m_values[keyword] += values;
        else
            m_values[keyword] = values;
    }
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
             .arg(Shown(value), keyword.toLower()));
}

QString TStandInParams::Choice(const QString& keyword, const QStringList& allowed,
                               const QString& fallback) const
{
    if (!Has(keyword))
        return fallback;
    const QString value = Text(keyword).trimmed().toUpper();
    if (!allowed.contains(value))
        Fail(QStringLiteral("LRM-00121: '%1' is not an allowable value for '%2'")
                 .arg(Shown(value), keyword.toLower()));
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
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

void TStandInLog::Line(const QString& text)
{
    QStringEncoder encoder(StandInCharset().constData());
    if (!encoder.isValid())
        encoder = QStringEncoder(QStringConverter::Utf8);
    const QByteArray bytes = encoder.encode(text + QLatin1Char('\n'));
    m_err.flush();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    if (m_file.isOpen())
        m_file.write(bytes);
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
