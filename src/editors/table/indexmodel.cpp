#include "editors/table/indexmodel.h"

#include "browser/qzobjectsession.h"
#include "common/qzdbquery.h"
#include "platform/db/qzquery.h"

namespace {

QString Field(TqzQuery& query, int index)
{
    return query.fields(index).asString();
}

QStringList FirstColumn(TqzQuery* query)
{
    QStringList values;
    for (; !query->eof(); query->next())
        values << Field(*query, 0);
    query->close();
    return values;
}

} // namespace

QString IndexKindCaption(TIndexKind kind)
{
    switch (kind) {
    case ikCluster:
        return QStringLiteral("クラスタ索引");
    case ikFunction:
        return QStringLiteral("ファンクション索引");
    case ikTable:
        break;
    }
    return QStringLiteral("テーブル索引");
}

QString IndexQuery(const TqzVersionText& verStr, bool dbaMode)
{
    return QStringLiteral("SELECT UNIQUENESS, TABLE_TYPE, ") +
           verStr(80000, QStringLiteral("INDEX_TYPE, "), QStringLiteral("' ' INDEX_TYPE, ")) +
           QStringLiteral("TABLE_OWNER, TABLE_NAME, ") +
           QStringLiteral("PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, ") +
           QStringLiteral("MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
           verStr(70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
                  QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
           verStr(80000, QStringLiteral("BUFFER_POOL, LOGGING, "),
                  QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
           verStr(80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) +
           QStringLiteral(", ") +
           verStr(110100, QStringLiteral("VISIBILITY "), QStringLiteral("' ' VISIBILITY ")) +
           (dbaMode ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                    : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}

QString IndexColumnQuery()
{
    return QStringLiteral(
        "SELECT COLUMN_NAME FROM ALL_IND_COLUMNS WHERE INDEX_OWNER = :OWNER AND INDEX_NAME = "
        ":NAME ORDER BY COLUMN_POSITION");
}

QString IndexExpressionQuery()
{
    return QStringLiteral(
        "SELECT A.COLUMN_EXPRESSION, B.DESCEND FROM ALL_IND_EXPRESSIONS A, ALL_IND_COLUMNS B WHERE "
        "A.INDEX_OWNER = :OWNER AND A.INDEX_NAME = :NAME AND B.INDEX_OWNER = :OWNER AND B.INDEX_NAME = :NAME "
        "AND A.COLUMN_POSITION = B.COLUMN_POSITION AND B.COLUMN_NAME = :COLUMN_NAME ORDER BY "
        "A.COLUMN_POSITION");
}

TIndexKind IndexKindOf(const QString& tableType, const QString& indexType)
{
    if (tableType == QLatin1String("CLUSTER"))
        return ikCluster;
    // A domain index has no key the editor can show otherwise: its columns go to the
    // expression editor.
    if (indexType.contains(QLatin1String("FUNCTION-BASED")) || indexType.contains(QLatin1String("DOMAIN")))
        return ikFunction;
    return ikTable;
}

TqzIndexDef IndexDefFromRow(const TqzIndexRow& row)
{
    TqzIndexDef def;
    def.Kind = IndexKindOf(row.TableType, row.IndexType);
    def.Unique = row.Uniqueness == QLatin1String("UNIQUE");
    def.Bitmap = row.IndexType.contains(QLatin1String("BITMAP"));
    def.Reverse = row.IndexType.contains(QLatin1String("/REV"));
    def.Visible = row.Visibility == QLatin1String("VISIBLE");
    def.TableOwner = row.TableOwner;
    def.TableName = row.TableName;
    return def;
}

std::optional<TqzIndexRow> LoadIndexRow(TqzObjectSession& session, const QString& schema, const QString& name)
{
    const QString sql =
        IndexQuery([&session](int version, const QString& from,
                              const QString& older) { return session.VerStr(version, from, older); },
                   session.DBAMODE);
    TqzQuery* q = session.OpenSQLWithParams(sql, {schema, name});
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{q};
    if (q->eof())
        return std::nullopt;
    TqzIndexRow row;
    QString* fields[] = {&row.Uniqueness,     &row.TableType,     &row.IndexType,  &row.TableOwner,
                         &row.TableName,      &row.PctFree,       &row.IniTrans,   &row.MaxTrans,
                         &row.TablespaceName, &row.InitialExtent, &row.NextExtent, &row.MinExtents,
                         &row.MaxExtents,     &row.PctIncrease,   &row.FreeLists,  &row.FreeListGroups,
                         &row.BufferPool,     &row.Logging,       &row.Duration,   &row.Visibility};
    for (int i = 0; i < static_cast<int>(std::size(fields)); ++i)
        *fields[i] = Field(*q, i);
    return row;
}

QStringList LoadIndexColumns(TqzObjectSession& session, const QString& schema, const QString& name)
{
    return FirstColumn(session.OpenSQLWithParams(IndexColumnQuery(), {schema, name}));
}

QStringList LoadIndexExpressions(TqzObjectSession& session, const QString& schema, const QString& name)
{
    // The session has one statement for these reads: the key columns are read first.
    const QStringList columns = LoadIndexColumns(session, schema, name);
    QStringList lines;
    for (const QString& column : columns) {
        if (!column.contains(QLatin1String("SYS_NC"))) {
            lines << QLatin1Char('"') + column + QLatin1Char('"');
            continue;
        }
        TqzQuery* q = session.OpenSQLWithParams(IndexExpressionQuery(), {schema, name, column});
        if (!q->eof()) {
            QString line = ClientLongText(q->fields(0));
            if (Field(*q, 1) == QLatin1String("DESC"))
                line += QStringLiteral(" DESC");
            lines << line;
        }
        q->close();
    }
    return lines;
}
