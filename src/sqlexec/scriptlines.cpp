#include "sqlexec/scriptlines.h"

QStringList StatementExcerpt(const QStringList& lines)
{
    if (lines.size() <= 4)
        return lines;
    return QStringList{lines.at(0), lines.at(1), lines.at(2), QStringLiteral("  -- (中略) --"), lines.last()};
}
