/*
 * Reduces a text to a list of comparable tokens and reports the first place where two such lists
 * part. ComparableTokens lexes the text, drops whitespace and passes each token through
 * comparable(), which evens out just the differences allowed for its kind; TokenStreamDifference
 * walks both lists side by side.
 */
#include "tokenstream.h"

#include "sqltext/lexer/sqllexer.h"

namespace {

// Works unit by unit, so the length never changes: ß stays ß, where QString::toUpper() would make
// it SS.
QString upper(QStringView text)
{
    QString result = text.toString();
    for (QChar& c : result) {
        if (!c.isSurrogate())
            c = QChar(static_cast<char16_t>(QChar::toUpper(char32_t(c.unicode()))));
    }
    return result;
}

QString comparable(QStringView text, const SqlToken& token)
{
    // The kind leads the text, so tokens of equal spelling but different kind still differ.
    const QString kind = QString::number(int(token.kind)) + u':';
    switch (token.kind) {
    case SqlTokenKind::Identifier:
    case SqlTokenKind::Number:
    case SqlTokenKind::Bind:
        return kind + upper(text);
    // Only the prefix is raised: n'y' compares as N'y', its content untouched.
    case SqlTokenKind::String: {
        const QStringView prefix = SqlStringPrefix(text);
        return kind + upper(prefix) + text.mid(prefix.size()).toString();
    }
    case SqlTokenKind::LineComment:
    case SqlTokenKind::Remark: {
        QStringView trimmed = text;
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
            trimmed.chop(1);
        return kind + trimmed.toString();
    }
    case SqlTokenKind::BlockComment: {
        QString body = text.toString();
        // Pairs go first; otherwise "\r\n" would end up as two line breaks.
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        body.replace(u'\r', u'\n');
        return kind + body;
    }
    default:
        return kind + text.toString();
    }
}

} // namespace

QStringList ComparableTokens(const QString& text)
{
    QStringList tokens;
    for (const SqlToken& token : LexSql(text, true)) {
        if (token.kind != SqlTokenKind::Whitespace)
            tokens << comparable(QStringView(text).mid(token.start, token.length), token);
    }
    return tokens;
}

QString TokenStreamDifference(const QString& before, const QString& after)
{
    const QStringList a = ComparableTokens(before);
    const QStringList b = ComparableTokens(after);
    // Runs to the longer list, so a lost or added tail shows up against "(end)".
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("(end)");
        const QString right = i < b.size() ? b[i] : QStringLiteral("(end)");
        if (left != right)
            return QStringLiteral("token %1: [%2] became [%3]").arg(i).arg(left, right);
    }
    return QString();
}
