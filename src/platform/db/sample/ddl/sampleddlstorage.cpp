// Storage: FLASHBACK TABLE ... TO BEFORE DROP, and the tablespace quota an INSERT is charged
// against.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"

#include <QHash>
#include <QMutex>

#include <sqlite3.h>

namespace sample::ddl {

void Flashback(SampleSession& session, Cursor& c)
{
    if (!ServerAtLeast(session, "10.0"))
        c.fail(900, QStringLiteral("invalid SQL statement"));
    if (!c.at("TABLE"))
        throw Unimplemented(QStringLiteral("FLASHBACK ") + c.peek().text, c.pos());
    c.take();
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    if (c.at(","))
        throw Unimplemented(QStringLiteral("FLASHBACK of several tables"), c.pos());
    c.expect("TO");
    if (!c.at("BEFORE"))
        throw Unimplemented(QStringLiteral("FLASHBACK TABLE TO ") + c.peek().text, c.pos());
    c.take();
    c.expect("DROP");
    QString newName;
    int newPos = pos;
    if (c.accept("RENAME")) {
        c.expect("TO");
        newPos = c.pos();
        newName = c.name();
        CheckNameLength(session, newName, newPos);
    }
    c.expectEnd();
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    InDdl(session, [&](sqlite3* db) {
        // By its BIN$ name, or the table of that original name dropped last.
        Sql find(db,
                 QStringLiteral("SELECT OBJ_ID, ORIGINAL_NAME FROM \"SYS$RECYCLEBIN\" WHERE OWNER = ? AND "
                                "TYPE = 'TABLE' AND (OBJECT_NAME = ? OR ORIGINAL_NAME = ?) "
                                "ORDER BY OBJECT_NAME = ? DESC, DROPSCN DESC, DROPTIME DESC"));
        find.bind(1, owner).bind(2, name).bind(3, name).bind(4, name);
        if (!find.step())
            throw OraError(38305, QStringLiteral("object not in RECYCLE BIN"), pos);
        const qint64 id = find.integer(0);
        const QString restored = newName.isEmpty() ? find.text(1) : newName;
        find.reset();
        CheckSchemaRights(session, owner, pos, QStringLiteral("DROP ANY TABLE"));
        if (FindInNamespace(db, owner, restored, 1))
            throw OraError(38312, QStringLiteral("original name is used by an existing object"), newPos);
        Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ?, LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        rename.bind(1, restored).bind(2, Now(session)).bind(3, id).run();
        RenamePartitionObjects(db, id, restored);
        // Its nested tables take their names back; its indexes, triggers and constraints keep
        // their BIN$ names, as on Oracle.
        Sql nested(
            db, QStringLiteral("SELECT OBJ_ID, ORIGINAL_NAME FROM \"SYS$RECYCLEBIN\" WHERE BASE_OBJECT = ? "
                               "AND TYPE = 'NESTED TABLE'"));
        nested.bind(1, id);
        std::vector<std::pair<qint64, QString>> storage;
        while (nested.step())
            storage.emplace_back(nested.integer(0), nested.text(1));
        nested.reset();
        for (const auto& [storageId, original] : storage) {
            Sql back(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET NAME = ? WHERE OBJ_ID = ?"));
            back.bind(1, original).bind(2, storageId).run();
        }
        Sql forget(db, QStringLiteral("DELETE FROM \"SYS$RECYCLEBIN\" WHERE BASE_OBJECT = ? OR OBJ_ID = ?"));
        forget.bind(1, id).bind(2, id).run();
    });
}

namespace {

// The limit a table's owner has on the table's tablespace: -1 none to keep (UNLIMITED, the
// UNLIMITED TABLESPACE privilege, or no quota recorded), else the bytes. Cached per catalog
// state, as most inserts go to tables without a limit.
struct QuotaLimit
{
    qint64 maxBytes = -1;
    QString owner, tablespace;
};

QuotaLimit quotaLimit(SampleSession& session, const TableDef& table)
{
    static QMutex mutex;
    static QHash<QString, QuotaLimit> cache;
    static quint64 cachedEpoch = 0;
    static const void* cachedDatabase = nullptr;
    SampleDatabase& database = session.database();
    const quint64 epoch = database.catalogEpoch();
    const QString key = QString::number(table.objectId);
    {
        QMutexLocker lock(&mutex);
        if (cachedEpoch != epoch || cachedDatabase != &database) {
            cache.clear();
            cachedEpoch = epoch;
            cachedDatabase = &database;
        }
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return it.value();
    }
    QuotaLimit limit;
    limit.owner = table.owner;
    Sql find(
        session.connection(),
        QStringLiteral("WITH RECURSIVE R(NAME) AS (SELECT ?1 UNION SELECT 'PUBLIC' UNION "
                       "SELECT GRANTED_ROLE FROM \"SYS$ROLEPRIV\" JOIN R ON GRANTEE = R.NAME) "
                       "SELECT T.TABLESPACE_NAME, Q.MAX_BYTES, "
                       "(SELECT COUNT(*) FROM \"SYS$SYSPRIV\" WHERE PRIVILEGE = 'UNLIMITED TABLESPACE' AND "
                       "GRANTEE IN (SELECT NAME FROM R)) + (SELECT COUNT(*) FROM R WHERE NAME = 'DBA') "
                       "FROM \"SYS$TAB\" T LEFT JOIN \"SYS$QUOTA\" Q ON Q.USERNAME = ?1 AND "
                       "Q.TABLESPACE_NAME = T.TABLESPACE_NAME WHERE T.OBJ_ID = ?2"));
    find.bind(1, table.owner).bind(2, table.objectId);
    if (find.step() && !find.isNull(1) && find.integer(2) == 0) {
        limit.tablespace = find.text(0);
        limit.maxBytes = find.integer(1);
    }
    find.reset();
    QMutexLocker lock(&mutex);
    cache.insert(key, limit);
    return limit;
}

} // namespace

namespace {

// A segment's bytes as its rows fill 64 KB extents (a row without statistics counts 100 bytes).
qint64 segmentBytes(qint64 rows, qint64 rowLength)
{
    constexpr qint64 extent = 65536;
    const qint64 bytes = rows * (rowLength > 0 ? rowLength : 100);
    return std::max<qint64>(1, (bytes + extent - 1) / extent) * extent;
}

} // namespace

} // namespace sample::ddl

namespace sample {

using ddl::Sql;

std::optional<EDatabaseError> CheckQuota(SampleSession& session, const TableDef& table)
{
    const ddl::QuotaLimit limit = ddl::quotaLimit(session, table);
    if (limit.maxBytes < 0)
        return std::nullopt;
    if (limit.maxBytes == 0)
        return OraError(1950, QStringLiteral("no privileges on tablespace '%1'").arg(limit.tablespace));
    // The owner's tables in the tablespace, each as its rows fill 64 KB extents.
    Sql tables(
        session.connection(),
        QStringLiteral("SELECT T.OBJ_ID, coalesce(T.AVG_ROW_LEN, 0) FROM \"SYS$TAB\" T JOIN \"SYS$OBJ\" O "
                       "ON O.OBJ_ID = T.OBJ_ID WHERE O.OWNER = ? AND T.TABLESPACE_NAME = ? AND "
                       "O.TYPE = 'TABLE' AND O.SUBNAME IS NULL"));
    tables.bind(1, limit.owner).bind(2, limit.tablespace);
    std::vector<std::pair<qint64, qint64>> segments;
    while (tables.step())
        segments.emplace_back(tables.integer(0), tables.integer(1));
    tables.reset();
    qint64 used = 0;
    for (const auto& [id, rowLength] : segments) {
        Sql count(session.connection(), QStringLiteral("SELECT COUNT(*) FROM \"O%1\"").arg(id));
        const qint64 rows = count.step() ? count.integer(0) : 0;
        used += ddl::segmentBytes(rows, rowLength);
    }
    if (used > limit.maxBytes)
        return OraError(1536,
                        QStringLiteral("space quota exceeded for tablespace '%1'").arg(limit.tablespace));
    return std::nullopt;
}

} // namespace sample
