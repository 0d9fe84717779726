#include "sqltext/format/formatter.h"

namespace sqlformat {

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

} // namespace sqlformat
