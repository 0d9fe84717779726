#pragma once

// A failed statement of the script runner is logged by an excerpt of its lines.

#include <QString>
#include <QStringList>

// All lines of a statement of up to four lines; else its first three, "  -- (中略) --" and
// its last.
QStringList StatementExcerpt(const QStringList& lines);
