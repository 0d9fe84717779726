/*
 * Turns parsed INSERT, UPDATE, DELETE and MERGE statements into SQLite SQL, with errors numbered
 * as on Oracle. An entry method first gets its table from dmlTarget, which may set
 * m_insteadOfBody; that must be tested before anything uses the table's SQLite name. It then
 * translates the values through storeCall, which wraps them in ora_store for the column's type,
 * and fills m_out: the SQL to run, any follow-up steps, and a query giving the same rows for
 * row-by-row work. The column lists and value lists are built in parallel, so their order has to
 * stay the same throughout.
 */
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
    // Quoted once here: the DML text uses emitAlias as it stands, both after AS and before rowid.
    s.emitAlias = quoteName(s.alias);
    s.columns = table.columns;
    s.objectId = table.objectId;
    scope.sources.push_back(s);
    return scope;
}

} // namespace

// Gives the SQL for one value of a single-table INSERT. The coalesce tests the result of
// ora_store, not the raw value, and the default goes through storeCall as well, so both branches
// are fitted to the column.
QString Translator::insertedValue(const Out& value, const ColumnDef& column, const TableDef& table)
{
    const QString stored = storeCall(value, column, table);
    if (!column.defaultOnNull)
        return stored;
    // DEFAULT ON NULL: a NULL given takes the default, as a value left out does.
    Scope empty;
    // The default is translated in an empty scope: it belongs to no row, so there is no source
    // whose columns it could name.
    const ExprPtr d = ParseExpression(column.defaultText);
    return QStringLiteral("coalesce(%1, %2)").arg(stored, storeCall(expr(*d, empty), column, table));
}

// Wraps a value in a call of the SQL function ora_store, passing the source kind, the column's
// type facts and the quoted "OWNER"."TABLE"."COLUMN" name as a literal. The conversion therefore
// happens when the statement runs, not during translation.
QString Translator::storeCall(const Out& value, const ColumnDef& column, const TableDef& table)
{
    const QString qualified =
        QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.owner, table.name, column.name);
    const SqlType& t = column.type;
    // Tested when either side is an object type, so an object value for a plain column and a plain
    // value for an object column both reach the check.
    if (!t.object.isEmpty() || !value.type.object.isEmpty())
        CheckObjectValue(value, t);
    StoreTarget target;
    target.source = sourceKind(value.type);
    target.type = t.type;
    target.byteSize = t.byteSize;
    target.charLength = t.charLength;
    target.charSemantics = t.charSemantics;
    target.precision = t.precision;
    target.scale = t.scale;
    // When the type facts pack into one integer the call has three arguments: value, packed
    // number, name. It is put together by concatenation, so a percent sign in the value's text is
    // never taken for a placeholder.
    if (const std::optional<qint64> packed = target.packed())
        return QStringLiteral("ora_store(") + value.sql + QStringLiteral(", ") + QString::number(*packed) +
               QStringLiteral(", ") + quoteLiteral(qualified) + QLatin1Char(')');
    // One pass: the value's text may hold "%2" (a string literal) and must stay as it is.
    const QString numbers = QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
                                .arg(sourceKind(value.type))
                                .arg(static_cast<int>(t.type))
                                .arg(t.byteSize)
                                .arg(t.charLength)
                                .arg(t.charSemantics ? 1 : 0)
                                .arg(t.precision)
                                .arg(t.scale);
    // The numbers were joined beforehand, so the three placeholders yield nine arguments: the
    // value, seven numbers and the name. Their order is the calling convention of the long form of
    // ora_store.
    return QStringLiteral("ora_store(%1, %2, %3)").arg(value.sql, numbers, quoteLiteral(qualified));
}

namespace {

// DML that must maintain a unique index left UNUSABLE, or an index whose file cannot be read,
// fails as on Oracle. An UPDATE maintains only the indexes on the columns it sets (null `sets`:
// every index).
void checkUsableIndexes(const TableDef& table, const std::vector<SetClause>* sets, int pos)
{
    // Tells whether the statement touches an index on these columns. With null sets the answer is
    // true at once; otherwise one shared column is enough. For an index on (A, B), SET B = 1
    // maintains it and SET C = 1 does not.
    const auto maintained = [sets](const QStringList& columns) {
        bool any = !sets;
        for (size_t i = 0; sets && i < sets->size() && !any; ++i)
            for (const QString& column : sets->at(i).columns)
                any = any || columns.contains(column, Qt::CaseInsensitive);
        return any;
    };
    // Unusable indexes are tested before offline ones, so a table with both kinds reports
    // ORA-01502 and not the file error.
    for (const auto& [name, columns] : table.unusableUniqueIndexes)
        if (maintained(columns))
            throw OraError(
                1502, QStringLiteral("index '%1' or partition of such index is in unusable state").arg(name),
                pos + 1);
    for (const auto& [file, columns] : table.offlineIndexes)
        if (maintained(columns))
            throw FileCannotBeRead(file.id, file.name);
}

} // namespace

// Resolves the table a statement writes to and refuses what cannot be written. For a view with
// INSTEAD OF triggers it returns the view's definition and leaves its query in m_insteadOfBody;
// callers have to look at that member straight after the call.
std::shared_ptr<const TableDef> Translator::dmlTarget(const TableRef& ref, const QString& privilege)
{
    QString body;
    auto table = resolveTable(ref.schema, ref.name, ref.pos, privilege, &body);
    // A view is known by its filled body and empty sqliteName: resolveTable sets the body for
    // views only, and a view's definition is never given a SQLite name.
    if (privilege != QLatin1String("SELECT") && table->sqliteName.isEmpty() && !body.isEmpty() &&
        m_db.hasInsteadOfTriggers(table->objectId)) {
        m_insteadOfBody = body;
        return table;
    }
    // Dictionary views end here, since they have a body but no SQLite table. A user view without
    // INSTEAD OF triggers was already refused with ORA-03001 by resolveTable when the privilege is
    // not SELECT.
    if (!body.isEmpty() || table->sqliteName.isEmpty())
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    // DUAL is found as an ordinary stored table, so without this test it would pass as a target
    // for users other than SYS.
    if (table->owner == QLatin1String("SYS") && table->name == QLatin1String("DUAL") &&
        m_session.userName != QLatin1String("SYS"))
        throw OraError(1031, QStringLiteral("insufficient privileges"), ref.pos + 1);
    return table;
}

// Works out which columns an INSERT fills. names holds the target columns in the order given, then
// the omitted columns that have a default; defaults holds the values of that second group. Callers
// append defaults after their own values to match. For a table (A, B DEFAULT 5, C) and the list
// (C, A), targetColumns is {2, 0}, names is C, A, B and defaults has one entry, for B.
Translator::InsertShape Translator::insertShape(const TableDef& table, const QStringList& columns,
                                                const std::vector<int>& positions)
{
    InsertShape shape;
    if (columns.isEmpty()) {
        // Without a column list the targets are all columns in table order, so nothing is left out
        // and defaults stays empty.
        for (size_t i = 0; i < table.columns.size(); ++i)
            shape.targetColumns.push_back(static_cast<int>(i));
    } else {
        for (int i = 0; i < columns.size(); ++i) {
            const int index = table.columnIndex(columns[i]);
            if (index < 0)
                throw OraError(904, invalidIdentifier({columns[i]}), positions[i] + 1);
            // Duplicates are found by column index, so the test does not depend on how the name
            // was written.
            if (std::find(shape.targetColumns.begin(), shape.targetColumns.end(), index) !=
                shape.targetColumns.end())
                throw OraError(957, QStringLiteral("duplicate column name"), positions[i] + 1);
            shape.targetColumns.push_back(index);
        }
    }
    for (size_t i = 0; i < shape.targetColumns.size(); ++i) {
        const ColumnDef& c = table.columns[shape.targetColumns[i]];
        // Such a column is refused whether it was named or merely implied by a missing list. Only
        // a named one has a position to report; positions[i] fits because targetColumns gained one
        // entry per listed column.
        if (c.identityAlways) {
            const QString text = QStringLiteral("cannot insert into a generated always identity column");
            if (columns.isEmpty())
                throw OraError(32795, text);
            throw OraError(32795, text, positions[i] + 1);
        }
        shape.names << quoteName(c.name);
    }
    // Columns left out take their defaults.
    Scope empty;
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnDef& c = table.columns[i];
        // An omitted column with a blank default is not mentioned in the INSERT at all.
        if (c.defaultText.trimmed().isEmpty())
            continue;
        if (std::find(shape.targetColumns.begin(), shape.targetColumns.end(), static_cast<int>(i)) !=
            shape.targetColumns.end())
            continue;
        ExprPtr d = ParseExpression(c.defaultText);
        shape.names << quoteName(c.name);
        shape.defaults << storeCall(expr(*d, empty), c, table);
    }
    return shape;
}

// Translates an INSERT of one row of VALUES or of a subquery, and hands multitable inserts and
// views with INSTEAD OF triggers to their own methods. Besides the statement itself it records a
// SELECT of the same values and, in triggerColumns, the columns they belong to.
std::shared_ptr<Translation> Translator::insert(const Statement& st)
{
    if (!st.intos.empty())
        return insertAll(st);
    auto table = dmlTarget(*st.target, QStringLiteral("INSERT"));
    if (!m_insteadOfBody.isEmpty())
        return insteadOf(st, table);
    // Null stands for every index: a new row needs an entry in all of them.
    checkUsableIndexes(*table, nullptr, st.target->pos);
    m_out->target = table;
    const InsertShape shape = insertShape(*table, st.insertColumns, st.insertColumnPositions);
    const std::vector<int>& targetColumns = shape.targetColumns;
    Scope empty;
    QString sql = QStringLiteral("INSERT INTO %1 (%2) ")
                      .arg(quoteName(table->sqliteName), shape.names.join(QStringLiteral(", ")));
    if (!st.values.empty()) {
        const auto& row = st.values.front();
        // Surplus values are reported at the first one too many: three values for two columns
        // point at row[2]. Missing values have no position of their own, so the table's is used.
        if (row.size() > targetColumns.size())
            throw OraError(913, QStringLiteral("too many values"), row[targetColumns.size()]->pos + 1);
        if (row.size() < targetColumns.size())
            throw OraError(947, QStringLiteral("not enough values"), st.target->pos + 1);
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            const ColumnDef& c = table->columns[targetColumns[i]];
            Out v = expr(*row[i], empty);
            // A bare bind is given its column's type as context before the store call is built
            // from it.
            if (v.isBind)
                setBindContext(v, c.type);
            values << insertedValue(v, c, *table);
        }
        // The defaults go last because insertShape put their column names last.
        values << shape.defaults;
        // (RETURNING is run row by row, with the rowid.)
        if (!table->sqliteName.isEmpty() && !table->triggers && st.returning.empty())
            m_out->appendSql = sql + QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
        // The rowid is the last name and so has to be the last value. appendSql was taken from the
        // earlier text and does not name it.
        if (!table->sqliteName.isEmpty()) {
            // SQLite would give the new row the highest rowid again when that row was deleted:
            // a ROWID read before the delete must not find the new row.
            sql = QStringLiteral("INSERT INTO %1 (%2, rowid) ")
                      .arg(quoteName(table->sqliteName), shape.names.join(QStringLiteral(", ")));
            values << NextRowidSql(table->objectId, quoteName(table->sqliteName));
        }
        sql += QStringLiteral("VALUES (%1)").arg(values.join(QStringLiteral(", ")));
        sql += returningClause(st, *table);
        // dmlTarget lets no table without a SQLite name get this far, so the last entry is sure to
        // be the rowid added above.
        values.removeLast(); // the rowid: the row-by-row insert takes its own
        rowsQuery(*table, QStringLiteral("SELECT ") + values.join(QStringLiteral(", ")));
    } else {
        std::vector<qzdb::ColumnInfo> cols;
        std::vector<SqlType> types;
        const QString sub = query(*st.select, nullptr, &cols, &types, true);
        checkValueCount(cols.size(), targetColumns.size(), st.select->pos);
        QStringList values;
        for (size_t i = 0; i < cols.size(); ++i) {
            Out v;
            // The subquery's columns are read by position, the third as "$Q"."$3", so select items
            // that share a name stay apart.
            v.sql = QStringLiteral("\"$Q\".\"$%1\"").arg(i + 1);
            v.type = types[i];
            values << insertedValue(v, table->columns[targetColumns[i]], *table);
        }
        values << shape.defaults;
        const QString rows =
            QStringLiteral("SELECT %1 FROM (%2) AS \"$Q\"").arg(values.join(QStringLiteral(", ")), sub);
        sql += rows;
        rowsQuery(*table, rows);
    }
    m_out->triggerColumns = targetColumns;
    // Follows the same rule as insertShape: omitted columns with a default come after the targets,
    // in table order. The two must change together, or triggerColumns no longer matches the values
    // of the rows query.
    for (size_t i = 0; i < table->columns.size(); ++i)
        if (!table->columns[i].defaultText.trimmed().isEmpty() &&
            std::find(targetColumns.begin(), targetColumns.end(), static_cast<int>(i)) == targetColumns.end())
            m_out->triggerColumns.push_back(static_cast<int>(i));
    m_out->sql = sql;
    return m_out;
}

// INSERT ALL | FIRST: one INSERT … SELECT per INTO over the same subquery, each keeping the
// rows its WHEN picks (FIRST: the rows no earlier WHEN picked; ELSE: the rows none did).
std::shared_ptr<Translation> Translator::insertAll(const Statement& st)
{
    std::vector<qzdb::ColumnInfo> cols;
    std::vector<SqlType> types;
    const QString sub = query(*st.select, nullptr, &cols, &types, false);
    Scope rows;
    const Source q = derivedSource(QStringLiteral("$Q"), cols, types);
    rows.sources.push_back(q);
    QStringList whens;
    // A condition that is NULL counts as not met. Without the coalesce, its negation would be NULL
    // too, and a row that no WHEN picked would also be missed by ELSE.
    for (const ExprPtr& w : st.insertWhens)
        whens << QStringLiteral("coalesce(%1, 0)").arg(expr(*w, rows).sql);
    QStringList steps;
    for (const InsertInto& into : st.intos) {
        auto table = dmlTarget(*into.target, QStringLiteral("INSERT"));
        if (!m_insteadOfBody.isEmpty())
            throw Unimplemented(QStringLiteral("multitable INSERT into a view"), into.target->pos + 1);
        checkUsableIndexes(*table, nullptr, into.target->pos);
        if (table->triggers)
            throw Unimplemented(QStringLiteral("multitable INSERT into a table with triggers"),
                                into.target->pos + 1);
        // The first INTO's table stands as the target of the whole statement.
        if (!m_out->target)
            m_out->target = table;
        const InsertShape shape = insertShape(*table, into.columns, into.columnPositions);
        QStringList values;
        if (into.values.empty()) {
            // An INTO without VALUES takes the subquery's columns in order, so their number must
            // equal that of the target columns.
            checkValueCount(cols.size(), shape.targetColumns.size(), into.target->pos);
            for (size_t i = 0; i < cols.size(); ++i) {
                Out v;
                v.sql = q.ref(cols[i].name);
                v.type = types[i];
                values << storeCall(v, table->columns[shape.targetColumns[i]], *table);
            }
        } else {
            checkValueCount(into.values.size(), shape.targetColumns.size(), into.target->pos);
            for (size_t i = 0; i < into.values.size(); ++i) {
                const ColumnDef& c = table->columns[shape.targetColumns[i]];
                Out v = expr(*into.values[i], rows);
                if (v.isBind)
                    setBindContext(v, c.type);
                values << storeCall(v, c, *table);
            }
        }
        values << shape.defaults;
        QStringList conditions;
        // The third WHEN (into.when 2) gives "w2" under ALL and "NOT w0 AND NOT w1 AND w2" under
        // FIRST; ELSE negates all of them. A negative when without ELSE adds no condition, so that
        // INTO takes every row of the subquery.
        if (into.isElse) {
            for (const QString& w : whens)
                conditions << QStringLiteral("NOT %1").arg(w);
        } else if (into.when >= 0) {
            if (st.insertFirst)
                for (int k = 0; k < into.when; ++k)
                    conditions << QStringLiteral("NOT %1").arg(whens[k]);
            conditions << whens[into.when];
        }
        steps << QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) AS \"$Q\"%5")
                     .arg(quoteName(table->sqliteName), shape.names.join(QStringLiteral(", ")),
                          values.join(QStringLiteral(", ")), sub,
                          conditions.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    }
    // insert() comes here only with at least one INTO, so there is a first step to take. The
    // others follow in the order they were written.
    m_out->sql = steps.takeFirst();
    for (const QString& step : steps)
        m_out->followUps.push_back({step, true});
    return m_out;
}

// Stores the rows query in one of two fields: triggerRows if the table has triggers or the rows
// must be read before writing, otherwise snapshotRows. Callers use readFirst where the statement
// reads the table it changes.
void Translator::rowsQuery(const TableDef& table, const QString& rows, bool readFirst)
{
    if (table.triggers || readFirst)
        m_out->triggerRows = rows;
    else
        m_out->snapshotRows = rows;
}

// Compares the number of values with the number of columns and reports either mismatch at the one
// position given. The VALUES form of insert() does its own test to point at the surplus value.
void checkValueCount(size_t given, size_t wanted, int pos)
{
    if (given > wanted)
        throw OraError(913, QStringLiteral("too many values"), pos + 1);
    if (given < wanted)
        throw OraError(947, QStringLiteral("not enough values"), pos + 1);
}

// Translates SET clauses into one "COL = value" text per clause, in clause order. update() and
// merge() cut the value out again by the length of the quoted name plus three, so the exact " = "
// between them is part of the contract. onColumns names the columns MERGE may not change.
QStringList Translator::setList(const std::vector<SetClause>& sets, const TableDef& table, Scope& scope,
                                const QSet<QString>& onColumns, const QString& targetAlias)
{
    QStringList out;
    QSet<int> seen;
    for (const SetClause& set : sets) {
        if (set.columns.size() != 1)
            throw Unimplemented(QStringLiteral("UPDATE SET (columns) = (subquery)"),
                                set.positions.front() + 1);
        const int index = table.columnIndex(set.columns.first());
        if (index < 0)
            throw OraError(904, invalidIdentifier({set.columns.first()}), set.positions.front() + 1);
        if (onColumns.contains(set.columns.first()))
            throw OraError(
                38104,
                QStringLiteral("Columns referenced in the ON Clause cannot be updated: \"%1\".\"%2\"")
                    .arg(targetAlias, set.columns.first()),
                set.positions.front() + 1);
        if (seen.contains(index))
            throw OraError(957, QStringLiteral("duplicate column name"), set.positions.front() + 1);
        seen.insert(index);
        const ColumnDef& c = table.columns[index];
        if (c.identityAlways)
            throw OraError(32796, QStringLiteral("cannot update a generated always identity column"),
                           set.positions.front() + 1);
        // The value is translated in the caller's scope: the target row for UPDATE, the target and
        // source rows for MERGE.
        Out v = expr(*set.value, scope);
        if (v.isBind)
            setBindContext(v, c.type);
        out << QStringLiteral("%1 = %2").arg(quoteName(c.name), storeCall(v, c, table));
    }
    return out;
}

// Returns the RETURNING clause with a leading space, ready to append, or an empty string if there
// is none. It also describes the returned columns in m_out and keeps the bare value list in
// triggerReturning for row-by-row work.
QString Translator::returningClause(const Statement& st, const TableDef& table)
{
    if (st.returning.empty())
        return QString();
    Scope row;
    Source s;
    s.alias = st.target->alias.isEmpty() ? table.name : st.target->alias;
    s.schema = st.target->alias.isEmpty() ? table.owner : QString();
    s.columns = table.columns;
    s.objectId = table.objectId;
    row.sources.push_back(s);
    QStringList values;
    for (const ExprPtr& e : st.returning) {
        if (hasAggregate(*e))
            throw Unimplemented(QStringLiteral("RETURNING of a group function"), e->pos + 1);
        const Out v = expr(*e, row);
        values << v.sql;
        qzdb::ColumnInfo c;
        // The number of columns stored so far is the index of the current expression: 0 for the
        // first, 1 for the second. This needs returningColumns to be empty at the start and one
        // INTO name per expression.
        c.name = st.returningInto[static_cast<qsizetype>(m_out->returningColumns.size())];
        c.type = v.type.type;
        c.typeName = v.type.name();
        c.scale = v.type.scale;
        m_out->returningColumns.push_back(c);
    }
    m_out->returningInto = st.returningInto;
    m_out->triggerReturning = values.join(QStringLiteral(", "));
    return QStringLiteral(" RETURNING ") + values.join(QStringLiteral(", "));
}

// ROWNUM numbers the rows that pass the other conditions, so "ROWNUM op constant" keeps a
// first run of them: the rows are picked by rowid from the target, limited as in a query block.
QString Translator::dmlWhere(const Statement& st, const TableDef& table, Scope& scope)
{
    if (!st.where)
        return QString();
    // The plain case: the condition is appended as it is. The text starts with a space and is
    // empty without a WHERE, so callers can add it unconditionally.
    if (!mentionsRownum(*st.where))
        return QStringLiteral(" WHERE ") + expr(*st.where, scope).sql;
    std::vector<const Expr*> conjuncts;
    // Splits the condition at its top-level ANDs. "ROWNUM <= 5 AND A = 1" becomes two parts, the
    // first a bound and the second an ordinary condition. An OR stays one part, since neither side
    // of it holds alone.
    std::function<void(const Expr&)> split = [&](const Expr& x) {
        if (x.kind == ExprKind::And) {
            split(*x.args[0]);
            split(*x.args[1]);
        } else {
            conjuncts.push_back(&x);
        }
    };
    split(*st.where);
    QStringList bounds;
    QStringList conditions;
    for (const Expr* c : conjuncts) {
        // A part taken as a bound goes into bounds and must not also appear among the conditions,
        // which are applied before rows are counted.
        if (rownumBound(*c, scope, bounds))
            continue;
        if (mentionsRownum(*c))
            throw Unimplemented(QStringLiteral("ROWNUM in this condition"), c->pos + 1);
        conditions << expr(*c, scope).sql;
    }
    const QString alias = scope.sources.front().emitAlias;
    // The subquery uses the target's alias again on purpose: the conditions were translated with
    // it and so refer to the inner copy of the table. The filter runs before LIMIT, so only rows
    // that pass it use up the limit. The texts are filled in by one arg call, so percent signs
    // within them are left alone.
    return QStringLiteral(" WHERE %1.rowid IN (SELECT %1.rowid FROM %2 AS %1%3 LIMIT ora_rownum_limit(%4))")
        .arg(alias, quoteName(table.sqliteName),
             conditions.isEmpty() ? QString()
                                  : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
             bounds.join(QStringLiteral(", ")));
}

std::shared_ptr<Translation> Translator::update(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("UPDATE"));
    if (!m_insteadOfBody.isEmpty())
        return insteadOf(st, table);
    // Only indexes on columns being set matter here: changing other columns leaves an index entry
    // as it was.
    checkUsableIndexes(*table, &st.sets, st.target->pos);
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    const QStringList sets = setList(st.sets, *table, scope);
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3")
                      .arg(quoteName(table->sqliteName), s.emitAlias, sets.join(QStringLiteral(", ")));
    const QString where = dmlWhere(st, *table, scope);
    sql += where;
    m_out->sql = sql + returningClause(st, *table);
    // Each "COL = value" of the SET list gives its value to the rows query.
    QStringList values;
    for (size_t i = 0; i < st.sets.size(); ++i) {
        const int index = table->columnIndex(st.sets[i].columns.first());
        m_out->triggerColumns.push_back(index);
        // Cuts off the quoted name and the three characters " = ". From "A" = ora_store(…) six
        // characters go, quotes included, and the store call remains. sets and st.sets have one
        // entry per clause, so the same index fits both.
        values << sets[static_cast<qsizetype>(i)].mid(quoteName(table->columns[index].name).size() + 3);
    }
    // SQLite works the WHERE and SET values out row by row as it writes: a subquery there that
    // reads the table itself would see the rows already changed. Such an UPDATE reads its rows
    // first.
    const QString target = quoteName(table->sqliteName);
    // This is a search for the quoted table name in the SQL text, not an analysis of it. A match
    // that is no real read merely makes the statement read its rows first.
    const bool readsTarget =
        where.contains(target) ||
        std::any_of(values.begin(), values.end(), [&](const QString& v) { return v.contains(target); });
    // The rowid comes first, then the new values in the order of triggerColumns.
    rowsQuery(*table,
              QStringLiteral("SELECT %1.rowid, %2 FROM %3 AS %1%4")
                  .arg(s.emitAlias, values.join(QStringLiteral(", ")), target, where),
              readsTarget);
    return m_out;
}

std::shared_ptr<Translation> Translator::remove(const Statement& st)
{
    auto table = dmlTarget(*st.target, QStringLiteral("DELETE"));
    if (!m_insteadOfBody.isEmpty())
        return insteadOf(st, table);
    checkUsableIndexes(*table, nullptr, st.target->pos);
    m_out->target = table;
    Scope scope = targetScope(*st.target, *table);
    const Source& s = scope.sources.front();
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(quoteName(table->sqliteName), s.emitAlias);
    const QString where = dmlWhere(st, *table, scope);
    sql += where;
    m_out->sql = sql + returningClause(st, *table);
    const QString rows = QStringLiteral("SELECT %1.rowid FROM %2 AS %1%3")
                             .arg(s.emitAlias, quoteName(table->sqliteName), where);
    // A table without triggers of its own still goes through triggerRows if triggeredChildren is
    // not empty; rowsQuery looks at the table's own triggers only.
    if (!table->triggeredChildren.empty())
        m_out->triggerRows = rows;
    else
        rowsQuery(*table, rows);
    return m_out;
}

namespace {

// The target's columns that an ON condition reads: MERGE may not update them.
void onColumns(const Expr& e, const Source& target, const Source& source, QSet<QString>& out)
{
    if (e.kind == ExprKind::Column) {
        const QString name = e.parts.last();
        // The part before the column name decides. With target alias T, both T.ID and OWNER.T.ID
        // add ID, while S.ID adds nothing.
        if (e.parts.size() >= 2) {
            if (e.parts.at(e.parts.size() - 2) == target.alias)
                out.insert(name);
            return;
        }
        // An unqualified name counts as the target's unless the source has a column of that name.
        bool inSource = false;
        for (const ColumnDef& c : source.columns)
            inSource = inSource || c.name == name;
        if (!inSource)
            out.insert(name);
        return;
    }
    if (e.kind == ExprKind::Subquery || e.kind == ExprKind::Exists)
        return;
    for (const auto& a : e.args)
        if (a)
            onColumns(*a, target, source, out);
}

} // namespace

// MERGE as SQLite statements run in order in one statement savepoint: the UPDATE of the
// matched rows (each target row matched by one source row at most: ORA-30926), the INSERT
// of the source rows nothing matched, then the DELETE of updated rows that DELETE WHERE
// picks. Rows inserted by this statement stay out of that DELETE: their rowids lie above
// the highest one before the INSERT, which ora_merge_mark keeps for it.
std::shared_ptr<Translation> Translator::merge(const Statement& st)
{
    auto table = dmlTarget(*st.target, st.whenMatched ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"));
    if (!m_insteadOfBody.isEmpty())
        throw Unimplemented(QStringLiteral("MERGE into a view"), st.target->pos + 1);
    checkUsableIndexes(*table, nullptr, st.target->pos);
    if (table->triggers)
        throw Unimplemented(QStringLiteral("MERGE into a table with triggers"), st.target->pos + 1);
    m_out->target = table;
    // Two scopes are kept: sourceScope knows the source row alone and serves the INSERT branch,
    // while both holds the target row and then the source row for ON, SET and the other
    // conditions.
    Scope sourceScope;
    const QString source = fromItem(*st.source, sourceScope, nullptr);
    const Source& sourceRow = sourceScope.sources.front();
    Scope both = targetScope(*st.target, *table);
    // A copy, not a reference: the push_back on both.sources below may move its elements.
    // sourceRow can stay a reference because nothing is added to sourceScope after this.
    const Source targetRow = both.sources.front();
    // With equal aliases a qualified column could mean either row.
    if (sourceRow.alias == targetRow.alias)
        throw OraError(918, QStringLiteral("column ambiguously defined"), st.source->pos + 1);
    both.sources.push_back(sourceRow);
    const QString on = expr(*st.mergeOn, both).sql;
    const QString target = quoteName(table->sqliteName);
    const QString matchedBy =
        QStringLiteral("(SELECT count(*) FROM %1 WHERE %2)").arg(source, on); // per target row

    std::vector<SqlStep> steps;
    // Holds its own leading AND, so it can be pasted after the ON condition wherever that is
    // repeated, and adds nothing when it is empty.
    QString updateWhere;
    // What the statement reads besides the target row it writes: where that reads the target,
    // the steps would see rows already changed.
    QStringList reads{source, on};
    // No matched rows unless WHEN MATCHED gives them.
    QString matchedRows = QStringLiteral("SELECT 1 WHERE 0");
    if (st.whenMatched) {
        QSet<QString> protectedColumns;
        // For ON (T.ID = S.ID) this collects ID, and setList then refuses SET ID = … with
        // ORA-38104.
        onColumns(*st.mergeOn, targetRow, sourceRow, protectedColumns);
        const QStringList sets = setList(st.sets, *table, both, protectedColumns, targetRow.alias);
        if (st.updateWhere)
            updateWhere = QStringLiteral(" AND ") + expr(*st.updateWhere, both).sql;
        QStringList values;
        for (qsizetype i = 0; i < sets.size(); ++i) {
            const int index = table->columnIndex(st.sets[static_cast<size_t>(i)].columns.first());
            m_out->triggerColumns.push_back(index);
            values << sets[i].mid(quoteName(table->columns[index].name).size() + 3);
        }
        reads << values << updateWhere;
        matchedRows =
            QStringLiteral("SELECT %1.rowid, %2 FROM %3 AS %1, %4 WHERE %5%6")
                .arg(targetRow.emitAlias, values.join(QStringLiteral(", ")), target, source, on, updateWhere);
        // SQLite's UPDATE … FROM would quietly use one of several matching source rows.
        // ora_merge_stable is given the number of matches for the target row, so that more than
        // one can be reported instead.
        steps.push_back({QStringLiteral("UPDATE %1 AS %2 SET %3 FROM %4 WHERE %5%6 AND ora_merge_stable(%7)")
                             .arg(target, targetRow.emitAlias, sets.join(QStringLiteral(", ")), source, on,
                                  updateWhere, matchedBy),
                         true});
    }
    QString deleteStep;
    if (st.deleteWhere) {
        const QString picked = expr(*st.deleteWhere, both).sql;
        // This step runs after the UPDATE, so the DELETE WHERE condition sees the new values of
        // the target row. The EXISTS repeats the ON and UPDATE conditions to tie that row to its
        // source row.
        deleteStep = QStringLiteral("DELETE FROM %1 AS %2 WHERE %2.rowid <= ora_merge_mark() AND EXISTS "
                                    "(SELECT 1 FROM %3 WHERE %4%5 AND %6)")
                         .arg(target, targetRow.emitAlias, source, on, updateWhere, picked);
    }
    if (st.whenNotMatched) {
        // The mark has to be taken before the INSERT step. With a highest rowid of 7, a row
        // inserted as 8 fails "rowid <= 7" and is kept. In an empty table max(rowid) is NULL, and
        // the mark becomes 0.
        if (deleteStep.size())
            steps.push_back(
                {QStringLiteral("SELECT ora_merge_mark(coalesce(max(rowid), 0)) FROM %1").arg(target),
                 false});
        const InsertShape shape = insertShape(*table, st.insertColumns, st.insertColumnPositions);
        const auto& row = st.values.front();
        checkValueCount(row.size(), shape.targetColumns.size(), st.target->pos);
        // The inserted values read the source row only.
        QStringList values;
        for (size_t i = 0; i < row.size(); ++i) {
            const ColumnDef& c = table->columns[shape.targetColumns[i]];
            Out v = expr(*row[i], sourceScope);
            if (v.isBind)
                setBindContext(v, c.type);
            values << storeCall(v, c, *table);
        }
        values << shape.defaults;
        // An ON condition that comes out NULL is no match, so such a source row is inserted.
        QString picked = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3)")
                             .arg(target, targetRow.emitAlias, on);
        if (st.insertWhere) {
            const QString where = expr(*st.insertWhere, sourceScope).sql;
            picked += QStringLiteral(" AND ") + where;
            reads << where;
        }
        reads << values;
        steps.push_back({QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5")
                             .arg(target, shape.names.join(QStringLiteral(", ")),
                                  values.join(QStringLiteral(", ")), source, picked),
                         true});
        // Selects the same rows as the INSERT step without writing them. Its values are in the
        // order of mergeInsertColumns, which is why the loop below adds the defaulted columns
        // after the targets.
        m_out->mergeInsertRows = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                     .arg(values.join(QStringLiteral(", ")), source, picked);
        m_out->mergeInsertColumns = shape.targetColumns;
        for (size_t i = 0; i < table->columns.size(); ++i)
            if (!table->columns[i].defaultText.trimmed().isEmpty() &&
                std::find(shape.targetColumns.begin(), shape.targetColumns.end(), static_cast<int>(i)) ==
                    shape.targetColumns.end())
                m_out->mergeInsertColumns.push_back(static_cast<int>(i));
    } else if (deleteStep.size()) {
        // Nothing is inserted in this case, but the DELETE still compares with ora_merge_mark(),
        // so the mark has to be set for this statement.
        steps.push_back(
            {QStringLiteral("SELECT ora_merge_mark(coalesce(max(rowid), 0)) FROM %1").arg(target), false});
    }
    if (deleteStep.size())
        steps.push_back({deleteStep, false});
    // Needs at least one step, which any of the matched, not matched or delete branches provides.
    // The order in steps is the order of execution.
    m_out->sql = steps.front().sql;
    m_out->followUps.assign(steps.begin() + 1, steps.end());
    // Without DELETE WHERE it may read all its rows first and write them one at a time: it
    // does so where it reads its own target, or where it is too deep for SQLite in one piece.
    if (!deleteStep.isEmpty()) {
        // With a DELETE step only the SQL steps describe the statement, so the row-by-row data
        // gathered above is dropped and neither rows field is set.
        m_out->triggerColumns.clear();
        m_out->mergeInsertRows.clear();
        m_out->mergeInsertColumns.clear();
    } else if (std::any_of(reads.begin(), reads.end(),
                           [&](const QString& r) { return r.contains(target); })) {
        // The row queries take over the whole work here: matchedRows covers the UPDATE and
        // mergeInsertRows the INSERT. The follow-ups are cleared so that the INSERT is not left in
        // both forms.
        m_out->triggerRows = matchedRows;
        m_out->followUps.clear();
    } else {
        // The steps stay in place beside the rows query, so either way of running the statement
        // remains open.
        m_out->snapshotRows = matchedRows;
    }
    return m_out;
}

} // namespace sample::translator
