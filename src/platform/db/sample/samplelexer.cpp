#include "platform/db/sample/samplesql.h"

#include "platform/db/sample/sampleerrors.h"
#include "sqltext/lexer/sqllexer.h"

namespace sample {

bool Token::is(const char* word) const
{
    return (kind == TokenKind::Ident || kind == TokenKind::Op) && text == QLatin1String(word);
}

namespace {

// The operators this engine takes, besides its one-character ones.
bool knownOperator(QStringView op)
{
    static const char* const twoChar[] = {"||", "!=", "^=", "<>", "<=", ">=", "=>", ":="};
    for (const char* known : twoChar) {
        if (op == QLatin1String(known))
            return true;
    }
    return false;
}

bool singleCharOperator(QChar c)
{
    return QStringView(u"(),.+-*/=<>@").contains(c);
}

// The text of a one-character operator, shared rather than made for each token.
QString singleCharText(QChar c)
{
    switch (c.unicode()) {
    case u'(':
        return QStringLiteral("(");
    case u')':
        return QStringLiteral(")");
    case u',':
        return QStringLiteral(",");
    case u'.':
        return QStringLiteral(".");
    case u'=':
        return QStringLiteral("=");
    default:
        return QString(c);
    }
}

[[noreturn]] void invalidCharacter(qsizetype at)
{
    throw OraError(911, QStringLiteral("invalid character"), int(at) + 1);
}

// Turns the shared lexer's tokens into this engine's: names folded to upper case, literals
// without quotes, comments dropped. Operators the engine does not know as one ("(+)", "..",
// "**") reach it character by character, as the engine's parser reads them.
class TokenList
{
public:
    explicit TokenList(const QString& sql)
        : m_sql(sql)
    {
    }

    std::vector<Token> take() { return std::move(m_tokens); }

    void add(const SqlToken& t)
    {
        const QStringView raw = QStringView(m_sql).mid(t.start, t.length);
        switch (t.kind) {
        case SqlTokenKind::Whitespace:
        case SqlTokenKind::LineComment:
        case SqlTokenKind::BlockComment:
        case SqlTokenKind::Remark:
            m_space = true;
            return;
        case SqlTokenKind::Identifier:
            push(TokenKind::Ident, raw.toString().toUpper(), t.start, t.end());
            return;
        case SqlTokenKind::QuotedIdentifier:
            // Oracle's text ends at a NUL: a name or literal holding one is left open.
            if (t.unterminated || raw.contains(QChar(u'\0')))
                throw OraError(1740, QStringLiteral("missing double quote in identifier"));
            if (t.length == 2)
                throw OraError(1741, QStringLiteral("illegal zero-length identifier"));
            push(TokenKind::QuotedIdent, SqlQuotedValue(raw), t.start, t.end());
            return;
        case SqlTokenKind::String: {
            if (t.unterminated || raw.contains(QChar(u'\0')))
                throw OraError(1756, QStringLiteral("quoted string not properly terminated"));
            const QStringView prefix = SqlStringPrefix(raw);
            const bool national = !prefix.isEmpty() && prefix.front().toLower() == u'n';
            push(national ? TokenKind::NString : TokenKind::String, SqlQuotedValue(raw), t.start, t.end());
            return;
        }
        case SqlTokenKind::Number: {
            // A BINARY_FLOAT or BINARY_DOUBLE suffix is read as a name of its own.
            qsizetype digits = t.length;
            while (digits > 0 && raw[digits - 1].isLetter() && raw[digits - 1].toLower() != u'e')
                --digits;
            push(TokenKind::Number, raw.left(digits).toString(), t.start, t.start + digits);
            if (digits < t.length)
                push(TokenKind::Ident, raw.mid(digits).toString().toUpper(), t.start + digits, t.end());
            return;
        }
        case SqlTokenKind::Bind:
            push(TokenKind::Bind, raw.mid(1).toString(), t.start, t.end());
            return;
        case SqlTokenKind::Operator:
            if (t.length == 1 && singleCharOperator(raw.front())) {
                push(TokenKind::Op, singleCharText(raw.front()), t.start, t.end());
                return;
            }
            if (knownOperator(raw)) {
                push(TokenKind::Op, raw.toString(), t.start, t.end());
                return;
            }
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (!singleCharOperator(raw[i]))
                    invalidCharacter(t.start + i);
                push(TokenKind::Op, QString(raw[i]), t.start + i, t.start + i + 1);
            }
            return;
        case SqlTokenKind::Substitution:
        case SqlTokenKind::Other:
            if (raw.front().isSpace()) {
                m_space = true;
                return;
            }
            invalidCharacter(t.start);
        }
    }

    void end()
    {
        Token end;
        end.kind = TokenKind::End;
        end.pos = end.end = int(m_sql.size());
        m_tokens.push_back(end);
    }

private:
    void push(TokenKind kind, const QString& text, qsizetype start, qsizetype end)
    {
        Token t;
        t.kind = kind;
        t.text = text;
        t.source = m_sql;
        t.pos = int(start);
        t.end = int(end);
        t.spaceBefore = m_space;
        m_tokens.push_back(std::move(t));
        m_space = false;
    }

    const QString& m_sql;
    std::vector<Token> m_tokens;
    bool m_space = false;
};

} // namespace

std::vector<Token> Tokenize(const QString& sql)
{
    TokenList tokens(sql);
    SqlLexer lexer(sql);
    SqlToken token;
    while (lexer.next(token))
        tokens.add(token);
    tokens.end();
    return tokens.take();
}

bool IsReservedWord(const QString& w)
{
    return IsSqlReservedWord(w);
}

} // namespace sample
