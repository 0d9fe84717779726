#pragma once

// What the formatter writes with: its keywords, an output buffer, the tokens of the text as the
// scan reaches them, and the rule that keeps written tokens from running into each other.

#include "sqltext/keywordtable.h"
#include "sqltext/lexer/sqllexer.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace sqlformat {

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

inline constexpr KeywordEntry kKeywords[] = {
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

inline constexpr KeywordIndex kKeywordIndex(kKeywords);

Q_ALWAYS_INLINE Kw keywordOf(QStringView word)
{
    const KeywordEntry* entry = kKeywordIndex.find(word);
    return entry ? entry->kw : Kw::Other;
}

// A large buffer written once from front to back asks for huge pages: the first touch of its
// fresh memory then costs one page fault per 2 MB rather than one per 4 KB.
void adviseHugePages(void* data, std::size_t bytes);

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

inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The blanks of a run that a separator takes as one blank each.
inline bool isRunBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\f' || c == u'\v';
}

inline bool isWhite(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

inline bool isSeparatorChar(char16_t c)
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

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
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

inline constexpr std::array<bool, 128> kJoinsAfter = makeJoinsAfter();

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

inline constexpr std::array<bool, 128> kJoinsBefore = makeJoinsBefore();

// True when `next`, written right behind `tail` with nothing between, would not lex as the
// tokens they are now: two names would make one, "-" and "-" a comment, two literals one
// literal with a doubled quote, and so on.
bool wouldJoin(QStringView tail, QStringView next);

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
} // namespace sqlformat
