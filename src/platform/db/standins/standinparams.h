#pragma once

// The parameters of the export and import stand-ins as Oracle's tools take them: KEYWORD=value
// on the command line and in a PARFILE, a list in parentheses or separated by commas, a value in
// double quotes (kept as written) or a name between backslash-quote pairs (its case kept), the
// logon as the first argument, from USERID= or the first line of standard input, and the tool's
// messages in the character set of NLS_LANG, to standard error and to the LOG file.

#include "platform/db/standins/standincommandline.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

class QTextStream;
class TqzConnection;

// The grammar of the four tools' command lines: `keywords` the parameters the tool knows (upper
// case) besides PARFILE, USERID and HELP, `lists` those that take a list.
TStandInGrammar DumpToolGrammar(QStringList keywords, QStringList lists);

class TStandInParams
{
public:
    // `keywords`: the parameters the tool knows (upper case); `lists`: those that take a list.
    TStandInParams(QStringList keywords, QStringList lists);

    // Reads the command line's arguments; a PARFILE among them is read in its place.
    // Throws EStandInParams.
    void Parse(const QStringList& arguments);

    bool Has(const QString& keyword) const { return m_values.contains(keyword); }
    QList<TStandInValue> Values(const QString& keyword) const { return m_values.value(keyword); }
    // The last value's text, or `fallback`.
    QString Text(const QString& keyword, const QString& fallback = QString()) const;
    // Y/N (also YES/NO, TRUE/FALSE, 1/0); throws for anything else.
    bool YesNo(const QString& keyword, bool fallback) const;
    // The text among `allowed` (upper case); throws for anything else.
    QString Choice(const QString& keyword, const QStringList& allowed, const QString& fallback) const;

private:
    [[noreturn]] void Fail(const QString& line) const;

    TStandInGrammar m_grammar;
    QHash<QString, QList<TStandInValue>> m_values;
};

// The tool's messages: to standard error and, once opened, to the log file, in the character
// set of NLS_LANG.
class TStandInLog
{
public:
    explicit TStandInLog(QTextStream& err);
    ~TStandInLog();
    TStandInLog(const TStandInLog&) = delete;
    TStandInLog& operator=(const TStandInLog&) = delete;

    // Opens (replaces) the log file; false when it cannot be written.
    bool Open(const QString& path);
    void Line(const QString& text = QString());
    // Each line of `text`.
    void Lines(const QString& text);

private:
    QTextStream& m_err;
    QFile m_file;
};

// The character set that NLS_LANG names for the tool's files and output (UTF-8 by default).
QByteArray StandInCharset();
QString DecodeStandInText(const QByteArray& bytes);

// The logon: USERID's text, else the first line of standard input.
QString StandInLogonText(const TStandInParams& params);
// Opens the sample database connection of the logon. On failure writes the ORACLE error
// lines with the tool's prefix ("EXP-00056: ORACLE error 1017 encountered") and returns false.
// A sample database held in one program's memory cannot be reached from here.
bool OpenStandInConnection(TqzConnection& connection, const QString& logonText, const QString& prefix,
                           TStandInLog& log);
