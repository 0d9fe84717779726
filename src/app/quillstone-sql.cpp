// quillstone-sql: runs Oracle SQL and SQL*Plus line commands from standard input or a file
// against a connect identifier and prints what SQL*Plus prints.
//
//   quillstone-sql [-S] user/password@identifier [script.sql]
//   quillstone-sql [-S] "user/password@identifier as sysdba" [script.sql]

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzsqlrunner.h"
#include "platform/db/sample/sampledriver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

int usage()
{
    QTextStream err(stderr);
    err << "Usage: quillstone-sql [-S] user/password@identifier [script.sql]\n";
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    qzdb::registerSampleDriver();
    QStringList args = app.arguments().mid(1);
    bool silent = false;
    if (!args.isEmpty() && args.first().compare(QLatin1String("-S"), Qt::CaseInsensitive) == 0) {
        silent = true;
        args.removeFirst();
    }
    if (args.isEmpty() || args.size() > 2)
        return usage();

    const std::optional<TqzSqlPlusLogon> logon = ParseSqlPlusLogon(args.first());
    if (!logon || logon->database.isEmpty())
        return usage();

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), logon->user);
    connection.setParam(QStringLiteral("Password"), logon->password);
    connection.setParam(QStringLiteral("Database"), logon->database);
    connection.setParam(QStringLiteral("AuthMode"), logon->authMode);
    connection.setParam(QStringLiteral("OSAuthent"), QStringLiteral("No"));

    QTextStream out(stdout);
    try {
        connection.open();
    } catch (const EDatabaseError& e) {
        out << "ERROR:\n" << e.message() << "\n\n";
        return 1;
    }
    if (!silent)
        out << "Connected.\n";

    TqzSqlRunner runner(connection);
    if (args.size() == 2) {
        QFile file(args.at(1));
        if (!file.open(QIODevice::ReadOnly)) {
            out << "SP2-0310: unable to open file \"" << args.at(1) << "\"\n";
            return 1;
        }
        runner.run(QString::fromUtf8(file.readAll()), out);
    } else {
        // Each statement runs as soon as its last line has come, so that the tool can be
        // driven through a pipe by something that waits for each answer.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 1;
        while (true) {
            const QByteArray line = in.readLine();
            if (line.isEmpty())
                break;
            QString text = QString::fromUtf8(line);
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            if (!runner.feedLine(text, out))
                break;
        }
        runner.finishInput(out);
    }
    // Leaving commits, as SQL*Plus does (EXIT ROLLBACK rolls back).
    runner.endSession(out);
    connection.close();
    out.flush();
    if (runner.exitCode())
        return *runner.exitCode();
    return runner.failures() > 0 ? 1 : 0;
}
