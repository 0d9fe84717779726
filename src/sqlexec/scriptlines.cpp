#include "sqlexec/scriptlines.h"

#include "common/qzsub.h"

namespace {

bool IsBreakOrBlank(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// The word alone, or followed by one of the white-space characters.
bool IsRemarkWord(const QString& text, QLatin1StringView word)
{
    if (!text.startsWith(word))
        return false;
    return text.size() == word.size() || IsBreakOrBlank(text.at(word.size()));
}

} // namespace

bool IsScriptSeparatorLine(const QString& line)
{
    return line.trimmed() == QLatin1String("/");
}

bool IsRemovableScriptLine(const QString& line)
{
    const QString text = TrimWhiteSpace(line).toUpper();
    return text.isEmpty() || IsRemarkWord(text, QLatin1StringView("REM")) ||
           IsRemarkWord(text, QLatin1StringView("REMARK"));
}

void StripRemarkLines(QStringList& lines)
{
    while (!lines.isEmpty() && IsRemovableScriptLine(lines.first()))
        lines.removeFirst();
    while (!lines.isEmpty() && IsRemovableScriptLine(lines.last()))
        lines.removeLast();
}

QStringList StatementExcerpt(const QStringList& lines)
{
    if (lines.size() <= 4)
        return lines;
    return QStringList{lines.at(0), lines.at(1), lines.at(2), QStringLiteral("  -- (中略) --"), lines.last()};
}
