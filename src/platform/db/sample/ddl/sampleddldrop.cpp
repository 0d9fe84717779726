// DROP of every kind with Oracle's "does not exist" errors, the recycle bin and PURGE,
// RENAME, ALTER TABLE on constraints and partitions, ALTER INDEX, ALTER ... COMPILE,
// ANALYZE, and DBMS_REFRESH.DESTROY.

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

EDatabaseError inRecycleBin(int pos)
{
    return OraError(38301, QStringLiteral("can not perform DDL/DML over objects in Recycle Bin"), pos);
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
        throw inRecycleBin(pos);
    return *table;
}

QString qualifiedText(const QString& schema, const QString& name)
{
    return schema.isEmpty() ? name : schema + QLatin1Char('.') + name;
}

void deleteWhere(sqlite3* db, const char* sql, qint64 id)
{
    Sql del(db, QString::fromLatin1(sql));
    del.bind(1, id).run();
}

void dropIndexObject(sqlite3* db, qint64 indexId)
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

std::vector<qint64> tableIndexes(sqlite3* db, qint64 tableId)
{
    return SelectIds(
        db, QStringLiteral("SELECT OBJ_ID FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ? ORDER BY OBJ_ID"), tableId);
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

void dropConstraintRows(sqlite3* db, qint64 conId)
{
    deleteWhere(db, "DELETE FROM \"SYS$CONDEFER\" WHERE CON_ID = ?", conId);
    deleteWhere(db, "DELETE FROM \"SYS$CONX\" WHERE CON_ID = ?", conId);
    deleteWhere(db, "DELETE FROM \"SYS$CON\" WHERE CON_ID = ?", conId);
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
    for (qint64 index : tableIndexes(db, table.id)) {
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
            dropConstraintRows(db, id);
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
                dropConstraintRows(db, id);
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

} // namespace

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
    for (qint64 index : tableIndexes(db, objectId))
        dropIndexObject(db, index);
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
                throw inRecycleBin(pos);
            Sql key(db,
                    QStringLiteral("SELECT 1 FROM \"SYS$CONX\" X JOIN \"SYS$CON\" C ON C.CON_ID = X.CON_ID "
                                   "WHERE X.INDEX_OBJ_ID = ? AND C.STATUS = 'ENABLED'"));
            key.bind(1, index->id);
            if (key.step())
                throw OraError(2429,
                               QStringLiteral("cannot drop index used for enforcement of unique/primary key"),
                               pos);
            dropIndexObject(db, index->id);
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
        if (c.accept("FORCE")) {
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
                for (qint64 index : tableIndexes(db, object->id))
                    dropIndexObject(db, index);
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
                    dropIndexObject(db, id);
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
            dropIndexObject(db, id);
    });
}

namespace {

void renameObject(SampleSession& session, sqlite3* db, const QString& owner, const QString& from,
                  const QString& to, int pos)
{
    const auto object = FindInNamespace(db, owner, from, 1);
    if (!object)
        throw OraError(4043, QStringLiteral("object %1 does not exist").arg(from), pos);
    if (from.startsWith(QLatin1String("BIN$")))
        throw inRecycleBin(pos);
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
    InDdl(session, [&](sqlite3* db) { renameObject(session, db, session.context().schema, from, to, pos); });
}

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

std::optional<ConstraintRow> findConstraint(sqlite3* db, qint64 tableId, const QString& name)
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

bool isNotNullCheck(const ConstraintRow& k)
{
    return k.type == QLatin1String("C") && k.condition == QStringLiteral("\"%1\" IS NOT NULL").arg(k.columns);
}

} // namespace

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
                dropConstraintRows(db, existing);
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
        touchTable(session, db, t.id);
        InvalidateDependentViews(session, db, owner, name);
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
                    dropConstraintRows(db, id);
                Sql index(db, QStringLiteral("SELECT INDEX_OBJ_ID FROM \"SYS$CONX\" WHERE CON_ID = ?"));
                index.bind(1, conId);
                const qint64 indexId = index.step() && !index.isNull(0) ? index.integer(0) : 0;
                index.reset();
                if (indexId)
                    dropIndexObject(db, indexId);
                dropConstraintRows(db, conId);
            }
            // Indexes over the column are dropped, as on the server.
            for (qint64 indexId : tableIndexes(db, t.id)) {
                Sql cols(db, QStringLiteral("SELECT COLUMNS FROM \"SYS$IND\" WHERE OBJ_ID = ?"));
                cols.bind(1, indexId);
                const bool uses = cols.step() && cols.text(0).split(QLatin1Char(',')).contains(column);
                cols.reset();
                if (uses)
                    dropIndexObject(db, indexId);
            }
            dropConstraintTriggers(db, t.id);
            ExecSqlite(
                db,
                QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(tableName(t.id), SqliteQuote(column)));
            const int position = columnPosition(db, t.id, column);
            Sql del(db, QStringLiteral("DELETE FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
            del.bind(1, t.id).bind(2, column).run();
            Sql shift(db, QStringLiteral(
                              "UPDATE \"SYS$COL\" SET COL_ID = COL_ID - 1 WHERE OBJ_ID = ? AND COL_ID > ?"));
            shift.bind(1, t.id).bind(2, qint64(position)).run();
            Sql comment(db,
                        QStringLiteral("DELETE FROM \"SYS$COMMENT\" WHERE OBJ_ID = ? AND COLUMN_NAME = ?"));
            comment.bind(1, t.id).bind(2, column).run();
            for (const char* sql : {"DELETE FROM \"SYS$VIRTUALCOL\" WHERE OBJ_ID = ? AND NAME = ?",
                                    "DELETE FROM \"SYS$LOB\" WHERE OBJ_ID = ? AND COLUMN_NAME = ?",
                                    "DELETE FROM \"SYS$DEFAULTONNULL\" WHERE OBJ_ID = ? AND NAME = ?"}) {
                Sql extra(db, QString::fromLatin1(sql));
                extra.bind(1, t.id).bind(2, column).run();
            }
        }
    });
}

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
        for (qint64 indexId : tableIndexes(db, t.id)) {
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
            renameObject(session, db, owner, name, to, pos);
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
        const auto k = findConstraint(db, t.id, constraint);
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
                    dropConstraintRows(db, id);
                } else {
                    Sql off(db,
                            QStringLiteral("UPDATE \"SYS$CON\" SET STATUS = 'DISABLED' WHERE CON_ID = ?"));
                    off.bind(1, id).run();
                }
            }
        }
        if (isNotNullCheck(*k)) {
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
                dropIndexObject(db, k->indexId);
            dropConstraintRows(db, k->id);
        } else if (action == QLatin1String("DISABLE")) {
            if (key && k->indexId)
                dropIndexObject(db, k->indexId);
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
            if (validate && !key && !isNotNullCheck(*k))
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

namespace {

QString monitoringTime(SampleSession& session)
{
    return FormatDateTime(session.context().statementTime, QStringLiteral("MM/DD/YYYY HH24:MI:SS"), 0);
}

} // namespace

void AlterIndex(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(953);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    enum class Action {
        Rebuild,
        Monitoring,
        NoMonitoring,
        Visible,
        Invisible,
        Unusable,
        Rename,
        Physical
    } action;
    QString tablespace, newName;
    IndexPhysical attributes;
    // The partition clauses work on one partition of the index.
    auto partitionClause = [&](auto&& run) {
        const auto index = FindObject(session.connection(), owner, name, {QStringLiteral("INDEX")});
        if (!index)
            throw OraError(1418, QStringLiteral("specified index does not exist"), pos);
        CheckSchemaRights(session, owner, pos);
        run(*index);
    };
    if (c.at("MODIFY") && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        c.take();
        return partitionClause([&](const Object& index) { ModifyIndexPartition(session, index, c, pos); });
    }
    if (c.at("RENAME") && (c.at("PARTITION", 1) || c.at("SUBPARTITION", 1))) {
        c.take();
        return partitionClause([&](const Object& index) { RenameIndexPartition(session, index, c, pos); });
    }
    if (c.accept("REBUILD")) {
        action = Action::Rebuild;
        if (c.at("PARTITION") || c.at("SUBPARTITION")) {
            const bool sub = c.take().is("SUBPARTITION");
            const QString partition = c.name();
            IndexPhysical partAttributes;
            while (c.accept("ONLINE") || ParseIndexPhysicalClause(session, c, partAttributes)) {
            }
            const QString partTablespace = partAttributes.physical.tablespace;
            c.expectEnd();
            InDdl(session, [&](sqlite3* db) {
                const auto index = FindObject(db, owner, name, {QStringLiteral("INDEX")});
                if (!index)
                    throw OraError(1418, QStringLiteral("specified index does not exist"), pos);
                CheckSchemaRights(session, owner, pos);
                Sql any(db, QStringLiteral("SELECT 1 FROM \"SYS$PART\" WHERE BASE_OBJ_ID = ?"));
                any.bind(1, index->id);
                if (!any.step())
                    throw OraError(14501, QStringLiteral("object is not partitioned"), pos);
                any.reset();
                if (!sub) {
                    Sql composite(
                        db, QStringLiteral(
                                "SELECT 1 FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                                "WHERE P.BASE_OBJ_ID = ? AND P.PARENT_NAME = ?"));
                    composite.bind(1, index->id).bind(2, partition);
                    if (composite.step())
                        throw OraError(
                            14287,
                            QStringLiteral(
                                "cannot REBUILD a partition of a Composite Range partitioned index"),
                            pos);
                }
                Sql rebuild(
                    db, QStringLiteral(
                            "UPDATE \"SYS$PART\" SET STATUS = 'USABLE', "
                            "TABLESPACE_NAME = coalesce(?, TABLESPACE_NAME) WHERE BASE_OBJ_ID = ? "
                            "AND OBJ_ID IN (SELECT OBJ_ID FROM \"SYS$OBJ\" WHERE TYPE = ? AND SUBNAME = ?)"));
                rebuild.bind(1, partTablespace).bind(2, index->id);
                rebuild
                    .bind(3, sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"))
                    .bind(4, partition)
                    .run();
                if (sqlite3_changes(db) == 0) {
                    if (sub)
                        throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
                    throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
                }
                Sql rebuilt(
                    db, QStringLiteral("SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                                       "P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND O.SUBNAME = ?"));
                rebuilt.bind(1, index->id)
                    .bind(2, sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"))
                    .bind(3, partition);
                if (rebuilt.step()) {
                    const qint64 partId = rebuilt.integer(0);
                    rebuilt.reset();
                    WritePartitionPhysical(db, partId, partAttributes.physical);
                }
            });
            return;
        }
        while (!c.atEnd()) {
            if (c.accept("ONLINE") || c.accept("NOREVERSE"))
                continue;
            if (!ParseIndexPhysicalClause(session, c, attributes))
                c.fail(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
        }
        tablespace = attributes.physical.tablespace;
    } else if (c.accept("MONITORING")) {
        c.expect("USAGE");
        action = Action::Monitoring;
    } else if (c.accept("NOMONITORING")) {
        c.expect("USAGE");
        action = Action::NoMonitoring;
    } else if (c.at("VISIBLE") || c.at("INVISIBLE")) {
        if (!ServerAtLeast(session, "11.1"))
            c.fail(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
        action = c.take().is("VISIBLE") ? Action::Visible : Action::Invisible;
    } else if (c.accept("UNUSABLE")) {
        action = Action::Unusable;
    } else if (c.accept("RENAME")) {
        c.expect("TO");
        newName = c.name(953);
        action = Action::Rename;
    } else if (c.at("INITRANS") || c.at("MAXTRANS") || c.at("STORAGE") || c.at("LOGGING") ||
               c.at("NOLOGGING") || c.at("PARALLEL") || c.at("NOPARALLEL") || c.at("PCTFREE") ||
               c.at("PCTUSED") || c.at("TABLESPACE")) {
        // The free space and the tablespace of an index change only by REBUILD.
        action = Action::Physical;
        while (!c.atEnd()) {
            if (c.at("PCTFREE") || c.at("PCTUSED") || c.at("TABLESPACE") ||
                !ParseIndexPhysicalClause(session, c, attributes))
                c.fail(2243, QStringLiteral("invalid ALTER INDEX or ALTER MATERIALIZED VIEW option"));
        }
    } else {
        throw Unimplemented(QStringLiteral("ALTER INDEX ") + c.peek().raw(), c.pos());
    }
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        const auto index = FindObject(db, owner, name, {QStringLiteral("INDEX")});
        if (!index)
            throw OraError(1418, QStringLiteral("specified index does not exist"), pos);
        CheckSchemaRights(session, owner, pos);
        if (name.startsWith(QLatin1String("BIN$")))
            throw inRecycleBin(pos);
        Sql info(
            db,
            QStringLiteral(
                "SELECT I.TABLE_OBJ_ID, I.UNIQUENESS, I.COLUMNS, I.SQLITE_NAME, I.STATUS FROM \"SYS$IND\" I "
                "WHERE I.OBJ_ID = ?"));
        info.bind(1, index->id);
        if (!info.step())
            throw Unimplemented(QStringLiteral("ALTER INDEX on this index"), pos);
        const qint64 tableId = info.integer(0);
        const bool unique = info.text(1) == QLatin1String("UNIQUE");
        const QStringList columns = info.text(2).split(QLatin1Char(','));
        const QString sqliteName = info.text(3);
        info.reset();
        auto update = [&](const QString& set, const QStringList& values) {
            Sql u(db, QStringLiteral("UPDATE \"SYS$IND\" SET %1 WHERE OBJ_ID = ?").arg(set));
            int i = 1;
            for (const QString& v : values)
                u.bind(i++, v);
            u.bind(i, index->id).run();
        };
        switch (action) {
        case Action::Rebuild: {
            // A function-based index keeps the SQLite index it has (its columns are hidden ones).
            const bool hidden = std::any_of(columns.begin(), columns.end(), [](const QString& c) {
                return c.startsWith(QLatin1String("SYS_NC"));
            });
            if (!hidden)
                ExecSqlite(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqliteQuote(sqliteName)));
            if (!hidden && !CreateSqliteIndex(db, sqliteName, tableId, columns, unique))
                throw OraError(1452, QStringLiteral("cannot CREATE UNIQUE INDEX; duplicate keys found"), pos);
            update(QStringLiteral("STATUS = 'VALID', DEL_LF_ROWS = 0"), {});
            if (!tablespace.isEmpty()) {
                CheckTablespace(db, tablespace);
                update(QStringLiteral("TABLESPACE_NAME = ?"), {tablespace});
            }
            WriteIndexPhysical(db, index->id, attributes, false);
            break;
        }
        case Action::Physical:
            WriteIndexPhysical(db, index->id, attributes, false);
            break;
        case Action::Monitoring:
            update(QStringLiteral(
                       "MONITORING = 'YES', USED = 'NO', START_MONITORING = ?, END_MONITORING = NULL"),
                   {monitoringTime(session)});
            break;
        case Action::NoMonitoring:
            update(QStringLiteral("MONITORING = 'NO', USED = coalesce(USED, 'NO'), "
                                  "START_MONITORING = coalesce(START_MONITORING, ?), END_MONITORING = ?"),
                   {monitoringTime(session), monitoringTime(session)});
            break;
        case Action::Visible:
            update(QStringLiteral("VISIBILITY = 'VISIBLE'"), {});
            break;
        case Action::Invisible:
            update(QStringLiteral("VISIBILITY = 'INVISIBLE'"), {});
            break;
        case Action::Unusable:
            ExecSqlite(db, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqliteQuote(sqliteName)));
            update(QStringLiteral("STATUS = 'UNUSABLE'"), {});
            break;
        case Action::Rename: {
            if (FindInNamespace(db, owner, newName, 4))
                throw OraError(955, QStringLiteral("name is already used by an existing object"), pos);
            Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
            rename.bind(1, newName).bind(2, index->id).run();
            RenamePartitionObjects(db, index->id, newName);
            break;
        }
        }
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, index->id).run();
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
        // A package compiles its declaration part and its body unless one is named.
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
                       type == QLatin1String("PACKAGE") || type == QLatin1String("PACKAGE BODY")) {
                RecompileProgramUnit(session, db, object->id, owner);
                if (type == QLatin1String("PACKAGE") && part.isEmpty())
                    if (const auto body = FindObject(db, owner, name, {QStringLiteral("PACKAGE BODY")})) {
                        RecompileProgramUnit(session, db, body->id, owner);
                        compiled.push_back(body->id);
                    }
            } else if (type == QLatin1String("TRIGGER")) {
                RecompileTrigger(session, db, object->id, owner);
            } else if (type == QLatin1String("MATERIALIZED VIEW")) {
                CompileMaterializedView(session, db, *object);
            } else if (type == QLatin1String("TYPE") || type == QLatin1String("JAVA SOURCE") ||
                       type == QLatin1String("JAVA CLASS")) {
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

namespace {

// The rows of a table that have an entry in an index over its key columns: those with a key
// that is not wholly NULL. A hidden SYS_NC column stands for its expression, which only a
// query of the table can evaluate; a cluster index holds each cluster key once.
qint64 liveIndexKeys(SampleSession& session, sqlite3* db, qint64 tableId, const QStringList& keyColumns)
{
    Sql clustered(db, QStringLiteral("SELECT TABLE_OBJ_ID, COLUMNS FROM \"SYS$CLUSTERTAB\" "
                                     "WHERE CLUSTER_OBJ_ID = ?"));
    clustered.bind(1, tableId);
    QStringList keys;
    while (clustered.step()) {
        QStringList quoted;
        for (const QString& column : clustered.text(1).split(QLatin1Char(',')))
            quoted << SqliteQuote(column);
        keys << QStringLiteral("SELECT %1 FROM %2")
                    .arg(quoted.join(QStringLiteral(", ")),
                         SqliteQuote(QStringLiteral("O%1").arg(clustered.integer(0))));
    }
    clustered.reset();
    if (!keys.isEmpty()) {
        Sql count(db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(keys.join(QStringLiteral(" UNION "))));
        count.step();
        return count.integer(0);
    }
    Sql table(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    table.bind(1, tableId);
    if (!table.step())
        return 0;
    const QString owner = table.text(0), name = table.text(1);
    table.reset();
    QStringList present;
    for (const QString& column : keyColumns) {
        Sql hidden(db,
                   QStringLiteral("SELECT EXPRESSION FROM \"SYS$HIDDENCOL\" WHERE OBJ_ID = ? AND NAME = ?"));
        hidden.bind(1, tableId).bind(2, column);
        present << QStringLiteral("(%1) IS NOT NULL")
                       .arg(hidden.step() ? hidden.text(0) : QStringLiteral("\"%1\"").arg(column));
    }
    // Read as the table's owner would: the analysing session may hold only ANALYZE ANY.
    SessionContext context = session.context();
    context.userName = owner;
    context.schema = owner;
    context.isDba = true;
    const auto translation = Translate(QStringLiteral("SELECT COUNT(*) FROM \"%1\".\"%2\" WHERE %3")
                                           .arg(owner, name, present.join(QLatin1String(" OR "))),
                                       session.database(), context);
    Sql count(db, translation->sql);
    count.step();
    return count.integer(0);
}

} // namespace

namespace {

enum class AnalyzeMode { Validate, Compute, Delete, ListChained };

// COMPUTE/ESTIMATE or DELETE STATISTICS of one table: NUM_ROWS, AVG_ROW_LEN, LAST_ANALYZED.
void analyzeTable(sqlite3* db, qint64 tableId, AnalyzeMode mode, const QString& now)
{
    Sql stats(
        db,
        mode == AnalyzeMode::Delete
            ? QStringLiteral("INSERT INTO \"SYS$TAB\"(OBJ_ID) VALUES(?) ON CONFLICT(OBJ_ID) DO UPDATE SET "
                             "NUM_ROWS = NULL, AVG_ROW_LEN = NULL, LAST_ANALYZED = NULL")
            : QStringLiteral("INSERT INTO \"SYS$TAB\"(OBJ_ID) VALUES(?) ON CONFLICT(OBJ_ID) DO NOTHING"));
    stats.bind(1, tableId).run();
    if (mode == AnalyzeMode::Delete)
        return;
    QStringList lengths;
    Sql cols(db, QStringLiteral("SELECT NAME FROM \"SYS$COL\" WHERE OBJ_ID = ? ORDER BY COL_ID"));
    cols.bind(1, tableId);
    while (cols.step())
        lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0) + 1").arg(SqliteQuote(cols.text(0)));
    Sql count(db,
              QStringLiteral("SELECT COUNT(*), coalesce(CAST(round(AVG(%1) + 0.5) AS INTEGER), 0) FROM %2")
                  .arg(lengths.isEmpty() ? QStringLiteral("0") : lengths.join(QLatin1String(" + ")),
                       SqliteQuote(QStringLiteral("O%1").arg(tableId))));
    count.step();
    Sql set(db, QStringLiteral("UPDATE \"SYS$TAB\" SET NUM_ROWS = ?, AVG_ROW_LEN = ?, LAST_ANALYZED "
                               "= ? WHERE OBJ_ID = ?"));
    set.bind(1, count.integer(0)).bind(2, count.integer(1) + (count.integer(0) > 0 ? 2 : 0)).bind(3, now);
    set.bind(4, tableId).run();
}

// LIST CHAINED ROWS [INTO table]: the table must be there; the sample's rows never chain.
void checkChainedRowsTable(SampleSession& session, const QString& schema, const QString& table, int pos)
{
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    if (!FindObject(session.connection(), owner, table, {QStringLiteral("TABLE")}))
        throw OraError(942, QStringLiteral("table or view does not exist"), pos);
}

// ANALYZE CLUSTER: statistics of its tables; a structure check or a chained-row list that
// finds nothing wrong.
void analyzeCluster(SampleSession& session, const QString& schema, const QString& name, AnalyzeMode mode,
                    const std::pair<QString, QString>& chainedInto, int pos, int intoPos)
{
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        const auto cluster = FindObject(db, owner, name, {QStringLiteral("CLUSTER")});
        if (!cluster)
            throw OraError(943, QStringLiteral("cluster does not exist"), pos);
        CheckSchemaRights(session, owner, pos, QStringLiteral("ANALYZE ANY"));
        if (mode == AnalyzeMode::ListChained)
            checkChainedRowsTable(session, chainedInto.first, chainedInto.second, intoPos);
        if (mode != AnalyzeMode::Compute && mode != AnalyzeMode::Delete)
            return;
        const QString now = Now(session);
        for (qint64 table : ClusterTables(db, cluster->id))
            analyzeTable(db, table, mode, now);
    });
}

} // namespace

void Analyze(SampleSession& session, Cursor& c)
{
    const bool index = c.accept("INDEX");
    const bool cluster = !index && c.accept("CLUSTER");
    if (!index && !cluster && !c.accept("TABLE"))
        throw Unimplemented(QStringLiteral("ANALYZE ") + c.peek().raw(), c.pos());
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(index ? 953 : 903);
    AnalyzeMode mode;
    std::pair<QString, QString> chainedInto{QString(), QStringLiteral("CHAINED_ROWS")};
    int intoPos = pos;
    if (c.accept("VALIDATE")) {
        c.expect("STRUCTURE");
        if (c.accept("CASCADE")) {
            if (!c.accept("FAST"))
                c.accept("COMPLETE");
        }
        if (!c.accept("ONLINE"))
            c.accept("OFFLINE");
        mode = AnalyzeMode::Validate;
    } else if (c.accept("COMPUTE") || c.accept("ESTIMATE")) {
        c.expect("STATISTICS");
        if (c.accept("SAMPLE")) {
            c.integer();
            if (!c.accept("ROWS"))
                c.expect("PERCENT");
        }
        mode = AnalyzeMode::Compute;
    } else if (c.accept("DELETE")) {
        c.expect("STATISTICS");
        mode = AnalyzeMode::Delete;
    } else if (!index && c.accept("LIST")) {
        c.expect("CHAINED");
        c.expect("ROWS");
        if (c.accept("INTO")) {
            intoPos = c.pos();
            chainedInto = c.qualified(903);
        }
        mode = AnalyzeMode::ListChained;
    } else {
        throw Unimplemented(QStringLiteral("ANALYZE clause ") + c.peek().raw(), c.pos());
    }
    c.expectEnd();
    if (cluster)
        return analyzeCluster(session, schema, name, mode, chainedInto, pos, intoPos);
    if (!index && mode == AnalyzeMode::Validate)
        throw Unimplemented(QStringLiteral("ANALYZE TABLE VALIDATE STRUCTURE"), pos);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        const auto object =
            FindObject(db, owner, name, {index ? QStringLiteral("INDEX") : QStringLiteral("TABLE")});
        if (!object)
            throw index ? OraError(1418, QStringLiteral("specified index does not exist"), pos)
                        : OraError(942, QStringLiteral("table or view does not exist"), pos);
        CheckSchemaRights(session, owner, pos, QStringLiteral("ANALYZE ANY"));
        const QString now = Now(session);
        if (mode == AnalyzeMode::ListChained)
            return checkChainedRowsTable(session, chainedInto.first, chainedInto.second, intoPos);
        if (!index)
            return analyzeTable(db, object->id, mode, now);
        Sql info(db,
                 QStringLiteral(
                     "SELECT TABLE_OBJ_ID, COLUMNS, STATUS, DEL_LF_ROWS FROM \"SYS$IND\" WHERE OBJ_ID = ?"));
        info.bind(1, object->id);
        if (!info.step())
            throw Unimplemented(QStringLiteral("ANALYZE of this index"), pos);
        if (info.text(2) == QLatin1String("UNUSABLE"))
            throw OraError(1502,
                           QStringLiteral("index '%1.%2' or partition of such index is in unusable state")
                               .arg(owner, name),
                           pos);
        const qint64 tableId = info.integer(0);
        const QStringList keyColumns = info.text(1).split(QLatin1Char(','));
        const qint64 deleted = info.integer(3);
        info.reset();
        const qint64 live = liveIndexKeys(session, db, tableId, keyColumns);
        if (mode == AnalyzeMode::Validate) {
            // Deleted keys stay in the leaves until a rebuild, as in a B-tree index.
            const qint64 leaves = live + deleted;
            qint64 height = 1;
            for (qint64 n = leaves; n > 400; n /= 400)
                ++height;
            Sql row(
                db,
                QStringLiteral(
                    "INSERT OR REPLACE INTO \"SYS$INDEX_STATS\"(SID, NAME, OWNER, HEIGHT, BLOCKS, LF_ROWS, "
                    "DEL_LF_ROWS) VALUES(?, ?, ?, ?, ?, ?, ?)"));
            row.bind(1, static_cast<qint64>(session.context().sid))
                .bind(2, name)
                .bind(3, owner)
                .bind(4, height);
            row.bind(5, 8 + leaves / 300).bind(6, leaves).bind(7, deleted).run();
        } else if (mode == AnalyzeMode::Compute) {
            Sql set(db, QStringLiteral(
                            "UPDATE \"SYS$IND\" SET NUM_ROWS = ?, LAST_ANALYZED = ? WHERE OBJ_ID = ?"));
            set.bind(1, live).bind(2, now).bind(3, object->id).run();
        } else {
            Sql set(db, QStringLiteral(
                            "UPDATE \"SYS$IND\" SET NUM_ROWS = NULL, LAST_ANALYZED = NULL WHERE OBJ_ID = ?"));
            set.bind(1, object->id).run();
        }
    });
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
