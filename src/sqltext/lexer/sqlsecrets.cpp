#include "sqltext/lexer/sqlsecrets.h"

#include "sqltext/lexer/sqllexer.h"

#include <QList>

#include <algorithm>

namespace {

bool IsWord(const SqlToken& token, QStringView text, QLatin1StringView word)
{
    return token.kind == SqlTokenKind::Identifier &&
           text.mid(token.start, token.length).compare(word, Qt::CaseInsensitive) == 0;
}

bool IsOperator(const SqlToken& token, QStringView text, QLatin1StringView op)
{
    return token.kind == SqlTokenKind::Operator && text.mid(token.start, token.length) == op;
}

// The clauses that may follow IDENTIFIED BY: such a word there means the password is missing
// (a blank placeholder, a comment standing in for it), not that it is the password.
bool IsClauseWord(const SqlToken& token, QStringView text)
{
    static const QLatin1StringView words[] = {
        QLatin1StringView("USING"),       QLatin1StringView("DEFAULT"),
        QLatin1StringView("TEMPORARY"),   QLatin1StringView("QUOTA"),
        QLatin1StringView("PROFILE"),     QLatin1StringView("PASSWORD"),
        QLatin1StringView("ACCOUNT"),     QLatin1StringView("CONTAINER"),
        QLatin1StringView("ENABLE"),      QLatin1StringView("LOCAL"),
        QLatin1StringView("ROLES"),       QLatin1StringView("FILE_NAME_CONVERT"),
        QLatin1StringView("STORAGE"),     QLatin1StringView("CREATE_FILE_DEST"),
        QLatin1StringView("PATH_PREFIX"), QLatin1StringView("TEMPFILE"),
        QLatin1StringView("REPLACE"),     QLatin1StringView("CONNECT"),
    };
    for (const QLatin1StringView word : words) {
        if (IsWord(token, text, word))
            return true;
    }
    return false;
}

// Finds the secret operands of a text's statements and collects their replacements.
class SecretOperands
{
public:
    SecretOperands(QStringView text, SqlSecretMask style)
        : m_text(text)
        , m_style(style)
    {
        for (const SqlToken& token : LexSql(text)) {
            if (!token.isTrivia())
                m_tokens << token;
        }
    }

    QString Masked()
    {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (IsWord(m_tokens[i], m_text, QLatin1StringView("IDENTIFIED")) && i + 1 < m_tokens.size() &&
                IsWord(m_tokens[i + 1], m_text, QLatin1StringView("BY")))
                i = IdentifiedBy(i + 2) - 1;
            else if (IsCall(i, QLatin1StringView("CREATE_CREDENTIAL")))
                CreateCredential(i + 2);
            else if (IsCall(i, QLatin1StringView("UPDATE_CREDENTIAL")) ||
                     IsCall(i, QLatin1StringView("SET_ATTRIBUTE")))
                PasswordAttribute(i + 2);
        }
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind == SqlTokenKind::String && !Masked(m_tokens[i]))
                StatementLiteral(m_tokens[i]);
        }
        std::sort(m_edits.begin(), m_edits.end(),
                  [](const Edit& a, const Edit& b) { return a.start < b.start; });
        QString text;
        qsizetype done = 0;
        for (const Edit& edit : m_edits) {
            if (edit.start < done)
                continue; // inside a place already masked
            text += m_text.mid(done, edit.start - done);
            text += edit.text;
            done = edit.start + edit.length;
        }
        text += m_text.mid(done);
        return text;
    }

private:
    struct Edit
    {
        qsizetype start;
        qsizetype length;
        QString text;
    };
    // A call's arguments: [first, last) token ranges, the name of a named one upper-cased.
    struct Argument
    {
        QString name;
        qsizetype first;
        qsizetype last;
    };

    bool IsCall(qsizetype i, QLatin1StringView name) const
    {
        return IsWord(m_tokens[i], m_text, name) && i + 1 < m_tokens.size() &&
               IsOperator(m_tokens[i + 1], m_text, QLatin1StringView("("));
    }

    // The password after IDENTIFIED BY (and after REPLACE, the old one of ALTER USER); the
    // hash after IDENTIFIED BY VALUES. Returns the token after what it took.
    qsizetype IdentifiedBy(qsizetype at)
    {
        if (at + 1 < m_tokens.size() && IsWord(m_tokens[at], m_text, QLatin1StringView("VALUES")) &&
            m_tokens[at + 1].kind == SqlTokenKind::String) {
            MaskRange(at + 1, at + 2);
            return at + 2;
        }
        const qsizetype end = PasswordEnd(at);
        if (end == at)
            return at;
        MaskRange(at, end);
        if (end + 1 < m_tokens.size() && IsWord(m_tokens[end], m_text, QLatin1StringView("REPLACE"))) {
            const qsizetype old = PasswordEnd(end + 1);
            MaskRange(end + 1, old);
            return old;
        }
        return end;
    }

    // A password written in place: one quoted token, or a run of tokens with nothing between
    // them (an unquoted password the lexer splits, such as abc-123). `at` when there is none.
    qsizetype PasswordEnd(qsizetype at) const
    {
        if (at >= m_tokens.size())
            return at;
        const SqlToken& first = m_tokens[at];
        switch (first.kind) {
        case SqlTokenKind::String:
        case SqlTokenKind::QuotedIdentifier:
            return at + 1;
        case SqlTokenKind::Identifier:
            if (IsClauseWord(first, m_text))
                return at;
            break;
        case SqlTokenKind::Number:
        case SqlTokenKind::Bind:
        case SqlTokenKind::Substitution:
        case SqlTokenKind::Other:
            break;
        default:
            return at;
        }
        qsizetype end = at + 1;
        while (end < m_tokens.size() && m_tokens[end].start == m_tokens[end - 1].end() &&
               m_tokens[end].kind != SqlTokenKind::String &&
               m_tokens[end].kind != SqlTokenKind::QuotedIdentifier && !IsRunStop(m_tokens[end]))
            ++end;
        return end;
    }

    bool IsRunStop(const SqlToken& token) const
    {
        if (token.kind != SqlTokenKind::Operator)
            return false;
        const QStringView op = m_text.mid(token.start, token.length);
        return op == QLatin1StringView(";") || op == QLatin1StringView(",") || op == QLatin1StringView("(") ||
               op == QLatin1StringView(")");
    }

    // The arguments of the call whose first token (after the open parenthesis) is `at`.
    QList<Argument> Arguments(qsizetype at) const
    {
        QList<Argument> arguments;
        int depth = 0;
        qsizetype first = at;
        for (qsizetype i = at; i < m_tokens.size(); ++i) {
            const bool open = IsOperator(m_tokens[i], m_text, QLatin1StringView("("));
            const bool close = IsOperator(m_tokens[i], m_text, QLatin1StringView(")"));
            if (open) {
                ++depth;
            } else if (close && depth > 0) {
                --depth;
            } else if (depth == 0 && (close || IsOperator(m_tokens[i], m_text, QLatin1StringView(",")) ||
                                      IsOperator(m_tokens[i], m_text, QLatin1StringView(";")))) {
                arguments << Named(first, i);
                if (!IsOperator(m_tokens[i], m_text, QLatin1StringView(",")))
                    return arguments;
                first = i + 1;
            }
        }
        if (first < m_tokens.size())
            arguments << Named(first, m_tokens.size()); // an unclosed call: its text to the end
        return arguments;
    }

    Argument Named(qsizetype first, qsizetype last) const
    {
        if (last - first >= 2 && IsOperator(m_tokens[first + 1], m_text, QLatin1StringView("=>"))) {
            const SqlToken& name = m_tokens[first];
            QString text = m_text.mid(name.start, name.length).toString();
            text = name.kind == SqlTokenKind::QuotedIdentifier ? SqlQuotedValue(text) : text.toUpper();
            return {text, first + 2, last};
        }
        return {QString(), first, last};
    }

    // The argument named `name`, else the positional one at `position` (0-based).
    static const Argument* Find(const QList<Argument>& arguments, QLatin1StringView name, int position)
    {
        for (const Argument& argument : arguments) {
            if (argument.name == name)
                return &argument;
        }
        int positional = 0;
        for (const Argument& argument : arguments) {
            if (!argument.name.isEmpty())
                break;
            if (positional++ == position)
                return &argument;
        }
        return nullptr;
    }

    // DBMS_CREDENTIAL / DBMS_SCHEDULER CREATE_CREDENTIAL(credential_name, username, password, ...).
    void CreateCredential(qsizetype at)
    {
        const QList<Argument> arguments = Arguments(at);
        if (const Argument* password = Find(arguments, QLatin1StringView("PASSWORD"), 2))
            MaskValue(*password);
    }

    // UPDATE_CREDENTIAL(credential_name, attribute, value) and SET_ATTRIBUTE(name, attribute,
    // value), which sets a credential's attributes on older servers: the value of PASSWORD.
    void PasswordAttribute(qsizetype at)
    {
        const QList<Argument> arguments = Arguments(at);
        const Argument* attribute = Find(arguments, QLatin1StringView("ATTRIBUTE"), 1);
        const Argument* value = Find(arguments, QLatin1StringView("VALUE"), 2);
        if (!attribute || !value || attribute->last - attribute->first != 1)
            return;
        const SqlToken& token = m_tokens[attribute->first];
        if (token.kind == SqlTokenKind::String &&
            SqlQuotedValue(m_text.mid(token.start, token.length))
                    .trimmed()
                    .compare(QLatin1StringView("PASSWORD"), Qt::CaseInsensitive) == 0)
            MaskValue(*value);
    }

    void MaskValue(const Argument& argument)
    {
        if (argument.last - argument.first == 1 &&
            IsWord(m_tokens[argument.first], m_text, QLatin1StringView("NULL")))
            return;
        MaskRange(argument.first, argument.last);
        if (argument.last - argument.first == 1 && m_tokens[argument.first].kind == SqlTokenKind::Identifier)
            Assignments(m_text.mid(m_tokens[argument.first].start, m_tokens[argument.first].length));
    }

    // A value passed in a variable: the literals of the text that set it, in its declaration
    // (name [CONSTANT] type := | DEFAULT ...) or an assignment (name := ...), up to the ";".
    void Assignments(QStringView name)
    {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            if (m_tokens[i].kind != SqlTokenKind::Identifier ||
                m_text.mid(m_tokens[i].start, m_tokens[i].length).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            qsizetype at = i + 1;
            while (at < m_tokens.size() && IsDeclarationPart(m_tokens[at]))
                ++at;
            if (at >= m_tokens.size() || !(IsOperator(m_tokens[at], m_text, QLatin1StringView(":=")) ||
                                           IsWord(m_tokens[at], m_text, QLatin1StringView("DEFAULT"))))
                continue;
            for (++at; at < m_tokens.size() && !IsOperator(m_tokens[at], m_text, QLatin1StringView(";"));
                 ++at) {
                if (m_tokens[at].kind == SqlTokenKind::String)
                    MaskRange(at, at + 1);
            }
        }
    }

    // What may stand between a variable's name and its value: its type (VARCHAR2(30 CHAR),
    // T.C%TYPE), CONSTANT, NOT NULL.
    bool IsDeclarationPart(const SqlToken& token) const
    {
        if (token.kind == SqlTokenKind::Identifier)
            return !IsWord(token, m_text, QLatin1StringView("DEFAULT"));
        if (token.kind == SqlTokenKind::Number || token.kind == SqlTokenKind::QuotedIdentifier)
            return true;
        if (token.kind != SqlTokenKind::Operator)
            return false;
        const QStringView op = m_text.mid(token.start, token.length);
        return op == QLatin1StringView("(") || op == QLatin1StringView(")") || op == QLatin1StringView(",") ||
               op == QLatin1StringView(".") || op == QLatin1StringView("%");
    }

    bool Masked(const SqlToken& token) const
    {
        return std::any_of(m_edits.begin(), m_edits.end(), [&](const Edit& edit) {
            return edit.start < token.end() && token.start < edit.start + edit.length;
        });
    }

    // A literal whose text is itself a statement (what EXECUTE IMMEDIATE runs) has its own
    // secrets masked, the literal's quoting kept.
    void StatementLiteral(const SqlToken& token)
    {
        const QStringView text = m_text.mid(token.start, token.length);
        const QString value = SqlQuotedValue(text);
        if (!IsStatementText(value))
            return;
        const QString masked = MaskSqlSecrets(value, m_style);
        if (masked == value)
            return;
        ReplaceInside(token, masked);
    }

    // What stands between a quoted token's opening (prefix and quote, and a q-quote's
    // delimiter) and its closing becomes `value`, quoted as the token quotes.
    void ReplaceInside(const SqlToken& token, QString value)
    {
        const QStringView text = m_text.mid(token.start, token.length);
        const QStringView prefix = SqlStringPrefix(text);
        const bool alternative = !prefix.isEmpty() && prefix.back().toLower() == u'q';
        const qsizetype open = prefix.size() + (alternative ? 2 : 1);
        const qsizetype close = token.unterminated ? 0 : (alternative ? 2 : 1);
        if (open + close > text.size())
            return;
        if (!alternative) {
            const QChar quote = text[prefix.size()];
            value.replace(quote, QString(2, quote));
        }
        m_edits << Edit{token.start + open, text.size() - open - close, value};
    }

    // Whether a text starts as a statement that can carry a secret.
    static bool IsStatementText(QStringView text)
    {
        static const QLatin1StringView words[] = {
            QLatin1StringView("CREATE"), QLatin1StringView("ALTER"),      QLatin1StringView("GRANT"),
            QLatin1StringView("SET"),    QLatin1StringView("BEGIN"),      QLatin1StringView("DECLARE"),
            QLatin1StringView("CALL"),   QLatin1StringView("ADMINISTER"),
        };
        for (const SqlToken& token : LexSql(text)) {
            if (token.isTrivia())
                continue;
            return std::any_of(std::begin(words), std::end(words),
                               [&](QLatin1StringView word) { return IsWord(token, text, word); });
        }
        return false;
    }

    // Tokens [first, last) read "********"; a single quoted token keeps its quotes. A value of
    // nothing but blanks hides no password and stays.
    void MaskRange(qsizetype first, qsizetype last)
    {
        if (first >= last)
            return;
        const SqlToken& head = m_tokens[first];
        const qsizetype start = head.start;
        const qsizetype end = m_tokens[last - 1].end();
        const bool quoted = last - first == 1 && (head.kind == SqlTokenKind::String ||
                                                  head.kind == SqlTokenKind::QuotedIdentifier);
        const QStringView token = m_text.mid(start, end - start);
        if (quoted && SqlQuotedValue(token).trimmed().isEmpty())
            return;
        if (!quoted || m_style == SqlSecretMask::Star) {
            m_edits << Edit{start, end - start, Mask()};
            return;
        }
        ReplaceInside(head, Mask());
    }

    QString Mask() const
    {
        return m_style == SqlSecretMask::Star ? QStringLiteral("*") : QStringLiteral("********");
    }

    QStringView m_text;
    SqlSecretMask m_style;
    QList<SqlToken> m_tokens; // the tokens that carry meaning: no blanks, no comments
    QList<Edit> m_edits;
};

} // namespace

QString MaskSqlSecrets(const QString& text, SqlSecretMask style)
{
    // Most statements name none of the places a secret can stand: they are not lexed.
    static const QLatin1StringView words[] = {
        QLatin1StringView("IDENTIFIED"), QLatin1StringView("CREDENTIAL"), QLatin1StringView("SET_ATTRIBUTE")};
    if (std::none_of(std::begin(words), std::end(words),
                     [&](QLatin1StringView word) { return text.contains(word, Qt::CaseInsensitive); }))
        return text;
    return SecretOperands(text, style).Masked();
}
