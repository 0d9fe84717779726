#include "platform/db/sample/translate/sampletranslator_p.h"

namespace sample::translator {

// The rows an INSERT, UPDATE or DELETE on a view gives its INSTEAD OF triggers, as one query:
// INSERT the new values; UPDATE every column's old value, then the values set; DELETE the old
// values. Nothing is written by the statement itself.
std::shared_ptr<Translation> Translator::insteadOf(const Statement& st,
                                                   const std::shared_ptr<const TableDef>& view)
{
    m_out->target = view;
    m_out->insteadOf = true;
    if (!st.returning.empty())
        throw OraError(22816, QStringLiteral("unsupported feature with RETURNING clause"),
                       st.target->pos + 1);
    const TableDef& v = *view;
    QString rows;
    if (st.type == StatementType::Insert) {
        std::vector<int> targets;
        if (st.insertColumns.isEmpty()) {
            for (size_t i = 0; i < v.columns.size(); ++i)
                targets.push_back(static_cast<int>(i));
        } else {
            for (int i = 0; i < st.insertColumns.size(); ++i) {
                const int index = v.columnIndex(st.insertColumns[i]);
                if (index < 0)
                    throw OraError(904, invalidIdentifier({st.insertColumns[i]}),
                                   st.insertColumnPositions[static_cast<size_t>(i)] + 1);
                targets.push_back(index);
            }
        }
        QStringList values;
        if (!st.values.empty()) {
            const auto& row = st.values.front();
            checkValueCount(row.size(), targets.size(), st.target->pos);
            Scope empty;
            for (size_t i = 0; i < row.size(); ++i) {
                const ColumnDef& c = v.columns[static_cast<size_t>(targets[i])];
                Out value = expr(*row[i], empty);
                if (value.isBind)
                    setBindContext(value, c.type);
                values << storeCall(value, c, v);
            }
            rows = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
        } else {
            std::vector<qzdb::ColumnInfo> cols;
            std::vector<SqlType> types;
            const QString sub = query(*st.select, nullptr, &cols, &types, true);
            checkValueCount(cols.size(), targets.size(), st.select->pos);
            for (size_t i = 0; i < cols.size(); ++i) {
                Out value;
                value.sql = QStringLiteral("\"$Q\".\"$%1\"").arg(i + 1);
                value.type = types[i];
                values << storeCall(value, v.columns[static_cast<size_t>(targets[i])], v);
            }
            rows =
                QStringLiteral("SELECT %1 FROM (%2) AS \"$Q\"").arg(values.join(QStringLiteral(", ")), sub);
        }
        m_out->triggerColumns = targets;
    } else {
        Scope scope;
        Source s;
        s.alias = st.target->alias.isEmpty() ? v.name : st.target->alias;
        s.schema = st.target->alias.isEmpty() ? v.owner : QString();
        s.emitAlias = quoteName(s.alias);
        s.columns = v.columns;
        s.objectId = v.objectId;
        scope.sources.push_back(s);
        QStringList values;
        for (const ColumnDef& c : v.columns)
            values << s.emitAlias + QLatin1Char('.') + quoteName(c.name);
        if (st.type == StatementType::Update) {
            const QStringList sets = setList(st.sets, v, scope);
            for (size_t i = 0; i < st.sets.size(); ++i) {
                const int index = v.columnIndex(st.sets[i].columns.first());
                m_out->triggerColumns.push_back(index);
                values << sets[static_cast<qsizetype>(i)].mid(quoteName(v.columns[index].name).size() + 3);
            }
        }
        QString where;
        if (st.where) {
            if (mentionsRownum(*st.where))
                throw Unimplemented(QStringLiteral("ROWNUM in DML on a view"), st.where->pos + 1);
            where = QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
        }
        rows = QStringLiteral("SELECT %1 FROM (%2) AS %3%4")
                   .arg(values.join(QStringLiteral(", ")), m_insteadOfBody, s.emitAlias, where);
    }
    // The executor prepares the statement's text for its binds: the rows query serves.
    m_out->triggerRows = rows;
    m_out->sql = rows;
    return m_out;
}

} // namespace sample::translator
