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

} // namespace SheetNames
