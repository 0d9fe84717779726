// ALTER INDEX: rebuild, rename, partitions, usability, monitoring and attributes.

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
            throw InRecycleBinError(pos);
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

} // namespace sample::ddl
