#include "sqltext/format/formatter.h"

namespace sqlformat {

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

void Formatter::appendSeparatorText()
{
    append(sepText());
    if (m_sepChar == u'/' && m_sepLength == 1 && !loneSlashAt(m_sep))
        m_straySlash = true;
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

} // namespace sqlformat
