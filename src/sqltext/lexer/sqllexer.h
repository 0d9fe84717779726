#pragma once

// The one lexer of Oracle SQL and PL/SQL text. Every scanner of SQL text (comment stripper,
// statement parser, formatter, bind-name scan, sample database) reads tokens from it, so they
// all agree on where a literal, a quoted name or a comment begins and ends.
//
// The tokens cover the text without gaps: their texts, joined, give the text back.

#include <QList>
#include <QString>
#include <QStringView>

enum class SqlTokenKind : quint8 {
    Whitespace,       // blanks, tabs and line breaks
    LineComment,      // "--" up to (not including) the line break
    BlockComment,     // "/*" through "*/"
    Remark,           // a SQL*Plus REM or REMARK line, up to its line break
    Identifier,       // a name that begins with a letter: letters, digits, "_", "$", "#"
    QuotedIdentifier, // "name", a doubled quote standing for one
    String,           // 'text' with doubled quotes, N'text', q'[text]', nq'{text}'
    Number,           // 12, 1.5, .5, 5., 1e-5, 2.5f, 3d
    Bind,             // :name or :1
    Substitution,     // a SQL*Plus &name, &&name or &name. as written
    Operator,         // ( ) , ; . + - * / = < > @ % : and || => ** := .. <> != ^= ~= <= >= << >> (+)
    Other             // any other single character (a code point)
};

struct SqlToken
{
    SqlTokenKind kind = SqlTokenKind::Whitespace;
    bool unterminated = false; // a literal, quoted name or block comment that runs to the end
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    // Whitespace and comments: what separates the tokens that carry meaning.
    bool isTrivia() const
    {
        return kind == SqlTokenKind::Whitespace || kind == SqlTokenKind::LineComment ||
               kind == SqlTokenKind::BlockComment || kind == SqlTokenKind::Remark;
    }
    bool isComment() const
    {
        return kind == SqlTokenKind::LineComment || kind == SqlTokenKind::BlockComment ||
               kind == SqlTokenKind::Remark;
    }
};

// Reads the tokens of a text one after the other. REM and REMARK lines are a SQL*Plus matter:
// with sqlPlusRemarks they are taken where SQL*Plus takes them, as the first word of a line
// that begins a command (the start of the text, after a ";" that ends a SQL statement, after
// a "/" line); a PL/SQL block runs to its "/" line. Without it (text sent to a server) REM is
// an ordinary word.
class SqlLexer
{
public:
    explicit SqlLexer(QStringView text, bool sqlPlusRemarks = false);

    // The next token; false at the end of the text.
    bool next(SqlToken& token);
    // Up to `room` next tokens into `tokens`, as next() gives them; how many (0 at the end).
    qsizetype read(SqlToken* tokens, qsizetype room);
    // With sqlPlusRemarks: whether the tokens read so far stand in a PL/SQL block or program
    // unit, whose ";" are its own and which only a "/" line ends.
    bool inPlsql() const { return m_command == Command::Plsql; }

private:
    enum class Command { Start, Label, CreateHead, Sql, Plsql };

    void take(SqlToken& token);
    bool plainNameAt(char16_t c, qsizetype pos) const;
    qsizetype scan(SqlTokenKind& kind, bool& unterminated);
    qsizetype scanOther(SqlTokenKind& kind, bool& unterminated);
    qsizetype nameOrLiteral(SqlTokenKind& kind, bool& unterminated);
    qsizetype quotedEnd(qsizetype open, char16_t quote, bool& unterminated) const;
    qsizetype alternativeQuoteEnd(qsizetype quote, bool& unterminated) const;
    qsizetype numberEnd(qsizetype from) const;
    qsizetype identifierEnd(qsizetype from) const;
    bool remarkAt(qsizetype at) const;
    bool slashLineAt(qsizetype at) const;
    void followCommand(const SqlToken& token);

    const char16_t* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_remarks;
    bool m_lineStart = true; // only blanks since the last line break
    Command m_command = Command::Start;
};

// Every token of the text.
QList<SqlToken> LexSql(QStringView text, bool sqlPlusRemarks = false);

// Whether a SQL*Plus buffer ends with the ";" that ends a SQL statement: its last token,
// comments and white space aside, is a ";" outside literals, comments and PL/SQL blocks or
// program units (those end only at a "/" line, which a buffer does not hold). Gives the
// ";"'s offset, or -1 when the buffer does not end so; `plsql` tells whether the buffer is a
// PL/SQL block or unit (known from its first words, so a block is not read to its end).
qsizetype SqlStatementEnd(QStringView text, bool* plsql = nullptr);

// Character classes of unquoted names (any script's letters count as letters).
bool IsSqlIdentifierStart(QChar c);
bool IsSqlIdentifierChar(QChar c);
// Oracle's reserved words (upper case), which name nothing unless quoted.
bool IsSqlReservedWord(QStringView upperWord);

// The value of a String or QuotedIdentifier token: without its prefix and quotes, a doubled
// quote made single (a q-quoted text is taken as it stands).
QString SqlQuotedValue(QStringView tokenText);
// The letters in front of the quote of a String token ("", "N", "q", "nQ"...).
QStringView SqlStringPrefix(QStringView tokenText);
