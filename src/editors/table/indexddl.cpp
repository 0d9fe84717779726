#include "editors/table/indexddl.h"

#include "common/qzsub.h"

#include <algorithm>

namespace {

constexpr int kVisibilityVersion = 110000;

const QString kEnd = QStringLiteral("/");

QString VisibilityClause(bool visible)
{
    return visible ? QStringLiteral("VISIBLE") : QStringLiteral("INVISIBLE");
}

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

} // namespace

QString JoinIndexExpressions(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines) {
        const QString expression = TrimWhiteSpace(line);
        if (expression.isEmpty())
            continue;
        if (!text.isEmpty() && !text.endsWith(QLatin1Char(',')))
            text += QStringLiteral(", ");
        text += expression;
    }
    return text;
}

QStringList IndexCreateLines(const TqzIndexDef& def, const TqzIndexNames& names,
                             const QStringList& storageClauses, int dbVer)
{
    const bool cluster = def.Kind == ikCluster;
    QString head = QStringLiteral("CREATE ");
    if (def.Unique && !cluster)
        head += QStringLiteral("UNIQUE ");
    if (def.Bitmap && !cluster)
        head += QStringLiteral("BITMAP ");
    QStringList s{head + QStringLiteral("INDEX ") + names.Index};
    const QString reverse = def.Reverse ? QStringLiteral(" REVERSE") : QString();
    switch (def.Kind) {
    case ikTable: {
        QStringList columns;
        for (const QString& column : def.Columns)
            columns << QuoteIdentifier(column);
        s << QStringLiteral("ON ") + names.TablePrefix + QuoteIdentifier(def.TableName);
        s << QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')') + reverse;
        break;
    }
    case ikCluster:
        s << QStringLiteral("ON CLUSTER ") + names.TablePrefix + QuoteIdentifier(def.TableName);
        break;
    case ikFunction:
        s << QStringLiteral("ON ") + names.TablePrefix + QuoteIdentifier(def.TableName);
        s << QLatin1Char('(') + JoinIndexExpressions(def.Expressions) + QLatin1Char(')') + reverse;
        break;
    }
    s += storageClauses;
    if (dbVer >= kVisibilityVersion)
        s << VisibilityClause(def.Visible);
    s << kEnd;
    return s;
}

QStringList IndexAlterLines(const QStringList& storageClauses, const QStringList& partitionStatements,
                            bool visible, int dbVer, const QString& schema, const QString& name)
{
    QStringList clauses = storageClauses;
    // The visibility goes alone: Oracle takes no other clause beside it.
    if (dbVer >= kVisibilityVersion && clauses.join(QString()).isEmpty())
        clauses << VisibilityClause(visible);
    // An index takes PCTFREE only when it is rebuilt (ORA-02243 otherwise); a rebuild takes
    // the other physical attributes as well.
    const bool pctFree = std::any_of(clauses.cbegin(), clauses.cend(), [](const QString& clause) {
        return clause.trimmed().startsWith(QLatin1String("PCTFREE"));
    });
    if (pctFree)
        clauses.prepend(QStringLiteral("REBUILD"));
    QStringList s;
    if (!clauses.isEmpty())
        s << QStringLiteral("ALTER INDEX ") + QualifiedName(schema, name) << clauses << kEnd;
    s += partitionStatements;
    return s;
}

QStringList IndexDropLines(const QString& schema, const QString& name)
{
    return {QStringLiteral("DROP INDEX ") + QualifiedName(schema, name), kEnd};
}

bool IndexNeedsCreate(const TqzIndexDef& loaded, const TqzIndexDef& edited)
{
    TqzIndexDef a = loaded;
    a.Visible = edited.Visible;
    return !(a == edited);
}
