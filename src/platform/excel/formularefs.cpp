#include "platform/excel/formularefs.h"

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c.unicode() > 0x7F;
}

} // namespace

namespace FormulaRefs {

QString quotedSheet(const QString& sheet)
{
    bool plain = !sheet.isEmpty() && !sheet.front().isDigit();
    for (const QChar c : sheet)
        plain = plain && (c.isLetterOrNumber() || c == u'_') && c.unicode() < 0x80;
    if (plain)
        return sheet;
    QString quoted = sheet;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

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
                if (formula[end] == u'"' && !(end + 1 < formula.size() && formula[end + 1] == u'"'))
                    break;
                end += formula[end] == u'"' ? 2 : 1;
            }
            out += formula.mid(i, end + 1 - i);
            i = end + 1;
            continue;
        }
        if (c == u'\'') {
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
