#include "common/qztoolrun.h"

#include "common/qzwaitcursor.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qznlslang.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// How long one pass waits for the tool before it reads the pipes again; the wait ends as
// soon as the tool exits.
constexpr int kPassMilliseconds = 50;

// Cuts complete lines off the front of the buffer; a CR before the LF belongs to the break.
void passCompleteLines(QString& buffer, TqzToolOutput& output)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype lf = buffer.indexOf(QLatin1Char('\n'), start);
        if (lf < 0)
            break;
        qsizetype end = lf;
        if (end > start && buffer.at(end - 1) == QLatin1Char('\r'))
            --end;
        output.AddLine(buffer.mid(start, end - start));
        start = lf + 1;
    }
    buffer.remove(0, start);
}

} // namespace

QString EffectiveToolNlsLang(const QString& nlsLang)
{
    if (!nlsLang.trimmed().isEmpty())
        return nlsLang;
    const QString own = qEnvironmentVariable("NLS_LANG");
    if (!own.trimmed().isEmpty())
        return own;
    return QStringLiteral("JAPANESE_JAPAN.AL32UTF8");
}

TqzToolRunResult RunCommandLineTool(const QString& program, const QStringList& arguments,
                                    TqzToolOutput& output, const QString& nlsLang, const QString& input)
{
    TqzToolRunResult result;
    TqzSqlWaitCursor cursor;

    // The tool is always told the character set its text is exchanged in.
    const QString toolNlsLang = EffectiveToolNlsLang(nlsLang);
    const QByteArray charset = ToolCharsetOfNlsLang(toolNlsLang);
    QStringDecoder outDecoder(charset.constData());
    QStringDecoder errDecoder(charset.constData());
    QStringEncoder encoder(charset.constData());
    if (!outDecoder.isValid() || !errDecoder.isValid() || !encoder.isValid()) {
        outDecoder = QStringDecoder(QStringConverter::Utf8);
        errDecoder = QStringDecoder(QStringConverter::Utf8);
        encoder = QStringEncoder(QStringConverter::Utf8);
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("NLS_LANG"), toolNlsLang);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(-1))
        return result;
    result.Started = true;

    if (!input.isEmpty())
        process.write(encoder.encode(input));
    process.closeWriteChannel();

    QString buffer;
    for (;;) {
        const bool ended =
            process.waitForFinished(kPassMilliseconds) || process.state() == QProcess::NotRunning;
        buffer += outDecoder.decode(process.readAllStandardOutput());
        buffer += errDecoder.decode(process.readAllStandardError());
        passCompleteLines(buffer, output);
        if (ended)
            break;
    }
    if (!buffer.isEmpty())
        output.AddLine(buffer.endsWith(QLatin1Char('\r')) ? buffer.chopped(1) : buffer);

    result.Crashed = process.exitStatus() == QProcess::CrashExit;
    result.ExitCode = result.Crashed ? -1 : process.exitCode();
    return result;
}

QString GetConnectString(const QString& userName, const QString& password, const QString& database,
                         const QString& authMode)
{
    QString text = userName + QLatin1Char('/') + password + QLatin1Char('@') + database;
    if (authMode.toUpper() != QLatin1String("NORMAL"))
        text += QStringLiteral(" AS ") + authMode;
    return text;
}

QString GetConnectString(const TqzConnection& connection)
{
    return GetConnectString(
        connection.param(QStringLiteral("User_Name")), connection.param(QStringLiteral("Password")),
        connection.param(QStringLiteral("Database")), connection.param(QStringLiteral("AuthMode")));
}
