#include "editors/table/constraintmodel.h"

#include "browser/qzobjectsession.h"
#include "platform/db/qzquery.h"

namespace {

// Every row of a one-column statement.
QStringList FirstColumn(TqzObjectSession& session, const QString& sql, const QStringList& params)
{
    TqzQuery* query = session.OpenSQLWithParams(sql, params);
    QStringList values;
    for (; !query->eof(); query->next())
        values << query->fields(0).asString();
    query->close();
    return values;
}

} // namespace

std::optional<TConstKind> ConstKindOfType(const QString& constraintType)
{
    if (constraintType == QLatin1String("P"))
        return TConstKind::Primary;
    if (constraintType == QLatin1String("U"))
        return TConstKind::Unique;
    if (constraintType == QLatin1String("R"))
        return TConstKind::Foreign;
    if (constraintType == QLatin1String("C"))
        return TConstKind::Check;
    return std::nullopt;
}

TDeleteAction DeleteActionOfRule(const QString& deleteRule)
{
    if (deleteRule == QLatin1String("CASCADE"))
        return TDeleteAction::Cascade;
    if (deleteRule == QLatin1String("SET NULL"))
        return TDeleteAction::SetNull;
    return TDeleteAction::NoAction;
}

std::optional<TqzConstraintDef> LoadConstraint(TqzObjectSession& session, const QString& schema,
                                               const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral(
            "SELECT TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, "
            "DELETE_RULE, STATUS FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :CONST"),
        {schema, name});
    if (query->eof()) {
        query->close();
        return std::nullopt;
    }
    const std::optional<TConstKind> kind = ConstKindOfType(query->fields(1).asString());
    TqzConstraintDef def;
    def.Table = query->fields(0).asString();
    def.Condition = query->fields(2).asString();
    def.RefOwner = query->fields(3).asString();
    def.RefKey = query->fields(4).asString();
    def.DeleteAction = DeleteActionOfRule(query->fields(5).asString());
    def.Enabled = query->fields(6).asString() == QLatin1String("ENABLED");
    query->close();
    if (!kind)
        return std::nullopt;
    def.Kind = *kind;

    switch (def.Kind) {
    case TConstKind::Primary:
    case TConstKind::Unique:
        def.Condition.clear();
        def.Columns = LoadConstraintColumns(session, schema, name).Columns;
        break;
    case TConstKind::Foreign: {
        def.Condition.clear();
        const TConstraintColumns parent = LoadConstraintColumns(session, def.RefOwner, def.RefKey);
        def.RefTable = parent.Table;
        const QStringList child = FirstColumn(
            session,
            QStringLiteral(
                "SELECT COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME "
                "AND CONSTRAINT_NAME = :CONST ORDER BY POSITION"),
            {schema, def.Table, name});
        for (int i = 0; i < parent.Columns.size(); ++i)
            def.ForeignColumns << TForeignColumn{parent.Columns.at(i), child.value(i)};
        break;
    }
    case TConstKind::Check:
        break;
    }
    if (def.Kind != TConstKind::Foreign) {
        def.RefOwner.clear();
        def.RefKey.clear();
        def.DeleteAction = TDeleteAction::Cascade;
    }
    return def;
}

TConstraintColumns LoadConstraintColumns(TqzObjectSession& session, const QString& owner, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(
        QStringLiteral("SELECT OWNER, TABLE_NAME, COLUMN_NAME FROM ALL_CONS_COLUMNS WHERE OWNER = :OWNER AND "
                       "CONSTRAINT_NAME = :NAME ORDER BY POSITION"),
        {owner, name});
    TConstraintColumns columns;
    for (; !query->eof(); query->next()) {
        columns.Table = query->fields(1).asString();
        columns.Columns << query->fields(2).asString();
    }
    query->close();
    return columns;
}

QStringList LoadTableIndexes(TqzObjectSession& session, const QString& owner, const QString& table)
{
    return FirstColumn(
        session,
        QStringLiteral(
            "SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = :NAME"),
        {owner, table});
}

QString ConstraintIndexQuery(const TqzObjectSession& session)
{
    return QStringLiteral(
               "SELECT PCT_FREE, INI_TRANS, MAX_TRANS, TABLESPACE_NAME, INITIAL_EXTENT, NEXT_EXTENT, "
               "MIN_EXTENTS, MAX_EXTENTS, PCT_INCREASE, ") +
           session.VerStr(70200, QStringLiteral("FREELISTS, FREELIST_GROUPS, "),
                          QStringLiteral("' ' FREELISTS, ' ' FREELIST_GROUPS, ")) +
           session.VerStr(80000, QStringLiteral("BUFFER_POOL, LOGGING, "),
                          QStringLiteral("' ' BUFFER_POOL, ' ' LOGGING, ")) +
           session.VerStr(80100, QStringLiteral("DURATION "), QStringLiteral("' ' DURATION ")) +
           (session.DBAMODE ? QStringLiteral("FROM DBA_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME")
                            : QStringLiteral("FROM ALL_INDEXES WHERE OWNER = :OWNER AND INDEX_NAME = :NAME"));
}

std::optional<TConstraintIndex> LoadConstraintIndex(TqzObjectSession& session, const QString& schema,
                                                    const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(ConstraintIndexQuery(session), {schema, name});
    std::optional<TConstraintIndex> index;
    if (!query->eof()) {
        const auto field = [query](int i) { return query->fields(i).asString(); };
        index = TConstraintIndex{field(0), field(1), field(2), field(3),  field(4),  field(5),  field(6),
                                 field(7), field(8), field(9), field(10), field(11), field(12), field(13)};
    }
    query->close();
    return index;
}
