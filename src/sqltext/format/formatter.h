#pragma once

// The SQL formatter: one pass over the text that writes each word with the layout its place in
// the statement asks for. Its steps are split over the formatter*.cpp files by what they handle.

#include "sqltext/format/formattercase.h"
#include "sqltext/format/formattext.h"
#include "sqltext/qzformat.h"
#include "sqltext/qzreserve.h"

namespace sqlformat {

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
} // namespace sqlformat
