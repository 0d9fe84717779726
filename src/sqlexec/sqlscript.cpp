#include "sqlexec/sqlscript.h"

#include "common/qzsub.h"
#include "grid/rdatasql.h"
#include "sqltext/lexer/sqllexer.h"

#include <algorithm>

namespace {

bool IsWhiteSpace(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

// The word alone, or followed by white space.
bool IsWordLine(const QString& upper, QLatin1String word)
{
    return upper.startsWith(word) && (upper.size() == word.size() || IsWhiteSpace(upper.at(word.size())));
}

bool BeginsWithSelect(const QString& line)
{
    return TrimBlanksAndControls(line).startsWith(QLatin1String("select"), Qt::CaseInsensitive);
}

// Kinds whose final ";" the server would refuse.
bool IsDmlOrDdl(qzdb::StatementKind kind)
{
    using K = qzdb::StatementKind;
    switch (kind) {
    case K::Delete:
    case K::Insert:
    case K::Update:
    case K::Create:
    case K::Alter:
    case K::Drop:
    case K::Commit:
    case K::Rollback:
        return true;
    default:
        return false;
    }
}

// The source of a stored program ends with the ";" of its last END.
bool IsStoredProgramSource(const QString& upper)
{
    if (!upper.contains(QLatin1String("CREATE ")))
        return false;
    for (const char* kind : {" PROCEDURE ", " FUNCTION ", " PACKAGE ", " TRIGGER ", " TYPE "}) {
        if (upper.contains(QLatin1String(kind)))
            return true;
    }
    return false;
}

bool LosesFinalSemicolon(qzdb::StatementKind kind, const QString& text)
{
    const QString upper = text.toUpper();
    if (kind == qzdb::StatementKind::Select)
        return true;
    if (IsDmlOrDdl(kind))
        return !IsStoredProgramSource(upper);
    if (kind == qzdb::StatementKind::Other)
        return upper.contains(QLatin1String("TRUNCATE ")) || upper.contains(QLatin1String("EXPLAIN PLAN "));
    return false;
}

} // namespace

bool IsStatementSeparator(const QString& line)
{
    return TrimBlanksAndControls(line) == QLatin1String("/");
}

bool IsRemarkLine(const QString& line)
{
    const QString upper = TrimWhiteSpace(line).toUpper();
    return upper.isEmpty() || IsWordLine(upper, QLatin1String("REM")) ||
           IsWordLine(upper, QLatin1String("REMARK"));
}

void StripScriptRemarkLines(QStringList& lines)
{
    qsizetype first = 0;
    while (first < lines.size() && IsRemarkLine(lines.at(first)))
        ++first;
    lines.erase(lines.begin(), lines.begin() + first);
    qsizetype end = lines.size();
    while (end > 0 && IsRemarkLine(lines.at(end - 1)))
        --end;
    lines.erase(lines.begin() + end, lines.end());
}

void StripRemarkLines(QStringList& lines)
{
    StripScriptRemarkLines(lines);
    if (lines.isEmpty() || !(BeginsWithSelect(lines.first()) || BeginsWithSelect(lines.last())))
        return;
    for (QString& line : lines)
        line.replace(u'\t', u' ');
}

bool CutAtStatementEnd(QStringList& lines)
{
    if (lines.isEmpty())
        return false;
    QString& last = lines.last();
    qsizetype end = last.size() - 1;
    while (end >= 0 && IsWhiteSpace(last.at(end)))
        --end;
    if (end < 0 || last.at(end) != u';')
        return false;
    const QString text = lines.join(u'\n');
    const qsizetype semicolon = SqlStatementEnd(text);
    if (semicolon != text.size() - last.size() + end)
        return false;
    last.truncate(end);
    return true;
}

QList<TSqlScriptStatement> SplitSqlScript(const QStringList& lines)
{
    QList<TSqlScriptStatement> statements;
    TSqlScriptStatement current;
    for (int i = 0; i < lines.size(); ++i) {
        if (IsStatementSeparator(lines.at(i))) {
            current.LastLine = i;
            statements << current;
            current = TSqlScriptStatement();
            current.FirstLine = i + 1;
        } else {
            current.Lines << lines.at(i);
        }
    }
    current.LastLine = static_cast<int>(lines.size()) - 1;
    statements << current;
    return statements;
}

QStringList FirstSqlStatement(const QStringList& lines)
{
    QStringList statement;
    for (const QString& line : lines) {
        if (IsStatementSeparator(line))
            break;
        statement << line;
    }
    return statement;
}

QString StatementTextToSend(qzdb::StatementKind kind, const QString& text)
{
    if (!TrimWhiteSpace(text).endsWith(u';') || !LosesFinalSemicolon(kind, text))
        return text;
    return TrimFinalSemicolon(text);
}

bool CreatesBindVariables(const QString& text)
{
    return text.left(6).toUpper() != QLatin1String("CREATE");
}

int BindVariableSize(const QString& value)
{
    return std::max(static_cast<int>(value.size()) + 1, 255);
}

QStringList SqlPlusScript(const QStringList& optionLines, const QStringList& statementLines)
{
    QStringList script = optionLines;
    qsizetype last = statementLines.size() - 1;
    while (last >= 0 && TrimBlanksAndControls(statementLines.at(last)).isEmpty())
        --last;
    script << statementLines;
    if (last >= 0) {
        QString& line = script[optionLines.size() + last];
        const QString trimmed = TrimBlanksAndControls(line);
        if (!trimmed.endsWith(u';') && !trimmed.endsWith(u'/'))
            line += u';';
    }
    return script;
}

QStringList SplitAtCrLf(const QString& text)
{
    return text.split(QStringLiteral("\r\n"));
}
