#pragma once

// The script runner's view of a statement's lines: it keeps its tabs (the SQL window's rule
// turns them into blanks in queries, which the runner does not run), and a failed statement
// is logged by an excerpt of its lines.

#include <QString>
#include <QStringList>

// Drops the remark and empty lines at the start and the end; lines between stay, tabs included.
void StripScriptRemarkLines(QStringList& lines);
// All lines of a statement of up to four lines; else its first three, "  -- (中略) --" and
// its last.
QStringList StatementExcerpt(const QStringList& lines);
