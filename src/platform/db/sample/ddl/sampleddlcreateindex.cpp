// CREATE INDEX, cluster indexes and the hidden columns of function-based indexes.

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

QString AddHiddenIndexColumn(SampleSession& session, sqlite3* db, const QString& tableOwner,
                             const QString& tableName, qint64 tableId, const IndexKey& key)
{
    const QStringList tableColumns = ColumnNames(db, tableId);
    const QString expression = key.column.isEmpty() ? NormalisedExpression(key.expression, tableColumns)
                                                    : QLatin1Char('"') + key.column + QLatin1Char('"');
    // The expression's type, and its errors (ORA-00904 ...), as a query of the table gives them.
    SessionContext context = session.context();
    std::shared_ptr<Translation> translation;
    try {
        translation =
            Translate(QStringLiteral("SELECT %1 FROM \"%2\".\"%3\"")
                          .arg(key.column.isEmpty() ? key.expression : expression, tableOwner, tableName),
                      session.database(), context);
    } catch (EDatabaseError& e) {
        e.setErrorOffset(key.pos);
        throw;
    }
    const qzdb::ColumnInfo info = translation->columns.at(0);
    Sql next(
        db, QStringLiteral("SELECT max((SELECT coalesce(max(COL_ID), 0) FROM \"SYS$COL\" WHERE OBJ_ID = ?1), "
                           "(SELECT coalesce(max(INTERNAL_COLUMN_ID), 0) FROM \"SYS$HIDDENCOL\" "
                           "WHERE OBJ_ID = ?1)) + 1"));
    next.bind(1, tableId);
    next.step();
    const qint64 internalId = next.integer(0);
    next.reset();
    const QString name = QStringLiteral("SYS_NC%1$").arg(internalId, 5, 10, QLatin1Char('0'));
    const bool character = info.charLength > 0;
    Sql hidden(db, QStringLiteral(
                       "INSERT INTO \"SYS$HIDDENCOL\"(OBJ_ID, NAME, INTERNAL_COLUMN_ID, DATA_TYPE, "
                       "DATA_LENGTH, CHAR_LENGTH, CHAR_USED, EXPRESSION) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    hidden.bind(1, tableId).bind(2, name).bind(3, internalId);
    hidden.bind(4, info.typeName.section(QLatin1Char('('), 0, 0)).bind(5, static_cast<qint64>(info.byteSize));
    character ? hidden.bind(6, static_cast<qint64>(info.charLength)) : hidden.bindNull(6);
    hidden.bind(7, character ? (info.charSemantics ? QStringLiteral("C") : QStringLiteral("B")) : QString());
    hidden.bind(8, expression).run();
    return name;
}

namespace {

// CREATE INDEX ... ON CLUSTER: one per indexed cluster, over its key; the catalog row only
// (the clustered tables are ordinary tables).
void createClusterIndex(SampleSession& session, Cursor& c, const QString& owner, const QString& name,
                        bool kind, int clusterPos)
{
    const auto [clusterSchema, clusterName] = c.qualified(903);
    if (kind)
        throw Unimplemented(QStringLiteral("unique or bitmap cluster index"), clusterPos);
    TablePhysical physical;
    bool invisible = false;
    while (!c.atEnd()) {
        if (c.at("INVISIBLE") || c.at("VISIBLE")) {
            if (!ServerAtLeast(session, "11.1"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            invisible = c.take().is("INVISIBLE");
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE INDEX clause ") + c.peek().raw(), c.pos());
        }
    }
    InDdl(session, [&](sqlite3* db) {
        const QString clusterOwner = clusterSchema.isEmpty() ? session.context().schema : clusterSchema;
        const auto cluster = FindObject(db, clusterOwner, clusterName, {QStringLiteral("CLUSTER")});
        if (!cluster)
            throw OraError(943, QStringLiteral("cluster does not exist"), clusterPos);
        Sql existing(db, QStringLiteral("SELECT 1 FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ?"));
        existing.bind(1, cluster->id);
        if (existing.step())
            throw OraError(2033, QStringLiteral("a cluster index for this cluster already exists"),
                           clusterPos);
        existing.reset();
        const QString tablespace =
            physical.tablespace.isEmpty() ? UserDefaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
        Sql ind(db, QStringLiteral(
                        "INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, INDEX_TYPE, UNIQUENESS, COLUMNS, "
                        "TABLESPACE_NAME, VISIBILITY) VALUES(?, ?, 'CLUSTER', 'NONUNIQUE', ?, ?, ?)"));
        ind.bind(1, id).bind(2, cluster->id).bind(3, ColumnNames(db, cluster->id).join(QLatin1Char(',')));
        ind.bind(4, tablespace)
            .bind(5, invisible ? QStringLiteral("INVISIBLE") : QStringLiteral("VISIBLE"))
            .run();
    });
}

} // namespace

void CreateIndex(SampleSession& session, Cursor& c, bool unique, bool bitmap)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(953);
    CheckNameLength(session, name, pos);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    if (!session.database().userExists(owner))
        throw OraError(1918, QStringLiteral("user '%1' does not exist").arg(owner), pos);
    // An index in one's own schema needs no privilege; elsewhere CREATE ANY INDEX.
    if (owner != session.context().userName)
        RequireSystemPrivilege(session, {QStringLiteral("CREATE ANY INDEX")}, pos);
    c.expect("ON");
    const int tablePos = c.pos();
    if (c.accept("CLUSTER"))
        return createClusterIndex(session, c, owner, name, unique || bitmap, tablePos);
    const auto [tableSchema, tableName] = c.qualified(903);
    c.expect("(");
    // Plain columns, or expressions and descending columns, which Oracle keeps as hidden
    // SYS_NC columns of the table (a function-based index).
    std::vector<IndexKey> keys;
    do {
        IndexKey key;
        key.pos = c.pos();
        const bool plain = (c.peek().kind == TokenKind::Ident || c.peek().kind == TokenKind::QuotedIdent) &&
                           (c.at(",", 1) || c.at(")", 1) || c.at("ASC", 1) || c.at("DESC", 1));
        if (plain)
            key.column = c.name();
        else
            key.expression = c.rawUntil(
                {QStringLiteral(","), QStringLiteral(")"), QStringLiteral("ASC"), QStringLiteral("DESC")});
        if (key.column.isEmpty() && key.expression.isEmpty())
            c.fail(936, QStringLiteral("missing expression"));
        key.descending = c.accept("DESC");
        if (!key.descending)
            c.accept("ASC");
        keys.push_back(key);
    } while (c.accept(","));
    c.expect(")");
    const bool functionBased = std::any_of(keys.begin(), keys.end(), [](const IndexKey& k) {
        return !k.column.isEmpty() ? k.descending : true;
    });
    if (functionBased && unique)
        throw Unimplemented(QStringLiteral("unique function-based or descending index"), keys.front().pos);
    QStringList columns;
    for (const IndexKey& k : keys)
        columns << k.column;
    bool reverse = false;
    bool invisible = false;
    bool local = false;
    std::vector<LocalPartitionDef> localList;
    IndexPhysical indexPhysical;
    const TablePhysical& physical = indexPhysical.physical;
    while (!c.atEnd()) {
        if (c.accept("REVERSE")) {
            reverse = true;
        } else if (c.at("INVISIBLE") || c.at("VISIBLE")) {
            if (!ServerAtLeast(session, "11.1"))
                c.fail(922, QStringLiteral("missing or invalid option"));
            invisible = c.take().is("INVISIBLE");
        } else if (c.accept("LOCAL")) {
            local = true;
            if (c.at("("))
                localList = ParseLocalPartitionList(session, c);
        } else if (c.accept("GLOBAL")) {
            if (c.at("PARTITION"))
                throw Unimplemented(QStringLiteral("global partitioned index"), c.pos());
        } else if (!ParseIndexPhysicalClause(session, c, indexPhysical)) {
            throw Unimplemented(QStringLiteral("CREATE INDEX clause ") + c.peek().raw(), c.pos());
        }
    }

    InDdl(session, [&](sqlite3* db) {
        const QString tableOwner = tableSchema.isEmpty() ? session.context().schema : tableSchema;
        const auto table = FindObject(db, tableOwner, tableName, {QStringLiteral("TABLE")});
        if (!table)
            throw OraError(942, QStringLiteral("table or view does not exist"), tablePos);
        if (tableName.startsWith(QLatin1String("BIN$")))
            throw OraError(38301, QStringLiteral("can not perform DDL/DML over objects in Recycle Bin"),
                           tablePos);
        if (tableOwner != session.context().userName)
            RequireSystemPrivilege(session, {QStringLiteral("CREATE ANY INDEX")}, tablePos);
        for (const QString& col : columns) {
            if (col.isEmpty())
                continue;
            Sql has(db, QStringLiteral("SELECT 1 FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?"));
            has.bind(1, table->id).bind(2, col);
            if (!has.step())
                throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(col), pos);
        }
        QStringList descending;
        if (functionBased) {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].descending)
                    descending << QString::number(i + 1);
                if (keys[i].column.isEmpty() || keys[i].descending)
                    columns[static_cast<qsizetype>(i)] =
                        AddHiddenIndexColumn(session, db, tableOwner, tableName, table->id, keys[i]);
            }
        }
        {
            Sql same(db, QStringLiteral("SELECT 1 FROM \"SYS$IND\" WHERE TABLE_OBJ_ID = ? AND COLUMNS = ?"));
            same.bind(1, table->id).bind(2, columns.join(QLatin1Char(',')));
            if (same.step())
                throw OraError(1408, QStringLiteral("such column list already indexed"), pos);
        }
        if (local) {
            if (!IsPartitioned(db, table->id))
                throw OraError(
                    14016,
                    QStringLiteral("underlying table of a LOCAL partitioned index must be partitioned"), pos);
            // A unique local index holds each key in one partition only if the key decides it.
            Sql keys(db, QStringLiteral("SELECT COLUMN_NAME FROM \"SYS$PARTKEY\" WHERE OBJ_ID = ?"));
            keys.bind(1, table->id);
            while (unique && keys.step())
                if (!columns.contains(keys.text(0)))
                    throw OraError(
                        14039,
                        QStringLiteral(
                            "partitioning columns must form a subset of key columns of a UNIQUE index"),
                        pos);
        }
        const QString tablespace =
            physical.tablespace.isEmpty() ? UserDefaultTablespace(db, owner) : physical.tablespace;
        CheckTablespace(db, tablespace);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("INDEX"), 4);
        WriteIndexPhysical(db, id, indexPhysical, true);
        if (local)
            CreateLocalIndexPartitions(session, owner, name, id, table->id, physical.tablespace);
        if (!localList.empty())
            ApplyLocalPartitionList(db, id, localList, pos);
        const QString sqliteName = QStringLiteral("I%1").arg(id);
        Sql ind(db, QStringLiteral("INSERT INTO \"SYS$IND\"(OBJ_ID, TABLE_OBJ_ID, INDEX_TYPE, UNIQUENESS, "
                                   "COLUMNS, TABLESPACE_NAME, "
                                   "VISIBILITY, SQLITE_NAME, DESCEND) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        ind.bind(1, id).bind(2, table->id);
        QString type = bitmap ? QStringLiteral("BITMAP") : QStringLiteral("NORMAL");
        if (functionBased)
            type.prepend(QStringLiteral("FUNCTION-BASED "));
        if (reverse)
            type += QStringLiteral("/REV");
        ind.bind(3, type);
        ind.bind(9, descending.isEmpty() ? QString() : descending.join(QLatin1Char(',')));
        ind.bind(4, unique ? QStringLiteral("UNIQUE") : QStringLiteral("NONUNIQUE"))
            .bind(5, columns.join(QLatin1Char(',')));
        ind.bind(6, tablespace)
            .bind(7, invisible ? QStringLiteral("INVISIBLE") : QStringLiteral("VISIBLE"))
            .bind(8, sqliteName);
        ind.run();
        // The expressions of a function-based index have no SQLite index here: nothing relies
        // on one (it is not unique), and the catalog is what the dictionary shows.
        if (!functionBased && !CreateSqliteIndex(db, sqliteName, table->id, columns, unique))
            throw OraError(1452, QStringLiteral("cannot CREATE UNIQUE INDEX; duplicate keys found"));
    });
}

} // namespace sample::ddl
