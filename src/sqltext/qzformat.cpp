#include "sqltext/qzformat.h"

#include "sqltext/keywordtable.h"
#include "sqltext/lexer/sqllexer.h"
#include "sqltext/qzreserve.h"

#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class Kind { None, Select, Insert, Update, Delete };

enum class Clause {
    SelectList,
    SetList,
    InsertColumns,
    ValuesList,
    TableList,
    Where,
    GroupBy,
    Having,
    OrderBy
};

enum class Kw {
    Other,
    Select,
    From,
    Where,
    And,
    Or,
    Group,
    Order,
    By,
    Having,
    Left,
    Right,
    Inner,
    Outer,
    Join,
    On,
    Insert,
    Into,
    Values,
    Update,
    Set,
    Delete,
    Union,
    For,
    Create,
    Declare,
    Begin,
    Is,
    Exception,
    End,
    If,
    Loop,
    Else,
    Elsif,
    Then,
    While,
    Cursor,
    When,
    Between
};

struct KeywordEntry
{
    const char* text;
    Kw kw;
};

constexpr KeywordEntry kKeywords[] = {
    {"SELECT", Kw::Select},   {"FROM", Kw::From},       {"WHERE", Kw::Where},   {"AND", Kw::And},
    {"OR", Kw::Or},           {"GROUP", Kw::Group},     {"ORDER", Kw::Order},   {"BY", Kw::By},
    {"HAVING", Kw::Having},   {"LEFT", Kw::Left},       {"RIGHT", Kw::Right},   {"INNER", Kw::Inner},
    {"OUTER", Kw::Outer},     {"JOIN", Kw::Join},       {"ON", Kw::On},         {"INSERT", Kw::Insert},
    {"INTO", Kw::Into},       {"VALUES", Kw::Values},   {"UPDATE", Kw::Update}, {"SET", Kw::Set},
    {"DELETE", Kw::Delete},   {"UNION", Kw::Union},     {"FOR", Kw::For},       {"CREATE", Kw::Create},
    {"DECLARE", Kw::Declare}, {"BEGIN", Kw::Begin},     {"IS", Kw::Is},         {"EXCEPTION", Kw::Exception},
    {"END", Kw::End},         {"IF", Kw::If},           {"LOOP", Kw::Loop},     {"ELSE", Kw::Else},
    {"ELSIF", Kw::Elsif},     {"THEN", Kw::Then},       {"WHILE", Kw::While},   {"CURSOR", Kw::Cursor},
    {"WHEN", Kw::When},       {"BETWEEN", Kw::Between},
};

constexpr KeywordIndex kKeywordIndex(kKeywords);

Q_ALWAYS_INLINE Kw keywordOf(QStringView word)
{
    const KeywordEntry* entry = kKeywordIndex.find(word);
    return entry ? entry->kw : Kw::Other;
}

// A large buffer written once from front to back asks for huge pages: the first touch of its
// fresh memory then costs one page fault per 2 MB rather than one per 4 KB.
void adviseHugePages(void* data, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (start + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(kHugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(bytes);
#endif
}

// Text written front to back into memory reserved ahead: an append is a copy, without the
// checks and calls of a QString append. Grows by doubling when the reserve runs out.
class TextBuffer
{
public:
    void reserve(qsizetype capacity)
    {
        if (capacity > m_capacity)
            grow(capacity);
    }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    char16_t operator[](qsizetype i) const { return m_data[i]; }
    char16_t back() const { return m_data[m_size - 1]; }
    bool endsWith(char16_t c) const { return m_size > 0 && m_data[m_size - 1] == c; }
    QStringView view() const { return QStringView(m_data, m_size); }
    char16_t* data() { return m_data; }

    Q_ALWAYS_INLINE void append(QStringView text)
    {
        const qsizetype n = text.size();
        if (n == 0)
            return;
        room(n);
        copyChars(m_data + m_size, text.utf16(), n);
        m_size += n;
    }
    void append(char16_t c)
    {
        room(1);
        m_data[m_size++] = c;
    }
    // Room for n more characters at the end, which the caller fills.
    char16_t* extend(qsizetype n)
    {
        room(n);
        char16_t* at = m_data + m_size;
        m_size += n;
        return at;
    }
    void appendBlanks(qsizetype count)
    {
        if (count <= 0)
            return;
        room(count);
        std::fill_n(m_data + m_size, count, u' ');
        m_size += count;
    }
    void clear() { m_size = 0; }
    void truncate(qsizetype size) { m_size = std::min(m_size, size); }
    void chop(qsizetype n) { m_size = std::max<qsizetype>(0, m_size - n); }

    // The text written; the buffer is empty afterwards.
    QString take()
    {
        m_text.resize(m_size);
        QString text = std::move(m_text);
        m_text = QString();
        m_data = nullptr;
        m_size = m_capacity = 0;
        return text;
    }

private:
    // Most tokens are short: two copies of a fixed size that overlap in the middle are cheaper
    // than a call or a loop.
    template <std::size_t kBytes> static void copyEnds(char16_t* to, const char16_t* from, qsizetype n)
    {
        constexpr qsizetype kChars = kBytes / sizeof(char16_t);
        unsigned char head[kBytes];
        unsigned char tail[kBytes];
        std::memcpy(head, from, kBytes);
        std::memcpy(tail, from + n - kChars, kBytes);
        std::memcpy(to, head, kBytes);
        std::memcpy(to + n - kChars, tail, kBytes);
    }
    Q_ALWAYS_INLINE static void copyChars(char16_t* to, const char16_t* from, qsizetype n)
    {
        if (n >= 8) {
            if (n > 16)
                std::memcpy(to, from, std::size_t(n) * sizeof(char16_t));
            else
                copyEnds<16>(to, from, n);
        } else if (n >= 4) {
            copyEnds<8>(to, from, n);
        } else if (n >= 2) {
            copyEnds<4>(to, from, n);
        } else {
            to[0] = from[0];
        }
    }

    void room(qsizetype n)
    {
        if (m_size + n > m_capacity) [[unlikely]]
            grow(std::max(m_size + n, 2 * m_capacity));
    }
    void grow(qsizetype capacity)
    {
        m_text.resize(capacity); // what lies behind m_size is not read
        m_data = reinterpret_cast<char16_t*>(m_text.data());
        m_capacity = capacity;
    }

    QString m_text;
    char16_t* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The blanks of a run that a separator takes as one blank each.
bool isRunBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v';
}

bool isWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

bool isSeparatorChar(char16_t c)
{
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u'"':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u'-':
    case u'/':
    case u';':
    case u'<':
    case u'=':
    case u'>':
        return true;
    default:
        return false;
    }
}

// Words of the formatter: runs of adjacent tokens that carry no separator character. Names,
// numbers, binds and the operators made of word characters (".", "..", "+", "||", "@", "%",
// ":") join a word; every other token stands alone as a separator.
inline bool isWordToken(const SqlToken& token, const char16_t* text)
{
    if (token.kind == SqlTokenKind::Identifier)
        return true;
    switch (token.kind) {
    case SqlTokenKind::Identifier:
    case SqlTokenKind::Number:
    case SqlTokenKind::Bind:
    case SqlTokenKind::Substitution:
        return true;
    case SqlTokenKind::Other:
        return !isWhite(text[token.start]);
    case SqlTokenKind::Operator: {
        const char16_t c = text[token.start];
        return c == u'.' || c == u'+' || c == u'|' || c == u'@' || c == u'%' ||
               (c == u':' && token.length == 1);
    }
    default:
        return false;
    }
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// A number that ends in "e" or "E" (1e, 1.5E, .5e, 1.e): a sign and digits behind it would make
// its exponent.
bool endsWithExponentMark(QStringView tail)
{
    qsizetype i = tail.size() - 1;
    if (i < 1 || (tail[i] != u'e' && tail[i] != u'E'))
        return false;
    --i;
    if (tail[i] == u'.')
        return i > 0 && isDigit(tail[i - 1].unicode());
    if (!isDigit(tail[i].unicode()))
        return false;
    while (i > 0 && isDigit(tail[i - 1].unicode()))
        --i;
    return i == 0 || !IsSqlIdentifierChar(tail[i - 1]);
}

// A SQL*Plus substitution (&name): a full stop behind it would end its name.
bool endsWithSubstitution(QStringView tail)
{
    qsizetype i = tail.size();
    while (i > 0 && IsSqlIdentifierChar(tail[i - 1]))
        --i;
    return i > 0 && i < tail.size() && tail[i - 1] == u'&';
}

// The ASCII characters that a token written right behind may run into (see wouldJoin): name
// characters and those that begin or end an operator, a literal or a comment. Behind any
// other ASCII character every token stays what it is.
constexpr std::array<bool, 128> makeJoinsAfter()
{
    std::array<bool, 128> joins{};
    for (int c = 0; c < 128; ++c)
        joins[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    for (const char c : std::string_view("_$#:&'\"-|*.<>!^~=/+("))
        joins[static_cast<unsigned char>(c)] = true;
    return joins;
}

constexpr std::array<bool, 128> kJoinsAfter = makeJoinsAfter();

// The ASCII characters that may run into the token before them (see wouldJoin): name
// characters and those that continue an operator, a literal or a comment.
constexpr std::array<bool, 128> makeJoinsBefore()
{
    std::array<bool, 128> joins{};
    for (int c = 0; c < 128; ++c)
        joins[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    for (const char c : std::string_view("_$#'\"-|*.<>&=)+"))
        joins[static_cast<unsigned char>(c)] = true;
    return joins;
}

constexpr std::array<bool, 128> kJoinsBefore = makeJoinsBefore();

// True when `next`, written right behind `tail` with nothing between, would not lex as the
// tokens they are now: two names would make one, "-" and "-" a comment, two literals one
// literal with a doubled quote, and so on.
Q_NEVER_INLINE bool wouldJoin(QStringView tail, QStringView next)
{
    if (tail.isEmpty() || next.isEmpty())
        return false;
    const char16_t a = tail.back().unicode();
    const char16_t b = next.front().unicode();
    if (isWhite(a) || isWhite(b))
        return false;
    if (unsigned((b | 0x20) - u'a') < 26u) // an ASCII letter runs only into a name, bind or substitution
        return a == u':' || a == u'&' || IsSqlIdentifierChar(QChar(a));
    if (IsSqlIdentifierChar(QChar(b)) && (IsSqlIdentifierChar(QChar(a)) || a == u':' || a == u'&'))
        return true; // names, numbers, binds, substitutions
    if (a == b && (a == u'\'' || a == u'"' || a == u'-' || a == u'|' || a == u'*' || a == u'.' || a == u'<' ||
                   a == u'>' || a == u'&'))
        return true;
    switch (b) {
    case u'=':
        return a == u'<' || a == u'>' || a == u'!' || a == u'^' || a == u'~' || a == u':';
    case u'>':
        return a == u'<' || a == u'=';
    case u'*':
        return a == u'/';
    case u'.':
        return isDigit(a) || endsWithSubstitution(tail); // 5. and &name.
    case u')':
        return a == u'+' && tail.size() >= 2 && tail[tail.size() - 2] == u'('; // (+)
    case u'+':
        if (a == u'(' && next.size() >= 2 && next[1] == u')')
            return true;
        return endsWithExponentMark(tail);
    case u'-':
        return endsWithExponentMark(tail);
    case u'\'': {
        // N'..', q'..', nq'..'
        qsizetype start = tail.size();
        while (start > 0 && IsSqlIdentifierChar(tail[start - 1]))
            --start;
        const QStringView word = tail.mid(start);
        return word.compare(u"n", Qt::CaseInsensitive) == 0 || word.compare(u"q", Qt::CaseInsensitive) == 0 ||
               word.compare(u"nq", Qt::CaseInsensitive) == 0;
    }
    default:
        break;
    }
    if (isDigit(b))
        return a == u'.'; // .5
    return false;
}

// The tokens of the text as the scan reaches them: read ahead on demand, those behind the scan
// dropped when the buffer is full. A large text costs one small buffer, reused, instead of a
// list of all its tokens in fresh memory.
class TokenWindow
{
public:
    explicit TokenWindow(QStringView text)
        : m_lexer(text, true)
        , m_buf(kCapacity)
        , m_tokens(m_buf.data())
    {
        rebase();
    }

    // Whether token `index` exists (it is read if need be).
    bool has(qsizetype index) { return index < m_end || readTo(index); }
    // A token that has() has answered for, and that the scan has not left behind.
    const SqlToken& operator[](qsizetype index) const
    {
        return *reinterpret_cast<const SqlToken*>(m_origin + std::uintptr_t(index) * sizeof(SqlToken));
    }

    // The index of the token that holds position `at` (the last token past the end); `from`
    // is a token at or before it.
    qsizetype indexAt(qsizetype at, qsizetype from)
    {
        // Mostly asked about a place just ahead of the scan: a few steps from there.
        for (int steps = 0; steps < 8 && has(from) && (*this)[from].start <= at; ++steps, ++from) {
            if (at < (*this)[from].end())
                return from;
        }
        while (m_end == m_base || m_tokens[m_end - m_base - 1].end() <= at) {
            if (!readMore())
                return m_end - 1;
        }
        const SqlToken* first = m_tokens;
        const auto it = std::upper_bound(first, first + (m_end - m_base), at,
                                         [](qsizetype pos, const SqlToken& t) { return pos < t.end(); });
        return m_base + (it - first);
    }

    // The scan stands in token `index`: nothing before it is asked for again.
    void keepFrom(qsizetype index) { m_keep = index; }

    // The last token of the text (the text is read to its end), or null for an empty text.
    const SqlToken* last()
    {
        while (readMore()) {
        }
        return m_any ? &m_tokens[m_end - m_base - 1] : nullptr;
    }

private:
    static constexpr std::size_t kCapacity = 16384;
    static constexpr qsizetype kBatch = 64; // tokens lexed in one go

    Q_NEVER_INLINE bool readTo(qsizetype index)
    {
        while (index >= m_end) {
            if (!readMore())
                return false;
        }
        return true;
    }

    // Reads the next tokens into the buffer: the tokens behind the scan make room for them, or
    // else the buffer grows.
    bool readMore()
    {
        if (m_done)
            return false;
        qsizetype count = m_end - m_base;
        if (count + kBatch > qsizetype(m_buf.size())) [[unlikely]] {
            if (m_keep > m_base) {
                const qsizetype drop = std::min(m_keep - m_base, count);
                std::copy(m_tokens + drop, m_tokens + count, m_tokens);
                m_base += drop;
                count -= drop;
            }
            if (count + kBatch > qsizetype(m_buf.size())) {
                m_buf.resize(m_buf.size() * 2);
                m_tokens = m_buf.data();
            }
            rebase();
        }
        const qsizetype read = m_lexer.read(m_tokens + count, kBatch);
        if (read == 0) {
            m_done = true;
            return false;
        }
        m_end += read;
        m_any = true;
        return true;
    }

    // Where token 0 would stand, as an address: a token is found from its index with one
    // multiply and add (the address itself is never used as a pointer).
    void rebase()
    {
        m_origin = reinterpret_cast<std::uintptr_t>(m_tokens) - std::uintptr_t(m_base) * sizeof(SqlToken);
    }

    SqlLexer m_lexer;
    std::vector<SqlToken> m_buf;
    SqlToken* m_tokens;   // m_buf's data
    qsizetype m_base = 0; // the index of m_buf's first token
    std::uintptr_t m_origin = 0;
    qsizetype m_end = 0; // ... and one past its last
    qsizetype m_keep = 0;
    bool m_any = false;
    bool m_done = false;
};

class Formatter
{
public:
    Formatter(const QString& text, const TqzFormatOption& options)
        : m_src(text)
        , m_text(reinterpret_cast<const char16_t*>(text.constData()))
        , m_opt(options)
        , m_tokens(text)
    {
        m_n = m_src.size();
        const qsizetype capacity = m_n + m_n / 2 + 64;
        m_out.reserve(capacity);
        adviseHugePages(m_out.data(), std::size_t(capacity) * sizeof(char16_t));
        m_pending.reserve(256);
        m_scratch.reserve(256);
    }

    QString run();

private:
    enum class Trailing { None, Line, Block };

    // The text from `from` up to `to` (both within it).
    QStringView sourceText(qsizetype from, qsizetype to) const
    {
        return QStringView(m_text + from, to - from);
    }
    char16_t at(qsizetype i) const { return i >= 0 && i < m_n ? m_text[i] : 0; }
    qsizetype tokenIndexAt(qsizetype i) const;
    bool commentStartsAt(qsizetype i) const;
    qsizetype commentEnd(qsizetype i) const;
    QStringView sepText() const;
    QStringView quotedText() const;
    QStringView literalText(QStringView text, SqlTokenKind kind) const;
    QStringView commentText(QStringView comment) const;
    void endAtOpenToken();
    bool sepIsComment() const
    {
        return m_sepKind == SqlTokenKind::LineComment || m_sepKind == SqlTokenKind::BlockComment ||
               m_sepKind == SqlTokenKind::Remark;
    }
    void setSeparator(qsizetype token, qsizetype at);
    void becomeBlank(qsizetype resume);
    bool loneSlashAt(qsizetype i) const { return at(i) == u'/' && slashLineAt(i); }
    bool slashLineAt(qsizetype i) const;
    bool sourceLineEndsAt(qsizetype i) const;
    QStringView nextToken(qsizetype from) const;
    Kw nextKeyword(qsizetype from) const;
    bool nextIsClauseWord();
    bool nextIsComma() const;
    bool commentStartsNextLine() const;

    // output
    void ensureBroken()
    {
        if (m_needBreak) [[unlikely]]
            breakAfterLineComment();
    }
    Q_NEVER_INLINE void breakAfterLineComment();
    void newline();
    Q_ALWAYS_INLINE void append(QStringView text);
    void append(QChar c);
    void appendSeparatorText();
    bool lineHoldsOnlySlash() const;
    Q_ALWAYS_INLINE static void put(TextBuffer& target, QStringView text);
    static void keepApart(TextBuffer& target, QStringView text);
    void appendBlanks(int count);
    void writeIndent();
    void writeIndentIfNeeded();
    void breakAndPrefix();
    Q_ALWAYS_INLINE void appendCased(TextBuffer& target, QStringView word, int trans) const;
    Q_ALWAYS_INLINE void appendWord(TextBuffer& target, QStringView word) const;
    void appendReserved(QStringView word) { appendCased(m_out, word, m_opt.ReserveTrans); }
    void appendCell(QStringView keyword);
    void flushPending();
    int prefix() const;
    bool outEndsWith(char16_t c) const { return m_out.endsWith(c); }

    // copying
    void copyComment();
    void appendComment(QStringView comment);
    Trailing copyTrailingComment();
    void afterLineComment();
    void commentInsteadOfSeparator();

    // steps
    Q_ALWAYS_INLINE void handle(QStringView word); // inline in the scan: called for every separator
    Q_ALWAYS_INLINE qsizetype repeatBlank(qsizetype from, qsizetype end);
    bool blankChangesNothing(qsizetype at) const;
    bool blockKeyword(Kw kw, QStringView word);
    bool statementKeyword(Kw kw, QStringView word);
    void caseBreak(Kw kw);
    void listItem(QStringView word);
    void setItem(QStringView word);
    void conditionItem(QStringView word, Kw kw);
    void listSeparator(bool alwaysInline);
    void addSeparatorToPending(bool conditionRules, QStringView word);
    Q_ALWAYS_INLINE void appendItemSeparator(QStringView word, bool conditionRules);
    // Only a ";" or a "/" separator ends a statement (a "/" read where a comment stood is never
    // alone on its line).
    bool endStatement() { return (m_sepChar == u';' || m_sepChar == u'/') && endStatementAtSeparator(); }
    Q_NEVER_INLINE bool endStatementAtSeparator();
    void noneWord(QStringView word);
    void noneSeparator();
    void keywordNewLine(Kw kw);
    void newClauseLine();
    void lowerLevel() { m_level = std::max(0, m_level - m_opt.Indent); }

    const QString& m_src;
    const char16_t* const m_text; // m_src's characters
    const TqzFormatOption m_opt;
    mutable TokenWindow m_tokens;
    qsizetype m_n = 0;
    qsizetype m_blankedSemicolon = -1; // a ";" already written behind END IF or END LOOP
    qsizetype m_index = 0;             // the token the scan stands in

    mutable qsizetype m_tokenQueried = -1; // the last look-ahead: from there
    mutable qsizetype m_tokenStart = -2;   // ... the next word stands here
    mutable qsizetype m_tokenEnd = -2;
    mutable Kw m_tokenKw = Kw::Other; // ... and is this keyword
    mutable bool m_tokenKwKnown = false;

    qsizetype m_sep = 0; // position of the separator being handled
    qsizetype m_sepLength = 0;
    qsizetype m_resume = 0; // where the scan goes on after it
    char16_t m_sepChar = 0; // its first character (a quote for literals, a blank for a tab)
    QChar m_sepCharText;
    SqlTokenKind m_sepKind = SqlTokenKind::Whitespace;

    TextBuffer m_out;
    TextBuffer m_pending;
    mutable TextBuffer m_scratch; // a literal, comment or clause keyword as written, reused

    Kind m_kind = Kind::None;
    Clause m_clause = Clause::SelectList;
    int m_level = 0;
    bool m_atLineStart = true;
    bool m_indentWritten = false;
    bool m_needBreak = false;  // a line comment was written and the line has not ended yet
    bool m_straySlash = false; // a "/" that stood within a line of the text begins this line
    bool m_inParen = false;
    bool m_listOpened = false;
    bool m_joinMark = false;
    bool m_between = false;
    bool m_byFollows = false;   // GROUP or ORDER was written with its BY
    bool m_byAllowed = false;   // ... and the word being handled comes right behind it
    bool m_intoFollows = false; // the same for INSERT and its INTO
    bool m_intoAllowed = false;

    bool m_firstBlock = true;
    bool m_declareOpen = false;
    bool m_exceptionSeen = false;
    bool m_firstWhen = true;
    bool m_forSeen = false;
    bool m_whileSeen = false;
    bool m_cursorSeen = false;
};

// ---------------------------------------------------------------------------------------------
// Looking at the source

// The index of the token that holds position i (the last token past the end).
qsizetype Formatter::tokenIndexAt(qsizetype i) const
{
    // Only places at or ahead of the scan are asked about: the tokens behind it are gone.
    Q_ASSERT(!m_tokens.has(m_index) || i >= m_tokens[m_index].start);
    return m_tokens.indexAt(i, m_index);
}

bool Formatter::commentStartsAt(qsizetype i) const
{
    if (i < 0 || i >= m_n || (m_text[i] != u'-' && m_text[i] != u'/'))
        return false;
    const SqlToken t = m_tokens[tokenIndexAt(i)];
    return t.start == i && (t.kind == SqlTokenKind::LineComment || t.kind == SqlTokenKind::BlockComment);
}

// One past the comment that starts at i: a line comment ends before its line break, a block
// comment after its "*/" (or at the end of the text).
qsizetype Formatter::commentEnd(qsizetype i) const
{
    return m_tokens[tokenIndexAt(i)].end();
}

// The separator token `token` (or, for whitespace, its one character at `at`).
void Formatter::setSeparator(qsizetype token, qsizetype at)
{
    const SqlToken t = m_tokens[token];
    m_sep = at;
    m_sepKind = t.kind;
    if (t.start == m_blankedSemicolon) {
        becomeBlank(at + 1);
        return;
    }
    if (t.kind == SqlTokenKind::Whitespace) {
        const char16_t c = m_text[at];
        m_sepChar = (c == u'\t' || c == u'\f' || c == u'\v') ? u' ' : c;
        m_sepLength = 1;
    } else if (t.kind == SqlTokenKind::String) {
        m_sepChar = u'\'';
        m_sepLength = t.length;
    } else if (t.kind == SqlTokenKind::QuotedIdentifier) {
        m_sepChar = u'"';
        m_sepLength = t.length;
    } else {
        // "(+)" is written like a word, not as a parenthesis
        m_sepLength = t.end() - at;
        m_sepChar = m_sepLength == 3 && m_text[at] == u'(' ? u'+' : m_text[at];
    }
    m_sepCharText = QChar(m_sepChar);
    m_resume = at + m_sepLength;
}

// What is left of the separator once a comment took its place: a blank before `resume`.
void Formatter::becomeBlank(qsizetype resume)
{
    m_resume = resume;
    m_sep = resume - 1;
    m_sepLength = 1;
    m_sepChar = u' ';
    m_sepCharText = QChar(u' ');
    m_sepKind = SqlTokenKind::Whitespace;
}

QStringView Formatter::sepText() const
{
    if (m_sepLength <= 1)
        return QStringView(&m_sepCharText, 1);
    return QStringView(m_src).mid(m_sep, m_sepLength);
}

// A literal or quoted name as it stands; the letters in front of a literal's quote take the
// case of other words.
QStringView Formatter::quotedText() const
{
    return literalText(QStringView(m_src).mid(m_sep, m_sepLength), m_sepKind);
}

QStringView Formatter::literalText(QStringView text, SqlTokenKind kind) const
{
    const QStringView prefix = kind == SqlTokenKind::String ? SqlStringPrefix(text) : QStringView();
    m_scratch.clear();
    appendCased(m_scratch, prefix, m_opt.ItemTrans);
    m_scratch.append(text.mid(prefix.size()));
    return m_scratch.view();
}

// Whether the "/" at i stands alone on its line, as SQL*Plus (and the lexer) take it: blanks
// may stand around it, and the first line of the text counts.
bool Formatter::slashLineAt(qsizetype i) const
{
    qsizetype before = i;
    while (before > 0 && isBlank(m_text[before - 1]))
        --before;
    if (before > 0 && m_text[before - 1] != u'\n' && m_text[before - 1] != u'\r')
        return false;
    qsizetype after = i + 1;
    while (after < m_n && isBlank(m_text[after]))
        ++after;
    return after >= m_n || m_text[after] == u'\r' || m_text[after] == u'\n';
}

bool Formatter::sourceLineEndsAt(qsizetype i) const
{
    while (i < m_n && (isBlank(m_text[i]) || i == m_blankedSemicolon))
        ++i;
    return i >= m_n || m_text[i] == u'\r' || m_text[i] == u'\n';
}

// The next word or separator from position `from` on, line breaks and blanks skipped.
QStringView Formatter::nextToken(qsizetype from) const
{
    // Remembered, so that a long run of blanks does not look at the same word again and again.
    if (from >= m_tokenQueried && from <= m_tokenStart && m_tokenStart >= 0)
        return sourceText(m_tokenStart, m_tokenEnd);
    m_tokenQueried = from;
    m_tokenKwKnown = false;
    qsizetype index = -1;
    if (from < m_n) {
        // Mostly asked right behind a separator of one token: at the start of the next token.
        const qsizetype next = m_index + 1;
        index = m_tokens.has(next) && m_tokens[next].start == from ? next : tokenIndexAt(from);
    }
    while (index >= 0 && m_tokens.has(index) &&
           (m_tokens[index].kind == SqlTokenKind::Whitespace || m_tokens[index].start == m_blankedSemicolon))
        ++index;
    if (index < 0 || !m_tokens.has(index)) {
        m_tokenStart = m_tokenEnd = m_n;
        return QStringView();
    }
    if (m_tokens[index].start < from) {
        // from stands inside this token (a separator being handled): the token itself
        m_tokenStart = from;
        m_tokenEnd = m_tokens[index].end();
        return sourceText(m_tokenStart, m_tokenEnd);
    }
    m_tokenStart = m_tokens[index].start;
    qsizetype last = index;
    if (isWordToken(m_tokens[index], m_text)) {
        while (m_tokens.has(last + 1) && isWordToken(m_tokens[last + 1], m_text))
            ++last;
    }
    m_tokenEnd = m_tokens[last].end();
    return sourceText(m_tokenStart, m_tokenEnd);
}

// The keyword of nextToken(from), looked up once for each look-ahead.
Kw Formatter::nextKeyword(qsizetype from) const
{
    const QStringView token = nextToken(from);
    if (!m_tokenKwKnown) {
        m_tokenKw = keywordOf(token);
        m_tokenKwKnown = true;
    }
    return m_tokenKw;
}

// Also forgets a pending join keyword when the answer is yes, so that in LEFT OUTER JOIN the
// JOIN starts a clause line of its own.
bool Formatter::nextIsClauseWord()
{
    const qsizetype from = m_sep + m_sepLength;
    bool clause = false;
    switch (nextKeyword(from)) {
    case Kw::Select:
    case Kw::From:
    case Kw::Where:
    case Kw::Group:
    case Kw::Order:
    case Kw::Having:
    case Kw::Right:
    case Kw::Left:
    case Kw::Inner:
    case Kw::Outer:
    case Kw::Join:
    case Kw::Insert:
    case Kw::Values:
    case Kw::Update:
    case Kw::Set:
    case Kw::Delete:
    case Kw::Union:
    case Kw::For:
        clause = true;
        break;
    case Kw::And:
    case Kw::Or:
        clause = m_opt.AndPos == 0 && m_opt.ItemReturn == 0;
        break;
    default:
        clause = m_clause == Clause::InsertColumns && nextToken(from).startsWith(u'(');
        break;
    }
    if (clause)
        m_joinMark = false;
    return clause;
}

bool Formatter::nextIsComma() const
{
    return nextToken(m_sep + m_sepLength).startsWith(u',');
}

bool Formatter::commentStartsNextLine() const
{
    qsizetype i = m_sep + 1;
    while (i < m_n && isBlank(m_text[i]))
        ++i;
    return commentStartsAt(i);
}

// ---------------------------------------------------------------------------------------------
// Writing

// Nothing may follow a line comment on its own line.
void Formatter::breakAfterLineComment()
{
    m_needBreak = false;
    newline();
    appendBlanks(m_level + prefix());
    m_indentWritten = true;
}

// A "/" that stood inside a line must not end up alone on one: SQL*Plus would run the command
// there (and take a REM line behind it as a remark).
bool Formatter::lineHoldsOnlySlash() const
{
    qsizetype i = m_out.size();
    while (i > 0 && m_out[i - 1] == u' ')
        --i;
    if (i == 0 || m_out[i - 1] != u'/')
        return false;
    --i;
    while (i > 0 && m_out[i - 1] == u' ')
        --i;
    return i == 0 || m_out[i - 1] == u'\n';
}

void Formatter::newline()
{
    if (std::exchange(m_straySlash, false) && lineHoldsOnlySlash()) {
        m_out.append(u' ');
        m_atLineStart = true;
        m_indentWritten = false;
        m_needBreak = false;
        return;
    }
    m_out.append(u"\r\n");
    m_atLineStart = true;
    m_indentWritten = false;
    m_needBreak = false;
}

Q_ALWAYS_INLINE void Formatter::append(QStringView text)
{
    if (text.isEmpty())
        return;
    ensureBroken();
    put(m_out, text);
    m_atLineStart = false;
}

Q_ALWAYS_INLINE void Formatter::append(QChar c)
{
    ensureBroken();
    if (isWhite(c.unicode()))
        m_out.append(c.unicode()); // nothing runs into a blank or a line break
    else
        put(m_out, QStringView(&c, 1));
    m_atLineStart = false;
}

void Formatter::appendSeparatorText()
{
    append(sepText());
    if (m_sepChar == u'/' && m_sepLength == 1 && !loneSlashAt(m_sep))
        m_straySlash = true;
}

#if !defined(__SSE2__)
// Four UTF-16 characters in one number: whether all are ASCII and none is "&".
bool plainAscii4(std::uint64_t chars)
{
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    if (chars & (0xFF80 * kLanes))
        return false;
    const std::uint64_t amp = chars ^ (u'&' * kLanes); // a lane of zero where "&" stood
    return ((amp - kLanes) & ~amp & (0x8000 * kLanes)) == 0;
}

// The same four ASCII characters with their letters turned to upper (or lower) case: a lane
// at or above the first letter and below the one after the last gets bit 5 flipped.
std::uint64_t otherCase4(std::uint64_t chars, bool upper)
{
    constexpr std::uint64_t kLanes = 0x0001000100010001ull;
    const std::uint64_t first = upper ? 'a' : 'A';
    const std::uint64_t atFirst = chars + (0x80 - first) * kLanes;       // bit 7 set from the first
    const std::uint64_t pastLast = chars + (0x80 - first - 26) * kLanes; // ... and past the last
    const std::uint64_t letters = (atFirst ^ pastLast) & (0x80 * kLanes);
    return chars ^ (letters >> 2);
}
#endif

#if defined(__SSE2__)
// Eight UTF-16 characters: false unless all are ASCII and none is "&"; else their letters
// are turned to upper (or lower) case.
template <bool kUpper> inline bool caseAscii8(__m128i& chars)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(chars, _mm_set1_epi16(short(0xFF80))), zero);
    const __m128i amp = _mm_cmpeq_epi16(chars, _mm_set1_epi16(u'&'));
    if (_mm_movemask_epi8(_mm_andnot_si128(amp, ascii)) != 0xFFFF)
        return false;
    const __m128i fromFirst = _mm_sub_epi16(chars, _mm_set1_epi16(kUpper ? u'a' : u'A'));
    const __m128i letter = _mm_cmpeq_epi16(_mm_subs_epu16(fromFirst, _mm_set1_epi16(25)), zero);
    chars = _mm_xor_si128(chars, _mm_and_si128(letter, _mm_set1_epi16(0x20)));
    return true;
}

// Copies and cases the word while it is plain ASCII without "&"; returns how far it got (n
// when all of it). Pieces overlap rather than run past the word: casing the same character
// twice gives the same.
template <bool kUpper> qsizetype caseAsciiWord(char16_t* to, const char16_t* from, qsizetype n)
{
    if (n >= 8) {
        qsizetype i = 0;
        for (; i + 8 <= n; i += 8) {
            __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            if (!caseAscii8<kUpper>(chars))
                return i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), chars);
        }
        if (i < n) {
            __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + n - 8));
            if (!caseAscii8<kUpper>(chars))
                return i;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + n - 8), chars);
        }
        return n;
    }
    if (n >= 4) {
        // The first four and the last four in one register.
        __m128i chars = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + n - 4)));
        if (!caseAscii8<kUpper>(chars))
            return 0;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), chars);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + n - 4), _mm_unpackhi_epi64(chars, chars));
        return n;
    }
    if (n >= 2) {
        // The first two and the last two.
        std::uint32_t head;
        std::uint32_t tail;
        std::memcpy(&head, from, sizeof head);
        std::memcpy(&tail, from + n - 2, sizeof tail);
        __m128i chars = _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(head)), _mm_cvtsi32_si128(int(tail)));
        if (!caseAscii8<kUpper>(chars))
            return 0;
        head = std::uint32_t(_mm_cvtsi128_si32(chars));
        tail = std::uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(chars, 4)));
        std::memcpy(to, &head, sizeof head);
        std::memcpy(to + n - 2, &tail, sizeof tail);
        return n;
    }
    return 0;
}
#endif

// Every token is written through here: where the layout would let it run into the token
// before it, a blank keeps them apart.
Q_ALWAYS_INLINE void Formatter::put(TextBuffer& target, QStringView text)
{
    keepApart(target, text);
    target.append(text);
}

Q_ALWAYS_INLINE void Formatter::keepApart(TextBuffer& target, QStringView text)
{
    if (target.isEmpty() || text.isEmpty())
        return;
    const char16_t a = target.back();
    const char16_t b = text.front().unicode();
    if ((a >= 128 || kJoinsAfter[a]) && (b >= 128 || kJoinsBefore[b]) && wouldJoin(target.view(), text))
        target.append(u' ');
}

void Formatter::appendBlanks(int count)
{
    m_out.appendBlanks(count);
}

void Formatter::writeIndent()
{
    ensureBroken();
    appendBlanks(m_level);
    m_indentWritten = true;
}

void Formatter::writeIndentIfNeeded()
{
    if (m_atLineStart && !m_indentWritten)
        writeIndent();
}

void Formatter::breakAndPrefix()
{
    newline();
    appendBlanks(m_level + prefix());
    m_atLineStart = false;
}

// The rest of a word from `i` on, in place: substitutions kept, other letters cased where the
// case change is one for one.
Q_NEVER_INLINE void caseRest(char16_t* data, qsizetype i, qsizetype n, bool upper)
{
    const char16_t changing = upper ? u'a' : u'A';
    for (; i < n; ++i) {
        const char16_t c = data[i];
        if (unsigned(c - changing) < 26u) {
            data[i] = c ^ 0x20; // the other case of an ASCII letter
        } else if (c < 0x80) {
            if (c == u'&') {
                while (i + 1 < n && (data[i + 1] == u'&' || IsSqlIdentifierChar(QChar(data[i + 1]))))
                    ++i;
            }
        } else if (QChar::isLetter(char32_t(c))) { // Ⓖ is no letter and keeps its case
            // Only where the upper case stays the same: the ohm sign's lower case is omega,
            // whose upper case is another character.
            const char32_t changed = upper ? QChar::toUpper(char32_t(c)) : QChar::toLower(char32_t(c));
            if (changed < 0x10000 && QChar::toUpper(changed) == QChar::toUpper(char32_t(c)))
                data[i] = static_cast<char16_t>(changed);
        }
    }
}

// One character for one: a case change never makes a word longer or shorter (no "SS" for
// "ß"), and the name of a SQL*Plus substitution (&name) stays as written.
Q_ALWAYS_INLINE void Formatter::appendCased(TextBuffer& target, QStringView word, int trans) const
{
    if (trans != 0 && trans != 1) {
        put(target, word);
        return;
    }
    keepApart(target, word);
    const bool upper = trans == 0;
    const char16_t changing = upper ? u'a' : u'A'; // the first ASCII letter that changes
    const qsizetype n = word.size();
    const char16_t* from = word.utf16();
    char16_t* data = target.extend(n);
    // Copied and cased in one go while the word is plain ASCII without a substitution: eight
    // or four characters at a time, then one by one.
#if defined(__SSE2__)
    qsizetype i = upper ? caseAsciiWord<true>(data, from, n) : caseAsciiWord<false>(data, from, n);
#else
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        std::uint64_t chars;
        std::memcpy(&chars, from + i, sizeof chars);
        if (!plainAscii4(chars))
            break;
        chars = otherCase4(chars, upper);
        std::memcpy(data + i, &chars, sizeof chars);
    }
    if (i + 4 > n && i < n && n >= 4) {
        // The last one to three: the last four, again from the word (casing is the same twice).
        std::uint64_t chars;
        std::memcpy(&chars, from + n - 4, sizeof chars);
        if (plainAscii4(chars)) {
            chars = otherCase4(chars, upper);
            std::memcpy(data + n - 4, &chars, sizeof chars);
            i = n;
        }
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = from[i];
        if (c >= 0x80 || c == u'&')
            break;
        data[i] = unsigned(c - changing) < 26u ? char16_t(c ^ 0x20) : c;
    }
    if (i < n) {
        std::copy(from + i, from + n, data + i);
        caseRest(data, i, n, upper);
    }
}

Q_ALWAYS_INLINE void Formatter::appendWord(TextBuffer& target, QStringView word) const
{
    // Only where reserved words and the others take different cases is the list asked.
    const bool same = m_opt.ReserveTrans == m_opt.ItemTrans;
    appendCased(target, word, same || IsReservedWord(word) ? m_opt.ReserveTrans : m_opt.ItemTrans);
}

// The keyword padded to six characters (in front or behind), then one blank. GROUP BY, ORDER BY
// and INSERT INTO are written from their fixed texts.
void Formatter::appendCell(QStringView keyword)
{
    TextBuffer& text = m_scratch;
    text.clear();
    appendCased(text, keyword, m_opt.ReserveTrans);
    const int fill = std::max<int>(0, 6 - static_cast<int>(text.size()));
    ensureBroken();
    if (m_opt.ReservePos == 0) {
        if (m_clause == Clause::GroupBy || m_clause == Clause::OrderBy)
            appendBlanks(1);
        else
            appendBlanks(fill);
        put(m_out, text.view());
    } else {
        put(m_out, text.view());
        appendBlanks(fill);
    }
    m_out.append(u' ');
    m_atLineStart = false;
    m_indentWritten = false;
}

void Formatter::flushPending()
{
    if (m_pending.isEmpty())
        return;
    append(m_pending.view());
    m_pending.clear(); // its room kept for the next item
}

int Formatter::prefix() const
{
    const int comma = m_opt.CommaPos == 1 ? 1 : 0;
    switch (m_clause) {
    case Clause::SelectList:
    case Clause::SetList:
    case Clause::TableList:
        return 6 + comma;
    case Clause::Where:
    case Clause::Having:
        return 6 + ((m_opt.AndPos == 1 || m_opt.CommaPos == 1) ? 1 : 0);
    case Clause::InsertColumns:
    case Clause::ValuesList:
        return 7 + comma;
    case Clause::GroupBy:
    case Clause::OrderBy:
        return 8 + comma + (m_opt.ReservePos == 0 ? 1 : 0);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Comments are copied as they stand.

// A comment keeps its text; only its line breaks become CR LF like every other one written.
QStringView Formatter::commentText(QStringView comment) const
{
    TextBuffer& text = m_scratch;
    text.clear();
    qsizetype from = 0;
    for (qsizetype i = 0; i < comment.size(); ++i) {
        if (comment[i] == u'\n' && (i == 0 || comment[i - 1] != u'\r')) {
            text.append(comment.sliced(from, i - from));
            text.append(u'\r');
            from = i;
        }
    }
    text.append(comment.sliced(from));
    return text.view();
}

void Formatter::appendComment(QStringView comment)
{
    append(commentText(comment));
}

// A literal, quoted name or comment left open runs to the end of the text: whatever the layout
// wrote behind it (a line break, an indentation) would become part of it.
void Formatter::endAtOpenToken()
{
    const SqlToken* open = m_tokens.last();
    if (!open || !open->unterminated)
        return;
    const SqlToken last = *open;
    const QStringView source = QStringView(m_src).mid(last.start, last.length);
    const QStringView written =
        last.kind == SqlTokenKind::BlockComment ? commentText(source) : literalText(source, last.kind);
    const qsizetype at = m_out.view().lastIndexOf(written);
    if (at < 0)
        return;
    for (qsizetype i = at + written.size(); i < m_out.size(); ++i) {
        if (!isWhite(m_out[i]))
            return;
    }
    m_out.truncate(at + written.size());
}

void Formatter::copyComment()
{
    const qsizetype end = commentEnd(m_sep);
    appendComment(QStringView(m_src).mid(m_sep, end - m_sep));
    m_resume = end;
}

// A comment that follows on the same line (after blanks) is copied behind what was just
// written; a line comment takes its line break with it.
Formatter::Trailing Formatter::copyTrailingComment()
{
    qsizetype i = m_sep;
    if (!sepIsComment()) {
        // Only a blank, a comma or a closing parenthesis may stand between (a quote or a line
        // break ends the search).
        if (m_sepChar != u' ' && m_sepChar != u',' && m_sepChar != u')')
            return Trailing::None;
        i = m_resume;
    }
    while (i < m_n && isBlank(m_text[i]))
        ++i;
    if (!commentStartsAt(i))
        return Trailing::None;
    if (!outEndsWith(u' ') && !m_atLineStart)
        append(u' ');
    const qsizetype end = commentEnd(i);
    appendComment(QStringView(m_src).mid(i, end - i));
    const bool block = m_tokens[tokenIndexAt(i)].kind == SqlTokenKind::BlockComment;
    qsizetype next = end;
    if (!block) {
        if (at(next) == u'\r')
            ++next;
        if (at(next) == u'\n')
            ++next;
    }
    // The comment took the place of the separator: what is left of it is a blank, and
    // look-aheads start behind the comment.
    becomeBlank(next);
    return block ? Trailing::Block : Trailing::Line;
}

// A comment where a separator follows a word: the pending text, a blank, the comment; a line
// comment also takes its line break, and the next line is begun as after any line comment.
void Formatter::commentInsteadOfSeparator()
{
    flushPending();
    if (!m_atLineStart && !outEndsWith(u' '))
        append(u' ');
    const bool line = m_sepKind != SqlTokenKind::BlockComment;
    copyComment();
    if (line) {
        qsizetype next = m_resume;
        if (at(next) == u'\r')
            ++next;
        if (at(next) == u'\n')
            ++next;
        becomeBlank(next);
        afterLineComment();
    }
}

// The line after a line comment starts with the indentation and the continuation prefix,
// unless the next word starts a line of its own anyway or nothing follows.
void Formatter::afterLineComment()
{
    if (nextToken(m_sep + m_sepLength).isEmpty() || nextIsClauseWord() ||
        (m_opt.CommaPos == 0 && m_opt.ItemReturn == 0 && nextIsComma())) {
        m_needBreak = true;
        return;
    }
    newline();
    appendBlanks(m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
    m_atLineStart = true;
    m_indentWritten = true;
}

// ---------------------------------------------------------------------------------------------
// The scan

QString Formatter::run()
{
    qsizetype wordStart = 0;
    qsizetype pos = 0;
    qsizetype& index = m_index;
    while (pos < m_n) {
        while (m_tokens.has(index) && m_tokens[index].end() <= pos)
            ++index;
        if (m_tokens[index].start == pos && isWordToken(m_tokens[index], m_text)) {
            // A word grows token by token, up to the token that follows it (where pos stands).
            do {
                pos = m_tokens[index].end();
                ++index;
            } while (m_tokens.has(index) && isWordToken(m_tokens[index], m_text));
            if (pos >= m_n)
                break;
        }
        m_tokens.keepFrom(index);
        const SqlToken token = m_tokens[index];
        if (pos == wordStart && token.kind == SqlTokenKind::Whitespace && blankChangesNothing(pos)) {
            while (pos < token.end() && isRunBlank(m_text[pos]))
                ++pos;
            wordStart = pos;
            continue;
        }
        if (pos == wordStart && token.kind == SqlTokenKind::Whitespace && m_kind == Kind::None) {
            // White space outside a statement, as noneSeparator() takes it: a line break ends the
            // line, blanks are kept behind a word.
            const char16_t c = m_text[pos];
            if (c == u'\n') {
                newline();
                wordStart = ++pos;
                continue;
            }
            if (isRunBlank(c)) {
                if (!m_atLineStart && !m_out.isEmpty())
                    append(QChar(u' '));
                wordStart = pos = repeatBlank(pos + 1, token.end());
                continue;
            }
        }
        setSeparator(index, pos);
        const bool blank = m_sepKind == SqlTokenKind::Whitespace && m_sepChar == u' ';
        handle(sourceText(wordStart, pos));
        if (blank && m_resume == pos + 1)
            pos = repeatBlank(pos + 1, token.end());
        else
            pos = std::max(m_resume, pos + 1);
        wordStart = pos;
    }
    if (wordStart < m_n) {
        // The last word goes through the same steps, as if a carriage return followed it.
        m_sep = m_n;
        m_resume = m_n;
        m_sepLength = 1;
        m_sepChar = u'\r';
        m_sepCharText = QChar(u'\r');
        m_sepKind = SqlTokenKind::Whitespace;
        handle(QStringView(m_src).mid(wordStart, m_n - wordStart));
    }
    flushPending();
    endAtOpenToken();
    return m_out.take();
}

// Whether a blank at `at` with no word before it, and the blanks that follow it, would change
// nothing: within a statement a blank behind a blank or a comma is not written again, and SET
// and condition items note blanks only between words.
bool Formatter::blankChangesNothing(qsizetype at) const
{
    if (m_kind == Kind::None || !isRunBlank(m_text[at]))
        return false;
    switch (m_clause) {
    case Clause::SetList:
    case Clause::Where:
    case Clause::Having:
        return true;
    default:
        return m_out.endsWith(u' ') || m_out.endsWith(u',');
    }
}

// The blanks that follow a blank, up to `end`, as handle() takes them one by one: within a
// statement the first of them decides and the others change nothing; outside one each is
// written, unless the line has only begun. Returns where the blanks end.
Q_ALWAYS_INLINE qsizetype Formatter::repeatBlank(qsizetype from, qsizetype end)
{
    qsizetype i = from;
    while (i < end && isRunBlank(m_text[i]))
        ++i;
    if (i > from && m_kind == Kind::None && !m_atLineStart && !m_out.isEmpty()) {
        ensureBroken();
        m_out.appendBlanks(i - from);
        m_atLineStart = false;
    }
    return i;
}

Q_ALWAYS_INLINE void Formatter::handle(QStringView word)
{
    // A word seen by the last look-ahead was looked up then.
    Kw kw = Kw::Other;
    if (!word.isEmpty()) {
        const bool seen = m_tokenKwKnown && word.utf16() == m_text + m_tokenStart &&
                          word.size() == m_tokenEnd - m_tokenStart;
        kw = seen ? m_tokenKw : keywordOf(word);
    }
    if (!word.isEmpty()) {
        m_byAllowed = std::exchange(m_byFollows, false);
        m_intoAllowed = std::exchange(m_intoFollows, false);
    }
    bool consumed = false;
    if (kw != Kw::Other) {
        if (m_kind == Kind::None)
            consumed = blockKeyword(kw, word);
        if (!consumed)
            consumed = statementKeyword(kw, word);
    }
    const QStringView rest = consumed ? QStringView() : word;

    if (m_kind == Kind::None) {
        noneWord(rest);
        noneSeparator();
        return;
    }
    if (!rest.isEmpty() && (kw == Kw::When || kw == Kw::Else || kw == Kw::End))
        caseBreak(kw);
    switch (m_clause) {
    case Clause::SetList:
        setItem(rest);
        break;
    case Clause::Where:
    case Clause::Having:
        conditionItem(rest, consumed ? Kw::Other : kw);
        break;
    default:
        listItem(rest);
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Statement and clause keywords

void Formatter::keywordNewLine(Kw kw)
{
    if (kw == Kw::Select && m_out.isEmpty())
        return;
    if (!m_atLineStart)
        newline();
    if ((kw == Kw::Select || kw == Kw::Insert) && m_indentWritten)
        return;
    writeIndent();
}

void Formatter::newClauseLine()
{
    newline();
    writeIndent();
}

bool Formatter::statementKeyword(Kw kw, QStringView word)
{
    const bool select = m_kind == Kind::Select;
    switch (kw) {
    case Kw::Select:
        flushPending();
        m_kind = Kind::Select;
        m_clause = Clause::SelectList;
        keywordNewLine(kw);
        appendCell(word);
        m_inParen = false;
        return true;
    case Kw::From:
        if (!select && m_kind != Kind::Delete)
            return false;
        flushPending();
        m_clause = Clause::TableList;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Where:
        flushPending();
        m_clause = Clause::Where;
        newClauseLine();
        appendCell(word);
        m_between = false;
        return true;
    case Kw::And:
        m_clause = Clause::Where;
        return false;
    case Kw::Or:
        if (select || m_kind == Kind::Update || m_kind == Kind::Delete)
            m_clause = Clause::Where;
        return false;
    case Kw::Group:
    case Kw::Order:
        // The cell carries the BY; without a BY behind (ORDER SIBLINGS BY) the word is left be.
        if (!select || nextKeyword(m_sep) != Kw::By)
            return false;
        m_byFollows = true;
        flushPending();
        m_clause = kw == Kw::Group ? Clause::GroupBy : Clause::OrderBy;
        newClauseLine();
        appendCell(kw == Kw::Group ? u"GROUP BY" : u"ORDER BY");
        return true;
    case Kw::By:
        // Only the BY right behind GROUP or ORDER is part of the cell (not PARTITION BY).
        return (select || m_kind == Kind::Update) && m_byAllowed &&
               (m_clause == Clause::GroupBy || m_clause == Clause::OrderBy);
    case Kw::Having:
        if (!select)
            return false;
        flushPending();
        m_clause = Clause::Having;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Left:
    case Kw::Right:
    case Kw::Inner:
    case Kw::Outer:
        if (!select)
            return false;
        flushPending();
        if (m_joinMark) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
        } else {
            newClauseLine();
            appendCell(word);
        }
        m_joinMark = true;
        return true;
    case Kw::Join:
        if (!select)
            return false;
        flushPending();
        if (m_joinMark) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
            append(u' ');
        } else {
            newClauseLine();
            appendCell(word);
        }
        m_joinMark = false;
        return true;
    case Kw::On:
        if (!m_joinMark)
            return false;
        flushPending();
        m_clause = Clause::Where;
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::Insert:
        if (nextKeyword(m_sep) != Kw::Into)
            return false;
        flushPending();
        m_kind = Kind::Insert;
        m_clause = Clause::InsertColumns;
        keywordNewLine(kw);
        appendCell(u"INSERT INTO");
        m_listOpened = false;
        m_intoFollows = true;
        return true;
    case Kw::Into:
        // Only the INTO of INSERT INTO, which the cell carries (not RETURNING ... INTO).
        return m_kind == Kind::Insert && m_intoAllowed;
    case Kw::Values:
        if (m_kind != Kind::Insert)
            return false;
        flushPending();
        m_clause = Clause::ValuesList;
        keywordNewLine(kw);
        appendCell(word);
        m_listOpened = false;
        return true;
    case Kw::Update: {
        QStringView out = m_out.view();
        while (!out.isEmpty() && isWhite(out.back().unicode()))
            out.chop(1);
        if (out.endsWith(u"FOR", Qt::CaseInsensitive))
            return false; // FOR UPDATE
        flushPending();
        m_kind = Kind::Update;
        m_clause = Clause::TableList;
        keywordNewLine(kw);
        appendCell(word);
        return true;
    }
    case Kw::Set:
        if (m_kind != Kind::Update)
            return false;
        flushPending();
        m_clause = Clause::SetList;
        keywordNewLine(kw);
        appendCell(word);
        m_pending.clear(); // its room kept for the next item
        return true;
    case Kw::Delete:
        flushPending();
        m_kind = Kind::Delete;
        m_clause = Clause::TableList;
        keywordNewLine(kw);
        appendCell(word);
        return true;
    case Kw::Union:
        m_kind = Kind::Select;
        m_clause = Clause::SelectList;
        flushPending();
        newClauseLine();
        appendCell(word);
        return true;
    case Kw::For:
        if (!select && m_kind != Kind::Update)
            return false;
        flushPending();
        keywordNewLine(kw);
        appendCell(word);
        return true;
    default:
        return false;
    }
}

// WHEN, ELSE and END of a CASE inside a statement start a line of their own.
void Formatter::caseBreak(Kw kw)
{
    const int indent = kw == Kw::End ? 0 : m_opt.Indent;
    if (m_clause == Clause::SetList || m_clause == Clause::Where || m_clause == Clause::Having) {
        m_pending.append(u"\r\n");
        m_pending.appendBlanks(m_level + indent + (m_kind == Kind::Update ? 1 : 0) + prefix());
        return;
    }
    newline();
    appendBlanks(m_level + indent + 1 + prefix());
    m_atLineStart = false;
}

// ---------------------------------------------------------------------------------------------
// Items of the list clauses

void Formatter::listSeparator(bool alwaysInline)
{
    if (alwaysInline || m_opt.ItemReturn == 1) {
        append(u", ");
        return;
    }
    if (m_opt.CommaPos == 1) {
        append(u',');
        const Trailing trailing = copyTrailingComment();
        if (trailing == Trailing::Line)
            afterLineComment();
        else if (trailing == Trailing::Block || !commentStartsNextLine())
            breakAndPrefix();
        return;
    }
    breakAndPrefix();
    append(u',');
    if (copyTrailingComment() == Trailing::Line)
        afterLineComment();
}

bool Formatter::endStatementAtSeparator()
{
    if (m_sepChar == u';') {
        flushPending();
        append(u';');
        m_kind = Kind::None;
        m_atLineStart = false;
        m_indentWritten = false;
        m_cursorSeen = false;
        return true;
    }
    if (loneSlashAt(m_sep)) {
        flushPending();
        while (!m_out.isEmpty() && isWhite(m_out.back()))
            m_out.chop(1);
        newline();
        m_out.append(u'/');
        m_atLineStart = false;
        m_kind = Kind::None;
        return true;
    }
    return false;
}

void Formatter::listItem(QStringView word)
{
    const char16_t sep = m_sepChar;
    if (outEndsWith(u')') && (!word.isEmpty() || isWhite(sep)))
        append(u' ');
    if (!word.isEmpty()) {
        ensureBroken();
        appendWord(m_out, word);
        m_atLineStart = false;
    }
    if (endStatement())
        return;
    if (sepIsComment()) {
        commentInsteadOfSeparator();
        return;
    }
    const bool list = m_clause == Clause::InsertColumns || m_clause == Clause::ValuesList;
    switch (sep) {
    case u',':
        listSeparator(m_inParen && !(list && !m_listOpened));
        break;
    case u'(':
        if (m_clause == Clause::InsertColumns) {
            if (!m_atLineStart)
                newline();
            appendBlanks(m_level + 7);
        }
        append(u'(');
        break;
    case u')':
        append(u')');
        if (m_clause == Clause::InsertColumns) {
            const Trailing trailing = copyTrailingComment();
            if (trailing == Trailing::Line)
                m_needBreak = true;
            else if (!sourceLineEndsAt(m_resume))
                newline();
        }
        break;
    case u' ':
        if (!outEndsWith(u' ') && !outEndsWith(u',') &&
            ((!nextIsClauseWord() && !nextIsComma()) || m_inParen))
            append(u' ');
        break;
    case u'\n':
        if (commentStartsNextLine() && !m_atLineStart) {
            newline();
            appendBlanks(m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
            m_atLineStart = true;
            m_indentWritten = true;
        } else if (!outEndsWith(u' ') && !outEndsWith(u',') && !nextIsComma() && !nextIsClauseWord()) {
            append(u' ');
        }
        break;
    case u'\r':
        break;
    case u'\'':
    case u'"':
        append(quotedText());
        break;
    default:
        appendSeparatorText();
        break;
    }
    // parentheses marks
    if (sep == u'(') {
        if (list && !m_listOpened)
            m_listOpened = true;
        else
            m_inParen = true;
    } else if (sep == u')') {
        m_inParen = false;
    }
}

// ---------------------------------------------------------------------------------------------
// SET, WHERE and HAVING collect one assignment or condition before it is written.

void Formatter::addSeparatorToPending(bool conditionRules, QStringView word)
{
    const char16_t sep = m_sepChar;
    const char16_t last = m_pending.isEmpty() ? 0 : m_pending.back();
    bool blank = !m_pending.isEmpty() && last != u' ';
    if (sep == u'(' || sep == u')')
        blank = false;
    if (conditionRules && (last == u'(' || last == u'-' || last == u'/' || last == u'<' || last == u'>'))
        blank = false;
    // A quote that is attached to a word (owner."Name") stays attached, and so does an outer-join
    // mark.
    if ((sep == u'\'' || sep == u'"') && !word.isEmpty())
        blank = false;
    if (m_sepLength == 3 && sep == u'+')
        blank = false;
    if (blank)
        m_pending.append(u' ');
    if (sep == u'\'' || sep == u'"')
        put(m_pending, quotedText());
    else
        put(m_pending, sepText());
}

// The separator after a SET or condition item: kept in the pending item (a line break only when a
// comment starts the next line); a literal stays in the item, so what follows it is spaced as
// after a word.
Q_ALWAYS_INLINE void Formatter::appendItemSeparator(QStringView word, bool conditionRules)
{
    const char16_t sep = m_sepChar;
    switch (sep) {
    case u' ':
    case u'\r':
        break;
    case u'\n':
        if (commentStartsNextLine()) {
            m_pending.append(u"\r\n");
            m_pending.appendBlanks(m_level + (m_opt.CommaPos == 1 ? 0 : 1) + prefix());
        }
        break;
    default:
        addSeparatorToPending(conditionRules, word);
        break;
    }
    if (sep == u'(')
        m_inParen = true;
    else if (sep == u')')
        m_inParen = false;
}

void Formatter::setItem(QStringView word)
{
    if (!word.isEmpty()) {
        const char16_t last = m_pending.isEmpty() ? 0 : m_pending.back();
        if (!m_pending.isEmpty() && last != u' ' && last != u'(' && last != u'-' && last != u'/' &&
            last != u'<' && last != u'>')
            m_pending.append(u' ');
        appendWord(m_pending, word);
    }
    if (endStatement())
        return;
    if (sepIsComment()) {
        commentInsteadOfSeparator();
        return;
    }
    if (m_sepChar == u',') {
        flushPending();
        listSeparator(m_inParen);
        return;
    }
    appendItemSeparator(word, false);
}

void Formatter::conditionItem(QStringView word, Kw kw)
{
    if ((kw == Kw::And || kw == Kw::Or) && !(kw == Kw::And && m_between)) {
        flushPending();
        if (m_inParen) {
            if (!outEndsWith(u' '))
                append(u' ');
            appendReserved(word);
            append(u' ');
        } else if (m_opt.ItemReturn == 1) {
            append(u' ');
            appendReserved(word);
            append(u' ');
        } else if (m_opt.AndPos == 1) {
            append(u' ');
            appendReserved(word);
            const Trailing trailing = copyTrailingComment();
            if (trailing == Trailing::Line)
                afterLineComment();
            else if (trailing == Trailing::Block || !commentStartsNextLine())
                breakAndPrefix();
        } else {
            // A comment behind the word stays behind it (on the word's new line), so that the
            // text keeps its order.
            newline();
            writeIndent();
            appendCell(word);
            if (copyTrailingComment() == Trailing::Line)
                afterLineComment();
        }
        word = QStringView();
    } else if (kw == Kw::And) {
        m_between = false;
        if (!m_pending.isEmpty() && !m_pending.endsWith(u'(') && !m_pending.endsWith(u')') &&
            !m_pending.endsWith(u';') && !m_inParen)
            m_pending.append(u' ');
        appendWord(m_pending, word);
    } else if (kw == Kw::Between) {
        m_between = true;
        if (!m_pending.endsWith(u'('))
            m_pending.append(u' ');
        appendWord(m_pending, word);
    } else if (!word.isEmpty()) {
        if (!m_pending.isEmpty() && !m_pending.endsWith(u'(') && !m_pending.endsWith(u')') &&
            !m_pending.endsWith(u' '))
            m_pending.append(u' ');
        appendWord(m_pending, word);
    }
    if (endStatement())
        return;
    if (sepIsComment()) {
        commentInsteadOfSeparator();
        return;
    }
    appendItemSeparator(word, true);
}

// ---------------------------------------------------------------------------------------------
// PL/SQL blocks and any other text outside statements

bool Formatter::blockKeyword(Kw kw, QStringView word)
{
    switch (kw) {
    case Kw::Create:
        if (!m_atLineStart)
            newline();
        m_level = 0;
        m_firstBlock = true;
        m_firstWhen = true;
        m_exceptionSeen = m_forSeen = m_whileSeen = m_cursorSeen = false;
        m_declareOpen = false;
        return false;
    case Kw::Declare:
        if (!m_atLineStart)
            newline();
        if (!m_firstBlock) {
            writeIndentIfNeeded();
            m_level += m_opt.Indent;
        }
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_declareOpen = true;
        return true;
    case Kw::Is:
        if (m_level != 0)
            return false;
        if (m_cursorSeen) {
            m_cursorSeen = false;
            writeIndentIfNeeded();
            return false;
        }
        [[fallthrough]];
    case Kw::Begin: {
        if (!m_atLineStart)
            newline();
        const bool firstBlock = m_firstBlock;
        if (firstBlock) {
            m_level = 0;
            if (kw == Kw::Begin)
                m_firstBlock = false;
        } else if (m_declareOpen) {
            lowerLevel();
        }
        if (!firstBlock)
            writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_level += m_opt.Indent;
        m_declareOpen = false;
        return true;
    }
    case Kw::Exception:
        m_exceptionSeen = true;
        m_firstWhen = true;
        if (!m_atLineStart)
            newline();
        lowerLevel();
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (!sourceLineEndsAt(m_sep))
            newline();
        m_level += m_opt.Indent;
        return true;
    case Kw::End: {
        if (!m_atLineStart)
            newline();
        lowerLevel();
        if (m_exceptionSeen && !m_firstWhen) {
            const Kw next = nextKeyword(m_sep);
            if (next != Kw::If && next != Kw::Loop)
                lowerLevel();
        }
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        return true;
    }
    case Kw::If:
    case Kw::Loop: {
        QStringView out = m_out.view();
        while (!out.isEmpty() && isWhite(out.back().unicode()))
            out.chop(1);
        const bool afterEnd = out.endsWith(u"END", Qt::CaseInsensitive) &&
                              (out.size() == 3 || isWhite(out[out.size() - 4].unicode()) ||
                               isSeparatorChar(out[out.size() - 4].unicode()));
        if (afterEnd) {
            appendReserved(word);
            qsizetype i = m_sep;
            while (i < m_n && isBlank(m_text[i]))
                ++i;
            if (at(i) == u';') {
                // The semicolon is written here; where it stands in the text, it counts as a blank.
                append(u';');
                m_blankedSemicolon = i;
                m_tokenQueried = m_tokenStart = m_tokenEnd = -2; // the words behind changed
                m_tokenKwKnown = false;
                if (i == m_sep)
                    becomeBlank(i + 1);
            }
            // No line break before a word REM: at the start of a line behind the semicolon it
            // would become a SQL*Plus remark.
            const QStringView next = nextToken(m_sep);
            if (!sourceLineEndsAt(m_sep) && next.compare(u"REM", Qt::CaseInsensitive) != 0 &&
                next.compare(u"REMARK", Qt::CaseInsensitive) != 0)
                newline();
            return true;
        }
        if (kw == Kw::If || !(m_forSeen || m_whileSeen)) {
            if (!m_atLineStart)
                newline();
            writeIndentIfNeeded();
            if (kw == Kw::If)
                return false;
        }
        // LOOP of a FOR or WHILE, or a plain LOOP
        m_forSeen = m_whileSeen = false;
        writeIndentIfNeeded();
        m_level += m_opt.Indent;
        if (sourceLineEndsAt(m_sep))
            return false;
        appendReserved(word);
        newline();
        writeIndent();
        return true;
    }
    case Kw::Else:
    case Kw::Elsif:
        if (!m_atLineStart)
            newline();
        lowerLevel();
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        if (kw == Kw::Else) {
            if (!sourceLineEndsAt(m_sep))
                newline();
            m_level += m_opt.Indent;
        }
        return true;
    case Kw::Then:
        writeIndentIfNeeded();
        appendReserved(word);
        m_atLineStart = false;
        m_level += m_opt.Indent;
        if (!sourceLineEndsAt(m_sep))
            newline();
        return true;
    case Kw::For:
        m_forSeen = true;
        return false;
    case Kw::While:
        m_whileSeen = true;
        return false;
    case Kw::Cursor:
        m_cursorSeen = true;
        return false;
    case Kw::When:
        if (m_exceptionSeen) {
            if (m_firstWhen)
                m_firstWhen = false;
            else
                lowerLevel();
        }
        return false;
    default:
        return false;
    }
}

void Formatter::noneWord(QStringView word)
{
    if (word.isEmpty())
        return;
    writeIndentIfNeeded();
    ensureBroken();
    appendWord(m_out, word);
    m_atLineStart = false;
}

void Formatter::noneSeparator()
{
    const char16_t sep = m_sepChar;
    if (sepIsComment()) {
        writeIndentIfNeeded();
        copyComment();
        return;
    }
    switch (sep) {
    case u'\r':
        if (at(m_sep + 1) != u'\n') {
            ensureBroken();
            m_out.append(u'\r'); // a carriage return of its own is kept
        }
        break;
    case u'\n':
        newline();
        break;
    case u' ':
        if (!m_atLineStart && !m_out.isEmpty())
            append(u' ');
        break;
    case u'\'':
    case u'"':
        writeIndentIfNeeded();
        append(quotedText());
        break;
    default:
        if (!loneSlashAt(m_sep))
            writeIndentIfNeeded();
        appendSeparatorText();
        break;
    }
    if (sep == u'(') {
        if ((m_clause == Clause::InsertColumns || m_clause == Clause::ValuesList) && !m_listOpened)
            m_listOpened = true;
        else
            m_inParen = true;
    } else if (sep == u')') {
        m_inParen = false;
    }
}

} // namespace

QString FormatSQL(const QString& text, const TqzFormatOption& options)
{
    if (text.isEmpty())
        return QString();
    Formatter formatter(text, options);
    return formatter.run();
}
