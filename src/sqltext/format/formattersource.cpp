#include "sqltext/format/formatter.h"

namespace sqlformat {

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

} // namespace sqlformat
