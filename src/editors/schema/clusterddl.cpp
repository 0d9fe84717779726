#include "editors/schema/clusterddl.h"

#include "common/qzsqlclause.h"
#include "common/qzsub.h"

namespace {

const QString kEnd = QStringLiteral("/");
constexpr int kNameWidth = 31;

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

} // namespace

bool ClusterNeedsCreate(const TqzClusterDef& loaded, const TqzClusterDef& edited)
{
    return loaded.Hash != edited.Hash || loaded.HashKeys != edited.HashKeys ||
           loaded.HashIs != edited.HashIs || loaded.Cache != edited.Cache || loaded.Columns != edited.Columns;
}

QString ClusterSizeText(const TqzClusterDef& def)
{
    if (def.Size.isEmpty())
        return QString();
    return QStringLiteral("SIZE ") + def.Size + SizeClauseLetter(def.SizeUnit);
}

QString ClusterColumnLine(const TqzClusterColumn& column)
{
    const QString name = QuoteIdentifier(column.Name);
    const int pad = kNameWidth - GetByteWidth(name);
    QString line = QStringLiteral("    ") + name + QString(pad > 0 ? pad : 1, QLatin1Char(' ')) + column.Type;
    if (!column.Length.trimmed().isEmpty())
        line += QLatin1Char('(') + column.Length + QLatin1Char(')');
    return line + QLatin1Char(',');
}

QStringList ClusterCreateLines(const TqzClusterDef& def, const QString& qualifiedName,
                               const QStringList& storage, bool withCache)
{
    QStringList s{QStringLiteral("CREATE CLUSTER ") + qualifiedName, QStringLiteral("(")};
    bool anyColumn = false;
    for (const TqzClusterColumn& column : def.Columns)
        if (!column.Name.trimmed().isEmpty()) {
            s << ClusterColumnLine(column);
            anyColumn = true;
        }
    // The comma after the last column goes.
    if (anyColumn)
        s.last().chop(1);
    s << QStringLiteral(")");
    if (!def.Hash) {
        s << QStringLiteral("INDEX");
    } else {
        QString hash = QStringLiteral("HASHKEYS ") + def.HashKeys;
        if (!def.HashIs.isEmpty())
            hash += QStringLiteral(" HASH IS ") + def.HashIs;
        s << hash;
    }
    const QString size = ClusterSizeText(def);
    if (!size.isEmpty())
        s << size;
    s += storage;
    if (withCache)
        s << (def.Cache ? QStringLiteral("CACHE") : QStringLiteral("NOCACHE"));
    s << kEnd;
    return s;
}

QStringList ClusterAlterLines(const TqzClusterDef& loaded, const TqzClusterDef& edited,
                              const QStringList& storageAlter, const QString& schema, const QString& name)
{
    QStringList clauses;
    if ((loaded.Size != edited.Size || loaded.SizeUnit != edited.SizeUnit) && !edited.Size.isEmpty())
        clauses << ClusterSizeText(edited);
    clauses += storageAlter;
    if (clauses.isEmpty())
        return {};
    return QStringList{QStringLiteral("ALTER CLUSTER ") + QualifiedName(schema, name)} + clauses +
           QStringList{kEnd};
}

QStringList ClusterDropLines(const QString& schema, const QString& name)
{
    return {QStringLiteral("DROP CLUSTER ") + QualifiedName(schema, name), kEnd};
}

QString ClusterDeleteStatement(const QString& schema, const QString& name, bool includingTables, bool cascade)
{
    QString sql = QStringLiteral("DROP CLUSTER ") + QualifiedName(schema, name);
    if (includingTables) {
        sql += QStringLiteral(" INCLUDING TABLES");
        if (cascade)
            sql += QStringLiteral(" CASCADE CONSTRAINTS");
    }
    return sql;
}

std::optional<TqzClusterColumnFault> CheckClusterColumns(const QList<TqzClusterColumn>& rows)
{
    bool named = false;
    for (int r = 0; r < rows.size(); ++r) {
        const TqzClusterColumn& row = rows.at(r);
        const bool hasName = !row.Name.trimmed().isEmpty();
        if (!hasName && (!row.Type.trimmed().isEmpty() || !row.Length.trimmed().isEmpty()))
            return TqzClusterColumnFault{r, 0, QStringLiteral("列の名前を指定して下さい。")};
        if (!hasName)
            continue;
        named = true;
        if (row.Type.trimmed().isEmpty())
            return TqzClusterColumnFault{r, 1, QStringLiteral("列の型を指定して下さい。")};
        if (row.Length.trimmed().isEmpty() && ClusterTypeNeedsLength(row.Type))
            return TqzClusterColumnFault{r, 2, QStringLiteral("列の長さを指定して下さい。")};
    }
    if (!named)
        return TqzClusterColumnFault{-1, 0, QStringLiteral("クラスタキー列を１つ以上指定して下さい。")};
    return std::nullopt;
}
