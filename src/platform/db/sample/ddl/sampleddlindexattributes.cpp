// Physical attributes of indexes and of their partitions: the clauses of CREATE INDEX, ALTER
// INDEX (REBUILD, the attributes ALTER INDEX may change by themselves, MODIFY and RENAME
// PARTITION) and the partition list of a LOCAL index, as ALL_INDEXES and ALL_IND_PARTITIONS
// show them. Nothing of these changes the SQLite index.

#include "platform/db/sample/ddl/sampleddlsupport.h"
#include "platform/db/sample/sampleerrors.h"

#include <QSet>

namespace sample::ddl {

namespace {

bool atAttributeWord(const Cursor& c)
{
    static const char* const words[] = {"TABLESPACE", "PCTFREE",    "PCTUSED", "INITRANS",
                                        "MAXTRANS",   "STORAGE",    "LOGGING", "NOLOGGING",
                                        "COMPRESS",   "NOCOMPRESS", "UNUSABLE"};
    for (const char* w : words)
        if (c.at(w))
            return true;
    return false;
}

// A partition's optional name: a word that is not one of its attribute clauses.
QString optionalPartitionName(Cursor& c)
{
    if (c.peek().kind == TokenKind::QuotedIdent || (c.peek().kind == TokenKind::Ident && !atAttributeWord(c)))
        return c.name();
    return QString();
}

void checkNoDuplicates(const QStringList& names, int code, const QString& text, int pos)
{
    QSet<QString> seen;
    for (const QString& n : names) {
        if (seen.contains(n))
            throw OraError(code, text, pos);
        seen.insert(n);
    }
}

struct PartRow
{
    qint64 id;
    QString name;
};

std::vector<PartRow> indexParts(sqlite3* db, qint64 indexId, const QString& type, const QString& parent)
{
    std::vector<PartRow> rows;
    Sql find(db, QStringLiteral(
                     "SELECT P.OBJ_ID, O.SUBNAME FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = "
                     "P.OBJ_ID WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND coalesce(P.PARENT_NAME, '') = ? "
                     "ORDER BY P.POSITION"));
    find.bind(1, indexId).bind(2, type).bind(3, parent.isNull() ? QStringLiteral("") : parent);
    while (find.step())
        rows.push_back({find.integer(0), find.text(1)});
    return rows;
}

void renamePart(sqlite3* db, qint64 id, const QString& name)
{
    Sql rename(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET SUBNAME = ? WHERE OBJ_ID = ?"));
    rename.bind(1, name).bind(2, id).run();
}

void setParent(sqlite3* db, qint64 indexId, const QString& from, const QString& to)
{
    Sql parent(db, QStringLiteral(
                       "UPDATE \"SYS$PART\" SET PARENT_NAME = ? WHERE BASE_OBJ_ID = ? AND PARENT_NAME = ?"));
    parent.bind(1, to).bind(2, indexId).bind(3, from).run();
}

void setTablespace(sqlite3* db, qint64 partitionId, const QString& tablespace)
{
    if (tablespace.isEmpty())
        return;
    CheckTablespace(db, tablespace);
    Sql set(db, QStringLiteral("UPDATE \"SYS$PART\" SET TABLESPACE_NAME = ? WHERE OBJ_ID = ?"));
    set.bind(1, tablespace).bind(2, partitionId).run();
}

} // namespace

bool ParseIndexPhysicalClause(SampleSession& session, Cursor& c, IndexPhysical& p)
{
    if (c.accept("PARALLEL")) {
        p.degree = c.peek().kind == TokenKind::Number ? c.integer() : QStringLiteral("DEFAULT");
        return true;
    }
    if (c.accept("NOPARALLEL")) {
        p.degree = QStringLiteral("1");
        return true;
    }
    return ParsePhysicalClause(session, c, p.physical);
}

void WriteIndexPhysical(sqlite3* db, qint64 indexId, const IndexPhysical& p, bool fresh)
{
    if (fresh) {
        Sql forget(db, QStringLiteral("DELETE FROM \"SYS$INDPHYS\" WHERE OBJ_ID = ?"));
        forget.bind(1, indexId).run();
    }
    const TablePhysical& t = p.physical;
    const std::pair<const char*, const std::optional<qint64>*> numbers[] = {
        {"PCT_FREE", &t.pctFree},       {"INI_TRANS", &t.iniTrans},
        {"MAX_TRANS", &t.maxTrans},     {"INITIAL_EXTENT", &t.initialExtent},
        {"NEXT_EXTENT", &t.nextExtent}, {"MIN_EXTENTS", &t.minExtents},
        {"MAX_EXTENTS", &t.maxExtents}, {"PCT_INCREASE", &t.pctIncrease},
        {"FREELISTS", &t.freelists},    {"FREELIST_GROUPS", &t.freelistGroups}};
    PhysicalValues values;
    for (const auto& [column, value] : numbers)
        if (*value)
            values.emplace_back(QLatin1String(column), **value);
    if (!t.bufferPool.isEmpty())
        values.emplace_back(QStringLiteral("BUFFER_POOL"), t.bufferPool);
    if (t.logging)
        values.emplace_back(QStringLiteral("LOGGING"),
                            *t.logging ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (!p.degree.isEmpty())
        values.emplace_back(QStringLiteral("DEGREE"), p.degree);
    StorePhysicalValues(db, QStringLiteral("SYS$INDPHYS"), indexId, values);
}

std::vector<LocalPartitionDef> ParseLocalPartitionList(SampleSession& session, Cursor& c)
{
    std::vector<LocalPartitionDef> list;
    c.expect("(");
    do {
        c.expect("PARTITION");
        LocalPartitionDef part;
        part.name = optionalPartitionName(c);
        for (;;) {
            if (c.accept("TABLESPACE")) {
                part.tablespace = c.name();
            } else if (c.accept("UNUSABLE")) {
                // Kept usable: the rows are the table's, which the index always reflects here.
            } else if (!c.at("(") && ParsePhysicalClause(session, c, part.physical)) {
            } else {
                break;
            }
        }
        if (c.accept("(")) {
            part.subpartitionsGiven = true;
            do {
                c.expect("SUBPARTITION");
                LocalSubpartitionDef sub;
                sub.name = optionalPartitionName(c);
                if (c.accept("TABLESPACE"))
                    sub.tablespace = c.name();
                part.subpartitions.push_back(sub);
            } while (c.accept(","));
            c.expect(")");
        }
        list.push_back(part);
    } while (c.accept(","));
    c.expect(")");
    return list;
}

void ApplyLocalPartitionList(sqlite3* db, qint64 indexId, const std::vector<LocalPartitionDef>& list, int pos)
{
    const std::vector<PartRow> parts = indexParts(db, indexId, QStringLiteral("INDEX PARTITION"), QString());
    if (parts.size() != list.size())
        throw OraError(14024,
                       QStringLiteral("number of partitions of LOCAL index must equal that of the "
                                      "underlying table"),
                       pos);
    // An unnamed partition keeps the name of its table partition.
    QStringList names;
    for (size_t i = 0; i < parts.size(); ++i)
        names << (list[i].name.isEmpty() ? parts[i].name : list[i].name);
    checkNoDuplicates(names, 14013, QStringLiteral("duplicate partition name"), pos);
    std::vector<std::vector<PartRow>> subs;
    for (const PartRow& part : parts)
        subs.push_back(indexParts(db, indexId, QStringLiteral("INDEX SUBPARTITION"), part.name));
    QStringList subNames;
    for (size_t i = 0; i < parts.size(); ++i) {
        const LocalPartitionDef& part = list[i];
        if (part.subpartitionsGiven && part.subpartitions.size() != subs[i].size())
            throw OraError(14186,
                           QStringLiteral("number of sub-partitions of LOCAL index must equal that of the "
                                          "underlying table"),
                           pos);
        for (size_t j = 0; j < subs[i].size(); ++j)
            subNames << (part.subpartitionsGiven && !part.subpartitions[j].name.isEmpty()
                             ? part.subpartitions[j].name
                             : subs[i][j].name);
    }
    checkNoDuplicates(subNames, 14159, QStringLiteral("duplicate subpartition name"), pos);

    // Names may trade places: every part takes a passing name first.
    for (size_t i = 0; i < parts.size(); ++i) {
        renamePart(db, parts[i].id, QStringLiteral("$%1").arg(i));
        setParent(db, indexId, parts[i].name, QStringLiteral("$%1").arg(i));
    }
    qsizetype k = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
        const LocalPartitionDef& part = list[i];
        renamePart(db, parts[i].id, names[static_cast<qsizetype>(i)]);
        setParent(db, indexId, QStringLiteral("$%1").arg(i), names[static_cast<qsizetype>(i)]);
        setTablespace(db, parts[i].id, part.tablespace);
        WritePartitionPhysical(db, parts[i].id, part.physical);
        for (size_t j = 0; j < subs[i].size(); ++j) {
            renamePart(db, subs[i][j].id, subNames[k++]);
            if (part.subpartitionsGiven)
                setTablespace(db, subs[i][j].id, part.subpartitions[j].tablespace);
        }
    }
}

void ModifyIndexPartition(SampleSession& session, const Object& index, Cursor& c, int pos)
{
    const bool sub = c.take().is("SUBPARTITION");
    const QString partition = c.name();
    bool unusable = false;
    TablePhysical physical;
    IndexPhysical parallel;
    if (c.accept("UNUSABLE")) {
        unusable = true;
    } else {
        do {
            // The free space and the place of a partition change only by REBUILD.
            if (c.at("PCTFREE") || c.at("PCTUSED") || c.at("TABLESPACE"))
                c.fail(14050, QStringLiteral("invalid ALTER INDEX MODIFY PARTITION option"));
            if (!ParseIndexPhysicalClause(session, c, parallel))
                c.fail(14050, QStringLiteral("invalid ALTER INDEX MODIFY PARTITION option"));
        } while (!c.atEnd());
        physical = parallel.physical;
    }
    c.expectEnd();
    InDdl(session, [&](sqlite3* db) {
        Sql find(db, QStringLiteral(
                         "SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                         "WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND O.SUBNAME = ?"));
        find.bind(1, index.id)
            .bind(2, sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION"))
            .bind(3, partition);
        if (!find.step()) {
            if (sub)
                throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
            throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
        }
        const qint64 id = find.integer(0);
        find.reset();
        if (unusable) {
            Sql status(db, QStringLiteral("UPDATE \"SYS$PART\" SET STATUS = 'UNUSABLE' WHERE OBJ_ID = ?"));
            status.bind(1, id).run();
        } else {
            WritePartitionPhysical(db, id, physical);
        }
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, index.id).run();
    });
}

void RenameIndexPartition(SampleSession& session, const Object& index, Cursor& c, int pos)
{
    const bool sub = c.take().is("SUBPARTITION");
    const QString from = c.name();
    c.expect("TO");
    const QString to = c.name();
    c.expectEnd();
    const QString type = sub ? QStringLiteral("INDEX SUBPARTITION") : QStringLiteral("INDEX PARTITION");
    InDdl(session, [&](sqlite3* db) {
        auto find = [&](const QString& name) -> std::optional<qint64> {
            Sql f(db, QStringLiteral(
                          "SELECT P.OBJ_ID FROM \"SYS$PART\" P JOIN \"SYS$OBJ\" O ON O.OBJ_ID = P.OBJ_ID "
                          "WHERE P.BASE_OBJ_ID = ? AND O.TYPE = ? AND O.SUBNAME = ?"));
            f.bind(1, index.id).bind(2, type).bind(3, name);
            if (!f.step())
                return std::nullopt;
            return f.integer(0);
        };
        const auto id = find(from);
        if (!id) {
            if (sub)
                throw OraError(14251, QStringLiteral("Specified subpartition does not exist"), pos);
            throw OraError(2149, QStringLiteral("Specified partition does not exist"), pos);
        }
        if (find(to)) {
            if (sub)
                throw OraError(14159, QStringLiteral("duplicate subpartition name"), pos);
            throw OraError(14013, QStringLiteral("duplicate partition name"), pos);
        }
        renamePart(db, *id, to);
        if (!sub)
            setParent(db, index.id, from, to);
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, index.id).run();
    });
}

} // namespace sample::ddl
