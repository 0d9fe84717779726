#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

namespace {

// The scope of an UPDATE or DELETE: its target table under its alias, or under its own name
// (then also reachable as schema.name).
Scope targetScope(const TableRef& target, const TableDef& table)
{
    Scope scope;
    Source s;
    s.alias = target.alias.isEmpty() ? table.name : target.alias;
    s.schema = target.alias.isEmpty() ? table.owner : QString();
    s.emitAlias = quoteName(s.alias);
    s.columns = table.columns;
    scope.sources.push_back(s);
    return scope;
}

} // namespace

QString Translator::storeCall(const Out& value, const ColumnDef& column, const TableDef& table)
{
    const QString qualified =
        QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.owner, table.name, column.name);
    const SqlType& t = column.type;
    // One pass: the value's text may hold "%2" (a string literal) and must stay as it is.
    const QString numbers = QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
                                .arg(sourceKind(value.type))
                                .arg(static_cast<int>(t.type))
                                .arg(t.byteSize)
                                .arg(t.charLength)
                                .arg(t.charSemantics ? 1 : 0)
                                .arg(t.precision)
                                .arg(t.scale);
    return QStringLiteral("ora_store(%1, %2, %3)").arg(value.sql, numbers, quoteLiteral(qualified));
}

std::shared_ptr<const TableDef> Translator::dmlTarget(const TableRef& ref, const QString& privilege)
{
    QString body;
    auto table = resolveTable(ref.schema, ref.name, ref.pos, privilege, &body);
    if (!body.isEmpty() || table->sqliteName.isEmpty())
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    if (table->owner == QLatin1String("SYS") && table->name == QLatin1String("DUAL") &&
        m_session.userName != QLatin1String("SYS"))
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    return table;
}

std::shared_ptr<Translation> Translator::insert(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("INSERT"));
    m_out->target = table;
    std::vector<int> targetColumns;
    if (st.insertColumns.isEmpty()) {
        for (size_t i = 0; i < table->columns.size(); ++i)
            targetColumns.push_back(static_cast<int>(i));
    } else {
        for (int i = 0; i < st.insertColumns.size(); ++i) {
            const int index = table->columnIndex(st.insertColumns[i]);
            if (index < 0)
                throw OraError(904, invalidIdentifier({st.insertColumns[i]}),
                               st.insertColumnPositions[i] + 1);
            if (std::find(targetColumns.begin(), targetColumns.end(), index) != targetColumns.end())
                throw OraError(957, QStringLiteral("duplicate column name"), st.insertColumnPositions[i] + 1);
            targetColumns.push_back(index);
        }
    }
    // Columns left out take their defaults.
    std::vector<std::pair<int, QString>> defaults;
    Scope empty;
    for (size_t i = 0; i < table->columns.size(); ++i) {
        const ColumnDef& c = table->columns[i];
        if (c.defaultText.trimmed().isEmpty())
            continue;
        if (std::find(targetColumns.begin(), targetColumns.end(), static_cast<int>(i)) != targetColumns.end())
            continue;
        ExprPtr d = ParseExpression(c.defaultText);
        defaults.emplace_back(static_cast<int>(i), storeCall(expr(*d, empty), c, *table));
    }
    QStringList names;
    for (int index : targetColumns)
        names << quoteName(table->columns[index].name);
    for (const auto& d : defaults)
        names << quoteName(table->columns[d.first].name);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ")
                      .arg(quoteName(table->sqliteName), names.join(QStringLiteral(", ")));
    if (!st.values.empty()) {
        const auto& row = st.values.front();
        if (row.size() > targetColumns.size())
            throw OraError(913, QStringLiteral("too many values"), row[targetColumns.size()]->pos + 1);
        if (row.size() < targetColumns.size())
            throw OraError(947, QStringLiteral("not enough values"), st.target->pos + 1);
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            const ColumnDef& c = table->columns[targetColumns[i]];
            Out v = expr(*row[i], empty);
            if (v.isBind)
                setBindContext(v, c.type);
            values << storeCall(v, c, *table);
        }
        for (const auto& d : defaults)
            values << d.second;
        sql += QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
    } else {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*st.select, nullptr, &cols, &types, true);
        if (cols.size() > targetColumns.size())
            throw OraError(913, QStringLiteral("too many values"), st.select->pos + 1);
        if (cols.size() < targetColumns.size())
            throw OraError(947, QStringLiteral("not enough values"), st.select->pos + 1);
        QStringList values;
        for (size_t i = 0; i < cols.size(); ++i) {
            Out v;
            v.sql = QStringLiteral("\"$Q\".\"$%1\"").arg(i + 1);
            v.type = types[i];
            values << storeCall(v, table->columns[targetColumns[i]], *table);
        }
        for (const auto& d : defaults)
            values << d.second;
        sql += QStringLiteral("SELECT %1 FROM (%2) AS \"$Q\"").arg(values.join(QStringLiteral(", ")), sub);
    }
    m_out->sql = sql;
    return m_out;
}

std::shared_ptr<Translation> Translator::update(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("UPDATE"));
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    QStringList sets;
    QSet<int> seen;
    for (const SetClause& set : st.sets) {
        if (set.columns.size() != 1)
            throw Unimplemented(QStringLiteral("UPDATE SET (columns) = (subquery)"),
                                set.positions.front() + 1);
        const int index = table->columnIndex(set.columns.first());
        if (index < 0)
            throw OraError(904, invalidIdentifier({set.columns.first()}), set.positions.front() + 1);
        if (seen.contains(index))
            throw OraError(957, QStringLiteral("duplicate column name"), set.positions.front() + 1);
        seen.insert(index);
        const ColumnDef& c = table->columns[index];
        Out v = expr(*set.value, scope);
        if (v.isBind)
            setBindContext(v, c.type);
        sets << QStringLiteral("%1 = %2").arg(quoteName(c.name), storeCall(v, c, *table));
    }
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3")
                      .arg(quoteName(table->sqliteName), s.emitAlias, sets.join(QStringLiteral(", ")));
    if (st.where)
        sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
    m_out->sql = sql;
    return m_out;
}

std::shared_ptr<Translation> Translator::remove(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("DELETE"));
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    if (st.where)
        sql += QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
    m_out->sql = sql;
    return m_out;
}

} // namespace sample::translator
