/*
 * Tests sheet names against Excel's rules and builds names that pass. problemWith returns a
 * message for the first rule broken, check throws that message, and usable repairs a name and then
 * asks problemWith until nothing is left to object to.
 */
#include "platform/excel/sheetname.h"

#include "platform/excel/excelerror.h"

namespace SheetNames {

QString problemWith(const QString& name, const QStringList& others)
{
    if (name.isEmpty())
        return QStringLiteral("シート名を空にすることはできません。");
    if (name.size() > MaxLength)
        return QStringLiteral("シート名「%1」は %2 文字を超えています。").arg(name).arg(MaxLength);
    for (const QChar c : name) {
        if (QStringView(u":\\/?*[]").contains(c))
            return QStringLiteral("シート名「%1」に使用できない文字「%2」が含まれています。"
                                  "（: \\ / ? * [ ] は使用できません）")
                .arg(name, c);
    }
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("シート名「%1」の先頭と末尾に ' は使用できません。").arg(name);
    if (name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("シート名「%1」は Excel の予約語のため使用できません。").arg(name);
    // A sheet's own current name in `others` would make a change of case alone count as taken.
    for (const QString& other : others) {
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("シート名「%1」はすでに使われています。").arg(name);
    }
    return {};
}

void check(const QString& name, const QStringList& others)
{
    const QString problem = problemWith(name, others);
    if (!problem.isEmpty())
        throw EExcelError(EExcelError::Kind::BadSheetName, problem);
}

QString usable(const QString& wanted, const QStringList& others)
{
    // Lengths are in UTF-16 units, so a cut can split a surrogate pair; the half left over is
    // dropped.
    const auto cut = [](QString text, qsizetype length) {
        text.truncate(length);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        return text;
    };
    QString name = wanted;
    name.removeIf([](QChar c) { return QStringView(u":\\/?*[]").contains(c); });
    name = cut(name, MaxLength);
    // Done after the cut, which can bring an inner quote to the end.
    while (name.startsWith(u'\''))
        name.remove(0, 1);
    while (name.endsWith(u'\''))
        name.chop(1);
    if (name.isEmpty() || name.compare(QStringLiteral("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Sheet");
    const QString base = name;
    // Each try starts from `base`, so numbers do not pile up. A base of 31 characters keeps 28
    // before "(2)" and 27 before "(10)".
    for (int n = 2; !problemWith(name, others).isEmpty(); ++n) {
        const QString tail = QStringLiteral("(%1)").arg(n);
        name = cut(base, MaxLength - tail.size()) + tail;
    }
    return name;
}

} // namespace SheetNames
