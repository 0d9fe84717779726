// Columns of user-defined types in relational tables and the storage tables of nested table
// columns (NESTED TABLE col STORE AS name). Values of such columns are opaque here: a column
// is recorded with its type in ALL_TAB_COLUMNS, a storage table in ALL_TABLES (NESTED 'YES')
// and ALL_NESTED_TABLES, and goes with its parent table.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/program/sampleprogramunits.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace sample::ddl {

namespace {

// What a collection type holds, from its declaration: TABLE OF x or VARRAY(n) OF x.
struct CollectionShape
{
    // True for TABLE OF, false for both spellings of a varray; only the former needs a storage
    // table.
    bool nestedTable = false;
    // The text after OF as written in the source, precision included, without a trailing NOT NULL
    // or semicolon.
    QString element;
};

// Matches the type's stored source text and gives nullopt when it declares no collection, as for
// an object type.
std::optional<CollectionShape> collectionShape(sqlite3* db, qint64 typeId)
{
    // The element is matched lazily against an anchored end, so the optional tail is left out of
    // it: "AS TABLE OF VARCHAR2(30) NOT NULL;" captures TABLE and VARCHAR2(30). The dot also
    // matches newlines, so a declaration may span several lines.
    static const QRegularExpression declaration(
        QStringLiteral(R"(\b(?:AS|IS)\s+(TABLE|VARRAY|VARYING\s+ARRAY)\b(?:\s*\(\s*\d+\s*\))?\s*OF\s+(.+?))"
                       R"((?:\s+NOT\s+NULL)?\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = declaration.match(StoredSource(db, typeId));
    if (!m.hasMatch())
        return std::nullopt;
    return CollectionShape{m.captured(1).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0,
                           m.captured(2).trimmed()};
}

// The storage table's columns: COLUMN_VALUE for a collection of a built-in type, the
// attributes for one of an object type.
std::vector<std::pair<QString, QString>> storageColumns(sqlite3* db, const QString& typeOwner,
                                                        const QString& element)
{
    // Built-in type names are reserved words: the tokens are looked at, not read as names.
    const Cursor words(element);
    // A dot as the second token means schema.name, which puts the name at token 2; otherwise the
    // schema is that of the collection type.
    const bool qualified = words.at(".", 1);
    const QString schema = qualified ? words.peek().text : typeOwner;
    const QString name = words.peek(qualified ? 2 : 0).text;
    // Only a name found as a TYPE object gives attribute columns. NUMBER(5) is looked up as
    // NUMBER, and when no such type exists the result is the single column COLUMN_VALUE with the
    // full text NUMBER(5).
    if (const auto object = FindObject(db, schema, name, {QStringLiteral("TYPE")})) {
        std::vector<std::pair<QString, QString>> columns;
        Sql attributes(db,
                       QStringLiteral("SELECT ATTR_NAME, ATTR_TYPE FROM \"SYS$TYPEATTR\" WHERE OBJ_ID = ? "
                                      "ORDER BY ATTR_NO"));
        attributes.bind(1, object->id);
        while (attributes.step())
            columns.emplace_back(attributes.text(0), attributes.text(1));
        return columns;
    }
    return {{QStringLiteral("COLUMN_VALUE"), element}};
}

} // namespace

// Tries to read a user-defined type at the cursor. On nullopt nothing has been consumed, so the
// caller can still read the same tokens as something else.
std::optional<UserTypeColumn> ParseUserTypeColumn(SampleSession& session, Cursor& c, const QString& owner)
{
    const Token& first = c.peek();
    if (first.kind != TokenKind::Ident && first.kind != TokenKind::QuotedIdent)
        return std::nullopt;
    const bool qualified = c.at(".", 1);
    // A built-in type never has a schema; one with a schema or of a type's name is the user's.
    const QString schema = qualified ? first.text : QString();
    const QString name = qualified ? c.peek(2).text : first.text;
    // An unqualified name is looked up under the given owner, a qualified one under its own
    // schema.
    const auto type =
        FindObject(session.connection(), schema.isEmpty() ? owner : schema, name, {QStringLiteral("TYPE")});
    if (!type)
        return std::nullopt;
    // Tokens are taken only now that the type is known to exist: one for a plain name, three for
    // schema, dot and name.
    c.take();
    if (qualified) {
        c.take();
        c.take();
    }
    UserTypeColumn column;
    // Owner and name come from the object found, so the owner is filled in even when the statement
    // gave no schema.
    column.typeOwner = type->owner;
    column.typeName = type->name;
    if (const auto shape = collectionShape(session.connection(), type->id)) {
        column.nestedTable = shape->nestedTable;
        column.element = shape->element;
    }
    return column;
}

// The type information shared by columns whose values are opaque: no mappable type code, and BLOB
// as the SQLite type.
ColumnTypeInfo UserTypeColumnType()
{
    ColumnTypeInfo info;
    info.type.type = qzdb::OraType::Unmappable;
    info.sqliteType = QStringLiteral("BLOB");
    return info;
}

// Turns an already recorded column into one of a user-defined type. The object must be given as
// OWNER.NAME and is split at the first dot: HR.ADDR_T gives HR and ADDR_T. Without a dot the whole
// text would become the owner and the name would be empty.
void RecordObjectColumn(sqlite3* db, qint64 tableId, const QString& column, const QString& object)
{
    const QString owner = object.section(QLatin1Char('.'), 0, 0);
    const QString name = object.section(QLatin1Char('.'), 1);
    // This is an UPDATE, so the column's row must already be in SYS$COL; otherwise nothing changes
    // here.
    Sql type(db, QStringLiteral(
                     "UPDATE \"SYS$COL\" SET DATA_TYPE = ?, TYPE_CODE = ?, DATA_LENGTH = 0, CHAR_LENGTH = 0, "
                     "CHAR_USED = NULL WHERE OBJ_ID = ? AND NAME = ?"));
    type.bind(1, name)
        .bind(2, static_cast<qint64>(UserTypeColumnType().type.type))
        .bind(3, tableId)
        .bind(4, column);
    type.run();
    Sql owned(db,
              QStringLiteral("INSERT OR REPLACE INTO \"SYS$COLTYPE\"(OBJ_ID, NAME, TYPE_OWNER, TYPE_NAME) "
                             "VALUES(?, ?, ?, ?)"));
    owned.bind(1, tableId).bind(2, column).bind(3, owner).bind(4, name).run();
}

// Reads the clause from the column name onwards; the cursor must already be past the words before
// it. Nothing is checked against the table here, that is left to CheckNestedTables.
NestedTableStorage ParseNestedTableClause(SampleSession& session, Cursor& c)
{
    NestedTableStorage s;
    // Taken before the name is read, so that later errors point at the column name in the clause.
    s.pos = c.pos();
    s.column = c.name();
    c.expect("STORE");
    c.expect("AS");
    s.storageName = c.name();
    // Its own physical attributes, in parentheses.
    if (c.accept("(")) {
        // Physical clauses are all parsed, but only the tablespace is kept.
        TablePhysical physical;
        while (!c.at(")"))
            if (!ParsePhysicalClause(session, c, physical))
                c.fail(922, QStringLiteral("missing or invalid option"));
        c.expect(")");
        s.tablespace = physical.tablespace;
    }
    // AS is optional, and VALUE leaves the return type at its default.
    if (c.accept("RETURN")) {
        c.accept("AS");
        if (c.accept("LOCATOR"))
            s.returnType = QStringLiteral("LOCATOR");
        else
            c.expect("VALUE");
    }
    return s;
}

// Checks clauses and columns against each other in both directions. userTypes runs parallel to
// columns: entry i describes column i and is empty for a built-in type.
void CheckNestedTables(const std::vector<ColumnDeclaration>& columns,
                       const std::vector<std::optional<UserTypeColumn>>& userTypes,
                       const std::vector<NestedTableStorage>& storages, const QString& tableName)
{
    // Starts with the table's own name, so a storage table can share a name neither with its
    // parent nor with another storage table of the statement.
    QSet<QString> names{tableName};
    for (const NestedTableStorage& s : storages) {
        size_t i = 0;
        while (i < columns.size() && columns[i].name != s.column)
            ++i;
        if (i == columns.size())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(s.column), s.pos);
        if (!userTypes[i] || !userTypes[i]->nestedTable)
            throw OraError(22912, QStringLiteral("specified column or attribute is not a nested table type"),
                           s.pos);
        if (names.contains(s.storageName))
            throw OraError(955, QStringLiteral("name is already used by an existing object"), s.pos);
        names.insert(s.storageName);
    }
    // The opposite direction: a nested table column without a clause is an error, while varray and
    // object columns need none.
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!userTypes[i] || !userTypes[i]->nestedTable)
            continue;
        const bool stored = std::any_of(storages.begin(), storages.end(), [&](const NestedTableStorage& s) {
            return s.column == columns[i].name;
        });
        if (!stored)
            throw OraError(22913,
                           QStringLiteral("must specify table name for nested table column or attribute"),
                           columns[i].pos + 1);
    }
}

// Expects vectors that CheckNestedTables has accepted and a table whose columns are already in
// SYS$COL, since their rows are updated, not inserted.
void RecordUserTypeColumns(SampleSession& session, sqlite3* db, const QString& owner, qint64 tableId,
                           const QString& tablespace, const std::vector<ColumnDeclaration>& columns,
                           const std::vector<std::optional<UserTypeColumn>>& userTypes,
                           const std::vector<NestedTableStorage>& storages)
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!userTypes[i])
            continue;
        const UserTypeColumn& u = *userTypes[i];
        Sql type(db, QStringLiteral("UPDATE \"SYS$COL\" SET DATA_TYPE = ? WHERE OBJ_ID = ? AND NAME = ?"));
        type.bind(1, u.typeName).bind(2, tableId).bind(3, columns[i].name).run();
        Sql owned(
            db, QStringLiteral("INSERT OR REPLACE INTO \"SYS$COLTYPE\"(OBJ_ID, NAME, TYPE_OWNER, TYPE_NAME) "
                               "VALUES(?, ?, ?, ?)"));
        owned.bind(1, tableId).bind(2, columns[i].name).bind(3, u.typeOwner).bind(4, u.typeName).run();
    }
    for (const NestedTableStorage& s : storages) {
        size_t i = 0;
        // The search has no end test and the entry found is dereferenced below; both rely on each
        // clause naming an existing nested table column.
        while (columns[i].name != s.column)
            ++i;
        const UserTypeColumn& u = *userTypes[i];
        const qint64 id = AddObject(session, owner, s.storageName, QStringLiteral("TABLE"), 1);
        Sql row(db,
                QStringLiteral("INSERT OR REPLACE INTO \"SYS$NESTED\"(OBJ_ID, PARENT_OBJ_ID, PARENT_COLUMN, "
                               "TYPE_OWNER, TYPE_NAME, RETURN_TYPE) VALUES(?, ?, ?, ?, ?, ?)"));
        row.bind(1, id).bind(2, tableId).bind(3, s.column).bind(4, u.typeOwner).bind(5, u.typeName);
        row.bind(6, s.returnType).run();
        TablePhysical physical;
        // A storage table without its own tablespace takes the one passed in for the parent; if
        // both are empty, the check is skipped.
        physical.tablespace = s.tablespace.isEmpty() ? tablespace : s.tablespace;
        if (!physical.tablespace.isEmpty())
            CheckTablespace(db, physical.tablespace);
        WriteTablePhysical(db, id, physical);
        // The rows' columns, and an empty SQLite table: the values are kept nowhere.
        QStringList sqliteColumns;
        int position = 0;
        for (const auto& [name, typeText] : storageColumns(db, u.typeOwner, u.element)) {
            ColumnDeclaration declared;
            declared.name = name;
            Cursor words(typeText);
            // Starts as opaque and stays so when the text names a type of the same owner.
            // Otherwise the text is parsed as a column type: VARCHAR2(30) goes through
            // ParseColumnType and ResolveColumnType, which supply the SQLite type.
            ColumnTypeInfo info = UserTypeColumnType();
            if (!FindObject(db, u.typeOwner, typeText.toUpper(), {QStringLiteral("TYPE")})) {
                ParseColumnType(words, declared);
                info = ResolveColumnType(declared);
            }
            // The position is incremented first, so columns are numbered from 1.
            InsertColumn(db, id, ++position, name, info.type, info.hasPrecision, info.hasScale, false,
                         QString());
            sqliteColumns << SqliteQuote(name) + QLatin1Char(' ') + info.sqliteType;
        }
        // The SQLite table is named after the object id, not the storage name: id 57 gives O57.
        // Both values go into one arg call, so a %1 inside a column name is not replaced.
        ExecSqlite(db, QStringLiteral("CREATE TABLE %1(%2)")
                           .arg(SqliteQuote(QStringLiteral("O%1").arg(id)),
                                sqliteColumns.join(QStringLiteral(", "))));
    }
}

// Gives the storage tables directly under this parent, in ascending id order; those nested deeper
// need a further call with each id returned.
std::vector<qint64> NestedStorageTables(sqlite3* db, qint64 parentId)
{
    return SelectIds(
        db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$NESTED\" WHERE PARENT_OBJ_ID = ? ORDER BY OBJ_ID"),
        parentId);
}

bool IsNestedStorageTable(sqlite3* db, qint64 tableId)
{
    Sql find(db, QStringLiteral("SELECT 1 FROM \"SYS$NESTED\" WHERE OBJ_ID = ?"));
    find.bind(1, tableId);
    return find.step();
}

// Both deletions go by the table's own id. In SYS$NESTED that removes its row as a storage table,
// not the rows that name it as parent, so its storage tables must each be forgotten under their
// own ids.
void ForgetUserTypeColumns(sqlite3* db, qint64 tableId)
{
    for (const char* sql :
         {"DELETE FROM \"SYS$COLTYPE\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$NESTED\" WHERE OBJ_ID = ?"}) {
        Sql forget(db, QString::fromLatin1(sql));
        forget.bind(1, tableId).run();
    }
}

} // namespace sample::ddl
