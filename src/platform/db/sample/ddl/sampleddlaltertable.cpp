// ALTER TABLE: columns, constraints, partitions, storage and the other table clauses.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include "platform/db/sample/commands/sampletemporarytables.h"
#include "platform/db/sample/program/samplejava.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/program/sampletriggers.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <memory>

#include <sqlite3.h>

#include <tuple>

namespace sample::ddl {

namespace {

struct ConstraintRow
{
    qint64 id = 0;
    QString type;
    QString columns;
    QString condition;
    QString status;
    qint64 indexId = 0;
};

std::optional<ConstraintRow> FindConstraint(sqlite3* db, qint64 tableId, const QString& name)
{
    Sql find(
        db, QStringLiteral("SELECT C.CON_ID, C.TYPE, C.COLUMNS, C.SEARCH_CONDITION, C.STATUS, X.INDEX_OBJ_ID "
                           "FROM \"SYS$CON\" C LEFT JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID WHERE "
                           "C.OBJ_ID = ? AND C.NAME = ?"));
    find.bind(1, tableId).bind(2, name);
    if (!find.step())
        return std::nullopt;
    return ConstraintRow{find.integer(0), find.text(1), find.text(2),
                         find.text(3),    find.text(4), find.integer(5)};
}

bool IsNotNullCheck(const ConstraintRow& k)
{
    return k.type == QLatin1String("C") && k.condition == QStringLiteral("\"%1\" IS NOT NULL").arg(k.columns);
}

} // namespace

namespace {

struct NewColumn
{
    ColumnDeclaration declared;
    ColumnTypeInfo type;
    bool notNull = false;
};

QString tableName(qint64 tableId)
{
    return SqliteQuote(QStringLiteral("O%1").arg(tableId));
}

void touchTable(SampleSession& session, sqlite3* db, qint64 tableId)
{
    Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
    touch.bind(1, Now(session)).bind(2, tableId).run();
}

bool tableHasRows(sqlite3* db, qint64 tableId, const QString& where = QString())
{
    Sql any(db, QStringLiteral("SELECT 1 FROM %1 %2 LIMIT 1").arg(tableName(tableId), where));
    return any.step();
}

int columnPosition(sqlite3* db, qint64 tableId, const QString& column)
{
    Sql find(db, QStringLiteral("SELECT COL_ID FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
    find.bind(1, tableId).bind(2, column);
    return find.step() ? static_cast<int>(find.integer(0)) : 0;
}

// The NOT NULL constraint of a column, as CREATE TABLE writes it.
void addNotNull(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                const QString& column)
{
    Sql con(db, QStringLiteral(
                    "INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID, COLUMNS, SEARCH_CONDITION, STATUS) "
                    "VALUES(?, ?, 'C', ?, ?, ?, 'ENABLED')"));
    con.bind(1, owner).bind(2, session.database().nextConstraintName(db)).bind(3, tableId).bind(4, column);
    con.bind(5, QStringLiteral("\"%1\" IS NOT NULL").arg(column)).run();
    Sql col(db, QStringLiteral("UPDATE \"SYS$COL\" SET NULLABLE = 'N' WHERE OBJ_ID = ? AND NAME = ?"));
    col.bind(1, tableId).bind(2, column).run();
}

// Constraints whose column list holds the column (single-column ones and the others).
std::vector<std::pair<qint64, QStringList>> constraintsOn(sqlite3* db, qint64 tableId, const QString& column)
{
    std::vector<std::pair<qint64, QStringList>> out;
    Sql find(db, QStringLiteral("SELECT CON_ID, COLUMNS FROM \"SYS$CON\" WHERE OBJ_ID = ?"));
    find.bind(1, tableId);
    while (find.step()) {
        const QStringList columns = find.text(1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (columns.contains(column))
            out.emplace_back(find.integer(0), columns);
    }
    return out;
}

// The constraint triggers of a table go before SQLite changes its columns; the catalog
// brings them back at the end of the DDL.
void dropConstraintTriggers(sqlite3* db, qint64 tableId)
{
    QStringList names;
    Sql find(db, QStringLiteral("SELECT NAME FROM sqlite_master WHERE TYPE = 'trigger' AND NAME GLOB 'K$*' "
                                "AND (TBL_NAME = ? OR SQL LIKE ?)"));
    find.bind(1, QStringLiteral("O%1").arg(tableId)).bind(2, QStringLiteral("%\"O%1\"%").arg(tableId));
    while (find.step())
        names << find.text(0);
    find.reset();
    for (const QString& n : names)
        ExecSqlite(db, QStringLiteral("DROP TRIGGER %1").arg(SqliteQuote(n)));
    NoteConstraintTableChange(db, tableId);
}

NewColumn parseNewColumn(SampleSession& session, Cursor& c, std::vector<ConstraintDef>& constraints)
{
    NewColumn col;
    col.declared = ParseColumnName(session, c);
    if (!AtVirtualColumnClause(c))
        ParseColumnType(c, col.declared);
    if (AtIdentityClause(c))
        ParseIdentityClause(session, c, col.declared);
    else if (AtVirtualColumnClause(c))
        ParseVirtualColumnClause(session, c, col.declared);
    if (!col.declared.typeName.isEmpty())
        col.type = ResolveColumnType(col.declared);
    ParseColumnClauses(c, col.declared, constraints);
    if (!col.declared.identity.isEmpty())
        CheckIdentityColumn(col.declared, col.type.type);
    if (!col.declared.virtualExpression.isEmpty() && !col.declared.defaultText.isEmpty())
        throw OraError(54025, QStringLiteral("Virtual Columns cannot have a default value"),
                       col.declared.pos + 1);
    CheckColumnDefault(session, col.declared.defaultText, col.declared.pos + 1);
    CheckDefaultOnNull(session, col.declared);
    col.notNull = col.declared.notNull;
    return col;
}

QString tablespaceOfTable(sqlite3* db, qint64 tableId)
{
    Sql find(db, QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
    find.bind(1, tableId);
    return find.step() ? find.text(0) : QString();
}

// ADD: columns and out-of-line constraints, alone or in a parenthesized list. The rows
// already there must pass the new constraints.
// A virtual column added: SQLite's generated column over the stored ones.
// ADD or MODIFY of columns or table constraints (not of partitions or constraint states).
bool atColumnClause(const Cursor& c)
{
    if (c.at("ADD"))
        return !c.at("PARTITION", 1) && !c.at("SUPPLEMENTAL", 1);
    return c.at("MODIFY") && !c.at("CONSTRAINT", 1) && !c.at("PARTITION", 1) && !c.at("SUBPARTITION", 1) &&
           !c.at("PRIMARY", 1) && !c.at("UNIQUE", 1);
}

// The names of a table's virtual columns.
static QStringList virtualColumnNames(sqlite3* db, qint64 objectId)
{
    QStringList names;
    Sql existing(db, QStringLiteral("SELECT NAME FROM \"SYS$VIRTUALCOL\" WHERE OBJ_ID = ?"));
    existing.bind(1, objectId);
    while (existing.step())
        names << existing.text(0);
    return names;
}

// A virtual column's new expression: recorded, and the SQLite column computes it from now on
// (a virtual column holds nothing that would have to be rewritten).
void modifyVirtualColumn(SampleSession& session, sqlite3* db, const TableDef& table, const QString& column,
                         const QString& expression, int pos)
{
    QStringList virtualColumns = virtualColumnNames(db, table.objectId);
    if (!virtualColumns.contains(column))
        throw Unimplemented(QStringLiteral("ALTER TABLE MODIFY of a stored column into a virtual one"), pos);
    ColumnDeclaration declared;
    declared.pos = pos - 1;
    declared.name = column;
    declared.virtualExpression = expression;
    virtualColumns.removeAll(column);
    CheckVirtualReferences(declared, virtualColumns);
    RowExpression e;
    try {
        e = TranslateRowExpression(expression, table, session.database(), session.context());
    } catch (EDatabaseError& error) {
        error.setErrorOffset(pos);
        throw;
    }
    QStringList names;
    QString storage;
    for (const ColumnDef& c : table.columns) {
        names << c.name;
        if (c.name == column)
            storage = StorageType(c.type);
    }
    Sql update(db,
               QStringLiteral("UPDATE \"SYS$VIRTUALCOL\" SET EXPRESSION = ? WHERE OBJ_ID = ? AND NAME = ?"));
    update.bind(1, NormalisedExpression(expression, names)).bind(2, table.objectId).bind(3, column).run();
    RedeclareSqliteColumn(db, table.objectId, column,
                          QStringLiteral("%1 AS (%2) VIRTUAL").arg(storage, e.sql), std::nullopt);
}

void addVirtualColumn(SampleSession& session, sqlite3* db, const TableDef& table, NewColumn& col,
                      int position)
{
    const ColumnDeclaration& declared = col.declared;
    const QStringList virtualColumns = virtualColumnNames(db, table.objectId);
    CheckVirtualReferences(declared, virtualColumns);
    RowExpression e;
    try {
        e = TranslateRowExpression(declared.virtualExpression, table, session.database(), session.context());
    } catch (EDatabaseError& error) {
        error.setErrorOffset(declared.pos + 1);
        throw;
    }
    if (declared.typeName.isEmpty()) {
        col.type.type = e.type;
        col.type.sqliteType = StorageType(e.type);
        col.type.hasPrecision = e.type.type == qzdb::OraType::Number && e.type.precision > 0;
        col.type.hasScale = e.type.type == qzdb::OraType::Number && e.type.scale != -127;
    }
    InsertColumn(db, table.objectId, position, declared.name, col.type.type, col.type.hasPrecision,
                 col.type.hasScale, col.notNull, QString());
    QStringList names;
    for (const ColumnDef& column : table.columns)
        names << column.name;
    Sql expression(
        db, QStringLiteral("INSERT INTO \"SYS$VIRTUALCOL\"(OBJ_ID, NAME, EXPRESSION) VALUES(?, ?, ?)"));
    expression.bind(1, table.objectId)
        .bind(2, declared.name)
        .bind(3, NormalisedExpression(declared.virtualExpression, names))
        .run();
    ExecSqlite(db,
               QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 AS (%4) VIRTUAL")
                   .arg(tableName(table.objectId), SqliteQuote(declared.name), col.type.sqliteType, e.sql));
}

// The columns and constraints of an ADD clause.
struct AddClause
{
    std::vector<NewColumn> columns;
    std::vector<ConstraintDef> constraints;
};

AddClause readAddClause(SampleSession& session, Cursor& c)
{
    AddClause clause;
    const bool list = c.accept("(");
    do {
        if (AtTableConstraint(c))
            clause.constraints.push_back(ParseTableConstraint(c));
        else
            clause.columns.push_back(parseNewColumn(session, c, clause.constraints));
    } while (list && c.accept(","));
    if (list)
        c.expect(")");
    return clause;
}

void addColumns(SampleSession& session, AddClause clause, const QString& owner, const QString& name, int pos)
{
    std::vector<NewColumn>& columns = clause.columns;
    const std::vector<ConstraintDef>& constraints = clause.constraints;
    InDdl(session, [&](sqlite3* db) {
        const Object t = TableToChange(session, db, owner, name, pos, QStringLiteral("ALTER ANY TABLE"));
        touchTable(session, db, t.id);
        // Views name their columns when compiled: a new column leaves them valid from 11.1 on.
        if (!columns.empty() && !ServerAtLeast(session, "11.1"))
            InvalidateDependentViews(session, db, owner, name);
        Sql last(db, QStringLiteral("SELECT COALESCE(MAX(COL_ID), 0) FROM \"SYS$COL\" WHERE OBJ_ID = ?"));
        last.bind(1, t.id);
        last.step();
        int position = static_cast<int>(last.integer(0));
        last.reset();
        const auto def = LoadTableDef(db, t.id, owner, name);
        for (NewColumn& col : columns) {
            if (columnPosition(db, t.id, col.declared.name))
                throw OraError(1430, QStringLiteral("column being added already exists in table"),
                               col.declared.pos + 1);
            if (!col.declared.virtualExpression.isEmpty()) {
                addVirtualColumn(session, db, *def, col, ++position);
                continue;
            }
            // An identity numbers the rows already there from its sequence, in their order.
            std::optional<IdentitySequence> identity;
            if (!col.declared.identity.isEmpty()) {
                if (!SelectIds(db, QStringLiteral("SELECT SEQ_OBJ_ID FROM \"SYS$IDENTITY\" WHERE OBJ_ID = ?"),
                               t.id)
                         .empty())
                    throw OraError(30669, QStringLiteral("table can have only one identity column"),
                                   col.declared.pos + 1);
                Sql count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tableName(t.id)));
                count.step();
                const qint64 rows = count.integer(0);
                count.reset();
                identity = AddIdentitySequence(session, db, owner, t.id, col.declared, rows);
                col.declared.defaultText = identity->defaultText;
            }
            if (col.notNull && col.declared.defaultText.isEmpty() && tableHasRows(db, t.id))
                throw OraError(1758, QStringLiteral("table must be empty to add mandatory (NOT NULL) column"),
                               col.declared.pos + 1);
            InsertColumn(db, t.id, ++position, col.declared.name, col.type.type, col.type.hasPrecision,
                         col.type.hasScale, col.notNull, col.declared.defaultText);
            RecordDefaultOnNull(db, t.id, col.declared);
            ExecSqlite(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(tableName(t.id), SqliteQuote(col.declared.name), col.type.sqliteType));
            if (identity) {
                Sql number(db, QStringLiteral("UPDATE %1 SET %2 = X.V FROM (SELECT rowid AS R, ?1 + ?2 * "
                                              "(ROW_NUMBER() OVER (ORDER BY rowid) - 1) AS V FROM %1) AS X "
                                              "WHERE %1.rowid = X.R")
                                   .arg(tableName(t.id), SqliteQuote(col.declared.name)));
                number.bind(1, identity->start).bind(2, identity->increment).run();
            } else if (!col.declared.defaultText.isEmpty()) {
                // Rows already there take the default, as on the server.
                const QString value =
                    TranslateRowCondition(col.declared.defaultText, *def, QStringLiteral("NEW"),
                                          session.database(), session.context());
                ExecSqlite(db, QStringLiteral("UPDATE %1 SET %2 = %3")
                                   .arg(tableName(t.id), SqliteQuote(col.declared.name), value));
            }
        }
        for (const ConstraintDef& k : constraints)
            for (const QString& column : k.columns)
                if (!columnPosition(db, t.id, column))
                    throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), k.pos);
        AddConstraints(session, owner, t.id, tablespaceOfTable(db, t.id), constraints, RowCheck::Validate);
    });
}

// One column of a MODIFY clause.
struct ColumnChange
{
    QString column;
    int pos = 0;
    std::optional<ColumnDeclaration> type;
    QString virtualExpression; // AS (expression) of a virtual column
    std::optional<QString> defaultText;
    bool defaultOnNull = false;
    int nullability = 0; // 1 NOT NULL, -1 NULL
};

std::vector<ColumnChange> readModifyClause(SampleSession& session, Cursor& c)
{
    using Change = ColumnChange;
    const bool list = c.accept("(");
    std::vector<Change> changes;
    do {
        Change change;
        change.pos = c.pos();
        change.column = c.name();
        if (AtVirtualColumnClause(c)) {
            ColumnDeclaration declared;
            declared.pos = change.pos - 1;
            declared.name = change.column;
            ParseVirtualColumnClause(session, c, declared);
            change.virtualExpression = declared.virtualExpression;
        } else if (!c.at("DEFAULT") && !c.at("NOT") && !c.at("NULL")) {
            ColumnDeclaration declared;
            declared.pos = change.pos - 1;
            declared.name = change.column;
            ParseColumnType(c, declared);
            change.type = std::move(declared);
        }
        for (;;) {
            if (c.accept("DEFAULT")) {
                if (c.at("ON") && c.at("NULL", 1)) {
                    // DEFAULT ON NULL came with 12.1: an older server finds no expression.
                    if (!ServerAtLeast(session, "12.1"))
                        throw OraError(936, QStringLiteral("missing expression"), c.pos());
                    c.take();
                    c.take();
                    change.defaultOnNull = true;
                }
                // DEFAULT NULL: the server keeps the word as the default's text.
                if (c.accept("NULL")) {
                    change.defaultText = QStringLiteral("NULL");
                    continue;
                }
                const int at = c.pos();
                change.defaultText = c.rawUntil({QStringLiteral("NOT"), QStringLiteral("NULL"),
                                                 QStringLiteral(","), QStringLiteral(")")});
                CheckColumnDefault(session, *change.defaultText, at);
            } else if (c.at("NOT") && c.at("NULL", 1)) {
                c.take();
                c.take();
                change.nullability = 1;
            } else if (c.accept("NULL")) {
                change.nullability = -1;
            } else {
                break;
            }
        }
        changes.push_back(std::move(change));
    } while (list && c.accept(","));
    if (list)
        c.expect(")");
    return changes;
}

void modifyColumns(SampleSession& session, const std::vector<ColumnChange>& changes, const QString& owner,
                   const QString& name, int pos)
{
    using Change = ColumnChange;
    InDdl(session, [&](sqlite3* db) {
        const Object t = TableToChange(session, db, owner, name, pos, QStringLiteral("ALTER ANY TABLE"));
        touchTable(session, db, t.id);
        InvalidateDependentViews(session, db, owner, name);
        for (const Change& change : changes) {
            const int position = columnPosition(db, t.id, change.column);
            if (!position)
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(change.column),
                               change.pos);
            const auto def = LoadTableDef(db, t.id, owner, name);
            const SqlType& old = def->columns[static_cast<size_t>(position - 1)].type;
            const QString column = SqliteQuote(change.column);
            if (!change.virtualExpression.isEmpty())
                modifyVirtualColumn(session, db, *def, change.column, change.virtualExpression, change.pos);
            if (change.type) {
                const ColumnTypeInfo info = ResolveColumnType(*change.type);
                const bool sameFamily =
                    (old.isNumeric() && info.type.isNumeric()) ||
                    (old.isCharacter() && info.type.isCharacter() && old.type != qzdb::OraType::Clob &&
                     info.type.type != qzdb::OraType::Clob) ||
                    old.type == info.type.type;
                if (!sameFamily && tableHasRows(db, t.id, QStringLiteral("WHERE %1 IS NOT NULL").arg(column)))
                    throw OraError(1439,
                                   QStringLiteral("column to be modified must be empty to change datatype"),
                                   change.pos);
                // An empty column takes the storage of its new type (a number column turns
                // into text); one with values keeps it within its family.
                if (!tableHasRows(db, t.id, QStringLiteral("WHERE %1 IS NOT NULL").arg(column)))
                    RedeclareSqliteColumn(db, t.id, change.column, info.sqliteType, std::nullopt);
                if (info.type.isCharacter() &&
                    tableHasRows(
                        db, t.id,
                        QStringLiteral("WHERE %1(%2) > %3")
                            .arg(info.type.charSemantics ? QStringLiteral("length")
                                                         : QStringLiteral("ora_lengthb"),
                                 column)
                            .arg(info.type.charSemantics ? info.type.charLength : info.type.byteSize)))
                    throw OraError(
                        1441, QStringLiteral("cannot decrease column length because some value is too big"),
                        change.pos);
                if (info.type.isNumeric() && info.type.precision > 0 && old.isNumeric() &&
                    (old.precision == 0 ||
                     info.type.precision - info.type.scale < old.precision - old.scale ||
                     info.type.scale < old.scale) &&
                    tableHasRows(db, t.id, QStringLiteral("WHERE %1 IS NOT NULL").arg(column)))
                    throw OraError(
                        1440,
                        QStringLiteral("column to be modified must be empty to decrease precision or scale"),
                        change.pos);
                Sql col(db, QStringLiteral("DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ? AND COL_ID = ?"));
                col.bind(1, t.id).bind(2, qint64(position)).run();
                const ColumnDef& was = def->columns[static_cast<size_t>(position - 1)];
                InsertColumn(db, t.id, position, change.column, info.type, info.hasPrecision, info.hasScale,
                             !was.type.nullable, was.defaultText);
            }
            if (change.defaultText) {
                Sql col(db, QStringLiteral(
                                "UPDATE \"SYS$COL\" SET DATA_DEFAULT = ? WHERE OBJ_ID = ? AND COL_ID = ?"));
                col.bind(1, change.defaultText->isEmpty() ? QString() : *change.defaultText)
                    .bind(2, t.id)
                    .bind(3, qint64(position))
                    .run();
                // A DEFAULT without ON NULL takes ON NULL away.
                Sql forget(db,
                           QStringLiteral("DELETE FROM \"SYS$DEFAULTONNULL\" WHERE OBJ_ID = ? AND NAME = ?"));
                forget.bind(1, t.id).bind(2, change.column).run();
                if (change.defaultOnNull) {
                    Sql onNull(
                        db, QStringLiteral("INSERT INTO \"SYS$DEFAULTONNULL\"(OBJ_ID, NAME) VALUES(?, ?)"));
                    onNull.bind(1, t.id).bind(2, change.column).run();
                }
            }
            Sql notNull(db,
                        QStringLiteral("SELECT CON_ID FROM \"SYS$CON\" WHERE OBJ_ID = ? AND TYPE = 'C' AND "
                                       "SEARCH_CONDITION = ?"));
            notNull.bind(1, t.id).bind(2, QStringLiteral("\"%1\" IS NOT NULL").arg(change.column));
            const qint64 existing = notNull.step() ? notNull.integer(0) : 0;
            notNull.reset();
            // DEFAULT ON NULL makes a nullable column NOT NULL.
            if (change.nullability == 1 || (change.defaultOnNull && !existing)) {
                if (existing)
                    throw OraError(1442,
                                   QStringLiteral("column to be modified to NOT NULL is already NOT NULL"),
                                   change.pos);
                if (tableHasRows(db, t.id, QStringLiteral("WHERE %1 IS NULL").arg(column)))
                    throw OraError(2296, QStringLiteral("cannot enable (%1.) - null values found").arg(owner),
                                   change.pos);
                addNotNull(session, db, owner, t.id, change.column);
            } else if (change.nullability == -1) {
                if (!existing)
                    throw OraError(1451,
                                   QStringLiteral("column to be modified to NULL cannot be modified to NULL"),
                                   change.pos);
                // A SQLite NOT NULL made by CREATE TABLE would still refuse NULL.
                RedeclareSqliteColumn(db, t.id, change.column, std::nullopt, false);
                DropConstraintRows(db, existing);
                Sql col(db, QStringLiteral(
                                "UPDATE \"SYS$COL\" SET NULLABLE = 'Y' WHERE OBJ_ID = ? AND COL_ID = ?"));
                col.bind(1, t.id).bind(2, qint64(position)).run();
            }
        }
    });
}

void dropColumns(SampleSession& session, Cursor& c, const QString& owner, const QString& name, int pos)
{
    QStringList columns;
    if (c.accept("COLUMN"))
        columns << c.name();
    else
        columns = c.nameList();
    if (c.accept("CASCADE"))
        c.expect("CONSTRAINTS");
    c.accept("ONLINE");
    if (c.accept("CHECKPOINT"))
        c.integer();
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        const Object t = TableToChange(session, db, owner, name, pos, QStringLiteral("ALTER ANY TABLE"));
        DropTableColumns(session, db, t, columns, pos);
    });
}

} // namespace

void DropTableColumns(SampleSession& session, sqlite3* db, const Object& t, const QStringList& columns,
                      int pos)
{
    touchTable(session, db, t.id);
    InvalidateDependentViews(session, db, t.owner, t.name);
    for (const QString& column : columns) {
        if (!columnPosition(db, t.id, column))
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(column), pos);
        Sql count(db, QStringLiteral("SELECT COUNT(*) FROM \"SYS$COL\" WHERE OBJ_ID = ?"));
        count.bind(1, t.id);
        count.step();
        if (count.integer(0) <= 1)
            throw OraError(12983, QStringLiteral("cannot drop all columns in a table"), pos);
        count.reset();
        Sql key(db, QStringLiteral("SELECT 1 FROM \"SYS$PARTKEY\" WHERE OBJ_ID = ? AND COLUMN_NAME = ?"));
        key.bind(1, t.id).bind(2, column);
        if (key.step())
            throw OraError(12984, QStringLiteral("cannot drop partitioning column"), pos);
        key.reset();
        // Constraints on the column go with it; one over other columns too stops the drop.
        for (const auto& [conId, conColumns] : constraintsOn(db, t.id, column)) {
            if (conColumns.size() > 1)
                throw OraError(12991, QStringLiteral("column is referenced in a multi-column constraint"),
                               pos);
            Sql refs(db, QStringLiteral("SELECT CON_ID FROM \"SYS$CONX\" WHERE R_CON_ID = ?"));
            refs.bind(1, conId);
            std::vector<qint64> dependents;
            while (refs.step())
                dependents.push_back(refs.integer(0));
            refs.reset();
            for (qint64 id : dependents)
                DropConstraintRows(db, id);
            Sql index(db, QStringLiteral("SELECT INDEX_OBJ_ID FROM \"SYS$CONX\" WHERE CON_ID = ?"));
            index.bind(1, conId);
            const qint64 indexId = index.step() && !index.isNull(0) ? index.integer(0) : 0;
            index.reset();
            if (indexId)
                DropIndexObject(db, indexId);
            DropConstraintRows(db, conId);
        }
        // Indexes over the column are dropped, as on the server.
        for (qint64 indexId : TableIndexes(db, t.id)) {
            Sql cols(db, QStringLiteral("SELECT COLUMNS FROM \"SYS$IND\" WHERE OBJ_ID = ?"));
            cols.bind(1, indexId);
            const bool uses = cols.step() && cols.text(0).split(QLatin1Char(',')).contains(column);
            cols.reset();
            if (uses)
                DropIndexObject(db, indexId);
        }
        dropConstraintTriggers(db, t.id);
        ExecSqlite(db,
                   QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(tableName(t.id), SqliteQuote(column)));
        const int position = columnPosition(db, t.id, column);
        Sql del(db, QStringLiteral("DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        del.bind(1, t.id).bind(2, column).run();
        Sql shift(
            db, QStringLiteral("UPDATE \"SYS$COL\" SET COL_ID = COL_ID - 1 WHERE OBJ_ID = ? AND COL_ID > ?"));
        shift.bind(1, t.id).bind(2, qint64(position)).run();
        Sql comment(db, QStringLiteral("DELETE FROM \"SYS$COMMENT\" WHERE OBJ_ID = ? AND COLUMN_NAME = ?"));
        comment.bind(1, t.id).bind(2, column).run();
        for (const char* sql : {"DELETE FROM \"SYS$VIRTUALCOL\" WHERE OBJ_ID = ? AND NAME = ?",
                                "DELETE FROM \"SYS$LOB\" WHERE OBJ_ID = ? AND COLUMN_NAME = ?",
                                "DELETE FROM \"SYS$DEFAULTONNULL\" WHERE OBJ_ID = ? AND NAME = ?",
                                "DELETE FROM \"SYS$COLTYPE\" WHERE OBJ_ID = ? AND NAME = ?"}) {
            Sql extra(db, QString::fromLatin1(sql));
            extra.bind(1, t.id).bind(2, column).run();
        }
    }
}

namespace {

void renameColumn(SampleSession& session, Cursor& c, const QString& owner, const QString& name, int pos)
{
    c.expect("COLUMN");
    const QString from = c.name();
    c.expect("TO");
    const QString to = c.name();
    CheckNameLength(session, to, pos);
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        const Object t = TableToChange(session, db, owner, name, pos, QStringLiteral("ALTER ANY TABLE"));
        touchTable(session, db, t.id);
        InvalidateDependentViews(session, db, owner, name);
        if (!columnPosition(db, t.id, from))
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(from), pos);
        if (columnPosition(db, t.id, to))
            throw OraError(957, QStringLiteral("duplicate column name"), pos);
        dropConstraintTriggers(db, t.id);
        ExecSqlite(db, QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3")
                           .arg(tableName(t.id), SqliteQuote(from), SqliteQuote(to)));
        auto rename = [&](const QString& list) {
            QStringList parts = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString& p : parts)
                if (p == from)
                    p = to;
            return parts.join(QLatin1Char(','));
        };
        Sql col(db, QStringLiteral("UPDATE \"SYS$COL\" SET NAME = ? WHERE OBJ_ID = ? AND NAME = ?"));
        col.bind(1, to).bind(2, t.id).bind(3, from).run();
        Sql comment(db,
                    QStringLiteral(
                        "UPDATE \"SYS$COMMENT\" SET COLUMN_NAME = ? WHERE OBJ_ID = ? AND COLUMN_NAME = ?"));
        comment.bind(1, to).bind(2, t.id).bind(3, from).run();
        Sql key(db, QStringLiteral(
                        "UPDATE \"SYS$PARTKEY\" SET COLUMN_NAME = ? WHERE OBJ_ID = ? AND COLUMN_NAME = ?"));
        key.bind(1, to).bind(2, t.id).bind(3, from).run();
        // Constraint and index column lists, and conditions that name the column.
        static const QRegularExpression word(QStringLiteral("[A-Za-z0-9_$#\"]+"));
        std::vector<std::tuple<qint64, QString, QString>> constraints;
        {
            Sql find(db, QStringLiteral(
                             "SELECT CON_ID, COLUMNS, SEARCH_CONDITION FROM \"SYS$CON\" WHERE OBJ_ID = ?"));
            find.bind(1, t.id);
            while (find.step())
                constraints.emplace_back(find.integer(0), find.text(1), find.text(2));
        }
        for (auto& [id, columns, condition] : constraints) {
            QString renamed;
            int at = 0;
            for (auto it = word.globalMatch(condition); it.hasNext();) {
                const auto m = it.next();
                renamed += condition.mid(at, m.capturedStart() - at);
                const QString w = m.captured();
                renamed += w == from || w == QStringLiteral("\"%1\"").arg(from)
                               ? (w.startsWith(QLatin1Char('"')) ? QStringLiteral("\"%1\"").arg(to) : to)
                               : w;
                at = m.capturedEnd();
            }
            renamed += condition.mid(at);
            Sql update(db, QStringLiteral(
                               "UPDATE \"SYS$CON\" SET COLUMNS = ?, SEARCH_CONDITION = ? WHERE CON_ID = ?"));
            update.bind(1, rename(columns))
                .bind(2, condition.isNull() ? QString() : renamed)
                .bind(3, id)
                .run();
        }
        for (qint64 indexId : TableIndexes(db, t.id)) {
            Sql cols(db, QStringLiteral("SELECT COLUMNS FROM \"SYS$IND\" WHERE OBJ_ID = ?"));
            cols.bind(1, indexId);
            const QString list = cols.step() ? cols.text(0) : QString();
            cols.reset();
            Sql update(db, QStringLiteral("UPDATE \"SYS$IND\" SET COLUMNS = ? WHERE OBJ_ID = ?"));
            update.bind(1, rename(list)).bind(2, indexId).run();
        }
    });
}

} // namespace

void AlterTable(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    auto table = [&](sqlite3* db) {
        return TableToChange(session, db, owner, name, pos, QStringLiteral("ALTER ANY TABLE"));
    };
    // ADD and MODIFY clauses one after another, then physical attributes: all are read before
    // any of them runs.
    if (atColumnClause(c)) {
        const QString tableName = name;
        std::vector<std::function<void()>> steps;
        while (atColumnClause(c)) {
            // Shared: a step is copied into its std::function; the columns it holds are not.
            if (c.take().is("ADD")) {
                auto clause = std::make_shared<AddClause>(readAddClause(session, c));
                steps.push_back([&session, &owner, &tableName, pos, clause] {
                    addColumns(session, std::move(*clause), owner, tableName, pos);
                });
            } else {
                auto changes = std::make_shared<std::vector<ColumnChange>>(readModifyClause(session, c));
                steps.push_back([&session, &owner, &tableName, pos, changes] {
                    modifyColumns(session, *changes, owner, tableName, pos);
                });
            }
        }
        TablePhysical physical;
        bool anyPhysical = false;
        while (!c.atEnd() && ParsePhysicalClause(session, c, physical))
            anyPhysical = true;
        c.expectEnd();
        for (const std::function<void()>& step : steps)
            step();
        if (anyPhysical)
            InDdl(session, [&](sqlite3* db) {
                const Object t = table(db);
                if (!physical.tablespace.isEmpty())
                    throw OraError(
                        14133, QStringLiteral("ALTER TABLE MOVE cannot be combined with other operations"),
                        pos);
                WriteTablePhysical(db, t.id, physical);
            });
        return;
    }
    if (c.at("DROP") && (c.at("COLUMN", 1) || c.at("(", 1))) {
        c.take();
        return dropColumns(session, c, owner, name, pos);
    }
    // SET UNUSED takes the columns out of the table at once: no view shows them again, and
    // DROP UNUSED COLUMNS finds nothing left to do.
    if (c.at("SET") && c.at("UNUSED", 1)) {
        c.take();
        c.take();
        return dropColumns(session, c, owner, name, pos);
    }
    if (c.at("DROP") && c.at("UNUSED", 1)) {
        c.take();
        c.take();
        c.expect("COLUMNS");
        if (c.accept("CHECKPOINT"))
            c.integer();
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) { touchTable(session, db, table(db).id); });
    }
    if (c.at("RENAME") && c.at("COLUMN", 1)) {
        c.take();
        return renameColumn(session, c, owner, name, pos);
    }
    if (c.at("RENAME") && !c.at("PARTITION", 1) && !c.at("SUBPARTITION", 1)) {
        c.take();
        c.expect("TO");
        const QString to = c.name(903);
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) {
            table(db);
            RenameObject(session, db, owner, name, to, pos);
        });
    }
    if (c.at("ADD") && c.at("PARTITION", 1)) {
        c.take();
        c.take();
        return InDdl(session, [&](sqlite3* db) { AddTablePartition(session, table(db), c, pos); });
    }
    if (c.at("COALESCE") && c.at("PARTITION", 1)) {
        c.take();
        c.take();
        const bool updateIndexes = AcceptUpdateIndexes(c);
        c.expectEnd();
        return InDdl(session,
                     [&](sqlite3* db) { CoalesceTablePartition(session, table(db), updateIndexes, pos); });
    }
    if ((c.at("TRUNCATE") || c.at("MOVE")) && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        const bool truncate = c.take().is("TRUNCATE");
        const bool sub = c.take().is("SUBPARTITION");
        const QString partition = c.name();
        TablePhysical physical;
        bool updateIndexes = false;
        while (!c.atEnd()) {
            if (AcceptUpdateIndexes(c)) {
                updateIndexes = true;
            } else if (truncate && (c.accept("DROP") || c.accept("REUSE"))) {
                c.accept("ALL");
                c.expect("STORAGE");
            } else if (!truncate &&
                       (c.at("TABLESPACE") || c.at("PCTFREE") || c.at("PCTUSED") || c.at("INITRANS") ||
                        c.at("MAXTRANS") || c.at("STORAGE") || c.at("NOLOGGING") || c.at("LOGGING") ||
                        c.at("ONLINE") || c.at("INMEMORY") || (c.at("NO") && c.at("INMEMORY", 1)))) {
                ParsePhysicalClause(session, c, physical);
            } else if (!truncate && (c.accept("COMPRESS") || c.accept("NOCOMPRESS"))) {
            } else {
                throw Unimplemented(QStringLiteral("ALTER TABLE clause ") + c.peek().raw(), c.pos());
            }
        }
        return InDdl(session, [&](sqlite3* db) {
            const Object t = table(db);
            if (truncate && sub)
                TruncateTableSubpartition(session, t, partition, updateIndexes, pos);
            else if (truncate)
                TruncateTablePartition(session, t, partition, updateIndexes, pos);
            else
                MoveTablePartition(session, t, partition, sub, physical, updateIndexes, pos);
        });
    }
    if (c.at("RENAME") && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        c.take();
        const bool sub = c.take().is("SUBPARTITION");
        const QString from = c.name();
        c.expect("TO");
        const QString to = c.name(903);
        c.expectEnd();
        return InDdl(session,
                     [&](sqlite3* db) { RenameTablePartition(session, table(db), from, to, sub, pos); });
    }
    if (c.at("MODIFY") && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        c.take();
        const bool sub = c.take().is("SUBPARTITION");
        const QString partition = c.name();
        return InDdl(session,
                     [&](sqlite3* db) { ModifyTablePartition(session, table(db), partition, sub, c, pos); });
    }
    if (c.at("SPLIT") && c.at("PARTITION", 1)) {
        c.take();
        c.take();
        const QString partition = c.name();
        return InDdl(session,
                     [&](sqlite3* db) { SplitTablePartition(session, table(db), partition, c, pos); });
    }
    if (c.at("DROP") && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        c.take();
        const bool sub = c.take().is("SUBPARTITION");
        const QString partition = c.name();
        const bool updateIndexes = AcceptUpdateIndexes(c);
        if (!updateIndexes && c.accept("INVALIDATE")) {
            c.expect("GLOBAL");
            c.expect("INDEXES");
        }
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) {
            const Object t = table(db);
            DropTablePartition(session, t, partition, sub, updateIndexes, pos);
        });
    }
    // MOVE rebuilds the table's segment: its indexes are left UNUSABLE, as on Oracle.
    const bool move = c.accept("MOVE");
    TablePhysical physical;
    if (move || ParsePhysicalClause(session, c, physical)) {
        while (!c.atEnd())
            if (!ParsePhysicalClause(session, c, physical))
                throw Unimplemented(QStringLiteral("ALTER TABLE clause ") + c.peek().raw(), c.pos());
        return InDdl(session, [&](sqlite3* db) {
            const Object t = table(db);
            if (!physical.tablespace.isEmpty()) {
                if (!move)
                    throw OraError(
                        14133, QStringLiteral("ALTER TABLE MOVE cannot be combined with other operations"),
                        pos);
                CheckTablespace(db, physical.tablespace);
            }
            WriteTablePhysical(db, t.id, physical);
            if (move) {
                Sql unusable(
                    db, QStringLiteral("UPDATE \"SYS$IND\" SET STATUS = 'UNUSABLE' WHERE TABLE_OBJ_ID = ?"));
                unusable.bind(1, t.id).run();
            }
            Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
            touch.bind(1, Now(session)).bind(2, t.id).run();
        });
    }
    // MODIFY CONSTRAINT name ENABLE | DISABLE switches the constraint as ENABLE | DISABLE
    // CONSTRAINT name does.
    QString modifiedConstraint;
    if (c.at("MODIFY") && c.at("CONSTRAINT", 1)) {
        c.take();
        c.take();
        modifiedConstraint = c.name();
        if (!c.at("ENABLE") && !c.at("DISABLE"))
            throw Unimplemented(QStringLiteral("ALTER TABLE MODIFY CONSTRAINT"), c.pos());
    }
    QString action;
    bool validate = true;
    if (c.accept("DROP")) {
        action = QStringLiteral("DROP");
    } else if (c.accept("ENABLE")) {
        action = QStringLiteral("ENABLE");
        if (c.accept("NOVALIDATE"))
            validate = false;
        else
            c.accept("VALIDATE");
    } else if (c.accept("DISABLE")) {
        action = QStringLiteral("DISABLE");
        c.accept("NOVALIDATE");
    }
    if ((action == QLatin1String("ENABLE") || action == QLatin1String("DISABLE")) && c.at("ALL") &&
        c.at("TRIGGERS", 1)) {
        c.take();
        c.take();
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) {
            SetTableTriggersStatus(db, table(db).id, action == QLatin1String("ENABLE"));
        });
    }
    if (modifiedConstraint.isEmpty() && (action.isEmpty() || !c.at("CONSTRAINT"))) {
        QString what = QStringLiteral("ALTER TABLE ") + action;
        if (!c.atEnd())
            what += QLatin1Char(' ') + c.peek().raw();
        throw Unimplemented(what.simplified(), c.pos());
    }
    if (modifiedConstraint.isEmpty())
        c.take();
    const QString constraint = modifiedConstraint.isEmpty() ? c.name() : modifiedConstraint;
    bool cascade = false;
    if (c.accept("CASCADE"))
        cascade = true;
    c.accept("KEEP");
    c.accept("DROP");
    c.accept("INDEX");
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        const Object t = table(db);
        const auto k = FindConstraint(db, t.id, constraint);
        if (!k) {
            if (action == QLatin1String("DROP"))
                throw OraError(2443, QStringLiteral("Cannot drop constraint  - nonexistent constraint"), pos);
            if (action == QLatin1String("ENABLE"))
                throw OraError(
                    2430,
                    QStringLiteral("cannot enable constraint (%1) - no such constraint").arg(constraint),
                    pos);
            throw OraError(
                2431, QStringLiteral("cannot disable constraint (%1) - no such constraint").arg(constraint),
                pos);
        }
        const bool key = k->type == QLatin1String("P") || k->type == QLatin1String("U");
        if (action != QLatin1String("ENABLE") && key) {
            std::vector<qint64> dependents;
            Sql refs(db, QStringLiteral("SELECT CON_ID FROM \"SYS$CONX\" WHERE R_CON_ID = ?"));
            refs.bind(1, k->id);
            while (refs.step())
                dependents.push_back(refs.integer(0));
            if (!dependents.empty() && !cascade)
                throw OraError(
                    2273, QStringLiteral("this unique/primary key is referenced by some foreign keys"), pos);
            for (qint64 id : dependents) {
                if (action == QLatin1String("DROP")) {
                    DropConstraintRows(db, id);
                } else {
                    Sql off(db,
                            QStringLiteral("UPDATE \"SYS$CON\" SET STATUS = 'DISABLED' WHERE CON_ID = ?"));
                    off.bind(1, id).run();
                }
            }
        }
        if (IsNotNullCheck(*k)) {
            const QString column = SqliteQuote(k->columns);
            const bool on = action == QLatin1String("ENABLE");
            if (on && validate && tableHasRows(db, t.id, QStringLiteral("WHERE %1 IS NULL").arg(column)))
                throw OraError(
                    2296, QStringLiteral("cannot enable (%1.%2) - null values found").arg(owner, constraint),
                    pos);
            // A primary key keeps its columns NOT NULL; otherwise the column takes NULL while
            // the constraint is off (SQLite's own NOT NULL from CREATE TABLE goes for good: the
            // constraint's trigger enforces it when on).
            Sql inKey(db, QStringLiteral("SELECT 1 FROM \"SYS$CON\" WHERE OBJ_ID = ? AND TYPE = 'P' AND "
                                         "STATUS = 'ENABLED' AND ',' || COLUMNS || ',' LIKE ?"));
            inKey.bind(1, t.id).bind(2, QStringLiteral("%,%1,%").arg(k->columns));
            const bool keyColumn = inKey.step();
            inKey.reset();
            if (!keyColumn) {
                if (!on)
                    RedeclareSqliteColumn(db, t.id, k->columns, std::nullopt, false);
                Sql col(db,
                        QStringLiteral("UPDATE \"SYS$COL\" SET NULLABLE = ? WHERE OBJ_ID = ? AND NAME = ?"));
                col.bind(1, on ? QStringLiteral("N") : QStringLiteral("Y"))
                    .bind(2, t.id)
                    .bind(3, k->columns)
                    .run();
            }
        }
        if (action == QLatin1String("DROP")) {
            if (key && k->indexId)
                DropIndexObject(db, k->indexId);
            DropConstraintRows(db, k->id);
        } else if (action == QLatin1String("DISABLE")) {
            if (key && k->indexId)
                DropIndexObject(db, k->indexId);
            Sql off(db, QStringLiteral("UPDATE \"SYS$CON\" SET STATUS = 'DISABLED' WHERE CON_ID = ?"));
            off.bind(1, k->id).run();
            Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, VALIDATED) VALUES(?, 'NOT VALIDATED') "
                                     "ON CONFLICT(CON_ID) DO UPDATE SET VALIDATED = 'NOT VALIDATED'"));
            x.bind(1, k->id).run();
        } else {
            if (key && !k->indexId && k->status != QLatin1String("ENABLED")) {
                Sql tablespace(db,
                               QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
                tablespace.bind(1, t.id);
                const QString tablespaceName = tablespace.step() ? tablespace.text(0) : QString();
                tablespace.reset();
                qint64 indexId = 0;
                try {
                    indexId = CreateKeyIndex(session, owner, t.id, constraint,
                                             k->columns.split(QLatin1Char(',')), tablespaceName);
                } catch (const EDatabaseError& e) {
                    if (e.errorCode() == 2437 && k->type == QLatin1String("U"))
                        throw OraError(2299,
                                       QStringLiteral("cannot validate (%1.%2) - duplicate keys found")
                                           .arg(owner, constraint),
                                       pos);
                    throw;
                }
                Sql x(db, QStringLiteral(
                              "INSERT INTO \"SYS$CONX\"(CON_ID, INDEX_OBJ_ID) VALUES(?, ?) "
                              "ON CONFLICT(CON_ID) DO UPDATE SET INDEX_OBJ_ID = excluded.INDEX_OBJ_ID"));
                x.bind(1, k->id).bind(2, indexId).run();
            }
            Sql on(db, QStringLiteral("UPDATE \"SYS$CON\" SET STATUS = 'ENABLED' WHERE CON_ID = ?"));
            on.bind(1, k->id).run();
            // Rows written while the constraint was off must pass it now.
            if (validate && !key && !IsNotNullCheck(*k))
                ValidateConstraint(session, k->id);
            Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, VALIDATED) VALUES(?, ?) "
                                     "ON CONFLICT(CON_ID) DO UPDATE SET VALIDATED = excluded.VALIDATED"));
            x.bind(1, k->id)
                .bind(2, validate ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED"))
                .run();
        }
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, t.id).run();
    });
}

} // namespace sample::ddl
