#include "editors/table/tablemodel.h"

#include "common/qzsub.h"

namespace {

bool IsWordGap(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x3000) || c == QLatin1Char('\t');
}

} // namespace

bool HasOnNullWord(const QString& text, const QString& word)
{
    const QString upper = TrimWhiteSpace(text).toUpper();
    if (word == QLatin1String("ON")) {
        for (int i = upper.indexOf(QLatin1String("ON")); i >= 0;
             i = upper.indexOf(QLatin1String("ON"), i + 1))
            if (i + 2 < upper.size() && IsWordGap(upper.at(i + 2)))
                return true;
        return false;
    }
    if (word == QLatin1String("NULL")) {
        for (int i = 2; i + 4 < upper.size(); ++i)
            if (IsWordGap(upper.at(i)) && upper.mid(i + 1, 4) == QLatin1String("NULL"))
                return true;
        return false;
    }
    return false;
}

bool IsOnNullDefault(const QString& text)
{
    return HasOnNullWord(text, QStringLiteral("ON")) && HasOnNullWord(text, QStringLiteral("NULL"));
}

namespace {

QString QuotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << QuoteIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

} // namespace

QString ForeignKeyText(const TForeignKeyRef& ref, const QString& refPrefix)
{
    QString text = QLatin1Char('(') + QuotedList(ref.columns) + QStringLiteral(") REFERENCES ");
    if (!ref.refTable.isEmpty()) {
        text += refPrefix + QuoteIdentifier(ref.refTable);
        if (!ref.refColumns.isEmpty())
            text += QStringLiteral(" (") + QuotedList(ref.refColumns) + QLatin1Char(')');
    }
    if (ref.deleteRule == QLatin1String("CASCADE"))
        text += QStringLiteral(" ON DELETE CASCADE");
    else if (ref.deleteRule == QLatin1String("SET NULL"))
        text += QStringLiteral(" ON DELETE SET NULL");
    return text;
}

QString DocumentEntryText(const TTableConstNode& node)
{
    if (!node.foreign)
        return node.Sub(1);
    const QString owner = node.foreign->refOwner;
    return ForeignKeyText(*node.foreign,
                          owner.isEmpty() ? QString() : QuoteIdentifier(owner) + QLatin1Char('.'));
}
