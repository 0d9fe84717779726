#include "grid/rdatasql.h"

#include "common/qzsub.h"
#include "grid/qzlobstream.h"
#include "sqltext/lexer/sqllexer.h"
#include "sqltext/qzparse.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool IsWord(QStringView text, const SqlToken& token, QStringView word)
{
    return token.kind == SqlTokenKind::Identifier &&
           ToHalfWidth(text.mid(token.start, token.length).toString()).compare(word, Qt::CaseInsensitive) ==
               0;
}

QString StripComments(const QString& sql)
{
    QStringList lines = sql.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    StripSQLComments(lines, false);
    return lines.join(DataLineBreak) + DataLineBreak;
}

} // namespace

qsizetype FindOrderByClause(const QString& text)
{
    int depth = 0;
    qsizetype orderAt = -1; // a top-level ORDER waiting for its BY
    SqlLexer lexer(text);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.isTrivia())
            continue;
        if (orderAt >= 0 && IsWord(text, token, u"BY"))
            return orderAt;
        orderAt = -1;
        if (token.kind == SqlTokenKind::Operator && text[token.start] == u'(')
            ++depth;
        else if (token.kind == SqlTokenKind::Operator && text[token.start] == u')')
            depth = qMax(0, depth - 1);
        else if (depth == 0 && IsWord(text, token, u"ORDER"))
            orderAt = token.start;
    }
    return -1;
}

QString RemoveTrailingSemicolon(const QString& text)
{
    qsizetype last = -1;
    SqlLexer lexer(text);
    SqlToken token;
    while (lexer.next(token)) {
        if (!token.isTrivia())
            last = token.kind == SqlTokenKind::Operator && text[token.start] == u';' ? token.start : -1;
    }
    if (last < 0)
        return text;
    QString result = text;
    result.remove(last, 1);
    return result;
}

QString BuildDataStatement(const QString& sql, const QString& sort, bool descending)
{
    QString statement = StripComments(sql);
    if (sort.isEmpty())
        return statement;
    const qsizetype orderBy = FindOrderByClause(statement);
    if (orderBy >= 0) {
        // The statement's own sort gives way to the chosen one.
        QString head = statement.left(orderBy);
        head.replace(DataLineBreak, QStringLiteral(" "));
        statement = head + DataLineBreak;
    }
    statement = RemoveTrailingSemicolon(statement);
    statement += QStringLiteral(" ORDER BY ") + sort;
    if (descending)
        statement += QStringLiteral(" DESC");
    return statement + DataLineBreak;
}

QString WrapRowLimit(const QString& statement, const QString& limitText)
{
    return QStringLiteral("SELECT * FROM (") + statement + QStringLiteral(") WHERE ROWNUM <= ") + limitText;
}

QString TrimFinalSemicolon(const QString& text)
{
    QString trimmed = TrimWhiteSpace(text);
    if (trimmed.endsWith(u';'))
        trimmed.chop(1);
    return trimmed;
}

QString BuildAggregateStatement(const QString& function, const QString& fieldName, const QString& sql)
{
    const QString text = TrimFinalSemicolon(sql);
    return QStringLiteral("SELECT ") + function + QLatin1Char('(') + QuoteIdentifier(fieldName) +
           QStringLiteral(") FROM (") + text + QLatin1Char(')');
}

QString QuoteTableName(const QString& tableName)
{
    const qsizetype dot = tableName.indexOf(u'.');
    if (dot < 0)
        return QuoteIdentifier(tableName);
    return QuoteIdentifier(tableName.left(dot)) + u'.' + QuoteIdentifier(tableName.mid(dot + 1));
}

QString BuildEmptyClobStatement(const QString& quotedTable, const QString& quotedColumn)
{
    return QStringLiteral("UPDATE ") + quotedTable + QStringLiteral(" SET ") + quotedColumn +
           QStringLiteral(" = EMPTY_CLOB() WHERE ROWID = :c");
}

QString BuildClobAppendBlock(const QString& quotedTable, const QString& quotedColumn, const QString& lobType)
{
    return QStringLiteral("DECLARE  LEN INTEGER := :a;  BUFFER ") + lobType + QStringLiteral(" := :b;") +
           QStringLiteral("  CLOB_COL ") + lobType + QStringLiteral(";") + QStringLiteral("BEGIN") +
           QStringLiteral("  SELECT ") + quotedColumn + QStringLiteral(" INTO CLOB_COL FROM ") + quotedTable +
           QStringLiteral("  WHERE ROWID = :c FOR UPDATE NOWAIT;") +
           QStringLiteral("  DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);") + QStringLiteral("END;");
}

QStringList SplitClobPieces(const QByteArray& utf16)
{
    constexpr qsizetype pieceBytes = 10 * 1024;
    const QString text = DecodeUtf16(utf16, false);
    QStringList pieces;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype length = qMin<qsizetype>(pieceBytes / 2, text.size() - at);
        // A piece that ended on the first half of a pair would write a broken character.
        if (at + length < text.size() && text.at(at + length - 1).isHighSurrogate())
            --length;
        pieces << text.mid(at, length);
        at += length;
    }
    return pieces;
}
