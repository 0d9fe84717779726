// DROP of every kind with Oracle's "does not exist" errors, the recycle bin and PURGE,
// RENAME, TRUNCATE, ALTER ... COMPILE, AUDIT and DBMS_REFRESH.DESTROY.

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

QString qualifiedText(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

void deleteWhere(sqlite3* db, const char* sql, qint64 id)
{
    Sql del(db, QString::fromLatin1(sql));
    del.bind(1, id).run();
}

// Foreign keys of other tables that reference the keys of a table.
std::vector<qint64> referencingConstraints(sqlite3* db, qint64 tableId)
{
    std::vector<qint64> out;
    Sql find(db, QStringLiteral(
                     "SELECT C.CON_ID FROM \"SYS$CON\" C JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID "
                     "JOIN \"SYS$CON\" K ON K.CON_ID = X.R_CON_ID WHERE K.OBJ_ID = ? AND C.OBJ_ID <> ?"));
    find.bind(1, tableId).bind(2, tableId);
    while (find.step())
        out.push_back(find.integer(0));
    return out;
}

// The table's foreign keys to other tables.
std::vector<qint64> foreignKeysToOthers(sqlite3* db, qint64 tableId)
{
    std::vector<qint64> out;
    Sql find(db, QStringLiteral(
                     "SELECT C.CON_ID FROM \"SYS$CON\" C JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID "
                     "JOIN \"SYS$CON\" K ON K.CON_ID = X.R_CON_ID WHERE C.OBJ_ID = ? AND K.OBJ_ID <> ?"));
    find.bind(1, tableId).bind(2, tableId);
    while (find.step())
        out.push_back(find.integer(0));
    return out;
}

QString tablespaceOf(sqlite3* db, qint64 objectId, const char* table)
{
    Sql find(db,
             QStringLiteral("SELECT TABLESPACE_NAME FROM \"%1\" WHERE OBJ_ID = ?").arg(QLatin1String(table)));
    find.bind(1, objectId);
    return find.step() ? find.text(0) : QString();
}

QString createdOf(sqlite3* db, qint64 objectId)
{
    Sql find(db, QStringLiteral("SELECT CREATED FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    find.bind(1, objectId);
    return find.step() ? find.text(0) : QString();
}

// Moves a table and its dependents into the recycle bin: BIN$ names, rows kept.
void recycleTable(SampleSession& session, sqlite3* db, const Object& table)
{
    const QString now = Now(session).replace(QLatin1Char(' '), QLatin1Char(':'));
    Sql scn(db, QStringLiteral("SELECT coalesce(MAX(DROPSCN), 2400000) + 17 FROM \"SYS$RECYCLEBIN\""));
    scn.step();
    const qint64 dropScn = scn.integer(0);
    auto add = [&](qint64 id, const QString& original, const QString& type, const QString& ts,
                   bool canUndrop) {
        const QString bin = RecycleBinName(session.database());
        Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
        rename.bind(1, bin).bind(2, id).run();
        RenamePartitionObjects(db, id, bin);
        Sql row(
            db,
            QStringLiteral(
                "INSERT INTO \"SYS$RECYCLEBIN\"(OBJ_ID, OWNER, OBJECT_NAME, ORIGINAL_NAME, OPERATION, TYPE, "
                "TS_NAME, CREATETIME, DROPTIME, DROPSCN, BASE_OBJECT, CAN_UNDROP, CAN_PURGE) "
                "VALUES(?, ?, ?, ?, 'DROP', ?, ?, ?, ?, ?, ?, ?, 'YES')"));
        row.bind(1, id).bind(2, table.owner).bind(3, bin).bind(4, original).bind(5, type).bind(6, ts);
        row.bind(7, createdOf(db, id).replace(QLatin1Char(' '), QLatin1Char(':')))
            .bind(8, now)
            .bind(9, dropScn);
        row.bind(10, table.id).bind(11, canUndrop ? QStringLiteral("YES") : QStringLiteral("NO")).run();
    };
    for (qint64 index : TableIndexes(db, table.id)) {
        Sql name(db, QStringLiteral("SELECT NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
        name.bind(1, index);
        name.step();
        add(index, name.text(0), QStringLiteral("INDEX"), tablespaceOf(db, index, "SYS$IND"), false);
    }
    // Its triggers go with it under BIN$ names, so that no list shows them while it is dropped.
    Sql triggers(
        db, QStringLiteral("SELECT OBJ_ID, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID IN "
                           "(SELECT OBJ_ID FROM \"SYS$TRIGGER\" WHERE BASE_OBJ_ID = ?) ORDER BY OBJ_ID"));
    triggers.bind(1, table.id);
    std::vector<std::pair<qint64, QString>> onTable;
    while (triggers.step())
        onTable.emplace_back(triggers.integer(0), triggers.text(1));
    triggers.reset();
    for (const auto& [trigger, name] : onTable)
        add(trigger, name, QStringLiteral("TRIGGER"), QString(), false);
    // The storage tables of its nested table columns.
    for (qint64 storage : NestedStorageTables(db, table.id)) {
        Sql name(db, QStringLiteral("SELECT NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
        name.bind(1, storage);
        name.step();
        add(storage, name.text(0), QStringLiteral("NESTED TABLE"), tablespaceOf(db, storage, "SYS$TAB"),
            false);
    }
    add(table.id, table.name, QStringLiteral("TABLE"), tablespaceOf(db, table.id, "SYS$TAB"), true);
    // Constraints follow their table under BIN$ names.
    Sql cons(db, QStringLiteral("SELECT CON_ID FROM \"SYS$CON\" WHERE OBJ_ID = ?"));
    cons.bind(1, table.id);
    std::vector<qint64> ids;
    while (cons.step())
        ids.push_back(cons.integer(0));
    for (qint64 id : ids) {
        Sql rename(db, QStringLiteral("UPDATE \"SYS$CON\" SET NAME = ? WHERE CON_ID = ?"));
        rename.bind(1, RecycleBinName(session.database())).bind(2, id).run();
    }
}

void dropTable(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    bool cascade = false, purge = false;
    if (c.accept("CASCADE")) {
        c.expect("CONSTRAINTS");
        cascade = true;
    }
    if (c.accept("PURGE"))
        purge = true;
    c.expectEnd();
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        const Object table = TableToChange(session, db, owner, name, pos, QStringLiteral("DROP ANY TABLE"));
        if (IsNestedStorageTable(db, table.id))
            throw OraError(22914, QStringLiteral("DROP of nested tables not supported"), pos);
        const std::vector<qint64> references = referencingConstraints(db, table.id);
        if (!references.empty() && !cascade)
            throw OraError(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys"),
                           pos);
        for (qint64 id : references)
            DropConstraintRows(db, id);
        InvalidateDependentViews(session, db, table.owner, table.name);
        // A temporary table skips the recycle bin: it has no rows to keep.
        Sql temporary(db, QStringLiteral("SELECT 1 FROM \"SYS$TEMPTAB\" WHERE OBJ_ID = ?"));
        temporary.bind(1, table.id);
        const bool isTemporary = temporary.step();
        temporary.reset();
        if (isTemporary)
            DropTemporaryTableCopy(session, table.id);
        if (ServerAtLeast(session, "10.0") && !purge && !isTemporary) {
            // Its foreign keys do not go into the bin: the parent tables are free to go.
            for (qint64 id : foreignKeysToOthers(db, table.id))
                DropConstraintRows(db, id);
            recycleTable(session, db, table);
        } else
            PurgeTable(session, db, table.id);
    });
}

struct Kind
{
    const char* words; // as written after DROP
    QStringList types; // OBJECT_TYPE values
    int code;
    const char* message; // %1, where present: the name as written
};

QString notFoundMessage(const Kind& kind, const QString& shown)
{
    return QString::fromLatin1(kind.message).replace(QLatin1String("%1"), shown);
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> list = {
        {"PACKAGE BODY", {QStringLiteral("PACKAGE BODY")}, 4043, "object %1 does not exist"},
        {"TYPE BODY", {QStringLiteral("TYPE BODY")}, 4043, "object %1 does not exist"},
        {"JAVA SOURCE", {QStringLiteral("JAVA SOURCE")}, 4043, "object %1 does not exist"},
        {"JAVA CLASS", {QStringLiteral("JAVA CLASS")}, 4043, "object %1 does not exist"},
        {"JAVA RESOURCE", {QStringLiteral("JAVA RESOURCE")}, 4043, "object %1 does not exist"},
        {"PROCEDURE", {QStringLiteral("PROCEDURE")}, 4043, "object %1 does not exist"},
        {"FUNCTION", {QStringLiteral("FUNCTION")}, 4043, "object %1 does not exist"},
        {"PACKAGE", {QStringLiteral("PACKAGE")}, 4043, "object %1 does not exist"},
        {"TYPE", {QStringLiteral("TYPE")}, 4043, "object %1 does not exist"},
        {"LIBRARY", {QStringLiteral("LIBRARY")}, 4043, "object %1 does not exist"},
        {"TRIGGER", {QStringLiteral("TRIGGER")}, 4080, "trigger '%1' does not exist"},
        {"SEQUENCE", {QStringLiteral("SEQUENCE")}, 2289, "sequence does not exist"},
        {"VIEW", {QStringLiteral("VIEW")}, 942, "table or view does not exist"},
        {"CLUSTER", {QStringLiteral("CLUSTER")}, 943, "cluster does not exist"},
        {"MATERIALIZED VIEW",
         {QStringLiteral("MATERIALIZED VIEW")},
         12003,
         "materialized view %1 does not exist"},
    };
    return list;
}

// Catalog rows of an object of a kind without rows of its own here, and its SQLite table.
void dropPlainObject(sqlite3* db, qint64 id)
{
    for (const char* sql :
         {"DELETE FROM \"SYS$TABPRIV\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$COLPRIV\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$RECYCLEBIN\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$COMMENT\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$VIEW\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$SEQ\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$SYN\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$LINK\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$LINKPWD\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$TRIGGER\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$CLUSTER\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$MVIEW\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$DIR\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$TYPE\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$LIBRARY\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$JAVA\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$TRIGGERCOL\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$ERROR\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$PARTTAB\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$VIRTUALCOL\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$LOB\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$DEFAULTONNULL\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$CONDEFER\" WHERE CON_ID IN (SELECT CON_ID FROM \"SYS$CON\" WHERE OBJ_ID = ?)",
          "DELETE FROM \"SYS$CONX\" WHERE CON_ID IN (SELECT CON_ID FROM \"SYS$CON\" WHERE OBJ_ID = ?)",
          "DELETE FROM \"SYS$CON\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"})
        deleteWhere(db, sql, id);
    ExecSqlite(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqliteQuote(QStringLiteral("O%1").arg(id))));
}

// What is built on a type being dropped: without FORCE, ORA-02303. With FORCE, as Oracle
// marks the columns of the type UNUSED, they are dropped (SET UNUSED drops a column at once
// here); an object table of it keeps its rows as a table of the attributes; the types built on
// it become invalid.
void dropTypeDependents(SampleSession& session, sqlite3* db, const TypeDependents& dependents, bool force,
                        int pos)
{
    if (!dependents.hasTables() && dependents.types.empty())
        return;
    if (!force)
        throw TypeHasDependents(pos);
    for (size_t i = 0; i < dependents.columns.size();) {
        const Object& table = dependents.columns[i].first;
        QStringList columns;
        for (; i < dependents.columns.size() && dependents.columns[i].first.id == table.id; ++i)
            columns << dependents.columns[i].second;
        DropTableColumns(session, db, table, columns, pos);
    }
    for (qint64 table : dependents.objectTables)
        deleteWhere(db, "DELETE FROM \"SYS$OBJTAB\" WHERE OBJ_ID = ?", table);
    Sql invalid(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = 'INVALID' WHERE OBJ_ID = ?"));
    for (qint64 type : dependents.types) {
        invalid.bind(1, type).run();
        invalid.reset();
    }
}

} // namespace

// Shared with ALTER TABLE and ALTER INDEX.

EDatabaseError InRecycleBinError(int pos)
{
    return OraError(38301, QStringLiteral("can not perform DDL/DML over objects in Recycle Bin"), pos);
}

TypeDependents DependentsOfType(sqlite3* db, const QString& owner, const QString& name)
{
    TypeDependents out;
    Sql columns(db,
                QStringLiteral("SELECT O.OBJ_ID, O.OWNER, O.NAME, O.STATUS, T.NAME FROM \"SYS$COLTYPE\" T "
                               "JOIN \"SYS$OBJ\" O ON O.OBJ_ID = T.OBJ_ID AND O.TYPE = 'TABLE' "
                               "WHERE T.TYPE_OWNER = ? AND T.TYPE_NAME = ? ORDER BY O.OBJ_ID, T.NAME"));
    columns.bind(1, owner).bind(2, name);
    while (columns.step())
        out.columns.push_back({Object{columns.integer(0), columns.text(1), columns.text(2),
                                      QStringLiteral("TABLE"), columns.text(3)},
                               columns.text(4)});
    columns.reset();
    Sql tables(db,
               QStringLiteral("SELECT OBJ_ID FROM \"SYS$OBJTAB\" WHERE TYPE_OWNER = ? AND TYPE_NAME = ?"));
    tables.bind(1, owner).bind(2, name);
    while (tables.step())
        out.objectTables.push_back(tables.integer(0));
    tables.reset();
    Sql types(
        db, QStringLiteral("SELECT DISTINCT O.OBJ_ID FROM \"SYS$DEP\" D JOIN \"SYS$OBJ\" O ON "
                           "O.OBJ_ID = D.OBJ_ID AND O.TYPE = 'TYPE' WHERE D.REF_OWNER = ?1 AND "
                           "D.REF_NAME = ?2 AND D.REF_TYPE = 'TYPE' AND NOT (O.OWNER = ?1 AND O.NAME = ?2)"));
    types.bind(1, owner).bind(2, name);
    while (types.step())
        out.types.push_back(types.integer(0));
    return out;
}

EDatabaseError TypeHasDependents(int pos)
{
    return OraError(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"), pos);
}

// A table the session may change: it exists, it is the session's own (or the session has the
// DBA role or the ANY privilege) and it is not in the recycle bin.
Object TableToChange(SampleSession& session, sqlite3* db, const QString& owner, const QString& name, int pos,
                     const QString& anyPrivilege)
{
    auto table = FindObject(db, owner, name, {QStringLiteral("TABLE")});
    if (!table)
        throw OraError(942, QStringLiteral("table or view does not exist"), pos);
    CheckSchemaRights(session, owner, pos, anyPrivilege);
    Sql binned(db, QStringLiteral("SELECT 1 FROM \"SYS$RECYCLEBIN\" WHERE OBJ_ID = ?"));
    binned.bind(1, table->id);
    if (binned.step())
        throw InRecycleBinError(pos);
    return *table;
}

void DropIndexObject(sqlite3* db, qint64 indexId)
{
    Sql find(db, QStringLiteral("SELECT SQLITE_NAME FROM \"SYS$IND\" WHERE OBJ_ID = ?"));
    find.bind(1, indexId);
    const QString sqliteName = find.step() ? find.text(0) : QString();
    find.reset();
    if (!sqliteName.isEmpty())
        ExecSqlite(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqliteQuote(sqliteName)));
    DropPartitionObjects(db, indexId);
    // The hidden columns of a function-based index go with it, unless another index uses them.
    deleteWhere(
        db,
        "DELETE FROM \"SYS$HIDDENCOL\" WHERE rowid IN (SELECT H.rowid FROM \"SYS$HIDDENCOL\" H "
        "JOIN \"SYS$IND\" I ON I.TABLE_OBJ_ID = H.OBJ_ID AND instr(',' || I.COLUMNS || ',', ',' || H.NAME || "
        "',') > 0 "
        "WHERE I.OBJ_ID = ?1 AND NOT EXISTS (SELECT 1 FROM \"SYS$IND\" J WHERE J.TABLE_OBJ_ID = H.OBJ_ID "
        "AND J.OBJ_ID <> ?1 AND instr(',' || J.COLUMNS || ',', ',' || H.NAME || ',') > 0))",
        indexId);
    deleteWhere(db, "DELETE FROM \"SYS$IND\" WHERE OBJ_ID = ?", indexId);
    deleteWhere(db, "DELETE FROM \"SYS$RECYCLEBIN\" WHERE OBJ_ID = ?", indexId);
    deleteWhere(db, "UPDATE \"SYS$CONX\" SET INDEX_OBJ_ID = NULL WHERE INDEX_OBJ_ID = ?", indexId);
    deleteWhere(db, "DELETE FROM \"SYS$OBJ\" WHERE OBJ_ID = ?", indexId);
}

std::vector<qint64> TableIndexes(sqlite3* db, qint64 tableId)
{
    return SelectIds(
        db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ? ORDER BY OBJ_ID"), tableId);
}

void DropConstraintRows(sqlite3* db, qint64 conId)
{
    deleteWhere(db, "DELETE FROM \"SYS$CONDEFER\" WHERE CON_ID = ?", conId);
    deleteWhere(db, "DELETE FROM \"SYS$CONX\" WHERE CON_ID = ?", conId);
    deleteWhere(db, "DELETE FROM \"SYS$CON\" WHERE CON_ID = ?", conId);
}

void RenameObject(SampleSession& session, sqlite3* db, const QString& owner, const QString& from,
                  const QString& to, int pos)
{
    const auto object = FindInNamespace(db, owner, from, 1);
    if (!object)
        throw OraError(4043, QStringLiteral("object %1 does not exist").arg(from), pos);
    if (from.startsWith(QLatin1String("BIN$")))
        throw InRecycleBinError(pos);
    static const QStringList renamable = {QStringLiteral("TABLE"), QStringLiteral("VIEW"),
                                          QStringLiteral("SEQUENCE"), QStringLiteral("SYNONYM")};
    if (!renamable.contains(object->type))
        throw OraError(4044, QStringLiteral("procedure, function, package, or type is not allowed here"),
                       pos);
    if (FindInNamespace(db, owner, to, 1))
        throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
    InvalidateDependentViews(session, db, owner, from);
    Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ?, LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
    rename.bind(1, to).bind(2, Now(session)).bind(3, object->id).run();
    RenamePartitionObjects(db, object->id, to);
}

void PurgeTable(SampleSession& session, sqlite3* db, qint64 objectId)
{
    for (qint64 storage : NestedStorageTables(db, objectId))
        PurgeTable(session, db, storage);
    // An identity column's sequence goes with its table.
    for (qint64 sequence :
         SelectIds(db, QStringLiteral("SELECT SEQ_OBJ_ID FROM \"SYS$IDENTITY\" WHERE OBJ_ID = ?"), objectId))
        dropPlainObject(db, sequence);
    deleteWhere(db, "DELETE FROM \"SYS$IDENTITY\" WHERE OBJ_ID = ?", objectId);
    ForgetUserTypeColumns(db, objectId);
    for (qint64 index : TableIndexes(db, objectId))
        DropIndexObject(db, index);
    // The table's triggers go with it.
    for (qint64 trigger :
         SelectIds(db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$TRIGGER\" WHERE BASE_OBJ_ID = ?"), objectId))
        dropPlainObject(db, trigger);
    // An index-organized table's overflow segment goes with it.
    for (qint64 segment :
         SelectIds(db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$IOT\" WHERE IOT_OBJ_ID = ?"), objectId)) {
        for (const char* sql :
             {"DELETE FROM \"SYS$TAB\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$TABX\" WHERE OBJ_ID = ?",
              "DELETE FROM \"SYS$IOT\" WHERE OBJ_ID = ?"})
            deleteWhere(db, sql, segment);
        dropPlainObject(db, segment);
    }
    deleteWhere(db, "DELETE FROM \"SYS$IOT\" WHERE OBJ_ID = ?", objectId);
    DropPartitionObjects(db, objectId);
    for (const char* sql :
         {"DELETE FROM \"SYS$TAB\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$TABX\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$CLUSTERTAB\" WHERE TABLE_OBJ_ID = ?",
          "DELETE FROM \"SYS$TEMPTAB\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$RECYCLEBIN\" WHERE OBJ_ID = ?",
          "DELETE FROM \"SYS$IMCOL\" WHERE OBJ_ID = ?", "DELETE FROM \"SYS$OBJTAB\" WHERE OBJ_ID = ?"})
        deleteWhere(db, sql, objectId);
    dropPlainObject(db, objectId);
}

void Drop(SampleSession& session, Cursor& c)
{
    const SessionContext& ctx = session.context();
    if (c.accept("TABLE"))
        return dropTable(session, c);
    if (c.accept("INDEX")) {
        const int pos = c.pos();
        const auto [schema, name] = c.qualified(953);
        c.accept("FORCE");
        c.accept("ONLINE");
        c.expectEnd();
        const QString owner = schema.isEmpty() ? ctx.schema : schema;
        return InDdl(session, [&](sqlite3* db) {
            const auto index = FindObject(db, owner, name, {QStringLiteral("INDEX")});
            if (!index)
                throw OraError(1418, QStringLiteral("specified index does not exist"), pos);
            CheckSchemaRights(session, owner, pos);
            if (name.startsWith(QLatin1String("BIN$")))
                throw InRecycleBinError(pos);
            Sql key(db,
                    QStringLiteral("SELECT 1 FROM \"SYS$CONX\" X JOIN \"SYS$CON\" C ON C.CON_ID = X.CON_ID "
                                   "WHERE X.INDEX_OBJ_ID = ? AND C.STATUS = 'ENABLED'"));
            key.bind(1, index->id);
            if (key.step())
                throw OraError(2429,
                               QStringLiteral("cannot drop index used for enforcement of unique/primary key"),
                               pos);
            DropIndexObject(db, index->id);
        });
    }
    const bool isPublic = c.accept("PUBLIC");
    if (c.accept("SYNONYM")) {
        const int pos = c.pos();
        const auto [schema, name] = c.qualified(903);
        c.accept("FORCE");
        c.expectEnd();
        const QString owner = isPublic ? QStringLiteral("PUBLIC") : (schema.isEmpty() ? ctx.schema : schema);
        return InDdl(session, [&](sqlite3* db) {
            const auto synonym = FindObject(db, owner, name, {QStringLiteral("SYNONYM")});
            if (!synonym) {
                if (isPublic)
                    throw OraError(1432, QStringLiteral("public synonym to be dropped does not exist"), pos);
                throw OraError(1434, QStringLiteral("private synonym to be dropped does not exist"), pos);
            }
            if (isPublic ? !ctx.isDba : owner != ctx.userName && !ctx.isDba)
                throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
            InvalidateDependentViews(session, db, owner, name);
            dropPlainObject(db, synonym->id);
        });
    }
    if (c.at("DATABASE") && c.at("LINK", 1)) {
        c.take();
        c.take();
        const int pos = c.pos();
        QString name = c.name();
        while (c.accept("."))
            name += QLatin1Char('.') + c.name();
        c.expectEnd();
        const QString owner = isPublic ? QStringLiteral("PUBLIC") : ctx.userName;
        return InDdl(session, [&](sqlite3* db) {
            const auto link = FindObject(db, owner, name, {QStringLiteral("DATABASE LINK")});
            if (!link)
                throw OraError(2024, QStringLiteral("database link not found"), pos);
            if (isPublic && !ctx.isDba)
                throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
            dropPlainObject(db, link->id);
        });
    }
    if (isPublic)
        c.fail(950, QStringLiteral("invalid DROP option"));
    if (c.at("MATERIALIZED") && c.at("VIEW", 1) && c.at("LOG", 2)) {
        c.take();
        c.take();
        c.take();
        c.expect("ON");
        const int pos = c.pos();
        const auto [schema, name] = c.qualified(903);
        c.expectEnd();
        const QString owner = schema.isEmpty() ? ctx.schema : schema;
        return InDdl(session, [&](sqlite3* db) {
            CheckSchemaRights(session, owner, pos);
            if (!DropMaterializedViewLog(session, db, owner, name))
                throw OraError(12002,
                               QStringLiteral("there is no materialized view log on table \"%1\".\"%2\"")
                                   .arg(owner, name),
                               pos);
        });
    }
    if (c.accept("USER"))
        return DropUser(session, c);
    if (c.accept("ROLE"))
        return DropRole(session, c);
    if (c.accept("PROFILE"))
        return DropProfile(session, c);
    if (c.accept("TABLESPACE"))
        return DropTablespace(session, c);
    if (c.accept("ROLLBACK"))
        return DropRollbackSegment(session, c);
    if (c.accept("DIRECTORY")) {
        const int pos = c.pos();
        const QString name = c.name();
        c.expectEnd();
        return InDdl(session, [&](sqlite3* db) {
            const auto directory = FindObject(db, QStringLiteral("SYS"), name, {QStringLiteral("DIRECTORY")});
            if (!directory)
                throw OraError(4043, QStringLiteral("object %1 does not exist").arg(name), pos);
            if (!ctx.isDba)
                throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
            dropPlainObject(db, directory->id);
        });
    }
    for (const Kind& kind : kinds()) {
        const QStringList words = QString::fromLatin1(kind.words).split(QLatin1Char(' '));
        bool match = true;
        for (int i = 0; i < words.size() && match; ++i)
            match = c.at(words[i].toLatin1().constData(), i);
        if (!match)
            continue;
        for (int i = 0; i < words.size(); ++i)
            c.take();
        const int pos = c.pos();
        const auto [schema, name] = c.qualified(903);
        bool includingTables = false;
        bool force = false;
        if (c.accept("FORCE")) {
            force = true;
        } else if (c.accept("INCLUDING")) {
            c.expect("TABLES");
            includingTables = true;
            if (c.accept("CASCADE"))
                c.expect("CONSTRAINTS");
        } else if (c.accept("CASCADE")) {
            c.expect("CONSTRAINTS");
        } else if (c.at("PRESERVE")) {
            c.take();
            c.expect("TABLE");
        }
        c.expectEnd();
        const QString owner = schema.isEmpty() ? ctx.schema : schema;
        return InDdl(session, [&](sqlite3* db) {
            const auto object = FindObject(db, owner, name, kind.types);
            if (!object) {
                QString shown = qualifiedText(schema, name);
                if (kind.code == 12003)
                    shown = QStringLiteral("\"%1\".\"%2\"").arg(owner, name);
                else if (kind.code == 4080)
                    shown = name;
                throw OraError(kind.code, notFoundMessage(kind, shown), pos);
            }
            CheckSchemaRights(session, owner, pos);
            if (object->type == QLatin1String("TYPE"))
                dropTypeDependents(session, db, DependentsOfType(db, owner, name), force, pos);
            // An identity column's sequence goes only with its table.
            if (object->type == QLatin1String("SEQUENCE") &&
                !SelectIds(db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$IDENTITY\" WHERE SEQ_OBJ_ID = ?"),
                           object->id)
                     .empty())
                throw OraError(32794, QStringLiteral("cannot drop a system-generated sequence"));
            // Others depend on a package's or type's heading, never on its body.
            if (!object->type.endsWith(QLatin1String(" BODY")))
                InvalidateDependentViews(session, db, owner, name);
            if (object->type == QLatin1String("MATERIALIZED VIEW"))
                DropMaterializedView(session, db, *object);
            if (object->type == QLatin1String("CLUSTER")) {
                const std::vector<qint64> tables = ClusterTables(db, object->id);
                if (!tables.empty() && !includingTables)
                    throw OraError(951, QStringLiteral("cluster not empty"), pos);
                for (qint64 table : tables)
                    PurgeTable(session, db, table);
                for (qint64 index : TableIndexes(db, object->id))
                    DropIndexObject(db, index);
                for (const char* sql : {"DELETE FROM \"SYS$CLUSTERX\" WHERE OBJ_ID = ?",
                                        "DELETE FROM \"SYS$TAB\" WHERE OBJ_ID = ?",
                                        "DELETE FROM \"SYS$TABX\" WHERE OBJ_ID = ?"})
                    deleteWhere(db, sql, object->id);
            }
            if (object->type == QLatin1String("PACKAGE") || object->type == QLatin1String("TYPE")) {
                if (const auto body = FindObject(db, owner, name, {object->type + QStringLiteral(" BODY")}))
                    dropPlainObject(db, body->id);
            }
            if (object->type == QLatin1String("JAVA SOURCE"))
                for (qint64 derived : JavaClassesOfSource(db, object->id))
                    dropPlainObject(db, derived);
            dropPlainObject(db, object->id);
        });
    }
    QString what = QStringLiteral("DROP");
    if (c.peek().kind == TokenKind::Ident)
        what += QLatin1Char(' ') + c.peek().text;
    throw Unimplemented(what, c.pos());
}

void Purge(SampleSession& session, Cursor& c)
{
    const SessionContext& ctx = session.context();
    if (!ServerAtLeast(session, "10.0"))
        c.fail(900, QStringLiteral("invalid SQL statement"));
    if (c.at("RECYCLEBIN") || c.at("DBA_RECYCLEBIN")) {
        const bool all = c.take().text == QLatin1String("DBA_RECYCLEBIN");
        c.expectEnd();
        if (all && !ctx.isDba)
            throw OraError(1031, QStringLiteral("insufficient privileges"));
        return InDdl(session, [&](sqlite3* db) {
            Sql find(
                db,
                all ? QStringLiteral("SELECT OBJ_ID, TYPE FROM \"SYS$RECYCLEBIN\" ORDER BY TYPE DESC")
                    : QStringLiteral(
                          "SELECT OBJ_ID, TYPE FROM \"SYS$RECYCLEBIN\" WHERE OWNER = ? ORDER BY TYPE DESC"));
            if (!all)
                find.bind(1, ctx.userName);
            std::vector<std::pair<qint64, QString>> rows;
            while (find.step())
                rows.emplace_back(find.integer(0), find.text(1));
            for (const auto& [id, type] : rows) {
                if (type == QLatin1String("TABLE"))
                    PurgeTable(session, db, id);
            }
            for (const auto& [id, type] : rows)
                if (type == QLatin1String("INDEX"))
                    DropIndexObject(db, id);
        });
    }
    const bool table = c.accept("TABLE");
    if (!table)
        c.expect("INDEX");
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    c.expectEnd();
    const QString owner = schema.isEmpty() ? ctx.schema : schema;
    InDdl(session, [&](sqlite3* db) {
        // By its BIN$ name, or the most recently dropped object of the original name.
        Sql find(db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$RECYCLEBIN\" WHERE OWNER = ? AND TYPE = ? "
                                    "AND (OBJECT_NAME = ? OR ORIGINAL_NAME = ?) ORDER BY DROPSCN"));
        find.bind(1, owner)
            .bind(2, table ? QStringLiteral("TABLE") : QStringLiteral("INDEX"))
            .bind(3, name)
            .bind(4, name);
        if (!find.step())
            throw OraError(38307, QStringLiteral("object not in RECYCLE BIN"), pos);
        CheckSchemaRights(session, owner, pos);
        const qint64 id = find.integer(0);
        find.reset();
        if (table)
            PurgeTable(session, db, id);
        else
            DropIndexObject(db, id);
    });
}

namespace {

} // namespace

void Rename(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const QString from = c.name(903);
    if (c.at("."))
        c.fail(1765, QStringLiteral("specifying owner's name of the table is not allowed"));
    c.expect("TO");
    const QString to = c.name(903);
    CheckNameLength(session, to, pos);
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) { RenameObject(session, db, session.context().schema, from, to, pos); });
}

void Truncate(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    if (c.accept("DROP") || c.accept("REUSE")) {
        c.accept("ALL");
        c.expect("STORAGE");
    }
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        const Object t = TableToChange(session, db, owner, name, pos, QStringLiteral("DROP ANY TABLE"));
        // Another table's enabled foreign key keeps the rows (one referring to the table
        // itself does not).
        Sql referenced(
            db, QStringLiteral("SELECT 1 FROM \"SYS$CON\" C JOIN \"SYS$CONX\" X ON X.CON_ID = C.CON_ID "
                               "JOIN \"SYS$CON\" K ON K.CON_ID = X.R_CON_ID "
                               "WHERE K.OBJ_ID = ? AND C.OBJ_ID <> K.OBJ_ID AND C.STATUS = 'ENABLED'"));
        referenced.bind(1, t.id);
        if (referenced.step())
            throw OraError(
                2266, QStringLiteral("unique/primary keys in table referenced by enabled foreign keys"), pos);
        referenced.reset();
        ExecSqlite(db, QStringLiteral("DELETE FROM %1").arg(SqliteQuote(QStringLiteral("O%1").arg(t.id))));
        session.context().keyChecks.clear();
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, t.id).run();
    });
}

namespace {

void compileView(SampleSession& session, sqlite3* db, const Object& view, const QString& owner)
{
    Sql text(db, QStringLiteral("SELECT TEXT FROM \"SYS$VIEW\" WHERE OBJ_ID = ?"));
    text.bind(1, view.id);
    text.step();
    const QString query = text.text(0);
    text.reset();
    SetCompiledStatus(session, db, view.id, CompileQuery(session, owner, query));
}

} // namespace

void AlterCompile(SampleSession& session, Cursor& c)
{
    static const std::vector<std::pair<const char*, Kind>> compilable = {
        {"VIEW", {"VIEW", {QStringLiteral("VIEW")}, 942, "table or view does not exist"}},
        {"MATERIALIZED VIEW",
         {"MATERIALIZED VIEW",
          {QStringLiteral("MATERIALIZED VIEW")},
          12003,
          "materialized view %1 does not exist"}},
        {"PROCEDURE", {"PROCEDURE", {QStringLiteral("PROCEDURE")}, 4043, "object %1 does not exist"}},
        {"FUNCTION", {"FUNCTION", {QStringLiteral("FUNCTION")}, 4043, "object %1 does not exist"}},
        {"PACKAGE", {"PACKAGE", {QStringLiteral("PACKAGE")}, 4043, "object %1 does not exist"}},
        {"TYPE", {"TYPE", {QStringLiteral("TYPE")}, 4043, "object %1 does not exist"}},
        {"TRIGGER", {"TRIGGER", {QStringLiteral("TRIGGER")}, 4080, "trigger '%1' does not exist"}},
        {"JAVA SOURCE", {"JAVA SOURCE", {QStringLiteral("JAVA SOURCE")}, 4043, "object %1 does not exist"}},
        {"JAVA CLASS", {"JAVA CLASS", {QStringLiteral("JAVA CLASS")}, 4043, "object %1 does not exist"}},
    };
    for (const auto& [words, kind] : compilable) {
        const QStringList parts = QString::fromLatin1(words).split(QLatin1Char(' '));
        bool match = true;
        for (int i = 0; i < parts.size() && match; ++i)
            match = c.at(parts[i].toLatin1().constData(), i);
        if (!match || !c.at("COMPILE", parts.size() + 1 + (c.at(".", parts.size() + 1) ? 2 : 0)))
            continue;
        for (int i = 0; i < parts.size(); ++i)
            c.take();
        const int pos = c.pos();
        const auto [schema, name] = c.qualified(903);
        c.expect("COMPILE");
        c.accept("DEBUG");
        // A package or type compiles its declaration part and its body unless one is named.
        QString part;
        if (c.accept("PACKAGE") || c.accept("SPECIFICATION"))
            part = QStringLiteral("SPECIFICATION");
        else if (c.accept("BODY"))
            part = QStringLiteral("BODY");
        if (c.accept("REUSE"))
            c.expect("SETTINGS");
        c.expectEnd();
        const QString owner = schema.isEmpty() ? session.context().schema : schema;
        InDdl(session, [&](sqlite3* db) {
            auto object = FindObject(db, owner, name, kind.types);
            if (object && part == QLatin1String("BODY"))
                object = FindObject(db, owner, name, {object->type + QStringLiteral(" BODY")});
            if (!object) {
                const QString shown = kind.code == 12003 ? QStringLiteral("\"%1\".\"%2\"").arg(owner, name)
                                                         : qualifiedText(schema, name);
                throw OraError(kind.code, notFoundMessage(kind, shown), pos);
            }
            CheckSchemaRights(session, owner, pos);
            const QString& type = object->type;
            // Compiling is DDL on the object, whatever its outcome.
            std::vector<qint64> compiled = {object->id};
            if (type == QLatin1String("VIEW")) {
                compileView(session, db, *object, owner);
            } else if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") ||
                       type == QLatin1String("PACKAGE") || type == QLatin1String("PACKAGE BODY") ||
                       type == QLatin1String("TYPE") || type == QLatin1String("TYPE BODY")) {
                RecompileProgramUnit(session, db, object->id, owner);
                if ((type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) && part.isEmpty())
                    if (const auto body = FindObject(db, owner, name, {type + QStringLiteral(" BODY")})) {
                        RecompileProgramUnit(session, db, body->id, owner);
                        compiled.push_back(body->id);
                    }
            } else if (type == QLatin1String("TRIGGER")) {
                RecompileTrigger(session, db, object->id, owner);
            } else if (type == QLatin1String("MATERIALIZED VIEW")) {
                CompileMaterializedView(session, db, *object);
            } else if (type == QLatin1String("JAVA SOURCE") || type == QLatin1String("JAVA CLASS")) {
                if (type == QLatin1String("JAVA SOURCE"))
                    CompileJavaSource(session, db, object->id, owner, name, pos);
                // Nothing of these is checked here: recompiling makes them valid.
                Sql valid(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET STATUS = 'VALID' WHERE OBJ_ID = ?"));
                valid.bind(1, object->id).run();
            } else {
                throw Unimplemented(QStringLiteral("compiling a ") + type, pos);
            }
            const QString now = Now(session);
            for (qint64 id : compiled) {
                Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
                touch.bind(1, now).bind(2, id).run();
            }
        });
        return;
    }
    QString what = QStringLiteral("ALTER");
    if (c.peek().kind == TokenKind::Ident)
        what += QLatin1Char(' ') + c.peek().text;
    throw Unimplemented(what, c.pos());
}

void Audit(SampleSession& session, Cursor& c)
{
    if (c.atEnd())
        c.fail(956, QStringLiteral("missing or invalid auditing option"));
    while (!c.atEnd() && !c.at("ON") && !c.at("BY") && !c.at("WHENEVER"))
        c.take();
    if (c.accept("ON")) {
        // Object auditing: the object must exist; another schema's needs AUDIT ANY (DBA).
        if (c.accept("DEFAULT") || c.accept("DIRECTORY")) {
            if (!c.atEnd() && !c.at("BY") && !c.at("WHENEVER"))
                c.name();
        } else {
            const int pos = c.pos();
            const auto [schema, name] = c.qualified(903);
            const QString owner = schema.isEmpty() ? session.context().schema : schema;
            if (!FindInNamespace(session.connection(), owner, name, 1))
                throw OraError(942, QStringLiteral("table or view does not exist"), pos);
            if (owner != session.context().userName && !session.context().isDba)
                throw OraError(1031, QStringLiteral("insufficient privileges"), pos);
        }
    } else if (!session.context().isDba) {
        // Statement and privilege auditing needs AUDIT SYSTEM.
        throw OraError(1031, QStringLiteral("insufficient privileges"));
    }
    if (c.accept("BY")) {
        if (!c.accept("SESSION") && !c.accept("ACCESS")) {
            do
                c.name();
            while (c.accept(","));
        }
    }
    if (c.accept("WHENEVER")) {
        c.accept("NOT");
        c.expect("SUCCESSFUL");
    }
    c.expectEnd();
    InDdl(session, [](sqlite3*) {});
}

void DestroyRefreshGroup(SampleSession& session, const QString& text)
{
    // The argument names the group as [owner.]name, each part possibly double-quoted.
    Cursor c(text);
    const auto [schema, name] = c.qualified(903);
    c.expectEnd();
    const QString owner = schema.isEmpty() ? session.context().userName : schema;
    InDdl(session, [&](sqlite3* db) {
        Sql find(db, QStringLiteral("SELECT REFGROUP FROM \"SYS$REFRESH\" WHERE ROWNER = ? AND RNAME = ?"));
        find.bind(1, owner).bind(2, name);
        if (!find.step())
            throw EDatabaseError(23404,
                                 QStringLiteral("ORA-23404: refresh group \"%1\".\"%2\" does not exist\n"
                                                "ORA-06512: at \"SYS.DBMS_REFRESH\", line 23\n"
                                                "ORA-06512: at line 1")
                                     .arg(owner, name));
        if (owner != session.context().userName && !session.context().isDba)
            throw EDatabaseError(1031, QStringLiteral("ORA-01031: insufficient privileges\n"
                                                      "ORA-06512: at \"SYS.DBMS_REFRESH\", line 23\n"
                                                      "ORA-06512: at line 1"));
        const qint64 group = find.integer(0);
        find.reset();
        for (const char* sql : {"DELETE FROM \"SYS$REFRESHCHILD\" WHERE REFGROUP = ?",
                                "DELETE FROM \"SYS$REFRESHOPT\" WHERE REFGROUP = ?",
                                "DELETE FROM \"SYS$REFRESH\" WHERE REFGROUP = ?"}) {
            Sql del(db, QString::fromLatin1(sql));
            del.bind(1, group).run();
        }
    });
}

} // namespace sample::ddl