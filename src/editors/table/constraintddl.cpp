#include "editors/table/constraintddl.h"

#include "common/qzsub.h"

namespace {

const QString kEnd = QStringLiteral("/");
const QString kUsingIndex = QStringLiteral("USING INDEX");

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

QString ColumnList(const QStringList& columns)
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QuoteIdentifier(column);
    return quoted.join(QStringLiteral(", "));
}

// The condition's lines, CR LF and lone CR read as line breaks.
QStringList ConditionLines(QString condition)
{
    condition.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    condition.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return condition.split(QLatin1Char('\n'));
}

QString ForeignClause(const TqzConstraintDef& def, const QString& refTable)
{
    QStringList parent, child;
    for (const TForeignColumn& column : def.ForeignColumns) {
        parent << column.Parent;
        child << column.Child;
    }
    QString clause = QStringLiteral("FOREIGN KEY (") + ColumnList(child) + QStringLiteral(") REFERENCES ") +
                     refTable + QLatin1Char('(') + ColumnList(parent) + QLatin1Char(')');
    if (def.DeleteAction == TDeleteAction::Cascade)
        clause += QStringLiteral(" ON DELETE CASCADE");
    else if (def.DeleteAction == TDeleteAction::SetNull)
        clause += QStringLiteral(" ON DELETE SET NULL");
    return clause;
}

} // namespace

QStringList ConstraintAddLines(const TqzConstraintDef& def, const TConstraintTarget& target,
                               const std::optional<QStringList>& indexStorage)
{
    QStringList s{QStringLiteral("ALTER TABLE ") + target.Table + QStringLiteral(" ADD CONSTRAINT ") +
                  target.Name};
    switch (def.Kind) {
    case TConstKind::Check: {
        QStringList lines = ConditionLines(def.Condition);
        while (lines.size() > 1 && lines.last().trimmed().isEmpty())
            lines.removeLast();
        lines.first().prepend(QStringLiteral("CHECK ("));
        // After a "--" the ")" goes on a line of its own, out of the comment's reach; elsewhere
        // it closes the last line, as the database keeps the condition's text as written.
        if (lines.last().contains(QStringLiteral("--")))
            lines << QStringLiteral(")");
        else
            lines.last().append(QLatin1Char(')'));
        s += lines;
        break;
    }
    case TConstKind::Unique:
    case TConstKind::Primary:
        s << (def.Kind == TConstKind::Unique ? QStringLiteral("UNIQUE (") : QStringLiteral("PRIMARY KEY (")) +
                 ColumnList(def.Columns) + QLatin1Char(')');
        if (indexStorage) {
            s << kUsingIndex;
            s += *indexStorage;
        }
        break;
    case TConstKind::Foreign:
        s << ForeignClause(def, target.RefTable);
        break;
    }
    s << (def.Enabled ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE")) << kEnd;
    return s;
}

QStringList ConstraintDropLines(const QString& schema, const QString& table, const QString& name)
{
    return {QStringLiteral("ALTER TABLE ") + QualifiedName(schema, table) +
                QStringLiteral(" DROP CONSTRAINT ") + QuoteIdentifier(name),
            kEnd};
}

QStringList ConstraintStatusLines(const QString& schema, const QString& table, const QString& name,
                                  bool enabled)
{
    return {QStringLiteral("ALTER TABLE ") + QualifiedName(schema, table) +
                QStringLiteral(" MODIFY CONSTRAINT ") + QuoteIdentifier(name) +
                (enabled ? QStringLiteral(" ENABLE") : QStringLiteral(" DISABLE")),
            kEnd};
}

bool ConstraintStatusOnly(const TqzConstraintDef& loaded, const TqzConstraintDef& edited)
{
    if (loaded.Enabled == edited.Enabled)
        return false;
    TqzConstraintDef sameStatus = edited;
    sameStatus.Enabled = loaded.Enabled;
    return sameStatus == loaded;
}

QStringList ConstraintStorageLines(const QStringList& addLines)
{
    QStringList lines;
    bool afterUsing = false;
    for (const QString& line : addLines) {
        if (line == kEnd)
            break;
        if (afterUsing)
            lines << QString(8, QLatin1Char(' ')) + line;
        else if (line == kUsingIndex)
            afterUsing = true;
    }
    return lines;
}
