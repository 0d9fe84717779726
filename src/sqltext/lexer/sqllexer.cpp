#include "sqltext/lexer/sqllexer.h"

#include <QSet>

#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum CharClass : quint8 {
    kIdentStart = 1, // ASCII letter
    kIdentChar = 2,  // ASCII letter, digit, "_", "$", "#"
    kDigit = 4,
    kSpace = 8,     // blank, tab, line feed, carriage return, form feed, vertical tab
    kLineBreak = 16 // line feed, carriage return
};

constexpr std::array<quint8, 128> makeClasses()
{
    std::array<quint8, 128> classes{};
    for (int c = 'A'; c <= 'Z'; ++c)
        classes[c] = kIdentStart | kIdentChar;
    for (int c = 'a'; c <= 'z'; ++c)
        classes[c] = kIdentStart | kIdentChar;
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = kIdentChar | kDigit;
    classes['_'] = classes['$'] = classes['#'] = kIdentChar;
    classes[' '] = classes['\t'] = classes['\n'] = classes['\r'] = classes['\f'] = classes['\v'] = kSpace;
    classes['\n'] = classes['\r'] = kSpace | kLineBreak;
    return classes;
}

constexpr std::array<quint8, 128> kClasses = makeClasses();

inline bool hasClass(char16_t c, quint8 cls)
{
    return c < 128 && (kClasses[c] & cls) != 0;
}

inline bool identChar(char16_t c)
{
    if (c < 128)
        return (kClasses[c] & kIdentChar) != 0;
    return QChar(c).isLetterOrNumber();
}

inline bool identStart(char16_t c)
{
    if (c < 128)
        return (kClasses[c] & kIdentStart) != 0;
    return QChar(c).isLetter();
}

// One past the ASCII name characters (letters, digits, "_", "$", "#") from `e` on: eight at a
// time where the machine has SSE2.
inline qsizetype asciiNameEnd(const char16_t* data, qsizetype e, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (e + 8 <= size) {
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + e));
        const __m128i fromA = _mm_sub_epi16(_mm_or_si128(chars, _mm_set1_epi16(0x20)), _mm_set1_epi16(u'a'));
        const __m128i letter = _mm_cmpeq_epi16(_mm_subs_epu16(fromA, _mm_set1_epi16(25)), zero);
        const __m128i from0 = _mm_sub_epi16(chars, _mm_set1_epi16(u'0'));
        const __m128i digit = _mm_cmpeq_epi16(_mm_subs_epu16(from0, _mm_set1_epi16(9)), zero);
        const __m128i other = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chars, _mm_set1_epi16(u'_')),
                                                        _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'$'))),
                                           _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'#')));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letter, digit), other)));
        if (mask != 0xFFFF)
            return e + std::countr_one(mask) / 2;
        e += 8;
    }
#endif
    while (e < size && data[e] < 128 && (kClasses[data[e]] & kIdentChar))
        ++e;
    return e;
}

inline char16_t lower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// The operators of more than one character, longest first where one begins another.
bool twoCharOperator(char16_t a, char16_t b)
{
    switch (a) {
    case u'|':
        return b == u'|';
    case u'=':
        return b == u'>';
    case u'*':
        return b == u'*';
    case u':':
    case u'!':
    case u'^':
    case u'~':
        return b == u'=';
    case u'.':
        return b == u'.';
    case u'<':
        return b == u'>' || b == u'=' || b == u'<';
    case u'>':
        return b == u'=' || b == u'>';
    default:
        return false;
    }
}

bool singleCharOperator(char16_t c)
{
    switch (c) {
    case u'(':
    case u')':
    case u',':
    case u';':
    case u'.':
    case u'+':
    case u'-':
    case u'*':
    case u'/':
    case u'=':
    case u'<':
    case u'>':
    case u'@':
    case u'%':
    case u':':
        return true;
    default:
        return false;
    }
}

char16_t closingDelimiter(char16_t open)
{
    switch (open) {
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'(':
        return u')';
    case u'<':
        return u'>';
    default:
        return open;
    }
}

bool equalsWordNoCase(const char16_t* text, qsizetype length, const char* word)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (word[i] == 0 || lower(text[i]) != char16_t(word[i] | 0x20))
            return false;
    }
    return word[length] == 0;
}

} // namespace

bool IsSqlIdentifierStart(QChar c)
{
    return identStart(c.unicode());
}

bool IsSqlIdentifierChar(QChar c)
{
    return identChar(c.unicode());
}

bool IsSqlReservedWord(QStringView upperWord)
{
    using namespace Qt::StringLiterals;
    static const QSet<QString> words = {
        u"ACCESS"_s,   u"ADD"_s,        u"ALL"_s,       u"ALTER"_s,     u"AND"_s,        u"ANY"_s,
        u"AS"_s,       u"ASC"_s,        u"AUDIT"_s,     u"BETWEEN"_s,   u"BY"_s,         u"CHAR"_s,
        u"CHECK"_s,    u"CLUSTER"_s,    u"COLUMN"_s,    u"COMMENT"_s,   u"COMPRESS"_s,   u"CONNECT"_s,
        u"CREATE"_s,   u"CURRENT"_s,    u"DATE"_s,      u"DECIMAL"_s,   u"DEFAULT"_s,    u"DELETE"_s,
        u"DESC"_s,     u"DISTINCT"_s,   u"DROP"_s,      u"ELSE"_s,      u"EXCLUSIVE"_s,  u"EXISTS"_s,
        u"FILE"_s,     u"FLOAT"_s,      u"FOR"_s,       u"FROM"_s,      u"GRANT"_s,      u"GROUP"_s,
        u"HAVING"_s,   u"IDENTIFIED"_s, u"IMMEDIATE"_s, u"IN"_s,        u"INCREMENT"_s,  u"INDEX"_s,
        u"INITIAL"_s,  u"INSERT"_s,     u"INTEGER"_s,   u"INTERSECT"_s, u"INTO"_s,       u"IS"_s,
        u"LEVEL"_s,    u"LIKE"_s,       u"LOCK"_s,      u"LONG"_s,      u"MAXEXTENTS"_s, u"MINUS"_s,
        u"MLSLABEL"_s, u"MODE"_s,       u"MODIFY"_s,    u"NOAUDIT"_s,   u"NOCOMPRESS"_s, u"NOT"_s,
        u"NOWAIT"_s,   u"NULL"_s,       u"NUMBER"_s,    u"OF"_s,        u"OFFLINE"_s,    u"ON"_s,
        u"ONLINE"_s,   u"OPTION"_s,     u"OR"_s,        u"ORDER"_s,     u"PCTFREE"_s,    u"PRIOR"_s,
        u"PUBLIC"_s,   u"RAW"_s,        u"RENAME"_s,    u"RESOURCE"_s,  u"REVOKE"_s,     u"ROW"_s,
        u"ROWID"_s,    u"ROWNUM"_s,     u"ROWS"_s,      u"SELECT"_s,    u"SESSION"_s,    u"SET"_s,
        u"SHARE"_s,    u"SIZE"_s,       u"SMALLINT"_s,  u"START"_s,     u"SUCCESSFUL"_s, u"SYNONYM"_s,
        u"SYSDATE"_s,  u"TABLE"_s,      u"THEN"_s,      u"TO"_s,        u"TRIGGER"_s,    u"UID"_s,
        u"UNION"_s,    u"UNIQUE"_s,     u"UPDATE"_s,    u"USER"_s,      u"VALIDATE"_s,   u"VALUES"_s,
        u"VARCHAR"_s,  u"VARCHAR2"_s,   u"VIEW"_s,      u"WHENEVER"_s,  u"WHERE"_s,      u"WITH"_s,
    };
    return words.contains(upperWord.toString());
}

SqlLexer::SqlLexer(QStringView text, bool sqlPlusRemarks)
    : m_data(reinterpret_cast<const char16_t*>(text.data()))
    , m_size(text.size())
    , m_remarks(sqlPlusRemarks)
{
}

// One past the closing quote of a literal or quoted name that opens at `open`; a doubled
// quote stands for one and does not close it.
qsizetype SqlLexer::quotedEnd(qsizetype open, char16_t quote, bool& unterminated) const
{
    qsizetype i = open + 1;
    for (;;) {
        while (i < m_size && m_data[i] != quote)
            ++i;
        if (i >= m_size) {
            unterminated = true;
            return m_size;
        }
        if (i + 1 < m_size && m_data[i + 1] == quote) {
            i += 2;
            continue;
        }
        return i + 1;
    }
}

// q'<delimiter>text<closing delimiter>': the quote stands at `quote`. Returns 0 when the
// character after the quote cannot be a delimiter (then it is no q-literal at all).
qsizetype SqlLexer::alternativeQuoteEnd(qsizetype quote, bool& unterminated) const
{
    if (quote + 1 >= m_size || hasClass(m_data[quote + 1], kSpace))
        return 0;
    const char16_t closing = closingDelimiter(m_data[quote + 1]);
    for (qsizetype i = quote + 2; i + 1 < m_size; ++i) {
        if (m_data[i] == closing && m_data[i + 1] == u'\'')
            return i + 2;
    }
    unterminated = true;
    return m_size;
}

qsizetype SqlLexer::numberEnd(qsizetype i) const
{
    while (i < m_size && hasClass(m_data[i], kDigit))
        ++i;
    // A full stop belongs to the number unless it begins "..", as in 1..10.
    if (i < m_size && m_data[i] == u'.' && !(i + 1 < m_size && m_data[i + 1] == u'.')) {
        ++i;
        while (i < m_size && hasClass(m_data[i], kDigit))
            ++i;
    }
    if (i < m_size && (m_data[i] == u'e' || m_data[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < m_size && (m_data[j] == u'+' || m_data[j] == u'-'))
            ++j;
        if (j < m_size && hasClass(m_data[j], kDigit)) {
            i = j;
            while (i < m_size && hasClass(m_data[i], kDigit))
                ++i;
        }
    }
    // The BINARY_FLOAT and BINARY_DOUBLE suffixes, unless a word goes on (1from is 1 FROM).
    if (i < m_size && (lower(m_data[i]) == u'f' || lower(m_data[i]) == u'd') &&
        !(i + 1 < m_size && identChar(m_data[i + 1])))
        ++i;
    return i;
}

qsizetype SqlLexer::identifierEnd(qsizetype i) const
{
    while (i < m_size && identChar(m_data[i]))
        ++i;
    return i;
}

bool SqlLexer::remarkAt(qsizetype at) const
{
    const qsizetype end = identifierEnd(at);
    const qsizetype length = end - at;
    if (!equalsWordNoCase(m_data + at, length, "rem") && !equalsWordNoCase(m_data + at, length, "remark"))
        return false;
    return end == m_size || hasClass(m_data[end], kSpace);
}

// A "/" alone on its line (blanks aside) runs the command in SQL*Plus.
bool SqlLexer::slashLineAt(qsizetype at) const
{
    if (!m_lineStart || m_data[at] != u'/')
        return false;
    qsizetype i = at + 1;
    while (i < m_size && (m_data[i] == u' ' || m_data[i] == u'\t'))
        ++i;
    return i == m_size || m_data[i] == u'\n' || m_data[i] == u'\r';
}

// Whether the name that begins with the letter c at m_pos is no literal's prefix (N'..',
// q'..', nq'..') and no REM.
inline bool SqlLexer::plainNameAt(char16_t c, qsizetype pos) const
{
    const char16_t l = c | 0x20;
    if (l != u'n' && l != u'q' && l != u'r')
        return true;
    const char16_t next = pos + 1 < m_size ? m_data[pos + 1] : 0;
    if (l == u'q')
        return next != u'\'';
    if (l == u'n')
        return next != u'\'' && !((next | 0x20) == u'q' && pos + 2 < m_size && m_data[pos + 2] == u'\'');
    return !(m_remarks && m_lineStart && m_command == Command::Start);
}

// Sets kind and returns the end of the token that starts at m_pos. White space and the names
// that no literal prefix or REM can begin are most of a text: taken here, the rest in
// scanOther().
Q_ALWAYS_INLINE qsizetype SqlLexer::scan(SqlTokenKind& kind, bool& unterminated)
{
    const char16_t* const data = m_data;
    const char16_t c = data[m_pos];
    if (c < 128) {
        const quint8 cls = kClasses[c];
        if (cls & kSpace) {
            quint8 seen = cls;
            qsizetype e = m_pos + 1;
            while (e < m_size && data[e] < 128 && (kClasses[data[e]] & kSpace)) {
                seen |= kClasses[data[e]];
                ++e;
            }
            if (seen & kLineBreak)
                m_lineStart = true;
            kind = SqlTokenKind::Whitespace;
            return e;
        }
        if ((cls & kIdentStart) && plainNameAt(c, m_pos)) {
            const qsizetype e = asciiNameEnd(data, m_pos + 1, m_size);
            kind = SqlTokenKind::Identifier;
            return e < m_size && data[e] >= 128 ? identifierEnd(e) : e;
        }
        if (c == u',' || c == u')' || c == u';') { // no longer operator begins so
            kind = SqlTokenKind::Operator;
            return m_pos + 1;
        }
    }
    return scanOther(kind, unterminated);
}

qsizetype SqlLexer::scanOther(SqlTokenKind& kind, bool& unterminated)
{
    const qsizetype i = m_pos;
    const char16_t c = m_data[i];
    const char16_t next = i + 1 < m_size ? m_data[i + 1] : 0;

    if (c >= 128) {
        if (QChar(c).isLetter()) {
            kind = SqlTokenKind::Identifier;
            return identifierEnd(i + 1);
        }
        kind = SqlTokenKind::Other;
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(next))
            return i + 2;
        return i + 1;
    }
    const quint8 cls = kClasses[c];
    if (cls & kSpace) {
        qsizetype e = i;
        bool lineBreak = false;
        while (e < m_size && hasClass(m_data[e], kSpace)) {
            lineBreak = lineBreak || m_data[e] == u'\n' || m_data[e] == u'\r';
            ++e;
        }
        m_lineStart = m_lineStart || lineBreak;
        kind = SqlTokenKind::Whitespace;
        return e;
    }
    if (cls & kIdentStart)
        return nameOrLiteral(kind, unterminated);
    if (cls & kDigit) {
        kind = SqlTokenKind::Number;
        return numberEnd(i);
    }
    switch (c) {
    case u'-':
        if (next == u'-') {
            qsizetype e = i + 2;
            while (e < m_size && m_data[e] != u'\n' && m_data[e] != u'\r')
                ++e;
            kind = SqlTokenKind::LineComment;
            return e;
        }
        break;
    case u'/':
        if (next == u'*') {
            kind = SqlTokenKind::BlockComment;
            for (qsizetype e = i + 2; e + 1 < m_size; ++e) {
                if (m_data[e] == u'*' && m_data[e + 1] == u'/')
                    return e + 2;
            }
            unterminated = true;
            return m_size;
        }
        break;
    case u'\'':
        kind = SqlTokenKind::String;
        return quotedEnd(i, u'\'', unterminated);
    case u'"':
        kind = SqlTokenKind::QuotedIdentifier;
        return quotedEnd(i, u'"', unterminated);
    case u'.':
        if (hasClass(next, kDigit)) {
            kind = SqlTokenKind::Number;
            return numberEnd(i);
        }
        break;
    case u':':
        if (next != 0 && identChar(next)) {
            kind = SqlTokenKind::Bind;
            return identifierEnd(i + 1);
        }
        break;
    case u'&': {
        qsizetype e = i + 1;
        if (e < m_size && m_data[e] == u'&')
            ++e;
        if (e < m_size && identChar(m_data[e])) {
            e = identifierEnd(e);
            if (e < m_size && m_data[e] == u'.') // the full stop that ends the name is its own
                ++e;
            kind = SqlTokenKind::Substitution;
            return e;
        }
        kind = SqlTokenKind::Other;
        return i + 1;
    }
    case u'(':
        if (next == u'+' && i + 2 < m_size && m_data[i + 2] == u')') {
            kind = SqlTokenKind::Operator;
            return i + 3;
        }
        break;
    default:
        break;
    }
    if (twoCharOperator(c, next)) {
        kind = SqlTokenKind::Operator;
        return i + 2;
    }
    kind = singleCharOperator(c) ? SqlTokenKind::Operator : SqlTokenKind::Other;
    return i + 1;
}

// A name that begins with the ASCII letter at m_pos, or the literal or REM line it begins.
qsizetype SqlLexer::nameOrLiteral(SqlTokenKind& kind, bool& unterminated)
{
    const qsizetype i = m_pos;
    const char16_t next = i + 1 < m_size ? m_data[i + 1] : 0;
    const char16_t l = lower(m_data[i]);
    if (l == u'n' || l == u'q') {
        // N'..', q'[..]', nq'[..]'
        qsizetype quote = -1;
        bool alternative = false;
        if (next == u'\'') {
            quote = i + 1;
            alternative = l == u'q';
        } else if (l == u'n' && lower(next) == u'q' && i + 2 < m_size && m_data[i + 2] == u'\'') {
            quote = i + 2;
            alternative = true;
        }
        if (quote >= 0) {
            kind = SqlTokenKind::String;
            if (!alternative)
                return quotedEnd(quote, u'\'', unterminated);
            const qsizetype e = alternativeQuoteEnd(quote, unterminated);
            if (e > 0)
                return e;
        }
    }
    if (m_remarks && m_lineStart && m_command == Command::Start && (l == u'r') && remarkAt(i)) {
        qsizetype e = i;
        while (e < m_size && m_data[e] != u'\n' && m_data[e] != u'\r')
            ++e;
        kind = SqlTokenKind::Remark;
        return e;
    }
    kind = SqlTokenKind::Identifier;
    return identifierEnd(i + 1);
}

// Where a SQL*Plus command begins, for REM lines: a ";" ends a SQL statement, a "/" line any
// command; a PL/SQL unit or block takes its ";" as its own.
void SqlLexer::followCommand(const SqlToken& token)
{
    if (token.kind == SqlTokenKind::Operator && token.length == 1 && slashLineAt(token.start)) {
        m_command = Command::Start;
        return;
    }
    const char16_t* text = m_data + token.start;
    const bool word = token.kind == SqlTokenKind::Identifier;
    const auto is = [&](const char* w) { return word && equalsWordNoCase(text, token.length, w); };
    switch (m_command) {
    case Command::Start:
        if (token.kind == SqlTokenKind::Operator && token.length == 2 && text[0] == u'<' && text[1] == u'<')
            m_command = Command::Label; // <<label>> before a block
        else if (is("declare") || is("begin"))
            m_command = Command::Plsql;
        else if (is("create"))
            m_command = Command::CreateHead;
        else
            m_command = Command::Sql;
        break;
    case Command::Label:
        if (token.kind == SqlTokenKind::Operator && token.length == 2 && text[0] == u'>' && text[1] == u'>')
            m_command = Command::Start;
        return;
    case Command::CreateHead:
        if (is("or") || is("replace") || is("editionable") || is("noneditionable") || is("force") ||
            is("noforce") || is("and") || is("compile") || is("resolve"))
            break;
        if (is("function") || is("procedure") || is("package") || is("trigger") || is("type") ||
            is("library") || is("java"))
            m_command = Command::Plsql;
        else
            m_command = Command::Sql;
        break;
    case Command::Sql:
        break;
    case Command::Plsql:
        return;
    }
    if (m_command == Command::Sql && token.kind == SqlTokenKind::Operator && token.length == 1 &&
        text[0] == u';')
        m_command = Command::Start;
}

inline void SqlLexer::take(SqlToken& token)
{
    SqlTokenKind kind = SqlTokenKind::Other;
    bool unterminated = false;
    const qsizetype end = scan(kind, unterminated);
    token.kind = kind;
    token.unterminated = unterminated;
    token.start = m_pos;
    token.length = end - m_pos;
    if (m_remarks && kind != SqlTokenKind::Whitespace) {
        // Within a SQL statement or a PL/SQL unit only a ";" or a "/" can end it.
        const bool inside = m_command == Command::Sql || m_command == Command::Plsql;
        if (inside ? kind == SqlTokenKind::Operator && (m_data[m_pos] == u';' || m_data[m_pos] == u'/')
                   : !token.isComment())
            followCommand(token);
        m_lineStart = false;
    }
    m_pos = end;
}

bool SqlLexer::next(SqlToken& token)
{
    if (m_pos >= m_size)
        return false;
    take(token);
    return true;
}

qsizetype SqlLexer::read(SqlToken* tokens, qsizetype room)
{
    // Blanks, and names where no command can begin, are most tokens: taken here with the
    // lexer's state in registers, the others by take().
    const char16_t* const data = m_data;
    const qsizetype size = m_size;
    qsizetype pos = m_pos;
    qsizetype count = 0;
    while (count < room && pos < size) {
        SqlToken& token = tokens[count++];
        const char16_t c = data[pos];
        const quint8 cls = c < 128 ? kClasses[c] : 0;
        if (cls & kSpace) {
            quint8 seen = cls;
            qsizetype e = pos + 1;
            while (e < size && data[e] < 128 && (kClasses[data[e]] & kSpace)) {
                seen |= kClasses[data[e]];
                ++e;
            }
            if (seen & kLineBreak)
                m_lineStart = true;
            token.kind = SqlTokenKind::Whitespace;
            token.unterminated = false;
            token.start = pos;
            token.length = e - pos;
            pos = e;
            continue;
        }
        const bool inside = m_command == Command::Sql || m_command == Command::Plsql;
        if ((cls & kIdentStart) && (inside || !m_remarks) && plainNameAt(c, pos)) {
            qsizetype e = asciiNameEnd(data, pos + 1, size);
            if (e < size && data[e] >= 128)
                e = identifierEnd(e);
            token.kind = SqlTokenKind::Identifier;
            token.unterminated = false;
            token.start = pos;
            token.length = e - pos;
            m_lineStart = false;
            pos = e;
            continue;
        }
        if ((c == u',' || c == u')' || (c == u'(' && !(pos + 1 < size && data[pos + 1] == u'+'))) &&
            (inside || !m_remarks)) {
            token.kind = SqlTokenKind::Operator;
            token.unterminated = false;
            token.start = pos;
            token.length = 1;
            m_lineStart = false;
            ++pos;
            continue;
        }
        m_pos = pos;
        take(token);
        pos = m_pos;
    }
    m_pos = pos;
    return count;
}

QList<SqlToken> LexSql(QStringView text, bool sqlPlusRemarks)
{
    QList<SqlToken> tokens;
    tokens.reserve(text.size() / 3 + 4);
    SqlLexer lexer(text, sqlPlusRemarks);
    SqlToken token;
    while (lexer.next(token))
        tokens.append(token);
    return tokens;
}

QStringView SqlStringPrefix(QStringView tokenText)
{
    // Only letters come before a string's quote: a quoted name ("a'b") may hold a single quote
    // of its own and has no prefix.
    qsizetype letters = 0;
    while (letters < tokenText.size() && tokenText[letters].isLetter())
        ++letters;
    return letters > 0 && letters < tokenText.size() && tokenText[letters] == u'\'' ? tokenText.left(letters)
                                                                                    : QStringView();
}

QString SqlQuotedValue(QStringView tokenText)
{
    if (tokenText.isEmpty())
        return QString();
    const QStringView prefix = SqlStringPrefix(tokenText);
    QStringView body = tokenText.mid(prefix.size());
    const char16_t quote = body.front().unicode();
    if (!prefix.isEmpty() && lower(prefix.back().unicode()) == u'q') {
        // q'[text]': the text between the delimiters, as it stands
        if (body.size() >= 4 && body.back() == u'\'' &&
            body[body.size() - 2].unicode() == closingDelimiter(body[1].unicode()))
            return body.mid(2, body.size() - 4).toString();
        return body.mid(qMin<qsizetype>(2, body.size())).toString();
    }
    body = body.mid(1);
    if (body.size() >= 1 && body.back() == QChar(quote))
        body.chop(1);
    QString value;
    value.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        value += body[i];
        if (body[i] == QChar(quote) && i + 1 < body.size() && body[i + 1] == QChar(quote))
            ++i;
    }
    return value;
}

qsizetype SqlStatementEnd(QStringView text, bool* plsql)
{
    SqlLexer lexer(text, true);
    SqlToken token;
    qsizetype last = -1;
    bool lastIsSemicolon = false;
    while (lexer.next(token)) {
        // A block is known by its first words and holds no "/" line: no need to read on.
        if (lexer.inPlsql())
            break;
        if (token.isTrivia())
            continue;
        last = token.start;
        lastIsSemicolon =
            token.kind == SqlTokenKind::Operator && token.length == 1 && text[token.start] == u';';
    }
    if (plsql)
        *plsql = lexer.inPlsql();
    return lastIsSemicolon && !lexer.inPlsql() ? last : -1;
}
