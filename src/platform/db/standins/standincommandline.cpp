/*
 * Turns KEYWORD=value arguments into items and hands them one by one to the caller's `take`
 * callback, in the order they are met. The grammar given to the constructor picks one of two
 * routes: Item, which treats an argument as one plain item, or SingleValue and then Pieces, which
 * know lists and quoted parts. A parameter file is read at the spot where it is named, by
 * SplitFile or Pieces to match the route, so its items arrive before the arguments that follow it.
 * Repeated keywords are not merged or refused here; that is left to `take`. Errors leave as
 * EStandInParams, so items taken before the bad one have already been delivered.
 */
#include "platform/db/standins/standincommandline.h"

#include <QFile>

namespace {

// Ends a bare piece of a value.
bool EndsBare(QChar c)
{
    // A backslash is not in the set, since it ends a bare piece just when a quote follows it;
    // readValue tests that pair itself.
    return c.isSpace() || c == u',' || c == u'(' || c == u')' || c == u'"' || c == u'=';
}

bool IsParFile(const QString& keyword)
{
    return keyword.compare(QLatin1String("PARFILE"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString StandInShown(const QString& text)
{
    // Keeps an error message short when the offending text is a long value.
    return text.size() > 40 ? text.left(40) : text;
}

QString TStandInValue::text() const
{
    // The quote marks were dropped when the pieces were cut, so `scott.\"Emp\"` comes back as
    // scott.Emp.
    QString all;
    for (const Piece& p : pieces)
        all += p.text;
    return all;
}

QStringList TStandInValue::nameParts() const
{
    // Starts with one empty part so that a piece can be joined to the part before it. With
    // `scott.\"My.Tab\"` the bare piece "scott." gives SCOTT and an empty part, and the paired
    // piece fills the latter whole, dot and case kept: SCOTT, My.Tab. An empty value gives one
    // empty part.
    QStringList parts{QString()};
    for (const Piece& p : pieces) {
        if (p.paired) {
            parts.last() += p.text;
            continue;
        }
        const QStringList split = p.text.split(QLatin1Char('.'));
        for (qsizetype i = 0; i < split.size(); ++i) {
            if (i > 0)
                parts << QString();
            // A plainly quoted piece keeps its case but is still cut at its dots; just a paired
            // piece is exempt from both.
            parts.last() += p.quoted ? split[i] : split[i].toUpper();
        }
    }
    return parts;
}

bool TStandInValue::splitAtColon(TStandInValue& before, TStandInValue& after) const
{
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        // A colon between paired quotes is part of a name and does not split; one in a plainly
        // quoted piece does.
        const qsizetype colon = p.paired ? -1 : p.text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        before.pieces = pieces.mid(0, i);
        after.pieces = pieces.mid(i + 1);
        // No empty piece is made when the colon stands at the edge of its piece, so a side with
        // nothing on it has no pieces at all. For `a:b` the sides are a and b, and both keep the
        // quoted flag of the piece that was cut.
        if (colon > 0)
            before.pieces << Piece{p.text.left(colon), p.quoted, false};
        if (colon + 1 < p.text.size())
            after.pieces.prepend(Piece{p.text.mid(colon + 1), p.quoted, false});
        return true;
    }
    // Without a colon, `before` and `after` are left as the caller passed them.
    return false;
}

TStandInCommandLine::TStandInCommandLine(TStandInGrammar grammar)
    : m_grammar(std::move(grammar))
{
}

void TStandInCommandLine::Fail(const QString& line) const
{
    // Does not return, and callers rely on that: they go on to use positions and sizes that the
    // failed check has just ruled out.
    throw EStandInParams(line + m_grammar.trailer);
}

QStringList TStandInCommandLine::ListValues(const QString& value)
{
    // One outer pair of parentheses is removed, so "(a, b)" gives a and b. An empty text gives one
    // empty value, not an empty list.
    QString list = value;
    if (list.startsWith(QLatin1Char('(')) && list.endsWith(QLatin1Char(')')))
        list = list.mid(1, list.size() - 2);
    QStringList values = list.split(QLatin1Char(','));
    for (QString& v : values)
        v = v.trimmed();
    return values;
}

void TStandInCommandLine::Parse(const QStringList& arguments, const Take& take)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Taken here because on the pieces route a word without "=" is otherwise an error. The
        // text is stored as it stands.
        if (m_grammar.positionalFirst && i == 0 && !argument.isEmpty() &&
            !argument.contains(QLatin1Char('=')) && m_grammar.positional > 0) {
            m_positional << argument;
            continue;
        }
        if (!m_grammar.pieces)
            Item(argument, false, take);
        else if (!SingleValue(argument, take))
            Pieces(argument, false, take);
    }
}

void TStandInCommandLine::Item(const QString& text, bool fromFile, const Take& take)
{
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        if (m_positional.size() >= m_grammar.positional)
            Fail(m_grammar.extraArgument.arg(text));
        m_positional << text;
        return;
    }
    TStandInItem item;
    item.keyword = text.left(equals).trimmed();
    item.value = text.mid(equals + 1).trimmed();
    item.fromFile = fromFile;
    bool quoted = false;
    // The size check keeps a lone quote character from counting as both the opening and the
    // closing one.
    if (item.value.size() >= 2 && m_grammar.quotes.contains(item.value.front()) &&
        item.value.back() == item.value.front()) {
        item.value = item.value.mid(1, item.value.size() - 2);
        quoted = true;
    }
    if (m_grammar.parFile && IsParFile(item.keyword)) {
        ReadParFile(item.value, take);
        return;
    }
    item.values = {TStandInValue{{{item.value, quoted, false}}}};
    take(item);
}

// One argument is one value, blanks and all (a path under "Program Files"), unless it is
// written as a list or quoted.
bool TStandInCommandLine::SingleValue(const QString& argument, const Take& take)
{
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    const QString value = equals < 0 ? QString() : argument.mid(equals + 1);
    // False means nothing was taken, so the caller can parse the same argument again with Pieces,
    // which also reports a missing keyword.
    if (equals <= 0 || value.isEmpty() || value.contains(QLatin1Char('(')) ||
        value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
        return false;
    TStandInItem item;
    item.keyword = argument.left(equals).trimmed();
    // Compared in upper case, so the grammar's keywords must be in upper case. PARFILE has to be
    // among them too, as this check comes before the one for parameter files.
    if (!m_grammar.keywords.contains(item.keyword.toUpper()))
        Fail(QStringLiteral("LRM-00101: unknown parameter name '%1'")
                 .arg(StandInShown(argument.left(equals))));
    if (m_grammar.parFile && IsParFile(item.keyword)) {
        ReadParFile(value, take);
        return true;
    }
    item.value = value;
    item.values = {TStandInValue{{{value, false, false}}}};
    take(item);
    return true;
}

void TStandInCommandLine::Pieces(const QString& text, bool fromFile, const Take& take)
{
    qsizetype pos = 0;
    const qsizetype size = text.size();
    const auto skipBlanks = [&] {
        while (pos < size) {
            if (text[pos].isSpace()) {
                // Within a file a "#" found where blanks are skipped starts a comment up to the
                // line's end. Inside a bare value it is an ordinary character, as readValue does
                // not come through here.
                ++pos;
            } else if (fromFile && text[pos] == u'#') {
                while (pos < size && text[pos] != u'\n')
                    ++pos;
            } else {
                break;
            }
        }
    };
    const auto syntaxError = [&](const QString& at, const QString& keyword) {
        Fail(
            QStringLiteral("LRM-00116: syntax error at '%1' following '%2='").arg(StandInShown(at), keyword));
    };
    // One value: quoted and bare pieces up to a blank, "," or ")".
    const auto readValue = [&](const QString& keyword) {
        TStandInValue value;
        while (pos < size) {
            const QChar c = text[pos];
            // Tested before the bare branch, which stops at this pair without moving; otherwise
            // the loop would never advance. The mark is two characters long, hence the steps of 2.
            if (c == u'\\' && pos + 1 < size && text[pos + 1] == u'"') {
                const qsizetype end = text.indexOf(QStringLiteral("\\\""), pos + 2);
                if (end < 0)
                    syntaxError(text.mid(pos), keyword);
                value.pieces << TStandInValue::Piece{text.mid(pos + 2, end - pos - 2), true, true};
                pos = end + 2;
            } else if (c == u'"') {
                const qsizetype end = text.indexOf(QLatin1Char('"'), pos + 1);
                if (end < 0)
                    syntaxError(text.mid(pos), keyword);
                value.pieces << TStandInValue::Piece{text.mid(pos + 1, end - pos - 1), true, false};
                pos = end + 1;
            } else if (EndsBare(c)) {
                break;
            } else {
                const qsizetype start = pos;
                while (pos < size && !EndsBare(text[pos]) &&
                       !(text[pos] == u'\\' && pos + 1 < size && text[pos + 1] == u'"'))
                    ++pos;
                value.pieces << TStandInValue::Piece{text.mid(start, pos - start), false, false};
            }
        }
        // Nothing was read, as in `A=` at the end or `A=1, 2`, where the blank after the comma
        // stops the value at once. An empty quoted value passes, because it still adds a piece.
        if (value.pieces.isEmpty())
            syntaxError(text.mid(pos, 1), keyword);
        return value;
    };

    while (true) {
        skipBlanks();
        if (pos >= size)
            return;
        const qsizetype start = pos;
        while (pos < size && !text[pos].isSpace() && text[pos] != u'=' && text[pos] != u'(' &&
               text[pos] != u')' && text[pos] != u',')
            ++pos;
        const QString word = text.mid(start, pos - start);
        skipBlanks();
        // Blanks before the "=" were skipped, so `A = 1` is accepted. An empty word means the text
        // stands at a delimiter, and that one character is shown instead.
        if (word.isEmpty() || pos >= size || text[pos] != u'=')
            Fail(QStringLiteral("LRM-00108: invalid positional parameter value '%1'")
                     .arg(StandInShown(word.isEmpty() ? text.mid(start, 1) : word)));
        const QString keyword = word.toUpper();
        if (!m_grammar.keywords.contains(keyword))
            Fail(QStringLiteral("LRM-00101: unknown parameter name '%1'").arg(StandInShown(word)));
        ++pos;
        skipBlanks();
        TStandInItem item;
        item.keyword = word;
        item.fromFile = fromFile;
        if (pos < size && text[pos] == u'(') {
            ++pos;
            while (true) {
                // Inside parentheses blanks and commas both separate values and extra commas are
                // ignored, so `(a b,,c)` gives three values.
                skipBlanks();
                if (pos >= size)
                    Fail(QStringLiteral("LRM-00116: syntax error at 'end of file' following '%1='")
                             .arg(keyword));
                if (text[pos] == u')') {
                    ++pos;
                    break;
                }
                if (text[pos] == u',') {
                    ++pos;
                    continue;
                }
                item.values << readValue(keyword);
            }
        } else {
            item.values << readValue(keyword);
            while (pos < size && text[pos] == u',') {
                ++pos;
                item.values << readValue(keyword);
            }
        }
        if (item.values.size() > 1 && !m_grammar.lists.contains(keyword))
            Fail(QStringLiteral("LRM-00112: multiple values not allowed for parameter '%1'")
                     .arg(keyword.toLower()));
        if (m_grammar.parFile && IsParFile(keyword)) {
            ReadParFile(item.values.first().text(), take);
            continue;
        }
        // For a list, `value` holds the last entry: `T=(a,b)` gives b, while `values` has both.
        // Empty parentheses leave it empty.
        if (!item.values.isEmpty())
            item.value = item.values.last().text();
        take(item);
    }
}

void TStandInCommandLine::ReadParFile(const QString& path, const Take& take)
{
    // Stops files that name each other, or themselves, from recursing without end. With a depth of
    // 1, a file named on the command line is read but one named inside it is refused.
    if (m_depth >= m_grammar.parFileDepth)
        Fail(m_grammar.tooDeep.arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("LRM-00109: could not open parameter file '%1'").arg(path));
    const QByteArray bytes = file.readAll();
    const QString text = m_grammar.decode ? m_grammar.decode(bytes) : QString::fromUtf8(bytes);
    ++m_depth;
    try {
        if (m_grammar.pieces)
            Pieces(text, true, take);
        else
            SplitFile(text, take);
    } catch (const EStandInParams& e) {
        // The depth must go back down on this path as well, or a caller that catches the error
        // would find the limit partly used up. With nested files, the innermost adds its line
        // first.
        --m_depth;
        if (m_grammar.fileError.isEmpty())
            throw;
        throw EStandInParams(e.lines() + m_grammar.fileError.arg(path));
    }
    --m_depth;
}

// Items apart by blanks, commas or line breaks; blanks around "=" belong to the item, and a
// quoted part of it may hold any of them.
void TStandInCommandLine::SplitFile(const QString& text, const Take& take)
{
    qsizetype pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && (text.at(pos).isSpace() || text.at(pos) == QLatin1Char(',')))
            ++pos;
        if (pos >= text.size())
            break;
        const qsizetype start = pos;
        // A null character means that no quote is open; otherwise it holds the mark that must
        // close it, and the other kinds of quote are plain text.
        QChar quote;
        while (pos < text.size()) {
            const QChar c = text.at(pos);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (m_grammar.quotes.contains(c)) {
                quote = c;
            } else if (c.isSpace() || c == QLatin1Char(',')) {
                // Looks past the blanks for an "=", but not past a line break. `A =1` and `A= 1`
                // stay whole, as does a value on the line after its "=", while an "=" at the start
                // of a new line does not join the word above.
                qsizetype next = pos;
                while (next < text.size() && text.at(next).isSpace() && text.at(next) != QLatin1Char('\n'))
                    ++next;
                const bool aroundEqual = (next < text.size() && text.at(next) == QLatin1Char('=')) ||
                                         text.mid(start, pos - start).trimmed().endsWith(QLatin1Char('='));
                // A comma ends the item even right after "=", so `A=,B=2` gives A an empty value.
                if (!aroundEqual || c == QLatin1Char(','))
                    break;
            }
            ++pos;
        }
        if (!quote.isNull())
            Fail(QStringLiteral("LRM-00111: no closing quote for value '%1'")
                     .arg(text.mid(start, pos - start)));
        // The quotes are still in the text here; Item removes them when they enclose the whole
        // value.
        Item(text.mid(start, pos - start), true, take);
    }
}
