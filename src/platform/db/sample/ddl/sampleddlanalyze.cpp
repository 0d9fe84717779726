// ANALYZE of tables, indexes and clusters: statistics, VALIDATE STRUCTURE and LIST CHAINED ROWS.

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

// The rows of a table that have an entry in an index over its key columns: those with a key
// that is not wholly NULL. A hidden SYS_NC column stands for its expression, which only a
// query of the table can evaluate; a cluster index holds each cluster key once.
qint64 liveIndexKeys(SampleSession& session, sqlite3* db, qint64 tableId, const QStringList& keyColumns)
{
    // Answers for a cluster index, where the id passed in is that of a cluster: it matches the
    // member tables in SYS$CLUSTERTAB. For an ordinary table no row comes back, keys stays empty
    // and the count over the table's own key columns below is used instead.
    Sql clustered(db, QStringLiteral("SELECT TABLE_OBJ_ID, COLUMNS FROM \"SYS$CLUSTERTAB\" "
                                     "WHERE CLUSTER_OBJ_ID = ?"));
    clustered.bind(1, tableId);
    QStringList keys;
    while (clustered.step()) {
        // COLUMNS holds the member's key columns joined by commas, in the order AddTableToCluster
        // stored them. Each member has its own names for them, so the columns are matched by place
        // in the UNION, not by name.
        QStringList quoted;
        for (const QString& column : clustered.text(1).split(QLatin1Char(',')))
            quoted << SqliteQuote(column);
        keys << QStringLiteral("SELECT %1 FROM %2")
                    .arg(quoted.join(QStringLiteral(", ")),
                         SqliteQuote(QStringLiteral("O%1").arg(clustered.integer(0))));
    }
    clustered.reset();
    if (!keys.isEmpty()) {
        // UNION drops duplicates both within a member and between members. Members with keys 10,
        // 20, 20 and 20, 30 therefore count as 3, not 5.
        Sql count(db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(keys.join(QStringLiteral(" UNION "))));
        count.step();
        return count.integer(0);
    }
    Sql table(db, QStringLiteral("SELECT OWNER, NAME FROM \"SYS$OBJ\" WHERE OBJ_ID = ?"));
    table.bind(1, tableId);
    // An id without a catalog row counts as no keys rather than as an error.
    if (!table.step())
        return 0;
    const QString owner = table.text(0), name = table.text(1);
    table.reset();
    QStringList present;
    // One test for each key column, joined by OR below. On a two-column key the row (NULL, 5) is
    // counted, while (NULL, NULL) is not.
    for (const QString& column : keyColumns) {
        Sql hidden(db,
                   QStringLiteral("SELECT EXPRESSION FROM \"SYS$HIDDENCOL\" WHERE OBJ_ID = ? AND NAME = ?"));
        hidden.bind(1, tableId).bind(2, column);
        present << QStringLiteral("(%1) IS NOT NULL")
                       .arg(hidden.step() ? hidden.text(0) : QStringLiteral("\"%1\"").arg(column));
    }
    // Read as the table's owner would: the analysing session may hold only ANALYZE ANY.
    SessionContext context = session.context();
    // The context is a copy, so these changes last for this translation alone and leave the
    // session's own user and schema as they were.
    context.userName = owner;
    context.schema = owner;
    context.isDba = true;
    // The statement is written in Oracle's terms, because a hidden column's expression may need
    // translating. The cluster branch above names plain columns and so can read the O tables
    // directly.
    const auto translation = Translate(QStringLiteral("SELECT COUNT(*) FROM \"%1\".\"%2\" WHERE %3")
                                           .arg(owner, name, present.join(QLatin1String(" OR "))),
                                       session.database(), context);
    Sql count(db, translation->sql);
    count.step();
    return count.integer(0);
}

} // namespace

namespace {

// Compute stands for both COMPUTE and ESTIMATE. For an index, Analyze handles Validate and Compute
// by name and takes what remains as Delete, so a new mode needs a branch of its own there.
enum class AnalyzeMode { Validate, Compute, Delete, ListChained };

// COMPUTE/ESTIMATE or DELETE STATISTICS of one table: NUM_ROWS, AVG_ROW_LEN, LAST_ANALYZED.
void analyzeTable(sqlite3* db, qint64 tableId, AnalyzeMode mode, const QString& now)
{
    // Either form makes sure that the table has a SYS$TAB row, because the UPDATE further down
    // would change nothing without one. For Delete the conflict branch also clears the figures,
    // which finishes the work in one statement.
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
    // The cast to BLOB makes SQLite count bytes instead of characters. A NULL counts as 0, and
    // every column adds one byte for its length: a row ('ABC', NULL) comes to 4 + 1 = 5.
    while (cols.step())
        lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0) + 1").arg(SqliteQuote(cols.text(0)));
    // Adding 0.5 before rounding carries the average upwards, so 5.2 becomes 6 and an exact 5
    // becomes 6 too. With no rows AVG is NULL, which coalesce turns into 0.
    Sql count(db,
              QStringLiteral("SELECT COUNT(*), coalesce(CAST(round(AVG(%1) + 0.5) AS INTEGER), 0) FROM %2")
                  .arg(lengths.isEmpty() ? QStringLiteral("0") : lengths.join(QLatin1String(" + ")),
                       SqliteQuote(QStringLiteral("O%1").arg(tableId))));
    count.step();
    Sql set(db, QStringLiteral("UPDATE \"SYS$TAB\" SET NUM_ROWS = ?, AVG_ROW_LEN = ?, LAST_ANALYZED "
                               "= ? WHERE OBJ_ID = ?"));
    // The 2 is added only if there are rows, so an empty table records a length of 0. Rows
    // averaging 5 bytes are stored as 6 + 2 = 8.
    set.bind(1, count.integer(0)).bind(2, count.integer(1) + (count.integer(0) > 0 ? 2 : 0)).bind(3, now);
    set.bind(4, tableId).run();
}

// LIST CHAINED ROWS [INTO table]: the table must be there; the sample's rows never chain.
void checkChainedRowsTable(SampleSession& session, const QString& schema, const QString& table, int pos)
{
    // An unqualified INTO table is looked for in the session's schema, not in that of the analysed
    // object's owner.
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
        // The rights are checked after the lookup, so a cluster that does not exist gives error
        // 943 even to a user without ANALYZE ANY.
        CheckSchemaRights(session, owner, pos, QStringLiteral("ANALYZE ANY"));
        if (mode == AnalyzeMode::ListChained)
            checkChainedRowsTable(session, chainedInto.first, chainedInto.second, intoPos);
        // Validate and ListChained are finished once the checks above have passed; they write
        // nothing for a cluster.
        if (mode != AnalyzeMode::Compute && mode != AnalyzeMode::Delete)
            return;
        // Taken once before the loop, so that all tables of the cluster carry the same
        // LAST_ANALYZED.
        const QString now = Now(session);
        for (qint64 table : ClusterTables(db, cluster->id))
            analyzeTable(db, table, mode, now);
    });
}

} // namespace

// Reads the whole statement before touching the catalog, then goes one of three ways: a cluster to
// analyzeCluster, a table to analyzeTable, and an index through liveIndexKeys to its own
// statistics or INDEX_STATS row.
void Analyze(SampleSession& session, Cursor& c)
{
    const bool index = c.accept("INDEX");
    const bool cluster = !index && c.accept("CLUSTER");
    if (!index && !cluster && !c.accept("TABLE"))
        throw Unimplemented(QStringLiteral("ANALYZE ") + c.peek().raw(), c.pos());
    const int pos = c.pos();
    // Oracle reports a bad index name as 953 and a bad table name as 903.
    const auto [schema, name] = c.qualified(index ? 953 : 903);
    AnalyzeMode mode;
    // Without INTO the list goes to CHAINED_ROWS. As intoPos starts at the object's position, a
    // missing default table is reported there.
    std::pair<QString, QString> chainedInto{QString(), QStringLiteral("CHAINED_ROWS")};
    int intoPos = pos;
    if (c.accept("VALIDATE")) {
        c.expect("STRUCTURE");
        // CASCADE, FAST, COMPLETE, ONLINE and OFFLINE are read for their syntax and change nothing
        // in what follows.
        if (c.accept("CASCADE")) {
            if (!c.accept("FAST"))
                c.accept("COMPLETE");
        }
        if (!c.accept("ONLINE"))
            c.accept("OFFLINE");
        mode = AnalyzeMode::Validate;
    } else if (c.accept("COMPUTE") || c.accept("ESTIMATE")) {
        c.expect("STATISTICS");
        // The sample size is read and dropped: an estimate counts all rows, just as COMPUTE does.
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
    // A cluster has already returned above, so this refusal concerns tables alone; VALIDATE
    // STRUCTURE goes on for indexes.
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
        // This stands ahead of the split by mode, so an unusable index refuses DELETE STATISTICS
        // as well.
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
            // Assumes 400 entries to a block on each level. 400 leaf rows give height 1, 401 give
            // 2, and 160400 give 3, since 160400 / 400 = 401 still exceeds 400.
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
            // BLOCKS is an estimate by whole-number division: no rows give 8, and 1000 give 8 + 3
            // = 11.
            row.bind(5, 8 + leaves / 300).bind(6, leaves).bind(7, deleted).run();
        } else if (mode == AnalyzeMode::Compute) {
            Sql set(db, QStringLiteral(
                            "UPDATE \"SYS$IND\" SET NUM_ROWS = ?, LAST_ANALYZED = ? WHERE OBJ_ID = ?"));
            // NUM_ROWS takes the live keys alone, whereas LF_ROWS above includes the deleted ones.
            set.bind(1, live).bind(2, now).bind(3, object->id).run();
        } else {
            Sql set(db, QStringLiteral(
                            "UPDATE \"SYS$IND\" SET NUM_ROWS = NULL, LAST_ANALYZED = NULL WHERE OBJ_ID = ?"));
            set.bind(1, object->id).run();
        }
    });
}

} // namespace sample::ddl
