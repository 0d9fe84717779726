#pragma once

// The command list of the database load test as text: the form a worker runs, the SQL script
// and trace file readers, and the script written back.

#include <QString>
#include <QStringList>

// A PL/SQL block or stored unit (BEGIN, DECLARE, CREATE [OR REPLACE] PROCEDURE, FUNCTION,
// PACKAGE, TRIGGER, TYPE), whose final ";" belongs to the code.
bool IsLoadTestBlock(const QString& command);

// The text a worker sends for one command cell: held as lines ended by CR LF, then a final "/"
// line dropped and then a final ";" (not for a block).
QString LoadTestStatementText(const QString& cell);

// The commands of an SQL script's lines: a line that is "/" ends a command; the text after the
// last "/" is one more command when it is not blank. Lines stay as they are, joined by CR LF.
QStringList LoadTestScriptCommands(const QStringList& lines);

// Every statement block of a trace file's lines, in file order.
QStringList LoadTestTraceCommands(const QStringList& lines);

// The script of the commands: each trimmed, without a final ";" (kept for a block), followed
// by a "/" line; empty commands and "/" alone write nothing.
QStringList LoadTestScriptLines(const QStringList& commands);

// Readers of files; a file that cannot be read gives no commands. The script is read in the
// text-file encoding of the options, the trace file by its byte-order mark, else as ANSI.
QStringList ReadLoadTestScriptFile(const QString& fileName);
QStringList ReadLoadTestTraceFile(const QString& fileName);
