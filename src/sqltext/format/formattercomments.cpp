#include "sqltext/format/formatter.h"

namespace sqlformat {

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

} // namespace sqlformat
