#pragma once

// The script runner's view of a script's lines: a line holding only "/" ends a statement,
// remark and empty lines at a statement's ends are dropped, and a failed statement is logged
// by an excerpt of its lines.

#include <QString>
#include <QStringList>

// The line, white space trimmed, is exactly "/".
bool IsScriptSeparatorLine(const QString& line);
// An empty line, or a REM or REMARK line (the word alone or followed by white space).
bool IsRemovableScriptLine(const QString& line);
// Drops removable lines at the start and the end; lines between stay, tabs included.
void StripRemarkLines(QStringList& lines);
// All lines of a statement of up to four lines; else its first three, "  -- (中略) --" and
// its last.
QStringList StatementExcerpt(const QStringList& lines);
