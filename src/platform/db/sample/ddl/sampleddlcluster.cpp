// Clusters: catalog only. A cluster has its key columns (SYS$COL, as a table's), its kind,
// size and hash settings and the physical attributes a table has; tables created in it stay
// ordinary SQLite tables that remember which of their columns make the cluster key.

#include "platform/db/sample/ddl/sampleddlsupport.h"

#include "platform/db/sample/sampleerrors.h"
#include "platform/db/sample/samplefunctions.h"

#include <sqlite3.h>

namespace sample::ddl {

namespace {

// Oracle rounds HASHKEYS up to a prime.
qint64 nextPrime(qint64 n)
{
    // Trial division up to the square root. Values below 2, negative ones included, are not prime,
    // so the search from 0 climbs to 2.
    auto prime = [](qint64 v) {
        if (v < 2)
            return false;
        for (qint64 d = 2; d * d <= v; ++d)
            if (v % d == 0)
                return false;
        return true;
    };
    // The number itself is tried first: 11 stays 11, while 1000 becomes 1009.
    while (!prime(n))
        ++n;
    return n;
}

// Returns the error instead of throwing it, so that the throw stands visibly at the call in
// AlterCluster and AddTableToCluster.
EDatabaseError clusterMissing(int pos)
{
    return OraError(943, QStringLiteral("cluster does not exist"), pos);
}

} // namespace

// Reads the key columns and then the options, and writes to the catalog only after the text has
// been read to its end. The object row comes first in the writing, because its id is the key of
// all the other rows.
void CreateCluster(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    CheckNameLength(session, name, pos);
    c.expect("(");
    std::vector<ColumnDeclaration> columns;
    // Runs parallel to columns: types[i] belongs to columns[i], and the insert loop below relies
    // on that.
    std::vector<ColumnTypeInfo> types;
    do {
        ColumnDeclaration col = ParseColumnName(session, c);
        // Compared before the type is read, so a repeated name is reported ahead of any mistake in
        // its type.
        for (const ColumnDeclaration& other : columns)
            if (other.name == col.name)
                throw OraError(957, QStringLiteral("duplicate column name"), col.pos + 1);
        ParseColumnType(c, col);
        types.push_back(ResolveColumnType(col));
        columns.push_back(std::move(col));
    } while (c.accept(","));
    c.expect(")");
    TablePhysical physical;
    // Unset means that the clause was not given, which is stored as NULL. Whether hashKeys is set
    // also decides between a hash and an index cluster.
    std::optional<qint64> size, hashKeys;
    QString hashExpression;
    bool singleTable = false;
    // The clauses may come in any order, and a repeated SIZE or HASHKEYS replaces the earlier one.
    // INDEX needs no action, since a cluster without HASHKEYS is stored as INDEX anyway.
    while (!c.atEnd()) {
        if (c.accept("SIZE")) {
            size = ParseSize(c);
        } else if (c.accept("INDEX")) {
        } else if (c.at("SINGLE") && c.at("TABLE", 1)) {
            c.take();
            c.take();
            singleTable = true;
        } else if (c.accept("HASHKEYS")) {
            hashKeys = nextPrime(c.integer().toLongLong());
            // HASH IS is recognised straight after the HASHKEYS number, not as a clause of its
            // own.
            if (c.at("HASH") && c.at("IS", 1)) {
                c.take();
                c.take();
                // The expression has no closing mark of its own, so it runs until a word that can
                // begin another clause. Its text is stored as written, without being evaluated.
                hashExpression = c.rawUntil({QStringLiteral("SIZE"), QStringLiteral("TABLESPACE"),
                                             QStringLiteral("PCTFREE"), QStringLiteral("PCTUSED"),
                                             QStringLiteral("INITRANS"), QStringLiteral("MAXTRANS"),
                                             QStringLiteral("STORAGE"), QStringLiteral("CACHE"),
                                             QStringLiteral("NOCACHE"), QStringLiteral("SINGLE")});
            }
        } else if (!ParsePhysicalClause(session, c, physical)) {
            throw Unimplemented(QStringLiteral("CREATE CLUSTER clause ") + c.peek().raw(), c.pos());
        }
    }
    const QString owner = CreationSchema(session, schema, QStringLiteral("CLUSTER"), pos);
    InDdl(session, [&](sqlite3* db) {
        // The tablespace is the one named in the statement, else the owner's default, else USERS.
        QString tablespace = physical.tablespace;
        if (tablespace.isEmpty()) {
            Sql user(db, QStringLiteral("SELECT DEFAULT_TABLESPACE FROM \"SYS$USERX\" WHERE NAME = ?"));
            user.bind(1, owner);
            tablespace = user.step() && !user.isNull(0) ? user.text(0) : QStringLiteral("USERS");
        }
        // Checked before AddObject, so a bad tablespace fails before any catalog row of the
        // cluster is written.
        CheckTablespace(db, tablespace);
        const qint64 id = AddObject(session, owner, name, QStringLiteral("CLUSTER"), 1);
        // Column ids start at 1. The key columns are recorded as nullable and without a default;
        // AddTableToCluster later compares a table's columns with these rows.
        for (size_t i = 0; i < columns.size(); ++i)
            InsertColumn(db, id, static_cast<int>(i) + 1, columns[i].name, types[i].type,
                         types[i].hasPrecision, types[i].hasScale, false, QString());
        Sql row(db,
                QStringLiteral("INSERT INTO \"SYS$CLUSTER\"(OBJ_ID, TABLESPACE_NAME, KEY_SIZE, CLUSTER_TYPE, "
                               "HASHKEYS) VALUES(?, ?, ?, ?, ?)"));
        row.bind(1, id).bind(2, tablespace);
        size ? row.bind(3, *size) : row.bindNull(3);
        row.bind(4, hashKeys ? QStringLiteral("HASH") : QStringLiteral("INDEX"));
        hashKeys ? row.bind(5, *hashKeys) : row.bindNull(5);
        row.run();
        Sql extra(db, QStringLiteral("INSERT INTO \"SYS$CLUSTERX\"(OBJ_ID, HASH_EXPRESSION, SINGLE_TABLE) "
                                     "VALUES(?, ?, ?)"));
        extra.bind(1, id).bind(2, hashExpression.isEmpty() ? QString() : hashExpression);
        extra.bind(3, singleTable ? QStringLiteral("Y") : QStringLiteral("N")).run();
        // A copy takes the resolved tablespace and the default below, and the parsed clauses stay
        // as they were read.
        TablePhysical p = physical;
        p.tablespace = tablespace;
        if (!p.iniTrans)
            p.iniTrans = 2; // a cluster's default, unlike a table's

        WriteTablePhysical(db, id, p);
    });
}

// Changes SIZE and the physical attributes; the key columns and the hash settings cannot be
// altered here.
void AlterCluster(SampleSession& session, Cursor& c)
{
    const int pos = c.pos();
    const auto [schema, name] = c.qualified(903);
    const QString owner = schema.isEmpty() ? session.context().schema : schema;
    TablePhysical physical;
    std::optional<qint64> size;
    while (!c.atEnd()) {
        if (c.accept("SIZE"))
            size = ParseSize(c);
        else if (!ParsePhysicalClause(session, c, physical))
            throw Unimplemented(QStringLiteral("ALTER CLUSTER clause ") + c.peek().raw(), c.pos());
    }
    // Raised before the lookup, so a TABLESPACE clause gives this error even when the cluster does
    // not exist.
    if (!physical.tablespace.isEmpty())
        c.fail(1771, QStringLiteral("illegal option for a clustered table"));
    InDdl(session, [&](sqlite3* db) {
        const auto cluster = FindObject(db, owner, name, {QStringLiteral("CLUSTER")});
        if (!cluster)
            throw clusterMissing(pos);
        CheckSchemaRights(session, owner, pos, QStringLiteral("ALTER ANY CLUSTER"));
        // Without a SIZE clause the stored KEY_SIZE is kept, not cleared.
        if (size) {
            Sql set(db, QStringLiteral("UPDATE \"SYS$CLUSTER\" SET KEY_SIZE = ? WHERE OBJ_ID = ?"));
            set.bind(1, *size).bind(2, cluster->id).run();
        }
        WriteTablePhysical(db, cluster->id, physical);
        Sql touch(db, QStringLiteral("UPDATE \"SYS$OBJ\" SET LAST_DDL_TIME = ? WHERE OBJ_ID = ?"));
        touch.bind(1, Now(session)).bind(2, cluster->id).run();
    });
}

// Reads the names without looking anything up. The position is kept because AddTableToCluster
// reports its errors later, when it has no cursor.
ClusterMembership ParseClusterClause(Cursor& c)
{
    ClusterMembership m;
    m.pos = c.pos();
    std::tie(m.schema, m.name) = c.qualified(903);
    m.columns = c.nameList();
    return m;
}

// The table's SYS$COL and SYS$TAB rows must be there already: a missing column row raises 904, and
// a missing SYS$TAB row would leave the tablespace update without effect.
void AddTableToCluster(sqlite3* db, const QString& tableOwner, qint64 tableId, const ClusterMembership& m)
{
    // An unqualified cluster belongs to the table's owner, who need not be the session's user.
    const QString owner = m.schema.isEmpty() ? tableOwner : m.schema;
    const auto cluster = FindObject(db, owner, m.name, {QStringLiteral("CLUSTER")});
    if (!cluster)
        throw clusterMissing(m.pos);
    // Each table column must be declared as the cluster column in its place.
    const QString definition = QStringLiteral(
        "SELECT DATA_TYPE, coalesce(DATA_LENGTH, -1), coalesce(DATA_PRECISION, -1), coalesce(DATA_SCALE, -1) "
        "FROM \"SYS$COL\" WHERE OBJ_ID = ? AND NAME = ?");
    const QStringList keys = ColumnNames(db, cluster->id);
    // Columns are paired by place, so their names may differ: a table's DEPT can stand for the
    // cluster's DEPTNO if the types agree.
    for (qsizetype i = 0; i < m.columns.size(); ++i) {
        Sql column(db, definition);
        column.bind(1, tableId).bind(2, m.columns[i]);
        if (!column.step())
            throw OraError(904, QStringLiteral("\"%1\": invalid identifier").arg(m.columns[i]), m.pos);
        Sql key(db, definition);
        // value() gives an empty name past the end of the list instead of failing. A difference in
        // the number of columns is caught on the next line, in the first round.
        key.bind(1, cluster->id).bind(2, keys.value(i));
        bool same = keys.size() == m.columns.size() && key.step();
        // The four fields are compared as text, with NULL read as -1. VARCHAR2(10) against
        // VARCHAR2(20) stops at the second field, the length.
        for (int f = 0; same && f < 4; ++f)
            same = column.text(f) == key.text(f);
        if (!same)
            throw OraError(1753,
                           QStringLiteral("column definition incompatible with clustered column definition"),
                           m.pos);
    }
    Sql row(db, QStringLiteral(
                    "INSERT INTO \"SYS$CLUSTERTAB\"(TABLE_OBJ_ID, CLUSTER_OBJ_ID, COLUMNS) VALUES(?, ?, ?)"));
    // The joined list keeps the order of the cluster key; liveIndexKeys splits it at the commas
    // again to count the keys.
    row.bind(1, tableId).bind(2, cluster->id).bind(3, m.columns.join(QLatin1Char(','))).run();
    // A clustered table lives in its cluster's segment.
    Sql tablespace(db, QStringLiteral("UPDATE \"SYS$TAB\" SET TABLESPACE_NAME = (SELECT TABLESPACE_NAME FROM "
                                      "\"SYS$CLUSTER\" WHERE OBJ_ID = ?) WHERE OBJ_ID = ?"));
    tablespace.bind(1, cluster->id).bind(2, tableId).run();
}

// Reads all ids into memory first, so the caller can write to the catalog while it goes through
// them. No order is promised, and a cluster without tables gives an empty list.
std::vector<qint64> ClusterTables(sqlite3* db, qint64 clusterId)
{
    Sql find(db, QStringLiteral("SELECT TABLE_OBJ_ID FROM \"SYS$CLUSTERTAB\" WHERE CLUSTER_OBJ_ID = ?"));
    find.bind(1, clusterId);
    std::vector<qint64> out;
    while (find.step())
        out.push_back(find.integer(0));
    return out;
}

} // namespace sample::ddl
