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

struct Word
{
    SqlToken token;
    QString text; // upper case for a plain name, as written otherwise
};

std::vector<Word> MeaningfulTokens(const QString& text)
{
    std::vector<Word> words;
    SqlLexer lexer(text);
    SqlToken token;
    while (lexer.next(token)) {
        if (token.isTrivia())
            continue;
        QString word = text.mid(token.start, token.length);
        if (token.kind == SqlTokenKind::Identifier)
            word = ToHalfWidth(word).toUpper();
        words.push_back({token, word});
    }
    return words;
}

bool IsName(const Word& word)
{
    // Names that stand for values, not columns.
    static const QStringList pseudo = {QStringLiteral("ROWID"),
                                       QStringLiteral("ROWNUM"),
                                       QStringLiteral("LEVEL"),
                                       QStringLiteral("SYSDATE"),
                                       QStringLiteral("SYSTIMESTAMP"),
                                       QStringLiteral("USER"),
                                       QStringLiteral("UID"),
                                       QStringLiteral("CURRENT_DATE"),
                                       QStringLiteral("CURRENT_TIMESTAMP"),
                                       QStringLiteral("NULL"),
                                       QStringLiteral("LOCALTIMESTAMP"),
                                       QStringLiteral("ORA_ROWSCN"),
                                       QStringLiteral("DBTIMEZONE"),
                                       QStringLiteral("SESSIONTIMEZONE"),
                                       QStringLiteral("DISTINCT"),
                                       QStringLiteral("UNIQUE"),
                                       QStringLiteral("FROM"),
                                       QStringLiteral("SELECT")};
    if (word.token.kind == SqlTokenKind::QuotedIdentifier)
        return !word.token.unterminated;
    return word.token.kind == SqlTokenKind::Identifier && !pseudo.contains(word.text);
}

bool IsOperator(const Word& word, QStringView op)
{
    return word.token.kind == SqlTokenKind::Operator && word.text == op;
}

// One item of a select list: "*", "q.*", or a column name with up to two qualifiers.
bool IsPlainColumn(const std::vector<Word>& words, size_t from, size_t to)
{
    if (to - from == 1 && IsOperator(words[from], u"*"))
        return true;
    size_t i = from;
    for (;;) {
        if (i >= to || !IsName(words[i]))
            return false;
        if (++i == to)
            return true;
        if (!IsOperator(words[i], u".") || ++i >= to)
            return false;
        if (i + 1 == to && IsOperator(words[i], u"*"))
            return true;
    }
}

} // namespace

std::optional<TWritableSelect> MakeWritableSelect(const QString& sql, QString* refusal)
{
    const auto refuse = [refusal](const QString& why) -> std::optional<TWritableSelect> {
        if (refusal)
            *refusal = why;
        return std::nullopt;
    };
    const QString text = RemoveTrailingSemicolon(StripComments(sql));
    const std::vector<Word> words = MeaningfulTokens(text);
    if (words.empty() || words[0].token.kind != SqlTokenKind::Identifier || words[0].text != u"SELECT")
        return refuse(QStringLiteral("SELECT 文ではありません。"));
    // The select list, split at its top-level commas, up to the top-level FROM.
    size_t i = 1;
    if (i < words.size() && words[i].token.kind == SqlTokenKind::Identifier && words[i].text == u"ALL")
        ++i;
    std::vector<std::pair<size_t, size_t>> items;
    size_t itemStart = i;
    int depth = 0;
    for (; i < words.size(); ++i) {
        const Word& word = words[i];
        if (IsOperator(word, u"("))
            ++depth;
        else if (IsOperator(word, u")"))
            --depth;
        else if (depth == 0 && IsOperator(word, u",")) {
            items.emplace_back(itemStart, i);
            itemStart = i + 1;
        } else if (depth == 0 && word.token.kind == SqlTokenKind::Identifier && word.text == u"FROM")
            break;
    }
    if (i >= words.size())
        return refuse(QStringLiteral("FROM 句がありません。"));
    items.emplace_back(itemStart, i);
    const size_t from = i;
    for (const auto& [first, last] : items)
        if (first >= last || !IsPlainColumn(words, first, last))
            return refuse(QStringLiteral("表の列でない項目(式、関数、DISTINCT など)を選択しています。"));
    // One table: [owner.]name and an optional alias.
    size_t t = from + 1;
    if (t >= words.size() || !IsName(words[t]))
        return refuse(QStringLiteral("FROM 句が表ではありません(副問合せなど)。"));
    const qsizetype tableStart = words[t].token.start;
    QString qualifier = words[t].text;
    ++t;
    if (t + 1 < words.size() && IsOperator(words[t], u".") && IsName(words[t + 1])) {
        qualifier = words[t + 1].text;
        t += 2;
    }
    const QString table = text.mid(tableStart, words[t - 1].token.end() - tableStart);
    static const QStringList clauses = {QStringLiteral("WHERE"), QStringLiteral("ORDER"),
                                        QStringLiteral("FOR")};
    if (t < words.size() && IsName(words[t]) && !clauses.contains(words[t].text)) {
        qualifier = words[t].text; // the alias
        ++t;
    }
    // What may follow at the top level: WHERE, ORDER BY and FOR UPDATE (whose commas part
    // sort keys and columns, not tables).
    static const QStringList refused = {
        QStringLiteral("GROUP"),     QStringLiteral("HAVING"), QStringLiteral("UNION"),
        QStringLiteral("INTERSECT"), QStringLiteral("MINUS"),  QStringLiteral("EXCEPT"),
        QStringLiteral("CONNECT"),   QStringLiteral("START"),  QStringLiteral("JOIN"),
        QStringLiteral("MODEL"),     QStringLiteral("PIVOT"),  QStringLiteral("UNPIVOT"),
        QStringLiteral("PARTITION"), QStringLiteral("SAMPLE"), QStringLiteral("AS")};
    if (t < words.size() && IsOperator(words[t], u","))
        return refuse(QStringLiteral("複数の表を結合しています。"));
    if (t < words.size() && IsOperator(words[t], u"@"))
        return refuse(QStringLiteral("データベース・リンク先の表です。"));
    if (t < words.size() &&
        !(words[t].token.kind == SqlTokenKind::Identifier && clauses.contains(words[t].text)))
        return refuse(QStringLiteral("表の後に WHERE、ORDER BY、FOR UPDATE 以外の句があります。"));
    depth = 0;
    for (size_t k = t; k < words.size(); ++k) {
        const Word& word = words[k];
        if (IsOperator(word, u"("))
            ++depth;
        else if (IsOperator(word, u")"))
            --depth;
        else if (depth == 0 && IsOperator(word, u"@"))
            return refuse(QStringLiteral("データベース・リンク先の表です。"));
        else if (depth == 0 && word.token.kind == SqlTokenKind::Identifier && refused.contains(word.text))
            return refuse(QStringLiteral("%1 を含みます。").arg(word.text));
    }
    if (depth != 0)
        return refuse(QStringLiteral("括弧の対応が取れていません。"));
    // "*" alone cannot stand beside another column: it becomes the table's "q.*".
    QString statement = text;
    statement.insert(words[from].token.start, QStringLiteral(", ROWID "));
    if (items.size() == 1 && IsOperator(words[items[0].first], u"*")) {
        const SqlToken& star = words[items[0].first].token;
        statement.replace(star.start, star.length, qualifier + QStringLiteral(".*"));
    }
    return TWritableSelect{statement, table};
}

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
