#include "editors/table/tablecompile.h"

#include "browser/objecteditors.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"

#include <QBuffer>

QString TableCopyName(const QString& truncatedName, const QDateTime& now)
{
    return truncatedName + QLatin1Char('_') + now.toString(QStringLiteral("MMddhhmmss"));
}

bool IsTableCopyName(const QString& truncatedName, const QString& candidate)
{
    const qsizetype stamp = candidate.size() - 10;
    if (stamp != truncatedName.size() + 1 || !candidate.startsWith(truncatedName) ||
        candidate.at(truncatedName.size()) != QLatin1Char('_'))
        return false;
    for (qsizetype i = stamp; i < candidate.size(); ++i)
        if (candidate.at(i) < QLatin1Char('0') || candidate.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

QStringList TableCopyLines(const QString& schema, const QString& table, const QString& copy)
{
    return {QStringLiteral("CREATE TABLE ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                QuoteIdentifier(copy),
            QStringLiteral("  AS SELECT * FROM ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                QuoteIdentifier(table),
            QStringLiteral("/")};
}

QStringList TableCopyBackLines(const QString& schema, const QString& table, const QString& copy,
                               const QList<QPair<QString, int>>& stored, const QList<TTableColumnRow>& rows)
{
    QStringList targets;
    QStringList sources;
    for (const auto& [column, id] : stored) {
        for (const TTableColumnRow& row : rows) {
            if (row.loadedPos != id || row.Cell(TableCol::Name).trimmed().isEmpty())
                continue;
            if (!row.IsVirtual()) {
                targets << QuoteIdentifier(row.Cell(TableCol::Name));
                sources << QuoteIdentifier(column);
            }
            break;
        }
    }
    if (targets.isEmpty())
        return {};
    return {QStringLiteral("INSERT INTO ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                QuoteIdentifier(table),
            QStringLiteral("  (") + targets.join(QStringLiteral(", ")) + QLatin1Char(')'),
            QStringLiteral("  SELECT ") + sources.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(copy),
            QStringLiteral("/"),
            QStringLiteral("COMMIT"),
            QStringLiteral("/")};
}

QStringList TableRestoreLines(const QString& schema, const QString& table, const QString& copy,
                              const QList<QPair<QString, int>>& stored)
{
    QStringList columns;
    for (const auto& entry : stored)
        columns << QuoteIdentifier(entry.first);
    if (columns.isEmpty())
        return {};
    const QString list = columns.join(QStringLiteral(", "));
    return {QStringLiteral("INSERT INTO ") + QuoteIdentifier(schema) + QLatin1Char('.') +
                QuoteIdentifier(table),
            QStringLiteral("  (") + list + QLatin1Char(')'),
            QStringLiteral("  SELECT ") + list + QStringLiteral(" FROM ") + QuoteIdentifier(schema) +
                QLatin1Char('.') + QuoteIdentifier(copy),
            QStringLiteral("/"),
            QStringLiteral("COMMIT"),
            QStringLiteral("/")};
}

TSchemaNamedScripts::TSchemaNamedScripts()
    : m_owner(ScriptOption.Owner)
{
    ScriptOption.Owner = 0;
}

TSchemaNamedScripts::~TSchemaNamedScripts()
{
    ScriptOption.Owner = m_owner;
}

QList<TTableDependent> TableDependents(const TTableConstTree& tree,
                                       const QList<QPair<QString, QString>>& referencingKeys)
{
    QList<TTableDependent> dependents;
    for (const TTableConstNode& node : tree.indexes)
        if (!node.keyIndex)
            dependents << TTableDependent{otIndex, node.Sub(3), node.name};
    for (const TTableConstNode& node : tree.triggers)
        dependents << TTableDependent{otTrigger, node.Sub(3), node.name,
                                      node.Sub(2) == QLatin1String("DISABLED")};
    for (const auto& [owner, name] : referencingKeys)
        dependents << TTableDependent{otConstraint, owner, name};
    return dependents;
}

std::optional<QStringList> RegisteredScript(TfrmObject& owner, const TTableDependent& object)
{
    TqzScriptRequest request;
    request.Schema = object.owner;
    request.ObjectName = object.name;
    const TqzScriptDispatch dispatch = ScriptDispatch(object.objType, request);
    const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
    if (!editor || !editor->Script)
        return std::nullopt;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    try {
        editor->Script(owner, dispatch.Request, buffer);
    } catch (...) {
        return std::nullopt;
    }
    // A memory buffer receives UTF-16LE.
    const QByteArray bytes = buffer.data();
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    if (TrimWhiteSpace(text).isEmpty())
        return std::nullopt;
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString DependentScriptMissingMessage(const TTableDependent& object)
{
    const QString kind = object.objType == otIndex     ? QStringLiteral("INDEX")
                         : object.objType == otTrigger ? QStringLiteral("TRIGGER")
                                                       : QStringLiteral("CONSTRAINT");
    return kind + QLatin1Char(' ') + object.owner + QLatin1Char('.') + object.name +
           QStringLiteral(" のスクリプトを作成できませんでした。\r\nテーブルの再作成を中止します。");
}
