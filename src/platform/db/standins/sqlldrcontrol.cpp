/*
 * Reads a SQL*Loader control file into a TLoaderControl. ParseLoaderControl decodes the bytes,
 * lets Tokenizer split the text into tokens up to BEGINDATA, and hands these to Parser, which
 * walks them with one token of lookahead and writes what it finds straight into the control. Both
 * report trouble by throwing ParseFailure, which ParseLoaderControl turns into its return value.
 * Tokenizing is finished before parsing starts, so an illegal character late in the file is
 * reported ahead of a grammar error near its top.
 */
#include "platform/db/standins/sqlldrcontrol.h"

#include <QStringDecoder>

#include <vector>

namespace {

// The quote styles stay apart because the parser gives them different meanings: a name or a
// field's SQL string may only be double-quoted. Hex is apart so that its content is taken exactly,
// with no backslash sequences expanded.
enum class TokenKind { Word, Single, Double, Hex, Punct, End };

struct Token
{
    TokenKind Kind = TokenKind::End;
    QString Text; // a word as written; a string's content; a punctuation mark
    // The line the token starts on, also for a string that runs over several lines; error messages
    // quote it.
    int Line = 0;
};

// Carries an error up to ParseLoaderControl. ParseInfile also catches it around its nested
// tokenizer.
struct ParseFailure
{
    TLoaderControlError Error;
};

// The control file's tokens up to BEGINDATA; the offset of the data after that line.
class Tokenizer
{
public:
    explicit Tokenizer(const QString& text)
        : m_text(text)
    {
    }

    // The list is closed by an End token, which the parser relies on to stay in range. dataOffset
    // is -1 when there is no BEGINDATA. Reading stops at that word because the data after it need
    // not follow the control file's syntax.
    std::vector<Token> Run(qsizetype& dataOffset)
    {
        std::vector<Token> tokens;
        dataOffset = -1;
        while (true) {
            SkipBlanks();
            if (m_pos >= m_text.size())
                break;
            Token token = Next();
            if (token.Kind == TokenKind::Word &&
                token.Text.compare(QLatin1String("BEGINDATA"), Qt::CaseInsensitive) == 0) {
                // The rest of the BEGINDATA line is dropped. In "BEGINDATA\n1,2" the word ends at
                // 9, the newline is at 9 and the data starts at 10. Without a newline the offset
                // is the text's size, which means empty data.
                const qsizetype end = m_text.indexOf(QLatin1Char('\n'), m_pos);
                dataOffset = end < 0 ? m_text.size() : end + 1;
                break;
            }
            tokens.push_back(std::move(token));
        }
        tokens.push_back({TokenKind::End, QString(), m_line});
        return tokens;
    }

private:
    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            const QChar c = m_text.at(m_pos);
            if (c == QLatin1Char('\n')) {
                ++m_line;
                ++m_pos;
            } else if (c.isSpace()) {
                ++m_pos;
            } else if (c == QLatin1Char('-') && m_pos + 1 < m_text.size() &&
                       m_text.at(m_pos + 1) == QLatin1Char('-')) {
                // The newline itself is left for the branch above, which counts the line.
                while (m_pos < m_text.size() && m_text.at(m_pos) != QLatin1Char('\n'))
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    [[noreturn]] void Fail(const QString& message) const { throw ParseFailure{{m_line, message}}; }

    // A quoted string: '' or "" (and \" in a double-quoted one) stand for the quote itself.
    QString Quoted(QChar quote)
    {
        // An unterminated string has swallowed the text to its end, so the error names the line
        // where the string began rather than the last one.
        const int startLine = m_line;
        QString value;
        ++m_pos;
        while (true) {
            if (m_pos >= m_text.size())
                throw ParseFailure{{startLine, QStringLiteral("Unterminated quoted string")}};
            const QChar c = m_text.at(m_pos);
            // This has to come before the test for a closing quote, or the quote after the
            // backslash would end the string. Other backslash sequences stay as two characters,
            // and in a single-quoted string a backslash is an ordinary character.
            if (c == QLatin1Char('\\') && quote == QLatin1Char('"') && m_pos + 1 < m_text.size() &&
                m_text.at(m_pos + 1) == quote) {
                value += quote;
                m_pos += 2;
                continue;
            }
            if (c == quote) {
                // 'it''s' gives it's: a quote followed by another one continues the string.
                if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == quote) {
                    value += quote;
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return value;
            }
            if (c == QLatin1Char('\n'))
                ++m_line;
            value += c;
            ++m_pos;
        }
    }

    Token Next()
    {
        Token token;
        // Taken before Quoted runs, which moves m_line on past newlines inside the string.
        token.Line = m_line;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            token.Kind = c == QLatin1Char('\'') ? TokenKind::Single : TokenKind::Double;
            token.Text = Quoted(c);
            return token;
        }
        // Tested before words, since X is a letter and would otherwise start one. The quote has to
        // follow it directly.
        if ((c == QLatin1Char('X') || c == QLatin1Char('x')) && m_pos + 1 < m_text.size() &&
            m_text.at(m_pos + 1) == QLatin1Char('\'')) {
            ++m_pos;
            const QString hex = Quoted(QLatin1Char('\''));
            const QByteArray bytes = QByteArray::fromHex(hex.toLatin1());
            // fromHex skips characters that are not hex digits, so the bytes are turned back into
            // hex and compared: X'4G' comes back as 04 and is refused.
            if (hex.size() % 2 != 0 || bytes.toHex().compare(hex.toLatin1(), Qt::CaseInsensitive) != 0)
                Fail(QStringLiteral("Illegal hexadecimal literal X'%1'").arg(hex));
            token.Kind = TokenKind::Hex;
            // The bytes are read as UTF-8, so X'0D0A' becomes a carriage return and a line feed.
            token.Text = QString::fromUtf8(bytes);
            return token;
        }
        // Dots, slashes and signs belong to a word, so HR.EMP is a single token that TableName
        // splits later. A colon does not, so a path with a drive letter has to be quoted.
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#') ||
            c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
            c == QLatin1Char('+') || c == QLatin1Char('-')) {
            // A word also takes a bare file name (INFILE data.dat) or a number.
            qsizetype end = m_pos;
            // A -- inside a word is part of it; it opens a comment only where a new token could
            // start.
            while (end < m_text.size()) {
                const QChar d = m_text.at(end);
                if (!(d.isLetterOrNumber() || d == QLatin1Char('_') || d == QLatin1Char('$') ||
                      d == QLatin1Char('#') || d == QLatin1Char('.') || d == QLatin1Char('/') ||
                      d == QLatin1Char('\\') || d == QLatin1Char('+') || d == QLatin1Char('-')))
                    break;
                ++end;
            }
            token.Kind = TokenKind::Word;
            token.Text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return token;
        }
        if (c == QLatin1Char('!') || c == QLatin1Char('<')) {
            if (m_pos + 1 < m_text.size() &&
                (m_text.at(m_pos + 1) == QLatin1Char('=') || m_text.at(m_pos + 1) == QLatin1Char('>'))) {
                token.Kind = TokenKind::Punct;
                // <> is folded into !=, so the parser has one spelling to test.
                token.Text = QStringLiteral("!=");
                m_pos += 2;
                return token;
            }
        }
        if (QStringLiteral("(),=:*").contains(c)) {
            token.Kind = TokenKind::Punct;
            token.Text = c;
            ++m_pos;
            return token;
        }
        Fail(QStringLiteral("Illegal character \"%1\"").arg(c));
    }

    // A reference, not a copy: the text has to outlive the tokenizer.
    const QString& m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// A recursive-descent parser over the token list. A method for a clause is entered on the clause's
// first token and leaves the position on the first token after it; ParseField stops on the comma
// or parenthesis that ends the field, for ParseTable to consume. A failing method throws, so the
// control may be left partly filled.
class Parser
{
public:
    Parser(std::vector<Token> tokens, TLoaderControl& control)
        : m_tokens(std::move(tokens))
        , m_control(control)
    {
    }

    void Run()
    {
        if (IsWord("OPTIONS"))
            ParseOptions();
        if (IsWord("UNRECOVERABLE") || IsWord("RECOVERABLE"))
            Advance();
        if (!IsWord("LOAD") && !IsWord("CONTINUE_LOAD"))
            Expected(QStringLiteral("keyword LOAD"));
        Advance();
        if (IsWord("DATA"))
            Advance();
        // Applies to the tables that name no method of their own.
        TLoadMethod method = TLoadMethod::Insert;
        bool infile = false;
        // End is not a word, so a file without INTO reaches the last branch and fails with
        // "Expecting keyword INTO, found end of file." instead of looping.
        while (!IsWord("INTO")) {
            if (IsWord("CHARACTERSET")) {
                Advance();
                m_control.CharacterSet = Name(QStringLiteral("character set name")).toUpper();
            } else if (IsWord("INFILE") || IsWord("INDDN")) {
                if (infile)
                    Fail(QStringLiteral("More than one INFILE is not supported by this sqlldr"));
                infile = true;
                ParseInfile();
            } else if (IsWord("BADFILE") || IsWord("BADDN")) {
                Advance();
                m_control.BadFile = FileName();
            } else if (IsWord("DISCARDFILE") || IsWord("DISCARDDN")) {
                Advance();
                m_control.DiscardFile = FileName();
            } else if (IsWord("DISCARDS") || IsWord("DISCARDMAX")) {
                Advance();
                m_control.DiscardMax = Number();
            } else if (std::optional<TLoadMethod> m = Method()) {
                // Method() has already moved past the keyword. A later method replaces an earlier
                // one.
                method = *m;
            } else {
                Expected(QStringLiteral("keyword INTO"));
            }
        }
        while (IsWord("INTO"))
            ParseTable(method);
        // Whatever follows the last table is an error. BEGINDATA never shows up here, as the
        // tokenizer ends the list at that word.
        if (Current().Kind != TokenKind::End)
            Expected(QStringLiteral("keyword INTO or BEGINDATA"));
    }

private:
    const Token& Current() const { return m_tokens.at(m_index); }
    void Advance()
    {
        // Stays on the End token once it is reached, so Current() remains valid however often this
        // is called.
        if (m_index + 1 < m_tokens.size())
            ++m_index;
    }
    bool IsWord(const char* word) const
    {
        // Only a bare word can be a keyword; a column called "DATE" in double quotes is not taken
        // for one.
        return Current().Kind == TokenKind::Word &&
               Current().Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool IsPunct(const char* mark) const
    {
        return Current().Kind == TokenKind::Punct && Current().Text == QLatin1String(mark);
    }
    [[noreturn]] void Fail(const QString& message) const { throw ParseFailure{{Current().Line, message}}; }
    [[noreturn]] void Expected(const QString& what) const
    {
        const Token& t = Current();
        const QString found = t.Kind == TokenKind::End      ? QStringLiteral("end of file")
                              : t.Kind == TokenKind::Single ? QLatin1Char('\'') + t.Text + QLatin1Char('\'')
                                                            : QLatin1Char('"') + t.Text + QLatin1Char('"');
        Fail(QStringLiteral("Expecting %1, found %2.").arg(what, found));
    }
    void Expect(const char* mark)
    {
        if (!IsPunct(mark))
            Expected(QLatin1Char('"') + QLatin1String(mark) + QLatin1Char('"'));
        Advance();
    }
    void ExpectWord(const char* word)
    {
        if (!IsWord(word))
            Expected(QStringLiteral("keyword ") + QLatin1String(word));
        Advance();
    }

    // A name: a word in upper case, or a double-quoted name as it is written.
    QString Name(const QString& what)
    {
        const Token& t = Current();
        QString name;
        // A word with a dot is refused, because only a table name may be qualified and TableName
        // reads that itself.
        if (t.Kind == TokenKind::Word && !t.Text.contains(QLatin1Char('.')))
            name = t.Text.toUpper();
        else if (t.Kind == TokenKind::Double && !t.Text.isEmpty())
            name = t.Text;
        else
            Expected(what);
        Advance();
        return name;
    }
    QString FileName()
    {
        // The name is kept as written, without upper-casing, since file names may be
        // case-sensitive.
        const Token& t = Current();
        if (t.Kind != TokenKind::Word && t.Kind != TokenKind::Single && t.Kind != TokenKind::Double)
            Expected(QStringLiteral("file name"));
        const QString name = t.Text;
        Advance();
        return name;
    }
    qint64 Number()
    {
        bool ok = false;
        // A token that is no word leaves ok false. 1.5 and 1e3 do not convert and -1 is negative,
        // so they all fail alike; 0 passes, and Length refuses it on its own.
        const qint64 value = Current().Kind == TokenKind::Word ? Current().Text.toLongLong(&ok) : 0;
        if (!ok || value < 0)
            Expected(QStringLiteral("a number"));
        Advance();
        return value;
    }
    // An empty string is accepted here; Delimiter, which cannot use one, checks for it. The
    // argument only feeds the error message.
    QString StringValue(const QString& what)
    {
        const Token& t = Current();
        if (t.Kind != TokenKind::Single && t.Kind != TokenKind::Double && t.Kind != TokenKind::Hex)
            Expected(what);
        const QString value = t.Text;
        Advance();
        return value;
    }

    // Moves on only when a method keyword matches, so callers can try it as one branch of a chain.
    std::optional<TLoadMethod> Method()
    {
        static const std::pair<const char*, TLoadMethod> methods[] = {{"INSERT", TLoadMethod::Insert},
                                                                      {"APPEND", TLoadMethod::Append},
                                                                      {"REPLACE", TLoadMethod::Replace},
                                                                      {"TRUNCATE", TLoadMethod::Truncate}};
        for (const auto& [word, method] : methods)
            if (IsWord(word)) {
                Advance();
                return method;
            }
        return std::nullopt;
    }

    // At least one KEY=value pair is needed. OPTIONS (SKIP=1, ERRORS=50) stores "1" under SKIP and
    // "50" under ERRORS; values stay text, and neither names nor values are checked here.
    void ParseOptions()
    {
        Advance();
        Expect("(");
        while (true) {
            const QString key = Name(QStringLiteral("option name")).toUpper();
            Expect("=");
            const Token& t = Current();
            if (t.Kind == TokenKind::Punct || t.Kind == TokenKind::End)
                Expected(QStringLiteral("option value"));
            m_control.Options.insert(key, t.Text);
            Advance();
            if (IsPunct(")"))
                break;
            Expect(",");
        }
        Advance();
    }

    void ParseInfile()
    {
        Advance();
        if (IsPunct("*")) {
            // The asterisk is kept as a marker: ParseLoaderControl looks for it to fetch the data
            // after BEGINDATA.
            m_control.DataFile = QStringLiteral("*");
            Advance();
        } else {
            m_control.DataFile = FileName();
        }
        // The processing option: "str 'x'" alone.
        if (Current().Kind == TokenKind::Double) {
            // The option is a small text of its own inside a double-quoted string, so it gets its
            // own tokenizer: "str '|'" gives the word str, the string | and End.
            const QString option = Current().Text.trimmed();
            Advance();
            std::vector<Token> inner;
            qsizetype ignored = 0;
            try {
                inner = Tokenizer(option).Run(ignored);
            } catch (const ParseFailure&) {
                // The inner failure counts lines within the option, so it is replaced by one that
                // carries the control file's line.
                Fail(QStringLiteral("Illegal record format \"%1\"").arg(option));
            }
            // Three tokens are the word, the separator and End; anything more or less is another
            // record format. An empty separator could not split records.
            if (inner.size() != 3 || inner[0].Kind != TokenKind::Word ||
                inner[0].Text.compare(QLatin1String("str"), Qt::CaseInsensitive) != 0 ||
                (inner[1].Kind != TokenKind::Single && inner[1].Kind != TokenKind::Double &&
                 inner[1].Kind != TokenKind::Hex) ||
                inner[1].Text.isEmpty())
                Fail(QStringLiteral("Record format \"%1\" is not supported by this sqlldr").arg(option));
            QString separator = inner[1].Text;
            // A quoted '\n' arrives as a backslash and an n and becomes a line feed here. Hex
            // already names exact characters, so X'5C6E' stays a backslash and an n.
            if (inner[1].Kind != TokenKind::Hex) {
                separator.replace(QLatin1String("\\r"), QLatin1String("\r"));
                separator.replace(QLatin1String("\\n"), QLatin1String("\n"));
                separator.replace(QLatin1String("\\t"), QLatin1String("\t"));
            }
            m_control.RecordSeparator = separator;
        }
    }

    void ParseTable(TLoadMethod method)
    {
        Advance();
        ExpectWord("TABLE");
        TLoaderTable table;
        table.Method = method;
        const QStringList parts = TableName();
        // An unqualified name leaves the owner empty, which DisplayName relies on to leave it out.
        table.Owner = parts.size() == 2 ? parts.first() : QString();
        table.Name = parts.last();
        // The clauses may come in any order and repeat. The first token that starts none of them
        // ends the loop and has to be the parenthesis of the field list.
        while (true) {
            if (std::optional<TLoadMethod> m = Method()) {
                table.Method = *m;
            } else if (IsWord("FIELDS")) {
                Advance();
                if (IsWord("TERMINATED")) {
                    Advance();
                    ExpectWord("BY");
                    table.Terminator = Delimiter();
                }
                if (IsWord("OPTIONALLY")) {
                    Advance();
                    table.OptionallyEnclosed = true;
                    // Without this check FIELDS TERMINATED BY ',' OPTIONALLY would pass with its
                    // ENCLOSED part missing.
                    if (!IsWord("ENCLOSED"))
                        Expected(QStringLiteral("keyword ENCLOSED"));
                }
                if (IsWord("ENCLOSED")) {
                    Advance();
                    ExpectWord("BY");
                    table.Enclosure = Delimiter();
                    if (IsWord("AND")) {
                        Advance();
                        // Filled only by AND: ENCLOSED BY '(' AND ')' sets Enclosure to ( and this
                        // to ).
                        table.ClosingEnclosure = Delimiter().Text;
                    }
                }
                // FIELDS has to bring at least one of the two; on its own it is refused.
                if (!table.Terminator.IsSet() && !table.Enclosure.IsSet())
                    Expected(QStringLiteral("keyword TERMINATED or ENCLOSED"));
            } else if (IsWord("TRAILING")) {
                Advance();
                ExpectWord("NULLCOLS");
                table.TrailingNullCols = true;
            } else if (IsWord("WHEN") || IsWord("SKIP") || IsWord("PARTITION") || IsWord("SUBPARTITION") ||
                       IsWord("SORTED") || IsWord("SINGLEROW") || IsWord("REENABLE") || IsWord("EVALUATE")) {
                // These clauses are known but not handled. Naming them gives a clearer message
                // than the complaint about a missing parenthesis that would follow otherwise.
                Fail(QStringLiteral("%1 is not supported by this sqlldr").arg(Current().Text.toUpper()));
            } else {
                break;
            }
        }
        // Delimiter accepts WHITESPACE for terminators and enclosures alike, so the enclosure is
        // checked here.
        if (table.Enclosure.Whitespace)
            Fail(QStringLiteral("WHITESPACE cannot enclose a field"));
        Expect("(");
        // Reads one field before looking for the end, so an empty list is an error.
        while (true) {
            table.Fields << ParseField();
            if (IsPunct(")"))
                break;
            Expect(",");
        }
        Advance();
        m_control.Tables << table;
    }

    // [owner "."] table, each part a word (upper-cased) or a double-quoted name; the word
    // tokens keep a dot that touches them.
    QStringList TableName()
    {
        // needPart says that the last entry of parts is still waiting for its text. HR."Emp"
        // arrives as the word HR. and a quoted Emp: the word gives HR and an empty part, which the
        // string then fills. "Hr".EMP arrives as a string and the word .EMP, whose leading dot
        // shows that the name goes on.
        QStringList parts{QString()};
        bool needPart = true;
        while (true) {
            const Token& t = Current();
            if (t.Kind == TokenKind::Double && needPart && !t.Text.isEmpty()) {
                parts.last() = t.Text;
                needPart = false;
            } else if (t.Kind == TokenKind::Word && (needPart || t.Text.startsWith(QLatin1Char('.')))) {
                const QStringList split = t.Text.split(QLatin1Char('.'));
                // After a finished part the word starts with a dot and its first piece is empty,
                // so writing it would wipe the part already read.
                if (needPart)
                    parts.last() = split.first().toUpper();
                for (qsizetype i = 1; i < split.size(); ++i)
                    parts << split.at(i).toUpper();
                needPart = parts.last().isEmpty();
            } else {
                break;
            }
            Advance();
        }
        // Refuses a name that ends in a dot, one with more than two parts and one with nothing
        // before its dot.
        if (needPart || parts.size() > 2 || parts.first().isEmpty())
            Expected(QStringLiteral("table name"));
        return parts;
    }

    TLoaderDelimiter Delimiter()
    {
        TLoaderDelimiter d;
        if (IsWord("WHITESPACE")) {
            d.Whitespace = true;
            Advance();
        } else if (IsWord("TAB")) {
            d.Text = QStringLiteral("\t");
            Advance();
        } else {
            // A hex literal works as well, for a delimiter that is awkward to type.
            d.Text = StringValue(QStringLiteral("a quoted string or WHITESPACE"));
            if (d.Text.isEmpty())
                Fail(QStringLiteral("A delimiter cannot be empty"));
        }
        return d;
    }

    // NULLIF (STATUS != 'A') gives the field STATUS, NotEqual and the value A. BLANKS on its own
    // names no field and so tests the one the clause belongs to, which is passed in as the
    // argument.
    TLoaderCondition Condition(const QString& field)
    {
        TLoaderCondition c;
        const bool bracket = IsPunct("(");
        if (bracket)
            Advance();
        if (IsWord("BLANKS")) {
            c.Blanks = true;
            Advance();
        } else {
            c.Field = Name(QStringLiteral("field name"));
            if (IsPunct("!="))
                c.NotEqual = true;
            else if (!IsPunct("="))
                Expected(QStringLiteral("\"=\" or \"!=\""));
            Advance();
            if (IsWord("BLANKS")) {
                c.Blanks = true;
                Advance();
            } else {
                c.Value = StringValue(QStringLiteral("a quoted string or BLANKS"));
            }
        }
        if (c.Field.isEmpty())
            c.Field = field;
        // A condition that opened with a parenthesis has to close it; one without needs none.
        if (bracket)
            Expect(")");
        // Only a single comparison is handled. The check stops a second one from being taken for
        // another attribute of the field.
        if (IsWord("AND") || IsWord("OR"))
            Fail(QStringLiteral("Compound conditions are not supported by this sqlldr"));
        return c;
    }

    // Returns nothing, and consumes nothing, when no parenthesis follows; the caller then leaves
    // the field's length alone.
    std::optional<int> Length()
    {
        if (!IsPunct("("))
            return std::nullopt;
        Advance();
        const qint64 n = Number();
        // The upper bound also keeps the value within an int for the cast below.
        if (n <= 0 || n > 1000000000)
            Fail(QStringLiteral("Illegal field length"));
        Expect(")");
        return static_cast<int>(n);
    }

    TLoaderField ParseField()
    {
        TLoaderField field;
        field.Name = Name(QStringLiteral("column name"));
        bool typed = false;
        // Datatype branches go through this, so CHAR followed by DATE on one field is an error
        // instead of the last one winning.
        auto setType = [&](TLoaderFieldType type) {
            if (typed)
                Fail(QStringLiteral("Field %1 has more than one datatype").arg(field.Name));
            typed = true;
            field.Type = type;
        };
        // Attributes may come in any order. Parentheses of a length or a condition are consumed by
        // their own methods, so a closing one seen here ends the field list.
        while (!IsPunct(",") && !IsPunct(")")) {
            if (Current().Kind == TokenKind::End)
                Expected(QStringLiteral("\",\" or \")\""));
            if (IsWord("FILLER") || IsWord("BOUNDFILLER")) {
                Advance();
                field.Filler = true;
            } else if (IsWord("POSITION")) {
                Fail(QStringLiteral("POSITION is not supported by this sqlldr"));
            } else if (IsWord("CHAR") || IsWord("VARCHARC") || IsWord("CHARACTER")) {
                Advance();
                setType(TLoaderFieldType::Char);
                if (const std::optional<int> n = Length())
                    field.MaxLength = *n;
            } else if (IsWord("INTEGER") || IsWord("DECIMAL") || IsWord("FLOAT") || IsWord("ZONED")) {
                // Kept before moving on, because both the message and the choice of type below
                // need the keyword.
                const QString word = Current().Text.toUpper();
                Advance();
                // EXTERNAL means the number is written as text in the data; the binary forms are
                // refused.
                if (!IsWord("EXTERNAL"))
                    Fail(QStringLiteral("Binary datatype %1 is not supported by this sqlldr").arg(word));
                Advance();
                // DECIMAL and ZONED share one type, as they differ only in their binary form.
                setType(word == QLatin1String("INTEGER") ? TLoaderFieldType::Integer
                        : word == QLatin1String("FLOAT") ? TLoaderFieldType::Float
                                                         : TLoaderFieldType::Decimal);
                if (const std::optional<int> n = Length())
                    field.MaxLength = *n;
            } else if (IsWord("DATE")) {
                Advance();
                setType(TLoaderFieldType::Date);
                if (const std::optional<int> n = Length())
                    field.MaxLength = *n;
                // A string right after DATE is its mask and has to be taken here, or the last
                // branch would read it as the field's SQL string. In DATE "YYYY-MM-DD" "UPPER(:D)"
                // the first string is the mask and the second the SQL.
                if (Current().Kind == TokenKind::Double || Current().Kind == TokenKind::Single)
                    field.Mask = StringValue(QString());
            } else if (IsWord("TIMESTAMP")) {
                Advance();
                setType(TLoaderFieldType::Timestamp);
                field.Timestamp = QStringLiteral("TIMESTAMP");
                if (const std::optional<int> n = Length())
                    field.MaxLength = *n;
                if (IsWord("WITH")) {
                    Advance();
                    // The name grows with the keywords: WITH TIME ZONE settles on this one, WITH
                    // LOCAL TIME ZONE replaces it just below.
                    field.Timestamp = QStringLiteral("TIMESTAMP WITH TIME ZONE");
                    if (IsWord("LOCAL")) {
                        Advance();
                        field.Timestamp = QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
                    }
                    ExpectWord("TIME");
                    ExpectWord("ZONE");
                }
                if (Current().Kind == TokenKind::Double || Current().Kind == TokenKind::Single)
                    field.Mask = StringValue(QString());
            } else if (IsWord("TERMINATED")) {
                Advance();
                ExpectWord("BY");
                field.Terminator = Delimiter();
            } else if (IsWord("OPTIONALLY") || IsWord("ENCLOSED")) {
                // Set from this clause's own first keyword, so it has to be read before Advance()
                // moves past OPTIONALLY.
                field.OptionallyEnclosed = IsWord("OPTIONALLY");
                if (field.OptionallyEnclosed)
                    Advance();
                ExpectWord("ENCLOSED");
                ExpectWord("BY");
                field.Enclosure = Delimiter();
                if (field.Enclosure->Whitespace)
                    Fail(QStringLiteral("WHITESPACE cannot enclose a field"));
                if (IsWord("AND")) {
                    Advance();
                    field.ClosingEnclosure = Delimiter().Text;
                }
            } else if (IsWord("NULLIF")) {
                Advance();
                // The field's name goes along as the default subject, for NULLIF BLANKS.
                field.NullIf = Condition(field.Name);
            } else if (IsWord("DEFAULTIF")) {
                Advance();
                field.DefaultIf = Condition(field.Name);
            } else if (IsWord("CONSTANT")) {
                Advance();
                field.Constant = StringValue(QStringLiteral("a quoted string"));
            } else if (Current().Kind == TokenKind::Double) {
                // A double-quoted string that no datatype claimed as a mask is the SQL expression
                // for the column.
                field.SqlString = Current().Text;
                Advance();
            } else {
                Expected(QStringLiteral("\",\" or \")\""));
            }
        }
        return field;
    }

    std::vector<Token> m_tokens;
    // Stays below the token count: Advance() does not pass the End token.
    size_t m_index = 0;
    TLoaderControl& m_control;
};

} // namespace

QString TLoaderTable::DisplayName() const
{
    // Takes its argument by value, so doubling the quotes leaves the table's own name as it is. HR
    // and EMP give "HR"."EMP".
    auto quoted = [](QString name) {
        return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    return Owner.isEmpty() ? quoted(Name) : quoted(Owner) + QLatin1Char('.') + quoted(Name);
}

// Tries UTF-8 first and falls back to Windows-31J only when the bytes are not valid UTF-8. The
// order matters, because UTF-8 text could also be read, wrongly, in the other encoding.
QString DecodeLoaderText(const QByteArray& bytes)
{
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for a further call.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The conversion runs when the result is assigned to a QString, so the type has to stay
    // spelled out: with auto, hasError() below would be asked before anything was decoded.
    const QString text = utf8.decode(body);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("Windows-31J");
    // Where Qt does not offer this encoding, the UTF-8 reading is returned with its replacement
    // characters.
    return ansi.isValid() ? ansi.decode(body) : text;
}

// Returns nothing on success. The control is reset first, so no values of an earlier parse
// survive; after an error it may hold the part read so far and should not be used.
std::optional<TLoaderControlError> ParseLoaderControl(const QByteArray& bytes, TLoaderControl& control)
{
    control = TLoaderControl();
    const QString text = DecodeLoaderText(bytes);
    try {
        qsizetype dataOffset = -1;
        std::vector<Token> tokens = Tokenizer(text).Run(dataOffset);
        Parser(std::move(tokens), control).Run();
        // Asked after parsing, since only then is the data file known. With any other file, text
        // after BEGINDATA is ignored.
        if (control.DataFile == QLatin1String("*")) {
            if (dataOffset < 0)
                return TLoaderControlError{
                    0, QStringLiteral("INFILE * given, but no BEGINDATA in the control file")};
            control.InlineData = text.mid(dataOffset);
        }
    } catch (const ParseFailure& failure) {
        return failure.Error;
    }
    return std::nullopt;
}
