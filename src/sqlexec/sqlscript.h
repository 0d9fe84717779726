#pragma once

// The text rules of the SQL window's runs, kept apart from the window: how a script is cut
// into statements at "/" lines, which remark lines a statement loses, which statements go to
// the server without their final ";", what a statement's bind variables need, and the script
// handed to SQL*Plus.

#include "platform/db/qzdbdriver.h"

#include <QList>
#include <QString>
#include <QStringList>

// A line that ends a statement: white space trimmed, exactly "/".
bool IsStatementSeparator(const QString& line);

// A line a statement loses at its ends: empty after trimming TAB, LF, CR and blanks, or the
// word REM or REMARK alone or followed by one of those characters (any case). "REMOVE" is no
// remark.
bool IsRemarkLine(const QString& line);

// Drops the remark and empty lines at both ends of a statement; the lines between stay as
// they are, tabs included (the script runner's rule).
void StripScriptRemarkLines(QStringList& lines);
// StripScriptRemarkLines, and then, when the first or the last line left begins with
// "select" (any case, after leading white space), every TAB of the statement becomes a blank
// (the SQL window's rule).
void StripRemarkLines(QStringList& lines);

// Whether the lines, the last just added, end a SQL statement as SQL*Plus ends one: that
// line's last character is a ";" outside literals, comments and PL/SQL blocks or program
// units (those wait for their "/" line). When they do, that ";" is dropped from the last
// line (the script runner's rule for scripts written for SQL*Plus).
bool CutAtStatementEnd(QStringList& lines);

// One statement of a script: its lines (the "/" line not among them), the index of its first
// line in the script and of the "/" line that ends it, or of the script's last line for the
// lines after the last "/" line.
struct TSqlScriptStatement
{
    QStringList Lines;
    int FirstLine = 0;
    int LastLine = -1;
};

// The statements of a script in order, the lines after the last "/" line included; empty
// ones (between two "/" lines, after a final "/") are kept for the caller to skip.
QList<TSqlScriptStatement> SplitSqlScript(const QStringList& lines);

// The lines of the first statement: those before the first "/" line.
QStringList FirstSqlStatement(const QStringList& lines);

// The text the statement is sent with once the server has told its kind: queries, DML and
// DDL lose a final ";" (text trimmed, then that ";" dropped), except the source of a stored
// procedure, function, package, trigger or type; of the other statements only TRUNCATE and
// EXPLAIN PLAN lose it. Anything else (PL/SQL blocks, MERGE) is sent unchanged.
QString StatementTextToSend(qzdb::StatementKind kind, const QString& text);

// Whether the text's ":name" markers become bind variables: not for a text beginning with
// CREATE, whose ":NEW" and ":OLD" belong to a trigger.
bool CreatesBindVariables(const QString& text);

// The size of a bind variable holding value: its length plus one, at least 255.
int BindVariableSize(const QString& value);

// The script handed to SQL*Plus: the option's lines, then the statement lines, with ";"
// added to the last line that is not blank unless it ends with ";" or "/".
QStringList SqlPlusScript(const QStringList& optionLines, const QStringList& statementLines);

// Text cut at every CR LF pair, as the editor gives its selection; the piece after the last
// pair is the last line, also when empty.
QStringList SplitAtCrLf(const QString& text);
