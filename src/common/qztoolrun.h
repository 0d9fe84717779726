#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TqzConnection;

// Runs one of Oracle's command-line tools and copies what it writes into an output pane.

// Where the tool's output goes, one line at a time (the SQL editor of the calling screen).
class TqzToolOutput
{
public:
    virtual ~TqzToolOutput() = default;
    // Appends Line as the new last line and shows it.
    virtual void AddLine(const QString& line) = 0;
};

struct TqzToolRunResult
{
    bool Started = false; // the process could be started
    bool Crashed = false; // it ended by a signal or was killed
    int ExitCode = -1;    // its exit code when it ended normally

    // The tool ran and reported success.
    bool Succeeded() const { return Started && !Crashed && ExitCode == 0; }
};

// Starts Program with Arguments (no shell: each argument reaches the tool unchanged) and
// blocks until it ends, passing its standard output and standard error line by line to
// Output in the order they are read (standard output first when both have text waiting).
// A last line without a line break is passed too. The tool's NLS_LANG is
// EffectiveToolNlsLang(NLSLang); the program's own environment is not changed. Input, when not empty, is
// written to the tool's standard input (the logon, so that no password appears among the
// process arguments); the tool's standard input is closed after it. Text to and from the
// tool is in the character set that its NLS_LANG names.
TqzToolRunResult RunCommandLineTool(const QString& program, const QStringList& arguments,
                                    TqzToolOutput& output, const QString& nlsLang, const QString& input = {});

// The logon text the tools read: User_Name "/" Password "@" Database, followed by " AS "
// and the mode unless the mode is NORMAL (in any case). Meant for a tool's standard input
// or an owner-only parameter file, never for its argument list.
QString GetConnectString(const QString& userName, const QString& password, const QString& database,
                         const QString& authMode);
// The same from the parameters "User_Name", "Password", "Database" and "AuthMode" of a
// session.
QString GetConnectString(const TqzConnection& connection);

// The NLS_LANG a tool runs under: NLSLang unless blank, else the program's own NLS_LANG,
// else JAPANESE_JAPAN.AL32UTF8.
QString EffectiveToolNlsLang(const QString& nlsLang);
