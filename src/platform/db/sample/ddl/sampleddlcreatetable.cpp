// CREATE TABLE (relational, AS SELECT, OF an object type, index-organized) and the
// constraints it or ALTER TABLE adds.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/ddl/sampleownerddl.h"
#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"
#include "platform/db/sample/samplesequenceplacement.h"
#include "platform/db/sample/sampletranslator.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <sqlite3.h>

namespace sample::ddl {

using qzdb::OraType;

namespace {

// The table's row of the catalog: its tablespace and physical attributes.
void insertTableRow(sqlite3* db, qint64 tableId, const QString& tablespace, const TablePhysical& physical)
{
    TablePhysical p = physical;
    p.tablespace = tablespace;
    WriteTablePhysical(db, tableId, p);
}

bool constraintNameTaken(sqlite3* db, const QString& owner, const QString& name)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$CON\" WHERE OWNER = ? AND NAME = ?"));
    find.bind(1, owner).bind(2, name);
    return find.step();
}

qint64 insertConstraint(SampleSession& session, const QString& owner, qint64 tableId, const ConstraintDef& k,
                        QString* nameOut)
{
    sqlite3* db = session.connection();
    QString name = k.name;
    if (name.isEmpty())
        name = session.database().nextConstraintName(db);
    else if (constraintNameTaken(db, owner, name))
        throw OraError(2264, QStringLiteral("name already used by an existing constraint"), k.pos);
    Sql con(db, QStringLiteral(
                    "INSERT INTO \"SYS$CON\"(OWNER, NAME, TYPE, OBJ_ID, COLUMNS, SEARCH_CONDITION, STATUS) "
                    "VALUES(?, ?, ?, ?, ?, ?, ?)"));
    con.bind(1, owner)
        .bind(2, name)
        .bind(3, k.type)
        .bind(4, tableId)
        .bind(5, k.columns.join(QLatin1Char(',')));
    con.bind(6, k.type == QLatin1String("C") ? k.condition : QString());
    con.bind(7, k.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED")).run();
    const qint64 id = sqlite3_last_insert_rowid(db);
    if (k.initiallyDeferred && !k.deferrable)
        throw OraError(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), k.pos);
    if (k.deferrable) {
        Sql defer(db, QStringLiteral("INSERT INTO \"SYS$CONDEFER\"(CON_ID, DEFERRED) VALUES(?, ?)"));
        defer.bind(1, id)
            .bind(2, k.initiallyDeferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"))
            .run();
    }
    *nameOut = name;
    return id;
}

// CREATE TABLE ... AS SELECT names its columns by a list of names without types: "(A, B
// NOT NULL, C CONSTRAINT K PRIMARY KEY)".
bool namesOnly(const Cursor& c)
{
    if (!c.at("(") || (c.peek(1).kind != TokenKind::Ident && c.peek(1).kind != TokenKind::QuotedIdent) ||
        c.at("CONSTRAINT", 1) || c.at("PRIMARY", 1) || c.at("UNIQUE", 1) || c.at("FOREIGN", 1) ||
        c.at("CHECK", 1))
        return false;
    for (const char* word :
         {",", ")", "NOT", "NULL", "CONSTRAINT", "PRIMARY", "UNIQUE", "REFERENCES", "CHECK", "DEFAULT"})
        if (c.at(word, 2))
            return true;
    return false;
}

bool hasOuterMark(const Expr* e)
{
    if (!e)
        return false;
    if (e->outerMark)
        return true;
    for (const auto& a : e->args)
        if (hasOuterMark(a.get()))
            return true;
    return false;
}

// The result columns of a query that select a column of a table with an enabled NOT NULL
// constraint (not an expression of it), which CREATE TABLE ... AS SELECT copies, as Oracle
// does. Only a query block over plain tables, none outer-joined, is looked into; any other
// query copies none.
// Whether the query's select list is only "*" or "t.*".
bool selectsOnlyStars(const QString& query)
{
    std::unique_ptr<Statement> statement;
    try {
        statement = ParseStatement(query);
    } catch (const EDatabaseError&) {
        return false;
    }
    const Select* select = statement->select.get();
    if (!select || !select->setOp.isEmpty() || select->items.empty())
        return false;
    return std::all_of(select->items.begin(), select->items.end(),
                       [](const SelectItem& item) { return item.star; });
}

std::vector<bool> notNullSourceColumns(SampleSession& session, const QString& query, size_t count)
{
    std::vector<bool> out(count, false);
    std::unique_ptr<Statement> statement;
    try {
        statement = ParseStatement(query);
    } catch (const EDatabaseError&) {
        return out;
    }
    const Select* select = statement->select.get();
    if (!select || !select->setOp.isEmpty() || hasOuterMark(select->where.get()))
        return out;
    sqlite3* db = session.connection();
    struct Source
    {
        QString alias;
        qint64 id = 0;
        std::shared_ptr<TableDef> def;
        QSet<QString> notNull;
    };
    std::vector<Source> sources;
    for (const auto& ref : select->from) {
        if (ref->kind != TableRef::Kind::Table || !ref->dbLink.isEmpty())
            return out;
        const QString owner = ref->schema.isEmpty() ? session.context().schema : ref->schema;
        const auto table = FindObject(db, owner, ref->name, {QStringLiteral("TABLE")});
        if (!table)
            return out;
        Source source;
        source.alias = ref->alias.isEmpty() ? ref->name : ref->alias;
        source.id = table->id;
        source.def = LoadTableDef(db, table->id, owner, ref->name);
        Sql checks(db,
                   QStringLiteral("SELECT COLUMNS, SEARCH_CONDITION FROM \"SYS$CON\" WHERE OBJ_ID = ? AND "
                                  "TYPE = 'C' AND STATUS = 'ENABLED'"));
        checks.bind(1, table->id);
        while (checks.step())
            if (checks.text(1) == QStringLiteral("\"%1\" IS NOT NULL").arg(checks.text(0)))
                source.notNull.insert(checks.text(0));
        sources.push_back(std::move(source));
    }
    size_t index = 0;
    auto put = [&](bool notNull) {
        if (index < count)
            out[index] = notNull;
        ++index;
    };
    for (const SelectItem& item : select->items) {
        if (item.star) {
            for (const Source& s : sources) {
                if (!item.starQualifier.isEmpty() && item.starQualifier.last() != s.alias)
                    continue;
                for (const ColumnDef& column : s.def->columns)
                    put(s.notNull.contains(column.name));
            }
            continue;
        }
        const Expr* e = item.expr.get();
        bool notNull = false;
        if (e && e->kind == ExprKind::Column && !e->parts.isEmpty()) {
            const QString column = e->parts.last();
            const QString qualifier = e->parts.size() > 1 ? e->parts[e->parts.size() - 2] : QString();
            int holders = 0;
            for (const Source& s : sources) {
                if (!qualifier.isEmpty() && qualifier != s.alias)
                    continue;
                for (const ColumnDef& c : s.def->columns) {
                    if (c.name == column) {
                        ++holders;
                        notNull = s.notNull.contains(column);
                    }
                }
            }
            notNull = notNull && holders == 1;
        }
        put(notNull);
    }
    if (index != count)
        return std::vector<bool>(count, false);
    return out;
}

} // namespace

void CreateTableFromQuery(SampleSession& session, const QString& owner, const QString& name,
                          const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                          std::vector<ConstraintDef> constraints, const QString& query, int queryPos,
                          bool fill, const std::function<void(sqlite3*, qint64)>& more)
{
    SessionContext context = session.context();
    std::shared_ptr<Translation> translation;
    try {
        translation = Translate(query, session.database(), context);
    } catch (const EDatabaseError& e) {
        EDatabaseError moved = e;
        moved.setErrorOffset(e.errorOffset() > 0 ? e.errorOffset() + queryPos - 1 : 0);
        throw moved;
    }
    if (translation->type != StatementType::Select)
        throw OraError(928, QStringLiteral("missing SELECT keyword"), queryPos);
    if (!translation->binds.empty())
        throw OraError(1027, QStringLiteral("bind variables not allowed for data definition operations"),
                       queryPos);
    std::vector<qzdb::ColumnInfo> columns = translation->columns;
    if (!named.empty()) {
        if (named.size() != columns.size())
            throw OraError(1730, QStringLiteral("invalid number of column names specified"), queryPos);
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i].name = named[i].name;
    }
    // An expression's label (COUNT(*), A+1, 'x') is no column name: it needs an alias. The
    // columns of "*" are names, whatever characters they hold.
    static const QRegularExpression expression(QStringLiteral("[()'|+*/,<>=-]"));
    const bool starsOnly = selectsOnlyStars(query);
    QSet<QString> names;
    for (const qzdb::ColumnInfo& info : columns) {
        if (info.name.isEmpty() || (named.empty() && !starsOnly && expression.match(info.name).hasMatch()))
            throw OraError(998, QStringLiteral("must name this expression with a column alias"), queryPos);
        if (names.contains(info.name))
            throw OraError(957, QStringLiteral("duplicate column name"), queryPos);
        names.insert(info.name);
        if (info.type == OraType::IntervalDS || info.type == OraType::IntervalYM ||
            info.type == OraType::Unmappable)
            throw Unimplemented(QStringLiteral("CREATE TABLE AS SELECT of ") + info.typeName, queryPos);
    }
    for (const ConstraintDef& k : constraints)
        for (const QString& col : k.columns)
            if (!names.contains(col))
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), k.pos);
    // NOT NULL copied from the source, unless the list declares it itself.
    const std::vector<bool> copied = notNullSourceColumns(session, query, columns.size());
    std::vector<bool> notNull(columns.size(), false);
    std::vector<ConstraintDef> copiedConstraints;
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool declared = i < named.size() && named[i].notNull;
        notNull[i] = declared || copied[i];
        if (copied[i] && !declared) {
            ConstraintDef k;
            k.type = QStringLiteral("C");
            k.columns = QStringList{columns[i].name};
            k.condition = QStringLiteral("\"%1\" IS NOT NULL").arg(columns[i].name);
            copiedConstraints.push_back(k);
        }
        for (const ConstraintDef& k : constraints)
            if (k.type == QLatin1String("P") && k.columns.contains(columns[i].name))
                notNull[i] = true;
    }
    constraints.insert(constraints.begin(), copiedConstraints.begin(), copiedConstraints.end());
    InDdl(session, [&](sqlite3* db) {
        const QString tablespace =
            physical.tablespace.isEmpty() ? UserDefaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 tableId = AddObject(session, owner, name, QStringLiteral("TABLE"), 1);
        QStringList sqliteColumns, quoted;
        for (size_t i = 0; i < columns.size(); ++i) {
            const qzdb::ColumnInfo& info = columns[i];
            const SqlType t = InsertResultColumn(db, tableId, static_cast<int>(i) + 1, info, notNull[i]);
            if (i < translation->columnObjects.size() && !translation->columnObjects[i].isEmpty())
                RecordObjectColumn(db, tableId, info.name, translation->columnObjects[i]);
            sqliteColumns << SqliteQuote(info.name) + QLatin1Char(' ') + StorageType(t);
            quoted << SqliteQuote(info.name);
        }
        const QString table = SqliteQuote(QStringLiteral("O%1").arg(tableId));
        ExecSqlite(
            db, QStringLiteral("CREATE TABLE %1(%2)").arg(table, sqliteColumns.join(QStringLiteral(", "))));
        insertTableRow(db, tableId, tablespace, physical);
        if (fill)
            ExecSqlite(db, QStringLiteral("INSERT INTO %1(%2) SELECT * FROM (%3)")
                               .arg(table, quoted.join(QStringLiteral(", ")), translation->sql));
        // The rows are in: they meet the constraints as rows being inserted.
        AddConstraints(session, owner, tableId, tablespace, constraints, RowCheck::Inserted);
        if (more)
            more(db, tableId);
    });
}

namespace {

// CREATE TABLE ... AS SELECT: the columns take the query's names (or the list's) and types,
// and the NOT NULL constraints of the columns selected as they are; the rows are copied.
void createTableAsSelect(SampleSession& session, const QString& owner, const QString& name,
                         const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                         std::vector<ConstraintDef> constraints, Cursor& c)
{
    const int queryPos = c.pos();
    const QString query = c.rawUntil({});
    c.expectEnd();
    CreateTableFromQuery(session, owner, name, physical, named, std::move(constraints), query, queryPos, true,
                         {});
}

// CREATE GLOBAL TEMPORARY TABLE ... ON COMMIT DELETE ROWS AS SELECT: the table takes the
// query's columns; the DDL's commit empties the session's rows, so none are copied.
void createTemporaryTableAsSelect(SampleSession& session, const QString& owner, const QString& name,
                                  const TablePhysical& physical, const std::vector<ColumnDeclaration>& named,
                                  std::vector<ConstraintDef> constraints, Cursor& c, bool preserveRows,
                                  int pos)
{
    if (preserveRows)
        throw Unimplemented(QStringLiteral("CREATE GLOBAL TEMPORARY TABLE ON COMMIT PRESERVE ROWS AS SELECT"),
                            pos);
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("R"))
            throw OraError(
                14455,
                QStringLiteral("attempt to create referential integrity constraint on temporary table"),
                k.pos);
    const int queryPos = c.pos();
    const QString query = c.rawUntil({});
    c.expectEnd();
    CreateTableFromQuery(session, owner, name, physical, named, std::move(constraints), query, queryPos,
                         false, [](sqlite3* db, qint64 tableId) {
                             Sql row(db, QStringLiteral("INSERT INTO \"SYS$TEMPTAB\"(OBJ_ID, DURATION) "
                                                        "VALUES(?, 'SYS$TRANSACTION')"));
                             row.bind(1, tableId).run();
                         });
}

} // namespace

// Creates the unique index behind a primary or unique key (named after the constraint).
qint64 CreateKeyIndex(SampleSession& session, const QString& owner, qint64 tableId, const QString& name,
                      const QStringList& columns, const QString& tablespace)
{
    sqlite3* db = session.connection();
    const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
    Sql ind(db, QStringLiteral("INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, UNIQUENESS, COLUMNS, "
                               "TABLESPACE_NAME, SQLITE_NAME) "
                               "VALUES(?, ?, 'UNIQUE', ?, ?, ?)"));
    const QString sqliteName = QStringLiteral("I%1").arg(id);
    ind.bind(1, id)
        .bind(2, tableId)
        .bind(3, columns.join(QLatin1Char(',')))
        .bind(4, tablespace)
        .bind(5, sqliteName)
        .run();
    if (!CreateSqliteIndex(db, sqliteName, tableId, columns, true))
        throw OraError(2437,
                       QStringLiteral("cannot validate (%1.%2) - primary key violated").arg(owner, name));
    return id;
}

bool ParseIndexOrganizationClause(SampleSession& session, Cursor& c, IndexOrganization& iot)
{
    if (c.accept("PCTTHRESHOLD")) {
        iot.pctThreshold = c.integer().toLongLong();
    } else if (c.accept("INCLUDING")) {
        iot.including = c.name();
    } else if (c.accept("OVERFLOW")) {
        iot.overflow = TablePhysical{};
    } else if (c.at("MAPPING") && c.at("TABLE", 1)) {
        throw Unimplemented(QStringLiteral("MAPPING TABLE"), c.pos());
    } else if (c.at("COMPRESS") && c.peek(1).kind == TokenKind::Number) {
        c.take();
        c.take();
    } else if (iot.overflow && ParsePhysicalClause(session, c, *iot.overflow)) {
    } else {
        return false;
    }
    return true;
}

void OrganizeByIndex(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                     const IndexOrganization& iot)
{
    // The primary key's index holds the rows: IOT - TOP, named SYS_IOT_TOP_n when the key's
    // name was generated.
    Sql key(db, QStringLiteral("SELECT C.NAME, X.INDEX_OBJ_ID FROM \"SYS$CON\" C JOIN \"SYS$CONX\" X "
                               "ON X.CON_ID = C.CON_ID WHERE C.OBJ_ID = ? AND C.TYPE = 'P'"));
    key.bind(1, tableId);
    if (key.step()) {
        const QString constraint = key.text(0);
        const qint64 index = key.integer(1);
        key.reset();
        Sql type(db, QStringLiteral("UPDATE \"SYS$IND\" SET INDEX_TYPE = 'IOT - TOP' WHERE OBJ_ID = ?"));
        type.bind(1, index).run();
        if (constraint.startsWith(QLatin1String("SYS_C"))) {
            Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
            rename.bind(1, QStringLiteral("SYS_IOT_TOP_%1").arg(tableId)).bind(2, index).run();
        }
    }
    if (!iot.including.isEmpty()) {
        Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
        has.bind(1, tableId).bind(2, iot.including);
        if (!has.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(iot.including));
    }
    Sql row(db, QStringLiteral("INSERT INTO \"SYS$IOT\"(OBJ_ID, IOT_TYPE, PCT_THRESHOLD, INCLUDING_COLUMN) "
                               "VALUES(?, 'IOT', ?, ?)"));
    row.bind(1, tableId).bind(2, iot.pctThreshold.value_or(50));
    row.bind(3, iot.including.isEmpty() ? QString() : iot.including).run();
    if (iot.overflow) {
        // The overflow segment is a table of the dictionary only: its rows stay in the table.
        const qint64 overflow = AddObject(session, owner, QStringLiteral("SYS_IOT_OVER_%1").arg(tableId),
                                          QStringLiteral("TABLE"), 1);
        TablePhysical p = *iot.overflow;
        if (p.tablespace.isEmpty()) {
            Sql tablespace(db, QStringLiteral("SELECT TABLESPACE_NAME FROM \"SYS$TAB\" WHERE OBJ_ID = ?"));
            tablespace.bind(1, tableId);
            if (tablespace.step())
                p.tablespace = tablespace.text(0);
        } else {
            CheckTablespace(db, p.tablespace);
        }
        WriteTablePhysical(db, overflow, p);
        Sql over(db,
                 QStringLiteral(
                     "INSERT INTO \"SYS$IOT\"(OBJ_ID, IOT_TYPE, IOT_OBJ_ID) VALUES(?, 'IOT_OVERFLOW', ?)"));
        over.bind(1, overflow).bind(2, tableId).run();
    }
}

namespace {

EDatabaseError notForTemporaryTables(int pos)
{
    return OraError(14451, QStringLiteral("unsupported feature with temporary table"), pos);
}

// CREATE TABLE t OF type [(constraints)] [...]: a table whose columns are the attributes of
// an object type, made as the same statement with those columns written out.
void createObjectTable(SampleSession& session, Cursor& c, const QString& owner, const QString& name,
                       bool temporary)
{
    const int typePos = c.pos();
    const auto [typeSchema, typeName] = c.qualified(902);
    const std::optional<Object> type = FindObject(
        session.connection(), typeSchema.isEmpty() ? owner : typeSchema, typeName, {QStringLiteral("TYPE")});
    if (!type)
        throw OraError(902, QStringLiteral("invalid datatype"), typePos);
    QStringList names, columns;
    Sql attributes(session.connection(), QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE FROM \"SYS$TYPEATTR\" "
                                                        "WHERE OBJ_ID = ? ORDER BY ATTR_NO"));
    attributes.bind(1, type->id);
    while (attributes.step()) {
        names << attributes.text(0);
        columns << SqliteQuote(attributes.text(0)) + QLatin1Char(' ') + attributes.text(1);
    }
    attributes.reset();
    // A collection or a type only named has no attributes to make rows of.
    if (columns.isEmpty())
        throw OraError(22913, QStringLiteral("must specify table name for nested table column or attribute"),
                       typePos);
    // In parentheses: constraints of the attributes (NAME NOT NULL) and of the table.
    QStringList tableConstraints;
    if (c.accept("(")) {
        do {
            const int itemPos = c.pos();
            const QString item = c.rawUntil({QStringLiteral(","), QStringLiteral(")")});
            Cursor words(item);
            if (AtTableConstraint(words)) {
                tableConstraints << item;
                continue;
            }
            const QString attribute = words.name();
            const qsizetype column = names.indexOf(attribute);
            if (column < 0)
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(attribute), itemPos);
            columns[column] += QLatin1Char(' ') + words.rest();
        } while (c.accept(","));
        c.expect(")");
    }
    const QString tail = c.rest();
    const QString list = (columns + tableConstraints).join(QStringLiteral(", ")) + QLatin1Char(')');
    Cursor again(QStringLiteral("%1.%2 (%3 %4").arg(SqliteQuote(owner), SqliteQuote(name), list, tail));
    const std::pair<QString, QString> rowType{type->owner, type->name};
    CreateTable(session, again, temporary, &rowType);
}

} // namespace

void CreateTable(SampleSession& session, Cursor& c, bool temporary, const std::pair<QString, QString>* ofType)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    const QString owner = CreationSchema(session, schema, QStringLiteral("TABLE"), pos);
    if (c.accept("OF"))
        return createObjectTable(session, c, owner, name, temporary);
    if (!c.at("(") || namesOnly(c)) {
        // CREATE TABLE [(names with their constraints)] ... AS SELECT
        std::vector<ColumnDeclaration> named;
        std::vector<ConstraintDef> constraints;
        if (c.accept("(")) {
            do {
                if (AtTableConstraint(c)) {
                    constraints.push_back(ParseTableConstraint(c));
                    continue;
                }
                ColumnDeclaration col = ParseColumnName(session, c);
                ParseColumnClauses(c, col, constraints);
                named.push_back(std::move(col));
            } while (c.accept(","));
            c.expect(")");
        }
        TablePhysical physical;
        bool preserveRows = false;
        while (!c.at("AS")) {
            if (temporary && c.at("ON") && c.at("COMMIT", 1)) {
                c.take();
                c.take();
                preserveRows = c.accept("PRESERVE");
                if (!preserveRows)
                    c.expect("DELETE");
                c.expect("ROWS");
            } else if (!ParsePhysicalClause(session, c, physical)) {
                c.fail(922, QStringLiteral("missing or invalid option"));
            }
        }
        c.expect("AS");
        if (temporary)
            return createTemporaryTableAsSelect(session, owner, name, physical, named, constraints, c,
                                                preserveRows, pos);
        return createTableAsSelect(session, owner, name, physical, named, constraints, c);
    }
    c.expect("(");
    std::vector<ColumnDeclaration> columns;
    std::vector<ColumnTypeInfo> types;
    std::vector<std::optional<UserTypeColumn>> userTypes;
    std::vector<ConstraintDef> constraints;
    QSet<QString> names;
    int identityColumn = -1;
    do {
        if (AtTableConstraint(c)) {
            constraints.push_back(ParseTableConstraint(c));
            continue;
        }
        ColumnDeclaration col = ParseColumnName(session, c);
        if (names.contains(col.name))
            throw OraError(957, QStringLiteral("duplicate column name"), col.pos + 1);
        names.insert(col.name);
        // A virtual column may leave its type to its expression.
        std::optional<UserTypeColumn> userType;
        if (!AtVirtualColumnClause(c)) {
            userType = ParseUserTypeColumn(session, c, owner);
            if (userType)
                col.typeName = userType->typeName;
            else
                ParseColumnType(c, col);
        }
        if (AtIdentityClause(c))
            ParseIdentityClause(session, c, col);
        else if (AtVirtualColumnClause(c))
            ParseVirtualColumnClause(session, c, col);
        types.push_back(userType                 ? UserTypeColumnType()
                        : col.typeName.isEmpty() ? ColumnTypeInfo{}
                                                 : ResolveColumnType(col));
        userTypes.push_back(userType);
        const bool identity = !col.identity.isEmpty();
        ParseColumnClauses(c, col, constraints);
        if (identity) {
            CheckIdentityColumn(col, types.back().type);
            if (identityColumn >= 0)
                throw OraError(30669, QStringLiteral("table can have only one identity column"), col.pos + 1);
            identityColumn = static_cast<int>(columns.size());
        }
        if (!col.virtualExpression.isEmpty() && !col.defaultText.isEmpty())
            throw OraError(54025, QStringLiteral("Virtual Columns cannot have a default value"), col.pos + 1);
        CheckColumnDefault(session, col.defaultText, col.pos + 1);
        CheckDefaultOnNull(session, col);
        columns.push_back(std::move(col));
    } while (c.accept(","));
    c.expect(")");
    TablePhysical physical;
    std::optional<Partitioning> partitioning;
    std::optional<ClusterMembership> cluster;
    std::optional<IndexOrganization> iot;
    std::vector<LobStorage> lobs;
    std::vector<NestedTableStorage> nestedTables;
    // A temporary table's rows last for the transaction unless kept for the session.
    QString duration = QStringLiteral("SYS$TRANSACTION");
    while (!c.atEnd()) {
        if (temporary && (c.at("PARTITION") || c.at("CLUSTER") || c.at("ORGANIZATION"))) {
            throw notForTemporaryTables(c.pos());
        } else if (temporary && c.at("ON") && c.at("COMMIT", 1)) {
            c.take();
            c.take();
            if (c.accept("PRESERVE"))
                duration = QStringLiteral("SYS$SESSION");
            else
                c.expect("DELETE");
            c.expect("ROWS");
        } else if (c.at("LOB") && c.at("(", 1)) {
            c.take();
            lobs.push_back(ParseLobStorage(c));
        } else if (c.at("NESTED") && c.at("TABLE", 1)) {
            c.take();
            c.take();
            nestedTables.push_back(ParseNestedTableClause(session, c));
        } else if (!partitioning && c.at("PARTITION") && c.at("BY", 1)) {
            c.take();
            c.take();
            partitioning = ParsePartitioning(c);
        } else if (!cluster && c.accept("CLUSTER")) {
            cluster = ParseClusterClause(c);
        } else if (c.at("ORGANIZATION")) {
            c.take();
            if (c.accept("INDEX"))
                iot = IndexOrganization{};
            else if (!c.accept("HEAP"))
                throw Unimplemented(QStringLiteral("ORGANIZATION ") + c.peek().raw(), c.pos());
        } else if (iot && ParseIndexOrganizationClause(session, c, *iot)) {
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE TABLE clause ") + c.peek().raw(), c.pos());
        }
    }
    if (columns.empty())
        throw OraError(904, QStringLiteral("\"\": invalid identifier"), pos);
    CheckNestedTables(columns, userTypes, nestedTables, name);

    int primaryKeys = 0;
    for (const ConstraintDef& k : constraints) {
        if (k.type == QLatin1String("P"))
            ++primaryKeys;
        for (const QString& col : k.columns)
            if (!names.contains(col))
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), k.pos);
    }
    if (primaryKeys > 1)
        throw OraError(2260, QStringLiteral("table can have only one primary key"));
    for (const ConstraintDef& k : constraints)
        if (temporary && k.type == QLatin1String("R"))
            throw OraError(
                14455,
                QStringLiteral("attempt to create referential integrity constraint on temporary table"),
                k.pos);
    if (iot && primaryKeys == 0)
        throw OraError(25175, QStringLiteral("no PRIMARY KEY constraint found"), pos);
    // A primary key makes its columns NOT NULL.
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("P"))
            for (ColumnDeclaration& col : columns)
                if (k.columns.contains(col.name))
                    col.notNull = true;
    // Virtual columns: SQLite's generated columns over the stored ones, typed by their
    // expression unless declared.
    std::vector<QString> generated(columns.size());
    {
        TableDef stored;
        stored.owner = owner;
        stored.name = name;
        QStringList virtualColumns;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].virtualExpression.isEmpty())
                stored.columns.push_back(
                    ColumnDef{columns[i].name, types[i].type, QString(), false, QString()});
            else
                virtualColumns << columns[i].name;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].virtualExpression.isEmpty())
                continue;
            CheckVirtualReferences(columns[i], virtualColumns);
            RowExpression e;
            try {
                e = TranslateRowExpression(columns[i].virtualExpression, stored, session.database(),
                                           session.context());
            } catch (EDatabaseError& error) {
                error.setErrorOffset(columns[i].pos + 1);
                throw;
            }
            generated[i] = e.sql;
            if (columns[i].typeName.isEmpty()) {
                types[i].type = e.type;
                types[i].sqliteType = StorageType(e.type);
                types[i].hasPrecision = e.type.type == OraType::Number && e.type.precision > 0;
                types[i].hasScale = e.type.type == OraType::Number && e.type.scale != -127;
            }
        }
    }

    InDdl(session, [&](sqlite3* db) {
        // A temporary table has no segment of its own: no tablespace unless one is named.
        const QString tablespace = !physical.tablespace.isEmpty() ? physical.tablespace
                                   : temporary                    ? QString()
                                                                  : UserDefaultTablespace(db, owner);
        if (!tablespace.isEmpty())
            CheckTablespace(db, tablespace);
        const qint64 tableId = AddObject(session, owner, name, QStringLiteral("TABLE"), 1);
        if (ofType) {
            Sql row(db, QStringLiteral(
                            "INSERT INTO \"SYS$OBJTAB\"(OBJ_ID, TYPE_OWNER, TYPE_NAME) VALUES(?, ?, ?)"));
            row.bind(1, tableId).bind(2, ofType->first).bind(3, ofType->second).run();
        }
        if (temporary) {
            Sql row(db, QStringLiteral("INSERT INTO \"SYS$TEMPTAB\"(OBJ_ID, DURATION) VALUES(?, ?)"));
            row.bind(1, tableId).bind(2, duration).run();
        }
        QStringList sqliteColumns;
        QStringList columnNames;
        for (const ColumnDeclaration& col : columns)
            columnNames << col.name;
        for (size_t i = 0; i < columns.size(); ++i) {
            const ColumnDeclaration& col = columns[i];
            QString defaultText = col.defaultText;
            if (static_cast<int>(i) == identityColumn)
                defaultText = AddIdentitySequence(session, db, owner, tableId, col, 0).defaultText;
            InsertColumn(db, tableId, static_cast<int>(i) + 1, col.name, types[i].type, types[i].hasPrecision,
                         types[i].hasScale, col.notNull, defaultText);
            RecordDefaultOnNull(db, tableId, col);
            QString generatedAs;
            if (!col.virtualExpression.isEmpty()) {
                Sql expression(db, QStringLiteral("INSERT INTO \"SYS$VIRTUALCOL\"(OBJ_ID, NAME, EXPRESSION) "
                                                  "VALUES(?, ?, ?)"));
                expression.bind(1, tableId)
                    .bind(2, col.name)
                    .bind(3, NormalisedExpression(col.virtualExpression, columnNames))
                    .run();
                generatedAs = QStringLiteral(" AS (%1) VIRTUAL").arg(generated[i]);
            }
            sqliteColumns << SqliteQuote(col.name) + QLatin1Char(' ') + types[i].sqliteType + generatedAs +
                                 (col.notNull ? QStringLiteral(" NOT NULL") : QString());
        }
        ExecSqlite(db, QStringLiteral("CREATE TABLE %1(%2)")
                           .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)),
                                sqliteColumns.join(QStringLiteral(", "))));
        insertTableRow(db, tableId, tablespace, physical);
        RecordUserTypeColumns(session, db, owner, tableId, tablespace, columns, userTypes, nestedTables);
        if (cluster)
            AddTableToCluster(db, owner, tableId, *cluster);
        if (partitioning) {
            std::vector<std::pair<QString, SqlType>> typed;
            for (size_t i = 0; i < columns.size(); ++i)
                typed.emplace_back(columns[i].name, types[i].type);
            CreatePartitions(session, owner, name, tableId, *partitioning, typed, tablespace);
        }

        AddConstraints(session, owner, tableId, tablespace, constraints, RowCheck::None);
        for (const LobStorage& lob : lobs)
            WriteLobStorage(session, db, tableId, lob);
        if (iot)
            OrganizeByIndex(session, db, owner, tableId, *iot);
    });
}

namespace {

// A primary key added to a table makes its columns NOT NULL; a NULL already there stops it.
void keyColumnsNotNull(SampleSession& session, qint64 tableId, const QStringList& columns)
{
    sqlite3* db = session.connection();
    for (const QString& column : columns) {
        Sql null(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                         .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)), SqliteQuote(column)));
        if (null.step())
            throw OraError(1449, QStringLiteral("column contains NULL values; cannot alter to NOT NULL"));
        null.reset();
        Sql col(db, QStringLiteral("UPDATE \"SYS$COL\" SET NULLABLE = 'N' WHERE OBJ_ID = ? AND NAME = ?"));
        col.bind(1, tableId).bind(2, column).run();
        RedeclareSqliteColumn(db, tableId, column, std::nullopt, true);
    }
}

} // namespace

namespace {

// The error of a row that breaks a constraint as it is inserted, in place of the error of a
// constraint that cannot be validated over rows already there.
EDatabaseError asInsertedRow(sqlite3* db, const EDatabaseError& e, const QString& owner, qint64 tableId,
                             const ConstraintDef& k, const QString& name)
{
    const auto nullColumn = [&]() -> std::optional<EDatabaseError> {
        for (const QString& column : k.columns) {
            Sql null(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1")
                             .arg(SqliteQuote(QStringLiteral("O%1").arg(tableId)), SqliteQuote(column)));
            if (!null.step())
                continue;
            Sql table(db, QStringLiteral("SELECT NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
            table.bind(1, tableId).step();
            return OraError(1400, QStringLiteral("cannot insert NULL into (\"%1\".\"%2\".\"%3\")")
                                      .arg(owner, table.text(0), column));
        }
        return std::nullopt;
    };
    switch (e.errorCode()) {
    case 1449:
    case 2293:
        if (k.type == QLatin1String("P") ||
            k.condition == QStringLiteral("\"%1\" IS NOT NULL").arg(k.columns.value(0)))
            if (const auto null = nullColumn())
                return *null;
        return OraError(2290, QStringLiteral("check constraint (%1.%2) violated").arg(owner, name));
    case 2437:
    case 2299:
        return OraError(1, QStringLiteral("unique constraint (%1.%2) violated").arg(owner, name));
    case 2298:
        return OraError(
            2291,
            QStringLiteral("integrity constraint (%1.%2) violated - parent key not found").arg(owner, name));
    default:
        return e;
    }
}

} // namespace

namespace {

// A foreign key to another schema's table needs REFERENCES held by the child table's owner
// itself or by PUBLIC (a role's grant does not count): on the table, or on every column of the
// referenced key. An owner without any privilege on the table is told it does not exist.
void checkReferencesRight(sqlite3* db, const QString& owner, const Object& parent,
                          const QStringList& keyColumns, int pos)
{
    if (parent.owner == owner)
        return;
    Sql table(db, QStringLiteral("SELECT 1 FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ? AND PRIVILEGE = "
                                 "'REFERENCES' AND GRANTEE IN (?, 'PUBLIC')"));
    table.bind(1, parent.id).bind(2, owner);
    if (table.step())
        return;
    table.reset();
    bool allColumns = !keyColumns.isEmpty();
    for (const QString& column : keyColumns) {
        Sql granted(db, QStringLiteral("SELECT 1 FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ? AND COLUMN_NAME = ? "
                                       "AND PRIVILEGE = 'REFERENCES' AND GRANTEE IN (?, 'PUBLIC')"));
        granted.bind(1, parent.id).bind(2, column).bind(3, owner);
        allColumns = allColumns && granted.step();
    }
    if (allColumns)
        return;
    Sql seen(db, QStringLiteral(
                     "WITH RECURSIVE \"$R\"(N) AS (SELECT ?2 UNION SELECT 'PUBLIC' UNION SELECT GRANTED_ROLE "
                     "FROM \"SYS$ROLEPRIV\" JOIN \"$R\" ON GRANTEE = \"$R\".N) "
                     "SELECT 1 FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?1 AND GRANTEE IN (SELECT N FROM \"$R\") "
                     "UNION ALL SELECT 1 FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ?1 AND GRANTEE IN "
                     "(SELECT N FROM \"$R\") UNION ALL SELECT 1 FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE LIKE "
                     "'% ANY TABLE' AND GRANTEE IN (SELECT N FROM \"$R\") UNION ALL SELECT 1 FROM \"$R\" "
                     "WHERE N = 'DBA'"));
    seen.bind(1, parent.id).bind(2, owner);
    if (seen.step())
        throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
    throw OraError(942, QStringLiteral("table or view does not exist"), pos);
}

} // namespace

void AddConstraints(SampleSession& session, const QString& owner, qint64 tableId, const QString& tablespace,
                    const std::vector<ConstraintDef>& constraints, RowCheck rows)
{
    sqlite3* db = session.connection();
    const bool checkRows = rows != RowCheck::None;
    // Keys first so that a reference to the table itself finds them.
    std::vector<const ConstraintDef*> ordered;
    for (const ConstraintDef& k : constraints)
        if (k.type != QLatin1String("R"))
            ordered.push_back(&k);
    for (const ConstraintDef& k : constraints)
        if (k.type == QLatin1String("R"))
            ordered.push_back(&k);
    for (const ConstraintDef* k : ordered) {
        QString conName;
        const qint64 conId = insertConstraint(session, owner, tableId, *k, &conName);
        try {
            if (k->type == QLatin1String("P") || k->type == QLatin1String("U")) {
                if (checkRows && k->type == QLatin1String("P"))
                    keyColumnsNotNull(session, tableId, k->columns);
                qint64 indexId = 0;
                try {
                    if (k->enabled) {
                        if (!k->indexTablespace.isEmpty())
                            CheckTablespace(db, k->indexTablespace);
                        indexId =
                            CreateKeyIndex(session, owner, tableId, conName, k->columns,
                                           k->indexTablespace.isEmpty() ? tablespace : k->indexTablespace);
                        WriteIndexPhysical(db, indexId, IndexPhysical{k->indexPhysical, {}}, true);
                    }
                } catch (const EDatabaseError& e) {
                    if (e.errorCode() == 2437 && k->type == QLatin1String("U"))
                        throw OraError(2299,
                                       QStringLiteral("cannot validate (%1.%2) - duplicate keys found")
                                           .arg(owner, conName),
                                       k->pos);
                    throw;
                }
                Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, INDEX_OBJ_ID) VALUES(?, ?)"));
                x.bind(1, conId);
                if (indexId)
                    x.bind(2, indexId);
                else
                    x.bindNull(2);
                x.run();
            } else if (k->type == QLatin1String("R")) {
                const QString refOwner = k->refSchema.isEmpty() ? owner : k->refSchema;
                const auto ref = FindObject(db, refOwner, k->refTable, {QStringLiteral("TABLE")});
                if (!ref)
                    throw OraError(942, QStringLiteral("table or view does not exist"), k->pos);
                // The referenced key: the given columns, or the primary key.
                Sql keys(db, QStringLiteral("SELECT CON_ID, COLUMNS, TYPE FROM \"SYS$CON\" WHERE OBJ_ID = ? "
                                            "AND TYPE IN ('P', 'U') "
                                            "ORDER BY TYPE"));
                keys.bind(1, ref->id);
                qint64 refCon = 0;
                QStringList refKeyColumns;
                while (keys.step()) {
                    const QStringList keyColumns = keys.text(1).split(QLatin1Char(','));
                    if ((k->refColumns.isEmpty() && keys.text(2) == QLatin1String("P")) ||
                        keyColumns == k->refColumns) {
                        refCon = keys.integer(0);
                        refKeyColumns = keyColumns;
                        if (k->refColumns.isEmpty() && keyColumns.size() != k->columns.size())
                            throw OraError(
                                2256,
                                QStringLiteral("number of referencing columns must match referenced columns"),
                                k->pos);
                        break;
                    }
                }
                if (!refCon) {
                    checkReferencesRight(db, owner, *ref, k->refColumns, k->pos);
                    throw OraError(
                        k->refColumns.isEmpty() ? 2268 : 2270,
                        k->refColumns.isEmpty()
                            ? QStringLiteral("referenced table does not have a primary key")
                            : QStringLiteral("no matching unique or primary key for this column-list"),
                        k->pos);
                }
                checkReferencesRight(db, owner, *ref, refKeyColumns, k->pos);
                if (!k->refColumns.isEmpty() && k->refColumns.size() != k->columns.size())
                    throw OraError(
                        2256, QStringLiteral("number of referencing columns must match referenced columns"),
                        k->pos);
                Sql x(db, QStringLiteral("INSERT INTO \"SYS$CONX\"(CON_ID, R_CON_ID, DELETE_RULE, VALIDATED) "
                                         "VALUES(?, ?, ?, ?)"));
                x.bind(1, conId).bind(2, refCon).bind(3, k->deleteRule);
                x.bind(4, k->validated ? QStringLiteral("VALIDATED") : QStringLiteral("NOT VALIDATED")).run();
            } else if (!k->validated) {
                Sql x(db, QStringLiteral(
                              "INSERT INTO \"SYS$CONX\"(CON_ID, VALIDATED) VALUES(?, 'NOT VALIDATED')"));
                x.bind(1, conId).run();
            }
            // Rows already there must pass a new enabled CHECK or foreign key.
            if (checkRows && k->enabled && k->validated &&
                (k->type == QLatin1String("R") || k->type == QLatin1String("C")))
                ValidateConstraint(session, conId);
        } catch (const EDatabaseError& e) {
            if (rows != RowCheck::Inserted)
                throw;
            throw asInsertedRow(db, e, owner, tableId, *k, conName);
        }
    }
}

} // namespace sample::ddl
