#include "tools/fieldtext.h"

#include "common/qzsub.h"

#include <QStringList>

QString FieldSchemaPrefix(const QString& owner, const QString& userName)
{
    if (owner == userName || owner == QLatin1String("PUBLIC"))
        return {};
    return QuoteIdentifier(owner) + QLatin1Char('.');
}

QString FieldTableNames(const QList<TqzFieldTable>& tables)
{
    QStringList names;
    for (const TqzFieldTable& table : tables)
        names << QuoteIdentifier(table.Name);
    return names.join(QLatin1Char(','));
}

QString FieldColumnReferences(const QList<TqzFieldTable>& tables, const QList<TqzFieldColumn>& columns)
{
    QStringList references;
    for (const TqzFieldColumn& column : columns) {
        QString reference = QuoteIdentifier(column.Column);
        if (tables.size() > 1) {
            for (const TqzFieldTable& table : tables) {
                if (table.Name == column.Table) {
                    if (!table.Alias.isEmpty())
                        reference = table.Alias + QLatin1Char('.') + reference;
                    break;
                }
            }
        }
        references << reference;
    }
    return references.join(QLatin1Char(','));
}

QString FieldSelectText(const QString& prefix, const QList<TqzFieldTable>& tables,
                        const QList<TqzFieldColumn>& columns)
{
    QStringList from;
    for (const TqzFieldTable& table : tables) {
        QString entry = prefix + QuoteIdentifier(table.Name);
        if (tables.size() > 1)
            entry += QLatin1Char(' ') + table.Alias;
        from << entry;
    }
    const QString select = columns.isEmpty() ? QStringLiteral("*") : FieldColumnReferences(tables, columns);
    return QStringLiteral("SELECT ") + select + QStringLiteral(" FROM ") + from.join(QLatin1Char(','));
}

QString FieldInsertText(const QString& prefix, const QString& table, const QList<TqzFieldColumn>& columns)
{
    QStringList names;
    for (const TqzFieldColumn& column : columns)
        names << QuoteIdentifier(column.Column);
    QString list;
    if (!names.isEmpty())
        list = QStringLiteral(" (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    return QStringLiteral("INSERT INTO ") + prefix + QuoteIdentifier(table) + list +
           QStringLiteral(" VALUES()");
}

QString FieldUpdateText(const QString& prefix, const QString& table, const QList<TqzFieldColumn>& columns)
{
    QStringList assignments;
    for (const TqzFieldColumn& column : columns)
        assignments << QuoteIdentifier(column.Column) + QStringLiteral("= ");
    return QStringLiteral("UPDATE ") + prefix + QuoteIdentifier(table) + QStringLiteral(" SET\r\n") +
           assignments.join(QStringLiteral(",\r\n"));
}
