/*
 * Lays out the words and separators of a SQL statement. handle() offers a keyword to
 * statementKeyword() first, which may start a clause by setting m_kind and m_clause and writing
 * the word as a cell. What it does not consume goes to setItem(), conditionItem() or listItem(),
 * chosen by m_clause. List items go straight to m_out, while SET, WHERE and HAVING text gathers in
 * m_pending until flushPending(). That flush has to come before anything that belongs behind the
 * pending text is written to m_out.
 */
#include "sqltext/format/formatter.h"

namespace sqlformat {

// Statement and clause keywords

void Formatter::keywordNewLine(Kw kw)
{
    // A SELECT that opens the output needs neither a line break nor an indentation before its
    // cell.
    if (kw == Kw::Select && m_out.isEmpty())
        return;
    if (!m_atLineStart)
        newline();
    // newline() clears m_indentWritten, so this holds only where the line was already begun and
    // indented. SELECT and INSERT then continue on that indentation instead of adding a second
    // one.
    if ((kw == Kw::Select || kw == Kw::Insert) && m_indentWritten)
        return;
    writeIndent();
}

// Unlike keywordNewLine(), this calls newline() even when the output already stands at a line
// start.
void Formatter::newClauseLine()
{
    newline();
    writeIndent();
}

// True means the word is written, or was part of a cell written earlier, and handle() passes an
// empty word on. False leaves the word to the item methods, even where the clause was changed
// here.
bool Formatter::statementKeyword(Kw kw, QStringView word)
{
    const bool select = m_kind == Kind::Select;
    switch (kw) {
    case Kw::Select:
        // The last condition or assignment may still be waiting in m_pending; written after the
        // cell, it would end up behind the SELECT.
        flushPending();
        m_kind = Kind::Select;
        m_clause = Clause::SelectList;
        keywordNewLine(kw);
        appendCell(word);
        // The parenthesis before a subquery leaves m_inParen set, which would keep all commas of
        // the new select list on one line.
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
        // A BETWEEN that never met its AND would otherwise claim the first AND of this clause.
        m_between = false;
        return true;
    case Kw::And:
        // Changed before handle() picks the item method, so the AND reaches conditionItem() even
        // from a list clause. The word itself is written there, hence false.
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
        // handle() moves this flag into m_byAllowed at the next word and drops it at the one
        // after, so just one word can be taken as the BY already written.
        m_byFollows = true;
        flushPending();
        // Set before appendCell(), which looks at m_clause: with ReservePos 0 these two get one
        // leading blank instead of being filled up to six characters.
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
        // In LEFT OUTER JOIN, LEFT starts the line as a cell and sets the mark, OUTER and JOIN are
        // added to that line, and JOIN clears the mark so that the next join starts a new line.
        if (m_joinMark) {
            // The blank can be missing here, because listItem() leaves it out before a clause
            // word.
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
        // The next parenthesis is then taken as the opening of the column list, not as one inside
        // an expression.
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
        // listItem() may already have ended the line behind the column list; keywordNewLine() then
        // adds no empty line.
        keywordNewLine(kw);
        appendCell(word);
        m_listOpened = false;
        return true;
    case Kw::Update: {
        QStringView out = m_out.view();
        // Only the view is shortened, not the output. With ReservePos other than 0, a FOR cell
        // ends in three fill blanks and a separating one, which would hide the word from the test
        // below.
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
        // With the select list as clause, a word such as ALL behind UNION goes through listItem()
        // and stays on this line.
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
    // WHEN and ELSE stand Indent columns to the right of END.
    const int indent = kw == Kw::End ? 0 : m_opt.Indent;
    // The start of the CASE may still be in m_pending, so the break has to go there too; in m_out
    // it would come before that text. With level 0, Indent 2 and prefix 6, a WHEN in a SELECT's
    // WHERE gets 8 blanks.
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
    // Both comma positions put the items in one column. In a select list at level 0, a comma at
    // the line end is followed by 7 blanks on the next line; a leading comma stands behind 6
    // blanks, so its item also starts after 7 characters.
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
    // With the kind back at None, handle() sends what follows to noneWord() and noneSeparator()
    // until a keyword starts another statement.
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
        // Removes line breaks and indentation already written, so that no empty line or leading
        // blank is left before the slash.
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
    // Kept because copyTrailingComment() can turn the current separator into a blank, while the
    // parenthesis marks at the end need the character that stood here.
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
            // The parenthesis stands behind 7 blanks, so the first column name starts after 8
            // characters. That matches prefix(), which gives 8 blanks, or 7 before a leading
            // comma.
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
        // No blank is written before a clause word, which begins its own line, or before a comma.
        // Inside parentheses it is kept, as the text runs on in one line.
        if (!outEndsWith(u' ') && !outEndsWith(u',') &&
            ((!nextIsClauseWord() && !nextIsComma()) || m_inParen))
            append(u' ');
        break;
    case u'\n':
        // A source line break survives only before a comment that has a line to itself; elsewhere
        // it becomes at most one blank.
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
        // In VALUES (a, f(b, c)) the first parenthesis only opens the list, so the comma behind a
        // may break the line. The second sets m_inParen, which keeps the comma between b and c
        // inline.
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
    // The length of 3 tells the outer-join mark from a plain plus sign, which does get its blank.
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
    // Source blanks are not noted, since the next word or separator adds its own where one is
    // needed. blankChangesNothing() relies on this when run() skips blanks in these clauses.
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
    // While set, commas and AND or OR stay inline, so (a = 1 AND b = 2) is not broken up.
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
        // listSeparator() writes to m_out directly, so the assignment has to be there before its
        // comma.
        flushPending();
        listSeparator(m_inParen);
        return;
    }
    appendItemSeparator(word, false);
}

void Formatter::conditionItem(QStringView word, Kw kw)
{
    // In a BETWEEN 1 AND 2 AND b = 3 the first AND belongs to the range: it joins the pending text
    // and clears m_between. The second therefore ends the condition and may break the line.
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
        // The word is already in m_out; emptied, it cannot count as a word to which a following
        // quote is attached.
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

} // namespace sqlformat
