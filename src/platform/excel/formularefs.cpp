/*
 * Rewrites references inside formula text without a full parser. Each of the two rewriters scans
 * from left to right, copies what it passes to a new string and changes only the pieces it
 * recognises: replaceSheet the sheet name before a "!", moveReferences the rows and columns of
 * cell references. Both step over a string literal as one piece, so text that merely looks like a
 * reference survives. For a move, parsePart takes a reference apart, movePart shifts its numbers
 * and partText writes it back.
 */
#include "platform/excel/formularefs.h"

#include "platform/excel/excelvalue.h"

#include <optional>

namespace {

// Everything above ASCII counts, so a Japanese sheet name, or one with surrogate pairs, stays one
// word.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c.unicode() > 0x7F;
}

} // namespace

namespace FormulaRefs {

QString quotedSheet(const QString& sheet)
{
    // An empty name, a leading digit ("2024") or a letter outside ASCII leads to quotes.
    bool plain = !sheet.isEmpty() && !sheet.front().isDigit();
    for (const QChar c : sheet)
        plain = plain && (c.isLetterOrNumber() || c == u'_') && c.unicode() < 0x80;
    if (plain)
        return sheet;
    QString quoted = sheet;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

// Only the name is swapped; the "!" after it is copied by the next turn of the loop. With sheet
// "My sheet" and replacement "Data", "'My sheet'!A1" becomes "Data!A1".
QString replaceSheet(const QString& formula, const QString& sheet, const QString& replacement)
{
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula[i];
        if (c == u'"') {
            // A string literal, with "" for a quote inside it.
            qsizetype end = i + 1;
            while (end < formula.size()) {
                // A doubled quote is stepped over as a pair, so only a single one ends the
                // literal. Without a closing quote `end` reaches the end of the text and the rest
                // is copied.
                if (formula[end] == u'"' && !(end + 1 < formula.size() && formula[end + 1] == u'"'))
                    break;
                end += formula[end] == u'"' ? 2 : 1;
            }
            out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (c == u'\'') {
            // Collects the name with its doubled quotes undone, so 'It''s' compares equal to It's.
            // When it does not match, the original slice is copied with its doubling intact.
            QString name;
            qsizetype end = i + 1;
            while (end < formula.size()) {
                if (formula[end] == u'\'') {
                    if (end + 1 < formula.size() && formula[end + 1] == u'\'') {
                        name += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                name += formula[end++];
            }
            const bool isReference = end + 1 < formula.size() && formula[end + 1] == u'!';
            if (isReference && name.compare(sheet, Qt::CaseInsensitive) == 0)
                out += replacement;
            else
                out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        // Whole words are compared, so sheet "Data" is not found inside "MyData!A1".
        if (isNameChar(c) && (i == 0 || !isNameChar(formula[i - 1]))) {
            qsizetype end = i;
            while (end < formula.size() && isNameChar(formula[end]))
                ++end;
            const QString word = formula.mid(i, end - i);
            const bool isReference = end < formula.size() && formula[end] == u'!';
            out += isReference && word.compare(sheet, Qt::CaseInsensitive) == 0 ? replacement : word;
            i = end;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

} // namespace FormulaRefs

namespace {

bool isWordChar(QChar c)
{
    // With "$" in the word, "$B$3" reaches parsePart in one piece.
    return isNameChar(c) || c == u'$';
}

// One part of a reference: a column ("$B"), a row ("3") or a cell ("B$3").
struct RefPart
{
    int column = 0; // 0: none
    int row = 0;    // 0: none
    bool absoluteColumn = false;
    bool absoluteRow = false;
};

// Reads an optional "$", up to three capital letters, another "$" and digits. The word must be
// used up completely; anything else is taken for a name and gives nullopt.
std::optional<RefPart> parsePart(QStringView word)
{
    RefPart part;
    qsizetype i = 0;
    if (i < word.size() && word[i] == u'$') {
        part.absoluteColumn = true;
        ++i;
    }
    const qsizetype letters = i;
    while (i < word.size() && word[i] >= u'A' && word[i] <= u'Z') {
        // Letters count in base 26 from A = 1: "AB" is 1 * 26 + 2 = 28.
        part.column = part.column * 26 + (word[i].unicode() - u'A' + 1);
        if (i - letters >= 3)
            return std::nullopt;
        ++i;
    }
    if (i == letters) {
        // A row alone: its "$" was read as the column's.
        part.absoluteRow = part.absoluteColumn;
        part.absoluteColumn = false;
    } else if (i < word.size() && word[i] == u'$') {
        part.absoluteRow = true;
        ++i;
    }
    const qsizetype digits = i;
    while (i < word.size() && word[i].isDigit() && word[i].unicode() < 0x80) {
        part.row = part.row * 10 + (word[i].unicode() - u'0');
        // Tested at each digit, so a long run of digits is refused before `row` can overflow.
        if (part.row > ExcelMaxRow)
            return std::nullopt;
        ++i;
    }
    // Refuses leftover characters, a bare "$" and a column beyond the sheet.
    if (i != word.size() || (part.column == 0 && digits == i) || part.column > ExcelMaxColumn)
        return std::nullopt;
    if (digits == i && part.absoluteRow)
        return std::nullopt; // "B$"
    // Row 0 must fail here: since 0 means "no row", "B0" would otherwise pass as the column B.
    if (digits != i && part.row == 0)
        return std::nullopt;
    return part;
}

// Moves the part; false when it leaves the sheet.
bool movePart(RefPart& part, int rows, int columns)
{
    // Noted before the shift, because 0 stands for "none". "B1" moved up by one gets row 0, which
    // must count as off the sheet and not as a part without a row.
    const bool hasRow = part.row != 0;
    const bool hasColumn = part.column != 0;
    if (hasRow && !part.absoluteRow)
        part.row += rows;
    if (hasColumn && !part.absoluteColumn)
        part.column += columns;
    return (!hasRow || (part.row >= 1 && part.row <= ExcelMaxRow)) &&
           (!hasColumn || (part.column >= 1 && part.column <= ExcelMaxColumn));
}

QString partText(const RefPart& part)
{
    QString text;
    if (part.column)
        text += (part.absoluteColumn ? QStringLiteral("$") : QString()) + ExcelCells::columnName(part.column);
    if (part.row)
        text += (part.absoluteRow ? QStringLiteral("$") : QString()) + QString::number(part.row);
    return text;
}

// The word that starts at `i`: the characters a name or a reference is made of.
qsizetype wordEnd(const QString& formula, qsizetype i)
{
    while (i < formula.size() && isWordChar(formula[i]))
        ++i;
    return i;
}

} // namespace

// Sheet prefixes are copied as words of their own, so the reference behind them moves like one
// without a prefix. Moved 1 down and 2 right, "=A1+$B$2" becomes "=C2+$B$2".
QString FormulaRefs::moveReferences(const QString& formula, int rows, int columns)
{
    QString out;
    qsizetype i = 0;
    while (i < formula.size()) {
        const QChar c = formula[i];
        if (c == u'"' || c == u'\'' || c == u'[') {
            // String literals, quoted sheet names and bracketed parts (structured references,
            // other workbooks) are no references of their own.
            const QChar close = c == u'[' ? u']' : c;
            qsizetype end = i + 1;
            // Brackets nest, as in "Table1[[#Headers],[Qty]]", so the piece ends only when the
            // depth is back to 0. For quotes the depth stays 1.
            int depth = 1;
            while (end < formula.size()) {
                if (c == u'[' && formula[end] == u'[') {
                    ++depth;
                } else if (formula[end] == close) {
                    // A doubled quote belongs to the text, but "]]" closes two brackets, hence the
                    // exception for "[".
                    if (c != u'[' && end + 1 < formula.size() && formula[end + 1] == close) {
                        end += 2;
                        continue;
                    }
                    if (--depth == 0)
                        break;
                }
                ++end;
            }
            out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (!isWordChar(c) || (i > 0 && isWordChar(formula[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        const qsizetype end = wordEnd(formula, i);
        const QStringView word = QStringView(formula).mid(i, end - i);
        const QChar after = end < formula.size() ? formula[end] : QChar();
        // A word before "(" is a function and one before "!" a sheet. Without this test "LOG10("
        // would be moved as the cell in column LOG, row 10.
        auto first = after == u'(' || after == u'!' ? std::nullopt : parsePart(word);
        if (!first) {
            out += word;
            i = end;
            continue;
        }
        // A range "B3:C4", "B:D" or "3:5" moves as one: when a part leaves the sheet, the
        // whole range becomes "#REF!".
        std::optional<RefPart> second;
        qsizetype next = end;
        if (after == u':' && end + 1 < formula.size() && isWordChar(formula[end + 1])) {
            const qsizetype secondEnd = wordEnd(formula, end + 1);
            const QChar afterSecond = secondEnd < formula.size() ? formula[secondEnd] : QChar();
            if (afterSecond != u'(' && afterSecond != u'!')
                second = parsePart(QStringView(formula).mid(end + 1, secondEnd - end - 1));
            // Both ends must have the same shape. If they differ, or the second word is a function
            // or sheet, `next` stays at `end`: the first part is judged alone and the rest is left
            // to later turns.
            const bool sameKind = second && (second->row != 0) == (first->row != 0) &&
                                  (second->column != 0) == (first->column != 0);
            if (sameKind)
                next = secondEnd;
            else
                second.reset();
        }
        // A lone row number is a number, a lone column a name: only cells stand alone.
        if (!second && (first->row == 0 || first->column == 0)) {
            out += word;
            i = end;
            continue;
        }
        bool inside = movePart(*first, rows, columns);
        if (second)
            inside = movePart(*second, rows, columns) && inside;
        // A sheet prefix is already in `out` by now, so a lost "Sheet2!A1" ends as "Sheet2!#REF!".
        if (!inside)
            out += QStringLiteral("#REF!");
        else
            out += second ? partText(*first) + u':' + partText(*second) : partText(*first);
        i = next;
    }
    return out;
}
