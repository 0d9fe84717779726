#include "sqltext/format/formatter.h"

namespace sqlformat {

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

} // namespace sqlformat
